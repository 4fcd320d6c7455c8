#include "workbook/core/XpgWriteXML.h"

#include "platform/Exception.h"
#include "platform/Unicode.h"

namespace xls {

namespace {

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A '_' at AIndex followed by 'x' and four hexadecimal digits: a reader would
// take it (with the '_' that usually follows) for an escape.
bool StartsEscape(std::u16string_view AText, size_t AIndex) {
  return AIndex + 5 < AText.size() && AText[AIndex + 1] == u'x' && IsHexDigit(AText[AIndex + 2]) &&
         IsHexDigit(AText[AIndex + 3]) && IsHexDigit(AText[AIndex + 4]) && IsHexDigit(AText[AIndex + 5]);
}

void AppendHexEscape(char16_t c, std::string& AOut) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const char text[7] = {'_', 'x', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15], '_'};
  AOut.append(text, 7);
}

void AppendWriterName(std::u16string_view AName, std::string& AOut) {
  for (size_t i = 0; i < AName.size(); ++i) {
    if (AName[i] >= 0x80) {
      AOut += Utf16ToUtf8(AName.substr(i));
      return;
    }
    AOut.push_back(static_cast<char>(AName[i]));
  }
}

}  // namespace

void XmlEscapeToUtf8(std::u16string_view AText, bool AAttribute, std::string& AOut) {
  const size_t n = AText.size();
  AOut.reserve(AOut.size() + n + 16);
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = AText[i];
    if (c < 0x80) {
      switch (c) {
        case u'&': AOut += "&amp;"; continue;
        case u'<': AOut += "&lt;"; continue;
        case u'>': AOut += "&gt;"; continue;
        case u'"': AOut += "&quot;"; continue;
        case u'\'': AOut += "&apos;"; continue;
        case u'_':
          if (StartsEscape(AText, i)) {
            AOut += "_x005F_";
            continue;
          }
          break;
        case u'\r': AOut += "&#13;"; continue;
        case u'\n':
          if (AAttribute) {
            AOut += "&#10;";
            continue;
          }
          break;
        case u'\t':
          if (AAttribute) {
            AOut += "&#9;";
            continue;
          }
          break;
        default:
          if (c < 0x20) {
            AppendHexEscape(c, AOut);
            continue;
          }
      }
      AOut.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      AOut.push_back(static_cast<char>(0xC0 | (c >> 6)));
      AOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && AText[i + 1] >= 0xDC00 && AText[i + 1] <= 0xDFFF) {
        const uint32_t cp = 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) + (AText[i + 1] - 0xDC00u);
        AOut.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        AOut.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        AOut.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        AOut.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        ++i;
      } else {
        AppendHexEscape(c, AOut);  // a lone surrogate has no UTF-8 form
      }
    } else if (c >= 0xFFFE) {
      AppendHexEscape(c, AOut);  // not an XML character
    } else {
      AOut.push_back(static_cast<char>(0xE0 | (c >> 12)));
      AOut.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      AOut.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::u16string XmlEscapeText(std::u16string_view AText, bool AAttribute) {
  std::string bytes;
  XmlEscapeToUtf8(AText, AAttribute, bytes);
  return Utf8ToUtf16(bytes);
}

std::string TXpgStrStack::Pop() {
  if (FValues.empty()) throw EXLSException("Empty stack");
  std::string value = std::move(FValues.back());
  FValues.pop_back();
  return value;
}

TXpgWriteXML::~TXpgWriteXML() = default;

void TXpgWriteXML::SaveToStream(TStream& AStream) {
  FStream = &AStream;
  Declaration();
}

void TXpgWriteXML::SaveToFile(const std::filesystem::path& AFileName) {
  if (FStream) return;
  FOwnedStream = std::make_unique<TFileStream>(AFileName, fmCreate);
  SaveToStream(*FOwnedStream);
}

void TXpgWriteXML::Declaration() {
  FOut += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";
  Flush();
}

void TXpgWriteXML::AddAttribute(std::u16string_view AName, std::u16string_view AValue) {
  AppendWriterName(AName, FAttributes);
  FAttributes += "=\"";
  XmlEscapeToUtf8(AValue, true, FAttributes);
  FAttributes += "\" ";
}

void TXpgWriteXML::SetAttributes(std::u16string_view AText) {
  FAttributes += Utf16ToUtf8(AText);
}

void TXpgWriteXML::OpenTag(std::u16string_view AName) {
  FOut.push_back('<');
  AppendWriterName(AName, FOut);
  if (!FAttributes.empty()) {
    FOut.push_back(' ');
    FOut += FAttributes;
    FAttributes.clear();
  }
}

void TXpgWriteXML::BeginTag(std::u16string_view AName) {
  OpenTag(AName);
  FOut += ">\r";
  std::string name;
  AppendWriterName(AName, name);
  FStack.Push(std::move(name));
  Flush();
}

void TXpgWriteXML::EndTag() {
  const std::string name = FStack.Pop();
  if (!FText.empty()) {
    XmlEscapeToUtf8(FText, false, FOut);
    FText.clear();
  }
  FOut += "</";
  FOut += name;
  FOut += ">\r";
  Flush();
}

void TXpgWriteXML::SimpleTag(std::u16string_view AName) {
  if (!FText.empty()) {
    const std::u16string text = std::move(FText);
    FText.clear();
    SimpleTextTag(AName, text);
    return;
  }
  OpenTag(AName);
  FOut += "/>\r";
  Flush();
}

void TXpgWriteXML::SimpleTextTag(std::u16string_view AName, std::u16string_view AText) {
  OpenTag(AName);
  FOut.push_back('>');
  XmlEscapeToUtf8(AText, false, FOut);
  FOut += "</";
  AppendWriterName(AName, FOut);
  FOut += ">\r";
  Flush();
}

void TXpgWriteXML::EmptyTag(std::u16string_view AName) {
  FOut.push_back('<');
  AppendWriterName(AName, FOut);
  FOut += "/>\r";
  Flush();
}

void TXpgWriteXML::Flush() {
  if (!FStream) {
    FOut.clear();
    throw EStreamError("XML writer has no target stream");
  }
  // Cleared before writing, so that a failing stream leaves no half tag queued.
  std::string out;
  out.swap(FOut);
  FStream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
  out.clear();
  out.swap(FOut);
}

}  // namespace xls
