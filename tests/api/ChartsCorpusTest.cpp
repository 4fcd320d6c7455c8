// The charts of the corpus's .xls workbooks (chart sheets and charts in
// sheet drawings) after a read and a write through the facade, as the
// wizard does them, against LibreOffice: its .ods of our copy shows every
// chart as its .ods of the original does (class, series ranges and labels,
// legend position: tests/oracles/lo_chart_facts.py), one LibreOffice pass
// for all files. A copy LibreOffice saved with a password goes through the
// facade with that password, and LibreOffice opens our encrypted output
// with it and shows the unencrypted original's charts.
//
// LibreOffice leaves out a chart whose series name no cell range: the
// workbooks where it shows fewer charts than they hold are listed in
// chart-known-differences.tsv with the number it shows and why, so that no
// chart leaves the comparison unsaid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "biff/BiffReadTestSupport.h"
#include "biff/ChartFormatsTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/DrwCharts.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// Seconds one LibreOffice pass may take; the corpus pass converts about
// twenty workbooks, some with tens of charts.
constexpr int kLibreOfficeSeconds = 900;

bool HasFeature(const TCatalogueEntry& AEntry, const std::string& AFeature) {
  std::istringstream in(AEntry.Features);
  for (std::string f; std::getline(in, f, ',');)
    if (f == AFeature) return true;
  return false;
}

// The lines of lo_chart_facts.py on an .ods; none when it is missing.
std::vector<std::string> ChartFacts(const fs::path& AOds) {
  if (!fs::exists(AOds)) return {};
  const TCommandResult r = RunOracle("lo_chart_facts.py", {AOds.string()});
  EXPECT_EQ(r.ExitCode, 0) << AOds;
  return SplitLines(r.Output);
}

// The chart substreams of a workbook stream (BOF of type 0x0020), counted
// by biffdump; -1 when it cannot read the file. BOF records are never
// encrypted, so an encrypted workbook is counted as well.
int32_t ChartSubstreams(const fs::path& AFile) {
  const TCommandResult r = RunCommand(ShellQuote(SystemPython()) + " " + ShellQuote((ToolsDir() / "biffdump").string()) +
                                      " " + ShellQuote(AFile.string()) + " 2>/dev/null");
  if (r.ExitCode != 0) return -1;
  int32_t count = 0;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() > 3 && f[3] == "BOF" && f[0].size() > 7 && f[0].compare(f[0].size() - 7, 7, ":0x0020") == 0) ++count;
  }
  return count;
}

// LibreOffice's .ods of an encrypted workbook, through UNO with its
// password (the command line takes none); Ok when LibreOffice opened it.
TConversion ProtectedToOds(const fs::path& AFile, const std::string& APassword, const fs::path& AOds) {
  const TCommandResult r = RunOracle(
      "lo_open_encrypted.py", {AFile.string(), APassword, LibreOfficeProfile(AOds.parent_path()).string(), AOds.string()},
      kLibreOfficeSeconds);
  return {r.ExitCode == 0 && r.Output != "not opened\n" && fs::exists(AOds), "LibreOffice", OfficeGaveUp(r), r.Output};
}

// A cell range in LibreOffice's notation with the quotes taken off the
// sheet names that need none ("'Data'.B2" and "Data.B2" are one range).
std::string Unquoted(const std::string& ARange) {
  std::string out;
  for (size_t i = 0; i < ARange.size();) {
    if (ARange[i] != '\'') {
      out += ARange[i++];
      continue;
    }
    size_t end = i + 1;
    while (end < ARange.size() && !(ARange[end] == '\'' && (end + 1 >= ARange.size() || ARange[end + 1] != '\'')))
      end += ARange[end] == '\'' ? 2 : 1;
    const std::string inner = ARange.substr(i + 1, end - i - 1);
    const bool plain = !inner.empty() && std::all_of(inner.begin(), inner.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    out += plain && end + 1 < ARange.size() && ARange[end + 1] == '.' ? inner : ARange.substr(i, end + 1 - i);
    i = end + 1;
  }
  return out;
}

// A reference as our chart objects give it ("Data!$B$2:$B$5", "'A b'!$C$1")
// in LibreOffice's notation of a cell range ("Data.B2:Data.B5",
// "'A b'.C1:'A b'.C1"); empty text gives "-". LibreOffice gives a deleted
// range (#REF!) as an empty address.
std::string LibreOfficeRange(const std::string& AReference) {
  if (AReference.empty()) return "-";
  if (AReference.find("#REF!") != std::string::npos) return "";
  const size_t bang = AReference.rfind('!');
  if (bang == std::string::npos) return AReference;
  const std::string sheet = AReference.substr(0, bang);
  std::string cells;
  for (char c : AReference.substr(bang + 1))
    if (c != '$') cells += c;
  const size_t colon = cells.find(':');
  const std::string first = colon == std::string::npos ? cells : cells.substr(0, colon);
  const std::string last = colon == std::string::npos ? cells : cells.substr(colon + 1);
  return Unquoted(sheet + "." + first + ":" + sheet + "." + last);
}

// One chart as the comparison takes it: its table, its series count and
// its series' ranges, sorted (LibreOffice lists the series in plotting
// order, our objects in record order).
std::string ChartLine(const std::string& ATable, std::vector<std::string> AValues) {
  std::sort(AValues.begin(), AValues.end());
  std::string line = ATable + "\t" + std::to_string(AValues.size());
  for (const std::string& v : AValues) line += "\t" + v;
  return line;
}

// The embedded charts our read of AFile files and binds, per sheet in
// drawing order: the series count and each series' values, as
// lo_chart_facts.py gives them (TABLE, SERIES, VALUES1 .. VALUESn). A
// chart shape with a tree that is not filed fails.
std::vector<std::string> BoundCharts(const fs::path& AFile, const std::string& APassword) {
  TReadWorkbook wb;
  wb.Errors.SetSaveToList(true);
  if (!APassword.empty()) wb.Manager.SetPassword(U16(APassword));
  wb.ReadFile(AFile);
  const TStringList* warnings = wb.Errors.ErrorList();
  for (int32_t i = 0; warnings && i < warnings->Count(); ++i)
    EXPECT_NE(warnings->Objects(i), kWarnChartNotBound) << Utf16ToUtf8(warnings->Strings(i));
  std::vector<std::string> lines;
  for (int32_t i = 0; i < wb.XLS->Sheets().Count(); ++i) {
    TSheet& sheet = wb.XLS->Sheets().GetSheet(i);
    int32_t trees = 0;
    for (int32_t k = 0; k < sheet.EscherDrawing().ShapeCount(); ++k) {
      const auto* chart = dynamic_cast<const TShapeOutsideMsoChart*>(sheet.EscherDrawing().Shapes(k).ShpInterface());
      trees += chart && chart->Record();
    }
    TDrwCharts& charts = sheet.DrawingObjects().Charts();
    EXPECT_EQ(charts.Count(), trees) << "sheet " << Utf16ToUtf8(sheet.Name()) << ": charts read but not bound";
    for (int32_t k = 0; k < charts.Count(); ++k) {
      TXLSChartSeries& series = charts[k].Series();
      std::vector<std::string> values;
      for (int32_t n = 0; n < series.Count(); ++n) {
        try {
          values.push_back(LibreOfficeRange(Utf16ToUtf8(series[n].Values())));
        } catch (const EXLSException& e) {
          values.push_back(std::string("error: ") + e.what());
        }
      }
      lines.push_back(ChartLine(Utf16ToUtf8(sheet.Name()), values));
    }
  }
  return lines;
}

// LibreOffice's facts without the series labels and the legend, as
// BoundCharts gives ours, for the charts on worksheets (not chart sheets).
std::vector<std::string> SeriesFacts(const std::vector<std::string>& AFacts, const std::set<std::string>& ASheets) {
  std::vector<std::string> lines;
  for (const std::string& fact : AFacts) {
    const std::vector<std::string> f = SplitTabs(fact);
    if (f.size() < 4 || !ASheets.contains(f[0])) continue;
    std::vector<std::string> values;
    for (size_t i = 3; i + 2 < f.size(); i += 2) values.push_back(Unquoted(f[i]));
    lines.push_back(ChartLine(f[0], values));
  }
  return lines;
}

// The charts of one sheet (their first field), sorted: LibreOffice lists
// them in its own order.
std::vector<std::string> OfSheet(const std::vector<std::string>& ALines, const std::string& ASheet) {
  std::vector<std::string> lines;
  for (const std::string& line : ALines)
    if (line.substr(0, line.find('\t')) == ASheet) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Reads AFile through the facade (with APassword when not empty) and saves
// it to ACopy, as the wizard saves a declaration; the error, or "".
std::string CopyThroughFacade(const fs::path& AFile, const std::string& APassword, const fs::path& ACopy) {
  try {
    TXLSSpreadsheet book;
    if (!APassword.empty()) book.SetPassword(U16(APassword));
    book.LoadFromFile(PathToText(AFile));
    book.SaveToFile(PathToText(ACopy));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

struct TChartBook {
  TCatalogueEntry Entry;
  fs::path Source;  // what LibreOffice reads of the original
  fs::path Copy;    // our read and write of it
  bool Encrypted = false;
};

TEST(ChartsCorpus, OurCopiesShowLibreOfficeTheSameCharts) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("charts-corpus");
  std::vector<TChartBook> books;
  std::set<std::string> stems;
  for (const TCatalogueEntry& entry : Catalogue({"xls-biff8", "encrypted-xls"})) {
    if (!HasFeature(entry, "chart")) continue;
    TChartBook b{entry, CorpusDir() / entry.Path, {}, entry.Format == "encrypted-xls"};
    // LibreOffice names its .ods after the file: two originals of one name
    // are told apart by a copy under another.
    std::string stem = b.Source.stem().string();
    if (!stems.insert(stem).second) {
      stem += "-" + std::to_string(books.size());
      stems.insert(stem);
      fs::copy_file(b.Source, dir / (stem + ".xls"));
      b.Source = dir / (stem + ".xls");
    }
    b.Copy = dir / (stem + ".out.xls");
    if (b.Encrypted && (b.Entry.Password.empty() || b.Entry.Password == "unknown" || b.Entry.Password == "n/a")) {
      ADD_FAILURE() << entry.Path << ": an encrypted chart workbook without a known password cannot be compared";
      continue;
    }
    const std::string error = CopyThroughFacade(b.Source, b.Encrypted ? b.Entry.Password : "", b.Copy);
    EXPECT_EQ(error, "") << entry.Path << ": our read and write fails";
    if (error.empty()) books.push_back(b);
  }
  ASSERT_FALSE(books.empty()) << "the catalogue lists no .xls workbook with charts";

  // One pass for every plain original and copy; an encrypted one (our copy
  // keeps its password) is opened through UNO with it.
  std::vector<std::string> plain;
  std::vector<const TChartBook*> encrypted;
  for (const TChartBook& b : books) {
    if (b.Encrypted) {
      encrypted.push_back(&b);
      continue;
    }
    plain.push_back(b.Source.string());
    plain.push_back(b.Copy.string());
  }
  if (!encrypted.empty()) {
    XLS_REQUIRE_PYTHON_MODULE("uno");
  }
  if (!plain.empty()) {
    XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(plain, "ods", dir, kLibreOfficeSeconds));
  }
  for (const TChartBook* b : encrypted)
    for (const fs::path& f : {b->Source, b->Copy})
      XLS_EXPECT_CONVERTED(ProtectedToOds(f, b->Entry.Password, dir / (f.stem().string() + ".ods"))) << f;

  TKnownDifferences known = ChartKnownDifferences();
  int32_t charts = 0;
  for (const TChartBook& b : books) {
    SCOPED_TRACE(b.Entry.Path);
    const std::vector<std::string> theirs = ChartFacts(dir / (b.Source.stem().string() + ".ods"));
    const std::vector<std::string> ours = ChartFacts(dir / (b.Copy.stem().string() + ".ods"));
    const int32_t held = ChartSubstreams(b.Source);
    if (held <= 0) {
      ADD_FAILURE() << "biffdump finds no chart";
      continue;
    }
    // Our copy keeps every chart, those LibreOffice leaves out too.
    EXPECT_EQ(ChartSubstreams(b.Copy), held);
    const int32_t listed = ListedChartCount(known, b.Entry.Path);
    const int32_t shown = listed >= 0 ? listed : held;
    EXPECT_EQ(static_cast<int32_t>(theirs.size()), shown)
        << "LibreOffice shows " << theirs.size() << " of the " << held
        << " charts of the original; list them in chart-known-differences.tsv with the reason";
    EXPECT_EQ(ours, theirs) << Differences(theirs, ours, "original", "our copy", 6);
    charts += static_cast<int32_t>(theirs.size());

    // Our chart objects bind the original's embedded charts with the
    // series LibreOffice shows, sheet by sheet.
    const std::vector<std::string> bound = BoundCharts(b.Source, b.Encrypted ? b.Entry.Password : "");
    std::set<std::string> sheets;
    for (const std::string& line : bound) sheets.insert(line.substr(0, line.find('\t')));
    const std::vector<std::string> theirSeries = SeriesFacts(theirs, sheets);
    for (const std::string& sheet : sheets) {
      const std::vector<std::string> mine = OfSheet(bound, sheet), lo = OfSheet(theirSeries, sheet);
      if (known.Has(b.Entry.Path + "\tseries=" + sheet)) {
        EXPECT_NE(mine, lo) << "sheet " << sheet << " is listed in chart-known-differences.tsv but agrees";
        continue;
      }
      EXPECT_EQ(mine, lo) << "sheet " << sheet << ": " << Differences(lo, mine, "LibreOffice", "our objects", 6);
    }
    std::cout << "charts\t" << b.Entry.Path << "\t" << held << " held\t" << theirs.size() << " shown\t"
              << (ours == theirs ? "same" : "DIFFERENT") << "\n";
  }
  // Every chart workbook is compared: an entry not met names none, or a
  // sheet without charts.
  known.ExpectAllMet();
  EXPECT_GT(charts, 0);
}

// A chart workbook LibreOffice saved with a password (RC4): the facade
// reads it with that password and saves it encrypted again; LibreOffice
// opens our file with the password and shows the unencrypted original's
// charts.
TEST(ChartsCorpus, AProtectedCopyRoundTripsWithItsPassword) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  const fs::path original = CorpusDir() / "poi/44010-TwoCharts.xls";
  const std::string password = "Graphe \xc3\xa9t\xc3\xa9";
  const fs::path dir = MakeTempDir("charts-protected");
  const fs::path locked = dir / "locked.xls", ours = dir / "ours.xls";
  const TCommandResult saved =
      RunOracle("lo_save_protected_xls.py", {original.string(), locked.string(), password}, kLibreOfficeSeconds);
  XLS_SKIP_IF_OFFICE_GAVE_UP(saved);
  ASSERT_EQ(saved.Output, "saved\n");

  {
    TXLSSpreadsheet book;
    EXPECT_NE(MessageOf<EXLSException>([&] { book.LoadFromFile(PathToText(locked)); }).find("E1003"), std::string::npos)
        << "LibreOffice's copy is not encrypted";
  }
  ASSERT_EQ(CopyThroughFacade(locked, password, ours), "");
  // Our file is encrypted too: a FILEPASS record, and no read without the
  // password.
  const TCommandResult dump = RunCommand(ShellQuote(SystemPython()) + " " +
                                         ShellQuote((ToolsDir() / "biffdump").string()) + " " + ShellQuote(ours.string()));
  EXPECT_NE(dump.Output.find("\tFILEPASS\t"), std::string::npos);
  {
    TXLSSpreadsheet book;
    EXPECT_NE(MessageOf<EXLSException>([&] { book.LoadFromFile(PathToText(ours)); }).find("E1003"), std::string::npos);
  }

  XLS_ASSERT_CONVERTED(ProtectedToOds(ours, password, dir / "ours.ods")) << "LibreOffice does not open our file";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({original.string()}, "ods", dir / "plain", kLibreOfficeSeconds));
  const std::vector<std::string> theirs = ChartFacts(dir / "plain" / "44010-TwoCharts.ods");
  ASSERT_EQ(theirs.size(), 2u);
  const std::vector<std::string> back = ChartFacts(dir / "ours.ods");
  EXPECT_EQ(back, theirs) << Differences(theirs, back, "original", "our copy", 6);
}

}  // namespace
}  // namespace xls::test
