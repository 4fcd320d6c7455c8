#include "workbook/biff/InternalNames.h"

#include <algorithm>

#include "platform/CaseMap.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/EncodeFormula.h"
#include "workbook/biff/ExcelFunctions.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

constexpr std::u16string_view kBuiltInTexts[] = {
    u"Consolidate_Area", u"Auto_Open",     u"Auto_Close",      u"Extract",     u"Database",
    u"Criteria",         u"Print_Area",    u"Print_Titles",    u"Recorder",    u"Data_Form",
    u"Auto_Activate",    u"Auto_Deactivate", u"Sheet_Title",   u"_FilterDatabase"};
constexpr std::u16string_view kBuiltInPrefix = u"_xlnm.";

// Bits of the option word of NAME records.
constexpr uint16_t kOptHidden = 0x0001;
constexpr uint16_t kOptFunction = 0x0002;
constexpr uint16_t kOptVBProcedure = 0x0004;
constexpr uint16_t kOptMacro = 0x0008;
constexpr uint16_t kOptComplex = 0x0010;
constexpr uint16_t kOptBuiltIn = 0x0020;
constexpr uint16_t kOptBig = 0x1000;
constexpr uint16_t kOptPublished = 0x2000;
constexpr uint16_t kOptWorkbookParam = 0x4000;

struct TNameOptionBit {
  TNameOption Option;
  uint16_t Bit;
};
// noXLM has no bit of its own in the file.
constexpr TNameOptionBit kNameOptionBits[] = {{noHidden, kOptHidden},       {noFunction, kOptFunction},
                                      {noVBProcedure, kOptVBProcedure}, {noMacro, kOptMacro},
                                      {noComplex, kOptComplex},     {noBuiltIn, kOptBuiltIn},
                                      {noBig, kOptBig},             {noPublishToServer, kOptPublished},
                                      {noWorkbookParameter, kOptWorkbookParam}};

std::u16string RawToText(const std::string& ARaw) {
  std::u16string text;
  if (ARaw.empty()) return text;
  const bool wide = ARaw[0] & 1;
  const size_t count = (ARaw.size() - 1) / (wide ? 2 : 1);
  for (size_t i = 0; i < count; ++i) {
    if (wide)
      text += static_cast<char16_t>(static_cast<uint8_t>(ARaw[1 + 2 * i]) | (static_cast<uint8_t>(ARaw[2 + 2 * i]) << 8));
    else
      text += static_cast<uint8_t>(ARaw[1 + i]);
  }
  return text;
}

int32_t RawNameCount(const std::string& ARaw) {
  if (ARaw.empty()) return 0;
  return static_cast<int32_t>((ARaw.size() - 1) / ((ARaw[0] & 1) ? 2 : 1));
}

std::u16string ReadNameText(TBIFFByteReader& AReader, int32_t ACount) {
  if (ACount == 0) return {};
  const uint8_t option = AReader.Byte();
  const std::span<const uint8_t> chars = AReader.Take(static_cast<size_t>(ACount) * ((option & 1) ? 2 : 1));
  std::u16string text;
  for (int32_t i = 0; i < ACount; ++i)
    text += (option & 1) ? static_cast<char16_t>(LoadLE16(&chars[2 * i])) : static_cast<char16_t>(chars[i]);
  return text;
}

// Texts are written 8-bit when every character fits, as the files of the format do.
void AddText(std::vector<uint8_t>& ABytes, std::u16string_view AText) {
  if (AText.empty()) return;
  const bool wide = std::any_of(AText.begin(), AText.end(), [](char16_t c) { return c > 0xFF; });
  ABytes.push_back(wide ? 1 : 0);
  for (char16_t c : AText) {
    ABytes.push_back(static_cast<uint8_t>(c));
    if (wide) ABytes.push_back(static_cast<uint8_t>(c >> 8));
  }
}

[[noreturn]] void RaiseNotOfType() { throw EXLSException("Name is not of requested type."); }

}  // namespace

std::u16string_view BuiltInNameText(TX97BuiltInName AName) {
  return AName < xbnNone ? kBuiltInTexts[AName] : std::u16string_view();
}

// ---- TInternalName -----------------------------------------------------------------

TX97BuiltInName TInternalName::BuiltInName() const {
  if (!(FOptions & kOptBuiltIn) || RawNameCount(FName) != 1) return xbnNone;
  const char16_t code = RawToText(FName)[0];
  return code <= xbnFilterDatabase ? static_cast<TX97BuiltInName>(code) : xbnNone;
}

void TInternalName::SetBuiltInName(TX97BuiltInName AValue) {
  if (AValue >= xbnNone) {
    FOptions &= ~kOptBuiltIn;
    return;
  }
  FOptions |= kOptBuiltIn;
  FName = std::string(1, '\0') + static_cast<char>(AValue);
}

std::u16string TInternalName::Name() const {
  if (FOptions & kOptBuiltIn) return {};
  return RawToText(FName);
}

std::u16string TInternalName::FormulaText() const {
  const TX97BuiltInName b = BuiltInName();
  if (b != xbnNone) return std::u16string(kBuiltInPrefix) + std::u16string(kBuiltInTexts[b]);
  if ((FOptions & kOptBuiltIn) && RawNameCount(FName) == 1) {
    // A built-in code the format does not define: keep it recognisable.
    return std::u16string(kBuiltInPrefix) + u"#" + IntToText(RawToText(FName)[0]);
  }
  return RawToText(FName);
}

void TInternalName::SetName(std::u16string_view AValue) {
  std::u16string text(AValue);
  if (text.size() > kBuiltInPrefix.size() && UnicodeUpperCase(text.substr(0, kBuiltInPrefix.size())) == u"_XLNM.") {
    const std::u16string rest = UnicodeUpperCase(text.substr(kBuiltInPrefix.size()));
    for (int32_t b = 0; b < xbnNone; ++b) {
      if (UnicodeUpperCase(kBuiltInTexts[b]) == rest) return SetBuiltInName(static_cast<TX97BuiltInName>(b));
    }
  }
  if (text.empty()) throw EXLSException("Name is empty");
  if (text.size() > 255) throw EXLSException("Name is too long");
  if (FParent && !FParent->IsUpdating()) {
    const std::u16string upper = UnicodeUpperCase(text);
    for (int32_t i = 0; i < FParent->Count(); ++i) {
      const TInternalName& other = FParent->Items(i);
      if (&other != this && UnicodeUpperCase(other.FormulaText()) == upper)
        throw EXLSException(u"There is allready an area named " + text);
    }
  }
  FOptions &= ~kOptBuiltIn;
  EncodeOptionByteUTF16(text, FName);
}

std::u16string TInternalName::Definition() const {
  std::vector<uint8_t> code;
  if (!FArrayData.empty()) {
    code = {0xFE, static_cast<uint8_t>(FArrayData.size()), static_cast<uint8_t>(FArrayData.size() >> 8)};
  }
  code.insert(code.end(), FNameDef.begin(), FNameDef.end());
  code.insert(code.end(), FArrayData.begin(), FArrayData.end());
  std::u16string text;
  const TFormatSettings settings =
      FParent && FParent->Encoder() ? FParent->Encoder()->FormatSettings() : TFormatSettings::Invariant();
  static const TBIFFNameCallback kNone;
  DecodeBIFFFormula(code, FSheetIndex > 0 ? FSheetIndex - 1 : -1, text, settings,
                    FParent ? FParent->GetNameMethod() : kNone);
  return text;
}

void TInternalName::SetDefinition(std::u16string_view AValue) {
  if (FName.empty()) throw EXLSException("Name must be set before definition.");
  TEncodeFormula* encoder = FParent ? FParent->Encoder() : nullptr;
  if (!encoder) throw EXLSException("Name has no formula encoder");
  uint8_t buf[512];
  const int32_t size = encoder->Encode(AValue, kPtgClassRef, fvExcel97, sizeof(buf), buf);
  const std::span<const uint8_t> tokens(buf, static_cast<size_t>(size));
  const std::span<const uint8_t> data(buf + size, static_cast<size_t>(encoder->ArrayDataSize()));
  const TX97BuiltInName builtIn = BuiltInName();
  if (builtIn == xbnPrintArea || builtIn == xbnPrintTitles) {
    const bool oneArea = size == 11 && NormalizePtgClass(buf[0]) == xptg97Area3d;
    const bool twoAreas = size == 23 && NormalizePtgClass(buf[0]) == xptg97Area3d &&
                          NormalizePtgClass(buf[11]) == xptg97Area3d && buf[22] == xptg97Union;
    if (!oneArea && !twoAreas) throw EXLSException("Name definition must be an area");
    FSheetIndex = static_cast<uint16_t>(encoder->LastSheetIndex() + 1);
    for (int32_t i = FParent->Count() - 1; i >= 0; --i) {
      const TInternalName& other = FParent->Items(i);
      if (&other != this && other.BuiltInName() == builtIn && other.FSheetIndex == FSheetIndex) FParent->Delete(i);
    }
  }
  SetNameDef(tokens, data);
}

void TInternalName::SetNameDef(std::span<const uint8_t> ATokens, std::span<const uint8_t> AArrayData) {
  FNameDef.assign(ATokens.begin(), ATokens.end());
  FArrayData.assign(AArrayData.begin(), AArrayData.end());
}

size_t TInternalName::CornerOffset(int32_t AWhich) const {
  const int32_t ext = ExtSheet();
  if (ext < 0) RaiseNotOfType();
  if (!IsArea()) return AWhich == 0 || AWhich == 2 ? 5 : 3;  // ixti, row, col
  static constexpr size_t kOffsets[] = {7, 3, 9, 5};      // ixti, row1, row2, col1, col2
  return kOffsets[AWhich];
}

int32_t TInternalName::Corner(int32_t AWhich) const {
  const size_t at = CornerOffset(AWhich);
  const int32_t value = LoadLE16(&FNameDef[at]);
  return AWhich == 0 || AWhich == 2 ? value & 0x3FFF : value;
}

void TInternalName::SetCorner(int32_t AWhich, int32_t AValue) {
  const size_t at = CornerOffset(AWhich);
  uint16_t value = static_cast<uint16_t>(AValue);
  if (AWhich == 0 || AWhich == 2) value = static_cast<uint16_t>((LoadLE16(&FNameDef[at]) & 0xC000) | (AValue & 0x3FFF));
  StoreLE16(&FNameDef[at], value);
}

int32_t TInternalName::ExtSheet() const {
  if (FNameDef.empty()) return -1;
  const uint8_t id = NormalizePtgClass(FNameDef[0]);
  if (!((id == xptg97Area3d && FNameDef.size() == 11) || (id == xptg97Ref3d && FNameDef.size() == 7))) return -1;
  return LoadLE16(&FNameDef[1]);
}

bool TInternalName::IsArea() const { return !FNameDef.empty() && NormalizePtgClass(FNameDef[0]) == xptg97Area3d; }

void TInternalName::SetError() {
  if (ExtSheet() < 0) return;
  FNameDef[0] = static_cast<uint8_t>(FNameDef[0] + 2);  // 3-D area or cell to its error token, class kept
}

TNameOptions TInternalName::NameOptions() const {
  TNameOptions set;
  for (const TNameOptionBit& b : kNameOptionBits)
    if (FOptions & b.Bit) set.Include(b.Option);
  return set;
}

void TInternalName::SetNameOptions(TNameOptions AValue) {
  for (const TNameOptionBit& b : kNameOptionBits) {
    if (AValue.Contains(b.Option))
      FOptions |= b.Bit;
    else
      FOptions &= static_cast<uint16_t>(~b.Bit);
  }
}

void TInternalName::WriteRecord(TXLSStream& AStream) const {
  std::vector<uint8_t> body;
  const std::u16string_view texts[4] = {FCustomMenu, FDescription, FHelpTopic, FStatusBar};
  AppendLE16(body, FOptions);
  body.push_back(FKeyShortcut);
  body.push_back(static_cast<uint8_t>(RawNameCount(FName)));
  AppendLE16(body, static_cast<uint16_t>(FNameDef.size()));
  AppendLE16(body, FUnused);
  AppendLE16(body, FSheetIndex);
  for (int32_t i = 0; i < 4; ++i)
    body.push_back(FRawRest ? FRawLengths[i] : static_cast<uint8_t>(std::min<size_t>(texts[i].size(), 255)));
  body.insert(body.end(), FName.begin(), FName.end());
  body.insert(body.end(), FNameDef.begin(), FNameDef.end());
  body.insert(body.end(), FArrayData.begin(), FArrayData.end());
  for (std::u16string_view t : texts) AddText(body, t.substr(0, std::min<size_t>(t.size(), 255)));
  body.insert(body.end(), FTail.begin(), FTail.end());
  AStream.WriteCONTINUE(kRecNAME, body.data(), static_cast<int32_t>(body.size()));
}

// ---- TInternalNames ---------------------------------------------------------------------

TInternalNames::TInternalNames(void* AOwner, TEncodeFormula* AEncoder, TBIFFNameCallback AGetName)
    : FOwner(AOwner), FEncoder(AEncoder), FGetNameMethod(std::move(AGetName)) {}

TInternalName* TInternalNames::Add() {
  FItems.push_back(std::make_unique<TInternalName>(this));
  return FItems.back().get();
}

TInternalName* TInternalNames::Add(std::u16string_view AName, std::u16string_view ADefinition) {
  TInternalName* name = Add();
  auto undo = OnScopeFailure([&] {
    if (const int32_t at = IndexOf(name); at >= 0) FItems.erase(FItems.begin() + at);
  });
  name->SetName(AName);
  name->SetDefinition(ADefinition);
  return name;
}

TInternalName* TInternalNames::AddBuiltInName(TX97BuiltInName ABuiltInName, bool AUnique, int32_t ACol1,
                                              int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ASheetIndex,
                                              std::u16string_view ASheetName, bool AHidden) {
  TInternalName* name = AUnique ? FindBuiltInName(ABuiltInName, ASheetIndex) : nullptr;
  const bool added = name == nullptr;
  if (added) name = Add();
  auto undo = OnScopeFailure([&] {
    if (const int32_t at = IndexOf(name); added && at >= 0) FItems.erase(FItems.begin() + at);
  });
  name->SetBuiltInName(ABuiltInName);
  name->FSheetIndex = static_cast<uint16_t>(ASheetIndex + 1);
  if (AHidden) name->FOptions |= kOptHidden;
  name->SetDefinition(QuoteSheetName(ASheetName) + u"!" +
                      AreaToA1TextAbs(ACol1, ARow1, ACol2, ARow2, true, true, true, true));
  return name;
}

TInternalName* TInternalNames::FindBuiltInName(TX97BuiltInName ABuiltInName, int32_t ASheetIndex) {
  for (const auto& n : FItems)
    if (n->BuiltInName() == ABuiltInName && n->FSheetIndex == ASheetIndex + 1) return n.get();
  return nullptr;
}

void TInternalNames::DeleteBuiltInName(TX97BuiltInName ABuiltInName, int32_t ASheetIndex) {
  if (TInternalName* n = FindBuiltInName(ABuiltInName, ASheetIndex)) Delete(IndexOf(n));
}

int32_t TInternalNames::FindName(std::u16string_view AName) const {
  const std::u16string upper = UnicodeUpperCase(AName);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (UnicodeUpperCase(FItems[i]->FormulaText()) == upper) return static_cast<int32_t>(i);
  return -1;
}

int32_t TInternalNames::IndexOf(const TInternalName* AName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == AName) return static_cast<int32_t>(i);
  return -1;
}

void TInternalNames::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  for (const auto& n : FItems) {
    try {
      AdjustNameIndexes(n->FNameDef, AIndex);
    } catch (const EBIFFFormulaError&) {
      // A definition that cannot be walked is kept as it was read.
    }
  }
  if (FNameDeletedEvent) FNameDeletedEvent(*this, AIndex, -1);
}

void TInternalNames::ReadNAME(std::span<const uint8_t> ARec) {
  TBIFFByteReader r(ARec);
  auto name = std::make_unique<TInternalName>(this);
  name->FOptions = r.Word();
  name->FKeyShortcut = r.Byte();
  const uint8_t cch = r.Byte();
  const uint16_t cce = r.Word();
  name->FUnused = r.Word();
  name->FSheetIndex = r.Word();
  uint8_t lengths[4];
  for (uint8_t& l : lengths) l = r.Byte();
  if (cch > 0) {
    const uint8_t option = r.Byte();
    const std::span<const uint8_t> chars = r.Take(static_cast<size_t>(cch) * ((option & 1) ? 2 : 1));
    name->FName = std::string(1, static_cast<char>(option & 1));
    name->FName.append(reinterpret_cast<const char*>(chars.data()), chars.size());
  }
  const std::span<const uint8_t> tokens = r.Take(cce);
  name->FNameDef.assign(tokens.begin(), tokens.end());
  int32_t extra = -1;
  try {
    extra = BIFFExtraDataSize(tokens, r.Rest());
  } catch (const EBIFFFormulaError&) {
    // Tokens that cannot be walked: where their constant data ends is not
    // known, so everything after them is kept as it stands.
    std::copy(std::begin(lengths), std::end(lengths), name->FRawLengths);
    name->FRawRest = true;
  }
  if (extra >= 0) {
    const std::span<const uint8_t> data = r.Take(static_cast<size_t>(extra));
    name->FArrayData.assign(data.begin(), data.end());
    std::u16string* texts[4] = {&name->FCustomMenu, &name->FDescription, &name->FHelpTopic, &name->FStatusBar};
    for (int32_t i = 0; i < 4; ++i) *texts[i] = ReadNameText(r, lengths[i]);
  }
  const std::span<const uint8_t> tail = r.Rest();
  name->FTail.assign(tail.begin(), tail.end());
  name->FLoadedFormFile = true;
  FItems.push_back(std::move(name));
}

void TInternalNames::WriteRecords(TXLSStream& AStream) const {
  for (const auto& n : FItems) n->WriteRecord(AStream);
}

}  // namespace xls
