#pragma once
// Cell and area references. Inside the engine a cell is a zero-based column
// and row and an area four inclusive bounds; in files, formulas and the API
// they are text: "B3", "$A$1:C7", "A:C", "3:5", "R[-1]C2". This unit holds
// the sheet limits, the area record with its small arithmetic, the
// conversions between numbers and A1 / R1C1 text, the texts of cell error
// values, and the enumerations that names, sheets and page setup share.
//
// Every parser answers false for text it does not accept and then leaves its
// out values unchanged; it never reads outside the text it is given.
// Boolean texts are not here: they belong to TFormatSettings (StrTRUE,
// StrFALSE), which is passed to whatever converts Booleans.

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xls {

// Last column and row of a sheet (zero-based: columns "A".."XFD", rows 1..1048576).
constexpr int32_t XLS_MAXCOL = 16383;
constexpr int32_t XLS_MAXROW = 1048575;
// Last column and row of the 97 format (columns "A".."IV", rows 1..65536).
constexpr int32_t XLS_MAXCOL97 = 255;
constexpr int32_t XLS_MAXROW97 = 65535;

// A rectangular area, bounds inclusive and zero-based; -1 in a bound means
// unset. The fields keep the order of the record (rows first); build one
// with MakeCellArea, which takes the bounds in column-first order.
struct TXLSCellArea {
  int32_t Row1 = -1;
  int32_t Row2 = -1;
  int32_t Col1 = -1;
  int32_t Col2 = -1;
  bool operator==(const TXLSCellArea&) const = default;
};

// Cell error values and their texts.
enum TXc12CellError : uint8_t {
  errUnknown,
  errNull,
  errDiv0,
  errValue,
  errRef,
  errName,
  errNum,
  errNA,
  errGettingData,
};

inline constexpr std::array<std::u16string_view, 9> CellErrorNames{
    u"_ERROR_ERROR_", u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!",
    u"#NAME?",        u"#NUM!",  u"#N/A",    u"#GETTING_DATA"};

enum TXc12Visibility : uint8_t { x12vVisible, x12vHidden, x12vVeryHidden };

enum TXc12BuiltInName : uint8_t {
  bnConsolidateArea,
  bnExtract,
  bnDatabase,
  bnCriteria,
  bnPrintArea,
  bnPrintTitles,
  bnSheetTitle,
  bnFilterDatabase,
  bnNone,
};

enum TXc12SimpleNameType : uint8_t { xsntNone, xsntRef, xsntArea, xsntError };

// The identity of one cell of the workbook: sheet index, column and row,
// ordered by sheet, then row, then column.
struct TXLS3dCompactRef {
  uint16_t SheetId = 0;
  uint16_t Col = 0;
  int32_t Row = 0;
  bool operator==(const TXLS3dCompactRef&) const = default;
  auto operator<=>(const TXLS3dCompactRef& AOther) const {
    if (SheetId != AOther.SheetId) return SheetId <=> AOther.SheetId;
    if (Row != AOther.Row) return Row <=> AOther.Row;
    return Col <=> AOther.Col;
  }
};

// Called with a cell's column and row.
using TXc12RefEvent = std::function<void(int32_t ACol, int32_t ARow)>;

// Paper sizes; the value is the paper-size code of the file formats.
enum TXc12PaperSize : uint8_t {
  psNone,
  psLetter,
  psLetterSmall,
  psTabloid,
  psLedger,
  psLegal,
  psStatement,
  psExecutive,
  psA3,
  psA4,
  psA4Small,
  psA5,
  psB4,
  psB5,
  psFolio,
  psQuarto,
  ps10X14,
  ps11X17,
  psNote,
  psEnv9,
  psEnv10,
  psEnv11,
  psEnv12,
  psEnv14,
  psCSheet,
  psDSheet,
  psESheet,
  psEnvDL,
  psEnvC5,
  psEnvC3,
  psEnvC4,
  psEnvC6,
  psEnvC65,
  psEnvB4,
  psEnvB5,
  psEnvB6,
  psEnvItaly,
  psEnvMonarch,
  psEnvPersonal,
  psFanfoldUS,
  psFanfoldStdGerman,
  psFanfoldLglGerman,
  psISO_B4,
  psJapanesePostcard,
  ps9X11,
  ps10X11,
  ps15X11,
  psEnvInvite,
  psReserved48,
  psReserved49,
  psLetterExtra,
  psLegalExtra,
  psTabloidExtra,
  psA4Extra,
  psLetterTransverse,
  psA4Transverse,
  psLetterExtraTransverse,
  psAPlus,
  psBPlus,
  psLetterPlus,
  psA4Plus,
  psA5Transverse,
  psB5transverse,
  psA3Extra,
  psA5Extra,
  psB5Extra,
  psA2,
  psA3Transverse,
  psA3ExtraTransverse,
};

// ---- Area records -----------------------------------------------------------

void ClearCellArea(TXLSCellArea& AArea);
void SetCellAreaToCell(TXLSCellArea& AArea, int32_t ACol, int32_t ARow);
TXLSCellArea CellAreaOfCell(int32_t ACol, int32_t ARow);
void SetCellArea(TXLSCellArea& AArea, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
TXLSCellArea MakeCellArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
// Col1 >= 0 and Row1 >= 0.
bool CellAreaAssigned(const TXLSCellArea& AArea);
bool CellAreaIsSingleCell(const TXLSCellArea& AArea);
// AResult := (larger Col1, larger Row1, smaller Col2, smaller Row2), written
// in any case; true when that is a non-empty area.
bool IntersectCellAreas(const TXLSCellArea& AArea1, const TXLSCellArea& AArea2, TXLSCellArea& AResult);
// AResult := the smallest area covering both.
void CombineCellAreas(const TXLSCellArea& AArea1, const TXLSCellArea& AArea2, TXLSCellArea& AResult);
// Grows the area to include the given bounds.
void ExtendCellArea(TXLSCellArea& AArea, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
// Swaps reversed bounds so that Col1 <= Col2 and Row1 <= Row2.
void NormalizeArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
// Raises Col1 and Row1 to at least 0 and lowers Col2 and Row2 to the last
// column and row.
void ClipArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
// False, changing nothing, when the area lies wholly outside the sheet;
// otherwise clips it as ClipArea and answers true.
bool ValidateAndClipArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
// Every reference a formula runs is checked: in line.
inline bool CellInSheetLimits(int32_t ACol, int32_t ARow) {
  return ACol >= 0 && ACol <= XLS_MAXCOL && ARow >= 0 && ARow <= XLS_MAXROW;
}
inline bool AreaInSheetLimits(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return CellInSheetLimits(ACol1, ARow1) && CellInSheetLimits(ACol2, ARow2);
}
bool AreaWithinSheet(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

// ---- Text output (A1 notation) ----------------------------------------------
// Columns become letters ("A".."Z", "AA".."ZZ", "AAA".."XFD"), rows their
// 1-based number. A negative column or row has no text: it raises
// EXLSException.

std::u16string ColToA1Text(int32_t ACol, bool AAbsolute);
std::u16string RowToA1Text(int32_t ARow, bool AAbsolute);
std::u16string CellToA1Text(int32_t ACol, int32_t ARow);
std::u16string CellToA1TextAbs(int32_t ACol, int32_t ARow, bool AColAbs, bool ARowAbs);
// "A1:B2"; both corners always written.
std::u16string AreaToA1Text(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
std::u16string AreaToA1TextAbs(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                               bool ACol1Abs, bool ARow1Abs, bool ACol2Abs, bool ARow2Abs);
// "A:C" / "1:5"; AAbsolute puts "$" before both parts.
std::u16string ColRangeToA1Text(int32_t ACol1, int32_t ACol2, bool AAbsolute);
std::u16string RowRangeToA1Text(int32_t ARow1, int32_t ARow2, bool AAbsolute);
// Empty for an unset area; "A1:B2" when both second bounds are set and the
// corners differ; otherwise the first corner as one cell.
std::u16string CellAreaToA1Text(const TXLSCellArea& AArea);
// An area whose columns carry their "$" flag in bit 15 (the column is the
// low 15 bits) and whose rows carry it in bit 31; both corners are written.
std::u16string PackedAreaToA1Text(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

// ---- Text input ---------------------------------------------------------------
// Column letters are upper case only; "$" may stand before the letters and
// before the row number. Results are zero-based.

// One cell ("B3", "$B$3") within the sheet limits.
bool A1TextToCell(std::u16string_view AText, int32_t& ACol, int32_t& ARow);
// As A1TextToCell, reporting which "$" were present.
bool A1TextToCellAbs(std::u16string_view AText, int32_t& ACol, int32_t& ARow, bool& AColAbs, bool& ARowAbs);
// Empty text gives an unset area (and true); text with ":" is read by
// A1TextToArea, other text as one cell. Text that does not parse leaves the
// area unset and answers false.
bool A1TextToCellArea(std::u16string_view AText, TXLSCellArea& AArea);
// A cell or an area: "A1", "A1:B2", whole columns "A:C" (all rows), whole
// rows "3:5" (all columns); the second column or row of a whole range may
// not be before the first. A sheet prefix up to the last "!" is dropped when
// that "!" is not the first character.
bool A1TextToArea(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
// "A1:B2" only (the ":" is required), each corner with its "$" flags.
bool A1TextToAreaAbs(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2,
                     bool& ACol1Abs, bool& ARow1Abs, bool& ACol2Abs, bool& ARow2Abs);
// As A1TextToArea without a sheet prefix, within the 97 limits.
bool A1TextToArea97(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);
// R1C1 text, any case: "R2C3" (absolute, row 1 column 2), "R[-1]C" (offsets
// -1 and 0, relative), "R5" (row 4, all columns), "C2:C4" (columns 1..3, all
// rows). A relative bound holds its offset and has its flag set. Bounds the
// text does not give are 0 for the first corner and the last column or row
// for the second. Absolute numbers must lie within the sheet, offsets within
// its size.
bool R1C1TextToArea(std::u16string_view AText, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2,
                    bool& ACol1Rel, bool& ARow1Rel, bool& ACol2Rel, bool& ARow2Rel);

// ---- Sheet names in references ------------------------------------------------

// The form of a sheet name in front of "!" in a reference, the one helper
// of every writer of references: the name itself when it is a plain
// identifier (ASCII letters, digits and "_", not starting with a digit)
// that cannot be read as a cell reference (A1 or R1C1, any case) or a
// Boolean; otherwise the name between apostrophes with every apostrophe in
// it doubled. A "." is quoted too: the formula reader of the 97 format
// ends a name at a dot. Empty gives empty.
std::u16string QuoteSheetName(std::u16string_view AName);
// The name between apostrophes, every apostrophe in it doubled, whatever
// the name (the form built-in names are given).
std::u16string QuoteSheetNameAlways(std::u16string_view AName);
// True for upper-cased, non-empty text that a reference reader would take
// for a cell or R1C1 reference ("A1", "XFD1048576", "R", "C3", "R1C1") or a
// Boolean, rather than for a sheet or defined name.
bool LooksLikeReferenceOrBoolean(std::u16string_view S);
// Reads back what QuoteSheetName writes: a quoted name (doubled apostrophes
// undone; a lone apostrophe inside is an error) or a plain, non-empty name
// without apostrophes.
bool UnquoteSheetName(std::u16string_view AText, std::u16string& AName);

// ---- Cell errors and formula tokens -------------------------------------------

// The error whose text equals AText exactly (case-sensitive), errUnknown when none.
TXc12CellError ErrorTextToCellError(std::u16string_view AText);
// The text of an error value; bit 7 is ignored, unknown values give "_ERROR_ERROR_".
std::u16string CellErrorToErrorText(int32_t AError);
// The error of an error code of the 97 format's files and formulas (0x00
// #NULL!, 0x07 #DIV/0!, 0x0F #VALUE!, 0x17 #REF!, 0x1D #NAME?, 0x24 #NUM!,
// 0x2A #N/A); errUnknown for any other code.
TXc12CellError ErrorCode97ToCellError(uint8_t ACode);
// Folds the class bits of a formula token id so that ids can be compared
// whatever their reference or value class: ids from 0x80 on are returned as
// they are, ids with bit 6 set give (id and 0x3F) or 0x20, others id and 0x3F.
inline uint8_t NormalizePtgClass(uint8_t AId) {
  if (AId >= 0x80) return AId;
  if (AId & 0x40) return uint8_t((AId & 0x3F) | 0x20);
  return uint8_t(AId & 0x3F);
}

}  // namespace xls
