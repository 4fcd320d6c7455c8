#include "workbook/biff/XLSWriteSteps.h"

#include <algorithm>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"

namespace xls {

namespace {

constexpr int32_t kRankEOF = 1000;

// A record has a place only in the substreams it stands in, and the end of
// a substream is EOF's.
constexpr bool RanksFitScopes() {
  for (const TWriteOrderRow& row : kWriteOrder) {
    if (row.GlobalsRank != 0 && !(row.Scope & bscGlobals)) return false;
    if (row.SheetRank != 0 && !(row.Scope & bscSheet)) return false;
    if (row.Id != kRecEOF && (row.GlobalsRank >= kRankEOF || row.SheetRank >= kRankEOF)) return false;
  }
  return true;
}
static_assert(RanksFitScopes(), "a record's ranks must fit its scope, and only EOF comes last");

// The row of a record id, found in the table sorted by id (which the read
// rules check); nullptr for an id the table does not name.
const TWriteOrderRow* FindRow(uint16_t AId) {
  const auto row = std::lower_bound(std::begin(kWriteOrder), std::end(kWriteOrder), AId,
                                    [](const TWriteOrderRow& ARow, uint16_t AKey) { return ARow.Id < AKey; });
  return row != std::end(kWriteOrder) && row->Id == AId ? row : nullptr;
}

// A rank of the table: 0 is none, the record stays with the record before it.
int32_t RankOf(uint16_t AId, int32_t TWriteOrderRow::*ARank) {
  const TWriteOrderRow* row = FindRow(AId);
  return row && row->*ARank != 0 ? row->*ARank : kRankUnknown;
}

}  // namespace

int32_t GlobalsRank(uint16_t AId) { return RankOf(AId, &TWriteOrderRow::GlobalsRank); }

int32_t SheetRank(uint16_t AId) { return RankOf(AId, &TWriteOrderRow::SheetRank); }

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
  for (const TWriteOrderRow& row : kWriteOrder)
    if (row.Step == AKind) ids.push_back(row.Id);
  return ids;
}

bool BelongsToItem(uint16_t AItemId, uint16_t AId) {
  return AItemId == kRecNAME && (AId == kRecNAMECMT || AId == kRecNAMEPUBLISH || AId == kRecFNGRP12);
}

}  // namespace xls
