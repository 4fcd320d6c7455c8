// The BIFF formula handler: defined names follow row, column and sheet
// insertions and deletions; the cell or area a name stands for; the texts
// it gives the decoder; formulas through the handler both ways.

#include "workbook/biff/FormulaHandler.h"

#include <gtest/gtest.h>

#include "BiffFormulaTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::HexBytes;
using test::MessageOf;
using test::TTestBook;

TEST(FormulaHandler, NamesFollowRowInsertionAndDeletion) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  TInternalName* n = names.Add(u"Block", u"Sheet2!$A$5:$A$10");
  TInternalName* other = names.Add(u"Other", u"Sheet1!$A$5:$A$10");
  // Two rows inserted at row 3 (0-based) of Sheet2: A5:A10 becomes A7:A12.
  book.Handler.InsertRows(1, 3, 2);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$7:$A$12");
  EXPECT_EQ(other->Definition(), u"Sheet1!$A$5:$A$10");
  // Inserted inside the area: only its end moves.
  book.Handler.InsertRows(1, 8, 1);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$7:$A$13");
  // Below it: nothing moves.
  book.Handler.InsertRows(1, 20, 5);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$7:$A$13");
  // Deleted rows before it, through its start, through its end, and around all of it.
  book.Handler.DeleteRows(1, 0, 1);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$5:$A$11");
  book.Handler.DeleteRows(1, 3, 5);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$4:$A$8");
  book.Handler.DeleteRows(1, 6, 9);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$4:$A$6");
  book.Handler.DeleteRows(1, 3, 5);
  EXPECT_EQ(n->Definition(), u"Sheet2!#REF!");
  // Deleting rows 4..11 (0-based 3..10) under A5:A10 makes the name an error.
  book.Handler.DeleteRows(0, 3, 10);
  EXPECT_EQ(other->Definition(), u"Sheet1!#REF!");
}

TEST(FormulaHandler, NamesFollowColumnsAndStayOnTheGrid) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  TInternalName* cols = names.Add(u"Cols", u"Sheet1!$C$1:$E$1");
  book.Handler.InsertColumns(0, 0, 2);
  EXPECT_EQ(cols->Definition(), u"Sheet1!$E$1:$G$1");
  // Pushed past the last column: the end stops at IV, then the name is lost.
  book.Handler.InsertColumns(0, 5, 250);
  EXPECT_EQ(cols->Definition(), u"Sheet1!$E$1:$IV$1");
  book.Handler.InsertColumns(0, 0, 300);
  EXPECT_EQ(cols->Definition(), u"Sheet1!#REF!");
  TInternalName* cell = names.Add(u"Cell", u"Sheet1!$IU$65535");
  book.Handler.DeleteColumns(0, 0, 9);
  EXPECT_EQ(cell->Definition(), u"Sheet1!$IK$65535");
  book.Handler.InsertRows(0, 0, 70000);
  EXPECT_EQ(cell->Definition(), u"Sheet1!#REF!");
  TInternalName* rows = names.Add(u"Rows", u"Sheet1!$A$65000:$A$65500");
  book.Handler.InsertRows(0, 65100, 1000);
  EXPECT_EQ(rows->Definition(), u"Sheet1!$A$65000:$A$65536");
}

TEST(FormulaHandler, NamesFollowSheetInsertionAndDeletion) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  TInternalName* n = names.Add(u"OnThird", u"Sheet3!$B$2");
  // A sheet inserted before it: the workbook's sheets and the entries move together.
  book.Sheets.insert(book.Sheets.begin(), u"New");
  book.Handler.InsertSheet(0);
  EXPECT_EQ(n->Definition(), u"Sheet3!$B$2");
  int32_t sheet = -1, c1, r1, c2, r2;
  book.Handler.GetNameRef(u"onthird", sheet, false, c1, r1, c2, r2);
  EXPECT_EQ(sheet, 3);
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(r2, 1);
  // Rows inserted on the sheet it now lives on move it; on its old index they do not.
  book.Handler.InsertRows(2, 0, 1);
  EXPECT_EQ(n->Definition(), u"Sheet3!$B$2");
  book.Handler.InsertRows(3, 0, 1);
  EXPECT_EQ(n->Definition(), u"Sheet3!$B$3");
  // Its sheet deleted: a reference to a deleted sheet.
  book.Sheets.erase(book.Sheets.begin() + 3);
  book.Handler.DeleteSheet(3);
  EXPECT_EQ(n->Definition(), u"#REF!!$B$3");
  EXPECT_EQ(MessageOf<EXLSException>([&] { book.Handler.GetNameRef(u"OnThird", sheet, true, c1, r1, c2, r2); }),
            "Name \"OnThird\" is not an internal name");
}

TEST(FormulaHandler, NameRefErrors) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  names.Add(u"Area", u"Sheet2!$A$1:$B$2");
  names.Add(u"Const", u"42");
  int32_t sheet = -1, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  EXPECT_EQ(MessageOf<EXLSException>([&] { book.Handler.GetNameRef(u"Nope", sheet, true, c1, r1, c2, r2); }),
            "Can not find name \"Nope\"");
  EXPECT_EQ(MessageOf<EXLSException>([&] { book.Handler.GetNameRef(u"Area", sheet, false, c1, r1, c2, r2); }),
            "Name \"Area\" is an area");
  EXPECT_EQ(MessageOf<EXLSException>([&] { book.Handler.GetNameRef(u"Const", sheet, true, c1, r1, c2, r2); }),
            "Name \"Const\" is not valid");
  book.Handler.GetNameRef(u"Area", sheet, true, c1, r1, c2, r2);
  EXPECT_EQ(sheet, 1);
  EXPECT_EQ(c2, 1);
  EXPECT_EQ(r2, 1);
}

TEST(FormulaHandler, NamesOfSheetsAreQualifiedWhenTheirTextIsShared) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  names.Add(u"Total", u"Sheet1!$A$1");
  TInternalName* local = names.Add();
  local->SetName(u"Total");
  local->SetDefinition(u"Sheet2!$B$1");
  local->SetSheetIndex(2);  // a name of Sheet2
  names.Add(u"Only", u"Sheet1!$C$1")->SetSheetIndex(1);
  // The workbook's Total, Sheet2's Total, and a sheet's name nobody else has.
  EXPECT_EQ(book.Decode(HexBytes("43 01 00 00 00 43 02 00 00 00 03 43 03 00 00 00 03")), u"Total+Sheet2!Total+Only");
  EXPECT_EQ(book.RoundTrip(u"Total+Sheet2!Total+Only"), u"Total+Sheet2!Total+Only");
  EXPECT_EQ(book.Encode(u"Sheet2!Total")[1], 2);
  EXPECT_EQ(book.Encode(u"'Sheet1'!Only")[1], 3);
}

TEST(FormulaHandler, FormulasBothWays) {
  TTestBook book;
  const std::u16string_view formulas[] = {
      u"SUM('My Sheet'!A1:B2,Sheet2!$C$3)*2",
      u"IF(ISERROR(VLOOKUP(A1,Sheet3!$A$1:$B$9,2,FALSE)),\"none\",VLOOKUP(A1,Sheet3!$A$1:$B$9,2,FALSE))",
      u"-A1%+(B2-C3)^2&\"x\"",
      u"DATEDIF(A1,B1,\"d\")",
      u"#REF!+Sheet1!#REF!",
      u"COUNTIF(A1:A9,\">=\"&B1)/ROWS(A1:A9)",
  };
  for (std::u16string_view f : formulas) EXPECT_EQ(book.RoundTrip(f), f);
  // A name of this workbook reached through an EXTERNSHEET entry reads as the
  // name, and is written back as a plain name token.
  book.Handler.InternalNames().Add(u"Rate", u"Sheet1!$A$1");
  EXPECT_EQ(book.Decode(HexBytes("59 00 00 01 00 00 00")), u"Rate");
  EXPECT_EQ(test::Hex(book.Encode(u"Rate")), "43 01 00 00 00");
  // A reference to a deleted sheet reads back as it is written.
  book.Handler.ExternalNames().AddSelf(kExtSheetDeleted, 4);
  EXPECT_EQ(book.RoundTrip(u"#REF!!A1+1"), u"#REF!!A1+1");
}

}  // namespace
}  // namespace xls
