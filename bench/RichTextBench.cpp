// Reading a 10 MB RTF document into a rich-text document (paragraphs of
// runs in several fonts and colours, a table every 500 paragraphs), made
// here, and loading one cell from a 30,000-character RTF text with runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "platform/Stream.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocReadRTF.h"

namespace xls {
namespace {

constexpr size_t kRichBenchDocBytes = 10u << 20;

std::string RichBenchHeader() {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
         "{\\f2\\fmodern Courier New;}{\\f3\\fswiss Calibri;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\n";
}

// Paragraphs of runs with changing fonts, sizes, colours and styles, and a
// 3 x 4 table every 500 paragraphs, until ABytes are reached.
std::string RichBenchDocument(size_t ABytes) {
  std::string rtf = RichBenchHeader();
  rtf.reserve(ABytes + 4096);
  static const char* const kWords[] = {"alpha ", "beta ", "gamma ", "delta ", "caf\\'e9 ", "epsilon "};
  uint32_t n = 0;
  for (int32_t para = 0; rtf.size() < ABytes; ++para) {
    if (para % 500 == 499) {
      for (int r = 0; r < 3; ++r) {
        rtf += "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\cellx8000\n";
        for (int c = 0; c < 4; ++c) rtf += "\\pard\\intbl\\plain\\f1\\fs20 cell " + std::to_string(c) + "\\cell\n";
        rtf += "\\row\n";
      }
      rtf += "\\pard\\plain\n";
    }
    rtf += "\\pard\\plain ";
    for (int run = 0; run < 8; ++run, ++n) {
      rtf += "{\\f" + std::to_string(n % 4) + "\\fs" + std::to_string(18 + 2 * (n % 5)) + "\\cf" +
             std::to_string(n % 4) + (n % 3 == 0 ? "\\b" : "") + (n % 7 == 0 ? "\\i" : "") +
             (n % 11 == 0 ? "\\ul" : "") + " ";
      for (int w = 0; w < 4; ++w) rtf += kWords[(n + w) % 6];
      rtf += "}";
    }
    rtf += "\\par\n";
  }
  return rtf + "}";
}

void BM_RichTextReadDocument(benchmark::State& AState) {
  const std::string rtf = RichBenchDocument(kRichBenchDocBytes);
  for (auto _ : AState) {
    TPointerMemoryStream stream(rtf.data(), static_cast<int64_t>(rtf.size()));
    TRTDocLogDocEditor doc;
    TRTDocReadRTF reader(&doc);
    reader.LoadFromStream(stream);
    benchmark::DoNotOptimize(doc.Paras()->Count());
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_RichTextReadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RichTextLoadCell(benchmark::State& AState) {
  // About 30,000 characters in runs of 40.
  std::string rtf = RichBenchHeader() + "\\pard\\plain ";
  for (int run = 0; run < 750; ++run)
    rtf += "{\\f" + std::to_string(run % 4) + "\\cf" + std::to_string(run % 4) + (run % 2 ? "\\b" : "\\i") +
           " " + std::string(40, static_cast<char>('a' + run % 26)) + "}";
  rtf += "\\par}";
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  int32_t row = 0;
  for (auto _ : AState) {
    TPointerMemoryStream stream(rtf.data(), static_cast<int64_t>(rtf.size()));
    ws.RichTextLoadFromStream(0, row++ % 1000, stream, true);
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_RichTextLoadCell)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace xls
