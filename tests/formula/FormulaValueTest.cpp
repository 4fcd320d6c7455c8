#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "EvalTestWorkbook.h"
#include "platform/CaseMap.h"
#include "platform/DateText.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaValue.h"

namespace xls {
namespace {

using test::ArrayOf;
using test::ValueText;
using V = TXLSFormulaValue;

std::string ElementText(const TXLSArrayItem& AArray, int32_t ACol, int32_t ARow) {
  return ValueText(AArray.GetAsFormulaValue(ACol, ARow));
}

TEST(FormulaArray, ElementsStartUnsetAndKeepTheirKind) {
  TXLSArrayItem a(2, 3);
  EXPECT_EQ(a.Width(), 2);
  EXPECT_EQ(a.Height(), 3);
  EXPECT_EQ(a.Items(1, 2).ValType, xfvtUnknown);
  EXPECT_FALSE(a.Items(1, 2).Empty);
  a.SetAsFloat(0, 0, 1.5);
  a.SetAsString(1, 0, u"x");
  a.SetAsBoolean(0, 1, true);
  a.SetAsError(1, 1, errDiv0);
  EXPECT_FALSE(a.Add(0, 2, V()));  // no scalar kind: nothing stored
  EXPECT_TRUE(a.Add(1, 2, V::String(u"y")));
  EXPECT_EQ(a.GetAsFloat(0, 0), 1.5);
  EXPECT_EQ(a.GetAsFloat(1, 0), 0.0);  // another kind answers the default
  EXPECT_EQ(a.GetAsString(1, 0), u"x");
  EXPECT_TRUE(a.GetAsBoolean(0, 1));
  EXPECT_EQ(a.GetAsError(1, 1), errDiv0);
  EXPECT_EQ(a.GetAsError(0, 0), errUnknown);
  EXPECT_EQ(ValueText(a.GetAsFormulaValue(1, 2)), "\"y\"");
  // Outside: defaults from the getters, an exception from Items.
  EXPECT_EQ(a.GetAsFloat(5, 5), 0.0);
  EXPECT_FALSE(a.GetHit(2, 0));
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { a.Items(2, 0); }), "Index out of range");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { a.SetAsFloat(0, -1, 1); }), "Index out of range");
  a.Clear();
  EXPECT_TRUE(a.Items(0, 0).Empty);
  EXPECT_EQ(a.GetAsFloat(0, 0), 1.5);  // Clear marks, it does not erase
  a.FillError();
  EXPECT_EQ(a.GetAsError(1, 0), errNA);
}

TEST(FormulaArray, VectorsRepeatInVectorModeOnly) {
  auto column = ArrayOf({{V::Float(1)}, {V::Float(2)}, {V::Float(3)}});  // one column, three rows
  EXPECT_EQ(column->GetAsFloat(5, 1), 0.0);
  column->SetVectorMode(true);
  EXPECT_EQ(column->GetAsFloat(5, 1), 2.0);
  EXPECT_TRUE(column->GetHit(5, 1));
  EXPECT_FALSE(column->GetHit(5, 3));  // the rows do not repeat
  auto row = ArrayOf({{V::Float(1), V::Float(2)}});
  row->SetVectorMode(true);
  EXPECT_EQ(row->GetAsFloat(1, 7), 2.0);
  auto one = ArrayOf({{V::String(u"s")}});
  one->SetVectorMode(true);
  EXPECT_EQ(one->GetAsString(9, 9), u"s");
  EXPECT_EQ(one->Items(9, 9).vStr, u"s");
  auto square = ArrayOf({{V::Float(1), V::Float(2)}, {V::Float(3), V::Float(4)}, {V::Float(5), V::Float(6)}});
  square->SetVectorMode(true);
  EXPECT_FALSE(square->GetHit(2, 0));
  EXPECT_EQ(square->GetAsFloat(2, 0), 0.0);
}

TEST(FormulaArray, AssignAndResize) {
  auto big = ArrayOf({{V::Float(1), V::Float(2), V::Float(3)}, {V::Float(4), V::Float(5), V::Float(6)}});
  TXLSArrayItem small(2, 3);
  small.Assign(*big);
  EXPECT_EQ(ElementText(small, 1, 1), "5");
  EXPECT_EQ(ElementText(small, 1, 2), "empty");
  small.MakeEqualSize(*big);
  EXPECT_EQ(small.Width(), 3);
  EXPECT_EQ(small.Height(), 3);
  EXPECT_EQ(big->Height(), 3);
  EXPECT_EQ(ElementText(*big, 2, 1), "6");
  EXPECT_EQ(ElementText(*big, 2, 2), "empty");
}

TEST(FormulaArray, SizesAreBounded) {
  EXPECT_TRUE(TXLSArrayItem::SizeAllowed(XLS_MAXROW + 1, 4));
  EXPECT_FALSE(TXLSArrayItem::SizeAllowed(XLS_MAXROW + 1, 5));
  EXPECT_FALSE(TXLSArrayItem::SizeAllowed(XLS_MAXCOL + 1, XLS_MAXROW + 1));
  EXPECT_FALSE(TXLSArrayItem::SizeAllowed(-1, 1));
  EXPECT_TRUE(TXLSArrayItem::SizeAllowed(0, 0));
  EXPECT_EQ(test::MessageOf<EXLSException>([] { TXLSArrayItem(XLS_MAXCOL + 1, XLS_MAXROW + 1); }),
            "Array too large");
  TXLSArrayItem a(1, 1);
  EXPECT_THROW(a.SetSize(1 << 20, 1 << 20), EXLSException);
}

TEST(FormulaArray, CreateFVSizesForTheValue) {
  test::TEvalTestWorkbook wb;
  const auto size = [](const TXLSFormulaValue& v) {
    const std::unique_ptr<TXLSArrayItem> a = TXLSArrayItem::CreateFV(v);
    return std::to_string(a->Width()) + "x" + std::to_string(a->Height()) + " " + ValueText(a->GetAsFormulaValue(0, 0));
  };
  EXPECT_EQ(size(V::Float(3)), "1x1 empty");
  EXPECT_EQ(size(CellRefValue(&wb.Cells(), 1, 1)), "1x1 empty");
  V area;
  area.RefType = xfrtArea;
  area.Cells = &wb.Cells();
  area.Col1 = 1;
  area.Col2 = 3;
  area.Row1 = 0;
  area.Row2 = 9;
  EXPECT_EQ(size(area), "3x10 empty");
  // A whole sheet is refused as #NUM! without allocating it.
  area.Col1 = area.Row1 = 0;
  area.Col2 = XLS_MAXCOL;
  area.Row2 = XLS_MAXROW;
  EXPECT_EQ(size(area), "1x1 #NUM!");
  auto source = ArrayOf({{V::Float(1), V::Float(2)}});
  V array;
  array.RefType = xfrtArray;
  array.vSource = source.get();
  EXPECT_EQ(size(array), "2x1 empty");
  V list;
  list.RefType = xfrtAreaList;
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { TXLSArrayItem::CreateFV(list); }), "Invalid value");
}

TEST(FormulaCellsSource, ReadsArraysAndSheets) {
  auto a = ArrayOf({{V::Float(1), V::String(u"a"), V::Boolean(true), V::Error(errDiv0), V::Float(5)}});
  TXLSCellsSource s(a.get());
  EXPECT_EQ(s.Width(), 5);
  EXPECT_EQ(s.Height(), 1);
  std::string seen;
  s.BeginIterate();
  while (s.IterateNext()) {
    const double v = s.IterAsFloat();
    seen += std::to_string(static_cast<int>(v)) + (s.LastWasEmpty() ? "e" : "") +
            (s.LastError() != errUnknown ? U8(XLSErrorText(s.LastError())) : "") + " ";
  }
  EXPECT_EQ(seen, "1 0e 0e 0#DIV/0! 5 ");
  s.SetAsFloat(1, 0, 7);
  EXPECT_EQ(a->GetAsFloat(1, 0), 7.0);

  test::TEvalTestWorkbook wb;
  wb.Num(u"B2", 2);
  wb.Str(u"C2", u"3");
  wb.FormulaErr(u"B3", errNA);
  wb.FormulaNum(u"C3", 4);
  TXLSCellsSource cells(&wb.Cells(), 1, 1, 2, 2);
  EXPECT_EQ(cells.Width(), 2);
  seen.clear();
  cells.BeginIterate();
  while (cells.IterateNext()) {
    const double v = cells.IterAsFloat();
    seen += U8(CellToA1Text(cells.IterCol(), cells.IterRow())) + "=" + std::to_string(static_cast<int>(v)) +
            (cells.LastWasEmpty() ? "e" : "") +
            (cells.LastError() != errUnknown ? U8(XLSErrorText(cells.LastError())) : "") + " ";
  }
  EXPECT_EQ(seen, "B2=2 C2=0e B3=0#N/A C3=4 ");
  cells.SetAsFloat(2, 1, 9);
  EXPECT_EQ(wb.Cells().GetFloat(2, 1), 9.0);

  TXLSCellsSource owned(2, 2);
  EXPECT_EQ(owned.Col2(), 1);
  owned.SetAsFloat(1, 1, 3);
  EXPECT_EQ(owned.GetAsFloat(1, 1), 3.0);
  EXPECT_EQ(owned.GetAsFloat(0, 0), 0.0);
  EXPECT_TRUE(owned.LastWasEmpty());
}

TEST(FormulaReadCell, EveryKindOfCell) {
  test::TEvalTestWorkbook wb;
  wb.Num(u"A1", 1.25);
  wb.Str(u"A2", u"text");
  wb.Bool(u"A3", true);
  wb.Err(u"A4", errRef);
  wb.Blank(u"A5");
  wb.FormulaNum(u"A6", 6);
  wb.FormulaStr(u"A7", u"cached");
  wb.FormulaBool(u"A8", false);
  wb.FormulaErr(u"A9", errDiv0);
  const char* expected[] = {"1.25", "\"text\"", "TRUE", "#REF!", "empty", "6", "\"cached\"", "FALSE", "#DIV/0!",
                            "empty"};
  for (int32_t row = 0; row < 10; ++row) {
    V v;
    v.RefType = xfrtArea;  // an existing cell makes it plain; a missing one leaves it
    ReadCellValue(&wb.Cells(), 0, row, v);
    SCOPED_TRACE(row);
    EXPECT_EQ(ValueText(v.RefType == xfrtNone ? v : V()), expected[row]);
    EXPECT_EQ(v.Empty, row == 9);
    EXPECT_EQ(v.RefType, row == 9 ? xfrtArea : xfrtNone);
  }
  // Numbers a formula cannot hold read as #NUM!.
  wb.Num(u"B1", std::numeric_limits<double>::infinity());
  wb.FormulaNum(u"B2", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(ValueText(CellRefValue(&wb.Cells(), 1, 0)), "B1:#NUM!");
  EXPECT_EQ(ValueText(CellRefValue(&wb.Cells(), 1, 1)), "B2:#NUM!");
  TXLSCellsSource source(&wb.Cells(), 1, 0, 1, 1);
  EXPECT_EQ(source.GetAsFloat(1, 0), 0.0);
  EXPECT_EQ(source.LastError(), errNum);
  V outside;
  ReadCellValue(&wb.Cells(), XLS_MAXCOL + 1, 0, outside);
  EXPECT_TRUE(outside.Empty);
  EXPECT_EQ(ValueText(CellRefValue(&wb.Cells(), 0, 5)), "A6:6");
}

TEST(FormulaCriteria, ParseUnderBothLocales) {
  const double jan2 = 45293;
  struct TCase {
    const char16_t* Text;
    TXLSDbCondOperator Op;
    std::string Invariant;
    std::string French;
  };
  const TCase cases[] = {
      {u"5", xdcoNone, "5", "5"},
      {u">=10", xdcoGE, "10", "10"},
      {u"<>", xdcoNE, "\"\"", "\"\""},
      {u"<", xdcoNone, "\"<\"", "\"<\""},  // one character: the value itself
      {u"<5", xdcoLT, "5", "5"},
      {u"<=5", xdcoLE, "5", "5"},
      {u">5", xdcoGT, "5", "5"},
      {u"=", xdcoNone, "\"=\"", "\"=\""},
      {u"=A*", xdcoEQ, "\"A*\"", "\"A*\""},
      {u"1.5", xdcoNone, "1.5", "\"1.5\""},
      {u"1,5", xdcoNone, "\"1,5\"", "1.5"},
      {u" 7 ", xdcoNone, "7", "7"},
      {u"TRUE", xdcoNone, "TRUE", "TRUE"},
      {u"=FALSE", xdcoEQ, "FALSE", "FALSE"},
      {u"true", xdcoNone, "\"true\"", "\"true\""},
      {u"#n/a", xdcoNone, "#N/A", "#N/A"},
      {u"<>#DIV/0!", xdcoNE, "#DIV/0!", "#DIV/0!"},
      {u"#hash", xdcoNone, "\"#hash\"", "\"#hash\""},
      {u"1/2/2024", xdcoNone, std::to_string(static_cast<int>(jan2)), "45323"},
      {u"apple", xdcoNone, "\"apple\"", "\"apple\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    for (const bool french : {false, true}) {
      const TFormatSettings fs = french ? TFormatSettings::French() : TFormatSettings::Invariant();
      TXLSDbCondOperator op = xdcoNone;
      TXLSVarValue value;
      EXPECT_TRUE(ParseCriterion(c.Text, op, value, fs));
      EXPECT_EQ(op, c.Op);
      V v;
      v.ValType = value.ValType;
      v.vStr = value.vStr;
      v.vFloat = value.vFloat;
      if (value.ValType == xfvtBoolean) v.vBool = value.vBool;
      if (value.ValType == xfvtError) v.vErr = value.vErr;
      EXPECT_EQ(ValueText(v), french ? c.French : c.Invariant);
    }
  }
}

TXLSVarValue Var(const TXLSFormulaValue& AValue) {
  TXLSVarValue v;
  FormulaValueToVarValue(AValue, v);
  return v;
}

TEST(FormulaCriteria, MatchTable) {
  struct TCase {
    V Value;
    const char16_t* Criterion;
    bool Match;
  };
  const TFormatSettings fs = TFormatSettings::Invariant();
  const TCase cases[] = {
      {V::Float(5), u"5", true},
      {V::Float(5), u"=5", true},
      {V::Float(0.1 + 0.2), u"0.3", true},
      {V::Float(10), u">=10", true},
      {V::Float(9.5), u">=10", false},
      {V::Float(3), u"<>3", false},
      {V::Float(3), u"<>4", true},
      // A number written as text also finds that text, but never under an
      // ordering, and a text that only reads as the number is another text.
      {V::String(u"3"), u"3", true},
      {V::String(u"3"), u"=3", true},
      {V::String(u"03"), u"3", false},
      {V::String(u"3"), u">2", false},
      {V::String(u"3"), u"<>3", false},
      {V::String(u"1/2/2024"), u"1/2/2024", true},
      {V::String(u"x"), u"<>3", true},  // but it is different from one
      {V::String(u"apple"), u"=A*", true},
      {V::String(u"Axe"), u"=A*", true},
      {V::String(u"banana"), u"=A*", false},
      {V::String(u"banana"), u"<>a*", true},
      {V::String(u"apple"), u"<>a*", false},
      {V::String(u"abc"), u"<>", true},
      {V::Float(0), u"<>", true},
      {V::String(u""), u"<>", false},
      {V(), u"<>", false},
      {V::String(u"b"), u">a", true},
      {V::String(u"B"), u">a", true},
      {V::String(u"a"), u"<=A", true},
      {V::Boolean(true), u"TRUE", true},
      {V::Boolean(true), u"true", false},
      {V::Boolean(true), u">FALSE", true},
      {V::Boolean(true), u"1", false},
      {V::Error(errNA), u"#n/a", true},
      {V::Error(errNA), u">#DIV/0!", true},
      {V::Float(45293), u"1/2/2024", true},
      {V::String(u"#hash"), u"#hash", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(ValueText(c.Value) + " against " + U8(c.Criterion));
    TXLSDbCondOperator op = xdcoEQ;
    TXLSVarValue crit;
    ParseCriterion(c.Criterion, op, crit, fs);
    TXLSVarValue value = Var(c.Value);
    if (c.Value.ValType == xfvtUnknown) value = TXLSVarValue();
    EXPECT_EQ(MatchCriterion(value, crit, op), c.Match);
    // A number tested without making a value of it matches alike.
    if (c.Value.ValType == xfvtFloat) {
      EXPECT_EQ(MatchNumber(c.Value.vFloat, crit, op), c.Match);
    }
  }
  // Every operator with numbers on both sides of a number criterion, equal
  // within the last bits, and the criteria that are no number.
  for (const char16_t* criterion : {u"10", u"=10", u"<>10", u">10", u">=10", u"<10", u"<=10", u"<>", u"=", u"",
                                    u"abc", u"<>abc", u"TRUE", u"#N/A", u"<>#N/A", u"*", u"1*"})
    for (const double number : {9.0, 10.0, 10 + 1e-15, 10.5, -10.0, 0.0}) {
      TXLSDbCondOperator op = xdcoEQ;
      TXLSVarValue crit;
      ParseCriterion(criterion, op, crit, fs);
      EXPECT_EQ(MatchNumber(number, crit, op), MatchCriterion(Var(V::Float(number)), crit, op))
          << number << " against " << U8(criterion);
    }
  // A value that cannot be a criterion value is #VALUE!.
  TXLSVarValue v;
  EXPECT_FALSE(FormulaValueToVarValue(V(), v));
  EXPECT_EQ(v.ValType, xfvtError);
  EXPECT_EQ(v.vErr, errValue);
  V area;
  area.RefType = xfrtArea;
  area.ValType = xfvtFloat;
  EXPECT_FALSE(FormulaValueToVarValue(area, v));
  EXPECT_TRUE(CompareFormulaValues(V::Float(2), V::Float(1), xdcoGT));
  EXPECT_FALSE(CompareFormulaValues(V::Float(2), V(), xdcoGT));
}

TEST(FormulaCriteria, Wildcards) {
  struct TCase {
    const char16_t* Text;
    const char16_t* Mask;
    bool Match;
  };
  const TCase cases[] = {
      {u"", u"", true},
      {u"", u"*", true},
      {u"", u"?", false},
      {u"abc", u"abc", true},
      {u"ABC", u"abc", true},
      {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true},  // Latin-1 letters fold too
      {u"abc", u"ab", false},
      {u"abc", u"a?c", true},
      {u"ac", u"a?c", false},
      {u"abc", u"a*", true},
      {u"abc", u"*c", true},
      {u"abc", u"*b*", true},
      {u"abc", u"*d*", false},
      {u"aXbYc", u"a*b*c", true},
      {u"abcabd", u"*ab?", true},
      {u"mississippi", u"m*iss*ppi", true},
      {u"mississippi", u"m*iss*pi?", false},
      {u"a*c", u"a~*c", true},
      {u"abc", u"a~*c", false},
      {u"what?", u"what~?", true},
      {u"whats", u"what~?", false},
      {u"a~b", u"a~~b", true},
      {u"a~b", u"a~b", true},   // a tilde before an ordinary character is itself
      {u"a~", u"a~", true},     // and so is a final one
      {u"[a]", u"[a]", true},   // brackets are no sets
      {u"a", u"[a]", false},
      {u"abc", u"***", true},
      {u"ab", u"a**b", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Text) + " / " + U8(c.Mask));
    EXPECT_EQ(MatchWildcard(c.Text, c.Mask), c.Match);
  }
  // Many stars against a long text that just fails: a backtracking matcher
  // would not finish.
  const std::u16string text(20000, u'a');
  EXPECT_FALSE(MatchWildcard(text, u"*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchWildcard(text + u"b", u"*a*a*a*a*a*a*a*a*a*a*b"));
}

TEST(FormulaText, CompareAndConvert) {
  EXPECT_EQ(UnicodeCompareText(u"abc", u"ABC"), 0);
  EXPECT_LT(UnicodeCompareText(u"a", u"B"), 0);
  EXPECT_GT(UnicodeCompareText(u"ab", u"A"), 0);
  EXPECT_LT(UnicodeCompareText(u"", u"a"), 0);
  EXPECT_EQ(CompareNumbers(0.1 + 0.2, 0.3), 0);
  EXPECT_LT(CompareNumbers(1, 1 + 1e-9), 0);
  EXPECT_LT(CompareNumbers(0, 1e-300), 0);
  struct TCase {
    const char16_t* Text;
    bool Dates;
    std::string Invariant;
    std::string French;
  };
  const TCase cases[] = {
      {u"12", false, "12", "12"},
      {u" -1.5e2 ", false, "-150", "fail"},
      {u"1,5", false, "fail", "1.5"},
      // French groups digits with a no-break space; a plain one is typed.
      {u"1 000", false, "fail", "1000"},
      {u"1,234,567.5", false, "1234567.5", "fail"},
      {u"1,23", false, "fail", "1.23"},
      {u"12,3456", false, "fail", "12.3456"},
      {u"$12", false, "12", "fail"},
      {u"-$1,234.50", false, "-1234.5", "fail"},
      {u"($1,234)", false, "-1234", "fail"},
      {u"(-12)", false, "fail", "fail"},
      {u"12 \u20AC", false, "fail", "12"},
      {u"3%", false, "0.03", "0.03"},
      {u" 12.5 % ", false, "0.125", "fail"},
      {u"%3", false, "fail", "fail"},
      {u"1,2,3", false, "fail", "fail"},
      // Dates before 1 March 1900 count the 29 February 1900 of the serials.
      {u"1900-01-15", true, "15", "15"},
      {u"1900-03-01", true, "61", "61"},
      {u"18-Jan-2019", true, "43483", "fail"},
      {u"Jan 18, 2019", true, "43483", "fail"},
      {u"18 January 2019 12:00", true, "43483.5", "fail"},
      {u"18-Jan-2019", false, "fail", "fail"},
      {u"1/2/2024", false, "fail", "fail"},
      {u"1/2/2024", true, "45293", "45323"},
      {u"12:00", true, "0.5", "0.5"},
      {u"", true, "fail", "fail"},
      {u"abc", true, "fail", "fail"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    for (const bool french : {false, true}) {
      double v = 0;
      const bool ok = FormulaTextToFloat(c.Text, v, french ? TFormatSettings::French() : TFormatSettings::Invariant(),
                                         c.Dates);
      EXPECT_EQ(ok ? U8(FloatToShortestText(v)) : "fail", french ? c.French : c.Invariant);
    }
  }
  EXPECT_EQ(XLSErrorText(errGettingData), u"#GETTING_DATA");
  EXPECT_EQ(XLSErrorText(static_cast<TXc12CellError>(200)), u"_ERROR_ERROR_");
}

}  // namespace
}  // namespace xls
