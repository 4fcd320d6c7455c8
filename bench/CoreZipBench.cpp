/*
 * Measures how fast one large zip member is inflated. The archive is built once in memory, on
 * first use and before timing starts, and each pass then opens it anew, reads its single entry to
 * the end in blocks and discards the data. Throughput is counted in uncompressed bytes.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Stream.h"
#include "workbook/core/XLSZipArchive.h"

namespace {

// 50 MB of sheet XML, deflated into an archive as the package writer does it
// (zlib level 1).
const std::string& SheetArchive() {
  static const std::string archive = [] {
    // The fixed seed gives the same numbers, and so the same sheet text, in every run.
    std::mt19937 rng(42);
    std::string sheet = "<worksheet><sheetData>";
    for (int row = 1; sheet.size() < (50u << 20); ++row) {
      sheet += "<row r=\"" + std::to_string(row) + "\">";
      for (const char* col : {"A", "B", "C", "D"})
        sheet += std::string("<c r=\"") + col + std::to_string(row) + "\" t=\"n\"><v>" +
                 std::to_string(rng() % 1000000) + "</v></c>";
      sheet += "</row>";
    }
    // Cuts the text to exactly 50 MiB, possibly in the middle of a tag, which is harmless as the
    // XML is never parsed here.
    sheet.resize(50u << 20);
    xls::TMemoryStream out;
    xls::TXLSZipArchive zip;
    zip.OpenWrite(out);
    xls::TMemoryStream source(sheet);
    zip.AddStream(u"xl/worksheets/sheet1.xml", source);
    zip.Close();
    return std::string(out.Bytes());
  }();
  return archive;
}

void BM_InflateZipMember50MB(benchmark::State& state) {
  const std::string& archive = SheetArchive();
  std::vector<uint8_t> block(65536);
  int64_t size = 0;
  for (auto _ : state) {
    xls::TPointerMemoryStream stream(archive);
    xls::TXLSZipArchive zip;
    zip.OpenRead(stream);
    xls::TXLSZipFile& entry = zip[0];
    entry.OpenRead();
    size = entry.UncompressedSize();
    // Each call overwrites the same 64 KiB block; a result of zero or less ends the loop.
    while (entry.Read(block.data(), static_cast<int64_t>(block.size())) > 0) {
    }
    entry.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  state.counters["compressed_MB"] = static_cast<double>(archive.size()) / (1 << 20);
}
BENCHMARK(BM_InflateZipMember50MB)->Unit(benchmark::kMillisecond);

}  // namespace
