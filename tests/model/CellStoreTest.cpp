/*
 * Exercises a worksheet cell store from packing single numbers up to replaying a journal of its
 * changes. Tests write cells through the store, then read them back by column and row and compare
 * value, kind, XF and packed code. Stores, deletes and copies also move use counts of formats and
 * shared strings, so many tests compare those counts with exact lists. An item found in the store
 * points into its bytes and goes stale when the layout changes, so tests look cells up again after
 * a change.
 */
#include "workbook/model/XLSCellMMU.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "CellStoreSupport.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::TCellStoreFixture;

// Compares doubles by their bits, because == calls 0.0 and -0.0 equal and calls a NaN unequal to
// itself; either would hide or fake a packing error.
uint64_t Bits(double AValue) { return std::bit_cast<uint64_t>(AValue); }

// Packs a number and reads it back through the item view.
double RoundTrip(double AValue, uint8_t& ACode) {
  // Eight bytes hold the widest form, a full double; the compact codes fill fewer of them.
  uint8_t bytes[8] = {};
  ACode = TXLSCellMMU::PackFloat(AValue, bytes);
  // The item points at the local buffer, so the number has to be read before returning. Item and
  // view are both given generation 0, as no store is involved.
  return TXLSCellItemView(TXLSCellItem{ACode, bytes, 0}, 0).Number();
}

// Reads back the raw integer behind a compact code without applying its scale, so a test can see
// what was really packed. Not meant for xccDouble, whose eight bytes are no integer; the caller
// checks for that first.
int64_t StoredInteger(uint8_t ACode, const uint8_t* ABytes) {
  switch (ACode) {
    case xccInt8: return static_cast<int8_t>(ABytes[0]);
    // The bytes are copied out with memcpy because a packed value has no promised alignment.
    case xccInt16: {
      int16_t v;
      std::memcpy(&v, ABytes, 2);
      return v;
    }
    // xccInt32, xccCent and xccTenThousandth share a 32-bit integer: 0.5 as cents gives 50, 1.2345
    // as ten-thousandths gives 12345.
    default: {
      int32_t v;
      std::memcpy(&v, ABytes, 4);
      return v;
    }
  }
}

// ---- Number packing ----------------------------------------------------------------

TEST(CellStorePacking, ClassicCases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN with extra bits set, to show that the payload survives and is not replaced by the
  // standard NaN.
  const double payloadNaN = std::bit_cast<double>(uint64_t{0x7FF80000DEADBEEF});
  // The quiet bit is clear and the sign is set here, so any arithmetic on the value while packing
  // could change its bits.
  const double signalingNaN = std::bit_cast<double>(uint64_t{0xFFF0000000000001});
  // One number with the code it must take. Stored stays 0 for xccDouble and is not compared then.
  struct TCase {
    double Value;
    uint8_t Code;
    int64_t Stored;  // the integer of codes 2..6
  };
  // The cases sit on both sides of each limit. The smallest fitting form wins: 127 takes one byte,
  // 128 two, 32768 four. Hundredths come before ten-thousandths, so 0.5 is 50 and not 5000. The
  // 32-bit range is lopsided: 2147483647 is compact, while on the negative side -2147483646 is the
  // last compact value and -2147483647 is a full double. The same limits hold for hundredths, as
  // 21474836.47 and -21474836.47 show.
  const TCase cases[] = {
      {0.0, xccDouble, 0},           // zero and everything in (-1, 1e-8) stay full doubles
      {-0.0, xccDouble, 0},
      {-0.25, xccDouble, 0},
      {1e-9, xccDouble, 0},
      {1.0, xccInt8, 1},
      {-1.0, xccInt8, -1},
      {127, xccInt8, 127},
      {-128, xccInt8, -128},
      {128, xccInt16, 128},
      {-129, xccInt16, -129},
      {32767, xccInt16, 32767},
      {32768, xccInt32, 32768},
      {2147483647.0, xccInt32, 2147483647},
      {-2147483646.0, xccInt32, -2147483646},
      {-2147483647.0, xccDouble, 0},
      {-2147483648.0, xccDouble, 0},  // -2^31
      {2147483648.0, xccDouble, 0},   // 2^31
      {0.5, xccCent, 50},
      {0.1, xccCent, 10},
      {1.2345, xccTenThousandth, 12345},
      {0.0001, xccTenThousandth, 1},
      {2500000.5, xccCent, 250000050},
      {21474836.47, xccCent, 2147483647},
      {-21474836.46, xccCent, -2147483646},
      {-21474836.47, xccDouble, 0},
      {214748.3647, xccTenThousandth, 2147483647},
      {3.14159, xccDouble, 0},
      {0.99999999999999, xccDouble, 0},  // never rounded to 1
      {1.0 / 3.0, xccDouble, 0},
      {2.0 / 3.0, xccDouble, 0},
      {123456789.12, xccDouble, 0},
      {1e308, xccDouble, 0},
      {DBL_MAX, xccDouble, 0},
      {DBL_MIN, xccDouble, 0},
      {5e-324, xccDouble, 0},
      {-5e-324, xccDouble, 0},
      {2.2250738585072009e-308, xccDouble, 0},  // the largest denormal
      {1e15 + 0.5, xccDouble, 0},
      {std::numeric_limits<double>::infinity(), xccDouble, 0},
      {-std::numeric_limits<double>::infinity(), xccDouble, 0},
      {nan, xccDouble, 0},
      {payloadNaN, xccDouble, 0},
      {signalingNaN, xccDouble, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Value << " bits " << std::hex << Bits(c.Value));
    uint8_t bytes[8] = {};
    const uint8_t code = TXLSCellMMU::PackFloat(c.Value, bytes);
    EXPECT_EQ(code, c.Code);
    if (code != xccDouble) {
      EXPECT_EQ(StoredInteger(code, bytes), c.Stored);
    }
    // Filled by RoundTrip but not looked at, since the code was compared above.
    uint8_t again;
    EXPECT_EQ(Bits(RoundTrip(c.Value, again)), Bits(c.Value));
  }
}

// Ten million numbers: random bit patterns, nice decimals and integers all
// come back bit for bit, and the nice ones take the compact codes.
TEST(CellStorePacking, TenMillionRandomNumbersAreBitExact) {
  // A fixed seed gives the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 rng(12345);
  int64_t compact = 0;
  for (int32_t i = 0; i < 10'000'000; ++i) {
    double x;
    bool nice = false;
    // Of five numbers two are raw bit patterns, one is a count of hundredths, one of
    // ten-thousandths and one an integer. The flag nice marks those that must get a compact code.
    switch (i % 5) {
      case 0:
      case 1: x = std::bit_cast<double>(rng()); break;
      case 2: {
        // The remainder lies in 0 to 2^32 - 1, so k covers the whole signed 32-bit range,
        // -2147483648 to 2147483647.
        const int64_t k = static_cast<int64_t>(rng() % 4'294'967'296) - 2'147'483'648;
        x = static_cast<double>(k) / 100.0;
        // The two lowest values of k are left out, as they lie below the compact range and stay
        // full doubles.
        nice = k >= -2147483646 && x <= 2147483647.0 && x >= -2147483646.0;
        break;
      }
      case 3: {
        const int64_t k = static_cast<int64_t>(rng() % 4'294'967'296) - 2'147'483'648;
        x = static_cast<double>(k) / 10000.0;
        nice = k >= -2147483647;
        break;
      }
      // Shifting leaves 44 bits, so the integer lies within 2^43 of zero, about 8.8e12, and a
      // double holds it exactly. Most are too large for 32 bits; those below 2e9 in size must be
      // compact.
      default: x = static_cast<double>(static_cast<int64_t>(rng() >> 20) - (int64_t{1} << 43)); nice = std::fabs(x) < 2e9;
    }
    uint8_t code;
    const double back = RoundTrip(x, code);
    // FAIL leaves the test at once, so the first changed number is reported and not millions of
    // them.
    if (Bits(back) != Bits(x)) FAIL() << "changed " << std::hex << Bits(x) << " to " << Bits(back) << " code " << +code;
    // Values between -1 and 1e-8 stay full doubles even when they are short decimals: -0.25 would
    // fit as -25 hundredths but is not packed.
    if (nice && !(x > -1 && x < 1e-8)) {
      if (code == xccDouble) FAIL() << "no compact code for " << x;
      ++compact;
    }
  }
  // About four million of the numbers are hundredths or ten-thousandths, nearly all of them
  // compact. The floor guards against a loop that passes because it hardly tested any.
  EXPECT_GT(compact, 3'000'000);
}

// ---- Stores and reads ------------------------------------------------------------------

using CellStore = TCellStoreFixture;

// Writes one cell of each kind in row 0, with and without a format, then reads them by the typed
// getters, by item and by packed code. Arguments run column first, then row, then XF.
TEST_F(CellStore, StoredKindsReadBack) {
  Cells.StoreFloat(0, 0, 1, 2.5);
  Cells.StoreFloat(1, 0, 0, -0.0);
  Cells.StoreString(2, 0, 2, u"Qualité");
  Cells.StoreBoolean(3, 0, 0, true);
  Cells.StoreBoolean(4, 0, 3, false);
  Cells.StoreError(5, 0, 0, errNA);
  Cells.StoreBlank(6, 0, 0);
  Cells.StoreBlank(7, 0, 4);
  Check();

  EXPECT_EQ(Cells.GetFloat(0, 0), 2.5);
  EXPECT_EQ(Bits(Cells.GetFloat(1, 0)), Bits(-0.0));
  std::u16string s;
  EXPECT_TRUE(Cells.GetString(2, 0, s));
  EXPECT_EQ(s, u"Qualité");
  bool b = false;
  EXPECT_TRUE(Cells.GetBoolean(3, 0, b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(Cells.GetBoolean(4, 0, b));
  EXPECT_FALSE(b);
  TXc12CellError e = errUnknown;
  EXPECT_TRUE(Cells.GetError(5, 0, e));
  EXPECT_EQ(e, errNA);
  // A failed read also resets its result: e still held errNA from the line before and must come
  // back as errUnknown.
  EXPECT_FALSE(Cells.GetError(0, 0, e));
  EXPECT_EQ(e, errUnknown);
  // A formatted or plain blank is a stored cell, yet GetEmpty answers true for it just as it does
  // for column 8, where nothing is stored.
  EXPECT_TRUE(Cells.GetBlank(6, 0));
  EXPECT_TRUE(Cells.GetEmpty(6, 0));
  EXPECT_TRUE(Cells.GetEmpty(8, 0));
  EXPECT_FALSE(Cells.GetEmpty(5, 0));
  EXPECT_TRUE(Cells.EmptyCell(8, 0));

  const std::vector<std::pair<int32_t, TXLSCellType>> types = {
      {0, xctFloat}, {1, xctFloat}, {2, xctString}, {3, xctBoolean}, {4, xctBoolean},
      {5, xctError}, {6, xctBlank}, {7, xctBlank},  {8, xctNone}};
  for (const auto& [col, type] : types) EXPECT_EQ(Cells.CellType(Cells.FindCell(col, 0)), type) << col;
  const std::vector<int32_t> styles = {1, 0, 2, 0, 3, 0, 0, 4, 0};
  for (int32_t col = 0; col < 9; ++col) EXPECT_EQ(Cells.GetStyle(col, 0), styles[static_cast<size_t>(col)]) << col;

  // A blank always carries the XF word, even XF 0.
  const TXLSCellItem blank = Cells.FindCell(6, 0);
  EXPECT_EQ(blank.XLate, 65);
  // The two bytes of the XF word, both zero for XF 0.
  EXPECT_EQ(blank.Data[0], 0);
  EXPECT_EQ(blank.Data[1], 0);
  // 2.5 is packed as 250 hundredths, and XF 1 adds the flag that an XF word is present. The
  // boolean below has XF 0 and goes without flag and word.
  EXPECT_EQ(Code(0, 0), xccCent | XLS_XLATE_XF);
  EXPECT_EQ(Code(3, 0), xccBoolean);

  // Reads of the wrong kind answer nothing.
  EXPECT_EQ(Cells.GetFloat(2, 0), 0);
  EXPECT_EQ(Cells.GetString(Cells.FindCell(0, 0)), u"");
  EXPECT_EQ(Cells.GetStringSST(Cells.FindCell(0, 0)), -1);
  EXPECT_FALSE(Cells.GetBoolean(Cells.FindCell(5, 0)));
  // A row outside the sheet and a row that was never made both give an item with null Data, not an
  // exception.
  EXPECT_EQ(Cells.FindCell(0, -1).Data, nullptr);
  EXPECT_EQ(Cells.FindCell(0, 5000).Data, nullptr);
}

// A string cell stores an index into the shared table, in 16 bits where it fits and in 32
// otherwise. Updating the text can therefore change the cell's size as well as its contents.
TEST_F(CellStore, StringIndexWidth) {
  // Fills the table up to index 65537, so both sides of the 16-bit limit exist. The counts of 1
  // below come from the cell stores, not from these additions.
  for (int32_t i = 0; i < 65538; ++i) SST.FileAddString(u"s" + U16(std::to_string(i)));
  Cells.StoreString(0, 0, 0, 65535);
  Cells.StoreString(1, 0, 3, 65536);
  EXPECT_EQ(Code(0, 0), xccSST16);
  EXPECT_EQ(Code(1, 0), xccSST32 | XLS_XLATE_XF);
  EXPECT_EQ(Cells.GetString(Cells.FindCell(1, 0)), u"s65536");
  EXPECT_EQ(StringCount(65535), 1);
  EXPECT_EQ(StringCount(65536), 1);
  // A new text needs the other width: stored again with the same XF.
  Cells.StoreString(2, 0, 2, 5);
  // This text is not in the table yet, so it lands beyond index 65535. The XF 0 passed here gives
  // way to the cell's own XF 2.
  Cells.UpdateString(2, 0, u"brand new", 0);
  EXPECT_EQ(Code(2, 0), xccSST32 | XLS_XLATE_XF);
  EXPECT_EQ(Cells.GetStyle(2, 0), 2);
  EXPECT_EQ(StringCount(5), -1);  // the old text had no other use
  EXPECT_EQ(StringCount(Cells.GetStringSST(Cells.FindCell(2, 0))), 1);
  // The opposite change: "s7" is already at index 7, so the cell shrinks to the 16-bit form and
  // keeps XF 3.
  Cells.UpdateString(1, 0, u"s7", 0);
  EXPECT_EQ(Code(1, 0), xccSST16 | XLS_XLATE_XF);
  EXPECT_EQ(Cells.GetStyle(1, 0), 3);
  Check();
}

// Follows the use counts through stores, replacements, style changes and deletes. The list has one
// number per format, and row headers count as users beside the cells.
TEST_F(CellStore, UseCountsOfStoresAndDeletes) {
  Cells.StoreFloat(0, 10, 1, 5);
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{1, 1, 0, 0, 0}));  // XF 0 for the new row's header
  Cells.StoreFloat(1, 10, 1, 6);
  Cells.StoreString(2, 10, 2, u"x");
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{1, 2, 1, 0, 0}));
  const int32_t x = Cells.GetStringSST(Cells.FindCell(2, 10));
  EXPECT_EQ(StringCount(x), 1);
  // Replacing releases what the old cell held.
  Cells.StoreBoolean(2, 10, 3, true);
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{1, 2, 0, 1, 0}));
  EXPECT_EQ(StringCount(x), -1);
  // After both changes XF 1 has no user. XF 0 has two, the row header and cell 1; cell 2 still
  // holds XF 3 and cell 0 now holds XF 4.
  Cells.SetStyle(0, 10, 4);
  Cells.SetStyle(1, 10, 0);
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{2, 0, 0, 1, 1}));
  EXPECT_EQ(Cells.GetFloat(1, 10), 6);
  // Going back to XF 0 drops the XF flag from the code, and the value 6 read above shows that the
  // number survived the shorter form.
  EXPECT_EQ(Code(1, 10), xccInt8);
  Cells.DeleteCell(0, 10);
  Cells.DeleteCell(1, 10);
  Cells.DeleteCell(2, 10);
  // Deleting the last cell also removes the row, which gives back the header's use of XF 0.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>(kFormats, 0)));
  EXPECT_EQ(Cells.FindRow(10), nullptr);
  // A style outside the list changes nothing.
  EXPECT_THROW(Cells.StoreFloat(0, 0, 99, 1), EListError);
  EXPECT_THROW(Cells.StoreFloat(0, 0, 70000, 1), EListError);
  // The last valid column is 16383 and the last valid row 1048575, so these two positions are one
  // step outside.
  EXPECT_THROW(Cells.StoreFloat(16384, 0, 0, 1), EXLSMMUError);
  EXPECT_THROW(Cells.StoreFloat(0, 1048576, 0, 1), EXLSMMUError);
  EXPECT_THROW(Cells.StoreString(0, 0, 0, 12345), EListError);
  // A refused store must leave neither a use count nor a half-made row behind.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>(kFormats, 0)));
  EXPECT_EQ(Cells.FindRow(0), nullptr);
  Check();
}

// An update keeps the XF a cell already has and falls back to the given XF when the cell is
// missing or has XF 0. This holds even when the kind of value changes.
TEST_F(CellStore, UpdatesKeepTheCellsFormat) {
  Cells.StoreFloat(0, 0, 2, 1);
  Cells.UpdateBoolean(0, 0, true, 3);  // another kind: stored with its own XF
  EXPECT_EQ(Cells.GetStyle(0, 0), 2);
  Cells.StoreFloat(1, 0, 0, 1);
  Cells.UpdateString(1, 0, u"t", 3);  // XF 0: the given one
  EXPECT_EQ(Cells.GetStyle(1, 0), 3);
  Cells.UpdateError(2, 0, errRef, 4);  // missing: the given one
  EXPECT_EQ(Cells.GetStyle(2, 0), 4);
  Cells.UpdateFloat(2, 0, 0.5, 1);
  EXPECT_EQ(Cells.GetStyle(2, 0), 4);
  EXPECT_EQ(Cells.GetFloat(2, 0), 0.5);
  // The OF forms go over formulas too.
  Cells.AddFormula(3, 0, 1, u"A1+1", 2.0);
  Cells.UpdateFloat(3, 0, 7, 0);  // a formula keeps its formula and gets the result
  EXPECT_TRUE(Cells.IsFormula(3, 0));
  EXPECT_EQ(Cells.GetFloat(3, 0), 7);
  // Unlike UpdateFloat above, this form replaces the formula by a constant. The cell keeps its XF
  // 1 and the given 2 is not used.
  Cells.UpdateFloatOF(3, 0, 8, 2);
  EXPECT_FALSE(Cells.IsFormula(3, 0));
  EXPECT_EQ(Cells.GetStyle(3, 0), 1);
  Cells.UpdateBlankOF(3, 0, 2);
  EXPECT_TRUE(Cells.GetBlank(3, 0));
  EXPECT_EQ(Cells.GetStyle(3, 0), 1);
  // One use each: the row header has XF 0, and columns 3, 0, 1 and 2 hold XF 1, 2, 3 and 4.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{1, 1, 1, 1, 1}));
  Check();
}

// Clearing removes the value but not the formatting, so the outcome depends on the XF; SetStyle on
// a missing cell may in turn create a blank.
TEST_F(CellStore, ClearCellAndSetStyle) {
  Cells.StoreFloat(0, 3, 2, 1.5);
  Cells.StoreFloat(0, 4, 0, 1.5);
  Cells.ClearCell(0, 3);  // formatted: a blank with the format
  EXPECT_TRUE(Cells.GetBlank(0, 3));
  EXPECT_EQ(Cells.GetStyle(0, 3), 2);
  Cells.ClearCell(0, 4);  // unformatted: gone, and its row with it
  EXPECT_EQ(Cells.FindRow(4), nullptr);
  Cells.ClearCell(0, 3);  // blanks are left alone
  EXPECT_TRUE(Cells.GetBlank(0, 3));
  Cells.SetStyle(5, 5, 0);  // missing with XF 0: nothing
  EXPECT_TRUE(Cells.EmptyCell(5, 5));
  Cells.SetStyle(5, 5, 3);
  EXPECT_TRUE(Cells.GetBlank(5, 5));
  EXPECT_EQ(Cells.GetStyle(5, 5), 3);
  Cells.SetStyle(5, 5, 0);  // a blank keeps its XF word
  EXPECT_EQ(Cells.FindCell(5, 5).XLate, 65);
  // XF 0 is used by the headers of rows 3 and 5 and by the blank at (5, 5); XF 2 by the blank in
  // row 3. Row 4 is gone and counts for nothing.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{3, 0, 1, 0, 0}));
  Check();
}

// Reads constants and formula results as text and as number. Text follows the given settings:
// decimal comma and the replaced words for TRUE and FALSE.
TEST_F(CellStore, AsFloatAndAsString) {
  TFormatSettings fr = TFormatSettings::French();
  fr.StrTRUE = u"VRAI";
  fr.StrFALSE = u"FAUX";
  Cells.StoreFloat(0, 0, 0, 1234.5);
  Cells.StoreFloat(1, 0, 0, 1.0 / 3.0);
  Cells.StoreFloat(2, 0, 0, 1e20);
  Cells.StoreBoolean(3, 0, 0, true);
  Cells.StoreError(4, 0, 0, errDiv0);
  Cells.StoreString(5, 0, 0, u"abc");
  Cells.StoreBlank(6, 0, 1);
  Cells.AddFormula(7, 0, 0, u"1/0", errDiv0);
  // The cached result contradicts the formula on purpose: the readers must answer the stored false
  // and not evaluate the text.
  Cells.AddFormula(8, 0, 0, u"TRUE()", false);
  Cells.AddFormula(9, 0, 0, u"\"a\"&\"b\"", std::u16string(u"ab"));
  Cells.AddFormula(10, 0, 0, u"PI()", 3.25);
  // Expected answers for one column. Empty means that there is neither a number nor an error, so
  // it is true for booleans and texts as well as for blanks and missing cells.
  struct TCase {
    int32_t Col;
    bool Found;
    const char16_t* Text;
    TXc12CellError Error;
    double Value;
    bool Empty;
  };
  const TCase cases[] = {
      {0, true, u"1234,5", errUnknown, 1234.5, false},
      {1, true, u"0,333333333333333", errUnknown, 1.0 / 3.0, false},
      {2, true, u"1E+20", errUnknown, 1e20, false},
      {3, true, u"VRAI", errUnknown, 0, true},
      {4, true, u"#DIV/0!", errDiv0, 0, false},
      {5, true, u"abc", errUnknown, 0, true},
      {6, false, u"", errUnknown, 0, true},
      {7, true, u"#DIV/0!", errDiv0, 0, false},
      {8, true, u"FAUX", errUnknown, 0, true},
      {9, true, u"ab", errUnknown, 0, true},
      {10, true, u"3,25", errUnknown, 3.25, false},
      {11, false, u"", errUnknown, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Col);
    std::u16string text;
    EXPECT_EQ(Cells.AsString(c.Col, 0, text, fr), c.Found);
    if (c.Found) {
      EXPECT_EQ(U8(text), U8(c.Text));
    }
    // Start values that no case expects, so a reader that leaves its results untouched is noticed:
    // -1 is not in the table, and Value is 0 wherever there is no number.
    double v = -1;
    bool empty = false;
    EXPECT_EQ(Cells.AsFloat(c.Col, 0, v, empty), c.Error);
    EXPECT_EQ(v, c.Value);
    EXPECT_EQ(empty, c.Empty);
  }
  std::u16string text;
  // The same cell under other settings shows that the comma came from the settings and not from
  // the store.
  ASSERT_TRUE(Cells.AsString(0, 0, text, TFormatSettings::Invariant()));
  EXPECT_EQ(text, u"1234.5");
}

// ---- Rows -------------------------------------------------------------------------

TEST_F(CellStore, RowHeaders) {
  // AddRow returns the header itself, so height and options can be set through the pointer right
  // away.
  TXLSMMURowHeader* hdr = Cells.AddRow(7, 2);
  ASSERT_NE(hdr, nullptr);
  EXPECT_EQ(hdr->Height(), 300);
  EXPECT_EQ(hdr->Style(), 2);
  hdr->SetHeight(555);
  hdr->SetRowOptions({xroCustomHeight, xroHidden});
  // The two options occupy the two lowest bits of the packed options.
  EXPECT_EQ(Cells.FindRow(7)->Options(), 0x03);
  Cells.StoreFloat(0, 7, 0, 1);
  EXPECT_EQ(Cells.FindRow(7)->Height(), 555);  // the first cell keeps the header
  Cells.AddRow(7, 3);  // resets the header
  EXPECT_EQ(Cells.FindRow(7)->Height(), 300);
  EXPECT_TRUE(Cells.FindRow(7)->RowOptions().Empty());
  EXPECT_EQ(Cells.GetRowStyle(7), 3);
  EXPECT_EQ(Cells.GetRowStyle(8), 0);
  // XF 0 is used by the cell and XF 3 by the header; the header's earlier use of XF 2 was given
  // back by the reset.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{1, 0, 0, 1, 0}));

  Cells.AddRow(300, 4);  // a header without cells
  Cells.CopyRowHeaders(7, 7, 301);
  EXPECT_EQ(Cells.GetRowStyle(301), 3);
  Cells.CopyRowHeaders(9, 9, 300);  // source missing: the destination is reset
  EXPECT_EQ(Cells.GetRowStyle(300), 0);
  // XF 0 counts the cell in row 7 and the reset header of row 300; XF 3 counts the headers of rows
  // 7 and 301.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{2, 0, 0, 2, 0}));
  Cells.ClearRowHeaders(0, 1000);
  EXPECT_EQ(Cells.FindRow(300), nullptr);  // no cells: gone
  EXPECT_EQ(Cells.FindRow(301), nullptr);
  ASSERT_NE(Cells.FindRow(7), nullptr);  // cells: default header
  EXPECT_EQ(Cells.GetRowStyle(7), 0);
  // What remains is the cell in row 7 and that row's header, now both on XF 0.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{2, 0, 0, 0, 0}));

  // Overlapping copies within one store read every source before it is overwritten.
  for (int32_t r = 20; r < 25; ++r) Cells.AddRow(r, r - 20);
  // Rows 20 to 24 hold XF 0 to 4 and go to rows 22 to 26. Copying row by row from the top would
  // read row 22 after it was overwritten and end in 0, 1, 0, 1, 0, 1, 0.
  Cells.CopyRowHeaders(20, 24, 22);
  const std::vector<int32_t> want = {0, 1, 0, 1, 2, 3, 4};
  for (int32_t r = 20; r < 27; ++r) EXPECT_EQ(Cells.GetRowStyle(r), want[static_cast<size_t>(r - 20)]) << r;
  int32_t c1, c2;
  // Gives the first and last used column of a row, or -1 for both where there is no such row.
  Cells.CalcRowDimensions(7, c1, c2);
  EXPECT_EQ(c1, 0);
  EXPECT_EQ(c2, 0);
  Cells.CalcRowDimensions(5000, c1, c2);
  EXPECT_EQ(c1, -1);
  EXPECT_EQ(c2, -1);
  Check();
}

// A count of hundredths is stored as StoreFloat stores the number it
// makes: the same code and the same bytes, in rows a reader made first
// (their first cell appended to the new row) and in rows it did not.
TEST_F(CellStore, HundredthsAreStoredAsTheirNumberIs) {
  // Picked around the points where the code changes: 100 becomes the integer 1 but 101 stays 1.01
  // in hundredths, 12700 is 127 in one byte and 12800 is 128 in two, and -2147483647 is just below
  // the compact range.
  std::vector<int32_t> cents = {0,    1,     -1,    99,         -99,        100,         -100,        101,
                                -101, 12345, -12345, 1'000'000, -1'000'000, 2147483647, -2147483646, -2147483647,
                                std::numeric_limits<int32_t>::min(), 536870911, -536870912, 127'00, 128'00, 32767'00};
  std::mt19937 rng(7);
  for (int32_t i = 0; i < 20000; ++i) cents.push_back(static_cast<int32_t>(rng()));
  // Small counts, -100.00 to 100.00, are rare among the random values above, so they get a batch
  // of their own.
  for (int32_t i = 0; i < 2000; ++i) cents.push_back(static_cast<int32_t>(rng() % 20001) - 10000);
  for (size_t i = 0; i < cents.size(); ++i) {
    const auto row = static_cast<int32_t>(i);
    // Every third row gets its header first; the others are created by the store of their first
    // cell.
    if (i % 3 == 0) Cells.AddRow(row, static_cast<int32_t>(i % kFormats));
    // Alternates between XF 0 and XF 1, so cells without and with an XF word are both compared.
    const int32_t style = static_cast<int32_t>(i % 2);
    Cells.StoreFloat(0, row, style, cents[i] / 100.0);
    Cells.StoreCents(1, row, style, cents[i]);
  }
  for (size_t i = 0; i < cents.size(); ++i) {
    const auto row = static_cast<int32_t>(i);
    const TXLSCellItemView want(Cells.FindCell(0, row), Cells.Generation());
    const TXLSCellItemView got(Cells.FindCell(1, row), Cells.Generation());
    ASSERT_TRUE(want.Exists() && got.Exists()) << cents[i];
    // The plus turns the one-byte code into an int, so a failure prints a number and not a
    // character.
    ASSERT_EQ(+got.Code(), +want.Code()) << cents[i];
    ASSERT_EQ(got.Style(), want.Style()) << cents[i];
    // The same code and the same number: the same bytes.
    ASSERT_EQ(Bits(got.Number()), Bits(want.Number())) << cents[i];
    // Agreement with the other cell is not enough, as both could be wrong in the same way; this
    // compares with the division itself.
    ASSERT_EQ(Bits(got.Number()), Bits(cents[i] / 100.0)) << cents[i];
  }
  Check();
}

// A reader may make a group of rows before their cells, or a row and then
// its cells; either way each row keeps its header and its cells.
TEST_F(CellStore, RowsMadeBeforeTheirCellsKeepTheirHeadersAndCells) {
  // Eight headers exist before any cell does. Different heights make a header that ends up at the
  // wrong row visible.
  for (int32_t r = 0; r < 8; ++r) Cells.AddRow(r, 1)->SetHeight(static_cast<uint16_t>(400 + r));
  for (int32_t r = 0; r < 8; ++r)
    for (int32_t c = r % 2; c < 6; c += 1 + r % 3) Cells.StoreFloat(c, r, c % 2 ? 2 : 0, r * 10 + c);
  // The second way: a header, then its own cells at once, before the next row is made.
  for (int32_t r = 8; r < 16; ++r) {
    Cells.AddRow(r, 0)->SetHeight(static_cast<uint16_t>(400 + r));
    for (int32_t c = r % 2; c < 6; c += 1 + r % 3) Cells.StoreFloat(c, r, c % 2 ? 2 : 0, r * 10 + c);
  }
  for (int32_t r = 0; r < 16; ++r) {
    ASSERT_NE(Cells.FindRow(r), nullptr);
    EXPECT_EQ(Cells.FindRow(r)->Height(), 400 + r);
    EXPECT_EQ(Cells.GetRowStyle(r), r < 8 ? 1 : 0);
    for (int32_t c = 0; c < 6; ++c) {
      // Repeats the rule of the storing loops: start at r % 2 and step by 1 + r % 3. Row 5 starts
      // at 1 with step 3, so it has columns 1 and 4 and no others below 6.
      const bool stored = c >= r % 2 && (c - r % 2) % (1 + r % 3) == 0;
      EXPECT_EQ(Cells.FindCell(c, r).Data != nullptr, stored) << c << "," << r;
      if (stored) {
        EXPECT_EQ(Cells.GetFloat(c, r), r * 10 + c);
        EXPECT_EQ(Cells.GetStyle(c, r), c % 2 ? 2 : 0);
      }
    }
  }
  Check();
}

// CalcDimensions answers true for a store without rows and then leaves an area of zeros; otherwise
// it sets the area from the first to the last used column and row.
TEST_F(CellStore, Dimensions) {
  EXPECT_TRUE(Cells.CalcDimensions());
  EXPECT_EQ(Cells.Dimension(), (TXLSCellArea{0, 0, 0, 0}));
  Cells.StoreFloat(3, 0, 0, 1);
  Cells.StoreFloat(9, 600, 0, 1);
  EXPECT_FALSE(Cells.CalcDimensions());
  EXPECT_EQ(Cells.Dimension(), MakeCellArea(3, 0, 9, 600));
  Cells.AddRow(900, 0);  // counts for the rows, not for the columns
  EXPECT_FALSE(Cells.CalcDimensions());
  EXPECT_EQ(Cells.Dimension(), MakeCellArea(3, 0, 9, 900));
  EXPECT_FALSE(Cells.IsEmpty());
  // Spans the whole sheet, so row 900, which has a header but no cells, goes too.
  Cells.DeleteRows(0, 1048575);
  EXPECT_TRUE(Cells.CalcDimensions());
  EXPECT_TRUE(Cells.IsEmpty());
}

// Memory must not grow with the row number. Even one byte for each of the 1048576 possible rows
// would break the limit of 200,000.
TEST_F(CellStore, ACellAtTheLastRowCostsLittle) {
  // Heap bytes in use before the store exists, so the difference below covers the store object's
  // allocations and those of its one cell.
  const size_t before = mallinfo2().uordblks;
  {
    TXLSCellMMU cells(1, nullptr, &SST, &Styles);
    cells.StoreFloat(16383, 1048575, 0, 3.5);
    EXPECT_EQ(cells.GetFloat(16383, 1048575), 3.5);
    EXPECT_LT(mallinfo2().uordblks - before, 200'000u);
  }
}

// An item remembers the generation of the layout it was found in. In-place updates keep it
// current, while changes that move bytes make it stale.
TEST_F(CellStore, ItemsCarryTheLayoutGeneration) {
  Cells.StoreFloat(0, 0, 0, 1);
  Cells.StoreFloat(1, 0, 0, 2);
  const TXLSCellItem a = Cells.FindCell(0, 0);
  EXPECT_EQ(a.Generation, Cells.Generation());
  Cells.UpdateFloat(0, 0, 3, 0);  // same code: in place
  EXPECT_TRUE(ItemIsCurrent(a, Cells.Generation()));
  EXPECT_EQ(Cells.GetFloat(a), 3);
  Cells.StoreFloat(2, 0, 0, 4);  // an append moves bytes
  EXPECT_FALSE(ItemIsCurrent(a, Cells.Generation()));
#ifndef NDEBUG
  // Debug builds stop on the use of a stale address.
  EXPECT_DEATH(Cells.GetFloat(a), "cell item used after a change of its store");
#endif
  // A copy has bytes of its own, so generation 0 marks it as current whatever happens to the
  // store.
  const TXLSCellItem copy = Cells.CopyCell(1, 0);
  EXPECT_EQ(copy.Generation, 0u);
  EXPECT_TRUE(ItemIsCurrent(copy, Cells.Generation()));
  TXLSCellItem c = copy;
  // The caller owns the copy and has to give it back. Both variables name the same bytes, so
  // neither may be used after this.
  Cells.FreeCell(c);
}

// Lookups go on from the row looked up last: whatever the order of the
// columns asked for (forward, back, over gaps and long runs, outside the
// sheet) and whatever changed the store in between, each answers what is
// stored there.
TEST_F(CellStore, LookupsInARowInAnyOrderAnswerWhatIsStored) {
  // Row 3: a run of 200 numbers (more than one run header holds), a gap of
  // 300, texts, a blank with a format, and the sheet's last column.
  std::vector<std::pair<int32_t, double>> numbers;
  // Half steps make a value name its column: 5 belongs to column 10, 6.5 to column 13.
  for (int32_t c = 0; c < 200; ++c) numbers.emplace_back(c, c * 0.5);
  for (const auto& [c, v] : numbers) Cells.StoreFloat(c, 3, 0, v);
  Cells.StoreString(500, 3, 0, u"a");
  Cells.StoreString(501, 3, 1, u"b");
  Cells.StoreBlank(600, 3, 2);
  Cells.StoreFloat(XLS_MAXCOL, 3, 0, 7);
  Cells.StoreFloat(0, 4, 0, 9);  // the next row, in the same block
  // Works out the answer from the column and row alone, without asking the store. It describes the
  // contents before the changes at the end of the test, which compare with literal texts instead.
  const auto expect = [&](int32_t ACol, int32_t ARow) -> std::string {
    if (ARow == 4) return ACol == 0 ? "9" : "";
    if (ARow != 3 || ACol < 0 || ACol > XLS_MAXCOL) return "";
    if (ACol < 200) return U8(FloatToShortestText(ACol * 0.5));
    if (ACol == 500) return "a";
    if (ACol == 501) return "b";
    if (ACol == 600) return "blank";
    if (ACol == XLS_MAXCOL) return "7";
    return "";
  };
  // Looks the cell up and turns kind and value into one text, so a single comparison covers both
  // and a missing cell is "".
  const auto found = [&](int32_t ACol, int32_t ARow) -> std::string {
    const TXLSCellItem cell = Cells.FindCell(ACol, ARow);
    switch (Cells.CellType(cell)) {
      case xctNone: return "";
      case xctBlank: return "blank";
      case xctFloat: return U8(FloatToShortestText(Cells.GetFloat(cell)));
      case xctString: return U8(Cells.GetString(cell));
      default: return "?";
    }
  };
  // A sequence of lookups. The order matters, as each one may start from where the previous one
  // ended.
  struct TCase {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Cells;  // column, row
  };
  const TCase cases[] = {
      {"forward over the runs and the gap", {{0, 3}, {1, 3}, {127, 3}, {128, 3}, {199, 3}, {200, 3}, {499, 3},
                                              {500, 3}, {501, 3}, {502, 3}, {600, 3}, {601, 3}, {XLS_MAXCOL, 3}}},
      {"back", {{XLS_MAXCOL, 3}, {600, 3}, {501, 3}, {500, 3}, {300, 3}, {150, 3}, {0, 3}}},
      {"the same cell twice, then its neighbours", {{130, 3}, {130, 3}, {129, 3}, {131, 3}, {131, 3}}},
      {"outside the sheet", {{5, 3}, {-1, 3}, {XLS_MAXCOL + 1, 3}, {5, -1}, {5, XLS_MAXROW + 1}, {6, 3}}},
      {"rows in turn", {{0, 3}, {0, 4}, {1, 3}, {1, 4}, {0, 2}, {0, 3}, {0, 300}, {0, 4}, {500, 3}}},
  };
  for (const TCase& c : cases)
    for (const auto& [col, row] : c.Cells) EXPECT_EQ(found(col, row), expect(col, row)) << c.Name << ": " << col << "," << row;

  // Changes between two lookups in the row: each shows at once.
  ASSERT_EQ(found(10, 3), "5");
  // A text in the middle of the numbers; column 12 behind it must still answer 12 * 0.5 = 6.
  Cells.StoreString(11, 3, 0, u"x");  // breaks the run in two
  EXPECT_EQ(found(11, 3), "x");
  EXPECT_EQ(found(12, 3), "6");
  Cells.DeleteCell(12, 3);
  EXPECT_EQ(found(12, 3), "");
  EXPECT_EQ(found(13, 3), "6.5");
  Cells.StoreFloat(XLS_MAXCOL - 1, 3, 0, 8);  // in the gap before the last column
  EXPECT_EQ(found(XLS_MAXCOL - 1, 3), "8");
  EXPECT_EQ(found(XLS_MAXCOL, 3), "7");
  // All columns move right by one. The 7 in the last column falls off the sheet, the 8 from the
  // column before takes its place, and the 0 of column 0 is now in column 1.
  Cells.InsertColumns(0, 1);
  EXPECT_EQ(found(0, 3), "");
  EXPECT_EQ(found(1, 3), "0");
  EXPECT_EQ(found(XLS_MAXCOL, 3), "8");
  Cells.Clear();
  EXPECT_EQ(found(1, 3), "");
  // Makes row 3 anew after the clear: column 1 must not answer the value it had before.
  Cells.StoreFloat(2, 3, 0, 1);
  EXPECT_EQ(found(1, 3), "");
  EXPECT_EQ(found(2, 3), "1");
}

// A move the destination refuses leaves everything as it was: the string use
// taken for the destination and the copy made of the source are given back.
TEST_F(CellStore, RefusedMoveKeepsTheSourceAndItsUses) {
  Cells.StoreString(3, 5, 2, u"kept");
  const int32_t index = Cells.GetStringSST(Cells.FindCell(3, 5));
  // A snapshot taken before the moves; each refused move must lead back to exactly these counts.
  const std::vector<int32_t> uses = XFUses();
  // Each target breaks one bound: column or row too large, then column or row negative.
  const std::pair<int32_t, int32_t> outside[] = {{16384, 5}, {3, 1048576}, {-1, 5}, {3, -1}};
  for (const auto& [col, row] : outside) {
    EXPECT_THROW(Cells.MoveCell(3, 5, col, row), EXLSMMUError) << col << "," << row;
    // A count of 2 would mean the destination's use was left behind, and -1 that the text was
    // dropped while the source still needs it.
    EXPECT_EQ(StringCount(index), 1);
    EXPECT_EQ(XFUses(), uses);
    std::u16string text;
    EXPECT_TRUE(Cells.GetString(3, 5, text));
    EXPECT_EQ(text, u"kept");
  }
  Check();
}

// ---- Diagnostics ------------------------------------------------------------------

TEST_F(CellStore, JournalRoundTrip) {
  // While saving is on, each change adds a line to a journal. Replaying the lines in another store
  // must build the same cells, including a store that was later deleted.
  Cells.SetDebugSave(true);
  Cells.StoreFloat(0, 0, 1, 0.1);
  Cells.StoreFloat(1, 0, 0, 1e300);
  Cells.StoreBlank(2, 0, 2);
  Cells.StoreBoolean(3, 0, 0, true);
  Cells.StoreError(4, 0, 3, errRef);
  Cells.StoreString(5, 0, 0, u"t");
  Cells.AddFormula(6, 0, 4, u"SUM(A1:B1)", 2.0);
  // An encoded formula given as raw bytes; its journal line holds the result and the length 3 but
  // not the bytes.
  const uint8_t code[] = {1, 2, 3};
  Cells.AddFormula(7, 0, 0, code, 3, 4.5);
  Cells.AddRow(9, 2);
  Cells.StoreFloat(8, 0, 0, 1);
  Cells.DeleteCell(8, 0);
  Cells.SetDebugSave(false);
  Cells.StoreFloat(0, 1, 0, 99);  // not journaled
  std::vector<std::string> lines;
  for (int32_t i = 0; i < Cells.DebugData().Count(); ++i) lines.push_back(U8(Cells.DebugData()[i]));
  // Fields are column, row and XF, then the value. A string is written as its table index, 0 here,
  // and the line for the SUM formula leaves out its cached result.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Float:0:0:1:0.1", "Float:1:0:0:1e+300", "Blank:2:0:2", "Boolean:3:0:0:True", "Error:4:0:3:4",
                       "String:5:0:0:0", "Formula:6:0:4:SUM(A1:B1)", "FormulaFloat:7:0:0:4.5:3", "Row:9:2",
                       "Float:8:0:0:1", "Delete:8:0"}));

  const auto dir = test::MakeTempDir("cellstore-journal");
  Cells.SaveDebug(dir / "journal.txt");
  // Shares the string table and the styles of the first store, because the journal holds only
  // indexes into them.
  TXLSCellMMU other(1, nullptr, &SST, &Styles);
  // Switched on beforehand to show that loading leaves it off.
  other.SetDebugSave(true);
  other.LoadDebug(dir / "journal.txt");
  EXPECT_FALSE(other.DebugSave());
  EXPECT_EQ(other.GetFloat(0, 0), 0.1);
  EXPECT_EQ(other.GetFloat(1, 0), 1e300);
  EXPECT_EQ(other.GetStyle(2, 0), 2);
  bool b = false;
  EXPECT_TRUE(other.GetBoolean(3, 0, b) && b);
  TXc12CellError e;
  EXPECT_TRUE(other.GetError(4, 0, e));
  EXPECT_EQ(e, errRef);
  std::u16string text;
  EXPECT_TRUE(other.GetString(5, 0, text));
  EXPECT_EQ(text, u"t");
  EXPECT_EQ(other.GetFormula(6, 0), u"SUM(A1:B1)");
  EXPECT_EQ(other.GetStyle(6, 0), 4);
  EXPECT_EQ(other.GetFloat(7, 0), 4.5);
  EXPECT_EQ(other.GetRowStyle(9), 2);
  // The journal stores this cell and then deletes it. The cell checked next was stored after
  // saving ended, so it has no line at all.
  EXPECT_TRUE(other.EmptyCell(8, 0));
  EXPECT_TRUE(other.EmptyCell(0, 1));
  EXPECT_TRUE(other.CheckIntegrity(nullptr));
}

// First lines that must be accepted, then lines that must be refused with a certain message, and
// last random lines that may go either way.
TEST_F(CellStore, JournalReplayRefusesGarbage) {
  TStringList lines;
  for (const char* l : {"  ; a comment", "", "blank:1:2:0", "MULBLANK:3:5:2:1", "ROW:4:3", "boolean:0:0:0:true",
                        "Formula:2:2:0:IF(A1:B1,\"a:b\")"})
    lines.Add(U16(l));
  // Comments and empty lines are skipped and the case of the command word does not matter.
  Cells.ReplayDebug(lines);
  EXPECT_TRUE(Cells.GetBlank(1, 2));
  // MULBLANK:3:5:2:1 means columns 3 to 5 of row 2 with XF 1.
  for (int32_t c = 3; c <= 5; ++c) EXPECT_EQ(Cells.GetStyle(c, 2), 1);
  EXPECT_EQ(Cells.GetRowStyle(4), 3);
  bool b = false;
  EXPECT_TRUE(Cells.GetBoolean(0, 0, b) && b);
  // A formula takes the rest of the line, so the colons inside it do not split it into fields.
  EXPECT_EQ(Cells.GetFormula(2, 2), u"IF(A1:B1,\"a:b\")");

  struct TBad {
    const char* Line;
    const char* Message;
  };
  // Malformed lines are answered with the line itself, an unknown command with its name in
  // capitals. The last two lines are well formed and are refused for their position and their XF.
  const TBad bad[] = {
      {"Cell:1:2", "Invalid debug data: CELL"},
      {"Float:1:2:0:abc", "Invalid debug data: Float:1:2:0:abc"},
      {"Float:1:2:0", "Invalid debug data: Float:1:2:0"},
      {"Blank:99999999999:0:0", "Invalid debug data: Blank:99999999999:0:0"},
      {"MulBlank:0:20000:0:0", "Invalid debug data: MulBlank:0:20000:0:0"},
      {"FormulaFloat:0:0:0:1:70000", "Invalid debug data: FormulaFloat:0:0:0:1:70000"},
      {"Blank:20000:0:0", "Cell position outside the sheet"},
      {"Blank:0:0:77", "List index out of bounds (77)"},
  };
  for (const TBad& t : bad) {
    TStringList one;
    one.Add(U16(t.Line));
    try {
      Cells.ReplayDebug(one);
      // Reached only when the replay did not throw.
      ADD_FAILURE() << t.Line << " was accepted";
    } catch (const EXLSException& ex) {
      EXPECT_NE(std::string(ex.what()).find(t.Message), std::string::npos) << t.Line << ": " << ex.what();
    }
  }
  // Random lines: refused or replayed, never a broken store.
  std::mt19937 rng(3);
  const char* words[] = {"Blank", "Float", "Row", "Delete", "MulBlank", "Boolean", "Error", "String", "Formula",
                         "FormulaFloat", "X"};
  for (int32_t i = 0; i < 3000; ++i) {
    std::string l = words[rng() % 11];
    // Between 0 and 6 fields, so lines are too short as often as too long for their command.
    const int32_t n = static_cast<int32_t>(rng() % 7);
    for (int32_t k = 0; k < n; ++k) {
      l += ':';
      switch (rng() % 4) {
        // From -5 to 294, small enough that some lines are valid and really change the store.
        case 0: l += std::to_string(static_cast<int32_t>(rng() % 300) - 5); break;
        // Up to 4294967295, beyond a signed 32-bit integer.
        case 1: l += std::to_string(rng()); break;
        case 2: l += "1.5e3"; break;
        // Holds a colon itself and so makes two fields.
        default: l += "x:y";
      }
    }
    TStringList one;
    one.Add(U16(l));
    // Only the library's own exception is accepted here; any other kind escapes and fails the
    // test.
    try {
      Cells.ReplayDebug(one);
    } catch (const EXLSException&) {
    }
  }
  // After thousands of accepted and refused lines the structure must still be consistent.
  EXPECT_TRUE(Cells.CheckIntegrity(nullptr));

  TStringList out;
  Cells.DebugTest(u"WalkVectors", &out);
  EXPECT_GT(out.Count(), 0);
  out.Clear();
  // A name that is not known is answered with one line that repeats it, not with an exception.
  Cells.DebugTest(u"other", &out);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0], u"Unkown debug test: other");
}

}  // namespace
}  // namespace xls
