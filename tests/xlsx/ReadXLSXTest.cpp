// The .xlsx reader on small packages: sheet objects (merged areas,
// hyperlinks, comments with their shapes, sizes, views), the recoveries and
// errors of damaged input, and a distributor export checked against
// openpyxl.

#include <gtest/gtest.h>

#include <functional>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "tests/xlsx/ReadXLSXTestSupport.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls::test {
namespace {

constexpr const char* kReadRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string RelsXml(const std::string& AItems) {
  return XmlHead() + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         AItems + "</Relationships>";
}

std::string Rel(const std::string& AId, const std::string& AType, const std::string& ATarget, bool AExternal = false) {
  return "<Relationship Id=\"" + AId + "\" Type=\"" + kReadRelType + AType + "\" Target=\"" + ATarget + "\"" +
         (AExternal ? " TargetMode=\"External\"" : "") + "/>";
}

// A sheet with every kind of object the reader takes from a worksheet and
// its parts.
// AOrphan adds a comment whose author id is beyond the list and a link
// whose relationship is missing (openpyxl cannot read either).
TBookParts ObjectsBook(bool AOrphan) {
  TBookParts parts;
  const std::string before =
      "<sheetPr><tabColor rgb=\"FF00B050\"/></sheetPr><dimension ref=\"A1:D4\"/>"
      "<sheetViews><sheetView workbookViewId=\"0\" zoomScale=\"150\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
      "activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"B3\" "
      "sqref=\"B3\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"16.5\" defaultColWidth=\"9.5\"/>"
      "<cols><col min=\"2\" max=\"3\" width=\"25.5\" customWidth=\"1\"/><col min=\"5\" max=\"5\" width=\"4\" "
      "hidden=\"1\"/></cols>";
  const std::string after =
      "<autoFilter ref=\"A1:D4\"/><mergeCells count=\"2\"><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"C3:D3\"/>"
      "</mergeCells><conditionalFormatting sqref=\"A2:A9\"><cfRule type=\"cellIs\" priority=\"1\" "
      "operator=\"greaterThan\"><formula>5</formula></cfRule><cfRule type=\"colorScale\" priority=\"2\">"
      "<colorScale><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FFFF0000\"/><color rgb=\"FF00FF00\"/>"
      "</colorScale></cfRule></conditionalFormatting><dataValidations count=\"1\"><dataValidation type=\"list\" allowBlank=\"1\" "
      "showErrorMessage=\"1\" sqref=\"B2:B9 D2\"><formula1>\"Yes,No\"</formula1></dataValidation>"
      "</dataValidations><hyperlinks><hyperlink ref=\"A2\" r:id=\"rIdH\" tooltip=\"Go\"/><hyperlink ref=\"B2:C2\" "
      "location=\"'Other sheet'!A1\" display=\"There\"/>" +
      std::string(AOrphan ? "<hyperlink ref=\"D1\" r:id=\"rIdX\" location=\"Data!A1\"/>" : "") +
      "</hyperlinks>"
      "<printOptions gridLines=\"1\"/>"
      "<pageMargins left=\"0.5\" right=\"0.5\" top=\"1\" bottom=\"1\" header=\"0.3\" footer=\"0.3\"/>"
      "<pageSetup paperSize=\"9\" orientation=\"landscape\" fitToHeight=\"0\"/>"
      "<headerFooter><oddHeader>&amp;CReport</oddHeader></headerFooter>"
      "<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"16383\" man=\"1\"/></rowBreaks>"
      "<legacyDrawing r:id=\"rIdV\"/>";
  parts.Sheets = {{"Data", SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Title</t></is></c></row>"
                                    "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>1</v></c></row>"
                                    "<row r=\"4\" hidden=\"1\"><c r=\"D4\"><v>4</v></c></row>",
                                    after, before)},
                  {"Other sheet", SheetXml("")}};
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
      "data=\"1\"/></o:shapelayout>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\" fillcolor=\"#ffcc00\"><x:ClientData ObjectType=\"Note\">"
      "<x:Anchor>2, 15, 0, 10, 4, 31, 4, 9</x:Anchor><x:Row>1</x:Row><x:Column>0</x:Column></x:ClientData>"
      "</v:shape>"
      "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"><x:Row>3</x:Row>"
      "<x:Column>3</x:Column></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1027\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"><x:Row>9</x:Row>"
      "<x:Column>9</x:Column></x:ClientData></v:shape></xml>";
  const std::string comments =
      XmlHead() + "<comments xmlns=\"" + kXlsxNs +
      "\"><authors><author>Ann</author><author>Bob</author></authors><commentList>"
      "<comment ref=\"A2\" authorId=\"1\"><text><r><rPr><b/><sz val=\"9\"/><rFont val=\"Tahoma\"/></rPr>"
      "<t>Bob:</t></r><r><t xml:space=\"preserve\"> line_x000D_\nnext</t></r></text></comment>"
      "<comment ref=\"D4\" authorId=\"0\"><text><t>Plain</t></text></comment>"
      + std::string(AOrphan ? "<comment ref=\"C1\" authorId=\"7\"><text><t>Nobody</t></text></comment>" : "") +
      "</commentList></comments>";
  parts.Extra = {
      {"xl/worksheets/_rels/sheet1.xml.rels",
       RelsXml(Rel("rIdH", "hyperlink", "https://example.com/a?b=1", true) +
               Rel("rIdC", "comments", "../comments1.xml") + Rel("rIdV", "vmlDrawing", "../drawings/vmlDrawing1.vml"))},
      {"xl/comments1.xml", comments},
      {"xl/drawings/vmlDrawing1.vml", vml}};
  parts.ExtraContentTypes =
      "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"
      "<Override PartName=\"/xl/comments1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>";
  parts.WorkbookExtra = "<definedNames><definedName name=\"Total\">Data!$A$2</definedName>"
                        "<definedName name=\"Local\" localSheetId=\"1\">'Other sheet'!$A$1:$B$2</definedName>"
                        "</definedNames>";
  return parts;
}

TEST(ReadXLSX, SheetObjectsSizesAndViews) {
  TXlsxBook book;
  book.ReadBytes(ObjectsBook(true).Build());
  TXc12DataWorksheet& ws = book.Sheet(0);

  ASSERT_EQ(ws.MergedCells().Count(), 2);
  EXPECT_EQ(CellAreaToA1Text(ws.MergedCells().Items(0)->Ref()), u"A1:B1");
  EXPECT_EQ(CellAreaToA1Text(ws.MergedCells().Items(1)->Ref()), u"C3:D3");

  // An external link takes its address from the sheet's relationship; one
  // into the workbook has its location as address and no relationship; one
  // whose relationship is missing keeps its location (with a warning).
  ASSERT_EQ(ws.Hyperlinks().Count(), 3);
  EXPECT_EQ(ws.Hyperlinks().Items(2)->HyperlinkType(), xhltWorkbook);
  EXPECT_EQ(ws.Hyperlinks().Items(2)->RawAddress(), u"Data!A1");
  EXPECT_TRUE(book.HasMessage("rIdX"));
  const TXc12Hyperlink* web = ws.Hyperlinks().Items(0);
  EXPECT_EQ(web->HyperlinkType(), xhltURL);
  EXPECT_EQ(web->RawAddress(), u"https://example.com/a?b=1");
  EXPECT_EQ(web->Tooltip(), u"Go");
  const TXc12Hyperlink* place = ws.Hyperlinks().Items(1);
  EXPECT_EQ(place->HyperlinkType(), xhltWorkbook);
  EXPECT_EQ(place->RawAddress(), u"'Other sheet'!A1");
  EXPECT_EQ(place->Location(), u"'Other sheet'!A1");
  EXPECT_EQ(place->Display(), u"There");
  EXPECT_EQ(CellAreaToA1Text(place->Ref()), u"B2:C2");

  // Comments: authors by id, rich runs with the escape decoded, the shape
  // with its anchor and colour; a shape without an anchor gets the default
  // place; an author id beyond the list leaves the note without author.
  ASSERT_EQ(ws.Comments().Count(), 3);
  const TXc12Comment* rich = ws.Comments().Find(0, 1);
  ASSERT_NE(rich, nullptr);
  EXPECT_EQ(rich->Text(), u"Bob: line\r\nnext");
  ASSERT_NE(rich->Author(), nullptr);
  EXPECT_EQ(rich->Author()->Name(), u"Bob");
  ASSERT_GE(rich->Count(), 2);
  EXPECT_EQ(rich->Items(0).Index, 0);
  ASSERT_NE(rich->Items(0).Font, nullptr);
  EXPECT_EQ(rich->Items(0).Font->Name(), u"Tahoma");
  EXPECT_TRUE(rich->Items(0).Font->Style().Contains(xfsBold));
  ASSERT_NE(rich->VML(), nullptr);
  EXPECT_EQ(rich->Color(), 0xFFCC00u);
  EXPECT_EQ((std::vector<int32_t>{rich->Col1(), rich->Col1Offs(), rich->Row1(), rich->Row1Offs(), rich->Col2(),
                                  rich->Col2Offs(), rich->Row2(), rich->Row2Offs()}),
            (std::vector<int32_t>{2, 15, 0, 10, 4, 31, 4, 9}));
  const TXc12Comment* plain = ws.Comments().Find(3, 3);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Author()->Name(), u"Ann");
  ASSERT_EQ(plain->Count(), 1);  // a plain note's run starts at 0
  EXPECT_EQ(plain->Items(0).Index, 0);
  EXPECT_EQ((std::vector<int32_t>{plain->Col1(), plain->Row1(), plain->Col2(), plain->Row2()}),
            (std::vector<int32_t>{4, 2, 6, 6}));
  const TXc12Comment* orphan = ws.Comments().Find(2, 0);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->Text(), u"Nobody");
  EXPECT_EQ(orphan->Author(), nullptr);
  EXPECT_TRUE(book.HasMessage("author 7"));
  // The shape of no comment stays in the sheet's drawing.
  EXPECT_NE(ws.VmlDrawing().SaveToString().find(u"_x0000_s1027"), std::u16string::npos);
  EXPECT_EQ(ws.VmlDrawing().SaveToString().find(u"_x0000_s1025"), std::u16string::npos);

  // Sizes: columns, rows, defaults.
  ASSERT_EQ(ws.Columns().Count(), 2);
  EXPECT_EQ(ws.Columns().Items(0)->Min(), 1);
  EXPECT_EQ(ws.Columns().Items(0)->Max(), 2);
  EXPECT_DOUBLE_EQ(ws.Columns().Items(0)->Width(), 25.5);
  EXPECT_TRUE(ws.Columns().Items(1)->Options().Contains(xcoHidden));
  ASSERT_NE(ws.Cells().FindRow(1), nullptr);
  EXPECT_EQ(ws.Cells().FindRow(1)->Height(), 600);
  EXPECT_TRUE(ws.Cells().FindRow(3)->RowOptions().Contains(xroHidden));
  EXPECT_DOUBLE_EQ(ws.SheetFormatPr().DefaultRowHeight(), 330);
  EXPECT_DOUBLE_EQ(ws.SheetFormatPr().DefaultColWidth(), 9.5);

  // View, pane, filter, margins, tab colour.
  ASSERT_EQ(ws.SheetViews().Count(), 1);
  const TXc12SheetView& view = *ws.SheetViews().Items(0);
  EXPECT_EQ(view.ZoomScale(), 150);
  EXPECT_DOUBLE_EQ(view.Pane().YSplit(), 1);
  EXPECT_EQ(CellAreaToA1Text(view.Pane().TopLeftCell()), u"A2");
  ASSERT_EQ(view.Selection().Count(), 1);
  EXPECT_EQ(view.Selection().Items(0)->ActiveCell().Col1, 1);
  EXPECT_EQ(CellAreaToA1Text(ws.Autofilter().Ref()), u"A1:D4");
  EXPECT_DOUBLE_EQ(ws.PageMargins().Top(), 1);
  ASSERT_EQ(ws.ConditionalFormatting().Count(), 1);
  const TXc12ConditionalFormatting& cf = *static_cast<TXc12ConditionalFormatting*>(ws.ConditionalFormatting().Items(0));
  ASSERT_EQ(cf.CfRules().Count(), 2);
  EXPECT_EQ(cf.CfRules().Items(0)->Type_(), x12ctCellIs);
  EXPECT_EQ(cf.CfRules().Items(0)->Formulas(0), u"5");
  EXPECT_EQ(cf.CfRules().Items(1)->ColorScale().Colors().Count(), 2);
  ASSERT_EQ(ws.DataValidations().Count(), 1);
  const TXc12DataValidation& dv = *static_cast<TXc12DataValidation*>(ws.DataValidations().Items(0));
  EXPECT_EQ(dv.Formula1(), u"\"Yes,No\"");
  EXPECT_EQ(dv.Sqref().Count(), 2);
  EXPECT_TRUE(dv.ShowErrorMessage());
  EXPECT_TRUE(ws.PrintOptions().GridLines());
  EXPECT_EQ(ws.PageSetup().PaperSize(), 9);
  EXPECT_EQ(ws.PageSetup().Orientation(), XLSXToModel(xlsx::stoLandscape));
  EXPECT_EQ(ws.HeaderFooter().OddHeader(), u"&CReport");
  ASSERT_EQ(ws.RowBreaks().Count(), 1);
  EXPECT_EQ(ws.RowBreaks().Items(0)->Id(), 3);
  EXPECT_EQ(ws.SheetPr().TabColor().ColorType, exctRgb);

  const TXc12DefinedNames& names = book.Manager.Workbook().DefinedNames();
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(names.Items(0)->Name(), u"Total");
  EXPECT_EQ(names.Items(1)->LocalSheetId(), 1);
}

// The same package as openpyxl sees it: formats, sizes, merged areas, links,
// comments and names alike.
TEST(ReadXLSX, SheetObjectsEqualOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = MakeTempDir("read_objects") / "objects.xlsx";
  WriteFileBytes(file, ObjectsBook(false).Build());
  TXlsxBook book;
  book.ReadFile(file);
  EXPECT_EQ(DumpFacts(book), OracleFacts(file));
}

// ---- Damaged and unusual input ---------------------------------------------------------------

std::string OneCellSheet(const std::string& APrefix) {
  const std::string p = APrefix.empty() ? "" : APrefix + ":";
  const std::string ns = APrefix.empty() ? "xmlns" : "xmlns:" + APrefix;
  return XmlHead() + "<" + p + "worksheet " + ns + "=\"" + kXlsxNs + "\"><" + p + "sheetData><" + p +
         "row r=\"1\"><" + p + "c r=\"B1\"><" + p + "v>42</" + p + "v></" + p + "c></" + p + "row></" + p +
         "sheetData></" + p + "worksheet>";
}

// Recoveries: the load ends normally, the cell reads as the case says, and
// the warning names what was done.
TEST(ReadXLSX, RecoveriesOfDamagedParts) {
  struct TCase {
    const char* Name;
    std::function<void(TBookParts&)> Damage;
    const char* Cell;     // B1 as "type value" (DumpSheet form), "" for none
    const char* Warning;  // a part of the warning's text, "" for none
  };
  const std::string styles = XmlHead() + "<styleSheet xmlns=\"" + kXlsxNs +
                             "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                             "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\"/></cellXfs></styleSheet>";
  const std::vector<TCase> cases = {
      {"prefix x", [](TBookParts& P) { P.Sheets[0].second = OneCellSheet("x"); }, "n\t42.0", ""},
      {"prefix ns0", [](TBookParts& P) { P.Sheets[0].second = OneCellSheet("ns0"); }, "n\t42.0", ""},
      {"byte order mark", [](TBookParts& P) { P.Sheets[0].second = "\xEF\xBB\xBF" + OneCellSheet(""); }, "n\t42.0",
       ""},
      {"string index beyond the table",
       [](TBookParts& P) {
         P.SST = SSTXml({"only"});
         P.Sheets[0].second = SheetXml("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>5</v></c></row>");
       },
       "", "W2005"},
      {"style index beyond the cell formats",
       [&](TBookParts& P) {
         P.Styles = styles;
         P.Sheets[0].second = SheetXml("<row r=\"1\"><c r=\"B1\" s=\"9\"><v>7</v></c></row>");
       },
       "n\t7.0", "W2004"},
      {"cells without r",
       [](TBookParts& P) { P.Sheets[0].second = SheetXml("<row><c/><c><v>3</v></c></row>"); }, "n\t3.0", ""},
      {"unknown error text",
       [](TBookParts& P) { P.Sheets[0].second = SheetXml("<row r=\"1\"><c r=\"B1\" t=\"e\"><v>#SPILL!</v></c></row>"); },
       "e\t#VALUE!", "W2002"},
      {"escaped carriage return in a shared string",
       [](TBookParts& P) {
         P.SST = SSTXml({"a_x000D_b"});
         P.Sheets[0].second = SheetXml("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c></row>");
       },
       "s\ta\\rb", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBookParts parts;
    parts.Sheets = {{"S", ""}};
    c.Damage(parts);
    TXlsxBook book;
    ASSERT_NO_THROW(book.ReadBytes(parts.Build()));
    std::string cell;
    for (const std::string& line : DumpSheet(book, 0, 0))
      if (line.starts_with("0\tS\tB1\t")) cell = line.substr(7);
    EXPECT_EQ(cell, c.Cell);
    if (*c.Warning) {
      EXPECT_TRUE(book.HasMessage(c.Warning));
    }
  }
}

// Faults that leave no sensible reading end the load with an exception of
// the project (never a crash); what was read before stays.
TEST(ReadXLSX, ErrorsOfBrokenPackages) {
  TBookParts good;
  good.Sheets = {{"S", SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c>"
                                "</row>")}};
  const std::string bytes = good.Build();
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty", ""});
  cases.push_back({"no zip", "PK\x03\x04 this is not a zip archive at all"});
  cases.push_back({"truncated to half", bytes.substr(0, bytes.size() / 2)});
  {
    // The compressed data of the first member damaged: a CRC or inflate error.
    std::string damaged = bytes;
    for (size_t i = 60; i < 90 && i < damaged.size(); ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    cases.push_back({"corrupt member data", damaged});
  }
  {
    TBookParts parts = good;
    parts.Sheets[0].second = SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").substr(0, 200);
    cases.push_back({"truncated sheet part", parts.Build()});
  }
  {
    TBookParts parts = good;
    parts.Sheets[0].second = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + OneCellSheet("").substr(XmlHead().size());
    cases.push_back({"declaration of another encoding", parts.Build()});
  }
  {
    TBookParts parts = good;
    parts.WorkbookExtra = "<definedNames><definedName name=\"x\">A1</definedNam";
    cases.push_back({"malformed workbook part", parts.Build()});
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXlsxBook book;
    EXPECT_THROW(book.ReadBytes(c.Bytes), EXLSException);
  }
}

// A recorded used area that is too small (such files exist) does not hide
// cells: the sheet's used area is what its cells cover.
TEST(ReadXLSX, UsedAreaComesFromTheCells) {
  TBookParts parts;
  parts.Sheets = {{"S", SheetXml("<row r=\"2\"><c r=\"B2\"><v>1</v></c></row><row r=\"9\"><c r=\"D9\"><v>2</v></c></row>",
                                 "", "<dimension ref=\"A1:B2\"/>")}};
  TXlsxBook book;
  book.ReadBytes(parts.Build());
  EXPECT_EQ(CellAreaToA1Text(book.Sheet(0).Dimension()), u"B2:D9");
}

// A package whose central directory is cut off is read from the members'
// own headers.
TEST(ReadXLSX, PackageWithoutCentralDirectoryIsReadFromLocalHeaders) {
  TBookParts parts;
  parts.Sheets = {{"S", SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")}};
  const std::string bytes = parts.Build();
  TXlsxBook book;
  book.ReadBytes(bytes.substr(0, bytes.size() - 30));
  EXPECT_EQ(DumpSheet(book, 0, 0), std::vector<std::string>{"0\tS\tA1\tn\t1.0"});
}

// A sheet part just over the XML reader's window (1 MiB) and the ZIP
// buffer: every cell, also those that straddle a boundary, is read.
TEST(ReadXLSX, SheetPartOverTheReadersWindow) {
  std::string rows;
  int32_t n = 0;
  while (rows.size() < (size_t(1) << 20) + 100) {
    ++n;
    rows += "<row r=\"" + std::to_string(n) + "\"><c r=\"A" + std::to_string(n) + "\"><v>" + std::to_string(n) +
            "</v></c><c r=\"B" + std::to_string(n) + "\" t=\"inlineStr\"><is><t>text " + std::to_string(n) +
            "</t></is></c></row>";
  }
  TBookParts parts;
  parts.Sheets = {{"Big", SheetXml(rows)}};
  TXlsxBook book;
  book.ReadBytes(parts.Build());
  const std::vector<std::string> lines = DumpSheet(book, 0, 0);
  ASSERT_EQ(lines.size(), static_cast<size_t>(2 * n));
  for (int32_t r = 1; r <= n; ++r) {
    ASSERT_EQ(lines[2 * (r - 1)], "0\tBig\tA" + std::to_string(r) + "\tn\t" + PyRepr(r));
    ASSERT_EQ(lines[2 * (r - 1) + 1], "0\tBig\tB" + std::to_string(r) + "\ts\ttext " + std::to_string(r));
  }
}

// ---- Files of other producers ------------------------------------------------------------------

// A workbook as xlsxwriter writes it (formats, sizes, merged areas, links,
// notes, names, formulas with cached values, dates, rich strings), and the
// same workbook after LibreOffice has saved it again: both read with the
// cells and facts openpyxl sees.
TEST(ReadXLSX, ProducersEqualOpenpyxl) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const std::filesystem::path dir = MakeTempDir("read_producers");
  const std::filesystem::path file = dir / "xlsxwriter.xlsx";
  const TCommandResult made = RunOracle("make_xlsxwriter_book.py", {file.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  std::vector<std::filesystem::path> files{file};
  if (OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed: its copy is not read")) {
    XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({file.string()}, "xlsx", dir / "lo"));
    files.push_back(dir / "lo" / "xlsxwriter.xlsx");
  }
  for (const std::filesystem::path& f : files) {
    SCOPED_TRACE(f.string());
    TXlsxBook book;
    book.ReadFile(f);
    EXPECT_EQ(DumpBook(book), OracleDump(f));
    EXPECT_EQ(DumpFacts(book), OracleFacts(f));
  }
}

// ---- A distributor export --------------------------------------------------------------------

// Sales reports as distributors send them: a sheet per report whose C1
// is "ISRC" or "UPC", codes stored as text (leading zeros) and as numbers,
// quantities and amounts, a date column; written by openpyxl, read alike.
TEST(ReadXLSX, DistributorExportEqualsOpenpyxl) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = MakeTempDir("read_distributor") / "export.xlsx";
  const TCommandResult made = RunOracle("make_distributor_export.py", {file.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXlsxBook book;
  book.ReadFile(file);
  EXPECT_EQ(DumpBook(book), OracleDump(file));
  EXPECT_EQ(DumpFacts(book), OracleFacts(file));
  // The codes keep their form: text with its leading zeros, numbers exact.
  std::u16string code;
  ASSERT_TRUE(book.Cells(1).GetString(2, 1, code));
  EXPECT_EQ(U8(code), "000005000000");
  EXPECT_EQ(book.Cells(1).GetFloat(2, 2), 886443000001.0);
}

}  // namespace
}  // namespace xls::test
