/*
 * Builds the data of a single sheet and keeps the workbook's list of sheets. A sheet gets parts
 * such as its drawing and merged cells from the class factory, and registers those that depend on
 * grid positions or formulas with FObjectList, so that they follow edits. The list creates each
 * sheet with the shared string table and style sheet, hands out plain pointers while keeping
 * ownership, and renumbers the cell stores when a sheet is inserted.
 */
#include "workbook/model/Xc12DataWorksheet.h"

#include "platform/CaseMap.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

TXc12DataWorksheet::TXc12DataWorksheet(TXLSClassFactory* AClassFactory, int32_t AIndex, TXc12DataSST* ASST,
                                       TXc12DataStyleSheet* AStyles)
    : FClassFactory(AClassFactory),
      FSST(ASST),
      FStyles(AStyles),
      FCells(AIndex, nullptr, ASST, AStyles),
      FComments(AStyles),
      FCustomSheetViews(AClassFactory),
      FTables(AClassFactory),
      FVmlDrawingParts(std::make_unique<TXLSSavedFileDataList>()) {
  FIndex = AIndex;
  // The factory is checked once, before its first use; after that each created part is checked
  // under its own kind.
  TXLSClassFactory& factory = RequireClassFactory(AClassFactory, xcftDrawing);
  FDrawing = RequireFactoryObject(factory.CreateDrawing(), xcftDrawing);
  // A drawing whose anchors lie on the grid follows the sheet's edits.
  if (auto* anchored = dynamic_cast<TSheetObject*>(FDrawing.get()))
    FObjectList.Register(*anchored, sooAnchors, sosOwnSheet);
  FHyperlinks = RequireFactoryObject(factory.CreateHyperlinks(), xcftHyperlinks);
  FObjectList.Register(*FHyperlinks, sooAreas, sosOwnSheet);
  FMergedCells = RequireFactoryObject(factory.CreateMergedCells(), xcftMergedCells);
  FObjectList.Register(*FMergedCells, sooAreas, sosOwnSheet);
  // The autofilter receives a sheet still under construction: drawing, hyperlinks and merged cells
  // exist, but pivot tables, conditional formats and data validations have not been created yet.
  FAutofilter = RequireFactoryObject(factory.CreateAutofilter(this), xcftAutofilter);
  FObjectList.Register(*FAutofilter, sooAreas, sosOwnSheet);
  FObjectList.Register(FTables, sooAreas, sosOwnSheet);
  FObjectList.Register(FSortState, sooAreas, sosOwnSheet);
  FPivotTables = RequireFactoryObject(factory.CreatePivotTables(), xcftPivotTables);
  // Pivot tables stand on areas of the grid too.
  if (auto* placed = dynamic_cast<TSheetObject*>(FPivotTables.get()))
    FObjectList.Register(*placed, sooAreas, sosOwnSheet);
  FConditionalFormatting = RequireFactoryObject(factory.CreateConditionalFormats(), xcftConditionalFormats);
  FConditionalFormatting->SetXc12Sheet(this);
  FDataValidations = RequireFactoryObject(factory.CreateDataValidations(), xcftDataValidations);
  // Their formula texts compile against the sheet as the other objects left
  // it (a table a reference names may have moved or gone).
  FObjectList.Register(*FDataValidations, sooFormulas);
  FObjectList.Register(*FConditionalFormatting, sooFormulas);
  SetDefaultValues();
}

TXc12DataWorksheet::~TXc12DataWorksheet() = default;

// Gives the sheet its one default view. Add appends, so Clear has to empty FSheetViews before
// calling this, or the views would pile up.
void TXc12DataWorksheet::SetDefaultValues() { FSheetViews.Add(); }

// Empties the parts without replacing them, so the registrations made in the constructor still
// refer to live objects. The sheet's name, id and index are not reset.
void TXc12DataWorksheet::Clear() {
  FCells.Clear();
  FColumns.Clear();
  FComments.Clear();
  FTables.Clear();
  FDrawing->ClearWsDr();
  FVmlDrawing.Clear();
  FVmlDrawingRels.Clear();
  FVmlDrawingParts->Clear();
  FVmlDrawingBytes.clear();
  FVmlDrawingMade.clear();
  FExtensions.reset();
  FHyperlinks->Clear();
  FMergedCells->Clear();
  FAutofilter->Clear();
  FCustomSheetViews.Clear();
  FSheetViews.Clear();
  FPivotTables->Clear();
  FSheetPr.Clear();
  FSheetFormatPr.Clear();
  FSheetCalcPr.Clear();
  FSheetProtection.Clear();
  FProtectedRanges.Clear();
  FScenarios.Clear();
  FSortState.Clear();
  FDataConsolidate.Clear();
  FPhoneticPr.Clear();
  FConditionalFormatting->Clear();
  FDataValidations->Clear();
  FPrintOptions.Clear();
  FPageMargins.Clear();
  FPageSetup.Clear();
  FHeaderFooter.Clear();
  FRowBreaks.Clear();
  FColBreaks.Clear();
  FCustomProperties.Clear();
  FCellWatches.Clear();
  FIgnoredErrors.Clear();
  FSmartTags.Clear();
  FOleObjects.Clear();
  FControls.Clear();
  FWebPublishItems.Clear();
  SetDefaultValues();
}

void TXc12DataWorksheet::SetKeptPart(std::unique_ptr<TXLSSavedFileData> AValue) { FKeptPart = std::move(AValue); }

std::u16string TXc12DataWorksheet::QuotedName() const { return QuoteSheetName(FName); }

// ---- The sheet list ----------------------------------------------------------

TXc12DataWorksheets::TXc12DataWorksheets(TXLSClassFactory* AClassFactory, TXc12DataSST* ASST,
                                         TXc12DataStyleSheet* AStyles)
    : FClassFactory(AClassFactory), FSST(ASST), FStyles(AStyles) {}

TXc12DataWorksheets::~TXc12DataWorksheets() = default;

// A negative id asks for the default, one more than the present count: with three sheets the new
// one gets index 3 and id 4. Zero and above are taken as given.
TXc12DataWorksheet* TXc12DataWorksheets::Add(int32_t ASheetId) {
  auto sheet = std::make_unique<TXc12DataWorksheet>(FClassFactory, Count(), FSST, FStyles);
  sheet->FSheetId = ASheetId < 0 ? Count() + 1 : ASheetId;
  // Taken before the move, which leaves the local pointer empty.
  TXc12DataWorksheet* result = sheet.get();
  TIndexObjectListOf<TXc12DataWorksheet>::Add(std::move(sheet));
  return result;
}

// An index equal to Count() appends. The check comes first, so a bad index creates nothing. The
// sheet is built with the old count as its index, and the loop below corrects its cell store:
// Insert(1) into three sheets builds with 3 and id 4, then sets the stores at 1, 2 and 3.
TXc12DataWorksheet* TXc12DataWorksheets::Insert(int32_t AIndex) {
  if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
  auto sheet = std::make_unique<TXc12DataWorksheet>(FClassFactory, Count(), FSST, FStyles);
  sheet->FSheetId = Count() + 1;
  TXc12DataWorksheet* result = sheet.get();
  TIndexObjectListOf<TXc12DataWorksheet>::Insert(AIndex, std::move(sheet));
  // Every cell store knows its sheet's position (formulas are decoded
  // relative to it); the sheets from AIndex on have moved.
  for (int32_t i = AIndex; i < Count(); ++i) Items(i)->Cells().SetSheetIndex(i);
  return result;
}

// Ignores letter case by comparing upper-cased names, and gives the first match or -1.
int32_t TXc12DataWorksheets::Find(std::u16string_view AName) const {
  const std::u16string name = UnicodeUpperCase(AName);
  for (int32_t i = 0; i < Count(); ++i)
    if (UnicodeUpperCase(Items(i)->Name()) == name) return i;
  return -1;
}

// Matches by address, not content: only the very cell store owned by a sheet in this list finds
// it; any other pointer, null included, gives nullptr.
TXc12DataWorksheet* TXc12DataWorksheets::FindSheetFromCells(const TXLSCellMMU* ACells) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (&Items(i)->Cells() == ACells) return Items(i);
  return nullptr;
}

// The sheets go first because their cell stores and comments were given pointers to the string
// table or styles. Both tables are emptied, not deleted, and either may be null.
void TXc12DataWorksheets::Clear() {
  TIndexObjectList::Clear();
  if (FSST != nullptr) FSST->Clear();
  if (FStyles != nullptr) FStyles->Clear();
}

}  // namespace xls
