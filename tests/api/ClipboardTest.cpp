// Pasting text, BIFF8 and BIFF12 clipboard data into a sheet: the value
// inference of text under the workbook's settings, the cell placement of
// the binary readers, and the rule that a block which fails to read
// changes no cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSClipboard.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {
namespace {

std::string Utf16Bytes(std::u16string_view AText) {
  std::string bytes;
  for (char16_t c : AText) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// A BIFF8 workbook made by this engine, as the compound file a clipboard
// would hold.
template <typename TFill>
std::string MakeBIFF8Block(TFill AFill) {
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  AFill(book);
  TMemoryStream stream;
  book.SaveToStream(stream, xvExcel97);
  return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// BIFF12 records: id and size in their variable-length forms, then data.
struct TBIFF12Writer {
  std::string Bytes;
  void Record(int32_t AId, const std::string& AData) {
    if (AId >= 128) {
      Bytes.push_back(static_cast<char>((AId & 0x7F) | 0x80));
      Bytes.push_back(static_cast<char>(AId >> 7));
    } else {
      Bytes.push_back(static_cast<char>(AId));
    }
    uint32_t size = static_cast<uint32_t>(AData.size());
    do {
      uint8_t b = size & 0x7F;
      size >>= 7;
      if (size) b |= 0x80;
      Bytes.push_back(static_cast<char>(b));
    } while (size);
    Bytes += AData;
  }
  static std::string U32(uint32_t A) { return std::string(reinterpret_cast<const char*>(&A), 4); }
  static std::string Cell(uint32_t ACol) { return U32(ACol) + U32(0); }
  static std::string Double(double A) { return std::string(reinterpret_cast<const char*>(&A), 8); }
  static std::string Wide(std::u16string_view A) { return U32(static_cast<uint32_t>(A.size())) + Utf16Bytes(A); }
  // Begin sheet, dimensions from (ACol, ARow), begin sheet data.
  void Head(uint32_t ARow, uint32_t ACol) {
    Record(129, "");
    Record(148, U32(ARow) + U32(ARow + 10) + U32(ACol) + U32(ACol + 10));
    Record(145, "");
  }
};

class TClipboardPaste : public ::testing::Test {
protected:
  TClipboardPaste() : Book(std::make_unique<TXLSSpreadsheet>()) { Book->Errors().SetSaveToList(true); }
  void UseSettings(const TFormatSettings& ASettings) {
    Book = std::make_unique<TXLSSpreadsheet>(ASettings);
    Book->Errors().SetSaveToList(true);
  }
  TXLSWorksheet& Sheet() { return *(*Book)[0]; }
  TXc12Manager* Manager() { return Book->Manager(); }
  int32_t NumFmtOf(int32_t ACol, int32_t ARow) {
    const int32_t xf = Sheet().Xc12Sheet()->Cells().GetStyle(ACol, ARow);
    return Manager()->StyleSheet().XFs().Items(xf)->NumFmt()->Index();
  }
  void PasteText(std::u16string_view AText, int32_t ACol = 0, int32_t ARow = 0) {
    TXLSTextClipboard reader(Manager(), 0, ACol, ARow);
    reader.Read(TXLSTextClipboard::SplitLines(AText));
  }
  void PasteBIFF8(const std::string& ABytes, int32_t ACol, int32_t ARow) {
    TPointerMemoryStream stream(ABytes);
    TXLSBIFF8Clipboard(Manager(), 0, ACol, ARow).Read(stream);
  }
  void PasteBIFF12(const std::string& ABytes, int32_t ACol, int32_t ARow) {
    TPointerMemoryStream stream(ABytes);
    TXLSBIFF12Clipboard(Manager(), 0, ACol, ARow).Read(stream);
  }
  // A marker cell, and the check that a failed paste left it and nothing
  // else on the sheet.
  void Mark() { Sheet().SetAsString(100, 100, u"marker"); }
  void ExpectOnlyMark() {
    Sheet().CalcDimensions();
    EXPECT_EQ(U8(Sheet().AsString(100, 100)), "marker");
    EXPECT_EQ(Sheet().FirstCol(), 100);
    EXPECT_EQ(Sheet().FirstRow(), 100);
  }
  std::unique_ptr<TXLSSpreadsheet> Book;
};

// ---- Text ------------------------------------------------------------------------------------------

TEST_F(TClipboardPaste, TextFieldsGoToTheirCellsAndEmptyFieldsLeaveCellsAlone) {
  Sheet().SetAsString(3, 5, u"kept");
  PasteText(u"1\t\tx\r\n  2.5 \t true\n\tFALSE\r", 2, 5);
  EXPECT_EQ(Sheet().CellType(2, 5), xctFloat);
  EXPECT_EQ(Sheet().AsFloat(2, 5), 1);
  EXPECT_EQ(U8(Sheet().AsString(3, 5)), "kept");
  EXPECT_EQ(U8(Sheet().AsString(4, 5)), "x");
  EXPECT_EQ(Sheet().AsFloat(2, 6), 2.5);
  EXPECT_EQ(Sheet().CellType(3, 6), xctBoolean);
  EXPECT_TRUE(Sheet().AsBoolean(3, 6));
  EXPECT_TRUE(Sheet().AsEmpty(2, 7));
  EXPECT_EQ(Sheet().CellType(3, 7), xctBoolean);
  EXPECT_FALSE(Sheet().AsBoolean(3, 7));
  // A final line break makes no further row.
  EXPECT_TRUE(Sheet().AsEmpty(2, 8));
}

TEST_F(TClipboardPaste, TextValuesAreInferredInOrder) {
  struct TCase {
    std::u16string Field;
    TXLSCellType Type;
    std::string Text;
    int32_t NumFmt;
  };
  const TCase cases[] = {
      {u"TRUE", xctBoolean, "TRUE", 0},
      {u"tRuE", xctBoolean, "TRUE", 0},
      {u"-1.25e3", xctFloat, "-1250", 0},
      {u"12/31/2020", xctFloat, "44196", 14},
      {u"10:30", xctFloat, "0.4375", 20},
      {u"12/31/2020 12:00", xctFloat, "44196.5", 22},
      {u"#DIV/0!", xctError, "#DIV/0!", 0},
      {u"#N/A", xctError, "#N/A", 0},
      {u"#div/0!", xctString, "#div/0!", 0},
      {u"=", xctString, "=", 0},
      {u"plain text", xctString, "plain text", 0},
      {u"1/2", xctString, "1/2", 0},
  };
  int32_t row = 0;
  for (const TCase& c : cases) {
    PasteText(c.Field, 0, row);
    EXPECT_EQ(Sheet().CellType(0, row), c.Type) << U8(c.Field);
    EXPECT_EQ(U8(Sheet().AsString(0, row)), c.Text) << U8(c.Field);
    if (c.Type == xctFloat) {
      EXPECT_EQ(NumFmtOf(0, row), c.NumFmt) << U8(c.Field);
    }
    ++row;
  }
}

TEST_F(TClipboardPaste, FormulasCompileAtTheOriginAndBadOnesStayText) {
  Sheet().SetAsFloat(0, 0, 41);
  PasteText(u"=A1+1\t=A1+\t=SUM(A1:A1)", 1, 0);
  EXPECT_TRUE(Sheet().Xc12Sheet()->Cells().IsFormula(1, 0));
  EXPECT_EQ(U8(Sheet().AsFormula(1, 0)), "A1+1");
  EXPECT_EQ(Sheet().CellType(2, 0), xctString);
  EXPECT_EQ(U8(Sheet().AsString(2, 0)), "=A1+");
  EXPECT_EQ(U8(Sheet().AsFormula(3, 0)), "SUM(A1:A1)");
  Book->Calculate();
  EXPECT_EQ(Sheet().AsFloat(1, 0), 42);
  // The formula that did not compile is reported, not lost.
  bool reported = false;
  for (const std::string& line : test::TakeRecorded(*Book)) reported |= line.find("A1+") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(TClipboardPaste, TheOtherDecimalSeparatorIsTriedAndKeptForTheFieldsThatFollow) {
  UseSettings(TFormatSettings::French());
  // "1,5" reads with the settings; "1.5" only with the switched separator,
  // which then stays: "2,5" fails and switches back.
  PasteText(u"1,5\t1.5\t3.25\t2,5\t4,75");
  EXPECT_EQ(Sheet().AsFloat(0, 0), 1.5);
  EXPECT_EQ(Sheet().AsFloat(1, 0), 1.5);
  EXPECT_EQ(Sheet().AsFloat(2, 0), 3.25);
  EXPECT_EQ(Sheet().AsFloat(3, 0), 2.5);
  EXPECT_EQ(Sheet().AsFloat(4, 0), 4.75);
  for (int32_t c = 0; c < 5; ++c) EXPECT_EQ(Sheet().CellType(c, 0), xctFloat) << c;
  // The workbook's own settings never changed.
  EXPECT_EQ(Book->FormatSettings().DecimalSeparator, u',');
  EXPECT_EQ(Manager()->FormatSettings().DecimalSeparator, u',');
  // French dates are day first; the Boolean texts are the settings'.
  PasteText(u"31/12/2020\t12/31/2020", 0, 1);
  EXPECT_EQ(Sheet().AsFloat(0, 1), 44196);
  EXPECT_EQ(NumFmtOf(0, 1), 14);
  EXPECT_EQ(Sheet().CellType(1, 1), xctString);
}

// Times take a time format; a time of a day or more counts its hours.
TEST_F(TClipboardPaste, TimesAndDurations) {
  PasteText(u"4 PM\t0:00\t25:00\t12/31/2020 6:00");
  const std::pair<double, int32_t> expected[] = {{16.0 / 24, 20}, {0, 20}, {25.0 / 24, 46}, {44196.25, 22}};
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(Sheet().AsFloat(c, 0), expected[c].first) << c;
    EXPECT_EQ(NumFmtOf(c, 0), expected[c].second) << c;
  }
}

TEST_F(TClipboardPaste, ThousandsGroupedTextIsNeverReadWithTheSwitchedSeparator) {
  // In English settings "," groups thousands: "1,000" is not the number 1.
  PasteText(u"1,000\t-12,345,678\t1,5\t1,0000\t1,000.5");
  EXPECT_EQ(Sheet().CellType(0, 0), xctString);
  EXPECT_EQ(U8(Sheet().AsString(0, 0)), "1,000");
  EXPECT_EQ(Sheet().CellType(1, 0), xctString);
  EXPECT_EQ(Sheet().AsFloat(2, 0), 1.5);
  EXPECT_EQ(Sheet().AsFloat(3, 0), 1);
  EXPECT_EQ(Sheet().CellType(4, 0), xctString);
  // French settings group with a no-break space: "1.000" from an English
  // program is the number 1.
  UseSettings(TFormatSettings::French());
  PasteText(u"1.000");
  EXPECT_EQ(Sheet().AsFloat(0, 0), 1);
}

TEST_F(TClipboardPaste, ADateKeepsTheRestOfTheCellsFormat) {
  const int32_t bold = [&] {
    TXc12XFEditor& e = Manager()->StyleSheet().XFEditor();
    e.BeginEdit(nullptr);
    e.SetFontStyle(TXc12FontStyles{xfsBold});
    return e.EndEdit()->Index();
  }();
  Sheet().Xc12Sheet()->Cells().StoreString(0, 0, bold, u"old");
  PasteText(u"12/31/2020");
  const TXc12XF* xf = Manager()->StyleSheet().XFs().Items(Sheet().Xc12Sheet()->Cells().GetStyle(0, 0));
  EXPECT_TRUE(xf->Font()->Style().Contains(xfsBold));
  EXPECT_EQ(xf->NumFmt()->Index(), 14);
}

TEST_F(TClipboardPaste, PastingOntoAFormulaChangesOnlyItsCachedValue) {
  Sheet().SetAsFormula(0, 0, u"=1+1");
  PasteText(u"7");
  EXPECT_TRUE(Sheet().Xc12Sheet()->Cells().IsFormula(0, 0));
  EXPECT_EQ(U8(Sheet().AsFormula(0, 0)), "1+1");
  EXPECT_EQ(Sheet().AsFloat(0, 0), 7);
}

TEST_F(TClipboardPaste, TextBeyondTheSheetIsRefusedWhole) {
  Mark();
  // 1,000,000 tabs on one 10 MB line.
  std::u16string line(1000000, u'\t');
  line.insert(0, u"1");
  line += u"2";
  line.append(9000000, u'x');
  EXPECT_THROW(PasteText(u"a\tb\n" + line), EXLSException);
  ExpectOnlyMark();
  // The last column is fine; one past it is not.
  EXPECT_THROW(PasteText(u"a\tb", XLS_MAXCOL, 0), EXLSException);
  ExpectOnlyMark();
  PasteText(u"a", XLS_MAXCOL, 0);
  EXPECT_EQ(U8(Sheet().AsString(XLS_MAXCOL, 0)), "a");
  EXPECT_THROW(PasteText(u"a\nb", 0, XLS_MAXROW), EXLSException);
  EXPECT_TRUE(Sheet().AsEmpty(0, XLS_MAXROW));
}

// Every cell of the sheet, row by row: "B2=text", numbers "B2=#12", line
// feeds and tabs of a text shown as \n and \t.
std::string PastedCells(TXLSWorksheet& ASheet) {
  TXLSCellMMU& cells = ASheet.Xc12Sheet()->Cells();
  std::vector<std::pair<int32_t, int32_t>> found;
  cells.BeginIterate(0);
  while (cells.IterateNext()) found.emplace_back(cells.IterCellCol(), cells.IterCellRow());
  std::string out;
  for (const auto& [col, row] : found) {
    std::string text;
    for (char c : U8(ASheet.AsString(col, row))) text += c == '\n' ? "\\n" : c == '\t' ? "\\t" : std::string(1, c);
    out += (out.empty() ? "" : " ") + U8(CellToA1Text(col, row)) + "=" +
           (ASheet.CellType(col, row) == xctFloat ? "#" : "") + text;
  }
  return out;
}

// A field in double quotes, as spreadsheet programs copy a cell whose text
// holds line breaks, tabs or quotes, is one cell; the fields after it keep
// their rows and columns. A quote that never closes is text, and the rest
// of the data is pasted as if it were not there.
TEST_F(TClipboardPaste, AQuotedFieldIsOneCellWhateverItHolds) {
  struct TCase {
    std::u16string Text;
    const char* Cells;
  };
  const TCase cases[] = {
      {u"a\t\"line1\r\nline2\"\tb\r\nc\td", "B2=a C2=line1\\nline2 D2=b B3=c C3=d"},
      {u"\"x\ny\"\tz\n1", "B2=x\\ny C2=z B3=#1"},
      {u"\"r\rs\"\t\"two\r\n\r\nbreaks\"", "B2=r\\ns C2=two\\n\\nbreaks"},
      {u"\"say \"\"hi\"\"\"\t\"a\tb\"\t\"12\"", "B2=say \"hi\" C2=a\\tb D2=#12"},
      {u" \"x\" \t\" t \"\t\"\"\tz", "B2=x C2= t  E2=z"},
      // Quotes that do not open a field, or close one before more text, are
      // text.
      {u"ab\"c\td\n\"ab\"c\td", "B2=ab\"c C2=d B3=\"ab\"c C3=d"},
      {u"e\t\"open\tf\r\ng\th", "B2=e C2=\"open D2=f B3=g C3=h"},
      {u"last\t\"unclosed\nmore\tm\r\n", "B2=last C2=\"unclosed B3=more C3=m"},
      {u"\"", "B2=\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(U8(c.Text));
    Book = std::make_unique<TXLSSpreadsheet>();
    PasteText(c.Text, 1, 1);
    EXPECT_EQ(PastedCells(Sheet()), c.Cells);
  }
  // A hundred thousand rows of quotes that never close: each is text, and
  // the paste does not read the rest of the data again for each of them.
  std::u16string many;
  for (int32_t i = 0; i < 100000; ++i) many += u"\"a\t\"b\r\n";
  Book = std::make_unique<TXLSSpreadsheet>();
  PasteText(many);
  EXPECT_EQ(U8(Sheet().AsString(0, 0)), "\"a");
  EXPECT_EQ(U8(Sheet().AsString(1, 99999)), "\"b");
  Sheet().CalcDimensions();
  EXPECT_EQ(Sheet().LastRow(), 99999);
  EXPECT_EQ(Sheet().LastCol(), 1);
}

// LibreOffice reads the same text, tab-separated with double quotes, into
// the same cells, but for those clipboard-known-differences.tsv lists.
TEST_F(TClipboardPaste, QuotedFieldsArePastedAsLibreOfficeReadsThem) {
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::u16string text =
      u"a\t\"line1\r\nline2\"\tb\r\n\"x\ny\"\tz\r\n\"say \"\"hi\"\"\"\t\"a\tb\"\t\"12\"\r\n"
      u" \"x\" \t\" t \"\t\"\"\tz\r\nab\"c\td\r\n\"ab\"c\td\r\ne\t\"open\tf\r\ng\th\r\nlast\t\"unclosed\nmore\tm\r\n";
  const std::filesystem::path dir = test::MakeTempDir("clip_quotes_lo");
  test::WriteFileBytes(dir / "paste.csv", U8(text));
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({(dir / "paste.csv").string()}, "xlsx", dir / "lo", 300,
                                           "Text - txt - csv (StarCalc):9,34,76,1"));
  ASSERT_TRUE(std::filesystem::exists(dir / "lo" / "paste.xlsx")) << "LibreOffice did not read " << dir / "paste.csv";
  PasteText(text);
  Book->SaveToFile(PathToText(dir / "ours.xlsx"));
  const test::TCommandResult theirs =
      test::RunOracle("openpyxl_dump.py", {"cells", (dir / "lo" / "paste.xlsx").string()});
  const test::TCommandResult ours = test::RunOracle("openpyxl_dump.py", {"cells", (dir / "ours.xlsx").string()});
  ASSERT_EQ(theirs.ExitCode, 0) << theirs.Output;
  ASSERT_EQ(ours.ExitCode, 0) << ours.Output;
  std::vector<std::string> want = test::SplitLines(ours.Output);
  const std::vector<std::string> lo = test::SplitLines(theirs.Output);
  // Keyed by cell: LibreOffice's type and value, and why. A listed cell
  // where LibreOffice gives the listed value, not ours, is met.
  test::TKnownDifferences listed("tests/api/clipboard-known-differences.tsv", 1);
  for (const test::TKnownDifferences::TEntry& e : listed.Entries()) {
    const std::vector<std::string>& f = e.Fields;
    ASSERT_EQ(f.size(), 4u) << "line " << e.Line << " of " << listed.Name();
    const auto cell =
        std::find_if(want.begin(), want.end(), [&](const std::string& A) { return A.rfind(f[0] + " ", 0) == 0; });
    ASSERT_NE(cell, want.end()) << "the list names no pasted cell: " << f[0];
    const std::string theirsLine = f[0] + " " + f[1] + " " + f[2];
    if (*cell == theirsLine || std::find(lo.begin(), lo.end(), theirsLine) == lo.end()) continue;
    listed.SetMet(listed.Key(e));
    *cell = theirsLine;
  }
  EXPECT_EQ(want, lo);
  listed.ExpectAllMet();
}

TEST(TClipboardText, BytesOfEachEncodingAndTheirFaults) {
  EXPECT_EQ(U8(ClipboardBytesToText(Utf16Bytes(u"a\u00e9\u20ac"), TClipboardTextEncoding::UTF16)), "a\u00e9\u20ac");
  EXPECT_EQ(U8(ClipboardBytesToText(Utf16Bytes(u"\uFEFFab") + std::string("\0\0c\0", 4),
                                    TClipboardTextEncoding::UTF16)),
            "ab");
  EXPECT_EQ(U8(ClipboardBytesToText("caf\xc3\xa9", TClipboardTextEncoding::UTF8)), "caf\u00e9");
  EXPECT_EQ(U8(ClipboardBytesToText("caf\xe9", TClipboardTextEncoding::Ansi)), "caf\u00e9");
  EXPECT_THROW(ClipboardBytesToText("abc", TClipboardTextEncoding::UTF16), EConvertError);
  EXPECT_THROW(ClipboardBytesToText("caf\xe9", TClipboardTextEncoding::UTF8), EConvertError);
  EXPECT_THROW(ClipboardBytesToText("abc", TClipboardTextEncoding::Unknown), EConvertError);
}

TEST(TClipboardText, KindsAndEncodingsFromNamesAndCodes) {
  struct TCase {
    std::u16string Name;
    int32_t Code;
    TClipboardKind Kind;
    TClipboardTextEncoding Encoding;
  };
  const TCase cases[] = {
      {u"", 1, TClipboardKind::Text, TClipboardTextEncoding::Ansi},
      {u"", 13, TClipboardKind::Text, TClipboardTextEncoding::UTF16},
      {u"", 4, TClipboardKind::SYLK, TClipboardTextEncoding::Ansi},
      {u"", 49000, TClipboardKind::Other, TClipboardTextEncoding::Ansi},
      {u"Biff8", 49001, TClipboardKind::BIFF8, TClipboardTextEncoding::Ansi},
      {u"BIFF12", 49002, TClipboardKind::BIFF12, TClipboardTextEncoding::Ansi},
      {u"application/x-openoffice-biff-8;windows_formatname=\"Biff8\"", 0, TClipboardKind::BIFF8,
       TClipboardTextEncoding::Ansi},
      {u"text/plain;charset=utf-16", 0, TClipboardKind::Text, TClipboardTextEncoding::UTF16},
      {u"text/plain;charset=UTF-8", 0, TClipboardKind::Text, TClipboardTextEncoding::UTF8},
      {u"text/plain", 0, TClipboardKind::Text, TClipboardTextEncoding::Ansi},
      {u"text/plain;charset=koi8-r", 0, TClipboardKind::Text, TClipboardTextEncoding::Unknown},
      {u"text/html", 0, TClipboardKind::Other, TClipboardTextEncoding::Ansi},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ClipboardKindOf(c.Name, c.Code), c.Kind) << U8(c.Name);
    if (c.Kind == TClipboardKind::Text) {
      EXPECT_EQ(ClipboardTextEncodingOf(c.Name, c.Code), c.Encoding) << U8(c.Name);
    }
  }
}

TEST_F(TClipboardPaste, TheFirstFormatOfAPastedKindIsTakenFromTheWorkbooksClipboard) {
  TListClipboardSource source;
  source.AddData(u"text/html", "<b>no</b>");
  source.AddData(u"", "sylk", kClipboardCodeSYLK);
  source.AddData(u"", Utf16Bytes(u"1\t2\r\n"), kClipboardCodeUnicodeText);
  source.AddData(u"", "9", kClipboardCodeText);
  TXLSClipboard& clipboard = Book->Clipboard();
  EXPECT_EQ(clipboard.PasteFromClipboard(0, 0, 0), TClipboardKind::Other);  // no source yet
  clipboard.SetSource(&source);
  EXPECT_EQ(clipboard.PasteFromClipboard(0, 1, 1), TClipboardKind::Text);
  EXPECT_EQ(clipboard.WinCF(), 2);
  EXPECT_EQ(Sheet().AsFloat(1, 1), 1);
  EXPECT_EQ(Sheet().AsFloat(2, 1), 2);
  // Text in an encoding not known: an error, and nothing pasted.
  TListClipboardSource bad;
  bad.AddData(u"text/plain;charset=utf-8", "1\t\xff\xfe");
  clipboard.SetSource(&bad);
  Mark();
  EXPECT_THROW(clipboard.PasteFromClipboard(0, 0, 0), EConvertError);
  // A file that is gone is an error too.
  TListClipboardSource missing;
  missing.AddFile(u"", (test::MakeTempDir("clip") / "none.txt").string(), kClipboardCodeText);
  clipboard.SetSource(&missing);
  EXPECT_THROW(clipboard.PasteFromClipboard(0, 0, 0), EXLSException);
  clipboard.SetSource(nullptr);
}

// ---- BIFF8 -----------------------------------------------------------------------------------------

TEST_F(TClipboardPaste, BIFF8CellsArePlacedFromTheFirstUsedCellWithTheirFormats) {
  const std::string block = MakeBIFF8Block([](TXLSSpreadsheet& B) {
    TXLSWorksheet& s = *B[0];
    s.SetAsFloat(2, 2, 1.5);        // C3
    s.SetAsString(3, 2, u"text");   // D3
    s.SetAsBoolean(2, 3, true);     // C4
    s.SetAsError(3, 3, errNA);      // D4
    s.SetAsDateTime(4, 3, 44196);   // E4, a date
    s.SetAsFloat(2, 4, 123456789);  // C5, an RK number
    s.SetAsFormula(3, 4, u"=\"a\"&\"b\"");
    s.SetAsFormula(4, 4, u"=C3*2");
    B.Calculate();
  });
  Mark();
  PasteBIFF8(block, 0, 0);
  EXPECT_EQ(Sheet().AsFloat(0, 0), 1.5);
  EXPECT_EQ(U8(Sheet().AsString(1, 0)), "text");
  EXPECT_TRUE(Sheet().AsBoolean(0, 1));
  EXPECT_EQ(Sheet().AsError(1, 1), errNA);
  EXPECT_EQ(Sheet().AsFloat(2, 1), 44196);
  EXPECT_EQ(NumFmtOf(2, 1), 14);
  EXPECT_EQ(Sheet().AsFloat(0, 2), 123456789);
  // Formulas come as their cached values: the text from its STRING record.
  EXPECT_EQ(Sheet().CellType(1, 2), xctString);
  EXPECT_EQ(U8(Sheet().AsString(1, 2)), "ab");
  EXPECT_EQ(Sheet().CellType(2, 2), xctFloat);
  EXPECT_EQ(Sheet().AsFloat(2, 2), 3);
  EXPECT_EQ(U8(Sheet().AsString(100, 100)), "marker");
  // Pasted again at an offset, the same format is found, not added.
  const int32_t formats = Manager()->StyleSheet().XFs().Count();
  PasteBIFF8(block, 10, 20);
  EXPECT_EQ(Sheet().AsFloat(10, 20), 1.5);
  EXPECT_EQ(NumFmtOf(12, 21), 14);
  EXPECT_EQ(Manager()->StyleSheet().XFs().Count(), formats);
}

TEST_F(TClipboardPaste, BrokenBIFF8BlocksChangeNoCell) {
  const std::string block = MakeBIFF8Block([](TXLSSpreadsheet& B) {
    for (int32_t r = 0; r < 40; ++r) (*B[0]).SetAsFloat(0, r, r);
  });
  Mark();
  EXPECT_THROW(PasteBIFF8("not a compound file", 0, 0), EXLSException);
  ExpectOnlyMark();
  int failures = 0;
  for (size_t cut : {size_t{0}, size_t{8}, size_t{512}, block.size() / 2, block.size() - 1}) {
    try {
      PasteBIFF8(block.substr(0, cut), 0, 0);
    } catch (const EXLSException&) {
      ++failures;
      ExpectOnlyMark();
    }
  }
  EXPECT_GE(failures, 3);
  // Bytes changed all over: either a clear error with no cell changed, or
  // a paste; never a crash.
  for (size_t step = 7; step < 200; step += 31) {
    std::string hostile = block;
    for (size_t i = 512 + step; i < hostile.size(); i += step) hostile[i] = static_cast<char>(hostile[i] ^ 0x5A);
    auto fresh = std::make_unique<TXLSSpreadsheet>();
    fresh->Add();
    (*fresh)[0]->SetAsString(100, 100, u"marker");
    TPointerMemoryStream stream(hostile);
    try {
      TXLSBIFF8Clipboard(fresh->Manager(), 0, 0, 0).Read(stream);
    } catch (const EXLSException&) {
      (*fresh)[0]->CalcDimensions();
      EXPECT_EQ((*fresh)[0]->FirstRow(), 100) << step;
    }
  }
}

// ---- BIFF12 ----------------------------------------------------------------------------------------

TEST_F(TClipboardPaste, BIFF12RecordsOfTheTableArePasted) {
  TBIFF12Writer w;
  using W = TBIFF12Writer;
  w.Head(4, 2);             // origin C5
  w.Record(0, W::U32(4));   // row 5
  w.Record(2, W::Cell(2) + W::U32((25u << 2) | 2));  // RK integer 25
  w.Record(3, W::Cell(3) + std::string(1, '\x07'));  // #DIV/0!
  w.Record(4, W::Cell(4) + std::string(1, '\x01'));
  w.Record(5, W::Cell(5) + W::Double(0.1));
  w.Record(0, W::U32(5));   // row 6
  w.Record(6, W::Cell(2) + W::Wide(u"st"));
  w.Record(62, W::Cell(3) + std::string(1, '\0') + W::Wide(u"rich"));
  w.Record(8, W::Cell(4) + W::Wide(u"fs") + std::string(4, '\0'));
  w.Record(9, W::Cell(5) + W::Double(-2) + std::string(4, '\0'));
  w.Record(10, W::Cell(6) + std::string(1, '\0'));
  w.Record(11, W::Cell(7) + std::string(1, '\x2A'));
  w.Record(7, W::Cell(8) + W::U32(0));  // a shared string: left out, with a warning
  w.Record(1, W::Cell(9));              // a blank
  // A record larger than 16383 bytes: a three-byte size.
  w.Record(0, W::U32(6));
  w.Record(6, W::Cell(2) + W::Wide(std::u16string(10000, u'z')));
  w.Record(146, "");  // end of the sheet data
  w.Record(130, "");  // end of the sheet
  Sheet().SetAsFormula(1, 1, u"=1+1");  // B2 keeps its formula
  PasteBIFF12(w.Bytes, 0, 0);
  EXPECT_EQ(Sheet().AsFloat(0, 0), 25);
  EXPECT_EQ(Sheet().AsError(1, 0), errDiv0);
  EXPECT_TRUE(Sheet().AsBoolean(2, 0));
  EXPECT_EQ(Sheet().AsFloat(3, 0), 0.1);
  EXPECT_EQ(U8(Sheet().AsString(0, 1)), "st");
  EXPECT_EQ(U8(Sheet().AsFormula(1, 1)), "1+1");
  EXPECT_EQ(U8(Sheet().AsString(1, 1)), "rich");
  EXPECT_EQ(U8(Sheet().AsString(2, 1)), "fs");
  EXPECT_EQ(Sheet().AsFloat(3, 1), -2);
  EXPECT_FALSE(Sheet().AsBoolean(4, 1));
  EXPECT_EQ(Sheet().AsError(5, 1), errNA);
  EXPECT_TRUE(Sheet().AsEmpty(6, 1));
  EXPECT_TRUE(Sheet().AsEmpty(7, 1));
  EXPECT_EQ(Sheet().AsString(0, 2), std::u16string(10000, u'z'));
  const std::vector<std::string> recorded = test::TakeRecorded(*Book);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_NE(recorded[0].find("2150"), std::string::npos);
  EXPECT_NE(recorded[0].find("1 cells"), std::string::npos);
}

TEST_F(TClipboardPaste, ABIFF12PackageIsReadFromItsFirstSheetPart) {
  // A package of a workbook part and one sheet part (the fuzz seed).
  const std::string package =
      test::ReadFileBytes(test::SourceDir() / "tests/api/seeds/clipboard_biff12/small_package.xlsb");
  TListClipboardSource source;
  source.AddData(u"Biff12", package, 49400);
  Book->Clipboard().SetSource(&source);
  ASSERT_EQ(Book->Clipboard().PasteFromClipboard(0, 1, 1), TClipboardKind::BIFF12);
  // The sheet's origin is C2: its first cell, RK 5 at C2, lands on B2.
  EXPECT_EQ(Sheet().AsFloat(1, 1), 5);
  EXPECT_EQ(Sheet().AsFloat(2, 1), 2.5);
  EXPECT_EQ(U8(Sheet().AsString(1, 2)), "abc");
  EXPECT_EQ(U8(Sheet().AsString(2, 2)), "rich");
  EXPECT_EQ(Sheet().AsError(3, 2), errDiv0);
  EXPECT_EQ(U8(Sheet().AsString(1, 3)), "f");
  // Not a package: a clear error.
  source.Clear();
  source.AddData(u"Biff12", package.substr(0, package.size() / 2));
  Mark();
  EXPECT_THROW(Book->Clipboard().PasteFromClipboard(0, 0, 0), EXLSException);
  EXPECT_EQ(Sheet().AsFloat(1, 1), 5);
  Book->Clipboard().SetSource(nullptr);
}

TEST_F(TClipboardPaste, MalformedBIFF12DataChangesNoCell) {
  using W = TBIFF12Writer;
  auto good = [] {
    TBIFF12Writer w;
    w.Head(0, 0);
    w.Record(0, W::U32(0));
    w.Record(5, W::Cell(0) + W::Double(1));
    w.Record(6, W::Cell(1) + W::Wide(u"abc"));
    return w.Bytes;
  };
  std::vector<std::pair<std::string, std::string>> cases;
  {
    TBIFF12Writer w;
    w.Record(145, "");
    cases.emplace_back("no begin of the sheet", w.Bytes);
  }
  {
    TBIFF12Writer w;
    w.Record(129, "");
    w.Record(148, std::string(16, '\0'));
    cases.emplace_back("no sheet data", w.Bytes);
  }
  cases.emplace_back("empty", "");
  const std::string g = good();
  for (size_t cut = 1; cut < g.size(); ++cut) cases.emplace_back("cut at " + std::to_string(cut), g.substr(0, cut));
  {
    std::string b = good();
    TBIFF12Writer w;
    w.Record(5, W::Cell(0) + W::Double(1));
    w.Bytes[1] = 0x7F;  // a size far beyond what remains
    cases.emplace_back("size past the end", b + w.Bytes);
  }
  {
    TBIFF12Writer w;
    w.Record(6, W::Cell(3) + W::U32(0x7FFFFFFF) + "ab");
    cases.emplace_back("text count beyond its record", good() + w.Bytes);
  }
  cases.emplace_back("five-byte size", good() + std::string("\x05\xff\xff\xff\xff\x01", 6));
  cases.emplace_back("three-byte id", good() + std::string("\x81\x81\x01\x00", 4));
  {
    TBIFF12Writer w;
    w.Record(5, W::Cell(0));
    cases.emplace_back("cell record too short", good() + w.Bytes);
  }
  {
    TBIFF12Writer w;
    w.Record(0, W::U32(0));
    w.Record(5, W::Cell(0xFFFFFFFF) + W::Double(1));
    cases.emplace_back("column beyond the sheet", good() + w.Bytes);
  }
  Mark();
  for (const auto& [name, bytes] : cases) {
    // A block cut exactly between records is whole; every other case fails.
    try {
      PasteBIFF12(bytes, 0, 0);
      EXPECT_TRUE(name.rfind("cut at", 0) == 0) << name;
      Sheet().ClearCells(0, 0, 5, 5);
    } catch (const EXLSException& e) {
      EXPECT_NE(std::string(e.what()).find("nothing was pasted"), std::string::npos) << name << ": " << e.what();
      ExpectOnlyMark();
    }
  }
}

}  // namespace
}  // namespace xls
