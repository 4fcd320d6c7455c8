#include "support/BitmapOracle.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

#include "support/TestSupport.h"

namespace xls::test {

std::vector<TOraclePixels> PillowPixels(const std::vector<std::filesystem::path>& AFiles) {
  std::vector<TOraclePixels> result(AFiles.size());
  if (AFiles.empty()) return result;
  const std::filesystem::path dir = MakeTempDir("pillow-pixels");
  std::vector<std::string> args{dir.string()};
  for (const auto& f : AFiles) args.push_back(f.string());
  const TCommandResult run = RunOracle("pil_rgba.py", args);
  for (auto& r : result) r.Error = "no answer from pil_rgba.py (exit code " + std::to_string(run.ExitCode) + ")";
  for (const std::string& line : SplitLines(run.Output)) {
    std::istringstream in(line);
    size_t n = 0;
    std::string word;
    if (!(in >> n >> word) || n >= result.size()) continue;
    TOraclePixels& r = result[n];
    if (word == "error") {
      std::getline(in, r.Error);
      if (r.Error.empty()) r.Error = "error";
      continue;
    }
    const std::string bytes = ReadFileBytes(dir / (std::to_string(n) + ".rgba"));
    const size_t eol = bytes.find('\n');
    std::istringstream size(bytes.substr(0, eol));
    if (eol == std::string::npos || !(size >> r.Width >> r.Height) ||
        bytes.size() - eol - 1 != static_cast<size_t>(r.Width) * static_cast<size_t>(r.Height) * 4) {
      r.Error = "unreadable pixel file";
      continue;
    }
    r.RGBA = bytes.substr(eol + 1);
    r.Error.clear();
  }
  return result;
}

std::string CompareWithOracle(const TRGBABitmap& ABitmap, const TOraclePixels& AOracle, int ATolerance) {
  if (!AOracle.Error.empty()) return "the oracle did not decode it: " + AOracle.Error;
  std::ostringstream out;
  if (ABitmap.Width() != AOracle.Width || ABitmap.Height() != AOracle.Height) {
    out << "size " << ABitmap.Width() << " x " << ABitmap.Height() << ", the oracle's " << AOracle.Width << " x "
        << AOracle.Height;
    return out.str();
  }
  size_t differing = 0;
  int worst = 0;
  std::string first;
  for (int32_t y = 0; y < ABitmap.Height(); ++y) {
    const uint8_t* ours = ABitmap.ScanLine(y);
    const auto* theirs = reinterpret_cast<const uint8_t*>(AOracle.RGBA.data()) + ABitmap.Stride() * y;
    for (size_t i = 0; i < ABitmap.Stride(); ++i) {
      const int d = std::abs(int{ours[i]} - int{theirs[i]});
      if (d <= ATolerance) continue;
      if (differing++ == 0) {
        std::ostringstream at;
        at << "first at x " << i / 4 << " y " << y << " channel " << i % 4 << ": " << int{ours[i]} << " against "
           << int{theirs[i]};
        first = at.str();
      }
      worst = std::max(worst, d);
    }
  }
  if (differing == 0) return "";
  out << differing << " samples differ by more than " << ATolerance << " (at most " << worst << "), " << first;
  return out.str();
}

namespace {

uint32_t Pack(const uint8_t* P) {
  return (uint32_t{P[0]} << 24) | (uint32_t{P[1]} << 16) | (uint32_t{P[2]} << 8) | P[3];
}

// A pixel laid on white: its colour mixed with white by its alpha.
std::array<int, 3> OnWhite(uint32_t APixel) {
  const int a = static_cast<int>(APixel & 0xFF);
  std::array<int, 3> c{};
  for (int i = 0; i < 3; ++i) {
    const int v = static_cast<int>(APixel >> (24 - 8 * i) & 0xFF);
    c[static_cast<size_t>(i)] = (v * a + 255 * (255 - a) + 127) / 255;
  }
  return c;
}

}  // namespace

TSampleAgreement SampleAgreement(const TRGBABitmap& ABitmap, const TOraclePixels& AReference, int ATolerance) {
  TSampleAgreement result;
  if (ABitmap.Width() != AReference.Width || ABitmap.Height() != AReference.Height) return result;
  const int32_t w = ABitmap.Width(), h = ABitmap.Height();
  for (int32_t gy = 1; gy < 16; ++gy) {
    for (int32_t gx = 1; gx < 16; ++gx) {
      const int32_t x = gx * w / 16, y = gy * h / 16;
      const std::array<int, 3> theirs = OnWhite(PixelAt(AReference, x, y));
      bool flat = true;
      for (int32_t yy = std::max(0, y - 2); flat && yy <= std::min(h - 1, y + 2); ++yy)
        for (int32_t xx = std::max(0, x - 2); flat && xx <= std::min(w - 1, x + 2); ++xx)
          flat = OnWhite(PixelAt(AReference, xx, yy)) == theirs;
      if (!flat) continue;
      ++result.Flat;
      const std::array<int, 3> ours = OnWhite(PixelAt(ABitmap, x, y));
      bool agrees = true;
      for (size_t i = 0; i < 3; ++i) agrees = agrees && std::abs(ours[i] - theirs[i]) <= ATolerance;
      if (agrees) ++result.Agreeing;
    }
  }
  return result;
}

uint32_t PixelAt(const TRGBABitmap& ABitmap, int32_t AX, int32_t AY) {
  return Pack(ABitmap.ScanLine(AY) + static_cast<size_t>(AX) * 4);
}

uint32_t PixelAt(const TOraclePixels& APixels, int32_t AX, int32_t AY) {
  return Pack(reinterpret_cast<const uint8_t*>(APixels.RGBA.data()) +
              (static_cast<size_t>(AY) * static_cast<size_t>(APixels.Width) + static_cast<size_t>(AX)) * 4);
}

}  // namespace xls::test
