/*
 * Checks deflate and inflate in both forms, with the zlib header and as the bare data of a ZIP
 * entry. Compress and Decompress are the two halves of each round trip: data goes through a
 * TCompressionStream into a memory stream, and the resulting bytes come back through a
 * TDecompressionStream. zlib's own crc32 and Python's zlib module act as independent judges, so an
 * error made alike in both directions still shows. Other tests pin down when gathered bytes reach
 * deflate, where a shared source or destination is left, and how damaged input fails. The buffer
 * functions at the end do the same work in one call, without streams.
 */
#include "workbook/core/XLSZipStreams.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace xls {
namespace {

// Text shaped like a sheet part: compressible, but not trivially.
std::string StreamSheetLikeText(size_t ABytes, uint32_t ASeed = 1) {
  // A fixed seed makes mt19937 give the same numbers on every platform, so a failure can be
  // repeated.
  std::mt19937 rng(ASeed);
  std::string text;
  // The last row may run past ABytes before it is cut. A row is 47 characters plus its number
  // twice, so 63 at eight digits, and the extra 64 avoid a reallocation.
  text.reserve(ABytes + 64);
  for (int row = 1; text.size() < ABytes; ++row) {
    text += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\" t=\"n\"><v>" +
            std::to_string(rng() % 100000) + "</v></c></row>";
  }
  // Cuts to the exact size, usually in the middle of a row, because the tests count on exact
  // lengths. For ABytes of 0 the loop never runs and the text is empty.
  text.resize(ABytes);
  return text;
}

// Bytes that deflate cannot shrink.
std::string StreamNoiseBytes(size_t ABytes, uint32_t ASeed = 7) {
  std::mt19937 rng(ASeed);
  std::string bytes(ABytes, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  return bytes;
}

// The reference checksum, taken by zlib in one call over the whole data and compared with what the
// streams add up piece by piece. An empty string gives 0.
uint32_t StreamCrc(const std::string& AData) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(AData.data()), static_cast<uInt>(AData.size())));
}

// Deflates with writes of the given sizes, cycling through them.
std::string Compress(const std::string& AData, TCompressionLevel ALevel, bool AsZip,
                     const std::vector<size_t>& AWrites = {100000}) {
  // AWrites must hold at least one size, and no zeros: an empty list would divide by zero below,
  // and a list of zeros only would never advance.
  TMemoryStream out;
  TCompressionStream zip(ALevel, out, AsZip);
  size_t at = 0;
  for (size_t i = 0; at < AData.size(); ++i) {
    // The last write is capped at what is left. With sizes {7, 8191, 3} and 8192 bytes of data,
    // the writes are 7 and then 8185 bytes.
    const size_t n = std::min(AWrites[i % AWrites.size()], AData.size() - at);
    EXPECT_EQ(zip.Write(AData.data() + at, static_cast<int64_t>(n)), static_cast<int64_t>(n));
    at += n;
  }
  // Finish has to come before the totals and the output are looked at: small writes may still be
  // gathered in the stream, and the deflate data has no end mark yet. For empty data it is the
  // only call made.
  zip.Finish();
  EXPECT_EQ(zip.UncompressedSize(), static_cast<int64_t>(AData.size()));
  EXPECT_EQ(zip.CRC32Val(), StreamCrc(AData));
  return std::string(out.Bytes());
}

// Reads until a call returns nothing. A short block does not end the loop, so the result is
// complete whatever AChunk is; an exception from Read passes to the caller, which the tests of
// damaged data rely on.
std::string ReadAll(TDecompressionStream& AStream, int64_t AChunk = 4096) {
  std::string result;
  std::string block(static_cast<size_t>(AChunk), '\0');
  for (;;) {
    const int64_t n = AStream.Read(block.data(), AChunk);
    if (n <= 0) break;
    result.append(block.data(), static_cast<size_t>(n));
  }
  return result;
}

std::string Decompress(const std::string& ACompressed, bool AsZip) {
  TMemoryStream source(ACompressed);
  if (AsZip) {
    // Bare deflate data is read with a bound on the compressed bytes, here all of them. Zip mode
    // is set before the first Read; tests that call ReadZip directly do without it.
    auto zip = TDecompressionStream::CreateZip(source, static_cast<int64_t>(ACompressed.size()));
    zip->SetZipMode(true);
    return ReadAll(*zip);
  }
  TDecompressionStream z(source);
  return ReadAll(z);
}

TEST(ZlibStreams, RoundTripEveryLevelModeAndWritePattern) {
  // The sizes lie on both sides of the 8192-byte gathering limit: 8191 is still gathered, 8192
  // goes straight through, and the mixed patterns force a switch between the two within one
  // stream.
  const std::vector<std::vector<size_t>> patterns = {{1}, {7, 8191, 3}, {8192}, {100000}, {65536, 1, 9000}};
  for (size_t size : {size_t(0), size_t(1), size_t(8191), size_t(8192), size_t(70000), size_t(300000)}) {
    // Odd sizes (1 and 8191) get noise, even ones get text, so both kinds of data are covered
    // without another loop.
    const std::string data = size % 2 ? StreamNoiseBytes(size) : StreamSheetLikeText(size);
    for (TCompressionLevel level : {clNone, clFastest, clDefault, clMax})
      for (bool asZip : {false, true})
        for (const auto& pattern : patterns) {
          if (size > 70000 && pattern.front() == 1) continue;  // byte-by-byte over 300 KB adds nothing
          const std::string packed = Compress(data, level, asZip, pattern);
          ASSERT_EQ(Decompress(packed, asZip), data)
              << "size " << size << " level " << int(level) << " zip " << asZip << " first write " << pattern[0];
        }
  }
}

TEST(ZlibStreams, OutputIsReadByPythonAndPythonOutputIsRead) {
  XLS_REQUIRE_PYTHON_MODULE("zlib");
  const auto dir = test::MakeTempDir("zlib_python");
  const std::string data = StreamSheetLikeText(200000);
  test::WriteFileBytes(dir / "raw.bin", Compress(data, clFastest, true));
  test::WriteFileBytes(dir / "zlib.bin", Compress(data, clMax, false));
  // In Python, a window size of -15 means raw deflate without header or checksum, matching the ZIP
  // form; the default expects the zlib header. Python then packs the data it has just unpacked, so
  // one run tests both directions.
  const auto r = test::RunPython(
      "import sys, zlib\n"
      "d = sys.argv[1]\n"
      "raw = zlib.decompress(open(d + '/raw.bin', 'rb').read(), -15)\n"
      "fmt = zlib.decompress(open(d + '/zlib.bin', 'rb').read())\n"
      "print(len(raw), zlib.crc32(raw), len(fmt), zlib.crc32(fmt))\n"
      "src = raw\n"
      "c = zlib.compressobj(6, zlib.DEFLATED, -15)\n"
      "open(d + '/py_raw.bin', 'wb').write(c.compress(src) + c.flush())\n"
      "open(d + '/py_zlib.bin', 'wb').write(zlib.compress(src, 9))\n",
      {dir.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The script prints length and checksum for the raw and the zlib file in turn, so the same pair
  // is expected twice.
  const std::string expected = std::to_string(data.size()) + " " + std::to_string(StreamCrc(data));
  EXPECT_EQ(r.Output, expected + " " + expected + "\n");
  EXPECT_EQ(Decompress(test::ReadFileBytes(dir / "py_raw.bin"), true), data);
  EXPECT_EQ(Decompress(test::ReadFileBytes(dir / "py_zlib.bin"), false), data);
}

TEST(CompressionStream, EmptyStreamIsTwoBytesInZipMode) {
  TMemoryStream out;
  TCompressionStream zip(clFastest, out, true);
  zip.Finish();
  // The length is given explicitly because the second byte is zero and would otherwise end the
  // literal.
  EXPECT_EQ(out.Bytes(), std::string("\x03\x00", 2));
  EXPECT_EQ(zip.CRC32Val(), 0u);
  // With no input there is nothing to relate the output to, so the rate must come out as 0 rather
  // than from a division by zero.
  EXPECT_EQ(zip.CompressionRate(), 0.0f);
}

TEST(CompressionStream, GathersWritesBelow8192Bytes) {
  TMemoryStream out;
  TCompressionStream zip(clDefault, out, true);
  // One stretch for each step below, 24584 bytes in all: 8191 and 10 written singly, then 8192 at
  // once, then 8191 at once.
  const std::string data = StreamSheetLikeText(8191 + 10 + 8192 + 8191);
  int64_t at = 0;
  for (int i = 0; i < 8191; ++i) zip.Write(data.data() + at++, 1);
  // Seek(0, soCurrent) and UncompressedSize tell how much deflate has been given, not how much the
  // caller has written, so both lag behind until the gathered bytes move on.
  EXPECT_EQ(zip.Seek(0, soCurrent), 0);  // all 8191 bytes still gathered
  zip.Write(data.data() + at++, 1);
  EXPECT_EQ(zip.Seek(0, soCurrent), 8191);  // the gathered bytes went, the new one stays
  for (int i = 0; i < 9; ++i) zip.Write(data.data() + at++, 1);
  EXPECT_EQ(zip.UncompressedSize(), 8191);
  zip.Write(data.data() + at, 8192);  // large: the 10 gathered bytes first, then these directly
  at += 8192;
  EXPECT_EQ(zip.UncompressedSize(), 8191 + 10 + 8192);
  zip.Write(data.data() + at, 8191);  // fits the empty block: gathered
  at += 8191;
  EXPECT_EQ(zip.UncompressedSize(), 8191 + 10 + 8192);
  // Flush pushes out the last 8191 gathered bytes. Only then do the size and the checksum cover
  // everything written.
  zip.Flush();
  EXPECT_EQ(zip.UncompressedSize(), at);
  EXPECT_EQ(zip.CRC32Val(), StreamCrc(data));
  zip.Finish();
  EXPECT_EQ(Decompress(std::string(out.Bytes()), true), data);
}

TEST(CompressionStream, CrcAndRateCoverWhatWasWritten) {
  TMemoryStream out;
  TCompressionStream zip(clMax, out, false);
  zip.Write("123456789", 9);
  // Nine bytes are far below the gathering limit, so without this Flush the checksum would not
  // include them yet.
  zip.Flush();
  EXPECT_EQ(zip.CRC32Val(), 0xCBF43926u);  // the standard check value
  const std::string zeros(100000, '\0');
  zip.Write(zeros.data(), static_cast<int64_t>(zeros.size()));
  zip.Finish();
  // Zeros shrink to almost nothing, so a value near 100 shows that the rate is the share saved,
  // not the share left.
  EXPECT_GT(zip.CompressionRate(), 95.0f);
  EXPECT_LT(zip.CompressionRate(), 100.0f);
}

TEST(CompressionStream, ContinuesWhereItLeftTheDestination) {
  // Another user of the destination moves it between writes; the compressed
  // data still comes out contiguous after the prefix.
  TMemoryStream out;
  out.WriteBytes("HEAD");
  // Noise keeps the output at least as long as the input: 300000 bytes fill four blocks of 65536
  // and part of a fifth, so output really is written between the moves of the destination.
  const std::string data = StreamNoiseBytes(300000);
  int blocks = 0;
  {
    TCompressionStream zip(clFastest, out, true);
    zip.SetOnProgress([&](TCustomZlibStream&) { ++blocks; });
    // The step must divide the data size, as it does here with ten writes, since the length passed
    // to Write is not capped.
    for (size_t at = 0; at < data.size(); at += 30000) {
      zip.Write(data.data() + at, 30000);
      // A stream that wrote at the current position would now overwrite the prefix from its second
      // byte on.
      out.SetPosition(1);
    }
    zip.Finish();
  }
  EXPECT_GE(blocks, 4);  // one per 65536 bytes of output
  EXPECT_EQ(out.Bytes().substr(0, 4), "HEAD");
  EXPECT_EQ(Decompress(std::string(out.Bytes().substr(4)), true), data);
}

TEST(CompressionStream, WriteStreamCompressesTheWholeSource) {
  const std::string data = StreamSheetLikeText(150000);
  TMemoryStream source(data);
  source.SetPosition(5000);  // taken from its start all the same
  TMemoryStream out;
  TCompressionStream zip(clFastest, out, true);
  zip.WriteStream(source);
  zip.Finish();
  EXPECT_EQ(zip.UncompressedSize(), static_cast<int64_t>(data.size()));
  EXPECT_EQ(zip.CRC32Val(), StreamCrc(data));
  EXPECT_EQ(Decompress(std::string(out.Bytes()), true), data);
}

TEST(ZlibStreams, RefusedOperations) {
  TMemoryStream out;
  TCompressionStream zip(clFastest, out, true);
  char byte = 0;
  EXPECT_EQ(test::MessageOf<ECompressionError>([&] { zip.Read(&byte, 1); }), "Invalid stream operation");
  // Asking for the current position is the one seek the compressing side is seen to accept; a real
  // move is refused in either form.
  EXPECT_EQ(test::MessageOf<ECompressionError>([&] { zip.Seek(1, soCurrent); }), "Invalid stream operation");
  EXPECT_EQ(test::MessageOf<ECompressionError>([&] { zip.Seek(0, soBeginning); }), "Invalid stream operation");
  zip.Finish();
  EXPECT_EQ(test::MessageOf<ECompressionError>([&] { zip.Write("x", 1); }), "Invalid stream operation");

  TMemoryStream source(Compress("some text", clFastest, false));
  TDecompressionStream unzip(source);
  EXPECT_EQ(test::MessageOf<EDecompressionError>([&] { unzip.Write("x", 1); }), "Invalid stream operation");
  // Forward is allowed, by unpacking and dropping bytes. From position 4, going back to 2 is
  // refused, and so is a step of -1; only a full rewind to 0 works, as a later test shows.
  unzip.Seek(4, soBeginning);
  EXPECT_EQ(test::MessageOf<EDecompressionError>([&] { unzip.Seek(2, soBeginning); }), "Invalid stream operation");
  EXPECT_EQ(test::MessageOf<EDecompressionError>([&] { unzip.Seek(-1, soCurrent); }), "Invalid stream operation");
  EXPECT_EQ(test::MessageOf<EDecompressionError>([&] { unzip.Seek(0, soEnd); }), "Invalid stream operation");
  // Both kinds derive from one zlib error class.
  EXPECT_THROW(unzip.Write("x", 1), EZlibError);
}

TEST(DecompressionStream, ZipReadTakesNoMoreThanItsSize) {
  const std::string data = StreamSheetLikeText(200000);
  const std::string packed = Compress(data, clFastest, true);
  TMemoryStream source(packed + "NEXT ENTRY");
  {
    // A bound of 0 means there is no input at all, so the read gives 0 bytes although deflate data
    // follows in the source.
    auto zip = TDecompressionStream::CreateZip(source, 0);
    char buffer[16];
    EXPECT_EQ(zip->ReadZip(buffer, 16), 0);
  }
  source.SetPosition(0);
  {
    auto zip = TDecompressionStream::CreateZip(source, static_cast<int64_t>(packed.size()));
    std::string out(data.size() + 100, '\0');
    // Asks for 100 bytes more than there are. The count must stop at the data's size, and the text
    // after the packed bytes must be neither unpacked nor consumed.
    EXPECT_EQ(zip->ReadZip(out.data(), static_cast<int64_t>(out.size())), static_cast<int64_t>(data.size()));
    out.resize(data.size());
    EXPECT_EQ(out, data);
    EXPECT_TRUE(zip->StreamEnded());
    EXPECT_EQ(zip->ReadZip(out.data(), 10), 0);
    EXPECT_EQ(zip->TotalIn(), static_cast<int64_t>(packed.size()));
  }
  EXPECT_EQ(source.Position(), static_cast<int64_t>(packed.size()));
  // A bound below the data's size gives a short read, not an error.
  source.SetPosition(0);
  auto cut = TDecompressionStream::CreateZip(source, static_cast<int64_t>(packed.size() / 2));
  std::string out(data.size(), '\0');
  const int64_t got = cut->ReadZip(out.data(), static_cast<int64_t>(out.size()));
  EXPECT_GT(got, 0);
  EXPECT_LT(got, static_cast<int64_t>(data.size()));
  EXPECT_FALSE(cut->StreamEnded());
  EXPECT_EQ(out.substr(0, static_cast<size_t>(got)), data.substr(0, static_cast<size_t>(got)));
  EXPECT_LE(source.Position(), static_cast<int64_t>(packed.size() / 2));
}

TEST(DecompressionStream, SharedSourceReadAlternately) {
  const std::string a = StreamNoiseBytes(150000, 1) + StreamSheetLikeText(150000, 2);
  const std::string b = StreamSheetLikeText(400000, 3);
  const std::string pa = Compress(a, clFastest, true), pb = Compress(b, clFastest, true);
  TMemoryStream source(pa + pb);
  source.SetPosition(0);
  // Each stream takes its start from the source's position at creation, so the position is set
  // before each one. From then on both move the same source, and each has to return to its own
  // place before fetching more.
  auto za = TDecompressionStream::CreateZip(source, static_cast<int64_t>(pa.size()));
  source.SetPosition(static_cast<int64_t>(pa.size()));
  auto zb = TDecompressionStream::CreateZip(source, static_cast<int64_t>(pb.size()));
  std::string ra, rb, block(3000, '\0');
  for (bool more = true; more;) {
    const int64_t na = za->ReadZip(block.data(), 3000);
    ra.append(block.data(), static_cast<size_t>(na));
    const int64_t nb = zb->ReadZip(block.data(), 1000);
    rb.append(block.data(), static_cast<size_t>(nb));
    // The first stream needs 100 rounds of 3000 bytes, the second 400 rounds of 1000. The loop
    // therefore runs until both give nothing, and the finished one must keep returning 0.
    more = na > 0 || nb > 0;
  }
  EXPECT_EQ(ra, a);
  EXPECT_EQ(rb, b);
}

TEST(DecompressionStream, SeekSkipsForwardAndRewindsToTheDataStart) {
  const std::string data = StreamSheetLikeText(100000);
  const std::string packed = Compress(data, clDefault, true);
  TMemoryStream source("PREFIX" + packed);
  source.SetPosition(6);
  auto zip = TDecompressionStream::CreateZip(source, static_cast<int64_t>(packed.size()));
  zip->SetZipMode(true);
  // Seek returns the new position in the unpacked data: 30000 from the start, then 12345 further
  // on gives 42345.
  EXPECT_EQ(zip->Seek(30000, soBeginning), 30000);
  EXPECT_EQ(zip->Seek(0, soCurrent), 30000);
  EXPECT_EQ(zip->Seek(12345, soCurrent), 42345);
  char buffer[10];
  ASSERT_EQ(zip->Read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), data.substr(42345, 10));
  // Rewinding goes back to where the compressed data began (not to the
  // start of the source), with the whole bound again.
  EXPECT_EQ(zip->Seek(0, soBeginning), 0);
  EXPECT_EQ(ReadAll(*zip), data);
  EXPECT_EQ(zip->Seek(0, soBeginning), 0);
  EXPECT_EQ(zip->Seek(int64_t(1) << 40, soBeginning), static_cast<int64_t>(data.size()));  // stops at the end
}

TEST(DecompressionStream, DamagedDataRaisesAndNeverLoops) {
  const std::string good = Compress(StreamSheetLikeText(50000), clFastest, false);
  std::string flipped = good;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0xFF);
  struct TCase {
    const char* What;
    std::string Bytes;
    bool Raw;
  };
  // Literals with zero bytes carry their length, or they would be cut at the first one. In the
  // last case only the final checksum byte is changed, so the data unpacks properly and the error
  // can appear only at its very end.
  const std::vector<TCase> cases = {
      {"bad zlib header", std::string("\x78\x00\x01\x02", 4), false},
      {"preset dictionary requested", std::string("\x78\xBB\x00\x00\x00\x01\x01\x02\x03", 9), false},
      {"invalid block type", std::string("\x07\x00\x00\x00", 4), true},
      {"stored block length check fails", std::string("\x01\x05\x00\x05\x00hello", 10), true},
      {"byte flipped in the middle", flipped, false},
      {"checksum wrong", good.substr(0, good.size() - 1) + char(good.back() ^ 1), false},
  };
  for (const auto& c : cases) {
    TMemoryStream source(c.Bytes);
    std::unique_ptr<TDecompressionStream> zip =
        c.Raw ? TDecompressionStream::CreateZip(source, static_cast<int64_t>(c.Bytes.size()))
              : std::make_unique<TDecompressionStream>(source);
    zip->SetZipMode(c.Raw);
    EXPECT_EQ(test::MessageOf<EDecompressionError>([&] { ReadAll(*zip); }), "ZLib decompress error") << c.What;
  }
  // Cut-off data is no error at this level: the read comes back short.
  TMemoryStream source(good.substr(0, good.size() / 2));
  // Half of the data has neither its end mark nor its checksum, so StreamEnded is what tells a
  // cut-off stream from a complete one.
  TDecompressionStream zip(source);
  EXPECT_LT(ReadAll(zip).size(), 50000u);
  EXPECT_FALSE(zip.StreamEnded());
}

TEST(DecompressionStream, EndsAtTheEndOfTheDataAndGivesBackTheRest) {
  const std::string data = StreamSheetLikeText(20000);
  const std::string packed = Compress(data, clMax, false);
  TMemoryStream source(packed + "TAIL");
  int refills = 0;
  {
    TDecompressionStream zip(source);
    zip.SetOnProgress([&](TCustomZlibStream&) { ++refills; });
    // Reading 777 bytes at a time takes 25 full blocks and one of 575, so the end falls inside a
    // block.
    EXPECT_EQ(ReadAll(zip, 777), data);
    EXPECT_TRUE(zip.StreamEnded());
    char c;
    EXPECT_EQ(zip.Read(&c, 1), 0);
    EXPECT_EQ(zip.Position(), static_cast<int64_t>(data.size()));
  }
  // One fetch brings in everything, and the extra read after the end must not cause another.
  EXPECT_EQ(refills, 1);
  // The bytes fetched but not used go back to the source.
  EXPECT_EQ(source.Position(), static_cast<int64_t>(packed.size()));
  EXPECT_EQ(source.ReadRest(), "TAIL");
}

TEST(BufferFunctions, RoundTripAndPythonAgree) {
  XLS_REQUIRE_PYTHON_MODULE("zlib");
  const auto dir = test::MakeTempDir("zlib_buffers");
  for (size_t size : {size_t(0), size_t(100), size_t(100000)}) {
    const std::string data = StreamSheetLikeText(size);
    std::vector<uint8_t> packed;
    // Starts at an impossible value, so a size that was never set fails the comparison.
    int32_t packedSize = -1;
    DeflateBuffer(data.data(), static_cast<int32_t>(data.size()), packed, packedSize);
    ASSERT_EQ(packedSize, static_cast<int32_t>(packed.size()));
    test::WriteFileBytes(dir / "ours.bin", std::string(packed.begin(), packed.end()));
    const auto r = test::RunPython(
        "import sys, zlib\n"
        "d = zlib.decompress(open(sys.argv[1] + '/ours.bin', 'rb').read())\n"
        "print(len(d), zlib.crc32(d))\n"
        "open(sys.argv[1] + '/py.bin', 'wb').write(zlib.compress(d, 6))\n",
        {dir.string()});
    ASSERT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output, std::to_string(size) + " " + std::to_string(StreamCrc(data)) + "\n");
    const std::string theirs = test::ReadFileBytes(dir / "py.bin");
    // The expected size is only a hint. None, the right one, one far too small and the largest
    // possible must all lead to the same result.
    for (int32_t expected : {0, static_cast<int32_t>(size), 1, INT32_MAX}) {
      std::vector<uint8_t> out;
      int32_t outSize = -1;
      InflateBuffer(theirs.data(), static_cast<int32_t>(theirs.size()), expected, out, outSize);
      ASSERT_EQ(outSize, static_cast<int32_t>(size));
      EXPECT_EQ(std::string(out.begin(), out.end()), data) << "expected size " << expected;
    }
  }
}

TEST(BufferFunctions, InflateBufferGrowsFromASmallBlock) {
  // About 100 input bytes for 20 KB of output: no estimate starts with one
  // block of 256 bytes, which has to grow many times.
  std::string data;
  for (int i = 0; i < 2000; ++i) data += "0123456789";
  std::vector<uint8_t> packed;
  int32_t packedSize = 0;
  DeflateBuffer(data.data(), static_cast<int32_t>(data.size()), packed, packedSize);
  // Checks the premise: if the packed data were larger, the first block might not be the small one
  // this test is about.
  ASSERT_LT(packedSize, 256);
  std::vector<uint8_t> out;
  int32_t outSize = 0;
  InflateBuffer(packed.data(), packedSize, 0, out, outSize);
  EXPECT_EQ(std::string(out.begin(), out.end()), data);
}

TEST(BufferFunctions, BadInputRaisesAndLeavesNothing) {
  const std::string data = StreamSheetLikeText(5000);
  std::vector<uint8_t> packed;
  int32_t packedSize = 0;
  DeflateBuffer(data.data(), static_cast<int32_t>(data.size()), packed, packedSize);
  // Filled beforehand, so that the checks after the first failure prove the old contents were
  // cleared and not just left empty.
  std::vector<uint8_t> out = {1, 2, 3};
  int32_t outSize = 99;
  auto inflateMessage = [&](const void* AData, int32_t ASize) {
    return test::MessageOf<EDecompressionError>([&] { InflateBuffer(AData, ASize, 0, out, outSize); });
  };
  // Unlike the streams, which return a short read, the buffer function treats cut-off data as an
  // error, since its caller could not tell that something is missing.
  EXPECT_EQ(inflateMessage(packed.data(), packedSize / 2), "ZLib decompress error");  // cut off
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(outSize, 0);
  EXPECT_EQ(inflateMessage("garbage!", 8), "ZLib decompress error");
  EXPECT_EQ(inflateMessage(packed.data(), -1), "ZLib decompress error");
  EXPECT_EQ(test::MessageOf<ECompressionError>([&] { DeflateBuffer(data.data(), -5, out, outSize); }),
            "ZLib decompress error");
}

// 64 MB of zeros deflate at level 9 to about 64 KB, more than 1,000 times
// smaller: deflate's tightest, which any valid input may reach, reads back.
TEST(BufferFunctions, TightestPackingInflates) {
  const std::string zeros(64 << 20, '\0');
  std::vector<uint8_t> packed, out;
  int32_t packedSize = 0, outSize = 0;
  DeflateBuffer(zeros.data(), static_cast<int32_t>(zeros.size()), packed, packedSize);
  // The packed size must stay at or below 67108 bytes. The product is taken in 64 bits because a
  // poor result above about 2.1 MB would overflow 32.
  EXPECT_LT(packedSize * int64_t(1000), int64_t(zeros.size()));
  EXPECT_EQ(test::MessageOf<EDecompressionError>([&] { InflateBuffer(packed.data(), packedSize, 0, out, outSize); }),
            "");
  // The size has to be checked as well, because all_of is also true for an empty vector.
  EXPECT_EQ(outSize, int32_t(zeros.size()));
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t AByte) { return AByte == 0; }));
}

}  // namespace
}  // namespace xls
