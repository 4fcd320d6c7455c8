// A pivot cache made from a range of a workbook's cells: the fields named by
// the header row, the values of each field taken from the rows below it, and
// the worksheet source and a table's location written from their ranges.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/pivot/XpgPivotCache.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "support/XpgModelTestSupport.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/pivot/PivotCacheFill.h"

namespace xls::pivot_cache_fill_test {
namespace {

using namespace pivot;

// Checks the two steps that fill a pivot cache definition and the text it is saved as.
// PivotCacheAddFields comes first: it keeps the range on the definition and makes the fields, and
// PivotCacheValues then reads the cells through that kept range. The fixture holds one workbook
// and one pivot document, and its helpers reach into both. Results are checked on the model's
// counts and names, and in places on the saved XML as well.
constexpr std::string_view kMain = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// Book is declared before Doc, so Doc is destroyed first and the range its definition keeps goes
// before the sheets it refers to.
class TPivotCacheFill : public testing::Test {
protected:
  TXLSWorksheet& Sheet() { return *Book[0]; }
  // Loads an empty definition on first use. A test that needs a definition of its own loads it
  // into Doc instead, as the source and location test does.
  TCT_PivotCacheDefinition& Definition() {
    if (!Doc.PivotCacheDefinition())
      test::XpgLoad(Doc, "<pivotCacheDefinition " + std::string(kMain) + "/>");
    return *Doc.PivotCacheDefinition();
  }
  // Nothing is checked for null here, so call it after PivotCacheAddFields has succeeded; Values
  // further needs the shared items to exist.
  TCT_CacheField& Field(int32_t AIndex) { return *Definition().CacheFields()->CacheFieldXpgList()->Items(AIndex); }
  const TXLSSharedItemsValuesHash& Values(int32_t AIndex) { return *Field(AIndex).SharedItems()->Store(); }
  void Header(std::initializer_list<const char16_t*> ANames) { SetHeader(Sheet(), ANames); }
  // Header cells of the first row, an empty text leaving its cell empty.
  static int32_t SetHeader(TXLSWorksheet& ASheet, std::initializer_list<const char16_t*> ANames) {
    int32_t col = 0;
    for (const char16_t* name : ANames) {
      if (*name) ASheet.SetAsString(col, 0, name);
      // An empty name still takes up a column: A and two empty texts return 3, so the caller's
      // range reaches column C.
      ++col;
    }
    return col;
  }

  TXLSSpreadsheet Book;
  TXPGDocPivot Doc;
};

TEST_F(TPivotCacheFill, FieldsNamedByTheHeaderRow) {
  // 300 characters; 254 and then a pair across the 255th and 256th.
  const std::u16string kLong(300, u'h');
  const std::u16string kLongPair = std::u16string(254, u'h') + u"\U0001D11E" + std::u16string(10, u'h');
  struct TCase {
    const char* Name;
    // The list and its pointers are borrowed. Its array lives as long as cases because it is
    // braced directly in the aggregate, and kLong and kLongPair must outlive cases too.
    std::initializer_list<const char16_t*> Header;
    std::vector<std::u16string> Fields;
  };
  // Numbering starts at 2 and ignores case when looking for a free name. For Qty, QTY, qty, QTY2:
  // QTY becomes QTY2, qty finds that taken and becomes qty3, and the last, itself taken, becomes
  // QTY22. An empty header gets its column's number, counted from 1. The limit is 255 UTF-16 units
  // with the number included, so a repeated long name keeps 254 of its own.
  const TCase cases[] = {
      {"repeated names numbered", {u"T", u"T", u"T", u"U"}, {u"T", u"T2", u"T3", u"U"}},
      {"empty headers", {u"A", u"", u""}, {u"A", u"2", u"3"}},
      {"a number taken is skipped", {u"T2", u"T", u"T"}, {u"T2", u"T", u"T3"}},
      {"a numbered name taken later is numbered in turn", {u"T", u"T", u"T2", u"T"}, {u"T", u"T2", u"T22", u"T3"}},
      {"names that differ in case only are numbered", {u"Qty", u"QTY", u"qty", u"QTY2"}, {u"Qty", u"QTY2", u"qty3", u"QTY22"}},
      {"long names cut, numbered within the cut", {kLong.c_str(), kLong.c_str(), u"x"},
       {kLong.substr(0, 255), kLong.substr(0, 254) + u"2", u"x"}},
      {"a cut that would split a surrogate pair is shorter", {kLongPair.c_str()}, {kLongPair.substr(0, 254)}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new book and document for each case, so that header cells of a longer case before it
    // cannot remain in the row.
    TXLSSpreadsheet book;
    TXPGDocPivot doc;
    const int32_t col = SetHeader(*book[0], c.Header);
    test::XpgLoad(doc, "<pivotCacheDefinition " + std::string(kMain) + "/>");
    TCT_PivotCacheDefinition& def = *doc.PivotCacheDefinition();
    // Columns and rows count from 0, column first: four headers give A1:D10, the header and nine
    // rows.
    ASSERT_TRUE(PivotCacheAddFields(def, book[0]->CreateRelativeCells(AreaToA1Text(0, 0, col - 1, 9))));
    const TCT_CacheFieldXpgList& fields = *def.CacheFields()->CacheFieldXpgList();
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < fields.Count(); ++i) names.push_back(fields[i]->Name());
    EXPECT_EQ(names, c.Fields);
    // The rows below the header are all empty here, so the count comes from the range's height and
    // not from filled cells.
    EXPECT_EQ(def.RecordCount(), 9u) << "the rows below the header";
    EXPECT_EQ(def.CacheSource()->Type_(), ststWorksheet);
  }
}

TEST_F(TPivotCacheFill, WideRowOfOneHeader) {
  constexpr int32_t kCols = 4000;
  for (int32_t c = 0; c < kCols; ++c) Sheet().SetAsString(c, 0, u"T");
  ASSERT_TRUE(PivotCacheAddFields(Definition(), Sheet().CreateRelativeCells(AreaToA1Text(0, 0, kCols - 1, 1))));
  EXPECT_EQ(Field(1).Name(), u"T2");
  // The first T has no number and the second is T2, so the number equals the column's position
  // from 1: the last is T4000.
  EXPECT_EQ(Field(kCols - 1).Name(), u"T" + IntToText(kCols));
  EXPECT_EQ(Definition().CacheFields()->Count_(), uint32_t{kCols});
}

TEST_F(TPivotCacheFill, BlankHeaderClearsTheDefinition) {
  // Spaces alone are not treated like an empty cell, which would be named by its column number;
  // they make the whole call fail.
  Header({u"A", u"  "});
  // Set beforehand to show that a failed call also clears attributes that have nothing to do with
  // the range.
  Definition().SetRefreshedBy(u"me");
  EXPECT_FALSE(PivotCacheAddFields(Definition(), Sheet().CreateRelativeCells(u"A1:B4")));
  EXPECT_EQ(Definition().CacheSource(), nullptr) << "the source and its range are gone";
  EXPECT_EQ(Definition().CacheFields(), nullptr);
  EXPECT_FALSE(Definition().HasRefreshedBy());
  EXPECT_THROW(PivotCacheValues(Definition()), EXLSException) << "no range to fill from";
}

TEST_F(TPivotCacheFill, ValuesTakenFromTheCells) {
  Header({u"Kind", u"Amount", u"When"});
  // The null leaves A6 empty, which gives the column its one blank item.
  const char16_t* kinds[] = {u"b", u"a", u"b", u"B", nullptr, u"a"};
  for (int32_t r = 0; r < 6; ++r) {
    if (kinds[r]) Sheet().SetAsString(0, r + 1, kinds[r]);
    Sheet().SetAsFloat(2, r + 1, 45000 + r % 2);
  }
  Sheet().SetAsFloat(1, 1, 3.5);
  Sheet().SetAsFloat(1, 2, 2147483647);
  Sheet().SetAsError(1, 3, errDiv0);
  Sheet().SetAsBoolean(1, 4, true);
  Sheet().SetAsFloat(1, 5, 3.5);
  TXLSCmdFormat& cmd = Book.CmdFormat();
  cmd.BeginEdit(&Sheet());
  cmd.Number().SetFormat(u"yyyy-mm-dd");
  // Covers C2:C7, without the header. It has to come before the values are read, since the number
  // format is what makes 45000 and 45001 count as dates.
  cmd.Apply(2, 1, 2, 6);
  ASSERT_TRUE(PivotCacheAddFields(Definition(), Sheet().CreateRelativeCells(u"A1:C7")));
  PivotCacheValues(Definition());

  const TXLSSharedItemsValuesHash& kind = Values(0);
  EXPECT_EQ(kind.StringCount(), 3) << "b, a and B: equality heeds case";
  EXPECT_EQ(kind.BlankCount(), 1);
  EXPECT_EQ(kind.ValueList().BucketCount(), 2) << "7 rows give the least, 2 buckets";
  const TXLSSharedItemsValuesHash& amount = Values(1);
  EXPECT_EQ(amount.ErrorCount(), 1) << "an error cell is an item of its own";
  EXPECT_EQ(amount.NumericCount(), 2);
  EXPECT_EQ(amount.IntegerCount(), 1) << "3.5 is no integer, 2147483647 is";
  EXPECT_EQ(amount.BooleanCount(), 1);
  EXPECT_EQ(amount.BlankCount(), 1) << "the empty cell of the last row";
  const TXLSSharedItemsValuesHash& when = Values(2);
  EXPECT_EQ(when.DateCount(), 2) << "numbers formatted as dates are dates";
  EXPECT_EQ(when.NumericCount(), 0);

  const std::string written = test::XpgSavedFlat(Doc);
  EXPECT_NE(written.find("<worksheetSource ref=\"A1:C7\" sheet=\"" + U8(Sheet().Name()) + "\"/>"), std::string::npos)
      << written;
  EXPECT_NE(written.find("recordCount=\"6\""), std::string::npos);
  // Items are written in the order first met, and the count of 4 is the three texts plus the
  // blank.
  EXPECT_NE(written.find("<cacheField name=\"Kind\" numFmtId=\"0\"><sharedItems containsBlank=\"1\" count=\"4\">"
                         "<s v=\"b\"/><s v=\"a\"/><s v=\"B\"/><m/></sharedItems>"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<sharedItems containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" "
                         "containsString=\"0\" minDate=\"2023-03-15T00:00:00Z\" maxDate=\"2023-03-16T00:00:00Z\" "
                         "count=\"2\">"),
            std::string::npos)
      << written;

  // One column again, after its cells changed.
  Sheet().SetAsString(0, 5, u"c");
  // The new text went into A6, the one empty cell, so the strings rise from 3 to 4 and the blank
  // disappears. The column is counted afresh, not added to the old items.
  PivotCacheValues(Definition(), 0);
  EXPECT_EQ(Values(0).StringCount(), 4);
  EXPECT_EQ(Values(0).BlankCount(), 0);
  // The fields are 0 to 2, so 3 is the first index past the end.
  EXPECT_THROW(PivotCacheValues(Definition(), 3), EXLSException);
}

TEST_F(TPivotCacheFill, BucketsFollowTheRowCount) {
  Header({u"N"});
  for (int32_t r = 1; r < 320; ++r) Sheet().SetAsFloat(0, r, r % 50);
  ASSERT_TRUE(PivotCacheAddFields(Definition(), Sheet().CreateRelativeCells(u"A1:A320")));
  PivotCacheValues(Definition());
  // The header row counts: 320 / 16 is 20, while the 319 records alone would give 19.
  EXPECT_EQ(Values(0).ValueList().BucketCount(), 20) << "320 rows, a sixteenth";
  EXPECT_EQ(Values(0).NumericCount(), 50);
  EXPECT_EQ(Definition().RecordCount(), 319u);
}

TEST_F(TPivotCacheFill, SourceAndLocationWrittenFromTheirRanges) {
  TXLSWorksheet& data = *Book.Add();
  data.SetName(u"My Data");
  test::XpgLoad(Doc, "<pivotCacheDefinition " + std::string(kMain) +
                         "><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:B3\" sheet=\"Old\"/></cacheSource>"
                         "</pivotCacheDefinition>");
  TCT_WorksheetSource& source = *Doc.PivotCacheDefinition()->CacheSource()->WorksheetSource();
  // Loading keeps ref and sheet as text and makes no range from them.
  EXPECT_EQ(source.RCells(), nullptr);
  // The source takes over the range, unlike the location below, and from then on its ref and sheet
  // are written from it in place of the loaded ones.
  source.SetRCells(data.CreateRelativeCells(u"B2:D20"));
  EXPECT_NE(test::XpgSavedFlat(Doc).find("<worksheetSource ref=\"B2:D20\" sheet=\"My Data\"/>"), std::string::npos);
  data.SetName(u"Renamed");
  EXPECT_NE(test::XpgSavedFlat(Doc).find("sheet=\"Renamed\""), std::string::npos) << "the sheet's name of now";

  TXPGDocPivot table;
  test::XpgLoad(table, "<pivotTableDefinition " + std::string(kMain) +
                           " name=\"P\" cacheId=\"1\" dataCaption=\"Values\"><location ref=\"A3:B7\" firstHeaderRow=\"1\" "
                           "firstDataRow=\"1\" firstDataCol=\"1\"/></pivotTableDefinition>");
  TCT_Location& location = *table.PivotTableDefinition()->Location();
  // The location gets a plain pointer and the test remains the owner, so the location must let go
  // of the range before it is destroyed.
  auto range = Sheet().CreateRelativeCells(u"E5:G9");
  location.SetRCells(range.get());
  EXPECT_NE(test::XpgSavedFlat(table).find("<location ref=\"E5:G9\""), std::string::npos);
  location.SetRCells(nullptr);
  range.reset();
  // The ref is still that of the last range, not the A3:B7 that was loaded.
  EXPECT_NE(test::XpgSavedFlat(table).find("<location ref=\"E5:G9\""), std::string::npos)
      << "the text stays when the range is let go";
}

}  // namespace
}  // namespace xls::pivot_cache_fill_test
