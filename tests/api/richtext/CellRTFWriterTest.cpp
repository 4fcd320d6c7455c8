// The RTF of a formatted cell text, byte for byte: the header, one font and
// one colour entry per piece, each piece's font, colour and escaped text;
// font names in code page 1252; and the file written being the same bytes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "RichTextTestSupport.h"
#include "workbook/api/richtext/XLSFormattedText.h"
#include "workbook/api/richtext/XLSRTFWriter.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {
namespace {

using test::MakeRichTextFont;

// With no pieces the font table is empty and the colour table keeps just its leading black entry.
// The space after \plain ends that control word; it is not cell text.
const std::string kEmptyRTF =
    "{\\rtf1\\ansi \\ansicpg1252{\\fonttbl}{\\colortbl\\red0\\green0\\blue0;}{\\info}\\plain }";

// The runs at 0 and 6 cut the text into "Hello " and "World". Fonts are numbered from 0, but
// colour 0 is the fixed black, so the first piece uses \f0 with \cf1 and the second \f1 with \cf2.
// Sizes are in half points: 10 gives \fs20 and 11 gives \fs22.
TEST(CellRTFWriter, TwoRunsGiveTheDocumentOfTheExample) {
  auto arial = MakeRichTextFont(u"Arial", 10, true, false, 0xFF0000);
  auto calibri = MakeRichTextFont(u"Calibri", 11, false, true, 0x0000FF);
  TXLSFormattedText text;
  text.Add(u"Hello World", calibri.get(), {{0, arial.get()}, {6, calibri.get()}});
  TXLSRTFWriter writer(&text);
  const std::string expected =
      "{\\rtf1\\ansi \\ansicpg1252{\\fonttbl{\\f0\\fnil Arial}{\\f1\\fnil Calibri}}{\\colortbl\\red0\\green0\\blue0;"
      "\\red255\\green0\\blue0;\\red0\\green0\\blue255;}{\\info}\\plain \\f0\\fs20\\b1\\i0\\ul0\\cf1 Hello "
      "\\f1\\fs22\\b0\\i1\\ul0\\cf2 World}";
  EXPECT_EQ(writer.RTF(), expected);
  // Rebuilt at every call, not appended to.
  EXPECT_EQ(writer.RTF(), expected);

  TXLSFormattedText empty;
  TXLSRTFWriter none(&empty);
  EXPECT_EQ(none.RTF(), kEmptyRTF);

  // The file holds the same bytes; an existing file is replaced.
  const auto dir = test::MakeTempDir("cellrtf");
  const auto path = dir / "cell.rtf";
  // The shorter, empty document goes first, so the second save meets an existing file; appending
  // to it would break the comparison below.
  none.SaveToFile(PathToText(path));
  writer.SaveToFile(PathToText(path));
  EXPECT_EQ(ReadWholeFile(path), expected);
  TMemoryStream stream;
  writer.SaveToStream(stream);
  EXPECT_EQ(stream.Size(), static_cast<int64_t>(expected.size()));
}

TEST(CellRTFWriter, TextIsEscapedCharacterByCharacter) {
  auto font = MakeRichTextFont(u"Arial", 10, false, false, 0);
  const std::pair<std::u16string, std::string> cases[] = {
      {u"\u00E9", "\\'E9"},
      {u"\u20AC", "\\u8364_"},
      {u"\uFFFD", "\\u-3_"},
      {u"\u7FFF\u8000", "\\u32767_\\u-32768_"},
      {u"\u00FF\u0100", "\\'FF\\u256_"},
      {u"\u00A0", "\\'A0"},
      // Bytes 80-9F mean other characters in code page 1252.
      {u"\u0080\u009F", "\\u128_\\u159_"},
      {u"a\tb", "a\\tab b"},
      {u"a\nb", "a\\par b"},
      {u"a\rb", "a\rb"},
      {u"{\\}", "\\{\\\\\\}"},
  };
  for (const auto& [value, escaped] : cases) {
    TXLSFormattedText text;
    text.Add(value, font.get());
    TXLSRTFWriter writer(&text);
    const std::string rtf = writer.RTF();
    const std::string head = "\\f0\\fs20\\b0\\i0\\ul0 ";
    const size_t at = rtf.find(head);
    ASSERT_NE(at, std::string::npos) << rtf;
    // Comparing through to the end of the output also proves that nothing but the closing brace
    // follows the text.
    EXPECT_EQ(rtf.substr(at + head.size()), escaped + "}") << U8(value);
  }
}

TEST(CellRTFWriter, FontsColoursAndNames) {
  struct TCase {
    const char* Name;
    std::unique_ptr<TXc12Font> Font;
    std::string FontEntry;  // of the second piece
    std::string Piece;      // the second piece's formatting
  };
  // Size 11.25 doubles to 22.5 and rounds to 22, while 10.5 gives exactly 21. A black second piece
  // writes \cf without a number; a coloured one gets \cf2 even when the first piece has no colour,
  // because numbers follow the piece's position. Names that fit code page 1252 are written as raw
  // bytes, such as 8C for U+0152, not as hex escapes.
  TCase cases[] = {
      {"half points round to even", MakeRichTextFont(u"Arial", 11.25, false, false, 0), "{\\f1\\fnil Arial}",
       "\\f1\\fs22\\b0\\i0\\ul0\\cf "},
      {"any underline counts", MakeRichTextFont(u"Arial", 10.5, true, true, 0, xulDoubleAccount), "{\\f1\\fnil Arial}",
       "\\f1\\fs21\\b1\\i1\\ul1\\cf "},
      {"a colour after an uncoloured piece", MakeRichTextFont(u"Arial", 10, false, false, 0x102030), "{\\f1\\fnil Arial}",
       "\\f1\\fs20\\b0\\i0\\ul0\\cf2 "},
      {"code page 1252 name", MakeRichTextFont(u"Caf\u00E9 \u0152", 10, false, false, 0), "{\\f1\\fnil Caf\xE9 \x8C}",
       "\\f1\\fs20\\b0\\i0\\ul0\\cf "},
      {"beyond code page 1252 and RTF's own characters", MakeRichTextFont(u"\u5B8B\u4F53{x}", 10, false, false, 0),
       "{\\f1\\fnil \\u23435_\\u20307_\\{x\\}}", "\\f1\\fs20\\b0\\i0\\ul0\\cf "},
  };
  auto first = MakeRichTextFont(u"Calibri", 11, false, false, 0);
  // Taken by reference because the unique_ptr member makes a case impossible to copy.
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSFormattedText text;
    text.Add(u"ab", first.get(), {{0, first.get()}, {1, c.Font.get()}});
    TXLSRTFWriter writer(&text);
    const std::string rtf = writer.RTF();
    // The brace after the second entry pins the font table to exactly two fonts.
    EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil Calibri}" + c.FontEntry + "}"), std::string::npos) << rtf;
    // The first piece, black, names no colour at all.
    EXPECT_NE(rtf.find("\\plain \\f0\\fs22\\b0\\i0\\ul0 a" + c.Piece + "b}"), std::string::npos) << rtf;
  }
  auto colored = MakeRichTextFont(u"Arial", 10, false, false, 0x102030);
  TXLSFormattedText text;
  text.Add(u"x", colored.get());
  TXLSRTFWriter writer(&text);
  // 0x102030 splits into red 16, green 32 and blue 48, and the brace shows that it is the last
  // colour entry.
  EXPECT_NE(writer.RTF().find("\\red16\\green32\\blue48;}"), std::string::npos);
}

}  // namespace
}  // namespace xls
