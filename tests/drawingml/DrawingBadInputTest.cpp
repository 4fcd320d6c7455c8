// The sheet drawing model on hostile input made on the fly: deep nesting,
// nested alternate content, long runs of children, huge numbers and texts,
// unknown enumeration texts and every truncation of a real part. Each gives
// a clear exception or a report in the document's error list, and what the
// model reads it writes and reads back the same; never a crash or a hang.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace xls {
namespace {

using namespace drawingml;

const std::string kRoot =
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
const std::string kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// An anchor from A1 to B2 holding AInside (after its markers).
std::string Anchor(const std::string& AInside) {
  return "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
         "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>"
         "<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>" +
         AInside + "<xdr:clientData/></xdr:twoCellAnchor>";
}

std::string Repeat(const std::string& AText, size_t ACount) {
  std::string out;
  out.reserve(AText.size() * ACount);
  for (size_t i = 0; i < ACount; ++i) out += AText;
  return out;
}

std::string Picture(const std::string& ANvAttributes, const std::string& AShape) {
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr " + ANvAttributes + "/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill/>"
         "<xdr:spPr>" + AShape + "</xdr:spPr></xdr:pic>";
}

struct TOutcome {
  std::string Error;     // the exception's message, "" when the read went through
  std::string Reports;   // the document's error list, one per line
  std::string Written;   // the part written after the read
  std::string Rewritten; // that part read and written again
  int32_t Anchors = 0;
};

TOutcome ReadAndWrite(const std::string& AXml) {
  TOutcome out;
  TXPGDocXLSXDrawing doc(nullptr);
  doc.Errors()->SetOnError([&](TXpgPErrors* AErrors) { out.Reports += U8(AErrors->LastErrorText()) + "\n"; });
  TMemoryStream in(AXml);
  try {
    doc.LoadFromStream(in);
  } catch (const EXLSException& e) {
    out.Error = e.what();
    return out;
  }
  out.Anchors = doc.TwoCellAnchors().Count();
  TMemoryStream written;
  doc.SaveToStream(written, false);
  out.Written = written.Bytes();
  written.SetPosition(0);
  TXPGDocXLSXDrawing again(nullptr);
  again.LoadFromStream(written);
  TMemoryStream rewritten;
  again.SaveToStream(rewritten, false);
  out.Rewritten = rewritten.Bytes();
  return out;
}

struct TBadCase {
  const char* Name;
  std::function<std::string()> Make;
  const char* Error;   // a part of the exception's message; nullptr: the read goes through
  const char* Report;  // a part of the error list; nullptr: nothing reported
  std::function<void(const TOutcome&)> Check = nullptr;
};

TEST(DrawingBadInput, EachGivesAClearErrorOrAReport) {
  const std::string tenMegabytes(10u << 20, '7');
  const TBadCase cases[] = {
      {"10,000-deep nesting",
       [] { return kRoot + Anchor(Repeat("<a:g>", 10000) + Repeat("</a:g>", 10000)) + "</xdr:wsDr>"; },
       "nested deeper than 10000", nullptr},
      {"deep unknown content is skipped whole",
       [] { return kRoot + Anchor(Repeat("<a:g>", 9000) + Repeat("</a:g>", 9000)) + "</xdr:wsDr>"; }, nullptr,
       "Unknown Element a:g", [](const TOutcome& o) { EXPECT_EQ(o.Anchors, 1); }},
      {"nested alternate content is kept whole, however deep",
       [] {
         return kRoot +
                Anchor("<mc:AlternateContent xmlns:mc=\"" + kMc + "\">" +
                       Repeat("<mc:Choice Requires=\"a\"><mc:AlternateContent>", 2000) + "<a:x/>" +
                       Repeat("</mc:AlternateContent></mc:Choice>", 2000) + "<mc:Fallback/></mc:AlternateContent>") +
                "</xdr:wsDr>";
       },
       nullptr, nullptr,
       [](const TOutcome& o) { EXPECT_NE(o.Written.find("<a:x/>"), std::string::npos); }},
      {"10,000 transforms on one colour",
       [] {
         return kRoot +
                Anchor(Picture("id=\"2\" name=\"p\"", "<a:solidFill><a:srgbClr val=\"FF0000\">" +
                                                         Repeat("<a:lumMod val=\"50000\"/>", 10000) +
                                                         "</a:srgbClr></a:solidFill>")) +
                "</xdr:wsDr>";
       },
       nullptr, nullptr,
       [](const TOutcome& o) {
         // All kept, in order, and written back.
         size_t n = 0;
         for (size_t at = 0; (at = o.Written.find("<a:lumMod val=\"50000\"", at)) != std::string::npos; ++at) ++n;
         EXPECT_EQ(n, 10000u);
       }},
      {"numbers beyond 64 bits and out of range",
       [] {
         return kRoot +
                "<xdr:twoCellAnchor><xdr:from><xdr:col>99999999999999999999999999999</xdr:col>"
                "<xdr:colOff>-1e400</xdr:colOff><xdr:row>4294967296</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>" +
                Picture("id=\"-1\" name=\"n\"", "") + "<xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>";
       },
       nullptr, "Bad Value xdr:col \"99999999999999999999999999999\"",
       [](const TOutcome& o) {
         EXPECT_NE(o.Reports.find("Bad Value xdr:colOff \"-1e400\""), std::string::npos) << o.Reports;
         EXPECT_NE(o.Reports.find("Bad Value xdr:row \"4294967296\""), std::string::npos) << o.Reports;
         EXPECT_NE(o.Reports.find("Bad Value id \"-1\""), std::string::npos) << o.Reports;
         EXPECT_NE(o.Written.find("<xdr:col>0</xdr:col>"), std::string::npos);
       }},
      {"a 10 MB text",
       [&] {
         return kRoot + Anchor(Picture("id=\"2\" name=\"" + tenMegabytes + "\"", "")) +
                "<xdr:twoCellAnchor><xdr:from><xdr:col>" + tenMegabytes + "</xdr:col></xdr:from></xdr:twoCellAnchor>" +
                "</xdr:wsDr>";
       },
       nullptr, "Bad Value xdr:col \"7777777777",
       [&](const TOutcome& o) {
         EXPECT_NE(o.Written.find("name=\"" + tenMegabytes + "\""), std::string::npos);
         EXPECT_LT(o.Reports.size(), 1000u);  // a report quotes only the start of the text
       }},
      {"100,000 namespace declarations on one element and on each of 2,000 nested ones",
       [] {
         std::string many;
         for (int i = 0; i < 100000; ++i) many += " xmlns:p" + std::to_string(i) + "=\"" + kMc + "\"";
         std::string nested;
         for (int i = 0; i < 2000; ++i)
           nested += "<a:g xmlns:a=\"urn:" + std::to_string(i) + "\" xmlns:q=\"" + kMc + "\" xmlns:r=\"urn:r\">";
         for (int i = 0; i < 2000; ++i) nested += "</a:g>";
         return kRoot + "<xdr:twoCellAnchor" + many + ">" + nested + "</xdr:twoCellAnchor></xdr:wsDr>";
       },
       nullptr, "Unknown Element a:g", [](const TOutcome& o) { EXPECT_EQ(o.Anchors, 1); }},
      {"an unknown enumeration text",
       [] {
         return kRoot + "<xdr:twoCellAnchor editAs=\"sideways\">" +
                Picture("id=\"2\" name=\"p\"", "<a:prstGeom prst=\"bogus\"/>") + "</xdr:twoCellAnchor></xdr:wsDr>";
       },
       nullptr, "Unknown Attribute prst \"bogus\"",
       [](const TOutcome& o) {
         EXPECT_NE(o.Reports.find("Unknown Attribute editAs \"sideways\""), std::string::npos) << o.Reports;
         // The values stay unset: the anchor keeps its default kind, and a
         // geometry that held nothing else holds nothing to write.
         EXPECT_EQ(o.Written.find("editAs"), std::string::npos) << o.Written;
         EXPECT_EQ(o.Written.find("prstGeom"), std::string::npos) << o.Written;
         EXPECT_EQ(o.Anchors, 1);
       }},
  };
  for (const TBadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutcome o = ReadAndWrite(c.Make());
    if (c.Error) {
      EXPECT_NE(o.Error.find(c.Error), std::string::npos) << o.Error;
      continue;
    }
    ASSERT_EQ(o.Error, "");
    if (c.Report)
      EXPECT_NE(o.Reports.find(c.Report), std::string::npos) << o.Reports.substr(0, 2000);
    else
      EXPECT_EQ(o.Reports, "");
    if (c.Check) c.Check(o);
    // What was read is written so that it reads back the same.
    EXPECT_TRUE(o.Rewritten == o.Written) << o.Written.size() << " bytes written, " << o.Rewritten.size()
                                          << " written again";
  }
}

// A million anchors: read, counted and written back. The memory the model
// takes per anchor is printed (peak resident size), not asserted.
TEST(DrawingBadInput, AMillionAnchors) {
  constexpr int32_t kAnchors = 1000000;
  const std::string xml = kRoot + Repeat("<xdr:twoCellAnchor/>", kAnchors) + "</xdr:wsDr>";
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  TXPGDocXLSXDrawing doc(nullptr);
  TMemoryStream in(xml);
  doc.LoadFromStream(in);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  ASSERT_EQ(doc.TwoCellAnchors().Count(), kAnchors);
  // The peak grows only past what earlier tests of the run took.
  std::cout << "[ info ] " << kAnchors << " anchors from " << xml.size() / 1024 << " KiB of XML; peak resident size "
            << before.ru_maxrss / 1024 << " MiB before the read, " << after.ru_maxrss / 1024 << " MiB after\n";
  TMemoryStream out;
  doc.SaveToStream(out, false);
  // Every anchor is written back.
  const std::string written(out.Bytes());
  size_t anchors = 0;
  for (size_t at = written.find("<xdr:twoCellAnchor"); at != std::string::npos;
       at = written.find("<xdr:twoCellAnchor", at + 1))
    ++anchors;
  EXPECT_EQ(anchors, static_cast<size_t>(kAnchors));
}

// Every prefix of a real part: a clear exception, or a read of what was
// there; never a crash.
TEST(DrawingBadInput, EveryTruncationFailsCleanly) {
  const std::string part =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n" + kRoot +
      Anchor(Picture("id=\"2\" name=\"Picture 1\" descr=\"a &amp; b\"",
                     "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>") +
             "<mc:AlternateContent xmlns:mc=\"" + kMc +
             "\"><mc:Choice Requires=\"a14\" xmlns:a14=\"urn:a14\"><a14:x v=\"1\"/></mc:Choice></mc:AlternateContent>") +
      "</xdr:wsDr>";
  ASSERT_EQ(ReadAndWrite(part).Error, "");
  int32_t failures = 0;
  for (size_t n = 0; n < part.size(); ++n) {
    const TOutcome o = ReadAndWrite(part.substr(0, n));
    if (!o.Error.empty()) ++failures;
  }
  // Only the shortest prefixes (no element at all, under 3 bytes) read as
  // nothing without an error.
  EXPECT_GE(failures, static_cast<int32_t>(part.size()) - 3);
}

}  // namespace
}  // namespace xls
