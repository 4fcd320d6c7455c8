// The charts of real workbooks (every BIFF8 file of the corpus with
// charts, and the chart fixture made by LibreOffice): each chart sheet and embedded chart is read into its record
// tree, which holds the records of its substream as biffdump lists them
// (BEGIN and END where they were), and the workbook written back keeps
// every record (biffdiff) and every chart substream byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/chart/ChartRecord.h"
#include "workbook/biff/chart/DrwCharts.h"
#include "workbook/biff/chart/SheetCharts.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/crypto/SHAHash.h"

namespace xls::test {
namespace {

std::filesystem::path ChartFixture() { return SourceDir() / "tests" / "fixtures" / "charts" / "embedded_charts.xls"; }

// The BIFF8 files of the corpus with charts that open without a password,
// and the fixture.
std::vector<std::string> RecordChartFiles() {
  std::vector<std::string> files;
  for (const TCatalogueEntry& e : Catalogue({"xls-biff8"}))
    if (e.Password.empty() && ("," + e.Features + ",").find(",chart,") != std::string::npos)
      files.push_back((CorpusDir() / e.Path).string());
  files.push_back(ChartFixture().string());
  return files;
}

std::string Sha1Of(const std::vector<uint8_t>& ABytes) {
  TSHA1Digest digest;
  TSHA1Hash::Compute(ABytes.data(), static_cast<int32_t>(ABytes.size()), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < 6; ++i) text += {kHex[digest[i] >> 4], kHex[digest[i] & 15]};
  return text;
}

// One record as biffdump lists it: id, length and the start of the body's
// SHA-1.
struct TListed {
  uint16_t Id;
  size_t Length;
  std::string Sha1;
  bool operator==(const TListed&) const = default;
};

std::ostream& operator<<(std::ostream& AOut, const TListed& AListed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4X/%zu/", AListed.Id, AListed.Length);
  return AOut << text << AListed.Sha1;
}

// The tree as biffdump lists its records: FONTX with the body written for
// its font, a GELFRAME once with its joined body (its continuations are
// left out of biffdump's list too).
void Listed(const TChartRecord& ARecord, const TBIFFFontNumbers& AFonts, std::vector<TListed>& AList) {
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    const TChartRecord& r = ARecord.GetItems(i);
    if (r.RecId() == kRecFONTX) {
      const uint16_t index = AFonts.FileIndex(r.Font());
      const std::vector<uint8_t> body{static_cast<uint8_t>(index & 0xFF), static_cast<uint8_t>(index >> 8)};
      AList.push_back({r.RecId(), 2, Sha1Of(body)});
    } else {
      AList.push_back({r.RecId(), r.Length(), r.RecId() == kRecGELFRAME ? "" : Sha1Of(r.Data())});
    }
    if (r.Count() > 0) {
      AList.push_back({kRecBEGIN, 0, Sha1Of({})});
      Listed(r, AFonts, AList);
      AList.push_back({kRecEND, 0, Sha1Of({})});
    }
  }
}

// biffdump's chart substreams (kind 0x0020), each up to its EOF, in file
// order; the records that continue a GELFRAME are folded into it.
std::vector<std::vector<TListed>> DumpedCharts(const std::filesystem::path& AFile) {
  const TCommandResult r = RunCommand(ShellQuote(SystemPython()) + " " + ShellQuote((ToolsDir() / "biffdump").string()) +
                                      " " + ShellQuote(AFile.string()));
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::vector<std::vector<TListed>> charts;
  std::string sub;
  bool open = false;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() < 6 || line[0] == '#') continue;
    if (f[0] != sub) {
      sub = f[0];
      open = sub.size() > 7 && sub.compare(sub.size() - 7, 7, ":0x0020") == 0;
      if (open) charts.emplace_back();
    }
    if (!open) continue;
    const uint16_t id = static_cast<uint16_t>(std::stoul(f[2], nullptr, 16));
    std::vector<TListed>& chart = charts.back();
    const bool continues = (id == kRecCONTINUE || id == kRecGELFRAME) && !chart.empty() && chart.back().Id == kRecGELFRAME;
    if (continues) {
      chart.back().Length += std::stoul(f[4]);
      continue;
    }
    chart.push_back({id, std::stoul(f[4]), id == kRecGELFRAME ? "" : f[5]});
    if (id == kRecEOF) open = false;
  }
  return charts;
}

void EmbeddedCharts(const TMSOShape& AShape, std::vector<const TShapeOutsideMsoChart*>& ACharts) {
  if (const auto* chart = dynamic_cast<const TShapeOutsideMsoChart*>(AShape.ShpInterface())) ACharts.push_back(chart);
  if (const auto* group = dynamic_cast<const TShapeGroup*>(&AShape))
    for (int32_t i = 0; i < group->Count(); ++i) EmbeddedCharts(group->Items(i), ACharts);
}

// Our charts in file order: chart sheets at their place among the sheets,
// embedded charts in their sheet's drawing order. Each as its tree, or
// nullptr when kept raw.
std::vector<const TChartRecord*> OurCharts(TReadWorkbook& AWb) {
  std::vector<const TChartRecord*> charts;
  const TSheetCharts& sheets = AWb.XLS->SheetCharts();
  int32_t next = 0;
  for (int32_t i = 0; i < AWb.XLS->Sheets().Count(); ++i) {
    TSheet& sheet = AWb.XLS->Sheets().GetSheet(i);
    for (; next < sheets.Count() && sheets.Items(next).SheetIndex() <= sheet.SheetIndex(); ++next)
      charts.push_back(sheets.Items(next).Record());
    std::vector<const TShapeOutsideMsoChart*> embedded;
    for (int32_t k = 0; k < sheet.EscherDrawing().ShapeCount(); ++k) EmbeddedCharts(sheet.EscherDrawing().Shapes(k), embedded);
    for (const TShapeOutsideMsoChart* chart : embedded) charts.push_back(chart->Record());
  }
  for (; next < sheets.Count(); ++next) charts.push_back(sheets.Items(next).Record());
  return charts;
}

// The records a copy may differ in: those the writer makes anew (its own
// BOF with a fresh build number among them) and RECALCID, which it leaves
// out so that the copy is recalculated when opened. The chart substreams,
// BOF included, are compared byte for byte apart.
const std::string kCopyRegenerated = std::string(kWriterRegenerated) + ",BOF,RECALCID";

// Charts kept raw, and drawings of charts that could not be read.
std::vector<std::string> ChartWarnings(TReadWorkbook& AWb) {
  std::vector<std::string> warnings;
  const TStringList* list = AWb.Errors.ErrorList();
  for (int32_t i = 0; list && i < list->Count(); ++i) {
    const std::string text = U8(list->Strings(i));
    if (list->Objects(i) == kWarnChartKeptRaw || list->Objects(i) == kWarnChartNotBound ||
        (list->Objects(i) == kWarnDrawingKeptRaw && text.find("hart") != std::string::npos))
      warnings.push_back(text);
  }
  return warnings;
}

class ChartRecordCorpus : public ::testing::TestWithParam<std::string> {
protected:
  void SetUp() override {
    XLS_REQUIRE_SHARED_TOOLS();
    XLS_REQUIRE_PYTHON_MODULE("olefile");
    FFile = GetParam();
  }
  std::filesystem::path FFile;
};

TEST_P(ChartRecordCorpus, TreesHoldTheSubstreamsAsBiffdumpListsThem) {
  TReadWorkbook wb;
  wb.Errors.SetSaveToList(true);
  wb.ReadFile(FFile);
  EXPECT_EQ(ChartWarnings(wb), std::vector<std::string>{});
  const std::vector<std::vector<TListed>> dumped = DumpedCharts(FFile);
  const std::vector<const TChartRecord*> ours = OurCharts(wb);
  ASSERT_EQ(ours.size(), dumped.size());
  const TBIFFFontNumbers fonts(*wb.XLS);
  for (size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE("chart " + std::to_string(i));
    ASSERT_NE(ours[i], nullptr);
    std::vector<TListed> listed;
    Listed(*ours[i], fonts, listed);
    EXPECT_EQ(listed, dumped[i]);
    // The shapes drawn on the chart are read into its drawing.
    ASSERT_NE(ours[i]->Owner(), nullptr);
    EXPECT_EQ(ours[i]->Owner()->ChartDrawing() != nullptr, ours[i]->FindRecord(kRecMSODRAWING) >= 0);
  }
  // Every embedded chart is filed among its sheet's charts, bound to its
  // tree with a series for each SERIES record of its CHART.
  for (int32_t i = 0; i < wb.XLS->Sheets().Count(); ++i) {
    TSheet& sheet = wb.XLS->Sheets().GetSheet(i);
    std::vector<const TShapeOutsideMsoChart*> embedded;
    for (int32_t k = 0; k < sheet.EscherDrawing().ShapeCount(); ++k) EmbeddedCharts(sheet.EscherDrawing().Shapes(k), embedded);
    TDrwCharts& charts = sheet.DrawingObjects().Charts();
    ASSERT_EQ(charts.Count(), static_cast<int32_t>(embedded.size())) << "sheet " << i;
    for (int32_t k = 0; k < charts.Count(); ++k) {
      TDrwChart& chart = charts[k];
      ASSERT_NE(chart.RecCHART(), nullptr);
      int32_t series = 0;
      for (int32_t n = 0; n < chart.RecCHART()->Count(); ++n) series += chart.RecCHART()->GetItems(n).RecId() == kRecSERIES;
      EXPECT_EQ(chart.Series().Count(), series);
      for (int32_t n = 0; n < series; ++n) EXPECT_NO_THROW(chart.Series()[n].Values()) << "chart " << k << " series " << n;
    }
  }
}

TEST_P(ChartRecordCorpus, WrittenBackAsRead) {
  const std::filesystem::path copy = MakeTempDir("chart-corpus") / FFile.filename();
  ReadAndWrite(FFile, copy);
  EXPECT_EQ(BiffDiff(FFile, copy, kCopyRegenerated), "kept records identical");
  // biffdiff counts CONTINUE records only: the charts, GELFRAME
  // continuations included, are compared whole.
  EXPECT_EQ(ChartBytes(WorkbookStreamOf(copy)), ChartBytes(WorkbookStreamOf(FFile)));

  // Drawings written anew write their embedded charts from the trees.
  TReadWorkbook wb;
  wb.ReadFile(FFile);
  wb.XLS->SetRewriteDrawings(true);
  const std::filesystem::path anew = copy.parent_path() / ("anew_" + FFile.filename().string());
  wb.XLS->SetFilename(PathToText(anew));
  wb.XLS->Write();
  EXPECT_EQ(ChartBytes(WorkbookStreamOf(anew)), ChartBytes(WorkbookStreamOf(FFile)));
}

std::string TestName(const ::testing::TestParamInfo<std::string>& AInfo) {
  const std::string corpus = CorpusDir().string() + "/";
  std::string name = AInfo.param.rfind(corpus, 0) == 0 ? AInfo.param.substr(corpus.size())
                                                        : std::filesystem::path(AInfo.param).filename().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(AInfo.index);
}

INSTANTIATE_TEST_SUITE_P(Files, ChartRecordCorpus, ::testing::ValuesIn(RecordChartFiles()), TestName);

// No encrypted file of the corpus has charts: the fixture is saved with a
// password, its charts among them (MARKERFORMAT, whose id shares its low
// byte with BOF, too). An independent decryption gives back the records as
// read, and our read of it gives the same trees.
TEST(ChartRecordCorpusEncrypted, ChartsRoundTripThroughRC4) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  const std::filesystem::path source = ChartFixture();
  const std::string original = WorkbookStreamOf(source);
  bool marker = false;
  for (const auto& [id, body] : Records(original)) marker |= id == 0x1009;
  ASSERT_TRUE(marker) << "the file has no MARKERFORMAT record";
  const std::filesystem::path dir = MakeTempDir("chart-rc4");
  TReadWorkbook wb;
  wb.ReadFile(source);
  wb.XLS->SetPassword(u"Charts1");
  wb.XLS->SetFilename(PathToText(dir / "enc.xls"));
  wb.XLS->Write();
  const TCommandResult r = RunPython(
      "import sys, msoffcrypto\n"
      "f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))\n"
      "f.load_key(password='Charts1')\n"
      "f.decrypt(open(sys.argv[2], 'wb'))\n",
      {(dir / "enc.xls").string(), (dir / "dec.xls").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(ChartBytes(WorkbookStreamOf(dir / "dec.xls")), ChartBytes(original));
  std::string all;
  EXPECT_EQ(BiffDiff(source, dir / "dec.xls", kCopyRegenerated, &all), "kept records identical") << all;

  TReadWorkbook back;
  back.Manager.SetPassword(u"Charts1");
  back.ReadFile(dir / "enc.xls");
  const std::vector<const TChartRecord*> before = OurCharts(wb), after = OurCharts(back);
  ASSERT_EQ(after.size(), before.size());
  ASSERT_FALSE(after.empty());
  const TBIFFFontNumbers fontsBefore(*wb.XLS), fontsAfter(*back.XLS);
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_NE(before[i], nullptr);
    ASSERT_NE(after[i], nullptr);
    std::vector<TListed> a, b;
    Listed(*before[i], fontsBefore, a);
    Listed(*after[i], fontsAfter, b);
    EXPECT_EQ(b, a);
  }
}

}  // namespace
}  // namespace xls::test
