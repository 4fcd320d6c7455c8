// The record table against the writer's order: a record the writer makes
// needs a place in the order of its substream, or it is written where the
// table's gap puts it (a default record without a rank goes before BOF).

#include <gtest/gtest.h>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/XLSWriteSteps.h"

namespace xls {
namespace {

// The default records of a new workbook's storages: each has a rank in its
// substream, so that a workbook made in memory is written in the format's order.
TEST(BIFFRecordTable, EveryDefaultRecordHasARank) {
  TRecordStorageGlobals globals;
  globals.SetDefaultData();
  TRecordStorageSheet sheet;
  sheet.SetDefaultData();
  const struct {
    const TBaseRecordStorage& Template;
    int32_t (*Rank)(uint16_t);
    const char* Substream;
  } storages[] = {{globals.Default(), GlobalsRank, "globals"}, {sheet.Default(), SheetRank, "sheet"}};
  for (const auto& s : storages) {
    ASSERT_GT(s.Template.Count(), 0) << s.Substream;
    for (int32_t i = 0; i < s.Template.Count(); ++i) {
      const uint16_t id = s.Template[i]->RecId;
      if (id >= kRecINT_FORMATS) continue;  // placeholders: their groups have ranks of their own
      EXPECT_NE(s.Rank(id), kRankUnknown) << s.Substream << " record 0x" << std::hex << id;
    }
  }
}

// The records a sheet group stands for keep the group's rank, so that one
// the file kept raw and the group made from the model stand in one place.
TEST(BIFFRecordTable, SheetGroupsRankWithTheirRecords) {
  const struct {
    TXLSWriteStepKind Kind;
    int32_t Rank;
  } groups[] = {{skPageBreaks, kRankPageBreaks}, {skHeaderFooter, kRankHeaderFooter}, {skMargins, kRankMargins},
                {skColInfo, kRankColInfo},       {skAutofilter, kRankAutofilter},     {skDimensions, kRankDimensions},
                {skPane, kRankPane},             {skSelection, kRankSelection},       {skMerged, kRankMerged},
                {skCondFmt, kRankCondFmt},       {skHyperlinks, kRankHyperlinks},     {skValidations, kRankValidations},
                {skFeature, kRankFeature}};
  for (const auto& g : groups) {
    const std::vector<uint16_t> ids = IdsOfStep(g.Kind);
    ASSERT_FALSE(ids.empty()) << "step " << int(g.Kind);
    for (uint16_t id : ids) EXPECT_EQ(SheetRank(id), g.Rank) << "record 0x" << std::hex << id;
  }
  EXPECT_TRUE(IdsOfStep(skStored).empty());
  EXPECT_EQ(IdsOfStep(skMerged), std::vector<uint16_t>{kRecMERGEDCELLS});
}

}  // namespace
}  // namespace xls
