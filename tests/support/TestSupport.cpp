#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xls::test {

namespace fs = std::filesystem;

namespace {

fs::path SharedRoot() { return fs::path(XLS_SHARED_DIR); }

const ::testing::TestInfo* CurrentTest() { return ::testing::UnitTest::GetInstance()->current_test_info(); }

// The test that asked whether ../shared holds what it needs, until the
// next test starts.
std::atomic<const ::testing::TestInfo*> gSharedAskedBy{nullptr};

// The message of an office that gave up in a helper of the running test
// (NoteOfficeGaveUp).
std::string gOfficeGaveUp;

class TSharedAskedReset : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    gSharedAskedBy = nullptr;
    gOfficeGaveUp.clear();
  }
};
const bool kSharedAskedReset = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TSharedAskedReset);
  return true;
}();

// ../shared is no part of the checkout: a test that reaches it must ask
// first whether it is there (HaveShared and the checks made of it),
// so that it skips where the folder is absent. Caught here, on the machines
// that have it, rather than only on one without it.
void NoteSharedUse() {
  const ::testing::TestInfo* test = CurrentTest();
  if (test && test != gSharedAskedBy.load())
    ADD_FAILURE() << "the test reaches " << SharedRoot().string()
                  << " without asking first whether it is there (XLS_REQUIRE_CORPUS(), XLS_REQUIRE_SHARED_TOOLS(), "
                     "HaveShared()): where that folder is absent it would fail instead of skipping";
}

}  // namespace

fs::path SharedDir() {
  NoteSharedUse();
  return SharedRoot();
}
fs::path CorpusDir() { return SharedDir() / "corpus"; }
fs::path ToolsDir() { return SharedDir() / "tools"; }
fs::path SourceDir() { return fs::path(XLS_SOURCE_DIR); }

fs::path MakeTempDir(const std::string& ATag) {
  const fs::path base = fs::path(XLS_BINARY_DIR) / "test-tmp";
  fs::create_directories(base);
  std::string pattern = (base / (ATag + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return fs::path(pattern);
}

bool InCI() {
  const char* ci = std::getenv("CI");
  return ci && std::string_view(ci) == "true";
}

bool OracleAvailable(bool AHave, const std::string& AMissing, const char* AFile, int ALine) {
  if (AHave) return true;
  if (InCI())
    GTEST_MESSAGE_AT_(AFile, ALine,
                      (AMissing + " (CI must have it: see scripts/install-deps)").c_str(),
                      ::testing::TestPartResult::kFatalFailure);
  else
    std::printf("[  ORACLE  ] %s: the checks it makes are left out on this machine\n", AMissing.c_str());
  return false;
}

bool HaveShared(const fs::path& ARelative) {
  gSharedAskedBy = CurrentTest();
  return fs::exists(SharedRoot() / ARelative);
}

bool HaveCorpus() { return HaveShared("corpus/CATALOGUE.tsv"); }

bool HaveSharedTools() {
  return HaveShared("tools/biffdump") && HaveShared("tools/biffdiff") && HaveShared("tools/cellsdump");
}

std::vector<TCatalogueEntry> Catalogue(const std::vector<std::string>& AFormats) {
  return CatalogueOf(CorpusDir(), AFormats);
}

std::vector<TCatalogueEntry> CatalogueOf(const fs::path& AFolder, const std::vector<std::string>& AFormats) {
  // Columns: source, original path, path below the folder, bytes, format,
  // features, password, cached formula values, ...
  std::vector<TCatalogueEntry> entries;
  std::ifstream in(AFolder / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 5) continue;
    if (!AFormats.empty() && std::find(AFormats.begin(), AFormats.end(), fields[4]) == AFormats.end()) continue;
    fields.resize(std::max<size_t>(fields.size(), 8));
    entries.push_back(
        {fields[2], fields[4], fields[5], fields[6].substr(0, fields[6].find(" (")), fields[6], fields[7]});
  }
  return entries;
}

std::vector<std::string> CatalogueFiles(const std::vector<std::string>& AFormats) {
  std::vector<std::string> files;
  for (const TCatalogueEntry& entry : Catalogue(AFormats)) files.push_back(entry.Path);
  return files;
}

std::vector<TCatalogueEntry> XlsCatalogue() {
  std::vector<std::string> formats = kCatalogueXlsFormats;
  formats.push_back("other");
  std::vector<TCatalogueEntry> entries;
  for (TCatalogueEntry& entry : Catalogue(formats))
    if (entry.Format != "other" || entry.Path.ends_with(".xls")) entries.push_back(std::move(entry));
  return entries;
}

std::string SystemPython() { return "/usr/bin/python3"; }

bool HavePythonModule(const std::string& AModule) {
  static std::map<std::string, bool> cache;
  auto it = cache.find(AModule);
  if (it != cache.end()) return it->second;
  const bool ok = RunCommand(SystemPython() + " -c " + ShellQuote("import " + AModule) +
                             " >/dev/null 2>&1")
                      .ExitCode == 0;
  cache[AModule] = ok;
  return ok;
}

std::string ShellQuote(const std::string& AText) {
  std::string out = "'";
  for (char c : AText) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

namespace {

// Every python the tests start finds tests/support/python first on its
// path: its sitecustomize spares openpyxl minutes of work on workbooks with
// merged whole columns (see there).
void UseTestPythonPath() {
  static const bool done = [] {
    std::string path = (SourceDir() / "tests/support/python").string();
    if (const char* old = std::getenv("PYTHONPATH"); old && *old) path += ":" + std::string(old);
    return setenv("PYTHONPATH", path.c_str(), 1) == 0;
  }();
  (void)done;
}

}  // namespace

TCommandResult RunCommand(const std::string& ACommandLine) {
  UseTestPythonPath();
  TCommandResult result;
  FILE* pipe = popen((ACommandLine + " </dev/null").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 65536> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.Output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

namespace {

// FNV-1a of the text, as 16 hexadecimal digits.
std::string HashText(const std::string& AText) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : AText) h = (h ^ c) * 1099511628211ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// What identifies a file's content well enough for a cache of dumps of files
// nobody writes: its path, size and time of change.
std::string FileStamp(const fs::path& AFile) {
  std::error_code ec;
  const auto size = fs::file_size(AFile, ec);
  const auto time = fs::last_write_time(AFile, ec).time_since_epoch().count();
  return AFile.string() + "|" + std::to_string(ec ? 0 : size) + "|" + std::to_string(ec ? 0 : time);
}

bool InFolder(const fs::path& AFile, const fs::path& AFolder) {
  const fs::path relative = AFile.lexically_normal().lexically_relative(AFolder.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

// Runs ACmd, an oracle reading AFile, once for every suite: its exit code
// and output are kept in the build tree under the command, the file's stamp
// and AToolStamp (what identifies the oracle's own code).
TCommandResult CachedRun(const std::string& ACmd, const fs::path& AFile, const std::string& AToolStamp) {
  const fs::path dir = fs::path(XLS_BINARY_DIR) / "oracle-cache";
  const fs::path entry = dir / (HashText(ACmd + "\n" + FileStamp(AFile) + "\n" + AToolStamp) + ".dump");
  if (fs::exists(entry)) {
    const std::string kept = ReadFileBytes(entry);
    const size_t eol = kept.find('\n');
    if (eol != std::string::npos) return {std::atoi(kept.substr(0, eol).c_str()), kept.substr(eol + 1)};
  }
  const TCommandResult result = RunCommand(ACmd);
  // Written aside and renamed, so that a suite running beside never reads
  // half an entry.
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path part = entry.string() + "." + std::to_string(getpid());
  WriteFileBytes(part, std::to_string(result.ExitCode) + "\n" + result.Output);
  fs::rename(part, entry, ec);
  return result;
}

}  // namespace

TCommandResult RunCellsDump(const fs::path& AFile, const std::string& AOptions) {
  const fs::path tool = ToolsDir() / "cellsdump";
  const std::string cmd = ShellQuote(SystemPython()) + " " + ShellQuote(tool.string()) +
                          (AOptions.empty() ? "" : " " + AOptions) + " " + ShellQuote(AFile.string()) + " 2>/dev/null";
  if (!InFolder(AFile, SharedRoot() / "corpus")) return RunCommand(cmd);
  return CachedRun(cmd, AFile, FileStamp(tool));
}

TCommandResult RunOracleOnFile(const std::string& AScript, const fs::path& AFile) {
  if (!InFolder(AFile, SharedRoot() / "corpus") && !InFolder(AFile, SourceDir() / "tests" / "fixtures"))
    return RunOracle(AScript, {AFile.string()});
  // The oracles share helper modules: a change to any script is a new oracle.
  std::vector<std::string> scripts;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(OraclesDir(), ec))
    if (f.path().extension() == ".py") scripts.push_back(FileStamp(f.path()));
  std::sort(scripts.begin(), scripts.end());
  std::string stamp;
  for (const std::string& s : scripts) stamp += s + "\n";
  const std::string cmd = "PYTHONDONTWRITEBYTECODE=1 " + SystemPython() + " " +
                          ShellQuote((OraclesDir() / AScript).string()) + " " + ShellQuote(AFile.string());
  return CachedRun(cmd, AFile, stamp);
}

std::vector<std::string> CellsDumpLines(const fs::path& AFile, bool AFormats) {
  const TCommandResult r = RunCellsDump(AFile, AFormats ? "--formats" : "");
  std::vector<std::string> lines;
  if (r.ExitCode != 0) return lines;
  for (const std::string& line : SplitLines(r.Output))
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines.push_back(line);
  return lines;
}

namespace {

// Runs the script text AScript, written to a scratch file AFileName, with
// the command line AInterpreter, passing AArgs after the script.
TCommandResult RunScriptText(const std::string& AInterpreter, const std::string& AFileName,
                             const std::string& AScript, const std::vector<std::string>& AArgs) {
  const fs::path dir = MakeTempDir("script");
  const fs::path script = dir / AFileName;
  WriteFileBytes(script, AScript);
  std::string cmd = AInterpreter + " " + ShellQuote(script.string());
  for (const auto& a : AArgs) cmd += " " + ShellQuote(a);
  auto result = RunCommand(cmd);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return result;
}

}  // namespace

TCommandResult RunPython(const std::string& AScript, const std::vector<std::string>& AArgs) {
  return RunScriptText(SystemPython(), "script.py", AScript, AArgs);
}

fs::path OraclesDir() { return fs::path(XLS_ORACLES_DIR); }

TCommandResult RunOracle(const std::string& AScript, const std::vector<std::string>& AArgs, int ATimeoutSeconds) {
  // Run in place, so that the scripts find their shared helpers; no
  // compiled copies of those are left in the source tree.
  std::string cmd = "PYTHONDONTWRITEBYTECODE=1 " +
                    (ATimeoutSeconds > 0 ? "timeout " + std::to_string(ATimeoutSeconds) + " " : std::string()) +
                    SystemPython() + " " + ShellQuote((OraclesDir() / AScript).string());
  for (const auto& a : AArgs) cmd += " " + ShellQuote(a);
  TCommandResult result = RunCommand(cmd);
  // The script's office went down half-way: another run starts a fresh one
  // (lo_uno leaves the failed office's profile unused).
  for (int run = 2; run <= kOfficeTries && result.ExitCode == kOfficeWentDown && !OfficeGaveUp(result).empty();
       ++run) {
    std::printf("[  OFFICE  ] %s, run %d of %d: %s; running it again\n", AScript.c_str(), run - 1, kOfficeTries,
                OfficeGaveUp(result).c_str());
    std::fflush(stdout);
    result = RunCommand(cmd);
  }
  return result;
}

std::string OfficeGaveUpLine(const std::string& AOutput) {
  static const std::string mark = "NO-OFFICE\t";
  for (const std::string& line : SplitLines(AOutput))
    if (line.rfind(mark, 0) == 0 && line.size() > mark.size()) return line.substr(mark.size());
  return "";
}

bool NoteOfficeGaveUp(const std::string& AMessage) {
  if (AMessage.empty()) return false;
  if (gOfficeGaveUp.empty()) gOfficeGaveUp = AMessage;
  return true;
}

std::string OfficeGaveUpInTest() { return gOfficeGaveUp; }

bool ConvertedOrNoted(const TConversion& AConversion) {
  if (NoteOfficeGaveUp(AConversion.GaveUp)) return false;
  EXPECT_TRUE(AConversion.Ok) << AConversion.Program << " did not convert: " << AConversion.Said;
  return AConversion.Ok;
}

std::string OfficeGaveUp(const TCommandResult& AResult) {
  if (AResult.ExitCode != kOfficeNeverAnswered && AResult.ExitCode != kOfficeWentDown) return "";
  return OfficeGaveUpLine(AResult.Output);
}

fs::path NodeModulesDir() { return OraclesDir() / "node" / "node_modules"; }

std::string NodePackageMissing(const std::string& APackage) {
  if (RunCommand("command -v node >/dev/null 2>&1").ExitCode != 0) return "node is not installed";
  if (!fs::is_regular_file(NodeModulesDir() / APackage / "package.json"))
    return "the Node package " + APackage + " is not in " + NodeModulesDir().string() +
           " (scripts/install-deps installs it there with npm ci)";
  return "";
}

TCommandResult RunNode(const std::string& AScript, const std::vector<std::string>& AArgs) {
  return RunScriptText("NODE_PATH=" + ShellQuote(NodeModulesDir().string()) + " node", "script.js", AScript, AArgs);
}

bool HaveLibreOffice() {
  static const bool have = RunCommand("command -v soffice >/dev/null 2>&1").ExitCode == 0;
  return have;
}

fs::path LibreOfficeProfile(const fs::path& AOutDir) { return AOutDir / ".lo-profile"; }

namespace {

// Whether the exit status of a shell command line says that its program
// was killed by a signal (the shell's 128 + N; timeout's own 124 is a
// program that took too long, which is no crash).
bool KilledBySignal(int AExitCode) { return AExitCode < 0 || AExitCode > 128; }

// The last lines of AText, for a message on one line.
std::string LastWords(const std::string& AText) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(AText))
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  if (lines.empty()) return "it said nothing";
  std::string out = "it said: ";
  for (size_t i = lines.size() > 3 ? lines.size() - 3 : 0; i < lines.size(); ++i)
    out += lines[i] + (i + 1 < lines.size() ? " | " : "");
  return out;
}

// Whether AOutDir holds what soffice --convert-to AFormat writes of AFile:
// FILE.EXT, or FILE-SHEET.EXT for a text format written a sheet a file.
bool HasConversionOf(const fs::path& AOutDir, const std::string& AFile, const std::string& AFormat) {
  const std::string stem = fs::path(AFile).stem().string();
  const std::string ext = "." + AFormat.substr(0, AFormat.find(':'));
  std::error_code ec;
  if (fs::exists(AOutDir / (stem + ext), ec)) return true;
  for (const auto& entry : fs::directory_iterator(AOutDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(stem + "-", 0) == 0 && name.size() > ext.size() && name.ends_with(ext)) return true;
  }
  return false;
}

// Whether LibreOffice's run AResult of a conversion of AFiles went down on
// its own rather than failed for a file: killed by a signal, a crash or a
// closed bridge in its words, or a normal end that left a file unconverted
// without a word of why.
bool OfficeWentDown(const TCommandResult& AResult, const std::vector<std::string>& AFiles,
                    const std::string& AFormat, const fs::path& AOutDir) {
  if (KilledBySignal(AResult.ExitCode)) return true;
  for (const char* sign : {"Fatal exception", "Unspecified Application Error", "bridge disposed",
                           "Application Error", "terminate called"})
    if (AResult.Output.find(sign) != std::string::npos) return true;
  if (AResult.ExitCode != 0) return false;
  if (AResult.Output.find("Error") != std::string::npos) return false;
  for (const std::string& file : AFiles)
    if (!HasConversionOf(AOutDir, file, AFormat)) return true;
  return false;
}

// ConvertWithLibreOffice, with AProfileSetup preparing each fresh profile
// (its user folder) before the office starts in it.
TConversion ConvertInFreshProfiles(const std::vector<std::string>& AFiles, const std::string& AFormat,
                                   const fs::path& AOutDir, int ATimeoutSeconds, const std::string& AInFilter,
                                   const std::function<void(const fs::path&)>& AProfileSetup) {
  fs::create_directories(AOutDir);
  TConversion conversion;
  conversion.Program = "LibreOffice";
  for (int attempt = 1; attempt <= kOfficeTries; ++attempt) {
    fs::path profile = LibreOfficeProfile(AOutDir);
    if (attempt > 1) profile += "-try" + std::to_string(attempt);
    if (AProfileSetup) AProfileSetup(profile / "user");
    std::string cmd = "cd " + ShellQuote(AOutDir.string()) + " && HOME=" + ShellQuote(profile.string()) +
                      " timeout " + std::to_string(ATimeoutSeconds) + " soffice " +
                      ShellQuote("-env:UserInstallation=file://" + profile.string()) +
                      " --headless --norestore --convert-to " + ShellQuote(AFormat) + " --outdir " +
                      ShellQuote(AOutDir.string());
    if (!AInFilter.empty()) cmd += " " + ShellQuote("--infilter=" + AInFilter);
    for (const auto& f : AFiles) cmd += " " + ShellQuote(f);
    const TCommandResult run = RunCommand(cmd + " 2>&1");
    conversion.Ok = run.ExitCode == 0;
    conversion.Said = LastWords(run.Output);
    if (!OfficeWentDown(run, AFiles, AFormat, AOutDir)) {
      conversion.GaveUp.clear();
      return conversion;
    }
    conversion.Ok = false;
    conversion.GaveUp = "the office went down converting to " + AFormat + " on each of " +
                        std::to_string(kOfficeTries) + " tries, each with a fresh profile; the last: exit status " +
                        std::to_string(run.ExitCode) + ", " + conversion.Said;
    std::printf("[  OFFICE  ] LibreOffice try %d of %d went down converting to %s (exit status %d, %s)%s\n", attempt,
                kOfficeTries, AFormat.c_str(), run.ExitCode, conversion.Said.c_str(),
                attempt < kOfficeTries ? ": trying again with a fresh profile" : "");
    std::fflush(stdout);
  }
  return conversion;
}

}  // namespace

TConversion ConvertWithLibreOffice(const std::vector<std::string>& AFiles, const std::string& AFormat,
                                   const fs::path& AOutDir, int ATimeoutSeconds, const std::string& AInFilter) {
  return ConvertInFreshProfiles(AFiles, AFormat, AOutDir, ATimeoutSeconds, AInFilter, nullptr);
}

TConversion ConvertWithLibreOfficeKeepingMacros(const std::vector<std::string>& AFiles, const std::string& AFormat,
                                                const fs::path& AOutDir, int ATimeoutSeconds) {
  // Calc's import options for VBA: Load brings the modules in, Executable
  // keeps them as code rather than as Rem lines inside one Sub per module.
  // The installation's defaults say true for both; saying so in the
  // profile keeps a changed default from turning the code into comments
  // or leaving it out.
  return ConvertInFreshProfiles(AFiles, AFormat, AOutDir, ATimeoutSeconds, "", [](const fs::path& AUser) {
    fs::create_directories(AUser);
    WriteFileBytes(AUser / "registrymodifications.xcu",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                   "<item oor:path=\"/org.openoffice.Office.Calc/Filter/Import/VBA\">"
                   "<prop oor:name=\"Load\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
                   "<item oor:path=\"/org.openoffice.Office.Calc/Filter/Import/VBA\">"
                   "<prop oor:name=\"Executable\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
                   "</oor:items>\n");
  });
}

bool HaveGnumeric() {
  static const bool have = RunCommand("command -v ssconvert >/dev/null 2>&1").ExitCode == 0;
  return have;
}

namespace {

// ssconvert with AOptions from AFile to AOut (ALocale: its LC_ALL, when given).
TConversion RunGnumeric(const std::string& AOptions, const fs::path& AFile, const fs::path& AOut,
                        const std::string& ALocale) {
  fs::create_directories(AOut.parent_path());
  // A home of its own beside the output and settings kept in memory: two
  // converters at once share no configuration files.
  const fs::path home = AOut.parent_path() / ".gnumeric-home";
  fs::create_directories(home);
  TConversion conversion;
  conversion.Program = "Gnumeric";
  for (int attempt = 1; attempt <= kOfficeTries; ++attempt) {
    fs::remove(AOut);
    const std::string cmd = "HOME=" + ShellQuote(home.string()) + " GSETTINGS_BACKEND=memory" +
                            (ALocale.empty() ? "" : " LC_ALL=" + ShellQuote(ALocale)) + " timeout 300 ssconvert " +
                            AOptions + " " + ShellQuote(AFile.string()) + " " + ShellQuote(AOut.string()) + " 2>&1";
    const TCommandResult run = RunCommand(cmd);
    conversion.Ok = run.ExitCode == 0 && fs::exists(AOut);
    conversion.Said = LastWords(run.Output);
    if (!KilledBySignal(run.ExitCode)) return conversion;
    conversion.GaveUp = "ssconvert was killed by a signal on each of " + std::to_string(kOfficeTries) +
                        " tries; the last: exit status " + std::to_string(run.ExitCode) + ", " + conversion.Said;
    std::printf("[  OFFICE  ] Gnumeric try %d of %d was killed (exit status %d, %s)%s\n", attempt, kOfficeTries,
                run.ExitCode, conversion.Said.c_str(), attempt < kOfficeTries ? ": trying again" : "");
    std::fflush(stdout);
  }
  return conversion;
}

}  // namespace

TConversion ConvertWithGnumeric(const fs::path& AFile, const std::string& AExportType, const fs::path& AOut) {
  return RunGnumeric("--export-type=" + ShellQuote(AExportType), AFile, AOut, "");
}

TConversion RecalcWithGnumeric(const fs::path& AFile, const fs::path& AOut) {
  return RunGnumeric("--recalc", AFile, AOut, "C");
}

std::vector<std::string> SplitLines(const std::string& AText) {
  std::vector<std::string> lines;
  std::istringstream in(AText);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> ExtractZipMembers(const fs::path& AZip, const std::string& APrefix, const fs::path& ADir) {
  const TCommandResult r = RunPython(
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for n in z.namelist():\n"
      "    if n.startswith(sys.argv[2]): print(z.extract(n, sys.argv[3]))\n",
      {AZip.string(), APrefix, ADir.string()});
  std::vector<std::string> paths;
  if (r.ExitCode != 0) return paths;
  for (const std::string& line : SplitLines(r.Output))
    if (!line.empty()) paths.push_back(line);
  return paths;
}

std::string Differences(const std::vector<std::string>& AFirst, const std::vector<std::string>& ASecond,
                        const std::string& AFirstLabel, const std::string& ASecondLabel, size_t AMax) {
  const size_t width = std::max(AFirstLabel.size(), ASecondLabel.size()) + 2;
  std::string out;
  auto side = [&](const std::vector<std::string>& AThis, const std::vector<std::string>& AOther,
                  const std::string& ALabel) {
    std::multiset<std::string> other(AOther.begin(), AOther.end());
    size_t n = 0;
    for (const std::string& l : AThis) {
      if (const auto it = other.find(l); it != other.end()) {
        other.erase(it);
        continue;
      }
      if (n++ < AMax) out += "  " + ALabel + ":" + std::string(width - ALabel.size() - 1, ' ') + l + "\n";
    }
  };
  side(AFirst, ASecond, AFirstLabel);
  side(ASecond, AFirst, ASecondLabel);
  return out;
}

std::vector<std::string> SplitTabs(const std::string& ALine) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    const size_t tab = ALine.find('\t', start);
    fields.push_back(ALine.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string ReadFileBytes(const fs::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + APath.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteFileBytes(const fs::path& APath, const std::string& ABytes) {
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot create " + APath.string());
  out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
}

bool WaitForInput(int ADescriptor, int AMilliseconds) {
  pollfd entry{ADescriptor, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&entry, 1, AMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0 && (entry.revents & POLLIN) != 0;
  }
}

}  // namespace xls::test
