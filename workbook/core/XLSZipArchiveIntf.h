#pragma once
// The archive access of the package layer: an abstract archive with eleven
// operations, and its two back ends. TXLSZipArchiveIntfXLS works on
// TXLSZipArchive directly (the default); TXLSZipArchiveIntfPlatform is the
// alternative, with the calling conventions of a general-purpose ZIP class
// (members handed out as memory streams, written when handed back), built
// on the same archive.
//
// Member names are paths inside the archive with "/" as separator.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Stream.h"
#include "workbook/core/XLSZipArchive.h"

namespace xls {

class TXLSZipArchiveIntf {
public:
  TXLSZipArchiveIntf() = default;
  TXLSZipArchiveIntf(const TXLSZipArchiveIntf&) = delete;
  TXLSZipArchiveIntf& operator=(const TXLSZipArchiveIntf&) = delete;
  virtual ~TXLSZipArchiveIntf();

  virtual int32_t Count() = 0;
  // Opens the archive held in AStream for reading; the stream stays the
  // caller's and must outlive the reading.
  virtual void LoadFromStream(TStream& AStream) = 0;
  // Index of a member, -1 when absent.
  virtual int32_t Find(const std::u16string& AFilename) = 0;
  // A new stream over the member's uncompressed data; raises "Can not find
  // file %s in ZIP" when there is none.
  virtual std::unique_ptr<TStream> OpenStream(const std::u16string& AFilename) = 0;
  // Starts a member; the caller writes its data into the returned stream,
  // which the back end keeps, and hands it back to CloseStream.
  virtual TStream* CreateStream(const std::u16string& AFilename) = 0;
  virtual TStream* CreateStream(const std::u16string& AFolderName, const std::u16string& AFilename) = 0;
  // Finishes the member started by the last CreateStream and frees its stream.
  virtual void CloseStream(TStream* AStream) = 0;
  // Adds a member holding the whole of ASource.
  virtual void Write(const std::u16string& AFilename, TStream& ASource) = 0;
  virtual void Write(const std::u16string& AFolderName, const std::u16string& AFilename, TStream& ASource) = 0;
  // Opens a new archive for writing into AStream.
  virtual void SaveToStream(TStream& AStream) = 0;
  // The zlib level of the members written (XLSZipArchive.h).
  virtual void SetDeflateLevel(int32_t ALevel) = 0;
  // Finishes the archive (in write mode this writes its directory).
  virtual void Close() = 0;

  // Opens the file for reading, keeps it, and loads the archive from it.
  void LoadFromFile(const std::u16string& AFilename);

protected:
  std::unique_ptr<TStream> FZipStream;
};

// The read stream over one member of TXLSZipArchiveIntfXLS: opens the entry
// when made and closes it when freed. Two of them on one member share the
// entry and cannot be read alternately. Once the archive is closed the
// stream refuses to read.
class TXLSOwnerStream : public TStream {
public:
  TXLSOwnerStream(TXLSZipFile& AZipStream, const std::u16string& AId);
  ~TXLSOwnerStream() override;

  int64_t Read(void* ABuffer, int64_t ACount) override;
  // Raises "Not implemented, write".
  int64_t Write(const void* ABuffer, int64_t ACount) override;
  int64_t Seek(int64_t AOffset, TSeekOrigin AOrigin) override;
  int64_t Size() const override;
  void SetSize(int64_t ASize) override;
  int64_t Position() const override;
  const std::u16string& Id() const { return FId; }

private:
  TXLSZipFile& Entry() const;

  TXLSZipFile* FZipStream;
  std::u16string FId;
  std::weak_ptr<void> FAlive;
};

class TXLSZipArchiveIntfXLS : public TXLSZipArchiveIntf {
public:
  TXLSZipArchiveIntfXLS();
  ~TXLSZipArchiveIntfXLS() override;

  int32_t Count() override;
  void LoadFromStream(TStream& AStream) override;
  int32_t Find(const std::u16string& AFilename) override;
  std::unique_ptr<TStream> OpenStream(const std::u16string& AFilename) override;
  // The name is split at its last "/" (unless that is its first character)
  // into folder and name.
  TStream* CreateStream(const std::u16string& AFilename) override;
  // One trailing "/" of the folder and one leading "/" of the name are
  // dropped before they are joined. The stream is a TCompressionStream.
  TStream* CreateStream(const std::u16string& AFolderName, const std::u16string& AFilename) override;
  // Raises "Stream is not TCompressionStream" for another kind of stream.
  void CloseStream(TStream* AStream) override;
  void Write(const std::u16string& AFilename, TStream& ASource) override;
  void Write(const std::u16string& AFolderName, const std::u16string& AFilename, TStream& ASource) override;
  void SaveToStream(TStream& AStream) override;
  void SetDeflateLevel(int32_t ALevel) override { FZip->SetDeflateLevel(ALevel); }
  void Close() override;

  TXLSZipArchive& Zip() { return *FZip; }

private:
  std::unique_ptr<TXLSZipArchive> FZip;
};

class TXLSZipArchiveIntfPlatform : public TXLSZipArchiveIntf {
public:
  TXLSZipArchiveIntfPlatform();
  ~TXLSZipArchiveIntfPlatform() override;

  int32_t Count() override;
  void LoadFromStream(TStream& AStream) override;
  int32_t Find(const std::u16string& AFilename) override;
  // A memory stream holding the member's uncompressed data.
  std::unique_ptr<TStream> OpenStream(const std::u16string& AFilename) override;
  // A memory stream; the (joined) name is kept, without trimming "/", until
  // CloseStream stores the stream's content under it.
  TStream* CreateStream(const std::u16string& AFilename) override;
  TStream* CreateStream(const std::u16string& AFolderName, const std::u16string& AFilename) override;
  void CloseStream(TStream* AStream) override;
  void Write(const std::u16string& AFilename, TStream& ASource) override;
  void Write(const std::u16string& AFolderName, const std::u16string& AFilename, TStream& ASource) override;
  void SaveToStream(TStream& AStream) override;
  void SetDeflateLevel(int32_t ALevel) override { FZip->SetDeflateLevel(ALevel); }
  void Close() override;

private:
  std::unique_ptr<TXLSZipArchive> FZip;
  std::u16string FCurrFilename;
  std::unique_ptr<TMemoryStream> FCurrStream;
  TStream* FWriteStream = nullptr;
};

}  // namespace xls
