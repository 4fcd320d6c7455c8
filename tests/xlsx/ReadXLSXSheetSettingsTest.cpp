// The sheet settings that only the model shows after a read: cell watches
// (read, never written), controls and OLE objects wrapped in alternate
// content (one item per object, from the fallback), and settings holding
// garbage, which read as sane values instead of failing the load.

#include <gtest/gtest.h>

#include "ReadXLSXTestSupport.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls::test {
namespace {

// Builds one-sheet packages in memory, reads them through TXlsxBook and checks the worksheet model
// rather than any written output. Both tests run the same way: the sheet XML goes into TBookParts,
// Build() turns it into bytes, ReadBytes fills the book, and Sheet(0) gives the model to inspect.
// The first test feeds well-formed settings and expects their values back; the second feeds values
// that are out of range or unparsable and pins what each one becomes.
const std::string kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

TEST(ReadXLSXSheetSettings, CellWatchesAndWrappedObjectsAreRead) {
  TBookParts parts;
  // Adjacent literals join before + applies, so each + has the std::string kMc on one side; with a
  // plain char pointer there the expression would not compile.
  parts.Sheets.push_back(
      {"S", SheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                     "<cellWatches><cellWatch r=\"B2\"/><cellWatch r=\"C3\"/></cellWatches>"
                     "<oleObjects><mc:AlternateContent xmlns:mc=\"" + kMc +
                         "\"><mc:Choice Requires=\"x14\"><oleObject progId=\"Package\" dvAspect=\"DVASPECT_ICON\" "
                         "shapeId=\"1025\" r:id=\"rId4\"><objectPr defaultSize=\"0\" r:id=\"rId5\"/></oleObject>"
                         "</mc:Choice><mc:Fallback><oleObject progId=\"Package\" dvAspect=\"DVASPECT_ICON\" "
                         "shapeId=\"1025\" r:id=\"rId4\"/></mc:Fallback></mc:AlternateContent>"
                         "<oleObject progId=\"Word.Document.8\" oleUpdate=\"OLEUPDATE_ONCALL\" autoLoad=\"1\" "
                         "shapeId=\"1030\" r:id=\"rId6\"/></oleObjects>"
                         "<controls><mc:AlternateContent xmlns:mc=\"" + kMc +
                         "\"><mc:Choice Requires=\"x14\"><control shapeId=\"1026\" r:id=\"rId3\" name=\"Button\">"
                         "<controlPr defaultSize=\"0\"/></control></mc:Choice><mc:Fallback><control shapeId=\"1026\" "
                         "r:id=\"rId3\" name=\"Button\"/></mc:Fallback></mc:AlternateContent></controls>")});
  TXlsxBook book;
  book.ReadBytes(parts.Build());
  // The reference points into book, which therefore has to outlive every check below.
  const TXc12DataWorksheet& sheet = book.Sheet(0);

  // Counts are asserted rather than expected, because a wrong count must end the test before the
  // items are indexed.
  ASSERT_EQ(sheet.CellWatches().Count(), 2);
  EXPECT_EQ(U8(sheet.CellWatches()[0]->AsString()), "B2");
  EXPECT_EQ(U8(sheet.CellWatches()[1]->AsString()), "C3");

  // The object with shapeId 1025 stands in both Choice and Fallback; taking both branches would
  // give 3 here.
  ASSERT_EQ(sheet.OleObjects().Count(), 2);
  // Model order differs from document order: the wrapped object comes first in the XML, yet the
  // plain one is item 0 and the wrapped one item 1.
  const TXc12OleObject& plain = *sheet.OleObjects().Items(0);
  EXPECT_EQ(U8(plain.ProgId()), "Word.Document.8");
  EXPECT_EQ(plain.OleUpdate(), x12ouOLEUPDATE_ONCALL);
  EXPECT_TRUE(plain.AutoLoad());
  EXPECT_EQ(plain.ShapeId(), 1030);
  const TXc12OleObject& wrapped = *sheet.OleObjects().Items(1);
  EXPECT_EQ(U8(wrapped.ProgId()), "Package");
  EXPECT_EQ(wrapped.DvAspect(), x12daDVASPECT_ICON);
  EXPECT_EQ(wrapped.ShapeId(), 1025);
  // The test supplies no relationship for rId4, so this checks the id text alone.
  EXPECT_EQ(U8(wrapped.RId()), "rId4");

  ASSERT_EQ(sheet.Controls().Count(), 1);
  EXPECT_EQ(sheet.Controls().Items(0)->ShapeId(), 1026);
  EXPECT_EQ(U8(sheet.Controls().Items(0)->RId()), "rId3");
  EXPECT_EQ(U8(sheet.Controls().Items(0)->Name()), "Button");
}

TEST(ReadXLSXSheetSettings, GarbageReadsAsSaneValues) {
  TBookParts parts;
  // The XML itself is well formed; only attribute values are bad, so the load gets as far as
  // interpreting each one.
  parts.Sheets.push_back(
      {"S", SheetXml("",
                     "<protectedRanges><protectedRange sqref=\"A1:B2 nonsense XFE1\" name=\"R\"/></protectedRanges>"
                     "<scenarios current=\"4294967295\" show=\"7\"><scenario name=\"S\" count=\"99\">"
                     "<inputCells r=\"not a cell\" val=\"1\" numFmtId=\"4294967295\"/></scenario></scenarios>"
                     "<dataConsolidate><dataRefs count=\"1\"><dataRef ref=\"ZZZ\"/></dataRefs></dataConsolidate>"
                     "<customSheetViews><customSheetView guid=\"{X}\" scale=\"100000\" colorId=\"999\" "
                     "topLeftCell=\"?\"/></customSheetViews>"
                     "<cellWatches><cellWatch r=\"\"/><cellWatch r=\"A0\"/></cellWatches>"
                     "<smartTags><cellSmartTags r=\"bad\"><cellSmartTag type=\"4294967295\"/></cellSmartTags>"
                     "</smartTags>"
                     "<oleObjects><oleObject progId=\"P\" shapeId=\"99999999999\" r:id=\"rId1\"/></oleObjects>"
                     "<webPublishItems count=\"1\"><webPublishItem id=\"4294967295\" divId=\"d\" sourceType=\"range\" "
                     "sourceRef=\"B2:D9\" destinationFile=\"f\"/></webPublishItems>")});
  TXlsxBook book;
  // An exception here would fail the test, so the call itself checks that the load survives.
  book.ReadBytes(parts.Build());
  const TXc12DataWorksheet& sheet = book.Sheet(0);

  ASSERT_EQ(sheet.ProtectedRanges().Count(), 1);
  // XFE is one column past XFD, the last one of a sheet, so XFE1 is dropped just like the word
  // before it.
  EXPECT_EQ(sheet.ProtectedRanges().Items(0)->Sqref().Count(), 1);  // only A1:B2 is an area
  ASSERT_EQ(sheet.Scenarios().Count(), 1);
  // 4294967295 fits an unsigned 32-bit value but not int32_t: it saturates at 2147483647 instead
  // of wrapping to -1.
  EXPECT_EQ(sheet.Scenarios().Current(), INT32_MAX);
  EXPECT_EQ(sheet.Scenarios().Items(0)->Count(), 1);  // the cells it holds, not the count it claims
  // The input cell is kept although its reference, "not a cell", cannot be parsed.
  EXPECT_EQ(sheet.Scenarios().Items(0)->InputCells().Items(0)->NumFmtId(), INT32_MAX);
  ASSERT_EQ(sheet.DataConsolidate().DataRefs().Count(), 1);
  // Columns count from 0, so -1 can stand for no cell; ZZZ has letters but no row number.
  EXPECT_EQ(sheet.DataConsolidate().DataRefs().Items(0)->Ref().Col1, -1);
  ASSERT_EQ(sheet.CustomSheetViews().Count(), 1);
  // A scale of 100000 comes back as 400, while the colour index 999 is replaced by 64.
  EXPECT_EQ(sheet.CustomSheetViews().Items(0)->Scale(), 400);
  EXPECT_EQ(sheet.CustomSheetViews().Items(0)->ColorId(), 64);
  EXPECT_EQ(sheet.CustomSheetViews().Items(0)->TopLeftCell().Col1, -1);
  // Unlike the data reference above, a watch without a usable cell leaves no item: one is empty,
  // and A0 names row 0 where rows start at 1.
  EXPECT_EQ(sheet.CellWatches().Count(), 0);
  ASSERT_EQ(sheet.SmartTags().Count(), 1);
  EXPECT_EQ(sheet.SmartTags().Items(0)->Items(0)->Type_(), INT32_MAX);
  ASSERT_EQ(sheet.OleObjects().Count(), 1);
  EXPECT_EQ(sheet.OleObjects().Items(0)->ShapeId(), 0);  // beyond any unsignedInt: no id, as when absent
  ASSERT_EQ(sheet.WebPublishItems().Count(), 1);
  EXPECT_EQ(sheet.WebPublishItems().Items(0)->Id(), INT32_MAX);
}

}  // namespace
}  // namespace xls::test
