#pragma once
// The compressed container of a VBA project's streams ("dir" and the module
// sources): chunks of at most 4096 bytes, each a run of flag bytes with up
// to eight tokens, a literal byte or a copy of earlier bytes of the chunk.
//
// The compressor searches every earlier position of the chunk for the
// match it encodes (the longest, the nearest among equals, with
// AHighCompression; otherwise the first of 3 bytes or more), never longer
// than the bytes before it. A chunk that would not fit its 4096 bytes is
// stored raw, padded with zeros to 4096 bytes as the format wants, instead
// of failing the save.
//
// The decompressor trusts nothing: a wrong container or chunk signature, a
// chunk that runs past the input, a copy that reaches before the chunk's
// output and output beyond AMaxOutput raise EVBAError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Exception.h"

namespace xls {

class TStream;

// A VBA project that cannot be read or written.
class EVBAError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// What one compressed container may expand to at most by default.
inline constexpr size_t kMaxVBADecompressed = size_t{64} << 20;

// The container of AData appended to AOut.
void CompressToBuffer(std::span<const uint8_t> AData, std::vector<uint8_t>& AOut, bool AHighCompression = true);
// The same written at AStream's position.
void CompressToStream(std::span<const uint8_t> AData, TStream& AStream, bool AHighCompression = true);
// The bytes of the container that starts at AOffset of AData.
std::vector<uint8_t> DecompressBuffer(std::span<const uint8_t> AData, size_t AOffset,
                                      size_t AMaxOutput = kMaxVBADecompressed);

}  // namespace xls
