// Rows of plain values are read straight from the part's bytes; everything
// else goes through the model. Each sheet below is read both ways and must
// leave exactly the same cells, row headers and warnings — and the rows the
// fast way should take, it takes.

#include <gtest/gtest.h>

#include "tests/xlsx/RawRowsTestSupport.h"
#include "workbook/xlsx/XLSXSheetDataReader.h"

namespace xls::test {
namespace {

// Compares two ways of reading a worksheet on small packages built in memory. A case supplies
// sheet or row XML, Book wraps it into a whole package, and ReadBothWays or ReadSameBothWays reads
// that package once with the fast way on and once with the model alone, then the two dumps are
// compared. Equal dumps are not proof enough, so the tests also look at RawRowsTaken, for a fast
// way that declined every row would pass each comparison. Where a read should succeed they check
// too that the dump does not begin with "error", as two equal failures would otherwise pass.
constexpr const char* kStyles =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
    "</fill></fills><borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
    "</styleSheet>";

// Puts the one sheet beside four shared strings (indexes 0 to 3) and the three cell formats of
// kStyles (0 to 2). Cases lean on these limits: a t="s" cell with the value 4, or a cell with
// s="99", points past the end and so tests the warnings. A string or format added here would shift
// those limits and could turn such a case into an ordinary one.
std::string Book(const std::string& ASheetXml) {
  TBookParts parts;
  parts.Sheets = {{"Data", ASheetXml}};
  parts.SST = SSTXml({"ISRC", "UPC", "FR-Z03-14-00001", "0602537000000"});
  parts.Styles = kStyles;
  return parts.Build();
}

// A worksheet part written with other namespace prefixes and declarations.
std::string SheetWithRoot(const std::string& ARootAttributes, const std::string& APrefix,
                          const std::string& ASheetData) {
  // The prefix is pasted in as it is, so it must carry its own colon ("x:") or be empty. Nothing
  // is declared here: ARootAttributes has to bind the prefix, or the default namespace, and the
  // rows in ASheetData must already be written with the same prefix.
  return XmlHead() + "<" + APrefix + "worksheet " + ARootAttributes + "><" + APrefix + "sheetData>" + ASheetData +
         "</" + APrefix + "sheetData></" + APrefix + "worksheet>";
}

// RawRows is an exact count of rows, not of cells. A row is taken or declined as a whole, so one
// cell that the fast way cannot read sends its plain neighbours through the model too.
struct TRawRowCase {
  const char* Name;
  std::string Sheet;
  int64_t RawRows;  // rows the fast way takes
};

TEST(ReadXLSXRawRows, SameCellsRowsAndWarningsBothWays) {
  // The default namespace declaration, for the cases that write their own root, since
  // SheetWithRoot adds none.
  const std::string ns = std::string("xmlns=\"") + kXlsxNs + "\"";
  // The counts say where the border between the two ways runs, so a change to the fast way may
  // have to change them. In the case of unknown attributes among warned cells three of four rows
  // are taken: row 3 is given up for its formula, but only after its attribute qux was met, and
  // qux comes again in row 4. Giving up a row must therefore neither lose that report nor make it
  // twice, and the order of the warnings must stay that of the file.
  const std::vector<TRawRowCase> cases = {
      {"values of every plain type, styles and row attributes",
       SheetXml("<row r=\"1\" spans=\"1:6\" ht=\"20.25\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                "<c r=\"B1\" t=\"s\" s=\"2\"><v>1</v></c><c r=\"C1\"><v>1.5</v></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
                "<c r=\"E1\" t=\"e\"><v>#N/A</v></c><c r=\"F1\" t=\"str\"><v>plain text</v></c></row>"
                "<row r=\"3\" s=\"1\" customFormat=\"1\" hidden=\"1\" outlineLevel=\"2\" collapsed=\"1\" "
                "thickTop=\"1\" thickBot=\"0\" ph=\"1\"><c r=\"A3\" s=\"1\"><v>45000</v></c><c r=\"B3\" s=\"1\"/>"
                "<c r=\"C3\" t=\"n\"><v>-0</v></c><c r=\"D3\"><v>1E+300</v></c><c r=\"E3\"><v>1e-320</v></c>"
                "<c r=\"F3\" t=\"str\"><v></v></c><c r=\"G3\" t=\"str\"/><c r=\"H3\"><v/></c></row>"
                "<row r=\"4\"/><row r=\"5\" ht=\"0\" customHeight=\"1\"/>"
                "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>"),
       5},
      {"blanks, line ends and single quotes between the markup",
       SheetXml("\n  <row r='1'   >\n    <c r = 'A1' t = \"s\" >\n      <v>2</v>\n    </c >\n"
                "    <c\tr=\"B1\"\r\n><v>3</v></c></row >\n  <row\nr=\"2\"><c r=\"A2\"><v>4</v>\n</c></row>\n"),
       2},
      {"a prefix for the worksheet's namespace",
       SheetWithRoot("xmlns:x=\"" + std::string(kXlsxNs) + "\"", "x:",
                     "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\"><x:v>9</x:v></x:c></x:row>"
                     "<x:row r=\"2\"><x:c r=\"A2\"><x:v>8</x:v></x:c></x:row>"),
       2},
      {"an attribute the model does not know, on every row and cell (reported once)",
       SheetWithRoot(ns + " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                          "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
                          "mc:Ignorable=\"x14ac\"",
                     "",
                     "<row r=\"1\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" foo=\"1\"><v>1</v></c></row>"
                     "<row r=\"2\" x14ac:dyDescent=\"0.3\"><c r=\"A2\" foo=\"2\" cm=\"1\" vm=\"2\" ph=\"0\"><v>2</v></c>"
                     "</row><row r=\"3\" xml:space=\"preserve\"><c r=\"A3\"><v>3</v></c></row>"),
       3},
      {"a prefixed attribute that stands for a declared one",
       SheetWithRoot(ns + " xmlns:x=\"" + std::string(kXlsxNs) + "\"", "",
                     "<row x:r=\"4\"><c r=\"A4\"><v>1</v></c></row><row r=\"5\"><c r=\"A5\" x:s=\"1\"><v>2</v></c>"
                     "</row><row r=\"6\"><c r=\"A6\"><v>3</v></c></row>"),
       1},
      {"rows the model reads: formulas, rich inline text, dates, entities, escapes, CDATA, comments",
       SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c></row>"
                "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>rich</t></r></is></c></row>"
                "<row r=\"3\"><c r=\"A3\" t=\"d\"><v>2024-02-29T12:00:00</v></c></row>"
                "<row r=\"4\"><c r=\"A4\" t=\"str\"><v>R&amp;D</v></c></row>"
                "<row r=\"5\"><c r=\"A5\" t=\"str\"><v>a_x000D_b</v></c></row>"
                "<row r=\"6\"><c r=\"A6\"><v><![CDATA[6]]></v></c></row>"
                "<!-- a comment between rows --><row r=\"7\"><c r=\"A7\"><v>7</v></c></row>"
                "<row r=\"8\"><c r=\"A8\" t=\"str\"><v>accent \xC3\xA9</v></c></row>"
                "<row r=\"9\"><c r=\"A9\"><v>9</v></c><extLst/></row>"
                "<row r=\"10\"><c r=\"A10\"><v>10</v></c></row>"),
       2},
      {"cells and rows without a reference count from their neighbours",
       SheetXml("<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"
                "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row><row><c r=\"C6\"><v>6</v></c></row>"),
       2},
      {"values the model reads with a warning",
       SheetXml("<row r=\"1\"><c r=\"A1\" s=\"99\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>4</v></c>"
                "<c r=\"C1\" t=\"s\"><v>x</v></c><c r=\"D1\"><v>abc</v></c><c r=\"E1\" t=\"e\"><v>#SPILL!</v></c>"
                "<c r=\"F1\" t=\"b\"><v>maybe</v></c><c r=\"G1\"><v> 5 </v></c><c r=\"H1\"><v>INF</v></c>"
                "<c r=\"I1\"><v>+1.</v></c><c r=\"a1\"><v>8</v></c><c r=\"XFE1\"><v>9</v></c>"
                "<c r=\"A0\"><v>10</v></c></row><row r=\"2\" s=\"77\" customFormat=\"1\"><c r=\"A2\"><v>2</v></c></row>"
                "<row r=\"3\" ht=\"-4\" outlineLevel=\"12\"/><row r=\"4\" hidden=\"yes\"/>"
                "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"),
       3},
      {"unknown attributes among warned cells, warned in the order of the file",
       SheetXml("<row r=\"1\"><c r=\"A1\" s=\"99\"><v>1</v></c><c r=\"B1\" foo=\"1\"><v>2</v></c></row>"
                "<row r=\"2\" s=\"77\" customFormat=\"1\" dy=\"1\"><c r=\"A2\" s=\"98\" bar=\"1\"><v>1</v></c>"
                "<c r=\"B2\" s=\"97\"><v>2</v></c><c r=\"C2\" baz=\"1\" s=\"96\"><v>3</v></c></row>"
                // Declined for its formula after its unknown attribute was seen.
                "<row r=\"3\"><c r=\"A3\" s=\"95\"><v>1</v></c><c r=\"B3\" qux=\"1\"><v>2</v></c>"
                "<c r=\"C3\"><f>1+1</f><v>2</v></c></row><row r=\"4\"><c r=\"A4\" qux=\"2\" s=\"94\"><v>4</v></c></row>"),
       3},
      {"an array formula: rows inside its area go through the model, rows after it do not",
       SheetXml("<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:B3\">{1,2}</f><v>1</v></c><c r=\"B1\"><v>2</v></c>"
                "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><v>2</v></c></row>"
                "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row><row r=\"4\"><c r=\"A4\"><v>4</v></c></row>"
                "<row r=\"5\"><c r=\"A5\"><v>5</v></c></row>"),
       1},
      {"an empty sheetData",
       SheetWithRoot(ns, "", ""), 0},
  };
  for (const TRawRowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRawRowsReads reads = ReadBothWays(Book(c.Sheet));
    // An empty dump is allowed here, because a sheet without rows may leave nothing to print; the
    // check keeps the index below within range.
    if (!reads.Model.empty()) {
      EXPECT_NE(reads.Model[0].rfind("error", 0), 0u) << reads.Model[0];
    }
    EXPECT_EQ(reads.Raw, reads.Model);
    // Exact rather than a minimum: a row taken that should have been left to the model is as much
    // a failure as one declined without need.
    EXPECT_EQ(reads.RawRowsTaken, c.RawRows);
  }
}

// The shared-string table after a read: every slot's text, in order.
std::vector<std::string> SharedTexts(TXlsxBook& ABook) {
  std::vector<std::string> out;
  TXc12DataSST& sst = ABook.Manager.SST();
  // Walks every slot, empty ones included, and prints a placeholder for a slot without an item.
  // Skipping these would move later texts up and hide a table whose indexes differ between the two
  // reads.
  for (int32_t i = 0; i < sst.TotalCount(); ++i)
    out.push_back(sst.Items(i) ? Utf16ToUtf8(sst.ItemText(i)) : std::string("(none)"));
  return out;
}

// The value of the cell at the dump line's position, as the dump prints it.
std::string DumpedValue(const std::vector<std::string>& ADump, const std::string& APosition) {
  // Positions are column first, then row, both from zero: "1,0" is B1, not A2. The leading "0 " is
  // the sheet, so only cells of the first sheet are found.
  for (const std::string& line : ADump) {
    // The blank and the "t" after the position make the match whole, so that "0,1" does not also
    // find the line of "0,10".
    if (line.rfind("0 " + APosition + " t", 0) != 0) continue;
    // The search starts behind the sheet number, its blank (two characters) and the position, and
    // so finds the style field that follows the type.
    const size_t style = line.find(" s", 2 + APosition.size());
    // Steps over the blank and the "s", then looks for the blank that ends the style number. What
    // follows is the value to the end of the line, taken uncut, so blanks at its front or inside
    // it survive: with style 2 and the text " a " the answer is " a ". A line that ends with its
    // style has no value.
    const size_t value = line.find(' ', style + 2);
    return value == std::string::npos ? std::string("(no value)") : line.substr(value + 1);
  }
  return "(no cell)";
}

// Reads the package both ways: the same cells, rows, warnings and shared
// strings, no error; answers the fast way's dump and the rows it took.
std::pair<std::vector<std::string>, int64_t> ReadSameBothWays(const std::string& ABook) {
  // Two books, because the shared strings and the count of rows taken are read from the book after
  // its read and must not mix.
  TXlsxBook raw, model;
  std::vector<std::string> rawDump = ReadOneWay(raw, ABook, true);
  const std::vector<std::string> modelDump = ReadOneWay(model, ABook, false);
  // Unlike the first test, this helper requires output, so callers must pass a sheet that leaves
  // at least one line. EXPECT does not stop the function, hence the second check before the first
  // line is touched.
  EXPECT_FALSE(modelDump.empty());
  if (!modelDump.empty()) {
    EXPECT_NE(modelDump[0].rfind("error", 0), 0u) << modelDump[0];
  }
  EXPECT_EQ(rawDump, modelDump);
  // The cell dump shows texts, not their places in the table. Comparing the tables slot by slot
  // also catches a text stored twice, left over from a declined row, or added in another order.
  EXPECT_EQ(SharedTexts(raw), SharedTexts(model));
  // The count comes from the raw read alone. The dump is moved out, which is why it is the one not
  // declared const.
  return {std::move(rawDump), raw.RawRowsTaken};
}

// The cells nearly every writer makes are taken in one pass, their
// references decoded on the way; a cell a little off that form must read
// as the model reads it all the same. Each row below is read both ways.
TEST(ReadXLSXRawRows, CellsNearTheCommonFormReadAsTheModelReadsThem) {
  // The row is always number 1, so references such as A1048577 or E0 also disagree with the row
  // they stand in. Cases about the row element itself write it out in full instead.
  const auto row = [](const std::string& ACells) { return "<row r=\"1\">" + ACells + "</row>"; };
  // One odd cell is enough to make Taken false: in the case of a missing reference C1 is plain,
  // yet the row goes to the model for the cell after it. The style index 4294967297 is 2^32 + 1,
  // which cut to 32 bits would become 1, a valid format; the digit count has to be limited before
  // the number is trusted. XFC and XFD are the last two columns, and XFE is the first beyond the
  // sheet.
  const struct {
    const char* Name;
    std::string Row;
    bool Taken;  // the fast way takes the row
  } cases[] = {
      {"the last cell of the sheet", "<row r=\"1048576\"><c r=\"XFD1048576\" s=\"2\"><v>1</v></c></row>", true},
      {"three letters and seven digits short of the limits",
       "<row r=\"999999\"><c r=\"AAA999999\"><v>2</v></c><c r=\"XFC999999\"><v>3</v></c></row>", true},
      {"beyond the last column and row", row("<c r=\"XFE1\"><v>1</v></c><c r=\"A1048577\"><v>2</v></c>"), true},
      {"four letters, eight digits", row("<c r=\"AAAA1\"><v>1</v></c><c r=\"A10000000\"><v>2</v></c>"), true},
      {"lower case, absolute, leading zeros, row 0",
       row("<c r=\"b1\"><v>1</v></c><c r=\"$C$1\"><v>2</v></c><c r=\"D01\"><v>3</v></c><c r=\"E0\"><v>4</v></c>"),
       true},
      {"letters after the digits, an empty reference", row("<c r=\"A1B\"><v>1</v></c><c r=\"\"><v>2</v></c>"), false},
      {"no reference after cells with one", row("<c r=\"C1\"><v>1</v></c><c s=\"1\"><v>2</v></c>"), false},
      {"attributes in another order", row("<c t=\"s\" s=\"2\" r=\"B1\"><v>1</v></c><c s=\"1\" r=\"C1\"/>"), true},
      {"a style index with leading zeros, nine and ten digits",
       row("<c r=\"A1\" s=\"002\"><v>1</v></c><c r=\"B1\" s=\"000000001\"><v>2</v></c>"
           "<c r=\"C1\" s=\"4294967297\"><v>3</v></c>"),
       false},
      {"every type, one a cell", row("<c r=\"A1\" t=\"n\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>3</v></c>"
                                     "<c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\" t=\"e\"><v>#DIV/0!</v></c>"
                                     "<c r=\"E1\" t=\"str\"><v>text</v></c>"
                                     "<c r=\"F1\" t=\"inlineStr\"><is><t>inline</t></is></c>"),
       true},
      {"types the fast way does not know", row("<c r=\"A1\" t=\"x\"><v>1</v></c>"), false},
      {"an empty type", row("<c r=\"A1\" t=\"\"><v>1</v></c>"), false},
      {"numbers: signs, exponents, long digit strings",
       row("<c r=\"A1\"><v>-1.5E-3</v></c><c r=\"B1\"><v>+7</v></c><c r=\"C1\"><v>12345678901234567890123</v></c>"
           "<c r=\"D1\"><v>0.1000000000000000055511151231257827</v></c><c r=\"E1\"><v>1e308</v></c>"
           "<c r=\"F1\"><v>2.2250738585072011e-308</v></c><c r=\"G1\"><v>.5</v></c><c r=\"H1\"><v>1e</v></c>"),
       true},
      {"values of 64 and 65 bytes",
       row("<c r=\"A1\" t=\"str\"><v>" + std::string(64, 'x') + "</v></c><c r=\"B1\" t=\"str\"><v>" +
           std::string(65, 'y') + "</v></c>"),
       false},
      {"empty values and cells", row("<c r=\"A1\"><v></v></c><c r=\"B1\"><v/></c><c r=\"C1\"></c><c r=\"D1\"/>"),
       true},
      {"blanks, tabs and single quotes where one blank stands as a rule",
       row("<c  r=\"A1\"><v>1</v></c><c\tr=\"B1\"><v>2</v></c><c r='C1'><v>3</v></c><c r=\"D1\" ><v>4</v></c>"
           "<c r=\"E1\"><v>5</v ></c><c r=\"F1\"><v>6</v></c ><c r=\"G1\"> <v>7</v></c>"),
       true},
      {"attributes the fast way leaves to the general scan",
       row("<c r=\"A1\" cm=\"1\"><v>1</v></c><c r=\"B1\" ph=\"1\" vm=\"1\"><v>2</v></c>"), true},
      {"rows: spans first, leading zeros", "<row spans=\"1:2\" r=\"0003\"><c r=\"A3\"><v>1</v></c></row>", true},
      {"rows: nine digits, blanks and a colon only", "<row  r=\"000000007\" spans=\" : \"><c r=\"A7\"/></row>", true},
      {"rows: ten digits", "<row r=\"1234567890\"><c r=\"A1\"><v>1</v></c></row>", false},
      {"rows: an empty number", "<row r=\"\" spans=\"1:1\"><c r=\"A1\"><v>1</v></c></row>", false},
      {"rows: spans of another form", "<row r=\"2\" spans=\"1-2\"><c r=\"A2\"><v>1</v></c></row>", false},
      {"rows: attributes after r and spans",
       "<row r=\"2\" spans=\"1:2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>1</v></c></row>", true},
      {"rows: no attributes, and empty", "<row><c r=\"A1\"><v>1</v></c></row><row r=\"2\" spans=\"1:1\"/>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto [dump, taken] = ReadSameBothWays(Book(SheetXml(c.Row)));
    // Only whether anything was taken is compared, which is exact for the cases of one row. The
    // last case has two rows, and there true means at least one of them.
    EXPECT_EQ(taken > 0, c.Taken);
  }
}

// Value is checked besides the comparison of the two reads, since a mistake that both ways share
// would leave them equal.
struct TInlineCase {
  const char* Name;
  std::string Cell;   // the c element of A1
  bool Taken;         // the fast way takes its row
  const char* Value;  // A1's value as dumped; nullptr: none (a blank)
};

TEST(ReadXLSXRawRows, InlineStringsReadAsTheModelReadsThem) {
  const auto inl = [](const std::string& AContent) {
    return "<c r=\"A1\" t=\"inlineStr\">" + AContent + "</c>";
  };
  // The expected texts fix the order of the steps. Layout blanks are trimmed before references are
  // decoded, so &#10; and &#32; at the ends stay. Escapes are decoded in one pass: _x005F_ gives
  // an underscore, which is not joined with the following x0041_ to make an "A". In the malformed
  // case &bogus; vanishes, a lone & stays, and &#1114112; gives "_", being 0x110000, one past the
  // last Unicode code point.
  const std::vector<TInlineCase> cases = {
      {"plain text", inl("<is><t>plain text</t></is>"), true, "plain text"},
      {"blanks kept by xml:space", inl("<is><t xml:space=\"preserve\">  two \n</t></is>"), true, "  two \n"},
      {"any xml:space value keeps them", inl("<is><t xml:space=\"default\"> x </t></is>"), true, " x "},
      {"blanks and line ends around the text are layout without it",
       inl("<is>\n  <t>\r\n   trimmed  inside \n </t>\n</is>"), true, "trimmed  inside"},
      {"a line end in the middle, written CR LF", inl("<is><t>a\r\nb\rc</t></is>"), true, "a\nb\nc"},
      {"the five entities", inl("<is><t>R&amp;D &lt;x&gt; &quot;q&quot; &apos;s</t></is>"), true,
       "R&D <x> \"q\" 's"},
      {"character references, escaped blanks at the ends are content",
       inl("<is><t>&#10;A&#x42;&#x1F600;&#32;</t></is>"), true, "\nAB\xF0\x9F\x98\x80 "},
      {"underscore escapes", inl("<is><t>_x000D_a_x000d_b_x005F_x0041_</t></is>"), true, "\ra\rb_x0041_"},
      {"malformed escapes and references",
       inl("<is><t>_x00G1_ _x12_ &bogus; & &#xZZ; &#1114112; _x0041</t></is>"), true,
       "_x00G1_ _x12_  & _ _ _x0041"},
      {"UTF-8, and bytes that are none", inl("<is><t>accent \xC3\xA9 \xFF end</t></is>"), true,
       "accent \xC3\xA9 \xEF\xBF\xBD end"},
      {"an empty is", inl("<is/>"), true, ""},
      {"is without a text", inl("<is></is>"), true, ""},
      {"an empty text element", inl("<is><t/></is>"), true, ""},
      {"a text element without text", inl("<is><t xml:space=\"preserve\"></t></is>"), true, ""},
      {"blanks inside the tags", inl("<is ><t xml:space = 'preserve' > a </t ></is >"), true, " a "},
      {"a value instead of is", inl("<v>42</v>"), true, "42"},
      {"neither value nor is", inl(""), true, nullptr},
      {"an empty element", "<c r=\"A1\" t=\"inlineStr\" s=\"2\"/>", true, nullptr},
      {"a style", "<c r=\"A1\" s=\"2\" t=\"inlineStr\"><is><t>0042</t></is></c>", true, "0042"},
      // The model's own reading for the rest.
      {"rich runs", inl("<is><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> plain</t></r></is>"),
       false, "bold plain"},
      {"text before runs", inl("<is><t>a</t><r><t>b</t></r></is>"), false, "ab"},
      {"phonetic runs",
       inl("<is><t>\xE6\xBC\xA2\xE5\xAD\x97</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x81\x8B\xE3\x82\x93</t></rPh>"
           "<phoneticPr fontId=\"0\" type=\"noConversion\"/></is>"),
       false, "\xE6\xBC\xA2\xE5\xAD\x97"},
      {"a CDATA section", inl("<is><t><![CDATA[ <b> ]]></t></is>"), false, " <b> "},
      {"a comment in the text", inl("<is><t>a<!-- c -->b</t></is>"), false, "ab"},
      {"two text elements", inl("<is><t>a</t><t>b</t></is>"), false, "b"},
      {"an attribute on is", inl("<is foo=\"1\"><t>a</t></is>"), false, "a"},
      {"another attribute on t", inl("<is><t foo=\"1\"> a </t></is>"), false, "a"},
      {"an escaped attribute value on t", inl("<is><t xml:space=\"&#112;reserve\"> a</t></is>"), false, " a"},
      {"a value and is", inl("<v>1</v><is><t>is wins</t></is>"), false, "is wins"},
      {"is after the value of another type", "<c r=\"A1\" t=\"str\"><v>v</v><is><t>x</t></is></c>", false, "v"},
      {"is in a shared-string cell", "<c r=\"A1\" t=\"s\"><is><t>x</t></is></c>", false, nullptr},
      {"text among the children of is", inl("<is>x<t>a</t></is>"), false, "a"},
      {"an extension after is", inl("<is><t>a</t></is><extLst/>"), false, "a"},
  };
  for (const TInlineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto [rawDump, taken] = ReadSameBothWays(Book(SheetXml("<row r=\"1\">" + c.Cell + "</row>")));
    // The sheet has a single row, so the count is 1 or 0 and can be compared exactly.
    EXPECT_EQ(taken, c.Taken ? 1 : 0);
    const std::string value = DumpedValue(rawDump, "0,0");
    // A null Value stands for a blank cell, which may be dumped with an empty value or not at all.
    // An expected "" is stricter: the cell must be there, with an empty text.
    if (c.Value)
      EXPECT_EQ(value, c.Value);
    else
      EXPECT_TRUE(value == "" || value == "(no cell)") << value;
  }
}

TEST(ReadXLSXRawRows, RowsMixingInlineStringsWithOtherCells) {
  // Inline strings beside shared strings, numbers and formulas whose cached
  // result is an inline string; with a prefix, and repeated texts that the
  // shared-string table holds once.
  const std::string ns = std::string("xmlns=\"") + kXlsxNs + "\"";
  // "same" stands in A1 and F1, and "ISRC" in D1 is already slot 0 of the table that Book
  // supplies. So the row tests a repeat of a text the reader added itself as well as one that came
  // with the package, and neither may get a second slot.
  const std::string row =
      "<c r=\"A1\" t=\"inlineStr\"><is><t>same</t></is></c><c r=\"B1\" t=\"s\"><v>2</v></c><c r=\"C1\"><v>3.5</v></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">ISRC</t></is></c>"
      "<c r=\"E1\" t=\"b\"><v>1</v></c><c r=\"F1\" t=\"inlineStr\" s=\"1\"><is><t>same</t></is></c>";
  // A2 could be taken alone, but the formulas after it send the row to the model. Its text
  // "before" is met before that is known, so giving up the row must not leave the shared-string
  // table other than the model makes it.
  const std::string formulaRow =
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>before</t></is></c>"
      "<c r=\"B2\" t=\"inlineStr\"><f>\"x\"&amp;\"y\"</f><is><t>xy</t></is></c>"
      "<c r=\"C2\" t=\"str\"><f>A2</f><v>before</v></c></row>";
  // In the mixed sheet rows 1 and 3 are taken and the formula row is not, hence 2. In the last
  // case two rows name the same attribute through two prefixes bound to one namespace; just one of
  // them is taken, yet both must keep their blanks as the model does.
  const struct {
    const char* Name;
    std::string Sheet;
    int64_t RawRows;
  } cases[] = {
      {"mixed rows, one with formulas",
       SheetXml("<row r=\"1\">" + row + "</row>" + formulaRow +
                "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>same</t></is></c><c r=\"B3\"><v>1</v></c></row>"),
       2},
      {"a prefix for the worksheet's namespace",
       SheetWithRoot("xmlns:x=\"" + std::string(kXlsxNs) + "\"", "x:",
                     "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>pre fixed</x:t></x:is></x:c>"
                     "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t/></x:is></x:c></x:row>"
                     // Children without the prefix are no children of the model's.
                     "<x:row r=\"2\"><x:c r=\"A2\" t=\"inlineStr\"><x:is><t>other</t></x:is></x:c></x:row>"),
       1},
      {"an xml prefix bound anew",
       SheetWithRoot(ns + " xmlns:y=\"http://www.w3.org/XML/1998/namespace\"", "",
                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t y:space=\"preserve\"> y </t></is></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> x </t></is></c></row>"),
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadSameBothWays(Book(c.Sheet)).second, c.RawRows);
  }
}

// Sheets of more inline texts than the row reader takes before it first
// estimates those to come (and makes room for them in the shared-string
// table): the table's order and every cell stay as the model makes them,
// whether the estimate is about right, far too high (the texts stop early)
// or made for texts that are mostly repeats. Among the texts: repeats near
// and far, texts equal but for case or a trailing blank, empty texts.
TEST(ReadXLSXRawRows, ManyInlineTextsAcrossTheEstimates) {
  const int64_t marks = TXLSXSheetDataReader::kFirstEstimate * 4 + 1000;  // past the first two estimates
  // xml:space="preserve" is on every text because column C differs from A only by a trailing
  // blank; without it the blank would be trimmed as layout and the two would be the same text.
  // AText goes in unescaped, so it must hold no markup characters.
  const auto cell = [](int64_t ARow, char ACol, const std::string& AText) {
    return "<c r=\"" + std::string(1, ACol) + std::to_string(ARow) + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" +
           AText + "</t></is></c>";
  };
  // For row 7 the cells are A "T10000007", B "t10000007", C "T10000007 " with its blank, D
  // "T10000002" (7 / 3 = 2, the text A had in row 2), E the same as A, F shared string 1 and G
  // "U7". In every hundredth row G is empty. Starting from 10000000 keeps the numbers at eight
  // digits.
  const auto textRow = [&](int64_t ARow, int64_t AFirst) {
    std::string row = "<row r=\"" + std::to_string(ARow) + "\">";
    const std::string t = "T" + std::to_string(10000000 + AFirst);
    row += cell(ARow, 'A', t) + cell(ARow, 'B', "t" + t.substr(1)) + cell(ARow, 'C', t + " ") +
           cell(ARow, 'D', "T" + std::to_string(10000000 + AFirst / 3)) + cell(ARow, 'E', t) +
           "<c r=\"F" + std::to_string(ARow) + "\" t=\"s\"><v>1</v></c>" +
           cell(ARow, 'G', ARow % 100 == 0 ? "" : "U" + std::to_string(ARow));
    return row + "</row>";
  };
  // The divisor is 5 although a row holds six inline texts, which leaves a margin past each mark.
  // The first case makes about 1.2 times marks texts. The second makes 1.2 times kFirstEstimate
  // plus some 600, just enough for one estimate to be made, and then 30000 rows without any text
  // prove it far too high.
  const struct {
    const char* Name;
    int64_t TextRows;    // rows of six inline texts, three or four of them new
    int64_t NumberRows;  // rows of numbers after them
  } cases[] = {
      {"texts all through the sheet", marks / 5, 0},
      {"texts in the first rows, numbers after", TXLSXSheetDataReader::kFirstEstimate / 5 + 100, 30000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string rows;
    for (int64_t r = 1; r <= c.TextRows; ++r) rows += textRow(r, r);
    // Row numbers go on from the text rows, so the sheet stays in ascending order without a gap.
    for (int64_t r = c.TextRows + 1; r <= c.TextRows + c.NumberRows; ++r)
      rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
              "</v></c><c r=\"B" + std::to_string(r) + "\"><v>1.5</v></c></row>";
    const auto [dump, taken] = ReadSameBothWays(Book(SheetXml(rows)));
    EXPECT_EQ(taken, c.TextRows + c.NumberRows);
    // Position "1,0" is B1, which differs from A1 only in the case of its first letter. The small
    // "t" shows that the two were not merged into one shared string.
    EXPECT_EQ(DumpedValue(dump, "1,0"), "t10000001");
  }
}

TEST(ReadXLSXRawRows, UnknownAttributeIsReportedOnce) {
  TXlsxBook book;
  // Set before the read, as the messages counted below are made during it.
  book.Errors.SetIgnoreXMLWarnings(false);
  std::string rows;
  for (int r = 1; r <= 500; ++r) rows += "<row r=\"" + std::to_string(r) + "\" dy=\"1\"><c r=\"A" + std::to_string(r) + "\"><v>1</v></c></row>";
  book.ReadBytes(Book(SheetXml(rows)));
  int reports = 0;
  // Adds one for each message that names the attribute, so a report per row would give 500 instead
  // of 1.
  for (int32_t i = 0; i < book.Messages.Count(); ++i) reports += U8(book.Messages.Strings(i)).find("dy") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // The unknown attribute must not cost the rows their fast way: all 500 are still taken.
  EXPECT_EQ(book.RawRowsTaken, 500);
}

TEST(ReadXLSXRawRows, RowsAcrossTheReadingWindow) {
  // Several MiB of rows: rows cut by the end of the reading window, one
  // row longer than what the fast way takes, and a part that ends inside a
  // row, read both ways.
  std::string rows;
  // The index is also moved inside the loop: after row 30000 the long row 30001 is appended and r
  // is set to it, so that the loop goes on with 30002 and no row number comes twice.
  for (int r = 1; r <= 60000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\" spans=\"1:3\"><c r=\"A" + n + "\" t=\"s\"><v>" + std::to_string(r % 4) +
            "</v></c><c r=\"B" + n + "\"><v>" + std::to_string(r * 0.25) + "</v></c><c r=\"C" + n + "\" s=\"2\"><v>" +
            n + "</v></c></row>";
    // Each of the 16384 cells takes at least 68 bytes, which makes this one row longer than 1 MiB.
    // The 36 digits added to each value are there for that length.
    if (r == 30000) {
      rows += "<row r=\"30001\">";
      // Longer than the reading window: the model reads it.
      for (int c = 0; c < 16384; ++c)
        rows += "<c r=\"" + ColLetters(c) + "30001\" s=\"2\"><v>" + std::to_string(c) +
                "123456789012345678901234567890123456</v></c>";
      rows += "</row>";
      r = 30001;
    }
  }
  const std::string sheet = SheetXml(rows);
  // Guards the test itself: were the rows ever made shorter, the sheet might no longer span
  // several reading windows and the checks below would prove little.
  ASSERT_GT(sheet.size(), size_t(4) << 20);
  const TRawRowsReads reads = ReadBothWays(Book(sheet));
  // Sizes first, then a plain true or false: a failing EXPECT_EQ on the vectors would print dumps
  // of a sheet with 60000 rows.
  ASSERT_EQ(reads.Raw.size(), reads.Model.size());
  EXPECT_TRUE(reads.Raw == reads.Model);
  EXPECT_EQ(reads.RawRowsTaken, 59999);  // all but the long row

  // Cut inside a row: both ways end with the same error.
  const std::string cut = sheet.substr(0, sheet.size() / 2);
  TXlsxBook raw, model;
  EXPECT_EQ(ReadOneWay(raw, Book(cut), true), ReadOneWay(model, Book(cut), false));
  // The line above would also hold if both ways read the cut sheet without complaint, so the error
  // itself is asked for here.
  EXPECT_EQ(ReadOneWay(raw, Book(cut), true).at(0).rfind("error", 0), 0u);
}

TEST(ReadXLSXRawRows, LongInlineStrings) {
  // Texts with escapes at their ends: one a cell holds, taken here; one
  // longer than a cell's text may be (the same error both ways); one longer
  // than the row the fast way takes, left to the model.
  const struct {
    size_t Length;
    int64_t RawRows;
    bool Error;
  } cases[] = {{40000, 1, false}, {70000, 0, true}, {300000, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    // The text begins with an escaped line end, which is content, and ends with an escaped tab and
    // a bare blank, which is layout because xml:space is missing. Both ends thus need work however
    // long the middle is.
    const std::string sheet = SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#10;" +
                                       std::string(c.Length, 'x') + "_x0009_ </t></is></c></row>");
    const TRawRowsReads reads = ReadBothWays(Book(sheet));
    ASSERT_EQ(reads.Raw.size(), reads.Model.size());
    EXPECT_TRUE(reads.Raw == reads.Model);
    ASSERT_FALSE(reads.Model.empty());
    // Compares whether the read failed with whether it should have: 40000 characters must load,
    // while 70000 and 300000 must end in an error.
    EXPECT_EQ(reads.Model[0].rfind("error", 0) == 0, c.Error) << reads.Model[0];
    // After an error the count is not looked at, so the RawRows of the two failing cases are never
    // compared.
    if (!c.Error) {
      EXPECT_EQ(reads.RawRowsTaken, c.RawRows);
    }
  }
}

TEST(ReadXLSXRawRows, MalformedRowsFailAsTheModelFails) {
  // The places in this list matter, as the loop below exempts the sheets at 0, 6 and the end by
  // index. A new malformed sheet belongs between index 6 and the last one, and the last must stay
  // well formed. A "<" is treated by where it stands: inside an attribute value (index 0) it
  // passes, in the text of an inline string it ends the read.
  const std::vector<std::string> sheets = {
      SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A<2\"><v>1</v></c></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></rows>"),
      SheetXml("<row r=\"1\"><c r=\"A1\" r2><v>1</v></c></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"),
      SheetXml("<row r=\"1\" r=\"2\"><c r=\"A1\" t=\"s\" t=\"n\"><v>1</v></c></row>"),
      // Inline strings cut short or crossed.
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</is></t></c></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></c></is></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row><row r=\"2\"><c r=\"A2\" "
               "t=\"inlineStr\"><is><t>never ends"),
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a<b</t></is></c></row>"),
      SheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>"),
  };
  for (size_t i = 0; i < sheets.size(); ++i) {
    SCOPED_TRACE(i);
    const TRawRowsReads reads = ReadBothWays(Book(sheets[i]));
    // Equality is asked of every sheet, the exempted ones included: whatever the model makes of
    // the input, cells or an error, the fast way must give the same lines.
    EXPECT_EQ(reads.Raw, reads.Model);
    // A '<' in a value and repeated attributes (which XML forbids) the
    // tokenizer lets pass (and the well-formed last one); the rest end the
    // read.
    if (i != 0 && i != 6 && i + 1 < sheets.size()) {
      // at(0) throws on an empty dump, so a read that left neither cells nor an error fails the
      // test too.
      EXPECT_EQ(reads.Model.at(0).rfind("error", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace xls::test
