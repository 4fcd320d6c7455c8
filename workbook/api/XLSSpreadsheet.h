#pragma once
// The facade: the one object through which a program opens, inspects,
// changes and saves a workbook file. It owns the whole in-memory workbook
// (error manager, class factory, data manager, formula service) and chooses
// the file format on every read and write.
//
// Reading: a ZIP package goes to the .xlsx reader whatever its name; the
// extensions ".xls" and ".xlm" (compared lower-cased) go to the BIFF
// reader; any other file is read by its signature: a compound file with a
// "Workbook" or "Book" stream goes to the BIFF reader too, one with an
// encrypted package (under any name) is decrypted and read as a package,
// anything else raises "XLSX File read error.". A workbook read from a BIFF file stays BIFF-backed: its TBIFF5
// with the file's raw records lives until the next Clear or load, and every
// save of it is a BIFF8 write that replays those records. Any other
// workbook is saved as an .xlsx package. Writing a file is atomic: the file
// is written beside the target and put in its place only when complete.
//
// Encrypted packages are opened with Password, trying the default password
// first and asking OnPassword when neither opens the file; the password
// that opened one stays as Password. An .xlsx write is encrypted exactly
// when Password is not empty. Failures raise "Missing password", "Wrong
// password", "Unsupported encryption: <why>" or "Unknown crypto error".
//
// The file monitor watches Filename for changes on disk and tells them on
// the thread that owns the workbook (see MonitorFile below).
//
// Not available yet, with a clear error instead of a silent success:
// reading macro projects (a package's macro project is kept and written back
// as it was read).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FormatSettings.h"
#include "platform/NotifyEvent.h"
#include "platform/Stream.h"
#include "workbook/api/XLSBIFFLink.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/crypto/XLSEncryption.h"
#include "workbook/model/ExcelVersion.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {

class TXLSClassFactoryImpl;
class TXc12Manager;
class TXLSFormulaHandler;
class TXLSEventCell;
class TCompoundFile;
class TFileWatcher;

class TXLSSpreadsheet : public TXLSWorkbook {
public:
  // A new facade holds one empty sheet "Sheet1" and is not BIFF-backed.
  // AFormatSettings are the number, date and Boolean texts of the workbook
  // and the source of the default paper size.
  explicit TXLSSpreadsheet(const TFormatSettings& AFormatSettings = TFormatSettings::Invariant());
  ~TXLSSpreadsheet() override;

  // Empties the workbook and adds ACount sheets (clamped to 0..255).
  void Clear(int32_t ACount);
  void Clear() override { Clear(1); }

  // ---- Reading ---------------------------------------------------------------------------------
  void Read() { LoadFromFile(Filename()); }
  // The file is opened once, first, and read by the reader of its format
  // from that stream: a file that cannot be opened, or one that is no
  // workbook, leaves the old content; a workbook that fails halfway keeps
  // what was read and raises the reader's error.
  void LoadFromFile(const std::u16string& AFilename);
  // A compound file goes to the BIFF reader, a ZIP package to the .xlsx
  // reader; any other stream reads nothing and raises nothing. A package
  // that fails halfway keeps what was read and raises the reader's error.
  // A BIFF workbook held in memory (BytesInMemory) is read where it lies,
  // one in any other stream read once.
  void LoadFromStream(TStream& AStream);
  // A BIFF workbook from a stream (a compound file or a plain record stream).
  void LoadFromStream97(TStream& AStream);
  // Adds the sheet names of a workbook file to AList without reading it
  // (".xls", ".xlm", ".xlt" by the BIFF reader, ".xlsx", ".xlsm", ".xlst"
  // by the .xlsx reader; other extensions add nothing); answers AList's
  // size.
  int32_t GetSheetNames(const std::u16string& AFilename, std::vector<std::u16string>& AList) const;

  // ---- Writing ---------------------------------------------------------------------------------
  void Write() { SaveToFile(Filename()); }
  // Sets Filename; a BIFF-backed book is written as BIFF8 (carrying the
  // streams of the file it was read from), any other as an .xlsx package.
  void SaveToFile(const std::u16string& AFilename);
  // In the given version (xvNone: the current one); Filename stays.
  void SaveToFile(const std::u16string& AFilename, TExcelVersion AVersion);
  // xvExcel97 needs a BIFF-backed book ("Can not convert XLSX to XLS");
  // xvExcel2007 writes an .xlsx package (encrypted with a Password); other
  // versions write nothing.
  void SaveToStream(TStream& AStream, TExcelVersion AVersion);

  // ---- Properties ------------------------------------------------------------------------------
  static std::u16string ComponentVersion() { return u"6.01.10"; }
  // xvExcel97 when BIFF-backed, else xvExcel2007.
  TExcelVersion Version() const;
  // xvExcel97 on a book holding data records warning 6003 and leaves one
  // empty BIFF8 sheet "Sheet1"; any other version drops the BIFF side.
  void SetVersion(TExcelVersion AValue);
  const std::u16string& Filename() const;
  // The file monitor, when on, follows the new name.
  void SetFilename(const std::u16string& AValue);
  TXLSErrorManager& Errors() { return FErrors; }
  const std::u16string& Password() const;
  // The password tried on encrypted reads, and the password of an
  // encrypted .xlsx write.
  void SetPassword(const std::u16string& AValue);
  const TXLSPasswordEvent& OnPassword() const { return FPasswordEvent; }
  void SetOnPassword(TXLSPasswordEvent AValue) { FPasswordEvent = std::move(AValue); }
  bool SkipExcel97Drawing() const { return FSkipExcel97Drw; }
  void SetSkipExcel97Drawing(bool AValue) { FSkipExcel97Drw = AValue; }
  // True: a read decodes the workbook's macro project into VBA (its
  // modules can then be listed and, with the holder's EditVBA, changed).
  // Either way the project is written back as read unless it was edited.
  bool ReadVBA() const { return FReadVBA; }
  void SetReadVBA(bool AValue) { FReadVBA = AValue; }
  // The macro project read (.xls, or the project part of an .xlsm);
  // nullptr when ReadVBA was off or the workbook has none.
  TXLSVBA* VBA() const;
  bool DoNotReadSheets() const { return FDoNotReadSheets; }
  void SetDoNotReadSheets(bool AValue) { FDoNotReadSheets = AValue; }
  bool DirectRead() const;
  void SetDirectRead(bool AValue);
  bool DirectWrite() const;
  void SetDirectWrite(bool AValue);
  void SetOnReadCell(std::function<void(TXLSEventCell&)> AValue);
  void SetOnWriteCell(std::function<void(TXLSEventCell&)> AValue);
  // Progress of the calculation, the sorts and the reads: a read reports
  // xptReadFile, begun at 0, moving with the records of an .xls file or the
  // rows of an .xlsx package's worksheets, never back, ended at 1.0 when
  // the read succeeded. The event is called on the reading thread.
  void SetOnProgress(TXLSProgressEvent AValue);
  bool UseAlternateZip() const;
  void SetUseAlternateZip(bool AValue);
  // The zlib level an .xlsx save deflates its parts with: 0 (stored, no
  // compression) to 9 (smallest file, slowest save); 6, zlib's default and
  // other writers', unless set. 1 saves fastest with a somewhat larger file.
  // A level outside 0..9 raises EXLSException and changes nothing.
  int32_t DeflateLevel() const;
  void SetDeflateLevel(int32_t AValue);
  bool CompressStrings() const;
  void SetCompressStrings(bool AValue);

  // ---- File monitor ----------------------------------------------------------------------------
  // Watches the workbook's file, Filename, for changes on disk: written
  // (seen when the writer closes it), replaced by a rename as editors save,
  // deleted, moved away, created again, its folder deleted. The workbook's
  // own saves to that file are changes like any other.
  //
  // No thread is started, and OnMonitorFile is raised only on the thread
  // that owns the workbook, from DeliverMonitorFile. A caller's event loop
  // polls MonitorFileDescriptor() for input (POLLIN) and, when it is
  // readable, calls DeliverMonitorFile(). In a Qt program that is a
  // QSocketNotifier of type Read on the descriptor, its activated signal
  // connected to a call of DeliverMonitorFile. The descriptor is the same
  // from the moment the monitor is switched on until it is switched off or
  // the workbook is freed, which closes it: take it out of the loop first.
  //
  // Switching on watches Filename; an empty Filename, or one whose folder
  // cannot be watched, raises EXLSException ("Cannot monitor file ..."); a
  // monitor that was off stays off. While it is on, a new Filename (set, or
  // by LoadFromFile and SaveToFile) is watched in place of the old one. A
  // name that cannot be watched, or the folder deleted, leaves the monitor
  // on but blind: MonitorFile() answers false then, and switching on again
  // (or another Filename) watches anew with the same descriptor.
  //
  // MonitorFile(): whether the file is being watched.
  bool MonitorFile() const;
  void SetMonitorFile(bool AValue);
  const TNotifyEvent& OnMonitorFile() const { return FMonitorFileEvent; }
  void SetOnMonitorFile(TNotifyEvent AValue) { FMonitorFileEvent = std::move(AValue); }
  // The descriptor to poll; -1 while the monitor is off.
  int MonitorFileDescriptor() const;
  // Reads what the monitor has pending, without waiting, and raises
  // OnMonitorFile once (with this workbook as sender) when the file changed
  // since the last call; answers whether it did. Nothing of the workbook
  // is touched after the event, which may switch the monitor off or read
  // the file again.
  bool DeliverMonitorFile();

  // The direct-write target area of the data manager's event cell.
  void SetDirectWriteArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

  TXLSClassFactoryImpl& ClassFactoryImpl() const { return *FClassFactory; }
  // A BIFF-backed book adds the .xls picture of a picture the API anchored
  // (EXLSException when the .xls file cannot hold it); false otherwise.
  bool AddBIFFPicture(drawingml::TCT_TwoCellAnchor* AAnchor, int32_t ASheetIndex) override;

private:
  void PrepareRead();
  // The last step of every load.
  void FinishRead();
  // Run by the failure guard of a read, which swallows what it raises.
  void KeepWhatWasRead();
  void PrepareWrite();
  // A new BIFF object over the manager, its formulas joined to the
  // workbook's formula service.
  void CreateBIFF();
  void FreeBIFF();
  // A BIFF workbook read by ARead; AFilename, the name of the file read
  // (empty for a stream), stays with the BIFF object.
  void ReadBIFF(const std::u16string& AFilename, const std::function<void(TBIFF5&)>& ARead);
  // From a stream (a compound file or a plain record stream), or from a
  // compound file already read.
  void ReadBIFFStream(TStream& AStream, const std::u16string& AFilename);
  void ReadBIFFStorage(std::unique_ptr<TCompoundFile> AFile, const std::u16string& AFilename);
  void ReadXLSXStream(TStream& AStream);
  // Decrypts an encrypted package with Password (the default password
  // first, then OnPassword) and reads it; the result codes of the
  // decryption become exceptions.
  void ReadEncryptedPackage(const TCompoundFile& AFile);
  // The project part of a package (a compound file) into FVBAObj; one that
  // cannot be read is only kept, with a warning.
  void ReadXLSMProject(TStream& AStream);
  // An edited project of a package replaces the kept project part.
  void WriteXLSMProject();

  TXLSErrorManager FErrors;
  std::unique_ptr<TXLSClassFactoryImpl> FClassFactory;
  std::unique_ptr<TXc12Manager> FManagerObj;
  std::unique_ptr<TXLSFormulaHandler> FFormulasObj;
  TBIFF5Ptr FBIFFObj;
  TXLSPasswordEvent FPasswordEvent;
  bool FSkipExcel97Drw = false;
  bool FReadVBA = false;
  // The project of a package read (a BIFF book's is the BIFF object's).
  std::unique_ptr<TXLSVBA> FVBAObj;
  bool FDoNotReadSheets = false;
  // Present from switching the monitor on until switching it off.
  std::unique_ptr<TFileWatcher> FMonitor;
  TNotifyEvent FMonitorFileEvent;
};

}  // namespace xls
