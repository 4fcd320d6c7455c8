// Opening a password-protected package of about 10 MB: the decryption
// alone (standard encryption as we write it; agile encryption with SHA-512,
// AES-256 and the desktop application's 100,000 spins, made by the tests'
// fixture script), compared in the same run with python3-msoffcrypto-tool
// decrypting the same file; and the whole open through the facade
// (decryption and reading) next to reading the plain package. Counters are
// wall-clock seconds; the _cpu_ counters are processor time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/crypto/XLSEncryption.h"

namespace {

using namespace xls;
using namespace xls::bench;

// The peer script and the fixture command below spell the same password as narrow text, so all
// three have to change together.
constexpr char16_t kPassword[] = u"Bench password";
// 150,000 rows of 10 columns make 1,500,000 cells. The files stay on disk between runs, so a new
// size takes effect only once the old ones are deleted.
constexpr int kRows = 150000;
constexpr int kCols = 10;

// Prints wall seconds, processor seconds and the plain size, in the order in which Decrypt
// extracts them. The clocks start after the imports, so interpreter start-up is not counted.
const char* const kMsoffcryptoTimer = R"PY(
import io, sys, time, msoffcrypto
t, cpu = time.perf_counter(), time.process_time()
f = msoffcrypto.OfficeFile(open(sys.argv[1], 'rb'))
f.load_key(password=sys.argv[2])
out = io.BytesIO()
f.decrypt(out)
print(time.perf_counter() - t, time.process_time() - cpu, len(out.getvalue()))
)PY";

// The plain package and its standard-encrypted form, written once by the
// facade; the agile form made from the plain package by the fixture script.
struct TFiles {
  std::filesystem::path Plain, Standard, Agile;
};

// The lambda runs once per process, at the first call. A file that could not be made keeps its
// path here, so callers have to test that it exists.
const TFiles& Files() {
  static const TFiles files = [] {
    TFiles f{DataDir() / "EncryptionBench.xlsx", DataDir() / "EncryptionBench-standard.xlsx",
             DataDir() / "EncryptionBench-agile.xlsx"};
    // The standard file alone decides whether both workbooks are written; deleting it renews the
    // pair.
    if (!std::filesystem::exists(f.Standard)) {
      TXLSSpreadsheet book;
      TXLSWorksheet& sheet = *book[0];
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
          // Even columns hold numbers and odd ones text: row 1 has 11.25 in column 2 and "ISRC20"
          // in column 1. The remainder limits the texts to 90,000 different values.
          if (c % 2 == 0)
            sheet.SetAsFloat(c, r, r * 10.25 + c * 0.5);
          else
            sheet.SetAsString(c, r, u"ISRC" + U16(std::to_string((r * 7 + c * 13) % 90000)));
        }
      book.SaveToFile(PathToText(f.Plain));
      // Set between the two saves of one book: any earlier, and the plain file would be encrypted
      // too.
      book.SetPassword(kPassword);
      book.SaveToFile(PathToText(f.Standard));
    }
    if (!std::filesystem::exists(f.Agile)) {
      const std::filesystem::path dir = DataDir();
      const std::string script = std::string(XLS_SOURCE_DIR) + "/tests/crypto/agile_fixture.py";
      const std::string cmd = "/usr/bin/python3 " + ShellQuoted(script) + " " + ShellQuoted(f.Plain.string()) +
                              " 'Bench password' SHA512 256 100000 " + ShellQuoted((dir / "agile.info").string()) +
                              " " + ShellQuoted((dir / "agile.package").string()) + " >/dev/null 2>&1";
      // The script leaves the two streams as separate files, which are joined here into one
      // compound file under the stream names that encrypted Office packages use. On failure the
      // agile file stays absent and Decrypt skips its benchmark.
      if (std::system(cmd.c_str()) == 0) {
        TMemoryStream info, package;
        info.LoadFromFile(dir / "agile.info");
        package.LoadFromFile(dir / "agile.package");
        TCompoundFile file;
        file.Root().CreateStream(u"EncryptionInfo")->SetData(std::string(info.Bytes()));
        file.Root().CreateStream(u"EncryptedPackage")->SetData(std::string(package.Bytes()));
        file.SaveToFile(f.Agile);
      }
    }
    return f;
  }();
  return files;
}

double MB(const std::filesystem::path& AFile) {
  return std::filesystem::exists(AFile) ? static_cast<double>(std::filesystem::file_size(AFile)) / (1024.0 * 1024.0)
                                        : 0;
}

void Decrypt(benchmark::State& AState, const std::filesystem::path& AFile) {
  if (!std::filesystem::exists(AFile)) {
    AState.SkipWithError("the benchmark file could not be made (python3-cryptography?)");
    return;
  }
  // Loaded once before the loop, so our times leave out the disk.
  TMemoryStream bytes;
  bytes.LoadFromFile(AFile);
  double seconds = 0, cpuSeconds = 0;
  int64_t runs = 0, plain = 0;
  for (auto _ : AState) {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds();
    // A new object for each run, so that nothing derived in one run serves the next.
    TXLSEncryption crypto;
    crypto.SetPassword(kPassword);
    // All runs share this stream, and the previous load has moved its position.
    bytes.SetPosition(0);
    crypto.LoadFromStream(bytes);
    cpuSeconds += CpuSeconds() - cpu0;
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    plain = crypto.OutStream().Size();
    if (crypto.CryptoResult() != xcrOk) AState.SkipWithError("not decrypted");
    ++runs;
  }
  // The peer runs once, in its own process, after our loop; its single time is set against our
  // mean. Output without numbers leaves the three values at 0.
  const std::string peer = RunScript(kMsoffcryptoTimer, AFile.string(), "Bench password");
  double peerSeconds = 0, peerCpu = 0, peerPlain = 0;
  std::istringstream(peer) >> peerSeconds >> peerCpu >> peerPlain;
  const double ours = seconds / static_cast<double>(runs), oursCpu = cpuSeconds / static_cast<double>(runs);
  AState.counters["ours_s"] = ours;
  AState.counters["ours_cpu_s"] = oursCpu;
  AState.counters["msoffcrypto_s"] = peerSeconds;
  AState.counters["msoffcrypto_cpu_s"] = peerCpu;
  // Above 1 means that we are faster: 3 s against our 1.5 s gives 2.
  AState.counters["msoffcrypto_over_ours"] = ours > 0 ? peerSeconds / ours : 0;
  AState.counters["file_MB"] = MB(AFile);
  AState.counters["plain_MB"] = static_cast<double>(plain) / (1024.0 * 1024.0);
  // Compares the lengths only, not the decrypted bytes.
  AState.counters["same_size"] = peerPlain == static_cast<double>(plain) ? 1 : 0;
}

void BM_DecryptStandardVsMsoffcrypto(benchmark::State& AState) { Decrypt(AState, Files().Standard); }
BENCHMARK(BM_DecryptStandardVsMsoffcrypto)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecryptAgileVsMsoffcrypto(benchmark::State& AState) { Decrypt(AState, Files().Agile); }
BENCHMARK(BM_DecryptAgileVsMsoffcrypto)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole open through the facade, encrypted (arg 1) or plain (arg 0).
void BM_OpenThroughTheFacade(benchmark::State& AState) {
  const std::filesystem::path file = AState.range(0) ? Files().Standard : Files().Plain;
  double seconds = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    const auto t0 = std::chrono::steady_clock::now();
    // Building the book is inside open_s, while freeing it comes after the clock is read. The
    // plain case sets the password too, so both arguments take the same steps.
    TXLSSpreadsheet book;
    book.SetPassword(kPassword);
    book.LoadFromFile(PathToText(file));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(book.Count());
    ++runs;
  }
  AState.counters["open_s"] = seconds / static_cast<double>(runs);
  AState.counters["file_MB"] = MB(file);
}
BENCHMARK(BM_OpenThroughTheFacade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
