#include "workbook/xlsx/XLSXSheetDataReader.h"

#include <algorithm>
#include <cstring>

#include "gen/workbook/xlsx/XpgXLSXShared.h"
#include "workbook/core/XpgBase.h"
#include "workbook/core/XpgValues.h"

namespace xls {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipBlanks(const char* p, const char* e) {
  while (p < e && IsBlank(*p)) ++p;
  return p;
}

// ATag at p: 0 (p moves past it), 1 when the bytes end inside a match, 2
// when something else stands there. (Tags and names are a few bytes:
// compared here rather than in a call.)
int MatchTag(const char*& p, const char* e, std::string_view ATag) {
  const size_t have = static_cast<size_t>(e - p);
  const size_t n = std::min(have, ATag.size());
  for (size_t i = 0; i < n; ++i)
    if (p[i] != ATag[i]) return 2;
  if (have < ATag.size()) return 1;
  p += ATag.size();
  return 0;
}

// The end tag ATag ("</v") at p, its blanks and '>': 0 (p moves past
// it), 1 when the bytes end first, 2 when something else stands there.
int MatchEndTag(const char*& p, const char* e, std::string_view ATag) {
  const char* q = p;
  if (const int m = MatchTag(q, e, ATag); m != 0) return m;
  q = SkipBlanks(q, e);
  if (q == e) return 1;
  if (*q != '>') return 2;
  p = q + 1;
  return 0;
}

template <size_t N>
bool Is(std::string_view AName, const char (&AText)[N]) {
  if (AName.size() != N - 1) return false;
  for (size_t i = 0; i + 1 < N; ++i)
    if (AName[i] != AText[i]) return false;
  return true;
}

// The first AByte from p, or e (values are short: no call for it).
const char* Find(const char* p, const char* e, char AByte) {
  while (p < e && *p != AByte) ++p;
  return p;
}

bool Plain(std::string_view AValue) {
  for (const char c : AValue)
    if (!kXmlPlainBytes[static_cast<uint8_t>(c)]) return false;
  return true;
}

bool Bool(std::string_view AValue, bool& AResult) {
  if (Is(AValue, "1") || Is(AValue, "true")) {
    AResult = true;
    return true;
  }
  if (Is(AValue, "0") || Is(AValue, "false")) {
    AResult = false;
    return true;
  }
  return false;
}

// A row height as "12.75": digits with at most one point.
bool Height(std::string_view AValue, double& AResult) {
  if (AValue.empty() || AValue.size() > 32) return false;
  bool point = false;
  for (const char c : AValue) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return TryXmlStrToFloat(AValue, AResult);
}

// The cell types taken here, as the model's enumeration values; dates go
// through the model.
bool CellType(std::string_view AValue, int32_t& AType) {
  if (Is(AValue, "n"))
    AType = xlsx::stctN;
  else if (Is(AValue, "s"))
    AType = xlsx::stctS;
  else if (Is(AValue, "b"))
    AType = xlsx::stctB;
  else if (Is(AValue, "e"))
    AType = xlsx::stctE;
  else if (Is(AValue, "str"))
    AType = xlsx::stctStr;
  else if (Is(AValue, "inlineStr"))
    AType = xlsx::stctInlineStr;
  else
    return false;
  return true;
}

// The attributes the model declares for each element.
constexpr std::string_view kRowAttributes[] = {"r",      "spans",        "s",            "customFormat",
                                               "ht",     "hidden",       "customHeight", "outlineLevel",
                                               "collapsed", "thickTop", "thickBot",     "ph"};
constexpr std::string_view kCellAttributes[] = {"r", "s", "t", "cm", "vm", "ph"};

bool Declared(std::u16string_view AName, const std::string_view* ANames, size_t ACount) {
  for (size_t i = 0; i < ACount; ++i)
    if (AName.size() == ANames[i].size() && std::equal(AName.begin(), AName.end(), ANames[i].begin())) return true;
  return false;
}

// The row's yes/no attributes.
struct TRowFlag {
  std::string_view Name;
  bool TXLSXRowValues::*Field;
};
constexpr TRowFlag kRowFlags[] = {{"customFormat", &TXLSXRowValues::CustomFormat},
                                  {"hidden", &TXLSXRowValues::Hidden},
                                  {"customHeight", &TXLSXRowValues::CustomHeight},
                                  {"collapsed", &TXLSXRowValues::Collapsed},
                                  {"thickTop", &TXLSXRowValues::ThickTop},
                                  {"thickBot", &TXLSXRowValues::ThickBot},
                                  {"ph", &TXLSXRowValues::Ph}};

// The longest value text taken here; longer ones are read by the model.
constexpr size_t kLongestValue = 64;
// No cell reference is longer ("XFD1048576").
constexpr size_t kLongestRef = 16;

}  // namespace

bool TXLSXSheetDataReader::Digits(std::string_view AText, uint32_t& AValue) {
  if (AText.empty() || AText.size() > 9) return false;
  uint32_t v = 0;
  for (const char c : AText) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  AValue = v;
  return true;
}

TXLSXSheetDataReader::TStatus TXLSXSheetDataReader::MatchOptional(const char*& AP, const char* AEnd,
                                                                   std::string_view ATag, bool& AFound) {
  const int m = MatchTag(AP, AEnd, ATag);
  AFound = m == 0;
  return m == 1 ? rsMore : rsOk;
}

TXLSXSheetDataReader::TXLSXSheetDataReader(TXLSXReadCells& AReader, const TXpgReadXML& AXml, TXpgPErrors* AErrors,
                                           int64_t APartBytes)
    : FReader(AReader), FXml(AXml), FErrors(AErrors), FPartBytes(std::max<int64_t>(APartBytes, 0)),
      FNextEstimate(kFirstEstimate) {}

void TXLSXSheetDataReader::Prepare() {
  // The rows share the prefix of their sheetData element (the model
  // matched that element, so its prefix stands for the worksheet's
  // namespace, and the document element bound it for the whole part).
  const std::string_view name = FXml.RawContentName();
  const size_t colon = name.find(':');
  const std::string prefix(colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1));
  FRowOpen = "<" + prefix + "row";
  FRowClose = "</" + prefix + "row";
  FCellOpen = "<" + prefix + "c";
  FCellClose = "</" + prefix + "c";
  FValueOpen = "<" + prefix + "v";
  FValueClose = "</" + prefix + "v";
  FInlineOpen = "<" + prefix + "is";
  FInlineClose = "</" + prefix + "is";
  FTextOpen = "<" + prefix + "t";
  FTextClose = "</" + prefix + "t";
  FCellStart.Set(FCellOpen);
  FValueStart.Set(FValueOpen + ">");
  FCellEnd.Set(FCellClose + ">");
  FValueEnd.Set(FValueClose + "></" + prefix + "c>");
  FSpaceAsWritten = FXml.ReportedAttributeName("xml:space") == u"xml:space";
  FPrepared = true;
}

size_t TXLSXSheetDataReader::ReadRaw(const char* ABegin, const char* AEnd, bool& ANeedMore) {
  if (!FPrepared) Prepare();
  const char* taken = ABegin;
  for (;;) {
    const char* p = SkipBlanks(taken, AEnd);
    if (p == AEnd) {
      ANeedMore = true;
      return static_cast<size_t>(p - ABegin);
    }
    const TStatus status = ReadRow(p, AEnd);
    if (status == rsOk && TakeRow()) {
      ++FRowsTaken;
      FBytesTaken += p - taken;
      taken = p;
      CountInlineTexts();
      continue;
    }
    // Blanks before a row the model reads are the model's (they are no
    // content of the sheetData element).
    ANeedMore = status == rsMore && static_cast<size_t>(AEnd - taken) < kLongestRow;
    return static_cast<size_t>(taken - ABegin);
  }
}

TXLSXSheetDataReader::TStatus TXLSXSheetDataReader::NextAttribute(const char*& AP, const char* AEnd,
                                                                   std::string_view& AName,
                                                                   std::string_view& AValue, bool& AEnd_,
                                                                   bool& AEmpty) {
  const char* p = SkipBlanks(AP, AEnd);
  if (p == AEnd) return rsMore;
  AEnd_ = false;
  if (*p == '>') {
    AP = p + 1;
    AEnd_ = true;
    AEmpty = false;
    return rsOk;
  }
  if (*p == '/') {
    if (p + 1 == AEnd) return rsMore;
    if (p[1] != '>') return rsDecline;
    AP = p + 2;
    AEnd_ = true;
    AEmpty = true;
    return rsOk;
  }
  // Attributes stand apart from the name and from each other.
  if (p == AP) return rsDecline;
  const char* name = p;
  while (p < AEnd && !IsBlank(*p) && *p != '=' && *p != '/' && *p != '>' && *p != '<') ++p;
  if (p == AEnd) return rsMore;
  if (p == name || *p == '<') return rsDecline;
  AName = std::string_view(name, static_cast<size_t>(p - name));
  p = SkipBlanks(p, AEnd);
  if (p == AEnd) return rsMore;
  if (*p != '=') return rsDecline;
  p = SkipBlanks(p + 1, AEnd);
  if (p == AEnd) return rsMore;
  const char quote = *p;
  if (quote != '"' && quote != '\'') return rsDecline;
  const char* value = ++p;
  p = Find(p, AEnd, quote);
  if (p == AEnd) return rsMore;
  AValue = std::string_view(value, static_cast<size_t>(p - value));
  // Values to decode go to the model (so does a '<' in one, which is
  // malformed).
  if (!Plain(AValue)) return rsDecline;
  AP = p + 1;
  return rsOk;
}

TXLSXSheetDataReader::TStatus TXLSXSheetDataReader::OtherAttribute(TElement AElement, std::string_view AName) {
  auto& others = FOthers[AElement];
  size_t index = 0;
  while (index < others.size() && others[index].Name != AName) ++index;
  if (index == others.size()) {
    // Made-up names by the dozen, and names the tokenizer refuses: the
    // model's way.
    if (others.size() >= 64 || !XmlIsName(AName)) return rsDecline;
    // Decided once per name: a prefixed name may stand for a declared one
    // (a prefix bound to the worksheet's namespace).
    TOther other{std::string(AName), rsOk, FXml.ReportedAttributeName(AName)};
    const bool declared = AElement == elRow
                              ? Declared(other.Reported, kRowAttributes, std::size(kRowAttributes))
                              : Declared(other.Reported, kCellAttributes, std::size(kCellAttributes));
    if (declared || other.Reported.empty()) {
      other.Status = rsDecline;
    } else if (XpgIsInfrastructureName(other.Reported) || FXml.ForeignAttribute(other.Reported, u"")) {
      // Read past without a report, as the model does: an attribute of
      // another namespace is no unknown one (the model's row keeps it, the
      // sheet's rows have no place for it).
      other.Reported.clear();
    } else if (!FErrors || !FErrors->NoDuplicates()) {
      // The model reports an unknown attribute and reads on. Only where its
      // reports are made once per name is one report here the same.
      other.Status = rsDecline;
    }
    others.push_back(std::move(other));
  }
  const TOther& other = others[index];
  if (other.Status == rsOk && !other.Done && !other.Reported.empty())
    FPending.push_back({FCells.size(), AElement, index});
  return other.Status;
}

bool TXLSXSheetDataReader::TakeRow() {
  if (!FReader.TakesRawRows()) return false;
  const std::span<const TXLSXRawCell> cells(FCells);
  size_t taken = 0;
  for (const TPendingReport& report : FPending) {
    FReader.TakeRawCells(cells.subspan(taken, report.BeforeCell - taken));
    taken = report.BeforeCell;
    TOther& other = FOthers[report.Element][report.Other];
    if (!other.Done) FErrors->Error(xemUnknownAttribute, other.Reported, 0);
    other.Done = true;
  }
  FReader.TakeRawCells(cells.subspan(taken));
  FReader.StoreRow(FRow);
  return true;
}

void TXLSXSheetDataReader::CountInlineTexts() {
  for (const TXLSXRawCell& cell : FCells) FInlineTaken += cell.InlineText;
  if (FInlineTaken < FNextEstimate) return;
  FNextEstimate = FInlineTaken * 4;
  if (FPartBytes <= FBytesTaken || FBytesTaken <= 0) return;
  const double rest = static_cast<double>(FInlineTaken) / static_cast<double>(FBytesTaken) *
                      static_cast<double>(FPartBytes - FBytesTaken);
  FReader.ExpectInlineTexts(static_cast<int32_t>(std::min(rest, 1e9)));
}

TXLSXSheetDataReader::TStatus TXLSXSheetDataReader::ReadRow(const char*& AP, const char* AEnd) {
  const char* p = AP;
  if (const int m = MatchTag(p, AEnd, FRowOpen); m != 0) return m == 1 ? rsMore : rsDecline;
  FRow = TXLSXRowValues();
  FCells.clear();
  FPending.clear();
  bool end = false, empty = false;
  // The common start tag in one pass; any other afresh, attribute by
  // attribute.
  const char* attributes = p;
  end = ReadCommonRowStart(p, AEnd);
  if (!end) {
    p = attributes;
    FRow = TXLSXRowValues();
  }
  while (!end) {
    std::string_view name, value;
    const TStatus status = NextAttribute(p, AEnd, name, value, end, empty);
    if (status != rsOk) return status;
    if (end) break;
    bool ok = true;
    uint32_t level = 0;
    if (Is(name, "r")) {
      ok = Digits(value, FRow.R);
    } else if (Is(name, "s")) {
      ok = Digits(value, FRow.S);
    } else if (Is(name, "spans")) {
      ok = value.find_first_not_of("0123456789: ") == std::string_view::npos;
    } else if (Is(name, "ht")) {
      ok = FRow.HasHt = Height(value, FRow.Ht);
    } else if (Is(name, "outlineLevel")) {
      ok = Digits(value, level);
      FRow.OutlineLevel = static_cast<int32_t>(level);
    } else if (const auto flag = std::find_if(std::begin(kRowFlags), std::end(kRowFlags),
                                              [&](const TRowFlag& AFlag) { return AFlag.Name == name; });
               flag != std::end(kRowFlags)) {
      ok = Bool(value, FRow.*flag->Field);
    } else {
      ok = OtherAttribute(elRow, name) == rsOk;
    }
    if (!ok) return rsDecline;
  }
  if (!empty) {
    for (;;) {
      p = SkipBlanks(p, AEnd);
      if (ReadCommonCell(p, AEnd)) continue;
      if (p == AEnd) return rsMore;
      const char* at = p;
      if (const int m = MatchTag(p, AEnd, FRowClose); m == 0) {
        p = SkipBlanks(p, AEnd);
        if (p == AEnd) return rsMore;
        if (*p != '>') return rsDecline;
        ++p;
        break;
      } else if (m == 1) {
        return rsMore;
      }
      p = at;
      const TStatus status = ReadCell(p, AEnd);
      if (status != rsOk) return status;
    }
  }
  AP = p;
  return rsOk;
}

void TXLSXSheetDataReader::TCommonTag::Set(std::string AText) {
  Text = std::move(AText);
  Word = Mask = 0;
  if (Text.size() > sizeof(Word)) return;
  std::memcpy(&Word, Text.data(), Text.size());
  std::memset(&Mask, 0xFF, Text.size());
}

bool TXLSXSheetDataReader::TCommonTag::At(const char* AP, const char* AEnd) const {
  const size_t have = static_cast<size_t>(AEnd - AP);
  if (Mask != 0 && have >= sizeof(Word)) {
    uint64_t word;
    std::memcpy(&word, AP, sizeof(word));
    return (word & Mask) == Word;
  }
  return have >= Text.size() && std::memcmp(AP, Text.data(), Text.size()) == 0;
}

bool TXLSXSheetDataReader::ReadCommonRowStart(const char*& AP, const char* AEnd) {
  const auto at = [AEnd](const char* p, std::string_view AText) {
    return static_cast<size_t>(AEnd - p) >= AText.size() && std::memcmp(p, AText.data(), AText.size()) == 0;
  };
  const char* p = AP;
  bool hasRef = false, hasSpans = false;
  for (;;) {
    if (p == AEnd) return false;
    const char c = *p++;
    if (c == '>') break;
    if (c != ' ') return false;
    if (at(p, "r=\"")) {
      if (hasRef) return false;
      hasRef = true;
      const char* value = p += 3;
      uint32_t v = 0;
      while (p < AEnd && *p >= '0' && *p <= '9' && p - value < 9) v = v * 10 + static_cast<uint32_t>(*p++ - '0');
      if (p == value) return false;
      FRow.R = v;
    } else if (at(p, "spans=\"")) {
      if (hasSpans) return false;
      hasSpans = true;
      p += 7;
      while (p < AEnd && ((*p >= '0' && *p <= '9') || *p == ':' || *p == ' ')) ++p;
    } else {
      return false;
    }
    if (p == AEnd || *p != '"') return false;
    ++p;
  }
  AP = p;
  return true;
}

bool TXLSXSheetDataReader::ReadCommonCell(const char*& AP, const char* AEnd) {
  if (!FCellStart.At(AP, AEnd)) return false;
  const char* p = AP + FCellStart.Text.size();
  TXLSXRawCell cell;
  cell.Type = xlsx::stctN;
  bool hasRef = false, hasStyle = false, hasType = false, empty = false;
  for (;;) {
    if (p == AEnd) return false;
    const char c = *p++;
    if (c == '>') break;
    if (c == '/') {
      if (p == AEnd || *p != '>') return false;
      ++p;
      empty = true;
      break;
    }
    // ' r="', ' s="' or ' t="'; the value's closing quote is checked below.
    if (c != ' ' || AEnd - p < 4 || p[1] != '=' || p[2] != '"') return false;
    const char name = *p;
    p += 3;
    const char* value = p;
    switch (name) {
      case 'r':
        if (hasRef) return false;
        hasRef = true;
        p = PlainCellRef(p, AEnd, cell.Col, cell.Row);
        if (!p) return false;
        break;
      case 's': {
        if (hasStyle) return false;
        hasStyle = true;
        uint32_t v = 0;
        while (p < AEnd && *p >= '0' && *p <= '9' && p - value < 9) v = v * 10 + static_cast<uint32_t>(*p++ - '0');
        if (p == value) return false;
        cell.S = v;
        break;
      }
      case 't': {
        if (hasType) return false;
        hasType = true;
        p = Find(p, p + std::min<ptrdiff_t>(AEnd - p, 4), '"');
        if (!CellType(std::string_view(value, static_cast<size_t>(p - value)), cell.Type)) return false;
        break;
      }
      default: return false;
    }
    if (p == AEnd || *p != '"') return false;
    if (name == 'r') cell.Ref = std::string_view(value, static_cast<size_t>(p - value));
    ++p;
  }
  if (!hasRef) return false;
  if (!empty) {
    if (FValueStart.At(p, AEnd)) {
      const char* text = p += FValueStart.Text.size();
      const char* last = p + std::min<ptrdiff_t>(AEnd - p, kLongestValue + 1);
      while (p < last && kXmlPlainBytes[static_cast<uint8_t>(*p)]) ++p;
      if (p == last || *p != '<') return false;
      cell.V = std::string_view(text, static_cast<size_t>(p - text));
      if (!FValueEnd.At(p, AEnd)) return false;
      p += FValueEnd.Text.size();
    } else if (FCellEnd.At(p, AEnd)) {
      p += FCellEnd.Text.size();
    } else {
      return false;
    }
  }
  FCells.push_back(cell);
  AP = p;
  return true;
}

TXLSXSheetDataReader::TStatus TXLSXSheetDataReader::ReadCell(const char*& AP, const char* AEnd) {
  const char* p = AP;
  if (const int m = MatchTag(p, AEnd, FCellOpen); m != 0) return m == 1 ? rsMore : rsDecline;
  if (p == AEnd) return rsMore;
  if (!IsBlank(*p) && *p != '>' && *p != '/') return rsDecline;  // another element ("<col", "<cm")
  TXLSXRawCell cell;
  cell.Type = xlsx::stctN;
  bool hasRef = false, end = false, empty = false;
  for (;;) {
    std::string_view name, value;
    const TStatus status = NextAttribute(p, AEnd, name, value, end, empty);
    if (status != rsOk) return status;
    if (end) break;
    bool ok = true;
    if (Is(name, "r")) {
      cell.Ref = value;
      hasRef = !value.empty() && value.size() <= kLongestRef;
      ok = hasRef;
    } else if (Is(name, "s")) {
      ok = Digits(value, cell.S);
    } else if (Is(name, "t")) {
      ok = CellType(value, cell.Type);
    } else if (Is(name, "cm") || Is(name, "vm") || Is(name, "ph")) {
      // Read by the model but not used for the cell.
    } else {
      ok = OtherAttribute(elCell, name) == rsOk;
    }
    if (!ok) return rsDecline;
  }
  // Cells without a reference count from their row: the model's way.
  if (!hasRef) return rsDecline;
  if (!empty) {
    p = SkipBlanks(p, AEnd);
    if (p == AEnd) return rsMore;
    bool hasValue = false;
    if (const TStatus status = MatchOptional(p, AEnd, FValueOpen, hasValue); status != rsOk) return status;
    if (hasValue) {
      if (p == AEnd) return rsMore;
      if (*p == '/') {
        if (p + 1 == AEnd) return rsMore;
        if (p[1] != '>') return rsDecline;
        p += 2;
      } else if (*p == '>') {
        const char* text = ++p;
        p = Find(p, AEnd, '<');
        if (p == AEnd) return rsMore;
        cell.V = std::string_view(text, static_cast<size_t>(p - text));
        if (cell.V.size() > kLongestValue || !Plain(cell.V)) return rsDecline;
        if (const int close = MatchEndTag(p, AEnd, FValueClose); close != 0) return close == 1 ? rsMore : rsDecline;
      } else {
        return rsDecline;  // attributes on v, or another element
      }
      p = SkipBlanks(p, AEnd);
    }
    bool hasInline = false;
    if (const TStatus status = MatchOptional(p, AEnd, FInlineOpen, hasInline); status != rsOk) return status;
    if (hasInline) {
      // The model takes is for the cell's text only in an inline string
      // cell; a cell with both a value and is goes to it too.
      if (cell.Type != xlsx::stctInlineStr || hasValue) return rsDecline;
      const TStatus status = ReadInlineText(p, AEnd, cell);
      if (status != rsOk) return status;
      p = SkipBlanks(p, AEnd);
    }
    if (const int m = MatchEndTag(p, AEnd, FCellClose); m != 0) return m == 1 ? rsMore : rsDecline;
  }
  FCells.push_back(cell);
  AP = p;
  return rsOk;
}

TXLSXSheetDataReader::TStatus TXLSXSheetDataReader::ReadInlineText(const char*& AP, const char* AEnd,
                                                                    TXLSXRawCell& ACell) {
  const char* p = AP;
  if (p == AEnd) return rsMore;
  ACell.InlineText = true;
  // is has no attributes to take; "<isx" is another element.
  if (IsBlank(*p)) {
    p = SkipBlanks(p, AEnd);
    if (p == AEnd) return rsMore;
  }
  if (*p == '/') {
    if (p + 1 == AEnd) return rsMore;
    if (p[1] != '>') return rsDecline;
    AP = p + 2;
    return rsOk;
  }
  if (*p != '>') return rsDecline;
  p = SkipBlanks(p + 1, AEnd);
  bool hasText = false;
  if (const TStatus status = MatchOptional(p, AEnd, FTextOpen, hasText); status != rsOk) return status;
  if (hasText) {
    if (p == AEnd) return rsMore;
    if (!IsBlank(*p) && *p != '>' && *p != '/') return rsDecline;  // another element ("<tx")
    bool end = false, empty = false;
    for (;;) {
      std::string_view name, value;
      const TStatus status = NextAttribute(p, AEnd, name, value, end, empty);
      if (status != rsOk) return status;
      if (end) break;
      // Only xml:space, and any value of it, keeps the blanks.
      if (!FSpaceAsWritten || !Is(name, "xml:space")) return rsDecline;
      ACell.KeepBlanks = true;
    }
    if (!empty) {
      const char* text = p;
      p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(AEnd - p)));
      if (!p) return rsMore;
      ACell.Text = std::string_view(text, static_cast<size_t>(p - text));
      // CDATA sections, comments and elements inside the text go to the
      // model.
      if (const int close = MatchEndTag(p, AEnd, FTextClose); close != 0) return close == 1 ? rsMore : rsDecline;
    }
    p = SkipBlanks(p, AEnd);
  }
  // Rich and phonetic runs, a second text, anything else: the model's.
  if (const int m = MatchEndTag(p, AEnd, FInlineClose); m != 0) return m == 1 ? rsMore : rsDecline;
  AP = p;
  return rsOk;
}

}  // namespace xls
