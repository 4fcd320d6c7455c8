// List boxes, drop-downs and scroll bars (their OBJ records read, kept and
// rebuilt), the chart substream kept after a chart's OBJ, and the object
// each OBJ type gets.

#include "workbook/biff/escher/ShapeObjectControls.h"

#include <gtest/gtest.h>

#include "ShapeObjectTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {
namespace {

using test::HexBytes;
using test::Cat;
using test::Hex;
using test::MessageOf;
using test::Rec;
using test::Written;

// An autofilter drop-down as files hold it (70 bytes): ftCmo (ot 20, grbit
// 0x2101), ftSbs, ftLbsData with its usual cb and four bytes after the
// drop-down words.
const char* const kAutoFilterOBJ =
    "15 00 12 00 14 00 01 00 01 21 00 00 00 00 00 00 00 00 00 00 00 00 "
    "0C 00 14 00 00 00 00 00 00 00 00 00 64 00 01 00 0A 00 00 00 10 00 01 00 "
    "13 00 EE 1F 00 00 00 00 04 00 01 03 00 00 02 00 08 00 00 00 00 00 00 00";

// A list box linked to C5 (row 4, column 2) listing A1:A10.
const char* const kListBoxOBJ =
    "15 00 12 00 12 00 03 00 11 20 00 00 00 00 00 00 00 00 00 00 00 00 "
    "0C 00 14 00 00 00 00 00 00 00 00 00 09 00 01 00 05 00 00 00 10 00 01 00 "
    "0E 00 0C 00 05 00 00 00 00 00 24 04 00 02 00 00 "
    "13 00 EE 1F 10 00 09 00 00 00 00 00 25 00 00 09 00 00 00 00 00 00 0A 00 00 00 00 00 00 00 00 00 00 00";

template <class T>
std::unique_ptr<T> Parsed(const char* AOBJ, uint16_t AObjId = 0) {
  auto control = std::make_unique<T>(AObjId);
  TBaseRecordStorage obj;
  test::LoadOBJ(HexBytes(AOBJ), obj);
  EXPECT_TRUE(control->ParseOBJ(obj));
  return control;
}

std::string WrittenHex(TShapeOutsideMso& AObject) {
  return Hex(Written([&](TXLSStream& s) { AObject.Write(s); }));
}

TEST(ShapeObjectControls, UnchangedListsAreWrittenAsRead) {
  const char* const cases[] = {
      kAutoFilterOBJ,
      // Drop-down of another file: ftCmo's reserved bytes are not zero.
      "15 00 12 00 14 00 0C 00 01 21 00 00 00 00 74 0C A8 01 00 00 00 00 "
      "0C 00 14 00 00 00 00 00 00 00 00 00 00 00 01 00 07 00 00 00 10 00 00 00 "
      "13 00 EE 1F 00 00 07 00 01 00 01 03 00 00 02 00 14 00 57 00 00 00 00 00",
      kListBoxOBJ,
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    auto control = HexBytes(c)[4] == kObjDropDown ? Parsed<TShapeControlComboBox>(c) : Parsed<TShapeControlListBox>(c);
    EXPECT_FALSE(control->Changed());
    EXPECT_EQ(WrittenHex(*control), Hex(Rec(kRecOBJ, HexBytes(c))));
  }
}

TEST(ShapeObjectControls, AutoFilterDropDownReadsAndRebuilds) {
  auto drop = Parsed<TShapeControlComboBox>(kAutoFilterOBJ);
  EXPECT_EQ(drop->ObjId(), 1);
  EXPECT_TRUE(drop->IsComboBox());
  EXPECT_TRUE(drop->IsAutoFilter());
  EXPECT_TRUE(drop->IsComboBoxAutoFilter());
  EXPECT_FALSE(drop->HasDestCell());
  EXPECT_FALSE(drop->HasSourceArea());
  EXPECT_EQ(drop->SelectedIndex(), 4);
  EXPECT_EQ(drop->LBS().Style(), 0x0301);
  EXPECT_EQ(drop->SBS().MaximumValue, 100);
  int32_t col = 0, row = 0, sheet = 0, col2 = 0, row2 = 0;
  EXPECT_EQ(MessageOf<EEscherError>([&] { drop->GetDestCell(col, row); }), "Unknown SBS formula.");
  EXPECT_EQ(MessageOf<EEscherError>([&] { drop->GetSourceArea(sheet, col, row, col2, row2); }),
            "No source area assigned");
  EXPECT_EQ(MessageOf<EEscherError>([&] { drop->SetIsAutoFilter(false); }),
            "An autofilter combo box can not be changed to a normal.");
  EXPECT_EQ(MessageOf<EEscherError>([&] { drop->SetDestCell(1, 1); }), "Unknown SBS formula.");
  TShapeOutsideMsoBaseText box(1, mstTextBox);
  EXPECT_EQ(MessageOf<EEscherError>([&] { drop->Assign(box); }), "TShapeControlListBox: Assign not implemented");

  // A change rebuilds the OBJ from the fields: the same bytes but the selection.
  drop->SetSelectedIndex(2);
  EXPECT_TRUE(drop->Changed());
  std::vector<uint8_t> expected = HexBytes(kAutoFilterOBJ);
  expected[54] = 2;
  EXPECT_EQ(WrittenHex(*drop), Hex(Rec(kRecOBJ, expected)));
}

TEST(ShapeObjectControls, ListBoxLinkAndSourceChanges) {
  auto list = Parsed<TShapeControlListBox>(kListBoxOBJ);
  EXPECT_FALSE(list->IsComboBox());
  int32_t sheet = 0, col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  list->GetDestCell(col1, row1);
  EXPECT_EQ(col1, 2);
  EXPECT_EQ(row1, 4);
  list->GetSourceArea(sheet, col1, row1, col2, row2);
  EXPECT_EQ(sheet, -1);
  EXPECT_EQ(std::vector<int32_t>({col1, row1, col2, row2}), std::vector<int32_t>({0, 0, 0, 9}));
  EXPECT_EQ(list->LBS().EntryCount(), 10);

  // The same cell and the same range change nothing.
  list->SetDestCell(2, 4);
  list->SetSourceArea(-1, 0, 0, 0, 9);
  EXPECT_FALSE(list->Changed());
  // Another column in the same row is a change.
  list->SetDestCell(5, 4);
  EXPECT_TRUE(list->Changed());
  list->GetDestCell(col1, row1);
  EXPECT_EQ(col1, 5);
  EXPECT_EQ(row1, 4);
  std::vector<uint8_t> expected = HexBytes(kListBoxOBJ);
  expected[59] = 5;  // the link's column
  expected.resize(expected.size() - 4);  // bytes after the list data are not rebuilt
  EXPECT_EQ(WrittenHex(*list), Hex(Rec(kRecOBJ, expected)));

  list->SetSourceArea(-1, 1, 2, 3, 4);
  list->GetSourceArea(sheet, col1, row1, col2, row2);
  EXPECT_EQ(std::vector<int32_t>({col1, row1, col2, row2}), std::vector<int32_t>({1, 2, 3, 4}));
  // A range on another sheet keeps its EXTERNSHEET index.
  list->SetSourceArea(2, 1, 2, 3, 4);
  list->GetSourceArea(sheet, col1, row1, col2, row2);
  EXPECT_EQ(std::vector<int32_t>({sheet, col1, row1, col2, row2}), std::vector<int32_t>({2, 1, 2, 3, 4}));
  EXPECT_EQ(list->GetSourceFmla().size(), 11u);
}

TEST(ShapeObjectControls, MacroNameNumberFollowsInsertedNames) {
  // A list box whose ftMacro refers to name 2.
  const std::string head = "15 00 12 00 12 00 03 00 11 20 00 00 00 00 00 00 00 00 00 00 00 00 04 00 0E 00 07 00 00 00 00 00 39 00 00 ";
  const std::string tail = " 00 00 00 00 13 00 EE 1F 00 00 02 00 00 00 00 00 00 00";
  auto list = Parsed<TShapeControlListBox>((head + "02" + tail).c_str());
  list->NameIndexChanged(3);
  EXPECT_FALSE(list->Changed());
  EXPECT_EQ(WrittenHex(*list), Hex(Rec(kRecOBJ, HexBytes(head + "05" + tail))));
}

TEST(ShapeObjectControls, NewListBoxAndDropDownLeaveOutWhatTheyHaveNot) {
  TShapeControlListBox list(5);
  EXPECT_TRUE(list.OwnsObjData());
  EXPECT_FALSE(list.HasDestCell());
  const std::string head = "15 00 12 00 12 00 05 00 11 20 00 00 00 00 00 00 00 00 00 00 00 00 "
                           "0C 00 14 00 00 00 00 00 00 00 00 00 04 00 01 00 05 00 00 00 10 00 01 00 ";
  EXPECT_EQ(WrittenHex(list), Hex(Rec(kRecOBJ, HexBytes(head + "13 00 EE 1F 00 00 0A 00 01 00 08 00 00 00"))));
  list.SetDestCell(2, 4);
  list.SetSourceArea(-1, 0, 0, 0, 9);
  EXPECT_EQ(WrittenHex(list),
            Hex(Rec(kRecOBJ, HexBytes(head + "0E 00 0C 00 05 00 00 00 00 00 24 04 00 02 00 00 "
                                          "13 00 EE 1F 10 00 09 00 00 00 00 00 25 00 00 09 00 00 00 00 00 00 "
                                          "0A 00 01 00 08 00 00 00"))));

  TShapeControlComboBox drop(6);
  EXPECT_FALSE(drop.IsAutoFilter());
  const std::string dropHead = "15 00 12 00 14 00 06 00 11 20 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "0C 00 14 00 00 00 00 00 00 00 00 00 04 00 01 00 05 00 00 00 10 00 01 00 ";
  EXPECT_EQ(WrittenHex(drop),
            Hex(Rec(kRecOBJ, HexBytes(dropHead + "13 00 EE 1F 00 00 0A 00 01 00 08 00 00 00 00 00 0A 00 00 00 00 00 00 00"))));
  drop.SetIsAutoFilter(true);
  EXPECT_TRUE(drop.IsAutoFilter());
  const auto bytes = Written([&](TXLSStream& s) { drop.Write(s); });
  ASSERT_EQ(bytes.size(), 74u);
  EXPECT_EQ(bytes[12], 0x01);  // grbit 0x2101
  EXPECT_EQ(bytes[13], 0x21);
}

TEST(ShapeObjectControls, MultipleSelectionListKeepsItsSelectionBytes) {
  // Style 0x10: one selection byte per entry (3) after the four words.
  const char* const multi =
      "15 00 12 00 12 00 03 00 11 20 00 00 00 00 00 00 00 00 00 00 00 00 "
      "13 00 EE 1F 00 00 03 00 00 00 10 00 00 00 01 00 01";
  auto list = Parsed<TShapeControlListBox>(multi);
  EXPECT_EQ(list->LBS().Size(true), 13);
  EXPECT_EQ(list->LBS().Size(false), 13);
  EXPECT_EQ(WrittenHex(*list), Hex(Rec(kRecOBJ, HexBytes(multi))));
  list->SetSelectedIndex(1);
  const auto bytes = Written([&](TXLSStream& s) { list->Write(s); });
  // ftSbs of the defaults comes in, the selection bytes stay.
  EXPECT_EQ(Hex({bytes.end() - 13, bytes.end()}), "00 00 03 00 01 00 10 00 00 00 01 00 01");
}

TEST(ShapeObjectControls, BrokenListDataRaisesNamedErrors) {
  const std::string cmo = "15 00 12 00 12 00 03 00 11 20 00 00 00 00 00 00 00 00 00 00 00 00 ";
  const struct {
    const char* Name;
    std::string OBJ;
    std::string Error;
  } cases[] = {
      {"list data cut short", cmo + "13 00 EE 1F 00 00 03 00", "List data (ftLbsData) shorter than it announces"},
      {"source formula beyond the data", cmo + "13 00 EE 1F 10 00 09 00 00 00 00 00 25 00",
       "List data (ftLbsData) shorter than it announces"},
      {"formula field shorter than its tokens", cmo + "13 00 EE 1F 02 00 09 00 00 00 00 00 25 00 00 09 00 00 00 00 00 00 0A 00 00 00 00 00 00 00",
       "List data (ftLbsData) formula longer than its field"},
      {"selection bytes missing", cmo + "13 00 EE 1F 00 00 03 00 00 00 10 00 00 00 01",
       "List data (ftLbsData) shorter than it announces"},
      {"short scroll data", cmo + "0C 00 04 00 00 00 00 00 13 00 EE 1F 00 00 00 00 00 00 00 00 00 00",
       "ftSbs shorter than 20 bytes"},
      {"foreign sub-record", cmo + "0A 00 02 00 00 00 13 00 EE 1F 00 00 00 00 00 00 00 00 00 00",
       "Unknown record 000A in OBJ LBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TShapeControlListBox list(1);
    TBaseRecordStorage obj;
    test::LoadOBJ(HexBytes(c.OBJ), obj);
    EXPECT_EQ(MessageOf<EEscherError>([&] { list.ParseOBJ(obj); }), c.Error);
  }
  // A source formula that is no area.
  auto list = Parsed<TShapeControlListBox>(
      (cmo + "13 00 EE 1F 0C 00 05 00 00 00 00 00 24 00 00 00 00 00 00 00 00 00 00 00 00 00").c_str());
  int32_t sheet = 0, col1 = 0, row1 = 0, col2 = 0, row2 = 0;
  EXPECT_EQ(MessageOf<EEscherError>([&] { list->GetSourceArea(sheet, col1, row1, col2, row2); }),
            "Unknown LBS formula.");
}

// Every OBJ cut short parses or raises a named error, and what parses
// writes an OBJ of the length it announces.
TEST(ShapeObjectControls, TruncatedOBJsNeverCrash) {
  const std::string list = kListBoxOBJ, drop = kAutoFilterOBJ;
  for (const std::string& full : {list, drop}) {
    const std::vector<uint8_t> bytes = HexBytes(full);
    for (size_t n = 0; n <= bytes.size(); ++n) {
      SCOPED_TRACE(n);
      TBaseRecordStorage obj;
      test::LoadOBJ({bytes.begin(), bytes.begin() + static_cast<long>(n)}, obj);
      for (bool combo : {false, true}) {
        TShapeControlListBox control(1, combo);
        try {
          control.ParseOBJ(obj);
        } catch (const EEscherError&) {
          continue;
        }
        control.SetSelectedIndex(7);  // rebuilt from the fields
        const auto written = Written([&](TXLSStream& s) { control.Write(s); });
        ASSERT_GE(written.size(), 4u);
        EXPECT_EQ(written.size(), 4u + (written[2] | (written[3] << 8)));
      }
    }
  }
}

TEST(ShapeObjectControls, ScrollBarKeepsItsSubRecords) {
  const char* const scroll =
      "15 00 12 00 11 00 02 00 11 60 00 00 00 00 00 00 00 00 00 00 00 00 "
      "0C 00 14 00 00 00 00 00 05 00 00 00 64 00 01 00 0A 00 00 00 10 00 01 00 "
      "0E 00 0C 00 05 00 00 00 00 00 24 04 00 02 00 00 "
      "00 00 00 00";
  auto bar = Parsed<TShapeControlScrollBar>(scroll);
  EXPECT_EQ(bar->ObjId(), 2);
  EXPECT_EQ(std::vector<int>({bar->Value(), bar->MinValue(), bar->MaxValue(), bar->IncChange(), bar->PageChange()}),
            std::vector<int>({5, 0, 100, 1, 10}));
  int32_t col = 0, row = 0;
  bar->GetDestCell(col, row);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(WrittenHex(*bar), Hex(Rec(kRecOBJ, HexBytes(scroll))));
  bar->SetValue(7);
  std::vector<uint8_t> expected = HexBytes(scroll);
  expected[30] = 7;
  EXPECT_EQ(WrittenHex(*bar), Hex(Rec(kRecOBJ, expected)));

  TShapeControlScrollBar copy(9);
  bar->Assign(copy);
  expected[6] = 9;  // the copy keeps its own object id
  EXPECT_EQ(WrittenHex(copy), Hex(Rec(kRecOBJ, expected)));

  TShapeControlScrollBar fresh(4);
  EXPECT_FALSE(fresh.HasDestCell());
  EXPECT_EQ(WrittenHex(fresh), Hex(Rec(kRecOBJ, HexBytes("15 00 12 00 11 00 04 00 11 60 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                       "0C 00 14 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                                       "00 00 00 00"))));
  TBaseRecordStorage obj;
  test::LoadOBJ(HexBytes("15 00 12 00 11 00 02 00 11 60 00 00 00 00 00 00 00 00 00 00 00 00 13 00 EE 1F 00 00"), obj);
  EXPECT_EQ(MessageOf<EEscherError>([&] { fresh.ParseOBJ(obj); }), "Unknown record 0013 in OBJ CBLS");
}

// ---- Chart substream ------------------------------------------------------------

TEST(ShapeObjectChart, SubstreamIsKeptToItsEOFAndWrittenBack) {
  const auto bof = Rec(kRecBOF, HexBytes("00 06 20 00 00 00 00 00 00 00 00 00 06 00 00 00"));
  const auto eof = Rec(kRecEOF, {});
  const auto substream = Cat({bof, Rec(0x1002, HexBytes("01 02 03 04")), bof, Rec(0x1033, {}), eof,
                              Rec(kRecCONTINUE, HexBytes("AA")), eof});
  const auto next = Rec(kRecMSODRAWING, HexBytes("00 00 0D F0 00 00 00 00"));
  TShapeOutsideMsoChart chart(1, nullptr, nullptr);
  TXLSStream s;
  test::OpenRead(s, Cat({substream, next}));
  chart.Read(s);
  EXPECT_EQ(s.Pos(), static_cast<int64_t>(substream.size()));
  EXPECT_EQ(chart.Records().Count(), 7);
  EXPECT_EQ(Written([&](TXLSStream& w) { chart.Write(w); }), substream);

  TShapeOutsideMsoChart copy(2, nullptr, nullptr);
  chart.Assign(copy);
  EXPECT_EQ(Written([&](TXLSStream& w) { copy.Write(w); }), substream);
  TShapeOutsideMsoBaseText box(3, mstTextBox);
  EXPECT_EQ(MessageOf<EEscherError>([&] { chart.Assign(box); }), "Wrong type of shape in Assign");

  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Error;
  } cases[] = {
      {"no BOF", next, "Excpected record missing: BOF"},
      {"nothing", {}, "Excpected record missing: BOF"},
      {"inner EOF only", Cat({bof, bof, eof}), "Chart substream ends before its EOF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TXLSStream r;
    test::OpenRead(r, c.Bytes);
    EXPECT_EQ(MessageOf<EEscherError>([&] { copy.Read(r); }), c.Error);
    EXPECT_EQ(copy.Records().Count(), 7);  // kept when the read fails
  }
  // A body cut short by the end of the stream.
  TXLSStream r;
  test::OpenRead(r, Cat({bof, HexBytes("02 10 08 00 01")}));
  EXPECT_NE(MessageOf<EXLSException>([&] { copy.Read(r); }), "");
}

// ---- Factory --------------------------------------------------------------------

TEST(ShapeObjectFactory, ObjectTypesGetTheirObjects) {
  const struct {
    uint16_t ObjType;
    bool HasTxId;
    bool HasObject;
    TMSOShapeType Type;
    bool OwnsOBJ;
  } cases[] = {
      {kObjChart, false, true, mstChart, false},        {kObjText, true, true, mstTextBox, false},
      {kObjText, false, false, mstUnknown, false},      {kObjButton, true, true, mstCtrlButton, true},
      {kObjCheckBox, true, true, mstCtrlCheckBox, true}, {kObjOptionButton, true, true, mstCtrlRadioButton, true},
      {kObjScrollBar, false, true, mstCtrlScrollBar, true}, {kObjListBox, false, true, mstCtrlListBox, true},
      {kObjDropDown, false, true, mstCtrlComboBox, true}, {kObjNote, true, true, mstNote, false},
      {kObjLabel, true, true, mstCtrlLabel, false},     {kObjGroupBox, true, true, mstCtrlGroupBox, false},
      {kObjShape, true, true, mstTextShape, false},     {kObjRectangle, true, true, mstUnknown, false},
      {kObjRectangle, false, false, mstUnknown, false}, {kObjPicture, false, false, mstUnknown, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ot " << c.ObjType << " txid " << c.HasTxId);
    const auto object = CreateShapeObject(c.ObjType, c.HasTxId, 42, {});
    ASSERT_EQ(object != nullptr, c.HasObject);
    if (!object) continue;
    EXPECT_EQ(object->ShapeType(), c.Type);
    EXPECT_EQ(object->ObjId(), 42);
    EXPECT_EQ(object->OwnsObjData(), c.OwnsOBJ);
  }
}

}  // namespace
}  // namespace xls
