#pragma once
// Formula cells of the cell store are never written directly: a caller fills
// the store's staging record (TXLSFormulaHelper) and asks the store to store
// it; reading a formula cell loads the record. The record holds the formula
// as text or as compiled bytes, its last result, its format and the extra
// data of array formulas, shared ranges and data tables.
//
// Compiled formulas (TXLSPtgs) are opaque bytes to the data model: it copies
// them in and hands them back unchanged. Their first byte tells the dialect:
// 0xFF BIFF8 tokens; 0xFE BIFF8 tokens with their array constants (a 16-bit
// size of the constant data follows the 0xFE); 0xB8..0xBB the store's own
// pseudo codes of array children and data tables; any other value the
// formula engine's own tokens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSCellTypes.h"

namespace xls {

class TXLSCellMMU;

// One byte of a compiled formula; a formula is addressed as const TXLSPtgs*
// with its byte size kept beside it.
using TXLSPtgs = uint8_t;

constexpr uint8_t xptgBIFF8 = 0xFF;
constexpr uint8_t xptgBIFF8ArrayConsts = 0xFE;
constexpr uint8_t xptgArrayChild = 0xB8;
constexpr uint8_t xptgArrayChild97 = 0xB9;
constexpr uint8_t xptgDataTable = 0xBA;
constexpr uint8_t xptgDataTableChild = 0xBB;

// Turns a compiled formula into formula text: no leading "=", the system's
// list separator between arguments and its decimal separator in numbers.
// The formula engine implements it and registers it with the cell store
// (TXLSCellMMU::SetFormulaDecoder), so that the model does not depend on the
// engine. Decoder errors pass through to the caller.
class TXLSFormulaDecoder {
public:
  virtual ~TXLSFormulaDecoder() = default;
  virtual void DecodeFormulaText(TXLSCellMMU& ACells, int32_t ASheetIndex, std::u16string& AText,
                                 int32_t APtgsSize, const TXLSPtgs* APtgs) = 0;
};

// The range an array or shared formula applies to (stored as 12 bytes:
// Col1 16-bit, Row1 32-bit, Col2 16-bit, Row2 32-bit).
struct TXLSFormulaArea {
  uint16_t Col1 = 0;
  int32_t Row1 = 0;
  uint16_t Col2 = 0;
  int32_t Row2 = 0;
  bool operator==(const TXLSFormulaArea&) const = default;
};

// An input cell of a data table (stored as 6 bytes); column 0xFFFF: unset.
struct TXLSFormulaRef {
  uint16_t Col = 0xFFFF;
  int32_t Row = 0;
  bool operator==(const TXLSFormulaRef&) const = default;
};

// Flag bits of a stored formula item (bits 0..4: the formula type).
// NORESULT: the formula has no cached result (read without one, or entered
// and not calculated since); its stored result is 0 and means nothing.
constexpr uint8_t XLS_FMLA_NORESULT = 0x20;
constexpr uint8_t XLS_FMLA_HASAPPLY = 0x40;
constexpr uint8_t XLS_FMLA_ISTABLE = 0x80;
// Forms of the stored formula part.
constexpr uint8_t XLS_FMLA_UTF16 = 0;
constexpr uint8_t XLS_FMLA_8BIT = 1;
constexpr uint8_t XLS_FMLA_COMPILED = 255;
// Sizes of the stored pseudo codes, the target area and the table block.
constexpr int32_t XLS_FMLA_DATATABLE_LEN = 14;
constexpr int32_t XLS_FMLA_CHILD_LEN = 7;
constexpr int32_t XLS_FMLA_AREA_SIZE = 12;
constexpr int32_t XLS_FMLA_TABLE_SIZE = 13;

class TXLSFormulaHelper {
public:
  TXLSFormulaHelper();
  TXLSFormulaHelper(const TXLSFormulaHelper&) = delete;
  TXLSFormulaHelper& operator=(const TXLSFormulaHelper&) = delete;

  // Frees owned byte code and resets the record: no cell (-1, -1), Style 64,
  // no formula, no byte code, xctNone, xcftNormal, no target area, result 0
  // and empty text (a result), both input cells unset, no table block,
  // Options 0.
  // ParentCol, ParentRow, TargetRef, TableOptions and the rows of R1 and R2
  // keep their values. Every caller sets Style afterwards.
  void Clear();

  int32_t Col() const { return FCol; }
  void SetCol(int32_t AValue) { FCol = AValue; }
  int32_t Row() const { return FRow; }
  void SetRow(int32_t AValue) { FRow = AValue; }
  // The cell as A1 text; text that is no cell raises EXLSException.
  std::u16string Ref() const;
  void SetRef(std::u16string_view AValue);
  int32_t ParentCol() const { return FParentCol; }
  void SetParentCol(int32_t AValue) { FParentCol = AValue; }
  int32_t ParentRow() const { return FParentRow; }
  void SetParentRow(int32_t AValue) { FParentRow = AValue; }
  int32_t Style() const { return FStyle; }
  void SetStyle(int32_t AValue) { FStyle = AValue; }

  // The formula text, used when there is no byte code.
  const std::u16string& Formula() const { return FFormula; }
  void SetFormula(std::u16string AValue) { FFormula = std::move(AValue); }
  // Set by AllocSize: every character of the text is below 256.
  bool FmlaIs8Bit() const { return FFmlaIs8Bit; }

  const TXLSPtgs* Ptgs() const { return FPtgs; }
  // Frees owned byte code and refers to AValue without owning it; the size
  // is set separately.
  void SetPtgs(const TXLSPtgs* AValue);
  int32_t PtgsSize() const { return FPtgsSize; }
  void SetPtgsSize(int32_t AValue) { FPtgsSize = AValue; }
  // An owned copy of the byte code.
  void AllocPtgs(const TXLSPtgs* APtgs, int32_t APtgsSize);
  // An owned copy of BIFF8 tokens headed by 0xFF.
  void AllocPtgs97(const TXLSPtgs* APtgs, int32_t APtgsSize);
  // An owned copy headed by 0xFE and the 16-bit AArrayConstsSize: APtgsSize
  // bytes of tokens followed, at APtgs, by AArrayConstsSize bytes of
  // constants. A constants size beyond 16 bits raises EXLSException.
  void AllocPtgsArrayConsts97(const TXLSPtgs* APtgs, int32_t APtgsSize, int32_t AArrayConstsSize);
  bool IsCompiled() const { return FPtgsSize > 0; }

  TXLSCellType CellType() const { return FCellType; }
  void SetCellType(TXLSCellType AValue) { FCellType = AValue; }
  TXLSCellFormulaType FormulaType() const { return FFormulaType; }
  void SetFormulaType(TXLSCellFormulaType AValue) { FFormulaType = AValue; }

  const TXLSFormulaArea& TargetRef() const { return FTargetRef; }
  // Sets the area, not HasApply.
  void SetTargetRef(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // A1 text of the area; writing parses it and sets HasApply (empty text
  // only clears HasApply; text that is no area raises EXLSException).
  std::u16string StrTargetRef() const;
  void SetStrTargetRef(std::u16string_view AValue);
  bool HasApply() const { return FHasApply; }
  void SetHasApply(bool AValue) { FHasApply = AValue; }

  // The cached result; each setter also sets the result kind and marks the
  // formula as having a result.
  double AsFloat() const;
  void SetAsFloat(double AValue);
  const std::u16string& AsString() const { return FStrResult; }
  void SetAsString(std::u16string AValue);
  bool AsBoolean() const { return FResult != 0; }
  void SetAsBoolean(bool AValue);
  TXc12CellError AsError() const { return static_cast<TXc12CellError>(FResult & 0xFF); }
  // errUnknown or a value that is no error raises "Invalid error value" and
  // changes nothing.
  void SetAsError(TXc12CellError AValue);
  std::u16string AsErrorStr() const;
  void SetAsErrorStr(std::u16string_view AValue);
  // False for a formula without a cached result: a file writes it without
  // one, so that the reading application calculates it. Set false after
  // the result setters (the result kept is 0).
  bool HasResult() const { return FHasResult; }
  void SetHasResult(bool AValue) { FHasResult = AValue; }

  const TXLSFormulaRef& R1() const { return FR1; }
  const TXLSFormulaRef& R2() const { return FR2; }
  void SetR1(int32_t ACol, int32_t ARow);
  void SetR2(int32_t ACol, int32_t ARow);
  // A1 text of the input cells, empty when unset. Writing R1 also sets
  // IsTABLE; text that is no cell raises EXLSException.
  std::u16string StrR1() const;
  void SetStrR1(std::u16string_view AValue);
  std::u16string StrR2() const;
  void SetStrR2(std::u16string_view AValue);
  bool IsTABLE() const { return FIsTABLE; }
  void SetIsTABLE(bool AValue) { FIsTABLE = AValue; }
  uint8_t Options() const { return FOptions; }
  void SetOptions(uint8_t AValue) { FOptions = AValue; }
  uint8_t TableOptions() const { return FTableOptions; }
  void SetTableOptions(uint8_t AValue) { FTableOptions = AValue; }

  // Bytes of the item the record makes, after its 16-bit size field; may
  // exceed what the field holds (the store checks). Sets FmlaIs8Bit.
  int32_t AllocSize();

private:
  friend class TXLSCellMMU;
  // Sets the result without the checks of the setters (loading a cell).
  void SetResultBits(uint64_t ABits) { FResult = ABits; }
  // Bytes of the stored result.
  int32_t ResultSize() const;

  int32_t FCol = -1;
  int32_t FRow = -1;
  int32_t FParentCol = 0;
  int32_t FParentRow = 0;
  int32_t FStyle = 64;
  std::u16string FFormula;
  bool FFmlaIs8Bit = false;
  const TXLSPtgs* FPtgs = nullptr;
  int32_t FPtgsSize = -1;
  std::vector<TXLSPtgs> FOwnedPtgs;
  TXLSCellType FCellType = xctNone;
  TXLSCellFormulaType FFormulaType = xcftNormal;
  TXLSFormulaArea FTargetRef;
  bool FHasApply = false;
  uint64_t FResult = 0;
  bool FHasResult = true;
  std::u16string FStrResult;
  TXLSFormulaRef FR1;
  TXLSFormulaRef FR2;
  bool FIsTABLE = false;
  uint8_t FOptions = 0;
  uint8_t FTableOptions = 0;
};

}  // namespace xls
