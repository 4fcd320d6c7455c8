#include "workbook/biff/XLSWriteSteps.h"

#include <algorithm>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"

namespace xls {

namespace {

constexpr int32_t kRankEOF = 1000;

struct TOrderRow {
  uint16_t Id;
  TBIFFRecordScope Scope;
  int32_t GlobalsRank;
  int32_t SheetRank;
  TXLSWriteStepKind Step;
};

constexpr TOrderRow kOrder[] = {
#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) \
  {Id, Scope, GlobalsRank, SheetRank, Step},
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD
};

// A record has a place only in the substreams it stands in, and the end of
// a substream is EOF's.
constexpr bool RanksFitScopes() {
  for (const TOrderRow& row : kOrder) {
    if (row.GlobalsRank != 0 && !(row.Scope & bscGlobals)) return false;
    if (row.SheetRank != 0 && !(row.Scope & bscSheet)) return false;
    if (row.Id != kRecEOF && (row.GlobalsRank >= kRankEOF || row.SheetRank >= kRankEOF)) return false;
  }
  return true;
}
static_assert(RanksFitScopes(), "a record's ranks must fit its scope, and only EOF comes last");

}  // namespace

int32_t GlobalsRank(uint16_t AId) {
  switch (AId) {
#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) \
  case Id: return GlobalsRank != 0 ? GlobalsRank : kRankUnknown;
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD
    default: return kRankUnknown;  // stays with the record before it
  }
}

int32_t SheetRank(uint16_t AId) {
  switch (AId) {
#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) \
  case Id: return SheetRank != 0 ? SheetRank : kRankUnknown;
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD
    default: return kRankUnknown;  // stays with the record before it
  }
}

void TStepBuilder::Raw(const TRecordData& ARec, int32_t APos, uint8_t AKind) {
  const uint16_t id = ARec.RecId;
  int32_t rank;
  if (FDepth > 0) {
    rank = FNestRank;
    if (IsBOFId(id)) ++FDepth;
    else if (id == kRecEOF) --FDepth;
  } else if (APos > 0 && IsBOFId(id)) {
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

void SortSteps(std::vector<TXLSWriteStep>& ASteps) {
  std::stable_sort(ASteps.begin(), ASteps.end(), [](const TXLSWriteStep& A, const TXLSWriteStep& B) {
    if (A.Rank != B.Rank) return A.Rank < B.Rank;
    if (A.Pos != B.Pos) return A.Pos < B.Pos;
    return A.Sub < B.Sub;
  });
}

std::vector<uint16_t> IdsOfStep(uint8_t AKind) {
  std::vector<uint16_t> ids;
  if (AKind == skStored) return ids;
  for (const TOrderRow& row : kOrder)
    if (row.Step == AKind) ids.push_back(row.Id);
  return ids;
}

bool BelongsToItem(uint16_t AItemId, uint16_t AId) {
  return AItemId == kRecNAME && (AId == kRecNAMECMT || AId == kRecNAMEPUBLISH || AId == kRecFNGRP12);
}

}  // namespace xls
