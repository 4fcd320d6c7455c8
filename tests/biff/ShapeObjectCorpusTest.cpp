// Shape objects of the corpus workbooks: every OBJ record of a control, a
// note, a text shape or a chart is taken over by its object (sub-records,
// then the text records or the chart substream that follow it) and written
// again; the bytes must be those of the file.

#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "ShapeObjectTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/ShapeObject.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {
namespace {

constexpr uint16_t kFBTClientTextbox = 0xF00D;

uint16_t WordAt(std::string_view ABytes, size_t AOffset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ABytes[AOffset]) |
                               (static_cast<uint8_t>(ABytes[AOffset + 1]) << 8));
}

// Whether the record at AOffset is an MSODRAWING holding only a ClientTextbox
// record: the text of the shape whose OBJ came before it follows.
bool TextFollows(std::string_view ABytes, size_t AOffset) {
  return AOffset + 12 <= ABytes.size() && WordAt(ABytes, AOffset) == kRecMSODRAWING &&
         WordAt(ABytes, AOffset + 2) == 8 && WordAt(ABytes, AOffset + 6) == kFBTClientTextbox;
}

TEST(ShapeObjectCorpus, ObjectsWriteBackTheirRecords) {
  XLS_REQUIRE_CORPUS();
  std::map<uint16_t, int> compared;
  int regeneratedTexts = 0;
  for (const auto& f : test::Catalogue({"xls-biff8"})) {
    if (!f.Password.empty()) continue;
    SCOPED_TRACE(f.Path);
    TXLSStream s;
    try {
      if (s.OpenStorageRead(test::CorpusDir() / f.Path) != xvExcel97) continue;
    } catch (const EXLSException&) {
      continue;  // containers that do not open are the stream tests' matter
    }
    const std::string_view bytes = s.Memory();
    TBIFFHeader h;
    std::vector<uint8_t> body;
    for (;;) {
      const int64_t start = s.Pos();
      if (s.ReadHeader(h) < 4 || start + 4 + h.Length > static_cast<int64_t>(bytes.size())) break;
      body.resize(h.Length);
      if (h.Length > 0) s.Read(body.data(), h.Length);
      if (h.RecID == kRecFILEPASS) break;  // encrypted bodies
      if (h.RecID != kRecOBJ || h.Length < 6) continue;
      const uint16_t ot = static_cast<uint16_t>(body[4] | (body[5] << 8));
      const int64_t objEnd = s.Pos();
      const bool hasText = TextFollows(bytes, static_cast<size_t>(objEnd));
      auto object = CreateShapeObject(ot, hasText, 0, {});
      if (!object) continue;
      SCOPED_TRACE(testing::Message() << "OBJ of type " << ot << " at offset " << start);
      try {
        TBaseRecordStorage obj;
        test::LoadOBJ(body, obj);
        const bool owns = object->ParseOBJ(obj);
        const bool reads = ot == kObjChart || (object->IsText() && hasText);
        if (reads) object->Read(s);
        if (!owns && !reads) continue;
        const int64_t from = owns ? start : objEnd;
        const std::string_view expected = bytes.substr(static_cast<size_t>(from), static_cast<size_t>(s.Pos() - from));
        const auto written = test::Written([&](TXLSStream& w) { object->Write(w); });
        const std::vector<uint8_t> want(expected.begin(), expected.end());
        if (written != want) {
          ADD_FAILURE() << "written differently";
          s.Seek(objEnd, 0);  // go on after the OBJ
          continue;
        }
        ++compared[ot];
        // A changed text is written as UTF-16 and reads back the same.
        if (auto* text = dynamic_cast<TShapeOutsideMsoBaseText*>(object.get()); text && reads) {
          text->SetText(text->Text());
          TShapeOutsideMsoBaseText back(0, mstTextBox);
          const auto regenerated = test::Written([&](TXLSStream& w) { text->Write(w); });
          const size_t objLen = owns ? 4 + (regenerated[2] | (regenerated[3] << 8)) : 0;
          TXLSStream r;
          test::OpenRead(r, {regenerated.begin() + static_cast<long>(objLen), regenerated.end()});
          back.Read(r);
          EXPECT_EQ(back.Text(), text->Text());
          EXPECT_EQ(back.TXORuns(), text->TXORuns());
          ++regeneratedTexts;
        }
      } catch (const EXLSException& e) {
        ADD_FAILURE() << e.what();
        s.Seek(objEnd, 0);
      }
    }
  }
  for (const auto& [ot, count] : compared) std::cout << "OBJ type " << ot << ": " << count << " written back\n";
  std::cout << regeneratedTexts << " texts regenerated\n";
  // The corpus has autofilter drop-downs, buttons, notes, text boxes and charts.
  for (uint16_t ot : {kObjDropDown, kObjButton, kObjNote, kObjText, kObjChart}) EXPECT_GT(compared[ot], 0) << ot;
}

}  // namespace
}  // namespace xls
