#pragma once
// Deflate and inflate as streams over zlib, and two buffer functions.
//
// TCompressionStream deflates what is written to it into a destination
// stream; TDecompressionStream inflates from a source stream as it is read.
// Both have a zip mode: raw deflate data without the zlib header and
// trailer, as ZIP entries hold it. The compression stream keeps the CRC-32
// of everything written to it; the zip-mode read of the decompression stream
// never takes more compressed bytes than it was given.
//
// Nothing here throws from a destructor: a compression stream's data is
// completed by an explicit Finish(), and a stream destroyed without it only
// releases its zlib state.

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"

namespace xls {

class EZlibError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

class ECompressionError : public EZlibError {
public:
  using EZlibError::EZlibError;
};

class EDecompressionError : public EZlibError {
public:
  using EZlibError::EZlibError;
};

// The zlib levels: 0 (stored blocks), 1, zlib's default, 9.
enum TCompressionLevel : uint8_t { clNone, clFastest, clDefault, clMax };

// The deflate levels a writer takes: 0 (stored blocks) to 9 (smallest);
// zlib's default, and that of other writers, is 6.
constexpr int32_t kDefaultDeflateLevel = 6;
// Raises EXLSException for a level outside 0..9.
void CheckDeflateLevel(int32_t ALevel);

// Inflated output is refused beyond this size, and beyond this many times
// the compressed size: a small input must not turn into gigabytes. Deflate
// itself packs at most about 1032 to 1 (a 258-byte copy in two bits), so the
// ratio sits above that: any part another program deflated, however
// repetitive, reads.
constexpr int64_t kMaxInflatedSize = int64_t(1) << 31;
constexpr int64_t kMaxInflateRatio = 1100;

// The bound that both limits give for a compressed size.
int64_t InflateLimit(int64_t ACompressedSize);

class TCustomZlibStream;
using TZlibNotifyEvent = std::function<void(TCustomZlibStream& ASender)>;

class TCustomZlibStream : public TStream {
public:
  static constexpr int32_t kBufferSize = 65536;

  TCustomZlibStream(const TCustomZlibStream&) = delete;
  TCustomZlibStream& operator=(const TCustomZlibStream&) = delete;

  const TZlibNotifyEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TZlibNotifyEvent AValue) { FOnProgress = std::move(AValue); }

  void SetSize(int64_t ASize) override;

protected:
  explicit TCustomZlibStream(TStream& AStrm);
  void Progress();
  // Puts the wrapped stream back where this stream last left it: another
  // user of that stream may have moved it.
  void RestoreStrmPos();

  TStream* FStrm;
  int64_t FStrmPos;
  TZlibNotifyEvent FOnProgress;
  z_stream FZRec{};
  std::vector<uint8_t> FBuffer;
};

class TCompressionStream : public TCustomZlibStream {
public:
  static constexpr int32_t kTempBufferSize = 8191;

  // Binds to ADest at its current position. AsZip: raw deflate (window bits
  // -15, memory level 8), otherwise the zlib format.
  TCompressionStream(TCompressionLevel ACompressionLevel, TStream& ADest, bool AsZip);
  // The same with a zlib level: 0 (stored blocks) to 9; EXLSException
  // outside.
  TCompressionStream(int32_t ALevel, TStream& ADest, bool AsZip);
  // Releases the zlib state; writes nothing (see Finish).
  ~TCompressionStream() override;

  // Answers ACount; writes below 8192 bytes are gathered first.
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  // Feeds bytes to deflate at once; answers ACount.
  int64_t DoWrite(const void* ABuffer, int64_t ACount);
  // Hands the gathered bytes to deflate (does not flush zlib).
  void Flush();
  // Compresses the whole of AStream from its start.
  void WriteStream(TStream& AStream);
  // Completes the compressed data in the destination: the gathered bytes,
  // then everything deflate still holds. Writing afterwards is refused.
  void Finish();
  // Starts a new compressed stream into ADest at its current position,
  // with the same level and format, keeping the zlib state and buffers: an
  // archive of many small entries would otherwise allocate, clear and free
  // them for every entry.
  void Restart(TStream& ADest);

  // Bytes consumed by deflate (not those still gathered).
  int64_t UncompressedSize() const { return static_cast<int64_t>(FZRec.total_in); }
  uint32_t CRC32Val() const { return FCRC32; }
  // (1 - bytes out / bytes in) * 100, or 0 while nothing was consumed.
  float CompressionRate() const;
  bool Finished() const { return FFinished; }

  // Read is refused; Seek allows only offset 0 from the current position
  // and answers UncompressedSize.
  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() const override;
  int64_t Position() const override { return UncompressedSize(); }

private:
  void WriteOut(int64_t ACount);
  void CheckOpen() const;

  uint32_t FCRC32 = 0;
  std::vector<uint8_t> FTempBuffer;
  int32_t FTempBufSz = 0;
  bool FInitialized = false;
  bool FFinished = false;
};

class TDecompressionStream : public TCustomZlibStream {
public:
  // zlib-format inflate from ASource.
  explicit TDecompressionStream(TStream& ASource);
  // Raw inflate taking at most ASize compressed bytes from ASource, which
  // must stand at the first compressed byte. ZipMode stays false.
  static std::unique_ptr<TDecompressionStream> CreateZip(TStream& ASource, int64_t ASize);
  // Moves the source back by the bytes fetched but not consumed.
  ~TDecompressionStream() override;

  // ReadZip in zip mode, Read_ otherwise.
  int64_t Read(void* ABuffer, int64_t ACount) override;
  // Inflate read with no bound on the input taken.
  int64_t Read_(void* ABuffer, int64_t ACount);
  // Inflate read bounded by the compressed bytes still available.
  int64_t ReadZip(void* ABuffer, int64_t ACount);

  // Offset 0 from the beginning rewinds to where the compressed data began;
  // forward moves read and discard; anything else is refused. Answers the
  // bytes delivered so far.
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Size() const override;
  int64_t Position() const override { return static_cast<int64_t>(FZRec.total_out); }

  bool ZipMode() const { return FZipMode; }
  void SetZipMode(bool AValue) { FZipMode = AValue; }
  // True once zlib has reported the end of the compressed data; reads then
  // answer 0.
  bool StreamEnded() const { return FStreamEnded; }
  // Compressed bytes consumed by inflate so far.
  int64_t TotalIn() const { return static_cast<int64_t>(FZRec.total_in); }

private:
  TDecompressionStream(TStream& ASource, int64_t ASize, bool ARaw);
  int64_t DoRead(void* ABuffer, int64_t ACount, bool ABounded);

  int64_t FSize = 0;
  bool FZipMode = false;
  bool FStreamEnded = false;
  int64_t FStartPos = 0;
  int64_t FStartSize = 0;
};

// zlib format at level 9.
void DeflateBuffer(const void* AData, int32_t ADataSize, std::vector<uint8_t>& AOutData, int32_t& AOutSize);
// zlib format; AExpectedSize is only the first allocation (0: no estimate).
// Output beyond InflateLimit(ADataSize) is refused.
void InflateBuffer(const void* AData, int32_t ADataSize, int32_t AExpectedSize, std::vector<uint8_t>& AOutData,
                   int32_t& AOutSize);

}  // namespace xls
