// The wbtool program against ../shared/tools/cellsdump on workbooks written
// by python3-xlwt: the same lines for values of every kind (numbers that
// Python prints in every form, texts with characters that are escaped,
// Booleans, errors, formulas as their cached values) and, with --formats,
// for fonts and number formats; its command line (errors, --help); and the
// copy command, in the format the copy's extension names. And wbtool on packages written by python3-openpyxl, some with
// parts that other readers rarely write.

#include <gtest/gtest.h>

#include <algorithm>

#include "ApiTestSupport.h"
#include "tests/xlsx/UnusualPartsTestSupport.h"
#include "tests/xlsx/WriteXLSXTestSupport.h"

namespace xls {
namespace {

using namespace test;

class TWbtool : public ::testing::Test {
protected:
  void SetUp() override {
    XLS_REQUIRE_PYTHON_MODULE("xlwt");
    XLS_REQUIRE_PYTHON_MODULE("xlrd");
    Dir = MakeTempDir("api_wbtool");
    Book = Dir / "values.xls";
    WriteXlwtBook(Book,
                  "ws = wb.add_sheet('Values')\n"
                  "nums = [0.0, -0.0, 1.0, 0.1, 1e16, 1e15, 123456789012345678.0, 1e-5, 0.0001, -2.5e-7, 5e-324,\n"
                  "        1.7976931348623157e308, 3700123456789, -42, 2**53 + 2, 1/3.0]\n"
                  "for i, v in enumerate(nums): ws.write(i, 0, v)\n"
                  "texts = ['plain', 'tab\\there', 'line\\nbreak', 'back\\\\slash', 'cr\\rlf', '', 'accents \\u00e9\\u00e8 \\u4e2d']\n"
                  "for i, t in enumerate(texts): ws.write(i, 1, t)\n"
                  "ws.write(0, 2, True)\nws.write(1, 2, False)\n"
                  "for i, e in enumerate([0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A]):\n"
                  "    ws.row(i).set_cell_error(3, e)\n"
                  "ws.write(0, 4, xlwt.Formula('A3*2'))\n"
                  "ws2 = wb.add_sheet('Tab\\u00e9')\n"
                  "ws2.write(3, 5, 'F4')\n"
                  "st = xlwt.easyxf('font: name Courier New, height 260, bold on, italic on, colour red; align: horiz center',\n"
                  "                 num_format_str='0.00%')\n"
                  "ws2.write(0, 0, 0.25, st)\n"
                  "ws2.write(1, 1, 'x', xlwt.easyxf('font: colour blue'))\n"
                  "ws2.write(2, 2, 45000, xlwt.easyxf(num_format_str='yyyy-mm-dd'))\n"
                  "ws2.write(5, 5, None, xlwt.easyxf('font: bold on'))\n");
  }
  std::filesystem::path Dir, Book;
};

TEST_F(TWbtool, CellsPrintsWhatCellsdumpPrints) {
  XLS_REQUIRE_SHARED_TOOLS();
  const TCommandResult ours = Wbtool({"cells", Book.string()});
  ASSERT_EQ(ours.ExitCode, 0);
  const std::vector<std::string> oracle = CellsDumpLines(Book, false);
  ASSERT_FALSE(oracle.empty());
  EXPECT_EQ(SplitLines(ours.Output), oracle);
}

TEST_F(TWbtool, FormatsPrintWhatCellsdumpPrints) {
  XLS_REQUIRE_SHARED_TOOLS();
  const TCommandResult ours = Wbtool({"cells", "--formats", Book.string()});
  ASSERT_EQ(ours.ExitCode, 0);
  const std::vector<std::string> lines = SplitLines(ours.Output);
  EXPECT_EQ(lines, CellsDumpLines(Book, true));
  // The styled blank cell is listed with the formats only.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "1\tTab\xc3\xa9\tF6\t-\t\tfont=Arial,10,B,auto\tnumfmt=General"),
            lines.end());
}

TEST_F(TWbtool, CommandLineErrors) {
  EXPECT_EQ(Wbtool({}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"cells"}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"cells", "a.xls", "b.xls"}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"copy", Book.string()}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"copy", Book.string(), (Dir / "o.xls").string(), "--set", "Nowhere!A1=1"}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"copy", Book.string(), (Dir / "o.xls").string(), "--red", "Values!1A"}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"copy", Book.string(), (Dir / "o.xls").string(), "--bold", "Values!A1"}).ExitCode, 2);
  const TCommandResult missing = Wbtool({"cells", (Dir / "missing.xls").string()}, true);
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Output.find("wbtool: "), std::string::npos);
  WriteFileBytes(Dir / "rtf.xlsx", "{\\rtf1 x}");
  const TCommandResult rtf = Wbtool({"cells", (Dir / "rtf.xlsx").string()}, true);
  EXPECT_EQ(rtf.ExitCode, 1);
  EXPECT_EQ(rtf.Output, "wbtool: XLSX File read error.\n");
  EXPECT_FALSE(std::filesystem::exists(Dir / "o.xls"));
}

// Runs wbtool copy, which must succeed.
#define XLS_COPY(AArgs)                                                                           \
  do {                                                                                            \
    const TCommandResult copied = Wbtool(AArgs, true);                                            \
    ASSERT_EQ(copied.ExitCode, 0) << copied.Output;                                               \
  } while (0)

TEST_F(TWbtool, CopyChangesExactlyTheCellsItIsTold) {
  XLS_REQUIRE_SHARED_TOOLS();
  const std::filesystem::path out = Dir / "copy.xls";
  XLS_COPY((std::vector<std::string>{"copy", Book.string(), out.string(), "--set", "Values!A1=1234567",
                                             "--set", "Values!B2=text=with=signs", "--set", "'Tab\xc3\xa9'!H9=-3",
                                             "--red", "Values!B1"}));
  std::vector<std::string> before = CellsDumpLines(Book, true);
  std::vector<std::string> after = CellsDumpLines(out, true);
  auto without = [](std::vector<std::string> ALines, const std::vector<std::string>& ACells) {
    std::erase_if(ALines, [&](const std::string& ALine) {
      for (const std::string& c : ACells)
        if (ALine.find(c) != std::string::npos) return true;
      return false;
    });
    return ALines;
  };
  const std::vector<std::string> changed = {"\tValues\tA1\t", "\tValues\tB2\t", "\tValues\tB1\t", "\tH9\t"};
  EXPECT_EQ(without(before, changed), without(after, changed));
  auto line = [&](const std::string& ACell) {
    for (const std::string& l : after)
      if (l.find(ACell) != std::string::npos) return l;
    return std::string();
  };
  EXPECT_NE(line("\tValues\tA1\t").find("\tn\t1234567.0\t"), std::string::npos);
  EXPECT_NE(line("\tValues\tB2\t").find("\ts\ttext=with=signs\t"), std::string::npos);
  EXPECT_NE(line("\tH9\t").find("\tn\t-3.0\t"), std::string::npos);
  EXPECT_NE(line("\tValues\tB1\t").find(",#FF0000\t"), std::string::npos);
}

// The copy is written in the format OUT's extension names, whatever IN
// was: .xls (any case) a compound file that xlrd reads as IN, .xlsx and
// .xlsm a package that openpyxl reads with the same cells (the formula as
// its text). A package is not made an .xls workbook, and an extension that
// names no format is refused; either way nothing is written.
TEST_F(TWbtool, CopyWritesTheFormatItsExtensionNames) {
  XLS_REQUIRE_SHARED_TOOLS();
  const auto magic = [](const std::filesystem::path& AFile) { return ReadFileBytes(AFile).substr(0, 4); };
  const std::string compound("\xD0\xCF\x11\xE0", 4), zip("PK\x03\x04", 4);
  std::vector<std::string> values = CellsDumpLines(Book, false);
  ASSERT_FALSE(values.empty());
  const struct {
    const char* Name;
    bool Package;
  } copies[] = {
      {"copy.xlsx", true}, {"copy.xlsm", true}, {"copy.XLSX", true}, {"copy.XLS", false}, {"copy.xls", false}};
  for (const auto& c : copies) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path out = Dir / c.Name;
    XLS_COPY((std::vector<std::string>{"copy", Book.string(), out.string()}));
    EXPECT_EQ(magic(out), c.Package ? zip : compound);
    std::vector<std::string> expected = values;
    if (c.Package)  // the formula's cell
      for (std::string& line : expected)
        if (line.starts_with("0\tValues\tE1\t")) line = "0\tValues\tE1\tf\t=A3*2";
    // The oracles go by the extension.
    const std::filesystem::path read = Dir / (c.Package ? "read.xlsx" : "read.xls");
    std::filesystem::copy_file(out, read, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(CellsDumpLines(read, false), expected);
  }

  const TCommandResult refused = Wbtool({"copy", (Dir / "copy.xlsx").string(), (Dir / "back.xls").string()}, true);
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Output,
            "wbtool: " + (Dir / "copy.xlsx").string() + " is a package workbook; it is not written as .xls\n");
  EXPECT_FALSE(std::filesystem::exists(Dir / "back.xls"));
  for (const char* name : {"copy.ods", "copy", "copy.xls.bak", "copy.xlsb"}) {
    SCOPED_TRACE(name);
    const TCommandResult wrong = Wbtool({"copy", Book.string(), (Dir / name).string()}, true);
    EXPECT_EQ(wrong.ExitCode, 2);
    EXPECT_EQ(wrong.Output, "wbtool: " + (Dir / name).string() +
                                ": the copy's extension must name its format: .xls, .xlsx or .xlsm\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / name));
  }
}

// --help, alone or after a command, prints the usage to stdout and
// succeeds; a command line that is wrong prints it to stderr and fails.
TEST(WbtoolCommandLine, HelpOnStdoutUsageErrorsOnStderr) {
  const TCommandResult help = Wbtool({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  ASSERT_EQ(help.Output.rfind("usage: wbtool cells", 0), 0u) << help.Output;
  EXPECT_NE(help.Output.find("wbtool copy [--password P] IN OUT"), std::string::npos);
  for (const char* command : {"cells", "calc", "copy", "objects", "charts", "vba"}) {
    SCOPED_TRACE(command);
    const TCommandResult r = Wbtool({command, "--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, help.Output);
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"help"},
           {"--bogus"},
           {"bogus", "--help"},
           {"--help", "cells"},
           {"calc"},
           {"cells", "--bogus"},
           {"objects", "--source"},
           {"charts"},
           {"charts", "a.xlsx", "b.xlsx"},
           {"vba", "--source"},
           {"copy", "--bogus", "in.xls", "out.xls"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    const TCommandResult r = Wbtool(args);
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Output, "");
    EXPECT_EQ(Wbtool(args, true).Output, help.Output);
  }
}

// A package: formulas print as "f" with their text, the cells of an array
// formula after the first as the values the package holds for them, and
// chart sheets are no worksheets (the sheet after one keeps its index
// among worksheets). openpyxl writes the package; the array's second cell
// and cached value are put into the sheet part afterwards.
TEST(WbtoolPackages, CellsPrintWhatCellsdumpPrints) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_wbtool_xlsx");
  const std::filesystem::path plain = dir / "plain.xlsx", charts = dir / "charts.xlsx";
  const TCommandResult made = RunPython(
      "import re, sys, zipfile, openpyxl\n"
      "def book(chart):\n"
      "    wb = openpyxl.Workbook()\n"
      "    ws = wb.active\n    ws.title = 'Data'\n"
      "    ws['B1'] = 1\n    ws['B2'] = 2\n    ws['C1'] = 3\n    ws['C2'] = 4\n"
      "    ws['A1'] = '=B1:B2*C1:C2'\n"
      "    ws.formula_attributes['A1'] = {'t': 'array', 'ref': 'A1:A2'}\n"
      "    ws['D1'] = '=SUM(B1:C2)&\"\\t\"'\n    ws['E1'] = 'tab\\there'\n    ws['E3'] = 2.5e-07\n"
      "    if chart: wb.create_chartsheet('Chart')\n"
      "    wb.create_sheet('Last')['A1'] = True\n"
      "    return wb\n"
      "book(False).save(sys.argv[1])\n"
      "book(True).save(sys.argv[2])\n"
      "src = zipfile.ZipFile(sys.argv[1])\n"
      "parts = {i.filename: src.read(i.filename) for i in src.infolist()}\n"
      "src.close()\n"
      "sheet = parts['xl/worksheets/sheet1.xml'].decode()\n"
      "sheet = re.sub(r'(<c r=\"A1\"[^>]*>\\s*<f[^>]*>[^<]*</f>)(<v\\s*/>|<v>[^<]*</v>)?', r'\\1<v>3</v>', sheet)\n"
      "sheet = re.sub(r'(<row r=\"2\"[^>]*>)', r'\\1<c r=\"A2\"><v>8</v></c>', sheet)\n"
      "parts['xl/worksheets/sheet1.xml'] = sheet.encode()\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as dst:\n"
      "    for name, data in parts.items(): dst.writestr(name, data)\n",
      {plain.string(), charts.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  const std::vector<std::string> expected = {
      "0\tData\tA1\tf\t=B1:B2*C1:C2",       "0\tData\tB1\tn\t1.0",
      "0\tData\tC1\tn\t3.0",                "0\tData\tD1\tf\t=SUM(B1:C2)&\"\\t\"",
      "0\tData\tE1\ts\ttab\\there",          "0\tData\tA2\tn\t8.0",
      "0\tData\tB2\tn\t2.0",                "0\tData\tC2\tn\t4.0",
      "0\tData\tE3\tn\t2.5e-07",            "1\tLast\tA1\tb\tTRUE"};
  const TCommandResult ours = Wbtool({"cells", plain.string()});
  ASSERT_EQ(ours.ExitCode, 0);
  EXPECT_EQ(SplitLines(ours.Output), expected);
  EXPECT_EQ(CellsDumpLines(plain, false), expected);
  // (openpyxl cannot read back a chart sheet without a chart.)
  const TCommandResult withChart = Wbtool({"cells", charts.string()});
  ASSERT_EQ(withChart.ExitCode, 0);
  std::vector<std::string> chartExpected = expected;
  chartExpected[5] = "0\tData\tB2\tn\t2.0";
  chartExpected.erase(chartExpected.begin() + 6);
  EXPECT_EQ(SplitLines(withChart.Output), chartExpected);
}

// Packages with parts other readers rarely write (tests/oracles/
// unusual_parts.py): a legacy VML drawing that is no well-formed XML, and a
// dialog sheet and an XLM macro sheet between a chart sheet and a
// worksheet. wbtool prints their cells as cellsdump does (openpyxl reads a
// macro sheet's formulas as cells of a worksheet; the facade keeps the
// sheet unread, so those lines are left out) and copies them with those
// parts kept: the VML drawing byte for byte, the other sheets in their
// places with their parts, relationship types and content types.
TEST(WbtoolPackages, UnusualPartsAreReadAndCopied) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("api_wbtool_unusual");
  for (const auto& [kind, variant] : std::vector<std::pair<std::string, std::string>>{{"vml", "lenient"},
                                                                                      {"kinds", ""}}) {
    SCOPED_TRACE(kind);
    const std::filesystem::path source = dir / (kind + ".xlsx"), copy = dir / (kind + "-copy.xlsx");
    MakeUnusualPackage(source, kind, variant);
    std::vector<std::string> cells = CellsDumpLines(source, false);
    ASSERT_FALSE(cells.empty());
    std::erase_if(cells, [](const std::string& ALine) { return ALine.find("\tMacro1\t") != std::string::npos; });
    const TCommandResult ours = Wbtool({"cells", source.string()});
    ASSERT_EQ(ours.ExitCode, 0);
    EXPECT_EQ(SplitLines(ours.Output), cells);

    const TCommandResult copied = Wbtool({"copy", source.string(), copy.string()}, true);
    ASSERT_EQ(copied.ExitCode, 0) << copied.Output;
    EXPECT_EQ(UnusualPartFacts(copy), UnusualPartFacts(source));
    EXPECT_EQ(CellsDumpLines(copy, false), CellsDumpLines(source, false));
  }
}

// wbtool objects on the drawing fixtures: the controls with the kinds and
// linked cells LibreOffice gave them, the notes as xlrd reads them, the
// pictures with the bytes an independent reader takes out of the drawing
// group. Notes and controls stand at their cells, pictures at their anchors.
TEST(WbtoolObjects, ListsControlsNotesAndPictures) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path fixtures = SourceDir() / "tests" / "fixtures" / "drawings";
  const TCommandResult controls = Wbtool({"objects", (fixtures / "controls.xls").string()});
  ASSERT_EQ(controls.ExitCode, 0);
  EXPECT_EQ(SplitLines(controls.Output),
            (std::vector<std::string>{"0\tcontrol\tC2\tlistbox\tC1", "0\tcontrol\tC7\tdropdown\tC2",
                                      "0\tcontrol\tC9\tscrollbar\tC3", "0\tcontrol\tC12\tcheckbox\tC4",
                                      "0\tcontrol\tC14\toptionbutton\t", "0\tcontrol\tC16\tbutton\t"}));

  const std::filesystem::path book = fixtures / "notes_pictures.xls";
  const TCommandResult objects = Wbtool({"objects", book.string()});
  ASSERT_EQ(objects.ExitCode, 0);
  std::vector<std::string> notes, pictures;
  for (const std::string& line : SplitLines(objects.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() == 5 && f[1] == "note") notes.push_back(f[0] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4]);
    if (f.size() == 6 && f[1] == "picture") pictures.push_back(f[4] + "\t" + f[5]);
  }
  std::vector<std::string> xlrdNotes;
  for (const std::string& line : SplitLines(RunOracle("xlrd_notes.py", {book.string()}).Output)) {
    const std::vector<std::string> f = SplitTabs(line);  // sheet, cell, author, shown, text
    if (f.size() == 5) xlrdNotes.push_back(f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[4]);
  }
  std::sort(notes.begin(), notes.end());
  std::sort(xlrdNotes.begin(), xlrdNotes.end());
  EXPECT_EQ(notes, xlrdNotes);
  ASSERT_EQ(notes.size(), 4u);

  const std::filesystem::path dir = MakeTempDir("api_wbtool_objects");
  ASSERT_EQ(RunOracle("escher_group_pictures.py", {dir.string(), book.string()}).ExitCode, 0);
  const TCommandResult sums = RunPython(
      "import hashlib, os, sys\n"
      "for n in sorted(os.listdir(sys.argv[1])):\n"
      "    b = open(os.path.join(sys.argv[1], n), 'rb').read()\n"
      "    print('%d\\t%s' % (len(b), hashlib.md5(b).hexdigest()))\n",
      {dir.string()});
  std::vector<std::string> independent = SplitLines(sums.Output);
  std::erase(independent, std::string());
  std::sort(pictures.begin(), pictures.end());
  std::sort(independent.begin(), independent.end());
  EXPECT_EQ(pictures, independent);
  EXPECT_EQ(pictures.size(), 2u);

  // Not an .xls workbook, or no file at all.
  EXPECT_EQ(Wbtool({"objects"}).ExitCode, 2);
  EXPECT_EQ(Wbtool({"objects", (dir / "missing.xls").string()}).ExitCode, 1);
}

// Drawings as desktop programs write them (make_wrapped_drawings.py): anchors
// wrapped in alternate content (a form control's shape with an empty
// fallback, a picture with a choice and a fallback), among other anchors
// and alone in a drawing, and a picture whose shape properties have no
// transform. wbtool lists every object the XML holds (package_objects.py),
// and its copy keeps each drawing part with its children in their order,
// each block of alternate content as it was read, every relationship id
// leading to the same bytes; openpyxl and LibreOffice find in the copy the
// pictures and shapes they find in the source.
TEST(WbtoolObjects, WrappedAnchorsAndPicturesWithoutATransformAreCopied) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("PIL");
  const std::filesystem::path dir = MakeTempDir("api_wbtool_wrapped");
  const std::filesystem::path source = dir / "wrapped.xlsx", copy = dir / "copy.xlsx";
  const TCommandResult made = RunOracle("make_wrapped_drawings.py", {source.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;

  const TCommandResult xml = RunOracle("package_objects.py", {source.string()});
  ASSERT_EQ(xml.ExitCode, 0) << xml.Output;
  std::vector<std::string> kinds;  // sheet, kind and cell of what the XML holds
  for (const std::string& line : SplitLines(xml.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() >= 3) kinds.push_back(f[0] + " " + f[1] + " " + f[2]);
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"0 picture B2", "0 shape D2", "0 picture F2", "0 shape H2",
                                             "1 shape B2", "1 picture D2", "2 picture B2", "2 picture D2"}));
  EXPECT_EQ(Wbtool({"objects", source.string()}, true).Output, xml.Output);

  const TCommandResult copied = Wbtool({"copy", source.string(), copy.string()}, true);
  ASSERT_EQ(copied.ExitCode, 0) << copied.Output;
  EXPECT_EQ(copied.Output, "");
  EXPECT_EQ(Wbtool({"objects", copy.string()}, true).Output, xml.Output);

  const auto view = [](const std::string& AScript, const std::vector<std::string>& AArgs) {
    const TCommandResult r = RunOracle(AScript, AArgs);
    EXPECT_EQ(r.ExitCode, 0) << AScript << ":\n" << r.Output;
    return r.Output;
  };
  // The children of each drawing, alternate content by its branches and
  // the digest of its infoset.
  const std::string children = view("make_wrapped_drawings.py", {"--list", source.string()});
  EXPECT_EQ(CountOf(children, "\tAlternateContent\t"), 4) << children;
  EXPECT_NE(children.find("Form\t0\tAlternateContent\tChoice(a14): twoCellAnchor B2 sp | Fallback:\t"),
            std::string::npos)
      << children;
  EXPECT_NE(children.find("Form\t1\tAlternateContent\tChoice(a14): twoCellAnchor D2 pic | "
                          "Fallback: twoCellAnchor D2 pic\t"),
            std::string::npos)
      << children;
  EXPECT_EQ(view("make_wrapped_drawings.py", {"--list", copy.string()}), children);
  // What each relationship id of the drawings leads to, choices' and
  // fallbacks' too.
  const std::string links = view("xlsx_drawing_parts.py", {source.string()});
  EXPECT_EQ(CountOf(links, "\tAlternateContent\t-\tembed\timage:"), 4) << links;
  EXPECT_EQ(view("xlsx_drawing_parts.py", {copy.string()}), links);
  EXPECT_EQ(view("xlsx_package_check.py", {copy.string()}), "");
  EXPECT_EQ(view("openpyxl_pictures.py", {copy.string()}), view("openpyxl_pictures.py", {source.string()}));

  XLS_REQUIRE_LIBREOFFICE();
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({source.string(), copy.string()}, "ods", dir / "ods", 300));
  const std::string shown = view("lo_drawing_facts.py", {"--cells", (dir / "ods" / "wrapped.ods").string()});
  EXPECT_EQ(CountOf(shown, "\tpicture\t"), 5) << shown;
  EXPECT_EQ(view("lo_drawing_facts.py", {"--cells", (dir / "ods" / "copy.ods").string()}), shown);
}

}  // namespace
}  // namespace xls
