#pragma once
// What `wbtool charts` prints of one chart: the kinds of its chart groups,
// its series with their references, and its title; taken from the chart
// model of a package's chart part, or from the record tree of a BIFF chart
// (BiffChartFacts.h).

#include <string>
#include <vector>

namespace xls::chartml {
class TCT_ChartSpace;
}  // namespace xls::chartml

namespace xls::test {

struct TChartSeriesFacts {
  std::string Kind;  // the chart group's: "bar", "line", "pie", ...
  std::u16string Values, Categories, Name;
};

struct TChartFacts {
  std::vector<std::string> Kinds;  // the chart groups, in document order
  std::vector<TChartSeriesFacts> Series;  // group by group, in document order
  std::u16string Title;
};

// The facts of a chart part's chart space. Kinds are the local names of
// the plot area's chart groups without "Chart"; a series' values are the
// c:f of its c:val (c:yVal) number reference, its categories the c:f of
// the reference of its c:cat (c:xVal), its name the c:f of its c:tx
// reference or its literal c:v; the title the c:f of the chart title's
// reference, else its rich text (paragraphs and line breaks as line
// feeds). Whatever is absent is empty.
TChartFacts ChartFactsOf(const chartml::TCT_ChartSpace& ASpace);

// The lines of the chart at ACell of sheet ASheet (the sheet's position):
//   SHEET CELL chart KINDS NSERIES TITLE
// then per series
//   SHEET CELL series KIND VALUES CATEGORIES NAME
// tab-separated, each with a line feed; kinds joined by "+", texts escaped
// as `wbtool cells` escapes them.
std::string ChartLines(int32_t ASheet, const std::string& ACell, const TChartFacts& AFacts);

}  // namespace xls::test
