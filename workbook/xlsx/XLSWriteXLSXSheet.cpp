// The settings of a worksheet part, everything but its cell data and its
// objects, filled into the worksheet element in the order of the part.

#include "workbook/xlsx/XLSWriteXLSXSheet.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXWorksheetMaps.h"
#include "workbook/core/OPCPackage.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSX.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSWriteXLSXStyles.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

namespace {

// The first formula of a list validation as written: an explicit list
// ("a,b,c" with its quotes) longer than the formats allow is cut after
// its last whole item that fits (a single overlong item is cut at the
// limit); AShortened tells whether it was. Ranges and other formulas stay.
std::u16string WriteSheetValidationList(const std::u16string& AFormula, bool& AShortened) {
  // Set on every path, so the caller may reuse its flag.
  AShortened = false;
  constexpr size_t limit = TXLSWriteXLSX::kMaxValidationListLength;
  // The size test comes first, as front and back need a character and a lone quote would be both
  // the opening and the closing one. The limit counts the text between the quotes, so a list of
  // exactly that length goes through unchanged.
  if (AFormula.size() < 2 || AFormula.front() != u'"' || AFormula.back() != u'"' || AFormula.size() - 2 <= limit)
    return AFormula;
  // A view into AFormula without its outer quotes; the indexes below count from the first
  // character of the list.
  const std::u16string_view list = std::u16string_view(AFormula).substr(1, AFormula.size() - 2);
  // One character more than the limit is searched, because a comma just behind the limit means
  // that the items before it fit exactly. With a limit of 5, "ab,cd,ef" is searched as "ab,cd,",
  // the comma is found at 5 and "ab,cd" is kept.
  size_t cut = list.substr(0, limit + 1).rfind(u',');
  // A comma at 0 would leave an empty list, so that case is cut at the limit like a list without a
  // comma.
  if (cut == std::u16string_view::npos || cut == 0) cut = limit;
  // A doubled quote (a quote inside the list) is never split.
  size_t quotes = 0;
  for (size_t i = 0; i < cut; ++i) quotes += list[i] == u'"';
  // Quotes inside the list stand in pairs, so an odd number in the kept text means that the cut at
  // the limit fell between the two of a pair. Dropping the last character removes the lone half:
  // a"" cut to a" becomes a.
  if (quotes % 2 != 0) --cut;
  AShortened = true;
  // The outer quotes taken off above are put back, so the result is again an explicit list and not
  // a formula.
  return u"\"" + std::u16string(list.substr(0, cut)) + u"\"";
}

// Only the top left corner of the area is used, and an area that was never assigned gives an empty
// text instead of a cell.
std::u16string CellText(const TXLSCellArea& AArea) {
  return CellAreaAssigned(AArea) ? CellToA1Text(AArea.Col1, AArea.Row1) : std::u16string();
}

// Lets the callers ask for a cell's text in one way, whether the model holds it as an area or as a
// reference.
std::u16string CellText(const TCellRef& ARef) { return ARef.AsString(); }

// The sheet relates to the part by that id, and the part is of one of the
// kinds (the last segment of the relationship type, the same in both
// namespaces): an id read with a part that was not kept may since have
// gone to a part the writer made (comments, VML), which the element must
// not name.
bool RelatesTo(const TOPCItem* ASheet, const std::u16string& AId, std::initializer_list<std::u16string_view> AKinds) {
  // A null sheet item is answered here with false, which callers rely on before they use the item
  // themselves.
  if (AId.empty() || !ASheet) return false;
  const TOPCItem* item = ASheet->Find(AId);
  if (!item) return false;
  const std::u16string_view type = item->Type_();
  // A type ending in /relationships/image gives "image". Without a slash rfind returns npos, and
  // npos + 1 wraps to 0, so the whole type is compared.
  const std::u16string_view kind = type.substr(type.rfind(u'/') + 1);
  return std::find(AKinds.begin(), AKinds.end(), kind) != AKinds.end();
}

// A block of alternate content kept with an OLE object or control is
// written when it still holds that object (each element named ALocal has
// its shape and relationship ids) and every relationship id in it (the
// object's part, a preview picture) names a relationship of the sheet.
bool WrappedFits(const TXPGAnyElement& ABlock, const TOPCItem* ASheet, std::u16string_view ALocal, int32_t AShapeId,
                 const std::u16string& ARId) {
  // Visits each element of the block and refuses it at the first id that doesn't fit. ASheet is
  // used without a null test, so callers must have had RelatesTo accept the object's own id first.
  bool found = false;
  // The elements still to visit are kept in a list instead of by recursion. They come out in no
  // document order, which doesn't matter, since one misfit anywhere refuses the block.
  std::vector<const TXPGAnyElement*> stack{&ABlock};
  while (!stack.empty()) {
    const TXPGAnyElement& e = *stack.back();
    stack.pop_back();
    const bool object = e.LocalName() == ALocal;
    found = found || object;
    for (int32_t i = 0; i < e.AttributeCount(); ++i) {
      const std::u16string& attribute = e.AttributeName(i);
      const std::u16string& value = e.AttributeValue(i);
      // A prefixed id (r:id) names a relationship of the sheet.
      const bool relationship =
          !XpgPrefix(attribute).empty() && XpgLocalName(attribute) == u"id" && !attribute.starts_with(u"xmlns:");
      // This holds for each element, not only for the object: a preview picture whose relationship
      // is gone makes the whole block unusable, and the caller then falls back on the plain form,
      // if there is one.
      if (relationship && !ASheet->Find(value)) return false;
      // Only attributes that are present are compared. An object element without a shapeId isn't
      // refused for that, but one naming another shape is, since the block then no longer
      // describes this object.
      if (object && attribute == u"shapeId" && XLSXShapeIdOfText(value) != AShapeId) return false;
      if (object && relationship && value != ARId) return false;
    }
    for (int32_t i = 0; i < e.Count(); ++i) stack.push_back(e.Items(i));
  }
  // A block whose ids all fit but which doesn't contain the object would lose it, so that counts
  // as no fit.
  return found;
}

}  // namespace

// Replaces whatever the list held, including a default the element came with, by the areas' texts.
// No areas leave the list empty, so a caller that wants to keep the default must not call this.
void TXLSWriteXLSXSheet::WriteSqref(const TBaseCellAreas& AAreas, TStringXpgList& AList) {
  AList.Clear();
  for (int32_t i = 0; i < AAreas.Count(); ++i) {
    const TCellArea* area = AAreas.Items(i);
    TXLSCellArea bounds;
    bounds.Col1 = area->GetCol1();
    bounds.Row1 = area->GetRow1();
    bounds.Col2 = area->GetCol2();
    bounds.Row2 = area->GetRow2();
    const std::u16string text = CellAreaToA1Text(bounds);
    // An area that has no text in A1 form is left out, as an empty entry would name no cells in
    // the list.
    if (!text.empty()) AList.Add(text);
  }
}

// ---------------------------------------------------------------------------
// Views

void TXLSWriteXLSXSheet::WritePane(const TXc12Pane& APane, xlsx::TCT_Pane& AElement) {
  // Used for sheet views and custom views alike. The splits go over without conversion, and a top
  // left cell that was never set becomes an empty text.
  AElement.SetXSplit(APane.XSplit());
  AElement.SetYSplit(APane.YSplit());
  AElement.SetTopLeftCell(CellText(APane.TopLeftCell()));
  AElement.SetActivePane(ModelToXLSX(APane.ActivePane()));
  AElement.SetState(ModelToXLSX(APane.State()));
}

void TXLSWriteXLSXSheet::WriteSelection(const TXc12Selection& ASelection, xlsx::TCT_Selection& AElement) {
  AElement.SetPane(ModelToXLSX(ASelection.Pane()));
  AElement.SetActiveCell(CellText(ASelection.ActiveCell()));
  // A negative id would turn into a huge number in the cast (-1 into 4294967295), so it is raised
  // to 0, the first area of the selection.
  AElement.SetActiveCellId(static_cast<uint32_t>(std::max(ASelection.ActiveCellId(), 0)));
  // WriteSqref clears the list first, so it is passed over for a selection without areas and the
  // element keeps its own default.
  if (ASelection.SQRef().Count() > 0) WriteSqref(ASelection.SQRef(), *AElement.SqrefXpgList());
}

// Adds one element for each view of the model, in the model's order, with its pane, its cell
// selections and its pivot selections. The caller leaves the call out when there are no views.
void TXLSWriteXLSXSheet::WriteSheetViews(TXc12DataWorksheet& ASheet, xlsx::TCT_SheetViews& AElement) {
  for (int32_t i = 0; i < ASheet.SheetViews().Count(); ++i) {
    const TXc12SheetView* view = ASheet.SheetViews().Items(i);
    xlsx::TCT_SheetView* out = AElement.SheetViewXpgList()->Add();
    out->SetWindowProtection(view->WindowProtection());
    out->SetShowFormulas(view->ShowFormulas());
    out->SetShowGridLines(view->ShowGridLines());
    out->SetShowRowColHeaders(view->ShowRowColHeaders());
    out->SetShowZeros(view->ShowZeros());
    out->SetRightToLeft(view->RightToLeft());
    out->SetTabSelected(view->TabSelected());
    out->SetShowRuler(view->ShowRuler());
    out->SetShowOutlineSymbols(view->ShowOutlineSymbols());
    out->SetDefaultGridColor(view->DefaultGridColor());
    out->SetShowWhiteSpace(view->ShowWhiteSpace());
    out->SetView(ModelToXLSX(view->View()));
    out->SetTopLeftCell(CellText(view->TopLeftCell()));
    out->SetColorId(static_cast<uint32_t>(view->ColorId()));
    out->SetZoomScale(static_cast<uint32_t>(view->ZoomScale()));
    out->SetZoomScaleNormal(static_cast<uint32_t>(view->ZoomScaleNormal()));
    out->SetZoomScaleSheetLayoutView(static_cast<uint32_t>(view->ZoomScaleSheetLayoutView()));
    out->SetZoomScalePageLayoutView(static_cast<uint32_t>(view->ZoomScalePageLayoutView()));
    // The id is the position of a workbook view, counted from 0, so a negative one falls back to
    // the first.
    out->SetWorkbookViewId(static_cast<uint32_t>(std::max(view->WorkbookViewId(), 0)));
    WritePane(view->Pane(), *out->Pane());
    for (int32_t s = 0; s < view->Selection().Count(); ++s)
      WriteSelection(*view->Selection().Items(s), *out->SelectionXpgList()->Add());
    for (int32_t s = 0; s < view->PivotSelection().Count(); ++s) {
      const TXc12PivotSelection* ps = view->PivotSelection().Items(s);
      xlsx::TCT_PivotSelection* po = out->PivotSelectionXpgList()->Add();
      po->SetPane(ModelToXLSX(ps->Pane()));
      po->SetShowHeader(ps->ShowHeader());
      po->SetLabel_(ps->Label_());
      po->SetData(ps->Data());
      po->SetExtendable(ps->Extendable());
      // A count of 0 or less is not given, and the element keeps its own default.
      if (ps->Count() > 0) po->SetCount_(static_cast<uint32_t>(ps->Count()));
      // The axes with a name in the format come before x12aUnknown, so this test also keeps the
      // conversion from being asked for a value it has no name for. The area's axis below is
      // tested in the same way.
      if (ps->Axis() < x12aUnknown) po->SetAxis(ModelToXLSX(ps->Axis()));
      po->SetDimension(static_cast<uint32_t>(ps->Dimension()));
      po->SetStart(static_cast<uint32_t>(ps->Start()));
      po->SetMin(static_cast<uint32_t>(ps->Min()));
      po->SetMax(static_cast<uint32_t>(ps->Max()));
      po->SetActiveRow(static_cast<uint32_t>(ps->ActiveRow()));
      po->SetActiveCol(static_cast<uint32_t>(ps->ActiveCol()));
      po->SetPreviousRow(static_cast<uint32_t>(ps->PreviousRow()));
      po->SetPreviousCol(static_cast<uint32_t>(ps->PreviousCol()));
      po->SetClick(static_cast<uint32_t>(ps->Click()));
      // The selection names its pivot table, a part kept with the sheet.
      if (RelatesTo(FContext.OPCSheet, ps->RId(), {u"pivotTable"})) po->SetR_Id(ps->RId());
      const TXc12PivotArea& area = ps->PivotArea();
      xlsx::TCT_PivotArea* ao = po->PivotArea();
      // -1: no field given; any other value, 0 the first field, is written.
      if (area.Field() != -1) ao->SetField(area.Field());
      ao->SetType_(ModelToXLSX(area.Type_()));
      ao->SetDataOnly(area.DataOnly());
      ao->SetLabelOnly(area.LabelOnly());
      ao->SetGrandRow(area.GrandRow());
      ao->SetGrandCol(area.GrandCol());
      ao->SetCacheIndex(area.CacheIndex());
      ao->SetOutline(area.Outline());
      ao->SetOffset(CellAreaToA1Text(area.Offset()));
      ao->SetCollapsedLevelsAreSubtotals(area.CollapsedLevelsAreSubtotals());
      if (area.Axis() < x12aUnknown) ao->SetAxis(ModelToXLSX(area.Axis()));
      // Position 0 is the first and has to be written; only a negative value means that none was
      // given.
      if (area.FieldPosition() >= 0) ao->SetFieldPosition(static_cast<uint32_t>(area.FieldPosition()));
      for (int32_t r = 0; r < area.References().Count(); ++r) {
        const TXc12PivotAreaReference* ref = area.References().Items(r);
        xlsx::TCT_PivotAreaReference* ro = ao->References()->ReferenceXpgList()->Add();
        // As for the area, only -1 means no field. Other negative values wrap in the cast on their
        // way to the unsigned attribute: -2 becomes 4294967294, the number by which the format
        // refers to the data field.
        if (ref->Field() != -1) ro->SetField(static_cast<uint32_t>(ref->Field()));
        ro->SetSelected(ref->Selected());
        ro->SetByPosition(ref->ByPosition());
        ro->SetRelative(ref->Relative());
        ro->SetDefaultSubtotal(ref->DefaultSubtotal());
        ro->SetSumSubtotal(ref->SumSubtotal());
        ro->SetCountASubtotal(ref->CountASubtotal());
        ro->SetAvgSubtotal(ref->AvgSubtotal());
        ro->SetMaxSubtotal(ref->MaxSubtotal());
        ro->SetMinSubtotal(ref->MinSubtotal());
        ro->SetProductSubtotal(ref->ProductSubtotal());
        ro->SetCountSubtotal(ref->CountSubtotal());
        ro->SetStdDevSubtotal(ref->StdDevSubtotal());
        ro->SetStdDevPSubtotal(ref->StdDevPSubtotal());
        ro->SetVarSubtotal(ref->VarSubtotal());
        ro->SetVarPSubtotal(ref->VarPSubtotal());
        // The number of values has to agree with the entries added in the loop below, so both are
        // taken from the same list.
        ro->SetCount_(static_cast<uint32_t>(ref->Values().Count()));
        for (int32_t v = 0; v < ref->Values().Count(); ++v)
          ro->XXpgList()->Add()->SetV(static_cast<uint32_t>(ref->Values().Items(v)));
      }
      // Stated only when there are references, so that an area without any sets nothing on the
      // references element.
      if (area.References().Count() > 0)
        ao->References()->SetCount_(static_cast<uint32_t>(area.References().Count()));
    }
  }
}

// A custom view carries page breaks, margins, print settings, header, footer and filter of its
// own. They go through the same methods as those of the sheet, so a change to one of these methods
// changes both places.
void TXLSWriteXLSXSheet::WriteCustomSheetViews(TXc12DataWorksheet& ASheet, xlsx::TCT_CustomSheetViews& AElement) {
  for (int32_t i = 0; i < ASheet.CustomSheetViews().Count(); ++i) {
    const TXc12CustomSheetView* view = ASheet.CustomSheetViews().Items(i);
    xlsx::TCT_CustomSheetView* out = AElement.CustomSheetViewXpgList()->Add();
    out->SetGuid(view->GUID());
    out->SetScale(static_cast<uint32_t>(view->Scale()));
    out->SetColorId(static_cast<uint32_t>(view->ColorId()));
    out->SetShowPageBreaks(view->ShowPageBreaks());
    out->SetShowFormulas(view->ShowFormulas());
    out->SetShowGridLines(view->ShowGridLines());
    out->SetShowRowCol(view->ShowRowCol());
    out->SetOutlineSymbols(view->OutlineSymbols());
    out->SetZeroValues(view->ZeroValues());
    out->SetFitToPage(view->FitToPage());
    out->SetPrintArea(view->PrintArea());
    out->SetFilter(view->Filter());
    out->SetShowAutoFilter(view->ShowAutoFilter());
    out->SetHiddenRows(view->HiddenRows());
    out->SetHiddenColumns(view->HiddenColumns());
    out->SetState(ModelToXLSX(view->State()));
    out->SetFilterUnique(view->FilterUnique());
    out->SetView(ModelToXLSX(view->View()));
    out->SetShowRuler(view->ShowRuler());
    out->SetTopLeftCell(CellText(view->TopLeftCell()));
    WritePane(view->Pane(), *out->Pane());
    // A view read without a selection has the default one (A1), which it
    // does not need to name (the element's own default sqref, A1, would
    // make it written: that is cleared).
    const TXc12Selection& selection = view->Selection();
    // Columns and rows count from 0 in the model, so a single area with four zeros is the cell A1.
    const bool cellA1 = selection.SQRef().Count() == 1 && selection.SQRef().Items(0)->Col1() == 0 &&
                        selection.SQRef().Items(0)->Row1() == 0 && selection.SQRef().Items(0)->Col2() == 0 &&
                        selection.SQRef().Items(0)->Row2() == 0;
    // The pane is compared with that of a newly made selection, so the test follows the model's
    // default if that changes. One departure from the default selection is enough to have it
    // written in full.
    if (!cellA1 || selection.Pane() != TXc12Selection().Pane() || selection.ActiveCellId() != 0 ||
        CellText(selection.ActiveCell()) != u"A1")
      WriteSelection(selection, *out->Selection());
    else
      out->Selection()->SqrefXpgList()->Clear();
    // Breaks are written only when there are some, as WritePageBreaks would otherwise still state
    // a manual count of 0.
    if (view->RowBreaks().Count() > 0) WritePageBreaks(view->RowBreaks(), *out->RowBreaks());
    if (view->ColBreaks().Count() > 0) WritePageBreaks(view->ColBreaks(), *out->ColBreaks());
    WritePageMargins(view->PageMargins(), *out->PageMargins());
    WritePrintOptions(view->PrintOptions(), *out->PrintOptions());
    WritePageSetup(view->PageSetup(), *out->PageSetup());
    // The view's printer settings get a part of their own below the sheet,
    // as the sheet's own do.
    if (TMemoryStream* settings = view->PageSetup().PrinterSettings(); settings && settings->Size() > 0) {
      // WritePageSetup doesn't touch the relationship id. It comes from the part created here, and
      // nothing is set for a view whose settings are missing or empty.
      std::u16string id;
      FContext.Manager->FileData().OPC().WritePrinterSettings(FContext.OPCSheet, *settings, id);
      out->PageSetup()->SetR_Id(id);
    }
    WriteHeaderFooter(view->HeaderFooter(), *out->HeaderFooter());
    WriteAutoFilter(view->AutoFilter(), *out->AutoFilter());
  }
}

// ---------------------------------------------------------------------------
// Autofilter and sort state

void TXLSWriteXLSXSheet::WriteSortState(const TXc12SortState& AState, xlsx::TCT_SortState& AElement) {
  // Serves the sheet's own sort state as well as the one inside an autofilter. The callers test
  // that there are conditions, as the range and flags here are set regardless.
  AElement.SetColumnSort(AState.ColumnSort());
  AElement.SetCaseSensitive(AState.CaseSensitive());
  // Together the two tests let through just the methods before x12smNone in the enumeration. None
  // itself and values beyond it, which name no method, leave the attribute out.
  if (AState.SortMethod() != x12smNone && AState.SortMethod() <= x12smNone)
    AElement.SetSortMethod(ModelToXLSX(AState.SortMethod()));
  AElement.SetRef(CellAreaToA1Text(AState.Ref()));
  for (int32_t i = 0; i < AState.SortConditions().Count(); ++i) {
    const TXc12SortCondition* condition = AState.SortConditions().Items(i);
    xlsx::TCT_SortCondition* out = AElement.SortConditionXpgList()->Add();
    out->SetDescending(condition->Descending());
    out->SetSortBy(ModelToXLSX(condition->SortBy()));
    out->SetRef(CellAreaToA1Text(condition->Ref()));
    out->SetCustomList(condition->CustomList());
    // Index 0 is a real format, the first one, so only a negative index means that the condition
    // has none.
    if (condition->DxfId() >= 0) out->SetDxfId(condition->DxfId());
    // The icon set and icon id belong to sorting by icon; for other conditions the values in the
    // model mean nothing and are left out.
    if (condition->SortBy() == x12sbIcon) {
      out->SetIconSet(ModelToXLSX(condition->IconSet()));
      out->SetIconId(condition->IconId());
    }
  }
}

// Fills in the range and then one element for each filter column. The test belonging to each kind
// of filter decides what the column's element receives.
void TXLSWriteXLSXSheet::WriteAutoFilter(const TXc12AutoFilter& AFilter, xlsx::TCT_AutoFilter& AElement) {
  AElement.SetRef(CellAreaToA1Text(AFilter.Ref()));
  for (int32_t i = 0; i < AFilter.FilterColumns().Count(); ++i) {
    const TXc12FilterColumn* column = AFilter.FilterColumns().Items(i);
    xlsx::TCT_FilterColumn* out = AElement.FilterColumnXpgList()->Add();
    // The id goes over as the model has it; it is not the loop index, because columns of the range
    // without a filter may have no entry in the list.
    out->SetColId(column->ColId());
    out->SetHiddenButton(column->HiddenButton());
    out->SetShowButton(column->ShowButton());
    // A filter column holds one kind of filter; the kinds that hold
    // nothing are left out.
    const TXc12Filters& filters = column->Filters();
    out->Filters()->SetBlank(filters.Blank());
    if (filters.CalendarType() != x12ctNone)
      out->Filters()->SetCalendarType(ModelToXLSX(filters.CalendarType()));
    for (int32_t f = 0; f < filters.Filter().Count(); ++f)
      out->Filters()->FilterXpgList()->Add()->SetVal(filters.Filter().Strings(f));
    // Date groups stand beside the plain values and are not an alternative to them: a column may
    // have some of both, and a cell passes when it matches one of either.
    for (int32_t g = 0; g < filters.DateGroupItems().Count(); ++g) {
      const TXc12DateGroupItem* item = filters.DateGroupItems().Items(g);
      xlsx::TCT_DateGroupItem* go = out->Filters()->DateGroupItemXpgList()->Add();
      go->SetYear(item->Year());
      go->SetMonth(item->Month());
      go->SetDay(item->Day());
      go->SetHour(item->Hour());
      go->SetMinute(item->Minute());
      go->SetSecond(item->Second());
      // The grouping tells how many of the parts above count: with a grouping by month, year and
      // month decide and the day and the time are ignored.
      go->SetDateTimeGrouping(ModelToXLSX(item->DateTimeGrouping()));
    }
    const TXc12Top10& top10 = column->Top10();
    // The model always has a top 10 object, so its presence says nothing; only the assigned flag
    // tells that it is a filter.
    if (top10.Assigned()) {
      out->Top10()->SetTop(top10.Top());
      out->Top10()->SetPercent(top10.Percent());
      out->Top10()->SetVal(top10.Val());
      out->Top10()->SetFilterVal(top10.FilterVal());
    }
    const TXc12CustomFilters& custom = column->CustomFilters();
    // An empty value marks a condition as not used. The second condition is looked at only when
    // the first is in use, and the choice between "and" and "or" matters only with both.
    if (!custom.Filter1().Val().empty()) {
      out->CustomFilters()->SetAnd_(custom.And_());
      xlsx::TCT_CustomFilter* first = out->CustomFilters()->CustomFilterXpgList()->Add();
      first->SetOperator_(ModelToXLSX(custom.Filter1().Operator()));
      first->SetVal(custom.Filter1().Val());
      if (!custom.Filter2().Val().empty()) {
        xlsx::TCT_CustomFilter* second = out->CustomFilters()->CustomFilterXpgList()->Add();
        second->SetOperator_(ModelToXLSX(custom.Filter2().Operator()));
        second->SetVal(custom.Filter2().Val());
      }
    }
    const TXc12DynamicFilter& dynamic = column->DynamicFilter();
    // The types up to x12dftM12 have a name in the format; a value beyond it means that the column
    // has no dynamic filter.
    if (dynamic.Type_() <= x12dftM12) {
      out->DynamicFilter()->SetType_(ModelToXLSX(dynamic.Type_()));
      out->DynamicFilter()->SetVal(dynamic.Val());
      out->DynamicFilter()->SetMaxVal(dynamic.MaxVal());
    }
    // The file names the format by its index among the differential formats, so the index has to
    // be the one under which the styles are saved. Without a format there is no colour filter.
    if (const TXc12DXF* dxf = column->ColorFilter().DXF()) {
      out->ColorFilter()->SetDxfId(dxf->Index());
      out->ColorFilter()->SetCellColor(column->ColorFilter().CellColor());
    }
    // Icon 0 is the first of its set, so only a negative id means that there is no icon filter.
    if (column->IconFilter().IconId() >= 0) {
      out->IconFilter()->SetIconSet(ModelToXLSX(column->IconFilter().IconSet()));
      out->IconFilter()->SetIconId(column->IconFilter().IconId());
    }
  }
  // This sort state lies inside the filter element and is apart from the sheet's own, which
  // WriteSheetSettings writes.
  if (AFilter.SortState().SortConditions().Count() > 0) WriteSortState(AFilter.SortState(), *AElement.SortState());
}

// ---------------------------------------------------------------------------
// Conditional formats

void TXLSWriteXLSXSheet::WriteCfvo(const TXc12Cfvo& ACfvo, xlsx::TCT_Cfvo& AElement) {
  // One threshold of a colour scale, data bar or icon set. Which thresholds are written at all is
  // decided by the caller.
  AElement.SetType_(ModelToXLSX(ACfvo.Type_()));
  AElement.SetVal(ACfvo.Val());
  AElement.SetGte(ACfvo.Gte());
}

// Writes one element for each format that has both areas and rules. Each rule first gets the
// attributes shared by the rule types, then its formulas and its extension id, and last the
// content of the three types that draw in the cell.
void TXLSWriteXLSXSheet::WriteConditionalFormatting(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement) {
  const TXc12ConditionalFormattings& formats = ASheet.ConditionalFormatting();
  for (int32_t i = 0; i < formats.Count(); ++i) {
    const TXc12ConditionalFormatting* format = formats.Items(i);
    if (format->SQRef().Count() == 0 || format->CfRules().Count() == 0) continue;  // applies to nothing
    // Added only after the test above, so that a format passed over leaves no empty element
    // behind.
    xlsx::TCT_ConditionalFormatting* out = AElement.ConditionalFormattingXpgList()->Add();
    out->SetPivot(format->Pivot());
    WriteSqref(format->SQRef(), *out->SqrefXpgList());
    for (int32_t r = 0; r < format->CfRules().Count(); ++r) {
      const TXc12CfRule* rule = format->CfRules().Items(r);
      xlsx::TCT_CfRule* ro = out->CfRuleXpgList()->Add();
      // The rule types up to x12ctAboveAverage can be named in the format. A value beyond it
      // leaves the attribute unset, as with the operator and the time period below.
      if (rule->Type_() <= x12ctAboveAverage) ro->SetType_(ModelToXLSX(rule->Type_()));
      // A rule may come without a format, as a colour scale does, since it draws by itself.
      // Otherwise the rule refers to the format by its index.
      if (rule->DXF()) ro->SetDxfId(rule->DXF()->Index());
      ro->SetPriority(rule->Priority());
      ro->SetStopIfTrue(rule->StopIfTrue());
      ro->SetAboveAverage(rule->AboveAverage());
      ro->SetPercent(rule->Percent());
      ro->SetBottom(rule->Bottom());
      if (rule->Operator() <= x12cfoEndsWith)
        ro->SetOperator_(ModelToXLSX(rule->Operator()));
      ro->SetText(rule->Text());
      if (rule->TimePeriod() <= x12tpNextWeek) ro->SetTimePeriod(ModelToXLSX(rule->TimePeriod()));
      ro->SetRank(static_cast<uint32_t>(std::max(rule->Rank(), 0)));
      ro->SetStdDev(rule->StdDev());
      ro->SetEqualAverage(rule->EqualAverage());
      // FormulaMaxCount gives the number of slots and not of formulas. Empty slots are passed over
      // and later ones move up: with slots 0 and 2 filled, two formula elements are written.
      for (int32_t f = 0; f < rule->FormulaMaxCount(); ++f)
        if (!rule->Formulas(f).empty()) ro->FormulaXpgList()->Add(rule->Formulas(f));
      if (!rule->ExtId().empty()) {
        // Builds extLst, ext and x14:id inside one another. The id ties this rule to its
        // counterpart in the sheet's extension list, where newer settings are kept, so it must go
        // over unchanged. The x14 prefix is declared on the ext element because the id element
        // below uses it.
        TXPGAnyElement* ext = ro->ExtLst()->Add(u"extLst")->Add(u"ext");
        ext->AddAttribute(u"uri", std::u16string(kXLSXCfRuleIdExtension));
        ext->AddAttribute(u"xmlns:x14", std::u16string(kXLSX2009Namespace));
        ext->Add(u"x14:id", rule->ExtId());
      }
      switch (rule->Type_()) {
        case x12ctColorScale: {
          const TXc12ColorScale& scale = rule->ColorScale();
          // Thresholds and colours are two separate lists that belong together by position, the
          // first colour to the first threshold, so neither may be reordered alone.
          for (int32_t c = 0; c < scale.Cfvos().Count(); ++c)
            WriteCfvo(*scale.Cfvos().Items(c), *ro->ColorScale()->CfvoXpgList()->Add());
          for (int32_t c = 0; c < scale.Colors().Count(); ++c)
            TXLSWriteXLSXStyles::WriteColor(scale.Colors().Items(c), *ro->ColorScale()->ColorXpgList()->Add());
          break;
        }
        case x12ctDataBar: {
          const TXc12DataBar& bar = rule->DataBar();
          // The lengths are percentages of the cell's width; negative ones are raised to 0 before
          // the cast to unsigned.
          ro->DataBar()->SetMinLength(static_cast<uint32_t>(std::max(bar.MinLength(), 0)));
          ro->DataBar()->SetMaxLength(static_cast<uint32_t>(std::max(bar.MaxLength(), 0)));
          ro->DataBar()->SetShowValue(bar.ShowValue());
          // A threshold without a value is left out unless it is the minimum or maximum, which are
          // worked out from the cells and need none. The first goes before the second because the
          // format tells the short and the long end of the bar apart by their order.
          if (!bar.Cfvo1().Val().empty() || bar.Cfvo1().Type_() == x12ctMin || bar.Cfvo1().Type_() == x12ctMax)
            WriteCfvo(bar.Cfvo1(), *ro->DataBar()->CfvoXpgList()->Add());
          if (!bar.Cfvo2().Val().empty() || bar.Cfvo2().Type_() == x12ctMin || bar.Cfvo2().Type_() == x12ctMax)
            WriteCfvo(bar.Cfvo2(), *ro->DataBar()->CfvoXpgList()->Add());
          TXLSWriteXLSXStyles::WriteColor(bar.Color(), *ro->DataBar()->Color());
          break;
        }
        case x12ctIconSet: {
          const TXc12IconSet& icons = rule->IconSet();
          // The name of the set also fixes how many icons there are, and the thresholds below are
          // expected in the same number and order.
          ro->IconSet()->SetIconSet(ModelToXLSX(icons.IconSet()));
          ro->IconSet()->SetShowValue(icons.ShowValue());
          ro->IconSet()->SetPercent(icons.Percent());
          ro->IconSet()->SetReverse(icons.Reverse());
          for (int32_t c = 0; c < icons.Cfvos().Count(); ++c)
            WriteCfvo(*icons.Cfvos().Items(c), *ro->IconSet()->CfvoXpgList()->Add());
          break;
        }
        // The other types are fully described by the attributes and formulas above.
        default: break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Printing

void TXLSWriteXLSXSheet::WritePageSetup(const TXc12PageSetup& ASetup, xlsx::TCT_PageSetup& AElement) {
  // Paper 0 is no paper: the element's default (letter) stands.
  if (ASetup.PaperSize() > 0) AElement.SetPaperSize(static_cast<uint32_t>(ASetup.PaperSize()));
  // A scale outside what the format allows (a .xls whose printer values
  // are marked not valid may hold anything) leaves the default.
  if (ASetup.Scale() >= 10 && ASetup.Scale() <= 400) AElement.SetScale(static_cast<uint32_t>(ASetup.Scale()));
  // The number is passed on even when it isn't used; the flag UseFirstPageNumber set further down
  // tells whether it counts.
  AElement.SetFirstPageNumber(static_cast<uint32_t>(ASetup.FirstPageNumber()));
  // 0 is kept and not treated as missing: for the format it means as many pages in that direction
  // as are needed. Only negative values are raised to it.
  AElement.SetFitToWidth(static_cast<uint32_t>(std::max(ASetup.FitToWidth(), 0)));
  AElement.SetFitToHeight(static_cast<uint32_t>(std::max(ASetup.FitToHeight(), 0)));
  AElement.SetPageOrder(ModelToXLSX(ASetup.PageOrder()));
  AElement.SetOrientation(ModelToXLSX(ASetup.Orientation()));
  AElement.SetUsePrinterDefaults(ASetup.UsePrinterDefaults());
  AElement.SetBlackAndWhite(ASetup.BlackAndWhite());
  AElement.SetDraft(ASetup.Draft());
  AElement.SetCellComments(ModelToXLSX(ASetup.CellComments()));
  AElement.SetUseFirstPageNumber(ASetup.UseFirstPageNumber());
  AElement.SetErrors_(ModelToXLSX(ASetup.Errors()));
  // Resolutions and the number of copies have no meaning at 0 or below, so the element's own
  // defaults stand then.
  if (ASetup.HorizontalDpi() > 0) AElement.SetHorizontalDpi(static_cast<uint32_t>(ASetup.HorizontalDpi()));
  if (ASetup.VerticalDpi() > 0) AElement.SetVerticalDpi(static_cast<uint32_t>(ASetup.VerticalDpi()));
  if (ASetup.Copies() > 0) AElement.SetCopies(static_cast<uint32_t>(ASetup.Copies()));
}

// The six distances go over without conversion, so the model has to hold them in the unit of the
// format, which is inches.
void TXLSWriteXLSXSheet::WritePageMargins(const TXc12PageMargins& AMargins, xlsx::TCT_PageMargins& AElement) {
  AElement.SetLeft(AMargins.Left());
  AElement.SetRight(AMargins.Right());
  AElement.SetTop(AMargins.Top());
  AElement.SetBottom(AMargins.Bottom());
  AElement.SetHeader(AMargins.Header());
  AElement.SetFooter(AMargins.Footer());
}

void TXLSWriteXLSXSheet::WritePrintOptions(const TXc12PrintOptions& AOptions, xlsx::TCT_PrintOptions& AElement) {
  CopyFromModel(AOptions, AElement);
}

void TXLSWriteXLSXSheet::WriteHeaderFooter(const TXc12HeaderFooter& AHeaderFooter, xlsx::TCT_HeaderFooter& AElement) {
  AElement.SetDifferentOddEven(AHeaderFooter.DifferentOddEven());
  AElement.SetDifferentFirst(AHeaderFooter.DifferentFirst());
  AElement.SetScaleWithDoc(AHeaderFooter.ScaleWithDoc());
  AElement.SetAlignWithMargins(AHeaderFooter.AlignWithMargins());
  // The texts for even pages are written whether or not odd and even pages differ;
  // DifferentOddEven decides if they are used.
  AElement.SetEvenHeader(AHeaderFooter.EvenHeader());
  AElement.SetEvenFooter(AHeaderFooter.EvenFooter());
  // With a different first page each text has its own place and goes over as it is, even when it
  // is empty: an empty first-page header is then a wish and not a gap to fill.
  if (AHeaderFooter.DifferentFirst()) {
    AElement.SetOddHeader(AHeaderFooter.OddHeader());
    AElement.SetOddFooter(AHeaderFooter.OddFooter());
    AElement.SetFirstHeader(AHeaderFooter.FirstHeader());
    AElement.SetFirstFooter(AHeaderFooter.FirstFooter());
    return;
  }
  // Without a different first page the first-page texts are no first-page
  // texts: a .xls has one header and one footer for every page and keeps
  // them there. They are the sheet's header and footer where it has no
  // other; written as first-page texts they would show on no page.
  const auto everyPage = [](const std::u16string& AOdd, const std::u16string& AFirst) {
    // The text for odd pages wins when both are there. With an empty odd text and a first-page
    // text of "&CPage &P", the latter is returned and becomes the header of every page.
    return AOdd.empty() ? AFirst : AOdd;
  };
  // Header and footer are chosen apart from each other, so the header may come from the first-page
  // text while the footer is the odd one. The first-page texts themselves are not written on this
  // path.
  AElement.SetOddHeader(everyPage(AHeaderFooter.OddHeader(), AHeaderFooter.FirstHeader()));
  AElement.SetOddFooter(everyPage(AHeaderFooter.OddFooter(), AHeaderFooter.FirstFooter()));
}

void TXLSWriteXLSXSheet::WritePageBreaks(const TXc12PageBreaks& ABreaks, xlsx::TCT_PageBreak& AElement) {
  // The element states the number of manual breaks apart from the list, which holds automatic ones
  // too: three breaks of which two are manual give 2.
  uint32_t manual = 0;
  for (int32_t i = 0; i < ABreaks.Count(); ++i) {
    const TXc12Break* brk = ABreaks.Items(i);
    xlsx::TCT_Break* out = AElement.BrkXpgList()->Add();
    // Position and extent are unsigned in the file; a negative value would become a huge row or
    // column in the cast, so it is raised to 0.
    out->SetId(static_cast<uint32_t>(std::max(brk->Id(), 0)));
    out->SetMin(static_cast<uint32_t>(std::max(brk->Min(), 0)));
    out->SetMax(static_cast<uint32_t>(std::max(brk->Max(), 0)));
    out->SetMan(brk->Man());
    out->SetPt(brk->Pt());
    if (brk->Man()) ++manual;
  }
  AElement.SetManualBreakCount(manual);
}

// ---------------------------------------------------------------------------
// The worksheet element

std::u16string TXLSWriteXLSXSheet::BackgroundId(const TXc12DataWorksheet& ASheet) const {
  // The id read with the sheet counts only while it still leads to a picture; in every other case
  // the result is empty, meaning no background.
  return RelatesTo(FContext.OPCSheet, ASheet.BackgroundRId(), {u"image"}) ? ASheet.BackgroundRId() : std::u16string();
}

// The one pass that fills the element for a sheet. Most groups with a list behind them are passed
// over when the list is empty, so that no empty element is asked for. FContext.OPCSheet has to be
// the part of this sheet by now, because the relationship ids are checked against it.
void TXLSWriteXLSXSheet::WriteSheetSettings(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement) {
  WriteSheetProperties(ASheet.SheetPr(), *AElement.SheetPr());

  // A sheet whose used area was never worked out (or is empty) is A1.
  const std::u16string dimension = CellAreaToA1Text(ASheet.Dimension());
  AElement.Dimension()->SetRef(dimension.empty() ? u"A1" : dimension);

  // An empty list of views is passed over, and the element is then left as it came.
  if (ASheet.SheetViews().Count() > 0) WriteSheetViews(ASheet, *AElement.SheetViews());

  WriteSheetFormat(ASheet, *AElement.SheetFormatPr());

  AElement.SheetCalcPr()->SetFullCalcOnLoad(ASheet.SheetCalcPr().FullCalcOnLoad());

  const TXc12SheetProtection& protection = ASheet.SheetProtection();
  CopyFromModel(protection, *AElement.SheetProtection());

  WriteProtectedRanges(ASheet, AElement);

  if (ASheet.Scenarios().Count() > 0) WriteScenarios(ASheet.Scenarios(), *AElement.Scenarios());

  const TXc12AutoFilter& filter = ASheet.Autofilter();
  // A filter that is switched on but has no criteria yet still has to be written, or the sheet
  // would lose its filter buttons; hence the second half of the test.
  if (filter.FilterColumns().Count() > 0 || filter.Active()) WriteAutoFilter(filter, *AElement.AutoFilter());
  // The state of a sort made on the sheet itself; a sort made through the autofilter is kept with
  // the filter.
  if (ASheet.SortState().SortConditions().Count() > 0) WriteSortState(ASheet.SortState(), *AElement.SortState());

  if (ASheet.DataConsolidate().DataRefs().Count() > 0)
    WriteDataConsolidate(ASheet.DataConsolidate(), *AElement.DataConsolidate());

  if (ASheet.CustomSheetViews().Count() > 0) WriteCustomSheetViews(ASheet, *AElement.CustomSheetViews());

  // Font 0 stands for no phonetic settings, and the type and alignment are then left out as well.
  if (ASheet.PhoneticPr().FontId() != 0) {
    AElement.PhoneticPr()->SetFontId(ASheet.PhoneticPr().FontId());
    AElement.PhoneticPr()->SetType_(ModelToXLSX(ASheet.PhoneticPr().Type()));
    AElement.PhoneticPr()->SetAlignment(ModelToXLSX(ASheet.PhoneticPr().Alignment()));
  }

  WriteConditionalFormatting(ASheet, AElement);

  if (ASheet.DataValidations().Count() > 0) WriteDataValidations(ASheet, *AElement.DataValidations());

  WritePrintOptions(ASheet.PrintOptions(), *AElement.PrintOptions());
  WritePageMargins(ASheet.PageMargins(), *AElement.PageMargins());
  WritePageSetup(ASheet.PageSetup(), *AElement.PageSetup());
  WriteHeaderFooter(ASheet.HeaderFooter(), *AElement.HeaderFooter());
  if (ASheet.RowBreaks().Count() > 0) WritePageBreaks(ASheet.RowBreaks(), *AElement.RowBreaks());
  if (ASheet.ColBreaks().Count() > 0) WritePageBreaks(ASheet.ColBreaks(), *AElement.ColBreaks());

  WritePropertiesErrorsAndTags(ASheet, AElement);

  // Noted in the context and not set in the element here. It is assigned for each sheet, also when
  // empty, so the id of the sheet before is never carried over.
  FContext.KeptPictureId = BackgroundId(ASheet);

  WriteEmbeddedObjects(ASheet, AElement);

  WriteWebPublishItems(ASheet, AElement);
}

void TXLSWriteXLSXSheet::WriteSheetProperties(const TXc12SheetPr& ASheetPr, xlsx::TCT_SheetPr& AElement) {
  CopyFromModel(ASheetPr, AElement);
  // The range is kept as numbers in the model and as text in the element, so it is set apart from
  // the general copy above.
  AElement.SetSyncRef(CellAreaToA1Text(ASheetPr.SyncRef()));
  // Writing an unassigned colour would give the tab a colour it never had, so the element isn't
  // touched then.
  if (ASheetPr.TabColor().ColorType != exctUnassigned)
    TXLSWriteXLSXStyles::WriteColor(ASheetPr.TabColor(), *AElement.TabColor());
  CopyFromModel(ASheetPr.OutlinePr(), *AElement.OutlinePr());
  CopyFromModel(ASheetPr.PageSetupPr(), *AElement.PageSetUpPr());
}

void TXLSWriteXLSXSheet::WriteSheetFormat(TXc12DataWorksheet& ASheet, xlsx::TCT_SheetFormatPr& AElement) {
  const TXc12SheetFormatPr& format = ASheet.SheetFormatPr();
  AElement.SetBaseColWidth(static_cast<uint32_t>(std::max(format.BaseColWidth(), 0)));
  // A width may stand in two places: the column list's own default comes first, then the one of
  // the format settings. Each must be finite and above 0, as infinity or NaN can't be written as a
  // number. If neither will do, the attribute is left unset.
  const double listWidth = ASheet.Columns().DefColWidth();
  if (std::isfinite(listWidth) && listWidth > 0)
    AElement.SetDefaultColWidth(listWidth);
  else if (std::isfinite(format.DefaultColWidth()) && format.DefaultColWidth() > 0)
    AElement.SetDefaultColWidth(format.DefaultColWidth());
  // Twips in the model; a sheet that never got a default height has the
  // standard one (rows of height 0 would vanish).
  const double rowHeight = format.DefaultRowHeight();
  // A twip is a twentieth of a point, so 300 becomes 15 and 255 becomes 12.75. The fallback of 15
  // is already in points and isn't divided.
  AElement.SetDefaultRowHeight(std::isfinite(rowHeight) && rowHeight > 0 ? rowHeight / 20 : 15);
  AElement.SetCustomHeight(format.CustomHeight());
  AElement.SetZeroHeight(format.ZeroHeight());
  AElement.SetThickTop(format.ThickTop());
  AElement.SetThickBottom(format.ThickBottom());
  AElement.SetOutlineLevelRow(format.OutlineLevelRow());
  AElement.SetOutlineLevelCol(format.OutlineLevelCol());
}

// The protected ranges element is asked for only inside the loop, so a sheet without ranges
// doesn't touch it.
void TXLSWriteXLSXSheet::WriteProtectedRanges(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement) {
  for (int32_t i = 0; i < ASheet.ProtectedRanges().Count(); ++i) {
    const TXc12ProtectedRange* range = ASheet.ProtectedRanges().Items(i);
    xlsx::TCT_ProtectedRange* out = AElement.ProtectedRanges()->ProtectedRangeXpgList()->Add();
    // The short password value and the newer set of algorithm, hash, salt and spin count are two
    // ways of protecting the same range. Both are passed on as they are held, and nothing is
    // computed here.
    out->SetPassword(range->Password());
    WriteSqref(range->Sqref(), *out->SqrefXpgList());
    out->SetName(range->Name());
    out->SetSecurityDescriptor(range->SecurityDescriptor());
    out->SetAlgorithmName(range->AlgorithmName());
    out->SetHashValue(range->HashValue());
    out->SetSaltValue(range->SaltValue());
    // The spin count belongs to the hash. A range with neither a hash nor a count gets no such
    // attribute, while a count of 0 beside a hash is stated, since the hash can only be checked
    // with the right count.
    if (!range->HashValue().empty() || range->SpinCount() != 0) out->SetSpinCount(range->SpinCount());
  }
}

// Writes each scenario with the cells it changes and the values it puts into them. The positions
// of the current and the last shown scenario count from 0 and are raised to 0 when negative.
void TXLSWriteXLSXSheet::WriteScenarios(const TXc12Scenarios& AScenarios, xlsx::TCT_Scenarios& AElement) {
  AElement.SetCurrent(static_cast<uint32_t>(std::max(AScenarios.Current(), 0)));
  AElement.SetShow(static_cast<uint32_t>(std::max(AScenarios.Show(), 0)));
  WriteSqref(AScenarios.Sqref(), *AElement.SqrefXpgList());
  for (int32_t i = 0; i < AScenarios.Count(); ++i) {
    const TXc12Scenario* scenario = AScenarios.Items(i);
    xlsx::TCT_Scenario* so = AElement.ScenarioXpgList()->Add();
    so->SetName(scenario->Name());
    so->SetLocked(scenario->Locked());
    so->SetHidden(scenario->Hidden());
    // Has to match the input cells added below; both come from the same list, and no cell is
    // passed over.
    so->SetCount_(static_cast<uint32_t>(scenario->InputCells().Count()));
    so->SetUser(scenario->User());
    so->SetComment(scenario->Comment());
    for (int32_t c = 0; c < scenario->InputCells().Count(); ++c) {
      const TXc12InputCell* cell = scenario->InputCells().Items(c);
      xlsx::TCT_InputCells* co = so->InputCellsXpgList()->Add();
      // A cell outside the sheet has no valid reference, yet the element must name one. It is
      // written as A1, which also keeps the number of cells equal to the count stated above.
      co->SetR(CellInSheetLimits(cell->Col(), cell->Row()) ? CellToA1Text(cell->Col(), cell->Row()) : u"A1");
      co->SetDeleted(cell->Deleted());
      co->SetUndone(cell->Undone());
      co->SetVal(cell->Val());
      // Number format 0 is the general one and doesn't need to be named.
      if (cell->NumFmtId() != 0) co->SetNumFmtId(static_cast<uint32_t>(cell->NumFmtId()));
    }
  }
}

void TXLSWriteXLSXSheet::WriteDataConsolidate(const TXc12DataConsolidate& AConsolidate,
                                              xlsx::TCT_DataConsolidate& AElement) {
  AElement.SetFunction_(ModelToXLSX(AConsolidate.Function()));
  AElement.SetLeftLabels(AConsolidate.LeftLabels());
  AElement.SetTopLabels(AConsolidate.TopLabels());
  AElement.SetLink(AConsolidate.Link());
  // Every reference in the list is written, so the full count is right; the test in the loop drops
  // only an id and never an entry.
  AElement.DataRefs()->SetCount_(static_cast<uint32_t>(AConsolidate.DataRefs().Count()));
  for (int32_t i = 0; i < AConsolidate.DataRefs().Count(); ++i) {
    const TXc12DataRef* ref = AConsolidate.DataRefs().Items(i);
    xlsx::TCT_DataRef* ro = AElement.DataRefs()->DataRefXpgList()->Add();
    ro->SetRef(CellAreaToA1Text(ref->Ref()));
    ro->SetName(ref->Name());
    ro->SetSheet(ref->Sheet());
    // Only a source in another workbook has such a relationship. When the id no longer leads to
    // one it is left out, and the range, name and sheet still describe the source.
    if (RelatesTo(FContext.OPCSheet, ref->RId(), {u"externalLinkPath"})) ro->SetR_Id(ref->RId());
  }
}

// Writes each validation and warns about each list it had to shorten. The position of the prompt
// window is raised to 0 when negative.
void TXLSWriteXLSXSheet::WriteDataValidations(TXc12DataWorksheet& ASheet, xlsx::TCT_DataValidations& AElement) {
  const TXc12DataValidations& validations = ASheet.DataValidations();
  AElement.SetDisablePrompts(validations.DisablePrompts());
  AElement.SetXWindow(static_cast<uint32_t>(std::max(validations.XWindow(), 0)));
  AElement.SetYWindow(static_cast<uint32_t>(std::max(validations.YWindow(), 0)));
  AElement.SetCount_(static_cast<uint32_t>(validations.Count()));
  for (int32_t i = 0; i < validations.Count(); ++i) {
    const TXc12DataValidation* dv = validations.Items(i);
    xlsx::TCT_DataValidation* vo = AElement.DataValidationXpgList()->Add();
    vo->SetType_(ModelToXLSX(dv->Type_()));
    vo->SetErrorStyle(ModelToXLSX(dv->ErrorStyle()));
    vo->SetImeMode(ModelToXLSX(dv->ImeMode()));
    vo->SetOperator_(ModelToXLSX(dv->Operator_()));
    vo->SetAllowBlank(dv->AllowBlank());
    // In the file format a true value hides the arrow of a list, contrary to what the name
    // suggests. The flag goes over as it stands and is not turned round.
    vo->SetShowDropDown(dv->ShowDropDown());
    vo->SetShowInputMessage(dv->ShowInputMessage());
    vo->SetShowErrorMessage(dv->ShowErrorMessage());
    vo->SetErrorTitle(dv->ErrorTitle());
    vo->SetError(dv->Error());
    vo->SetPromptTitle(dv->PromptTitle());
    vo->SetPrompt(dv->Prompt());
    WriteSqref(dv->Sqref(), *vo->SqrefXpgList());
    // Declared for each validation, because only lists go through the function that sets it; for
    // other types it has to stay false.
    bool shortened = false;
    // The type has to be tested here: a custom formula may also begin and end with a quote, and
    // cutting it like a list would change what it computes.
    vo->SetFormula1(dv->Type_() == x12dvtList ? WriteSheetValidationList(dv->Formula1(), shortened)
                                              : dv->Formula1());
    // The model keeps the full list and only the written text is shorter, so each further save
    // warns again. The areas are named so that the user can find the cells.
    if (shortened)
      FContext.Manager->Errors()->Warning(
          u"Sheet \"" + ASheet.Name() + u"\": the list of the validation of " + dv->Sqref().DelimitedText() +
              u" is longer than 255 characters; only its first items are written",
          kWarnLongValidationList);
    // The second formula serves conditions with two limits, such as "between"; a list has no use
    // for it, so it is never shortened.
    vo->SetFormula2(dv->Formula2());
  }
}

// The sheet's custom properties, the errors it ignores and its smart tags.
void TXLSWriteXLSXSheet::WritePropertiesErrorsAndTags(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement) {
  // Items naming a part by relationship id are written only when that part
  // was kept under its id: the binary OLE-object parts (oleObject*.bin)
  // are not carried through, and an id that names nothing, or names
  // another part, would make the package unreadable.
  for (int32_t i = 0; i < ASheet.CustomProperties().Count(); ++i) {
    const TXc12CustomProperty* property = ASheet.CustomProperties().Items(i);
    // The value of a custom property lies in its part, so without the part nothing worth writing
    // is left and the whole entry is passed over.
    if (!RelatesTo(FContext.OPCSheet, property->RId(), {u"customProperty"})) continue;
    xlsx::TCT_CustomProperty* out = AElement.CustomProperties()->CustomPrXpgList()->Add();
    out->SetName(property->Name());
    out->SetR_Id(property->RId());
  }

  for (int32_t i = 0; i < ASheet.IgnoredErrors().Count(); ++i) {
    const TXc12IgnoredError* ignored = ASheet.IgnoredErrors().Items(i);
    xlsx::TCT_IgnoredError* out = AElement.IgnoredErrors()->IgnoredErrorXpgList()->Add();
    // The areas tell where the errors are ignored and the flags below which kinds; each entry
    // stands for itself, and areas may appear in several.
    WriteSqref(ignored->Sqref(), *out->SqrefXpgList());
    out->SetEvalError(ignored->EvalError());
    out->SetTwoDigitTextYear(ignored->TwoDigitTextYear());
    out->SetNumberStoredAsText(ignored->NumberStoredAsText());
    out->SetFormula(ignored->Formula());
    out->SetFormulaRange(ignored->FormulaRange());
    out->SetUnlockedFormula(ignored->UnlockedFormula());
    out->SetEmptyCellReference(ignored->EmptyCellReference());
    out->SetListDataValidation(ignored->ListDataValidation());
    out->SetCalculatedColumn(ignored->CalculatedColumn());
  }

  // Three levels are written: the cell, the tags on it, and the key and value pairs of each tag.
  // The order on each level is that of the model.
  for (int32_t i = 0; i < ASheet.SmartTags().Count(); ++i) {
    const TXc12CellSmartTags* tags = ASheet.SmartTags().Items(i);
    xlsx::TCT_CellSmartTags* out = AElement.SmartTags()->CellSmartTagsXpgList()->Add();
    out->SetR(CellText(tags->Ref()));
    for (int32_t t = 0; t < tags->Count(); ++t) {
      const TXc12CellSmartTag* tag = tags->Items(t);
      xlsx::TCT_CellSmartTag* to = out->CellSmartTagXpgList()->Add();
      // The type is a position in the workbook's list of smart tag types, so a negative one is
      // raised to 0 before the cast.
      to->SetType_(static_cast<uint32_t>(std::max(tag->Type_(), 0)));
      to->SetDeleted(tag->Deleted());
      to->SetXmlBased(tag->XmlBased());
      for (int32_t p = 0; p < tag->Count(); ++p) {
        xlsx::TCT_CellSmartTagPr* prop = to->CellSmartTagPrXpgList()->Add();
        prop->SetKey(tag->Items(p)->Key());
        prop->SetVal(tag->Items(p)->Val());
      }
    }
  }
}

// Writes the OLE objects and then the controls. Each is tied to the sheet by two ids, the
// relationship to its part and the shape that shows it; both are checked against a kept block
// before that block is used again.
void TXLSWriteXLSXSheet::WriteEmbeddedObjects(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement) {
  // An object read in alternate content is written back in it whole, with
  // its properties and anchor; else in its plain form.
  for (int32_t i = 0; i < ASheet.OleObjects().Count(); ++i) {
    const TXc12OleObject* object = ASheet.OleObjects().Items(i);
    // An object is held either as an OLE binary or as a whole document, a package, so both kinds
    // are accepted. This test also makes sure that the sheet item WrappedFits uses isn't null.
    if (!RelatesTo(FContext.OPCSheet, object->RId(), {u"oleObject", u"package"})) continue;
    xlsx::TCT_OleObjects* list = AElement.OleObjects();
    if (const TXPGAnyElement* block = object->AlternateContent();
        block && WrappedFits(*block, FContext.OPCSheet, u"oleObject", object->ShapeId(), object->RId())) {
      // The count of plain objects so far is the block's place among them. After one plain object
      // the block is added at 1, so it comes before the next plain one and the order of the model
      // is kept.
      list->AddWrapped(list->OleObjectXpgList()->Count(), block);
      continue;
    }
    // Reached without a block, or with one that no longer fits. The object stays usable, though
    // what only the block held, such as its anchor, isn't written.
    xlsx::TCT_OleObject* out = list->OleObjectXpgList()->Add();
    out->SetProgId(object->ProgId());
    out->SetDvAspect(ModelToXLSX(object->DvAspect()));
    out->SetLink(object->Link());
    out->SetOleUpdate(ModelToXLSX(object->OleUpdate()));
    out->SetAutoLoad(object->AutoLoad());
    // The number has to be that of the object's shape in the sheet's VML drawing; a negative one
    // is raised to 0.
    out->SetShapeId(static_cast<uint32_t>(std::max(object->ShapeId(), 0)));
    out->SetR_Id(object->RId());
  }

  // A form control (its part holds its properties) exists only in
  // alternate content; an ActiveX control may stand plainly.
  for (int32_t i = 0; i < ASheet.Controls().Count(); ++i) {
    const TXc12Control* control = ASheet.Controls().Items(i);
    xlsx::TCT_Controls* list = AElement.Controls();
    // The order of the tests matters: RelatesTo answers false for a null sheet item, so
    // WrappedFits is reached only with a valid one. Both kinds of control part are allowed here,
    // as a block may hold either.
    if (const TXPGAnyElement* block = control->AlternateContent();
        block && RelatesTo(FContext.OPCSheet, control->RId(), {u"control", u"ctrlProp"}) &&
        WrappedFits(*block, FContext.OPCSheet, u"control", control->ShapeId(), control->RId())) {
      list->AddWrapped(list->ControlXpgList()->Count(), block);
      continue;
    }
    // Narrower than the test above: a form control, whose part is a ctrlProp, can't stand plainly,
    // so without a fitting block it is passed over.
    if (!RelatesTo(FContext.OPCSheet, control->RId(), {u"control"})) continue;
    xlsx::TCT_Control* out = list->ControlXpgList()->Add();
    out->SetShapeId(static_cast<uint32_t>(std::max(control->ShapeId(), 0)));
    out->SetR_Id(control->RId());
    out->SetName(control->Name());
  }
}

// Each item describes a piece of the sheet saved as a web page: what is published, where it goes
// and whether this is repeated on saving.
void TXLSWriteXLSXSheet::WriteWebPublishItems(TXc12DataWorksheet& ASheet, xlsx::TCT_Worksheet& AElement) {
  for (int32_t i = 0; i < ASheet.WebPublishItems().Count(); ++i) {
    const TXc12WebPublishItem* item = ASheet.WebPublishItems().Items(i);
    xlsx::TCT_WebPublishItem* out = AElement.WebPublishItems()->WebPublishItemXpgList()->Add();
    out->SetId(static_cast<uint32_t>(std::max(item->Id(), 0)));
    out->SetDivId(item->DivId());
    out->SetSourceType(ModelToXLSX(item->SourceType()));
    out->SetSourceRef(CellAreaToA1Text(item->SourceRef()));  // unset: not written
    out->SetSourceObject(item->SourceObject());
    out->SetDestinationFile(item->DestinationFile());
    out->SetTitle(item->Title());
    out->SetAutoRepublish(item->AutoRepublish());
  }
  // The count is set after the loop and only when there are items, so a sheet without any leaves
  // the element untouched.
  if (ASheet.WebPublishItems().Count() > 0)
    AElement.WebPublishItems()->SetCount_(static_cast<uint32_t>(ASheet.WebPublishItems().Count()));
}

}  // namespace xls
