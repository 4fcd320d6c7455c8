// The facade's .xlsx paths: a new workbook written as a package and read
// back by python3-openpyxl and by the facade, packages read by their
// signature whatever their name, the sheet names of a package, atomic
// writes, and what is refused with a clear error (encrypted packages,
// macro projects), and the dialog and macro sheets of a package kept in
// their places. Packages are also written by openpyxl.

#include <gtest/gtest.h>

#include "ApiTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "tests/xlsx/UnusualPartsTestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

using namespace test;

std::string XLSXErrorOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// A package written by openpyxl: sheets "Data" and "Other".
void WriteOpenpyxlBook(const std::filesystem::path& APath) {
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.Workbook()\n"
      "ws = wb.active\nws.title = 'Data'\n"
      "ws['A1'] = 'Code'\nws['B1'] = 3700123456789\nws['A2'] = 2.5\nws['B2'] = '=B1*2'\nws['C3'] = True\n"
      "wb.create_sheet('Other')['D4'] = 'x'\n"
      "wb.save(sys.argv[1])\n",
      {APath.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
}

class TSpreadsheetXLSX : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("openpyxl");
    Dir = MakeTempDir("api_spreadsheet_xlsx");
  }
  std::filesystem::path Dir;
};

// A workbook made through the API, never read from a file.
void FillNewBook(TXLSSpreadsheet& ABook) {
  TXLSWorksheet& second = *ABook.Add();
  second.SetName(u"Second");
  second.SetAsInteger(0, 0, 5);
  TXLSWorksheet& ws = *ABook[0];
  ws.SetAsString(0, 0, u"Name");
  ws.SetAsString(1, 0, u"Line\nbreak & <tags> \u00e9");
  ws.SetAsInteger(0, 1, 42);
  ws.SetAsFloat(1, 1, 0.1);
  ws.SetAsFloat(2, 1, 1e-7);
  ws.SetAsBoolean(3, 1, true);
  ws.SetAsFormula(4, 1, u"A2*2+SUM(Second!A1:A3)");
  ws.SetAsFloat(0, 1048575, 7);  // the last row of the format
}

TEST_F(TSpreadsheetXLSX, ANewWorkbookIsWrittenAsAPackageThatOpenpyxlReads) {
  TXLSSpreadsheet book;
  FillNewBook(book);
  const std::filesystem::path out = Dir / "new.xlsx";
  book.SaveToFile(PathToText(out));
  EXPECT_EQ(U8(book.Filename()), U8(PathToText(out)));
  EXPECT_EQ(OpenpyxlCells(out),
            "Sheet1!A1='Name'\n"
            "Sheet1!B1='Line\\nbreak & <tags> \\xe9'\n"
            "Sheet1!A2=42\n"
            "Sheet1!B2=0.1\n"
            "Sheet1!C2=1e-07\n"
            "Sheet1!D2=True\n"
            "Sheet1!E2='=A2*2+SUM(Second!A1:A3)'\n"
            "Sheet1!A1048576=7\n"
            "Second!A1=5\n");
  // And the facade reads its own package back.
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  ASSERT_EQ(again.Count(), 2);
  EXPECT_EQ(again.Version(), xvExcel2007);
  EXPECT_EQ(U8(again[0]->AsString(1, 0)), "Line\nbreak & <tags> \u00e9");
  EXPECT_EQ(again[0]->AsFloat(1, 1), 0.1);
  EXPECT_EQ(U8(again[0]->AsFormula(4, 1)), "A2*2+SUM(Second!A1:A3)");
  EXPECT_EQ(again[0]->LastRow(), 1048575);
  EXPECT_EQ(again[1]->AsInteger(0, 0), 5);
}

TEST_F(TSpreadsheetXLSX, APackageIsReadByItsSignatureWhateverItsName) {
  const std::filesystem::path xlsx = Dir / "book.xlsx";
  WriteOpenpyxlBook(xlsx);
  for (const char* name : {"book.xlsx", "BOOK.XLSM", "package.xls", "noext"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = Dir / name;
    if (file != xlsx) std::filesystem::copy_file(xlsx, file);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(file));
    EXPECT_EQ(book.Version(), xvExcel2007);
    EXPECT_EQ(book.BIFF(), nullptr);
    ASSERT_EQ(book.Count(), 2);
    EXPECT_EQ(U8(book[0]->Name()), "Data");
    EXPECT_EQ(U8(book[0]->AsString(1, 0)), "3700123456789");
    EXPECT_EQ(U8(book[0]->AsFormula(1, 1)), "B1*2");
    EXPECT_TRUE(book[0]->AsBoolean(2, 2));
    EXPECT_EQ(U8(book[1]->AsString(3, 3)), "x");
  }
  // From a stream as well.
  TXLSSpreadsheet book;
  TMemoryStream stream(ReadFileBytes(xlsx));
  book.LoadFromStream(stream);
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(U8(book[1]->Name()), "Other");
}

TEST_F(TSpreadsheetXLSX, DoNotReadSheetsReadsTheWorkbookPartOnly) {
  const std::filesystem::path xlsx = Dir / "book.xlsx";
  WriteOpenpyxlBook(xlsx);
  TXLSSpreadsheet book;
  book.SetDoNotReadSheets(true);
  book.LoadFromFile(PathToText(xlsx));
  // No sheet is read; the workbook part's sheet list is.
  EXPECT_EQ(book.Count(), 0);
  const TXc12Sheets& listed = book.Manager()->Workbook().Sheets();
  ASSERT_EQ(listed.Count(), 2);
  EXPECT_EQ(U8(listed.Items(1)->Name()), "Other");
}

TEST_F(TSpreadsheetXLSX, SheetNamesOfAPackageLeaveTheWorkbookAlone) {
  const std::filesystem::path xlsx = Dir / "book.xlsx";
  WriteOpenpyxlBook(xlsx);
  TXLSSpreadsheet book;
  book[0]->SetAsString(0, 0, u"kept");
  std::vector<std::u16string> names{u"before"};
  EXPECT_EQ(book.GetSheetNames(PathToText(xlsx), names), 3);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"before", u"Data", u"Other"}));
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(U8(book[0]->Name()), "Sheet1");
  EXPECT_EQ(U8(book[0]->AsString(0, 0)), "kept");
  EXPECT_EQ(book.Manager()->Worksheets().Count(), 1);
}

// A dialog sheet and a macro sheet are sheets of the facade's list like any
// other, in the places the workbook part gives them; deleting one through
// the facade leaves the other kept sheet as it was read.
TEST_F(TSpreadsheetXLSX, SheetsOfKindsNotReadKeepTheirPlaces) {
  const std::filesystem::path source = Dir / "kinds.xlsx", out = Dir / "kinds-out.xlsx";
  MakeUnusualPackage(source, "kinds");
  const std::vector<std::u16string> names = {u"Data", u"Chart1", u"Dialog1", u"Macro1", u"Tail"};
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  ASSERT_EQ(book.Count(), 5);
  std::vector<std::u16string> listed;
  for (int32_t i = 0; i < book.Count(); ++i) listed.push_back(book[i]->Name());
  EXPECT_EQ(listed, names);
  std::vector<std::u16string> fromFile;
  book.GetSheetNames(PathToText(source), fromFile);
  EXPECT_EQ(fromFile, names);
  ASSERT_NE(book[2]->Xc12Sheet()->KeptPart(), nullptr);
  EXPECT_EQ(U8(book[2]->Xc12Sheet()->KeptPart()->Type_()),
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet");
  EXPECT_EQ(book[3]->Visibility(), x12vHidden);
  EXPECT_EQ(U8(book[4]->AsString(0, 0)), "last");

  book.Delete(3, 1);
  book.SaveToFile(PathToText(out));
  std::vector<std::string> expected;
  for (const std::string& line : UnusualPartFacts(source))
    if (line.find("\tMacro1\t") == std::string::npos) expected.push_back(line);
  EXPECT_EQ(UnusualPartFacts(out), expected);
  EXPECT_NE(OpenpyxlCells(out).find("Tail!A1='last'"), std::string::npos);
}

TEST_F(TSpreadsheetXLSX, WriteOnANewBookWritesAPackageWhateverTheName) {
  TXLSSpreadsheet book;
  book[0]->SetAsInteger(0, 0, 1);
  book.SetFilename(PathToText(Dir / "named.xls"));
  book.Write();
  EXPECT_EQ(ReadFileBytes(Dir / "named.xls").substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(OpenpyxlCells(Dir / "named.xls"), "Sheet1!A1=1\n");
  // The same into a stream, by version; xvNone is the current version.
  TMemoryStream stream;
  book.SaveToStream(stream, xvNone);
  EXPECT_EQ(std::string(stream.Bytes()).substr(0, 4), std::string("PK\x03\x04", 4));
}

TEST_F(TSpreadsheetXLSX, AWorkbookReadFromXlsIsWrittenAsAPackageOnRequest) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path xls = Dir / "book.xls";
  WriteXlwtBook(xls,
                "ws = wb.add_sheet('Data')\n"
                "ws.write(0, 0, 'Code')\nws.write(0, 1, 12.5)\nws.write(1, 1, xlwt.Formula('B1*2'))\n"
                "wb.add_sheet('Second').write(4, 2, True)\n");
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(xls));
  const std::filesystem::path out = Dir / "converted.xlsx";
  book.SaveToFile(PathToText(out), xvExcel2007);
  // The version given is written; the name and the BIFF side stay.
  EXPECT_EQ(U8(book.Filename()), U8(PathToText(xls)));
  EXPECT_EQ(book.Version(), xvExcel97);
  EXPECT_EQ(OpenpyxlCells(out), "Data!A1='Code'\nData!B1=12.5\nData!B2='=B1*2'\nSecond!C5=True\n");
}

TEST_F(TSpreadsheetXLSX, WriteRewritesTheFileABookWasReadFrom) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path xls = Dir / "book.xls";
  WriteXlwtBook(xls, "wb.add_sheet('Data').write(0, 0, 'Code')\n");
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(xls));
  book[0]->SetAsInteger(1, 1, 42);
  book.Write();
  // Still a BIFF workbook, now with the new cell.
  EXPECT_EQ(ReadFileBytes(xls).substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4));
  const std::vector<std::string> lines = CellsDumpLines(xls, false);
  EXPECT_EQ(lines, (std::vector<std::string>{"0\tData\tA1\ts\tCode", "0\tData\tB2\tn\t42.0"}));
  // A load of another kind ends the BIFF side.
  const std::filesystem::path xlsx = Dir / "book.xlsx";
  WriteOpenpyxlBook(xlsx);
  book.LoadFromFile(PathToText(xlsx));
  EXPECT_EQ(book.BIFF(), nullptr);
  EXPECT_EQ(book.Version(), xvExcel2007);
  EXPECT_EQ(book.MaxColCount(), 16384);
  book.Write();
  EXPECT_EQ(OpenpyxlCells(xlsx),
            "Data!A1='Code'\nData!B1=3700123456789\nData!A2=2.5\nData!B2='=B1*2'\nData!C3=True\nOther!D4='x'\n");
}

TEST_F(TSpreadsheetXLSX, AFailedWriteLeavesTheTargetAsItWas) {
  const std::filesystem::path target = Dir / "out.xlsx";
  WriteFileBytes(target, "previous");
  TXLSSpreadsheet book;
  book[0]->SetAsString(0, 0, u"x");
  // A book that is not BIFF-backed cannot be written as BIFF: refused
  // before anything is written.
  EXPECT_EQ(XLSXErrorOf([&] { book.SaveToFile(PathToText(target), xvExcel97); }), "Can not convert XLSX to XLS");
  EXPECT_EQ(XLSXErrorOf([&] { book.SaveToFile(PathToText(Dir / "new.xls"), xvExcel97); }), "Can not convert XLSX to XLS");
  TMemoryStream stream;
  EXPECT_EQ(XLSXErrorOf([&] { book.SaveToStream(stream, xvExcel97); }), "Can not convert XLSX to XLS");
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(ReadFileBytes(target), "previous");
  EXPECT_FALSE(std::filesystem::exists(Dir / "new.xls"));
  // Nothing but the target in the folder: no temporary file is left behind.
  int32_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  book.SaveToFile(PathToText(target));
  EXPECT_EQ(OpenpyxlCells(target), "Sheet1!A1='x'\n");
}

TEST_F(TSpreadsheetXLSX, ADamagedPackageRaisesAndKeepsTheWorkbookUsable) {
  // A ZIP archive without a workbook part, and a package whose sheet part
  // is cut short.
  ASSERT_EQ(RunPython("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'x')\n",
                      {(Dir / "nopart.xlsx").string()}).ExitCode, 0);
  WriteOpenpyxlBook(Dir / "good.xlsx");
  ASSERT_EQ(RunPython("import sys, zipfile\n"
                      "src = zipfile.ZipFile(sys.argv[1])\ndst = zipfile.ZipFile(sys.argv[2], 'w')\n"
                      "for i in src.infolist():\n"
                      "    data = src.read(i.filename)\n"
                      "    if i.filename == 'xl/worksheets/sheet2.xml': data = data[:len(data) // 2]\n"
                      "    dst.writestr(i, data)\n"
                      "dst.close()\n",
                      {(Dir / "good.xlsx").string(), (Dir / "cut.xlsx").string()}).ExitCode, 0);
  for (const char* name : {"nopart.xlsx", "cut.xlsx"}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    EXPECT_FALSE(XLSXErrorOf([&] { book.LoadFromFile(PathToText(Dir / name)); }).empty());
    // The sheet objects follow what the data model holds, and the book
    // takes new data and writes it.
    ASSERT_EQ(book.Count(), book.Manager()->Worksheets().Count());
    if (book.Count() == 0) book.Add();
    book[0]->SetAsInteger(5, 5, 9);
    EXPECT_EQ(book[0]->AsInteger(5, 5), 9);
    TMemoryStream stream;
    book.SaveToStream(stream, xvExcel2007);
    EXPECT_GT(stream.Size(), 0);
  }
  // What was read before the damaged part stays.
  TXLSSpreadsheet book;
  EXPECT_FALSE(XLSXErrorOf([&] { book.LoadFromFile(PathToText(Dir / "cut.xlsx")); }).empty());
  ASSERT_GE(book.Count(), 1);
  EXPECT_EQ(U8(book[0]->AsString(0, 0)), "Code");
}

}  // namespace
}  // namespace xls
