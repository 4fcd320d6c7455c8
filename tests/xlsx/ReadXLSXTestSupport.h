#pragma once
// Helpers of the .xlsx reader's tests: a workbook to read into (error
// manager, class factory, manager, formula service), small packages built
// from part texts, and a dumper that prints what the model holds in the
// canonical form of ../shared/tools/cellsdump, so that the reader and
// openpyxl can be compared line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "PackageTestSupport.h"
#include "support/OracleText.h"
#include "support/PlainClassFactory.h"
#include "support/TestSupport.h"
#include "workbook/core/XLSZipArchive.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

namespace xls::test {

// ---- A workbook to read into -------------------------------------------------------------------

struct TXlsxBook {
  TXLSErrorManager Errors;
  TPlainClassFactory Factory;
  TXc12Manager Manager{&Factory, &Errors};
  std::unique_ptr<TXLSFormulaHandler> Formulas;
  // The warnings of the last read ("W2002: ...").
  TStringList Messages;
  // Rows of plain values read straight from the bytes (false: every row
  // through the model), and how many rows the last read took that way.
  bool RawRows = true;
  int64_t RawRowsTaken = 0;

  TXlsxBook() {
    Manager.CreateMembers();
    Formulas = std::make_unique<TXLSFormulaHandler>(Manager);
    Errors.SetErrorList(&Messages);
  }
  // As the facade reads: clear, read, after-read steps.
  void Read(TStream& AStream, bool AReadSheets = true) {
    Manager.Clear();
    Messages.Clear();
    Manager.SetVersion(xvExcel2007);
    Manager.BeforeRead();
    TXLSReadXLSX reader(&Manager, Formulas.get());
    reader.SetRawRows(RawRows);
    reader.LoadFromStream(AStream, AReadSheets);
    RawRowsTaken = reader.RawRowsTaken();
    Manager.AfterRead();
  }
  void ReadBytes(const std::string& ABytes, bool AReadSheets = true) {
    TMemoryStream stream(ABytes);
    Read(stream, AReadSheets);
  }
  void ReadFile(const std::filesystem::path& APath) { ReadBytes(ReadFileBytes(APath)); }
  // The workbook written as the facade writes it: the used areas worked
  // out first.
  std::string WriteBytes() {
    for (int32_t i = 0; i < Manager.Worksheets().Count(); ++i) Cells(i).CalcDimensions();
    Manager.BeforeWrite();
    TMemoryStream stream;
    TXLSWriteXLSX writer(&Manager, Formulas.get());
    writer.SaveToStream(stream);
    return std::string(stream.Bytes());
  }
  TXc12DataWorksheet& Sheet(int32_t AIndex) { return *Manager.Worksheets().Items(AIndex); }
  TXLSCellMMU& Cells(int32_t AIndex = 0) { return Sheet(AIndex).Cells(); }
  bool HasMessage(const std::string& APart) const {
    for (int32_t i = 0; i < Messages.Count(); ++i)
      if (U8(Messages.Strings(i)).find(APart) != std::string::npos) return true;
    return false;
  }
};

// ---- Packages ----------------------------------------------------------------------------------

constexpr const char* kXlsxNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kReadRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string XmlHead();

// A worksheet part around the given sheetData content and what follows it.
std::string SheetXml(const std::string& ASheetData, const std::string& AAfter = "",
                     const std::string& ABefore = "");

// The parts of a package: every sheet (name and part text) below the
// workbook, optional shared strings and styles, and extra parts (with
// their relationships of the workbook given as extra workbook rels).
struct TBookParts {
  std::vector<std::pair<std::string, std::string>> Sheets;  // name, sheet XML
  std::string SST;
  std::string Styles;
  std::string WorkbookExtra;  // inside <workbook> after <sheets>
  std::string WorkbookPr;     // inside <workbook> before <sheets>
  std::string ExtraSheets;    // further <sheet> entries after those of Sheets
  TPartList Extra;            // further members
  std::string ExtraWorkbookRels;
  std::string ExtraContentTypes;

  std::string Build() const {
    TPartList parts;
    std::string types = XmlHead() +
                        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    std::string rels = XmlHead() + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    std::string sheets;
    for (size_t i = 0; i < Sheets.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      types += "<Override PartName=\"/xl/worksheets/sheet" + n +
               ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
      rels += "<Relationship Id=\"rId" + n +
              "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet" +
              n + ".xml\"/>";
      sheets += "<sheet name=\"" + Sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
      parts.push_back({"xl/worksheets/sheet" + n + ".xml", Sheets[i].second});
    }
    if (!SST.empty()) {
      types += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
      rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
      parts.push_back({"xl/sharedStrings.xml", SST});
    }
    if (!Styles.empty()) {
      types += "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
      rels += "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
      parts.push_back({"xl/styles.xml", Styles});
    }
    rels += ExtraWorkbookRels + "</Relationships>";
    types += ExtraContentTypes + "</Types>";
    parts.push_back({"[Content_Types].xml", types});
    parts.push_back({"_rels/.rels", XmlHead() +
                                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                        "</Relationships>"});
    parts.push_back({"xl/_rels/workbook.xml.rels", rels});
    parts.push_back({"xl/workbook.xml", XmlHead() + "<workbook xmlns=\"" + kXlsxNs + "\" xmlns:r=\"" + kReadRelNs + "\">" +
                                            WorkbookPr + "<sheets>" + sheets + ExtraSheets + "</sheets>" +
                                            WorkbookExtra + "</workbook>"});
    for (const auto& p : Extra) parts.push_back(p);
    return ZipOf(parts);
  }
};

std::string SSTXml(const std::vector<std::string>& AItems);

// ---- Canonical text ------------------------------------------------------------------------------

// The text of a formula cell as the package holds it ("=" and the text).
std::string FormulaText(TXlsxBook& ABook, TXLSCellMMU& ACells, int32_t ASheet, const TXLSCellItem& AItem);

// One sheet's cells in cellsdump's form (row-major order); blanks left out.
// Formula cells of their own are "f" with their text; children of array
// formulas and data tables show their cached values, as openpyxl does.
std::vector<std::string> DumpSheet(TXlsxBook& ABook, int32_t ASheet, int32_t AOracleIndex);

// Every worksheet (chart sheets left out, as openpyxl's worksheets).
std::vector<std::string> DumpBook(TXlsxBook& ABook);

// cellsdump's lines for a file, in row-major order per sheet.
std::vector<std::string> OracleDump(const std::filesystem::path& APath);

// ---- Workbook facts beyond cells ---------------------------------------------------------------

// What openpyxl reads besides the cell values, as sorted lines: non-default
// cell formats (number format, font, fill), column widths, row heights,
// merged areas, hyperlinks, comments and defined names. Both sides print
// the same canonical text; escapes "_xHHHH_", which openpyxl keeps, are
// decoded, and formula texts lose blanks, quotes, "_xlfn." and letter case.
std::vector<std::string> OracleFacts(const std::filesystem::path& APath);

std::string FactColor(const TXc12Color& AColor);

std::string FactFont(const TXc12Font* AFont);

std::string FactFill(const TXc12Fill* AFill);

std::string FactNumFmt(const TXc12NumberFormat* AFormat);

std::string FactStyle(TXlsxBook& ABook, int32_t AXF);

std::string FactFormula(const std::u16string& AText);

std::string FactNumber(const char* AFormat, double AValue);

// The same facts from the model the reader filled.
std::vector<std::string> DumpFacts(TXlsxBook& ABook);

}  // namespace xls::test
