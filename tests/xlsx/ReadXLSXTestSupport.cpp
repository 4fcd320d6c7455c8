#include "ReadXLSXTestSupport.h"

namespace xls::test {

std::string XmlHead() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

std::string SheetXml(const std::string& ASheetData, const std::string& AAfter,
                     const std::string& ABefore) {
  return XmlHead() + "<worksheet xmlns=\"" + kXlsxNs + "\" xmlns:r=\"" + kReadRelNs + "\">" + ABefore + "<sheetData>" +
         ASheetData + "</sheetData>" + AAfter + "</worksheet>";
}

std::string SSTXml(const std::vector<std::string>& AItems) {
  std::string x = XmlHead() + "<sst xmlns=\"" + kXlsxNs + "\">";
  for (const std::string& item : AItems) x += item.starts_with("<") ? "<si>" + item + "</si>" : "<si><t>" + item + "</t></si>";
  return x + "</sst>";
}

std::string FormulaText(TXlsxBook& ABook, TXLSCellMMU& ACells, int32_t ASheet, const TXLSCellItem& AItem) {
  if (!ACells.IsFormulaCompiled(AItem)) return "=" + Esc(ACells.GetFormula(AItem));
  const TXLSPtgs* ptgs = nullptr;
  const int32_t size = ACells.GetFormulaPtgs(AItem, ptgs);
  return "=" + Esc(ABook.Formulas->DecodeFormula(&ACells, ASheet, ptgs, size, true));
}

std::vector<std::string> DumpSheet(TXlsxBook& ABook, int32_t ASheet, int32_t AOracleIndex) {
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

std::vector<std::string> DumpBook(TXlsxBook& ABook) {
  std::vector<std::string> out;
  int32_t oracle = 0;
  for (int32_t s = 0; s < ABook.Manager.Worksheets().Count(); ++s) {
    if (ABook.Sheet(s).IsChartSheet()) continue;
    for (std::string& line : DumpSheet(ABook, s, oracle)) out.push_back(std::move(line));
    ++oracle;
  }
  return out;
}

// An oracle's lines, led by a line no reader gives when it failed, so that
// a comparison with them fails.
namespace {
std::vector<std::string> ReaderOracleLines(const TCommandResult& AResult) {
  std::vector<std::string> lines = SplitLines(AResult.Output);
  if (AResult.ExitCode != 0) lines.insert(lines.begin(), "ORACLE FAILED " + std::to_string(AResult.ExitCode));
  return lines;
}
}  // namespace

std::vector<std::string> OracleDump(const std::filesystem::path& APath) {
  return ReaderOracleLines(RunCellsDump(APath));
}

std::vector<std::string> OracleFacts(const std::filesystem::path& APath) {
  return ReaderOracleLines(RunOracle("openpyxl_dump.py", {"facts", APath.string()}));
}

std::string FactColor(const TXc12Color& AColor) {
  char buf[64];
  switch (AColor.ColorType) {
    case exctRgb: std::snprintf(buf, sizeof buf, "rgb:%06X", AColor.OrigRGB & 0xFFFFFF); break;
    case exctTheme: std::snprintf(buf, sizeof buf, "theme:%d", static_cast<int>(AColor.Theme)); break;
    case exctIndexed: std::snprintf(buf, sizeof buf, "indexed:%d", static_cast<int>(AColor.Indexed)); break;
    default: return "-";
  }
  char tint[32];
  std::snprintf(tint, sizeof tint, ":%.4f", AColor.Tint);
  return std::string(buf) + tint;
}

std::string FactFont(const TXc12Font* AFont) {
  if (!AFont) return "-";
  static const char* underline[] = {"none", "single", "double", "singleAccounting", "doubleAccounting"};
  static const char* vert[] = {"", "superscript", "subscript"};
  char size[32];
  std::snprintf(size, sizeof size, "%g", AFont->Size());
  const TXc12FontStyles s = AFont->Style();
  return (AFont->Name().empty() ? std::string("None") : U8(AFont->Name())) + "|" + size + "|" + (s.Contains(xfsBold) ? "1" : "0") + "|" +
         (s.Contains(xfsItalic) ? "1" : "0") + "|" + underline[std::min<int>(AFont->Underline(), 4)] + "|" +
         (s.Contains(xfsStrikeOut) ? "1" : "0") + "|" + vert[std::min<int>(AFont->SubSuperscript(), 2)] + "|" +
         FactColor(AFont->Color());
}

std::string FactFill(const TXc12Fill* AFill) {
  static const char* patterns[] = {"none", "solid", "mediumGray", "darkGray", "lightGray", "darkHorizontal",
                                   "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
                                   "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid",
                                   "lightTrellis", "gray125", "gray0625"};
  if (!AFill) return "none";
  if (AFill->IsGradientFill()) return "gradient";
  const int p = std::min<int>(AFill->PatternType(), 18);
  if (p == 0) return "none";
  return std::string(patterns[p]) + "|" + FactColor(AFill->FgColor()) + "|" +
         (p == 1 ? "-" : FactColor(AFill->BgColor()));
}

std::string FactNumFmt(const TXc12NumberFormat* AFormat) {
  if (!AFormat) return "#0";
  // openpyxl gives a custom code that equals a built-in one the built-in id.
  static const std::map<std::u16string, int> builtIn{
      {u"General", 0}, {u"0", 1},      {u"0.00", 2},      {u"#,##0", 3},   {u"#,##0.00", 4},
      {u"0%", 9},      {u"0.00%", 10}, {u"0.00E+00", 11}, {u"# ?/?", 12},  {u"# ?\?/??", 13},
      {u"h:mm", 20},   {u"mm:ss", 45}, {u"[h]:mm:ss", 46}, {u"mm:ss.0", 47}, {u"@", 49}};
  if (const auto at = builtIn.find(AFormat->Value()); at != builtIn.end()) return "#" + std::to_string(at->second);
  if (AFormat->Index() < 164 && !AFormat->StdRedefined() &&
      (AFormat->Index() < TXc12NumberFormats::BuiltInCount || AFormat->Value().empty()))
    return "#" + std::to_string(AFormat->Index());
  return U8(AFormat->Value());
}

std::string FactStyle(TXlsxBook& ABook, int32_t AXF) {
  TXc12DataStyleSheet& styles = ABook.Manager.StyleSheet();
  if (AXF < 0 || AXF >= styles.XFs().Count()) AXF = 0;
  const TXc12XF* xf = styles.XFs().Items(AXF);
  return FactNumFmt(xf->NumFmt()) + "\t" + FactFont(xf->Font()) + "\t" + FactFill(xf->Fill());
}

std::string FactFormula(const std::u16string& AText) {
  std::string out;
  for (char c : U8(AText)) {
    if (c == '\'' || c == '$' || std::isspace(static_cast<unsigned char>(c))) continue;
    out.push_back(c);
  }
  for (size_t at; (at = out.find("_XLFN.")) != std::string::npos;) out.erase(at, 6);
  return out;
}

std::string FactNumber(const char* AFormat, double AValue) {
  char buf[64];
  std::snprintf(buf, sizeof buf, AFormat, AValue);
  return buf;
}

std::vector<std::string> DumpFacts(TXlsxBook& ABook) {
  std::vector<std::string> out;
  const TXc12DefinedNames& names = ABook.Manager.Workbook().DefinedNames();
  for (int32_t i = 0; i < names.Count(); ++i) {
    const TXc12DefinedName* n = names.Items(i);
    if (n->Name().empty() || n->Name().starts_with(u"_xlnm.")) continue;
    out.push_back("name\t" + (n->LocalSheetId() < 0 ? std::string("None") : std::to_string(n->LocalSheetId())) +
                  "\t" + U8(n->Name()) + "\t" + FactFormula(n->Content()));
  }
  const std::string defaultStyle = FactStyle(ABook, 0);
  for (int32_t s = 0; s < ABook.Manager.Worksheets().Count(); ++s) {
    TXc12DataWorksheet& ws = ABook.Sheet(s);
    if (ws.IsChartSheet()) continue;
    const std::string t = U8(ws.Name());
    TXLSCellMMU& cells = ws.Cells();
    auto covered = [&](int32_t ACol, int32_t ARow) {
      for (int32_t i = 0; i < ws.MergedCells().Count(); ++i) {
        const TXLSCellArea a = ws.MergedCells().Items(i)->Ref();
        if (ACol >= a.Col1 && ACol <= a.Col2 && ARow >= a.Row1 && ARow <= a.Row2 && (ACol != a.Col1 || ARow != a.Row1))
          return true;
      }
      return false;
    };
    cells.BeginIterate(0);
    while (cells.IterateNext()) {
      if (covered(cells.IterCellCol(), cells.IterCellRow())) continue;
      const std::string style = FactStyle(ABook, cells.IterGetStyleIndex());
      if (style != defaultStyle)
        out.push_back("fmt\t" + t + "\t" + ColLetters(cells.IterCellCol()) + std::to_string(cells.IterCellRow() + 1) +
                      "\t" + style);
    }
    for (int32_t i = 0; i < ws.Comments().Count(); ++i) {
      const TXc12Comment* c = ws.Comments().Items(i);
      out.push_back("comment\t" + t + "\t" + ColLetters(c->Col()) + std::to_string(c->Row() + 1) + "\t" +
                    Esc(c->Text()) + "\t" + (c->Author() ? Esc(c->Author()->Name()) : std::string("None")));
    }
    std::set<std::string> links;
    for (int32_t i = 0; i < ws.Hyperlinks().Count(); ++i) {
      const TXc12Hyperlink* h = ws.Hyperlinks().Items(i);
      // openpyxl gives every cell of a link's area a link of its own.
      const std::string rest = "\t" + (h->HyperlinkType() == xhltWorkbook ? std::string() : Esc(h->RawAddress())) +
                               "\t" + Esc(h->Location()) + "\t" + Esc(h->Display()) + "\t" + Esc(h->Tooltip());
      const TXLSCellArea a = h->Ref();
      if (static_cast<int64_t>(a.Col2 - a.Col1 + 1) * (a.Row2 - a.Row1 + 1) > 10000) {
        links.insert("link\t" + t + "\t" + U8(CellAreaToA1Text(a)) + rest);
        continue;
      }
      for (int32_t r = a.Row1; r <= a.Row2; ++r)
        for (int32_t c = a.Col1; c <= a.Col2; ++c)
          links.insert("link\t" + t + "\t" + ColLetters(c) + std::to_string(r + 1) + rest);
    }
    out.insert(out.end(), links.begin(), links.end());
    for (int32_t i = 0; i < ws.Columns().Count(); ++i) {
      const TXc12Column* c = ws.Columns().Items(i);
      const bool hidden = c->Options().Contains(xcoHidden);
      // A width of 13 is openpyxl's for a column without one: not compared.
      const double width = c->Width() == 13 ? 0 : c->Width();
      if (width != 0 || hidden)
        out.push_back("col\t" + t + "\t" + std::to_string(c->Min() + 1) + ":" + std::to_string(c->Max() + 1) + "\t" +
                      FactNumber("%.4f", width) + "\t" + (hidden ? "1" : "0"));
    }
    for (int32_t r = 0; r <= XLS_MAXROW; ++r) {
      const TXLSMMURowHeader* row = cells.FindRow(r);
      if (!row) continue;
      const bool hidden = row->RowOptions().Contains(xroHidden);
      if (row->Height() != 0xFFFF || hidden)
        out.push_back("row\t" + t + "\t" + std::to_string(r + 1) + "\t" +
                      FactNumber("%.1f", row->Height() == 0xFFFF ? 0.0 : row->Height() / 20.0) + "\t" +
                      (hidden ? "1" : "0"));
    }
    for (int32_t i = 0; i < ws.MergedCells().Count(); ++i)
      out.push_back("merged\t" + t + "\t" + U8(CellAreaToA1Text(ws.MergedCells().Items(i)->Ref())));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace xls::test
