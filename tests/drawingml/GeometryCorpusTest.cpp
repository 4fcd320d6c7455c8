// The geometry of real packages (the corpus's, and the fixture packages of
// the fragment round trip): every a:custGeom, a:prstGeom and a:prstTxWarp of
// their drawing and chart parts reads into the model on its own without a
// report and is written back with the same infoset, after the normalisation
// of tests/oracles/dml_compare.py, or its difference is in
// geometry-known-differences.tsv.

#include <gtest/gtest.h>

#include "DrawingElementRoundTrip.h"
#include "gen/tests/drawingml/XpgGeometrySnippets.h"

namespace xls::geometry_corpus_test {

using namespace xls::test;

TEST(GeometryCorpus, EveryGeometryRoundTrips) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  TDmlRoundTrip r = ExpectDmlElementsRoundTrip<drawingml_test::TXPGDocGeometrySnippets>(
      "dml_geometry", {"--kinds", "a:custGeom,a:prstGeom,a:prstTxWarp"},
      "tests/drawingml/geometry-known-differences.tsv");
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (HaveCorpus()) {
    EXPECT_GT(r.OfKind["a:prstGeom"] + r.OfKind["a:custGeom"] + r.OfKind["a:prstTxWarp"], 50)
        << "the packages hold fewer geometries than they did";
  }
}

}  // namespace xls::geometry_corpus_test
