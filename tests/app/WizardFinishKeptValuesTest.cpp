// Finish calculates the declarations before it saves them: a formula that
// calls a function the calculation does not have (an add-in's) keeps the
// value the file stored, and what reads it is calculated from that value.
#include <gtest/gtest.h>

#include "WizardHarness.h"
#include "app/WizardHost.h"
#include "support/TestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

TEST(WizardFinishKeptValues, AnAddInFunctionsStoredValueSurvivesFinish) {
  EnsureApplication();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  XLS_REQUIRE_APP_FIXTURES();
  const fs::path dir = CopyFixtures("app_addin", {"export.xls", "titres.xls"});
  // K4 calls BIN2DEC (stored 42), K5 is K4+1 (stored 43).
  const TCommandResult made = RunOracle("make_declaration_with_addin.py", {(dir / "original.xls").string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  fs::copy_file(dir / "original.xls", dir / "supports.xls");

  TRecordingServices services;
  TFMain form(services);
  form.show();
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  for (int i = 0; i < 3; ++i) ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pValidation) << ::testing::PrintToString(services.Log);
  ClickFinish(form);
  EXPECT_FALSE(form.isVisible()) << ::testing::PrintToString(services.Log);

  // "Album CD" received 6 + 5 and the TOTAL row was calculated (11 + 7);
  // every other cell, K4 and K5 among them, holds what it held.
  EXPECT_EQ(RunOracle("xls_cells_compare.py",
                      {(dir / "original.xls").string(), (dir / "supports.xls").string(), "set:0:3:5:11",
                       "set:0:5:5:18"})
                .Output,
            "OK\n");
}

}  // namespace
}  // namespace xls::test
