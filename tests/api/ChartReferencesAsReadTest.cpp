// A chart's references are written back as they were read while no edit
// touched them, whatever form their writer gave them (sheet names without
// quotes, relative and mixed marks, a one-cell area: the package of
// tests/oracles/make_chart_refs_xlsxwriter.py); a reference an edit moved,
// or whose sheet was renamed, is written as spreadsheet programs write it:
// the sheet's name quoted only when it needs quotes, the marks it was read
// with kept. openpyxl and LibreOffice read the edited copy's references.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "xlsx/WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// Every c:f text of the package's chart parts, one line each, the parts
// in the order of their names.
std::string ChartFormulas(const std::string& APackage) {
  std::vector<std::string> parts;
  for (const std::string& name : ZipNames(APackage))
    if (name.starts_with("xl/charts/chart") && name.ends_with(".xml")) parts.push_back(name);
  std::sort(parts.begin(), parts.end());
  std::string out;
  const std::regex formula("<c:f>([^<]*)</c:f>");
  for (const std::string& part : parts) {
    const std::string xml = ZipMember(APackage, part);
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), formula); it != std::sregex_iterator(); ++it) {
      std::string text = (*it)[1].str();
      for (size_t at = text.find("&apos;"); at != std::string::npos; at = text.find("&apos;", at + 1))
        text.replace(at, 6, "'");
      out += text + "\n";
    }
  }
  return out;
}

// The package of the maker, in ADir; empty (a failure) when it fails.
fs::path MakePackage(const fs::path& ADir) {
  const fs::path path = ADir / "refs.xlsx";
  const TCommandResult made = RunOracle("make_chart_refs_xlsxwriter.py", {path.string()});
  EXPECT_EQ(made.ExitCode, 0) << made.Output;
  return made.ExitCode == 0 ? path : fs::path();
}

std::string Saved(TXLSSpreadsheet& ABook) {
  TMemoryStream out;
  ABook.SaveToStream(out, xvExcel2007);
  return std::string(out.Bytes());
}

constexpr const char* kAsMade =
    "data!B1\ndata!$A$2:$A$6\ndata!B2:B6\ndata!$C2:C$6\n"
    "'Sales 2020'!$A$1:$A$4\ndata!B2:B2\nQ_1!$A$1:$A$3\n";

// Two rows inserted at the top of "data", "Sales 2020" renamed Sales_2020
// and Q_1 renamed "Q 1".
void Edit(TXLSSpreadsheet& ABook) {
  ABook[0]->InsertRows(0, 2);
  ABook[1]->SetName(u"Sales_2020");
  ABook[2]->SetName(u"Q 1");
}

constexpr const char* kEdited =
    "data!B3\ndata!$A$4:$A$8\ndata!B4:B8\ndata!$C4:C$8\n"
    "Sales_2020!$A$1:$A$4\ndata!B4:B4\n'Q 1'!$A$1:$A$3\n";

TEST(ChartReferencesAsRead, UntouchedReferencesComeBackAsReadAndEditedOnesInTheCommonForm) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const fs::path dir = MakeTempDir("chart-refs-as-read");
  const fs::path source = MakePackage(dir);
  ASSERT_FALSE(source.empty());
  const std::string input = ReadFileBytes(source);
  ASSERT_EQ(ChartFormulas(input), kAsMade);
  TXLSSpreadsheet book;
  TMemoryStream in(input);
  book.LoadFromStream(in);
  // Saved twice untouched: the texts of the input, character for character.
  const std::string copy = Saved(book);
  EXPECT_EQ(ChartFormulas(copy), kAsMade);
  EXPECT_EQ(ChartFormulas(Saved(book)), kAsMade);
  Edit(book);
  EXPECT_EQ(ChartFormulas(Saved(book)), kEdited);
  // The copy read again and edited alike writes the same.
  TXLSSpreadsheet again;
  TMemoryStream copied(copy);
  again.LoadFromStream(copied);
  Edit(again);
  EXPECT_EQ(ChartFormulas(Saved(again)), kEdited);
}

// openpyxl reads the edited references as the engine wrote them, and
// LibreOffice draws the ranges they name: the moved data two rows lower on
// "data", the renamed sheets' data where it was.
TEST(ChartReferencesAsRead, OpenpyxlAndLibreOfficeReadTheEditedReferences) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("chart-refs-as-read-oracles");
  const fs::path source = MakePackage(dir);
  ASSERT_FALSE(source.empty());
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  Edit(book);
  const fs::path out = dir / "edited.xlsx";
  book.SaveToFile(PathToText(out), xvExcel2007);
  const TCommandResult read = RunPython(R"(
import sys, openpyxl
for ch in openpyxl.load_workbook(sys.argv[1])['data']._charts:
    for s in ch.series:
        name = s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else '-'
        cat = s.cat.numRef or s.cat.strRef if s.cat is not None else None
        print('%s|%s|%s' % (name, cat.f if cat is not None else '-', s.val.numRef.f))
)",
                                        {out.string()});
  ASSERT_EQ(read.ExitCode, 0) << read.Output;
  EXPECT_EQ(read.Output,
            "data!B3|data!$A$4:$A$8|data!B4:B8\n"
            "-|-|data!$C4:C$8\n"
            "-|-|Sales_2020!$A$1:$A$4\n"
            "-|-|data!B4:B4\n"
            "-|-|'Q 1'!$A$1:$A$3\n");
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({out.string()}, "ods", dir, 300));
  const TCommandResult facts = RunOracle("lo_chart_facts.py", {(dir / "edited.ods").string()});
  ASSERT_EQ(facts.ExitCode, 0) << facts.Output;
  // TABLE CLASS SERIES, then each series' values and label, LEGEND.
  EXPECT_EQ(facts.Output,
            "data\tchart:bar\t2\tdata.B4:data.B8\tdata.B3:data.B3\tdata.C4:data.C8\t-\tend\n"
            "data\tchart:line\t3\tSales_2020.A1:Sales_2020.A4\t-\tdata.B4:data.B4\t-\t'Q 1'.A1:'Q 1'.A3\t-\tend\n");
}

}  // namespace
}  // namespace xls::test
