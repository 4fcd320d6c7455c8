#pragma once
// The BIFF side of the sheets of a workbook. Beside its model worksheet,
// every sheet of a BIFF workbook has a TSheet holding what only the BIFF
// form has: the sheet's record storage with its default records, the
// conditional formats, data validations, autofilter, merged cells, pane and
// selections, the drawing records kept raw, and view options that live
// inside the stored WINDOW2, WSBOOL, DIMENSIONS and DEFCOLWIDTH records.
// TSheets, owned by the BIFF workbook object, is the list of them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EnumSet.h"
#include "workbook/biff/AutoFilters.h"
#include "workbook/biff/CellAreas97.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/KeptSheetObjects.h"
#include "workbook/biff/MergedCells.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/SelectedAreas.h"
#include "workbook/biff/escher/ControlObjects.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/model/ExcelVersion.h"
#include "workbook/model/Xc12Color.h"

namespace xls {

class TBIFF5;
class TFormulaHandler;
class TSheets;
class TEscherDrawing;
class TXc12Manager;

enum THiddenState : uint8_t { hsVisible, hsHidden, hsVeryHidden };

enum TSheetProtection : uint8_t {
  spEditObjects,
  spEditScenarios,
  spEditCellFormatting,
  spEditColumnFormatting,
  spEditRowFormatting,
  spInsertColumns,
  spInsertRows,
  spInsertHyperlinks,
  spDeleteColumns,
  spDeleteRows,
  spSelectLockedCells,
  spSortCellRange,
  spEditAutoFileters,
  spEditPivotTables,
  spSelectUnlockedCells
};
// All 15 set (0x7FFF) means that the sheet is not protected.
using TSheetProtections = TEnumSet<TSheetProtection>;
constexpr TSheetProtections kAllSheetProtections = TSheetProtections::FromBits(0x7FFF);

enum TWorksheetType : uint8_t { wtSheet, wtVBModule, wtExcel4Macro };

enum TSheetOption : uint8_t {
  soGridlines,
  soRowColHeadings,
  soProtected,
  soR1C1Mode,
  soIteration,
  soShowFormulas,
  soFrozenPanes,
  soShowZeros
};
using TSheetOptions = TEnumSet<TSheetOption>;

enum TWorkspaceOption : uint8_t {
  woShowAutoBreaks,
  woApplyStyles,
  woRowSumsBelow,
  woColSumsRight,
  woFitToPage,
  woOutlineSymbols
};
using TWorkspaceOptions = TEnumSet<TWorkspaceOption>;

// The used range of a sheet, bounds inclusive.
struct TRec32CellArea {
  uint32_t Row1 = 0;
  uint32_t Row2 = 0;
  uint32_t Col1 = 0;
  uint32_t Col2 = 0;
};

// A sheet of the list: its name and the index it had in the file.
class TBasicSheet {
public:
  explicit TBasicSheet(TSheets* ACollection);
  TBasicSheet(const TBasicSheet&) = delete;
  TBasicSheet& operator=(const TBasicSheet&) = delete;
  virtual ~TBasicSheet() = default;

  const std::u16string& Name() const { return FName; }
  // A name that differs from the current one only in letter case is ignored.
  void SetName(std::u16string_view AValue);
  // The sheet's position in its list; -1 outside one.
  int32_t Index() const;
  // The BOUNDSHEET index of the sheet as read; the list's renumbering sets
  // it to the position.
  int32_t SheetIndex() const { return FSheetIndex; }
  void SetSheetIndex(int32_t AValue) { FSheetIndex = AValue; }
  // An identifier unique within the list.
  int32_t ID() const { return FID; }
  TSheets* Collection() const { return FCollection; }
  std::u16string GetDisplayName() const { return FName; }

private:
  friend class TSheets;
  TSheets* FCollection;
  int32_t FID = 0;
  std::u16string FName;
  int32_t FSheetIndex = 0;
};

class TSheet : public TBasicSheet {
public:
  // Tab colour automatic, not protected, the storage with its default
  // records, formulas recalculated, every owned list empty; named "Sheet"
  // followed by the sheet's ID + 1.
  TSheet(TSheets* ACollection, TWorksheetType AWorksheetType = wtSheet);
  ~TSheet() override;

  // Back to a new sheet's state (the name, type and index stay).
  void ClearData();
  // Copies default column width, options, workspace options, protections,
  // zoom, zoom preview, recalculation, hidden state and merged cells;
  // raises "Object is not TSheet" for another kind of sheet.
  void Assign(const TBasicSheet& ASource);
  // Ends a read: for versions up to xvExcel97 the used range is taken from
  // the stored DIMENSIONS record (which stores last + 1).
  void AfterFileRead(TExcelVersion AVersion);
  // The defined names moved by ADelta: every button, check box, option
  // button, list box and drop-down of the drawing shifts its macro's name
  // reference.
  void NameIndexChanged(int32_t ADelta);
  // Files the top-level shapes of the drawing into the drawing and control
  // objects afresh (after the drawing was parsed, or kept raw and cleared).
  void FileDrawingShapes();

  // ---- View options kept in the stored records ----
  // WINDOW2 words 2 and 1; setting accepts 0..255 and 0..65535 and ignores
  // any other value.
  int32_t LeftCol() const;
  void SetLeftCol(int32_t AValue);
  int32_t TopRow() const;
  void SetTopRow(int32_t AValue);
  // WINDOW2 words 6 and 5.
  uint16_t Zoom() const;
  void SetZoom(uint16_t AValue);
  uint16_t ZoomPreview() const;
  void SetZoomPreview(uint16_t AValue);
  uint16_t DefaultColWidth() const { return FRecords.DEFCOLWIDTH(); }
  void SetDefaultColWidth(uint16_t AValue) { FRecords.SetDEFCOLWIDTH(AValue); }
  // WINDOW2 option bits 1 grid lines, 2 headings, 0 formulas, 3 frozen
  // panes, 4 zeros. Setting replaces these five bits only.
  TSheetOptions Options() const;
  void SetOptions(TSheetOptions AValue);
  // WSBOOL bit 0 automatic breaks, 5-8 apply styles, summary rows below,
  // summary columns right, fit to page, bit 10 outline symbols. Setting
  // replaces these bits only.
  TWorkspaceOptions WorkspaceOptions() const;
  void SetWorkspaceOptions(TWorkspaceOptions AValue);
  // WINDOW2 bit 6.
  bool RightToLeft() const;
  void SetRightToLeft(bool AValue);

  // The used range; setting also stores it in the DIMENSIONS record, where
  // the first column and row are capped at 255 and 65535 and the last ones
  // are stored plus one, capped at 256 and 65536.
  const TRec32CellArea& Dimension() const { return FDimension; }
  uint32_t FirstCol() const { return FDimension.Col1; }
  void SetFirstCol(uint32_t AValue);
  uint32_t FirstRow() const { return FDimension.Row1; }
  void SetFirstRow(uint32_t AValue);
  uint32_t LastCol() const { return FDimension.Col2; }
  void SetLastCol(uint32_t AValue);
  uint32_t LastRow() const { return FDimension.Row2; }
  void SetLastRow(uint32_t AValue);

  // ---- State ----
  TRecordStorageSheet& Records() { return FRecords; }
  const TRecordStorageSheet& Records() const { return FRecords; }
  // The storage holds the records read from a file.
  bool HasDefaultRecords() const { return FHasDefaultRecords; }
  void SetHasDefaultRecords(bool AValue) { FHasDefaultRecords = AValue; }
  bool RecalcFormulas() const { return FRecalcFormulas; }
  void SetRecalcFormulas(bool AValue) { FRecalcFormulas = AValue; }
  TMergedCells& MergedCells() { return FMergedCells; }
  const TMergedCells& MergedCells() const { return FMergedCells; }
  TDataValidations& Validations() { return *FValidations; }
  TPane& Pane() { return FPane; }
  TConditionalFormats& ConditionalFormats() { return *FConditionalFormats; }
  TAutoFilters& Autofilters() { return *FAutofilters; }
  TSelectedAreas& SelectedAreas() { return FSelectedAreas; }
  TCellAreas97& VisibleAreas() { return FVisibleAreas; }
  // Drawing records kept raw, in file order.
  TBaseRecordStorage& CachedMSORecs() { return FCachedMSORecs; }
  // The sheet's drawing: its shapes, parsed from the records the read kept.
  TEscherDrawing& EscherDrawing() { return *FEscherDrawing; }
  // Notes, texts, basic and auto shapes, pictures of the drawing.
  TDrawingObjects& DrawingObjects() { return *FDrawingObjects; }
  // Form controls of the drawing.
  TControlObjects& ControlObjects() { return *FControlObjects; }
  TDrawingReadState& DrawingState() { return FDrawingState; }
  const TDrawingReadState& DrawingState() const { return FDrawingState; }
  THiddenState Hidden() const { return FHidden; }
  void SetHidden(THiddenState AValue) { FHidden = AValue; }
  TSheetProtections SheetProtections() const { return FSheetProtections; }
  void SetSheetProtections(TSheetProtections AValue) { FSheetProtections = AValue; }
  TWorksheetType WorksheetType() const { return FWorksheetType; }
  TXc12IndexColor TabColor() const { return FTabColor; }
  void SetTabColor(TXc12IndexColor AValue) { FTabColor = AValue; }
  // The follower of the model sheet's edits for what this sheet keeps.
  TKeptSheetObjects& KeptObjects() { return FKeptObjects; }

private:
  TRecordStorageSheet FRecords;
  std::unique_ptr<TEscherDrawing> FEscherDrawing;
  // Handles on the drawing's shapes: they go before the drawing does.
  std::unique_ptr<TDrawingObjects> FDrawingObjects;
  std::unique_ptr<TControlObjects> FControlObjects;
  TDrawingReadState FDrawingState;
  bool FHasDefaultRecords = false;
  bool FRecalcFormulas = true;
  TMergedCells FMergedCells;
  std::unique_ptr<TDataValidations> FValidations;
  TPane FPane;
  std::unique_ptr<TConditionalFormats> FConditionalFormats;
  std::unique_ptr<TAutoFilters> FAutofilters;
  TSelectedAreas FSelectedAreas;
  THiddenState FHidden = hsVisible;
  TSheetProtections FSheetProtections = kAllSheetProtections;
  TWorksheetType FWorksheetType;
  TXc12IndexColor FTabColor = xcAutomatic;
  TRec32CellArea FDimension;
  TCellAreas97 FVisibleAreas;
  TBaseRecordStorage FCachedMSORecs;
  // Last: it leaves the model sheet's list before anything it edits goes.
  TKeptSheetObjects FKeptObjects{*this};
};

// The BIFF sheets of a workbook, in workbook order.
class TSheets {
public:
  TSheets(TBIFF5* AOwner, TXc12Manager* AManager, TFormulaHandler* AFormulaHandler);
  TSheets(const TSheets&) = delete;
  TSheets& operator=(const TSheets&) = delete;
  ~TSheets();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError for an index outside the list.
  TSheet& GetSheet(int32_t AIndex) const;
  TSheet& operator[](int32_t AIndex) const { return GetSheet(AIndex); }
  int32_t IndexOf(const TBasicSheet* ASheet) const;

  // Appends a sheet of that type.
  TSheet* Add(TWorksheetType AWorksheetType = wtSheet);
  // Inserts a worksheet at AIndex (0..Count); the formula handler moves the
  // sheet references at and after it up.
  TSheet* Insert(int32_t AIndex);
  // Deletes the sheet. When none remains and AAddSheet is set, a new
  // worksheet takes its place and formulas are left alone; otherwise the
  // formula handler drops the sheet from its references.
  void Delete(int32_t AIndex, bool AAddSheet);
  // ClearData of every sheet, then removes them all.
  void ClearAll();
  // ClearAll and one new worksheet.
  void Clear();

  // Registers the follower of every sheet on the object list of the model
  // sheet at its position, or lets it go where the model has no sheet
  // there. The list changes call it; a read calls it once the model's
  // sheets are made.
  void LinkModelSheets();

  // The first sheet of that name, ignoring letter case; nullptr when none.
  TSheet* SheetByName(std::u16string_view AName) const;
  // Splits "Sheet!A1" or "Sheet!A1:B2" (a name in single quotes may hold
  // any character, a quote doubled): the index of the named sheet (-1 when
  // the reference names none) and the corners (one cell: both corners
  // equal). False for an unknown sheet or text that is no reference.
  bool SplitSheetCellRef(std::u16string_view ARef, int32_t& ASheetIndex, int32_t& ACol1, int32_t& ARow1,
                         int32_t& ACol2, int32_t& ARow2) const;

  TBIFF5* GetOwner() const { return FOwner; }
  TXc12Manager* Manager() const { return FManager; }
  TFormulaHandler* FormulaHandler() const { return FFormulaHandler; }

private:
  TSheet* Place(int32_t AIndex, TWorksheetType AWorksheetType);
  void Renumber();
  void LinkModelSheet(int32_t AIndex);

  std::vector<std::unique_ptr<TSheet>> FItems;
  int32_t FNextID = 0;
  TFormulaHandler* FFormulaHandler;
  TBIFF5* FOwner;
  TXc12Manager* FManager;
};

}  // namespace xls
