// The evaluator on real workbooks, compared with the values those files
// store (tests/support/CachedValues.h):
//
// - Apache POI's test workbooks for IF, AND, OR, NOT, the IS functions and
//   IFNA (../shared/corpus/poi), whose cached values the desktop
//   spreadsheet program computed, evaluated from the 97-format tokens the
//   reader keeps;
// - the formulas that call the logical and information functions in other
//   workbooks of the corpus, most of them saved by the desktop program
//   (.xlsx files from the byte code the reader compiles);
// - LibreOffice's per-function test sheets (../shared/formula-cases), every
//   cell whose functions all have an implementation, once as .xlsx and once
//   as .xls. LibreOffice's .xls export stores the text result of a formula
//   as 0 and writes some formulas it cannot express as something else, so
//   an .xls copy is compared with the values of its .xlsx copy, cell by
//   cell where both hold the same formula. LibreOffice keeps the Boolean
//   results of some formulas as the numbers 1 and 0; those count as equal
//   to our Booleans (and are counted apart). Cells calling functions still
//   to come are counted as not comparable, so the comparison grows as the
//   families land.
//
// Every difference that remains is in evaluation-known-differences.tsv next
// to this file, with the value we give and its reason; a difference not
// listed fails, and so do a listed one that no longer occurs and a listed
// one where we now give another value (the entry names its line to update).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Unicode.h"
#include "support/CachedValues.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Longer lines and lists than these are not a list someone wrote.
constexpr size_t kMaxListLine = 2000;
constexpr size_t kMaxListEntries = 5000;

// A workbook's name without its extension (.xls, .xlsx, .xlsm): the name of
// every copy of it. Another name is one already ("spreadsheet/error.type").
std::string StemOf(const std::string& AName) {
  const fs::path path(AName);
  const std::string extension = path.extension().string();
  if (extension != ".xls" && extension != ".xlsx" && extension != ".xlsm") return AName;
  return (path.parent_path() / path.stem()).generic_string();
}

// A workbook file as the list names it.
struct TWorkbookKey {
  std::string File;  // below its folder, with the extension
  std::string Stem;  // the same without the extension: every copy
};

TWorkbookKey KeyOf(const fs::path& AFolder, const fs::path& AFile) {
  const std::string relative = fs::relative(AFile, AFolder).generic_string();
  return {relative, StemOf(relative)};
}

struct TKnownDifference {
  std::string Workbook;  // a stem for every copy, a file for that copy alone
  std::string Cell;      // Sheet!A1
  std::string Ours;      // the value we give, as the comparison shows it
  std::string Reason;    // the sentence, a tag resolved
  int32_t Line = 0;
  bool Matches(const TWorkbookKey& AKey) const { return Workbook == AKey.File || Workbook == AKey.Stem; }
  std::string Text() const {
    return Workbook + " " + Cell + " (line " + std::to_string(Line) + ": " + Reason + ")";
  }
};

// The committed list of known differences. A line it cannot take fails the
// test that reads it.
class TKnownDifferenceList {
public:
  TKnownDifferenceList() {
    const fs::path path = SourceDir() / "tests/api/evaluation-known-differences.tsv";
    std::istringstream in(ReadFileBytes(path));
    std::map<std::string, std::string> reasons;
    std::set<std::string> usedTags;
    // "stem cell" of the entries for every copy, of those for one copy;
    // "file cell" of those for one copy.
    std::set<std::string> everyCopyCells, oneCopyCells, fileCells;
    std::string line;
    for (int32_t number = 1; std::getline(in, line); ++number) {
      const auto fault = [&](const std::string& AWhat) {
        Faults += path.filename().string() + ":" + std::to_string(number) + ": " + AWhat + "\n";
      };
      if (line.size() > kMaxListLine) {
        fault("line too long");
        continue;
      }
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> fields = SplitTabs(line);
      if (line[0] == '@') {
        if (fields.size() != 2 || fields[0].size() < 2 || fields[1].empty())
          fault("a reason is \"@tag<TAB>sentence\"");
        else if (!reasons.emplace(fields[0], fields[1]).second)
          fault("reason " + fields[0] + " given twice");
        continue;
      }
      if (fields.size() != 4 || fields[0].empty() || fields[2].empty() || fields[3].empty()) {
        fault("a difference is \"workbook<TAB>Sheet!A1<TAB>our value<TAB>reason\"");
        continue;
      }
      TKnownDifference known{fields[0], fields[1], fields[2], fields[3], number};
      const size_t bang = known.Cell.rfind('!');
      int32_t col = 0, row = 0;
      if (bang == 0 || bang == std::string::npos || !A1TextToCell(U16(known.Cell.substr(bang + 1)), col, row) ||
          known.Cell.substr(bang + 1) != U8(CellToA1Text(col, row))) {
        fault("\"" + known.Cell + "\" is not a cell as Sheet!A1");
        continue;
      }
      if (known.Reason[0] == '@') {
        const auto reason = reasons.find(known.Reason);
        if (reason == reasons.end()) {
          fault("reason " + known.Reason + " is not given above the line");
          continue;
        }
        usedTags.insert(known.Reason);
        known.Reason = reason->second;
      }
      // One cell of one workbook once for every copy, or once for each copy
      // (where the copies give different values).
      const std::string stemCell = StemOf(known.Workbook) + " " + known.Cell;
      const bool twice = StemOf(known.Workbook) == known.Workbook
                             ? oneCopyCells.count(stemCell) || !everyCopyCells.insert(stemCell).second
                             : everyCopyCells.count(stemCell) || !fileCells.insert(known.Workbook + " " + known.Cell).second;
      if (twice) {
        fault(known.Workbook + " " + known.Cell + " is listed twice");
        continue;
      }
      if (StemOf(known.Workbook) != known.Workbook) oneCopyCells.insert(stemCell);
      if (Entries.size() >= kMaxListEntries) {
        fault("more than " + std::to_string(kMaxListEntries) + " entries");
        break;
      }
      Entries.push_back(std::move(known));
    }
    for (const auto& [tag, sentence] : reasons)
      if (!usedTags.count(tag)) Faults += "reason " + tag + " is given but no cell uses it\n";
  }

  std::vector<TKnownDifference> Entries;
  std::string Faults;  // a line each
};

const TKnownDifferenceList& KnownDifferences() {
  static const TKnownDifferenceList list;
  return list;
}

// One workbook file to evaluate, with the copy whose cached values are
// compared with, when not its own.
struct TCheckedFile {
  fs::path Folder;  // what the list's names are below
  fs::path File;
  fs::path Reference;
};

// Evaluates the files and checks their differences against the known list:
// a difference not listed fails, and so does an entry of a workbook checked
// here that did not occur in every copy it names. Answers the report of
// each file read, by its name below its folder.
std::map<std::string, TCachedValueReport> CheckFiles(const std::vector<TCheckedFile>& AFiles,
                                                     const TCachedValueOptions& AOptions) {
  const TKnownDifferenceList& list = KnownDifferences();
  EXPECT_TRUE(list.Faults.empty()) << "the list of known differences cannot be read whole:\n" << list.Faults;
  std::map<std::string, TCachedValueReport> reports;
  std::vector<std::pair<TWorkbookKey, std::set<std::string>>> checked;  // the cells that differed in each file
  std::vector<std::string> unexpected, changed;
  for (const TCheckedFile& file : AFiles) {
    const TWorkbookKey key = KeyOf(file.Folder, file.File);
    TXLSSpreadsheet book, reference;
    try {
      book.LoadFromFile(U16(file.File.string()));
      if (!file.Reference.empty()) reference.LoadFromFile(U16(file.Reference.string()));
    } catch (const std::exception& e) {
      ADD_FAILURE() << key.File << " cannot be read: " << e.what();
      continue;
    }
    TCachedValueOptions options = AOptions;
    if (!file.Reference.empty()) options.Reference = reference.Manager();
    const TCachedValueReport report = CompareCachedValues(*book.Manager(), *book.Formulas(), options);
    std::cout << key.File << (file.Reference.empty() ? "" : " (the values of " + file.Reference.filename().string() +
                                                                ")")
              << ": " << report.Text();
    std::set<std::string>& differed = checked.emplace_back(key, std::set<std::string>()).second;
    for (const TCachedValueDifference& d : report.Differences) {
      const std::string cell = d.Sheet + "!" + d.Cell;
      differed.insert(cell);
      const auto known = std::find_if(list.Entries.begin(), list.Entries.end(), [&](const TKnownDifference& k) {
        return k.Matches(key) && k.Cell == cell;
      });
      if (known == list.Entries.end())
        unexpected.push_back(key.File + " " + d.Text());
      else if (known->Ours != d.Got)
        changed.push_back(key.File + " " + d.Text() + "; the list says we give " + known->Ours + ": update line " +
                          std::to_string(known->Line) + (known->Workbook == key.File ? "" : " (or list each copy)"));
    }
    reports.emplace(key.File, report);
  }
  std::string shown;
  for (size_t i = 0; i < unexpected.size() && i < 200; ++i) shown += unexpected[i] + "\n";
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " differences from the cached values are not known:\n"
                                  << shown;
  shown.clear();
  for (size_t i = 0; i < changed.size() && i < 200; ++i) shown += changed[i] + "\n";
  EXPECT_TRUE(changed.empty()) << changed.size() << " known differences now give another value of ours:\n" << shown;
  for (const TKnownDifference& k : list.Entries) {
    std::vector<std::string> occurred, gone;
    for (const auto& [key, differed] : checked)
      if (k.Matches(key)) (differed.count(k.Cell) ? occurred : gone).push_back(key.File);
    if (gone.empty()) continue;  // occurred in every copy, or not a workbook of this test
    if (occurred.empty())
      ADD_FAILURE() << "known difference no longer occurs: " << k.Text();
    else
      ADD_FAILURE() << "known difference occurs only in " << occurred[0] << " (not in " << gone[0]
                    << "): list it with that copy's extension: " << k.Text();
  }
  return reports;
}

// What the reports of one extension's files come to, in a line: the cells
// compared and not comparable, and the functions without implementation
// that the most cells call.
std::string Summary(const std::map<std::string, TCachedValueReport>& AReports, const std::string& AExtension,
                    int32_t& ACompared) {
  int32_t files = 0, notComparable = 0, notInReference = 0;
  std::map<std::string, int32_t> missing;
  ACompared = 0;
  for (const auto& [name, report] : AReports) {
    if (fs::path(name).extension() != AExtension) continue;
    ++files;
    ACompared += report.Compared;
    notComparable += report.NotComparable;
    notInReference += report.NotInReference;
    for (const auto& [function, count] : report.MissingFunctions) missing[function] += count;
  }
  std::vector<std::pair<int32_t, std::string>> byCount;
  for (const auto& [function, count] : missing) byCount.emplace_back(-count, function);
  std::sort(byCount.begin(), byCount.end());
  std::string text = AExtension + ": " + std::to_string(files) + " workbooks, " + std::to_string(ACompared) +
                     " cells compared, " + std::to_string(notComparable) + " not comparable, " +
                     std::to_string(notInReference) + " formulas held differently by the reference copy; the " +
                     "functions without implementation most called:";
  for (size_t i = 0; i < byCount.size() && i < 20; ++i)
    text += " " + byCount[i].second + "x" + std::to_string(-byCount[i].first);
  return text;
}

std::vector<int32_t> LogicalFunctionIds() {
  std::vector<int32_t> ids;
  for (const char16_t* name : {u"IF", u"AND", u"OR", u"NOT", u"TRUE", u"FALSE", u"IFERROR", u"NA", u"ISNA",
                               u"ISERROR", u"ISERR", u"ISTEXT", u"ISNUMBER", u"ISLOGICAL", u"ISNONTEXT", u"ISBLANK",
                               u"ISREF", u"N", u"TYPE", u"ERROR.TYPE", u"CELL", u"INFO"})
    ids.push_back(XLSExcelFuncNames().FindId(name));
  return ids;
}

const std::vector<std::string> kPoiLogicalWorkbooks = {
    "poi/IfFunctionTestCaseData.xls", "poi/LogicalFunctionsTestCaseData.xls", "poi/BooleanFunctionsTestCaseData.xls",
    "poi/IfNaTestCaseData.xls"};

// Workbooks of the corpus that use the logical and information functions
// among others: the formulas that call them are evaluated.
const std::vector<std::string> kOtherWorkbooks = {
    "poi/FormulaEvalTestData_Copy.xlsx", "sheetjs-test_files/formula_stress_test.xlsx",
    "sheetjs-test_files/ErrorTypes.xls", "sheetjs-test_files/ErrorTypes.xlsx", "poi/12843-1.xls", "poi/15228.xls",
    "poi/44891.xls", "poi/MatchFunctionTestCaseData.xls", "poi/Trend.xls", "exceldatareader/Test_LotsOfSheets.xls",
    "exceldatareader/Test_Issue_11642_ValuesNotLoaded.xls", "phpspreadsheet/formulas.xls",
    "phpspreadsheet/issue.4248.xlsx", "closedxml/ceiling-floor.xlsx"};

std::vector<TCheckedFile> CorpusFiles(const std::vector<std::string>& ANames) {
  std::vector<TCheckedFile> files;
  for (const std::string& name : ANames) files.push_back({CorpusDir(), CorpusDir() / name, {}});
  return files;
}

// Every LibreOffice sheet of one extension; an .xls copy with the .xlsx
// copy whose values it is compared with.
std::vector<TCheckedFile> LibreOfficeFiles(const std::string& AExtension) {
  std::vector<TCheckedFile> files;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(FormulaCasesDir() / "libreoffice"))
    if (e.is_regular_file() && e.path().extension() == AExtension) {
      fs::path package;
      if (AExtension == ".xls") package = fs::path(e.path()).replace_extension(".xlsx");
      files.push_back({FormulaCasesDir(), e.path(), package});
    }
  std::sort(files.begin(), files.end(), [](const TCheckedFile& A, const TCheckedFile& B) { return A.File < B.File; });
  return files;
}

TEST(EvaluateCorpus, PoiLogicalWorkbooks) {
  XLS_REQUIRE_CORPUS();
  const auto reports = CheckFiles(CorpusFiles(kPoiLogicalWorkbooks), {});
  for (const auto& [name, report] : reports) EXPECT_GT(report.Equal, 0) << name;
  EXPECT_EQ(reports.size(), kPoiLogicalWorkbooks.size());
}

TEST(EvaluateCorpus, FormulasOfTheLogicalFunctionsInOtherWorkbooks) {
  XLS_REQUIRE_CORPUS();
  TCachedValueOptions options;
  options.Functions = LogicalFunctionIds();
  const auto reports = CheckFiles(CorpusFiles(kOtherWorkbooks), options);
  for (const auto& [name, report] : reports) EXPECT_GT(report.Equal, 0) << name;
  EXPECT_EQ(reports.size(), kOtherWorkbooks.size());
}

// Both copies in one pass, so that an entry for every copy is checked to
// occur in each.
TEST(EvaluateCorpus, LibreOfficeSheets) {
  XLS_REQUIRE_FORMULA_CASES();
  std::vector<TCheckedFile> files = LibreOfficeFiles(".xlsx");
  const std::vector<TCheckedFile> xls = LibreOfficeFiles(".xls");
  for (const TCheckedFile& file : xls)
    if (!fs::exists(file.Reference)) ADD_FAILURE() << file.File << " has no .xlsx copy to take the values from";
  files.insert(files.end(), xls.begin(), xls.end());
  TCachedValueOptions options;
  options.BooleanAsNumber = true;
  const auto reports = CheckFiles(files, options);
  for (const std::string extension : {".xlsx", ".xls"}) {
    int32_t compared = 0;
    std::cout << "libreoffice " << Summary(reports, extension, compared) << "\n";
    // The logical and information sheets alone hold hundreds of such cells.
    EXPECT_GT(compared, 500) << extension;
  }
  // Those sheets are covered in full: each compares cells.
  size_t logical = 0;
  for (const auto& [name, report] : reports)
    if (name.rfind("libreoffice/logical/", 0) == 0 || name.rfind("libreoffice/information/", 0) == 0) {
      ++logical;
      EXPECT_GT(report.Equal, 0) << name;
    }
  EXPECT_GE(logical, 30u);
}

// Every entry of the list names a workbook one of the tests above checks.
TEST(EvaluateCorpus, KnownDifferencesNameCheckedWorkbooks) {
  const TKnownDifferenceList& list = KnownDifferences();
  EXPECT_TRUE(list.Faults.empty()) << "the list of known differences cannot be read whole:\n" << list.Faults;
  EXPECT_FALSE(list.Entries.empty());
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_FORMULA_CASES();
  std::vector<TWorkbookKey> keys;
  for (const std::vector<std::string>* names : {&kPoiLogicalWorkbooks, &kOtherWorkbooks})
    for (const TCheckedFile& file : CorpusFiles(*names)) keys.push_back(KeyOf(file.Folder, file.File));
  for (const std::string extension : {".xlsx", ".xls"})
    for (const TCheckedFile& file : LibreOfficeFiles(extension)) keys.push_back(KeyOf(file.Folder, file.File));
  for (const TKnownDifference& k : list.Entries)
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const TWorkbookKey& AKey) { return k.Matches(AKey); }))
        << "no test checks the workbook of " << k.Text();
}

}  // namespace
}  // namespace xls
