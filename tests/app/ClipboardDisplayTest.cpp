// The Qt clipboard adapter over a real X11 clipboard on a virtual display
// (Xvfb): another program owns the clipboard and this one pastes from it
// through the adapter, as the wizard would. The owner is a small Qt program
// of ours, and LibreOffice where it can open windows on a display.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

// A child process with its output in a file, leading a process group of its
// own; the whole group is ended (TERM, then KILL) when the object goes, so
// that what the child started (an office) goes with it, also when a test
// fails half-way.
class TClipChild {
public:
  TClipChild(const std::vector<std::string>& AArgs, const std::string& ADisplay, const fs::path& AOutput) {
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a copy of a threaded process.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (ADisplay.empty() || (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0))
        env.push_back(entry);
    }
    if (!ADisplay.empty()) {
      env.push_back("DISPLAY=" + ADisplay);
      env.push_back("QT_QPA_PLATFORM=xcb");
    }
    std::vector<char*> argv, envp;
    for (const std::string& a : AArgs) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string output = AOutput.string();
    FPid = fork();
    if (FPid == 0) {
      setpgid(0, 0);
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (FPid > 0) {
      // Also here, against the race with the child's own call.
      setpgid(FPid, FPid);
      FGroup = FPid;
    }
  }
  ~TClipChild() { Stop(); }
  bool Running() {
    if (FPid <= 0) return false;
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) FPid = -1;
    return FPid > 0;
  }
  // Waits up to ASeconds for the process to end by itself, then ends it;
  // whatever is left of its group is killed.
  void Stop(double ASeconds = 0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(ASeconds);
    while (Running() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (Running()) {
      kill(-FGroup, SIGTERM);
      for (int i = 0; i < 40 && Running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (Running()) {
        kill(-FGroup, SIGKILL);
        waitpid(FPid, nullptr, 0);
        FPid = -1;
      }
    }
    if (FGroup > 0) {
      // The group outlives its leader while a member runs, so its number is
      // still ours to signal.
      kill(-FGroup, SIGKILL);
      FGroup = -1;
    }
  }

private:
  pid_t FPid = -1;
  pid_t FGroup = -1;
};

// Waits for the line ALine in the file AWriter writes (whole, so that a
// word of what an office says there is not taken for it); gives up early
// once AWriter has ended without writing it.
bool ClipWaitForText(const fs::path& AFile, const std::string& ALine, double ASeconds, TClipChild& AWriter) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(ASeconds);
  while (std::chrono::steady_clock::now() < until) {
    const bool running = AWriter.Running();
    std::error_code ec;
    if (fs::exists(AFile, ec)) {
      const std::vector<std::string> lines = test::SplitLines(test::ReadFileBytes(AFile));
      if (std::find(lines.begin(), lines.end(), ALine) != lines.end()) return true;
    }
    if (!running) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// A virtual display of its own. Xvfb picks the free number itself and says
// which (-displayfd): two tests that each looked for a free number and
// started a server on it could both take the same one, and the test whose
// server won would take the display away from the other when it ended.
class TClipDisplay {
public:
  explicit TClipDisplay(const fs::path& ADir) {
    const fs::path log = ADir / "xvfb.log";
    FServer = std::make_unique<TClipChild>(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp"}, "",
                                           log);
    // A loaded machine can take a while to start even a virtual display.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until && FServer->Running()) {
      std::error_code ec;
      if (fs::exists(log, ec))
        for (const std::string& line : test::SplitLines(test::ReadFileBytes(log)))
          if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) {
            FName = ":" + line;
            return;
          }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FServer.reset();
  }
  const std::string& Name() const { return FName; }

private:
  std::unique_ptr<TClipChild> FServer;
  std::string FName;
};

bool ClipHaveXvfb() { return test::RunCommand("command -v Xvfb >/dev/null 2>&1").ExitCode == 0; }

// LibreOffice can show windows only with a display plug-in beside it; the
// "nogui" builds have none.
bool ClipLibreOfficeHasDisplay() {
  const test::TCommandResult r = test::RunCommand(
      "(ls \"$(dirname \"$(readlink -f \"$(command -v soffice)\")\")\" 2>/dev/null | grep -E "
      "'^libvclplug_(gen|gtk3|gtk4|kf5|kf6|qt5|qt6)lo\\.so$')");
  return r.ExitCode == 0 && !r.Output.empty();
}

// A spreadsheet module built without its user interface ends LibreOffice as
// soon as it opens a window, whatever display plug-in the core has.
bool ClipLibreOfficeCalcIsNoGui() {
  return test::RunCommand("dpkg-query -W -f='${Status}' libreoffice-calc-nogui 2>/dev/null | grep -q 'install ok "
                          "installed'")
             .ExitCode == 0;
}

// The probe's paste at (ACol, ARow) on the display: "kind N" and its cells.
std::vector<std::string> ClipPasteLines(const std::string& ADisplay, int ACol, int ARow) {
  const test::TCommandResult r =
      test::RunCommand("DISPLAY=" + ADisplay + " QT_QPA_PLATFORM=xcb timeout 60 " + test::ShellQuote(XLS_CLIPBOARD_PROBE) +
                       " paste " + std::to_string(ACol) + " " + std::to_string(ARow) + " 2>/dev/null");
  std::vector<std::string> lines;
  for (const std::string& line : test::SplitLines(r.Output))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(TClipboardDisplay, ABIFF8BlockOwnedByAnotherProgramIsPastedThroughTheAdapter) {
  XLS_REQUIRE_TOOL(ClipHaveXvfb(), "Xvfb is not installed");
  const fs::path dir = test::MakeTempDir("clipboard_display");
  TXLSSpreadsheet source;
  source.SetVersion(xvExcel97);
  (*source[0]).SetAsFloat(1, 1, 0.1);
  (*source[0]).SetAsString(2, 1, u"caf\u00e9");
  (*source[0]).SetAsBoolean(1, 2, false);
  source.SaveToFile(PathToText(dir / "block.xls"));
  TClipDisplay display(dir);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TClipChild owner({XLS_CLIPBOARD_PROBE, "offer", "application/x-openoffice-biff-8;windows_formatname=\"Biff8\"",
                    (dir / "block.xls").string(), (dir / "done").string()},
                   display.Name(), dir / "owner.log");
  ASSERT_TRUE(ClipWaitForText(dir / "owner.log", "ready", 30, owner)) << test::ReadFileBytes(dir / "owner.log");
  const std::vector<std::string> lines = ClipPasteLines(display.Name(), 3, 4);
  test::WriteFileBytes(dir / "done", "");
  owner.Stop(10);
  const std::vector<std::string> expected = {"kind\t2", "D5\t0.1", "E5\tcaf\u00e9", "D6\tFALSE"};
  EXPECT_EQ(lines, expected);
}

TEST(TClipboardDisplay, ARangeCopiedInLibreOfficeIsPastedThroughTheAdapter) {
  XLS_REQUIRE_TOOL(ClipHaveXvfb(), "Xvfb is not installed");
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("uno");
  XLS_REQUIRE_TOOL(ClipLibreOfficeHasDisplay(),
                   "LibreOffice has no display plug-in here (a headless-only build): it cannot own the clipboard");
  XLS_REQUIRE_TOOL(!ClipLibreOfficeCalcIsNoGui(),
                   "LibreOffice's spreadsheet module is the no-GUI build (libreoffice-calc-nogui): it cannot open a "
                   "window to copy from");
  const fs::path dir = test::MakeTempDir("clipboard_lo");
  TXLSSpreadsheet source;
  source.SetVersion(xvExcel97);
  (*source[0]).SetAsFloat(0, 0, 1.5);
  (*source[0]).SetAsString(1, 0, u"text");
  (*source[0]).SetAsBoolean(0, 1, true);
  (*source[0]).SetAsFloat(1, 1, -42);
  source.SaveToFile(PathToText(dir / "source.xls"));
  TClipDisplay display(dir);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // An office on a virtual display now and then goes down or stops
  // answering half-way (opening its window or copying), whatever the
  // workbook; another office, with a fresh profile of its own, is then
  // tried rather than the whole wait spent on the first, and each try is
  // told in the test's output. The script starts up to test::kOfficeTries
  // offices, each given two minutes to answer (a first start makes its
  // profile, slow on a loaded machine), and opening and copying come after
  // that: the wait for its copy covers all of it. The script says when a
  // step fails or when its office gave up (lo_uno's NO-OFFICE line), so a
  // wait ends early then. An office that never got as far as copying
  // tested nothing: after the last try the test skips with its message;
  // one that copied and left nothing to paste is our failure.
  constexpr int kTries = test::kOfficeTries;
  constexpr int kCopySeconds = test::kOfficeTries * 120 + 60;
  std::vector<std::string> lines;
  std::string logs, officeFailed;
  bool copied = false, stepFailed = false;  // stepFailed: the script's own ERROR (the workbook not opened, ...)
  for (int attempt = 1; attempt <= kTries && lines.empty(); ++attempt) {
    const fs::path run = dir / ("office" + std::to_string(attempt));
    fs::create_directories(run);
    TClipChild office({test::SystemPython(), (test::OraclesDir() / "lo_copy_range.py").string(), display.Name(),
                       (dir / "source.xls").string(), "A1:B2", (run / "done").string()},
                      "", run / "office.log");
    const bool ready = ClipWaitForText(run / "office.log", "ready", kCopySeconds, office);
    if (ready) lines = ClipPasteLines(display.Name(), 2, 3);
    test::WriteFileBytes(run / "done", "");
    office.Stop(ready ? 60 : 0);
    const std::string log = test::ReadFileBytes(run / "office.log");
    copied = copied || ready;
    officeFailed.clear();
    if (!ready) {
      officeFailed = test::OfficeGaveUpLine(log);
      // Silent till the end of the wait: the office hung on its own too.
      stepFailed = stepFailed || log.find("ERROR\t") != std::string::npos;
      if (officeFailed.empty() && log.find("ERROR\t") == std::string::npos)
        officeFailed = "the office neither copied nor said why within " + std::to_string(kCopySeconds) + " s";
    }
    logs += "office " + std::to_string(attempt) + (ready ? " copied" : " never copied") + ":\n" + log + "\n";
    if (lines.empty())
      std::printf("office try %d of %d: %s\n", attempt, kTries,
                  ready ? "copied, but nothing was pasted" : officeFailed.empty() ? "failed" : officeFailed.c_str());
  }
  if (lines.empty() && !copied && !stepFailed && !officeFailed.empty())
    XLS_SKIP_OUTSIDE_FAILURE("LibreOffice", "after " << kTries << " tries, each with a fresh profile: " << officeFailed
                                                     << "\n" << logs);
  ASSERT_FALSE(lines.empty()) << logs;
  // Whichever format LibreOffice offers first that the adapter takes (a
  // Biff8 block or text), the values are the same. The boolean arrives as 1:
  // LibreOffice keeps a workbook's boolean cell as the number 1, and every
  // flavour it copies (text, Sylk) says 1.
  const std::vector<std::string> cells(lines.begin() + 1, lines.end());
  const std::vector<std::string> expected = {"C4\t1.5", "D4\ttext", "C5\t1", "D5\t-42"};
  EXPECT_EQ(cells, expected) << lines[0];
}

}  // namespace
}  // namespace xls
