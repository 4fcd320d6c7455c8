// The database functions and their criteria: formula text compiled and
// evaluated through the formula service over a small workbook.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormulaCaseFixture.h"

namespace xls {
namespace {

// Sheet1: the database A1:C9 (Name, Dept, Salary): Ann Sales 1000, Bob
// Support 2000, Cid Sales 3000, Dan IT 6000, Eve Sales -5, Fay Sales 5500,
// Gus IT "n/a", Hal Sales the text "10". Criteria areas (header, values):
// E1:E2 dept / Sales; F1:F2 Salary / >2500; G1:G3 Dept / Sales, IT; H1:I2
// Dept, Salary / Sales, >2000; J1:J2 Salary / 3000; K1:K2 Salary / the
// number 10; L1:L2 Dept / S*; M1:M2 Name / <C; N1:N2 Dept / nothing; R1:S3
// Dept, Flag (no field) / IT, TRUE / Sales, FALSE; T1:T2 Other / x; U1:U2 an
// error header / Sales; V1:V2 Salary / #N/A.
struct TDatabaseFunctions : test::TFormulaCaseFixture {
  TDatabaseFunctions() {
    const char16_t* names[] = {u"Ann", u"Bob", u"Cid", u"Dan", u"Eve", u"Fay", u"Gus", u"Hal"};
    const char16_t* depts[] = {u"Sales", u"Support", u"Sales", u"IT", u"Sales", u"Sales", u"IT", u"Sales"};
    const double salaries[] = {1000, 2000, 3000, 6000, -5, 5500};
    Book.Str(u"A1", u"Name");
    Book.Str(u"B1", u"Dept");
    Book.Str(u"C1", u"Salary");
    for (int i = 0; i < 8; ++i) {
      const std::u16string row = std::u16string(1, char16_t(u'2' + i));
      Book.Str(u"A" + row, names[i]);
      Book.Str(u"B" + row, depts[i]);
      if (i < 6) Book.Num(u"C" + row, salaries[i]);
    }
    Book.Str(u"C8", u"n/a");
    Book.Str(u"C9", u"10");
    Book.Str(u"E1", u"dept");
    Book.Str(u"E2", u"Sales");
    Book.Str(u"F1", u"Salary");
    Book.Str(u"F2", u">2500");
    Book.Str(u"G1", u"Dept");
    Book.Str(u"G2", u"Sales");
    Book.Str(u"G3", u"IT");
    Book.Str(u"H1", u"Dept");
    Book.Str(u"I1", u"Salary");
    Book.Str(u"H2", u"Sales");
    Book.Str(u"I2", u">2000");
    Book.Str(u"J1", u"Salary");
    Book.Num(u"J2", 3000);
    Book.Str(u"K1", u"Salary");
    Book.Num(u"K2", 10);
    Book.Str(u"L1", u"Dept");
    Book.Str(u"L2", u"S*");
    Book.Str(u"M1", u"Name");
    Book.Str(u"M2", u"<C");
    Book.Str(u"N1", u"Dept");
    Book.Str(u"R1", u"Dept");
    Book.Str(u"S1", u"Flag");
    Book.Str(u"R2", u"IT");
    Book.Bool(u"S2", true);
    Book.Str(u"R3", u"Sales");
    Book.Bool(u"S3", false);
    Book.Str(u"T1", u"Other");
    Book.Str(u"T2", u"x");
    Book.Err(u"U1", errValue);
    Book.Str(u"U2", u"Sales");
    Book.Str(u"V1", u"Salary");
    Book.Err(u"V2", errNA);
  }
};

TEST_F(TDatabaseFunctions, CriteriaSelectRecords) {
  Check({
      // Names compare ignoring case; a plain text takes the texts that begin
      // with it, here exactly the Sales rows (the text "10" is no number).
      {u"DSUM(A1:C9,\"Salary\",E1:E2)", u"P1", "9495"},
      {u"DSUM(A1:C9,\"salary\",F1:F2)", u"P1", "14500"},
      // Two criteria rows: either; two criteria columns: both.
      {u"DSUM(A1:C9,3,G1:G3)", u"P1", "15495"},
      {u"DSUM(A1:C9,3,H1:I2)", u"P1", "8500"},
      {u"DSUM(A1:C9,3,L1:L2)", u"P1", "11495"},
      {u"DSUM(A1:C9,\"Salary\",M1:M2)", u"P1", "3000"},
      // No condition at all: every record; empty criteria rows are passed
      // over, also below the ones that hold conditions.
      {u"DSUM(A1:C9,3,N1:N2)", u"P1", "17495"},
      {u"DSUM(A1:C9,\"Salary\",E1:E4)", u"P1", "9495"},
      {u"DSUM(A:C,\"Salary\",E:E)", u"P1", "9495"},
      // A number criterion takes the number and the text that is its text.
      {u"DCOUNT(A1:C9,\"Salary\",J1:J2)", u"P1", "1"},
      {u"DCOUNT(A1:C9,\"Salary\",K1:K2)", u"P1", "0"},
      {u"DGET(A1:C9,\"Name\",K1:K2)", u"P1", "\"Hal\""},
      // A column headed by no field: a Boolean holds or fails for every
      // record, another value is #VALUE!; an error header names no field.
      {u"DSUM(A1:C9,\"Salary\",R1:S3)", u"P1", "6000"},
      {u"DSUM(A1:C9,\"Salary\",R1:T2)", u"P1", "#VALUE!"},
      {u"DSUM(A1:C9,\"Salary\",U1:U2)", u"P1", "#VALUE!"},
      // An error criterion finds the same error only.
      {u"DCOUNTA(A1:C9,\"Salary\",V1:V2)", u"P1", "0"},
  });
}

TEST_F(TDatabaseFunctions, Aggregates) {
  Check({
      {u"DCOUNT(A1:C9,3,N1:N2)", u"P1", "6"},
      {u"DCOUNTA(A1:C9,3,N1:N2)", u"P1", "8"},
      // Without a field, or with 0, DCOUNT counts the records taken.
      {u"DCOUNT(A1:C9,,E1:E2)", u"P1", "5"},
      {u"DCOUNT(A1:C9,0,E1:E2)", u"P1", "5"},
      {u"DAVERAGE(A1:C9,\"Salary\",E1:E2)", u"P1", "2373.75"},
      {u"DMIN(A1:C9,\"Salary\",E1:E2)", u"P1", "-5"},
      {u"DMAX(A1:C9,\"Salary\",G1:G3)", u"P1", "6000"},
      {u"DPRODUCT(A1:C9,\"Salary\",H1:I2)", u"P1", "16500000"},
      {u"ROUND(DSTDEV(A1:C9,\"Salary\",G1:G3),6)", u"P1", "2656.643559"},
      {u"ROUND(DSTDEVP(A1:C9,\"Salary\",G1:G3),6)", u"P1", "2376.174236"},
      {u"ROUND(DVAR(A1:C9,\"Salary\",G1:G3),6)", u"P1", "7057755"},
      {u"ROUND(DVARP(A1:C9,\"Salary\",G1:G3),6)", u"P1", "5646204"},
      // Without numbers: 0 for the bounds and the product, #DIV/0! for the
      // mean and the deviations (a sample needs two numbers).
      {u"DMIN(A1:C9,\"Name\",E1:E2)", u"P1", "0"},
      {u"DPRODUCT(A1:C9,\"Name\",E1:E2)", u"P1", "0"},
      {u"DAVERAGE(A1:C9,\"Name\",E1:E2)", u"P1", "#DIV/0!"},
      {u"DSTDEV(A1:C9,\"Salary\",J1:J2)", u"P1", "#DIV/0!"},
      {u"DSTDEVP(A1:C9,\"Salary\",J1:J2)", u"P1", "0"},
      {u"DGET(A1:C9,\"Name\",J1:J2)", u"P1", "\"Cid\""},
      {u"DGET(A1:C9,\"Name\",E1:E2)", u"P1", "#NUM!"},
      {u"DGET(A1:C9,\"Name\",R1:S2)", u"P1", "#NUM!"},
      {u"DGET(A1:C9,\"Salary\",M1:M2)", u"P1", "#NUM!"},
  });
}

TEST_F(TDatabaseFunctions, BadArguments) {
  Check({
      {u"DSUM(A1:C9,4,E1:E2)", u"P1", "#VALUE!"},
      {u"DSUM(A1:C9,0,E1:E2)", u"P1", "#VALUE!"},
      {u"DSUM(A1:C9,\"Bonus\",E1:E2)", u"P1", "#VALUE!"},
      // A text is a name even when it reads as a number.
      {u"DSUM(A1:C9,\"3\",E1:E2)", u"P1", "#VALUE!"},
      {u"DSUM(A1:C9,#N/A,E1:E2)", u"P1", "#N/A"},
      // Database and criteria must be single areas.
      {u"DSUM(A1,\"Salary\",E1:E2)", u"P1", "#VALUE!"},
      {u"DSUM(A1:C9,\"Salary\",E2)", u"P1", "#VALUE!"},
      {u"DSUM((A1:C5,A6:C9),\"Salary\",E1:E2)", u"P1", "#VALUE!"},
      {u"DSUM({1,2},\"Salary\",E1:E2)", u"P1", "#VALUE!"},
  });
}

}  // namespace
}  // namespace xls
