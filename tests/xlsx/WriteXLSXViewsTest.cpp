// Pivot selections of sheet views and the printer settings of custom views
// through the writer: a pivot selection made in the model writes the fields
// it holds and no others (0 is the first field, not the absence of one),
// and printer settings named by an id that leads to no printer settings
// part are left out with a warning instead of failing the read.

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

// The first element named ATag, start to end, of a part's text.
std::string ElementOf(const std::string& AXml, const std::string& ATag) {
  const size_t begin = AXml.find("<" + ATag);
  const size_t end = AXml.find("</" + ATag + ">", begin);
  if (begin == std::string::npos || end == std::string::npos) return "";
  return AXml.substr(begin, end + ATag.size() + 3 - begin);
}

TEST(WriteXLSXViews, PivotSelectionWritesTheFieldsItHolds) {
  TXlsxWriteBook book;
  TXc12DataWorksheet& sheet = book.AddSheet(u"S");
  if (sheet.SheetViews().Count() == 0) sheet.SheetViews().Add();
  TXc12PivotSelection& selection = *sheet.SheetViews().Items(0)->PivotSelection().Add();
  selection.SetRId(u"rId1");  // the sheet has no pivot table: not written
  TXc12PivotArea& area = selection.PivotArea();
  area.SetFieldPosition(0);
  area.SetDataOnly(false);
  TXc12PivotAreaReference& first = *area.References().Add();
  first.SetField(0);
  first.Values().Add(0);
  area.References().Add()->SetRelative(true);  // no field
  area.References().Add()->SetField(-2);        // the data field

  const std::string written = book.SaveBytes();
  const std::string pivot = ElementOf(ZipMember(written, "xl/worksheets/sheet1.xml"), "pivotSelection");
  ASSERT_FALSE(pivot.empty());
  // Only the references' own fields: none on the area, none on the second reference.
  const std::regex field("\\sfield=\"([^\"]*)\"");
  std::vector<std::string> fields;
  for (auto it = std::sregex_iterator(pivot.begin(), pivot.end(), field); it != std::sregex_iterator(); ++it)
    fields.push_back((*it)[1]);
  EXPECT_EQ(fields, (std::vector<std::string>{"0", "4294967294"})) << pivot;
  EXPECT_NE(pivot.find("fieldPosition=\"0\""), std::string::npos) << pivot;
  EXPECT_EQ(pivot.find("r:id"), std::string::npos) << pivot;

  // Read back, every field stands as it was set.
  book.Read(written);
  const TXc12SheetView& view = *book.Sheet(0).SheetViews().Items(0);
  ASSERT_EQ(view.PivotSelection().Count(), 1);
  const TXc12PivotArea& back = view.PivotSelection().Items(0)->PivotArea();
  EXPECT_EQ(back.Field(), -1);
  EXPECT_EQ(back.FieldPosition(), 0);
  ASSERT_EQ(back.References().Count(), 3);
  EXPECT_EQ(back.References().Items(0)->Field(), 0);
  EXPECT_EQ(back.References().Items(1)->Field(), -1);
  EXPECT_EQ(back.References().Items(2)->Field(), -2);
  ASSERT_EQ(back.References().Items(0)->Values().Count(), 1);
  EXPECT_EQ(back.References().Items(0)->Values().Items(0), 0);
}

// Three custom views whose page setups name: a relationship that is no
// printer settings one, printer settings whose member the package lacks,
// and sound printer settings. The sheet's own page setup names the missing
// member too.
TEST(WriteXLSXViews, PrinterSettingsThatAreNotThereAreLeftOut) {
  const std::string view = "<customSheetView guid=\"{%}\"><pageSetup orientation=\"landscape\" r:id=\"%\"/>"
                           "</customSheetView>";
  auto viewOf = [&](const std::string& AGuid, const std::string& AId) {
    std::string out = view;
    out.replace(out.find('%'), 1, AGuid);
    out.replace(out.find('%'), 1, AId);
    return out;
  };
  const std::string good("\0view printer\xff", 14);
  const std::string package = ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"bin\" ContentType=\"" + kTypes + "spreadsheetml.printerSettings\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + kTypes +
                       "spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
                       "ContentType=\"" + kTypes + "spreadsheetml.worksheet+xml\"/>")},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", kHead + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><customSheetViews>" +
           viewOf("00000000-0000-0000-0000-000000000001", "rId1") +
           viewOf("00000000-0000-0000-0000-000000000002", "rId2") +
           viewOf("00000000-0000-0000-0000-000000000003", "rId3") +
           "</customSheetViews><pageSetup paperSize=\"9\" r:id=\"rId2\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       RelsXml({{"rId1", "hyperlink", "http://example.com/", "External"},
                {"rId2", "printerSettings", "../printerSettings/printerSettings1.bin"},
                {"rId3", "printerSettings", "../printerSettings/printerSettings2.bin"}})},
      {"xl/printerSettings/printerSettings2.bin", good},
  });

  TXlsxWriteBook book;
  const std::string written = book.ReadAndWrite(package);
  int warnings = 0;
  for (int32_t i = 0; i < book.Messages.Count(); ++i)
    warnings += U8(book.Messages.Strings(i)).find("no printer settings part") != std::string::npos;
  EXPECT_EQ(warnings, 3);  // the first two views and the sheet
  const TXc12CustomSheetViews& views = book.Sheet(0).CustomSheetViews();
  ASSERT_EQ(views.Count(), 3);
  EXPECT_EQ(views.Items(0)->PageSetup().PrinterSettings(), nullptr);
  EXPECT_EQ(views.Items(1)->PageSetup().PrinterSettings(), nullptr);
  EXPECT_EQ(views.Items(0)->PageSetup().Orientation(), x12oLandscape);

  // Only the third view names printer settings, and they hold its bytes.
  const std::string sheetXml = ZipMember(written, "xl/worksheets/sheet1.xml");
  const std::regex setup("<pageSetup[^>]*r:id=\"([^\"]*)\"");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(sheetXml.begin(), sheetXml.end(), setup); it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1]);
  ASSERT_EQ(ids.size(), 1u) << sheetXml;
  const std::string rels = ZipMember(written, "xl/worksheets/_rels/sheet1.xml.rels");
  std::smatch target;
  ASSERT_TRUE(std::regex_search(rels, target, std::regex("Target=\"\\.\\./(printerSettings/[^\"]*)\"[^>]*Id=\"" +
                                                         ids[0] + "\"")))
      << rels;
  EXPECT_EQ(ZipMember(written, "xl/" + target[1].str()), good);

  const std::filesystem::path file = book.SaveFile(MakeTempDir("xlsx_view_printer") / "copy.xlsx");
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
}

}  // namespace
}  // namespace xls::test
