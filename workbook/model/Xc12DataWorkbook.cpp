#include "workbook/model/Xc12DataWorkbook.h"

#include "workbook/model/XLSClassFactory.h"

namespace xls {

void TXc12FileVersion::Clear() {
  FAppName = u"xl";
  FLastEdited = u"4";
  FLowestEdited = u"4";
  FRupBuild = u"6110";
  FCodeName.clear();
}

void TXc12FileSharing::Clear() {
  FReadOnlyReccomended = false;
  FUsername.clear();
  FReservationPassword = 0;
  FAlgorithmName.clear();
  FHashValue.clear();
  FSaltValue.clear();
  FSpinCount = 0;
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

void TXc12WorkbookProtection::Clear() {
  FWorkbookPassword = 0;
  FRevisionPassword = 0;
  FLockStructure = false;
  FLockWindows = false;
  FLockRevision = false;
  FWorkbookAlgorithmName.clear();
  FWorkbookHashValue.clear();
  FWorkbookSaltValue.clear();
  FWorkbookSpinCount = 0;
  FRevisionsAlgorithmName.clear();
  FRevisionsHashValue.clear();
  FRevisionsSaltValue.clear();
  FRevisionsSpinCount = 0;
}

void TXc12BookView::Clear() {
  FVisibility = x12vVisible;
  FMinimized = false;
  FShowHorizontalScroll = true;
  FShowVerticalScroll = true;
  FShowSheetTabs = true;
  FXWindow = 0;
  FYWindow = 0;
  FWindowWidth = 0;
  FWindowHeight = 0;
  FTabRatio = 600;
  FFirstSheet = 0;
  FActiveTab = 0;
  FAutoFilterDateGrouping = true;
}

void TXc12BookViews::Clear(bool AAddDefault) {
  TXc12ObjectList<TXc12BookView>::Clear();
  if (!AAddDefault) return;
  TXc12BookView* view = Add();
  view->SetXWindow(240);
  view->SetYWindow(45);
  view->SetWindowWidth(25875);
  view->SetWindowHeight(15915);
}

void TXc12Sheet::Clear() {
  FName.clear();
  FSheetId = -1;
  FState = x12vVisible;
  FRId.clear();
}

void TXc12FunctionGroups::Clear() {
  FItems.Clear();
  FBuiltInGroupCount = 16;
}

void TXc12CalcPr::Clear() {
  FCalcId = 125725;
  FCalcMode = cmAutomatic;
  FFullCalcOnLoad = false;
  FRefMode = x12rmA1;
  FIterate = false;
  FIterateCount = 100;
  FIterateDelta = 0.001;
  FFullPrecision = true;
  FCalcCompleted = true;
  FCalcOnSave = true;
  FConcurrentCalc = true;
  FConcurrentManualCount = 0;
  FForceFullCalc = false;
}

void TXc12CustomWorkbookView::Clear() {
  FName.clear();
  FGuid.clear();
  FAutoUpdate = false;
  FMergeInterval = 0;
  FChangesSavedWin = false;
  FOnlySync = false;
  FPersonalView = false;
  FIncludePrintSettings = true;
  FIncludeHiddenRowCol = true;
  FMaximized = false;
  FMinimized = false;
  FShowHorizontalScroll = true;
  FShowVerticalScroll = true;
  FShowSheetTabs = true;
  FXWindow = 0;
  FYWindow = 0;
  FWindowWidth = 0;
  FWindowHeight = 0;
  FTabRatio = 600;
  FActiveSheetId = 0;
  FShowFormulaBar = true;
  FShowStatusbar = true;
  FShowComments = x12cCommIndicator;
  FShowObjects = x12oAll;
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

void TXc12FileRecoveryPr::Clear() {
  FAutoRecover = true;
  FCrashSave = false;
  FDataExtractLoad = false;
  FRepairLoad = false;
}

// ---- The workbook ----------------------------------------------------------------------------

TXc12DataWorkbook::TXc12DataWorkbook(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {
  FDefinedNames =
      RequireFactoryObject(RequireClassFactory(FClassFactory, xcftNames).CreateNames(), xcftNames);
  FPivotCaches =
      RequireFactoryObject(RequireClassFactory(FClassFactory, xcftPivotCaches).CreatePivotCaches(), xcftPivotCaches);
}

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
}

}  // namespace xls
