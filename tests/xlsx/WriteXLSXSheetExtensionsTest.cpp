// A sheet's extension list (sparklines, newer conditional formats and
// validations) goes through a read -> write copy: each extension that the
// copy can hold soundly comes back with the same content, standing on its
// own where the document element declared its prefixes, and a conditional
// format rule stays tied to its newer form. What names by relationship id
// a part that is not written back (a slicer whose part the package lacks)
// or uses a prefix declared nowhere is left out with a warning instead of
// written broken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WriteXLSXTestSupport.h"

namespace xls::test::sheet_extensions_test {
namespace {

const std::string kX14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
const std::string kXm = "http://schemas.microsoft.com/office/excel/2006/main";

// One sheet whose document element adds ARootNs and whose element ends with
// ATail.
std::string Package(const std::string& ARootNs, const std::string& ABeforeTail, const std::string& ATail) {
  return ZipOf({
      {"[Content_Types].xml", ContentTypesXml(OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                                              OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml"))},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"A"})},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\" " + ARootNs +
           "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A2\"><v>2</v></c></row></sheetData>" +
           ABeforeTail + "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>" +
           ATail + "</worksheet>"},
  });
}

const std::string kSparklines =
    "<ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\"><x14:sparklineGroups><x14:sparklineGroup "
    "displayEmptyCellsAs=\"gap\"><x14:colorSeries rgb=\"FF376092\"/><x14:sparklines><x14:sparkline>"
    "<xm:f>A!A1:A2</xm:f><xm:sqref>B1</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>"
    "</x14:sparklineGroups></ext>";
const std::string kSlicers =
    "<ext uri=\"{A8765BA9-456A-4dab-B4F3-ACF838C121DE}\"><x14:slicerList><x14:slicer r:id=\"rId7\"/>"
    "</x14:slicerList></ext>";
const std::string kUndeclared = "<ext uri=\"{00000000-0000-0000-0000-000000000001}\"><zz:thing zz:a=\"1\"/></ext>";
const std::string kDataBarRule =
    "<conditionalFormatting sqref=\"A1:A2\"><cfRule type=\"dataBar\" priority=\"1\"><dataBar><cfvo type=\"min\"/>"
    "<cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" "
    "xmlns:x14=\"" + kX14 + "\"><x14:id>{11111111-2222-3333-4444-555555555555}</x14:id></ext></extLst></cfRule>"
    "</conditionalFormatting>";
const std::string kDataBarExt =
    "<ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings><x14:conditionalFormatting>"
    "<x14:cfRule type=\"dataBar\" id=\"{11111111-2222-3333-4444-555555555555}\"><x14:dataBar minLength=\"0\" "
    "maxLength=\"100\"><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/></x14:dataBar></x14:cfRule>"
    "<xm:sqref>A1:A2</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext>";

struct TCopy {
  std::string Sheet;     // the copy's sheet part, without its line breaks
  std::string Second;    // the copy read and written again
  std::string Messages;  // the warnings of the read
  std::vector<std::string> Faults;
};

TCopy ReadAndWrite(const std::string& APackage, const std::string& ATag) {
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(APackage);
  TXlsxWriteBook again;
  TCopy copy{ZipMember(bytes, "xl/worksheets/sheet1.xml"), "", U8(book.Messages.Text()), {}};
  copy.Second = ZipMember(again.ReadAndWrite(bytes), "xl/worksheets/sheet1.xml");
  std::erase_if(copy.Sheet, [](char c) { return c == '\n' || c == '\r'; });
  if (HaveXmllint()) copy.Faults = XmllintFaults(bytes, ATag);
  return copy;
}

TEST(WriteXLSXSheetExtensions, EachExtensionComesBackOrIsLeftOutWithAWarning) {
  struct TCase {
    const char* Name;
    std::string RootNs, BeforeTail, Tail;
    std::vector<std::string> Present;  // texts the copy's sheet holds
    std::vector<std::string> Absent;   // texts it does not
    const char* Warning;               // part of a warning of the read, or ""
  };
  const std::string rootNs = "xmlns:x14=\"" + kX14 + "\" xmlns:xm=\"" + kXm + "\"";
  const TCase cases[] = {
      // The prefixes only the document element declares go with the
      // extension, which the copy's document element does not declare.
      {"sparklines declared on the document element",
       rootNs,
       "",
       "<extLst>" + kSparklines + "</extLst>",
       {"<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" xmlns:x14=\"" + kX14 + "\" xmlns:xm=\"" + kXm,
        "<xm:f>A!A1:A2</xm:f><xm:sqref>B1</xm:sqref>", "<x14:colorSeries rgb=\"FF376092\"/>"},
       {},
       ""},
      // Slicers name their parts by relationship id; this sheet has no
      // relationship rId7, so no part is written under it. The other
      // extensions stay.
      {"slicers beside sparklines",
       rootNs,
       "",
       "<extLst>" + kSlicers + kSparklines + "</extLst>",
       {"<x14:sparklineGroups>"},
       {"slicerList", "rId7"},
       "names the relationship rId7, which no part written back has"},
      {"only slicers", rootNs, "", "<extLst>" + kSlicers + "</extLst>", {}, {"extLst", "slicer"}, "it is left out"},
      {"a prefix declared nowhere",
       rootNs,
       "",
       "<extLst>" + kUndeclared + kSparklines + "</extLst>",
       {"<x14:sparklineGroups>"},
       {"zz:"},
       "\"zz\""},
      // The rule keeps the id that ties it to its newer form.
      {"a data bar tied to its newer form",
       rootNs,
       kDataBarRule,
       "<extLst>" + kDataBarExt + "</extLst>",
       {"</dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" xmlns:x14=\"" + kX14 +
            "\"><x14:id>{11111111-2222-3333-4444-555555555555}</x14:id></ext></extLst></cfRule>",
        "<x14:cfRule type=\"dataBar\" id=\"{11111111-2222-3333-4444-555555555555}\">"},
       {},
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCopy copy = ReadAndWrite(Package(c.RootNs, c.BeforeTail, c.Tail), "sheet_extensions");
    for (const std::string& text : c.Present) EXPECT_NE(copy.Sheet.find(text), std::string::npos) << text << "\n" << copy.Sheet;
    for (const std::string& text : c.Absent) EXPECT_EQ(copy.Sheet.find(text), std::string::npos) << text;
    if (*c.Warning) {
      EXPECT_NE(copy.Messages.find(c.Warning), std::string::npos) << copy.Messages;
    } else {
      EXPECT_EQ(copy.Messages, "");
    }
    EXPECT_EQ(copy.Faults, std::vector<std::string>{});
    // A copy of the copy is the same.
    std::string second = copy.Second;
    std::erase_if(second, [](char ch) { return ch == '\n' || ch == '\r'; });
    EXPECT_EQ(second, copy.Sheet);
  }
}

// Corpus workbooks with sparklines and newer conditional formats: every
// extension of each sheet, and every rule's tie to its newer form, is in the
// copy with the same content as in the original, as lxml sees them in
// canonical form (namespaces resolved, wherever they were declared; blanks
// between elements aside).
TEST(WriteXLSXSheetExtensions, CorpusExtensionsComeBackAsLxmlSeesThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const char* const files[] = {"phpspreadsheet/32readwriteDonutChartMultiseries1.xlsx",
                               "poi/NewStyleConditionalFormattings.xlsx", "openpyxl/conditional-formatting.xlsx"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    const std::filesystem::path source = CorpusDir() / name;
    TXlsxWriteBook book;
    const std::filesystem::path copy = MakeTempDir("sheet_extensions_corpus") / "copy.xlsx";
    WriteFileBytes(copy, book.ReadAndWrite(ReadFileBytes(source)));
    const TCommandResult r = RunPython(R"(
import sys, zipfile, re
from lxml import etree
MAIN = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
def extensions(path):
    z = zipfile.ZipFile(path)
    out = {}
    for name in sorted(n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml$', n)):
        # Blanks between elements are layout.
        root = etree.fromstring(z.read(name), etree.XMLParser(remove_blank_text=True))
        exts = [etree.tostring(e, method='c14n', exclusive=True)
                for e in root.findall(MAIN + 'extLst/' + MAIN + 'ext')]
        ties = [etree.tostring(e, method='c14n', exclusive=True)
                for e in root.iter(MAIN + 'cfRule') for e in e.findall(MAIN + 'extLst/' + MAIN + 'ext')]
        out[name] = (exts, ties)
    return out
a, b = extensions(sys.argv[1]), extensions(sys.argv[2])
held = sum(len(v[0]) + len(v[1]) for v in a.values())
print('extensions', held)
for name in a:
    if a[name] != b.get(name):
        print('differs', name)
)",
                                       {source.string(), copy.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    EXPECT_EQ(r.Output.find("differs"), std::string::npos) << r.Output;
    EXPECT_EQ(r.Output.find("extensions 0"), std::string::npos) << "the file holds no extension: " << r.Output;
  }
}

}  // namespace
}  // namespace xls::test::sheet_extensions_test
