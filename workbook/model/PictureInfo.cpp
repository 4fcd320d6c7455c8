#include "workbook/model/PictureInfo.h"

#include <zlib.h>

#include <bit>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"

namespace xls {

namespace {

// Bounded big-endian reads: the caller has checked the range.
uint32_t U8(std::string_view d, size_t at) { return static_cast<uint8_t>(d[at]); }
uint32_t BE16(std::string_view d, size_t at) { return (U8(d, at) << 8) | U8(d, at + 1); }
uint32_t BE32(std::string_view d, size_t at) { return (BE16(d, at) << 16) | BE16(d, at + 2); }

bool SetSize(int64_t AW, int64_t AH, int32_t& AWidth, int32_t& AHeight) {
  if (AW < 1 || AH < 1 || AW > INT32_MAX || AH > INT32_MAX) return false;
  AWidth = static_cast<int32_t>(AW);
  AHeight = static_cast<int32_t>(AH);
  return true;
}

// AValue * AMul / ADiv rounded to the nearest integer; AValue may be
// negative, AMul and ADiv are positive.
int64_t MulDivRound(int64_t AValue, int64_t AMul, int64_t ADiv) {
  const int64_t n = AValue * AMul;
  return n >= 0 ? (n + ADiv / 2) / ADiv : -((-n + ADiv / 2) / ADiv);
}

bool IsJPEGFrameMarker(uint32_t ACode) {
  // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning)
  // share the range of the frame headers but are not frames.
  return ACode >= 0xC0 && ACode <= 0xCF && ACode != 0xC4 && ACode != 0xC8 && ACode != 0xCC;
}

constexpr char kPNGSignature[] = "\x89PNG\r\n\x1A\n";

}  // namespace

bool MeasureJPEG(std::string_view AData, int32_t& AWidth, int32_t& AHeight) {
  const size_t size = AData.size();
  if (size < 9 || U8(AData, 0) != 0xFF || U8(AData, 1) != 0xD8 || U8(AData, 2) != 0xFF) return false;
  size_t pos = 2;
  while (pos + 8 < size) {
    if (U8(AData, pos) != 0xFF) return false;
    ++pos;
    // Any number of FF bytes may pad the space before a marker code.
    while (pos < size && U8(AData, pos) == 0xFF) ++pos;
    if (pos >= size) return false;
    const uint32_t code = U8(AData, pos++);
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD9)) continue;  // markers without a segment
    if (IsJPEGFrameMarker(code)) {
      // Length (2), precision (1), height (2), width (2).
      if (pos + 7 > size) return false;
      return SetSize(BE16(AData, pos + 5), BE16(AData, pos + 3), AWidth, AHeight);
    }
    if (pos + 2 > size) return false;
    const uint32_t length = BE16(AData, pos);
    if (length < 2) return false;  // the length counts itself
    pos += length;
  }
  return false;
}

bool MeasurePNG(std::string_view AData, int32_t& AWidth, int32_t& AHeight) {
  // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
  if (AData.size() < 24 || AData.substr(0, 8) != std::string_view(kPNGSignature, 8) ||
      AData.substr(12, 4) != "IHDR")
    return false;
  return SetSize(BE32(AData, 16), BE32(AData, 20), AWidth, AHeight);
}

bool MeasureGIF(std::string_view AData, int32_t& AWidth, int32_t& AHeight) {
  if (AData.size() < 10 || (AData.substr(0, 6) != "GIF87a" && AData.substr(0, 6) != "GIF89a")) return false;
  return SetSize(LoadLE16(AData.data() + 6), LoadLE16(AData.data() + 8), AWidth, AHeight);
}

namespace {

// The DIB header sizes of the BMP versions: core (OS/2 1.x), OS/2 2.x
// (short and long), info, info with RGB or RGBA masks, V4 and V5.
bool IsBMPHeaderSize(uint32_t ASize) {
  return ASize == 12 || ASize == 16 || ASize == 40 || ASize == 52 || ASize == 56 || ASize == 64 ||
         ASize == 108 || ASize == 124;
}

}  // namespace

bool MeasureBMP(std::string_view AData, int32_t& AWidth, int32_t& AHeight) {
  if (AData.size() < 26 || AData.substr(0, 2) != "BM") return false;
  const uint32_t header = LoadLE32(AData.data() + 14);
  if (!IsBMPHeaderSize(header)) return false;
  if (header == 12) return SetSize(LoadLE16(AData.data() + 18), LoadLE16(AData.data() + 20), AWidth, AHeight);
  const int64_t height = LoadLEInt32(AData.data() + 22);
  return SetSize(LoadLEInt32(AData.data() + 18), height < 0 ? -height : height, AWidth, AHeight);
}

bool MeasureEMF(std::string_view AData, int32_t& AWidth, int32_t& AHeight, int32_t APPI) {
  // The header record: type 1, its size (at least 88), bounds, frame, and
  // the signature " EMF" at offset 40.
  if (APPI < 1 || AData.size() < 88 || LoadLE32(AData.data()) != 1 || LoadLE32(AData.data() + 4) < 88 ||
      LoadLE32(AData.data() + 40) != 0x464D4520)
    return false;
  const int64_t w = int64_t{LoadLEInt32(AData.data() + 32)} - LoadLEInt32(AData.data() + 24);
  const int64_t h = int64_t{LoadLEInt32(AData.data() + 36)} - LoadLEInt32(AData.data() + 28);
  if (w < 1 || h < 1) return false;
  return SetSize(MulDivRound(w, APPI, 2540), MulDivRound(h, APPI, 2540), AWidth, AHeight);
}

bool MeasureWMF(std::string_view AData, int32_t& AWidth, int32_t& AHeight, int32_t APPI) {
  // Placeable header (22 bytes), then the metafile header: type 1 or 2 and
  // a header size of 9 words.
  if (APPI < 1 || AData.size() < 40 || LoadLE32(AData.data()) != 0x9AC6CDD7u) return false;
  uint32_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum ^= LoadLE16(AData.data() + i);
  if (sum != LoadLE16(AData.data() + 20)) return false;
  const uint32_t type = LoadLE16(AData.data() + 22);
  if ((type != 1 && type != 2) || LoadLE16(AData.data() + 24) != 9) return false;
  const int64_t inch = LoadLE16(AData.data() + 14);
  const int64_t w = int64_t{LoadLEInt16(AData.data() + 10)} - LoadLEInt16(AData.data() + 6);
  const int64_t h = int64_t{LoadLEInt16(AData.data() + 12)} - LoadLEInt16(AData.data() + 8);
  if (inch < 1 || w < 1 || h < 1) return false;
  return SetSize(MulDivRound(w, APPI, inch), MulDivRound(h, APPI, inch), AWidth, AHeight);
}

TPictureFormat DetectPictureFormat(std::string_view AData) {
  if (AData.size() >= 3 && U8(AData, 0) == 0xFF && U8(AData, 1) == 0xD8 && U8(AData, 2) == 0xFF) return pfJPEG;
  if (AData.size() >= 8 && AData.substr(0, 8) == std::string_view(kPNGSignature, 8)) return pfPNG;
  if (AData.size() >= 6 && (AData.substr(0, 6) == "GIF87a" || AData.substr(0, 6) == "GIF89a")) return pfGIF;
  if (AData.size() >= 2 && AData.substr(0, 2) == "BM") return pfBMP;
  if (AData.size() >= 44 && LoadLE32(AData.data()) == 1 && LoadLE32(AData.data() + 40) == 0x464D4520) return pfEMF;
  if (AData.size() >= 4 && LoadLE32(AData.data()) == 0x9AC6CDD7u) return pfWMF;
  // A plain metafile (no placeable header) starts with its type, 1 or 2,
  // and its header size in words, 9.
  if (AData.size() >= 4 && (U8(AData, 0) == 1 || U8(AData, 0) == 2) && U8(AData, 1) == 0 && U8(AData, 2) == 9 &&
      U8(AData, 3) == 0)
    return pfWMF;
  return pfUnknown;
}

bool MeasurePicture(TPictureFormat AFormat, std::string_view AData, int32_t& AWidth, int32_t& AHeight,
                    int32_t APPI) {
  switch (AFormat) {
    case pfJPEG: return MeasureJPEG(AData, AWidth, AHeight);
    case pfPNG: return MeasurePNG(AData, AWidth, AHeight);
    case pfGIF: return MeasureGIF(AData, AWidth, AHeight);
    case pfBMP: return MeasureBMP(AData, AWidth, AHeight);
    case pfEMF: return MeasureEMF(AData, AWidth, AHeight, APPI);
    case pfWMF: return MeasureWMF(AData, AWidth, AHeight, APPI);
    case pfUnknown: break;
  }
  return false;
}

// ---- BMP to PNG --------------------------------------------------------------------------------

namespace {

enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

[[noreturn]] void BadBitmap(const char* AWhat) { throw EPictureError(std::string("Invalid bitmap: ") + AWhat); }

// One channel of a bit-field pixel, scaled to 8 bits.
struct TChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  explicit TChannel(uint32_t AMask = 0) : Mask(AMask) {
    if (AMask == 0) return;
    Shift = std::countr_zero(AMask);
    const uint32_t bits = AMask >> Shift;
    // Only the lowest run of bits counts; a mask with holes is read as if
    // it stopped at the first hole.
    Max = bits & ~(bits + 1);
  }
  uint8_t Get(uint32_t APixel) const {
    if (Mask == 0) return 0;
    const uint32_t v = ((APixel & Mask) >> Shift) & Max;
    return static_cast<uint8_t>((uint64_t{v} * 255 + Max / 2) / Max);
  }
};

struct TBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  bool TopDown = false;
  uint32_t Bits = 0;
  uint32_t Compression = BI_RGB;
  std::vector<uint32_t> Palette;  // 0x00RRGGBB
  TChannel Red, Green, Blue, Alpha;
  size_t DataOffset = 0;
};

TBitmap ReadBitmapHeader(std::string_view d) {
  TBitmap bmp;
  if (d.size() < 26 || d.substr(0, 2) != "BM") BadBitmap("no bitmap signature");
  const uint32_t header = LoadLE32(d.data() + 14);
  if (!IsBMPHeaderSize(header)) BadBitmap("unknown header size");
  if (14 + size_t{header} > d.size()) BadBitmap("header is cut short");
  bmp.DataOffset = LoadLE32(d.data() + 10);
  int64_t height;
  size_t paletteAt = 14 + header;
  size_t entrySize = 4;
  uint32_t colorsUsed = 0;
  if (header == 12) {
    bmp.Width = static_cast<int32_t>(LoadLE16(d.data() + 18));
    height = LoadLE16(d.data() + 20);
    bmp.Bits = LoadLE16(d.data() + 24);
    entrySize = 3;
  } else {
    bmp.Width = LoadLEInt32(d.data() + 18);
    height = LoadLEInt32(d.data() + 22);
    bmp.Bits = LoadLE16(d.data() + 28);
    if (header >= 40) {
      bmp.Compression = LoadLE32(d.data() + 30);
      colorsUsed = LoadLE32(d.data() + 46);
    }
  }
  if (height < 0) {
    bmp.TopDown = true;
    height = -height;
  }
  if (bmp.Width < 1 || height < 1 || height > INT32_MAX) BadBitmap("bad size");
  bmp.Height = static_cast<int32_t>(height);
  if (int64_t{bmp.Width} * bmp.Height > kMaxBMPPixels) BadBitmap("too many pixels");

  switch (bmp.Compression) {
    case BI_RGB:
      if (bmp.Bits != 1 && bmp.Bits != 4 && bmp.Bits != 8 && bmp.Bits != 16 && bmp.Bits != 24 && bmp.Bits != 32)
        BadBitmap("unsupported bit count");
      break;
    case BI_RLE8:
      if (bmp.Bits != 8) BadBitmap("RLE8 needs 8 bits per pixel");
      break;
    case BI_RLE4:
      if (bmp.Bits != 4) BadBitmap("RLE4 needs 4 bits per pixel");
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (bmp.Bits != 16 && bmp.Bits != 32) BadBitmap("bit fields need 16 or 32 bits per pixel");
      break;
    default: BadBitmap("unsupported compression");
  }
  if ((bmp.Compression == BI_RLE8 || bmp.Compression == BI_RLE4) && bmp.TopDown)
    BadBitmap("a top-down picture can not be run-length coded");

  if (bmp.Compression == BI_BITFIELDS || bmp.Compression == BI_ALPHABITFIELDS) {
    const size_t masks = bmp.Compression == BI_ALPHABITFIELDS ? 4 : 3;
    size_t at = 54;
    if (header == 40) {
      // The masks follow the header and come before the palette.
      paletteAt += 4 * masks;
    } else if (header < 52) {
      BadBitmap("bit fields without masks");
    }
    if (at + 4 * masks > d.size()) BadBitmap("masks are cut short");
    bmp.Red = TChannel(LoadLE32(d.data() + at));
    bmp.Green = TChannel(LoadLE32(d.data() + at + 4));
    bmp.Blue = TChannel(LoadLE32(d.data() + at + 8));
    if (masks == 4 || header >= 56) bmp.Alpha = TChannel(LoadLE32(d.data() + at + 12));
  } else if (bmp.Bits == 16) {
    bmp.Red = TChannel(0x7C00);
    bmp.Green = TChannel(0x03E0);
    bmp.Blue = TChannel(0x001F);
  } else if (bmp.Bits == 32) {
    // The fourth byte of a plain 32-bit pixel is not used.
    bmp.Red = TChannel(0x00FF0000);
    bmp.Green = TChannel(0x0000FF00);
    bmp.Blue = TChannel(0x000000FF);
  }

  if (bmp.Bits <= 8) {
    uint32_t count = colorsUsed == 0 ? (1u << bmp.Bits) : colorsUsed;
    if (count > (1u << bmp.Bits)) count = 1u << bmp.Bits;
    // Some writers announce more colours than they store before the data.
    const size_t end = bmp.DataOffset > paletteAt && bmp.DataOffset <= d.size() ? bmp.DataOffset : d.size();
    const size_t room = end > paletteAt ? (end - paletteAt) / entrySize : 0;
    if (room < count) count = static_cast<uint32_t>(room);
    if (count == 0) BadBitmap("no palette");
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = paletteAt + i * entrySize;
      bmp.Palette.push_back((U8(d, at + 2) << 16) | (U8(d, at + 1) << 8) | U8(d, at));
    }
  }
  if (bmp.DataOffset >= d.size()) BadBitmap("no pixel data");
  return bmp;
}

class TPixels {
public:
  TPixels(const TBitmap& ABmp)
      : FBmp(ABmp), FRGBA(static_cast<size_t>(ABmp.Width) * static_cast<size_t>(ABmp.Height) * 4, 0) {}

  // AFileRow counts rows as the file stores them.
  uint8_t* Row(int32_t AFileRow) {
    const int32_t y = FBmp.TopDown ? AFileRow : FBmp.Height - 1 - AFileRow;
    return FRGBA.data() + static_cast<size_t>(y) * static_cast<size_t>(FBmp.Width) * 4;
  }
  void SetIndex(uint8_t* APixel, uint32_t AIndex) {
    // An index beyond the palette shows black, as viewers do.
    const uint32_t c = AIndex < FBmp.Palette.size() ? FBmp.Palette[AIndex] : 0;
    APixel[0] = static_cast<uint8_t>(c >> 16);
    APixel[1] = static_cast<uint8_t>(c >> 8);
    APixel[2] = static_cast<uint8_t>(c);
    APixel[3] = 255;
  }
  std::vector<uint8_t>& RGBA() { return FRGBA; }

private:
  const TBitmap& FBmp;
  std::vector<uint8_t> FRGBA;
};

void DecodeUncompressed(std::string_view d, const TBitmap& bmp, TPixels& px, bool& AHasAlpha) {
  const uint64_t stride = ((uint64_t{static_cast<uint32_t>(bmp.Width)} * bmp.Bits + 31) / 32) * 4;
  if (stride * static_cast<uint64_t>(bmp.Height) > d.size() - bmp.DataOffset) BadBitmap("pixel data is cut short");
  bool anyAlpha = false;
  for (int32_t y = 0; y < bmp.Height; ++y) {
    const size_t rowAt = bmp.DataOffset + static_cast<size_t>(stride) * static_cast<size_t>(y);
    uint8_t* out = px.Row(y);
    for (int32_t x = 0; x < bmp.Width; ++x, out += 4) {
      const size_t ux = static_cast<size_t>(x);
      switch (bmp.Bits) {
        case 1: px.SetIndex(out, (U8(d, rowAt + ux / 8) >> (7 - ux % 8)) & 1); break;
        case 4: px.SetIndex(out, (U8(d, rowAt + ux / 2) >> (ux % 2 ? 0 : 4)) & 0x0F); break;
        case 8: px.SetIndex(out, U8(d, rowAt + ux)); break;
        case 24: {
          const size_t at = rowAt + ux * 3;
          out[0] = static_cast<uint8_t>(U8(d, at + 2));
          out[1] = static_cast<uint8_t>(U8(d, at + 1));
          out[2] = static_cast<uint8_t>(U8(d, at));
          out[3] = 255;
          break;
        }
        default: {  // 16 or 32 bits through the channel masks
          const uint32_t v = bmp.Bits == 16 ? LoadLE16(d.data() + rowAt + ux * 2) : LoadLE32(d.data() + rowAt + ux * 4);
          out[0] = bmp.Red.Get(v);
          out[1] = bmp.Green.Get(v);
          out[2] = bmp.Blue.Get(v);
          out[3] = bmp.Alpha.Mask ? bmp.Alpha.Get(v) : 255;
          if (out[3] != 0) anyAlpha = true;
        }
      }
    }
  }
  // An alpha channel that is 0 everywhere is a channel nobody filled: the
  // picture is opaque.
  AHasAlpha = bmp.Alpha.Mask != 0 && anyAlpha;
  if (bmp.Alpha.Mask != 0 && !anyAlpha)
    for (size_t i = 3; i < px.RGBA().size(); i += 4) px.RGBA()[i] = 255;
}

void DecodeRLE(std::string_view d, const TBitmap& bmp, TPixels& px) {
  // Pixels a run does not reach keep palette colour 0, as viewers show them.
  uint8_t background[4];
  px.SetIndex(background, 0);
  std::vector<uint8_t>& rgba = px.RGBA();
  for (size_t at = 0; at < rgba.size(); at += 4) std::memcpy(rgba.data() + at, background, 4);
  const bool four = bmp.Compression == BI_RLE4;
  size_t pos = bmp.DataOffset;
  int64_t x = 0;
  int64_t y = 0;
  auto put = [&](uint32_t AIndex) {
    if (x < bmp.Width && y < bmp.Height) px.SetIndex(px.Row(static_cast<int32_t>(y)) + 4 * x, AIndex);
    ++x;
  };
  bool ended = false;
  while (pos + 1 < d.size() && y < bmp.Height) {
    const uint32_t count = U8(d, pos);
    const uint32_t value = U8(d, pos + 1);
    pos += 2;
    if (count > 0) {  // a run of one index (RLE4: two alternating indexes)
      for (uint32_t i = 0; i < count; ++i) put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of picture
      ended = true;
      break;
    } else if (value == 2) {  // move right and up
      if (pos + 1 >= d.size()) break;
      x += U8(d, pos);
      y += U8(d, pos + 1);
      pos += 2;
    } else {  // literal indexes, padded to a 16-bit boundary
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (pos + bytes > d.size()) BadBitmap("run-length data is cut short");
      for (uint32_t i = 0; i < value; ++i)
        put(four ? (U8(d, pos + i / 2) >> (i % 2 ? 0 : 4)) & 0x0F : U8(d, pos + i));
      pos += bytes + (bytes % 2);
    }
  }
  // Data that stops before the end-of-picture code and before the last row
  // is complete has lost its tail.
  if (!ended && (y < bmp.Height - 1 || (y == bmp.Height - 1 && x < bmp.Width)))
    BadBitmap("run-length data is cut short");
}

void PutBE32(std::string& AOut, uint32_t AValue) {
  for (int shift = 24; shift >= 0; shift -= 8) AOut.push_back(static_cast<char>((AValue >> shift) & 0xFF));
}

void PutChunk(std::string& AOut, const char* AType, const std::string& AData) {
  PutBE32(AOut, static_cast<uint32_t>(AData.size()));
  const size_t typeAt = AOut.size();
  AOut.append(AType, 4);
  AOut += AData;
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(AOut.data() + typeAt), static_cast<uInt>(4 + AData.size()));
  PutBE32(AOut, static_cast<uint32_t>(crc));
}

std::string EncodePNG(int32_t AWidth, int32_t AHeight, const std::vector<uint8_t>& ARGBA, bool AAlpha) {
  const size_t channels = AAlpha ? 4 : 3;
  const size_t w = static_cast<size_t>(AWidth);
  // Written through a pointer into a buffer sized once: a picture of tens
  // of millions of pixels (a few bytes of run-length data can describe one)
  // must not cost a vector insertion per pixel.
  const size_t rowBytes = 1 + w * channels;
  std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(AHeight));
  uint8_t* out = raw.data();
  for (int32_t y = 0; y < AHeight; ++y) {
    *out++ = 0;  // no filter
    const uint8_t* p = ARGBA.data() + static_cast<size_t>(y) * w * 4;
    if (AAlpha) {
      std::memcpy(out, p, w * 4);
      out += w * 4;
    } else {
      for (size_t x = 0; x < w; ++x, p += 4, out += 3) {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
      }
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EPictureError("PNG encoding failed");
  packed.resize(packedSize);

  std::string header;
  PutBE32(header, static_cast<uint32_t>(AWidth));
  PutBE32(header, static_cast<uint32_t>(AHeight));
  header.push_back(8);                      // bits per channel
  header.push_back(AAlpha ? 6 : 2);         // RGBA or RGB
  header.append(3, '\0');                   // deflate, adaptive filters, no interlace
  std::string png(kPNGSignature, 8);
  PutChunk(png, "IHDR", header);
  // IDAT chunks of at most 1 MiB, as encoders usually write them.
  constexpr size_t kChunk = size_t{1} << 20;
  for (size_t at = 0; at < packed.size(); at += kChunk) PutChunk(png, "IDAT", packed.substr(at, kChunk));
  PutChunk(png, "IEND", std::string());
  return png;
}

}  // namespace

std::string BMPToPNG(std::string_view AData) {
  const TBitmap bmp = ReadBitmapHeader(AData);
  TPixels px(bmp);
  bool alpha = false;
  if (bmp.Compression == BI_RLE8 || bmp.Compression == BI_RLE4)
    DecodeRLE(AData, bmp, px);
  else
    DecodeUncompressed(AData, bmp, px, alpha);
  return EncodePNG(bmp.Width, bmp.Height, px.RGBA(), alpha);
}

}  // namespace xls
