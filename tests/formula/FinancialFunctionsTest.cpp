// The financial functions: formula text compiled and evaluated through the
// formula service over a small workbook. Results that are not whole are
// rounded in the formula so that the table states them exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FormulaCaseFixture.h"
#include "workbook/formula/XLSFuncFinancial.h"

namespace xls {
namespace {

// Sheet1: A1:A6 the flows -70000, 12000, 15000, 18000, 21000, 26000;
// B1:B4 -10000, 3000, 4200, 6800; C1:C5 the flows -10000, 2750, 4250, 3250,
// 2750 and D1:D5 their dates (1 Jan 2008, 1 Mar 2008, 30 Oct 2008,
// 15 Feb 2009, 1 Apr 2009); E1:E3 100, "x", 200 (a text among the flows).
struct TFinancialFunctions : test::TFormulaCaseFixture {
  TFinancialFunctions() {
    const double a[] = {-70000, 12000, 15000, 18000, 21000, 26000};
    for (int i = 0; i < 6; ++i) Book.Num(u"A" + std::u16string(1, char16_t(u'1' + i)), a[i]);
    const double b[] = {-10000, 3000, 4200, 6800};
    for (int i = 0; i < 4; ++i) Book.Num(u"B" + std::u16string(1, char16_t(u'1' + i)), b[i]);
    const double c[] = {-10000, 2750, 4250, 3250, 2750};
    const double d[] = {39448, 39508, 39751, 39859, 39904};
    for (int i = 0; i < 5; ++i) {
      Book.Num(u"C" + std::u16string(1, char16_t(u'1' + i)), c[i]);
      Book.Num(u"D" + std::u16string(1, char16_t(u'1' + i)), d[i]);
    }
    Book.Num(u"E1", 100);
    Book.Str(u"E2", u"x");
    Book.Num(u"E3", 200);
  }
};

TEST_F(TFinancialFunctions, AnnuityFamily) {
  Check({
      {u"ROUND(PV(0.05,10,-100),2)", u"F1", "772.17"},
      {u"PV(0,10,-100)", u"F1", "1000"},
      // No periods: the present value is the future value's negation.
      {u"PV(0.05,0,-100)", u"F1", "0"},
      {u"PV(0.05,0,-100,50)", u"F1", "-50"},
      {u"ROUND(PV(0.08/12,20*12,500,,0),2)", u"F1", "-59777.15"},
      {u"ROUND(FV(0.06/12,10,-200,-500,1),2)", u"F1", "2581.4"},
      {u"FV(0,10,-100,-1000)", u"F1", "2000"},
      {u"ROUND(PMT(0.08/12,10,10000),2)", u"F1", "-1037.03"},
      {u"PMT(0,10,1000)", u"F1", "-100"},
      {u"ROUND(PMT(0.08/12,10,10000,0,1),2)", u"F1", "-1030.16"},
      {u"PMT(0.1,0,1000)", u"F1", "#NUM!"},
      {u"ROUND(NPER(0.01,-100,1000),2)", u"F1", "10.59"},
      {u"ROUND(NPER(0.01,-100.5,1000),4)", u"F1", "10.5331"},
      {u"ROUND(NPER(0.12/12,-100,-1000,10000,1),2)", u"F1", "59.67"},
      {u"NPER(0,-100,1000)", u"F1", "10"},
      {u"NPER(0,0,1000)", u"F1", "#NUM!"},
      // A payment that never repays the loan: the logarithm of a negative.
      {u"NPER(0.1,-10,1000)", u"F1", "#NUM!"},
      {u"ROUND(RATE(4*12,-200,8000),6)", u"F1", "0.007701"},
      {u"ROUND(RATE(4*12,-200,8000,0,1),6)", u"F1", "0.008053"},
      // The guess is the sixth argument; 0 starts from a zero rate.
      {u"ROUND(RATE(4*12,-200,8000,0,0,0),6)", u"F1", "0.007701"},
      // Without payments the loan is never repaid: the rate at which it
      // vanishes (the present value of a future value of 0).
      {u"ROUND(RATE(10,0,1000),6)", u"F1", "-0.981934"},
      {u"ROUND(RATE(10,-100,1000),9)", u"F1", "0"},
      {u"RATE(0,-100,1000)", u"F1", "#NUM!"},
      // Payments that grow the debt have no rate above -100 %.
      {u"RATE(3,10,900)", u"F1", "#NUM!"},
      {u"PV(\"x\",10,-100)", u"F1", "#VALUE!"},
      {u"PV(#N/A,10,#DIV/0!)", u"F1", "#DIV/0!"},
  });
}

TEST_F(TFinancialFunctions, PaymentParts) {
  Check({
      {u"ROUND(IPMT(0.1/12,1,36,8000),2)", u"F1", "-66.67"},
      {u"ROUND(IPMT(0.1,3,3,8000),2)", u"F1", "-292.45"},
      {u"ROUND(PPMT(0.1/12,1,24,2000),2)", u"F1", "-75.62"},
      {u"ROUND(PPMT(0.08,10,10,200000),2)", u"F1", "-27598.05"},
      // The first payment in advance carries no interest.
      {u"IPMT(0.1,1,10,1000,0,1)", u"F1", "0"},
      {u"ROUND(IPMT(0.1/12,1,36,8000)+PPMT(0.1/12,1,36,8000)-PMT(0.1/12,36,8000),9)", u"F1", "0"},
      {u"IPMT(0.1,0,36,8000)", u"F1", "#NUM!"},
      {u"IPMT(0.1,37,36,8000)", u"F1", "#NUM!"},
      {u"PPMT(0.1,0,36,8000)", u"F1", "#NUM!"},
      // Too few arguments for a function the table opens from one.
      {u"PPMT(0.1,1,36)", u"F1", "#VALUE!"},
      {u"ISPMT(0.1/12,1,36,8000000)", u"F1", "-64814.81481481482"},
      {u"ISPMT(0.1,1,0,100)", u"F1", "#NUM!"},
  });
}

TEST_F(TFinancialFunctions, CashFlows) {
  Check({
      {u"ROUND(NPV(0.1,-10000,3000,4200,6800),2)", u"F1", "1188.44"},
      {u"ROUND(NPV(0.1,B1:B4),2)", u"F1", "1188.44"},
      // Texts and empty cells in a range are passed over.
      {u"NPV(0,E1:E4)", u"F1", "300"},
      {u"NPV(-1,1,2)", u"F1", "#NUM!"},
      {u"ROUND(IRR(A1:A6),4)", u"F1", "0.0866"},
      {u"ROUND(IRR(A1:A5),4)", u"F1", "-0.0212"},
      {u"ROUND(IRR(A1:A3,-0.1),4)", u"F1", "-0.4435"},
      {u"ROUND(IRR({-100,100}),9)", u"F1", "0"},
      {u"ROUND(IRR({-100,100},0),9)", u"F1", "0"},
      // No sign change: no rate makes the present value 0.
      {u"IRR({100,200})", u"F1", "#NUM!"},
      {u"IRR({-100})", u"F1", "#NUM!"},
      {u"ROUND(IRR(A1:A6,-1),4)", u"F1", "0.0866"},
      {u"ROUND(MIRR(A1:A6,0.1,0.12),4)", u"F1", "0.0987"},
      {u"MIRR(E1:E3,0.1,0.12)", u"F1", "#DIV/0!"},
      {u"ROUND(XNPV(0.09,C1:C5,D1:D5),2)", u"F1", "2086.65"},
      {u"XNPV(0.09,C1:C5,D1:D4)", u"F1", "#NUM!"},
      {u"ROUND(XNPV(0.09,C1:C2,{39448,39000}),2)", u"F1", "-6943.18"},
      {u"ROUND(XIRR(C1:C5,D1:D5),6)", u"F1", "0.373363"},
      {u"ROUND(XIRR(C1:C5,D1:D5,0),6)", u"F1", "0.373363"},
      {u"ROUND(XIRR(C1:C5,D1:D5,-0.5),6)", u"F1", "0.373363"},
      {u"XIRR({1,2},{39448,39508})", u"F1", "#NUM!"},
      {u"XIRR(C1:C5,D1:D5,-1)", u"F1", "#NUM!"},
      // A union of areas is no list of flows in order.
      {u"XIRR((C1:C4,C5),D1:D5)", u"F1", "#VALUE!"},
      {u"XIRR(C1:C5,(D1:D4,D5),0.1)", u"F1", "#VALUE!"},
      {u"XNPV(0.09,(C1:C4,C5),D1:D5)", u"F1", "#VALUE!"},
  });
}

TEST_F(TFinancialFunctions, Depreciation) {
  Check({
      {u"SLN(30000,7500,10)", u"F1", "2250"},
      {u"SLN(30000,7500,0)", u"F1", "#DIV/0!"},
      {u"ROUND(SYD(30000,7500,10,1),2)", u"F1", "4090.91"},
      {u"SYD(30000,7500,10,11)", u"F1", "#NUM!"},
      {u"SYD(30000,7500,10,0)", u"F1", "#NUM!"},
      {u"DDB(2400,300,10,1)", u"F1", "480"},
      {u"ROUND(DDB(2400,300,10*12,1),2)", u"F1", "40"},
      {u"ROUND(DDB(2400,300,10,2,1.5),2)", u"F1", "306"},
      // The book value stops at the salvage.
      {u"ROUND(DDB(2400,300,10,10),2)", u"F1", "22.12"},
      {u"DDB(2400,300,10,11)", u"F1", "#NUM!"},
      {u"DDB(2400,300,10,0)", u"F1", "#NUM!"},
      {u"ROUND(DB(1000000,100000,6,1,7),2)", u"F1", "186083.33"},
      {u"ROUND(DB(10000,1000,6,1,7),2)", u"F1", "1860.83"},
      {u"ROUND(DB(1000000,100000,6,2,7),2)", u"F1", "259639.42"},
      // The period after the life takes the months the first one lacked.
      {u"ROUND(DB(1000000,100000,6,7,7),2)", u"F1", "15845.1"},
      {u"DB(1000000,100000,6,8,7)", u"F1", "#NUM!"},
      {u"DB(1000000,100000,6,1,13)", u"F1", "#NUM!"},
      {u"DB(100,200,6,1)", u"F1", "#NUM!"},
      {u"DB(1000,100,6)", u"F1", "#VALUE!"},
      {u"VDB(2400,300,10,0,1)", u"F1", "480"},
      {u"ROUND(VDB(2400,300,10*365,0,1),2)", u"F1", "1.32"},
      {u"ROUND(VDB(2400,300,10*12,0,1),2)", u"F1", "40"},
      {u"ROUND(VDB(2400,300,10,0,0.875,1.5),2)", u"F1", "315"},
      // Walked period by period, not one comparison over the span (that
      // would take the straight-line 840); parts of periods at both ends.
      {u"ROUND(VDB(2400,300,10,6,10),2)", u"F1", "329.15"},
      {u"ROUND(VDB(2400,300,10,1.5,3.25),6)", u"F1", "560.64"},
      {u"ROUND(VDB(2400,300,10,1.5,3.25,1.5,TRUE),6)", u"F1", "468.37125"},
      {u"ROUND(VDB(2400,0,7,2.5,7),6)", u"F1", "1049.562682"},
      {u"VDB(2400,300,10,2,1)", u"F1", "#NUM!"},
      {u"VDB(2400,300,10,0,11)", u"F1", "#NUM!"},
      // A life whose periods would take long to walk.
      {u"VDB(2400,300,1E9,0,1E9)", u"F1", "#NUM!"},
  });
}

TEST_F(TFinancialFunctions, AccruedInterest) {
  Check({
      // 1 March to 1 May 2008 on 30/360: sixty days.
      {u"ROUND(ACCRINT(39508,39691,39569,0.1,1000,2,0),2)", u"F1", "16.67"},
      {u"ROUND(ACCRINT(39508,39691,39569,0.1,1000,2,3),2)", u"F1", "16.71"},
      {u"ROUND(ACCRINT(39508,39691,39569,0.1,1000,2,2),2)", u"F1", "16.94"},
      {u"ROUND(ACCRINT(39508,39691,39569,0.1,1000,2,1),2)", u"F1", "16.67"},
      {u"ACCRINT(39508,39691,39569,0.1,1000,3,0)", u"F1", "#NUM!"},
      {u"ACCRINT(39508,39691,39569,0,1000,2,0)", u"F1", "#NUM!"},
      {u"ACCRINT(39569,39691,39508,0.1,1000,2,0)", u"F1", "#NUM!"},
      {u"ACCRINT(39508,39691,39569,0.1,1000,2,5)", u"F1", "#NUM!"},
  });
}

// A million flows of one sign, and a million dates: the solvers answer
// #NUM! after one pass over them, never an exception.
TEST_F(TFinancialFunctions, MillionFlowsWithoutSignChange) {
  TXLSCellMMU& cells = Book.Cells(1);
  for (int32_t row = 0; row < 1000000; ++row) {
    cells.StoreFloat(0, row, 0, 5.0);
    cells.StoreFloat(1, row, 0, 40000.0 + row);
  }
  cells.CalcDimensions();
  Check({
      {u"IRR(Sheet2!A1:A1000000)", u"F1", "#NUM!"},
      {u"XIRR(Sheet2!A1:A1000000,Sheet2!B1:B1000000)", u"F1", "#NUM!"},
      {u"MIRR(Sheet2!A1:A1000000,0.1,0.1)", u"F1", "#DIV/0!"},
  });
}

// Series the solvers cannot solve end with #NUM! in bounded time, never an
// exception; long series that have a rate find it.
TEST(FinancialSolvers, LongSeries) {
  std::vector<double> flows(1000000, 5.0);
  double rate = 0.0;
  EXPECT_FALSE(InternalRate(flows, 0.1, rate));
  flows.assign(10000, 2.0);
  flows[0] = -10000.0;
  ASSERT_TRUE(InternalRate(flows, 0.1, rate));
  double value = 0.0, power = 1.0;
  for (double flow : flows) {
    value += flow * power;
    power /= 1.0 + rate;
  }
  EXPECT_NEAR(value, 0.0, 1e-6);
  // Flows whose discounted sums overflow.
  const std::vector<double> wild{-1.0, 1e308, -1e308, 1e308};
  EXPECT_NO_THROW(InternalRate(wild, -0.99, rate));
}

}  // namespace
}  // namespace xls
