/*
 * Holds a sheet's autofilter: tests values against column conditions, parses condition texts and
 * reads and writes the filter records. Items are indexed by the column's offset from the left edge
 * of the filtered area, and a null slot is a column without a filter. The area itself is kept as a
 * built-in name, in the model's defined names when there is a manager and otherwise in the
 * internal names. Add therefore clears the old filter, writes the name and then makes the items,
 * while loading fills only the items and flags and leaves the name to be found by Area.
 */
#include "workbook/biff/AutoFilters.h"

#include <algorithm>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr int32_t kAutoFilterHeadSize = 24;  // index, options, two 10-byte conditions
constexpr int32_t kMaxFilterColumn = XLS_MAXCOL97;
// The record keeps a text's length in one byte, so a longer text could not be written.
constexpr size_t kMaxFilterText = 255;

// Condition types of the record.
constexpr uint8_t kVtRK = 2, kVtDouble = 4, kVtString = 6, kVtBoolErr = 8, kVtBlanks = 12,
                  kVtNonBlanks = 14;

// A condition's 10 bytes (at AAt of the record); answers the character
// count of its text when it is a string condition, else -1.
int32_t ReadCondition(std::span<const uint8_t> A, TAutoFilterCondData& AData) {
  // Byte 0 is the type, byte 1 the operator, and the value starts at byte 2. Starting from a fresh
  // value keeps nothing of an earlier condition.
  AData = TAutoFilterCondData();
  AData.CompOperator = static_cast<TAutoFilterOperator>(A[1]);
  switch (A[0]) {
    case kVtRK:
      AData.DataType = afdtFloat;
      AData.vFloat = DecodeRK(LoadLE32(&A[2]));
      break;
    case kVtDouble:
      AData.DataType = afdtFloat;
      AData.vFloat = LoadLEDouble(&A[2]);
      break;
    case kVtString:
      AData.DataType = afdtString;
      // Only the length is in these 10 bytes. The characters follow both conditions in the record,
      // so the caller reads them once the second condition has been taken.
      return A[6];
    case kVtBoolErr:
      // The value byte first, then the flag that tells an error from a Boolean.
      if (A[3]) {
        AData.DataType = afdtError;
        AData.vError = ErrorCodeToCellError(A[2]);
      } else {
        AData.DataType = afdtBoolean;
        AData.vBoolean = A[2] != 0;
      }
      break;
    case kVtBlanks: AData.DataType = afdtBlank; break;
    case kVtNonBlanks: AData.DataType = afdtNonBlank; break;
    default:
      // No condition (or a kind this model does not hold): writers leave
      // any byte in the operator of an unused condition.
      AData.CompOperator = afoUnassigned;
      break;
  }
  return -1;
}

void WriteCondition(std::vector<uint8_t>& ABytes, const TAutoFilterCondData& AData) {
  // Zeroed so that bytes a type does not use go out as 0. A number is written as a double even if
  // it was read as an RK value, and the characters of a text are appended later by RecordBody.
  uint8_t c[10] = {};
  c[1] = AData.CompOperator;
  switch (AData.DataType) {
    case afdtFloat: {
      c[0] = kVtDouble;
      StoreLEDouble(c + 2, AData.vFloat);
      break;
    }
    case afdtString:
      c[0] = kVtString;
      c[6] = uint8_t(std::min(AData.vString.size(), kMaxFilterText));
      break;
    case afdtBoolean:
      c[0] = kVtBoolErr;
      c[2] = AData.vBoolean ? 1 : 0;
      break;
    case afdtError:
      c[0] = kVtBoolErr;
      c[2] = CellErrorToErrorCode(AData.vError);
      c[3] = 1;
      break;
    case afdtBlank: c[0] = kVtBlanks; break;
    case afdtNonBlank: c[0] = kVtNonBlanks; break;
    default: break;
  }
  ABytes.insert(ABytes.end(), c, c + 10);
}

// The text of a string condition: an option byte (1: UTF-16) and ACount
// characters. An empty text at the very end may lack its option byte.
std::u16string ReadFilterText(TBIFFByteReader& AReader, int32_t ACount) {
  std::u16string text;
  if (ACount == 0 && AReader.Remaining() == 0) return text;
  const uint8_t option = AReader.Byte();
  // Three characters take 6 bytes as UTF-16 and 3 bytes otherwise; a single byte is widened to the
  // character with the same code.
  const std::span<const uint8_t> chars = AReader.Take(size_t(ACount) * (option & 1 ? 2 : 1));
  for (int32_t i = 0; i < ACount; ++i)
    text.push_back(option & 1 ? char16_t(LoadLE16(&chars[2 * i])) : char16_t(chars[i]));
  return text;
}

template <class T>
bool Compare(TAutoFilterOperator AOp, const T& AValue, const T& AStored) {
  // The tested value stands on the left: afoLess holds when it is below the stored one. An
  // unassigned or unlisted operator matches nothing.
  switch (AOp) {
    case afoLess: return AValue < AStored;
    case afoEqual: return AValue == AStored;
    case afoLessEqual: return AValue <= AStored;
    case afoGreater: return AValue > AStored;
    case afoNotEqual: return AValue != AStored;
    case afoGreaterEqual: return AValue >= AStored;
    default: return false;
  }
}

// The area of a name read from a file whose definition is one 3-D area or
// one 3-D cell token; an unassigned area for any other definition.
TXLSCellArea AreaOfTokens(const TXc12DefinedName& AName) {
  const TXLSPtgs* p = AName.Ptgs();
  const int32_t size = AName.PtgsSz();
  if (!p || size < 1 || p[0] != xptgBIFF8) return TXLSCellArea();
  // Offsets count from the marker byte: token id at 1, a word at 2 that is not used here, then the
  // rows and columns. That makes 12 bytes for an area and 8 for a cell, and the exact size test
  // keeps out definitions with further tokens. The mask drops the two top bits of a column word,
  // which BIFF8 uses as relative flags: 0xC003 gives column 3.
  const auto word = [p](int32_t AAt) { return int32_t(LoadLE16(&p[AAt])); };
  const uint8_t id = NormalizePtgClass(p[1]);
  if (id == xptg97Area3d && size == 12) return MakeCellArea(word(8) & 0x3FFF, word(4), word(10) & 0x3FFF, word(6));
  if (id == xptg97Ref3d && size == 8) return CellAreaOfCell(word(6) & 0x3FFF, word(4));
  return TXLSCellArea();
}

std::u16string Trimmed(std::u16string_view AText) {
  // Control characters count as blanks as well as the space; a text of nothing else becomes empty.
  size_t b = 0, e = AText.size();
  while (b < e && AText[b] <= u' ') ++b;
  while (e > b && AText[e - 1] <= u' ') --e;
  return std::u16string(AText.substr(b, e - b));
}

}  // namespace

// ---- TAutoFilterCondition -------------------------------------------------------------------

double TAutoFilterCondition::FloatValue() const { return FData.DataType == afdtFloat ? FData.vFloat : 0; }

// The value setters change the type and value but not the operator. Filter passes over a condition
// whose operator is unassigned, so SetCompOperator is needed too.
void TAutoFilterCondition::SetFloatValue(double AValue) {
  FData.DataType = afdtFloat;
  FData.vFloat = AValue;
}

std::u16string TAutoFilterCondition::StringValue() const {
  return FData.DataType == afdtString ? FData.vString : std::u16string();
}

void TAutoFilterCondition::SetStringValue(std::u16string_view AValue) {
  FData.DataType = afdtString;
  // Cut here so that the text compared in memory is the same as the one RecordBody writes.
  FData.vString = std::u16string(AValue.substr(0, kMaxFilterText));
}

bool TAutoFilterCondition::BooleanValue() const { return FData.DataType == afdtBoolean && FData.vBoolean; }

void TAutoFilterCondition::SetBooleanValue(bool AValue) {
  FData.DataType = afdtBoolean;
  FData.vBoolean = AValue;
}

TXc12CellError TAutoFilterCondition::ErrorValue() const {
  // Like the other getters, answers a neutral value when the condition holds another type, so
  // errUnknown alone does not tell that an error is stored.
  return FData.DataType == afdtError ? FData.vError : errUnknown;
}

void TAutoFilterCondition::SetErrorValue(TXc12CellError AValue) {
  FData.DataType = afdtError;
  FData.vError = AValue;
}

void TAutoFilterCondition::SetBlankValue() { FData.DataType = afdtBlank; }

void TAutoFilterCondition::SetNonBlankValue() { FData.DataType = afdtNonBlank; }

void TAutoFilterCondition::Clear() { FData = TAutoFilterCondData(); }

// ---- TAutoFilter -----------------------------------------------------------------------------

void TAutoFilter::SetFilterType(TAutoFilterType AValue) {
  FFilterType = AValue;
  // The low two bits carry the And/Or choice and the rest is kept for writing back: 0x0013 becomes
  // 0x0011 for Or and 0x0010 for And.
  FOptions = uint16_t((FOptions & ~0x0003) | (AValue == aftOrFilter ? 1 : 0));
}

// Only the conditions go; the index, box id, And/Or choice and options stay.
void TAutoFilter::Clear() {
  FCondition1.Clear();
  FCondition2.Clear();
}

template <class TTest>
bool TAutoFilter::Filter(TTest ATest) const {
  const TAutoFilterCondData& c1 = FCondition1.FData;
  const TAutoFilterCondData& c2 = FCondition2.FData;
  // The first condition decides whether there is a test at all: without it the answer is false
  // whatever the second holds. With only the first assigned, the And/Or choice plays no part.
  if (c1.CompOperator == afoUnassigned) return false;
  if (c2.CompOperator == afoUnassigned) return ATest(c1);
  return FFilterType == aftAndFilter ? ATest(c1) && ATest(c2) : ATest(c1) || ATest(c2);
}

bool TAutoFilter::FilterBlankValue() const {
  // Only the type is looked at; the operator matters just in being assigned, which Filter has
  // checked.
  return Filter([](const TAutoFilterCondData& C) { return C.DataType == afdtBlank; });
}

bool TAutoFilter::FilterBooleanValue(bool AValue) const {
  return Filter([AValue](const TAutoFilterCondData& C) {
    // A non-blank condition accepts any Boolean, as a Boolean is never blank; the error and number
    // tests do the same. A condition of another type is no match, since nothing is converted.
    if (C.DataType == afdtNonBlank) return true;
    return C.DataType == afdtBoolean && Compare<int>(C.CompOperator, AValue, C.vBoolean);
  });
}

bool TAutoFilter::FilterErrorValue(TXc12CellError AValue) const {
  return Filter([AValue](const TAutoFilterCondData& C) {
    if (C.DataType == afdtNonBlank) return true;
    return C.DataType == afdtError && Compare<int>(C.CompOperator, AValue, C.vError);
  });
}

bool TAutoFilter::FilterFloatValue(double AValue) const {
  return Filter([AValue](const TAutoFilterCondData& C) {
    if (C.DataType == afdtNonBlank) return true;
    return C.DataType == afdtFloat && Compare(C.CompOperator, AValue, C.vFloat);
  });
}

bool TAutoFilter::FilterStringValue(std::u16string_view AValue) const {
  return Filter([AValue](const TAutoFilterCondData& C) {
    switch (C.DataType) {
      // Both sides are upper-cased, so "apple" equals "Apple"; the order is that of the character
      // codes.
      case afdtString: return Compare(C.CompOperator, UnicodeUpperCase(AValue), UnicodeUpperCase(C.vString));
      case afdtBlank: return AValue.empty();
      case afdtNonBlank: return !AValue.empty();
      default: return false;
    }
  });
}

void TAutoFilter::LoadFromRecord(std::span<const uint8_t> ABody) {
  TBIFFByteReader r(ABody);
  r.Require(kAutoFilterHeadSize);
  const uint16_t index = r.Word();
  const uint16_t options = r.Word();
  // Everything is read into locals first, so an exception from a short record leaves this filter
  // as it was.
  TAutoFilterCondData c1, c2;
  const int32_t count1 = ReadCondition(r.Take(10), c1);
  const int32_t count2 = ReadCondition(r.Take(10), c2);
  if (count1 >= 0) c1.vString = ReadFilterText(r, count1);
  if (count2 >= 0) c2.vString = ReadFilterText(r, count2);
  FIndex = index;
  FOptions = options;
  // Only the value 1 in the low two bits means Or; 0, 2 and 3 are taken as And.
  FFilterType = (options & 0x0003) == 1 ? aftOrFilter : aftAndFilter;
  FCondition1.FData = std::move(c1);
  FCondition2.FData = std::move(c2);
}

std::vector<uint8_t> TAutoFilter::RecordBody() const {
  std::vector<uint8_t> b;
  AppendLE16(b, uint32_t(FIndex));
  AppendLE16(b, FOptions);
  WriteCondition(b, FCondition1.FData);
  WriteCondition(b, FCondition2.FData);
  for (const TAutoFilterCondition* c : {&FCondition1, &FCondition2}) {
    if (c->FData.DataType != afdtString) continue;
    // Texts are written as UTF-16 whatever form they were read in. One condition on "abc" makes a
    // body of 24 + 1 + 6 = 31 bytes.
    b.push_back(1);
    const size_t n = std::min(c->FData.vString.size(), kMaxFilterText);
    for (size_t i = 0; i < n; ++i) AppendLE16(b, c->FData.vString[i]);
  }
  return b;
}

// ---- TAutoFilters ----------------------------------------------------------------------------

TAutoFilters::TAutoFilters(TSheet* AParent, TInternalNames* AInternalNames)
    : FParent(AParent), FInternalNames(AInternalNames) {}

TAutoFilters::~TAutoFilters() = default;

TAutoFilter* TAutoFilters::Items(int32_t AIndex) const {
  // A valid index can still answer nullptr, for a column without a filter.
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[size_t(AIndex)].get();
}

int32_t TAutoFilters::SheetIndex() const { return FParent ? FParent->SheetIndex() : 0; }

TInternalName* TAutoFilters::InternalName() const {
  return FInternalNames ? FInternalNames->FindBuiltInName(xbnFilterDatabase, SheetIndex()) : nullptr;
}

TXc12DefinedNames* TAutoFilters::ModelNames() const {
  // Null when the sheet, its collection or the manager is absent; callers then turn to the
  // internal names.
  TXc12Manager* manager = FParent && FParent->Collection() ? FParent->Collection()->Manager() : nullptr;
  return manager ? &manager->Workbook().DefinedNames() : nullptr;
}

TXLSCellArea TAutoFilters::Area() const {
  if (const TXc12DefinedNames* names = ModelNames()) {
    const TXc12DefinedName* name = names->FindBuiltIn(bnFilterDatabase, SheetIndex());
    // With a manager the model's list is the only source: a name missing there means no area, and
    // the internal names are not asked.
    if (!name) return TXLSCellArea();
    if (name->SimpleName() == xsntArea || name->SimpleName() == xsntRef)
      return MakeCellArea(name->Col1(), name->Row1(), name->Col2(), name->Row2());
    return AreaOfTokens(*name);
  }
  const TInternalName* name = InternalName();
  if (!name || name->ExtSheet() < 0) return TXLSCellArea();
  return MakeCellArea(name->Col1(), name->Row1(), name->Col2(), name->Row2());
}

TAutoFilter* TAutoFilters::Ensure(int32_t AIndex) {
  if (AIndex < 0 || AIndex > kMaxFilterColumn) RaiseListIndexError(AIndex);
  // Index 3 on an empty list makes four slots, of which 0 to 2 stay null. Items already handed out
  // stay valid, since only their pointers move.
  if (AIndex >= Count()) FItems.resize(size_t(AIndex) + 1);
  auto& slot = FItems[size_t(AIndex)];
  if (!slot) {
    slot = std::make_unique<TAutoFilter>(this);
    slot->SetIndex(AIndex);
  }
  return slot.get();
}

TAutoFilter* TAutoFilters::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Tested before Clear, so a refused area leaves the present filter in place.
  if (!ValidArea(ACol1, ARow1, ACol2, ARow2) || ACol1 > ACol2 || ARow1 > ARow2)
    throw EXLSException("Invalid cell area");
  Clear();
  if (TXc12DefinedNames* names = ModelNames()) {
    // A workbook has one list of names, the one its NAME records are
    // written from: the filtered area is a hidden name of the sheet there.
    TXc12DefinedName* name = names->FindBuiltIn(bnFilterDatabase, SheetIndex());
    // Clear deletes the name only when there was filter state to drop, so an existing one can
    // still turn up here and is then redefined.
    if (!name) name = names->Add(bnFilterDatabase, SheetIndex());
    name->SetHidden(true);
    name->ClearPtgs();
    name->SetContent(std::u16string());
    name->SetSimpleName(ACol1 == ACol2 && ARow1 == ARow2 ? xsntRef : xsntArea);
    name->SimpleArea() = TXLS3dCellArea{SheetIndex(), ARow1, ARow2, ACol1, ACol2};
  } else if (FInternalNames) {
    FInternalNames->AddBuiltInName(xbnFilterDatabase, true, ACol1, ARow1, ACol2, ARow2, SheetIndex(),
                                   FParent ? FParent->Name() : std::u16string(), true);
  }
  for (int32_t col = ACol1; col <= ACol2; ++col) {
    TAutoFilter* f = Ensure(col - ACol1);
    // The box covers the single header cell of the column. An id of -1 means no box, and Clear
    // passes over it.
    f->SetId(FAddFilterBox ? FAddFilterBox(col, ARow1, col + 1, ARow1 + 1) : -1);
  }
  // Columns 2 to 5 give 4 drop-downs and items 0 to 3.
  FDropDownCount = ACol2 - ACol1 + 1;
  FFilterMode = true;
  return FItems.front().get();
}

void TAutoFilters::Clear() {
  // Taken before the items and flags are reset, as it depends on them. Without any filter state
  // the names are left untouched.
  const bool had = !FItems.empty() || FDropDownCount > 0 || FLoadFromFile;
  for (const auto& f : FItems)
    if (f && f->Id() >= 0 && FRemoveFilterBox) FRemoveFilterBox(f->Id());
  FItems.clear();
  if (had) {
    if (TXc12DefinedNames* names = ModelNames())
      names->Delete(bnFilterDatabase, SheetIndex());
    else if (FInternalNames)
      FInternalNames->DeleteBuiltInName(xbnFilterDatabase, SheetIndex());
  }
  FDropDownCount = 0;
  FFilterMode = false;
  FLoadFromFile = false;
  FIsDynamicFilter = false;
}

void TAutoFilters::Delete(int32_t) {}

void TAutoFilters::IndexClear(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  // The slot is emptied, not erased, so the columns to its right keep their indexes.
  FItems[size_t(AIndex)].reset();
}

void TAutoFilters::IndexFilterVal(int32_t AIndex, TAutoFilterOperator AOp, std::u16string_view AValue) {
  TAutoFilter* f = Ensure(AIndex);
  f->Clear();
  TAutoFilterCondition& c = f->Condition1();
  double d;
  if (!AValue.empty()) {
    c.SetCompOperator(AOp);
    if (TryTextToFloat(AValue, d))
      c.SetFloatValue(d);
    else
      c.SetStringValue(AValue);
  } else {
    // An empty value asks for blanks with afoEqual and for non-blanks with any other operator. The
    // stored operator is afoEqual in both cases, because Filter needs an assigned one.
    c.SetCompOperator(afoEqual);
    if (AOp == afoEqual)
      c.SetBlankValue();
    else
      c.SetNonBlankValue();
  }
  FFilterMode = true;
}

bool TAutoFilters::IsFiltered() const {
  // An item counts whatever its conditions are, so this is already true after Add.
  return std::any_of(FItems.begin(), FItems.end(), [](const auto& f) { return f != nullptr; });
}

bool TAutoFilters::CellHit(int32_t ACol, int32_t ARow) const {
  const TXLSCellArea a = Area();
  // Only the header row of the area hits; the Row1 test rules out an unassigned area.
  return a.Row1 >= 0 && ARow == a.Row1 && ACol >= a.Col1 && ACol <= a.Col2;
}

void TAutoFilters::QuickFilter(int32_t ACol, int32_t ARow1, int32_t ARow2,
                               const std::vector<std::u16string>& AConditions) {
  if (AConditions.empty()) throw EXLSException("Missing condition");
  // One condition for each column: three from column 2 reach column 4. The sum is 64-bit so that a
  // long list cannot overflow before the limit test.
  const int64_t col2 = int64_t(ACol) + int64_t(AConditions.size()) - 1;
  if (col2 > XLS_MAXCOL97 || !ValidArea(ACol, ARow1, int32_t(col2), ARow2) || ARow1 > ARow2)
    throw EXLSException("Invalid cell area");
  // Every text is parsed before anything changes.
  static constexpr struct {
    std::u16string_view Text;
    TAutoFilterOperator Op;
  } kOps[] = {{u"<>", afoNotEqual}, {u"<=", afoLessEqual}, {u">=", afoGreaterEqual},
              {u"<", afoLess},      {u"=", afoEqual},      {u">", afoGreater}};
  std::vector<TAutoFilterCondition> parsed;
  for (const std::u16string& text : AConditions) {
    const std::u16string t = Trimmed(text);
    if (t.empty()) throw EXLSException("Missing condition");
    TAutoFilterCondition c;
    // A text without an operator means equality.
    c.SetCompOperator(afoEqual);
    std::u16string_view rest = t;
    // The two-character operators stand first in the table; otherwise "<=5" would match "<" and
    // leave "=5" as the value.
    for (const auto& op : kOps)
      if (rest.starts_with(op.Text)) {
        c.SetCompOperator(op.Op);
        rest.remove_prefix(op.Text.size());
        break;
      }
    const std::u16string value = Trimmed(rest);
    if (value.empty()) throw EXLSException("Missing value");
    // Upper-cased only to recognise TRUE and FALSE in any case; a text condition keeps its own
    // spelling. So ">=10" gives the number 10, "true" a Boolean and "abc" a text.
    const std::u16string upper = UnicodeUpperCase(value);
    double d;
    if (value[0] >= u'0' && value[0] <= u'9' && TryTextToFloat(value, d))
      c.SetFloatValue(d);
    else if (upper == u"TRUE" || upper == u"FALSE")
      c.SetBooleanValue(upper == u"TRUE");
    else
      c.SetStringValue(value);
    parsed.push_back(std::move(c));
  }
  Add(ACol, ARow1, int32_t(col2), ARow2);
  // Add has just made an item for each of these columns, so no slot is null here.
  for (size_t i = 0; i < parsed.size(); ++i) FItems[i]->Condition1() = parsed[i];
  FFilterMode = true;
}

void TAutoFilters::LoadFromStream(TXLSStream& AStream, uint16_t ARecId, std::span<const uint8_t> ABody) {
  FLoadFromFile = true;
  FIsDynamicFilter = false;
  std::vector<uint8_t> body;
  const auto readNext = [&AStream, &body]() {
    // Reads the next record into the shared buffer, replacing the one before, so each body must be
    // used before the next call.
    TBIFFHeader header;
    if (AStream.ReadHeader(header) != 4) throw EBIFFDataError("Record missing");
    body.resize(header.Length);
    if (header.Length && AStream.Read(body.data(), header.Length) != header.Length)
      throw EBIFFDataError("Record is cut short");
  };
  const auto readInfo = [this](std::span<const uint8_t> AInfo) {
    TBIFFByteReader r(AInfo);
    FDropDownCount = r.Word();
  };
  const auto readFilter = [this](std::span<const uint8_t> AFilter) {
    auto f = std::make_unique<TAutoFilter>(this);
    f->LoadFromRecord(AFilter);
    // Tested before Ensure, so that a bad column in a file is reported as a data error and not as
    // a list index error.
    if (f->Index() > kMaxFilterColumn) throw EBIFFDataError("AUTOFILTER column out of range");
    const int32_t index = f->Index();
    // Called to grow the list; the item it makes is replaced at once. A second record for the same
    // column replaces the first.
    Ensure(index);
    FItems[size_t(index)] = std::move(f);
  };
  switch (ARecId) {
    case kRecFILTERMODE:
      FFilterMode = true;
      // The info record is taken here only when it follows directly, as its drop-down count
      // belongs to the same filter.
      if (AStream.PeekHeader() == kRecAUTOFILTERINFO) {
        readNext();
        readInfo(body);
      }
      break;
    case kRecAUTOFILTERINFO: readInfo(ABody); break;
    case kRecAUTOFILTER: readFilter(ABody); break;
    default: return;
  }
  // Peeking leaves the first record of another kind unread for the caller.
  while (AStream.PeekHeader() == kRecAUTOFILTER) {
    readNext();
    readFilter(body);
  }
}

void TAutoFilters::SaveToStream(TXLSStream& AStream) {
  // The two can differ: 5 drop-downs with filters on columns 0 and 2 only give a list of 3, and 5
  // is written.
  const int32_t count = std::max(FDropDownCount, Count());
  if (FFilterMode) AStream.WriteHeader(kRecFILTERMODE, 0);
  if (count == 0) return;
  AStream.WriteHeader(kRecAUTOFILTERINFO, 2);
  AStream.WWord(uint16_t(count));
  for (int32_t i = 0; i < Count(); ++i) {
    TAutoFilter* f = FItems[size_t(i)].get();
    if (!f) continue;
    // The slot decides the column written, whatever index the item carried. Null slots need no
    // record, since loading rebuilds the gaps from the indexes.
    f->SetIndex(i);
    const std::vector<uint8_t> b = f->RecordBody();
    AStream.WriteHeader(kRecAUTOFILTER, uint16_t(b.size()));
    AStream.Write(b.data(), int32_t(b.size()));
  }
}

}  // namespace xls
