#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscherTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherRecords.h"

namespace xls {
namespace {

using test::Bytes;
using test::Hex;
using test::MessageOf;
using test::Written;

// One MSODRAWING record holding ABody, opened with its header read.
void OpenRecord(TXLSStream& AStream, const Bytes& ABody) {
  std::string r;
  r += static_cast<char>(kRecMSODRAWING & 0xFF);
  r += static_cast<char>(kRecMSODRAWING >> 8);
  r += static_cast<char>(ABody.size() & 0xFF);
  r += static_cast<char>(ABody.size() >> 8);
  r.append(ABody.begin(), ABody.end());
  AStream.OpenRawMemStreamRead(r);
  TBIFFHeader h;
  AStream.ReadHeader(h);
}

TEST(EscherRecords, HeaderFromBytesAndFromTheStream) {
  const Bytes b = Hex("0F 00 02 F0 10 27 00 00");
  const TMSOHeader h = MSOHeaderFromBytes(b);
  EXPECT_EQ(h.VerInst, 0x000F);
  EXPECT_EQ(h.FBT, 0xF002);
  EXPECT_EQ(h.Length, 10000u);
  EXPECT_TRUE(MSOIsContainer(h));
  EXPECT_EQ(MSOInstance(MSOHeaderFromBytes(Hex("B3 00 0B F0 00 00 00 00"))), 0x00B);
  EXPECT_EQ(Written([&](TXLSStream& s) { WriteMSOHeader(s, h); }), b);

  TXLSStream s;
  OpenRecord(s, Hex("0F 00 02 F0 10 27 00 00 01 02 03"));
  TMSOHeader r;
  ReadMSOHeader(s, r);
  EXPECT_EQ(r.FBT, 0xF002);
  // Three bytes left: a second header is cut short.
  EXPECT_NE(MessageOf<EEscherError>([&] { ReadMSOHeader(s, r); }), "");
  EXPECT_NE(MessageOf<EEscherError>([&] { MSOHeaderFromBytes(Hex("0F 00 02")); }), "");
}

TEST(EscherRecords, RecordListKeepsLeavesAndWholeContainers) {
  TMSORecords list;
  list.Add(MSOHeaderFromBytes(Hex("00 00 1E F1 04 00 00 00")), Hex("0D 00 00 08"));
  // A container kept whole: its header and all its children's bytes.
  list.Add(MSOHeaderFromBytes(Hex("0F 00 22 F1 08 00 00 00")), Hex("00 00 33 F1 00 00 00 00"));
  // A container header alone, its children following as items.
  list.Add(MSOHeaderFromBytes(Hex("0F 00 05 F0 08 00 00 00")), {});
  EXPECT_EQ(list.Size(), 8 + 4 + 8 + 8 + 8);
  EXPECT_EQ(Written([&](TXLSStream& s) { list.Write(s); }),
            Hex("00 00 1E F1 04 00 00 00 0D 00 00 08  0F 00 22 F1 08 00 00 00 00 00 33 F1 00 00 00 00"
                "0F 00 05 F0 08 00 00 00"));
  TMSORecords copy;
  list.Assign(copy);
  list.Clear();
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.Items(1).Body.size(), 8u);
}

// Property tables read and written back: every form of property, with the
// bytes worked out by hand.
TEST(EscherRecords, OPTReadsAndWritesBackEveryPropertyForm) {
  struct TCase {
    const char* Name;
    int32_t ItemCount;
    const char* Body;
  };
  const TCase cases[] = {
      {"simple", 2, "BF 00 08 00 08 00  81 01 41 00 00 08"},
      {"blip", 2, "04 41 03 00 00 00  7F 00 80 00 80 00"},
      // Complex: wzName "ab" (6 bytes: text and its null), then a 4-byte array.
      {"complex", 3, "80 C3 06 00 00 00  C5 81 04 00 00 00  BF 01 10 00 10 00  61 00 62 00 00 00  01 02 03 04"},
      // A complex flag with length 0 has no data.
      {"empty complex", 1, "80 C3 00 00 00 00"},
      // More properties than the instance announces: all kept, the count written as read.
      {"beyond count", 1, "BF 00 08 00 08 00  81 01 41 00 00 08"},
      {"empty", 0, ""},
      // An array whose length (8) leaves out its 6-byte header, then a name.
      {"array length without header", 3,
       "45 81 08 00 00 00  BF 01 10 00 10 00  80 83 06 00 00 00  02 00 02 00 F0 FF 01 00 00 00 02 00 00 00"
       "61 00 62 00 00 00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes body = Hex(c.Body);
    TOPT opt;
    opt.LoadFromBuffer(body, c.ItemCount);
    EXPECT_EQ(opt.ItemCount(), c.ItemCount);
    EXPECT_EQ(opt.Size(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(opt.WriteToBuffer(false), body);
    Bytes withHeader = Hex("00 00 0B F0");
    withHeader[0] = static_cast<uint8_t>(c.ItemCount * 16 + 3);
    withHeader[1] = static_cast<uint8_t>((c.ItemCount * 16 + 3) >> 8);
    for (int i = 0; i < 4; ++i) withHeader.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
    withHeader.insert(withHeader.end(), body.begin(), body.end());
    EXPECT_EQ(opt.WriteToBuffer(true), withHeader);
    EXPECT_EQ(Written([&](TXLSStream& s) { opt.WriteToStream(s); }), withHeader);

    TXLSStream s;
    OpenRecord(s, body);
    TOPT fromStream;
    fromStream.LoadFromStream(s, static_cast<int32_t>(body.size()), c.ItemCount);
    EXPECT_EQ(fromStream.WriteToBuffer(true), withHeader);
  }
}

TEST(EscherRecords, OPTLookups) {
  TOPT opt;
  opt.LoadFromBuffer(
      Hex("04 00 00 00 01 00  04 41 03 00 00 00  80 00 07 00 00 00  80 C3 06 00 00 00  61 00 62 00 00 00"), 4);
  EXPECT_EQ(opt.Find(kOptPib), 1);
  EXPECT_EQ(opt.Find(kOptPib | kOptIsBlip), 1);
  EXPECT_EQ(opt.Find(0x0181), -1);
  EXPECT_EQ(opt.FindValue(0x0181), -1);
  EXPECT_EQ(opt.FindValue(0x0181, 9), 9);
  EXPECT_EQ(opt.FindValue(kOptRotation), 0x10000);
  EXPECT_EQ(opt.BlipId(), 3);
  EXPECT_EQ(opt.TxId(), 7);
  EXPECT_EQ(opt.FindString(kOptName), u"ab");
  EXPECT_EQ(opt.FindString(kOptPib), u"");
  EXPECT_TRUE(opt.GetComplex(3));
  EXPECT_FALSE(opt.GetComplex(2));
  opt.SetBlipId(5);
  EXPECT_EQ(opt.BlipId(), 5);
  EXPECT_EQ(MessageOf<EEscherError>([&] { opt.SetValue(3, 1); }), "OPT value is complex");

  // The array's header is part of its data, the name after it is read
  // where it stands.
  TOPT arrays;
  arrays.LoadFromBuffer(Hex("45 81 08 00 00 00  80 83 06 00 00 00  02 00 02 00 F0 FF 01 00 00 00 02 00 00 00"
                            "61 00 62 00 00 00"),
                        2);
  ASSERT_EQ(arrays.Count(), 2);
  EXPECT_EQ(arrays.GetExtra(0).size(), 14u);
  EXPECT_EQ(arrays.FindString(kOptName), u"ab");

  TOPT none;
  EXPECT_EQ(none.TxId(), 0);
  EXPECT_EQ(none.BlipId(), -1);
  EXPECT_EQ(MessageOf<EEscherError>([&] { none.SetBlipId(1); }), "Shape has no Blip Id");
}

TEST(EscherRecords, OPTBuildAndUpdate) {
  TOPT opt;
  opt.AddValue(kOptFillColor, 0x08000041);
  opt.AddValue(kOptPib, 2, true);
  opt.AddValue(kOptRotation, 0x5A0000);  // goes first
  opt.AddString(kOptName, u"Pic");
  opt.AddExtra(0x0145, 3);
  opt.SetItemCount();
  EXPECT_EQ(opt.ItemCount(), 5);
  EXPECT_EQ(opt.WriteToBuffer(true), Hex("53 00 0B F0 29 00 00 00"
                                         "04 00 00 00 5A 00  81 01 41 00 00 08  04 41 02 00 00 00"
                                         "80 83 08 00 00 00  45 81 03 00 00 00"
                                         "50 00 69 00 63 00 00 00  00 00 00"));
  opt.UpdateString(kOptName, u"X");
  opt.UpdateExtra(0x0145, 1);
  opt.UpdateValue(kOptFillColor, 7);
  opt.UpdateValue(0x0300, 1);  // absent: nothing
  opt.UpdateString(0x0301, u"absent");
  opt.Extra(4)[0] = 0xEE;
  EXPECT_EQ(opt.WriteToBuffer(false), Hex("04 00 00 00 5A 00  81 01 07 00 00 00  04 41 02 00 00 00"
                                          "80 83 04 00 00 00  45 81 01 00 00 00"
                                          "58 00 00 00  EE"));
  EXPECT_EQ(MessageOf<EEscherError>([&] { opt.UpdateValue(kOptName, 1); }), "OPT value is complex");

  TOPT copy;
  copy.AddValue(1, 1);
  copy.Clear();
  opt.Assign(copy);
  EXPECT_EQ(copy.WriteToBuffer(true), opt.WriteToBuffer(true));
  copy.Extra(4)[0] = 1;
  EXPECT_EQ(opt.GetExtra(4)[0], 0xEE);  // a deep copy
}

TEST(EscherRecords, OPTRejectsLengthsBeyondItsRecord) {
  struct TCase {
    const char* Name;
    const char* Body;
    const char* Message;
  };
  const TCase cases[] = {
      {"partial property", "BF 00 08 00 08 00  81 01", "Error when reading OPT items, Length <> 0"},
      {"complex beyond body", "80 C3 07 00 00 00  61 00 62 00 00 00", "beyond its record"},
      {"negative complex", "80 C3 FE FF FF FF  61 00", "beyond its record"},
      {"huge complex", "80 C3 00 00 00 70", "beyond its record"},
      // The second property's data would overlap the first's.
      {"two complex", "80 C3 04 00 00 00  81 C3 04 00 00 00  00 00 00 00", "beyond its record"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TOPT opt;
    EXPECT_NE(MessageOf<EEscherError>([&] { opt.LoadFromBuffer(Hex(c.Body), 1); }).find(c.Message), std::string::npos);
  }
  // A length beyond the record fails on the stream, too.
  TXLSStream s;
  OpenRecord(s, Hex("BF 00 08 00 08 00"));
  TOPT opt;
  EXPECT_NE(MessageOf<EEscherError>([&] { opt.LoadFromStream(s, 0x7FFFFFF0, 1); }), "");
  EXPECT_NE(MessageOf<EEscherError>([&] { opt.LoadFromStream(s, -6, 1); }), "");
}

}  // namespace
}  // namespace xls
