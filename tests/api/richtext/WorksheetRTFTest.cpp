// A cell's rich text as an RTF document: saving and loading one cell
// (text and font runs survive the round trip), the length limit, the
// format a loaded cell takes, importing a document into a block of cells;
// checked against LibreOffice Writer (our RTF as HTML) and against a
// workbook with rich-text cells written by xlsxwriter.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12StyleLists.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

// A font as the conversion carries it: name, size, bold, italic,
// underline (none, single, double) and RGB colour.
struct TRTFRunFont {
  int32_t Index = 0;
  std::string Name;
  double Size = 0;
  bool Bold = false;
  bool Italic = false;
  std::string Underline = "none";
  uint32_t Color = 0;

  bool operator==(const TRTFRunFont&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TRTFRunFont& A) {
  return AOut << "{" << A.Index << " " << A.Name << " " << A.Size << (A.Bold ? " b" : "") << (A.Italic ? " i" : "")
              << " u=" << A.Underline << " #" << std::hex << A.Color << std::dec << "}";
}

TRTFRunFont RTFRunFontOf(TXc12Manager& AManager, const TXc12FontRun& ARun) {
  TRTFRunFont f;
  f.Index = ARun.Index;
  f.Name = U8(ARun.Font->Name());
  f.Size = ARun.Font->Size();
  f.Bold = ARun.Font->Style().Contains(xfsBold);
  f.Italic = ARun.Font->Style().Contains(xfsItalic);
  const TXc12Underline u = ARun.Font->Underline();
  f.Underline = u == xulNone ? "none" : u == xulDouble || u == xulDoubleAccount ? "double" : "single";
  f.Color = Xc12ColorToRGB(AManager.Palette(), ARun.Font->Color(), 0) & 0xFFFFFF;
  return f;
}

std::vector<TRTFRunFont> RTFCellRuns(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow) {
  std::vector<TRTFRunFont> result;
  TXLSCellMMU& cells = AWs.Xc12Sheet()->Cells();
  const TXLSCellItem cell = cells.FindCell(ACol, ARow);
  if (cell.Data == nullptr || cells.CellType(cell) != xctString) return result;
  for (const TXc12FontRun& run : TXc12DataSST::GetFontRuns(cells.SST()->Items(cells.GetStringSST(cell))))
    result.push_back(RTFRunFontOf(*AWs.Manager(), run));
  return result;
}

TXc12Font* RTFFont(TXLSWorksheet& AWs, const TRTFRunFont& A) {
  auto font = std::make_unique<TXc12Font>();
  font->SetName(U16(A.Name));
  font->SetSize(A.Size);
  TXc12FontStyles style;
  if (A.Bold) style.Include(xfsBold);
  if (A.Italic) style.Include(xfsItalic);
  font->SetStyle(style);
  font->SetUnderline(A.Underline == "double" ? xulDouble : A.Underline == "single" ? xulSingle : xulNone);
  font->SetColor(RGBToXc12Color(A.Color));
  return FindOrAddPart(AWs.Manager()->StyleSheet().Fonts(), *font);
}

// Stores a formatted string at the cell.
void RTFStoreRich(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow, const std::u16string& AText,
                  const std::vector<TRTFRunFont>& ARuns) {
  TXc12DynFontRunArray runs;
  for (const TRTFRunFont& r : ARuns) runs.push_back({r.Index, RTFFont(AWs, r)});
  AWs.Xc12Sheet()->Cells().StoreString(ACol, ARow, 0, AWs.Xc12Sheet()->Cells().SST()->AddFormattedString(AText, runs));
}

std::string RTFOfCell(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow) {
  TMemoryStream stream;
  AWs.RichTextSaveToStream(ACol, ARow, stream);
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.Seek(0, soBeginning);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

const std::u16string kRTFRichText = u"Bold red, italic blue; caf\u00e9 double";
// Sizes in whole points: RTF written from a document rounds them so.
const std::vector<TRTFRunFont> kRTFRichRuns = {
    {0, "Calibri", 11, true, false, "none", 0xFF0000},
    {10, "Courier New", 14, false, true, "single", 0x0000FF},
    {23, "Times New Roman", 9, true, true, "none", 0x00A050},
    {28, "Arial", 12, false, false, "double", 0},
};

TEST(WorksheetRTF, CellWithRunsSurvivesSaveAndLoad) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  RTFStoreRich(ws, 1, 1, kRTFRichText, kRTFRichRuns);
  const std::string rtf = RTFOfCell(ws, 1, 1);
  ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  ws.SetAsRichText(4, 7, rtf);
  EXPECT_EQ(U8(ws.AsString(4, 7)), U8(kRTFRichText));
  EXPECT_EQ(RTFCellRuns(ws, 4, 7), kRTFRichRuns);

  // A text without runs is written in the document's master font, Arial
  // 10, and comes back in it.
  ws.SetAsString(0, 0, u"just text");
  ws.SetAsRichText(0, 1, RTFOfCell(ws, 0, 0));
  EXPECT_EQ(U8(ws.AsString(0, 1)), "just text");
  EXPECT_EQ(RTFCellRuns(ws, 0, 1), (std::vector<TRTFRunFont>{{0, "Arial", 10}}));
  // Line breaks and tabs of a cell survive.
  RTFStoreRich(ws, 0, 4, u"one\ntwo\tthree", {{0, "Arial", 12, true}, {4, "Arial", 12}});
  ws.SetAsRichText(1, 4, RTFOfCell(ws, 0, 4));
  EXPECT_EQ(U8(ws.AsString(1, 4)), "one\ntwo\tthree");
  EXPECT_EQ(RTFCellRuns(ws, 1, 4), (std::vector<TRTFRunFont>{{0, "Arial", 12, true}, {4, "Arial", 12}}));
  // A number is saved as the text the sheet shows for it.
  ws.SetAsFloat(0, 2, 2.5);
  ws.SetAsRichText(0, 3, RTFOfCell(ws, 0, 2));
  EXPECT_EQ(U8(ws.AsString(0, 3)), "2.5");
  EXPECT_EQ(ws.CellType(0, 3), xctString);
  // An absent cell writes nothing.
  EXPECT_EQ(RTFOfCell(ws, 9, 9), "");
}

TEST(WorksheetRTF, LoadingAgainCountsNoExtraFontUse) {
  // Each stored string holds one use of each run's font; loading the same
  // cell again replaces the string and leaves the counts where they were.
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Georgia;}}\\f0\\fs30 {\\b big} {\\b bold} {\\i it}}";
  ws.SetAsRichText(0, 0, rtf);
  const TXc12DynFontRunArray runs =
      TXc12DataSST::GetFontRuns(ws.Xc12Sheet()->Cells().SST()->Items(ws.Xc12Sheet()->Cells().GetStringSST(ws.Xc12Sheet()->Cells().FindCell(0, 0))));
  ASSERT_EQ(runs.size(), 5u) << "bold, plain, bold, plain, italic";
  std::vector<int32_t> uses;
  for (const TXc12FontRun& run : runs) uses.push_back(run.Font->RefCount());
  ws.SetAsRichText(0, 0, rtf);
  ws.SetAsRichText(0, 0, rtf);
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].Font->RefCount(), uses[i]) << i;
  // A position outside the sheet raises and leaves no string and no use.
  const int32_t strings = ws.Xc12Sheet()->Cells().SST()->TotalCount();
  EXPECT_THROW(ws.SetAsRichText(20000, 0, rtf), EXLSException);
  EXPECT_EQ(ws.Xc12Sheet()->Cells().SST()->TotalCount(), strings);
  for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].Font->RefCount(), uses[i]) << i;
}

TEST(WorksheetRTF, FilesAndReferences) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  RTFStoreRich(ws, 0, 0, kRTFRichText, kRTFRichRuns);
  const std::filesystem::path dir = MakeTempDir("worksheet_rtf_files");
  const std::u16string file = PathToText(dir / "cell.rtf");
  ws.RichTextSaveToFile(0, 0, file);
  ws.RichTextLoadFromFile(2, 2, file, false);
  EXPECT_EQ(U8(ws.AsString(2, 2)), U8(kRTFRichText));
  EXPECT_EQ(RTFCellRuns(ws, 2, 2), kRTFRichRuns);
  ws.SetAsRichTextRef(u"D10", RTFOfCell(ws, 0, 0));
  EXPECT_EQ(RTFCellRuns(ws, 3, 9), kRTFRichRuns);
  // A file that does not exist raises the platform's error, nothing is stored.
  EXPECT_THROW(ws.RichTextLoadFromFile(5, 5, PathToText(dir / "missing.rtf"), true), EXLSException);
  EXPECT_TRUE(ws.AsEmpty(5, 5));
}

TEST(WorksheetRTF, LengthLimitLeavesTheCellAlone) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  struct TCase {
    size_t Length;
    bool Stored;
  } cases[] = {{32766, true}, {32767, false}, {100000, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Length);
    ws.SetAsString(0, 0, u"before");
    const std::string rtf = "{\\rtf1\\ansi " + std::string(c.Length, 'x') + "}";
    if (c.Stored) {
      ws.SetAsRichText(0, 0, rtf);
      EXPECT_EQ(ws.AsString(0, 0).size(), c.Length);
    } else {
      try {
        ws.SetAsRichText(0, 0, rtf);
        ADD_FAILURE() << "no exception";
      } catch (const EXLSException& e) {
        EXPECT_STREQ(e.what(), "Rich text string to long.");
      }
      EXPECT_EQ(U8(ws.AsString(0, 0)), "before");
    }
  }
}

TEST(WorksheetRTF, LoadedCellKeepsItsFormatElseInheritsOne) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  TXc12XFEditor& editor = ws.Manager()->StyleSheet().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetNumberFormat(u"0.00");
  TXc12XF* own = editor.EndEdit();
  editor.BeginEdit(nullptr);
  editor.SetNumberFormat(u"0.0000");
  TXc12XF* column = editor.EndEdit();
  ws.Xc12Sheet()->Cells().StoreBlank(0, 0, own->Index());
  ws.Columns()[2].SetXF(column);
  const std::string rtf = "{\\rtf1\\ansi {\\b bold} plain}";
  ws.SetAsRichText(0, 0, rtf);
  ws.SetAsRichText(2, 0, rtf);
  ws.SetAsRichText(4, 0, rtf);
  EXPECT_EQ(ws.CellFormatIndex(0, 0), own->Index());
  EXPECT_EQ(ws.CellFormatIndex(2, 0), column->Index());
  EXPECT_EQ(ws.CellFormatIndex(4, 0), 0);
  const std::vector<TRTFRunFont> runs = RTFCellRuns(ws, 4, 0);
  ASSERT_GE(runs.size(), 1u);
  EXPECT_EQ(runs[0].Index, 0);
  EXPECT_TRUE(runs[0].Bold);
  EXPECT_EQ(U8(ws.AsString(4, 0)), "bold plain");
}

// The runs of a loaded cell, "index:b", "index:i" or "index:own" (the
// cell's own font) each, between blanks.
std::string RTFRunsAgainstOwnFont(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow) {
  const TXc12Font* own = AWs.Manager()->StyleSheet().XFs().Items(AWs.CellFormatIndex(ACol, ARow))->Font();
  TXLSCellMMU& cells = AWs.Xc12Sheet()->Cells();
  const TXLSCellItem cell = cells.FindCell(ACol, ARow);
  std::string out;
  if (cell.Data == nullptr || cells.CellType(cell) != xctString) return out;
  for (const TXc12FontRun& run : TXc12DataSST::GetFontRuns(cells.SST()->Items(cells.GetStringSST(cell)))) {
    out += (out.empty() ? "" : " ") + std::to_string(run.Index) + ":";
    if (run.Font == own) out += "own";
    if (run.Font->Style().Contains(xfsBold)) out += "b";
    if (run.Font->Style().Contains(xfsItalic)) out += "i";
  }
  return out;
}

// A blank cell whose own format has the font Courier New 14.
void RTFCourierCell(TXLSWorksheet& AWs, int32_t ACol, int32_t ARow) {
  TXc12XFEditor& editor = AWs.Manager()->StyleSheet().XFEditor();
  editor.BeginEdit(nullptr);
  editor.SetFontName(u"Courier New");
  editor.SetFontSize(14);
  AWs.Xc12Sheet()->Cells().StoreBlank(ACol, ARow, editor.EndEdit()->Index());
}

// Text that sets no character properties, after \plain or in a group of
// its own, is in the cell's own font (that of its format, here the default
// one and Courier New 14), not in the font of the run before it. Tabs go
// with the text around them.
TEST(WorksheetRTF, TextWithoutPropertiesIsInTheCellsOwnFont) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  RTFCourierCell(ws, 1, 0);
  struct TCase {
    const char* RTF;
    const char* Text;
    const char* Runs;
  };
  const TCase cases[] = {
      {"{\\rtf1\\ansi{\\b Bold }plain}", "Bold plain", "0:b 5:own"},
      {"{\\rtf1\\ansi\\b Bold \\plain plain}", "Bold plain", "0:b 5:own"},
      {"{\\rtf1\\ansi{\\b Bold}{ plain}}", "Bold plain", "0:b 4:own"},
      {"{\\rtf1\\ansi lead {\\b Bold} tail {\\i it}}", "lead Bold tail it", "5:b 9:own 15:i"},
      {"{\\rtf1\\ansi{\\b a\\tab b}c}", "a\tbc", "0:b 3:own"},
      {"{\\rtf1\\ansi plain only}", "plain only", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RTF);
    for (int32_t col : {0, 1}) {
      ws.SetAsRichText(col, 0, c.RTF);
      EXPECT_EQ(U8(ws.AsString(col, 0)), c.Text);
      EXPECT_EQ(RTFRunsAgainstOwnFont(ws, col, 0), c.Runs) << "column " << col;
    }
  }
  EXPECT_EQ(U8(ws.Manager()->StyleSheet().XFs().Items(ws.CellFormatIndex(1, 0))->Font()->Name()), "Courier New");
}

TEST(WorksheetRTF, ImportLaysADocumentIntoCells) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsString(1, 2, u"cleared first");
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
      "\\pard 12.5\\par true\\par abc\\par"
      "\\trowd\\cellx2400\\cellx4800\\pard\\intbl a1\\cell b1\\cell\\row"
      "\\trowd\\cellx2400\\cellx4800\\pard\\intbl a2\\cell b2\\cell\\row"
      "\\pard after\\par}";
  TMemoryStream stream;
  stream.Write(rtf.data(), static_cast<int64_t>(rtf.size()));
  stream.Seek(0, soBeginning);
  const double narrow = ws.Columns()[1].WidthPt();
  ws.ImportRichText(1, 2, stream);
  EXPECT_EQ(ws.AsFloat(1, 2), 12.5);
  EXPECT_EQ(ws.CellType(1, 3), xctBoolean);
  EXPECT_EQ(U8(ws.AsString(1, 4)), "abc");
  EXPECT_EQ(U8(ws.AsString(1, 5)), "a1");
  EXPECT_EQ(U8(ws.AsString(2, 5)), "b1");
  EXPECT_EQ(U8(ws.AsString(1, 6)), "a2");
  EXPECT_EQ(U8(ws.AsString(2, 6)), "b2");
  EXPECT_EQ(U8(ws.AsString(1, 7)), "after");
  EXPECT_LT(narrow, 120);
  EXPECT_NEAR(ws.Columns()[1].WidthPt(), 120, 8) << "widened to the table's 2400 twips";
}

// ---- Oracles ---------------------------------------------------------------------------------------

// Whether LibreOffice has its text document module (Writer) beside its
// core: the RTF oracles open the files there.
bool HaveLibreOfficeWriter() {
  return RunCommand("ls \"$(dirname \"$(readlink -f \"$(command -v soffice)\")\")\"/libswlo.so >/dev/null 2>&1")
             .ExitCode == 0;
}

// LibreOffice Writer opens the RTF a cell saves with the same text and the
// same formatting of each run.
TEST(WorksheetRTFOracle, LibreOfficeReadsTheRunsOfASavedCell) {
  XLS_REQUIRE_LIBREOFFICE();
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  RTFStoreRich(ws, 0, 0, kRTFRichText, kRTFRichRuns);
  const std::filesystem::path dir = MakeTempDir("worksheet_rtf_lo");
  ws.RichTextSaveToFile(0, 0, PathToText(dir / "cell.rtf"));
  XLS_REQUIRE_TOOL(HaveLibreOfficeWriter(), "LibreOffice Writer is not installed (libreoffice-writer-nogui)");
  // Writer being there, a conversion that fails is the test's failure.
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "cell.rtf").string()}, "html", dir, 180));
  ASSERT_TRUE(std::filesystem::exists(dir / "cell.html")) << "LibreOffice Writer wrote no HTML for the cell's RTF";
  const TCommandResult r = RunOracle("html_text_runs.py", {(dir / "cell.html").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // One piece per run: text, bold, italic, underline, colour and face.
  std::string got, expected;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    ASSERT_EQ(f.size(), 10u) << line;
    got += f[2] + "|" + f[3] + f[4] + f[5] + "|" + (f[6].empty() ? "000000" : f[6]) + "|" + f[7] + "\n";
  }
  for (size_t i = 0; i < kRTFRichRuns.size(); ++i) {
    const TRTFRunFont& f = kRTFRichRuns[i];
    const size_t end = i + 1 < kRTFRichRuns.size() ? kRTFRichRuns[i + 1].Index : kRTFRichText.size();
    char color[8];
    std::snprintf(color, sizeof color, "%06x", f.Color);
    expected += U8(kRTFRichText.substr(f.Index, end - f.Index)) + "|" + (f.Bold ? "1" : "0") + (f.Italic ? "1" : "0") +
                (f.Underline != "none" ? "1" : "0") + "|" + color + "|" + f.Name + "\n";
  }
  EXPECT_EQ(got, expected);
}

// LibreOffice Writer writes the text between formatted words in a group
// that sets no character properties: loaded into a cell, that text is in
// the cell's own font, not in the bold of the word before it.
TEST(WorksheetRTFOracle, PlainTextOfLibreOfficeRTFIsInTheCellsOwnFont) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_TOOL(HaveLibreOfficeWriter(), "LibreOffice Writer is not installed (libreoffice-writer-nogui)");
  const std::filesystem::path dir = MakeTempDir("worksheet_rtf_lo_plain");
  WriteFileBytes(dir / "words.html", "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n"
                                     "<p><b>Bold</b> plain <i>Italic</i></p>\n</body></html>\n");
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "words.html").string()}, "rtf:Rich Text Format", dir, 180));
  const std::filesystem::path rtf = dir / "words.rtf";
  ASSERT_TRUE(std::filesystem::exists(rtf)) << "LibreOffice Writer made no RTF of " << dir / "words.html";
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  RTFCourierCell(ws, 1, 0);
  for (int32_t col : {0, 1}) {
    SCOPED_TRACE(col);
    ws.RichTextLoadFromFile(col, 0, PathToText(rtf), true);
    EXPECT_EQ(U8(ws.AsString(col, 0)), "Bold plain Italic");
    EXPECT_EQ(RTFRunsAgainstOwnFont(ws, col, 0), "0:b 4:own 11:i");
  }
}

// A workbook with rich-text cells written by xlsxwriter: each cell saved as
// RTF and loaded back has the runs that xlsxwriter was told to write.
TEST(WorksheetRTFOracle, RichCellsOfAnXlsxWriterBookSurviveRTF) {
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const std::filesystem::path dir = MakeTempDir("worksheet_rtf_xlsxwriter");
  const std::filesystem::path file = dir / "rich.xlsx";
  const TCommandResult r = RunOracle("make_rich_text_xlsx.py", {file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(file));
  TXLSWorksheet& ws = *book[0];
  // The oracle's lines, read with python's own json module into a flat form.
  const TCommandResult flat = RunPython(
      "import json, sys\n"
      "for line in open(sys.argv[1]):\n"
      "    c = json.loads(line)\n"
      "    print('C', c['col'], c['row'], c['text'].encode('utf-8').hex())\n"
      "    for r in c['runs']:\n"
      "        print('R', r['index'], r['font'].encode().hex(), r['size'], int(r['b']), int(r['i']), r['u'],"
      " r['color'])\n",
      {[&] {
        const std::filesystem::path lines = dir / "runs.jsonl";
        std::ofstream(lines) << r.Output;
        return lines.string();
      }()});
  ASSERT_EQ(flat.ExitCode, 0) << flat.Output;
  auto unhex = [](const std::string& AHex) {
    std::string s;
    for (size_t i = 0; i + 1 < AHex.size(); i += 2) s += static_cast<char>(std::stoi(AHex.substr(i, 2), nullptr, 16));
    return s;
  };
  std::istringstream in(flat.Output);
  std::string kind;
  int32_t col = -1, row = -1;
  std::string text;
  std::vector<TRTFRunFont> expected;
  int cells = 0;
  auto check = [&] {
    if (col < 0) return;
    SCOPED_TRACE(text);
    ++cells;
    EXPECT_EQ(U8(ws.AsString(col, row)), text) << "as read from the package";
    ws.SetAsRichText(col + 10, row, RTFOfCell(ws, col, row));
    EXPECT_EQ(U8(ws.AsString(col + 10, row)), text);
    EXPECT_EQ(RTFCellRuns(ws, col + 10, row), expected);
  };
  while (in >> kind) {
    if (kind == "C") {
      check();
      std::string hexText;
      in >> col >> row >> hexText;
      text = unhex(hexText);
      expected.clear();
    } else {
      TRTFRunFont f;
      std::string name;
      int b, i;
      std::string color;
      in >> f.Index >> name >> f.Size >> b >> i >> f.Underline >> color;
      f.Name = unhex(name);
      f.Bold = b != 0;
      f.Italic = i != 0;
      f.Color = static_cast<uint32_t>(std::stoul(color, nullptr, 16));
      expected.push_back(f);
    }
  }
  check();
  EXPECT_EQ(cells, 3);
}

}  // namespace
}  // namespace xls::test
