#pragma once
// Chart parts of great size made in memory, and a package that shows one:
// a series of very many cached points, a chart of very many series. The
// tests and the benchmarks read the same ones (header only, so that the
// benchmarks need none of the tests' libraries).

#include <cstdint>
#include <string>

#include "PackageTestSupport.h"

namespace xls::test {

inline constexpr const char* kChartNs = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// A line chart of one series of cached values: APoints points of indexes
// from AFirst on, under a point count of ACount. With APrefix "c:" the part
// is written as charts are; with "" the chart namespace is the default one,
// the smallest form of a point. Points are added while the part stays
// within ALimit bytes; APoints is set to those added.
inline std::string CachedPointsChart(const std::string& APrefix, const std::string& ACount, uint64_t AFirst,
                                     int64_t& APoints, int64_t ALimit) {
  const auto tag = [&](const std::string& AName) { return "<" + APrefix + AName; };
  const auto end = [&](const std::string& AName) { return "</" + APrefix + AName + ">"; };
  std::string part = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + tag("chartSpace") +
                     (APrefix.empty() ? " xmlns=\"" : " xmlns:c=\"") + kChartNs + "\">" + tag("chart>") +
                     tag("plotArea>") + tag("lineChart>") + tag("grouping val=\"standard\"/>") + tag("ser>") +
                     tag("idx val=\"0\"/>") + tag("order val=\"0\"/>") + tag("val>") + tag("numRef>") + tag("f>") +
                     "Data!$A$1:$A$" + ACount + end("f") + tag("numCache>") + tag("formatCode>") + "General" +
                     end("formatCode") + tag("ptCount val=\"") + ACount + "\"/>";
  const std::string tail = end("numCache") + end("numRef") + end("val") + end("ser") + tag("axId val=\"1\"/>") +
                           tag("axId val=\"2\"/>") + end("lineChart") + end("plotArea") + end("chart") +
                           end("chartSpace");
  int64_t added = 0;
  for (; added < APoints; ++added) {
    const std::string point = tag("pt idx=\"") + std::to_string(AFirst + static_cast<uint64_t>(added)) + "\">" +
                              tag("v>") + std::to_string(added % 10) + end("v") + end("pt");
    if (static_cast<int64_t>(part.size() + point.size() + tail.size()) > ALimit) break;
    part += point;
  }
  APoints = added;
  return part + tail;
}

// A line chart of ASeries series, each with a name and values referring to
// its row of the sheet Data; every thousandth series from the second on
// refers to no range ("=SUM("), the one after it to a sheet the workbook
// does not have (Sheet9!A1). The chart namespace is the default one, so
// that 100,000 series stay within the bound of what the chart model reads.
inline std::string ManySeriesChart(int32_t ASeries) {
  std::string chart = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<chartSpace xmlns=\"" +
                      std::string(kChartNs) + "\"><chart><plotArea><lineChart><grouping val=\"standard\"/>";
  for (int32_t i = 0; i < ASeries; ++i) {
    const std::string n = std::to_string(i), row = std::to_string(i + 1);
    const char* other = i % 1000 == 1 ? "=SUM(" : i % 1000 == 2 ? "Sheet9!A1" : nullptr;
    chart += "<ser><idx val=\"" + n + "\"/><order val=\"" + n + "\"/><tx><strRef><f>" +
             (other ? other : "Data!$A$" + row) + "</f></strRef></tx><val><numRef><f>" +
             (other ? other : "Data!$B$" + row + ":$C$" + row) + "</f></numRef></val></ser>";
  }
  return chart + "<axId val=\"1\"/><axId val=\"2\"/></lineChart></plotArea></chart></chartSpace>";
}

// A package of one sheet "Data" (7 in A1) whose drawing shows one chart,
// the part AChart.
inline std::string OneChartPackage(const std::string& AChart) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string type = "application/vnd.openxmlformats-officedocument.";
  const auto rels = [&](const std::string& AType, const std::string& ATarget) {
    return head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + rel + "/" + AType + "\" Target=\"" + ATarget +
           "\"/></Relationships>";
  };
  const auto override = [&](const std::string& APart, const std::string& AType) {
    return "<Override PartName=\"" + APart + "\" ContentType=\"" + type + AType + "\"/>";
  };
  return ZipOf({
      {"[Content_Types].xml",
       head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
           override("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
           override("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
           override("/xl/drawings/drawing1.xml", "drawing+xml") +
           override("/xl/charts/chart1.xml", "drawingml.chart+xml") + "</Types>"},
      {"_rels/.rels", rels("officeDocument", "xl/workbook.xml")},
      {"xl/workbook.xml",
       head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
           "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", rels("worksheet", "worksheets/sheet1.xml")},
      {"xl/worksheets/sheet1.xml",
       head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" + rel +
           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData><drawing r:id=\"rId1\"/>"
           "</worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", rels("drawing", "../drawings/drawing1.xml")},
      {"xl/drawings/drawing1.xml",
       head + "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
              "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" + rel + "\">"
              "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
              "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>8</xdr:col><xdr:colOff>0</xdr:colOff>"
              "<xdr:row>16</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:graphicFrame macro=\"\">"
              "<xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"Chart 1\"/><xdr:cNvGraphicFramePr/>"
              "</xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"
              "<a:graphic><a:graphicData uri=\"" + kChartNs + "\"><c:chart xmlns:c=\"" + kChartNs +
           "\" r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/>"
           "</xdr:twoCellAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels", rels("chart", "../charts/chart1.xml")},
      {"xl/charts/chart1.xml", AChart},
  });
}

}  // namespace xls::test
