#pragma once
// The workbook-level API over the data manager: one TXLSWorksheet per
// data-model sheet, in the same order; adding, inserting, deleting and
// copying sheets with unique names; copying and moving cells, rows and
// columns between sheets and from other workbooks; cells reached through
// defined names; formula compilation; the workbook's text settings. The
// facade TXLSSpreadsheet derives from it and sets it up.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/EnumSet.h"
#include "platform/FormatSettings.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/IndexObjectList.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TBIFF5;
namespace drawingml {
class TCT_TwoCellAnchor;
}
class TCellAreas;
class TXc12Font;
class TXc12Manager;
class TXLSClassFactory;
class TXLSClipboard;
class TXLSCmdFormat;
class TXLSDefaultFormat;
class TXLSFormulaHandler;
class TXLSOptionsDialog;
class TXLSWorkbookData;
class TXLSNames;
class TXLSName;

class TXLSWorkbook {
public:
  TXLSWorkbook(const TXLSWorkbook&) = delete;
  TXLSWorkbook& operator=(const TXLSWorkbook&) = delete;
  virtual ~TXLSWorkbook();

  // ---- Sheet list -----------------------------------------------------------------------------
  int32_t Count() const { return FItems.Count(); }
  // EListError outside 0..Count - 1.
  TXLSWorksheet* Items(int32_t AIndex) const { return FItems.Items(AIndex); }
  TXLSWorksheet* operator[](int32_t AIndex) const { return Items(AIndex); }
  // The first sheet of that name, letter case ignored; nullptr when none.
  TXLSWorksheet* SheetByName(std::u16string_view AName) const;
  // Appends a sheet named DefaultName followed by the first free number
  // from the sheet count on.
  TXLSWorksheet* Add();
  // ACount new sheets from AIndex (0..Count) on; formulas and names that
  // refer to a sheet at or after AIndex follow. A negative index or a count
  // of 0 or less does nothing; an index past Count raises EListError.
  void Insert(int32_t AIndex, int32_t ACount);
  // Deletes sheets AIndex .. AIndex + ACount - 1 (which must exist, else
  // EListError); references to later sheets follow, references to deleted
  // ones become errors. An index outside the list or a count of 0 or less
  // does nothing.
  void Delete(int32_t AIndex, int32_t ACount);
  // Empties the sheet list (the data model keeps its sheets) and forgets
  // the BIFF object. The formatting command forgets its sheet and its
  // pending changes, and frees its default formats: DefaultFormat is none
  // afterwards, so that a load never leaves it on a format of the
  // workbook that was.
  virtual void Clear();
  void ClearCells() { Clear(); }
  // A picture the API just anchored on sheet ASheetIndex, for a workbook
  // that keeps a file of another kind beside the data model (the facade of
  // a BIFF-backed book adds the .xls picture). False: nothing to do here.
  virtual bool AddBIFFPicture(drawingml::TCT_TwoCellAnchor* /*AAnchor*/, int32_t /*ASheetIndex*/) { return false; }

  // ---- Settings -------------------------------------------------------------------------------
  // The base of new sheet names; an empty text restores "Sheet".
  const std::u16string& DefaultName() const { return FDefaultName; }
  void SetDefaultName(std::u16string AValue) { FDefaultName = AValue.empty() ? u"Sheet" : std::move(AValue); }
  // Text getters give formula texts instead of cached values.
  bool ShowFormulas() const { return FShowFormulas; }
  void SetShowFormulas(bool AValue) { FShowFormulas = AValue; }
  // Formula texts given to SetAsFormula are in the locale form (the
  // settings' separators); false: the file form.
  bool LocalizedFormulas() const { return FLocalizedFormulas; }
  void SetLocalizedFormulas(bool AValue) { FLocalizedFormulas = AValue; }
  // The number, date and Boolean texts of this workbook.
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }
  const std::u16string& StrTRUE() const { return FFormatSettings.StrTRUE; }
  void SetStrTRUE(std::u16string AValue);
  const std::u16string& StrFALSE() const { return FFormatSettings.StrFALSE; }
  void SetStrFALSE(std::u16string AValue);
  TXc12PaperSize DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(TXc12PaperSize AValue) { FDefaultPaperSize = AValue; }
  // 256 columns and 65536 rows for a BIFF-backed book, else 16384 and 1048576.
  int32_t MaxColCount() const { return FBIFF ? XLS_MAXCOL97 + 1 : XLS_MAXCOL + 1; }
  int32_t MaxRowCount() const { return FBIFF ? XLS_MAXROW97 + 1 : XLS_MAXROW + 1; }
  // Font 0 of the style sheet.
  TXc12Font& Font() const;
  int32_t SelectedTab() const;
  void SetSelectedTab(int32_t AValue);
  bool FormulasUncalced() const;
  std::u16string UserName() const;
  void SetUserName(std::u16string AValue);

  TXc12Manager* Manager() const { return FManager; }
  TXLSFormulaHandler* Formulas() const { return FFormulas; }
  TXLSNames& Names() const;
  TXLSNames& InternalNames() const { return Names(); }
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }
  // The BIFF workbook object of a book read from an .xls file; nullptr
  // otherwise.
  TBIFF5* BIFF() const { return FBIFF; }
  // The workbook's formatting command, calculation and workbook options and
  // the window data of its first book view, made on first use.
  TXLSCmdFormat& CmdFormat();
  // The format every cell written through a sheet's typed setters
  // (blank, Boolean, error, number, integer, text, date, formula, and the
  // setters that go through them) takes instead of the one its column or
  // row would give, and instead of the date format SetAsDateTime would
  // choose; a cell that already carries a format of its own keeps it, as
  // it does without a default. nullptr (at start): none. The entry is one
  // of the formatting command's Defaults (AddAsDefault); another raises
  // EXLSException. Clearing those defaults, which every load does, sets it
  // back to none.
  TXLSDefaultFormat* DefaultFormat() const { return FDefaultFormat; }
  void SetDefaultFormat(TXLSDefaultFormat* AValue);
  TXLSOptionsDialog& OptionsDialog();
  TXLSWorkbookData& WorkbookData();
  // Pasting from a clipboard source given to it (SetSource), made on first
  // use.
  TXLSClipboard& Clipboard();

  // ---- Life ------------------------------------------------------------------------------------
  // After a load: formulas count as not compiled, one sheet object per
  // data-model sheet, the names' simple kinds worked out.
  void AfterRead();
  // Before a save: every sheet's used area recomputed; a right-to-left
  // setting of the options given to every sheet view.
  void BeforeWrite();
  void CalcDimensions();

  // ---- Formulas --------------------------------------------------------------------------------
  // Every formula of every sheet held in compiled form.
  void CompileFormulas();
  bool Compiled() const { return FCompiled; }
  // Recomputes the used areas, compiles the formulas when they are not,
  // then calculates every formula of the workbook and stores the results
  // as their cached values; afterwards the formulas count as calculated.
  void Calculate();

  // ---- Cells through defined names -------------------------------------------------------------
  // A name that is one cell or area of a sheet reaches the first cell of
  // its area; any other name (or none) reads as 0, false or empty and
  // writes nothing.
  bool GetNameIsSimpeName(std::u16string_view AName) const;
  bool GetNameAsBoolean(std::u16string_view AName) const;
  TXc12CellError GetNameAsError(std::u16string_view AName) const;
  double GetNameAsFloat(std::u16string_view AName) const;
  std::u16string GetNameAsFmtString(std::u16string_view AName) const;
  std::u16string GetNameAsFormula(std::u16string_view AName) const;
  std::u16string GetNameAsString(std::u16string_view AName) const;
  double GetNameAsNumFormulaValue(std::u16string_view AName) const { return GetNameAsFloat(AName); }
  std::u16string GetNameAsStrFormulaValue(std::u16string_view AName) const { return GetNameAsString(AName); }
  bool GetNameAsBoolFormulaValue(std::u16string_view AName) const { return GetNameAsBoolean(AName); }
  void SetNameAsBoolean(std::u16string_view AName, bool AValue);
  void SetNameAsError(std::u16string_view AName, TXc12CellError AValue);
  void SetNameAsFloat(std::u16string_view AName, double AValue);
  void SetNameAsFormula(std::u16string_view AName, const std::u16string& AValue);
  void SetNameAsString(std::u16string_view AName, const std::u16string& AValue);
  void SetNameAsNumFormulaValue(std::u16string_view AName, double AValue);
  void SetNameAsStrFormulaValue(std::u16string_view AName, const std::u16string& AValue);
  void SetNameAsBoolFormulaValue(std::u16string_view AName, bool AValue);

  // ---- Copying and moving between sheets ------------------------------------------------------
  // Within one sheet every copy and move below is the sheet's own operation
  // of the same name (TXLSWorksheet). To another sheet of this workbook the
  // cells of the area go to the same offsets from (ADestCol, ADestRow).
  // With ccoCopyValues every cell of the area is copied whole (value,
  // format, formula), with ccoCopyClearFormulas keeping only a formula's
  // value, with ccoAdjustCells shifting a formula's relative references by
  // the distance moved (ccoLockStartRow keeps their rows); a missing source
  // cell deletes the destination cell. With ccoCopyMerged the merged areas
  // that meet the area, clipped to it, are added to the destination. With
  // ccoCopyNotes the comments of the area go along.
  void CopyCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestSheet,
                 int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions, bool ANoFormat = false);
  // The one area of a one-area list with CopyAllCells; a list of more areas
  // records warning 6004 and answers false.
  bool CopyCells(int32_t ASrcSheet, const TCellAreas& AAreas, int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow);
  void CopyColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet, int32_t ADestCol);
  void CopyRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet, int32_t ADestRow);
  // CopyCells followed by clearing the source area of everything, its
  // comments included. The workbook's ranges (charts' series, pivot
  // sources) wholly inside the area go with the cells to the other sheet;
  // for MoveColumns and MoveRows, those wholly inside the lines.
  void MoveCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestSheet,
                 int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions);
  void MoveColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet, int32_t ADestCol);
  void MoveRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet, int32_t ADestRow);
  // The source's used area, column formats and row headers copied onto the
  // destination sheet, whose merged cells, hyperlinks, validations,
  // conditional formats and comments become copies of the source's. A sheet
  // copied onto itself is left as it is.
  void CopySheet(int32_t ASrcIndex, int32_t ADestIndex);

  // ---- Copying from another workbook -----------------------------------------------------------
  // Every existing cell of the area is recreated at the same offset from
  // (ADestCol, ADestRow): its format found or added in this style sheet, its
  // text in this workbook's shared strings, its formula moved by the
  // distance, taken as text with its cached result and compiled here (a
  // text that does not compile here stays text, warning 4000); the rows
  // take the source rows' formats. Merged areas that meet the area replace
  // the destination's merged cells.
  void CopyCells(const TXLSWorkbook& ASrcWorkbook, int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                 int32_t ARow2, int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow);
  // The whole sheet: default sizes, cells, column formats and widths, row
  // headers; the merged cells, hyperlinks, validations, conditional formats
  // and comments replace the destination's. The source workbook's names
  // that this workbook lacks (by text and scope) are added first, so that
  // the formulas compile here.
  void CopySheet(const TXLSWorkbook& ASrcWorkbook, int32_t ASrcIndex, int32_t ADestIndex);

protected:
  // The facade's setup: the members it owns are handed over here.
  TXLSWorkbook(const TFormatSettings& AFormatSettings);
  void Setup(TXLSClassFactory* AClassFactory, TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);
  void SetBIFF(TBIFF5* AValue);
  // Makes the sheet object of a data-model sheet (new sheets also take the
  // default paper size).
  std::unique_ptr<TXLSWorksheet> MakeSheet(int32_t AIndex, bool ANewSheet);

private:
  std::u16string UniqueSheetName() const;
  void RenumberSheets();
  // The sheet of a simple name and its first cell.
  TXLSWorksheet* NameCell(std::u16string_view AName, int32_t& ACol, int32_t& ARow) const;
  // Sheet references of every formula and defined name shifted.
  void AdjustSheetReferences(int32_t AIndex, int32_t ACount);
  void CopyCellsAcross(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                       TXLSWorksheet& ADest, int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions);
  // CopyCellsAcross, the source area cleared, and the workbook's ranges
  // wholly inside ABlock (the area, or the lines it stands for) moved along.
  void MoveCellsAcross(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                       TXLSWorksheet& ADest, int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions,
                       TXLSCellArea ABlock);
  // The notes of the area copied to another sheet, moved by the distance;
  // a note already at a target cell is replaced.
  void CopyNotes(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, TXLSWorksheet& ADest,
                 int32_t ADeltaCol, int32_t ADeltaRow);
  void CopyColumnFormats(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ACol2, TXLSWorksheet& ADest, int32_t ADestCol);
  // The destination's merged cells, hyperlinks, validations, conditional
  // formats and comments replaced by copies of the source's.
  void CopySheetObjects(TXLSWorksheet& ASrc, TXLSWorksheet& ADest);
  void ClearArea(TXLSWorksheet& ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

  TIndexObjectListOf<TXLSWorksheet> FItems;
  TXLSClassFactory* FClassFactory = nullptr;
  TXc12Manager* FManager = nullptr;
  TXLSFormulaHandler* FFormulas = nullptr;
  TBIFF5* FBIFF = nullptr;
  std::unique_ptr<TXLSCmdFormat> FCmdFormat;
  TXLSDefaultFormat* FDefaultFormat = nullptr;
  std::unique_ptr<TXLSOptionsDialog> FOptionsDialog;
  std::unique_ptr<TXLSWorkbookData> FWorkbookData;
  std::unique_ptr<TXLSClipboard> FXLSClipboard;
  std::u16string FDefaultName = u"Sheet";
  TFormatSettings FFormatSettings;
  TXc12PaperSize FDefaultPaperSize = psA4;
  bool FShowFormulas = false;
  bool FCompiled = false;
  bool FLocalizedFormulas = true;
};

}  // namespace xls
