#pragma once
// The record stream under every BIFF reader and writer.
//
// TXLSStream opens an .xls workbook, either a compound file (its "Workbook"
// or "Book" stream) or a plain BIFF2-4 record stream, tells which version it
// holds, and reads and writes record headers and bodies. Everything is done
// in memory: opening reads the whole file once (a stream held in memory is
// read where it lies) and writing builds the whole file, which CloseStorage
// then saves atomically or copies into a target stream.
//
// Reading. ReadHeader reads a record header and makes that record the
// current one; Read then delivers its body. Every read is bounded by what
// the record holds:
// - without joining, reading past the end of the current record raises
//   EXLSRecordError;
// - with joining on (BeginCONTINUERead .. EndCONTINUERead) a read that runs
//   past the record's real length goes on in the next record, which must be
//   a continuation record (CONTINUE, MSODRAWINGGROUP, HFPicture, GelFrame),
//   else "CONTINUE record is missing" is raised;
// - a record whose body is cut short by the end of the stream raises
//   EXLSRecordError with its offset when a read reaches the missing bytes.
// Before the first header, and after a seek out of the current record, there
// is no current record and Read reads plain bytes up to the end of the
// stream (answering how many it got).
// After SetReadDecrypt, bodies are decrypted as they are read, except those
// of the records the format leaves in clear (see BIFFEncryption.h).
//
// Writing. Write, the string writers and WriteMSOHeader append body bytes;
// between BeginCONTINUEWrite and EndCONTINUEWrite they are split into
// CONTINUE records of at most the given size. WriteHeader, WriteBufHeader,
// WriteWord, WLWord, WWord and WByte write directly, outside splitting.
//
// Closing. CloseStorage commits a write (the file or the target stream gets
// the finished image) and releases everything. The destructor only releases:
// an object destroyed without CloseStorage, for example while an exception
// unwinds a failed save, leaves the target file as it was.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/model/ExcelVersion.h"
#include "platform/Exception.h"
#include "platform/LargeBuffer.h"
#include "platform/Stream.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TCompoundFile;
class TCompoundEntry;
class TBIFFRC4;
struct TRecFILEPASS;
// The macro project holder: the stream lets it read the project of the
// compound file it opens.
class TXLSVBA;

struct TBIFFHeader {
  uint16_t RecID = 0;
  uint16_t Length = 0;
};

// A fault of the record stream, with the id and the stream offset of the
// record header it concerns. The message is the text followed by
// " (record 0xIIII at offset N)".
class EXLSRecordError : public EXLSException {
public:
  EXLSRecordError(std::string_view AText, uint16_t ARecId, int64_t AOffset);
  uint16_t RecId() const noexcept { return FRecId; }
  int64_t Offset() const noexcept { return FOffset; }

private:
  uint16_t FRecId;
  int64_t FOffset;
};

// The other streams and storages of the last compound file read (everything
// but "Workbook" and "Book"), kept so that a write carries them over, and
// the name of the workbook stream read (names compare without case: some
// writers spell it "WorkBook", some put BIFF8 records into "BOOK").
class TExtraObjects {
public:
  TExtraObjects();
  ~TExtraObjects();
  TExtraObjects(const TExtraObjects&) = delete;
  TExtraObjects& operator=(const TExtraObjects&) = delete;

  void Clear();
  // nullptr when nothing is kept.
  TCompoundFile* SavedStorage() const { return FSavedStorage.get(); }
  void SetSavedStorage(std::unique_ptr<TCompoundFile> AValue);
  // "Workbook" until a compound file is read.
  const std::u16string& WorkbookStreamName() const { return FWorkbookStreamName; }
  void SetWorkbookStreamName(std::u16string AValue) { FWorkbookStreamName = std::move(AValue); }

private:
  std::unique_ptr<TCompoundFile> FSavedStorage;
  std::u16string FWorkbookStreamName = u"Workbook";
};

class TXLSStream;

// An object that reads and writes itself on a record stream.
class TXLSStreamObj {
public:
  virtual ~TXLSStreamObj() = default;
  virtual void Read(TXLSStream& AStream, uint8_t* AData) = 0;
  virtual void Write(TXLSStream& AStream, uint8_t* AData) = 0;
};

class TXLSStream {
public:
  explicit TXLSStream(TXLSVBA* AVBA = nullptr);
  ~TXLSStream();
  TXLSStream(const TXLSStream&) = delete;
  TXLSStream& operator=(const TXLSStream&) = delete;

  // ---- Opening and closing -------------------------------------------------

  // Opens a workbook file for reading. A compound file gives xvExcel97 for
  // a "Workbook" stream, xvExcel50 for "Book", and xvOffice2007Encrypted
  // for "EncryptionInfo" (an encrypted package of the later format, whose
  // stream is then the one opened); without any of them: EXLSException
  // "The file is not an Excel workbook". ExtraObjects, when set, receives a
  // copy of every other element. Any other file is a plain record stream
  // whose first word gives xvExcel21 (09 00), xvExcel30 (09 02), xvExcel40
  // (09 04) or xvNone. The record stream is left at position 0.
  TExcelVersion OpenStorageRead(const std::filesystem::path& AFileName);
  // The same from a stream, read from its start and left at position 0:
  // one held in memory (BytesInMemory) is read where it lies and must stay
  // as it is until the stream is closed, any other is read once.
  TExcelVersion OpenStorageRead(TStream& AStream);
  // The same from a compound file already read, which stays the stream's
  // until it is closed.
  TExcelVersion OpenStorageRead(std::unique_ptr<TCompoundFile> AStorage);
  // Starts a write: below xvExcel50 a plain record stream, else a compound
  // file with the stream "Book" (xvExcel50) or "Workbook", holding first a
  // copy of ExtraObjects' kept elements. Without a target stream a file name
  // is needed: EXLSException "Filename is missing".
  void OpenStorageWrite(const std::filesystem::path& AFileName, TExcelVersion AVersion);
  // Plain record streams on a file or in memory (version xvExcel97).
  void OpenRawFileStreamRead(const std::filesystem::path& AFileName);
  void OpenRawFileStreamWrite(const std::filesystem::path& AFileName);
  // A memory stream holding a copy of ABytes, read from position 0.
  void OpenRawMemStreamRead(std::string_view ABytes = {});
  void OpenRawMemStreamWrite();
  // Commits a write (a compound file saved atomically to the file or copied
  // to the target stream at its position; a plain stream likewise) and
  // releases everything. A commit that fails still releases, then raises.
  void CloseStorage();
  void CloseStream() {}

  // ---- Reading ---------------------------------------------------------------

  // Reads ACount body bytes (see the top of this file); answers ACount, or
  // fewer only outside a record at the end of the stream.
  int32_t Read(void* ABuffer, int32_t ACount);
  // Reads a 4-byte record header, never decrypted, and makes its record the
  // current one. Answers the bytes read: 4, or less at the end.
  int32_t ReadHeader(TBIFFHeader& AHeader) {
    // Read whole from the view in place, inline: a reader takes one header
    // per record, millions in a large file.
    if (FView) {
      if (const uint8_t* at = FView->Take(4)) {
        TakeHeader(at, at - FView->Memory(), AHeader);
        return 4;
      }
    }
    return DoReadHeader(AHeader);
  }
  // The same; joining is not touched either way.
  int32_t ReadOtherHeader(TBIFFHeader& AHeader);
  // Whole records where they lie, for a reader going from record to record:
  // the bytes of the next record (header, then body) when the stream is a
  // view standing where Pos answers without a seek, nothing is decrypted,
  // and the record, with at least ASlack bytes from its body on, lies
  // within the stream; AOffset gets its offset. nullptr otherwise. Nothing
  // is consumed.
  const uint8_t* PeekRecord(int32_t ASlack, int64_t& AOffset) const {
    if (!FView || FIsEncrypted) return nullptr;
    const int64_t pos = FView->TPointerMemoryStream::Position();
    if (pos < FReleased) return nullptr;
    if (FRecStart >= 0) {
      const int64_t inBody = pos - (FRecStart + 4);
      if (inBody < 0 || inBody > FRecLength) return nullptr;
    }
    const int64_t left = FView->TPointerMemoryStream::Size() - pos - 4;
    if (left < 0) return nullptr;
    const uint8_t* at = FView->Memory() + pos;
    const int64_t length = at[2] | (at[3] << 8);
    if (left < length || left < ASlack) return nullptr;
    AOffset = pos;
    return at;
  }
  // Consumes the record PeekRecord answered, as ReadHeader and a Read of
  // its whole body would; answers its body.
  const uint8_t* TakeRecord(const uint8_t* AAt, int64_t AOffset, TBIFFHeader& AHeader) {
    TakeHeader(AAt, AOffset, AHeader);
    FReadCONTINUEPos = AHeader.Length;
    FView->Take(4 + int64_t{AHeader.Length});
    return AAt + 4;
  }

  // The next ACount body bytes of the current record where they can be
  // read in place, consumed: they lie inside the record and no decryption
  // applies to them. At least ASlack bytes of the stream (or ACount when
  // more) are readable from the answer on, so that a caller may treat it as
  // a buffer of that size. nullptr when not, and nothing is consumed.
  const uint8_t* ReadInPlace(int32_t ACount, int32_t ASlack);
  // The reader is done with everything before AOffset: the memory of
  // those bytes may go back to the system (it does so in steps of some
  // megabytes) when they are the stream's own, not those of a stream read
  // where it lies. Seeking or copying before the point given raises
  // EXLSException afterwards.
  void ReleaseBefore(int64_t AOffset) {
    if (FMayRelease && AOffset - FReleased >= kReleaseStep) DoReleaseBefore(AOffset);
  }
  // Reads body bytes without decrypting them.
  int32_t ReadUnencrypted(void* ABuffer, int32_t ACount);
  // The same: the cipher positions itself by stream offsets, so nothing is
  // left to keep in step.
  int32_t ReadUnencryptedSync(void* ABuffer, int32_t ACount);
  // The id of the next record without consuming it; 0 when fewer than 4
  // bytes remain.
  uint16_t PeekHeader();
  // The record type (second word) of the next 8-byte Escher header in the
  // current record (joined, decrypted) without consuming it; 0 when fewer
  // than 8 bytes are left.
  uint16_t PeekMSOHeader();
  // An option byte, then ALength UTF-16LE characters when it is 1, else
  // ALength 8-bit characters widened one by one. Answers the bytes consumed.
  int32_t ReadWideString(int32_t ALength, std::u16string& AValue);

  // Origins 0 beginning, 1 current, 2 end; any other origin seeks nothing
  // and answers 0. Answers the new position.
  int64_t Seek(int64_t AOffset, int32_t AOrigin);
  int64_t Pos() {
    // What Seek(0, 1) answers, without its calls, while the position is
    // where Seek would leave everything as it is.
    if (FView) {
      const int64_t pos = FView->TPointerMemoryStream::Position();
      if (pos >= FReleased) {
        if (FRecStart < 0) return pos;
        const int64_t inBody = pos - (FRecStart + 4);
        if (inBody >= 0 && inBody <= FRecLength) {
          FReadCONTINUEPos = static_cast<int32_t>(inBody);
          return pos;
        }
      }
    }
    return Seek(0, 1);
  }

  // Joining of continuation records. BeginCONTINUERead raises EXLSException
  // "CONTINUE read active" when joining is already on.
  void BeginCONTINUERead();
  void EndCONTINUERead();
  void ResetCONTINUERead();

  // ---- Writing ---------------------------------------------------------------

  // Appends body bytes (split in a split write); answers ACount.
  int32_t Write(const void* ABuffer, int32_t ACount);
  void WriteHeader(uint16_t ARecId, uint16_t ALength);
  void WriteBufHeader(const void* ABuffer, uint16_t ARecId, uint16_t ALength);
  // A record of length 2 holding AValue.
  void WriteWord(uint16_t ARecId, uint16_t AValue);
  void WLWord(uint32_t AValue);
  void WWord(uint16_t AValue);
  void WByte(uint8_t AValue);
  // AValue is a byte string whose first byte is the option byte (1: UTF-16LE
  // characters follow, else 8-bit). A length word (byte) with the character
  // count, then all of AValue; an empty value writes only a zero length.
  void WriteUnicodeStr16(std::string_view AValue);
  void WriteUnicodeStr8(std::string_view AValue);
  // With AWriteLen a length word first; then, for a non-empty value, option
  // byte 1 and the UTF-16LE characters. Over 65,535 characters: EXLSException.
  void WriteWideString(std::u16string_view AValue, bool AWriteLen);
  // Four words Row1, Row2, Col1, Col2; EXLSException "Unhandled Excel
  // version" for a version above xvExcel97.
  void WriteCellArea(const TXLSCellArea& AArea);
  void WriteCellAreaI(const TXLSCellArea& AArea);
  // An 8-byte Escher record header.
  void WriteMSOHeader(uint16_t AVersion, uint16_t AInstance, uint16_t ARecType, uint32_t ALength);
  // A whole logical record: up to 8,224 bytes in one record, more as a
  // record of 8,224 bytes followed by CONTINUE records of at most 8,224.
  void WriteCONTINUE(uint16_t ARecId, const void* ABuffer, int32_t ACount);
  // A split write: the caller writes the record header (WriteHeader, any
  // length) right after BeginCONTINUEWrite; body bytes beyond AMaxRecSize
  // (1..8,224; 0 or less: no splitting) go into CONTINUE records, and the
  // length words are patched. A record filled exactly is not followed by an
  // empty CONTINUE.
  void BeginCONTINUEWrite(int32_t AMaxRecSize);
  void EndCONTINUEWrite();
  // A record header, then ALength body bytes from a text file of
  // three-character groups (two hexadecimal digits and a separator; a
  // character that is no hexadecimal digit counts as 0). A file with fewer
  // groups raises EXLSException.
  void WriteFile(uint16_t ARecId, uint16_t ALength, const std::filesystem::path& AFileName);

  // ---- Encryption ------------------------------------------------------------

  // Checks the password against a FILEPASS body. RC4: answers whether the
  // password is right; when it is, bodies read from now on are decrypted.
  // Any other scheme raises EBIFFEncryptionUnsupported; an RC4 FILEPASS
  // shorter than 54 bytes raises EXLSRecordError.
  bool SetReadDecrypt(const uint8_t* AFilePass, int32_t ALength, std::u16string_view APassword);
  // Decrypts in place the ACount bytes that end at the current position.
  void Decrypt(void* ABuffer, int32_t ACount);
  // A copy of ACount bytes of the stream from AOffset, which must start a
  // record: whole records as they read in clear (bodies decrypted when the
  // stream is; headers and the records the format leaves in clear as they
  // are). Bounded by the end of the stream.
  std::vector<uint8_t> PlainBytes(int64_t AOffset, int64_t ACount);
  // Fills FILEPASS for the password with a fresh random salt and verifier
  // and keeps the derived key for EncryptFile.
  void CreatePassword(TRecFILEPASS& AFilePass, std::u16string_view APassword);
  // Encrypts the workbook stream written so far in place (it must start
  // with BOF and FILEPASS); EXLSException when no password was created or
  // the stream is not a BIFF8 one.
  void EncryptFile();

  // ---- Properties --------------------------------------------------------------

  int32_t Size() const { return FStreamSize; }
  int32_t WrittenBytes() const { return FWrittenBytes; }
  void SetWrittenBytes(int32_t AValue) { FWrittenBytes = AValue; }
  TStream* TargetStream() const { return FTargetStream; }
  void SetTargetStream(TStream* AValue) { FTargetStream = AValue; }
  TExtraObjects* ExtraObjects() const { return FExtraObjects; }
  void SetExtraObjects(TExtraObjects* AValue) { FExtraObjects = AValue; }
  // Why the macro project holder gave up on the project of the file
  // opened (its storage is then only kept); empty when it did not.
  const std::u16string& VBAReadError() const { return FVBAReadError; }
  // Files are read whole into memory, so the sharing mode this asks for
  // makes no difference; kept for the callers that set it.
  bool ISAPIRead() const { return FISAPIRead; }
  void SetISAPIRead(bool AValue) { FISAPIRead = AValue; }
  bool IsEncrypted() const { return FIsEncrypted; }
  TExcelVersion FileVersion() const { return FFileVersion; }
  bool ReadCONTINUEActive() const { return FReadCONTINUEActive; }
  // The bytes of the record stream in use (being read or written so far);
  // empty when nothing is open.
  std::string_view Memory() const;

private:
  void Release() noexcept;
  void RequireOpen() const;
  void RequireWriting() const;
  [[noreturn]] void RaiseReleased(int64_t AOffset) const;
  // Reads the plain record stream ABytes where they lie; AOwned: they are
  // the stream's own (FOwnedBytes), whose memory may go back to the system.
  TExcelVersion OpenPlainRead(std::string_view ABytes, bool AOwned);
  // The body read behind Read and its kin.
  int32_t ReadBody(void* ABuffer, int32_t ACount, bool ADecrypt);
  int32_t DoReadHeader(TBIFFHeader& AHeader);
  // Makes the record whose 4 header bytes, just consumed from offset APos,
  // lie at AAt (in the stream's bytes or a copy of them) the current one.
  void TakeHeader(const uint8_t* AAt, int64_t APos, TBIFFHeader& AHeader) {
    AHeader.RecID = static_cast<uint16_t>(AAt[0] | (AAt[1] << 8));
    AHeader.Length = static_cast<uint16_t>(AAt[2] | (AAt[3] << 8));
    FRecStart = APos;
    FRecId = AHeader.RecID;
    FRecLength = AHeader.Length;
    FReadCONTINUEPos = 0;
  }
  // Memory goes back to the system in steps of this size, which keeps the
  // calls to it rare.
  static constexpr int64_t kReleaseStep = int64_t{4} << 20;
  void DoReleaseBefore(int64_t AOffset);
  void SetReadView(std::unique_ptr<TPointerMemoryStream> AView);
  // Moves into the next continuation record of the current one.
  void NextContinuation();
  void CryptBody(uint8_t* AData, int32_t ACount, int64_t AStreamPos);
  void CheckCONTINUEWrite(const uint8_t* ABuffer, int32_t ACount);
  void PatchLength(int64_t AHeaderPos, uint16_t ALength);
  void WriteRaw(const void* ABuffer, int64_t ACount);

  std::unique_ptr<TCompoundFile> FStorage;  // the compound file read or being written
  TCompoundEntry* FWorkbookEntry = nullptr;  // its workbook stream
  TStream* FTargetStream = nullptr;
  TExtraObjects* FExtraObjects = nullptr;
  TXLSVBA* FVBA = nullptr;
  TExcelVersion FFileVersion = xvNone;
  std::unique_ptr<TStream> FStream;  // the record stream in use
  // FStream while it is read: the view of the bytes read, which every read
  // stream is. nullptr while writing or closed.
  TPointerMemoryStream* FView = nullptr;
  TLargeBuffer FOwnedBytes;          // the bytes of a plain stream being read
  std::filesystem::path FFileName;   // target of a write without target stream
  bool FWriting = false;
  bool FCompound = false;
  int32_t FStreamSize = 0;
  int32_t FWrittenBytes = 0;
  int64_t FWriteCONTINUEPos = -1;
  int32_t FReadCONTINUEPos = 0;  // body bytes consumed from the current record
  bool FReadCONTINUEActive = false;
  int32_t FMaxBytesWrite = -1;
  std::u16string FVBAReadError;
  bool FISAPIRead = false;
  bool FIsEncrypted = false;
  std::unique_ptr<TBIFFRC4> FCipher;
  // The current record: offset of its header (-1: none), id and length.
  int64_t FRecStart = -1;
  uint16_t FRecId = 0;
  uint16_t FRecLength = 0;
  // Bytes before this offset may have gone back to the system.
  int64_t FReleased = 0;
  // The bytes read are the stream's own (ReleaseBefore may give them back).
  bool FMayRelease = false;
};

}  // namespace xls
