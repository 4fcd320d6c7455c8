// The effects and picture references of real packages (the corpus's, and
// the fixture packages of the fragment round trip): every a:effectLst,
// a:effectDag and a:blip of their drawing and chart parts read into the
// model on its own and written back must have the infoset of the one read,
// after the normalisation tests/oracles/dml_compare.py declares, and be read
// without a report; or the difference is in effects-known-differences.tsv.

#include <gtest/gtest.h>

#include "DrawingElementRoundTrip.h"
#include "gen/tests/drawingml/XpgEffectsSnippets.h"

namespace xls::test {
namespace {

TEST(DrawingEffectsRoundTrip, EveryEffectAndPictureReferenceComesBackOrIsAKnownDifference) {
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  TDmlRoundTrip r = ExpectDmlElementsRoundTrip<effectssnippets::TXPGDocEffectsSnippets>(
      "dml_effects", {"--kinds", "a:effectLst,a:effectDag,a:blip"}, "tests/drawingml/effects-known-differences.tsv");
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  if (HaveCorpus()) {
    EXPECT_GT(r.OfKind["a:effectLst"], 0);
  }
}

}  // namespace
}  // namespace xls::test
