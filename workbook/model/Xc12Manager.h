#pragma once
// The root of one in-memory workbook. The manager owns every member of the
// data model (package data, style sheet, shared strings, workbook data, the
// sheet list, external links, the picture store, document properties, the
// palette and theme colours, and the ranges that charts and pivot tables
// name) and carries what all readers and writers share: the format
// version, file name and password, the separators of array constants in
// formula text, the default paper size, progress reporting and the event
// cell of direct reading and writing. A facade makes one manager and keeps
// it; reading a file clears and refills the members, never replaces them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/FormatSettings.h"
#include "platform/NotifyEvent.h"
#include "workbook/model/ExcelVersion.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSCellTypes.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/WorkbookRanges.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DataXLinks.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls {

class TXc12FileData;
class TXc12Manager;
class TXc12XF;
class TXpgDOMNode;
class TXpgSimpleDOM;
// The defined names and external names of the BIFF side.
class TInternalNames;
class TExternalNames;

// The cell handed to the direct read and write events: one value with its
// position, sheet and format, and the walk over the target area of a
// direct write.
class TXLSEventCell {
public:
  // Target area columns 0..255, rows 0..65535.
  TXLSEventCell();

  // Back to the start of the target area (the column before its first),
  // nothing handled yet, no value. The sheet, the target area and the
  // active and aborted flags stay.
  void Clear();
  // No value, no formula, no format.
  void ClearValues();
  void SetTargetArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void ColDone() { FPrevCol = FCol; }
  void RowDone() { FPrevRow = FRow; }
  // Ends a walk early.
  void Abort() { FAborted = true; }

  // Active and not aborted.
  bool Active() const { return FActive && !FAborted; }
  void SetActive(bool AValue) { FActive = AValue; }
  bool Aborted() const { return FAborted; }
  int32_t SheetIndex() const { return FSheetIndex; }
  void SetSheetIndex(int32_t AValue) { FSheetIndex = AValue; }
  const std::u16string& SheetName() const { return FSheetName; }
  void SetSheetName(std::u16string AValue) { FSheetName = std::move(AValue); }
  int32_t Col() const { return FCol; }
  void SetCol(int32_t AValue) { FCol = AValue; }
  int32_t Row() const { return FRow; }
  void SetRow(int32_t AValue) { FRow = AValue; }
  // An A1 cell reference sets Col and Row; other text changes nothing and
  // answers false.
  bool SetRef(std::u16string_view AValue) { return A1TextToCell(AValue, FCol, FRow); }
  int32_t PrevCol() const { return FPrevCol; }
  int32_t PrevRow() const { return FPrevRow; }
  const TXLSCellArea& TargetArea() const { return FTargetArea; }
  TXLSCellType CellType() const { return FCellType; }
  bool IsFormula() const { return FIsFormula; }

  // Setting a value sets the cell type: the formula kind of the value when
  // AsFormula was set before, else the plain kind.
  bool AsBoolean() const { return FValBoolean; }
  void SetAsBoolean(bool AValue);
  TXc12CellError AsError() const { return FValError; }
  void SetAsError(TXc12CellError AValue);
  double AsFloat() const { return FValFloat; }
  void SetAsFloat(double AValue);
  const std::u16string& AsString() const { return FValString; }
  void SetAsString(std::u16string AValue);
  // Stores the formula text and marks the cell a formula; the cell type
  // comes with the value set after it.
  const std::u16string& AsFormula() const { return FFormula; }
  void SetAsFormula(std::u16string AValue);
  // The cell's format (not owned), or nullptr.
  TXc12XF* XF() const { return FXF; }
  void SetXF(TXc12XF* AValue) { FXF = AValue; }

private:
  friend class TXc12Manager;

  int32_t FPrevCol = -1;
  int32_t FPrevRow = -1;
  bool FActive = false;
  bool FAborted = false;
  int32_t FSheetIndex = 0;
  std::u16string FSheetName;
  int32_t FCol = 0;
  int32_t FRow = 0;
  TXLSCellArea FTargetArea;
  TXLSCellType FCellType = xctNone;
  bool FIsFormula = false;
  bool FValBoolean = false;
  TXc12CellError FValError = errUnknown;
  double FValFloat = 0;
  std::u16string FValString;
  std::u16string FFormula;
  TXc12XF* FXF = nullptr;
};

// The workbook's core properties, read from and written to the core
// properties document of the package data. A missing node reads as empty
// (or 0) and ignores writes. Dates are written as "2015-03-04T10:11:12Z"
// and read in that form (a fraction of a second is allowed); the time is
// taken as it stands.
class TXc12DocProps {
public:
  explicit TXc12DocProps(TXpgSimpleDOM* ADocPropsCore) : FDocPropsCore(ADocPropsCore) {}

  // The dates are brought up to date before a save (on when new).
  bool AutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(bool AValue) { FAutoUpdate = AValue; }
  std::u16string Creator() const;
  void SetCreator(const std::u16string& AValue);
  std::u16string LastModifiedBy() const;
  void SetLastModifiedBy(const std::u16string& AValue);
  // 0 when missing or not in the date form.
  TDateTime DateCreated() const;
  void SetDateCreated(TDateTime AValue);
  TDateTime DateModified() const;
  void SetDateModified(TDateTime AValue);

private:
  TXpgDOMNode* Node(std::u16string_view APath) const;
  TXpgSimpleDOM* FDocPropsCore;
  bool FAutoUpdate = true;
};

// "2015-03-04T10:11:12Z" and back; false for any other form or a date that
// does not exist.
std::u16string XmlUTCDateTimeToStr(TDateTime AValue);
bool TryXmlUTCStrToDateTime(std::u16string_view AText, TDateTime& AValue);

// The picture store of a workbook, through which its charts reach the
// workbook's ranges.
class TXc12GraphicManagerImpl : public TXc12GraphicManager {
public:
  TXc12GraphicManagerImpl(TXc12Manager* AManager, TXLSErrorManager* AErrors)
      : TXc12GraphicManager(AErrors), FManager(AManager) {}
  // The manager's ranges' CreateRelativeCells.
  TXLSRelCells* CreateRelativeCells(const std::u16string& ARef) override;
  TWorkbookRanges* Ranges() const override;

private:
  TXc12Manager* FManager;
};

using TStringEvent = std::function<void(void* ASender, const std::u16string& AText)>;
using TCellReadWriteEvent = std::function<void(TXLSEventCell& ACell)>;

class TXc12Manager {
public:
  // The class factory and the error manager belong to the caller and must
  // outlive the manager. The separators of array constants and the default
  // paper size are taken from AFormatSettings, once. The members are made
  // by CreateMembers.
  TXc12Manager(TXLSClassFactory* AClassFactory, TXLSErrorManager* AErrors,
               const TFormatSettings& AFormatSettings = TFormatSettings::Invariant());
  ~TXc12Manager();
  TXc12Manager(const TXc12Manager&) = delete;
  TXc12Manager& operator=(const TXc12Manager&) = delete;

  // In this order: package data, style sheet, shared strings, workbook
  // data, sheet list, external links, picture store, document properties.
  void CreateMembers();
  // Empties the workbook; the facade adds its default sheet afterwards.
  // Ranges handed out earlier are freed (those of holders let go).
  void Clear();

  void BeforeRead();
  void AfterRead();
  // Compacts the cell formats, resets the pictures' written flags and, with
  // AutoUpdate, dates the document: a creation date of 0 or of year 2000 or
  // earlier becomes now, and the modification date becomes now (UTC).
  void BeforeWrite();

  void BeginProgress(TXLSProgressType AType, int32_t ACount);
  void WorkProgress(int32_t AValue);
  void EndProgress();

  // Direct reading: hands the event cell to OnReadCell.
  void FireReadCellEvent();
  // Direct writing: moves the event cell over its target area and asks
  // OnWriteCell for the value of each cell (ARowChanged at the start of a
  // row asks nothing). The cell turns inactive at the end of a row and
  // after the last row.
  void FireWriteCellEvent(bool ARowChanged);
  // The event cell moved on from the last cell handled (which it then
  // becomes); false when the handler left it where it was.
  bool CheckDirectWrite();

  // The position of the table of that name (letter case ignored) in the
  // table list of its sheet, with that list and the sheet's index; -1, the
  // out values untouched, when no sheet has it.
  int32_t FindTable(std::u16string_view AName, TXc12Tables*& ATables, int32_t& ASheetIndex) const;
  // The first pivot table, sheet by sheet, that uses the cache.
  TCT_pivotTableDefinition* FindPivotTable(const TCT_pivotCacheDefinition* ACache) const;

  // ---- Members ---------------------------------------------------------------------------
  TXLSErrorManager* Errors() const { return FErrors; }
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }
  TXc12FileData& FileData() const { return *FFileData; }
  TXc12DataStyleSheet& StyleSheet() const { return *FStyleSheet; }
  TXc12DataSST& SST() const { return *FSST; }
  TXc12DataWorkbook& Workbook() const { return *FWorkbook; }
  TXc12DataWorksheets& Worksheets() const { return *FWorksheets; }
  // The objects of the workbook that lie on no one sheet but follow the
  // edits of every sheet (defined names, chart sheets' series): told every
  // line edit once, after the sheets' own objects.
  TSheetObjectList& ObjectList() { return FObjectList; }
  TXc12DataXLinks& XLinks() const { return *FXLinks; }
  TXc12GraphicManager& GrManager() const { return *FGrManager; }
  TXc12DocProps& DocProps() const { return *FDocProps; }
  TXLSEventCell& EventCell() const { return *FEventCell; }
  // The ranges that charts and pivot tables name on the sheets: made,
  // bound, moved with the sheets' edits (registered on ObjectList) and let
  // go here.
  TWorkbookRanges& Ranges() { return FRanges; }
  // The workbook's palette and theme colours.
  TXc12Palette& Palette() { return FPalette; }
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }

  // ---- Settings --------------------------------------------------------------------------
  TExcelVersion Version() const { return FVersion; }
  // Shared strings follow the rules of the 97 format below the 2007 format.
  void SetVersion(TExcelVersion AValue);
  const std::u16string& Filename() const { return FFilename; }
  void SetFilename(std::u16string AValue) { FFilename = std::move(AValue); }
  // The file name as an external reference names this workbook:
  // "C:\data\[book.xls]"; empty without a file name.
  std::u16string FilenameAsXLS() const;
  const std::u16string& Password() const { return FPassword; }
  void SetPassword(std::u16string AValue) { FPassword = std::move(AValue); }
  bool HasXSS() const { return FHasXSS; }
  void SetHasXSS(bool AValue) { FHasXSS = AValue; }
  bool IsUpdating() const { return FIsUpdating; }
  bool PaletteChanged() const { return FPaletteChanged; }
  void SetPaletteChanged(bool AValue) { FPaletteChanged = AValue; }
  bool Aborted() const { return FAborted; }
  void SetAborted(bool AValue) { FAborted = AValue; }
  // Between the columns and between the rows of an array constant in
  // formula text.
  char16_t ColSeparator() const { return FColSeparator; }
  void SetColSeparator(char16_t AValue) { FColSeparator = AValue; }
  char16_t RowSeparator() const { return FRowSeparator; }
  void SetRowSeparator(char16_t AValue) { FRowSeparator = AValue; }
  bool DirectRead() const { return FDirectRead; }
  void SetDirectRead(bool AValue) { FDirectRead = AValue; }
  bool DirectWrite() const { return FDirectWrite; }
  void SetDirectWrite(bool AValue) { FDirectWrite = AValue; }
  TXc12PaperSize DefaultPaperSz() const { return FDefaultPaperSz; }
  void SetDefaultPaperSz(TXc12PaperSize AValue) { FDefaultPaperSz = AValue; }
  // The default name of a chart series.
  const std::u16string& StrSERIES() const { return FStrSERIES; }
  void SetStrSERIES(std::u16string AValue) { FStrSERIES = std::move(AValue); }
  bool UseAlternateZip() const;
  void SetUseAlternateZip(bool AValue);
  // The deflate level of an .xlsx save (Xc12FileData.h).
  int32_t DeflateLevel() const;
  void SetDeflateLevel(int32_t AValue);
  // The BIFF side's names: set and owned by the BIFF side.
  TInternalNames* Names97() const { return FNames97; }
  void SetNames97(TInternalNames* AValue) { FNames97 = AValue; }
  TExternalNames* ExtNames97() const { return FExtNames97; }
  void SetExtNames97(TExternalNames* AValue) { FExtNames97 = AValue; }

  // ---- Events ----------------------------------------------------------------------------
  const TStringEvent& OnPassword() const { return FPasswordEvent; }
  void SetOnPassword(TStringEvent AValue) { FPasswordEvent = std::move(AValue); }
  const TCellReadWriteEvent& OnReadCell() const { return FCellReadEvent; }
  void SetOnReadCell(TCellReadWriteEvent AValue) { FCellReadEvent = std::move(AValue); }
  const TCellReadWriteEvent& OnWriteCell() const { return FCellWriteEvent; }
  void SetOnWriteCell(TCellReadWriteEvent AValue) { FCellWriteEvent = std::move(AValue); }
  const TXLSProgressEvent& OnProgress() const { return FProgress; }
  void SetOnProgress(TXLSProgressEvent AValue) { FProgress = std::move(AValue); }
  const TNotifyEvent& OnXSSAfterRead() const { return FXSSAfterRead; }
  void SetOnXSSAfterRead(TNotifyEvent AValue) { FXSSAfterRead = std::move(AValue); }

private:
  void CheckMembers() const;

  TXLSErrorManager* FErrors;
  TExcelVersion FVersion = xvNone;
  std::u16string FFilename;
  std::u16string FPassword;
  TStringEvent FPasswordEvent;
  bool FHasXSS = false;
  TFormatSettings FFormatSettings;
  TXc12Palette FPalette;
  std::unique_ptr<TXc12FileData> FFileData;
  std::unique_ptr<TXc12DataStyleSheet> FStyleSheet;
  std::unique_ptr<TXc12DataSST> FSST;
  std::unique_ptr<TXc12DataWorkbook> FWorkbook;
  std::unique_ptr<TXc12DataWorksheets> FWorksheets;
  TSheetObjectList FObjectList;
  std::unique_ptr<TXc12DataXLinks> FXLinks;
  std::unique_ptr<TXc12GraphicManagerImpl> FGrManager;
  TInternalNames* FNames97 = nullptr;
  TExternalNames* FExtNames97 = nullptr;
  bool FIsUpdating = false;
  bool FPaletteChanged = false;
  char16_t FColSeparator = u',';
  char16_t FRowSeparator = u';';
  bool FAborted = false;
  std::unique_ptr<TXLSEventCell> FEventCell;
  TCellReadWriteEvent FCellReadEvent;
  TCellReadWriteEvent FCellWriteEvent;
  bool FDirectRead = false;
  bool FDirectWrite = false;
  TXc12PaperSize FDefaultPaperSz = psNone;
  TXLSClassFactory* FClassFactory;
  TXLSProgressEvent FProgress;
  TXLSProgressType FProgressType = xptReadFile;
  int32_t FProgressCount = 0;
  TNotifyEvent FXSSAfterRead;
  std::u16string FStrSERIES;
  std::unique_ptr<TXc12DocProps> FDocProps;
  TWorkbookRanges FRanges;
};

}  // namespace xls
