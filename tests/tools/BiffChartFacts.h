#pragma once
// What `wbtool charts` prints of a chart of a BIFF workbook (see
// ChartFacts.h), read from the chart's substream: its record tree, or the
// raw records of a chart the tree could not hold.
//
// The chart groups are the CHARTFORMAT records of the chart's AXISPARENT
// records in order, each named by its chart-type record: BAR "bar" (with a
// 3-D record "bar3D"), LINE "line" ("line3D"; with high-low lines
// "stock"), PIE "pie" ("pie3D", with a
// hole "doughnut"), BOPPOP "ofPie", AREA "area" ("area3D"), SCATTER
// "scatter" (with the bubble flag "bubble"), RADAR and RADARAREA "radar",
// SURFACE "surface" ("surface3D"). A group's series are the SERIES records
// whose SERTOCRT names the group's number, in order; series without one
// (trend lines and error bars) belong to no group and are left out. A
// series' values are its AI record of link 1, its categories that of link
// 2, its name that of link 0 (or the SERIESTEXT of a literal name); the
// title is the reference of the TEXT linked to the chart's title, or its
// SERIESTEXT. References print as AReference gives their formula tokens.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "ChartFacts.h"

namespace xls {
class TBaseRecordStorage;
class TChartRecord;
}  // namespace xls

namespace xls::test {

using TReferenceText = std::function<std::u16string(std::span<const uint8_t> ATokens)>;

TChartFacts BiffChartFacts(const TChartRecord& ARoot, const TReferenceText& AReference);
// The same of a substream kept as its raw records (BEGIN and END nest the
// records as in the tree; nesting deeper than the tree allows is cut off).
TChartFacts BiffChartFacts(const TBaseRecordStorage& ARecords, const TReferenceText& AReference);

}  // namespace xls::test
