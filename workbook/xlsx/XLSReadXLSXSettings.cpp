// The settings of a worksheet part into the sheet's data: properties, used
// area (from the cells), views with panes and selections, default sizes, protection,
// autofilter and sort state, and the print settings.

#include <algorithm>
#include <cmath>

#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSXConvert.h"
#include "workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

namespace {

// A cell reference as a one-cell area; unset (all -1) when empty or no cell.
TXLSCellArea CellOfText(std::u16string_view AText) {
  TXLSCellArea area{-1, -1, -1, -1};
  int32_t col = 0, row = 0;
  if (!AText.empty() && A1TextToCell(AText, col, row)) area = CellAreaOfCell(col, row);
  return area;
}

TXLSCellArea AreaOfText(std::u16string_view AText) {
  TXLSCellArea area{-1, -1, -1, -1};
  if (!AText.empty() && !A1TextToCellArea(AText, area)) area = {-1, -1, -1, -1};
  return area;
}

int32_t ClampInt(int64_t AValue, int32_t ALow, int32_t AHigh) {
  return static_cast<int32_t>(std::clamp<int64_t>(AValue, ALow, AHigh));
}

double FiniteOr(double AValue, double ADefault) { return std::isfinite(AValue) ? AValue : ADefault; }

}  // namespace

void TXLSReadXLSX::ReadSheetSettings(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  // The used area is what the cells hold: a recorded dimension that is too
  // small (files in the wild have them) would hide cells from whoever
  // walks the used area.
  ASheet.Cells().CalcDimensions();

  if (AWs.SheetPr()->Available()) {
    const xlsx::TCT_SheetPr& pr = *AWs.SheetPr();
    TXc12SheetPr& target = ASheet.SheetPr();
    target.SetSyncHorizontal(pr.SyncHorizontal());
    target.SetSyncVertical(pr.SyncVertical());
    target.SetSyncRef(AreaOfText(pr.SyncRef()));
    target.SetTransitionEvaluation(pr.TransitionEvaluation());
    target.SetTransitionEntry(pr.TransitionEntry());
    target.SetPublished_(pr.Published_());
    target.SetCodeName(pr.CodeName());
    target.SetFilterMode(pr.FilterMode());
    target.SetEnableFormatConditionsCalculation(pr.EnableFormatConditionsCalculation());
    if (pr.TabColor()->Available()) target.SetTabColor(ReadColor(*pr.TabColor()));
    if (pr.OutlinePr()->Available()) {
      target.OutlinePr().SetApplyStyles(pr.OutlinePr()->ApplyStyles());
      target.OutlinePr().SetSummaryBelow(pr.OutlinePr()->SummaryBelow());
      target.OutlinePr().SetSummaryRight(pr.OutlinePr()->SummaryRight());
      target.OutlinePr().SetShowOutlineSymbols(pr.OutlinePr()->ShowOutlineSymbols());
    }
    if (pr.PageSetUpPr()->Available()) {
      target.PageSetupPr().SetAutoPageBreaks(pr.PageSetUpPr()->AutoPageBreaks());
      target.PageSetupPr().SetFitToPage(pr.PageSetUpPr()->FitToPage());
    }
  }

  if (AWs.SheetViews()->Available()) ReadSheetViews(*AWs.SheetViews(), ASheet.SheetViews());

  if (AWs.SheetFormatPr()->Available()) {
    const xlsx::TCT_SheetFormatPr& fpr = *AWs.SheetFormatPr();
    TXc12SheetFormatPr& format = ASheet.SheetFormatPr();
    format.SetBaseColWidth(ClampInt(fpr.BaseColWidth(), 0, 255));
    if (fpr.HasDefaultColWidth()) {
      const double width = std::clamp(FiniteOr(fpr.DefaultColWidth(), 0), 0.0, 255.0);
      format.SetDefaultColWidth(width);
      ASheet.Columns().SetDefColWidth(width);
    }
    // Points in the file, twips in the model.
    const double height = FiniteOr(fpr.DefaultRowHeight(), 15);
    format.SetDefaultRowHeight(std::clamp(height, 0.0, 409.0) * 20);
    format.SetCustomHeight(fpr.CustomHeight());
    format.SetZeroHeight(fpr.ZeroHeight());
    format.SetThickTop(fpr.ThickTop());
    format.SetThickBottom(fpr.ThickBottom());
    format.SetOutlineLevelRow(std::clamp(fpr.OutlineLevelRow(), 0, 7));
    format.SetOutlineLevelCol(std::clamp(fpr.OutlineLevelCol(), 0, 7));
  }

  if (AWs.SheetProtection()->Available()) {
    const xlsx::TCT_SheetProtection& p = *AWs.SheetProtection();
    TXc12SheetProtection& protection = ASheet.SheetProtection();
    protection.SetPassword(p.Password());
    protection.SetSheet(p.Sheet());
    protection.SetObjects(p.Objects());
    protection.SetScenarios(p.Scenarios());
    protection.SetFormatCells(p.FormatCells());
    protection.SetFormatColumns(p.FormatColumns());
    protection.SetFormatRows(p.FormatRows());
    protection.SetInsertColumns(p.InsertColumns());
    protection.SetInsertRows(p.InsertRows());
    protection.SetInsertHyperlinks(p.InsertHyperlinks());
    protection.SetDeleteColumns(p.DeleteColumns());
    protection.SetDeleteRows(p.DeleteRows());
    protection.SetSelectLockedCells(p.SelectLockedCells());
    protection.SetSort(p.Sort());
    protection.SetAutoFilter(p.AutoFilter());
    protection.SetPivotTables(p.PivotTables());
    protection.SetSelectUnlockedCells(p.SelectUnlockedCells());
  }

  if (AWs.AutoFilter()->Available()) ReadAutoFilter(*AWs.AutoFilter(), ASheet.Autofilter());
  if (AWs.SortState()->Available()) ReadSortState(*AWs.SortState(), ASheet.SortState());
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
      dv.SetFormula1(v.Formula1());
      dv.SetFormula2(v.Formula2());
    }
  }

  if (AWs.PrintOptions()->Available()) ReadPrintOptions(*AWs.PrintOptions(), ASheet.PrintOptions());
  if (AWs.PageMargins()->Available()) ReadPageMargins(*AWs.PageMargins(), ASheet.PageMargins());
  if (AWs.PageSetup()->Available()) ReadPageSetup(*AWs.PageSetup(), ASheet.PageSetup(), true);
  if (AWs.HeaderFooter()->Available()) ReadHeaderFooter(*AWs.HeaderFooter(), ASheet.HeaderFooter());
  if (AWs.RowBreaks()->Available()) ReadPageBreaks(*AWs.RowBreaks(), ASheet.RowBreaks());
  if (AWs.ColBreaks()->Available()) ReadPageBreaks(*AWs.ColBreaks(), ASheet.ColBreaks());
}

void TXLSReadXLSX::ReadSheetViews(const xlsx::TCT_SheetViews& AViews, TXc12SheetViews& ATarget) {
  const auto& list = *AViews.SheetViewXpgList();
  if (list.Count() == 0) return;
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
    view.SetColorId(ClampInt(v.ColorId(), 0, 64));
    view.SetZoomScale(ClampInt(v.ZoomScale(), 0, 400));
    view.SetZoomScaleNormal(ClampInt(v.ZoomScaleNormal(), 0, 400));
    view.SetZoomScaleSheetLayoutView(ClampInt(v.ZoomScaleSheetLayoutView(), 0, 400));
    view.SetZoomScalePageLayoutView(ClampInt(v.ZoomScalePageLayoutView(), 0, 400));
    view.SetWorkbookViewId(ClampInt(v.WorkbookViewId(), 0, INT32_MAX));
    if (v.Pane()->Available()) ReadPane(*v.Pane(), view.Pane());
    const auto& selections = *v.SelectionXpgList();
    for (int32_t s = 0; s < selections.Count(); ++s) ReadSelection(*selections.Items(s), *view.Selection().Add());
  }
}

void TXLSReadXLSX::ReadPane(const xlsx::TCT_Pane& APane, TXc12Pane& ATarget) {
  ATarget.SetXSplit(FiniteOr(APane.XSplit(), 0));
  ATarget.SetYSplit(FiniteOr(APane.YSplit(), 0));
  ATarget.SetTopLeftCell(CellOfText(APane.TopLeftCell()));
  ATarget.SetActivePane(XLSXToModel(APane.ActivePane()));
  ATarget.SetState(XLSXToModel(APane.State()));
}

void TXLSReadXLSX::ReadSelection(const xlsx::TCT_Selection& ASelection, TXc12Selection& ATarget) {
  ATarget.SetPane(XLSXToModel(ASelection.Pane()));
  ATarget.SetActiveCell(CellOfText(ASelection.ActiveCell()));
  ATarget.SetActiveCellId(ClampInt(ASelection.ActiveCellId(), 0, INT32_MAX));
  const TStringXpgList& sqref = *ASelection.SqrefXpgList();
  for (int32_t i = 0; i < sqref.Count(); ++i) {
    const TXLSCellArea area = AreaOfText(sqref.Items(i));
    if (area.Col1 >= 0) ATarget.SQRef().Add(area);
  }
}

void TXLSReadXLSX::ReadAutoFilter(const xlsx::TCT_AutoFilter& AFilter, TXc12AutoFilter& ATarget) {
  ATarget.SetRef(AreaOfText(AFilter.Ref()));
  const auto& columns = *AFilter.FilterColumnXpgList();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const xlsx::TCT_FilterColumn& c = *columns.Items(i);
    TXc12FilterColumn& column = *ATarget.FilterColumns().Add();
    column.SetColId(std::max(c.ColId(), 0));
    column.SetHiddenButton(c.HiddenButton());
    column.SetShowButton(c.ShowButton());
    if (c.Filters()->Available()) {
      column.Filters().SetBlank(c.Filters()->Blank());
      const auto& values = *c.Filters()->FilterXpgList();
      for (int32_t f = 0; f < values.Count(); ++f) column.Filters().Filter().Add(values.Items(f)->Val());
    }
  }
  if (AFilter.SortState()->Available()) ReadSortState(*AFilter.SortState(), ATarget.SortState());
}

void TXLSReadXLSX::ReadSortState(const xlsx::TCT_SortState& ASort, TXc12SortState& ATarget) {
  ATarget.SetColumnSort(ASort.ColumnSort());
  ATarget.SetCaseSensitive(ASort.CaseSensitive());
  ATarget.SetRef(AreaOfText(ASort.Ref()));
  const auto& conditions = *ASort.SortConditionXpgList();
  for (int32_t i = 0; i < conditions.Count(); ++i) {
    const xlsx::TCT_SortCondition& c = *conditions.Items(i);
    TXc12SortCondition& condition = *ATarget.SortConditions().Add();
    condition.SetDescending(c.Descending());
    condition.SetSortBy(XLSXToModel(c.SortBy()));
    condition.SetRef(AreaOfText(c.Ref()));
    condition.SetCustomList(c.CustomList());
  }
}

void TXLSReadXLSX::ReadPageMargins(const xlsx::TCT_PageMargins& AMargins, TXc12PageMargins& ATarget) {
  ATarget.SetLeft(FiniteOr(AMargins.Left(), 0.7));
  ATarget.SetRight(FiniteOr(AMargins.Right(), 0.7));
  ATarget.SetTop(FiniteOr(AMargins.Top(), 0.75));
  ATarget.SetBottom(FiniteOr(AMargins.Bottom(), 0.75));
  ATarget.SetHeader(FiniteOr(AMargins.Header(), 0.3));
  ATarget.SetFooter(FiniteOr(AMargins.Footer(), 0.3));
}

void TXLSReadXLSX::ReadConditionalFormatting(const xlsx::TCT_ConditionalFormatting& ACF, TXc12DataWorksheet& ASheet) {
  TXc12ConditionalFormatting& format = *ASheet.ConditionalFormatting().AddCF();
  format.SetPivot(ACF.Pivot());
  const TStringXpgList& sqref = *ACF.SqrefXpgList();
  for (int32_t a = 0; a < sqref.Count(); ++a) {
    const TXLSCellArea area = AreaOfText(sqref.Items(a));
    if (area.Col1 >= 0) format.SQRef().Add(area);
  }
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
    if (type != x12ctColorScale && type != x12ctDataBar && type != x12ctIconSet) rule.SetDXF(DXFAt(source.DxfId()));
    rule.SetPriority(source.Priority());
    rule.SetStopIfTrue(source.StopIfTrue());
    rule.SetAboveAverage(source.AboveAverage());
    rule.SetPercent(source.Percent());
    rule.SetBottom(source.Bottom());
    rule.SetText(source.Text());
    rule.SetRank(ClampInt(source.Rank(), 0, INT32_MAX));
    rule.SetStdDev(source.StdDev());
    rule.SetEqualAverage(source.EqualAverage());
    const TStringXpgList& texts = *source.FormulaXpgList();
    for (int32_t f = 0; f < texts.Count() && f < rule.FormulaMaxCount(); ++f) rule.SetFormulas(f, texts.Items(f));
    if (source.ColorScale()->Available()) {
      const auto& values = *source.ColorScale()->CfvoXpgList();
      for (int32_t c = 0; c < values.Count(); ++c) cfvo(*values.Items(c), *rule.ColorScale().Cfvos().Add());
      const auto& colors = *source.ColorScale()->ColorXpgList();
      for (int32_t c = 0; c < colors.Count(); ++c) rule.ColorScale().Colors().Add(ReadColor(*colors.Items(c)));
    }
    if (source.DataBar()->Available()) {
      const xlsx::TCT_DataBar& bar = *source.DataBar();
      TXc12DataBar& target = rule.DataBar();
      target.SetMinLength(ClampInt(bar.MinLength(), 0, 100));
      target.SetMaxLength(ClampInt(bar.MaxLength(), 0, 100));
      target.SetShowValue(bar.ShowValue());
      const auto& values = *bar.CfvoXpgList();
      if (values.Count() > 0) cfvo(*values.Items(0), target.Cfvo1());
      if (values.Count() > 1) cfvo(*values.Items(1), target.Cfvo2());
      if (bar.Color()->Available()) target.SetColor(ReadColor(*bar.Color()));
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

void TXLSReadXLSX::ReadPrintOptions(const xlsx::TCT_PrintOptions& AOptions, TXc12PrintOptions& ATarget) {
  ATarget.SetHorizontalCentered(AOptions.HorizontalCentered());
  ATarget.SetVerticalCentered(AOptions.VerticalCentered());
  ATarget.SetHeadings(AOptions.Headings());
  ATarget.SetGridLines(AOptions.GridLines());
  ATarget.SetGridLinesSet(AOptions.GridLinesSet());
}

void TXLSReadXLSX::ReadPageSetup(const xlsx::TCT_PageSetup& ASetup, TXc12PageSetup& ATarget, bool APrinterSettings) {
  ATarget.SetPaperSize(ClampInt(ASetup.PaperSize(), 0, 255));
  ATarget.SetScale(ClampInt(ASetup.Scale(), 0, 400));
  ATarget.SetFirstPageNumber(ClampInt(ASetup.FirstPageNumber(), 0, INT32_MAX));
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
  ATarget.SetHorizontalDpi(ClampInt(ASetup.HorizontalDpi(), 0, INT32_MAX));
  ATarget.SetVerticalDpi(ClampInt(ASetup.VerticalDpi(), 0, INT32_MAX));
  ATarget.SetCopies(ClampInt(ASetup.Copies(), 0, 32767));
  // The printer's own settings part is kept with the page setup (the
  // package does not keep it by itself).
  if (APrinterSettings && !ASetup.R_Id().empty())
    if (std::unique_ptr<TStream> settings = FManager->FileData().OPC().ReadPrinterSettings(ASetup.R_Id()))
      ATarget.SetPrinterSettings(std::move(settings));
}

void TXLSReadXLSX::ReadHeaderFooter(const xlsx::TCT_HeaderFooter& AHF, TXc12HeaderFooter& ATarget) {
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

void TXLSReadXLSX::ReadPageBreaks(const xlsx::TCT_PageBreak& ABreaks, TXc12PageBreaks& ATarget) {
  const auto& list = *ABreaks.BrkXpgList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const xlsx::TCT_Break& b = *list.Items(i);
    TXc12Break& brk = *ATarget.Add();
    brk.SetId(ClampInt(b.Id(), 0, XLS_MAXROW + 1));
    brk.SetMin(ClampInt(b.Min(), 0, XLS_MAXROW + 1));
    brk.SetMax(ClampInt(b.Max(), 0, XLS_MAXROW + 1));
    brk.SetMan(b.Man());
    brk.SetPt(b.Pt());
  }
}

}  // namespace xls
