// Conditional formats and data validations added through the data model of
// a workbook kept as .xls are written to the .xls file as CONDFMT/CF and
// DVAL/DV records: LibreOffice reads them back (through its .xlsx
// conversion, read by openpyxl), biffdump sees the record groups whole, and
// the rules a .xls read kept stay byte for byte beside the new ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "ApiTestSupport.h"
#include "biff/XLSWriteTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/ModelRulesToBIFF.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

TXc12DataValidation& AddValidation(TXc12DataWorksheet& AWs, const char* AArea, TXc12DataValidationType AType,
                                   TXc12DataValidationOperator AOp, const std::u16string& AF1,
                                   const std::u16string& AF2 = u"") {
  TXc12DataValidation* dv = AWs.DataValidations().AddDV();
  dv->Sqref().SetDelimitedText(U16(AArea));
  dv->SetType_(AType);
  dv->SetOperator_(AOp);
  dv->SetFormula1(AF1);
  dv->SetFormula2(AF2);
  dv->SetAllowBlank(true);
  dv->SetShowInputMessage(true);
  dv->SetShowErrorMessage(true);
  return *dv;
}

// A rule with a differential format: a solid fill of ARGB (none when 0)
// and a bold font when asked.
TXc12CfRule& AddRule(TXLSSpreadsheet& ABook, TXc12DataWorksheet& AWs, const char* AArea, TXc12CfType AType,
                     TXc12ConditionalFormattingOperator AOp, std::vector<std::u16string> AFormulas, uint32_t ARGB,
                     bool ABold) {
  TXc12ConditionalFormatting* cf = AWs.ConditionalFormatting().AddCF();
  cf->SQRef().SetDelimitedText(U16(AArea));
  TXc12CfRule* rule = cf->CfRules().Add();
  rule->SetType_(AType);
  rule->SetOperator(AOp);
  rule->SetPriority(AWs.ConditionalFormatting().Count());
  for (size_t i = 0; i < AFormulas.size(); ++i) rule->SetFormulas(static_cast<int32_t>(i), AFormulas[i]);
  TXc12DXF* dxf = ABook.Manager()->StyleSheet().DXFs().Add();
  if (ARGB != 0) {
    TXc12Fill* fill = dxf->AddFill();
    TXc12Color color;
    SetXc12ColorRGB(color, ARGB);
    fill->SetBgColor(color);
  }
  if (ABold) dxf->AddFont()->SetStyle({xfsBold});
  rule->SetDXF(dxf);
  return *rule;
}

// openpyxl's view of the validations and conditional formats of the first
// sheet of an .xlsx, one line each, sorted.
std::string RulesSeenByOpenpyxl(const std::filesystem::path& AXlsx) {
  const test::TCommandResult r = test::RunPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
out = []
for dv in ws.data_validations.dataValidation:
    # LibreOffice writes a second formula of 0 and the operator between
    # where a rule has no use for them: shown only where they mean something.
    two = dv.type not in ('list', 'custom') and dv.operator in (None, 'between', 'notBetween')
    op = dv.operator if dv.type not in ('list', 'custom') else '-'
    out.append('DV %s %s %s %s %s prompt=%s/%s error=%s/%s/%s' % (str(dv.sqref), dv.type, op, dv.formula1,
               dv.formula2 if two else '-', dv.promptTitle, dv.prompt, dv.errorStyle, dv.errorTitle, dv.error))
for rng in ws.conditional_formatting:
    for rule in rng.rules:
        fill = font = None
        if rule.dxf is not None:
            if rule.dxf.fill is not None:
                f = rule.dxf.fill
                colors = set(c.rgb[-6:] for c in (f.fgColor, f.bgColor) if c is not None and isinstance(c.rgb, str) and c.rgb[-6:] != '000000')
                fill = ','.join(sorted(colors)) or None
            if rule.dxf.font is not None:
                font = 'bold' if rule.dxf.font.b else 'plain'
        out.append('CF %s %s %s %s fill=%s font=%s' % (str(rng.sqref), rule.type, rule.operator, '|'.join(rule.formula), fill, font))
print('\n'.join(sorted(out)))
)",
                                                 {AXlsx.string()});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return r.Output;
}

// The record names biffdump lists for the first sheet, CONDFMT to DV ones only.
std::vector<std::string> SheetRuleRecords(const std::filesystem::path& AFile, const std::string& ASheet) {
  const test::TCommandResult r =
      test::RunCommand(test::ShellQuote((test::SharedDir() / "tools" / "biffdump").string()) + " " +
                       test::ShellQuote(AFile.string()));
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::string> names;
  size_t at = 0;
  while (at < r.Output.size()) {
    const size_t end = r.Output.find('\n', at);
    const std::string line = r.Output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? r.Output.size() : end + 1;
    std::vector<std::string> cols;
    for (size_t p = 0;;) {
      const size_t tab = line.find('\t', p);
      cols.push_back(line.substr(p, tab == std::string::npos ? std::string::npos : tab - p));
      if (tab == std::string::npos) break;
      p = tab + 1;
    }
    if (cols.size() < 4 || cols[0].rfind(ASheet, 0) != 0) continue;
    if (cols[3] == "CONDFMT" || cols[3] == "CF" || cols[3] == "DVAL" || cols[3] == "DV") names.push_back(cols[3]);
  }
  return names;
}

TEST(ModelRulesXLS, ValidationsAndConditionalFormatsReachTheFile) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path dir = test::MakeTempDir("model_rules_xls");
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  book.SetVersion(xvExcel97);
  TXLSWorksheet& sheet = *book[0];
  for (int32_t r = 0; r < 3; ++r) sheet.SetAsString(0, r, std::u16string(1, static_cast<char16_t>(u'x' + r)));
  TXc12DataWorksheet& ws = *sheet.Xc12Sheet();

  TXc12DataValidation& fromRange = AddValidation(ws, "B2:B5", x12dvtList, x12dvoBetween, u"$A$1:$A$3");
  fromRange.SetPromptTitle(u"Pick");
  fromRange.SetPrompt(u"One of A1:A3");
  fromRange.SetErrorTitle(u"Wrong");
  fromRange.SetError(u"Not in the list");
  fromRange.SetErrorStyle(x12dvesWarning);
  AddValidation(ws, "C2:C5", x12dvtList, x12dvoBetween, u"\"red,green,blue\"");
  AddValidation(ws, "D2:D5", x12dvtWhole, x12dvoBetween, u"1", u"10");
  AddValidation(ws, "E2:E5", x12dvtDecimal, x12dvoGreaterThan, u"0.5").SetErrorStyle(x12dvesInformation);
  AddValidation(ws, "F2:F5", x12dvtDate, x12dvoBetween, u"45292", u"45657");
  AddValidation(ws, "G2:G5", x12dvtTextLength, x12dvoLessThanOrEqual, u"5");
  AddValidation(ws, "H2:H5", x12dvtCustom, x12dvoBetween, u"ISNUMBER(H2)");
  // 256 characters: one more than an explicit .xls list holds.
  AddValidation(ws, "I2", x12dvtList, x12dvoBetween, u"\"" + std::u16string(120, u'a') + u"," +
                                                        std::u16string(135, u'b') + u"\"");

  AddRule(book, ws, "A10:A20", x12ctCellIs, x12cfoBetween, {u"1", u"5"}, 0xFF0000, true);
  AddRule(book, ws, "B10:B20", x12ctCellIs, x12cfoGreaterThan, {u"100"}, 0xFFFF00, false);
  AddRule(book, ws, "C10:D20", x12ctExpression, x12cfoLessThan, {u"$C10>D10"}, 0x00FF00, true);
  // Two rules .xls has no record for: one warning for the sheet.
  AddRule(book, ws, "E10:E20", x12ctTop10, x12cfoLessThan, {}, 0xFF0000, false).SetRank(3);
  TXc12CfRule& scale = AddRule(book, ws, "F10:F20", x12ctColorScale, x12cfoLessThan, {}, 0, false);
  scale.ColorScale().Cfvos().Add(x12ctMin, u"", true);
  scale.ColorScale().Cfvos().Add(x12ctMax, u"", true);

  const std::filesystem::path out = dir / "rules.xls";
  book.SaveToFile(PathToText(out), xvExcel97);
  std::vector<std::string> warnings;
  for (const std::string& line : test::TakeRecorded(book))
    if (line.find("W2140") == 0 || line.find("W2141") == 0) warnings.push_back(line);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "W2140: Sheet \"Sheet1\": conditional format rules are not written: the .xls format "
                          "holds only cell value and formula rules, with formulas it can compile, over at most "
                          "1024 areas",
                          "W2141: Sheet \"Sheet1\": a data validation is not written: the .xls format holds no "
                          "explicit list longer than 255 characters, no formula it can not compile and no "
                          "validation larger than its record"}));

  // The groups are whole: each CONDFMT with its one CF, one DVAL with its
  // seven DV records.
  EXPECT_EQ(SheetRuleRecords(out, "sheet1"),
            (std::vector<std::string>{"CONDFMT", "CF", "CONDFMT", "CF", "CONDFMT", "CF", "DVAL", "DV", "DV", "DV",
                                      "DV", "DV", "DV", "DV"}));

  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "xlsx", dir / "lo"));
  EXPECT_EQ(RulesSeenByOpenpyxl(dir / "lo" / "rules.xlsx"),
            "CF A10:A20 cellIs between 1|5 fill=FF0000 font=bold\n"
            "CF B10:B20 cellIs greaterThan 100 fill=FFFF00 font=plain\n"
            "CF C10:D20 expression None $C10>D10 fill=00FF00 font=bold\n"
            "DV B2:B5 list - $A$1:$A$3 - prompt=Pick/One of A1:A3 error=warning/Wrong/Not in the list\n"
            "DV C2:C5 list - \"red,green,blue\" - prompt=None/None error=stop/None/None\n"
            "DV D2:D5 whole between 1 10 prompt=None/None error=stop/None/None\n"
            "DV E2:E5 decimal greaterThan 0.5 - prompt=None/None error=information/None/None\n"
            "DV F2:F5 date between 45292 45657 prompt=None/None error=stop/None/None\n"
            "DV G2:G5 textLength lessThanOrEqual 5 - prompt=None/None error=stop/None/None\n"
            "DV H2:H5 custom - ISNUMBER(H2) - prompt=None/None error=stop/None/None\n");
}

// Every comparison of a "cell value" rule, eight rules of one format: the
// records hold three conditions each, so the format is written as three
// CONDFMT records over the same cells, in priority order. A border of the
// differential format goes into the condition's border block.
TEST(ModelRulesXLS, EveryCellValueOperatorAndBorders) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path dir = test::MakeTempDir("model_rules_xls_ops");
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  TXc12DataWorksheet& ws = *book[0]->Xc12Sheet();
  TXc12ConditionalFormatting* cf = ws.ConditionalFormatting().AddCF();
  cf->SQRef().SetDelimitedText(u"B2:C9");
  const TXc12ConditionalFormattingOperator ops[] = {x12cfoLessThan, x12cfoLessThanOrEqual, x12cfoEqual,
                                                    x12cfoNotEqual, x12cfoGreaterThanOrEqual, x12cfoGreaterThan,
                                                    x12cfoBetween, x12cfoNotBetween};
  int32_t priority = 8;
  for (const TXc12ConditionalFormattingOperator op : ops) {
    TXc12CfRule* rule = cf->CfRules().Add();
    rule->SetType_(x12ctCellIs);
    rule->SetOperator(op);
    rule->SetPriority(priority--);  // listed last to first: written by priority
    rule->SetFormulas(0, U16(std::to_string(10 * op)));
    if (op >= x12cfoBetween) rule->SetFormulas(1, U16(std::to_string(10 * op + 5)));
    TXc12DXF* dxf = book.Manager()->StyleSheet().DXFs().Add();
    TXc12Color blue;
    SetXc12ColorRGB(blue, 0x0000FF);
    dxf->AddBorder()->Bottom().SetStyle(cbsThin);
    dxf->Border()->Bottom().SetColor(blue);
    rule->SetDXF(dxf);
  }
  const std::filesystem::path out = dir / "ops.xls";
  book.SaveToFile(PathToText(out), xvExcel97);
  EXPECT_EQ(SheetRuleRecords(out, "sheet1"), (std::vector<std::string>{"CONDFMT", "CF", "CF", "CF", "CONDFMT", "CF",
                                                                       "CF", "CF", "CONDFMT", "CF", "CF"}));
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "xlsx", dir / "lo"));
  const test::TCommandResult r = test::RunPython(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rules = [(rule.priority, str(rng.sqref), rule) for rng in ws.conditional_formatting for rule in rng.rules]
for _, sqref, rule in sorted(rules, key=lambda t: t[0]):
    b = rule.dxf.border.bottom if rule.dxf is not None and rule.dxf.border is not None else None
    print(sqref, rule.operator, '|'.join(rule.formula), b.style if b else None)
)",
                                                 {(dir / "lo" / "ops.xlsx").string()});
  EXPECT_EQ(r.Output,
            "B2:C9 notBetween 70|75 thin\n"
            "B2:C9 between 60|65 thin\n"
            "B2:C9 greaterThan 50 thin\n"
            "B2:C9 greaterThanOrEqual 40 thin\n"
            "B2:C9 notEqual 30 thin\n"
            "B2:C9 equal 20 thin\n"
            "B2:C9 lessThanOrEqual 10 thin\n"
            "B2:C9 lessThan 0 thin\n");
  // LibreOffice's .xlsx leaves the colours of differential borders out; its
  // own format shows the one the records hold.
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "ods", dir / "ods"));
  const test::TCommandResult ods = test::RunPython(R"py(
import sys, re, zipfile
z = zipfile.ZipFile(sys.argv[1])
text = z.read('styles.xml').decode() + z.read('content.xml').decode()
print(sorted(set(re.findall(r'border-bottom="[^"]* solid (#[0-9a-f]{6})"', text))))
)py",
                                                   {(dir / "ods" / "ops.ods").string()});
  EXPECT_EQ(ods.Output, "['#0000ff']\n");
}

// A .xls whose sheet holds validations and conditional formats of its own:
// its model lists start empty (nothing is written twice), and a rule and a
// validation added through the model go after the kept ones, which stay as
// they were.
TEST(ModelRulesXLS, CorpusRulesStayAndModelRulesJoinThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::filesystem::path source = test::CorpusDir() / "poi" / "44891.xls";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << source << " is absent";
  const std::filesystem::path dir = test::MakeTempDir("model_rules_xls_corpus");
  const std::vector<std::string> original = SheetRuleRecords(source, "sheet1");
  ASSERT_EQ(original, (std::vector<std::string>{"DVAL", "DV", "CONDFMT", "CF", "CONDFMT", "CF"}));

  // The rules of a .xls read stay on the BIFF side only.
  for (const char* name : {"poi/44891.xls", "poi/47847.xls", "poi/50939.xls", "poi/29982.xls",
                           "poi/NewStyleConditionalFormattings.xls", "exceldatareader/Test_LotsOfSheets.xls",
                           "exceldatareader/Test_Issue_11642_ValuesNotLoaded.xls"}) {
    const std::filesystem::path file = test::CorpusDir() / name;
    if (!std::filesystem::exists(file)) continue;
    TXLSSpreadsheet read;
    read.LoadFromFile(PathToText(file));
    int32_t biffRules = 0;
    for (int32_t i = 0; i < read.BIFF()->Sheets().Count(); ++i)
      biffRules += read.BIFF()->Sheets().GetSheet(i).ConditionalFormats().Count() +
                   read.BIFF()->Sheets().GetSheet(i).Validations().Count();
    EXPECT_GT(biffRules, 0) << name;
    for (int32_t i = 0; i < read.Count(); ++i) {
      EXPECT_EQ(read[i]->Xc12Sheet()->ConditionalFormatting().Count(), 0) << name << " sheet " << i;
      EXPECT_EQ(read[i]->Xc12Sheet()->DataValidations().Count(), 0) << name << " sheet " << i;
    }
  }

  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(source));
  TXc12DataWorksheet& ws = *book[0]->Xc12Sheet();
  EXPECT_EQ(ws.ConditionalFormatting().Count(), 0);
  EXPECT_EQ(ws.DataValidations().Count(), 0);
  const std::filesystem::path same = dir / "same.xls";
  book.SaveToFile(PathToText(same), xvExcel97);
  EXPECT_EQ(SheetRuleRecords(same, "sheet1"), original);
  EXPECT_EQ(test::BiffDiff(source, same, std::string(test::kWriterRegenerated) + ",BOF,RECALCID"),
            "kept records identical");

  AddValidation(ws, "K1:K4", x12dvtWhole, x12dvoBetween, u"1", u"9");
  AddRule(book, ws, "L1:L9", x12ctCellIs, x12cfoGreaterThan, {u"L$1"}, 0xFF0000, true);
  const std::filesystem::path added = dir / "added.xls";
  book.SaveToFile(PathToText(added), xvExcel97);
  EXPECT_EQ(SheetRuleRecords(added, "sheet1"),
            (std::vector<std::string>{"DVAL", "DV", "DV", "CONDFMT", "CF", "CONDFMT", "CF", "CONDFMT", "CF"}));
  // Every record of the file is there as it was but the DVAL, whose count
  // now covers the new validation.
  EXPECT_EQ(test::BiffDiff(source, added, std::string(test::kWriterRegenerated) + ",BOF,RECALCID,DVAL"),
            "kept records identical");

  // The new ones read back as written, the old ones beside them.
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(added));
  TSheet& biff = back.BIFF()->Sheets().GetSheet(0);
  ASSERT_EQ(biff.Validations().Count(), 2);
  EXPECT_EQ(biff.Validations()[1].ValidationType(), vtInteger);
  EXPECT_EQ(biff.Validations()[1].Expression2(), u"9");
  ASSERT_EQ(biff.ConditionalFormats().Count(), 3);
  const TConditionalFormat& rule = biff.ConditionalFormats()[2];
  EXPECT_EQ(rule.Condition1().CompOperator(), coGreater);
  EXPECT_EQ(rule.Condition1().GetFormulaRel1(0, 11, 4), u"L$1");  // relative column, absolute row
  EXPECT_EQ(rule.Condition1().FmtFont().FontStyle(), TXc12FontStyles{xfsBold});
}

}  // namespace
}  // namespace xls
