/*
 * Reads and writes ZIP archives over one seekable stream that the archive and its entries share.
 * When writing, each entry goes out as a provisional local header and its data, then the header is
 * written again with the final sizes and CRC; Close adds the central directory. When reading, the
 * directory is found from the end of the stream and checked against the local headers, or rebuilt
 * by walking those headers when there is no end record. An entry is itself a read-only stream that
 * inflates on demand and checks its length and CRC when its end is reached. One entry at a time
 * can be written, and the archive must stay open while its entries are read.
 */
#include "workbook/core/XLSZipArchive.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <tuple>

#include "platform/CaseMap.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"

namespace xls {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
// Sizes of the fixed parts only; names, extra fields and comments follow them with lengths of
// their own. They must equal the summed widths of the field lists below, because records of these
// sizes are filled and parsed through those lists.
constexpr int64_t kLocalSize = 30;
constexpr int64_t kCentralSize = 46;
constexpr int64_t kEndSize = 22;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint32_t kAttrFolder = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
// Sizes and offsets are 32-bit fields and the entry count is a 16-bit one, so these are the
// largest values an archive written here can state.
constexpr int64_t kMax32 = 0xFFFFFFFF;
constexpr int32_t kMaxEntries = 0xFFFF;

constexpr const char* kNotValidText = "File is not a valid ZIP file";
constexpr const char* kUnknownZipText = "Unknown zip file";
constexpr const char* kNotOpenText = "ZIP file is not open";
constexpr const char* kActiveZipText = "There is an active zip";
constexpr const char* kTooManyText = "Too many entries in ZIP file";
constexpr const char* kTooLargeText = "ZIP file too large";
constexpr const char* kTruncatedText = "ZIP entry \"%s\" is truncated";
constexpr const char* kInflateLimitText = "ZIP entry \"%s\" would inflate past the allowed size";
constexpr const char* kCorruptText = "ZIP entry \"%s\" is damaged";

// Reads exactly ACount bytes at APos; false when the stream has fewer.
bool ReadAt(TStream& AStream, int64_t APos, void* ABuffer, int64_t ACount) {
  AStream.SetPosition(APos);
  auto* out = static_cast<uint8_t*>(ABuffer);
  int64_t done = 0;
  // A stream may hand over fewer bytes than asked for, so reading goes on until the count is full
  // or nothing more comes.
  while (done < ACount) {
    const int64_t n = AStream.Read(out + done, ACount - done);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

bool ReadBytesAt(TStream& AStream, int64_t APos, int64_t ACount, std::string& ABytes) {
  // The string is made at full size before reading, so callers bound ACount first. A count of zero
  // succeeds without touching the stream, which covers absent names, extra fields and comments.
  ABytes.assign(static_cast<size_t>(ACount), '\0');
  return ACount == 0 || ReadAt(AStream, APos, ABytes.data(), ACount);
}

[[noreturn]] void RaiseWithName(const char* AFormat, std::u16string_view AName) {
  // The format is converted first and the name put in as UTF-16, so a name with characters outside
  // ASCII appears whole in the message.
  std::u16string text = Utf8ToUtf16(AFormat);
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, AName);
  throw EXLSException(std::move(text));
}

// DOS date and time: time in the low 16 bits (seconds / 2, minutes, hours),
// date in the high 16 bits (day, month, years since 1980).
bool DosToDateTime(uint32_t ADos, TDateTime& AValue) {
  using namespace std::chrono;
  // For example, the date half 0x5821 splits into year 44, month 1 and day 1, which is 2024-01-01.
  const uint32_t time = ADos & 0xFFFF, date = ADos >> 16;
  const year_month_day ymd{year{1980 + static_cast<int>(date >> 9)}, month{(date >> 5) & 15}, day{date & 31}};
  const uint32_t hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  // The bit fields can hold more than a calendar or clock allows: month 0, day 0, or 31 * 2 = 62
  // seconds. AValue is left alone then, and the callers put the current time in its place.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return false;
  const double days = static_cast<double>(sys_days{ymd}.time_since_epoch().count()) + kUnixEpochDateTime;
  AValue = days + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return true;
}

uint32_t DateTimeToDos(TDateTime AValue) {
  using namespace std::chrono;
  // Rounding to whole seconds comes before the split into day and time, so a moment just short of
  // midnight moves to the next day instead of giving an hour of 24.
  const auto seconds = static_cast<int64_t>(std::llround(AValue * 86400.0));
  int64_t dayCount = seconds / 86400, secOfDay = seconds % 86400;
  // Division rounds towards zero, so times before day 0 need the remainder brought back into
  // range: -1 second becomes day -1 with 86399 seconds.
  if (secOfDay < 0) {
    secOfDay += 86400;
    --dayCount;
  }
  const year_month_day ymd{sys_days{days{dayCount - static_cast<int64_t>(kUnixEpochDateTime)}}};
  const int y = static_cast<int>(ymd.year());
  // The year has seven bits counted from 1980, which covers 1980 to 2107. Years outside are held
  // at the nearest end rather than spilling into other bits.
  if (y < 1980) return (1u << 21 | 1u << 16);                              // 1980-01-01 00:00:00
  if (y > 2107) return (127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u);  // the last DOS moment
  const auto date = static_cast<uint32_t>((y - 1980) << 9 | static_cast<unsigned>(ymd.month()) << 5 |
                                          static_cast<unsigned>(ymd.day()));
  // Seconds are stored halved, so an odd second is rounded down: 59 is stored as 29 and read back
  // as 58.
  const auto time = static_cast<uint32_t>(secOfDay / 3600 << 11 | (secOfDay / 60 % 60) << 5 | (secOfDay % 60) / 2);
  return date << 16 | time;
}

// For deflated data, bits 1 and 2 of the flags tell how hard the writer compressed. They are
// informative only: reading does not depend on them. Stored entries give ctUnknown.
TZipCompressionType CompressionTypeOf(const TCentralDirectoryFile& ARecord) {
  if (ARecord.CompressionMethod != 8 && ARecord.CompressionMethod != 9) return ctUnknown;
  switch ((ARecord.GeneralPurposeBitFlag >> 1) & 3) {
    case 0: return ctNormal;
    case 1: return ctMaximum;
    case 2: return ctFast;
    default: return ctSuperFast;
  }
}

// The fixed fields of the headers, in their order in the archive; each is
// stored little-endian right after the one before it.
constexpr auto kLocalFields = std::make_tuple(
    &TLocalFile::LocalFileHeaderSignature, &TLocalFile::VersionNeededToExtract, &TLocalFile::GeneralPurposeBitFlag,
    &TLocalFile::CompressionMethod, &TLocalFile::LastModFileTimeDate, &TLocalFile::Crc32,
    &TLocalFile::CompressedSize, &TLocalFile::UncompressedSize, &TLocalFile::FilenameLength,
    &TLocalFile::ExtraFieldLength);

// Nine 16-bit and seven 32-bit fields make the 46 bytes of kCentralSize. Order and width are the
// archive format itself, so moving a field here changes what is read and written.
constexpr auto kCentralFields = std::make_tuple(
    &TCentralDirectoryFile::CentralFileHeaderSignature, &TCentralDirectoryFile::VersionMadeBy,
    &TCentralDirectoryFile::VersionNeededToExtract, &TCentralDirectoryFile::GeneralPurposeBitFlag,
    &TCentralDirectoryFile::CompressionMethod, &TCentralDirectoryFile::LastModFileTimeDate,
    &TCentralDirectoryFile::Crc32, &TCentralDirectoryFile::CompressedSize, &TCentralDirectoryFile::UncompressedSize,
    &TCentralDirectoryFile::FilenameLength, &TCentralDirectoryFile::ExtraFieldLength,
    &TCentralDirectoryFile::FileCommentLength, &TCentralDirectoryFile::DiskNumberStart,
    &TCentralDirectoryFile::InternalFileAttributes, &TCentralDirectoryFile::ExternalFileAttributes,
    &TCentralDirectoryFile::RelativeOffsetOfLocalHeader);

constexpr auto kEndFields = std::make_tuple(
    &TEndOfCentralDir::EndOfCentralDirSignature, &TEndOfCentralDir::NumberOfThisDisk,
    &TEndOfCentralDir::NumberOfTheDiskWithTheStart, &TEndOfCentralDir::TotalNumberOfEntriesOnThisDisk,
    &TEndOfCentralDir::TotalNumberOfEntries, &TEndOfCentralDir::SizeOfTheCentralDirectory,
    &TEndOfCentralDir::OffsetOfStartOfCentralDirectory, &TEndOfCentralDir::ZipfileCommentLength);

// The argument only selects the list for its type; its contents are not looked at.
constexpr const auto& FieldsOf(const TLocalFile&) { return kLocalFields; }
constexpr const auto& FieldsOf(const TCentralDirectoryFile&) { return kCentralFields; }
constexpr const auto& FieldsOf(const TEndOfCentralDir&) { return kEndFields; }

// Walks the field list from first to last, moving P on by the width of each member. The width
// comes from the member's type, two bytes or else four, so a header member must have the size it
// has in the archive. Padding in the struct does no harm, as fields are loaded one by one. There
// is no bounds check: P must point to a complete fixed record.
template <typename T>
void ParseFixed(const uint8_t* P, T& AHeader) {
  std::apply(
      [&](auto... AField) {
        const auto get = [&P](auto& AValue) {
          if constexpr (sizeof(AValue) == 2) {
            AValue = LoadLE16(P);
          } else {
            AValue = LoadLE32(P);
          }
          P += sizeof(AValue);
        };
        (get(AHeader.*AField), ...);
      },
      FieldsOf(AHeader));
}

// The reverse of ParseFixed over the same lists. Only the fixed fields are written; callers add
// the name, extra field and comment themselves.
template <typename T>
void FormatFixed(const T& AHeader, uint8_t* P) {
  std::apply(
      [&](auto... AField) {
        const auto put = [&P](const auto& AValue) {
          if constexpr (sizeof(AValue) == 2) {
            StoreLE16(P, AValue);
          } else {
            StoreLE32(P, AValue);
          }
          P += sizeof(AValue);
        };
        (put(AHeader.*AField), ...);
      },
      FieldsOf(AHeader));
}

}  // namespace

// ---------------------------------------------------------------------------
// TXLSZipFile

TXLSZipFile::TXLSZipFile(TXLSZipArchive& AParent) : FParent(&AParent) {}

TXLSZipFile::~TXLSZipFile() { Close(); }

// Bit 11 of the flags marks the raw name as UTF-8; without it the bytes are taken as Windows-1252.
// The raw bytes stay in the record, and the text is made anew at each call.
std::u16string TXLSZipFile::Name() const {
  const std::string& raw = FCentralDirectoryFile.FileName;
  if (FCentralDirectoryFile.GeneralPurposeBitFlag & kFlagUtf8) return Utf8ToUtf16(raw);
  return CodePageToUtf16(kCodePageWindows1252, raw);
}

void TXLSZipFile::Raise(const char* AFormat) const { RaiseWithName(AFormat, Name()); }

// Starts the entry at its first byte, also when it was partly read. An encrypted entry or one with
// another compression method is left closed without an error here; the following Read or Seek then
// raises that the file is not open.
void TXLSZipFile::OpenRead() {
  Close();
  const uint16_t method = FCentralDirectoryFile.CompressionMethod;
  if (FIsEncrypted || (method != kMethodStored && method != kMethodDeflated)) return;
  if (FDamage) Raise(FDamage);
  // Stored data is its own content, and Read measures it by the uncompressed size, so both sizes
  // must agree before a byte is handed out.
  if (method == kMethodStored && CompressedSize() != UncompressedSize())
    Raise("ZIP entry \"%s\" is damaged: its sizes differ");
  // The stated sizes are judged before any inflating starts. Read then holds the data to the
  // stated size, so the two checks together bound the output.
  if (method == kMethodDeflated && UncompressedSize() > InflateLimit(CompressedSize()))
    Raise(kInflateLimitText);
  TStream& stream = *FParent->FStream;
  stream.SetPosition(FLocalFile.CompressedDataPos);
  if (method == kMethodDeflated) FDStream = TDecompressionStream::CreateZip(stream, CompressedSize());
  FOpen = true;
  // Position, CRC and the verified mark start over together, so each pass through the entry is
  // checked from its beginning.
  FVerified = false;
  FPos = 0;
  FCrc = 0;
}

void TXLSZipFile::Close() noexcept {
  FDStream.reset();
  FOpen = false;
}

void TXLSZipFile::Verify() {
  // Data that goes on past the stated size is as wrong as data that stops
  // short of it. A failure is raised again by every later read.
  uint8_t extra = 0;
  if (FDStream && !FDStream->StreamEnded() && FDStream->ReadZip(&extra, 1) > 0)
    Raise("ZIP entry \"%s\" is longer than its stated size");
  if (FCrc != FCentralDirectoryFile.Crc32) Raise("CRC error in ZIP entry \"%s\"");
  // Set only after both checks have passed, so a failed entry stays unverified and a later read at
  // its end comes back here.
  FVerified = true;
}

int64_t TXLSZipFile::Read(void* ABuffer, int64_t ACount) {
  if (!FOpen) throw EXLSException(kNotOpenText);
  const int64_t left = UncompressedSize() - FPos;
  if (ACount <= 0 || left <= 0) {
    // An empty entry has nothing left from the start, so this is where it gets its check.
    if (left <= 0 && !FVerified) Verify();
    return 0;
  }
  int64_t got = 0;
  if (!FDStream) {
    const int64_t want = std::min(ACount, left);
    TStream& stream = *FParent->FStream;
    // The archive's stream is shared, and another entry may have moved it since the last call, so
    // the place is set for every stored read.
    stream.SetPosition(FLocalFile.CompressedDataPos + FPos);
    got = std::max<int64_t>(stream.Read(ABuffer, want), 0);
    if (got < want) Raise(kTruncatedText);
  } else {
    // One byte beyond the stated size shows an entry that inflates to more.
    const int64_t want = std::min(ACount, left + 1);
    // With 10 bytes left and room for 4096, 11 are asked for: 11 received means too long, 10 is
    // right and 9 is truncated. The request never exceeds ACount, so the extra byte fits in the
    // caller's buffer.
    got = FDStream->ReadZip(ABuffer, want);
    if (got > left) Raise("ZIP entry \"%s\" is longer than its stated size");
    if (got < std::min(ACount, left)) Raise(kTruncatedText);
  }
  // The CRC runs on from one call to the next, which is correct only because bytes are always
  // delivered in order from the start; Seek keeps to this by reading instead of jumping.
  FCrc = static_cast<uint32_t>(crc32_z(FCrc, static_cast<const Bytef*>(ABuffer), static_cast<size_t>(got)));
  FPos += got;
  // Checked together with the last byte, so a caller that stops after exactly the stated size
  // still learns of a wrong CRC.
  if (FPos == UncompressedSize()) Verify();
  return got;
}

int64_t TXLSZipFile::Write(const void*, int64_t) { throw EXLSException("Not implemented, write"); }

void TXLSZipFile::SetSize(int64_t) { throw EXLSException("Not implemented, write"); }

// Moves by reading: forward by discarding bytes, backward by opening the entry again. From
// position 100 to 40, it restarts and reads 40 bytes. The cost therefore grows with the distance,
// and seeking to the end reads all the rest and runs its checks.
int64_t TXLSZipFile::Seek(int64_t AOffset, TSeekOrigin AOrigin) {
  if (!FOpen) throw EXLSException(kNotOpenText);
  int64_t base = 0;
  switch (AOrigin) {
    case soBeginning: base = 0; break;
    case soCurrent: base = FPos; break;
    case soEnd: base = UncompressedSize(); break;
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, AOffset, &target) || target < 0)
    throw EStreamError("Stream seek error: position out of range");
  if (target < FPos) OpenRead();
  std::vector<uint8_t> scratch(8192);
  while (FPos < target) {
    // A target past the end is no error: Read gives 0 there and the position returned is the end
    // of the entry.
    if (Read(scratch.data(), std::min<int64_t>(target - FPos, 8192)) <= 0) break;
  }
  return FPos;
}

// Copies the whole entry from its start, whatever was read before, and leaves it closed on success
// and failure alike. An entry that OpenRead leaves closed raises at the first Read.
void TXLSZipFile::SaveToStream(TStream& AStream) {
  OpenRead();
  const auto close = OnScopeExit([this] { Close(); });
  std::vector<uint8_t> block(4095);
  int64_t left = UncompressedSize();
  while (left > 0) {
    const int64_t n = Read(block.data(), std::min<int64_t>(left, 4095));
    if (n <= 0) Raise(kTruncatedText);
    AStream.WriteBuffer(block.data(), n);
    left -= n;
  }
  Read(block.data(), 0);  // checks an empty entry too
}

// ---------------------------------------------------------------------------
// TXLSZipArchive

TXLSZipArchive::TXLSZipArchive() : FEntriesToken(std::make_shared<int>(0)) {}

TXLSZipArchive::~TXLSZipArchive() { Reset(); }

// Returns the archive to its closed state without writing anything. The compressors go before the
// owned stream, because they were made to write to it. The deflate level and the relative path
// setting are not touched and hold for the next archive.
void TXLSZipArchive::Reset() noexcept {
  FCurrStream.reset();
  FEntryZip.reset();
  FCurrZip.reset();
  FItems.clear();
  FIndex.clear();
  FEntriesToken = std::make_shared<int>(0);
  FOwnedStream.reset();
  FStream = nullptr;
  FFileName.clear();
  FOpenMode = xzomClosed;
  FEndOfCentralDir = TEndOfCentralDir();
  FEndOfCentralDirPos = 0;
  FCurrStreamStart = 0;
}

TXLSZipFile& TXLSZipArchive::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return *FItems[static_cast<size_t>(AIndex)];
}

// Names are compared without regard to ASCII case, so "XL/Workbook.xml" finds "xl/workbook.xml".
// The answer is -1 when there is none.
int32_t TXLSZipArchive::Find(std::u16string_view AFilename) const {
  const auto it = FIndex.find(AsciiLowerCase(AFilename));
  return it == FIndex.end() ? -1 : it->second;
}

void TXLSZipArchive::AppendEntry(std::unique_ptr<TXLSZipFile> AEntry) {
  // The number is taken before the entry is added, so Count() is its index. When an archive being
  // read repeats a name, emplace keeps the first: Find gives that one, and the later entry is
  // reachable by index only.
  FIndex.emplace(AsciiLowerCase(AEntry->Name()), Count());
  FItems.push_back(std::move(AEntry));
}

// Finishes an archive being written by putting the directory behind the last entry, then resets.
// The destructor only resets, so without a call of Close, direct or through a new OpenRead or
// OpenWrite, no directory is written.
void TXLSZipArchive::Close() {
  if (FOpenMode == xzomWrite) {
    if (FCurrZip) throw EXLSException(kActiveZipText);
    const int64_t start = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
    FStream->SetPosition(start);
    uint8_t record[kCentralSize];
    for (const auto& entry : FItems) {
      const TCentralDirectoryFile& c = entry->FCentralDirectoryFile;
      FormatFixed(c, record);
      FStream->WriteBuffer(record, kCentralSize);
      FStream->WriteBytes(c.FileName);
      FStream->WriteBytes(c.ExtraField);
      FStream->WriteBytes(c.FileComment);
    }
    const int64_t end = FStream->Position();
    if (end > kMax32) throw EXLSException(kTooLargeText);
    FEndOfCentralDirPos = end;
    FEndOfCentralDir.SizeOfTheCentralDirectory = static_cast<uint32_t>(end - start);
    uint8_t endRecord[kEndSize];
    FormatFixed(FEndOfCentralDir, endRecord);
    FStream->WriteBuffer(endRecord, kEndSize);
    // An archive opened by file name was built in a memory stream, which makes the cast valid. The
    // named file is first touched here, so an error while adding entries leaves it as it was.
    if (!FFileName.empty()) AtomicSaveFile(FFileName, static_cast<TMemoryStream&>(*FOwnedStream).Bytes());
  }
  Reset();
}

// --- writing ---------------------------------------------------------------

void TXLSZipArchive::OpenWrite(const std::u16string& AFilename) {
  // Finishes an archive still open and clears the end record, whose zero offset is where the first
  // entry will go.
  Close();
  auto memory = std::make_unique<TMemoryStream>();
  FStream = memory.get();
  FOwnedStream = std::move(memory);
  FFileName = PathFromText(AFilename);
  FOpenMode = xzomWrite;
  FEndOfCentralDir.EndOfCentralDirSignature = kEndSignature;
}

void TXLSZipArchive::OpenWrite(TStream& AStream) {
  Close();
  // Offsets count from the stream's start, and nothing of an earlier content
  // may be left behind the directory.
  if (AStream.Size() > 0) AStream.SetSize(0);
  AStream.SetPosition(0);
  FStream = &AStream;
  FOpenMode = xzomWrite;
  FEndOfCentralDir.EndOfCentralDirSignature = kEndSignature;
}

// Without relative paths "C:\dir\a.xml" becomes "a.xml"; only '\' and ':' count as separators
// there, so "xl/workbook.xml" stays whole. With them the first name becomes "dir/a.xml".
std::u16string TXLSZipArchive::NormalizeName(const std::u16string& AFilename) const {
  std::u16string name = AFilename;
  if (!FStoreRelativePath) {
    const size_t at = name.find_last_of(u"\\:");
    if (at != std::u16string::npos) name.erase(0, at + 1);
  }
  std::replace(name.begin(), name.end(), u'\\', u'/');
  if (const size_t at = name.find(u":/"); at != std::u16string::npos) name.erase(0, at + 2);
  // A server and share prefix. Only at the start: a doubled "/" inside a
  // name is part of the name, not a prefix to throw away with the folders
  // in front of it.
  if (name.starts_with(u"//")) {
    // For example, "//srv/share/a.xml" loses the two slashes, then "srv/", then "share/", which
    // leaves "a.xml".
    name.erase(0, 2);
    for (int i = 0; i < 2; ++i)
      if (const size_t at = name.find(u'/'); at != std::u16string::npos) name.erase(0, at + 1);
  }
  return name;
}

// Takes the normalized name, since that is the form the index holds. It runs before NewEntry
// writes a byte, so a refused entry leaves the archive unchanged.
void TXLSZipArchive::CheckWriteMode(const std::u16string& AName) {
  if (FOpenMode != xzomWrite) throw EXLSException(kNotOpenText);
  if (FCurrZip) throw EXLSException(kActiveZipText);
  if (Find(AName) >= 0) RaiseWithName("Duplicate file \"%s\" in Zip", AName);
  if (Count() >= kMaxEntries) throw EXLSException(kTooManyText);
}

// Writes the local header with sizes and CRC still zero and leaves the stream where the data
// begins. The entry is not listed yet and the archive's end offset does not move; FinishEntry does
// both once the data is written.
std::unique_ptr<TXLSZipFile> TXLSZipArchive::NewEntry(const std::u16string& AName, uint16_t AMethod) {
  auto entry = std::make_unique<TXLSZipFile>(*this);
  const std::string raw = Utf16ToUtf8(AName);
  if (raw.size() > 0xFFFF) RaiseWithName("ZIP entry name too long: \"%s\"", AName);
  const int64_t offset = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  const TDateTime now = NowLocal();
  const uint32_t dos = DateTimeToDos(now);

  TLocalFile& h = entry->FLocalFile;
  h.LocalFileHeaderSignature = kLocalSignature;
  h.VersionNeededToExtract = 20;
  h.GeneralPurposeBitFlag = kFlagUtf8;
  h.CompressionMethod = AMethod;
  h.LastModFileTimeDate = dos;
  h.FilenameLength = static_cast<uint16_t>(raw.size());
  h.FileName = raw;
  // No extra field is written, so data follows the name at once: for "xl/workbook.xml" (15 bytes)
  // at offset 0 it starts at 0 + 30 + 15 = 45.
  h.CompressedDataPos = offset + kLocalSize + static_cast<int64_t>(raw.size());

  TCentralDirectoryFile& c = entry->FCentralDirectoryFile;
  c.CentralFileHeaderSignature = kCentralSignature;
  c.VersionMadeBy = 20;
  c.VersionNeededToExtract = 20;
  c.GeneralPurposeBitFlag = kFlagUtf8;
  c.CompressionMethod = AMethod;
  c.LastModFileTimeDate = dos;
  c.FilenameLength = h.FilenameLength;
  c.ExternalFileAttributes = kAttrArchive;
  // The offset fits 32 bits because FinishEntry refuses an entry that ends beyond that.
  c.RelativeOffsetOfLocalHeader = static_cast<uint32_t>(offset);
  c.FileName = raw;

  entry->FDate = now;
  entry->FCompressionType = CompressionTypeOf(c);

  uint8_t record[kLocalSize];
  FormatFixed(h, record);
  FStream->SetPosition(offset);
  FStream->WriteBuffer(record, kLocalSize);
  FStream->WriteBytes(raw);
  return entry;
}

void TXLSZipArchive::FinishEntry(std::unique_ptr<TXLSZipFile> AEntry, int64_t AUncompressed, int64_t ACompressed,
                                 uint32_t ACrc) {
  TLocalFile& h = AEntry->FLocalFile;
  const int64_t end = h.CompressedDataPos + ACompressed;
  // Both limits are tested before the narrowing below, while the counts are still 64 bits wide.
  if (AUncompressed > kMax32 || end > kMax32) throw EXLSException(kTooLargeText);
  TCentralDirectoryFile& c = AEntry->FCentralDirectoryFile;
  h.Crc32 = c.Crc32 = ACrc;
  h.CompressedSize = c.CompressedSize = static_cast<uint32_t>(ACompressed);
  h.UncompressedSize = c.UncompressedSize = static_cast<uint32_t>(AUncompressed);
  // An empty stored entry already has the right header, all three values being zero, so the second
  // write is spared.
  if (ACompressed > 0 || AUncompressed > 0 || ACrc != 0) {
    uint8_t record[kLocalSize];
    FormatFixed(h, record);
    FStream->SetPosition(c.RelativeOffsetOfLocalHeader);
    FStream->WriteBuffer(record, kLocalSize);
  }
  // Back behind the data after the header was rewritten; the new end is where the next entry, or
  // the directory, starts. With data from 45 and 100 compressed bytes that is 145.
  FStream->SetPosition(end);
  FEndOfCentralDir.OffsetOfStartOfCentralDirectory = static_cast<uint32_t>(end);
  FEndOfCentralDirPos = end;
  FEndOfCentralDir.SizeOfTheCentralDirectory = 0;
  ++FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk;
  ++FEndOfCentralDir.TotalNumberOfEntries;
  AppendEntry(std::move(AEntry));
}

void TXLSZipArchive::SetDeflateLevel(int32_t AValue) {
  CheckDeflateLevel(AValue);
  if (AValue == FDeflateLevel) return;
  FDeflateLevel = AValue;
  // The compressor kept for AddStream carries the old level, so it is dropped. A stream already
  // handed out by CreateStream is left as it is.
  FEntryZip.reset();  // made again at the new level
}

void TXLSZipArchive::AddStream(const std::u16string& AFilename, TStream& AStream) {
  const std::u16string name = NormalizeName(AFilename);
  CheckWriteMode(name);
  // Only what lies between the stream's current position and its end is added, so the caller must
  // place the stream first. When nothing is left, the entry is stored and no compressor is used.
  const int64_t size = AStream.Size() - AStream.Position();
  auto entry = NewEntry(name, size > 0 ? kMethodDeflated : kMethodStored);
  int64_t uncompressed = 0, compressed = 0;
  uint32_t crc = 0;
  if (size > 0) {
    const int64_t start = FStream->Position();
    // One compressor serves every entry added whole.
    if (FEntryZip)
      FEntryZip->Restart(*FStream);
    else
      FEntryZip = std::make_unique<TCompressionStream>(FDeflateLevel, *FStream, true);
    TCompressionStream& zip = *FEntryZip;
    zip.WriteStream(AStream);
    // Finishing comes before the position is read: the compressed size is the distance the
    // archive's stream has moved, which must include the last bytes the compressor held back.
    zip.Finish();
    crc = zip.CRC32Val();
    uncompressed = zip.UncompressedSize();
    compressed = FStream->Position() - start;
  }
  FinishEntry(std::move(entry), uncompressed, compressed, crc);
}

// The archive owns the returned stream. Until it is given to CloseStream no other entry can be
// started, and Close refuses to finish the archive.
TCompressionStream* TXLSZipArchive::CreateStream(const std::u16string& AFilename) {
  const std::u16string name = NormalizeName(AFilename);
  CheckWriteMode(name);
  FCurrZip = NewEntry(name, kMethodDeflated);
  FCurrStreamStart = FStream->Position();
  FCurrStream = std::make_unique<TCompressionStream>(FDeflateLevel, *FStream, true);
  return FCurrStream.get();
}

// Accepts only the pointer that CreateStream returned last. The uncompressed size and CRC are
// taken before the compressor is destroyed, the compressed size after Finish has written its last
// bytes.
void TXLSZipArchive::CloseStream(TStream* AStream) {
  if (!FCurrZip || AStream == nullptr || AStream != FCurrStream.get())
    throw EXLSException("The stream is not the active zip stream");
  FCurrStream->Flush();
  const int64_t uncompressed = FCurrStream->UncompressedSize();
  const uint32_t crc = FCurrStream->CRC32Val();
  FCurrStream->Finish();
  FCurrStream.reset();
  const int64_t compressed = FStream->Position() - FCurrStreamStart;
  // Moving FCurrZip out empties it, which lets the next entry start.
  FinishEntry(std::move(FCurrZip), uncompressed, compressed, crc);
}

// --- reading ---------------------------------------------------------------

void TXLSZipArchive::OpenRead(const std::u16string& AFilename) {
  Close();
  // The file stays open as long as the archive does, because entries fetch their data from it only
  // when they are read.
  FOwnedStream = std::make_unique<TFileStream>(PathFromText(AFilename), fmOpenRead);
  FStream = FOwnedStream.get();
  FOpenMode = xzomRead;
  ReadArchive();
}

void TXLSZipArchive::OpenRead(TStream& AStream) {
  Close();
  FStream = &AStream;
  FOpenMode = xzomRead;
  ReadArchive();
}

void TXLSZipArchive::ReadArchive() {
  // The headers are walked only when there is no end record at all. A directory that is found but
  // proves wrong raises an error and is not rebuilt.
  if (FindEndOfCentralDir()) {
    ReadCentralDirectory();
    ReadLocalHeaders();
  } else {
    RebuildFromLocalHeaders();
  }
}

bool TXLSZipArchive::FindEndOfCentralDir() {
  const int64_t size = FStream->Size();
  if (size < kEndSize) return false;
  // Every pass looks at no more than the last 66,582 bytes: read them once.
  const int64_t tailStart = std::max<int64_t>(0, size - (1046 + 65536));
  std::string tail;
  if (!ReadBytesAt(*FStream, tailStart, size - tailStart, tail)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());
  auto at = [&](int64_t APos) { return bytes + (APos - tailStart); };
  // Searches backwards from AStart over at most AWindow bytes for the signature "PK" 5 6 and gives
  // its position, or -1. Every start used lies at least 22 bytes before the end, so the four bytes
  // looked at are always in the buffer.
  auto pass = [&](int64_t AWindow, int64_t AStart) -> int64_t {
    for (int64_t p = AStart; p >= 0 && AStart - p <= AWindow;) {
      const uint8_t* b = at(p);
      if (b[0] == 'P' && b[1] == 'K') {
        if (b[2] == 5 && b[3] == 6) return p;
        p -= 4;  // no signature can begin in the three bytes before "PK"
      } else {
        --p;
      }
    }
    return -1;
  };
  // The windows widen because an archive comment may follow the record. In an archive of 100,000
  // bytes the passes start at 99,978, 99,722 and 98,954, and the last reaches back to 33,418. The
  // record nearest the end is found first.
  int64_t found = pass(std::min<int64_t>(256, size), size - 22);
  if (found < 0 && size >= 1024) found = pass(1024, size - 278);
  if (found < 0 && size >= 65536) found = pass(65536, size - 1046);
  if (found < 0) return false;
  ParseFixed(at(found), FEndOfCentralDir);
  FEndOfCentralDirPos = found;
  return true;
}

void TXLSZipArchive::ReadCentralDirectory() {
  // The directory must end before its end record. Positions are 64 bits wide, so adding 32-bit and
  // 16-bit fields read from the archive cannot overflow.
  const int64_t limit = FEndOfCentralDirPos;
  int64_t pos = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  const int32_t count = FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk;
  // Each record needs 46 bytes: a count the directory cannot hold is refused
  // before anything is made.
  if (pos > limit || static_cast<int64_t>(count) * kCentralSize > limit - pos) throw EXLSException(kNotValidText);
  FItems.reserve(static_cast<size_t>(count));
  uint8_t record[kCentralSize];
  for (int32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<TXLSZipFile>(*this);
    TCentralDirectoryFile& c = entry->FCentralDirectoryFile;
    // The check on the count covered only the fixed parts. Names, extra fields and comments use up
    // room too, so each record is tested again.
    if (pos + kCentralSize > limit || !ReadAt(*FStream, pos, record, kCentralSize)) throw EXLSException(kNotValidText);
    ParseFixed(record, c);
    if (c.CentralFileHeaderSignature != kCentralSignature) throw EXLSException(kNotValidText);
    pos += kCentralSize;
    const int64_t varSize = int64_t(c.FilenameLength) + c.ExtraFieldLength + c.FileCommentLength;
    if (pos + varSize > limit || !ReadBytesAt(*FStream, pos, c.FilenameLength, c.FileName) ||
        !ReadBytesAt(*FStream, pos + c.FilenameLength, c.ExtraFieldLength, c.ExtraField) ||
        !ReadBytesAt(*FStream, pos + c.FilenameLength + c.ExtraFieldLength, c.FileCommentLength, c.FileComment))
      throw EXLSException(kNotValidText);
    pos += varSize;
    // An impossible date does not make the archive unreadable; the entry takes the current time.
    if (!DosToDateTime(c.LastModFileTimeDate, entry->FDate)) entry->FDate = NowLocal();
    entry->FIsEncrypted = (c.GeneralPurposeBitFlag & kFlagEncrypted) != 0;
    entry->FIsFolder = (c.ExternalFileAttributes & kAttrFolder) != 0;
    entry->FCompressionType = CompressionTypeOf(c);
    AppendEntry(std::move(entry));
  }
}

// Reads one local header with its name and extra field, all of which must end by ALimit. False
// means that no complete header stands at APos; AHeader may be partly filled then.
bool TXLSZipArchive::ReadLocalHeader(int64_t APos, int64_t ALimit, TLocalFile& AHeader) {
  uint8_t record[kLocalSize];
  if (APos + kLocalSize > ALimit || !ReadAt(*FStream, APos, record, kLocalSize)) return false;
  ParseFixed(record, AHeader);
  if (AHeader.LocalFileHeaderSignature != kLocalSignature) return false;
  const int64_t namePos = APos + kLocalSize;
  if (namePos + AHeader.FilenameLength + AHeader.ExtraFieldLength > ALimit ||
      !ReadBytesAt(*FStream, namePos, AHeader.FilenameLength, AHeader.FileName) ||
      !ReadBytesAt(*FStream, namePos + AHeader.FilenameLength, AHeader.ExtraFieldLength, AHeader.ExtraField))
    return false;
  // Computed from the lengths in the local header itself, as the extra field there may differ in
  // length from the one in the directory.
  AHeader.CompressedDataPos = namePos + AHeader.FilenameLength + AHeader.ExtraFieldLength;
  return true;
}

void TXLSZipArchive::ReadLocalHeaders() {
  // Local headers and data lie before the central directory.
  const int64_t limit = FEndOfCentralDir.OffsetOfStartOfCentralDirectory;
  std::vector<std::pair<int64_t, int64_t>> spans;
  spans.reserve(FItems.size());
  for (const auto& entry : FItems) {
    const int64_t offset = entry->FCentralDirectoryFile.RelativeOffsetOfLocalHeader;
    if (!ReadLocalHeader(offset, limit, entry->FLocalFile)) throw EXLSException(kUnknownZipText);
    const int64_t dataEnd = entry->FLocalFile.CompressedDataPos + entry->CompressedSize();
    if (dataEnd > limit) RaiseWithName("Invalid size or offset of ZIP entry \"%s\"", entry->Name());
    spans.emplace_back(offset, dataEnd);
  }
  // Entries that share bytes (several directory records on one local header,
  // or data running into the next entry) are refused: that is how small
  // archives are made to expand to enormous sizes.
  std::sort(spans.begin(), spans.end());
  // After sorting by start, comparing neighbours is enough. Ends are exclusive: (0, 145) and (145,
  // 300) pass, (0, 145) and (100, 300) are refused.
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i - 1].second > spans[i].first) throw EXLSException("Overlapping entries in ZIP file");
}

// Finds the end of a deflated entry of unknown size by inflating it and discarding the output. On
// success it answers nullptr and puts the measured sizes and CRC into the directory record;
// otherwise it answers the damage text and leaves the record alone.
const char* TXLSZipArchive::WalkDeflated(TXLSZipFile& AEntry, int64_t& ABudget, int64_t& ADataEnd) {
  const int64_t start = AEntry.FLocalFile.CompressedDataPos;
  FStream->SetPosition(start);
  auto inflater = TDecompressionStream::CreateZip(*FStream, FStream->Size() - start);
  std::vector<uint8_t> block(TCustomZlibStream::kBufferSize);
  uint32_t crc = 0;
  int64_t total = 0;
  try {
    for (;;) {
      const int64_t n = inflater->ReadZip(block.data(), static_cast<int64_t>(block.size()));
      if (n <= 0) break;
      crc = static_cast<uint32_t>(crc32_z(crc, block.data(), static_cast<size_t>(n)));
      total += n;
      // Tested after every block, so an entry that expands too far is stopped within one block of
      // the limit instead of being inflated to its end.
      if (total > InflateLimit(inflater->TotalIn()) || total > ABudget) return kInflateLimitText;
    }
  } catch (const EZlibError&) {
    return kCorruptText;  // where the entry ends cannot be known
  }
  if (!inflater->StreamEnded()) return kTruncatedText;
  if (total > kMax32 || inflater->TotalIn() > kMax32) return kInflateLimitText;
  ABudget -= total;
  TCentralDirectoryFile& c = AEntry.FCentralDirectoryFile;
  // The count of bytes the inflater used up, not of those it may have read ahead, gives the place
  // where the data ends.
  c.CompressedSize = static_cast<uint32_t>(inflater->TotalIn());
  c.UncompressedSize = static_cast<uint32_t>(total);
  c.Crc32 = crc;
  ADataEnd = start + inflater->TotalIn();
  return nullptr;
}

bool TXLSZipArchive::WalkStored(TXLSZipFile& AEntry, int64_t& ADataEnd) {
  // Stored data has no end mark of its own: look for the descriptor that
  // follows it, one whose sizes equal the distance covered and whose CRC
  // matches the bytes before it.
  const int64_t start = AEntry.FLocalFile.CompressedDataPos;
  const int64_t size = FStream->Size();
  // A descriptor with signature has 16 bytes, so chunks share 15: one that is cut off at the end
  // of a chunk stands whole in the next. A full chunk tests offsets 0 to 65535 and the next begins
  // at 65536, so no place is missed or tested twice.
  constexpr int64_t kChunk = 65536, kOverlap = 15;
  std::vector<uint8_t> chunk;
  uint32_t crc = 0;
  int64_t crcPos = start;
  for (int64_t chunkStart = start; chunkStart + 16 <= size;) {
    const int64_t length = std::min(kChunk + kOverlap, size - chunkStart);
    chunk.resize(static_cast<size_t>(length));
    if (!ReadAt(*FStream, chunkStart, chunk.data(), length)) return false;
    for (int64_t i = 0; i + 16 <= length; ++i) {
      const uint8_t* b = chunk.data() + i;
      if (LoadLE32(b) != kDescriptorSignature) continue;
      const int64_t p = chunkStart + i, distance = p - start;
      // The sizes are compared first because that costs little; the CRC is computed only for a
      // place where both match the distance from the start.
      if (distance > kMax32 || LoadLE32(b + 8) != distance || LoadLE32(b + 12) != distance) continue;
      crc = static_cast<uint32_t>(crc32_z(crc, chunk.data() + (crcPos - chunkStart), static_cast<size_t>(p - crcPos)));
      // Moved on even when the CRC then differs, so each byte enters the running CRC once, however
      // many candidates turn up.
      crcPos = p;
      if (crc != LoadLE32(b + 4)) continue;
      TCentralDirectoryFile& c = AEntry.FCentralDirectoryFile;
      c.Crc32 = crc;
      c.CompressedSize = c.UncompressedSize = static_cast<uint32_t>(distance);
      ADataEnd = p;
      return true;
    }
    if (chunkStart + length >= size) break;
    const int64_t next = chunkStart + length - kOverlap;
    // Brings the CRC up to the start of the next chunk while these bytes are still in the buffer.
    crc = static_cast<uint32_t>(crc32_z(crc, chunk.data() + (crcPos - chunkStart), static_cast<size_t>(next - crcPos)));
    crcPos = next;
    chunkStart = next;
  }
  return false;
}

// Walks from the stream's start, one local header after another, and makes a directory record from
// each. The walk ends at the first place without a complete local header, which in a whole archive
// is the central directory, or at the first damaged entry.
void TXLSZipArchive::RebuildFromLocalHeaders() {
  const int64_t size = FStream->Size();
  // All the inflating a repair may do, whatever the number of entries.
  int64_t budget = kMaxInflatedSize;
  int64_t pos = 0;
  int64_t directorySize = 0;
  while (pos + 4 <= size && pos <= kMax32) {
    auto entry = std::make_unique<TXLSZipFile>(*this);
    TLocalFile& h = entry->FLocalFile;
    if (!ReadLocalHeader(pos, size, h)) break;
    if (Count() >= kMaxEntries) throw EXLSException(kTooManyText);
    TCentralDirectoryFile& c = entry->FCentralDirectoryFile;
    c.CentralFileHeaderSignature = kCentralSignature;
    c.VersionMadeBy = 20;
    c.VersionNeededToExtract = h.VersionNeededToExtract;
    c.GeneralPurposeBitFlag = h.GeneralPurposeBitFlag;
    c.CompressionMethod = h.CompressionMethod;
    c.LastModFileTimeDate = h.LastModFileTimeDate;
    c.Crc32 = h.Crc32;
    c.CompressedSize = h.CompressedSize;
    c.UncompressedSize = h.UncompressedSize;
    c.FilenameLength = h.FilenameLength;
    c.ExtraFieldLength = h.ExtraFieldLength;
    c.FileName = h.FileName;
    c.ExtraField = h.ExtraField;
    // Local headers carry no attributes, so a folder is recognized by the '/' at the end of its
    // name.
    c.ExternalFileAttributes = !h.FileName.empty() && h.FileName.back() == '/' ? kAttrFolder : kAttrArchive;
    c.RelativeOffsetOfLocalHeader = static_cast<uint32_t>(pos);
    if (!DosToDateTime(h.LastModFileTimeDate, entry->FDate)) entry->FDate = NowLocal();
    entry->FIsEncrypted = (c.GeneralPurposeBitFlag & kFlagEncrypted) != 0;
    entry->FIsFolder = (c.ExternalFileAttributes & kAttrFolder) != 0;
    entry->FCompressionType = CompressionTypeOf(c);

    int64_t dataEnd = 0, next = 0;
    const char* damage = nullptr;
    if (h.GeneralPurposeBitFlag & kFlagDescriptor) {
      // The sizes follow the data: find its end by reading it, then skip the
      // descriptor (with or without its signature).
      if (entry->FIsEncrypted || (h.CompressionMethod != kMethodDeflated && h.CompressionMethod != kMethodStored))
        damage = kTruncatedText;
      else if (h.CompressionMethod == kMethodDeflated)
        damage = WalkDeflated(*entry, budget, dataEnd);
      else if (!WalkStored(*entry, dataEnd))
        damage = kTruncatedText;
      if (!damage) {
        uint8_t d[16] = {};
        const int64_t have = std::min<int64_t>(16, size - dataEnd);
        if (have > 0) ReadAt(*FStream, dataEnd, d, have);
        next = dataEnd;
        // With a signature the descriptor takes 16 bytes and its CRC replaces the measured one.
        // Without it, it takes 12 and is accepted only if both sizes equal the measured ones. If
        // neither fits, the next header is expected right behind the data.
        if (have >= 16 && LoadLE32(d) == kDescriptorSignature) {
          c.Crc32 = LoadLE32(d + 4);  // a mismatch then shows as a CRC error
          next = dataEnd + 16;
        } else if (have >= 12 && LoadLE32(d + 4) == c.CompressedSize && LoadLE32(d + 8) == c.UncompressedSize) {
          c.Crc32 = LoadLE32(d);
          next = dataEnd + 12;
        }
      }
    } else {
      dataEnd = h.CompressedDataPos + h.CompressedSize;
      if (dataEnd > size) damage = kTruncatedText;
      next = dataEnd;
    }
    directorySize += kCentralSize + c.FilenameLength + c.ExtraFieldLength;
    if (damage) {
      // Listed, so that it is not silently missing, but refused when read;
      // where anything after it begins is unknown.
      entry->FDamage = damage;
      // The stated size is cut to what the stream still holds, so the record does not reach past
      // the end.
      c.CompressedSize = static_cast<uint32_t>(std::min<int64_t>(c.CompressedSize, size - h.CompressedDataPos));
      AppendEntry(std::move(entry));
      pos = size;
      break;
    }
    AppendEntry(std::move(entry));
    pos = next;
  }
  // Describes the rebuilt directory as if it had been read. The count fits 16 bits because the
  // walk stops at kMaxEntries, and the size and offset are held to 32 bits.
  FEndOfCentralDir = TEndOfCentralDir();
  FEndOfCentralDir.EndOfCentralDirSignature = kEndSignature;
  FEndOfCentralDir.TotalNumberOfEntriesOnThisDisk = static_cast<uint16_t>(Count());
  FEndOfCentralDir.TotalNumberOfEntries = static_cast<uint16_t>(Count());
  FEndOfCentralDir.SizeOfTheCentralDirectory = static_cast<uint32_t>(std::min<int64_t>(directorySize, kMax32));
  FEndOfCentralDir.OffsetOfStartOfCentralDirectory = static_cast<uint32_t>(std::min<int64_t>(pos, kMax32));
  FEndOfCentralDirPos = 0;
}

}  // namespace xls
