// The pictures of corpus workbooks as the picture store gets them, against
// what LibreOffice puts into xl/media when it converts the same workbooks
// to .xlsx: JPEG, PNG, EMF and WMF pictures, one LibreOffice pass. Where
// LibreOffice's copy differs by its own doing, the difference is listed in
// drawing-known-differences.tsv ("media-<extension>") and the two copies
// must still agree but for bytes one has at its start or end.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BiffReadTestSupport.h"
#include "EscherDrawingTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFPictureBridge.h"
#include "workbook/biff/DrawingObjects.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::test {
namespace {

// One file with JPEG, PNG, WMF and EMF pictures; one with two JPEGs and a
// PNG.
const char* const kFiles[] = {"poi/SimpleWithImages.xls", "phpspreadsheet/30template.xls"};

// ASmall is AGreat but for bytes at AGreat's start or end.
bool InsideAtAnEnd(const std::string& ASmall, const std::string& AGreat) {
  if (ASmall.size() > AGreat.size() || ASmall.empty()) return false;
  return AGreat.compare(0, ASmall.size(), ASmall) == 0 ||
         AGreat.compare(AGreat.size() - ASmall.size(), ASmall.size(), ASmall) == 0;
}

TEST(BIFFPictureCorpus, ConvertedPicturesEqualLibreOfficesMedia) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("biff-picture-corpus");
  std::vector<std::string> paths;
  for (const char* f : kFiles) paths.push_back((CorpusDir() / f).string());
  ASSERT_TRUE(ConvertWithLibreOffice(paths, "xlsx", dir, 600));
  const auto known = DrawingKnownDifferences();
  std::set<std::string> typesSeen, seenKnown;

  for (const char* f : kFiles) {
    const std::filesystem::path source = CorpusDir() / f;
    const std::string name = source.filename().string();
    SCOPED_TRACE(name);
    std::set<std::string> theirs;
    const std::string stem = source.stem().string();
    for (const std::string& path : ExtractZipMembers(dir / (stem + ".xlsx"), "xl/media/", dir / ("media-" + stem)))
      theirs.insert(ReadFileBytes(path));
    ASSERT_FALSE(theirs.empty());

    TReadWorkbook wb;
    wb.Errors.SetSaveToList(true);
    wb.ReadFile(source);
    std::map<std::string, std::string> ours;  // bytes -> extension
    ConvertBIFFPictures(*wb.XLS, [&](int32_t, const std::u16string& AName, TStream& AStream, TDrwPicture&) {
      const std::string ext = Utf16ToUtf8(AName.substr(AName.rfind(u'.') + 1));
      const std::string bytes = AStream.ReadRest();
      ours[bytes] = ext;
      typesSeen.insert(ext);
      // The picture store takes each of them under its name.
      TXc12GraphicImages store(&wb.Errors);
      TMemoryStream again(bytes);
      EXPECT_NE(store.LoadFromStream(again, AName), nullptr) << Utf16ToUtf8(AName);
    });
    EXPECT_EQ(wb.Errors.WarningCount(), 0);
    EXPECT_EQ(ours.size(), theirs.size());

    std::set<std::string> matched;
    for (const auto& [bytes, ext] : ours) {
      SCOPED_TRACE(ext + " of " + std::to_string(bytes.size()) + " bytes");
      if (theirs.count(bytes)) {
        matched.insert(bytes);
        continue;
      }
      const auto reason = known.find(name + "\tmedia-" + ext);
      ASSERT_NE(reason, known.end()) << "no picture of LibreOffice's is this one, and no difference is listed";
      seenKnown.insert(reason->first);
      bool found = false;
      for (const std::string& t : theirs)
        if (!matched.count(t) && (InsideAtAnEnd(bytes, t) || InsideAtAnEnd(t, bytes))) {
          matched.insert(t);
          found = true;
          break;
        }
      EXPECT_TRUE(found) << "not even as listed: " << reason->second;
    }
    EXPECT_EQ(matched.size(), theirs.size());
  }
  EXPECT_EQ(typesSeen, (std::set<std::string>{"emf", "jpg", "png", "wmf"}));
  for (const auto& [key, reason] : known)
    if (key.find("\tmedia-") != std::string::npos && !seenKnown.count(key))
      ADD_FAILURE() << "known difference no longer seen: " << key;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
