#pragma once
// The values the evaluator handles: constants of the byte code, cell
// contents, references to cells and areas, unions of areas, arrays and the
// results of operators and functions; the array element, the array, the
// rectangular number source over a sheet or an array, the reading of one
// cell, and the criteria (">=10", "a*", "<>") of the conditional functions.
//
// Values point into the cell store of a sheet and at arrays and area lists
// owned by the value stack's garbage list; a value owns nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormatSettings.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TXLSCellMMU;
struct TXLSCellItem;
class TCellAreas;
class TXLSArrayItem;

// What a value refers to.
enum TXLSFormulaRefType : uint8_t {
  xfrtNone,      // a plain value
  xfrtRef,       // one cell; its content was read when it was pushed
  xfrtArea,      // a rectangle on one sheet, read only when needed
  xfrtXArea,     // a three-dimensional area (nothing creates it yet)
  xfrtAreaList,  // a list of areas, each with the cell store of its sheet
  xfrtArray,     // an array
  xfrtArrayArg,  // an argument made an array for an element-by-element call
};

// The kind of the scalar payload.
enum TXLSFormulaValueType : uint8_t {
  xfvtUnknown,  // no value: a missing or blank cell, an area not read, an unset element
  xfvtFloat,
  xfvtBoolean,
  xfvtError,
  xfvtString,
  xfvtAreaList,
  xfvtTableSpecial,  // a part of a structured table: vSpec and the four bounds
};

// Comparison of a criterion.
enum TXLSDbCondOperator : uint8_t { xdcoNone, xdcoLT, xdcoLE, xdcoEQ, xdcoGE, xdcoGT, xdcoNE, xdcoError };

// The text of an error value ("#N/A"); errUnknown is "_ERROR_ERROR_".
std::u16string_view XLSErrorText(TXc12CellError AError);

// The most elements one array may hold (4,194,304: four whole columns).
// An array value larger than this (an area of whole rows or a whole sheet
// in an array formula) is refused as the error #NUM! instead of being
// allocated: each element takes some fifty bytes.
constexpr int64_t XLS_ARRAY_MAXITEMS = int64_t(1) << 22;

// Text to number as formulas convert it, blanks around the text allowed:
// - a number with AFormat's decimal separator ("1,5" in French);
// - an amount: the number with AFormat's thousands separator between
//   groups of three digits ("1,234.5"), a currency sign before or after it
//   (AFormat's, or "$" where AFormat names no currency), a "%" after it
//   (a hundredth: "3%" is 0.03), a sign, or parentheses for a negative
//   amount ("($1,234)");
// - when ADates is set, a date, a time or both (TextToDateSerial).
// False, AValue unchanged, otherwise.
bool FormulaTextToFloat(std::u16string_view AText, double& AValue, const TFormatSettings& AFormat, bool ADates,
                        bool ADate1904 = false);
// The currency sign of amounts that formulas read and write: AFormat's
// own, or the dollar where AFormat names no currency (the generic sign of
// the neutral settings).
std::u16string_view FormulaCurrencySign(const TFormatSettings& AFormat);
// A date, a time or a date and a time in AFormat's forms (platform
// TryTextToDateTime), as a serial of the workbook's date system: in the
// 1900 system the days before 1 March 1900 are one lower than the
// calendar's count (1 January 1900 is 1), in the 1904 system 0 is
// 1 January 1904 (earlier dates fail). A time alone counts from day 0 and
// may pass a day ("25:00" is 1.0417 in either system).
bool TextToDateSerial(std::u16string_view AText, double& ASerial, const TFormatSettings& AFormat, bool ADate1904);

// One array element or one criterion value.
struct TXLSVarValue {
  bool Empty = false;
  std::u16string vStr;
  TXLSFormulaValueType ValType = xfvtUnknown;
  union {
    double vFloat;
    bool vBool;
    TXc12CellError vErr;
  };
  TXLSVarValue() : vFloat(0.0) {}
};

struct TXLSFormulaValue {
  bool Empty = false;  // read from a cell that does not exist
  TXLSFormulaRefType RefType = xfrtNone;
  TXLSCellMMU* Cells = nullptr;  // sheet of a reference or area
  int32_t Col1 = 0;
  int32_t Col2 = 0;
  int32_t Row1 = 0;
  int32_t Row2 = 0;
  std::u16string vStr;
  TXLSFormulaValueType ValType = xfvtUnknown;
  union {
    double vFloat;
    bool vBool;
    TXc12CellError vErr;
    int32_t vSpec;    // TXLSTableSpecialSpecifier of xfvtTableSpecial
    void* vSource;    // TXLSArrayItem* (xfrtArray, xfrtArrayArg) or TCellAreas* (xfrtAreaList)
  };
  TXLSFormulaValue() : vSource(nullptr) { vFloat = 0.0; }

  // As a value made new, keeping the text's room: a stack slot used again
  // for every value of every formula.
  void Clear() {
    Empty = false;
    RefType = xfrtNone;
    Cells = nullptr;
    Col1 = Col2 = Row1 = Row2 = 0;
    vStr.clear();
    ValType = xfvtUnknown;
    vSource = nullptr;
    vFloat = 0.0;
  }
  // Clear, then the plain number.
  void SetFloat(double AValue) {
    Clear();
    ValType = xfvtFloat;
    vFloat = AValue;
  }

  TXLSArrayItem* Array() const { return static_cast<TXLSArrayItem*>(vSource); }
  TCellAreas* AreaList() const { return static_cast<TCellAreas*>(vSource); }

  // Plain values.
  static TXLSFormulaValue Float(double AValue);
  static TXLSFormulaValue Boolean(bool AValue);
  static TXLSFormulaValue Error(TXc12CellError AValue);
  static TXLSFormulaValue String(std::u16string AValue);
};

// A two-dimensional array of elements, indexed column first.
class TXLSArrayItem {
public:
  // AWidth columns of AHeight rows, every element unset (Empty false,
  // xfvtUnknown). Raises "Array too large" when SizeAllowed is false.
  TXLSArrayItem(int32_t AWidth, int32_t AHeight);
  // Both sizes at least 0 and their product at most XLS_ARRAY_MAXITEMS.
  static bool SizeAllowed(int64_t AWidth, int64_t AHeight);
  // Sized for the value (1x1 for a plain value or a reference, the area's
  // or array's size); elements unset. Raises "Invalid value" for any other
  // kind. An area beyond XLS_ARRAY_MAXITEMS gives a 1x1 array holding
  // #NUM! (the fillers leave it so).
  static std::unique_ptr<TXLSArrayItem> CreateFV(const TXLSFormulaValue& AValue);

  int32_t Width() const { return static_cast<int32_t>(FValues.size()); }
  int32_t Height() const { return FValues.empty() ? 0 : static_cast<int32_t>(FValues[0].size()); }
  bool VectorMode() const { return FVectorMode; }
  void SetVectorMode(bool AValue) { FVectorMode = AValue; }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t AValue) { FTag = AValue; }

  // Stores a float, Boolean, error or string value and answers true; any
  // other kind stores nothing and answers false. Empty becomes false.
  bool Add(int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue);
  void Add(int32_t ACol, int32_t ARow, double AValue) { SetAsFloat(ACol, ARow, AValue); }
  void Add(int32_t ACol, int32_t ARow, const std::u16string& AValue) { SetAsString(ACol, ARow, AValue); }
  void Add(int32_t ACol, int32_t ARow, bool AValue) { SetAsBoolean(ACol, ARow, AValue); }
  void Add(int32_t ACol, int32_t ARow, TXc12CellError AValue) { SetAsError(ACol, ARow, AValue); }
  void SetAsFloat(int32_t ACol, int32_t ARow, double AValue);
  void SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue);
  void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue);
  void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue);

  // Getters apply the vector wrap (in VectorMode an array one column wide
  // reads column 0 for every column, one row high row 0 for every row); a
  // position outside answers the default (0.0, false, errUnknown, "").
  double GetAsFloat(int32_t ACol, int32_t ARow) const;
  bool GetAsBoolean(int32_t ACol, int32_t ARow) const;
  TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const;
  std::u16string GetAsString(int32_t ACol, int32_t ARow) const;
  // A plain value of the element's kind (its Empty not carried).
  TXLSFormulaValue GetAsFormulaValue(int32_t ACol, int32_t ARow) const;
  // The element itself; raises "Index out of range" outside the array.
  TXLSVarValue& Items(int32_t ACol, int32_t ARow);
  const TXLSVarValue& Items(int32_t ACol, int32_t ARow) const;
  // True when the position, after the vector wrap, lies inside.
  bool GetHit(int32_t ACol, int32_t ARow) const;
  bool IsVector() const { return Width() == 1 || Height() == 1; }

  // Sets Empty on every element.
  void Clear();
  // Copies the overlapping part of AValue.
  void Assign(const TXLSArrayItem& AValue);
  // Both arrays take the larger width and height; new elements unset.
  void MakeEqualSize(TXLSArrayItem& AValue);
  void SetSize(int32_t AWidth, int32_t AHeight);
  // Every element becomes #N/A.
  void FillError();

private:
  bool Wrap(int32_t& ACol, int32_t& ARow) const;

  std::vector<std::vector<TXLSVarValue>> FValues;
  bool FVectorMode = false;
  int32_t FTag = 0;
};

// A rectangle of numbers read from a sheet or from an array.
class TXLSCellsSource {
public:
  // Creates and owns a new array.
  TXLSCellsSource(int32_t AWidth, int32_t AHeight);
  // Reads an array it does not own.
  explicit TXLSCellsSource(TXLSArrayItem* AArray);
  // Reads a rectangle of a sheet (sheet coordinates).
  TXLSCellsSource(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  ~TXLSCellsSource();
  TXLSCellsSource(const TXLSCellsSource&) = delete;
  TXLSCellsSource& operator=(const TXLSCellsSource&) = delete;

  int32_t Col1() const { return FCol1; }
  int32_t Col2() const { return FCol2; }
  int32_t Row1() const { return FRow1; }
  int32_t Row2() const { return FRow2; }
  int32_t Width() const { return FCol2 - FCol1 + 1; }
  int32_t Height() const { return FRow2 - FRow1 + 1; }
  int32_t IterCol() const { return FIterCol; }
  int32_t IterRow() const { return FIterRow; }
  bool LastWasEmpty() const { return FEmpty; }
  TXc12CellError LastError() const { return FError; }
  TXLSCellMMU* Cells() const { return FCells; }
  TXLSArrayItem* Array() const { return FArray; }

  // Row by row, left to right.
  void BeginIterate();
  bool IterateNext();
  double IterAsFloat() { return GetAsFloat(FIterCol, FIterRow); }

  // Every read sets LastWasEmpty and LastError anew.
  double GetAsFloat(int32_t ACol, int32_t ARow);
  void SetAsFloat(int32_t ACol, int32_t ARow, double AValue);

private:
  int32_t FCol1 = 0, FCol2 = -1, FRow1 = 0, FRow2 = -1;
  int32_t FIterCol = 0, FIterRow = 0;
  TXLSCellMMU* FCells = nullptr;
  TXLSArrayItem* FArray = nullptr;
  bool FEmpty = false;
  TXc12CellError FError = errUnknown;
  std::unique_ptr<TXLSArrayItem> FOwnedArray;  // the array when the source made it
};

// A reference to one cell (xfrtRef) holding the cell's content; a missing
// cell gives Empty set and xfvtUnknown.
TXLSFormulaValue CellRefValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow);

// Reads one cell into AValue. A missing cell sets Empty and xfvtUnknown and
// leaves RefType; an existing one clears Empty, sets RefType xfrtNone and its
// content (a formula's cached result); a stored infinity or NaN reads #NUM!.
void ReadCellValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow, TXLSFormulaValue& AValue);
// The same for a cell already found (its item must exist).
void ReadCellItemValue(TXLSCellMMU& ACells, const TXLSCellItem& ACell, TXLSFormulaValue& AValue);

// ---- Criteria.
// Plain values and references of a scalar kind convert; anything else makes
// AVar #VALUE! and answers false.
bool FormulaValueToVarValue(const TXLSFormulaValue& AValue, TXLSVarValue& AVar);
// An optional comparison prefix ("<", "<=", "<>", "=", ">=", ">") and the
// value behind it, read by ParseCriterionValue whether or not there is a
// prefix; AOp is left as the caller set it when there is none. True.
bool ParseCriterion(std::u16string_view AText, TXLSDbCondOperator& AOp, TXLSVarValue& AValue,
                    const TFormatSettings& AFormat);
// A number, a date/time (serial), "TRUE"/"FALSE", an error text or a string.
bool ParseCriterionValue(std::u16string_view AText, TXLSVarValue& AValue, const TFormatSettings& AFormat);
// Values of different kinds never match, with two exceptions: a text equal
// to the text a number criterion was read from ("10" finds the text "10" as
// well as the number), and "<>", which is the negation of "=" ("<>5" matches
// every text). "<>" with the empty text matches every value that is neither
// empty nor the empty text. "=" on texts is a wildcard match (MatchWildcard),
// the orderings compare with UnicodeCompareText, numbers with CompareNumbers.
bool MatchCriterion(const TXLSVarValue& AValue, const TXLSVarValue& ACriterion, TXLSDbCondOperator AOp);
// MatchCriterion for the number AValue, without making a value of it (the
// conditional functions test millions of cells).
bool MatchNumber(double AValue, const TXLSVarValue& ACriterion, TXLSDbCondOperator AOp);
bool CompareFormulaValues(const TXLSFormulaValue& A, const TXLSFormulaValue& B, TXLSDbCondOperator AOp);
// The whole text matches the mask: "*" any run, "?" one code unit, "~*",
// "~?" and "~~" a literal star, question mark and tilde (another "~" is
// itself); brackets are literal. Letters compared ignoring case as
// UnicodeCompareText does. Time at most text length x mask length.
bool MatchWildcard(std::u16string_view AText, std::u16string_view AMask);
// Compares numbers as formulas do: values within the last few bits of each
// other (0.1 + 0.2 and 0.3) are equal. <0, 0, >0.
int32_t CompareNumbers(double A, double B);

struct TCriteriaData {
  TXLSVarValue CritVal;
  TXLSDbCondOperator Op = xdcoEQ;
};
using TDynCriteriaDataArray = std::vector<TCriteriaData>;

}  // namespace xls
