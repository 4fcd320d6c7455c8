// The bitmaps of the pictures of the corpus workbooks that have pictures,
// made through the API (each sheet drawing's pictures, CacheBitmap), and
// of the other metafiles their packages hold, through the picture store: JPEG
// and PNG pictures pixel for pixel as Pillow decodes the same bytes, and
// none (with a warning) where Pillow cannot decode them either; EMF
// pictures at the size LibreOffice renders them, agreeing with its
// rendering on their flat parts; none for the other types.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "support/BitmapOracle.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12GraphicManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls::test {
namespace {

// One stored picture (pictures shown twice, or kept by two workbooks, are
// checked once): where it was first seen, its type, its bytes in a file,
// the bitmap CacheBitmap made and whether making it reported a warning.
struct TPicture {
  std::string Where;
  TXc12ImageType Type = x12itUnknown;
  std::filesystem::path File;
  std::unique_ptr<TRGBABitmap> Bitmap;
  bool Warned = false;
};

bool HasPictures(const TCatalogueEntry& AEntry) { return ("," + AEntry.Features + ",").find(",image,") != std::string::npos; }

TEST(PictureBitmapsCorpus, BitmapsAgreeWithPillowAndLibreOffice) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("PIL");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("picture-bitmaps-corpus");
  std::vector<TPicture> pictures;
  std::map<std::string, size_t> seen;  // bytes -> picture
  for (const TCatalogueEntry& entry : Catalogue({"xls-biff5", "xls-biff8", "xlsx", "xlsm"})) {
    if (!HasPictures(entry)) continue;
    TXLSSpreadsheet book;
    book.Manager()->Errors()->SetSaveToList(true);
    try {
      book.LoadFromFile(PathToText(CorpusDir() / entry.Path));
    } catch (const EXLSException&) {
      continue;  // a damaged workbook that does not load: nothing to draw
    }
    for (int32_t s = 0; s < book.Count(); ++s) {
      TXLSDrawingImages& images = book[s]->Drawing().Images();
      for (int32_t i = 0; i < images.Count(); ++i) {
        TXLSDrawingImage* image = images[i];
        if (!image->Image()) continue;
        TMemoryStream bytes;
        image->SaveToStream(bytes);
        const std::string key(bytes.Bytes());
        if (seen.count(key)) continue;
        const int32_t warningsBefore = book.Manager()->Errors()->WarningCount();
        image->CacheBitmap();
        TPicture p;
        p.Where = entry.Path + " sheet " + std::to_string(s) + " picture " + std::to_string(i);
        p.Type = image->ImageType();
        p.File = dir / (std::to_string(pictures.size()) + ".bin");
        WriteFileBytes(p.File, key);
        // The picture object owns what it cached; the test keeps its own.
        p.Bitmap = image->CreateBitmap();
        p.Warned = book.Manager()->Errors()->WarningCount() > warningsBefore;
        ASSERT_EQ(image->Bitmap() != nullptr, p.Bitmap != nullptr) << p.Where;
        seen[key] = pictures.size();
        pictures.push_back(std::move(p));
      }
    }
    // The metafiles a package holds besides (the pictures of embedded
    // objects, which no drawing picture shows), through the picture store.
    if (entry.Format != "xlsx" && entry.Format != "xlsm") continue;
    const std::filesystem::path media = dir / ("media-" + std::to_string(pictures.size()));
    for (const std::string& member : ExtractZipMembers(CorpusDir() / entry.Path, "xl/media/", media)) {
      if (!member.ends_with(".emf")) continue;
      const std::string key = ReadFileBytes(member);
      if (seen.count(key)) continue;
      TXLSErrorManager errors;
      TXc12GraphicImages store(&errors);
      const TXc12GraphicImage* image = store.Xc12_Add(key, u"emf", u"image.emf", u"", u"");
      TPicture p;
      p.Where = entry.Path + " " + std::filesystem::path(member).filename().string();
      p.Type = image->ImageType();
      p.File = member;
      p.Bitmap = image->CreateBitmap();
      p.Warned = errors.WarningCount() > 0;
      seen[key] = pictures.size();
      pictures.push_back(std::move(p));
    }
  }

  std::vector<std::filesystem::path> rasters, metafiles;
  std::vector<size_t> rasterAt, metafileAt;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (pictures[i].Type == x12itJPEG || pictures[i].Type == x12itPNG) {
      rasters.push_back(pictures[i].File);
      rasterAt.push_back(i);
    } else if (pictures[i].Type == x12itEMF) {
      metafiles.push_back(pictures[i].File);
      metafileAt.push_back(i);
    } else {
      EXPECT_FALSE(pictures[i].Bitmap) << pictures[i].Where;
      EXPECT_FALSE(pictures[i].Warned) << pictures[i].Where;
    }
  }

  int32_t decoded = 0;
  const std::vector<TOraclePixels> pillow = PillowPixels(rasters);
  for (size_t k = 0; k < rasters.size(); ++k) {
    const TPicture& p = pictures[rasterAt[k]];
    SCOPED_TRACE(p.Where);
    if (!pillow[k].Error.empty()) {
      EXPECT_FALSE(p.Bitmap) << "Pillow: " << pillow[k].Error;
      EXPECT_TRUE(p.Warned);
      continue;
    }
    ASSERT_TRUE(p.Bitmap);
    EXPECT_FALSE(p.Warned);
    EXPECT_EQ(CompareWithOracle(*p.Bitmap, pillow[k], 0), "");
    ++decoded;
  }

  const std::filesystem::path rendered = dir / "libreoffice";
  std::filesystem::create_directories(rendered);
  const TCommandResult lo = RunOracle(
      "lo_render_pictures.py", [&] {
        std::vector<std::string> args{LibreOfficeProfile(rendered).string(), rendered.string()};
        for (const auto& f : metafiles) args.push_back(f.string());
        return args;
      }(), 600);
  XLS_SKIP_IF_OFFICE_GAVE_UP(lo);
  std::vector<std::filesystem::path> pngs;
  for (size_t k = 0; k < metafiles.size(); ++k) pngs.push_back(rendered / (std::to_string(k) + ".png"));
  const std::vector<TOraclePixels> theirs = PillowPixels(pngs);
  int32_t drawn = 0;
  for (size_t k = 0; k < metafiles.size(); ++k) {
    const TPicture& p = pictures[metafileAt[k]];
    SCOPED_TRACE(p.Where);
    ASSERT_TRUE(theirs[k].Error.empty()) << lo.Output << theirs[k].Error;
    ASSERT_TRUE(p.Bitmap);
    EXPECT_EQ(p.Bitmap->Width(), theirs[k].Width);
    EXPECT_EQ(p.Bitmap->Height(), theirs[k].Height);
    const TSampleAgreement a = SampleAgreement(*p.Bitmap, theirs[k], 24);
    EXPECT_GE(a.Flat, 40);
    EXPECT_GE(a.Agreeing * 10, a.Flat * 9) << a.Agreeing << " of " << a.Flat << " flat samples agree";
    ++drawn;
  }
  // What the corpus holds today: enough of each kind that the checks say
  // something.
  EXPECT_GE(decoded, 40);
  EXPECT_GE(drawn, 15);
}

}  // namespace
}  // namespace xls::test
