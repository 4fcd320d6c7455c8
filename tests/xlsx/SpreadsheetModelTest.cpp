// What every class of the SpreadsheetML model has in common: the part roots
// and the document, namespace prefixes, the conversions and the writing
// rules, and the enumeration registry (checked against openpyxl).

#include <algorithm>
#include <set>

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;
using namespace xls::xlsx;

std::string Ns() {
  return " xmlns=\"" + std::string(kPartMainNs) + "\"";
}

TEST(SpreadsheetModel, PartRootsAndPrefixes) {
  // A part written with the "x:" prefix reads like an unprefixed one, and is
  // written back with the main namespace as the default one.
  {
    TXPGDocXLSX doc;
    std::string warnings;
    CollectWarnings(doc, warnings);
    int items = 0;
    doc.Sst()->SetOnReadSi([&items](TXPGBase* A) {
      ++items;
      EXPECT_EQ(static_cast<TCT_Rst*>(A)->T(), u"one");
    });
    LoadPart(doc, "<x:sst xmlns:x=\"" + std::string(kPartMainNs) +
                      "\" count=\"1\" uniqueCount=\"1\"><x:si><x:t>one</x:t></x:si></x:sst>");
    EXPECT_EQ(items, 1);
    EXPECT_EQ(doc.Sst()->Count_(), 1);
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(Body(SavePart(doc, TCT_Sst::kDesc)), "<sst" + Ns() + "\r\n" + kRelDecl + " count=\"1\" uniqueCount=\"1\"/>\r");
  }
  // A document element of another namespace is nothing this model knows.
  {
    TXPGDocXLSX doc;
    std::string warnings;
    CollectWarnings(doc, warnings);
    LoadPart(doc, "<y:sst xmlns:y=\"urn:other\" count=\"3\"><y:si/></y:sst>");
    EXPECT_EQ(warnings, "Row 0: Unknown Element y:sst\n");
    EXPECT_EQ(doc.Sst()->Count_(), 0);
    EXPECT_FALSE(doc.Sst()->Available());
  }
  // Each of the eight part roots is chosen by its document element, and
  // saving writes only the root of the class asked for: a fresh document
  // holds a default workbook (its calcPr), which a styles save leaves out.
  struct TCase {
    const char* Element;
    const TXpgClassDesc* Class;
  };
  const TCase cases[] = {
      {"styleSheet", &TCT_Stylesheet::kDesc}, {"sst", &TCT_Sst::kDesc},
      {"workbook", &TCT_Workbook::kDesc},     {"comments", &TCT_Comments::kDesc},
      {"table", &TCT_Table::kDesc},           {"chartsheet", &TCT_Chartsheet::kDesc},
      {"dialogsheet", &TCT_Dialogsheet::kDesc}, {"worksheet", &TCT_Worksheet::kDesc},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Element);
    TXPGDocXLSX doc;
    LoadPart(doc, "<" + std::string(c.Element) + Ns() + "/>");
    const auto& roots = doc.Root()->Desc().Children;
    for (size_t i = 0; i < roots.size(); ++i) {
      TXPGBase* root = TXpgPeek::Child(*doc.Root(), static_cast<uint16_t>(i));
      EXPECT_EQ(root->Available(), roots[i].Class == c.Class) << roots[i].Name;
    }
  }
  TXPGDocXLSX fresh;
  EXPECT_EQ(SavePart(fresh, TCT_Stylesheet::kDesc), kXmlDeclaration);
  EXPECT_EQ(Body(SavePart(fresh, TCT_Workbook::kDesc)), "<workbook>\r<calcPr calcId=\"125725\"/>\r</workbook>\r");
}

TEST(SpreadsheetModel, ConversionsAndWritingRules) {
  struct TCase {
    const char* Name;
    const char* Input;   // a styleSheet's content
    const char* Output;  // what is written back inside styleSheet ("" : nothing)
    const char* Warnings;
  };
  const TCase cases[] = {
      // Colour values: eight digits read, at least six written.
      {"argb colour", "<fonts count=\"1\"><font><color rgb=\"FF000000\"/></font></fonts>",
       "<fonts count=\"1\">\r<font>\r<color rgb=\"FF000000\"/>\r</font>\r</fonts>\r", ""},
      {"six-digit colour", "<fonts count=\"1\"><font><color rgb=\"00FF0000\"/></font></fonts>",
       "<fonts count=\"1\">\r<font>\r<color rgb=\"FF0000\"/>\r</font>\r</fonts>\r", ""},
      // Booleans: TRUE is true; yes is no Boolean and gives the default.
      {"boolean TRUE", "<cellXfs><xf applyFont=\"TRUE\"/></cellXfs>",
       "<cellXfs>\r<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>\r"
       "</cellXfs>\r",
       ""},
      {"boolean yes", "<cellXfs><xf applyFont=\"yes\" quotePrefix=\"0\"/></cellXfs>",
       "<cellXfs>\r<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>\r</cellXfs>\r",
       "Row 0: Bad Value applyFont \"yes\"\n"},
      // An enumeration text the type does not know leaves the default, with
      // a warning.
      {"unknown enumeration", "<cellXfs><xf><alignment horizontal=\"middle\" wrapText=\"1\"/></xf></cellXfs>",
       "<cellXfs>\r<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\">\r"
       "<alignment wrapText=\"1\"/>\r</xf>\r</cellXfs>\r",
       "Row 0: Unknown Attribute horizontal \"middle\"\n"},
      // Enumeration texts are matched ignoring case and written as the
      // schema spells them.
      {"enumeration case", "<borders><border><left style=\"THIN\"/></border></borders>",
       "<borders>\r<border>\r<left style=\"thin\"/>\r</border>\r</borders>\r", ""},
      // Numbers that do not convert read as 0.
      {"bad number", "<numFmts><numFmt numFmtId=\"x\" formatCode=\"0.0\"/></numFmts>",
       "<numFmts>\r<numFmt numFmtId=\"0\" formatCode=\"0.0\"/>\r</numFmts>\r", "Row 0: Bad Value numFmtId \"x\"\n"},
      // A child that holds nothing is not written by its parent, but an item
      // of a list is written even when it holds nothing.
      {"empty child", "<cellXfs><xf><alignment/><protection><glow/></protection></xf></cellXfs>",
       "<cellXfs>\r<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>\r</cellXfs>\r",
       "Row 0: Unknown Element glow\n"},
      {"empty items", "<numFmts count=\"2\"><numFmt/><numFmt/></numFmts>",
       "<numFmts count=\"2\">\r<numFmt numFmtId=\"0\" formatCode=\"\"/>\r<numFmt numFmtId=\"0\" formatCode=\"\"/>\r"
       "</numFmts>\r",
       ""},
      // Unknown elements and attributes are reported and skipped whole.
      {"unknown names", "<fonts bogus=\"1\"><font><glow val=\"1\"><b/></glow><b/></font></fonts>",
       "<fonts>\r<font>\r<b/>\r</font>\r</fonts>\r", "Row 0: Unknown Attribute bogus\nRow 0: Unknown Element glow\n"},
      // Extension lists are kept whole and written back (a count of 0 is
      // no count).
      {"extension list",
       "<dxfs count=\"0\"/><extLst><ext uri=\"{X}\" xmlns:x14=\"urn:x14\"><x14:slicerStyles "
       "defaultSlicerStyle=\"S\"/></ext></extLst>",
       "<extLst>\r<ext uri=\"{X}\" xmlns:x14=\"urn:x14\">\r<x14:slicerStyles "
       "defaultSlicerStyle=\"S\"/>\r</ext>\r</extLst>\r",
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXPGDocXLSX doc;
    std::string warnings;
    CollectWarnings(doc, warnings);
    LoadPart(doc, "<styleSheet>" + std::string(c.Input) + "</styleSheet>");
    EXPECT_EQ(warnings, c.Warnings);
    EXPECT_EQ(Body(SavePart(doc, TCT_Stylesheet::kDesc)), "<styleSheet>\r" + std::string(c.Output) + "</styleSheet>\r");
  }
  // A cleared tree holds nothing and writes nothing.
  TXPGDocXLSX doc;
  LoadPart(doc, "<styleSheet><fonts count=\"1\"><font><b/></font></fonts></styleSheet>");
  doc.StyleSheet()->Clear();
  EXPECT_EQ(SavePart(doc, TCT_Stylesheet::kDesc), kXmlDeclaration);
  // The kept attributes of the document element are written first.
  doc.Root()->RootAttributes()->Add(u"xmlns=\"" + U16(kPartMainNs) + u"\"");
  doc.StyleSheet()->Fonts()->SetCount_(0);
  doc.StyleSheet()->Dxfs()->SetCount_(2);
  EXPECT_EQ(Body(SavePart(doc, TCT_Stylesheet::kDesc)),
            "<styleSheet" + Ns() + "\r\n" + kRelDecl + ">\r<dxfs count=\"2\"/>\r</styleSheet>\r");
}

TEST(SpreadsheetModel, EnumerationRegistry) {
  // The registry finds an identifier ignoring case; an unknown one gives 0
  // (or the default asked for).
  EXPECT_EQ(FindEnumOrdinalDef(u"stuvSingle"), stuvSingle);
  EXPECT_EQ(FindEnumOrdinalDef(u"STUVDOUBLEACCOUNTING"), stuvDoubleAccounting);
  EXPECT_EQ(FindEnumOrdinalDef(u"sttrfnone"), sttrfNone);
  EXPECT_EQ(FindEnumOrdinalDef(u"stist5Quarters"), stist5Quarters);
  EXPECT_EQ(FindEnumOrdinalDef(u"sttss1920x1200"), sttss1920x1200);
  EXPECT_EQ(FindEnumOrdinalDef(u"stfoContains"), 0);
  EXPECT_EQ(FindEnumOrdinalDef(u"stfoContains", -1), -1);
  // The enumerations of the model with the number of their values, in the
  // registry; "stct", "stpt" and "sto" serve several types whose
  // identifiers all differ.
  const std::pair<std::string_view, size_t> counts[] = {
      {"TST_UnderlineValues", 5},      {"TST_VerticalAlignRun", 3},       {"TST_VerticalAlignment", 5},
      {"TST_BorderStyle", 14},         {"TST_PatternType", 19},           {"TST_FontScheme", 3},
      {"TST_GradientType", 2},         {"TST_TableStyleType", 28},        {"TST_HorizontalAlignment", 8},
      {"TST_PhoneticAlignment", 4},    {"TST_PhoneticType", 4},           {"TST_DateTimeGrouping", 6},
      {"TST_SortMethod", 3},           {"TST_CalendarType", 14},          {"TST_SortBy", 4},
      {"TST_IconSetType", 17},         {"TST_DynamicFilterType", 35},     {"TST_FilterOperator", 6},
      {"TST_Axis", 4},                 {"TST_PivotAreaType", 7},          {"TST_Visibility", 3},
      {"TST_CalcMode", 3},             {"TST_UpdateLinks", 3},            {"TST_TargetScreenSize", 11},
      {"TST_Comments", 3},             {"TST_Objects", 3},                {"TST_SmartTagShow", 3},
      {"TST_RefMode", 2},              {"TST_SheetState", 3},             {"TST_DvAspect", 2},
      {"TST_CfvoType", 6},             {"TST_PageOrder", 2},              {"TST_CellType", 7},
      {"TST_PaneState", 3},            {"TST_CellFormulaType", 4},        {"TST_CellComments", 3},
      {"TST_DataValidationOperator", 8}, {"TST_CfType", 18},              {"TST_PrintError", 4},
      {"TST_OleUpdate", 2},            {"TST_WebSourceType", 8},          {"TST_DataValidationErrorStyle", 3},
      {"TST_TimePeriod", 10},          {"TST_Pane", 4},                   {"TST_ConditionalFormattingOperator", 12},
      {"TST_DataValidationImeMode", 11}, {"TST_SheetViewType", 3},        {"TST_DataConsolidateFunction", 11},
      {"TST_DataValidationType", 8},   {"TST_Orientation", 3},            {"TST_TableType", 3},
      {"TST_TotalsRowFunction", 10},   {"TST_XmlDataType", 45},
  };
  std::set<std::u16string> identifiers;
  size_t total = 0;
  for (const TXpgEnumDesc* e : kModel.Enums) {
    for (size_t i = 0; i < e->Identifiers.size(); ++i) {
      std::u16string lower(e->Identifiers[i]);
      for (auto& ch : lower) ch = static_cast<char16_t>(ch >= u'A' && ch <= u'Z' ? ch + 32 : ch);
      EXPECT_TRUE(identifiers.insert(lower).second) << U8(e->Identifiers[i]);
      EXPECT_EQ(FindEnumOrdinalDef(e->Identifiers[i], -1), static_cast<int32_t>(i)) << U8(e->Identifiers[i]);
    }
    total += e->Texts.size();
  }
  for (const auto& entry : counts) {
    const auto& name = entry.first;
    const auto& count = entry.second;
    const auto found = std::find_if(kModel.Enums.begin(), kModel.Enums.end(),
                                    [&name](const TXpgEnumDesc* e) { return e->Name == name; });
    ASSERT_NE(found, kModel.Enums.end()) << name;
    EXPECT_EQ((*found)->Texts.size(), count) << name;
  }
  EXPECT_GE(total, 415u);
}

// The values of every enumeration that openpyxl describes equal ours ("none"
// aside, which openpyxl reads as no value). TST_PivotAreaType: openpyxl knows
// "topEnd" of a later edition of the schema.
TEST(SpreadsheetModel, EnumerationsAgreeWithOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TCommandResult r = RunOracle("openpyxl_enums.py");
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  int compared = 0;
  for (const std::string& line : SplitLines(r.Output)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string name = line.substr(0, tab);
    ASSERT_FALSE(line.substr(tab + 1).starts_with("?")) << line;
    const auto found = std::find_if(kModel.Enums.begin(), kModel.Enums.end(),
                                    [&name](const TXpgEnumDesc* e) { return e->Name == name; });
    ASSERT_NE(found, kModel.Enums.end()) << name;
    std::vector<std::string> ours;
    for (const auto& text : (*found)->Texts)
      if (text != u"none") ours.push_back(U8(text));
    if (name == "TST_PivotAreaType") ours.push_back("topEnd");
    std::sort(ours.begin(), ours.end());
    std::string joined;
    for (const auto& text : ours) joined += (joined.empty() ? "" : " ") + text;
    EXPECT_EQ(joined, line.substr(tab + 1)) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 50);
}

}  // namespace
}  // namespace xls
