/*
 * Checks the starting values, index limits and copying of conditional format rules, the parts
 * inside them and data validations. A rule has three formula places, each with a text and a
 * compiled form whose size is kept beside it. Copies are deep except for the differential format,
 * which lives in a style sheet's list and is picked or created according to which list the target
 * rule already uses. The lists get their items from a class factory, and the stub records the
 * requests. The copy tests change, clear or free the source before they look at the copy, so
 * shared storage would show up.
 */
#include "workbook/model/Xc12DataCondFmt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "StubClassFactory.h"
#include "support/TestSupport.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {
namespace {

using test::MessageOf;
using test::TStubClassFactory;

// A missing compiled form gives an empty vector, so it can be compared like any other and no
// address is computed from null.
std::vector<TXLSPtgs> Bytes(const TXLSPtgs* APtgs, int32_t ASize) {
  return APtgs ? std::vector<TXLSPtgs>(APtgs, APtgs + ASize) : std::vector<TXLSPtgs>();
}

// Calling this for two style sheets gives formats that are equal but are separate objects, which
// is what the tests of copies between workbooks search for.
TXc12DXF* AddBoldDXF(TXc12DataStyleSheet& AStyles) {
  TXc12DXF* dxf = AStyles.DXFs().Add();
  dxf->AddFont()->SetStyle(TXc12FontStyles{xfsBold});
  return dxf;
}

TEST(CondFmtData, NewRuleValues) {
  TXc12CfRule rule;
  // Type, operator and time period hold 255 in a new rule, and Clear puts the type back to 255.
  EXPECT_EQ(rule.Type_(), 255);
  EXPECT_EQ(rule.Operator(), 255);
  EXPECT_EQ(rule.TimePeriod(), 255);
  EXPECT_TRUE(rule.AboveAverage());
  EXPECT_FALSE(rule.StopIfTrue() || rule.Percent() || rule.Bottom() || rule.EqualAverage());
  EXPECT_EQ(rule.DXF(), nullptr);
  EXPECT_EQ(rule.Priority() + rule.Rank() + rule.StdDev(), 0);
  EXPECT_EQ(rule.DataBar().MinLength(), 10);
  EXPECT_EQ(rule.DataBar().MaxLength(), 90);
  EXPECT_TRUE(rule.DataBar().ShowValue());
  EXPECT_EQ(rule.DataBar().Color().ColorType, exctUnassigned);
  EXPECT_EQ(rule.DataBar().Cfvo1().Type_(), x12ctNum);
  EXPECT_TRUE(rule.DataBar().Cfvo1().Gte());
  EXPECT_EQ(rule.IconSet().IconSet(), x12ist3TrafficLights1);
  EXPECT_TRUE(rule.IconSet().ShowValue() && rule.IconSet().Percent());
  EXPECT_FALSE(rule.IconSet().Reverse());
  EXPECT_EQ(rule.ColorScale().Cfvos().Count() + rule.ColorScale().Colors().Count(), 0);
  // Three formulas is a fixed limit, while the list of working values starts empty and is sized on
  // demand.
  EXPECT_EQ(rule.FormulaMaxCount(), 3);
  EXPECT_EQ(rule.ValuesCount(), 0);

  // Clear keeps the formulas, their compiled forms and the value list of the icon set.
  const TXLSPtgs code[] = {0xFF, 1, 2};
  rule.SetFormulas(1, u"A1>2");
  rule.SetPtgs(1, code, 3);
  rule.IconSet().Cfvos().Add();
  // The type is set so that the reset by Clear can be told apart from a value that never changed.
  rule.SetType_(x12ctCellIs);
  rule.Clear();
  EXPECT_EQ(rule.Formulas(1), u"A1>2");
  EXPECT_EQ(rule.PtgsSz(1), 3);
  EXPECT_EQ(rule.IconSet().Cfvos().Count(), 1);
  EXPECT_EQ(rule.Type_(), 255);
}

TEST(CondFmtData, FormulaIndexesOutsideZeroToTwoRaise) {
  TXc12CfRule rule;
  const TXLSPtgs code[] = {0xFF};
  // These are the nearest indexes on either side of the valid range 0 to 2. Readers and writers
  // both raise, so a bad index can't store anything.
  for (int32_t index : {-1, 3}) {
    EXPECT_EQ(MessageOf<EListError>([&] { rule.Formulas(index); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { rule.SetFormulas(index, u"x"); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { rule.Ptgs(index); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { rule.PtgsSz(index); }), "Index out of range");
    EXPECT_EQ(MessageOf<EListError>([&] { rule.SetPtgs(index, code, 1); }), "Index out of range");
  }
  // The working values have no fixed range; with a count of 0, even index 0 is outside.
  EXPECT_THROW(rule.Values(0), EListError);
}

TEST(CondFmtData, NewFormulaTextDropsTheCompiledForm) {
  TXc12CfRule rule;
  const TXLSPtgs code[] = {0xFF, 0x1E, 0x05, 0x00};
  rule.SetPtgs(0, code, 4);
  // The size decides how many bytes belong to the form, so only the first two of the four are
  // stored here.
  rule.SetPtgs(2, code, 2);
  ASSERT_NE(rule.Ptgs(0), nullptr);
  // The compiled form belongs to the old text, and keeping it would leave the two in disagreement.
  // Only index 0 is affected.
  rule.SetFormulas(0, u"B2");
  EXPECT_EQ(rule.Ptgs(0), nullptr);
  EXPECT_EQ(rule.PtgsSz(0), 0);
  EXPECT_EQ(rule.PtgsSz(2), 2) << "other indexes keep theirs";
  // A null pointer removes the compiled form whatever size comes with it.
  rule.SetPtgs(2, nullptr, 5);
  EXPECT_EQ(rule.Ptgs(2), nullptr);
}

TEST(CondFmtData, WorkingValuesSort) {
  TXc12CfRule rule;
  // The count has to be set before values are stored, since SetValues raises for an index outside
  // it.
  rule.SetValuesCount(3);
  rule.SetValues(0, 5);
  rule.SetValues(1, 1);
  rule.SetValues(2, 3);
  rule.SortValues();
  EXPECT_EQ(std::vector<double>({rule.Values(0), rule.Values(1), rule.Values(2)}), std::vector<double>({1, 3, 5}));
  EXPECT_THROW(rule.Values(3), EListError);
  EXPECT_THROW(rule.SetValues(-1, 0), EListError);
  // A negative count is taken as 0 and doesn't raise.
  rule.SetValuesCount(-4);
  EXPECT_EQ(rule.ValuesCount(), 0);
}

TEST(CondFmtData, ValueObjectsReadTheirValueAsANumber) {
  struct TCase {
    const char16_t* Val;
    double Float;
  };
  // The text has to be a number as a whole: "12,5" gives 0 and not 12, since only a point
  // separates decimals. Text that can't be read and empty text give 0 without an error.
  const TCase cases[] = {{u"12.5", 12.5}, {u"-3", -3}, {u"1e2", 100}, {u"abc", 0}, {u"", 0}, {u"12,5", 0}};
  TXc12Cfvo cfvo;
  for (const TCase& c : cases) {
    cfvo.SetVal(c.Val);
    EXPECT_EQ(cfvo.AsFloat(), c.Float);
    // A percentage is the number divided by 100, so "12.5" gives 0.125.
    EXPECT_EQ(cfvo.AsPercent(), c.Float / 100);
  }
  cfvo.SetAsFloat(0.1);
  EXPECT_EQ(cfvo.Val(), u"0.1");
  cfvo.SetAsFloat(1.0 / 3);
  // Numbers are written with 15 significant digits, so a third comes back slightly changed when it
  // is read again, while 0.1 gets no trailing digits.
  EXPECT_EQ(cfvo.Val(), u"0.333333333333333");

  TXc12Cfvos list;
  TXc12Cfvo* added = list.Add(x12ctPercentile, u"90", false);
  EXPECT_EQ(added->Type_(), x12ctPercentile);
  EXPECT_EQ(added->Val(), u"90");
  EXPECT_FALSE(added->Gte());
  const TXLSPtgs code[] = {0xFF, 7};
  added->SetPtgs(code, 2);
  // Clear restores the type and the comparison flag, but the two compiled bytes stay.
  added->Clear();
  EXPECT_EQ(added->Type_(), x12ctNum);
  EXPECT_TRUE(added->Gte());
  EXPECT_EQ(added->PtgsSz(), 2) << "Clear keeps the compiled formula";
}

TEST(CondFmtData, ColorsAreKeptByValue) {
  TXc12Colors colors;
  // A plain number is taken as an RGB value. The other call passes a whole colour, whose theme and
  // tint have to survive and not be turned into RGB.
  colors.Add(0xFF0000u);
  TXc12Color theme = ThemeToXc12Color(TXc12Palette(), cscAccent1, 0.5);
  colors.Add(theme);
  ASSERT_EQ(colors.Count(), 2);
  EXPECT_EQ(colors[0].ColorType, exctRgb);
  EXPECT_TRUE(Xc12ColorIsRGBValue(colors[0], 0xFF0000));
  EXPECT_TRUE(Xc12ColorsEqual(colors[1], theme));
  EXPECT_THROW(colors.Items(2), EListError);
  TXc12Colors copy;
  copy.Assign(colors);
  // The copy holds its own values, so emptying the source leaves its count at 2.
  colors.Clear();
  EXPECT_EQ(copy.Count(), 2);
}

TEST(CondFmtData, RuleCopyTakesItsDifferentialFormatByTheRules) {
  TXc12DataStyleSheet styles;
  TXc12DXF* bold = AddBoldDXF(styles);
  TXc12CfRule source;
  source.SetDXF(bold);

  // Same list: the source's DXF object itself.
  TXc12CfRule sameList;
  // The copy already has a format in the same list as the source's. That shared owner is what
  // allows it to take over the source's pointer directly.
  sameList.SetDXF(styles.DXFs().Add());
  sameList.Assign(source);
  EXPECT_EQ(sameList.DXF(), bold);

  // No DXF yet: a new, equal DXF in the source's list.
  const int32_t count = styles.DXFs().Count();
  TXc12CfRule without;
  without.Assign(source);
  ASSERT_NE(without.DXF(), nullptr);
  EXPECT_NE(without.DXF(), bold);
  // A rule without a format doesn't show which workbook it belongs to, so the new format goes into
  // the source's list. A rule meant for another workbook needs one of that workbook's formats
  // before Assign.
  EXPECT_EQ(without.DXF()->Owner(), &styles.DXFs());
  EXPECT_TRUE(without.DXF()->Equal(*bold));
  EXPECT_EQ(styles.DXFs().Count(), count + 1);

  // A source without a DXF leaves the copy's.
  TXc12CfRule plain;
  sameList.Assign(plain);
  EXPECT_EQ(sameList.DXF(), bold);
}

TEST(CondFmtData, RuleCopiedIntoAnotherWorkbookKeepsItsFormatThere) {
  auto sourceStyles = std::make_unique<TXc12DataStyleSheet>();
  TXc12CfRule source;
  source.SetDXF(AddBoldDXF(*sourceStyles));

  TXc12DataStyleSheet targetStyles;
  // This format only tells the copy which list is its own. The bold one after it is the equal
  // format that the search should find.
  TXc12DXF* targetOwn = targetStyles.DXFs().Add();
  TXc12DXF* targetBold = AddBoldDXF(targetStyles);
  TXc12CfRule found;
  found.SetDXF(targetOwn);
  found.Assign(source);
  EXPECT_EQ(found.DXF(), targetBold) << "the equal DXF of the copy's own list";

  TXc12DataStyleSheet thirdStyles;
  TXc12CfRule added;
  added.SetDXF(thirdStyles.DXFs().Add());
  added.Assign(source);
  ASSERT_NE(added.DXF(), nullptr);
  EXPECT_EQ(added.DXF()->Owner(), &thirdStyles.DXFs());
  // The two are the format the rule started with and the one added for the copy.
  EXPECT_EQ(thirdStyles.DXFs().Count(), 2);

  // The rule outlives its style sheet in this test, so its pointer is cleared before the sheet is
  // freed.
  source.SetDXF(nullptr);
  sourceStyles.reset();  // the copies must not point into the freed workbook
  EXPECT_TRUE(found.DXF()->Font()->Style().Contains(xfsBold));
  EXPECT_TRUE(added.DXF()->Font()->Style().Contains(xfsBold));
}

TEST(CondFmtData, RuleCopyIsDeep) {
  TXc12CfRule source;
  const TXLSPtgs code0[] = {0xFF, 1, 2, 3};
  // The first byte and the length differ from code0, so a mix-up between formula places would be
  // noticed.
  const TXLSPtgs code2[] = {0xFE, 9};
  source.SetFormulas(0, u"A1");
  source.SetFormulas(2, u"C3");
  source.SetPtgs(0, code0, 4);
  source.SetPtgs(2, code2, 2);
  source.SetType_(x12ctColorScale);
  source.SetPriority(3);
  source.SetStopIfTrue(true);
  source.SetAboveAverage(false);
  source.SetPercent(true);
  source.SetBottom(true);
  source.SetOperator(x12cfoBetween);
  source.SetText(u"t");
  source.SetTimePeriod(x12tpToday);
  source.SetRank(10);
  source.SetStdDev(2);
  source.SetEqualAverage(true);
  source.ColorScale().Cfvos().Add(x12ctMin, u"", true);
  source.ColorScale().Colors().Add(0x00FF00u);
  source.DataBar().SetMinLength(5);
  source.DataBar().SetColor(RGBToXc12Color(0x0000FF));
  source.DataBar().Cfvo2().SetVal(u"80");
  source.DataBar().Cfvo2().SetPtgs(code2, 2);
  source.IconSet().SetIconSet(x12ist5Arrows);
  source.IconSet().SetReverse(true);
  source.IconSet().Cfvos().Add(x12ctPercent, u"33", false);

  auto copy = std::make_unique<TXc12CfRule>();
  // The source has nothing compiled at index 1. These bytes show that Assign replaces only the
  // forms the source has.
  const TXLSPtgs own[] = {0xFF, 0xAA};
  copy->SetPtgs(1, own, 2);
  copy->Assign(source);
  // Replacing and clearing parts of the source after the copy would alter the copy too if the two
  // shared bytes or lists.
  source.SetPtgs(0, code2, 2);
  source.ColorScale().Clear();
  source.IconSet().Cfvos().Clear();

  EXPECT_EQ(copy->Formulas(0), u"A1");
  EXPECT_EQ(copy->Formulas(1), u"");
  EXPECT_EQ(Bytes(copy->Ptgs(0), copy->PtgsSz(0)), std::vector<TXLSPtgs>({0xFF, 1, 2, 3}));
  EXPECT_EQ(Bytes(copy->Ptgs(1), copy->PtgsSz(1)), std::vector<TXLSPtgs>({0xFF, 0xAA})) << "kept where the source has none";
  EXPECT_EQ(Bytes(copy->Ptgs(2), copy->PtgsSz(2)), std::vector<TXLSPtgs>({0xFE, 9}));
  EXPECT_EQ(copy->Type_(), x12ctColorScale);
  EXPECT_EQ(copy->Priority(), 3);
  EXPECT_TRUE(copy->StopIfTrue() && copy->Percent() && copy->Bottom() && copy->EqualAverage());
  EXPECT_FALSE(copy->AboveAverage());
  EXPECT_EQ(copy->Operator(), x12cfoBetween);
  EXPECT_EQ(copy->Text(), u"t");
  EXPECT_EQ(copy->TimePeriod(), x12tpToday);
  EXPECT_EQ(copy->Rank(), 10);
  EXPECT_EQ(copy->StdDev(), 2);
  ASSERT_EQ(copy->ColorScale().Cfvos().Count(), 1);
  EXPECT_EQ(copy->ColorScale().Cfvos()[0]->Type_(), x12ctMin);
  ASSERT_EQ(copy->ColorScale().Colors().Count(), 1);
  EXPECT_EQ(copy->DataBar().MinLength(), 5);
  EXPECT_TRUE(Xc12ColorIsRGBValue(copy->DataBar().Color(), 0x0000FF));
  EXPECT_EQ(copy->DataBar().Cfvo2().Val(), u"80");
  EXPECT_EQ(copy->DataBar().Cfvo2().PtgsSz(), 2);
  EXPECT_EQ(copy->IconSet().IconSet(), x12ist5Arrows);
  EXPECT_TRUE(copy->IconSet().Reverse());
  ASSERT_EQ(copy->IconSet().Cfvos().Count(), 1);
  EXPECT_FALSE(copy->IconSet().Cfvos()[0]->Gte());
}

TEST(CondFmtData, ConditionalFormatListsTakeTheirItemsFromCreateMember) {
  TStubClassFactory factory;
  TXc12ConditionalFormattings list(&factory);
  TXc12ConditionalFormatting* format = list.AddCF();
  // Building the list asks the factory for nothing; the single request comes from AddCF.
  ASSERT_EQ(factory.Requests.size(), 1u);
  EXPECT_EQ(factory.Requests[0].Kind, xcftConditionalFormat);
  TXLSMoveCopyItem* second = list.Add();
  // Add returns the item through its base class, but it is the same object that the list holds at
  // index 1.
  EXPECT_EQ(second, list.Items(1));
  format->SetPivot(true);
  format->SQRef().Add(u"A1:B4");
  TXc12CfRule* rule = format->CfRules().Add();
  rule->SetFormulas(0, u"A1>1");

  TXc12ConditionalFormattings copy(&factory);
  // The copy starts with an item of its own. The count of 2 below, and not 3, shows that Assign
  // replaces what was there.
  copy.AddCF();
  copy.Assign(list);
  list.Clear();
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_TRUE(copy[0]->Pivot());
  EXPECT_EQ(copy[0]->SQRef().DelimitedText(), u"A1:B4");
  ASSERT_EQ(copy[0]->CfRules().Count(), 1);
  EXPECT_EQ(copy[0]->CfRules()[0]->Formulas(0), u"A1>1");

  copy[0]->SetPivot(true);
  copy[0]->Clear();
  EXPECT_TRUE(copy[0]->Pivot()) << "Clear keeps Pivot";
  EXPECT_EQ(copy[0]->SQRef().Count() + copy[0]->CfRules().Count(), 0);
  // The move/copy edits belong to the API's subclass.
  EXPECT_THROW(copy[0]->Move(1, 1), EAbstractError);
}

// The API's list gives every new item its sheet; the model's list must use it
// wherever it makes items.
class SheetBoundFormats : public TXc12ConditionalFormattings {
public:
  using TXc12ConditionalFormattings::TXc12ConditionalFormattings;
  // Counts the call and leaves the making to the base class, so the items are the same as without
  // this subclass.
  std::unique_ptr<TXc12ConditionalFormatting> CreateMember() override {
    ++Made;
    return TXc12ConditionalFormattings::CreateMember();
  }
  int Made = 0;
};

TEST(CondFmtData, OverriddenCreateMemberMakesEveryItem) {
  TStubClassFactory factory;
  SheetBoundFormats list(&factory);
  list.Add();
  list.AddCF();
  // Both ways of adding have to go through the virtual method. If one asked the factory directly,
  // the count would be 1 and a subclass would miss that item.
  EXPECT_EQ(list.Made, 2);
}

TEST(ValidationData, ValuesFactoryAndCopy) {
  TStubClassFactory factory;
  TXc12DataValidations list(&factory);
  TXc12DataValidation* item = list.AddDV();
  ASSERT_EQ(factory.Requests.size(), 1u);
  EXPECT_EQ(factory.Requests[0].Kind, xcftDataValidationsMember);
  EXPECT_EQ(item->Type_(), x12dvtNone);
  EXPECT_EQ(item->ErrorStyle(), x12dvesStop);
  EXPECT_EQ(item->ImeMode(), x12dvimNoControl);
  EXPECT_EQ(item->Operator_(), x12dvoBetween);
  EXPECT_FALSE(item->AllowBlank() || item->ShowDropDown() || item->ShowInputMessage() || item->ShowErrorMessage());
  EXPECT_EQ(item->Sqref().Count(), 0);

  item->SetType_(x12dvtList);
  item->SetOperator_(x12dvoGreaterThan);
  item->SetAllowBlank(true);
  item->SetPrompt(u"Pick one");
  // The quotes are part of the formula text, and the copy has to keep them.
  item->SetFormula1(u"\"a,b\"");
  item->Sqref().Add(u"C3:C9");
  // This flag belongs to the list and not to an item; clearing the list resets it as well.
  list.SetDisablePrompts(true);

  TXc12DataValidations copy(&factory);
  copy.Assign(list);
  list.Clear();
  EXPECT_FALSE(list.DisablePrompts());
  ASSERT_EQ(copy.Count(), 1);
  // A reference to the copied item and not a copy of it, so the effect of the later Clear can be
  // read through it.
  const TXc12DataValidation& c = *copy[0];
  EXPECT_EQ(c.Type_(), x12dvtList);
  EXPECT_EQ(c.Operator_(), x12dvoGreaterThan);
  EXPECT_TRUE(c.AllowBlank());
  EXPECT_EQ(c.Prompt(), u"Pick one");
  EXPECT_EQ(c.Formula1(), u"\"a,b\"");
  EXPECT_EQ(c.Sqref().DelimitedText(), u"C3:C9");
  // Clear empties the ranges and the texts but leaves the item in the list.
  copy[0]->Clear();
  EXPECT_EQ(c.Sqref().Count(), 0);
  EXPECT_TRUE(c.Prompt().empty());
}

}  // namespace
}  // namespace xls
