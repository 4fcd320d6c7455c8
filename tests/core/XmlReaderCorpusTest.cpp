// The XML tokenizer against pyexpat on every XML part of the workbooks in
// the shared corpus, and the DOM's round trip over the same parts.
#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/core/XpgSimpleDOM.h"

namespace xls::test {
namespace {

class XmlCorpus : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!HaveCorpus() || !HavePythonModule("pyexpat")) return;
    FDir = new std::filesystem::path(MakeTempDir("xml-corpus"));
    const auto run = RunOracle("expat_events.py", {FDir->string(), "corpus", CorpusDir().string()});
    if (run.ExitCode != 0) FScriptError = new std::string(run.Output);
  }
  static void TearDownTestSuite() {
    if (FDir) std::filesystem::remove_all(*FDir);
    delete FDir;
    delete FScriptError;
    FDir = nullptr;
    FScriptError = nullptr;
  }
  void SetUp() override {
    XLS_REQUIRE_CORPUS();
    XLS_REQUIRE_PYTHON_MODULE("pyexpat");
    ASSERT_EQ(FScriptError, nullptr) << *FScriptError;
  }
  static std::filesystem::path* FDir;
  static std::string* FScriptError;
};
std::filesystem::path* XmlCorpus::FDir = nullptr;
std::string* XmlCorpus::FScriptError = nullptr;

TEST_F(XmlCorpus, EventsEqualPyexpatOnEveryPart) {
  const TExpatComparison result = CompareWithExpat(*FDir);
  EXPECT_GE(result.Parts, 1000);
  for (const auto& failure : result.Failures) ADD_FAILURE() << failure;
}

// Loading a part into the DOM, saving it and loading that again gives the
// same tree (the DOM keeps only text right after start tags and flattens
// line breaks in attributes, so the first load is the reference).
TEST_F(XmlCorpus, DomRoundTripKeepsTheTree) {
  int32_t parts = 0;
  for (const std::string& line : SplitLines(ReadFileBytes(*FDir / "index.tsv"))) {
    const std::string n = line.substr(0, line.find('\t'));
    if (ReadFileBytes(*FDir / (n + ".events")).starts_with("ERROR")) continue;
    const std::string xml = ReadFileBytes(*FDir / (n + ".xml"));
    TXpgSimpleDOM first;
    TPointerMemoryStream in(xml);
    first.LoadFromStream(in, false);
    const std::u16string saved = first.SaveToString();
    TXpgSimpleDOM second;
    second.LoadFromString(saved);
    EXPECT_EQ(second.SaveToString(), saved) << line;
    ++parts;
  }
  EXPECT_GE(parts, 1000);
}

}  // namespace
}  // namespace xls::test
