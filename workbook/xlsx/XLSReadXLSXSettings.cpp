// The settings of a worksheet part into the sheet's data: properties, used
// area (from the cells), views with panes and selections, default sizes, protection,
// autofilter and sort state, and the print settings.

#include "workbook/xlsx/XLSReadXLSXSettings.h"

#include <algorithm>
#include <cmath>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "gen/workbook/xlsx/XpgXLSXWorksheetMaps.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSXStyles.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

namespace {

// A cell reference as a one-cell area; unset (all -1) when empty or no cell.
TXLSCellArea CellOfText(std::u16string_view AText) {
  // Col1 of -1 is the mark of "no area"; the readers below test Col1 >= 0 before they add an area
  // to a list.
  TXLSCellArea area{-1, -1, -1, -1};
  int32_t col = 0, row = 0;
  // The conversion writes to col and row, not to the area, so a text that fails to parse leaves
  // the area at -1 throughout. A good one gives an area whose two corners are the same cell.
  if (!AText.empty() && A1TextToCell(AText, col, row)) area = CellAreaOfCell(col, row);
  return area;
}

// Turns a range text into an area, with the same unset value of four -1s for an empty or
// unreadable text. Callers storing a single ref keep that unset value; callers filling a list drop
// it.
TXLSCellArea AreaOfText(std::u16string_view AText) {
  TXLSCellArea area{-1, -1, -1, -1};
  // The conversion works directly on area, so a failure resets it as a whole; otherwise a
  // half-converted text could pass the Col1 test.
  if (!AText.empty() && !A1TextToCellArea(AText, area)) area = {-1, -1, -1, -1};
  return area;
}

// The parameter is 64 bits wide so that an unsigned 32-bit value arrives at its true size. With a
// range of 0 to INT32_MAX, 4294967295 gives 2147483647, where a plain cast would give -1. ALow
// must not exceed AHigh, as std::clamp requires.
int32_t ClampInt(int64_t AValue, int32_t ALow, int32_t AHigh) {
  return static_cast<int32_t>(std::clamp<int64_t>(AValue, ALow, AHigh));
}

// Replaces NaN and the infinities by the default and passes other values on. It has to run before
// std::clamp: comparisons with NaN are false, so a clamp alone would let NaN through.
double FiniteOr(double AValue, double ADefault) { return std::isfinite(AValue) ? AValue : ADefault; }

// The areas of an sqref list; texts that are no area are skipped.
void ReadSqref(const TStringXpgList& AList, TBaseCellAreas& ATarget) {
  // Areas are added to what the target already holds; nothing is cleared here. From the texts
  // "A1:B2", "?" and "C3" the target gains two areas, in list order.
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TXLSCellArea area = AreaOfText(AList.Items(i));
    if (area.Col1 >= 0) ATarget.Add(area);
  }
}

}  // namespace

// Carries the parsed worksheet element over to the sheet model, group by group. Most groups are
// copied only when their element is Available(), so the model keeps its own defaults for what the
// file leaves out. The cells must already be in the sheet, since the used area is computed from
// them first. Colours and differential formats go through FStyles, which therefore has to be
// filled before this runs.
void TXLSXReadSheetSettings::ReadSheetSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  // The used area is what the cells hold: a recorded dimension that is too
  // small (files in the wild have them) would hide cells from whoever
  // walks the used area.
  ASheet.Cells().CalcDimensions();

  if (AWs.SheetPr()->Available()) {
    const xlsx::TCT_SheetPr& pr = *AWs.SheetPr();
    TXc12SheetPr& target = ASheet.SheetPr();
    CopyToModel(pr, target);
    // Set apart from CopyToModel because the file holds text and the model an area; a missing or
    // unreadable reference becomes the unset area.
    target.SetSyncRef(AreaOfText(pr.SyncRef()));
    if (pr.TabColor()->Available()) target.SetTabColor(FStyles.ReadColor(*pr.TabColor()));
    if (pr.OutlinePr()->Available()) {
      CopyToModel(*pr.OutlinePr(), target.OutlinePr());
    }
    if (pr.PageSetUpPr()->Available()) {
      CopyToModel(*pr.PageSetUpPr(), target.PageSetupPr());
    }
  }

  if (AWs.SheetViews()->Available()) ReadSheetViews(*AWs.SheetViews(), ASheet.SheetViews());

  if (AWs.SheetFormatPr()->Available()) {
    const xlsx::TCT_SheetFormatPr& fpr = *AWs.SheetFormatPr();
    TXc12SheetFormatPr& format = ASheet.SheetFormatPr();
    format.SetBaseColWidth(ClampInt(fpr.BaseColWidth(), 0, 255));
    // Without the attribute neither default width is touched. When it is given, the same clamped
    // value goes to the sheet format and to the columns, and the two must stay equal, so change
    // them together.
    if (fpr.HasDefaultColWidth()) {
      const double width = std::clamp(FiniteOr(fpr.DefaultColWidth(), 0), 0.0, 255.0);
      format.SetDefaultColWidth(width);
      ASheet.Columns().SetDefColWidth(width);
    }
    // Points in the file, twips in the model.
    const double height = FiniteOr(fpr.DefaultRowHeight(), 15);
    // The clamp works in points, before the scaling: 15 points become 300 twips, and 500 points
    // are cut to 409 and stored as 8180. A height that is not finite counts as 15 points.
    format.SetDefaultRowHeight(std::clamp(height, 0.0, 409.0) * 20);
    format.SetCustomHeight(fpr.CustomHeight());
    format.SetZeroHeight(fpr.ZeroHeight());
    format.SetThickTop(fpr.ThickTop());
    format.SetThickBottom(fpr.ThickBottom());
    // Outline levels are held within 0 to 7, so a level of 9 is stored as 7 and a negative one as
    // 0.
    format.SetOutlineLevelRow(std::clamp(fpr.OutlineLevelRow(), 0, 7));
    format.SetOutlineLevelCol(std::clamp(fpr.OutlineLevelCol(), 0, 7));
  }

  if (AWs.SheetCalcPr()->Available()) ASheet.SheetCalcPr().SetFullCalcOnLoad(AWs.SheetCalcPr()->FullCalcOnLoad());

  if (AWs.SheetProtection()->Available()) {
    CopyToModel(*AWs.SheetProtection(), ASheet.SheetProtection());
  }

  // This call and the next have no Available() test. Both methods walk a list, and rely on an
  // absent element still giving a list, one with no items.
  ReadProtectedRanges(AWs, ASheet);
  ReadScenarios(AWs, ASheet);

  if (AWs.AutoFilter()->Available()) ReadAutoFilter(*AWs.AutoFilter(), ASheet.Autofilter());
  if (AWs.SortState()->Available()) ReadSortState(*AWs.SortState(), ASheet.SortState());

  if (AWs.DataConsolidate()->Available()) {
    const xlsx::TCT_DataConsolidate& dc = *AWs.DataConsolidate();
    TXc12DataConsolidate& target = ASheet.DataConsolidate();
    // XLSXToModel picks its conversion by the type of the argument, so the same call serves the
    // different enumerations throughout this reader.
    target.SetFunction(XLSXToModel(dc.Function_()));
    target.SetLeftLabels(dc.LeftLabels());
    target.SetTopLabels(dc.TopLabels());
    target.SetLink(dc.Link());
    const auto& refs = *dc.DataRefs()->DataRefXpgList();
    for (int32_t i = 0; i < refs.Count(); ++i) {
      const xlsx::TCT_DataRef& r = *refs.Items(i);
      TXc12DataRef& ref = *target.DataRefs().Add();
      // A source whose ref is empty or no range still gets its entry, with the unset area, so that
      // its name, sheet and relationship id are not lost.
      ref.SetRef(AreaOfText(r.Ref()));
      ref.SetName(r.Name());
      ref.SetSheet(r.Sheet());
      ref.SetRId(r.R_Id());
    }
  }
  if (AWs.CustomSheetViews()->Available()) ReadCustomSheetViews(*AWs.CustomSheetViews(), ASheet.CustomSheetViews());
  if (AWs.PhoneticPr()->Available()) {
    const xlsx::TCT_PhoneticPr& ph = *AWs.PhoneticPr();
    // Font ids are limited to the non-negative half of int32_t, the type the model is given; the
    // same limits are used below for other counts and ids.
    ASheet.PhoneticPr().SetFontId(ClampInt(ph.FontId(), 0, INT32_MAX));
    ASheet.PhoneticPr().SetType(XLSXToModel(ph.Type_()));
    ASheet.PhoneticPr().SetAlignment(XLSXToModel(ph.Alignment()));
  }
  // A sheet can hold several of these elements; each becomes a format of its own in the model, in
  // document order, and none are merged.
  const auto& formats = *AWs.ConditionalFormattingXpgList();
  for (int32_t i = 0; i < formats.Count(); ++i) ReadConditionalFormatting(*formats.Items(i), ASheet);

  if (AWs.DataValidations()->Available()) {
    const xlsx::TCT_DataValidations& dvs = *AWs.DataValidations();
    TXc12DataValidations& target = ASheet.DataValidations();
    target.SetDisablePrompts(dvs.DisablePrompts());
    target.SetXWindow(ClampInt(dvs.XWindow(), 0, INT32_MAX));
    target.SetYWindow(ClampInt(dvs.YWindow(), 0, INT32_MAX));
    const auto& list = *dvs.DataValidationXpgList();
    for (int32_t i = 0; i < list.Count(); ++i) {
      const xlsx::TCT_DataValidation& v = *list.Items(i);
      // The entry is made before its areas are known, so a validation whose sqref yields no usable
      // area is still added with its other settings.
      TXc12DataValidation& dv = *target.AddDV();
      dv.SetType_(XLSXToModel(v.Type_()));
      dv.SetErrorStyle(XLSXToModel(v.ErrorStyle()));
      dv.SetImeMode(XLSXToModel(v.ImeMode()));
      dv.SetOperator_(XLSXToModel(v.Operator_()));
      dv.SetAllowBlank(v.AllowBlank());
      dv.SetShowDropDown(v.ShowDropDown());
      dv.SetShowInputMessage(v.ShowInputMessage());
      dv.SetShowErrorMessage(v.ShowErrorMessage());
      dv.SetErrorTitle(v.ErrorTitle());
      dv.SetError(v.Error());
      dv.SetPromptTitle(v.PromptTitle());
      dv.SetPrompt(v.Prompt());
      const TStringXpgList& sqref = *v.SqrefXpgList();
      for (int32_t a = 0; a < sqref.Count(); ++a) {
        const TXLSCellArea area = AreaOfText(sqref.Items(a));
        if (area.Col1 >= 0) dv.Sqref().Add(area);
      }
      // Both formulas are handed over as the text in the file; nothing is parsed or checked at
      // this point.
      dv.SetFormula1(v.Formula1());
      dv.SetFormula2(v.Formula2());
    }
  }

  if (AWs.PrintOptions()->Available()) ReadPrintOptions(*AWs.PrintOptions(), ASheet.PrintOptions());
  if (AWs.PageMargins()->Available()) ReadPageMargins(*AWs.PageMargins(), ASheet.PageMargins());
  // The last argument asks for the printer settings part to be loaded along with the page setup.
  if (AWs.PageSetup()->Available()) ReadPageSetup(*AWs.PageSetup(), ASheet.PageSetup(), true);
  if (AWs.HeaderFooter()->Available()) ReadHeaderFooter(*AWs.HeaderFooter(), ASheet.HeaderFooter());
  // Row and column breaks have the same element type, so one reader fills both lists; only the
  // target differs.
  if (AWs.RowBreaks()->Available()) ReadPageBreaks(*AWs.RowBreaks(), ASheet.RowBreaks());
  if (AWs.ColBreaks()->Available()) ReadPageBreaks(*AWs.ColBreaks(), ASheet.ColBreaks());
  ReadSheetObjectSettings(AWs, ASheet);
}

// Adds one model range for each element. The password, hash, salt and spin count are carried over
// as they stand: nothing here computes a hash or compares one, and the algorithm name is not
// looked at.
void TXLSXReadSheetSettings::ReadProtectedRanges(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  const auto& ranges = *AWs.ProtectedRanges()->ProtectedRangeXpgList();
  for (int32_t i = 0; i < ranges.Count(); ++i) {
    const xlsx::TCT_ProtectedRange& r = *ranges.Items(i);
    TXc12ProtectedRange& range = *ASheet.ProtectedRanges().Add();
    range.SetPassword(r.Password());
    // Texts that are no area are dropped, but the range itself stays, with its name and password
    // fields.
    ReadSqref(*r.SqrefXpgList(), range.Sqref());
    range.SetName(r.Name());
    range.SetSecurityDescriptor(r.SecurityDescriptor());
    range.SetAlgorithmName(r.AlgorithmName());
    range.SetHashValue(r.HashValue());
    range.SetSaltValue(r.SaltValue());
    range.SetSpinCount(r.SpinCount());
  }
}

// Copies the sheet's scenarios with their input cells. The settings of the group are written only
// if there is at least one scenario to go with them.
void TXLSXReadSheetSettings::ReadScenarios(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  const xlsx::TCT_Scenarios& sc = *AWs.Scenarios();
  const auto& list = *sc.ScenarioXpgList();
  // With no scenario in the list the model's scenarios stay untouched, even if the element carries
  // current, show or sqref values.
  if (list.Count() == 0) return;
  TXc12Scenarios& target = ASheet.Scenarios();
  target.SetCurrent(ClampInt(sc.Current(), 0, INT32_MAX));
  target.SetShow(ClampInt(sc.Show(), 0, INT32_MAX));
  ReadSqref(*sc.SqrefXpgList(), target.Sqref());
  for (int32_t i = 0; i < list.Count(); ++i) {
    const xlsx::TCT_Scenario& s = *list.Items(i);
    TXc12Scenario& scenario = *target.Add();
    scenario.SetName(s.Name());
    scenario.SetLocked(s.Locked());
    scenario.SetHidden(s.Hidden());
    scenario.SetUser(s.User());
    scenario.SetComment(s.Comment());
    const auto& cells = *s.InputCellsXpgList();
    for (int32_t c = 0; c < cells.Count(); ++c) {
      const xlsx::TCT_InputCells& ic = *cells.Items(c);
      // The cell reference is given to Add when the input cell is made, as text from the file; the
      // remaining values are set on the object it returns.
      TXc12InputCell& cell = *scenario.InputCells().Add(ic.R());
      cell.SetDeleted(ic.Deleted());
      cell.SetUndone(ic.Undone());
      cell.SetVal(ic.Val());
      cell.SetNumFmtId(ClampInt(ic.NumFmtId(), 0, INT32_MAX));
    }
    // The count is taken from the cells just added, not from the file, so it cannot disagree with
    // the list. This has to stay after the loop.
    scenario.SetCount(scenario.InputCells().Count());
  }
}

// Reads the remaining lists of the sheet: custom properties, cell watches, ignored errors, smart
// tags and web publish items. The loops need no Available() test as long as an absent element
// gives an empty list, and entries are appended in document order.
void TXLSXReadSheetSettings::ReadSheetObjectSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  const auto& properties = *AWs.CustomProperties()->CustomPrXpgList();
  for (int32_t i = 0; i < properties.Count(); ++i) {
    TXc12CustomProperty& property = *ASheet.CustomProperties().Add();
    property.SetName(properties.Items(i)->Name());
    // Only the relationship id is stored; the part it refers to is not opened here.
    property.SetRId(properties.Items(i)->R_Id());
  }

  // Read only: a saved sheet has no cell watches.
  const auto& watches = *AWs.CellWatches()->CellWatchXpgList();
  for (int32_t i = 0; i < watches.Count(); ++i) ASheet.CellWatches().Add(watches.Items(i)->R());

  const auto& ignored = *AWs.IgnoredErrors()->IgnoredErrorXpgList();
  for (int32_t i = 0; i < ignored.Count(); ++i) {
    const xlsx::TCT_IgnoredError& e = *ignored.Items(i);
    TXc12IgnoredError& error = *ASheet.IgnoredErrors().Add();
    // The flags below apply to these areas. An entry is kept even when none of its texts can be
    // read as an area.
    ReadSqref(*e.SqrefXpgList(), error.Sqref());
    error.SetEvalError(e.EvalError());
    error.SetTwoDigitTextYear(e.TwoDigitTextYear());
    error.SetNumberStoredAsText(e.NumberStoredAsText());
    error.SetFormula(e.Formula());
    error.SetFormulaRange(e.FormulaRange());
    error.SetUnlockedFormula(e.UnlockedFormula());
    error.SetEmptyCellReference(e.EmptyCellReference());
    error.SetListDataValidation(e.ListDataValidation());
    error.SetCalculatedColumn(e.CalculatedColumn());
  }

  // The test is on the number of cells, not on Available(), so an element without any cell tags
  // does not touch the model either.
  if (AWs.SmartTags()->CellSmartTagsXpgList()->Count() > 0) ReadSmartTags(*AWs.SmartTags(), ASheet.SmartTags());

  const auto& items = *AWs.WebPublishItems()->WebPublishItemXpgList();
  for (int32_t i = 0; i < items.Count(); ++i) {
    const xlsx::TCT_WebPublishItem& w = *items.Items(i);
    TXc12WebPublishItem& item = *ASheet.WebPublishItems().Add();
    item.SetId(ClampInt(w.Id(), 0, INT32_MAX));
    item.SetDivId(w.DivId());
    item.SetSourceType(XLSXToModel(w.SourceType()));
    // An item whose source is not a cell range has no usable text here and gets the unset area;
    // the source object is stored separately.
    item.SetSourceRef(AreaOfText(w.SourceRef()));
    item.SetSourceObject(w.SourceObject());
    item.SetDestinationFile(w.DestinationFile());
    item.SetTitle(w.Title());
    item.SetAutoRepublish(w.AutoRepublish());
  }
}

// Walks three nested levels: cells, the tags of a cell, and the key and value pairs of a tag. Each
// level adds its model object first and then fills it through the pointer Add returned.
void TXLSXReadSheetSettings::ReadSmartTags(const xlsx::TCT_SmartTags& ATags, TXc12SmartTags& ATarget) {
  const auto& cells = *ATags.CellSmartTagsXpgList();
  for (int32_t i = 0; i < cells.Count(); ++i) {
    const xlsx::TCT_CellSmartTags& c = *cells.Items(i);
    TXc12CellSmartTags& tags = *ATarget.Add();
    // The reference text goes straight to the model's own reference object, not through
    // CellOfText, so the unset area of -1s plays no part here.
    tags.Ref().SetAsString(c.R());
    const auto& list = *c.CellSmartTagXpgList();
    for (int32_t t = 0; t < list.Count(); ++t) {
      const xlsx::TCT_CellSmartTag& s = *list.Items(t);
      TXc12CellSmartTag& tag = *tags.Add();
      tag.SetType_(ClampInt(s.Type_(), 0, INT32_MAX));
      tag.SetDeleted(s.Deleted());
      tag.SetXmlBased(s.XmlBased());
      const auto& properties = *s.CellSmartTagPrXpgList();
      for (int32_t p = 0; p < properties.Count(); ++p) {
        TXc12CellSmartTagPr& property = *tag.Add();
        property.SetKey(properties.Items(p)->Key());
        property.SetVal(properties.Items(p)->Val());
      }
    }
  }
}

namespace {

// A pivot selection with its pivot area. Fields and positions the element
// does not give stay -1 (0 is the first field); the references' fields are
// unsigned in the file, the data field (-2) among them as 4294967294, and
// are held bit for bit, as the indices of their items are.
void ReadPivotSelection(const xlsx::TCT_PivotSelection& AElement, TXc12PivotSelection& ATarget) {
  ATarget.SetPane(XLSXToModel(AElement.Pane()));
  ATarget.SetShowHeader(AElement.ShowHeader());
  ATarget.SetLabel_(AElement.Label_());
  ATarget.SetData(AElement.Data());
  ATarget.SetExtendable(AElement.Extendable());
  ATarget.SetCount(ClampInt(AElement.Count_(), 0, INT32_MAX));
  ATarget.SetAxis(XLSXToModel(AElement.Axis()));
  ATarget.SetDimension(ClampInt(AElement.Dimension(), 0, INT32_MAX));
  ATarget.SetStart(ClampInt(AElement.Start(), 0, INT32_MAX));
  ATarget.SetMin(ClampInt(AElement.Min(), 0, INT32_MAX));
  ATarget.SetMax(ClampInt(AElement.Max(), 0, INT32_MAX));
  ATarget.SetActiveRow(ClampInt(AElement.ActiveRow(), 0, INT32_MAX));
  ATarget.SetActiveCol(ClampInt(AElement.ActiveCol(), 0, INT32_MAX));
  ATarget.SetPreviousRow(ClampInt(AElement.PreviousRow(), 0, INT32_MAX));
  ATarget.SetPreviousCol(ClampInt(AElement.PreviousCol(), 0, INT32_MAX));
  ATarget.SetClick(ClampInt(AElement.Click(), 0, INT32_MAX));
  ATarget.SetRId(AElement.R_Id());
  const xlsx::TCT_PivotArea& a = *AElement.PivotArea();
  // Everything below belongs to the pivot area; without that element the selection keeps the area
  // it was made with.
  if (!a.Available()) return;
  TXc12PivotArea& area = ATarget.PivotArea();
  // Whether the attribute was given is asked for explicitly, because the number alone cannot tell
  // a missing field from field 0.
  area.SetField(a.HasField() ? a.Field() : -1);
  area.SetType_(XLSXToModel(a.Type_()));
  area.SetDataOnly(a.DataOnly());
  area.SetLabelOnly(a.LabelOnly());
  area.SetGrandRow(a.GrandRow());
  area.SetGrandCol(a.GrandCol());
  area.SetCacheIndex(a.CacheIndex());
  area.SetOutline(a.Outline());
  area.SetOffset(AreaOfText(a.Offset()));
  area.SetCollapsedLevelsAreSubtotals(a.CollapsedLevelsAreSubtotals());
  area.SetAxis(XLSXToModel(a.Axis()));
  // The -1 for a missing position is chosen outside the clamp, whose lower limit of 0 would turn
  // it into the first position.
  area.SetFieldPosition(a.HasFieldPosition() ? ClampInt(a.FieldPosition(), 0, INT32_MAX) : -1);
  const auto& references = *a.References()->ReferenceXpgList();
  for (int32_t i = 0; i < references.Count(); ++i) {
    const xlsx::TCT_PivotAreaReference& r = *references.Items(i);
    TXc12PivotAreaReference& reference = *area.References().Add();
    // A cast and not ClampInt, on purpose: 4294967294 must come out as -2, the data field, while
    // the clamp would make it 2147483647. A missing attribute gives -1, which is what 4294967295
    // would give as well.
    reference.SetField(r.HasField() ? static_cast<int32_t>(r.Field()) : -1);
    reference.SetSelected(r.Selected());
    reference.SetByPosition(r.ByPosition());
    reference.SetRelative(r.Relative());
    reference.SetDefaultSubtotal(r.DefaultSubtotal());
    reference.SetSumSubtotal(r.SumSubtotal());
    reference.SetCountASubtotal(r.CountASubtotal());
    reference.SetAvgSubtotal(r.AvgSubtotal());
    reference.SetMaxSubtotal(r.MaxSubtotal());
    reference.SetMinSubtotal(r.MinSubtotal());
    reference.SetProductSubtotal(r.ProductSubtotal());
    reference.SetCountSubtotal(r.CountSubtotal());
    reference.SetStdDevSubtotal(r.StdDevSubtotal());
    reference.SetStdDevPSubtotal(r.StdDevPSubtotal());
    reference.SetVarSubtotal(r.VarSubtotal());
    reference.SetVarPSubtotal(r.VarPSubtotal());
    const auto& items = *r.XXpgList();
    // The item indices are cast in the same way, so a value above INT32_MAX becomes negative
    // instead of being cut to the limit.
    for (int32_t x = 0; x < items.Count(); ++x) reference.Values().Add(static_cast<int32_t>(items.Items(x)->V()));
  }
}

}  // namespace

// Replaces the sheet's views by those of the file, with the pane, selections and pivot selections
// of each view.
void TXLSXReadSheetSettings::ReadSheetViews(const xlsx::TCT_SheetViews& AViews, TXc12SheetViews& ATarget) {
  const auto& list = *AViews.SheetViewXpgList();
  // This return must come before Clear: an element without any view leaves the sheet the views it
  // already has.
  if (list.Count() == 0) return;
  // Drops the views present before the read; without this the views of the file would be added
  // behind them.
  ATarget.Clear();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const xlsx::TCT_SheetView& v = *list.Items(i);
    TXc12SheetView& view = *ATarget.Add();
    view.SetWindowProtection(v.WindowProtection());
    view.SetShowFormulas(v.ShowFormulas());
    view.SetShowGridLines(v.ShowGridLines());
    view.SetShowRowColHeaders(v.ShowRowColHeaders());
    view.SetShowZeros(v.ShowZeros());
    view.SetRightToLeft(v.RightToLeft());
    view.SetTabSelected(v.TabSelected());
    view.SetShowRuler(v.ShowRuler());
    view.SetShowOutlineSymbols(v.ShowOutlineSymbols());
    view.SetDefaultGridColor(v.DefaultGridColor());
    view.SetShowWhiteSpace(v.ShowWhiteSpace());
    view.SetView(XLSXToModel(v.View()));
    view.SetTopLeftCell(CellOfText(v.TopLeftCell()));
    // Colour ids are held to 0 to 64, here and in the custom views, so 70 is stored as 64.
    view.SetColorId(ClampInt(v.ColorId(), 0, 64));
    // The zoom values are limited to 0 to 400. Zero is let through as it stands and is not
    // replaced by a default.
    view.SetZoomScale(ClampInt(v.ZoomScale(), 0, 400));
    view.SetZoomScaleNormal(ClampInt(v.ZoomScaleNormal(), 0, 400));
    view.SetZoomScaleSheetLayoutView(ClampInt(v.ZoomScaleSheetLayoutView(), 0, 400));
    view.SetZoomScalePageLayoutView(ClampInt(v.ZoomScalePageLayoutView(), 0, 400));
    view.SetWorkbookViewId(ClampInt(v.WorkbookViewId(), 0, INT32_MAX));
    if (v.Pane()->Available()) ReadPane(*v.Pane(), view.Pane());
    const auto& selections = *v.SelectionXpgList();
    // Each selection is a new object that ReadSelection fills; a selection without an sqref keeps
    // its starting area.
    for (int32_t s = 0; s < selections.Count(); ++s) ReadSelection(*selections.Items(s), *view.Selection().Add());
    const auto& pivots = *v.PivotSelectionXpgList();
    for (int32_t s = 0; s < pivots.Count(); ++s) ReadPivotSelection(*pivots.Items(s), *view.PivotSelection().Add());
  }
}

// Shared by sheet views and custom views. A split position that is NaN or infinite becomes 0, and
// a top left cell that cannot be read becomes the unset area; finite splits are not limited in any
// way.
void TXLSXReadSheetSettings::ReadPane(const xlsx::TCT_Pane& APane, TXc12Pane& ATarget) {
  ATarget.SetXSplit(FiniteOr(APane.XSplit(), 0));
  ATarget.SetYSplit(FiniteOr(APane.YSplit(), 0));
  ATarget.SetTopLeftCell(CellOfText(APane.TopLeftCell()));
  ATarget.SetActivePane(XLSXToModel(APane.ActivePane()));
  ATarget.SetState(XLSXToModel(APane.State()));
}

// Fills one selection, for sheet views and custom views alike. The active cell and the selected
// areas are read independently; nothing checks that the cell lies within the areas.
void TXLSXReadSheetSettings::ReadSelection(const xlsx::TCT_Selection& ASelection, TXc12Selection& ATarget) {
  ATarget.SetPane(XLSXToModel(ASelection.Pane()));
  ATarget.SetActiveCell(CellOfText(ASelection.ActiveCell()));
  ATarget.SetActiveCellId(ClampInt(ASelection.ActiveCellId(), 0, INT32_MAX));
  // A new selection holds A1, the value of a missing sqref; areas read
  // replace it rather than join it.
  const TStringXpgList& sqref = *ASelection.SqrefXpgList();
  // Cleared once, before the loop, and only when the file lists something. Clearing inside the
  // loop would keep just the last area.
  if (sqref.Count() > 0) ATarget.SQRef().Clear();
  for (int32_t i = 0; i < sqref.Count(); ++i) {
    const TXLSCellArea area = AreaOfText(sqref.Items(i));
    if (area.Col1 >= 0) ATarget.SQRef().Add(area);
  }
}

// Adds the file's custom views to the target, which is not cleared first. A custom view carries
// its own pane, breaks, margins, page setup, header and filter, and these go through the same
// readers the sheet uses, so a change to one of those readers affects both.
void TXLSXReadSheetSettings::ReadCustomSheetViews(const xlsx::TCT_CustomSheetViews& AViews,
                                                  TXc12CustomSheetViews& ATarget) {
  const auto& list = *AViews.CustomSheetViewXpgList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const xlsx::TCT_CustomSheetView& v = *list.Items(i);
    TXc12CustomSheetView& view = *ATarget.Add();
    view.SetGUID(v.Guid());
    view.SetScale(ClampInt(v.Scale(), 0, 400));
    view.SetColorId(ClampInt(v.ColorId(), 0, 64));
    view.SetShowPageBreaks(v.ShowPageBreaks());
    view.SetShowFormulas(v.ShowFormulas());
    view.SetShowGridLines(v.ShowGridLines());
    view.SetShowRowCol(v.ShowRowCol());
    view.SetOutlineSymbols(v.OutlineSymbols());
    view.SetZeroValues(v.ZeroValues());
    view.SetFitToPage(v.FitToPage());
    view.SetPrintArea(v.PrintArea());
    view.SetFilter(v.Filter());
    view.SetShowAutoFilter(v.ShowAutoFilter());
    view.SetHiddenRows(v.HiddenRows());
    view.SetHiddenColumns(v.HiddenColumns());
    view.SetState(XLSXToModel(v.State()));
    view.SetFilterUnique(v.FilterUnique());
    view.SetView(XLSXToModel(v.View()));
    view.SetShowRuler(v.ShowRuler());
    view.SetTopLeftCell(CellOfText(v.TopLeftCell()));
    if (v.Pane()->Available()) ReadPane(*v.Pane(), view.Pane());
    // A custom view has one selection, filled in place, where a sheet view has a list to add to.
    if (v.Selection()->Available()) ReadSelection(*v.Selection(), view.Selection());
    if (v.RowBreaks()->Available()) ReadPageBreaks(*v.RowBreaks(), view.RowBreaks());
    if (v.ColBreaks()->Available()) ReadPageBreaks(*v.ColBreaks(), view.ColBreaks());
    if (v.PageMargins()->Available()) ReadPageMargins(*v.PageMargins(), view.PageMargins());
    if (v.PrintOptions()->Available()) ReadPrintOptions(*v.PrintOptions(), view.PrintOptions());
    // A view keeps its own printer settings, as the sheet does. Without a
    // page setup the view's stays as made: no orientation either.
    if (v.PageSetup()->Available()) ReadPageSetup(*v.PageSetup(), view.PageSetup(), true);
    if (v.HeaderFooter()->Available()) ReadHeaderFooter(*v.HeaderFooter(), view.HeaderFooter());
    if (v.AutoFilter()->Available()) ReadAutoFilter(*v.AutoFilter(), view.AutoFilter());
  }
}

// Reads the range, the filter columns and the nested sort state, for a sheet or a custom view. The
// kinds of filter are tested one by one rather than as alternatives, so whatever a column element
// contains is copied.
void TXLSXReadSheetSettings::ReadAutoFilter(const xlsx::TCT_AutoFilter& AFilter, TXc12AutoFilter& ATarget) {
  ATarget.SetRef(AreaOfText(AFilter.Ref()));
  const auto& columns = *AFilter.FilterColumnXpgList();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const xlsx::TCT_FilterColumn& c = *columns.Items(i);
    TXc12FilterColumn& column = *ATarget.FilterColumns().Add();
    // A negative column id is raised to 0; there is no upper check against the width of the range.
    column.SetColId(std::max(c.ColId(), 0));
    column.SetHiddenButton(c.HiddenButton());
    column.SetShowButton(c.ShowButton());
    if (c.Filters()->Available()) {
      TXc12Filters& filters = column.Filters();
      filters.SetBlank(c.Filters()->Blank());
      filters.SetCalendarType(XLSXToModel(c.Filters()->CalendarType()));
      const auto& values = *c.Filters()->FilterXpgList();
      for (int32_t f = 0; f < values.Count(); ++f) filters.Filter().Add(values.Items(f)->Val());
      const auto& groups = *c.Filters()->DateGroupItemXpgList();
      for (int32_t g = 0; g < groups.Count(); ++g) {
        const xlsx::TCT_DateGroupItem& d = *groups.Items(g);
        TXc12DateGroupItem& item = *filters.DateGroupItems().Add();
        // The parts of the date are clamped one by one, not as a date: month 13 becomes 12, and
        // day 31 stays with any month. Month and day may also be 0.
        item.SetYear(std::clamp(d.Year(), 0, 9999));
        item.SetMonth(std::clamp(d.Month(), 0, 12));
        item.SetDay(std::clamp(d.Day(), 0, 31));
        item.SetHour(std::clamp(d.Hour(), 0, 23));
        item.SetMinute(std::clamp(d.Minute(), 0, 59));
        item.SetSecond(std::clamp(d.Second(), 0, 59));
        item.SetDateTimeGrouping(XLSXToModel(d.DateTimeGrouping()));
      }
    }
    if (c.Top10()->Available()) {
      TXc12Top10& top10 = column.Top10();
      // The column holds a Top10 object whether or not the file has the element, so this flag
      // records that it was given.
      top10.SetAssigned(true);
      top10.SetTop(c.Top10()->Top());
      top10.SetPercent(c.Top10()->Percent());
      top10.SetVal(FiniteOr(c.Top10()->Val(), 0));
      top10.SetFilterVal(FiniteOr(c.Top10()->FilterVal(), 0));
    }
    const auto& custom = *c.CustomFilters()->CustomFilterXpgList();
    // Going by the number of filters means that an element with none in it leaves the column's
    // custom filters unassigned.
    if (custom.Count() > 0) {
      TXc12CustomFilters& target = column.CustomFilters();
      target.SetAssigned(true);
      target.SetAnd_(c.CustomFilters()->And_());
      target.Filter1().SetOperator(XLSXToModel(custom.Items(0)->Operator_()));
      target.Filter1().SetVal(custom.Items(0)->Val());
      // The model has room for two conditions. With one, Filter2 stays as made; a third or later
      // one is not read.
      if (custom.Count() > 1) {
        target.Filter2().SetOperator(XLSXToModel(custom.Items(1)->Operator_()));
        target.Filter2().SetVal(custom.Items(1)->Val());
      }
    }
    if (c.DynamicFilter()->Available()) {
      column.DynamicFilter().SetType_(XLSXToModel(c.DynamicFilter()->Type_()));
      column.DynamicFilter().SetVal(FiniteOr(c.DynamicFilter()->Val(), 0));
      column.DynamicFilter().SetMaxVal(FiniteOr(c.DynamicFilter()->MaxVal(), 0));
    }
    if (c.ColorFilter()->Available()) {
      // The file gives an index into the differential formats, and the model takes the format
      // FStyles finds for it. ReadSortState, by contrast, stores the index itself.
      column.ColorFilter().SetDXF(FStyles.DXFAt(c.ColorFilter()->DxfId()));
      column.ColorFilter().SetCellColor(c.ColorFilter()->CellColor());
    }
    if (c.IconFilter()->Available()) {
      // The conversion can give a value beyond x12ist5Quarters, the last one accepted here; the
      // filter then keeps the icon set it was made with.
      if (const TXc12IconSetType icons = XLSXToModel(c.IconFilter()->IconSet()); icons <= x12ist5Quarters)
        column.IconFilter().SetIconSet(icons);
      // A missing icon id is recorded as -1, while a negative one in the file becomes 0, so the
      // two remain distinct.
      column.IconFilter().SetIconId(c.IconFilter()->HasIconId() ? std::max(c.IconFilter()->IconId(), 0) : -1);
    }
  }
  if (AFilter.SortState()->Available()) ReadSortState(*AFilter.SortState(), ATarget.SortState());
}

// Serves the sheet's own sort state and the one nested in an autofilter. Conditions are added in
// document order.
void TXLSXReadSheetSettings::ReadSortState(const xlsx::TCT_SortState& ASort, TXc12SortState& ATarget) {
  ATarget.SetColumnSort(ASort.ColumnSort());
  ATarget.SetCaseSensitive(ASort.CaseSensitive());
  // As with icon sets, a converted value past the last accepted one is not assigned, and the
  // target's own sort method stands.
  if (const TXc12SortMethod method = XLSXToModel(ASort.SortMethod()); method <= x12smNone) ATarget.SetSortMethod(method);
  ATarget.SetRef(AreaOfText(ASort.Ref()));
  const auto& conditions = *ASort.SortConditionXpgList();
  for (int32_t i = 0; i < conditions.Count(); ++i) {
    const xlsx::TCT_SortCondition& c = *conditions.Items(i);
    TXc12SortCondition& condition = *ATarget.SortConditions().Add();
    condition.SetDescending(c.Descending());
    condition.SetSortBy(XLSXToModel(c.SortBy()));
    condition.SetRef(AreaOfText(c.Ref()));
    condition.SetCustomList(c.CustomList());
    // The index is kept only if it is not negative and FStyles has a format for it; otherwise -1
    // is stored, so a later lookup does not start from an index that names nothing.
    condition.SetDxfId(c.DxfId() >= 0 && FStyles.DXFAt(c.DxfId()) ? c.DxfId() : -1);
    if (const TXc12IconSetType icons = XLSXToModel(c.IconSet()); icons <= x12ist5Quarters) condition.SetIconSet(icons);
    // Unlike the icon filter, a missing id is not written at all, and the condition keeps its
    // initial value.
    if (c.HasIconId()) condition.SetIconId(std::max(c.IconId(), 0));
  }
}

// The second argument of each call is the margin used when the file's value is NaN or infinite.
// Any finite value is taken as it is, negative ones included.
void TXLSXReadSheetSettings::ReadPageMargins(const xlsx::TCT_PageMargins& AMargins, TXc12PageMargins& ATarget) {
  ATarget.SetLeft(FiniteOr(AMargins.Left(), 0.7));
  ATarget.SetRight(FiniteOr(AMargins.Right(), 0.7));
  ATarget.SetTop(FiniteOr(AMargins.Top(), 0.75));
  ATarget.SetBottom(FiniteOr(AMargins.Bottom(), 0.75));
  ATarget.SetHeader(FiniteOr(AMargins.Header(), 0.3));
  ATarget.SetFooter(FiniteOr(AMargins.Footer(), 0.3));
}

// Makes one format with its areas, then adds the rules to it. A rule's type decides which of the
// general attributes are taken, while the colour scale, data bar and icon set are read whenever
// their element is present.
void TXLSXReadSheetSettings::ReadConditionalFormatting(const xlsx::TCT_ConditionalFormatting& ACF,
                                                       TXc12DataWorksheet& ASheet) {
  TXc12ConditionalFormatting& format = *ASheet.ConditionalFormatting().AddCF();
  format.SetPivot(ACF.Pivot());
  const TStringXpgList& sqref = *ACF.SqrefXpgList();
  for (int32_t a = 0; a < sqref.Count(); ++a) {
    const TXLSCellArea area = AreaOfText(sqref.Items(a));
    if (area.Col1 >= 0) format.SQRef().Add(area);
  }
  // Fills a threshold from the file: Clear is given the type, value and gte together, so no field
  // is left over from before. Colour scales, data bars and icon sets all use it.
  const auto cfvo = [](const xlsx::TCT_Cfvo& ASource, TXc12Cfvo& ATarget) {
    ATarget.Clear(XLSXToModel(ASource.Type_()), ASource.Val(), ASource.Gte());
  };
  const auto& rules = *ACF.CfRuleXpgList();
  for (int32_t r = 0; r < rules.Count(); ++r) {
    const xlsx::TCT_CfRule& source = *rules.Items(r);
    TXc12CfRule& rule = *format.CfRules().Add();
    const TXc12CfType type = XLSXToModel(source.Type_());
    rule.SetType_(type);
    // The operator, the time period and the format belong to the kinds of
    // rule that use them; elsewhere an attribute's default means nothing.
    if (type == x12ctCellIs) rule.SetOperator(XLSXToModel(source.Operator_()));
    if (type == x12ctTimePeriod) rule.SetTimePeriod(XLSXToModel(source.TimePeriod()));
    // Colour scales, data bars and icon sets bring their own appearance, so no differential format
    // is looked up for them, whatever index the file gives.
    if (type != x12ctColorScale && type != x12ctDataBar && type != x12ctIconSet)
      rule.SetDXF(FStyles.DXFAt(source.DxfId()));
    rule.SetPriority(source.Priority());
    rule.SetStopIfTrue(source.StopIfTrue());
    rule.SetAboveAverage(source.AboveAverage());
    rule.SetPercent(source.Percent());
    rule.SetBottom(source.Bottom());
    rule.SetText(source.Text());
    rule.SetRank(ClampInt(source.Rank(), 0, INT32_MAX));
    rule.SetStdDev(source.StdDev());
    rule.SetEqualAverage(source.EqualAverage());
    // A rule with further settings in the sheet's extension list is tied
    // to them by id.
    for (int32_t l = 0; l < source.ExtLst()->Count(); ++l) {
      // The search goes two levels down: the entries of each extension element, matched by their
      // uri attribute, and then the id child of a match. Should several match, the last id read is
      // the one that stays.
      const TXPGAnyElement& list = *source.ExtLst()->Items(l);
      for (int32_t e = 0; e < list.Count(); ++e)
        if (list.Items(e)->AttributeByLocalName(u"uri") == kXLSXCfRuleIdExtension)
          if (const TXPGAnyElement* id = list.Items(e)->ChildByLocalName(u"id")) rule.SetExtId(id->Content());
    }
    const TStringXpgList& texts = *source.FormulaXpgList();
    // The rule has a fixed number of formula slots. The second test stops at that number, so
    // surplus formulas are left out and the others keep their positions.
    for (int32_t f = 0; f < texts.Count() && f < rule.FormulaMaxCount(); ++f) rule.SetFormulas(f, texts.Items(f));
    if (source.ColorScale()->Available()) {
      const auto& values = *source.ColorScale()->CfvoXpgList();
      // Thresholds and colours are two separate lists that belong together by position, so both
      // have to be filled in document order and without gaps.
      for (int32_t c = 0; c < values.Count(); ++c) cfvo(*values.Items(c), *rule.ColorScale().Cfvos().Add());
      const auto& colors = *source.ColorScale()->ColorXpgList();
      for (int32_t c = 0; c < colors.Count(); ++c) rule.ColorScale().Colors().Add(FStyles.ReadColor(*colors.Items(c)));
    }
    if (source.DataBar()->Available()) {
      const xlsx::TCT_DataBar& bar = *source.DataBar();
      TXc12DataBar& target = rule.DataBar();
      target.SetMinLength(ClampInt(bar.MinLength(), 0, 100));
      target.SetMaxLength(ClampInt(bar.MaxLength(), 0, 100));
      target.SetShowValue(bar.ShowValue());
      const auto& values = *bar.CfvoXpgList();
      // A data bar has exactly two thresholds in the model. One that the file lacks stays as made,
      // and those after the second are ignored.
      if (values.Count() > 0) cfvo(*values.Items(0), target.Cfvo1());
      if (values.Count() > 1) cfvo(*values.Items(1), target.Cfvo2());
      if (bar.Color()->Available()) target.SetColor(FStyles.ReadColor(*bar.Color()));
    }
    if (source.IconSet()->Available()) {
      const xlsx::TCT_IconSet& icons = *source.IconSet();
      TXc12IconSet& target = rule.IconSet();
      target.SetIconSet(XLSXToModel(icons.IconSet()));
      target.SetShowValue(icons.ShowValue());
      target.SetPercent(icons.Percent());
      target.SetReverse(icons.Reverse());
      const auto& values = *icons.CfvoXpgList();
      for (int32_t c = 0; c < values.Count(); ++c) cfvo(*values.Items(c), *target.Cfvos().Add());
    }
  }
}

// A single copy call, kept as a method so that sheets and custom views take their print options
// the same way.
void TXLSXReadSheetSettings::ReadPrintOptions(const xlsx::TCT_PrintOptions& AOptions, TXc12PrintOptions& ATarget) {
  CopyToModel(AOptions, ATarget);
}

// Copies the page setup of a sheet or custom view, with numbers cut to the ranges given, and loads
// the printer settings if APrinterSettings is true.
void TXLSXReadSheetSettings::ReadPageSetup(const xlsx::TCT_PageSetup& ASetup, TXc12PageSetup& ATarget,
                                           bool APrinterSettings) {
  ATarget.SetPaperSize(ClampInt(ASetup.PaperSize(), 0, 255));
  ATarget.SetScale(ClampInt(ASetup.Scale(), 0, 400));
  ATarget.SetFirstPageNumber(ClampInt(ASetup.FirstPageNumber(), 0, INT32_MAX));
  // Zero is a permitted value for both fit counts and is kept; 40000 would be stored as 32767.
  ATarget.SetFitToWidth(ClampInt(ASetup.FitToWidth(), 0, 32767));
  ATarget.SetFitToHeight(ClampInt(ASetup.FitToHeight(), 0, 32767));
  ATarget.SetPageOrder(XLSXToModel(ASetup.PageOrder()));
  ATarget.SetOrientation(XLSXToModel(ASetup.Orientation()));
  ATarget.SetUsePrinterDefaults(ASetup.UsePrinterDefaults());
  ATarget.SetBlackAndWhite(ASetup.BlackAndWhite());
  ATarget.SetDraft(ASetup.Draft());
  ATarget.SetCellComments(XLSXToModel(ASetup.CellComments()));
  ATarget.SetUseFirstPageNumber(ASetup.UseFirstPageNumber());
  ATarget.SetErrors(XLSXToModel(ASetup.Errors_()));
  // A resolution above the signed range ends at INT32_MAX instead of turning negative: 4294967295
  // is stored as 2147483647.
  ATarget.SetHorizontalDpi(ClampInt(ASetup.HorizontalDpi(), 0, INT32_MAX));
  ATarget.SetVerticalDpi(ClampInt(ASetup.VerticalDpi(), 0, INT32_MAX));
  ATarget.SetCopies(ClampInt(ASetup.Copies(), 0, 32767));
  // The printer's own settings part is kept with the page setup (the
  // package does not keep it by itself).
  if (APrinterSettings && !ASetup.R_Id().empty()) {
    // The package returns a stream the caller owns, and the move passes it on to the page setup. A
    // null result means the relationship leads to no such part; that gives a warning, and the rest
    // of the page setup stays as read.
    if (std::unique_ptr<TStream> settings = FManager->FileData().OPC().ReadPrinterSettings(ASetup.R_Id()))
      ATarget.SetPrinterSettings(std::move(settings));
    else
      Warn(kWarnPart, u"A page setup names relationship " + ASetup.R_Id() +
                          u", which is no printer settings part of the package; the printer settings are left out");
  }
}

// The six texts are copied as they stand, with their formatting codes unparsed, and regardless of
// the flags: an even or first page text is kept even when its flag is off.
void TXLSXReadSheetSettings::ReadHeaderFooter(const xlsx::TCT_HeaderFooter& AHF, TXc12HeaderFooter& ATarget) {
  ATarget.SetDifferentOddEven(AHF.DifferentOddEven());
  ATarget.SetDifferentFirst(AHF.DifferentFirst());
  ATarget.SetScaleWithDoc(AHF.ScaleWithDoc());
  ATarget.SetAlignWithMargins(AHF.AlignWithMargins());
  ATarget.SetOddHeader(AHF.OddHeader());
  ATarget.SetOddFooter(AHF.OddFooter());
  ATarget.SetEvenHeader(AHF.EvenHeader());
  ATarget.SetEvenFooter(AHF.EvenFooter());
  ATarget.SetFirstHeader(AHF.FirstHeader());
  ATarget.SetFirstFooter(AHF.FirstFooter());
}

// Appends the breaks of one list, for rows or columns, of a sheet or a custom view. Nothing is
// sorted, and repeated positions are not removed.
void TXLSXReadSheetSettings::ReadPageBreaks(const xlsx::TCT_PageBreak& ABreaks, TXc12PageBreaks& ATarget) {
  const auto& list = *ABreaks.BrkXpgList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const xlsx::TCT_Break& b = *list.Items(i);
    TXc12Break& brk = *ATarget.Add();
    // Position and extent are limited to 0 up to one past XLS_MAXROW. The method is not told
    // whether it reads rows or columns, so the same limit holds for both.
    brk.SetId(ClampInt(b.Id(), 0, XLS_MAXROW + 1));
    brk.SetMin(ClampInt(b.Min(), 0, XLS_MAXROW + 1));
    brk.SetMax(ClampInt(b.Max(), 0, XLS_MAXROW + 1));
    brk.SetMan(b.Man());
    brk.SetPt(b.Pt());
  }
}

}  // namespace xls
