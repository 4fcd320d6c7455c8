// The autofilter: AUTOFILTER records with every kind of condition, the
// FILTERMODE / AUTOFILTERINFO / AUTOFILTER group read and written back, the
// filtered area as the sheet's _FilterDatabase name, quick filters, the
// value tests, and an autofilter added to a workbook as the file shows it
// to our reader, xlrd and LibreOffice.

#include "workbook/biff/AutoFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "BiffFormulaTestSupport.h"
#include "BiffReadTestSupport.h"
#include "SheetStateTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/ControlObjects.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using test::MessageOf;
using test::TBody;
using test::TBytes;
using test::TRecord;

// Ids in the order of the group in the stream: FILTERMODE with an empty body, AUTOFILTERINFO with
// one word for the number of drop-downs, then an AUTOFILTER for a filtered column. The id handed
// to LoadFromStream tells it at which point of the group reading starts, so it must match the body
// passed along.
constexpr uint16_t kFILTERMODE = 0x009B, kAUTOFILTERINFO = 0x009D, kAUTOFILTER = 0x009E;

// The 10 bytes of a condition.
TBytes Cond(uint8_t AType, uint8_t AOp, const TBytes& AValue = {}) {
  // Type byte, operator byte, then eight value bytes. The resize pads short values with zeros, and
  // would also cut a value longer than eight bytes.
  TBytes c{AType, AOp};
  c.insert(c.end(), AValue.begin(), AValue.end());
  c.resize(10, 0);
  return c;
}

// Type 4 holds an eight-byte double, which fills the value part exactly, so no padding is added.
TBytes DoubleCond(uint8_t AOp, double AValue) {
  TBody v;
  v.Double(AValue);
  return Cond(4, AOp, v);
}

// Type 6 holds just the character count, at byte 6 of the condition. The characters themselves
// follow both conditions and are passed to Filter as ATexts.
TBytes StringCond(uint8_t AOp, uint8_t ACount) { return Cond(6, AOp, {0, 0, 0, 0, ACount}); }

// Index, options and two conditions make 2 + 2 + 10 + 10 = 24 fixed bytes. Texts come after them
// in the order of the conditions, each led by a byte that is 1 for UTF-16 and 0 for 8-bit
// characters.
TBytes Filter(uint16_t AIndex, uint16_t AOptions, const TBytes& A1, const TBytes& A2, const TBytes& ATexts = {}) {
  return TBody().Word(AIndex).Word(AOptions).Bytes(A1).Bytes(A2).Bytes(ATexts);
}

// A sheet named Data, third of the workbook, with the handler's names.
struct TAutoFilterFixture {
  TAutoFilterFixture() : Sheets(nullptr, nullptr, &Book.Handler) {
    Sheets.Add();
    Sheets.Add();
    Sheet = Sheets.Add();
    Sheet->SetName(u"Data");
    // The same order as the sheets added above: index 2 must be Data here too, as names refer to
    // their sheet by that index.
    Book.Sheets = {u"One", u"Two", u"Data"};
  }
  // Must stay declared before Sheets: members are built in this order and Sheets is given the
  // address of Book.Handler. On destruction Sheets then goes first.
  test::TTestBook Book;
  TSheets Sheets;
  TSheet* Sheet;
};

TEST(AutoFilters, ConditionsOfEveryKind) {
  // First condition a three-character UTF-16 text, the second an 8-bit one:
  // its text starts 7 bytes after the first text's start.
  TAutoFilter f;
  // The first text takes 1 + 3 * 2 = 7 bytes and the second 1 + 2 = 3, so the body is 34 bytes
  // long. Stepping over the first text by characters instead of bytes would land inside it and
  // spoil the second.
  f.LoadFromRecord(
      Filter(1, 0x0001, StringCond(afoEqual, 3), StringCond(afoNotEqual, 2), TBody().Byte(1).Chars16(u"ab\u00E9").Byte(0).Bytes({'x', 'y'})));
  EXPECT_EQ(f.Index(), 1);
  EXPECT_EQ(f.FilterType(), aftOrFilter);
  EXPECT_EQ(f.Condition1().StringValue(), u"ab\u00E9");
  EXPECT_EQ(f.Condition2().StringValue(), u"xy");
  EXPECT_EQ(f.Condition2().CompOperator(), afoNotEqual);

  // WrittenType is kept apart from the type read because a type 2 value, a packed four-byte RK
  // number, is written back as a type 4 double. RK 0x3FF00000 has its two low bits clear and is
  // the upper half of the double 1.0. RK 0x0B has both set, meaning an integer divided by 100:
  // 0x0B >> 2 = 2, and 2 / 100 = 0.02.
  struct TCase {
    TBytes Condition;
    TAutoFilterDataType Type;
    double Float;
    bool Boolean;
    TXc12CellError Error;
    uint8_t WrittenType;
  } cases[] = {
      {Cond(12, afoEqual), afdtBlank, 0, false, errUnknown, 12},
      {Cond(14, afoNotEqual), afdtNonBlank, 0, false, errUnknown, 14},
      {Cond(2, afoLess, {0x00, 0x00, 0xF0, 0x3F}), afdtFloat, 1.0, false, errUnknown, 4},
      {Cond(2, afoLess, {0x0B, 0x00, 0x00, 0x00}), afdtFloat, 0.02, false, errUnknown, 4},
      {DoubleCond(afoGreater, -2.5), afdtFloat, -2.5, false, errUnknown, 4},
      // The value byte comes first, then the flag that marks an error.
      {Cond(8, afoEqual, {0x01, 0x00}), afdtBoolean, 0, true, errUnknown, 8},
      {Cond(8, afoEqual, {0x2A, 0x01}), afdtError, 0, false, errNA, 8},
      {Cond(8, afoEqual, {0x07, 0x01}), afdtError, 0, false, errDiv0, 8},
  };
  for (const TCase& c : cases) {
    TAutoFilter g;
    g.LoadFromRecord(Filter(0, 0, c.Condition, Cond(0, 0)));
    SCOPED_TRACE(int(c.Condition[0]));
    const TAutoFilterCondData& d = g.Condition1().ConditionData();
    EXPECT_EQ(d.DataType, c.Type);
    // The three getters are checked for each case, so a getter that does not fit the data type
    // must give its neutral value: 0, false or errUnknown.
    EXPECT_EQ(g.Condition1().FloatValue(), c.Float);
    EXPECT_EQ(g.Condition1().BooleanValue(), c.Boolean);
    EXPECT_EQ(g.Condition1().ErrorValue(), c.Error);
    EXPECT_EQ(d.CompOperator, c.Condition[1]);
    const TBytes out = g.RecordBody();
    // Without texts a record is just the fixed part. Bytes 4 and 5 are the type and operator of
    // the first condition, right after index and options.
    ASSERT_EQ(out.size(), 24u);
    EXPECT_EQ(out[4], c.WrittenType);
    EXPECT_EQ(out[5], c.Condition[1]);
    // Written and read again: the same condition.
    TAutoFilter h;
    h.LoadFromRecord(out);
    // Compared with the first written body and not with the source bytes, which differ for RK
    // numbers.
    EXPECT_EQ(h.RecordBody(), out);
    EXPECT_EQ(h.Condition1().ConditionData().DataType, c.Type);
  }
}

TEST(AutoFilters, GroupReadAndWrittenBack) {
  TAutoFilterFixture fx;
  // The area is columns 1 to 3 and rows 2 to 40 on sheet index 2. The filter records hold no cell
  // area, so this name is where the Col and Row getters below find it.
  fx.Book.Handler.InternalNames().AddBuiltInName(xbnFilterDatabase, true, 1, 2, 3, 40, 2, u"Data", true);
  const TBytes f0 = Filter(0, 0, DoubleCond(afoGreaterEqual, 10), Cond(0, 0));
  const TBytes f2 = Filter(2, 0, StringCond(afoEqual, 3), Cond(0, 0), TBody().Byte(1).Chars16(u"abc"));
  // Three drop-downs but two conditions, for columns 0 and 2: the column between them has an arrow
  // and no filter.
  const std::vector<TRecord> group{
      {kFILTERMODE, {}}, {kAUTOFILTERINFO, TBody().Word(3)}, {kAUTOFILTER, f0}, {kAUTOFILTER, f2}};
  std::vector<TRecord> recs = group;
  // An end-of-file record behind the group. Loading has to stop in front of it and leave it unread
  // for the caller, which the PeekHeader check confirms.
  recs.push_back({0x000A, {}});
  TXLSStream s;
  TBytes first;
  test::OpenAfterFirst(s, recs, first);
  TAutoFilters& af = fx.Sheet->Autofilters();
  af.LoadFromStream(s, kFILTERMODE, first);
  EXPECT_EQ(s.PeekHeader(), 0x000A);
  EXPECT_TRUE(af.LoadFromFile());
  EXPECT_EQ(af.DropDownCount(), 3);
  // Count is one more than the highest column index, not the number of filters. Columns without a
  // filter are null entries, so they must be tested before use.
  ASSERT_EQ(af.Count(), 3);
  EXPECT_NE(af[0], nullptr);
  EXPECT_EQ(af[1], nullptr);
  EXPECT_EQ(af[2]->Condition1().StringValue(), u"abc");
  EXPECT_TRUE(af.IsFiltered());
  // The filtered area is the sheet's _FilterDatabase name.
  EXPECT_EQ(af.Col1(), 1);
  EXPECT_EQ(af.Row1(), 2);
  EXPECT_EQ(af.Col2(), 3);
  EXPECT_EQ(af.Row2(), 40);
  // Arguments are column, then row. A hit needs the header row, 2, and a column within 1 to 3; row
  // 3 is already data and column 4 lies past the area.
  EXPECT_TRUE(af.CellHit(3, 2));
  EXPECT_FALSE(af.CellHit(3, 3));
  EXPECT_FALSE(af.CellHit(4, 2));
  EXPECT_EQ(test::WrittenRecords([&](TXLSStream& AStream) { af.SaveToStream(AStream); }), group);

  // Drop-downs without any filter (no FILTERMODE, no AUTOFILTER) survive too.
  TAutoFilters plain(nullptr, nullptr);
  // Null constructor arguments are enough here, as this part reads and writes records without
  // asking for the filtered area.
  test::OpenAfterFirst(s, {{kAUTOFILTERINFO, TBody().Word(5)}, {0x000A, {}}}, first);
  plain.LoadFromStream(s, kAUTOFILTERINFO, first);
  // The drop-down count does not create entries in the list; those come from AUTOFILTER records.
  EXPECT_EQ(plain.Count(), 0);
  EXPECT_EQ(test::WrittenRecords([&](TXLSStream& AStream) { plain.SaveToStream(AStream); }),
            (std::vector<TRecord>{{kAUTOFILTERINFO, TBody().Word(5)}}));
  // An AUTOFILTER met on its own joins the list.
  test::OpenAfterFirst(s, {{kAUTOFILTER, f2}, {kAUTOFILTER, f0}}, first);
  // One call takes both records. Index 2 comes first and stretches the empty list to three
  // entries, then index 0 fills its own place instead of being appended.
  plain.LoadFromStream(s, kAUTOFILTER, first);
  EXPECT_EQ(plain.Count(), 3);
  EXPECT_NE(plain[0], nullptr);
  // A column beyond the grid is refused.
  test::OpenAfterFirst(s, {{kAUTOFILTER, Filter(256, 0, Cond(0, 0), Cond(0, 0))}}, first);
  // Columns run from 0 to 255, so index 256 is the first one refused.
  EXPECT_THROW(plain.LoadFromStream(s, kAUTOFILTER, first), EBIFFDataError);
  // An advanced filter's FILTERMODE alone is kept.
  TAutoFilters advanced(nullptr, nullptr);
  test::OpenAfterFirst(s, {{kFILTERMODE, {}}}, first);
  advanced.LoadFromStream(s, kFILTERMODE, first);
  EXPECT_EQ(test::WrittenRecords([&](TXLSStream& AStream) { advanced.SaveToStream(AStream); }),
            (std::vector<TRecord>{{kFILTERMODE, {}}}));
}

TEST(AutoFilters, AddQuickFilterAndClear) {
  TAutoFilterFixture fx;
  TAutoFilters& af = fx.Sheet->Autofilters();
  std::vector<int32_t> removed;
  std::vector<std::array<int32_t, 4>> boxes;
  // These callbacks take the place of the sheet's real combo boxes. The id is worked out after the
  // push, so the boxes get 101, 102 and so on, and the filter keeps the id for the later removal.
  af.SetOnAddFilterBox([&boxes](int32_t C1, int32_t R1, int32_t C2, int32_t R2) {
    boxes.push_back({C1, R1, C2, R2});
    return int32_t(100 + boxes.size());
  });
  af.SetOnRemoveFilterBox([&removed](int32_t AId) { removed.push_back(AId); });

  // The right edge follows from the number of conditions: 2 + 4 - 1 = column 5. With zero-based
  // rows 4 and 50 that gives $C$5:$F$51. Entries of the list count from the area's first column,
  // so af[0] belongs to column C.
  af.QuickFilter(2, 4, 50, {u">=10", u" <> abc ", u"true", u"x y"});
  ASSERT_EQ(af.Count(), 4);
  // The two-character operator has to be recognised as a whole; taking just ">" would leave "=10",
  // which is no number. Blanks around the operator and the value are dropped, as the next
  // condition shows.
  EXPECT_EQ(af[0]->Condition1().CompOperator(), afoGreaterEqual);
  EXPECT_EQ(af[0]->Condition1().FloatValue(), 10);
  EXPECT_EQ(af[1]->Condition1().CompOperator(), afoNotEqual);
  EXPECT_EQ(af[1]->Condition1().StringValue(), u"abc");
  EXPECT_EQ(af[2]->Condition1().ConditionData().DataType, afdtBoolean);
  EXPECT_TRUE(af[2]->Condition1().BooleanValue());
  // A text without an operator means "equal".
  EXPECT_EQ(af[3]->Condition1().CompOperator(), afoEqual);
  EXPECT_EQ(af[3]->Condition1().StringValue(), u"x y");
  // One drop-down box per column on the header row, and the name.
  EXPECT_EQ(boxes.size(), 4u);
  // Second column: from cell (3, 4) to one column right and one row down, as column, row, column,
  // row.
  EXPECT_EQ(boxes[1], (std::array<int32_t, 4>{3, 4, 4, 5}));
  EXPECT_EQ(af[1]->Id(), 102);
  TInternalName* name = af.InternalName();
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Definition(), u"Data!$C$5:$F$51");
  EXPECT_TRUE(name->NameOptions().Contains(noHidden));

  // An operator with nothing after it is a missing value, while a blank text or an empty list is a
  // missing condition.
  EXPECT_EQ(MessageOf<EXLSException>([&] { af.QuickFilter(0, 0, 9, {u">="}); }), "Missing value");
  EXPECT_EQ(MessageOf<EXLSException>([&] { af.QuickFilter(0, 0, 9, {u"1", u" "}); }), "Missing condition");
  EXPECT_EQ(MessageOf<EXLSException>([&] { af.QuickFilter(0, 0, 9, {}); }), "Missing condition");
  // Two conditions from column 255 would end at 255 + 2 - 1 = 256, past the last column. In the
  // next call row 65536 is one past the last row.
  EXPECT_EQ(MessageOf<EXLSException>([&] { af.QuickFilter(255, 0, 9, {u"1", u"2"}); }), "Invalid cell area");
  EXPECT_EQ(MessageOf<EXLSException>([&] { af.QuickFilter(0, 0, 65536, {u"1"}); }), "Invalid cell area");
  EXPECT_EQ(MessageOf<EXLSException>([&] { af.Add(0, 0, 256, 0); }), "Invalid cell area");
  // The refused calls changed nothing.
  EXPECT_EQ(af.Count(), 4);

  // Clearing hands each box id to the remove callback in column order and deletes the name. With
  // the name gone the area getters return -1, and nothing is left to write.
  af.Clear();
  EXPECT_EQ(removed, (std::vector<int32_t>{101, 102, 103, 104}));
  EXPECT_EQ(af.Count(), 0);
  EXPECT_EQ(af.InternalName(), nullptr);
  EXPECT_EQ(af.Col1(), -1);
  EXPECT_TRUE(test::WrittenRecords([&](TXLSStream& AStream) { af.SaveToStream(AStream); }).empty());

  // Single columns: number, text, blanks and non-blanks.
  af.IndexFilterVal(2, afoLess, u"3.5");
  af.IndexFilterVal(0, afoNotEqual, u"abc");
  af.IndexFilterVal(1, afoEqual, u"");
  EXPECT_EQ(af[2]->Condition1().FloatValue(), 3.5);
  EXPECT_EQ(af[0]->Condition1().StringValue(), u"abc");
  EXPECT_TRUE(af[1]->Condition1().BlankValue());
  af.IndexFilterVal(1, afoNotEqual, u"");
  EXPECT_TRUE(af[1]->Condition1().NonBlankValue());
  af.IndexClear(1);
  EXPECT_EQ(af[1], nullptr);
  EXPECT_THROW(af.IndexFilterVal(256, afoEqual, u"1"), EListError);
}

TEST(AutoFilters, ValueTests) {
  // The value setters are generic parameters because each kind of value has its own Set method and
  // each lambda its own type. Passing none with afoUnassigned leaves the second condition out of
  // the test.
  const auto filter = [](TAutoFilterOperator AOp1, auto ASet1, TAutoFilterOperator AOp2, auto ASet2,
                         TAutoFilterType AType) {
    TAutoFilter f;
    f.Condition1().SetCompOperator(AOp1);
    ASet1(f.Condition1());
    f.Condition2().SetCompOperator(AOp2);
    ASet2(f.Condition2());
    f.SetFilterType(AType);
    return f;
  };
  const auto num = [](double v) { return [v](TAutoFilterCondition& c) { c.SetFloatValue(v); }; };
  const auto text = [](std::u16string v) { return [v](TAutoFilterCondition& c) { c.SetStringValue(v); }; };
  const auto none = [](TAutoFilterCondition&) {};

  // Between 10 and 20.
  TAutoFilter between = filter(afoGreaterEqual, num(10), afoLessEqual, num(20), aftAndFilter);
  // The low two option bits hold the way the conditions are joined: 0 for and, 1 for or.
  EXPECT_EQ(between.Options() & 3, 0);
  for (auto [v, pass] : {std::pair{9.99, false}, {10.0, true}, {15.0, true}, {20.0, true}, {20.5, false}})
    EXPECT_EQ(between.FilterFloatValue(v), pass) << v;
  // Number conditions do not convert text, so "15" fails although 15 lies in the range.
  EXPECT_FALSE(between.FilterStringValue(u"15"));
  // Below 0 or above 100.
  TAutoFilter outside = filter(afoLess, num(0), afoGreater, num(100), aftOrFilter);
  EXPECT_EQ(outside.Options() & 3, 1);
  for (auto [v, pass] : {std::pair{-1.0, true}, {0.0, false}, {100.0, false}, {101.0, true}})
    EXPECT_EQ(outside.FilterFloatValue(v), pass) << v;
  // Text compares ignoring case, in order.
  TAutoFilter t = filter(afoEqual, text(u"Abc"), afoUnassigned, none, aftAndFilter);
  EXPECT_TRUE(t.FilterStringValue(u"aBC"));
  EXPECT_FALSE(t.FilterStringValue(u"abd"));
  TAutoFilter before = filter(afoLess, text(u"m"), afoUnassigned, none, aftAndFilter);
  EXPECT_TRUE(before.FilterStringValue(u"Apple"));
  EXPECT_FALSE(before.FilterStringValue(u"zoo"));
  // Blanks, and non-blanks (any value that is not blank).
  TAutoFilter blank = filter(afoEqual, [](TAutoFilterCondition& c) { c.SetBlankValue(); }, afoUnassigned, none,
                             aftAndFilter);
  EXPECT_TRUE(blank.FilterBlankValue());
  // An empty string counts as blank, but the number 0 does not.
  EXPECT_TRUE(blank.FilterStringValue(u""));
  EXPECT_FALSE(blank.FilterFloatValue(0));
  // The operator is afoEqual here, while the record table above pairs non-blank with afoNotEqual.
  // The outcome depends on the data type of the condition.
  TAutoFilter nonBlank = filter(afoEqual, [](TAutoFilterCondition& c) { c.SetNonBlankValue(); }, afoUnassigned,
                                none, aftAndFilter);
  EXPECT_FALSE(nonBlank.FilterBlankValue());
  EXPECT_TRUE(nonBlank.FilterFloatValue(0));
  EXPECT_TRUE(nonBlank.FilterBooleanValue(false));
  EXPECT_TRUE(nonBlank.FilterErrorValue(errNA));
  EXPECT_TRUE(nonBlank.FilterStringValue(u"x"));
  EXPECT_FALSE(nonBlank.FilterStringValue(u""));
  // Booleans and errors.
  TAutoFilter boolean = filter(afoEqual, [](TAutoFilterCondition& c) { c.SetBooleanValue(true); }, afoUnassigned,
                               none, aftAndFilter);
  EXPECT_TRUE(boolean.FilterBooleanValue(true));
  EXPECT_FALSE(boolean.FilterBooleanValue(false));
  // Kinds are kept apart: the number 1 is not taken as true.
  EXPECT_FALSE(boolean.FilterFloatValue(1));
  TAutoFilter error = filter(afoNotEqual, [](TAutoFilterCondition& c) { c.SetErrorValue(errNA); }, afoUnassigned,
                             none, aftAndFilter);
  EXPECT_TRUE(error.FilterErrorValue(errDiv0));
  EXPECT_FALSE(error.FilterErrorValue(errNA));
  // Without an operator in the first condition nothing passes.
  TAutoFilter empty;
  EXPECT_FALSE(empty.FilterFloatValue(1));
  EXPECT_FALSE(empty.FilterBlankValue());
  // Strings keep at most 255 characters.
  TAutoFilterCondition c;
  c.SetStringValue(std::u16string(300, u'a'));
  // Longer text is cut without an error. The record stores the length in one byte, so 255 is also
  // the most it could express.
  EXPECT_EQ(c.StringValue().size(), 255u);
}

TEST(AutoFilters, GarbageBodies) {
  // A fixed seed makes a failing body come up again on the next run.
  std::mt19937 rng(9);
  // Random bytes, and good records with bytes changed, cut or added.
  const std::vector<TBytes> seeds{
      Filter(1, 1, StringCond(afoEqual, 3), StringCond(afoNotEqual, 2),
             TBody().Byte(1).Chars16(u"abc").Byte(0).Bytes({'x', 'y'})),
      Filter(0, 0, DoubleCond(afoGreater, 2.5), Cond(8, afoEqual, {0x2A, 1})),
      Filter(3, 0x81, Cond(2, afoLess, {0x0B, 0, 0, 0}), Cond(12, afoEqual))};
  int read = 0;
  for (int i = 0; i < 20000; ++i) {
    TBytes body = i % 3 == 0 ? test::RandomBytes(rng, 60) : test::Mutated(rng, seeds[size_t(i) % seeds.size()]);
    TAutoFilter f;
    // Refusing a body with an EXLSException is a valid outcome. Another kind of exception is not
    // caught and fails the test.
    try {
      f.LoadFromRecord(body);
    } catch (const EXLSException&) {
      continue;
    }
    ++read;
    TAutoFilter again;
    // A body that was accepted must reach a stable form after one write. It is not compared with
    // the input, since damaged or RK bodies may be written differently.
    again.LoadFromRecord(f.RecordBody());
    ASSERT_EQ(again.RecordBody(), f.RecordBody());
  }
  // Guards against the loop passing because nearly all bodies were refused and the round trip
  // hardly ran.
  EXPECT_GT(read, 1000);
}

// ---- An autofilter added to a workbook and saved ------------------------------------------------

// The drawing fixture (sheet "Controls", colours in A1:A4) with an
// autofilter added over A1:B4, written into ADir; its path.
std::filesystem::path WrittenWithAutofilter(const std::filesystem::path& ADir) {
  test::TReadWorkbook wb;
  wb.ReadFile(test::SourceDir() / "tests" / "fixtures" / "drawings" / "controls.xls");
  // Arguments are first column, first row, last column, last row, zero-based: 0, 0, 1, 3 is A1:B4.
  wb.XLS->Sheets().GetSheet(0).Autofilters().Add(0, 0, 1, 3);
  // Has to come before Write, so that the output goes to ADir and the fixture stays as it is.
  wb.XLS->SetFilename(PathToText(ADir / "filtered.xls"));
  wb.XLS->Write();
  return ADir / "filtered.xls";
}

TEST(AutoFilters, AddedToAWorkbookIsWrittenWithItsNameInfoAndDropDowns) {
  const std::filesystem::path file = WrittenWithAutofilter(test::MakeTempDir("autofilter-added"));
  test::TReadWorkbook back;
  // Set before reading, so that errors met while reading are collected and can be counted
  // afterwards.
  back.Errors.SetSaveToList(true);
  back.ReadFile(file);
  EXPECT_EQ(back.Errors.ErrorList()->Count(), 0);
  // The hidden _FilterDatabase name of the sheet.
  const TXc12DefinedName* name = back.Manager.Workbook().DefinedNames().FindBuiltIn(bnFilterDatabase, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->Hidden());
  TSheet& sheet = back.XLS->Sheets().GetSheet(0);
  TAutoFilters& af = sheet.Autofilters();
  // One drop-down per column of the area: columns 0 and 1.
  EXPECT_EQ(af.DropDownCount(), 2);
  EXPECT_EQ((std::array<int32_t, 4>{af.Col1(), af.Row1(), af.Col2(), af.Row2()}),
            (std::array<int32_t, 4>{0, 0, 1, 3}));
  // The fixture's own drop-down and the two arrows of the filter.
  TControlComboBoxes& boxes = sheet.ControlObjects().ComboBoxes();
  ASSERT_EQ(boxes.Count(), 3);
  int arrows = 0;
  // The name prefix tells the filter's arrows from the combo box the fixture already had.
  for (int32_t i = 0; i < boxes.Count(); ++i) arrows += boxes[i].Name().starts_with(u"ComboBox Autofilter ") ? 1 : 0;
  EXPECT_EQ(arrows, 2);
  // Filtering again moves the name instead of adding another.
  af.Add(1, 1, 2, 5);
  // The same pointer as before: the existing name was given the new area, so the sheet still has
  // one such name.
  EXPECT_EQ(back.Manager.Workbook().DefinedNames().FindBuiltIn(bnFilterDatabase, 0), name);
  EXPECT_EQ((std::array<int32_t, 4>{af.Col1(), af.Row1(), af.Col2(), af.Row2()}),
            (std::array<int32_t, 4>{1, 1, 2, 5}));
  af.Clear();
  EXPECT_EQ(back.Manager.Workbook().DefinedNames().FindBuiltIn(bnFilterDatabase, 0), nullptr);
  EXPECT_EQ(af.Col1(), -1);
}

TEST(AutoFilters, AddedToAWorkbookOpensInXlrdAndShowsLibreOfficesFilterButtons) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = test::MakeTempDir("autofilter-oracles");
  const std::filesystem::path file = WrittenWithAutofilter(dir);
  // Prints the name, the index of the sheet it is local to, the hidden flag and the area as first
  // and end sheet, row and column.
  const test::TCommandResult x = test::RunPython(
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1])\n"
      "for n in b.name_obj_list:\n"
      "    print(n.name, n.scope, n.hidden, n.result.value[0].coords)\n",
      {file.string()});
  ASSERT_EQ(x.ExitCode, 0) << x.Output;
  // Local to the first sheet, hidden, rows 0..3 and columns 0..1 (ends exclusive).
  EXPECT_EQ(x.Output, "_FilterDatabase 0 1 (0, 1, 0, 4, 0, 2)\n");

  // Placed after the xlrd checks, so those have already run when LibreOffice is not available.
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({file.string()}, "ods", dir, 300));
  const test::TCommandResult r =
      test::RunOracle("ods_elements.py", {(dir / "filtered.ods").string(), "table:database-range",
                                          "table:target-range-address", "table:display-filter-buttons"});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The true at the end is the display-filter-buttons attribute: LibreOffice shows the arrows for
  // the range it took from the file.
  EXPECT_EQ(r.Output, "database-range Controls.A1:Controls.B4 true\n");
}

}  // namespace
}  // namespace xls
