#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "EscherTestSupport.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/core/XLSZipStreams.h"
#include "workbook/crypto/MD4.h"

namespace xls {
namespace {

using test::Bytes;
using test::Cat;
using test::GroupRecords;
using test::Hex;
using test::Le32;
using test::MessageOf;
using test::MSORec;
using test::ReadGroup;
using test::RecordsOf;
using test::TFakeDrawing;
using test::WriteGroup;
using test::Written;

constexpr uint16_t kJPEG = msoblipJPEG, kPNG = msoblipPNG, kEMF = msoblipEMF, kDIB = msoblipDIB;

Bytes GroupPattern(size_t ACount, int ASeed) {
  Bytes b(ACount);
  for (size_t i = 0; i < ACount; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(ASeed)) & 0xFF);
  return b;
}

Bytes FDGG(uint32_t ASpIdMax, uint32_t ACspSaved, uint32_t ACdgSaved, const std::vector<uint32_t>& AFIDCLs) {
  Bytes body =
      Cat({Le32(ASpIdMax), Le32(static_cast<uint32_t>(AFIDCLs.size() / 2 + 1)), Le32(ACspSaved), Le32(ACdgSaved)});
  for (uint32_t v : AFIDCLs) body = Cat({body, Le32(v)});
  return MSORec(0, 0, 0xF006, body);
}

const Bytes kDefaultOPT = MSORec(3, 3, 0xF00B, Hex("BF 00 08 00 08 00  81 01 41 00 00 08  C0 01 40 00 00 08"));
const Bytes kSplitColors =
    MSORec(0, 4, 0xF11E, Cat({Le32(0x0800000D), Le32(0x0800000C), Le32(0x08000017), Le32(0x100000F7)}));

// A BLIP record of a bitmap type: UIDs, the tag byte, the picture.
Bytes BitmapBlip(uint16_t AType, uint16_t AInstance, const Bytes& AData) {
  const size_t uids = (AInstance & 1) ? 32 : 16;
  return MSORec(0, AInstance, static_cast<uint16_t>(0xF018 + AType), Cat({Bytes(uids, 0x11), Hex("FF"), AData}));
}

// A metafile BLIP: UID, the metafile header with bounds (1, 2, 3, 4) and
// size (5, 6), the stored bytes.
Bytes MetafileBlip(uint16_t AType, uint16_t AInstance, const Bytes& AStored, uint32_t ACbSize, uint8_t ACompression,
                   uint32_t ACbSave) {
  const Bytes header = Cat(
      {Le32(ACbSize), Le32(1), Le32(2), Le32(3), Le32(4), Le32(5), Le32(6), Le32(ACbSave), Bytes{ACompression, 0xFE}});
  return MSORec(0, AInstance, static_cast<uint16_t>(0xF018 + AType), Cat({Bytes(16, 0x22), header, AStored}));
}

// A BSE holding ABlip; ASizeDelta makes its size field disagree.
Bytes BSE(uint8_t AType, int32_t ACRef, const Bytes& ABlip, const Bytes& AName = {}, int32_t ASizeDelta = 0) {
  const Bytes body = Cat({Bytes{AType, AType}, Bytes(16, 0x33), Hex("FF 00"),
                          Le32(static_cast<uint32_t>(static_cast<int32_t>(ABlip.size()) + ASizeDelta)),
                          Le32(static_cast<uint32_t>(ACRef)), Le32(0),
                          Bytes{0, static_cast<uint8_t>(AName.size()), 0, 0}, AName, ABlip});
  return MSORec(2, AType, 0xF007, body);
}

Bytes BStore(uint16_t ACount, const Bytes& AEntries) { return MSORec(0xF, ACount, 0xF001, AEntries); }

std::array<uint8_t, 16> MD4Of(const Bytes& AData) {
  TMD4Hash h;
  h.Init();
  h.Update(AData.data(), static_cast<uint32_t>(AData.size()));
  std::array<uint8_t, 16> d;
  h.Final(d);
  return d;
}

Bytes Buf(const TMSOPicture& APicture) { return APicture.PictureBuf(); }

// ---- Reading and writing the group ---------------------------------------------

// Without pictures: no blip store is written; the FIDCLs of drawings never
// attached, the property table, unmodelled records (a leaf, a container
// kept whole, one larger than a record) and the colours come back as read.
TEST(EscherGroup, RoundTripWithoutPicturesKeepsEveryRecord) {
  const Bytes leaf = MSORec(0, 1, 0xF122, Hex("01 02 03 04 05 06"));
  const Bytes container = MSORec(0xF, 0, 0xF005, MSORec(0, 0, 0xF0F1, Hex("AA BB")));
  const Bytes large = MSORec(0, 0, 0xF0F2, GroupPattern(20000, 3));
  const Bytes records =
      GroupRecords(Cat({FDGG(1026, 2, 1, {1, 2}), kDefaultOPT, leaf, container, large, kSplitColors}));
  TEscherGroup g;
  ReadGroup(records, g);
  EXPECT_TRUE(g.HasData());
  EXPECT_EQ(g.DGG().MaxSpId, 1026u);
  ASSERT_EQ(g.DGG().Clusters.size(), 1u);
  EXPECT_EQ(g.DGG().Clusters[0].FIDCL.DgId, 1u);
  EXPECT_EQ(g.DGG().Clusters[0].FIDCL.SpIdUsed, 2u);
  EXPECT_EQ(g.OPT().Count(), 3);
  EXPECT_EQ(g.SplitMenuColors().size(), 4u);
  ASSERT_EQ(g.Unknown().Count(), 3);
  EXPECT_EQ(g.Unknown().Items(1).Body.size(), 10u);  // the container with its child
  EXPECT_EQ(g.Unknown().Items(2).Body.size(), 20000u);
  EXPECT_EQ(g.Pictures().Count(), 0);
  EXPECT_EQ(WriteGroup(g), records);
  // Written again: the same bytes.
  EXPECT_EQ(WriteGroup(g), records);
}

TEST(EscherGroup, EmptyPropertyTableHasNoData) {
  TEscherGroup g;
  EXPECT_FALSE(g.HasData());
  ReadGroup(GroupRecords(Cat({FDGG(1026, 2, 1, {1, 2}), MSORec(3, 0, 0xF00B, {})})), g);
  EXPECT_FALSE(g.HasData());
  g.Clear();
  EXPECT_TRUE(g.DGG().Clusters.empty());
}

// The blip store: an entry without reference or of type 0 is no picture but
// counts for the file's blip ids, a BLIP without BSE is skipped, a second
// UID is skipped, an uncompressed metafile is written back deflated with its
// bounds and size, a large bitmap survives the record splitting.
TEST(EscherGroup, BlipStoreEntries) {
  const Bytes jpeg = Hex("FF D8 FF E0 00 10 4A 46 49 46 00 01");
  const Bytes png = Hex("89 50 4E 47 0D 0A 1A 0A 00 00 00 0D");
  const Bytes emf = GroupPattern(300, 9);
  // A DIB of 70,000 bytes: an info header of 8 bits per pixel (palette of
  // 256 entries), then pixel bytes.
  Bytes dib =
      Cat({Le32(40), Le32(100), Le32(100), Hex("01 00 08 00"), Le32(0), Le32(0), Le32(0), Le32(0), Le32(0), Le32(0)});
  dib.resize(70000, 0x5A);
  const Bytes name = Hex("61 00 2E 00 70 00 6E 00 67 00 00 00");  // "a.png"
  const Bytes store = BStore(
      6,
      Cat({BSE(kJPEG, 0, BitmapBlip(kJPEG, 0x46A, jpeg)), BitmapBlip(kPNG, 0x6E0, png),  // stray
           BSE(0, 1, {}), BSE(kPNG, 2, BitmapBlip(kPNG, 0x6E0, png), name),
           BSE(kJPEG, 1, BitmapBlip(kJPEG, 0x46B, jpeg)), BSE(kEMF, 1, MetafileBlip(kEMF, 0x3D4, emf, 300, 0xFE, 300)),
           BSE(kDIB, 1, BitmapBlip(kDIB, 0x7A8, dib))}));
  TEscherGroup g;
  ReadGroup(GroupRecords(Cat({FDGG(1026, 2, 1, {1, 2}), store, kDefaultOPT})), g);
  ASSERT_EQ(g.Pictures().Count(), 4);
  std::vector<int32_t> ids;
  g.Pictures().GetBlipIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5}));
  const TMSOPicture& p0 = g.GetMSOPicture(0);
  EXPECT_EQ(p0.PictType(), msoblipPNG);
  EXPECT_EQ(p0.RefCount(), 2);
  EXPECT_EQ(p0.Filename(), u"a.png");
  EXPECT_EQ(Buf(p0), png);
  EXPECT_EQ(p0.Hash(), MD4Of(png));
  EXPECT_EQ(Buf(g.GetMSOPicture(1)), jpeg);  // after the second UID
  const TMSOPicture& p2 = g.GetMSOPicture(2);
  EXPECT_EQ(Buf(p2), emf);
  EXPECT_EQ(p2.MetafileHeader().Left, 1);
  EXPECT_EQ(p2.MetafileHeader().Bottom, 4);
  EXPECT_EQ(p2.MetafileHeader().SizeY, 6);
  EXPECT_EQ(g.GetMSOPicture(3).PictureSize(), 70000);

  // The metafile is written deflated (compression 0, no filter), keeping
  // its bounds and size.
  TMSOPicture& meta = g.GetMSOPicture(2);
  meta.Compress();
  const Bytes bse = Written([&](TXLSStream& s) { meta.WriteBSE(s); });
  const Bytes header(bse.begin() + 68, bse.begin() + 102);
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 28),
            Cat({Le32(300), Le32(1), Le32(2), Le32(3), Le32(4), Le32(5), Le32(6)}));
  EXPECT_EQ(header[32], 0x00);
  EXPECT_EQ(header[33], 0xFE);
  std::vector<uint8_t> inflated;
  int32_t inflatedSize = 0;
  InflateBuffer(bse.data() + 102, static_cast<int32_t>(bse.size() - 102), 300, inflated, inflatedSize);
  inflated.resize(static_cast<size_t>(inflatedSize));
  EXPECT_EQ(inflated, emf);

  // The whole group written and read again: the same pictures.
  TEscherGroup again;
  ReadGroup(WriteGroup(g), again);
  ASSERT_EQ(again.Pictures().Count(), 4);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again.GetMSOPicture(i).PictType(), g.GetMSOPicture(i).PictType());
    EXPECT_EQ(Buf(again.GetMSOPicture(i)), Buf(g.GetMSOPicture(i)));
    EXPECT_EQ(again.GetMSOPicture(i).Hash(), g.GetMSOPicture(i).Hash());
    EXPECT_EQ(again.GetMSOPicture(i).RefCount(), g.GetMSOPicture(i).RefCount());
  }
  EXPECT_EQ(again.GetMSOPicture(2).MetafileHeader().SizeX, 5);

  // The bitmap as a file: 14-byte header, file size 70,014, pixels after
  // the info header and the 256-entry palette.
  TMemoryStream file;
  g.GetMSOPicture(3).SaveToStream(file);
  ASSERT_EQ(file.Size(), 70014);
  const Bytes head(file.Memory(), file.Memory() + 14);
  EXPECT_EQ(head, Cat({Hex("42 4D"), Le32(70014), Le32(0), Le32(14 + 40 + 1024)}));
}

TEST(EscherGroup, BadInputRaisesEscherErrors) {
  const Bytes png = Hex("89 50 4E 47");
  const Bytes goodBSE = BSE(kPNG, 1, BitmapBlip(kPNG, 0x6E0, png));
  const Bytes dgg = FDGG(1026, 2, 1, {1, 2});
  Bytes truncated = MSORec(0xF, 0, 0xF000, Cat({dgg, kDefaultOPT}));
  truncated.resize(truncated.size() - 10);
  Bytes NameBeyond = BSE(0, 1, {}, Bytes(3, 0x41));
  NameBeyond[8 + 33] = 20;  // cbName
  struct TCase {
    const char* Name;
    Bytes Records;
    const char* Message;
  };
  const TCase cases[] = {
      {"truncated group", RecordsOf(truncated), "cut short"},
      {"not a DggContainer", RecordsOf(MSORec(0xF, 0, 0xF002, dgg)), "Expected record missing: DGGContainer"},
      {"record beyond the container",
       RecordsOf(Cat({Hex("0F 00 00 F0 10 00 00 00"), Hex("00 00 06 F0 20 00 00 00"), Bytes(8, 0)})),
       "beyond MSODRAWINGGROUP"},
      {"header split", GroupRecords(Cat({dgg, Bytes(4, 0)})), "MSOHeader split in MSODRAWINGGROUP"},
      {"FDGG counts beyond it",
       GroupRecords(MSORec(0, 0, 0xF006, Cat({Le32(1026), Le32(0x10000000), Le32(2), Le32(1)}))),
       "clusters beyond its record"},
      {"CLSID", GroupRecords(Cat({dgg, MSORec(0, 0, 0xF016, Bytes(16, 0))})), "CLSID in MSODRAWINGGROUP"},
      {"huge complex length", GroupRecords(Cat({dgg, MSORec(3, 1, 0xF00B, Hex("80 C3 00 00 00 70"))})),
       "beyond its record"},
      {"BSE size differs from the BLIP",
       GroupRecords(Cat({dgg, BStore(2, Cat({goodBSE, BSE(kPNG, 1, BitmapBlip(kPNG, 0x6E0, png), {}, 1)}))})),
       "Blip size in BSE don't match actually blip"},
      {"cbSave beyond the BLIP",
       GroupRecords(Cat({dgg, BStore(1, BSE(kEMF, 1, MetafileBlip(kEMF, 0x3D4, GroupPattern(10, 1), 10, 0xFE, 11)))})),
       "beyond its BLIP"},
      {"metafile that does not inflate",
       GroupRecords(Cat({dgg, BStore(1, BSE(kEMF, 1, MetafileBlip(kEMF, 0x3D4, GroupPattern(10, 1), 10, 0, 10)))})),
       "can not be inflated"},
      {"cbName beyond the BSE", GroupRecords(Cat({dgg, BStore(1, NameBeyond)})), "name length 20 beyond"},
      {"no BSE in the store", GroupRecords(Cat({dgg, BStore(1, kDefaultOPT)})), "Expected record missing: BSE"},
      {"BSE without its BLIP", GroupRecords(Cat({dgg, BStore(1, BSE(kPNG, 1, {}))})), "Expected record missing: BLIP"},
      {"BLIP beyond its BSE",
       GroupRecords(Cat({dgg, BStore(1, BSE(kPNG, 1, Hex("00 6E 1E F0 40 00 00 00"), {}, 0x40))})), "beyond its BSE"},
      {"store entry beyond the store", GroupRecords(Cat({dgg, BStore(1, Hex("02 00 07 F0 FF 00 00 00"))})),
       "beyond the blip store"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEscherGroup g;
    const std::string message = MessageOf<EEscherError>([&] { ReadGroup(c.Records, g); });
    EXPECT_NE(message, "");
    EXPECT_NE(message.find(c.Message), std::string::npos) << message;
  }
  // The pictures read before a failure stay in the group.
  TEscherGroup g;
  EXPECT_NE(MessageOf<EEscherError>([&] { ReadGroup(cases[7].Records, g); }), "");
  ASSERT_EQ(g.Pictures().Count(), 1);
  EXPECT_EQ(Buf(g.GetMSOPicture(0)), png);
}

// ---- Drawings and shape-id blocks ----------------------------------------------

std::vector<uint32_t> GroupIds(uint32_t AFirst, uint32_t ACount) {
  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < ACount; ++i) ids.push_back(AFirst + i);
  return ids;
}

// The FDGG record a group writes.
Bytes WrittenFDGG(TEscherGroup& AGroup) {
  const Bytes out = WriteGroup(AGroup);
  TEscherGroup back;
  ReadGroup(out, back);
  const auto& d = back.DGG();
  std::vector<uint32_t> fidcls;
  for (const TDGGData& c : d.Clusters) {
    fidcls.push_back(c.FIDCL.DgId);
    fidcls.push_back(c.FIDCL.SpIdUsed);
  }
  return FDGG(d.MaxSpId, d.SavedShapes, d.SavedDrawings, fidcls);
}

// Registers a new drawing, checking the drawing id and block it gets.
void AddExpecting(TEscherGroup& AGroup, TFakeDrawing& ADrawing, uint16_t ADgId, uint32_t ABlock) {
  uint16_t dg = 0;
  uint32_t block = 0;
  AGroup.AddDrawing(&ADrawing, dg, block);
  EXPECT_EQ(dg, ADgId);
  EXPECT_EQ(block, ABlock);
  ADrawing.FDgId = dg;
}

// New drawings on an empty group: the default properties and colours, ids
// from 1 and blocks from 1,024; a drawing of 1,500 shapes takes a second
// block; the clusters, spidMax and counts are computed from the shapes.
TEST(EscherGroup, NewDrawingsAndTheirShapeBlocks) {
  TEscherGroup g;
  TFakeDrawing d1(0, {}), d2(0, {});
  AddExpecting(g, d1, 1, 1024);
  EXPECT_EQ(g.OPT().WriteToBuffer(true), kDefaultOPT);
  EXPECT_EQ(g.SplitMenuColors(), (std::vector<uint32_t>{0x0800000D, 0x0800000C, 0x08000017, 0x100000F7}));
  d1.FIds = GroupIds(1024, 1024);  // the block is full
  AddExpecting(g, d2, 2, 2048);
  d2.FIds = {2048, 2049};
  EXPECT_EQ(g.NextSpIdBlock(1), 3072u);
  for (uint32_t id : GroupIds(3072, 476)) d1.FIds.push_back(id);
  EXPECT_EQ(WrittenFDGG(g), FDGG(3548, 1502, 2, {1, 1024, 2, 2, 1, 476}));
  // The whole group: FDGG, the properties, the colours.
  EXPECT_EQ(WriteGroup(g),
            GroupRecords(Cat({FDGG(3548, 1502, 2, {1, 1024, 2, 2, 1, 476}), kDefaultOPT, kSplitColors})));

  // Deleting the middle drawing leaves its block empty in its place.
  g.DeleteDrawing(2);
  EXPECT_EQ(WrittenFDGG(g), FDGG(3548, 1500, 1, {1, 1024, 0, 0, 1, 476}));
  // The next drawing: an id above every live one, a block above every one used.
  TFakeDrawing d3(0, {});
  AddExpecting(g, d3, 2, 4096);

  EXPECT_EQ(MessageOf<EEscherError>([&] { g.FlagDrawingChanged(9); }), "Can not update FIDCL for DgId #9");
  EXPECT_EQ(MessageOf<EEscherError>([&] { g.NextSpIdBlock(9); }), "Can not update FIDCL for DgId #9");
  EXPECT_EQ(MessageOf<EEscherError>([&] { g.DeleteDrawing(9); }), "Can not delete FIDCL for DgId #9");
  TEscherGroup empty;
  empty.DeleteDrawing(9);  // nothing to delete
}

// A group read from a file: a new drawing takes the next id above the live
// ones and the block above spidMax; the read properties stay; attached
// drawings are counted from their shapes, the others written as read.
TEST(EscherGroup, DrawingsOfAGroupReadFromAFile) {
  const Bytes opt = MSORec(3, 1, 0xF00B, Hex("BF 00 08 00 08 00"));
  TEscherGroup g;
  ReadGroup(GroupRecords(Cat({FDGG(2049, 3, 2, {1, 2, 3, 1}), opt})), g);
  TFakeDrawing sheet1(1, {1024, 1025, 1026});
  g.AttachDrawing(&sheet1);
  g.FlagDrawingChanged(1);
  TFakeDrawing added(0, {});
  AddExpecting(g, added, 4, 3072);
  added.FIds = {3072, 3073};
  EXPECT_EQ(g.OPT().WriteToBuffer(true), opt);
  EXPECT_TRUE(g.SplitMenuColors().size() == 4u);
  EXPECT_EQ(WrittenFDGG(g), FDGG(3074, 6, 3, {1, 3, 3, 1, 4, 2}));
}

// Copied sheets share shape ids: a drawing's shapes in a block another
// drawing holds raise that block's count, the block keeps its holder.
TEST(EscherGroup, ShapesInABlockOfAnotherDrawing) {
  TEscherGroup g;
  ReadGroup(GroupRecords(Cat({FDGG(2049, 4, 2, {1, 3, 2, 1}), kDefaultOPT})), g);
  TFakeDrawing d1(1, {1024, 1025, 2050}), d2(2, {2048});
  g.AttachDrawing(&d1);
  g.AttachDrawing(&d2);
  EXPECT_EQ(WrittenFDGG(g), FDGG(2051, 4, 2, {1, 2, 2, 3}));
  // A drawing without shapes yet keeps its blocks.
  d2.FIds.clear();
  EXPECT_EQ(WrittenFDGG(g), FDGG(2051, 3, 2, {1, 2, 2, 3}));
}

// FIDCLs of drawing id 0 mark freed blocks: no drawing takes them over,
// they stay in their place as read.
TEST(EscherGroup, FreedBlocksStayAsRead) {
  TEscherGroup g;
  ReadGroup(GroupRecords(Cat({FDGG(3073, 7, 1, {0, 5, 1, 2}), kDefaultOPT})), g);
  TFakeDrawing d1(1, {2048, 2049}), d0(0, {});
  g.AttachDrawing(&d1);
  g.AttachDrawing(&d0);
  EXPECT_EQ(WrittenFDGG(g), FDGG(2050, 7, 1, {0, 5, 1, 2}));
  EXPECT_EQ(MessageOf<EEscherError>([&] { g.DeleteDrawing(0); }), "Can not delete FIDCL for DgId #0");
  EXPECT_EQ(MessageOf<EEscherError>([&] { g.FlagDrawingChanged(0); }), "Can not update FIDCL for DgId #0");
}

// ---- Pictures from files ---------------------------------------------------------

TEST(EscherPictures, TypesFromFileNames) {
  const std::pair<const char*, TMSOBlipType> cases[] = {
      {"a.wmf", msoblipWMF},   {"A.EMF", msoblipEMF},       {"x.pict", msoblipPICT}, {"x.jpg", msoblipJPEG},
      {"x.JPEG", msoblipJPEG}, {"dir.d/x.png", msoblipPNG}, {"x.Bmp", msoblipDIB}};
  for (const auto& [name, type] : cases) EXPECT_EQ(BlipTypeFromFileName(name), type) << name;
  EXPECT_EQ(MessageOf<EEscherError>([] { BlipTypeFromFileName("x.gif"); }), "Unknown picture type GIF");
}

TEST(EscherPictures, LoadedFromStreams) {
  TEscherGroup g;
  // A WMF loses its placeable header, whose bounds give the metafile's.
  // Those of a real picture: 1,885 x 2,022 units of 1/1000 inch.
  const Bytes placeable = Cat({Hex("D7 CD C6 9A 00 00"), Hex("E3 F8 AD F6 40 00 93 FE"), Hex("E8 03"), Bytes(6, 0)});
  const Bytes wmf = Hex("01 00 09 00 00 03");
  TMemoryStream s1(std::string(placeable.begin(), placeable.end()) + std::string(wmf.begin(), wmf.end()));
  TMSOPicture& p1 = g.Pictures().Add();
  EXPECT_EQ(p1.Name(), u"Picture 1");
  EXPECT_EQ(p1.FileBlipId(), 1);
  p1.LoadFromStream(s1, u"a.wmf", msoblipWMF);
  EXPECT_EQ(Buf(p1), wmf);
  const TMSOMetafileHeader& w = p1.MetafileHeader();
  EXPECT_EQ(std::vector<int32_t>({w.Left, w.Top, w.Right, w.Bottom, w.SizeX, w.SizeY}),
            std::vector<int32_t>({-1821, -2387, 64, -365, 1723644, 1848917}));
  // Without the key the bytes are the metafile itself.
  TMemoryStream s2(std::string(wmf.begin(), wmf.end()));
  TMSOPicture& p2 = g.Pictures().Add();
  EXPECT_EQ(p2.Name(), u"Picture 2");
  p2.LoadFromStream(s2, u"b.wmf", msoblipWMF);
  EXPECT_EQ(Buf(p2), wmf);
  EXPECT_EQ(p2.MetafileHeader().Right, 100);

  // An EMF's bounds and frame (those of a real picture) give the
  // metafile's bounds and its size in EMU.
  Bytes emf = Cat({Le32(1), Le32(88), Le32(300), Le32(static_cast<uint32_t>(-616)), Le32(490),
                   Le32(static_cast<uint32_t>(-501)), Le32(9375), Le32(static_cast<uint32_t>(-19250)), Le32(15313),
                   Le32(static_cast<uint32_t>(-15656)), Le32(0x464D4520)});
  emf.resize(120, 0);
  TMemoryStream s4(std::string(emf.begin(), emf.end()));
  TMSOPicture& p4 = g.Pictures().Add();
  p4.LoadFromStream(s4, u"f.emf", msoblipEMF);
  EXPECT_EQ(Buf(p4), emf);
  const TMSOMetafileHeader& m = p4.MetafileHeader();
  EXPECT_EQ(std::vector<int32_t>({m.Left, m.Top, m.Right, m.Bottom, m.SizeX, m.SizeY}),
            std::vector<int32_t>({300, -616, 491, -500, 2137680, 1293840}));

  // A bitmap file: stored without its file header, saved with it again.
  const Bytes bmp = Cat({Hex("42 4D"), Le32(70), Le32(0), Le32(54), Le32(40), Le32(2), Le32(2), Hex("01 00 18 00"),
                         Le32(0), Le32(16), Le32(0), Le32(0), Le32(0), Le32(0), GroupPattern(16, 4)});
  TMemoryStream s3(std::string(bmp.begin(), bmp.end()));
  TMSOPicture& p3 = g.Pictures().Add();
  p3.LoadFromStream(s3, u"c.BMP", msoblipDIB);
  EXPECT_EQ(p3.PictureSize(), 56);
  TMemoryStream out;
  p3.SaveToStream(out);
  EXPECT_EQ(Bytes(out.Memory(), out.Memory() + out.Size()), bmp);
  TMemoryStream big(std::string(40000, 'x'));
  EXPECT_EQ(MessageOf<EEscherError>([&] { p3.LoadFromStream(big, u"d.bmp", msoblipDIB); }),
            "Bitmap (BMP) pictures can be max 32767 bytes in size");

  // The UID is the MD4 of the picture.
  TMemoryStream abc(std::string("abc"));
  p2.LoadFromStream(abc, u"e.png", msoblipPNG);
  EXPECT_EQ(p2.Hash(), (std::array<uint8_t, 16>{0xa4, 0x48, 0x01, 0x7a, 0xaf, 0x21, 0xd8, 0x52, 0x5f, 0xc1, 0x0a, 0xe8,
                                                0x7a, 0xa6, 0x72, 0x9d}));
}

TEST(EscherPictures, FilesAndTheirNames) {
  const auto dir = test::MakeTempDir("escher_pictures");
  const auto png = dir / "pic.png";
  {
    std::ofstream f(png, std::ios::binary);
    f << "\x89PNG\r\n\x1a\nDATA";
  }
  TEscherGroup g;
  TMSOPicture& p = g.Pictures().Add();
  p.SetFilename(png.u16string());
  EXPECT_EQ(p.PictType(), msoblipPNG);
  EXPECT_EQ(p.PictureSize(), 12);
  p.SaveToFile(dir / "copy.png");
  TMSOPicture& q = g.Pictures().Add();
  q.LoadFromFile(dir / "copy.png");
  EXPECT_EQ(Buf(q), Buf(p));
  // Another picture, or the same one, named after a file already used.
  std::u16string upper = png.u16string();
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  TMSOPicture& r = g.Pictures().Add();
  EXPECT_EQ(MessageOf<EEscherError>([&] { r.SetFilename(upper); }), "A picture with this name already exists.");
  EXPECT_EQ(MessageOf<EEscherError>([&] { p.SetFilename(png.u16string()); }),
            "A picture with this name already exists.");
  g.Pictures().ResetBlipRefCount();
  g.Pictures().Delete(2);
  EXPECT_EQ(g.Pictures().Count(), 2);
}

}  // namespace
}  // namespace xls
