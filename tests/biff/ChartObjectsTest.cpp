// The objects of embedded charts: what they bind in a chart LibreOffice
// made, what they change in the records (in place, where the chart grammar
// puts new records), their errors on missing or short records, and a new
// chart's default series.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/DrwCharts.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls::test {
namespace {

std::string ChartU8(const std::u16string& AText) { return Utf16ToUtf8(AText); }

// Runs AAction, which must raise EXLSException with AMessage.
template <class TAction>
void ExpectRaises(TAction AAction, const std::string& AMessage) {
  // ADD_FAILURE records the failure without ending the test, so the steps after a missing
  // exception still run. An exception of another type is not caught here and fails the test
  // through GoogleTest.
  try {
    AAction();
    ADD_FAILURE() << "no exception, expected: " << AMessage;
  } catch (const EXLSException& e) {
    EXPECT_EQ(std::string(e.what()), AMessage);
  }
}

// Lists the direct children only, in record order, so comparing the whole vector checks which
// records are there, their places and that none is doubled.
std::vector<uint16_t> ObjectChildIds(const TChartRecord& ARecord) {
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < ARecord.Count(); ++i) ids.push_back(ARecord.GetItems(i).RecId());
  return ids;
}

// The DATAFORMAT words (point, series index, series number) of a series.
std::vector<std::vector<uint16_t>> DataFormats(const TChartRecord& ASeries) {
  std::vector<std::vector<uint16_t>> words;
  for (int32_t i = 0; i < ASeries.Count(); ++i) {
    const TChartRecord& r = ASeries.GetItems(i);
    // The three words lie at bytes 0, 2 and 4. A series' own format has 0xFFFF where a point's
    // format has the point number, so {0xFFFF, 3, 3} is the default of the series at position 3
    // and {0, 3, 3} its first point.
    if (r.RecId() == kRecDATAFORMAT) words.push_back({ChartWord(r, 0), ChartWord(r, 2), ChartWord(r, 4)});
  }
  return words;
}

// LibreOffice's chart fixture: sheet "Data" with A1:D5 and two charts.
struct TChartBook {
  // Each test builds its own book from the file, so edits stay in memory and no test sees
  // another's. The sheets, charts and series handed out as references belong to this workbook and
  // must not outlive it.
  TReadWorkbook Wb;
  TChartBook() { Wb.ReadFile(SourceDir() / "tests" / "fixtures" / "charts" / "embedded_charts.xls"); }
  TSheet& Sheet() { return Wb.XLS->Sheets().GetSheet(0); }
  TDrwCharts& Charts() { return Sheet().DrawingObjects().Charts(); }
};

// ---- Read from a file ---------------------------------------------------------------------------

TEST(ChartObjects, LibreOfficesChartsAreFiledAndBound) {
  TChartBook b;
  TDrwCharts& charts = b.Charts();
  ASSERT_EQ(charts.Count(), 2);
  TDrwChart& column = charts[0];
  EXPECT_EQ(ChartU8(column.Name()), "Chart 0");
  // Tells a chart that came with the file from one made by Add, for which the new chart test
  // expects false.
  EXPECT_TRUE(column.FileAdd());
  ASSERT_NE(column.RecCHART(), nullptr);
  EXPECT_EQ(column.RecCHART()->RecId(), kRecCHART);
  ASSERT_EQ(column.Series().Count(), 3);
  // Row 1 holds the series names, column A the categories shared by the three series, and columns
  // B to D one series each.
  const char* values[] = {"Data!$B$2:$B$5", "Data!$C$2:$C$5", "Data!$D$2:$D$5"};
  const char* names[] = {"Data!$B$1", "Data!$C$1", "Data!$D$1"};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TXLSChartSerie& s = column.Series()[i];
    EXPECT_EQ(ChartU8(s.Values()), values[i]);
    EXPECT_EQ(ChartU8(s.Category()), "Data!$A$2:$A$5");
    EXPECT_EQ(ChartU8(s.SerieName()), names[i]);
    EXPECT_EQ(ChartU8(s.Values2()), "");
    EXPECT_TRUE(s.DefDataPoint().Valid());
  }
  // The title is the CHART's own text; the legend's text lies deeper.
  ASSERT_EQ(column.Labels().Count(), 1);
  EXPECT_EQ(ChartU8(column.Labels()[0].Text()), "Sales by quarter");
  EXPECT_TRUE(column.PlotArea().Valid());
  EXPECT_TRUE(column.Frame().Valid());
  EXPECT_EQ(column.EmptyCells(), cecNotPlotted);
  // The line chart's points carry their markers in data formats.
  EXPECT_EQ(charts[1].Series().Count(), 3);
}

TEST(ChartObjects, ColoursSetStoreTheWorkbooksPaletteEntry) {
  // A colour index set through a chart's objects stores the RGB of that
  // entry of this workbook's palette (which the file may have changed),
  // for the chart's own frames and for every point of its series.
  TChartBook b;
  // The entry is replaced before any colour is set, so the expected 0x123456 can only come from
  // this workbook's palette and not from a built-in one.
  b.Wb.XLS->SetPalette(10, 0x00123456);
  TDrwChart& chart = b.Charts()[0];
  chart.Bind();
  // Compares the low three bytes of the colour field and leaves its top byte out.
  auto rgb = [](const TRecordObject& AFormat, size_t AAt) { return ChartLong(*AFormat.Rec(), AAt) & 0xFFFFFF; };
  ASSERT_TRUE(chart.Frame().LineFormat().Valid());
  chart.Frame().LineFormat().SetLineColor(static_cast<TXc12IndexColor>(10));
  EXPECT_EQ(rgb(chart.Frame().LineFormat(), 0), 0x123456);
  // A point added this way already has its format records, which is why its area format can be
  // used at once.
  TDataPoint& point = chart.Series()[0].DataPoints().Add();
  ASSERT_TRUE(point.AreaFormat().Valid());
  point.AreaFormat().SetForegroundColor(static_cast<TXc12IndexColor>(10));
  EXPECT_EQ(rgb(point.AreaFormat(), 0), 0x123456);
}

TEST(ChartObjects, AChartKeptRawIsNotFiledAndABindingFaultWarns) {
  // A SERIES whose DATAFORMAT has no records below it: the tree holds it,
  // the series cannot bind it.
  TChartBook b;
  TDrwChart& chart = b.Charts()[0];
  TChartRecord& series = *chart.Series()[0].Rec();
  // The bare record is inserted at the index of the series' first DATAFORMAT, so it comes ahead of
  // the complete one.
  const int32_t at = series.FindRecord(kRecDATAFORMAT);
  TChartRecord& bare = series.InsertRecord(at, kRecDATAFORMAT, 8, false);
  // Point number 1 makes this the format of a data point; 0xFFFF would make it the series' own.
  SetChartWord(bare, 0, 1);
  ExpectRaises([&] { chart.Bind(); }, "DATAFORMAT has no child records");
  // Nothing stays bound to a half-walked tree.
  EXPECT_EQ(chart.Series().Count(), 0);
  EXPECT_EQ(chart.Labels().Count(), 0);
  EXPECT_FALSE(chart.PlotArea().Valid());

  // The shape is fetched before Forget empties the chart list, because AddFromFile below needs it
  // to file the same chart once more.
  TShapeClientAnchor& shape = chart.Shape();
  TDrawingObjects& objects = b.Sheet().DrawingObjects();
  // Collects the errors in a list the test can read, where the warning is looked up below.
  b.Wb.Errors.SetSaveToList(true);
  objects.Charts().Forget();
  // The same fault that Bind raises becomes a warning here: the call still returns true, the chart
  // is left out of the list, and reading a file can go on.
  EXPECT_TRUE(objects.AddFromFile(shape));
  EXPECT_EQ(objects.Charts().Count(), 0);
  ASSERT_EQ(b.Wb.Errors.ErrorList()->Count(), 1);
  EXPECT_EQ(b.Wb.Errors.ErrorList()->Objects(0), kWarnChartNotBound);
}

// ---- A new chart --------------------------------------------------------------------------------

TEST(ChartObjects, ANewChartHasOneSeriesOfTenValuesOnItsSheetsSelfReference) {
  TChartBook b;
  TExternalNames& ext = b.Wb.XLS->FormulaHandler().ExternalNames();
  // The shape and font counts are taken before Add, so the checks below measure what the new chart
  // brings along: one shape and two fonts.
  const int32_t shapes = b.Sheet().EscherDrawing().ShapeCount();
  const int32_t fonts = b.Wb.Manager.StyleSheet().Fonts().Count();
  TDrwChart& chart = *b.Charts().Add(0);
  // Chart names count from zero, so after the file's two charts the next one is number 2.
  EXPECT_EQ(ChartU8(chart.Name()), "Chart 2");
  EXPECT_FALSE(chart.FileAdd());
  EXPECT_EQ(b.Sheet().EscherDrawing().ShapeCount(), shapes + 1);
  EXPECT_EQ(b.Wb.Manager.StyleSheet().Fonts().Count(), fonts + 2);
  ASSERT_EQ(chart.Series().Count(), 1);
  TXLSChartSerie& s = chart.Series()[0];
  EXPECT_EQ(ChartU8(s.Values()), "Data!$A$1:$A$10");
  // The word at byte 6 of a SERIES is its value count; A1 to A10 gives 10.
  EXPECT_EQ(ChartWord(*s.Rec(), 6), 10);
  // The reference goes through the sheet's own EXTERNSHEET entry.
  const std::vector<uint8_t> tokens = s.GetValuesFmla();
  // One byte of token id, two of EXTERNSHEET index and four words for the rows and columns of the
  // area: 1 + 2 + 8 = 11.
  ASSERT_EQ(tokens.size(), 11u);
  EXPECT_EQ(tokens[0], 0x3B);
  EXPECT_EQ(tokens[1] | tokens[2] << 8, ext.FindIndex(0));
  EXPECT_EQ(DataFormats(*s.Rec()), (std::vector<std::vector<uint16_t>>{{0xFFFF, 0, 0}}));
  EXPECT_EQ(chart.Labels().Count(), 0);
  EXPECT_TRUE(chart.DefaultTextA().Valid());
  EXPECT_TRUE(chart.DefaultTextB().Valid());
  EXPECT_EQ(chart.SheetOptions(), TChartSheetOptions{csoOnlyVisibleCells});
  EXPECT_TRUE(chart.PlotVisibleCellsOnly());
  // The set given replaces the old options as a whole, so leaving csoOnlyVisibleCells out switches
  // it off.
  chart.SetSheetOptions({csoDoNotSize});
  EXPECT_FALSE(chart.PlotVisibleCellsOnly());
  chart.SetEmptyCells(cecInterpolated);
  EXPECT_EQ(chart.EmptyCells(), cecInterpolated);

  // The sheet index is refused before anything is made: neither a chart nor a shape is left over
  // from the failed call.
  ExpectRaises([&] { b.Charts().Add(5); }, "Sheet index out of range: 5");
  EXPECT_EQ(b.Charts().Count(), 3);
  EXPECT_EQ(b.Sheet().EscherDrawing().ShapeCount(), shapes + 1);

  // A clean chart has a tree with nothing in it: no SHTPROPS, no series.
  TDrwChart& clean = *b.Charts().AddClean(0);
  EXPECT_EQ(clean.Rec()->Count(), 0);
  // The empty cells setting is stored in SHTPROPS, so without that record there is nothing to read
  // and the getter raises.
  ExpectRaises([&] { clean.EmptyCells(); }, "Property has no data");
  // A new SERIES needs existing records to find its place. The failed call must leave the tree as
  // empty as it was, which the count after it checks.
  ExpectRaises([&] { clean.Series().Add(); }, "Can not find insertion point for serie");
  EXPECT_EQ(clean.Rec()->Count(), 0);
}

// ---- Series -------------------------------------------------------------------------------------

TEST(ChartObjects, ValuesSetTheValueCountFromTheArea) {
  TChartBook b;
  TXLSChartSerie& s = b.Charts().Add(0)->Series()[0];
  struct TCase {
    const char* Text;
    const char* Read;
    int32_t Count;  // the SERIES value count after it
    uint8_t RefType;
  };
  // The count is columns times rows: B2:D5 gives 3 x 4 = 12. Two full columns would be 2 x 65536 =
  // 131072, which does not fit a word, so 0xFFFF is stored.
  const TCase cases[] = {
      {"Data!$B$2:$D$5", "Data!$B$2:$D$5", 12, 2},  // 3 columns, 4 rows
      {"Data!$C$3", "Data!$C$3", 1, 2},
      {"Data!B2:B5", "Data!B2:B5", 4, 2},
      {"$A$1:$B$2", "$A$1:$B$2", 4, 2},
      {"Data!$A$1:$B$65536", "Data!$A$1:$B$65536", 0xFFFF, 2},  // more than the count holds
      {"", "", 0xFFFF, 1},                      // nothing: a literal, the count stays
  };
  // The cases run on one series and their order matters: the empty text leaves the count alone, so
  // it still shows the 0xFFFF of the case before it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    s.SetValues(Utf8ToUtf16(c.Text));
    EXPECT_EQ(ChartU8(s.Values()), c.Read);
    EXPECT_EQ(ChartWord(*s.Rec(), 6), c.Count);
    // The first AI of a series belongs to its name and the one after it to the values, hence the +
    // 1.
    const TChartRecord& ai = s.Rec()->GetItems(s.Rec()->FindRecord(kRecAI) + 1);
    // Byte 1 of an AI is the reference type: 1 for a literal, 2 for a reference.
    EXPECT_EQ(ChartByte(ai, 1), c.RefType);
    // An AI is 8 fixed bytes and then the formula, whose length is the word at byte 6. The body
    // must grow and shrink with it: a sheet area of 11 bytes makes 19.
    EXPECT_EQ(ai.Length(), 8u + ChartWord(ai, 6));
  }
  // A 3-D area is stored in the reference class.
  s.SetValues(u"Data!$B$2:$B$5");
  EXPECT_EQ(s.GetValuesFmla().at(0), 0x3B);
  // Categories leave the count alone.
  s.SetCategory(u"Data!$A$2:$A$3");
  // The two category cells do not count; the 4 comes from B2:B5 set just before.
  EXPECT_EQ(ChartWord(*s.Rec(), 6), 4);
  EXPECT_EQ(ChartU8(s.Category()), "Data!$A$2:$A$3");
  // Half a range is refused as a formula and not stored as text.
  EXPECT_THROW(s.SetValues(u"Data!$B$2:"), EXLSException);
}

TEST(ChartObjects, SerieNameIsALiteralInQuotesOrAReference) {
  TChartBook b;
  TXLSChartSerie& s = b.Charts()[0].Series()[1];
  // The child count before the edit shows later that one SERIESTEXT is added, and that the second
  // literal reuses it and adds no other.
  const int32_t children = s.Rec()->Count();
  s.SetSerieName(u"\"Sales\"");
  EXPECT_EQ(ChartU8(s.SerieName()), "\"Sales\"");
  // The SERIESTEXT follows the name's AI; the other AIs moved up by one
  // and still read.
  const TChartRecord& series = *s.Rec();
  ASSERT_EQ(series.Count(), children + 1);
  EXPECT_EQ(series.GetItems(0).RecId(), kRecAI);
  EXPECT_EQ(ChartByte(series.GetItems(0), 1), 1);
  EXPECT_EQ(series.GetItems(1).RecId(), kRecSERIESTEXT);
  EXPECT_EQ(ChartU8(SeriesText(series.GetItems(1))), "Sales");
  EXPECT_EQ(ChartU8(s.Values()), "Data!$C$2:$C$5");
  EXPECT_EQ(ChartU8(s.Category()), "Data!$A$2:$A$5");
  // The SERIESTEXT is reused; an unclosed quote still counts as literal.
  s.SetSerieName(u"\"North east");
  EXPECT_EQ(ChartU8(s.SerieName()), "\"North east\"");
  EXPECT_EQ(series.Count(), children + 1);
  // An empty literal is a name of its own: it reads back as a pair of quotes, not as an empty
  // string.
  s.SetSerieName(u"\"\"");
  EXPECT_EQ(ChartU8(s.SerieName()), "\"\"");
  // A reference.
  s.SetSerieName(u"Data!$D$1");
  EXPECT_EQ(ChartU8(s.SerieName()), "Data!$D$1");
  // The type in the name's AI decides how the name is read, so going back to a reference must set
  // it from 1 to 2.
  EXPECT_EQ(ChartByte(series.GetItems(0), 1), 2);
  // The quotes are not part of the text, so the 256 characters between them are one more than the
  // limit.
  ExpectRaises([&] { s.SetSerieName(u"\"" + std::u16string(256, u'x') + u"\""); },
               "A chart text holds at most 255 characters");
}

TEST(ChartObjects, GeomteryIsTheDefaultPointsShapeCode) {
  TChartBook b;
  TXLSChartSerie& s = b.Charts().Add(0)->Series()[0];
  // In a new chart the 3DDATAFORMAT is the first child of the default point. It is read directly
  // here, so the stored code is checked apart from the getter.
  const TChartRecord& shape = s.DefDataPoint().Rec()->GetItems(0);
  ASSERT_EQ(shape.RecId(), kRec3DDATAFORMAT);
  struct TCase {
    TSerieItemGeomtery Value;
    uint16_t Code;
  };
  // The two bytes of the code combine: the low byte is 1 for the cylinder and both cones, the high
  // byte is 1 for the pointed shapes and 2 for the chopped ones. A cone is therefore 0x0101 and a
  // chopped pyramid 0x0200.
  for (const TCase& c : {TCase{sigCylinder, 0x0001}, TCase{sigPyramid, 0x0100}, TCase{sigChoppedPyramid, 0x0200},
                         TCase{sigCone, 0x0101}, TCase{sigChoppedCone, 0x0201}, TCase{sigDefault, 0x0000}}) {
    SCOPED_TRACE(c.Code);
    s.SetGeomtery(c.Value);
    EXPECT_EQ(ChartWord(shape, 0), c.Code);
    EXPECT_EQ(s.Geomtery(), c.Value);
  }
  s.SetGeomtery(sigCone);
  // sigLast has no code of its own, so setting it changes nothing and the cone's 0x0101 stays.
  s.SetGeomtery(sigLast);
  EXPECT_EQ(ChartWord(shape, 0), 0x0101);
  // A code outside the table reads as the default.
  SetChartWord(const_cast<TChartRecord&>(shape), 0, 0x0303);
  EXPECT_EQ(s.Geomtery(), sigDefault);
  // LibreOffice's series have no 3DDATAFORMAT: nothing to set.
  TXLSChartSerie& read = b.Charts()[0].Series()[0];
  // Without the record the setter neither raises nor adds one, and the getter falls back to the
  // default.
  read.SetGeomtery(sigCone);
  EXPECT_EQ(read.Geomtery(), sigDefault);
}

TEST(ChartObjects, DefaultPointFormatsAreAddedOnceEach) {
  TChartBook b;
  TXLSChartSerie& s = b.Charts().Add(0)->Series()[0];
  // A new series already has a default point record with a 3DDATAFORMAT below it, but that alone
  // does not count as having default point formats.
  EXPECT_FALSE(s.HasDefDataPoint());
  s.SetHasDefDataPoint(true);
  EXPECT_TRUE(s.HasDefDataPoint());
  // The table's 3DDATAFORMAT is not doubled.
  EXPECT_EQ(ObjectChildIds(*s.DefDataPoint().Rec()),
            (std::vector<uint16_t>{kRec3DDATAFORMAT, kRecLINEFORMAT, kRecAREAFORMAT,
                                   kRecPIEFORMAT, kRecMARKERFORMAT}));
  EXPECT_EQ(s.Geomtery(), sigDefault);
  s.SetGeomtery(sigPyramid);
  EXPECT_EQ(ChartWord(s.DefDataPoint().Rec()->GetItems(0), 0), 0x0100);
  // Setting false does not take the formats away again, so the answer stays true.
  s.SetHasDefDataPoint(false);
  EXPECT_TRUE(s.HasDefDataPoint());
}

TEST(ChartObjects, SeriesAddedAndDeletedKeepTheirRecordsInPlaceAndNumbered) {
  TChartBook b;
  TDrwChart& chart = b.Charts()[0];
  TChartRecord& container = chart.Container();
  TXLSChartSerie& added = chart.Series().Add();
  ASSERT_EQ(chart.Series().Count(), 4);
  // After the third SERIES, before SHTPROPS.
  const int32_t at = container.IndexOf(added.Rec());
  EXPECT_EQ(container.GetItems(at - 1).RecId(), kRecSERIES);
  EXPECT_EQ(container.GetItems(at + 1).RecId(), kRecSHTPROPS);
  // Index and number are the position in the list, 3 after the file's three series; the point word
  // 0xFFFF marks the series' own format.
  EXPECT_EQ(DataFormats(*added.Rec()), (std::vector<std::vector<uint16_t>>{{0xFFFF, 3, 3}}));
  // On the chart's sheet, through the first series' EXTERNSHEET entry.
  EXPECT_EQ(ChartU8(added.Values()), "Data!$A$1:$A$10");
  EXPECT_EQ(ChartWord(*added.Rec(), 6), 10);
  added.SetValues(u"Data!$B$3:$D$3");
  EXPECT_EQ(ChartWord(*added.Rec(), 6), 3);

  // A point: right after the series' first DATAFORMAT, with the series'
  // index; its formats from the table.
  TDataPoint& point = added.DataPoints().Add();
  // The first point added gets number 0. Its record follows the series' own DATAFORMAT, so the
  // default stays the first one found.
  EXPECT_EQ(DataFormats(*added.Rec()), (std::vector<std::vector<uint16_t>>{{0xFFFF, 3, 3}, {0, 3, 3}}));
  EXPECT_EQ(point.Rec()->Count(), 5);
  EXPECT_EQ(ChartU8(added.Values()), "Data!$B$3:$D$3");
  // Deleting a point takes its DATAFORMAT out of the series as well and leaves the series' own
  // format in place.
  added.DataPoints().Delete(0);
  EXPECT_EQ(added.DataPoints().Count(), 0);
  EXPECT_EQ(DataFormats(*added.Rec()).size(), 1u);
  EXPECT_THROW(added.DataPoints().Delete(0), EListError);

  // Kept for its address only: Delete takes the record out of the tree, after which the pointer
  // may be compared but not followed.
  const TChartRecord* second = chart.Series()[1].Rec();
  chart.Series().Delete(1);
  ASSERT_EQ(chart.Series().Count(), 3);
  EXPECT_EQ(container.IndexOf(second), -1);
  int32_t seriesRecords = 0;
  // The comparison adds 1 for a SERIES and 0 for another record.
  for (int32_t i = 0; i < container.Count(); ++i) seriesRecords += container.GetItems(i).RecId() == kRecSERIES;
  EXPECT_EQ(seriesRecords, 3);
  // Index and number follow the positions.
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (const std::vector<uint16_t>& words : DataFormats(*chart.Series()[i].Rec())) {
      EXPECT_EQ(words[1], i);
      EXPECT_EQ(words[2], i);
    }
  }
  // The series on column D moved from position 2 to 1 and must keep its own references while its
  // numbers change.
  EXPECT_EQ(ChartU8(chart.Series()[1].Values()), "Data!$D$2:$D$5");
  EXPECT_THROW(chart.Series().Delete(3), EListError);
}

TEST(ChartObjects, APointNeedsADataFormatToFollow) {
  TChartBook b;
  TXLSChartSerie& s = b.Charts()[0].Series()[0];
  TChartRecord& series = *s.Rec();
  // A new point is placed behind an existing DATAFORMAT of its series. With none left Add has to
  // raise, and both the records and the point list must stay as they were.
  series.RemoveRecord(kRecDATAFORMAT);
  const int32_t children = series.Count();
  ExpectRaises([&] { s.DataPoints().Add(); }, "Can not find insertion point.");
  EXPECT_EQ(series.Count(), children);
  EXPECT_EQ(s.DataPoints().Count(), 0);
}

// ---- Labels -------------------------------------------------------------------------------------

TEST(ChartObjects, LabelsGoWhereTheirKindBelongs) {
  TChartBook b;
  TDrwChart& chart = *b.Charts().Add(0);
  TChartRecord& container = chart.Container();
  // Axis titles belong below this AXISPARENT and the chart title beside it in the CHART, so the
  // test watches both child lists.
  TChartRecord& axes = container.GetItems(container.FindRecord(kRecAXISPARENT));

  TChartLabel& axis = chart.Labels().Add(cllValueAxisTitle);
  // Among the axes' titles: after the AXIS records, before the plot area.
  const int32_t at = axes.IndexOf(axis.Rec());
  // Stops the test when the title is not found or comes first, since the next check looks at the
  // record before it.
  ASSERT_GE(at, 1);
  EXPECT_EQ(axes.GetItems(at - 1).RecId(), kRecAXIS);
  EXPECT_EQ(axes.GetItems(at + 1).RecId(), kRecPLOTAREA);
  EXPECT_EQ(ObjectChildIds(*axis.Rec()), (std::vector<uint16_t>{kRecPOS, kRecAI, kRecOBJECTLINK}));
  // The first word of OBJECTLINK stores which kind of label the TEXT is.
  EXPECT_EQ(ChartWord(axis.Rec()->GetItems(2), 0), cllValueAxisTitle);

  TChartLabel& title = chart.Labels().Add(cllChartTitle);
  EXPECT_EQ(title.Rec()->Parent(), &container);
  EXPECT_EQ(container.IndexOf(title.Rec()), container.IndexOf(&axes) + 1);
  const TChartRecord& text = *title.Rec();
  EXPECT_EQ(ChartByte(text, 0), 2);
  EXPECT_EQ(ChartWord(text, 24), 0x0081);
  EXPECT_EQ(ChartWord(text, 26), 77);
  EXPECT_EQ(ChartWord(text, 28), 0x3D20);

  // Setting a text puts a SERIESTEXT behind the AI and clears bit 0x10 of the TEXT flags. An empty
  // text removes the record and sets the bit again, so record and flag must change together.
  title.SetText(u"Monthly totals");
  EXPECT_EQ(ChartU8(title.Text()), "Monthly totals");
  EXPECT_EQ(ObjectChildIds(text), (std::vector<uint16_t>{kRecPOS, kRecAI, kRecSERIESTEXT, kRecOBJECTLINK}));
  EXPECT_EQ(ChartWord(text, 24) & 0x10, 0);
  title.SetText(u"");
  EXPECT_EQ(ChartU8(title.Text()), "");
  EXPECT_EQ(ObjectChildIds(text), (std::vector<uint16_t>{kRecPOS, kRecAI, kRecOBJECTLINK}));
  EXPECT_EQ(ChartWord(text, 24) & 0x10, 0x10);

  // A negative offset must come back with its sign.
  title.SetXOffset(-40);
  title.SetYOffset(1200);
  EXPECT_EQ(title.XOffset(), -40);
  EXPECT_EQ(title.YOffset(), 1200);
  title.SetSerieIndex(2);
  title.SetDataPointIndex(5);
  EXPECT_EQ(title.SerieIndex(), 2);
  EXPECT_EQ(title.DataPointIndex(), 5);
  // Both ends of the range are valid: -360 and 360 are stored, and one degree beyond either
  // raises.
  for (int32_t r : {-360, -90, 0, 45, 360}) {
    title.SetRotation(r);
    EXPECT_EQ(title.Rotation(), r);
  }
  for (int32_t r : {-361, 361}) ExpectRaises([&] { title.SetRotation(r); }, "Invalid rotation.");
  // The refused values must not reach the record, so the last valid rotation is still there.
  EXPECT_EQ(title.Rotation(), 360);

  // Index 0 is the axis title, added first. Its TEXT leaves the AXISPARENT and the chart title
  // moves up to index 0, still with its emptied text.
  chart.Labels().Delete(0);
  EXPECT_EQ(axes.IndexOf(axis.Rec()), -1);
  ASSERT_EQ(chart.Labels().Count(), 1);
  EXPECT_EQ(ChartU8(chart.Labels()[0].Text()), "");
}

TEST(ChartObjects, AnAxisTitleWithoutAxesFailsLeavingNothingBehind) {
  TChartBook b;
  TDrwChart& chart = *b.Charts().Add(0);
  TChartRecord& container = chart.Container();
  // The three axis titles have their place below AXISPARENT, so removing it takes away their
  // insertion point but not the chart title's.
  ASSERT_TRUE(container.RemoveRecord(kRecAXISPARENT));
  const int32_t children = container.Count();
  for (TChartLabelLink link : {cllValueAxisTitle, cllCategoryAxisTitle, cllSeriesAxisTitle}) {
    SCOPED_TRACE(static_cast<int>(link));
    EXPECT_THROW(chart.Labels().Add(link), EXLSException);
    // Checked after each kind: a failed Add may leave neither a label in the list nor a stray TEXT
    // in the tree.
    EXPECT_EQ(chart.Labels().Count(), 0);
    EXPECT_EQ(container.Count(), children);
  }
  // A chart title still has its place.
  chart.Labels().Add(cllChartTitle);
  EXPECT_EQ(container.Count(), children + 1);
}

TEST(ChartObjects, ALabelWithoutItsRecordsRaisesInsteadOfReadingPastThem) {
  TChartBook b;
  TChartLabel& title = b.Charts()[0].Labels()[0];
  TChartRecord& text = *title.Rec();
  // No AI to put a text after.
  text.RemoveRecord(kRecSERIESTEXT);
  text.RemoveRecord(kRecAI);
  // The label is assigned again after its children were removed, so that it binds to the records
  // that are left.
  title.AssignRecord(&text);
  ExpectRaises([&] { title.SetText(u"x"); }, "Can not find insertion point.");
  EXPECT_EQ(text.FindRecord(kRecSERIESTEXT), -1);
  text.RemoveRecord(kRecPOS);
  title.AssignRecord(&text);
  ExpectRaises([&] { title.XOffset(); }, "Property has no data");
  // A TEXT cut short.
  text.Resize(-20);
  ExpectRaises([&] { title.Rotation(); }, "Chart record 1025 of 12 bytes has no field of 2 bytes at byte 30");
}

TEST(ChartObjects, ShortRecordsRaiseClearErrors) {
  TChartBook b;
  TDrwChart& chart = b.Charts()[0];
  TChartRecord& props = chart.Container().GetItems(chart.Container().FindRecord(kRecSHTPROPS));
  // Resize wants a difference, so 2 minus the present length leaves just the flags word. The empty
  // cells byte at offset 2 is gone, while the visible cells flag in the first word can still be
  // read.
  props.Resize(2 - static_cast<int32_t>(props.Length()));
  ExpectRaises([&] { chart.EmptyCells(); }, "Chart record 1044 of 2 bytes has no field of 1 bytes at byte 2");
  EXPECT_FALSE(chart.PlotVisibleCellsOnly());

  // An AI whose formula length runs past its body.
  TXLSChartSerie& s = chart.Series()[0];
  TChartRecord& ai = s.Rec()->GetItems(1);
  ASSERT_EQ(ChartByte(ai, 0), cailValues);
  // The 19 bytes are the 8 fixed ones and a formula of 11. A stated length of 400 from byte 8 runs
  // far past them and must raise before any formula is read.
  SetChartWord(ai, 6, 400);
  ExpectRaises([&] { s.Values(); }, "Chart record 1051 of 19 bytes has no field of 400 bytes at byte 8");
  ExpectRaises([&] { s.GetValuesFmla(); }, "Chart record 1051 of 19 bytes has no field of 400 bytes at byte 8");
  // A SERIESTEXT whose count runs past its body.
  TChartLabel& title = chart.Labels()[0];
  TChartRecord& text = title.Rec()->GetItems(title.Rec()->FindRecord(kRecSERIESTEXT));
  // Byte 2 is the character count. The title "Sales by quarter" has 16 characters, so 200 asks for
  // more than the body holds.
  text.Data()[2] = 200;
  EXPECT_THROW(title.Text(), EXLSException);
}

// ---- Written ------------------------------------------------------------------------------------

TEST(ChartObjects, OnlyTheChartEditedIsWrittenAnew) {
  const std::filesystem::path source = SourceDir() / "tests" / "fixtures" / "charts" / "embedded_charts.xls";
  const std::filesystem::path copy = MakeTempDir("chart-objects-edited") / "edited.xls";
  {
    // The book lives in this block only, so the writing workbook is gone before the copy is opened
    // below.
    TChartBook b;
    b.Charts()[1].Series()[2].SetSerieName(u"\"West coast\"");
    b.Wb.XLS->SetFilename(PathToText(copy));
    b.Wb.XLS->Write();
  }
  // Source and copy are compared chart by chart as raw bytes, so a rewrite of the chart that was
  // not edited would show even if it read back the same.
  const std::vector<std::string> before = ChartBytes(WorkbookStreamOf(source));
  const std::vector<std::string> after = ChartBytes(WorkbookStreamOf(copy));
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[0]);
  // The SERIESTEXT: 4 bytes of header and the body of 4 + 2 x 10 bytes.
  EXPECT_EQ(after[1].size(), before[1].size() + 28);
  TReadWorkbook back;
  back.ReadFile(copy);
  TDrwCharts& charts = back.XLS->Sheets().GetSheet(0).DrawingObjects().Charts();
  ASSERT_EQ(charts.Count(), 2);
  EXPECT_EQ(ChartU8(charts[1].Series()[2].SerieName()), "\"West coast\"");
  // The neighbouring series of the edited chart keeps its name reference.
  EXPECT_EQ(ChartU8(charts[1].Series()[1].SerieName()), "Data!$C$1");
}

// ---- Lifetime -----------------------------------------------------------------------------------

TEST(ChartObjects, AChartWhoseShapeLeftTheDrawingRaisesAndDeletingTakesTheShape) {
  TChartBook b;
  TEscherDrawing& d = b.Sheet().EscherDrawing();
  const int32_t shapes = d.ShapeCount();
  TDrwChart& chart = *b.Charts().Add(0);
  // The shape is deleted through the drawing, behind the chart list's back. The chart object stays
  // in the list, and its accessors have to notice the loss and raise.
  d.DeleteShape(chart.SpId());
  EXPECT_THROW(chart.Series(), EXLSException);
  EXPECT_THROW(chart.Labels(), EXLSException);
  EXPECT_THROW(chart.RecCHART(), EXLSException);
  EXPECT_THROW(chart.EmptyCells(), EXLSException);
  // A chart without its shape can still be deleted, and no other shape goes with it.
  b.Charts().Delete(2);
  EXPECT_EQ(d.ShapeCount(), shapes);
  b.Charts().Clear();
  EXPECT_EQ(b.Charts().Count(), 0);
  // Clear also removes the shapes of the charts it drops, here the two that came with the file.
  EXPECT_EQ(d.ShapeCount(), shapes - 2);
}

// ---- SourceSheet --------------------------------------------------------------------------------

TEST(ChartObjects, SourceSheetPointsEveryReferenceAtTheSheet) {
  TChartBook b;
  TSheet& other = *b.Wb.XLS->Sheets().Add();
  other.SetName(u"Other");
  TDrwChart& chart = b.Charts()[0];
  // Moves the references of the existing series to sheet index 1; the cell areas stay and only the
  // sheet changes.
  chart.SourceSheet(1);
  for (int32_t i = 0; i < chart.Series().Count(); ++i) {
    SCOPED_TRACE(i);
    // With start position 0, rfind returns 0 only when the text begins with the prefix, so this
    // checks the sheet for each of the three value columns.
    EXPECT_EQ(ChartU8(chart.Series()[i].Values()).rfind("Other!$", 0), 0u);
    EXPECT_EQ(ChartU8(chart.Series()[i].Category()), "Other!$A$2:$A$5");
  }
  // Series added later follow.
  EXPECT_EQ(ChartU8(chart.Series().Add().Values()), "Other!$A$1:$A$10");
  // The book has two sheets now, so index 1 is the last valid one and 2 the first refused.
  ExpectRaises([&] { chart.SourceSheet(2); }, "Sheet index out of range: 2");
}

}  // namespace
}  // namespace xls::test
