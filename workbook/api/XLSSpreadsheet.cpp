#include "workbook/api/XLSSpreadsheet.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "platform/CaseMap.h"
#include "platform/CompoundFile.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/FileWatcher.h"
#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSBIFFNotes.h"
#include "workbook/api/XLSBIFFPictures.h"
#include "workbook/api/XLSClassFactoryImpl.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSReadFailures.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/crypto/XLSEncryption.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSManagerFormulaContext.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

namespace xls {

namespace {

// The stream's first record id is one of a BOF record (the start of every
// record stream, BIFF2 to BIFF8).
bool StartsWithBOF(TStream& AStream) {
  uint8_t id[2] = {};
  AStream.SetPosition(0);
  return AStream.Read(id, 2) == 2 && IsBOFId(LoadLE16(id));
}

// The extension of a file name, lower-cased, with its dot ("" when none).
std::u16string LowerExtension(const std::u16string& AFilename) {
  const size_t dot = AFilename.find_last_of(u'.');
  const size_t slash = AFilename.find_last_of(u"/\\");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return AsciiLowerCase(std::u16string_view(AFilename).substr(dot));
}

// The streams of a compound file that tell what it holds.
bool IsEncryptedPackage(const TCompoundFile& AFile) {
  return AFile.Root().OpenStream(u"EncryptedPackage") != nullptr || AFile.Root().OpenStream(u"EncryptionInfo") != nullptr;
}

bool IsBIFFWorkbook(const TCompoundFile& AFile) {
  return AFile.Root().OpenStream(u"Workbook") != nullptr || AFile.Root().OpenStream(u"Book") != nullptr;
}

// The compound file a stream holds, read once: where its bytes lie when
// they lie in memory (the stream outlives the read), else into a buffer of
// the file's own.
std::unique_ptr<TCompoundFile> ReadCompoundFile(TStream& AStream) {
  if (const std::optional<std::string_view> bytes = BytesInMemory(AStream)) return TCompoundFile::FromView(*bytes);
  return TCompoundFile::FromStream(AStream);
}

}  // namespace

TXLSSpreadsheet::TXLSSpreadsheet(const TFormatSettings& AFormatSettings) : TXLSWorkbook(AFormatSettings) {
  FClassFactory = std::make_unique<TXLSClassFactoryImpl>(this);
  FManagerObj = std::make_unique<TXc12Manager>(FClassFactory.get(), &FErrors, AFormatSettings);
  FFormulasObj = std::make_unique<TXLSFormulaHandler>(*FManagerObj);
  Setup(FClassFactory.get(), FManagerObj.get(), FFormulasObj.get());
  FManagerObj->CreateMembers();
  FManagerObj->SetDefaultPaperSz(DefaultPaperSize());
  FManagerObj->SetOnPassword([this](void*, const std::u16string& AProposed) {
    if (!FPasswordEvent) return;
    std::u16string password = AProposed;
    FPasswordEvent(this, password);
    FManagerObj->SetPassword(password);
  });
  Clear(1);
}

TXLSSpreadsheet::~TXLSSpreadsheet() {
  // The sheet objects and the BIFF side refer to the manager: they go first.
  FreeBIFF();
  TXLSWorkbook::Clear();
  FFormulasObj.reset();
  FManagerObj.reset();
}

void TXLSSpreadsheet::FreeBIFF() {
  // The sheets' drawings no longer show the BIFF drawings that go with it.
  for (int32_t i = 0; i < Count(); ++i)
    if (TXLSDrawing* drawing = Items(i)->DrawingIfMade()) drawing->SetBIFFDrawing(nullptr);
  SetBIFF(nullptr);
  FFormulasObj->SetOnDecodeBIFFFormula(nullptr);
  if (TXLSManagerFormulaContext* context = FFormulasObj->ManagerContext()) {
    context->SetOn3dSheets(nullptr);
    context->SetOnExternName97(nullptr);
  }
  FBIFFObj.reset();
}

void TXLSSpreadsheet::CreateBIFF() {
  FreeBIFF();
  FBIFFObj = BIFFCreate(FManagerObj.get());
  TBIFF5* biff = FBIFFObj.get();
  BIFFSetSkipDrawing(*biff, FSkipExcel97Drw);
  BIFFSetReadMacros(*biff, FReadVBA);
  // Formulas held in the BIFF form are decoded and resolved by the BIFF side.
  FFormulasObj->SetOnDecodeBIFFFormula(
      [biff](const TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, char16_t AListSep) {
        return BIFFDecodeFormula(*biff, APtgs, APtgsSize, ASheetIndex, AListSep);
      });
  if (TXLSManagerFormulaContext* context = FFormulasObj->ManagerContext()) {
    context->SetOn3dSheets([biff](int32_t AIndex, int32_t& AFirst, int32_t& ALast) {
      return BIFF3dSheets(*biff, AIndex, AFirst, ALast);
    });
    context->SetOnExternName97([biff](int32_t AIndex, int32_t ANameIndex, std::u16string& AName) {
      return BIFFExternName(*biff, AIndex, ANameIndex, AName);
    });
  }
  SetBIFF(biff);
}

void TXLSSpreadsheet::Clear(int32_t ACount) {
  FreeBIFF();
  FVBAObj.reset();
  TXLSWorkbook::Clear();
  FManagerObj->Clear();
  FManagerObj->SetDefaultPaperSz(DefaultPaperSize());
  ACount = std::clamp(ACount, 0, 255);
  for (int32_t i = 0; i < ACount; ++i) Add();
}

// ---- Reading ---------------------------------------------------------------------------------------

void TXLSSpreadsheet::PrepareRead() { FManagerObj->BeforeRead(); }

void TXLSSpreadsheet::FinishRead() {
  AfterRead();
  // Ranges that charts and pivot tables named by text while reading are
  // bound to their sheets.
  FManagerObj->Ranges().BindListed();
  // The pictures and notes of a BIFF file live in its drawings: the sheets
  // show them as drawing pictures and comments.
  if (FBIFFObj) {
    BIFFPicturesToDrawings(*FBIFFObj, *this);
    for (int32_t i = 0; i < Count(); ++i) BIFFNotesToComments(*FBIFFObj, i, Items(i)->Comments());
  }
}

bool TXLSSpreadsheet::AddBIFFPicture(drawingml::TCT_TwoCellAnchor* AAnchor, int32_t ASheetIndex) {
  if (!FBIFFObj) return false;
  if (AAnchor && ASheetIndex >= 0 && ASheetIndex < Count())
    DrawingPictureToBIFF(*FBIFFObj, *Items(ASheetIndex), ASheetIndex, *AAnchor);
  return true;
}

void TXLSSpreadsheet::KeepWhatWasRead() {
  // A read that failed halfway keeps what it read: the sheet objects follow
  // the data model's sheets, so that the workbook stays usable; when even
  // that fails, the workbook is left without sheet objects.
  const auto drop = OnScopeFailure([this] {
    FreeBIFF();
    TXLSWorkbook::Clear();
  });
  AfterRead();
}

void TXLSSpreadsheet::ReadBIFF(const std::u16string& AFilename, const std::function<void(TBIFF5&)>& ARead) {
  FManagerObj->SetVersion(xvExcel97);
  Clear(0);
  PrepareRead();
  CreateBIFF();
  BIFFSetFilename(*FBIFFObj, AFilename);
  // The record reader's percent is the workbook's read progress; it is
  // asked for only while someone listens, and only for the read. It may
  // tell a percent twice (100 from the last records and at the end): only
  // a higher one is passed on, and the end comes once the read succeeded.
  const bool progress = static_cast<bool>(FManagerObj->OnProgress());
  if (progress) {
    TXc12Manager* manager = FManagerObj.get();
    manager->BeginProgress(xptReadFile, 100);
    BIFFSetOnProgress(*FBIFFObj, [manager, last = 0](int32_t APercent) mutable {
      if (APercent <= last) return;
      last = std::min(APercent, 100);
      manager->WorkProgress(last);
    });
  }
  const auto unhook = OnScopeExit([this] {
    if (FBIFFObj) BIFFSetOnProgress(*FBIFFObj, nullptr);
  });
  // The BIFF read refills the data manager and runs its after-read steps.
  try {
    const auto keep = OnScopeFailure([this] { KeepWhatWasRead(); });
    ARead(*FBIFFObj);
  } catch (const EXLSReadError& e) {
    // What stops the read at the encryption record is the password: no
    // password, a wrong one, or an encryption that is not read.
    if (e.RecId() == kRecFILEPASS) throw EXLSPasswordError(e.Message());
    throw;
  }
  FinishRead();
  if (progress) FManagerObj->EndProgress();
}

void TXLSSpreadsheet::ReadBIFFStream(TStream& AStream, const std::u16string& AFilename) {
  ReadBIFF(AFilename, [&](TBIFF5& ABIFF) { BIFFLoadFromStream(ABIFF, AStream); });
}

void TXLSSpreadsheet::ReadBIFFStorage(std::unique_ptr<TCompoundFile> AFile, const std::u16string& AFilename) {
  ReadBIFF(AFilename, [&](TBIFF5& ABIFF) { BIFFLoadFromStorage(ABIFF, std::move(AFile)); });
}

void TXLSSpreadsheet::ReadXLSXStream(TStream& AStream) {
  FManagerObj->SetVersion(xvExcel2007);
  Clear(0);
  PrepareRead();
  // The macro project stays a kept part of the package and is written back
  // as read unless the holder's modules are edited.
  TXLSReadXLSX reader(FManagerObj.get(), FFormulasObj.get());
  reader.SetExtractVBA(FReadVBA);
  {
    // The reader leaves what it read in the data model; the manager ends
    // its reading state (the guard declared last runs first) so that the
    // workbook stays usable.
    const auto keep = OnScopeFailure([this] { KeepWhatWasRead(); });
    const auto endRead = OnScopeFailure([this] { FManagerObj->AfterRead(); });
    reader.LoadFromStream(AStream, !FDoNotReadSheets);
    FManagerObj->AfterRead();
  }
  if (TStream* project = reader.VBA()) ReadXLSMProject(*project);
  FinishRead();
}

void TXLSSpreadsheet::ReadXLSMProject(TStream& AStream) {
  auto vba = std::make_unique<TXLSVBA>();
  try {
    AStream.SetPosition(0);
    const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromStream(AStream);
    vba->ReadXLSM(file->Root());
  } catch (const EXLSException& E) {
    // The part itself stays kept and goes back into the package as read.
    FErrors.Warning(JoinedMessage(u"The macro project is kept as it is, unread", E.Message()), kWarnVBAProjectDamaged);
    return;
  }
  for (const std::u16string& text : vba->Warnings()) FErrors.Warning(text, kWarnVBAProjectDamaged);
  FVBAObj = std::move(vba);
}

void TXLSSpreadsheet::WriteXLSMProject() {
  if (!FVBAObj || !FVBAObj->Modified()) return;
  TXLSSavedFileDataList& parts = FManagerObj->FileData().SavedWorkbook();
  TXLSSavedFileData* part = parts.FindByType(kOPCRelVbaProject);
  if (!part) return;
  TCompoundFile file;
  FVBAObj->Write(file.Root());
  auto data = std::make_unique<TMemoryStream>();
  file.SaveToStream(*data);
  part->SetData(std::move(data));
  // An edited project is no longer the one its signature signed.
  if (TXLSSavedFileDataList* related = part->Childs())
    for (int32_t i = related->Count() - 1; i >= 0; --i)
      if (related->Items(i)->Type_().starts_with(kOPCRelVbaProjectSignature)) related->Delete(i);
}

TXLSVBA* TXLSSpreadsheet::VBA() const { return FBIFFObj ? BIFFVBA(*FBIFFObj) : FVBAObj.get(); }

void TXLSSpreadsheet::ReadEncryptedPackage(const TCompoundFile& AFile) {
  TXLSEncryption crypto;
  crypto.SetPassword(Password());
  if (FPasswordEvent) crypto.SetOnPassword([this](void*, std::u16string& APassword) { FPasswordEvent(this, APassword); });
  crypto.LoadFromCompoundFile(AFile);
  switch (crypto.CryptoResult()) {
    case xcrOk: break;
    case xcrMissingPassword: throw EXLSPasswordError("Missing password");
    case xcrWrongPassword: throw EXLSPasswordError("Wrong password");
    case xcrUnsupportedEncryption: throw EXLSPasswordError(u"Unsupported encryption: " + crypto.Reason());
    default: throw EXLSException("Unknown crypto error");
  }
  ReadXLSXStream(crypto.OutStream());
  // A later save encrypts the package again with the password that opened
  // it (the default one too, as a BIFF workbook keeps it).
  SetPassword(crypto.Password());
}

void TXLSSpreadsheet::LoadFromFile(const std::u16string& AFilename) {
  SetFilename(AFilename);
  const std::u16string ext = LowerExtension(AFilename);
  // The file is opened once, before anything changes (a file that cannot
  // be read leaves the workbook as it was), and the reader of its format
  // reads it from this stream.
  TFileStream stream(PathFromText(AFilename), fmOpenRead);
  const int32_t signature = DetectStreamFormat(stream);
  // A package is read as one whatever its name says.
  if (signature == 2) {
    ReadXLSXStream(stream);
    return;
  }
  if (ext == u".xls" || ext == u".xlm") {
    try {
      ReadBIFFStream(stream, AFilename);
    } catch (const EXLSException& e) {
      // A file that is no compound file and does not start with a BOF
      // record is no workbook, whatever its name says.
      if (signature == 0 && !StartsWithBOF(stream)) throw EXLSNotWorkbook(e.Message());
      // An encrypted package under a BIFF name is read as one.
      if (signature == 1) {
        std::unique_ptr<TCompoundFile> file;
        try {
          file = TCompoundFile::FromStream(stream);
        } catch (const EXLSException&) {
        }
        if (file && IsEncryptedPackage(*file) && !IsBIFFWorkbook(*file)) {
          ReadEncryptedPackage(*file);
          return;
        }
      }
      throw;
    }
    return;
  }
  if (signature != 1) throw EXLSNotWorkbook("XLSX File read error.");
  std::unique_ptr<TCompoundFile> file = TCompoundFile::FromStream(stream);
  // A compound file is read by what it holds, whatever its extension.
  if (IsBIFFWorkbook(*file)) {
    ReadBIFFStorage(std::move(file), AFilename);
    return;
  }
  if (IsEncryptedPackage(*file)) {
    ReadEncryptedPackage(*file);
    return;
  }
  throw EXLSNotWorkbook("XLSX File read error.");
}

void TXLSSpreadsheet::LoadFromStream(TStream& AStream) {
  switch (DetectStreamFormat(AStream)) {
    case 1: {
      // An encrypted package is decrypted; any other compound file goes to
      // the BIFF reader as read here, and one that does not parse goes to
      // it as the stream, so that it says what is wrong with it.
      std::unique_ptr<TCompoundFile> file;
      try {
        file = ReadCompoundFile(AStream);
      } catch (const EXLSException&) {
      }
      AStream.SetPosition(0);
      if (!file)
        LoadFromStream97(AStream);
      else if (IsEncryptedPackage(*file) && !IsBIFFWorkbook(*file))
        ReadEncryptedPackage(*file);
      else
        ReadBIFFStorage(std::move(file), {});
      break;
    }
    case 2: ReadXLSXStream(AStream); break;
    default: break;
  }
}

void TXLSSpreadsheet::LoadFromStream97(TStream& AStream) { ReadBIFFStream(AStream, {}); }

int32_t TXLSSpreadsheet::GetSheetNames(const std::u16string& AFilename, std::vector<std::u16string>& AList) const {
  const std::u16string ext = LowerExtension(AFilename);
  if (ext == u".xls" || ext == u".xlm" || ext == u".xlt") {
    TFileStream stream(PathFromText(AFilename), fmOpenRead);
    BIFFSheetNames(stream, AList);
  } else if (ext == u".xlsx" || ext == u".xlsm" || ext == u".xlst") {
    TFileStream stream(PathFromText(AFilename), fmOpenRead);
    // The reader fills a data model: a scratch workbook's, so that this
    // one is not touched.
    TXLSSpreadsheet scratch;
    TXLSReadXLSX reader(scratch.Manager(), nullptr);
    reader.LoadSheetNamesFromStream(stream, AList);
  }
  return static_cast<int32_t>(AList.size());
}

// ---- Writing ---------------------------------------------------------------------------------------

void TXLSSpreadsheet::PrepareWrite() {
  BeforeWrite();
  // The notes follow the comments; a note whose comment nobody changed
  // stays as it was read.
  if (FBIFFObj)
    for (int32_t i = 0; i < Count(); ++i) {
      CommentsToBIFFNotes(*FBIFFObj, i, Items(i)->Comments());
      // An autofilter set through the workbook becomes the sheet's .xls
      // filter with its drop-down boxes.
      BIFFSetAutofilter(*FBIFFObj, i, Items(i)->Autofilter(), &FErrors);
    }
}

void TXLSSpreadsheet::SaveToFile(const std::u16string& AFilename) {
  SetFilename(AFilename);
  if (FBIFFObj) {
    PrepareWrite();
    BIFFSetFilename(*FBIFFObj, AFilename);
    BIFFWriteFile(*FBIFFObj);
    return;
  }
  SaveToFile(AFilename, xvNone);
}

void TXLSSpreadsheet::SaveToFile(const std::u16string& AFilename, TExcelVersion AVersion) {
  if (AVersion == xvNone) AVersion = Version();
  // What cannot be written is refused before the target is touched.
  if (AVersion == xvExcel97 && !FBIFFObj) throw EXLSException("Can not convert XLSX to XLS");
  if (AVersion != xvExcel97 && AVersion != xvExcel2007) return;
  AtomicSaveFile(PathFromText(AFilename), [&](TStream& AStream) { SaveToStream(AStream, AVersion); });
}

void TXLSSpreadsheet::SaveToStream(TStream& AStream, TExcelVersion AVersion) {
  if (AVersion == xvNone) AVersion = Version();
  switch (AVersion) {
    case xvExcel97:
      if (!FBIFFObj) throw EXLSException("Can not convert XLSX to XLS");
      PrepareWrite();
      BIFFWriteStream(*FBIFFObj, AStream);
      break;
    case xvExcel2007: {
      PrepareWrite();
      // What the package cannot hold of the BIFF drawings is never lost silently.
      if (FBIFFObj) BIFFWarnLeftOutOfXLSX(*FBIFFObj);
      WriteXLSMProject();
      FManagerObj->BeforeWrite();
      TXLSWriteXLSX writer(FManagerObj.get(), FFormulasObj.get());
      if (Password().empty()) {
        writer.SaveToStream(AStream);
        break;
      }
      // With a password the package is written to memory and encrypted
      // from there into the target.
      TMemoryStream package;
      writer.SaveToStream(package);
      package.SetPosition(0);
      TXLSEncryption crypto;
      crypto.SetInStream(&package);
      crypto.SetPassword(Password());
      crypto.SaveToStream(AStream);
      break;
    }
    default:
      break;
  }
}

// ---- Properties --------------------------------------------------------------------------------------

TExcelVersion TXLSSpreadsheet::Version() const { return FBIFFObj ? xvExcel97 : xvExcel2007; }

void TXLSSpreadsheet::SetVersion(TExcelVersion AValue) {
  if (AValue == Version()) return;
  if (AValue == xvExcel97) {
    if (Count() > 1 || (Count() == 1 && !Items(0)->IsEmpty())) FErrors.Warning(u"", kWarnWorkbookNotEmpty);
    // The book becomes the blank BIFF8 workbook, read like any .xls file,
    // and keeps its cell formats as they are.
    TMemoryStream blank(BIFFBlankWorkbookFile());
    ReadBIFFStream(blank, {});
    FManagerObj->StyleSheet().XFEditor().LockAll();
    return;
  }
  FreeBIFF();
  FManagerObj->SetVersion(xvExcel2007);
}

const std::u16string& TXLSSpreadsheet::Filename() const { return FManagerObj->Filename(); }

void TXLSSpreadsheet::SetFilename(const std::u16string& AValue) {
  FManagerObj->SetFilename(AValue);
  if (!FMonitor) return;
  try {
    FMonitor->Watch(PathFromText(AValue));
  } catch (const EXLSException&) {
    // A name that cannot be watched (none, or in a folder that does not
    // exist, where a load or save fails on its own) leaves the monitor
    // blind, which MonitorFile() tells; the name is the workbook's all
    // the same.
  }
}

const std::u16string& TXLSSpreadsheet::Password() const { return FManagerObj->Password(); }

void TXLSSpreadsheet::SetPassword(const std::u16string& AValue) { FManagerObj->SetPassword(AValue); }

bool TXLSSpreadsheet::DirectRead() const { return FManagerObj->DirectRead(); }

void TXLSSpreadsheet::SetDirectRead(bool AValue) { FManagerObj->SetDirectRead(AValue); }

bool TXLSSpreadsheet::DirectWrite() const { return FManagerObj->DirectWrite(); }

void TXLSSpreadsheet::SetDirectWrite(bool AValue) { FManagerObj->SetDirectWrite(AValue); }

void TXLSSpreadsheet::SetOnReadCell(std::function<void(TXLSEventCell&)> AValue) {
  FManagerObj->SetOnReadCell(std::move(AValue));
}

void TXLSSpreadsheet::SetOnWriteCell(std::function<void(TXLSEventCell&)> AValue) {
  FManagerObj->SetOnWriteCell(std::move(AValue));
}

void TXLSSpreadsheet::SetOnProgress(TXLSProgressEvent AValue) { FManagerObj->SetOnProgress(std::move(AValue)); }

bool TXLSSpreadsheet::UseAlternateZip() const { return FManagerObj->UseAlternateZip(); }

void TXLSSpreadsheet::SetUseAlternateZip(bool AValue) { FManagerObj->SetUseAlternateZip(AValue); }

int32_t TXLSSpreadsheet::DeflateLevel() const { return FManagerObj->DeflateLevel(); }

void TXLSSpreadsheet::SetDeflateLevel(int32_t AValue) { FManagerObj->SetDeflateLevel(AValue); }

bool TXLSSpreadsheet::CompressStrings() const { return FManagerObj->SST().CompressStrings(); }

void TXLSSpreadsheet::SetCompressStrings(bool AValue) { FManagerObj->SST().SetCompressStrings(AValue); }

bool TXLSSpreadsheet::MonitorFile() const { return FMonitor && FMonitor->Watching(); }

void TXLSSpreadsheet::SetMonitorFile(bool AValue) {
  if (!AValue) {
    FMonitor.reset();
    return;
  }
  if (FMonitor) {
    // On already: the descriptor a caller polls stays the same.
    FMonitor->Watch(PathFromText(Filename()));
    return;
  }
  auto monitor = std::make_unique<TFileWatcher>();
  monitor->Watch(PathFromText(Filename()));
  FMonitor = std::move(monitor);
}

int TXLSSpreadsheet::MonitorFileDescriptor() const { return FMonitor ? FMonitor->Descriptor() : -1; }

bool TXLSSpreadsheet::DeliverMonitorFile() {
  if (!FMonitor || !FMonitor->ReadChanges()) return false;
  if (FMonitorFileEvent) {
    // A copy: the handler may replace itself.
    const TNotifyEvent event = FMonitorFileEvent;
    event(this);
  }
  return true;
}

void TXLSSpreadsheet::SetDirectWriteArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                         int32_t ARow2) {
  FManagerObj->EventCell().SetTargetArea(ASheetIndex, ACol1, ARow1, ACol2, ARow2);
}

}  // namespace xls
