// The fill effects of a chart frame: a GELFRAME read is written back as it
// was (split as read) until its fill is changed, then rebuilt from its
// property table with the Escher records after the table kept; the default
// fill, gradients, and pictures loaded and saved.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "ChartFormatsTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/ChartGelFrame.h"

namespace xls::test {
namespace {

std::string GelFrameWritten(TChartRecord& ARoot, const TBIFFFontNumbers& AFonts) {
  TXLSStream s;
  s.OpenRawMemStreamWrite();
  ARoot.Write(s, AFonts);
  return std::string(s.Memory());
}

std::unique_ptr<TChartRecordUpdate> ReadChart(const std::string& ABytes, const TBIFFFontNumbers& AFonts) {
  auto root = TChartRecord::CreateRoot(nullptr);
  TXLSStream s;
  s.OpenRawMemStreamRead(ABytes);
  root->Read(s, AFonts);
  return root;
}

const std::string kGelFrameChartBOF = TRecordBytes().W16(0x0600).W16(0x0020).W16(0x0DBB).W16(0x07CC).W32(0).W32(6).Bytes;

// An OPT of two properties (fill type 7, fill colour) and a tertiary OPT
// of one, as one GELFRAME body.
std::string GelBody() {
  TRecordBytes b;
  b.W16(0x0023).W16(0xF00B).W32(12).W16(0x0180).W32(7).W16(0x0181).W32(0x08000009);
  b.W16(0x0013).W16(0xF122).W32(6).W16(0x01BF).W32(0x00010001);
  return b.Bytes;
}

// A chart whose FRAME holds formats and the GELFRAME split into a GELFRAME
// and a CONTINUE record.
std::string FrameChart(const std::string& AGel) {
  return TStreamBuilder()
      .Rec(kRecBOF, kGelFrameChartBOF)
      .Rec(kRecFRAME, TRecordBytes().W16(0).W16(3))
      .Rec(kRecBEGIN)
      .Rec(kRecLINEFORMAT, std::string(12, '\0'))
      .Rec(kRecAREAFORMAT, std::string(16, '\0'))
      .Rec(kRecGELFRAME, AGel.substr(0, 10))
      .Rec(kRecCONTINUE, AGel.substr(10))
      .Rec(kRecEND)
      .EOF_()
      .Bytes;
}

class ChartGelFrame : public ::testing::Test {
protected:
  void SetUp() override {
    FRoot = ReadChart(FrameChart(GelBody()), FFonts);
    FFrame.AssignRecord(&FRoot->GetItems(1));
    ASSERT_TRUE(FFrame.HasFillEffects());
  }
  TReadWorkbook FWb;
  TBIFFFontNumbers FFonts{*FWb.XLS};
  std::unique_ptr<TChartRecordUpdate> FRoot;
  TPaintFrame FFrame;
};

TEST_F(ChartGelFrame, ReadFillIsKeptUntilChanged) {
  TGelFrame& gel = FFrame.FillEffects();
  EXPECT_EQ(gel.OPT().Count(), 2);
  EXPECT_EQ(gel.OPT().FindValue(0x0180), 7);
  // Bound and read, not changed: the same records, split as read.
  EXPECT_EQ(GelFrameWritten(*FRoot, FFonts), FrameChart(GelBody()));

  gel.FillEffectGradient(xcRed, xcBlue, gfsFromCenter);
  EXPECT_EQ(gel.OPT().FindValue(0x0180), 6);
  EXPECT_EQ(gel.OPT().FindValue(0x018B), -45 * 65536);
  EXPECT_EQ(gel.OPT().FindValue(0x0181), 0x0800000A);
  EXPECT_EQ(gel.OPT().FindValue(0x0183), 0x0800000C);
  const std::string written = GelFrameWritten(*FRoot, FFonts);
  std::string body;
  for (const auto& [id, part] : Records(written))
    if (id == kRecGELFRAME || id == kRecCONTINUE) body += part;
  // The table rebuilt with the properties added (instance 4), the tertiary
  // table after it as it was.
  const std::string tertiary = GelBody().substr(20);
  ASSERT_EQ(body.size(), 8 + 4 * 6 + tertiary.size());
  EXPECT_EQ(Word(body, 0), 0x0043);
  EXPECT_EQ(Word(body, 2), 0xF00B);
  EXPECT_EQ(body.substr(32), tertiary);
  // Read again, the frame has the new fill.
  auto again = ReadChart(written, FFonts);
  TPaintFrame frame;
  frame.AssignRecord(&again->GetItems(1));
  EXPECT_EQ(frame.FillEffects().OPT().FindValue(0x0180), 6);
}

TEST_F(ChartGelFrame, DefaultFillAndPictures) {
  FFrame.SetHasFillEffects(false);
  EXPECT_EQ(ChildIds(FRoot->GetItems(1)), (std::vector<uint16_t>{kRecLINEFORMAT, kRecAREAFORMAT}));
  EXPECT_FALSE(FFrame.HasFillEffects());
  FFrame.Rec()->InsertRecord(-1, 0x08A4, 4, false);  // a later record of the frame
  FFrame.SetHasFillEffects(true);
  EXPECT_EQ(ChildIds(*FFrame.Rec()), (std::vector<uint16_t>{kRecLINEFORMAT, kRecAREAFORMAT, kRecGELFRAME, 0x08A4}));
  TGelFrame& gel = FFrame.FillEffects();
  EXPECT_EQ(gel.OPT().Count(), 30);
  EXPECT_EQ(gel.OPT().FindValue(0x019C), 0x40000003);
  EXPECT_EQ(gel.PictureType(), msoblipUNKNOWN);  // an empty picture property
  EXPECT_EQ(MessageOf<EXLSException>([&] { TMemoryStream m; gel.SavePictToStream(m); }), "There is no picture");

  // A PNG of 1000 bytes: a blip of 1025 bytes whose record length is 1017.
  std::string png(1000, '\0');
  for (size_t i = 0; i < png.size(); ++i) png[i] = static_cast<char>(i * 7);
  TMemoryStream in(png);
  gel.FillEffectPicture(in, msoblipPNG);
  const int32_t at = gel.OPT().Find(0x0186);
  ASSERT_GE(at, 0);
  const std::vector<uint8_t>& blip = gel.OPT().GetExtra(at);
  ASSERT_EQ(blip.size(), 1025u);
  EXPECT_EQ(blip[4] | (blip[5] << 8), 1017);
  EXPECT_EQ(gel.OPT().GetValue(at), 1025);
  EXPECT_EQ(gel.PictureType(), msoblipPNG);
  EXPECT_EQ(gel.OPT().FindValue(0x0180), 3);
  EXPECT_EQ(gel.OPT().FindValue(0x0188), 2);
  ASSERT_EQ(ChildIds(*gel.Rec()), std::vector<uint16_t>{kRecPICF});
  EXPECT_EQ(gel.Rec()->GetItems(0).Data(), (std::vector<uint8_t>{1, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0}));
  TMemoryStream out;
  gel.SavePictToStream(out);
  EXPECT_EQ(out.Bytes(), png);

  // A texture has no PICF; a JPEG file's type comes from its name.
  const std::filesystem::path dir = MakeTempDir("chart-gel");
  WriteFileBytes(dir / "tile.jpg", std::string(300, '\x5A'));
  gel.FillEffectTexture(dir / "tile.jpg");
  EXPECT_EQ(gel.PictureType(), msoblipJPEG);
  EXPECT_EQ(gel.OPT().FindValue(0x0180), 2);
  EXPECT_EQ(gel.Rec()->Count(), 0);
  gel.SavePictToFile(dir / "back", true);
  EXPECT_EQ(ReadFileBytes(dir / "back.jpg"), std::string(300, '\x5A'));

  // The whole table is written and read back as written.
  const std::string written = GelFrameWritten(*FRoot, FFonts);
  auto again = ReadChart(written, FFonts);
  TPaintFrame frame;
  frame.AssignRecord(&again->GetItems(1));
  EXPECT_EQ(frame.FillEffects().PictureType(), msoblipJPEG);
  EXPECT_EQ(frame.FillEffects().OPT().Count(), 30);

  for (TMSOBlipType type : {msoblipEMF, msoblipWMF, msoblipPICT, msoblipDIB}) {
    TMemoryStream m(png);
    EXPECT_EQ(MessageOf<EXLSException>([&] { gel.FillEffectPicture(m, type); }), "Picture format not implemented yet");
  }
  TMemoryStream m(png);
  EXPECT_EQ(MessageOf<EXLSException>([&] { gel.FillEffectPicture(m, msoblipUNKNOWN); }), "Can not load this picture");

  // A change through a second binding keeps the first one's: the PNG
  // picture stays when the second sets a gradient.
  TMemoryStream small(std::string(40, '\x11'));
  gel.FillEffectPicture(small, msoblipPNG);
  TPaintFrame second;
  second.AssignRecord(FFrame.Rec());
  second.FillEffects().FillEffectGradient(xcGreen, xcYellow, gfsVertical);
  auto third = ReadChart(GelFrameWritten(*FRoot, FFonts), FFonts);
  frame.AssignRecord(&third->GetItems(1));
  EXPECT_EQ(frame.FillEffects().PictureType(), msoblipPNG);
  EXPECT_EQ(frame.FillEffects().OPT().FindValue(0x0183), 0x0800000D);
  EXPECT_EQ(frame.FillEffects().OPT().FindValue(0x018B), -90 * 65536);
}

TEST(ChartGelFrameErrors, BodyThatIsNoFillTable) {
  auto root = TChartRecord::CreateRoot(nullptr);
  TChartRecord& frame = root->InsertRecord(-1, kRecFRAME, 4, false);
  TChartRecord& gel = frame.InsertRecord(-1, kRecGELFRAME, 8, false);
  gel.Data() = {0, 0, 0x0D, 0xF0, 0, 0, 0, 0};
  TPaintFrame paint;
  EXPECT_EQ(MessageOf<EXLSException>([&] { paint.AssignRecord(&frame); }), "First MSO record in Gelframe is not OPT");
  // A table longer than the body.
  gel.Data() = {0x13, 0, 0x0B, 0xF0, 60, 0, 0, 0, 0x80, 0x01};
  EXPECT_NE(MessageOf<EXLSException>([&] { paint.AssignRecord(&frame); }), "");
  TGelFrame unbound;
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)unbound.PictureType(); }), "Property has no data.");
}

}  // namespace
}  // namespace xls::test
