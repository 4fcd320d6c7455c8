// The model generator refuses descriptions it cannot turn into a sound
// model, with a message that names the line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

// Runs the generator on a description; answers its exit code and messages.
TCommandResult Generate(const std::string& ADescription) {
  const auto dir = MakeTempDir("xpggen");
  WriteFileBytes(dir / "Bad.xpg", ADescription);
  TCommandResult r = RunCommand(SystemPython() + " " + ShellQuote((SourceDir() / "tools/xpggen/xpggen.py").string()) +
                                " --out-dir " + ShellQuote((dir / "out").string()) + " " +
                                ShellQuote((dir / "Bad.xpg").string()) + " 2>&1");
  std::filesystem::remove_all(dir);
  return r;
}

TEST(XpgGenerator, RefusesUnsoundDescriptions) {
  const std::string head = "model Bad\nnamespace bad\nheader tests/core/XpgBad.h\n";
  struct TCase {
    const char* Body;
    const char* Message;
  };
  const TCase cases[] = {
      {"class TCT_A\n  attr x colour\n", "Bad.xpg:5: unknown type colour"},
      {"class TCT_A\n  child b TCT_B\n", "Bad.xpg:5: unknown class TCT_B"},
      {"class TCT_A\n  child b TCT_B\nclass TCT_B\n  child a TCT_A\n", "TCT_A holds itself through eager children"},
      {"class TCT_A\n  attr x int\n  value x int\n", "property X of TCT_A twice"},
      {"class TCT_A\n  attr x int\n  attr x string\n", "Bad.xpg:6: attribute x twice"},
      {"class TCT_A\n  child b TCT_A lazy\n", "Bad.xpg:5: unknown option lazy"},
      {"enum TST_E ste\n  a\n  b\nclass TCT_A\n  attr e TST_E default=c\n", "Bad.xpg:8: c is no value of TST_E"},
      {"enum TST_E ste\n  a\n  A\n", "repeated identifier in TST_E"},
      {"class TCT_A\n  values v TST_E\nenum TST_E ste\n  a\n", "no value list of enumerations"},
      {"profile enums=maybe\n", "unknown profile setting enums=maybe"},
      {"class TCT_A hooks=Read\n", "unknown hook Read"},
      {"root\n  list a TCT_A\nclass TCT_A\n", "the root holds document elements only"},
  };
  for (const TCase& c : cases) {
    const TCommandResult r = Generate(head + c.Body);
    EXPECT_EQ(r.ExitCode, 1) << c.Body;
    EXPECT_NE(r.Output.find(c.Message), std::string::npos) << c.Body << "\n" << r.Output;
  }
  EXPECT_EQ(Generate(head + "class TCT_A\n  attr x int\n").ExitCode, 0);
}

}  // namespace
}  // namespace xls
