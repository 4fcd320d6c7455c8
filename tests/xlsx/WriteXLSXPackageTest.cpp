// The package as the writer lays it out: members, their order, relationship
// ids and content types, checked on the wizard's error export and on the
// variants the package rules distinguish (no strings, kept theme, macros,
// chart sheets, a failing save).

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"
#include "workbook/core/OPCXLSX.h"

namespace xls::test {
namespace {

// The wizard's error export: two sheets with column widths 4000, 8000 and
// 8000 (1/256 of a character), three header cells and text rows.
void FillErrorExport(TXlsxWriteBook& ABook, bool ALeadingZeroUPC = true) {
  // Rows may differ in length, since the filling loops below ask each row for its own size. The
  // header is simply the first row.
  struct TSheet {
    std::u16string Name;
    std::vector<std::vector<std::u16string>> Rows;
  };
  // The texts hold an ampersand, angle brackets, quotation marks, an apostrophe and accents, so a
  // lost escape or a wrong encoding shows in what the readers return. The tests below quote these
  // values literally, so a change here must be made there too.
  const std::vector<TSheet> sheets = {
      {u"Titres", {{u"ISRC", u"Titre", u"Artiste"}, {u"FRX202400001", u"Chanson d'été", u"Zoé & Co"},
                   {u"FRX202400002", u"Nuit <bleue>", u"Anaïs"}}},
      {u"Supports", {{u"UPC", u"Titre", u"Artiste"},
                     {ALeadingZeroUPC ? u"0123456789012" : u"123456789012", u"Album \"Un\"", u"Zoé & Co"}}},
  };
  for (const TSheet& s : sheets) {
    TXc12DataWorksheet& sheet = ABook.AddSheet(s.Name);
    // Column records count from 0 and include both ends: 0 to 0 is column A, 1 to 2 is B and C.
    // openpyxl reports the same records counted from 1, as (1, 1) and (2, 3).
    TXc12Column* first = sheet.Columns().Add();
    first->SetMin(0);
    first->SetMax(0);
    // The divisor must be a floating-point number: 4000 / 256.0 is 15.625, while a whole-number
    // division would give 15 and fail the width check of the openpyxl test.
    first->SetWidth(4000 / 256.0);
    first->SetOptions(TXc12ColumnOptions{xcoCustomWidth});
    TXc12Column* rest = sheet.Columns().Add();
    rest->SetMin(1);
    rest->SetMax(2);
    rest->SetWidth(8000 / 256.0);
    rest->SetOptions(TXc12ColumnOptions{xcoCustomWidth});
    // StoreString takes the column before the row, the reverse of Rows[r][c]: on Titres, r = 1 and
    // c = 2 lands in C2. The UPC goes in as a string too, which keeps its leading zero.
    for (size_t r = 0; r < s.Rows.size(); ++r)
      for (size_t c = 0; c < s.Rows[r].size(); ++c)
        sheet.Cells().StoreString(static_cast<int32_t>(c), static_cast<int32_t>(r), 0, s.Rows[r][c]);
  }
}

// "Id Type-suffix Target" of every relationship of a relationships part.
std::vector<std::string> Relationships(const std::string& AXml) {
  std::vector<std::string> out;
  // The space after the element name keeps the enclosing <Relationships> out. Matches come in file
  // order, so comparing whole lists checks the order as well as the ids.
  const std::regex rel("<Relationship ([^>]*)/>");
  // The equals sign must follow the name directly, so Target does not match a TargetMode
  // attribute. The attributes may stand in any order.
  const std::regex attr("(Id|Type|Target)=\"([^\"]*)\"");
  for (std::sregex_iterator it(AXml.begin(), AXml.end(), rel), end; it != end; ++it) {
    std::string id, type, target;
    // The inner iterator points into the string it searches, so the match is copied into a named
    // variable that outlives the loop.
    const std::string body = (*it)[1];
    for (std::sregex_iterator a(body.begin(), body.end(), attr); a != end; ++a) {
      if ((*a)[1] == "Id") id = (*a)[2];
      // Keeps what follows the last slash: a type ending in "/relationships/styles" becomes
      // "styles". Without a slash rfind returns npos, npos + 1 wraps to 0 and the whole type is
      // kept.
      if ((*a)[1] == "Type") type = std::string((*a)[2]).substr(std::string((*a)[2]).rfind('/') + 1);
      if ((*a)[1] == "Target") target = (*a)[2];
    }
    // An attribute that is absent leaves its field empty, so the entry still appears and fails the
    // comparison instead of vanishing.
    out.push_back(id + " " + type + " " + target);
  }
  return out;
}

// The content types in order: "ext=type" for defaults, "/part=type" for
// overrides.
std::vector<std::string> ContentTypes(const std::string& AXml) {
  std::vector<std::string> out;
  const std::regex item("<(Default|Override) ([^>]*)/>");
  const std::regex attr("(Extension|PartName|ContentType)=\"([^\"]*)\"");
  for (std::sregex_iterator it(AXml.begin(), AXml.end(), item), end; it != end; ++it) {
    std::string key, type;
    const std::string body = (*it)[2];
    for (std::sregex_iterator a(body.begin(), body.end(), attr); a != end; ++a) {
      // An element has either an Extension or a PartName, so both can share key. The leading slash
      // of a part name tells the two kinds apart in the result.
      if ((*a)[1] == "ContentType")
        type = (*a)[2];
      else
        key = (*a)[2];
    }
    out.push_back(key + "=" + type);
  }
  return out;
}

const std::string kMain = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

TEST(WriteXLSXPackage, ErrorExportHasTheMembersIdsAndContentTypesOfTheLayout) {
  TXlsxWriteBook book;
  FillErrorExport(book);
  const std::string bytes = book.SaveBytes();

  // Comparing the whole list fixes the order of the members too, and catches an extra member as
  // well as a lost one.
  EXPECT_EQ(ZipNames(bytes),
            (std::vector<std::string>{"docProps/core.xml", "docProps/app.xml", "xl/styles.xml",
                                      "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml",
                                      "xl/workbook.xml", "xl/theme/theme1.xml", "[Content_Types].xml", "_rels/.rels",
                                      "xl/_rels/workbook.xml.rels"}));
  EXPECT_EQ(Relationships(ZipMember(bytes, "_rels/.rels")),
            (std::vector<std::string>{"rId1 core-properties docProps/core.xml",
                                      "rId2 officeDocument xl/workbook.xml",
                                      "rId3 extended-properties docProps/app.xml"}));
  // Ids run without gaps: styles first, then the sheets, so sheet n gets rId(n + 1), then the
  // shared strings and the theme.
  EXPECT_EQ(Relationships(ZipMember(bytes, "xl/_rels/workbook.xml.rels")),
            (std::vector<std::string>{"rId1 styles styles.xml", "rId2 worksheet worksheets/sheet1.xml",
                                      "rId3 worksheet worksheets/sheet2.xml", "rId4 sharedStrings sharedStrings.xml",
                                      "rId5 theme theme/theme1.xml"}));
  // The defaults are expected even for extensions that no member of this package has, such as vml
  // or png. The relationships parts have no override and get their type from the rels default.
  EXPECT_EQ(ContentTypes(ZipMember(bytes, "[Content_Types].xml")),
            (std::vector<std::string>{
                "bin=" + kMain + "printerSettings",
                "rels=application/vnd.openxmlformats-package.relationships+xml",
                "xml=application/xml",
                "vml=application/vnd.openxmlformats-officedocument.vmlDrawing",
                "jpeg=image/jpeg",
                "png=image/png",
                "gif=image/gif",
                "wmf=image/x-wmf",
                "emf=image/x-emf",
                "/docProps/core.xml=application/vnd.openxmlformats-package.core-properties+xml",
                "/xl/workbook.xml=" + kMain + "sheet.main+xml",
                "/docProps/app.xml=application/vnd.openxmlformats-officedocument.extended-properties+xml",
                "/xl/styles.xml=" + kMain + "styles+xml",
                "/xl/worksheets/sheet1.xml=" + kMain + "worksheet+xml",
                "/xl/worksheets/sheet2.xml=" + kMain + "worksheet+xml",
                "/xl/sharedStrings.xml=" + kMain + "sharedStrings+xml",
                "/xl/theme/theme1.xml=application/vnd.openxmlformats-officedocument.theme+xml"}));

  const std::string workbook = ZipMember(bytes, "xl/workbook.xml");
  // The r:id must be the one the workbook's relationships give to sheet1.xml, or a reader would
  // open the wrong part under this name.
  EXPECT_NE(workbook.find("<sheet name=\"Titres\" sheetId=\"1\" r:id=\"rId2\""), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("<sheet name=\"Supports\" sheetId=\"2\" r:id=\"rId3\""), std::string::npos) << workbook;
  EXPECT_NE(workbook.find("<workbookView"), std::string::npos);
  // This book defines no names, so the element has to be absent altogether, not merely empty.
  EXPECT_EQ(workbook.find("definedNames"), std::string::npos);
  const std::string app = ZipMember(bytes, "docProps/app.xml");
  EXPECT_NE(app.find("<Application>Microsoft Excel</Application>"), std::string::npos) << app;
  EXPECT_NE(app.find("<AppVersion>12.000</AppVersion>"), std::string::npos);
  EXPECT_NE(app.find("<vt:lpstr>Worksheets</vt:lpstr>"), std::string::npos);
  EXPECT_NE(app.find("<vt:i4>2</vt:i4>"), std::string::npos);
  // The titles follow the order of the sheets. The search includes the carriage return that the
  // writer puts between the two elements.
  EXPECT_NE(app.find("<vt:lpstr>Titres</vt:lpstr>\r<vt:lpstr>Supports</vt:lpstr>"), std::string::npos) << app;
  const std::string sheet1 = ZipMember(bytes, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet1.find("<dimension ref=\"A1:C3\""), std::string::npos) << sheet1;
  EXPECT_NE(sheet1.find("<sheetFormatPr"), std::string::npos);
  // With t="s" the value is an index into the shared strings, not the text: ISRC, the first string
  // stored, has index 0.
  EXPECT_NE(sheet1.find("<c r=\"A1\" t=\"s\"><v>0</v>"), std::string::npos) << sheet1;
  // The trailing space keeps the enclosing <cols> element out of the count.
  EXPECT_EQ(CountOf(sheet1, "<col "), 2);
  // Repeated texts share one item: the 15 cells of both sheets hold 12 different texts, as Titre,
  // Artiste and Zoé & Co each occur twice.
  EXPECT_EQ(CountOf(ZipMember(bytes, "xl/sharedStrings.xml"), "<si>"), book.Manager.SST().TotalCount());
  // The default font and the gray125 fill have no colour of their own:
  // none is written (an automatic colour would be one to a reader).
  std::string styles = ZipMember(bytes, "xl/styles.xml");
  // With the carriage returns gone, the fill can be searched for as one unbroken string.
  std::erase(styles, '\r');
  EXPECT_EQ(CountOf(styles, "auto="), 0) << styles;
  EXPECT_NE(styles.find("<fill><patternFill patternType=\"gray125\"/></fill>"), std::string::npos) << styles;

  const std::filesystem::path file = MakeTempDir("write_error_export") / "Erreurs.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  // Where xmllint is not available only this check is left out; the rest of the test still counts.
  if (HaveXmllint()) {
    EXPECT_EQ(XmllintFaults(bytes, "write_error_export_lint"), std::vector<std::string>{});
  }
}

TEST(WriteXLSXPackage, OpenpyxlReadsTheErrorExport) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  TXlsxWriteBook book;
  FillErrorExport(book);
  const std::filesystem::path file = book.SaveFile(MakeTempDir("write_openpyxl") / "Erreurs.xlsx");
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in wb.worksheets:\n"
      "    print(ws.title, sorted((d.min, d.max, round(d.width, 3)) for d in ws.column_dimensions.values()))\n"
      "    for row in ws.iter_rows():\n"
      "        print('|'.join('%s:%r' % (c.data_type, c.value) for c in row))\n",
      {file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The s before each value is openpyxl's data type for text, so the UPC is shown to be a string
  // and not a number. The quotes around a value are Python's repr, which switches to double quotes
  // when the text holds an apostrophe.
  EXPECT_EQ(SplitLines(r.Output),
            (std::vector<std::string>{"Titres [(1, 1, 15.625), (2, 3, 31.25)]",
                                      "s:'ISRC'|s:'Titre'|s:'Artiste'",
                                      "s:'FRX202400001'|s:\"Chanson d'été\"|s:'Zoé & Co'",
                                      "s:'FRX202400002'|s:'Nuit <bleue>'|s:'Anaïs'",
                                      "Supports [(1, 1, 15.625), (2, 3, 31.25)]",
                                      "s:'UPC'|s:'Titre'|s:'Artiste'",
                                      "s:'0123456789012'|s:'Album \"Un\"'|s:'Zoé & Co'"}));
}

TEST(WriteXLSXPackage, LibreOfficeReadsTheErrorExport) {
  XLS_REQUIRE_LIBREOFFICE();
  TXlsxWriteBook book;
  FillErrorExport(book);
  const std::filesystem::path dir = MakeTempDir("write_libreoffice");
  const std::filesystem::path file = book.SaveFile(dir / "Erreurs.xlsx");
  // A csv file holds a single sheet, here the first, so this conversion says nothing about
  // Supports; the xlsx conversion further down covers both.
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "csv:Text - txt - csv (StarCalc):44,34,76", dir / "out"));
  const std::string csv = ReadFileBytes(dir / "out" / "Erreurs.csv");
  EXPECT_NE(csv.find("ISRC,Titre,Artiste"), std::string::npos) << csv;
  EXPECT_NE(csv.find("FRX202400001,Chanson d'été,Zoé & Co"), std::string::npos) << csv;

  // Both sheets, their texts (the UPC still a text) and their column
  // widths, as LibreOffice saves them again.
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  // The result has the same file name as the input, so it needs a directory of its own to leave
  // the input alone.
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "xlsx:Calc MS Excel 2007 XML", dir / "again"));
  // Widths are rounded to whole characters, 15.625 to 16 and 31.25 to 31, to allow for small
  // shifts in the conversion. Column records that start after C are ignored, and of the cells only
  // the last row of each sheet is printed.
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in wb.worksheets:\n"
      "    widths = sorted((d.min, d.max, round(d.width)) for d in ws.column_dimensions.values() if d.min <= 3)\n"
      "    print(ws.title, widths, [[(c.data_type, c.value) for c in row] for row in ws.iter_rows()][-1])\n",
      {(dir / "again" / "Erreurs.xlsx").string()});
  EXPECT_EQ(SplitLines(r.Output),
            (std::vector<std::string>{
                "Titres [(1, 1, 16), (2, 3, 31)] [('s', 'FRX202400002'), ('s', 'Nuit <bleue>'), ('s', 'Anaïs')]",
                "Supports [(1, 1, 16), (2, 3, 31)] [('s', '0123456789012'), ('s', 'Album \"Un\"'), ('s', 'Zoé & Co')]"}))
      << r.Output;
}

TEST(WriteXLSXPackage, WithoutStringsThereIsNoSharedStringsPart) {
  TXlsxWriteBook book;
  book.AddSheet(u"A").Cells().StoreFloat(0, 0, 0, 1.5);
  book.AddSheet(u"B");
  const std::string bytes = book.SaveBytes();
  const std::vector<std::string> names = ZipNames(bytes);
  EXPECT_EQ(std::count(names.begin(), names.end(), "xl/sharedStrings.xml"), 0);
  // The theme moves up to rId4, the id the shared strings would have had, so the numbering closes
  // the gap.
  EXPECT_EQ(Relationships(ZipMember(bytes, "xl/_rels/workbook.xml.rels")),
            (std::vector<std::string>{"rId1 styles styles.xml", "rId2 worksheet worksheets/sheet1.xml",
                                      "rId3 worksheet worksheets/sheet2.xml", "rId4 theme theme/theme1.xml"}));
}

TEST(WriteXLSXPackage, KeptThemeAndMacroProjectShapeThePackage) {
  TXlsxWriteBook book;
  book.AddSheet(u"A");
  const std::string theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Mine\"/>";
  TXc12FileData& data = book.Manager.FileData();
  // The kept parts bring their own ids, rId9 and rId8, which lie above those the writer hands out
  // for a single sheet. Their targets are relative to the xl folder, and the stream passes into
  // the store's ownership.
  data.SavedWorkbook().Add(kOPCRelTheme, u"theme/theme1.xml", u"application/vnd.openxmlformats-officedocument.theme+xml",
                           std::make_unique<TMemoryStream>(theme), u"rId9");
  data.SavedWorkbook().Add(kOPCRelVbaProject, u"vbaProject.bin", u"application/vnd.ms-office.vbaProject",
                           std::make_unique<TMemoryStream>(std::string("VBA")), u"rId8");
  const std::string bytes = book.SaveBytes();
  // Equality with the given text shows that the kept theme is written byte for byte in place of
  // the default one.
  EXPECT_EQ(ZipMember(bytes, "xl/theme/theme1.xml"), theme);
  const std::string types = ZipMember(bytes, "[Content_Types].xml");
  // The macro project changes the type of the main workbook part, which is also why the file below
  // is named .xlsm.
  EXPECT_NE(types.find("application/vnd.ms-excel.sheet.macroEnabled.main+xml"), std::string::npos) << types;
  const std::vector<std::string> rels = Relationships(ZipMember(bytes, "xl/_rels/workbook.xml.rels"));
  EXPECT_NE(std::find(rels.begin(), rels.end(), "rId9 theme theme/theme1.xml"), rels.end());
  EXPECT_NE(std::find(rels.begin(), rels.end(), "rId8 vbaProject vbaProject.bin"), rels.end());
  const std::filesystem::path file = MakeTempDir("write_kept_theme") / "book.xlsm";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

TEST(WriteXLSXPackage, PartsAreNumberedBySheetPositionAndChartSheetsGoApart) {
  TXlsxWriteBook book;
  book.AddSheet(u"One");
  TXc12DataWorksheet& chart = book.AddSheet(u"Chart");
  chart.SetIsChartSheet(true);
  // The id set here does not reach the file: the third sheet is written with sheetId 3, its
  // position.
  book.AddSheet(u"Three").Set_SheetId(17);
  const std::string bytes = book.SaveBytes();
  const std::vector<std::string> names = ZipNames(bytes);
  // One count runs over both kinds of sheet, so the chart sheet takes number 2 in its own folder
  // and the worksheets go from 1 to 3.
  for (const char* name : {"xl/worksheets/sheet1.xml", "xl/chartsheets/sheet2.xml", "xl/worksheets/sheet3.xml"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_NE(ZipMember(bytes, "[Content_Types].xml").find(kMain + "Chartsheet+xml"), std::string::npos);
  const std::string workbook = ZipMember(bytes, "xl/workbook.xml");
  EXPECT_NE(workbook.find("<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId4\""), std::string::npos) << workbook;
  const std::string app = ZipMember(bytes, "docProps/app.xml");
  EXPECT_NE(app.find("<vt:i4>3</vt:i4>"), std::string::npos) << app;
}

TEST(WriteXLSXPackage, AFailedSaveLeavesTheWorkbookWritable) {
  TXlsxWriteBook book;
  book.AddSheet(u"A").Cells().StoreString(0, 0, 0, u"x");
  // A stream that refuses every write makes the save fail part way.
  class TFailingStream : public TMemoryStream {
  public:
    int64_t Write(const void* ABuffer, int64_t ACount) override {
      // Writes pass as long as the total stays within 600 bytes: at 590 bytes a write of 10 goes
      // through and one of 11 throws. The save has then already produced output when it fails.
      if (Size() + ACount > 600) throw EXLSException("disk full");
      return TMemoryStream::Write(ABuffer, ACount);
    }
  };
  TFailingStream failing;
  // This writer works on the same Manager that SaveBytes uses afterwards, so anything the broken
  // save left behind there would show in the second package. The formulas stay owned by the book.
  TXLSWriteXLSX writer(&book.Manager, book.Formulas.get());
  EXPECT_THROW(writer.SaveToStream(failing), EXLSException);
  const std::string bytes = book.SaveBytes();
  // One sheet fewer than the error export with its 11 members, and still a shared-strings part for
  // the one text, makes 10.
  EXPECT_EQ(ZipNames(bytes).size(), 10u);
  const std::filesystem::path file = MakeTempDir("write_after_failure") / "book.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

}  // namespace
}  // namespace xls::test
