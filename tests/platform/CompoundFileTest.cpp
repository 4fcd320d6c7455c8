#include "platform/CompoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/LargeBuffer.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "tests/platform/CompoundFileOracle.h"

namespace xls {
namespace {

namespace fs = std::filesystem;
using test::MessageOf;

constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;

// Entry field offsets of the directory.
enum : size_t { eoNameLength = 64, eoType = 66, eoColour = 67, eoLeft = 68, eoRight = 72, eoChild = 76,
                eoState = 96, eoStart = 116, eoSize = 120 };

std::string Bytes(size_t ACount, uint32_t ASeed) {
  std::string out(ACount, '\0');
  uint32_t x = ASeed * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return out;
}

TClsid Clsid(uint8_t AFirst) {
  TClsid c{};
  for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint8_t>(AFirst + i);
  return c;
}

// A version 3 file as bytes, patched in place by the bad-input tests. It
// finds its structures through the header and the FAT, as a reader would.
struct TRaw {
  std::string B;

  uint32_t U32(size_t AOffset) const {
    uint32_t v;
    std::memcpy(&v, B.data() + AOffset, 4);
    return v;
  }
  void Set32(size_t AOffset, uint32_t AValue) { std::memcpy(B.data() + AOffset, &AValue, 4); }
  void Set16(size_t AOffset, uint16_t AValue) { std::memcpy(B.data() + AOffset, &AValue, 2); }
  static size_t Sector(uint32_t AId) { return (static_cast<size_t>(AId) + 1) * 512; }
  size_t FatOffset(uint32_t ASector) const { return Sector(U32(76 + 4 * (ASector / 128))) + ASector % 128 * 4; }
  uint32_t Fat(uint32_t ASector) const { return U32(FatOffset(ASector)); }
  void SetFat(uint32_t ASector, uint32_t AValue) { Set32(FatOffset(ASector), AValue); }
  uint32_t DirSector(uint32_t AIndex) const {
    uint32_t s = U32(48);
    for (uint32_t k = 0; k < AIndex; ++k) s = Fat(s);
    return s;
  }
  size_t Entry(uint32_t AId) const { return Sector(DirSector(AId / 4)) + AId % 4 * 128; }
  uint32_t EntryCount() const {
    uint32_t n = 0;
    for (uint32_t s = U32(48); s != kEnd; s = Fat(s)) n += 4;
    return n;
  }
  uint32_t Find(const std::u16string& AName) const {
    for (uint32_t id = 0; id < EntryCount(); ++id) {
      const size_t e = Entry(id);
      const uint16_t length = static_cast<uint16_t>(U32(e + eoNameLength) & 0xFFFF);
      if (length != (AName.size() + 1) * 2) continue;
      if (std::memcmp(B.data() + e, AName.data(), AName.size() * 2) == 0) return id;
    }
    ADD_FAILURE() << "no entry " << U8(AName);
    return 0;
  }
  size_t Field(const std::u16string& AName, size_t AField) const { return Entry(Find(AName)) + AField; }
  size_t MiniFatOffset(uint32_t AMini) const {
    uint32_t s = U32(60);
    for (uint32_t k = 0; k < AMini / 128; ++k) s = Fat(s);
    return Sector(s) + AMini % 128 * 4;
  }
};

// The file most tests start from: streams in sectors and in the mini
// stream, a storage with a stream, CLSIDs, state bits and times. Its
// directory takes two sectors (six entries), so that the chain of the
// directory can be broken too.
std::unique_ptr<TCompoundFile> SampleFile() {
  auto file = std::make_unique<TCompoundFile>();
  TCompoundEntry& root = file->Root();
  root.SetClsid(Clsid(0x10));
  root.SetTimes(0, 132000000000000000ull);
  root.CreateStream(u"Big")->SetData(Bytes(10000, 1));
  root.CreateStream(u"Small")->SetData(Bytes(300, 2));
  root.CreateStream(u"Other")->SetData(Bytes(5000, 3));
  TCompoundEntry* sub = root.CreateStorage(u"Sub");
  sub->SetClsid(Clsid(0x20));
  sub->SetStateBits(0x1234);
  sub->SetTimes(131000000000000000ull, 131500000000000000ull);
  sub->CreateStream(u"Inner")->SetData(Bytes(100, 4));
  return file;
}

std::string SameTree(const TCompoundEntry& A, const TCompoundEntry& B) {
  const std::string here = U8(A.Name());
  if (A.Name() != B.Name() || A.EntryType() != B.EntryType()) return here + ": name or type differs";
  if (A.Clsid() != B.Clsid() || A.StateBits() != B.StateBits() || A.CreationTime() != B.CreationTime() ||
      A.ModifiedTime() != B.ModifiedTime())
    return here + ": CLSID, state bits or times differ";
  if (A.Data() != B.Data()) return here + ": bytes differ";
  if (A.Count() != B.Count()) return here + ": child count differs";
  for (int32_t i = 0; i < A.Count(); ++i) {
    const TCompoundEntry* other = B.Find(A.Items(i)->Name());
    if (!other) return here + ": child " + U8(A.Items(i)->Name()) + " is missing";
    const std::string diff = SameTree(*A.Items(i), *other);
    if (!diff.empty()) return diff;
  }
  return "";
}

std::unique_ptr<TCompoundFile> RoundTrip(const TCompoundFile& AFile) {
  return TCompoundFile::FromBytes(AFile.SaveToBytes());
}

// Reads a file as FromFile does: from a buffer the result takes over, where
// large streams in one piece are views and the sectors of the others are
// given back once gathered.
std::unique_ptr<TCompoundFile> FromHeldBuffer(std::string_view ABytes) {
  TLargeBuffer buffer(ABytes.size());
  if (!ABytes.empty()) std::memcpy(buffer.Data(), ABytes.data(), ABytes.size());
  buffer.SetSize(ABytes.size());
  return TCompoundFile::FromBuffer(std::move(buffer));
}

// The outcome of reading ABytes: "error: <message>", or the file.
std::string ErrorOf(const std::function<std::unique_ptr<TCompoundFile>()>& ARead,
                    std::unique_ptr<TCompoundFile>& AFile) {
  try {
    AFile = ARead();
    return "";
  } catch (const ECompoundFileError& e) {
    return std::string("error: ") + e.what();
  }
}

// Reading from bytes the caller keeps (copied, or viewed where they lie)
// and from a held buffer gives the same tree or the same error; answers
// what differs.
std::string ReadsAgree(std::string_view ABytes) {
  std::unique_ptr<TCompoundFile> copied, held, viewed;
  const std::string a = ErrorOf([&] { return TCompoundFile::FromBytes(ABytes); }, copied);
  const std::string b = ErrorOf([&] { return FromHeldBuffer(ABytes); }, held);
  const std::string c = ErrorOf([&] { return TCompoundFile::FromView(ABytes); }, viewed);
  if (a != b) return "from bytes: \"" + a + "\", from a held buffer: \"" + b + "\"";
  if (a != c) return "from bytes: \"" + a + "\", in place: \"" + c + "\"";
  if (!copied) return "";
  const std::string diff = SameTree(copied->Root(), held->Root());
  return diff.empty() ? SameTree(copied->Root(), viewed->Root()) : diff;
}

// Moves the pieces of a stream's chain: the piece AOrder[i] of the chain
// goes to the i-th sector of the chain (in the order of its sector ids), and
// the chain is relinked, so the stream's bytes stay the same while its
// sectors are no longer in file order.
void Scatter(TRaw& ARaw, const std::u16string& AName, const std::vector<size_t>& AOrder) {
  std::vector<uint32_t> chain{ARaw.U32(ARaw.Field(AName, eoStart))};
  while (ARaw.Fat(chain.back()) != kEnd) chain.push_back(ARaw.Fat(chain.back()));
  ASSERT_EQ(chain.size(), AOrder.size());
  std::vector<std::string> pieces;
  for (uint32_t id : chain) pieces.push_back(ARaw.B.substr(TRaw::Sector(id), 512));
  std::vector<uint32_t> ids(chain.size());
  for (size_t i = 0; i < chain.size(); ++i) ids[AOrder[i]] = chain[i];
  for (size_t i = 0; i < ids.size(); ++i) {
    ARaw.B.replace(TRaw::Sector(ids[i]), 512, pieces[i]);
    ARaw.SetFat(ids[i], i + 1 < ids.size() ? ids[i + 1] : kEnd);
  }
  ARaw.Set32(ARaw.Field(AName, eoStart), ids[0]);
}

class CompoundFile : public ::testing::Test {
protected:
  void TearDown() override {
    std::error_code ec;
    if (!FDir.empty()) fs::remove_all(FDir, ec);
  }
  const fs::path& Dir() {
    if (FDir.empty()) FDir = test::MakeTempDir("cfb");
    return FDir;
  }
  // Writes each file and reads it with olefile (strict, with the tree check
  // when asked); expects olefile to see exactly our tree.
  void ExpectOlefileReads(const std::vector<const TCompoundFile*>& AFiles, bool ACheckTree = true,
                          std::vector<test::TOracleEntry>* AEntries = nullptr) {
    if (!test::OracleAvailable(test::HavePythonModule("olefile"), "python3-olefile is not installed")) return;
    std::vector<fs::path> paths;
    for (size_t i = 0; i < AFiles.size(); ++i) {
      paths.push_back(Dir() / ("oracle-" + std::to_string(FCount++) + ".cfb"));
      AFiles[i]->SaveToFile(paths.back());
    }
    const fs::path data = Dir() / ("data-" + std::to_string(FCount++));
    fs::create_directories(data);
    const auto listings = test::ReadWithOlefile(paths, data, true, ACheckTree);
    for (size_t i = 0; i < AFiles.size(); ++i) {
      SCOPED_TRACE(paths[i].string());
      EXPECT_EQ(listings[i].Error, "");
      if (ACheckTree) {
        EXPECT_EQ(listings[i].Tree, "ok");
      }
      EXPECT_EQ(test::CompareWithOracle(*AFiles[i], listings[i]), "");
      if (AEntries) AEntries->insert(AEntries->end(), listings[i].Entries.begin(), listings[i].Entries.end());
    }
  }

  fs::path FDir;
  int FCount = 0;
};

// ---------------------------------------------------------------------------
// Writing and reading back

TEST_F(CompoundFile, SampleRoundTripsAndOpensInOlefile) {
  const auto file = SampleFile();
  const auto again = RoundTrip(*file);
  EXPECT_EQ(SameTree(file->Root(), again->Root()), "");
  EXPECT_EQ(again->MajorVersion(), 3);
  ExpectOlefileReads({file.get()});
}

// The cutoff: below 4,096 bytes a stream lives in the mini stream, from
// 4,096 bytes on in sectors of its own; sizes around sector and mini-sector
// boundaries, and an empty stream.
TEST_F(CompoundFile, StreamSizesAroundTheCutoffAndBoundaries) {
  const std::vector<size_t> sizes = {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 8192, 70000};
  TCompoundFile file;
  for (size_t i = 0; i < sizes.size(); ++i)
    file.Root().CreateStream(u"S" + U16(std::to_string(sizes[i])))->SetData(Bytes(sizes[i], static_cast<uint32_t>(i)));
  const auto again = RoundTrip(file);
  EXPECT_EQ(SameTree(file.Root(), again->Root()), "");
  std::vector<test::TOracleEntry> entries;
  ExpectOlefileReads({&file}, true, &entries);
  for (const auto& e : entries) {
    const uint64_t size = e.Size;
    EXPECT_EQ(e.Mini, size > 0 && size < 4096) << "stream of " << size << " bytes";
  }
}

TEST_F(CompoundFile, EmptyFileAndFilesWithoutStreams) {
  TCompoundFile empty;
  const std::string bytes = empty.SaveToBytes();
  EXPECT_EQ(bytes.size(), 3u * 512);  // header, FAT, directory
  const auto again = TCompoundFile::FromBytes(bytes);
  EXPECT_EQ(again->Root().Count(), 0);
  EXPECT_EQ(again->Root().Name(), u"Root Entry");

  TCompoundFile storagesOnly;  // empty storages and empty streams only
  storagesOnly.Root().CreateStorage(u"A")->CreateStorage(u"B");
  storagesOnly.Root().CreateStream(u"Empty");
  const auto read = RoundTrip(storagesOnly);
  EXPECT_EQ(SameTree(storagesOnly.Root(), read->Root()), "");
  ASSERT_NE(read->Root().OpenStream(u"Empty"), nullptr);
  EXPECT_TRUE(read->Root().OpenStream(u"Empty")->Data().empty());
  ExpectOlefileReads({&empty, &storagesOnly});
}

TEST_F(CompoundFile, NestedStoragesAndManyEntries) {
  TCompoundFile file;
  TCompoundEntry* storage = &file.Root();
  for (int depth = 0; depth < 12; ++depth) {
    storage->CreateStream(u"Data")->SetData(Bytes(static_cast<size_t>(depth) * 700, static_cast<uint32_t>(depth)));
    storage = storage->CreateStorage(u"Level" + U16(std::to_string(depth)));
    storage->SetClsid(Clsid(static_cast<uint8_t>(depth)));
    storage->SetStateBits(static_cast<uint32_t>(depth));
  }
  TCompoundEntry* many = file.Root().CreateStorage(u"Many");
  for (int i = 0; i < 600; ++i)
    many->CreateStream(U16("Item " + std::to_string(i * 7919 % 100000)))->SetData(Bytes(static_cast<size_t>(i % 97), static_cast<uint32_t>(i)));
  const auto again = RoundTrip(file);
  EXPECT_EQ(SameTree(file.Root(), again->Root()), "");
  ExpectOlefileReads({&file});
}

// Names: 31 characters at most, none of the four reserved characters,
// compared ignoring case by simple upper-casing (not only ASCII).
TEST_F(CompoundFile, Names) {
  TCompoundFile file, storages;
  const std::u16string longest(31, u'x');
  struct TCase {
    std::u16string Name;
    bool Valid;
  };
  const std::vector<TCase> cases = {
      {u"", false},         {longest, true},    {longest + u"x", false},         {u"a/b", false},
      {u"a\\b", false},     {u"a:b", false},    {u"a!b", false},                 {std::u16string(u"a\0b", 3), false},
      {u"\u0005SummaryInformation", true},      {u"Ünïcödé ΣΑΣ жук 漢字", true}, {std::u16string(31, u'\u00E9'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.Name));
    const std::string message = MessageOf<ECompoundFileError>([&] { file.Root().CreateStream(c.Name); });
    EXPECT_EQ(message.empty(), c.Valid) << message;
    EXPECT_EQ(MessageOf<ECompoundFileError>([&] { storages.Root().CreateStorage(c.Name); }).empty(), c.Valid);
  }
  const auto again = RoundTrip(file);
  EXPECT_EQ(SameTree(file.Root(), again->Root()), "");
  ExpectOlefileReads({&file, &storages});

  TCompoundFile cases2;
  TCompoundEntry& r = cases2.Root();
  r.CreateStream(u"Workbook");
  r.CreateStream(u"äbc");
  r.CreateStream(u"σοφία");
  r.CreateStream(u"straße");
  r.CreateStorage(u"Folder");
  EXPECT_EQ(r.Find(u"WORKBOOK"), r.Find(u"Workbook"));
  EXPECT_NE(r.Find(u"workbook"), nullptr);
  EXPECT_NE(r.Find(u"ÄBC"), nullptr);
  EXPECT_NE(r.Find(u"ΣΟΦΊΑ"), nullptr);
  EXPECT_EQ(r.Find(u"STRASSE"), nullptr);  // one unit to one unit: ß has no upper-case form
  EXPECT_NE(r.Find(u"STRAßE"), nullptr);
  EXPECT_EQ(r.Find(u"Workbook2"), nullptr);
  EXPECT_EQ(r.OpenStorage(u"workbook"), nullptr);
  EXPECT_EQ(r.OpenStream(u"FOLDER"), nullptr);
  EXPECT_NE(r.OpenStorage(u"FOLDER"), nullptr);
  // Creating over an existing name replaces that child in its place.
  const int32_t count = r.Count();
  TCompoundEntry* replaced = r.CreateStorage(u"WORKBOOK");
  EXPECT_EQ(r.Count(), count);
  EXPECT_EQ(r.Items(0), replaced);
  EXPECT_EQ(replaced->Name(), u"WORKBOOK");
  EXPECT_TRUE(replaced->IsStorage());
  EXPECT_TRUE(r.Remove(u"workbook"));
  EXPECT_FALSE(r.Remove(u"workbook"));
  EXPECT_EQ(r.Count(), count - 1);
  EXPECT_THROW(r.Items(count - 1), EListError);
  EXPECT_THROW(r.Items(-1), EListError);
  // A stream holds no entries.
  EXPECT_THROW(r.OpenStream(u"äbc")->CreateStream(u"x"), ECompoundFileError);
}

// The children come back in the directory's order: a shorter name first,
// names of one length by their upper-cased code units.
TEST_F(CompoundFile, DirectoryOrder) {
  TCompoundFile file;
  for (const char16_t* name : {u"zzz", u"b", u"a1", u"É1", u"é", u"AB", u"A", u"B2", u"zz"})
    file.Root().CreateStream(name);
  const auto again = RoundTrip(file);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < again->Root().Count(); ++i) names.push_back(again->Root().Items(i)->Name());
  const std::vector<std::u16string> expected = {u"A", u"b", u"é", u"a1", u"AB", u"B2", u"zz", u"É1", u"zzz"};
  EXPECT_EQ(names, expected);
}

// Reads the raw directory of a file we wrote and checks, for every storage,
// that its tree is a binary search tree in the format's order and a valid
// red-black tree (black root, no red node with a red child, one black height).
std::string CheckRedBlack(const TRaw& ARaw) {
  std::string problem;
  std::function<int(uint32_t, const std::u16string*, const std::u16string*)> check =
      [&](uint32_t AId, const std::u16string* ALow, const std::u16string* AHigh) -> int {
    if (AId == kFree) return 1;
    const size_t e = ARaw.Entry(AId);
    const size_t length = (ARaw.U32(e + eoNameLength) & 0xFFFF) / 2 - 1;
    std::u16string key(length, u'\0');
    for (size_t k = 0; k < length; ++k) {
      char16_t c = static_cast<char16_t>(static_cast<uint8_t>(ARaw.B[e + 2 * k]) | static_cast<uint8_t>(ARaw.B[e + 2 * k + 1]) << 8);
      key[k] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }
    auto less = [](const std::u16string& a, const std::u16string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    if ((ALow && !less(*ALow, key)) || (AHigh && !less(key, *AHigh))) problem = "order broken at " + std::to_string(AId);
    const bool red = ARaw.B[e + eoColour] == 0;
    for (size_t link : {eoLeft, eoRight}) {
      const uint32_t child = ARaw.U32(e + link);
      if (red && child != kFree && ARaw.B[ARaw.Entry(child) + eoColour] == 0) problem = "red-red at " + std::to_string(AId);
    }
    const int left = check(ARaw.U32(e + eoLeft), ALow, &key);
    const int right = check(ARaw.U32(e + eoRight), &key, AHigh);
    if (left != right) problem = "black heights differ at " + std::to_string(AId);
    if (ARaw.U32(e + eoChild) != kFree) {
      const uint32_t top = ARaw.U32(e + eoChild);
      if (ARaw.B[ARaw.Entry(top) + eoColour] == 0) problem = "red root below " + std::to_string(AId);
      check(top, nullptr, nullptr);
    }
    return left + (red ? 0 : 1);
  };
  check(0, nullptr, nullptr);
  return problem;
}

TEST_F(CompoundFile, DirectoryTreesAreRedBlackTrees) {
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 31, 32, 33, 63, 64, 100, 127, 128, 129, 255, 256, 300}) {
    SCOPED_TRACE(n);
    TCompoundFile file;
    for (int i = 0; i < n; ++i) file.Root().CreateStream(U16("s" + std::to_string((i * 37) % 1000)));
    // A nested storage with its own tree, of another size.
    TCompoundEntry* sub = file.Root().CreateStorage(u"Sub");
    for (int i = 0; i < n / 2 + 1; ++i) sub->CreateStorage(U16("d" + std::to_string(i)));
    const TRaw raw{file.SaveToBytes()};
    EXPECT_EQ(CheckRedBlack(raw), "");
    EXPECT_EQ(RoundTrip(file)->Root().Count(), n + 1);
  }
}

// A FAT of more than 109 sectors needs DIFAT sectors (files over about
// 7 MB): files on both sides of that limit, and one that needs two DIFAT
// sectors.
TEST_F(CompoundFile, LargeFilesUseDifatSectors) {
  // With the directory, the mini FAT and the mini stream in one sector each,
  // 109 FAT sectors describe themselves and 13,843 more: the large stream
  // may take 13,840 sectors before a 110th FAT sector and a DIFAT sector
  // are needed.
  const size_t limit = 13840u * 512;
  struct TCase {
    size_t Size;
    uint32_t DifatSectors;
  };
  const std::vector<TCase> cases = {{limit - 512, 0}, {limit, 0}, {limit + 1, 1}, {limit + 512, 1},
                                    {239u * 128 * 512, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Size);
    TCompoundFile file;
    file.Root().CreateStream(u"Large")->SetData(Bytes(c.Size, 7));
    file.Root().CreateStream(u"Small")->SetData(Bytes(100, 8));
    const TRaw raw{file.SaveToBytes()};
    const uint32_t fatSectors = raw.U32(44), difatSectors = raw.U32(72);
    EXPECT_EQ(difatSectors, c.DifatSectors);
    EXPECT_EQ(difatSectors, fatSectors <= 109 ? 0u : (fatSectors - 109 + 126) / 127);
    EXPECT_GE(fatSectors * 128u, raw.B.size() / 512 - 1);
    const auto again = TCompoundFile::FromBytes(raw.B);
    EXPECT_EQ(SameTree(file.Root(), again->Root()), "");
    if (c.Size == limit || c.Size == limit + 1 || c.DifatSectors == 2) ExpectOlefileReads({&file}, false);
  }
}

TEST_F(CompoundFile, CopyToKeepsEverythingButTheExcluded) {
  const auto source = SampleFile();
  source->Root().SetStateBits(77);
  TCompoundFile target;
  target.Root().CreateStream(u"big")->SetData("old");  // replaced by the copy of "Big"
  target.Root().CreateStream(u"Kept")->SetData("kept");
  source->Root().CopyTo(target.Root(), {u"SMALL"});
  EXPECT_EQ(target.Root().Clsid(), source->Root().Clsid());
  EXPECT_EQ(target.Root().StateBits(), 77u);
  EXPECT_EQ(target.Root().Find(u"Small"), nullptr);
  EXPECT_EQ(target.Root().OpenStream(u"Kept")->Data(), "kept");
  EXPECT_EQ(target.Root().OpenStream(u"Big")->Data(), source->Root().OpenStream(u"Big")->Data());
  EXPECT_EQ(target.Root().Items(0)->Name(), u"Big");  // in the place of "big"
  EXPECT_EQ(SameTree(*source->Root().OpenStorage(u"Sub"), *target.Root().OpenStorage(u"Sub")), "");
  // A deep copy: changing the source leaves the copy alone.
  source->Root().OpenStorage(u"Sub")->OpenStream(u"Inner")->SetData("changed");
  EXPECT_EQ(target.Root().OpenStorage(u"Sub")->OpenStream(u"Inner")->Data(), Bytes(100, 4));

  // Into a storage of its own tree: the copy is of the tree as it was.
  const auto self = SampleFile();
  TCompoundEntry* sub = self->Root().OpenStorage(u"Sub");
  self->Root().CopyTo(*sub);
  ASSERT_NE(sub->OpenStorage(u"Sub"), nullptr);
  EXPECT_EQ(sub->OpenStorage(u"Sub")->OpenStorage(u"Sub"), nullptr);
  EXPECT_EQ(sub->OpenStorage(u"Sub")->OpenStream(u"Inner")->Data(), Bytes(100, 4));
  EXPECT_EQ(sub->Clsid(), self->Root().Clsid());
  self->Root().CopyTo(self->Root());
  EXPECT_EQ(self->Root().Count(), 4);
  EXPECT_THROW(self->Root().CopyTo(*self->Root().OpenStream(u"Big")), ECompoundFileError);
}

TEST_F(CompoundFile, FilesAndStreams) {
  const auto file = SampleFile();
  const fs::path path = Dir() / "sample.cfb";
  file->SaveToFile(path);
  EXPECT_TRUE(TCompoundFile::IsCompoundFile(path));
  EXPECT_EQ(SameTree(file->Root(), TCompoundFile::FromFile(path)->Root()), "");
  EXPECT_FALSE(TCompoundFile::IsCompoundFile(Dir() / "missing.cfb"));
  test::WriteFileBytes(Dir() / "text.txt", "not a compound file");
  EXPECT_FALSE(TCompoundFile::IsCompoundFile(Dir() / "text.txt"));
  EXPECT_THROW(TCompoundFile::FromFile(Dir() / "text.txt"), ECompoundFileError);
  EXPECT_THROW(TCompoundFile::FromFile(Dir() / "missing.cfb"), EStreamError);

  TMemoryStream stream;
  stream.WriteBytes("prefix that is overwritten");
  stream.SetSize(0);
  file->SaveToStream(stream);
  EXPECT_TRUE(TCompoundFile::HasSignature(stream.Bytes()));
  stream.SetPosition(100);
  const auto read = TCompoundFile::FromStream(stream);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(SameTree(file->Root(), read->Root()), "");
  TFileStream onDisk(path, fmOpenRead);
  EXPECT_EQ(SameTree(file->Root(), TCompoundFile::FromStream(onDisk)->Root()), "");
  EXPECT_EQ(onDisk.Position(), 0);
  EXPECT_FALSE(TCompoundFile::HasSignature(std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7)));
}

// ---------------------------------------------------------------------------
// Version 4 (4,096-byte sectors), built by hand

std::string VersionFourFile(uint32_t ABigSizeHigh = 0) {
  const uint32_t s = 4096;
  std::string f(8 * s, '\0');
  auto put32 = [&](size_t o, uint32_t v) { std::memcpy(f.data() + o, &v, 4); };
  auto put16 = [&](size_t o, uint16_t v) { std::memcpy(f.data() + o, &v, 2); };
  std::memcpy(f.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(24, 0x3E);
  put16(26, 4);
  put16(28, 0xFFFE);
  put16(30, 12);
  put16(32, 6);
  put32(40, 1);  // directory sectors (version 4)
  put32(44, 1);  // FAT sectors
  put32(48, 1);  // directory
  put32(56, 4096);
  put32(60, 2);  // mini FAT
  put32(64, 1);
  put32(68, kEnd);
  for (int k = 0; k < 109; ++k) put32(76 + 4 * k, k == 0 ? 0 : kFree);
  // FAT: 0 FAT, 1 directory, 2 mini FAT, 3 mini stream, 4-6 "Big".
  const uint32_t fat[] = {0xFFFFFFFD, kEnd, kEnd, kEnd, 5, 6, kEnd};
  for (uint32_t k = 0; k < 1024; ++k) put32(s + 4 * k, k < 7 ? fat[k] : kFree);
  // Mini FAT: "Small" in mini sectors 0-1, "Inner" in 2.
  const uint32_t miniFat[] = {1, kEnd, kEnd};
  for (uint32_t k = 0; k < 1024; ++k) put32(3 * s + 4 * k, k < 3 ? miniFat[k] : kFree);
  const std::string small = Bytes(100, 11), inner = Bytes(64, 12), big = Bytes(10000, 13);
  std::memcpy(f.data() + 4 * s, small.data(), small.size());
  std::memcpy(f.data() + 4 * s + 128, inner.data(), inner.size());
  std::memcpy(f.data() + 5 * s, big.data(), big.size());
  // Directory: root, then "Sub" as the tree's top with "Big" left and
  // "Small" right; "Inner" below "Sub".
  auto entry = [&](uint32_t id, const std::u16string& name, uint8_t type, uint32_t left, uint32_t right, uint32_t child,
                   uint32_t start, uint32_t size, uint32_t sizeHigh = 0) {
    const size_t o = 2 * s + id * 128;
    std::memcpy(f.data() + o, name.data(), name.size() * 2);
    put16(o + 64, static_cast<uint16_t>((name.size() + 1) * 2));
    f[o + 66] = static_cast<char>(type);
    f[o + 67] = 1;
    put32(o + 68, left);
    put32(o + 72, right);
    put32(o + 76, child);
    put32(o + 116, start);
    put32(o + 120, size);
    put32(o + 124, sizeHigh);
  };
  for (uint32_t id = 0; id < 32; ++id) entry(id, u"", 0, kFree, kFree, kFree, 0, 0);
  entry(0, u"Root Entry", 5, kFree, kFree, 1, 3, 192);
  entry(1, u"Sub", 1, 2, 3, 4, 0, 0);
  entry(2, u"Big", 2, kFree, kFree, kFree, 4, 10000, ABigSizeHigh);
  entry(3, u"Small", 2, kFree, kFree, kFree, 0, 100);
  entry(4, u"Inner", 2, kFree, kFree, kFree, 2, 64);
  return f;
}

TEST_F(CompoundFile, ReadsVersionFour) {
  const std::string bytes = VersionFourFile();
  const auto file = TCompoundFile::FromBytes(bytes);
  EXPECT_EQ(file->MajorVersion(), 4);
  const TCompoundEntry& root = file->Root();
  ASSERT_EQ(root.Count(), 3);
  EXPECT_EQ(root.Items(0)->Name(), u"Big");
  EXPECT_EQ(root.OpenStream(u"Big")->Data(), Bytes(10000, 13));
  EXPECT_EQ(root.OpenStream(u"Small")->Data(), Bytes(100, 11));
  EXPECT_EQ(root.OpenStorage(u"Sub")->OpenStream(u"Inner")->Data(), Bytes(64, 12));
  // olefile reads our hand-made file the same way.
  if (test::OracleAvailable(test::HavePythonModule("olefile"), "python3-olefile is not installed")) {
    test::WriteFileBytes(Dir() / "v4.cfb", bytes);
    fs::create_directories(Dir() / "v4");
    const auto listing = test::ReadWithOlefile({Dir() / "v4.cfb"}, Dir() / "v4", true);
    EXPECT_EQ(test::CompareWithOracle(*file, listing[0]), "");
  }
  // Written back as version 3.
  const auto v3 = RoundTrip(*file);
  EXPECT_EQ(v3->MajorVersion(), 3);
  EXPECT_EQ(SameTree(file->Root(), v3->Root()), "");
  // In version 4 a size has 64 bits: a high part makes it absurd.
  EXPECT_NE(MessageOf<ECompoundFileError>([&] { TCompoundFile::FromBytes(VersionFourFile(1)); })
                .find("stream \"Big\" declares 4294977296 bytes, more than the file holds"),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// Damaged and hostile files

struct TBadCase {
  const char* What;
  std::function<void(TRaw&)> Damage;
  const char* Message;  // a part of the expected message
};

TEST_F(CompoundFile, DamagedFilesRaiseClearErrors) {
  const std::string sample = SampleFile()->SaveToBytes();
  auto start = [](const TRaw& r, const char16_t* name) { return r.U32(r.Field(name, eoStart)); };
  const std::vector<TBadCase> cases = {
      {"empty file", [](TRaw& r) { r.B.clear(); }, "too short for a header (0 bytes)"},
      {"short file", [](TRaw& r) { r.B.resize(300); }, "too short for a header (300 bytes)"},
      {"wrong signature", [](TRaw& r) { r.B[3] = 'x'; }, "not a compound file"},
      {"version", [](TRaw& r) { r.Set16(26, 5); }, "unsupported version 5"},
      {"byte order", [](TRaw& r) { r.Set16(28, 0xFEFF); }, "wrong byte order mark"},
      {"sector shift", [](TRaw& r) { r.Set16(30, 10); }, "unsupported sector size (shift 10)"},
      {"mini sector shift", [](TRaw& r) { r.Set16(32, 7); }, "unsupported mini sector size (shift 7)"},
      {"FAT sector outside", [](TRaw& r) { r.Set32(76, 99999); }, "FAT sector 99999 lies outside the file"},
      {"FAT sector twice", [](TRaw& r) { r.Set32(44, 2); r.Set32(80, r.U32(76)); }, "FAT sector 0 is listed twice"},
      {"directory outside", [](TRaw& r) { r.Set32(48, 99999); }, "the directory starts at sector 99999, outside"},
      {"directory chain loops",
       [](TRaw& r) { r.SetFat(r.DirSector(1), r.DirSector(0)); }, "FAT chain of the directory loops at sector"},
      {"directory chain leaves the file",
       [](TRaw& r) { r.SetFat(r.DirSector(1), 5000); }, "FAT chain of the directory points at sector 5000, outside"},
      {"directory chain unterminated",
       [](TRaw& r) { r.SetFat(r.DirSector(1), kFree); }, "FAT chain of the directory points at sector 4294967295"},
      {"FAT chain loops",
       [&](TRaw& r) { r.SetFat(start(r, u"Big") + 3, start(r, u"Big") + 1); },
       "FAT chain of stream \"Big\" loops at sector"},
      {"FAT chain leaves the file",
       [&](TRaw& r) { r.SetFat(start(r, u"Big") + 2, 70000); }, "FAT chain of stream \"Big\" points at sector 70000, outside the file"},
      {"start sector outside", [](TRaw& r) { r.Set32(r.Field(u"Other", eoStart), 0x7FFFFFFF); },
       "FAT chain of stream \"Other\" points at sector 2147483647, outside the file"},
      {"chain into a FAT sector", [&](TRaw& r) { r.SetFat(start(r, u"Big") + 1, r.U32(76)); },
       "of stream \"Big\" is also used by the FAT"},
      {"cross-linked streams", [&](TRaw& r) { r.Set32(r.Field(u"Other", eoStart), start(r, u"Big") + 4); },
       "of stream \"Other\" is also used by stream \"Big\""},
      {"size longer than the chain", [](TRaw& r) { r.Set32(r.Field(u"Big", eoSize), 11024); },
       "stream \"Big\" is 11024 bytes, but its chain ends after 20 sectors"},
      {"absurd size", [](TRaw& r) { r.Set32(r.Field(u"Big", eoSize), 0xFFFFFFF0); },
       "stream \"Big\" declares 4294967280 bytes, more than the file holds"},
      {"mini chain loops", [&](TRaw& r) { r.Set32(r.MiniFatOffset(start(r, u"Small") + 2), start(r, u"Small")); },
       "mini FAT chain of stream \"Small\" loops at mini sector"},
      {"mini sector outside", [](TRaw& r) { r.Set32(r.Field(u"Small", eoStart), 5000); },
       "mini FAT chain of stream \"Small\" points at mini sector 5000, outside the mini stream"},
      {"mini size longer than the chain", [](TRaw& r) { r.Set32(r.Field(u"Small", eoSize), 1000); },
       "stream \"Small\" is 1000 bytes, but its chain ends after 5 mini sectors"},
      {"mini stream cross-linked", [&](TRaw& r) { r.Set32(r.Field(u"Inner", eoStart), start(r, u"Small") + 1); },
       "of stream \"Sub/Inner\" is also used by stream \"Small\""},
      {"mini stream absent", [](TRaw& r) { r.Set32(r.Entry(0) + eoSize, 0); },
       "outside the mini stream (0 mini sectors)"},
      {"child out of range", [](TRaw& r) { r.Set32(r.Entry(0) + eoChild, 500); },
       "directory entry 500 (in the root) is out of range (8 entries)"},
      {"child is the root", [](TRaw& r) { r.Set32(r.Field(u"Sub", eoChild), 0); },
       "directory entry 0 (in \"Sub\") is reached twice: the directory is not a tree"},
      {"left link to itself", [](TRaw& r) { r.Set32(r.Field(u"Inner", eoLeft), r.Find(u"Inner")); },
       "is reached twice: the directory is not a tree"},
      {"entry in two storages", [](TRaw& r) { r.Set32(r.Field(u"Inner", eoRight), r.Find(u"Small")); },
       "is reached twice: the directory is not a tree"},
      {"storage is its own child", [](TRaw& r) { r.Set32(r.Field(u"Sub", eoChild), r.Find(u"Sub")); },
       "(in \"Sub\") is reached twice"},
      {"unknown type", [](TRaw& r) { r.B[r.Field(u"Big", eoType)] = 3; },
       "(\"Big\") has type 3, neither a stream nor a storage"},
      {"unused entry linked", [](TRaw& r) { r.Set32(r.Field(u"Inner", eoLeft), 7); },
       "directory entry 7 (\"Sub/\") has type 0"},
      {"second root", [](TRaw& r) { r.B[r.Field(u"Big", eoType)] = 5; }, "has type 5"},
      {"no root", [](TRaw& r) { r.B[r.Entry(0) + eoType] = 1; }, "the first directory entry is not the root"},
      {"odd name length", [](TRaw& r) { r.Set16(r.Field(u"Other", eoNameLength), 11); }, "bad name length (11 bytes)"},
      {"name too long", [](TRaw& r) { r.Set16(r.Field(u"Other", eoNameLength), 66); }, "bad name length (66 bytes)"},
      {"two entries of one name",
       [](TRaw& r) {
         const size_t e = r.Entry(r.Find(u"Small"));
         std::memcpy(r.B.data() + e, u"OTHER", 10);
       },
       "the root holds two entries named \"OTHER\""},
      {"truncated after the FAT", [](TRaw& r) { r.B.resize(700); }, "outside the file (1 sectors)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TRaw raw{sample};
    c.Damage(raw);
    const std::string message = MessageOf<ECompoundFileError>([&] { TCompoundFile::FromBytes(raw.B); });
    EXPECT_NE(message.find(c.Message), std::string::npos) << "message: " << message;
    EXPECT_EQ(message.rfind("Compound file: ", 0), 0u) << message;
    EXPECT_EQ(MessageOf<ECompoundFileError>([&] { FromHeldBuffer(raw.B); }), message);
  }
}

// DIFAT chains: a loop, a sector outside the file.
TEST_F(CompoundFile, DamagedDifat) {
  TCompoundFile file;
  file.Root().CreateStream(u"Large")->SetData(std::string(7500000, 'x'));
  const std::string bytes = file.SaveToBytes();
  TRaw loop{bytes};
  const uint32_t difat = loop.U32(68);
  ASSERT_EQ(loop.U32(72), 1u);
  // Every slot of the one DIFAT sector used, and its next link to itself.
  for (uint32_t k = 0; k < 127; ++k) loop.Set32(TRaw::Sector(difat) + 4 * k, 1000 + k);
  loop.Set32(TRaw::Sector(difat) + 4 * 127, difat);
  loop.Set32(44, 0x7FFFFFFF);
  EXPECT_NE(MessageOf<ECompoundFileError>([&] { TCompoundFile::FromBytes(loop.B); })
                .find("DIFAT chain loops at sector " + std::to_string(difat)),
            std::string::npos);
  TRaw outside{bytes};
  outside.Set32(68, 123456789);
  EXPECT_NE(MessageOf<ECompoundFileError>([&] { TCompoundFile::FromBytes(outside.B); })
                .find("DIFAT sector 123456789 lies outside the file"),
            std::string::npos);
}

TEST_F(CompoundFile, StoragesNestedTooDeep) {
  TCompoundFile file;
  TCompoundEntry* storage = &file.Root();
  for (int depth = 0; depth < 1001; ++depth) storage = storage->CreateStorage(u"S");
  const std::string bytes = file.SaveToBytes();
  EXPECT_NE(MessageOf<ECompoundFileError>([&] { TCompoundFile::FromBytes(bytes); })
                .find("storages nested deeper than 1000 levels"),
            std::string::npos);
}

// A file cut at every position: our error, or, when the cut falls inside the
// last sector of a stream, every stream whole but that one, which keeps the
// bytes the file still holds.
TEST_F(CompoundFile, TruncatedAtEveryPosition) {
  const auto whole = SampleFile();
  const std::string bytes = whole->SaveToBytes();
  int read = 0;
  for (size_t cut = 0; cut < bytes.size(); cut += 5) {
    SCOPED_TRACE(cut);
    std::unique_ptr<TCompoundFile> file;
    try {
      file = TCompoundFile::FromBytes(std::string_view(bytes).substr(0, cut));
    } catch (const ECompoundFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("Compound file: ", 0), 0u);
      continue;
    }
    ++read;
    EXPECT_EQ(ReadsAgree(std::string_view(bytes).substr(0, cut)), "");
    const std::string& other = whole->Root().OpenStream(u"Other")->Data();
    const std::string& got = file->Root().OpenStream(u"Other")->Data();
    EXPECT_EQ(other.compare(0, got.size(), got), 0);
    EXPECT_LT(other.size() - got.size(), 512u);
    EXPECT_EQ(file->Root().OpenStream(u"Big")->Data(), whole->Root().OpenStream(u"Big")->Data());
  }
  EXPECT_GT(read, 0);
}

// A file read from a buffer it holds: streams in one piece, streams whose
// sectors are out of order (gathered, their pages given back), files cut
// inside or before a stream's last sector. Every stream must read as the
// copying read gives it, and a stream made writable or copied out must not
// depend on the buffer.
TEST_F(CompoundFile, StreamsReadInPlaceOrGathered) {
  auto sample = SampleFile();
  sample->Root().CreateStream(u"Huge")->SetData(Bytes(40 * 512 + 100, 5));
  const std::string bytes = sample->SaveToBytes();
  std::vector<size_t> swapped(20), reversed(20), huge(41);
  for (size_t i = 0; i < 20; ++i) {
    swapped[i] = i == 1 ? 2 : i == 2 ? 1 : i;
    reversed[i] = 19 - i;
  }
  // The first half of the large stream after its second half: whole pages
  // of both halves are given back.
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = (i + 20) % huge.size();
  struct TLayout {
    const char* What;
    std::function<void(TRaw&)> Change;
  };
  const std::vector<TLayout> layouts = {
      {"as written", [](TRaw&) {}},
      {"two sectors swapped", [&](TRaw& r) { Scatter(r, u"Big", swapped); }},
      {"sectors reversed", [&](TRaw& r) { Scatter(r, u"Big", reversed); }},
      {"halves swapped", [&](TRaw& r) { Scatter(r, u"Huge", huge); }},
      {"both scattered",
       [&](TRaw& r) {
         Scatter(r, u"Big", reversed);
         Scatter(r, u"Huge", huge);
       }},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.What);
    TRaw raw{bytes};
    layout.Change(raw);
    ASSERT_EQ(SameTree(sample->Root(), TCompoundFile::FromBytes(raw.B)->Root()), "");
    EXPECT_EQ(SameTree(sample->Root(), FromHeldBuffer(raw.B)->Root()), "");
    {
      // In place: the streams in one piece view the given bytes, which are
      // not the file's to give back, and stay as they were.
      const std::string before = raw.B;
      const auto view = TCompoundFile::FromView(raw.B);
      EXPECT_EQ(SameTree(sample->Root(), view->Root()), "");
      const auto inPlace = [&](const TCompoundEntry& AEntry) {
        const std::string_view data = AEntry.Data();
        return !data.empty() && data.data() >= raw.B.data() && data.data() < raw.B.data() + raw.B.size();
      };
      const auto big = [&](std::u16string_view AName) { return inPlace(*view->Root().OpenStream(AName)); };
      EXPECT_EQ(big(u"Big") && big(u"Huge"), std::string_view(layout.What) == "as written");
      bool any = false;
      const std::function<void(const TCompoundEntry&)> walk = [&](const TCompoundEntry& AEntry) {
        any = any || inPlace(AEntry);
        for (int32_t i = 0; i < AEntry.Count(); ++i) walk(*AEntry.Items(i));
      };
      walk(view->Root());
      EXPECT_EQ(view->ViewsOuterBytes(), any);
      EXPECT_TRUE(raw.B == before);
    }
    // Cut inside the last sector of the file (the file may end with the
    // last byte of data) and a sector earlier.
    for (size_t cut : {raw.B.size() - 200, raw.B.size() - 512 - 1}) EXPECT_EQ(ReadsAgree(std::string_view(raw.B).substr(0, cut)), "");

    auto file = FromHeldBuffer(raw.B);
    // Copies made from the file outlive it.
    TCompoundFile kept;
    file->Root().CopyTo(kept.Root());
    // A writable stream is a copy of its own: the edit shows there and in
    // what is saved, and nowhere else.
    std::string& huge = file->Root().OpenStream(u"Huge")->Data();
    huge[0] = static_cast<char>(~huge[0]);
    const std::string edited = huge;
    const auto again = RoundTrip(*file);
    EXPECT_TRUE(again->Root().OpenStream(u"Huge")->Data() == edited);
    EXPECT_TRUE(again->Root().OpenStream(u"Big")->Data() == sample->Root().OpenStream(u"Big")->Data());
    file.reset();
    // (Copying leaves the target's own times alone.)
    kept.Root().SetTimes(sample->Root().CreationTime(), sample->Root().ModifiedTime());
    EXPECT_EQ(SameTree(sample->Root(), kept.Root()), "");
  }
}

// What real software writes with small deviations, read as olefile reads it.
TEST_F(CompoundFile, ToleratedDeviations) {
  const auto whole = SampleFile();
  const std::string sample = whole->SaveToBytes();
  // "Other" is the last stream of the file: its last sector holds
  // 5000 - 9 * 512 = 392 bytes of data.
  const size_t padding = 512 - 392;
  struct TCase {
    const char* What;
    std::function<void(TRaw&)> Change;
    size_t OtherSize;  // what "Other" then holds
  };
  const std::vector<TCase> cases = {
      {"last sector not padded", [&](TRaw& r) { r.B.resize(r.B.size() - padding); }, 5000},
      {"file cut inside the last stream's last sector", [&](TRaw& r) { r.B.resize(r.B.size() - padding - 100); }, 4900},
      {"garbage in unused directory entries",
       [](TRaw& r) {
         for (uint32_t id = 6; id < 8; ++id) std::memset(r.B.data() + r.Entry(id), 0xAB, 128);
       },
       5000},
      {"high half of a version 3 size", [](TRaw& r) { r.Set32(r.Field(u"Big", eoSize) + 4, 0x12345678); }, 5000},
      {"header fields no reader needs",
       [](TRaw& r) {
         r.B[8] = 1;           // header CLSID
         r.Set32(40, 77);      // directory sectors
         r.Set32(52, 3);       // transaction signature
         r.Set32(56, 0);       // mini-stream cutoff
         r.Set16(26, 4);       // version 4 with 512-byte sectors
       },
       5000},
      {"absurd FAT sector count, list ended by a free marker", [](TRaw& r) { r.Set32(44, 0x800001); }, 5000},
      {"chain longer than the size", [](TRaw& r) { r.Set32(r.Field(u"Other", eoSize), 4500); }, 4500},
      {"absurd mini FAT sector count", [](TRaw& r) { r.Set32(64, 0xFFFFFFF0); }, 5000},
      {"stream with a child link", [](TRaw& r) { r.Set32(r.Field(u"Other", eoChild), 0); }, 5000},
  };
  std::vector<fs::path> paths;
  std::vector<std::unique_ptr<TCompoundFile>> files;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TRaw raw{sample};
    c.Change(raw);
    files.push_back(TCompoundFile::FromBytes(raw.B));
    const TCompoundEntry& root = files.back()->Root();
    EXPECT_EQ(root.OpenStream(u"Other")->Data(), Bytes(5000, 3).substr(0, c.OtherSize));
    EXPECT_EQ(root.OpenStream(u"Big")->Data(), Bytes(10000, 1));
    EXPECT_EQ(root.OpenStream(u"Small")->Data(), Bytes(300, 2));
    EXPECT_EQ(SameTree(*root.OpenStorage(u"Sub"), *whole->Root().OpenStorage(u"Sub")), "");
    paths.push_back(Dir() / ("tolerated-" + std::to_string(paths.size()) + ".cfb"));
    test::WriteFileBytes(paths.back(), raw.B);
  }
  // olefile reads each of them as we do.
  if (!test::OracleAvailable(test::HavePythonModule("olefile"), "python3-olefile is not installed")) return;
  fs::create_directories(Dir() / "tolerated");
  const auto listings = test::ReadWithOlefile(paths, Dir() / "tolerated", false);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(test::CompareWithOracle(*files[i], listings[i]), "") << cases[i].What;
}

}  // namespace
}  // namespace xls
