// Block operations on a workbook of the corpus (an invoice with a merged
// area, hyperlinks, a defined name and formulas that point into and out of
// the edited rows): rows inserted and deleted, a block copied and moved;
// the result saved as .xlsx and read by openpyxl, as .xls and read by xlrd,
// and recalculated by LibreOffice, which must give our own values.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

using namespace test;

const char* const kInvoice = "phpspreadsheet/30template.xls";

// A number as Python's repr of a float prints it (for whole numbers and
// the shortest round trip otherwise).
std::string FloatRepr(double AValue) {
  if (std::isfinite(AValue) && AValue == std::floor(AValue) && std::fabs(AValue) < 1e16)
    return std::to_string(static_cast<long long>(AValue)) + ".0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
  return std::string(buf, r.ptr);
}

// The edits: two rows inserted inside the invoice lines (the name
// invoiceLines and the totals widen), a price line filled in, the header
// row copied below the terms, the totals block moved two columns right
// with its references adjusted, and a row of the merged note deleted.
void EditInvoice(TXLSSpreadsheet& ABook) {
  TXLSWorksheet& ws = *ABook[0];
  ws.InsertRows(4, 2);
  for (int32_t row = 3; row <= 6; ++row) {
    ws.SetAsFloat(2, row, 10 * (row - 2));  // price
    ws.SetAsFloat(3, row, row - 1);         // amount
    ws.SetAsFormula(4, row, u"=C" + U16(std::to_string(row + 1)) + u"*D" + U16(std::to_string(row + 1)));
  }
  ws.CopyCells(0, 2, 4, 2, 0, 24, TCopyCellsOptions{ccoCopyValues, ccoCopyMerged});
  ws.MoveCells(3, 7, 4, 10, 5, 7, TCopyCellsOptions{ccoCopyValues, ccoAdjustCells, ccoCopyMerged});
  ws.SetAsFormula(7, 0, u"=SUM(invoiceLines)");
  ws.DeleteRows(14, 14);
}

// "cell SHEET A1 value" lines of the API's view: formula cells as "=" and
// their text (for openpyxl) or their calculated value (for xlrd).
std::vector<std::string> ApiFacts(TXLSSpreadsheet& ABook, bool AFormulaText) {
  std::vector<std::string> out;
  for (int32_t s = 0; s < ABook.Count(); ++s) {
    TXLSWorksheet& ws = *ABook[s];
    const std::string sheet = U8(ws.Name());
    std::vector<std::string> lines;
    TXLSCellMMU& cells = ws.Xc12Sheet()->Cells();
    std::vector<std::pair<int32_t, int32_t>> found;
    cells.BeginIterate(0);
    while (cells.IterateNext()) found.emplace_back(cells.IterCellCol(), cells.IterCellRow());
    for (const auto& [c, r] : found) {
      const TXLSCellType type = ws.CellType(c, r);
      if (type == xctBlank || type == xctNone) continue;
      std::string value;
      if (AFormulaText && cells.IsFormula(c, r))
        value = "=" + U8(ws.AsFormula(c, r));
      else if (type == xctFloat || type == xctFloatFormula)
        value = FloatRepr(ws.AsFloat(c, r));
      else
        value = U8(ws.AsString(c, r));
      lines.push_back("cell\t" + sheet + "\t" + U8(CellToA1Text(c, r)) + "\t" + value);
    }
    TXc12MergedCells& merged = ws.Xc12Sheet()->MergedCells();
    for (int32_t i = 0; i < merged.Count(); ++i) lines.push_back("merged\t" + sheet + "\t" + U8(merged[i]->AsString()));
    TXc12Hyperlinks& links = ws.Xc12Sheet()->Hyperlinks();
    for (int32_t i = 0; i < links.Count(); ++i)
      lines.push_back("link\t" + sheet + "\t" + U8(CellToA1Text(links[i]->Col1(), links[i]->Row1())));
    std::sort(lines.begin(), lines.end());
    out.insert(out.end(), lines.begin(), lines.end());
  }
  return out;
}

std::vector<std::string> OracleFacts(const std::filesystem::path& AFile, bool ANames) {
  const TCommandResult r = RunOracle("block_sheet_facts.py", {AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(r.Output))
    if (!line.empty() && (ANames || line.rfind("name\t", 0) != 0)) out.push_back(line);
  return out;
}

// openpyxl's formula texts keep their spaces and letter case as written;
// ours are the canonical ones.
std::string Canonical(std::string AText) {
  AText.erase(std::remove(AText.begin(), AText.end(), ' '), AText.end());
  std::transform(AText.begin(), AText.end(), AText.begin(), [](unsigned char c) { return std::toupper(c); });
  return AText;
}

std::vector<std::string> CanonicalAll(std::vector<std::string> ALines) {
  for (std::string& l : ALines) l = Canonical(l);
  return ALines;
}

class TBlockOpsCorpus : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_CORPUS();
    Source = CorpusDir() / kInvoice;
    if (!std::filesystem::exists(Source)) GTEST_SKIP() << "corpus file missing: " << kInvoice;
    Book.LoadFromFile(PathToText(Source));
    EditInvoice(Book);
    Book.Calculate();
  }
  std::filesystem::path Source;
  TXLSSpreadsheet Book;
};

TEST_F(TBlockOpsCorpus, EditedInvoiceHasTheExpectedCellsObjectsAndFormulas) {
  TXLSWorksheet& ws = *Book[0];
  EXPECT_EQ(U8(ws.AsFormula(4, 3)), "C4*D4");
  EXPECT_EQ(U8(Book.Names().Find(u"invoiceLines")->Content()), "Invoice!$E$4:$E$7");
  EXPECT_EQ(ws.AsFloat(7, 0), 10 * 2 + 20 * 3 + 30 * 4 + 40 * 5);
  const std::vector<std::string> facts = ApiFacts(Book, true);
  const std::set<std::string> have(facts.begin(), facts.end());
  for (const char* want : {"merged\tInvoice\tA12:E15", "link\tInvoice\tE19", "link\tInvoice\tE20",
                           "cell\tInvoice\tA24\tProduct Id", "cell\tInvoice\tE24\tTotal",
                           "cell\tInvoice\tG10\t=SUM(G8:G9)"})
    EXPECT_TRUE(have.count(want)) << want << "\n" << testing::PrintToString(facts);
}

TEST_F(TBlockOpsCorpus, SavedAsXlsxOpenpyxlReadsTheSameCellsMergesLinksAndFormulas) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = MakeTempDir("blockops_corpus_xlsx") / "invoice.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  const auto oracle = CanonicalAll(OracleFacts(out, false)), ours = CanonicalAll(ApiFacts(Book, true));
  EXPECT_EQ(oracle, ours) << Differences(oracle, ours, "openpyxl", "ours");
}

TEST_F(TBlockOpsCorpus, SavedAsXlsXlrdReadsTheSameCellsMergesAndLinks) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path out = MakeTempDir("blockops_corpus_xls") / "invoice.xls";
  Book.SaveToFile(PathToText(out), xvExcel97);
  const auto oracle = OracleFacts(out, false), ours = ApiFacts(Book, false);
  EXPECT_EQ(oracle, ours) << Differences(oracle, ours, "xlrd", "ours");
}

TEST_F(TBlockOpsCorpus, LibreOfficeRecalculatesOurValues) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const std::filesystem::path out = MakeTempDir("blockops_corpus_lo") / "invoice.xlsx";
  Book.SaveToFile(PathToText(out), xvExcel2007);
  const TCommandResult r = RunOracle("lo_recalc_values.py", {out.string()});
  XLS_SKIP_IF_OFFICE_GAVE_UP(r);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> lo;
  for (const std::string& line : SplitLines(r.Output))
    if (!line.empty()) lo.push_back(line);
  std::vector<std::string> ours;
  for (int32_t s = 0; s < Book.Count(); ++s) {
    TXLSWorksheet& ws = *Book[s];
    TXLSCellMMU& cells = ws.Xc12Sheet()->Cells();
    std::vector<std::pair<int32_t, int32_t>> found;
    cells.BeginIterate(0);
    while (cells.IterateNext())
      if (cells.IsFormula(cells.IterCell())) found.emplace_back(cells.IterCellCol(), cells.IterCellRow());
    for (const auto& [c, r] : found) {
      const std::string value = ws.CellType(c, r) == xctFloatFormula ? FloatRepr(ws.AsFloat(c, r))
                                                                     : U8(ws.AsString(c, r));
      ours.push_back(U8(ws.Name()) + "\t" + U8(CellToA1Text(c, r)) + "\t" + value);
    }
  }
  std::sort(lo.begin(), lo.end());
  std::sort(ours.begin(), ours.end());
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(lo, ours) << Differences(lo, ours, "LibreOffice", "ours");
}

}  // namespace
}  // namespace xls
