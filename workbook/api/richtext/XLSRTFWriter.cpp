#include "workbook/api/richtext/XLSRTFWriter.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "workbook/api/richtext/XLSFormattedText.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

void RTFWriterAppendUnicode(std::string& AOut, char16_t AChar) {
  char buffer[16];
  if (AChar < 0x8000)
    std::snprintf(buffer, sizeof buffer, "\\u%d_", static_cast<int>(AChar));
  else
    std::snprintf(buffer, sizeof buffer, "\\u-%d_", 65536 - static_cast<int>(AChar));
  AOut += buffer;
}

// A font name in code page 1252, its bytes as they are where the code page
// holds the character; RTF's special characters and what 1252 lacks are
// escaped, so no name can break the font table or lose a character.
void RTFWriterAppendFontName(std::string& AOut, std::u16string_view AName) {
  for (char16_t c : AName) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      AOut += '\\';
      AOut += static_cast<char>(c);
      continue;
    }
    if (c < 0x80) {
      AOut += static_cast<char>(c);
      continue;
    }
    bool lossy = false;
    const std::string byte = Utf16ToCodePage(kCodePageWindows1252, std::u16string_view(&c, 1), &lossy);
    if (!lossy && byte.size() == 1)
      AOut += byte;
    else
      RTFWriterAppendUnicode(AOut, c);
  }
}

uint32_t RTFWriterColor(const TXLSFormattedTextItem& AItem) {
  return AItem.Font() ? AItem.Font()->Color().ARGB & 0xFFFFFF : 0;
}

}  // namespace

void AppendRTFEscapedText(std::string& AOut, std::u16string_view AText) {
  static const char kHex[] = "0123456789ABCDEF";
  // \'hh is read through the document's code page, 1252, where bytes 80-9F
  // are other characters than the control codes U+0080-U+009F: those go as
  // \uN_ so that they come back as they were.
  for (char16_t c : AText) {
    if (c == 9) {
      AOut += "\\tab ";
    } else if (c == 10) {
      AOut += "\\par ";
    } else if (c == u'\\' || c == u'{' || c == u'}') {
      AOut += '\\';
      AOut += static_cast<char>(c);
    } else if (c < 0x80) {
      AOut += static_cast<char>(c);
    } else if (c >= 0xA0 && c < 0x100) {
      AOut += "\\'";
      AOut += kHex[c >> 4];
      AOut += kHex[c & 15];
    } else {
      RTFWriterAppendUnicode(AOut, c);
    }
  }
}

void TXLSRTFWriter::Build() {
  FRTF = "{\\rtf1\\ansi \\ansicpg1252";
  const int32_t count = FText ? FText->Count() : 0;
  char buffer[96];
  FRTF += "{\\fonttbl";
  for (int32_t k = 0; k < count; ++k) {
    const TXc12Font* font = FText->Items(k).Font();
    std::snprintf(buffer, sizeof buffer, "{\\f%d\\fnil ", k);
    FRTF += buffer;
    if (font) RTFWriterAppendFontName(FRTF, font->Name());
    FRTF += '}';
  }
  FRTF += "}{\\colortbl\\red0\\green0\\blue0;";
  for (int32_t k = 0; k < count; ++k) {
    const uint32_t color = RTFWriterColor(FText->Items(k));
    std::snprintf(buffer, sizeof buffer, "\\red%u\\green%u\\blue%u;", (color >> 16) & 0xFF, (color >> 8) & 0xFF,
                  color & 0xFF);
    FRTF += buffer;
  }
  FRTF += "}{\\info}\\plain ";
  for (int32_t k = 0; k < count; ++k) {
    const TXLSFormattedTextItem& item = FText->Items(k);
    std::snprintf(buffer, sizeof buffer, "\\f%d", k);
    FRTF += buffer;
    FRTF += item.FontAsRTF();
    if (RTFWriterColor(item) != 0) {
      std::snprintf(buffer, sizeof buffer, "\\cf%d", k + 1);
      FRTF += buffer;
    } else if (k > 0) {
      // Back to the automatic (black) colour after a coloured piece.
      FRTF += "\\cf";
    }
    FRTF += ' ';
    AppendRTFEscapedText(FRTF, item.Text());
  }
  FRTF += '}';
}

const std::string& TXLSRTFWriter::RTF() {
  Build();
  return FRTF;
}

void TXLSRTFWriter::SaveToStream(TStream& AStream) {
  Build();
  AStream.WriteBytes(FRTF);
}

void TXLSRTFWriter::SaveToFile(const std::u16string& AFilename) {
  TFileStream stream(PathFromText(AFilename), fmCreate);
  SaveToStream(stream);
}

}  // namespace xls
