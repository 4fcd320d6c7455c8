#pragma once
// One sheet of the in-memory workbook: its cell store and every sheet-level
// collection and setting that the readers fill and the writers and the API
// read, and the workbook's ordered list of sheets. The classes are holders:
// they keep values, give defaults and answer a few lookups; the file
// formats' meaning of the values is the business of the readers and
// writers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/StringList.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/IndexObjectList.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12DataColumns.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataPrint.h"
#include "workbook/model/Xc12DataSheetAreas.h"
#include "workbook/model/Xc12DataSheetProps.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/Xc12DataTables.h"

namespace xls {

class TXc12DataSST;
class TXc12DataStyleSheet;
class TXLSSavedFileData;
class TXLSSavedFileDataList;

class TXc12DataWorksheet : public TIndexObject {
public:
  // AIndex is the sheet's position; the class factory, the shared strings
  // and the style sheet are the workbook's (not owned). The factory is asked,
  // in this order, for the drawing, the hyperlinks, the merged cells, the
  // autofilter (with this sheet as owner), the pivot tables, the conditional
  // formats and the validations. A new sheet has one default sheet view.
  TXc12DataWorksheet(TXLSClassFactory* AClassFactory, int32_t AIndex, TXc12DataSST* ASST,
                     TXc12DataStyleSheet* AStyles);
  ~TXc12DataWorksheet() override;
  TXc12DataWorksheet(const TXc12DataWorksheet&) = delete;
  TXc12DataWorksheet& operator=(const TXc12DataWorksheet&) = delete;

  // Empties every member and adds the default sheet view again. Name, sheet
  // id, state, relationship id, the chart-sheet flag and a kept part stay.
  void Clear();
  // Adds one sheet view with its defaults.
  void SetDefaultValues();

  TXLSCellMMU& Cells() { return FCells; }
  // What lies on the sheet's grid and follows its edits; the sheet's own
  // collections register here as they are made.
  TSheetObjectList& ObjectList() { return FObjectList; }
  const TXLSCellMMU& Cells() const { return FCells; }
  XC12_MEMBER(TXc12Columns, Columns)
  XC12_MEMBER(TXc12Comments, Comments)
  TXc12Hyperlinks& Hyperlinks() const { return *FHyperlinks; }
  TXc12MergedCells& MergedCells() const { return *FMergedCells; }
  TXc12AutoFilter& Autofilter() const { return *FAutofilter; }
  XC12_MEMBER(TXc12CustomSheetViews, CustomSheetViews)
  XC12_MEMBER(TXc12SheetViews, SheetViews)
  TXLSPivotTablesIntf& PivotTables() const { return *FPivotTables; }
  XC12_MEMBER(TXc12SheetPr, SheetPr)
  XC12_MEMBER(TXc12SheetFormatPr, SheetFormatPr)
  XC12_MEMBER(TXc12SheetCalcPr, SheetCalcPr)
  XC12_MEMBER(TXc12SheetProtection, SheetProtection)
  XC12_MEMBER(TXc12ProtectedRanges, ProtectedRanges)
  XC12_MEMBER(TXc12Scenarios, Scenarios)
  XC12_MEMBER(TXc12SortState, SortState)
  XC12_MEMBER(TXc12DataConsolidate, DataConsolidate)
  XC12_MEMBER(TXc12PhoneticPr, PhoneticPr)
  TXc12ConditionalFormattings& ConditionalFormatting() const { return *FConditionalFormatting; }
  TXc12DataValidations& DataValidations() const { return *FDataValidations; }
  XC12_MEMBER(TXc12PrintOptions, PrintOptions)
  XC12_MEMBER(TXc12PageMargins, PageMargins)
  XC12_MEMBER(TXc12PageSetup, PageSetup)
  XC12_MEMBER(TXc12HeaderFooter, HeaderFooter)
  XC12_MEMBER(TXc12PageBreaks, RowBreaks)
  XC12_MEMBER(TXc12PageBreaks, ColBreaks)
  XC12_MEMBER(TXc12CustomProperties, CustomProperties)
  XC12_MEMBER(TCellRefs, CellWatches)
  XC12_MEMBER(TXc12IgnoredErrors, IgnoredErrors)
  XC12_MEMBER(TXc12SmartTags, SmartTags)
  XC12_MEMBER(TXc12OleObjects, OleObjects)
  XC12_MEMBER(TXc12Controls, Controls)
  XC12_MEMBER(TXc12WebPublishItems, WebPublishItems)
  XC12_MEMBER(TXc12Tables, Tables)
  TXLSSheetDrawingIntf& Drawing() const { return *FDrawing; }
  // The legacy VML drawing part, kept as a tree, and its relationship lines.
  XC12_MEMBER(TXpgSimpleDOM, VmlDrawing)
  XC12_MEMBER(TStringList, VmlDrawingRels)
  // The relationships of the VML part as read, each with its id (the
  // shapes name their pictures by it, o:relid) and the bytes of the part
  // it leads to; external ones without bytes.
  TXLSSavedFileDataList& VmlDrawingParts() const { return *FVmlDrawingParts; }
  // The VML part's bytes as read, and the part the writer made of the tree
  // and the comments right after reading. While the writer would still make
  // that very part, the bytes as read go out instead: the tree keeps no
  // text that follows a child element, and a part that is no well-formed
  // XML is read leniently or not at all.
  XC12_MEMBER(std::string, VmlDrawingBytes)
  XC12_MEMBER(std::string, VmlDrawingMade)

  XC12_PROPERTY_STR(Name)
  int32_t _SheetId() const { return FSheetId; }
  void Set_SheetId(int32_t AValue) { FSheetId = AValue; }
  XC12_PROPERTY(TXc12Visibility, State)
  XC12_PROPERTY_STR(RId)
  XC12_PROPERTY(bool, IsChartSheet)
  // A sheet of a kind the model does not hold (a macro sheet, a dialog
  // sheet): its part as read, with the parts below it, which the writer
  // puts back as they are; the part's relationship type is the sheet's
  // kind. nullptr for worksheets and chart sheets.
  TXLSSavedFileData* KeptPart() const { return FKeptPart.get(); }
  void SetKeptPart(std::unique_ptr<TXLSSavedFileData> AValue);
  // The relationship id of the sheet's background picture as read (one of
  // its kept image parts); empty for none. The other kept images of a
  // sheet are previews of its controls and OLE objects.
  XC12_PROPERTY_STR(BackgroundRId)
  // The sheet's extension list as read (sparklines, newer conditional
  // formats and validations), made to stand on its own: written back as
  // it is, not following the sheet's edits. nullptr for none.
  const TXPGAnyElement* Extensions() const { return FExtensions.get(); }
  void SetExtensions(std::unique_ptr<TXPGAnyElement> AValue) { FExtensions = std::move(AValue); }

  // The cell store's used area (all -1 while never computed).
  const TXLSCellArea& Dimension() const { return FCells.Dimension(); }
  void SetDimension(const TXLSCellArea& AValue) { FCells.SetDimension(AValue); }
  // The name as a reference writes it before "!": as it is when it is a
  // plain identifier, else between apostrophes with inner apostrophes
  // doubled ("Sheet1", "'My Sheet'", "'2020'", "'It''s'"); empty for an
  // empty name.
  std::u16string QuotedName() const;

private:
  friend class TXc12DataWorksheets;

  // The workbook's tables as given at construction.
  [[maybe_unused]] TXLSClassFactory* FClassFactory;
  [[maybe_unused]] TXc12DataSST* FSST;
  [[maybe_unused]] TXc12DataStyleSheet* FStyles;
  // Before the objects that register on it, so that it outlives them.
  TSheetObjectList FObjectList;
  TXLSCellMMU FCells;
  TXc12Columns FColumns;
  TXc12Comments FComments;
  std::unique_ptr<TXc12Hyperlinks> FHyperlinks;
  std::unique_ptr<TXc12MergedCells> FMergedCells;
  std::unique_ptr<TXc12AutoFilter> FAutofilter;
  TXc12CustomSheetViews FCustomSheetViews;
  TXc12SheetViews FSheetViews;
  std::unique_ptr<TXLSPivotTablesIntf> FPivotTables;
  TXc12SheetPr FSheetPr;
  TXc12SheetFormatPr FSheetFormatPr;
  TXc12SheetCalcPr FSheetCalcPr;
  TXc12SheetProtection FSheetProtection;
  TXc12ProtectedRanges FProtectedRanges;
  TXc12Scenarios FScenarios;
  TXc12SortState FSortState;
  TXc12DataConsolidate FDataConsolidate;
  TXc12PhoneticPr FPhoneticPr;
  std::unique_ptr<TXc12ConditionalFormattings> FConditionalFormatting;
  std::unique_ptr<TXc12DataValidations> FDataValidations;
  TXc12PrintOptions FPrintOptions;
  TXc12PageMargins FPageMargins;
  TXc12PageSetup FPageSetup;
  TXc12HeaderFooter FHeaderFooter;
  TXc12PageBreaks FRowBreaks;
  TXc12PageBreaks FColBreaks;
  TXc12CustomProperties FCustomProperties;
  TCellRefs FCellWatches;
  TXc12IgnoredErrors FIgnoredErrors;
  TXc12SmartTags FSmartTags;
  TXc12OleObjects FOleObjects;
  TXc12Controls FControls;
  TXc12WebPublishItems FWebPublishItems;
  TXc12Tables FTables;
  std::unique_ptr<TXLSSheetDrawingIntf> FDrawing;
  TXpgSimpleDOM FVmlDrawing;
  TStringList FVmlDrawingRels;
  std::unique_ptr<TXLSSavedFileDataList> FVmlDrawingParts;
  std::string FVmlDrawingBytes;
  std::string FVmlDrawingMade;
  std::u16string FName;
  int32_t FSheetId = 0;
  TXc12Visibility FState = x12vVisible;
  std::u16string FRId;
  bool FIsChartSheet = false;
  std::unique_ptr<TXLSSavedFileData> FKeptPart;
  std::u16string FBackgroundRId;
  std::unique_ptr<TXPGAnyElement> FExtensions;
};

class TXc12DataWorksheets : public TIndexObjectListOf<TXc12DataWorksheet> {
public:
  // The workbook's class factory, shared strings and style sheet (not owned).
  TXc12DataWorksheets(TXLSClassFactory* AClassFactory, TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles);
  ~TXc12DataWorksheets() override;

  // A new sheet appended at position Count; its sheet id is ASheetId, or
  // Count + 1 when ASheetId is negative.
  TXc12DataWorksheet* Add(int32_t ASheetId);
  // A new sheet (sheet id Count + 1) inserted at AIndex (0..Count, else
  // EListError); every sheet's Index is its position afterwards.
  TXc12DataWorksheet* Insert(int32_t AIndex);
  // The position of the first sheet of that name (letter case ignored), or -1.
  int32_t Find(std::u16string_view AName) const;
  // The sheet whose cell store is ACells, or nullptr.
  TXc12DataWorksheet* FindSheetFromCells(const TXLSCellMMU* ACells) const;
  // Frees every sheet, then empties the shared strings and the style sheet.
  void Clear();

private:
  TXLSClassFactory* FClassFactory;
  TXc12DataSST* FSST;
  TXc12DataStyleSheet* FStyles;
};

}  // namespace xls
