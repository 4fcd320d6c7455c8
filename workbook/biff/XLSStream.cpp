/*
 * Reads and writes length-prefixed workbook records over an in-memory stream. Opening for reading
 * settles who holds the bytes (the compound file, the stream's own buffer or the caller's memory)
 * and puts a view over them; opening for writing starts an empty memory stream that CloseStorage
 * later hands to its destination. Reading hinges on the current record: a header read sets
 * FRecStart, FRecId and FRecLength, and ReadBody, Seek and the peeking methods measure the stream
 * position against them. Split writing hinges on FWriteCONTINUEPos and FWrittenBytes, which name
 * the record header still to be patched and the body bytes it has so far. Each public Open method
 * calls CloseStorage first, so opening again commits a write still pending.
 */
#include "workbook/biff/XLSStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/LittleEndian.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/vba/XLSVBA.h"

namespace xls {

namespace {

// The suffix needs at most 47 characters (11 before the id, 4 digits, 11 before the offset, 20 for
// the longest 64-bit number, the closing bracket), so 64 bytes hold it with its terminator.
std::string RecordErrorText(std::string_view AText, uint16_t ARecId, int64_t AOffset) {
  char where[64];
  std::snprintf(where, sizeof where, " (record 0x%04X at offset %lld)", ARecId, static_cast<long long>(AOffset));
  return std::string(AText) + where;
}

// The ids NextContinuation accepts. Whether the id suits the record being continued is not
// compared.
bool IsContinuationRecord(uint16_t AId) {
  return AId == kRecCONTINUE || AId == kRecMSODRAWINGGROUP || AId == kRecHFPICTURE || AId == kRecGELFRAME;
}

// Continued HFPicture records repeat a future-record header of this size.
constexpr int32_t kHFPictureHeaderSize = 14;

int StreamHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

EXLSRecordError::EXLSRecordError(std::string_view AText, uint16_t ARecId, int64_t AOffset)
    : EXLSException(RecordErrorText(AText, ARecId, AOffset)), FRecId(ARecId), FOffset(AOffset) {}

// ---- TExtraObjects -------------------------------------------------------------

TExtraObjects::TExtraObjects() = default;
// Defined here rather than in the header because destroying the unique_ptr needs the complete
// TCompoundFile, which the header only declares.
TExtraObjects::~TExtraObjects() = default;

void TExtraObjects::Clear() {
  FSavedStorage.reset();
  FWorkbookStreamName = u"Workbook";
}

void TExtraObjects::SetSavedStorage(std::unique_ptr<TCompoundFile> AValue) { FSavedStorage = std::move(AValue); }

// ---- TXLSStream: opening and closing ---------------------------------------------

TXLSStream::TXLSStream(TXLSVBA* AVBA) : FVBA(AVBA) {}

TXLSStream::~TXLSStream() { Release(); }

// The view goes before the buffers it may look into, FOwnedBytes and the data inside FStorage.
// File version, written byte count, target stream, extra objects and the macro error text are left
// as they are, so they can still be asked for after closing.
void TXLSStream::Release() noexcept {
  FView = nullptr;
  FStream.reset();
  FOwnedBytes = TLargeBuffer();
  FWorkbookEntry = nullptr;
  FStorage.reset();
  FFileName.clear();
  FWriting = false;
  FCompound = false;
  FStreamSize = 0;
  FWriteCONTINUEPos = -1;
  FReadCONTINUEPos = 0;
  FReadCONTINUEActive = false;
  FMaxBytesWrite = -1;
  FIsEncrypted = false;
  FCipher.reset();
  FRecStart = -1;
  FRecId = 0;
  FRecLength = 0;
  FReleased = 0;
  FMayRelease = false;
}

// FView and FStream are the same object; FView is the typed, non-owning pointer the inline fast
// paths use. It must be set for every read stream and stay null for a write, since those paths
// take a non-null FView to mean reading.
void TXLSStream::SetReadView(std::unique_ptr<TPointerMemoryStream> AView) {
  FView = AView.get();
  FStream = std::move(AView);
}

void TXLSStream::RequireOpen() const {
  if (!FStream) throw EXLSException("The record stream is not open");
}

void TXLSStream::RequireWriting() const {
  if (!FStream || !FWriting) throw EXLSException("The record stream is not open for writing");
}

TExcelVersion TXLSStream::OpenStorageRead(const std::filesystem::path& AFileName) {
  // Closing comes before the file is opened, so a write still pending for the same path is saved
  // first and the finished image is what gets read.
  CloseStorage();
  TFileStream file(AFileName, fmOpenRead);
  return OpenStorageRead(file);
}

TExcelVersion TXLSStream::OpenStorageRead(TStream& AStream) {
  CloseStorage();
  AStream.SetPosition(0);
  // Bytes already in memory are only viewed, so they are passed on as not owned and ReleaseBefore
  // will never discard their pages.
  if (const std::optional<std::string_view> bytes = BytesInMemory(AStream)) {
    if (TCompoundFile::HasSignature(*bytes)) return OpenStorageRead(TCompoundFile::FromView(*bytes));
    return OpenPlainRead(*bytes, false);
  }
  TLargeBuffer bytes = ReadStreamRestLarge(AStream);
  AStream.SetPosition(0);
  if (TCompoundFile::HasSignature(bytes.View())) return OpenStorageRead(TCompoundFile::FromBuffer(std::move(bytes)));
  // The buffer moves into the member before the view is taken, because the view must look at bytes
  // that outlive this call.
  FOwnedBytes = std::move(bytes);
  return OpenPlainRead(FOwnedBytes.View(), true);
}

// The streams are tried in a fixed order and the first one found decides the version: a file
// holding both "Workbook" and "Book" is read as xvExcel97.
TExcelVersion TXLSStream::OpenStorageRead(std::unique_ptr<TCompoundFile> AStorage) {
  CloseStorage();
  FStorage = std::move(AStorage);
  TCompoundEntry& root = FStorage->Root();
  TExcelVersion version = xvExcel97;
  TCompoundEntry* entry = root.OpenStream(u"Workbook");
  if (!entry) {
    entry = root.OpenStream(u"Book");
    version = xvExcel50;
  }
  if (!entry) {
    entry = root.OpenStream(u"EncryptionInfo");
    version = xvOffice2007Encrypted;
  }
  if (!entry) {
    // The storage was already taken over, so it is dropped here to leave the object closed rather
    // than half open.
    Release();
    throw EXLSException("The file is not an Excel workbook");
  }
  if (FExtraObjects) {
    auto kept = std::make_unique<TCompoundFile>();
    root.CopyTo(kept->Root(), {u"Workbook", u"Book"});
    FExtraObjects->SetSavedStorage(std::move(kept));
    FExtraObjects->SetWorkbookStreamName(entry->Name());
  }
  FWorkbookEntry = entry;
  FCompound = true;
  FFileVersion = version;
  // Pages may be given back only if the compound file holds the bytes itself; when it views outer
  // memory they belong to the caller.
  FMayRelease = !FStorage->ViewsOuterBytes();
  // Read-only access: the writable form would copy a stream that views
  // the file's buffer.
  SetReadView(std::make_unique<TPointerMemoryStream>(std::as_const(*entry).Data()));
  if (FVBA) {
    // A project the holder cannot make sense of stays with the kept
    // storages and is written back as read; the workbook reads on.
    FVBAReadError.clear();
    // Only EXLSException is absorbed; anything else leaves this method. Clear drops whatever part
    // of the project had been read before the failure.
    try {
      FVBA->Read(root);
    } catch (const EXLSException& E) {
      FVBA->Clear();
      FVBAReadError = Utf8ToUtf16(E.what());
    }
  }
  // Size() answers 32 bits, so a longer stream is reported as INT32_MAX. The bounds checks while
  // reading use the stream's own 64-bit size instead.
  FStreamSize = static_cast<int32_t>(std::min<int64_t>(FStream->Size(), INT32_MAX));
  return FFileVersion;
}

// The version is told from the bytes themselves without consuming them, so reading still starts at
// the first header. Unknown leading bytes are no error here: the answer is xvNone and the stream
// stays open for the caller to decide.
TExcelVersion TXLSStream::OpenPlainRead(std::string_view ABytes, bool AOwned) {
  SetReadView(std::make_unique<TPointerMemoryStream>(ABytes));
  FMayRelease = AOwned;
  FFileVersion = xvNone;
  if (ABytes.size() >= 2 && static_cast<uint8_t>(ABytes[0]) == 0x09) {
    switch (static_cast<uint8_t>(ABytes[1])) {
      case 0x00: FFileVersion = xvExcel21; break;
      case 0x02: FFileVersion = xvExcel30; break;
      case 0x04: FFileVersion = xvExcel40; break;
      default: break;
    }
  }
  FStreamSize = static_cast<int32_t>(std::min<int64_t>(FStream->Size(), INT32_MAX));
  return FFileVersion;
}

// Nothing reaches the file or the target stream here. Records collect in a separate memory stream,
// and the workbook entry created now gets its data only in CloseStorage.
void TXLSStream::OpenStorageWrite(const std::filesystem::path& AFileName, TExcelVersion AVersion) {
  CloseStorage();
  if (!FTargetStream && AFileName.empty()) throw EXLSException("Filename is missing");
  FFileVersion = AVersion;
  FFileName = AFileName;
  FWriting = true;
  FCompound = AVersion >= xvExcel50;
  if (FCompound) {
    FStorage = std::make_unique<TCompoundFile>();
    if (FExtraObjects && FExtraObjects->SavedStorage())
      FExtraObjects->SavedStorage()->Root().CopyTo(FStorage->Root());
    FWorkbookEntry = FStorage->Root().CreateStream(AVersion == xvExcel50 ? u"Book" : u"Workbook");
  }
  FStream = std::make_unique<TMemoryStream>();
  FWrittenBytes = 0;
}

// No signature is looked for: the file is taken as bare records and the version is set, not
// detected. SetReadDecrypt depends on that version when it interprets the FILEPASS body.
void TXLSStream::OpenRawFileStreamRead(const std::filesystem::path& AFileName) {
  CloseStorage();
  FOwnedBytes = ReadWholeFileLarge(AFileName);
  SetReadView(std::make_unique<TPointerMemoryStream>(FOwnedBytes.View()));
  FMayRelease = true;
  FFileVersion = xvExcel97;
  FStreamSize = static_cast<int32_t>(std::min<int64_t>(FStream->Size(), INT32_MAX));
}

// FCompound stays false, so closing saves the records without a container. A target stream, when
// set, takes precedence over the file name at that point.
void TXLSStream::OpenRawFileStreamWrite(const std::filesystem::path& AFileName) {
  CloseStorage();
  if (AFileName.empty()) throw EXLSException("Filename is missing");
  FFileName = AFileName;
  FWriting = true;
  FStream = std::make_unique<TMemoryStream>();
  FFileVersion = xvExcel97;
}

void TXLSStream::OpenRawMemStreamRead(std::string_view ABytes) {
  CloseStorage();
  FOwnedBytes = TLargeBuffer(ABytes.size());
  // memcpy must not be given a null pointer even for zero bytes, and an empty string_view may hold
  // one.
  if (!ABytes.empty()) std::memcpy(FOwnedBytes.Data(), ABytes.data(), ABytes.size());
  FOwnedBytes.SetSize(ABytes.size());
  SetReadView(std::make_unique<TPointerMemoryStream>(FOwnedBytes.View()));
  FMayRelease = true;
  FFileVersion = xvExcel97;
  FStreamSize = static_cast<int32_t>(std::min<int64_t>(FStream->Size(), INT32_MAX));
}

// The caller has to take the result from Memory before CloseStorage, which releases the stream.
// With a target stream set, closing writes the bytes there as well.
void TXLSStream::OpenRawMemStreamWrite() {
  CloseStorage();
  FWriting = true;
  FStream = std::make_unique<TMemoryStream>();
  FFileVersion = xvExcel97;
}

// Only an open write has something to commit; a read, or a second call after closing, comes down
// to Release.
void TXLSStream::CloseStorage() {
  if (!FWriting || !FStream) {
    Release();
    return;
  }
  // Set up before any saving so that a commit that throws still leaves the object closed. It also
  // runs last, which matters because the bytes below are a view into FStream.
  auto release = OnScopeExit([this] { Release(); });
  // A memory stream opened for writing has nowhere to go: its bytes were
  // for the caller (Memory) only.
  if (!FCompound && !FTargetStream && FFileName.empty()) return;
  const std::string_view bytes = Memory();
  if (FCompound) {
    FWorkbookEntry->SetData(std::string(bytes));
    if (FTargetStream)
      FTargetStream->WriteBytes(FStorage->SaveToBytes());
    else
      FStorage->SaveToFile(FFileName);
  } else if (FTargetStream) {
    FTargetStream->WriteBytes(bytes);
  } else {
    AtomicSaveFile(FFileName, bytes);
  }
}

// FWriting decides which concrete type FStream is cast to: writes use TMemoryStream, reads
// TPointerMemoryStream. An opening method that broke this pairing would make the cast invalid. The
// answer is a view and must not be used after the stream is closed.
std::string_view TXLSStream::Memory() const {
  if (!FStream) return {};
  if (FWriting) return static_cast<const TMemoryStream&>(*FStream).Bytes();
  const auto& view = static_cast<const TPointerMemoryStream&>(*FStream);
  return {reinterpret_cast<const char*>(view.Memory()), static_cast<size_t>(view.Size())};
}

// ---- Reading -----------------------------------------------------------------

int32_t TXLSStream::DoReadHeader(TBIFFHeader& AHeader) {
  // The general path behind ReadHeader, also used when the inline one cannot take four bytes from
  // the view.
  RequireOpen();
  const int64_t pos = FStream->Position();
  uint8_t b[4];
  const int64_t n = FStream->Read(b, 4);
  // A partial header leaves no current record. The 0 to 3 bytes found are consumed, and a
  // following Read is in plain-byte mode.
  if (n < 4) {
    FRecStart = -1;
    return static_cast<int32_t>(std::max<int64_t>(n, 0));
  }
  TakeHeader(b, pos, AHeader);
  return 4;
}

int32_t TXLSStream::ReadOtherHeader(TBIFFHeader& AHeader) { return DoReadHeader(AHeader); }

// Expects the stream to stand at the end of the current body, where the next header begins;
// ReadBody calls it only then.
void TXLSStream::NextContinuation() {
  const int64_t pos = FStream->Position();
  if (FStream->Size() - pos < 4) throw EXLSRecordError("CONTINUE record is missing", FRecId, pos);
  uint8_t b[4];
  FStream->ReadBuffer(b, 4);
  const uint16_t id = LoadLE16(&b[0]);
  const uint16_t length = LoadLE16(&b[2]);
  // The position goes back to the header before raising, so a caller that handles the error can
  // still read this record as an ordinary one.
  if (!IsContinuationRecord(id)) {
    FStream->SetPosition(pos);
    throw EXLSRecordError("CONTINUE record is missing", id, pos);
  }
  // From here on the continuation itself is the current record: bounds, error offsets and the
  // choice of what to decrypt all follow its header, not that of the record it continues.
  FRecStart = pos;
  FRecId = id;
  FRecLength = length;
  FReadCONTINUEPos = 0;
  if (id == kRecHFPICTURE) {
    // Only the payload after the repeated header belongs to the record.
    if (length < kHFPictureHeaderSize)
      throw EXLSRecordError("Continued record shorter than its header", id, pos);
    // The header is skipped by a seek, not read, so its presence has to be checked here. With a
    // record length of 100, the body then starts at offset 14 and 86 payload bytes remain.
    if (FStream->Size() - FStream->Position() < kHFPictureHeaderSize)
      throw EXLSRecordError("Record cut short by the end of the stream", id, pos);
    FStream->Seek(kHFPictureHeaderSize, soCurrent);
    FReadCONTINUEPos = kHFPictureHeaderSize;
  }
}

// AStreamPos is the stream offset of AData[0]; the cipher takes its place in the key stream from
// it, so pieces of a body can be decrypted separately.
void TXLSStream::CryptBody(uint8_t* AData, int32_t ACount, int64_t AStreamPos) {
  if (IsUnencryptedRecord(FRecId)) return;
  if (FRecId == kRecBOUNDSHEET) {
    // The substream offset (the first 4 body bytes) is stored in clear.
    const int64_t inBody = AStreamPos - (FRecStart + 4);
    // Handles a read that starts or ends inside the clear bytes. Ten bytes from the body start
    // skip 4 and decrypt 6 at the offset 4 further on; one byte read at body offset 2 is skipped
    // whole.
    if (inBody < 4) {
      const int32_t clear = static_cast<int32_t>(std::min<int64_t>(ACount, 4 - inBody));
      AData += clear;
      ACount -= clear;
      AStreamPos += clear;
    }
  }
  FCipher->Crypt(AData, ACount, AStreamPos);
}

int32_t TXLSStream::ReadBody(void* ABuffer, int32_t ACount, bool ADecrypt) {
  if (ACount <= 0) return 0;
  RequireOpen();
  auto* out = static_cast<uint8_t*>(ABuffer);
  const bool decrypt = ADecrypt && FIsEncrypted;
  // Without a current record there is no length to keep to, so the count may come back short and
  // no per-record exception to decryption applies.
  if (FRecStart < 0) {
    const int64_t pos = FStream->Position();
    const auto n = static_cast<int32_t>(FStream->Read(out, ACount));
    if (decrypt && n > 0) FCipher->Crypt(out, n, pos);
    return n;
  }
  int32_t done = 0;
  // Each pass copies what the current record still holds. With 8 of 10 body bytes consumed and 5
  // wanted, the first pass takes 2, the next moves into the continuation, and the third takes 3. A
  // continuation of length 0 just costs another pass. The place in the body comes from the stream
  // position, so seeks need no extra bookkeeping.
  while (done < ACount) {
    const int64_t pos = FStream->Position();
    const int64_t inBody = pos - (FRecStart + 4);
    const int64_t avail = FRecLength - inBody;
    if (avail <= 0) {
      if (!FReadCONTINUEActive) throw EXLSRecordError("Read past the end of the record", FRecId, FRecStart);
      NextContinuation();
      continue;
    }
    const auto n = static_cast<int32_t>(std::min<int64_t>(avail, ACount - done));
    if (pos + n > FStream->Size())
      throw EXLSRecordError("Record cut short by the end of the stream", FRecId, FRecStart);
    FStream->ReadBuffer(out + done, n);
    // Decryption goes piece by piece because a continuation lies at its own stream offset, past a
    // header that is not encrypted, and its id may be one left in clear.
    if (decrypt) CryptBody(out + done, n, pos);
    done += n;
    FReadCONTINUEPos = static_cast<int32_t>(inBody + n);
  }
  return done;
}

int32_t TXLSStream::Read(void* ABuffer, int32_t ACount) { return ReadBody(ABuffer, ACount, true); }

void TXLSStream::RaiseReleased(int64_t AOffset) const {
  throw EXLSException("The record stream cannot go back to offset " + std::to_string(AOffset) +
                      ": the reader let everything before offset " + std::to_string(FReleased) + " go");
}

void TXLSStream::DoReleaseBefore(int64_t AOffset) {
  if (!FView) return;
  // ReleaseBefore has made sure that AOffset is well beyond FReleased. Capping it at the stream
  // size keeps the range inside the view, and it cannot become negative, since FReleased never
  // exceeds that size.
  AOffset = std::min(AOffset, FView->Size());
  // The stream's bytes are the reader's own: a copy, a stream gathered
  // from its sectors, or a view into the file buffer that the compound
  // file read holds, where no other stream shares the pages of its
  // sectors; never bytes read where they lie in someone else's memory.
  auto* memory = const_cast<uint8_t*>(FView->Memory());
  DiscardPages(memory + FReleased, static_cast<size_t>(AOffset - FReleased));
  FReleased = AOffset;
}

const uint8_t* TXLSStream::ReadInPlace(int32_t ACount, int32_t ASlack) {
  // Decrypted bodies go to the caller's buffer: the stream's bytes may be
  // the file's, which are never written.
  if (!FView || FRecStart < 0 || ACount <= 0 || (FIsEncrypted && !IsUnencryptedRecord(FRecId))) return nullptr;
  const int64_t pos = FView->TPointerMemoryStream::Position();
  const int64_t inBody = pos - (FRecStart + 4);
  // ACount is held against the record, the slack only against the stream: 8 bytes with a slack of
  // 32 need 8 left in the body but 32 left in the stream. Continuations are not joined here, so a
  // caller given nullptr falls back to Read.
  if (inBody < 0 || ACount > FRecLength - inBody || pos + std::max(ACount, ASlack) > FView->TPointerMemoryStream::Size())
    return nullptr;
  const uint8_t* at = FView->Take(ACount);
  FReadCONTINUEPos = static_cast<int32_t>(inBody + ACount);
  return at;
}

int32_t TXLSStream::ReadUnencrypted(void* ABuffer, int32_t ACount) { return ReadBody(ABuffer, ACount, false); }

int32_t TXLSStream::ReadUnencryptedSync(void* ABuffer, int32_t ACount) { return ReadBody(ABuffer, ACount, false); }

// Looks at the bytes at the current position whatever the current record is, so the answer is an
// id only when the stream stands at a record boundary.
uint16_t TXLSStream::PeekHeader() {
  if (!FStream) return 0;
  const int64_t pos = FStream->Position();
  if (FStream->Size() - pos < 4) return 0;
  uint8_t b[2];
  FStream->ReadBuffer(b, 2);
  FStream->SetPosition(pos);
  return LoadLE16(&b[0]);
}

uint16_t TXLSStream::PeekMSOHeader() {
  if (!FStream) return 0;
  const int64_t pos = FStream->Position();
  // With joining on, the read below may move into a continuation record, so the whole record state
  // is saved along with the position and put back afterwards.
  const int64_t recStart = FRecStart;
  const uint16_t recId = FRecId, recLength = FRecLength;
  const int32_t consumed = FReadCONTINUEPos;
  uint8_t b[8];
  int32_t n = 0;
  try {
    n = ReadBody(b, 8, true);
  } catch (const EXLSRecordError&) {
    n = 0;  // fewer than 8 bytes left in the record: nothing to peek at
  }
  FStream->SetPosition(pos);
  FRecStart = recStart;
  FRecId = recId;
  FRecLength = recLength;
  FReadCONTINUEPos = consumed;
  return n == 8 ? LoadLE16(&b[2]) : 0;
}

int32_t TXLSStream::ReadWideString(int32_t ALength, std::u16string& AValue) {
  RequireOpen();
  if (ALength < 0) throw EXLSRecordError("Negative string length", FRecId, FRecStart);
  const int64_t start = FStream->Position();
  uint8_t option = 0;
  if (Read(&option, 1) != 1) throw EXLSRecordError("String cut short by the end of the stream", FRecId, start);
  // Counts the character bytes only; the option byte is added in the answer. For 300 characters,
  // option 1 needs 600 bytes and answers 601, any other option needs 300 and answers 301.
  const int64_t bytes = option == 1 ? int64_t{ALength} * 2 : ALength;
  // Bound the buffer by what the stream can still hold before allocating.
  if (bytes > FStream->Size() - FStream->Position())
    throw EXLSRecordError("String cut short by the end of the stream", FRecId, start);
  std::vector<uint8_t> buf(static_cast<size_t>(bytes));
  if (Read(buf.data(), static_cast<int32_t>(bytes)) != bytes)
    throw EXLSRecordError("String cut short by the end of the stream", FRecId, start);
  AValue.assign(static_cast<size_t>(ALength), u'\0');
  for (int32_t i = 0; i < ALength; ++i)
    AValue[static_cast<size_t>(i)] =
        option == 1 ? static_cast<char16_t>(LoadLE16(&buf[2 * static_cast<size_t>(i)]))
                    : static_cast<char16_t>(buf[static_cast<size_t>(i)]);
  return static_cast<int32_t>(bytes + 1);
}

int64_t TXLSStream::Seek(int64_t AOffset, int32_t AOrigin) {
  if (!FStream) return 0;
  TSeekOrigin origin;
  switch (AOrigin) {
    case 0: origin = soBeginning; break;
    case 1: origin = soCurrent; break;
    case 2: origin = soEnd; break;
    default: return 0;
  }
  const int64_t old = FStream->Position();
  const int64_t pos = FStream->Seek(AOffset, origin);
  // The old position is restored before raising, so a refused seek leaves both the stream and the
  // current record as they were.
  if (pos < FReleased) {
    FStream->SetPosition(old);
    RaiseReleased(pos);
  }
  if (FRecStart >= 0) {
    // Within the current body (or at its end) the record stays current.
    const int64_t body = FRecStart + 4;
    // The end of the body still counts as inside. For a header at 100 and length 20 the body is
    // 104 to 124: seeking to 124 keeps the record, so a further Read joins or raises, while 103 or
    // 125 leaves no current record.
    if (pos < body || pos > body + FRecLength)
      FRecStart = -1;
    else
      FReadCONTINUEPos = static_cast<int32_t>(pos - body);
  }
  return pos;
}

// The count of consumed body bytes always follows the real position in the
// current record, so beginning or resetting a joined read only needs it
// brought up to date.
void TXLSStream::BeginCONTINUERead() {
  if (FReadCONTINUEActive) throw EXLSException("CONTINUE read active");
  FReadCONTINUEActive = true;
  ResetCONTINUERead();
}

void TXLSStream::EndCONTINUERead() {
  FReadCONTINUEActive = false;
  ResetCONTINUERead();
}

void TXLSStream::ResetCONTINUERead() {
  // For a header at 100 and a position of 110 this gives 6 consumed bytes.
  FReadCONTINUEPos = FStream && FRecStart >= 0
                         ? static_cast<int32_t>(std::clamp<int64_t>(FStream->Position() - FRecStart - 4, 0, FRecLength))
                         : 0;
}

// ---- Writing ---------------------------------------------------------------------

void TXLSStream::WriteRaw(const void* ABuffer, int64_t ACount) {
  // Bytes written through here directly are not added to FWrittenBytes. That is what keeps headers
  // and the WWord family out of the splitting.
  RequireWriting();
  if (ACount <= 0) return;
  FStream->WriteBuffer(ABuffer, ACount);
}

int32_t TXLSStream::Write(const void* ABuffer, int32_t ACount) {
  RequireWriting();
  if (ACount <= 0) return 0;
  if (FMaxBytesWrite > 0) {
    CheckCONTINUEWrite(static_cast<const uint8_t*>(ABuffer), ACount);
  } else {
    WriteRaw(ABuffer, ACount);
    FWrittenBytes += ACount;
  }
  return ACount;
}

// The length word lies 2 bytes into the header, so a header at 50 has bytes 52 and 53 replaced.
// The stream must return to its end afterwards, or the next write would overwrite records.
void TXLSStream::PatchLength(int64_t AHeaderPos, uint16_t ALength) {
  if (AHeaderPos < 0 || AHeaderPos + 4 > FStream->Size())
    throw EXLSException("No record header to patch the length of");
  uint8_t b[2];
  StoreLE16(b, static_cast<uint16_t>(ALength));
  FStream->SetPosition(AHeaderPos + 2);
  FStream->WriteBuffer(b, 2);
  FStream->Seek(0, soEnd);
}

void TXLSStream::CheckCONTINUEWrite(const uint8_t* ABuffer, int32_t ACount) {
  // With a limit of 8224, 8000 bytes written and 1000 to come, 224 bytes fill the record and 776
  // go into a CONTINUE. The comparison is strict so that an exact fit opens no new record.
  while (int64_t{FWrittenBytes} + ACount > FMaxBytesWrite) {
    const int32_t fit = std::max(0, FMaxBytesWrite - FWrittenBytes);
    // The full record is patched while FWriteCONTINUEPos still points at its header; only then
    // does it move to the new CONTINUE, whose length of 0 is a placeholder until it fills up or
    // the split write ends.
    PatchLength(FWriteCONTINUEPos, static_cast<uint16_t>(FMaxBytesWrite));
    WriteRaw(ABuffer, fit);
    ABuffer += fit;
    ACount -= fit;
    FWriteCONTINUEPos = FStream->Position();
    WriteHeader(kRecCONTINUE, 0);
    FWrittenBytes = 0;
  }
  WriteRaw(ABuffer, ACount);
  FWrittenBytes += ACount;
}

void TXLSStream::BeginCONTINUEWrite(int32_t AMaxRecSize) {
  RequireWriting();
  if (AMaxRecSize > kMaxRecordSize97) throw EXLSException("A record holds at most 8224 bytes");
  FMaxBytesWrite = AMaxRecSize;
  FWrittenBytes = 0;
  // Remembers where the caller's header is about to go. Anything written between this call and
  // that header would make the later length patch hit the wrong bytes.
  FWriteCONTINUEPos = FStream->Position();
}

void TXLSStream::EndCONTINUEWrite() {
  RequireWriting();
  // The last record gets its real length here. If no body bytes were written, the length the
  // caller put in the header stands.
  if (FMaxBytesWrite > 0 && FWrittenBytes > 0) PatchLength(FWriteCONTINUEPos, static_cast<uint16_t>(FWrittenBytes));
  FMaxBytesWrite = -1;
}

void TXLSStream::WriteHeader(uint16_t ARecId, uint16_t ALength) {
  uint8_t b[4];
  StoreLE16(b, ARecId);
  StoreLE16(b + 2, ALength);
  WriteRaw(b, 4);
}

void TXLSStream::WriteBufHeader(const void* ABuffer, uint16_t ARecId, uint16_t ALength) {
  WriteHeader(ARecId, ALength);
  if (ALength > 0 && !ABuffer) throw EXLSException("No record data to write");
  WriteRaw(ABuffer, ALength);
}

void TXLSStream::WriteWord(uint16_t ARecId, uint16_t AValue) {
  WriteHeader(ARecId, 2);
  WWord(AValue);
}

void TXLSStream::WLWord(uint32_t AValue) {
  uint8_t b[4];
  StoreLE32(b, AValue);
  WriteRaw(b, 4);
}

void TXLSStream::WWord(uint16_t AValue) {
  uint8_t b[2];
  StoreLE16(b, static_cast<uint16_t>(AValue));
  WriteRaw(b, 2);
}

void TXLSStream::WByte(uint8_t AValue) { WriteRaw(&AValue, 1); }

void TXLSStream::WriteUnicodeStr16(std::string_view AValue) {
  size_t count = 0;
  // The length field counts characters, not bytes: the five bytes 01 41 00 42 00 give (5 - 1) / 2
  // = 2, and the three bytes 00 41 42 also give 2.
  if (!AValue.empty()) count = AValue[0] == 1 ? (AValue.size() - 1) / 2 : AValue.size() - 1;
  if (count > 0xFFFF) throw EXLSException("String too long for a record");
  uint8_t len[2];
  StoreLE16(len, static_cast<uint16_t>(count));
  Write(len, 2);
  Write(AValue.data(), static_cast<int32_t>(AValue.size()));
}

void TXLSStream::WriteUnicodeStr8(std::string_view AValue) {
  size_t count = 0;
  if (!AValue.empty()) count = AValue[0] == 1 ? (AValue.size() - 1) / 2 : AValue.size() - 1;
  // The same layout as WriteUnicodeStr16, but the count has to fit in one byte, so 255 characters
  // is the limit.
  if (count > 0xFF) throw EXLSException("String too long for a record");
  const auto len = static_cast<uint8_t>(count);
  Write(&len, 1);
  Write(AValue.data(), static_cast<int32_t>(AValue.size()));
}

// The count is of UTF-16 units, so a character outside the basic plane counts as 2. Without
// AWriteLen the caller has to have stored the count itself, as a reader cannot tell the length
// otherwise.
void TXLSStream::WriteWideString(std::u16string_view AValue, bool AWriteLen) {
  if (AValue.size() > 0xFFFF) throw EXLSException("String too long for a record");
  if (AWriteLen) {
    uint8_t len[2];
    StoreLE16(len, static_cast<uint16_t>(AValue.size()));
    Write(len, 2);
  }
  if (AValue.empty()) return;
  std::vector<uint8_t> b;
  b.reserve(AValue.size() * 2 + 1);
  b.push_back(1);
  for (char16_t c : AValue) {
    AppendLE16(b, static_cast<uint16_t>(c));
  }
  Write(b.data(), static_cast<int32_t>(b.size()));
}

void TXLSStream::WriteCellArea(const TXLSCellArea& AArea) {
  if (FFileVersion > xvExcel97) throw EXLSException("Unhandled Excel version");
  // Rows and columns should lie within 0 to 65535, since only the low 16 bits of each are stored.
  const int32_t v[4] = {AArea.Row1, AArea.Row2, AArea.Col1, AArea.Col2};
  uint8_t b[8];
  for (int i = 0; i < 4; ++i) StoreLE16(b + 2 * i, static_cast<uint16_t>(v[i]));
  Write(b, 8);
}

void TXLSStream::WriteCellAreaI(const TXLSCellArea& AArea) { WriteCellArea(AArea); }

void TXLSStream::WriteMSOHeader(uint16_t AVersion, uint16_t AInstance, uint16_t ARecType, uint32_t ALength) {
  // The version takes the low 4 bits and the instance the 12 above: version 15 with instance 1
  // gives 0x001F. A version above 15 would spill into the instance.
  const auto verInst = static_cast<uint16_t>(AVersion + AInstance * 16);
  const uint8_t b[8] = {static_cast<uint8_t>(verInst),  static_cast<uint8_t>(verInst >> 8),
                        static_cast<uint8_t>(ARecType), static_cast<uint8_t>(ARecType >> 8),
                        static_cast<uint8_t>(ALength),  static_cast<uint8_t>(ALength >> 8),
                        static_cast<uint8_t>(ALength >> 16), static_cast<uint8_t>(ALength >> 24)};
  Write(b, 8);
}

// 20000 bytes become records of 8224, 8224 and 3552. The first record is written even for no data,
// with length 0. The pieces go out directly and take no part in a split write.
void TXLSStream::WriteCONTINUE(uint16_t ARecId, const void* ABuffer, int32_t ACount) {
  RequireWriting();
  const auto* p = static_cast<const uint8_t*>(ABuffer);
  int32_t rest = std::max(ACount, 0);
  int32_t n = std::min(rest, kMaxRecordSize97);
  WriteBufHeader(p, ARecId, static_cast<uint16_t>(n));
  for (p += n, rest -= n; rest > 0; p += n, rest -= n) {
    n = std::min(rest, kMaxRecordSize97);
    WriteBufHeader(p, kRecCONTINUE, static_cast<uint16_t>(n));
  }
}

void TXLSStream::WriteFile(uint16_t ARecId, uint16_t ALength, const std::filesystem::path& AFileName) {
  RequireWriting();
  const std::string text = ReadWholeFile(AFileName);
  // Adding 1 makes the separator after the last group optional: "0A 1B" has 5 characters and
  // counts as (5 + 1) / 3 = 2 groups.
  const size_t groups = (text.size() + 1) / 3;
  if (groups < ALength)
    throw EXLSException("The file " + AFileName.string() + " holds " + std::to_string(groups) +
                        " bytes; the record needs " + std::to_string(ALength));
  std::vector<uint8_t> body(ALength);
  for (size_t i = 0; i < ALength; ++i)
    body[i] = static_cast<uint8_t>(StreamHexDigit(text[i * 3]) * 16 + StreamHexDigit(text[i * 3 + 1]));
  WriteBufHeader(body.data(), ARecId, ALength);
}

// ---- Encryption -------------------------------------------------------------------

bool TXLSStream::SetReadDecrypt(const uint8_t* AFilePass, int32_t ALength, std::u16string_view APassword) {
  RequireOpen();
  const std::span<const uint8_t> body(AFilePass, AFilePass ? static_cast<size_t>(std::max(ALength, 0)) : 0);
  const TBIFFEncryption scheme = FilePassEncryption(body, FFileVersion >= xvExcel97);
  if (scheme != beRC4) throw EBIFFEncryptionUnsupported(scheme);
  TRecFILEPASS filePass;
  if (!FilePassFromBytes(body, filePass)) throw EXLSRecordError("FILEPASS record is too short", kRecFILEPASS, FRecStart);
  auto cipher = std::make_unique<TBIFFRC4>();
  // The cipher is installed only once the password has proved right, so after a wrong one the
  // stream is unchanged and another can be tried.
  if (!cipher->Verify(filePass, APassword)) return false;
  FCipher = std::move(cipher);
  FIsEncrypted = true;
  return true;
}

// The bytes must have just been read as one unbroken run, since their stream offsets are worked
// back from the position: 16 bytes read up to offset 500 are decrypted as 484 to 499. Clear
// records are not singled out here.
void TXLSStream::Decrypt(void* ABuffer, int32_t ACount) {
  RequireOpen();
  if (ACount <= 0) return;
  if (!FCipher) throw EXLSException("No encryption key is derived");
  FCipher->Crypt(static_cast<uint8_t*>(ABuffer), ACount, FStream->Position() - ACount);
}

// Works on a copy and by absolute offsets, so neither the position nor the current record changes
// and reading can go on afterwards.
std::vector<uint8_t> TXLSStream::PlainBytes(int64_t AOffset, int64_t ACount) {
  const std::string_view memory = Memory();
  const int64_t size = static_cast<int64_t>(memory.size());
  if (AOffset < 0 || AOffset >= size || ACount <= 0) return {};
  if (AOffset < FReleased) RaiseReleased(AOffset);
  const int64_t count = std::min(ACount, size - AOffset);
  std::vector<uint8_t> bytes(memory.begin() + AOffset, memory.begin() + AOffset + count);
  if (!FIsEncrypted || !FCipher) return bytes;
  int64_t pos = 0;
  while (pos + 4 <= count) {
    const uint16_t id = LoadLE16(&bytes[pos]);
    const int64_t length = LoadLE16(&bytes[pos + 2]);
    const int64_t body = pos + 4;
    // A record cut off by the requested range is decrypted as far as it was copied; its full
    // length still moves the walk on and so ends the loop.
    const int64_t n = std::min(length, count - body);
    if (!IsUnencryptedRecord(id) && n > 0) {
      // The substream offset of a BOUNDSHEET is stored in clear.
      const int64_t clear = id == kRecBOUNDSHEET ? std::min<int64_t>(4, n) : 0;
      // The cipher needs the offset in the whole stream, hence AOffset is added to the place
      // within the copy.
      FCipher->Crypt(bytes.data() + body + clear, n - clear, AOffset + body + clear);
    }
    pos = body + length;
  }
  return bytes;
}

// Only derives the key and fills the record; nothing is encrypted yet. The caller still has to
// write the FILEPASS right after the BOF and call EncryptFile once the records are complete.
void TXLSStream::CreatePassword(TRecFILEPASS& AFilePass, std::u16string_view APassword) {
  std::array<uint8_t, 16> salt{}, verifier{};
  FillRandomBytes(salt.data(), salt.size());
  FillRandomBytes(verifier.data(), verifier.size());
  FCipher = std::make_unique<TBIFFRC4>();
  FCipher->CreateFilePass(AFilePass, APassword, salt, verifier);
}

// Works on the bytes present at the time of the call, so it belongs after the last record and
// before CloseStorage.
void TXLSStream::EncryptFile() {
  RequireWriting();
  if (!FCipher || !FCipher->HasKey()) throw EXLSException("No password is set for the encryption");
  if (FFileVersion != xvExcel97) throw EXLSException("Only a BIFF8 workbook stream can be encrypted");
  auto& mem = static_cast<TMemoryStream&>(*FStream);
  const uint8_t* p = mem.Memory();
  const int64_t size = mem.Size();
  // Without its FILEPASS right after the BOF, nobody could decrypt the file.
  const bool ok = size >= 8 && LoadLE16(&p[0]) == kRecBOF &&
                  4 + LoadLE16(&p[2]) + 4 <= size &&
                  LoadLE16(&p[4 + LoadLE16(&p[2])]) == kRecFILEPASS;
  if (!ok) throw EXLSException("The workbook stream does not start with BOF and FILEPASS");
  FCipher->EncryptRecords(mem.Memory(), size);
  FStream->Seek(0, soEnd);
}

}  // namespace xls
