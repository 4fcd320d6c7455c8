// Whole sheet drawing parts of real packages (the corpus's, the packages
// made at test time by python3-xlsxwriter, openpyxl and LibreOffice, and
// those derived from theirs with one-cell and absolute anchors): every
// xl/drawings/*.xml whose document element is xdr:wsDr (not chart user
// shapes, not VML) reads alone into the sheet's drawing document and is
// written back with the same infoset, after the normalisation of
// tests/oracles/dml_compare.py, or its difference is in
// drawing-part-known-differences.tsv. A second read and write of the written
// part gives the same bytes, and every relationship id the part carries is
// one that VisitRelationshipIds hands out (renamed there, no id is written
// under its old name).

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "DrawingElementRoundTrip.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls::drawing_part_test {

using namespace xls::test;
using drawingml::TDrawingRelIdKind;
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
  int32_t anchors = 0, ids = 0;
  std::string unstable, missed;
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
        TDrawingPart renamed;
        renamed.LoadFromFile(AFile);
        renamed.VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind, std::u16string_view) {
          AId = u"renamed" + AId;
          ++ids;
        });
        const fs::path third = again / (fs::path(AFile).filename().string() + ".3");
        renamed.SaveToFile(third.string());
        const std::string text = ReadFileBytes(third);
        static const std::regex kRelationshipId(" r:[A-Za-z]+=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kRelationshipId); it != std::sregex_iterator();
             ++it)
          if (!(*it)[1].str().empty() && !(*it)[1].str().starts_with("renamed"))
            missed += "  " + AFile + ": " + it->str() + "\n";
      });
  EXPECT_TRUE(unstable.empty()) << "parts whose second read and write differs from the first:\n" << unstable;
  EXPECT_TRUE(missed.empty()) << "relationship ids that VisitRelationshipIds did not hand out:\n" << missed;
  fs::remove_all(again);
  if (HaveCorpus()) {
    EXPECT_GT(r.OfKind.at("xdr:wsDr"), 20) << "the packages hold fewer drawing parts than they did";
    EXPECT_GT(anchors, 80);
    EXPECT_GT(ids, 20);
  }
}

}  // namespace xls::drawing_part_test
