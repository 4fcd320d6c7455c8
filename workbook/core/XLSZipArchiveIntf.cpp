/*
 * Gives access to ZIP archives through two interchangeable back ends that both drive a
 * TXLSZipArchive. One hands out streams that work directly on an archive entry or its compressor;
 * the other gathers a member in memory and adds it to the archive when its stream comes back to
 * CloseStream. Reading starts with LoadFromStream or LoadFromFile, followed by Find and
 * OpenStream. Writing starts with SaveToStream, members are added by Write or by a CreateStream
 * and CloseStream pair, and Close finishes the archive.
 */
#include "workbook/core/XLSZipArchiveIntf.h"

#include "platform/Exception.h"
#include "platform/FileUtils.h"

namespace xls {

namespace {

[[noreturn]] void RaiseNotFound(const std::u16string& AFilename) {
  throw EXLSException(u"Can not find file " + AFilename + u" in ZIP");
}

// Folder + "/" + name, or the name alone when there is no folder.
std::u16string JoinName(const std::u16string& AFolderName, const std::u16string& AFilename) {
  return AFolderName.empty() ? AFilename : AFolderName + u"/" + AFilename;
}

// Splits at the last "/" when that is not the first character.
void SplitEntryName(const std::u16string& AFilename, std::u16string& AFolder, std::u16string& AName) {
  const size_t at = AFilename.rfind(u'/');
  // "xl/worksheets/sheet1.xml" gives "xl/worksheets" and "sheet1.xml". In "/a.xml" the slash is at
  // 0, so the whole text stays the name and the folder is empty.
  if (at != std::u16string::npos && at >= 1) {
    AFolder = AFilename.substr(0, at);
    AName = AFilename.substr(at + 1);
  } else {
    AFolder.clear();
    AName = AFilename;
  }
}

// Works on its own copies, so the caller's strings stay as they are. "xl/" and "/a.xml" give
// "xl/a.xml"; with an empty folder "/a.xml" becomes "a.xml". Just one slash goes on each side.
std::u16string TrimmedJoin(std::u16string AFolderName, std::u16string AFilename) {
  if (!AFolderName.empty() && AFolderName.back() == u'/') AFolderName.pop_back();
  if (!AFilename.empty() && AFilename.front() == u'/') AFilename.erase(0, 1);
  return JoinName(AFolderName, AFilename);
}

}  // namespace

// FZipStream belongs to the base, so it is destroyed after the FZip of a derived class. The
// archive can therefore still reach its file while it is being torn down.
TXLSZipArchiveIntf::~TXLSZipArchiveIntf() = default;

void TXLSZipArchiveIntf::LoadFromFile(const std::u16string& AFilename) {
  // Opened before anything is replaced: when the file can not be opened, the exception leaves the
  // present archive and its stream untouched.
  auto file = std::make_unique<TFileStream>(PathFromText(AFilename), fmOpenRead);
  // The previous file goes only after the archive has let go of it (loading
  // closes what was open first).
  const std::unique_ptr<TStream> previous = std::move(FZipStream);
  FZipStream = std::move(file);
  LoadFromStream(*FZipStream);
}

// ---------------------------------------------------------------------------

TXLSOwnerStream::TXLSOwnerStream(TXLSZipFile& AZipStream, const std::u16string& AId)
    : FZipStream(&AZipStream), FId(AId), FAlive(AZipStream.Parent().EntriesToken()) {
  FZipStream->OpenRead();
}

// FZipStream is a raw pointer into the archive's entries. Once the token has expired it must not
// be followed, so there is nothing left to close here.
TXLSOwnerStream::~TXLSOwnerStream() {
  if (!FAlive.expired()) FZipStream->Close();
}

// The forwarding methods below fetch the entry here, Size and Position included, so a stream that
// outlives its entries raises instead of using a stale pointer.
TXLSZipFile& TXLSOwnerStream::Entry() const {
  if (FAlive.expired()) throw EXLSException("ZIP file is not open");
  return *FZipStream;
}

int64_t TXLSOwnerStream::Read(void* ABuffer, int64_t ACount) { return Entry().Read(ABuffer, ACount); }

int64_t TXLSOwnerStream::Write(const void* ABuffer, int64_t ACount) { return Entry().Write(ABuffer, ACount); }

int64_t TXLSOwnerStream::Seek(int64_t AOffset, TSeekOrigin AOrigin) { return Entry().Seek(AOffset, AOrigin); }

int64_t TXLSOwnerStream::Size() const { return Entry().UncompressedSize(); }

void TXLSOwnerStream::SetSize(int64_t ASize) { Entry().SetSize(ASize); }

int64_t TXLSOwnerStream::Position() const { return Entry().Position(); }

// ---------------------------------------------------------------------------

TXLSZipArchiveIntfXLS::TXLSZipArchiveIntfXLS() : FZip(std::make_unique<TXLSZipArchive>()) {}

TXLSZipArchiveIntfXLS::~TXLSZipArchiveIntfXLS() = default;

int32_t TXLSZipArchiveIntfXLS::Count() { return FZip->Count(); }

void TXLSZipArchiveIntfXLS::LoadFromStream(TStream& AStream) { FZip->OpenRead(AStream); }

int32_t TXLSZipArchiveIntfXLS::Find(const std::u16string& AFilename) { return FZip->Find(AFilename); }

std::unique_ptr<TStream> TXLSZipArchiveIntfXLS::OpenStream(const std::u16string& AFilename) {
  const int32_t index = Find(AFilename);
  if (index < 0) RaiseNotFound(AFilename);
  // The new stream belongs to the caller but only refers to the entry, so it is usable no longer
  // than the archive keeps its entries.
  return std::make_unique<TXLSOwnerStream>(FZip->Items(index), AFilename);
}

// Splitting and joining again tidies the name on the way: "xl//a.xml" splits into "xl/" and
// "a.xml" and is stored as "xl/a.xml", and "/a.xml" is stored as "a.xml".
TStream* TXLSZipArchiveIntfXLS::CreateStream(const std::u16string& AFilename) {
  std::u16string folder, name;
  SplitEntryName(AFilename, folder, name);
  return CreateStream(folder, name);
}

TStream* TXLSZipArchiveIntfXLS::CreateStream(const std::u16string& AFolderName, const std::u16string& AFilename) {
  return FZip->CreateStream(TrimmedJoin(AFolderName, AFilename));
}

void TXLSZipArchiveIntfXLS::CloseStream(TStream* AStream) {
  // The cast also yields null for a null AStream, so that raises here too and never reaches the
  // archive.
  if (dynamic_cast<TCompressionStream*>(AStream) == nullptr)
    throw EXLSException("Stream is not TCompressionStream");
  FZip->CloseStream(AStream);
}

void TXLSZipArchiveIntfXLS::Write(const std::u16string& AFilename, TStream& ASource) {
  std::u16string folder, name;
  SplitEntryName(AFilename, folder, name);
  Write(folder, name, ASource);
}

void TXLSZipArchiveIntfXLS::Write(const std::u16string& AFolderName, const std::u16string& AFilename,
                                  TStream& ASource) {
  // The source may stand anywhere, for instance at its end after being filled; without the rewind
  // only the rest of it would be stored.
  ASource.SetPosition(0);
  FZip->AddStream(TrimmedJoin(AFolderName, AFilename), ASource);
}

void TXLSZipArchiveIntfXLS::SaveToStream(TStream& AStream) { FZip->OpenWrite(AStream); }

void TXLSZipArchiveIntfXLS::Close() { FZip->Close(); }

// ---------------------------------------------------------------------------

TXLSZipArchiveIntfPlatform::TXLSZipArchiveIntfPlatform() : FZip(std::make_unique<TXLSZipArchive>()) {}

TXLSZipArchiveIntfPlatform::~TXLSZipArchiveIntfPlatform() = default;

int32_t TXLSZipArchiveIntfPlatform::Count() { return FZip->Count(); }

void TXLSZipArchiveIntfPlatform::LoadFromStream(TStream& AStream) { FZip->OpenRead(AStream); }

int32_t TXLSZipArchiveIntfPlatform::Find(const std::u16string& AFilename) { return FZip->Find(AFilename); }

// The member is unpacked completely before this returns. The result is independent of the archive:
// it can be read after Close, and two streams on one member do not disturb each other, at the
// price of holding the whole member in memory.
std::unique_ptr<TStream> TXLSZipArchiveIntfPlatform::OpenStream(const std::u16string& AFilename) {
  const int32_t index = Find(AFilename);
  if (index < 0) RaiseNotFound(AFilename);
  auto data = std::make_unique<TMemoryStream>();
  FZip->Items(index).SaveToStream(*data);
  data->SetPosition(0);
  return data;
}

TStream* TXLSZipArchiveIntfPlatform::CreateStream(const std::u16string& AFilename) {
  // An empty folder makes JoinName return the name as it stands, so "/a.xml" keeps its slash here,
  // unlike in TXLSZipArchiveIntfXLS.
  return CreateStream(std::u16string(), AFilename);
}

TStream* TXLSZipArchiveIntfPlatform::CreateStream(const std::u16string& AFolderName,
                                                  const std::u16string& AFilename) {
  // A second member before the first is handed back would leave the first
  // stream dangling in the caller's hands.
  if (FCurrStream) throw EXLSException("There is an active zip");
  FCurrFilename = JoinName(AFolderName, AFilename);
  FCurrStream = std::make_unique<TMemoryStream>();
  return FCurrStream.get();
}

void TXLSZipArchiveIntfPlatform::CloseStream(TStream* AStream) {
  // The null test is needed on its own: with no active member FCurrStream.get() is null as well,
  // and a null AStream would pass the comparison.
  if (AStream == nullptr || AStream != FCurrStream.get())
    throw EXLSException("The stream is not the active zip stream");
  // Freed in every case, also when storing it fails.
  const std::unique_ptr<TMemoryStream> data = std::move(FCurrStream);
  const std::u16string name = std::move(FCurrFilename);
  // A moved-from string has no guaranteed content. Clearing it, with FCurrStream already empty,
  // lets the next CreateStream start afresh even if AddStream raises.
  FCurrFilename.clear();
  // A member started with an empty folder and an empty name is dropped without being stored.
  if (!name.empty()) {
    data->SetPosition(0);
    FZip->AddStream(name, *data);
  }
}

void TXLSZipArchiveIntfPlatform::Write(const std::u16string& AFilename, TStream& ASource) {
  Write(std::u16string(), AFilename, ASource);
}

void TXLSZipArchiveIntfPlatform::Write(const std::u16string& AFolderName, const std::u16string& AFilename,
                                       TStream& ASource) {
  if (FCurrStream) throw EXLSException("There is an active zip");
  ASource.SetPosition(0);
  FZip->AddStream(JoinName(AFolderName, AFilename), ASource);
}

void TXLSZipArchiveIntfPlatform::SaveToStream(TStream& AStream) {
  FZip->OpenWrite(AStream);
  // Set only once OpenWrite has succeeded. Close writes to this stream again, so the caller has to
  // keep it alive until then.
  FWriteStream = &AStream;
}

void TXLSZipArchiveIntfPlatform::Close() {
  // An unfinished member stops the close before anything changes; the archive stays open, and
  // Close can be repeated after CloseStream.
  if (FCurrStream) throw EXLSException("There is an active zip");
  // Worked out before the archive is closed, because it asks for the mode and the member count of
  // the open archive.
  const bool wroteMembers = FWriteStream != nullptr && FZip->OpenMode() == xzomWrite && FZip->Count() > 0;
  FZip->Close();
  // The package signature at the start; an archive without members starts
  // with its end record, which must stay as it is.
  if (wroteMembers) {
    const uint8_t signature[4] = {0x50, 0x4B, 0x03, 0x04};
    // Position 0 is the start of the stream itself, so the archive has to begin there. Afterwards
    // the stream stands at 4, not at its end.
    FWriteStream->SetPosition(0);
    FWriteStream->WriteBuffer(signature, 4);
  }
  FWriteStream = nullptr;
}

}  // namespace xls
