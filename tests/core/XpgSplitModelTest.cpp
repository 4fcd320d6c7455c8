// A model split over several description files of one namespace: the parts
// and the main file that holds the root, the document and the registry.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

struct TGenerated {
  int ExitCode;
  std::string Output;  // the generator's messages
  std::string Header;  // of the main file
  std::string Source;
};

// Writes the part "Part.xpg" and the main file "Main.xpg" (which uses the
// part) and runs the generator on the main file.
TGenerated GenerateSplit(const std::string& APart, const std::string& AMain) {
  const auto dir = MakeTempDir("xpggen-split");
  WriteFileBytes(dir / "Part.xpg", APart);
  WriteFileBytes(dir / "Main.xpg", AMain);
  const TCommandResult r =
      RunCommand(SystemPython() + " " + ShellQuote((SourceDir() / "tools/xpggen/xpggen.py").string()) + " --out-dir " +
                 ShellQuote((dir / "out").string()) + " " + ShellQuote((dir / "Main.xpg").string()) + " 2>&1");
  TGenerated g{r.ExitCode, r.Output, "", ""};
  if (r.ExitCode == 0) {
    g.Header = ReadFileBytes(dir / "out" / "XpgMain.h");
    g.Source = ReadFileBytes(dir / "out" / "XpgMain.cpp");
  }
  std::filesystem::remove_all(dir);
  return g;
}

const std::string kPartHead = "model M\nnamespace split\nheader tests/core/XpgPart.h\npart\n";
const std::string kMainHead = "model M\nnamespace split\nheader tests/core/XpgMain.h\nuse Part.xpg\n";

TEST(XpgGenerator, SplitModels) {
  // The main file's registry holds the part's enumerations, then its own; the
  // part's classes are used by name.
  const TGenerated ok = GenerateSplit(kPartHead + "enum TST_A sta\n  x\nclass TCT_P\n  attr a TST_A\n",
                                      kMainHead + "document TXPGDocM\nenum TST_B stb\n  y\nclass TCT_M\n  child p TCT_P\n"
                                                  "root\n  child m TCT_M\n");
  ASSERT_EQ(ok.ExitCode, 0) << ok.Output;
  EXPECT_NE(ok.Source.find("kEnums_XpgMain[] = {&::xls::split::kTST_A, &kTST_B}"), std::string::npos) << ok.Source;
  EXPECT_NE(ok.Source.find("TCT_M::kDesc{\"TCT_M\", &kModel,"), std::string::npos) << ok.Source;
  EXPECT_NE(ok.Header.find("FindEnumOrdinalDef"), std::string::npos);
  EXPECT_NE(ok.Header.find("#include \"tests/core/XpgPart.h\""), std::string::npos);

  struct TCase {
    std::string Part, Main;
    const char* Message;
  };
  const TCase cases[] = {
      {"model M\nnamespace split\nheader tests/core/XpgPart.h\n", kMainHead, "which is no part"},
      {kPartHead + "profile enums=raise\n", kMainHead, "profile differs from Part.xpg"},
      {kPartHead + "class TCT_X\n", kMainHead + "class TCT_X\n", "TCT_X defined twice"},
      {kPartHead + "enum TST_A sta\n  x\n", kMainHead + "enum TST_B sta\n  x\n", "identifier staX of TST_B also in TST_A"},
      {kPartHead + "class TCT_X\nroot\n  child x TCT_X\n", kMainHead, "the root and the document belong to the main file"},
  };
  for (const TCase& c : cases) {
    const TGenerated g = GenerateSplit(c.Part, c.Main);
    EXPECT_EQ(g.ExitCode, 1) << c.Message;
    EXPECT_NE(g.Output.find(c.Message), std::string::npos) << g.Output;
  }
}

}  // namespace
}  // namespace xls
