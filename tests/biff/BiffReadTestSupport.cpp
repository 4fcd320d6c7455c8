#include "BiffReadTestSupport.h"

namespace xls::test {

std::string CompoundOf(const std::string& AStream, const char16_t* AName) {
  TCompoundFile file;
  file.Root().CreateStream(AName)->SetData(AStream);
  return file.SaveToBytes();
}

std::vector<int32_t> OracleSheets(TReadWorkbook& AWb) {
  std::vector<int32_t> sheets;
  for (int32_t i = 0; i < AWb.XLS->Sheets().Count() && i < AWb.Manager.Worksheets().Count(); ++i)
    if (AWb.XLS->Sheets().GetSheet(i).WorksheetType() != wtExcel4Macro) sheets.push_back(i);
  return sheets;
}

std::string ColorText(TReadWorkbook& AWb, const TXc12Color& AColor) {
  if (AColor.ColorType != exctIndexed || AColor.Indexed >= 64) return "auto";
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06X", AWb.Manager.Palette().PaletteRGB[AColor.Indexed] & 0xFFFFFF);
  return buf;
}

std::vector<TDumpCell> SheetCells(TXLSCellMMU& ACells, bool AWithBlanks) {
  std::vector<TDumpCell> cells;
  ACells.BeginIterate(0);
  while (ACells.IterateNext()) {
    const TXLSCellItem& item = ACells.IterCell();
    TDumpCell c{ACells.IterCellRow(), ACells.IterCellCol(), "", "", ACells.GetStyle(item)};
    switch (ACells.CellType(item)) {
      case xctBlank: c.Kind = "-"; break;
      case xctFloat: c.Kind = "n", c.Value = PyRepr(ACells.GetFloat(item)); break;
      case xctFloatFormula: c.Kind = "n", c.Value = PyRepr(ACells.GetFormulaValFloat(item)); break;
      case xctString: c.Kind = "s", c.Value = Esc(ACells.GetString(item)); break;
      case xctStringFormula: c.Kind = "s", c.Value = Esc(ACells.GetFormulaValString(item)); break;
      case xctBoolean: c.Kind = "b", c.Value = ACells.GetBoolean(item) ? "TRUE" : "FALSE"; break;
      case xctBooleanFormula: c.Kind = "b", c.Value = ACells.GetFormulaValBoolean(item) ? "TRUE" : "FALSE"; break;
      case xctError:
      case xctErrorFormula: {
        const TXc12CellError e = ACells.CellType(item) == xctError ? ACells.GetError(item) : ACells.GetFormulaValError(item);
        c.Kind = "e";
        c.Value = e >= errNull && e <= errNA ? U8(CellErrorNames[e]) : "#ERR?";
        break;
      }
      default: continue;
    }
    if (c.Kind == "-" && !AWithBlanks) continue;
    cells.push_back(std::move(c));
  }
  std::sort(cells.begin(), cells.end(),
            [](const TDumpCell& A, const TDumpCell& B) { return A.Row != B.Row ? A.Row < B.Row : A.Col < B.Col; });
  return cells;
}

std::vector<std::string> DumpValues(TReadWorkbook& AWb) {
  std::vector<std::string> lines;
  int32_t si = 0;
  for (int32_t s : OracleSheets(AWb)) {
    TXc12DataWorksheet& ws = AWb.Sheet(s);
    for (const TDumpCell& c : SheetCells(ws.Cells(), false))
      lines.push_back(std::to_string(si) + "\t" + U8(ws.Name()) + "\t" + ColLetters(c.Col) + std::to_string(c.Row + 1) +
                      "\t" + c.Kind + "\t" + c.Value);
    ++si;
  }
  return lines;
}

std::string NumFmtText(const TXc12NumberFormat* AFormat) {
  if (!AFormat) return "builtin0";
  const int32_t index = AFormat->Index();
  if (index < TXc12NumberFormats::BuiltInCount && !AFormat->StdRedefined()) return "builtin" + std::to_string(index);
  return Esc(AFormat->Value());
}

std::string FontText(TReadWorkbook& AWb, const TXc12Font& AFont) {
  char size[32];
  std::snprintf(size, sizeof size, "%g", AFont.Size());
  return "font=" + Esc(AFont.Name()) + "," + size + "," + (AFont.Style().Contains(xfsBold) ? "B" : "") +
         (AFont.Style().Contains(xfsItalic) ? "I" : "") + "," + ColorText(AWb, AFont.Color());
}

std::string LineText(TReadWorkbook& AWb, const TXc12BorderPr& ALine) {
  if (ALine.Style() == cbsNone) return "0";
  return std::to_string(ALine.Style()) + ":" + ColorText(AWb, ALine.Color());
}

std::vector<std::string> DumpFormats(TReadWorkbook& AWb) {
  std::vector<std::string> lines;
  int32_t si = 0;
  for (int32_t s : OracleSheets(AWb)) {
    TXc12DataWorksheet& ws = AWb.Sheet(s);
    for (const TDumpCell& c : SheetCells(ws.Cells(), true)) {
      const TXc12XF& xf = *AWb.Manager.StyleSheet().XFs().Items(c.XF);
      const TXc12CellAlignment& a = xf.Alignment();
      const TXc12Border& b = *xf.Border();
      const TXc12Fill& f = *xf.Fill();
      std::string line = "X\t" + std::to_string(si) + "\t" + ColLetters(c.Col) + std::to_string(c.Row + 1) + "\t" +
                         FontText(AWb, *xf.Font()) + "\tnumfmt=" + NumFmtText(xf.NumFmt());
      line += "\talign=" + std::to_string(a.HorizAlignment()) + "," + std::to_string(a.VertAlignment()) + "," +
              (a.Options().Contains(foWrapText) ? "1" : "0") + "," + std::to_string(a.Rotation()) + "," +
              std::to_string(a.Indent()) + "," + (a.Options().Contains(foShrinkToFit) ? "1" : "0");
      line += "\tborder=" + LineText(AWb, b.Left()) + "|" + LineText(AWb, b.Right()) + "|" + LineText(AWb, b.Top()) +
              "|" + LineText(AWb, b.Bottom());
      line += "\tfill=" + (f.PatternType() == efpNone
                               ? std::string("0")
                               : std::to_string(f.PatternType()) + ":" + ColorText(AWb, f.FgColor()) + ":" +
                                     ColorText(AWb, f.BgColor()));
      lines.push_back(std::move(line));
    }
    ++si;
  }
  return lines;
}

std::string HyperlinkKind(const TXc12Hyperlink& ALink) {
  if (ALink.HyperlinkType() == xhltUNC) return "unc";
  if (ALink.HyperlinkType() == xhltWorkbook) return "workbook";
  switch (ALink.HyperlinkEnc()) {
    case xhltURL: return "url";
    case xhltFile: return "local file";
    default: return "unknown";
  }
}

std::vector<std::string> DumpSheetLines(TReadWorkbook& AWb) {
  std::vector<std::string> lines;
  int32_t si = 0;
  for (int32_t s : OracleSheets(AWb)) {
    TXc12DataWorksheet& ws = AWb.Sheet(s);
    const std::string n = std::to_string(si);
    lines.push_back("S\t" + n + "\t" + Esc(ws.Name()) + "\t" + std::to_string(ws.State()));
    std::vector<std::string> merged;
    for (int32_t i = 0; i < ws.MergedCells().Count(); ++i) {
      const TXc12MergedCell& m = *ws.MergedCells()[i];
      merged.push_back("M\t" + n + "\t" + std::to_string(m.Row1()) + "\t" + std::to_string(m.Row2()) + "\t" +
                       std::to_string(m.Col1()) + "\t" + std::to_string(m.Col2()));
    }
    std::sort(merged.begin(), merged.end());
    lines.insert(lines.end(), merged.begin(), merged.end());
    for (int32_t i = 0; i < ws.Hyperlinks().Count(); ++i) {
      const TXc12Hyperlink& h = *ws.Hyperlinks()[i];
      const std::string kind = HyperlinkKind(h);
      lines.push_back("H\t" + n + "\t" + std::to_string(h.Row1()) + "\t" + std::to_string(h.Row2()) + "\t" +
                      std::to_string(h.Col1()) + "\t" + std::to_string(h.Col2()) + "\t" + kind + "\t" +
                      (kind == "workbook" || kind == "unknown" ? "" : Esc(h.RawAddress())) + "\t" +
                      Esc(h.Display()) + "\t" + Esc(h.Location()) + "\t" + Esc(h.Tooltip()));
    }
    ++si;
  }
  return lines;
}

std::string UpLevelsLeftOut(std::string ALine) {
  const size_t at = ALine.find("\tlocal file\t");
  if (at == std::string::npos) return ALine;
  const size_t start = at + 12;
  while (ALine.compare(start, 4, "..\\\\") == 0) ALine.erase(start, 4);
  return ALine;
}

std::string Joined(const std::vector<std::string>& AFields) {
  std::string out;
  for (size_t i = 0; i < AFields.size(); ++i) out += (i ? "\t" : "") + AFields[i];
  return out;
}

std::string Missing(const std::vector<std::string>& A, const std::vector<std::string>& B, size_t AMax) {
  std::multiset<std::string> b(B.begin(), B.end());
  std::string out;
  size_t n = 0;
  for (const std::string& line : A) {
    auto it = b.find(line);
    if (it != b.end()) {
      b.erase(it);
      continue;
    }
    if (n++ < AMax) out += "  " + line + "\n";
  }
  return n ? out + "  (" + std::to_string(n) + " in all)\n" : "";
}

void ExpectSameLines(std::vector<std::string> AOracle, std::vector<std::string> AOurs, const std::string& AWhat) {
  std::sort(AOracle.begin(), AOracle.end());
  std::sort(AOurs.begin(), AOurs.end());
  if (AOracle == AOurs) return;
  ADD_FAILURE() << AWhat << " differ.\nxlrd only:\n" << Missing(AOracle, AOurs) << "ours only:\n" << Missing(AOurs, AOracle);
}

void CompareWithOracles(const std::filesystem::path& AFile, TReadWorkbook& AWb) {
  const bool old = AWb.XLS->Version() < xvExcel50;
  auto canonical = [&](std::string ALine) {
    // xlrd names the one sheet of a BIFF2-4 file "Sheet 1".
    if (old) {
      const size_t at = ALine.find("\tSheet 1\t");
      if (at != std::string::npos && at < 4) ALine.replace(at, 9, "\tSheet1\t");
    }
    return ALine;
  };
  const TCommandResult values = RunCellsDump(AFile);
  ASSERT_EQ(values.ExitCode, 0) << "cellsdump failed on " << AFile;
  std::vector<std::string> oracle;
  for (const std::string& line : SplitLines(values.Output))
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) oracle.push_back(canonical(line));
  ExpectSameLines(oracle, DumpValues(AWb), "cell values");

  const TCommandResult formats = RunOracle("xlrd_dump.py", {"formats", AFile.string()});
  ASSERT_EQ(formats.ExitCode, 0) << "the format oracle failed on " << AFile;
  std::vector<std::string> xlrdLines, checks;
  for (const std::string& line : SplitLines(formats.Output)) {
    if (line.size() < 2 || line[1] != '\t') continue;
    switch (line[0]) {
      case 'S': case 'M': xlrdLines.push_back(canonical(line)); break;
      case 'H': xlrdLines.push_back(UpLevelsLeftOut(line)); break;
      case 'X': {
        std::vector<std::string> f = SplitTabs(line);
        // Before BIFF5 a format the file did not define is one of the 34
        // default formats of that version for us, and format 0 for xlrd.
        if (old && f[4].rfind("numfmt=builtin", 0) == 0) f[4] = "numfmt=*";
        xlrdLines.push_back(Joined(f));
        break;
      }
      default: checks.push_back(line);
    }
  }
  std::vector<std::string> ours;
  for (std::string& line : DumpSheetLines(AWb)) ours.push_back(line[0] == 'H' ? UpLevelsLeftOut(line) : line);
  for (std::string& line : DumpFormats(AWb)) ours.push_back(std::move(line));
  // Fields the oracle leaves open ("font=*", "numfmt=*") are not compared.
  std::map<std::string, std::vector<std::string>> wild;
  for (const std::string& line : xlrdLines)
    if (line[0] == 'X' && line.find("=*") != std::string::npos) wild[line.substr(0, line.find("\tfont="))] = SplitTabs(line);
  for (std::string& line : ours) {
    if (line[0] != 'X') continue;
    const auto it = wild.find(line.substr(0, line.find("\tfont=")));
    if (it == wild.end()) continue;
    std::vector<std::string> f = SplitTabs(line);
    for (size_t i = 0; i < f.size() && i < it->second.size(); ++i)
      if (it->second[i].size() >= 2 && it->second[i].substr(it->second[i].size() - 2) == "=*") f[i] = it->second[i];
    line = Joined(f);
  }
  ExpectSameLines(xlrdLines, ours, "sheets, merged cells, hyperlinks and cell formats");

  const std::vector<int32_t> sheets = OracleSheets(AWb);
  for (const std::string& line : checks) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f[0] == "F") {
      // xlrd's font i is our font i + 1 (our own default font comes first),
      // with the placeholder of the font index 4 that files never write.
      const int32_t index = std::stoi(f[1]);
      const TXc12Fonts& fonts = AWb.Manager.StyleSheet().Fonts();
      ASSERT_LT(index + 1, fonts.Count());
      if (index != 4) {
        EXPECT_EQ(f[2], Esc(fonts.Items(index + 1)->Name())) << "font " << index;
        EXPECT_EQ(std::stod(f[3]) / 20, fonts.Items(index + 1)->Size()) << "font " << index;
      }
      continue;
    }
    if (f[0] == "B") {
      EXPECT_EQ(f[1], AWb.Manager.Workbook().WorkbookPr().Date1904() ? "1" : "0") << "date mode";
      if (f[2] != "-") {
        EXPECT_EQ(f[2], std::to_string(AWb.XLS->Codepage())) << "code page";
      }
      continue;
    }
    const size_t si = std::stoul(f[1]);
    ASSERT_LT(si, sheets.size());
    TXc12DataWorksheet& ws = AWb.Sheet(sheets[si]);
    const int32_t at = std::stoi(f[2]);
    if (f[0] == "R") {
      const TXLSMMURowHeader* row = ws.Cells().FindRow(at);
      EXPECT_TRUE(row && std::to_string(row->Height()) == f[3]) << "row " << at + 1 << " of sheet " << si
                                                                 << ": xlrd height " << f[3];
    } else if (f[0] == "C") {
      const TXc12Column* found = nullptr;
      for (int32_t i = 0; i < ws.Columns().Count(); ++i)
        if (const TXc12Column* c = ws.Columns()[i]; c && c->Min() <= at && at <= c->Max()) found = c;
      // A BIFF2 column given only a default format has width 0 for xlrd.
      EXPECT_TRUE(found ? std::to_string(std::lround(found->Width() * 255)) == f[3] : f[3] == "0")
          << "column " << at << " of sheet " << si << ": xlrd width " << f[3];
    }
  }
}

}  // namespace xls::test
