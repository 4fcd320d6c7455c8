// The VBA project holder on the macro projects of the corpus, against two
// independent readers, libgsf's gsf-vba-dump and a reader of our own in
// python (tests/oracles/vba_modules.py): the same modules with the same
// texts when read, the project written back byte for byte when unedited,
// and an edited project that every reader sees with its edits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VBATestSupport.h"
#include "platform/CodePage.h"
#include "platform/CompoundFile.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/biff/vba/XLSVBA.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGsfVbaDump = "/usr/bin/gsf-vba-dump";

bool HaveGsf() { return fs::exists(kGsfVbaDump); }

// The corpus workbooks with a macro project: .xls (BIFF8) and .xlsm.
std::vector<test::TCatalogueEntry> MacroWorkbooks() {
  std::vector<test::TCatalogueEntry> out;
  for (const auto& e : test::Catalogue({"xls-biff8", "xlsm"}))
    if (("," + e.Features + ",").find(",vba,") != std::string::npos) out.push_back(e);
  return out;
}

// tests/biff/vba-known-differences.tsv: file ("*": every file), what
// differs, why.
test::TKnownDifferences KnownDifferences() {
  return test::TKnownDifferences("tests/biff/vba-known-differences.tsv", 2);
}

// The entries of those kinds (a kind ending in ':' stands for every kind
// it starts).
std::function<bool(const test::TKnownDifferences::TEntry&)> OfKinds(std::vector<std::string> AKinds) {
  return [AKinds = std::move(AKinds)](const test::TKnownDifferences::TEntry& AEntry) {
    for (const std::string& kind : AKinds)
      if (kind.back() == ':' ? AEntry.Fields[1].rfind(kind, 0) == 0 : AEntry.Fields[1] == kind) return true;
    return false;
  };
}

// The module texts by module name, in the project's code page.
using TModuleTexts = std::map<std::u16string, std::string>;

// What gsf-vba-dump prints for a compound file (or an .xlsm package): the
// names decoded in ACodePage, the texts as their bytes.
TModuleTexts GsfModules(const fs::path& AFile, uint16_t ACodePage) {
  const test::TCommandResult r =
      test::RunCommand(std::string(kGsfVbaDump) + " " + test::ShellQuote(AFile.string()) + " 2>/dev/null");
  TModuleTexts modules;
  const std::string& out = r.Output;
  static constexpr std::string_view kOpen = "<module name=\"", kData = "<![CDATA[", kClose = "]]>\n</module>";
  for (size_t at = out.find(kOpen); at != std::string::npos; at = out.find(kOpen, at)) {
    at += kOpen.size();
    const size_t nameEnd = out.find("\">", at);
    const size_t data = out.find(kData, nameEnd);
    const size_t end = out.find(kClose, data);
    if (nameEnd == std::string::npos || data == std::string::npos || end == std::string::npos) break;
    modules[CodePageToUtf16(ACodePage, out.substr(at, nameEnd - at))] =
        out.substr(data + kData.size(), end - data - kData.size());
    at = end;
  }
  return modules;
}

TModuleTexts OurModules(const TXLSVBA& AVBA) {
  TModuleTexts modules;
  for (int32_t i = 0; i < AVBA.Count(); ++i)
    modules[AVBA.Modules(i).Name()] = Utf16ToCodePage(AVBA.CodePage(), AVBA.Modules(i).Text());
  return modules;
}

// gsf-vba-dump finds the end of a chunk of a container only where the
// chunk's last group of tokens is cut short: after a chunk whose last group
// holds all eight tokens it reads the next chunk's header as tokens, and
// what it prints is garbage. Whether the container at AOffset of AStream
// has no such chunk before its last.
bool GsfCanDecode(std::string_view AStream, size_t AOffset) {
  size_t at = AOffset + 1;
  while (at + 2 <= AStream.size()) {
    const uint16_t header = static_cast<uint16_t>(static_cast<uint8_t>(AStream[at]) |
                                                  (static_cast<uint8_t>(AStream[at + 1]) << 8));
    const size_t end = std::min(AStream.size(), at + (header & 0x0FFF) + 3);
    at += 2;
    int32_t tokens = 0;
    while ((header & 0x8000) && at < end) {
      const uint8_t flags = static_cast<uint8_t>(AStream[at++]);
      for (tokens = 0; tokens < 8 && at < end; ++tokens) at += (flags >> tokens) & 1 ? 2 : 1;
    }
    at = end;
    if (tokens == 8 && at < AStream.size()) return false;
  }
  return true;
}

// Our modules against gsf-vba-dump's for the file AName, the known
// differences allowed (AGsfUndecodable: the modules whose stream
// GsfCanDecode refuses, of which only the name is compared): a failure
// message for each other difference.
std::vector<std::string> GsfDifferences(test::TKnownDifferences& AKnown, const std::string& AName,
                                        const TModuleTexts& AOurs, const TModuleTexts& AGsf,
                                        const std::set<std::u16string>& AGsfUndecodable = {}) {
  std::vector<std::string> failures;
  for (const auto& [module, text] : AOurs) {
    const auto it = AGsf.find(module);
    if (it == AGsf.end()) {
      if (!AKnown.Has(AName + "\tmissing:" + U8(module)))
        failures.push_back("module " + U8(module) + " is missing from gsf-vba-dump's output");
      continue;
    }
    const std::string& theirs = it->second;
    if (theirs == text) continue;
    // Bytes past the end of the text (memory its output buffer held).
    if (!text.empty() && theirs.compare(0, text.size(), text) == 0 && AKnown.Has("*\tgsf-trailing-bytes")) continue;
    if (AGsfUndecodable.count(module) && AKnown.Has("*\tgsf-full-chunk-end")) continue;
    failures.push_back("module " + U8(module) + " differs from gsf-vba-dump:\n" +
                       test::Differences(test::SplitLines(text), test::SplitLines(theirs), "ours", "gsf"));
  }
  for (const auto& [module, text] : AGsf)
    if (!AOurs.count(module)) failures.push_back("gsf-vba-dump has a module " + U8(module) + " that we do not");
  return failures;
}

// The modules the python reader reads, by name.
TModuleTexts OracleModules(const fs::path& AFile, const std::string& AStorage) {
  TModuleTexts modules;
  for (auto& [name, text] : test::PythonVBAModules(AFile, AStorage)) modules[Utf8ToUtf16(name)] = std::move(text);
  return modules;
}

// One corpus workbook's project, read into a holder.
struct TProjectFile {
  std::unique_ptr<TCompoundFile> File;
  TCompoundEntry* Project = nullptr;  // the project storage in File
  fs::path GsfInput;                  // what gsf-vba-dump reads
};

TProjectFile OpenProject(const test::TCatalogueEntry& AEntry, TXLSVBA& AVBA, TVBAReadResult& AResult) {
  TProjectFile out;
  const fs::path path = test::CorpusDir() / AEntry.Path;
  if (AEntry.Format == "xlsm") {
    const fs::path dir = test::MakeTempDir("vba-" + path.stem().string());
    const auto members = test::ExtractZipMembers(path, "xl/vbaProject.bin", dir);
    if (members.empty()) return out;
    out.File = TCompoundFile::FromFile(members.front());
    out.Project = &out.File->Root();
    AResult = AVBA.ReadXLSM(out.File->Root());
  } else {
    out.File = TCompoundFile::FromFile(path);
    out.Project = out.File->Root().OpenStorage(u"_VBA_PROJECT_CUR");
    AResult = AVBA.Read(out.File->Root());
  }
  out.GsfInput = path;
  return out;
}

// The project file the oracle reads: the workbook, or the extracted
// vbaProject.bin of a package, and the project's storage in it.
std::pair<fs::path, std::string> OracleInput(const test::TCatalogueEntry& AEntry) {
  const fs::path path = test::CorpusDir() / AEntry.Path;
  if (AEntry.Format != "xlsm") return {path, "_VBA_PROJECT_CUR"};
  const fs::path dir = test::MakeTempDir("vba-oracle-" + path.stem().string());
  const auto members = test::ExtractZipMembers(path, "xl/vbaProject.bin", dir);
  return {members.empty() ? fs::path() : fs::path(members.front()), ""};
}

// The compound file saved to a temporary file, for gsf-vba-dump with the
// first byte of each module stream set to 1: it looks for the container's
// signature byte at the start of a module stream, not at the source offset
// (listed in the known differences), and a rebuilt stream starts with 16
// zero bytes.
fs::path SaveProjectFile(TCompoundFile& AFile, const std::string& ATag, test::TKnownDifferences* AForGsf) {
  if (AForGsf) {
    TCompoundEntry& vba = *AFile.Root().OpenStorage(u"_VBA_PROJECT_CUR")->OpenStorage(u"VBA");
    for (int32_t i = 0; i < vba.Count(); ++i) {
      std::string& data = vba.Items(i)->Data();
      if (vba.Items(i)->Name() != u"dir" && data.size() > 16 && data[0] == 0) {
        EXPECT_TRUE(AForGsf->Has("*\tgsf-module-prefix"));
        data[0] = 1;
      }
    }
  }
  const fs::path out = test::MakeTempDir("vba-" + ATag) / "project.xls";
  test::WriteFileBytes(out, AFile.SaveToBytes());
  return out;
}

TEST(XLSVBACorpus, ModulesMatchBothReaders) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_TOOL(HaveGsf(), "gsf-vba-dump is not installed (package libgsf-bin)");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const auto files = MacroWorkbooks();
  ASSERT_GE(files.size(), 10u);
  test::TKnownDifferences known = KnownDifferences();
  size_t modules = 0;
  for (const auto& entry : files) {
    SCOPED_TRACE(entry.Path);
    TXLSVBA vba;
    TVBAReadResult result = vbarrFailure;
    const TProjectFile file = OpenProject(entry, vba, result);
    ASSERT_TRUE(file.File);
    EXPECT_EQ(result, vbarrOk);
    EXPECT_TRUE(vba.Warnings().empty()) << U8(vba.Warnings().empty() ? u"" : vba.Warnings().front());
    EXPECT_GT(vba.Count(), 0);
    modules += static_cast<size_t>(vba.Count());
    const TModuleTexts ours = OurModules(vba);
    const std::string name = fs::path(entry.Path).filename().string();
    for (const std::string& failure : GsfDifferences(known, name, ours, GsfModules(file.GsfInput, vba.CodePage())))
      ADD_FAILURE() << failure;
    const auto [oracleFile, storage] = OracleInput(entry);
    EXPECT_TRUE(OracleModules(oracleFile, storage) == ours) << "the python reader reads other modules";
  }
  EXPECT_GE(modules, 70u);
  // The differences of projects as Office wrote them; the others are of
  // those we write.
  known.ExpectAllMet(OfKinds({"gsf-trailing-bytes", "missing:"}));
}

TEST(XLSVBACorpus, AnUneditedProjectIsWrittenBackByteForByte) {
  XLS_REQUIRE_CORPUS();
  for (const auto& entry : MacroWorkbooks()) {
    SCOPED_TRACE(entry.Path);
    for (bool edit : {false, true}) {
      TXLSVBA vba;
      vba.SetEditVBA(edit);  // editing on but nothing changed: still the copy
      TVBAReadResult result = vbarrFailure;
      const TProjectFile file = OpenProject(entry, vba, result);
      ASSERT_TRUE(file.File && file.Project);
      ASSERT_FALSE(vba.Modified());
      TCompoundFile written;
      vba.Write(written.Root());
      const auto before = test::Streams(*file.Project);
      const auto after = test::Streams(written.Root());
      ASSERT_EQ(after.size(), before.size());
      for (const auto& [path, bytes] : before) {
        const auto it = after.find(path);
        ASSERT_NE(it, after.end()) << path;
        EXPECT_TRUE(it->second == bytes) << path;
      }
    }
  }
}

TEST(XLSVBACorpus, EveryModuleTextSurvivesCompression) {
  XLS_REQUIRE_CORPUS();
  for (const auto& entry : MacroWorkbooks()) {
    SCOPED_TRACE(entry.Path);
    TXLSVBA vba;
    TVBAReadResult result = vbarrFailure;
    const TProjectFile file = OpenProject(entry, vba, result);
    ASSERT_TRUE(file.File);
    for (int32_t i = 0; i < vba.Count(); ++i) {
      const std::string text = Utf16ToCodePage(vba.CodePage(), vba.Modules(i).Text());
      const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      for (bool high : {true, false}) {
        std::vector<uint8_t> packed;
        CompressToBuffer(bytes, packed, high);
        const std::vector<uint8_t> back = DecompressBuffer(packed, 0);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin(), back.end())) << U8(vba.Modules(i).Name());
      }
    }
  }
}

// Renames the first standard module (else the last module), adds one,
// deletes the first sheet's module that is left, and writes: our reader,
// the python reader and gsf-vba-dump see the same edited project.
TEST(XLSVBACorpus, AnEditedProjectReadsBackInEveryReader) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_TOOL(HaveGsf(), "gsf-vba-dump is not installed (package libgsf-bin)");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  test::TKnownDifferences known = KnownDifferences();
  for (const auto& entry : MacroWorkbooks()) {
    SCOPED_TRACE(entry.Path);
    TXLSVBA vba;
    vba.SetEditVBA(true);
    TVBAReadResult result = vbarrFailure;
    const TProjectFile file = OpenProject(entry, vba, result);
    ASSERT_TRUE(file.File);
    ASSERT_EQ(result, vbarrOk);
    ASSERT_GT(vba.Count(), 0);

    TVBAModuleSource* renamed = &vba.Modules(vba.Count() - 1);
    for (int32_t i = 0; i < vba.Count(); ++i)
      if (vba.Modules(i).Kind() == vmkStandard) {
        renamed = &vba.Modules(i);
        break;
      }
    const std::u16string oldSource = renamed->Text().substr(renamed->Text().find(u'\n') + 1);
    renamed->SetName(u"RenamedModule");
    TVBAModuleSource& added = vba.AddModule(u"AddedModule", vmtMacro);
    added.SetSourceText(u"Sub Added()\r\n    MsgBox \"Added\"\r\nEnd Sub");
    for (int32_t i = 0; i < vba.Count(); ++i)
      if (vba.Modules(i).Kind() == vmkDocument && &vba.Modules(i) != renamed &&
          vba.Modules(i).Name().find(u"Sheet") == 0) {
        vba.DeleteModule(vba.Modules(i).Name());
        break;
      }
    ASSERT_TRUE(vba.Modified());
    const auto expected = OurModules(vba);
    // The VB_Name line follows the name, the rest of the text stays.
    EXPECT_EQ(renamed->Text().find(u"Attribute VB_Name = \"RenamedModule\""), 0u);
    EXPECT_EQ(renamed->Text().substr(renamed->Text().find(u'\n') + 1), oldSource);

    TCompoundFile written;
    vba.Write(*written.Root().CreateStorage(u"_VBA_PROJECT_CUR"));
    const auto reread = TCompoundFile::FromBytes(written.SaveToBytes());
    TXLSVBA again;
    ASSERT_EQ(again.Read(reread->Root()), vbarrOk);
    EXPECT_TRUE(again.Warnings().empty());
    EXPECT_EQ(OurModules(again), expected);
    const TCompoundEntry* vbaStorage = reread->Root().OpenStorage(u"_VBA_PROJECT_CUR")->OpenStorage(u"VBA");
    EXPECT_EQ(vbaStorage->OpenStream(u"_VBA_PROJECT")->Data().size(), 7u);
    for (int32_t i = 0; i < vbaStorage->Count(); ++i)
      EXPECT_NE(vbaStorage->Items(i)->Name().rfind(u"__SRP_", 0), 0u) << "a stale cache stream is carried";

    const std::string tag = fs::path(entry.Path).stem().string();
    EXPECT_TRUE(OracleModules(SaveProjectFile(*reread, tag, nullptr), "_VBA_PROJECT_CUR") == expected)
        << "the python reader reads other modules";
    std::set<std::u16string> undecodable;
    for (int32_t i = 0; i < again.Count(); ++i)
      if (!GsfCanDecode(vbaStorage->OpenStream(again.Modules(i).StreamName())->Data(), 16))
        undecodable.insert(again.Modules(i).Name());
    const auto gsf = GsfModules(SaveProjectFile(*reread, tag + "-gsf", &known), again.CodePage());
    for (const std::string& failure :
         GsfDifferences(known, fs::path(entry.Path).filename().string(), expected, gsf, undecodable))
      ADD_FAILURE() << failure;
  }
  known.ExpectAllMet(OfKinds({"gsf-module-prefix", "gsf-full-chunk-end"}));
}

// A project made here, with a text long enough for several chunks: every
// reader sees its modules (no corpus needed, only the readers).
TEST(XLSVBACorpus, ANewProjectReadsInEveryReader) {
  XLS_REQUIRE_TOOL(HaveGsf(), "gsf-vba-dump is not installed (package libgsf-bin)");
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  TXLSVBA vba;
  vba.SetEditVBA(true);
  vba.AddModule(u"ThisWorkbook", vmtDocument);
  vba.AddModule(u"Sheet1", vmtDocument).SetSourceText(u"Private Sub Worksheet_Activate()\r\nEnd Sub\r\n");
  std::vector<std::u16string> lines;
  for (int32_t i = 0; i < 600; ++i) lines.push_back(u"    Total = Total + " + Utf8ToUtf16(std::to_string(i * 7919 % 1000)));
  lines.insert(lines.begin(), u"Function Total() As Long");
  lines.push_back(u"End Function");
  vba.AddModule(u"Module1", vmtMacro).SetSource(lines);
  const TModuleTexts expected = OurModules(vba);

  TCompoundFile written;
  vba.Write(*written.Root().CreateStorage(u"_VBA_PROJECT_CUR"));
  auto reread = TCompoundFile::FromBytes(written.SaveToBytes());
  TXLSVBA again;
  ASSERT_EQ(again.Read(reread->Root()), vbarrOk);
  EXPECT_EQ(OurModules(again), expected);
  EXPECT_TRUE(OracleModules(SaveProjectFile(*reread, "new", nullptr), "_VBA_PROJECT_CUR") == expected);
  const TCompoundEntry& vbaStorage = *reread->Root().OpenStorage(u"_VBA_PROJECT_CUR")->OpenStorage(u"VBA");
  std::set<std::u16string> undecodable;
  for (int32_t i = 0; i < again.Count(); ++i)
    if (!GsfCanDecode(vbaStorage.OpenStream(again.Modules(i).StreamName())->Data(), 16))
      undecodable.insert(again.Modules(i).Name());
  test::TKnownDifferences known = KnownDifferences();
  const TModuleTexts gsf = GsfModules(SaveProjectFile(*reread, "new-gsf", &known), 1252);
  for (const std::string& failure : GsfDifferences(known, "new", expected, gsf, undecodable)) ADD_FAILURE() << failure;
  known.ExpectAllMet(OfKinds({"gsf-module-prefix"}));
}

}  // namespace
}  // namespace xls
