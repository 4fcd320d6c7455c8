// The walk of TXLSWriteII: the records of each storage to walk, the steps
// made of them and their order, and the whole workbook stream. The globals
// are in XLSWriteIIGlobals.cpp, the sheets in XLSWriteIISheet.cpp and
// XLSWriteIISheetParts.cpp, the cells, fonts, formats, cell formats and
// shared strings in XLSWriteIICells.cpp.
#include "workbook/biff/XLSWriteII.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/XLSWriteIIShared.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using namespace biffwrite;

std::set<const TRecordData*> biffwrite::TypedRecords(const TRecordStorageGlobals& s) {
  return {s.P_INT_FORMATS, s.P_INT_BOUNDSHEETS, s.P_INT_NAMES, s.P_INT_MSODRWGRP, s.P_INT_SST, s.PBOF,
          s.PWRITEACCESS, s.PCODEPAGE, s.PDSF, s.PTABID, s.PFNGROUPCOUNT, s.PWINDOWPROTECT, s.PPROTECT,
          s.PPASSWORD, s.PPROT4REV, s.PWINDOW1, s.PBACKUP, s.PHIDEOBJ, s.P1904, s.PPRECISION, s.PREFRESHALL,
          s.PBOOKBOOL, s.PCOUNTRY, s.PRECALCID, s.PEOF};
}

std::set<const TRecordData*> biffwrite::TypedRecords(const TRecordStorageSheet& s) {
  return {s.P_INT_PAGEBREAKES, s.P_INT_HEADER, s.P_INT_MARGINS, s.P_INT_COLINFO, s.P_INT_CELLDATA,
          s.P_INT_SUFFIXDATA, s.PBOF, s.PCALCMODE, s.PCALCCOUNT, s.PDELTA, s.PREFMODE, s.PITERATION,
          s.PSAVERECALC, s.PPRINTHEADERS, s.PPRINTGRIDLINES, s.PGRIDSET, s.PGUTS, s.PDEFAULTROWHEIGHT,
          s.PWSBOOL, s.PHCENTER, s.PVCENTER, s.PSETUP, s.PPROTECT, s.PDEFCOLWIDTH, s.PDIMENSIONS,
          s.PWINDOW2, s.PEOF};
}

// ---- Set-up ----------------------------------------------------------------------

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
  const TSheetCharts& charts = FXLS->SheetCharts();
  const int32_t chartCount = FXLS->ReadVersion() == xvExcel97 ? charts.Count() : 0;
  const auto addChart = [&](int32_t AChart) {
    const TSheetChart& c = charts.Items(AChart);
    FBoundsheetList.AddChart(AChart, c.Name(), static_cast<THiddenState>(std::min<uint8_t>(c.Hidden(), 2)));
  };
  int32_t chart = 0;
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    const TSheet& sheet = sheets.GetSheet(i);
    for (; chart < chartCount && charts.Items(chart).SheetIndex() <= sheet.SheetIndex(); ++chart) addChart(chart);
    const TXc12DataWorksheet* ws = worksheets.Items(i);
    const THiddenState hidden =
        ws->State() == x12vHidden ? hsHidden : ws->State() == x12vVeryHidden ? hsVeryHidden : hsVisible;
    FBoundsheetList.AddSheet(i, ws->Name(), sheet.WorksheetType(), hidden);
  }
  for (; chart < chartCount; ++chart) addChart(chart);
}

void TXLSWriteII::WarnChartsDropped() const {
  const TExcelVersion read = FXLS->ReadVersion();
  TXLSErrorManager* errors = FManager->Errors();
  if (read == xvExcel97 || read == xvNone || !errors) return;
  const std::u16string why = u" not written: charts of a file before BIFF8 cannot be saved as BIFF8";
  const TSheetCharts& charts = FXLS->SheetCharts();
  for (int32_t i = 0; i < charts.Count(); ++i)
    errors->Warning(u"Chart sheet \"" + charts.Items(i).Name() + u"\" is" + why, kWarnChartsDropped);
  // An embedded chart is a substream kept among its sheet's records, after
  // the sheet's own BOF.
  for (int32_t i = 0; i < FXLS->Sheets().Count(); ++i) {
    TSheet& sheet = FXLS->Sheets().GetSheet(i);
    int32_t substreams = 0;
    for (int32_t k = 0; k < sheet.Records().Count(); ++k) substreams += IsBOFId(sheet.Records().Items(k)->RecId);
    if (substreams > 1)
      errors->Warning(u"Sheet \"" + sheet.Name() + u"\": its charts are" + why, kWarnChartsDropped);
  }
}

int32_t TXLSWriteII::BoundsheetOwner(const TBoundsheetData& AEntry) const {
  return AEntry.BoundsheetType() == btChart ? ChartOwner(AEntry.Index())
                                            : FXLS->Sheets().GetSheet(AEntry.Index()).ID();
}

std::vector<size_t> TXLSWriteII::BlockStarts(std::span<const uint8_t> ARecords, uint16_t AFirstId) {
  std::vector<size_t> starts = {0};
  for (size_t at = 0; at + 4 <= ARecords.size();) {
    const uint16_t id = LoadLE16(&ARecords[at]);
    if (id == AFirstId && at > 0) starts.push_back(at);
    at += 4 + static_cast<size_t>(LoadLE16(&ARecords[at + 2]));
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

namespace {

std::vector<bool> DrawingFlags(const std::vector<TXLSWriteII::TRecRef>& ARecs, bool AGlobals) {
  std::vector<const TRecordData*> list;
  list.reserve(ARecs.size());
  for (const TXLSWriteII::TRecRef& r : ARecs) list.push_back(r.Rec);
  return AGlobals ? GroupDrawingRecords(list) : SheetDrawingRecords(list);
}

// A drawing written anew stands where its first kept record stood; the
// others are left out. True when the record is taken care of.
bool DrawingStep(TStepBuilder& AB, const std::vector<bool>& AFlags, const TRecordData& ARec, int32_t APos,
                 uint8_t AKind) {
  if (AFlags.empty() || !AFlags[static_cast<size_t>(APos)]) return false;
  if (!AB.Has(AKind)) AB.Raw(ARec, APos, AKind);
  return true;
}

}  // namespace

std::vector<TXLSWriteII::TStep> TXLSWriteII::GlobalsSteps(const std::vector<TRecRef>& ARecs, bool ADrawingAnew) {
  std::vector<TStep> steps;
  TStepBuilder b(GlobalsRank);
  b.Out = &steps;
  const std::vector<bool> drawing = ADrawingAnew ? DrawingFlags(ARecs, true) : std::vector<bool>();
  bool interfaceHdr = false;
  for (const TRecRef& r : ARecs)
    if (r.Rec->RecId == kRecINTERFACEHDR) interfaceHdr = true;
  for (int32_t i = 0; i < static_cast<int32_t>(ARecs.size()); ++i) {
    const TRecordData& r = *ARecs[static_cast<size_t>(i)].Rec;
    if (!ARecs[static_cast<size_t>(i)].Default) {
      if (!DrawingStep(b, drawing, r, i, skDrawingGroup))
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
      case kRecINT_MSODRWGRP: b.Skip(GlobalsRank(kRecMSODRAWINGGROUP)); break;  // the drawing group is kept raw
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
  if (ADrawingAnew && !b.Has(skDrawingGroup)) b.Add(GlobalsRank(kRecMSODRAWINGGROUP), end, 0, skDrawingGroup, -1);
  if (FFileLayout)
    FileOrder(steps, ARecs, -1);
  else
    SortSteps(steps);
  return steps;
}

std::vector<TXLSWriteII::TStep> TXLSWriteII::SheetSteps(const std::vector<TRecRef>& ARecs, int32_t AOwner,
                                                         bool ADrawingAnew) {
  std::vector<TStep> steps;
  TStepBuilder b(SheetRank);
  b.Out = &steps;
  const std::vector<bool> drawing = ADrawingAnew ? DrawingFlags(ARecs, false) : std::vector<bool>();
  bool inView = false;
  for (int32_t i = 0; i < static_cast<int32_t>(ARecs.size()); ++i) {
    const TRecordData& r = *ARecs[static_cast<size_t>(i)].Rec;
    if (!ARecs[static_cast<size_t>(i)].Default) {
      const bool viewRecord = InCustomView(r.RecId, inView);
      if (!DrawingStep(b, drawing, r, i, skDrawing))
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
      case kRecINDEX: b.Skip(kRankDimensions); break;  // INDEX: its offsets would be wrong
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
  if (ADrawingAnew && !b.Has(skDrawing)) b.Add(SheetRank(kRecMSODRAWING), end, 0, skDrawing, -1);
  if (FFileLayout)
    FileOrder(steps, ARecs, AOwner);
  else
    SortSteps(steps);
  return steps;
}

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
  // The group first: written anew, it takes every sheet drawing along.
  FGroupAnew = FXLS->Version() == xvExcel97 && DrawingGroupToWrite(*FXLS, FGroupBytes);
  ChartDrawingsToWrite(*FXLS, FGroupAnew);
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
      WriteChartSheet(FXLS->SheetCharts().Items(entry.Index()), stream);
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
  WarnChartsDropped();
  std::string bytes = MakeWorkbookStream(encrypt ? &filePass : nullptr);
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw EXLSException("The workbook is too large for the format");
  if (encrypt)
    cipher.EncryptRecords(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
  else if (FUseOriginals)
    bytes.append(static_cast<size_t>(FOriginals.TrailingZeros()), '\0');
  // The other streams and storages of the file read go along unchanged.
  // The macro project has one owner: the holder when there is one with a
  // project, else the kept storages; with macros not preserved nobody.
  TXLSVBA* vba = FXLS->VBA();
  const bool holderWrites = FXLS->PreserveMacros() && vba && vba->HasData();
  std::vector<std::u16string> notCopied;
  if (holderWrites || !FXLS->PreserveMacros()) notCopied.emplace_back(kVBAProjectStorage);
  TCompoundFile file;
  if (const TCompoundFile* kept = FXLS->ExtraObjects().SavedStorage()) kept->Root().CopyTo(file.Root(), notCopied);
  if (holderWrites) {
    // An edited project is no longer the one its signature signed.
    if (vba->Modified()) TXLSVBA::RemoveVBASignatures(file.Root());
    vba->Write(*file.Root().CreateStorage(kVBAProjectStorage));
  }
  // A BIFF8 file's workbook stream keeps its name; the BIFF8 stream made
  // from an older file's is "Workbook".
  file.Root().CreateStream(FFileLayout ? FXLS->ExtraObjects().WorkbookStreamName() : u"Workbook")
      ->SetData(std::move(bytes));
  if (AStream)
    file.SaveToStream(*AStream);
  else
    file.SaveToFile(PathFromText(FXLS->Filename()));
}

}  // namespace xls
