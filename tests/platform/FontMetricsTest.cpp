/*
 * Checks the digit widths and heights that the default font measurer gives for a face, size,
 * weight and resolution. A table fixes exact pixel values, a second test feeds extreme sizes and
 * resolutions and checks only bounds, and the last replaces the measurer through its virtual
 * interface.
 */
#include "platform/FontMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace xls {
namespace {

struct TMetricCase {
  std::u16string Name;
  double Size;
  bool Bold;
  int32_t Ppi;
  int32_t Width;
  int32_t Height;
};

TEST(FontMetrics, DefaultMeasurerTable) {
  // The heights agree with points * ppi / 72, rounded: Calibri 11 at 96 gives 14.67, so 15, and at
  // 120 gives 18.33, so 18. Size 11.9 would give 16 if its fraction were not dropped first.
  const TMetricCase cases[] = {
      {u"Calibri", 11, false, 96, 7, 15},
      {u"Arial", 10, false, 96, 7, 13},
      {u"Arial", 11, false, 96, 8, 15},
      {u"Calibri", 20, false, 96, 13, 27},
      {u"calibri", 11, false, 96, 7, 15},         // names without regard to case
      {u"Calibri", 11.9, false, 96, 7, 15},       // whole points only
      {u"Calibri", 11, false, 120, 9, 18},        // scales with the resolution
      {u"Tahoma", 8, false, 96, 6, 11},
      {u"Tahoma", 8, true, 96, 7, 11},            // bold digits are wider in Tahoma
      {u"Times New Roman", 12, false, 96, 8, 16},
      {u"No Such Face", 10, false, 96, 7, 13},    // unknown faces measure like Arial
      {u"", 10, false, 96, 7, 13},
      {u"Calibri", 11, false, 0, 7, 15},          // no resolution: 96
      {u"Calibri", 11, false, -5, 7, 15},
  };
  const TFontMetrics& m = DefaultFontMetrics();
  for (const TMetricCase& c : cases) {
    // Copying char16_t units into chars works for the trace because the names in the table are
    // plain ASCII.
    SCOPED_TRACE(std::string(c.Name.begin(), c.Name.end()) + " " + std::to_string(c.Size));
    EXPECT_EQ(m.DigitWidth(c.Name, c.Size, c.Bold, false, c.Ppi), c.Width);
    EXPECT_EQ(m.Height(c.Name, c.Size, c.Bold, false, c.Ppi), c.Height);
  }
}

TEST(FontMetrics, AbsurdSizesStayPositiveAndBounded) {
  const TFontMetrics& m = DefaultFontMetrics();
  const double sizes[] = {0,
                          -1,
                          0.4,
                          std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          1e300,
                          4096,
                          5000};
  // NaN makes every ordered comparison false, so a simple range check can let it slip through.
  for (double size : sizes) {
    SCOPED_TRACE(size);
    for (int32_t ppi : {1, 96, 100000, 2147483647}) {
      const int32_t w = m.DigitWidth(u"Calibri", size, true, true, ppi);
      const int32_t h = m.Height(u"Calibri", size, true, true, ppi);
      EXPECT_GE(w, 1);
      EXPECT_GE(h, 1);
      // The bound is the height at size 4096 and 100000 ppi, 5688888, plus one for rounding. The
      // resolution 2147483647 stays under it only if the resolution is limited too.
      EXPECT_LE(h, 4096 * 100000 / 72 + 1);
      EXPECT_LE(w, h);
    }
  }
  // Sizes above the limit measure like the limit.
  EXPECT_EQ(m.Height(u"Arial", 5000, false, false, 96), m.Height(u"Arial", 4096, false, false, 96));
}

TEST(FontMetrics, ReplaceableThroughTheInterface) {
  struct TFixed : TFontMetrics {
    int32_t DigitWidth(std::u16string_view, double, bool, bool, int32_t) const override { return 11; }
    int32_t Height(std::u16string_view, double, bool, bool, int32_t) const override { return 22; }
  } fixed;
  // The calls go through a reference to the base class, so they reach the replacement by virtual
  // dispatch.
  const TFontMetrics& m = fixed;
  EXPECT_EQ(m.DigitWidth(u"Calibri", 11, false, false, 96), 11);
  EXPECT_EQ(m.Height(u"Calibri", 11, false, false, 96), 22);
}

}  // namespace
}  // namespace xls
