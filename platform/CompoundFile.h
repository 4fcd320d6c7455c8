#pragma once
// Compound files (the structured-storage container of .xls workbooks and of
// encrypted packages), memory-first: a file is read whole into a tree of
// entries (storages and streams with their bytes), edited in memory and
// written back whole. Version 3 (512-byte sectors) is written; versions 3
// and 4 are read.
//
// Every count, sector id, chain and size read from a file is checked: a
// damaged or hostile file raises ECompoundFileError naming what is wrong,
// never a crash, a hang or an unbounded allocation.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/LargeBuffer.h"

namespace xls {

class TStream;

class ECompoundFileError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

enum TCompoundEntryType : uint8_t { cetStorage = 1, cetStream = 2, cetRoot = 5 };

using TClsid = std::array<uint8_t, 16>;

// One element of the tree: the root, a storage or a stream.
class TCompoundEntry {
public:
  TCompoundEntry(std::u16string AName, TCompoundEntryType AType);
  TCompoundEntry(const TCompoundEntry&) = delete;
  TCompoundEntry& operator=(const TCompoundEntry&) = delete;

  const std::u16string& Name() const { return FName; }
  TCompoundEntryType EntryType() const { return FType; }
  bool IsStream() const { return FType == cetStream; }
  bool IsStorage() const { return FType != cetStream; }

  const TClsid& Clsid() const { return FClsid; }
  void SetClsid(const TClsid& AValue) { FClsid = AValue; }
  uint32_t StateBits() const { return FStateBits; }
  void SetStateBits(uint32_t AValue) { FStateBits = AValue; }
  // FILETIME values (100 ns since 1601), 0 when not set.
  uint64_t CreationTime() const { return FCreationTime; }
  uint64_t ModifiedTime() const { return FModifiedTime; }
  void SetTimes(uint64_t ACreation, uint64_t AModified) {
    FCreationTime = ACreation;
    FModifiedTime = AModified;
  }

  // The bytes of a stream (empty for a storage). A large stream read from
  // a file whose sectors lie in one piece is a view into the file's buffer,
  // which its compound file holds; the writable form makes it a copy of its
  // own first.
  std::string_view Data() const { return FIsView ? FView : std::string_view(FData); }
  std::string& Data();
  void SetData(std::string AData) {
    FData = std::move(AData);
    FIsView = false;
  }

  // Children of a storage, in the order they were added or read.
  int32_t Count() const { return static_cast<int32_t>(FChildren.size()); }
  TCompoundEntry* Items(int32_t AIndex) const;
  // The child of that name, compared as the format compares names (ignoring
  // case, for the characters the format folds); nullptr when absent.
  TCompoundEntry* Find(std::u16string_view AName) const;
  // The child stream (storage) of that name; nullptr when absent or when
  // the child is of the other kind.
  TCompoundEntry* OpenStream(std::u16string_view AName) const;
  TCompoundEntry* OpenStorage(std::u16string_view AName) const;
  // A new empty stream (storage); an existing child of that name is
  // replaced. Names are 1..31 characters without '/', '\', ':' or '!';
  // anything else raises ECompoundFileError.
  TCompoundEntry* CreateStream(std::u16string_view AName);
  TCompoundEntry* CreateStorage(std::u16string_view AName);
  // Removes a child and everything below it; false when absent.
  bool Remove(std::u16string_view AName);
  // Deep copy of every child of this storage into ADest (replacing children
  // of the same name), except those named in AExclude, keeping CLSIDs, state
  // bits and times. ADest's own CLSID and state bits are set from this one.
  void CopyTo(TCompoundEntry& ADest, const std::vector<std::u16string>& AExclude = {}) const;

private:
  TCompoundEntry* AddChild(std::unique_ptr<TCompoundEntry> AChild);

  std::u16string FName;
  TCompoundEntryType FType;
  TClsid FClsid{};
  uint32_t FStateBits = 0;
  uint64_t FCreationTime = 0;
  uint64_t FModifiedTime = 0;
  std::string FData;
  std::string_view FView;
  bool FIsView = false;
  std::vector<std::unique_ptr<TCompoundEntry>> FChildren;

  friend class TCompoundFile;
};

class TCompoundFile {
public:
  // An empty file: a root entry named "Root Entry" with no children.
  TCompoundFile();
  ~TCompoundFile();

  // True when the bytes start with the compound-file signature.
  static bool HasSignature(std::string_view ABytes);
  static bool IsCompoundFile(const std::filesystem::path& APath);

  // Reads a whole file; ECompoundFileError when it is not a valid compound
  // file.
  static std::unique_ptr<TCompoundFile> FromBytes(std::string_view ABytes);
  // The whole stream from its start, read once into a buffer that the
  // result keeps as FromBuffer's does; the stream is left at position 0.
  static std::unique_ptr<TCompoundFile> FromStream(TStream& AStream);
  // A file read where it lies: its large streams whose sectors lie in one
  // piece are views into ABytes, which must outlive the result unchanged;
  // the others are gathered into copies.
  static std::unique_ptr<TCompoundFile> FromView(std::string_view ABytes);
  // Reads the file whole into one buffer, which the result keeps: its
  // large streams whose sectors lie in one piece are views into it.
  static std::unique_ptr<TCompoundFile> FromFile(const std::filesystem::path& APath);
  // The same on a file already read.
  static std::unique_ptr<TCompoundFile> FromBuffer(TLargeBuffer ABytes);

  TCompoundEntry& Root() { return *FRoot; }
  const TCompoundEntry& Root() const { return *FRoot; }
  // Major version of the file read (3 or 4); 3 for a new file.
  uint16_t MajorVersion() const { return FMajorVersion; }
  // Some stream views bytes that FromView was given: they are not this
  // file's to give back to the system.
  bool ViewsOuterBytes() const { return FViewsOuterBytes; }

  // Serialises as version 3: 512-byte sectors, streams below 4,096 bytes in
  // the mini stream, DIFAT sectors when needed, a valid red-black directory
  // tree.
  std::string SaveToBytes() const;
  void SaveToStream(TStream& AStream) const;
  // Atomic: a temporary file in the same folder, then renamed.
  void SaveToFile(const std::filesystem::path& APath) const;

private:
  class TReader;  // the parser of FromBytes (CompoundFile.cpp)

  // Hands the file to AOut piece by piece: the sectors up to the large
  // streams, then each large stream from its own buffer with its padding,
  // so that saving does not copy the streams into a second image.
  void Save(const std::function<void(std::string_view)>& AOut) const;

  // The file read by FromBuffer while some stream is a view into it.
  TLargeBuffer FBytes;
  std::unique_ptr<TCompoundEntry> FRoot;
  uint16_t FMajorVersion = 3;
  bool FViewsOuterBytes = false;
};

}  // namespace xls
