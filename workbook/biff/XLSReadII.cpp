// The reading loop, substreams, error wrapping and the workbook globals of
// TXLSReadII; the sheet records and cells are in XLSReadIISheet.cpp.
#include "workbook/biff/XLSReadII.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFCodecs.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/BIFFContinueReader.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

constexpr char16_t kDefaultReadPassword[] = u"VelvetSweatshop";

std::u16string FormatText(const char* AFormat, auto... AArgs) {
  char text[160];
  std::snprintf(text, sizeof text, AFormat, AArgs...);
  return U16(text);
}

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

bool IsCompoundSignature(std::string_view ABytes) {
  static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return ABytes.size() >= 8 && std::memcmp(ABytes.data(), kSignature, 8) == 0;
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

}  // namespace

// ---- Construction --------------------------------------------------------------------------

TXLSReadII::TXLSReadII(TBIFF5* AXLS) : FXLS(AXLS), FXLSStream(std::make_unique<TXLSStream>()) {
  if (FXLS) {
    FManager = FXLS->Manager();
    FXLSStream->SetSaveVBA(FXLS->PreserveMacros());
  }
}

TXLSReadII::~TXLSReadII() = default;

// ---- Opening ---------------------------------------------------------------------------------

void TXLSReadII::OpenStream(TStream* AStream) {
  TExcelVersion version;
  if (AStream) {
    AStream->SetPosition(0);
    const std::string bytes = AStream->ReadRest();
    AStream->SetPosition(0);
    if (IsCompoundSignature(bytes)) {
      FXLSStream->SetSourceStream(AStream);
      version = FXLSStream->OpenStorageRead({});
    } else {
      // A plain record stream (BIFF2 to BIFF4 files, or a bare workbook
      // stream): its first BOF tells the version.
      FXLSStream->OpenRawMemStreamRead(bytes);
      version = xvNone;
    }
  } else {
    if (!FXLS) throw EXLSException("No file to read");
    version = FXLSStream->OpenStorageRead(PathFromText(FXLS->Filename()));
  }
  switch (version) {
    case xvOffice2007Encrypted:
      throw EXLSException("The file is an encrypted workbook of the XML format, not a BIFF workbook");
    case xvExcel21: FBIFF = 2; break;
    case xvExcel30: FBIFF = 3; break;
    case xvExcel40: FBIFF = 4; break;
    case xvExcel50: FBIFF = 5; break;
    default: FBIFF = 8; break;
  }
}

void TXLSReadII::TakeBOFVersion(uint16_t ARecId, std::span<const uint8_t> ABody) {
  switch (ARecId) {
    case kRecBOF2: FBIFF = 2; break;
    case kRecBOF3: FBIFF = 3; break;
    case kRecBOF4: FBIFF = 4; break;
    default: {
      // The stream's name can say otherwise; the BOF is what the records follow.
      const uint16_t v = ABody.size() >= 2 ? static_cast<uint16_t>(ABody[0] | (ABody[1] << 8)) : 0;
      FBIFF = v >= 0x0600 ? 8 : 5;
    }
  }
  if (FXLS) FXLS->SetVersion(VersionOfBIFF(FBIFF));
}

// ---- The loop --------------------------------------------------------------------------------

void TXLSReadII::LoadFromStream(TStream* AStream) {
  if (!FXLS) throw EXLSException("Nothing to read the workbook into");
  FCurrSheet = -1;
  FBoundsheets.clear();
  FBoundsheetIndex = -1;
  FXLS->SetWriteDefaultData(false);
  FXLSStream->SetExtraObjects(&FXLS->ExtraObjects());
  struct TCloser {
    TXLSReadII* Self;
    ~TCloser() {
      Self->FXLSStream->CloseStorage();
      std::vector<uint8_t>().swap(Self->PBuf);
    }
  } closer{this};
  OpenStream(AStream);
  FXLS->SetVersion(VersionOfBIFF(FBIFF));
  PBuf.resize(static_cast<size_t>(FXLS->MaxBuffSize()));
  CurrRecs = &FXLS->Records();
  if (FXLS->OnProgress()) FXLS->OnProgress()(0);
  while (ReadRecord()) {
  }
  if (FStreamEnded && (FInSheet || FInGlobals || FBoundsheetIndex + 1 < static_cast<int32_t>(FBoundsheets.size()))) {
    // A stream cut short between two records.
    Header = {0, 0};
    RaiseWrapped(EXLSException("The workbook stream ends before the EOF record of its last substream"), FRecOffset);
  }
  NoteTrailingZeros();
  if (FXLS->OnProgress()) FXLS->OnProgress()(100);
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
  if (PBuf.size() < Header.Length) PBuf.resize(Header.Length);
  if (Header.Length) FXLSStream->Read(PBuf.data(), Header.Length);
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

void TXLSReadII::ReadContinues(std::vector<std::vector<uint8_t>>& APieces) {
  TBIFFHeader h;
  while (NextRecId() == kRecCONTINUE) {
    APieces.emplace_back();
    ReadNextRecord(h, APieces.back());
  }
}

[[noreturn]] void TXLSReadII::RaiseWrapped(const std::exception& AError, int64_t AOffset) {
  const EXLSException* xls = dynamic_cast<const EXLSException*>(&AError);
  std::u16string text = FormatText("Error on reading record # %d, %.4X Offs: %.8X", FCnt, Header.RecID,
                                   static_cast<unsigned>(AOffset));
  text += u'\r';
  text += xls ? xls->Message() : U16(AError.what());
  throw EXLSReadError(std::move(text), FCnt, Header.RecID, AOffset);
}

bool TXLSReadII::ReadRecord() {
  if (FXLS->Aborted() || FManager->Aborted()) return false;
  FRecOffset = FXLSStream->Pos();
  if (FXLSStream->ReadHeader(Header) < 4) {
    FStreamEnded = true;
    return false;
  }
  bool goOn = true;
  try {
    const uint16_t id = Header.RecID;
    if (FCnt == 0 && !IsBOFId(id)) throw EXLSException("The stream does not start with a BOF record");
    if (FXLS->OnProgress() && FXLSStream->Size() > 0) {
      const int32_t percent =
          static_cast<int32_t>(std::lround(100.0 * static_cast<double>(FRecOffset) / FXLSStream->Size()));
      if (percent > FLastProgress) {
        FLastProgress = percent;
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
      if (id != kRecSST) ReadBody();
      if (id == kRecEOF) {
        goOn = DoEOF();
      } else {
        if (id == kRecUSERSVIEWBEGIN) FInCustomView = true;
        FCurrRule = FindBIFFReadRule(id);
        const TBIFFReadAction action = BIFFReadAction(FCurrRule, FBIFF, FInSheet);
        // Where the record stands among those its storage keeps, before its
        // reading merges anything into them: the writer puts what it makes
        // of it back there. Cells are written where their group is.
        if (FBIFF >= 8 && CurrRecs && action != braDrop && (action != braRaw || (FCurrRule && FCurrRule->Scope == brsBody))) {
          if (!IsCellRecord(id))
            FXLS->Originals().NoteRead(FInSheet ? FCurrSheet : -1, id, CurrRecs->Count());
          else if (FInSheet && id != kRecCONTINUE)
            FXLS->Originals().NoteCells(FCurrSheet, CurrRecs->Count());
        }
        Dispatch(action);
        // The bytes of what went into the model (with the records its
        // reading took along), for writing it back unchanged.
        if (!InsertRecord && FBIFF >= 8 && BIFFOriginalPartOf(id, FInSheet) != bopNone) {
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

void TXLSReadII::Dispatch(TBIFFReadAction AAction) {
  FCurrAction = AAction;
  switch (AAction) {
    case braDrop: InsertRecord = false; return;
    case braRaw:
      InsertRecord = true;
      // Kept raw, but the reader may look at the body.
      if (FCurrRule && FCurrRule->Scope == brsBody) HandleRecord();
      break;
    case braModelKeep: InsertRecord = true; HandleRecord(); break;
    default: InsertRecord = false; HandleRecord(); break;
  }
  if (InsertRecord) KeepRaw();
}

void TXLSReadII::KeepRaw() { CurrRecs->AddRec(Header, PBuf.data()); }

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
      if (Header.Length >= 2) FIXFE = PBuf[0] | (PBuf[1] << 8);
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
  if (PBuf.size() < Header.Length) PBuf.resize(Header.Length);
  // BOF bodies are never encrypted.
  if (Header.Length) FXLSStream->ReadUnencryptedSync(PBuf.data(), Header.Length);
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
  const uint16_t type = Header.Length >= 4 ? static_cast<uint16_t>(PBuf[2] | (PBuf[3] << 8)) : 0x0010;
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
      // A chart sheet: its substream is kept raw until chart sheets have a model.
      ++FBoundsheetIndex;
      auto chart = std::make_unique<TRawChartSheet>();
      if (FBoundsheetIndex < static_cast<int32_t>(FBoundsheets.size())) {
        chart->Name = FBoundsheets[static_cast<size_t>(FBoundsheetIndex)].Name;
        chart->Hidden = FBoundsheets[static_cast<size_t>(FBoundsheetIndex)].Hidden;
      }
      chart->BoundsheetIndex = FBoundsheetIndex;
      TRawChartSheet& kept = *FXLS->RawChartSheets().emplace_back(std::move(chart));
      KeepSubstreamRaw(kept.Records, true);
      return FBoundsheetIndex < static_cast<int32_t>(FBoundsheets.size()) - 1;
    }
    case 0x0100: throw EXLSException("BIFF4 Workbook unhandled");
    default: return true;
  }
}

void TXLSReadII::KeepSubstreamRaw(TBaseRecordStorage& AStorage, bool AWithCurrent) {
  // Without the current record the substream's BOF is the next one.
  if (AWithCurrent) AStorage.AddRec(Header, PBuf.data());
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
  if (Header.Length >= 16)
    FBIFFVer = static_cast<uint32_t>(PBuf[12] | (PBuf[13] << 8) | (PBuf[14] << 16) | (PBuf[15] << 24));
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
      for (uint32_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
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

// ---- Workbook globals ------------------------------------------------------------------------

void TXLSReadII::DoGlobalsValue(uint16_t AId) {
  const std::span<const uint8_t> body = Body();
  const uint16_t word = body.size() >= 2 ? static_cast<uint16_t>(body[0] | (body[1] << 8)) : 0;
  TXc12DataWorkbook& wb = FManager->Workbook();
  switch (AId) {
    case kRecCALCCOUNT: wb.CalcPr().SetIterateCount(word); break;
    case kRecCALCMODE:
      if (word == 0xFFFF)
        wb.CalcPr().SetCalcMode(cmAutoExTables);
      else if (word <= 1)
        wb.CalcPr().SetCalcMode(word == 0 ? cmManual : cmAutomatic);
      break;
    case kRecPRECISION: wb.CalcPr().SetFullPrecision(word == 1); break;
    case kRecREFMODE: wb.CalcPr().SetRefMode(word == 0 ? x12rmR1C1 : x12rmA1); break;
    case kRecPROTECT:
      if (FInSheet) {
        if (FCurrXc12Sheet) FCurrXc12Sheet->SheetProtection().SetSheet(word == 1);
      } else {
        wb.WorkbookProtection().SetLockStructure(word == 1);
      }
      break;
    case kRecDELTA:
      if (body.size() >= 8) {
        double delta;
        std::memcpy(&delta, body.data(), 8);
        wb.CalcPr().SetIterateDelta(delta);
      }
      break;
    case kRecITERATION: wb.CalcPr().SetIterate(word == 1); break;
    case kRecPASSWORD:
      if (FInSheet) {
        if (FCurrXc12Sheet) FCurrXc12Sheet->SheetProtection().SetPassword(word);
      } else {
        wb.WorkbookProtection().SetWorkbookPassword(word);
      }
      break;
    case kRecWINDOWPROTECT: wb.WorkbookProtection().SetLockWindows(word == 1); break;
    case kRec1904: wb.WorkbookPr().SetDate1904(word == 1); break;
    case kRecBACKUP: wb.WorkbookPr().SetBackupFile(word == 1); break;
    case kRecCODEPAGE:
      // 8-bit text of the versions before BIFF8 is in this code page; 1200
      // (UTF-16) means nothing for 8-bit text.
      FCodePage = word != 0 && word != 1200 && CodePageSupported(word) ? word : kCodePageWindows1252;
      // Older files keep no default records, but the workbook keeps its code page.
      if (FCurrAction != braDefault) FXLS->Records().SetCODEPAGE(word);
      break;
    case kRecSAVERECALC: wb.CalcPr().SetCalcOnSave(word == 1); break;
    case kRecBOOKBOOL:
      Placeholder(kRecINT_FORMATS);
      wb.WorkbookPr().SetSaveExternalLinkValues((word & 1) != 0);
      wb.WorkbookPr().SetUpdateLinks(static_cast<TXc12UpdateLinks>(std::min((word >> 5) & 3, 2)));
      break;
    case kRecREFRESHALL: wb.WorkbookPr().SetRefreshAllConnections(word == 1); break;
    default: break;
  }
  if (AId == kRecPASSWORD && FInSheet) return;  // a sheet's PASSWORD is kept raw
  MergeDefault(AId, body);
}

void TXLSReadII::DoFILEPASS() {
  const std::span<const uint8_t> body = Body();
  const TBIFFEncryption scheme = FilePassEncryption(body, FBIFF >= 8);
  if (scheme == beUnknown) {
    FManager->Errors()->Error(u"", 1002);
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
    FManager->Errors()->Error(u"", 1003);
    return;
  }
  if (!FXLSStream->SetReadDecrypt(body.data(), static_cast<int32_t>(body.size()), password))
    FManager->Errors()->Error(u"", 1004);
  else
    FXLS->SetPassword(password);  // saved with the password it was opened with
}

void TXLSReadII::AddFontPlaceholder() {
  // Font records are numbered 0, 1, 2, 3, 5, ...: index 4 is never written.
  // The model's own default font comes first, so file font i is model font
  // i + 1 once a placeholder stands where the file's font 4 would be.
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  if (fonts.Count() == 5) fonts.AddLocked();
}

void TXLSReadII::DoFONT() {
  TBIFFByteReader R(Body());
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  const TXc12Palette& palette = FManager->Palette();
  TXc12Font* font = fonts.AddLocked();
  const uint16_t height = R.Word();
  const uint16_t options = R.Word();
  TXc12FontStyles style;
  if (Header.RecID == kRecFONT && FBIFF >= 5) {
    const uint16_t color = R.Word();
    const uint16_t weight = R.Word();
    const uint16_t escapement = R.Word();
    const uint8_t underline = R.Byte();
    const uint8_t family = R.Byte();
    const uint8_t charset = R.Byte();
    R.Skip(1);
    if (weight >= 700) style.Include(xfsBold);
    if (options & 0x02) style.Include(xfsItalic);
    if (options & 0x08) style.Include(xfsStrikeOut);
    font->SetColor(IndexToXc12Color(palette, color));
    font->SetSubSuperscript(escapement == 1 ? xssSuperscript : escapement == 2 ? xssSubscript : xssNone);
    switch (underline) {
      case 0x01: font->SetUnderline(xulSingle); break;
      case 0x02: font->SetUnderline(xulDouble); break;
      case 0x21: font->SetUnderline(xulSingleAccount); break;
      case 0x22: font->SetUnderline(xulDoubleAccount); break;
      default: break;
    }
    font->SetFamily(family);
    font->SetCharset(charset);
  } else {
    // BIFF2 keeps the colour in a following EFONT record; BIFF3 and BIFF4
    // colour indexes from 24 on are the system's colours.
    if (Header.RecID == kRecFONT3) {
      const uint16_t color = R.Word();
      font->SetColor(IndexToXc12Color(palette, color < 24 ? color : 0x7FFF));
    } else {
      font->SetColor(IndexToXc12Color(palette, 0x7FFF));
    }
    const TXc12FontStyle flags[] = {xfsBold, xfsItalic, xfsBold, xfsStrikeOut, xfsOutline, xfsShadow, xfsCondense, xfsExtend};
    for (int32_t bit = 0; bit < 8; ++bit)
      if (bit != 2 && (options & (1 << bit))) style.Include(flags[bit]);
    if (options & 0x04) font->SetUnderline(xulSingle);
  }
  font->SetStyle(style);
  font->SetSize(height / 20.0);
  font->SetScheme(efsNone);
  font->SetName(ReadString(R, 1));
  AddFontPlaceholder();
}

void TXLSReadII::DoEFONT() {
  // BIFF2: the colour of the font just read.
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  if (Header.Length < 2 || fonts.Count() < 2) return;
  TXc12Font* font = fonts.Items(fonts.Count() - 1);
  if (fonts.Count() == 6) font = fonts.Items(4);  // the placeholder was appended after it
  font->SetColor(IndexToXc12Color(FManager->Palette(), PBuf[0] | (PBuf[1] << 8)));
}

void TXLSReadII::DoFORMAT() {
  TBIFFByteReader R(Body());
  if (FBIFF >= 5 && Header.RecID == kRecFORMAT) {
    const uint16_t index = R.Word();
    const std::u16string code = ReadString(R, FBIFF >= 8 ? 2 : 1);
    FManager->StyleSheet().NumFmts().Add(code, index)->SetLocked(true);
    return;
  }
  // Before BIFF5 formats are numbered in file order.
  if (Header.RecID == kRecFORMAT) R.Skip(2);
  const std::u16string code = ReadString(R, 1);
  if (FEx40NumFmts.empty()) FEx40NumFmts.assign(Ex40NumberFormats.begin(), Ex40NumberFormats.end());
  if (FFormatCnt >= static_cast<int32_t>(FEx40NumFmts.size())) FEx40NumFmts.resize(static_cast<size_t>(FFormatCnt) + 1);
  if (FFormatCnt < 0xFFFF) FEx40NumFmts[static_cast<size_t>(FFormatCnt++)] = code;
}

void TXLSReadII::SaveEx40NumFmts() {
  if (FEx40NumFmtsSaved) return;
  FEx40NumFmtsSaved = true;
  TXc12NumberFormats& formats = FManager->StyleSheet().NumFmts();
  FMaxFormat = formats.Count();
  if (FEx40NumFmts.empty()) FEx40NumFmts.assign(Ex40NumberFormats.begin(), Ex40NumberFormats.end());
  for (size_t i = 0; i < FEx40NumFmts.size() && FMaxFormat + static_cast<int32_t>(i) <= TXc12NumberFormats::MaxIndex; ++i)
    formats.Add(FEx40NumFmts[i], FMaxFormat + static_cast<int32_t>(i))->SetLocked(true);
}

namespace {

TXc12Color IndexedColor(const TXc12Palette& APalette, uint32_t AIndex) {
  return IndexToXc12Color(APalette, static_cast<int32_t>(AIndex));
}

// A colour index of the 5-bit fields of BIFF2-4: 24 and above are the
// system's colours.
TXc12Color IndexedColor5(const TXc12Palette& APalette, uint32_t AIndex) {
  return IndexToXc12Color(APalette, AIndex <= 23 ? static_cast<int32_t>(AIndex) : 64);
}

void SetLine(TXc12BorderPr& ALine, uint32_t AStyle, const TXc12Color& AColor) {
  ALine.SetStyle(AStyle <= cbsSlantedDashDot ? static_cast<TXc12CellBorderStyle>(AStyle) : cbsNone);
  ALine.SetColor(AColor);
}

TXc12FillPattern FillPattern(uint32_t APattern) {
  return APattern <= efpGray0625 ? static_cast<TXc12FillPattern>(APattern) : efpNone;
}

// BIFF2-5 text orientation as a rotation: stacked, 90 up, 90 down.
int32_t OrientationRotation(uint32_t AOrientation) {
  static constexpr int32_t kRotation[4] = {0, 255, 90, 180};
  return kRotation[AOrientation & 3];
}

}  // namespace

void TXLSReadII::DoXF() {
  TBIFFByteReader R(Body());
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  // Every XF of the file keeps its position (cells refer to it by number)
  // and one use, so that no compaction takes it away.
  TXc12XF* xf = styles.XFs().AddLocked();
  styles.SetXFDefaultValues(*xf);
  FCurrXF = xf;
  switch (Header.RecID) {
    case kRecXF:
      if (FBIFF >= 8)
        DoXF8(R);
      else
        DoXF5(R);
      break;
    case kRecXF2: DoXF2(R); break;
    default: DoXF34(R); break;
  }
  styles.XFEditor().UseStyle(xf);
  ++FFileXFCount;
}

TXc12Font* TXLSReadII::FileFont(uint32_t AIndex) const {
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  return AIndex + 1 < static_cast<uint32_t>(fonts.Count()) ? fonts.Items(static_cast<int32_t>(AIndex) + 1)
                                                          : fonts.Items(0);
}

TXc12NumberFormat* TXLSReadII::FileNumFmt(uint32_t AIndex) {
  TXc12NumberFormats& formats = FManager->StyleSheet().NumFmts();
  if (FBIFF < 5) {
    // Before BIFF5 the formats are numbered in file order, after the model's own.
    SaveEx40NumFmts();
    AIndex += static_cast<uint32_t>(FMaxFormat);
  }
  return AIndex < static_cast<uint32_t>(formats.Count()) ? formats.Items(static_cast<int32_t>(AIndex))
                                                         : formats.Items(0);
}

void TXLSReadII::DoXF8(TBIFFByteReader& R) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  TXc12XF& xf = *FCurrXF;
  xf.SetFont(FileFont(R.Word()));
  xf.SetNumFmt(FileNumFmt(R.Word()));
  const uint16_t data1 = R.Word();
  const uint16_t data2 = R.Word();
  const uint16_t data3 = R.Word();
  const uint16_t data4 = R.Word();
  const uint16_t data5 = R.Word();
  const uint32_t data6 = R.LongWord();
  const uint16_t data7 = R.Word();
  xf.SetE97XfData1(data1);
  TXc12CellProtections protection;
  if (data1 & 1) protection.Include(cpLocked);
  if (data1 & 2) protection.Include(cpHidden);
  xf.SetProtection(protection);
  TXc12CellAlignment& align = xf.Alignment();
  align.SetHorizAlignment(static_cast<TXc12HorizAlignment>(data2 & 7));
  const uint32_t vert = (data2 >> 4) & 7;
  align.SetVertAlignment(vert <= cvaDistributed ? static_cast<TXc12VertAlignment>(vert) : cvaBottom);
  align.SetRotation(data2 >> 8);
  align.SetIndent(data3 & 0x0F);
  TXc12AlignmentOptions options;
  if (data2 & 0x08) options.Include(foWrapText);
  if (data3 & 0x10) options.Include(foShrinkToFit);
  align.SetOptions(options);
  TXc12Fill* fill = styles.Fills().AddLocked();
  fill->SetPatternType(FillPattern(data6 >> 26));
  fill->SetFgColor(IndexedColor(palette, data7 & 0x7F));
  fill->SetBgColor(IndexedColor(palette, std::min((data7 >> 7) & 0x7F, 64)));
  xf.SetFill(fill);
  TXc12Border* border = styles.Borders().AddLocked();
  SetLine(border->Left(), data4 & 0x0F, IndexedColor(palette, data5 & 0x7F));
  SetLine(border->Right(), (data4 >> 4) & 0x0F, IndexedColor(palette, (data5 >> 7) & 0x7F));
  SetLine(border->Top(), (data4 >> 8) & 0x0F, IndexedColor(palette, data6 & 0x7F));
  SetLine(border->Bottom(), data4 >> 12, IndexedColor(palette, (data6 >> 7) & 0x7F));
  SetLine(border->Diagonal(), (data6 >> 21) & 0x0F, IndexedColor(palette, (data6 >> 14) & 0x7F));
  const int16_t diag = static_cast<int16_t>(data5);
  TXc12CellBorderOptions borderOptions;
  if (data5 > 0xBFFF) {
    borderOptions.Include(ecboDiagonalDown);
    borderOptions.Include(ecboDiagonalUp);
  } else if (diag > 0x3FFF) {
    borderOptions.Include(ecboDiagonalDown);
  } else if (diag < -0x4000) {
    borderOptions.Include(ecboDiagonalUp);
  }
  border->SetOptions(borderOptions);
  xf.SetBorder(border);
}

void TXLSReadII::DoXF5(TBIFFByteReader& R) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  TXc12XF& xf = *FCurrXF;
  xf.SetFont(FileFont(R.Word()));
  xf.SetNumFmt(FileNumFmt(R.Word()));
  const uint16_t data1 = R.Word();
  const uint16_t align = R.Word();
  const uint32_t fillWord = R.LongWord();
  const uint32_t borderWord = R.LongWord();
  xf.SetE97XfData1(data1);
  TXc12CellProtections protection;
  if (data1 & 1) protection.Include(cpLocked);
  if (data1 & 2) protection.Include(cpHidden);
  xf.SetProtection(protection);
  xf.Alignment().SetHorizAlignment(static_cast<TXc12HorizAlignment>(align & 7));
  const uint32_t vert = (align >> 4) & 7;
  xf.Alignment().SetVertAlignment(vert <= cvaDistributed ? static_cast<TXc12VertAlignment>(vert) : cvaBottom);
  xf.Alignment().SetRotation(OrientationRotation(align >> 8));
  TXc12AlignmentOptions options;
  if (align & 0x08) options.Include(foWrapText);
  xf.Alignment().SetOptions(options);
  TXc12Fill* fill = styles.Fills().AddLocked();
  fill->SetPatternType(FillPattern((fillWord >> 16) & 0x3F));
  fill->SetFgColor(IndexedColor(palette, fillWord & 0x7F));
  fill->SetBgColor(IndexedColor(palette, std::min((fillWord >> 7) & 0x7F, 64u)));
  xf.SetFill(fill);
  TXc12Border* border = styles.Borders().AddLocked();
  SetLine(border->Bottom(), (fillWord >> 22) & 7, IndexedColor(palette, fillWord >> 25));
  SetLine(border->Top(), borderWord & 7, IndexedColor(palette, (borderWord >> 9) & 0x7F));
  SetLine(border->Left(), (borderWord >> 3) & 7, IndexedColor(palette, (borderWord >> 16) & 0x7F));
  SetLine(border->Right(), (borderWord >> 6) & 7, IndexedColor(palette, (borderWord >> 23) & 0x7F));
  xf.SetBorder(border);
}

void TXLSReadII::DoXF34(TBIFFByteReader& R) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  TXc12XF& xf = *FCurrXF;
  xf.SetFont(FileFont(R.Byte()));
  xf.SetNumFmt(FileNumFmt(R.Byte()));
  const bool biff4 = Header.RecID == kRecXF4;
  uint8_t protect, alignByte;
  if (biff4) {
    protect = static_cast<uint8_t>(R.Word());
    alignByte = R.Byte();
    R.Skip(1);
  } else {
    protect = R.Byte();
    R.Skip(1);
    alignByte = static_cast<uint8_t>(R.Word());
  }
  const uint16_t fillWord = R.Word();
  const std::span<const uint8_t> borderBytes = R.Take(4);
  TXc12CellProtections protection;
  if (protect & 1) protection.Include(cpLocked);
  if (protect & 2) protection.Include(cpHidden);
  xf.SetProtection(protection);
  xf.Alignment().SetHorizAlignment(static_cast<TXc12HorizAlignment>(alignByte & 7));
  // BIFF3 keeps the parent's number in the bits where BIFF4 has the
  // vertical alignment and orientation.
  xf.Alignment().SetVertAlignment(biff4 ? static_cast<TXc12VertAlignment>((alignByte >> 4) & 3) : cvaBottom);
  if (biff4) xf.Alignment().SetRotation(OrientationRotation(alignByte >> 6));
  TXc12AlignmentOptions options;
  if (alignByte & 0x08) options.Include(foWrapText);
  xf.Alignment().SetOptions(options);
  const uint32_t fore = (fillWord >> 6) & 0x1F, back = fillWord >> 11, pattern = fillWord & 0x3F;
  if (fore > 23 && back > 23) {
    xf.SetFill(styles.Fills().DefaultFill());
  } else {
    TXc12Fill* fill = styles.Fills().AddLocked();
    fill->SetPatternType(FillPattern(pattern));
    fill->SetFgColor(IndexedColor5(palette, fore));
    fill->SetBgColor(IndexedColor5(palette, back));
    xf.SetFill(fill);
  }
  if (borderBytes[0] == 0 && borderBytes[1] == 0 && borderBytes[2] == 0 && borderBytes[3] == 0) {
    xf.SetBorder(styles.Borders().DefaultBorder());
  } else {
    TXc12Border* border = styles.Borders().AddLocked();
    TXc12BorderPr* lines[4] = {&border->Top(), &border->Left(), &border->Bottom(), &border->Right()};
    for (int32_t i = 0; i < 4; ++i)
      if (borderBytes[i] != 0) SetLine(*lines[i], borderBytes[i] & 7, IndexedColor5(palette, borderBytes[i] >> 3));
    xf.SetBorder(border);
  }
}

void TXLSReadII::DoXF2(TBIFFByteReader& R) {
  const uint8_t font = R.Byte();
  R.Skip(1);
  const uint8_t format = R.Byte();
  const uint8_t attr = R.Byte();
  FillBIFF2XF(*FCurrXF, font, format & 0x3F, format >> 6, attr);
}

void TXLSReadII::FillBIFF2XF(TXc12XF& AXF, uint32_t AFont, uint32_t AFormat, uint32_t AProtect, uint8_t AAttr) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  AXF.SetFont(FileFont(AFont));
  AXF.SetNumFmt(FileNumFmt(AFormat));
  TXc12CellProtections protection;
  if (AProtect & 1) protection.Include(cpLocked);
  if (AProtect & 2) protection.Include(cpHidden);
  AXF.SetProtection(protection);
  AXF.Alignment().SetHorizAlignment(static_cast<TXc12HorizAlignment>(AAttr & 7));
  if (AAttr & 0x78) {
    // BIFF2 borders are thin black lines.
    TXc12Border* border = styles.Borders().AddLocked();
    if (AAttr & 0x08) SetLine(border->Left(), cbsThin, IndexedColor(palette, 8));
    if (AAttr & 0x10) SetLine(border->Right(), cbsThin, IndexedColor(palette, 8));
    if (AAttr & 0x20) SetLine(border->Top(), cbsThin, IndexedColor(palette, 8));
    if (AAttr & 0x40) SetLine(border->Bottom(), cbsThin, IndexedColor(palette, 8));
    AXF.SetBorder(border);
  }
  if (AAttr & 0x80) {
    TXc12Fill* fill = styles.Fills().AddLocked();
    fill->SetPatternType(efpGray125);
    fill->SetFgColor(IndexedColor(palette, 8));
    fill->SetBgColor(IndexedColor(palette, 9));
    AXF.SetFill(fill);
  }
}

int32_t TXLSReadII::BIFF2AttrXF(std::span<const uint8_t> AAttr) {
  // A BIFF2 file without XF records formats each cell by its attribute
  // bytes: cells of equal attributes share one XF made from them.
  const uint32_t key = AAttr[0] | (AAttr[1] << 8) | (AAttr[2] << 16);
  const auto found = FBIFF2AttrXFs.find(key);
  if (found != FBIFF2AttrXFs.end()) return found->second;
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  TXc12XF* xf = styles.XFs().AddLocked();
  styles.SetXFDefaultValues(*xf);
  FillBIFF2XF(*xf, AAttr[1] >> 6, AAttr[1] & 0x3F, AAttr[0] >> 6, AAttr[2]);
  styles.XFEditor().UseStyle(xf);
  FBIFF2AttrXFs.emplace(key, xf->Index());
  return xf->Index();
}

void TXLSReadII::DoSTYLE() { FXLS->Styles().Add(Body()); }

void TXLSReadII::DoPALETTE() {
  TBIFFByteReader R(Body());
  const int32_t count = std::min<int32_t>({R.Word(), 56, static_cast<int32_t>(R.Remaining() / 4)});
  TXc12Palette& palette = FManager->Palette();
  TXc12IndexColorObjs& colors = FManager->StyleSheet().InxColors();
  colors.Clear();
  for (int32_t i = 0; i < 8; ++i) colors.Add(palette.PaletteRGB[static_cast<size_t>(i)]);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t bgr = R.LongWord() & 0xFFFFFF;
    const uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    palette.PaletteBGR[static_cast<size_t>(i + 8)] = bgr;
    palette.PaletteRGB[static_cast<size_t>(i + 8)] = rgb;
    colors.Add(rgb);
  }
  FManager->SetPaletteChanged(true);
}

void TXLSReadII::DoBOUNDSHEET() {
  Placeholder(kRecINT_BOUNDSHEETS);
  TBIFFByteReader R(Body());
  R.Skip(4);
  TBoundsheet entry;
  entry.Hidden = R.Byte() & 3;
  entry.Type = R.Byte();
  entry.Name = ReadString(R, 1);
  FBoundsheets.push_back(entry);
  if (entry.Type & 0x02) return;  // chart sheets and VB modules get no worksheet
  TSheet* sheet = FXLS->Sheets().Add(entry.Type == 1 ? wtExcel4Macro : wtSheet);
  sheet->SetName(entry.Name);
  TXc12DataWorksheet* ws = FManager->Worksheets().Add(-1);
  ws->SetName(entry.Name);
  ws->SetState(entry.Hidden == 1 ? x12vHidden : entry.Hidden == 2 ? x12vVeryHidden : x12vVisible);
}

void TXLSReadII::DoNAME() {
  TBIFFByteReader R(Body());
  const uint16_t options = R.Word();
  R.Skip(1);  // keyboard shortcut
  const uint8_t lenName = R.Byte();
  const uint16_t lenDef = R.Word();
  R.Skip(2);
  const uint16_t sheet = R.Word();
  const uint8_t lenMenu = R.Byte(), lenDesc = R.Byte(), lenHelp = R.Byte(), lenStatus = R.Byte();
  TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
  TXc12DefinedName* name;
  auto chars = [&](uint32_t ACount) {
    std::u16string text;
    if (ACount == 0) return text;
    const uint8_t option = R.Byte();
    text.resize(ACount);
    for (uint32_t i = 0; i < ACount; ++i)
      text[i] = option & 1 ? static_cast<char16_t>(R.Word()) : static_cast<char16_t>(R.Byte());
    return text;
  };
  if (options & 0x20) {
    const std::u16string code = chars(lenName);
    name = names.Add(bnPrintArea, sheet - 1);
    const uint8_t c = code.empty() ? 0 : static_cast<uint8_t>(code[0]);
    switch (c) {
      case 0: name->SetBuiltIn(bnConsolidateArea); break;
      case 3: name->SetBuiltIn(bnExtract); break;
      case 4: name->SetBuiltIn(bnDatabase); break;
      case 5: name->SetBuiltIn(bnCriteria); break;
      case 6: name->SetBuiltIn(bnPrintArea); break;
      case 7: name->SetBuiltIn(bnPrintTitles); break;
      case 12: name->SetBuiltIn(bnSheetTitle); break;
      case 13: name->SetBuiltIn(bnFilterDatabase); break;
      default: name->SetUnused97(c); break;
    }
  } else {
    name = names.Add(chars(lenName), sheet - 1);
  }
  name->SetHidden(options & 0x01);
  name->SetFunction_((options & 0x02) != 0);
  name->SetVbProcedure((options & 0x04) != 0);
  name->SetFunctionGroupId((options >> 6) & 0x3F);
  const std::span<const uint8_t> tokens = R.Take(lenDef);
  // The constant data of array tokens follows the texts.
  const std::u16string menu = chars(lenMenu), desc = chars(lenDesc), help = chars(lenHelp), status = chars(lenStatus);
  name->SetCustomMenu(menu);
  name->SetDescription(desc);
  name->SetHelp(help);
  name->SetStatusBar(status);
  std::vector<uint8_t> ptgs;
  int32_t extra = 0;
  try {
    extra = BIFFExtraDataSize(tokens, R.Rest());
  } catch (const EBIFFFormulaError&) {
    extra = 0;
  }
  if (extra > 0) {
    ptgs.push_back(0xFE);
    ptgs.push_back(static_cast<uint8_t>(extra));
    ptgs.push_back(static_cast<uint8_t>(extra >> 8));
    ptgs.insert(ptgs.end(), tokens.begin(), tokens.end());
    const std::span<const uint8_t> data = R.Take(static_cast<size_t>(extra));
    ptgs.insert(ptgs.end(), data.begin(), data.end());
  } else {
    ptgs.push_back(0xFF);
    ptgs.insert(ptgs.end(), tokens.begin(), tokens.end());
  }
  name->SetPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
}

void TXLSReadII::DoSST() {
  std::vector<std::vector<uint8_t>> pieces(1);
  pieces[0].resize(Header.Length);
  if (Header.Length) FXLSStream->Read(pieces[0].data(), Header.Length);
  ReadContinues(pieces);
  TBIFFContinueReader R(pieces, "CONTINUE record is missing in SST");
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
    if (option & ~0x0D)
      throw EXLSException(FormatText("STT: Unhandled string type in Read (%.2X)", static_cast<unsigned>(option)));
    const uint16_t runs = option & 0x08 ? R.Word() : 0;
    const uint32_t ext = option & 0x04 ? R.LongWord() : 0;
    bool wide = option & 1;       // the string is assembled as UTF-16
    bool pieceWide = wide;        // the characters of the current piece are UTF-16
    bytes8.clear();
    chars16.clear();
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
        for (uint32_t i = 0; i < take; ++i) chars16.push_back(R.Word());
      } else {
        take = std::min<uint32_t>(left, static_cast<uint32_t>(R.PieceLeft()));
        if (wide) {
          for (uint32_t i = 0; i < take; ++i) chars16.push_back(R.Byte());
        } else {
          const size_t at = bytes8.size();
          bytes8.resize(at + take);
          R.Read(bytes8.data() + at, take);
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
    if (runs > 0) {
      std::u16string text = wide ? std::u16string(chars16.begin(), chars16.end())
                                 : std::u16string(bytes8.begin(), bytes8.end());
      sst.AddFormattedString(text, fontRuns);
    } else if (wide) {
      sst.AddRawString(static_cast<int32_t>(chars16.size()), chars16.data());
    } else {
      sst.AddRawString(static_cast<int32_t>(bytes8.size()), bytes8.data());
    }
  }
}

void TXLSReadII::DoXCT() {
  TExternalNames& ext = FXLS->FormulaHandler().ExternalNames();
  const int32_t sheet = ext.SetXCT(Body());
  TBIFFHeader h;
  std::vector<uint8_t> body;
  while (NextRecId() == kRecCRN) {
    if (!ReadNextRecord(h, body)) throw EXLSException("CRN record missing");
    ext.SetCRN(sheet, body);
  }
}

void TXLSReadII::DoWRITEACCESS() {
  std::vector<uint8_t> body(PBuf.begin(), PBuf.begin() + Header.Length);
  if (FBIFF < 8) {
    // The 8-bit name becomes the BIFF8 form of the record.
    TBIFFByteReader R(body);
    std::u16string name;
    if (R.Remaining() >= 1) {
      const uint8_t len = R.Byte();
      name = Text8(R.Take(std::min<size_t>(len, R.Remaining())));
    }
    while (!name.empty() && name.back() == u' ') name.pop_back();
    FManager->Workbook().SetUserName(name);
    if (FCurrAction != braDefault) return;
    MergeDefault(kRecWRITEACCESS, std::vector<uint8_t>(112, 0x20));
    FXLS->Records().SetWRITEACCESS(name);
    return;
  }
  if (body.size() < 112) body.resize(112, 0x20);
  MergeDefault(kRecWRITEACCESS, body);
  FManager->Workbook().SetUserName(FXLS->Records().WRITEACCESS());
}

void TXLSReadII::DoWINDOW1() {
  if (FWindow1Read) {
    // Another workbook window: kept as it is, where it is.
    InsertRecord = true;
    return;
  }
  FWindow1Read = true;
  MergeDefault(kRecWINDOW1, Body());
  TBIFFByteReader R(Body());
  TXc12BookViews& views = FManager->Workbook().BookViews();
  TXc12BookView* view = views.Count() > 0 ? views.Items(0) : views.Add();
  view->SetXWindow(R.Word());
  view->SetYWindow(R.Word());
  view->SetWindowWidth(R.Word());
  view->SetWindowHeight(R.Word());
  const uint16_t options = R.Word();
  view->SetActiveTab(R.Word());
  view->SetFirstSheet(R.Word());
  R.Skip(2);
  view->SetTabRatio(R.Word());
  view->SetVisibility(options & 0x01 ? x12vHidden : x12vVisible);
  view->SetMinimized((options & 0x02) != 0);
  view->SetShowHorizontalScroll((options & 0x08) != 0);
  view->SetShowVerticalScroll((options & 0x10) != 0);
  view->SetShowSheetTabs((options & 0x20) != 0);
  view->SetAutoFilterDateGrouping(true);
}

// ---- Sheet names only ------------------------------------------------------------------------

void TXLSReadII::LoadSheetNamesFromStream(TStream* AStream, std::vector<std::u16string>& AList) {
  struct TCloser {
    TXLSReadII* Self;
    ~TCloser() {
      Self->FXLSStream->CloseStorage();
      std::vector<uint8_t>().swap(Self->PBuf);
    }
  } closer{this};
  OpenStream(AStream);
  PBuf.resize(kMaxRecordSize97);
  bool seen = false;
  for (;;) {
    FRecOffset = FXLSStream->Pos();
    if (FXLSStream->ReadHeader(Header) < 4) break;
    try {
      if (IsBOFId(Header.RecID)) {
        if (PBuf.size() < Header.Length) PBuf.resize(Header.Length);
        if (Header.Length) FXLSStream->ReadUnencryptedSync(PBuf.data(), Header.Length);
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
        const uint16_t cp = PBuf[0] | (PBuf[1] << 8);
        FCodePage = cp != 0 && cp != 1200 && CodePageSupported(cp) ? cp : kCodePageWindows1252;
      } else if (Header.RecID == kRecFILEPASS) {
        // The names follow encrypted; read them with the default password.
        if (FilePassEncryption(Body(), FBIFF >= 8) != beRC4 ||
            !FXLSStream->SetReadDecrypt(PBuf.data(), Header.Length, kDefaultReadPassword))
          throw EXLSException("File is encrypted");
      }
    } catch (const std::exception& e) {
      const EXLSException* xls = dynamic_cast<const EXLSException*>(&e);
      std::u16string text =
          FormatText("Error on reading record: %.4X Offs: %.8X", Header.RecID, static_cast<unsigned>(FRecOffset));
      text += u'\r';
      text += xls ? xls->Message() : U16(e.what());
      throw EXLSReadError(std::move(text), FCnt, Header.RecID, FRecOffset);
    }
    ++FCnt;
  }
}

}  // namespace xls
