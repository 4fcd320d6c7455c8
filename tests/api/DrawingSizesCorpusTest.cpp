// The pixel size of the pictures of a corpus package, measured through the
// sheets' column widths and row heights, against the extent in EMU that the
// program which wrote the package gave each picture (its transform, as
// openpyxl reads it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"

namespace xls::test {
namespace {

constexpr double kEMUPerPixel = 914400.0 / 96;

std::string StartCorner(const std::string& ASheet, const drawingml::TCT_Marker& AMarker) {
  return ASheet + "\t" + std::to_string(AMarker.Col()) + "," + std::to_string(AMarker.ColOff()) + "," +
         std::to_string(AMarker.Row()) + "," + std::to_string(AMarker.RowOff());
}

// A package whose pictures were placed at 96 pixels per inch, the
// resolution the sheet's measures use, over rows of many heights: each
// extent is a whole number of pixels. (The other packages of the corpus
// with pictures were written at other resolutions or draw their default
// rows taller than their heights in points say, so that their extents are
// no measure of the cells.)
constexpr const char* kFile = "closedxml/DrawingSizeInPx.xlsx";

TEST(DrawingSizesCorpus, PicturesAreAsLargeAsTheirExtentsSay) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = CorpusDir() / kFile;
  const TCommandResult extents = RunOracle("openpyxl_pictures.py", {"--extents", file.string()});
  ASSERT_EQ(extents.ExitCode, 0) << extents.Output;
  // Sheet and start corner -> cx, cy.
  std::multimap<std::string, std::pair<int64_t, int64_t>> theirs;
  for (const std::string& line : SplitLines(extents.Output)) {
    const size_t cy = line.rfind('\t'), cx = line.rfind('\t', cy - 1);
    ASSERT_NE(line.substr(cx + 1, cy - cx - 1), "-") << line;
    const size_t from = line.find('\t', line.find('\t') + 1);
    theirs.insert({line.substr(0, from), {std::atoll(line.c_str() + cx + 1), std::atoll(line.c_str() + cy + 1)}});
  }
  ASSERT_GE(theirs.size(), 20u);

  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(file));
  size_t compared = 0;
  for (int32_t s = 0; s < book.Count(); ++s) {
    TXLSDrawingImages& images = book[s]->Drawing().Images();
    for (int32_t i = 0; i < images.Count(); ++i) {
      const std::string corner = StartCorner(U8(book[s]->Name()), *images[i]->Anchor()->From());
      SCOPED_TRACE(corner);
      const auto it = theirs.find(corner);
      ASSERT_NE(it, theirs.end()) << "a picture openpyxl does not show";
      int32_t width = 0, height = 0;
      book[s]->GetShapePixelSize(*images[i], width, height);
      // The writing program rounds each cell's share its own way: a pixel
      // either side.
      EXPECT_NEAR(width, it->second.first / kEMUPerPixel, 1);
      EXPECT_NEAR(height, it->second.second / kEMUPerPixel, 1);
      theirs.erase(it);
      ++compared;
    }
  }
  EXPECT_TRUE(theirs.empty()) << "pictures the read did not show";
  EXPECT_GE(compared, 20u);
}

}  // namespace
}  // namespace xls::test
