// Structured references name a table and its columns, not cells: through
// rows and columns inserted and deleted and cells moved, a formula keeps
// naming the same column and reads that column's cells wherever they went,
// and becomes #REF! only when its column (or its table) is deleted. The
// tables, the sheet's autofilter and its hidden filter name go with a move
// of all their cells.
//
// Random edits run against a model of the table's cells; a package made by
// python3-xlsxwriter is edited through the API, saved, read by openpyxl and
// recalculated by LibreOffice, and LibreOffice repeats each edit itself
// (make_table_formulas_xlsxwriter.py, lo_table_edits.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

// ---- Random edits against a model of the table's cells ----------------------------------------

// The table T on sheet "Data" as the edits leave it: its area, the column
// each of its columns was made as (-1: inserted) and the data row each of
// its data rows was made as (-1: inserted). Data cell (k, j) was made
// holding 1000 * (k + 1) + 2^j, so that a sum tells which cells it read.
struct TTableModel {
  static constexpr int32_t kColumns = 4, kRows = 5;
  bool Alive = true;
  int32_t Col1 = 1, Row1 = 2;  // B3: the header row, then the data
  std::vector<int32_t> Columns{0, 1, 2, 3};
  std::vector<int32_t> Rows{0, 1, 2, 3, 4};

  int32_t Col2() const { return Col1 + static_cast<int32_t>(Columns.size()) - 1; }
  int32_t Row2() const { return Row1 + static_cast<int32_t>(Rows.size()); }
  static double Value(int32_t K, int32_t J) { return 1000.0 * (K + 1) + std::ldexp(1.0, J); }
  // Where column K stands in the table; -1 when it is gone.
  int32_t Find(int32_t K) const {
    if (!Alive) return -1;
    const auto at = std::find(Columns.begin(), Columns.end(), K);
    return at == Columns.end() ? -1 : static_cast<int32_t>(at - Columns.begin());
  }
  double Sum(int32_t K) const {
    double sum = 0;
    for (int32_t j : Rows)
      if (j >= 0) sum += Value(K, j);
    return sum;
  }
  double Count() const {
    int32_t columns = 0, rows = 0;
    for (int32_t k : Columns) columns += k >= 0;
    for (int32_t j : Rows) rows += j >= 0;
    return static_cast<double>(columns) * rows;
  }

  void InsertColumns(int32_t AAt, int32_t ACount) {
    if (AAt <= Col1) {
      Col1 += ACount;
    } else if (AAt <= Col2()) {
      Columns.insert(Columns.begin() + (AAt - Col1), static_cast<size_t>(ACount), -1);
    }
  }
  void DeleteColumns(int32_t AAt, int32_t ACount) {
    const int32_t last = AAt + ACount - 1;
    std::vector<int32_t> kept;
    for (int32_t c = Col1; c <= Col2(); ++c)
      if (c < AAt || c > last) kept.push_back(Columns[static_cast<size_t>(c - Col1)]);
    if (kept.empty()) {
      Alive = false;
      return;
    }
    Col1 = Col1 < AAt ? Col1 : (Col1 > last ? Col1 - ACount : AAt);
    Columns = kept;
  }
  // Rows inserted inside the data (after the header row) add empty rows.
  void InsertRows(int32_t AAt, int32_t ACount) {
    if (AAt <= Row1) {
      Row1 += ACount;
    } else if (AAt <= Row2()) {
      Rows.insert(Rows.begin() + (AAt - Row1 - 1), static_cast<size_t>(ACount), -1);
    }
  }
  // Only data rows, never all of them: the header row stays.
  void DeleteRows(int32_t AAt, int32_t ACount) {
    Rows.erase(Rows.begin() + (AAt - Row1 - 1), Rows.begin() + (AAt - Row1 - 1 + ACount));
  }
};

TEST(TableReferencesFollow, RandomEditsKeepEveryColumnByItsName) {
  std::mt19937 random(20261217);
  const auto pick = [&](int32_t ALo, int32_t AHi) { return std::uniform_int_distribution<int32_t>(ALo, AHi)(random); };
  int moves = 0, lost = 0;
  for (int round = 0; round < 120; ++round) {
    TXLSSpreadsheet book;
    book.Add();
    TXLSWorksheet& data = *book[0];
    TXLSWorksheet& report = *book[1];
    data.SetName(u"Data");
    report.SetName(u"Report");
    TTableModel model;
    TXc12Table& table = *data.Xc12Sheet()->Tables().Add();
    table.SetName(u"T");
    table.SetDisplayName(u"T");
    table.SetRef(MakeCellArea(model.Col1, model.Row1, model.Col2(), model.Row2()));
    for (int32_t k = 0; k < TTableModel::kColumns; ++k) {
      TXc12TableColumn& column = *table.TableColumns().Add();
      column.SetId(k + 1);
      column.SetName(u"C" + IntToText(k));
      data.SetAsString(model.Col1 + k, model.Row1, column.Name());
      for (int32_t j = 0; j < TTableModel::kRows; ++j)
        data.SetAsFloat(model.Col1 + k, model.Row1 + 1 + j, TTableModel::Value(k, j));
    }
    // Report!A1:A4 sum each column, A5 counts the table's numbers, A6 reads
    // a column through a special item; Data!A1 reads one from the table's
    // own sheet.
    for (int32_t k = 0; k < TTableModel::kColumns; ++k)
      report.SetAsFormula(0, k, u"=SUM(T[C" + IntToText(k) + u"])");
    report.SetAsFormula(0, 4, u"=COUNT(T)");
    report.SetAsFormula(0, 5, u"=SUM(T[[#All],[C2]])");
    data.SetAsFormula(0, 0, u"=SUM(T[C3])");
    std::vector<std::u16string> written;
    for (int32_t r = 0; r < 6; ++r) written.push_back(report.AsFormula(0, r));
    const std::u16string ownWritten = data.AsFormula(0, 0);

    std::ostringstream steps;
    for (int step = 0; step < 3; ++step) {
      // Edits stay right of column A and below row 1 (the formula there),
      // and delete only data rows, never all of them.
      const int kind = pick(0, 4);
      const int32_t count = pick(1, 2);
      if (kind == 0) {
        const int32_t at = pick(1, model.Col2() + 1);
        steps << " insert columns " << at << "+" << count;
        data.InsertColumns(at, count);
        model.InsertColumns(at, count);
      } else if (kind == 1) {
        const int32_t at = pick(1, model.Col2() + 1);
        steps << " delete columns " << at << "+" << count;
        data.DeleteColumns(at, at + count - 1);
        model.DeleteColumns(at, count);
      } else if (kind == 2) {
        const int32_t at = pick(1, model.Row2() + 1);
        steps << " insert rows " << at << "+" << count;
        data.InsertRows(at, count);
        model.InsertRows(at, count);
      } else if (kind == 3) {
        const int32_t rows = static_cast<int32_t>(model.Rows.size());
        if (rows < 2) continue;
        const int32_t n = std::min(count, rows - 1);
        const int32_t at = model.Row1 + 1 + pick(0, rows - n);
        steps << " delete rows " << at << "+" << n;
        data.DeleteRows(at, at + n - 1);
        model.DeleteRows(at, n);
      } else {
        if (!model.Alive) continue;
        // The whole table moved, at times onto its own cells.
        const int32_t col = std::max(1, model.Col1 + pick(-2, 6)), row = std::max(1, model.Row1 + pick(-2, 6));
        steps << " move to " << col << "," << row;
        data.MoveCells(model.Col1, model.Row1, model.Col2(), model.Row2(), col, row, CopyAllCells);
        model.Col1 = col;
        model.Row1 = row;
        ++moves;
      }
    }
    SCOPED_TRACE("round " + std::to_string(round) + ":" + steps.str());
    const TXc12Tables& tables = data.Xc12Sheet()->Tables();
    ASSERT_EQ(tables.Count(), model.Alive ? 1 : 0);
    if (model.Alive)
      EXPECT_EQ(tables[0]->Ref(), MakeCellArea(model.Col1, model.Row1, model.Col2(), model.Row2()));
    book.Calculate();
    for (int32_t k = 0; k < TTableModel::kColumns; ++k) {
      SCOPED_TRACE("column C" + std::to_string(k));
      if (model.Find(k) < 0) {
        ++lost;
        EXPECT_EQ(U8(report.AsFormula(0, k)), "SUM(#REF!)");
        EXPECT_EQ(U8(report.AsString(0, k)), "#REF!");
        continue;
      }
      EXPECT_EQ(U8(report.AsFormula(0, k)), U8(written[static_cast<size_t>(k)]));
      EXPECT_EQ(report.AsFloat(0, k), model.Sum(k));
    }
    if (model.Alive) {
      EXPECT_EQ(U8(report.AsFormula(0, 4)), U8(written[4]));
      EXPECT_EQ(report.AsFloat(0, 4), model.Count());
    } else {
      EXPECT_EQ(U8(report.AsString(0, 4)), "#REF!");
    }
    if (model.Find(2) >= 0) {
      EXPECT_EQ(U8(report.AsFormula(0, 5)), U8(written[5]));
      EXPECT_EQ(report.AsFloat(0, 5), model.Sum(2));
    } else {
      EXPECT_EQ(U8(report.AsString(0, 5)), "#REF!");
    }
    if (model.Find(3) >= 0) {
      EXPECT_EQ(U8(data.AsFormula(0, 0)), U8(ownWritten));
      EXPECT_EQ(data.AsFloat(0, 0), model.Sum(3));
    } else {
      EXPECT_EQ(U8(data.AsString(0, 0)), "#REF!");
    }
  }
  EXPECT_GT(moves, 30) << "the rounds move the table";
  EXPECT_GT(lost, 30) << "the rounds delete columns of the table";
}

// ---- A package made by xlsxwriter, edited here and in LibreOffice ------------------------------

// Report!A1:A6 as lo_table_edits.py prints them.
std::string ReportValues(TXLSWorksheet& AReport) {
  std::string out;
  for (int32_t r = 0; r < 6; ++r) {
    if (!out.empty()) out += " ";
    const std::string text = U8(AReport.AsString(0, r));
    if (!text.empty() && text[0] == '#') {
      out += text;
      continue;
    }
    char number[40];
    std::snprintf(number, sizeof(number), "%.1f", AReport.AsFloat(0, r));
    out += number;
  }
  return out;
}

// ---- Tables deleted before others ---------------------------------------------------------------

// Three tables on "Data", one under the other (T1 B3:C5, T2 B11:C13, T3
// B21:C23, each a header row and two data rows), and formulas naming each
// on a sheet before Data, on Data and on a sheet after it. A reference
// names its table by the table's place in the sheet's list: when lines
// deleted take a table, those after it move up the list, and the
// references to them keep naming them (by name, with their values); only
// those of the tables deleted become #REF!. The saved package reads back
// the same.
TEST(TableReferencesFollow, TablesDeletedBeforeOthersLeaveTheirReferencesOnTheirTables) {
  const struct {
    const char* Name;
    int32_t First, Last;  // the rows deleted (0-based)
    bool Gone[3];
  } cases[] = {
      {"the first table's rows", 2, 4, {true, false, false}},
      {"the second table's rows", 10, 12, {false, true, false}},
      {"the first two tables", 0, 14, {true, true, false}},
      {"rows between the tables", 6, 8, {false, false, false}},
      {"the last table with the lines after it", 19, 40, {false, false, true}},
  };
  const std::filesystem::path dir = test::MakeTempDir("table_references_deleted");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book;
    book.Add();
    book.Add();
    TXLSWorksheet* sheets[3] = {book[0], book[1], book[2]};
    sheets[0]->SetName(u"Before");
    sheets[1]->SetName(u"Data");
    sheets[2]->SetName(u"After");
    TXLSWorksheet& data = *sheets[1];
    const int32_t rows[3] = {2, 10, 20};
    for (int32_t k = 0; k < 3; ++k) {
      const std::u16string name = u"T" + IntToText(k + 1);
      TXc12Table& table = *data.Xc12Sheet()->Tables().Add();
      table.SetName(name);
      table.SetDisplayName(name);
      table.SetRef(MakeCellArea(1, rows[k], 2, rows[k] + 2));
      for (int32_t j = 0; j < 2; ++j) {
        TXc12TableColumn& column = *table.TableColumns().Add();
        column.SetId(j + 1);
        column.SetName(name + u"C" + IntToText(j));
        data.SetAsString(1 + j, rows[k], column.Name());
        for (int32_t r = 1; r <= 2; ++r) data.SetAsFloat(1 + j, rows[k] + r, 100.0 * (k + 1) + 10 * j + r);
      }
    }
    // Column A of Before and After, column E of Data: one formula a table.
    const auto formula = [](int32_t K) {
      const std::u16string t = u"T" + IntToText(K + 1);
      return K == 1 ? u"SUM(" + t + u"[[#All],[" + t + u"C1]])" : u"SUM(" + t + u"[" + t + u"C" + IntToText(K % 2) + u"])";
    };
    const auto place = [&](int32_t S, int32_t K) { return std::pair<int32_t, int32_t>{S == 1 ? 4 : 0, S == 1 ? K + 50 : K}; };
    for (int32_t s = 0; s < 3; ++s)
      for (int32_t k = 0; k < 3; ++k) sheets[s]->SetAsFormula(place(s, k).first, place(s, k).second, u"=" + formula(k));
    book.Calculate();
    double before[3];
    for (int32_t k = 0; k < 3; ++k) before[k] = sheets[0]->AsFloat(0, k);

    data.DeleteRows(c.First, c.Last);
    book.Calculate();
    const std::filesystem::path saved = dir / (std::to_string(&c - cases) + ".xlsx");
    book.SaveToFile(PathToText(saved), xvExcel2007);
    TXLSSpreadsheet read;
    read.LoadFromFile(PathToText(saved));
    read.Calculate();
    for (int32_t s = 0; s < 3; ++s)
      for (int32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("sheet " + std::to_string(s) + ", table T" + std::to_string(k + 1));
        // Data's formulas below the rows deleted moved up with their lines.
        auto [col, row] = place(s, k);
        if (s == 1 && row > c.Last) row -= c.Last - c.First + 1;
        const std::u16string text = sheets[s]->AsFormula(col, row);
        if (c.Gone[k]) {
          EXPECT_EQ(U8(text), "SUM(#REF!)");
          continue;
        }
        EXPECT_EQ(U8(text), U8(formula(k)));
        EXPECT_EQ(sheets[s]->AsFloat(col, row), before[k]);
        EXPECT_EQ(U8(read[s]->AsFormula(col, row)), U8(formula(k)));
        EXPECT_EQ(read[s]->AsFloat(col, row), before[k]);
      }
  }
}


// One edit of the sheet "Data": made through the API and, where it has one,
// as lo_table_edits.py makes it in LibreOffice; the report's values after
// it (all six, the same in LibreOffice but where Skip names a cell), and
// what openpyxl reads of the saved package (the table's area and header
// cells, the sheet's autofilter) with the defined names its workbook part
// holds (openpyxl drops the hidden filter name).
struct TPackageEdit {
  const char* Name;
  void (*Edit)(TXLSWorksheet&);
  const char* LoEdit;
  const char* Values;
  int32_t Skip;
  const char* Saved;
};

constexpr const char* kAllThere = "37.0 37.0 37.0 15.0 5.0 11.0";

const TPackageEdit kPackageEdits[] = {
    {"a column inserted before Amount", [](TXLSWorksheet& ws) { ws.InsertColumns(4, 1); }, "cols+4", kAllThere, -1,
     "Sales B3:F9 Item,Qty,Price,Column1,Amount\nfilter N3:O7\n_xlnm._FilterDatabase 0 Data!$N$3:$O$7\n"},
    // Item goes, and the one formula that names it with it.
    {"the first column deleted", [](TXLSWorksheet& ws) { ws.DeleteColumns(1, 1); }, "cols-1-1",
     "37.0 37.0 37.0 15.0 #REF! 11.0", 4,
     "Sales B3:D9 Qty,Price,Amount\nfilter L3:M7\n_xlnm._FilterDatabase 0 Data!$L$3:$M$7\n"},
    {"the table moved to H12", [](TXLSWorksheet& ws) { ws.MoveCells(1, 2, 4, 8, 7, 11, CopyAllCells); },
     "move-B3:E9-H12", kAllThere, -1,
     "Sales H12:K18 Item,Qty,Price,Amount\nfilter M3:N7\n_xlnm._FilterDatabase 0 Data!$M$3:$N$7\n"},
    {"the table moved onto its own cells", [](TXLSWorksheet& ws) { ws.MoveCells(1, 2, 4, 8, 2, 3, CopyAllCells); },
     "move-B3:E9-C4", kAllThere, -1,
     "Sales C4:F10 Item,Qty,Price,Amount\nfilter M3:N7\n_xlnm._FilterDatabase 0 Data!$M$3:$N$7\n"},
    {"the table's columns moved", [](TXLSWorksheet& ws) { ws.MoveColumns(1, 4, 7); }, "move-B1:E1048576-H1",
     kAllThere, -1, "Sales H3:K9 Item,Qty,Price,Amount\nfilter M3:N7\n_xlnm._FilterDatabase 0 Data!$M$3:$N$7\n"},
    {"the filtered range moved", [](TXLSWorksheet& ws) { ws.MoveCells(12, 2, 13, 6, 12, 19, CopyAllCells); }, nullptr,
     kAllThere, -1, "Sales B3:E9 Item,Qty,Price,Amount\nfilter M20:N24\n_xlnm._FilterDatabase 0 Data!$M$20:$N$24\n"},
    // The filter goes, and its hidden name with it.
    {"the filter's columns deleted", [](TXLSWorksheet& ws) { ws.DeleteColumns(12, 13); }, nullptr, kAllThere, -1,
     "Sales B3:E9 Item,Qty,Price,Amount\nfilter None\n"},
};

constexpr const char* kReadSaved =
    "import sys, openpyxl\n"
    "wb = openpyxl.load_workbook(sys.argv[1])\n"
    "ws = wb['Data']\n"
    "for t in ws.tables.values():\n"
    "    first = ws[t.ref.split(':')[0]]\n"
    "    heads = [ws.cell(first.row, first.column + i).value for i in range(len(t.tableColumns))]\n"
    "    print(t.name, t.ref, ','.join(str(h) for h in heads))\n"
    "print('filter', ws.auto_filter.ref)\n"
    "import re, zipfile\n"
    "book = zipfile.ZipFile(sys.argv[1]).read('xl/workbook.xml').decode()\n"
    "for a, text in re.findall(r'<definedName ([^>]*)>([^<]*)<', book):\n"
    "    name = re.search(r'name=\"([^\"]*)\"', a).group(1)\n"
    "    local = re.search(r'localSheetId=\"([^\"]*)\"', a)\n"
    "    print(name, local.group(1) if local else '-', text)\n";

TEST(TableReferencesFollow, PackageEditsMatchLibreOfficeRepeatingThem) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = test::MakeTempDir("table_references_follow");
  const std::filesystem::path fixture = dir / "tables.xlsx";
  const test::TCommandResult made = test::RunOracle("make_table_formulas_xlsxwriter.py", {fixture.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;

  // Every edit here, then LibreOffice on every saved package and on every
  // edit of its own, in one session.
  std::vector<std::string> items, engineValues;
  for (size_t i = 0; i < std::size(kPackageEdits); ++i) {
    const TPackageEdit& c = kPackageEdits[i];
    SCOPED_TRACE(c.Name);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(fixture));
    c.Edit(*book[0]);
    book.Calculate();
    engineValues.push_back(ReportValues(*book[1]));
    EXPECT_EQ(engineValues.back(), c.Values) << "calculated here";
    const std::filesystem::path out = dir / ("edit" + std::to_string(i) + ".xlsx");
    book.SaveToFile(PathToText(out), xvExcel2007);
    const test::TCommandResult read = test::RunPython(kReadSaved, {out.string()});
    ASSERT_EQ(read.ExitCode, 0) << read.Output;
    EXPECT_EQ(read.Output, c.Saved) << "read by openpyxl";
    items.push_back(out.string());
    if (c.LoEdit) items.push_back(fixture.string() + "|" + c.LoEdit);
  }
  const test::TCommandResult lo = test::RunOracle("lo_table_edits.py", items, 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  const std::vector<std::string> lines = test::SplitLines(lo.Output);
  size_t at = 0;
  for (const TPackageEdit& c : kPackageEdits) {
    SCOPED_TRACE(c.Name);
    ASSERT_LT(at, lines.size()) << lo.Output;
    // LibreOffice recalculating the saved package.
    EXPECT_EQ(test::SplitTabs(lines[at++])[0], c.Values) << "recalculated by LibreOffice";
    if (!c.LoEdit) continue;
    // LibreOffice making the edit itself: the same values, the table where
    // the engine put it.
    ASSERT_LT(at, lines.size()) << lo.Output;
    const std::vector<std::string> own = test::SplitTabs(lines[at++]);
    ASSERT_EQ(own.size(), 2u) << lo.Output;
    std::istringstream wantWords(c.Values), gotWords(own[0]);
    std::vector<std::string> wantValues{std::istream_iterator<std::string>(wantWords), {}};
    std::vector<std::string> gotValues{std::istream_iterator<std::string>(gotWords), {}};
    ASSERT_EQ(gotValues.size(), wantValues.size()) << own[0];
    if (c.Skip >= 0) gotValues[static_cast<size_t>(c.Skip)] = wantValues[static_cast<size_t>(c.Skip)];
    EXPECT_EQ(gotValues, wantValues) << "LibreOffice's own edit";
    EXPECT_EQ(own[1], std::string(c.Saved).substr(6, std::string(c.Saved).find(' ', 6) - 6)) << "its table";
  }
}

}  // namespace
}  // namespace xls

