/*
 * Packs bytes into the chunked container that VBA streams use, and unpacks it again. Packing cuts
 * the input into pieces of 4096 bytes, turns each into flag bytes with literals and copy tokens,
 * and puts a two-byte header before it. Unpacking walks the chunks by their headers and rebuilds
 * the output byte by byte. Both directions take the split of a copy token's 16 bits from
 * LengthBits, fed with the position inside the uncompressed chunk, so a change there must suit
 * both.
 */
#include "workbook/biff/vba/VBACompression.h"

#include <algorithm>
#include <string>

#include "platform/LittleEndian.h"
#include "platform/Stream.h"

namespace xls {

namespace {

constexpr size_t kChunkSize = 4096;
constexpr uint16_t kCompressedChunk = 0xB000;  // flag bit and signature 0b011
constexpr uint16_t kRawChunk = 0x3000;

// The bits of a copy token's length at position APos of a chunk: the rest
// of the 16 bits give the distance, as many as the position needs.
int32_t LengthBits(size_t APos) {
  // Position 16 still gets 4 distance bits and 12 length bits; position 17 needs 5 and leaves 11.
  // From position 2049 on it is 12 and 4.
  int32_t offsetBits = 4;
  while ((size_t{1} << offsetBits) < APos) ++offsetBits;
  return 16 - std::min(offsetBits, 12);
}

// The compressed data of one chunk (without its header).
std::vector<uint8_t> CompressChunk(std::span<const uint8_t> AChunk, bool AHighCompression) {
  std::vector<uint8_t> out;
  // Enough for the worst case, literals alone with one flag byte for every eight.
  out.reserve(AChunk.size() + AChunk.size() / 8 + 8);
  size_t p = 0;
  while (p < AChunk.size()) {
    const size_t flagAt = out.size();
    out.push_back(0);
    uint8_t flags = 0;
    for (int32_t k = 0; k < 8 && p < AChunk.size(); ++k) {
      const int32_t n = LengthBits(p);
      const size_t maxLength = (size_t{1} << n) - 1;
      // A copy token costs two bytes, so it pays from 3 bytes on: best starts at 2 and the token
      // stores best - 3. In "aaaaaa" the first three go out as literals; at position 3 the nearest
      // match has distance 1 and length 3, which gives token 0x0000 and flag byte 0x08.
      size_t best = 2, bestAt = 0;
      for (size_t i = p; i-- > 0;) {
        size_t length = 0;
        const size_t limit = std::min(AChunk.size() - p, p);
        while (length < limit && AChunk[p + length] == AChunk[i + length]) ++length;
        if (length > best) {
          best = std::min(length, maxLength);
          bestAt = i;
          if (!AHighCompression || best == maxLength) break;
        }
      }
      if (best > 2) {
        const uint16_t token = static_cast<uint16_t>(((p - bestAt - 1) << n) | (best - 3));
        out.push_back(static_cast<uint8_t>(token & 0xFF));
        out.push_back(static_cast<uint8_t>(token >> 8));
        flags = static_cast<uint8_t>(flags | (1u << k));
        p += best;
      } else {
        out.push_back(AChunk[p]);
        ++p;
      }
    }
    out[flagAt] = flags;
  }
  return out;
}

}  // namespace

void CompressToBuffer(std::span<const uint8_t> AData, std::vector<uint8_t>& AOut, bool AHighCompression) {
  AOut.push_back(0x01);
  for (size_t start = 0; start < AData.size(); start += kChunkSize) {
    const std::span<const uint8_t> chunk = AData.subspan(start, std::min(kChunkSize, AData.size() - start));
    const std::vector<uint8_t> data = CompressChunk(chunk, AHighCompression);
    const size_t headerAt = AOut.size();
    AOut.resize(AOut.size() + 2);
    // With literals alone, 3640 bytes need 455 flag bytes and still fit; only a longer chunk can
    // end up raw.
    if (data.size() <= kChunkSize) {
      // The header holds the size of the whole chunk less 3: data of 4096 bytes gives 4098 - 3 =
      // 0x0FFF, the most its 12 bits can take.
      StoreLE16(&AOut[headerAt], static_cast<uint16_t>(kCompressedChunk | (data.size() + 2 - 3)));
      AOut.insert(AOut.end(), data.begin(), data.end());
    } else {
      // Data that does not shrink goes raw: 4096 bytes, the last chunk
      // padded with zeros.
      StoreLE16(&AOut[headerAt], static_cast<uint16_t>(kRawChunk | (kChunkSize + 2 - 3)));
      AOut.insert(AOut.end(), chunk.begin(), chunk.end());
      AOut.resize(AOut.size() + (kChunkSize - chunk.size()), 0);
    }
  }
}

void CompressToStream(std::span<const uint8_t> AData, TStream& AStream, bool AHighCompression) {
  std::vector<uint8_t> out;
  CompressToBuffer(AData, out, AHighCompression);
  AStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> AData, size_t AOffset, size_t AMaxOutput) {
  if (AOffset >= AData.size()) throw EVBAError("VBA compressed container missing");
  if (AData[AOffset] != 0x01) throw EVBAError("VBA compressed container has a wrong signature");
  std::vector<uint8_t> out;
  size_t at = AOffset + 1;
  while (at < AData.size()) {
    if (AData.size() - at < 2) throw EVBAError("VBA compressed chunk cut short");
    const uint16_t header = LoadLE16(&AData[at]);
    if ((header & 0x7000) != 0x3000) throw EVBAError("VBA compressed chunk has a wrong signature");
    const size_t size = (header & 0x0FFF) + 3;
    if (size > AData.size() - at) throw EVBAError("VBA compressed chunk runs past its stream");
    const size_t end = at + size;
    at += 2;
    const size_t chunkStart = out.size();
    if ((header & 0x8000) == 0) {
      if (out.size() + (end - at) > AMaxOutput) throw EVBAError("VBA compressed container expands too far");
      out.insert(out.end(), AData.begin() + static_cast<ptrdiff_t>(at), AData.begin() + static_cast<ptrdiff_t>(end));
      at = end;
      continue;
    }
    while (at < end) {
      const uint8_t flags = AData[at++];
      for (int32_t k = 0; k < 8 && at < end; ++k) {
        // Distances count inside the chunk, so the position starts at 0 again with each chunk. A
        // copy token at position 0 fails, as its distance is at least 1.
        const size_t p = out.size() - chunkStart;
        if ((flags & (1u << k)) == 0) {
          if (p >= kChunkSize) throw EVBAError("VBA compressed chunk expands beyond 4096 bytes");
          out.push_back(AData[at++]);
        } else {
          if (end - at < 2) throw EVBAError("VBA copy token cut short");
          const uint16_t token = LoadLE16(&AData[at]);
          at += 2;
          const int32_t n = LengthBits(p);
          const size_t length = (token & ((1u << n) - 1)) + 3;
          const size_t offset = (static_cast<size_t>(token) >> n) + 1;
          if (offset > p) throw EVBAError("VBA copy token reaches before its chunk");
          if (p + length > kChunkSize) throw EVBAError("VBA compressed chunk expands beyond 4096 bytes");
          // Byte by byte, because a copy may overlap its own output: distance 1 and length 3 after
          // "a" append "aaa".
          for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - offset]);
        }
        if (out.size() > AMaxOutput) throw EVBAError("VBA compressed container expands too far");
      }
    }
  }
  return out;
}

}  // namespace xls
