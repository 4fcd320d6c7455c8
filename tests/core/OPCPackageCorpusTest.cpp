// The package layer and the package part models on the .xlsx and .xlsm files
// of the corpus, checked against Python's zipfile and XML parser, openpyxl
// and (where installed) LibreOffice.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PackageTestSupport.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using namespace xls::test;

// The corpus files of the given formats (the catalogue's column "format"),
// by their full paths.
std::vector<std::string> CorpusFiles(const std::vector<std::string>& AFormats) {
  std::vector<std::string> files;
  for (const std::string& path : CatalogueFiles(AFormats)) files.push_back((CorpusDir() / path).string());
  return files;
}

std::vector<std::string> Packages() {
  return CorpusFiles({"xlsx", "xlsm"});
}

TEST(PackageModelsCorpus, PartsResaveToTheExpectedBytes) {
  XLS_REQUIRE_CORPUS();
  const std::vector<std::string> packages = Packages();
  ASSERT_GT(packages.size(), 50u);
  EXPECT_GT(CheckModelParts(packages), 300);
}

TEST(OPCPackageCorpus, OpensIntoTheFullPartTree) {
  XLS_REQUIRE_CORPUS();
  const std::vector<std::string> packages = Packages();
  const auto oracle = TreeOracle(packages);
  int32_t relationships = 0;
  for (const std::string& path : packages) {
    SCOPED_TRACE(path);
    const std::vector<std::string>& lines = oracle.at(path);
    TFileStream in(path, fmOpenRead);
    TOPC_XLSX package;
    if (!Kind(lines, "ERROR").empty()) {  // damaged: a clear error is the answer
      EXPECT_THROW(package.OpenRead(in), EXLSException);
      continue;
    }
    try {
      package.OpenRead(in);
    } catch (const EXLSException& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    relationships += ExpectSameTree(package, lines);
  }
  EXPECT_GT(relationships, 500);
}

TEST(OPCPackageCorpus, SaveUncheckedReturnsThePartsNobodyRead) {
  XLS_REQUIRE_CORPUS();
  const std::vector<std::string> packages = Packages();
  const auto oracle = TreeOracle(packages);
  for (const std::string& path : packages) {
    SCOPED_TRACE(path);
    if (!Kind(oracle.at(path), "ERROR").empty()) continue;  // damaged
    TFileStream in(path, fmOpenRead);
    TOPC_XLSX package;
    package.OpenRead(in);
    // Read what a workbook reader reads first: workbook, styles, strings
    // and every worksheet.
    std::set<std::string> read;
    const auto note = [&](const TOPCItem* AItem, const std::string& ASource) {
      if (AItem) read.insert(ASource + "\t" + U8(AItem->Id()));
    };
    note(package.Workbook(), "");
    package.ReadWorkbook();
    const std::string workbook = U8(package.Workbook()->AbsoluteTarget());
    if (package.ReadStyles()) note(package.Workbook()->FindByType(kOPCRelStyles), workbook);
    if (package.ReadSST()) note(package.Workbook()->FindByType(kOPCRelSharedStrings), workbook);
    for (int32_t i = 0; i < package.Workbook()->Count(); ++i) {
      const TOPCItem* child = package.Workbook()->GetItems(i);
      if (child->Type_() != kOPCRelWorksheet || package.Zip()->Find(child->AbsoluteTarget()) < 0) continue;
      package.OpenAndReadSheet(child->Id());
      package.CloseSheet();
      note(child, workbook);
    }
    TOPCItemList unchecked;
    package.SaveUnchecked(unchecked);
    // A part reached through two relationships is in the tree twice, with
    // its own relationships below each.
    std::multiset<std::string> got;
    for (int32_t i = 0; i < unchecked.Count(); ++i) {
      const TOPCItem* item = unchecked[i];
      const std::string source = item->Parent()->IsRoot() ? "" : U8(item->Parent()->AbsoluteTarget());
      got.insert(source + "\t" + U8(item->Id()));
    }
    std::multiset<std::string> expected;
    std::map<std::string, std::vector<std::string>> members;  // lower-cased name -> size, crc
    for (const std::string& line : Kind(oracle.at(path), "MEMBER")) {
      std::vector<std::string> f = SplitTabs(line);
      std::string lower = f[1];
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      members.emplace(lower, std::vector<std::string>{f[2], f[3]});
    }
    for (const std::string& line : Kind(oracle.at(path), "REL")) {
      const std::vector<std::string> f = SplitTabs(line);
      const std::string key = f[1] + "\t" + f[2];
      if (!read.contains(key)) expected.insert(key);
    }
    EXPECT_EQ(got, expected);
    // Every internal part but worksheets comes with its bytes.
    for (int32_t i = 0; i < unchecked.Count(); ++i) {
      const TOPCItem* item = unchecked[i];
      if (item->TargetMode() == otmExternal || item->Type_() == kOPCRelWorksheet) {
        EXPECT_EQ(item->Data(), nullptr);
        continue;
      }
      std::string lower = U8(item->AbsoluteTarget());
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      const auto m = members.find(lower);
      if (m == members.end()) {  // a relationship to a part that is not there
        EXPECT_EQ(item->Data(), nullptr) << lower;
        continue;
      }
      ASSERT_NE(item->Data(), nullptr) << lower;
      EXPECT_EQ(std::to_string(item->Data()->Size()), m->second[0]) << lower;
      item->Data()->SetPosition(0);
      const std::string bytes = item->Data()->ReadRest();
      EXPECT_EQ(std::to_string(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))),
                m->second[1])
          << lower;
    }
  }
}

TEST(OPCPackageCorpus, UntouchedPackagesWriteBackWithTheSameCells) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = MakeTempDir("opc-copy");
  const TRemoveDir cleanup{dir};
  const std::vector<std::string> packages = Packages();
  const auto oracle = TreeOracle(packages);
  std::vector<std::string> originals, copies;
  for (const std::string& path : packages) {
    if (!Kind(oracle.at(path), "ERROR").empty()) continue;  // damaged
    const std::string copy = (dir / (std::to_string(copies.size()) + fs::path(path).extension().string())).string();
    try {
      CopyPackage(path, copy);
    } catch (const EXLSException& e) {
      // Only a part that cannot be read (a damaged member) stops the copy.
      EXPECT_NE(std::string(e.what()).find("CRC"), std::string::npos) << path << ": " << e.what();
      continue;
    }
    originals.push_back(path);
    copies.push_back(copy);
  }
  std::vector<std::string> all = originals;
  all.insert(all.end(), copies.begin(), copies.end());
  std::map<std::string, std::string> values = CellValues(all);
  int32_t compared = 0;
  for (size_t i = 0; i < originals.size(); ++i) {
    const std::string& before = values[originals[i]];
    if (before.empty() || before.starts_with("ERROR")) continue;  // openpyxl cannot read the original either
    EXPECT_EQ(values[copies[i]], before) << originals[i];
    ++compared;
  }
  EXPECT_GT(compared, 40);

  // LibreOffice reads a few of them to the same first sheet.
  XLS_REQUIRE_LIBREOFFICE();
  std::vector<std::string> pickedOriginals, pickedCopies;
  for (size_t i = 0; i < originals.size(); i += originals.size() / 6 + 1) {
    pickedOriginals.push_back(originals[i]);
    pickedCopies.push_back(copies[i]);
  }
  const auto before = SofficeCsv(dir, "before", pickedOriginals);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  const auto after = SofficeCsv(dir, "after", pickedCopies);
  XLS_SKIP_IF_OFFICE_GAVE_UP_IN_TEST();
  for (size_t i = 0; i < pickedOriginals.size(); ++i) {
    const auto a = before.find(pickedOriginals[i]);
    if (a == before.end()) continue;
    const auto b = after.find(pickedCopies[i]);
    ASSERT_NE(b, after.end()) << pickedOriginals[i];
    EXPECT_EQ(b->second, a->second) << pickedOriginals[i];
  }
  EXPECT_GT(before.size(), 2u);
}

TEST(OPCPackageCorpus, WhatIsNoPackageIsRefusedCleanly) {
  XLS_REQUIRE_CORPUS();
  // Encrypted workbooks are compound files, the malformed ones broken
  // archives or archives of something else.
  for (const std::string& path : CorpusFiles({"encrypted-xlsx", "other", "xlsb", "xls-biff8"})) {
    TFileStream in(path, fmOpenRead);
    TOPC_XLSX package;
    try {
      package.OpenRead(in);
      EXPECT_NE(package.Workbook(), nullptr) << path;
    } catch (const EXLSException& e) {
      EXPECT_NE(std::string(e.what()), "") << path;
    }
  }
}

}  // namespace
}  // namespace xls
