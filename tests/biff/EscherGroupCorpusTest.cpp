// The drawing group of every corpus workbook that has one: it reads, it is
// written and read again unchanged in what it models, and its pictures are
// byte for byte those an independent reader (python3 with olefile, walking
// the published record layout) extracts; those of poi/SimpleWithImages.xls
// are also those LibreOffice extracts, but for the differences listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DrawingKnownDifferences.h"
#include "EscherTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherGroup.h"

namespace xls {
namespace {

using test::Bytes;
using test::TCatalogueEntry;

// Reads the drawing group of a workbook's globals. False when there is none
// (or the workbook cannot be decrypted).
bool ReadWorkbookGroup(const std::filesystem::path& APath, const std::string& APassword, TEscherGroup& AGroup) {
  TXLSStream s;
  try {
    // A "Book" stream may hold BIFF8 records too: the group tells.
    const TExcelVersion version = s.OpenStorageRead(APath);
    if (version != xvExcel97 && version != xvExcel50) return false;
  } catch (const EXLSException&) {
    return false;
  }
  TBIFFHeader h;
  std::string body;
  while (s.ReadHeader(h) == 4) {
    if (h.RecID == kRecMSODRAWINGGROUP) {
      s.BeginCONTINUERead();
      AGroup.LoadFromStream(s);
      s.EndCONTINUERead();
      return true;
    }
    if (h.RecID == kRecEOF) return false;
    body.assign(h.Length, '\0');
    try {
      s.Read(body.data(), h.Length);
    } catch (const EXLSRecordError&) {
      return false;
    }
    if (h.RecID == kRecFILEPASS) {
      try {
        if (APassword.empty() ||
            !s.SetReadDecrypt(reinterpret_cast<const uint8_t*>(body.data()), h.Length, U16(APassword)))
          return false;
      } catch (const EBIFFEncryptionUnsupported&) {
        return false;  // a scheme the stream does not decrypt
      }
    }
  }
  return false;
}

// The independent reader: for each file (argv[2:]), "FILE i" then, per BSE
// of the blip store in order, "BSE i k type cRef hasBlip", and the picture
// bytes in <argv[1]>/i_k.bin (metafiles inflated when stored deflated).
// "FILE i NONE" for a file without (readable) group. Then, for each drawing
// of the stream's sheets and charts, "DG i dgid id id ...": the shape ids
// of its FSP records.
struct TOracleBSE {
  int Type = 0, CRef = 0;
  bool HasBlip = false;
};

struct TSnapshot {
  std::vector<std::pair<uint32_t, uint32_t>> FIDCLs;
  Bytes OPT;
  std::vector<std::pair<TMSOHeader, Bytes>> Unknown;
  std::vector<uint32_t> MRU, Split;
  struct TPicture {
    int Type;
    Bytes Data;
    std::array<uint8_t, 16> Hash;
    bool operator==(const TPicture&) const = default;
  };
  std::vector<TPicture> Pictures;
};

TSnapshot Snapshot(TEscherGroup& AGroup) {
  TSnapshot s;
  for (const TDGGData& c : AGroup.DGG().Clusters) s.FIDCLs.emplace_back(c.FIDCL.DgId, c.FIDCL.SpIdUsed);
  s.OPT = AGroup.OPT().WriteToBuffer(true);
  for (int32_t i = 0; i < AGroup.Unknown().Count(); ++i)
    s.Unknown.emplace_back(AGroup.Unknown().Items(i).Header, AGroup.Unknown().Items(i).Body);
  s.MRU = AGroup.ColorMRU();
  s.Split = AGroup.SplitMenuColors();
  for (int32_t i = 0; i < AGroup.Pictures().Count(); ++i) {
    const TMSOPicture& p = AGroup.GetMSOPicture(i);
    s.Pictures.push_back({p.PictType(), p.PictureBuf(), p.Hash()});
  }
  return s;
}

// The group with every drawing of the file registered (its shape ids from
// the independent reader), written and read back: each shape id lies in a
// block whose FIDCL (at the block's position) is held and counts it; the
// FIDCLs of the drawings not registered stay as read; spidMax is above
// every id; a second write gives the same bytes.
void CheckDrawingsRegistered(const std::filesystem::path& APath, const std::string& APassword,
                             const std::map<uint16_t, std::vector<uint32_t>>& AShapeIds) {
  TEscherGroup g;
  ASSERT_TRUE(ReadWorkbookGroup(APath, APassword, g));
  const std::vector<TDGGData> read = g.DGG().Clusters;
  std::vector<std::unique_ptr<test::TFakeDrawing>> drawings;
  uint64_t total = 0;
  for (const auto& [dg, ids] : AShapeIds) {
    drawings.push_back(std::make_unique<test::TFakeDrawing>(dg, ids));
    g.AttachDrawing(drawings.back().get());
    total += ids.size();
  }
  const Bytes first = test::WriteGroup(g);
  EXPECT_EQ(test::WriteGroup(g), first);
  TEscherGroup back;
  test::ReadGroup(first, back);
  const std::vector<TDGGData>& c = back.DGG().Clusters;
  EXPECT_GE(back.DGG().SavedShapes, total);
  for (const auto& [dg, ids] : AShapeIds)
    for (uint32_t id : ids) {
      EXPECT_LT(id, back.DGG().MaxSpId);
      if (id < 1024) continue;
      const size_t at = id / 1024 - 1;
      ASSERT_LT(at, c.size()) << "shape " << id;
      EXPECT_NE(c[at].FIDCL.DgId, 0u) << "shape " << id;
      EXPECT_GE(c[at].FIDCL.SpIdUsed, id % 1024 + 1) << "shape " << id;
    }
  for (size_t k = 0; k < read.size(); ++k)
    if (!AShapeIds.count(static_cast<uint16_t>(read[k].FIDCL.DgId)) && read[k].FIDCL.DgId != 0) {
      ASSERT_LT(k, c.size());
      EXPECT_EQ(c[k].FIDCL.DgId, read[k].FIDCL.DgId) << "FIDCL " << k;
      EXPECT_EQ(c[k].FIDCL.SpIdUsed, read[k].FIDCL.SpIdUsed) << "FIDCL " << k;
    }
}

TEST(EscherGroupCorpus, GroupsReadWriteBackAndMatchTheIndependentReader) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const std::vector<TCatalogueEntry> files = test::XlsCatalogue();
  const auto dir = test::MakeTempDir("escher_group_corpus");
  std::vector<std::string> args{dir.string()};
  for (const auto& f : files) args.push_back((test::CorpusDir() / f.Path).string());
  const test::TCommandResult oracle = test::RunOracle("escher_group_pictures.py", args);
  ASSERT_EQ(oracle.ExitCode, 0) << oracle.Output;
  std::map<size_t, std::vector<TOracleBSE>> entries;  // file -> BSE entries
  std::map<size_t, bool> oracleHasGroup;
  std::map<size_t, std::map<uint16_t, std::vector<uint32_t>>> shapeIds;  // file -> drawing -> ids
  {
    std::istringstream in(oracle.Output);
    std::string word;
    while (in >> word) {
      if (word == "FILE") {
        size_t i;
        in >> i;
        std::string rest;
        std::getline(in, rest);
        oracleHasGroup[i] = rest.find("NONE") == std::string::npos;
      } else if (word == "BSE") {
        size_t i, k;
        TOracleBSE e;
        in >> i >> k >> e.Type >> e.CRef >> e.HasBlip;
        entries[i].push_back(e);
      } else if (word == "DG") {
        size_t i;
        uint16_t dg;
        in >> i >> dg;
        std::string rest;
        std::getline(in, rest);
        std::istringstream ids(rest);
        auto& list = shapeIds[i][dg];
        for (uint32_t id; ids >> id;) list.push_back(id);
      }
    }
  }

  int groups = 0, pictures = 0;
  size_t registered = 0;
  bool sawSimpleWithImages = false;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].Path);
    TEscherGroup g;
    bool found = false;
    try {
      found = ReadWorkbookGroup(test::CorpusDir() / files[i].Path, files[i].Password, g);
    } catch (const EXLSException& e) {
      ADD_FAILURE() << "the group does not read: " << e.what();
      continue;
    }
    if (!found) continue;
    ++groups;
    const TSnapshot before = Snapshot(g);

    // Written and read again: the same pictures, clusters, properties and
    // unmodelled records.
    TEscherGroup again;
    try {
      test::ReadGroup(test::WriteGroup(g), again);
    } catch (const EXLSException& e) {
      ADD_FAILURE() << "the written group does not read: " << e.what();
      continue;
    }
    const TSnapshot after = Snapshot(again);
    EXPECT_EQ(after.FIDCLs, before.FIDCLs);
    EXPECT_EQ(after.OPT, before.OPT);
    ASSERT_EQ(after.Unknown.size(), before.Unknown.size());
    for (size_t k = 0; k < before.Unknown.size(); ++k) {
      EXPECT_EQ(after.Unknown[k].first.VerInst, before.Unknown[k].first.VerInst);
      EXPECT_EQ(after.Unknown[k].first.FBT, before.Unknown[k].first.FBT);
      EXPECT_EQ(after.Unknown[k].second, before.Unknown[k].second);
    }
    EXPECT_EQ(after.MRU, before.MRU);
    EXPECT_EQ(after.Split, before.Split);
    EXPECT_TRUE(after.Pictures == before.Pictures);

    // The pictures against the independent reader, where it could read the
    // file (it does not decrypt).
    if (!oracleHasGroup[i]) continue;
    const std::vector<TOracleBSE>& bse = entries[i];
    size_t expected = 0;
    for (const TOracleBSE& e : bse)
      if (e.CRef > 0 && e.Type != 0 && e.HasBlip) ++expected;
    ASSERT_EQ(static_cast<size_t>(g.Pictures().Count()), expected);
    for (int32_t k = 0; k < g.Pictures().Count(); ++k) {
      const TMSOPicture& p = g.GetMSOPicture(k);
      const auto at = static_cast<size_t>(p.FileBlipId());
      ASSERT_LT(at, bse.size());
      EXPECT_EQ(p.RefCount(), bse[at].CRef);
      std::ifstream f(dir / (std::to_string(i) + "_" + std::to_string(at) + ".bin"), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      EXPECT_EQ(p.PictureBuf(), Bytes(bytes.begin(), bytes.end())) << "picture " << k;
      ++pictures;
    }
    CheckDrawingsRegistered(test::CorpusDir() / files[i].Path, files[i].Password, shapeIds[i]);
    registered += shapeIds[i].size();
    if (files[i].Path == "poi/SimpleWithImages.xls") {
      sawSimpleWithImages = true;
      int bitmaps = 0;
      for (int32_t k = 0; k < g.Pictures().Count(); ++k)
        if (g.GetMSOPicture(k).PictType() == msoblipJPEG || g.GetMSOPicture(k).PictType() == msoblipPNG) ++bitmaps;
      EXPECT_GT(bitmaps, 0);
    }
  }
  std::cout << groups << " drawing groups, " << pictures << " pictures, " << registered << " drawings checked\n";
  EXPECT_GE(registered, 100u);
  EXPECT_GE(groups, 31);
  EXPECT_GE(pictures, 30);
  EXPECT_TRUE(sawSimpleWithImages);
  std::filesystem::remove_all(dir);
}

// The property tables of every shape (primary and tertiary) in the
// MSODRAWING records of the corpus: each holds as many properties as its
// instance announces and is written back byte for byte.
TEST(EscherGroupCorpus, ShapePropertyTablesReadAsAnnouncedAndWriteBack) {
  XLS_REQUIRE_CORPUS();
  size_t tables = 0;
  for (const TCatalogueEntry& f : test::XlsCatalogue()) {
    SCOPED_TRACE(f.Path);
    TXLSStream s;
    try {
      const TExcelVersion version = s.OpenStorageRead(test::CorpusDir() / f.Path);
      if (version != xvExcel97 && version != xvExcel50) continue;
    } catch (const EXLSException&) {
      continue;
    }
    TBIFFHeader h;
    Bytes body;
    while (s.ReadHeader(h) == 4) {
      body.resize(h.Length);
      try {
        s.Read(body.data(), h.Length);
      } catch (const EXLSRecordError&) {
        break;
      }
      if (h.RecID == kRecFILEPASS) break;
      if (h.RecID != kRecMSODRAWING) continue;
      // Containers are entered, other records stepped over; a record that
      // runs on into the next MSODRAWING is left alone.
      for (size_t at = 0; at + 8 <= body.size();) {
        const TMSOHeader r = MSOHeaderFromBytes(std::span(body).subspan(at));
        if (MSOIsContainer(r)) {
          at += 8;
          continue;
        }
        if ((r.FBT == 0xF00B || r.FBT == 0xF122) && r.Length <= body.size() - at - 8) {
          const std::span<const uint8_t> opt = std::span(body).subspan(at + 8, r.Length);
          TOPT t;
          t.LoadFromBuffer(opt, MSOInstance(r));
          EXPECT_EQ(t.Count(), MSOInstance(r)) << "table at " << at;
          EXPECT_EQ(t.WriteToBuffer(false), Bytes(opt.begin(), opt.end())) << "table at " << at;
          ++tables;
        }
        at += 8 + static_cast<size_t>(r.Length);
      }
    }
  }
  std::cout << tables << " property tables\n";
  EXPECT_GE(tables, 500u);
}

// The known differences of LibreOffice's copies of a file's pictures, from
// drawing-known-differences.tsv: "lo-media:JPEG+17" in the kind column says
// that LibreOffice's copy of each JPEG picture has 17 bytes beyond ours.
bool IsMediaExtra(const test::TKnownDifferences::TEntry& AEntry, const std::string& AFileName) {
  return AEntry.Fields[0] == AFileName && AEntry.Fields[1].rfind("lo-media:", 0) == 0;
}

struct TMediaExtra {
  size_t Bytes = 0;
  std::string Key;  // of the entry in the list
};

std::map<TMSOBlipType, TMediaExtra> LibreOfficeMediaExtras(const test::TKnownDifferences& AKnown,
                                                           const std::string& AFileName) {
  std::map<TMSOBlipType, TMediaExtra> extras;
  for (const test::TKnownDifferences::TEntry& e : AKnown.Entries()) {
    if (!IsMediaExtra(e, AFileName)) continue;
    const std::string kind = e.Fields[1].substr(std::string("lo-media:").size());
    const size_t plus = kind.find('+');
    for (size_t t = 0; t < MSOBlipTypeNames.size() && plus != std::string::npos; ++t)
      if (U8(MSOBlipTypeNames[t]) == kind.substr(0, plus))
        extras[static_cast<TMSOBlipType>(t)] = {std::stoul(kind.substr(plus + 1)), AKnown.Key(e)};
  }
  return extras;
}

// The pictures of poi/SimpleWithImages.xls against what LibreOffice puts
// into xl/media when it converts the workbook.
TEST(EscherGroupCorpus, SimpleWithImagesPicturesEqualLibreOfficesMedia) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const auto file = test::CorpusDir() / "poi/SimpleWithImages.xls";
  const auto dir = test::MakeTempDir("escher_group_lo");
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice({file.string()}, "xlsx", dir, 300));
  const std::vector<std::string> media = test::ExtractZipMembers(dir / "SimpleWithImages.xlsx", "xl/media/", dir / "media");
  ASSERT_FALSE(media.empty());
  TEscherGroup g;
  ASSERT_TRUE(ReadWorkbookGroup(file, "", g));
  test::TKnownDifferences known = test::DrawingKnownDifferences();
  const std::map<TMSOBlipType, TMediaExtra> extras = LibreOfficeMediaExtras(known, file.filename().string());
  std::vector<bool> matched(static_cast<size_t>(g.Pictures().Count()), false);
  size_t files = 0;
  for (const std::string& path : media) {
    ++files;
    std::ifstream f(path, std::ios::binary);
    const Bytes lo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    bool found = false;
    for (int32_t k = 0; k < g.Pictures().Count() && !found; ++k) {
      const TMSOPicture& p = g.GetMSOPicture(k);
      const Bytes& ours = p.PictureBuf();
      const auto listed = extras.find(p.PictType());
      const size_t extra = listed == extras.end() ? 0 : listed->second.Bytes;
      if (matched[static_cast<size_t>(k)] || lo.size() != ours.size() + extra) continue;
      if (!std::equal(ours.begin(), ours.end(), lo.begin())) continue;
      matched[static_cast<size_t>(k)] = true;
      if (extra) known.SetMet(listed->second.Key);
      found = true;
    }
    EXPECT_TRUE(found) << path << " (" << lo.size() << " bytes) is none of our pictures";
  }
  EXPECT_EQ(files, matched.size());
  known.ExpectAllMet([&](const test::TKnownDifferences::TEntry& AEntry) {
    return IsMediaExtra(AEntry, file.filename().string());
  });
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls
