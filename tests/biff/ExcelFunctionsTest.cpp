// The table of BIFF8 built-in functions: its size, the rows that formulas
// rely on, and a cross-check of numbers, names and argument counts against
// python3-xlwt's table (xlwt/ExcelMagic.py, all_funcs_by_name). Every
// difference from xlwt is listed here with its reason; any other difference
// fails.

#include "workbook/biff/ExcelFunctions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

TEST(ExcelFunctions, TableHoldsEveryFunctionNumberOnce) {
  ASSERT_EQ(ExcelFunctionTable.size(), 381u);
  int32_t usable = 0;
  std::set<std::u16string_view> names;
  for (int32_t i = 0; i < kExcelFunctionCount; ++i) {
    const TExcelFunctions& f = ExcelFunctionTable[i];
    EXPECT_EQ(f.Id, i);
    EXPECT_LE(f.Min, f.Max) << U8(f.Name);
    EXPECT_TRUE(names.insert(f.Name).second) << "duplicate name " << U8(f.Name);
    if (!f.Macro) ++usable;
  }
  // The 246 worksheet functions and DATEDIF, DATESTRING, NUMBERSTRING,
  // USDOLLAR, GETPIVOTDATA, ASC, DBCS and the byte-string functions FINDB,
  // SEARCHB, REPLACEB, LEFTB, RIGHTB, MIDB and LENB, which worksheets use
  // too (their text must encode again).
  EXPECT_EQ(usable, 260);
  EXPECT_EQ(FindExcelFunction(u"SUM"), 4);
  EXPECT_EQ(FindExcelFunction(u"ISHYPERLINK"), 380);
  EXPECT_EQ(FindExcelFunction(u"GET.CELL"), 185);
  EXPECT_EQ(FindExcelFunction(u"sum"), -1);  // names are compared upper-case
  EXPECT_EQ(FindExcelFunction(u"NOSUCH"), -1);
  EXPECT_EQ(ExcelFunctionById(381), nullptr);
  EXPECT_EQ(ExcelFunctionById(-1), nullptr);
}

TEST(ExcelFunctions, RowsThatDecideEncoding) {
  struct TCase {
    std::u16string_view Name;
    uint8_t Min, Max;
    std::string Classes;  // classes of the first arguments: R, V, A
    uint8_t Return;
    bool Volatile;
  };
  const TCase cases[] = {
      {u"COUNT", 1, 99, "RRR", kPtgClassValue, false},  {u"SUM", 1, 99, "RRR", kPtgClassValue, false},
      {u"IF", 2, 3, "VRR", kPtgClassRef, false},         {u"PI", 0, 0, "", kPtgClassValue, false},
      {u"ROUND", 2, 2, "VV", kPtgClassValue, false},     {u"INDEX", 2, 4, "RVVV", kPtgClassRef, false},
      {u"VLOOKUP", 3, 4, "VRRV", kPtgClassValue, false}, {u"MMULT", 2, 2, "AA", kPtgClassArray, false},
      {u"SUMPRODUCT", 1, 99, "AAA", kPtgClassValue, false}, {u"OFFSET", 3, 5, "RVVVV", kPtgClassRef, true},
      {u"NOW", 0, 0, "", kPtgClassValue, true},          {u"FIXED", 1, 3, "VVV", kPtgClassValue, false},
      {u"DATEDIF", 3, 3, "VVV", kPtgClassValue, false},  {u"SUMIF", 2, 3, "RVR", kPtgClassValue, false},
  };
  for (const TCase& c : cases) {
    const TExcelFunctions* f = ExcelFunctionById(FindExcelFunction(c.Name));
    ASSERT_NE(f, nullptr) << U8(c.Name);
    EXPECT_EQ(f->Min, c.Min) << U8(c.Name);
    EXPECT_EQ(f->Max, c.Max) << U8(c.Name);
    EXPECT_EQ(f->ReturnClass, c.Return) << U8(c.Name);
    EXPECT_EQ(f->Volatile, c.Volatile) << U8(c.Name);
    for (size_t i = 0; i < c.Classes.size(); ++i) {
      const uint8_t want = c.Classes[i] == 'R' ? kPtgClassRef : c.Classes[i] == 'A' ? kPtgClassArray : kPtgClassValue;
      EXPECT_EQ(f->ClassOfArg(static_cast<int32_t>(i)), want) << U8(c.Name) << " argument " << i;
    }
  }
  // Arguments after the last given one repeat its class.
  EXPECT_EQ(ExcelFunctionTable[4].ClassOfArg(29), kPtgClassRef);
  EXPECT_TRUE(ExcelFunctionTable[185].Macro);   // GET.CELL
  EXPECT_EQ(ExcelFunctionTable[202].Name, u"202");
  // The BIFF names of functions that other programs rename (JIS, DOLLAR, HYPGEOM.DIST).
  EXPECT_EQ(ExcelFunctionTable[215].Name, u"DBCS");
  EXPECT_EQ(ExcelFunctionTable[204].Name, u"USDOLLAR");
  EXPECT_EQ(ExcelFunctionTable[289].Name, u"HYPGEOMDIST");
  EXPECT_EQ(ExcelFunctionTable[255].Name, u"255");
}

TEST(ExcelFunctions, AgreesWithXlwt) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const test::TCommandResult r = test::RunPython(
      "import xlwt.ExcelMagic as m\n"
      "for k, v in sorted(m.all_funcs_by_name.items()):\n"
      "    print(k, v[0], v[1], v[2])\n");
  ASSERT_EQ(r.ExitCode, 0);
  // Differences from xlwt's table, each with its reason.
  test::TKnownDifferences known("tests/biff/xlwt-function-known-differences.tsv", 1);
  int32_t compared = 0, addIns = 0, open = 0;
  std::ostringstream differences;
  for (const std::string& line : test::SplitLines(r.Output)) {
    std::istringstream in(line);
    std::string name;
    int id = 0, min = 0, max = 0;
    if (!(in >> name >> id >> min >> max)) continue;
    if (id < 0) {
      // Add-in functions (Analysis ToolPak): no number of their own; formulas
      // call them by name through function 255.
      EXPECT_EQ(FindExcelFunction(U16(name)), -1) << name;
      ++addIns;
      continue;
    }
    ASSERT_LT(id, kExcelFunctionCount) << name;
    const TExcelFunctions& f = ExcelFunctionTable[id];
    ++compared;
    EXPECT_EQ(U8(f.Name), name) << "function number " << id;
    EXPECT_FALSE(f.Macro) << name;
    const bool openEnded = max >= 30 && f.Max == 99;
    if (openEnded) ++open;
    if (f.Min != min || (f.Max != max && !openEnded)) {
      differences << name << " ours " << int(f.Min) << "-" << int(f.Max) << " xlwt " << min << "-" << max << "\n";
      EXPECT_TRUE(known.Has(name)) << name << ": ours " << int(f.Min) << "-" << int(f.Max) << ", xlwt " << min
                                     << "-" << max;
    }
    // Fixed and variable forms are what the encoder decides by: they must agree.
    EXPECT_EQ(f.IsFixed(), min == max) << name;
  }
  EXPECT_EQ(compared, 247);  // xlwt lists 247 numbered functions
  EXPECT_EQ(addIns, 93);
  std::cout << "[ xlwt    ] " << compared << " numbered functions compared, " << open
            << " open-ended (xlwt 30, ours 99), differences:\n"
            << differences.str();
  known.ExpectAllMet();
}

}  // namespace
}  // namespace xls
