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
      {"class TCT_A\n  child b TCT_B ondemand required\nclass TCT_B\n  child a TCT_A ondemand required\n",
       "TCT_A holds itself through eager children"},
      {"class TCT_A\n  child b TCT_A lazy\n", "Bad.xpg:5: unknown option lazy"},
      {"class TCT_A\n  list b TCT_A presence\n", "Bad.xpg:5: unknown option presence"},
      {"enum TST_E ste\n  a\n  b\nclass TCT_A\n  attr e TST_E default=c\n", "Bad.xpg:8: c is no value of TST_E"},
      {"enum TST_E ste\n  a\n  A\n", "repeated identifier in TST_E"},
      {"class TCT_A\n  values v TST_E\nenum TST_E ste\n  a\n", "no value list of enumerations"},
      {"profile enums=maybe\n", "unknown profile setting enums=maybe"},
      {"class TCT_A hooks=Read\n", "unknown hook Read"},
      {"root\n  list a TCT_A\nclass TCT_A\n", "the root holds document elements only"},
      {"class TCT_A\n  choices Items b\n", "Bad.xpg:5: choices <Prop> <element> <Class>"},
      {"class TCT_A\n  choices Items b TCT_A c\n", "Bad.xpg:5: choices <Prop> <element> <Class>"},
      {"class TCT_A\n  choices Items b TCT_B\n", "Bad.xpg:5: unknown class TCT_B"},
      {"class TCT_A\n  child b TCT_A ondemand\n  choices Items b TCT_A\n", "Bad.xpg:6: child b twice"},
      {"class TCT_A\n  choices Items b-c TCT_A b_c TCT_A\n", "two alternatives named B_c"},
      {"class TCT_A\n  attr add_B int\n  choices Items b TCT_A\n", "property Add_B of TCT_A twice"},
      {"class TCT_A\n  values v adjangle\n", "no value list of adjangle"},
      // Only elements take the namespace of the document that holds them.
      {"class TCT_A\n  attr *:x int\n", "Bad.xpg:5: only child elements, lists and choices take the document's"},
      {"class TCT_A\n  value *:x int\n", "Bad.xpg:5: only child elements, lists and choices take the document's"},
      {"class TCT_A\nroot\n  child *:a TCT_A\n", "Bad.xpg:6: a document element names its namespace"},
      {"class TCT_A\n  child *:b TCT_A ondemand\n  child *:b TCT_A ondemand\n", "Bad.xpg:6: child *:b twice"},
  };
  for (const TCase& c : cases) {
    const TCommandResult r = Generate(head + c.Body);
    EXPECT_EQ(r.ExitCode, 1) << c.Body;
    EXPECT_NE(r.Output.find(c.Message), std::string::npos) << c.Body << "\n" << r.Output;
  }
  EXPECT_EQ(Generate(head + "class TCT_A\n  attr x int\n").ExitCode, 0);
  EXPECT_EQ(Generate(head + "class TCT_A\n  attr x adjcoord\n  choices Items b TCT_A c TCT_A\n").ExitCode, 0);
  EXPECT_EQ(Generate(head + "class TCT_A\n  list *:b TCT_A\n  choices Items *:c TCT_A d TCT_A\n").ExitCode, 0);
}

// The lines that ask for maps to the workbook model: each malformed one is
// named by its line (a continued line by its first).
TEST(XpgGenerator, RefusesMalformedMaps) {
  const std::string head =
      "model Bad\nnamespace bad\nheader tests/core/XpgBad.h\nenum TST_E ste\n  a\n  b\n  c\n"
      "class TCT_A\n  attr e TST_E\n  attr n int\n  attr s strings\n";
  const std::string maps = "maps read=ToModel write=ToSchema\n";
  struct TCase {
    const char* Body;
    const char* Message;
  };
  const TCase cases[] = {
      {"ordinal TST_E TE last=teC\n", "Bad.xpg:12: ordinal without a maps line"},
      {"maps read=ToModel\n", "Bad.xpg:12: maps needs read= and write="},
      {"maps read=A write=B\nmaps read=A write=B\n", "Bad.xpg:13: second maps line"},
      {"MAPS ordinal TST_E TE\n", "Bad.xpg:13: ordinal needs last="},
      {"MAPS ordinal TST_E TE last=teC first=teA\n", "Bad.xpg:13: unknown ordinal option first"},
      {"MAPS ordinal TST_X TE last=teC\n", "Bad.xpg:13: unknown enumeration TST_X"},
      {"MAPS ordinal TST_E TE last=teC schema-unset=d\n", "Bad.xpg:13: d is no value of TST_E"},
      {"MAPS map TST_E TE a=teA d=teD\n", "Bad.xpg:13: d is no value of TST_E"},
      {"MAPS map TST_E TE a=teA b=teA\n", "Bad.xpg:13: model value teA mapped twice"},
      {"MAPS map TST_E TE default=teA\n", "Bad.xpg:13: map without pairs"},
      {"MAPS map TST_E TE a=teA \\\n    b\n", "Bad.xpg:13: map expects name=value, not b"},
      {"MAPS ordinal TST_E TE last=teC\nmap TST_E TE a=teA\n", "Bad.xpg:14: ToModel(TST_E) twice"},
      {"MAPS class TCT_B\n  attr x int\n  copy TM y\n", "Bad.xpg:15: TCT_B has no attribute or value y"},
      {"MAPS class TCT_B\n  attr x int\n  copy TM x=\n", "Bad.xpg:15: bad copy item x="},
      {"MAPS class TCT_B\n  attr x int\n  copy TM \"x?\"\n", "Bad.xpg:15: empty condition of x"},
      {"MAPS class TCT_B\n  attr e TST_E\n  copy TM e\n", "Bad.xpg:15: e of TST_E has no map"},
      {"MAPS class TCT_B\n  attr s strings\n  copy TM s\n", "Bad.xpg:15: s is a list; copy it by hand"},
      {"MAPS map TST_E TE a=teA \\\n", "Bad.xpg:13: the description ends in a continued line"},
  };
  for (const TCase& c : cases) {
    std::string body = c.Body;
    if (body.starts_with("MAPS ")) body = maps + body.substr(5);
    const TCommandResult r = Generate(head + body);
    EXPECT_EQ(r.ExitCode, 1) << body;
    EXPECT_NE(r.Output.find(c.Message), std::string::npos) << body << "\n" << r.Output;
  }
  EXPECT_EQ(Generate(head + maps + "ordinal TST_E TE last=teC\nclass TCT_B\n  attr e TST_E\n  copy TM e\n").ExitCode,
            0);
}

// The children a constructor would make although a new one holds and writes
// nothing are made only when used; the others stay made with their parent,
// so that what is written never depends on whether they were used.
TEST(XpgGenerator, ChildrenMadeOnlyWhenUsedAreThoseThatNewHoldNothing) {
  const std::string head = "model Lazy\nnamespace lazy\nheader tests/core/XpgLazy.h\nclass TCT_A\n";
  struct TCase {
    const char* Body;  // the fields of TCT_A, then the classes they name
    bool Lazy;         // TCT_A's field b is made only when used
  };
  const TCase cases[] = {
      {"  child b TCT_B\nclass TCT_B\n  attr x int\n  value v string\n  list l TCT_B ondemand\n", true},
      {"  child b TCT_B ondemand\nclass TCT_B\n", false},  // on demand already
      {"  child b TCT_B required\nclass TCT_B\n", false},
      {"  child b TCT_B presence\nclass TCT_B\n", false},
      {"  child b TCT_B\nclass TCT_B marker\n", false},
      {"  child b TCT_B\nclass TCT_B\n  value v int required\n", false},
      {"  child b TCT_B\nclass TCT_B\n  attr s strings default=x\n", false},
      {"  child b TCT_B\nclass TCT_B hooks=CheckAssigned\n", false},
      {"  child b TCT_B\nclass TCT_B\n  child c TCT_C\nclass TCT_C marker\n", false},
      {"  child b TCT_B\nclass TCT_B\n  child c TCT_C always\nclass TCT_C marker\n", false},
      // An empty tag either way, unless a new one writes a required attribute.
      {"  child b TCT_B always\nclass TCT_B\n  attr x int\n", true},
      {"  child b TCT_B always\nclass TCT_B\n  attr x int required\n", false},
      // A group is written by its parent's Write: none of its children may be
      // written regardless.
      {"  group TEG_B\nclass TEG_B group\n  child c TCT_C ondemand\n  value v int\nclass TCT_C\n", true},
      {"  group TEG_B\nclass TEG_B group\n  child c TCT_C always\nclass TCT_C\n", false},
      {"  group TEG_B\nclass TEG_B group\n  group TEG_C\nclass TEG_C group\n  child c TCT_C always\n"
       "class TCT_C\n",
       false},
  };
  for (const TCase& c : cases) {
    const auto dir = MakeTempDir("xpggen");
    WriteFileBytes(dir / "Lazy.xpg", head + c.Body);
    const TCommandResult r =
        RunCommand(SystemPython() + " " + ShellQuote((SourceDir() / "tools/xpggen/xpggen.py").string()) +
                   " --out-dir " + ShellQuote((dir / "out").string()) + " " + ShellQuote((dir / "Lazy.xpg").string()) +
                   " 2>&1");
    ASSERT_EQ(r.ExitCode, 0) << c.Body << r.Output;
    const std::string source = ReadFileBytes(dir / "out" / "XpgLazy.cpp");
    std::filesystem::remove_all(dir);
    // TCT_A's children table: its one field b (or the group) is its first row.
    const size_t table = source.find("kChildren_TCT_A[] = {");
    ASSERT_NE(table, std::string::npos) << source;
    const size_t begin = source.find('\n', table) + 1;
    const std::string row = source.substr(begin, source.find('\n', begin) - begin);
    EXPECT_EQ(row.find("xffLazy") != std::string::npos, c.Lazy) << c.Body << row;
  }
}

}  // namespace
}  // namespace xls
