// Workbooks where nearly every cell holds a text of its own: 2,000,000
// distinct 9-character texts ("T" and eight digits), which is where the
// shared-string table's index, its copies of the texts and the freeing of
// its entries show. Three files, each written once into the build tree:
//   .xls   four sheets of 50,000 rows x 10 columns, written by python3-xlwt,
//          compared with python3-xlrd reading it;
//   .xlsx  one sheet of 200,000 rows x 10 columns with shared strings, and
//          the same with inline strings, written by python3-xlsxwriter,
//          compared with python3-openpyxl reading them in read-only mode
//          (every value visited).
// Our time is the whole read and the teardown of the workbook (the peers'
// times include theirs: the process ends). Counters: our seconds and the
// peer's, their ratio, the peak memory the read added (MB) and per text
// (bytes). BM_SSTDistinctTexts measures the table alone: texts added as a
// file read or as inline strings add them, then found again, and the bytes
// each distinct text adds at the peak.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "PackageBenchSupport.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"

namespace {

using namespace xls;
using namespace xls::bench;

constexpr double kTexts = 2e6;

const char* const kXlwtTexts = R"PY(
import sys, xlwt
wb = xlwt.Workbook()
n = 0
for s in range(4):
    ws = wb.add_sheet('Sheet%d' % (s + 1))
    for r in range(50000):
        row = ws.row(r)
        for c in range(10):
            row.set_cell_text(c, 'T%08d' % n)
            n += 1
    ws.flush_row_data()
wb.save(sys.argv[1])
)PY";

// With a second argument "inline", constant-memory mode, which writes
// inline strings.
const char* const kXlsxwriterTexts = R"PY(
import sys, xlsxwriter
inline = len(sys.argv) > 2 and sys.argv[2] == 'inline'
wb = xlsxwriter.Workbook(sys.argv[1], {'constant_memory': inline})
ws = wb.add_worksheet('Data')
n = 0
for r in range(200000):
    for c in range(10):
        ws.write_string(r, c, 'T%08d' % n)
        n += 1
wb.close()
)PY";

double PeerSeconds(const char* AScript, const std::filesystem::path& AFile) {
  double seconds = 0;
  std::istringstream(RunScript(AScript, AFile.string())) >> seconds;
  return seconds;
}

// Times AReadAndFree (a read and the teardown of what it made) and reports
// it against the peer's seconds.
template <typename F>
void Measure(benchmark::State& AState, double APeerSeconds, const char* APeerName, F AReadAndFree) {
  double seconds = 0, peakMB = 0;
  int64_t runs = 0;
  for (auto _ : AState) {
    // What an earlier run freed goes back to the system, so that the peak
    // counts this run's memory.
    malloc_trim(0);
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    AReadAndFree();
    const auto t1 = std::chrono::steady_clock::now();
    peakMB = std::max(peakMB, static_cast<double>(StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0));
    seconds += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
  }
  const double ours = seconds / static_cast<double>(runs);
  AState.counters["ours_s"] = ours;
  AState.counters[std::string(APeerName) + "_s"] = APeerSeconds;
  AState.counters[std::string(APeerName) + "_over_ours"] = ours > 0 ? APeerSeconds / ours : 0;
  AState.counters["peak_MB"] = peakMB;
  AState.counters["peak_bytes_per_text"] = peakMB * 1024.0 * 1024.0 / kTexts;
}

void BM_XlsDistinctTextsVsXlrd(benchmark::State& AState) {
  const std::filesystem::path file = BenchFile("DistinctTexts.xls", kXlwtTexts);
  if (file.empty()) {
    AState.SkipWithError("python3-xlwt is needed to write the benchmark file");
    return;
  }
  Measure(AState, PeerSeconds(kXlrdTimer, file), "xlrd", [&] {
    TXLSErrorManager errors;
    test::TPlainClassFactory factory;
    auto manager = std::make_unique<TXc12Manager>(&factory, &errors);
    manager->CreateMembers();
    TBIFF5 xls(manager.get());
    xls.SetFilename(PathToText(file));
    xls.Read();
    benchmark::DoNotOptimize(manager->SST().TotalCount());
  });
}
BENCHMARK(BM_XlsDistinctTextsVsXlrd)->Unit(benchmark::kMillisecond)->Iterations(3);

void XlsxDistinctTexts(benchmark::State& AState, const char* AName, const std::string& AMode) {
  const std::filesystem::path file = BenchFile(AName, kXlsxwriterTexts, AMode);
  if (file.empty()) {
    AState.SkipWithError("python3-xlsxwriter is needed to write the benchmark file");
    return;
  }
  Measure(AState, PeerSeconds(kOpenpyxlReadOnlyTimer, file), "openpyxl_ro", [&] {
    TXLSErrorManager errors;
    test::TPlainClassFactory factory;
    auto manager = std::make_unique<TXc12Manager>(&factory, &errors);
    manager->CreateMembers();
    TXLSFormulaHandler formulas(*manager);
    TFileStream stream(file, fmOpenRead);
    manager->Clear();
    manager->SetVersion(xvExcel2007);
    manager->BeforeRead();
    TXLSReadXLSX reader(manager.get(), &formulas);
    reader.LoadFromStream(stream, true);
    manager->AfterRead();
    benchmark::DoNotOptimize(manager->SST().TotalCount());
  });
}

void BM_XlsxSharedDistinctTextsVsOpenpyxl(benchmark::State& AState) {
  XlsxDistinctTexts(AState, "DistinctTextsShared.xlsx", "shared");
}
BENCHMARK(BM_XlsxSharedDistinctTextsVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XlsxInlineDistinctTextsVsOpenpyxl(benchmark::State& AState) {
  XlsxDistinctTexts(AState, "DistinctTextsInline.xlsx", "inline");
}
BENCHMARK(BM_XlsxInlineDistinctTextsVsOpenpyxl)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table alone. Arg 0: the texts come as a file read adds them; arg 1:
// each text is added and looked for, as cells of inline strings are. Then
// every text is found again (after a file read, the first lookup builds the
// index), and the table is freed.
void BM_SSTDistinctTexts(benchmark::State& AState) {
  const bool looked = AState.range(0) != 0;
  const int32_t count = static_cast<int32_t>(kTexts);
  double peakBytes = 0, addS = 0, findS = 0, freeS = 0;
  int64_t runs = 0;
  std::u16string text = u"T00000000";
  const auto textOf = [&](int32_t AIndex) -> const std::u16string& {
    for (int d = 8, v = AIndex; d >= 1; --d, v /= 10) text[static_cast<size_t>(d)] = static_cast<char16_t>(u'0' + v % 10);
    return text;
  };
  for (auto _ : AState) {
    malloc_trim(0);
    ResetPeak();
    const int64_t before = StatusBytes("VmRSS:");
    auto sst = std::make_unique<TXc12DataSST>(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < count; ++i) {
      if (looked)
        sst->AddString(textOf(i));
      else
        sst->FileAddString(textOf(i));
    }
    if (!looked) sst->AfterRead();
    const auto t1 = std::chrono::steady_clock::now();
    int64_t found = 0;
    for (int32_t i = 0; i < count; ++i) found += sst->AddString(textOf(i)) == i;
    const auto t2 = std::chrono::steady_clock::now();
    peakBytes = std::max(peakBytes, static_cast<double>(StatusBytes("VmHWM:") - before));
    sst.reset();
    const auto t3 = std::chrono::steady_clock::now();
    if (found != count) AState.SkipWithError("a text was not found again");
    addS += std::chrono::duration<double>(t1 - t0).count();
    findS += std::chrono::duration<double>(t2 - t1).count();
    freeS += std::chrono::duration<double>(t3 - t2).count();
    ++runs;
  }
  AState.counters["add_s"] = addS / static_cast<double>(runs);
  AState.counters["find_s"] = findS / static_cast<double>(runs);
  AState.counters["free_s"] = freeS / static_cast<double>(runs);
  AState.counters["peak_bytes_per_text"] = peakBytes / kTexts;
}
BENCHMARK(BM_SSTDistinctTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
