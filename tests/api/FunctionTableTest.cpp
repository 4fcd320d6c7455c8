// The one table of worksheet functions, which both the formula engine and
// the .xls formula encoder and decoder read: that the table is sound, and
// that every function with an implementation has a row in the form it is
// registered with (FunctionTableCorpusTest checks it on real formulas).

#include <gtest/gtest.h>

#include <set>

#include "platform/CaseMap.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/ExcelFunctions.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/XLSFunctionInfo.h"
#include "workbook/model/XLSUtils.h"

namespace xls {
namespace {

TEST(FunctionTable, RowsAreSound) {
  std::set<std::u16string> names;
  int32_t last = -1, fileRows = 0;
  for (const TXLSFunctionInfo& f : kXLSFunctions) {
    const std::string name = U8(f.Name);
    EXPECT_GT(f.Id, last) << name << ": ids ascend, each once";
    last = f.Id;
    EXPECT_TRUE(names.insert(AsciiUpperCase(f.Name)).second) << name << ": names differ ignoring case";
    EXPECT_TRUE(f.InEngine() || f.InFiles()) << name << ": a row for nobody";
    if (f.InEngine()) {
      EXPECT_LE(f.Min, f.Max) << name;
      EXPECT_LE(f.Max, XLS_FUNC_OPENARGS) << name;
      EXPECT_FALSE(f.Has(xffMacro)) << name << ": the engine runs no macro-sheet functions";
    } else {
      EXPECT_EQ(f.Max, -1) << name;
      EXPECT_EQ(std::string(f.Classes), "") << name;
      EXPECT_EQ(f.Flags & (xffMarksVolatile | xffFilePrefix | xffWholeArrays), 0) << name;
      EXPECT_EQ(f.ArrayArgs | f.OneValueArgs, 0) << name;
    }
    if (f.InFiles()) {
      ++fileRows;
      EXPECT_LT(f.Id, kExcelFunctionCount) << name;
      EXPECT_LE(f.FileMin, f.FileMax) << name;
      EXPECT_LE(f.FileMax, 99) << name;
      EXPECT_TRUE(f.FileReturn == 'R' || f.FileReturn == 'V' || f.FileReturn == 'A') << name;
      // The engine takes at least the calls the files carry.
      if (f.InEngine()) {
        EXPECT_LE(f.Min, f.FileMin) << name;
        EXPECT_GE(f.Max, f.FileMax == 99 ? XLS_FUNC_OPENARGS : f.FileMax) << name;
      }
    } else {
      EXPECT_EQ(f.FileMax, -1) << name;
      EXPECT_FALSE(f.Has(xffVolatile) || f.Has(xffMacro)) << name;
    }
    // Only functions newer than the .xls function list carry the prefix.
    if (f.Has(xffFilePrefix)) {
      EXPECT_FALSE(f.InFiles()) << name;
    }
  }
  EXPECT_EQ(fileRows, kExcelFunctionCount);
  EXPECT_EQ(last, XLS_FUNC_MAXID);
}

// The constants name the functions they say.
TEST(FunctionTable, IdConstantsNameTheirFunctions) {
  const auto& names = XLSExcelFuncNames();
  struct TCase {
    int32_t Id;
    const char16_t* Name;
  };
  for (const TCase& c : {TCase{kFuncIf, u"IF"}, TCase{kFuncSum, u"SUM"}, TCase{kFuncHLookup, u"HLOOKUP"},
                         TCase{kFuncSumXmY2, u"SUMXMY2"}, TCase{kFuncQuotient, u"QUOTIENT"},
                         TCase{kFuncAggregate, u"AGGREGATE"}, TCase{kFuncIsoCeiling, u"ISO.CEILING"},
                         TCase{kFuncWeekNum, u"WEEKNUM"}})
    EXPECT_EQ(names.FindName(c.Id), c.Name) << c.Id;
}

// An implementation without a row could never be reached, and one in the
// other form than its row's counts could never be called.
TEST(FunctionTable, EveryImplementationHasItsRow) {
  const TXLSFuncTable& impls = XLSFuncTable();
  int32_t implemented = 0;
  for (int32_t id = 0; id <= XLS_FUNC_MAXID; ++id) {
    const bool fixed = impls.Find(id, true) != nullptr;
    const bool var = impls.Find(id, false) != nullptr;
    if (!fixed && !var) continue;
    ++implemented;
    const TXc12FuncData* row = XLSExcelFuncNames().Items(id);
    ASSERT_NE(row, nullptr) << "implementation of id " << id << " without a row";
    EXPECT_EQ(fixed, row->Min == row->Max) << U8(row->Name);
  }
  EXPECT_GT(implemented, 300);
}

// The volatile flags: the engine's dispatch marks the functions of the
// date and clock family and RAND; files mark the functions whose result can
// change without a change of their arguments.
TEST(FunctionTable, VolatileFunctionsOfEachSide) {
  std::vector<std::u16string> engine, files;
  for (const TXLSFunctionInfo& f : kXLSFunctions) {
    if (XLSExcelFuncNames().MarksVolatile(f.Id)) engine.emplace_back(f.Name);
    if (const TExcelFunctions* file = ExcelFunctionById(f.Id); file && file->Volatile) files.emplace_back(f.Name);
  }
  EXPECT_EQ(engine, (std::vector<std::u16string>{u"RAND", u"DATE", u"TIME", u"DAY", u"MONTH", u"YEAR", u"HOUR",
                                                 u"MINUTE", u"SECOND", u"NOW", u"TODAY"}));
  EXPECT_EQ(files, (std::vector<std::u16string>{u"RAND", u"NOW", u"OFFSET", u"CELL", u"INDIRECT", u"TODAY",
                                                u"INFO"}));
}

}  // namespace
}  // namespace xls
