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
#include <utility>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/core/XLSZipArchive.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"

namespace xls::test {

// ---- A workbook to read into -------------------------------------------------------------------

class TXlsxReadClassFactory : public TXLSClassFactory {
public:
  class TDrawing : public TXLSSheetDrawingIntf {
  public:
    void ClearWsDr() override {}
  };
  class TPivotTables : public TXLSPivotTablesIntf {
  public:
    void Clear() override {}
    TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition*) const override { return nullptr; }
  };
  class TPivotCaches : public TXLSPivotCachesIntf {
  public:
    void Clear() override {}
  };
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override { return std::make_unique<TDrawing>(); }
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override { return nullptr; }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override { return std::make_unique<TPivotTables>(); }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override { return std::make_unique<TPivotCaches>(); }
};

struct TXlsxBook {
  TXLSErrorManager Errors;
  TXlsxReadClassFactory Factory;
  TXc12Manager Manager{&Factory, &Errors};
  std::unique_ptr<TXLSFormulaHandler> Formulas;
  // The warnings of the last read ("W2002: ...").
  TStringList Messages;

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
    reader.LoadFromStream(AStream, AReadSheets);
    Manager.AfterRead();
  }
  void ReadBytes(const std::string& ABytes, bool AReadSheets = true) {
    TMemoryStream stream(ABytes);
    Read(stream, AReadSheets);
  }
  void ReadFile(const std::filesystem::path& APath) { ReadBytes(ReadFileBytes(APath)); }
  TXc12DataWorksheet& Sheet(int32_t AIndex) { return *Manager.Worksheets().Items(AIndex); }
  TXLSCellMMU& Cells(int32_t AIndex = 0) { return Sheet(AIndex).Cells(); }
  bool HasMessage(const std::string& APart) const {
    for (int32_t i = 0; i < Messages.Count(); ++i)
      if (U8(Messages.Strings(i)).find(APart) != std::string::npos) return true;
    return false;
  }
};

// ---- Packages ----------------------------------------------------------------------------------

using TPartList = std::vector<std::pair<std::string, std::string>>;

inline std::string ZipOf(const TPartList& AParts) {
  TMemoryStream out;
  TXLSZipArchive zip;
  zip.OpenWrite(out);
  for (const auto& [name, bytes] : AParts) {
    TMemoryStream data(bytes);
    zip.AddStream(U16(name), data);
  }
  zip.Close();
  out.SetPosition(0);
  return out.ReadRest();
}

constexpr const char* kXlsxNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline std::string XmlHead() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

// A worksheet part around the given sheetData content and what follows it.
inline std::string SheetXml(const std::string& ASheetData, const std::string& AAfter = "",
                            const std::string& ABefore = "") {
  return XmlHead() + "<worksheet xmlns=\"" + kXlsxNs + "\" xmlns:r=\"" + kRelNs + "\">" + ABefore + "<sheetData>" +
         ASheetData + "</sheetData>" + AAfter + "</worksheet>";
}

// The parts of a package: every sheet (name and part text) below the
// workbook, optional shared strings and styles, and extra parts (with
// their relationships of the workbook given as extra workbook rels).
struct TBookParts {
  std::vector<std::pair<std::string, std::string>> Sheets;  // name, sheet XML
  std::string SST;
  std::string Styles;
  std::string WorkbookExtra;  // inside <workbook> after <sheets>
  std::string WorkbookPr;     // inside <workbook> before <sheets>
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
    parts.push_back({"xl/workbook.xml", XmlHead() + "<workbook xmlns=\"" + kXlsxNs + "\" xmlns:r=\"" + kRelNs + "\">" +
                                            WorkbookPr + "<sheets>" + sheets + "</sheets>" + WorkbookExtra +
                                            "</workbook>"});
    for (const auto& p : Extra) parts.push_back(p);
    return ZipOf(parts);
  }
};

inline std::string SSTXml(const std::vector<std::string>& AItems) {
  std::string x = XmlHead() + "<sst xmlns=\"" + kXlsxNs + "\">";
  for (const std::string& item : AItems) x += item.starts_with("<") ? "<si>" + item + "</si>" : "<si><t>" + item + "</t></si>";
  return x + "</sst>";
}

// ---- Canonical text ------------------------------------------------------------------------------

// A double as Python's repr() writes it.
inline std::string PyRepr(double AValue) {
  if (std::isnan(AValue)) return "nan";
  if (std::isinf(AValue)) return AValue < 0 ? "-inf" : "inf";
  if (AValue == 0) return std::signbit(AValue) ? "-0.0" : "0.0";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const size_t e = sci.find('e');
  std::string digits = sci.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int exp = std::stoi(sci.substr(e + 1));
  const int decpt = exp + 1;
  std::string out;
  if (decpt <= -4 || decpt > 16) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    out += ebuf;
  } else if (decpt <= 0) {
    out = "0." + std::string(static_cast<size_t>(-decpt), '0') + digits;
  } else if (static_cast<size_t>(decpt) >= digits.size()) {
    out = digits + std::string(static_cast<size_t>(decpt) - digits.size(), '0') + ".0";
  } else {
    out = digits.substr(0, static_cast<size_t>(decpt)) + "." + digits.substr(static_cast<size_t>(decpt));
  }
  return sign + out;
}

inline std::string Esc(std::u16string_view AText) {
  std::string out;
  for (char c : U8(AText)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

inline std::string ColLetters(int32_t ACol) {
  std::string s;
  ++ACol;
  while (ACol > 0) {
    const int32_t r = (ACol - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + r));
    ACol = (ACol - 1) / 26;
  }
  return s;
}

// The text of a formula cell as the package holds it ("=" and the text).
inline std::string FormulaText(TXlsxBook& ABook, TXLSCellMMU& ACells, int32_t ASheet, const TXLSCellItem& AItem) {
  if (!ACells.IsFormulaCompiled(AItem)) return "=" + Esc(ACells.GetFormula(AItem));
  const TXLSPtgs* ptgs = nullptr;
  const int32_t size = ACells.GetFormulaPtgs(AItem, ptgs);
  return "=" + Esc(ABook.Formulas->DecodeFormula(&ACells, ASheet, ptgs, size, true));
}

// One sheet's cells in cellsdump's form (row-major order); blanks left out.
// Formula cells of their own are "f" with their text; children of array
// formulas and data tables show their cached values, as openpyxl does.
inline std::vector<std::string> DumpSheet(TXlsxBook& ABook, int32_t ASheet, int32_t AOracleIndex) {
  TXc12DataWorksheet& ws = ABook.Sheet(ASheet);
  TXLSCellMMU& cells = ws.Cells();
  struct TLine {
    int32_t Row, Col;
    std::string Text;
  };
  std::vector<TLine> lines;
  cells.BeginIterate(0);
  while (cells.IterateNext()) {
    const TXLSCellItem item = cells.IterCell();
    const int32_t row = cells.IterCellRow(), col = cells.IterCellCol();
    std::string kind, value;
    const TXLSCellType type = cells.CellType(item);
    const TXLSCellFormulaType ftype = type >= xctFloatFormula ? cells.FormulaType(item) : xcftNormal;
    if (type >= xctFloatFormula && ftype == xcftDataTable) {
      kind = "f";  // a data table has no formula text
      value = "=";
    } else if (type >= xctFloatFormula && ftype != xcftArrayChild && ftype != xcftDataTableChild) {
      kind = "f";
      value = FormulaText(ABook, cells, ASheet, item);
    } else {
      switch (type) {
        case xctFloat: kind = "n", value = PyRepr(cells.GetFloat(item)); break;
        case xctFloatFormula: kind = "n", value = PyRepr(cells.GetFormulaValFloat(item)); break;
        case xctString: kind = "s", value = Esc(cells.GetString(item)); break;
        case xctStringFormula: kind = "s", value = Esc(cells.GetFormulaValString(item)); break;
        case xctBoolean: kind = "b", value = cells.GetBoolean(item) ? "TRUE" : "FALSE"; break;
        case xctBooleanFormula: kind = "b", value = cells.GetFormulaValBoolean(item) ? "TRUE" : "FALSE"; break;
        case xctError:
        case xctErrorFormula: {
          const TXc12CellError e = type == xctError ? cells.GetError(item) : cells.GetFormulaValError(item);
          kind = "e";
          value = e >= errNull && e <= errGettingData ? U8(CellErrorNames[e]) : "#ERR?";
          break;
        }
        default: continue;
      }
    }
    lines.push_back({row, col,
                     std::to_string(AOracleIndex) + "\t" + U8(ws.Name()) + "\t" + ColLetters(col) +
                         std::to_string(row + 1) + "\t" + kind + "\t" + value});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TLine& A, const TLine& B) { return A.Row != B.Row ? A.Row < B.Row : A.Col < B.Col; });
  std::vector<std::string> out;
  for (TLine& l : lines) out.push_back(std::move(l.Text));
  return out;
}

// Every worksheet (chart sheets left out, as openpyxl's worksheets).
inline std::vector<std::string> DumpBook(TXlsxBook& ABook) {
  std::vector<std::string> out;
  int32_t oracle = 0;
  for (int32_t s = 0; s < ABook.Manager.Worksheets().Count(); ++s) {
    if (ABook.Sheet(s).IsChartSheet()) continue;
    for (std::string& line : DumpSheet(ABook, s, oracle)) out.push_back(std::move(line));
    ++oracle;
  }
  return out;
}

// cellsdump's lines for a file, in row-major order per sheet.
inline std::vector<std::string> OracleDump(const std::filesystem::path& APath) {
  const TCommandResult r =
      RunCommand(ShellQuote(SystemPython()) + " " + ShellQuote((ToolsDir() / "cellsdump").string()) + " " +
                 ShellQuote(APath.string()) + " 2>/dev/null");
  std::vector<std::string> lines = SplitLines(r.Output);
  if (r.ExitCode != 0) lines.insert(lines.begin(), "ORACLE FAILED " + std::to_string(r.ExitCode));
  return lines;
}

}  // namespace xls::test
