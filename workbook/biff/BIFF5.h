#pragma once
// The BIFF workbook object: what a workbook read from (or to be written to)
// an .xls file holds beside its data model. Cells, styles, shared strings,
// names and views live in the manager's model; TBIFF5 keeps what exists
// only for BIFF: the global record storage with every record the reader did
// not model, the per-sheet BIFF state (TSheets), the BIFF formula service
// with its names and external references, the other streams and storages
// of the file, the STYLE records as read, the chart sheets, and the write
// password.
//
// The palette and the TRUE/FALSE texts belong to the workbook: the palette
// is the manager's, the texts are kept in the formula service's format
// settings. A new TBIFF5 resets both.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "workbook/biff/BIFFOriginals.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/KeptSheetObjects.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/SheetCharts.h"
#include "workbook/model/ExcelVersion.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TCompoundFile;
class TXc12Fonts;
class TXLSReadII;
class TEscherGroup;
class TXc12Manager;

enum TXLSInteractError : uint8_t { xieNone, xieCanNotChangeMerged };

// The STYLE record bodies as read, each an owned copy of the bytes the
// record uses: 4 bytes for a built-in style (high byte of the XF word above
// 15); else 4 bytes and the name: nothing for a zero character count, the
// count plus 1 bytes for option byte 0, twice the count plus 1 for option
// byte 1, the count itself for any other option byte. A body shorter than
// that is kept whole.
class TStyles {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  const std::vector<uint8_t>& Items(int32_t AIndex) const;
  void Add(std::span<const uint8_t> ABody);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::vector<uint8_t>> FItems;
};

using TBIFFProgressEvent = std::function<void(int32_t APercent)>;
using TBIFFNotifyEvent = std::function<void(void* ASender)>;

class TBIFF5 {
public:
  // The manager (not owned) must have its members. Resets the workbook's
  // palette, fills the global storage with its default records and starts
  // with one worksheet; version xvExcel97.
  explicit TBIFF5(TXc12Manager* AManager);
  ~TBIFF5();
  TBIFF5(const TBIFF5&) = delete;
  TBIFF5& operator=(const TBIFF5&) = delete;

  // Everything BIFF-side back to a new object's state (the sheets are
  // emptied, not removed); OrigVersion xvNone.
  void Clear();
  // Reads the file Filename names. The model is cleared first and
  // refilled; a read that yields no sheet leaves one new worksheet on the
  // BIFF side. Errors pass through after the reader has closed the file;
  // what was read before stays. OrigVersion becomes the version read.
  void Read();
  // The same from AStream, from its start: a compound file or a plain
  // record stream (see TXLSReadII::LoadFromStream).
  void LoadFromStream(TStream& AStream);
  // The same from a compound file already read.
  void LoadFromStorage(std::unique_ptr<TCompoundFile> AStorage);

  // Writes Filename.
  void Write();
  // Writes the workbook (nullptr: to the file Filename) as BIFF8, with the
  // streams and storages of the file read, encrypted with Password when
  // there is one; the target changes only when the whole write succeeded.
  // A workbook read from a BIFF5 or older file is written as a complete
  // BIFF8 workbook made from the model. Asking for another version (setting
  // Version to one that was not read) raises: "Can not write Excel 2.1/3.0
  // files" for those two, "Workbooks are written as BIFF8 only (Excel
  // 97-2003): BIFF5 and older can not be written" for the others.
  void WriteToStream(TStream* AStream);

  void Abort();
  bool Aborted() const { return FAborted; }
  static constexpr int32_t MaxRowCount() { return 65535; }
  TSheet& GetSheet(int32_t AIndex) const { return FSheets->GetSheet(AIndex); }
  // The value of external name ANameIndex of EXTERNSHEET entry ASheetIndex.
  void GetExternNameValue(int32_t ANameIndex, int32_t ASheetIndex, TFormulaValue& AValue) const;

  // Palette entries 0..65 as 32-bit colour values, red in the low byte.
  // Getting outside 0..65 or setting outside 8..65 raises "Palette index
  // out of range".
  uint32_t GetPalette(int32_t AIndex) const;
  void SetPalette(int32_t AIndex, uint32_t AValue);

  // ---- Properties ----------------------------------------------------------
  TXc12Manager* Manager() const { return FManager; }
  const std::u16string& Filename() const { return FFilename; }
  void SetFilename(std::u16string AValue) { FFilename = std::move(AValue); }
  TExcelVersion Version() const { return FVersion; }
  // Also sets MaxBuffSize: 2080 below xvExcel97, else 8224.
  void SetVersion(TExcelVersion AValue);
  TExcelVersion OrigVersion() const { return FOrigVersion; }
  // The version of the file the records kept were read from; xvNone for a
  // workbook made in memory.
  TExcelVersion ReadVersion() const { return FReadVersion; }
  // The model font the reader put where the format's font index 4 would be
  // (never written); -1 when there is none.
  int32_t PlaceholderFont() const { return FPlaceholderFont; }
  // The file's bytes of the parts the writer makes from the model.
  TBIFFOriginals& Originals() { return FOriginals; }
  int32_t MaxBuffSize() const { return FMaxBuffsize; }
  TSheets& Sheets() const { return *FSheets; }
  TXc12Fonts& Fonts() const;
  // The drawing group with the workbook's pictures.
  TEscherGroup& MSOPictures() const { return *FMSOPictures; }
  TDrawingReadState& DrawingGroupState() { return FDrawingGroupState; }
  // For tests: a save writes every parsed drawing and the drawing group
  // anew, changed or not.
  bool RewriteDrawings() const { return FRewriteDrawings; }
  void SetRewriteDrawings(bool AValue) { FRewriteDrawings = AValue; }
  TStyles& Styles() { return FStyles; }
  TRecordStorageGlobals& Records() { return FRecords; }
  TExtraObjects& ExtraObjects() { return FExtraObjects; }
  TFormulaHandler& FormulaHandler() const { return *FFormulaHandler; }
  TInternalNames& InternalNames() const { return FFormulaHandler->InternalNames(); }
  TSheetCharts& SheetCharts() { return FSheetCharts; }
  const TSheetCharts& SheetCharts() const { return FSheetCharts; }

  // The stored CODEPAGE; setting 0 stores 1252.
  uint16_t Codepage() const { return FRecords.CODEPAGE(); }
  void SetCodepage(uint16_t AValue) { FRecords.SetCODEPAGE(AValue == 0 ? 1252 : AValue); }
  std::u16string UserName() const { return FRecords.WRITEACCESS(); }
  void SetUserName(std::u16string_view AValue) { FRecords.SetWRITEACCESS(AValue); }
  bool BookProtected() const { return FRecords.WINDOWPROTECT(); }
  void SetBookProtected(bool AValue) { FRecords.SetWINDOWPROTECT(AValue); }
  bool Backup() const { return FRecords.BACKUP(); }
  void SetBackup(bool AValue) { FRecords.SetBACKUP(AValue); }
  bool RefreshAll() const { return FRecords.REFRESHALL(); }
  void SetRefreshAll(bool AValue) { FRecords.SetREFRESHALL(AValue); }

  // The FILESHARING record body as read; empty when there was none.
  const std::vector<uint8_t>& FILESHARING() const { return FFILESHARING; }
  void SetFILESHARING(std::span<const uint8_t> ABody) { FFILESHARING.assign(ABody.begin(), ABody.end()); }
  // True when the body has more than one byte and its first word is 1.
  // Setting true gives a body of at least 6 bytes with 1 in the first word;
  // setting false stores 0 there and empties a body left all zero.
  bool RecomendReadOnly() const;
  void SetRecomendReadOnly(bool AValue);

  // False: a write leaves the macro project of the file read out.
  bool PreserveMacros() const { return FPreserveMacros; }
  void SetPreserveMacros(bool AValue) { FPreserveMacros = AValue; }
  // The macro project holder, made by setting ReadMacros: a read then
  // decodes the project's modules, and a write lets the holder write the
  // project storage (as read, or rebuilt when its modules were edited).
  // Without it the storage is carried like any other of the file.
  bool ReadMacros() const { return FVBA != nullptr; }
  void SetReadMacros(bool AValue);
  TXLSVBA* VBA() const { return FVBA.get(); }
  // The password the workbook is written with; empty: not encrypted. A read
  // sets it when the file opened with the default read-only password.
  const std::u16string& Password() const { return FPassword; }
  void SetPassword(std::u16string AValue) { FPassword = std::move(AValue); }
  const std::u16string& StrTRUE() const { return FFormulaHandler->FormatSettings().StrTRUE; }
  void SetStrTRUE(std::u16string AValue);
  const std::u16string& StrFALSE() const { return FFormulaHandler->FormatSettings().StrFALSE; }
  void SetStrFALSE(std::u16string AValue);
  bool ShowFormulas() const { return FShowFormulas; }
  void SetShowFormulas(bool AValue) { FShowFormulas = AValue; }
  bool IsMac() const { return FIsMac; }
  void SetIsMac(bool AValue) { FIsMac = AValue; }
  // True: the writer makes the default global records itself; a read turns
  // it false so that the records read are replayed.
  bool WriteDefaultData() const { return FWriteDefaultData; }
  void SetWriteDefaultData(bool AValue) { FWriteDefaultData = AValue; }
  int32_t DefaultCountryIndex() const { return FDefaultCountryIndex; }
  void SetDefaultCountryIndex(int32_t AValue) { FDefaultCountryIndex = AValue; }
  int32_t WinIniCountry() const { return FWinIniCountry; }
  void SetWinIniCountry(int32_t AValue) { FWinIniCountry = AValue; }
  TXc12PaperSize DefaultPaperSize() const { return FDefaultPaperSize; }
  void SetDefaultPaperSize(TXc12PaperSize AValue) { FDefaultPaperSize = AValue; }
  // True: the drawings of a file read are kept raw and not parsed.
  bool SkipDrawing() const { return FSkipDrawing; }
  void SetSkipDrawing(bool AValue) { FSkipDrawing = AValue; }
  bool SaveFormulasAs2007() const { return FSaveFormulasAs2007; }
  void SetSaveFormulasAs2007(bool AValue) { FSaveFormulasAs2007 = AValue; }
  TXLSInteractError InteractError() const { return FInteractError; }
  void SetInteractError(TXLSInteractError AValue) { FInteractError = AValue; }
  static std::u16string ComponentVersion() { return u"6.01.10"; }
  void SetComponentVersion(std::u16string_view) {}
  void BeginUpdate() {}
  void EndUpdate() {}

  const TBIFFNotifyEvent& OnAfterLoad() const { return FAfterLoad; }
  void SetOnAfterLoad(TBIFFNotifyEvent AValue) { FAfterLoad = std::move(AValue); }
  // Progress of a read in percent.
  const TBIFFProgressEvent& OnProgress() const { return FProgressEvent; }
  void SetOnProgress(TBIFFProgressEvent AValue) { FProgressEvent = std::move(AValue); }

private:
  void InstallCallbacks();
  // Every read: the workbook cleared, ARead filling it through the reader,
  // then what follows a read.
  void Load(const std::function<void(TXLSReadII&)>& ARead);
  // The workbook's defined names for the formula service: the position of a
  // name text ("Name" or "Sheet!Name"), and the text of a position.
  void FindModelName(std::u16string_view AName, int32_t& AIndex) const;
  bool ModelNameText(int32_t AIndex, std::u16string& AText) const;

  TXc12Manager* FManager;
  std::u16string FFilename;
  TExcelVersion FVersion = xvExcel97;
  TExcelVersion FOrigVersion = xvNone;
  TExcelVersion FReadVersion = xvNone;
  int32_t FPlaceholderFont = -1;
  TBIFFOriginals FOriginals;
  // Before the sheets: their drawings unregister from it when freed.
  std::unique_ptr<TEscherGroup> FMSOPictures;
  TDrawingReadState FDrawingGroupState;
  bool FRewriteDrawings = false;
  std::unique_ptr<TSheets> FSheets;
  int32_t FMaxBuffsize = kMaxRecordSize97;
  bool FIsMac = false;
  bool FWriteDefaultData = true;
  int32_t FDefaultCountryIndex = 0;
  int32_t FWinIniCountry = 0;
  bool FShowFormulas = false;
  TBIFFNotifyEvent FAfterLoad;
  std::unique_ptr<TFormulaHandler> FFormulaHandler;
  TBIFFProgressEvent FProgressEvent;
  TStyles FStyles;
  TRecordStorageGlobals FRecords;
  TExtraObjects FExtraObjects;
  bool FPreserveMacros = true;
  std::unique_ptr<TXLSVBA> FVBA;
  std::u16string FPassword;
  TXc12PaperSize FDefaultPaperSize = psNone;
  std::vector<uint8_t> FFILESHARING;
  bool FAborted = false;
  bool FSkipDrawing = false;
  bool FSaveFormulasAs2007 = false;
  TXLSInteractError FInteractError = xieNone;
  // After the drawing group: the drawings of chart sheets unregister from it.
  TSheetCharts FSheetCharts;
  // Last: it leaves the workbook's object list before the charts go.
  TKeptChartFormulas FKeptCharts{*this};
};

}  // namespace xls
