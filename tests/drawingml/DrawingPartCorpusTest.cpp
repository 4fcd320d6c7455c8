// Whole sheet drawing parts of real packages (the corpus's, and the packages
// made at test time by python3-xlsxwriter and LibreOffice): every
// xl/drawings/*.xml whose document element is xdr:wsDr (not chart user
// shapes, not VML) reads alone into the sheet's drawing document and is
// written back with the same infoset, after the normalisation of
// tests/oracles/dml_compare.py, or its difference is in
// drawing-part-known-differences.tsv. A second read and write of the written
// part gives the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DrawingElementRoundTrip.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls::drawing_part_test {

using namespace xls::test;
namespace fs = std::filesystem;

// A sheet's drawing document without a workbook: no picture store.
class TDrawingPart : public TXPGDocXLSXDrawing {
public:
  TDrawingPart() : TXPGDocXLSXDrawing(nullptr) {}
};

TEST(DrawingPartRoundTrip, EveryDrawingPartOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages found = DmlPackages();
  if (testing::Test::HasFailure()) return;
  int32_t anchors = 0;
  std::string unstable;
  const fs::path again = MakeTempDir("dml_part_again");
  const TDmlRoundTrip r = ExpectDmlElementsRoundTrip<TDrawingPart>(
      "dml_parts", {"--kinds", "xdr:wsDr"}, "tests/drawingml/drawing-part-known-differences.tsv", found,
      [&](TDrawingPart& ADoc, const std::string& AFile) {
        anchors += ADoc.Anchors().Count();
        // Written once, the part is what the model writes: a second round
        // trip changes no byte.
        const fs::path first = again / (fs::path(AFile).filename().string() + ".1");
        const fs::path second = again / (fs::path(AFile).filename().string() + ".2");
        ADoc.SaveToFile(first.string());
        TDrawingPart reread;
        reread.LoadFromFile(first.string());
        reread.SaveToFile(second.string());
        if (ReadFileBytes(first) != ReadFileBytes(second)) unstable += "  " + AFile + "\n";
      });
  EXPECT_TRUE(unstable.empty()) << "parts whose second read and write differs from the first:\n" << unstable;
  fs::remove_all(again);
  if (HaveCorpus()) {
    EXPECT_GT(r.OfKind.at("xdr:wsDr"), 20) << "the packages hold fewer drawing parts than they did";
    EXPECT_GT(anchors, 80);
  }
}

}  // namespace xls::drawing_part_test
