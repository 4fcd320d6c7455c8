#include "workbook/biff/Sheets.h"

#include <algorithm>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// Offsets of the fields of WINDOW2 (BIFF8 layout) and DIMENSIONS.
constexpr size_t kWin2Options = 0, kWin2TopRow = 2, kWin2LeftCol = 4, kWin2ZoomPreview = 10, kWin2Zoom = 12;
constexpr size_t kWin2Size = 18;
constexpr size_t kDimFirstRow = 0, kDimLastRow = 4, kDimFirstCol = 8, kDimLastCol = 10;
constexpr size_t kDimSize = 14;

uint32_t SheetFieldAt(const TRecordData* ARec, size_t AOffset, size_t ASize) {
  uint32_t v = 0;
  if (!ARec) return 0;
  for (size_t i = ASize; i-- > 0;) v = (v << 8) | (AOffset + i < ARec->Data.size() ? ARec->Data[AOffset + i] : 0);
  return v;
}

// Writes a field. A record too short for it (the WINDOW2 of the older
// versions) grows to the full layout of the current version.
void SetSheetFieldAt(TRecordData* ARec, size_t AOffset, uint32_t AValue, size_t ASize, size_t AFullSize) {
  if (!ARec) return;
  if (ARec->Data.size() < AOffset + ASize) {
    ARec->Data.resize(std::max(AOffset + ASize, AFullSize), 0);
    ARec->Length = static_cast<uint16_t>(ARec->Data.size());
  }
  for (size_t i = 0; i < ASize; ++i) ARec->Data[AOffset + i] = static_cast<uint8_t>(AValue >> (8 * i));
}

struct TSheetOptionBit {
  TSheetOption Option;
  uint16_t Bit;
};
constexpr TSheetOptionBit kSheetOptionBits[] = {{soShowFormulas, 0x01},
                                           {soGridlines, 0x02},
                                           {soRowColHeadings, 0x04},
                                           {soFrozenPanes, 0x08},
                                           {soShowZeros, 0x10}};

struct TWorkspaceBit {
  TWorkspaceOption Option;
  uint16_t Bit;
};
constexpr TWorkspaceBit kWorkspaceBits[] = {{woShowAutoBreaks, 0x0001}, {woApplyStyles, 0x0020},
                                            {woRowSumsBelow, 0x0040},   {woColSumsRight, 0x0080},
                                            {woFitToPage, 0x0100},      {woOutlineSymbols, 0x0400}};

}  // namespace

// ---- TBasicSheet -----------------------------------------------------------------------------

TBasicSheet::TBasicSheet(TSheets* ACollection) : FCollection(ACollection) {}

void TBasicSheet::SetName(std::u16string_view AValue) {
  if (UnicodeUpperCase(AValue) == UnicodeUpperCase(FName)) return;
  FName = std::u16string(AValue);
}

int32_t TBasicSheet::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

// ---- TSheet ------------------------------------------------------------------------------------

TSheet::TSheet(TSheets* ACollection, TWorksheetType AWorksheetType)
    : TBasicSheet(ACollection), FWorksheetType(AWorksheetType) {
  TFormulaHandler* handler = ACollection ? ACollection->FormulaHandler() : nullptr;
  FRecords.SetDefaultData();
  FValidations = std::make_unique<TDataValidations>(this, handler);
  FConditionalFormats = std::make_unique<TConditionalFormats>(this, handler);
  FAutofilters = std::make_unique<TAutoFilters>(this, handler ? &handler->InternalNames() : nullptr);
  TBIFF5* owner = ACollection ? ACollection->GetOwner() : nullptr;
  FEscherDrawing = std::make_unique<TEscherDrawing>(owner ? &owner->MSOPictures() : nullptr,
                                                    owner ? &owner->Fonts() : nullptr,
                                                    handler ? &handler->InternalNames() : nullptr);
  FDrawingObjects = std::make_unique<TDrawingObjects>(this, owner ? &owner->Fonts() : nullptr, handler,
                                                      FEscherDrawing.get());
  FControlObjects = std::make_unique<TControlObjects>(this, FEscherDrawing.get(), handler);
  // Shapes the drawing reads, or copies from elsewhere, get their handles.
  FEscherDrawing->SetOnReadShape([this](TEscherDrawing&, TMSOShape& AShape) {
    if (!FDrawingObjects->AddFromFile(AShape)) FControlObjects->AddFromFile(AShape);
  });
  // The autofilter's drop-down arrows are controls of the sheet.
  FAutofilters->SetOnAddFilterBox([this](int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
    TControlComboBox* box = FControlObjects->ComboBoxes().AddAutoFilter();
    box->SetCol1(ACol1);
    box->SetRow1(ARow1);
    box->SetCol2(ACol2);
    box->SetRow2(ARow2);
    return box->ID();
  });
  FAutofilters->SetOnRemoveFilterBox([this](int32_t AId) { FControlObjects->ComboBoxes().DeleteById(AId); });
}

TSheet::~TSheet() = default;

void TSheet::ClearData() {
  FTabColor = xcAutomatic;
  FSheetProtections = kAllSheetProtections;
  FRecords.SetDefaultData();
  FCachedMSORecs.Clear();
  FDrawingObjects->Clear();
  FControlObjects->Clear();
  FEscherDrawing->Clear();
  FDrawingState = TDrawingReadState();
  FHasDefaultRecords = false;
  FValidations->Clear();
  FMergedCells.Clear();
  FPane.Clear();
  FConditionalFormats->Clear();
  FAutofilters->Clear();
  FSelectedAreas.Clear();
  FVisibleAreas.Clear();
  FDimension = TRec32CellArea();
}

void TSheet::Assign(const TBasicSheet& ASource) {
  const auto* src = dynamic_cast<const TSheet*>(&ASource);
  if (!src) throw EXLSException("Object is not TSheet");
  if (src == this) return;
  SetDefaultColWidth(src->DefaultColWidth());
  SetOptions(src->Options());
  SetWorkspaceOptions(src->WorkspaceOptions());
  FSheetProtections = src->FSheetProtections;
  SetZoom(src->Zoom());
  SetZoomPreview(src->ZoomPreview());
  FRecalcFormulas = src->FRecalcFormulas;
  FHidden = src->FHidden;
  FMergedCells.Assign(src->FMergedCells);
}

void TSheet::AfterFileRead(TExcelVersion AVersion) {
  if (AVersion > xvExcel97) return;
  const TRecDIMENSIONS8 d = FRecords.DIMENSIONS();
  FDimension.Col1 = d.FirstCol;
  FDimension.Row1 = uint32_t(std::max(d.FirstRow, 0));
  FDimension.Col2 = d.LastCol == 0 ? 0 : uint32_t(d.LastCol) - 1;
  FDimension.Row2 = d.LastRow <= 0 ? 0 : uint32_t(d.LastRow) - 1;
}

void TSheet::NameIndexChanged(int32_t ADelta) {
  TEscherDrawing& d = *FEscherDrawing;
  for (int32_t i = 0; i < d.ShapeCount(); ++i) {
    TShapeOutsideMso* object = d.Shapes(i).ShpInterface();
    if (auto* text = dynamic_cast<TShapeOutsideMsoBaseTextMacro*>(object))
      text->NameIndexChanged(ADelta);
    else if (auto* list = dynamic_cast<TShapeControlListBox*>(object))
      list->NameIndexChanged(ADelta);
    // A shape without such an object keeps its ftMacro among its own
    // sub-records: the ptgNameX name number follows its EXTERNSHEET index.
    TBaseRecordStorage& obj = d.Shapes(i).OBJ();
    const int32_t at = obj.FindRecord(kFtMacro);
    if (at < 0) continue;
    std::vector<uint8_t>& m = obj.Items(at)->Data;
    if (m.size() >= 11 && (m[6] & 0x1F) == 0x19) SetObjWord(m, 9, static_cast<uint16_t>(ObjWord(m, 9) + ADelta));
  }
}

void TSheet::FileDrawingShapes() {
  FDrawingObjects->Forget();
  FControlObjects->Forget();
  TEscherDrawing& d = *FEscherDrawing;
  for (int32_t i = 0; i < d.ShapeCount(); ++i)
    if (!FDrawingObjects->AddFromFile(d.Shapes(i))) FControlObjects->AddFromFile(d.Shapes(i));
}

int32_t TSheet::LeftCol() const { return int32_t(SheetFieldAt(FRecords.PWINDOW2, kWin2LeftCol, 2)); }

void TSheet::SetLeftCol(int32_t AValue) {
  if (AValue < 0 || AValue > XLS_MAXCOL97) return;
  SetSheetFieldAt(FRecords.PWINDOW2, kWin2LeftCol, uint32_t(AValue), 2, kWin2Size);
}

int32_t TSheet::TopRow() const { return int32_t(SheetFieldAt(FRecords.PWINDOW2, kWin2TopRow, 2)); }

void TSheet::SetTopRow(int32_t AValue) {
  if (AValue < 0 || AValue > XLS_MAXROW97) return;
  SetSheetFieldAt(FRecords.PWINDOW2, kWin2TopRow, uint32_t(AValue), 2, kWin2Size);
}

uint16_t TSheet::Zoom() const { return uint16_t(SheetFieldAt(FRecords.PWINDOW2, kWin2Zoom, 2)); }

void TSheet::SetZoom(uint16_t AValue) { SetSheetFieldAt(FRecords.PWINDOW2, kWin2Zoom, AValue, 2, kWin2Size); }

uint16_t TSheet::ZoomPreview() const { return uint16_t(SheetFieldAt(FRecords.PWINDOW2, kWin2ZoomPreview, 2)); }

void TSheet::SetZoomPreview(uint16_t AValue) {
  SetSheetFieldAt(FRecords.PWINDOW2, kWin2ZoomPreview, AValue, 2, kWin2Size);
}

TSheetOptions TSheet::Options() const {
  const uint32_t w = SheetFieldAt(FRecords.PWINDOW2, kWin2Options, 2);
  TSheetOptions s;
  for (const TSheetOptionBit& b : kSheetOptionBits)
    if (w & b.Bit) s.Include(b.Option);
  return s;
}

void TSheet::SetOptions(TSheetOptions AValue) {
  // Only the five bits these options stand for change; right to left, the
  // selected tab and the other flags of the record stay as they are.
  uint32_t w = SheetFieldAt(FRecords.PWINDOW2, kWin2Options, 2) & ~0x1Fu;
  for (const TSheetOptionBit& b : kSheetOptionBits)
    if (AValue.Contains(b.Option)) w |= b.Bit;
  SetSheetFieldAt(FRecords.PWINDOW2, kWin2Options, w, 2, kWin2Size);
}

TWorkspaceOptions TSheet::WorkspaceOptions() const {
  const uint16_t w = FRecords.WSBOOL();
  TWorkspaceOptions s;
  for (const TWorkspaceBit& b : kWorkspaceBits)
    if (w & b.Bit) s.Include(b.Option);
  return s;
}

void TSheet::SetWorkspaceOptions(TWorkspaceOptions AValue) {
  uint16_t w = FRecords.WSBOOL();
  for (const TWorkspaceBit& b : kWorkspaceBits)
    w = AValue.Contains(b.Option) ? uint16_t(w | b.Bit) : uint16_t(w & ~b.Bit);
  FRecords.SetWSBOOL(w);
}

bool TSheet::RightToLeft() const { return SheetFieldAt(FRecords.PWINDOW2, kWin2Options, 2) & 0x40; }

void TSheet::SetRightToLeft(bool AValue) {
  uint32_t w = SheetFieldAt(FRecords.PWINDOW2, kWin2Options, 2);
  w = AValue ? w | 0x40 : w & ~0x40u;
  SetSheetFieldAt(FRecords.PWINDOW2, kWin2Options, w, 2, kWin2Size);
}

void TSheet::SetFirstCol(uint32_t AValue) {
  FDimension.Col1 = AValue;
  SetSheetFieldAt(FRecords.PDIMENSIONS, kDimFirstCol, std::min<uint32_t>(AValue, XLS_MAXCOL97), 2, kDimSize);
}

void TSheet::SetFirstRow(uint32_t AValue) {
  FDimension.Row1 = AValue;
  SetSheetFieldAt(FRecords.PDIMENSIONS, kDimFirstRow, std::min<uint32_t>(AValue, XLS_MAXROW97), 4, kDimSize);
}

// The record holds the last column and row plus one, so the last cell of the
// grid (column 255, row 65535) is stored as 256 and 65536.
void TSheet::SetLastCol(uint32_t AValue) {
  FDimension.Col2 = AValue;
  const uint64_t stored = std::min<uint64_t>(uint64_t(AValue) + 1, XLS_MAXCOL97 + 1);
  SetSheetFieldAt(FRecords.PDIMENSIONS, kDimLastCol, uint32_t(stored), 2, kDimSize);
}

void TSheet::SetLastRow(uint32_t AValue) {
  FDimension.Row2 = AValue;
  const uint64_t stored = std::min<uint64_t>(uint64_t(AValue) + 1, XLS_MAXROW97 + 1);
  SetSheetFieldAt(FRecords.PDIMENSIONS, kDimLastRow, uint32_t(stored), 4, kDimSize);
}

// ---- TSheets -------------------------------------------------------------------------------------

TSheets::TSheets(TBIFF5* AOwner, TXc12Manager* AManager, TFormulaHandler* AFormulaHandler)
    : FFormulaHandler(AFormulaHandler), FOwner(AOwner), FManager(AManager) {}

TSheets::~TSheets() = default;

TSheet& TSheets::GetSheet(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return *FItems[size_t(AIndex)];
}

int32_t TSheets::IndexOf(const TBasicSheet* ASheet) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == ASheet) return int32_t(i);
  return -1;
}

TSheet* TSheets::Place(int32_t AIndex, TWorksheetType AWorksheetType) {
  auto sheet = std::make_unique<TSheet>(this, AWorksheetType);
  sheet->FID = FNextID++;
  sheet->FName = u"Sheet" + IntToText(sheet->FID + 1);
  sheet->FSheetIndex = AIndex;
  FItems.insert(FItems.begin() + AIndex, std::move(sheet));
  return FItems[size_t(AIndex)].get();
}

void TSheets::Renumber() {
  for (size_t i = 0; i < FItems.size(); ++i) FItems[i]->FSheetIndex = int32_t(i);
}

void TSheets::LinkModelSheet(int32_t AIndex) {
  TXc12DataWorksheets* model = FManager ? &FManager->Worksheets() : nullptr;
  TKeptSheetObjects& objects = FItems[size_t(AIndex)]->KeptObjects();
  if (model && AIndex < model->Count())
    model->Items(AIndex)->ObjectList().Register(objects, sooFormulas);
  else if (TSheetObjectList* list = objects.ObjectList())
    list->Unregister(objects);
}

void TSheets::LinkModelSheets() {
  for (int32_t i = 0; i < Count(); ++i) LinkModelSheet(i);
}

TSheet* TSheets::Add(TWorksheetType AWorksheetType) {
  TSheet* sheet = Place(Count(), AWorksheetType);
  // The sheets before it keep their positions.
  LinkModelSheet(Count() - 1);
  return sheet;
}

TSheet* TSheets::Insert(int32_t AIndex) {
  if (AIndex < 0 || AIndex > Count()) RaiseListIndexError(AIndex);
  if (FFormulaHandler) FFormulaHandler->InsertSheet(AIndex);
  TSheet* sheet = Place(AIndex, wtSheet);
  Renumber();
  LinkModelSheets();
  return sheet;
}

void TSheets::Delete(int32_t AIndex, bool AAddSheet) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
  if (FItems.empty() && AAddSheet)
    Add(wtSheet);
  else if (FFormulaHandler)
    FFormulaHandler->DeleteSheet(AIndex);
  Renumber();
  LinkModelSheets();
}

void TSheets::ClearAll() {
  for (auto& s : FItems) s->ClearData();
  FItems.clear();
  // Every sheet is gone, so the names of new ones start again at Sheet1.
  FNextID = 0;
}

void TSheets::Clear() {
  ClearAll();
  Add(wtSheet);
}

TSheet* TSheets::SheetByName(std::u16string_view AName) const {
  const std::u16string upper = UnicodeUpperCase(AName);
  for (const auto& s : FItems)
    if (UnicodeUpperCase(s->Name()) == upper) return s.get();
  return nullptr;
}

bool TSheets::SplitSheetCellRef(std::u16string_view ARef, int32_t& ASheetIndex, int32_t& ACol1, int32_t& ARow1,
                                int32_t& ACol2, int32_t& ARow2) const {
  ASheetIndex = -1;
  std::u16string_view ref = ARef;
  if (ARef.find(u'!') != std::u16string_view::npos) {
    std::u16string name;
    if (!SplitSheetReference(ARef, name, ref)) return false;
    const TSheet* sheet = SheetByName(name);
    if (!sheet) return false;
    ASheetIndex = sheet->Index();
  }
  const size_t colon = ref.find(u':');
  if (colon != std::u16string_view::npos && colon >= 1) return A1TextToArea(ref, ACol1, ARow1, ACol2, ARow2);
  if (!A1TextToCell(ref, ACol1, ARow1)) return false;
  ACol2 = ACol1;
  ARow2 = ARow1;
  return true;
}

}  // namespace xls
