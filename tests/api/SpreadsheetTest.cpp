// The facade: a new workbook, Clear, reading by extension and by file
// signature, the clear errors of the paths that are not available yet,
// writing BIFF (only for BIFF-backed books), the version switch and the
// sheet names of a file. Workbooks are written by python3-xlwt; the .xlsx
// paths are tested in SpreadsheetXLSXTest.cpp.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include "ApiTestSupport.h"
#include "biff/BiffReadTestSupport.h"
#include "platform/CompoundFile.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/AutoFilters.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

using namespace test;

std::string ErrorOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The messages the error manager recorded.
std::vector<std::string> Recorded(TXLSSpreadsheet& ABook) {
  std::vector<std::string> lines;
  TStringList* list = ABook.Errors().ErrorList();
  for (int32_t i = 0; i < list->Count(); ++i) lines.push_back(U8(list->Strings(i)));
  return lines;
}

class TSpreadsheetFiles : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("xlwt");
    Dir = MakeTempDir("api_spreadsheet");
    Xls = Dir / "book.xls";
    WriteXlwtBook(Xls,
                  "ws = wb.add_sheet('Data')\n"
                  "ws.write(0, 0, 'Code')\nws.write(0, 1, 3700123456789)\nws.write(1, 0, 2.5)\n"
                  "ws.write(1, 1, xlwt.Formula('B1*2'))\n"
                  "wb.add_sheet('Second').write(4, 2, True)\n");
  }
  std::filesystem::path Dir, Xls;
};

TEST(Spreadsheet, ANewFacadeHoldsOneEmptySheet) {
  TXLSSpreadsheet book;
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(U8(book[0]->Name()), "Sheet1");
  EXPECT_EQ(book.Version(), xvExcel2007);
  EXPECT_EQ(book.BIFF(), nullptr);
  EXPECT_TRUE(book[0]->IsEmpty());
  EXPECT_EQ(U8(TXLSSpreadsheet::ComponentVersion()), "6.01.10");
  EXPECT_EQ(book.MaxColCount(), 16384);
  EXPECT_EQ(book.MaxRowCount(), 1048576);
}

TEST(Spreadsheet, ClearClampsTheSheetCount) {
  TXLSSpreadsheet book;
  book.Clear(300);
  EXPECT_EQ(book.Count(), 255);
  EXPECT_EQ(U8(book[254]->Name()), "Sheet255");
  book.Clear(-1);
  EXPECT_EQ(book.Count(), 0);
  // The first sheet added to an emptied book is "Sheet1" again.
  EXPECT_EQ(U8(book.Add()->Name()), "Sheet1");
}

TEST_F(TSpreadsheetFiles, AnXlsFileIsReadByTheBIFFReaderAndStaysBIFFBacked) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(Xls));
  ASSERT_EQ(book.Count(), 2);
  EXPECT_EQ(book.Version(), xvExcel97);
  EXPECT_NE(book.BIFF(), nullptr);
  EXPECT_EQ(book.MaxColCount(), 256);
  EXPECT_EQ(U8(book[0]->AsString(0, 0)), "Code");
  EXPECT_EQ(U8(book[0]->AsString(1, 0)), "3700123456789");
  // The formula reads back as text through the BIFF side, and as its value.
  EXPECT_EQ(U8(book[0]->AsFormula(1, 1)), "B1*2");
  EXPECT_TRUE(book[1]->AsBoolean(2, 4));
  EXPECT_EQ(U8(book.Filename()), U8(PathToText(Xls)));
}

TEST_F(TSpreadsheetFiles, TheExtensionIsComparedInAnyCase) {
  const std::filesystem::path upper = Dir / "BOOK.XLS";
  std::filesystem::copy_file(Xls, upper);
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(upper));
  EXPECT_EQ(book.Version(), xvExcel97);
  EXPECT_EQ(book.Count(), 2);
}

TEST_F(TSpreadsheetFiles, ACompoundFileIsReadByWhatItHoldsWhateverItsName) {
  // A BIFF workbook named .xlsx or .xlt goes to the BIFF reader.
  for (const char* name : {"really.xlsx", "template.xlt", "noext"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path renamed = Dir / name;
    std::filesystem::copy_file(Xls, renamed);
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(renamed));
    EXPECT_EQ(book.Version(), xvExcel97);
    EXPECT_EQ(U8(book[1]->Name()), "Second");
  }
}

TEST_F(TSpreadsheetFiles, PathsThatAreNotAvailableYetSaySo) {
  // An encrypted package, under either name, goes to the decryptor: an
  // empty "EncryptionInfo" is not a container it can read.
  TCompoundFile encrypted;
  encrypted.Root().CreateStream(u"EncryptionInfo")->SetData(std::string(8, '\0'));
  encrypted.Root().CreateStream(u"EncryptedPackage")->SetData(std::string(8, '\0'));
  WriteFileBytes(Dir / "secret.xlsx", encrypted.SaveToBytes());
  WriteFileBytes(Dir / "secret.xls", encrypted.SaveToBytes());
  for (const char* name : {"secret.xlsx", "secret.xls"}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    book[0]->SetAsString(0, 0, u"kept");
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFile(PathToText(Dir / name)); }),
              "Unsupported encryption: encryption version 0.0 is not supported");
  }
}

TEST_F(TSpreadsheetFiles, AnythingElseUnderAnotherNameIsAReadError) {
  // An RTF file, a text file and an empty file named .xlsx.
  WriteFileBytes(Dir / "rtf.xlsx", "{\\rtf1\\ansi Hello}");
  WriteFileBytes(Dir / "text.xlsx", "Code;Quantity\n");
  WriteFileBytes(Dir / "empty.xlsx", "");
  // A compound file that holds no workbook.
  TCompoundFile other;
  other.Root().CreateStream(u"WordDocument")->SetData("x");
  WriteFileBytes(Dir / "doc.xlsx", other.SaveToBytes());
  for (const char* name : {"rtf.xlsx", "text.xlsx", "empty.xlsx", "doc.xlsx"}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    book[0]->SetAsString(0, 0, u"kept");
    EXPECT_EQ(ErrorOf([&] { book.LoadFromFile(PathToText(Dir / name)); }), "XLSX File read error.");
    // On this path the old content stays.
    EXPECT_EQ(U8(book[0]->AsString(0, 0)), "kept");
  }
}

TEST_F(TSpreadsheetFiles, AFileThatCannotBeOpenedLeavesTheWorkbookAlone) {
  for (const char* name : {"missing.xls", "missing.xlsx"}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    book[0]->SetAsString(0, 0, u"kept");
    EXPECT_FALSE(ErrorOf([&] { book.LoadFromFile(PathToText(Dir / name)); }).empty());
    ASSERT_EQ(book.Count(), 1);
    EXPECT_EQ(U8(book[0]->AsString(0, 0)), "kept");
  }
}

TEST_F(TSpreadsheetFiles, ReadingFromAStreamGoesBySignature) {
  TXLSSpreadsheet book;
  TMemoryStream xls(ReadFileBytes(Xls));
  book.LoadFromStream(xls);
  EXPECT_EQ(book.Version(), xvExcel97);
  EXPECT_EQ(book.Count(), 2);
  // Another kind of stream reads nothing and raises nothing.
  TMemoryStream rtf(std::string("{\\rtf1 x}"));
  book.LoadFromStream(rtf);
  EXPECT_EQ(book.Count(), 2);
}

TEST_F(TSpreadsheetFiles, SheetNamesWithoutReadingTheWorkbook) {
  TXLSSpreadsheet book;
  std::vector<std::u16string> names;
  EXPECT_EQ(book.GetSheetNames(PathToText(Xls), names), 2);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(U8(names[0]), "Data");
  EXPECT_EQ(U8(names[1]), "Second");
  EXPECT_EQ(book.Count(), 1);
  // Another extension adds nothing.
  EXPECT_EQ(book.GetSheetNames(u"book.csv", names), 2);
}

TEST_F(TSpreadsheetFiles, ANewBookIsNoBIFFWorkbook) {
  TXLSSpreadsheet book;
  book[0]->SetAsString(0, 0, u"x");
  TMemoryStream stream;
  EXPECT_EQ(ErrorOf([&] { book.SaveToStream(stream, xvExcel97); }), "Can not convert XLSX to XLS");
  EXPECT_EQ(ErrorOf([&] { book.SaveToFile(PathToText(Dir / "x.xls"), xvExcel97); }), "Can not convert XLSX to XLS");
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_FALSE(std::filesystem::exists(Dir / "x.xls"));
  // Versions that name no writer write nothing.
  book.SaveToStream(stream, xvExcel50);
  EXPECT_EQ(stream.Size(), 0);
  book.SaveToFile(PathToText(Dir / "y.xls"), xvExcel50);
  EXPECT_FALSE(std::filesystem::exists(Dir / "y.xls"));
}

TEST_F(TSpreadsheetFiles, SettingTheVersionTo97DiscardsTheData) {
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  book.Add();
  book[0]->SetAsString(0, 0, u"gone");
  book.SetVersion(xvExcel97);
  EXPECT_EQ(Recorded(book), std::vector<std::string>{"W6003: Workbook not empty. Data will be discarded when changing filetype."});
  EXPECT_EQ(book.Version(), xvExcel97);
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(U8(book[0]->Name()), "Sheet1");
  EXPECT_TRUE(book[0]->IsEmpty());
  // A new sheet of a BIFF-backed book gets a BIFF sheet as well.
  book.Add();
  EXPECT_EQ(book.BIFF()->Sheets().Count(), 2);
  EXPECT_EQ(U8(book.BIFF()->Sheets().GetSheet(1).Name()), "Sheet2");
  // An empty book switches without a warning; leaving 97 keeps the data.
  TXLSSpreadsheet quiet;
  quiet.Errors().SetSaveToList(true);
  quiet.SetVersion(xvExcel97);
  quiet[0]->SetAsInteger(0, 0, 7);
  quiet.SetVersion(xvExcel2007);
  EXPECT_TRUE(Recorded(quiet).empty());
  EXPECT_EQ(quiet.BIFF(), nullptr);
  EXPECT_EQ(quiet[0]->AsInteger(0, 0), 7);
}

TEST_F(TSpreadsheetFiles, ABIFFBackedBookWritesBIFF) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(Xls));
  book[0]->SetAsInteger(2, 2, 42);
  const std::filesystem::path out = Dir / "written.xls";
  book.SaveToFile(PathToText(out));
  EXPECT_EQ(U8(book.Filename()), U8(PathToText(out)));
  TXLSSpreadsheet again;
  again.LoadFromFile(PathToText(out));
  EXPECT_EQ(again[0]->AsInteger(2, 2), 42);
  EXPECT_EQ(U8(again[0]->AsString(0, 0)), "Code");
  // Into a stream as well.
  TMemoryStream stream;
  book.SaveToStream(stream, xvExcel97);
  EXPECT_GT(stream.Size(), 0);
}


// What a book switched to .xls saves: the blank BIFF8 workbook of one empty
// sheet "Sheet1", code page 1200, four fonts Arial 10 pt, 21 cell formats,
// 6 styles, columns 8 characters wide and rows 255 twips high, as xlrd and
// LibreOffice read it, and as our reader reads it back.
TEST(SpreadsheetBIFF, ANewXlsBookIsTheBlankWorkbook) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("api_blank_xls");
  const std::filesystem::path file = dir / "blank.xls";
  {
    TXLSSpreadsheet book;
    book.SetVersion(xvExcel97);
    book.SaveToFile(PathToText(file));
  }
  const TCommandResult r = RunPython(
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
      "print('sheets', b.sheet_names(), [s.nrows for s in b.sheets()])\n"
      "print('codepage', b.codepage)\n"
      "print('fonts', [(f.name, f.height) for f in b.font_list])\n"
      "print('xfs', len(b.xf_list), 'cell xfs', sum(1 for x in b.xf_list if not x.is_style))\n"
      "print('styles', sorted(b.style_name_map))\n"
      "s = b.sheet_by_index(0)\n"
      "print('defcolwidth', s.defcolwidth, 'default row height', s.default_row_height)\n",
      {file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(r.Output,
            "sheets ['Sheet1'] [0]\n"
            "codepage 1200\n"
            "fonts [('Arial', 200), ('Arial', 200), ('Arial', 200), ('Arial', 200)]\n"
            "xfs 21 cell xfs 1\n"
            "styles ['Comma', 'Comma [0]', 'Currency', 'Currency [0]', 'Normal', 'Percent']\n"
            "defcolwidth 8 default row height 255\n");
  // The records themselves, as an independent record reader lists them.
  const TCommandResult dump = RunCommand(ShellQuote(SystemPython()) + " " + ShellQuote((ToolsDir() / "biffdump").string()) +
                                         " " + ShellQuote(file.string()));
  ASSERT_EQ(dump.ExitCode, 0) << dump.Output;
  std::map<std::string, int> records;
  for (const std::string& line : SplitLines(dump.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() > 3) ++records[f[0] == "globals" ? "globals " + f[3] : "sheet " + f[3]];
  }
  EXPECT_EQ(records["globals FONT"], 4);
  EXPECT_EQ(records["globals XF"], 21);
  EXPECT_EQ(records["globals STYLE"], 6);
  EXPECT_EQ(records["globals BOUNDSHEET"], 1);
  EXPECT_EQ(records["sheet DEFCOLWIDTH"], 1);
  // Our reader reads it back as the same empty book.
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(file));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(U8(back[0]->Name()), "Sheet1");
  EXPECT_TRUE(back[0]->IsEmpty());
  EXPECT_EQ(back.Version(), xvExcel97);
  // LibreOffice opens it: one empty table named Sheet1.
  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "ods", dir, 300));
  const TCommandResult lo = RunOracle("ods_elements.py", {(dir / "blank.ods").string(), "table:table", "table:name"});
  ASSERT_EQ(lo.ExitCode, 0) << lo.Output;
  EXPECT_EQ(lo.Output, "table Sheet1\n");
}

// The warnings a BIFF-backed book gives when it is saved as .xlsx: one per
// sheet and kind of drawing object the package does not carry. Pictures,
// notes and the autofilter's arrows give none.
TEST(SpreadsheetBIFF, SavingAsXLSXWarnsOfTheDrawingObjectsLeftOut) {
  const std::filesystem::path fixtures = SourceDir() / "tests" / "fixtures" / "drawings";
  const std::string tail = " are not written to the .xlsx file";
  struct TCase {
    std::filesystem::path File;
    std::vector<std::string> Warnings;
  };
  const std::vector<TCase> cases = {
      {fixtures / "controls.xls", {"W2121: Sheet \"Controls\": its form controls" + tail}},
      // Sheet "Notes" holds notes only; the group on "Pictures" holds two shapes.
      {fixtures / "notes_pictures.xls", {"W2122: Sheet \"Pictures\": its text boxes and shapes" + tail}},
      {fixtures / "many_shapes.xls", {"W2122: Sheet \"Shapes\": its text boxes and shapes" + tail}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File.filename().string());
    TXLSSpreadsheet book;
    book.LoadFromFile(PathToText(c.File));
    book.Errors().SetSaveToList(true);
    TMemoryStream xls;
    book.SaveToStream(xls, xvExcel97);
    EXPECT_TRUE(Recorded(book).empty()) << "an .xls keeps them";
    TMemoryStream xlsx;
    book.SaveToStream(xlsx, xvExcel2007);
    EXPECT_EQ(Recorded(book), c.Warnings);
  }
  // A new BIFF-backed book with an autofilter.
  TXLSSpreadsheet filtered;
  filtered.SetVersion(xvExcel97);
  filtered.BIFF()->Sheets().GetSheet(0).Autofilters().Add(0, 0, 2, 9);
  filtered.Errors().SetSaveToList(true);
  TMemoryStream xlsx;
  filtered.SaveToStream(xlsx, xvExcel2007);
  EXPECT_TRUE(Recorded(filtered).empty());
}

// A BIFF8 workbook stream of one sheet "S" with the given sheet records.
std::string Book8(const std::string& ASheet) {
  TStreamBuilder s;
  s.BOF(0x0005).BoundSheet("S").EOF_().BOF(0x0010);
  s.Bytes += ASheet;
  s.EOF_();
  return CompoundOf(s.Bytes);
}

std::string Dimensions(uint32_t ARow1, uint32_t ARowLimit, uint16_t ACol1, uint16_t AColLimit) {
  TRecordBytes b;
  b.W32(ARow1).W32(ARowLimit).W16(ACol1).W16(AColLimit).W16(0);
  return TStreamBuilder().Rec(0x0200, b).Bytes;
}

std::string Number(uint16_t ARow, uint16_t ACol, double AValue) {
  TRecordBytes b;
  b.W16(ARow).W16(ACol).W16(0).Double(AValue);
  return TStreamBuilder().Rec(0x0203, b).Bytes;
}

TEST(SpreadsheetBIFF, TheUsedAreaOfARecordedDimension) {
  // DIMENSIONS rows 0 to 12 (stored limit 13), columns 0 to 3; cells end earlier.
  TXLSSpreadsheet book;
  TMemoryStream larger(Book8(Dimensions(0, 13, 0, 4) + Number(2, 1, 1.5)));
  book.LoadFromStream(larger);
  EXPECT_EQ(book[0]->LastRow(), 12);
  EXPECT_EQ(book[0]->LastCol(), 3);
  EXPECT_EQ(book[0]->FirstRow(), 0);
  // A dimension smaller than the cells hides none of them.
  TMemoryStream smaller(Book8(Dimensions(0, 2, 0, 1) + Number(40, 7, 1) + Number(1, 0, 2)));
  book.LoadFromStream(smaller);
  EXPECT_EQ(book[0]->LastRow(), 40);
  EXPECT_EQ(book[0]->LastCol(), 7);
  int32_t seen = 0;
  for (int32_t row = 0; row <= book[0]->LastRow(); ++row)
    for (int32_t col = 0; col <= book[0]->LastCol(); ++col) seen += book[0]->AsEmpty(col, row) ? 0 : 1;
  EXPECT_EQ(seen, 2);
  // No dimension at all.
  TMemoryStream none(Book8(Number(5, 2, 1)));
  book.LoadFromStream(none);
  EXPECT_EQ(book[0]->LastRow(), 5);
  EXPECT_EQ(book[0]->FirstCol(), 2);
}

TEST(SpreadsheetBIFF, ADamagedStreamKeepsWhatWasRead) {
  TXLSSpreadsheet book;
  // A LABELSST that names a string the file does not have.
  TRecordBytes label;
  label.W16(3).W16(0).W16(0).W32(7);
  TMemoryStream damaged(Book8(Number(0, 0, 9) + TStreamBuilder().Rec(0x00FD, label).Bytes));
  EXPECT_NE(ErrorOf([&] { book.LoadFromStream(damaged); }).find("Error on reading record"), std::string::npos);
  // The sheet objects follow what the data model holds.
  ASSERT_EQ(book.Count(), book.Manager()->Worksheets().Count());
  ASSERT_EQ(book.Count(), 1);
  EXPECT_EQ(book[0]->AsFloat(0, 0), 9);
}

// A workbook held in memory is read where it lies, as a compound file or
// as its bare workbook stream: the reader never copies it, nor gives its
// memory back to the system behind it, which it does with bytes of its own
// (in steps of megabytes: the stream here is longer than two).
TEST(SpreadsheetBIFF, AWorkbookInMemoryIsReadWhereItLiesAndLeftAsItWas) {
  const auto value = [](int32_t ACol, int32_t ARow) { return ARow + ACol / 16.0 + 0.1; };
  TXLSSpreadsheet source;
  source.SetVersion(xvExcel97);
  for (int32_t row = 0; row < 50000; ++row)
    for (int32_t col = 0; col < 12; ++col) source[0]->SetAsFloat(col, row, value(col, row));
  TMemoryStream file;
  source.SaveToStream(file, xvExcel97);
  const std::string bytes(file.Bytes());
  const std::unique_ptr<TCompoundFile> parts = TCompoundFile::FromView(bytes);
  const std::string_view workbook = std::as_const(*parts->Root().OpenStream(u"Workbook")).Data();
  ASSERT_TRUE(parts->ViewsOuterBytes()) << "the workbook stream is not in one piece";
  ASSERT_GT(workbook.size(), size_t{9} << 20);
  TPointerMemoryStream view(bytes);
  TPointerMemoryStream bare(workbook);
  for (TStream* stream : std::initializer_list<TStream*>{&file, &view, &bare}) {
    SCOPED_TRACE(stream == &file ? "memory stream" : stream == &view ? "view" : "bare workbook stream");
    TXLSSpreadsheet book;
    if (stream == &bare)
      book.LoadFromStream97(*stream);
    else
      book.LoadFromStream(*stream);
    EXPECT_EQ(book[0]->LastRow(), 49999);
    EXPECT_EQ(book[0]->AsFloat(11, 49999), value(11, 49999));
    EXPECT_EQ(book[0]->AsFloat(3, 20000), value(3, 20000));
    ASSERT_TRUE(file.Bytes() == bytes) << "the stream's bytes changed";
  }
}

TEST_F(TSpreadsheetFiles, TheBIFFSideFollowsTheSheetList) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(Xls));
  TSheets& biff = book.BIFF()->Sheets();
  book.Add();
  book.Insert(0, 1);
  book[1]->SetName(u"Renamed");
  ASSERT_EQ(biff.Count(), book.Count());
  for (int32_t i = 0; i < book.Count(); ++i) EXPECT_EQ(U8(biff.GetSheet(i).Name()), U8(book[i]->Name())) << i;
  book.Delete(0, 2);
  ASSERT_EQ(biff.Count(), 2);
  EXPECT_EQ(U8(biff.GetSheet(0).Name()), "Second");
  // Formulas of a BIFF-backed book are kept in the BIFF form.
  book[0]->SetAsInteger(0, 0, 20);
  book[0]->SetAsFormula(1, 0, u"=A1*2+SUM(Second!A1:A3)");
  EXPECT_EQ(U8(book[0]->AsFormula(1, 0)), "A1*2+SUM(Second!A1:A3)");
  const TXLSPtgs* ptgs = nullptr;
  TXLSCellMMU& cells = book[0]->Xc12Sheet()->Cells();
  ASSERT_GT(cells.GetFormulaPtgs(cells.FindCell(1, 0), ptgs), 0);
  EXPECT_EQ(ptgs[0], 0xFF);
  // Array constants travel with their tokens.
  book[0]->SetAsFormula(2, 0, u"SUM({1,2;3,4})");
  EXPECT_EQ(U8(book[0]->AsFormula(2, 0)), "SUM({1,2;3,4})");
}

}  // namespace
}  // namespace xls
