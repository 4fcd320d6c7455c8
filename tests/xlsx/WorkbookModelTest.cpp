// The workbook part: its children and their defaults, password hashes,
// calcPr, book views and the streaming of defined names.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;
using namespace xls::xlsx;

// The tests declare this namespace under the prefix r and also under rel, because ids are matched
// by namespace and not by prefix.
const std::string kWorkbookRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Loads AContent as the children of a workbook element, saves the part and returns only what lies
// between the root tags. If the root is not written exactly as expected, the whole body comes
// back, so a failing comparison shows what was written.
std::string RewriteWorkbook(const std::string& AContent, std::string* AWarnings = nullptr) {
  TXPGDocXLSX doc;
  if (AWarnings) CollectWarnings(doc, *AWarnings);
  LoadPart(doc, "<workbook xmlns:r=\"" + kWorkbookRelNs + "\">" + AContent + "</workbook>");
  // The root read here carries the declaration of r. Clearing its attributes makes it come out as
  // a bare workbook tag, which the comparison with head below depends on.
  doc.Root()->RootAttributes()->Clear();
  std::string body = Body(SavePart(doc, TCT_Workbook::kDesc));
  const std::string head = "<workbook>\r", tail = "</workbook>\r";
  // Head is 11 characters and tail 12, so a body of 23 characters, a workbook without children,
  // gives an empty string.
  if (body.starts_with(head) && body.ends_with(tail)) body = body.substr(head.size(), body.size() - head.size() - tail.size());
  return body;
}

TEST(WorkbookModel, ChildrenReadAndWriteBack) {
  // A workbook that sets no calcPr is still written with this one, so it appears in the expected
  // output of nearly every case. Its place there also checks the order of the children: after
  // sheets and externalReferences, before oleSize and fileRecoveryPr.
  const std::string calc = "<calcPr calcId=\"125725\"/>\r";
  struct TCase {
    const char* Name;
    std::string Input;
    std::string Output;
  };
  const TCase cases[] = {
      // calcPr: calcId counts unless it is 0; once anything else is set it
      // is written whatever it holds. 0.001 is not the default iterateDelta.
      {"calcId 0", "<calcPr calcId=\"0\"/>", ""},
      {"calcId 0 manual", "<calcPr calcId=\"0\" calcMode=\"manual\"/>", "<calcPr calcId=\"0\" calcMode=\"manual\"/>\r"},
      {"iterateDelta", "<calcPr calcId=\"191029\" iterate=\"1\" iterateDelta=\"0.001\" fullCalcOnLoad=\"1\"/>",
       "<calcPr calcId=\"191029\" fullCalcOnLoad=\"1\" iterate=\"1\" iterateDelta=\"0.001\"/>\r"},
      {"calc defaults", "<calcPr calcId=\"125725\" calcMode=\"auto\" iterateCount=\"100\" "
                        "iterateDelta=\"0.000999999999748979\" fullPrecision=\"1\" refMode=\"A1\"/>", calc},
      // Sheets: state only when not visible, between sheetId and r:id.
      {"sheets",
       "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"0\" state=\"hidden\" "
       "r:id=\"rId2\"/><sheet name=\"C\" sheetId=\"3\" state=\"visible\" r:id=\"rId3\"/></sheets>",
       "<sheets>\r<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>\r<sheet name=\"B\" sheetId=\"0\" "
       "state=\"hidden\" r:id=\"rId2\"/>\r<sheet name=\"C\" sheetId=\"3\" r:id=\"rId3\"/>\r</sheets>\r" + calc},
      // Book views: every view carries activeTab, even with all defaults.
      {"book views",
       "<bookViews><workbookView/><workbookView xWindow=\"-120\" windowWidth=\"20730\" tabRatio=\"600\" "
       "firstSheet=\"1\" activeTab=\"2\" showSheetTabs=\"0\" visibility=\"hidden\"/></bookViews>",
       "<bookViews>\r<workbookView activeTab=\"0\"/>\r<workbookView visibility=\"hidden\" showSheetTabs=\"0\" "
       "xWindow=\"-120\" windowWidth=\"20730\" firstSheet=\"1\" activeTab=\"2\"/>\r</bookViews>\r" + calc},
      // Password hashes: four hexadecimal digits, any case read; the hashes
      // of the newer algorithms are kept.
      {"protection",
       "<workbookProtection workbookPassword=\"0c1f\" lockStructure=\"1\" workbookAlgorithmName=\"SHA-512\" "
       "workbookHashValue=\"aGFzaA==\" workbookSaltValue=\"c2FsdA==\" workbookSpinCount=\"100000\"/>",
       "<workbookProtection workbookPassword=\"0C1F\" lockStructure=\"1\" workbookAlgorithmName=\"SHA-512\" "
       "workbookHashValue=\"aGFzaA==\" workbookSaltValue=\"c2FsdA==\" workbookSpinCount=\"100000\"/>\r" + calc},
      {"file sharing",
       "<fileSharing readOnlyRecommended=\"1\" userName=\"u\" reservationPassword=\"ABCD\" algorithmName=\"SHA-512\" "
       "hashValue=\"h\" saltValue=\"s\" spinCount=\"10\"/>",
       "<fileSharing readOnlyRecommended=\"1\" userName=\"u\" reservationPassword=\"ABCD\" algorithmName=\"SHA-512\" "
       "hashValue=\"h\" saltValue=\"s\" spinCount=\"10\"/>\r" + calc},
      {"workbookPr",
       "<workbookPr date1904=\"true\" showObjects=\"placeholders\" codeName=\"ThisWorkbook\" "
       "defaultThemeVersion=\"124226\" autoCompressPictures=\"1\" updateLinks=\"never\"/>",
       "<workbookPr date1904=\"1\" showObjects=\"placeholders\" updateLinks=\"never\" codeName=\"ThisWorkbook\" "
       "defaultThemeVersion=\"124226\"/>\r" + calc},
      {"file version", "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"24026\"/>",
       "<fileVersion appName=\"xl\" lastEdited=\"7\" lowestEdited=\"7\" rupBuild=\"24026\"/>\r" + calc},
      // Every fileRecoveryPr read is written back, defaults and all.
      {"file recovery", "<fileRecoveryPr/><fileRecoveryPr repairLoad=\"1\"/>",
       calc + "<fileRecoveryPr/>\r<fileRecoveryPr repairLoad=\"1\"/>\r"},
      // Containers and their items, in schema order.
      {"containers",
       "<webPublishObjects count=\"1\"><webPublishObject id=\"1\" divId=\"d\" destinationFile=\"f.htm\"/>"
       "</webPublishObjects><pivotCaches><pivotCache cacheId=\"0\" r:id=\"rId9\"/></pivotCaches><externalReferences>"
       "<externalReference r:id=\"rId4\"/></externalReferences><functionGroups builtInGroupCount=\"17\">"
       "<functionGroup name=\"g\"/></functionGroups><smartTagPr embed=\"1\" show=\"noIndicator\"/>"
       "<webPublishing targetScreenSize=\"1024x768\" dpi=\"120\" vml=\"1\"/><oleSize ref=\"A1:D10\"/>"
       "<customWorkbookViews><customWorkbookView name=\"v\" guid=\"{1}\" windowWidth=\"0\" windowHeight=\"9\" "
       "activeSheetId=\"1\" showComments=\"commNone\"/></customWorkbookViews>",
       "<functionGroups builtInGroupCount=\"17\">\r<functionGroup name=\"g\"/>\r</functionGroups>\r"
       "<externalReferences>\r<externalReference r:id=\"rId4\"/>\r</externalReferences>\r" + calc +
           "<oleSize ref=\"A1:D10\"/>\r<customWorkbookViews>\r<customWorkbookView name=\"v\" guid=\"{1}\" "
           "windowWidth=\"0\" windowHeight=\"9\" activeSheetId=\"1\" showComments=\"commNone\"/>\r"
           "</customWorkbookViews>\r<pivotCaches>\r<pivotCache cacheId=\"0\" r:id=\"rId9\"/>\r</pivotCaches>\r"
           "<smartTagPr embed=\"1\" show=\"noIndicator\"/>\r<webPublishing vml=\"1\" targetScreenSize=\"1024x768\" "
           "dpi=\"120\"/>\r<webPublishObjects count=\"1\">\r<webPublishObject id=\"1\" divId=\"d\" "
           "destinationFile=\"f.htm\"/>\r</webPublishObjects>\r"},
      // Without a write event no definedNames element is written.
      {"names dropped", "<definedNames><definedName name=\"x\">Sheet1!$A$1</definedName></definedNames>", calc},
  };
  // Each case has its own document and its own warnings. Requiring no warnings means that values
  // left out as defaults, such as tabRatio 600, and names dropped for want of a write event go
  // silently.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string warnings;
    EXPECT_EQ(RewriteWorkbook(c.Input, &warnings), c.Output);
    EXPECT_EQ(warnings, "");
  }
  // A fresh tree: a calcPr with the default calculation id.
  TXPGDocXLSX fresh;
  EXPECT_EQ(Body(SavePart(fresh, TCT_Workbook::kDesc)), "<workbook>\r" + calc + "</workbook>\r");
  // Never an empty workbook element.
  fresh.Workbook()->CalcPr()->SetCalcId(0);
  // With id 0 and nothing else set the calcPr is left out, so no child remains; the root still
  // gets separate start and end tags.
  EXPECT_EQ(Body(SavePart(fresh, TCT_Workbook::kDesc)), "<workbook>\r</workbook>\r");
}

TEST(WorkbookModel, ValuesAndPrefixes) {
  TXPGDocXLSX doc;
  std::string warnings;
  CollectWarnings(doc, warnings);
  // The root declares the relationship namespace as rel instead of r and a foreign one as o. Its
  // attributes are not cleared in this test, so the checks on the output search for single
  // elements instead of comparing the whole body.
  LoadPart(doc, "<workbook xmlns=\"" + std::string(kPartMainNs) + "\" xmlns:rel=\"" + kWorkbookRelNs +
                    "\" xmlns:o=\"urn:other\" mc:Ignorable=\"x15\" xmlns:mc=\"urn:mc\">"
                    "<workbookProtection workbookPassword=\"c1f\" revisionsPassword=\"zz\"/>"
                    "<sheets><sheet name=\"S\" sheetId=\"1\" rel:id=\"rId1\"/><sheet name=\"T\" sheetId=\"2\" "
                    "o:id=\"rId2\"/></sheets><calcPr calcMode=\"sometimes\"/></workbook>");
  TCT_Workbook* wb = doc.Workbook();
  // Three digits are enough when reading: c1f gives 0x0C1F, which is written back below padded to
  // four digits and in upper case.
  EXPECT_EQ(wb->WorkbookProtection()->WorkbookPassword(), 0x0C1F);
  // Text that is not hexadecimal leaves the value at 0 and adds a warning.
  EXPECT_EQ(wb->WorkbookProtection()->RevisionsPassword(), 0);
  // A relationship id under any prefix of its namespace is read; under
  // another namespace it is an attribute of that namespace, kept as it is.
  EXPECT_EQ(wb->Sheets()->SheetXpgList()->Items(0)->R_Id(), u"rId1");
  EXPECT_EQ(wb->Sheets()->SheetXpgList()->Items(1)->R_Id(), u"");
  // An unknown enumeration text leaves the default in place, and the calcId that was not given
  // keeps its default too.
  EXPECT_EQ(wb->CalcPr()->CalcMode(), stcmAuto);
  EXPECT_EQ(wb->CalcPr()->CalcId(), 125725);
  // The two failures are reported differently: a number that cannot be parsed is a Bad Value, an
  // enumeration text that is not known an Unknown Attribute. Neither stops the reading.
  EXPECT_EQ(warnings, "Row 0: Bad Value revisionsPassword \"zz\"\nRow 0: Unknown Attribute calcMode \"sometimes\"\n");
  const std::string written = Body(SavePart(doc, TCT_Workbook::kDesc));
  // The element closes right after workbookPassword, which shows that the rejected
  // revisionsPassword is not written as 0000.
  EXPECT_NE(written.find("<workbookProtection workbookPassword=\"0C1F\"/>"), std::string::npos) << written;
  // Read as rel:id, written as r:id: the prefix of the input is not kept for relationship ids.
  EXPECT_NE(written.find("<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"), std::string::npos) << written;
  EXPECT_NE(written.find(" o:id=\"rId2\"/>"), std::string::npos) << written;
}

// Defined names pass through events one at a time in both directions. The names read in the first
// half do not turn up in the output of the second, which holds only what the write events supply.
TEST(WorkbookModel, DefinedNamesStream) {
  TXPGDocXLSX doc;
  std::vector<std::string> names;
  int elements = 0;
  // The events fire during LoadPart, so they must be set before it. Each name is flattened to
  // name, sheet, hidden flag and content, joined by bars.
  doc.Workbook()->DefinedNames()->SetOnReadDefinedName([&names](TXPGBase* A) {
    auto* n = static_cast<TCT_DefinedName*>(A);
    names.push_back(U8(n->Name()) + "|" + std::to_string(n->LocalSheetId()) + "|" + (n->Hidden() ? "h" : "") + "|" +
                    U8(n->Content()));
  });
  doc.Workbook()->SetOnReadDefinedNames([&elements, &names](TXPGBase*) {
    ++elements;
    EXPECT_EQ(names.size(), 3u);  // after its last name
  });
  LoadPart(doc, "<workbook><definedNames><definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" "
                "hidden=\"1\">Sheet1!$A$1:$C$9</definedName><definedName name=\"Rate\">0.05</definedName>"
                "<definedName name=\"Empty\"/></definedNames><calcPr/></workbook>");
  // A missing localSheetId reads as -1, which keeps it apart from sheet 0, and nothing of the
  // first name carries over to the second. A name without text is still reported.
  EXPECT_EQ(names, (std::vector<std::string>{"_xlnm._FilterDatabase|0|h|Sheet1!$A$1:$C$9", "Rate|-1||0.05",
                                             "Empty|-1||"}));
  EXPECT_EQ(elements, 1);

  // Writing: the workbook's event answers true once; each name is filled
  // from scratch; a name that holds nothing is skipped.
  struct TName {
    const char16_t* Name;
    int32_t Sheet;
    const char16_t* Formula;
  };
  // The middle entry is the one that holds nothing; the last has a quote and a less-than sign, to
  // check the escaping.
  const TName out[] = {{u"Print_Area", 0, u"Sheet1!$A$1:$B$2"}, {u"", -1, u""}, {u"x", -1, u"\"a<b\""}};
  size_t next = 0;
  int asked = 0;
  // True on the first call and false afterwards. The writer asks again after the names are done,
  // so an answer that stayed true would never let it finish.
  doc.Workbook()->SetOnWriteDefinedNames([&asked](TXPGBase*, bool& AWrite) { AWrite = asked++ == 0; });
  doc.Workbook()->DefinedNames()->SetOnWriteDefinedName([&](TXPGBase* A, bool& AWrite) {
    auto* n = static_cast<TCT_DefinedName*>(A);
    // Holds on the call after Print_Area too, although that one set sheet 0: the object is reset
    // between calls.
    EXPECT_EQ(n->LocalSheetId(), -1);
    // The fourth call finds no entry left and leaves AWrite as it came in, false, which ends the
    // list.
    if (next >= std::size(out)) return;
    n->SetName(out[next].Name);
    // Sheet 0 is a real index, so only negative values mean that the name has no sheet.
    if (out[next].Sheet >= 0) n->SetLocalSheetId(out[next].Sheet);
    n->SetContent(out[next].Formula);
    ++next;
    // Set for the empty entry as well: true asks for the next call, while the element itself is
    // skipped when it holds nothing. Three entries thus give two elements.
    AWrite = true;
  });
  EXPECT_EQ(Body(SavePart(doc, TCT_Workbook::kDesc)),
            "<workbook>\r<definedNames>\r<definedName name=\"Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$B$2"
            "</definedName>\r<definedName name=\"x\">&quot;a&lt;b&quot;</definedName>\r</definedNames>\r"
            "<calcPr calcId=\"125725\"/>\r</workbook>\r");
  // One call that opened the element and one that ended it.
  EXPECT_EQ(asked, 2);
  // An event that answers false at once writes no definedNames element.
  doc.Workbook()->SetOnWriteDefinedNames([](TXPGBase*, bool&) {});
  EXPECT_EQ(Body(SavePart(doc, TCT_Workbook::kDesc)), "<workbook>\r<calcPr calcId=\"125725\"/>\r</workbook>\r");
}

}  // namespace
}  // namespace xls
