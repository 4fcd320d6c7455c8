#include "workbook/biff/XLSStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"

namespace xls {
namespace {

using test::MessageOf;

// One record: header and body.
std::string StreamRec(uint16_t AId, const std::string& ABody) {
  std::string r;
  r += static_cast<char>(AId & 0xFF);
  r += static_cast<char>(AId >> 8);
  r += static_cast<char>(ABody.size() & 0xFF);
  r += static_cast<char>(ABody.size() >> 8);
  return r + ABody;
}

std::string Pattern(size_t ACount, int ASeed = 0) {
  std::string s(ACount, '\0');
  for (size_t i = 0; i < ACount; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(ASeed)) & 0xFF);
  return s;
}

struct TRecordInfo {
  uint16_t Id;
  uint16_t Length;
  bool operator==(const TRecordInfo&) const = default;
};

// The physical records of a stream, by walking the headers.
std::vector<TRecordInfo> StreamRecords(std::string_view ABytes) {
  std::vector<TRecordInfo> out;
  size_t pos = 0;
  while (pos + 4 <= ABytes.size()) {
    const auto id = static_cast<uint16_t>(static_cast<uint8_t>(ABytes[pos]) | (static_cast<uint8_t>(ABytes[pos + 1]) << 8));
    const auto len = static_cast<uint16_t>(static_cast<uint8_t>(ABytes[pos + 2]) | (static_cast<uint8_t>(ABytes[pos + 3]) << 8));
    out.push_back({id, len});
    pos += 4 + len;
  }
  return out;
}

// A compound file holding the given streams.
std::string CompoundWith(const std::vector<std::pair<std::u16string, std::string>>& AStreams) {
  TCompoundFile cf;
  for (const auto& [name, data] : AStreams) cf.Root().CreateStream(name)->SetData(data);
  return cf.SaveToBytes();
}

TEST(XLSStream, PlainFileVersionFromTheFirstWord) {
  const auto dir = test::MakeTempDir("xlsstream_plain");
  const struct {
    std::string Head;
    TExcelVersion Version;
  } cases[] = {
      {std::string("\x09\x00\x04\x00", 4), xvExcel21}, {std::string("\x09\x02\x06\x00", 4), xvExcel30},
      {std::string("\x09\x04\x06\x00", 4), xvExcel40}, {std::string("\x09\x08\x10\x00", 4), xvNone},
      {std::string("\x08\x00\x00\x00", 4), xvNone},    {std::string("\x09", 1), xvNone},
      {std::string(), xvNone},
  };
  for (const auto& c : cases) {
    const auto path = dir / "plain.xls";
    test::WriteFileBytes(path, c.Head);
    TXLSStream s;
    EXPECT_EQ(s.OpenStorageRead(path), c.Version);
    EXPECT_EQ(s.FileVersion(), c.Version);
    EXPECT_EQ(s.Pos(), 0);
    EXPECT_EQ(s.Size(), static_cast<int32_t>(c.Head.size()));
  }
}

TEST(XLSStream, CompoundFileVersionFromTheStreamName) {
  const auto dir = test::MakeTempDir("xlsstream_names");
  const std::string bof = StreamRec(kRecBOF, Pattern(16));
  const struct {
    std::vector<std::pair<std::u16string, std::string>> Streams;
    TExcelVersion Version;
  } cases[] = {
      {{{u"Book", "old"}, {u"Workbook", bof}}, xvExcel97},
      {{{u"Book", bof}}, xvExcel50},
      {{{u"WORKBOOK", bof}}, xvExcel97},  // names compare ignoring case
      {{{u"EncryptionInfo", "x"}, {u"EncryptedPackage", "y"}}, xvOffice2007Encrypted},
  };
  for (const auto& c : cases) {
    test::WriteFileBytes(dir / "f.xls", CompoundWith(c.Streams));
    TXLSStream s;
    EXPECT_EQ(s.OpenStorageRead(dir / "f.xls"), c.Version);
    TBIFFHeader h;
    if (c.Version != xvOffice2007Encrypted) {
      ASSERT_EQ(s.ReadHeader(h), 4);
      EXPECT_EQ(h.RecID, kRecBOF);
    }
  }
  test::WriteFileBytes(dir / "f.xls", CompoundWith({{u"Data", "x"}}));
  TXLSStream s;
  EXPECT_EQ(MessageOf<EXLSException>([&] { s.OpenStorageRead(dir / "f.xls"); }), "The file is not an Excel workbook");
}

// A stream is read from its start, a compound file or a plain record
// stream by its first bytes, as a file is; one in memory where it lies
// (the record stream is its bytes, or a part of them), any other once.
TEST(XLSStream, AStreamIsReadFromItsStartAsAFileIs) {
  const auto dir = test::MakeTempDir("xlsstream_source");
  // A workbook stream past the mini stream's cutoff, whose sectors follow
  // each other, as a compound file is read in place.
  const std::string compound =
      CompoundWith({{u"Workbook", StreamRec(kRecBOF, Pattern(16)) + StreamRec(kRecEOF, Pattern(5000))}});
  const std::string plain = StreamRec(kRecBOF2, Pattern(4));
  for (const std::string* bytes : {&compound, &plain}) {
    const bool isPlain = bytes == &plain;
    SCOPED_TRACE(isPlain ? "plain" : "compound");
    test::WriteFileBytes(dir / "f.xls", *bytes);
    TMemoryStream memory(*bytes);
    TPointerMemoryStream view(*bytes);
    TFileStream file(dir / "f.xls", fmOpenRead);
    for (TStream* source : std::initializer_list<TStream*>{&memory, &view, &file}) {
      source->SetPosition(3);
      TXLSStream s;
      EXPECT_EQ(s.OpenStorageRead(*source), isPlain ? xvExcel21 : xvExcel97);
      EXPECT_EQ(source->Position(), 0);
      EXPECT_EQ(s.Size(), isPlain ? 8 : 5024);
      TBIFFHeader h;
      ASSERT_EQ(s.ReadHeader(h), 4);
      EXPECT_EQ(h.RecID, isPlain ? kRecBOF2 : kRecBOF);
      // Only a stream in memory is read where it lies.
      const std::optional<std::string_view> inMemory = BytesInMemory(*source);
      const bool inPlace = s.Memory().data() >= inMemory.value_or("").data() &&
                           s.Memory().data() < inMemory.value_or("").data() + inMemory.value_or("").size();
      EXPECT_EQ(inPlace, inMemory.has_value());
    }
  }
}

// Reading a file with other streams and storages and writing it again keeps
// them, with their CLSIDs, beside the new workbook stream; the old "Workbook"
// and "Book" are not carried over.
TEST(XLSStream, OtherElementsAreCarriedOverOnWrite) {
  TCompoundFile cf;
  cf.Root().CreateStream(u"Workbook")->SetData(StreamRec(kRecBOF, Pattern(16)));
  cf.Root().CreateStream(u"Book")->SetData("old book");
  cf.Root().CreateStream(u"\x05SummaryInformation")->SetData(Pattern(300, 1));
  TCompoundEntry* vba = cf.Root().CreateStorage(u"_VBA_PROJECT_CUR");
  TClsid clsid{};
  clsid[0] = 0x42;
  vba->SetClsid(clsid);
  vba->CreateStream(u"PROJECT")->SetData(Pattern(5000, 2));
  TMemoryStream source(cf.SaveToBytes());

  TExtraObjects extra;
  {
    TXLSStream s;
    s.SetExtraObjects(&extra);
    s.OpenStorageRead(source);
  }
  ASSERT_NE(extra.SavedStorage(), nullptr);
  EXPECT_EQ(extra.SavedStorage()->Root().Find(u"Workbook"), nullptr);
  EXPECT_EQ(extra.SavedStorage()->Root().Find(u"Book"), nullptr);

  TMemoryStream target;
  TXLSStream w;
  w.SetExtraObjects(&extra);
  w.SetTargetStream(&target);
  w.OpenStorageWrite({}, xvExcel97);
  const std::string body = StreamRec(kRecBOF, Pattern(16, 9)) + StreamRec(kRecEOF, "");
  w.WriteBufHeader(body.data() + 4, kRecBOF, 16);
  w.WriteHeader(kRecEOF, 0);
  w.CloseStorage();

  const auto out = TCompoundFile::FromBytes(target.Bytes());
  ASSERT_NE(out->Root().OpenStream(u"Workbook"), nullptr);
  EXPECT_EQ(out->Root().OpenStream(u"Workbook")->Data(), body);
  EXPECT_EQ(out->Root().Find(u"Book"), nullptr);
  ASSERT_NE(out->Root().OpenStream(u"\x05SummaryInformation"), nullptr);
  EXPECT_EQ(out->Root().OpenStream(u"\x05SummaryInformation")->Data(), Pattern(300, 1));
  const TCompoundEntry* outVba = out->Root().OpenStorage(u"_VBA_PROJECT_CUR");
  ASSERT_NE(outVba, nullptr);
  EXPECT_EQ(outVba->Clsid(), clsid);
  EXPECT_EQ(outVba->OpenStream(u"PROJECT")->Data(), Pattern(5000, 2));

  // BIFF5 writes "Book".
  TMemoryStream target5;
  TXLSStream w5;
  w5.SetTargetStream(&target5);
  w5.OpenStorageWrite({}, xvExcel50);
  w5.WriteHeader(kRecEOF, 0);
  w5.CloseStorage();
  const auto out5 = TCompoundFile::FromBytes(target5.Bytes());
  EXPECT_NE(out5->Root().OpenStream(u"Book"), nullptr);
  EXPECT_EQ(out5->Root().Find(u"Workbook"), nullptr);
}

TEST(XLSStream, WriteGoesToTheFileOnlyOnClose) {
  const auto dir = test::MakeTempDir("xlsstream_write");
  const auto path = dir / "out.xls";
  test::WriteFileBytes(path, "previous");
  {
    // Destroyed without CloseStorage (a failed save): the file stays.
    TXLSStream s;
    s.OpenStorageWrite(path, xvExcel97);
    s.WriteHeader(kRecBOF, 0);
  }
  EXPECT_EQ(test::ReadFileBytes(path), "previous");
  TXLSStream s;
  s.OpenStorageWrite(path, xvExcel97);
  s.WriteHeader(kRecEOF, 0);
  s.CloseStorage();
  TXLSStream r;
  EXPECT_EQ(r.OpenStorageRead(path), xvExcel97);
  EXPECT_EQ(r.Memory(), StreamRec(kRecEOF, ""));
  // Below BIFF5 the stream is written plain.
  s.OpenStorageWrite(path, xvExcel40);
  s.WriteBufHeader("\x00\x00\x10\x00\x00\x00", kRecBOF4, 6);
  s.CloseStorage();
  EXPECT_EQ(test::ReadFileBytes(path), StreamRec(kRecBOF4, std::string("\x00\x00\x10\x00\x00\x00", 6)));
  EXPECT_EQ(MessageOf<EXLSException>([&] { s.OpenStorageWrite({}, xvExcel97); }), "Filename is missing");
}

// A logical record of 20,000 bytes: 8,224 + 8,224 + 3,552, read back whole.
TEST(XLSStream, WriteCONTINUESplitsAndJoiningReadsItBack) {
  const std::string body = Pattern(20000);
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  w.WriteCONTINUE(kRecMSODRAWINGGROUP, body.data(), 20000);
  w.WriteCONTINUE(0x0099, "ab", 2);
  w.WriteCONTINUE(0x0098, nullptr, 0);
  const std::string bytes(w.Memory());
  EXPECT_EQ(StreamRecords(bytes), (std::vector<TRecordInfo>{{kRecMSODRAWINGGROUP, 8224},
                                                      {kRecCONTINUE, 8224},
                                                      {kRecCONTINUE, 3552},
                                                      {0x0099, 2},
                                                      {0x0098, 0}}));

  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  TBIFFHeader h;
  ASSERT_EQ(r.ReadHeader(h), 4);
  r.BeginCONTINUERead();
  EXPECT_TRUE(r.ReadCONTINUEActive());
  EXPECT_EQ(MessageOf<EXLSException>([&] { r.BeginCONTINUERead(); }), "CONTINUE read active");
  std::string back(20000, '\0');
  EXPECT_EQ(r.Read(back.data(), 20000), 20000);
  EXPECT_EQ(back, body);
  // The next record is no continuation: the logical record ends here.
  char extra;
  try {
    r.Read(&extra, 1);
    FAIL() << "no exception";
  } catch (const EXLSRecordError& e) {
    EXPECT_EQ(e.RecId(), 0x0099);
    EXPECT_EQ(e.Offset(), 20000 + 12);
    EXPECT_EQ(std::string(e.what()), "CONTINUE record is missing (record 0x0099 at offset 20012)");
  }
  r.EndCONTINUERead();
  ASSERT_EQ(r.ReadHeader(h), 4);
  EXPECT_EQ(h.RecID, 0x0099);
}

// Joining follows each record's real length, not a fixed 8,224 bytes per
// piece; without joining, reading past the record is an error.
TEST(XLSStream, JoiningFollowsTheRealRecordLengths) {
  const std::string a = Pattern(100, 1), b = Pattern(7, 2), c = Pattern(300, 3);
  const std::string bytes = StreamRec(kRecMSODRAWINGGROUP, a) + StreamRec(kRecCONTINUE, b) + StreamRec(kRecCONTINUE, "") +
                            StreamRec(kRecMSODRAWINGGROUP, c) + StreamRec(kRecEOF, "");
  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  TBIFFHeader h;
  r.ReadHeader(h);
  r.BeginCONTINUERead();
  std::string back(407, '\0');
  EXPECT_EQ(r.Read(back.data(), 50), 50);
  EXPECT_EQ(r.Read(back.data() + 50, 357), 357);
  EXPECT_EQ(back, a + b + c);
  r.EndCONTINUERead();
  EXPECT_EQ(r.PeekHeader(), kRecEOF);

  r.Seek(0, 0);
  r.ReadHeader(h);
  std::string part(101, '\0');
  try {
    r.Read(part.data(), 101);
    FAIL() << "no exception";
  } catch (const EXLSRecordError& e) {
    EXPECT_EQ(e.RecId(), kRecMSODRAWINGGROUP);
    EXPECT_EQ(e.Offset(), 0);
  }
}

// Continued header and footer pictures repeat a 14-byte header of their own,
// which is not part of the joined data.
TEST(XLSStream, HFPictureContinuationsDropTheirHeader) {
  const std::string first = Pattern(40, 4), second = Pattern(30, 5);
  const std::string bytes = StreamRec(kRecHFPICTURE, first) + StreamRec(kRecHFPICTURE, std::string(14, 'H') + second) +
                            StreamRec(kRecHFPICTURE, std::string(10, 'H'));
  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  TBIFFHeader h;
  r.ReadHeader(h);
  r.BeginCONTINUERead();
  std::string back(70, '\0');
  EXPECT_EQ(r.Read(back.data(), 70), 70);
  EXPECT_EQ(back, first + second);
  char more;
  EXPECT_THROW(r.Read(&more, 1), EXLSRecordError);  // the third is shorter than its header
}

TEST(XLSStream, SplitWrite) {
  const struct {
    std::vector<int> Writes;
    std::vector<TRecordInfo> Records;
  } cases[] = {
      {{100}, {{0x00FC, 100}}},
      {{8224}, {{0x00FC, 8224}}},                       // exactly full: no empty CONTINUE
      {{8000, 224}, {{0x00FC, 8224}}},
      {{8225}, {{0x00FC, 8224}, {kRecCONTINUE, 1}}},
      {{8224, 1}, {{0x00FC, 8224}, {kRecCONTINUE, 1}}},
      {{20000}, {{0x00FC, 8224}, {kRecCONTINUE, 8224}, {kRecCONTINUE, 3552}}},
      {{16448}, {{0x00FC, 8224}, {kRecCONTINUE, 8224}}},
      {{}, {{0x00FC, 0}}},
  };
  for (const auto& c : cases) {
    TXLSStream w;
    w.OpenRawMemStreamWrite();
    w.WriteHeader(0x0099, 0);  // something before the split record
    w.BeginCONTINUEWrite(8224);
    w.WriteHeader(0x00FC, 0);
    int total = 0;
    for (int n : c.Writes) {
      const std::string data = Pattern(static_cast<size_t>(n), total);
      EXPECT_EQ(w.Write(data.data(), n), n);
      total += n;
    }
    w.EndCONTINUEWrite();
    w.WriteHeader(kRecEOF, 0);
    auto expected = c.Records;
    expected.insert(expected.begin(), TRecordInfo{0x0099, 0});
    expected.push_back({kRecEOF, 0});
    EXPECT_EQ(StreamRecords(w.Memory()), expected) << total;
  }
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  EXPECT_THROW(w.BeginCONTINUEWrite(9000), EXLSException);
}

TEST(XLSStream, CutRecordsAndTheEndOfTheStream) {
  // A record announcing 20 bytes with 6 left.
  const std::string bytes = StreamRec(kRecBOF, Pattern(16)) + StreamRec(0x0203, Pattern(20)).substr(0, 10);
  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  TBIFFHeader h;
  std::string buf(20, '\0');
  ASSERT_EQ(r.ReadHeader(h), 4);
  r.Read(buf.data(), h.Length);
  ASSERT_EQ(r.ReadHeader(h), 4);
  EXPECT_EQ(h.Length, 20);
  EXPECT_EQ(r.Read(buf.data(), 6), 6);  // what is there can be read
  try {
    r.Read(buf.data(), 1);
    FAIL() << "no exception";
  } catch (const EXLSRecordError& e) {
    EXPECT_EQ(e.RecId(), 0x0203);
    EXPECT_EQ(e.Offset(), 20);
    EXPECT_EQ(std::string(e.what()), "Record cut short by the end of the stream (record 0x0203 at offset 20)");
  }
  // A partial header at the end is the end.
  TXLSStream t;
  t.OpenRawMemStreamRead(StreamRec(kRecEOF, "") + "\x0A");
  ASSERT_EQ(t.ReadHeader(h), 4);
  EXPECT_EQ(t.PeekHeader(), 0);
  EXPECT_EQ(t.Pos(), 4);  // PeekHeader at the end does not move
  EXPECT_EQ(t.ReadHeader(h), 1);
  EXPECT_EQ(t.ReadHeader(h), 0);
  // A continuation needed at the end of the stream.
  TXLSStream j;
  j.OpenRawMemStreamRead(StreamRec(kRecMSODRAWINGGROUP, "abc"));
  j.ReadHeader(h);
  j.BeginCONTINUERead();
  EXPECT_THROW(j.Read(buf.data(), 4), EXLSRecordError);
}

// A stream cut at every offset reads the same whether its headers come
// from the bytes in place (ReadHeader on a stream being read) or through
// the copying read (ReadOtherHeader): every whole header, its offset, the
// bytes of a partial header at the end, and the error for a body cut short.
TEST(XLSStream, HeadersOfAStreamCutAtEveryOffset) {
  const std::string whole =
      StreamRec(kRecBOF, Pattern(16)) + StreamRec(0x0203, Pattern(20, 1)) + StreamRec(0x0201, "") + StreamRec(kRecEOF, "");
  const std::vector<TRecordInfo> records = StreamRecords(whole);
  enum { kInPlace, kCopied };
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // What the bytes say, walked by hand.
    std::string expected;
    size_t at = 0;
    for (const TRecordInfo& rec : records) {
      if (at + 4 > cut) break;
      expected += "header " + std::to_string(rec.Id) + "/" + std::to_string(rec.Length) + " at " + std::to_string(at) + ";";
      if (at + 4 + rec.Length > cut) {
        char text[96];
        std::snprintf(text, sizeof text, "Record cut short by the end of the stream (record 0x%04X at offset %zu)", rec.Id, at);
        expected += text;
        at = std::string::npos;
        break;
      }
      at += 4 + rec.Length;
      expected += "body to " + std::to_string(at) + ";";
    }
    if (at != std::string::npos) expected += "end with " + std::to_string(cut - at) + " bytes";
    for (const int way : {kInPlace, kCopied}) {
      SCOPED_TRACE(way == kInPlace ? "in place" : "copied");
      TXLSStream r;
      r.OpenRawMemStreamRead(std::string_view(whole).substr(0, cut));
      std::string got;
      for (;;) {
        const int64_t start = r.Pos();
        TBIFFHeader h;
        const int32_t n = way == kInPlace ? r.ReadHeader(h) : r.ReadOtherHeader(h);
        if (n < 4) {
          got += "end with " + std::to_string(n) + " bytes";
          break;
        }
        got += "header " + std::to_string(h.RecID) + "/" + std::to_string(h.Length) + " at " + std::to_string(start) + ";";
        std::string body(h.Length, '\0');
        try {
          if (h.Length) r.Read(body.data(), h.Length);
        } catch (const EXLSRecordError& e) {
          got += e.what();
          EXPECT_EQ(r.Pos(), start + 4);  // nothing of the cut body is consumed
          break;
        }
        got += "body to " + std::to_string(r.Pos()) + ";";
      }
      EXPECT_EQ(got, expected);
    }
  }
}

// Bodies handed out in place: only bytes of the current record that the
// stream holds, with the readable room the caller asks for after them; a
// refusal consumes nothing, so the caller's copying read goes on as if it
// had not asked.
TEST(XLSStream, ReadInPlaceStaysInsideTheRecordAndTheStream) {
  const std::string bytes = StreamRec(kRecBOF, Pattern(16)) + StreamRec(0x0203, Pattern(20, 1)) +
                            StreamRec(kRecEOF, "") + StreamRec(0x0204, Pattern(30, 2)).substr(0, 14);
  struct TCase {
    const char* What;
    int Record;  // headers read first (0: none)
    int32_t Skip;  // body bytes read before asking
    int32_t Count, Slack;
    bool InPlace;
  };
  const TCase cases[] = {
      {"before any record", 0, 0, 4, 0, false},
      {"a whole body", 1, 0, 16, 0, true},
      {"the rest of a body", 2, 5, 15, 0, true},
      {"past the record's end", 2, 5, 16, 0, false},
      {"more than the record", 1, 0, 17, 0, false},
      {"room up to the stream's end", 1, 0, 16, static_cast<int32_t>(bytes.size()) - 4, true},
      {"room past the stream's end", 1, 0, 16, static_cast<int32_t>(bytes.size()) - 3, false},
      {"nothing asked", 2, 0, 0, 0, false},
      {"a body cut short", 4, 0, 30, 0, false},
      {"the part of a cut body held", 4, 0, 10, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TXLSStream r;
    r.OpenRawMemStreamRead(bytes);
    TBIFFHeader h;
    for (int k = 0; k < c.Record; ++k) {
      if (k > 0) r.Seek(h.Length, 1);
      ASSERT_EQ(r.ReadHeader(h), 4);
    }
    std::string skipped(static_cast<size_t>(c.Skip), '\0');
    if (c.Skip) r.Read(skipped.data(), c.Skip);
    const int64_t pos = r.Pos();
    const uint8_t* p = r.ReadInPlace(c.Count, c.Slack);
    EXPECT_EQ(p != nullptr, c.InPlace);
    if (p) {
      EXPECT_EQ(reinterpret_cast<const char*>(p), r.Memory().data() + pos);
      EXPECT_EQ(r.Pos(), pos + c.Count);
    } else {
      EXPECT_EQ(r.Pos(), pos);
    }
  }
}

// Memory behind the reader goes back to the system in steps of megabytes;
// what lies after the point given reads as before, and going back before
// it is refused with a clear error instead of reading given-back bytes.
TEST(XLSStream, ReleasedMemoryIsNeverReadAgain) {
  std::string bytes;
  for (int i = 0; i < 1200; ++i) bytes += StreamRec(0x0203, Pattern(8000, i));
  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  TBIFFHeader h;
  std::string body(8000, '\0');
  int64_t release = 0;
  for (int i = 0; i < 1200; ++i) {
    SCOPED_TRACE(i);
    const int64_t at = r.Pos();
    // Every record, as the workbook reader does: only steps of some
    // megabytes are given back.
    r.ReleaseBefore(at);
    if (i == 10) {
      // Below the step nothing went: going back still works.
      r.Seek(0, 0);
      EXPECT_EQ(r.PlainBytes(0, 4).size(), 4u);
      r.Seek(at, 0);
    }
    if (i == 900) release = at;
    ASSERT_EQ(r.ReadHeader(h), 4);
    ASSERT_EQ(r.Read(body.data(), h.Length), 8000);
    ASSERT_EQ(body, Pattern(8000, i));
  }
  ASSERT_GT(release, 0);
  const int64_t end = r.Pos();
  const std::string seekBack = MessageOf<EXLSException>([&] { r.Seek(release - 4 * 8004, 0); });
  EXPECT_NE(seekBack.find("cannot go back to offset"), std::string::npos) << seekBack;
  EXPECT_EQ(r.Pos(), end);
  EXPECT_THROW(r.PlainBytes(0, 4), EXLSException);
  // The last records are still there to copy.
  EXPECT_EQ(r.PlainBytes(end - 8004, 8004).size(), 8004u);
}

// Hostile streams, read record by record (whole logical records when
// joining): each ends cleanly or with an error naming the record and offset.
TEST(XLSStream, BadInput) {
  const std::string absurd = std::string("\x03\x02\xFF\xFF", 4) + Pattern(10);
  const struct {
    const char* Name;
    std::string Bytes;
    bool Join;
    int Records;  // whole records read before the end or the error
    const char* Error;
  } cases[] = {
      {"empty", "", false, 0, ""},
      {"one byte", "\x09", false, 0, ""},
      {"absurd length", absurd, false, 0, "Record cut short by the end of the stream (record 0x0203 at offset 0)"},
      {"absurd length joined", absurd, true, 0, "Record cut short by the end of the stream (record 0x0203 at offset 0)"},
      {"zero-length records", StreamRec(0, "") + StreamRec(0, "") + StreamRec(kRecCONTINUE, "") + StreamRec(kRecEOF, ""), false, 4, ""},
      {"zero-length continuations", StreamRec(kRecMSODRAWINGGROUP, "") + StreamRec(kRecCONTINUE, "") + StreamRec(kRecCONTINUE, "x"),
       true, 0, "CONTINUE record is missing (record 0x003C at offset 13)"},
      {"continuation header cut", StreamRec(kRecMSODRAWINGGROUP, "abcd") + "\x3C\x00", true, 0,
       "CONTINUE record is missing (record 0x00EB at offset 8)"},
      {"continuation body cut", StreamRec(kRecMSODRAWINGGROUP, "abcd") + StreamRec(kRecCONTINUE, "xyz").substr(0, 5), true, 0,
       "Record cut short by the end of the stream (record 0x003C at offset 8)"},
      {"picture continuation too short", StreamRec(kRecHFPICTURE, "abcd") + StreamRec(kRecHFPICTURE, "12345"), true, 0,
       "Continued record shorter than its header (record 0x0866 at offset 8)"},
  };
  for (const auto& c : cases) {
    TXLSStream r;
    r.OpenRawMemStreamRead(c.Bytes);
    int records = 0;
    std::string error;
    try {
      TBIFFHeader h;
      std::string buf(70000, '\0');
      while (r.ReadHeader(h) == 4) {
        if (c.Join) {
          // Two bytes more than the first record holds.
          r.BeginCONTINUERead();
          r.Read(buf.data(), h.Length + 2);
        } else {
          r.Read(buf.data(), h.Length);
        }
        ++records;
      }
    } catch (const EXLSRecordError& e) {
      error = e.what();
    }
    EXPECT_EQ(records, c.Records) << c.Name;
    EXPECT_EQ(error, c.Error) << c.Name;
  }
}

TEST(XLSStream, PeekSeekAndReadsOutsideARecord) {
  const std::string bytes = StreamRec(kRecBOF, Pattern(16)) + StreamRec(kRecEOF, "");
  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  EXPECT_EQ(r.PeekHeader(), kRecBOF);
  EXPECT_EQ(r.Pos(), 0);
  // Before a header, Read reads plain bytes up to the end.
  char head[4];
  EXPECT_EQ(r.Read(head, 4), 4);
  EXPECT_EQ(r.Seek(-4, 1), 0);
  EXPECT_EQ(r.Seek(5, 7), 0);  // unknown origin: nothing moves
  EXPECT_EQ(r.Pos(), 0);
  EXPECT_EQ(r.Seek(-4, 2), 20);
  std::string rest(10, '\0');
  EXPECT_EQ(r.Read(rest.data(), 10), 4);
  TBIFFHeader h;
  EXPECT_EQ(r.ReadHeader(h), 0);
  EXPECT_EQ(r.Size(), 24);  // a raw memory stream knows its size, as readers bound their lengths by it
}

TEST(XLSStream, PeekMSOHeader) {
  // An Escher header (version 15, type 0xF000) inside a record.
  const std::string escher("\x0F\x00\x00\xF0\x10\x00\x00\x00", 8);
  const std::string bytes = StreamRec(kRecMSODRAWINGGROUP, escher + "abcd") + StreamRec(kRecEOF, "");
  TXLSStream r;
  r.OpenRawMemStreamRead(bytes);
  TBIFFHeader h;
  r.ReadHeader(h);
  EXPECT_EQ(r.PeekMSOHeader(), 0xF000);
  EXPECT_EQ(r.Pos(), 4);
  char buf[8];
  r.Read(buf, 8);
  EXPECT_EQ(r.PeekMSOHeader(), 0);  // 4 bytes left in the record
  EXPECT_EQ(r.Read(buf, 4), 4);
}

TEST(XLSStream, WideStrings) {
  std::string body = std::string("\x00", 1) + "abc";
  body += std::string("\x01", 1) + std::string("x\0y\0", 4);
  body += std::string("\x01", 1);  // a UTF-16 string of 30,000 characters with none there
  TXLSStream r;
  r.OpenRawMemStreamRead(StreamRec(0x0018, body));
  TBIFFHeader h;
  r.ReadHeader(h);
  std::u16string s;
  EXPECT_EQ(r.ReadWideString(3, s), 4);
  EXPECT_EQ(s, u"abc");
  EXPECT_EQ(r.ReadWideString(2, s), 5);
  EXPECT_EQ(s, u"xy");
  EXPECT_THROW(r.ReadWideString(30000, s), EXLSRecordError);
  EXPECT_THROW(r.ReadWideString(-1, s), EXLSRecordError);

  TXLSStream w;
  w.OpenRawMemStreamWrite();
  w.WriteWideString(u"h\u00e9", true);
  w.WriteWideString(u"", true);
  w.WriteWideString(u"z", false);
  w.WriteUnicodeStr16(std::string("\x01", 1) + std::string("a\0b\0", 4));
  w.WriteUnicodeStr16("");
  w.WriteUnicodeStr8(std::string("\x00", 1) + "xyz");
  EXPECT_EQ(w.Memory(), std::string("\x02\x00\x01h\x00\xe9\x00"
                                    "\x00\x00"
                                    "\x01z\x00"
                                    "\x02\x00\x01\x61\x00\x62\x00"
                                    "\x00\x00"
                                    "\x03\x00xyz",
                                    26));
  EXPECT_EQ(w.WrittenBytes(), 26);
  EXPECT_THROW(w.WriteWideString(std::u16string(70000, u'a'), true), EXLSException);
}

TEST(XLSStream, CellAreasAndEscherHeaders) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  TXLSCellArea area;
  area.Col1 = 1;
  area.Row1 = 2;
  area.Col2 = 3;
  area.Row2 = 65535;
  w.WriteCellArea(area);
  w.WriteMSOHeader(0x0F, 0x002, 0xF004, 0x12345678);
  w.WriteWord(0x0042, 1200);
  EXPECT_EQ(w.Memory(), std::string("\x02\x00\xFF\xFF\x01\x00\x03\x00"
                                    "\x2F\x00\x04\xF0\x78\x56\x34\x12"
                                    "\x42\x00\x02\x00\xB0\x04",
                                    22));
  TMemoryStream target;
  TXLSStream w2;
  w2.SetTargetStream(&target);
  w2.OpenStorageWrite({}, xvExcel2007);
  EXPECT_EQ(MessageOf<EXLSException>([&] { w2.WriteCellArea(area); }), "Unhandled Excel version");
  EXPECT_EQ(MessageOf<EXLSException>([&] { w2.WriteCellAreaI(area); }), "Unhandled Excel version");
}

TEST(XLSStream, WriteFileTakesHexGroups) {
  const auto dir = test::MakeTempDir("xlsstream_hex");
  test::WriteFileBytes(dir / "rec.txt", "0A FF 1z c0");  // 'z' counts as 0
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  w.WriteFile(0x0099, 4, dir / "rec.txt");
  EXPECT_EQ(w.Memory(), std::string("\x99\x00\x04\x00\x0A\xFF\x10\xC0", 8));
  EXPECT_THROW(w.WriteFile(0x0099, 5, dir / "rec.txt"), EXLSException);
}

}  // namespace
}  // namespace xls
