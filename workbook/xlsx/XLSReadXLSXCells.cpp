// Cell data, rows and columns of a worksheet part into the sheet's cell
// store, one element at a time as the model hands them over; shared
// formulas are expanded into one formula per cell.

#include "workbook/xlsx/XLSReadXLSXCells.h"

#include <cmath>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/DateText.h"
#include "workbook/core/XpgDecodeText.h"
#include "workbook/core/XpgValues.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSXStrings.h"
#include "workbook/xlsx/XLSXConvert.h"
#include "workbook/xlsx/XLSXSharedHooks.h"
#include "workbook/xlsx/XLSXSheetDataReader.h"

namespace xls {

namespace {
namespace readcells {

// ReadErrorValue may report a cell whose position was never checked, so a position outside the
// sheet is spelled "?" and not handed to CellToA1Text.
std::u16string CellName(int32_t ACol, int32_t ARow) {
  return CellInSheetLimits(ACol, ARow) ? CellToA1Text(ACol, ARow) : u"?";
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t AYear, int64_t AMonth, int64_t ADay) {
  // DateToSerial counts from 1899-12-30, where 1970-01-01 is day 25569; taking that off moves the
  // origin to 1970. ParseISODate adds the epoch again to get back to sheet days.
  return DateToSerial(static_cast<int32_t>(AYear), static_cast<int32_t>(AMonth), static_cast<int32_t>(ADay)) - 25569;
}

// Reads ADigits decimal digits at APos.
bool Digits(std::u16string_view AText, size_t& APos, size_t ADigits, int32_t& AValue) {
  // Fails when fewer than ADigits characters are left. AValue means something only after a true
  // result, as a wrong character found halfway leaves it partly built.
  if (APos + ADigits > AText.size()) return false;
  AValue = 0;
  for (size_t i = 0; i < ADigits; ++i) {
    const char16_t c = AText[APos + i];
    if (c < u'0' || c > u'9') return false;
    AValue = AValue * 10 + (c - u'0');
  }
  // APos moves only once all the digits are read, so after a failure the caller still stands at
  // the start of the field.
  APos += ADigits;
  return true;
}

// "HH:MM[:SS[.fff]]" at APos as a fraction of a day.
bool ParseTime(std::u16string_view AText, size_t& APos, double& AFraction) {
  // Hours and minutes must have two digits each; seconds may be missing, and their decimals may be
  // of any length. On success APos stands behind the last character used, where ParseISODate looks
  // for a zone.
  int32_t h = 0, m = 0, s = 0;
  if (!Digits(AText, APos, 2, h) || APos >= AText.size() || AText[APos] != u':') return false;
  ++APos;
  if (!Digits(AText, APos, 2, m)) return false;
  double seconds = 0;
  if (APos < AText.size() && AText[APos] == u':') {
    ++APos;
    if (!Digits(AText, APos, 2, s)) return false;
    seconds = s;
    if (APos < AText.size() && AText[APos] == u'.') {
      double scale = 0.1;
      ++APos;
      while (APos < AText.size() && AText[APos] >= u'0' && AText[APos] <= u'9') {
        // Each decimal adds a tenth of the weight of the one before: ".25" adds 2 * 0.1 and then 5
        // * 0.01.
        seconds += (AText[APos] - u'0') * scale;
        scale /= 10;
        ++APos;
      }
    }
  }
  // Hour 24 passes, so "24:00" gives 1.0, a whole day; a second of 60 with decimals passes too,
  // for leap seconds.
  if (h > 24 || m > 59 || seconds >= 61) return false;
  // "18:30" gives (64800 + 1800) / 86400, about 0.7708.
  AFraction = (h * 3600.0 + m * 60.0 + seconds) / 86400.0;
  return true;
}

// An ISO 8601 date, date and time, or time as days since 1899-12-30; a zone
// designator at the end is accepted and ignored (the text is taken as it
// stands, as the cell's date is meant).
bool ParseISODate(std::u16string_view AText, double& AValue) {
  // Blanks and line ends around the value are taken off first, because the check at the end
  // accepts no character left over.
  while (!AText.empty() && (AText.back() == u' ' || AText.back() == u'\n' || AText.back() == u'\r'))
    AText.remove_suffix(1);
  while (!AText.empty() && (AText.front() == u' ' || AText.front() == u'\n' || AText.front() == u'\r'))
    AText.remove_prefix(1);
  size_t pos = 0;
  double days = 0, fraction = 0;
  bool haveDate = false;
  int32_t y = 0, mo = 0, d = 0;
  // Four digits and a hyphen mark a date. "12:30" fails at its colon and is tried as a bare time.
  if (Digits(AText, pos, 4, y) && pos < AText.size() && AText[pos] == u'-') {
    ++pos;
    if (!Digits(AText, pos, 2, mo) || pos >= AText.size() || AText[pos] != u'-') return false;
    ++pos;
    if (!Digits(AText, pos, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31) return false;
    days = static_cast<double>(DaysFromCivil(y, mo, d)) + kUnixEpochDateTime;
    haveDate = true;
    if (pos < AText.size() && (AText[pos] == u'T' || AText[pos] == u' ')) {
      ++pos;
      if (!ParseTime(AText, pos, fraction)) return false;
    }
  } else {
    // The four digits may have been read before the hyphen turned out to be missing, so the time
    // must start again from the first character.
    pos = 0;
    if (!ParseTime(AText, pos, fraction)) return false;
  }
  // Reads "Z", "+05", "+0530" or "+05:30". The zone's digits are checked for form and then
  // dropped, so they do not shift the value.
  if (pos < AText.size()) {
    const char16_t z = AText[pos];
    if (z == u'Z' && pos + 1 == AText.size()) {
      ++pos;
    } else if (z == u'+' || z == u'-') {
      int32_t zh = 0, zm = 0;
      ++pos;
      if (!Digits(AText, pos, 2, zh)) return false;
      if (pos < AText.size() && AText[pos] == u':') ++pos;
      if (pos < AText.size() && !Digits(AText, pos, 2, zm)) return false;
    }
  }
  // Whatever is left, such as text behind a "Z", makes the whole value no date.
  if (pos != AText.size()) return false;
  // "2024-03-01T06:00" gives 45352 + 0.25; a bare time gives its fraction alone. This is still the
  // plain day count, which ReadDateValue turns into the workbook's date system.
  AValue = (haveDate ? days : 0) + fraction;
  return true;
}

// "B12": the form nearly every writer uses, the whole of ARef.
bool PlainCellRef(std::string_view ARef, int32_t& ACol, int32_t& ARow) {
  // The parser returns where it stopped, and only a stop at the very end counts, so "B12x" is
  // refused. ACol and ARow are written only on success, which lets CellPosition fall back to the
  // wider parser.
  const char* end = ARef.data() + ARef.size();
  int32_t col = 0, row = 0;
  if (ARef.empty() || TXLSXSheetDataReader::PlainCellRef(ARef.data(), end, col, row) != end) return false;
  ACol = col;
  ARow = row;
  return true;
}

}  // namespace readcells
}  // namespace

// Has to run before the cells of each sheet: shared formula numbers and array areas hold for one
// sheet only. The -1 values make a first row without "r" row 0 and its first cell column 0, and
// FRowOfCells below 0 means that no row is open.
void TXLSXReadCells::BeginSheetCells() {
  FSharedFormulas.Clear();
  FArrayFormulas.Clear();
  FLastCol = -1;
  FLastRow = -1;
  FRowOfCells = -1;
}

// Ties the document's read events to this object, so both must live until the part is read. The
// returned reader is registered with the XML reader by plain pointer; the caller has to hold it
// for as long as the part is read. It is null in direct mode or without ARawRows.
std::unique_ptr<TXLSXSheetDataReader> TXLSXReadCells::HookSheetData(xlsx::TXPGDocXLSX& ADoc,
                                                                    const TXc12DataWorksheet& ASheet, bool ARawRows,
                                                                    int64_t APartBytes) {
  std::unique_ptr<TXLSXSheetDataReader> raw;
  xlsx::TCT_SheetData* sheetData = ADoc.Worksheet()->SheetData();
  // CellPosition asks this element for the row number when a cell has no reference. It belongs to
  // ADoc, so each new document needs to be hooked again before its cells are read.
  FRowElement = sheetData->Row();
  if (FManager->DirectRead()) {
    // The name is set once for the sheet; ReadCellDirect clears the values for each cell and sets
    // the sheet index again.
    FManager->EventCell().SetSheetName(ASheet.Name());
    // A row's cells are reported before the row itself. ReadRowDirect, and StoreRow in the other
    // mode, can therefore close the row its cells opened.
    sheetData->Row()->SetOnReadC([this](TXPGBase* ACell) { ReadCellDirect(*static_cast<xlsx::TCT_Cell*>(ACell)); });
    sheetData->SetOnReadRow([this](TXPGBase* ARow) { ReadRowDirect(*static_cast<xlsx::TCT_Row*>(ARow)); });
  } else {
    if (ARawRows) {
      raw = std::make_unique<TXLSXSheetDataReader>(*this, *ADoc.Reader(), ADoc.Errors(), APartBytes);
      ADoc.Reader()->SetRawContent(sheetData, raw.get());
    }
    sheetData->Row()->SetOnReadC([this](TXPGBase* ACell) { ReadCell(*static_cast<xlsx::TCT_Cell*>(ACell)); });
    sheetData->SetOnReadRow([this](TXPGBase* ARow) { ReadRow(*static_cast<xlsx::TCT_Row*>(ARow)); });
    ADoc.SetOnReadWorksheetColsCol([this](TXPGBase* ACol) { ReadColumn(*static_cast<xlsx::TCT_Col*>(ACol)); });
  }
  return raw;
}

void TXLSXReadCells::ReadRowDirect(const xlsx::TCT_Row& ARow) {
  ++FContext.TotRows;
  if (ARow.R() >= 1 && ARow.R() <= static_cast<uint32_t>(XLS_MAXROW) + 1) FLastRow = static_cast<int32_t>(ARow.R()) - 1;
  // Closes the row, so that a following cell without reference opens a new one and does not
  // continue this one.
  FRowOfCells = -1;
}

bool TXLSXReadCells::ReadDateValue(std::u16string_view AText, double& AValue) const {
  double v = 0;
  // A text that is no date leaves AValue untouched; the callers decide whether it is kept as text
  // or reads as 0.
  if (!readcells::ParseISODate(AText, v)) return false;
  // Serial numbers of the 1900 date system count a 29 February 1900 that
  // never was, so the days before March 1900 are one lower than the
  // calendar gives; the 1904 system counts from 1904-01-01.
  if (FContext.Date1904)
    v -= 1462;
  else if (v < 61 && v >= 1)
    v -= 1;
  AValue = v;
  return true;
}

TXc12CellError TXLSXReadCells::ReadErrorValue(std::u16string_view AText, int32_t ACol, int32_t ARow) {
  const TXc12CellError e = XLSXErrorTextToCellError(AText);
  if (e != errUnknown) return e;
  Warn(kWarnCellValue, u"Cell " + readcells::CellName(ACol, ARow) + u": error value \"" + std::u16string(AText) +
                           u"\" is unknown and reads as #VALUE!");
  return errValue;
}

bool TXLSXReadCells::EncodeFormula(const std::u16string& AText, int32_t ACol, int32_t ARow,
                                   std::vector<TXLSPtgs>& APtgs) {
  // True means that APtgs holds at least one token. Without a formula handler, with an empty text
  // or after a failed compile the result is false, and the callers then do not use APtgs.
  APtgs.clear();
  if (!FContext.Formulas || AText.empty()) return false;
  return FContext.Formulas->EncodeFormulaOnRead(AText, APtgs, FContext.CurrSheet->Index(), ACol, ARow) &&
         !APtgs.empty();
}

bool TXLSXReadCells::CellPosition(const xlsx::TCT_Cell& ACell, int32_t& ACol, int32_t& ARow) {
  return CellPosition(ACell.R(), ACol, ARow);
}

bool TXLSXReadCells::CellPosition(const TXLSXRawCell& ACell, int32_t& ACol, int32_t& ARow) {
  const std::string_view ref = ACell.Ref;
  // A Col of 0 or more means the raw reader has already worked out the position, so the reference
  // text need not be parsed again.
  if (ACell.Col >= 0) {
    ACol = ACell.Col;
    ARow = ACell.Row;
  }
  if (ACell.Col >= 0 || readcells::PlainCellRef(ref, ACol, ARow)) {
    // The three position fields move together, here and in the text form below. A cell without
    // reference that follows B7 then becomes C7, whichever path read B7.
    FLastCol = ACol;
    FLastRow = ARow;
    FRowOfCells = ARow;
    return true;
  }
  // Rarer forms ("$A$1", lower case, leading zeros) and faults the common way.
  const std::u16string wide(ref.begin(), ref.end());
  return CellPosition(std::u16string_view(wide), ACol, ARow);
}

bool TXLSXReadCells::CellPosition(std::u16string_view ARef, int32_t& ACol, int32_t& ARow) {
  // A reference that cannot be read leaves the remembered position alone, so a later cell without
  // reference still follows the last good one.
  if (!ARef.empty()) {
    if (A1TextToCell(ARef, ACol, ARow)) {
      FLastCol = ACol;
      FLastRow = ARow;
      FRowOfCells = ARow;
      return true;
    }
    Warn(kWarnCellPosition,
         u"Cell reference \"" + std::u16string(ARef) + u"\" is no cell of the sheet; the cell is skipped");
    return false;
  }
  // No reference: the next cell of the row, or the first cell of the row
  // that follows the last one read.
  if (FRowOfCells < 0) {
    const uint32_t r = FRowElement ? FRowElement->R() : 0;
    FRowOfCells = r >= 1 && r <= static_cast<uint32_t>(XLS_MAXROW) + 1 ? static_cast<int32_t>(r) - 1 : FLastRow + 1;
    FLastCol = -1;
  }
  ARow = FRowOfCells;
  ACol = FLastCol + 1;
  // FLastCol is not advanced for a skipped cell, so further cells without reference in a full row
  // are skipped in the same way and do not run on.
  if (!CellInSheetLimits(ACol, ARow)) {
    Warn(kWarnCellPosition, u"A cell without reference lies beyond the sheet; it is skipped");
    return false;
  }
  FLastCol = ACol;
  FLastRow = ARow;
  return true;
}

bool TXLSXReadCells::XFExists(uint32_t AIndex) const {
  const TXc12XFs& xfs = FManager->StyleSheet().XFs();
  // The slot itself may be empty, so being in range is not enough. The count is compared unsigned,
  // which keeps an index too large for int32_t from turning negative.
  return AIndex < static_cast<uint32_t>(xfs.Count()) && xfs.Items(static_cast<int32_t>(AIndex));
}

int32_t TXLSXReadCells::CellStyle(uint32_t AS, int32_t ACol, int32_t ARow) {
  // The cell's name is only spelled out for a warning.
  return AS == 0 ? 0 : XFExists(AS) ? static_cast<int32_t>(AS) : CheckXF(AS, u"Cell " + CellToA1Text(ACol, ARow));
}

int32_t TXLSXReadCells::CheckXF(uint32_t AIndex, std::u16string_view AWhere) {
  if (XFExists(AIndex)) return static_cast<int32_t>(AIndex);
  Warn(kWarnStyleIndex, std::u16string(AWhere) + u": cell format " + XmlIntToStr(AIndex) +
                            u" does not exist; the default format is used");
  return 0;
}

void TXLSXReadCells::ReadCell(const xlsx::TCT_Cell& ACell) {
  // Counted before the position is known, so cells that are skipped are part of TotCells.
  ++FContext.TotCells;
  int32_t col = 0, row = 0;
  if (!CellPosition(ACell, col, row)) return;
  const int32_t style = CellStyle(ACell.S(), col, row);
  const xlsx::TCT_CellFormula& f = *ACell.F();
  // An f without text is nothing but for a shared-formula child or a data
  // table (some writers put an empty f on every cell).
  bool hasFormula = f.Available();
  if (hasFormula && f.Content().empty() && f.T() != xlsx::stcftShared && f.T() != xlsx::stcftDataTable)
    hasFormula = false;
  if (hasFormula) {
    StoreFormulaCell(ACell, col, row, style);
    return;
  }
  // Looked up only after the formula test: a cell with a formula of its own is stored as such even
  // inside an area. The area is known by now because its master registered it when it was read.
  if (!FArrayFormulas.Empty())
    if (const TXLSArrayFormulaAreas::TItem* area = FArrayFormulas.Find(col, row)) {
      StoreArrayChild(ACell, col, row, style, *area);
      return;
    }
  StoreValueCell(ACell, col, row, style);
}

void TXLSXReadCells::StoreValueCell(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle) {
  if (ACell.T() == xlsx::stctInlineStr && ACell.Is_()->Available()) {
    TXLSCellMMU& cells = FContext.CurrSheet->Cells();
    std::u16string text;
    TXc12DynFontRunArray runs;
    FStrings.ReadRichText(*ACell.Is_(), text, runs, false);
    // Text without formatting runs is stored as plain text. With runs it goes into the
    // shared-string table first, and the cell gets the index that AddFormattedString returns.
    if (runs.empty())
      cells.StoreString(ACol, ARow, AStyle, text);
    else
      cells.StoreString(ACol, ARow, AStyle, FManager->SST().AddFormattedString(text, runs));
    return;
  }
  StoreValue(ACol, ARow, AStyle, ACell.T(), ACell.V());
}

// Stores a value given as text by its type, for cells from the model as well as for raw cells that
// the quick path in TakeRawCells does not settle.
void TXLSXReadCells::StoreValue(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AType, std::u16string_view AV) {
  TXLSCellMMU& cells = FContext.CurrSheet->Cells();
  const std::u16string_view v = AV;
  const auto t = static_cast<xlsx::TST_CellType>(AType);
  const auto storeText = [&](std::u16string_view AText) { cells.StoreString(ACol, ARow, AStyle, std::u16string(AText)); };
  if (v.empty()) {
    // A str cell with an empty value is an empty text; anything else
    // without a value is a formatted blank.
    if (t == xlsx::stctStr)
      storeText(std::u16string());
    else
      cells.StoreBlank(ACol, ARow, AStyle);
    return;
  }
  switch (t) {
    case xlsx::stctB: cells.StoreBoolean(ACol, ARow, AStyle, XmlStrToBoolDef(v, false)); break;
    case xlsx::stctE: cells.StoreError(ACol, ARow, AStyle, ReadErrorValue(v, ACol, ARow)); break;
    case xlsx::stctS: {
      // Text that is no integer becomes -1 and so takes the same path as an index outside the
      // table.
      const int32_t index = XmlStrToIntDef(v, -1);
      TXc12DataSST& sst = FManager->SST();
      if (index < 0 || index >= sst.TotalCount() || !sst.Items(index)) {
        Warn(kWarnStringIndex, u"Cell " + CellToA1Text(ACol, ARow) + u": shared string " + std::u16string(v) +
                                   u" does not exist; the cell is left blank");
        cells.StoreBlank(ACol, ARow, AStyle);
      } else {
        cells.StoreString(ACol, ARow, AStyle, index);
      }
      break;
    }
    case xlsx::stctStr:
    case xlsx::stctInlineStr: storeText(v); break;
    case xlsx::stctD: {
      double value = 0;
      if (ReadDateValue(v, value)) {
        cells.StoreFloat(ACol, ARow, AStyle, value);
      } else {
        Warn(kWarnCellValue, u"Cell " + CellToA1Text(ACol, ARow) + u": \"" + std::u16string(v) + u"\" is no date; it is kept as text");
        storeText(v);
      }
      break;
    }
    // Numbers, and any type without a case of its own, end here.
    default: {
      double value = 0;
      if (TryXmlStrToFloat(v, value)) {
        cells.StoreFloat(ACol, ARow, AStyle, value);
      } else {
        Warn(kWarnCellValue,
             u"Cell " + CellToA1Text(ACol, ARow) + u": \"" + std::u16string(v) + u"\" is no number; it is kept as text");
        storeText(v);
      }
      break;
    }
  }
}

void TXLSXReadCells::TakeFormulaValue(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow) {
  // Fills only the result part of the sheet's shared formula helper. The caller must have cleared
  // it and set the position before, and calls StoreFormula afterwards.
  TXLSFormulaHelper& h = FContext.CurrSheet->Cells().FormulaHelper();
  const std::u16string& v = ACell.V();
  // A formula written without a result (by a program that does not
  // calculate) keeps having none; an empty text is a result of its own.
  if (v.empty() && ACell.T() != xlsx::stctStr && ACell.T() != xlsx::stctInlineStr) {
    h.SetAsFloat(0);
    h.SetHasResult(false);
    return;
  }
  switch (ACell.T()) {
    case xlsx::stctB: h.SetAsBoolean(XmlStrToBoolDef(v, false)); break;
    case xlsx::stctE: h.SetAsError(v.empty() ? errValue : ReadErrorValue(v, ACol, ARow)); break;
    case xlsx::stctStr: h.SetAsString(v); break;
    case xlsx::stctInlineStr:
      // An inline result keeps its characters only; the runs of the rich text are dropped.
      h.SetAsString(ACell.Is_()->Available() ? TXLSXReadStrings::RichPlainText(*ACell.Is_()) : v);
      break;
    case xlsx::stctS: {
      // A result given as a shared string: its text.
      const int32_t index = XmlStrToIntDef(v, -1);
      TXc12DataSST& sst = FManager->SST();
      // An index outside the table gives an empty text as the result, with no warning.
      h.SetAsString(index >= 0 && index < sst.TotalCount() ? sst.ItemText(index) : std::u16string());
      break;
    }
    case xlsx::stctD: {
      double value = 0;
      if (!v.empty() && !ReadDateValue(v, value))
        Warn(kWarnCellValue, u"Cell " + CellToA1Text(ACol, ARow) + u": \"" + v + u"\" is no date; the result reads as 0");
      h.SetAsFloat(value);
      break;
    }
    default: {
      double value = 0;
      if (!v.empty() && !TryXmlStrToFloat(v, value))
        Warn(kWarnCellValue,
             u"Cell " + CellToA1Text(ACol, ARow) + u": \"" + v + u"\" is no number; the result reads as 0");
      h.SetAsFloat(value);
      break;
    }
  }
}

void TXLSXReadCells::StoreFormulaCell(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle) {
  TXLSCellMMU& cells = FContext.CurrSheet->Cells();
  const xlsx::TCT_CellFormula& f = *ACell.F();
  TXLSFormulaHelper& h = cells.FormulaHelper();
  // One helper serves all formula cells of the sheet, so what the previous cell left must be
  // cleared before anything is set. Nothing reaches the cell store until StoreFormula at the end.
  h.Clear();
  h.SetCol(ACol);
  h.SetRow(ARow);
  h.SetStyle(AStyle);
  h.SetTableOptions(0);
  h.SetParentCol(0);
  h.SetParentRow(0);
  uint8_t options = 0;
  std::vector<TXLSPtgs> ptgs;
  const auto takeText = [&](const std::u16string& AText) {
    // Tokens are kept when the text compiles, otherwise the text itself, so the formula is not
    // lost.
    if (EncodeFormula(AText, ACol, ARow, ptgs))
      h.AllocPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
    else
      h.SetFormula(AText);
  };
  // The area of an array formula or data table; false when it is no area
  // around its master or overlaps another one (the formula then stands for
  // its own cell only).
  const auto takeArea = [&](int32_t AKind) {
    TXLSCellArea area;
    // Add comes last, so that only a well-formed area is registered. From then on ReadCell stores
    // cells without formula inside it as children, and TakesRawRows sends rows through the model.
    if (A1TextToCellArea(f.Ref(), area) && CellAreaAssigned(area) && FArrayFormulas.Add(area, ACol, ARow, AKind)) {
      h.SetTargetRef(area.Col1, area.Row1, area.Col2, area.Row2);
      h.SetHasApply(true);
      return true;
    }
    Warn(kWarnFormula, u"Cell " + CellToA1Text(ACol, ARow) + u": the formula area \"" + f.Ref() +
                           u"\" is not usable; the formula applies to its own cell");
    return false;
  };

  switch (f.T()) {
    case xlsx::stcftArray:
      h.SetFormulaType(xcftArray);
      // The kind goes into the registered area: 1 for an array formula, 0 for a data table.
      // StoreArrayChild picks the child's formula type by it.
      takeArea(1);
      takeText(f.Content());
      if (f.Aca()) options |= 1;
      break;
    case xlsx::stcftDataTable: {
      h.SetFormulaType(xcftDataTable);
      h.SetIsTABLE(true);
      takeArea(0);
      uint8_t table = 0;
      // The flags go into fixed bits: Del1 is 1, Del2 is 2, Dt2D is 4 and Dtr is 8. A table with
      // Dt2D and Dtr set gives 12.
      if (f.Dt2D()) table |= 4;
      if (f.Dtr()) table |= 8;
      if (f.Del1()) table |= 1;
      if (f.Del2()) table |= 2;
      h.SetTableOptions(table);
      int32_t c = 0, r = 0;
      if (A1TextToCell(f.R1(), c, r)) {
        h.SetR1(c, r);
        // The second input cell is looked at only when the first one could be read.
        if (A1TextToCell(f.R2(), c, r)) h.SetR2(c, r);
      }
      break;
    }
    case xlsx::stcftShared: {
      h.SetFormulaType(xcftNormal);
      // A shared formula with text is the master: it is stored as a normal formula, and its tokens
      // are kept under its number for the cells that follow.
      if (!f.Content().empty()) {
        takeText(f.Content());
        TXLSCellArea area;
        // Without a usable area the master covers its own cell alone, so other cells that name it
        // fall outside and keep their cached values.
        if (!A1TextToCellArea(f.Ref(), area) || !CellAreaAssigned(area)) area = CellAreaOfCell(ACol, ARow);
        // Only compiled tokens can be moved to another cell. A master kept as text is not
        // registered, and its children then count as having none.
        if (h.IsCompiled()) FSharedFormulas.Insert(f.Si(), ACol, ARow, h.Ptgs(), h.PtgsSize(), area);
        break;
      }
      // A child carries just the number of its formula. It is expanded only if the master has
      // tokens, a formula handler exists to move them, and the cell lies in the master's area.
      const TXLSSharedFormula* master = FSharedFormulas.Items(f.Si());
      const bool inside = master && master->PtgsSize() > 0 && FContext.Formulas && ACol >= master->FApplyArea.Col1 &&
                          ACol <= master->FApplyArea.Col2 && ARow >= master->FApplyArea.Row1 &&
                          ARow <= master->FApplyArea.Row2;
      if (!inside) {
        Warn(kWarnFormula, u"Cell " + CellToA1Text(ACol, ARow) + u": shared formula " + XmlIntToStr(f.Si()) +
                               u" has no master for this cell; its cached value is kept");
        // The helper filled above is left unused here: the cell is stored as a plain value, or as
        // a formatted blank when it has none.
        StoreValueCell(ACell, ACol, ARow, AStyle);
        return;
      }
      // AdjustCell changes the tokens in place, so each child works on a copy. With the master in
      // C2 and the child in C5 the offsets are 0 columns and 3 rows, and a relative A2 becomes A5.
      ptgs = master->CopyPtgs();
      FContext.Formulas->AdjustCell(ptgs.data(), static_cast<int32_t>(ptgs.size()), ACol - master->FCol,
                                    ARow - master->FRow, false);
      h.AllocPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
      break;
    }
    default:
      h.SetFormulaType(xcftNormal);
      takeText(f.Content());
      break;
  }
  // The option bits are Aca 1, Bx 2 and Ca 4; an array formula with Aca and Ca set has 5. They are
  // set after the switch because the array case adds its own bit.
  if (f.Ca()) options |= 4;
  if (f.Bx()) options |= 2;
  h.SetOptions(options);
  TakeFormulaValue(ACell, ACol, ARow);
  cells.StoreFormula();
}

void TXLSXReadCells::StoreArrayChild(const xlsx::TCT_Cell& ACell, int32_t ACol, int32_t ARow, int32_t AStyle,
                                     const TXLSArrayFormulaAreas::TItem& AArea) {
  TXLSCellMMU& cells = FContext.CurrSheet->Cells();
  TXLSFormulaHelper& h = cells.FormulaHelper();
  h.Clear();
  h.SetCol(ACol);
  h.SetRow(ARow);
  h.SetStyle(AStyle);
  h.SetTableOptions(0);
  // A child holds no formula of its own, only the position of its master and the cached value, so
  // the master has to be found through these two fields.
  h.SetParentCol(AArea.MasterCol);
  h.SetParentRow(AArea.MasterRow);
  h.SetFormulaType(AArea.Kind == 1 ? xcftArrayChild : xcftDataTableChild);
  TakeFormulaValue(ACell, ACol, ARow);
  cells.StoreFormula();
}

void TXLSXReadCells::ReadCellDirect(const xlsx::TCT_Cell& ACell) {
  ++FContext.TotCells;
  TXLSEventCell& event = FManager->EventCell();
  // The same event object is used for every cell. Clearing it first keeps a value or formula of
  // the previous cell from showing up in this one.
  event.ClearValues();
  event.SetSheetIndex(FContext.CurrSheet->Index());
  int32_t col = 0, row = 0;
  // Without a usable position the cell raises no event.
  if (!CellPosition(ACell, col, row)) return;
  event.SetCol(col);
  event.SetRow(row);
  const std::u16string& v = ACell.V();
  const xlsx::TCT_CellFormula& f = *ACell.F();
  bool hasFormula = f.Available();
  if (hasFormula && f.Content().empty() && f.T() != xlsx::stcftShared && f.T() != xlsx::stcftDataTable)
    hasFormula = false;

  // The cached value (of a formula or a plain cell) into the event cell;
  // false when there is none.
  const auto takeValue = [&]() -> bool {
    if (ACell.T() == xlsx::stctInlineStr && ACell.Is_()->Available()) {
      event.SetAsString(TXLSXReadStrings::RichPlainText(*ACell.Is_()));
      return true;
    }
    if (v.empty()) {
      if (ACell.T() != xlsx::stctStr) return false;
      event.SetAsString(std::u16string());
      return true;
    }
    switch (ACell.T()) {
      case xlsx::stctB: event.SetAsBoolean(XmlStrToBoolDef(v, false)); break;
      case xlsx::stctE: event.SetAsError(ReadErrorValue(v, col, row)); break;
      case xlsx::stctS: {
        const int32_t index = XmlStrToIntDef(v, -1);
        if (index < 0 || index >= FManager->SST().TotalCount()) {
          Warn(kWarnStringIndex, u"Cell " + CellToA1Text(col, row) + u": shared string " + v + u" does not exist");
          // No value is set here: a plain cell then raises no event, and a formula cell is
          // reported with 0.
          return false;
        }
        event.SetAsString(FManager->SST().ItemText(index));
        break;
      }
      case xlsx::stctStr:
      case xlsx::stctInlineStr: event.SetAsString(v); break;
      case xlsx::stctD: {
        double value = 0;
        if (ReadDateValue(v, value))
          event.SetAsFloat(value);
        else
          event.SetAsString(v);
        break;
      }
      default: {
        double value = 0;
        if (TryXmlStrToFloat(v, value))
          event.SetAsFloat(value);
        else
          event.SetAsString(v);
        break;
      }
    }
    return true;
  };

  if (hasFormula) {
    if (f.T() == xlsx::stcftArray || f.T() == xlsx::stcftDataTable) {
      TXLSCellArea area;
      // The master of an array formula or data table raises no event. Its area is recorded, so
      // that cells without formula inside it are passed over further down.
      if (A1TextToCellArea(f.Ref(), area) && CellAreaAssigned(area))
        FArrayFormulas.Add(area, col, row, f.T() == xlsx::stcftArray ? 1 : 0);
      return;
    }
    std::u16string text;
    if (f.T() == xlsx::stcftShared && f.Content().empty()) {
      const TXLSSharedFormula* master = FSharedFormulas.Items(f.Si());
      // The same conditions as in StoreFormulaCell. Since the event carries text, the moved tokens
      // are decoded back into a formula. Without a fitting master the text stays empty and the
      // cell is reported by its value alone.
      if (master && master->PtgsSize() > 0 && FContext.Formulas && col >= master->FApplyArea.Col1 &&
          col <= master->FApplyArea.Col2 && row >= master->FApplyArea.Row1 && row <= master->FApplyArea.Row2) {
        std::vector<TXLSPtgs> ptgs = master->CopyPtgs();
        FContext.Formulas->AdjustCell(ptgs.data(), static_cast<int32_t>(ptgs.size()), col - master->FCol,
                                      row - master->FRow, false);
        text = FContext.Formulas->DecodeFormula(&FContext.CurrSheet->Cells(), FContext.CurrSheet->Index(), ptgs.data(),
                                                static_cast<int32_t>(ptgs.size()), false);
      }
    } else {
      text = f.Content();
      if (f.T() == xlsx::stcftShared) {
        std::vector<TXLSPtgs> ptgs;
        TXLSCellArea area;
        // The master's own text goes to the event as it stands; it is compiled only to have tokens
        // for its children.
        if (EncodeFormula(text, col, row, ptgs)) {
          if (!A1TextToCellArea(f.Ref(), area) || !CellAreaAssigned(area)) area = CellAreaOfCell(col, row);
          FSharedFormulas.Insert(f.Si(), col, row, ptgs.data(), static_cast<int32_t>(ptgs.size()), area);
        }
      }
    }
    if (!text.empty()) event.SetAsFormula(text);
    // A formula without a cached value is reported with 0, so unlike a plain cell it raises its
    // event in any case.
    if (!takeValue()) event.SetAsFloat(0);
    FManager->FireReadCellEvent();
    return;
  }
  if (!FArrayFormulas.Empty() && FArrayFormulas.Find(col, row)) return;
  // Cells without a value, formatted blanks among them, raise no event.
  if (takeValue()) FManager->FireReadCellEvent();
}

void TXLSXReadCells::ReadRow(const xlsx::TCT_Row& ARow) {
  // Copied into a plain structure so that StoreRow does not depend on the model's row element.
  TXLSXRowValues row;
  row.R = ARow.R();
  row.S = ARow.S();
  row.CustomFormat = ARow.CustomFormat();
  row.HasHt = ARow.HasHt();
  row.Ht = ARow.Ht();
  row.Hidden = ARow.Hidden();
  row.CustomHeight = ARow.CustomHeight();
  row.Collapsed = ARow.Collapsed();
  row.ThickTop = ARow.ThickTop();
  row.ThickBot = ARow.ThickBot();
  row.Ph = ARow.Ph();
  row.OutlineLevel = ARow.OutlineLevel();
  StoreRow(row);
}

void TXLSXReadCells::StoreRow(const TXLSXRowValues& ARow) {
  ++FContext.TotRows;
  // Called before the row number is looked at, so a row that is skipped below is reported as well.
  if (FOnRowStored) FOnRowStored();
  int32_t index;
  // The row's own number comes first, then the row its cells were placed in, then the row after
  // the last one. With index 4 as the last row, a row with neither number nor cells becomes index
  // 5.
  if (ARow.R >= 1 && ARow.R <= static_cast<uint32_t>(XLS_MAXROW) + 1)
    index = static_cast<int32_t>(ARow.R) - 1;
  else if (FRowOfCells >= 0)
    index = FRowOfCells;
  else
    index = FLastRow + 1;
  // Closed before the range check, so that the cells after a skipped row do not join it.
  FRowOfCells = -1;
  if (index > XLS_MAXROW) {
    Warn(kWarnCellPosition, u"A row beyond the sheet's last row is skipped");
    return;
  }
  FLastRow = index;
  FLastCol = -1;
  TXLSCellMMU& cells = FContext.CurrSheet->Cells();
  // The row format counts only when customFormat says so, as the format
  // defines it.
  const int32_t style = ARow.CustomFormat && ARow.S != 0 ? CheckXF(ARow.S, u"Row " + XmlIntToStr(index + 1)) : 0;
  // The header the row's cells made is rewritten in place when its format
  // stays; AddRow moves the format's use otherwise.
  TXLSMMURowHeader* header = cells.FindRow(index);
  if (!header || header->Style() != style) header = cells.AddRow(index, style);
  // 0xFFFF stands for a row that records no height. Given heights are points turned into
  // twentieths, 15 becoming 300, and are capped at 65534 so that none can be mistaken for that
  // mark. Zero, negative and non-finite heights become 0.
  uint16_t height = 0xFFFF;
  if (ARow.HasHt) {
    const double twips = ARow.Ht * 20;
    height = std::isfinite(twips) && twips > 0 ? static_cast<uint16_t>(std::min(std::nearbyint(twips), 65534.0)) : 0;
  }
  header->SetHeight(height);
  uint8_t options = 0;
  // The xro values are bit positions, not masks, hence the shifts.
  if (ARow.Hidden) options |= 1 << xroHidden;
  if (ARow.CustomHeight) options |= 1 << xroCustomHeight;
  if (ARow.Collapsed) options |= 1 << xroCollapsed;
  if (ARow.ThickTop) options |= 1 << xroThickTop;
  if (ARow.ThickBot) options |= 1 << xroThickBottom;
  if (ARow.Ph) options |= 1 << xroPhonetic;
  header->SetOptions(options);
  header->SetOutlineLevel(static_cast<uint8_t>(std::clamp(ARow.OutlineLevel, 0, 7)));
}

bool TXLSXReadCells::TakesRawRows() const {
  // Children of array formulas and data tables carry only a cached value;
  // while such an area may still reach the rows being read, the rows go
  // through the model.
  return FArrayFormulas.Empty();
}

void TXLSXReadCells::ExpectInlineTexts(int32_t ACount) { FManager->SST().ExpectTexts(ACount); }

void TXLSXReadCells::TakeRawCells(std::span<const TXLSXRawCell> ACells) {
  // The values are plain ASCII, widened as they stand where the common
  // forms below do not settle them.
  constexpr size_t kShort = 64;
  char16_t wide[kShort];
  // The view points into the one buffer above and holds until the next call. The length is not
  // checked here: the caller may pass at most kShort characters.
  const auto widen = [&](std::string_view AText) {
    for (size_t i = 0; i < AText.size(); ++i) wide[i] = static_cast<uint8_t>(AText[i]);
    return std::u16string_view(wide, AText.size());
  };
  TXLSCellMMU& cells = FContext.CurrSheet->Cells();
  TXc12DataSST& sst = FManager->SST();
  // The texts of inline strings first, each as the model reads a t
  // element: decoded, and without the blanks written around it unless
  // xml:space keeps them. Their lookups in the shared-string table are
  // begun together: a sheet of texts that are all new waits for memory at
  // each, and the waits overlap rather than come one after another.
  size_t texts = 0;
  for (const TXLSXRawCell& cell : ACells) {
    if (!cell.InlineText) continue;
    // The strings stay in the member from one call to the next and are only cleared, so their
    // memory is used again.
    if (texts == FInlineTexts.size()) FInlineTexts.emplace_back();
    std::u16string& text = FInlineTexts[texts++];
    text.clear();
    XmlDecodeText(cell.Text, text);
    if (!cell.KeepBlanks) {
      const std::u16string_view trimmed = xlsx::XLSXTrimLayoutBlanks(text, cell.Text);
      // The trimmed view points into the text itself, so a separate string is built before it
      // replaces the text.
      if (trimmed.size() != text.size()) text = std::u16string(trimmed);
    }
    sst.PrefetchText(text);
  }
  texts = 0;
  for (const TXLSXRawCell& cell : ACells) {
    ++FContext.TotCells;
    // Has to advance before the position is checked: the first loop made one text for each inline
    // cell, including those skipped below, and a missed step would give all later cells the wrong
    // text.
    const std::u16string* text = cell.InlineText ? &FInlineTexts[texts++] : nullptr;
    int32_t col = 0, row = 0;
    if (!CellPosition(cell, col, row)) continue;
    const int32_t style = CellStyle(cell.S, col, row);
    if (text) {
      cells.StoreString(col, row, style, *text);
      continue;
    }
    if (!cell.V.empty()) {
      // Numbers and shared strings, the bulk of a sheet, straight from the
      // bytes; anything unusual (and every warning) the common way.
      if (cell.Type == xlsx::stctN) {
        double value = 0;
        // A text that is no number is not stored here; it falls through to StoreValue, which warns
        // and keeps it as text.
        if (TryXmlStrToFloat(cell.V, value)) {
          cells.StoreFloat(col, row, style, value);
          continue;
        }
      } else if (cell.Type == xlsx::stctS) {
        uint32_t index = 0;
        // The index must be digits only and lead to an entry that exists. Anything else goes to
        // StoreValue, which parses it again and leaves a blank with a warning where it has to.
        if (TXLSXSheetDataReader::Digits(cell.V, index) && index < static_cast<uint32_t>(sst.TotalCount()) &&
            sst.Items(static_cast<int32_t>(index))) {
          cells.StoreString(col, row, style, static_cast<int32_t>(index));
          continue;
        }
      }
    }
    // Values of up to 64 bytes use the buffer on the stack, longer ones a temporary string that
    // lives until the call returns. Empty values come here too and become a blank or an empty
    // text, depending on the type.
    StoreValue(col, row, style, cell.Type, cell.V.size() <= kShort ? widen(cell.V) : std::u16string(cell.V.begin(), cell.V.end()));
  }
}

void TXLSXReadCells::ReadColumn(const xlsx::TCT_Col& ACol) {
  const uint32_t kLast = static_cast<uint32_t>(XLS_MAXCOL) + 1;
  // The part counts columns from 1 and both ends are included. The range is cut to the sheet
  // first, so one that only sticks out keeps its inner part; what is empty after that, such as 0
  // to 0, is skipped.
  uint32_t first = ACol.Min(), last = ACol.Max();
  if (first < 1) first = 1;
  if (last > kLast) last = kLast;
  if (first > last || first > kLast) {
    Warn(kWarnCellPosition, u"Columns " + XmlIntToStr(ACol.Min()) + u" to " + XmlIntToStr(ACol.Max()) +
                                u" lie outside the sheet; they are skipped");
    return;
  }
  const int32_t style = ACol.Style() == 0 ? 0 : CheckXF(ACol.Style(), u"Column " + XmlIntToStr(first));
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  TXc12Column* column = FContext.CurrSheet->Columns().Add(styles.XFs().Items(style));
  // The column was given the format itself, so its use is made known to the format editor
  // separately, by index.
  styles.XFEditor().UseStyle(style);
  // Stored counting from 0: columns 2 to 4 of the part become 1 to 3.
  column->SetMin(static_cast<int32_t>(first) - 1);
  column->SetMax(static_cast<int32_t>(last) - 1);
  const double width = ACol.Width();
  // Tested for being finite first, because clamp would let a NaN through unchanged.
  column->SetWidth(std::isfinite(width) ? std::clamp(width, 0.0, 255.0) : 0);
  column->SetOutlineLevel(std::clamp(ACol.OutlineLevel(), 0, 7));
  TXc12ColumnOptions options;
  if (ACol.Hidden()) options.Include(xcoHidden);
  if (ACol.BestFit()) options.Include(xcoBestFit);
  if (ACol.CustomWidth()) options.Include(xcoCustomWidth);
  if (ACol.Phonetic()) options.Include(xcoPhonetic);
  if (ACol.Collapsed()) options.Include(xcoCollapsed);
  column->SetOptions(options);
}

}  // namespace xls
