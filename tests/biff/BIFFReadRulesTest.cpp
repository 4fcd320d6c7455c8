// The reader's dispatch table: how each scope resolves by version and
// substream, and that the reader does what the table says for every id it
// keeps raw or drops.

#include <gtest/gtest.h>

#include "BiffReadTestSupport.h"
#include "workbook/biff/BIFFReadRules.h"

namespace xls {
namespace {

using namespace test;

TEST(BIFFReadRules, EveryIdOnceAndUnknownIdsKeptRaw) {
  std::set<uint16_t> ids;
  for (const TBIFFReadRule& rule : BIFFReadRules()) {
    EXPECT_TRUE(ids.insert(rule.Id).second) << rule.Name;
    EXPECT_EQ(FindBIFFReadRule(rule.Id), &rule);
    EXPECT_FALSE(rule.Name.empty());
  }
  // Ids nobody reads yet are kept, so that a rewrite loses nothing.
  for (uint16_t id : {0x0099, 0x00C1, 0x01BA, 0x1002, 0x0868, 0xFFFF}) {
    EXPECT_EQ(FindBIFFReadRule(id), nullptr);
    EXPECT_EQ(BIFFReadAction(id, 8, true), braRaw);
    EXPECT_EQ(BIFFReadAction(id, 2, false), braRaw);
  }
}

TEST(BIFFReadRules, ScopesResolveByVersionAndSubstream) {
  struct TCase {
    uint16_t Id;
    int32_t BIFF;
    bool InSheet;
    TBIFFReadAction Expected;
  };
  const TCase cases[] = {
      {0x0017, 8, false, braPlaceholder},  // EXTERNSHEET: BIFF8 only,
      {0x0017, 5, false, braRaw},          // else kept raw
      {0x0018, 8, false, braModel},        // NAME: BIFF8 only,
      {0x0018, 5, false, braDrop},         // else dropped
      {0x000D, 8, true, braDefault},       // CALCMODE: default from BIFF5,
      {0x000D, 5, true, braDefault},
      {0x000D, 4, true, braModel},         // before that only the model value
      {0x023E, 5, true, braDefault},       // WINDOW2: dropped before BIFF5
      {0x023E, 4, true, braDrop},
      {0x003D, 8, false, braDefault},      // WINDOW1: the BIFF8 globals only
      {0x003D, 8, true, braRaw},           // a stray one in a sheet kept,
      {0x003D, 5, true, braRaw},
      {0x003D, 5, false, braDrop},
      {0x0081, 8, true, braDefault},       // WSBOOL: a sheet from BIFF5,
      {0x0081, 8, false, braModelKeep},    // elsewhere read and kept
      {0x0081, 3, true, braModelKeep},
      {0x0013, 8, false, braDefault},      // PASSWORD: default in the globals,
      {0x0013, 8, true, braModelKeep},     // read and kept in a sheet
      {0x0012, 3, true, braDefault},       // PROTECT: merged in every version
      {0x0019, 8, false, braDefault},      // WINDOWPROTECT: the workbook's in the globals,
      {0x0019, 8, true, braRaw},           // a sheet's own kept as it is
      {0x0019, 4, true, braModel},
      {0x0863, 8, false, braRaw},          // BOOKEXT: kept
      {0x0000, 8, true, braDefault},       // DIMENSIONS under its old id
      {0x0000, 5, true, braDrop},
      {0x01B2, 8, true, braModel},         // DVAL: read in every drawing mode
      {0x00EC, 8, true, braRaw},           // drawings stay raw
      {0x0862, 8, true, braModelKeep},     // SHEETEXT: read and kept
      {0x00D3, 8, false, braRaw},          // OBPROJ is kept
      {0x0896, 8, false, braRaw},          // THEME is kept
      {0x0293, 8, false, braModelKeep},    // STYLE: read and kept with its STYLEEXT
      {0x01AA, 8, true, braRaw},           // custom views are kept
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BIFFReadAction(c.Id, c.BIFF, c.InSheet), c.Expected)
        << std::hex << c.Id << std::dec << " BIFF" << c.BIFF << (c.InSheet ? " sheet" : " globals") << ": "
        << BIFFReadActionName(BIFFReadAction(c.Id, c.BIFF, c.InSheet));
}

// A BIFF8 workbook with one sheet holding one record of every id the table
// keeps raw or drops without looking at it; the sheet's storage must hold
// exactly the raw ones.
TEST(BIFFReadRules, TheReaderKeepsAndDropsWhatTheTableSays) {
  std::vector<uint16_t> raw, drop;
  for (const TBIFFReadRule& rule : BIFFReadRules()) {
    if (rule.Scope != brsAll && rule.Scope != brsBIFF8) continue;
    // The custom-view records keep everything between them; tested apart.
    if (rule.Action == braRaw && rule.Id != 0x003C && rule.Id != 0x01AA && rule.Id != 0x01AB) raw.push_back(rule.Id);
    if (rule.Action == braDrop) drop.push_back(rule.Id);
  }
  TStreamBuilder s;
  s.BOF(0x0005).BoundSheet("S").EOF_().BOF(0x0010);
  // An unknown id, and the bodies of 6 zero bytes (no record here reads them).
  s.Rec(0x0099, std::string(2, '\0'));
  for (uint16_t id : raw) s.Rec(id, std::string(6, '\0'));
  for (uint16_t id : drop) s.Rec(id, std::string(6, '\0'));
  s.EOF_();
  TReadWorkbook wb;
  wb.ReadBytes(CompoundOf(s.Bytes));
  const TRecordStorageSheet& records = wb.XLS->Sheets().GetSheet(0).Records();
  std::multiset<uint16_t> kept;
  for (int32_t i = 0; i < records.Count(); ++i) kept.insert(records.Items(i)->RecId);
  EXPECT_EQ(kept.count(0x0099), 1u);
  for (uint16_t id : raw) EXPECT_EQ(kept.count(id), 1u) << std::hex << id;
  for (uint16_t id : drop) EXPECT_EQ(kept.count(id), 0u) << std::hex << id;
}

}  // namespace
}  // namespace xls
