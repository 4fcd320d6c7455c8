#include "workbook/model/XLSMMU.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using TBytes = std::vector<uint8_t>;

constexpr uint8_t kHeader[6] = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};

// A block with a small size table: code 2 one byte, 3 two bytes, 8 eight
// bytes, 72 ten bytes; extended items any code.
class MMU : public ::testing::Test {
protected:
  MMU() {
    M.SetXLate(2, 1);
    M.SetXLate(3, 2);
    M.SetXLate(8, 8);
    M.SetXLate(72, 10);
    M.SetItemsHeaderSize(6, kHeader, 6);
    M.SetBlock(&B);
  }

  // Allocates a normal item and fills its bytes with AFill.
  void Put(int32_t AVec, int32_t AItem, uint8_t ACode, uint8_t AFill) {
    uint8_t* p = M.AllocMem(AVec, AItem, ACode);
    ASSERT_NE(p, nullptr);
    std::memset(p, AFill, static_cast<size_t>(M.XLateSize(ACode)));
  }
  void PutEx(int32_t AVec, int32_t AItem, uint8_t ACode, int32_t ASize, uint8_t AFill) {
    uint8_t* p = M.AllocMemEx(AVec, AItem, ACode, ASize);
    ASSERT_NE(p, nullptr);
    uint16_t size;
    std::memcpy(&size, p, 2);
    ASSERT_EQ(size, ASize);
    std::memset(p + 2, AFill, static_cast<size_t>(ASize));
  }
  // The vector's bytes behind its items header, with ItemCount and EqOffs.
  struct TVec {
    int32_t Count, EqOffs;
    TBytes Runs;
    bool HeaderKept;
  };
  TVec Vec(int32_t AVec) {
    const TBytes v = M.CopyVector(AVec);
    EXPECT_GE(v.size(), 12u);
    TVec r{};
    uint16_t count;
    uint32_t eq;
    std::memcpy(&count, v.data(), 2);
    std::memcpy(&eq, v.data() + 2, 4);
    r.Count = count;
    r.EqOffs = static_cast<int32_t>(eq);
    r.Runs.assign(v.begin() + 12, v.end());
    r.HeaderKept = std::equal(kHeader, kHeader + 6, v.begin() + 6);
    return r;
  }
  void Walk() { ASSERT_TRUE(M.WalkVectors(nullptr, 0)); }

  TXLSMMUBlock B;
  TXLSMMUBlockManager M;
};

TBytes MMUCat(std::initializer_list<TBytes> AParts) {
  TBytes out;
  for (const TBytes& p : AParts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
TBytes Fill(size_t ACount, uint8_t AValue) { return TBytes(ACount, AValue); }

TEST_F(MMU, ByteLayoutOfAppends) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, uint8_t>> Items;  // position, code (filled with the low byte of the position)
    int32_t Count, EqOffs;
    TBytes Runs;
  };
  const TCase cases[] = {
      {"first item at 300: gap FF FF AE", {{300, 2}}, 301, 15, {0xFF, 0xFF, 0xAE, 0x01, 0x02, 300 & 0xFF}},
      {"gap of exactly 254", {{0, 2}, {255, 2}}, 256, 17, {0x01, 0x02, 0x00, 0xFF, 0xFF, 0x01, 0x02, 0xFF}},
      {"gap of 127 is one byte", {{127, 2}}, 128, 13, {0xFF, 0x01, 0x02, 127}},
      {"gap of 128", {{128, 2}}, 129, 14, {0xFF, 0x81, 0x01, 0x02, 128}},
      {"three equal items share a run", {{0, 2}, {1, 2}, {2, 2}}, 3, 12, {0x03, 0x02, 0, 1, 2}},
      {"a different code starts a run", {{0, 2}, {1, 3}, {2, 2}}, 3, 19, {0x01, 0x02, 0, 0x01, 0x03, 1, 1, 0x01, 0x02, 2}},
      {"a gap ends the run", {{0, 2}, {2, 2}}, 3, 16, {0x01, 0x02, 0, 0x81, 0x01, 0x02, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    M.FreeVector(0);
    for (const auto& [pos, code] : c.Items) Put(0, pos, code, static_cast<uint8_t>(pos));
    const TVec v = Vec(0);
    EXPECT_EQ(v.Count, c.Count);
    EXPECT_EQ(v.EqOffs, c.EqOffs);
    EXPECT_EQ(v.Runs, c.Runs);
    EXPECT_TRUE(v.HeaderKept);
    Walk();
  }
}

TEST_F(MMU, RunOf127SplitsBothWhenAppendedAndWhenRebuilt) {
  TBytes expected = MMUCat({{0x7F, 0x02}, Fill(127, 0x11), {0x01, 0x02, 0x11}});
  for (int32_t i = 0; i < 128; ++i) Put(0, i, 2, 0x11);
  EXPECT_EQ(Vec(0).Runs, expected);
  EXPECT_EQ(Vec(0).EqOffs, 12 + 2 + 127);
  // The same content written backwards goes through the rebuild every time.
  for (int32_t i = 127; i >= 0; --i) Put(1, i, 2, 0x11);
  EXPECT_EQ(Vec(1).Runs, expected);
  EXPECT_EQ(Vec(1).EqOffs, 12 + 2 + 127);
  Walk();
}

// Append (what a reader filling a row left to right goes through) writes
// the bytes AllocMem writes for the same items, whether it takes its short
// way (the next position, room in the buffer, the row last in it) or not.
TEST_F(MMU, AppendWritesWhatAllocWrites) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, uint8_t>> Items;  // position, code; the first one is allocated
    bool RowBehind;                                   // another row's vector lies behind the row
  };
  std::vector<std::pair<int32_t, uint8_t>> alternating, sameCode, widening;
  for (int32_t i = 0; i < 300; ++i) alternating.emplace_back(i, i % 2 ? 8 : 3);
  for (int32_t i = 0; i < 260; ++i) sameCode.emplace_back(i, 2);
  for (int32_t i = 0; i < 40; ++i) widening.emplace_back(i * 3, 72);
  const TCase cases[] = {
      {"joins a run", {{0, 2}, {1, 2}, {2, 2}}, false},
      {"a different code starts a run", {{0, 2}, {1, 3}, {2, 2}, {3, 8}}, false},
      {"gaps of 1, 127 and 128", {{0, 2}, {2, 2}, {130, 2}, {259, 3}, {260, 3}}, false},
      {"runs split at 127", sameCode, false},
      {"codes alternating as the buffer grows", alternating, false},
      {"items with gaps as the buffer grows", widening, false},
      {"the row moves behind the next one first", {{0, 3}, {1, 3}, {2, 8}, {3, 8}, {5, 2}}, true},
      {"the last position", {{16382, 2}, {16383, 2}}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    M.FreeVectors(0, XLS_MMU_BLOCKROWS - 1);
    for (const auto& [pos, code] : c.Items) Put(0, pos, code, static_cast<uint8_t>(pos));
    if (c.RowBehind) {
      // Row headers made ahead of their cells, as a reader gets them.
      M.NewVector(1);
      M.NewVector(2);
    }
    bool first = true;
    for (const auto& [pos, code] : c.Items) {
      uint8_t* p;
      if (first) {
        p = M.AllocMem(1, pos, code);
        first = false;
      } else {
        ASSERT_TRUE(M.CanAppend(1, pos)) << pos;
        p = M.Append(pos, code);
      }
      std::memset(p, static_cast<uint8_t>(pos), static_cast<size_t>(M.XLateSize(code)));
    }
    const TVec alloc = Vec(0), append = Vec(1);
    EXPECT_EQ(append.Count, alloc.Count);
    EXPECT_EQ(append.EqOffs, alloc.EqOffs);
    EXPECT_EQ(append.Runs, alloc.Runs);
    EXPECT_TRUE(append.HeaderKept);
    Walk();
  }
}

TEST_F(MMU, AllocInsideARowRewritesItAndKeepsTheHeader) {
  Put(0, 0, 2, 0xAA);
  Put(0, 5, 8, 0xBB);
  // Into the gap, and over an item of another code.
  Put(0, 3, 2, 0xCC);
  Put(0, 5, 2, 0xDD);
  const TVec v = Vec(0);
  EXPECT_TRUE(v.HeaderKept);
  EXPECT_EQ(v.Count, 6);
  EXPECT_EQ(v.Runs, TBytes({0x01, 0x02, 0xAA, 0x82, 0x01, 0x02, 0xCC, 0x81, 0x01, 0x02, 0xDD}));
  Walk();
}

TEST_F(MMU, OverwriteOfTheSameCodeIsInPlace) {
  Put(0, 0, 8, 1);
  Put(0, 1, 8, 2);
  Put(0, 2, 2, 3);
  uint8_t xl = 0;
  uint8_t* before = M.GetMem(0, 1, xl);
  const uint32_t gen = M.Generation();
  EXPECT_EQ(M.AllocMem(0, 1, 8), before);
  EXPECT_EQ(M.Generation(), gen);
  // Another code rebuilds and changes the generation.
  M.AllocMem(0, 1, 3);
  EXPECT_NE(M.Generation(), gen);
  // An extended item of the same code and size is in place too.
  PutEx(0, 4, 20, 9, 0x55);
  uint8_t* ex = M.GetMem(0, 4, xl);
  EXPECT_EQ(xl, 20 | 0x80);
  EXPECT_EQ(M.AllocMemEx(0, 4, 20, 9), ex);
  EXPECT_NE(M.AllocMemEx(0, 4, 20, 10), nullptr);
  Walk();
}

TEST_F(MMU, ExtendedItemsNeverJoinARun) {
  PutEx(0, 0, 20, 3, 0x01);
  PutEx(0, 1, 20, 2, 0x02);
  EXPECT_EQ(Vec(0).Runs, TBytes({0x01, 0x94, 3, 0, 1, 1, 1, 0x01, 0x94, 2, 0, 2, 2}));
  EXPECT_EQ(Vec(0).EqOffs, 12 + 7);
  Walk();
}

TEST_F(MMU, RebuildOverAGapOf127NeedsExactlyTheBytesWritten) {
  // Items at 0 and 128: one gap byte for 127 positions. Storing extended
  // items inside the row rewrites it and must meet its exact size.
  Put(0, 0, 2, 1);
  Put(0, 128, 2, 2);
  EXPECT_NO_THROW(PutEx(0, 0, 21, 5, 7));
  EXPECT_NO_THROW(PutEx(0, 254, 21, 1, 8));
  EXPECT_NO_THROW(PutEx(0, 127 * 3 + 1, 22, 0, 0));
  EXPECT_NO_THROW(PutEx(0, 200, 21, 4, 9));
  Walk();
  // Every item reads back with its code, size and bytes, and the gaps hold
  // none.
  struct TItem {
    int32_t Item;
    uint8_t Code;
    int32_t Size;  // -1: a normal item of one byte
    uint8_t Fill;
  };
  for (const TItem& it : {TItem{0, 21, 5, 7}, TItem{128, 2, -1, 2}, TItem{200, 21, 4, 9}, TItem{254, 21, 1, 8},
                          TItem{127 * 3 + 1, 22, 0, 0}}) {
    SCOPED_TRACE(it.Item);
    uint8_t xl = 0;
    const uint8_t* p = M.GetMem(0, it.Item, xl);
    ASSERT_NE(p, nullptr);
    if (it.Size < 0) {
      EXPECT_EQ(xl, it.Code);
      EXPECT_EQ(*p, it.Fill);
      continue;
    }
    EXPECT_EQ(xl, it.Code | 0x80);
    uint16_t size;
    std::memcpy(&size, p, 2);
    ASSERT_EQ(size, it.Size);
    EXPECT_EQ(TBytes(p + 2, p + 2 + size), TBytes(size, it.Fill));
  }
  for (const int32_t empty : {1, 127, 129, 253, 255, 127 * 3, 127 * 3 + 2}) {
    uint8_t xl = 0;
    EXPECT_EQ(M.GetMem(0, empty, xl), nullptr) << empty;
  }
}

TEST_F(MMU, FreeingItems) {
  Put(0, 0, 2, 1);
  Put(0, 5, 2, 2);
  Put(0, 10, 2, 3);
  M.FreeMem(0, 10);  // the last item: ItemCount drops to the new last one
  EXPECT_EQ(Vec(0).Count, 6);
  M.FreeMem(0, 7);  // nothing there
  EXPECT_EQ(Vec(0).Count, 6);
  M.FreeMem(0, 0);
  EXPECT_EQ(Vec(0).Runs, TBytes({0x85, 0x01, 0x02, 0x02}));
  M.FreeMem(0, 5);  // the only item: the vector goes with its header
  EXPECT_EQ(M.GetItemsHeader(0), nullptr);
  EXPECT_EQ(B.MemSize, 0);
  Walk();
}

TEST_F(MMU, InsertingAndMovingPositions) {
  Put(0, 2, 2, 1);
  Put(0, 9, 2, 2);
  // Moving left over an empty column keeps the last item.
  M.MoveMem(0, 5, 4);
  EXPECT_EQ(Vec(0).Count, 9);
  uint8_t xl;
  ASSERT_NE(M.GetMem(0, 8, xl), nullptr);
  EXPECT_EQ(*M.GetMem(0, 8, xl), 2);
  // Moving onto the first item drops it.
  M.MoveMem(0, 8, 2);
  EXPECT_EQ(Vec(0).Runs, TBytes({0x82, 0x01, 0x02, 0x02}));
  // Nothing after the source: the positions from the destination on go.
  Put(0, 5, 2, 3);
  M.MoveMem(0, 9, 4);
  EXPECT_EQ(Vec(0).Count, 3);
  // Inserting.
  M.InsertEmpty(0, 0, 10);
  EXPECT_EQ(Vec(0).Runs, TBytes({0x8C, 0x01, 0x02, 0x02}));
  M.InsertEmpty(0, 12, 5);  // at the last item
  EXPECT_EQ(Vec(0).Count, 18);
  M.InsertEmpty(0, 18, 5);  // past the end: nothing
  EXPECT_EQ(Vec(0).Count, 18);
  Walk();
}

TEST_F(MMU, InsertingPastTheLastPositionDropsItems) {
  Put(0, 16380, 2, 1);
  Put(0, 16383, 2, 2);
  M.InsertEmpty(0, 16381, 2);
  EXPECT_EQ(Vec(0).Count, 16381);
  M.InsertEmpty(0, 0, 16384);
  EXPECT_EQ(M.GetItemsHeader(0), nullptr);
  Walk();
}

TEST_F(MMU, FindAndFindNext) {
  Put(0, 5, 2, 1);
  Put(0, 400, 2, 2);
  TXLSMMUVectorIterator it(&M);
  it.Clear(M.GetVector(0));
  // Inside a gap the asked position moves to the end of the gap run that
  // holds it (a gap of 394 is four runs: three of 127 and one of 13).
  int32_t item = 200;
  EXPECT_FALSE(it.Find(item));
  EXPECT_EQ(item, 259);
  item = 390;
  EXPECT_FALSE(it.Find(item));
  EXPECT_EQ(item, 399);
  item = 0;
  ASSERT_TRUE(it.FindNext(item));
  EXPECT_EQ(item, 5);
  ++item;
  ASSERT_TRUE(it.FindNext(item));
  EXPECT_EQ(item, 400);
  EXPECT_EQ(*it.ResItem(), 2);
  ++item;
  EXPECT_FALSE(it.FindNext(item));
  item = -3;
  EXPECT_FALSE(it.Find(item));
}

TEST_F(MMU, VectorsAndTheirSearch) {
  Put(10, 0, 2, 1);
  Put(250, 3, 2, 2);
  M.NewVector(100);  // a header without items
  int32_t v = 200;
  EXPECT_NE(M.GetNextVector(v), nullptr);
  EXPECT_EQ(v, 250);
  v = 251;
  EXPECT_EQ(M.GetNextVector(v), nullptr);
  EXPECT_EQ(v, -1);
  uint8_t xl;
  EXPECT_EQ(M.GetMem(11, 0, xl), nullptr);  // no vector: invisible
  int32_t minV, maxV, minI, maxI;
  M.CalcDimensions(minV, maxV, minI, maxI);
  EXPECT_EQ(minV, 10);
  EXPECT_EQ(maxV, 250);
  EXPECT_EQ(minI, 0);
  EXPECT_EQ(maxI, 3);
  // Moves and copies keep the vectors intact.
  M.MoveVector(10, 12);
  EXPECT_EQ(M.GetItemsHeader(10), nullptr);
  EXPECT_NE(M.GetMem(12, 0, xl), nullptr);
  const TBytes copy = M.CopyVector(250);
  M.InsertVector(11, copy.data());
  EXPECT_EQ(M.CopyVector(11), copy);
  M.InsertVector(11, nullptr);
  EXPECT_EQ(M.GetItemsHeader(11), nullptr);
  M.FreeVectors(0, 255);
  EXPECT_EQ(B.MemSize, 0);
  EXPECT_EQ(B.Memory, nullptr);
  Walk();
}

TEST_F(MMU, WalkListsAndFindsFaults) {
  Put(0, 1, 2, 0x42);
  TStringList list;
  ASSERT_TRUE(M.WalkVectors(&list, 256));
  std::vector<std::string> lines;
  for (int32_t i = 0; i < list.Count(); ++i) lines.push_back(U8(list[i]));
  EXPECT_EQ(lines, (std::vector<std::string>{"Vector #256 =========================", "Vect hdr: Cont=2, EqOffs=000D",
                                             "[000C] Item #0: Empty", "[000D] Item #1: XLate=2, Size=1", "010242"}));

  struct TFault {
    size_t Offset;
    uint8_t Value;
    const char* Message;
  };
  const TFault faults[] = {
      {0, 0x05, "Memory size error"},         // ItemCount beyond the runs
      {0, 0x01, "Item count error"},          // runs cover more than ItemCount
      {1, 0x50, "Invalid item count in vector"},
      {2, 0x0C, "Memory size error"},         // EqOffs not at the last run
      {14, 0x05, "Invalid XLate byte"},       // a code without a size
      {13, 0x03, "Memory size error"},        // a run longer than the vector
  };
  for (const TFault& f : faults) {
    SCOPED_TRACE(f.Message);
    const uint8_t old = B.Memory[f.Offset];
    B.Memory[f.Offset] = f.Value;
    TStringList report;
    EXPECT_FALSE(M.WalkVectors(&report, 0));
    EXPECT_EQ(U8(report[report.Count() - 1]), f.Message);
    EXPECT_THROW(M.WalkVectors(nullptr, 0), EXLSMMUError);
    B.Memory[f.Offset] = old;
  }
  Walk();
  // Two vectors claiming the same bytes.
  Put(1, 0, 2, 1);
  const int32_t saved = B.VectorsOffs[1];
  B.VectorsOffs[1] = B.VectorsOffs[0];
  TStringList report;
  EXPECT_FALSE(M.WalkVectors(&report, 0));
  EXPECT_EQ(U8(report[report.Count() - 1]), "Block memory error");
  B.VectorsOffs[1] = saved;
  Walk();
}

TEST_F(MMU, RefusedArguments) {
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { M.SetXLate(256, 1); }), "Index out of range");
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { M.SetXLate(-1, 1); }), "Index out of range");
  Put(0, 0, 2, 1);
  const TBytes before = M.CopyVector(0);
  EXPECT_THROW(M.AllocMemEx(0, 1, 20, 0x10000), EXLSMMUError);
  EXPECT_THROW(M.AllocMem(0, 16384, 2), EXLSMMUError);
  EXPECT_THROW(M.AllocMem(0, -1, 2), EXLSMMUError);
  EXPECT_THROW(M.AllocMem(256, 0, 2), EXLSMMUError);
  EXPECT_THROW(M.GetVector(-1), EXLSMMUError);
  EXPECT_THROW(M.FreeVector(300), EXLSMMUError);
  EXPECT_THROW(M.MoveVector(0, 256), EXLSMMUError);
  TXLSMMUBlockManager none;
  none.SetXLate(2, 1);
  EXPECT_THROW(none.AllocMem(0, 0, 2), EXLSMMUError);
  EXPECT_EQ(none.GetVector(0), nullptr);
  EXPECT_EQ(M.CopyVector(0), before);
}

// Random edits of the vectors of one block against a map of positions.
TEST_F(MMU, RandomEditsAgreeWithAModel) {
  std::mt19937 rng(7);
  constexpr int32_t kVectors = 12;
  std::map<int32_t, TBytes> model[kVectors];  // position -> code byte + item bytes
  const uint8_t codes[] = {2, 3, 8, 72};
  const auto pos = [&] {
    const uint32_t r = rng() % 100;
    return static_cast<int32_t>(r < 80 ? rng() % 300 : r < 95 ? rng() % 2000 : 16384 - 1 - rng() % 200);
  };
  for (int32_t step = 0; step < 20000; ++step) {
    const int32_t vec = static_cast<int32_t>(rng() % kVectors);
    std::map<int32_t, TBytes>& items = model[vec];
    const uint32_t op = rng() % 100;
    if (op < 45) {
      const uint8_t code = codes[rng() % 4];
      const int32_t p = pos();
      const uint8_t fill = static_cast<uint8_t>(rng());
      Put(vec, p, code, fill);
      items[p] = MMUCat({{code}, Fill(static_cast<size_t>(M.XLateSize(code)), fill)});
    } else if (op < 55) {
      const int32_t p = pos();
      const int32_t size = static_cast<int32_t>(rng() % 40);
      const uint8_t fill = static_cast<uint8_t>(rng());
      PutEx(vec, p, 21, size, fill);
      items[p] = MMUCat({{0x95, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)},
                      Fill(static_cast<size_t>(size), fill)});
    } else if (op < 80) {
      const int32_t a = pos();
      const int32_t b = a + static_cast<int32_t>(rng() % 5);
      if (M.GetVector(vec)) M.VectManager().FreeMem(a, b);
      items.erase(items.lower_bound(a), items.upper_bound(b));
    } else if (op < 90) {
      const int32_t at = pos();
      const int32_t count = 1 + static_cast<int32_t>(rng() % 50);
      M.InsertEmpty(vec, at, count);
      std::map<int32_t, TBytes> next;
      for (auto& [p, val] : items) {
        if (p < at)
          next[p] = val;
        else if (p + count < 16384)
          next[p + count] = val;
      }
      items.swap(next);
    } else {
      const int32_t dest = pos();
      const int32_t src = dest + 1 + static_cast<int32_t>(rng() % 60);
      M.MoveMem(vec, src, dest);
      std::map<int32_t, TBytes> next;
      for (auto& [p, val] : items) {
        if (p < dest)
          next[p] = val;
        else if (p >= src)
          next[p - (src - dest)] = val;
      }
      items.swap(next);
    }
    if (step % 1000 == 0 || step == 19999) {
      ASSERT_TRUE(M.WalkVectors(nullptr, 0)) << step;
      // Every vector holds exactly the model's items, found by FindNext.
      for (int32_t v = 0; v < kVectors; ++v) {
        std::vector<std::pair<int32_t, TBytes>> found;
        if (M.GetVector(v)) {
          int32_t item = 0;
          uint8_t xl = 0;
          while (uint8_t* p = M.GetNextItem(item, xl)) {
            const size_t size = (xl & 0x80) ? 2u + (p[0] | p[1] << 8) : static_cast<size_t>(M.XLateSize(xl));
            found.emplace_back(item, MMUCat({{xl}, TBytes(p, p + size)}));
            ++item;
          }
        }
        const std::vector<std::pair<int32_t, TBytes>> want(model[v].begin(), model[v].end());
        ASSERT_EQ(found, want) << "vector " << v << " step " << step;
        if (!want.empty()) {
          EXPECT_EQ(M.VectManager().ItemCount(), want.back().first + 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace xls
