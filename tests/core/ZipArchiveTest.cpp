/*
 * Exercises ZIP writing and reading through TXLSZipArchive and two archive interface classes,
 * mostly in memory. Helpers near the top make content, build archives either with the writer under
 * test or field by field, and turn an archive into a text listing or an error message. The writing
 * tests compare those listings with what Python and unzip say; the reading tests take archives
 * from Python, Info-ZIP and hand-built records. The bad-input tests patch single fields or cut the
 * bytes and expect a definite message, or else original content. Throughout, an archive is opened,
 * filled and closed before its bytes are examined.
 */
#include "workbook/core/XLSZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/core/XLSZipArchiveIntf.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

// Rows with random numbers compress well yet not trivially. The loop stops once the text is long
// enough and resize then trims it to exactly ABytes, so the text may end inside a tag. Equal seeds
// give equal text, which lets a test build the expected content a second time.
std::string SheetLikeText(size_t ABytes, uint32_t ASeed = 1) {
  std::mt19937 rng(ASeed);
  std::string text;
  for (int row = 1; text.size() < ABytes; ++row)
    text += "<row r=\"" + std::to_string(row) + "\"><c><v>" + std::to_string(rng() % 100000) + "</v></c></row>";
  text.resize(ABytes);
  return text;
}

// Takes the low byte of each generator value. Such bytes hardly shrink under deflate, so they
// cover members whose packed size is about their real size.
std::string NoiseBytes(size_t ABytes, uint32_t ASeed = 7) {
  std::mt19937 rng(ASeed);
  std::string bytes(ABytes, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  return bytes;
}

// The checksum starts from 0, so empty data gives 0; the listing of the empty members relies on
// that.
uint32_t Crc(std::string_view AData) {
  return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(AData.data()), AData.size()));
}

// Reads little-endian by starting at the highest byte: 50 4B 05 06 becomes 0x06054B50. The cast to
// uint8_t keeps a byte of 0x80 or more from being sign-extended over the others. The caller must
// make sure that four bytes exist at AAt.
uint32_t Get32(const std::string& ABytes, size_t AAt) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(ABytes[AAt + static_cast<size_t>(i)]);
  return v;
}
// Same byte order as Get32, for the two-byte fields such as flags, method and name length; bytes
// 00 08 give 0x0800.
uint16_t Get16(const std::string& ABytes, size_t AAt) {
  return static_cast<uint16_t>(static_cast<uint8_t>(ABytes[AAt]) | static_cast<uint8_t>(ABytes[AAt + 1]) << 8);
}
// Overwrites four bytes in place. The length stays the same, so offsets computed from the
// undamaged archive still hold after a patch.
void Put32(std::string& ABytes, size_t AAt, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) ABytes[AAt + static_cast<size_t>(i)] = static_cast<char>(AValue >> (8 * i));
}
void Put16(std::string& ABytes, size_t AAt, uint16_t AValue) {
  ABytes[AAt] = static_cast<char>(AValue);
  ABytes[AAt + 1] = static_cast<char>(AValue >> 8);
}
// Gives the four bytes as a string, so that records can be put together by concatenation.
std::string Le32(uint32_t AValue) {
  std::string s(4, '\0');
  Put32(s, 0, AValue);
  return s;
}
std::string Le16(uint16_t AValue) {
  std::string s(2, '\0');
  Put16(s, 0, AValue);
  return s;
}

// One member to write. ThroughCreateStream chooses between the writer's two ways in: a stream that
// the caller fills, or a finished source stream handed over whole.
struct TMember {
  std::u16string Name;
  std::string Data;
  bool ThroughCreateStream = false;
};

// Writes the members in the given order and returns the whole archive. The bytes are taken after
// Close, because the directory and the end record can only follow the last entry.
std::string WriteArchive(const std::vector<TMember>& AMembers) {
  TMemoryStream out;
  TXLSZipArchive zip;
  zip.OpenWrite(out);
  for (const auto& m : AMembers) {
    if (m.ThroughCreateStream) {
      TCompressionStream* s = zip.CreateStream(m.Name);
      // Feeds the entry in pieces, so that the compressor has to carry its state from call to
      // call: 2500 bytes go in as 1000, 1000 and 500. Empty data makes no Write call at all.
      for (size_t at = 0; at < m.Data.size(); at += 1000)
        s->Write(m.Data.data() + at, static_cast<int64_t>(std::min<size_t>(1000, m.Data.size() - at)));
      zip.CloseStream(s);
    } else {
      TMemoryStream source(m.Data);
      zip.AddStream(m.Name, source);
    }
  }
  zip.Close();
  return std::string(out.Bytes());
}

// Inflates one entry completely. A damaged entry raises EXLSException from here, which the error
// tests count on.
std::string EntryData(TXLSZipFile& AEntry) {
  TMemoryStream out;
  AEntry.SaveToStream(out);
  return std::string(out.Bytes());
}

// One line per entry, in the form the Python lister below prints.
std::string OurListing(TXLSZipArchive& AZip) {
  // The column order must match the Python lister exactly, since the two texts are compared as
  // strings. The fourth column is the CRC the directory states, the last one the CRC of the data
  // actually read, so a wrong inflate shows even when the stated value is right.
  std::string text;
  for (int32_t i = 0; i < AZip.Count(); ++i) {
    TXLSZipFile& e = AZip[i];
    const auto& c = e.CentralDirectoryFile();
    text += U8(e.Name()) + "\t" + std::to_string(e.UncompressedSize()) + "\t" + std::to_string(e.CompressedSize()) +
            "\t" + std::to_string(c.Crc32) + "\t" + std::to_string(c.CompressionMethod) + "\t" +
            std::to_string(c.GeneralPurposeBitFlag) + "\t" + std::to_string(Crc(EntryData(e))) + "\n";
  }
  return text;
}

// The stream is declared before the archive that reads from it, so it is destroyed after it. The
// other helpers that open an archive keep the same order.
std::string OurListing(const std::string& ABytes) {
  TPointerMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  return OurListing(zip);
}

// Prints tab-separated columns in the order OurListing uses. Output is switched to UTF-8 because
// member names hold characters beyond ASCII, and the other side converts its names to UTF-8 too.
const char* const kPythonLister =
    "import sys, zipfile, zlib\n"
    "sys.stdout.reconfigure(encoding='utf-8')\n"
    "with zipfile.ZipFile(sys.argv[1]) as z:\n"
    "    for i in z.infolist():\n"
    "        d = z.read(i)\n"
    "        print(i.filename, i.file_size, i.compress_size, i.CRC, i.compress_type, i.flag_bits, zlib.crc32(d),"
    " sep='\\t')\n";

// A failing script is reported with EXPECT, not ASSERT, because ASSERT cannot be used in a
// function that returns a value; the caller then compares whatever was printed.
std::string PythonListing(const fs::path& APath) {
  const auto r = test::RunPython(kPythonLister, {APath.string()});
  EXPECT_EQ(r.ExitCode, 0) << APath;
  return r.Output;
}

// Both independent testers accept the archive.
void ExpectToolsAccept(const fs::path& APath) {
  // Python's self-test prints just this one line for a sound archive, so the whole output is
  // compared. Without the module, the unzip check below still runs.
  if (test::OracleAvailable(test::HavePythonModule("zipfile"), "python3's zipfile is missing")) {
    const auto py = test::RunCommand(test::SystemPython() + " -m zipfile -t " + test::ShellQuote(APath.string()));
    EXPECT_EQ(py.Output, "Done testing\n") << APath;
  }
  const auto unzip = test::RunCommand("unzip -t " + test::ShellQuote(APath.string()) + " 2>&1");
  // 127 is the shell's exit code for a command it cannot find.
  if (unzip.ExitCode == 127) return;  // unzip not installed
  EXPECT_EQ(unzip.ExitCode, 0) << unzip.Output;
  EXPECT_NE(unzip.Output.find("No errors detected"), std::string::npos) << unzip.Output;
}

// The archives of several kinds that Python's zipfile writes, in one folder.
fs::path MakePythonArchives() {
  // Every archive holds the same five members; stored.zip adds a folder entry. The method is
  // passed for each member because two of the deflated archives are opened with Python's default,
  // which is to store. Unseekable offers no seeking, so zipfile cannot go back to fill in a local
  // header and puts sizes and CRC in a data descriptor behind the data. The comment is 18 * 40 =
  // 720 bytes, which moves the end record that far from the end of the file.
  const fs::path dir = test::MakeTempDir("zip_python");
  const auto r = test::RunPython(
      "import sys, io, zipfile, random\n"
      "d = sys.argv[1]\n"
      "random.seed(5)\n"
      "text = ''.join('<row r=\"%d\"><v>%d</v></row>' % (i, random.randrange(99999)) for i in range(5000))\n"
      "noise = bytes(random.randrange(256) for _ in range(30000))\n"
      "members = [('[Content_Types].xml', b'<Types/>'), ('xl/worksheets/sheet1.xml', text.encode()),\n"
      "           ('xl/media/image1.png', noise), ('empty.txt', b''), ('xl/caf\\u00e9 \\u20ac.xml', b'<a/>')]\n"
      "def fill(z, kind):\n"
      "    for n, b in members: z.writestr(n, b, compress_type=kind)\n"
      "with zipfile.ZipFile(d + '/stored.zip', 'w', zipfile.ZIP_STORED) as z:\n"
      "    fill(z, zipfile.ZIP_STORED); z.mkdir('folder')\n"
      "with zipfile.ZipFile(d + '/deflated.zip', 'w') as z:\n"
      "    fill(z, zipfile.ZIP_DEFLATED)\n"
      "with zipfile.ZipFile(d + '/comment.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    fill(z, zipfile.ZIP_DEFLATED); z.comment = b'an archive comment' * 40\n"
      "class Unseekable(io.RawIOBase):\n"
      "    def __init__(self, f): self.f = f\n"
      "    def writable(self): return True\n"
      "    def write(self, b): return self.f.write(b)\n"
      "for kind, name in ((zipfile.ZIP_DEFLATED, 'streamed.zip'), (zipfile.ZIP_STORED, 'streamed_stored.zip')):\n"
      "    with open(d + '/' + name, 'wb') as f:\n"
      "        with zipfile.ZipFile(Unseekable(f), 'w') as z:\n"
      "            fill(z, kind)\n",
      {dir.string()});
  EXPECT_EQ(r.ExitCode, 0);
  return dir;
}

// --- raw archives, for inputs no honest writer makes -----------------------

struct TRawEntry {
  // These values go into the records as they are. None is checked against Data, so a test can
  // state a size, CRC or method that does not fit.
  std::string Name;
  // ZIP method 8 is deflate and 0 is stored.
  uint16_t Method = 8;
  uint16_t Flags = 0;
  uint32_t Crc = 0;
  // Stated separately from Data.size(): the overlap test raises it by 10 without adding any data.
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  std::string Data;
  bool LocalSizes = true;     // false: zeros in the local header (as with a data descriptor)
  int64_t LocalOffset = -1;   // >= 0: no local header of its own; the directory points there
};

// Builds two strings side by side: out takes local headers with their data, directory takes the
// central records. They are joined at the end, when the directory's offset and size are known.
std::string RawArchive(const std::vector<TRawEntry>& AEntries, bool AWithDirectory = true) {
  std::string out, directory;
  for (const auto& e : AEntries) {
    // The default of -1 turns into 0xFFFFFFFF here but is replaced just below, because a negative
    // LocalOffset means that the entry gets its own header.
    uint32_t offset = static_cast<uint32_t>(e.LocalOffset);
    if (e.LocalOffset < 0) {
      // The entry's offset is the length of out before its header is appended; taking it
      // afterwards would point past the entry.
      offset = static_cast<uint32_t>(out.size());
      // The fixed part of a local header is 30 bytes, then come the name and the data, with no
      // extra field. With LocalSizes false the CRC and both sizes are zero here, while the
      // directory record below still carries the stated values.
      out += Le32(0x04034B50) + Le16(20) + Le16(e.Flags) + Le16(e.Method) + Le32(0x5A210000) +
             Le32(e.LocalSizes ? e.Crc : 0) + Le32(e.LocalSizes ? e.CompressedSize : 0) +
             Le32(e.LocalSizes ? e.UncompressedSize : 0) + Le16(static_cast<uint16_t>(e.Name.size())) + Le16(0) +
             e.Name + e.Data;
    }
    // A central record is 46 fixed bytes and the name. An entry with a LocalOffset of its own gets
    // this record and nothing in out, which is how two records come to share one local header.
    directory += Le32(0x02014B50) + Le16(20) + Le16(20) + Le16(e.Flags) + Le16(e.Method) + Le32(0x5A210000) +
                 Le32(e.Crc) + Le32(e.CompressedSize) + Le32(e.UncompressedSize) +
                 Le16(static_cast<uint16_t>(e.Name.size())) + Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le32(32) +
                 Le32(offset) + e.Name;
  }
  // Ends right after the last entry's data, like a file cut off before its directory, so the
  // reader has to rebuild the directory.
  if (!AWithDirectory) return out;
  const auto count = static_cast<uint16_t>(AEntries.size());
  // The 22-byte end record gives the count twice, then the directory's size and its offset. The
  // offset is out.size() because the directory directly follows the entries.
  return out + directory + Le32(0x06054B50) + Le16(0) + Le16(0) + Le16(count) + Le16(count) +
         Le32(static_cast<uint32_t>(directory.size())) + Le32(static_cast<uint32_t>(out.size())) + Le16(0);
}

// The third constructor argument asks for raw deflate, the form ZIP entries hold, without zlib's
// header and checksum. Finish has to come before the bytes are taken, since it writes out what the
// compressor still holds.
std::string RawDeflate(const std::string& AData) {
  TMemoryStream out;
  TCompressionStream zip(clDefault, out, true);
  zip.Write(AData.data(), static_cast<int64_t>(AData.size()));
  zip.Finish();
  return std::string(out.Bytes());
}

// An entry whose stated values all fit its data; tests copy it and change one field. The CRC and
// UncompressedSize describe AData, CompressedSize the packed bytes.
TRawEntry DeflatedEntry(const std::string& AName, const std::string& AData) {
  TRawEntry e;
  e.Name = AName;
  e.Data = RawDeflate(AData);
  e.Crc = Crc(AData);
  e.CompressedSize = static_cast<uint32_t>(e.Data.size());
  e.UncompressedSize = static_cast<uint32_t>(AData.size());
  return e;
}

// Raw deflate data of (1 + ARepeats) MiB of zeros in a few KB per GiB:
// blocks that copy from a window of zeros decode the same wherever they
// stand, so one such block is repeated.
std::string ZeroBomb(int ARepeats) {
  // Negative window bits select raw deflate with a 32 KB window, as a ZIP entry needs.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  const std::string zeros(1 << 20, '\0');
  // Compresses one input through the shared z_stream, so the window carries over from call to
  // call. A completely filled buffer may mean that more output is waiting, so the loop goes on
  // until deflate leaves room in it.
  auto run = [&](const std::string& AIn, int AFlush) {
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AIn.data()));
    z.avail_in = static_cast<uInt>(AIn.size());
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, AFlush);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
    return out;
  };
  // The first run starts with an empty window, the second one finds it already full of zeros, and
  // only that second form may be repeated. Z_SYNC_FLUSH ends each piece on a byte boundary, so
  // pieces can be joined as plain bytes. With ARepeats 255 the result inflates to 1 + 255 = 256
  // MiB.
  std::string bomb = run(zeros, Z_SYNC_FLUSH);
  const std::string block = run(zeros, Z_SYNC_FLUSH);
  for (int i = 0; i < ARepeats; ++i) bomb += block;
  // Finishing with no input adds the final block. Without it a reader would find a deflate stream
  // that never ends.
  bomb += run(std::string(), Z_FINISH);
  deflateEnd(&z);
  return bomb;
}

// Only opens the archive, without reading an entry, so a message from here shows that the
// directory checks raised it. The result is empty when the open succeeds.
std::string OpenMessage(const std::string& ABytes) {
  return test::MessageOf<EXLSException>([&] {
    TPointerMemoryStream stream(ABytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
  });
}

// The message of reading every entry of the archive ("" when all read).
std::string ReadMessage(const std::string& ABytes) {
  // Opens and then reads in directory order. The first error leaves the loop, so the message
  // belongs to the earliest failure.
  return test::MessageOf<EXLSException>([&] {
    TPointerMemoryStream stream(ABytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    for (int32_t i = 0; i < zip.Count(); ++i) EntryData(zip[i]);
  });
}

// Opening and reading every entry either raises, or gives for each entry
// one of the original contents: never other data without an error. (A
// damaged directory may point one entry's record at another's data; what
// comes out is then that entry's whole, checked content.)
void ExpectErrorOrOriginal(const std::string& ABytes, const std::vector<std::string>& AOriginals,
                           const std::string& AWhat) {
  TPointerMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  try {
    zip.OpenRead(stream);
  } catch (const EXLSException&) {
    // Refusing the whole archive is an accepted outcome, so there is nothing more to check.
    return;
  }
  // Damage must not make up entries: the archive may list fewer than were written, but not more.
  ASSERT_LE(zip.Count(), static_cast<int32_t>(AOriginals.size())) << AWhat;
  for (int32_t i = 0; i < zip.Count(); ++i) {
    // Each entry has its own try block, so a damaged one does not keep the entries behind it from
    // being checked.
    try {
      const std::string data = EntryData(zip[i]);
      EXPECT_NE(std::find(AOriginals.begin(), AOriginals.end(), data), AOriginals.end()) << AWhat << " entry " << i;
    } catch (const EXLSException&) {
    }
  }
}

// For undamaged archives: an error from any entry passes through to the caller. The cut tests use
// the result as their list of permitted contents.
std::vector<std::string> AllEntryData(const std::string& ABytes) {
  TPointerMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  std::vector<std::string> result;
  for (int32_t i = 0; i < zip.Count(); ++i) result.push_back(EntryData(zip[i]));
  return result;
}

// --- writing ------------------------------------------------------------------

TEST(ZipArchiveWrite, ArchivesPassPythonAndUnzip) {
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  const auto dir = test::MakeTempDir("zip_write");
  // The sheet shrinks a lot and the noise hardly at all, so both ends of the compressor's range
  // are covered.
  const std::string sheet = SheetLikeText(500000), noise = NoiseBytes(70000);
  // The order matters, since entries 4, 5 and 6 are checked by position below. Empty content goes
  // in once through each way of writing, and the last name needs two-, three- and four-byte UTF-8
  // sequences.
  const std::vector<TMember> members = {
      {u"[Content_Types].xml", "<Types/>", true},
      {u"xl/worksheets/sheet1.xml", sheet, false},
      {u"xl/worksheets/sheet2.xml", sheet.substr(0, 20000), true},
      {u"xl/media/image1.bin", noise, false},
      {u"empty.txt", "", false},
      {u"xl/empty-stream.xml", "", true},
      {u"xl/m\u00e9dia/\u00e9t\u00e9 \u20ac \U0001F600.xml", "<a/>", false},
  };
  const fs::path file = dir / "ours.zip";
  {
    TXLSZipArchive zip;
    zip.OpenWrite(PathToText(file));
    for (const auto& m : members) {
      TMemoryStream source(m.Data);
      if (m.ThroughCreateStream) {
        TCompressionStream* s = zip.CreateStream(m.Name);
        // Here the data goes in with a single call, even when its length is 0; WriteArchive covers
        // writing in pieces.
        s->Write(m.Data.data(), static_cast<int64_t>(m.Data.size()));
        zip.CloseStream(s);
      } else {
        zip.AddStream(m.Name, source);
      }
    }
    EXPECT_FALSE(fs::exists(file));  // the file is written when the archive is closed
    zip.Close();
  }
  ExpectToolsAccept(file);
  const std::string bytes = test::ReadFileBytes(file);
  const std::string listing = OurListing(bytes);
  // Python and our reader must agree on names, sizes, CRCs, methods and flags, and on the CRC of
  // the inflated data.
  EXPECT_EQ(PythonListing(file), listing);
  // Names are UTF-8 with bit 11; an empty stream is stored, an empty
  // CreateStream entry is deflated (two bytes).
  const auto lines = test::SplitLines(listing);
  ASSERT_EQ(lines.size(), members.size());
  // The columns are size, packed size, CRC, method, flags and the CRC of the data read; 2048 is
  // 0x0800, which is bit 11.
  EXPECT_EQ(lines[4], "empty.txt\t0\t0\t0\t0\t2048\t0");
  EXPECT_EQ(lines[5], "xl/empty-stream.xml\t0\t2\t0\t8\t2048\t0");
  EXPECT_EQ(lines[6].substr(0, lines[6].find('\t')), U8(members[6].Name));
  TPointerMemoryStream stream(bytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(zip[static_cast<int32_t>(i)].Name(), members[i].Name);
    EXPECT_EQ(EntryData(zip[static_cast<int32_t>(i)]), members[i].Data);
    EXPECT_EQ(zip.Find(members[i].Name), static_cast<int32_t>(i));
  }
  // Find ignores letter case and returns the entry's index, or -1 when no name matches.
  EXPECT_EQ(zip.Find(u"XL/WORKSHEETS/Sheet1.XML"), 1);
  EXPECT_EQ(zip.Find(u"missing.xml"), -1);
}

// Checks the raw bytes without using our reader, so an error made alike in writing and reading
// cannot hide.
TEST(ZipArchiveWrite, LayoutOfTheRecords) {
  const std::string bytes = WriteArchive({{u"a.xml", "<a>one</a>"}, {u"", ""}, {u"c/d.xml", "x", true}});
  // The end record: both counts 3, the directory right after the third
  // entry's data.
  const size_t end = bytes.size() - 22;
  EXPECT_EQ(Get32(bytes, end), 0x06054B50u);
  EXPECT_EQ(Get16(bytes, end + 8), 3);
  EXPECT_EQ(Get16(bytes, end + 10), 3);
  const uint32_t directory = Get32(bytes, end + 16);
  // The stated directory size must reach from its offset to the end record, with no gap between
  // them.
  EXPECT_EQ(Get32(bytes, end + 12), end - directory);
  // Walk the local headers: each one's data ends where the next begins.
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(Get32(bytes, at), 0x04034B50u);
    EXPECT_EQ(Get16(bytes, at + 4), 20);
    EXPECT_EQ(Get16(bytes, at + 6), 0x0800);
    if (i == 1) {  // the empty entry: stored, no data
      EXPECT_EQ(Get16(bytes, at + 8), 0);
      EXPECT_EQ(Get32(bytes, at + 14), 0u);
      EXPECT_EQ(Get32(bytes, at + 18), 0u);
    } else {
      EXPECT_EQ(Get16(bytes, at + 8), 8);
    }
    // The next header follows the 30 fixed bytes, the name and the packed data. The extra field's
    // length is not added, so the walk only lands on the next signature if there is no extra
    // field. The empty entry has no name and no data and moves on by just 30.
    at += 30 + Get16(bytes, at + 26) + Get32(bytes, at + 18);
  }
  // After the third entry the walk must stand on the directory, so nothing lies between the last
  // data and the first record.
  EXPECT_EQ(at, directory);
  EXPECT_EQ(Get32(bytes, directory + 38), 32u);  // archive attribute
}

// With relative paths kept, a drive or a server and share is dropped and backslashes become
// slashes. Without them a full path shrinks to its file name, while a name that was already
// relative keeps its folders. The setting is made before anything is added.
TEST(ZipArchiveWrite, NamesAreNormalised) {
  struct TCase {
    std::u16string Given, Stored;
    bool Relative;
  } cases[] = {
      {u"C:\\dir\\x.xml", u"dir/x.xml", true},
      {u"\\\\server\\share\\dir\\x.xml", u"dir/x.xml", true},
      {u"//server/share/x.xml", u"x.xml", true},
      {u"xl\\worksheets\\sheet1.xml", u"xl/worksheets/sheet1.xml", true},
      // A doubled "/" inside a name is kept: it is no server prefix.
      {u"xl//styles.xml", u"xl//styles.xml", true},
      {u"C:\\dir\\x.xml", u"x.xml", false},
      {u"xl/worksheets/sheet1.xml", u"xl/worksheets/sheet1.xml", false},
  };
  for (const auto& c : cases) {
    TMemoryStream out;
    TXLSZipArchive zip;
    zip.SetStoreRelativePath(c.Relative);
    zip.OpenWrite(out);
    TMemoryStream source(std::string("data"));
    zip.AddStream(c.Given, source);
    zip.Close();
    TXLSZipArchive back;
    // The new archive reads the same memory stream that was just written, without the test moving
    // its position first.
    back.OpenRead(out);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_EQ(back[0].Name(), c.Stored) << U8(c.Given);
  }
}

// Each refusal must leave the archive usable: writing goes on after the errors and the result is
// read back.
TEST(ZipArchiveWrite, RefusedOperations) {
  TMemoryStream out, source(std::string("abc")), other;
  TXLSZipArchive zip;
  zip.OpenWrite(out);
  zip.AddStream(u"a/b.xml", source);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.AddStream(u"A/B.XML", source); }),
            "Duplicate file \"A/B.XML\" in Zip");
  // The message shows the slash form, so the name is normalised before it is compared with the
  // existing ones. Otherwise a\B.xml would slip past a/b.xml.
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.CreateStream(u"a\\B.xml"); }),
            "Duplicate file \"a/B.xml\" in Zip");
  TCompressionStream* s = zip.CreateStream(u"c.xml");
  s->Write("ccc", 3);
  // While an entry is being written nothing else may start or close.
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.CreateStream(u"d.xml"); }), "There is an active zip");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.AddStream(u"d.xml", source); }), "There is an active zip");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.Close(); }), "There is an active zip");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.CloseStream(&other); }),
            "The stream is not the active zip stream");
  zip.CloseStream(s);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.CloseStream(s); }), "The stream is not the active zip stream");
  zip.Close();
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip.AddStream(u"e.xml", source); }), "ZIP file is not open");
  TXLSZipArchive back;
  // Two entries, a/b.xml and c.xml: the refused calls left nothing behind in the directory.
  back.OpenRead(out);
  ASSERT_EQ(back.Count(), 2);
  char byte;
  // An entry has to be opened before Read. Write stays refused even on an open one, and the failed
  // Write does not spoil the read that follows.
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { back[1].Read(&byte, 1); }), "ZIP file is not open");
  back[1].OpenRead();
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { back[1].Write("x", 1); }), "Not implemented, write");
  EXPECT_EQ(EntryData(back[1]), "ccc");
}

TEST(ZipArchiveWrite, UnclosedArchiveWritesNoFileAndThrowsNothing) {
  const auto dir = test::MakeTempDir("zip_unclosed");
  const fs::path file = dir / "never.zip";
  {
    TXLSZipArchive zip;
    zip.OpenWrite(PathToText(file));
    TMemoryStream source(std::string("abc"));
    zip.AddStream(u"a.xml", source);
    // Leaves an entry half written on purpose, so the archive is destroyed while a stream is still
    // active; that must neither throw nor produce the file.
    zip.CreateStream(u"b.xml")->Write("half", 4);
  }
  EXPECT_FALSE(fs::exists(file));
  // A stream given for writing is emptied first: nothing of its old content
  // is left behind the new directory.
  TMemoryStream stream(std::string(5000, 'x'));
  // The old content of 5000 bytes is far longer than the new archive, so any of it left over would
  // push the end record away from the last 22 bytes.
  TXLSZipArchive zip;
  zip.OpenWrite(stream);
  TMemoryStream source(std::string("abc"));
  zip.AddStream(u"a.xml", source);
  zip.Close();
  EXPECT_EQ(Get32(std::string(stream.Bytes()), static_cast<size_t>(stream.Size()) - 22), 0x06054B50u);
  // Packed, "abc" takes 5 bytes: 3 header bits, three 8-bit codes and a 7-bit end code make 34
  // bits, rounded up.
  EXPECT_EQ(OurListing(std::string(stream.Bytes())), "a.xml\t3\t5\t891568578\t8\t2048\t891568578\n");
}

// --- reading --------------------------------------------------------------------

TEST(ZipArchiveRead, PythonArchivesOfEveryKind) {
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  const fs::path dir = MakePythonArchives();
  for (const char* name : {"stored.zip", "deflated.zip", "comment.zip", "streamed.zip", "streamed_stored.zip"}) {
    const std::string bytes = test::ReadFileBytes(dir / name);
    const std::string listing = OurListing(bytes);
    EXPECT_EQ(listing, PythonListing(dir / name)) << name;
    // Guards against two empty listings that agree; stored.zip has a sixth entry for its folder.
    EXPECT_GE(test::SplitLines(listing).size(), 5u) << name;
  }
  // The streamed archives defer sizes and CRC to data descriptors.
  const std::string streamed = test::ReadFileBytes(dir / "streamed.zip");
  // Offset 6 of the first local header holds the flags, where bit 3 (value 8) announces a data
  // descriptor; offset 18 holds the packed size, left at 0. This makes sure the streamed case is
  // really being tested.
  EXPECT_EQ(Get16(streamed, 6) & 8, 8);
  EXPECT_EQ(Get32(streamed, 18), 0u);
  TPointerMemoryStream stream(streamed);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  EXPECT_EQ(zip[4].Name(), u"xl/caf\u00e9 \u20ac.xml");
  // LocalFile gives the header as it stands in the file, with its zero, while CompressedSize has
  // the true length.
  EXPECT_EQ(zip[1].LocalFile().CompressedSize, 0u);
  EXPECT_GT(zip[1].CompressedSize(), 0);
}

TEST(ZipArchiveRead, InfoZipArchives) {
  XLS_REQUIRE_TOOL(test::RunCommand("command -v zip").ExitCode == 0, "the zip command is not installed");
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  const fs::path dir = test::MakeTempDir("zip_infozip");
  fs::create_directories(dir / "src/xl/worksheets");
  test::WriteFileBytes(dir / "src/xl/worksheets/sheet1.xml", SheetLikeText(300000));
  test::WriteFileBytes(dir / "src/image.bin", NoiseBytes(20000));
  test::WriteFileBytes(dir / "src/empty.txt", "");
  // All three commands run in one subshell, so the archives land beside src and are not packed
  // into one another. The option -0 stores without compressing.
  const std::string cd = "cd " + test::ShellQuote((dir / "src").string()) + " && ";
  // Into a pipe, zip cannot go back to a local header: sizes and CRC follow
  // the data in descriptors.
  ASSERT_EQ(test::RunCommand("(" + cd + "zip -q -r ../plain.zip . && zip -q -0 -r ../stored.zip . && "
                             "zip -q -r - . | cat > ../streamed.zip)")
                .ExitCode,
            0);
  for (const char* name : {"plain.zip", "stored.zip", "streamed.zip"}) {
    const std::string bytes = test::ReadFileBytes(dir / name);
    const std::string listing = OurListing(bytes);
    EXPECT_EQ(listing, PythonListing(dir / name)) << name;
    EXPECT_NE(listing.find("xl/worksheets/sheet1.xml\t300000\t"), std::string::npos) << name;
    // And rebuilt from the local headers alone.
    TPointerMemoryStream stream(bytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    // Cutting at the directory offset keeps the local entries and drops both the directory and the
    // end record. The rebuilt listing must equal the one read through the directory.
    EXPECT_EQ(OurListing(bytes.substr(0, zip.EndOfCentralDir().OffsetOfStartOfCentralDirectory)), listing) << name;
  }
  EXPECT_EQ(Get16(test::ReadFileBytes(dir / "streamed.zip"), 6) & 8, 8);
}

TEST(ZipArchiveRead, CutOffArchivesAreRebuiltFromTheirLocalHeaders) {
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  const fs::path dir = MakePythonArchives();
  for (const char* name : {"deflated.zip", "stored.zip", "streamed.zip", "streamed_stored.zip"}) {
    const std::string bytes = test::ReadFileBytes(dir / name);
    uint32_t directory = 0;
    {
      TPointerMemoryStream stream(bytes);
      TXLSZipArchive zip;
      zip.OpenRead(stream);
      // Taken from the undamaged archive; it marks where the entries end and where the cut is
      // made.
      directory = zip.EndOfCentralDir().OffsetOfStartOfCentralDirectory;
    }
    // Without the directory the entries read the same as with it (the
    // rebuilt directory takes its flags from the local headers, which
    // Python writes alike).
    const std::string cut = bytes.substr(0, directory);
    EXPECT_EQ(OurListing(cut), OurListing(bytes)) << name;
    TPointerMemoryStream stream(cut);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    // The rebuilt end record must place the directory where the real one stood, at the end of the
    // last entry, including any data descriptor.
    EXPECT_EQ(zip.EndOfCentralDir().OffsetOfStartOfCentralDirectory, directory) << name;
    EXPECT_EQ(zip.EndOfCentralDir().TotalNumberOfEntries, zip.Count());
    // Cut inside the data of the last entry that has any: the entries
    // before it read, that one is listed but refused.
    int32_t last = zip.Count() - 1;
    while (last > 0 && zip[last].CompressedSize() < 3) --last;
    // Keeps two packed bytes of the last entry that has at least three, so its data is certain to
    // be incomplete. In stored.zip that skips the folder entry and picks the 4-byte <a/>, of which
    // half remains.
    const std::string inside = bytes.substr(0, static_cast<size_t>(zip[last].LocalFile().CompressedDataPos) + 2);
    TPointerMemoryStream cutStream(inside);
    TXLSZipArchive damaged;
    damaged.OpenRead(cutStream);
    ASSERT_EQ(damaged.Count(), last + 1) << name;
    for (int32_t i = 0; i < last; ++i) EXPECT_EQ(EntryData(damaged[i]), EntryData(zip[i])) << name;
    EXPECT_EQ(test::MessageOf<EXLSException>([&] { EntryData(damaged[last]); }),
              "ZIP entry \"" + U8(zip[last].Name()) + "\" is truncated")
        << name;
    // Cuts anywhere (every 100th of the archive, and every byte of its last
    // 300), through entries with data descriptors.
    if ((Get16(bytes, 6) & 8) == 0) continue;
    // Reached only for the archives with data descriptors, whose entry ends the repair has to find
    // without sizes in the local header.
    const auto originals = AllEntryData(bytes);
    for (size_t at = 0; at < bytes.size(); at += std::max<size_t>(1, bytes.size() / 100))
      ExpectErrorOrOriginal(bytes.substr(0, at), originals, std::string(name) + " cut at " + std::to_string(at));
    for (size_t at = bytes.size() > 300 ? bytes.size() - 300 : 0; at < bytes.size(); ++at)
      ExpectErrorOrOriginal(bytes.substr(0, at), originals, std::string(name) + " cut at " + std::to_string(at));
  }
}

TEST(ZipArchiveRead, EndRecordSearch) {
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  const fs::path dir = test::MakeTempDir("zip_comment");
  // One stored member: the archive is 108 + 2 * 5 + data bytes long.
  const auto r = test::RunPython(
      "import sys, zipfile\n"
      "def make(path, data_size, comment_size):\n"
      "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_STORED) as z:\n"
      "        z.writestr('a.txt', b'x' * data_size)\n"
      "        z.comment = b'c' * comment_size\n"
      "make(sys.argv[1] + '/c2000.zip', 5000 - 2000 - 108, 2000)\n"
      "make(sys.argv[1] + '/c100.zip', 500, 100)\n"
      "make(sys.argv[1] + '/c800.zip', 2000, 800)\n"
      "make(sys.argv[1] + '/c65535.zip', 70000, 65535)\n",
      {dir.string()});
  ASSERT_EQ(r.ExitCode, 0);
  struct TCase {
    const char* File;
    int64_t Size;
    uint16_t CommentLength;  // 0: not found, rebuilt from the local headers
  } cases[] = {{"c2000.zip", 5000, 0}, {"c100.zip", 0, 100}, {"c800.zip", 0, 800}, {"c65535.zip", 0, 65535}};
  for (const auto& c : cases) {
    const std::string bytes = test::ReadFileBytes(dir / c.File);
    // The size is pinned for c2000.zip because that case depends on exact positions: 2892 data
    // bytes, 108 bytes of records and names, and a 2000-byte comment make 5000, which puts the end
    // record at 2978. For the others a Size of 0 skips this check.
    if (c.Size) {
      ASSERT_EQ(static_cast<int64_t>(bytes.size()), c.Size);
    }
    TPointerMemoryStream stream(bytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    // 65535 is the longest comment the 16-bit length field can state. A rebuilt end record has no
    // comment and so reports 0, yet the member must still be listed and read.
    EXPECT_EQ(zip.EndOfCentralDir().ZipfileCommentLength, c.CommentLength) << c.File;
    ASSERT_EQ(zip.Count(), 1) << c.File;
    EXPECT_EQ(EntryData(zip[0]).find_first_not_of('x'), std::string::npos);
  }
  // 300 bytes whose only end record starts at offset 10: the first pass
  // (278 down to 22) misses it and no other pass runs. Were it found, its
  // directory offset would make the open fail.
  std::string short300 = "0123456789" + Le32(0x06054B50) + Le16(0) + Le16(0) + Le16(1) + Le16(1) + Le32(46) +
                         Le32(250) + Le16(0);
  // Pads with spaces behind the end record, which covers offsets 10 to 31, until the length is
  // exactly 300.
  short300.resize(300, ' ');
  EXPECT_EQ(OpenMessage(short300), "");
  // Bytes after the end record (a decrypted package ends with fill bytes).
  const std::string tailed = WriteArchive({{u"a.xml", "<a/>"}}) + std::string(15, '\x5A');
  // The end record is found although it does not stand at the very end of the stream.
  EXPECT_EQ(OurListing(tailed), "a.xml\t4\t6\t" + std::to_string(Crc("<a/>")) + "\t8\t2048\t" +
                                    std::to_string(Crc("<a/>")) + "\n");
}

TEST(ZipArchiveRead, StreamsWithoutZipDataOpenEmpty) {
  // In turn: nothing at all, less than one signature, one byte less than an end record, plain
  // text, and the signature of a compound file followed by zeros. None of them is an error,
  // neither on opening nor on closing.
  const std::vector<std::string> inputs = {
      "", "PK", std::string(21, 'P'), SheetLikeText(1000), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) +
                                                               std::string(4000, '\0')};
  for (const auto& bytes : inputs) {
    TPointerMemoryStream stream(bytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    EXPECT_EQ(zip.Count(), 0);
    zip.Close();
  }
}

// An entry acts as a seekable stream of its inflated data, although deflate itself can only be
// read forwards.
TEST(ZipArchiveRead, EntriesAsStreams) {
  const std::string a = SheetLikeText(300000, 1), b = SheetLikeText(200000, 2);
  const std::string bytes = WriteArchive({{u"a.xml", a}, {u"b.xml", b}});
  TPointerMemoryStream stream(bytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  TXLSZipFile& ea = zip[0];
  TXLSZipFile& eb = zip[1];
  ea.OpenRead();
  eb.OpenRead();
  EXPECT_EQ(ea.Size(), static_cast<int64_t>(a.size()));
  // Two deflated entries read alternately.
  std::string ra, rb, block(5000, '\0');
  for (int i = 0; i < 20; ++i) {
    // The two reads ask for different lengths, so the entries drift apart: 20 turns take 100,000
    // bytes of a and 60,000 of b, both well short of the end. If the entries shared a source
    // position or inflate state, the texts would mix.
    ra.append(block.data(), static_cast<size_t>(ea.Read(block.data(), 5000)));
    rb.append(block.data(), static_cast<size_t>(eb.Read(block.data(), 3000)));
  }
  EXPECT_EQ(ra, a.substr(0, ra.size()));
  EXPECT_EQ(rb, b.substr(0, rb.size()));
  // Forward, back and from the end.
  EXPECT_EQ(ea.Seek(250000, soBeginning), 250000);
  ASSERT_EQ(ea.Read(block.data(), 10), 10);
  EXPECT_EQ(block.substr(0, 10), a.substr(250000, 10));
  // Ten bytes were read at 250,000, so the position is 250,010 and going back 250,000 gives 10. To
  // get there the data has to be inflated again from an earlier point.
  EXPECT_EQ(ea.Seek(-250000, soCurrent), 10);
  ASSERT_EQ(ea.Read(block.data(), 10), 10);
  EXPECT_EQ(block.substr(0, 10), a.substr(10, 10));
  EXPECT_EQ(ea.Seek(-5, soEnd), static_cast<int64_t>(a.size()) - 5);
  // Near the end Read returns what is left, 5 of the 100 bytes asked for, and after that 0 rather
  // than an error.
  EXPECT_EQ(ea.Read(block.data(), 100), 5);
  EXPECT_EQ(ea.Read(block.data(), 100), 0);
  EXPECT_THROW(ea.Seek(-1, soBeginning), EStreamError);
  // Reopening starts again at the first byte.
  ea.OpenRead();
  EXPECT_EQ(ea.Position(), 0);
  EXPECT_EQ(EntryData(ea), a);
  // Saving the entry to a stream leaves it closed, even though it was opened by hand beforehand.
  EXPECT_FALSE(ea.IsOpen());
}

// One byte repeated packs at deflate's tightest, about 1032 to 1 at level 9:
// such a part, from another writer or from ours, reads whole.
TEST(ZipArchiveRead, PartsPackedAtDeflatesTightestRead) {
  // 64 MiB of one letter; at about 1032 to 1 it packs into some 65,000 bytes.
  const std::string repeated(64 << 20, 'A');
  const uint32_t crc = Crc(repeated);
  auto expectReads = [&](const std::string& ABytes, const char* AWhat) {
    SCOPED_TRACE(AWhat);
    TPointerMemoryStream stream(ABytes);
    TXLSZipArchive zip;
    zip.OpenRead(stream);
    ASSERT_EQ(zip.Count(), 1);
    // First proves that the archive really is packed this tightly, so that a pass means the size
    // limit lets it through. The limit itself lies above this ratio and is tested with the bombs.
    EXPECT_GT(zip[0].UncompressedSize(), zip[0].CompressedSize() * 1000);
    std::string data;
    // The read runs inside MessageOf so that a refusal shows up as its message and the size and
    // CRC checks still run.
    EXPECT_EQ(test::MessageOf<EXLSException>([&] { data = EntryData(zip[0]); }), "");
    EXPECT_EQ(data.size(), repeated.size());
    EXPECT_EQ(Crc(data), crc);
  };
  // Raw deflate at level 9, as zlib makes it for any writer.
  TRawEntry raw;
  raw.Name = "sheet.xml";
  {
    TMemoryStream out;
    TCompressionStream zip(clMax, out, true);
    zip.Write(repeated.data(), static_cast<int64_t>(repeated.size()));
    zip.Finish();
    raw.Data = std::string(out.Bytes());
  }
  raw.Crc = crc;
  raw.CompressedSize = static_cast<uint32_t>(raw.Data.size());
  raw.UncompressedSize = static_cast<uint32_t>(repeated.size());
  expectReads(RawArchive({raw}), "raw level 9");
  // Our writer keeps the level it was given for such a part.
  for (const int32_t level : {6, 9}) {
    TMemoryStream out;
    TXLSZipArchive zip;
    // The level is set before the archive is opened for writing.
    zip.SetDeflateLevel(level);
    zip.OpenWrite(out);
    TMemoryStream source(repeated);
    zip.AddStream(u"sheet.xml", source);
    zip.Close();
    const std::string bytes(out.Bytes());
    // The bound is 67,108 bytes for the whole archive, headers included, so a lower level put in
    // place of the given one would show up here.
    EXPECT_LT(bytes.size(), repeated.size() / 1000) << level;
    expectReads(bytes, level == 6 ? "ours at level 6" : "ours at level 9");
  }
  // Python's zipfile at its tightest.
  if (!test::OracleAvailable(test::HavePythonModule("zipfile"), "python3's zipfile is missing")) return;
  const fs::path dir = test::MakeTempDir("zip_tightest");
  const auto r = test::RunPython(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:\n"
      "    z.writestr('sheet.xml', b'A' * (64 << 20))\n",
      {(dir / "tight.zip").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  expectReads(test::ReadFileBytes(dir / "tight.zip"), "Python level 9");
}

TEST(ZipArchiveRead, NamesWithoutTheUtf8FlagAreWindows1252) {
  // X holds the place of one 8-bit character. Replacing it byte for byte keeps the name lengths
  // and the offsets valid.
  std::string bytes = WriteArchive({{u"cafX.txt", "1"}, {u"Xuro.txt", "2"}});
  // Patch the names to 8-bit bytes and clear bit 11 in both headers.
  for (size_t at = 0; (at = bytes.find("cafX", at)) != std::string::npos; ++at) bytes[at + 3] = '\xE9';
  for (size_t at = 0; (at = bytes.find("Xuro", at)) != std::string::npos; ++at) bytes[at] = '\x80';
  // Finds the records by their signatures. The flags lie at offset 6 of a local header but at 8 of
  // a directory record, which has one more version field in front.
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
    if (Get32(bytes, at) == 0x04034B50u) Put16(bytes, at + 6, 0);
    if (Get32(bytes, at) == 0x02014B50u) Put16(bytes, at + 8, 0);
  }
  TPointerMemoryStream stream(bytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  // Byte E9 is é and byte 80 is € in Windows-1252; read as UTF-8 both names would be malformed.
  EXPECT_EQ(zip[0].Name(), u"caf\u00e9.txt");
  EXPECT_EQ(zip[1].Name(), u"\u20acuro.txt");
  EXPECT_EQ(zip.Find(u"CAF\u00e9.TXT"), 0);
  EXPECT_EQ(EntryData(zip[1]), "2");
}

// --- bad input -------------------------------------------------------------------

TEST(ZipArchiveBadInput, ZipBombs) {
  // 1 + 4095 MiB of zeros in about 4 MB.
  const std::string bomb = ZeroBomb(4095);
  // Proves that the bomb is small, so the refusals below cannot be due to the size of the archive
  // itself.
  ASSERT_LT(bomb.size(), 8u << 20);
  TRawEntry entry;
  entry.Name = "bomb.xml";
  entry.Data = bomb;
  entry.CompressedSize = static_cast<uint32_t>(bomb.size());
  entry.UncompressedSize = 0xFFFFFFFF;
  // Stated honestly (as far as 32 bits go): refused before inflating.
  EXPECT_EQ(ReadMessage(RawArchive({entry})), "ZIP entry \"bomb.xml\" would inflate past the allowed size");
  // Stated small: inflating stops one byte past the stated size.
  entry.UncompressedSize = 1000000;
  EXPECT_EQ(ReadMessage(RawArchive({entry})), "ZIP entry \"bomb.xml\" is longer than its stated size");
  // Below 2 GiB but more than 1,100 times the compressed size: no deflate
  // data packs that tight, so the stated size alone refuses it.
  TRawEntry smaller = entry;
  smaller.Data = ZeroBomb(255);
  smaller.CompressedSize = static_cast<uint32_t>(smaller.Data.size());
  // Just over the limit of 1,100 to 1, while the product stays far below 2 GiB, so the ratio and
  // not the absolute size decides.
  smaller.UncompressedSize = smaller.CompressedSize * 1101u;
  EXPECT_EQ(ReadMessage(RawArchive({smaller})), "ZIP entry \"bomb.xml\" would inflate past the allowed size");
  // A cut-off archive whose entry defers its sizes: the repair walk must
  // inflate to find the end, and stops at the limit.
  entry.Flags = 8;
  // Leaves the local sizes at zero, as flag 8 announces. RawArchive is then called without a
  // directory, so no size is stated anywhere.
  entry.LocalSizes = false;
  const std::string walk = RawArchive({entry, DeflatedEntry("after.xml", "x")}, false);
  TPointerMemoryStream stream(walk);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  // The walk never learns where the bomb ends and so cannot reach after.xml. The bomb stays
  // listed, and opening it is what raises the error.
  ASSERT_EQ(zip.Count(), 1);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { zip[0].OpenRead(); }),
            "ZIP entry \"bomb.xml\" would inflate past the allowed size");
}

TEST(ZipArchiveBadInput, OverlappingEntries) {
  const TRawEntry a = DeflatedEntry("a.xml", SheetLikeText(5000));
  TRawEntry twin = a;
  twin.Name = "b.xml";
  twin.LocalOffset = 0;  // a second directory record on the first local header
  EXPECT_EQ(OpenMessage(RawArchive({a, twin})), "Overlapping entries in ZIP file");
  // Data running into the next entry's header.
  TRawEntry longer = a;
  // Claims ten bytes beyond its own data, which are the first ten of the next local header.
  longer.CompressedSize += 10;
  longer.LocalSizes = false;
  EXPECT_EQ(OpenMessage(RawArchive({longer, DeflatedEntry("b.xml", "b")})), "Overlapping entries in ZIP file");
  // The same two entries, truthfully described, open without complaint, so entries that merely
  // touch do not count as overlapping.
  EXPECT_EQ(OpenMessage(RawArchive({a, DeflatedEntry("b.xml", "b")})), "");
}

TEST(ZipArchiveBadInput, AbsurdFieldsGiveClearErrors) {
  const std::string good = WriteArchive({{u"a.xml", SheetLikeText(3000)}, {u"b.xml", "bbbb"}, {u"c.xml", "c"}});
  const size_t end = good.size() - 22;
  const size_t cd = Get32(good, end + 16);
  // Skips the 46 fixed bytes of the first record and its 5-letter name. Most cases damage this
  // second record, so that the message has to name b.xml and not just the first entry.
  const size_t cd2 = cd + 46 + 5;  // the second directory record
  // One row per patch: Width bytes at At become Value. The offsets 40 and 50 point into the first
  // entry's data, which begins at 30 + 5 = 35. The data of b.xml is 4 bytes long, so stating 3 or
  // 5 is one off in either direction. The flags 0x0801 add bit 0, the encryption mark, to the
  // usual bit 11.
  struct TCase {
    const char* What;
    size_t At;
    uint32_t Value;
    int Width;
    const char* Message;
  } cases[] = {
      {"directory offset far out", end + 16, 0xFFFFFFFF, 4, "File is not a valid ZIP file"},
      {"directory offset past the end record", end + 16, static_cast<uint32_t>(end + 1), 4,
       "File is not a valid ZIP file"},
      {"directory offset inside the data", end + 16, 40, 4, "File is not a valid ZIP file"},
      {"entry count the directory cannot hold", end + 8, 0xFFFF, 2, "File is not a valid ZIP file"},
      {"entry count one too many", end + 8, 4, 2, "File is not a valid ZIP file"},
      {"name length past the directory", cd + 28, 0xFFFF, 2, "File is not a valid ZIP file"},
      {"comment length past the directory", cd2 + 32, 0x8000, 2, "File is not a valid ZIP file"},
      {"directory signature", cd2, 0x12345678, 4, "File is not a valid ZIP file"},
      {"local header offset negative", cd2 + 42, 0x80000000, 4, "Unknown zip file"},
      {"local header offset far out", cd2 + 42, 0xFFFFFFFF, 4, "Unknown zip file"},
      {"local header offset into data", cd2 + 42, 50, 4, "Unknown zip file"},
      {"local header signature", 0, 0x04034B51, 4, "Unknown zip file"},
      {"local name length past the directory", 26, 0xFFFF, 2, "Unknown zip file"},
      {"compressed size negative", cd2 + 20, 0x80000000, 4, "Invalid size or offset of ZIP entry \"b.xml\""},
      {"compressed size far out", cd2 + 20, 0xFFFFFFFF, 4, "Invalid size or offset of ZIP entry \"b.xml\""},
      {"uncompressed size negative", cd2 + 24, 0x80000000, 4,
       "ZIP entry \"b.xml\" would inflate past the allowed size"},
      {"uncompressed size too small", cd2 + 24, 3, 4, "ZIP entry \"b.xml\" is longer than its stated size"},
      {"uncompressed size too large", cd2 + 24, 5, 4, "ZIP entry \"b.xml\" is truncated"},
      {"CRC", cd2 + 16, 0, 4, "CRC error in ZIP entry \"b.xml\""},
      {"compression method unknown", cd2 + 10, 12, 2, "ZIP file is not open"},
      {"encrypted", cd2 + 8, 0x0801, 2, "ZIP file is not open"},
      {"stored with sizes that differ", cd2 + 10, 0, 2, "ZIP entry \"b.xml\" is damaged: its sizes differ"},
  };
  // The unpatched archive must read without error, otherwise the messages below would prove
  // nothing.
  EXPECT_EQ(ReadMessage(good), "");
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so just one field is wrong at a time.
    std::string bad = good;
    if (c.Width == 4)
      Put32(bad, c.At, c.Value);
    else
      Put16(bad, c.At, static_cast<uint16_t>(c.Value));
    EXPECT_EQ(ReadMessage(bad), c.Message) << c.What;
  }
}

TEST(ZipArchiveBadInput, DamageAnywhereGivesAnErrorOrTheRightData) {
  // Every cut and every byte flipped.
  const std::vector<std::string> originals = {SheetLikeText(3000), "bbbb", NoiseBytes(200), ""};
  const std::string good = WriteArchive({{u"a.xml", originals[0]},
                                         {u"b.xml", originals[1], true},
                                         {u"c.bin", originals[2]},
                                         {u"d.txt", originals[3]}});
  auto check = [&](const std::string& ABytes, const std::string& AWhat) {
    ExpectErrorOrOriginal(ABytes, originals, AWhat);
  };
  // Starts at 0, the empty stream, and ends one byte short of the whole archive.
  for (size_t cut = 0; cut < good.size(); ++cut) check(good.substr(0, cut), "cut at " + std::to_string(cut));
  for (size_t at = 0; at < good.size(); ++at) {
    // 0xFF inverts the whole byte, 0x01 makes a value off by one, and 0x80 changes the top bit,
    // which in the highest byte of a size or offset makes it huge or negative.
    for (uint8_t mask : {0xFF, 0x01, 0x80}) {
      std::string bad = good;
      bad[at] = static_cast<char>(bad[at] ^ mask);
      check(bad, "byte " + std::to_string(at) + " ^ " + std::to_string(mask));
    }
  }
}

// --- the archive access interface ---------------------------------------------------

std::string ReadStream(TStream& AStream) {
  // Reads in blocks until Read returns 0 and appends just the bytes delivered, so a short last
  // block adds nothing stale.
  std::string out, block(1000, '\0');
  for (int64_t n; (n = AStream.Read(block.data(), 1000)) > 0;) out.append(block.data(), static_cast<size_t>(n));
  return out;
}

TEST(ZipArchiveIntf, OwnBackEndNamesAndRoundTrip) {
  TMemoryStream out;
  TXLSZipArchiveIntfXLS writer;
  // Names the target before the first member is written; the archive is complete only after Close.
  writer.SaveToStream(out);
  TMemoryStream a(std::string("<sheet/>")), b(std::string("<a/>")), c(std::string("<types/>"));
  a.SetPosition(3);  // taken from its start
  writer.Write(u"xl/worksheets/sheet1.xml", a);
  writer.Write(u"/a.xml", b);
  writer.Write(u"[Content_Types].xml", c);
  // The folder ends with a slash and the name begins with one, yet the reader finds the member as
  // xl/workbook.xml, with a single slash. The leading slash of /a.xml above is dropped as well.
  TStream* s = writer.CreateStream(u"xl/", u"/workbook.xml");
  s->Write("<workbook/>", 11);
  writer.CloseStream(s);
  s = writer.CreateStream(u"docProps/core.xml");
  s->Write("<core/>", 7);
  TMemoryStream notCompression;
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { writer.CloseStream(&notCompression); }),
            "Stream is not TCompressionStream");
  // The refused call did not end the active entry, so the right stream can still be closed
  // afterwards.
  writer.CloseStream(s);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { writer.Write(u"XL/Workbook.xml", c); }),
            "Duplicate file \"XL/Workbook.xml\" in Zip");
  writer.Close();

  const auto dir = test::MakeTempDir("zip_intf");
  test::WriteFileBytes(dir / "own.zip", std::string(out.Bytes()));
  ExpectToolsAccept(dir / "own.zip");

  TXLSZipArchiveIntfXLS reader;
  reader.LoadFromFile(PathToText(dir / "own.zip"));
  ASSERT_EQ(reader.Count(), 5);
  const std::pair<const char16_t*, const char*> expected[] = {{u"xl/worksheets/sheet1.xml", "<sheet/>"},
                                                              {u"a.xml", "<a/>"},
                                                              {u"[Content_Types].xml", "<types/>"},
                                                              {u"xl/workbook.xml", "<workbook/>"},
                                                              {u"docProps/core.xml", "<core/>"}};
  for (int32_t i = 0; i < 5; ++i) {
    // Members keep the order in which they were written, whichever call wrote them.
    EXPECT_EQ(reader.Find(expected[i].first), i);
    auto stream = reader.OpenStream(expected[i].first);
    // The full size is known before anything is read.
    EXPECT_EQ(stream->Size(), static_cast<int64_t>(std::strlen(expected[i].second)));
    EXPECT_EQ(ReadStream(*stream), expected[i].second);
  }
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { reader.OpenStream(u"xl/nothere.xml"); }),
            "Can not find file xl/nothere.xml in ZIP");
  auto stream = reader.OpenStream(u"a.xml");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { stream->Write("x", 1); }), "Not implemented, write");
  // Two streams on one member share the entry; freeing them in any order is
  // safe, and so is a stream that outlives the archive.
  auto again = reader.OpenStream(u"A.XML");
  again.reset();
  // Loading another file (here the same again) while a member stream is
  // open, then closing: the old stream refuses to read from then on.
  auto sheet = reader.OpenStream(u"xl/worksheets/sheet1.xml");
  char byte;
  ASSERT_EQ(sheet->Read(&byte, 1), 1);
  // The reader lets go of the first archive here while sheet and stream are still held. Both must
  // fail with a message when read, not reach into entries that are gone.
  reader.LoadFromFile(PathToText(dir / "own.zip"));
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { sheet->Read(&byte, 1); }), "ZIP file is not open");
  EXPECT_EQ(ReadStream(*reader.OpenStream(u"xl/worksheets/sheet1.xml")), "<sheet/>");
  reader.Close();
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { stream->Read(&byte, 1); }), "ZIP file is not open");
  // Member streams can still be released after the reader is closed.
  stream.reset();
  sheet.reset();
}

TEST(ZipArchiveIntf, PlatformBackEnd) {
  TMemoryStream out;
  TXLSZipArchiveIntfPlatform writer;
  writer.SaveToStream(out);
  TMemoryStream sheet(SheetLikeText(100000));
  // The folder comes without a slash at its end, so the interface has to put one in: the member is
  // looked up below as xl/worksheets/sheet1.xml.
  writer.Write(u"xl/worksheets", u"sheet1.xml", sheet);
  TStream* s = writer.CreateStream(u"xl", u"workbook.xml");
  s->Write("<workbook/>", 11);
  // This back end also writes one entry at a time, and the refusal leaves the active stream
  // usable.
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { writer.CreateStream(u"x.xml"); }), "There is an active zip");
  writer.CloseStream(s);
  s = writer.CreateStream(u"[Content_Types].xml");
  s->Write("<types/>", 8);
  writer.CloseStream(s);
  writer.Close();
  // The archive begins directly with a local header, with nothing in front of it.
  EXPECT_EQ(Get32(std::string(out.Bytes()), 0), 0x04034B50u);

  const auto dir = test::MakeTempDir("zip_intf_platform");
  test::WriteFileBytes(dir / "platform.zip", std::string(out.Bytes()));
  ExpectToolsAccept(dir / "platform.zip");

  TXLSZipArchiveIntfPlatform reader;
  reader.LoadFromStream(out);
  ASSERT_EQ(reader.Count(), 3);
  EXPECT_EQ(ReadStream(*reader.OpenStream(u"xl/worksheets/sheet1.xml")), SheetLikeText(100000));
  EXPECT_EQ(ReadStream(*reader.OpenStream(u"xl/workbook.xml")), "<workbook/>");
  EXPECT_EQ(reader.Find(u"[Content_Types].xml"), 2);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { reader.OpenStream(u"nothere.xml"); }),
            "Can not find file nothere.xml in ZIP");
  reader.Close();

  // An archive without members stays a valid (empty) archive.
  TMemoryStream empty;
  TXLSZipArchiveIntfPlatform none;
  none.SaveToStream(empty);
  none.Close();
  test::WriteFileBytes(dir / "empty.zip", std::string(empty.Bytes()));
  if (test::OracleAvailable(test::HavePythonModule("zipfile"), "python3's zipfile is missing")) {
    const auto listed =
        test::RunCommand(test::SystemPython() + " -m zipfile -l " + test::ShellQuote((dir / "empty.zip").string()));
    EXPECT_EQ(listed.ExitCode, 0);
  }
  // Without members the end record is all there is, so its signature stands at offset 0.
  EXPECT_EQ(Get32(std::string(empty.Bytes()), 0), 0x06054B50u);
}

}  // namespace
}  // namespace xls
