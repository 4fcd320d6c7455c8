/*
 * Checks how a worksheet and its lists get their parts from a class factory, and what they do when
 * the factory answers null or is itself null. A stub subclass answers null for one chosen kind, so
 * a single request fails while the others succeed. The tests then build a sheet or add a list
 * member and compare the text of the EXLSClassFactoryError. Another test runs the unchanged stub
 * through a whole sheet and a copy to a second sheet, and the last one checks the kind names used
 * to build the expected messages.
 */
#include "workbook/model/XLSClassFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>

#include "StubClassFactory.h"
#include "support/TestSupport.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {
namespace {

using test::MessageOf;
using test::TStubClassFactory;

// The object is of exactly class T, not of a subclass.
template <typename T, typename TObject>
bool IsExactly(const TObject& AObject) {
  // typeid on a reference to a polymorphic object gives the dynamic type, so an object of a class
  // derived from T compares unequal here, where a dynamic_cast to T would accept it.
  return typeid(AObject) == typeid(T);
}

// Answers nothing for one kind.
class GapFactory : public TStubClassFactory {
public:
  // The gap is fixed for the life of the factory. Each override compares it with its own kind and
  // otherwise forwards to the stub, so a kind that has no override here can't be made to fail.
  explicit GapFactory(TXLSClassFactoryType AGap) : FGap(AGap) {}
  std::unique_ptr<TXc12MergedCells> CreateMergedCells() override {
    return FGap == xcftMergedCells ? nullptr : TStubClassFactory::CreateMergedCells();
  }
  std::unique_ptr<TXc12MergedCell> CreateMergedCellsMember() override {
    return FGap == xcftMergedCellsMember ? nullptr : TStubClassFactory::CreateMergedCellsMember();
  }
  std::unique_ptr<TXc12Hyperlinks> CreateHyperlinks() override {
    return FGap == xcftHyperlinks ? nullptr : TStubClassFactory::CreateHyperlinks();
  }
  // The owner is handed on only when an object is made; for the gap kind it isn't touched.
  std::unique_ptr<TXc12Hyperlink> CreateHyperlinksMember(TXc12Hyperlinks* AOwner) override {
    return FGap == xcftHyperlinksMember ? nullptr : TStubClassFactory::CreateHyperlinksMember(AOwner);
  }
  std::unique_ptr<TXc12DataValidations> CreateDataValidations() override {
    return FGap == xcftDataValidations ? nullptr : TStubClassFactory::CreateDataValidations();
  }
  std::unique_ptr<TXc12DataValidation> CreateDataValidationsMember() override {
    return FGap == xcftDataValidationsMember ? nullptr : TStubClassFactory::CreateDataValidationsMember();
  }
  std::unique_ptr<TXc12ConditionalFormatting> CreateConditionalFormat() override {
    return FGap == xcftConditionalFormat ? nullptr : TStubClassFactory::CreateConditionalFormat();
  }
  std::unique_ptr<TXc12ConditionalFormattings> CreateConditionalFormats() override {
    return FGap == xcftConditionalFormats ? nullptr : TStubClassFactory::CreateConditionalFormats();
  }
  std::unique_ptr<TXc12AutoFilter> CreateAutofilter(TXc12DataWorksheet* AOwner) override {
    return FGap == xcftAutofilter ? nullptr : TStubClassFactory::CreateAutofilter(AOwner);
  }
  std::unique_ptr<TXc12FilterColumn> CreateAutofilterColumn() override {
    return FGap == xcftAutofilterColumn ? nullptr : TStubClassFactory::CreateAutofilterColumn();
  }
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override {
    return FGap == xcftDrawing ? nullptr : TStubClassFactory::CreateDrawing();
  }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override {
    return FGap == xcftPivotTables ? nullptr : TStubClassFactory::CreatePivotTables();
  }

private:
  TXLSClassFactoryType FGap;
};

class ClassFactory : public ::testing::Test {
protected:
  // FStyles must be declared before FSST, which takes its address when it is initialised. Members
  // are destroyed in reverse order, so the style sheet also outlives the string table.
  TXc12DataStyleSheet FStyles;
  TXc12DataSST FSST{&FStyles};

  // The sheet is built inside the lambda because the constructor itself is expected to throw. A
  // sheet that does get built is destroyed again when the lambda ends.
  std::string SheetError(TXLSClassFactory* AFactory) {
    return MessageOf<EXLSClassFactoryError>([&] { TXc12DataWorksheet sheet(AFactory, 0, &FSST, &FStyles); });
  }
};

// These kinds are requested while the sheet is being constructed, so no list has to be touched to
// see the error. Kinds that are needed only when a member is added have their own test below.
TEST_F(ClassFactory, SheetRefusesAFactoryThatAnswersNothing) {
  for (TXLSClassFactoryType kind : {xcftDrawing, xcftHyperlinks, xcftMergedCells, xcftAutofilter, xcftPivotTables,
                                    xcftConditionalFormats, xcftDataValidations}) {
    GapFactory factory(kind);
    EXPECT_EQ(SheetError(&factory), std::string("The class factory made no object of kind ") +
                                        ClassFactoryTypeName(kind));
  }
  // With no factory at all, the first request already fails. The message therefore names the
  // object the constructor asks for first, and a change in the order of creation changes this
  // text.
  EXPECT_EQ(SheetError(nullptr), "No class factory for kind xcftDrawing");
}

TEST_F(ClassFactory, ListsRefuseAMissingMember) {
  // Pairs a member kind with the call on a finished sheet that requests it.
  struct TCase {
    TXLSClassFactoryType Kind;
    std::function<void(TXc12DataWorksheet&)> Add;
  };
  const TCase cases[] = {
      {xcftMergedCellsMember, [](TXc12DataWorksheet& s) { s.MergedCells().Add(MakeCellArea(0, 0, 1, 1)); }},
      {xcftHyperlinksMember, [](TXc12DataWorksheet& s) { s.Hyperlinks().Add(); }},
      {xcftDataValidationsMember, [](TXc12DataWorksheet& s) { s.DataValidations().AddDV(); }},
      {xcftConditionalFormat, [](TXc12DataWorksheet& s) { s.ConditionalFormatting().Add(); }},
      {xcftAutofilterColumn, [](TXc12DataWorksheet& s) { s.Autofilter().FilterColumns().Add(); }},
  };
  for (const TCase& c : cases) {
    GapFactory factory(c.Kind);
    // Construction has to succeed here, since only a member kind is missing; the error can then
    // come only from the Add call below. The factory is declared first so that it is still alive
    // when the list asks it for a member.
    TXc12DataWorksheet sheet(&factory, 0, &FSST, &FStyles);
    EXPECT_EQ(MessageOf<EXLSClassFactoryError>([&] { c.Add(sheet); }),
              std::string("The class factory made no object of kind ") + ClassFactoryTypeName(c.Kind));
  }
  // A list may be built without a factory and complains only once a member is wanted. The count of
  // 0 afterwards shows that the failed call left no empty entry behind.
  TXc12DataValidations orphan(nullptr);
  EXPECT_EQ(MessageOf<EXLSClassFactoryError>([&] { orphan.AddDV(); }),
            "No class factory for kind xcftDataValidationsMember");
  EXPECT_EQ(orphan.Count(), 0);
}

// The plain model classes for every kind make a working model; only the
// API's extra behaviour is missing.
TEST_F(ClassFactory, PlainClassesMakeAWorkingModel) {
  TStubClassFactory factory;
  TXc12DataWorksheets sheets(&factory, &FSST, &FStyles);
  TXc12DataWorksheet& sheet = *sheets.Add(-1);
  EXPECT_TRUE(IsExactly<TXc12Hyperlinks>(sheet.Hyperlinks()));
  EXPECT_TRUE(IsExactly<TXc12MergedCells>(sheet.MergedCells()));
  EXPECT_TRUE(IsExactly<TXc12AutoFilter>(sheet.Autofilter()));
  EXPECT_TRUE(IsExactly<TXc12ConditionalFormattings>(sheet.ConditionalFormatting()));
  EXPECT_TRUE(IsExactly<TXc12DataValidations>(sheet.DataValidations()));

  // One member goes into each list, so that index 0 can be checked for its exact class below and
  // the copies have something to carry.
  sheet.MergedCells().Add(MakeCellArea(0, 0, 2, 2));
  sheet.Hyperlinks().Add()->SetRawAddress(u"http://a");
  sheet.DataValidations().AddDV()->Sqref().Add(0, 0);
  sheet.ConditionalFormatting().AddCF()->CfRules().Add();
  sheet.Autofilter().FilterColumns().Add();
  EXPECT_TRUE(IsExactly<TXc12MergedCell>(*sheet.MergedCells()[0]));
  EXPECT_TRUE(IsExactly<TXc12Hyperlink>(*sheet.Hyperlinks()[0]));
  EXPECT_TRUE(IsExactly<TXc12DataValidation>(*sheet.DataValidations()[0]));
  EXPECT_TRUE(IsExactly<TXc12ConditionalFormatting>(*sheet.ConditionalFormatting()[0]));
  EXPECT_TRUE(IsExactly<TXc12FilterColumn>(*sheet.Autofilter().FilterColumns()[0]));

  std::unique_ptr<TXc12DefinedNames> names = factory.CreateNames();
  ASSERT_NE(names, nullptr);
  // The names object keeps a pointer to the factory that made it, so that factory has to outlive
  // it.
  EXPECT_EQ(names->ClassFactory(), &factory);
  EXPECT_NE(factory.CreateNamesMember(), nullptr);

  // The lists' items follow cell edits once the API supplies the edits; the
  // plain lists copy between sheets.
  TXc12DataWorksheet& other = *sheets.Add(-1);
  other.DataValidations().Assign(sheet.DataValidations());
  other.ConditionalFormatting().Assign(sheet.ConditionalFormatting());
  other.Hyperlinks().Assign(sheet.Hyperlinks());
  other.Autofilter().Assign(sheet.Autofilter());
  EXPECT_EQ(other.DataValidations().Count(), 1);
  // The rule nested in the format is copied along with it, not just the outer item.
  EXPECT_EQ(other.ConditionalFormatting()[0]->CfRules().Count(), 1);
  EXPECT_EQ(other.Hyperlinks()[0]->RawAddress(), u"http://a");
  EXPECT_EQ(other.Autofilter().FilterColumns().Count(), 1);
}

TEST(ClassFactoryKinds, EveryKindHasItsName) {
  std::set<std::string> names;
  // The loop needs the enumerators from xcftNames to xcftPivotCaches to follow each other without
  // gaps. The set drops duplicates, so two kinds sharing a name would lower the count; a kind
  // added within the range raises the expected 16.
  for (int kind = xcftNames; kind <= xcftPivotCaches; ++kind)
    names.insert(ClassFactoryTypeName(static_cast<TXLSClassFactoryType>(kind)));
  EXPECT_EQ(names.size(), 16u);
  EXPECT_STREQ(ClassFactoryTypeName(xcftAutofilter), "xcftAutofilter");
  // A value outside the enumerators still gives a text and not null, so a message can be joined
  // with it.
  EXPECT_STREQ(ClassFactoryTypeName(static_cast<TXLSClassFactoryType>(200)), "unknown");
}

}  // namespace
}  // namespace xls
