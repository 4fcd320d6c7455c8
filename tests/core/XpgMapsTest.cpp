// The generated maps between a schema model and the workbook model: ordinal
// maps with their fallbacks, maps by meaning, and the attribute copies both
// ways, including a copy written only under its condition.

#include <gtest/gtest.h>

#include <string>

#include "gen/tests/core/XpgSchemaTestMaps.h"

namespace xls {
namespace {

using namespace xls::xpgtest;

TEST(XpgMaps, OrdinalMapPassesTheOrdinalAndGivesUnsetBeyondTheLast) {
  struct TCase {
    TST_Colour Schema;
    TTestColour Model;
  };
  const TCase cases[] = {{stcRed, tcRed}, {stcGreen, tcGreen}, {stcBlue, tcBlue}, {stcDarkBlue, tcDarkBlue}};
  for (const TCase& c : cases) {
    EXPECT_EQ(SchemaToTest(c.Schema), c.Model) << c.Schema;
    EXPECT_EQ(TestToSchema(c.Model), c.Schema) << c.Schema;
  }
  // The unset value and a model value the schema does not have: 255 (no
  // unset= and no schema-unset= given).
  EXPECT_EQ(SchemaToTest(static_cast<TST_Colour>(255)), static_cast<TTestColour>(255));
  EXPECT_EQ(SchemaToTest(static_cast<TST_Colour>(4)), static_cast<TTestColour>(255));
  EXPECT_EQ(TestToSchema(tcBlack), static_cast<TST_Colour>(255));
}

TEST(XpgMaps, MapByMeaningFallsBackToItsDefaults) {
  EXPECT_EQ(SchemaToTest(stsCircle), tshCircle);
  EXPECT_EQ(SchemaToTest(stsSquare), tshSquare);
  EXPECT_EQ(TestToSchema(tshCircle), stsCircle);
  EXPECT_EQ(TestToSchema(tshSquare), stsSquare);
  // Unmapped values on each side: default= and schema-default=.
  EXPECT_EQ(SchemaToTest(stsTwoCell), tshNone);
  EXPECT_EQ(SchemaToTest(static_cast<TST_Shape>(255)), tshNone);
  EXPECT_EQ(TestToSchema(tshNone), stsSquare);
}

TEST(XpgMaps, CopiesCarryEveryFieldBothWays) {
  TXPGDocTest doc;
  TCT_Sheet* sheet = doc.Sheet();
  sheet->SetName(u"Data");
  sheet->SetCount_(12);
  sheet->SetSize(7);
  sheet->SetVisible(false);
  sheet->SetWeight(2.25);
  sheet->SetColour(stcBlue);
  sheet->SetShape(stsTwoCell);

  TTestSheetProps props;
  CopyToModel(*sheet, props);
  EXPECT_EQ(props.Name(), u"Data");
  EXPECT_EQ(props.Rows(), 12);
  EXPECT_EQ(props.Size(), 7u);
  EXPECT_FALSE(props.Visible());
  EXPECT_EQ(props.Weight(), 2.25);
  EXPECT_EQ(props.Colour(), tcBlue);
  EXPECT_EQ(props.Shape(), tshNone);  // through the map: two-cell has no model value

  TXPGDocTest other;
  TCT_Sheet* out = other.Sheet();
  props.SetShape(tshCircle);
  CopyFromModel(props, *out);
  EXPECT_EQ(out->Name(), u"Data");
  EXPECT_EQ(out->Count_(), 12);
  EXPECT_EQ(out->Size(), 7u);
  EXPECT_FALSE(out->Visible());
  EXPECT_EQ(out->Weight(), 2.25);
  EXPECT_EQ(out->Colour(), stcBlue);
  EXPECT_EQ(out->Shape(), stsCircle);
}

TEST(XpgMaps, ConditionalCopyLeavesTheNodeAloneWhenItsConditionFails) {
  TXPGDocTest doc;
  TCT_Sheet* sheet = doc.Sheet();
  sheet->SetSize(9);
  TTestSheetProps props;  // size 0: the condition "size != 0" fails
  props.SetRows(0);
  CopyFromModel(props, *sheet);
  EXPECT_EQ(sheet->Size(), 9u);
  EXPECT_EQ(sheet->Count_(), 0);  // unconditional fields are copied even at zero
  props.SetSize(3);
  CopyFromModel(props, *sheet);
  EXPECT_EQ(sheet->Size(), 3u);
}

}  // namespace
}  // namespace xls
