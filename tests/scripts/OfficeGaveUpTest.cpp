// An office that fails on its own, whatever the document (it never answers,
// it is killed, it ends without a word), is tried again afresh and, after
// its last try, skips the test with its message; an office that answered,
// even wrongly, leaves the test to its checks and failures. Shown with
// stand-ins for soffice and ssconvert first on PATH.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// A stand-in for the program AName first on PATH for the scope: a shell
// script that adds a line to the file Tries() on each run, then runs
// ABehaviour, with $outdir the folder after --outdir.
class TFakeProgram {
public:
  TFakeProgram(const std::string& AName, const std::string& ABehaviour) : FDir(MakeTempDir("fake_office")) {
    WriteFileBytes(FDir / AName,
                   "#!/bin/sh\n"
                   "echo run >> " + ShellQuote(Tries().string()) + "\n"
                   "outdir=.; prev=; for a; do [ \"$prev\" = --outdir ] && outdir=$a; prev=$a; done\n" +
                       ABehaviour + "\n");
    fs::permissions(FDir / AName, fs::perms::owner_all);
    FPath = std::getenv("PATH");
    setenv("PATH", (FDir.string() + ":" + FPath).c_str(), 1);
  }
  ~TFakeProgram() { setenv("PATH", FPath.c_str(), 1); }
  fs::path Tries() const { return FDir / "tries"; }
  size_t Runs() const { return fs::exists(Tries()) ? SplitLines(ReadFileBytes(Tries())).size() : 0; }
  fs::path Dir() const { return FDir; }

private:
  fs::path FDir;
  std::string FPath;
};

// The results (failures and skips) a check records, kept from the running
// test.
std::vector<::testing::TestPartResult> Recorded(void (*ACheck)()) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    ACheck();
  }
  std::vector<::testing::TestPartResult> out;
  for (int i = 0; i < results.size(); ++i) out.push_back(results.GetTestPartResult(i));
  return out;
}

// "skipped: ..." or "failed: ..." of each result, "" for none.
std::string Outcome(const std::vector<::testing::TestPartResult>& AResults) {
  std::string out;
  for (const auto& r : AResults)
    out += std::string(r.skipped() ? "skipped: " : r.failed() ? "failed: " : "passed: ") + r.message() + "\n";
  return out;
}

fs::path gBook;
fs::path gOutDir;

void ConvertBook() {
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({gBook.string()}, "csv", gOutDir, 60));
}

void ConvertWithGnumericBook() {
  XLS_ASSERT_CONVERTED(ConvertWithGnumeric(gBook, "Gnumeric_stf:stf_csv", gOutDir / "book.csv"));
}

void RecalcThroughUno() {
  const TCommandResult r = RunOracle("lo_recalc_values.py", {gBook.string(), (gOutDir / "profile").string()}, 120);
  XLS_SKIP_IF_OFFICE_GAVE_UP(r);
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

TEST(OfficeGaveUp, ConversionsTryAgainAndSkipOnlyWhenTheOfficeFailedOnItsOwn) {
  struct TCase {
    const char* Name;
    const char* Program;
    const char* Behaviour;
    void (*Check)();
    size_t Runs;           // tries made
    const char* Outcome;   // how the check ended: "", "skipped", "failed"
    const char* Message;   // in its message
  };
  const TCase cases[] = {
      {"killed each time", "soffice", "kill -KILL $$", ConvertBook, kOfficeTries, "skipped",
       "LibreOffice failed on its own, so nothing was tested: the office went down converting to csv on each of 3"},
      {"ends without output or a word", "soffice", "exit 0", ConvertBook, kOfficeTries, "skipped",
       "it said nothing"},
      {"killed once, then converts", "soffice",
       "[ -s \"$outdir/../tries\" ] && [ $(wc -l < \"$outdir/../tries\") -lt 2 ] && kill -KILL $$\n"
       "echo 1,2 > \"$outdir/book.csv\"",
       ConvertBook, 2, "", ""},
      {"refuses the file", "soffice", "echo 'Error: source file could not be loaded' >&2; exit 1", ConvertBook, 1,
       "failed", "Error: source file could not be loaded"},
      {"converts", "soffice", "echo 1,2 > \"$outdir/book.csv\"", ConvertBook, 1, "", ""},
      {"ssconvert killed each time", "ssconvert", "kill -KILL $$", ConvertWithGnumericBook, kOfficeTries, "skipped",
       "Gnumeric failed on its own"},
      {"ssconvert fails for the file", "ssconvert", "echo 'Unsupported file format.' >&2; exit 1",
       ConvertWithGnumericBook, 1, "failed", "Unsupported file format."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeProgram fake(c.Program, c.Behaviour);
    gOutDir = fake.Dir() / "out";
    gBook = fake.Dir() / "book.xls";
    WriteFileBytes(gBook, "");
    const std::vector<::testing::TestPartResult> results = Recorded(c.Check);
    EXPECT_EQ(fake.Runs(), c.Runs);
    const std::string outcome = Outcome(results);
    if (*c.Outcome == '\0') {
      EXPECT_EQ(outcome, "");
      continue;
    }
    ASSERT_EQ(results.size(), 1u) << outcome;
    EXPECT_EQ(outcome.rfind(std::string(c.Outcome) + ": ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find(c.Message), std::string::npos) << outcome;
  }
}

TEST(OfficeGaveUp, AnOfficeThatNeverAnswersThroughUnoSkipsWithItsMessage) {
  XLS_REQUIRE_PYTHON_MODULE("uno");
  TFakeProgram fake("soffice", "echo 'no display here' >&2; exit 3");
  gOutDir = fake.Dir();
  gBook = fake.Dir() / "book.xlsx";
  const std::string outcome = Outcome(Recorded(RecalcThroughUno));
  EXPECT_EQ(fake.Runs(), static_cast<size_t>(kOfficeTries));
  EXPECT_EQ(outcome,
            "skipped: LibreOffice failed on its own, so nothing was tested: no office answered after 3 tries, each "
            "with a fresh profile; the last: exit status 3, said: no display here\n");
}

// A helper that answers a value and its caller, as the suites use them.
bool BookConverted() { return ConvertedOrNoted(ConvertWithLibreOffice({gBook.string()}, "csv", gOutDir, 60)); }

void ConvertThroughAHelper() {
  const bool converted = BookConverted();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_TRUE(converted);
}

// A helper that answers a value notes the office that gave up, and its
// caller skips with the office's message; an office that refused the file
// is still the test's failure. The note lasts until the test ends, so the
// office that gives up comes last.
TEST(OfficeGaveUp, AHelpersCallerSkipsOnlyWhenTheOfficeGaveUp) {
  const struct {
    const char* Behaviour;
    size_t Runs;
    bool Skips;           // every result a skip, else every one a failure
    const char* Message;  // in the results
  } cases[] = {
      {"echo 'Error: source file could not be loaded' >&2; exit 1", 1, false,
       "LibreOffice did not convert: it said: Error: source file could not be loaded"},
      {"kill -KILL $$", kOfficeTries, true,
       "skipped: LibreOffice failed on its own, so nothing was tested: the office went down converting to csv on "
       "each of 3 tries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Behaviour);
    TFakeProgram fake("soffice", c.Behaviour);
    gOutDir = fake.Dir() / "out";
    gBook = fake.Dir() / "book.xls";
    WriteFileBytes(gBook, "");
    const std::vector<::testing::TestPartResult> results = Recorded(ConvertThroughAHelper);
    const std::string outcome = Outcome(results);
    EXPECT_EQ(fake.Runs(), c.Runs);
    ASSERT_FALSE(results.empty());
    for (const auto& r : results) EXPECT_EQ(r.skipped(), c.Skips) << outcome;
    EXPECT_NE(outcome.find(c.Message), std::string::npos) << outcome;
  }
}

// What makes a script's result an office that gave up: lo_uno's exit
// status and its line together; any other result is the script's own.
TEST(OfficeGaveUp, OnlyLoUnosEndIsAnOfficeThatGaveUp) {
  const struct {
    int ExitCode;
    const char* Output;
    const char* GaveUp;
  } cases[] = {
      {kOfficeNeverAnswered, "NO-OFFICE\tno office answered\n", "no office answered"},
      {kOfficeWentDown, "A1\t1\nNO-OFFICE\tthe office went down\n", "the office went down"},
      {0, "NO-OFFICE\tno office answered\n", ""},      // the script ended well
      {1, "Traceback ...\nNO-OFFICE\tx\n", ""},         // the script's own error
      {kOfficeNeverAnswered, "no office\n", ""},       // the status alone
      {kOfficeNeverAnswered, "NO-OFFICE\t\n", ""},     // a line without a message
      {-1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Output);
    EXPECT_EQ(OfficeGaveUp({c.ExitCode, c.Output}), c.GaveUp);
  }
}

}  // namespace
}  // namespace xls::test
