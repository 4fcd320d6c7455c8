#pragma once
// Shared helpers of the test suites: where the oracles and the corpus are,
// and running an outside program (python3 with xlrd/openpyxl, the tools).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace xls::test {

// ../shared next to the source tree (the corpus and the oracle tools). A
// test reaching it must first ask whether it is there (HaveShared, or the
// checks below: XLS_REQUIRE_CORPUS, XLS_REQUIRE_SHARED_TOOLS), or it fails,
// so that every test skips on a checkout without that folder.
std::filesystem::path SharedDir();
std::filesystem::path CorpusDir();
std::filesystem::path ToolsDir();
std::filesystem::path SourceDir();
// A fresh, empty folder under the build tree for one test's files.
std::filesystem::path MakeTempDir(const std::string& ATag);

// Whether ../shared holds ARelative, a file or a folder; having asked, the
// current test may reach ../shared.
bool HaveShared(const std::filesystem::path& ARelative);
bool HaveCorpus();
// Whether ../shared/tools holds biffdump, biffdiff and cellsdump.
bool HaveSharedTools();
// One row of the corpus catalogue (CATALOGUE.tsv).
struct TCatalogueEntry {
  std::string Path;  // below the corpus folder
  std::string Format;
  std::string Features;
  std::string Password;      // the password alone, without the column's note in brackets
  std::string PasswordNote;  // the password column as it stands
  std::string CachedValues;  // whether its formulas carry cached values: "yes", "no", "unknown", ...
};
// The rows of the corpus catalogue whose format (its column "format") is one
// of AFormats, every row for no formats, in the catalogue's order; none when
// the corpus is absent.
std::vector<TCatalogueEntry> Catalogue(const std::vector<std::string>& AFormats = {});
// The same for the catalogue of another folder in the corpus's columns
// (../shared/formula-cases).
std::vector<TCatalogueEntry> CatalogueOf(const std::filesystem::path& AFolder,
                                         const std::vector<std::string>& AFormats = {});
// Their paths below the corpus folder.
std::vector<std::string> CatalogueFiles(const std::vector<std::string>& AFormats);
// The formats of the corpus's .xls workbooks: every BIFF version, and the
// encrypted ones.
inline const std::vector<std::string> kCatalogueXlsFormats = {"xls-biff2", "xls-biff3", "xls-biff4",
                                                              "xls-biff5", "xls-biff8", "encrypted-xls"};
// Those workbooks, with the files of format "other" named .xls.
std::vector<TCatalogueEntry> XlsCatalogue();
// The corpus packages (.xlsx and .xlsm).
inline std::vector<std::string> CorpusPackages() { return CatalogueFiles({"xlsx", "xlsm"}); }
// The interpreter that has the Debian oracle packages (the python3 on PATH
// may be another one without them).
std::string SystemPython();
bool HavePythonModule(const std::string& AModule);

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout only
};
// Runs a shell command line; stdin is empty.
TCommandResult RunCommand(const std::string& ACommandLine);
// Runs python code (given as a script text) with the system interpreter,
// passing AArgs as sys.argv[1:].
TCommandResult RunPython(const std::string& AScript, const std::vector<std::string>& AArgs = {});
// The folder of the oracle scripts the suites share (tests/oracles).
std::filesystem::path OraclesDir();
// Runs the oracle script AScript ("xlrd_dump.py", ...) of that folder with
// the system interpreter, passing AArgs as sys.argv[1:]; the scripts import
// their shared helpers from beside them. A positive ATimeoutSeconds stops
// the script after that long (for those that drive LibreOffice).
// A script that drives LibreOffice through UNO (tests/oracles/lo_uno.py)
// and whose office went down half-way is run again, up to kOfficeTries
// times in all, each run told on the output.
TCommandResult RunOracle(const std::string& AScript, const std::vector<std::string>& AArgs = {},
                         int ATimeoutSeconds = 0);
// How often an office (LibreOffice, Gnumeric) that failed on its own is
// tried, each time afresh (a new profile), before its test gives up.
inline constexpr int kOfficeTries = 3;
// lo_uno's end when the office itself failed, whatever the document: no
// office answered after its tries (kOfficeNeverAnswered), or the office
// went down during the script's work (kOfficeWentDown); either way the
// script's output holds one line "NO-OFFICE<TAB>the office's message".
inline constexpr int kOfficeNeverAnswered = 75;
inline constexpr int kOfficeWentDown = 76;
// That message, when AResult of an oracle script is such an end (its exit
// status and its line); "" for any other result, a failure included.
std::string OfficeGaveUp(const TCommandResult& AResult);
// The message of the NO-OFFICE line in the output AOutput of such a
// script; "" when it has none.
std::string OfficeGaveUpLine(const std::string& AOutput);
// For a helper that answers a value and so cannot skip its caller's test:
// notes the message AMessage of an office that gave up (OfficeGaveUp, or
// a TConversion's GaveUp) for the running test, which skips right after
// the helper returns (XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST); answers whether
// there was one to note. The note goes with the test.
bool NoteOfficeGaveUp(const std::string& AMessage);
std::string OfficeGaveUpInTest();
// The same with the one argument AFile; for a file of the corpus or of the
// committed fixtures, which never change during a run, the result is kept
// in the build tree, so that the suites comparing with the same oracle run
// it once per file.
TCommandResult RunOracleOnFile(const std::string& AScript, const std::filesystem::path& AFile);

std::string ShellQuote(const std::string& AText);

// ../shared/tools/cellsdump on AFile with AOptions ("", "--formats", ...),
// its warnings left out. The dumps of the corpus's own files, which never
// change, are kept in the build tree and shared by every suite that asks
// for the same dump (a few oracles are slow on large workbooks).
TCommandResult RunCellsDump(const std::filesystem::path& AFile, const std::string& AOptions = "");
// Its cell lines (those that start with the sheet's number); none when it
// failed.
std::vector<std::string> CellsDumpLines(const std::filesystem::path& AFile, bool AFormats);

// The Node packages the tests use (SheetJS, the npm package "xlsx"), which
// scripts/install-deps installs into tests/oracles/node/node_modules at the
// versions of the committed lock file; the tests never run npm.
std::filesystem::path NodeModulesDir();
// "" when node and the package APackage of that folder are there, else why
// not.
std::string NodePackageMissing(const std::string& APackage);
// Runs node on the script text AScript, passing AArgs as
// process.argv[2...]; the script's require() finds the packages of that
// folder.
TCommandResult RunNode(const std::string& AScript, const std::vector<std::string>& AArgs = {});

// What a conversion by an outside program came to: Ok when the program
// ended normally. GaveUp holds the program's message when the program
// itself failed (went down, or ended without output and without a word
// about the file) on every one of its kOfficeTries tries: the test then
// tested nothing (XLS_ASSERT_CONVERTED skips it). A conversion that ran and
// failed for the file is no such absence but a failure (Ok false, Said
// holding what the program said).
struct TConversion {
  bool Ok = false;
  std::string Program;  // "LibreOffice", "Gnumeric"
  std::string GaveUp;
  std::string Said;
  operator bool() const { return Ok; }
};
// LibreOffice headless, where installed. Each call runs with a user profile
// of its own under AOutDir, so conversions of parallel tests never share one
// (a shared profile makes concurrent instances fail); an office that went
// down is tried again with a fresh profile beside it, each try told on the
// output. Converts every file to AFormat ("csv", "xlsx", "xls:MS Excel 95",
// ...) into AOutDir; Ok when soffice exited normally. AInFilter, when given,
// is the import filter with its options ("Text - txt - csv
// (StarCalc):9,34,76,1").
bool HaveLibreOffice();
TConversion ConvertWithLibreOffice(const std::vector<std::string>& AFiles, const std::string& AFormat,
                                   const std::filesystem::path& AOutDir, int ATimeoutSeconds = 600,
                                   const std::string& AInFilter = "");
// The private profile of those conversions into AOutDir; the oracle
// scripts that drive LibreOffice through UNO (lo_open_encrypted.py,
// lo_save_protected_xls.py) take it too.
std::filesystem::path LibreOfficeProfile(const std::filesystem::path& AOutDir);
// The same, with the workbooks' VBA modules kept as executable Basic in the
// converted document (Basic/<project>/<module>.xml of an .ods): the profile
// is told so before the conversion instead of trusting the installation's
// defaults. Its other settings are reset.
TConversion ConvertWithLibreOfficeKeepingMacros(const std::vector<std::string>& AFiles, const std::string& AFormat,
                                                const std::filesystem::path& AOutDir, int ATimeoutSeconds = 600);
// Gnumeric's converter (ssconvert), where installed; it still writes BIFF5,
// which LibreOffice 7 no longer does. Writes AFile to AOut with the exporter
// AExportType ("Gnumeric_Excel:excel_biff7", ...); Ok when it did. A
// converter killed by a signal is tried again.
bool HaveGnumeric();
TConversion ConvertWithGnumeric(const std::filesystem::path& AFile, const std::string& AExportType,
                                const std::filesystem::path& AOut);
// Gnumeric's recalculation of the text file AFile (formulas in its cells)
// into AOut, the exporter taken from AOut's name, in the C locale.
TConversion RecalcWithGnumeric(const std::filesystem::path& AFile, const std::filesystem::path& AOut);
// For a helper that answers a value: whether the conversion AConversion
// ran. An office that gave up on it is noted for the running test
// (NoteOfficeGaveUp), which skips right after the helper returns
// (XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST); one that failed for the file is
// the test's failure, with what the program said.
bool ConvertedOrNoted(const TConversion& AConversion);
std::vector<std::string> SplitLines(const std::string& AText);
// The members of the zip package AZip whose names start with APrefix
// ("xl/media/"), extracted below ADir: their paths; none when the package
// cannot be read.
std::vector<std::string> ExtractZipMembers(const std::filesystem::path& AZip, const std::string& APrefix,
                                           const std::filesystem::path& ADir);
// The lines that only one side has (as many times as it has them more), as
// a short report of at most AMax lines a side, each behind its side's
// label.
std::string Differences(const std::vector<std::string>& AFirst, const std::vector<std::string>& ASecond,
                        const std::string& AFirstLabel, const std::string& ASecondLabel, size_t AMax = 4);
// The fields of a line between its tabs (an empty last field included).
std::vector<std::string> SplitTabs(const std::string& ALine);
// The message of the exception of type E that the call raises ("" when it
// raises none; any other exception passes through).
template <class E, class TCall>
std::string MessageOf(TCall ACall) {
  try {
    ACall();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

// Whether the tests run in CI (the environment variable CI is "true"),
// where the test command has installed every oracle the tests use.
bool InCI();

// An oracle a test uses (an outside program, a python or Node module, a
// font, a fixture maker) is optional on a developer's machine and required
// in CI. Answers AHave; when it is false, AMissing says what is missing:
// in CI that fails the current test at the caller's line (the set-up did not install
// what it should; a failure of a fixture's SetUp keeps its test body from
// running), elsewhere it is printed and the caller leaves out the check the
// oracle would make. Every test that can do without an oracle asks here, or
// through the XLS_REQUIRE_* checks below, which skip instead. An oracle
// that is there but fails is no absence: that is the test's failure.
// (The caller's place comes from the compiler's builtins: the sanitizer
// build's clang has no std::source_location.)
bool OracleAvailable(bool AHave, const std::string& AMissing, const char* AFile = __builtin_FILE(),
                     int ALine = __builtin_LINE());

std::string ReadFileBytes(const std::filesystem::path& APath);
void WriteFileBytes(const std::filesystem::path& APath, const std::string& ABytes);

// Waits at most AMilliseconds for input on ADescriptor (poll); answers
// whether there is some. A test waiting for an event waits this way, never
// by sleeping.
bool WaitForInput(int ADescriptor, int AMilliseconds);

}  // namespace xls::test

// Skips the current test with a clear message when the corpus is absent.
#define XLS_REQUIRE_CORPUS()                                                           \
  do {                                                                                 \
    if (!::xls::test::HaveCorpus())                                                    \
      GTEST_SKIP() << "corpus folder " << ::xls::test::CorpusDir() << " is absent";   \
  } while (0)

// Skips the current test with a clear message when the oracle tools of
// ../shared are absent (biffdump, biffdiff, cellsdump).
#define XLS_REQUIRE_SHARED_TOOLS()                                                     \
  do {                                                                                 \
    if (!::xls::test::HaveSharedTools())                                               \
      GTEST_SKIP() << "the oracle tools of " << ::xls::test::ToolsDir()                \
                   << " are absent (the tests expect ../shared beside the checkout)"; \
  } while (0)

// An outside tool the test needs (an oracle, a locale, a fixture
// generator): without it the test skips with the message, and fails in CI,
// where its absence means the test command did not install what it should.
#define XLS_REQUIRE_TOOL(cond, message)                                                \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::ostringstream xlsMissing_;                                                  \
      xlsMissing_ << message;                                                          \
      ::xls::test::OracleAvailable(false, xlsMissing_.str());                          \
      if (::xls::test::InCI()) return;                                                 \
      GTEST_SKIP() << xlsMissing_.str();                                               \
    }                                                                                  \
  } while (0)

// An outside program that is there failed on its own after the test's
// retries (an office that crashed or never answered, whatever the file):
// the test tested nothing, so it neither passes nor fails but skips, in CI
// too, with the program's message, which the ctest summary shows as
// skipped.
#define XLS_SKIP_OUTSIDE_FAILURE(program, message) \
  GTEST_SKIP() << (program) << " failed on its own, so nothing was tested: " << message

// The result AResult of an oracle script driving LibreOffice through UNO:
// when the office itself failed after its tries, the test skips with the
// office's message; any other result goes on to the test's own checks.
#define XLS_SKIP_IF_OFFICE_GAVE_UP(result)                                             \
  do {                                                                                 \
    const std::string xlsGaveUp_ = ::xls::test::OfficeGaveUp(result);                  \
    if (!xlsGaveUp_.empty()) XLS_SKIP_OUTSIDE_FAILURE("LibreOffice", xlsGaveUp_);      \
  } while (0)

// A helper called by the test noted an office that gave up
// (NoteOfficeGaveUp): the test skips with its message.
#define XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST()                                           \
  do {                                                                                 \
    const std::string xlsGaveUp_ = ::xls::test::OfficeGaveUpInTest();                  \
    if (!xlsGaveUp_.empty()) XLS_SKIP_OUTSIDE_FAILURE("LibreOffice", xlsGaveUp_);      \
  } while (0)

// A conversion (TConversion) must have run: skips when the program itself
// failed on every try, fails (ASSERT or EXPECT) when it failed for the file;
// further messages can be streamed as after ASSERT_TRUE.
#define XLS_CHECK_CONVERTED_(conversion, check)                                        \
  GTEST_AMBIGUOUS_ELSE_BLOCKER_                                                        \
  if (const ::xls::test::TConversion xlsConversion_ = (conversion); !xlsConversion_.GaveUp.empty()) \
    XLS_SKIP_OUTSIDE_FAILURE(xlsConversion_.Program, xlsConversion_.GaveUp);           \
  else                                                                                 \
    check(xlsConversion_.Ok) << xlsConversion_.Program << " said: " << xlsConversion_.Said << "\n"
#define XLS_ASSERT_CONVERTED(conversion) XLS_CHECK_CONVERTED_(conversion, ASSERT_TRUE)
#define XLS_EXPECT_CONVERTED(conversion) XLS_CHECK_CONVERTED_(conversion, EXPECT_TRUE)

// The system python must have an oracle module.
#define XLS_REQUIRE_PYTHON_MODULE(mod)                                                 \
  XLS_REQUIRE_TOOL(::xls::test::HavePythonModule(mod),                                 \
                   "/usr/bin/python3 has no module " << (mod) << " (install python3-" << (mod) << ")")

// Gnumeric (ssconvert) must be installed.
#define XLS_REQUIRE_GNUMERIC() XLS_REQUIRE_TOOL(::xls::test::HaveGnumeric(), "Gnumeric (ssconvert) is not installed")

// LibreOffice (soffice) must be installed.
#define XLS_REQUIRE_LIBREOFFICE() \
  XLS_REQUIRE_TOOL(::xls::test::HaveLibreOffice(), "LibreOffice (soffice) is not installed")
