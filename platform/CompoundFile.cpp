#include "platform/CompoundFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/CaseMap.h"
#include "platform/FileUtils.h"
#include "platform/LargeBuffer.h"
#include "platform/LittleEndian.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"

namespace xls {

namespace {

constexpr char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
constexpr uint32_t kMaxRegSect = 0xFFFFFFFA;  // sector ids from here on are markers
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint64_t kMiniCutoff = 4096;
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kHeaderDifatCount = 109;
constexpr size_t kMaxNameLength = 31;
// Version 3 keeps only 32 bits of a size, and the format limits its streams
// to 2 GiB.
constexpr uint64_t kMaxStreamSizeV3 = 0x80000000;
// Storages nested deeper than this are refused on read: no real file comes
// near it, and it bounds the recursion of everything that walks the tree.
constexpr int kMaxDepth = 1000;
// Writing: 512-byte sectors.
constexpr uint32_t kWriteSectorSize = 512;
constexpr uint32_t kIdsPerSector = kWriteSectorSize / 4;

[[noreturn]] void Fail(const std::string& AText) { throw ECompoundFileError("Compound file: " + AText); }

std::string Quote(std::u16string_view AName) { return "\"" + Utf16ToUtf8(AName) + "\""; }

// The order of the directory tree: a shorter name first, names of one
// length by their upper-cased code units.
int CompareNames(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  return UnicodeCompareText(A, B);
}

void CheckNewName(std::u16string_view AName) {
  if (AName.empty()) Fail("an entry name cannot be empty");
  if (AName.size() > kMaxNameLength)
    Fail("the name " + Quote(AName) + " is longer than 31 characters");
  for (char16_t c : AName)
    if (c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0)
      Fail("the name " + Quote(AName) + " contains a character that names cannot hold ('/', '\\', ':', '!' or U+0000)");
}

std::unique_ptr<TCompoundEntry> Clone(const TCompoundEntry& ASource) {
  auto copy = std::make_unique<TCompoundEntry>(ASource.Name(), ASource.EntryType());
  copy->SetClsid(ASource.Clsid());
  copy->SetStateBits(ASource.StateBits());
  copy->SetTimes(ASource.CreationTime(), ASource.ModifiedTime());
  copy->SetData(std::string(ASource.Data()));
  if (ASource.Count() > 0) ASource.CopyTo(*copy);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCompoundEntry

TCompoundEntry::TCompoundEntry(std::u16string AName, TCompoundEntryType AType)
    : FName(std::move(AName)), FType(AType) {}

std::string& TCompoundEntry::Data() {
  if (FIsView) {
    FData.assign(FView);
    FView = {};
    FIsView = false;
  }
  return FData;
}

TCompoundEntry* TCompoundEntry::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FChildren[static_cast<size_t>(AIndex)].get();
}

TCompoundEntry* TCompoundEntry::Find(std::u16string_view AName) const {
  for (const auto& child : FChildren)
    if (UnicodeSameText(child->FName, AName)) return child.get();
  return nullptr;
}

TCompoundEntry* TCompoundEntry::OpenStream(std::u16string_view AName) const {
  TCompoundEntry* entry = Find(AName);
  return entry && entry->IsStream() ? entry : nullptr;
}

TCompoundEntry* TCompoundEntry::OpenStorage(std::u16string_view AName) const {
  TCompoundEntry* entry = Find(AName);
  return entry && entry->IsStorage() ? entry : nullptr;
}

TCompoundEntry* TCompoundEntry::CreateStream(std::u16string_view AName) {
  CheckNewName(AName);
  return AddChild(std::make_unique<TCompoundEntry>(std::u16string(AName), cetStream));
}

TCompoundEntry* TCompoundEntry::CreateStorage(std::u16string_view AName) {
  CheckNewName(AName);
  return AddChild(std::make_unique<TCompoundEntry>(std::u16string(AName), cetStorage));
}

bool TCompoundEntry::Remove(std::u16string_view AName) {
  for (auto it = FChildren.begin(); it != FChildren.end(); ++it)
    if (UnicodeSameText((*it)->FName, AName)) {
      FChildren.erase(it);
      return true;
    }
  return false;
}

// A child of the same name is replaced in its place; a new one goes last.
TCompoundEntry* TCompoundEntry::AddChild(std::unique_ptr<TCompoundEntry> AChild) {
  if (IsStream()) Fail("the stream " + Quote(FName) + " cannot hold entries");
  TCompoundEntry* result = AChild.get();
  for (auto& child : FChildren)
    if (UnicodeSameText(child->FName, result->FName)) {
      child = std::move(AChild);
      return result;
    }
  FChildren.push_back(std::move(AChild));
  return result;
}

void TCompoundEntry::CopyTo(TCompoundEntry& ADest, const std::vector<std::u16string>& AExclude) const {
  if (ADest.IsStream()) Fail("cannot copy entries into the stream " + Quote(ADest.FName));
  // Every copy is made before the target changes, so that copying into
  // this entry itself or into one of its descendants sees the old tree.
  std::vector<std::unique_ptr<TCompoundEntry>> copies;
  for (const auto& child : FChildren) {
    const bool excluded = std::any_of(AExclude.begin(), AExclude.end(),
                                      [&](const std::u16string& name) { return UnicodeSameText(name, child->FName); });
    if (!excluded) copies.push_back(Clone(*child));
  }
  ADest.FClsid = FClsid;
  ADest.FStateBits = FStateBits;
  // Names already in the target, by their folded form (a storage read from a
  // file may hold many thousands).
  std::unordered_map<std::u16string, size_t> index;
  for (size_t i = 0; i < ADest.FChildren.size(); ++i) index.emplace(UnicodeUpperCase(ADest.FChildren[i]->FName), i);
  for (auto& copy : copies) {
    auto [it, added] = index.emplace(UnicodeUpperCase(copy->FName), ADest.FChildren.size());
    if (added)
      ADest.FChildren.push_back(std::move(copy));
    else
      ADest.FChildren[it->second] = std::move(copy);
  }
}

// ---------------------------------------------------------------------------
// Reading

class TCompoundFile::TReader {
public:
  // AOwned, when given, holds ABytes and may keep them: large streams
  // whose sectors follow each other become views into it, and the sectors
  // of the others go back to the system once gathered. With AView alone
  // the bytes are someone else's that outlive the file: the same streams
  // view them, and nothing of them goes back to the system.
  explicit TReader(std::string_view ABytes, TLargeBuffer* AOwned = nullptr, bool AView = false)
      : FBytes(ABytes), FOwned(AOwned), FMayView(AView || AOwned) {}

  // True when some stream read is a view into the held buffer.
  bool Viewed() const { return FViewed; }

  void Load(TCompoundFile& AFile) {
    ReadHeader();
    ReadFat();
    ReadDirectory();
    BuildTree(AFile);
    AFile.FMajorVersion = FMajor;
  }

private:
  // One directory entry as stored.
  struct TRawEntry {
    std::u16string Name;
    uint8_t Type = 0;
    uint32_t Left = kNoStream, Right = kNoStream, Child = kNoStream;
    TClsid Clsid{};
    uint32_t StateBits = 0;
    uint64_t CreationTime = 0, ModifiedTime = 0;
    uint32_t Start = kEndOfChain;
    uint64_t Size = 0;
  };

  // Sectors and mini sectors belong to one owner each: a chain that comes
  // back to a sector of its own loops; one that enters a sector of another
  // owner is cross-linked. Both are errors, and checking them bounds every
  // walk by the size of the file (and the memory by the file's bytes).
  uint32_t NewOwner(std::string AWhat) {
    FOwnerNames.push_back(std::move(AWhat));
    return static_cast<uint32_t>(FOwnerNames.size() - 1);
  }
  void Claim(std::vector<uint32_t>& AOwners, uint32_t AId, uint32_t AOwner, const std::string& AChain,
             const char* AUnit) {
    const uint32_t owner = AOwners[AId];
    if (owner == AOwner) Fail(AChain + " loops at " + AUnit + " " + std::to_string(AId));
    if (owner != 0)
      Fail(std::string(AUnit) + " " + std::to_string(AId) + " of " + FOwnerNames[AOwner] + " is also used by " +
           FOwnerNames[owner]);
    AOwners[AId] = AOwner;
  }

  // The bytes of a sector that the file holds: a whole sector, or less for
  // the last sector of a file that ends inside it.
  std::string_view SectorBytes(uint32_t AId) const {
    const uint64_t offset = (static_cast<uint64_t>(AId) + 1) * FSectorSize;
    return FBytes.substr(offset, std::min<uint64_t>(FSectorSize, FBytes.size() - offset));
  }

  void ReadHeader() {
    if (FBytes.size() < 512)
      Fail("the file is too short for a header (" + std::to_string(FBytes.size()) + " bytes)");
    const char* h = FBytes.data();
    if (std::memcmp(h, kSignature, 8) != 0) Fail("not a compound file (wrong signature)");
    FMajor = LoadLE16(h + 26);
    if (FMajor != 3 && FMajor != 4) Fail("unsupported version " + std::to_string(FMajor));
    if (LoadLE16(h + 28) != 0xFFFE) Fail("wrong byte order mark (" + std::to_string(LoadLE16(h + 28)) + ", not 65534)");
    const uint16_t shift = LoadLE16(h + 30);
    if (shift != 9 && shift != 12) Fail("unsupported sector size (shift " + std::to_string(shift) + ")");
    if (LoadLE16(h + 32) != 6) Fail("unsupported mini sector size (shift " + std::to_string(LoadLE16(h + 32)) + ")");
    // A version that does not match its sector size is read by the sector
    // size, which alone fixes the layout (olefile does the same). Only the
    // low 32 bits of a size count in version 3 files; writers leave garbage
    // in the high ones.
    FSectorSize = 1u << shift;
    FSize32 = FMajor == 3 || FSectorSize == 512;
    // The header's count of directory sectors, its transaction signature and
    // its mini-stream cutoff are not used: the directory is its chain, and
    // the cutoff is fixed at 4,096 bytes whatever a writer puts there.
    FFatCount = LoadLE32(h + 44);
    FDirStart = LoadLE32(h + 48);
    FMiniFatStart = LoadLE32(h + 60);
    FMiniFatCount = LoadLE32(h + 64);
    FDifatStart = LoadLE32(h + 68);
    // The sectors the file holds, the last one possibly cut short: writers
    // that end the file with the last byte of data instead of padding the
    // final sector exist, and olefile reads them.
    const uint64_t sectors = FBytes.size() > FSectorSize ? (FBytes.size() - 1) / FSectorSize : 0;
    FSectorCount = static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegSect));
    FSectorOwners.assign(FSectorCount, 0);
    FOwnerNames.assign(1, "");
  }

  void ReadFat() {
    // The ids of the FAT sectors: the first 109 in the header, the rest in
    // the DIFAT chain. The header's count is only an upper bound (real files
    // carry garbage in its high bits), and so is the number of sectors the
    // file holds; a list that ends early (a free or end marker) ends the FAT
    // there, as olefile reads it. A chain that needs the missing part fails
    // with its own message.
    const uint32_t fatCount = std::min(FFatCount, FSectorCount);
    std::vector<uint32_t> ids;
    bool ended = false;
    auto take = [&](uint32_t AId) {
      if (AId == kFreeSect || AId == kEndOfChain) {
        ended = true;
        return;
      }
      ids.push_back(AId);
    };
    for (uint32_t i = 0; i < std::min(fatCount, kHeaderDifatCount) && !ended; ++i) take(LoadLE32(FBytes.data() + 76 + 4 * i));
    const uint32_t difatOwner = NewOwner("the DIFAT");
    uint32_t difat = FDifatStart;
    const uint32_t perDifat = FSectorSize / 4 - 1;
    while (!ended && ids.size() < fatCount) {
      if (difat == kEndOfChain || difat == kFreeSect) break;
      if (difat >= FSectorCount)
        Fail("DIFAT sector " + std::to_string(difat) + " lies outside the file (" + std::to_string(FSectorCount) +
             " sectors)");
      Claim(FSectorOwners, difat, difatOwner, "DIFAT chain", "sector");
      std::string sector(SectorBytes(difat));
      sector.resize(FSectorSize, '\xFF');
      for (uint32_t i = 0; i < perDifat && !ended && ids.size() < fatCount; ++i) take(LoadLE32(sector.data() + 4 * i));
      difat = LoadLE32(sector.data() + 4 * perDifat);
    }
    const uint32_t fatOwner = NewOwner("the FAT");
    const uint32_t perFat = FSectorSize / 4;
    FFat.reserve(std::min<uint64_t>(static_cast<uint64_t>(ids.size()) * perFat, FSectorCount));
    for (uint32_t id : ids) {
      if (id >= FSectorCount)
        Fail("FAT sector " + std::to_string(id) + " lies outside the file (" + std::to_string(FSectorCount) +
             " sectors)");
      if (FSectorOwners[id] == fatOwner) Fail("FAT sector " + std::to_string(id) + " is listed twice");
      Claim(FSectorOwners, id, fatOwner, "", "sector");
      // A FAT sector cut short by the end of the file describes sectors
      // beyond it: the missing entries read as free.
      std::string sector(SectorBytes(id));
      sector.resize(FSectorSize, '\xFF');
      for (uint32_t i = 0; i < perFat && FFat.size() < FSectorCount; ++i) FFat.push_back(LoadLE32(sector.data() + 4 * i));
    }
  }

  // Follows a FAT chain from AStart: ACount sectors (for a stream of ASize
  // bytes), or to its end marker when ACount is kToEnd.
  static constexpr uint64_t kToEnd = UINT64_MAX;
  std::vector<uint32_t> FatChain(uint32_t AStart, uint64_t ACount, uint32_t AOwner, uint64_t ASize = 0) {
    const std::string chain = "FAT chain of " + FOwnerNames[AOwner];
    std::vector<uint32_t> ids;
    uint32_t id = AStart;
    for (uint64_t i = 0; ACount == kToEnd ? id != kEndOfChain : i < ACount; ++i) {
      if (id >= FSectorCount) {
        if (id == kEndOfChain)
          Fail(FOwnerNames[AOwner] + " is " + std::to_string(ASize) + " bytes, but its chain ends after " +
               std::to_string(i) + " sectors");
        Fail(chain + " points at sector " + std::to_string(id) + ", outside the file (" +
             std::to_string(FSectorCount) + " sectors)");
      }
      Claim(FSectorOwners, id, AOwner, chain, "sector");
      ids.push_back(id);
      if (ACount != kToEnd && i + 1 == ACount) break;  // an over-long chain is left unread, as olefile does
      if (id >= FFat.size()) Fail(chain + " reaches sector " + std::to_string(id) + ", which the FAT does not cover");
      id = FFat[id];
    }
    return ids;
  }

  // The bytes of a chain's sectors, ASize at most. Only the last sector may
  // be cut short by the end of the file; the data then ends with the file.
  std::string Gather(const std::vector<uint32_t>& AIds, uint64_t ASize, uint32_t AOwner) {
    std::string data;
    ReserveLarge(data, static_cast<size_t>(std::min<uint64_t>(ASize, static_cast<uint64_t>(AIds.size()) * FSectorSize)));
    for (size_t i = 0; i < AIds.size(); ++i) {
      const std::string_view sector = SectorBytes(AIds[i]);
      const uint64_t wanted = std::min<uint64_t>(FSectorSize, ASize - data.size());
      if (sector.size() < wanted && i + 1 < AIds.size())
        Fail("sector " + std::to_string(AIds[i]) + " of " + FOwnerNames[AOwner] +
             " is cut short by the end of the file");
      data.append(sector.substr(0, wanted));
    }
    return data;
  }

  // A stream in the regular sectors. A file cut inside the stream's last
  // sector gives the bytes it still holds: real files end that way (a
  // writer that stopped at its last byte of data), and olefile reads them
  // so. Every other shortfall is an error.
  std::vector<uint32_t> FatStreamChain(uint32_t AStart, uint64_t ASize, uint32_t AOwner) {
    const uint64_t sectors = ASize / FSectorSize + (ASize % FSectorSize != 0);
    if (sectors > FSectorCount)
      Fail(FOwnerNames[AOwner] + " declares " + std::to_string(ASize) + " bytes, more than the file holds");
    return FatChain(AStart, sectors, AOwner, ASize);
  }
  std::string ReadFatStream(uint32_t AStart, uint64_t ASize, uint32_t AOwner) {
    return Gather(FatStreamChain(AStart, ASize, AOwner), ASize, AOwner);
  }

  // A stream of the tree in the regular sectors, into AEntry. From a held
  // buffer, a stream whose sectors follow each other is a view of them
  // (bounded as gathering bounds it: only its last sector can be cut short
  // by the end of the file, since every sector of a chain lies inside the
  // file and the sector after a whole one starts where it ends); the
  // sectors of any other stream are gathered and then given back to the
  // system, which is safe as every sector has one owner and each chain is
  // read once.
  void ReadLargeStream(TCompoundEntry& AEntry, uint32_t AStart, uint64_t ASize, uint32_t AOwner) {
    const std::vector<uint32_t> ids = FatStreamChain(AStart, ASize, AOwner);
    const auto runEnd = [&](size_t AFrom) {
      size_t to = AFrom + 1;
      while (to < ids.size() && ids[to] == ids[to - 1] + 1) ++to;
      return to;
    };
    if (FMayView && !ids.empty() && runEnd(0) == ids.size()) {
      const uint64_t offset = (static_cast<uint64_t>(ids[0]) + 1) * FSectorSize;
      AEntry.FView = FBytes.substr(offset, std::min<uint64_t>(ASize, FBytes.size() - offset));
      AEntry.FIsView = true;
      FViewed = true;
      return;
    }
    AEntry.FData = Gather(ids, ASize, AOwner);
    if (!FOwned) return;
    for (size_t from = 0; from < ids.size();) {
      const size_t to = runEnd(from);
      FOwned->Discard((static_cast<size_t>(ids[from]) + 1) * FSectorSize, (to - from) * FSectorSize);
      from = to;
    }
  }

  void ReadDirectory() {
    if (FDirStart >= FSectorCount)
      Fail("the directory starts at sector " + std::to_string(FDirStart) + ", outside the file (" +
           std::to_string(FSectorCount) + " sectors)");
    const uint32_t owner = NewOwner("the directory");
    const auto ids = FatChain(FDirStart, kToEnd, owner);
    FDirectory = Gather(ids, UINT64_MAX, owner);
    FEntryCount = static_cast<uint32_t>(FDirectory.size() / kEntrySize);
    if (FEntryCount == 0) Fail("the directory holds no entries");
  }

  TRawEntry Entry(uint32_t AId) const {
    const char* p = FDirectory.data() + static_cast<size_t>(AId) * kEntrySize;
    TRawEntry e;
    const uint16_t nameBytes = LoadLE16(p + 64);
    if (nameBytes > 64 || nameBytes % 2 != 0)
      Fail("directory entry " + std::to_string(AId) + " has a bad name length (" + std::to_string(nameBytes) +
           " bytes)");
    // The length counts the terminating U+0000.
    for (int i = 0; i + 1 < nameBytes / 2; ++i) e.Name.push_back(static_cast<char16_t>(LoadLE16(p + 2 * i)));
    e.Type = static_cast<uint8_t>(p[66]);
    e.Left = LoadLE32(p + 68);
    e.Right = LoadLE32(p + 72);
    e.Child = LoadLE32(p + 76);
    std::memcpy(e.Clsid.data(), p + 80, 16);
    e.StateBits = LoadLE32(p + 96);
    e.CreationTime = LoadLE64(p + 100);
    e.ModifiedTime = LoadLE64(p + 108);
    e.Start = LoadLE32(p + 116);
    e.Size = FSize32 ? LoadLE32(p + 120) : LoadLE64(p + 120);
    return e;
  }

  // The mini FAT and the mini stream (the root entry's chain), read when
  // the first small stream needs them: a file without small streams may
  // carry garbage there.
  void LoadMini() {
    if (FMiniLoaded) return;
    FMiniLoaded = true;
    FMiniStream = ReadFatStream(FRootStart, FRootSize, NewOwner("the mini stream"));
    const uint32_t owner = NewOwner("the mini FAT");
    // As olefile: the declared number of sectors at most, fewer when the
    // chain ends first (the entries that matter are checked when used). A
    // chain longer than the file loops or leaves it, and fails.
    std::vector<uint32_t> ids;
    const std::string chain = "FAT chain of the mini FAT";
    for (uint32_t id = FMiniFatStart, i = 0; i < FMiniFatCount && id != kEndOfChain; ++i) {
      if (id >= FSectorCount)
        Fail(chain + " points at sector " + std::to_string(id) + ", outside the file (" +
             std::to_string(FSectorCount) + " sectors)");
      Claim(FSectorOwners, id, owner, chain, "sector");
      ids.push_back(id);
      if (id >= FFat.size()) break;
      id = FFat[id];
    }
    const std::string bytes = Gather(ids, UINT64_MAX, owner);
    const uint64_t miniSectors = FRootSize / kMiniSectorSize + (FRootSize % kMiniSectorSize != 0);
    const size_t count = static_cast<size_t>(std::min<uint64_t>(bytes.size() / 4, miniSectors));
    FMiniFat.resize(count);
    for (size_t i = 0; i < count; ++i) FMiniFat[i] = LoadLE32(bytes.data() + 4 * i);
    FMiniOwners.assign(count, 0);
  }

  std::string ReadMiniStream(uint32_t AStart, uint64_t ASize, uint32_t AOwner) {
    LoadMini();
    const std::string chain = "mini FAT chain of " + FOwnerNames[AOwner];
    const uint64_t count = ASize / kMiniSectorSize + (ASize % kMiniSectorSize != 0);
    std::string data;
    data.reserve(ASize);
    uint32_t id = AStart;
    for (uint64_t i = 0; i < count; ++i) {
      if (id >= FMiniFat.size()) {
        if (id == kEndOfChain)
          Fail(FOwnerNames[AOwner] + " is " + std::to_string(ASize) + " bytes, but its chain ends after " +
               std::to_string(i) + " mini sectors");
        Fail(chain + " points at mini sector " + std::to_string(id) + ", outside the mini stream (" +
             std::to_string(FMiniFat.size()) + " mini sectors)");
      }
      Claim(FMiniOwners, id, AOwner, chain, "mini sector");
      const uint64_t offset = static_cast<uint64_t>(id) * kMiniSectorSize;
      const uint64_t wanted = std::min<uint64_t>(kMiniSectorSize, ASize - data.size());
      const uint64_t held = offset < FMiniStream.size() ? std::min<uint64_t>(wanted, FMiniStream.size() - offset) : 0;
      // Short only when the mini stream itself ends with a file cut inside
      // its last sector (see ReadFatStream).
      if (held < wanted && i + 1 < count)
        Fail("mini sector " + std::to_string(id) + " of " + FOwnerNames[AOwner] +
             " is cut short by the end of the file");
      if (held > 0) data.append(FMiniStream, static_cast<size_t>(offset), static_cast<size_t>(held));
      id = FMiniFat[id];
    }
    return data;
  }

  // Walks the red-black tree of every storage, in order, into the children
  // of the storage's entry. Only entries reachable from the root are read:
  // unused slots, which some writers leave filled with garbage, are never
  // looked at (olefile does the same).
  void BuildTree(TCompoundFile& AFile) {
    std::vector<uint8_t> seen(FEntryCount, 0);
    const TRawEntry root = Entry(0);
    if (root.Type != cetRoot) Fail("the first directory entry is not the root (type " + std::to_string(root.Type) + ")");
    seen[0] = 1;
    FRootStart = root.Start;
    FRootSize = root.Size;
    AFile.FRoot = MakeEntry(root, cetRoot);

    struct TPending {
      TCompoundEntry* Storage;
      uint32_t Child;
      std::string Path;
      int Depth;
    };
    std::vector<TPending> work{{AFile.FRoot.get(), root.Child, "", 0}};
    std::vector<uint32_t> stack;
    while (!work.empty()) {
      const TPending pending = std::move(work.back());
      work.pop_back();
      auto check = [&](uint32_t AId) {
        if (AId >= FEntryCount)
          Fail("directory entry " + std::to_string(AId) + " (in " + Where(pending.Path) +
               ") is out of range (" + std::to_string(FEntryCount) + " entries)");
        if (seen[AId])
          Fail("directory entry " + std::to_string(AId) + " (in " + Where(pending.Path) +
               ") is reached twice: the directory is not a tree");
        seen[AId] = 1;
      };
      uint32_t id = pending.Child;
      while (id != kNoStream || !stack.empty()) {
        while (id != kNoStream) {
          check(id);
          stack.push_back(id);
          id = Entry(id).Left;
        }
        const TRawEntry raw = Entry(stack.back());
        const uint32_t rawId = stack.back();
        stack.pop_back();
        id = raw.Right;
        const std::string path = pending.Path.empty() ? Utf16ToUtf8(raw.Name) : pending.Path + "/" + Utf16ToUtf8(raw.Name);
        if (raw.Type == cetStream) {
          auto entry = MakeEntry(raw, cetStream);
          // A stream's child link has no meaning and is ignored.
          const uint32_t owner = NewOwner("stream \"" + path + "\"");
          if (raw.Size >= kMiniCutoff)
            ReadLargeStream(*entry, raw.Start, raw.Size, owner);
          else if (raw.Size > 0)
            entry->FData = ReadMiniStream(raw.Start, raw.Size, owner);
          pending.Storage->FChildren.push_back(std::move(entry));
        } else if (raw.Type == cetStorage) {
          if (pending.Depth + 1 > kMaxDepth)
            Fail("storages nested deeper than " + std::to_string(kMaxDepth) + " levels");
          pending.Storage->FChildren.push_back(MakeEntry(raw, cetStorage));
          work.push_back({pending.Storage->FChildren.back().get(), raw.Child, path, pending.Depth + 1});
        } else {
          Fail("directory entry " + std::to_string(rawId) + " (" + Where(path) + ") has type " +
               std::to_string(raw.Type) + ", neither a stream nor a storage");
        }
      }
      CheckUnique(*pending.Storage, pending.Path);
    }
  }

  static std::string Where(const std::string& APath) {
    return APath.empty() ? std::string("the root") : "\"" + APath + "\"";
  }

  static std::unique_ptr<TCompoundEntry> MakeEntry(const TRawEntry& ARaw, TCompoundEntryType AType) {
    auto entry = std::make_unique<TCompoundEntry>(ARaw.Name, AType);
    entry->FClsid = ARaw.Clsid;
    entry->FStateBits = ARaw.StateBits;
    entry->FCreationTime = ARaw.CreationTime;
    entry->FModifiedTime = ARaw.ModifiedTime;
    return entry;
  }

  // Two children of one name cannot be told apart by a name lookup and
  // could not be written back into a valid tree.
  static void CheckUnique(const TCompoundEntry& AStorage, const std::string& APath) {
    std::vector<const std::u16string*> names;
    for (const auto& child : AStorage.FChildren) names.push_back(&child->FName);
    std::sort(names.begin(), names.end(),
              [](const std::u16string* a, const std::u16string* b) { return CompareNames(*a, *b) < 0; });
    for (size_t i = 1; i < names.size(); ++i)
      if (CompareNames(*names[i - 1], *names[i]) == 0)
        Fail(Where(APath) + " holds two entries named " + Quote(*names[i]));
  }

  std::string_view FBytes;
  TLargeBuffer* FOwned = nullptr;
  bool FMayView = false;
  bool FViewed = false;
  uint16_t FMajor = 3;
  uint32_t FSectorSize = 512;
  bool FSize32 = true;
  uint32_t FSectorCount = 0;
  uint32_t FFatCount = 0, FDirStart = 0, FMiniFatStart = 0, FMiniFatCount = 0, FDifatStart = 0;
  std::vector<uint32_t> FFat;
  std::vector<uint32_t> FSectorOwners;
  std::vector<std::string> FOwnerNames;
  std::string FDirectory;
  uint32_t FEntryCount = 0;
  uint32_t FRootStart = kEndOfChain;
  uint64_t FRootSize = 0;
  bool FMiniLoaded = false;
  std::string FMiniStream;
  std::vector<uint32_t> FMiniFat;
  std::vector<uint32_t> FMiniOwners;
};

// ---------------------------------------------------------------------------
// TCompoundFile

TCompoundFile::TCompoundFile() : FRoot(std::make_unique<TCompoundEntry>(u"Root Entry", cetRoot)) {}

TCompoundFile::~TCompoundFile() = default;

bool TCompoundFile::HasSignature(std::string_view ABytes) {
  return ABytes.size() >= 8 && std::memcmp(ABytes.data(), kSignature, 8) == 0;
}

bool TCompoundFile::IsCompoundFile(const std::filesystem::path& APath) {
  std::ifstream in(APath, std::ios::binary);
  char head[8];
  return in && in.read(head, 8) && HasSignature(std::string_view(head, 8));
}

std::unique_ptr<TCompoundFile> TCompoundFile::FromBytes(std::string_view ABytes) {
  auto file = std::make_unique<TCompoundFile>();
  TReader(ABytes).Load(*file);
  return file;
}

std::unique_ptr<TCompoundFile> TCompoundFile::FromStream(TStream& AStream) {
  AStream.SetPosition(0);
  TLargeBuffer bytes = ReadStreamRestLarge(AStream);
  AStream.SetPosition(0);
  return FromBuffer(std::move(bytes));
}

std::unique_ptr<TCompoundFile> TCompoundFile::FromView(std::string_view ABytes) {
  auto file = std::make_unique<TCompoundFile>();
  TReader reader(ABytes, nullptr, true);
  reader.Load(*file);
  file->FViewsOuterBytes = reader.Viewed();
  return file;
}

std::unique_ptr<TCompoundFile> TCompoundFile::FromFile(const std::filesystem::path& APath) {
  return FromBuffer(ReadWholeFileLarge(APath));
}

std::unique_ptr<TCompoundFile> TCompoundFile::FromBuffer(TLargeBuffer ABytes) {
  auto file = std::make_unique<TCompoundFile>();
  TReader reader(ABytes.View(), &ABytes);
  reader.Load(*file);
  // The buffer is kept only while a stream views it.
  if (reader.Viewed()) file->FBytes = std::move(ABytes);
  return file;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// One directory slot of the file being written.
struct TDirSlot {
  const TCompoundEntry* Entry;
  uint32_t Left = kNoStream, Right = kNoStream, Child = kNoStream;
  bool Red = false;
  uint32_t Start = kEndOfChain;
  uint64_t Size = 0;
};

// Links the children of one storage, already in the tree's order in
// ASlots[ABase + ALow .. ABase + AHigh), into a balanced binary tree and
// answers its root. Halving the range at its middle keeps every null link at
// the last two depths, so colouring the nodes of the deepest level red (when
// that level is not full) and every other node black gives the same number
// of black nodes on every path and no red node with a red child: a valid
// red-black tree.
uint32_t LinkBalanced(std::vector<TDirSlot>& ASlots, uint32_t ABase, uint32_t ALow, uint32_t AHigh, int ADepth,
                      int ARedDepth) {
  if (ALow >= AHigh) return kNoStream;
  const uint32_t middle = ALow + (AHigh - ALow) / 2;
  TDirSlot& slot = ASlots[ABase + middle];
  slot.Red = ADepth == ARedDepth;
  slot.Left = LinkBalanced(ASlots, ABase, ALow, middle, ADepth + 1, ARedDepth);
  slot.Right = LinkBalanced(ASlots, ABase, middle + 1, AHigh, ADepth + 1, ARedDepth);
  return ABase + middle;
}

uint64_t CeilDiv(uint64_t A, uint64_t B) { return A / B + (A % B != 0); }

std::string SlotPath(const std::vector<TDirSlot>& ASlots, const std::vector<uint32_t>& AParents, uint32_t AId) {
  if (AId == 0) return "the root";
  std::u16string path = ASlots[AId].Entry->Name();
  for (uint32_t p = AParents[AId]; p != 0; p = AParents[p]) path = ASlots[p].Entry->Name() + u"/" + path;
  return "\"" + Utf16ToUtf8(path) + "\"";
}

}  // namespace

void TCompoundFile::Save(const std::function<void(std::string_view)>& AOut) const {
  // The directory: the root, then the children of each storage together,
  // storage after storage, each group sorted in the tree's order.
  std::vector<TDirSlot> slots{{FRoot.get()}};
  std::vector<uint32_t> parents{0};
  for (uint32_t i = 0; i < slots.size(); ++i) {
    const TCompoundEntry& storage = *slots[i].Entry;
    if (!storage.IsStorage() || storage.Count() == 0) continue;
    std::vector<const TCompoundEntry*> children;
    for (int32_t c = 0; c < storage.Count(); ++c) children.push_back(storage.Items(c));
    std::sort(children.begin(), children.end(),
              [](const TCompoundEntry* a, const TCompoundEntry* b) { return CompareNames(a->Name(), b->Name()) < 0; });
    const auto base = static_cast<uint32_t>(slots.size());
    for (const TCompoundEntry* child : children) {
      if (child->Name().size() > kMaxNameLength)
        Fail("the name " + Quote(child->Name()) + " is longer than 31 characters");
      if (slots.size() > base && CompareNames(slots.back().Entry->Name(), child->Name()) == 0)
        Fail(SlotPath(slots, parents, i) + " holds two entries named " + Quote(child->Name()));
      slots.push_back({child});
      parents.push_back(i);
    }
    const auto count = static_cast<uint32_t>(children.size());
    // The deepest level is red unless it is full (count = 2^h - 1).
    const int redDepth = (count & (count + 1)) == 0 ? 0 : std::bit_width(count);
    slots[i].Child = LinkBalanced(slots, base, 0, count, 1, redDepth);
    if (slots.size() >= kMaxRegSect) Fail("too many entries to write");
  }

  // Streams below the cutoff go to the mini stream, the others to sectors
  // of their own; empty streams take neither.
  uint64_t miniSectors = 0, bigSectors = 0;
  std::vector<uint32_t> big;
  for (uint32_t i = 1; i < slots.size(); ++i) {
    TDirSlot& slot = slots[i];
    if (!slot.Entry->IsStream()) {
      slot.Start = 0;
      continue;
    }
    slot.Size = slot.Entry->Data().size();
    if (slot.Size > kMaxStreamSizeV3)
      Fail("the stream " + SlotPath(slots, parents, i) + " is too large for the file (" +
           std::to_string(slot.Size) + " bytes)");
    if (slot.Size == 0) continue;
    if (slot.Size < kMiniCutoff) {
      slot.Start = static_cast<uint32_t>(miniSectors);
      miniSectors += CeilDiv(slot.Size, kMiniSectorSize);
    } else {
      big.push_back(i);
      bigSectors += CeilDiv(slot.Size, kWriteSectorSize);
    }
  }
  const uint64_t miniBytes = miniSectors * kMiniSectorSize;
  if (miniBytes > kMaxStreamSizeV3) Fail("the small streams are too large for the file");
  const uint64_t dirSectors = CeilDiv(slots.size(), kWriteSectorSize / kEntrySize);
  const uint64_t miniFatSectors = CeilDiv(miniSectors, kIdsPerSector);
  const uint64_t miniStreamSectors = CeilDiv(miniBytes, kWriteSectorSize);
  const uint64_t payload = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
  // The FAT covers itself and the DIFAT sectors as well: grow both until
  // they fit.
  uint64_t fatSectors = 0, difatSectors = 0;
  for (;;) {
    const uint64_t fat = CeilDiv(payload + fatSectors + difatSectors, kIdsPerSector);
    const uint64_t difat = fat > kHeaderDifatCount ? CeilDiv(fat - kHeaderDifatCount, kIdsPerSector - 1) : 0;
    if (fat == fatSectors && difat == difatSectors) break;
    fatSectors = fat;
    difatSectors = difat;
  }
  const uint64_t total = payload + fatSectors + difatSectors;
  if (total >= kMaxRegSect) Fail("the file is too large to write");

  // Layout: FAT, DIFAT, directory, mini FAT, mini stream, large streams.
  const auto fatStart = static_cast<uint32_t>(0);
  const auto difatStart = static_cast<uint32_t>(fatSectors);
  const auto dirStart = static_cast<uint32_t>(difatStart + difatSectors);
  const auto miniFatStart = static_cast<uint32_t>(dirStart + dirSectors);
  const auto miniStreamStart = static_cast<uint32_t>(miniFatStart + miniFatSectors);
  uint32_t next = static_cast<uint32_t>(miniStreamStart + miniStreamSectors);

  // The header and every sector before the large streams; the streams
  // follow from their own buffers.
  std::string out(static_cast<size_t>((next + 1) * kWriteSectorSize), '\0');
  auto sectorAt = [&](uint64_t AId) { return out.data() + (AId + 1) * kWriteSectorSize; };
  std::vector<uint32_t> fat(static_cast<size_t>(fatSectors * kIdsPerSector), kFreeSect);
  auto chain = [&](uint32_t AStart, uint64_t ACount) {
    for (uint64_t i = 0; i < ACount; ++i) fat[AStart + i] = i + 1 < ACount ? static_cast<uint32_t>(AStart + i + 1) : kEndOfChain;
  };
  for (uint64_t i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSect;
  for (uint64_t i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifSect;
  chain(dirStart, dirSectors);
  chain(miniFatStart, miniFatSectors);
  chain(miniStreamStart, miniStreamSectors);
  for (uint32_t i : big) {
    TDirSlot& slot = slots[i];
    const uint64_t count = CeilDiv(slot.Size, kWriteSectorSize);
    slot.Start = next;
    chain(next, count);
    next += static_cast<uint32_t>(count);
  }

  // The mini stream and its FAT.
  std::vector<uint32_t> miniFat(static_cast<size_t>(miniFatSectors * kIdsPerSector), kFreeSect);
  for (uint32_t i = 1; i < slots.size(); ++i) {
    const TDirSlot& slot = slots[i];
    if (!slot.Entry->IsStream() || slot.Size == 0 || slot.Size >= kMiniCutoff) continue;
    const uint64_t count = CeilDiv(slot.Size, kMiniSectorSize);
    for (uint64_t k = 0; k < count; ++k)
      miniFat[slot.Start + k] = k + 1 < count ? static_cast<uint32_t>(slot.Start + k + 1) : kEndOfChain;
    std::memcpy(sectorAt(miniStreamStart) + static_cast<uint64_t>(slot.Start) * kMiniSectorSize,
                slot.Entry->Data().data(), slot.Size);
  }
  for (size_t k = 0; k < miniFat.size(); ++k) StoreLE32(sectorAt(miniFatStart) + 4 * k, miniFat[k]);
  if (miniSectors > 0) {
    slots[0].Start = miniStreamStart;
    slots[0].Size = miniBytes;
  }

  // Directory entries, then empty ones up to the end of the last sector.
  char* dir = sectorAt(dirStart);
  const uint64_t slotCount = dirSectors * (kWriteSectorSize / kEntrySize);
  for (uint64_t i = 0; i < slotCount; ++i) {
    char* p = dir + i * kEntrySize;
    StoreLE32(p + 68, kNoStream);
    StoreLE32(p + 72, kNoStream);
    StoreLE32(p + 76, kNoStream);
    if (i >= slots.size()) continue;
    const TDirSlot& slot = slots[i];
    const TCompoundEntry& e = *slot.Entry;
    const std::u16string& name = e.Name();
    for (size_t k = 0; k < name.size() && k < kMaxNameLength; ++k) StoreLE16(p + 2 * k, name[k]);
    StoreLE16(p + 64, static_cast<uint16_t>((name.size() + 1) * 2));
    p[66] = static_cast<char>(e.EntryType());
    p[67] = slot.Red ? 0 : 1;
    StoreLE32(p + 68, slot.Left);
    StoreLE32(p + 72, slot.Right);
    StoreLE32(p + 76, slot.Child);
    std::memcpy(p + 80, e.Clsid().data(), 16);
    StoreLE32(p + 96, e.StateBits());
    StoreLE64(p + 100, e.CreationTime());
    StoreLE64(p + 108, e.ModifiedTime());
    StoreLE32(p + 116, slot.Start);
    StoreLE64(p + 120, slot.Size);
  }

  // The FAT, the ids of its sectors (109 in the header, the rest in the
  // DIFAT sectors), and the header.
  for (size_t k = 0; k < fat.size(); ++k) StoreLE32(sectorAt(fatStart) + 4 * k, fat[k]);
  char* h = out.data();
  std::memcpy(h, kSignature, 8);
  StoreLE16(h + 24, 0x003E);
  StoreLE16(h + 26, 3);
  StoreLE16(h + 28, 0xFFFE);
  StoreLE16(h + 30, 9);
  StoreLE16(h + 32, 6);
  StoreLE32(h + 44, static_cast<uint32_t>(fatSectors));
  StoreLE32(h + 48, dirStart);
  StoreLE32(h + 56, static_cast<uint32_t>(kMiniCutoff));
  StoreLE32(h + 60, miniFatSectors > 0 ? miniFatStart : kEndOfChain);
  StoreLE32(h + 64, static_cast<uint32_t>(miniFatSectors));
  StoreLE32(h + 68, difatSectors > 0 ? difatStart : kEndOfChain);
  StoreLE32(h + 72, static_cast<uint32_t>(difatSectors));
  for (uint32_t k = 0; k < kHeaderDifatCount; ++k)
    StoreLE32(h + 76 + 4 * k, k < fatSectors ? fatStart + k : kFreeSect);
  uint64_t listed = kHeaderDifatCount;
  for (uint64_t d = 0; d < difatSectors; ++d) {
    char* p = sectorAt(difatStart + d);
    for (uint32_t k = 0; k < kIdsPerSector - 1; ++k, ++listed)
      StoreLE32(p + 4 * k, listed < fatSectors ? static_cast<uint32_t>(fatStart + listed) : kFreeSect);
    StoreLE32(p + 4 * (kIdsPerSector - 1), d + 1 < difatSectors ? static_cast<uint32_t>(difatStart + d + 1) : kEndOfChain);
  }
  AOut(out);
  static const char kPadding[kWriteSectorSize] = {};
  for (uint32_t i : big) {
    const std::string_view data = slots[i].Entry->Data();
    AOut(data);
    if (const size_t tail = data.size() % kWriteSectorSize) AOut(std::string_view(kPadding, kWriteSectorSize - tail));
  }
}

std::string TCompoundFile::SaveToBytes() const {
  std::string bytes;
  Save([&bytes](std::string_view APiece) { bytes.append(APiece); });
  return bytes;
}

void TCompoundFile::SaveToStream(TStream& AStream) const {
  Save([&AStream](std::string_view APiece) { AStream.WriteBytes(APiece); });
}

void TCompoundFile::SaveToFile(const std::filesystem::path& APath) const {
  AtomicSaveFile(APath, [this](TStream& AStream) { SaveToStream(AStream); });
}

}  // namespace xls
