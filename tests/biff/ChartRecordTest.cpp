// The record tree of charts: the default tables as trees, editing, reading
// and writing substreams (BEGIN and END where they were, fonts by
// reference, GELFRAME split as read), and damaged charts kept raw with a
// warning while the workbook reads on.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "XLSWriteTestSupport.h"
#include "platform/FileUtils.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/ChartRecord.h"
#include "workbook/biff/chart/SheetCharts.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls::test {
namespace {

// The ids of a tree in stream order, BEGIN and END included.
void Flatten(const TChartRecord& ARecord, std::vector<uint16_t>& AIds) {
  // The start record itself is left out. BEGIN and END are no children in the tree; they are put
  // back here around a record that has children. A record with an empty block therefore looks the
  // same as one without a block, and only a comparison of the written bytes can tell them apart.
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    const TChartRecord& child = ARecord.GetItems(i);
    AIds.push_back(child.RecId());
    if (child.Count() > 0) {
      AIds.push_back(kRecBEGIN);
      Flatten(child, AIds);
      AIds.push_back(kRecEND);
    }
  }
}

std::vector<uint16_t> Ids(const TChartRecord& ARecord) {
  std::vector<uint16_t> ids;
  Flatten(ARecord, ids);
  return ids;
}

// Takes one level only, so a test can check which records are siblings, where Ids would run the
// levels together.
std::vector<uint16_t> ChildIds(const TChartRecord& ARecord) {
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < ARecord.Count(); ++i) ids.push_back(ARecord.GetItems(i).RecId());
  return ids;
}

// ARoot is not const because Write may change the tree: an update event set on a record fires
// during the write and can rebuild that record's body.
std::string Written(TChartRecord& ARoot, const TBIFFFontNumbers& AFonts) {
  TXLSStream s;
  s.OpenRawMemStreamWrite();
  ARoot.Write(s, AFonts);
  return std::string(s.Memory());
}

// Raises EChartRecordError on a chart the tree cannot hold; the damaged charts test relies on that
// passing through. AFonts must come from a workbook that has the fonts named by the FONTX and FBI
// records in ABytes.
void ReadInto(TChartRecord& ARoot, const std::string& ABytes, const TBIFFFontNumbers& AFonts) {
  TXLSStream s;
  s.OpenRawMemStreamRead(ABytes);
  ARoot.Read(s, AFonts);
}

// The first child with the id, depth first.
const TChartRecord* Find(const TChartRecord& ARecord, uint16_t AId) {
  for (int32_t i = 0; i < ARecord.Count(); ++i) {
    const TChartRecord& child = ARecord.GetItems(i);
    // A child is compared before its own children are searched, so the result is the first match
    // in stream order. ARecord itself is not compared, and nullptr means that no record below it
    // has the id.
    if (child.RecId() == AId) return &child;
    if (const TChartRecord* deeper = Find(child, AId)) return deeper;
  }
  return nullptr;
}

// Sixteen bytes. The second word, 0x0020, is the substream type that ChartOfStream looks for.
const std::string kChartBOF = TRecordBytes().W16(0x0600).W16(0x0020).W16(0x0DBB).W16(0x07CC).W32(0).W32(6).Bytes;

// A chart substream: BOF, then ABody, then EOF.
std::string Substream(const std::string& ABody) {
  return TStreamBuilder().Rec(kRecBOF, kChartBOF).Bytes + ABody + TStreamBuilder().EOF_().Bytes;
}

// A workbook with six fonts (file indexes 0-3, 5, 6), a worksheet with one
// number and a chart sheet whose substream is ABody between its BOF and EOF.
std::string ChartBook(const std::string& ABody) {
  TStreamBuilder s;
  s.BOF(0x0005);
  // The heights run from 200 to 300 twips in steps of 20, so a font can be recognised by its size.
  // File index 4 is skipped, which gives the sixth record (i = 5, 300 twips) the index 6.
  for (int32_t i = 0; i < 6; ++i)
    s.Rec(0x0031, TRecordBytes().W16(200 + 20 * i).W16(0).W16(0x7FFF).W16(400).W16(0).W8(0).W8(0).W8(0).W8(0).Str8("Arial"));
  // The substreams below follow in the order of these two entries: first the worksheet, then the
  // chart sheet (type 2).
  s.BoundSheet("Data").BoundSheet("Graph", 0, 2).EOF_();
  s.BOF(0x0010).Rec(0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(4.5)).EOF_();
  s.Bytes += Substream(ABody);
  return s.Bytes;
}

std::vector<std::string> WarningsOf(TReadWorkbook& AWb, int32_t ACode) {
  std::vector<std::string> warnings;
  const TStringList* list = AWb.Errors.ErrorList();
  // The list may be null, hence the test in the loop condition. Objects(i) holds the code of the
  // message whose text is Strings(i).
  for (int32_t i = 0; list && i < list->Count(); ++i)
    if (list->Objects(i) == ACode) warnings.push_back(U8(list->Strings(i)));
  return warnings;
}

// The chart substream of a written workbook stream: from the BOF of type
// 0x20 to the EOF that closes it.
std::string ChartOfStream(const std::string& AStream) {
  size_t at = 0, start = std::string::npos;
  int32_t depth = 0;
  while (at + 4 <= AStream.size()) {
    const uint16_t id = Word(AStream, at), length = Word(AStream, at + 2);
    // A record has a header of 4 bytes, id and length, so its body starts at at + 4 and the type
    // word of a BOF, after the version word, at at + 6. Only the first chart BOF sets start; later
    // ones count as nested.
    if (id == kRecBOF && start == std::string::npos && length >= 4 && Word(AStream, at + 6) == 0x0020) start = at;
    // Runs after start is set, so the chart's own BOF already counts as 1. With a substream inside
    // the chart the depth goes 1, 2, 1, 0, and the inner EOF does not end the result too early.
    if (start != std::string::npos) depth += id == kRecBOF ? 1 : id == kRecEOF ? -1 : 0;
    at += 4 + length;
    if (start != std::string::npos && depth == 0) return AStream.substr(start, at - start);
  }
  return "";
}

std::string WriteToFile(TReadWorkbook& AWb, const std::string& AName) {
  const std::filesystem::path file = MakeTempDir("chart-record") / AName;
  AWb.XLS->SetFilename(PathToText(file));
  AWb.XLS->Write();
  return WorkbookStreamOf(file);
}

// The length in the header is given apart from the bytes that follow, so that a test can announce
// more than there is, such as 60 bytes with 10 present.
std::string Gel(const std::string& AOptTail, uint32_t AOptLength) {
  // An OPT record header (version 3, instance 1) and its property bytes.
  return TRecordBytes().W16(0x0013).W16(0xF00B).W32(AOptLength).Bytes + AOptTail;
}

// ---- Default tables ------------------------------------------------------------------------------

TEST(ChartRecord, FullDefaultChartLoadsAsATree) {
  TReadWorkbook wb;
  TXc12Fonts& fonts = wb.XLS->Fonts();
  const int32_t fontsBefore = fonts.Count();
  auto root = TChartRecord::CreateRoot(nullptr);
  // Also adds fonts to the list passed in, so the fonts are counted before this call and the new
  // ones start at index fontsBefore.
  root->ReadDefaultRecords(drdAll, fonts);

  EXPECT_EQ(ChildIds(*root), (std::vector<uint16_t>{0x0809, 0x0014, 0x0015, 0x0083, 0x0084, 0x00A1, 0x0033, 0x1060,
                                                    0x1060, 0x0012, 0x1001, 0x1002, 0x1065, 0x1065, 0x1065, 0x000A}));
  // The 83 rows, with the legend table in place of its row.
  std::vector<uint16_t> rows;
  // The table holds BEGIN and END as rows of their own, so it can be compared with Ids directly.
  // The kDefaultLegend row is a placeholder rather than a record, and the rows of the legend table
  // are expected where it stands.
  for (const TDefaultRecord& r : DefaultRecords(drdAll)) {
    if (r.Id != kDefaultLegend) {
      rows.push_back(r.Id);
      continue;
    }
    for (const TDefaultRecord& l : DefaultRecords(drdLegend)) rows.push_back(l.Id);
  }
  EXPECT_EQ(DefaultRecords(drdAll).size(), 83u);
  EXPECT_EQ(Ids(*root), rows);
  // An assertion that stops the test, because the checks below read the items at fontsBefore and
  // fontsBefore + 1.
  ASSERT_EQ(fonts.Count(), fontsBefore + 2);
  EXPECT_TRUE(fonts.Items(fontsBefore)->Locked());

  const TChartRecord* legend = Find(*root, kRecLEGEND);
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(ChildIds(*legend), (std::vector<uint16_t>{0x104F, 0x1025}));
  EXPECT_EQ(ChildIds(legend->GetItems(1)), (std::vector<uint16_t>{0x104F, 0x1051}));

  // Both default texts refer to the fonts of the FBI records, and are
  // written with the index the writer gives those fonts.
  const TChartRecord& fbiA = root->GetItems(7);
  const TChartRecord& fbiB = root->GetItems(8);
  EXPECT_EQ(fbiA.Font(), fonts.Items(fontsBefore));
  EXPECT_EQ(fbiB.Font(), fonts.Items(fontsBefore + 1));
  // Made after the default records have added their two fonts, which the numbering has to cover.
  const TBIFFFontNumbers numbers(*wb.XLS);
  const std::vector<std::pair<uint16_t, std::string>> written = Records(Written(*root, numbers));
  std::vector<uint16_t> fontx, fbi;
  // The font index is the first word of a FONTX body and the fifth word, at byte 8, of an FBI
  // body. Both lists are in stream order, so their equality also shows that the first text uses
  // the first FBI font and the second text the second.
  for (const auto& [id, body] : written) {
    if (id == kRecFONTX) fontx.push_back(Word(body, 0));
    if (id == kRecFBI) fbi.push_back(Word(body, 8));
  }
  EXPECT_EQ(fbi, (std::vector<uint16_t>{numbers.FileIndex(fbiA.Font()), numbers.FileIndex(fbiB.Font())}));
  EXPECT_EQ(fontx, fbi);
}

TEST(ChartRecord, PartialTablesLoadUnderTheirRecord) {
  const std::vector<uint16_t> legendRows = {0x1022, 0x1015, kRecBEGIN, 0x104F, 0x1025, kRecBEGIN,
                                            0x104F, 0x1051, kRecEND,   kRecEND};
  const std::vector<uint16_t> dataformat = {0x1006, kRecBEGIN, 0x105F, 0x1007, 0x100A, 0x100B, 0x1009, kRecEND};
  // Builds an expected list: the style record, the legend rows and, for some styles, the rows of
  // the data format.
  const auto with = [](uint16_t AFirst, const std::vector<uint16_t>& ATail, const std::vector<uint16_t>& AMore = {}) {
    std::vector<uint16_t> ids{AFirst};
    ids.insert(ids.end(), ATail.begin(), ATail.end());
    ids.insert(ids.end(), AMore.begin(), AMore.end());
    return ids;
  };
  const struct {
    TDefaultRecordData Data;
    std::vector<uint16_t> Ids;
  } cases[] = {
      {drdSerie, {0x1051, 0x1051, 0x1051, 0x1051, 0x1006, kRecBEGIN, 0x105F, kRecEND, 0x1045}},
      {drdDataformat, {0x105F, 0x1007, 0x100A, 0x100B, 0x1009}},
      // Without a record to nest under, the legend's rows land in place.
      {drdLegend, {0x104F, 0x1025, kRecBEGIN, 0x104F, 0x1051, kRecEND}},
      {drdStyleArea, with(0x101A, legendRows, dataformat)},
      {drdStyleBarColumn, with(0x1017, legendRows)},
      {drdStyleLine, with(0x1018, legendRows)},
      {drdStylePie, with(0x1019, legendRows)},
      {drdStyleRadar, with(0x103E, legendRows, dataformat)},
      {drdStyleScatter, with(0x101B, legendRows, dataformat)},
      {drdStyleSurface, with(0x103F, legendRows, dataformat)},
  };
  TReadWorkbook wb;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Data));
    auto root = TChartRecord::CreateRoot(nullptr);
    // Position -1 appends. The record serves only as a parent to load under, and a new one is made
    // for each table so that rows of earlier cases do not mix in.
    TChartRecord& owner = root->InsertRecord(-1, 0x1003, 12, false);
    const int32_t fonts = wb.XLS->Fonts().Count();
    owner.ReadDefaultRecords(c.Data, wb.XLS->Fonts());
    EXPECT_EQ(Ids(owner), c.Ids);
    // The workbook is shared by all cases, so the count is taken anew in each pass. Unlike drdAll,
    // these tables must add no fonts.
    EXPECT_EQ(wb.XLS->Fonts().Count(), fonts);
  }
  // The bodies come from the table as they stand.
  auto root = TChartRecord::CreateRoot(nullptr);
  root->ReadDefaultRecords(drdStyleBarColumn, wb.XLS->Fonts());
  EXPECT_EQ(root->GetItems(0).Data(), (std::vector<uint8_t>{0x00, 0x00, 0x96, 0x00, 0x01, 0x00}));
}

// ---- Editing -------------------------------------------------------------------------------------

class TTestOwner : public TChartRecordOwner {
public:
  // The tests need an owner only to compare its address, so there is no drawing to return.
  TEscherDrawing* ChartDrawing() const override { return nullptr; }
};

TEST(ChartRecord, EditingChildren) {
  TTestOwner owner;
  auto root = TChartRecord::CreateRoot(&owner);
  TChartRecord& chart = root->InsertRecord(-1, kRecCHART, 16, false);
  TChartRecord& series = chart.InsertRecord(-1, kRecSERIES, 12, false);
  // Inserted at position 0, before the series. The reference to the series is used again below, so
  // a record has to keep its address when siblings are inserted. The last argument, true, asks for
  // a TChartRecordUpdate, as the next check shows.
  TChartRecord& frame = chart.InsertRecord(0, 0x1032, 4, true);
  EXPECT_NE(dynamic_cast<TChartRecordUpdate*>(&frame), nullptr);
  EXPECT_EQ(ChildIds(chart), (std::vector<uint16_t>{0x1032, kRecSERIES}));
  TChartRecord& text = series.InsertRecord(-1, kRecSERIESTEXT, 3, false);
  EXPECT_EQ(text.Root(), root.get());
  EXPECT_EQ(text.Owner(), &owner);
  EXPECT_EQ(text.Parent(), &series);
  // FindRecord gives the index among the direct children, or -1. FindRecordChilds also searches
  // deeper, so the chart finds the SERIESTEXT below its series, but it does not count the record
  // it is called on.
  EXPECT_EQ(chart.FindRecord(kRecSERIES), 1);
  EXPECT_EQ(chart.FindRecord(kRecLEGEND), -1);
  EXPECT_TRUE(chart.FindRecordChilds(kRecSERIESTEXT));
  EXPECT_FALSE(series.FindRecordChilds(kRecSERIES));
  // The chart has two children, so 2 is the first index out of range. InsertRecord takes -1 for
  // the end but raises on a position beyond the list.
  EXPECT_THROW(chart.GetItems(2), EListError);
  EXPECT_THROW(chart.InsertRecord(5, kRecTEXT, 0, false), EListError);

  // Removing an id that is not there changes nothing.
  EXPECT_FALSE(chart.RemoveRecord(kRecLEGEND));
  EXPECT_EQ(ChildIds(chart), (std::vector<uint16_t>{0x1032, kRecSERIES}));
  EXPECT_TRUE(chart.RemoveRecord(0x1032));
  EXPECT_EQ(ChildIds(chart), (std::vector<uint16_t>{kRecSERIES}));

  text.Data() = {0, 0, 0};
  // Resize takes a change in size, not a new size: 3 + 5 gives 8 bytes, the added ones zero, and 8
  // - 6 gives 2. Then -3 would make the size negative, and 9000 would make 9002 bytes, more than
  // the 8224 that a BIFF8 record body can hold; both raise.
  text.Resize(5);
  EXPECT_EQ(text.Data(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0}));
  text.Resize(-6);
  EXPECT_EQ(text.Length(), 2u);
  EXPECT_THROW(text.Resize(-3), EXLSException);
  EXPECT_THROW(text.Resize(9000), EXLSException);

  // The copy takes the owner passed to Clone, here none, and not the owner of the source.
  const std::unique_ptr<TChartRecord> copy = root->Clone(nullptr);
  EXPECT_EQ(Ids(*copy), Ids(*root));
  EXPECT_EQ(copy->Owner(), nullptr);
}

// ---- Reading and writing substreams --------------------------------------------------------------

TEST(ChartRecord, SubstreamComesBackAsItWasRead) {
  TReadWorkbook wb;
  wb.ReadBytes(CompoundOf(ChartBook("")));
  const TBIFFFontNumbers fonts(*wb.XLS);
  // 20 000 bytes of fill properties, split as a writer may split them.
  std::string opt(20000 - 8, '\0');
  // The pattern repeats every 256 bytes, and neither 8224 nor 8000 is a multiple of 256, so pieces
  // that are lost, swapped or joined at the wrong place change the data.
  for (size_t i = 0; i < opt.size(); ++i) opt[i] = static_cast<char>(i * 13);
  const std::string gel = Gel(opt, static_cast<uint32_t>(opt.size()));
  TStreamBuilder s;
  // The GELFRAME is cut into 8224, 8000 and 3776 bytes. The middle piece is shorter than a record
  // may be, so the same bytes come out only if the sizes read are remembered; splitting anew at
  // 8224 would move the second cut.
  s.Rec(kRecBOF, kChartBOF)
      .Rec(kRecFBI, TRecordBytes().W16(0x1680).W16(0x1100).W16(0xC8).W16(0).W16(5))
      .Rec(0x0012, TRecordBytes().W16(0))
      .Rec(kRecCHART, std::string(16, '\x01'))
      .Rec(kRecBEGIN)
      .Rec(0x1032, TRecordBytes().W16(0).W16(2))
      .Rec(kRecBEGIN)  // an empty block stays one
      .Rec(kRecEND)
      .Rec(kRecDEFAULTTEXT, TRecordBytes().W16(2))
      .Rec(kRecTEXT, std::string(32, '\x02'))
      .Rec(kRecBEGIN)
      .Rec(kRecFONTX, TRecordBytes().W16(5))  // the FBI's font
      .Rec(kRecFONTX, TRecordBytes().W16(6))  // a font of the workbook
      .Rec(kRecEND)
      .Rec(kRecCHARTFORMAT, std::string(20, '\0'))
      .Rec(kRecBEGIN)
      .Rec(0x101B, TRecordBytes().W16(0xFFFF).W16(0xFFFF).W16(0xFFFF))  // SCATTER: a bubble size out of all range
      .Rec(kRecEND)
      .Rec(kRecGELFRAME, gel.substr(0, 8224))
      .Rec(kRecCONTINUE, gel.substr(8224, 8000))
      .Rec(kRecCONTINUE, gel.substr(16224))
      .Rec(kRecEND)
      .EOF_();
  auto root = TChartRecord::CreateRoot(nullptr);
  ReadInto(*root, s.Bytes, fonts);
  // BEGIN, END and CONTINUE do not show up as records: blocks become levels of the tree, and the
  // two CONTINUE bodies join the GELFRAME before them.
  EXPECT_EQ(ChildIds(*root), (std::vector<uint16_t>{kRecBOF, kRecFBI, 0x0012, kRecCHART, kRecEOF}));
  const TChartRecord& chart = root->GetItems(3);
  EXPECT_EQ(ChildIds(chart), (std::vector<uint16_t>{0x1032, kRecDEFAULTTEXT, kRecTEXT, kRecCHARTFORMAT, kRecGELFRAME}));
  const TChartRecord& text = chart.GetItems(2);
  EXPECT_EQ(text.GetItems(0).Font(), fonts.ModelFont(5));
  EXPECT_EQ(text.GetItems(0).Font(), root->GetItems(1).Font());
  EXPECT_EQ(text.GetItems(1).Font(), fonts.ModelFont(6));
  // The index is taken out of the body and replaced by the reference to the font, so a FONTX has
  // no data left in the tree. The index is put in again when the record is written.
  EXPECT_EQ(text.GetItems(0).Length(), 0u);
  EXPECT_TRUE(root->GetItems(1).Font()->Locked());
  // One GELFRAME record, written split as read.
  TChartRecord& gelframe = chart.GetItems(4);
  EXPECT_EQ(gelframe.Data(), std::vector<uint8_t>(gel.begin(), gel.end()));
  EXPECT_NE(dynamic_cast<TChartRecordUpdate*>(&gelframe), nullptr);
  // This covers what the tree checks above cannot see: the empty block after the first 0x1032, the
  // odd values in record 0x101B and the sizes of the GELFRAME pieces.
  EXPECT_EQ(Written(*root, fonts), s.Bytes);

  // A GELFRAME rebuilt by its owner just before it is written goes out in
  // records of 8224 bytes.
  int32_t fired = 0;
  // The handler grows the body from 20000 to 24000 bytes and has to correct the length in the OPT
  // header, which starts at byte 4. It becomes 23992, or 0x5DB8, so byte 4 gets 0xB8 and byte 5
  // gets 0x5D; the two upper bytes stay zero.
  static_cast<TChartRecordUpdate&>(gelframe).SetUpdateEvent([&fired](TChartRecordUpdate& ARecord) {
    ++fired;
    ARecord.Data().resize(ARecord.Data().size() + 4000, 0);
    ARecord.Data()[4] = static_cast<uint8_t>((ARecord.Data().size() - 8) & 0xFF);
    ARecord.Data()[5] = static_cast<uint8_t>((ARecord.Data().size() - 8) >> 8);
  });
  std::vector<std::pair<uint16_t, size_t>> pieces;
  // The sizes remembered from reading add up to 20000 and no longer fit the new body, so the cuts
  // are made afresh: 8224 + 8224 + 7552 = 24000.
  for (const auto& [id, body] : Records(Written(*root, fonts)))
    if (id == kRecGELFRAME || id == kRecCONTINUE) pieces.emplace_back(id, body.size());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(pieces, (std::vector<std::pair<uint16_t, size_t>>{
                        {kRecGELFRAME, 8224}, {kRecCONTINUE, 8224}, {kRecCONTINUE, 24000 - 2 * 8224}}));
}

// Faults the tree cannot hold: the read raises, and a workbook keeps such a
// chart raw with a warning, writes it back byte for byte and reads on.
TEST(ChartRecord, DamagedChartsStayRawWithAWarning) {
  const auto fbi = [](uint16_t AFont) { return TRecordBytes().W16(0x1680).W16(0x1100).W16(0xC8).W16(0).W16(AFont).Bytes; };
  const std::string chart = TStreamBuilder().Rec(kRecCHART, std::string(16, '\0')).Bytes;
  const std::string frame = TStreamBuilder().Rec(0x1032, TRecordBytes().W16(0).W16(2)).Bytes;
  std::string deep = chart;
  // None of the 200 blocks is closed, yet the expected message is about depth: the limit of 64
  // levels is passed long before the EOF could show the missing ENDs.
  for (int32_t i = 0; i < 200; ++i) deep += TStreamBuilder().Rec(kRecBEGIN).Rec(0x1032, std::string(4, '\0')).Bytes;
  std::string many = chart + TStreamBuilder().Rec(kRecBEGIN).Bytes;
  // The block is closed properly below, so the number of records is the one fault in this chart.
  for (int32_t i = 0; i < 100000; ++i) many += TStreamBuilder().Rec(0x1051, std::string(8, '\0')).Bytes;
  many += TStreamBuilder().Rec(kRecEND).Bytes;
  const struct {
    const char* What;
    std::string Body;
    const char* Message;
  } cases[] = {
      {"END missing", chart + TStreamBuilder().Rec(kRecBEGIN).Bytes + frame, "EOF inside 1 BEGIN .. END levels"},
      {"an END too many", chart + TStreamBuilder().Rec(kRecEND).Bytes, "END without BEGIN"},
      {"BEGIN first in its level", chart + TStreamBuilder().Rec(kRecBEGIN).Rec(kRecBEGIN).Rec(kRecEND).Rec(kRecEND).Bytes,
       "BEGIN without a record before it"},
      {"two blocks for one record",
       chart + TStreamBuilder().Rec(kRecBEGIN).Rec(kRecEND).Rec(kRecBEGIN).Rec(kRecEND).Bytes,
       "A second BEGIN for record 1002"},
      {"DEFAULTTEXT without TEXT", chart + TStreamBuilder().Rec(kRecBEGIN).Rec(kRecDEFAULTTEXT, TRecordBytes().W16(2)).Rec(kRecEND).Bytes,
       "DEFAULTTEXT is not followed by TEXT"},
      {"CHARTFORMAT without children", chart + TStreamBuilder().Rec(kRecBEGIN).Rec(kRecCHARTFORMAT, std::string(20, '\0')).Rec(kRecEND).Bytes,
       "CHARTFORMAT without the records of its chart style"},
      {"GELFRAME without OPT", TStreamBuilder().Rec(kRecGELFRAME, TRecordBytes().W16(0).W16(0xF00D).W32(0)).Bytes,
       "GELFRAME: the first Escher record is not OPT"},
      {"GELFRAME cut short", TStreamBuilder().Rec(kRecGELFRAME, Gel(std::string(10, '\0'), 60)).Bytes,
       "GELFRAME: the Escher record at byte 0 runs past the body"},
      {"FONTX naming no font", TStreamBuilder().Rec(kRecFONTX, TRecordBytes().W16(4)).Bytes,
       "FONTX names font 4, which the workbook does not have"},
      {"FBI naming no font", TStreamBuilder().Rec(kRecFBI, fbi(40)).Bytes,
       "FBI names font 40, which the workbook does not have"},
      {"FONTX of 3 bytes", TStreamBuilder().Rec(kRecFONTX, TRecordBytes().W16(1).W8(0)).Bytes, "FONTX of 3 bytes"},
      {"SERIESTEXT beyond its count", TStreamBuilder().Rec(kRecSERIESTEXT, TRecordBytes().W16(0).W8(255).W8(1).Raw(std::string(600, 'a'))).Bytes,
       "SERIESTEXT: a text of 255 characters in a body of 604 bytes"},
      {"a substream inside", TStreamBuilder().Rec(kRecBOF, kChartBOF).EOF_().Bytes,
       "A substream (BOF 0809) inside the chart"},
      {"nested 200 deep", deep, "Chart records nested deeper than 64 levels"},
      {"100,000 records", many, "The chart substream holds more than 65536 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The tree's own read.
    TReadWorkbook plain;
    plain.ReadBytes(CompoundOf(ChartBook("")));
    auto root = TChartRecord::CreateRoot(nullptr);
    try {
      // The root is read without a workbook around it, so the error reaches the test. Its text
      // must equal Message exactly, while the warning further down only has to contain it.
      ReadInto(*root, Substream(c.Body), TBIFFFontNumbers(*plain.XLS));
      ADD_FAILURE() << "read without error";
    } catch (const EChartRecordError& e) {
      EXPECT_EQ(e.what(), std::string(c.Message));
    }
    // A workbook with that chart sheet.
    TReadWorkbook wb;
    // Must come before ReadBytes, because the warning about the chart is raised during the read.
    wb.Errors.SetSaveToList(true);
    wb.ReadBytes(CompoundOf(ChartBook(c.Body)));
    EXPECT_EQ(wb.Cells().GetFloat(0, 0), 4.5);
    ASSERT_EQ(wb.XLS->SheetCharts().Count(), 1);
    // A chart sheet kept raw is still counted as a chart, but it has no record tree.
    EXPECT_EQ(wb.XLS->SheetCharts().Items(0).Record(), nullptr);
    const std::vector<std::string> warnings = WarningsOf(wb, kWarnChartKeptRaw);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Chart sheet \"Graph\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.Message), std::string::npos) << warnings[0];
    // ChartOfStream counts BOF and EOF but not BEGIN and END, so it finds the end of the chart
    // even where the blocks do not match.
    EXPECT_EQ(ChartOfStream(WriteToFile(wb, "damaged.xls")), Substream(c.Body));
  }
}

// Font references follow the numbering of the workbook's fonts (index 4
// names none), and a chart whose fonts did not change is written as read.
TEST(ChartRecord, ChartSheetsKeepTheirFontsThroughAWorkbook) {
  const std::string body =
      TStreamBuilder()
          .Rec(kRecFBI, TRecordBytes().W16(0x1680).W16(0x1100).W16(0xC8).W16(0).W16(6))
          .Rec(kRecFBI, TRecordBytes().W16(0x1680).W16(0x1100).W16(0xC8).W16(0).W16(0))
          .Rec(kRecCHART, std::string(16, '\0'))
          .Rec(kRecBEGIN)
          .Rec(kRecDEFAULTTEXT, TRecordBytes().W16(2))
          .Rec(kRecTEXT, std::string(32, '\0'))
          .Rec(kRecBEGIN)
          .Rec(kRecFONTX, TRecordBytes().W16(6))
          .Rec(kRecEND)
          .Rec(kRecTEXT, std::string(32, '\0'))
          .Rec(kRecBEGIN)
          .Rec(kRecFONTX, TRecordBytes().W16(3))
          .Rec(kRecEND)
          .Rec(kRecEND)
          .Bytes;
  TReadWorkbook wb;
  wb.Errors.SetSaveToList(true);
  wb.ReadBytes(CompoundOf(ChartBook(body)));
  EXPECT_TRUE(WarningsOf(wb, kWarnChartKeptRaw).empty());
  ASSERT_EQ(wb.XLS->SheetCharts().Count(), 1);
  const TChartRecord* root = wb.XLS->SheetCharts().Items(0).Record();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(wb.XLS->SheetCharts().Items(0).RawRecords().Count(), 0);
  const TBIFFFontNumbers fonts(*wb.XLS);
  // Item 0 is the BOF, so item 1 is the first FBI, which names file index 6.
  EXPECT_EQ(root->GetItems(1).Font(), fonts.ModelFont(6));
  EXPECT_EQ(root->GetItems(1).Font()->Size(), 15);  // the sixth FONT record: 300 twips
  // Depth first, this is the FONTX of the first TEXT, with index 6, and not the later one that
  // names font 3. It must share the font object of the FBI rather than hold an equal copy.
  const TChartRecord* fontx = Find(*root, kRecFONTX);
  ASSERT_NE(fontx, nullptr);
  EXPECT_EQ(fontx->Font(), root->GetItems(1).Font());
  EXPECT_EQ(ChartOfStream(WriteToFile(wb, "fonts.xls")), Substream(body));
}

// A BIFF5 workbook's charts cannot go into a BIFF8 file: the save says so.
TEST(ChartRecord, ChartsOfABIFF5BookLeftOutOfABIFF8SaveAreWarnedOf) {
  TStreamBuilder s;
  s.BOF(0x0005, false);
  for (const auto& [name, type] : {std::pair{"Data", 0}, std::pair{"Graph", 2}}) {
    TRecordBytes b;
    // A BIFF5 sheet name is a length byte followed directly by the characters, without the option
    // byte that BIFF8 puts between them.
    b.W32(0).W8(0).W8(static_cast<uint32_t>(type)).W8(static_cast<uint32_t>(std::strlen(name))).Raw(name);
    s.Rec(0x0085, b);
  }
  s.EOF_();
  // Used twice below: once inside the worksheet, after its OBJ record and before its EOF, as an
  // embedded chart, and once after the worksheet as the substream of the chart sheet.
  const std::string chart5 = TStreamBuilder().BOF(0x0020, false).Rec(kRecCHART, std::string(16, '\0')).EOF_().Bytes;
  s.BOF(0x0010, false).Rec(0x0203, TRecordBytes().W16(0).W16(0).W16(15).Double(1)).Rec(kRecOBJ, std::string(30, '\0'));
  s.Bytes += chart5;
  s.EOF_();
  s.Bytes += chart5;
  TReadWorkbook wb;
  wb.Errors.SetSaveToList(true);
  // A BIFF5 workbook is stored in a stream named "Book", while BIFF8 uses "Workbook".
  wb.ReadBytes(CompoundOf(s.Bytes, u"Book"));
  // The chart inside the worksheet is not counted here; it shows up again only in the second
  // warning.
  ASSERT_EQ(wb.XLS->SheetCharts().Count(), 1);
  EXPECT_EQ(wb.XLS->SheetCharts().Items(0).Record(), nullptr);  // kept raw
  const std::string written = WriteToFile(wb, "biff5.xls");
  // An empty result means that no chart BOF is found anywhere in the written stream, neither as a
  // chart sheet nor inside the worksheet.
  EXPECT_EQ(ChartOfStream(written), "");
  const std::vector<std::string> warnings = WarningsOf(wb, kWarnChartsDropped);
  // One warning for each place that loses charts, the chart sheet first although the worksheet
  // comes before it in the workbook.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("Chart sheet \"Graph\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Sheet \"Data\": its charts"), std::string::npos) << warnings[1];
}

}  // namespace
}  // namespace xls::test
