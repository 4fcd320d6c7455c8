// The BIFF writer on workbooks made in the test by other programs
// (python3-xlwt, openpyxl converted by LibreOffice to BIFF8 and BIFF5) and
// on workbooks changed through the model: a copy keeps every record the
// reader kept raw, gives xlrd the same cells and formats and LibreOffice the
// same values, and writes the same bytes again; a declaration-like workbook
// changed in three cells changes exactly there; merged areas past one
// record's worth, a failure halfway through, a password, a protected sheet
// without password, a BIFF5 input and a request for BIFF5 output, the
// shared-string index over CONTINUE records, and record groups the reader
// cannot read (kept raw where the file had them).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "BiffFormulaTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataSheetViews.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

using namespace test;


std::filesystem::path MakeWith(const char* AScript, const std::filesystem::path& AFile) {
  std::filesystem::create_directories(AFile.parent_path());
  EXPECT_EQ(RunOracle(AScript, {AFile.string()}).ExitCode, 0);
  return AFile;
}

// LibreOffice's .xls of AFile in AOutDir; none when it failed (an office
// that gave up is noted: the caller's test skips).
std::filesystem::path ConvertTo(const std::filesystem::path& AFile, const std::string& AFilter,
                                const std::filesystem::path& AOutDir) {
  if (!ConvertedOrNoted(ConvertWithLibreOffice({AFile.string()}, AFilter, AOutDir))) return {};
  const std::filesystem::path out = AOutDir / (AFile.stem().string() + ".xls");
  return std::filesystem::exists(out) ? out : std::filesystem::path();
}

// The copy of AOriginal comes back whole: its kept records, xlrd's cells
// and formats, the same bytes at a second save and from a copy of the copy.
// AVerdict: biffdiff's, AAlsoMade: records the copy may make anew besides
// the cells and their kind.
void ExpectWholeCopy(const std::filesystem::path& AOriginal, bool ABIFF8,
                     const std::string& AVerdict = "kept records identical", const std::string& AAlsoMade = "") {
  SCOPED_TRACE(AOriginal.string());
  const std::filesystem::path dir = AOriginal.parent_path();
  const std::filesystem::path copy = dir / (AOriginal.stem().string() + "_copy.xls"),
                              again = dir / (AOriginal.stem().string() + "_again.xls");
  TReadWorkbook wb;
  wb.ReadFile(AOriginal);
  wb.XLS->SetFilename(PathToText(copy));
  wb.XLS->Write();
  const std::string first = ReadFileBytes(copy);
  wb.XLS->Write();
  EXPECT_TRUE(ReadFileBytes(copy) == first) << "a second save gives other bytes";
  ReadAndWrite(copy, again);
  EXPECT_TRUE(ReadFileBytes(again) == first) << "the copy of the copy differs";
  if (ABIFF8) {
    EXPECT_EQ(FirstKeptDifference(KeptRawRecords(WorkbookStreamOf(copy)), KeptRawRecords(WorkbookStreamOf(AOriginal))),
              "");
    std::string all;
    EXPECT_EQ(BiffDiff(AOriginal, copy, std::string(kWriterRegenerated) + ",BOF,RECALCID" + AAlsoMade, &all),
              AVerdict)
        << all;
  } else {
    // Written whole as BIFF8, in a stream named Workbook.
    const std::string stream = WorkbookStreamOf(copy);
    ASSERT_GE(stream.size(), 8u);
    EXPECT_EQ(stream.substr(0, 6), std::string("\x09\x08\x10\x00\x00\x06", 6));
  }
  const std::vector<std::string> before = CellsDumpLines(AOriginal, true);
  ASSERT_FALSE(before.empty());
  const std::vector<std::string> after = CellsDumpLines(copy, true);
  EXPECT_TRUE(after == before) << Differences(after, before, "copy", "original");
  EXPECT_EQ(OtherStreams(copy), OtherStreams(AOriginal));
}

TEST(XLSWrite, WorkbooksOfOtherProgramsComeBackWhole) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path dir = MakeTempDir("xlswrite_others");
  // xlwt writes WINDOWPROTECT into the sheets too and pads the stream after
  // the last EOF with zeros (which biffdiff takes for one empty record):
  // both come back as they were.
  ExpectWholeCopy(MakeWith("make_xlwt_book.py", dir / "xlwt.xls"), true);
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path links = MakeWith("make_openpyxl_links.py", dir / "links.xlsx");
  for (const std::filesystem::path& input : {links, dir / "xlwt.xls"}) {
    const std::filesystem::path out = ConvertTo(input, "xls", dir / "lo8");
    XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
    ASSERT_FALSE(out.empty()) << input;
    ExpectWholeCopy(out, true);
  }
}

// The chart sheet's substream comes back byte for byte, between the two
// worksheets, with the sheet directory pointing at each substream.
TEST(XLSWrite, AChartSheetBetweenWorksheetsStaysInPlace) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlswrite_chartsheet");
  const std::filesystem::path original = ConvertTo(MakeWith("make_chart_sheet.py", dir / "chart.xlsx"), "xls", dir);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_FALSE(original.empty());
  ExpectWholeCopy(original, true);
  const TCommandResult names = RunPython(
      "import sys, xlrd\n"
      "b = xlrd.open_workbook(sys.argv[1])\n"
      "print(b.sheet_names())\n",
      {(dir / "chart_copy.xls").string()});
  EXPECT_EQ(names.Output, "['Data', 'Chart', 'After']\n");
  // Every BOUNDSHEET points at a BOF, of the kind the original's points at.
  auto kinds = [](const std::string& AStream) {
    std::vector<uint16_t> list;
    for (const auto& [id, body] : Records(AStream)) {
      if (id != 0x0085 || body.size() < 6) continue;
      const uint32_t pos = static_cast<uint32_t>(Word(body, 0)) | static_cast<uint32_t>(Word(body, 2)) << 16;
      if (pos + 8 > AStream.size() || Word(AStream, pos) != 0x0809) return std::vector<uint16_t>{};
      list.push_back(Word(AStream, pos + 6));
    }
    return list;
  };
  const std::vector<uint16_t> before = kinds(WorkbookStreamOf(original));
  EXPECT_EQ(before.size(), 3u);
  EXPECT_EQ(kinds(WorkbookStreamOf(dir / "chart_copy.xls")), before);
}

// A BIFF5 workbook built record by record (two sheets, numbers, text, a
// formula with its cached result) comes back as a complete BIFF8 workbook
// with xlrd's values: the formula as its value.
TEST(XLSWrite, ABIFF5StreamComesBackAsBIFF8WithItsValues) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  auto boundsheet = [](const std::string& AName) {
    TRecordBytes b;
    b.W32(0).W8(0).W8(0).W8(static_cast<uint32_t>(AName.size())).Raw(AName);
    return b;
  };
  auto label = [](uint32_t ARow, uint32_t ACol, const std::string& AText) {
    TRecordBytes b;
    b.W16(ARow).W16(ACol).W16(15).W16(static_cast<uint32_t>(AText.size())).Raw(AText);
    return b;
  };
  auto number = [](uint32_t ARow, uint32_t ACol, double AValue) {
    TRecordBytes b;
    b.W16(ARow).W16(ACol).W16(15).Double(AValue);
    return b;
  };
  TStreamBuilder s;
  s.BOF(0x0005, false).Rec(0x0042, TRecordBytes().W16(1252));
  const size_t first = s.Bytes.size();
  s.Rec(0x0085, boundsheet("Numbers"));
  const size_t second = s.Bytes.size();
  s.Rec(0x0085, boundsheet("Texte \xe9t\xe9")).EOF_();
  auto patch = [&](size_t ARecord) {
    const uint32_t pos = static_cast<uint32_t>(s.Bytes.size());
    for (int i = 0; i < 4; ++i) s.Bytes[ARecord + 4 + i] = static_cast<char>(pos >> (8 * i));
  };
  patch(first);
  s.BOF(0x0010, false).Rec(0x0203, number(0, 0, 1.5)).Rec(0x0203, number(1, 0, -2e10)).Rec(0x0203, number(2, 3, 1.0 / 3));
  // B1 = A1*2 with its cached result 3: ptgRef A1, ptgInt 2, ptgMul.
  TRecordBytes formula;
  formula.W16(0).W16(1).W16(15).Double(3).W16(0).W32(0).W16(7).W8(0x24).W16(0xC000).W8(0).W8(0x1E).W16(2).W8(0x05);
  s.Rec(0x0006, formula).EOF_();
  patch(second);
  s.BOF(0x0010, false).Rec(0x0204, label(0, 0, "caf\xe9")).Rec(0x0204, label(4, 2, "end")).EOF_();
  const std::filesystem::path dir = MakeTempDir("xlswrite_biff5stream");
  WriteFileBytes(dir / "biff5.xls", CompoundOf(s.Bytes, u"Book"));
  ReadAndWrite(dir / "biff5.xls", dir / "copy.xls");
  const std::string stream = WorkbookStreamOf(dir / "copy.xls");
  ASSERT_GE(stream.size(), 8u);
  EXPECT_EQ(stream.substr(0, 6), std::string("\x09\x08\x10\x00\x00\x06", 6)) << "a BIFF8 globals BOF";
  // xlrd does not open the original (it has no cell formats); the copy has
  // the cells with their values.
  const std::vector<std::string> expected = {
      "0\tNumbers\tA1\tn\t1.5", "0\tNumbers\tB1\tn\t3.0", "0\tNumbers\tA2\tn\t-20000000000.0",
      "0\tNumbers\tD3\tn\t0.3333333333333333", "1\tTexte \xc3\xa9t\xc3\xa9\tA1\ts\tcaf\xc3\xa9",
      "1\tTexte \xc3\xa9t\xc3\xa9\tC5\ts\tend"};
  EXPECT_EQ(CellsDumpLines(dir / "copy.xls", false), expected);
  // The copy reads back, and writing it again gives the same bytes.
  ReadAndWrite(dir / "copy.xls", dir / "again.xls");
  EXPECT_TRUE(ReadFileBytes(dir / "again.xls") == ReadFileBytes(dir / "copy.xls"));
}

// A BIFF5 input is written whole as BIFF8 from the model (the corpus test
// does the same with the BIFF5 files of the corpus).
TEST(XLSWrite, ABIFF5WorkbookComesBackAsBIFF8) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  XLS_REQUIRE_GNUMERIC();
  const std::filesystem::path dir = MakeTempDir("xlswrite_biff5in");
  const std::filesystem::path biff5 = dir / "links5.xls";
  XLS_ASSERT_CONVERTED(ConvertWithGnumeric(MakeWith("make_openpyxl_links.py", dir / "links.xlsx"), "Gnumeric_Excel:excel_biff7", biff5));
  ExpectWholeCopy(biff5, false);
}

TEST(XLSWrite, LibreOfficeOpensTheCopiesWithTheOriginalsValues) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlswrite_lo_values");
  const std::filesystem::path original = MakeWith("make_xlwt_book.py", dir / "orig" / "book.xls");
  std::filesystem::create_directories(dir / "copy");
  ReadAndWrite(original, dir / "copy" / "book.xls");
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({original.string()}, "csv", dir / "csv_orig"));
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "copy" / "book.xls").string()}, "csv", dir / "csv_copy"));
  const std::string csv = ReadFileBytes(dir / "csv_orig" / "book.csv");
  EXPECT_FALSE(csv.empty());
  EXPECT_EQ(ReadFileBytes(dir / "csv_copy" / "book.csv"), csv);
}

// ---- The declaration scenario -------------------------------------------------------------------

// Gives the cell a red font through the format editor.
void MakeRed(TReadWorkbook& AWb, int32_t ASheet, int32_t ACol, int32_t ARow) {
  TXLSCellMMU& cells = AWb.Cells(ASheet);
  TXc12DataStyleSheet& styles = AWb.Manager.StyleSheet();
  TXc12XFEditor& editor = styles.XFEditor();
  editor.BeginEdit(styles.XFs().Items(cells.GetStyle(ACol, ARow)));
  editor.SetFontColorRGB(0xFF0000);
  TXc12XF* red = editor.EndEdit();
  cells.SetStyle(ACol, ARow, red->Index());  // counts the new format's use, frees the old one's
}

std::map<std::string, std::string> XlrdCells(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("xlrd_dump.py", {"fonts", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0);
  std::map<std::string, std::string> cells;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() >= 9) cells[f[0] + ":" + f[1] + ":" + f[2]] = line;
  }
  return cells;
}

TEST(XLSWrite, ADeclarationChangedInThreeCellsChangesExactlyThere) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlswrite_declaration");
  const std::filesystem::path original = ConvertTo(MakeWith("make_declaration_form.py", dir / "declaration.xlsx"), "xls", dir);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_FALSE(original.empty());
  const std::filesystem::path saved = dir / "saved.xls";
  {
    TReadWorkbook wb;
    wb.ReadFile(original);
    TXLSCellMMU& cells = wb.Cells(0);
    cells.UpdateFloat(2, 7, 4242, 0);                         // C8: a quantity
    cells.UpdateString(1, 2, u"Globex Corporation", 0);       // B3: the declarant
    MakeRed(wb, 0, 1, 2);
    wb.XLS->SetFilename(PathToText(saved));
    wb.XLS->Write();
  }
  std::map<std::string, std::string> before = XlrdCells(original), after = XlrdCells(saved);
  ASSERT_FALSE(before.empty());
  const std::vector<std::string> b3 = SplitTabs(after["0:2:1"]), c8 = SplitTabs(after["0:7:2"]);
  ASSERT_EQ(b3.size(), 9u);
  ASSERT_EQ(c8.size(), 9u);
  EXPECT_EQ(b3[4], "'Globex Corporation'");
  EXPECT_EQ(b3[7], "(255, 0, 0)") << "the red font points at the palette's red";
  const std::vector<std::string> oldB3 = SplitTabs(before["0:2:1"]);
  EXPECT_EQ(b3[5], oldB3[5]) << "the font name stays";
  EXPECT_EQ(c8[4], "4242.0");
  EXPECT_EQ(SplitTabs(before["0:7:2"])[8], c8[8]) << "the number format stays";
  for (const char* key : {"0:2:1", "0:7:2"}) {
    before.erase(key);
    after.erase(key);
  }
  EXPECT_EQ(after, before) << "only the changed cells differ";
  // The records: only cells, shared strings, cell formats and fonts change.
  std::string all;
  EXPECT_EQ(BiffDiff(original, saved, std::string(kWriterRegenerated) + ",BOF,RECALCID,XF,FONT", &all),
            "kept records identical")
      << all;
  EXPECT_EQ(FirstKeptDifference(KeptRawRecords(WorkbookStreamOf(saved)), KeptRawRecords(WorkbookStreamOf(original))), "");
  // No string slot moves: each keeps its text, but for the one replaced.
  const std::vector<std::string> stringsBefore = SharedStrings(original), stringsAfter = SharedStrings(saved);
  ASSERT_GE(stringsAfter.size(), stringsBefore.size());
  for (size_t i = 0; i < stringsBefore.size(); ++i)
    if (stringsBefore[i] != "'ACME Trading Ltd'") {
      EXPECT_EQ(stringsAfter[i], stringsBefore[i]) << "slot " << i;
    }
}

// ---- Edge cases ---------------------------------------------------------------------------------

// A workbook made in memory: its one sheet.
TXc12DataWorksheet& NewSheet(TReadWorkbook& AWb) {
  TXc12DataWorksheet* ws = AWb.Manager.Worksheets().Add(-1);
  ws->SetName(u"Sheet1");
  return *ws;
}


TEST(XLSWrite, MergedAreasGo1026ToARecord) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("xlswrite_merged");
  TReadWorkbook wb;
  TXc12DataWorksheet& ws = NewSheet(wb);
  for (int32_t i = 0; i < 1028; ++i) {
    TXLSCellArea area;
    area.Row1 = area.Row2 = i;
    area.Col1 = 0;
    area.Col2 = 1 + i % 3;
    ws.MergedCells().Add(area);
    ws.Cells().UpdateFloat(0, i, i, 0);
  }
  wb.XLS->SetFilename(PathToText(dir / "merged.xls"));
  wb.XLS->Write();
  std::vector<int32_t> counts;
  for (const auto& [id, body] : Records(WorkbookStreamOf(dir / "merged.xls")))
    if (id == 0x00E5) counts.push_back(Word(body, 0));
  EXPECT_EQ(counts, (std::vector<int32_t>{1026, 2}));
  const TCommandResult r = RunPython(
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n"
      "m = sorted(s.merged_cells)\n"
      "print(len(m), m[0], m[-1])\n",
      {(dir / "merged.xls").string()});
  EXPECT_EQ(r.Output, "1028 (0, 1, 0, 2) (1027, 1028, 0, 3)\n");
}

TEST(XLSWrite, AFailureHalfwayLeavesTheFileAsItWas) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path dir = MakeTempDir("xlswrite_failure");
  const std::filesystem::path file = MakeWith("make_xlwt_book.py", dir / "book.xls");
  const std::string bytes = ReadFileBytes(file);
  TReadWorkbook wb;
  wb.ReadFile(file);
  wb.Cells(0).UpdateFloat(0, 0, 99, 0);
  // A cell the writer can not write, on the second sheet: the globals and
  // the first sheet are written when it fails.
  wb.Cells(1).UpdateError(3, 3, errUnknown, 0);
  const std::string message = MessageOf<EXLSException>([&] { wb.XLS->Write(); });
  EXPECT_NE(message.find("Invalid error value in cell"), std::string::npos) << message;
  EXPECT_TRUE(ReadFileBytes(file) == bytes) << "the file changed";
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

TEST(XLSWrite, AWorkbookWithAPasswordIsSavedEncryptedWithIt) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("xlswrite_password");
  const std::filesystem::path plain = MakeWith("make_xlwt_book.py", dir / "plain.xls");
  {
    TReadWorkbook wb;
    wb.ReadFile(plain);
    wb.XLS->SetPassword(u"s3cr\u00e9t");
    wb.XLS->SetFilename(PathToText(dir / "locked.xls"));
    wb.XLS->Write();
  }
  TReadWorkbook without;
  EXPECT_THROW(without.ReadFile(dir / "locked.xls"), EXLSException);
  // Opened with the password and saved: encrypted again with it, with a new salt.
  TReadWorkbook opened;
  opened.Manager.SetPassword(u"s3cr\u00e9t");
  opened.ReadFile(dir / "locked.xls");
  opened.XLS->SetFilename(PathToText(dir / "again.xls"));
  opened.XLS->Write();
  EXPECT_FALSE(ReadFileBytes(dir / "again.xls") == ReadFileBytes(dir / "locked.xls"));
  for (const char* name : {"locked.xls", "again.xls"}) {
    SCOPED_TRACE(name);
    const TCommandResult r = RunPython(
        "import sys, msoffcrypto\n"
        "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
        "f.load_key(password=sys.argv[2])\n"
        "f.decrypt(open(sys.argv[3], 'wb'))\n",
        {(dir / name).string(), "s3cr\xc3\xa9t", (dir / "decrypted.xls").string()});
    ASSERT_EQ(r.ExitCode, 0);
    const std::vector<std::string> before = CellsDumpLines(plain, true), after = CellsDumpLines(dir / "decrypted.xls", true);
    EXPECT_TRUE(after == before) << Differences(after, before, "copy", "original");
  }
}

TEST(XLSWrite, BIFF5OutputIsRefusedWithAClearError) {
  const std::filesystem::path dir = MakeTempDir("xlswrite_biff5");
  const std::pair<TExcelVersion, const char*> cases[] = {
      {xvExcel50, "BIFF5 and older can not be written"},
      {xvExcel40, "BIFF5 and older can not be written"},
      {xvExcel30, "Can not write Excel 2.1/3.0 files"},
      {xvExcel21, "Can not write Excel 2.1/3.0 files"}};
  for (const auto& [version, text] : cases) {
    TReadWorkbook wb;
    NewSheet(wb).Cells().UpdateFloat(0, 0, 1, 0);
    wb.XLS->SetVersion(version);
    wb.XLS->SetFilename(PathToText(dir / "old.xls"));
    const std::string message = MessageOf<EXLSException>([&] { wb.XLS->Write(); });
    EXPECT_NE(message.find(text), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(dir / "old.xls"));
  }
}

TEST(XLSWrite, AProtectedSheetGetsOnePROTECTWithOrWithoutPassword) {
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path dir = MakeTempDir("xlswrite_protect");
  // xlwt writes PROTECT 0 and PASSWORD 0 into every sheet; a workbook made
  // in memory has neither.
  const std::filesystem::path file = MakeWith("make_xlwt_book.py", dir / "book.xls");
  struct TCase {
    bool FromFile;
    uint16_t Password;
    int32_t Passwords;  // PASSWORD records expected in the sheet
  };
  const TCase cases[] = {{false, 0, 0}, {false, 0xCC3D, 1}, {true, 0, 1}, {true, 0xCC3D, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.FromFile) + " " + std::to_string(c.Password));
    TReadWorkbook wb;
    if (c.FromFile)
      wb.ReadFile(file);
    else
      NewSheet(wb).Cells().UpdateFloat(0, 0, 1, 0);
    TXc12SheetProtection& protection = wb.Sheet(0).SheetProtection();
    protection.SetSheet(true);
    protection.SetPassword(c.Password);
    wb.XLS->SetFilename(PathToText(dir / "protected.xls"));
    wb.XLS->Write();
    // The first sheet's records: one PROTECT of 1, the password once where there is one.
    int32_t sheet = -1, protects = 0, passwords = 0;
    for (const auto& [id, body] : Records(WorkbookStreamOf(dir / "protected.xls"))) {
      if (id == 0x0809) ++sheet;
      if (sheet != 1) continue;
      if (id == 0x0012) {
        ++protects;
        EXPECT_EQ(Word(body, 0), 1);
      }
      if (id == 0x0013) {
        ++passwords;
        EXPECT_EQ(Word(body, 0), c.Password);
      }
    }
    EXPECT_EQ(protects, 1);
    EXPECT_EQ(passwords, c.Passwords);
    // Read back: protected, with that password.
    TReadWorkbook back;
    back.ReadFile(dir / "protected.xls");
    EXPECT_TRUE(back.Sheet(0).SheetProtection().Sheet());
    EXPECT_EQ(back.Sheet(0).SheetProtection().Password(), c.Password);
  }
}

// The records of each substream by id, in order (0 for the globals).
std::vector<std::vector<uint16_t>> RecordIds(const std::filesystem::path& AFile) {
  std::vector<std::vector<uint16_t>> ids;
  for (const auto& [id, body] : Records(WorkbookStreamOf(AFile))) {
    if (id == 0x0809) ids.emplace_back();
    if (!ids.empty()) ids.back().push_back(id);
  }
  return ids;
}

int32_t CountOf(const std::vector<uint16_t>& AIds, uint16_t AId) {
  return static_cast<int32_t>(std::count(AIds.begin(), AIds.end(), AId));
}

TEST(XLSWrite, AWorkbookReadKeepsItsRecordsAndGainsOnlyWhatChanged) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlwt");
  const std::filesystem::path dir = MakeTempDir("xlswrite_asread");
  const std::filesystem::path file = MakeWith("make_xlwt_protected.py", dir / "book.xls");
  {
    // The sheet's WINDOWPROTECT is the sheet's: the workbook's windows stay free.
    TReadWorkbook wb;
    wb.ReadFile(file);
    EXPECT_FALSE(wb.Manager.Workbook().WorkbookProtection().LockWindows());
    EXPECT_TRUE(wb.Sheet(1).SheetProtection().Sheet());
  }
  // Unchanged: every record as it was, the padding too (biffdiff sees it as
  // one empty record), and nothing more.
  ReadAndWrite(file, dir / "copy.xls");
  std::string all;
  EXPECT_EQ(BiffDiff(file, dir / "copy.xls", std::string(kWriterRegenerated) + ",BOF,RECALCID", &all), "kept records identical")
      << all;
  // A default record the file lacked comes when the model says otherwise
  // than its default, in that sheet only.
  {
    TReadWorkbook wb;
    wb.ReadFile(file);
    wb.Sheet(0).SheetFormatPr().SetDefaultColWidth(12);
    wb.XLS->SetFilename(PathToText(dir / "wide.xls"));
    wb.XLS->Write();
    const auto ids = RecordIds(dir / "wide.xls");
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(CountOf(ids[1], 0x0055), 1);
    EXPECT_EQ(CountOf(ids[2], 0x0055), 0);
    EXPECT_EQ(CountOf(ids[0], 0x008C), 0);
  }
  // The locked sheet keeps its whole protection block.
  const auto ids = RecordIds(dir / "copy.xls");
  ASSERT_EQ(ids.size(), 3u);
  for (uint16_t id : {0x0012, 0x0013, 0x0019, 0x0063, 0x00DD}) EXPECT_EQ(CountOf(ids[2], id), 1) << id;
  // A workbook made in memory gets the complete set.
  TReadWorkbook fresh;
  NewSheet(fresh).Cells().UpdateFloat(0, 0, 1, 0);
  fresh.XLS->SetFilename(PathToText(dir / "fresh.xls"));
  fresh.XLS->Write();
  const auto made = RecordIds(dir / "fresh.xls");
  ASSERT_EQ(made.size(), 2u);
  for (uint16_t id : {0x008C, 0x0019, 0x0012, 0x0013}) EXPECT_EQ(CountOf(made[0], id), 1) << id;
  for (uint16_t id : {0x000D, 0x0055}) EXPECT_EQ(CountOf(made[1], id), 1) << id;
}

// A BIFF8 workbook, record by record, with what later versions add: a
// workbook custom view, extended cell formats with their checksum, a STYLEEXT
// after each STYLE, table styles, a theme with a CONTINUE record, later
// settings; a sheet with a stray WINDOW1 and a custom view with its own
// selection, header, printer settings and page setup. No TABID. AStreamName:
// the name of the workbook stream.
std::string LaterVersionRecordsWorkbook(const char16_t* AStreamName) {
  auto pattern = [](size_t ASize, char AFirst) {
    std::string bytes(ASize, '\0');
    for (size_t i = 0; i < ASize; ++i) bytes[i] = static_cast<char>(AFirst + i * 7);
    return bytes;
  };
  auto selection = [](uint32_t ARow, uint32_t ACol) {
    return TRecordBytes().W8(3).W16(ARow).W16(ACol).W16(0).W16(1).W16(ARow).W16(ARow).W8(ACol).W8(ACol);
  };
  const std::string window1 = TRecordBytes().W16(0).W16(0).W16(9000).W16(6000).W16(0x38).W16(0).W16(0).W16(1).W16(600).Bytes;
  TStreamBuilder s;
  s.BOF(0x0005).Rec(0x0042, TRecordBytes().W16(1200)).Rec(0x003D, window1).Rec(0x01A9, pattern(40, 'a'));
  for (int32_t i = 0; i < 5; ++i) s.Rec(0x0031, TRecordBytes().W16(200).W16(0).W16(0x7FFF).W16(400).W16(0).W8(0).W8(0).W8(0).W8(0).Str8("Arial"));
  for (int32_t i = 0; i < 17; ++i) s.Rec(0x00E0, TRecordBytes().W16(0).W16(0).W16(i < 15 ? 0xFFF5 : 0x0001).W8(0x20).W8(0).W8(0).W8(0).W32(0).W32(0).W16(0x20C0));
  s.Rec(0x087C, TRecordBytes().W16(0x087C).Raw(std::string(10, '\0')).W16(0).W16(17).W32(0x12345678));
  s.Rec(0x087D, pattern(36, 'x')).Rec(0x087D, pattern(44, 'y'));
  s.Rec(0x0293, TRecordBytes().W16(0x8000).W8(0).W8(0xFF)).Rec(0x0892, pattern(30, 'n'));
  s.Rec(0x0293, TRecordBytes().W16(0x0010).W16(4).W8(0).Raw("Mine")).Rec(0x0892, pattern(34, 'm'));
  s.Rec(0x088E, pattern(20, 't'));
  s.BoundSheet("A").BoundSheet("B").Rec(0x008C, TRecordBytes().W16(1).W16(1));
  s.Rec(0x0896, pattern(200, 'T')).Rec(0x003C, pattern(50, 'C'));
  s.Rec(0x089B, pattern(16, 'p')).Rec(0x088C, pattern(16, 'c')).Rec(0x089A, pattern(20, 'r')).Rec(0x08A3, pattern(16, 'f'));
  s.EOF_();
  s.BOF(0x0010).Rec(0x0200, TRecordBytes().W32(0).W32(2).W16(0).W16(2).W16(0));
  s.Rec(0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1.5)).Rec(0x0203, TRecordBytes().W16(1).W16(1).W16(16).Double(2.5));
  s.Rec(0x023E, TRecordBytes().W16(0x06B6).W16(0).W16(0).W16(64).W16(0).W16(0).W16(0).W32(0));
  s.Rec(0x003D, window1);  // stray
  s.Rec(0x001D, selection(0, 0));
  s.Rec(0x01AA, pattern(64, 'V')).Rec(0x001D, selection(5, 3)).Rec(0x0014, TRecordBytes().Str16("view"));
  s.Rec(0x004D, pattern(30, 'P')).Rec(0x003C, pattern(12, 'Q')).Rec(0x00A1, pattern(34, 'S')).Rec(0x01AB, std::string(2, '\0'));
  s.EOF_();
  s.BOF(0x0010).Rec(0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(7)).EOF_();
  return CompoundOf(s.Bytes, AStreamName);
}

// The records of later versions come back where they were, byte for byte:
// each STYLEEXT right after its STYLE, the custom views whole and without
// touching the sheet, the stray WINDOW1 in place, no TABID the file did not
// have (until the sheet list changes), the workbook stream under its name.
// A changed cell leaves all of them as they were.
TEST(XLSWrite, RecordsOfLaterVersionsComeBackWhereTheyWere) {
  const std::filesystem::path dir = MakeTempDir("xlswrite_later");
  const std::filesystem::path original = dir / "later.xls";
  {
    std::ofstream out(original, std::ios::binary);
    out << LaterVersionRecordsWorkbook(u"WorkBook");
  }
  auto names = [](const std::filesystem::path& AFile) {
    std::vector<std::u16string> list;
    const std::unique_ptr<TCompoundFile> file = TCompoundFile::FromFile(AFile);
    for (int32_t i = 0; i < file->Root().Count(); ++i) list.push_back(file->Root().Items(i)->Name());
    return list;
  };
  auto pairs = [](const std::string& AStream) {
    // Every STYLEEXT with the record before it.
    std::vector<std::string> list;
    const auto recs = Records(AStream);
    for (size_t i = 1; i < recs.size(); ++i)
      if (recs[i].first == 0x0892) list.push_back(std::to_string(recs[i - 1].first) + recs[i - 1].second + recs[i].second);
    return list;
  };
  const std::string stream = WorkbookStreamOf(original);
  const std::vector<std::vector<std::string>> kept = KeptRawRecords(stream);
  ASSERT_EQ(kept.size(), 3u);
  for (int32_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const std::filesystem::path copy = dir / ("copy" + std::to_string(round) + ".xls");
    TReadWorkbook wb;
    wb.ReadFile(original);
    if (round == 1) {
      // A changed cell, and one given a cell format the file did not have:
      // XFCRC stays as read (17 cell formats), so that a reader sees the
      // list changed and leaves the XFEXT records aside.
      wb.Cells(0).UpdateFloat(0, 0, 99, 0);
      MakeRed(wb, 0, 1, 1);
    }
    if (round == 2) {
      wb.XLS->Sheets().Add();
      wb.Manager.Worksheets().Add(-1)->SetName(u"C");
    }
    wb.XLS->SetFilename(PathToText(copy));
    wb.XLS->Write();
    EXPECT_EQ(names(copy), std::vector<std::u16string>{u"WorkBook"});
    const std::string written = WorkbookStreamOf(copy);
    std::vector<std::vector<std::string>> copyKept = KeptRawRecords(written);
    ASSERT_EQ(copyKept.size(), round == 2 ? 4u : 3u);
    if (round == 2) copyKept.pop_back();
    EXPECT_EQ(FirstKeptDifference(copyKept, kept), "");
    EXPECT_EQ(pairs(written), pairs(stream));
    EXPECT_EQ(pairs(stream).size(), 2u);
    const auto ids = RecordIds(copy);
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(CountOf(ids[0], 0x013D), round == 2 ? 1 : 0) << "TABID";
    EXPECT_EQ(CountOf(ids[1], 0x003D), 1) << "the sheet's stray WINDOW1";
    EXPECT_EQ(CountOf(ids[0], 0x00E0), round == 1 ? 18 : 17);
    if (round == 0) {
      // The view's selection, header and page setup are not the sheet's.
      TReadWorkbook again;
      again.ReadFile(copy);
      ASSERT_EQ(again.Sheet(0).SheetViews().Count(), 1);
      ASSERT_EQ(again.Sheet(0).SheetViews().Items(0)->Selection().Count(), 1);
      EXPECT_EQ(again.Sheet(0).SheetViews().Items(0)->Selection()[0]->ActiveCell().Row1, 0);
      EXPECT_EQ(again.Sheet(0).HeaderFooter().OddHeader(), u"");
      EXPECT_EQ(again.Sheet(0).HeaderFooter().OddHeader(), u"");
      again.XLS->SetFilename(PathToText(dir / "again.xls"));
      again.XLS->Write();
      EXPECT_TRUE(ReadFileBytes(dir / "again.xls") == ReadFileBytes(copy)) << "the copy of the copy differs";
    }
  }
  // A workbook made in memory names its stream Workbook.
  TReadWorkbook fresh;
  NewSheet(fresh).Cells().UpdateFloat(0, 0, 1, 0);
  fresh.XLS->SetFilename(PathToText(dir / "fresh.xls"));
  fresh.XLS->Write();
  EXPECT_EQ(names(dir / "fresh.xls"), std::vector<std::u16string>{u"Workbook"});
}

// Every EXTSST entry points at the start of a string inside an SST or
// CONTINUE body (never at a CONTINUE's header), and the string there is
// the one of its bucket.
TEST(XLSWrite, TheSharedStringIndexPointsAtStrings) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("xlswrite_extsst");
  TReadWorkbook wb;
  NewSheet(wb);
  std::vector<std::u16string> texts;
  for (int32_t i = 0; i < 3000; ++i) {
    // Lengths that put string starts at every offset, also right at a
    // record's end; some with characters beyond Latin-1.
    std::u16string text = U16("s" + std::to_string(i) + std::string(static_cast<size_t>(i * 7 % 41), 'x'));
    if (i % 5 == 0) text += u"\u0416";
    texts.push_back(text);
    wb.Cells(0).UpdateString(i % 4, i / 4, text, 0);
  }
  wb.XLS->SetFilename(PathToText(dir / "strings.xls"));
  wb.XLS->Write();
  const std::string stream = WorkbookStreamOf(dir / "strings.xls");
  std::map<size_t, uint16_t> starts;  // record start -> id
  std::string extsst;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + Word(stream, at + 2)) {
    starts[at] = Word(stream, at);
    if (Word(stream, at) == 0x00FF) extsst = stream.substr(at + 4, Word(stream, at + 2));
  }
  ASSERT_GE(extsst.size(), 2u);
  const uint16_t bucket = Word(extsst, 0);
  const TCommandResult sst = RunPython(
      "import sys, xlrd\n"
      "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
      "print(s.cell_value(749, 3))\n",
      {(dir / "strings.xls").string()});
  EXPECT_EQ(sst.Output, U8(texts[2999]) + "\n") << "xlrd reads the strings";
  const size_t entries = (extsst.size() - 2) / 8;
  ASSERT_GT(entries, 100u);
  for (size_t e = 0; e < entries; ++e) {
    const uint32_t pos = static_cast<uint32_t>(Word(extsst, 2 + e * 8)) | static_cast<uint32_t>(Word(extsst, 4 + e * 8)) << 16;
    const uint16_t offs = Word(extsst, 6 + e * 8);
    SCOPED_TRACE(e);
    ASSERT_GE(offs, 4) << "points at a record header";
    const auto rec = starts.find(pos - offs);
    ASSERT_NE(rec, starts.end()) << "no record starts where the entry says";
    EXPECT_TRUE(rec->second == 0x00FC || rec->second == 0x003C);
    ASSERT_LT(pos + 3, stream.size());
    // The string there: character count and option byte.
    const uint16_t count = Word(stream, pos);
    const uint8_t options = static_cast<uint8_t>(stream[pos + 2]);
    EXPECT_LE(options & 0xF2, 0) << "not a string's header";
    // The strings are in the table in the order they were added.
    EXPECT_EQ(count, texts[e * bucket].size());
  }
  EXPECT_GE(bucket, 8);
}

// ---- Records a file has apart -------------------------------------------------------------

// A BIFF8 workbook of one sheet, record by record: the globals (a BOF, a
// small style block, then AGlobals, where a BOUNDSHEET with an empty body
// stands for the sheet's entry) and the sheet's records between its BOF and
// EOF.
using TRecordList = std::vector<std::pair<uint16_t, std::string>>;

std::string OneSheetBook(const TRecordList& AGlobals, const TRecordList& ASheet) {
  TStreamBuilder s;
  s.BOF(0x0005);
  for (int32_t i = 0; i < 5; ++i)
    s.Rec(0x0031, TRecordBytes().W16(200).W16(0).W16(0x7FFF).W16(400).W16(0).W8(0).W8(0).W8(0).W8(0).Str8("Arial"));
  for (int32_t i = 0; i < 16; ++i)
    s.Rec(0x00E0, TRecordBytes().W16(0).W16(0).W16(i < 15 ? 0xFFF5 : 0x0001).W8(0x20).W8(0).W8(0).W8(0).W32(0).W32(0).W16(0x20C0));
  size_t entry = std::string::npos;
  for (const auto& [id, body] : AGlobals) {
    if (id == 0x0085 && body.empty()) {
      entry = s.Bytes.size();
      s.BoundSheet("Sheet1");
    } else {
      s.Rec(id, body);
    }
  }
  s.EOF_();
  const uint32_t pos = static_cast<uint32_t>(s.Bytes.size());
  for (int i = 0; entry != std::string::npos && i < 4; ++i) s.Bytes[entry + 4 + i] = static_cast<char>(pos >> (8 * i));
  s.BOF(0x0010);
  for (const auto& [id, body] : ASheet) s.Rec(id, body);
  s.EOF_();
  return CompoundOf(s.Bytes);
}

// The records of a file with one of these ids, in order.
TRecordList RecordsWithIds(const std::filesystem::path& AFile, const std::set<uint16_t>& AIds) {
  TRecordList list;
  for (auto& rec : Records(WorkbookStreamOf(AFile)))
    if (AIds.count(rec.first)) list.push_back(std::move(rec));
  return list;
}

std::vector<uint16_t> IdsOf(const TRecordList& AList) {
  std::vector<uint16_t> ids;
  for (const auto& rec : AList) ids.push_back(rec.first);
  return ids;
}

// A name for the constant AValue; its comment (NAMECMT).
std::string NameRecord(std::string_view AName, uint16_t AValue) {
  return TRecordBytes().W16(0).W8(0).W8(static_cast<uint32_t>(AName.size())).W16(3).W16(0).W16(0).W32(0)
      .W8(0).Raw(AName).W8(0x1E).W16(AValue).Bytes;
}

std::string NameComment(std::string_view AName, std::string_view AComment) {
  return TRecordBytes().W16(0x0894).W16(0).W32(0).W32(0).W16(static_cast<uint32_t>(AName.size()))
      .W16(static_cast<uint32_t>(AComment.size())).W8(0).Raw(AName).W8(0).Raw(AComment).Bytes;
}

// Every comment of a name comes back right after its own name (not all of
// them after the last name); a name added goes after the last name's comment.
TEST(XLSWrite, ANameCommentStaysAfterItsName) {
  XLS_REQUIRE_SHARED_TOOLS();
  const std::filesystem::path dir = MakeTempDir("xlswrite_namecmt");
  const std::filesystem::path file = dir / "names.xls";
  WriteFileBytes(file, OneSheetBook({{0x0085, ""},
                                     {0x0018, NameRecord("Alpha", 5)},
                                     {0x0894, NameComment("Alpha", "first")},
                                     {0x0018, NameRecord("Beta", 6)},
                                     {0x0894, NameComment("Beta", "second")}},
                                    {{0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1).Bytes}}));
  const std::set<uint16_t> ids = {0x0018, 0x0894};
  const TRecordList original = RecordsWithIds(file, ids);
  ASSERT_EQ(IdsOf(original), (std::vector<uint16_t>{0x0018, 0x0894, 0x0018, 0x0894}));
  ReadAndWrite(file, dir / "copy.xls");
  EXPECT_EQ(RecordsWithIds(dir / "copy.xls", ids), original);
  EXPECT_EQ(BiffDiff(file, dir / "copy.xls", std::string(kWriterRegenerated) + ",BOF"), "kept records identical");
  // A name added and a cell changed.
  TReadWorkbook wb;
  wb.ReadFile(file);
  ASSERT_EQ(wb.Manager.Workbook().DefinedNames().Count(), 2);
  wb.Manager.Workbook().DefinedNames().Add(u"Gamma", -1)->SetContent(u"7");
  wb.Cells(0).UpdateFloat(1, 1, 2, 0);
  wb.XLS->SetFilename(PathToText(dir / "added.xls"));
  wb.XLS->Write();
  const TRecordList added = RecordsWithIds(dir / "added.xls", ids);
  ASSERT_EQ(IdsOf(added), (std::vector<uint16_t>{0x0018, 0x0894, 0x0018, 0x0894, 0x0018}));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(added[i], original[i]) << i;
  TReadWorkbook back;
  back.ReadFile(dir / "added.xls");
  ASSERT_EQ(back.Manager.Workbook().DefinedNames().Count(), 3);
  EXPECT_EQ(U8(back.Manager.Workbook().DefinedNames().Items(2)->Name()), "Gamma");
  // Written again, the copy is the same.
  ReadAndWrite(dir / "added.xls", dir / "again.xls");
  EXPECT_TRUE(ReadFileBytes(dir / "again.xls") == ReadFileBytes(dir / "added.xls"));
}

// A CONDFMT block for one cell with one CF record: the cell's value equals
// AValue gives it a pattern.
TRecordList CondFmtBlock(uint16_t ARow, uint16_t ACol, uint16_t AValue) {
  const std::string condfmt =
      TRecordBytes().W16(1).W16(1).W16(ARow).W16(ARow).W16(ACol).W16(ACol).W16(1).W16(ARow).W16(ARow).W16(ACol).W16(ACol).Bytes;
  const std::string cf = TRecordBytes().W8(1).W8(3).W16(3).W16(0).W32(0x003AFFFFu | (1u << 29)).W16(0)
      .W16(1 << 10).W16(0x2A).W8(0x1E).W16(AValue).Bytes;
  return {{0x01B0, condfmt}, {0x01B1, cf}};
}

// Conditional formats the file has in two places, with records kept raw
// between them (a later version's CONDFMT12 and CF12 records), go back each
// block to its place: unchanged, and also when the blocks were changed.
TEST(XLSWrite, ConditionalFormatsGoBackWhereTheFileHadThem) {
  XLS_REQUIRE_SHARED_TOOLS();
  const std::filesystem::path dir = MakeTempDir("xlswrite_condfmt");
  const std::filesystem::path file = dir / "cf.xls";
  TRecordList sheet = {{0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1).Bytes},
                       {0x023E, TRecordBytes().W16(0x06B6).W16(0).W16(0).W16(64).W16(0).W16(0).W16(0).W32(0).Bytes}};
  for (const auto& rec : CondFmtBlock(0, 0, 1)) sheet.push_back(rec);
  sheet.push_back({0x0879, std::string(34, '\x12')});
  sheet.push_back({0x087A, std::string(40, '\x34')});
  for (const auto& rec : CondFmtBlock(3, 2, 2)) sheet.push_back(rec);
  sheet.push_back({0x087B, std::string(18, '\x56')});
  WriteFileBytes(file, OneSheetBook({{0x0085, ""}}, sheet));
  const std::set<uint16_t> ids = {0x01B0, 0x01B1, 0x0879, 0x087A, 0x087B};
  const TRecordList original = RecordsWithIds(file, ids);
  const std::vector<uint16_t> order = {0x01B0, 0x01B1, 0x0879, 0x087A, 0x01B0, 0x01B1, 0x087B};
  ASSERT_EQ(IdsOf(original), order);
  ReadAndWrite(file, dir / "copy.xls");
  EXPECT_EQ(RecordsWithIds(dir / "copy.xls", ids), original);
  EXPECT_EQ(BiffDiff(file, dir / "copy.xls", std::string(kWriterRegenerated) + ",BOF"), "kept records identical");
  // Each block changed (one more cell): made anew, each still in its place.
  TReadWorkbook wb;
  wb.ReadFile(file);
  TConditionalFormats& formats = wb.XLS->Sheets().GetSheet(0).ConditionalFormats();
  ASSERT_EQ(formats.Count(), 2);
  formats.Items(0).Areas().Add(5, 5, 5, 5);
  formats.Items(1).Areas().Add(6, 6, 6, 6);
  wb.XLS->SetFilename(PathToText(dir / "changed.xls"));
  wb.XLS->Write();
  const TRecordList changed = RecordsWithIds(dir / "changed.xls", ids);
  EXPECT_EQ(IdsOf(changed), order);
  if (IdsOf(changed) == order) {
    EXPECT_NE(changed[0], original[0]);
    EXPECT_NE(changed[4], original[4]);
    for (size_t i : {size_t{2}, size_t{3}, size_t{6}}) EXPECT_EQ(changed[i], original[i]) << i;
  }
  TReadWorkbook back;
  back.ReadFile(dir / "changed.xls");
  TConditionalFormats& read = back.XLS->Sheets().GetSheet(0).ConditionalFormats();
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.Items(0).Areas().Count(), 2);
  EXPECT_EQ(read.Items(1).Areas().Count(), 2);
}

// A data table's TABLE record as some writers make it: 18 bytes, two past
// the fields the model holds, and a high flag byte. Written back unchanged
// as long as the table is, also when other cells changed; made anew from
// the model (16 bytes) once the table itself changed.
TEST(XLSWrite, ADataTableKeepsTheBytesOfItsTableRecord) {
  const std::filesystem::path dir = MakeTempDir("xlswrite_table");
  const std::filesystem::path file = dir / "table.xls";
  // B2:C3 computed from the formula in A1 with the row input A2 and the
  // column input A3; each cell of the table refers to its first cell.
  const auto tableCell = [](uint16_t ARow, uint16_t ACol) {
    return TRecordBytes().W16(ARow).W16(ACol).W16(15).Double(ARow + ACol).W16(0).W32(0).W16(5)
        .W8(0x02).W16(1).W16(1).Bytes;
  };
  const std::string table = TRecordBytes().W16(1).W16(2).W8(1).W8(2).W16(0x020C).W16(1).W16(0).W16(2).W16(0)
      .W8(0xAB).W8(0xCD).Bytes;
  ASSERT_EQ(table.size(), 18u);
  WriteFileBytes(file, OneSheetBook({{0x0085, ""}},
                                    {{0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1).Bytes},
                                     {0x0006, tableCell(1, 1)},
                                     {0x0236, table},
                                     {0x0006, tableCell(1, 2)},
                                     {0x0006, tableCell(2, 1)},
                                     {0x0006, tableCell(2, 2)}}));
  const std::set<uint16_t> ids = {0x0236};
  const TRecordList original = RecordsWithIds(file, ids);
  ASSERT_EQ(original.size(), 1u);
  ReadAndWrite(file, dir / "copy.xls");
  EXPECT_EQ(RecordsWithIds(dir / "copy.xls", ids), original);
  // Another cell changed: the table's record is still the file's.
  TReadWorkbook wb;
  wb.ReadFile(file);
  wb.Cells(0).UpdateFloat(5, 5, 2, 0);
  wb.XLS->SetFilename(PathToText(dir / "other.xls"));
  wb.XLS->Write();
  EXPECT_EQ(RecordsWithIds(dir / "other.xls", ids), original);
  // The table's input cells changed: the record is made from the model.
  TReadWorkbook moved;
  moved.ReadFile(file);
  TXLSCellMMU& cells = moved.Cells(0);
  const TXLSCellItem cell = cells.FindCell(1, 1);
  ASSERT_NE(cell.Data, nullptr);
  cells.RetriveFormula(cell);
  TXLSFormulaHelper& h = cells.FormulaHelper();
  ASSERT_TRUE(h.IsTABLE());
  h.SetR1(0, 4);
  h.SetCol(1);
  h.SetRow(1);
  cells.StoreFormula();
  moved.XLS->SetFilename(PathToText(dir / "moved.xls"));
  moved.XLS->Write();
  const TRecordList made = RecordsWithIds(dir / "moved.xls", ids);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].second.size(), 16u);
  EXPECT_EQ(made[0].second.substr(8, 2), std::string("\x04\x00", 2));
}

// An array formula given as text is written with the operand classes of an
// array formula, as the desktop program's files hold them (these two are
// ARRAY records of the corpus's MatrixFormulaEvalTestData.xls and
// BooleanFunctionsTestCaseData.xls, the latter's SUM written there as the
// SUM attribute): the values it reads are arrays, where a cell formula
// reads one value of an area.
TEST(XLSWrite, AnArrayFormulaGivenAsTextReadsItsValuesAsArrays) {
  const std::filesystem::path dir = MakeTempDir("xlswrite_arrayclass");
  const std::filesystem::path file = dir / "array.xls";
  WriteFileBytes(file, OneSheetBook({{0x0085, ""}}, {{0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1).Bytes}}));
  const struct {
    const char16_t* Formula;
    const char* Tokens;
  } cases[] = {
      {u"TRANSPOSE(B6:D8)", "65 05 00 07 00 01 C0 03 C0 41 53 00"},
      {u"SUM(--NOT(ISBLANK(E5:E10)))", "65 04 00 09 00 04 C0 04 C0 61 81 00 61 26 00 13 13 42 01 04 00"},
  };
  TReadWorkbook wb;
  wb.ReadFile(file);
  TXLSCellMMU& cells = wb.Cells(0);
  int32_t row = 1;
  for (const auto& c : cases) {
    TXLSFormulaHelper& h = cells.FormulaHelper();
    h.Clear();
    h.SetCol(5);
    h.SetRow(row);
    h.SetStyle(0);
    h.SetFormulaType(xcftArray);
    h.SetTargetRef(5, row, 5, row);
    h.SetHasApply(true);
    h.SetFormula(c.Formula);
    h.SetAsFloat(0);
    cells.StoreFormula();
    ++row;
  }
  wb.XLS->SetFilename(PathToText(dir / "out.xls"));
  wb.XLS->Write();
  const TRecordList arrays = RecordsWithIds(dir / "out.xls", {0x0221});
  ASSERT_EQ(arrays.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& body = arrays[i].second;
    ASSERT_GE(body.size(), 14u);
    const std::string tokens = body.substr(14, Word(body, 12));
    EXPECT_EQ(Hex(std::vector<uint8_t>(tokens.begin(), tokens.end())), cases[i].Tokens) << U8(cases[i].Formula);
  }
}

// A record group the reader cannot read: a CONDFMT without its CF records
// (as LibreOffice writes a colour scale or data bar, with a record of id
// 0xFFFF after it), with fewer than it announces, or with a broken one, and
// a DVAL with fewer DV records than it announces. The workbook opens with a
// warning that names the sheet; the cells after the group and the
// conditional formats around it are read; a copy has every record of the
// group, and of the groups around it, byte for byte where the file had it.
TEST(XLSWrite, ARecordGroupTheReaderCannotReadIsKeptRawAndTheSheetReadsOn) {
  XLS_REQUIRE_SHARED_TOOLS();
  const std::string number = TRecordBytes().W16(4).W16(1).W16(15).Double(42).Bytes;
  const std::string cf = TRecordBytes().W8(1).W8(3).W16(3).W16(0).W32(0x003AFFFFu | (1u << 29)).W16(0)
      .W16(1 << 10).W16(0x2A).W8(0x1E).W16(7).Bytes;
  auto condfmt = [](uint16_t ACount) {
    return TRecordBytes().W16(ACount).W16(1).W16(1).W16(1).W16(0).W16(0).W16(1).W16(1).W16(1).W16(0).W16(0).Bytes;
  };
  // The font block announced, the record ending before it.
  const std::string brokenCF = TRecordBytes().W8(1).W8(3).W16(0).W16(0).W32(0x003FFFFFu | (1u << 26)).W16(0).Bytes;
  const std::string dval = TRecordBytes().W16(0).W32(0).W32(0).W32(0xFFFFFFFF).W32(2).Bytes;
  TRecordBytes dv;
  dv.W32(0x00000101);
  for (int32_t i = 0; i < 4; ++i) dv.W16(1).W8(0).W8(0);
  dv.W16(0).W16(0).W16(0).W16(0).W16(1).W16(1).W16(1).W16(0).W16(0);
  struct TCase {
    const char* Name;
    TRecordList Group;
    const char* Reason;
  };
  const TCase cases[] = {
      {"no CF, then a record of id 0xFFFF", {{0x01B0, condfmt(1)}, {0xFFFF, ""}}, "Excpected record missing: CF"},
      {"two CF of three", {{0x01B0, condfmt(3)}, {0x01B1, cf}, {0x01B1, cf}}, "Excpected record missing: CF"},
      {"a CF cut short", {{0x01B0, condfmt(1)}, {0x01B1, brokenCF}}, "Record data too short"},
      {"one DV of two", {{0x01B2, dval}, {0x01BE, dv.Bytes}}, "Excpected record missing: DV"},
  };
  const std::filesystem::path dir = MakeTempDir("xlswrite_rawgroup");
  const std::set<uint16_t> ids = {0x01B0, 0x01B1, 0x01B2, 0x01BE, 0xFFFF};
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordList sheet = {{0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1).Bytes},
                         {0x023E, TRecordBytes().W16(0x06B6).W16(0).W16(0).W16(64).W16(0).W16(0).W16(0).W32(0).Bytes}};
    for (const auto& rec : CondFmtBlock(0, 0, 1)) sheet.push_back(rec);
    sheet.insert(sheet.end(), c.Group.begin(), c.Group.end());
    sheet.push_back({0x0203, number});
    for (const auto& rec : CondFmtBlock(3, 2, 2)) sheet.push_back(rec);
    const std::filesystem::path file = dir / ("group" + std::to_string(++n) + ".xls"),
                                copy = dir / ("copy" + std::to_string(n) + ".xls"),
                                again = dir / ("again" + std::to_string(n) + ".xls");
    WriteFileBytes(file, OneSheetBook({{0x0085, ""}}, sheet));
    TReadWorkbook wb;
    wb.Errors.SetSaveToList(true);
    ASSERT_NO_THROW(wb.ReadFile(file));
    EXPECT_EQ(wb.Cells().GetFloat(0, 0), 1);
    EXPECT_EQ(wb.Cells().GetFloat(1, 4), 42);
    ASSERT_EQ(wb.Errors.ErrorList()->Count(), 1);
    EXPECT_EQ(wb.Errors.ErrorList()->Objects(0), kWarnGroupKeptRaw);
    const std::string warning = U8(wb.Errors.ErrorList()->Strings(0));
    EXPECT_NE(warning.find("Sheet \"Sheet1\""), std::string::npos) << warning;
    EXPECT_NE(warning.find(c.Reason), std::string::npos) << warning;
    // The groups around it are in the model, the broken one is not.
    TSheet& read = wb.XLS->Sheets().GetSheet(0);
    ASSERT_EQ(read.ConditionalFormats().Count(), 2);
    EXPECT_EQ(read.ConditionalFormats().Items(0).Areas()[0]->AsRecArea(), MakeCellArea(0, 0, 0, 0));
    EXPECT_EQ(read.ConditionalFormats().Items(1).Areas()[0]->AsRecArea(), MakeCellArea(2, 3, 2, 3));
    EXPECT_EQ(read.Validations().Count(), 0);
    wb.XLS->SetFilename(PathToText(copy));
    wb.XLS->Write();
    EXPECT_EQ(RecordsWithIds(copy, ids), RecordsWithIds(file, ids));
    EXPECT_EQ(BiffDiff(file, copy, std::string(kWriterRegenerated) + ",BOF"), "kept records identical");
    // The copy reads the same way and comes back the same.
    ReadAndWrite(copy, again);
    EXPECT_TRUE(ReadFileBytes(again) == ReadFileBytes(copy));
  }
}

// LibreOffice saves a colour scale and a data bar, which BIFF8 cannot hold,
// as a CONDFMT with no CF record (and a record of id 0xFFFF after it). Such
// a file opens: its cells are xlrd's, the conditional format it can hold is
// read, and a copy keeps every record, the CONDFMT, CF and 0xFFFF records
// among them, where the file had it.
TEST(XLSWrite, ColourScalesAndDataBarsSavedByLibreOfficeComeBack) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("xlswrite_colourscale");
  const std::filesystem::path original = ConvertTo(MakeWith("make_color_scales.py", dir / "scales.xlsx"), "xls:MS Excel 97", dir);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  ASSERT_FALSE(original.empty());
  // The file shows the fault: biffdump finds a CONDFMT with no CF after it.
  const TCommandResult dump = RunCommand(ShellQuote(SystemPython()) + " " +
                                         ShellQuote((ToolsDir() / "biffdump").string()) + " " +
                                         ShellQuote(original.string()));
  ASSERT_EQ(dump.ExitCode, 0);
  int32_t withoutCF = 0;
  const std::vector<std::string> lines = SplitLines(dump.Output);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::vector<std::string> f = SplitTabs(lines[i]), next = SplitTabs(lines[i + 1]);
    if (f.size() > 3 && f[3] == "CONDFMT" && (next.size() <= 3 || next[3] != "CF")) ++withoutCF;
  }
  ASSERT_GT(withoutCF, 0) << "LibreOffice wrote every CONDFMT with its CF records:\n" << dump.Output;

  TReadWorkbook wb;
  wb.Errors.SetSaveToList(true);
  ASSERT_NO_THROW(wb.ReadFile(original));
  ASSERT_EQ(wb.Errors.ErrorList()->Count(), withoutCF);
  for (int32_t i = 0; i < wb.Errors.ErrorList()->Count(); ++i) {
    EXPECT_EQ(wb.Errors.ErrorList()->Objects(i), kWarnGroupKeptRaw);
    EXPECT_NE(U8(wb.Errors.ErrorList()->Strings(i)).find("Sheet \"Scores\""), std::string::npos);
  }
  const TConditionalFormats& formats = wb.XLS->Sheets().GetSheet(0).ConditionalFormats();
  ASSERT_EQ(formats.Count(), 1);
  EXPECT_EQ(formats[0].Condition1().CompOperator(), coEqual);
  EXPECT_EQ(formats[0].Areas()[0]->AsRecArea(), MakeCellArea(2, 0, 2, 5));
  std::vector<std::string> xlrd = CellsDumpLines(original, false), ours = DumpValues(wb);
  EXPECT_EQ(xlrd.size(), 19u);
  std::sort(xlrd.begin(), xlrd.end());
  std::sort(ours.begin(), ours.end());
  EXPECT_EQ(ours, xlrd);

  // The copy (scales_copy.xls) keeps what a copy of a file of another
  // program must keep, and these records in the file's order.
  ExpectWholeCopy(original, true);
  const std::set<uint16_t> ids = {0x01B0, 0x01B1, 0xFFFF};
  EXPECT_EQ(RecordsWithIds(dir / "scales_copy.xls", ids), RecordsWithIds(original, ids));
}

// A workbook saved with two windows: a WINDOW1 for each, and in the sheet a
// WINDOW2 with its PANE and SELECTION records for each. The model holds the
// first window (its frozen panes too); the second window's records come back
// as they were, also when the first window was changed.
TEST(XLSWrite, ASecondWorkbookWindowIsKept) {
  XLS_REQUIRE_SHARED_TOOLS();
  const std::filesystem::path dir = MakeTempDir("xlswrite_windows");
  const std::filesystem::path file = dir / "windows.xls";
  auto window1 = [](uint32_t AX) { return TRecordBytes().W16(AX).W16(120).W16(9000).W16(6000).W16(0x38).W16(0).W16(0).W16(1).W16(600).Bytes; };
  auto window2 = [](uint32_t AOptions, uint32_t ATopRow) {
    return TRecordBytes().W16(AOptions).W16(ATopRow).W16(0).W16(64).W16(0).W16(0).W16(0).W32(0).Bytes;
  };
  auto selection = [](uint32_t APane, uint32_t ARow, uint32_t ACol) {
    return TRecordBytes().W8(APane).W16(ARow).W16(ACol).W16(0).W16(1).W16(ARow).W16(ARow).W8(ACol).W8(ACol).Bytes;
  };
  const uint16_t frozen = 0x06B6 | 0x0008 | 0x0100;
  WriteFileBytes(file, OneSheetBook({{0x003D, window1(100)}, {0x003D, window1(2500)}, {0x0085, ""}},
                                    {{0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1).Bytes},
                                     {0x023E, window2(frozen, 0)},
                                     {0x0041, TRecordBytes().W16(1).W16(2).W16(2).W16(1).W8(0).W8(0).Bytes},
                                     {0x001D, selection(3, 0, 0)},
                                     {0x001D, selection(0, 4, 3)},
                                     {0x023E, window2(0x04B6, 10)},
                                     {0x001D, selection(3, 12, 2)}}));
  const std::set<uint16_t> ids = {0x003D, 0x023E, 0x0041, 0x001D};
  const TRecordList original = RecordsWithIds(file, ids);
  ASSERT_EQ(original.size(), 8u);
  {
    TReadWorkbook wb;
    wb.ReadFile(file);
    ASSERT_EQ(wb.Manager.Workbook().BookViews().Count(), 1);
    EXPECT_EQ(wb.Manager.Workbook().BookViews().Items(0)->XWindow(), 100);
    const TXc12SheetView& view = *wb.Sheet(0).SheetViews().Items(0);
    EXPECT_EQ(view.Pane().State(), x12psFrozen);
    EXPECT_EQ(view.Pane().XSplit(), 1);
    EXPECT_EQ(view.Pane().YSplit(), 2);
    EXPECT_EQ(view.TopLeftCell().Row1, 0);
    EXPECT_EQ(view.Selection().Count(), 2);
  }
  ReadAndWrite(file, dir / "copy.xls");
  EXPECT_EQ(RecordsWithIds(dir / "copy.xls", ids), original);
  EXPECT_EQ(BiffDiff(file, dir / "copy.xls", std::string(kWriterRegenerated) + ",BOF"), "kept records identical");
  // The first window moved: its records change, the second's stay.
  TReadWorkbook wb;
  wb.ReadFile(file);
  wb.Manager.Workbook().BookViews().Items(0)->SetXWindow(300);
  wb.XLS->SetFilename(PathToText(dir / "moved.xls"));
  wb.XLS->Write();
  const TRecordList moved = RecordsWithIds(dir / "moved.xls", ids);
  ASSERT_EQ(IdsOf(moved), IdsOf(original));
  EXPECT_EQ(Word(moved[0].second, 0), 300);
  EXPECT_EQ(moved[1], original[1]);
  for (size_t i = 2; i < moved.size(); ++i) EXPECT_EQ(moved[i], original[i]) << i;
  TReadWorkbook back;
  back.ReadFile(dir / "moved.xls");
  EXPECT_EQ(back.Manager.Workbook().BookViews().Items(0)->XWindow(), 300);
  EXPECT_EQ(back.Sheet(0).SheetViews().Items(0)->Pane().State(), x12psFrozen);
}

}  // namespace
}  // namespace xls
