// Data validations: DVAL and DV records read and written back, the option
// word kept or composed, explicit lists, formulas through the handler, and
// bodies that are cut short or garbage.

#include "workbook/biff/DataValidations.h"

#include <gtest/gtest.h>

#include <random>

#include "BiffFormulaTestSupport.h"
#include "SheetStateTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFByteReader.h"

namespace xls {
namespace {

using test::MessageOf;
using test::TBody;
using test::TBytes;
using test::TRecord;

constexpr uint16_t kDVAL = 0x01B2, kDV = 0x01BE;

TBytes DVAL(uint32_t ACount, int32_t ADropDown = -1) {
  return TBody().Word(4).Long(0x11).Long(0x22).Long(uint32_t(ADropDown)).Long(ACount);
}

// A text as Excel writes it: empty as the single character 0.
TBody& Text(TBody& ABody, std::u16string_view AText) {
  if (AText.empty()) return ABody.Word(1).Byte(0).Byte(0);
  return ABody.Word(uint32_t(AText.size())).Byte(1).Chars16(AText);
}

// A DV body: option word, four texts, two formulas, areas.
TBytes DVBody(uint32_t AOptions, std::u16string_view ATitle, const TBytes& AF1, const TBytes& AF2,
              std::vector<std::array<int, 4>> AAreas, std::u16string_view AError = u"") {
  TBody b;
  b.Long(AOptions);
  Text(b, ATitle);
  Text(b, AError);
  Text(b, u"");
  Text(b, u"");
  b.Word(uint32_t(AF1.size())).Word(0).Bytes(AF1);
  b.Word(uint32_t(AF2.size())).Word(0).Bytes(AF2);
  b.Word(uint32_t(AAreas.size()));
  for (const auto& a : AAreas) b.Area(a[0], a[1], a[2], a[3]);
  return b;
}

TEST(DataValidations, ReadAndWriteBackUnchanged) {
  test::TTestBook book;
  // A whole-number rule between 1 and 10 on B2:C5 and D7, warning style,
  // with the input-method bits set, and a list rule.
  const TBytes f1 = book.Encode(u"1", 0x20), f2 = book.Encode(u"10", 0x20);
  const uint32_t options = 1 | (1 << 4) | 0x100 | (0x5A << 10) | 0x40000 | 0x80000 | (0 << 20);
  const TBytes dv1 = DVBody(options, u"Title", f1, f2, {{1, 1, 2, 4}, {3, 6, 3, 6}}, u"Oops");
  const TBytes list = book.Encode(u"$A$1:$A$5", 0x20);
  const TBytes dv2 = DVBody(3 | 0x200 | (1 << 20), u"", list, {}, {{0, 0, 0, 0}});
  const std::vector<TRecord> recs{{kDVAL, DVAL(2, 7)}, {kDV, dv1}, {kDV, dv2}, {0x000A, {}}};
  TXLSStream s;
  TBytes first;
  test::OpenAfterFirst(s, recs, first);
  TDataValidations dv(nullptr, &book.Handler);
  dv.LoadFromStream(s, first);
  // The EOF after the two rules is not touched.
  EXPECT_EQ(s.PeekHeader(), 0x000A);
  ASSERT_EQ(dv.Count(), 2);
  EXPECT_EQ(dv.ComboBoxObjId(), 7);
  const TDataValidation& a = dv[0];
  EXPECT_EQ(a.ValidationType(), vtInteger);
  EXPECT_EQ(a.ValidationStyle(), vsWarning);
  EXPECT_EQ(a.ValidationOperator(), vopBetween);
  EXPECT_EQ(a.Options(), (TValidationOptions{voAllowEmptyCells, voShowPromptBox, voShowErrorBox}));
  EXPECT_EQ(a.InputTitle(), u"Title");
  EXPECT_EQ(a.ErrorTitle(), u"Oops");
  EXPECT_EQ(a.InputMsg(), u"");
  EXPECT_EQ(a.Expression1(), u"1");
  EXPECT_EQ(a.Expression2(), u"10");
  ASSERT_EQ(a.Areas().Count(), 2);
  EXPECT_EQ(a.Areas()[0]->AsRecArea(), MakeCellArea(1, 1, 2, 4));
  EXPECT_FALSE(a.Assigned());
  EXPECT_EQ(dv[1].ValidationType(), vtList);
  EXPECT_EQ(dv[1].Expression1(), u"$A$1:$A$5");
  EXPECT_EQ(dv[1].Expression2(), u"");
  EXPECT_EQ(dv[1].GetListSize(), 0);  // a range, not an explicit list

  // Written back: the same records, byte for byte (the input-method bits
  // included), the DVAL counting the rules.
  const auto out = test::WrittenRecords([&](TXLSStream& AStream) { dv.SaveToStream(AStream); });
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (TRecord{kDVAL, DVAL(2, 7)}));
  EXPECT_EQ(out[1], (TRecord{kDV, dv1}));
  EXPECT_EQ(out[2], (TRecord{kDV, dv2}));
}

TEST(DataValidations, EmptyCollectionsAndCounts) {
  // A DVAL announcing no rule reads no DV record.
  TXLSStream s;
  TBytes first;
  test::OpenAfterFirst(s, {{kDVAL, DVAL(0)}, {kDV, DVBody(0, u"", {}, {}, {})}}, first);
  TDataValidations dv(nullptr, nullptr);
  dv.LoadFromStream(s, first);
  EXPECT_EQ(dv.Count(), 0);
  EXPECT_EQ(s.PeekHeader(), kDV);
  // Without rules neither DVAL nor DV is written.
  EXPECT_TRUE(test::WrittenRecords([&](TXLSStream& AStream) { dv.SaveToStream(AStream); }).empty());
  // A new collection has no drop-down.
  EXPECT_EQ(TDataValidations(nullptr, nullptr).ComboBoxObjId(), -1);
}

TEST(DataValidations, ChangedRulesComposeTheirOptionWord) {
  TDataValidation rule;
  const uint32_t read = 2 | (2 << 4) | 0x200 | (0x33 << 10) | 0x80000 | (6 << 20) | 0x80000000u;
  rule.ReadRecord(DVBody(read, u"", {}, {}, {}));
  EXPECT_EQ(rule.OptionWord(), read);
  // Changing the kind keeps the flags as read, and the bits the rule does
  // not model (input method, the top byte).
  rule.SetValidationType(vtDate);
  EXPECT_TRUE(rule.Assigned());
  EXPECT_EQ(rule.Options(), (TValidationOptions{voSupressDropDown, voShowErrorBox}));
  EXPECT_EQ(rule.OptionWord(), (read & ~0x0Fu) | 4);
  rule.SetOptions({voAllowEmptyCells});
  rule.SetValidationOperator(vopLessEqual);
  rule.SetValidationStyle(vsStop);
  EXPECT_EQ(rule.OptionWord(), 4u | 0x100 | (0x33 << 10) | (7 << 20) | 0x80000000u);

  // A new rule: number, stop, equal, allow empty, prompt and error boxes.
  TDataValidation fresh;
  fresh.SetValidationType(vtNumber);
  EXPECT_EQ(fresh.OptionWord(), 2u | 0x100 | 0x40000 | 0x80000 | (2 << 20));
}

TEST(DataValidations, ExplicitLists) {
  TDataValidation rule;
  rule.SetList({u"Yes", u"No"});
  EXPECT_EQ(rule.ValidationType(), vtList);
  EXPECT_EQ(rule.ValidationOperator(), vopBetween);
  const TBytes expect = TBody().Byte(0x17).Byte(6).Byte(1).Chars16(u"Yes").Word(0).Chars16(u"No");
  EXPECT_EQ(rule.Formula1(), expect);
  EXPECT_EQ(rule.GetListSize(), 2);
  std::vector<std::u16string> values;
  EXPECT_TRUE(rule.GetList(values));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"Yes", u"No"}));
  // The explicit-list bit is composed from the string token.
  EXPECT_EQ(rule.OptionWord() & 0xFF, 0x83u);

  // 250 characters in 6 items are too many; 249 pass.
  std::vector<std::u16string> items(6, std::u16string(41, u'x'));
  items[0] += u"xxxx";  // 6 x 41 + 4 = 250
  EXPECT_EQ(MessageOf<EXLSException>([&] { rule.SetList(items); }), "There can be max 255 characthers in a list");
  items[0].pop_back();
  rule.SetList(items);
  EXPECT_EQ(rule.GetListSize(), 6);
  // Nothing happens for values without characters.
  rule.SetList({u"", u""});
  EXPECT_EQ(rule.GetListSize(), 6);

  // A list read from a file with 8-bit characters.
  TDataValidation read;
  read.ReadRecord(DVBody(3, u"", TBody().Byte(0x17).Byte(5).Byte(0).Bytes({'a', 0, 0xE9, 0, 'c'}), {}, {}));
  EXPECT_TRUE(read.GetList(values));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"a", u"\u00E9", u"c"}));
  // Not a list: another kind, too short, or not a string token.
  TDataValidation other;
  other.ReadRecord(DVBody(1, u"", TBody().Byte(0x17).Byte(1).Byte(0).Byte('a'), {}, {}));
  EXPECT_EQ(other.GetListSize(), 0);
  EXPECT_FALSE(other.GetList(values));
  other.ReadRecord(DVBody(3, u"", TBody().Byte(0x17).Byte(9).Byte(1).Word('a'), {}, {}));
  EXPECT_EQ(other.GetListSize(), 0);  // announces more characters than it holds
}

TEST(DataValidations, TextsAsWrittenAndRead) {
  // An empty title is written as 01 00 00 00.
  TDataValidation rule;
  const TBytes body = rule.RecordBody();
  EXPECT_EQ(TBytes(body.begin() + 4, body.begin() + 8), (TBytes{1, 0, 0, 0}));
  // A title of count 0 (its flags byte still there) and 8-bit texts read
  // fine; texts keep their blanks.
  TBody b;
  b.Long(0).Word(0).Byte(0).Word(3).Byte(0).Bytes({'A', 0xC4, ' '}).Word(2).Byte(1).Chars16(u" \u4E2D");
  b.Word(1).Byte(0).Byte(0).Word(0).Word(0).Word(0).Word(0).Word(1).Area(4, 5, 6, 7);
  rule.ReadRecord(b.B);
  EXPECT_EQ(rule.InputTitle(), u"");
  EXPECT_EQ(rule.ErrorTitle(), u"A\u00C4 ");
  EXPECT_EQ(rule.InputMsg(), u" \u4E2D");
  EXPECT_EQ(rule.ErrorMsg(), u"");
  EXPECT_EQ(rule.Areas()[0]->AsRecArea(), MakeCellArea(4, 5, 6, 7));
}

TEST(DataValidations, FormulasThroughTheHandler) {
  test::TTestBook book;
  TDataValidation rule(&book.Handler);
  rule.SetExpression1(u"Sheet2!$B$1:$B$9");
  rule.SetExpression2(u"A1*2");
  EXPECT_EQ(rule.Expression1(), u"Sheet2!$B$1:$B$9");
  EXPECT_EQ(rule.Expression2(), u"A1*2");
  EXPECT_EQ(rule.Formula1()[0], 0x3B);  // a 3-D area of reference class
  rule.SetExpression2(u"");
  EXPECT_TRUE(rule.Formula2().empty());
  EXPECT_EQ(rule.Expression2(), u"");
  // Relative references count from the first cell of the first area: E6
  // seen from H30 is 24 rows up and 3 columns left.
  TDataValidation rel(&book.Handler);
  rel.ReadRecord(DVBody(4 | (6 << 20), u"", TBody().Byte(0x2C).Word(0x10000 - 24).Word(0xC000 | 0xFD), {},
                        {{7, 29, 7, 55}}));
  EXPECT_EQ(rel.Expression1(), u"E6");
  EXPECT_THROW(rule.SetExpression1(u"{1,2,3}"), EXLSException);
  EXPECT_THROW(rule.SetExpression1(u"SUM("), EXLSException);
  EXPECT_EQ(rule.Expression1(), u"Sheet2!$B$1:$B$9");
}

TEST(DataValidations, BadRecords) {
  // The count says two, but the second record is no DV.
  TXLSStream s;
  TBytes first;
  const TBytes good = DVBody(1, u"", {}, {}, {{0, 0, 0, 0}});
  test::OpenAfterFirst(s, {{kDVAL, DVAL(2)}, {kDV, good}, {0x00E5, {0, 0}}}, first);
  TDataValidations dv(nullptr, nullptr);
  EXPECT_EQ(MessageOf<EXLSException>([&] { dv.LoadFromStream(s, first); }), "Excpected record missing: DV");
  // The stream ends where a DV is due.
  test::OpenAfterFirst(s, {{kDVAL, DVAL(0xFFFFFFFF)}}, first);
  EXPECT_EQ(MessageOf<EXLSException>([&] { dv.LoadFromStream(s, first); }), "Excpected record missing: DV");
  // A DVAL shorter than 18 bytes.
  EXPECT_THROW(dv.LoadFromStream(s, TBytes(17)), EBIFFDataError);

  TDataValidation rule;
  TBody flags;
  flags.Long(0).Word(1).Byte(2).Byte('x');
  EXPECT_EQ(MessageOf<EXLSException>([&] { rule.ReadRecord(flags.B); }), "Unhandled string in DV");
  // Every cut of a good record fails cleanly and leaves the rule as it was.
  rule.SetInputTitle(u"kept");
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_THROW(rule.ReadRecord(std::span<const uint8_t>(good.data(), n)), EBIFFDataError) << n;
  EXPECT_EQ(rule.InputTitle(), u"kept");
  // More than 4095 areas are taken as none.
  TBytes many = DVBody(1, u"", {}, {}, {});
  many[many.size() - 2] = 0x00;
  many[many.size() - 1] = 0x10;
  rule.ReadRecord(many);
  EXPECT_EQ(rule.Areas().Count(), 0);
}

TEST(DataValidations, GarbageBodies) {
  std::mt19937 rng(171);
  test::TTestBook book;
  // Random bytes, and good records with bytes changed, cut or added.
  const std::vector<TBytes> seeds{
      DVBody(0x000C0103, u"Title", book.Encode(u"1", 0x20), book.Encode(u"A1", 0x20), {{1, 1, 2, 4}}, u"Err"),
      DVBody(3, u"", TBody().Byte(0x17).Byte(3).Byte(0).Bytes({'a', 0, 'b'}), {}, {{0, 0, 0, 9}, {2, 2, 2, 2}})};
  int read = 0;
  for (int i = 0; i < 20000; ++i) {
    TBytes body = i % 3 == 0 ? test::RandomBytes(rng, 80) : test::Mutated(rng, seeds[size_t(i) % seeds.size()]);
    TDataValidation rule(&book.Handler);
    try {
      rule.ReadRecord(body);
    } catch (const EXLSException&) {
      continue;
    }
    ++read;
    // What was read is written and read again to the same rule.
    TDataValidation again(&book.Handler);
    again.ReadRecord(rule.RecordBody());
    ASSERT_EQ(again.RecordBody(), rule.RecordBody());
    try {
      (void)rule.Expression1();
      (void)rule.Expression2();
      std::vector<std::u16string> values;
      rule.GetList(values);
    } catch (const EXLSException&) {
    }
  }
  EXPECT_GT(read, 1000);
}

}  // namespace
}  // namespace xls
