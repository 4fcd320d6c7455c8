/*
 * Checks that a workbook's format is told from its first bytes, over a corpus of real files and
 * over hand-made byte strings. The answers expected are 1 for a compound file, 2 for a zip
 * package, 6 for RTF and 0 for the rest, bare BIFF record streams included. Files go through one
 * helper that also checks the rewind to position 0, while hand-made bytes are read from memory
 * streams. StreamHasSignature is tested directly at the end.
 */
#include "workbook/model/XLSUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

// The rewind is checked with EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value; the answer is returned even when the check fails.
int32_t DetectFile(const std::filesystem::path& APath) {
  TFileStream stream(APath, fmOpenRead);
  const int32_t format = DetectStreamFormat(stream);
  EXPECT_EQ(stream.Position(), 0) << APath;
  return format;
}

TEST(DetectStreamFormatCorpus, RealWorkbooks) {
  XLS_REQUIRE_CORPUS();
  const auto entries = test::Catalogue();
  ASSERT_FALSE(entries.empty());
  // BIFF5 files exist both inside compound files and as bare record streams:
  // ask an independent reader which ones are compound files.
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  std::vector<std::string> biff5;
  for (const auto& e : entries)
    if (e.Format == "xls-biff5") biff5.push_back((test::CorpusDir() / e.Path).string());
  // Prints 1 or 0 for each path in argument order, so answer i belongs to biff5[i]. The sizes are
  // compared before the answers are indexed.
  const auto r = test::RunPython("import sys, olefile\nfor p in sys.argv[1:]: print(int(olefile.isOleFile(p)))\n", biff5);
  ASSERT_EQ(r.ExitCode, 0);
  const auto oleAnswers = test::SplitLines(r.Output);
  ASSERT_EQ(oleAnswers.size(), biff5.size());

  // The container decides, not the content: an encrypted xlsx is stored in a compound file and so
  // expects 1, not 2. BIFF5 has no entry because its answer differs from file to file.
  const std::map<std::string, int32_t> byFormat = {
      {"xls-biff2", 0},     {"xls-biff3", 0},      {"xls-biff4", 0}, {"xls-biff8", 1},
      {"encrypted-xls", 1}, {"encrypted-xlsx", 1}, {"xlsx", 2},      {"xlsm", 2},
      {"xlsb", 2}};
  std::map<int32_t, int> seen;
  size_t biff5Index = 0;
  for (const auto& e : entries) {
    const auto path = test::CorpusDir() / e.Path;
    if (e.Format == "other") {
      // Malformed files: any answer, but a clean one.
      const int32_t f = DetectFile(path);
      EXPECT_TRUE(f == 0 || f == 1 || f == 2 || f == 6) << e.Path;
      continue;
    }
    int32_t expected;
    if (e.Format == "xls-biff5") {
      // Advances on BIFF5 entries alone, in the order their paths were collected above; a
      // different order here would pair files with the wrong answers.
      expected = oleAnswers[biff5Index++] == "1" ? 1 : 0;
    } else {
      const auto it = byFormat.find(e.Format);
      ASSERT_NE(it, byFormat.end()) << "unknown format " << e.Format;
      expected = it->second;
    }
    EXPECT_EQ(DetectFile(path), expected) << e.Path << " (" << e.Format << ")";
    ++seen[expected];
  }
  // A corpus without one of the three kinds would pass the loop without testing it, so each must
  // have turned up. Entries of format "other" are not counted.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

TEST(DetectStreamFormatCorpus, RtfDocument) {
  // No RTF document ships with this machine; a minimal one written by hand.
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 Quantit\\'e9 {\\cf1 rouge}\\par}";
  const auto dir = test::MakeTempDir("detect_rtf");
  test::WriteFileBytes(dir / "note.rtf", rtf);
  EXPECT_EQ(DetectFile(dir / "note.rtf"), 6);
  TPointerMemoryStream view(rtf);
  EXPECT_EQ(DetectStreamFormat(view), 6);
}

TEST(DetectStreamFormatCorpus, SignatureEdgeCases) {
  struct Case {
    const char* Name;
    std::string Bytes;
    int32_t Expected;
  };
  const Case cases[] = {
      {"compound file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 1},
      {"only six bytes tested", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x00\x00", 8), 1},
      {"exactly six bytes", std::string("\xD0\xCF\x11\xE0\xA1\xB1", 6), 1},
      {"five bytes of it", std::string("\xD0\xCF\x11\xE0\xA1", 5), 0},
      {"zip", std::string("PK\x03\x04\x14\x00", 6), 2},
      {"empty zip archive", std::string("PK\x05\x06", 4), 0},
      {"rtf", "{\\rtf1}", 6},
      {"rtf upper case", "{\\RTF1}", 0},
      {"rtf cut short", "{\\rt", 0},
      {"bare BIFF record stream", std::string("\x09\x08\x10\x00\x00\x06", 6), 0},
      {"text", "ISRC;UPC", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.Bytes);
    EXPECT_EQ(DetectStreamFormat(stream), c.Expected) << c.Name;
    EXPECT_EQ(stream.Position(), 0) << c.Name;
    // Wherever the caller left the stream, the start decides.
    stream.SetPosition(3);
    EXPECT_EQ(DetectStreamFormat(stream), c.Expected) << c.Name << " from position 3";
    EXPECT_EQ(stream.Position(), 0) << c.Name;
    TPointerMemoryStream view(c.Bytes);
    EXPECT_EQ(DetectStreamFormat(view), c.Expected) << c.Name << " (view)";
  }

  // StreamHasSignature compares from the current position and always rewinds.
  const std::string data = "0123456789ABCDEFGHIJ";
  TMemoryStream stream(data);
  EXPECT_TRUE(StreamHasSignature(stream, "0123", 4));
  EXPECT_EQ(stream.Position(), 0);
  stream.SetPosition(10);
  // Position 10 holds 'A', so the comparison starts there and not at the start of the data.
  EXPECT_TRUE(StreamHasSignature(stream, "ABC", 3));
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_FALSE(StreamHasSignature(stream, "0124", 4));
  EXPECT_TRUE(StreamHasSignature(stream, data.data(), 16));
  EXPECT_FALSE(StreamHasSignature(stream, data.data(), 17));  // longer than 16 never matches
  EXPECT_FALSE(StreamHasSignature(stream, "x", -1));
  stream.SetPosition(18);
  // From position 18 just two bytes, "IJ", are left.
  EXPECT_FALSE(StreamHasSignature(stream, "IJK", 3));  // stream shorter than the signature
  EXPECT_EQ(stream.Position(), 0);
  stream.SetPosition(100);  // past the end
  EXPECT_FALSE(StreamHasSignature(stream, "0", 1));
  EXPECT_EQ(stream.Position(), 0);
}

}  // namespace
}  // namespace xls
