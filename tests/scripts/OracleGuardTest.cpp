// An oracle a test uses is optional on a developer's machine and required in
// CI, where the test command installs every one: its absence fails the test
// there, at the line that asked, and only leaves the check out elsewhere.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

namespace xls::test {
namespace {

// The environment variable CI set to AValue ("" unsets it) for the scope.
class TCIScope {
public:
  explicit TCIScope(const char* AValue) {
    if (const char* was = std::getenv("CI")) FWas = was, FHad = true;
    if (*AValue)
      setenv("CI", AValue, 1);
    else
      unsetenv("CI");
  }
  ~TCIScope() {
    if (FHad)
      setenv("CI", FWas.c_str(), 1);
    else
      unsetenv("CI");
  }

private:
  std::string FWas;
  bool FHad = false;
};

bool gAnswer = true;
int gReached = 0;

void AskInCI(bool AHave) {
  TCIScope ci("true");
  gAnswer = OracleAvailable(AHave, "the oracle Foo is not installed");
}

void RequireInCI() {
  TCIScope ci("true");
  XLS_REQUIRE_TOOL(false, "the oracle " << "Bar" << " is not installed");
  ++gReached;  // not reached: the failure ends the caller
}

TEST(OracleGuard, AnAbsentOracleFailsInCIAndIsLeftOutElsewhere) {
  EXPECT_FATAL_FAILURE(AskInCI(false), "the oracle Foo is not installed (CI must have it: see scripts/install-deps)");
  EXPECT_FALSE(gAnswer);
  AskInCI(true);
  EXPECT_TRUE(gAnswer);
  for (const char* elsewhere : {"", "false"}) {
    SCOPED_TRACE(elsewhere);
    TCIScope ci(elsewhere);
    EXPECT_FALSE(OracleAvailable(false, "the oracle Foo is not installed"));
    EXPECT_TRUE(OracleAvailable(true, "the oracle Foo is not installed"));
  }
}

TEST(OracleGuard, ARequiredToolAbsentInCIFailsAndEndsTheCaller) {
  gReached = 0;
  EXPECT_FATAL_FAILURE(RequireInCI(), "the oracle Bar is not installed (CI must have it");
  EXPECT_EQ(gReached, 0);
}

}  // namespace
}  // namespace xls::test
