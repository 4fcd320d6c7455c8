// The calculation checked against every workbook whose formula cells carry
// values another program computed: the corpus files whose catalogue row
// says so (../shared/corpus) and LibreOffice's per-function sheets
// (../shared/formula-cases), one test per file. Each file is read with the
// facade, every formula cell is calculated, and its result is compared with
// the value the file stores: numbers to a relative 1e-12 (1e-9 for a
// formula that calls a special function: distributions, tests, iterations),
// texts, Booleans and errors exactly.
//
// What may differ is in calculation-divergences.tsv next to this file, and
// that list only shrinks:
// - per file, the number of formula cells that call a function without
//   implementation yet, with those functions' names; a larger number fails,
//   and so does none at all; a smaller one is reported so that the line can
//   be lowered;
// - every other divergent cell on a line of its own with its reason; a
//   divergent cell not listed fails, and so does a listed cell that no
//   longer diverges;
// - a file that cannot be read or holds no formula cell, with its reason.
// A line naming a file that no test compares fails too.
//
// Each test prints its counts on a line starting with "calc-counts" and
// each reason's count on a line starting with "calc-reason"; the summary
// in docs/CALCULATION.md is made from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr double kArithmeticTolerance = 1e-12;
constexpr double kSpecialTolerance = 1e-9;

// Functions whose results come from series, iterations or approximations:
// another program's result agrees with ours only to about nine digits.
const std::set<std::string>& SpecialFunctions() {
  static const std::set<std::string> names = {
      // distributions and special functions
      "BETADIST", "BETA.DIST", "BETAINV", "BETA.INV", "BINOMDIST", "BINOM.DIST", "CRITBINOM", "BINOM.INV",
      "BINOM.DIST.RANGE", "CHIDIST", "CHISQ.DIST.RT", "CHISQ.DIST", "CHIINV", "CHISQ.INV.RT", "CHISQ.INV",
      "CHISQ.INV.RT", "EXPONDIST", "EXPON.DIST", "FDIST", "F.DIST.RT", "F.DIST", "FINV", "F.INV.RT", "F.INV",
      "FISHER", "FISHERINV", "GAMMADIST", "GAMMA.DIST", "GAMMAINV", "GAMMA.INV", "GAMMALN", "GAMMALN.PRECISE",
      "GAMMA", "GAUSS", "PHI", "HYPGEOMDIST", "HYPGEOM.DIST", "LOGNORMDIST", "LOGNORM.DIST", "LOGINV",
      "LOGNORM.INV", "NEGBINOMDIST", "NEGBINOM.DIST", "NORMDIST", "NORM.DIST", "NORMSDIST", "NORM.S.DIST",
      "NORMINV", "NORM.INV", "NORMSINV", "NORM.S.INV", "POISSON", "POISSON.DIST", "TDIST", "T.DIST", "T.DIST.2T",
      "T.DIST.RT", "TINV", "T.INV.2T", "T.INV", "WEIBULL", "WEIBULL.DIST", "ERF", "ERFC", "ERF.PRECISE",
      "ERFC.PRECISE", "BESSELI", "BESSELJ", "BESSELK", "BESSELY",
      // statistical tests and confidence
      "TTEST", "T.TEST", "FTEST", "F.TEST", "CHITEST", "CHISQ.TEST", "ZTEST", "Z.TEST", "CONFIDENCE",
      "CONFIDENCE.NORM", "CONFIDENCE.T",
      // iterations and decompositions
      "IRR", "XIRR", "RATE", "MIRR", "XNPV", "ODDFPRICE", "ODDFYIELD", "YIELD", "YIELDDISC", "YIELDMAT", "DURATION",
      "MDURATION", "PRICE", "LINEST", "LOGEST", "TREND", "GROWTH", "MINVERSE", "MDETERM", "FORECAST.ETS",
      "IMPOWER", "IMSQRT", "IMEXP", "IMLN", "IMLOG10", "IMLOG2", "IMSIN", "IMCOS", "IMTAN"};
  return names;
}

// Whether a formula's text calls one of the special functions.
bool CallsSpecialFunction(const std::string& AFormula) {
  std::string name;
  for (const char c : AFormula) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') {
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      continue;
    }
    if (c == '(') {
      for (const std::string prefix : {"_XLFN._XLWS.", "_XLFN.", "_XLWS."})
        if (name.starts_with(prefix)) name.erase(0, prefix.size());
      if (SpecialFunctions().count(name)) return true;
    }
    name.clear();
  }
  return false;
}

// Two numbers as the report writes them (shortest text that reads back the
// same value) within the tolerance for special functions.
bool WithinSpecialTolerance(const std::string& AExpected, const std::string& AGot) {
  double expected = 0, got = 0;
  const auto e = std::from_chars(AExpected.data(), AExpected.data() + AExpected.size(), expected);
  const auto g = std::from_chars(AGot.data(), AGot.data() + AGot.size(), got);
  if (e.ec != std::errc() || e.ptr != AExpected.data() + AExpected.size() || g.ec != std::errc() ||
      g.ptr != AGot.data() + AGot.size())
    return false;
  return std::fabs(expected - got) <= kSpecialTolerance * std::max(std::fabs(expected), std::fabs(got));
}

// ---- The committed list of expected divergences.

// The kinds of divergence counted per file rather than listed per cell.
constexpr const char* kLaterFamily = "later-family";           // calls a function without implementation yet
constexpr const char* kBooleanAsNumber = "boolean-as-number";  // the file stores a Boolean result as 1 or 0
constexpr const char* kTextAsZero = "text-as-zero";            // an .xls file stores a text result as 0
constexpr const char* kFollows = "follows";  // diverges only with its precedents' calculated values

const std::set<std::string>& CountedKinds() {
  static const std::set<std::string> kinds = {kLaterFamily, kBooleanAsNumber, kTextAsZero, kFollows};
  return kinds;
}

// What the list says of one file.
struct TExpectedFile {
  std::string Skip;  // why the file is not compared, when it is not
  std::string CalcError;  // why the workbook's calculation raises, when it does
  std::map<std::string, int32_t> Counts;  // counted kind -> cells
  std::string LaterFunctions;
  std::map<std::string, std::string> Cells;  // Sheet!A1 -> reason (an @tag or a sentence)
};

struct TExpectedList {
  std::map<std::string, std::string> Tags;  // @tag -> sentence
  std::map<std::string, TExpectedFile> Files;
  std::string Errors;  // lines that cannot be read
};

fs::path ExpectedListPath() { return SourceDir() / "tests/api/calculation-divergences.tsv"; }

// Lines: "@tag<TAB>sentence", "file<TAB>skip<TAB>reason",
// "file<TAB>later-family<TAB>count<TAB>names", "file<TAB>Sheet!A1<TAB>reason";
// "#" starts a comment line.
TExpectedList ReadExpectedList() {
  TExpectedList list;
  std::ifstream in(ExpectedListPath());
  if (!in) {
    list.Errors = "cannot read " + ExpectedListPath().string();
    return list;
  }
  std::string line;
  for (int32_t number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitTabs(line);
    const auto bad = [&](const std::string& AWhy) {
      list.Errors += "line " + std::to_string(number) + ": " + AWhy + ": " + line + "\n";
    };
    if (line[0] == '@') {
      if (f.size() != 2 || f[1].empty()) bad("a tag needs one sentence");
      else if (!list.Tags.emplace(f[0], f[1]).second) bad("the tag is given twice");
      continue;
    }
    if (f.size() < 3 || f[2].empty()) {
      bad("too few fields");
      continue;
    }
    TExpectedFile& file = list.Files[f[0]];
    if (f[1] == "skip") {
      file.Skip = f[2];
    } else if (f[1] == "calculation-raises") {
      file.CalcError = f[2];
    } else if (CountedKinds().count(f[1])) {
      int32_t count = 0;
      const auto r = std::from_chars(f[2].data(), f[2].data() + f[2].size(), count);
      if (r.ec != std::errc() || r.ptr != f[2].data() + f[2].size() || count <= 0 ||
          f.size() != (f[1] == kLaterFamily ? 4u : 3u))
        bad("a count above 0 expected (and the functions' names for " + std::string(kLaterFamily) + ")");
      file.Counts[f[1]] = count;
      if (f[1] == kLaterFamily && f.size() > 3) file.LaterFunctions = f[3];
    } else if (f.size() != 3 || f[1].find('!') == std::string::npos) {
      bad("a cell as Sheet!A1 and a reason expected");
    } else if (!file.Cells.emplace(f[1], f[2]).second) {
      bad("the cell is given twice");
    }
  }
  for (const auto& [name, file] : list.Files)
    for (const auto& [cell, reason] : file.Cells)
      if (reason[0] == '@' && !list.Tags.count(reason)) list.Errors += name + " " + cell + ": unknown tag " + reason + "\n";
  return list;
}

const TExpectedList& ExpectedList() {
  static const TExpectedList list = ReadExpectedList();
  return list;
}

// ---- The files: one test each.

struct TCalcFile {
  std::string Key;  // "corpus/poi/x.xls", "formula-cases/libreoffice/logical/and.xlsx"
  fs::path Path;    // empty when the folders are absent
};

std::vector<TCalcFile> CalcFiles() {
  std::vector<TCalcFile> files;
  for (const TCatalogueEntry& e : Catalogue())
    if (e.CachedValues == "yes") files.push_back({"corpus/" + e.Path, CorpusDir() / e.Path});
  for (const TCatalogueEntry& e : CatalogueOf(FormulaCasesDir()))
    if (e.CachedValues == "yes") files.push_back({"formula-cases/" + e.Path, FormulaCasesDir() / e.Path});
  if (files.empty()) files.push_back({"absent", {}});
  return files;
}

std::string TestName(const testing::TestParamInfo<TCalcFile>& AInfo) {
  std::string name;
  for (const char c : AInfo.param.Key) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_" + std::to_string(AInfo.index);  // file names may differ by their punctuation alone
}

// ---- The comparison of one file.

struct TFileOutcome {
  TCachedValueReport Report;  // of the formulas evaluated one by one against the file's values
  int32_t Equal = 0;          // cells equal after the workbook's calculation
  std::vector<TCachedValueDifference> Divergent;  // divergent one by one
  int32_t Follows = 0;  // equal one by one, divergent after the calculation
  std::string CalcError;  // why the workbook's calculation raised, when it did
  std::string LaterFunctions;  // the names, blank separated
  std::vector<std::string> LaterOverwritten;  // later-family cells whose stored value the calculation replaced
};

// A formula cell's stored value, taken before the calculation.
struct TSnapshotCell {
  int32_t Sheet, Col, Row;
  std::string Key;  // Sheet!A1
  TXLSFormulaValue Value;
  bool Special;  // the formula calls a special function
  bool Later;    // the formula calls a function without implementation
};

bool CallsSpecialFunction(const TXLSPtgs* APtgs, int32_t ASize, const TCallNames& ANames) {
  bool found = false;
  ForEachFunctionCall(
      APtgs, ASize,
      [&](int32_t AId, std::u16string_view) {
        found = AId >= 0 && AId <= XLS_FUNC_MAXID && SpecialFunctions().count(U8(XLSExcelFuncNames().FindName(AId)));
        return !found;
      },
      &ANames);
  return found;
}

std::vector<TSnapshotCell> Snapshot(TXc12Manager& AManager, const TXLSFormulaContext& AContext) {
  const TCallNames names{&AManager, &AContext};
  std::vector<TSnapshotCell> cells;
  for (int32_t sheet = 0; sheet < AManager.Worksheets().Count(); ++sheet) {
    TXc12DataWorksheet& ws = *AManager.Worksheets().Items(sheet);
    TXLSCellMMU& store = ws.Cells();
    store.BeginIterate(0);
    while (store.IterateNext()) {
      const TXLSCellItem& item = store.IterCell();
      if (!store.IsFormula(item)) continue;
      store.RetriveFormula(item);
      if (!store.FormulaHelper().HasResult()) continue;
      TSnapshotCell c{sheet, store.IterCellCol(), store.IterCellRow(), "", {}, false, false};
      c.Key = U8(ws.Name()) + "!" + U8(CellToA1Text(c.Col, c.Row));
      ReadCellValue(&store, c.Col, c.Row, c.Value);
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = store.IsFormulaCompiled(item) ? store.GetFormulaPtgs(item, ptgs) : 0;
      if (size <= 0) continue;  // kept as text: not compared
      try {
        c.Special = CallsSpecialFunction(ptgs, size, names);
        c.Later = !MissingFunction(ptgs, size, &names).empty();
      } catch (const std::exception&) {
        continue;  // malformed code: the one-by-one pass reports it
      }
      cells.push_back(std::move(c));
    }
  }
  return cells;
}

// Compares every formula cell with its cached value twice: each formula
// evaluated against the file's own values (a divergence there is the
// formula's own), then the workbook calculated, where a formula also gets
// its precedents' new values (a cell that diverges only there follows a
// divergent or later-family precedent).
TFileOutcome CalculateAndCompare(TXLSSpreadsheet& ABook) {
  TCachedValueOptions options;
  options.RelTolerance = kArithmeticTolerance;
  options.AbsTolerance = 0;
  TFileOutcome out;
  out.Report = CompareCachedValues(*ABook.Manager(), *ABook.Formulas(), options);
  std::set<std::string> ownDivergence;
  for (const TCachedValueDifference& d : out.Report.Differences) {
    if (CallsSpecialFunction(d.Formula) && WithinSpecialTolerance(d.Expected, d.Got)) continue;
    out.Divergent.push_back(d);
    ownDivergence.insert(d.Sheet + "!" + d.Cell);
  }
  for (const auto& [name, count] : out.Report.MissingFunctions)
    out.LaterFunctions += (out.LaterFunctions.empty() ? "" : " ") + name;

  const std::vector<TSnapshotCell> before = Snapshot(*ABook.Manager(), ABook.Formulas()->Context());
  try {
    ABook.Calculate();
  } catch (const std::exception& e) {
    // Only the one-by-one comparison counts then.
    out.CalcError = e.what();
    out.Equal = out.Report.Compared - static_cast<int32_t>(out.Divergent.size());
    return out;
  }
  for (const TSnapshotCell& c : before) {
    TXLSFormulaValue now;
    ReadCellValue(&ABook.Manager()->Worksheets().Items(c.Sheet)->Cells(), c.Col, c.Row, now);
    if (c.Later) {
      // What the engine cannot compute keeps the value the file stores.
      bool asNumber = false;
      TCachedValueOptions exact;
      exact.RelTolerance = exact.AbsTolerance = 0;
      if (!SameCachedValue(c.Value, now, exact, asNumber)) out.LaterOverwritten.push_back(c.Key);
      continue;
    }
    if (ownDivergence.count(c.Key)) continue;
    TCachedValueOptions tolerance = options;
    if (c.Special) tolerance.RelTolerance = kSpecialTolerance;
    bool asNumber = false;
    if (SameCachedValue(c.Value, now, tolerance, asNumber))
      ++out.Equal;
    else
      ++out.Follows;
  }
  return out;
}

// The counted kind of a divergence, empty for one listed by its cell. The
// kinds are the files' own: LibreOffice has no Boolean type (its TRUE is
// the number 1) and its .xls export stores the text result of a formula as
// the number 0.
std::string CountedKind(const std::string& AFileKey, const TCachedValueDifference& ADifference) {
  const std::string& e = ADifference.Expected;
  const std::string& g = ADifference.Got;
  if (!AFileKey.starts_with("formula-cases/libreoffice/")) return "";
  if ((e == "1" && g == "TRUE") || (e == "0" && g == "FALSE")) return kBooleanAsNumber;
  if (AFileKey.ends_with(".xls") && e == "0" && g.starts_with('"')) return kTextAsZero;
  return "";
}

// The file's key names the test's parameter in gtest's messages.
void PrintTo(const TCalcFile& AFile, std::ostream* AOut) { *AOut << AFile.Key; }

class CalculationCorpus : public testing::TestWithParam<TCalcFile> {};

TEST_P(CalculationCorpus, FormulaCellsGiveTheirCachedValues) {
  const TCalcFile& file = GetParam();
  // No file: the folders are absent (asked first, so that the message may
  // name them).
  if (file.Path.empty() && !HaveCorpus() && !HaveFormulaCases())
    GTEST_SKIP() << "neither " << CorpusDir() << " nor " << FormulaCasesDir() << " is there";
  ASSERT_FALSE(file.Path.empty()) << "neither the corpus nor the formula cases hold a workbook with cached values";
  const TExpectedList& list = ExpectedList();
  ASSERT_EQ(list.Errors, "") << ExpectedListPath();
  static const TExpectedFile kNothing;
  const auto found = list.Files.find(file.Key);
  const TExpectedFile& expected = found == list.Files.end() ? kNothing : found->second;
  const auto skip = [&](const std::string& AWhy) {
    std::cout << "calc-reason\t" << file.Key << "\tskipped\t0\n";
    if (expected.Skip.empty()) FAIL() << file.Key << " " << AWhy << "; list it as skipped with its reason";
  };

  TXLSSpreadsheet book;
  try {
    book.LoadFromFile(PathToText(file.Path));
  } catch (const std::exception& e) {
    skip(std::string("cannot be read: ") + e.what());
    GTEST_SKIP() << file.Key << " cannot be read (" << e.what() << "): " << expected.Skip;
  }
  const TFileOutcome out = CalculateAndCompare(book);
  const TCachedValueReport& r = out.Report;
  if (r.Formulas == 0) {
    skip("holds no formula cell");
    GTEST_SKIP() << file.Key << " holds no formula cell: " << expected.Skip;
  }
  EXPECT_EQ(expected.Skip, "") << file.Key << " is listed as skipped, but it reads and has formula cells";

  // Divergences of the counted kinds, then the cells listed one by one.
  std::map<std::string, int32_t> counts;  // counted kind -> cells
  if (r.NotComparable) counts[kLaterFamily] = r.NotComparable;
  if (out.Follows) counts[kFollows] = out.Follows;
  std::map<std::string, int32_t> reasons;  // the listed cells' reasons (an @tag or "other") -> cells
  std::set<std::string> divergent;
  std::string unlisted;
  for (const TCachedValueDifference& d : out.Divergent) {
    const std::string kind = CountedKind(file.Key, d);
    if (!kind.empty()) {
      ++counts[kind];
      continue;
    }
    divergent.insert(d.Sheet + "!" + d.Cell);
    const auto cell = expected.Cells.find(d.Sheet + "!" + d.Cell);
    if (cell == expected.Cells.end()) {
      unlisted += "  " + d.Text() + "\n";
      ++reasons["not listed"];
    } else {
      ++reasons[cell->second[0] == '@' ? cell->second : "other"];
    }
  }
  std::cout << "calc-counts\t" << file.Key << "\t" << r.Formulas << " formula cells\t" << r.Compared << " compared\t"
            << out.Equal << " equal\t" << out.Divergent.size() + out.Follows << " divergent\t" << r.NotComparable
            << " later-family (" << out.LaterFunctions << ")\t" << r.NotCompiled + r.NoCachedValue
            << " without a value to compare (" << r.NotCompiled << " not compiled, " << r.NoCachedValue
            << " without cached value)\n";
  for (const auto& [kind, count] : counts)
    std::cout << "calc-reason\t" << file.Key << "\t" << kind << "\t" << count << "\n";
  for (const auto& [reason, count] : reasons)
    std::cout << "calc-reason\t" << file.Key << "\t" << reason << "\t" << count << "\n";

  if (!out.CalcError.empty()) std::cout << "calc-reason\t" << file.Key << "\tcalculation raises\t0\n";
  if (out.CalcError.empty() != expected.CalcError.empty())
    ADD_FAILURE() << file.Key << ": the workbook's calculation "
                  << (out.CalcError.empty() ? "no longer raises: remove the line from the list"
                                            : "raises (list it as calculation-raises): " + out.CalcError);
  EXPECT_EQ(out.LaterOverwritten, std::vector<std::string>{})
      << file.Key << ": the calculation replaced the stored values of formulas it cannot compute";
  if (!unlisted.empty())
    ADD_FAILURE() << file.Key << ": divergent cells not in " << ExpectedListPath().filename() << ":\n" << unlisted;
  // A cell listed for the clock may agree by chance (a weekday formula on
  // the weekday of its last calculation): only the others are stale when
  // they agree.
  for (const auto& [cell, reason] : expected.Cells) {
    if (reason != "@clock")
      EXPECT_TRUE(divergent.count(cell)) << file.Key << " " << cell
                                         << " no longer diverges: remove it from the list (" << reason << ")";
  }
  for (const std::string& kind : CountedKinds()) {
    const auto listedAt = expected.Counts.find(kind);
    const int32_t listed = listedAt == expected.Counts.end() ? 0 : listedAt->second;
    const int32_t found = counts.count(kind) ? counts.at(kind) : 0;
    const std::string names = kind == kLaterFamily ? "\t" + out.LaterFunctions : "";
    EXPECT_LE(found, listed) << file.Key << ": more cells of kind " << kind << " than listed; the line would be\n"
                             << file.Key << "\t" << kind << "\t" << found << names;
    EXPECT_TRUE(found > 0 || listed == 0) << file.Key << ": no cell of kind " << kind
                                          << " diverges any longer: remove the line from the list";
    if (found < listed)
      std::cout << "calc-note\tthe count can be lowered: " << file.Key << "\t" << kind << "\t" << found << names
                << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CalculationCorpus, testing::ValuesIn(CalcFiles()), TestName);

// Every file the list names is one of those compared above: a line of a
// file no test compares could never be found stale.
TEST(CalculationCorpusList, NamesComparedFilesOnly) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_FORMULA_CASES();
  const TExpectedList& list = ExpectedList();
  ASSERT_EQ(list.Errors, "") << ExpectedListPath();
  std::set<std::string> keys;
  for (const TCalcFile& file : CalcFiles()) keys.insert(file.Key);
  for (const auto& [name, file] : list.Files)
    EXPECT_TRUE(keys.count(name)) << ExpectedListPath().filename().string() << " names " << name
                                  << ", which no test compares";
}

// Table columns computed from other columns of their own row ([#This Row])
// are no loops: the workbooks calculate without warning 3002, and the
// columns get the values the files store (openpyxl reads them). In
// StructuredReferences.xlsx the first column squares the third, and the
// table's columns have ids out of their order.
TEST(CalculationCorpusTables, ThisRowReferencesAreNoLoops) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::vector<std::string> refs = {"Formulas!A1", "Table!A2", "Table!A3", "Table!A4",
                                         "Table!A5",    "Table!A6", "Table!A7"};
  for (const char* name : {"poi/StructuredReferences.xlsx", "closedxml/TemplateWithTableSourcePivotTables.xlsx"}) {
    const fs::path path = CorpusDir() / name;
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(path));
    int32_t loops = 0;
    book.Errors().SetOnError([&](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
      if (AText.starts_with(u"W3002")) ++loops;
    });
    book.Calculate();
    EXPECT_EQ(loops, 0) << name;
    if (std::string(name) != "poi/StructuredReferences.xlsx") continue;
    std::vector<std::string> args{"values", path.string()};
    args.insert(args.end(), refs.begin(), refs.end());
    const TCommandResult stored = RunOracle("openpyxl_dump.py", args);
    ASSERT_EQ(stored.ExitCode, 0) << stored.Output;
    std::string calculated;
    for (const std::string& ref : refs) {
      TXLSWorksheet* sheet = book.SheetByName(U16(ref.substr(0, ref.find('!'))));
      ASSERT_NE(sheet, nullptr) << ref;
      int32_t col = 0, row = 0;
      ASSERT_TRUE(A1TextToCell(U16(ref.substr(ref.find('!') + 1)), col, row)) << ref;
      calculated += (calculated.empty() ? "" : " ") + U8(sheet->AsString(col, row));
    }
    EXPECT_EQ(calculated, SplitLines(stored.Output).at(0));  // 209 1 4 9 25 49 121
  }
}

}  // namespace
}  // namespace xls
