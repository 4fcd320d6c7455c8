// The date and time functions: formula text compiled and evaluated through
// the formula service over a small workbook.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "platform/Clock.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFuncDate.h"
#include "workbook/model/Xc12DataWorkbook.h"

namespace xls {
namespace {

// Serials of the 1900 system used below.
//   45292 1 Jan 2024 (Monday)    45351 29 Feb 2024    45429 17 May 2024 (Friday)
//   45658 1 Jan 2025             2958465 31 Dec 9999
// Sheet1: B1 the text "2024-05-17", B2 17 May 2024, B3 a holiday list
// (B3:B5: 20 May 2024, empty, 20 May 2024 again), C1 "x", C2 #N/A.
struct TDateFunctions : test::TFormulaCaseFixture {
  TDateFunctions() {
    Book.Str(u"B1", u"2024-05-17");
    Book.Num(u"B2", 45429);
    Book.Num(u"B3", 45432);
    Book.Num(u"B5", 45432);
    Book.Str(u"C1", u"x");
    Book.Err(u"C2", errNA);
  }
  double Number(const char16_t* AFormula) {
    const std::string text = Eval(AFormula);
    return std::stod(text);
  }
};

TEST_F(TDateFunctions, DateBuildsSerialsOfThe1900System) {
  Check({
      {u"DATE(1900,1,1)", u"F1", "1"},
      // The 29 February 1900 of the system, and 1 March after it.
      {u"DATE(1900,2,29)", u"F1", "60"},
      {u"DATE(1900,3,1)", u"F1", "61"},
      {u"DATE(1900,1,0)", u"F1", "0"},
      {u"DATE(1900,1,-1)", u"F1", "#NUM!"},
      {u"DATE(2024,5,17)", u"F1", "45429"},
      // Months and days out of range carry over, both ways.
      {u"DATE(2024,13,1)", u"F1", "45658"},
      {u"DATE(2024,3,0)", u"F1", "45351"},
      {u"DATE(2025,-10,29)", u"F1", "45351"},
      {u"DATE(2024,1,60)", u"F1", "45351"},
      // Years 0 to 1899 count from 1900.
      {u"DATE(124,1,1)", u"F1", "45292"},
      {u"DATE(0,1,1)", u"F1", "1"},
      {u"DATE(2024.9,1.9,1.9)", u"F1", "45292"},
      {u"DATE(\"2024\",1,1)", u"F1", "45292"},
      {u"DATE(9999,12,31)", u"F1", "2958465"},
      {u"DATE(9999,12,32)", u"F1", "#NUM!"},
      {u"DATE(10000,1,1)", u"F1", "#NUM!"},
      {u"DATE(-1,1,1)", u"F1", "#NUM!"},
      {u"DATE(2024,1E9,1)", u"F1", "#NUM!"},
      {u"DATE(2024,1,-1E300)", u"F1", "#NUM!"},
      {u"DATE(C1,1,1)", u"F1", "#VALUE!"},
      {u"DATE(2024,C2,1)", u"F1", "#N/A"},
  });
}

TEST_F(TDateFunctions, TimeIsTheFractionOfTheDay) {
  Check({
      {u"TIME(14,30,0)=14.5/24", u"F1", "TRUE"},
      {u"TIME(12,0,0)", u"F1", "0.5"},
      // Parts carry over; whole days are dropped.
      {u"TIME(25,0,0)=1/24", u"F1", "TRUE"},
      {u"TIME(0,90,0)=1.5/24", u"F1", "TRUE"},
      {u"TIME(1,-1,0)=59/1440", u"F1", "TRUE"},
      {u"TIME(24,0,0)", u"F1", "0"},
      {u"TIME(0,0,32767)=32767/86400", u"F1", "TRUE"},
      {u"TIME(0,0,32768)", u"F1", "#NUM!"},
      {u"TIME(0,-1,0)", u"F1", "#NUM!"},
      {u"TIME(-1,0,0)", u"F1", "#NUM!"},
      {u"TIME(32768,0,0)", u"F1", "#NUM!"},
      {u"TIME(0,0,-1E300)", u"F1", "#NUM!"},
      {u"TIME(C1,0,0)", u"F1", "#VALUE!"},
  });
}

TEST_F(TDateFunctions, PartsOfASerial) {
  Check({
      {u"YEAR(45429)", u"F1", "2024"},
      {u"MONTH(45429)", u"F1", "5"},
      {u"DAY(45429.99)", u"F1", "17"},
      // The first days of the system, its 29 February 1900 and day 0.
      {u"YEAR(1)", u"F1", "1900"},
      {u"MONTH(1)", u"F1", "1"},
      {u"DAY(1)", u"F1", "1"},
      {u"DAY(59)", u"F1", "28"},
      {u"DAY(60)", u"F1", "29"},
      {u"MONTH(60)", u"F1", "2"},
      {u"DAY(61)", u"F1", "1"},
      {u"DAY(0)", u"F1", "0"},
      {u"MONTH(0)", u"F1", "1"},
      {u"YEAR(0)", u"F1", "1900"},
      {u"YEAR(2958465)", u"F1", "9999"},
      {u"YEAR(2958466)", u"F1", "#NUM!"},
      {u"YEAR(-1)", u"F1", "#NUM!"},
      {u"DAY(1E9)", u"F1", "#NUM!"},
      {u"HOUR(-0.5)", u"F1", "#NUM!"},
      // A date text, written in or in a cell.
      {u"YEAR(\"2024-05-17\")", u"F1", "2024"},
      {u"MONTH(B1)", u"F1", "5"},
      {u"YEAR(\"abc\")", u"F1", "#VALUE!"},
      {u"DAY(C2)", u"F1", "#N/A"},
      // The time of day to the nearest millisecond; hours and minutes are
      // whole, seconds rounded within their minute.
      {u"HOUR(0.75)", u"F1", "18"},
      {u"MINUTE(0.5+1/1440)", u"F1", "1"},
      {u"SECOND(59.4/86400)", u"F1", "59"},
      {u"SECOND(59.6/86400)", u"F1", "0"},
      {u"SECOND(8.999/86400)", u"F1", "9"},
      {u"HOUR(TIME(10,59,59)+0.6/86400)", u"F1", "10"},
      {u"MINUTE(59.6/86400)", u"F1", "0"},
      {u"MINUTE(59.9996/86400)", u"F1", "1"},
      {u"HOUR(0.9999999)", u"F1", "23"},
      {u"HOUR(0.999999999)", u"F1", "0"},
      {u"HOUR(\"17:20:00\")", u"F1", "17"},
      {u"SECOND(45429+TIME(10,11,12))", u"F1", "12"},
  });
}

TEST_F(TDateFunctions, WeekdayReturnTypes) {
  // 19 May 2024 is a Sunday, 17 May a Friday.
  Check({
      {u"WEEKDAY(45431)", u"F1", "1"},
      {u"WEEKDAY(45431,1)", u"F1", "1"},
      {u"WEEKDAY(45431,2)", u"F1", "7"},
      {u"WEEKDAY(45431,3)", u"F1", "6"},
      {u"WEEKDAY(45429,3)", u"F1", "4"},
      {u"WEEKDAY(45431,11)", u"F1", "7"},
      {u"WEEKDAY(45431,12)", u"F1", "6"},
      {u"WEEKDAY(45431,16)", u"F1", "2"},
      {u"WEEKDAY(45431,17)", u"F1", "1"},
      {u"WEEKDAY(45429,16)", u"F1", "7"},
      {u"WEEKDAY(\"2024-05-19\",2)", u"F1", "7"},
      // The weekdays run on without a gap through 29 February 1900:
      // serial 1 is a Sunday.
      {u"WEEKDAY(1)", u"F1", "1"},
      {u"WEEKDAY(61)", u"F1", "5"},
      {u"WEEKDAY(45431,0)", u"F1", "#NUM!"},
      {u"WEEKDAY(45431,4)", u"F1", "#NUM!"},
      {u"WEEKDAY(45431,9)", u"F1", "#NUM!"},
      {u"WEEKDAY(-1)", u"F1", "#NUM!"},
  });
}

TEST_F(TDateFunctions, WeekNumCountsWeeksFromTheWeekOfJanuaryFirst) {
  // 1 January 2024 (45292) is a Monday, 7 January (45298) a Sunday;
  // 9 March 2012 is 40977; 1 January 2021 (44197) a Friday; 30 December
  // 2024 (45656) a Monday.
  Check({
      {u"WEEKNUM(45292)", u"F1", "1"},
      {u"WEEKNUM(45298)", u"F1", "2"},
      {u"WEEKNUM(45298,2)", u"F1", "1"},
      {u"WEEKNUM(45298,11)", u"F1", "1"},
      {u"WEEKNUM(45298,12)", u"F1", "2"},
      {u"WEEKNUM(45298,17)", u"F1", "2"},
      {u"WEEKNUM(40977)", u"F1", "10"},
      {u"WEEKNUM(40977,2)", u"F1", "11"},
      {u"WEEKNUM(\"2024-01-07\")", u"F1", "2"},
      // ISO weeks: the week of the year's first Thursday is week 1.
      {u"WEEKNUM(44197,21)", u"F1", "53"},
      {u"WEEKNUM(45292,21)", u"F1", "1"},
      {u"WEEKNUM(45656,21)", u"F1", "1"},
      {u"WEEKNUM(45656)", u"F1", "53"},
      // Serial 1 is a Sunday in the 1900 system.
      {u"WEEKNUM(7)", u"F1", "1"},
      {u"WEEKNUM(8)", u"F1", "2"},
      {u"WEEKNUM(45292,3)", u"F1", "#NUM!"},
      {u"WEEKNUM(45292,22)", u"F1", "#NUM!"},
      {u"WEEKNUM(-1)", u"F1", "#NUM!"},
      {u"WEEKNUM(C1)", u"F1", "#VALUE!"},
      {u"WEEKNUM(C2,2)", u"F1", "#N/A"},
  });
}

TEST_F(TDateFunctions, DateValueAndTimeValue) {
  Check({
      {u"DATEVALUE(\"2024-05-17\")", u"F1", "45429"},
      // The invariant settings read month, day, year.
      {u"DATEVALUE(\"5/17/2024\")", u"F1", "45429"},
      {u"DATEVALUE(\"2024-05-17 10:30\")", u"F1", "45429"},
      {u"DATEVALUE(B1)", u"F1", "45429"},
      {u"DATEVALUE(\"1900-01-01\")", u"F1", "1"},
      {u"DATEVALUE(\"1900-03-01\")", u"F1", "61"},
      {u"DATEVALUE(\"\")", u"F1", "#VALUE!"},
      {u"DATEVALUE(\"x\")", u"F1", "#VALUE!"},
      {u"DATEVALUE(\"2/30/2024\")", u"F1", "#VALUE!"},
      // A number is no date text.
      {u"DATEVALUE(45429)", u"F1", "#VALUE!"},
      {u"DATEVALUE(B2)", u"F1", "#VALUE!"},
      {u"DATEVALUE(C2)", u"F1", "#N/A"},
      {u"TIMEVALUE(\"12:00\")", u"F1", "0.5"},
      {u"TIMEVALUE(\"6:00 PM\")", u"F1", "0.75"},
      {u"TIMEVALUE(\"2024-05-17 06:00\")", u"F1", "0.25"},
      {u"TIMEVALUE(\"2024-05-17\")", u"F1", "0"},
      {u"TIMEVALUE(\"\")", u"F1", "#VALUE!"},
  });
}

// Time texts as users type them: an hour with AM or PM and no minutes, and
// more hours than a day has (TIMEVALUE keeps the fraction of the day, VALUE
// the whole days too). Minutes or seconds of 60, an hour of 0 or above 12
// with AM or PM, and letters that are no AM or PM stay no time.
struct TTimeText {
  const char16_t* Text;
  const char* TimeValue;
  const char* Value;
};
constexpr TTimeText kTimeTexts[] = {
    {u"4PM", "0.6666666666666666", "0.6666666666666666"},
    {u"4 PM", "0.6666666666666666", "0.6666666666666666"},
    {u"4 am", "0.16666666666666666", "0.16666666666666666"},
    {u"12PM", "0.5", "0.5"},
    {u"12 AM", "0", "0"},
    {u"4:30PM", "0.6875", "0.6875"},
    {u"24:00", "0", "1"},
    {u"24:00:00", "0", "1"},
    {u"25:00", "0.041666666666666664", "1.0416666666666667"},
    {u"48:30", "0.020833333333333332", "2.0208333333333335"},
    {u"9999:00", "0.625", "416.625"},
    {u"13PM", "#VALUE!", "#VALUE!"},
    {u"0PM", "#VALUE!", "#VALUE!"},
    {u"4P", "#VALUE!", "#VALUE!"},
    {u"4 A.M.", "#VALUE!", "#VALUE!"},
    {u"24:60", "#VALUE!", "#VALUE!"},
    {u"1:30:90", "#VALUE!", "#VALUE!"},
};

TEST_F(TDateFunctions, TimeTexts) {
  for (const TTimeText& c : kTimeTexts) {
    const std::u16string text = u"\"" + std::u16string(c.Text) + u"\")";
    EXPECT_EQ(Eval((u"TIMEVALUE(" + text).c_str()), c.TimeValue) << U8(c.Text);
    EXPECT_EQ(Eval((u"VALUE(" + text).c_str()), c.Value) << U8(c.Text);
  }
}

// Gnumeric reads the same texts the same way (ssconvert recalculates them).
TEST_F(TDateFunctions, TimeTextsAgreeWithGnumeric) {
  XLS_REQUIRE_GNUMERIC();
  const std::filesystem::path dir = test::MakeTempDir("time-texts");
  std::vector<std::string> ours;
  {
    std::ofstream csv(dir / "texts.csv");
    for (const TTimeText& c : kTimeTexts)
      for (const char* f : {"TIMEVALUE", "VALUE"}) {
        // Times 1 drops the time format Gnumeric gives the result.
        csv << "\"=" << f << "(\"\"" << U8(c.Text) << "\"\")*1\"\n";
        const std::string call = std::string(f) + "(\"" + U8(c.Text) + "\")";
        ours.push_back(call + " " + Eval(U16(call).c_str()));
      }
  }
  XLS_ASSERT_CONVERTED(test::RecalcWithGnumeric(dir / "texts.csv", dir / "values.csv"));
  std::ifstream in(dir / "values.csv");
  std::string line;
  for (const std::string& expected : ours) {
    ASSERT_TRUE(std::getline(in, line)) << expected;
    const std::string value = expected.substr(expected.rfind(' ') + 1);
    if (value.front() == '#') {
      EXPECT_EQ(line, value) << expected;
    } else {
      EXPECT_NEAR(std::stod(line), std::stod(value), 1e-12 * std::max(1.0, std::stod(value))) << expected;
    }
  }
}

TEST_F(TDateFunctions, MovingByMonths) {
  Check({
      // The day of the month, at most the last of the target month.
      {u"EDATE(DATE(2024,1,31),1)", u"F1", "45351"},
      {u"EDATE(DATE(2024,3,31),-1)", u"F1", "45351"},
      {u"EDATE(DATE(2024,5,17),-12)", u"F1", "45063"},
      {u"EDATE(45429.75,0)", u"F1", "45429"},
      {u"EDATE(45429,1.9)", u"F1", "45460"},
      {u"EOMONTH(DATE(2024,1,15),1)", u"F1", "45351"},
      {u"EOMONTH(DATE(2024,1,15),-1)", u"F1", "45291"},
      {u"EOMONTH(B1,0)", u"F1", "45443"},
      {u"EDATE(DATE(9999,12,1),1)", u"F1", "#NUM!"},
      {u"EOMONTH(1,-1)", u"F1", "#NUM!"},
      {u"EDATE(-1,1)", u"F1", "#NUM!"},
      {u"EDATE(1E9,1)", u"F1", "#NUM!"},
      {u"EDATE(45429,1E9)", u"F1", "#NUM!"},
      {u"EDATE(C1,1)", u"F1", "#VALUE!"},
  });
}

TEST_F(TDateFunctions, Days360) {
  Check({
      // US method: a start on the last of its month counts as the 30th.
      {u"DAYS360(DATE(2024,1,31),DATE(2024,3,1))", u"F1", "31"},
      // The end on the last of its month: the 30th when the start counts
      // as the 30th or later, the 1st of the next month otherwise.
      {u"DAYS360(DATE(2023,2,28),DATE(2023,3,31))", u"F1", "30"},
      {u"DAYS360(DATE(2023,2,27),DATE(2023,3,31))", u"F1", "34"},
      {u"DAYS360(DATE(2024,3,1),DATE(2024,1,31))", u"F1", "-30"},
      {u"DAYS360(DATE(2023,12,15),DATE(2024,12,31))", u"F1", "376"},
      // European method: only a 31st becomes the 30th.
      {u"DAYS360(DATE(2023,2,28),DATE(2023,3,31),TRUE)", u"F1", "32"},
      {u"DAYS360(DATE(2024,1,31),DATE(2024,3,31),TRUE)", u"F1", "60"},
      {u"DAYS360(DATE(2024,1,1),DATE(2024,2,1),)", u"F1", "30"},
      {u"DAYS360(-1,1)", u"F1", "#NUM!"},
      {u"DAYS360(1,C1)", u"F1", "#VALUE!"},
      {u"DAYS360(1)", u"F1", "#VALUE!"},
  });
}

TEST_F(TDateFunctions, Yearfrac) {
  Check({
      {u"YEARFRAC(45429,45429)", u"F1", "0"},
      {u"YEARFRAC(45429,45429,1)", u"F1", "0"},
      {u"YEARFRAC(DATE(2024,7,1),DATE(2024,1,1),1)=YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),1)", u"F1", "TRUE"},
      // Actual/actual: a leap year within one year, else the average year.
      {u"YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),1)=182/366", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2023,1,1),DATE(2024,7,1),1)=547/365.5", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2023,3,1),DATE(2023,9,1),1)=184/365", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2023,3,1),DATE(2024,3,1),1)=366/366", u"F1", "TRUE"},
      // US 30/360: a 31st start is the 30th; the last of February too.
      {u"YEARFRAC(DATE(2024,1,31),DATE(2024,2,28))=28/360", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2023,2,28),DATE(2023,3,31),0)=31/360", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2023,1,30),DATE(2023,3,31),0)=60/360", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),2)=182/360", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2024,1,1),DATE(2024,7,1),3)=182/365", u"F1", "TRUE"},
      {u"YEARFRAC(DATE(2024,1,31),DATE(2024,3,31),4)=60/360", u"F1", "TRUE"},
      {u"YEARFRAC(45429.9,45430.1,3)=1/365", u"F1", "TRUE"},
      {u"YEARFRAC(1,2,5)", u"F1", "#NUM!"},
      {u"YEARFRAC(1,2,-1)", u"F1", "#NUM!"},
      {u"YEARFRAC(-1,2)", u"F1", "#NUM!"},
      {u"YEARFRAC(1,C1)", u"F1", "#VALUE!"},
  });
}

TEST_F(TDateFunctions, NetworkdaysCountsWorkingDays) {
  // May 2024 starts on a Wednesday: 31 days, 8 of them Saturdays and
  // Sundays.
  Check({
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31))", u"F1", "23"},
      {u"NETWORKDAYS(DATE(2024,5,31),DATE(2024,5,1))", u"F1", "-23"},
      {u"NETWORKDAYS(45431,45431)", u"F1", "0"},
      // A holiday counts once, and only on a working day in the span.
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31),B3:B5)", u"F1", "22"},
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31),{45432,45431,45432,45000})", u"F1", "22"},
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31),45432)", u"F1", "22"},
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31),B1)", u"F1", "#VALUE!"},
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31),C2)", u"F1", "#N/A"},
      {u"NETWORKDAYS(DATE(2024,5,1),DATE(2024,5,31),-1)", u"F1", "#NUM!"},
      {u"NETWORKDAYS(-1,45431)", u"F1", "#NUM!"},
      {u"NETWORKDAYS(1,1E9)", u"F1", "#NUM!"},
      {u"NETWORKDAYS(1,2958465)", u"F1", "2113190"},
      // Other weekends: numbers and texts from Monday to Sunday.
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31))", u"F1", "23"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),1)", u"F1", "23"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),11)", u"F1", "27"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),7)", u"F1", "22"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),2)", u"F1", "23"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"0000011\")", u"F1", "23"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"0000000\")", u"F1", "31"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"1000000\",B3:B5)", u"F1", "27"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"0100000\",B3:B5)", u"F1", "26"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),,B3:B5)", u"F1", "22"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"1111111\")", u"F1", "#VALUE!"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"000001\")", u"F1", "#VALUE!"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),\"00000x1\")", u"F1", "#VALUE!"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),8)", u"F1", "#NUM!"},
      {u"NETWORKDAYS.INTL(DATE(2024,5,1),DATE(2024,5,31),18)", u"F1", "#NUM!"},
  });
}

TEST_F(TDateFunctions, WorkdayStepsOverWeekendsAndHolidays) {
  Check({
      {u"WORKDAY(45429,1)", u"F1", "45432"},
      {u"WORKDAY(45429,-5)", u"F1", "45422"},
      {u"WORKDAY(45429,0)", u"F1", "45429"},
      {u"WORKDAY(45431,0)", u"F1", "45431"},
      {u"WORKDAY(45431,1)", u"F1", "45432"},
      {u"WORKDAY(45431,-1)", u"F1", "45429"},
      {u"WORKDAY(45429,1.9)", u"F1", "45432"},
      {u"WORKDAY(45429,1,B3:B5)", u"F1", "45433"},
      {u"WORKDAY(45433,-1,B3:B5)", u"F1", "45429"},
      {u"WORKDAY(45429,1,C2)", u"F1", "#N/A"},
      {u"WORKDAY(45429,1,{\"2024-05-20\",\"5/21/2024\"})", u"F1", "45434"},
      {u"WORKDAY(45429,1,{\"x\"})", u"F1", "#VALUE!"},
      {u"WORKDAY(45429,1,B1)", u"F1", "#VALUE!"},
      {u"WORKDAY.INTL(45429,1,7)", u"F1", "45431"},
      {u"WORKDAY.INTL(45429,1,\"0000110\")", u"F1", "45431"},
      {u"WORKDAY.INTL(45429,1,\"0000000\",B3:B5)", u"F1", "45430"},
      {u"WORKDAY.INTL(45429,1,\"1111111\")", u"F1", "#VALUE!"},
      {u"WORKDAY.INTL(45429,1,0)", u"F1", "#NUM!"},
      {u"WORKDAY.INTL(45429,1,,B3:B5)", u"F1", "45433"},
      {u"WORKDAY.INTL(45429,1,B6)", u"F1", "#VALUE!"},
      // Huge counts end outside the calendar at once.
      {u"WORKDAY(45429,1E9)", u"F1", "#NUM!"},
      {u"WORKDAY(45429,-1E9)", u"F1", "#NUM!"},
      {u"WORKDAY(45429,1E300)", u"F1", "#NUM!"},
      {u"WORKDAY(1,2113190)", u"F1", "2958465"},
      {u"WORKDAY(1,2113191)", u"F1", "#NUM!"},
      {u"WORKDAY(-1,1)", u"F1", "#NUM!"},
  });
}

// Stepping and counting by whole weeks agrees with walking day by day, for
// every weekend shape and holidays on and off working days.
TEST_F(TDateFunctions, WorkingDaysAgreeWithADayByDayWalk) {
  const std::vector<std::u16string> weekends = {u"1", u"3", u"7", u"11", u"17", u"\"0101010\"", u"\"0000000\""};
  const std::vector<int64_t> holidays = {45432, 45434, 45440, 45441, 45450, 45470};
  Book.Num(u"D1", 45432);
  Book.Num(u"D2", 45434);
  Book.Num(u"D3", 45440);
  Book.Num(u"D4", 45441);
  Book.Num(u"D5", 45450);
  Book.Num(u"D6", 45470);
  for (const std::u16string& weekend : weekends) {
    // The days off of this weekend, 0 Sunday .. 6 Saturday, by asking the
    // function for each day of one week alone.
    std::array<bool, 7> off{};
    for (int64_t day = 45431; day < 45438; ++day) {
      const std::u16string f = u"NETWORKDAYS.INTL(" + U16(std::to_string(day)) + u"," + U16(std::to_string(day)) +
                               u"," + weekend + u")";
      off[static_cast<size_t>((day + 6) % 7)] = Eval(f.c_str()) == "0";
    }
    const auto working = [&](int64_t ADay) {
      return !off[static_cast<size_t>((ADay + 6) % 7)] &&
             std::find(holidays.begin(), holidays.end(), ADay) == holidays.end();
    };
    const int64_t start = 45429;
    for (int64_t count = -40; count <= 40; ++count) {
      int64_t day = start;
      for (int64_t left = count > 0 ? count : -count; left > 0;) {
        day += count > 0 ? 1 : -1;
        if (working(day)) --left;
      }
      const std::u16string f =
          u"WORKDAY.INTL(" + U16(std::to_string(start)) + u"," + U16(std::to_string(count)) + u"," + weekend + u",D1:D6)";
      EXPECT_EQ(Eval(f.c_str()), std::to_string(day)) << U8(f);
    }
    for (int64_t end = start - 30; end <= start + 60; end += 7) {
      int64_t expected = 0;
      for (int64_t d = std::min(start, end); d <= std::max(start, end); ++d) expected += working(d) ? 1 : 0;
      if (end < start) expected = -expected;
      const std::u16string f =
          u"NETWORKDAYS.INTL(" + U16(std::to_string(start)) + u"," + U16(std::to_string(end)) + u"," + weekend + u",D1:D6)";
      EXPECT_EQ(Eval(f.c_str()), std::to_string(expected)) << U8(f);
    }
  }
}

// A long holiday list and a whole column of them are read once and
// searched, never walked per day.
TEST_F(TDateFunctions, LongHolidayLists) {
  for (int32_t i = 0; i < 100000; ++i) Book.Cells().StoreFloat(4, i, 0, 45432.0 + i);
  Book.Cells().CalcDimensions();
  Check({
      {u"NETWORKDAYS(45429,45438,E1:E100000)", u"F1", "1"},
      {u"NETWORKDAYS(45429,2958465,E:E)", u"F1", "2009311"},
      {u"NETWORKDAYS(45429,2958465,E1:E70000)", u"F1", "2030741"},
      {u"WORKDAY(45429,1,E:E)", u"F1", "145434"},
  });
}

TEST_F(TDateFunctions, NowAndTodayReadTheClock) {
  const double before = NowLocal();
  const double now = Number(u"NOW()");
  const double today = Number(u"TODAY()");
  const double after = NowLocal();
  EXPECT_LE(before - 1e-6, now);
  EXPECT_LE(now, after + 1e-6);
  EXPECT_EQ(today, std::floor(today));
  EXPECT_TRUE(today == std::floor(before) || today == std::floor(after)) << today;
}

TEST_F(TDateFunctions, The1904DateSystem) {
  Book.Manager.Workbook().WorkbookPr().SetDate1904(true);
  Check({
      {u"DATE(1904,1,1)", u"F1", "0"},
      {u"DATE(2024,5,17)", u"F1", "43967"},
      {u"DATE(1903,12,31)", u"F1", "#NUM!"},
      {u"YEAR(0)", u"F1", "1904"},
      {u"DAY(0)", u"F1", "1"},
      {u"DAY(43967)", u"F1", "17"},
      // 1 January 1904 was a Friday.
      {u"WEEKDAY(0)", u"F1", "6"},
      {u"WEEKNUM(0)", u"F1", "1"},
      {u"WEEKNUM(2,1)", u"F1", "2"},
      {u"DATEVALUE(\"2024-05-17\")", u"F1", "43967"},
      {u"YEAR(2957003)", u"F1", "9999"},
      {u"YEAR(2957004)", u"F1", "#NUM!"},
      {u"WORKDAY(43967,1)", u"F1", "43970"},
      {u"EOMONTH(43967,0)", u"F1", "43981"},
  });
  const double today = Number(u"TODAY()");
  EXPECT_NEAR(today, std::floor(NowLocal()) - 1462, 1.0);
}

TEST(DateCalendar, SerialsAndDatesRoundTrip) {
  for (bool date1904 : {false, true})
    for (int64_t serial = 0; serial <= MaxDateSerial(date1904); serial += 97) {
      int32_t y = 0, m = 0, d = 0;
      SerialToDate(serial, date1904, y, m, d);
      ASSERT_EQ(DateToSerialOf(y, m, d, date1904), serial) << serial << " " << y << "-" << m << "-" << d;
    }
}

}  // namespace
}  // namespace xls
