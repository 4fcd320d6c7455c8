// The macro projects of the corpus's workbooks through the facade, against
// readers that are not ours: olefile (the project's streams byte for byte,
// the kinds its "PROJECT" stream names), a python reader with its own
// decompressor (tests/oracles/vba_modules.py) and LibreOffice (the modules
// it imports into an .ods).
//
// A workbook read and saved keeps its project byte for byte, whether or
// not the project was decoded. An edited project (a module renamed, one
// added, one deleted, a source changed) is rebuilt, and the rebuilt
// project reads back the same in the python reader, in LibreOffice and in
// our own reader. A damaged project is kept as read, with a warning.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "biff/VBATestSupport.h"
#include "platform/CodePage.h"
#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/KnownDifferences.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

// The corpus workbooks with a macro project.
std::vector<std::string> MacroFiles() {
  std::vector<std::string> out;
  for (const TCatalogueEntry& e : Catalogue({"xls-biff8", "xlsm"}))
    if (("," + e.Features + ",").find(",vba,") != std::string::npos) out.push_back(e.Path);
  return out;
}

bool IsPackage(const fs::path& AFile) { return AFile.extension() == ".xlsm"; }

std::string Hex(std::string_view ABytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : ABytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// What the python reader reads of a project: per module, in dir order, its
// name and its text as hex of its code-page bytes.
std::vector<std::string> PythonModules(const fs::path& AFile) {
  fs::path file = AFile;
  if (IsPackage(AFile)) {
    // The reader takes the project part itself.
    const std::vector<std::string> parts = ExtractZipMembers(AFile, "xl/vbaProject.bin", MakeTempDir("macro-part"));
    EXPECT_EQ(parts.size(), 1u);
    if (parts.size() == 1) file = parts[0];
  }
  std::vector<std::string> out;
  for (const auto& [name, text] : PythonVBAModules(file, IsPackage(AFile) ? "" : "_VBA_PROJECT_CUR"))
    out.push_back(name + "\t" + Hex(text));
  return out;
}


std::vector<std::string> OurModules(const TXLSVBA& AVBA) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < AVBA.Count(); ++i) {
    const TVBAModuleSource& m = AVBA.Modules(i);
    out.push_back(Utf16ToUtf8(m.Name()) + "\t" + Hex(Utf16ToCodePage(AVBA.CodePage(), m.Text())));
  }
  return out;
}

// Every stream of the project as olefile reads it: path, size, MD5.
std::vector<std::string> ProjectStreams(const fs::path& AFile) {
  const TCommandResult r = IsPackage(AFile) ? RunOracle("ole_stream_digests.py", {AFile.string()})
                                            : RunOracle("ole_stream_digests.py", {AFile.string(), "_VBA_PROJECT_CUR"});
  EXPECT_EQ(r.ExitCode, 0) << "olefile found no project in " << AFile;
  return SplitLines(r.Output);
}

struct TBook {
  TXLSSpreadsheet Book;
  std::vector<int32_t> Codes;  // the codes of the warnings reported
  explicit TBook(const fs::path& AFile, bool AReadVBA = true) {
    Book.SetReadVBA(AReadVBA);
    // A numbered report reads "W2130: ...".
    Book.Errors().SetOnError([this](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
      Codes.push_back(std::atoi(Utf16ToUtf8(AText.substr(1, AText.find(u':') - 1)).c_str()));
    });
    Book.LoadFromFile(PathToText(AFile));
  }
  void Save(const fs::path& AFile) {
    Book.SaveToFile(PathToText(AFile), IsPackage(AFile) ? xvExcel2007 : xvExcel97);
  }
};

TEST(MacroProjectCorpus, WbtoolListsTheModulesOtherReadersSee) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::vector<std::string> files = MacroFiles();
  ASSERT_GE(files.size(), 13u);
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const fs::path file = CorpusDir() / name;
    TBook book(file);
    const TXLSVBA* vba = book.Book.VBA();
    ASSERT_NE(vba, nullptr);
    ASSERT_GT(vba->Count(), 0);
    EXPECT_EQ(std::count(book.Codes.begin(), book.Codes.end(), kWarnVBAProjectDamaged), 0);

    // One line per module: the name the python reader finds, the kind
    // PROJECT gives it, the lines of its source.
    std::map<std::string, std::string> kinds;
    for (const std::string& line : SplitLines(RunOracle("vba_project_kinds.py", {file.string()}).Output)) {
      const std::vector<std::string> f = SplitTabs(line);
      if (f.size() == 2) kinds[f[0]] = f[1];
    }
    std::vector<std::string> expected;
    int32_t i = 0;
    for (const std::string& module : PythonModules(file)) {
      const std::string moduleName = SplitTabs(module)[0];
      const size_t lines = i < vba->Count() ? vba->Modules(i++).Source().size() : 0;
      expected.push_back(moduleName + "\t" + kinds[moduleName] + "\t" + std::to_string(lines));
    }
    const TCommandResult listing = Wbtool({"vba", file.string()});
    ASSERT_EQ(listing.ExitCode, 0);
    EXPECT_EQ(SplitLines(listing.Output), expected);
    const TVBAModuleSource& last = vba->Modules(vba->Count() - 1);
    const TCommandResult source = Wbtool({"vba", "--source", Utf16ToUtf8(last.Name()), file.string()});
    ASSERT_EQ(source.ExitCode, 0);
    std::vector<std::string> lines;
    for (const std::u16string& l : last.Source()) lines.push_back(Utf16ToUtf8(l));
    EXPECT_EQ(SplitLines(source.Output), lines);
  }
  EXPECT_EQ(Wbtool({"vba", "--source", "NoSuchModule", (CorpusDir() / files[0]).string()}).ExitCode, 1);
}

TEST(MacroProjectCorpus, ReadAndSavedKeepsTheProjectByteForByte) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const fs::path dir = MakeTempDir("macro-kept");
  for (const std::string& name : MacroFiles()) {
    for (const bool readVBA : {false, true}) {
      SCOPED_TRACE(name + (readVBA ? " (decoded)" : " (not decoded)"));
      const fs::path file = CorpusDir() / name;
      const fs::path out = dir / (std::string(readVBA ? "d-" : "k-") + file.filename().string());
      TBook book(file, readVBA);
      book.Save(out);
      EXPECT_EQ(ProjectStreams(out), ProjectStreams(file));
      // A second save of the same book changes nothing either.
      book.Save(out);
      EXPECT_EQ(ProjectStreams(out), ProjectStreams(file));
    }
  }
}

// The edits every project gets: a standard module added with text the
// code page holds, the source of the first module changed, the last
// standard module of the project renamed, and with two standard modules
// or more the first one deleted.
struct TEdits {
  std::u16string Added = u"NorvaneAjout";
  std::vector<std::u16string> AddedSource = {u"Sub Bonjour()", u"", u"End Sub"};
  std::u16string Renamed, RenamedTo = u"Renomme", Deleted, Changed;
};

TEdits EditProject(TXLSVBA& AVBA) {
  TEdits edits;
  AVBA.SetEditVBA(true);
  std::vector<std::u16string> standard;
  for (int32_t i = 0; i < AVBA.Count(); ++i)
    if (AVBA.Modules(i).Kind() == vmkStandard) standard.push_back(AVBA.Modules(i).Name());
  TVBAModuleSource& first = AVBA.Modules(0);
  edits.Changed = first.Name();
  std::vector<std::u16string> source = first.Source();
  source.push_back(u"' changed by the test");
  first.SetSource(source);
  if (!standard.empty()) {
    edits.Renamed = standard.back();
    AVBA.ModuleByName(edits.Renamed)->SetName(edits.RenamedTo);
  }
  if (standard.size() >= 2) {
    edits.Deleted = standard.front();
    AVBA.DeleteModule(edits.Deleted);
  }
  // A line with letters beyond ASCII that the project's code page holds.
  for (const std::u16string text : {u"Déclaration à l'été", u"Zażółć gęślą", u"Привет, мир"}) {
    bool lossy = false;
    Utf16ToCodePage(AVBA.CodePage(), text, &lossy);
    if (lossy) continue;
    edits.AddedSource[1] = u"  MsgBox \"" + text + u"\"";
    break;
  }
  AVBA.AddModule(edits.Added, vmtMacro).SetSource(edits.AddedSource);
  return edits;
}

// tests/oracles/lo-basic-known-differences.tsv: the modules whose source
// LibreOffice keeps without some of their lines, by corpus file and module.
TKnownDifferences LibreOfficeDifferences() {
  return TKnownDifferences(OraclesDir() / "lo-basic-known-differences.tsv", 2);
}

// Our modules as lo_basic_modules.py prints LibreOffice's, sorted by name.
// LibreOffice drops every line that starts with "Attribute ": that is only
// the attribute block, but in the modules AListed says are listed.
std::vector<std::string> AsLibreOfficeKeepsThem(const TXLSVBA& AVBA,
                                                const std::function<bool(const std::u16string&)>& AListed) {
  std::map<std::string, std::vector<std::string>> modules;
  for (int32_t i = 0; i < AVBA.Count(); ++i) {
    const TVBAModuleSource& m = AVBA.Modules(i);
    const std::string name = Utf16ToUtf8(m.Name());
    std::vector<std::string>& lines = modules[name];
    lines.push_back("MODULE\t" + name);
    for (const std::u16string& l : m.Source()) {
      if (l.starts_with(u"Attribute ")) {
        EXPECT_TRUE(AListed(m.Name())) << name << ": " << Utf16ToUtf8(l);
        continue;
      }
      lines.push_back("LINE\t" + Utf16ToUtf8(l));
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, lines] : modules) out.insert(out.end(), lines.begin(), lines.end());
  return out;
}

std::vector<std::string> LibreOfficeModules(const fs::path& AOds) {
  const TCommandResult r = RunOracle("lo_basic_modules.py", {AOds.string()});
  EXPECT_EQ(r.ExitCode, 0) << AOds;
  return SplitLines(r.Output);
}

struct TEditedBook {
  std::string CorpusName;
  fs::path Out;
  TEdits Edits;
  std::vector<std::string> Modules;  // OurModules of the edited book
};

// Every corpus project edited and saved into ADir as "edited-NAME".
std::vector<TEditedBook> WriteEditedProjects(const fs::path& ADir) {
  std::vector<TEditedBook> out;
  for (const std::string& name : MacroFiles()) {
    SCOPED_TRACE(name);
    TBook book(CorpusDir() / name);
    TXLSVBA& vba = *book.Book.VBA();
    TEditedBook edited{name, ADir / ("edited-" + fs::path(name).filename().string()), EditProject(vba), {}};
    EXPECT_TRUE(vba.Modified());
    edited.Modules = OurModules(vba);
    book.Save(edited.Out);
    out.push_back(std::move(edited));
  }
  return out;
}

TEST(MacroProjectCorpus, EditedProjectsReadBackInOurAndThePythonReader) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  for (const TEditedBook& edited : WriteEditedProjects(MakeTempDir("macro-edited"))) {
    SCOPED_TRACE(edited.CorpusName);
    TBook again(edited.Out);
    const TXLSVBA* vba = again.Book.VBA();
    ASSERT_NE(vba, nullptr);
    EXPECT_EQ(std::count(again.Codes.begin(), again.Codes.end(), kWarnVBAProjectDamaged), 0);
    EXPECT_EQ(OurModules(*vba), edited.Modules);
    EXPECT_EQ(PythonModules(edited.Out), edited.Modules);
    const TVBAModuleSource* added = vba->ModuleByName(edited.Edits.Added);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Source(), edited.Edits.AddedSource);
    if (!edited.Edits.Renamed.empty()) {
      EXPECT_EQ(vba->ModuleByName(edited.Edits.Renamed), nullptr);
    }
    if (!edited.Edits.Deleted.empty()) {
      EXPECT_EQ(vba->ModuleByName(edited.Edits.Deleted), nullptr);
    }
    // No performance cache: the header of a project without one; PROJECT
    // names the modules there are.
    bool header = false;
    for (const std::string& line : ProjectStreams(edited.Out))
      if (line.starts_with("VBA/_VBA_PROJECT\t")) header = SplitTabs(line)[1] == "7";
    EXPECT_TRUE(header);
    std::set<std::string> kinds, names;
    for (const std::string& line : SplitLines(RunOracle("vba_project_kinds.py", {edited.Out.string()}).Output))
      kinds.insert(SplitTabs(line)[0]);
    for (int32_t i = 0; i < vba->Count(); ++i) names.insert(Utf16ToUtf8(vba->Modules(i).Name()));
    EXPECT_EQ(kinds, names);
  }
}

// LibreOffice imports the modules of every corpus project, and of the same
// projects edited and rebuilt by us, as our reader reads them (one
// LibreOffice pass for all).
TEST(MacroProjectCorpus, ModulesEqualLibreOfficesImport) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const fs::path dir = MakeTempDir("macro-lo");
  const std::vector<TEditedBook> editedBooks = WriteEditedProjects(dir);
  TKnownDifferences known = LibreOfficeDifferences();
  std::vector<std::string> files;
  std::map<std::string, const TEditedBook*> bookOf;  // the original and its edited copy
  for (const TEditedBook& edited : editedBooks) {
    const fs::path original = CorpusDir() / edited.CorpusName;
    files.push_back(original.string());
    files.push_back(edited.Out.string());
    bookOf[original.string()] = bookOf[edited.Out.string()] = &edited;
  }
  XLS_ASSERT_CONVERTED(ConvertWithLibreOfficeKeepingMacros(files, "ods", dir / "ods"));
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    TBook book(path);
    ASSERT_NE(book.Book.VBA(), nullptr);
    const std::vector<std::string> lo = LibreOfficeModules(dir / "ods" / (fs::path(path).stem().string() + ".ods"));
    // The list names the original's modules: the copy's renamed module is
    // listed under its old name.
    const TEditedBook& edited = *bookOf[path];
    const bool copy = path == edited.Out.string();
    const auto listed = [&](const std::u16string& AModule) {
      const std::u16string& name = copy && AModule == edited.Edits.RenamedTo ? edited.Edits.Renamed : AModule;
      return known.Has(edited.CorpusName + "\t" + Utf16ToUtf8(name));
    };
    EXPECT_EQ(lo, AsLibreOfficeKeepsThem(*book.Book.VBA(), listed));
  }
  known.ExpectAllMet();
}

TEST(MacroProjectCorpus, DamagedProjectIsKeptAsReadWithAWarning) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const fs::path dir = MakeTempDir("macro-damaged");
  // The dir stream cut in half; a module stream gone.
  struct TCase {
    const char* Tag;
    void (*Damage)(TCompoundEntry& AVBA);
  };
  const TCase cases[] = {
      {"cut-dir", [](TCompoundEntry& AVBA) {
         std::string& dir = AVBA.OpenStream(u"dir")->Data();
         dir.resize(dir.size() / 2);
       }},
      {"no-module-stream", [](TCompoundEntry& AVBA) { AVBA.Remove(u"Sheet1"); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    std::unique_ptr<TCompoundFile> file = TCompoundFile::FromFile(CorpusDir() / "poi/52527.xls");
    TCompoundEntry* project = file->Root().OpenStorage(u"_VBA_PROJECT_CUR");
    ASSERT_NE(project, nullptr);
    c.Damage(*project->OpenStorage(u"VBA"));
    const fs::path damaged = dir / (std::string(c.Tag) + ".xls");
    file->SaveToFile(damaged);
    const fs::path out = dir / (std::string(c.Tag) + "-saved.xls");
    TBook book(damaged);
    EXPECT_EQ(std::count(book.Codes.begin(), book.Codes.end(), kWarnVBAProjectDamaged), 1);
    ASSERT_NE(book.Book.VBA(), nullptr);
    EXPECT_EQ(book.Book.VBA()->Count(), 0);
    EXPECT_THROW(book.Book.VBA()->AddModule(u"Module1", vmtMacro), EVBAError);
    book.Save(out);
    EXPECT_EQ(ProjectStreams(out), ProjectStreams(damaged));
    EXPECT_EQ(CellsDumpLines(out, false), CellsDumpLines(damaged, false));
  }
}

TEST(MacroProjectCorpus, EditsNeedEditVBAAndAProjectGoesToXlsxWithAWarning) {
  XLS_REQUIRE_CORPUS();
  const fs::path dir = MakeTempDir("macro-readonly");
  TBook book(CorpusDir() / "poi/52527.xls");
  TXLSVBA& vba = *book.Book.VBA();
  EXPECT_THROW(vba.AddModule(u"Module1", vmtMacro), EVBAError);
  EXPECT_THROW(vba.DeleteModule(u"Sheet1"), EVBAError);
  EXPECT_THROW(vba.Modules(0).SetSource({u"' lost"}), EVBAError);
  EXPECT_FALSE(vba.Modified());
  book.Book.SaveToFile(PathToText(dir / "52527.xlsx"), xvExcel2007);
  EXPECT_EQ(std::count(book.Codes.begin(), book.Codes.end(), kWarnXLSXMacrosLeftOut), 1);
}

// The package of vba+comments.xlsm with a signature part related from its
// project part, as a signing program leaves it.
void WriteSignedPackage(const fs::path& AOut) {
  const TCommandResult r = RunPython(
      "import sys, zipfile\n"
      "src = zipfile.ZipFile(sys.argv[1])\n"
      "out = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
      "for item in src.infolist():\n"
      "    data = src.read(item.filename)\n"
      "    if item.filename == '[Content_Types].xml':\n"
      "        data = data.replace(b'</Types>', b'<Override PartName=\"/xl/vbaProjectSignature.bin\" '\n"
      "            b'ContentType=\"application/vnd.ms-office.vbaProjectSignature\"/></Types>')\n"
      "    out.writestr(item, data)\n"
      "out.writestr('xl/_rels/vbaProject.bin.rels', '<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>'\n"
      "    '<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
      "    '<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature\" '\n"
      "    'Target=\"vbaProjectSignature.bin\"/></Relationships>')\n"
      "out.writestr('xl/vbaProjectSignature.bin', b'\\x01' * 64)\n"
      "out.close()\n",
      {(CorpusDir() / "openpyxl/vba+comments.xlsm").string(), AOut.string()});
  ASSERT_EQ(r.ExitCode, 0);
}

std::set<std::string> PackageParts(const fs::path& AFile) {
  const TCommandResult r =
      RunPython("import sys, zipfile\nprint('\\n'.join(zipfile.ZipFile(sys.argv[1]).namelist()))\n", {AFile.string()});
  const std::vector<std::string> lines = SplitLines(r.Output);
  return {lines.begin(), lines.end()};
}

TEST(MacroProjectCorpus, AnEditedPackageProjectLosesItsSignatureAnUneditedOneKeepsIt) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const fs::path dir = MakeTempDir("macro-signed");
  const fs::path signedFile = dir / "signed.xlsm";
  WriteSignedPackage(signedFile);
  {
    TBook book(signedFile);
    book.Save(dir / "kept.xlsm");
  }
  EXPECT_TRUE(PackageParts(dir / "kept.xlsm").contains("xl/vbaProjectSignature.bin"));
  EXPECT_EQ(ProjectStreams(dir / "kept.xlsm"), ProjectStreams(signedFile));
  {
    TBook book(signedFile);
    book.Book.VBA()->SetEditVBA(true);
    book.Book.VBA()->AddModule(u"Module9", vmtMacro).SetSource({u"Sub X()", u"End Sub"});
    book.Save(dir / "edited.xlsm");
  }
  const std::set<std::string> parts = PackageParts(dir / "edited.xlsm");
  EXPECT_TRUE(parts.contains("xl/vbaProject.bin"));
  EXPECT_FALSE(parts.contains("xl/vbaProjectSignature.bin"));
  TBook again(dir / "edited.xlsm");
  ASSERT_NE(again.Book.VBA(), nullptr);
  EXPECT_NE(again.Book.VBA()->ModuleByName(u"Module9"), nullptr);
}

}  // namespace
}  // namespace xls::test
