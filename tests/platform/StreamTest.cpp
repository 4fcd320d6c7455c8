#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Exception.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

TEST(Stream, MemoryStreamGrowsAndFillsGapsWithZeros) {
  TMemoryStream s;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string chunk(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
    s.WriteBytes(chunk);
    expected += chunk;
  }
  EXPECT_EQ(s.Size(), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(s.Position(), s.Size());
  EXPECT_EQ(s.Bytes(), expected);

  // A write past the end fills the gap with zeros.
  s.Seek(10, soEnd);
  s.WriteBytes("xy");
  EXPECT_EQ(s.Bytes().substr(expected.size()), std::string(10, '\0') + "xy");

  // Shrinking pulls the position back; Clear empties.
  s.SetSize(5);
  EXPECT_EQ(s.Position(), 5);
  EXPECT_EQ(s.Bytes(), expected.substr(0, 5));
  EXPECT_THROW(s.SetSize(-1), EStreamError);
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Position(), 0);
}

// Writes that overwrite, straddle the end or leave a gap, after the stream
// has grown and shrunk (so the buffer's spare room holds stale bytes that
// must never show).
TEST(Stream, MemoryStreamWritesAroundTheEnd) {
  struct TCase {
    int64_t Position;
    std::string Bytes;
    std::string Expected;
  };
  const TCase cases[] = {
      {2, "XY", "abXYefgh"},                            // inside
      {6, "XYZW", "abcdefXYZW"},                        // straddles the end
      {8, "XY", "abcdefghXY"},                          // at the end
      {11, "XY", std::string("abcdefgh\0\0\0XY", 13)},  // past the end
      {0, "0123456789", "0123456789"},                  // over all of it
  };
  for (const TCase& c : cases) {
    TMemoryStream s;
    s.WriteBytes(std::string(4096, '#'));
    s.SetSize(0);
    s.WriteBytes("abcdefgh");
    s.SetPosition(c.Position);
    s.WriteBytes(c.Bytes);
    EXPECT_EQ(s.Bytes(), c.Expected) << c.Position;
    EXPECT_EQ(s.Position(), c.Position + static_cast<int64_t>(c.Bytes.size()));
  }
}

TEST(Stream, SeekRulesAndReadsAtTheEnd) {
  TMemoryStream s("0123456789");
  EXPECT_EQ(s.Seek(3, soBeginning), 3);
  EXPECT_EQ(s.Seek(2, soCurrent), 5);
  EXPECT_EQ(s.Seek(-1, soEnd), 9);
  EXPECT_EQ(s.Seek(-9, soCurrent), 0);
  // A position below 0 raises and leaves the position alone.
  s.SetPosition(4);
  EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
  EXPECT_THROW(s.Seek(-5, soCurrent), EStreamError);
  EXPECT_THROW(s.Seek(-11, soEnd), EStreamError);
  EXPECT_EQ(s.Position(), 4);
  s.SetPosition(INT64_MAX - 1);
  EXPECT_THROW(s.Seek(2, soCurrent), EStreamError);
  EXPECT_THROW(s.Seek(INT64_MAX, soEnd), EStreamError);

  // Past the end: allowed, and reads give nothing.
  char buffer[4] = {};
  s.Seek(20, soBeginning);
  EXPECT_EQ(s.Read(buffer, 4), 0);
  s.Seek(-2, soEnd);
  EXPECT_EQ(s.Read(buffer, 4), 2);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(s.Read(buffer, 4), 0);
  EXPECT_EQ(s.Read(buffer, -1), 0);
  s.Seek(-2, soEnd);
  EXPECT_THROW(s.ReadBuffer(buffer, 3), EStreamError);
  EXPECT_THROW(s.ReadBuffer(buffer, -1), EStreamError);
  EXPECT_THROW(s.WriteBuffer(buffer, -1), EStreamError);
}

TEST(Stream, PointerStreamReadsInPlaceAndIsReadOnly) {
  std::string data = "abcdef";
  {
    TPointerMemoryStream s(data);
    EXPECT_EQ(s.Memory(), reinterpret_cast<const uint8_t*>(data.data()));  // no copy
    data[1] = 'B';  // the stream sees the owner's buffer
    EXPECT_EQ(s.ReadRest(), "aBcdef");
    EXPECT_THROW(s.Write("x", 1), EStreamError);
    EXPECT_THROW(s.WriteBytes("x"), EStreamError);
    EXPECT_THROW(s.SetSize(2), EStreamError);
    EXPECT_THROW(s.Seek(-7, soEnd), EStreamError);
    s.SetPosition(100);
    char c = 0;
    EXPECT_EQ(s.Read(&c, 1), 0);
  }
  // The stream did not own the buffer: it is still ours and intact.
  EXPECT_EQ(data, "aBcdef");

  TPointerMemoryStream empty;
  EXPECT_EQ(empty.Size(), 0);
  EXPECT_EQ(empty.ReadRest(), "");
  EXPECT_THROW(empty.SetStreamData(nullptr, 4), EStreamError);
  EXPECT_THROW(empty.SetStreamData(data.data(), -1), EStreamError);
  empty.SetStreamData(data.data() + 2, 2);
  EXPECT_EQ(empty.ReadRest(), "cd");
}

// Readers may take the bytes of a stream in memory where they lie, all of
// them wherever the stream stands; other streams, and classes derived from
// the memory streams (which may read otherwise), give none.
TEST(Stream, BytesInMemoryAreThoseOfTheMemoryStreamsOnly) {
  const std::string data = "abcdef";
  TMemoryStream memory(data);
  memory.SetPosition(4);
  ASSERT_TRUE(BytesInMemory(memory).has_value());
  EXPECT_EQ(BytesInMemory(memory)->data(), reinterpret_cast<const char*>(memory.Memory()));
  EXPECT_EQ(*BytesInMemory(memory), data);
  TPointerMemoryStream view(std::string_view(data).substr(1, 3));
  ASSERT_TRUE(BytesInMemory(view).has_value());
  EXPECT_EQ(BytesInMemory(view)->data(), data.data() + 1);
  EXPECT_EQ(BytesInMemory(view)->size(), 3u);
  class TDerived : public TMemoryStream {};
  EXPECT_FALSE(BytesInMemory(TDerived()).has_value());
  const fs::path dir = test::MakeTempDir("stream_in_memory");
  test::WriteFileBytes(dir / "f.bin", data);
  EXPECT_FALSE(BytesInMemory(TFileStream(dir / "f.bin", fmOpenRead)).has_value());
}

TEST(Stream, CopyFromAndReadRest) {
  TMemoryStream source("hello, world");
  TMemoryStream target;
  source.SetPosition(7);
  // Count 0 copies the whole source from its start, wherever it stands.
  EXPECT_EQ(target.CopyFrom(source, 0), 12);
  EXPECT_EQ(target.Bytes(), "hello, world");
  // A count copies from the source's position.
  source.SetPosition(7);
  target.Clear();
  EXPECT_EQ(target.CopyFrom(source, 5), 5);
  EXPECT_EQ(target.Bytes(), "world");
  // More than the source holds raises.
  source.SetPosition(7);
  EXPECT_THROW(target.CopyFrom(source, 6), EStreamError);
  // A large copy goes through in several chunks.
  TMemoryStream big(std::string(3 << 20, 'z'));
  TMemoryStream copy;
  EXPECT_EQ(copy.CopyFrom(big, 0), 3 << 20);
  EXPECT_EQ(copy.Bytes(), big.Bytes());

  source.SetPosition(5);
  EXPECT_EQ(source.ReadRest(), ", world");
  EXPECT_EQ(source.ReadRest(), "");
  source.SetPosition(50);
  EXPECT_EQ(source.ReadRest(), "");
}

TEST(Stream, FileStreamReadsWritesAndNamesTheFileInErrors) {
  const fs::path dir = test::MakeTempDir("stream");
  const fs::path file = dir / "data.bin";
  {
    TFileStream s(file, fmCreate);
    s.WriteBytes("0123456789");
    s.Seek(2, soBeginning);
    s.WriteBytes("AB");
    s.Seek(3, soEnd);
    s.WriteBytes("!");
    s.Flush();
    EXPECT_EQ(s.Size(), 14);
    s.SetSize(12);
    EXPECT_EQ(s.Position(), 12);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadRest(), std::string("01AB456789\0\0", 12));
    EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
    EXPECT_EQ(s.FileName(), file);
  }
  {
    TFileStream s(file, fmOpenRead);
    char buffer[4];
    EXPECT_EQ(s.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "01AB");
    EXPECT_NE(test::MessageOf<EStreamError>([&] { s.WriteBytes("x"); }).find(file.string()), std::string::npos);
  }
  {
    TFileStream s(file, fmCreate);  // truncates
    EXPECT_EQ(s.Size(), 0);
  }
  const fs::path missing = dir / "missing.bin";
  const std::string openError = test::MessageOf<EStreamError>([&] { TFileStream s(missing, fmOpenRead); });
  EXPECT_NE(openError.find(missing.string()), std::string::npos) << openError;
  const fs::path noFolder = dir / "no" / "such" / "file.bin";
  const std::string createError = test::MessageOf<EStreamError>([&] { TFileStream s(noFolder, fmCreate); });
  EXPECT_NE(createError.find(noFolder.string()), std::string::npos) << createError;
  const std::string folderError = test::MessageOf<EStreamError>([&] { TFileStream s(dir, fmOpenRead); });
  EXPECT_NE(folderError.find(dir.string()), std::string::npos) << folderError;
  EXPECT_FALSE(fs::exists(missing));

  // Memory stream to file and back.
  TMemoryStream m(std::string("\0\1\2\3xyz", 7));
  m.SaveToFile(dir / "copy.bin");
  TMemoryStream back;
  back.LoadFromFile(dir / "copy.bin");
  EXPECT_EQ(back.Bytes(), m.Bytes());
  EXPECT_EQ(back.Position(), 0);
  EXPECT_THROW(back.LoadFromFile(missing), EStreamError);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace xls
