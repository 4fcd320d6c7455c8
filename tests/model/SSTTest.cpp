#include "workbook/model/Xc12DataSST.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/Unicode.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

using test::MessageOf;

std::u16string Repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// The bytes of an entry from offset 0 up to (not including) AEnd.
std::vector<uint8_t> EntryBytes(const TXLSString* AEntry, size_t AEnd) {
  const auto* p = reinterpret_cast<const uint8_t*>(AEntry);
  return {p, p + AEnd};
}

std::vector<uint8_t> PointerBytes(const TXc12Font* AFont) {
  std::vector<uint8_t> bytes(sizeof(AFont));
  std::memcpy(bytes.data(), &AFont, sizeof(AFont));
  return bytes;
}

class SST : public ::testing::Test {
protected:
  TXc12DataStyleSheet FSheet;
  TXc12DataSST FSST{&FSheet};

  int32_t Refs(int32_t AIndex) const { return static_cast<int32_t>(FSST.Items(AIndex)->RefCount); }
};

// ---- Entries ------------------------------------------------------------------

TEST_F(SST, EntryLayoutOfThePlainForms) {
  struct TCase {
    const char* Name;
    std::u16string Text;
    bool Compress;
    std::vector<uint8_t> Bytes;  // from offset 0
  };
  const TCase cases[] = {
      {"empty text", u"", true, {0, 0, 0, 0, 0, 0, 0}},
      {"8-bit", u"Ab", true, {0, 0, 0, 0, 2, 0, 0, 'A', 'b'}},
      {"Latin-1 stays 8-bit", u"\u00E9\u00FF", true, {0, 0, 0, 0, 2, 0, 0, 0xE9, 0xFF}},
      {"one character at 256", u"a\u0100", true, {0, 0, 0, 0, 2, 0, 1, 'a', 0, 0x00, 0x01}},
      {"compression off", u"Ab", false, {0, 0, 0, 0, 2, 0, 1, 'A', 0, 'b', 0}},
      {"compression off, empty", u"", false, {0, 0, 0, 0, 0, 0, 1}},
      {"surrogate pair", u"\U0001F600", true, {0, 0, 0, 0, 2, 0, 1, 0x3D, 0xD8, 0x00, 0xDE}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FSST.SetCompressStrings(c.Compress);
    for (int form = 0; form < 2; ++form) {
      const int32_t at = form == 0 ? FSST.AddString(c.Text) : FSST.FileAddString(c.Text);
      const PXLSString entry = FSST.Items(at);
      EXPECT_EQ(EntryBytes(entry, c.Bytes.size()), c.Bytes);
      EXPECT_EQ(FSST.ItemText(at), c.Text);
      EXPECT_FALSE(FSST.IsFormatted(at));
      EXPECT_EQ(TXc12DataSST::GetFontRunsCount(entry), 0);
      EXPECT_TRUE(TXc12DataSST::GetFontRuns(entry).empty());
    }
    FSST.Clear();
  }
}

TEST_F(SST, EntryLayoutOfTheFormattedForms) {
  TXc12Font* f = FSheet.Fonts().AddLocked();
  const TXc12DynFontRunArray runs{{0, FSheet.Fonts()[0]}, {2, f}};
  struct TCase {
    const char* Name;
    std::u16string Text;
    bool Compress;
    std::vector<uint8_t> Chars;
  };
  const TCase cases[] = {
      {"form 8", u"abc", true, {8, 0, 2, 0, 'a', 'b', 'c'}},
      {"form 9", u"ab\u20AC", true, {9, 0, 2, 0, 'a', 0, 'b', 0, 0xAC, 0x20}},
      {"form 9 when not compressing", u"abc", false, {9, 0, 2, 0, 'a', 0, 'b', 0, 'c', 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FSST.SetCompressStrings(c.Compress);
    const int32_t at = FSST.AddFormattedString(c.Text, runs);
    const PXLSString entry = FSST.Items(at);
    std::vector<uint8_t> expected{0, 0, 0, 0, 3, 0};
    expected.insert(expected.end(), c.Chars.begin(), c.Chars.end());
    // The runs right after the characters: Index (32-bit), then the font.
    for (const TXc12FontRun& run : runs) {
      for (int i = 0; i < 4; ++i) expected.push_back(static_cast<uint8_t>(run.Index >> (8 * i)));
      const std::vector<uint8_t> font = PointerBytes(run.Font);
      expected.insert(expected.end(), font.begin(), font.end());
    }
    std::vector<uint8_t> actual = EntryBytes(entry, expected.size());
    actual[7] = expected[7];  // the pad byte holds nothing
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(FSST.ItemText(at), c.Text);
    EXPECT_TRUE(FSST.IsFormatted(at));
    EXPECT_EQ(TXc12DataSST::GetFontRunsCount(entry), 2);
    const TXc12DynFontRunArray back = TXc12DataSST::GetFontRuns(entry);
    ASSERT_EQ(back.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(back[i].Index, runs[i].Index);
      EXPECT_EQ(back[i].Font, runs[i].Font);
    }
  }
}

// Entries of the forms the table never makes itself, built by hand.
class THandEntry {
public:
  THandEntry(uint8_t AOptions, std::vector<uint8_t> AData) : FBytes(7 + AData.size() + 8) {
    FBytes[4] = 3;  // Len 3
    FBytes[6] = AOptions;
    std::copy(AData.begin(), AData.end(), FBytes.begin() + 7);
  }
  const TXLSString* Entry() {
    if (FEntry == nullptr) {
      FEntry.reset(static_cast<TXLSString*>(::operator new(FBytes.size())));
      std::memcpy(FEntry.get(), FBytes.data(), FBytes.size());
    }
    return FEntry.get();
  }

private:
  struct TFree {
    void operator()(TXLSString* p) const { ::operator delete(p); }
  };
  std::vector<uint8_t> FBytes;
  std::unique_ptr<TXLSString, TFree> FEntry;
};

std::vector<uint8_t> RunBytes(int32_t AIndex, const TXc12Font* AFont) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(AIndex >> (8 * i)));
  const std::vector<uint8_t> font = PointerBytes(AFont);
  bytes.insert(bytes.end(), font.begin(), font.end());
  return bytes;
}

std::vector<uint8_t> Concat(std::vector<std::vector<uint8_t>> AParts) {
  std::vector<uint8_t> all;
  for (const auto& p : AParts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(SST, EveryListedFormIsRead) {
  TXc12Font* f = FSheet.Fonts().AddLocked();
  const std::vector<uint8_t> ext5{0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  const std::vector<uint8_t> narrow{'x', 0xE9, 'z'};
  const std::vector<uint8_t> wide{'x', 0, 0x00, 0x01, 'z', 0};
  const std::vector<uint8_t> runs = Concat({RunBytes(0, f), RunBytes(2, nullptr)});
  struct TCase {
    uint8_t Options;
    std::vector<uint8_t> Data;  // from offset 7
    std::u16string Text;
    bool Runs;
  };
  const TCase cases[] = {
      {0, narrow, u"x\u00E9z", false},
      {1, wide, u"x\u0100z", false},
      {4, Concat({ext5, narrow}), u"x\u00E9z", false},
      {5, Concat({ext5, wide}), u"x\u0100z", false},
      {8, Concat({{0, 2, 0}, narrow, runs}), u"x\u00E9z", true},
      {9, Concat({{0, 2, 0}, wide, runs}), u"x\u0100z", true},
      {12, Concat({{0, 2, 0}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, narrow, runs}), u"x\u00E9z", true},
      {13, Concat({{0, 2, 0}, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}, wide, runs}), u"x\u0100z", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Options));
    THandEntry hand(c.Options, c.Data);
    EXPECT_EQ(TXc12DataSST::GetText(hand.Entry()), c.Text);
    EXPECT_EQ(TXc12DataSST::GetFontRunsCount(hand.Entry()), c.Runs ? 2 : 0);
    const TXc12DynFontRunArray back = TXc12DataSST::GetFontRuns(hand.Entry());
    ASSERT_EQ(back.size(), c.Runs ? 2u : 0u);
    if (c.Runs) {
      EXPECT_EQ(back[0].Index, 0);
      EXPECT_EQ(back[0].Font, f);
      EXPECT_EQ(back[1].Index, 2);
      EXPECT_EQ(back[1].Font, nullptr);
    }
  }
  for (int options : {2, 3, 6, 7, 10, 11, 14, 15, 16, 0x80, 0xFF}) {
    SCOPED_TRACE(options);
    THandEntry hand(static_cast<uint8_t>(options), Concat({{0, 2, 0}, wide, runs}));
    EXPECT_EQ(MessageOf<ESSTError>([&] { TXc12DataSST::GetText(hand.Entry()); }), "SST: Unhandled string type.");
    if ((options & 8) != 0) {
      EXPECT_EQ(MessageOf<ESSTError>([&] { TXc12DataSST::GetFontRuns(hand.Entry()); }),
                "SST: Unhandled string type.");
    }
  }
  EXPECT_EQ(TXc12DataSST::GetText(nullptr), u"");
  EXPECT_EQ(TXc12DataSST::GetFontRunsCount(nullptr), 0);
}

// Every 8-bit code reads back as the UTF-16 unit of the same value: the
// bytes are Latin-1, not the system's code page.
TEST_F(SST, EightBitCharactersAreLatin1) {
  std::vector<uint8_t> all(256);
  std::u16string wide(256, u'\0');
  for (int i = 0; i < 256; ++i) {
    all[i] = static_cast<uint8_t>(i);
    wide[i] = static_cast<char16_t>(i);
  }
  const int32_t raw = FSST.AddRawString(256, all.data());
  EXPECT_EQ(FSST.ItemText(raw), wide);
  // The hash, first built now, finds the raw entry.
  EXPECT_EQ(FSST.AddString(wide), raw);
  FSST.SetCompressStrings(false);
  const int32_t added = FSST.AddString(wide + u"!");
  FSST.SetCompressStrings(true);
  const int32_t narrow = FSST.AddString(wide + u"?");
  EXPECT_EQ(FSST.Items(added)->Options, 1);
  EXPECT_EQ(FSST.Items(narrow)->Options, 0);
  const auto chars = [](const std::vector<uint8_t>& AEntry) {
    return std::vector<uint8_t>(AEntry.begin() + 7, AEntry.end());
  };
  EXPECT_EQ(chars(EntryBytes(FSST.Items(narrow), 7 + 256)), all);
  EXPECT_EQ(chars(EntryBytes(FSST.Items(raw), 7 + 256)), all);
  EXPECT_EQ(FSST.ItemText(added).substr(0, 256), FSST.ItemText(narrow).substr(0, 256));
  EXPECT_EQ(FSST.ItemText(FSST.AddString(u"caf\u00E9")), u"caf\u00E9");
}

// 8-bit texts are widened eight units at a time: every length around a
// block's edge reads back whole, each unit in its place (Latin-1 above 0x7F
// among them), in the plain and the formatted 8-bit form.
TEST_F(SST, EightBitTextsOfEveryLengthAroundABlockReadBackWhole) {
  const TXc12DynFontRunArray runs{{0, FSheet.Fonts()[0]}};
  for (const size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 24, 25, 63, 64, 65, 300}) {
    SCOPED_TRACE(length);
    std::u16string text;
    for (size_t i = 0; i < length; ++i) text += static_cast<char16_t>(0x21 + (i * 37) % 0xDE);
    const int32_t plain = FSST.FileAddString(text);
    EXPECT_EQ(FSST.Items(plain)->Options, 0);
    EXPECT_EQ(FSST.ItemText(plain), text);
    if (length == 0) continue;
    const int32_t formatted = FSST.AddFormattedString(text, runs);
    EXPECT_EQ(FSST.Items(formatted)->Options, 8);
    EXPECT_EQ(TXc12DataSST::GetText(FSST.Items(formatted)), text);
  }
}

// ---- Adding, using and releasing ----------------------------------------------

TEST_F(SST, AddStringFindsAnEqualTextAndCountsNothing) {
  EXPECT_EQ(FSST.AddString(u"abc"), 0);
  EXPECT_EQ(FSST.AddString(u"ABC"), 1);  // case matters
  EXPECT_EQ(Refs(0), 0);
  EXPECT_EQ(FSST.AddString(u"abc"), 0);
  EXPECT_EQ(Refs(0), 0);
  FSST.UsesString(0);
  FSST.UsesString(0);
  EXPECT_EQ(FSST.AddString(u"abc"), 0);
  EXPECT_EQ(Refs(0), 2);
  EXPECT_EQ(FSST.TotalCount(), 2);
  EXPECT_EQ(FSST.AddString(u""), 2);
  EXPECT_EQ(FSST.AddString(u""), 2);
}

// The model holds unescaped text: nothing that looks like an XML escape is
// changed, in either mode.
TEST_F(SST, TextsAreStoredAsGivenInBothModes) {
  for (bool excel97 : {false, true}) {
    SCOPED_TRACE(excel97);
    FSST.SetIsExcel97(excel97);
    EXPECT_EQ(FSST.IsExcel97(), excel97);
    for (const std::u16string& text : {std::u16string(u"a_x0041_b"), std::u16string(u"_x41_"),
                                       std::u16string(u"_x005F_x0041_"), std::u16string(u"_x00G1_")}) {
      const int32_t at = FSST.AddString(text);
      EXPECT_EQ(FSST.ItemText(at), text);
      EXPECT_EQ(FSST.AddString(text), at);
    }
  }
  EXPECT_EQ(FSST.TotalCount(), 4);
}

TEST_F(SST, ReleasingFreesSlotsThatTheNextAddFills) {
  for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e"}) FSST.UsesString(FSST.AddString(t));
  FSST.UsesString(2);
  FSST.ReleaseString(2);  // still one use
  EXPECT_EQ(FSST.ItemText(2), u"c");
  FSST.ReleaseString(1);
  FSST.ReleaseString(3);
  EXPECT_EQ(FSST.Items(1), nullptr);
  EXPECT_EQ(FSST[3], nullptr);
  EXPECT_FALSE(FSST.IsFormatted(1));
  EXPECT_EQ(FSST.ItemText(1), u"");
  EXPECT_EQ(FSST.TotalCount(), 5);
  FSST.ReleaseString(4);  // the last slot: the count drops
  EXPECT_EQ(FSST.TotalCount(), 4);
  FSST.ReleaseString(1);  // a freed slot: nothing
  EXPECT_EQ(FSST.AddString(u"b"), 1);  // the lowest freed slot, not the old text
  EXPECT_EQ(FSST.AddString(u"x"), 3);
  EXPECT_EQ(FSST.AddString(u"y"), 4);
  EXPECT_EQ(FSST.AddString(u"d"), 5);  // "d" went with its slot
  EXPECT_EQ(FSST.AddString(u"c"), 2);
  // An entry nobody used goes at its first release.
  FSST.ReleaseString(5);
  EXPECT_EQ(FSST.TotalCount(), 5);
  // Releasing down from the end leaves freed slots below the count, which
  // are reused lowest first.
  FSST.ReleaseString(3);
  FSST.ReleaseString(4);
  EXPECT_EQ(FSST.TotalCount(), 4);
  EXPECT_EQ(FSST.AddString(u"p"), 3);
  EXPECT_EQ(FSST.AddString(u"q"), 4);
  // File adds append and never take a freed slot.
  FSST.ReleaseString(0);
  EXPECT_EQ(FSST.FileAddString(u"r"), 5);
  EXPECT_EQ(FSST.AddString(u"s"), 0);
}

TEST_F(SST, Errors) {
  FSST.AddString(u"a");
  FSST.AddString(u"b");
  FSST.UsesString(0);
  FSST.ReleaseString(0);
  for (int32_t bad : {-1, 2, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(MessageOf<EListError>([&] { FSST.Items(bad); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { FSST.ItemText(bad); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { FSST.IsFormatted(bad); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { FSST.UsesString(bad); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { FSST.ReleaseString(bad); }), "Index out of range");
  }
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.UsesString(0); }), "SST String is Nil");
  EXPECT_NO_THROW(FSST.ReleaseString(0));
}

// A text read more than once from a file is held more than once; releasing
// any of them must leave the others found, and never answer a freed slot.
TEST_F(SST, DuplicateTextsFromAFile) {
  std::vector<int32_t> order{0, 2, 3};
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    FSST.Clear();
    const char16_t x16[] = u"x";
    EXPECT_EQ(FSST.FileAddString(u"x"), 0);
    EXPECT_EQ(FSST.AddRawString(1, reinterpret_cast<const uint8_t*>("y")), 1);
    EXPECT_EQ(FSST.AddRawString(1, reinterpret_cast<const uint16_t*>(x16)), 2);
    EXPECT_EQ(FSST.FileAddString(u"x"), 3);
    EXPECT_EQ(FSST.FileAddString(u"z"), 4);
    FSST.AfterRead();
    for (int32_t i = 0; i < 5; ++i) FSST.UsesString(i);
    EXPECT_EQ(FSST.AddString(u"x"), 3);  // the last one read
    EXPECT_EQ(FSST.AddString(u"y"), 1);
    std::vector<int32_t> live{0, 2, 3};
    for (int32_t gone : order) {
      FSST.ReleaseString(gone);
      ASSERT_EQ(FSST.Items(gone), nullptr);
      live.erase(std::find(live.begin(), live.end(), gone));
      const int32_t found = FSST.AddString(u"x");
      ASSERT_NE(FSST.Items(found), nullptr) << found;
      if (live.empty()) {
        EXPECT_EQ(found, 0);  // new, in the lowest freed slot
        EXPECT_EQ(FSST.Items(found)->RefCount, 0u);
      } else {
        EXPECT_NE(std::find(live.begin(), live.end(), found), live.end()) << found;
        EXPECT_EQ(FSST.Items(found)->RefCount, 1u);
      }
      EXPECT_EQ(FSST.ItemText(found), u"x");
    }
    EXPECT_EQ(FSST.TotalCount(), 5);
  } while (std::next_permutation(order.begin(), order.end()));
}

// Far more texts than a fixed index would hold in short chains: every one
// stays found through the index's growth, after a file read (texts read
// twice answer the later one) and after half of them went.
TEST_F(SST, ManyTexts) {
  const int32_t count = 150000;
  const auto text = [](int32_t i) { return U16("ISRC" + std::to_string(i % (count - 1000))); };
  for (int32_t i = 0; i < count; ++i) {
    if (i % 3 == 0) {
      const std::u16string t = text(i);
      std::vector<uint16_t> units(t.begin(), t.end());
      FSST.AddRawString(static_cast<int32_t>(units.size()), units.data());
    } else {
      FSST.FileAddString(text(i));
    }
  }
  FSST.AfterRead();
  for (int32_t i = 0; i < count - 1000; ++i)
    ASSERT_EQ(FSST.AddString(text(i)), i < 1000 ? i + count - 1000 : i) << i;  // the later of two equal texts
  for (int32_t i = count - 1; i >= count - 1000; --i) FSST.ReleaseString(i);  // the later copies go
  ASSERT_EQ(FSST.TotalCount(), count - 1000);
  for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(FSST.AddString(text(i)), i);
  for (int32_t i = 0; i < count - 1000; i += 2) FSST.ReleaseString(i);
  for (int32_t i = 1; i < count - 1000; i += 2) ASSERT_EQ(FSST.AddString(text(i)), i);
  for (int32_t i = 0; i < count - 1000; i += 2) ASSERT_EQ(FSST.AddString(text(i) + u"'"), i);
  EXPECT_EQ(FSST.TotalCount(), count - 1000);
}

TEST_F(SST, FormattedAndUnhashedEntries) {
  const TXc12DynFontRunArray runs{{0, FSheet.Fonts()[0]}};
  EXPECT_EQ(FSST.AddFormattedString(u"abc", runs), 0);
  EXPECT_EQ(FSST.AddString(u"abc"), 1);  // formatted entries are never found
  FSST.AfterRead();
  EXPECT_EQ(FSST.AddString(u"abc"), 1);
  EXPECT_TRUE(FSST.IsFormatted(0));
  EXPECT_FALSE(FSST.IsFormatted(1));
  // A file add after the hash was built stays unhashed until AfterRead.
  EXPECT_EQ(FSST.FileAddString(u"def"), 2);
  EXPECT_EQ(FSST.AddString(u"def"), 3);
  FSST.AfterRead();
  EXPECT_EQ(FSST.AddString(u"def"), 3);
  // So does one added after a read but before the next lookup, even when
  // the slot count fell in between.
  FSST.AfterRead();
  FSST.ReleaseString(3);
  EXPECT_EQ(FSST.FileAddString(u"ghi"), 3);
  EXPECT_EQ(FSST.AddString(u"ghi"), 4);
  EXPECT_EQ(FSST.AddString(u"def"), 2);
  // After Clear the hash is rebuilt from nothing.
  FSST.Clear();
  EXPECT_EQ(FSST.TotalCount(), 0);
  EXPECT_EQ(FSST.AddString(u"def"), 0);
  EXPECT_EQ(FSST.AddString(u"abc"), 1);
}

TEST_F(SST, RawStringsKeepEveryCharacter) {
  const uint8_t bytes[] = {'A', 13, 10, 9, 'B', 0, 31, 127};
  const int32_t narrow = FSST.AddRawString(8, bytes);
  EXPECT_EQ(FSST.ItemText(narrow), std::u16string(u"A\r\n\tB\0\x1F\x7F", 8));
  EXPECT_EQ(FSST.Items(narrow)->Options, 0);
  const uint16_t units[] = {'A', 13, 10, 9, 'B', 0, 0xD800, 0xFFFF};
  const int32_t wide = FSST.AddRawString(8, units);
  EXPECT_EQ(FSST.ItemText(wide), std::u16string(u"A\r\n\tB\0\xD800\xFFFF", 8));
  EXPECT_EQ(FSST.Items(wide)->Options, 1);
  // The raw forms do not depend on compression.
  FSST.SetCompressStrings(false);
  EXPECT_EQ(FSST.Items(FSST.AddRawString(1, bytes))->Options, 0);
  FSST.SetCompressStrings(true);
  EXPECT_EQ(FSST.Items(FSST.AddRawString(1, units))->Options, 1);
  EXPECT_EQ(FSST.ItemText(FSST.AddRawString(0, static_cast<const uint8_t*>(nullptr))), u"");
  EXPECT_EQ(FSST.ItemText(FSST.AddRawString(0, static_cast<const uint16_t*>(nullptr))), u"");
  // Control characters survive the other adds too.
  EXPECT_EQ(FSST.ItemText(FSST.AddString(u"a\tb\r\nc")), u"a\tb\r\nc");
  EXPECT_EQ(FSST.ItemText(FSST.FileAddString(u"a\tb\r\nc")), u"a\tb\r\nc");
}

TEST_F(SST, RawStringsFromRandomBytes) {
  std::mt19937 rng(20240604);
  for (int round = 0; round < 2000; ++round) {
    const int32_t len = round % 100 == 0 ? kXLSStringMaxLen - static_cast<int32_t>(rng() % 3)
                                          : static_cast<int32_t>(rng() % 300);
    std::vector<uint8_t> bytes(static_cast<size_t>(len));
    std::vector<uint16_t> units(static_cast<size_t>(len));
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    for (auto& u : units) u = static_cast<uint16_t>(rng());
    const int32_t n = FSST.AddRawString(len, bytes.data());
    const int32_t w = FSST.AddRawString(len, units.data());
    const std::u16string narrowText = FSST.ItemText(n), wideText = FSST.ItemText(w);
    ASSERT_EQ(narrowText.size(), static_cast<size_t>(len));
    ASSERT_EQ(wideText.size(), static_cast<size_t>(len));
    for (int32_t i = 0; i < len; ++i) {
      ASSERT_EQ(narrowText[i], bytes[i]);
      ASSERT_EQ(wideText[i], units[i]);
    }
    EXPECT_EQ(FSST.Items(n)->Len, len);
    FSST.ReleaseString(w);
    FSST.ReleaseString(n);
  }
  EXPECT_EQ(FSST.TotalCount(), 0);
}

TEST_F(SST, OverlongTextsAndRunListsAreRefused) {
  FSST.AddString(u"keep");
  const std::u16string longest = Repeat(u'x', 65535), tooLong = Repeat(u'y', 65536);
  const std::u16string tooLongWide = Repeat(u'\u0100', 65536);
  TXc12Font* f = FSheet.Fonts().Add();
  FSheet.XFEditor().UseFont(f);
  const TXc12DynFontRunArray oneRun{{0, f}};
  const TXc12DynFontRunArray tooManyRuns(65536, TXc12FontRun{0, f});
  const char* textTooLong = "SST: Text is longer than 65535 characters.";
  const std::vector<uint8_t> bytes(70000, 'z');
  const std::vector<uint16_t> units(70000, 'z');
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddString(tooLong); }), textTooLong);
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddString(tooLongWide); }), textTooLong);
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.FileAddString(tooLong); }), textTooLong);
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddFormattedString(tooLong, oneRun); }), textTooLong);
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddFormattedString(u"abc", tooManyRuns); }),
            "SST: More than 65535 font runs in a string.");
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddRawString(65536, bytes.data()); }), textTooLong);
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddRawString(65536, units.data()); }), textTooLong);
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddRawString(-1, bytes.data()); }), "SST: Invalid raw string.");
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddRawString(3, static_cast<const uint8_t*>(nullptr)); }),
            "SST: Invalid raw string.");
  EXPECT_EQ(MessageOf<ESSTError>([&] { FSST.AddRawString(3, static_cast<const uint16_t*>(nullptr)); }),
            "SST: Invalid raw string.");
  // Nothing was stored or counted.
  EXPECT_EQ(FSST.TotalCount(), 1);
  EXPECT_EQ(f->RefCount(), 1);
  EXPECT_EQ(FSST.AddString(u"keep"), 0);
  // The largest sizes fit.
  const int32_t big = FSST.AddString(longest);
  EXPECT_EQ(FSST.Items(big)->Len, 65535);
  EXPECT_EQ(FSST.ItemText(big), longest);
  const TXc12DynFontRunArray mostRuns(65535, TXc12FontRun{7, f});
  const int32_t rich = FSST.AddFormattedString(Repeat(u'\u0100', 65535), mostRuns);
  EXPECT_EQ(TXc12DataSST::GetFontRunsCount(FSST.Items(rich)), 65535);
  EXPECT_EQ(TXc12DataSST::GetFontRuns(FSST.Items(rich)).back().Index, 7);
  EXPECT_EQ(f->RefCount(), 1 + 65535);
  FSST.ReleaseString(rich);
  EXPECT_EQ(f->RefCount(), 1);
}

// ---- Font uses of runs -------------------------------------------------------

TEST_F(SST, RunFontsAreCountedOnAddAndReleasedOnFree) {
  TXc12XFEditor& ed = FSheet.XFEditor();
  TXc12Font* loose = FSheet.Fonts().Add();  // used by runs only
  loose->SetSize(30);
  TXc12Font* shared = FSheet.Fonts().Add();  // used by runs of two strings
  shared->SetSize(31);
  // A font a cell format refers to (with no cell using the format).
  ed.BeginEdit(nullptr);
  ed.SetFontSize(32);
  TXc12Font* ofXF = ed.EndEdit()->Font();
  TXc12Font* deflt = FSheet.Fonts()[0];
  const int32_t baseDefault = deflt->RefCount();
  ASSERT_EQ(FSheet.Fonts().Count(), 4);
  ASSERT_EQ(ofXF->RefCount(), 0);

  const int32_t a = FSST.AddFormattedString(u"abcdef", {{0, loose}, {2, shared}, {4, loose}, {5, nullptr}});
  const int32_t b = FSST.AddFormattedString(u"xyz", {{0, shared}, {1, ofXF}, {2, deflt}});
  EXPECT_EQ(loose->RefCount(), 2);
  EXPECT_EQ(shared->RefCount(), 2);
  EXPECT_EQ(ofXF->RefCount(), 1);
  EXPECT_EQ(deflt->RefCount(), baseDefault + 1);
  FSST.UsesString(a);
  FSST.UsesString(a);
  FSST.UsesString(b);

  FSST.ReleaseString(a);  // one use left: nothing released
  EXPECT_EQ(loose->RefCount(), 2);
  FSST.ReleaseString(a);
  EXPECT_EQ(FSST.Items(a), nullptr);
  // The font of runs only went with its last use; the one still used by the
  // other string stayed.
  ASSERT_EQ(FSheet.Fonts().Count(), 3);
  EXPECT_EQ(FSheet.Fonts()[1], shared);
  EXPECT_EQ(shared->RefCount(), 1);
  EXPECT_EQ(shared->Index(), 1);

  FSST.ReleaseString(b);
  // The format's font stays (a format refers to it), the default font is
  // locked; the other font had no other use.
  ASSERT_EQ(FSheet.Fonts().Count(), 2);
  EXPECT_EQ(FSheet.Fonts()[0], deflt);
  EXPECT_EQ(FSheet.Fonts()[1], ofXF);
  EXPECT_EQ(ofXF->RefCount(), 0);
  EXPECT_EQ(deflt->RefCount(), baseDefault);
}

TEST_F(SST, ClearAndDestructionReleaseRunFonts) {
  TXc12Font* f = FSheet.Fonts().AddLocked();
  {
    TXc12DataSST other(&FSheet);
    other.AddFormattedString(u"a", {{0, f}, {0, f}});
    FSST.AddFormattedString(u"b", {{0, f}});
    FSST.UsesString(FSST.AddFormattedString(u"c", {{0, f}}));
    EXPECT_EQ(f->RefCount(), 4);
  }
  EXPECT_EQ(f->RefCount(), 2);
  FSST.Clear();
  EXPECT_EQ(f->RefCount(), 0);
  EXPECT_EQ(FSST.TotalCount(), 0);
  // Without a style sheet nothing is counted either way.
  TXc12DataSST bare(nullptr);
  bare.UsesString(bare.AddFormattedString(u"d", {{0, f}}));
  EXPECT_EQ(f->RefCount(), 0);
  bare.ReleaseString(0);
  EXPECT_EQ(f->RefCount(), 0);
}

// ---- Against a reference model -------------------------------------------------

// Texts added one by one as a sheet of inline strings adds them, most of
// them new, through many doublings of the index: every add answers what a
// map of the plain texts held answers. Among them: a new text added twice
// in a row and again much later, texts equal but for case or a trailing
// blank, the empty text, texts of equal characters with runs (never found,
// never finding) and texts read from a file (found only after the read).
// Room made ahead for the texts (ExpectTexts) changes no answer, whether
// it was too little, far too much or absurd.
TEST_F(SST, ManyNewTextsAgreeWithAMapAcrossGrowth) {
  struct TCase {
    const char* Name;
    int32_t Count;
    bool FileFirst;  // a file read of some of the texts before the adds
    int32_t Expect;  // ExpectTexts(Expect) after ExpectAt adds; 0: none
    int32_t ExpectAt;
  };
  const TCase cases[] = {
      {"a few, inside the first buckets", 11, false, 0, 0},
      {"across every doubling up to 2^17 buckets", 70000, false, 0, 0},
      {"after a file read", 40000, true, 0, 0},
      {"room for too few made ahead", 70000, false, 1000, 0},
      {"room for too few made on the way", 70000, false, 5000, 20000},
      {"room for far too many", 20000, false, 1000000, 100},
      {"room asked for an absurd count", 2000, false, std::numeric_limits<int32_t>::max(), 10},
      {"room made before the index of a file read is built", 40000, true, 100000, 0},
      {"a negative count", 100, false, -5, 0},
      {"slots and buckets past the size of huge pages, room made on the way", 120000, false, 500000, 16384},
  };
  const TXc12DynFontRunArray runs{{0, FSheet.Fonts()[0]}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FSST.Clear();
    std::map<std::u16string, int32_t> plain;
    std::vector<std::u16string> texts;  // by slot
    const auto expectAdd = [&](const std::u16string& AText) {
      const auto it = plain.find(AText);
      const int32_t want = it != plain.end() ? it->second : static_cast<int32_t>(texts.size());
      const int32_t got = FSST.AddString(AText);
      ASSERT_EQ(got, want) << Utf16ToUtf8(AText);
      if (it == plain.end()) {
        plain.emplace(AText, got);
        texts.push_back(AText);
      }
    };
    const auto code = [](int32_t i) { return U16("T" + std::to_string(10000000 + i)); };
    if (c.FileFirst) {
      // Every third text read ahead, the last of two equal ones answered.
      for (int32_t i = 0; i < c.Count; i += 3) {
        texts.push_back(code(i));
        FSST.FileAddString(code(i));
      }
      for (int32_t i = 0; i < c.Count; i += 3) plain[code(i)] = i / 3;
      FSST.AfterRead();
    }
    for (int32_t i = 0; i < c.Count; ++i) {
      if (c.Expect != 0 && i == c.ExpectAt) FSST.ExpectTexts(c.Expect);
      const std::u16string t = code(i);
      std::u16string lower = t;
      lower[0] = u't';
      for (const std::u16string& text : {t, t, lower, t + u" ", std::u16string(u" ") + t})
        ASSERT_NO_FATAL_FAILURE(expectAdd(text));
      if (i % 1000 == 0) {
        ASSERT_NO_FATAL_FAILURE(expectAdd(u""));
        ASSERT_NO_FATAL_FAILURE(expectAdd(std::u16string(2, u'\0')));  // zero bytes, as an empty bucket is
        // Runs make another entry, which the next plain add of the same
        // characters neither answers nor is answered by.
        const std::u16string rich = u"rich " + t;
        ASSERT_EQ(FSST.AddFormattedString(rich, runs), static_cast<int32_t>(texts.size()));
        texts.push_back(rich);
        ASSERT_NO_FATAL_FAILURE(expectAdd(rich));
      }
      if (i % 7 == 0) {
        ASSERT_NO_FATAL_FAILURE(expectAdd(code(i / 2)));
      }
    }
    ASSERT_EQ(FSST.TotalCount(), static_cast<int32_t>(texts.size()));
    for (int32_t slot = 0; slot < FSST.TotalCount(); ++slot)
      ASSERT_EQ(FSST.ItemText(slot), texts[static_cast<size_t>(slot)]) << slot;
    for (const auto& [text, slot] : plain) ASSERT_EQ(FSST.AddString(text), slot) << Utf16ToUtf8(text);
    EXPECT_EQ(FSST.TotalCount(), static_cast<int32_t>(texts.size()));
  }
}


TEST_F(SST, RandomOperationsAgreeWithAReferenceModel) {
  struct TRef {
    std::u16string Text;
    uint32_t Refs = 0;
    bool Hashed = false;
    TXc12DynFontRunArray Runs;  // non-empty: formatted
    bool Formatted = false;
  };
  std::vector<TXc12Font*> fonts;
  for (int i = 0; i < 4; ++i) fonts.push_back(FSheet.Fonts().AddLocked());
  std::map<int32_t, TRef> ref;
  int32_t total = 0;
  bool hashValid = false;  // as the table's own: nothing hashed until rebuilt

  std::mt19937 rng(4711);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto randomText = [&] {
    static const std::u16string pool[] = {u"", u"a", u"b", u"ab", u"\u00E9t\u00E9", u"\u4E2D", u"a\tb", u"Z"};
    return pool[pick(8)];
  };
  auto lowestFree = [&] {
    for (int32_t i = 0; i < total; ++i)
      if (!ref.count(i)) return i;
    return total;
  };
  auto rebuild = [&] {
    for (auto& [slot, r] : ref) r.Hashed = !r.Formatted;
    hashValid = true;
  };
  auto check = [&] {
    ASSERT_EQ(FSST.TotalCount(), total);
    std::vector<int32_t> fontUses(fonts.size(), 0);
    for (int32_t i = 0; i < total; ++i) {
      const auto it = ref.find(i);
      const PXLSString entry = FSST.Items(i);
      ASSERT_EQ(entry != nullptr, it != ref.end()) << "slot " << i;
      if (entry == nullptr) continue;
      const TRef& r = it->second;
      ASSERT_EQ(TXc12DataSST::GetText(entry), r.Text);
      ASSERT_EQ(entry->RefCount, r.Refs);
      ASSERT_EQ(FSST.IsFormatted(i), r.Formatted);
      const TXc12DynFontRunArray runs = TXc12DataSST::GetFontRuns(entry);
      ASSERT_EQ(runs.size(), r.Runs.size());
      for (size_t k = 0; k < runs.size(); ++k) {
        ASSERT_EQ(runs[k].Index, r.Runs[k].Index);
        ASSERT_EQ(runs[k].Font, r.Runs[k].Font);
        fontUses[std::find(fonts.begin(), fonts.end(), runs[k].Font) - fonts.begin()]++;
      }
    }
    for (size_t k = 0; k < fonts.size(); ++k) ASSERT_EQ(fonts[k]->RefCount(), fontUses[k]);
  };

  for (int step = 0; step < 60000; ++step) {
    const int op = pick(100);
    if (op < 30) {  // AddString
      const std::u16string text = randomText();
      if (!hashValid) rebuild();
      const int32_t got = FSST.AddString(text);
      const auto it = ref.find(got);
      bool known = false;
      for (const auto& [slot, r] : ref) known |= r.Hashed && r.Text == text;
      if (known) {
        ASSERT_TRUE(it != ref.end() && it->second.Hashed && it->second.Text == text) << "step " << step;
      } else {
        ASSERT_EQ(got, lowestFree()) << "step " << step;
        ref[got] = TRef{text, 0, true, {}, false};
        total = std::max(total, got + 1);
      }
    } else if (op < 38) {  // FileAddString or a raw add
      const std::u16string text = randomText();
      int32_t got;
      if (op < 34) {
        got = FSST.FileAddString(text);
      } else {
        std::vector<uint16_t> units(text.begin(), text.end());
        got = FSST.AddRawString(static_cast<int32_t>(units.size()), units.data());
      }
      ASSERT_EQ(got, total);
      ref[got] = TRef{text, 0, false, {}, false};
      ++total;
    } else if (op < 44) {  // AddFormattedString
      const std::u16string text = randomText();
      TXc12DynFontRunArray runs(static_cast<size_t>(1 + pick(3)));
      for (auto& run : runs) run = {pick(10), fonts[static_cast<size_t>(pick(4))]};
      const int32_t got = FSST.AddFormattedString(text, runs);
      ASSERT_EQ(got, total);
      ref[got] = TRef{text, 0, false, runs, true};
      ++total;
    } else if (op < 70) {  // UsesString on a live slot
      if (ref.empty()) continue;
      auto it = ref.begin();
      std::advance(it, pick(static_cast<int>(ref.size())));
      FSST.UsesString(it->first);
      ++it->second.Refs;
    } else if (op < 97) {  // ReleaseString on any slot below the count
      if (total == 0) continue;
      const int32_t slot = pick(total);
      FSST.ReleaseString(slot);
      const auto it = ref.find(slot);
      if (it == ref.end()) continue;
      if (it->second.Refs > 1) {
        --it->second.Refs;
      } else {
        ref.erase(it);
        if (slot == total - 1) --total;
      }
    } else if (op < 99) {
      FSST.AfterRead();
      rebuild();
    } else if (pick(20) == 0) {
      FSST.Clear();
      ref.clear();
      total = 0;
      hashValid = false;
    }
    if (step % 500 == 0) {
      check();
      if (HasFatalFailure()) return;
    }
  }
  check();
  FSST.Clear();
  for (TXc12Font* f : fonts) EXPECT_EQ(f->RefCount(), 0);
}

// ---- The text index ---------------------------------------------------------

// An entry hashes as its text does, whichever form holds the characters:
// otherwise a text stored 8-bit would never be found by a lookup.
TEST_F(SST, EntryHashesAsItsText) {
  const std::u16string texts[] = {u"", u"a", u"ISRC0000001", u"\u00E9t\u00E9\u00FF", std::u16string(u"a\0b", 3),
                                  u"\u0100", u"a\u20ACb", u"\U0001F600"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(Utf16ToUtf8(text)));
    for (bool compress : {true, false}) {
      FSST.SetCompressStrings(compress);
      const int32_t at = FSST.FileAddString(text);
      EXPECT_EQ(TXLSStringIndex::HashOf(FSST.Items(at)), TXLSStringIndex::HashOf(text)) << compress;
    }
    std::vector<uint16_t> units(text.begin(), text.end());
    const int32_t wide = FSST.AddRawString(static_cast<int32_t>(units.size()), units.data());
    EXPECT_EQ(TXLSStringIndex::HashOf(FSST.Items(wide)), TXLSStringIndex::HashOf(text));
  }
}

// Entries made by hand for the index, which refers to them by slot.
class XLSStringIndex : public ::testing::Test {
protected:
  TXc12DataSST FOwner{nullptr};  // owns the entries
  std::vector<PXLSString> FEntries;
  TXLSStringIndex FIndex{FEntries};

  // A new slot with the text (not added to the index).
  int32_t Entry(const std::u16string& AText, bool ACompress = true) {
    FOwner.SetCompressStrings(ACompress);
    FEntries.push_back(FOwner.Items(FOwner.FileAddString(AText)));
    return static_cast<int32_t>(FEntries.size()) - 1;
  }
};

TEST_F(XLSStringIndex, KeyHashSpreadsCodeLikeTexts) {
  // Texts that differ only in a few digits (ISRC codes, numbered titles) must
  // not pile up in a few buckets.
  for (const char* prefix : {"Titre ", "FRZ03", ""}) {
    std::set<uint32_t> buckets;
    const int count = 200000;
    for (int i = 0; i < count; ++i) buckets.insert(TXLSStringIndex::HashOf(U16(prefix + std::to_string(i))) & 65535u);
    // A uniform spread of 200,000 keys over 65,536 buckets fills about 95 %.
    EXPECT_GT(buckets.size(), 60000u) << prefix;
  }
  EXPECT_NE(TXLSStringIndex::HashOf(u"ab"), TXLSStringIndex::HashOf(u"ba"));
}

TEST_F(XLSStringIndex, Operations) {
  EXPECT_EQ(FIndex.Find(u"k"), -1);
  EXPECT_FALSE(FIndex.Remove(Entry(u"unheld")));
  const int32_t k1 = Entry(u"k"), upper = Entry(u"K"), empty = Entry(u""), k2 = Entry(u"k", false);
  const int32_t wide = Entry(u"k\u0100");
  for (int32_t slot : {k1, upper, empty, k2, wide}) FIndex.Add(slot);
  EXPECT_EQ(FIndex.Count(), 5);
  EXPECT_EQ(FIndex.Find(u"k"), k1);  // equal texts: the first added
  EXPECT_EQ(FIndex.Find(u"K"), upper);
  EXPECT_EQ(FIndex.Find(u""), empty);
  EXPECT_EQ(FIndex.Find(u"k\u0100"), wide);
  EXPECT_EQ(FIndex.Find(std::u16string(u"k\0", 2)), -1);  // a prefix is no match, nor a longer text
  EXPECT_EQ(FIndex.Find(u"kk"), -1);
  EXPECT_EQ(FIndex.Find(u"\u016B"), -1);  // 'k' in the low byte
  EXPECT_TRUE(FIndex.Remove(k1));
  EXPECT_FALSE(FIndex.Remove(k1));
  EXPECT_EQ(FIndex.Find(u"k"), k2);  // the other stays found
  EXPECT_TRUE(FIndex.Remove(k2));
  EXPECT_EQ(FIndex.Find(u"k"), -1);
  EXPECT_EQ(FIndex.Find(u"K"), upper);
  EXPECT_EQ(FIndex.Count(), 3);
  FIndex.Clear();
  EXPECT_EQ(FIndex.Count(), 0);
  EXPECT_EQ(FIndex.BucketCount(), 0);
  EXPECT_EQ(FIndex.Find(u"K"), -1);
  FIndex.Add(upper);
  EXPECT_EQ(FIndex.Find(u"K"), upper);
}

// The buckets grow with the items, keep at least a quarter empty, and every
// item stays found across the growth.
TEST_F(XLSStringIndex, GrowsWithItsItems) {
  const int32_t count = 100000;
  for (int32_t i = 0; i < count; ++i) Entry(U16("FRZ03" + std::to_string(i)));
  int32_t grown = 0, last = 0;
  for (int32_t i = 0; i < count; ++i) {
    FIndex.Add(i);
    const int32_t buckets = FIndex.BucketCount();
    ASSERT_EQ(buckets & (buckets - 1), 0) << buckets;
    ASSERT_LE(static_cast<int64_t>(FIndex.Count()) * 4, static_cast<int64_t>(buckets) * 3);
    grown += buckets != last;
    last = buckets;
  }
  EXPECT_GT(grown, 10);
  EXPECT_LE(FIndex.BucketCount(), 4 * count);
  for (int32_t i = 0; i < count; ++i) ASSERT_EQ(FIndex.Find(U16("FRZ03" + std::to_string(i))), i);
  // Room made ahead is not made again.
  FIndex.Clear();
  FIndex.Reserve(count);
  const int32_t reserved = FIndex.BucketCount();
  for (int32_t i = 0; i < count; ++i) FIndex.Add(i);
  EXPECT_EQ(FIndex.BucketCount(), reserved);
}

// Taking items out of runs of neighbouring buckets (equal and unequal texts,
// runs that wrap around the end of the buckets) must leave every other item
// found: a text stays answered by the same slot while it is held, and when
// that slot goes, by the lowest slot of the text still held.
TEST_F(XLSStringIndex, RandomAddsAndRemovesAgreeWithAReferenceModel) {
  const std::u16string pool[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"ab", u"\u00E9", u"\u4E2D", u""};
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) Entry(pool[rng() % std::size(pool)], rng() % 2 == 0);
  std::set<int32_t> held;
  std::map<std::u16string, int32_t> answer;
  for (int step = 0; step < 40000; ++step) {
    const bool small = step < 20000;  // a few slots in 16 buckets, then many
    const int32_t slot = static_cast<int32_t>(rng() % (small ? 12 : FEntries.size()));
    const std::u16string text = TXc12DataSST::GetText(FEntries[static_cast<size_t>(slot)]);
    if (!held.count(slot) && held.size() < (small ? 11u : 2000u)) {
      FIndex.Add(slot);
      held.insert(slot);
      answer.emplace(text, slot);
    } else {
      ASSERT_EQ(FIndex.Remove(slot), held.erase(slot) != 0) << "step " << step;
      if (answer.count(text) && answer[text] == slot) {
        answer.erase(text);
        for (int32_t s : held)
          if (TXc12DataSST::GetText(FEntries[static_cast<size_t>(s)]) == text) {
            answer[text] = s;
            break;
          }
      }
    }
    ASSERT_EQ(FIndex.Count(), static_cast<int32_t>(held.size()));
    for (const std::u16string& t : pool) {
      const auto it = answer.find(t);
      ASSERT_EQ(FIndex.Find(t), it == answer.end() ? -1 : it->second) << "step " << step;
    }
  }
}

// A text a file repeats many times must not make every add, or every
// removal, walk all its copies.
TEST_F(XLSStringIndex, ManyEqualTexts) {
  const int32_t count = 300000;
  for (int32_t i = 0; i < count; ++i) FIndex.Add(Entry(u"same"));
  EXPECT_EQ(FIndex.Find(u"same"), 0);
  EXPECT_TRUE(FIndex.Remove(0));
  EXPECT_EQ(FIndex.Find(u"same"), 1);
  EXPECT_TRUE(FIndex.Remove(count - 1));
  EXPECT_TRUE(FIndex.Remove(2));
  EXPECT_EQ(FIndex.Find(u"same"), 1);
  EXPECT_EQ(FIndex.Count(), count - 3);
  for (int32_t i = count - 2; i >= 1; --i)
    if (i != 2) {
      ASSERT_TRUE(FIndex.Remove(i)) << i;
    }
  EXPECT_EQ(FIndex.Count(), 0);
  EXPECT_EQ(FIndex.Find(u"same"), -1);
}

}  // namespace
}  // namespace xls
