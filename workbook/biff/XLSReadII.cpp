// The reading loop, substreams, error wrapping, decryption and shared
// strings of TXLSReadII; the globals are in XLSReadIIGlobals.cpp, the
// formatting in XLSReadIIStyles.cpp, the sheet records and cells in
// XLSReadIISheet.cpp.
#include "workbook/biff/XLSReadII.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/CompoundFile.h"
#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFContinueReader.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/XLSReadIIShared.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr char16_t kDefaultReadPassword[] = u"VelvetSweatshop";

bool IsDBCSCodePage(uint16_t ACodePage) {
  return ACodePage == 932 || ACodePage == 936 || ACodePage == 949 || ACodePage == 950 || ACodePage == 1361;
}

bool IsDBCSLeadByte(uint16_t ACodePage, uint8_t AByte) {
  switch (ACodePage) {
    case 932: return (AByte >= 0x81 && AByte <= 0x9F) || (AByte >= 0xE0 && AByte <= 0xFC);
    case 1361: return (AByte >= 0x84 && AByte <= 0xD3) || (AByte >= 0xD8 && AByte <= 0xDE) || (AByte >= 0xE0 && AByte <= 0xF9);
    default: return AByte >= 0x81 && AByte <= 0xFE;
  }
}

TExcelVersion VersionOfBIFF(int32_t ABIFF) {
  switch (ABIFF) {
    case 2: return xvExcel21;
    case 3: return xvExcel30;
    case 4: return xvExcel40;
    case 5: return xvExcel50;
    default: return xvExcel97;
  }
}

// The records of cells and rows, which the writer makes in its own order.
bool IsCellRecord(uint16_t AId) {
  switch (AId) {
    case kRecBLANK: case kRecNUMBER: case kRecLABEL: case kRecBOOLERR: case kRecFORMULA: case kRecFORMULA3:
    case kRecFORMULA4: case kRecROW: case kRecRK: case kRecMULRK: case kRecMULBLANK: case kRecLABELSST:
    case kRecRSTRING: case kRecSTRING: case kRecARRAY: case kRecSHRFMLA: case kRecTABLE: case kRecDBCELL:
    case kRecCONTINUE: return true;
    default: return false;
  }
}

// The records ReadRecord handles itself before any rule: the beginnings
// and ends of substreams, the beginning of a custom view, and the shared
// strings, read in pieces.
bool IsLoopRecord(uint16_t AId) {
  return IsBOFId(AId) || AId == kRecEOF || AId == kRecSST || AId == kRecUSERSVIEWBEGIN;
}

}  // namespace

// ---- Construction --------------------------------------------------------------------------

TXLSReadII::TXLSReadII(TBIFF5* AXLS)
    : FXLS(AXLS), FXLSStream(std::make_unique<TXLSStream>(AXLS ? AXLS->VBA() : nullptr)) {
  if (FXLS) FManager = FXLS->Manager();
}

TXLSReadII::~TXLSReadII() = default;

// ---- Opening ---------------------------------------------------------------------------------

void TXLSReadII::TakeFileVersion(TExcelVersion AVersion) {
  switch (AVersion) {
    case xvOffice2007Encrypted:
      throw EXLSException("The file is an encrypted workbook of the XML format, not a BIFF workbook");
    case xvExcel21: FBIFF = 2; break;
    case xvExcel30: FBIFF = 3; break;
    case xvExcel40: FBIFF = 4; break;
    case xvExcel50: FBIFF = 5; break;
    default: FBIFF = 8; break;
  }
}

void TXLSReadII::CloseStream() {
  FXLSStream->CloseStorage();
  std::vector<uint8_t>().swap(PBuf);
  FBody = nullptr;
}

void TXLSReadII::TakeBOFVersion(uint16_t ARecId, std::span<const uint8_t> ABody) {
  switch (ARecId) {
    case kRecBOF2: FBIFF = 2; break;
    case kRecBOF3: FBIFF = 3; break;
    case kRecBOF4: FBIFF = 4; break;
    default: {
      // The stream's name can say otherwise; the BOF is what the records follow.
      const uint16_t v = ABody.size() >= 2 ? LoadLE16(&ABody[0]) : 0;
      FBIFF = v >= 0x0600 ? 8 : 5;
    }
  }
  if (FXLS) FXLS->SetVersion(VersionOfBIFF(FBIFF));
}

// ---- The loop --------------------------------------------------------------------------------

void TXLSReadII::LoadFromFile(const std::filesystem::path& AFileName) {
  Load([&] { return FXLSStream->OpenStorageRead(AFileName); });
}

void TXLSReadII::LoadFromStream(TStream& AStream) {
  Load([&] { return FXLSStream->OpenStorageRead(AStream); });
}

void TXLSReadII::LoadFromStorage(std::unique_ptr<TCompoundFile> AStorage) {
  Load([&] { return FXLSStream->OpenStorageRead(std::move(AStorage)); });
}

void TXLSReadII::Load(const std::function<TExcelVersion()>& AOpen) {
  if (!FXLS) throw EXLSException("Nothing to read the workbook into");
  FCurrSheet = -1;
  FBoundsheets.clear();
  FBoundsheetIndex = -1;
  FXLS->SetWriteDefaultData(false);
  FXLSStream->SetExtraObjects(&FXLS->ExtraObjects());
  const auto closer = OnScopeExit([this] { CloseStream(); });
  TakeFileVersion(AOpen());
  ReportMacroProject();
  FXLS->SetVersion(VersionOfBIFF(FBIFF));
  PBuf.resize(static_cast<size_t>(FXLS->MaxBuffSize()));
  CurrRecs = &FXLS->Records();
  if (FXLS->OnProgress()) FXLS->OnProgress()(0);
  do {
    ReadPlainRecords();
  } while (ReadRecord());
  if (FStreamEnded && (FInSheet || FInGlobals || FBoundsheetIndex + 1 < static_cast<int32_t>(FBoundsheets.size()))) {
    // A stream cut short between two records.
    Header = {0, 0};
    RaiseWrapped(EXLSException("The workbook stream ends before the EOF record of its last substream"), FRecOffset);
  }
  NoteTrailingZeros();
  if (FXLS->OnProgress()) FXLS->OnProgress()(100);
}

void TXLSReadII::ReportMacroProject() {
  const TXLSVBA* vba = FXLS->VBA();
  if (!vba || !FManager) return;
  if (!FXLSStream->VBAReadError().empty())
    FManager->Errors()->Warning(u"The macro project is kept as it is, unread: " + FXLSStream->VBAReadError(),
                                kWarnVBAProjectDamaged);
  for (const std::u16string& text : vba->Warnings()) FManager->Errors()->Warning(text, kWarnVBAProjectDamaged);
}

void TXLSReadII::NoteTrailingZeros() {
  // Only zero padding of a modest size is kept; anything else after the
  // last EOF is no part of the workbook.
  constexpr int64_t kMaxPadding = 65536;
  if (FBIFF < 8) return;
  const int64_t at = FXLSStream->Pos();
  const int64_t rest = static_cast<int64_t>(FXLSStream->Size()) - at;
  if (rest <= 0 || rest > kMaxPadding) return;
  const std::vector<uint8_t> tail = FXLSStream->PlainBytes(at, rest);
  if (static_cast<int64_t>(tail.size()) != rest) return;
  for (uint8_t b : tail)
    if (b != 0) return;
  FXLS->Originals().SetTrailingZeros(static_cast<int32_t>(rest));
}

void TXLSReadII::ReadBody() {
  // In place, a body is followed by as many readable bytes as PBuf
  // holds: a reader that looks past a record's end (a fault, but one the
  // buffer used to absorb) stays inside the stream.
  if (Header.Length) {
    FBody = FXLSStream->ReadInPlace(Header.Length, static_cast<int32_t>(PBuf.size()));
    if (FBody) return;
  }
  if (PBuf.size() < Header.Length) PBuf.resize(Header.Length);
  FBody = PBuf.data();
  if (Header.Length) FXLSStream->Read(PBuf.data(), Header.Length);
}

void TXLSReadII::ReadBOFBody() {
  if (PBuf.size() < Header.Length) PBuf.resize(Header.Length);
  FBody = PBuf.data();
  if (Header.Length) FXLSStream->ReadUnencryptedSync(PBuf.data(), Header.Length);
}

bool TXLSReadII::ReadNextRecord(TBIFFHeader& AHeader, std::vector<uint8_t>& ABody) {
  if (FXLSStream->ReadHeader(AHeader) < 4) return false;
  ABody.resize(AHeader.Length);
  if (AHeader.Length) {
    if (IsBOFId(AHeader.RecID))
      FXLSStream->ReadUnencryptedSync(ABody.data(), AHeader.Length);
    else
      FXLSStream->Read(ABody.data(), AHeader.Length);
  }
  return true;
}

void TXLSReadII::ReadPiece(int32_t ALength, TBIFFRecordPieces& APieces) {
  if (ALength > 0) {
    if (const uint8_t* at = FXLSStream->ReadInPlace(ALength, 0)) {
      APieces.Spans.emplace_back(at, static_cast<size_t>(ALength));
      return;
    }
  }
  // A body that must be decrypted gets a buffer of its own (moving the
  // list of buffers keeps each buffer where it is).
  std::vector<uint8_t>& own = APieces.Owned.emplace_back(static_cast<size_t>(std::max(ALength, 0)));
  if (!own.empty()) FXLSStream->Read(own.data(), ALength);
  APieces.Spans.emplace_back(own.data(), own.size());
}

void TXLSReadII::ReadContinues(TBIFFRecordPieces& APieces) {
  TBIFFHeader h;
  while (NextRecId() == kRecCONTINUE) {
    FXLSStream->ReadHeader(h);
    ReadPiece(h.Length, APieces);
  }
}

[[noreturn]] void TXLSReadII::RaiseWrapped(const std::exception& AError, int64_t AOffset) {
  const EXLSException* xls = dynamic_cast<const EXLSException*>(&AError);
  std::u16string text = JoinedMessage(
      FormatText("Error on reading record # %d, %.4X Offs: %.8X", FCnt, Header.RecID, static_cast<unsigned>(AOffset)),
      xls ? xls->Message() : U16(AError.what()));
  throw EXLSReadError(std::move(text), FCnt, Header.RecID, AOffset);
}

bool TXLSReadII::ReadRecord() {
  if (FXLS->Aborted() || FManager->Aborted()) return false;
  // Most records are read whole where they lie, in one step. A BOF body is
  // copied (the reader patches it) and the shared strings are read in
  // pieces, so those go the long way, as does all of a custom view.
  int64_t offset = 0;
  const uint8_t* at =
      FInCustomView ? nullptr : FXLSStream->PeekRecord(static_cast<int32_t>(PBuf.size()), offset);
  bool bodyRead = false;
  if (at && !IsBOFId(LoadLE16(at)) && LoadLE16(at) != kRecSST) {
    TakeInPlace(at, offset);
    bodyRead = true;
  } else {
    FRecOffset = FXLSStream->Pos();
    // Nothing reads back before the record being read (a group read again
    // raw starts at it), so the stream's memory behind it can go.
    FXLSStream->ReleaseBefore(FRecOffset);
    FBody = PBuf.data();
    if (FXLSStream->ReadHeader(Header) < 4) {
      FStreamEnded = true;
      return false;
    }
  }
  bool goOn = true;
  try {
    const uint16_t id = Header.RecID;
    if (FCnt == 0 && !IsBOFId(id)) throw EXLSException("The stream does not start with a BOF record");
    if (FRecOffset >= FProgressAt && FXLS->OnProgress() && FXLSStream->Size() > 0) {
      const double size = FXLSStream->Size();
      const int32_t percent = static_cast<int32_t>(std::lround(100.0 * static_cast<double>(FRecOffset) / size));
      if (percent > FLastProgress) {
        FLastProgress = percent;
        // The next percent is shown from (percent + 0.5) hundredths of the
        // size on: nothing is worked out again before about that offset.
        FProgressAt = static_cast<int64_t>((percent + 0.5) * size / 100.0) - 2;
        FXLS->OnProgress()(percent);
      }
    }
    // A custom view that never ends ends with its substream.
    if (FInCustomView && (IsBOFId(id) || id == kRecEOF)) FInCustomView = false;
    if (FInCustomView) {
      // Every record of a custom view is the view's, not the sheet's (its
      // window, selections, page setup): all are kept raw, in file order,
      // and none is read.
      ReadBody();
      if (id == kRecUSERSVIEWEND) FInCustomView = false;
      InsertRecord = true;
      KeepRaw();
    } else if (IsBOFId(id)) {
      goOn = DoBOF();
    } else {
      if (!bodyRead && id != kRecSST) ReadBody();
      if (id == kRecEOF) {
        goOn = DoEOF();
      } else {
        if (id == kRecUSERSVIEWBEGIN) FInCustomView = true;
        const TRulePlan& plan = PlanOf(id);
        FCurrRule = plan.Rule;
        // Where the record stands among those its storage keeps, before its
        // reading merges anything into them: the writer puts what it makes
        // of it back there. Cells are written where their group is.
        if (plan.Note != nkNone && CurrRecs) {
          if (plan.Note == nkRead)
            FXLS->Originals().NoteRead(FInSheet ? FCurrSheet : -1, id, CurrRecs->Count());
          else
            FXLS->Originals().NoteCells(FCurrSheet, CurrRecs->Count());
        }
        Dispatch(plan.Action);
        // The bytes of what went into the model (with the records its
        // reading took along), for writing it back unchanged.
        if (!InsertRecord && plan.Capture) {
          const int64_t end = FXLSStream->Pos();
          if (FRecOffset >= 0 && end > FRecOffset)
            FXLS->Originals().Capture(FInSheet ? FCurrSheet : -1, id, FXLSStream->PlainBytes(FRecOffset, end - FRecOffset));
        }
      }
    }
  } catch (const EXLSReadError&) {
    throw;
  } catch (const std::exception& e) {
    RaiseWrapped(e, FRecOffset);
  }
  FPrevRecId = Header.RecID;
  ++FCnt;
  return goOn;
}

inline void TXLSReadII::TakeInPlace(const uint8_t* AAt, int64_t AOffset) {
  FRecOffset = AOffset;
  // Nothing reads back before the record being read (a group read again
  // raw starts at it), so the stream's memory behind it can go.
  FXLSStream->ReleaseBefore(AOffset);
  FBody = FXLSStream->TakeRecord(AAt, AOffset, Header);
  if (!Header.Length) FBody = PBuf.data();
}

void TXLSReadII::ReadPlainRecords() {
  // What ReadRecord does with these records, without its questions about
  // the others: they are most of a sheet, millions in a large one.
  if (FInCustomView || FCnt == 0) return;
  const int32_t slack = static_cast<int32_t>(PBuf.size());
  while (!FXLS->Aborted() && !FManager->Aborted()) {
    int64_t offset = 0;
    const uint8_t* at = FXLSStream->PeekRecord(slack, offset);
    if (!at) return;
    const uint16_t id = LoadLE16(at);
    const TRulePlan& plan = PlanOf(id);
    if (!plan.Plain || (offset >= FProgressAt && FXLS->OnProgress())) return;
    TakeInPlace(at, offset);
    FCurrRule = plan.Rule;
    try {
      if (plan.Note == nkCells && CurrRecs) FXLS->Originals().NoteCells(FCurrSheet, CurrRecs->Count());
      Dispatch(plan.Action);
    } catch (const EXLSReadError&) {
      throw;
    } catch (const std::exception& e) {
      RaiseWrapped(e, FRecOffset);
    }
    FPrevRecId = id;
    ++FCnt;
  }
}

const TXLSReadII::TRulePlan& TXLSReadII::PlanOf(uint16_t AId) {
  if (FBIFF != FPlansBIFF || FInSheet != FPlansInSheet) MakePlans();
  return FPlans[BIFFReadRuleSlot(AId)];
}

void TXLSReadII::MakePlans() {
  FPlansBIFF = FBIFF;
  FPlansInSheet = FInSheet;
  // Position 0: the ids without a rule, kept raw and never looked at.
  FPlans[0] = TRulePlan{};
  const std::span<const TBIFFReadRule> rules = BIFFReadRules();
  for (size_t i = 0; i < rules.size(); ++i) {
    const TBIFFReadRule& rule = rules[i];
    TRulePlan& plan = FPlans[i + 1];
    plan.Rule = &rule;
    plan.Action = BIFFReadAction(&rule, FBIFF, FInSheet);
    plan.Note = nkNone;
    if (FBIFF >= 8 && plan.Action != braDrop && (plan.Action != braRaw || rule.Scope == brsBody)) {
      if (!IsCellRecord(rule.Id))
        plan.Note = nkRead;
      else if (FInSheet && rule.Id != kRecCONTINUE)
        plan.Note = nkCells;
    }
    plan.Capture = FBIFF >= 8 && BIFFOriginalPartOf(rule.Id, FInSheet) != bopNone;
    plan.Plain = !IsLoopRecord(rule.Id) && plan.Note != nkRead && !plan.Capture;
  }
  // The ids without a rule are plain as long as none of those the loop
  // itself handles is among them.
  FPlans[0].Plain = BIFFReadRuleSlot(kRecBOF) && BIFFReadRuleSlot(kRecBOF2) && BIFFReadRuleSlot(kRecBOF3) &&
                    BIFFReadRuleSlot(kRecBOF4) && BIFFReadRuleSlot(kRecEOF) && BIFFReadRuleSlot(kRecSST) &&
                    BIFFReadRuleSlot(kRecUSERSVIEWBEGIN);
}

inline void TXLSReadII::Dispatch(TBIFFReadAction AAction) {
  FCurrAction = AAction;
  switch (AAction) {
    case braDrop: InsertRecord = false; return;
    case braRaw:
      InsertRecord = true;
      // Kept raw, but the reader may look at the body.
      if (FCurrRule && FCurrRule->Scope == brsBody) HandleRecord();
      break;
    case braModelKeep: InsertRecord = true; HandleRecord(); break;
    case braModel:
      InsertRecord = false;
      // The cells of most sheets, straight to their readers: what the
      // record switches come to for them.
      if (Header.RecID == kRecLABELSST)
        DoLABELSST();
      else if (Header.RecID == kRecNUMBER || Header.RecID == kRecRK)
        DoCell();
      else
        HandleRecord();
      break;
    default: InsertRecord = false; HandleRecord(); break;
  }
  if (InsertRecord) KeepRaw();
}

void TXLSReadII::KeepRaw() { CurrRecs->AddRec(Header, FBody); }

void TXLSReadII::MergeDefault(uint16_t AId, std::span<const uint8_t> ABody) {
  if (FCurrAction != braDefault) return;
  const TBIFFHeader h{AId, static_cast<uint16_t>(ABody.size())};
  try {
    CurrRecs->UpdateDefault(h, ABody.data());
  } catch (const ERecordStorageError&) {
    // A record of a default id whose length differs from the one already in
    // the list (a BIFF5 WINDOW2 is shorter than the BIFF8 template, a file
    // may hold one twice) replaces it.
    const uint16_t at_id = IsBOFId(AId) ? kRecBOF : AId;
    const int32_t at = CurrRecs->FindRecord(at_id);
    if (at < 0 || CurrRecs->Items(at)->Length == h.Length) throw;
    CurrRecs->UpdateRec(at, h.Length, ABody.data());
  }
}

void TXLSReadII::Placeholder(uint16_t AId) {
  if (FCurrAction == braPlaceholder) CurrRecs->UpdateInternal(AId);
}

void TXLSReadII::HandleRecord() {
  const uint16_t id = Header.RecID;
  switch (id) {
    // Workbook settings (most are merged as default records).
    case kRecCALCCOUNT: case kRecCALCMODE: case kRecPRECISION: case kRecREFMODE: case kRecDELTA: case kRecITERATION:
    case kRecPROTECT: case kRecPASSWORD: case kRecWINDOWPROTECT: case kRec1904: case kRecBACKUP: case kRecCODEPAGE:
    case kRecSAVERECALC: case kRecCOUNTRY: case kRecHIDEOBJ: case kRecFNGROUPCOUNT: case kRecBOOKBOOL: case kRecDSF:
    case kRecPROT4REV: case kRecREFRESHALL: case kRecRECALCID:
      DoGlobalsValue(id);
      break;
    case kRecFILEPASS: DoFILEPASS(); break;
    case kRecFONT: case kRecFONT3: DoFONT(); break;
    case kRecEFONT: DoEFONT(); break;
    case kRecFORMAT2: case kRecFORMAT: DoFORMAT(); break;
    case kRecXF: case kRecXF2: case kRecXF3: case kRecXF4: DoXF(); break;
    case kRecIXFE:
      if (Header.Length >= 2) FIXFE = LoadLE16(FBody);
      break;
    case kRecSTYLE: DoSTYLE(); break;
    case kRecPALETTE: DoPALETTE(); break;
    case kRecBOUNDSHEET: DoBOUNDSHEET(); break;
    case kRecNAME: case kRecNAME3: DoNAME(); break;
    case kRecSST: DoSST(); break;
    case kRecXCT: DoXCT(); break;
    case kRecFILESHARING: FXLS->SetFILESHARING(Body()); break;
    case kRecWRITEACCESS: DoWRITEACCESS(); break;
    case kRecWINDOW1: DoWINDOW1(); break;
    case kRecEXTERNSHEET:
      Placeholder(kRecINT_NAMES);
      FXLS->FormulaHandler().ExternalNames().SetEXTERNSHEET(Body());
      break;
    case kRecEXTERNNAME: case kRecEXTERNNAME3:
      Placeholder(kRecINT_NAMES);
      FXLS->FormulaHandler().ExternalNames().SetEXTERNNAME(Body());
      break;
    case kRecSUPBOOK:
      Placeholder(kRecINT_NAMES);
      FXLS->FormulaHandler().ExternalNames().SetSUPBOOK(Body());
      break;
    default: HandleSheetRecord(); break;
  }
}

// ---- Substreams ------------------------------------------------------------------------------

TSheet* TXLSReadII::CurrSheet() const {
  return FCurrSheet >= 0 && FCurrSheet < FXLS->Sheets().Count() ? &FXLS->Sheets().GetSheet(FCurrSheet) : nullptr;
}

bool TXLSReadII::DoBOF() {
  ReadBOFBody();
  FSharedFormulas.clear();
  if (FCnt == 0) TakeBOFVersion(Header.RecID, Body());
  FCurrRule = FindBIFFReadRule(Header.RecID);
  FCurrAction = braDefault;
  if (FInSheet) {
    // A substream inside a sheet (an embedded chart whose OBJ was not where
    // it is expected): kept raw, whole, where it stands.
    KeepSubstreamRaw(*CurrRecs, true);
    return true;
  }
  const uint16_t type = Header.Length >= 4 ? LoadLE16(&PBuf[2]) : 0x0010;
  switch (type) {
    case 0x0005: {
      if (Header.Length > 256) throw EXLSException("Invalid BOF size");
      if (Header.Length >= 6) {
        PBuf[4] = 6319 & 0xFF;
        PBuf[5] = 6319 >> 8;
      }
      CurrRecs = &FXLS->Records();
      if (FBIFF >= 5) MergeDefault(kRecBOF, Body());
      FInGlobals = true;
      return true;
    }
    case 0x0010:
    case 0x0040:
      NextSheet(type);
      return true;
    case 0x0006:
      ++FBoundsheetIndex;
      throw EXLSException("Invalid sheet type in file");
    case 0x0020: {
      // A chart sheet: its substream is kept as read; the record tree is
      // made from it once the whole file is read.
      ++FBoundsheetIndex;
      TSheetChart& chart = FXLS->SheetCharts().Add();
      if (FBoundsheetIndex < static_cast<int32_t>(FBoundsheets.size())) {
        chart.SetName(FBoundsheets[static_cast<size_t>(FBoundsheetIndex)].Name);
        chart.SetHidden(FBoundsheets[static_cast<size_t>(FBoundsheetIndex)].Hidden);
      }
      chart.SetSheetIndex(FBoundsheetIndex);
      KeepSubstreamRaw(chart.RawRecords(), true);
      return FBoundsheetIndex < static_cast<int32_t>(FBoundsheets.size()) - 1;
    }
    case 0x0100: throw EXLSException("BIFF4 Workbook unhandled");
    default: return true;
  }
}

void TXLSReadII::KeepSubstreamRaw(TBaseRecordStorage& AStorage, bool AWithCurrent) {
  // Without the current record the substream's BOF is the next one.
  if (AWithCurrent) AStorage.AddRec(Header, FBody);
  int32_t depth = AWithCurrent ? 1 : 0;
  TBIFFHeader h;
  std::vector<uint8_t> body;
  do {
    if (!ReadNextRecord(h, body)) break;
    AStorage.AddRec(h, body.data());
    if (IsBOFId(h.RecID))
      ++depth;
    else if (h.RecID == kRecEOF)
      --depth;
  } while (depth > 0);
}

void TXLSReadII::NextSheet(uint16_t ASubstreamType) {
  ++FBoundsheetIndex;
  ++FCurrSheet;
  TXc12DataWorksheets& worksheets = FManager->Worksheets();
  TSheets& sheets = FXLS->Sheets();
  const bool listed = FBoundsheetIndex < static_cast<int32_t>(FBoundsheets.size());
  if (FCurrSheet >= sheets.Count() || FCurrSheet >= worksheets.Count()) {
    // Files before BIFF5 have no BOUNDSHEET; a damaged file may have fewer
    // than its substreams.
    sheets.Add(ASubstreamType == 0x0040 ? wtExcel4Macro : wtSheet);
    TXc12DataWorksheet* ws = worksheets.Add(-1);
    ws->SetName(FBIFF < 5 ? u"Sheet1" : u"Sheet" + U16(std::to_string(FCurrSheet + 1)));
    sheets.GetSheet(sheets.Count() - 1).SetName(ws->Name());
  }
  TSheet& sheet = sheets.GetSheet(FCurrSheet);
  FCurrXc12Sheet = worksheets.Items(FCurrSheet);
  sheet.SetHasDefaultRecords(true);
  if (FBIFF >= 5 && listed) {
    const TBoundsheet& entry = FBoundsheets[static_cast<size_t>(FBoundsheetIndex)];
    sheet.SetSheetIndex(FBoundsheetIndex);
    sheet.SetName(entry.Name);
    sheet.SetHidden(entry.Hidden == 1 ? hsHidden : entry.Hidden == 2 ? hsVeryHidden : hsVisible);
    FCurrXc12Sheet->SetName(entry.Name);
    FCurrXc12Sheet->SetState(entry.Hidden == 1 ? x12vHidden : entry.Hidden == 2 ? x12vVeryHidden : x12vVisible);
  }
  CurrRecs = &sheet.Records();
  MergeDefault(kRecBOF, Body());
  FInSheet = true;
  FWindow2Read = false;
  FLaterWindow = false;
  FMergedSeen.clear();
  FArrays.clear();
  FDataTables.clear();
}

bool TXLSReadII::DoEOF() {
  FCurrAction = braDefault;
  MergeDefault(kRecEOF, {});
  FSharedFormulas.clear();
  FArrays.clear();
  FDataTables.clear();
  FInSheet = false;
  FInGlobals = false;
  return !FBoundsheets.empty() && FBoundsheetIndex < static_cast<int32_t>(FBoundsheets.size()) - 1;
}

// ---- Text ------------------------------------------------------------------------------------

std::u16string TXLSReadII::Text8(std::span<const uint8_t> ABytes) const {
  std::u16string text;
  text.reserve(ABytes.size());
  for (uint8_t b : ABytes) {
    if (b >= 0x80) return CodePageToUtf16(FCodePage, std::string_view(reinterpret_cast<const char*>(ABytes.data()),
                                                                      ABytes.size()));
    text.push_back(b);
  }
  return text;
}

std::u16string TXLSReadII::ReadString(TBIFFByteReader& R, int32_t ALenBytes) const {
  const uint32_t count = ALenBytes == 1 ? R.Byte() : R.Word();
  if (FBIFF >= 8) {
    std::u16string text;
    if (count == 0 && R.Remaining() == 0) return text;
    const uint8_t option = R.Byte();
    text.resize(count);
    if (option & 1) {
      const std::span<const uint8_t> bytes = R.Take(2 * size_t{count});
      for (uint32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(LoadLE16(&bytes[2 * i]));
    } else {
      const std::span<const uint8_t> bytes = R.Take(count);
      for (uint32_t i = 0; i < count; ++i) text[i] = bytes[i];
    }
    return text;
  }
  size_t bytes = count;
  if (IsDBCSCodePage(FCodePage)) {
    // In a double-byte code page the count is one of characters.
    const std::span<const uint8_t> rest = R.Rest();
    size_t pos = 0;
    uint32_t chars = 0;
    while (chars < count && pos < rest.size()) {
      pos += IsDBCSLeadByte(FCodePage, rest[pos]) ? 2 : 1;
      ++chars;
    }
    if (chars == count && pos <= rest.size()) bytes = pos;
  }
  return Text8(R.Take(bytes));
}

// ---- Encryption and shared strings ----------------------------------------------------------

void TXLSReadII::DoFILEPASS() {
  const std::span<const uint8_t> body = Body();
  const TBIFFEncryption scheme = FilePassEncryption(body, FBIFF >= 8);
  if (scheme == beUnknown) {
    FManager->Errors()->Error(u"", kErrEncryptionUnknown);
    return;
  }
  if (scheme != beRC4) throw EBIFFEncryptionUnsupported(scheme);
  // Files locked only against changes are encrypted with the default
  // read-only password; it is tried before asking for one.
  if (FXLSStream->SetReadDecrypt(body.data(), static_cast<int32_t>(body.size()), kDefaultReadPassword)) {
    FXLS->SetPassword(kDefaultReadPassword);
    return;
  }
  std::u16string password = FManager->Password();
  if (FManager->OnPassword()) {
    FManager->OnPassword()(FManager, password);
    password = FManager->Password();
  }
  if (FManager->Aborted()) return;
  if (password.empty()) {
    FManager->Errors()->Error(u"", kErrPasswordMissing);
    return;
  }
  if (!FXLSStream->SetReadDecrypt(body.data(), static_cast<int32_t>(body.size()), password))
    FManager->Errors()->Error(u"", kErrPasswordWrong);
  else
    FXLS->SetPassword(password);  // saved with the password it was opened with
}

void TXLSReadII::DoSST() {
  // The table is read from the records where they lie: only a string whose
  // characters go on in a CONTINUE is assembled.
  TBIFFRecordPieces pieces;
  ReadPiece(Header.Length, pieces);
  ReadContinues(pieces);
  TBIFFContinueReader R(pieces.Spans, "CONTINUE record is missing in SST");
  TXc12DataSST& sst = FManager->SST();
  R.LongWord();  // total count
  const uint32_t unique = R.LongWord();
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  std::vector<uint8_t> bytes8;
  std::vector<uint16_t> chars16;
  // The unique count is only a hint: strings are read while there is data,
  // and a table that ends between two strings ends there.
  (void)unique;
  while (!R.AtEnd()) {
    const uint16_t count = R.Word();
    const uint8_t option = R.Byte();
    if (option == 0 && R.PieceLeft() >= count) {
      // The common case: plain 8-bit characters within one record.
      sst.AddRawString(count, R.Take(count));
      continue;
    }
    if (option & ~0x0D)
      throw EXLSException(FormatText("STT: Unhandled string type in Read (%.2X)", static_cast<unsigned>(option)));
    const uint16_t runs = option & 0x08 ? R.Word() : 0;
    const uint32_t ext = option & 0x04 ? R.LongWord() : 0;
    bool wide = option & 1;       // the string is assembled as UTF-16
    bool pieceWide = wide;        // the characters of the current piece are UTF-16
    bytes8.clear();
    chars16.clear();
    const uint8_t* inPlace = nullptr;  // the 8-bit characters, where they lie in one piece
    uint32_t left = count;
    while (left > 0) {
      if (R.PieceLeft() == 0) {
        // The characters go on in the next record, after an option byte
        // (a record may hold nothing but that byte).
        R.NextPiece();
        const uint8_t piece = R.Byte();
        pieceWide = piece & 1;
        if (pieceWide && !wide) {
          if (piece != 1) throw EXLSException("SST split error: unicode part in compressed string.");
          chars16.assign(bytes8.begin(), bytes8.end());
          wide = true;
        }
        continue;
      }
      uint32_t take;
      if (pieceWide) {
        take = std::min<uint32_t>(left, static_cast<uint32_t>(R.PieceLeft() / 2));
        if (take == 0) {
          // Half a character at the end of a record: it cannot be read.
          R.Byte();
          continue;
        }
        const uint8_t* at = R.Take(size_t{take} * 2);
        for (uint32_t i = 0; i < take; ++i) chars16.push_back(LoadLE16(at + 2 * i));
      } else {
        take = std::min<uint32_t>(left, static_cast<uint32_t>(R.PieceLeft()));
        const uint8_t* at = R.Take(take);
        if (wide) {
          chars16.insert(chars16.end(), at, at + take);
        } else if (take == count) {
          inPlace = at;
        } else {
          bytes8.insert(bytes8.end(), at, at + take);
        }
      }
      left -= take;
    }
    TXc12DynFontRunArray fontRuns;
    for (uint32_t i = 0; i < runs; ++i) {
      const uint16_t index = R.Word();
      const uint16_t fontIndex = R.Word();
      TXc12FontRun run;
      run.Index = index;
      run.Font = fontIndex + 1 < fonts.Count() ? fonts.Items(fontIndex + 1) : fonts.Items(0);
      fontRuns.push_back(run);
    }
    R.Skip(ext);
    const uint8_t* narrow = inPlace ? inPlace : bytes8.data();
    if (runs > 0) {
      std::u16string text = wide ? std::u16string(chars16.begin(), chars16.end())
                                 : std::u16string(narrow, narrow + count);
      sst.AddFormattedString(text, fontRuns);
    } else if (wide) {
      sst.AddRawString(static_cast<int32_t>(chars16.size()), chars16.data());
    } else {
      sst.AddRawString(static_cast<int32_t>(count), narrow);
    }
  }
}

// ---- Sheet names only ------------------------------------------------------------------------

void TXLSReadII::LoadSheetNamesFromStream(TStream& AStream, std::vector<std::u16string>& AList) {
  const auto closer = OnScopeExit([this] { CloseStream(); });
  TakeFileVersion(FXLSStream->OpenStorageRead(AStream));
  PBuf.resize(kMaxRecordSize97);
  bool seen = false;
  for (;;) {
    FRecOffset = FXLSStream->Pos();
    if (FXLSStream->ReadHeader(Header) < 4) break;
    try {
      if (IsBOFId(Header.RecID)) {
        ReadBOFBody();
        if (FCnt == 0) {
          TakeBOFVersion(Header.RecID, Body());
          if (FBIFF < 5) {
            // A BIFF2-4 file is one worksheet.
            AList.push_back(u"Sheet1");
            return;
          }
        }
        ++FCnt;
        continue;
      }
      ReadBody();
      if (Header.RecID == kRecBOUNDSHEET) {
        TBIFFByteReader R(Body());
        R.Skip(6);
        AList.push_back(ReadString(R, 1));
        seen = true;
      } else if (seen) {
        break;
      } else if (Header.RecID == kRecCODEPAGE && Header.Length >= 2) {
        const uint16_t cp = LoadLE16(FBody);
        FCodePage = cp != 0 && cp != 1200 && CodePageSupported(cp) ? cp : kCodePageWindows1252;
      } else if (Header.RecID == kRecFILEPASS) {
        // The names follow encrypted; read them with the default password.
        if (FilePassEncryption(Body(), FBIFF >= 8) != beRC4 ||
            !FXLSStream->SetReadDecrypt(FBody, Header.Length, kDefaultReadPassword))
          throw EXLSException("File is encrypted");
      }
    } catch (const std::exception& e) {
      const EXLSException* xls = dynamic_cast<const EXLSException*>(&e);
      std::u16string text = JoinedMessage(
          FormatText("Error on reading record: %.4X Offs: %.8X", Header.RecID, static_cast<unsigned>(FRecOffset)),
          xls ? xls->Message() : U16(e.what()));
      throw EXLSReadError(std::move(text), FCnt, Header.RecID, FRecOffset);
    }
    ++FCnt;
  }
}

}  // namespace xls
