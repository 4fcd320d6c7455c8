#pragma once
// ZIP archives (single volume, no ZIP64, no encryption) on any stream.
//
// Writing: entries are deflated in one pass. The local header goes out first
// with zero sizes and CRC, the data is compressed behind it, and the 30
// header bytes are rewritten once sizes and CRC are known. Names are stored
// as UTF-8 with general-purpose bit 11 set.
//
// Reading: the end record is searched backwards from the end of the stream
// (so bytes after it do no harm); sizes and CRC come from the central
// directory, so entries whose local header defers them to a data descriptor
// read like any other. An archive without an end record (cut off) is rebuilt
// by walking the local headers from the start of the stream.
//
// The reader trusts nothing it reads: records and data must lie inside the
// stream, entries must not overlap, and an entry is refused when it would
// inflate past 2 GiB or past 1,000 times its compressed size. Every byte
// read is checked against the entry's size and CRC.
//
// Destructors never throw and never write: closing a written archive (which
// writes its directory) is the explicit call Close.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/Stream.h"
#include "workbook/core/XLSZipStreams.h"

namespace xls {

// Local file header: 30 bytes, then the name and the extra field.
struct TLocalFile {
  uint32_t LocalFileHeaderSignature = 0;
  uint16_t VersionNeededToExtract = 0;
  uint16_t GeneralPurposeBitFlag = 0;
  uint16_t CompressionMethod = 0;
  uint32_t LastModFileTimeDate = 0;  // DOS form: time low, date high
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t FilenameLength = 0;
  uint16_t ExtraFieldLength = 0;
  std::string FileName;
  std::string ExtraField;
  int64_t CompressedDataPos = 0;  // stream position of the first data byte
};

// Central directory file header: 46 bytes, then name, extra field, comment.
struct TCentralDirectoryFile {
  uint32_t CentralFileHeaderSignature = 0;
  uint16_t VersionMadeBy = 0;
  uint16_t VersionNeededToExtract = 0;
  uint16_t GeneralPurposeBitFlag = 0;
  uint16_t CompressionMethod = 0;
  uint32_t LastModFileTimeDate = 0;
  uint32_t Crc32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t FilenameLength = 0;
  uint16_t ExtraFieldLength = 0;
  uint16_t FileCommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalFileAttributes = 0;
  uint32_t ExternalFileAttributes = 0;
  uint32_t RelativeOffsetOfLocalHeader = 0;
  std::string FileName;
  std::string ExtraField;
  std::string FileComment;
};

// End of central directory record: 22 bytes (the archive comment that may
// follow is neither read nor written).
struct TEndOfCentralDir {
  uint32_t EndOfCentralDirSignature = 0;
  uint16_t NumberOfThisDisk = 0;
  uint16_t NumberOfTheDiskWithTheStart = 0;
  uint16_t TotalNumberOfEntriesOnThisDisk = 0;
  uint16_t TotalNumberOfEntries = 0;
  uint32_t SizeOfTheCentralDirectory = 0;
  uint32_t OffsetOfStartOfCentralDirectory = 0;
  uint16_t ZipfileCommentLength = 0;
};

enum TZipCompressionType : uint8_t { ctNormal, ctMaximum, ctFast, ctSuperFast, ctNone, ctUnknown };

enum TXLSZipOpenMode : uint8_t { xzomClosed, xzomRead, xzomWrite };

class TXLSZipArchive;

// One entry, and a read-only stream over its uncompressed data while open.
class TXLSZipFile : public TStream {
public:
  explicit TXLSZipFile(TXLSZipArchive& AParent);
  ~TXLSZipFile() override;

  // The stored name: UTF-8 when general-purpose bit 11 is set, else
  // Windows-1252.
  std::u16string Name() const;
  TXLSZipArchive& Parent() const { return *FParent; }
  int64_t CompressedSize() const { return FCentralDirectoryFile.CompressedSize; }
  int64_t UncompressedSize() const { return FCentralDirectoryFile.UncompressedSize; }
  TDateTime Date() const { return FDate; }
  bool IsEncrypted() const { return FIsEncrypted; }
  bool IsFolder() const { return FIsFolder; }
  TZipCompressionType CompressionType() const { return FCompressionType; }
  const TCentralDirectoryFile& CentralDirectoryFile() const { return FCentralDirectoryFile; }
  const TLocalFile& LocalFile() const { return FLocalFile; }

  // Opens the entry at its first byte (again, when it was open). An entry
  // that is encrypted or neither stored nor deflated stays closed; one that
  // would inflate past the allowed size, or that a repair found cut off,
  // raises.
  void OpenRead();
  bool IsOpen() const { return FOpen; }
  // Frees what the open entry reads through.
  void Close() noexcept;
  // Writes the whole uncompressed content into AStream.
  void SaveToStream(TStream& AStream);

  // Reading past the data ends it; reaching its stated size checks the CRC.
  // Damaged data raises; an entry that is not open raises "ZIP file is not
  // open".
  int64_t Read(void* ABuffer, int64_t ACount) override;
  // Always raises "Not implemented, write".
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  // Forward moves read and discard; a move back restarts at the first byte.
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() const override { return UncompressedSize(); }
  void SetSize(int64_t ASize) override;
  int64_t Position() const override { return FPos; }

private:
  friend class TXLSZipArchive;
  void Verify();
  [[noreturn]] void Raise(const char* AFormat) const;

  TXLSZipArchive* FParent;
  TDateTime FDate = 0;
  bool FIsEncrypted = false;
  bool FIsFolder = false;
  TZipCompressionType FCompressionType = ctUnknown;
  TCentralDirectoryFile FCentralDirectoryFile;
  TLocalFile FLocalFile;
  std::unique_ptr<TDecompressionStream> FDStream;
  // Reading state.
  bool FOpen = false;
  bool FVerified = false;
  int64_t FPos = 0;
  uint32_t FCrc = 0;
  // Why a repair walk could not take the whole entry (nullptr: it could).
  const char* FDamage = nullptr;
};

class TXLSZipArchive {
public:
  TXLSZipArchive();
  // Releases everything without writing: a written archive that was not
  // closed is left incomplete (a file is then not created at all).
  ~TXLSZipArchive();
  TXLSZipArchive(const TXLSZipArchive&) = delete;
  TXLSZipArchive& operator=(const TXLSZipArchive&) = delete;

  // Read mode. The file overload opens and owns the file; the stream
  // overload reads the caller's stream, which must outlive the archive.
  void OpenRead(const std::u16string& AFilename);
  void OpenRead(TStream& AStream);
  // Write mode. The file overload writes the file when Close succeeds
  // (atomically: the file is wholly replaced or untouched); the stream
  // overload empties the caller's stream and writes from its start.
  void OpenWrite(const std::u16string& AFilename);
  void OpenWrite(TStream& AStream);

  // Index of the first entry of that name, ASCII case ignored; -1 if none.
  int32_t Find(std::u16string_view AFilename) const;
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXLSZipFile& Items(int32_t AIndex) const;
  TXLSZipFile& operator[](int32_t AIndex) const { return Items(AIndex); }

  // Adds an entry holding the whole of AStream (deflated; stored when empty).
  void AddStream(const std::u16string& AFilename, TStream& AStream);
  // Starts an entry; the caller writes its data into the returned stream,
  // which stays the archive's, and hands it back to CloseStream.
  TCompressionStream* CreateStream(const std::u16string& AFilename);
  // Finishes the entry started by the last CreateStream and frees its
  // stream.
  void CloseStream(TStream* AStream);
  // Write mode: writes the central directory and the end record (and the
  // file). Then, in every mode, frees the entries and closes.
  void Close();

  TXLSZipOpenMode OpenMode() const { return FOpenMode; }
  // The zlib level entries are deflated with: 0 (stored blocks) to 9, the
  // fastest (1) unless set; EXLSException outside 0..9. Applies to the
  // entries begun after it is set. (A workbook's save sets its own level,
  // kDefaultDeflateLevel unless the workbook asks for another.)
  int32_t DeflateLevel() const { return FDeflateLevel; }
  void SetDeflateLevel(int32_t AValue);
  bool StoreRelativePath() const { return FStoreRelativePath; }
  void SetStoreRelativePath(bool AValue) { FStoreRelativePath = AValue; }
  const TEndOfCentralDir& EndOfCentralDir() const { return FEndOfCentralDir; }
  int64_t EndOfCentralDirPos() const { return FEndOfCentralDirPos; }
  // Expires when the entries are freed, so that streams handed out over an
  // entry can tell that it is gone.
  std::weak_ptr<void> EntriesToken() const { return FEntriesToken; }

private:
  friend class TXLSZipFile;

  void Reset() noexcept;
  void CheckWriteMode(const std::u16string& AName);
  std::u16string NormalizeName(const std::u16string& AFilename) const;
  std::unique_ptr<TXLSZipFile> NewEntry(const std::u16string& AName, uint16_t AMethod);
  void FinishEntry(std::unique_ptr<TXLSZipFile> AEntry, int64_t AUncompressed, int64_t ACompressed, uint32_t ACrc);
  void AppendEntry(std::unique_ptr<TXLSZipFile> AEntry);

  void ReadArchive();
  bool FindEndOfCentralDir();
  void ReadCentralDirectory();
  void ReadLocalHeaders();
  void RebuildFromLocalHeaders();
  bool ReadLocalHeader(int64_t APos, int64_t ALimit, TLocalFile& AHeader);
  const char* WalkDeflated(TXLSZipFile& AEntry, int64_t& ABudget, int64_t& ADataEnd);
  bool WalkStored(TXLSZipFile& AEntry, int64_t& ADataEnd);

  std::vector<std::unique_ptr<TXLSZipFile>> FItems;
  std::unordered_map<std::u16string, int32_t> FIndex;  // ASCII-lowered name -> first index
  TXLSZipOpenMode FOpenMode = xzomClosed;
  TStream* FStream = nullptr;
  std::unique_ptr<TStream> FOwnedStream;  // set when the archive opened FStream itself
  std::filesystem::path FFileName;  // the file a write goes to on Close
  int64_t FEndOfCentralDirPos = 0;
  TEndOfCentralDir FEndOfCentralDir;
  bool FStoreRelativePath = true;
  std::unique_ptr<TXLSZipFile> FCurrZip;
  std::unique_ptr<TCompressionStream> FCurrStream;
  // The compressor of AddStream, restarted for each entry; bound to the
  // archive's stream while it writes.
  std::unique_ptr<TCompressionStream> FEntryZip;
  int64_t FCurrStreamStart = 0;
  int32_t FDeflateLevel = 1;
  std::shared_ptr<int> FEntriesToken;
};

}  // namespace xls
