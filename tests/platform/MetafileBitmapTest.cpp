// Metafiles drawn onto bitmaps: the frame fills the bitmap (its corner at
// 0,0, stretched to the bitmap's size), shown with hand-made metafiles
// whose rectangles must land on known pixels; and record chains that are
// cut short, lie about their sizes or are no metafile, refused before the
// renderer reads them.

#include "platform/MetafileBitmap.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/Bitmap.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "support/BitmapOracle.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::PixelAt;
using test::TMetafileBuilder;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kNone = 0;

// How many pixels of the rows [AY0, AY1) and columns [AX0, AX1) hold ink
// (any alpha).
size_t InkedPixels(const TRGBABitmap& ABitmap, int32_t AX0, int32_t AY0, int32_t AX1, int32_t AY1) {
  size_t inked = 0;
  for (int32_t y = AY0; y < AY1; ++y)
    for (int32_t x = AX0; x < AX1; ++x) inked += (PixelAt(ABitmap, x, y) & 0xFF) != 0;
  return inked;
}

TEST(MetafileBitmap, TheFrameFillsTheBitmap) {
  // The right half of the upper half of a one-inch frame at (0, 0).
  TMetafileBuilder m;
  m.RedRectangle(51, 0, 102, 51);
  std::unique_ptr<TRGBABitmap> b = DrawEMFBitmap(m.Bytes(), 96, 96);
  ASSERT_EQ(b->Width(), 96);
  ASSERT_EQ(b->Height(), 96);
  EXPECT_EQ(PixelAt(*b, 72, 24), kRed);
  EXPECT_EQ(PixelAt(*b, 50, 2), kRed);
  EXPECT_EQ(PixelAt(*b, 94, 45), kRed);
  EXPECT_EQ(PixelAt(*b, 24, 24), kNone);
  EXPECT_EQ(PixelAt(*b, 72, 72), kNone);

  // The frame's corner is the bitmap's: a frame half an inch in draws the
  // same rectangle at the bitmap's top left.
  TMetafileBuilder moved;
  moved.Frame[0] = moved.Frame[1] = 1270;
  moved.Frame[2] = moved.Frame[3] = 3810;
  moved.RedRectangle(51, 51, 101, 101);
  b = DrawEMFBitmap(moved.Bytes(), 96, 96);
  EXPECT_EQ(PixelAt(*b, 24, 24), kRed);
  EXPECT_EQ(PixelAt(*b, 2, 2), kRed);
  EXPECT_EQ(PixelAt(*b, 72, 72), kNone);
  EXPECT_EQ(PixelAt(*b, 72, 24), kNone);

  // Another size stretches the frame to it, each way on its own.
  b = DrawEMFBitmap(m.Bytes(), 200, 50);
  ASSERT_EQ(b->Width(), 200);
  ASSERT_EQ(b->Height(), 50);
  EXPECT_EQ(PixelAt(*b, 150, 12), kRed);
  EXPECT_EQ(PixelAt(*b, 198, 23), kRed);
  EXPECT_EQ(PixelAt(*b, 90, 12), kNone);
  EXPECT_EQ(PixelAt(*b, 150, 40), kNone);

  // Text in a font whose name holds a control character: the renderer
  // writes the name as it is; the drawing is still read.
  TMetafileBuilder text;
  text.RedRectangle(51, 0, 102, 51);
  text.Text(5, 60, u"Ab", u"Liberation\u0002Sans");
  b = DrawEMFBitmap(text.Bytes(), 96, 96);
  EXPECT_EQ(PixelAt(*b, 72, 24), kRed);
  EXPECT_GT(InkedPixels(*b, 0, 50, 48, 96), 10u);

  // Text given as glyph numbers is left out (the renderer would shut
  // fontconfig down under the text already drawn); the rest is drawn.
  TMetafileBuilder glyphs;
  glyphs.Text(5, 20, u"Ab", u"Liberation Sans");
  glyphs.RedRectangle(51, 0, 102, 51);
  glyphs.Text(5, 75, std::u16string{36, 69}, u"Liberation Sans", true);
  b = DrawEMFBitmap(glyphs.Bytes(), 96, 96);
  EXPECT_EQ(PixelAt(*b, 72, 24), kRed);
  EXPECT_EQ(InkedPixels(*b, 0, 60, 48, 96), 0u);

  // Text far larger than the bitmap: drawn no larger than the font library
  // scales.
  TMetafileBuilder huge;
  huge.RedRectangle(51, 0, 102, 51);
  huge.Text(0, 0, u"W", u"Liberation Sans", false, 16000000);
  b = DrawEMFBitmap(huge.Bytes(), 96, 96);
  EXPECT_EQ(PixelAt(*b, 72, 24) & 0xFF, 0xFFu);
  // The same in a metafile of a vast reference device, where a font of a
  // few pixels on the bitmap is millions of the metafile's units high.
  TMetafileBuilder vast;
  vast.Device[0] = vast.Device[1] = 1000000000;
  vast.RedRectangle(50800000, 0, 101600000, 50800000);
  vast.Text(0, 60000000, u"W", u"Liberation Sans", false, 2000000);
  b = DrawEMFBitmap(vast.Bytes(), 96, 96);
  EXPECT_EQ(PixelAt(*b, 72, 24), kRed);

  // A metafile that draws nothing gives a transparent bitmap.
  b = DrawEMFBitmap(TMetafileBuilder().Bytes(), 7, 5);
  EXPECT_EQ(b->Pixels(), std::vector<uint8_t>(7 * 5 * 4, 0));
}

// The renderer writes its SVG numbers through the C library: a locale
// whose decimal separator is a comma must not change the drawing.
TEST(MetafileBitmap, TheLocalesDecimalSeparatorChangesNothing) {
  const std::string was = std::setlocale(LC_NUMERIC, nullptr);
  XLS_REQUIRE_TOOL(std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr, "the locale fr_FR.UTF-8 is not installed");
  auto restore = OnScopeExit([&] { std::setlocale(LC_NUMERIC, was.c_str()); });
  TMetafileBuilder m;
  m.RedRectangle(51, 0, 102, 51);
  const std::unique_ptr<TRGBABitmap> b = DrawEMFBitmap(m.Bytes(), 96, 96);
  EXPECT_EQ(PixelAt(*b, 72, 24), kRed);
  EXPECT_EQ(PixelAt(*b, 24, 72), kNone);
}

TEST(MetafileBitmap, BadRecordChainsAreRefusedBeforeDrawing) {
  TMetafileBuilder good;
  good.RedRectangle(0, 0, 10, 10);
  const std::string bytes = good.Bytes();
  const auto patched = [&](size_t AAt, uint32_t AValue) {
    std::string s = bytes;
    StoreLE32(s.data() + AAt, AValue);
    return s;
  };
  TMetafileBuilder twoHeaders;
  twoHeaders.Add(1, {0, 0, 10, 10, 0, 0, 2540, 2540});
  TMetafileBuilder emptyFrame;
  emptyFrame.Frame[2] = emptyFrame.Frame[0];
  TMetafileBuilder noDevice;
  noDevice.Millimeters[0] = 0;
  TMetafileBuilder shortText;
  shortText.Add(84, {0, 0, 10, 10, 1, 0x3F800000, 0x3F800000, 5, 5, 1});
  TMetafileBuilder farFrame;
  farFrame.Device[0] = 0x7FFFFFFF;
  farFrame.Millimeters[0] = 1;
  farFrame.Frame[2] = 0x7FFFFFFF;
  const size_t first = 88;  // the first record after the header
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Reason;
  } cases[] = {
      {"no bytes", "", "header is cut short"},
      {"the header cut short", bytes.substr(0, 60), "header is cut short"},
      {"no signature", patched(40, 0x20464D45), "no metafile header"},
      {"another record first", patched(0, 14), "no metafile header"},
      {"a header record too short for a header", patched(4, 40), "header is cut short"},
      {"a record of no size", patched(first + 4, 0), "record 1 claims 0 bytes"},
      {"a record of a size that is no whole number of units", patched(first + 4, 26), "record 1 claims 26 bytes"},
      {"a record that claims more than there is", patched(first + 4, 0x7FFFFFF0), "record 1 claims"},
      {"no end record", bytes.substr(0, bytes.size() - 20), "record 6 is cut short"},
      {"two headers", twoHeaders.Bytes(), "a second header"},
      {"text without its fixed part", shortText.Bytes(), "record 1 is too short for its text"},
      {"an empty frame", emptyFrame.Bytes(), "the frame is empty"},
      {"a reference device without size", noDevice.Bytes(), "the reference device has no size"},
      {"a frame beyond any device", farFrame.Bytes(), "the frame is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string message = test::MessageOf<EBitmapError>([&] { DrawEMFBitmap(c.Bytes, 96, 96); });
    EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
  }
  // Sizes: the bitmap's bound, and cairo's.
  EXPECT_THROW(DrawEMFBitmap(bytes, 0, 10), EBitmapError);
  EXPECT_NE(test::MessageOf<EBitmapError>([&] { DrawEMFBitmap(bytes, 40000, 10); }).find("too large to draw"),
            std::string::npos);
}

}  // namespace
}  // namespace xls
