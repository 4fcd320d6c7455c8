/*
 * Sets the starting values of the workbook-level data and restores them. The small property
 * classes here call Clear from their own constructors, so new and cleared objects agree on what
 * Clear sets. The workbook object asks the class factory for its defined names and pivot caches
 * once, in its constructor; its Clear then empties both in place, so references to them stay good.
 */
#include "workbook/model/Xc12DataWorkbook.h"

#include "workbook/model/XLSClassFactory.h"

namespace xls {

// Assigns the fields directly because the setters ignore an empty text: SetCodeName could not
// remove a code name.
void TXc12FileVersion::Clear() {
  FAppName = u"xl";
  FLastEdited = u"4";
  FLowestEdited = u"4";
  FRupBuild = u"6110";
  FCodeName.clear();
}

void TXc12WorkbookPr::Clear() {
  FShowBorderUnselectedTables = true;
  FFilterPrivacy = false;
  FPromptedSolutions = false;
  FShowInkAnnotation = true;
  FBackupFile = false;
  FSaveExternalLinkValues = true;
  FUpdateLinks = x12ulUserSet;
  FCodeName.clear();
  FHidePivotFieldList = false;
  FShowPivotChartFilter = false;
  FAllowRefreshQuery = false;
  FPublishItems = false;
  FCheckCompatibility = false;
  FAutoCompressPictures = true;
  FRefreshAllConnections = false;
  FDefaultThemeVersion = 124226;
}

// The base Clear is named in full since this one hides it. Values not set below come from
// TXc12BookView's initializers.
void TXc12BookViews::Clear(bool AAddDefault) {
  TXc12ObjectList<TXc12BookView>::Clear();
  if (!AAddDefault) return;
  TXc12BookView* view = Add();
  view->SetXWindow(240);
  view->SetYWindow(45);
  view->SetWindowWidth(25875);
  view->SetWindowHeight(15915);
}

void TXc12FunctionGroups::Clear() {
  FItems.Clear();
  FBuiltInGroupCount = 16;
}

void TXc12SmartTagPr::Clear() {
  FEmbed = false;
  FShow = x12smtAll;
}

void TXc12WebPublishing::Clear() {
  FCss = true;
  FThicket = true;
  FLongFileNames = true;
  FVml = false;
  FAllowPng = false;
  FTargetScreenSize = x12tss800x600;
  FDpi = 96;
  FCodePage = 0;
}

// ---- The workbook ----------------------------------------------------------------------------

TXc12DataWorkbook::TXc12DataWorkbook(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {
  FDefinedNames =
      RequireFactoryObject(RequireClassFactory(FClassFactory, xcftNames).CreateNames(), xcftNames);
  FPivotCaches =
      RequireFactoryObject(RequireClassFactory(FClassFactory, xcftPivotCaches).CreatePivotCaches(), xcftPivotCaches);
}

// Defined here because the header only declares TXLSPivotCachesIntf, and deleting it needs the
// complete type.
TXc12DataWorkbook::~TXc12DataWorkbook() = default;

void TXc12DataWorkbook::Clear() {
  FUserName.clear();
  FFileVersion.Clear();
  FFileSharing.Clear();
  FWorkbookPr.Clear();
  FWorkbookProtection.Clear();
  FBookViews.Clear(true);
  FSheets.Clear();
  FFunctionGroups.Clear();
  FDefinedNames->Clear();
  FCalcPr.Clear();
  FCustomWorkbookViews.Clear();
  FPivotCaches->Clear();
  FSmartTagPr.Clear();
  FSmartTagTypes.Clear();
  FWebPublishing.Clear();
  FFileRecoveryPrs.Clear();
  FWebPublishObjects.Clear();
  FConnections.Clear();
  FExtensions.reset();
}

}  // namespace xls
