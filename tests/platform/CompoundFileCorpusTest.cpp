#include "platform/CompoundFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "tests/platform/CompoundFileOracle.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

struct TCorpusFile {
  fs::path Path;
  std::string Format;
};

// The compound files of the corpus: the formats held in one, and the
// malformed files that start with the signature.
std::vector<TCorpusFile> CompoundFilesOfCorpus() {
  std::vector<TCorpusFile> files;
  for (const test::TCatalogueEntry& entry : test::Catalogue({"xls-biff5", "xls-biff8", "encrypted-xls", "other"})) {
    const fs::path path = test::CorpusDir() / entry.Path;
    if (TCompoundFile::IsCompoundFile(path)) files.push_back({path, entry.Format});
  }
  return files;
}

// The same tree: names, types, CLSIDs, state bits, times and bytes, children
// compared in the order of their names (a rewritten file lists them sorted).
std::string SameTree(const TCompoundEntry& A, const TCompoundEntry& B, const std::string& APath = "") {
  const std::string here = APath + "/" + test::HexName(A.Name());
  if (A.Name() != B.Name() || A.EntryType() != B.EntryType()) return here + ": name or type differs";
  if (A.Clsid() != B.Clsid() || A.StateBits() != B.StateBits() || A.CreationTime() != B.CreationTime() ||
      A.ModifiedTime() != B.ModifiedTime())
    return here + ": CLSID, state bits or times differ";
  if (A.Data() != B.Data()) return here + ": bytes differ";
  if (A.Count() != B.Count()) return here + ": child count differs";
  for (int32_t i = 0; i < A.Count(); ++i) {
    const TCompoundEntry* other = B.Find(A.Items(i)->Name());
    if (!other) return here + ": child " + test::HexName(A.Items(i)->Name()) + " is missing";
    const std::string diff = SameTree(*A.Items(i), *other, here);
    if (!diff.empty()) return diff;
  }
  return "";
}

uint32_t HeaderField(const std::string& ABytes, size_t AOffset) {
  return static_cast<uint8_t>(ABytes[AOffset]) | static_cast<uint8_t>(ABytes[AOffset + 1]) << 8 |
         static_cast<uint8_t>(ABytes[AOffset + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(ABytes[AOffset + 3])) << 24;
}

// A workbook of more than 7 MB written by python3-xlwt, whose FAT needs
// more than the header's 109 sector ids (DIFAT sectors). "" without xlwt.
fs::path MakeLargeXlwtWorkbook(const fs::path& ADir) {
  if (!test::HavePythonModule("xlwt")) return {};
  const fs::path file = ADir / "large-xlwt.xls";
  const auto r = test::RunPython(
      "import sys, xlwt\n"
      "wb = xlwt.Workbook()\n"
      "for s in range(2):\n"
      "    ws = wb.add_sheet('S%d' % s)\n"
      "    for r in range(65536):\n"
      "        row = ws.row(r)\n"
      "        for c in range(6): row.set_cell_number(c, r * 1.5 + c + 0.1)\n"
      "wb.save(sys.argv[1])\n",
      {file.string()});
  return r.ExitCode == 0 ? file : fs::path();
}

class CompoundFileCorpus : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::HaveCorpus()) GTEST_SKIP() << "corpus folder " << test::CorpusDir() << " is absent";
    XLS_REQUIRE_PYTHON_MODULE("olefile");
    FDir = test::MakeTempDir("cfb-corpus");
  }
  void TearDown() override {
    std::error_code ec;
    if (!FDir.empty()) fs::remove_all(FDir, ec);
  }
  fs::path FDir;
};

// Every compound file of the corpus (and a large one from xlwt) is read and
// written back. Where olefile reads a file without any defect, ours reads the
// same tree; our rewritten file reads in olefile, with no defect even at its
// strictest, as the same tree, with a valid red-black directory; and
// biffdump lists the same streams with the same hashes in both files.
// Damaged files are either refused with our error or read as olefile reads
// them.
TEST_F(CompoundFileCorpus, ReadAndRewriteMatchOlefile) {
  auto corpus = CompoundFilesOfCorpus();
  ASSERT_GT(corpus.size(), 20u);
  const fs::path large = MakeLargeXlwtWorkbook(FDir);
  if (large.empty()) {
    ADD_FAILURE() << "python3-xlwt could not write the large workbook";
  } else {
    const std::string bytes = test::ReadFileBytes(large);
    ASSERT_GT(bytes.size(), 7u << 20);
    EXPECT_GT(HeaderField(bytes, 72), 0u) << "the large workbook has no DIFAT sector";
    corpus.push_back({large, "xlwt"});
  }

  std::vector<fs::path> originals;
  for (const auto& f : corpus) originals.push_back(f.Path);
  const fs::path dataA = FDir / "a", dataB = FDir / "b";
  fs::create_directories(dataA);
  fs::create_directories(dataB);
  const auto before = test::ReadWithOlefile(originals, dataA, false);

  std::vector<std::unique_ptr<TCompoundFile>> parsed(corpus.size());
  std::vector<fs::path> rewritten;
  std::vector<size_t> rewrittenIndex;
  int clean = 0, refused = 0;
  for (size_t i = 0; i < corpus.size(); ++i) {
    SCOPED_TRACE(corpus[i].Path.string());
    const bool olefileClean = before[i].Error.empty() && before[i].Warnings == 0;
    try {
      parsed[i] = TCompoundFile::FromFile(corpus[i].Path);
    } catch (const ECompoundFileError& e) {
      EXPECT_FALSE(olefileClean) << "a file olefile reads cleanly was refused: " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("Compound file: ", 0), 0u) << e.what();
      std::cout << "[ refused ] " << corpus[i].Path.filename().string() << ": " << e.what() << "\n";
      ++refused;
      continue;
    }
    // We tolerate no more than olefile does: what we read, it reads too.
    EXPECT_EQ(before[i].Error, "") << "olefile refuses a file we read";
    EXPECT_EQ(test::CompareWithOracle(*parsed[i], before[i]), "");
    clean += olefileClean;
    const fs::path out = FDir / ("rewritten-" + std::to_string(i) + ".xls");
    parsed[i]->SaveToFile(out);
    const auto again = TCompoundFile::FromFile(out);
    EXPECT_EQ(again->MajorVersion(), 3);
    EXPECT_EQ(SameTree(parsed[i]->Root(), again->Root()), "");
    rewritten.push_back(out);
    rewrittenIndex.push_back(i);
  }
  EXPECT_GE(clean, 20) << "too few clean compound files in the corpus";
  std::cout << "[ corpus ] " << corpus.size() << " compound files: " << clean << " clean, " << refused
            << " refused as damaged\n";

  const auto after = test::ReadWithOlefile(rewritten, dataB, true, true);
  for (size_t k = 0; k < rewritten.size(); ++k) {
    const size_t i = rewrittenIndex[k];
    SCOPED_TRACE(corpus[i].Path.string());
    EXPECT_EQ(after[k].Error, "");
    EXPECT_EQ(after[k].Tree, "ok");
    EXPECT_EQ(test::CompareWithOracle(*parsed[i], after[k]), "");
  }

  // biffdump's own listing of the container, before and after, on the files
  // that olefile reads cleanly.
  const std::string biffdump = (test::ToolsDir() / "biffdump").string();
  if (!fs::exists(biffdump)) GTEST_SKIP() << "biffdump is absent";
  std::string originalsArg, rewrittenArg;
  int compared = 0;
  for (size_t k = 0; k < rewritten.size(); ++k) {
    const size_t i = rewrittenIndex[k];
    if (!before[i].Error.empty() || before[i].Warnings != 0) continue;
    const auto a = test::RunCommand(biffdump + " --streams " + test::ShellQuote(corpus[i].Path.string()));
    const auto b = test::RunCommand(biffdump + " --streams " + test::ShellQuote(rewritten[k].string()));
    EXPECT_EQ(a.ExitCode, 0) << corpus[i].Path;
    EXPECT_EQ(a.Output, b.Output) << corpus[i].Path;
    EXPECT_FALSE(a.Output.empty());
    ++compared;
  }
  EXPECT_GE(compared, 20);
}

// LibreOffice, when installed, opens our rewritten files.
TEST_F(CompoundFileCorpus, RewrittenFilesOpenInLibreOffice) {
  XLS_REQUIRE_LIBREOFFICE();
  int converted = 0;
  for (const auto& f : CompoundFilesOfCorpus()) {
    if (f.Format != "xls-biff8" || converted >= 5) continue;
    std::unique_ptr<TCompoundFile> file;
    try {
      file = TCompoundFile::FromFile(f.Path);
    } catch (const ECompoundFileError&) {
      continue;
    }
    const fs::path out = FDir / ("lo-" + std::to_string(converted) + ".xls");
    file->SaveToFile(out);
    XLS_EXPECT_CONVERTED(test::ConvertWithLibreOffice({out.string()}, "csv", FDir)) << f.Path;
    EXPECT_TRUE(fs::exists(fs::path(out).replace_extension(".csv"))) << f.Path;
    ++converted;
  }
}

// A real file cut at many places: our error, or (when the cut falls inside
// the last sector of a stream) every stream whole except that one, which
// keeps the bytes the file still holds.
TEST_F(CompoundFileCorpus, TruncatedRealFile) {
  const fs::path path = test::CorpusDir() / "poi/ContinueRecordProblem.xls";
  if (!fs::exists(path)) GTEST_SKIP() << path << " is absent";
  const std::string bytes = test::ReadFileBytes(path);
  const auto whole = TCompoundFile::FromBytes(bytes);
  std::map<std::u16string, std::string> streams;
  for (int32_t i = 0; i < whole->Root().Count(); ++i) streams[whole->Root().Items(i)->Name()] = whole->Root().Items(i)->Data();
  int refused = 0, read = 0;
  for (size_t cut = 0; cut < bytes.size(); cut += cut < 1024 ? 7 : 211) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    try {
      const auto file = TCompoundFile::FromBytes(std::string_view(bytes).substr(0, cut));
      ++read;
      int shortened = 0;
      ASSERT_EQ(static_cast<size_t>(file->Root().Count()), streams.size());
      for (int32_t i = 0; i < file->Root().Count(); ++i) {
        const TCompoundEntry* e = file->Root().Items(i);
        const std::string& original = streams[e->Name()];
        if (e->Data() == original) continue;
        ++shortened;
        EXPECT_LT(e->Data().size(), original.size());
        EXPECT_LT(original.size() - e->Data().size(), 512u);
        EXPECT_EQ(original.compare(0, e->Data().size(), e->Data()), 0);
      }
      EXPECT_LE(shortened, 1);
    } catch (const ECompoundFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Compound file: ", 0), 0u);
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace xls
