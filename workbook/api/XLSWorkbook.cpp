/*
 * Keeps the sheet objects in step with the data manager's worksheets and, for a BIFF-backed book,
 * with the BIFF object's sheets. Setup has to run first, since cells, styles and names are all
 * reached through the manager. Inserting or deleting sheets compiles the formulas, renumbers the
 * sheets and shifts the sheet indexes held in formulas and names. Copies and moves between two
 * sheets go through CopyCellsAcross and then bring column formats or row headers along, while work
 * within one sheet is handed to that sheet. Access by defined name is resolved by NameCell and
 * passed on to the sheet's own cell methods.
 */
#include "workbook/api/XLSWorkbook.h"

#include <algorithm>
#include <vector>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSClipboard.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSBIFFLink.h"
#include "workbook/api/XLSWorkbookOptions.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// A detached copy of every cell of an area (row by row), taken before any
// destination cell is written.
struct TCellCopy {
  int32_t Col, Row;
  TXLSCellItem Item;
};

// Owns the copies it takes: whatever way the scope is left, the destructor gives each one back to
// the store that made it. That store must outlive this object.
class TCellCopies {
public:
  explicit TCellCopies(TXLSCellMMU& ACells) : FCells(ACells) {}
  ~TCellCopies() {
    for (TCellCopy& c : FItems) FCells.FreeCell(c.Item);
  }
  // Two holders of the same items would free each cell twice.
  TCellCopies(const TCellCopies&) = delete;
  TCellCopies& operator=(const TCellCopies&) = delete;

  // Works in two passes, first noting the positions and then copying, so that CopyCell never runs
  // in the middle of a walk through the store. The walk stops at the first cell below ARow2, which
  // relies on the store giving its cells in row order; columns have to be filtered one by one.
  void Take(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    std::vector<std::pair<int32_t, int32_t>> found;
    FCells.BeginIterate(ARow1);
    while (FCells.IterateNext() && FCells.IterCellRow() <= ARow2)
      if (FCells.IterCellCol() >= ACol1 && FCells.IterCellCol() <= ACol2)
        found.emplace_back(FCells.IterCellCol(), FCells.IterCellRow());
    // With the room made beforehand, the list does not have to grow while it holds copies, so a
    // fresh copy cannot be lost to a failed allocation.
    FItems.reserve(found.size());
    for (const auto& [col, row] : found) FItems.push_back({col, row, FCells.CopyCell(col, row)});
  }
  std::vector<TCellCopy>& Items() { return FItems; }

private:
  TXLSCellMMU& FCells;
  std::vector<TCellCopy> FItems;
};

}  // namespace

// Three paper numbers are recognised, and any other, 0 included, gives A4. The result matters only
// to sheets made later: MakeSheet applies it to new sheets that have no paper size.
TXLSWorkbook::TXLSWorkbook(const TFormatSettings& AFormatSettings) : FFormatSettings(AFormatSettings) {
  switch (AFormatSettings.PaperSize) {
    case 1: FDefaultPaperSize = psLetter; break;
    case 5: FDefaultPaperSize = psLegal; break;
    case 8: FDefaultPaperSize = psA3; break;
    default: FDefaultPaperSize = psA4; break;
  }
}

TXLSWorkbook::~TXLSWorkbook() = default;

// The three objects are kept as plain pointers and must stay alive as long as the workbook uses
// them. The manager's ranges in turn get a callback that holds this workbook, so they must not
// look up a sheet name after it is gone. A null manager is accepted here, but the sheet methods
// below use it without a test.
void TXLSWorkbook::Setup(TXLSClassFactory* AClassFactory, TXc12Manager* AManager, TXLSFormulaHandler* AFormulas) {
  FClassFactory = AClassFactory;
  FManager = AManager;
  FFormulas = AFormulas;
  // The workbook's ranges bind to the sheets of this workbook.
  if (FManager) FManager->Ranges().SetSheetByName([this](std::u16string_view AName) { return SheetByName(AName); });
}

// Made on first use with the manager held at that moment, so Setup must come before the first
// call. The clipboard, the options and the workbook data below are made in the same way.
TXLSCmdFormat& TXLSWorkbook::CmdFormat() {
  if (!FCmdFormat) {
    FCmdFormat = std::make_unique<TXLSCmdFormat>(FManager);
    // The default format is an entry of these defaults: it goes with them.
    FCmdFormat->Defaults().SetOnClear([this] { FDefaultFormat = nullptr; });
  }
  return *FCmdFormat;
}

// Null clears the default and does not create the command just for that. A refused entry raises
// before the assignment, so the previous default stays.
void TXLSWorkbook::SetDefaultFormat(TXLSDefaultFormat* AValue) {
  // An entry of another workbook's command names a format of another style
  // sheet: its index would mean nothing here.
  if (AValue && !CmdFormat().Defaults().Contains(AValue))
    throw EXLSException("The default format is not an entry of this workbook's formatting command");
  FDefaultFormat = AValue;
}

TXLSClipboard& TXLSWorkbook::Clipboard() {
  if (!FXLSClipboard) FXLSClipboard = std::make_unique<TXLSClipboard>(FManager);
  return *FXLSClipboard;
}

// The object works on the workbook's own calculation and workbook properties. BeforeWrite calls
// its PrepareWrite only if it was ever asked for, so a book whose options nobody touched skips
// that step.
TXLSOptionsDialog& TXLSWorkbook::OptionsDialog() {
  if (!FOptionsDialog)
    FOptionsDialog = std::make_unique<TXLSOptionsDialog>(FManager->Workbook().CalcPr(), FManager->Workbook().WorkbookPr());
  return *FOptionsDialog;
}

TXLSWorkbookData& TXLSWorkbook::WorkbookData() {
  if (!FWorkbookData) FWorkbookData = std::make_unique<TXLSWorkbookData>(FManager->Workbook().BookViews());
  return *FWorkbookData;
}

// Null cuts the link. The Boolean texts are handed over when the link is made and again by the two
// setters below, so that both sides keep using the same words for TRUE and FALSE.
void TXLSWorkbook::SetBIFF(TBIFF5* AValue) {
  FBIFF = AValue;
  if (FBIFF) BIFFSetBoolTexts(*FBIFF, FFormatSettings.StrTRUE, FFormatSettings.StrFALSE);
}

void TXLSWorkbook::SetStrTRUE(std::u16string AValue) {
  FFormatSettings.StrTRUE = std::move(AValue);
  if (FBIFF) BIFFSetBoolTexts(*FBIFF, FFormatSettings.StrTRUE, FFormatSettings.StrFALSE);
}

void TXLSWorkbook::SetStrFALSE(std::u16string AValue) {
  FFormatSettings.StrFALSE = std::move(AValue);
  if (FBIFF) BIFFSetBoolTexts(*FBIFF, FFormatSettings.StrTRUE, FFormatSettings.StrFALSE);
}

// This is the style sheet's default font itself and not a copy, so a change made through the
// reference changes the workbook's default.
TXc12Font& TXLSWorkbook::Font() const { return *FManager->StyleSheet().Fonts().DefaultFont(); }

int32_t TXLSWorkbook::SelectedTab() const {
  const TXc12BookViews& views = FManager->Workbook().BookViews();
  return views.Count() > 0 ? views[0]->ActiveTab() : 0;
}

// A book without a view gets its first one here, whereas the getter answers 0 in that case and
// adds nothing.
void TXLSWorkbook::SetSelectedTab(int32_t AValue) {
  TXc12BookViews& views = FManager->Workbook().BookViews();
  if (views.Count() == 0) views.Add();
  views[0]->SetActiveTab(AValue);
}

bool TXLSWorkbook::FormulasUncalced() const { return FFormulas->FormulasUncalced(); }

std::u16string TXLSWorkbook::UserName() const { return FManager->Workbook().UserName(); }

void TXLSWorkbook::SetUserName(std::u16string AValue) { FManager->Workbook().SetUserName(std::move(AValue)); }

// The manager's names object has to be a TXLSNames. The cast is to a reference, so any other type
// raises std::bad_cast instead of giving null.
TXLSNames& TXLSWorkbook::Names() const { return dynamic_cast<TXLSNames&>(FManager->Workbook().DefinedNames()); }

// ---- Sheet list -----------------------------------------------------------------------------------

TXLSWorksheet* TXLSWorkbook::SheetByName(std::u16string_view AName) const {
  const int32_t index = FManager->Worksheets().Find(AName);
  // The manager's list can be one sheet ahead of the sheet objects, as in Add between the new data
  // sheet and its object. A name found there without an object yet answers nullptr.
  return index >= 0 && index < Count() ? Items(index) : nullptr;
}

// Only a new sheet takes the default paper size. AfterRead passes false, so a sheet read from a
// file without a paper size stays without one.
std::unique_ptr<TXLSWorksheet> TXLSWorkbook::MakeSheet(int32_t AIndex, bool ANewSheet) {
  TXc12DataWorksheet* sheet = FManager->Worksheets().Items(AIndex);
  if (ANewSheet && sheet->PageSetup().PaperSize() == psNone) sheet->PageSetup().SetPaperSize(FDefaultPaperSize);
  return std::make_unique<TXLSWorksheet>(FClassFactory, this, FManager, sheet);
}

// The first number tried is the manager's sheet count, which already includes the nameless sheet
// the callers have just added. In a book of one sheet, the next one therefore tries 2 first, then
// 3 and so on, for 1001 numbers before it gives up.
std::u16string TXLSWorkbook::UniqueSheetName() const {
  const int32_t count = FManager->Worksheets().Count();
  for (int32_t i = 0; i <= 1000; ++i) {
    std::u16string name = FDefaultName;
    for (const char c : std::to_string(i + count)) name.push_back(static_cast<char16_t>(c));
    if (FManager->Worksheets().Find(name) < 0) return name;
  }
  throw EXLSException("Can not create unique worksheet name");
}

TXLSWorksheet* TXLSWorkbook::Add() {
  TXc12DataWorksheets& sheets = FManager->Worksheets();
  TXc12DataWorksheet* sheet = sheets.Add(-1);
  {
    // If no name can be found, the data sheet added above is taken away again, so the manager is
    // not left with a nameless sheet that has no object. The guard ends with this block; after it
    // the sheet stays.
    const auto drop = OnScopeFailure([&sheets] { sheets.Delete(sheets.Count() - 1); });
    sheet->SetName(UniqueSheetName());
  }
  FItems.Add(MakeSheet(sheets.Count() - 1, true));
  // The BIFF side follows the sheet list one for one.
  if (FBIFF) BIFFAddSheet(*FBIFF, sheet->Name());
  return Items(Count() - 1);
}

// ACount is positive for an insert and negative for a delete: two sheets put in at 1 come as (1,
// 2), and taking them out again as (1, -2). Every sheet is walked, as a formula anywhere may name
// a sheet that has moved. Formulas that are not compiled are passed over, so the callers compile
// first.
void TXLSWorkbook::AdjustSheetReferences(int32_t AIndex, int32_t ACount) {
  for (int32_t s = 0; s < Count(); ++s) {
    TXLSCellMMU& cells = Items(s)->Xc12Sheet()->Cells();
    // The positions are collected before any formula is rewritten, so the store is not written to
    // while it is being walked.
    std::vector<std::pair<int32_t, int32_t>> formulas;
    cells.BeginIterate(0);
    while (cells.IterateNext())
      if (cells.IsFormula(cells.IterCell())) formulas.emplace_back(cells.IterCellCol(), cells.IterCellRow());
    for (const auto& [col, row] : formulas) {
      const TXLSCellItem cell = cells.FindCell(col, row);
      if (!cells.IsFormulaCompiled(cell)) continue;
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = cells.GetFormulaPtgs(cell, ptgs);
      if (size <= 0 || !ptgs) continue;
      // The size of the code never changes, so the cell is rewritten in place.
      std::vector<TXLSPtgs> code(ptgs, ptgs + size);
      FFormulas->AdjustSheetIndex(code.data(), size, AIndex, ACount);
      cells.SetFormulaPtgs(col, row, cell, code.data(), size);
    }
  }
  Names().AdjustSheetIndex(AIndex, ACount);
}

void TXLSWorkbook::RenumberSheets() {
  // The sheet objects and the cell stores (whose formulas are decoded for
  // their sheet) follow the sheets' positions.
  for (int32_t i = 0; i < Count(); ++i) {
    Items(i)->SetIndex(i);
    Items(i)->Xc12Sheet()->Cells().SetSheetIndex(i);
  }
}

// A negative index or a count below 1 does nothing, an index equal to the sheet count appends, and
// a larger one raises before anything has changed.
void TXLSWorkbook::Insert(int32_t AIndex, int32_t ACount) {
  if (AIndex < 0 || ACount <= 0) return;
  if (AIndex > Count()) RaiseListIndexError(AIndex);
  if (!FCompiled) CompileFormulas();
  // The references are shifted while only the old sheets are in the list; the new sheets hold no
  // formulas that would need it.
  AdjustSheetReferences(AIndex, ACount);
  TXc12DataWorksheets& sheets = FManager->Worksheets();
  for (int32_t n = 0; n < ACount; ++n) {
    // In each round the data sheet, the sheet object and the BIFF sheet go in at the same
    // position, which keeps the three lists parallel. AIndex + n puts the new sheets in the order
    // of their creation.
    TXc12DataWorksheet* sheet = sheets.Insert(AIndex + n);
    sheet->SetName(UniqueSheetName());
    FItems.Insert(AIndex + n, MakeSheet(AIndex + n, true));
    if (FBIFF) BIFFInsertSheet(*FBIFF, AIndex + n, sheet->Name());
  }
  // The sheets behind the new ones still carry their old numbers. After two sheets went in at 1,
  // the former sheet 1 lies at 3.
  RenumberSheets();
}

// A start outside the list does nothing, but a start inside it with a count that runs past the end
// raises, and that happens before the first sheet goes.
void TXLSWorkbook::Delete(int32_t AIndex, int32_t ACount) {
  if (AIndex < 0 || AIndex >= Count() || ACount <= 0) return;
  if (AIndex + ACount > Count()) RaiseListIndexError(AIndex + ACount - 1);
  if (!FCompiled) CompileFormulas();
  TXc12DataWorksheets& sheets = FManager->Worksheets();
  // From the back to the front, so that the positions still to be deleted do not shift. Two sheets
  // at 1 go as 2 and then 1.
  for (int32_t i = AIndex + ACount - 1; i >= AIndex; --i) {
    // The sheet object goes before the data sheet it was built on, so it never refers to one that
    // has been freed.
    FItems.Delete(i);
    sheets.Delete(i);
    if (FBIFF) BIFFDeleteSheet(*FBIFF, i);
  }
  // The remaining sheets get their new numbers before their formulas are decoded and shifted
  // below. By then the deleted sheets are out of the list, and their formulas are not visited.
  RenumberSheets();
  AdjustSheetReferences(AIndex, -ACount);
}

void TXLSWorkbook::Clear() {
  // The command lets go of the sheet objects before they go, and of the
  // default formats while the style sheet still holds their formats.
  if (FCmdFormat) {
    FCmdFormat->Unbind();
    FCmdFormat->Clear();
    FCmdFormat->Defaults().Clear();
  }
  FDefaultFormat = nullptr;
  FItems.Clear();
  FCompiled = false;
  // Only the link is dropped here. The BIFF object belongs to the facade, and the data manager's
  // worksheets are not emptied by this method either.
  FBIFF = nullptr;
}

// ---- Life ----------------------------------------------------------------------------------------

void TXLSWorkbook::AfterRead() {
  // The sheet objects are built anew from the manager's worksheets, so pointers to sheets taken
  // before the read are no longer valid. With the flag off, the next Insert, Delete or Calculate
  // compiles the formulas that were read.
  FCompiled = false;
  FItems.Clear();
  for (int32_t i = 0; i < FManager->Worksheets().Count(); ++i) FItems.Add(MakeSheet(i, false));
  Names().AfterRead();
}

void TXLSWorkbook::CalcDimensions() {
  for (int32_t i = 0; i < Count(); ++i) Items(i)->CalcDimensions();
}

void TXLSWorkbook::BeforeWrite() {
  CalcDimensions();
  if (FOptionsDialog) FOptionsDialog->PrepareWrite(FManager->Worksheets());
}

void TXLSWorkbook::CompileFormulas() {
  FManager->BeginProgress(xptCompileFormulas, Count());
  CalcDimensions();
  for (int32_t i = 0; i < Count(); ++i) {
    Items(i)->CompileFormulas();
    // Counted from 1, so that the last sheet reaches the total given to BeginProgress: three
    // sheets report 1, 2 and 3.
    FManager->WorkProgress(i + 1);
  }
  FManager->EndProgress();
  // Set only after every sheet is done. An exception on the way leaves the flag off, and the next
  // caller compiles again.
  FCompiled = true;
}

void TXLSWorkbook::Calculate() {
  CalcDimensions();
  if (!FCompiled) CompileFormulas();
  FFormulas->Calculate();
  // Reached only when the calculation returned normally; if it raises, the flag keeps its former
  // state.
  FFormulas->SetFormulasUncalced(false);
}

// ---- Cells through defined names -------------------------------------------------------------------

TXLSWorksheet* TXLSWorkbook::NameCell(std::u16string_view AName, int32_t& ACol, int32_t& ARow) const {
  const TXLSName* name = Names().Find(AName);
  // Only a name that stands for a single cell or an area leads to a cell, so other kinds of name
  // answer nullptr like an unknown one. For an area the top left cell is used: a name for B2:D5
  // gives column 1 and row 1, counted from 0.
  if (!name || (name->SimpleName() != xsntRef && name->SimpleName() != xsntArea)) return nullptr;
  if (name->SheetIndex() < 0 || name->SheetIndex() >= Count()) return nullptr;
  // The accessors leave out the relative-reference flags.
  ACol = name->Col1();
  ARow = name->Row1();
  // The column and row may already have been written when this fails, so callers must test the
  // returned sheet before they use them.
  if (!CellInSheetLimits(ACol, ARow)) return nullptr;
  return Items(name->SheetIndex());
}

// True means that the name leads to a cell position on an existing sheet, not that the cell there
// holds anything.
bool TXLSWorkbook::GetNameIsSimpeName(std::u16string_view AName) const {
  int32_t col, row;
  return NameCell(AName, col, row) != nullptr;
}

// The cell type is tested first, so a number or a text is not converted: only a Boolean, or a
// formula with a Boolean result, can answer true. A missing name answers false as well.
bool TXLSWorkbook::GetNameAsBoolean(std::u16string_view AName) const {
  int32_t col, row;
  TXLSWorksheet* sheet = NameCell(AName, col, row);
  if (!sheet) return false;
  const TXLSCellType type = sheet->CellType(col, row);
  return (type == xctBoolean || type == xctBooleanFormula) && sheet->AsBoolean(col, row);
}

// errUnknown covers both a name without a cell and a cell that holds no error.
TXc12CellError TXLSWorkbook::GetNameAsError(std::u16string_view AName) const {
  int32_t col, row;
  TXLSWorksheet* sheet = NameCell(AName, col, row);
  if (!sheet) return errUnknown;
  const TXLSCellType type = sheet->CellType(col, row);
  return type == xctError || type == xctErrorFormula ? sheet->AsError(col, row) : errUnknown;
}

double TXLSWorkbook::GetNameAsFloat(std::u16string_view AName) const {
  int32_t col, row;
  TXLSWorksheet* sheet = NameCell(AName, col, row);
  return sheet ? sheet->AsFloat(col, row) : 0;
}

std::u16string TXLSWorkbook::GetNameAsFmtString(std::u16string_view AName) const {
  int32_t col, row;
  TXLSWorksheet* sheet = NameCell(AName, col, row);
  return sheet ? sheet->AsFmtString(col, row) : std::u16string();
}

// A cell with a plain value answers an empty text, the same as a name that leads nowhere.
std::u16string TXLSWorkbook::GetNameAsFormula(std::u16string_view AName) const {
  int32_t col, row;
  TXLSWorksheet* sheet = NameCell(AName, col, row);
  return sheet && sheet->Xc12Sheet()->Cells().IsFormula(col, row) ? sheet->AsFormula(col, row) : std::u16string();
}

std::u16string TXLSWorkbook::GetNameAsString(std::u16string_view AName) const {
  int32_t col, row;
  TXLSWorksheet* sheet = NameCell(AName, col, row);
  return sheet ? sheet->AsString(col, row) : std::u16string();
}

// A name that leads to no cell is ignored without an error, here and in the setters that follow. A
// caller who needs to know asks GetNameIsSimpeName first.
void TXLSWorkbook::SetNameAsBoolean(std::u16string_view AName, bool AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsBoolean(col, row, AValue);
}

void TXLSWorkbook::SetNameAsError(std::u16string_view AName, TXc12CellError AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsError(col, row, AValue);
}

void TXLSWorkbook::SetNameAsFloat(std::u16string_view AName, double AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsFloat(col, row, AValue);
}

void TXLSWorkbook::SetNameAsFormula(std::u16string_view AName, const std::u16string& AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsFormula(col, row, AValue);
}

void TXLSWorkbook::SetNameAsString(std::u16string_view AName, const std::u16string& AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsString(col, row, AValue);
}

void TXLSWorkbook::SetNameAsNumFormulaValue(std::u16string_view AName, double AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsNumFormulaValue(col, row, AValue);
}

void TXLSWorkbook::SetNameAsStrFormulaValue(std::u16string_view AName, const std::u16string& AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsStrFormulaValue(col, row, AValue);
}

void TXLSWorkbook::SetNameAsBoolFormulaValue(std::u16string_view AName, bool AValue) {
  int32_t col, row;
  if (TXLSWorksheet* sheet = NameCell(AName, col, row)) sheet->SetAsBoolFormulaValue(col, row, AValue);
}

// ---- Copying and moving within the workbook -----------------------------------------------------

void TXLSWorkbook::CopyCellsAcross(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                   TXLSWorksheet& ADest, int32_t ADestCol, int32_t ADestRow,
                                   TCopyCellsOptions AOptions) {
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (!ValidateAndClipArea(ACol1, ARow1, ACol2, ARow2)) return;
  // The distance is taken after clipping, so it counts from the first cell that really lies on the
  // sheet. A copy from column 3 to column 1 gives -2, and a cell in column 5 lands in column 3.
  const int32_t dCol = ADestCol - ACol1, dRow = ADestRow - ARow1;
  TXLSCellMMU& src = ASrc.Xc12Sheet()->Cells();
  TXLSCellMMU& dest = ADest.Xc12Sheet()->Cells();
  if (AOptions.Contains(ccoCopyValues)) {
    TCellCopies copies(src);
    copies.Take(ACol1, ARow1, ACol2, ARow2);
    // The destination area is emptied first: a missing source cell leaves
    // no cell behind.
    std::vector<std::pair<int32_t, int32_t>> stale;
    // The target edges are added up in 64 bits, since a sum far off the sheet could overflow 32
    // bits.
    const int64_t r1 = static_cast<int64_t>(ARow1) + dRow, r2 = static_cast<int64_t>(ARow2) + dRow;
    const int64_t c1 = static_cast<int64_t>(ACol1) + dCol, c2 = static_cast<int64_t>(ACol2) + dCol;
    // A target that begins above the sheet is walked from row 0, as no cell can lie higher.
    dest.BeginIterate(static_cast<int32_t>(std::max<int64_t>(r1, 0)));
    while (dest.IterateNext() && dest.IterCellRow() <= r2)
      if (dest.IterCellCol() >= c1 && dest.IterCellCol() <= c2) stale.emplace_back(dest.IterCellCol(), dest.IterCellRow());
    for (const auto& [col, row] : stale) dest.DeleteCell(col, row);
    for (TCellCopy& c : copies.Items()) {
      const int64_t col = static_cast<int64_t>(c.Col) + dCol, row = static_cast<int64_t>(c.Row) + dRow;
      // Cells pushed off the sheet are dropped.
      if (col < 0 || row < 0 || col > XLS_MAXCOL || row > XLS_MAXROW) continue;
      const int32_t dc = static_cast<int32_t>(col), dr = static_cast<int32_t>(row);
      dest.InsertCell(dc, dr, c.Item);
      if (!dest.IsFormula(dc, dr)) continue;
      // Dropping the formulas wins over adjusting them when both options are set. With neither,
      // the formula stays as it was inserted.
      if (AOptions.Contains(ccoCopyClearFormulas)) {
        dest.ClearFormulaKeepValue(dc, dr);
      } else if (AOptions.Contains(ccoAdjustCells)) {
        const TXLSCellItem cell = dest.FindCell(dc, dr);
        // A formula that is not compiled has no code to shift and stays as inserted.
        if (!dest.IsFormulaCompiled(cell)) continue;
        const TXLSPtgs* ptgs = nullptr;
        const int32_t size = dest.GetFormulaPtgs(cell, ptgs);
        if (size <= 0 || !ptgs) continue;
        std::vector<TXLSPtgs> code(ptgs, ptgs + size);
        FFormulas->AdjustCell(code.data(), size, dCol, dRow, AOptions.Contains(ccoLockStartRow));
        dest.SetFormulaPtgs(dc, dr, cell, code.data(), size);
      }
    }
  }
  // CopyNotes deletes and adds notes in the destination while it walks the source by index, so the
  // two must not be the same sheet.
  if (AOptions.Contains(ccoCopyNotes) && &ASrc != &ADest) CopyNotes(ASrc, ACol1, ARow1, ACol2, ARow2, ADest, dCol, dRow);
  if (AOptions.Contains(ccoCopyMerged)) {
    TXc12MergedCells& srcMerged = ASrc.Xc12Sheet()->MergedCells();
    // The areas are gathered before the first is added, so the loop does not meet its own
    // additions if both sheets share one list.
    std::vector<TXLSCellArea> areas;
    for (int32_t i = 0; i < srcMerged.Count(); ++i) {
      const TCellArea& m = *srcMerged[i];
      TXLSCellArea clipped;
      if (!IntersectCellAreas(MakeCellArea(m.Col1(), m.Row1(), m.Col2(), m.Row2()),
                              MakeCellArea(ACol1, ARow1, ACol2, ARow2), clipped))
        continue;
      int32_t mc1 = clipped.Col1 + dCol, mr1 = clipped.Row1 + dRow, mc2 = clipped.Col2 + dCol, mr2 = clipped.Row2 + dRow;
      // What is left after both clips may be a single cell, which is no merge. Copying columns 0
      // to 1 cuts a merge over columns 1 to 3 of one row down to column 1, and nothing is added
      // for it.
      if (ValidateAndClipArea(mc1, mr1, mc2, mr2) && (mc1 != mc2 || mr1 != mr2))
        areas.push_back(MakeCellArea(mc1, mr1, mc2, mr2));
    }
    for (const TXLSCellArea& a : areas) ADest.Xc12Sheet()->MergedCells().Add(a);
  }
}

void TXLSWorkbook::CopyNotes(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                             TXLSWorksheet& ADest, int32_t ADeltaCol, int32_t ADeltaRow) {
  TXLSComments& src = ASrc.Comments();
  TXLSComments& dest = ADest.Comments();
  const int32_t count = src.Count();
  for (int32_t i = 0; i < count; ++i) {
    const TXc12Comment& note = *src[i]->Xc12Comment();
    if (note.Col() < ACol1 || note.Col() > ACol2 || note.Row() < ARow1 || note.Row() > ARow2) continue;
    const int64_t col = static_cast<int64_t>(note.Col()) + ADeltaCol, row = static_cast<int64_t>(note.Row()) + ADeltaRow;
    // Notes pushed off the sheet are dropped, as their cells are.
    if (col < 0 || row < 0 || col > XLS_MAXCOL || row > XLS_MAXROW) continue;
    // A note already at the target gives way first, so that the copy does not end up beside it.
    dest.Delete(static_cast<int32_t>(col), static_cast<int32_t>(row));
    TXLSComment* copy = dest.AddCopy(note);
    // The copy is made from the source note and must then be moved to its new cell.
    copy->SetCol(static_cast<int32_t>(col));
    copy->SetRow(static_cast<int32_t>(row));
  }
}

void TXLSWorkbook::CopyCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                             int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions,
                             bool) {
  // The sheet's own method handles a copy onto itself, where source and target may overlap.
  if (ASrcSheet == ADestSheet) {
    Items(ASrcSheet)->CopyCells(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions);
    return;
  }
  CopyCellsAcross(*Items(ASrcSheet), ACol1, ARow1, ACol2, ARow2, *Items(ADestSheet), ADestCol, ADestRow, AOptions);
}

bool TXLSWorkbook::CopyCells(int32_t ASrcSheet, const TCellAreas& AAreas, int32_t ADestSheet, int32_t ADestCol,
                             int32_t ADestRow) {
  // Several areas leave a warning with the error manager, while an empty list just answers false.
  // True means that the copy was passed on, even if clipping left nothing to copy.
  if (AAreas.Count() > 1) {
    FManager->Errors()->Warning(u"Copy", kWarnMultipleAreas);
    return false;
  }
  if (AAreas.Count() == 0) return false;
  const TCellArea& a = *AAreas[0];
  CopyCells(ASrcSheet, a.Col1(), a.Row1(), a.Col2(), a.Row2(), ADestSheet, ADestCol, ADestRow, CopyAllCells);
  return true;
}

void TXLSWorkbook::CopyColumnFormats(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ACol2, TXLSWorksheet& ADest,
                                     int32_t ADestCol) {
  const int32_t delta = ADestCol - ACol1;
  TXc12Columns& srcCols = ASrc.Xc12Sheet()->Columns();
  TXc12Columns& destCols = ADest.Xc12Sheet()->Columns();
  // The source records are cloned before the destination is changed. Each clone is cut to the
  // copied span and then shifted: a record for columns 2 to 10, copied as 4 to 6 to column 0,
  // becomes 0 to 2.
  std::vector<std::unique_ptr<TXc12Column>> copies;
  for (int32_t i = 0; i < srcCols.Count(); ++i) {
    const TXc12Column* c = srcCols[i];
    if (!c || c->Max() < ACol1 || c->Min() > ACol2) continue;
    auto copy = std::make_unique<TXc12Column>();
    copy->Assign(*c);
    copy->SetMin(std::max(c->Min(), ACol1) + delta);
    copy->SetMax(std::min(c->Max(), ACol2) + delta);
    if (copy->Min() < 0 || copy->Max() > XLS_MAXCOL) continue;
    copies.push_back(std::move(copy));
  }
  // The destination columns lose what they had in the target span.
  const int32_t d1 = ACol1 + delta, d2 = ACol2 + delta;
  // Walked backwards because records are deleted on the way. The tails appended below land behind
  // the current index and are not visited again.
  for (int32_t i = destCols.Count() - 1; i >= 0; --i) {
    TXc12Column* c = destCols[i];
    if (!c || c->Max() < d1 || c->Min() > d2) continue;
    // Four cases, shown for a target span of 4 to 6. A record for 5 to 6 lies inside and is
    // deleted, 2 to 9 is split into 2 to 3 and 7 to 9, 2 to 5 shrinks to 2 to 3, and 5 to 9
    // shrinks to 7 to 9.
    if (c->Min() >= d1 && c->Max() <= d2) {
      // The record's use of its style is given back before the pointer to it is lost with the
      // record.
      if (c->Style()) FManager->StyleSheet().XFEditor().FreeStyle(c->Style());
      destCols.Delete(i);
    } else if (c->Min() < d1 && c->Max() > d2) {
      auto tail = std::make_unique<TXc12Column>();
      tail->Assign(*c);
      tail->SetMin(d2 + 1);
      // After the split two records hold the same style, so one more use has to be counted.
      if (tail->Style()) FManager->StyleSheet().XFEditor().UseStyle(tail->Style());
      c->SetMax(d1 - 1);
      destCols.Append(std::move(tail));
    } else if (c->Min() < d1) {
      c->SetMax(d1 - 1);
    } else {
      c->SetMin(d2 + 1);
    }
  }
  for (auto& c : copies) {
    // Assign took over the style without counting it. The use is counted here, for the clones that
    // are really added, so one dropped above leaves the count alone.
    if (c->Style()) FManager->StyleSheet().XFEditor().UseStyle(c->Style());
    destCols.Append(std::move(c));
  }
}

void TXLSWorkbook::CopyColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet, int32_t ADestCol) {
  if (ASrcSheet == ADestSheet) {
    Items(ASrcSheet)->CopyColumns(ACol1, ACol2, ADestCol);
    return;
  }
  TXLSWorksheet& src = *Items(ASrcSheet);
  TXLSWorksheet& dest = *Items(ADestSheet);
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  // A sheet without cells can report a negative last row; the limit of 0 keeps the area valid.
  const int32_t lastRow = std::max(src.LastRow(), 0);
  CopyCellsAcross(src, ACol1, 0, ACol2, lastRow, dest, ADestCol, 0, CopyAllCells);
  CopyColumnFormats(src, ACol1, ACol2, dest, ADestCol);
}

void TXLSWorkbook::CopyRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet, int32_t ADestRow) {
  if (ASrcSheet == ADestSheet) {
    Items(ASrcSheet)->CopyRows(ARow1, ARow2, ADestRow);
    return;
  }
  TXLSWorksheet& src = *Items(ASrcSheet);
  TXLSWorksheet& dest = *Items(ADestSheet);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  const int32_t lastCol = std::max(src.LastCol(), 0);
  CopyCellsAcross(src, 0, ARow1, lastCol, ARow2, dest, 0, ADestRow, CopyAllCells);
  // The cell copy does not carry the row headers, so they are copied separately.
  dest.Xc12Sheet()->Cells().CopyRowHeaders(src.Xc12Sheet()->Cells(), ARow1, ARow2, ADestRow);
}

void TXLSWorkbook::ClearArea(TXLSWorksheet& ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (!ValidateAndClipArea(ACol1, ARow1, ACol2, ARow2)) return;
  TXLSCellMMU& cells = ASheet.Xc12Sheet()->Cells();
  std::vector<std::pair<int32_t, int32_t>> found;
  cells.BeginIterate(ARow1);
  while (cells.IterateNext() && cells.IterCellRow() <= ARow2)
    if (cells.IterCellCol() >= ACol1 && cells.IterCellCol() <= ACol2) found.emplace_back(cells.IterCellCol(), cells.IterCellRow());
  // Deleting waits until the walk is over, as it changes the store being walked.
  for (const auto& [col, row] : found) cells.DeleteCell(col, row);
  ASheet.Comments().Delete(ACol1, ARow1, ACol2, ARow2);
  // Merged areas inside the cleared area go with it.
  TXc12MergedCells& merged = ASheet.Xc12Sheet()->MergedCells();
  // Backwards, so that a deletion does not shift the entries still to be tested. A merge that only
  // partly lies in the area stays: clearing rows 0 to 4 leaves one over rows 3 to 6.
  for (int32_t i = merged.Count() - 1; i >= 0; --i) {
    const TCellArea& m = *merged[i];
    if (m.Col1() >= ACol1 && m.Col2() <= ACol2 && m.Row1() >= ARow1 && m.Row2() <= ARow2) merged.Delete(i);
  }
}

void TXLSWorkbook::MoveCells(int32_t ASrcSheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                             int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow, TCopyCellsOptions AOptions) {
  if (ASrcSheet == ADestSheet) {
    Items(ASrcSheet)->MoveCells(ACol1, ARow1, ACol2, ARow2, ADestCol, ADestRow, AOptions);
    return;
  }
  // The corners are put in order here because the block for the ranges is built from them;
  // MoveCellsAcross orders only its own copies.
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  MoveCellsAcross(*Items(ASrcSheet), ACol1, ARow1, ACol2, ARow2, *Items(ADestSheet), ADestCol, ADestRow, AOptions,
                  MakeCellArea(ACol1, ARow1, ACol2, ARow2));
}

// Moves by copying, then clearing the source, then rebinding the ranges. ABlock says which ranges
// go along and may be larger than the cells moved: MoveColumns copies down to the last used row
// but passes a block down to the last row of the sheet, so that ranges below the data move too.
void TXLSWorkbook::MoveCellsAcross(TXLSWorksheet& ASrc, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                   TXLSWorksheet& ADest, int32_t ADestCol, int32_t ADestRow,
                                   TCopyCellsOptions AOptions, TXLSCellArea ABlock) {
  CopyCellsAcross(ASrc, ACol1, ARow1, ACol2, ARow2, ADest, ADestCol, ADestRow, AOptions);
  // This must follow the copy, as it deletes the cells, notes and merges that the copy reads.
  ClearArea(ASrc, ACol1, ARow1, ACol2, ARow2);
  // The cells went by the distance from the first cell of the area as it
  // lies on the sheet, as CopyCellsAcross moves them.
  int32_t c1 = ACol1, r1 = ARow1, c2 = ACol2, r2 = ARow2;
  NormalizeArea(c1, r1, c2, r2);
  if (!ValidateAndClipArea(c1, r1, c2, r2)) return;
  // ABlock is passed as the caller gave it, and only the distance comes from the clipped corner,
  // so ranges and cells travel equally far.
  FManager->Ranges().MoveToSheet(&ASrc, ABlock, &ADest, ADestCol - c1, ADestRow - r1);
}

void TXLSWorkbook::MoveColumns(int32_t ASrcSheet, int32_t ACol1, int32_t ACol2, int32_t ADestSheet, int32_t ADestCol) {
  if (ASrcSheet == ADestSheet) {
    Items(ASrcSheet)->MoveColumns(ACol1, ACol2, ADestCol);
    return;
  }
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  TXLSWorksheet& src = *Items(ASrcSheet);
  const int32_t lastRow = std::max(src.LastRow(), 0);
  MoveCellsAcross(src, ACol1, 0, ACol2, lastRow, *Items(ADestSheet), ADestCol, 0, CopyAllCells,
                  MakeCellArea(ACol1, 0, ACol2, XLS_MAXROW));
  // The formats have to be copied before the loop below resets the source columns to the default
  // style.
  CopyColumnFormats(src, ACol1, ACol2, *Items(ADestSheet), ADestCol);
  // The source columns lose their formats.
  TXc12Columns& cols = src.Xc12Sheet()->Columns();
  for (int32_t i = 0; i < cols.Count(); ++i) {
    TXc12Column* c = cols[i];
    if (!c || c->Max() < ACol1 || c->Min() > ACol2 || !c->Style()) continue;
    if (c->Min() >= ACol1 && c->Max() <= ACol2) {
      TXc12XFEditor& editor = FManager->StyleSheet().XFEditor();
      // Each column record holds one counted use of its style. The old use is given back and one
      // of the default is taken, which keeps the counts in balance.
      editor.FreeStyle(c->Style());
      c->SetStyle(editor.UseDefault());
    }
  }
}

void TXLSWorkbook::MoveRows(int32_t ASrcSheet, int32_t ARow1, int32_t ARow2, int32_t ADestSheet, int32_t ADestRow) {
  if (ASrcSheet == ADestSheet) {
    Items(ASrcSheet)->MoveRows(ARow1, ARow2, ADestRow);
    return;
  }
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  TXLSWorksheet& src = *Items(ASrcSheet);
  TXLSWorksheet& dest = *Items(ADestSheet);
  const int32_t lastCol = std::max(src.LastCol(), 0);
  MoveCellsAcross(src, 0, ARow1, lastCol, ARow2, dest, 0, ADestRow, CopyAllCells,
                  MakeCellArea(0, ARow1, XLS_MAXCOL, ARow2));
  // The headers are copied first and cleared afterwards; in the other order there would be nothing
  // left to copy.
  dest.Xc12Sheet()->Cells().CopyRowHeaders(src.Xc12Sheet()->Cells(), ARow1, ARow2, ADestRow);
  src.Xc12Sheet()->Cells().ClearRowHeaders(ARow1, ARow2);
}

void TXLSWorkbook::CopySheet(int32_t ASrcIndex, int32_t ADestIndex) {
  if (ASrcIndex == ADestIndex) return;
  TXLSWorksheet& src = *Items(ASrcIndex);
  TXLSWorksheet& dest = *Items(ADestIndex);
  const int32_t lastCol = src.LastCol(), lastRow = src.LastRow();
  // A source without cells skips the copying of cells, column formats and row headers, but its
  // objects are still copied below.
  if (lastCol >= 0 && lastRow >= 0) {
    CopyCellsAcross(src, 0, 0, lastCol, lastRow, dest, 0, 0, CopySheetCells);
    // The whole width is given and not just lastCol, since columns to the right of the last cell
    // can have formats too.
    CopyColumnFormats(src, 0, XLS_MAXCOL, dest, 0);
    dest.Xc12Sheet()->Cells().CopyRowHeaders(src.Xc12Sheet()->Cells(), 0, lastRow, 0);
  }
  CopySheetObjects(src, dest);
}

void TXLSWorkbook::CopySheetObjects(TXLSWorksheet& ASrc, TXLSWorksheet& ADest) {
  // Merged areas, hyperlinks, validations and conditional formats copy
  // themselves.
  ASrc.TellObjects(TSheetEdit::SheetCopy(*ADest.Xc12Sheet()));
  // Across workbooks the notes' fonts are found or added in this style
  // sheet by the copy.
  ADest.Comments().Clear();
  ADest.Comments().Assign(ASrc.Comments());
}

// ---- Copying from another workbook ----------------------------------------------------------------

void TXLSWorkbook::CopyCells(const TXLSWorkbook& ASrcWorkbook, int32_t ASrcSheet, int32_t ACol1, int32_t ARow1,
                             int32_t ACol2, int32_t ARow2, int32_t ADestSheet, int32_t ADestCol, int32_t ADestRow) {
  // Within one workbook the formats need no translation, so the plain copy is used.
  if (&ASrcWorkbook == this) {
    CopyCells(ASrcSheet, ACol1, ARow1, ACol2, ARow2, ADestSheet, ADestCol, ADestRow, CopyAllCells);
    return;
  }
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  if (!ValidateAndClipArea(ACol1, ARow1, ACol2, ARow2)) return;
  TXLSWorksheet& src = *ASrcWorkbook.Items(ASrcSheet);
  TXLSWorksheet& dest = *Items(ADestSheet);
  const int32_t dCol = ADestCol - ACol1, dRow = ADestRow - ARow1;
  std::vector<int32_t> xfMap;
  dest.CopyForeignCells(src, ACol1, ARow1, ACol2, ARow2, dCol, dRow, xfMap);
  TXc12MergedCells& srcMerged = src.Xc12Sheet()->MergedCells();
  if (srcMerged.Count() > 0) {
    std::vector<TXLSCellArea> areas;
    for (int32_t i = 0; i < srcMerged.Count(); ++i) {
      const TCellArea& m = *srcMerged[i];
      // A merge that touches the area is taken whole, where CopyCellsAcross would cut it to the
      // area. Copying columns 0 to 1 brings a merge over columns 1 to 3 along in full.
      if (m.Col2() < ACol1 || m.Col1() > ACol2 || m.Row2() < ARow1 || m.Row1() > ARow2) continue;
      int32_t c1 = m.Col1() + dCol, r1 = m.Row1() + dRow, c2 = m.Col2() + dCol, r2 = m.Row2() + dRow;
      if (ValidateAndClipArea(c1, r1, c2, r2)) areas.push_back(MakeCellArea(c1, r1, c2, r2));
    }
    TXc12MergedCells& destMerged = dest.Xc12Sheet()->MergedCells();
    destMerged.Clear();
    for (const TXLSCellArea& a : areas) destMerged.Add(a);
  }
}

void TXLSWorkbook::CopySheet(const TXLSWorkbook& ASrcWorkbook, int32_t ASrcIndex, int32_t ADestIndex) {
  if (&ASrcWorkbook == this) {
    CopySheet(ASrcIndex, ADestIndex);
    return;
  }
  TXLSWorksheet& src = *ASrcWorkbook.Items(ASrcIndex);
  TXLSWorksheet& dest = *Items(ADestIndex);
  TXc12DataWorksheet& s = *src.Xc12Sheet();
  TXc12DataWorksheet& d = *dest.Xc12Sheet();
  d.SheetFormatPr().Assign(s.SheetFormatPr());
  // The names the formulas may use come first, so that they compile here.
  dest.MergeForeignNames(src);
  // The last column and row read below come from this calculation, so it has to run first. It
  // updates the source sheet, although the source workbook is passed as const.
  src.CalcDimensions();
  const int32_t lastCol = src.LastCol(), lastRow = src.LastRow();
  std::vector<int32_t> xfMap;
  if (lastCol >= 0 && lastRow >= 0) {
    CopyCells(ASrcWorkbook, ASrcIndex, 0, 0, lastCol, lastRow, ADestIndex, 0, 0);
    dest.CopyForeignRowHeaders(src, lastRow, xfMap);
  }
  // This runs even when the source has no cells, as columns can be formatted without them.
  dest.CopyForeignColumns(src, xfMap);
  CopySheetObjects(src, dest);
  // This has to follow CopySheetObjects, which brings over the conditional formats that use DXFs.
  dest.RehomeDXFs();
}

}  // namespace xls
