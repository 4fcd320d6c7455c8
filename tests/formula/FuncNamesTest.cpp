#include <gtest/gtest.h>

#include <set>

#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "platform/Unicode.h"
#include "workbook/formula/XLSExcelFuncNames.h"

namespace xls {
namespace {

TEST(FuncNames, CountsOfTheReviewedTable) {
  const auto rows = XLSFuncRows();
  ASSERT_EQ(rows.size(), 330u);
  EXPECT_EQ(XLSFuncArgRows().size(), 320u);
  EXPECT_EQ(XLSExcelFuncNames().Count(), 876);
  int fixed = 0;
  for (const TXc12FuncData& row : rows) fixed += row.Min == row.Max;
  EXPECT_EQ(fixed, 216);
  EXPECT_EQ(static_cast<int>(rows.size()) - fixed, 114);
  // Every argument-class row belongs to a function, and every id has at
  // most one.
  std::set<int32_t> ids;
  for (const TXLSExcelFuncArgs& args : XLSFuncArgRows()) {
    EXPECT_NE(XLSExcelFuncNames().Items(args.FuncId), nullptr) << args.FuncId;
    EXPECT_TRUE(ids.insert(args.FuncId).second) << args.FuncId;
    const int32_t listed = args.ArgCount == 255 ? 0 : args.ArgCount;
    for (int32_t i = listed; i < 11; ++i) EXPECT_EQ(args.Args[i], xefatNone) << args.FuncId;
  }
}

TEST(FuncNames, LookupsByNameAndId) {
  const auto& names = XLSExcelFuncNames();
  for (const char16_t* sum : {u"SUM", u"sum", u"SuM"}) EXPECT_EQ(names.FindId(sum), 4);
  EXPECT_EQ(names.FindId(u"STDEV.S"), 819);
  EXPECT_EQ(names.FindId(u"_xlfn.STDEV.S"), -1);
  EXPECT_EQ(names.FindId(u"CHISQ.INV.RT"), 806);
  EXPECT_EQ(names.FindId(u"NOSUCHFUNCTION"), -1);
  EXPECT_EQ(names.FindName(4), u"SUM");
  EXPECT_EQ(names.FindName(55), u"");
  EXPECT_EQ(names.Items(55), nullptr);
  EXPECT_THROW(names.FindName(876), EListError);
  EXPECT_THROW(names.Items(-1), EListError);
}

TEST(FuncNames, ArgumentCounts) {
  const auto& names = XLSExcelFuncNames();
  EXPECT_TRUE(names.FixedArgs(19));
  EXPECT_EQ(names.ArgCount(19), 0);
  EXPECT_FALSE(names.FixedArgs(1));
  int32_t min = 0, max = 0;
  EXPECT_FALSE(names.ArgCount(1, min, max));
  EXPECT_EQ(min, 2);
  EXPECT_EQ(max, 3);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { names.ArgCount(55); }), "Unknown function id \"55\"");
  EXPECT_THROW(names.FixedArgs(900), EXLSException);
  // The counts the evaluator accepts as they stand, with T.DIST and
  // LOGNORM.DIST taking all their arguments.
  struct TCase {
    int32_t Id, Min, Max;
  };
  for (const TCase& c : {TCase{168, 1, 254}, TCase{220, 1, 254}, TCase{247, 1, 254}, TCase{346, 2, 2},
                         TCase{818, 3, 254}, TCase{802, 3, 3}, TCase{814, 4, 4}}) {
    names.ArgCount(c.Id, min, max);
    EXPECT_EQ(min, c.Min) << c.Id;
    EXPECT_EQ(max, c.Max) << c.Id;
  }
}

TEST(FuncNames, KindsAndArgumentClasses) {
  const auto& names = XLSExcelFuncNames();
  EXPECT_EQ(names.Items(164)->Type_, xeftArray);
  EXPECT_EQ(names.Items(165)->Type_, xeftNormal);
  int arrays = 0;
  for (const TXc12FuncData& row : XLSFuncRows()) arrays += row.Type_ == xeftArray;
  EXPECT_EQ(arrays, 1);
  ASSERT_NE(names.Items(868)->Args, nullptr);
  EXPECT_EQ(names.Items(868)->Args->ArgCount, 7);
  EXPECT_EQ(names.Items(869)->Args, nullptr);
  const TXLSExcelFuncArgs* ifArgs = names.Items(1)->Args;
  ASSERT_NE(ifArgs, nullptr);
  EXPECT_EQ(ifArgs->Result, xefatValue);
  EXPECT_EQ(ifArgs->Args[0], xefatValue);
  EXPECT_EQ(ifArgs->Args[1], xefatRef);
  EXPECT_EQ(ifArgs->Args[2], xefatRef);
  EXPECT_EQ(names.Items(4)->Args->ArgCount, 255);
  EXPECT_EQ(names.Items(346)->Args->Args[0], xefatRange);
}

TEST(FuncNames, FilePrefixOfNewerFunctions) {
  const auto& names = XLSExcelFuncNames();
  std::vector<std::u16string> prefixed;
  for (const TXc12FuncData& row : XLSFuncRows())
    if (names.NeedsFilePrefix(row.Id)) prefixed.emplace_back(row.Name);
  EXPECT_EQ(prefixed.size(), 60u);
  for (const char16_t* name : {u"STDEV.S", u"AGGREGATE", u"T.DIST", u"CHISQ.INV.RT", u"NETWORKDAYS.INTL"})
    EXPECT_TRUE(names.NeedsFilePrefix(names.FindId(name))) << U8(name);
  for (const char16_t* name : {u"SUM", u"IFERROR", u"SUMIFS", u"COUNTIFS", u"AVERAGEIF", u"EDATE", u"ERFC",
                               u"WORKDAY", u"NETWORKDAYS", u"XNPV"})
    EXPECT_FALSE(names.NeedsFilePrefix(names.FindId(name))) << U8(name);
}

// Which arguments take arrays in any formula, and which value arguments
// read one value even from an array: (function, argument, expected).
TEST(FuncNames, ArgumentsThatTakeArrays) {
  const auto& names = XLSExcelFuncNames();
  struct TCase {
    const char16_t* Name;
    int32_t Index;
    bool Array;
  };
  for (const TCase& c : std::vector<TCase>{{u"SUMPRODUCT", 0, true},
                                           {u"SUMPRODUCT", 29, true},
                                           {u"MODE", 7, true},
                                           {u"LOOKUP", 0, false},
                                           {u"LOOKUP", 1, true},
                                           {u"LOOKUP", 2, true},
                                           {u"LOOKUP", 3, false},
                                           {u"INDEX", 0, true},
                                           {u"INDEX", 1, false},
                                           {u"FORECAST", 0, false},
                                           {u"FORECAST", 2, true},
                                           {u"TREND", 2, true},
                                           {u"TREND", 3, false},
                                           {u"FREQUENCY", 1, true},
                                           {u"SUM", 0, false},
                                           {u"MATCH", 1, false},
                                           {u"SUMPRODUCT", -1, false}})
    EXPECT_EQ(names.ArrayArg(names.FindId(c.Name), c.Index), c.Array) << U8(c.Name) << " " << c.Index;
  EXPECT_TRUE(names.HasArrayArgs(names.FindId(u"MMULT")));
  EXPECT_FALSE(names.HasArrayArgs(names.FindId(u"SUM")));
  EXPECT_FALSE(names.ArrayArg(-1, 0));
  EXPECT_FALSE(names.ArrayArg(XLS_FUNC_MAXID + 1, 0));
  EXPECT_TRUE(names.SingleValueArg(names.FindId(u"TYPE"), 0));
  EXPECT_TRUE(names.SingleValueArg(names.FindId(u"INDEX"), 3));
  EXPECT_FALSE(names.SingleValueArg(names.FindId(u"INDEX"), 0));
  EXPECT_FALSE(names.SingleValueArg(names.FindId(u"ABS"), 0));
}

}  // namespace
}  // namespace xls
