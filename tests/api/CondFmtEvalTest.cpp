// Conditional formats through the API: the list's lookups, the areas
// following copied, moved and deleted cells, the differential formats made
// for a rule, and the evaluation of every rule family cell by cell. The
// evaluation is checked by tables of cases and against LibreOffice, which
// paints a workbook we write: the cells its rules format and the colours of
// its colour scales must be ours.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {
namespace {

using namespace test;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class TCondFmtEval : public ::testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  TXLSConditionalFormats& Formats() { return Sheet().ConditionalFormats(); }

  // A format over the areas (A1 text, separated by blanks) with one rule of
  // the type.
  TXc12CfRule& AddRule(const std::u16string& AAreas, TXc12CfType AType, TXLSConditionalFormat** AFormat = nullptr) {
    TXLSConditionalFormat* format = Formats().AddCF();
    format->Areas().SetDelimitedText(AAreas);
    if (AFormat) *AFormat = format;
    TXc12CfRule& rule = *format->CfRules().Add();
    rule.SetType_(AType);
    rule.SetPriority(format->CfRules().Count());
    return rule;
  }
  TXLSConditionalFormat& Last() { return *Formats().Items(Formats().Count() - 1); }

  // One line per column: the values A1.. of that column.
  void Column(int32_t ACol, const std::vector<double>& AValues, int32_t AFirstRow = 0) {
    for (size_t i = 0; i < AValues.size(); ++i) Sheet().SetAsFloat(ACol, AFirstRow + int32_t(i), AValues[i]);
  }

  // The results over the first area of the format, row by row.
  std::vector<TXSSCondFmtResultType> Results(TXLSConditionalFormat& AFormat) {
    AFormat.BeginExecute(0);
    const TCellArea& a = *AFormat.Areas()[0];
    std::vector<TXSSCondFmtResultType> out;
    for (int32_t r = a.Row1(); r <= a.Row2(); ++r)
      for (int32_t c = a.Col1(); c <= a.Col2(); ++c) out.push_back(AFormat.Execute(c, r));
    return out;
  }
  // Which cells pass a DXF rule, as a string of 0 and 1.
  std::string Passing(TXLSConditionalFormat& AFormat) {
    std::string s;
    for (TXSSCondFmtResultType r : Results(AFormat)) s += r == xcfrtDXF ? '1' : '0';
    return s;
  }
  // The colours (or bar lengths, or icon indexes) over the first area.
  std::vector<uint32_t> Colors(TXLSConditionalFormat& AFormat) {
    std::vector<uint32_t> out;
    AFormat.BeginExecute(0);
    const TCellArea& a = *AFormat.Areas()[0];
    for (int32_t r = a.Row1(); r <= a.Row2(); ++r)
      for (int32_t c = a.Col1(); c <= a.Col2(); ++c) {
        EXPECT_EQ(AFormat.Execute(c, r), xcfrtColor);
        out.push_back(AFormat.ResultColor());
      }
    return out;
  }

  TXLSSpreadsheet Book;
};

void CondFmtSetCfvo(TXc12Cfvo& ACfvo, TXc12CfvoType AType, const std::u16string& AVal = u"") {
  ACfvo.Clear(AType, AVal, true);
}

void CondFmtScale(TXc12CfRule& ARule, const std::vector<std::pair<TXc12CfvoType, std::u16string>>& AThresholds,
                  const std::vector<uint32_t>& AColors) {
  for (const auto& [type, val] : AThresholds) ARule.ColorScale().Cfvos().Add(type, val, true);
  for (uint32_t c : AColors) ARule.ColorScale().Colors().Add(c);
}

// ---- The list, the areas and the formats of rules ------------------------------

TEST_F(TCondFmtEval, FindAndHitListsGoByTheAreasInListOrder) {
  TXLSConditionalFormat* first = nullptr;
  TXLSConditionalFormat* second = nullptr;
  AddRule(u"B2:C3 E5", x12ctExpression, &first);
  AddRule(u"C3:D4", x12ctExpression, &second);
  EXPECT_EQ(first->Xc12Sheet(), Sheet().Xc12Sheet());
  EXPECT_EQ(first->Manager(), Sheet().Manager());
  EXPECT_EQ(Formats().Find(2, 2), first);  // both cover C3: the first in the list
  EXPECT_EQ(Formats().Find(3, 3), second);
  EXPECT_EQ(Formats().Find(4, 4), first);
  EXPECT_EQ(Formats().Find(0, 0), nullptr);

  TCellAreas hits;
  Formats().FillHitList(2, 2, 4, 9, hits);
  ASSERT_EQ(hits.Count(), 3);
  EXPECT_EQ(U8(hits[0]->AsString()), "C3");
  EXPECT_EQ(hits[0]->Obj(), first);
  EXPECT_EQ(U8(hits[1]->AsString()), "E5");
  EXPECT_EQ(hits[1]->Obj(), first);
  EXPECT_EQ(U8(hits[2]->AsString()), "C3:D4");
  EXPECT_EQ(hits[2]->Obj(), second);
  EXPECT_THROW(Formats().Items(2), EListError);
  EXPECT_THROW(first->BeginExecute(2), EListError);
}

TEST_F(TCondFmtEval, TheAreasFollowCopiedMovedAndDeletedCells) {
  TXLSConditionalFormat* f = nullptr;
  AddRule(u"B2:C3", x12ctExpression, &f);
  EXPECT_TRUE(f->Intersect(0, 0, 1, 1));
  EXPECT_FALSE(f->Intersect(3, 0, 9, 9));
  f->Copy(1, 1, 2, 2, 5, 0);  // B2:C3 by five columns: G2:H3 added
  EXPECT_EQ(U8(f->Areas().DelimitedText()), "B2:C3 G2:H3");
  f->Delete(6, 1, 7, 2);
  EXPECT_EQ(U8(f->Areas().DelimitedText()), "B2:C3");
  f->Move(0, 10);
  EXPECT_EQ(U8(f->Areas().DelimitedText()), "B12:C13");
  f->Move(1, 11, 1, 12, 3, 0);  // column B of the area moves to E
  EXPECT_EQ(U8(f->Areas().DelimitedText()), "C12:C13 E12:E13");
  f->Include(2, 0, 2, 11);
  EXPECT_EQ(U8(f->Areas().DelimitedText()), "C12");

  // The list hands a format over to a new item through Assign.
  TXLSConditionalFormat* g = Formats().AddCF();
  g->Assign(static_cast<const TXLSMoveCopyItem&>(*f));
  EXPECT_EQ(U8(g->Areas().DelimitedText()), "C12");
  EXPECT_EQ(g->CfRules().Count(), 1);
  TXc12DataValidation other;
  EXPECT_THROW(g->Assign(static_cast<const TXLSMoveCopyItem&>(other)), EXLSException);

  // Cells copied to another sheet take the formats along, cut to the
  // block and moved with it.
  TXLSWorksheet& target = *Book.Add();
  std::vector<TXLSMoveCopyItem*> taken;
  Formats().CopyList(taken, 0, 10, 5, 12);
  ASSERT_EQ(taken.size(), 2u);
  target.ConditionalFormats().InsertList(taken, 0, 10, 5, 12, 10, 0);
  ASSERT_EQ(target.ConditionalFormats().Count(), 2);
  EXPECT_EQ(U8(target.ConditionalFormats()[0]->Areas().DelimitedText()), "M2");
  EXPECT_EQ(target.ConditionalFormats()[0]->Xc12Sheet(), target.Xc12Sheet());
}

TEST_F(TCondFmtEval, SetStyleMakesANewDifferentialFormatForTheRule) {
  TXc12CfRule& rule = AddRule(u"A1", x12ctExpression);
  TXc12DXFs& dxfs = Sheet().Manager()->StyleSheet().DXFs();
  const int32_t before = dxfs.Count();
  Last().SetStyle(&rule, TXc12FontStyles{xfsBold, xfsItalic}, RGBToXc12Color(kRed));
  ASSERT_EQ(dxfs.Count(), before + 1);
  TXc12DXF* dxf = rule.DXF();
  ASSERT_EQ(dxf, dxfs[before]);
  ASSERT_NE(dxf->Font(), nullptr);
  EXPECT_TRUE(dxf->Font()->Style() == (TXc12FontStyles{xfsBold, xfsItalic}));
  ASSERT_NE(dxf->Fill(), nullptr);
  EXPECT_EQ(dxf->Fill()->BgColor().ARGB, kRed);

  TXc12Color none;
  none.ColorType = exctUnassigned;
  Last().SetStyle(&rule, TXc12FontStyles{}, none);  // neither part
  EXPECT_EQ(rule.DXF()->Font(), nullptr);
  EXPECT_EQ(rule.DXF()->Fill(), nullptr);
  EXPECT_THROW(Last().SetStyle(nullptr, TXc12FontStyles{}, none), EXLSException);
}

// ---- Evaluation by rule family ---------------------------------------------------

TEST_F(TCondFmtEval, CellIsComparesTheValueWithTheFormulasForEveryOperator) {
  Column(0, {5, 10, 15, 20, 25});
  Sheet().SetAsString(0, 5, u"text");  // V = 0
  struct TCase {
    TXc12ConditionalFormattingOperator Op;
    std::u16string F1, F2;
    std::string Passing;
  } cases[] = {
      {x12cfoBetween, u"10", u"20", "011100"},   // both ends pass
      {x12cfoBetween, u"20", u"10", "000000"},   // swapped: nothing
      {x12cfoNotBetween, u"10", u"20", "100011"},
      {x12cfoLessThan, u"15", u"", "110001"},
      {x12cfoLessThanOrEqual, u"15", u"", "111001"},
      {x12cfoEqual, u"=5*3", u"", "001000"},
      {x12cfoNotEqual, u"15", u"", "110111"},
      {x12cfoGreaterThanOrEqual, u"15", u"", "001110"},
      {x12cfoGreaterThan, u"15", u"", "000110"},
      {x12cfoGreaterThan, u"\"abc\"", u"", "111110"},  // a text formula counts as 0
      {x12cfoGreaterThan, u"1+", u"", "111110"},       // no code: 0
      {x12cfoContainsText, u"1", u"", "000000"},       // text operators never pass
  };
  for (const TCase& c : cases) {
    TXc12CfRule& rule = AddRule(u"A1:A6", x12ctCellIs);
    rule.SetOperator(c.Op);
    rule.SetFormulas(0, c.F1);
    rule.SetFormulas(1, c.F2);
    EXPECT_EQ(Passing(Last()), c.Passing) << "operator " << int(c.Op) << " " << U8(c.F1) << " " << U8(c.F2);
  }
}

TEST_F(TCondFmtEval, ExpressionsMoveTheirRelativeReferencesWithTheCell) {
  Column(0, {3, 8, 1, 9}, 1);  // A2:A5
  TXc12CfRule& rule = AddRule(u"B2:B5", x12ctExpression);
  rule.SetFormulas(0, u"A2>5");
  EXPECT_EQ(Passing(Last()), "0101");
  // True or a number other than 0 passes; an absolute reference stays.
  TXc12CfRule& number = AddRule(u"B2:B5", x12ctExpression);
  number.SetFormulas(0, u"$A$3");
  EXPECT_EQ(Passing(Last()), "1111");
  TXc12CfRule& zero = AddRule(u"B2:B5", x12ctExpression);
  zero.SetFormulas(0, u"$A$3-8");
  EXPECT_EQ(Passing(Last()), "0000");
  TXc12CfRule& text = AddRule(u"B2:B5", x12ctContainsText);
  text.SetFormulas(0, u"NOT(ISERROR(SEARCH(\"x\",C2)))");
  Sheet().SetAsString(2, 2, u"aXb");
  EXPECT_EQ(Passing(Last()), "0100");
  TXc12CfRule& bad = AddRule(u"B2:B5", x12ctExpression);
  bad.SetFormulas(0, u"SUM(A2");  // cannot be compiled: fails, with a warning
  Book.Errors().SetSaveToList(true);
  TakeRecorded(Book);
  EXPECT_EQ(Passing(Last()), "0000");
  EXPECT_EQ(bad.Ptgs(0), nullptr);
  const std::vector<std::string> warnings = TakeRecorded(Book);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("SUM(A2"), std::string::npos) << warnings[0];
}

TEST_F(TCondFmtEval, ColorScalesBlendBetweenTheirThresholds) {
  struct TCase {
    const char* Name;
    std::vector<double> Values;
    std::vector<std::pair<TXc12CfvoType, std::u16string>> Thresholds;
    std::vector<uint32_t> Colors, Expected;
  } cases[] = {
      {"min/max over 0, 5, 10", {0, 5, 10}, {{x12ctMin, u""}, {x12ctMax, u""}}, {kRed, kBlue},
       {kRed, 0x800080, kBlue}},
      {"numbers outside the values", {-5, 5, 20}, {{x12ctNum, u"0"}, {x12ctNum, u"10"}}, {kRed, kBlue},
       {kRed, 0x800080, kBlue}},
      {"three colours, minimum equal to the midpoint",
       {0, 0, 5, 10},
       {{x12ctMin, u""}, {x12ctNum, u"0"}, {x12ctMax, u""}},
       {kRed, kGreen, kBlue},
       {kRed, kRed, 0x008080, kBlue}},
      {"negative values only", {-30, -20, -10}, {{x12ctMin, u""}, {x12ctMax, u""}}, {kRed, kBlue},
       {kRed, 0x800080, kBlue}},
      {"percent of an offset range", {100, 150, 200}, {{x12ctMin, u""}, {x12ctPercent, u"50"}, {x12ctMax, u""}},
       {kRed, kGreen, kBlue}, {kRed, kGreen, kBlue}},
      {"percentile", {1, 2, 3, 4, 100}, {{x12ctMin, u""}, {x12ctPercentile, u"50"}, {x12ctMax, u""}},
       {kRed, kGreen, kBlue}, {kRed, 0x808000, kGreen, 0x00FC03, kBlue}},
      {"equal thresholds", {7, 7}, {{x12ctMin, u""}, {x12ctMax, u""}}, {kRed, kBlue}, {kRed, kRed}},
      {"a formula threshold", {0, 10, 20}, {{x12ctFormula, u"=4*5"}, {x12ctNum, u"40"}}, {kRed, kBlue},
       {kRed, kRed, kRed}},
  };
  int32_t col = 0;
  for (const TCase& c : cases) {
    Column(col, c.Values);
    const std::u16string area = CellToA1Text(col, 0) + u":" + CellToA1Text(col, int32_t(c.Values.size()) - 1);
    CondFmtScale(AddRule(area, x12ctColorScale), c.Thresholds, c.Colors);
    const std::vector<uint32_t> got = Colors(Last());
    ASSERT_EQ(got.size(), c.Expected.size()) << c.Name;
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_EQ(got[i], c.Expected[i]) << c.Name << " value " << c.Values[i] << std::hex << " got " << got[i];
    ++col;
  }
  EXPECT_DOUBLE_EQ(Last().CfRules()[0]->ValMin(), 0);
  EXPECT_DOUBLE_EQ(Formats().Items(3)->CfRules()[0]->ValMax(), -10);  // not a positive value
}

TEST_F(TCondFmtEval, DataBarsMeasureTheValueBetweenTheirThresholds) {
  struct TCase {
    const char* Name;
    std::vector<double> Values;
    TXc12CfvoType Type1, Type2;
    std::u16string Val1, Val2;
    std::vector<double> Expected;
  } cases[] = {
      {"min to max", {0, 5, 10}, x12ctMin, x12ctMax, u"", u"", {0, 0.5, 1}},
      {"negative values", {-10, 0, 10}, x12ctMin, x12ctMax, u"", u"", {0, 0.5, 1}},
      {"an offset range", {100, 150, 200}, x12ctMin, x12ctMax, u"", u"", {0, 0.5, 1}},
      {"percent of an offset range", {100, 150, 200}, x12ctPercent, x12ctPercent, u"0", u"50", {0, 1, 1}},
      {"numbers inside the values", {0, 3, 6, 9}, x12ctNum, x12ctNum, u"3", u"6", {0, 0, 1, 1}},
      {"equal thresholds", {1, 2}, x12ctNum, x12ctNum, u"1", u"1", {0, 1}},
  };
  int32_t col = 0;
  for (const TCase& c : cases) {
    Column(col, c.Values);
    const std::u16string area = CellToA1Text(col, 0) + u":" + CellToA1Text(col, int32_t(c.Values.size()) - 1);
    TXc12CfRule& rule = AddRule(area, x12ctDataBar);
    CondFmtSetCfvo(rule.DataBar().Cfvo1(), c.Type1, c.Val1);
    CondFmtSetCfvo(rule.DataBar().Cfvo2(), c.Type2, c.Val2);
    rule.DataBar().SetColor(RGBToXc12Color(0x638EC6));
    rule.DataBar().SetShowValue(col % 2 == 0);
    TXLSConditionalFormat& f = Last();
    f.BeginExecute(0);
    for (size_t i = 0; i < c.Values.size(); ++i) {
      EXPECT_EQ(f.Execute(col, int32_t(i)), col % 2 == 0 ? xcfrtDataBar : xcfrtDataBarNoText) << c.Name;
      EXPECT_NEAR(f.ResPercent(), c.Expected[i], 1e-12) << c.Name << " value " << c.Values[i];
      EXPECT_EQ(f.ResultColor(), 0x638EC6u);
    }
    // A cell that does not exist: no bar.
    EXPECT_EQ(f.Execute(col, int32_t(c.Values.size())), xcfrtNone) << c.Name;
    ++col;
  }
}

TEST_F(TCondFmtEval, IconSetsPickTheBandOfEachCellAfresh) {
  Column(0, {0, 20, 40, 60, 80, 100});
  TXc12CfRule& rule = AddRule(u"A1:A7", x12ctIconSet);
  rule.IconSet().SetIconSet(x12ist4Arrows);
  for (const char16_t* p : {u"0", u"25", u"50", u"75"}) rule.IconSet().Cfvos().Add(x12ctPercent, p, true);
  TXLSConditionalFormat& f = Last();
  f.BeginExecute(0);
  const int32_t expected[] = {3, 3, 2, 1, 0, 0};
  for (int32_t r = 0; r < 6; ++r) {
    ASSERT_EQ(f.Execute(0, r), xcfrtIcon);
    EXPECT_EQ(f.ResIconIndex(), expected[r]) << "row " << r;
  }
  // A cell that does not exist: no icon, whatever the last cell had, and
  // the style all the same.
  EXPECT_EQ(f.Execute(0, 6), xcfrtNone);
  EXPECT_EQ(f.ResIconStyle(), x12ist4Arrows);

  rule.IconSet().SetReverse(true);
  rule.IconSet().SetShowValue(false);
  f.BeginExecute(0);
  for (int32_t r = 0; r < 6; ++r) {
    ASSERT_EQ(f.Execute(0, r), xcfrtIconNoText);
    EXPECT_EQ(f.ResIconIndex(), 3 - expected[r]) << "row " << r;
  }
  // Numbers on an offset range, and too few thresholds.
  Column(1, {100, 150, 200});
  TXc12CfRule& nums = AddRule(u"B1:B3", x12ctIconSet);
  nums.IconSet().SetIconSet(x12ist3Arrows);
  for (const char16_t* p : {u"0", u"150", u"180"}) nums.IconSet().Cfvos().Add(x12ctNum, p, true);
  Last().BeginExecute(0);
  const int32_t numbers[] = {2, 1, 0};
  for (int32_t r = 0; r < 3; ++r) {
    ASSERT_EQ(Last().Execute(1, r), xcfrtIcon);
    EXPECT_EQ(Last().ResIconIndex(), numbers[r]);
  }
  nums.IconSet().Cfvos().Delete(2);
  Last().BeginExecute(0);
  EXPECT_EQ(Last().Execute(1, 0), xcfrtNone);
}

TEST_F(TCondFmtEval, TopAndBottomRulesCountCellsOrPercentagesAndNeverReadPastTheValues) {
  Column(0, {5, 1, 9, 3, 7, 2, 8, 4, 6, 10});
  struct TCase {
    bool Bottom, Percent;
    int32_t Rank;
    std::string Passing;
  } cases[] = {
      {false, false, 3, "0010001001"},  // 8, 9, 10
      {true, false, 3, "0101010000"},   // 1, 3, 2
      {false, true, 20, "0010000001"},  // 20 % of ten: 9, 10
      {true, true, 20, "0100010000"},
      {false, false, 10, "0000000000"},  // a rank of every cell or more fails
      {true, false, 12, "0000000000"},
      {false, false, 0, "0000000001"},   // clamped: compared with the largest
      {false, true, 0, "0000000001"},
      {true, true, 100, "1111111110"},   // clamped: below the largest
      {true, true, 0, "0000000000"},
  };
  for (const TCase& c : cases) {
    TXc12CfRule& rule = AddRule(u"A1:A10", x12ctTop10);
    rule.SetBottom(c.Bottom);
    rule.SetPercent(c.Percent);
    rule.SetRank(c.Rank);
    EXPECT_EQ(Passing(Last()), c.Passing) << (c.Bottom ? "bottom " : "top ") << c.Rank << (c.Percent ? " %" : "");
  }
}

// Rule formulas are written for the top-left cell of the format's first
// area and move with the cell tested, in every area: a cell-value rule
// compares each cell with its own neighbour, as an expression does.
TEST_F(TCondFmtEval, RuleFormulasCountFromTheFirstAreasTopLeftCell) {
  Column(0, {3, 8, 1, 9}, 1);  // A2:A5
  Column(1, {5, 5, 5, 5}, 1);  // B2:B5
  TXc12CfRule& cellIs = AddRule(u"B2:B5", x12ctCellIs);
  cellIs.SetOperator(x12cfoGreaterThan);
  cellIs.SetFormulas(0, u"A2");
  EXPECT_EQ(Passing(Last()), "1010");
  TXc12CfRule& between = AddRule(u"B2:B5", x12ctCellIs);
  between.SetOperator(x12cfoBetween);
  between.SetFormulas(0, u"A2-3");
  between.SetFormulas(1, u"A2+3");
  EXPECT_EQ(Passing(Last()), "1100");

  TXLSConditionalFormat* twoAreas = nullptr;
  AddRule(u"B2:B3 B4:B5", x12ctExpression, &twoAreas).SetFormulas(0, u"A2>5");
  twoAreas->BeginExecute(1);
  EXPECT_EQ(twoAreas->Execute(1, 3), xcfrtNone);  // B4 tests A4 (1)
  EXPECT_EQ(twoAreas->Execute(1, 4), xcfrtDXF);   // B5 tests A5 (9)
}

TEST_F(TCondFmtEval, AverageRulesCompareWithTheMeanOfTheArea) {
  Column(0, {1, 2, 3, 4, 5});
  struct TCase {
    bool Above, Equal;
    std::string Passing;
  } cases[] = {{true, false, "00011"}, {true, true, "00111"}, {false, false, "11000"}, {false, true, "11100"}};
  for (const TCase& c : cases) {
    TXc12CfRule& rule = AddRule(u"A1:A5", x12ctAboveAverage);
    rule.SetAboveAverage(c.Above);
    rule.SetEqualAverage(c.Equal);
    EXPECT_EQ(Passing(Last()), c.Passing) << c.Above << c.Equal;
  }
  // Only numbers count, and only numbers are formatted: with a missing cell
  // and a text in A1:A7 the mean is still 3.
  Sheet().SetAsString(0, 6, u"100");
  TXc12CfRule& rule = AddRule(u"A1:A7", x12ctAboveAverage);
  rule.SetAboveAverage(false);
  EXPECT_EQ(Passing(Last()), "1100000");
}

TEST_F(TCondFmtEval, DuplicatesCompareByKindTextsIgnoringCase) {
  Sheet().SetAsString(0, 0, u"Apple");
  Sheet().SetAsString(0, 1, u"apple");
  Sheet().SetAsString(0, 2, u"Pear");
  // A4 missing, A5 blank
  Sheet().Xc12Sheet()->Cells().StoreBlank(0, 4, 0, true);
  Sheet().SetAsFloat(0, 5, 1);
  Sheet().SetAsString(0, 6, u"1");
  Sheet().SetAsBoolean(0, 7, true);
  Sheet().SetAsFormula(0, 8, u"1=1");
  Sheet().SetAsError(0, 9, errNA);
  Sheet().SetAsError(0, 10, errDiv0);
  Sheet().CalculateSheet();
  AddRule(u"A1:A11", x12ctDuplicateValues);
  EXPECT_EQ(Passing(Last()), "11000001100");
  AddRule(u"A1:A11", x12ctUniqueValues);
  EXPECT_EQ(Passing(Last()), "00111110011");
}

TEST_F(TCondFmtEval, TheFirstRuleThatAppliesDecidesWhateverThePriorities) {
  Column(0, {1, 5, 9});
  TXLSConditionalFormat* f = nullptr;
  TXc12CfRule& low = AddRule(u"A1:A3", x12ctCellIs, &f);
  low.SetOperator(x12cfoGreaterThan);
  low.SetFormulas(0, u"3");
  low.SetPriority(9);
  f->SetStyle(&low, TXc12FontStyles{xfsBold}, RGBToXc12Color(kRed));
  TXc12CfRule& high = *f->CfRules().Add();
  high.SetType_(x12ctCellIs);
  high.SetOperator(x12cfoGreaterThan);
  high.SetFormulas(0, u"0");
  high.SetPriority(1);
  f->SetStyle(&high, TXc12FontStyles{}, RGBToXc12Color(kBlue));
  TXc12CfRule& scale = *f->CfRules().Add();
  scale.SetType_(x12ctColorScale);
  CondFmtScale(scale, {{x12ctMin, u""}, {x12ctMax, u""}}, {kRed, kBlue});
  f->BeginExecute(0);
  for (int32_t r = 0; r < 3; ++r) {
    ASSERT_EQ(f->Execute(0, r), xcfrtDXF);
    EXPECT_EQ(f->ResultDXF(), r == 0 ? high.DXF() : low.DXF()) << "row " << r;
  }
  Sheet().SetAsFloat(0, 0, -1);  // neither cell rule: the scale's colour
  EXPECT_EQ(f->Execute(0, 0), xcfrtColor);
  EXPECT_EQ(f->ResultColor(), kRed);
}

// A format over the whole sheet holding a handful of cells: preparing it
// walks those cells; the rest is blank, left alone by the rules that rank
// numbers. A walk over the area's positions would not finish.
TEST_F(TCondFmtEval, AWholeSheetFormatCostsTheCellsThatExist) {
  Sheet().SetAsFloat(3, 5, 10);
  Sheet().SetAsFloat(700, 900000, -4);
  Sheet().SetAsFloat(16383, 1048575, 6);
  Sheet().SetAsFloat(2, 2, 6);
  Sheet().SetAsFormula(1, 1, u"RAND()+100");
  Sheet().CalculateSheet();
  const std::u16string all = u"A1:XFD1048576";
  TXLSConditionalFormat* scaleFormat = nullptr;
  TXc12CfRule& scale = AddRule(all, x12ctColorScale, &scaleFormat);
  CondFmtScale(scale, {{x12ctMin, u""}, {x12ctPercentile, u"50"}, {x12ctMax, u""}}, {kRed, kGreen, kBlue});
  TXc12CfRule& top = *scaleFormat->CfRules().Add();
  top.SetType_(x12ctTop10);
  top.SetRank(1);
  TXLSConditionalFormat* other = nullptr;
  AddRule(all, x12ctDuplicateValues, &other);
  TXc12CfRule& average = *other->CfRules().Add();
  average.SetType_(x12ctAboveAverage);
  average.SetAboveAverage(true);
  TXc12CfRule& volatileRule = *other->CfRules().Add();
  volatileRule.SetType_(x12ctExpression);
  volatileRule.SetFormulas(0, u"RAND()<2");

  scaleFormat->BeginExecute(0);
  EXPECT_DOUBLE_EQ(scale.ValMin(), -4);
  EXPECT_GE(scale.ValMax(), 100);
  EXPECT_EQ(scaleFormat->Execute(9, 9), xcfrtNone);  // a missing cell
  EXPECT_EQ(scaleFormat->Execute(2, 2), xcfrtColor);  // 6, the median of the five numbers: green
  EXPECT_EQ(scaleFormat->ResultColor(), kGreen);
  other->BeginExecute(0);
  EXPECT_EQ(other->Execute(16383, 1048575), xcfrtDXF);  // 6 twice
  EXPECT_EQ(other->ResultDXF(), nullptr);
  EXPECT_EQ(other->Execute(3, 5), xcfrtDXF);  // 10: below the mean, but the volatile expression
  EXPECT_EQ(other->Execute(3, 7), xcfrtDXF);  // missing: neither, but the volatile expression
  EXPECT_EQ(other->Execute(700, 900000), xcfrtDXF);
  // The mean of 10, -4, 6, 6 and 100 plus a random fraction.
  EXPECT_GE(average.ValAverage(), 23.6);
  EXPECT_LT(average.ValAverage(), 23.8);
}

// ---- LibreOffice's view of a workbook we write ---------------------------------------

// One column per rule family, a title in row 1 and ten values below; each
// rule that formats with a fill has a fill of its own.
struct TCondFmtOracleColumn {
  std::u16string Title;
  std::vector<std::u16string> Values;  // a number, a text (leading '), a formula (leading =) or nothing
};

class TCondFmtOracle : public TCondFmtEval {
protected:
  // The column's values in rows 2 to 11 of the sheet and a format over them.
  TXc12CfRule& AddColumn(int32_t ACol, const TCondFmtOracleColumn& AColumn, TXc12CfType AType, uint32_t AFill,
                         TXLSWorksheet* ASheet = nullptr) {
    TXLSWorksheet& sheet = ASheet ? *ASheet : Sheet();
    sheet.SetAsString(ACol, 0, AColumn.Title);
    for (size_t i = 0; i < AColumn.Values.size(); ++i) {
      const std::u16string& v = AColumn.Values[i];
      const int32_t row = int32_t(i) + 1;
      if (v.empty())
        continue;
      if (v[0] == u'\'')
        sheet.SetAsString(ACol, row, v.substr(1));
      else if (v[0] == u'=')
        sheet.SetAsFormula(ACol, row, v.substr(1));
      else
        sheet.SetAsFloat(ACol, row, std::stod(U8(v)));
    }
    TXLSConditionalFormat* format = sheet.ConditionalFormats().AddCF();
    format->Areas().Add(ACol, 1, ACol, int32_t(AColumn.Values.size()));
    TXc12CfRule& rule = *format->CfRules().Add();
    rule.SetType_(AType);
    rule.SetPriority(ACol + 1);
    if (AFill != kWhite) format->SetStyle(&rule, TXc12FontStyles{}, RGBToXc12Color(AFill));
    return rule;
  }

  // Every rule family; answers the cells of the first sheet, whose colour
  // LibreOffice is asked for.
  std::vector<std::string> Build() {
    const std::vector<std::u16string> oneToTen = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"};
    TXc12CfRule& cellIs = AddColumn(0, {u"cell is", oneToTen}, x12ctCellIs, 0xFFC7CE);
    cellIs.SetOperator(x12cfoBetween);
    cellIs.SetFormulas(0, u"3");
    cellIs.SetFormulas(1, u"7");
    AddColumn(1, {u"expression", oneToTen}, x12ctExpression, 0xC6EFCE).SetFormulas(0, u"MOD(B2,3)=0");
    // A text and a blank cell among the numbers: neither counts, neither is coloured.
    CondFmtScale(AddColumn(2, {u"2 colours", {u"3", u"-2", u"8", u"15", u"'n/a", u"", u"11", u"4", u"9", u"1"}},
                           x12ctColorScale, kWhite),
                 {{x12ctMin, u""}, {x12ctMax, u""}}, {0xF8696B, 0x63BE7B});
    CondFmtScale(AddColumn(3, {u"3 colours", {u"12", u"45", u"3", u"78", u"23", u"56", u"90", u"34", u"67", u"1"}},
                           x12ctColorScale, kWhite),
                 {{x12ctMin, u""}, {x12ctPercentile, u"50"}, {x12ctMax, u""}}, {0xF8696B, 0xFFEB84, 0x63BE7B});
    CondFmtScale(AddColumn(4, {u"3 numbers", {u"0", u"5", u"10", u"20", u"40", u"45", u"60", u"75", u"80", u"95"}},
                           x12ctColorScale, kWhite),
                 {{x12ctNum, u"10"}, {x12ctPercent, u"50"}, {x12ctNum, u"80"}}, {0x5A8AC6, 0xFCFCFF, 0xF8696B});
    const TCondFmtOracleColumn mixed = {u"top", {u"5", u"1", u"9", u"3", u"7", u"2", u"8", u"4", u"6", u"10"}};
    AddColumn(5, mixed, x12ctTop10, 0xFFEB9C).SetRank(3);
    TXc12CfRule& bottom = AddColumn(6, {u"bottom %", mixed.Values}, x12ctTop10, 0xB4C6E7);
    bottom.SetBottom(true);
    bottom.SetPercent(true);
    bottom.SetRank(20);
    AddColumn(7, {u"above", {u"5", u"", u"9", u"'100", u"7", u"2", u"8", u"4", u"6", u"10"}}, x12ctAboveAverage,
              0xF4B084)
        .SetAboveAverage(true);
    TXc12CfRule& below = AddColumn(8, {u"below or equal", {u"1", u"2", u"3", u"4", u"5", u"5", u"6", u"7", u"8",
                                                           u"9"}},
                                   x12ctAboveAverage, 0xD9D2E9);
    below.SetAboveAverage(false);
    below.SetEqualAverage(true);
    AddColumn(9,
              {u"duplicates",
               {u"'Apple", u"'apple", u"'Pear", u"'Plum", u"'pear", u"'Fig", u"'Kiwi", u"'kiwi", u"'Fig", u"'Date"}},
              x12ctDuplicateValues, 0xA9D08E);
    AddColumn(10, {u"unique", {u"1", u"2", u"2", u"3", u"4", u"4", u"4", u"5", u"6", u"7"}}, x12ctUniqueValues,
              0x9BC2E6);
    TXc12CfRule& text = AddColumn(11,
                                  {u"contains an",
                                   {u"'Banana", u"'Mango", u"'Kiwi", u"'Plan", u"'cherry", u"'ANT", u"'grape",
                                    u"'orange", u"'fig", u"'pecan"}},
                                  x12ctContainsText, 0xFFD966);
    text.SetOperator(x12cfoContainsText);
    text.SetText(u"an");
    text.SetFormulas(0, u"NOT(ISERROR(SEARCH(\"an\",L2)))");
    TXc12CfRule& date = AddColumn(12,
                                  {u"yesterday",
                                   {u"=TODAY()-3", u"=TODAY()-2", u"=TODAY()-1", u"=TODAY()", u"=TODAY()+1",
                                    u"=TODAY()-1+0.5", u"=TODAY()-7", u"=TODAY()-1", u"=TODAY()+2", u"=TODAY()+3"}},
                                  x12ctTimePeriod, 0xF8CBAD);
    date.SetTimePeriod(x12tpYesterday);
    date.SetFormulas(0, u"FLOOR(M2,1)=TODAY()-1");
    // Data bars and icon sets are drawn, not painted; they live on a sheet
    // of their own, as drawing the icons beside the date rule crashes the
    // PDF export of this LibreOffice.
    TXLSWorksheet& drawn = *Book.Add();
    drawn.SetName(u"Drawn");
    TXc12CfRule& bar = AddColumn(0, {u"data bar", oneToTen}, x12ctDataBar, kWhite, &drawn);
    CondFmtSetCfvo(bar.DataBar().Cfvo1(), x12ctMin);
    CondFmtSetCfvo(bar.DataBar().Cfvo2(), x12ctMax);
    bar.DataBar().SetColor(RGBToXc12Color(0x638EC6));
    TXc12CfRule& icons = AddColumn(1, {u"icons", oneToTen}, x12ctIconSet, kWhite, &drawn);
    icons.IconSet().SetIconSet(x12ist3Arrows);
    for (const char16_t* p : {u"0", u"33", u"67"}) icons.IconSet().Cfvos().Add(x12ctPercent, p, true);
    Sheet().CalculateSheet();

    std::vector<std::string> refs;
    for (int32_t col = 0; col <= 12; ++col)
      for (int32_t row = 1; row <= 10; ++row) refs.push_back(U8(CellToA1Text(col, row)));
    return refs;
  }

};

// Our colour of each cell of the formats: the fill of the rule that
// applies, the colour of a scale, or white.
std::map<std::string, uint32_t> CondFmtPainted(TXLSConditionalFormats& AFormats) {
  std::map<std::string, uint32_t> out;
  for (int32_t i = 0; i < AFormats.Count(); ++i) {
    TXLSConditionalFormat& f = *AFormats[i];
    f.BeginExecute(0);
    const TCellArea& a = *f.Areas()[0];
    for (int32_t r = a.Row1(); r <= a.Row2(); ++r)
      for (int32_t c = a.Col1(); c <= a.Col2(); ++c) {
        uint32_t color = kWhite;
        switch (f.Execute(c, r)) {
          case xcfrtDXF: color = f.ResultDXF()->Fill()->BgColor().ARGB; break;
          case xcfrtColor: color = f.ResultColor(); break;
          default: break;
        }
        out[U8(CellToA1Text(c, r))] = color;
      }
  }
  return out;
}

bool CondFmtNear(uint32_t A, uint32_t B) {
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > 1) return false;
  return true;
}

// The rules read back from the package we write compile from their texts
// and give the same results.
TEST_F(TCondFmtOracle, RulesReadBackFromOurPackageEvaluateAlike) {
  Build();
  const std::map<std::string, uint32_t> ours = CondFmtPainted(Formats());
  const std::filesystem::path file = MakeTempDir("api_condfmt_readback") / "rules.xlsx";
  Book.SaveToFile(PathToText(file));
  TXLSSpreadsheet readBack;
  readBack.LoadFromFile(PathToText(file));
  ASSERT_EQ(readBack[0]->ConditionalFormats().Count(), Formats().Count());
  EXPECT_EQ(CondFmtPainted(readBack[0]->ConditionalFormats()), ours);
}

TEST_F(TCondFmtOracle, LibreOfficePaintsTheCellsAndColoursWeEvaluate) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  XLS_REQUIRE_TOOL(RunCommand("command -v pdftoppm >/dev/null 2>&1").ExitCode == 0, "pdftoppm is not installed");
  const std::vector<std::string> refs = Build();
  const std::map<std::string, uint32_t> ours = CondFmtPainted(Formats());
  const std::filesystem::path dir = MakeTempDir("api_condfmt_oracle");
  const std::filesystem::path file = dir / "rules.xlsx";
  Book.SaveToFile(PathToText(file));

  std::string list;
  for (const std::string& ref : refs) list += (list.empty() ? "" : ",") + ref;
  const TCommandResult r = RunOracle("lo_cf_colors.py", {file.string(), list, (dir / "lo").string()}, 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(r);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::map<std::string, uint32_t> theirs;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() == 2 && f[1].size() == 6) theirs[f[0]] = uint32_t(std::stoul(f[1], nullptr, 16));
  }
  ASSERT_EQ(theirs.size(), refs.size()) << r.Output;

  // The cells whose colours differ by design, with the reasons.
  TKnownDifferences known("tests/api/condfmt-known-differences.tsv", 1);
  int32_t formatted = 0;
  for (const std::string& ref : refs) {
    ASSERT_EQ(ours.count(ref), 1u) << ref;
    const uint32_t a = ours.at(ref), b = theirs.at(ref);
    formatted += a != kWhite;
    std::ostringstream msg;
    msg << ref << std::hex << ": ours " << a << ", LibreOffice " << b;
    if (!CondFmtNear(a, b)) {
      EXPECT_TRUE(known.Has(ref)) << msg.str();
    }
  }
  known.ExpectAllMet();
  EXPECT_GT(formatted, 60);  // most cells are formatted: the comparison says something
}

}  // namespace
}  // namespace xls
