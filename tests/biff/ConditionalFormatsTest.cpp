// Conditional formats: CONDFMT with its CF records read and written back,
// the font, border and pattern blocks, the blocks kept as read, formulas
// through the handler, conditions without formatting, and bodies that are
// cut short or garbage.

#include "workbook/biff/ConditionalFormats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "BiffFormulaTestSupport.h"
#include "BiffReadTestSupport.h"
#include "SheetStateTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/Sheets.h"

namespace xls {
namespace {

using test::MessageOf;
using test::TBody;
using test::TBytes;
using test::TRecord;

constexpr uint16_t kCONDFMT = 0x01B0, kCF = 0x01B1;

TBytes CondFmt(uint32_t ACount, std::vector<std::array<int, 4>> AAreas, std::array<int, 4> ABound,
               uint16_t ARecordId = 1) {
  TBody b;
  b.Word(ACount).Word(ARecordId).Area(ABound[0], ABound[1], ABound[2], ABound[3]).Word(uint32_t(AAreas.size()));
  for (const auto& a : AAreas) b.Area(a[0], a[1], a[2], a[3]);
  return b;
}

// A font block: bold red 12 pt, italic, style and colour modified.
TBytes FontBlock() {
  TBody f;
  f.Zeros(64).Long(240).Long(0x02).Word(700).Word(0).Byte(0).Zeros(3).Long(10).Zeros(4);
  f.Long(0x18).Long(1).Long(1).Zeros(16).Word(1);
  return f;
}

TBytes CF(uint8_t AType, uint8_t AOp, uint32_t AFlags, const TBytes& ABlocks, const TBytes& AF1,
          const TBytes& AF2, uint16_t AReserved = 0) {
  return TBody()
      .Byte(AType)
      .Byte(AOp)
      .Word(uint32_t(AF1.size()))
      .Word(uint32_t(AF2.size()))
      .Long(AFlags)
      .Word(AReserved)
      .Bytes(ABlocks)
      .Bytes(AF1)
      .Bytes(AF2);
}

TEST(ConditionalFormats, ReadAndWriteBack) {
  test::TTestBook book;
  const TBytes f1 = book.Encode(u"10"), f2 = book.Encode(u"20");
  // Condition 1: between 10 and 20, font, all four borders and the pattern.
  TBody blocks1;
  blocks1.Bytes(FontBlock()).Word(0x1111 * 2).Long(10u | (11u << 7) | (13u << 16) | (12u << 23)).Word(0);
  blocks1.Word(1 << 10).Word(10 | (64 << 7));
  const uint32_t flags1 = (0x003FFFFFu & ~((0xFu << 10) | (7u << 16))) | (1u << 26) | (1u << 28) | (1u << 29);
  const TBytes cf1 = CF(1, coBetween, flags1, blocks1, f1, f2);
  // Condition 2: a formula with only a pattern block.
  const TBytes f3 = book.Encode(u"MOD(ROW(),2)=0");
  const uint32_t flags2 = 0x003AFFFF | (1u << 29);
  const TBytes cf2 = CF(2, coNoComparision, flags2, TBody().Word(1 << 10).Word(0x2A), f3, {});
  // The record id (by which later records refer to the format) is kept.
  const TBytes condfmt = CondFmt(2, {{1, 1, 3, 9}, {5, 0, 5, 0}}, {1, 0, 5, 9}, 0x25);
  TXLSStream s;
  TBytes first;
  test::OpenAfterFirst(s, {{kCONDFMT, condfmt}, {kCF, cf1}, {kCF, cf2}, {0x000A, {}}}, first);
  TConditionalFormats cfs(nullptr, &book.Handler);
  cfs.LoadFromStream(s, first);
  EXPECT_EQ(s.PeekHeader(), 0x000A);
  ASSERT_EQ(cfs.Count(), 1);
  const TConditionalFormat& f = cfs[0];
  EXPECT_EQ(f.RecordId(), 0x25);
  ASSERT_EQ(f.Areas().Count(), 2);
  EXPECT_EQ(f.Areas()[1]->AsRecArea(), MakeCellArea(5, 0, 5, 0));
  const TCondFmtData& c1 = f.Condition1();
  EXPECT_TRUE(c1.CompareCell());
  EXPECT_EQ(c1.CompOperator(), coBetween);
  EXPECT_EQ(c1.Formula1(), u"10");
  EXPECT_EQ(c1.Formula2(), u"20");
  EXPECT_TRUE(c1.FmtFont().Assigned());
  EXPECT_EQ(c1.FmtFont().Color(), xcRed);
  EXPECT_EQ(c1.FmtFont().FontStyle(), (TXc12FontStyles{xfsBold, xfsItalic}));
  EXPECT_EQ(c1.FmtFont().Height20(), 240);
  EXPECT_TRUE(c1.FmtBorder().LeftAssigned() && c1.FmtBorder().TopAssigned());
  EXPECT_EQ(c1.FmtBorder().RightStyle(), cbsMedium);
  EXPECT_EQ(c1.FmtBorder().BottomColor(), xcBlue);
  EXPECT_EQ(c1.FmtPattern().FillPattern(), efpSolid);
  EXPECT_EQ(c1.FmtPattern().BackColor(), xcRed);
  EXPECT_EQ(c1.FmtPattern().ForeColor(), xcAutomatic);
  const TCondFmtData& c2 = f.Condition2();
  EXPECT_FALSE(c2.CompareCell());
  EXPECT_EQ(c2.Formula1(), u"MOD(ROW(),2)=0");
  EXPECT_FALSE(c2.FmtFont().Assigned());
  EXPECT_FALSE(c2.FmtBorder().Assigned());
  EXPECT_TRUE(c2.FmtPattern().Assigned());
  EXPECT_FALSE(f.Condition3().Assigned());
  EXPECT_EQ(cfs.Find(2, 5), &cfs[0]);
  EXPECT_EQ(cfs.Find(4, 5), nullptr);

  // Written back byte for byte; the pattern-only CF has length 16 + formulas.
  const auto out = test::WrittenRecords([&](TXLSStream& AStream) { cfs.SaveToStream(AStream); });
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (TRecord{kCONDFMT, condfmt}));
  EXPECT_EQ(out[1], (TRecord{kCF, cf1}));
  EXPECT_EQ(out[2], (TRecord{kCF, cf2}));
  EXPECT_EQ(out[2].Body.size(), 16 + f3.size());
}

TEST(ConditionalFormats, BlocksOfOtherWritersAreKept) {
  // A number-format string block, alignment and protection around a font
  // block: the formulas after them must still be found, and everything
  // written back as it was.
  test::TTestBook book;
  const TBytes f1 = book.Encode(u"5");
  TBody blocks;
  blocks.Word(10).Word(3).Byte(0).Bytes({'0', '.', '0'}).Zeros(2);  // size 10: 2 + 3 + 3 + 2 padding
  blocks.Bytes(FontBlock()).Zeros(8).Word(0x0001);
  const uint32_t flags = 0x003FFFFF | (1u << 25) | (1u << 26) | (1u << 27) | (1u << 30);
  const TBytes cf = CF(1, coGreater, flags, blocks, f1, {}, 1);
  TCondFmtData d(&book.Handler);
  d.ReadRecord(cf);
  EXPECT_EQ(d.Formula1(), u"5");
  EXPECT_TRUE(d.Assigned());
  EXPECT_EQ(d.RecordBody(), cf);
  // The index form of the number-format block is 2 bytes.
  const TBytes cf2 = CF(1, coLess, 0x003FFFFF | (1u << 25), TBody().Byte(0).Byte(14), f1, {}, 0);
  d.ReadRecord(cf2);
  EXPECT_EQ(d.Formula1(), u"5");
  EXPECT_EQ(d.RecordBody(), cf2);
}

TEST(ConditionalFormats, FontBorderAndPatternProperties) {
  TCondFmtFont font;
  EXPECT_FALSE(font.Assigned());
  EXPECT_EQ(font.Color(), xcAutomatic);
  EXPECT_EQ(font.Height20(), 0);
  font.SetColor(xcAutomatic);
  EXPECT_FALSE(font.Assigned());  // unchanged
  font.SetColor(xcGreen);
  EXPECT_TRUE(font.Assigned());
  EXPECT_EQ(font.CFFont().ColorIndex, 17);
  font.SetColor(xcAutomatic);
  EXPECT_EQ(font.CFFont().ColorIndex, -1);
  font.SetFontStyle({xfsItalic, xfsStrikeOut});
  EXPECT_EQ(font.CFFont().Options, 0x82u);
  EXPECT_EQ(font.CFFont().ModifiedFlags, 0x18u);
  EXPECT_EQ(font.CFFont().Weight, 400);
  font.SetFontStyle({xfsBold});
  EXPECT_EQ(font.CFFont().Weight, 700);
  EXPECT_EQ(font.CFFont().ModifiedFlags, 0x98u);
  EXPECT_EQ(font.FontStyle(), (TXc12FontStyles{xfsBold}));
  font.SetHeight20(0);
  EXPECT_EQ(font.CFFont().Height, -1);
  font.SetHeight20(200);
  EXPECT_EQ(font.Height20(), 200);
  for (TXc12Underline u : {xulSingle, xulDouble, xulSingleAccount, xulDoubleAccount, xulNone}) {
    font.SetUnderline(u);
    EXPECT_EQ(font.Underline(), u);
  }
  EXPECT_EQ(font.CFFont().UnderlineModified, 0u);
  font.SetEscapment(1);
  EXPECT_EQ(font.CFFont().EscapementModified, 0u);

  // Setting the top style twice keeps only the second; the top colour
  // leaves the bottom colour alone.
  TCondFmtBorder border;
  EXPECT_EQ(border.LeftColor(), xcAutomatic);
  border.SetTopStyle(cbsThick);
  border.SetTopStyle(cbsDotted);
  EXPECT_EQ(border.TopStyle(), cbsDotted);
  EXPECT_EQ(border.CFBorder().Linestyle, cbsDotted << 8);
  EXPECT_TRUE(border.TopAssigned());
  border.SetTopColor(xcRed);
  EXPECT_EQ(border.TopColor(), xcRed);
  EXPECT_EQ(border.BottomColor(), xcAutomatic);
  border.SetTopStyle(cbsNone);
  EXPECT_FALSE(border.Assigned());

  TCondFmtPattern pattern;
  EXPECT_EQ(pattern.BackColor(), xcAutomatic);
  pattern.SetBackColor(xcYellow);
  EXPECT_TRUE(pattern.BackColorAssigned());
  pattern.SetForeColor(xcBlue);
  EXPECT_EQ(pattern.CFPattern().ColorIndex, 13 | (12 << 7));
  pattern.SetBackColor(xcAutomatic);
  EXPECT_FALSE(pattern.BackColorAssigned());
  EXPECT_EQ(pattern.CFPattern().ColorIndex, 12 << 7);
  pattern.SetFillPattern(efpLightGray);
  EXPECT_EQ(pattern.CFPattern().PatternStyle, efpLightGray << 10);
  EXPECT_TRUE(pattern.PatternAssigned());
}

TEST(ConditionalFormats, NewFormatsAreWrittenFromTheirProperties) {
  test::TTestBook book;
  TConditionalFormats cfs(nullptr, &book.Handler);
  TConditionalFormat* f = cfs.Add();
  f->Areas().Add(4, 9, 2, 3);  // reversed: written normalised
  f->Areas().Add(300, 0, 400, 0);  // off the grid: left out
  TCondFmtData& c = f->Condition2();
  c.SetCompOperator(coGreater);
  c.SetFormula1(u"A1+1");
  c.FmtPattern().SetFillPattern(efpSolid);
  c.FmtPattern().SetBackColor(xcRed);
  // A format without areas, and one without assigned conditions, are left out.
  cfs.Add()->Condition1().FmtFont().SetColor(xcRed);
  cfs.Add()->Areas().Add(0, 0, 1, 1);
  const auto out = test::WrittenRecords([&](TXLSStream& AStream) { cfs.SaveToStream(AStream); });
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (TRecord{kCONDFMT, CondFmt(1, {{2, 3, 4, 9}}, {2, 3, 4, 9})}));
  TCondFmtData back(&book.Handler);
  back.ReadRecord(out[1].Body);
  EXPECT_EQ(back.CompOperator(), coGreater);
  EXPECT_EQ(back.Formula1(), u"A1+1");
  EXPECT_EQ(back.FmtPattern().BackColor(), xcRed);
  EXPECT_TRUE(back.FmtPattern().PatternAssigned() && back.FmtPattern().BackColorAssigned());
  EXPECT_FALSE(back.FmtPattern().ForeColorAssigned());
  EXPECT_FALSE(back.FmtFont().Assigned());
  // Flags: the pattern block, pattern and back colour modified.
  EXPECT_EQ(back.RecCF().Flags, (0x3FFFFFu | (1u << 29)) & ~((1u << 16) | (1u << 17)));

  // Formulas: relative decoding, clearing, the unimplemented setters.
  EXPECT_EQ(back.GetFormulaRel1(0, 0, 0), u"A1+1");
  EXPECT_EQ(back.GetFormulaRel2(0, 0, 0), u"");
  back.SetFormula1(u"");
  EXPECT_TRUE(back.Tokens1().empty());
  EXPECT_EQ(MessageOf<EXLSException>([&] { back.SetFormulaRel1(u"1", 0, 0, 0); }), "SetFormulaRel1 not implemented");
  EXPECT_EQ(MessageOf<EXLSException>([&] { back.SetFormulaRel2(u"1", 0, 0, 0); }), "SetFormulaRel2 not implemented");
}

// A condition whose CF record has no formatting block (valid: it may only
// stop the evaluation of later rules, or its format was cleared) stays part
// of its format: it is written back with no blocks, between conditions
// that have formatting, and a format whose only condition has none is
// written too.
TEST(ConditionalFormats, ConditionsWithoutFormattingAreKept) {
  test::TTestBook book;
  const TBytes pattern = TBody().Word(1 << 10).Word(10);  // solid, back colour red
  const uint32_t patternFlags = 0x003AFFFFu | (1u << 29);
  const std::vector<TBytes> cfs = {
      CF(1, coGreater, patternFlags, pattern, book.Encode(u"10"), {}),
      CF(2, coNoComparision, 0x003FFFFF, {}, book.Encode(u"$A1>5"), {}),
      CF(1, coBetween, 0x003FFFFF | (1u << 26), FontBlock(), book.Encode(u"1"), book.Encode(u"2")),
      CF(1, coNotEqual, 0x003FFFFF, {}, book.Encode(u"\"x\""), {})};
  const TBytes condfmt1 = CondFmt(3, {{1, 1, 3, 3}}, {1, 1, 3, 3});
  const TBytes condfmt2 = CondFmt(1, {{4, 0, 4, 0}}, {4, 0, 4, 0});
  TXLSStream s;
  TBytes first;
  test::OpenAfterFirst(s, {{kCONDFMT, condfmt1}, {kCF, cfs[0]}, {kCF, cfs[1]}, {kCF, cfs[2]}}, first);
  TConditionalFormats read(nullptr, &book.Handler);
  read.LoadFromStream(s, first);
  test::OpenAfterFirst(s, {{kCONDFMT, condfmt2}, {kCF, cfs[3]}}, first);
  read.LoadFromStream(s, first);
  ASSERT_EQ(read.Count(), 2);
  // "Assigned" still means "has formatting"; "in use" means "is written".
  EXPECT_FALSE(read[0].Condition2().Assigned());
  EXPECT_TRUE(read[0].Condition2().InUse());
  EXPECT_FALSE(read[1].Condition1().Assigned());
  EXPECT_TRUE(read[1].Condition1().InUse());
  EXPECT_FALSE(read[1].Condition2().InUse());

  // Written from the model (one more area each): every condition, byte for
  // byte, and nothing for the slots no record filled.
  read[0].Areas().Add(5, 5, 5, 5);
  read[1].Areas().Add(6, 6, 6, 6);
  const auto out = test::WrittenRecords([&](TXLSStream& AStream) { read.SaveToStream(AStream); });
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], (TRecord{kCONDFMT, CondFmt(3, {{1, 1, 3, 3}, {5, 5, 5, 5}}, {1, 1, 5, 5})}));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(out[1 + i], (TRecord{kCF, cfs[i]})) << i;
  EXPECT_EQ(out[4], (TRecord{kCONDFMT, CondFmt(1, {{4, 0, 4, 0}, {6, 6, 6, 6}}, {4, 0, 6, 6})}));
  EXPECT_EQ(out[5], (TRecord{kCF, cfs[3]}));
  EXPECT_EQ(out[2].Body.size(), 12 + book.Encode(u"$A1>5").size());

  // Read back: the conditions with their types, operators and formulas, the
  // others with their formatting.
  TConditionalFormats back(nullptr, &book.Handler);
  test::OpenAfterFirst(s, {out[0], out[1], out[2], out[3]}, first);
  back.LoadFromStream(s, first);
  test::OpenAfterFirst(s, {out[4], out[5]}, first);
  back.LoadFromStream(s, first);
  ASSERT_EQ(back.Count(), 2);
  const TCondFmtData& plain = back[0].Condition2();
  EXPECT_FALSE(plain.CompareCell());
  EXPECT_EQ(plain.CompOperator(), coNoComparision);
  EXPECT_EQ(plain.Formula1(), u"$A1>5");
  EXPECT_FALSE(plain.Assigned());
  EXPECT_EQ(back[0].Condition1().FmtPattern().BackColor(), xcRed);
  EXPECT_EQ(back[0].Condition3().FmtFont().Color(), xcRed);
  EXPECT_EQ(back[0].Condition3().Formula2(), u"2");
  EXPECT_EQ(back[1].Condition1().CompOperator(), coNotEqual);
  EXPECT_EQ(back[1].Condition1().Formula1(), u"\"x\"");
}

// A condition given a type, an operator or a formula through the model is
// written without formatting; a slot never used is not, nor one reset by
// assigning a new condition.
TEST(ConditionalFormats, ConditionsSetThroughTheModelAreWritten) {
  test::TTestBook book;
  struct TCase {
    const char* Name;
    std::function<void(TCondFmtData&)> Set;
    bool Written;
  };
  const TCase cases[] = {
      {"nothing", [](TCondFmtData&) {}, false},
      {"operator", [](TCondFmtData& C) { C.SetCompOperator(coLess); }, true},
      {"type", [](TCondFmtData& C) { C.SetCompareCell(false); }, true},
      {"formula", [](TCondFmtData& C) { C.SetFormula1(u"A1=1"); }, true},
      {"font", [](TCondFmtData& C) { C.FmtFont().SetColor(xcBlue); }, true},
      {"reset", [&book](TCondFmtData& C) {
         C.SetFormula1(u"A1=1");
         C.Assign(TCondFmtData(&book.Handler));
       }, false},
  };
  for (const TCase& c : cases) {
    TConditionalFormats cfs(nullptr, &book.Handler);
    TConditionalFormat* f = cfs.Add();
    f->Areas().Add(0, 0, 2, 2);
    c.Set(f->Condition2());
    EXPECT_EQ(f->Condition2().InUse(), c.Written) << c.Name;
    const auto out = test::WrittenRecords([&](TXLSStream& AStream) { cfs.SaveToStream(AStream); });
    ASSERT_EQ(out.size(), c.Written ? 2u : 0u) << c.Name;
    if (!c.Written) continue;
    EXPECT_EQ(out[0].Body[0], 1) << c.Name;  // one CF: the unused slots 1 and 3 are left out
    TCondFmtData back(&book.Handler);
    back.ReadRecord(out[1].Body);
    TCondFmtData expected(&book.Handler);
    expected.Assign(f->Condition2());
    EXPECT_EQ(back.RecordBody(), expected.RecordBody()) << c.Name;
  }
  // An encoding that fails leaves the condition unused.
  TCondFmtData d(&book.Handler);
  EXPECT_THROW(d.SetFormula1(u"SUM({1,2})"), EXLSException);
  EXPECT_FALSE(d.InUse());
}

// Through a whole file: a sheet whose CONDFMT holds a CF without formatting
// between two with formatting, and a CONDFMT whose only CF has none, read,
// changed so that the sheet's conditional formats are written from the
// model, written and read back; xlrd opens the copy.
TEST(ConditionalFormats, ConditionsWithoutFormattingSurviveAWorkbookCopy) {
  test::TTestBook book;
  const std::filesystem::path dir = test::MakeTempDir("condfmt_plain");
  const auto bytes = [](const TBytes& AB) { return std::string(AB.begin(), AB.end()); };
  const TBytes plain = CF(2, coNoComparision, 0x003FFFFF, {}, book.Encode(u"MOD(ROW(),2)=0"), {});
  const TBytes alone = CF(1, coBetween, 0x003FFFFF, {}, book.Encode(u"1"), book.Encode(u"2"));
  test::TStreamBuilder s;
  s.BOF(0x0005);
  for (int32_t i = 0; i < 5; ++i)
    s.Rec(0x0031, test::TRecordBytes().W16(200).W16(0).W16(0x7FFF).W16(400).W16(0).W8(0).W8(0).W8(0).W8(0).Str8("Arial"));
  for (int32_t i = 0; i < 16; ++i)
    s.Rec(0x00E0, test::TRecordBytes().W16(0).W16(0).W16(i < 15 ? 0xFFF5 : 0x0001).W8(0x20).W8(0).W8(0).W8(0).W32(0).W32(0).W16(0x20C0));
  const size_t entry = s.Bytes.size();
  s.BoundSheet("Sheet1");
  s.EOF_();
  const uint32_t pos = uint32_t(s.Bytes.size());
  for (int i = 0; i < 4; ++i) s.Bytes[entry + 4 + i] = char(pos >> (8 * i));
  s.BOF(0x0010);
  s.Rec(0x0203, test::TRecordBytes().W16(0).W16(0).W16(15).Double(1));
  s.Rec(0x023E, test::TRecordBytes().W16(0x06B6).W16(0).W16(0).W16(64).W16(0).W16(0).W16(0).W32(0));
  s.Rec(kCONDFMT, bytes(CondFmt(3, {{0, 0, 0, 9}}, {0, 0, 0, 9})));
  s.Rec(kCF, bytes(CF(1, coGreater, 0x003AFFFFu | (1u << 29), TBody().Word(1 << 10).Word(10), book.Encode(u"10"), {})));
  s.Rec(kCF, bytes(plain));
  s.Rec(kCF, bytes(CF(1, coLess, 0x003FFFFF | (1u << 26), FontBlock(), book.Encode(u"0"), {})));
  s.Rec(kCONDFMT, bytes(CondFmt(1, {{1, 0, 1, 0}}, {1, 0, 1, 0})));
  s.Rec(kCF, bytes(alone));
  s.EOF_();
  test::WriteFileBytes(dir / "plain.xls", test::CompoundOf(s.Bytes));

  test::TReadWorkbook wb;
  wb.ReadFile(dir / "plain.xls");
  TConditionalFormats& formats = wb.XLS->Sheets().GetSheet(0).ConditionalFormats();
  ASSERT_EQ(formats.Count(), 2);
  formats[0].Areas().Add(3, 3, 3, 3);
  formats[1].Areas().Add(4, 4, 4, 4);
  wb.XLS->SetFilename(PathToText(dir / "copy.xls"));
  wb.XLS->Write();

  test::TReadWorkbook back;
  back.ReadFile(dir / "copy.xls");
  TConditionalFormats& read = back.XLS->Sheets().GetSheet(0).ConditionalFormats();
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read[0].Areas().Count(), 2);
  EXPECT_TRUE(read[0].Condition3().InUse());
  EXPECT_EQ(read[0].Condition1().FmtPattern().BackColor(), xcRed);
  EXPECT_EQ(read[0].Condition2().RecordBody(), plain);
  EXPECT_EQ(read[0].Condition2().Formula1(), u"MOD(ROW(),2)=0");
  EXPECT_EQ(read[0].Condition3().FmtFont().Color(), xcRed);
  EXPECT_EQ(read[0].Condition3().CompOperator(), coLess);
  EXPECT_EQ(read[1].Areas().Count(), 2);
  EXPECT_EQ(read[1].Condition1().RecordBody(), alone);
  EXPECT_EQ(read[1].Condition1().Formula2(), u"2");

  if (!test::OracleAvailable(test::HavePythonModule("xlrd"), "python3-xlrd is not installed")) return;
  const auto xlrd = test::RunPython(R"(
import sys, xlrd
bk = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print(bk.nsheets, bk.sheet_by_index(0).cell_value(0, 0))
)",
                                    {(dir / "copy.xls").string()});
  EXPECT_EQ(xlrd.ExitCode, 0) << xlrd.Output;
  EXPECT_EQ(xlrd.Output, "1 1.0\n");
}

TEST(ConditionalFormats, BadRecords) {
  TConditionalFormats cfs(nullptr, nullptr);
  TXLSStream s;
  TBytes first;
  const TBytes cf = CF(1, coEqual, 0x003FFFFF | (1u << 29), TBody().Word(1 << 10).Word(10), {0x1E, 1, 0}, {});
  // A CONDFMT announcing 4 (or no) CF records.
  for (uint32_t count : {0u, 4u}) {
    test::OpenAfterFirst(s, {{kCONDFMT, CondFmt(count, {{0, 0, 0, 0}}, {0, 0, 0, 0})}, {kCF, cf}}, first);
    EXPECT_EQ(MessageOf<EXLSException>([&] { cfs.LoadFromStream(s, first); }), "Bad number of CF records.");
  }
  // The second CF is missing: nothing is added.
  test::OpenAfterFirst(s, {{kCONDFMT, CondFmt(2, {{0, 0, 0, 0}}, {0, 0, 0, 0})}, {kCF, cf}, {0x01BE, {}}}, first);
  EXPECT_EQ(MessageOf<EXLSException>([&] { cfs.LoadFromStream(s, first); }), "Excpected record missing: CF");
  EXPECT_EQ(cfs.Count(), 0);
  // More areas announced than the record holds.
  TBytes condfmt = CondFmt(1, {{0, 0, 0, 0}}, {0, 0, 0, 0});
  condfmt[12] = 2;
  test::OpenAfterFirst(s, {{kCONDFMT, condfmt}, {kCF, cf}}, first);
  EXPECT_THROW(cfs.LoadFromStream(s, first), EBIFFDataError);
  // Every cut of a CF fails cleanly.
  TCondFmtData d;
  for (size_t n = 0; n < cf.size(); ++n)
    EXPECT_THROW(d.ReadRecord(std::span<const uint8_t>(cf.data(), n)), EBIFFDataError) << n;
  EXPECT_EQ(cfs.Count(), 0);
}

TEST(ConditionalFormats, GarbageBodies) {
  std::mt19937 rng(108);
  test::TTestBook book;
  // Random bytes, and good records with bytes changed, cut or added.
  TBody all;
  all.Word(10).Word(3).Byte(0).Bytes({'0', '.', '0'}).Zeros(2).Bytes(FontBlock()).Zeros(8);
  all.Word(0x1234).Long(0x01020304).Word(0).Word(1 << 10).Word(10).Word(1);
  const std::vector<TBytes> seeds{
      CF(1, coBetween, 0x3FFFFFu | (0x3Fu << 25), all, book.Encode(u"1"), book.Encode(u"A1+2"), 1),
      CF(2, coNoComparision, 0x3AFFFFu | (1u << 29), TBody().Word(1 << 10).Word(0x2A), book.Encode(u"B2>0"), {}),
      CF(1, coLess, 0x3FFFFFu | (1u << 25), TBody().Byte(0).Byte(14), {0x1E, 1, 0}, {})};
  int read = 0;
  for (int i = 0; i < 20000; ++i) {
    TBytes body = i % 3 == 0 ? test::RandomBytes(rng, 200) : test::Mutated(rng, seeds[size_t(i) % seeds.size()]);
    TCondFmtData d(&book.Handler);
    try {
      d.ReadRecord(body);
    } catch (const EXLSException&) {
      continue;
    }
    ++read;
    TCondFmtData again(&book.Handler);
    again.ReadRecord(d.RecordBody());
    ASSERT_EQ(again.RecordBody(), d.RecordBody());
    try {
      (void)d.Formula1();
      (void)d.GetFormulaRel2(0, 3, 3);
    } catch (const EXLSException&) {
    }
  }
  EXPECT_GT(read, 1000);
}

}  // namespace
}  // namespace xls
