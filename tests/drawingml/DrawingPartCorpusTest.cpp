// Whole sheet drawing parts of real packages (the corpus's, the packages
// made at test time by python3-xlsxwriter, openpyxl and LibreOffice, and
// those derived from theirs with one-cell and absolute anchors): every
// xl/drawings/*.xml whose document element is xdr:wsDr (not VML) reads alone
// into the sheet's drawing document and is written back with the same
// infoset, after the normalisation of tests/oracles/dml_compare.py, or its
// difference is in drawing-part-known-differences.tsv. So does every one
// whose document element is c:userShapes (chart user shapes, of a script's
// package and LibreOffice's writing of it) into a drawing document of user
// shapes. A second read and write of the written part gives the same
// bytes, and every relationship id the part carries is one that
// VisitRelationshipIds hands out (renamed there, no id is written under its
// old name).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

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

// Chart user shapes without a workbook.
class TUserShapesPart : public TXPGDocXLSXDrawing {
public:
  TUserShapesPart() : TXPGDocXLSXDrawing(nullptr, true) {}
};

// What the round trip of whole parts of the document TDoc counts.
struct TPartCounts {
  int32_t Anchors = 0, Ids = 0;
  TDmlRoundTrip Elements;
};

// The round trip of the parts that AExtract cuts out (their accepted
// differences listed in AKnown): each read alone, written, read and written
// again (the same bytes), and read with its relationship ids renamed
// through VisitRelationshipIds (no id written under its old name).
template <class TDoc>
TPartCounts ExpectPartsRoundTrip(const std::string& AWork, const std::vector<std::string>& AExtract,
                                 const fs::path& AKnown, const TDmlPackages& AFound,
                                 const std::function<int32_t(TDoc&)>& AAnchors) {
  TPartCounts counts;
  std::string unstable, missed;
  const fs::path again = MakeTempDir(AWork + "_again");
  counts.Elements = ExpectDmlElementsRoundTrip<TDoc>(
      AWork, AExtract, AKnown, AFound,
      [&](TDoc& ADoc, const std::string& AFile) {
        counts.Anchors += AAnchors(ADoc);
        // Written once, the part is what the model writes: a second round
        // trip changes no byte.
        const fs::path first = again / (fs::path(AFile).filename().string() + ".1");
        const fs::path second = again / (fs::path(AFile).filename().string() + ".2");
        ADoc.SaveToFile(first.string());
        TDoc reread;
        reread.LoadFromFile(first.string());
        reread.SaveToFile(second.string());
        if (ReadFileBytes(first) != ReadFileBytes(second)) unstable += "  " + AFile + "\n";
        TDoc renamed;
        renamed.LoadFromFile(AFile);
        renamed.VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind, std::u16string_view) {
          AId = u"renamed" + AId;
          ++counts.Ids;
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
  return counts;
}

TEST(DrawingPartRoundTrip, EveryDrawingPartOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  const TDmlPackages found = DmlPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  const TPartCounts r = ExpectPartsRoundTrip<TDrawingPart>(
      "dml_parts", {"--kinds", "xdr:wsDr"}, "tests/drawingml/drawing-part-known-differences.tsv", found,
      [](TDrawingPart& ADoc) { return ADoc.Anchors().Count(); });
  if (HaveCorpus()) {
    EXPECT_GT(r.Elements.OfKind.at("xdr:wsDr"), 20) << "the packages hold fewer drawing parts than they did";
    EXPECT_GT(r.Anchors, 80);
    EXPECT_GT(r.Ids, 20);
  }
}

// The user-shapes parts only (a chart part names its user shapes by a
// c:userShapes element of its own).
TEST(DrawingPartRoundTrip, EveryUserShapesPartOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  XLS_REQUIRE_PYTHON_MODULE("xlsxwriter");
  const TDmlPackages found = DmlPackages();
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (testing::Test::HasFailure()) return;
  const TPartCounts r = ExpectPartsRoundTrip<TUserShapesPart>(
      "dml_user_shapes", {"--kinds", "c:userShapes", "--parts", "^xl/drawings/[^/]+\\.xml$"},
      "tests/drawingml/user-shapes-part-known-differences.tsv", found,
      [](TUserShapesPart& ADoc) { return ADoc.UserShapeAnchors().Count(); });
  // The script's three parts of eight anchors (five, one, one on a chart
  // sheet), and LibreOffice's of the first two.
  EXPECT_GE(r.Elements.OfKind.count("c:userShapes") ? r.Elements.OfKind.at("c:userShapes") : 0, 3);
  EXPECT_GE(r.Anchors, 7);
  EXPECT_GE(r.Ids, 2);  // the picture and the hyperlink
}

}  // namespace xls::drawing_part_test
