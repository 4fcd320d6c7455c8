#include <benchmark/benchmark.h>

#include <string>

#include "platform/Unicode.h"

namespace {

std::string SampleText(size_t ABytes) {
  const std::string unit = "Titre de l'album \xC3\xA9t\xC3\xA9 2026 ISRC FRZ031900123; ";
  std::string text;
  while (text.size() < ABytes) text += unit;
  return text;
}

void BM_Utf8ToUtf16(benchmark::State& state) {
  const std::string text = SampleText(1 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(xls::Utf8ToUtf16(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16);

void BM_Utf16ToUtf8(benchmark::State& state) {
  const std::u16string text = xls::Utf8ToUtf16(SampleText(1 << 20));
  for (auto _ : state) benchmark::DoNotOptimize(xls::Utf16ToUtf8(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_Utf16ToUtf8);

}  // namespace
