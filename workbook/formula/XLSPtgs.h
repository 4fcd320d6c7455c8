#pragma once
// The engine's formula byte code: a postfix stream of tokens, operands first
// and each operator or function after its operands. Operators and the error,
// Boolean and number constants use the numbering of the 97 file format; all
// other operands have codes of their own from 0x80 up, with 32-bit rows,
// 16-bit columns, sheets by index and tokens for functions, names and table
// references. Multi-byte fields are little-endian; a coordinate's top bit is
// its absolute flag ("$"). A formula read from a 97 file may instead be held
// as that format's tokens behind the wrapper code 0xFF or 0xFE.
//
// Byte code is one contiguous buffer whose size its holder keeps beside it
// (no header, no terminator); the cell store, defined names and conditional
// formats hold it as opaque bytes.

#include <cstdint>
#include <cstring>
#include <vector>

#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFormulaHelper.h"

namespace xls {

// ---- Token codes -----------------------------------------------------------
// The tokens of the 97 format, which the walker and the adjustment read
// inside a wrapped formula, are in BIFFTokens.h (xptg97XXX).
// Operators (one byte; the intersection carries its count of spaces).
constexpr uint8_t xptgAdd = xptg97Add;
constexpr uint8_t xptgSub = xptg97Sub;
constexpr uint8_t xptgMul = xptg97Mul;
constexpr uint8_t xptgDiv = xptg97Div;
constexpr uint8_t xptgPower = xptg97Power;
constexpr uint8_t xptgConcat = xptg97Concat;
constexpr uint8_t xptgLT = xptg97LT;
constexpr uint8_t xptgLE = xptg97LE;
constexpr uint8_t xptgEQ = xptg97EQ;
constexpr uint8_t xptgGE = xptg97GE;
constexpr uint8_t xptgGT = xptg97GT;
constexpr uint8_t xptgNE = xptg97NE;
constexpr uint8_t xptgIsect = xptg97Isect;
constexpr uint8_t xptgUnion = xptg97Union;
constexpr uint8_t xptgRange = xptg97Range;
constexpr uint8_t xptgUPlus = xptg97UPlus;
constexpr uint8_t xptgUMinus = xptg97UMinus;
constexpr uint8_t xptgPercent = xptg97Percent;
constexpr uint8_t xptgParen = xptg97Paren;
// Constants.
constexpr uint8_t xptgErr = xptg97Err;
constexpr uint8_t xptgBool = xptg97Bool;
constexpr uint8_t xptgNum = xptg97Num;
constexpr uint8_t xptgInt = 0x89;
constexpr uint8_t xptgStr = 0x8A;
constexpr uint8_t xptgMissArg = 0xF1;
constexpr uint8_t xptgArray = 0x80;
// Functions and names.
constexpr uint8_t xptgFunc = 0x81;
constexpr uint8_t xptgFuncVar = 0x82;
constexpr uint8_t xptgFuncName = 0xF2;
constexpr uint8_t xptgName = 0x83;
// References.
constexpr uint8_t xptgRef = 0x84;
constexpr uint8_t xptgArea = 0x86;
constexpr uint8_t xptgRefErr = 0x87;
constexpr uint8_t xptgAreaErr = 0x88;
constexpr uint8_t xptgRef3d = 0xA2;
constexpr uint8_t xptgRef3dRange = 0xA3;
constexpr uint8_t xptgRefX = 0xA4;
constexpr uint8_t xptgRefXRange = 0xA5;
constexpr uint8_t xptgArea3d = 0xA6;
constexpr uint8_t xptgArea3dRange = 0xA7;
constexpr uint8_t xptgAreaX = 0xA8;
constexpr uint8_t xptgAreaXRange = 0xA9;
constexpr uint8_t xptgRef3dErr = 0xB0;
constexpr uint8_t xptgRef3dRangeErr = 0xB1;
constexpr uint8_t xptgArea3dErr = 0xB2;
constexpr uint8_t xptgArea3dRangeErr = 0xB3;
// Structured table references.
constexpr uint8_t xptgTable = 0xBC;
constexpr uint8_t xptgTableCol = 0xBD;
constexpr uint8_t xptgTableSpecial = 0xBE;
// Attributes and the rest.
constexpr uint8_t xptgAttrSpace = 0xA0;
constexpr uint8_t xptgExtValue = 0xFD;
// Codes that live only inside the encoder.
constexpr uint8_t xptgRPar = 0xA1;
constexpr uint8_t xptgComma = 0xF0;
// The whole-formula codes of array children and data tables and the 97
// wrappers are defined by the cell store (XLSFormulaHelper.h).

// Specifiers of a table special item (the byte after 0xBE).
enum TXLSTableSpecialSpecifier : uint8_t { xtssNone, xtssAll, xtssData, xtssHeaders, xtssTotals, xtssThisRow };

// ---- Fields ------------------------------------------------------------------
constexpr uint32_t XLS_PTGS_ROWABS = 0x80000000u;
constexpr uint16_t XLS_PTGS_COLABS = 0x8000u;
constexpr uint32_t XLS_PTGS_ROWMASK = 0x7FFFFFFFu;
constexpr uint16_t XLS_PTGS_COLMASK = 0x7FFFu;
// Relative flags of 97 column fields (a set bit means relative).
constexpr uint16_t XLS_PTGS97_COLREL = 0x4000u;
constexpr uint16_t XLS_PTGS97_ROWREL = 0x8000u;
constexpr uint16_t XLS_PTGS97_COLMASK = 0x3FFFu;

// ---- Where references point ------------------------------------------------
// A coordinate of own byte code without its flags. In a defined name's code
// (AInName) a relative coordinate counts from the cell that uses the name
// (ABaseCol, ABaseRow) and wraps around the sheet.
inline int32_t PtgsResolveCol(uint16_t AField, bool AInName, int32_t ABaseCol) {
  int32_t col = AField & XLS_PTGS_COLMASK;
  if (AInName && !(AField & XLS_PTGS_COLABS)) col = (col + ABaseCol) % (XLS_MAXCOL + 1);
  return col;
}
inline int32_t PtgsResolveRow(uint32_t AField, bool AInName, int32_t ABaseRow) {
  int64_t row = AField & XLS_PTGS_ROWMASK;
  if (AInName && !(AField & XLS_PTGS_ROWABS)) row = (row + ABaseRow) % (XLS_MAXROW + 1);
  return static_cast<int32_t>(row);
}
// An own area from its fields, resolved so; whole columns (rows 0 to the
// last, both relative) and whole rows stay whole wherever a name is used.
void PtgsResolveArea(uint32_t ARow1, uint32_t ARow2, uint16_t ACol1, uint16_t ACol2, bool AInName, int32_t ABaseCol,
                     int32_t ABaseRow, int32_t& ACol1Out, int32_t& ARow1Out, int32_t& ACol2Out, int32_t& ARow2Out);
// The same from an own area field (12 bytes: rows, then columns).
void PtgsResolveArea(const TXLSPtgs* AField, bool AInName, int32_t ABaseCol, int32_t ABaseRow, int32_t& ACol1,
                     int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
// A cell of the 97 format from its row and column fields (relative flags in
// the column field). With AOffsets (a name's code, or that format's tokens
// relative to the formula's cell) a relative part is an offset from ABaseCol
// or ABaseRow, wrapping around the 97 format's grid.
void PtgsResolve97(uint16_t ARowField, uint16_t AColField, bool AOffsets, int32_t ABaseCol, int32_t ABaseRow,
                   int32_t& ACol, int32_t& ARow);
// An area of the 97 format from its 8-byte field, resolved so; whole
// columns and rows stay whole.
void PtgsResolveArea97(const TXLSPtgs* AField, bool AOffsets, int32_t ABaseCol, int32_t ABaseRow, int32_t& ACol1,
                       int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);

// The table token that each item of a structured reference belongs to: for
// every token (by its place in AOffsets, the offsets of the code's tokens in
// order) the place of the table token (0xBC) whose column or special item it
// is, or -1. A table token follows its items directly; two items joined by
// ":" count as one of its items.
std::vector<int32_t> PtgsTableItemOwners(const TXLSPtgs* APtgs, const std::vector<int32_t>& AOffsets);

// Writes the embedded area of a table token (code 0x86, rows and columns
// without flags; a negative bound is written as 0) at AField.
void PtgsWriteTableArea(TXLSPtgs* AField, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

// Raises EXLSException with the message AFormat, a printf format of one
// unsigned value (a token code or a type), filled with AValue.
[[noreturn]] void RaisePtgsError(const char* AFormat, unsigned AValue);

// ---- Token lengths -------------------------------------------------------------
// The fixed length of the token with code ACode (own codes and 97 codes
// together, unfolded), or -1 when the length depends on the content (strings,
// named functions, 97 strings, attributes and memory tokens) or the code is no
// token. 0x0F answers 2, its length in own code.
int32_t PtgsTokenLength(uint8_t ACode);

// Walks the tokens of a byte code without reading their meaning. Every length
// is bounded by the bytes that remain: a token that does not fit, code 0 and
// a code that is no token raise EXLSException. Inside a wrapped 97 formula
// the walker reads 97 tokens (0x0F is one byte there); the constant data of
// a 0xFE wrapper is left out of the walk; the 97 memory tokens are stepped
// over with their own fields, so that the tokens of their sub-expression are
// walked as well.
class TXLSIteratePtgs {
public:
  TXLSIteratePtgs(const TXLSPtgs* APtgs, int32_t APtgsSz);
  // False when no bytes are left; otherwise makes the next token current.
  bool Next();
  // The current token and its size.
  const TXLSPtgs* CurrPtgs() const { return FCurrPtgs; }
  int32_t CurrSize() const { return FCurrSize; }
  // Offset of the current token from the start of the code.
  int32_t CurrOffset() const { return static_cast<int32_t>(FCurrPtgs - FStart); }
  // True while the walk is inside a wrapped 97 formula.
  bool In97() const { return FIn97; }

private:
  const TXLSPtgs* FStart;
  const TXLSPtgs* FPtgs;
  int32_t FPtgsSz;
  const TXLSPtgs* FCurrPtgs = nullptr;
  int32_t FCurrSize = 0;
  bool FIn97 = false;
};

}  // namespace xls
