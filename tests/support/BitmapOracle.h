#pragma once
// The engine's bitmaps compared with the pixels an independent decoder
// (Pillow, through tests/oracles/pil_rgba.py) makes of the same files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace xls::test {

// One picture as the oracle decoded it: its size and its rows of R, G, B,
// A bytes; Error says why it could not (then the rest is empty).
struct TOraclePixels {
  int32_t Width = 0;
  int32_t Height = 0;
  std::string RGBA;
  std::string Error;
};

// Pillow's pixels of each file, in their order (one python run for all).
// Asks for the module PIL: the caller has checked it is there
// (XLS_REQUIRE_PYTHON_MODULE("PIL")).
std::vector<TOraclePixels> PillowPixels(const std::vector<std::filesystem::path>& AFiles);

// "" when the bitmap has the oracle's size and every sample is within
// ATolerance of the oracle's; else the size, or how many samples differ,
// by how much at most and the first place.
std::string CompareWithOracle(const TRGBABitmap& ABitmap, const TOraclePixels& AOracle, int ATolerance);

// How far two renderings of one picture of the same size agree, both laid
// on white: over a 15 x 15 grid of points, those where AReference has one
// colour in the 5 x 5 pixels around (flat parts, which renderers must agree
// on, unlike the antialiased edges of lines and glyphs), and how many of
// them ABitmap has within ATolerance in every channel.
struct TSampleAgreement {
  int32_t Flat = 0;
  int32_t Agreeing = 0;
};
TSampleAgreement SampleAgreement(const TRGBABitmap& ABitmap, const TOraclePixels& AReference, int ATolerance);

// The pixel at (AX, AY) as 0xRRGGBBAA.
uint32_t PixelAt(const TRGBABitmap& ABitmap, int32_t AX, int32_t AY);
uint32_t PixelAt(const TOraclePixels& APixels, int32_t AX, int32_t AY);

}  // namespace xls::test
