// Every .xlsx and .xlsm package of the corpus, read by our archive and by
// Python's zipfile: the same members, sizes and CRCs, and the same content.
#include "workbook/core/XLSZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

using test::TCatalogueEntry;

// The catalogue's files named .xlsx or .xlsm (in any letter case), whatever
// their format.
std::vector<TCatalogueEntry> ZipPackages() {
  std::vector<TCatalogueEntry> entries;
  for (TCatalogueEntry& entry : test::Catalogue()) {
    std::string lower = entry.Path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.ends_with(".xlsx") || lower.ends_with(".xlsm")) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string Hex(std::string_view ABytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : ABytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// For each file a line "path<TAB>OK" followed by one line per member, or
// "path<TAB>ERR".
const char* const kLister =
    "import sys, zipfile, zlib\n"
    "sys.stdout.reconfigure(encoding='utf-8')\n"
    "for p in sys.argv[2:]:\n"
    "    try:\n"
    "        lines = []\n"
    "        with zipfile.ZipFile(sys.argv[1] + '/' + p) as z:\n"
    "            for i in z.infolist():\n"
    "                raw = i.filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')\n"
    "                d = z.read(i)\n"
    "                lines.append('\\t'.join(str(x) for x in (raw.hex(), i.file_size, i.compress_size, i.CRC,\n"
    "                             i.compress_type, i.flag_bits, zlib.crc32(d), i.filename)))\n"
    "        print(p + '\\tOK')\n"
    "        for l in lines: print(l)\n"
    "    except Exception as e:\n"
    "        print(p + '\\tERR')\n";

std::string OurLines(TXLSZipArchive& AZip) {
  std::string text;
  for (int32_t i = 0; i < AZip.Count(); ++i) {
    TXLSZipFile& e = AZip[i];
    const auto& c = e.CentralDirectoryFile();
    TMemoryStream data;
    e.SaveToStream(data);
    const auto crc = crc32_z(0, data.Memory(), static_cast<size_t>(data.Size()));
    text += Hex(c.FileName) + "\t" + std::to_string(e.UncompressedSize()) + "\t" +
            std::to_string(e.CompressedSize()) + "\t" + std::to_string(c.Crc32) + "\t" +
            std::to_string(c.CompressionMethod) + "\t" + std::to_string(c.GeneralPurposeBitFlag) + "\t" +
            std::to_string(crc) + "\t" + U8(e.Name()) + "\n";
  }
  return text;
}

TEST(ZipArchiveCorpus, PackagesReadAsPythonReadsThem) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  const auto packages = ZipPackages();
  ASSERT_FALSE(packages.empty());
  std::vector<std::string> args = {test::CorpusDir().string()};
  for (const auto& p : packages) args.push_back(p.Path);
  const auto r = test::RunPython(kLister, args);
  ASSERT_EQ(r.ExitCode, 0);
  // Python's answer per file.
  std::map<std::string, std::string> expected;
  std::string current;
  for (const auto& line : test::SplitLines(r.Output)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos && (line.substr(tab) == "\tOK" || line.substr(tab) == "\tERR")) {
      current = line.substr(0, tab);
      expected[current] = line.substr(tab) == "\tOK" ? "" : "ERR";
    } else {
      expected[current] += line + "\n";
    }
  }
  ASSERT_EQ(expected.size(), packages.size());

  int compared = 0, refusedByBoth = 0;
  for (const auto& p : packages) {
    SCOPED_TRACE(p.Path);
    const std::string& theirs = expected[p.Path];
    std::string ours, error;
    int32_t count = -1;
    try {
      TFileStream stream(test::CorpusDir() / p.Path, fmOpenRead);
      TXLSZipArchive zip;
      zip.OpenRead(stream);
      count = zip.Count();
      ours = OurLines(zip);
    } catch (const EXLSException& e) {
      error = e.what();
    }
    if (theirs != "ERR") {
      EXPECT_EQ(error, "");
      EXPECT_EQ(ours, theirs);
      ++compared;
      continue;
    }
    // Python refuses it: we never read it without complaint either. An
    // encrypted package is a compound file, which holds no ZIP data: an
    // empty archive. Anything else damaged raises, at the latest when the
    // damaged member is read.
    ++refusedByBoth;
    EXPECT_TRUE(!error.empty() || count == 0) << ours;
    if (p.Format == "encrypted-xlsx") {
      EXPECT_EQ(count, 0) << error;
    }
  }
  EXPECT_GT(compared, 50);
  RecordProperty("compared", compared);
  RecordProperty("refused_by_python", refusedByBoth);
}

}  // namespace
}  // namespace xls
