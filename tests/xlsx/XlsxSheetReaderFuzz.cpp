// The .xlsx reader on arbitrary bytes. The first byte chooses what the rest
// is: a worksheet part (even: put into a small package with shared strings,
// styles, a comments part and a second sheet, so that string and style
// indexes, formulas across sheets and comments meet real tables), or a
// whole package (odd), whose sheet drawings are read into drawing
// documents and which is written again. Any outcome but a clear exception
// or a loaded workbook is a fault; so is a worksheet part whose rows read differently
// straight from the bytes than through the model.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Stream.h"
#include "tests/xlsx/DrawingClassFactory.h"
#include "tests/xlsx/PackageTestSupport.h"
#include "tests/xlsx/RowsDump.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

namespace {

using namespace xls;

const char* const kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string PackageAround(const std::string& ASheet) {
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  return test::ZipOf({
      {"[Content_Types].xml",
       std::string(kHead) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
      {"_rels/.rels", std::string(kHead) + rels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/_rels/workbook.xml.rels",
       std::string(kHead) + rels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRel +
           "/worksheet\" Target=\"worksheets/sheet2.xml\"/><Relationship Id=\"rId3\" Type=\"" + kRel +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId4\" Type=\"" + kRel +
           "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string(kHead) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRel +
                              "\"><sheets><sheet name=\"Fuzz\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" "
                              "sheetId=\"2\" r:id=\"rId2\"/></sheets><definedNames><definedName name=\"N\">Two!$A$1"
                              "</definedName></definedNames></workbook>"},
      {"xl/worksheets/sheet1.xml", ASheet},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       std::string(kHead) + rels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
           "/comments\" Target=\"../comments1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRel +
           "/hyperlink\" Target=\"https://example.com/\" TargetMode=\"External\"/></Relationships>"},
      {"xl/comments1.xml", std::string(kHead) + "<comments xmlns=\"" + kMain +
                               "\"><authors><author>A</author></authors><commentList><comment ref=\"A1\" "
                               "authorId=\"0\"><text><t>note</t></text></comment></commentList></comments>"},
      {"xl/worksheets/sheet2.xml", std::string(kHead) + "<worksheet xmlns=\"" + kMain +
                                       "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"
                                       "</worksheet>"},
      {"xl/sharedStrings.xml", std::string(kHead) + "<sst xmlns=\"" + kMain +
                                   "\"><si><t>one</t></si><si><r><rPr><b/></rPr><t>two</t></r></si></sst>"},
      {"xl/styles.xml", std::string(kHead) + "<styleSheet xmlns=\"" + kMain +
                            "\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"0.000\"/></numFmts><fonts>"
                            "<font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills><fill><patternFill/>"
                            "</fill></fills><borders><border/></borders><cellXfs><xf numFmtId=\"0\"/><xf "
                            "numFmtId=\"164\" fontId=\"0\"/></cellXfs></styleSheet>"}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(AData) + 1, ASize - 1);
  const std::string package = (AData[0] & 1) ? rest : PackageAround(rest);

  // A worksheet part is read both ways the reader takes rows: straight
  // from the bytes and through the model must leave the same.
  std::vector<std::string> dumps[2];
  for (const bool raw : {true, false}) {
    TXLSErrorManager errors;
    TStringList messages;
    errors.SetErrorList(&messages);
    errors.SetIgnoreXMLWarnings(false);
    test::TDrawingClassFactory factory;
    TXc12Manager manager(&factory, &errors);
    manager.CreateMembers();
    if (AData[0] & 1) factory.Pictures = &manager.GrManager();
    TXLSFormulaHandler formulas(manager);
    manager.Clear();
    manager.SetVersion(xvExcel2007);
    manager.BeforeRead();
    std::vector<std::string>& dump = dumps[raw ? 0 : 1];
    try {
      TMemoryStream stream(package);
      TXLSReadXLSX reader(&manager, &formulas);
      reader.SetRawRows(raw);
      reader.LoadFromStream(stream, true);
      manager.AfterRead();
      dump = test::RowsDump(manager, messages);
      if (AData[0] & 1) {
        manager.BeforeWrite();
        TMemoryStream out;
        TXLSWriteXLSX(&manager, &formulas).SaveToStream(out);
      }
    } catch (const EXLSException& e) {
      dump = {std::string("error ") + e.what()};
    }
    if (AData[0] & 1) break;  // whole packages: the reading alone
  }
  if (!(AData[0] & 1) && dumps[0] != dumps[1]) {
    size_t i = 0;
    while (i < dumps[0].size() && i < dumps[1].size() && dumps[0][i] == dumps[1][i]) ++i;
    std::fprintf(stderr, "rows read differently at line %zu:\n  bytes: %s\n  model: %s\n", i,
                 i < dumps[0].size() ? dumps[0][i].c_str() : "(end)", i < dumps[1].size() ? dumps[1][i].c_str() : "(end)");
    __builtin_trap();
  }
  return 0;
}
