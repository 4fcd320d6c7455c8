#pragma once
// Byte streams: the abstract stream, a file stream, a growable memory stream
// and a read-only view over a buffer owned by someone else.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

enum TSeekOrigin : uint8_t { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  // Reads at most ACount bytes; answers how many were read (0 at the end).
  virtual int64_t Read(void* ABuffer, int64_t ACount) = 0;
  // Writes ACount bytes; answers how many were written.
  virtual int64_t Write(const void* ABuffer, int64_t ACount) = 0;
  // Moves the position; a resulting position below 0 raises EStreamError.
  // Positions past the end are allowed (a later write fills the gap with 0).
  virtual int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) = 0;
  virtual int64_t Size() const = 0;
  virtual void SetSize(int64_t ASize) = 0;
  virtual int64_t Position() const = 0;

  void SetPosition(int64_t APosition) { Seek(APosition, soBeginning); }
  // Read or write exactly ACount bytes or raise EStreamError.
  void ReadBuffer(void* ABuffer, int64_t ACount);
  void WriteBuffer(const void* ABuffer, int64_t ACount);
  void WriteBytes(std::string_view ABytes) { WriteBuffer(ABytes.data(), static_cast<int64_t>(ABytes.size())); }
  // Copies ACount bytes from the source's position; ACount 0 copies the whole
  // source from its start. Answers the bytes copied.
  int64_t CopyFrom(TStream& ASource, int64_t ACount);
  // Everything from the current position to the end.
  std::string ReadRest();
};

// A growable stream in memory.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string_view ABytes);

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t ASize) override;
  int64_t Position() const override { return FPosition; }

  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  std::string_view Bytes() const {
    return {reinterpret_cast<const char*>(FData.data()), FData.size()};
  }
  void Clear() {
    FData.clear();
    FPosition = 0;
  }
  void LoadFromFile(const std::filesystem::path& APath);
  // Saves atomically (see AtomicSaveFile).
  void SaveToFile(const std::filesystem::path& APath) const;

private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A read-only stream over an outside buffer, read in place: no copy, no
// ownership. Writing or resizing raises EStreamError.
class TPointerMemoryStream : public TStream {
public:
  TPointerMemoryStream() = default;
  TPointerMemoryStream(const void* AData, int64_t ASize) { SetStreamData(AData, ASize); }
  explicit TPointerMemoryStream(std::string_view ABytes)
      : TPointerMemoryStream(ABytes.data(), static_cast<int64_t>(ABytes.size())) {}

  void SetStreamData(const void* AData, int64_t ASize);

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() const override { return FSize; }
  void SetSize(int64_t ASize) override;
  int64_t Position() const override { return FPosition; }
  const uint8_t* Memory() const { return FData; }
  // The next ACount bytes where they lie, consumed; nullptr, with nothing
  // consumed, when fewer remain. Inline and without a virtual call, for
  // readers that take many small pieces.
  const uint8_t* Take(int64_t ACount) noexcept {
    if (ACount < 0 || FPosition < 0 || ACount > FSize - FPosition) return nullptr;
    const uint8_t* at = FData + FPosition;
    FPosition += ACount;
    return at;
  }

private:
  const uint8_t* FData = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

// The bytes of a stream held whole in memory (a TMemoryStream or a
// TPointerMemoryStream), for a reader to use where they lie: valid while
// the stream lives and nothing writes to it. Nothing for any other stream.
std::optional<std::string_view> BytesInMemory(const TStream& AStream);

enum TFileMode : uint8_t {
  fmOpenRead,       // existing file, read only
  fmOpenReadWrite,  // existing file, read and write
  fmCreate          // new or truncated file, read and write
};

// A stream on a file. Errors (missing file, no permission) raise EStreamError
// naming the file and the system's reason.
class TFileStream : public TStream {
public:
  TFileStream(const std::filesystem::path& APath, TFileMode AMode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* ABuffer, int64_t ACount) override;
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() const override;
  void SetSize(int64_t ASize) override;
  int64_t Position() const override { return FPosition; }
  // Up to ACount bytes from AOffset, the position left alone: as many as
  // the file holds there (fewer only at its end). Safe beside reads from
  // other threads, none of which moves what this one reads.
  int64_t ReadAt(void* ABuffer, int64_t ACount, int64_t AOffset) const;
  // Flushes the file's data to the disk.
  void Flush();
  const std::filesystem::path& FileName() const { return FPath; }

private:
  std::filesystem::path FPath;
  int FHandle = -1;
  int64_t FPosition = 0;
};

}  // namespace xls
