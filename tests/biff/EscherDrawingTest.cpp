// Sheet drawings: shapes written and read back, the records BIFF8 puts
// between them, copying, moving and deleting shapes, and drawings that are
// not what they claim to be.

#include "workbook/biff/escher/EscherDrawing.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "EscherDrawingTestSupport.h"
#include "ShapeObjectTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {
namespace {

using test::HexBytes;
using test::Describe;
using test::Hex;
using test::JoinRecords;
using test::ReadDrawing;
using test::SplitRecords;
using test::Written;

// A chart as far as copying cares: an object of type chart.
class TFakeChart : public TShapeOutsideMso {
public:
  TFakeChart() : TShapeOutsideMso(0, mstChart) {}
  void Assign(TShapeOutsideMso&) const override {}
  void Read(TXLSStream&) override {}
  void Write(TXLSStream&) override {}
};

std::vector<uint8_t> Saved(TEscherDrawing& ADrawing) {
  return Written([&](TXLSStream& s) { ADrawing.SaveToStream(s); });
}

// A group of two children, the second a group of one: anchors and OBJ
// records as a spreadsheet program writes them.
void AddGroup(TEscherDrawing& ADrawing) {
  ADrawing.PrepareAdd();
  auto group = std::make_unique<TShapeGroupClientAnchor>(&ADrawing);
  group->SetSpId(ADrawing.NextSpId());
  group->SetOptions(kSpGroup | kSpHaveAnchor);
  group->SPGR() = {0, 0, 1000, 1000};
  group->Anchor().SetCol1(4);
  group->Anchor().SetCol2(8);
  group->Anchor().SetRow2(9);
  const auto addCmo = [&ADrawing](TMSOShape& AShape, uint16_t AType) {
    uint8_t cmo[18] = {static_cast<uint8_t>(AType), 0, static_cast<uint8_t>(ADrawing.NextObjId()), 0, 0x11, 0x60};
    AShape.OBJ().AddRec({kFtCmo, 18}, cmo);
    AShape.OBJ().AddRec({kFtEnd, 0}, nullptr);
  };
  addCmo(*group, 0);
  auto rect = std::make_unique<TShapeChildAnchor>(&ADrawing);
  rect->SetSpId(ADrawing.NextSpId());
  rect->SetOptions(kSpChild | kSpHaveAnchor | kSpHaveSpt);
  rect->SetShapeType(kSptRectangle);
  *rect->ChildAnchor() = {10, 20, 500, 400};
  rect->OPT().AddValue(kOptFillColor, 0x08000041);
  rect->OPT().SetItemCount();
  addCmo(*rect, kObjRectangle);
  group->Add(std::move(rect));
  auto inner = std::make_unique<TShapeGroupChildAnchor>(&ADrawing);
  inner->SetSpId(ADrawing.NextSpId());
  inner->SetOptions(kSpGroup | kSpChild | kSpHaveAnchor);
  *inner->ChildAnchor() = {600, 600, 900, 900};
  addCmo(*inner, 0);
  auto oval = std::make_unique<TShapeChildAnchor>(&ADrawing);
  oval->SetSpId(ADrawing.NextSpId());
  oval->SetOptions(kSpChild | kSpHaveAnchor | kSpHaveSpt);
  oval->SetShapeType(kSptEllipse);
  addCmo(*oval, kObjOval);
  inner->Add(std::move(oval));
  group->Add(std::move(inner));
  ADrawing.Group().Add(std::move(group));
}

// A drawing of every kind of shape the engine creates, a group and a note.
void FillDrawing(TEscherDrawing& ADrawing) {
  ADrawing.AddBasic();
  static_cast<TShapeOutsideMsoBaseText*>(ADrawing.AddTextBox()->ShpInterface())->SetText(u"Hello, drawing");
  auto* note = static_cast<TShapeOutsideMsoNote*>(ADrawing.AddNote()->ShpInterface());
  note->SetText(u"A note\nwith two lines");
  ADrawing.SetNoteData(2, 4, 0x0002, note->ObjId(), u"Ann \u00C9");
  ADrawing.AddPicture();
  ADrawing.AddAutoShape();
  AddGroup(ADrawing);
  ADrawing.AddButton();
  ADrawing.AddCheckBox();
  ADrawing.AddRadioButton();
  ADrawing.AddListBox();
  ADrawing.AddComboBox();
  ADrawing.AddComboBoxAutoFilter();
}

TEST(EscherDrawing, ShapesWrittenAndReadBackKeepTreePropertiesAndObjects) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  FillDrawing(drawing);
  const auto bytes = Saved(drawing);

  TEscherGroup group2;
  TEscherDrawing back(&group2, nullptr, nullptr);
  ReadDrawing(back, bytes);
  EXPECT_EQ(Describe(back), Describe(drawing));
  ASSERT_EQ(back.ShapeCount(), 12);
  // The records BIFF8 interleaves: one MSODRAWING per shape (children too),
  // an OBJ after each, the text records of the five texts, one NOTE.
  std::map<uint16_t, int> counts;
  for (const auto& r : SplitRecords(bytes)) ++counts[r.Id];
  EXPECT_EQ(counts[kRecMSODRAWING], 15 + 5);
  EXPECT_EQ(counts[kRecOBJ], 15);
  EXPECT_EQ(counts[kRecTXO], 5);
  EXPECT_EQ(counts[kRecNOTE], 1);
  // Every shape id counts in the drawing, the patriarch included.
  EXPECT_EQ(back.DG().ShapeCount_, 16u);
  // A second write is the first one again.
  EXPECT_EQ(Hex(Saved(back)), Hex(bytes));
}

TEST(EscherDrawing, NewShapeAfterReadStepsPastEveryUsedId) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  FillDrawing(drawing);
  std::vector<uint32_t> used;
  drawing.UsedShapeIds(used);
  TEscherDrawing back(&group, nullptr, nullptr);
  ReadDrawing(back, Saved(drawing));
  const uint32_t id = back.AddBasic()->SpId();
  EXPECT_EQ(id, *std::max_element(used.begin(), used.end()) + 1);
  EXPECT_EQ(std::count(used.begin(), used.end(), id), 0);
  // Object ids go on after the highest one read.
  EXPECT_EQ(back.Shapes(back.ShapeCount() - 1).ObjId(), 16);
}

TEST(EscherDrawing, RecordsBetweenAndAfterShapes) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  drawing.AddBasic();
  drawing.AddBasic();
  const auto bytes = Saved(drawing);
  auto records = SplitRecords(bytes);
  ASSERT_EQ(records.size(), 4u);  // MSODRAWING OBJ MSODRAWING OBJ

  // IMDATA (and its CONTINUE) between two shapes is skipped.
  {
    auto withImage = records;
    withImage.insert(withImage.begin() + 2, {{kRecIMDATA, HexBytes("09 00 01 00 05 00 00 00")},
                                             {kRecCONTINUE, HexBytes("AA BB")}});
    TEscherDrawing back(&group, nullptr, nullptr);
    ReadDrawing(back, JoinRecords(withImage));
    EXPECT_EQ(back.ShapeCount(), 2);
    EXPECT_EQ(Hex(Saved(back)), Hex(bytes));
  }
  // An OBJ record with padding after its ftEnd: the next record is found.
  {
    auto padded = records;
    padded[1].Body.insert(padded[1].Body.end(), {0xAA, 0xBB, 0xCC});
    TEscherDrawing back(&group, nullptr, nullptr);
    ReadDrawing(back, JoinRecords(padded));
    EXPECT_EQ(back.ShapeCount(), 2);
    EXPECT_EQ(Hex(Saved(back)), Hex(bytes));
  }
  // A solver container after the shapes comes back as its own MSODRAWING.
  {
    auto solver = records;
    solver.push_back({kRecMSODRAWING, HexBytes("0F 00 05 F0 10 00 00 00  00 00 12 F0 08 00 00 00 01 02 03 04 05 06 07 08")});
    auto& head = solver[0].Body;
    const uint32_t length = (head[4] | (head[5] << 8) | (head[6] << 16) | (uint32_t(head[7]) << 24)) + 24;
    for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(length >> (8 * i));
    const auto withSolver = JoinRecords(solver);
    TEscherDrawing back(&group, nullptr, nullptr);
    ReadDrawing(back, withSolver);
    ASSERT_NE(back.SolverContainer(), nullptr);
    EXPECT_EQ(back.SolverContainer()->Count(), 2);
    EXPECT_EQ(Hex(Saved(back)), Hex(withSolver));
  }
}

TEST(EscherDrawing, TextBoxWithoutTextIdKeepsItsOBJ) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  auto* shape = drawing.AddBasic();
  shape->OBJ().Items(0)->Data[0] = kObjText;  // a text box OBJ, but no lTxid property
  const auto bytes = Saved(drawing);
  TEscherDrawing back(&group, nullptr, nullptr);
  ReadDrawing(back, bytes);
  EXPECT_EQ(back.Shapes(0).ShpInterface(), nullptr);
  EXPECT_EQ(back.Shapes(0).ObjType(), kObjText);
  EXPECT_EQ(Hex(Saved(back)), Hex(bytes));
}

// A text shape whose text id is 0 has no text object: its ClientTextbox,
// TXO and CONTINUE records are kept as read and written back.
TEST(EscherDrawing, TextWithoutTextIdIsKeptRaw) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  auto* shape = drawing.AddTextBox();
  static_cast<TShapeOutsideMsoBaseText*>(shape->ShpInterface())->SetText(u"kept as read");
  shape->OPT().UpdateValue(kOptTxId, 0);
  drawing.AddBasic();
  const auto bytes = Saved(drawing);
  TEscherDrawing back(&group, nullptr, nullptr);
  ReadDrawing(back, bytes);
  ASSERT_EQ(back.ShapeCount(), 2);
  EXPECT_EQ(back.Shapes(0).ShpInterface(), nullptr);
  EXPECT_TRUE(back.Shapes(0).HasRawText());
  EXPECT_EQ(back.Shapes(0).TextRecords().Count(), 3);  // TXO, text, runs
  EXPECT_EQ(Hex(Saved(back)), Hex(bytes));
}

TEST(EscherDrawing, FlipsAndShapeType) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  auto* shape = drawing.AddBasic();
  shape->SetFlipHorizontal(true);
  shape->SetFlipVertical(true);
  TEscherDrawing back(&group, nullptr, nullptr);
  ReadDrawing(back, Saved(drawing));
  TMSOShape& read = back.Shapes(0);
  EXPECT_TRUE(read.FlipHorizontal());
  read.SetFlipHorizontal(false);
  EXPECT_FALSE(read.FlipHorizontal());
  EXPECT_TRUE(read.FlipVertical());
  EXPECT_EQ(read.Options(), kSpHaveAnchor | kSpHaveSpt | kSpFlipV);
  // The OBJ type follows a line, rectangle or oval; other types leave it.
  for (auto [type, ot] : std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 3}, {13, 1}, {20, 1}, {183, 1}}) {
    read.SetShapeType(type);
    EXPECT_EQ(read.ObjType(), ot) << type;
  }
}

TEST(EscherDrawing, CopyMoveAndDeleteWithCellAreas) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  auto* basic = drawing.AddBasic();  // (1,1)-(3,5)
  auto* chart = drawing.AddBasic();
  chart->SetInterface(std::make_unique<TFakeChart>());
  auto* noteShape = drawing.AddNote();
  auto* note = static_cast<TShapeOutsideMsoNote*>(noteShape->ShpInterface());
  drawing.SetNoteData(20, 30, 0, note->ObjId(), u"Bob");

  // The area holds the line and the chart: only the line is copied.
  drawing.Copy(0, 0, 5, 5, 10, 10);
  ASSERT_EQ(drawing.ShapeCount(), 4);
  TMSOShape& copy = drawing.Shapes(3);
  EXPECT_EQ(copy.ClientAnchor()->Col1(), 11u);
  EXPECT_EQ(copy.ClientAnchor()->Col2(), 13u);
  EXPECT_EQ(copy.ClientAnchor()->Row1(), 11u);
  EXPECT_EQ(copy.ClientAnchor()->Row2(), 15u);
  EXPECT_NE(copy.SpId(), basic->SpId());
  EXPECT_NE(copy.ObjId(), basic->ObjId());
  EXPECT_EQ(Hex(copy.OPT().WriteToBuffer(true)), Hex(basic->OPT().WriteToBuffer(true)));

  // A note's position is its cell: moving it moves the cell and the anchor.
  drawing.Move(20, 30, 20, 30, 2, 3);
  EXPECT_EQ(note->CellCol(), 2);
  EXPECT_EQ(note->CellRow(), 3);
  EXPECT_EQ(noteShape->Anchor().Col1(), 2u);
  EXPECT_EQ(noteShape->Anchor().Col2(), 4u);
  EXPECT_EQ(noteShape->Anchor().Row2(), 7u);

  // A copied note gets its own object id, text and cell.
  drawing.Copy(2, 6, 7);
  auto* noteCopy = static_cast<TShapeOutsideMsoNote*>(drawing.Shapes(4).ShpInterface());
  ASSERT_NE(noteCopy, nullptr);
  EXPECT_EQ(noteCopy->CellCol(), 6);
  EXPECT_EQ(noteCopy->Author(), u"Bob");
  EXPECT_EQ(noteCopy->ObjId(), drawing.Shapes(4).ObjId());
  EXPECT_NE(noteCopy->ObjId(), note->ObjId());

  // A control is copied as a control of the same kind, with its text.
  auto* check = drawing.AddCheckBox();
  drawing.Copy(drawing.ShapeCount() - 1, 9, 9);
  TMSOShape& checkCopy = drawing.Shapes(drawing.ShapeCount() - 1);
  ASSERT_NE(checkCopy.ShpInterface(), nullptr);
  EXPECT_EQ(checkCopy.ShpInterface()->ShapeType(), mstCtrlCheckBox);
  EXPECT_EQ(static_cast<TShapeOutsideMsoBaseText*>(checkCopy.ShpInterface())->Text(), u"CheckBox");
  EXPECT_NE(checkCopy.ObjId(), check->ObjId());
  EXPECT_NE(checkCopy.OPT().TxId(), check->OPT().TxId());
  drawing.DeleteShape(checkCopy.SpId());
  drawing.DeleteShape(check->SpId());

  // Copies into another drawing keep their anchors.
  std::vector<TMSOShape*> list;
  drawing.CopyList(list, 0, 0, 5, 5);
  EXPECT_EQ(list.size(), 3u);  // line, chart, moved note
  TEscherDrawing other(&group, nullptr, nullptr);
  list.erase(list.begin() + 1);
  other.InsertList(list, 0, 0);
  EXPECT_EQ(other.ShapeCount(), 2);
  EXPECT_NE(other.DgId(), drawing.DgId());
  drawing.DeleteList(list);
  EXPECT_EQ(drawing.ShapeCount(), 3);

  // The last shape deleted: the drawing leaves the group.
  const size_t clusters = group.DGG().Clusters.size();
  while (other.ShapeCount() > 0) other.DeleteShape(other.Shapes(0).SpId());
  EXPECT_EQ(other.DgId(), 0);
  EXPECT_EQ(group.DGG().Clusters.size(), clusters - 1);
  EXPECT_EQ(test::MessageOf<EEscherError>([&] { drawing.SetNoteData(1, 1, 0, 77, u""); }),
            "Can not find shape for note #77");
}

// Two notes with one object id (a damaged file): each NOTE record goes to
// the next of them, and both come back so after a write.
TEST(EscherDrawing, NotesSharingAnObjectIdTakeTheirNotesInTurn) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  drawing.AddNote();
  drawing.AddNote()->SetObjId(1);
  drawing.SetNoteData(1, 2, 0, 1, u"first");
  drawing.SetNoteData(3, 4, 2, 1, u"second");
  const auto bytes = Saved(drawing);
  TEscherDrawing back(&group, nullptr, nullptr);
  ReadDrawing(back, bytes);
  const auto* a = static_cast<TShapeOutsideMsoNote*>(back.Shapes(0).ShpInterface());
  const auto* b = static_cast<TShapeOutsideMsoNote*>(back.Shapes(1).ShpInterface());
  EXPECT_EQ(a->Author(), u"first");
  EXPECT_EQ(b->Author(), u"second");
  EXPECT_EQ(b->CellRow(), 4);
  EXPECT_EQ(Hex(Saved(back)), Hex(bytes));
}

TEST(EscherDrawing, MoreShapesThanOneIdBlockHolds) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  for (int i = 0; i < 1500; ++i) drawing.AddBasic();
  std::vector<uint32_t> ids;
  drawing.UsedShapeIds(ids);
  EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), 1501u);
  int blocks = 0;
  for (const auto& c : group.DGG().Clusters) blocks += c.FIDCL.DgId == drawing.DgId();
  EXPECT_EQ(blocks, 2);
  TEscherGroup group2;
  TEscherDrawing back(&group2, nullptr, nullptr);
  const auto bytes = Saved(drawing);
  ReadDrawing(back, bytes);
  std::vector<uint32_t> backIds;
  back.UsedShapeIds(backIds);
  EXPECT_EQ(backIds, ids);
  EXPECT_EQ(back.DG().ShapeCount_, 1501u);
}

TEST(EscherDrawing, BlipIdsAreRenumberedAndPibZeroStays) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  auto* picture = drawing.AddPicture();  // pib 0: no picture
  auto* filled = drawing.AddAutoShape();
  filled->OPT().AddValue(0x0186, 4, true);  // fill picture, file entry 3
  filled->OPT().AddValue(0x01C5, 1, true);  // line pattern, file entry 0
  // The file's entries 0, 2 and 3 are the group's pictures 1, 2 and 3.
  drawing.AssignBlipIds({0, 2, 3});
  EXPECT_EQ(picture->OPT().BlipId(), 0);
  EXPECT_EQ(filled->OPT().FindValue(0x0186), 3);
  EXPECT_EQ(filled->OPT().FindValue(0x01C5), 1);
  filled->OPT().UpdateValue(0x0186, 2);
  EXPECT_EQ(test::MessageOf<EEscherError>([&] { drawing.AssignBlipIds({0}); }), "Can not find Blip Id #2");
  EXPECT_EQ(test::MessageOf<EEscherError>([&] { drawing.SetBlipRefCount(); }), "Unassigned picture in file.");
}

TEST(EscherDrawing, ClientAnchorRecord) {
  TMSOObjCLIENTANCHOR a;
  a.SetOptions(2);
  a.SetCol1(1);
  a.SetCol1Offset(512);
  a.SetRow1(0x1234);
  a.SetRow2Offset(255);
  const auto bytes = Written([&](TXLSStream& s) { a.Write(s); });
  EXPECT_EQ(Hex(bytes), Hex(HexBytes("00 00 10 F0 12 00 00 00 02 00 01 00 00 02 34 12 00 00 00 00 00 00 00 00 FF 00")));
  TXLSStream s;
  test::OpenRead(s, {bytes.begin() + 8, bytes.end()});
  TMSOObjCLIENTANCHOR b;
  b.Read(s);
  EXPECT_EQ(a, b);
}

// Bad drawings: each fails with the number of the shape and the fault,
// and the shapes read before it stay.
TEST(EscherDrawing, BadDrawingsFailWithTheirFault) {
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  drawing.AddBasic();
  static_cast<TShapeOutsideMsoBaseText*>(drawing.AddTextBox()->ShpInterface())->SetText(u"text");
  const auto records = SplitRecords(Saved(drawing));
  // MSODRAWING OBJ MSODRAWING OBJ MSODRAWING(ClientTextbox) TXO CONTINUE CONTINUE
  ASSERT_EQ(records.size(), 8u);
  const auto patched = [&records](const std::function<void(std::vector<test::TEscherRecord>&)>& AChange) {
    auto r = records;
    AChange(r);
    return JoinRecords(r);
  };
  const auto setWord = [](std::vector<uint8_t>& ABody, size_t AAt, uint16_t AValue) {
    ABody[AAt] = static_cast<uint8_t>(AValue);
    ABody[AAt + 1] = static_cast<uint8_t>(AValue >> 8);
  };
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Fault;
    int Shapes;
  };
  auto truncated = JoinRecords(records);
  truncated.resize(60);
  const std::vector<TCase> cases = {
      {"truncated", truncated, "Escher record is longer than the stream", 0},
      {"shape beyond its group",
       patched([&](auto& r) { setWord(r[0].Body, 28, 0x30 + 40 + 8); }),  // top group holds the patriarch and 48 bytes
       "Error on reading shape #1: Escher record is longer than its group", 0},
      {"OBJ cb beyond its record", patched([&](auto& r) { setWord(r[1].Body, 2, 200); }),
       "Error on reading shape #1: OBJ sub-record is longer than its record", 0},
      {"unknown ft", patched([&](auto& r) { setWord(r[1].Body, 22, 0x30); }),
       "Error on reading shape #1: Unknown OBJ record 30", 0},
      {"OBJ missing", patched([&](auto& r) { r[3].Id = kRecCONTINUE; }), "Error on reading shape #2: Expected record missing: OBJ",
       1},
      {"TXO CONTINUE run out", patched([&](auto& r) { r.resize(6); }), "Error on reading shape #2: ", 1},
      {"no drawing container", patched([&](auto& r) { setWord(r[0].Body, 2, 0xF003); }),
       "Expected record missing: DGCONTAINER", 0},
  };
  for (const auto& c : cases) {
    const size_t clusters = group.DGG().Clusters.size();
    {
      TEscherDrawing back(&group, nullptr, nullptr);
      const std::string message = test::MessageOf<EXLSException>([&] { ReadDrawing(back, c.Bytes); });
      EXPECT_NE(message.find(c.Fault), std::string::npos) << c.Name << ": " << message;
      EXPECT_EQ(back.ShapeCount(), c.Shapes) << c.Name;
      EXPECT_EQ(back.DgId(), 0) << c.Name;
    }
    // The drawing kept raw keeps its clusters in the group, tied to no object.
    EXPECT_EQ(group.DGG().Clusters.size(), clusters) << c.Name;
    for (const auto& cluster : group.DGG().Clusters)
      EXPECT_TRUE(cluster.Drawing == nullptr || cluster.Drawing == &drawing) << c.Name;
  }
}

TEST(EscherDrawing, DeepGroupNestingIsRefused) {
  // 10,000 groups each inside the one before, in one MSODRAWING record run.
  constexpr int kDepth = 10000;
  constexpr uint32_t kLevel = 8 + 8 + 24 + 16;  // SpgrContainer, SpContainer, FSPGR, FSP
  std::vector<uint8_t> escher;
  const auto header = [&escher](uint16_t AVerInst, uint16_t AFbt, uint32_t ALength) {
    test::AppendWord(escher, AVerInst);
    test::AppendWord(escher, AFbt);
    test::AppendWord(escher, static_cast<uint16_t>(ALength));
    test::AppendWord(escher, static_cast<uint16_t>(ALength >> 16));
  };
  const uint32_t all = 48 + kLevel * kDepth;
  header(0x000F, kFbtDgContainer, 16 + 8 + all);
  header(0x0010, kFbtDg, 8);
  escher.insert(escher.end(), 8, 0);
  header(0x000F, kFbtSpgrContainer, all);
  header(0x000F, kFbtSpContainer, 40);
  header(0x0001, kFbtSpgr, 16);
  escher.insert(escher.end(), 16, 0);
  header(0x0002, kFbtSp, 8);
  escher.insert(escher.end(), {0x00, 0x04, 0, 0, 0x05, 0, 0, 0});
  for (int i = 0; i < kDepth; ++i) {
    header(0x000F, kFbtSpgrContainer, kLevel * (kDepth - i) - 8);
    header(0x000F, kFbtSpContainer, 40);
    header(0x0001, kFbtSpgr, 16);
    escher.insert(escher.end(), 16, 0);
    header(0x0002, kFbtSp, 8);
    escher.insert(escher.end(), {0x01, 0x05, 0, 0, 0x03, 0, 0, 0});
  }
  const auto bytes = Written(
      [&](TXLSStream& s) { s.WriteCONTINUE(kRecMSODRAWING, escher.data(), static_cast<int32_t>(escher.size())); });
  TEscherGroup group;
  TEscherDrawing back(&group, nullptr, nullptr);
  const std::string message = test::MessageOf<EEscherError>([&] { ReadDrawing(back, bytes); });
  EXPECT_NE(message.find("Shape groups are nested too deep"), std::string::npos) << message;
}

}  // namespace
}  // namespace xls
