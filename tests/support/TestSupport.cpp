#include "support/TestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace xls::test {

namespace fs = std::filesystem;

fs::path SharedDir() { return fs::path(XLS_SHARED_DIR); }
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

bool HaveCorpus() { return fs::is_regular_file(CorpusDir() / "CATALOGUE.tsv"); }

std::vector<std::string> CatalogueFiles(const std::vector<std::string>& AFormats) {
  // Columns: source, original path, path below the corpus, bytes, format, ...
  std::vector<std::string> files;
  std::ifstream in(CorpusDir() / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() > 4 && std::find(AFormats.begin(), AFormats.end(), fields[4]) != AFormats.end())
      files.push_back(fields[2]);
  }
  return files;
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

TCommandResult RunCommand(const std::string& ACommandLine) {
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

TCommandResult RunPython(const std::string& AScript, const std::vector<std::string>& AArgs) {
  const fs::path dir = MakeTempDir("py");
  const fs::path script = dir / "script.py";
  WriteFileBytes(script, AScript);
  std::string cmd = SystemPython() + " " + ShellQuote(script.string());
  for (const auto& a : AArgs) cmd += " " + ShellQuote(a);
  auto result = RunCommand(cmd);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return result;
}

bool HaveLibreOffice() {
  static const bool have = RunCommand("command -v soffice >/dev/null 2>&1").ExitCode == 0;
  return have;
}

bool ConvertWithLibreOffice(const std::vector<std::string>& AFiles, const std::string& AFormat,
                            const fs::path& AOutDir, int ATimeoutSeconds) {
  fs::create_directories(AOutDir);
  const fs::path profile = AOutDir / ".lo-profile";
  std::string cmd = "cd " + ShellQuote(AOutDir.string()) + " && HOME=" + ShellQuote(profile.string()) +
                    " timeout " + std::to_string(ATimeoutSeconds) + " soffice -env:UserInstallation=file://" +
                    profile.string() + " --headless --norestore --convert-to " + ShellQuote(AFormat) +
                    " --outdir " + ShellQuote(AOutDir.string());
  for (const auto& f : AFiles) cmd += " " + ShellQuote(f);
  return RunCommand(cmd + " >/dev/null 2>&1").ExitCode == 0;
}

std::vector<std::string> SplitLines(const std::string& AText) {
  std::vector<std::string> lines;
  std::istringstream in(AText);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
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

}  // namespace xls::test
