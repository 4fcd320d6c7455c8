/*
 * Translates window options between a set and the separate flags of the first book view, pushes an
 * assigned right-to-left direction into the sheet views, and ties a password to the protection
 * flags. SetOptions and Options both go through View, which guarantees that a first view exists.
 */
#include "workbook/api/XLSWorkbookOptions.h"

#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {

void TXLSOptionsDialog::Clear() {
  FRightToLeftAssigned = false;
  FRightToLeft = false;
  FSaveRecalc = false;
}

void TXLSOptionsDialog::PrepareWrite(TXc12DataWorksheets& ASheets) const {
  if (!FRightToLeftAssigned) return;
  for (int32_t s = 0; s < ASheets.Count(); ++s) {
    TXc12SheetViews& views = ASheets.Items(s)->SheetViews();
    for (int32_t v = 0; v < views.Count(); ++v) views.Items(v)->SetRightToLeft(FRightToLeft);
  }
}

TXc12BookView& TXLSWorkbookData::View() const {
  // Items(0) needs an entry, so even a getter may add a view to the model.
  if (FBookViews.Count() == 0) FBookViews.Clear(true);
  return *FBookViews.Items(0);
}

TWorkbookOptions TXLSWorkbookData::Options() const {
  const TXc12BookView& v = View();
  TWorkbookOptions o;
  // Two hidden states collapse into woHidden; SetOptions writes that back as x12vHidden.
  if (v.Visibility() == x12vHidden || v.Visibility() == x12vVeryHidden) o.Include(woHidden);
  if (v.Minimized()) o.Include(woIconized);
  if (v.ShowHorizontalScroll()) o.Include(woHScroll);
  if (v.ShowVerticalScroll()) o.Include(woVScroll);
  if (v.ShowSheetTabs()) o.Include(woTabs);
  return o;
}

void TXLSWorkbookData::SetOptions(TWorkbookOptions AValue) {
  TXc12BookView& v = View();
  v.SetVisibility(AValue.Contains(woHidden) ? x12vHidden : x12vVisible);
  v.SetMinimized(AValue.Contains(woIconized));
  v.SetShowHorizontalScroll(AValue.Contains(woHScroll));
  v.SetShowVerticalScroll(AValue.Contains(woVScroll));
  v.SetShowSheetTabs(AValue.Contains(woTabs));
}

void TXLSSheetProtection::SetPassword(std::u16string_view AValue) {
  FProtection.SetPasswordAsString(AValue);
  // An empty password leaves the three flags as they were.
  if (AValue.empty()) return;
  FProtection.SetSheet(true);
  FProtection.SetObjects(true);
  FProtection.SetScenarios(true);
}

}  // namespace xls
