// The table part with its columns, and the autoFilter and sortState that
// tables and worksheets share: XML in, XML out.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;
using namespace xls::xlsx;

const std::string kTableHead = "<table id=\"1\" displayName=\"T\" ref=\"A1:C4\">\r";

std::string RewriteTable(const std::string& AContent, std::string* AWarnings = nullptr) {
  TXPGDocXLSX doc;
  if (AWarnings) CollectWarnings(doc, *AWarnings);
  LoadPart(doc, "<table id=\"1\" displayName=\"T\" ref=\"A1:C4\">" + AContent + "</table>");
  std::string body = Body(SavePart(doc, TCT_Table::kDesc));
  const std::string tail = "</table>\r";
  if (body.starts_with(kTableHead) && body.ends_with(tail))
    return body.substr(kTableHead.size(), body.size() - kTableHead.size() - tail.size());
  return body;
}

TEST(TableModel, TablesFiltersAndSorting) {
  struct TCase {
    const char* Name;
    std::string Input;
    std::string Output;
  };
  const TCase cases[] = {
      // Columns: id and name always; dxf ids and styles as texts; formulas
      // with their text and array flag.
      {"columns",
       "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Qty\" totalsRowFunction=\"sum\" dataDxfId=\"0\"/>"
       "<tableColumn id=\"2\" name=\"\" dataCellStyle=\"Good\"><calculatedColumnFormula array=\"1\">T[Qty]*2"
       "</calculatedColumnFormula><totalsRowFormula>SUBTOTAL(109,[x])</totalsRowFormula></tableColumn></tableColumns>",
       "<tableColumns count=\"2\">\r<tableColumn id=\"1\" name=\"Qty\" totalsRowFunction=\"sum\" dataDxfId=\"0\"/>\r"
       "<tableColumn id=\"2\" name=\"\" dataCellStyle=\"Good\">\r<calculatedColumnFormula array=\"1\">T[Qty]*2"
       "</calculatedColumnFormula>\r<totalsRowFormula>SUBTOTAL(109,[x])</totalsRowFormula>\r</tableColumn>\r"
       "</tableColumns>\r"},
      {"xml column", "<tableColumns><tableColumn id=\"1\" name=\"a\"><xmlColumnPr mapId=\"0\" xpath=\"/r/a\" "
                     "xmlDataType=\"integer\"/></tableColumn></tableColumns>",
       "<tableColumns>\r<tableColumn id=\"1\" name=\"a\">\r<xmlColumnPr mapId=\"0\" xpath=\"/r/a\" "
       "xmlDataType=\"integer\"/>\r</tableColumn>\r</tableColumns>\r"},
      {"style info", "<tableStyleInfo name=\"TableStyleMedium9\" showRowStripes=\"1\" showColumnStripes=\"0\"/>",
       "<tableStyleInfo name=\"TableStyleMedium9\" showRowStripes=\"1\"/>\r"},
      // A filter column is written with its colId even when nothing else
      // is set; filter values come before date groups whatever the order
      // read; a date group's year is always written, hour 0 never.
      {"filters",
       "<autoFilter ref=\"A1:C4\"><filterColumn colId=\"0\"/><filterColumn colId=\"1\" showButton=\"0\"><filters "
       "blank=\"1\" calendarType=\"japan\"><dateGroupItem year=\"0\" month=\"1\" hour=\"0\" "
       "dateTimeGrouping=\"month\"/><filter val=\"a\"/><dateGroupItem year=\"2024\" dateTimeGrouping=\"year\"/>"
       "<filter val=\"b\"/></filters></filterColumn></autoFilter>",
       "<autoFilter ref=\"A1:C4\">\r<filterColumn colId=\"0\"/>\r<filterColumn colId=\"1\" showButton=\"0\">\r"
       "<filters blank=\"1\" calendarType=\"japan\">\r<filter val=\"a\"/>\r<filter val=\"b\"/>\r"
       "<dateGroupItem year=\"0\" month=\"1\" dateTimeGrouping=\"month\"/>\r"
       "<dateGroupItem year=\"2024\" dateTimeGrouping=\"year\"/>\r</filters>\r</filterColumn>\r</autoFilter>\r"},
      // top10 writes val, 0 included, once anything makes it count.
      {"top10", "<autoFilter><filterColumn colId=\"2\"><top10 top=\"0\" val=\"0\"/></filterColumn></autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"2\">\r<top10 top=\"0\" val=\"0\"/>\r</filterColumn>\r</autoFilter>\r"},
      // customFilters: and absent is or; or is written by leaving and out.
      {"custom or",
       "<autoFilter><filterColumn colId=\"0\"><customFilters><customFilter operator=\"greaterThan\" val=\"5\"/>"
       "<customFilter val=\"x*\"/></customFilters></filterColumn></autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"0\">\r<customFilters>\r<customFilter operator=\"greaterThan\" "
       "val=\"5\"/>\r<customFilter val=\"x*\"/>\r</customFilters>\r</filterColumn>\r</autoFilter>\r"},
      {"custom and",
       "<autoFilter><filterColumn colId=\"0\"><customFilters and=\"1\"><customFilter operator=\"notEqual\" "
       "val=\" \"/></customFilters></filterColumn></autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"0\">\r<customFilters and=\"1\">\r<customFilter operator=\"notEqual\" "
       "val=\" \"/>\r</customFilters>\r</filterColumn>\r</autoFilter>\r"},
      {"dynamic", "<autoFilter><filterColumn colId=\"0\"><dynamicFilter type=\"aboveAverage\" val=\"12.5\"/>"
                  "</filterColumn></autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"0\">\r<dynamicFilter type=\"aboveAverage\" val=\"12.5\"/>\r"
       "</filterColumn>\r</autoFilter>\r"},
      // Colour and icon filters: dxfId 0 and iconId 0 are values.
      {"colour", "<autoFilter><filterColumn colId=\"0\"><colorFilter dxfId=\"0\"/></filterColumn></autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"0\">\r<colorFilter dxfId=\"0\"/>\r</filterColumn>\r</autoFilter>\r"},
      {"font colour", "<autoFilter><filterColumn colId=\"0\"><colorFilter cellColor=\"0\"/></filterColumn></autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"0\">\r<colorFilter cellColor=\"0\"/>\r</filterColumn>\r</autoFilter>\r"},
      {"icon", "<autoFilter><filterColumn colId=\"0\"><iconFilter iconSet=\"3Flags\" iconId=\"0\"/></filterColumn>"
               "</autoFilter>",
       "<autoFilter>\r<filterColumn colId=\"0\">\r<iconFilter iconSet=\"3Flags\" iconId=\"0\"/>\r</filterColumn>\r"
       "</autoFilter>\r"},
      // Sorting: a condition always carries its ref, empty included; the
      // icon set's default 3Arrows is left out.
      {"sort",
       "<sortState ref=\"A2:C4\" caseSensitive=\"1\" sortMethod=\"stroke\"><sortCondition descending=\"1\" ref=\"\"/>"
       "<sortCondition sortBy=\"icon\" ref=\"B2:B4\" iconSet=\"3Arrows\" iconId=\"0\"/><sortCondition "
       "sortBy=\"cellColor\" ref=\"C2:C4\" dxfId=\"0\" customList=\"a,b\"/></sortState>",
       "<sortState caseSensitive=\"1\" sortMethod=\"stroke\" ref=\"A2:C4\">\r<sortCondition descending=\"1\" "
       "ref=\"\"/>\r<sortCondition sortBy=\"icon\" ref=\"B2:B4\" iconId=\"0\"/>\r<sortCondition "
       "sortBy=\"cellColor\" ref=\"C2:C4\" customList=\"a,b\" dxfId=\"0\"/>\r</sortState>\r"},
      {"sort in filter", "<autoFilter ref=\"A1:C4\"><sortState ref=\"A2:A4\"/></autoFilter>",
       "<autoFilter ref=\"A1:C4\">\r<sortState ref=\"A2:A4\"/>\r</autoFilter>\r"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string warnings;
    EXPECT_EQ(RewriteTable(c.Input, &warnings), c.Output);
    EXPECT_EQ(warnings, "");
  }
}

TEST(TableModel, TableAttributesAndEmptyTables) {
  // The table's own attributes in schema order; the defaults are left out.
  TXPGDocXLSX doc;
  LoadPart(doc, "<table xmlns=\"" + std::string(kPartMainNs) +
                    "\" totalsRowShown=\"0\" headerRowCount=\"1\" ref=\"B2:D9\" displayName=\"Sales\" name=\"Sales\" "
                    "id=\"0\" tableType=\"queryTable\" totalsRowCount=\"1\" published=\"1\" headerRowDxfId=\"3\" "
                    "connectionId=\"2\" comment=\"c\"/>");
  TCT_Table* t = doc.Table();
  EXPECT_EQ(t->Id(), 0);
  EXPECT_TRUE(t->Published_());
  EXPECT_EQ(t->TableType(), stttQueryTable);
  EXPECT_EQ(Body(SavePart(doc, TCT_Table::kDesc)),
            "<table xmlns=\"" + std::string(kPartMainNs) +
                "\"\r\n" + kRelDecl + " id=\"0\" name=\"Sales\" displayName=\"Sales\" comment=\"c\" ref=\"B2:D9\" "
                "tableType=\"queryTable\" totalsRowCount=\"1\" totalsRowShown=\"0\" published=\"1\" "
                "headerRowDxfId=\"3\" connectionId=\"2\"/>\r");

  // A table with only its creation values (id 0) holds nothing: only the
  // declaration is written. headerRowCount 0 is a value.
  TXPGDocXLSX fresh;
  EXPECT_EQ(SavePart(fresh, TCT_Table::kDesc), kXmlDeclaration);
  fresh.Table()->SetHeaderRowCount(0);
  EXPECT_EQ(Body(SavePart(fresh, TCT_Table::kDesc)),
            "<table id=\"0\" displayName=\"\" ref=\"\" headerRowCount=\"0\"/>\r");
}

}  // namespace
}  // namespace xls
