#include "workbook/core/XpgWriteXML.h"

#include <algorithm>
#include <cstring>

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

// The most bytes one UTF-16 code unit takes escaped ("_x005F_", "_xHHHH_").
constexpr size_t kMaxEscapedUnit = 7;
// The most bytes one UTF-16 code unit of a name takes as UTF-8.
constexpr size_t kMaxNameUnit = 3;
// The writer hands its output to the stream in pieces of about this size.
constexpr size_t kFlushSize = size_t{1} << 16;

char* PutLiteral(char* AOut, std::string_view ALiteral) {
  std::memcpy(AOut, ALiteral.data(), ALiteral.size());
  return AOut + ALiteral.size();
}

char* PutHexEscape(char* AOut, char16_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  AOut[0] = '_';
  AOut[1] = 'x';
  AOut[2] = kHex[(c >> 12) & 15];
  AOut[3] = kHex[(c >> 8) & 15];
  AOut[4] = kHex[(c >> 4) & 15];
  AOut[5] = kHex[c & 15];
  AOut[6] = '_';
  return AOut + 7;
}

// Writes AText escaped, converting to UTF-8 in the same pass, at AOut, which
// has room for kMaxEscapedUnit bytes per code unit; answers the new end.
char* PutEscaped(std::u16string_view AText, bool AAttribute, char* AOut) {
  const size_t n = AText.size();
  const char16_t* text = AText.data();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      switch (c) {
        case u'&': AOut = PutLiteral(AOut, "&amp;"); continue;
        case u'<': AOut = PutLiteral(AOut, "&lt;"); continue;
        case u'>': AOut = PutLiteral(AOut, "&gt;"); continue;
        case u'"': AOut = PutLiteral(AOut, "&quot;"); continue;
        case u'\'': AOut = PutLiteral(AOut, "&apos;"); continue;
        case u'_':
          if (StartsEscape(AText, i)) {
            AOut = PutLiteral(AOut, "_x005F_");
            continue;
          }
          break;
        case u'\r': AOut = PutLiteral(AOut, "&#13;"); continue;
        case u'\n':
          if (AAttribute) {
            AOut = PutLiteral(AOut, "&#10;");
            continue;
          }
          break;
        case u'\t':
          if (AAttribute) {
            AOut = PutLiteral(AOut, "&#9;");
            continue;
          }
          break;
        default:
          if (c < 0x20) {
            AOut = PutHexEscape(AOut, c);
            continue;
          }
      }
      *AOut++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *AOut++ = static_cast<char>(0xC0 | (c >> 6));
      *AOut++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        const uint32_t cp = 0x10000u + ((static_cast<uint32_t>(c) - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
        *AOut++ = static_cast<char>(0xF0 | (cp >> 18));
        *AOut++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *AOut++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *AOut++ = static_cast<char>(0x80 | (cp & 0x3F));
        ++i;
      } else {
        AOut = PutHexEscape(AOut, c);  // a lone surrogate has no UTF-8 form
      }
    } else if (c >= 0xFFFE) {
      AOut = PutHexEscape(AOut, c);  // not an XML character
    } else {
      *AOut++ = static_cast<char>(0xE0 | (c >> 12));
      *AOut++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *AOut++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return AOut;
}

// Element and attribute names are written as they are, as UTF-8.
void AppendWriterName(std::u16string_view AName, TXpgByteBuffer& AOut) {
  char* out = AOut.Reserve(AName.size() * kMaxNameUnit);
  for (size_t i = 0; i < AName.size(); ++i) {
    if (AName[i] >= 0x80) {
      AOut.Commit(out);
      AOut.Append(Utf16ToUtf8(AName.substr(i)));
      return;
    }
    *out++ = static_cast<char>(AName[i]);
  }
  AOut.Commit(out);
}

}  // namespace

void XmlEscapeAppend(std::u16string_view AText, bool AAttribute, TXpgByteBuffer& AOut) {
  AOut.Commit(PutEscaped(AText, AAttribute, AOut.Reserve(AText.size() * kMaxEscapedUnit)));
}

void XmlEscapeToUtf8(std::u16string_view AText, bool AAttribute, std::string& AOut) {
  const size_t start = AOut.size();
  AOut.resize(start + AText.size() * kMaxEscapedUnit);
  char* end = PutEscaped(AText, AAttribute, AOut.data() + start);
  AOut.resize(static_cast<size_t>(end - AOut.data()));
}

std::u16string XmlEscapeText(std::u16string_view AText, bool AAttribute) {
  std::string bytes;
  XmlEscapeToUtf8(AText, AAttribute, bytes);
  return Utf8ToUtf16(bytes);
}

void TXpgStrStack::Push(std::string_view AValue) {
  FNames += AValue;
  FEnds.push_back(FNames.size());
}

std::string_view TXpgStrStack::Top() const {
  if (FEnds.empty()) throw EXLSException("Empty stack");
  const size_t begin = FEnds.size() > 1 ? FEnds[FEnds.size() - 2] : 0;
  return std::string_view(FNames).substr(begin, FEnds.back() - begin);
}

void TXpgStrStack::Drop() {
  const size_t size = Top().size();
  FEnds.pop_back();
  FNames.resize(FNames.size() - size);
}

void TXpgByteBuffer::Grow(size_t ACount) {
  // Bounded well below where doubling or a caller's multiple could overflow.
  constexpr size_t kMaxBytes = size_t{1} << 40;
  if (ACount > kMaxBytes - FSize) throw EStreamError("XML writer: output too large");
  const size_t capacity = std::max({FSize + ACount, FCapacity * 2, size_t{256}});
  auto data = std::make_unique_for_overwrite<char[]>(capacity);
  if (FSize) std::memcpy(data.get(), FData.get(), FSize);
  FData = std::move(data);
  FCapacity = capacity;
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
  FOut.Append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r");
  TagDone();
}

void TXpgWriteXML::AddAttribute(std::u16string_view AName, std::u16string_view AValue) {
  FAttributes.Append(" ");
  AppendWriterName(AName, FAttributes);
  FAttributes.Append("=\"");
  XmlEscapeAppend(AValue, true, FAttributes);
  FAttributes.Append("\"");
}

void TXpgWriteXML::SetAttributes(std::u16string_view AText) {
  FAttributes.Append(Utf16ToUtf8(AText));
}

std::string_view TXpgWriteXML::OpenTag(std::u16string_view AName) {
  FOut.Append("<");
  const size_t nameStart = FOut.Size();
  AppendWriterName(AName, FOut);
  const size_t nameSize = FOut.Size() - nameStart;
  if (!FAttributes.Empty()) {
    FOut.Append(FAttributes.View());
    FAttributes.Clear();
  }
  return FOut.View().substr(nameStart, nameSize);
}

void TXpgWriteXML::BeginTag(std::u16string_view AName) {
  // The name as written is what the end tag repeats.
  FStack.Push(OpenTag(AName));
  FOut.Append(">\r");
  TagDone();
}

void TXpgWriteXML::BeginTag(std::u16string_view AName, std::u16string_view AText) {
  if (AText.empty()) return BeginTag(AName);
  FStack.Push(OpenTag(AName));
  // No line break: it would become part of the text when read back.
  FOut.Append(">");
  XmlEscapeAppend(AText, false, FOut);
  TagDone();
}

void TXpgWriteXML::EndTag() {
  const std::string_view name = FStack.Top();
  if (!FText.empty()) {
    XmlEscapeAppend(FText, false, FOut);
    FText.clear();
  }
  FOut.Append("</");
  FOut.Append(name);
  FOut.Append(">\r");
  FStack.Drop();
  TagDone();
}

void TXpgWriteXML::SimpleTag(std::u16string_view AName) {
  if (!FText.empty()) {
    const std::u16string text = std::move(FText);
    FText.clear();
    SimpleTextTag(AName, text);
    return;
  }
  OpenTag(AName);
  FOut.Append("/>\r");
  TagDone();
}

void TXpgWriteXML::SimpleTextTag(std::u16string_view AName, std::u16string_view AText) {
  const std::string_view written = OpenTag(AName);
  // Kept as offsets: the buffer may move while the text is escaped.
  const size_t nameStart = static_cast<size_t>(written.data() - FOut.View().data());
  const size_t nameSize = written.size();
  FOut.Append(">");
  XmlEscapeAppend(AText, false, FOut);
  FOut.Append("</");
  char* out = FOut.Reserve(nameSize);
  std::memcpy(out, FOut.View().data() + nameStart, nameSize);
  FOut.Commit(out + nameSize);
  FOut.Append(">\r");
  TagDone();
}

void TXpgWriteXML::EmptyTag(std::u16string_view AName) {
  FOut.Append("<");
  AppendWriterName(AName, FOut);
  FOut.Append("/>\r");
  TagDone();
}

void TXpgWriteXML::TagDone() {
  if (!FStream || FStack.Count() == 0 || FOut.Size() >= kFlushSize) Flush();
}

void TXpgWriteXML::Flush() {
  if (!FStream) {
    FOut.Clear();
    throw EStreamError("XML writer has no target stream");
  }
  // Emptied before writing, so that a failing stream leaves nothing queued;
  // the bytes stay in place until the next tag is written.
  const std::string_view out = FOut.View();
  FOut.Clear();
  FStream->WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

}  // namespace xls
