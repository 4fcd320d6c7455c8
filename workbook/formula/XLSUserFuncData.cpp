/*
 * Serves the arguments of one function call to its handler, converting whatever form an argument
 * has (plain value, cell reference, area, array) into a float, Boolean, error or string. Each
 * result kind has a small reader struct that knows how to take it from the three sources, and the
 * templates choose the source. Every access goes through one range-checked lookup, after which the
 * argument's reference type decides whether to read the cell store, read the array, use the value
 * itself or raise. Reading leaves the arguments and the pending result unchanged.
 */
#include "workbook/formula/XLSUserFuncData.h"

#include "platform/Exception.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

// How one kind is read from a plain value, a cell and an array element.
struct TFloatReader {
  // A reader's three methods must share one return type: the templates below deduce theirs from
  // several return statements, and differing types would not compile.
  static double Plain(const TXLSFormulaValue& AValue) { return AValue.ValType == xfvtFloat ? AValue.vFloat : 0.0; }
  static double Cell(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) { return ACells.GetFloat(ACol, ARow); }
  static double Element(const TXLSArrayItem& AArray, int32_t ACol, int32_t ARow) {
    return AArray.GetAsFloat(ACol, ARow);
  }
};

struct TBooleanReader {
  static bool Plain(const TXLSFormulaValue& AValue) { return AValue.ValType == xfvtBoolean && AValue.vBool; }
  static bool Cell(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
    bool value = false;
    // A cell holding FALSE and a cell for which GetBoolean fails both answer false, so this result
    // alone does not tell them apart.
    return ACells.GetBoolean(ACol, ARow, value) && value;
  }
  static bool Element(const TXLSArrayItem& AArray, int32_t ACol, int32_t ARow) {
    return AArray.GetAsBoolean(ACol, ARow);
  }
};

struct TErrorReader {
  static TXc12CellError Plain(const TXLSFormulaValue& AValue) {
    return AValue.ValType == xfvtError ? AValue.vErr : errNA;
  }
  static TXc12CellError Cell(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
    TXc12CellError value = errUnknown;
    // The fallback differs from Plain: a cell that yields no error answers errUnknown, a plain
    // value of another kind errNA. Code testing for "no error" has to allow for both.
    return ACells.GetError(ACol, ARow, value) ? value : errUnknown;
  }
  static TXc12CellError Element(const TXLSArrayItem& AArray, int32_t ACol, int32_t ARow) {
    return AArray.GetAsError(ACol, ARow);
  }
};

struct TStringReader {
  static std::u16string Plain(const TXLSFormulaValue& AValue) {
    return AValue.ValType == xfvtString ? AValue.vStr : std::u16string();
  }
  static std::u16string Cell(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
    std::u16string value;
    ACells.GetString(ACol, ARow, value);
    return value;
  }
  static std::u16string Element(const TXLSArrayItem& AArray, int32_t ACol, int32_t ARow) {
    return AArray.GetAsString(ACol, ARow);
  }
};

// A plain value or a reference (read from its cell store).
template <class TReader>
auto ReadSingle(const TXLSFormulaValue& AValue) {
  // A reference without a cell store falls through to Plain and answers from the payload it
  // carries, which avoids dereferencing a null store.
  if (AValue.RefType == xfrtRef && AValue.Cells) return TReader::Cell(*AValue.Cells, AValue.Col1, AValue.Row1);
  return TReader::Plain(AValue);
}

}  // namespace

TXLSUserFuncData::TXLSUserFuncData() : FResult(TXLSFormulaValue::Error(errName)) {}

// The vector is taken in the order given, so the caller must already have put the last written
// argument first, as TakeArgs does.
TXLSUserFuncData::TXLSUserFuncData(std::vector<TXLSFormulaValue> AArgs)
    : FArgs(std::move(AArgs)), FResult(TXLSFormulaValue::Error(errName)) {}

void TXLSUserFuncData::TakeArgs(TValueStack& AStack, int32_t ACount) {
  FArgs.clear();
  // A negative count is clamped before the cast, since as size_t it would become a huge size and
  // reserve would throw. The loop then runs zero times and the list stays empty.
  FArgs.reserve(static_cast<size_t>(ACount > 0 ? ACount : 0));
  // Popping yields the last written argument first: for three arguments a, b, c the list becomes
  // c, b, a.
  for (int32_t i = 0; i < ACount; ++i) FArgs.push_back(AStack.Pop());
}

// The reference points into FArgs, so it must not be kept across a call to TakeArgs, which clears
// the list.
const TXLSFormulaValue& TXLSUserFuncData::Arg(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= ArgCount()) throw EXLSException("Index out of range");
  return FArgs[static_cast<size_t>(AIndex)];
}

const TXLSFormulaValue& TXLSUserFuncData::Single(int32_t AIndex) const {
  const TXLSFormulaValue& v = Arg(AIndex);
  if (v.RefType != xfrtNone && v.RefType != xfrtRef) throw EXLSException("Argument is not a single cell");
  return v;
}

TXLSFormulaValueType TXLSUserFuncData::GetArgType(int32_t AIndex) const { return Arg(AIndex).ValType; }

TXLSFormulaRefType TXLSUserFuncData::GetRefType(int32_t AIndex) const { return Arg(AIndex).RefType; }

const TXLSArrayItem* TXLSUserFuncData::ArrayOf(int32_t AIndex) const {
  const TXLSFormulaValue& v = Arg(AIndex);
  return v.RefType == xfrtArray ? v.Array() : nullptr;
}

int32_t TXLSUserFuncData::Extent(int32_t AIndex, bool ACols) const {
  const TXLSFormulaValue& v = Arg(AIndex);
  switch (v.RefType) {
    case xfrtNone:
    case xfrtRef: return 1;
    case xfrtArea:
    // Bounds are inclusive, hence the + 1: columns 1 to 3 give 3.
    case xfrtXArea: return ACols ? v.Col2 - v.Col1 + 1 : v.Row2 - v.Row1 + 1;
    case xfrtArray:
      if (!v.Array()) return 0;
      return ACols ? v.Array()->Width() : v.Array()->Height();
    default: return 0;
  }
}

void TXLSUserFuncData::Dimensions(int32_t AIndex, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                                  int32_t& ARow2) const {
  const TXLSFormulaValue& v = Arg(AIndex);
  ACol1 = ARow1 = ACol2 = ARow2 = 0;
  switch (v.RefType) {
    case xfrtNone:
    case xfrtRef:
      break;
    case xfrtArea:
    case xfrtXArea:
      ACol1 = v.Col1;
      ARow1 = v.Row1;
      ACol2 = v.Col2;
      ARow2 = v.Row2;
      break;
    case xfrtArray:
      if (const TXLSArrayItem* array = v.Array()) {
        // Made inclusive like area bounds: an array 3 wide and 2 high gives 0, 0, 2, 1. With no
        // array object the zeros set above remain, although Extent reports 0 for it.
        ACol2 = array->Width() - 1;
        ARow2 = array->Height() - 1;
      }
      break;
    default:
      throw EXLSException("Argument is N/A");
  }
}

double TXLSUserFuncData::GetAsFloat(int32_t AIndex) const { return ReadSingle<TFloatReader>(Single(AIndex)); }
bool TXLSUserFuncData::GetAsBoolean(int32_t AIndex) const { return ReadSingle<TBooleanReader>(Single(AIndex)); }
TXc12CellError TXLSUserFuncData::GetAsError(int32_t AIndex) const { return ReadSingle<TErrorReader>(Single(AIndex)); }
std::u16string TXLSUserFuncData::GetAsString(int32_t AIndex) const {
  return ReadSingle<TStringReader>(Single(AIndex));
}

bool TXLSUserFuncData::AreaCell(int32_t AIndex, int32_t ACol, int32_t ARow, TXLSCellMMU*& ACells) const {
  const TXLSFormulaValue& v = Arg(AIndex);
  switch (v.RefType) {
    case xfrtNone:
    case xfrtRef:
    case xfrtArray:
      return false;
    case xfrtArea:
      // The cell is tested against the sheet's limits, not against the area's own bounds; staying
      // inside the area is up to the caller, using Dimensions.
      if (!v.Cells || !CellInSheetLimits(ACol, ARow)) throw EXLSException("Index out of range");
      ACells = v.Cells;
      return true;
    default:
      throw EXLSException("Argument is N/A");
  }
}

namespace {

// Picks the source in order: cell store, array, single value. ACells is dereferenced only when
// AIsCell is true, and AreaCell guarantees a non-null store in that case.
template <class TReader>
auto ReadArea(const TXLSFormulaValue& AValue, const TXLSArrayItem* AArray, bool AIsCell, TXLSCellMMU* ACells,
              int32_t ACol, int32_t ARow) {
  if (AIsCell) return TReader::Cell(*ACells, ACol, ARow);
  if (AArray) return TReader::Element(*AArray, ACol, ARow);
  return ReadSingle<TReader>(AValue);
}

}  // namespace

double TXLSUserFuncData::GetAreaAsFloat(int32_t AIndex, int32_t ACol, int32_t ARow) const {
  TXLSCellMMU* cells = nullptr;
  // A separate statement on purpose: it fills cells before that pointer is passed on, whereas the
  // evaluation order of arguments within one call is unspecified. It also raises for unsupported
  // kinds before anything is read.
  const bool isCell = AreaCell(AIndex, ACol, ARow, cells);
  return ReadArea<TFloatReader>(Arg(AIndex), ArrayOf(AIndex), isCell, cells, ACol, ARow);
}

bool TXLSUserFuncData::GetAreaAsBoolean(int32_t AIndex, int32_t ACol, int32_t ARow) const {
  TXLSCellMMU* cells = nullptr;
  const bool isCell = AreaCell(AIndex, ACol, ARow, cells);
  return ReadArea<TBooleanReader>(Arg(AIndex), ArrayOf(AIndex), isCell, cells, ACol, ARow);
}

TXc12CellError TXLSUserFuncData::GetAreaAsError(int32_t AIndex, int32_t ACol, int32_t ARow) const {
  TXLSCellMMU* cells = nullptr;
  const bool isCell = AreaCell(AIndex, ACol, ARow, cells);
  return ReadArea<TErrorReader>(Arg(AIndex), ArrayOf(AIndex), isCell, cells, ACol, ARow);
}

std::u16string TXLSUserFuncData::GetAreaAsString(int32_t AIndex, int32_t ACol, int32_t ARow) const {
  TXLSCellMMU* cells = nullptr;
  const bool isCell = AreaCell(AIndex, ACol, ARow, cells);
  return ReadArea<TStringReader>(Arg(AIndex), ArrayOf(AIndex), isCell, cells, ACol, ARow);
}

}  // namespace xls
