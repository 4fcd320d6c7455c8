// The text canvases: the deterministic one's fixed measures and line
// breaking, and the FreeType one's metrics checked against the font files'
// own tables (read here with a few lines of python, not through FreeType),
// its font matching and its drawing.

#include "platform/TextCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/FreeTypeCanvas.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

// Fields other than these three keep TScreenFont's own defaults. ASize is in points: at 96 pixels
// per inch, 11 points are 11 * 96 / 72 = 14.67, which gives the em of 15 pixels that the tests
// below count with.
TScreenFont CanvasTestFont(const std::u16string& AName, int32_t ASize, bool ABold = false) {
  TScreenFont font;
  font.Name = AName;
  font.Size = ASize;
  font.Bold = ABold;
  return font;
}

TEST(DeterministicCanvas, MetricsAndAdvancesAreFixedTables) {
  TDeterministicTextCanvas canvas;
  EXPECT_EQ(canvas.PixelsPerInch(), 96);
  // Each row holds whole pixels for one face and size. The leading is the height less the em:
  // Calibri 11 has 17 - 15 = 2, and Arial 14 has 21 - 19 = 2. A change to the canvas's tables must
  // keep Ascent + Descent equal to Height, which is checked for every row as well.
  const struct {
    std::u16string Name;
    int32_t Size;
    int32_t Height, Ascent, Descent, Leading, Average, Digit;
  } cases[] = {
      {u"Calibri", 11, 17, 14, 3, 2, 7, 7},
      {u"Arial", 10, 15, 12, 3, 2, 6, 7},
      {u"Arial", 14, 21, 17, 4, 2, 9, 10},
      {u"No such face", 10, 15, 12, 3, 2, 6, 7},  // measured like Arial
  };
  for (const auto& c : cases) {
    canvas.SetFont(CanvasTestFont(c.Name, c.Size));
    const TTextMetrics m = canvas.Metrics();
    // Copying UTF-16 units into a narrow string keeps the name readable only because the names in
    // the table are plain ASCII. The trace tells which row failed, as the checks below look alike
    // for all rows.
    SCOPED_TRACE(std::string(c.Name.begin(), c.Name.end()) + " " + std::to_string(c.Size));
    EXPECT_EQ(m.Height, c.Height);
    EXPECT_EQ(m.Ascent, c.Ascent);
    EXPECT_EQ(m.Descent, c.Descent);
    EXPECT_EQ(m.Ascent + m.Descent, m.Height);
    EXPECT_EQ(m.InternalLeading, c.Leading);
    EXPECT_EQ(m.AveCharWidth, c.Average);
    // Ten digits are measured in one call, so Calibri 11 must give 10 * 7 = 70.
    EXPECT_EQ(canvas.TextWidth(u"0123456789"), 10 * c.Digit);
  }
  // Calibri 11 (em 15): space 4, lower case 8, upper case 9, i 4, m 13,
  // wide characters the em; line breaks take no width.
  canvas.SetFont(CanvasTestFont(u"Calibri", 11));
  // Widths are plain sums with no kerning: 8 + 4 + 8 = 20 here, and 4 + 13 = 17 for "im" below.
  EXPECT_EQ(canvas.TextWidth(u"a b"), 20);
  EXPECT_EQ(canvas.TextWidth(u"A"), 9);
  EXPECT_EQ(canvas.TextWidth(u"im"), 17);
  EXPECT_EQ(canvas.TextWidth(u"\u4E2D"), 15);
  // TextWidth treats the text as a single line even when it holds a break: CR and LF count 0, so 8
  // + 8 = 16 remain. Splitting into lines is the work of TextExtent.
  EXPECT_EQ(canvas.TextWidth(u"a\r\nb"), 16);
  // Bold adds a pixel to letters, not to digits.
  canvas.SetFont(CanvasTestFont(u"Calibri", 11, true));
  // The letter grows from 8 to 9 and the digit stays at 7.
  EXPECT_EQ(canvas.TextWidth(u"a0"), 9 + 7);
}

// A canvas that was given no font measures as Calibri 11, which the numbers in this test rely on.
// A wrap width of 0 means that only the line breaks in the text end a line.
TEST(DeterministicCanvas, TextExtentBreaksLinesAndWrapsAtSpaces) {
  TDeterministicTextCanvas canvas;  // Calibri 11: line 17, "aaaa" 32, space 4
  // Width is that of the widest line, and an empty text still counts as one line. Unwrapped, three
  // words take 3 * 32 + 2 * 4 = 104. Two words need 32 + 4 + 32 = 68, so a limit of 67 puts each
  // word on its own line and the width drops to 32. In the long word's row the lines are 80 and 16
  // wide, and the extent is 80 although the limit is 40.
  const struct {
    std::u16string Text;
    int32_t Wrap;
    int32_t Width, Lines;
  } cases[] = {
      {u"", 0, 0, 1},
      {u"aaaa aaaa aaaa", 0, 104, 1},
      {u"aaaa aaaa aaaa", 68, 68, 2},   // "aaaa aaaa" fits exactly
      {u"aaaa aaaa aaaa", 67, 32, 3},
      {u"aaaa    aaaa", 40, 32, 2},     // the spaces at the break take no room
      {u"aaaaaaaaaa aa", 40, 80, 2},    // a long word keeps its own line, uncut
      {u"  aa", 100, 24, 1},            // leading spaces show
      {u"aa   ", 100, 16, 1},           // trailing ones do not
      {u"a\r\nb\rc\nd", 0, 8, 4},       // CR LF is one break
      {u"a\n", 0, 8, 2},
      {u"\n\n", 50, 0, 3},
      {u"aaaa aaaa\naaaa aaaa", 40, 32, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()) + " wrap " + std::to_string(c.Wrap));
    const TTextExtent e = canvas.TextExtent(c.Text, c.Wrap);
    EXPECT_EQ(e.Width, c.Width);
    // 17 is the Calibri 11 line height from the metrics test; lines follow each other with no
    // extra spacing.
    EXPECT_EQ(e.Height, c.Lines * 17);
  }
  // BreakTextLines gets its widths through a callback, so the same breaking can serve any canvas.
  // With a limit of 20, "ab" takes 16 and "ab cd" would take 36, so the line ends at the space.
  const std::vector<TTextLine> lines =
      BreakTextLines(u"ab cd\r\nef", 20, [&](std::u16string_view s) { return canvas.TextWidth(s); });
  ASSERT_EQ(lines.size(), 3u);
  // Start and Length index the original text. The space at 2 and the CR LF at 5 and 6 belong to no
  // line, which is why the starts are 0, 3 and 7.
  EXPECT_EQ(lines[0].Start, 0u);
  EXPECT_EQ(lines[0].Length, 2u);
  EXPECT_EQ(lines[1].Start, 3u);
  EXPECT_EQ(lines[1].Length, 2u);
  EXPECT_EQ(lines[2].Start, 7u);
  EXPECT_EQ(lines[2].Length, 2u);
}

TEST(DeterministicCanvas, TextOutRecordsOnlyWhenAsked) {
  TDeterministicTextCanvas canvas;
  // Text put out before recording is switched on is dropped for good: the count of 2 further down
  // does not include it.
  canvas.TextOut(1, 2, u"lost");
  EXPECT_TRUE(canvas.Recorded().empty());
  canvas.SetRecording(true);
  canvas.TextOut(1, 2, u"top");
  canvas.SetBaselineAlign(true);
  canvas.TextOut(5, 20, u"base");
  ASSERT_EQ(canvas.Recorded().size(), 2u);
  EXPECT_EQ(canvas.Recorded()[0].Y, 2);
  EXPECT_EQ(canvas.Recorded()[1].Text, u"base");
  // A record holds the top of the text cell whatever the alignment. With baseline alignment the
  // given Y is the baseline, so the ascent is taken off: 20 - 14 = 6 for Calibri 11.
  EXPECT_EQ(canvas.Recorded()[1].Y, 20 - canvas.Metrics().Ascent);
  EXPECT_EQ(canvas.Recorded()[1].Font.Name, u"Calibri");
}

TEST(TextCanvasBackend, SelectionIsProcessWideAndFallsBack) {
  // The selection outlives this test, so the guard is set before the first switch. Without it,
  // later tests in the same process could get FreeType canvases and other widths.
  auto restore = OnScopeExit([] { SelectTextCanvasBackend(TTextCanvasBackend::Deterministic); });
  EXPECT_TRUE(SelectTextCanvasBackend(TTextCanvasBackend::Deterministic));
  // CreateTextCanvas hands out the canvas through a base pointer, so the cast is what shows which
  // class was made. The temporary owner lives until the end of the statement, long enough for the
  // check.
  EXPECT_NE(dynamic_cast<TDeterministicTextCanvas*>(CreateTextCanvas().get()), nullptr);
  const bool freetype = SelectTextCanvasBackend(TTextCanvasBackend::FreeType);
  // The result says whether the requested backend is now in use. Either answer is valid here,
  // depending on the machine; it only has to agree with FreeTypeCanvasAvailable.
  EXPECT_EQ(freetype, FreeTypeCanvasAvailable());
  if (freetype) {
    EXPECT_EQ(SelectedTextCanvasBackend(), TTextCanvasBackend::FreeType);
    EXPECT_NE(dynamic_cast<TFreeTypeTextCanvas*>(CreateTextCanvas().get()), nullptr);
  } else {
    EXPECT_EQ(SelectedTextCanvasBackend(), TTextCanvasBackend::Deterministic);
  }
}

// A successful match is not enough, because the matcher may answer with a substitute for a face
// that is not installed. Each file name is therefore searched for the expected font right after
// its own match, before the next match overwrites it. Availability comes first, so nothing is
// matched without FreeType.
bool HaveMetricCompatibleFonts() {
  std::string file;
  int32_t index = 0;
  return FreeTypeCanvasAvailable() && FreeTypeMatchFont(u"Carlito", false, false, file, index) &&
         file.find("Carlito") != std::string::npos &&
         FreeTypeMatchFont(u"Liberation Sans", false, false, file, index) &&
         file.find("LiberationSans") != std::string::npos;
}

// Comes first in each FreeType canvas test: the file names and the metrics expected there hold for
// these fonts and not for whatever substitute a machine may have.
#define XLS_REQUIRE_FREETYPE_FONTS()                                                                     \
  XLS_REQUIRE_TOOL(HaveMetricCompatibleFonts(), "FreeType or fontconfig finds no Carlito or Liberation Sans " \
                                                "(libfreetype-dev, fonts-crosextra-carlito, fonts-liberation2)")

TEST(FreeTypeCanvas, WindowsFacesMapToTheirMetricCompatibleFonts) {
  XLS_REQUIRE_FREETYPE_FONTS();
  const struct {
    std::u16string Name;
    bool Bold, Italic;
    std::string File;
  } cases[] = {
      {u"Calibri", false, false, "Carlito-Regular"},
      {u"Calibri", true, false, "Carlito-Bold"},
      {u"Calibri", false, true, "Carlito-Italic"},
      {u"Arial", false, false, "LiberationSans-Regular"},
      {u"Arial", true, true, "LiberationSans-BoldItalic"},
      {u"Times New Roman", false, false, "LiberationSerif-Regular"},
      {u"Courier New", false, false, "LiberationMono-Regular"},
  };
  for (const auto& c : cases) {
    std::string file;
    // Starts at -1 so that the check for 0 below proves the matcher wrote the index.
    int32_t index = -1;
    ASSERT_TRUE(FreeTypeMatchFont(c.Name, c.Bold, c.Italic, file, index));
    // Only part of the path is compared, since the folder differs between systems.
    EXPECT_NE(file.find(c.File), std::string::npos) << file;
    EXPECT_EQ(index, 0);
  }
  // A face nobody has still measures with some font.
  TFreeTypeTextCanvas canvas;
  canvas.SetFont(CanvasTestFont(u"No Such Face At All", 10));
  EXPECT_FALSE(canvas.FontFile().empty());
  EXPECT_GT(canvas.Metrics().Height, 0);
  EXPECT_GT(canvas.TextWidth(u"abc"), 0);
}

// The expected metrics from the font file's head, hhea, OS/2 and hmtx
// tables, scaled to the em's whole pixels as a screen device context does.
TEST(FreeTypeCanvas, MetricsFollowTheFontFilesOwnTables) {
  XLS_REQUIRE_FREETYPE_FONTS();
  // The script prints ascent, descent, internal leading, average width and text width, in the
  // order the test reads them back. Glyphs come from the Windows Unicode cmap of format 4; glyphs
  // past the last full hmtx record share its advance. scale() rounds half up in integers: 1900
  // units at em 15 with 2048 units per em give (57000 + 2048) // 4096 = 14. Each advance is
  // rounded before summing, because whole pixels are what the canvas adds up.
  const std::string script = R"(
import struct, sys
path, em, text = sys.argv[1], int(sys.argv[2]), sys.argv[3]
data = open(path, 'rb').read()
tables = {}
for i in range(struct.unpack('>H', data[4:6])[0]):
    tag, _, off, ln = struct.unpack('>4sIII', data[12 + 16 * i:28 + 16 * i])
    tables[tag] = data[off:off + ln]
upem = struct.unpack('>H', tables[b'head'][18:20])[0]
os2 = tables[b'OS/2']
avg = struct.unpack('>h', os2[2:4])[0]
win_asc, win_desc = struct.unpack('>HH', os2[74:78])
metrics = struct.unpack('>H', tables[b'hhea'][34:36])[0]
cmap = tables[b'cmap']
glyphs = {}
for i in range(struct.unpack('>H', cmap[2:4])[0]):
    pid, eid, off = struct.unpack('>HHI', cmap[4 + 8 * i:12 + 8 * i])
    if pid == 3 and eid == 1 and struct.unpack('>H', cmap[off:off + 2])[0] == 4:
        sub = cmap[off:]
        n = struct.unpack('>H', sub[6:8])[0] // 2
        ends = struct.unpack('>%dH' % n, sub[14:14 + 2 * n])
        starts = struct.unpack('>%dH' % n, sub[16 + 2 * n:16 + 4 * n])
        deltas = struct.unpack('>%dh' % n, sub[16 + 4 * n:16 + 6 * n])
        ro_at = 16 + 6 * n
        ranges = struct.unpack('>%dH' % n, sub[ro_at:ro_at + 2 * n])
        for ch in set(text):
            c = ord(ch)
            for k in range(n):
                if starts[k] <= c <= ends[k]:
                    if ranges[k] == 0:
                        g = (c + deltas[k]) & 0xFFFF
                    else:
                        p = ro_at + 2 * k + ranges[k] + 2 * (c - starts[k])
                        g = struct.unpack('>H', sub[p:p + 2])[0]
                        g = (g + deltas[k]) & 0xFFFF if g else 0
                    glyphs[ch] = g
                    break
hmtx = tables[b'hmtx']
def advance(g):
    g = min(g, metrics - 1)
    return struct.unpack('>H', hmtx[4 * g:4 * g + 2])[0]
def scale(v):
    return (v * em * 2 + upem) // (2 * upem)
asc, desc = scale(win_asc), scale(win_desc)
print(asc, desc, asc + desc - em, scale(avg), sum(scale(advance(glyphs[ch])) for ch in text))
)";
  XLS_REQUIRE_PYTHON_MODULE("struct");
  TFreeTypeTextCanvas canvas;
  const struct {
    std::u16string Name;
    int32_t Size;
    bool Bold;
    int32_t Em;
  } cases[] = {{u"Calibri", 11, false, 15}, {u"Arial", 10, false, 13}, {u"Arial", 14, true, 19}, {u"Calibri", 14, true, 19}};
  const std::u16string text = u"Hello World 0123456789";
  for (const auto& c : cases) {
    canvas.SetFont(CanvasTestFont(c.Name, c.Size, c.Bold));
    SCOPED_TRACE(canvas.FontFile());
    EXPECT_EQ(canvas.EmPixels(), c.Em);
    // The script is given the very file the canvas chose, so both sides measure the same font
    // wherever it is installed. Narrowing the text is lossless because it is ASCII.
    const test::TCommandResult r =
        test::RunPython(script, {canvas.FontFile(), std::to_string(c.Em), std::string(text.begin(), text.end())});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::istringstream in(r.Output);
    // The zeros matter if the output is cut short: once one extraction fails, the later ones leave
    // their variables untouched.
    int32_t ascent = 0, descent = 0, leading = 0, average = 0, width = 0;
    in >> ascent >> descent >> leading >> average >> width;
    const TTextMetrics m = canvas.Metrics();
    EXPECT_EQ(m.Ascent, ascent);
    EXPECT_EQ(m.Descent, descent);
    EXPECT_EQ(m.Height, ascent + descent);
    EXPECT_EQ(m.InternalLeading, leading);
    EXPECT_EQ(m.AveCharWidth, average);
    // Hinting may move an advance by a pixel, never more over a short text.
    EXPECT_NEAR(canvas.TextWidth(text), width, 3);
    EXPECT_EQ(canvas.TextExtent(text + u"\n" + text, 0).Height, 2 * m.Height);
  }
  // The font measurer a style sheet may take answers the same digits and em.
  const TFreeTypeFontMetrics metrics;
  for (const auto& c : cases) {
    canvas.SetFont(CanvasTestFont(c.Name, c.Size, c.Bold));
    int32_t widest = 0;
    // The digit width is the widest of the ten, so each digit is measured alone rather than taken
    // from a sum.
    for (char16_t d = u'0'; d <= u'9'; ++d) widest = std::max(widest, canvas.TextWidth(std::u16string(1, d)));
    EXPECT_EQ(metrics.DigitWidth(c.Name, c.Size, c.Bold, false, 96), widest);
    // Height here means the em, 13 for Arial 10, and not the ascent plus descent that the canvas
    // reports as its Height.
    EXPECT_EQ(metrics.Height(c.Name, c.Size, c.Bold, false, 96), c.Em);
  }
  // The same font twice gives the same face from the canvas's cache.
  canvas.SetFont(CanvasTestFont(u"Calibri", 11));
  const std::string first = canvas.FontFile();
  // Another face in between makes the canvas really switch back, instead of being given the font
  // it already has.
  canvas.SetFont(CanvasTestFont(u"Arial", 10));
  canvas.SetFont(CanvasTestFont(u"Calibri", 11));
  EXPECT_EQ(canvas.FontFile(), first);
}

TEST(FreeTypeCanvas, TextOutDrawsIntoItsBitmapWithinTheTextCell) {
  XLS_REQUIRE_FREETYPE_FONTS();
  TFreeTypeTextCanvas canvas(120, 60);
  canvas.SetFont(CanvasTestFont(u"Arial", 10));
  const TTextMetrics m = canvas.Metrics();
  const int32_t width = canvas.TextWidth(u"HH");
  // The ink of the text cell at (10, 5) and nothing else.
  auto ink = [&](int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
    int32_t n = 0;
    // The box is half open: AX2 and AY2 lie just outside it. Each comparison adds 1 or 0, so n
    // counts pixels with any ink, however faint.
    for (int32_t y = AY1; y < AY2; ++y)
      for (int32_t x = AX1; x < AX2; ++x) n += canvas.Pixel(x, y) > 0;
    return n;
  };
  canvas.TextOut(10, 5, u"HH");
  EXPECT_GT(ink(10, 5, 10 + width, 5 + m.Ascent), 20);
  // Equal counts for the whole bitmap and for the cell mean that no pixel outside the cell was
  // touched.
  EXPECT_EQ(ink(0, 0, 120, 60), ink(10, 5, 10 + width, 5 + m.Height));
  // "H" sits on the baseline: its lowest ink is the row above it.
  int32_t lowest = -1;
  // Rows run downward from the top, so the last row with ink is the lowest one.
  for (int32_t y = 0; y < 60; ++y)
    if (ink(0, y, 120, y + 1) > 0) lowest = y;
  EXPECT_EQ(lowest, 5 + m.Ascent - 1);
  // With baseline alignment, Y is the baseline.
  TFreeTypeTextCanvas based(120, 60);
  based.SetFont(CanvasTestFont(u"Arial", 10));
  based.SetBaselineAlign(true);
  based.TextOut(10, 40, u"H");
  lowest = -1;
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 120; ++x)
      if (based.Pixel(x, y) > 0) lowest = y;
  // The baseline is row 40, so the letter's last inked row is 39.
  EXPECT_EQ(lowest, 39);
  // Text off the bitmap is clipped, not written elsewhere.
  TFreeTypeTextCanvas clipped(20, 10);
  // The first text starts left of and above the bitmap and leaves it on the right; the second
  // starts inside and leaves it at the right and the bottom.
  clipped.TextOut(-5, -8, u"Wide text running far off the right edge");
  clipped.TextOut(15, 8, u"W");
  EXPECT_EQ(clipped.Bitmap().size(), 200u);
  // Column 20 is the first one outside a bitmap 20 wide. Reading there gives 0 instead of raising.
  EXPECT_EQ(clipped.Pixel(20, 0), 0);
  EXPECT_THROW(TFreeTypeTextCanvas(20000, 10), EXLSException);
}

}  // namespace
}  // namespace xls
