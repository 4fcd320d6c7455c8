/*
 * Compresses and decompresses data with zlib, either piecewise through streams or in one call on a
 * memory block. A compression stream gathers small writes, passes them through deflate into a 64
 * KB output buffer and writes that buffer to the destination whenever it is full; Finish must come
 * last to bring out the rest. A decompression stream fills its input buffer from the source on
 * demand and inflates straight into the reader's memory. Both remember where they left the wrapped
 * stream and return there before going on. Failures of zlib surface as exceptions, and loops that
 * stop making progress are ended.
 */
#include "workbook/core/XLSZipStreams.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"

namespace xls {

namespace {

constexpr const char* kZlibErrorText = "ZLib decompress error";
constexpr const char* kInvalidOperationText = "Invalid stream operation";
constexpr const char* kInflatedTooLargeText = "Inflated data exceeds the allowed size";
// zlib counts in 32-bit units; larger requests are fed in pieces.
constexpr int64_t kMaxZlibChunk = int64_t(1) << 30;

int ZlibLevel(TCompressionLevel ALevel) {
  switch (ALevel) {
    case clNone: return 0;
    case clFastest: return 1;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return 9;
  }
  return Z_DEFAULT_COMPRESSION;
}

// Negative codes are zlib's errors. Z_OK and Z_STREAM_END pass through, so callers can test the
// result for the end of the data.
int CCheck(int ACode) {
  if (ACode < 0) throw ECompressionError(kZlibErrorText);
  return ACode;
}

int DCheck(int ACode) {
  if (ACode < 0) throw EDecompressionError(kZlibErrorText);
  return ACode;
}

// Each piece continues from the checksum of the one before, so the result does not depend on how
// the data is divided. A count of zero returns ACrc unchanged.
uint32_t Crc32Of(uint32_t ACrc, const uint8_t* AData, int64_t ACount) {
  while (ACount > 0) {
    const auto n = static_cast<uInt>(std::min(ACount, kMaxZlibChunk));
    ACrc = static_cast<uint32_t>(crc32(ACrc, AData, n));
    AData += n;
    ACount -= n;
  }
  return ACrc;
}

// 1 and 256 give 256, 257 gives 512, and 0 stays 0. AValue must not be negative.
int64_t RoundUp256(int64_t AValue) { return (AValue + 255) / 256 * 256; }

}  // namespace

void CheckDeflateLevel(int32_t ALevel) {
  if (ALevel < 0 || ALevel > 9)
    throw EXLSException("The deflate level " + std::to_string(ALevel) + " is none of 0 to 9");
}

int64_t InflateLimit(int64_t ACompressedSize) {
  const int64_t compressed = std::max<int64_t>(ACompressedSize, 1);
  // Comparing with the quotient keeps the multiplication below from overflowing. The quotient is
  // 1952257: from that size on the fixed limit applies, while 100 bytes may grow to 110000. Zero
  // or less counts as one byte and gives 1100.
  if (compressed >= kMaxInflatedSize / kMaxInflateRatio) return kMaxInflatedSize;
  return compressed * kMaxInflateRatio;
}

// ---------------------------------------------------------------------------

TCustomZlibStream::TCustomZlibStream(TStream& AStrm)
    : FStrm(&AStrm), FStrmPos(AStrm.Position()), FBuffer(kBufferSize) {}

void TCustomZlibStream::SetSize(int64_t) { throw EZlibError(kInvalidOperationText); }

void TCustomZlibStream::Progress() {
  if (FOnProgress) FOnProgress(*this);
}

void TCustomZlibStream::RestoreStrmPos() {
  if (FStrm->Position() != FStrmPos) FStrm->SetPosition(FStrmPos);
}

// ---------------------------------------------------------------------------

TCompressionStream::TCompressionStream(TCompressionLevel ACompressionLevel, TStream& ADest, bool AsZip)
    : TCompressionStream(ZlibLevel(ACompressionLevel), ADest, AsZip) {}

TCompressionStream::TCompressionStream(int32_t ALevel, TStream& ADest, bool AsZip)
    : TCustomZlibStream(ADest), FTempBuffer(kTempBufferSize) {
  // zlib's default is -1, which CheckDeflateLevel would refuse. It arrives here when the other
  // constructor passes on clDefault.
  if (ALevel != Z_DEFAULT_COMPRESSION) CheckDeflateLevel(ALevel);
  FZRec.next_out = FBuffer.data();
  FZRec.avail_out = kBufferSize;
  const int level = ALevel;
  if (AsZip)
    CCheck(deflateInit2(&FZRec, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY));
  else
    CCheck(deflateInit(&FZRec, level));
  FInitialized = true;
}

TCompressionStream::~TCompressionStream() {
  if (FInitialized) deflateEnd(&FZRec);
}

// Finish closes the stream for writing; Restart is what opens it again.
void TCompressionStream::CheckOpen() const {
  if (FFinished) throw ECompressionError(kInvalidOperationText);
}

// Collects small writes so that deflate is not called for every few bytes. With 5000 bytes
// gathered, a write of 4000 would exceed 8191, so the 5000 go to deflate and the 4000 take their
// place. UncompressedSize and CRC32Val leave gathered bytes out until they are handed on.
int64_t TCompressionStream::Write(const void* ABuffer, int64_t ACount) {
  CheckOpen();
  if (ACount <= 0) return 0;
  if (ACount <= kTempBufferSize) {
    if (FTempBufSz + ACount <= kTempBufferSize) {
      std::memcpy(FTempBuffer.data() + FTempBufSz, ABuffer, static_cast<size_t>(ACount));
      FTempBufSz += static_cast<int32_t>(ACount);
    } else {
      // Must come before the copy, which overwrites the same buffer.
      DoWrite(FTempBuffer.data(), FTempBufSz);
      std::memcpy(FTempBuffer.data(), ABuffer, static_cast<size_t>(ACount));
      FTempBufSz = static_cast<int32_t>(ACount);
    }
  } else {
    // The gathered bytes are older than this block and have to reach deflate first, or the data
    // would be compressed out of order.
    Flush();
    DoWrite(ABuffer, ACount);
  }
  return ACount;
}

// Empties the output buffer and notes the destination's new position for RestoreStrmPos. Resetting
// next_out and avail_out here means that deflate never starts with a full buffer. A count of 0
// writes nothing and only resets.
void TCompressionStream::WriteOut(int64_t ACount) {
  if (ACount > 0) FStrm->WriteBuffer(FBuffer.data(), ACount);
  FZRec.next_out = FBuffer.data();
  FZRec.avail_out = kBufferSize;
  FStrmPos = FStrm->Position();
}

int64_t TCompressionStream::DoWrite(const void* ABuffer, int64_t ACount) {
  CheckOpen();
  if (ACount <= 0) return 0;
  // Done once per call, so an OnProgress handler has to leave the destination where it stands: the
  // next full buffer goes to the current position.
  RestoreStrmPos();
  const auto* data = static_cast<const uint8_t*>(ABuffer);
  int64_t left = ACount;
  while (left > 0) {
    const auto piece = static_cast<uInt>(std::min(left, kMaxZlibChunk));
    FZRec.next_in = const_cast<Bytef*>(data);
    FZRec.avail_in = piece;
    // deflate can take all the input without producing output. What it holds back comes out in a
    // later call or in Finish, so nothing is written here unless the buffer is full.
    while (FZRec.avail_in > 0) {
      const uInt inBefore = FZRec.avail_in, outBefore = FZRec.avail_out;
      CCheck(deflate(&FZRec, Z_NO_FLUSH));
      if (FZRec.avail_out == 0) {
        WriteOut(kBufferSize);
        // The handler runs after the reset, when the 64 KB are already in the destination.
        Progress();
      } else if (FZRec.avail_in == inBefore && FZRec.avail_out == outBefore) {
        throw ECompressionError(kZlibErrorText);
      }
    }
    data += piece;
    left -= piece;
  }
  // The caller's memory may be gone after the return, so no pointer into it is kept.
  FZRec.next_in = nullptr;
  // Taken over the uncompressed bytes, and only after deflate has accepted the whole block, so
  // checksum and total_in cover the same data.
  FCRC32 = Crc32Of(FCRC32, static_cast<const uint8_t*>(ABuffer), ACount);
  return ACount;
}

void TCompressionStream::Flush() {
  if (FTempBufSz > 0) {
    DoWrite(FTempBuffer.data(), FTempBufSz);
    // Reset only after DoWrite has returned; if it raises, the bytes still count as gathered.
    FTempBufSz = 0;
  }
}

void TCompressionStream::WriteStream(TStream& AStream) {
  CheckOpen();
  // DoWrite bypasses the gathering buffer, so bytes from earlier Write calls have to go ahead of
  // the source's content.
  Flush();
  AStream.SetPosition(0);
  // Every byte of the block is read before it is used: it need not be
  // cleared.
  const std::unique_ptr<uint8_t[]> block(new uint8_t[kBufferSize]);
  // Read to the source's end; a source that yields nothing ends the copy
  // whatever size it claims.
  for (;;) {
    const int64_t n = AStream.Read(block.get(), kBufferSize);
    if (n <= 0) break;
    DoWrite(block.get(), n);
  }
}

void TCompressionStream::Restart(TStream& ADest) {
  // deflateReset keeps the level and the window settings but forgets the data. Whatever was
  // gathered or still buffered is discarded, so an earlier stream needs its Finish before this
  // call.
  CCheck(deflateReset(&FZRec));
  FStrm = &ADest;
  FStrmPos = ADest.Position();
  FZRec.next_in = nullptr;
  FZRec.avail_in = 0;
  FZRec.next_out = FBuffer.data();
  FZRec.avail_out = kBufferSize;
  FCRC32 = 0;
  FTempBufSz = 0;
  FFinished = false;
}

void TCompressionStream::Finish() {
  CheckOpen();
  Flush();
  FZRec.next_in = nullptr;
  FZRec.avail_in = 0;
  // Flush restores the position only when it had bytes to write, so it is done here for the case
  // of an empty gathering buffer.
  RestoreStrmPos();
  for (;;) {
    const uInt outBefore = FZRec.avail_out;
    // Z_OK means that deflate has more to deliver. The call is repeated with the same flush value
    // and a freshly emptied buffer until Z_STREAM_END.
    const int code = CCheck(deflate(&FZRec, Z_FINISH));
    if (code == Z_STREAM_END) break;
    if (FZRec.avail_out == 0)
      WriteOut(kBufferSize);
    else if (FZRec.avail_out == outBefore)
      throw ECompressionError(kZlibErrorText);
  }
  // Writes the partly filled last buffer: with 65000 bytes of room left, 536 bytes go out. If the
  // end came just as the buffer filled up, room is 0 and all 65536 are written.
  WriteOut(kBufferSize - static_cast<int64_t>(FZRec.avail_out));
  FFinished = true;
}

float TCompressionStream::CompressionRate() const {
  // Avoids dividing by zero. 1000 bytes in and 250 out give 75; data that grows gives a negative
  // rate, such as -50 for 10 in and 15 out.
  if (FZRec.total_in == 0) return 0;
  return static_cast<float>((1.0 - static_cast<double>(FZRec.total_out) / static_cast<double>(FZRec.total_in)) *
                            100.0);
}

int64_t TCompressionStream::Read(void*, int64_t) { throw ECompressionError(kInvalidOperationText); }

int64_t TCompressionStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  if (AOffset != 0 || AOrigin != soCurrent) throw ECompressionError(kInvalidOperationText);
  return UncompressedSize();
}

int64_t TCompressionStream::Size() const { throw ECompressionError(kInvalidOperationText); }

// ---------------------------------------------------------------------------

TDecompressionStream::TDecompressionStream(TStream& ASource) : TDecompressionStream(ASource, 0, false) {}

TDecompressionStream::TDecompressionStream(TStream& ASource, int64_t ASize, bool ARaw)
    : TCustomZlibStream(ASource), FSize(std::max<int64_t>(ASize, 0)) {
  // Start position and size are kept because reading changes FStrmPos and FSize; Seek needs the
  // original values to rewind.
  FStartPos = FStrmPos;
  FStartSize = FSize;
  FZRec.next_in = FBuffer.data();
  FZRec.avail_in = 0;
  if (ARaw)
    DCheck(inflateInit2(&FZRec, -15));
  else
    DCheck(inflateInit(&FZRec));
}

// ASize limits reads through ReadZip. Read applies it only after SetZipMode(true), since a new
// stream has FZipMode false.
std::unique_ptr<TDecompressionStream> TDecompressionStream::CreateZip(TStream& ASource, int64_t ASize) {
  return std::unique_ptr<TDecompressionStream>(new TDecompressionStream(ASource, ASize, true));
}

TDecompressionStream::~TDecompressionStream() {
  try {
    // The source is read in blocks, so it usually stands beyond the last byte used. If 65536 bytes
    // were fetched and 1000 consumed, it moves back by 64536, to the first byte after the
    // compressed data.
    if (FZRec.avail_in > 0) FStrm->Seek(-static_cast<int64_t>(FZRec.avail_in), soCurrent);
  } catch (...) {
    // The source is only put back as a courtesy; its owner repositions it.
  }
  inflateEnd(&FZRec);
}

int64_t TDecompressionStream::Read(void* ABuffer, int64_t ACount) {
  return FZipMode ? ReadZip(ABuffer, ACount) : Read_(ABuffer, ACount);
}

int64_t TDecompressionStream::Read_(void* ABuffer, int64_t ACount) { return DoRead(ABuffer, ACount, false); }

int64_t TDecompressionStream::ReadZip(void* ABuffer, int64_t ACount) { return DoRead(ABuffer, ACount, true); }

// Alternates between refilling the input buffer and inflating into ABuffer until ACount bytes are
// delivered or the data ends. The result is below ACount only at the end of the compressed data or
// of the input; damaged data raises. With ABounded, FSize counts down the compressed bytes that
// may still be fetched.
int64_t TDecompressionStream::DoRead(void* ABuffer, int64_t ACount, bool ABounded) {
  if (ACount <= 0 || FStreamEnded) return 0;
  RestoreStrmPos();
  auto* out = static_cast<uint8_t*>(ABuffer);
  int64_t left = ACount;
  bool inputEnded = false;
  while (left > 0) {
    if (FZRec.avail_in == 0 && !inputEnded) {
      int64_t want = kBufferSize;
      // At FSize 0 the wanted count is 0, the source is not touched and the input counts as ended.
      // Bytes behind the entry are thus never taken.
      if (ABounded) want = std::min(want, FSize);
      const int64_t got = want > 0 ? FStrm->Read(FBuffer.data(), want) : 0;
      if (got > 0) {
        if (ABounded) FSize -= got;
        FZRec.next_in = FBuffer.data();
        FZRec.avail_in = static_cast<uInt>(got);
        FStrmPos = FStrm->Position();
        Progress();
      } else {
        // inflate may still hold output that needs no more input.
        inputEnded = true;
      }
    }
    const auto room = static_cast<uInt>(std::min(left, kMaxZlibChunk));
    FZRec.next_out = out;
    FZRec.avail_out = room;
    const uInt inBefore = FZRec.avail_in;
    const int code = inflate(&FZRec, Z_NO_FLUSH);
    const uInt produced = room - FZRec.avail_out;
    out += produced;
    left -= produced;
    if (code == Z_STREAM_END) {
      // Input left in the buffer lies behind the compressed data and is not touched; the
      // destructor hands it back to the source.
      FStreamEnded = true;
      break;
    }
    const bool stalled = produced == 0 && FZRec.avail_in == inBefore;
    // Without input nothing more can come: a short read. Stalling with input
    // at hand, or any failure (Z_NEED_DICT included, which no ZIP entry
    // legitimately needs), is corrupt data; never loop on it.
    if (FZRec.avail_in == 0 && (code == Z_OK || code == Z_BUF_ERROR)) {
      // While the source still has data, the loop goes on to refill. After its end, it goes on
      // only as long as inflate keeps delivering output.
      if (inputEnded && (stalled || code == Z_BUF_ERROR)) break;
      continue;
    }
    if (code != Z_OK || stalled) throw EDecompressionError(kZlibErrorText);
  }
  return ACount - left;
}

int64_t TDecompressionStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  const auto totalOut = static_cast<int64_t>(FZRec.total_out);
  int64_t skip = -1;
  if (AOrigin == soBeginning && AOffset == 0) {
    // Clears zlib's counters and keeps its format. Buffered input is dropped, and the byte budget
    // and source position return to their starting values, so the next Read begins with the first
    // compressed byte.
    DCheck(inflateReset(&FZRec));
    FZRec.next_in = FBuffer.data();
    FZRec.avail_in = 0;
    FStreamEnded = false;
    FSize = FStartSize;
    FStrmPos = FStartPos;
    FStrm->SetPosition(FStartPos);
    return 0;
  }
  if (AOrigin == soCurrent && AOffset >= 0) skip = AOffset;
  // With 100 bytes delivered, a seek to 300 from the beginning skips 200.
  if (AOrigin == soBeginning && AOffset > totalOut) skip = AOffset - totalOut;
  if (skip < 0) throw EDecompressionError(kInvalidOperationText);
  std::vector<uint8_t> scratch(8192);
  // Moving forward means inflating and throwing away: 20000 bytes go as 8192, 8192 and 3616. If
  // the data ends first, the loop stops and the result shows the position really reached.
  while (skip > 0) {
    const int64_t want = std::min<int64_t>(skip, 8192);
    const int64_t got = Read(scratch.data(), want);
    if (got <= 0) break;
    skip -= got;
  }
  return static_cast<int64_t>(FZRec.total_out);
}

int64_t TDecompressionStream::Write(const void*, int64_t) { throw EDecompressionError(kInvalidOperationText); }

int64_t TDecompressionStream::Size() const { throw EDecompressionError(kInvalidOperationText); }

// ---------------------------------------------------------------------------

void DeflateBuffer(const void* AData, int32_t ADataSize, std::vector<uint8_t>& AOutData, int32_t& AOutSize) {
  // Cleared at once so that a failure leaves an empty result. AData must therefore not point into
  // AOutData.
  AOutData.clear();
  AOutSize = 0;
  if (ADataSize < 0 || (ADataSize > 0 && AData == nullptr)) throw ECompressionError(kZlibErrorText);
  z_stream z{};
  CCheck(deflateInit(&z, 9));
  std::vector<uint8_t> out;
  const auto end = OnScopeExit([&z] { deflateEnd(&z); });
  const int64_t size = ADataSize;
  // Leaves room for data that does not shrink: 1000 bytes give 1112, rounded up to 1280. For empty
  // input 256 bytes are reserved, since even that produces a zlib header and trailer.
  out.resize(static_cast<size_t>(RoundUp256(size + size / 10 + 12)));
  z.next_in = static_cast<Bytef*>(const_cast<void*>(AData));
  z.avail_in = static_cast<uInt>(ADataSize);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (;;) {
    const int code = deflate(&z, Z_FINISH);
    if (code == Z_STREAM_END) break;
    if (code == Z_BUF_ERROR && z.avail_out != 0) throw ECompressionError(kZlibErrorText);
    CCheck(code);
    if (z.avail_out == 0) {
      const size_t used = out.size();
      // AOutSize is a 32-bit signed number, so the block may not grow past what it can hold.
      if (used + 256 > static_cast<size_t>(INT32_MAX)) throw ECompressionError(kZlibErrorText);
      out.resize(used + 256);
      // resize may move the block, so the output pointer is rebuilt from the offset.
      z.next_out = out.data() + used;
      z.avail_out = 256;
    }
  }
  out.resize(z.total_out);
  AOutSize = static_cast<int32_t>(z.total_out);
  AOutData = std::move(out);
}

void InflateBuffer(const void* AData, int32_t ADataSize, int32_t AExpectedSize, std::vector<uint8_t>& AOutData,
                   int32_t& AOutSize) {
  AOutData.clear();
  AOutSize = 0;
  if (ADataSize < 0 || (ADataSize > 0 && AData == nullptr)) throw EDecompressionError(kZlibErrorText);
  // 100 bytes of input allow 110000 bytes of output. INT32_MAX caps this further because AOutSize
  // has to hold the size.
  const int64_t limit = std::min<int64_t>(InflateLimit(ADataSize), INT32_MAX);
  const int64_t step = std::max<int64_t>(RoundUp256(ADataSize), 256);
  // The expected size is a hint from the caller's data; it never sizes the
  // block beyond what the input can legitimately produce.
  constexpr int64_t kMaxFirstBlock = int64_t(64) << 20;
  // With 100 bytes of input and an expected size of 1000000, the first block is 110000 bytes;
  // without an estimate it is the step, 256.
  const int64_t first = std::min({AExpectedSize > 0 ? int64_t(AExpectedSize) : step, limit, kMaxFirstBlock});
  z_stream z{};
  DCheck(inflateInit(&z));
  std::vector<uint8_t> out;
  const auto end = OnScopeExit([&z] { inflateEnd(&z); });
  out.resize(static_cast<size_t>(first));
  z.next_in = static_cast<Bytef*>(const_cast<void*>(AData));
  z.avail_in = static_cast<uInt>(ADataSize);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (;;) {
    const uInt inBefore = z.avail_in, outBefore = z.avail_out;
    const int code = inflate(&z, Z_FINISH);
    if (code == Z_STREAM_END) break;
    // Z_BUF_ERROR is normal here: with Z_FINISH it also reports that the output block is full.
    // Other codes, Z_NEED_DICT among them, end the call.
    if (code != Z_OK && code != Z_BUF_ERROR) throw EDecompressionError(kZlibErrorText);
    // Empty input ends up here as well and raises, because a zlib stream has at least a header and
    // a trailer.
    if (z.avail_out != 0) {
      // Room left but no end: the input ended early, or inflate is stuck.
      if (z.avail_in == 0 || (z.avail_in == inBefore && z.avail_out == outBefore))
        throw EDecompressionError(kZlibErrorText);
      continue;
    }
    const auto used = static_cast<int64_t>(out.size());
    // The block is full at the limit and the end of the data has not been seen, so growing stops
    // here.
    if (used >= limit) throw EDecompressionError(kInflatedTooLargeText);
    const int64_t grown = std::min(used + step, limit);
    out.resize(static_cast<size_t>(grown));
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(grown - used);
  }
  // Cuts off the unused tail, so the size of AOutData and AOutSize agree.
  out.resize(z.total_out);
  AOutSize = static_cast<int32_t>(z.total_out);
  AOutData = std::move(out);
}

}  // namespace xls
