// The order in which a workbook's formulas are calculated: the topological
// sort with its loop texts, the calculation chain over small in-memory
// workbooks (lookups, names, tables, arrays, other sheets), and a
// calculation that finishes around a circular reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "EvalTestWorkbook.h"
#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSCalcChain.h"
#include "workbook/formula/XLSCircPtgsStack.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSTopoSort.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12DataTables.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

TXLS3dCompactRef Ref(std::u16string_view AText, uint16_t ASheet = 0) {
  int32_t col = 0, row = 0;
  test::TEvalTestWorkbook::Pos(AText, col, row);
  return {ASheet, static_cast<uint16_t>(col), row};
}

// Lists from "A1 B1 C1" texts (sheet 0): the first cell depends on the others.
TDepRefsItems Lists(std::initializer_list<std::vector<std::u16string_view>> ALists) {
  TDepRefsItems items;
  for (const auto& list : ALists) {
    items.Add(Ref(list[0]));
    for (size_t i = 1; i < list.size(); ++i) items.AddRef(Ref(list[i]));
  }
  return items;
}

std::string OutputText(const TTopoSort& ASort) {
  std::string text;
  for (int32_t i = 0; i < ASort.OutputCount(); ++i)
    text += (i ? " " : "") + U8(CellToA1Text(ASort.Output(i).Col, ASort.Output(i).Row));
  return text;
}

TEST(TopoSort, OrdersCellsBeforeWhatTheyDependOn) {
  struct TCase {
    const char* Name;
    TDepRefsItems Input;
    bool Acyclic;
    std::string Output;
    std::string Loops;
  };
  const std::vector<TCase> cases = {
      {"no lists", Lists({}), true, "", ""},
      {"lists of one cell", Lists({{u"A1"}, {u"B1"}}), true, "", ""},
      {"a chain", Lists({{u"A1", u"B1"}, {u"B1", u"C1"}}), true, "A1 B1 C1", ""},
      // A cell referring to itself is a loop of one cell, reported once
      // however often it refers to itself; what depends on it is left out.
      {"a cell referring to itself", Lists({{u"A1", u"A1"}}), false, "", "0!A1\r\n"},
      {"a self reference beside a chain", Lists({{u"A1", u"A1", u"B1", u"A1"}, {u"C1", u"A1"}, {u"D1", u"E1"}}),
       false, "D1 E1 B1", "0!A1\r\n"},
      {"a loop of two", Lists({{u"A1", u"B1"}, {u"B1", u"A1"}}), false, "", "0!A1->0!B1\r\n"},
      {"two loops", Lists({{u"A1", u"B1"}, {u"B1", u"A1"}, {u"C5", u"D5"}, {u"D5", u"E5"}, {u"E5", u"C5"}}), false,
       "", "0!A1->0!B1\r\n0!C5->0!D5->0!E5\r\n"},
      // The cells outside the loop that do not depend on it stay in order.
      {"a loop beside a chain", Lists({{u"A1", u"B1"}, {u"B1", u"A1"}, {u"C1", u"D1"}, {u"E1", u"A1"}}), false,
       "C1 D1", "0!A1->0!B1\r\n"},
      // Lists in the order of their first cells (as a calculation chain
      // gives them), first cells repeated, and lists in no order: one
      // order of the cells whichever way they come.
      {"lists in order", Lists({{u"A1", u"B1"}, {u"A2", u"A1", u"Z9"}, {u"B2", u"A2"}, {u"A3", u"B2", u"B1"}}), true,
       "A3 B2 A2 Z9 A1 B1", ""},
      {"first cells repeated", Lists({{u"A1", u"B1"}, {u"A1", u"C1"}, {u"B1", u"C1"}, {u"B1", u"D1"}}), true,
       "A1 B1 D1 C1", ""},
      {"lists in no order", Lists({{u"A3", u"B2", u"B1"}, {u"B2", u"A2"}, {u"A2", u"A1", u"Z9"}, {u"A1", u"B1"}}),
       true, "A3 B2 A2 Z9 A1 B1", ""},
      {"a loop in no order", Lists({{u"C1", u"D1"}, {u"B1", u"A1"}, {u"A1", u"B1"}, {u"E1", u"A1"}}), false, "C1 D1",
       "0!A1->0!B1\r\n"},
  };
  for (const TCase& c : cases) {
    TTopoSort sort;
    EXPECT_EQ(sort.Sort(c.Input), c.Acyclic) << c.Name;
    EXPECT_EQ(OutputText(sort), c.Output) << c.Name;
    EXPECT_EQ(U8(sort.Circular().AsText()), c.Loops) << c.Name;
  }
}

// The search from a hint answers what a binary search answers, from any
// hint (past the end too), for cells present, absent, before the first and
// after the last.
TEST(TopoSort, SearchFromAHintFindsWhatABinarySearchFinds) {
  std::vector<TXLS3dCompactRef> cells;
  for (int32_t r = 0; r < 40; ++r) cells.push_back({static_cast<uint16_t>(r / 20), 1, 3 * r + 1});
  EXPECT_EQ(FindInSorted({}, cells[0], 5), 0u);
  for (size_t hint = 0; hint <= cells.size() + 2; ++hint)
    for (uint16_t sheet = 0; sheet < 3; ++sheet)
      for (int32_t row = -1; row < 125; ++row)
        for (uint16_t col : {0, 1, 2}) {
          const TXLS3dCompactRef ref{sheet, col, row};
          const auto expected = std::lower_bound(cells.begin(), cells.end(), ref) - cells.begin();
          ASSERT_EQ(FindInSorted(cells, ref, hint), static_cast<size_t>(expected))
              << "hint " << hint << ", sheet " << sheet << ", row " << row << ", column " << col;
        }
}

// A million cells in a chain and a loop through 100,000 cells: no recursion
// grows with them, and the loop's text stays short.
TEST(TopoSort, LongChainsAndLongLoops) {
  TDepRefsItems chain;
  const int32_t n = 1000000;
  for (int32_t r = 0; r < n; ++r) {
    chain.Add(TXLS3dCompactRef{0, 0, r});
    chain.AddRef(TXLS3dCompactRef{0, 0, r + 1});
  }
  TTopoSort sort;
  ASSERT_TRUE(sort.Sort(chain));
  ASSERT_EQ(sort.OutputCount(), n + 1);
  EXPECT_EQ(sort.Output(0).Row, 0);
  EXPECT_EQ(sort.Output(n).Row, n);

  TDepRefsItems loop;
  const int32_t m = 100000;
  for (int32_t r = 0; r < m; ++r) {
    loop.Add(TXLS3dCompactRef{0, 1, r});
    loop.AddRef(TXLS3dCompactRef{0, 1, (r + 1) % m});
  }
  ASSERT_FALSE(sort.Sort(loop));
  ASSERT_EQ(sort.Circular().Count(), 1);
  EXPECT_EQ(sort.CircularLength(0), m);
  EXPECT_EQ(static_cast<int32_t>(sort.Circular().Items(0).size()), XLS_LOOP_MAXCELLS);
  EXPECT_EQ(sort.OutputCount(), 0);
}

TEST(CircPtgsStack, LookupsHandTheirTableArgument) {
  std::vector<int32_t> found;
  TCircPtgsStack stack;
  stack.SetOnFoundIgnoreCircular([&](const TCircPtgsItem& AItem) {
    for (int32_t i = 0; i < AItem.Count(); ++i) found.push_back(AItem.Items(i));
  });
  // VLOOKUP(ref0, ref1:ref2, 2): the area (both tokens) is the table.
  stack.Push(0);
  stack.Push(1);
  stack.Push(2);
  stack.Op();
  stack.PushIgnore();
  stack.Func(kFuncVLookup, 3);
  EXPECT_EQ(found, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(stack.Count(), 1);
  EXPECT_EQ(stack.Items(0), nullptr);
  // LOOKUP(ref3, ref4, ref5): both vectors.
  found.clear();
  stack.Clear();
  for (int32_t s : {3, 4, 5}) stack.Push(s);
  stack.Func(kFuncLookup, 3);
  EXPECT_EQ(found, (std::vector<int32_t>{4, 5}));
  // Fewer entries than arguments.
  stack.Clear();
  EXPECT_THROW(stack.Func(kFuncVLookup, 3), EXLSException);
}

struct CalcChainFixture : ::testing::Test {
  test::TEvalTestWorkbook Book;
  std::unique_ptr<TXLSFormulaHandler> Handler;
  std::vector<std::string> Warnings;

  CalcChainFixture() {
    Handler = std::make_unique<TXLSFormulaHandler>(Book.Manager);
    Book.Errors.SetOnError([this](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
      Warnings.push_back(U8(AText));
    });
  }

  std::vector<TXLSPtgs> Code(std::u16string_view AText, int32_t ASheet = 0) {
    std::vector<TXLSPtgs> code;
    EXPECT_GT(Handler->EncodeFormula(std::u16string(AText), code, ASheet, -1, -1, true), 0) << U8(AText);
    return code;
  }
  void F(std::u16string_view ARef, std::u16string_view AText, int32_t ASheet = 0) {
    Book.FormulaPtgs(ARef, Code(AText, ASheet), 0, ASheet);
  }

  // The chain as "A1 Sheet2!B2 ...".
  std::string Chain(bool* AAcyclic = nullptr) {
    TXLSCalcChainBuilder builder(Book.Manager, &Handler->Context());
    TXLSCalcChain chain;
    const bool acyclic = builder.Build(chain);
    if (AAcyclic) *AAcyclic = acyclic;
    std::string text;
    for (int32_t i = 0; i < chain.Count(); ++i) {
      const TXLS3dCompactRef& r = chain.Items(i);
      text += (i ? " " : "") + (r.SheetId ? "Sheet" + std::to_string(r.SheetId + 1) + "!" : std::string()) +
              U8(CellToA1Text(r.Col, r.Row));
    }
    return text;
  }

  // Defines names, added first so that their formulas may use one
  // another: {name, formula, sheet of a local name or -1}.
  void Names(std::initializer_list<std::tuple<std::u16string_view, std::u16string_view, int32_t>> ANames) {
    TXc12DefinedNames& names = Book.Manager.Workbook().DefinedNames();
    std::vector<TXc12DefinedName*> added;
    for (const auto& [name, formula, local] : ANames) added.push_back(names.Add(name, local));
    size_t i = 0;
    for (const auto& [name, formula, local] : ANames) {
      const std::vector<TXLSPtgs> code = Code(formula, local < 0 ? 0 : local);
      added[i++]->SetPtgs(code.data(), static_cast<int32_t>(code.size()));
    }
  }

  // An array formula over the area (Col1, Row1, Col2, Row2) of sheet
  // ASheet; AChildren: its other cells are stored too, holding 7, as files
  // written by the desktop program have them.
  void ArrayFormula(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                    std::u16string_view AText, bool AChildren) {
    const std::vector<TXLSPtgs> code = Code(AText, ASheet);
    TXLSCellMMU& cells = Book.Cells(ASheet);
    for (int32_t row = ARow1; row <= ARow2; ++row) {
      for (int32_t col = ACol1; col <= ACol2; ++col) {
        const bool first = col == ACol1 && row == ARow1;
        if (!first && !AChildren) continue;
        TXLSFormulaHelper& h = cells.FormulaHelper();
        h.Clear();
        h.SetCol(col);
        h.SetRow(row);
        h.SetStyle(0);
        if (first) {
          h.SetFormulaType(xcftArray);
          h.SetTargetRef(ACol1, ARow1, ACol2, ARow2);
          h.SetHasApply(true);
          h.AllocPtgs(code.data(), static_cast<int32_t>(code.size()));
        } else {
          h.SetFormulaType(xcftArrayChild);
          h.SetParentCol(ACol1);
          h.SetParentRow(ARow1);
        }
        h.SetAsFloat(first ? 0 : 7);
        cells.StoreFormula();
      }
    }
    cells.CalcDimensions();
  }

  double Num(std::u16string_view ARef, int32_t ASheet = 0) {
    int32_t col, row;
    test::TEvalTestWorkbook::Pos(ARef, col, row);
    double v = -1;
    EXPECT_TRUE(Book.Cells(ASheet).GetFormulaValFloat(col, row, v)) << U8(ARef);
    return v;
  }
};

TEST_F(CalcChainFixture, FormulasWithoutPrecedentsFirstThenTheSortedOnes) {
  F(u"A1", u"1");
  F(u"B1", u"A1+1");
  F(u"C1", u"B1*2");
  bool acyclic = false;
  EXPECT_EQ(Chain(&acyclic), "A1 A1 B1 C1");
  EXPECT_TRUE(acyclic);
  EXPECT_TRUE(Warnings.empty());
}

TEST_F(CalcChainFixture, Loops) {
  F(u"A1", u"B1");
  F(u"B1", u"A1");
  bool acyclic = true;
  EXPECT_EQ(Chain(&acyclic), "");
  EXPECT_FALSE(acyclic);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A1->Sheet1!B1\""}));
  // The cells are written as a formula writes them: a sheet name that
  // needs quotes has them.
  Book.Manager.Worksheets().Items(1)->SetName(u"Q3 data");
  F(u"C1", u"'Q3 data'!C1");
  F(u"C1", u"Sheet1!C1", 1);
  Warnings.clear();
  Chain();
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A1->Sheet1!B1\"",
                                                "W3002: Circular formula \"Sheet1!C1->'Q3 data'!C1\""}));
}

// A formula referring to its own cell, alone or through an area that holds
// it, is a loop: it is reported and neither it nor what depends on it is
// calculated; the rest is.
TEST_F(CalcChainFixture, SelfReferencesAreLoops) {
  F(u"A1", u"A1+1");
  F(u"B1", u"SUM(B1:B3)");
  F(u"B2", u"1");
  F(u"C1", u"A1*2");
  F(u"D1", u"B2+1");
  F(u"A2", u"Sheet1!A2+Sheet1!A2");  // twice through 3-D references: one loop
  bool acyclic = true;
  EXPECT_EQ(Chain(&acyclic), "B2 B2 D1");
  EXPECT_FALSE(acyclic);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A1\"",
                                                "W3002: Circular formula \"Sheet1!B1\"",
                                                "W3002: Circular formula \"Sheet1!A2\""}));
}

TEST_F(CalcChainFixture, AreasOnOtherSheetsAndNames) {
  F(u"A1", u"NOT(AND(Sheet2!B1:B3))");
  F(u"B2", u"1", 1);
  F(u"C2", u"A1", 1);  // outside the area: no precedent of A1
  TXc12DefinedName* name = Book.Manager.Workbook().DefinedNames().Add(u"Rate", -1);
  const std::vector<TXLSPtgs> def = Code(u"Sheet1!$D$4");
  name->SetPtgs(def.data(), static_cast<int32_t>(def.size()));
  name->SetSimpleName(xsntRef);
  F(u"D4", u"5");
  F(u"E4", u"Rate*2");
  EXPECT_EQ(Chain(), "D4 Sheet2!B2 Sheet2!C2 D4 Sheet2!B2 E4 A1");
}

// A reference taken only for where it is or its size reads no cell, and
// INDEX reads only the cell it picks: such formulas over ranges that hold
// their own cell are no loops. Each formula stands in B of its own row and
// refers to cells of that row; those that read their own cell are loops.
TEST_F(CalcChainFixture, ReferencesTakenForTheirShapeAreNoPrecedents) {
  const struct {
    const char16_t* Formula;  // # stands for the row
    bool Loop;
  } cases[] = {
      {u"ROW(B#)", false},
      {u"COLUMN(B#:D#)", false},
      {u"ROWS(A#:D#)*COLUMNS(A#:D#)", false},
      {u"AREAS((A#,B#:C#))", false},
      {u"ISREF(B#)", false},
      {u"OFFSET(B#,0,1)", false},
      {u"ROW(INDEX(A#:D#,1,2))", false},
      {u"INDEX(A#:D#,1,1)", false},
      {u"ROWS(IF(TRUE,A#:D#,A#))", false},
      {u"SUM(A#:D#)+ROWS(A#:D#)", true},
      {u"ISBLANK(B#)", true},
      {u"ROWS(IF(B#>0,A#:D#,A#))", true},  // the condition is read
      {u"COLUMNS(A#:D#)+B#", true},
      {u"OFFSET(A#,0,0)+ROW(B#:B#)*SUM(B#)", true},
      {u"SUM(INDEX(A#:D#,1,0))", true},  // INDEX's whole row holds B#: found as it runs
      {u"SUM(A#:INDEX(A#:D#,1,3))", true},  // so is the range it ends
  };
  std::vector<std::string> loops;
  int32_t row = 0;
  for (const auto& c : cases) {
    const std::u16string r = U16(std::to_string(++row));
    std::u16string text = c.Formula;
    for (size_t at = text.find(u'#'); at != std::u16string::npos; at = text.find(u'#', at)) text.replace(at, 1, r);
    F(u"B" + r, text);
    if (c.Loop) loops.push_back("W3002: Circular formula \"Sheet1!B" + std::to_string(row) + "\"");
  }
  Handler->Calculate();
  EXPECT_EQ(Warnings, loops);
}

// OFFSET, INDIRECT and a range ending at one of them name their cells only
// as the formula runs: a formula found to read a formula cell calculated
// after it is calculated again after that cell, and so is what depends on
// it. Reading its own cell so is a loop; measuring an area that holds it
// is not.
TEST_F(CalcChainFixture, CellsReadThroughReferencesMadeAsTheFormulaRuns) {
  Book.Num(u"C1", 4);
  Book.Num(u"G1", 2);
  F(u"A1", u"SUM(OFFSET(A1,1,0,3,1))");  // A2:A4
  F(u"A3", u"B1*2");
  F(u"B1", u"C1+1");
  F(u"D1", u"A1*2");
  F(u"E1", u"INDIRECT(\"F\"&G1)*10");
  F(u"F2", u"A1+1");
  F(u"H1", u"SUM(H2:OFFSET(H2,3,0))");
  F(u"H4", u"B1*3");
  Book.FormulaPtgs(u"K1", Code(u"SUM(OFFSET(K1,0,0))+1"), 5);
  F(u"L3", u"ROWS(OFFSET(L1,0,0,5))+COLUMNS(OFFSET(L3,0,0,1,2))");
  Handler->Calculate();
  EXPECT_EQ(Num(u"A1"), 10);
  EXPECT_EQ(Num(u"D1"), 20);
  EXPECT_EQ(Num(u"E1"), 110);
  EXPECT_EQ(Num(u"H1"), 15);
  EXPECT_EQ(Num(u"L3"), 7);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!K1\""}));
  // Each calculation finds them again.
  Warnings.clear();
  Book.Num(u"C1", 9);
  Handler->Calculate();
  EXPECT_EQ(Num(u"A1"), 20);
  EXPECT_EQ(Num(u"E1"), 210);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!K1\""}));
}

// A name defined by a formula brings the cells its formula reads, through
// the names it uses, local names as global ones; a relative reference in a
// name counts from the cell that uses the name. Each formula below is
// calculated only after the cells it reads through its names.
TEST_F(CalcChainFixture, NamesBringTheCellsTheirFormulasRead) {
  Names({{u"Double", u"Sheet1!$F$1*2", -1},
         {u"Inner", u"Sheet2!$B$9+1", -1},
         {u"Outer", u"Inner*10", 1},  // local to Sheet2
         {u"Right", u"Sheet1!B1", -1}});  // relative: the cell right of the one using it
  Book.Num(u"G1", 0.1);
  F(u"F1", u"G1*2");
  F(u"A1", u"Double");
  F(u"B9", u"1+1", 1);
  F(u"A2", u"Outer", 1);
  F(u"E5", u"F1+1");
  F(u"D5", u"Right");
  bool acyclic = false;
  Chain(&acyclic);
  EXPECT_TRUE(acyclic);
  Handler->Calculate();
  EXPECT_TRUE(Warnings.empty());
  EXPECT_DOUBLE_EQ(Num(u"A1"), 0.4);
  EXPECT_EQ(Num(u"A2", 1), 30);
  EXPECT_DOUBLE_EQ(Num(u"D5"), 1.2);
}

// A loop through names is a loop like any other: reported with its names
// (a loop of names and cells with both), the formulas on it or depending on
// it keep their values, the others are calculated.
TEST_F(CalcChainFixture, LoopsThroughNames) {
  Names({{u"Ping", u"Pong+1", -1},
         {u"Pong", u"Ping*2", -1},
         {u"Back", u"Sheet1!$C$1+Here", 1},
         {u"Here", u"Sheet1!$C$2", -1}});
  Book.FormulaPtgs(u"A1", Code(u"Ping"), 5);
  Book.FormulaPtgs(u"B1", Code(u"A1+1"), 7);
  F(u"C1", u"Sheet2!A1");
  F(u"A1", u"Back", 1);
  F(u"C2", u"2*3");
  F(u"D1", u"C2+1");
  Handler->Calculate();
  EXPECT_EQ(Num(u"A1"), 5);
  EXPECT_EQ(Num(u"B1"), 7);
  EXPECT_EQ(Num(u"D1"), 7);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!C1->Sheet2!A1\"",
                                                "W3002: Circular formula \"Ping->Pong\""}));
}

// The table of a lookup is read without depending on it, so a table that
// holds the formula is no loop; the lookup value and the index still count,
// with three arguments as with four (a lookup of its own cell is a loop);
// and the exception belongs to the formula with the lookup alone.
TEST_F(CalcChainFixture, LookupTablesAreNoPrecedents) {
  F(u"B1", u"C1*2");
  F(u"C1", u"VLOOKUP(5,A1:B9,2,FALSE)");
  F(u"D1", u"HLOOKUP(5,A1:C1,2)");
  F(u"E1", u"B1");
  F(u"F1", u"E1");
  F(u"B5", u"VLOOKUP(5,A1:B9,2)");  // its table holds it
  bool acyclic = false;
  EXPECT_EQ(Chain(&acyclic), "C1 D1 B5 C1 B1 E1 F1");
  EXPECT_TRUE(acyclic);
  EXPECT_TRUE(Warnings.empty());
  F(u"G1", u"VLOOKUP(G1,A1:B9,2)");
  F(u"H1", u"VLOOKUP(I1,A1:B9,2)");
  F(u"I1", u"H1");
  EXPECT_EQ(Chain(&acyclic), "C1 D1 B5 C1 B1 E1 F1");
  EXPECT_FALSE(acyclic);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!G1\"",
                                                "W3002: Circular formula \"Sheet1!H1->Sheet1!I1\""}));
}

TEST_F(CalcChainFixture, TableReferencesArePrecedents) {
  TXc12Table* table = Book.Manager.Worksheets().Items(0)->Tables().Add();
  table->SetName(u"Sales");
  table->SetRef(MakeCellArea(0, 0, 1, 4));  // A1:B5, a header row
  for (const char16_t* title : {u"Item", u"Qty"}) {
    TXc12TableColumn* col = table->TableColumns().Add();
    col->SetId(table->TableColumns().Count());
    col->SetName(title);
  }
  F(u"B3", u"1");
  F(u"D1", u"AND(Sales[Qty])");
  F(u"D2", u"AND(Sales)");
  EXPECT_EQ(Chain(), "B3 B3 D2 D1");
}

// A this-row reference reads its own row's cells of the columns it names:
// a table column computed from the other columns of its row is no loop
// (the ids a file gives the columns need not follow their order), while a
// cell of the row that reads the computed column back is one.
TEST_F(CalcChainFixture, ThisRowReferencesDependOnTheirRowOnly) {
  TXc12Table* table = Book.Manager.Worksheets().Items(0)->Tables().Add();
  table->SetName(u"Lines");
  table->SetRef(MakeCellArea(0, 0, 2, 3));  // A1:C4, a header row
  const std::pair<int32_t, const char16_t*> columns[] = {{5, u"Total"}, {1, u"Qty"}, {2, u"Price"}};
  for (const auto& [id, title] : columns) {
    TXc12TableColumn* col = table->TableColumns().Add();
    col->SetId(id);
    col->SetName(title);
  }
  for (const char16_t* row : {u"2", u"3", u"4"}) {
    Book.Num(u"B" + std::u16string(row), 2);
    F(u"C" + std::u16string(row), u"1.5*2");
    F(u"A" + std::u16string(row), u"Lines[[#This Row],[Qty]]*Lines[[#This Row],[Price]]");
  }
  F(u"E1", u"SUM(Lines[Total])");
  bool acyclic = false;
  EXPECT_EQ(Chain(&acyclic), "C2 C3 C4 C2 C3 C4 A2 A3 A4 E1");
  EXPECT_TRUE(acyclic);
  Handler->Calculate();
  EXPECT_TRUE(Warnings.empty());
  EXPECT_EQ(Num(u"A3"), 6);
  EXPECT_EQ(Num(u"E1"), 18);

  F(u"C3", u"Lines[[#This Row],[Total]]/2");
  Chain(&acyclic);
  EXPECT_FALSE(acyclic);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A3->Sheet1!C3\""}));
}

// A circular workbook still calculates everything outside the loop.
TEST_F(CalcChainFixture, CalculateFinishesAroundALoop) {
  Book.Num(u"A1", 4);
  F(u"B1", u"A1*2");
  F(u"C1", u"IF(B1>5,B1+1,0)");
  F(u"A2", u"B2+1");
  F(u"B2", u"A2+1");
  F(u"C2", u"B2+C1");  // depends on the loop: left alone
  F(u"D2", u"N(C1)+1");
  F(u"E2", u"1/0");
  std::vector<std::pair<TXLSProgressState, double>> progress;
  Book.Manager.SetOnProgress([&](TXLSProgressType AType, TXLSProgressState AState, double AValue) {
    EXPECT_EQ(AType, xptCalculateFormulas);
    progress.emplace_back(AState, AValue);
  });
  Handler->Calculate();
  EXPECT_EQ(Num(u"B1"), 8);
  EXPECT_EQ(Num(u"C1"), 9);
  EXPECT_EQ(Num(u"D2"), 10);
  EXPECT_EQ(Num(u"A2"), 0);
  EXPECT_EQ(Num(u"C2"), 0);
  TXc12CellError error;
  ASSERT_TRUE(Book.Cells().GetFormulaValError(4, 1, error));
  EXPECT_EQ(error, errDiv0);
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W3002: Circular formula \"Sheet1!A2->Sheet1!B2\""}));
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front().first, xpsBegin);
  EXPECT_EQ(progress.back().first, xpsEnd);
}

// A formula calling a function the engine cannot compute keeps the value
// the file stored, and its dependents are calculated from that value.
TEST_F(CalcChainFixture, FormulasCallingMissingFunctionsKeepTheirStoredValues) {
  Book.FormulaPtgs(u"A1", Code(u"BAHTTEXT(1)"), 5);
  Book.FormulaPtgs(u"A2", Code(u"MYADDIN(1)"), 7);  // called by name, no handler
  Book.FormulaPtgs(u"A3", {0x81, 0x37, 0x00}, 9);    // function 55, which the table lacks (a macro's RETURN)
  F(u"B1", u"A1+A2+A3");
  Handler->Calculate();
  EXPECT_EQ(Num(u"A1"), 5);
  EXPECT_EQ(Num(u"A2"), 7);
  EXPECT_EQ(Num(u"A3"), 9);
  EXPECT_EQ(Num(u"B1"), 21);
  EXPECT_EQ(Warnings, (std::vector<std::string>{
                          "W4042: 3 formulas call functions that cannot be calculated yet: they keep their stored "
                          "values"}));
  // Evaluated alone, the call still answers #N/A.
  const TXLSFormulaValue v = Handler->EvaluateCell(0, 0, 0);
  EXPECT_EQ(v.ValType, xfvtError);
  EXPECT_EQ(v.vErr, errNA);
}

// Formulas whose code cannot be read, or kept as text, are calculated with
// an error value and a warning; the others go on.
TEST_F(CalcChainFixture, UnreadableFormulasGetAnErrorValue) {
  Book.FormulaPtgs(u"A1", {0x84, 0x01}, 3);  // a truncated reference
  Book.FormulaNum(u"A2", 7);                 // held as text
  F(u"A3", u"A1+1");
  Handler->Calculate();
  TXc12CellError error;
  ASSERT_TRUE(Book.Cells().GetFormulaValError(0, 0, error));
  EXPECT_EQ(error, errValue);
  ASSERT_TRUE(Book.Cells().GetFormulaValError(0, 2, error));
  EXPECT_EQ(error, errValue);
  // A1 is calculated as a formula without precedents and again before A3.
  EXPECT_EQ(Warnings, (std::vector<std::string>{"W4041: Sheet1!A1: Truncated ptgs: 84",
                                                "W4041: Sheet1!A2: the formula is kept as text",
                                                "W4041: Sheet1!A1: Truncated ptgs: 84"}));
}

// Array formulas: the first cell is in the chain and fills the others.
TEST_F(CalcChainFixture, ArrayFormulasFillTheirArea) {
  Book.Num(u"A1", 1);
  Book.Num(u"A2", 0);
  ArrayFormula(0, 1, 0, 1, 1, u"NOT(A1:A2)", true);
  EXPECT_EQ(Chain(), "B1");
  Handler->Calculate();
  bool b1 = true, b2 = false;
  ASSERT_TRUE(Book.Cells().GetFormulaValBoolean(1, 0, b1));
  EXPECT_FALSE(b1);
  TXLSCellItem cell;
  ASSERT_TRUE(Book.Cells().FindCell(1, 1, cell));
  EXPECT_EQ(Book.Cells().CellType(cell), xctBooleanFormula);
  ASSERT_TRUE(Book.Cells().GetFormulaValBoolean(1, 1, b2));
  EXPECT_TRUE(b2);
}

// A formula that reads any cell an array formula fills comes after the
// array formula: {=1/F1:F3} over H10:H12 with F1:F3 = 1, 0, 2, its other
// cells stored (Sheet1) or not (Sheet2), read alone, in part and through a
// sum over the column, which also sees the cells the array formula made.
TEST_F(CalcChainFixture, ReadersOfAnArrayFormulasCellsFollowIt) {
  for (int32_t sheet : {0, 1}) {
    Book.Num(u"F1", 1, sheet);
    Book.Num(u"F2", 0, sheet);
    Book.Num(u"F3", 2, sheet);
    F(u"A4", u"SUM(H1:H20)", sheet);
    F(u"A5", u"H12*2", sheet);
    F(u"A6", u"ISERROR(H11)", sheet);
    F(u"A7", u"SUM(H12:H20)+1", sheet);
    ArrayFormula(sheet, 7, 9, 7, 11, u"1/F1:F3", sheet == 0);
  }
  Handler->Calculate();
  for (int32_t sheet : {0, 1}) {
    TXc12CellError error = errUnknown;
    EXPECT_TRUE(Book.Cells(sheet).GetFormulaValError(0, 3, error)) << sheet;
    EXPECT_EQ(error, errDiv0) << sheet;
    EXPECT_EQ(Num(u"A5", sheet), 1) << sheet;
    bool isError = false;
    EXPECT_TRUE(Book.Cells(sheet).GetFormulaValBoolean(0, 5, isError) && isError) << sheet;
    EXPECT_EQ(Num(u"A7", sheet), 1.5) << sheet;
  }
  EXPECT_TRUE(Warnings.empty());
}

// A chain of a million formulas, each one step after the one below it, is
// calculated through: nothing on the way recurses along the chain.
TEST_F(CalcChainFixture, LongChainsAreCalculatedThrough) {
  const int32_t n = 1000000;
  std::vector<TXLSPtgs> code = Code(u"A2+1");
  for (int32_t r = n - 1; r >= 0; --r) {
    StoreLE32(code.data() + 1, static_cast<uint32_t>(r + 1));
    Book.Cells().AddFormula(0, r, 0, code.data(), static_cast<int32_t>(code.size()), 0.0);
  }
  Handler->Calculate();
  EXPECT_EQ(Num(u"A1"), n);
}

// A loop through 100,000 cells is one warning of bounded length; the
// formulas beside it are calculated.
TEST_F(CalcChainFixture, LongLoopsAreOneShortWarning) {
  const int32_t n = 100000;
  std::vector<TXLSPtgs> code = Code(u"A2+1");
  for (int32_t r = n - 1; r >= 0; --r) {
    StoreLE32(code.data() + 1, static_cast<uint32_t>((r + 1) % n));
    Book.Cells().AddFormula(0, r, 0, code.data(), static_cast<int32_t>(code.size()), 2.0);
  }
  F(u"B1", u"1+1");
  F(u"C1", u"B1*3");
  Handler->Calculate();
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_EQ(Warnings[0].substr(0, 58), "W3002: Circular formula \"Sheet1!A1->Sheet1!A2->Sheet1!A3->");
  EXPECT_LT(Warnings[0].size(), 2000u);
  EXPECT_NE(Warnings[0].find("(100000 cells)"), std::string::npos);
  EXPECT_EQ(Num(u"A1"), 2);
  EXPECT_EQ(Num(u"C1"), 6);
}

// 10,000 names each defined by the next (Name1 = Name2+1, ...): the
// evaluator stops at its depth bound with #REF!, the chain builder does not
// follow them, and nothing overflows the stack.
TEST_F(CalcChainFixture, DeeplyNestedNamesAreBounded) {
  const int32_t n = 10000;
  TXc12DefinedNames& names = Book.Manager.Workbook().DefinedNames();
  for (int32_t i = 1; i <= n; ++i) names.Add(u"Name" + U16(std::to_string(i)), -1);
  for (int32_t i = 1; i <= n; ++i) {
    const std::vector<TXLSPtgs> def = Code(i < n ? u"Name" + U16(std::to_string(i + 1)) + u"+1" : u"1");
    names.Items(i - 1)->SetPtgs(def.data(), static_cast<int32_t>(def.size()));
  }
  F(u"A1", u"Name1");
  F(u"A2", u"Name9990");  // ten levels: within the bound
  bool acyclic = false;
  EXPECT_EQ(Chain(&acyclic), "A1 A2");
  EXPECT_TRUE(acyclic);
  Handler->Calculate();
  TXc12CellError error;
  ASSERT_TRUE(Book.Cells().GetFormulaValError(0, 0, error));
  EXPECT_EQ(error, errRef);
  EXPECT_EQ(Num(u"A2"), 11);
}

// References to whole rows or columns of a sparse sheet whose used area is
// the whole sheet: the chain builder and the sums look at the cells that
// exist, not at every position the reference spans.
// Calculations and recalculations after edits, worked out by hand. Most
// formulas read only constants and go into the chain without being sorted;
// each case checks that the formulas that do read a formula still come
// after it, also when an edit makes a formula of a cell that was a
// constant, in a column or on a sheet that held no formula before.
TEST_F(CalcChainFixture, RecalculationAfterEditsKeepsDependentsInOrder) {
  // A cell: "=..." a formula, otherwise a number; "Sheet2!" picks the
  // second sheet.
  using TCells = std::vector<std::pair<std::u16string_view, std::u16string_view>>;
  using TValues = std::vector<std::pair<std::u16string_view, double>>;
  struct TStep {
    TCells Cells;
    TValues Expected;
    std::vector<std::string> Warnings;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
  };
  const std::vector<TCase> cases = {
      {"independent cells",
       {{{{u"B1", u"2"}, {u"C1", u"3"}, {u"D1", u"4"}, {u"B2", u"5"}, {u"C2", u"6"}, {u"D2", u"7"},
          {u"A1", u"=B1*C1+D1"}, {u"A2", u"=B2*C2+D2"}},
         {{u"A1", 10}, {u"A2", 37}}},
        {{{u"C1", u"10"}}, {{u"A1", 24}, {u"A2", 37}}}}},
      // A1 comes first in the cells' order but reads A2 once edited.
      {"a cell becoming dependent after an edit",
       {{{{u"B1", u"3"}, {u"B2", u"4"}, {u"A1", u"=B1*2"}, {u"A2", u"=B2*2"}}, {{u"A1", 6}, {u"A2", 8}}},
        {{{u"A1", u"=A2+1"}}, {{u"A1", 9}, {u"A2", 8}}},
        {{{u"B2", u"10"}}, {{u"A1", 21}, {u"A2", 20}}}}},
      // Column Z holds no formula until the edit; then A1 and the area sum
      // read one.
      {"a constant turned into a formula others read",
       {{{{u"Z9", u"2"}, {u"Y9", u"4"}, {u"A1", u"=Z9*10"}, {u"A2", u"=SUM(X1:Z20)"}}, {{u"A1", 20}, {u"A2", 6}}},
        {{{u"Z9", u"=Y9+1"}}, {{u"A1", 50}, {u"Z9", 5}, {u"A2", 9}}},
        {{{u"Y9", u"6"}}, {{u"A1", 70}, {u"Z9", 7}, {u"A2", 13}}}}},
      // An area wider than the columns looked at one by one, and formulas
      // in the area's rows but beside its columns.
      {"wide and narrow areas",
       {{{{u"B3", u"1"}, {u"A1", u"=SUM(B3:CZ3)"}, {u"CZ3", u"=DA3+1"}, {u"DA3", u"=C2*2"}, {u"C2", u"5"},
          {u"A2", u"=SUM(B4:B9)"}, {u"B4", u"1"}, {u"C5", u"=A1"}},
         {{u"DA3", 10}, {u"CZ3", 11}, {u"A1", 12}, {u"A2", 1}, {u"C5", 12}}},
        {{{u"B9", u"=C5+1"}}, {{u"A2", 14}, {u"B9", 13}}}}},
      // Columns from the 1025th on share one entry of the rows noted.
      {"far columns",
       {{{{u"B7", u"3"}, {u"A1", u"=XFA7+1"}, {u"XFA7", u"=B7*2"}, {u"A2", u"=SUM(AMK1:AMM9)"}, {u"AMM9", u"=B7+1"},
          {u"A3", u"=SUM(AMJ1:AMJ9)+XFD9"}, {u"XFD9", u"5"}},
         {{u"XFA7", 6}, {u"A1", 7}, {u"AMM9", 4}, {u"A2", 4}, {u"A3", 5}}},
        {{{u"AMJ2", u"=A1"}}, {{u"A3", 12}, {u"AMJ2", 7}}}}},
      {"another sheet",
       {{{{u"Sheet2!C5", u"3"}, {u"A1", u"=Sheet2!B5+1"}, {u"Sheet2!B5", u"=C5*2"}}, {{u"A1", 7}, {u"Sheet2!B5", 6}}},
        {{{u"Sheet2!C5", u"=B5"}},
         {{u"A1", 7}},
         {"W3002: Circular formula \"Sheet2!B5->Sheet2!C5\""}}}},
      {"volatile",
       {{{{u"B1", u"3"}, {u"A1", u"=IF(RAND()<1,B1,0)"}, {u"A2", u"=A1*2"}}, {{u"A1", 3}, {u"A2", 6}}},
        {{{u"B1", u"4"}}, {{u"A1", 4}, {u"A2", 8}}}}},
      // The loop's cells keep their values; C1 beside it is calculated.
      // Ending the loop by an edit calculates them.
      {"circular",
       {{{{u"A1", u"=B1+1"}, {u"B1", u"=A1+1"}, {u"D1", u"3"}, {u"C1", u"=D1*2"}},
         {{u"A1", 0}, {u"B1", 0}, {u"C1", 6}},
         {"W3002: Circular formula \"Sheet1!A1->Sheet1!B1\""}},
        {{{u"B1", u"=D1+2"}}, {{u"A1", 6}, {u"B1", 5}, {u"C1", 6}}}}},
      // INDIRECT names its cell only as it runs: A1 has no precedent the
      // chain knows, and still gets the value of the formula it reads.
      {"INDIRECT",
       {{{{u"C1", u"2"}, {u"D1", u"4"}, {u"A1", u"=INDIRECT(\"B\"&C1)*2"}, {u"B2", u"=D1+1"}, {u"B3", u"=D1*3"}},
         {{u"A1", 10}, {u"B2", 5}}},
        {{{u"C1", u"3"}}, {{u"A1", 24}, {u"B3", 12}}},
        {{{u"D1", u"1"}}, {{u"A1", 6}, {u"B2", 2}, {u"B3", 3}}}}},
      // A name's cell in a column without formulas becomes one.
      {"a name",
       {{{{u"name:Rate", u"=Sheet1!$Z$9"}, {u"Z9", u"2"}, {u"Y9", u"1"}, {u"A1", u"=Rate*10"}}, {{u"A1", 20}}},
        {{{u"Z9", u"=Y9+1"}}, {{u"A1", 20}, {u"Z9", 2}}},
        {{{u"Y9", u"4"}}, {{u"A1", 50}, {u"Z9", 5}}}}},
  };
  for (const TCase& c : cases) {
    test::TEvalTestWorkbook book;
    TXLSFormulaHandler handler(book.Manager);
    std::vector<std::string> warnings;
    book.Errors.SetOnError([&warnings](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
      warnings.push_back(U8(AText));
    });
    auto split = [](std::u16string_view ARef, int32_t& ASheet) {
      ASheet = ARef.starts_with(u"Sheet2!") ? 1 : 0;
      return ASheet ? ARef.substr(7) : ARef;
    };
    for (size_t step = 0; step < c.Steps.size(); ++step) {
      const TStep& s = c.Steps[step];
      for (const auto& [at, text] : s.Cells) {
        int32_t sheet = 0;
        const std::u16string_view ref = split(at, sheet);
        if (at.starts_with(u"name:")) {
          std::vector<TXLSPtgs> code;
          ASSERT_GT(handler.EncodeFormula(std::u16string(text.substr(1)), code, 0, -1, -1, true), 0) << c.Name;
          book.Manager.Workbook().DefinedNames().Add(at.substr(5), -1)->SetPtgs(code.data(),
                                                                                static_cast<int32_t>(code.size()));
        } else if (text.starts_with(u"=")) {
          std::vector<TXLSPtgs> code;
          ASSERT_GT(handler.EncodeFormula(std::u16string(text.substr(1)), code, sheet, -1, -1, true), 0)
              << c.Name << ": " << U8(text);
          book.FormulaPtgs(ref, code, 0, sheet);
        } else {
          book.Num(ref, std::stod(U8(text)), sheet);
        }
      }
      warnings.clear();
      handler.Calculate();
      for (const auto& [at, expected] : s.Expected) {
        int32_t sheet = 0, col = 0, row = 0;
        test::TEvalTestWorkbook::Pos(split(at, sheet), col, row);
        double value = -1;
        EXPECT_TRUE(book.Cells(sheet).GetFormulaValFloat(col, row, value)) << c.Name << " " << U8(at);
        EXPECT_EQ(value, expected) << c.Name << ", step " << step << ": " << U8(at);
      }
      EXPECT_EQ(warnings, s.Warnings) << c.Name << ", step " << step;
    }
  }
}

TEST_F(CalcChainFixture, WholeSheetReferencesOverSparseSheets) {
  Book.Num(u"A1", 1, 1);
  Book.Num(u"XFD1048576", 2, 1);
  F(u"C3", u"10", 1);
  F(u"XFD1", u"C3*2", 1);
  F(u"A1", u"SUM(Sheet2!1:1048576)");
  F(u"B1", u"SUM(Sheet2!A:XFD)+A1");
  bool acyclic = false;
  EXPECT_EQ(Chain(&acyclic), "Sheet2!C3 Sheet2!C3 Sheet2!XFD1 A1 B1");
  EXPECT_TRUE(acyclic);
  // Several cells in a row, text and Booleans between them, and cells
  // outside the columns summed.
  for (int32_t row = 0; row < 300; ++row) Book.Cells(2).StoreFloat(0, row, 0, 1);
  for (const char16_t* ref : {u"B1", u"D1", u"E1", u"XFD2"}) Book.Num(ref, 2, 2);
  Book.Str(u"C1", u"x", 2);
  Book.Bool(u"F1", true, 2);
  Book.Num(u"B301", 1000, 2);
  F(u"C1", u"SUM(Sheet3!A1:XFD300)+SUM(Sheet3!B1:E2)");
  Book.Cells(1).CalcDimensions();
  Book.Cells(2).CalcDimensions();
  Handler->Calculate();
  EXPECT_EQ(Num(u"A1"), 33);
  EXPECT_EQ(Num(u"B1"), 66);
  EXPECT_EQ(Num(u"C1"), 308 + 6);
}

}  // namespace
}  // namespace xls
