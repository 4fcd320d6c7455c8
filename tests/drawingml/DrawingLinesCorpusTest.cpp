// The lines and 3-D elements of real packages (the corpus's, and the
// packages the fragment round trip makes with python3-xlsxwriter and
// LibreOffice): every a:ln, a:scene3d and a:sp3d of their drawing, chart and
// theme parts (the themes hold the 3-D styles) reads into the model on its
// own without a report and is written back with the same infoset, after the
// normalisation of tests/oracles/dml_compare.py, or its difference is in
// lines3d-known-differences.tsv.

#include <gtest/gtest.h>

#include "DrawingElementRoundTrip.h"
#include "gen/tests/drawingml/XpgLinesSnippets.h"

namespace xls::lines_corpus_test {

using namespace xls::test;

TEST(DrawingLinesRoundTrip, EveryLineAndSceneOfRealPackagesComesBack) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  TDmlRoundTrip r = ExpectDmlElementsRoundTrip<linessnippets::TXPGDocLinesSnippets>(
      "dml_lines3d", {"--kinds", "a:ln,a:scene3d,a:sp3d", "--themes"}, "tests/drawingml/lines3d-known-differences.tsv");
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  // The corpus alone holds lines of charts and shapes in the hundreds.
  if (HaveCorpus()) {
    EXPECT_GT(r.OfKind["a:ln"], 100) << "the packages hold fewer lines than they did";
  }
}

}  // namespace xls::lines_corpus_test
