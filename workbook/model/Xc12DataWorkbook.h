#pragma once
// The workbook-level data that the readers fill and the writers and the API
// read: file version and sharing, workbook properties and protection, the
// workbook windows, the sheet entries of the package, function groups,
// defined names, calculation properties, custom views, pivot caches,
// smart-tag settings, web publishing, recovery properties and the kept
// connections part. Most values mirror the XML attributes of the same name;
// their translation to and from the file formats belongs to the readers and
// writers. Every class starts with the values its Clear gives.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/StringList.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSStyleObject.h"
#include "workbook/model/Xc12DataList.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

class TXLSClassFactory;
class TXLSPivotCachesIntf;

enum TXc12UpdateLinks : uint8_t { x12ulUserSet, x12ulNever, x12ulAlways };
enum TXc12CalcMode : uint8_t { cmManual, cmAutomatic, cmAutoExTables };
enum TXc12RefMode : uint8_t { x12rmA1, x12rmR1C1 };
enum TXc12Comments_ : uint8_t { x12cCommNone, x12cCommIndicator, x12cCommIndAndComment };
enum TXc12Objects : uint8_t { x12oAll, x12oPlaceholders, x12oNone };
enum TXc12SmartTagShow : uint8_t { x12smtAll, x12smtNone, x12smtNoIndicator };
enum TXc12TargetScreenSize : uint8_t {
  x12tss544x376,
  x12tss640x480,
  x12tss720x512,
  x12tss800x600,
  x12tss1024x768,
  x12tss1152x882,
  x12tss1152x900,
  x12tss1280x1024,
  x12tss1600x1200,
  x12tss1800x1440,
  x12tss1920x1200,
};

// The writers ignore an empty text and keep the value they hold.
class TXc12FileVersion {
public:
  TXc12FileVersion() { Clear(); }
  // "xl", "4", "4", "6110", no code name.
  void Clear();
  const std::u16string& AppName() const { return FAppName; }
  void SetAppName(std::u16string AValue) { SetIfGiven(FAppName, std::move(AValue)); }
  const std::u16string& LastEdited() const { return FLastEdited; }
  void SetLastEdited(std::u16string AValue) { SetIfGiven(FLastEdited, std::move(AValue)); }
  const std::u16string& LowestEdited() const { return FLowestEdited; }
  void SetLowestEdited(std::u16string AValue) { SetIfGiven(FLowestEdited, std::move(AValue)); }
  const std::u16string& RupBuild() const { return FRupBuild; }
  void SetRupBuild(std::u16string AValue) { SetIfGiven(FRupBuild, std::move(AValue)); }
  const std::u16string& CodeName() const { return FCodeName; }
  void SetCodeName(std::u16string AValue) { SetIfGiven(FCodeName, std::move(AValue)); }

private:
  static void SetIfGiven(std::u16string& AField, std::u16string AValue) {
    if (!AValue.empty()) AField = std::move(AValue);
  }
  std::u16string FAppName;
  std::u16string FLastEdited;
  std::u16string FLowestEdited;
  std::u16string FRupBuild;
  std::u16string FCodeName;
};

class TXc12FileSharing {
public:
  TXc12FileSharing() = default;
  void Clear() { *this = TXc12FileSharing(); }
  XC12_PROPERTY(bool, ReadOnlyReccomended)
  XC12_PROPERTY_STR(Username)
  XC12_PROPERTY(int32_t, ReservationPassword)
  // The hash of a newer password scheme for the write reservation
  // (algorithm name, base64 hash and salt, iterations), kept as read so that
  // the reservation survives a copy.
  XC12_PROPERTY_STR(AlgorithmName)
  XC12_PROPERTY_STR(HashValue)
  XC12_PROPERTY_STR(SaltValue)
  XC12_PROPERTY(uint32_t, SpinCount)

private:
  bool FReadOnlyReccomended = false;
  std::u16string FUsername;
  int32_t FReservationPassword = 0;
  std::u16string FAlgorithmName, FHashValue, FSaltValue;
  uint32_t FSpinCount = 0;
};

class TXc12WorkbookPr {
public:
  TXc12WorkbookPr() { Clear(); }
  // Everything but Date1904 and ShowObjects, which a new object has false
  // and x12oAll and which Clear keeps.
  void Clear();
  XC12_PROPERTY(bool, Date1904)
  XC12_PROPERTY(TXc12Objects, ShowObjects)
  XC12_PROPERTY(bool, ShowBorderUnselectedTables)
  XC12_PROPERTY(bool, FilterPrivacy)
  XC12_PROPERTY(bool, PromptedSolutions)
  XC12_PROPERTY(bool, ShowInkAnnotation)
  XC12_PROPERTY(bool, BackupFile)
  XC12_PROPERTY(bool, SaveExternalLinkValues)
  XC12_PROPERTY(TXc12UpdateLinks, UpdateLinks)
  XC12_PROPERTY_STR(CodeName)
  XC12_PROPERTY(bool, HidePivotFieldList)
  XC12_PROPERTY(bool, ShowPivotChartFilter)
  XC12_PROPERTY(bool, AllowRefreshQuery)
  XC12_PROPERTY(bool, PublishItems)
  XC12_PROPERTY(bool, CheckCompatibility)
  XC12_PROPERTY(bool, AutoCompressPictures)
  XC12_PROPERTY(bool, RefreshAllConnections)
  XC12_PROPERTY(int32_t, DefaultThemeVersion)

private:
  bool FDate1904 = false;
  TXc12Objects FShowObjects = x12oAll;
  bool FShowBorderUnselectedTables = true;
  bool FFilterPrivacy = false;
  bool FPromptedSolutions = false;
  bool FShowInkAnnotation = true;
  bool FBackupFile = false;
  bool FSaveExternalLinkValues = true;
  TXc12UpdateLinks FUpdateLinks = x12ulUserSet;
  std::u16string FCodeName;
  bool FHidePivotFieldList = false;
  bool FShowPivotChartFilter = false;
  bool FAllowRefreshQuery = false;
  bool FPublishItems = false;
  bool FCheckCompatibility = false;
  bool FAutoCompressPictures = true;
  bool FRefreshAllConnections = false;
  int32_t FDefaultThemeVersion = 124226;
};

class TXc12WorkbookProtection {
public:
  TXc12WorkbookProtection() = default;
  void Clear() { *this = TXc12WorkbookProtection(); }
  XC12_PROPERTY(int32_t, WorkbookPassword)
  XC12_PROPERTY(int32_t, RevisionPassword)
  XC12_PROPERTY(bool, LockStructure)
  XC12_PROPERTY(bool, LockWindows)
  XC12_PROPERTY(bool, LockRevision)
  // The hashes of a newer password scheme for the structure and for the
  // revisions (algorithm name, base64 hash and salt, iterations), kept as
  // read so that the passwords survive a copy.
  XC12_PROPERTY_STR(WorkbookAlgorithmName)
  XC12_PROPERTY_STR(WorkbookHashValue)
  XC12_PROPERTY_STR(WorkbookSaltValue)
  XC12_PROPERTY(uint32_t, WorkbookSpinCount)
  XC12_PROPERTY_STR(RevisionsAlgorithmName)
  XC12_PROPERTY_STR(RevisionsHashValue)
  XC12_PROPERTY_STR(RevisionsSaltValue)
  XC12_PROPERTY(uint32_t, RevisionsSpinCount)

private:
  int32_t FWorkbookPassword = 0;
  int32_t FRevisionPassword = 0;
  bool FLockStructure = false;
  bool FLockWindows = false;
  bool FLockRevision = false;
  std::u16string FWorkbookAlgorithmName, FWorkbookHashValue, FWorkbookSaltValue;
  uint32_t FWorkbookSpinCount = 0;
  std::u16string FRevisionsAlgorithmName, FRevisionsHashValue, FRevisionsSaltValue;
  uint32_t FRevisionsSpinCount = 0;
};

// A workbook window.
class TXc12BookView {
public:
  TXc12BookView() = default;
  void Clear() { *this = TXc12BookView(); }
  XC12_PROPERTY(TXc12Visibility, Visibility)
  XC12_PROPERTY(bool, Minimized)
  XC12_PROPERTY(bool, ShowHorizontalScroll)
  XC12_PROPERTY(bool, ShowVerticalScroll)
  XC12_PROPERTY(bool, ShowSheetTabs)
  XC12_PROPERTY(int32_t, XWindow)
  XC12_PROPERTY(int32_t, YWindow)
  XC12_PROPERTY(int32_t, WindowWidth)
  XC12_PROPERTY(int32_t, WindowHeight)
  XC12_PROPERTY(int32_t, TabRatio)
  XC12_PROPERTY(int32_t, FirstSheet)
  XC12_PROPERTY(int32_t, ActiveTab)
  XC12_PROPERTY(bool, AutoFilterDateGrouping)

private:
  TXc12Visibility FVisibility = x12vVisible;
  bool FMinimized = false;
  bool FShowHorizontalScroll = true;
  bool FShowVerticalScroll = true;
  bool FShowSheetTabs = true;
  int32_t FXWindow = 0;
  int32_t FYWindow = 0;
  int32_t FWindowWidth = 0;
  int32_t FWindowHeight = 0;
  int32_t FTabRatio = 600;
  int32_t FFirstSheet = 0;
  int32_t FActiveTab = 0;
  bool FAutoFilterDateGrouping = true;
};

// A new list holds the default window.
class TXc12BookViews : public TXc12ObjectList<TXc12BookView> {
public:
  TXc12BookViews() { Clear(true); }
  // Frees every window; with AAddDefault adds the default one: at 240, 45,
  // 25875 x 15915, scroll bars and sheet tabs shown, tab ratio 600, date
  // grouping on.
  void Clear(bool AAddDefault);
  TXc12BookView* Last() const { return Count() > 0 ? Items(Count() - 1) : nullptr; }
};

// A sheet entry of the workbook part.
class TXc12Sheet {
public:
  TXc12Sheet() = default;
  void Clear() { *this = TXc12Sheet(); }
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY(int32_t, SheetId)
  XC12_PROPERTY(TXc12Visibility, State)
  XC12_PROPERTY_STR(RId)

private:
  std::u16string FName;
  int32_t FSheetId = -1;
  TXc12Visibility FState = x12vVisible;
  std::u16string FRId;
};

class TXc12Sheets : public TXc12ObjectList<TXc12Sheet> {};

class TXc12FunctionGroups {
public:
  TXc12FunctionGroups() { Clear(); }
  // Empties the list; 16 built-in groups.
  void Clear();
  int32_t Add(std::u16string AName) { return FItems.Add(std::move(AName)); }
  int32_t Count() const { return FItems.Count(); }
  // Outside 0..Count - 1 raises EListError.
  const std::u16string& Items(int32_t AIndex) const { return FItems.Strings(AIndex); }
  XC12_PROPERTY(int32_t, BuiltInGroupCount)

private:
  TStringList FItems;
  int32_t FBuiltInGroupCount = 16;
};

class TXc12CalcPr {
public:
  TXc12CalcPr() = default;
  void Clear() { *this = TXc12CalcPr(); }
  XC12_PROPERTY(int32_t, CalcId)
  XC12_PROPERTY(TXc12CalcMode, CalcMode)
  XC12_PROPERTY(bool, FullCalcOnLoad)
  XC12_PROPERTY(TXc12RefMode, RefMode)
  XC12_PROPERTY(bool, Iterate)
  XC12_PROPERTY(int32_t, IterateCount)
  XC12_PROPERTY(double, IterateDelta)
  XC12_PROPERTY(bool, FullPrecision)
  XC12_PROPERTY(bool, CalcCompleted)
  XC12_PROPERTY(bool, CalcOnSave)
  XC12_PROPERTY(bool, ConcurrentCalc)
  XC12_PROPERTY(int32_t, ConcurrentManualCount)
  XC12_PROPERTY(bool, ForceFullCalc)

private:
  int32_t FCalcId = 125725;
  TXc12CalcMode FCalcMode = cmAutomatic;
  bool FFullCalcOnLoad = false;
  TXc12RefMode FRefMode = x12rmA1;
  bool FIterate = false;
  int32_t FIterateCount = 100;
  double FIterateDelta = 0.001;
  bool FFullPrecision = true;
  bool FCalcCompleted = true;
  bool FCalcOnSave = true;
  bool FConcurrentCalc = true;
  int32_t FConcurrentManualCount = 0;
  bool FForceFullCalc = false;
};

class TXc12CustomWorkbookView {
public:
  TXc12CustomWorkbookView() = default;
  void Clear() { *this = TXc12CustomWorkbookView(); }
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY_STR(Guid)
  XC12_PROPERTY(bool, AutoUpdate)
  XC12_PROPERTY(int32_t, MergeInterval)
  XC12_PROPERTY(bool, ChangesSavedWin)
  XC12_PROPERTY(bool, OnlySync)
  XC12_PROPERTY(bool, PersonalView)
  XC12_PROPERTY(bool, IncludePrintSettings)
  XC12_PROPERTY(bool, IncludeHiddenRowCol)
  XC12_PROPERTY(bool, Maximized)
  XC12_PROPERTY(bool, Minimized)
  XC12_PROPERTY(bool, ShowHorizontalScroll)
  XC12_PROPERTY(bool, ShowVerticalScroll)
  XC12_PROPERTY(bool, ShowSheetTabs)
  XC12_PROPERTY(int32_t, XWindow)
  XC12_PROPERTY(int32_t, YWindow)
  XC12_PROPERTY(int32_t, WindowWidth)
  XC12_PROPERTY(int32_t, WindowHeight)
  XC12_PROPERTY(int32_t, TabRatio)
  XC12_PROPERTY(int32_t, ActiveSheetId)
  XC12_PROPERTY(bool, ShowFormulaBar)
  XC12_PROPERTY(bool, ShowStatusbar)
  XC12_PROPERTY(TXc12Comments_, ShowComments)
  XC12_PROPERTY(TXc12Objects, ShowObjects)

private:
  std::u16string FName;
  std::u16string FGuid;
  bool FAutoUpdate = false;
  int32_t FMergeInterval = 0;
  bool FChangesSavedWin = false;
  bool FOnlySync = false;
  bool FPersonalView = false;
  bool FIncludePrintSettings = true;
  bool FIncludeHiddenRowCol = true;
  bool FMaximized = false;
  bool FMinimized = false;
  bool FShowHorizontalScroll = true;
  bool FShowVerticalScroll = true;
  bool FShowSheetTabs = true;
  int32_t FXWindow = 0;
  int32_t FYWindow = 0;
  int32_t FWindowWidth = 0;
  int32_t FWindowHeight = 0;
  int32_t FTabRatio = 600;
  int32_t FActiveSheetId = 0;
  bool FShowFormulaBar = true;
  bool FShowStatusbar = true;
  TXc12Comments_ FShowComments = x12cCommIndicator;
  TXc12Objects FShowObjects = x12oAll;
};

class TXc12CustomWorkbookViews : public TXc12ObjectList<TXc12CustomWorkbookView> {};

class TXc12SmartTagPr {
public:
  TXc12SmartTagPr() { Clear(); }
  void Clear();
  XC12_PROPERTY(bool, Embed)
  XC12_PROPERTY(TXc12SmartTagShow, Show)

private:
  bool FEmbed = false;
  TXc12SmartTagShow FShow = x12smtAll;
};

class TXc12SmartTagType {
public:
  XC12_PROPERTY_STR(NamespaceUri)
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY_STR(Url)

private:
  std::u16string FNamespaceUri;
  std::u16string FName;
  std::u16string FUrl;
};

class TXc12SmartTagTypes : public TXc12ObjectList<TXc12SmartTagType> {};

class TXc12WebPublishing {
public:
  TXc12WebPublishing() { Clear(); }
  void Clear();
  XC12_PROPERTY(bool, Css)
  XC12_PROPERTY(bool, Thicket)
  XC12_PROPERTY(bool, LongFileNames)
  XC12_PROPERTY(bool, Vml)
  XC12_PROPERTY(bool, AllowPng)
  XC12_PROPERTY(TXc12TargetScreenSize, TargetScreenSize)
  XC12_PROPERTY(int32_t, Dpi)
  XC12_PROPERTY(int32_t, CodePage)

private:
  bool FCss = true;
  bool FThicket = true;
  bool FLongFileNames = true;
  bool FVml = false;
  bool FAllowPng = false;
  TXc12TargetScreenSize FTargetScreenSize = x12tss800x600;
  int32_t FDpi = 96;
  int32_t FCodePage = 0;
};

class TXc12FileRecoveryPr {
public:
  TXc12FileRecoveryPr() = default;
  void Clear() { *this = TXc12FileRecoveryPr(); }
  XC12_PROPERTY(bool, AutoRecover)
  XC12_PROPERTY(bool, CrashSave)
  XC12_PROPERTY(bool, DataExtractLoad)
  XC12_PROPERTY(bool, RepairLoad)

private:
  bool FAutoRecover = true;
  bool FCrashSave = false;
  bool FDataExtractLoad = false;
  bool FRepairLoad = false;
};

class TXc12FileRecoveryPrs : public TXc12ObjectList<TXc12FileRecoveryPr> {};

class TXc12WebPublishObject {
public:
  XC12_PROPERTY(int32_t, Id)
  XC12_PROPERTY_STR(DivId)
  XC12_PROPERTY_STR(SourceObject)
  XC12_PROPERTY_STR(DestinationFile)
  XC12_PROPERTY_STR(Title)
  XC12_PROPERTY(bool, AutoRepublish)

private:
  int32_t FId = 0;
  std::u16string FDivId;
  std::u16string FSourceObject;
  std::u16string FDestinationFile;
  std::u16string FTitle;
  bool FAutoRepublish = false;
};

class TXc12WebPublishObjects : public TXc12ObjectList<TXc12WebPublishObject> {};

class TXc12DataWorkbook : public TXc12Data {
public:
  // The defined names and the pivot caches come from the class factory (not
  // owned), which raises EXLSClassFactoryError when it has none to give.
  explicit TXc12DataWorkbook(TXLSClassFactory* AClassFactory);
  ~TXc12DataWorkbook() override;
  TXc12DataWorkbook(const TXc12DataWorkbook&) = delete;
  TXc12DataWorkbook& operator=(const TXc12DataWorkbook&) = delete;

  // Every member back to a new workbook's values, with one default window;
  // the OLE size area is kept.
  void Clear();

  XC12_MEMBER(TXc12FileVersion, FileVersion)
  XC12_MEMBER(TXc12FileSharing, FileSharing)
  XC12_MEMBER(TXc12WorkbookPr, WorkbookPr)
  XC12_MEMBER(TXc12WorkbookProtection, WorkbookProtection)
  XC12_MEMBER(TXc12BookViews, BookViews)
  XC12_MEMBER(TXc12Sheets, Sheets)
  XC12_MEMBER(TXc12FunctionGroups, FunctionGroups)
  TXc12DefinedNames& DefinedNames() { return *FDefinedNames; }
  const TXc12DefinedNames& DefinedNames() const { return *FDefinedNames; }
  XC12_MEMBER(TXc12CalcPr, CalcPr)
  // The OLE size area; all bounds 0 when new.
  XC12_MEMBER(TXLSCellArea, OleSize)
  XC12_MEMBER(TXc12CustomWorkbookViews, CustomWorkbookViews)
  TXLSPivotCachesIntf& PivotCaches() { return *FPivotCaches; }
  const TXLSPivotCachesIntf& PivotCaches() const { return *FPivotCaches; }
  XC12_MEMBER(TXc12SmartTagPr, SmartTagPr)
  XC12_MEMBER(TXc12SmartTagTypes, SmartTagTypes)
  XC12_MEMBER(TXc12WebPublishing, WebPublishing)
  XC12_MEMBER(TXc12FileRecoveryPrs, FileRecoveryPrs)
  XC12_MEMBER(TXc12WebPublishObjects, WebPublishObjects)
  // The connections part, kept as a tree.
  XC12_MEMBER(TXpgSimpleDOM, Connections)
  // The extensions of the workbook part kept as read, for writing back: an
  // extLst element holding the ext elements, or nullptr.
  const TXPGAnyElement* Extensions() const { return FExtensions.get(); }
  void SetExtensions(std::unique_ptr<TXPGAnyElement> AValue) { FExtensions = std::move(AValue); }
  XC12_PROPERTY_STR(UserName)
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
  TXLSClassFactory* FClassFactory;
  TXc12FileVersion FFileVersion;
  TXc12FileSharing FFileSharing;
  TXc12WorkbookPr FWorkbookPr;
  TXc12WorkbookProtection FWorkbookProtection;
  TXc12BookViews FBookViews;
  TXc12Sheets FSheets;
  TXc12FunctionGroups FFunctionGroups;
  std::unique_ptr<TXc12DefinedNames> FDefinedNames;
  TXc12CalcPr FCalcPr;
  TXLSCellArea FOleSize{0, 0, 0, 0};
  TXc12CustomWorkbookViews FCustomWorkbookViews;
  std::unique_ptr<TXLSPivotCachesIntf> FPivotCaches;
  TXc12SmartTagPr FSmartTagPr;
  TXc12SmartTagTypes FSmartTagTypes;
  TXc12WebPublishing FWebPublishing;
  TXc12FileRecoveryPrs FFileRecoveryPrs;
  TXc12WebPublishObjects FWebPublishObjects;
  TXpgSimpleDOM FConnections;
  std::unique_ptr<TXPGAnyElement> FExtensions;
  std::u16string FUserName;
};

}  // namespace xls
