// The walk of TXLSWriteII: the sheet directory, the order of the records,
// the globals and the sheet records other than cells; the cells, fonts,
// formats, cell formats and shared strings are in XLSWriteIICells.cpp.
#include "workbook/biff/XLSWriteII.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// What a step of a walk writes.
enum TStepKind : uint8_t {
  skStored,         // the record as stored
  skDefault,        // a default record, made from the model where it holds its content
  // Globals.
  skFilePass,
  skInterface,
  skFileSharing,
  skTabIdStored,
  skTabId,
  skFonts,
  skFormats,
  skXFs,
  skStyles,
  skPalette,
  skBoundsheets,
  skExtRefs,
  skNames,
  skSST,
  // Sheets.
  skProtect,
  skSheetPassword,
  skDimensions,
  skPageBreaks,
  skHeaderFooter,
  skMargins,
  skColInfo,
  skAutofilter,
  skCells,
  skMSORecs,
  skScl,
  skPane,
  skSelection,
  skMerged,
  skCondFmt,
  skHyperlinks,
  skValidations,
  skFeature,
};

constexpr int32_t kRankUnknown = -1;
constexpr int32_t kRankEOF = 1000;

// Where a record belongs in the globals substream, in the format's order.
int32_t GlobalsRank(uint16_t AId) {
  switch (AId) {
    case 0x0809: return 10;                                 // BOF
    case 0x0086: return 12;                                 // WRITEPROT
    case 0x0060: return 13;                                 // TEMPLATE
    case 0x00E1: case 0x00C1: case 0x00BF: case 0x00C0: case 0x00E2: return 14;  // interface
    case 0x005C: return 20;                                 // WRITEACCESS
    case 0x005B: return 21;                                 // FILESHARING
    case 0x0042: return 22;                                 // CODEPAGE
    case 0x0161: return 24;                                 // DSF
    case 0x01C0: return 25;                                 // EXCEL9FILE
    case 0x013D: return 26;                                 // TABID
    case 0x00D3: case 0x01BD: case 0x01BA: return 27;       // OBPROJ, OBNOMACROS, CODENAME
    case 0x009C: return 28;                                 // FNGROUPCOUNT
    case 0x009A: case 0x0898: return 29;                    // function groups
    case 0x0019: return 30;                                 // WINDOWPROTECT
    case 0x0012: return 31;                                 // PROTECT
    case 0x0013: return 32;                                 // PASSWORD
    case 0x01AF: return 33;                                 // PROT4REV
    case 0x01BC: return 34;                                 // PROT4REVPASS
    case 0x003D: return 40;                                 // WINDOW1
    case 0x0040: return 41;                                 // BACKUP
    case 0x008D: return 42;                                 // HIDEOBJ
    case 0x0022: return 43;                                 // 1904
    case 0x000E: return 44;                                 // PRECISION
    case 0x01B7: return 45;                                 // REFRESHALL
    case 0x00DA: return 46;                                 // BOOKBOOL
    case 0x088D: return 53;                                 // DXF
    case 0x105C: return 57;                                 // CLRTCLIENT
    case 0x0160: return 58;                                 // USESELFS
    case 0x008C: return 70;                                 // COUNTRY
    case 0x005A: return 75;                                 // CRN
    case 0x01C1: return 80;                                 // RECALCID
    case 0x0866: return 82;                                 // HFPICTURE
    case 0x00EB: return 85;                                 // MSODRAWINGGROUP
    case 0x000A: return kRankEOF;
    default: return kRankUnknown;  // stays with the record before it
  }
}

// Where a record belongs in a worksheet substream, in the format's order.
int32_t SheetRank(uint16_t AId) {
  switch (AId) {
    case 0x0809: return 10;                                 // BOF
    case 0x005E: return 20;                                 // UNCALCED
    case 0x000D: return 30;                                 // CALCMODE
    case 0x000C: return 31;                                 // CALCCOUNT
    case 0x000F: return 32;                                 // REFMODE
    case 0x0011: return 33;                                 // ITERATION
    case 0x0010: return 34;                                 // DELTA
    case 0x005F: return 35;                                 // SAVERECALC
    case 0x002A: return 36;                                 // PRINTHEADERS
    case 0x002B: return 37;                                 // PRINTGRIDLINES
    case 0x0082: return 38;                                 // GRIDSET
    case 0x0080: return 39;                                 // GUTS
    case 0x0225: return 40;                                 // DEFAULTROWHEIGHT
    case 0x0081: return 41;                                 // WSBOOL
    case 0x0097: return 42;                                 // SYNC
    case 0x0098: return 43;                                 // LPR
    case 0x001B: case 0x001A: return 44;                    // page breaks
    case 0x0014: case 0x0015: return 50;                    // HEADER, FOOTER
    case 0x0083: return 51;                                 // HCENTER
    case 0x0084: return 52;                                 // VCENTER
    case 0x0026: case 0x0027: case 0x0028: case 0x0029: return 53;  // margins
    case 0x004D: return 54;                                 // PLS
    case 0x00A1: return 55;                                 // SETUP
    case 0x089C: return 56;                                 // HEADERFOOTER
    case 0x00E9: return 57;                                 // BACKGROUND
    case 0x0418: return 58;                                 // BIGNAME
    case 0x0012: return 60;                                 // PROTECT
    case 0x00DD: return 61;                                 // SCENPROTECT
    case 0x0063: return 62;                                 // OBJPROTECT
    case 0x0013: return 63;                                 // PASSWORD
    case 0x0055: return 70;                                 // DEFCOLWIDTH
    case 0x007D: return 71;                                 // COLINFO
    case 0x00AE: case 0x00AF: return 75;                    // scenarios
    case 0x0090: return 80;                                 // SORT
    case 0x009B: case 0x009D: case 0x009E: case 0x087E: return 81;  // autofilter
    case 0x0874: return 82;                                 // DROPDOWNOBJIDS
    case 0x0200: return 90;                                 // DIMENSIONS
    case 0x0207: case 0x0221: case 0x04BC: case 0x00BC: case 0x0236: case 0x0036: case 0x00D7: return 100;
    case 0x00EC: case 0x005D: case 0x01B6: case 0x00ED: case 0x007F: return 110;  // drawing objects
    case 0x0866: return 111;                                // HFPICTURE
    case 0x001C: return 112;                                // NOTE
    case 0x00B0: case 0x00B1: case 0x00B2: case 0x00B4: case 0x00B5: case 0x00B6: case 0x00C5: case 0x00C6:
    case 0x00F0: case 0x00F1: case 0x0100: case 0x0103: case 0x0122: return 113;  // pivot tables
    case 0x0050: case 0x0051: case 0x0052: case 0x01B5: return 114;  // consolidation
    case 0x023E: return 120;                                // WINDOW2
    case 0x088B: return 121;                                // PLV
    case 0x00A0: return 122;                                // SCL
    case 0x0041: return 123;                                // PANE
    case 0x001D: return 124;                                // SELECTION
    case 0x0099: return 131;                                // DXGCOL
    case 0x00E5: return 132;                                // MERGEDCELLS
    case 0x015F: return 133;                                // LABELRANGES
    case 0x01AD: case 0x0806: case 0x0807: return 134;      // query tables
    case 0x00EF: return 135;                                // PHONETICINFO
    case 0x01B0: case 0x01B1: return 140;                   // CONDFMT, CF
    case 0x0879: case 0x087A: case 0x087B: return 141;      // CONDFMT12, CF12, CFEX
    case 0x01B8: case 0x0800: return 145;                   // HLINK, HLINKTOOLTIP
    case 0x01B2: case 0x01BE: return 150;                   // DVAL, DV
    case 0x01BA: return 155;                                // CODENAME
    case 0x0801: return 156;                                // WEBPUB
    case 0x086C: return 157;                                // CELLWATCH
    case 0x0862: return 158;                                // SHEETEXT
    case 0x0867: return 160;                                // FEATHEADR
    case 0x0868: return 161;                                // FEAT
    case 0x0871: case 0x0872: return 162;                   // FEATHEADR11, FEAT11
    case 0x000A: return kRankEOF;
    default: return kRankUnknown;  // stays with the record before it
  }
}

// Ranks of the record groups made from the model.
constexpr int32_t kRankFilePass = 11, kRankInterface = 14, kRankFileSharing = 21, kRankFonts = 50,
                  kRankFormats = 51, kRankXFs = 52, kRankStyles = 54, kRankPalette = 56, kRankBoundsheets = 60,
                  kRankExtRefs = 75, kRankNames = 76, kRankSST = 90;
constexpr int32_t kRankPageBreaks = 44, kRankHeaderFooter = 50, kRankMargins = 53, kRankColInfo = 71,
                  kRankAutofilter = 81, kRankDimensions = 90, kRankCells = 100, kRankMSORecs = 101, kRankScl = 122,
                  kRankPane = 123, kRankSelection = 124, kRankMerged = 132, kRankCondFmt = 140,
                  kRankHyperlinks = 145, kRankValidations = 150, kRankFeature = 160;

// A walk's steps: a record kept raw keeps its place relative to every other
// raw record (its rank is never below that of one before it); an unknown
// record takes the rank of the entry before it; the records inside an
// embedded substream stay with the record that opens it.
class TStepBuilder {
public:
  explicit TStepBuilder(int32_t (*ARank)(uint16_t)) : FRank(ARank) {}
  std::vector<TXLSWriteStep>* Out = nullptr;
  void Raw(const TRecordData& ARec, int32_t APos, uint8_t AKind) {
    const uint16_t id = ARec.RecId;
    int32_t rank;
    if (FDepth > 0) {
      rank = FNestRank;
      if (id == kRecBOF || id == kRecBOF2 || id == kRecBOF3 || id == kRecBOF4) ++FDepth;
      else if (id == kRecEOF) --FDepth;
    } else if (APos > 0 && (id == kRecBOF || id == kRecBOF2 || id == kRecBOF3 || id == kRecBOF4)) {
      FDepth = 1;
      rank = FNestRank = std::max(FRunMax, FPrevRank);
    } else {
      const int32_t known = FRank(id);
      rank = std::max(FRunMax, known == kRankUnknown ? FPrevRank : known);
    }
    FRunMax = rank;
    FPrevRank = rank;
    Add(rank, APos, 0, AKind, APos);
  }
  void Default(int32_t ARank, int32_t APos, int32_t ASub, uint8_t AKind) {
    if (ASub == 0) FPrevRank = ARank;
    Add(ARank, APos, ASub, AKind, APos);
  }
  // A default record that is not written: what follows it still belongs after it.
  void Skip(int32_t ARank) { FPrevRank = ARank; }
  void Add(int32_t ARank, int32_t APos, int32_t ASub, uint8_t AKind, int32_t AIndex) {
    // What follows a group in the storage follows all of the group.
    if (ASub > 0 && AIndex == APos) FPrevRank = std::max(FPrevRank, ARank);
    Out->push_back({ARank, APos, ASub, AKind, AIndex});
    FKinds.insert(AKind);
  }
  bool Has(uint8_t AKind) const { return FKinds.count(AKind) != 0; }

private:
  int32_t (*FRank)(uint16_t);
  int32_t FRunMax = 0;
  int32_t FPrevRank = 0;
  int32_t FDepth = 0;
  int32_t FNestRank = 0;
  std::set<uint8_t> FKinds;
};

void SortSteps(std::vector<TXLSWriteStep>& ASteps) {
  std::stable_sort(ASteps.begin(), ASteps.end(), [](const TXLSWriteStep& A, const TXLSWriteStep& B) {
    if (A.Rank != B.Rank) return A.Rank < B.Rank;
    if (A.Pos != B.Pos) return A.Pos < B.Pos;
    return A.Sub < B.Sub;
  });
}

uint16_t Word16(const TRecordData& ARec, size_t AOffs) {
  return AOffs + 2 <= ARec.Data.size() ? static_cast<uint16_t>(ARec.Data[AOffs] | (ARec.Data[AOffs + 1] << 8)) : 0;
}

// The make-up of a sheet directory: the identity of every entry in order
// (a sheet's ID, a chart sheet's position among the chart sheets). What it
// was right after the read is kept with the originals under the workbook's
// owner, as the sheet-entry item kSheetListItem (sheet entries themselves
// are kept under their sheets).
constexpr int32_t kSheetListItem = 1;

std::vector<uint8_t> SheetListKey(const TBoundsheetList& AList, const TSheets& ASheets) {
  std::vector<uint8_t> key;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    const TBoundsheetData& entry = AList.Items(i);
    const uint32_t id = static_cast<uint32_t>(entry.BoundsheetType() == btChart ? -1 - entry.Index()
                                                                                : ASheets.GetSheet(entry.Index()).ID());
    for (int k = 0; k < 4; ++k) key.push_back(static_cast<uint8_t>(id >> (8 * k)));
  }
  return key;
}

// Whether a record kept raw belongs to a sheet's custom view (the records
// from USERSVIEWBEGIN to USERSVIEWEND): those are the view's and are
// written as they are. AInView carries the state from record to record.
bool InCustomView(uint16_t AId, bool& AInView) {
  const bool in = AInView || AId == 0x01AA;
  AInView = in && AId != 0x01AB;
  return in;
}

TBIFFRecordBuffer WordRecord(uint16_t AId, uint16_t AValue) {
  TBIFFRecordBuffer b;
  b.WordRecord(AId, AValue);
  return b;
}

// A record made from a stored one with some of its bytes replaced.
struct TPatched {
  std::vector<uint8_t> Body;
  TPatched(const TRecordData& ARec, size_t AMinSize) : Body(ARec.Data) {
    if (Body.size() < AMinSize) Body.resize(AMinSize, 0);
  }
  void Set16(size_t AOffs, uint16_t AValue) {
    Body[AOffs] = static_cast<uint8_t>(AValue);
    Body[AOffs + 1] = static_cast<uint8_t>(AValue >> 8);
  }
  void Set32(size_t AOffs, uint32_t AValue) {
    for (int i = 0; i < 4; ++i) Body[AOffs + i] = static_cast<uint8_t>(AValue >> (8 * i));
  }
  void SetDouble(size_t AOffs, double AValue) { std::memcpy(Body.data() + AOffs, &AValue, 8); }
  uint16_t Get16(size_t AOffs) const { return static_cast<uint16_t>(Body[AOffs] | (Body[AOffs + 1] << 8)); }
  void Bits16(size_t AOffs, uint16_t AMask, uint16_t AValue) { Set16(AOffs, (Get16(AOffs) & ~AMask) | (AValue & AMask)); }
  TBIFFRecordBuffer Record(uint16_t AId) const {
    TBIFFRecordBuffer b;
    b.Record(AId, Body);
    return b;
  }
};

uint16_t Clamp16(double AValue) { return static_cast<uint16_t>(std::clamp<double>(std::round(AValue), 0, 65535)); }
uint16_t Clamp16(int32_t AValue) { return static_cast<uint16_t>(std::clamp<int32_t>(AValue, 0, 65535)); }

// The text of an exception for the messages that carry it on.
std::u16string MessageText(const std::exception& AError) {
  if (const auto* e = dynamic_cast<const EXLSException*>(&AError)) return e->Message();
  return U16(AError.what());
}

}  // namespace

// ---- The sheet directory --------------------------------------------------------------------

void TBoundsheetData::WritePos(TBIFFRecordBuffer& AStream, uint32_t APos) const {
  if (FFilePos < 0 || static_cast<size_t>(FFilePos) + 4 > AStream.Size())
    throw EXLSException("The sheet directory entry of " + U8(FName) + " was not written");
  AStream.Patch32(static_cast<size_t>(FFilePos), APos);
}

TBoundsheetData* TBoundsheetList::AddChart(int32_t AIndex, std::u16string AName, THiddenState AHidden) {
  FItems.push_back(std::make_unique<TBoundsheetData>(btChart, AIndex, std::move(AName), AHidden));
  return FItems.back().get();
}

TBoundsheetData* TBoundsheetList::AddSheet(int32_t AIndex, std::u16string AName, TWorksheetType ASheetType,
                                           THiddenState AHidden) {
  const TBoundsheetType type = ASheetType == wtVBModule ? btVBModule : ASheetType == wtExcel4Macro ? btExcel4Macro : btSheet;
  FItems.push_back(std::make_unique<TBoundsheetData>(type, AIndex, std::move(AName), AHidden));
  return FItems.back().get();
}

int32_t TBoundsheetList::Find(std::u16string_view AName) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name() == AName) return static_cast<int32_t>(i);
  return -1;
}

TBoundsheetData* TBoundsheetList::GetCharts(int32_t AIndex) const {
  for (const auto& item : FItems)
    if (item->BoundsheetType() == btChart && item->Index() == AIndex) return item.get();
  return nullptr;
}

TBoundsheetData* TBoundsheetList::GetSheets(int32_t AIndex) const {
  for (const auto& item : FItems)
    if (item->BoundsheetType() != btChart && item->Index() == AIndex) return item.get();
  return nullptr;
}

// ---- TXLSWriteII: set-up ----------------------------------------------------------------------

TXLSWriteII::TXLSWriteII(TBIFF5* AXLS)
    : FXLS(AXLS), FManager(AXLS ? AXLS->Manager() : nullptr), FOriginals(AXLS->Originals()) {
  if (!FManager) throw EXLSException("The writer needs a workbook");
}

TXLSWriteII::~TXLSWriteII() = default;

void TXLSWriteII::BuildDirectory() {
  FBoundsheetList.Clear();
  TSheets& sheets = FXLS->Sheets();
  TXc12DataWorksheets& worksheets = FManager->Worksheets();
  if (sheets.Count() != worksheets.Count())
    throw EXLSException("The workbook has " + std::to_string(worksheets.Count()) + " sheets but " +
                        std::to_string(sheets.Count()) + " BIFF sheets");
  if (sheets.Count() == 0) throw EXLSException("A workbook needs at least one sheet");
  // Chart sheets are kept as the file had them: only a BIFF8 file's fit.
  static const std::vector<std::unique_ptr<TRawChartSheet>> kNoCharts;
  const auto& charts = FXLS->ReadVersion() == xvExcel97 ? FXLS->RawChartSheets() : kNoCharts;
  size_t chart = 0;
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    const TSheet& sheet = sheets.GetSheet(i);
    for (; chart < charts.size() && charts[chart]->BoundsheetIndex <= sheet.SheetIndex(); ++chart)
      FBoundsheetList.AddChart(static_cast<int32_t>(chart), charts[chart]->Name,
                               static_cast<THiddenState>(std::min<uint8_t>(charts[chart]->Hidden, 2)));
    const TXc12DataWorksheet* ws = worksheets.Items(i);
    const THiddenState hidden =
        ws->State() == x12vHidden ? hsHidden : ws->State() == x12vVeryHidden ? hsVeryHidden : hsVisible;
    FBoundsheetList.AddSheet(i, ws->Name(), sheet.WorksheetType(), hidden);
  }
  for (; chart < charts.size(); ++chart)
    FBoundsheetList.AddChart(static_cast<int32_t>(chart), charts[chart]->Name,
                             static_cast<THiddenState>(std::min<uint8_t>(charts[chart]->Hidden, 2)));
}

int32_t TXLSWriteII::BoundsheetOwner(const TBoundsheetData& AEntry) const {
  return AEntry.BoundsheetType() == btChart ? ChartOwner(AEntry.Index())
                                            : FXLS->Sheets().GetSheet(AEntry.Index()).ID();
}

std::vector<size_t> TXLSWriteII::BlockStarts(std::span<const uint8_t> ARecords, uint16_t AFirstId) {
  std::vector<size_t> starts = {0};
  for (size_t at = 0; at + 4 <= ARecords.size();) {
    const uint16_t id = static_cast<uint16_t>(ARecords[at] | (ARecords[at + 1] << 8));
    if (id == AFirstId && at > 0) starts.push_back(at);
    at += 4 + static_cast<size_t>(ARecords[at + 2] | (ARecords[at + 3] << 8));
  }
  starts.push_back(ARecords.size());
  return starts;
}

void TXLSWriteII::PutStored(TBIFFRecordBuffer& AOut, const TRecordData& ARec) {
  AOut.Put16(ARec.RecId);
  AOut.Put16(static_cast<uint16_t>(ARec.Data.size()));
  AOut.PutBytes(ARec.Data.data(), ARec.Data.size());
}

void TXLSWriteII::EmitPart(TBIFFRecordBuffer& AOut, int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem,
                           const TBIFFRecordBuffer& AMade) {
  if (FUseOriginals) {
    if (const TBIFFOriginals::TBytes* original = FOriginals.Unchanged(AOwner, APart, AItem, AMade.Span())) {
      AOut.PutBytes(*original);
      return;
    }
  }
  AOut.Append(AMade);
}

void TXLSWriteII::EmitDefault(TBIFFRecordBuffer& AOut, int32_t AOwner, const TRecordData& AStored,
                              const TBIFFRecordBuffer& AMade) {
  if (AMade.Empty()) return;
  if (FUseOriginals && FOriginals.SameAsRead(AOwner, bopDefault, AStored.RecId, AMade.Span())) {
    // A default record the file did not have, which nothing has changed
    // since: the file goes back without it, as it came. (BOF and EOF are
    // read before any record is noted; they are always there.)
    if (AStored.RecId != kRecBOF && AStored.RecId != kRecEOF && !FOriginals.ReadPlace(AOwner, AStored.RecId)) return;
    PutStored(AOut, AStored);
    return;
  }
  AOut.Append(AMade);
}

bool TXLSWriteII::NotInFile(int32_t AOwner, const TRecordData& ARec) const {
  return FUseOriginals && ARec.RecId != kRecBOF && ARec.RecId != kRecEOF && !FOriginals.ReadPlace(AOwner, ARec.RecId) &&
         FOriginals.SameAsRead(AOwner, bopDefault, ARec.RecId, ARec.Data);
}

namespace {

// The typed records of a storage: its default records and placeholders.
std::set<const TRecordData*> TypedRecords(const TRecordStorageGlobals& s) {
  return {s.P_INT_FORMATS, s.P_INT_BOUNDSHEETS, s.P_INT_NAMES, s.P_INT_MSODRWGRP, s.P_INT_SST, s.PBOF,
          s.PWRITEACCESS, s.PCODEPAGE, s.PDSF, s.PTABID, s.PFNGROUPCOUNT, s.PWINDOWPROTECT, s.PPROTECT,
          s.PPASSWORD, s.PPROT4REV, s.PWINDOW1, s.PBACKUP, s.PHIDEOBJ, s.P1904, s.PPRECISION, s.PREFRESHALL,
          s.PBOOKBOOL, s.PCOUNTRY, s.PRECALCID, s.PEOF};
}

std::set<const TRecordData*> TypedRecords(const TRecordStorageSheet& s) {
  return {s.P_INT_PAGEBREAKES, s.P_INT_HEADER, s.P_INT_MARGINS, s.P_INT_COLINFO, s.P_INT_CELLDATA,
          s.P_INT_SUFFIXDATA, s.PBOF, s.PCALCMODE, s.PCALCCOUNT, s.PDELTA, s.PREFMODE, s.PITERATION,
          s.PSAVERECALC, s.PPRINTHEADERS, s.PPRINTGRIDLINES, s.PGRIDSET, s.PGUTS, s.PDEFAULTROWHEIGHT,
          s.PWSBOOL, s.PHCENTER, s.PVCENTER, s.PSETUP, s.PPROTECT, s.PDEFCOLWIDTH, s.PDIMENSIONS,
          s.PWINDOW2, s.PEOF};
}

// The records of a storage to walk: its list, then the template records
// that never entered it (a damaged substream, or an EOF that the storage
// took for an embedded substream's, leaves some behind).
template <class TStorage>
void StorageRecords(const TStorage& AStorage, std::vector<std::unique_ptr<TRecordData>>& AOwned,
                    std::vector<TXLSWriteII::TRecRef>& AList) {
  const std::set<const TRecordData*> typed = TypedRecords(AStorage);
  for (int32_t i = 0; i < AStorage.Count(); ++i)
    AList.push_back({AStorage.Items(i), typed.count(AStorage.Items(i)) != 0});
  const TBaseRecordStorage& rest = AStorage.Default();
  for (int32_t i = 0; i < rest.Count(); ++i) {
    if (const TRecordData* rec = rest.Items(i)) {
      AOwned.push_back(std::make_unique<TRecordData>(*rec));
      AList.push_back({AOwned.back().get(), true});
    }
  }
}

// A copy of a template: every record a default record or placeholder.
void TemplateRecords(const TBaseRecordStorage& ATemplate, std::vector<std::unique_ptr<TRecordData>>& AOwned,
                     std::vector<TXLSWriteII::TRecRef>& AList) {
  for (int32_t i = 0; i < ATemplate.Count(); ++i) {
    if (const TRecordData* rec = ATemplate.Items(i)) {
      AOwned.push_back(std::make_unique<TRecordData>(*rec));
      AList.push_back({AOwned.back().get(), true});
    }
  }
}

}  // namespace

std::vector<TXLSWriteII::TRecRef> TXLSWriteII::GlobalsRecords(std::vector<std::unique_ptr<TRecordData>>& AOwned) {
  const TRecordStorageGlobals& records = FXLS->Records();
  std::vector<TRecRef> list;
  if (FFileLayout || (FXLS->ReadVersion() == xvNone && records.Count() > 0)) {
    StorageRecords(records, AOwned, list);
  } else if (FXLS->ReadVersion() == xvNone) {
    // A storage that never received a file's records is written from its
    // template, which holds what was set on it.
    TemplateRecords(records.Default(), AOwned, list);
  } else {
    // The records of a file of an older version make way for a new template.
    TRecordStorageGlobals fresh;
    fresh.SetDefaultData();
    TemplateRecords(fresh.Default(), AOwned, list);
  }
  return list;
}

std::vector<TXLSWriteII::TRecRef> TXLSWriteII::SheetRecords(TSheet& ASheet,
                                                            std::vector<std::unique_ptr<TRecordData>>& AOwned) {
  const TRecordStorageSheet& records = ASheet.Records();
  std::vector<TRecRef> list;
  const bool fromFile = ASheet.HasDefaultRecords() && FXLS->ReadVersion() != xvNone;
  if ((FFileLayout && fromFile) || (!fromFile && records.Count() > 0)) {
    StorageRecords(records, AOwned, list);
  } else if (!fromFile) {
    TemplateRecords(records.Default(), AOwned, list);
  } else {
    TRecordStorageSheet fresh;
    fresh.SetDefaultData();
    TemplateRecords(fresh.Default(), AOwned, list);
  }
  return list;
}

// ---- Steps ----------------------------------------------------------------------------------

std::vector<TXLSWriteII::TStep> TXLSWriteII::GlobalsSteps(const std::vector<TRecRef>& ARecs) {
  std::vector<TStep> steps;
  TStepBuilder b(GlobalsRank);
  b.Out = &steps;
  bool interfaceHdr = false;
  for (const TRecRef& r : ARecs)
    if (r.Rec->RecId == kRecINTERFACEHDR) interfaceHdr = true;
  for (int32_t i = 0; i < static_cast<int32_t>(ARecs.size()); ++i) {
    const TRecordData& r = *ARecs[static_cast<size_t>(i)].Rec;
    if (!ARecs[static_cast<size_t>(i)].Default) {
      b.Raw(r, i, r.RecId == kRecTABID && !r.Data.empty() ? skTabIdStored : skStored);
      continue;
    }
    switch (r.RecId) {
      case kRecBOF:
        b.Default(GlobalsRank(r.RecId), i, 0, skStored);
        if (!FXLS->Password().empty()) {
          b.Add(kRankFilePass, i, 1, skFilePass, i);
          if (!interfaceHdr) b.Add(kRankInterface, i, 2, skInterface, i);
        }
        break;
      case kRecWRITEACCESS:
        b.Default(GlobalsRank(r.RecId), i, 0, skDefault);
        b.Add(kRankFileSharing, i, 1, skFileSharing, i);
        break;
      case kRecTABID: b.Default(GlobalsRank(r.RecId), i, 0, r.Data.empty() ? skTabId : skTabIdStored); break;
      // Left out: without it a spreadsheet program recalculates the whole
      // workbook on load, so formulas over cells changed here never show
      // stale cached results.
      case kRecRECALCID: b.Skip(GlobalsRank(r.RecId)); break;
      case kRecINT_FORMATS:
        b.Default(kRankFonts, i, 0, skFonts);
        b.Add(kRankFormats, i, 1, skFormats, i);
        b.Add(kRankXFs, i, 2, skXFs, i);
        b.Add(kRankStyles, i, 3, skStyles, i);
        b.Add(kRankPalette, i, 4, skPalette, i);
        break;
      case kRecINT_BOUNDSHEETS: b.Default(kRankBoundsheets, i, 0, skBoundsheets); break;
      case kRecINT_NAMES:
        b.Default(kRankExtRefs, i, 0, skExtRefs);
        b.Add(kRankNames, i, 1, skNames, i);
        break;
      case kRecINT_MSODRWGRP: b.Skip(GlobalsRank(0x00EB)); break;  // the drawing group is kept raw
      case kRecINT_SST: b.Default(kRankSST, i, 0, skSST); break;
      default: {
        const int32_t rank = GlobalsRank(r.RecId);
        b.Default(rank == kRankUnknown ? 0 : rank, i, 0, skDefault);
      }
    }
  }
  // Groups whose placeholder a damaged storage lacks still get written.
  const int32_t end = static_cast<int32_t>(ARecs.size());
  const std::pair<uint8_t, int32_t> needed[] = {{skFonts, kRankFonts}, {skFormats, kRankFormats},
                                                {skXFs, kRankXFs},     {skStyles, kRankStyles},
                                                {skPalette, kRankPalette}, {skBoundsheets, kRankBoundsheets},
                                                {skExtRefs, kRankExtRefs}, {skNames, kRankNames},
                                                {skSST, kRankSST}};
  for (const auto& [kind, rank] : needed)
    if (!b.Has(kind)) b.Add(rank, end, 0, kind, -1);
  if (FFileLayout)
    FileOrder(steps, ARecs, -1);
  else
    SortSteps(steps);
  return steps;
}

std::vector<TXLSWriteII::TStep> TXLSWriteII::SheetSteps(const std::vector<TRecRef>& ARecs, int32_t AOwner) {
  std::vector<TStep> steps;
  TStepBuilder b(SheetRank);
  b.Out = &steps;
  bool inView = false;
  for (int32_t i = 0; i < static_cast<int32_t>(ARecs.size()); ++i) {
    const TRecordData& r = *ARecs[static_cast<size_t>(i)].Rec;
    if (!ARecs[static_cast<size_t>(i)].Default) {
      const bool viewRecord = InCustomView(r.RecId, inView);
      b.Raw(r, i, r.RecId == kRecPASSWORD && !viewRecord ? skSheetPassword : skStored);
      continue;
    }
    switch (r.RecId) {
      case kRecINT_PAGEBREAKES: b.Default(kRankPageBreaks, i, 0, skPageBreaks); break;
      case kRecINT_HEADER: b.Default(kRankHeaderFooter, i, 0, skHeaderFooter); break;
      case kRecINT_MARGINS: b.Default(kRankMargins, i, 0, skMargins); break;
      case kRecINT_COLINFO: b.Default(kRankColInfo, i, 0, skColInfo); break;
      case kRecINT_CELLDATA:
        b.Default(kRankCells, i, 0, skCells);
        b.Add(kRankMSORecs, i, 1, skMSORecs, i);
        break;
      case kRecINT_SUFFIXDATA:
        b.Default(kRankPane, i, 0, skPane);
        b.Add(kRankSelection, i, 1, skSelection, i);
        b.Add(kRankMerged, i, 2, skMerged, i);
        b.Add(kRankCondFmt, i, 3, skCondFmt, i);
        b.Add(kRankHyperlinks, i, 4, skHyperlinks, i);
        b.Add(kRankValidations, i, 5, skValidations, i);
        b.Add(kRankFeature, i, 6, skFeature, i);
        break;
      case kRecDEFCOLWIDTH:
        b.Default(SheetRank(r.RecId), i, 0, skDefault);
        b.Add(kRankAutofilter, i, 1, skAutofilter, i);
        break;
      case kRecWINDOW2:
        b.Default(SheetRank(r.RecId), i, 0, skDefault);
        b.Add(kRankScl, i, 1, skScl, i);
        break;
      case kRecDIMENSIONS: b.Default(kRankDimensions, i, 0, skDimensions); break;
      case kRecPROTECT: b.Default(SheetRank(r.RecId), i, 0, skProtect); break;
      case 0x020B: b.Skip(kRankDimensions); break;  // INDEX: its offsets would be wrong
      default: {
        const int32_t rank = SheetRank(r.RecId);
        b.Default(rank == kRankUnknown ? 0 : rank, i, 0, skDefault);
      }
    }
  }
  const int32_t end = static_cast<int32_t>(ARecs.size());
  const std::pair<uint8_t, int32_t> needed[] = {
      {skPageBreaks, kRankPageBreaks}, {skHeaderFooter, kRankHeaderFooter}, {skMargins, kRankMargins},
      {skColInfo, kRankColInfo},       {skAutofilter, kRankAutofilter},     {skDimensions, kRankDimensions},
      {skCells, kRankCells},           {skPane, kRankPane},                 {skSelection, kRankSelection},
      {skMerged, kRankMerged},         {skCondFmt, kRankCondFmt},           {skHyperlinks, kRankHyperlinks},
      {skValidations, kRankValidations}, {skFeature, kRankFeature}};
  for (const auto& [kind, rank] : needed)
    if (!b.Has(kind)) b.Add(rank, end, 0, kind, -1);
  if (FFileLayout)
    FileOrder(steps, ARecs, AOwner);
  else
    SortSteps(steps);
  return steps;
}

namespace {

// The ids of the records a group made from the model stands for.
std::vector<uint16_t> IdsOfStep(uint8_t AKind) {
  switch (AKind) {
    case skFonts: return {0x0031};
    case skFormats: return {0x041E};
    case skXFs: return {0x00E0};
    case skStyles: return {0x0293};
    case skPalette: return {0x0092};
    case skBoundsheets: return {0x0085};
    case skExtRefs: return {0x01AE, 0x0017};
    case skNames: return {0x0018};
    case skSST: return {0x00FC};
    case skProtect: return {0x0012};
    case skDimensions: return {0x0200};
    case skPageBreaks: return {0x001B, 0x001A};
    case skHeaderFooter: return {0x0014, 0x0015};
    case skMargins: return {0x0026, 0x0027, 0x0028, 0x0029};
    case skColInfo: return {0x007D};
    case skAutofilter: return {0x009D, 0x009B};
    case skPane: return {0x0041};
    case skSelection: return {0x001D};
    case skMerged: return {0x00E5};
    case skCondFmt: return {0x01B0};
    case skHyperlinks: return {0x01B8};
    case skValidations: return {0x01B2};
    case skFeature: return {0x0867};
    case skCells: return {0x8105};
    default: return {};
  }
}

// Records kept raw that belong to the item of a group before them: a
// name's comment, publishing and function-group records.
bool BelongsToItem(uint16_t AItemId, uint16_t AId) {
  return AItemId == 0x0018 && (AId == 0x0894 || AId == 0x0893 || AId == 0x0898);
}

}  // namespace

void TXLSWriteII::FileOrder(std::vector<TStep>& ASteps, const std::vector<TRecRef>& ARecs, int32_t AOwner) const {
  // The key of a step: (storage position, 1, sub) where the storage holds
  // it; (anchor, 0, file order) for what the file had elsewhere.
  struct TKey {
    int64_t K, T, S1, S2;
    auto operator<=>(const TKey&) const = default;
  };
  const int32_t count = static_cast<int32_t>(ARecs.size());
  std::vector<TKey> keys(ASteps.size());
  std::vector<bool> own(ASteps.size(), false);
  std::map<int32_t, size_t> parentAt;  // storage position -> step of sub 0
  std::vector<TStep> pieces;
  std::vector<TKey> pieceKeys;
  size_t eof = SIZE_MAX;
  for (size_t n = 0; n < ASteps.size(); ++n) {
    const TStep& step = ASteps[n];
    keys[n] = {step.Pos, 1, step.Sub, 0};
    if (step.Index < 0 || step.Index >= count) continue;
    const TRecRef& ref = ARecs[static_cast<size_t>(step.Index)];
    if (step.Sub == 0) parentAt.emplace(step.Pos, n);
    if (!ref.Default) {
      own[n] = true;  // kept raw: where it is
      continue;
    }
    if (ref.Rec->RecId == kRecEOF) eof = n;
    std::vector<uint16_t> ids = IdsOfStep(step.Kind);
    if (ids.empty() && step.Sub == 0 && ref.Rec->RecId < 0x8000) ids = {ref.Rec->RecId};
    if (ids.empty()) continue;
    own[n] = true;
    const TBIFFOriginals::TReadPlace* first = nullptr;
    for (uint16_t id : ids)
      if (const TBIFFOriginals::TReadPlace* place = FOriginals.ReadPlace(AOwner, id); place && (!first || place->Seq < first->Seq))
        first = place;
    if (first) keys[n] = {first->Anchor, 0, first->Seq, 0};
    // A group whose records the file had apart, with records kept raw
    // between them: each piece where its record was.
    const std::vector<TBIFFOriginals::TReadPlace>* items =
        first && ids.size() == 1 && TBIFFOriginals::ItemsPlaced(ids[0]) ? FOriginals.ItemPlaces(AOwner, ids[0]) : nullptr;
    if (items && !items->empty()) {
      ASteps[n].Last = 1;
      for (size_t k = 1; k <= items->size(); ++k) {
        TStep piece = ASteps[n];
        piece.First = static_cast<int32_t>(k);
        piece.Last = k < items->size() ? static_cast<int32_t>(k + 1) : INT32_MAX;
        pieces.push_back(piece);
        if (k < items->size()) {
          pieceKeys.push_back({(*items)[k].Anchor, 0, (*items)[k].Seq, 0});
          continue;
        }
        // Items the file did not have: after the last one with the records
        // kept raw that belong to it.
        const TBIFFOriginals::TReadPlace& last = items->back();
        int32_t after = last.Anchor;
        while (after < count && !ARecs[static_cast<size_t>(after)].Default &&
               BelongsToItem(ids[0], ARecs[static_cast<size_t>(after)].Rec->RecId))
          ++after;
        pieceKeys.push_back({after, 0, last.Seq, 1});
      }
    }
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    ASteps.push_back(pieces[k]);
    keys.push_back(pieceKeys[k]);
    own.push_back(true);
  }
  for (size_t n = 0; n < ASteps.size(); ++n) {
    const TStep& step = ASteps[n];
    if (step.Index < 0 || step.Index >= count) {
      // A group the storage has no place for: before EOF.
      if (eof != SIZE_MAX) keys[n] = {keys[eof].K, keys[eof].T, keys[eof].S1, step.Rank - 100000};
      else keys[n] = {count, 2, step.Rank, 0};
    } else if (!own[n] && step.Sub > 0) {
      // Made with the record it belongs to (FILEPASS after BOF): right after it.
      const auto parent = parentAt.find(step.Pos);
      if (parent != parentAt.end()) keys[n] = {keys[parent->second].K, keys[parent->second].T, keys[parent->second].S1, step.Sub};
    }
  }
  std::vector<size_t> order(ASteps.size());
  for (size_t n = 0; n < order.size(); ++n) order[n] = n;
  std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return keys[A] < keys[B]; });
  std::vector<TStep> sorted;
  sorted.reserve(ASteps.size());
  for (size_t n : order) sorted.push_back(ASteps[n]);
  ASteps = std::move(sorted);
}

// ---- The whole stream -----------------------------------------------------------------------

namespace {

// What formulas written from their text can add to: the external references.
std::tuple<int32_t, int32_t, int32_t> ExtRefsState(TExternalNames& ANames) {
  int32_t names = 0;
  for (int32_t i = 0; i < ANames.SupBookCount(); ++i) names += ANames.SupBooks(i).ExtNameCount();
  return {ANames.SupBookCount(), ANames.ExtSheetCount(), names};
}

}  // namespace

std::string TXLSWriteII::MakeWorkbookStream(const TRecFILEPASS* AFilePass) {
  FSnapshot = false;
  FFileLayout = FXLS->ReadVersion() == xvExcel97;
  FUseOriginals = FFileLayout && !FOriginals.Empty();
  FTabIdWritten = false;
  BuildDirectory();
  TExternalNames& extNames = FXLS->FormulaHandler().ExternalNames();
  extNames.UpdateIntSupbooks(FBoundsheetList.Count());
  MakeStyleMaps();
  const auto extBefore = ExtRefsState(extNames);
  TBIFFRecordBuffer stream;
  // Room for the cells the sheets' used ranges hold, 16 bytes or so each
  // plus their rows and index records: a buffer that has to grow once more
  // at the end is copied whole into fresh memory, which costs about as much
  // as writing the cells. Memory reserved and never written is not touched.
  double estimate = 65536;
  for (int32_t i = 0; i < FManager->Worksheets().Count(); ++i) {
    const TXLSCellArea& used = FManager->Worksheets().Items(i)->Dimension();
    if (used.Col1 >= 0 && used.Row1 >= 0 && used.Col2 >= used.Col1 && used.Row2 >= used.Row1)
      estimate += 24.0 * (std::min(used.Col2, 255) - used.Col1 + 1.0) * (std::min(used.Row2, 65535) - used.Row1 + 1.0);
  }
  stream.Reserve(static_cast<size_t>(std::min(estimate, 256.0 * 1024 * 1024)));
  WriteGlobals(stream, AFilePass);
  const size_t globalsSize = stream.Size();
  std::vector<size_t> starts;
  for (int32_t i = 0; i < FBoundsheetList.Count(); ++i) {
    const TBoundsheetData& entry = FBoundsheetList.Items(i);
    if (stream.Size() > 0xFFFFFFFFu) throw EXLSException("The workbook is too large for the format");
    starts.push_back(stream.Size());
    entry.WritePos(stream, static_cast<uint32_t>(stream.Size()));
    if (entry.BoundsheetType() == btChart)
      WriteChartSheet(*FXLS->RawChartSheets()[static_cast<size_t>(entry.Index())], stream);
    else
      WriteSheet(entry.Index(), stream);
  }
  if (ExtRefsState(extNames) == extBefore) return stream.Release();
  // Formulas written from their text added external references, which the
  // globals must carry: they are made again in front of the sheets.
  FTabIdWritten = false;
  TBIFFRecordBuffer globals;
  WriteGlobals(globals, AFilePass);
  const int64_t delta = static_cast<int64_t>(globals.Size()) - static_cast<int64_t>(globalsSize);
  globals.PutBytes(stream.Span().subspan(globalsSize));
  for (int32_t i = 0; i < FBoundsheetList.Count(); ++i) {
    const int64_t pos = static_cast<int64_t>(starts[static_cast<size_t>(i)]) + delta;
    if (pos > 0xFFFFFFFF) throw EXLSException("The workbook is too large for the format");
    FBoundsheetList.Items(i).WritePos(globals, static_cast<uint32_t>(pos));
  }
  return globals.Release();
}

void TXLSWriteII::WriteToStream(TStream* AStream) {
  if (!AStream && FXLS->Filename().empty()) throw EXLSException("Filename is missing");
  const bool encrypt = !FXLS->Password().empty();
  TRecFILEPASS filePass;
  TBIFFRC4 cipher;
  if (encrypt) {
    // A fresh salt and verifier for every save.
    std::array<uint8_t, 16> salt{}, verifier{};
    FillRandomBytes(salt.data(), salt.size());
    FillRandomBytes(verifier.data(), verifier.size());
    cipher.CreateFilePass(filePass, FXLS->Password(), salt, verifier);
  }
  std::string bytes = MakeWorkbookStream(encrypt ? &filePass : nullptr);
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw EXLSException("The workbook is too large for the format");
  if (encrypt)
    cipher.EncryptRecords(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
  else if (FUseOriginals)
    bytes.append(static_cast<size_t>(FOriginals.TrailingZeros()), '\0');
  // The other streams and storages of the file read go along unchanged.
  TCompoundFile file;
  if (const TCompoundFile* kept = FXLS->ExtraObjects().SavedStorage()) kept->Root().CopyTo(file.Root());
  // A BIFF8 file's workbook stream keeps its name; the BIFF8 stream made
  // from an older file's is "Workbook".
  file.Root().CreateStream(FFileLayout ? FXLS->ExtraObjects().WorkbookStreamName() : u"Workbook")
      ->SetData(std::move(bytes));
  if (AStream)
    file.SaveToStream(*AStream);
  else
    file.SaveToFile(PathFromText(FXLS->Filename()));
}

// ---- Globals --------------------------------------------------------------------------------

void TXLSWriteII::WriteGlobals(TBIFFRecordBuffer& AOut, const TRecFILEPASS* AFilePass) {
  std::vector<std::unique_ptr<TRecordData>> owned;
  const std::vector<TRecRef> recs = GlobalsRecords(owned);
  const std::vector<TStep> steps = GlobalsSteps(recs);
  // Names first: a definition written from its text may add external references.
  const TXc12DefinedNames& definedNames = FManager->Workbook().DefinedNames();
  std::vector<TBIFFRecordBuffer> names;
  for (int32_t i = 0; i < definedNames.Count(); ++i) names.push_back(MakeName(i));
  const bool fileTabId = std::any_of(recs.begin(), recs.end(), [](const TRecRef& ARef) {
    return !ARef.Default && ARef.Rec->RecId == kRecTABID;
  });
  for (const TStep& step : steps) {
    const TRecordData* rec = step.Index >= 0 && step.Index < static_cast<int32_t>(recs.size())
                                 ? recs[static_cast<size_t>(step.Index)].Rec
                                 : nullptr;
    try {
      switch (step.Kind) {
        case skStored: PutStored(AOut, *rec); break;
        case skDefault: {
          const std::optional<TBIFFRecordBuffer> made = MakeGlobalDefault(*rec);
          if (made)
            EmitDefault(AOut, -1, *rec, *made);
          else if (!NotInFile(-1, *rec))
            PutStored(AOut, *rec);
          break;
        }
        case skFilePass: {
          if (!AFilePass) break;
          const auto body = FilePassToBytes(*AFilePass);
          AOut.Record(kRecFILEPASS, body);
          break;
        }
        case skInterface:
          if (!AFilePass) break;
          AOut.WordRecord(kRecINTERFACEHDR, 1200);
          AOut.WordRecord(0x00C1, 0);
          AOut.Record(0x00E2, {});
          break;
        case skFileSharing:
          if (!FXLS->FILESHARING().empty()) AOut.Record(0x005B, FXLS->FILESHARING());
          break;
        case skTabIdStored:
          // The file's sheet ids stay while the sheets are the same many.
          if (!FTabIdWritten && rec->Data.size() == 2 * size_t(FBoundsheetList.Count())) {
            PutStored(AOut, *rec);
            FTabIdWritten = true;
          }
          break;
        case skTabId:
          // A file read without sheet ids gets none while its sheets are
          // those it had; a new workbook or a changed sheet list gets them.
          if (FUseOriginals && !fileTabId &&
              FOriginals.SameAsRead(-1, bopBoundsheet, kSheetListItem, SheetListKey(FBoundsheetList, FXLS->Sheets())))
            break;
          if (!FTabIdWritten) {
            const size_t at = AOut.Begin(kRecTABID);
            for (int32_t i = 0; i < FBoundsheetList.Count(); ++i) AOut.Put16(static_cast<uint16_t>(i + 1));
            AOut.End(at);
            FTabIdWritten = true;
          }
          break;
        case skFonts: WriteFormatting(AOut, bopFont); break;
        case skFormats: WriteFormatting(AOut, bopFormat); break;
        case skXFs: WriteFormatting(AOut, bopXF); break;
        case skPalette: WriteFormatting(AOut, bopPalette); break;
        case skStyles: WriteStyles(AOut); break;
        case skBoundsheets:
          for (int32_t i = 0; i < FBoundsheetList.Count(); ++i) {
            TBoundsheetData& entry = FBoundsheetList.Items(i);
            entry.SetFilePos(static_cast<int64_t>(AOut.Size()) + 4);
            EmitPart(AOut, BoundsheetOwner(entry), bopBoundsheet, 0, MakeBoundsheet(entry));
          }
          break;
        case skExtRefs: EmitPart(AOut, -1, bopExtRefs, 0, MakeExtRefs()); break;
        case skNames:
          for (int32_t i = std::max(step.First, 0); i < std::min(step.Last, static_cast<int32_t>(names.size())); ++i)
            EmitPart(AOut, -1, bopName, i, names[static_cast<size_t>(i)]);
          break;
        case skSST: {
          THelperWriteSST sst(FManager->SST(), FFontIndex);
          sst.Write(AOut);
          break;
        }
        default: break;
      }
    } catch (const std::exception& e) {
      throw EXLSException(u"Error on writing record # " + U16(std::to_string(step.Pos)) + u"\r" + MessageText(e));
    }
  }
}

std::optional<TBIFFRecordBuffer> TXLSWriteII::MakeGlobalDefault(const TRecordData& AStored) {
  const TXc12DataWorkbook& wb = FManager->Workbook();
  switch (AStored.RecId) {
    case kRecPRECISION: return WordRecord(kRecPRECISION, wb.CalcPr().FullPrecision() ? 1 : 0);
    case kRecPROTECT: return WordRecord(kRecPROTECT, wb.WorkbookProtection().LockStructure() ? 1 : 0);
    case kRecPASSWORD:
      return WordRecord(kRecPASSWORD, static_cast<uint16_t>(wb.WorkbookProtection().WorkbookPassword()));
    case kRecWINDOWPROTECT: return WordRecord(kRecWINDOWPROTECT, wb.WorkbookProtection().LockWindows() ? 1 : 0);
    case kRec1904: return WordRecord(kRec1904, wb.WorkbookPr().Date1904() ? 1 : 0);
    case kRecBACKUP: return WordRecord(kRecBACKUP, wb.WorkbookPr().BackupFile() ? 1 : 0);
    case kRecREFRESHALL: return WordRecord(kRecREFRESHALL, wb.WorkbookPr().RefreshAllConnections() ? 1 : 0);
    case kRecBOOKBOOL: {
      TPatched p(AStored, 2);
      p.Bits16(0, 0x0061, (wb.WorkbookPr().SaveExternalLinkValues() ? 1 : 0) |
                              (static_cast<uint16_t>(wb.WorkbookPr().UpdateLinks()) << 5));
      return p.Record(kRecBOOKBOOL);
    }
    case kRecWINDOW1: {
      if (wb.BookViews().Count() == 0) return std::nullopt;
      const TXc12BookView& v = *wb.BookViews().Items(0);
      TPatched p(AStored, 18);
      p.Set16(0, Clamp16(v.XWindow()));
      p.Set16(2, Clamp16(v.YWindow()));
      p.Set16(4, Clamp16(v.WindowWidth()));
      p.Set16(6, Clamp16(v.WindowHeight()));
      p.Bits16(8, 0x003B,
               (v.Visibility() != x12vVisible ? 0x01 : 0) | (v.Minimized() ? 0x02 : 0) |
                   (v.ShowHorizontalScroll() ? 0x08 : 0) | (v.ShowVerticalScroll() ? 0x10 : 0) |
                   (v.ShowSheetTabs() ? 0x20 : 0));
      p.Set16(10, Clamp16(v.ActiveTab()));
      p.Set16(12, Clamp16(v.FirstSheet()));
      p.Set16(16, Clamp16(v.TabRatio()));
      return p.Record(kRecWINDOW1);
    }
    case kRecWRITEACCESS: {
      // The user name: at most 54 characters, in a body of 112 bytes
      // filled with blanks.
      const std::u16string name = wb.UserName().substr(0, 54);
      TBIFFRecordBuffer b;
      const size_t at = b.Begin(kRecWRITEACCESS);
      b.Put16(static_cast<uint16_t>(name.size()));
      b.PutOptionChars(name);
      while (b.Size() - at - 4 < 112) b.Put8(0x20);
      b.End(at);
      return b;
    }
    default: return std::nullopt;
  }
}

TBIFFRecordBuffer TXLSWriteII::MakeBoundsheet(const TBoundsheetData& AEntry) const {
  static constexpr uint8_t kTypes[] = {0, 2, 6, 1};
  const std::u16string name = AEntry.Name().substr(0, 255);
  TBIFFRecordBuffer b;
  const size_t at = b.Begin(kRecBOUNDSHEET);
  b.Put32(0);
  b.Put8(static_cast<uint8_t>(AEntry.Hidden()));
  b.Put8(kTypes[AEntry.BoundsheetType()]);
  b.Put8(static_cast<uint8_t>(name.size()));
  b.PutOptionChars(name);
  b.End(at);
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeExtRefs() {
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  FXLS->FormulaHandler().ExternalNames().WriteRecords(stream);
  const std::string_view bytes = stream.Memory();
  TBIFFRecordBuffer b;
  b.PutBytes(bytes.data(), bytes.size());
  stream.CloseStorage();
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeName(int32_t AIndex) {
  static constexpr uint8_t kBuiltInCodes[] = {0x00, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0C, 0x0D};
  const TXc12DefinedNames& names = FManager->Workbook().DefinedNames();
  const TXc12DefinedName& name = *names.Items(AIndex);
  // The definition: tokens, then the data of array constants.
  std::vector<uint8_t> tokens, extra;
  const TXLSPtgs* ptgs = name.Ptgs();
  const int32_t size = name.PtgsSz();
  std::u16string text;
  bool deleted = name.Deleted();
  if (!deleted && ptgs && size > 0 && ptgs[0] == xptgBIFF8) {
    tokens.assign(ptgs + 1, ptgs + size);
  } else if (!deleted && ptgs && size >= 3 && ptgs[0] == xptgBIFF8ArrayConsts) {
    const int32_t extraSize = ptgs[1] | (ptgs[2] << 8);
    if (extraSize > size - 3) throw EXLSException(u"The definition of the name " + name.Name() + u" is damaged");
    tokens.assign(ptgs + 3, ptgs + size - extraSize);
    extra.assign(ptgs + size - extraSize, ptgs + size);
  } else if (!deleted && !FSnapshot) {
    text = name.Content();
    if (text.empty() && (name.SimpleName() == xsntRef || name.SimpleName() == xsntArea) &&
        name.SheetIndex() >= 0 && name.SheetIndex() < FManager->Worksheets().Count()) {
      text = QuoteSheetName(FManager->Worksheets().Items(name.SheetIndex())->Name()) + u"!" +
             CellToA1TextAbs(name.Col1(), name.Row1(), true, true);
      if (name.SimpleName() == xsntArea) text += u":" + CellToA1TextAbs(name.Col2(), name.Row2(), true, true);
    }
    if (!text.empty()) {
      int32_t tokenSize = 0;
      std::vector<uint8_t> all = EncodeFormulaText(text, 0x20, tokenSize, u"the name " + name.Name());
      tokens.assign(all.begin(), all.begin() + tokenSize);
      extra.assign(all.begin() + tokenSize, all.end());
    }
  }
  if (tokens.empty()) tokens = {0x1C, 0x17};  // #REF!: a name needs a definition
  std::u16string nameText = name.Name();
  const bool builtIn = !deleted && (name.Unused97() != 0 || name.BuiltIn() != bnNone);
  if (deleted) {
    // A deleted name keeps its place, so that the names after it keep
    // their numbers in formulas; it is written hidden under a text of its own.
    nameText = u"_DeletedName" + U16(std::to_string(AIndex + 1));
  }
  uint16_t options = 0;
  if (name.Hidden() || deleted) options |= 0x0001;
  if (!deleted && name.Function_()) options |= 0x0002;
  if (!deleted && name.VbProcedure()) options |= 0x0004;
  if (builtIn) options |= 0x0020;
  if (!deleted) options |= static_cast<uint16_t>((name.FunctionGroupId() & 0x3F) << 6);
  const std::u16string texts[4] = {name.CustomMenu().substr(0, 255), name.Description().substr(0, 255),
                                   name.Help().substr(0, 255), name.StatusBar().substr(0, 255)};
  nameText = nameText.substr(0, 255);
  if (tokens.size() > 0xFFFF) throw EXLSException(u"The definition of the name " + nameText + u" is too long");
  TBIFFRecordBuffer b;
  const size_t at = b.Begin(0x0018);
  b.Put16(options);
  b.Put8(0);  // keyboard shortcut
  b.Put8(builtIn ? 1 : static_cast<uint8_t>(nameText.size()));
  b.Put16(static_cast<uint16_t>(tokens.size()));
  b.Put16(0);
  const int32_t local = name.LocalSheetId();
  b.Put16(!deleted && local >= 0 && local <= 0xFFFE ? static_cast<uint16_t>(local + 1) : 0);
  for (const std::u16string& t : texts) b.Put8(static_cast<uint8_t>(t.size()));
  if (builtIn) {
    b.Put8(0);
    b.Put8(name.Unused97() != 0 ? name.Unused97()
                                : kBuiltInCodes[std::min<size_t>(name.BuiltIn(), std::size(kBuiltInCodes) - 1)]);
  } else {
    b.PutOptionChars(nameText);
  }
  b.PutBytes(tokens.data(), tokens.size());
  for (const std::u16string& t : texts)
    if (!t.empty()) b.PutOptionChars(t);
  b.PutBytes(extra.data(), extra.size());
  b.End(at);
  return b;
}

// ---- Sheets ---------------------------------------------------------------------------------

struct TXLSWriteII::TSheetContext {
  int32_t Index = 0;
  TSheet* Sheet = nullptr;
  TXc12DataWorksheet* Ws = nullptr;
  int32_t Owner = 0;
  const std::vector<TRecRef>* Recs = nullptr;
  uint32_t Dim[4] = {0, 0, 0, 0};
  bool HasScl = false, HasScenProtect = false, HasObjProtect = false, HasPassword = false;
  // The conditional formats as written (the file's bytes or made anew).
  std::optional<TBIFFRecordBuffer> CondFmt;
  std::vector<size_t> CondFmtStarts;  // where each of its blocks starts, and its end
  // Where DIMENSIONS went (its bounds are known once the cells are written).
  size_t DimensionsAt = std::string::npos;
  const TRecordData* DimensionsRec = nullptr;
};

void TXLSWriteII::WriteChartSheet(const TRawChartSheet& AChart, TBIFFRecordBuffer& AOut) {
  for (int32_t i = 0; i < AChart.Records.Count(); ++i) PutStored(AOut, *AChart.Records.Items(i));
}

void TXLSWriteII::WriteSheet(int32_t AIndex, TBIFFRecordBuffer& AOut) {
  TSheetContext ctx;
  ctx.Index = AIndex;
  ctx.Sheet = &FXLS->Sheets().GetSheet(AIndex);
  ctx.Ws = FManager->Worksheets().Items(AIndex);
  ctx.Owner = ctx.Sheet->ID();
  std::vector<std::unique_ptr<TRecordData>> owned;
  const std::vector<TRecRef> recs = SheetRecords(*ctx.Sheet, owned);
  ctx.Recs = &recs;
  bool inView = false;
  for (const TRecRef& r : recs) {
    if (r.Default || InCustomView(r.Rec->RecId, inView)) continue;
    ctx.HasScl |= r.Rec->RecId == 0x00A0;
    ctx.HasScenProtect |= r.Rec->RecId == 0x00DD;
    ctx.HasObjProtect |= r.Rec->RecId == 0x0063;
  }
  const std::vector<TStep> steps = SheetSteps(recs, ctx.Owner);
  for (const TStep& step : steps)
    if (step.Kind == skSheetPassword) ctx.HasPassword = true;
  for (const TStep& step : steps) WriteSheetStep(ctx, step, AOut);
  if (ctx.DimensionsAt == std::string::npos) return;
  // The stored range, widened to hold every cell written.
  uint32_t d[4] = {ctx.Dim[0], ctx.Dim[1], ctx.Dim[2], ctx.Dim[3]};
  const TRecordData* rec = ctx.DimensionsRec;
  if (rec && rec->Data.size() >= 14) {
    uint32_t s[4];
    std::memcpy(&s[0], rec->Data.data(), 4);
    std::memcpy(&s[1], rec->Data.data() + 4, 4);
    s[2] = Word16(*rec, 8);
    s[3] = Word16(*rec, 10);
    const bool storedEmpty = s[1] <= s[0] || s[3] <= s[2];
    const bool cellsEmpty = d[1] <= d[0] || d[3] <= d[2];
    if (!storedEmpty && s[1] <= 65536 && s[3] <= 256) {
      if (cellsEmpty) {
        std::copy(s, s + 4, d);
      } else {
        d[0] = std::min(d[0], s[0]);
        d[1] = std::max(d[1], s[1]);
        d[2] = std::min(d[2], s[2]);
        d[3] = std::max(d[3], s[3]);
      }
    }
    if (std::equal(d, d + 4, s) && rec->Data.size() == 14) {
      std::memcpy(AOut.Data() + ctx.DimensionsAt + 4, rec->Data.data(), 14);
      return;
    }
  }
  uint8_t* p = AOut.Data() + ctx.DimensionsAt + 4;
  std::memcpy(p, &d[0], 4);
  std::memcpy(p + 4, &d[1], 4);
  p[8] = static_cast<uint8_t>(d[2]);
  p[9] = static_cast<uint8_t>(d[2] >> 8);
  p[10] = static_cast<uint8_t>(d[3]);
  p[11] = static_cast<uint8_t>(d[3] >> 8);
  p[12] = p[13] = 0;
}

void TXLSWriteII::WriteSheetStep(TSheetContext& ACtx, const TStep& AStep, TBIFFRecordBuffer& AOut) {
  const std::vector<TRecRef>& recs = *ACtx.Recs;
  const TRecordData* rec = AStep.Index >= 0 && AStep.Index < static_cast<int32_t>(recs.size())
                               ? recs[static_cast<size_t>(AStep.Index)].Rec
                               : nullptr;
  TXc12DataWorksheet& ws = *ACtx.Ws;
  const TXc12SheetProtection& protection = ws.SheetProtection();
  switch (AStep.Kind) {
    case skStored: PutStored(AOut, *rec); break;
    case skDefault: {
      const std::optional<TBIFFRecordBuffer> made = MakeSheetDefault(ACtx, *rec);
      if (made)
        EmitDefault(AOut, ACtx.Owner, *rec, *made);
      else if (!NotInFile(ACtx.Owner, *rec))
        PutStored(AOut, *rec);
      break;
    }
    case skDimensions: {
      // Filled in once the cells are written.
      ACtx.DimensionsAt = AOut.Size();
      ACtx.DimensionsRec = rec;
      const size_t at = AOut.Begin(kRecDIMENSIONS);
      AOut.PutZeros(14);
      AOut.End(at);
      break;
    }
    case skProtect:
      if (!protection.Sheet()) {
        // An unprotected sheet whose file said so keeps its record.
        if (FUseOriginals && rec && FOriginals.ReadPlace(ACtx.Owner, kRecPROTECT) && rec->Data.size() >= 2 &&
            rec->Data[0] == 0 && rec->Data[1] == 0)
          PutStored(AOut, *rec);
        break;
      }
      EmitDefault(AOut, ACtx.Owner, *rec, MakeSheetProtect(ws));
      // A sheet protected in memory gets the rest of the protection block.
      if (!ACtx.HasScenProtect) AOut.WordRecord(0x00DD, protection.Scenarios() ? 1 : 0);
      if (!ACtx.HasObjProtect) AOut.WordRecord(0x0063, protection.Objects() ? 1 : 0);
      if (!ACtx.HasPassword && protection.Password() != 0) AOut.WordRecord(kRecPASSWORD, protection.Password());
      break;
    case skSheetPassword:
      // The record as the file had it while the model's protection agrees.
      if (protection.Sheet() && (!rec || rec->Data.size() != 2 || Word16(*rec, 0) != protection.Password()))
        AOut.WordRecord(kRecPASSWORD, protection.Password());
      else if (rec && (protection.Sheet() || Word16(*rec, 0) == 0))
        PutStored(AOut, *rec);
      break;
    case skPageBreaks: EmitPart(AOut, ACtx.Owner, bopPageBreaks, 0, MakeSheetPart(ACtx, bopPageBreaks)); break;
    case skHeaderFooter: EmitPart(AOut, ACtx.Owner, bopHeaderFooter, 0, MakeSheetPart(ACtx, bopHeaderFooter)); break;
    case skMargins: EmitPart(AOut, ACtx.Owner, bopMargins, 0, MakeSheetPart(ACtx, bopMargins)); break;
    case skColInfo: EmitPart(AOut, ACtx.Owner, bopColInfo, 0, MakeSheetPart(ACtx, bopColInfo)); break;
    case skAutofilter: EmitPart(AOut, ACtx.Owner, bopAutofilter, 0, MakeSheetPart(ACtx, bopAutofilter)); break;
    case skCells: WriteCells(ws, ACtx.Index, AOut, ACtx.Dim); break;
    case skMSORecs: {
      const TBaseRecordStorage& kept = ACtx.Sheet->CachedMSORecs();
      for (int32_t i = 0; i < kept.Count(); ++i) PutStored(AOut, *kept.Items(i));
      break;
    }
    case skScl: {
      if (ACtx.HasScl || ws.SheetViews().Count() == 0) break;
      const int32_t zoom = ws.SheetViews().Items(0)->ZoomScale();
      if (zoom > 0 && zoom != 100 && zoom <= 400) {
        const size_t at = AOut.Begin(0x00A0);
        AOut.Put16(static_cast<uint16_t>(zoom));
        AOut.Put16(100);
        AOut.End(at);
      }
      break;
    }
    case skPane: EmitPart(AOut, ACtx.Owner, bopPane, 0, MakeSheetPart(ACtx, bopPane)); break;
    case skSelection: EmitPart(AOut, ACtx.Owner, bopSelection, 0, MakeSheetPart(ACtx, bopSelection)); break;
    case skMerged: EmitPart(AOut, ACtx.Owner, bopMergedCells, 0, MakeSheetPart(ACtx, bopMergedCells)); break;
    case skCondFmt: {
      // Made once per sheet; a step may write some of its blocks only.
      if (!ACtx.CondFmt) {
        ACtx.CondFmt.emplace();
        EmitPart(*ACtx.CondFmt, ACtx.Owner, bopCondFmt, 0, MakeSheetPart(ACtx, bopCondFmt));
        ACtx.CondFmtStarts = BlockStarts(ACtx.CondFmt->Span(), 0x01B0);
      }
      const std::vector<size_t>& starts = ACtx.CondFmtStarts;
      const size_t blocks = starts.size() - 1;
      const size_t first = std::min<size_t>(static_cast<size_t>(std::max(AStep.First, 0)), blocks);
      const size_t last = std::clamp<size_t>(static_cast<size_t>(std::max(AStep.Last, 0)), first, blocks);
      AOut.PutBytes(ACtx.CondFmt->Span().subspan(starts[first], starts[last] - starts[first]));
      break;
    }
    case skHyperlinks: EmitPart(AOut, ACtx.Owner, bopHyperlinks, 0, MakeSheetPart(ACtx, bopHyperlinks)); break;
    case skValidations: EmitPart(AOut, ACtx.Owner, bopValidations, 0, MakeSheetPart(ACtx, bopValidations)); break;
    case skFeature: EmitPart(AOut, ACtx.Owner, bopProtection, 0, MakeSheetPart(ACtx, bopProtection)); break;
    default: break;
  }
}

TBIFFRecordBuffer TXLSWriteII::MakeSheetProtect(const TXc12DataWorksheet& AWs) {
  return AWs.SheetProtection().Sheet() ? WordRecord(kRecPROTECT, 1) : TBIFFRecordBuffer();
}

TBIFFRecordBuffer TXLSWriteII::MakeSheetPart(TSheetContext& ACtx, TBIFFOriginalPart APart) {
  TXc12DataWorksheet& ws = *ACtx.Ws;
  switch (APart) {
    case bopPageBreaks: return MakePageBreaks(ws);
    case bopHeaderFooter: return MakeHeaderFooter(ws);
    case bopMargins: return MakeMargins(ws);
    case bopColInfo: return MakeColInfo(ws);
    case bopAutofilter: return MakeAutofilter(*ACtx.Sheet);
    case bopPane: return MakePane(ws);
    case bopSelection: return MakeSelection(ws);
    case bopMergedCells: return MakeMergedCells(ws);
    case bopCondFmt: return MakeCondFmt(*ACtx.Sheet);
    case bopHyperlinks: return MakeHyperlinks(ws);
    case bopValidations: return MakeValidations(*ACtx.Sheet);
    case bopProtection: return MakeProtectionFeature(ws, false);
    default: return {};
  }
}

std::optional<TBIFFRecordBuffer> TXLSWriteII::MakeSheetDefault(TSheetContext& ACtx, const TRecordData& AStored) {
  const TXc12CalcPr& calc = FManager->Workbook().CalcPr();
  TXc12DataWorksheet& ws = *ACtx.Ws;
  const uint16_t id = AStored.RecId;
  switch (id) {
    case kRecCALCCOUNT: return WordRecord(id, static_cast<uint16_t>(calc.IterateCount()));
    case kRecCALCMODE:
      return WordRecord(id, calc.CalcMode() == cmManual ? 0 : calc.CalcMode() == cmAutomatic ? 1 : 0xFFFF);
    case kRecREFMODE: return WordRecord(id, calc.RefMode() == x12rmA1 ? 1 : 0);
    case kRecDELTA: {
      TBIFFRecordBuffer b;
      const size_t at = b.Begin(id);
      b.PutDouble(calc.IterateDelta());
      b.End(at);
      return b;
    }
    case kRecITERATION: return WordRecord(id, calc.Iterate() ? 1 : 0);
    case kRecSAVERECALC: return WordRecord(id, calc.CalcOnSave() ? 1 : 0);
    case kRecPRINTHEADERS: return WordRecord(id, ws.PrintOptions().Headings() ? 1 : 0);
    case kRecPRINTGRIDLINES: return WordRecord(id, ws.PrintOptions().GridLines() ? 1 : 0);
    case kRecGRIDSET: return WordRecord(id, ws.PrintOptions().GridLinesSet() ? 1 : 0);
    case kRecHCENTER: return WordRecord(id, ws.PrintOptions().HorizontalCentered() ? 1 : 0);
    case kRecVCENTER: return WordRecord(id, ws.PrintOptions().VerticalCentered() ? 1 : 0);
    case kRecDEFCOLWIDTH:
      if (ws.SheetFormatPr().DefaultColWidth() <= 0) return std::nullopt;
      return WordRecord(id, Clamp16(ws.SheetFormatPr().DefaultColWidth()));
    case kRecGUTS: {
      // Outline levels of rows and columns; the gutter sizes stay.
      int32_t rowLevel = 0, colLevel = 0;
      TXLSCellMMU& cells = ws.Cells();
      cells.BeginIterateRow(-1);
      while (cells.IterateNextRow() && cells.IterCellRow() <= 65535)
        rowLevel = std::max<int32_t>(rowLevel, cells.IterRow()->OutlineLevel());
      for (int32_t i = 0; i < ws.Columns().Count(); ++i)
        colLevel = std::max(colLevel, ws.Columns().Items(i)->OutlineLevel());
      rowLevel = std::min(rowLevel, 7);
      colLevel = std::min(colLevel, 7);
      TPatched p(AStored, 8);
      p.Set16(4, static_cast<uint16_t>(rowLevel > 0 ? rowLevel + 1 : 0));
      p.Set16(6, static_cast<uint16_t>(colLevel > 0 ? colLevel + 1 : 0));
      return p.Record(id);
    }
    case kRecWSBOOL: {
      const TXc12SheetPr& pr = ws.SheetPr();
      TPatched p(AStored, 2);
      p.Bits16(0, 0x01E1,
               (pr.PageSetupPr().AutoPageBreaks() ? 0x0001 : 0) | (pr.OutlinePr().ApplyStyles() ? 0x0020 : 0) |
                   (pr.OutlinePr().SummaryBelow() ? 0x0040 : 0) | (pr.OutlinePr().SummaryRight() ? 0x0080 : 0) |
                   (pr.PageSetupPr().FitToPage() ? 0x0100 : 0));
      return p.Record(id);
    }
    case kRecDEFAULTROWHEIGHT: {
      const double height = ws.SheetFormatPr().DefaultRowHeight();
      if (height <= 0) return std::nullopt;
      TPatched p(AStored, 4);
      p.Set16(2, Clamp16(height));
      return p.Record(id);
    }
    case kRecSETUP: {
      const TXc12PageSetup& s = ws.PageSetup();
      TPatched p(AStored, 34);
      p.Set16(0, Clamp16(s.PaperSize()));
      p.Set16(2, Clamp16(s.Scale()));
      p.Set16(4, Clamp16(s.FirstPageNumber()));
      p.Set16(6, Clamp16(s.FitToWidth()));
      p.Set16(8, Clamp16(s.FitToHeight()));
      uint16_t options = 0;
      if (s.PageOrder() == x12poOverThenDown) options |= 0x0001;
      if (s.Orientation() == x12oPortrait) options |= 0x0002;
      if (s.BlackAndWhite()) options |= 0x0008;
      if (s.Draft()) options |= 0x0010;
      if (s.CellComments() == x12ccAsDisplayed) options |= 0x0020;
      if (s.CellComments() == x12ccAtEnd) options |= 0x0220;
      options |= static_cast<uint16_t>((s.Errors() & 3) << 10);
      p.Bits16(10, 0x0C3B, options);
      p.Set16(12, Clamp16(s.HorizontalDpi()));
      p.Set16(14, Clamp16(s.VerticalDpi()));
      p.SetDouble(16, ws.PageMargins().Header());
      p.SetDouble(24, ws.PageMargins().Footer());
      p.Set16(32, Clamp16(s.Copies()));
      return p.Record(id);
    }
    case kRecWINDOW2: {
      if (ws.SheetViews().Count() == 0) return std::nullopt;
      const TXc12SheetView& v = *ws.SheetViews().Items(0);
      TPatched p(AStored, AStored.Data.size() >= 18 ? 18 : 10);
      const bool frozen = v.Pane().State() != x12psSplit;
      uint16_t options = (v.ShowFormulas() ? 0x0001 : 0) | (v.ShowGridLines() ? 0x0002 : 0) |
                         (v.ShowRowColHeaders() ? 0x0004 : 0) | (frozen ? 0x0008 : 0) | (v.ShowZeros() ? 0x0010 : 0) |
                         (v.DefaultGridColor() ? 0x0020 : 0) | (v.RightToLeft() ? 0x0040 : 0) |
                         (v.ShowOutlineSymbols() ? 0x0080 : 0) | (v.TabSelected() ? 0x0200 : 0) |
                         (v.View() == x12svtPageBreakPreview ? 0x0800 : 0);
      // Frozen without split unless the file said otherwise.
      const uint16_t stored = p.Get16(0);
      if (frozen) options |= (stored & 0x0008) ? (stored & 0x0100) : 0x0100;
      p.Bits16(0, 0x0BFF, options);
      const TXLSCellArea& topLeft = v.TopLeftCell();
      p.Set16(2, topLeft.Row1 >= 0 ? Clamp16(topLeft.Row1) : 0);
      p.Set16(4, topLeft.Col1 >= 0 ? Clamp16(topLeft.Col1) : 0);
      if (p.Body.size() >= 18) {
        p.Set16(6, static_cast<uint16_t>(v.ColorId()));
        p.Set16(10, Clamp16(v.ZoomScalePageLayoutView()));
        p.Set16(12, Clamp16(v.ZoomScaleNormal()));
      }
      return p.Record(id);
    }
    default: return std::nullopt;
  }
}

TBIFFRecordBuffer TXLSWriteII::MakePageBreaks(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  const std::pair<uint16_t, TXc12PageBreaks*> lists[] = {{0x001B, &AWs.RowBreaks()}, {0x001A, &AWs.ColBreaks()}};
  for (const auto& [id, breaks] : lists) {
    const int32_t count = std::min(breaks->Count(), 1020);  // 2 + 6 x 1020 fits one record
    if (count == 0) continue;
    const size_t at = b.Begin(id);
    b.Put16(static_cast<uint16_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      const TXc12Break& item = *breaks->Items(i);
      b.Put16(Clamp16(item.Id()));
      b.Put16(Clamp16(item.Min()));
      b.Put16(Clamp16(item.Max()));
    }
    b.End(at);
  }
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeHeaderFooter(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  const std::pair<uint16_t, const std::u16string*> texts[] = {{0x0014, &AWs.HeaderFooter().FirstHeader()},
                                                               {0x0015, &AWs.HeaderFooter().FirstFooter()}};
  for (const auto& [id, text] : texts) {
    const size_t at = b.Begin(id);
    if (!text->empty()) {
      const std::u16string t = text->substr(0, 255);
      b.Put16(static_cast<uint16_t>(t.size()));
      b.PutOptionChars(t);
    }
    b.End(at);
  }
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeMargins(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  const TXc12PageMargins& m = AWs.PageMargins();
  const std::pair<uint16_t, double> margins[] = {
      {0x0026, m.Left()}, {0x0027, m.Right()}, {0x0028, m.Top()}, {0x0029, m.Bottom()}};
  for (const auto& [id, value] : margins) {
    if (!(value > 0) || !std::isfinite(value)) continue;
    const size_t at = b.Begin(id);
    b.PutDouble(value);
    b.End(at);
  }
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeColInfo(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  const TXc12Columns& columns = AWs.Columns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TXc12Column& c = *columns.Items(i);
    if (c.Min() > 255 || c.Max() < c.Min() || c.Max() < 0) continue;
    const size_t at = b.Begin(0x007D);
    b.Put16(static_cast<uint16_t>(std::max(c.Min(), 0)));
    b.Put16(static_cast<uint16_t>(std::min(c.Max(), 255)));
    b.Put16(Clamp16(c.Width() * 255));
    b.Put16(FileXF(c.Style() ? c.Style()->Index() : 0));
    uint16_t options = static_cast<uint16_t>((std::clamp(c.OutlineLevel(), 0, 7)) << 8);
    if (c.Options().Contains(xcoHidden)) options |= 0x0001;
    if (c.Options().Contains(xcoCustomWidth)) options |= 0x0002;
    if (c.Options().Contains(xcoBestFit)) options |= 0x0004;
    if (c.Options().Contains(xcoPhonetic)) options |= 0x0008;
    if (c.Options().Contains(xcoCollapsed)) options |= 0x1000;
    b.Put16(options);
    b.Put16(0);
    b.End(at);
  }
  return b;
}

namespace {

// What one of the BIFF sheet objects writes on a record stream.
template <class TSave>
TBIFFRecordBuffer SavedRecords(TSave ASave) {
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  ASave(stream);
  const std::string_view bytes = stream.Memory();
  TBIFFRecordBuffer b;
  b.PutBytes(bytes.data(), bytes.size());
  stream.CloseStorage();
  return b;
}

}  // namespace

TBIFFRecordBuffer TXLSWriteII::MakeAutofilter(TSheet& ASheet) const {
  return SavedRecords([&](TXLSStream& AStream) { ASheet.Autofilters().SaveToStream(AStream); });
}

TBIFFRecordBuffer TXLSWriteII::MakeCondFmt(TSheet& ASheet) const {
  return SavedRecords([&](TXLSStream& AStream) { ASheet.ConditionalFormats().SaveToStream(AStream); });
}

TBIFFRecordBuffer TXLSWriteII::MakeValidations(TSheet& ASheet) const {
  return SavedRecords([&](TXLSStream& AStream) { ASheet.Validations().SaveToStream(AStream); });
}

TBIFFRecordBuffer TXLSWriteII::MakePane(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  if (AWs.SheetViews().Count() == 0) return b;
  const TXc12Pane& pane = AWs.SheetViews().Items(0)->Pane();
  if (!pane.Excel97() && pane.XSplit() <= 0 && pane.YSplit() <= 0) return b;
  // Frozen panes count columns and rows, split panes are in twips.
  const bool frozen = pane.State() != x12psSplit;
  const TXLSCellArea& topLeft = pane.TopLeftCell();
  const size_t at = b.Begin(0x0041);
  b.Put16(Clamp16(frozen ? pane.XSplit() : pane.XSplit() * 20));
  b.Put16(Clamp16(frozen ? pane.YSplit() : pane.YSplit() * 20));
  b.Put16(topLeft.Row1 >= 0 ? Clamp16(topLeft.Row1) : 0);
  b.Put16(topLeft.Col1 >= 0 ? Clamp16(topLeft.Col1) : 0);
  b.Put8(static_cast<uint8_t>(pane.ActivePane()));
  b.Put8(0);
  b.End(at);
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeSelection(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  const TXc12Selections* selections = AWs.SheetViews().Count() > 0 ? &AWs.SheetViews().Items(0)->Selection() : nullptr;
  if (!selections || selections->Count() == 0) {
    // Cell A1 of the top-left pane.
    static constexpr uint8_t kA1[] = {3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    b.Record(0x001D, kA1);
    return b;
  }
  for (int32_t i = 0; i < selections->Count(); ++i) {
    const TXc12Selection& s = *selections->Items(i);
    std::vector<TXLSCellArea> areas;
    for (int32_t a = 0; a < s.SQRef().Count() && areas.size() < 1365; ++a) {
      const TCellArea& area = *s.SQRef().Items(a);
      int32_t c1 = area.Col1(), r1 = area.Row1(), c2 = area.Col2(), r2 = area.Row2();
      if (c1 < 0 || r1 < 0 || !ClipArea97(c1, r1, c2, r2)) continue;
      areas.push_back({r1, r2, c1, c2});
    }
    if (areas.empty()) areas.push_back({0, 0, 0, 0});
    const TXLSCellArea& active = s.ActiveCell();
    const size_t at = b.Begin(0x001D);
    b.Put8(static_cast<uint8_t>(s.Pane()));
    b.Put16(active.Row1 >= 0 ? Clamp16(active.Row1) : 0);
    b.Put16(active.Col1 >= 0 ? Clamp16(active.Col1) : 0);
    b.Put16(Clamp16(std::min<int32_t>(s.ActiveCellId(), static_cast<int32_t>(areas.size()) - 1)));
    b.Put16(static_cast<uint16_t>(areas.size()));
    for (const TXLSCellArea& area : areas) {
      b.Put16(static_cast<uint16_t>(area.Row1));
      b.Put16(static_cast<uint16_t>(area.Row2));
      b.Put8(static_cast<uint8_t>(area.Col1));
      b.Put8(static_cast<uint8_t>(area.Col2));
    }
    b.End(at);
  }
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeMergedCells(TXc12DataWorksheet& AWs) const {
  // The format's own writer puts 1,026 areas into one record.
  constexpr size_t kPerRecord = 1026;
  std::vector<TXLSCellArea> areas;
  const TXc12MergedCells& merged = AWs.MergedCells();
  for (int32_t i = 0; i < merged.Count(); ++i) {
    const TCellArea& a = *merged.Items(i);
    if (a.Col1() < 0 || a.Row1() < 0 || a.Col2() > 255 || a.Row2() > 65535 || a.Col2() < a.Col1() || a.Row2() < a.Row1())
      continue;
    areas.push_back({a.Row1(), a.Row2(), a.Col1(), a.Col2()});
  }
  TBIFFRecordBuffer b;
  for (size_t first = 0; first < areas.size(); first += kPerRecord) {
    const size_t count = std::min(kPerRecord, areas.size() - first);
    const size_t at = b.Begin(0x00E5);
    b.Put16(static_cast<uint16_t>(count));
    for (size_t i = first; i < first + count; ++i) {
      b.Put16(static_cast<uint16_t>(areas[i].Row1));
      b.Put16(static_cast<uint16_t>(areas[i].Row2));
      b.Put16(static_cast<uint16_t>(areas[i].Col1));
      b.Put16(static_cast<uint16_t>(areas[i].Col2));
    }
    b.End(at);
  }
  return b;
}

namespace {

constexpr uint8_t kStdLinkClsid[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                       0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kURLMonikerClsid[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMonikerClsid[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// A hyperlink string: the character count with the closing zero, the
// characters, the zero.
void PutCountedText(TBIFFRecordBuffer& AOut, std::u16string_view AText) {
  AOut.Put32(static_cast<uint32_t>(AText.size() + 1));
  AOut.PutChars(AText, true);
  AOut.Put16(0);
}

}  // namespace

TBIFFRecordBuffer TXLSWriteII::MakeHyperlinks(TXc12DataWorksheet& AWs) const {
  TBIFFRecordBuffer b;
  const TXc12Hyperlinks& links = AWs.Hyperlinks();
  for (int32_t i = 0; i < links.Count(); ++i) {
    // The writer works on copies of the texts: saving never changes the link.
    const auto& link = static_cast<const TXc12Hyperlink&>(*links.Items(i));
    int32_t c1 = link.Col1(), r1 = link.Row1(), c2 = link.Col2(), r2 = link.Row2();
    if (c1 < 0 || r1 < 0 || !ClipArea97(c1, r1, c2, r2)) continue;
    const TXLSHyperlinkType type = link.HyperlinkEnc() != xhltUnknown ? link.HyperlinkEnc() : link.HyperlinkType();
    std::u16string address = link.RawAddress();
    std::u16string location = link.Location();
    if (type == xhltWorkbook && location.empty()) location = address;
    uint32_t flags = 0;
    switch (type) {
      case xhltURL: flags = 0x03; break;
      case xhltFile: flags = 0x01; break;
      case xhltUNC: flags = 0x103; break;
      case xhltWorkbook: flags = 0; break;
      default: continue;
    }
    if (!link.Display().empty()) flags |= 0x14;
    if (!link.TargetFrame().empty()) flags |= 0x80;
    if (!location.empty()) flags |= 0x08;
    const size_t at = b.Begin(0x01B8);
    b.Put16(static_cast<uint16_t>(r1));
    b.Put16(static_cast<uint16_t>(r2));
    b.Put16(static_cast<uint16_t>(c1));
    b.Put16(static_cast<uint16_t>(c2));
    b.PutBytes(kStdLinkClsid, 16);
    b.Put32(2);
    b.Put32(flags);
    if (flags & 0x10) PutCountedText(b, link.Display());
    if (flags & 0x80) PutCountedText(b, link.TargetFrame());
    if (type == xhltURL) {
      b.PutBytes(kURLMonikerClsid, 16);
      b.Put32(static_cast<uint32_t>(address.size() * 2 + 2));
      b.PutChars(address, true);
      b.Put16(0);
    } else if (type == xhltFile) {
      // Leading parent folders are counted, the rest is the path.
      uint16_t upLevels = 0;
      while (address.size() >= 3 && address.compare(0, 3, u"..\\") == 0 && upLevels < 0xFFFF) {
        address.erase(0, 3);
        ++upLevels;
      }
      b.PutBytes(kFileMonikerClsid, 16);
      b.Put16(upLevels);
      b.Put32(static_cast<uint32_t>(address.size() + 1));
      for (char16_t c : address) b.Put8(c < 0x100 ? static_cast<uint8_t>(c) : '?');
      b.Put8(0);
      b.Put16(0xFFFF);
      b.Put16(0xDEAD);
      b.PutZeros(20);
      if (address.empty()) {
        b.Put32(0);
      } else {
        b.Put32(static_cast<uint32_t>(address.size() * 2 + 6));
        b.Put32(static_cast<uint32_t>(address.size() * 2));
        b.Put16(3);
        b.PutChars(address, true);
      }
    } else if (type == xhltUNC) {
      PutCountedText(b, address);
    }
    if (flags & 0x08) PutCountedText(b, location);
    b.End(at);
    if (!link.Tooltip().empty()) {
      const size_t tip = b.Begin(0x0800);
      b.Put16(0x0800);
      b.Put16(static_cast<uint16_t>(r1));
      b.Put16(static_cast<uint16_t>(r2));
      b.Put16(static_cast<uint16_t>(c1));
      b.Put16(static_cast<uint16_t>(c2));
      b.PutChars(link.Tooltip().substr(0, 4000), true);
      b.Put16(0);
      b.End(tip);
    }
  }
  return b;
}

TBIFFRecordBuffer TXLSWriteII::MakeProtectionFeature(TXc12DataWorksheet& AWs, bool AHadOne) const {
  TBIFFRecordBuffer b;
  const TXc12SheetProtection& p = AWs.SheetProtection();
  if (!p.Sheet() && !AHadOne) return b;
  uint32_t flags = 0;
  const bool bits[] = {p.Objects(),       p.Scenarios(),        p.FormatCells(),   p.FormatColumns(),
                       p.FormatRows(),    p.InsertColumns(),    p.InsertRows(),    p.InsertHyperlinks(),
                       p.DeleteColumns(), p.DeleteRows(),       p.SelectLockedCells(), p.Sort(),
                       p.AutoFilter(),    p.PivotTables(),      p.SelectUnlockedCells()};
  for (size_t i = 0; i < std::size(bits); ++i)
    if (bits[i]) flags |= 1u << i;
  const size_t at = b.Begin(0x0867);
  b.Put16(0x0867);
  b.PutZeros(10);
  b.Put16(2);
  b.Put8(1);
  b.Put32(0xFFFFFFFF);
  b.Put32(flags);
  b.End(at);
  return b;
}

// ---- Snapshot -----------------------------------------------------------------------------

void TXLSWriteII::MakeSnapshot() {
  FSnapshot = true;
  FFileLayout = FXLS->ReadVersion() == xvExcel97;
  if (!FFileLayout || !FOriginals.HasCaptured()) {
    FOriginals.Clear();
    return;
  }
  BuildDirectory();
  FXLS->FormulaHandler().ExternalNames().UpdateIntSupbooks(FBoundsheetList.Count());
  MakeStyleMaps();
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  // Fonts: file font k is model font k + 1, after the placeholder k + 2.
  const auto& fonts = FOriginals.CapturedItems(bopFont);
  for (size_t k = 0; k < fonts.size(); ++k) {
    const int32_t m = static_cast<int32_t>(k < 4 ? k + 1 : k + 2);
    if (m >= styles.Fonts().Count()) break;
    FOriginals.SetOriginal(-1, bopFont, m, fonts[k]);
    FOriginals.SetMade(-1, bopFont, m, MakeFont(m).Span());
  }
  std::vector<int32_t> formatOrder;
  for (const auto& format : FOriginals.CapturedItems(bopFormat)) {
    if (format.size() < 6) continue;
    const int32_t index = format[4] | (format[5] << 8);
    if (index >= styles.NumFmts().Count()) continue;
    formatOrder.push_back(index);
    FOriginals.SetOriginal(-1, bopFormat, index, format);
    FOriginals.SetMade(-1, bopFormat, index, MakeFormat(index).Span());
  }
  FOriginals.SetFormatOrder(std::move(formatOrder));
  const auto& xfs = FOriginals.CapturedItems(bopXF);
  for (size_t k = 0; k < xfs.size() && static_cast<int32_t>(k) + 1 < styles.XFs().Count(); ++k) {
    FOriginals.SetOriginal(-1, bopXF, static_cast<int32_t>(k + 1), xfs[k]);
    FOriginals.SetMade(-1, bopXF, static_cast<int32_t>(k + 1), MakeXF(static_cast<int32_t>(k + 1)).Span());
  }
  const auto& names = FOriginals.CapturedItems(bopName);
  const TXc12DefinedNames& definedNames = FManager->Workbook().DefinedNames();
  for (size_t k = 0; k < names.size() && static_cast<int32_t>(k) < definedNames.Count(); ++k) {
    FOriginals.SetOriginal(-1, bopName, static_cast<int32_t>(k), names[k]);
    FOriginals.SetMade(-1, bopName, static_cast<int32_t>(k), MakeName(static_cast<int32_t>(k)).Span());
  }
  // Sheet entries by their position in the file.
  const auto& boundsheets = FOriginals.CapturedItems(bopBoundsheet);
  for (int32_t i = 0; i < FBoundsheetList.Count(); ++i) {
    const TBoundsheetData& entry = FBoundsheetList.Items(i);
    const int32_t filePos = entry.BoundsheetType() == btChart
                                ? FXLS->RawChartSheets()[static_cast<size_t>(entry.Index())]->BoundsheetIndex
                                : FXLS->Sheets().GetSheet(entry.Index()).SheetIndex();
    if (filePos < 0 || filePos >= static_cast<int32_t>(boundsheets.size())) continue;
    FOriginals.SetOriginal(BoundsheetOwner(entry), bopBoundsheet, 0, boundsheets[static_cast<size_t>(filePos)]);
    FOriginals.SetMade(BoundsheetOwner(entry), bopBoundsheet, 0, MakeBoundsheet(entry).Span());
  }
  FOriginals.SetMade(-1, bopBoundsheet, kSheetListItem, SheetListKey(FBoundsheetList, FXLS->Sheets()));
  // Groups of the globals; a part the file did not have is "no records".
  const TBIFFOriginalPart globalGroups[] = {bopPalette, bopExtRefs};
  for (TBIFFOriginalPart part : globalGroups) {
    const TBIFFOriginals::TBytes* group = FOriginals.CapturedGroup(-1, part);
    FOriginals.SetOriginal(-1, part, 0, group ? std::span<const uint8_t>(*group) : std::span<const uint8_t>());
    const TBIFFRecordBuffer made =
        part == bopPalette ? (PaletteWanted() ? MakePalette() : TBIFFRecordBuffer()) : MakeExtRefs();
    FOriginals.SetMade(-1, part, 0, made.Span());
  }
  FOriginals.OwnReadPlaces(-1, -1);
  TRecordStorageGlobals& globals = FXLS->Records();
  // Only the default records themselves: a record of the same id kept raw
  // (a second WINDOW1, say) is written as it is and must not stand for it.
  const std::set<const TRecordData*> typedGlobals = TypedRecords(globals);
  for (int32_t i = 0; i < globals.Count(); ++i) {
    if (!typedGlobals.count(globals.Items(i))) continue;
    if (const std::optional<TBIFFRecordBuffer> made = MakeGlobalDefault(*globals.Items(i)))
      FOriginals.SetMade(-1, bopDefault, globals.Items(i)->RecId, made->Span());
    else
      FOriginals.SetMade(-1, bopDefault, globals.Items(i)->RecId, globals.Items(i)->Data);
  }
  // Sheets.
  const TBIFFOriginalPart sheetParts[] = {bopPageBreaks, bopHeaderFooter, bopMargins,   bopColInfo,
                                          bopAutofilter, bopPane,         bopSelection, bopMergedCells,
                                          bopCondFmt,    bopHyperlinks,   bopValidations, bopProtection};
  for (int32_t s = 0; s < FXLS->Sheets().Count(); ++s) {
    TSheetContext ctx;
    ctx.Index = s;
    ctx.Sheet = &FXLS->Sheets().GetSheet(s);
    ctx.Ws = FManager->Worksheets().Items(s);
    ctx.Owner = ctx.Sheet->ID();
    if (!ctx.Sheet->HasDefaultRecords()) continue;
    for (TBIFFOriginalPart part : sheetParts) {
      const TBIFFOriginals::TBytes* group = FOriginals.CapturedGroup(s, part);
      FOriginals.SetOriginal(ctx.Owner, part, 0, group ? std::span<const uint8_t>(*group) : std::span<const uint8_t>());
      FOriginals.SetMade(ctx.Owner, part, 0, MakeSheetPart(ctx, part).Span());
    }
    FOriginals.OwnReadPlaces(s, ctx.Owner);
    TRecordStorageSheet& records = ctx.Sheet->Records();
    const std::set<const TRecordData*> typedSheet = TypedRecords(records);
    for (int32_t i = 0; i < records.Count(); ++i) {
      const TRecordData& rec = *records.Items(i);
      if (!typedSheet.count(&rec)) continue;
      if (rec.RecId == kRecPROTECT && &rec == records.PPROTECT) {
        FOriginals.SetMade(ctx.Owner, bopDefault, rec.RecId, MakeSheetProtect(*ctx.Ws).Span());
        continue;
      }
      if (const std::optional<TBIFFRecordBuffer> made = MakeSheetDefault(ctx, rec))
        FOriginals.SetMade(ctx.Owner, bopDefault, rec.RecId, made->Span());
      else
        FOriginals.SetMade(ctx.Owner, bopDefault, rec.RecId, rec.Data);
    }
  }
  FOriginals.DropCaptured();
  FSnapshot = false;
}

}  // namespace xls
