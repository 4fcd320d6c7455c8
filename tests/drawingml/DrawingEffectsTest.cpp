// DrawingML effects read from small fragments and written back: the effects
// of a container and of a picture in document order (repeated kinds, nested
// containers, effects without data), an effect list in schema order with one
// effect of each kind, attributes at their schema defaults left out, odd
// values and unknown content reported without touching the rest; then
// copies of containers and picture references.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingSnippetSupport.h"
#include "gen/tests/drawingml/XpgEffectsSnippets.h"
#include "platform/Exception.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::effects_test {

using namespace drawingml;
using TDoc = effectssnippets::TXPGDocEffectsSnippets;

// One row of the tables that CheckRoundTrips runs: In is read as the content of the Root element,
// written back and compared with Out, then the collected reports are compared with Reports. Name
// only labels a failure. A row that gives just the first three values and nullptr claims both that
// the text survives unchanged and that nothing was reported.
struct TEffectsCase {
  const char* Name;
  const char* Root;  // the document element the fragment stands in
  const char* In;
  const char* Out;  // nullptr: written as read
  // Left out, this is an empty list, which is still checked: any report then fails the row.
  // Entries must match in text, number and order.
  std::vector<std::string> Reports = {};
};

// Runs every row on a snippet of its own, so neither document content nor reports carry over from
// one row to the next. The checks are EXPECT, so a failing row doesn't keep the later ones from
// running.
void CheckRoundTrips(const std::vector<TEffectsCase>& ACases) {
  for (const TEffectsCase& c : ACases) {
    SCOPED_TRACE(c.Name);
    test::TDrawingSnippet<TDoc> snippet(c.Root);
    // This has to run before Reports is asked, because writing adds reports as well as reading: a
    // required attribute left unset is reported as missing only when it is written.
    EXPECT_EQ(snippet.RoundTrip(c.In), c.Out ? c.Out : c.In);
    EXPECT_EQ(snippet.Reports(), c.Reports);
  }
}

// An a:effectDag is an ordered list in which a kind may recur. In the first row a:glow stands
// first, third and last, around a shadow and a blur; storage with one place per kind would merge
// the three or move them. The last a:glow has no attribute or colour and must still be written,
// since its mere presence is an effect.
TEST(TDrawingEffects, AContainerKeepsItsEffectsInDocumentOrder) {
  CheckRoundTrips({
      {"kinds interleaved and repeated", "a:effectDag",
       "<a:glow rad=\"63500\"><a:schemeClr val=\"accent1\"/></a:glow><a:outerShdw blurRad=\"40000\"/>"
       "<a:glow rad=\"12700\"/><a:blur rad=\"3000\"/><a:glow/>",
       nullptr},
      {"nested containers, a tree and a named one, between effects", "a:effectDag",
       "<a:relOff tx=\"100\" ty=\"-200\"/><a:cont type=\"tree\" name=\"base\"><a:xfrm sx=\"50000\" kx=\"60000\"/>"
       "<a:cont><a:alphaOutset rad=\"5\"/><a:effect ref=\"base\"/></a:cont></a:cont><a:grayscl/>",
       nullptr},
      {"a sibling container's type is its default and is not written", "a:effectDag",
       "<a:cont type=\"sib\" name=\"n\"><a:hsl hue=\"600000\" sat=\"-20000\"/></a:cont>",
       "<a:cont name=\"n\"><a:hsl hue=\"600000\" sat=\"-20000\"/></a:cont>"},
      {"blend and alpha modulation hold containers of their own", "a:effectDag",
       "<a:blend blend=\"screen\"><a:cont><a:fill><a:solidFill><a:prstClr val=\"red\"/></a:solidFill></a:fill>"
       "<a:effect ref=\"x\"/></a:cont></a:blend><a:alphaMod><a:cont type=\"tree\"/></a:alphaMod>",
       nullptr},
      {"every colour and alpha effect a picture also has", "a:effectDag",
       "<a:tint hue=\"120000\" amt=\"40000\"/><a:alphaBiLevel thresh=\"50000\"/><a:alphaCeiling/><a:alphaFloor/>"
       "<a:alphaInv><a:srgbClr val=\"00FF00\"/></a:alphaInv><a:alphaRepl a=\"30000\"/><a:biLevel thresh=\"25000\"/>"
       "<a:clrRepl><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:clrRepl><a:lum bright=\"10000\" contrast=\"-5000\"/>",
       nullptr},
      {"shadows, reflection and soft edges in a container", "a:effectDag",
       "<a:softEdge rad=\"31750\"/><a:prstShdw prst=\"shdw13\" dist=\"5\" dir=\"5400000\"><a:prstClr val=\"black\"/>"
       "</a:prstShdw><a:innerShdw blurRad=\"63500\"><a:srgbClr val=\"000000\"><a:alpha val=\"50000\"/></a:srgbClr>"
       "</a:innerShdw><a:reflection stA=\"52000\" endPos=\"35000\"/>",
       nullptr},
  });
}

// Unlike a container, an a:effectLst has one place per kind, so file order is lost and a repeated
// kind merges. In the row with two outer shadows the second sets blurRad from 5 to 7, while dist 3
// and the black colour stay from the first because the second doesn't mention them. Leaving out
// defaults stops at the attributes: an a:outerShdw with only default values is still written as an
// empty element, and a soft edge keeps its rad even at 0.
TEST(TDrawingEffects, AnEffectListHoldsOneEffectOfEachKindInSchemaOrder) {
  CheckRoundTrips({
      {"written in schema order whatever the file's", "a:effectLst",
       "<a:softEdge rad=\"12700\"/><a:reflection blurRad=\"6350\"/><a:glow rad=\"101600\"><a:schemeClr val=\"accent2\">"
       "<a:satMod val=\"175000\"/><a:alpha val=\"40000\"/></a:schemeClr></a:glow><a:blur rad=\"1\" grow=\"0\"/>",
       "<a:blur rad=\"1\" grow=\"0\"/><a:glow rad=\"101600\"><a:schemeClr val=\"accent2\"><a:satMod val=\"175000\"/>"
       "<a:alpha val=\"40000\"/></a:schemeClr></a:glow><a:reflection blurRad=\"6350\"/><a:softEdge rad=\"12700\"/>"},
      {"an outer shadow with its colour", "a:effectLst",
       "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" sx=\"90000\" kx=\"-5\" algn=\"tl\" "
       "rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw>",
       nullptr},
      {"attributes at their schema defaults are left out", "a:effectLst",
       "<a:outerShdw dist=\"0\" sx=\"100000\" sy=\"100000\" algn=\"b\" rotWithShape=\"1\"/>"
       "<a:reflection stA=\"100000\" endPos=\"100000\" fadeDir=\"5400000\" sx=\"100000\" algn=\"b\"/>",
       "<a:outerShdw/><a:reflection/>"},
      {"a shadow without attributes or colour is a shadow and stays", "a:effectLst",
       "<a:innerShdw/><a:outerShdw/>", nullptr},
      {"a second effect of a kind is read into the first", "a:effectLst",
       "<a:outerShdw blurRad=\"5\" dist=\"3\"><a:prstClr val=\"black\"/></a:outerShdw><a:outerShdw blurRad=\"7\"/>",
       "<a:outerShdw blurRad=\"7\" dist=\"3\"><a:prstClr val=\"black\"/></a:outerShdw>"},
      {"a fill overlay and a preset shadow", "a:effectLst",
       "<a:fillOverlay blend=\"darken\"><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst>"
       "</a:gradFill></a:fillOverlay><a:prstShdw prst=\"shdw1\"/>",
       nullptr},
      {"a soft edge of radius 0 keeps its radius", "a:effectLst", "<a:softEdge rad=\"0\"/>", nullptr},
  });
}

// A picture's effects are kept as an ordered list like a container's, but the parts inside one
// effect have fixed places: an a:clrChange read with only a:clrTo is written with an empty
// a:clrFrom before it. In the last row r:embed is dropped without a report, because the snippet
// binds no picture to the blip, while cstate and the effects stay.
TEST(TDrawingEffects, APictureKeepsItsEffectsInDocumentOrder) {
  CheckRoundTrips({
      {"several effects, a kind repeated, effects without data among them", "a:blip",
       "<a:lum bright=\"20000\" contrast=\"-10000\"/><a:grayscl/><a:alphaModFix amt=\"50000\"/><a:biLevel thresh=\"1\"/>"
       "<a:lum bright=\"-5\"/><a:alphaCeiling/>",
       nullptr},
      {"the fixed alpha's default amount is not written", "a:blip", "<a:alphaModFix amt=\"100000\"/>",
       "<a:alphaModFix/>"},
      {"a colour change with both colours", "a:blip",
       "<a:clrChange useA=\"0\"><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom><a:clrTo><a:srgbClr val=\"FFFFFF\">"
       "<a:alpha val=\"0\"/></a:srgbClr></a:clrTo></a:clrChange>",
       nullptr},
      {"a colour change without its first colour gets the required empty one", "a:blip",
       "<a:clrChange><a:clrTo><a:schemeClr val=\"bg1\"/></a:clrTo></a:clrChange>",
       "<a:clrChange><a:clrFrom/><a:clrTo><a:schemeClr val=\"bg1\"/></a:clrTo></a:clrChange>"},
      {"a duotone's two colours in their order, also of one kind", "a:blip",
       "<a:duotone><a:schemeClr val=\"accent1\"><a:shade val=\"45000\"/></a:schemeClr><a:srgbClr val=\"FFFFFF\"/>"
       "</a:duotone><a:duotone><a:srgbClr val=\"000000\"/><a:srgbClr val=\"FF0000\"/></a:duotone>",
       nullptr},
      {"effects before the extension list, a fill overlay and an alpha mask", "a:blip",
       "<a:fillOverlay blend=\"mult\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:fillOverlay>"
       "<a:alphaMod><a:cont><a:alphaFloor/></a:cont></a:alphaMod><a:hsl lum=\"5\"/><a:tint amt=\"-3\"/>"
       "<a:extLst><a:ext uri=\"{BEBA8EAE-BF5A-486C-A8C5-ECC9F3942E4B}\"><x:any xmlns:x=\"urn:x\"/></a:ext></a:extLst>",
       nullptr},
      {"a picture fill's blip whose only effect holds no data", "a:blipFill", "<a:blip><a:grayscl/></a:blip>",
       nullptr},
      {"a picture fill's blip; its relationship id is written only for a bound picture", "a:blipFill",
       "<a:blip r:embed=\"rId1\" cstate=\"print\"><a:alphaModFix amt=\"40000\"/><a:blur rad=\"2\"/></a:blip>"
       "<a:stretch><a:fillRect/></a:stretch>",
       "<a:blip cstate=\"print\"><a:alphaModFix amt=\"40000\"/><a:blur rad=\"2\"/></a:blip><a:stretch><a:fillRect/>"
       "</a:stretch>"},
  });
}

// The two forms are separate members of their parent, so reading one doesn't replace the other,
// and the order written is fixed whichever came first in the file. The empty a:effectLst checks
// that a list without effects isn't taken for an absent one.
TEST(TDrawingEffects, AShapeMayHoldBothFormsTheListFirst) {
  CheckRoundTrips({
      {"both forms", "a:snippet",
       "<a:effectDag><a:glow/></a:effectDag><a:effectLst><a:glow rad=\"1\"/></a:effectLst>",
       "<a:effectLst><a:glow rad=\"1\"/></a:effectLst><a:effectDag><a:glow/></a:effectDag>"},
      {"an empty list means no effects and stays", "a:snippet", "<a:effectLst/>", nullptr},
  });
}

// In the first row reading gives three reports, for prst, type and blend, and writing gives two
// more, for prst and blend, which are required and come out as shdw1 and over. The optional type
// is just left out, with no second report. Being known depends on the place: a:alphaCeiling is
// accepted in a container but is unknown content in an effect list.
TEST(TDrawingEffects, OddValuesAndUnknownContentAreReportedAndLeaveTheRest) {
  CheckRoundTrips({
      // Required ones are then written with the schema's first value, and
      // reported again.
      {"enumeration texts outside the schema leave the values unset", "a:effectDag",
       "<a:prstShdw prst=\"shdw21\" dist=\"5\"/><a:cont type=\"forest\" name=\"n\"/>"
       "<a:blend blend=\"burn\"><a:cont/></a:blend>",
       "<a:prstShdw prst=\"shdw1\" dist=\"5\"/><a:cont name=\"n\"/><a:blend blend=\"over\"><a:cont/></a:blend>",
       {"Row 0: Unknown Attribute prst \"shdw21\"", "Row 0: Unknown Attribute type \"forest\"",
        "Row 0: Unknown Attribute blend \"burn\"", "Row 0: Missing Attribute prst \"shdw1\"",
        "Row 0: Missing Attribute blend \"over\""}},
      {"enumeration texts in another case are written in the schema's", "a:effectLst",
       "<a:outerShdw algn=\"CTR\"/><a:prstShdw prst=\"SHDW2\"/>",
       "<a:outerShdw algn=\"ctr\"/><a:prstShdw prst=\"shdw2\"/>"},
      {"an unknown effect in a container is skipped with its content", "a:effectDag",
       "<a:glow rad=\"1\"/><a:sparkle n=\"1\"><a:blur/></a:sparkle><a:blur rad=\"2\"/>",
       "<a:glow rad=\"1\"/><a:blur rad=\"2\"/>", {"Row 0: Unknown Element a:sparkle"}},
      {"an unknown effect in a list and in a picture", "a:effectLst",
       "<a:alphaCeiling/><a:glow rad=\"3\"/>", "<a:glow rad=\"3\"/>", {"Row 0: Unknown Element a:alphaCeiling"}},
      {"an unknown attribute does not hide the known one after it", "a:effectLst",
       "<a:glow foo=\"1\" rad=\"3\"/>", "<a:glow rad=\"3\"/>", {"Row 0: Unknown Attribute foo"}},
  });
}

// A blip of a fresh document, read from AXml.
TCT_Blip* ReadBlip(test::TDrawingSnippet<TDoc>& ASnippet, const char* AXml) {
  // Reading comes first because it is what creates the blip in the document. The pointer returned
  // belongs to that document, so the snippet must outlive its use.
  ASnippet.Read(AXml);
  return ASnippet.Doc().Blip();
}

TEST(TDrawingEffects, ACopyWritesTheSame) {
  // Picked to make a shallow or reordering copy show: containers nested through a blend, two glows
  // of which one is empty, an effect without data, and a duotone whose two colours are of the same
  // kind.
  const char* dag =
      "<a:cont type=\"tree\" name=\"a\"><a:blend blend=\"mult\"><a:cont><a:effect ref=\"a\"/></a:cont></a:blend>"
      "</a:cont><a:glow rad=\"1\"><a:srgbClr val=\"FF0000\"/></a:glow><a:grayscl/>"
      "<a:glow/><a:duotone><a:srgbClr val=\"000000\"/><a:srgbClr val=\"FFFFFF\"/></a:duotone>";
  test::TDrawingSnippet<TDoc> source("a:effectDag");
  source.Read(dag);
  test::TDrawingSnippet<TDoc> copy("a:effectDag");
  // A fresh document has no effect container, so one is created under the root before the source's
  // is assigned to it. Comparing the written text then covers the whole tree at once.
  copy.Doc().Root()->Create_EffectDag()->Assign(*source.Doc().EffectDag());
  EXPECT_EQ(copy.Write(), dag);

  const char* list = "<a:outerShdw blurRad=\"7\"><a:prstClr val=\"black\"/></a:outerShdw><a:softEdge rad=\"5\"/>";
  test::TDrawingSnippet<TDoc> listSource("a:effectLst");
  listSource.Read(list);
  test::TDrawingSnippet<TDoc> listCopy("a:effectLst");
  listCopy.Doc().Root()->Create_EffectLst()->Assign(*listSource.Doc().EffectLst());
  EXPECT_EQ(listCopy.Write(), list);
}

TEST(TDrawingEffects, ACopiedPictureReferenceShowsThePictureAndCountsTheUse) {
  const char* effects = "<a:lum bright=\"1\"/><a:alphaModFix amt=\"2\"/><a:lum contrast=\"3\"/>";
  test::TDrawingSnippet<TDoc> source("a:blip");
  TCT_Blip* from = ReadBlip(source, effects);
  TXc12GraphicImage picture;
  from->SetImage(&picture);
  // Taken after the picture is bound, so the checks below count only the uses that copying adds,
  // whatever the count starts from.
  const int32_t uses = picture.RefCount();

  test::TDrawingSnippet<TDoc> target("a:blip");
  TCT_Blip* to = target.Doc().Root()->Create_Blip();
  to->Assign(*from);
  EXPECT_EQ(to->Image(), &picture);
  EXPECT_EQ(picture.RefCount(), uses + 1);
  to->Assign(*from);  // the same picture again: no second use; the effects are appended
  EXPECT_EQ(picture.RefCount(), uses + 1);
  // The source holds three effects, lum, alphaModFix and lum, and was assigned twice: 3 + 3 = 6.
  // Assign doesn't empty the target's effects first.
  EXPECT_EQ(to->Effects()->Count(), 6);

  // A source without picture copies its effects and leaves the binding.
  test::TDrawingSnippet<TDoc> plain("a:blip");
  // The grayscl is appended as the seventh effect, after the two copies of three.
  to->Assign(*ReadBlip(plain, "<a:grayscl/>"));
  EXPECT_EQ(to->Image(), &picture);
  EXPECT_EQ(picture.RefCount(), uses + 1);

  to->SetImage(nullptr);  // written without a picture store
  // The effects come out in the order of the three assignments, and unbinding the picture has left
  // them untouched.
  EXPECT_EQ(target.Write(), std::string(effects) + effects + "<a:grayscl/>");
}

}  // namespace xls::effects_test

namespace xls::effects_test {

// Containers nest without a bound in the schema: a file nested beyond what
// the reader takes is reported, and what was read is copied and written
// without exhausting the stack.
TEST(TDrawingEffects, DeeplyNestedContainersAreReportedNotACrash) {
  // Containers can nest directly or through an effect that holds one. The second form opens two
  // elements a level, so its 12000 levels make 24000 nested elements.
  for (const char* level : {"<a:cont>", "<a:alphaMod><a:cont>"}) {
    SCOPED_TRACE(level);
    // The closing tags have to come in reverse order of the opening ones, or the text would be
    // rejected as malformed before its depth mattered.
    const std::string close = std::string(level) == "<a:cont>" ? "</a:cont>" : "</a:cont></a:alphaMod>";
    std::string xml;
    for (int i = 0; i < 12000; ++i) xml += level;
    xml += "<a:blur rad=\"1\"/>";
    for (int i = 0; i < 12000; ++i) xml += close;
    test::TDrawingSnippet<TDoc> snippet("a:effectDag");
    // The depth may be announced in either of two ways, as an entry in the reports or as an
    // exception whose text says "nested deeper". An EXLSException with another text leaves this
    // false and fails the check.
    bool reported = false;
    try {
      snippet.Read(xml);
      reported = !snippet.Reports().empty();
    } catch (const EXLSException& e) {
      reported = std::string(e.what()).find("nested deeper") != std::string::npos;
    }
    EXPECT_TRUE(reported);
    test::TDrawingSnippet<TDoc> copy("a:effectDag");
    // The document is used even when reading ended in an exception, since what was read up to then
    // must still be usable. It may hold no container at all, hence the null check.
    if (TCT_EffectContainer* dag = snippet.Doc().EffectDag()) copy.Doc().Root()->Create_EffectDag()->Assign(*dag);
    EXPECT_FALSE(copy.Write().empty());
  }
}

}  // namespace xls::effects_test
