// The pictures of corpus workbooks as a read shows them (the model's
// picture store and the sheets' drawing pictures), against what LibreOffice
// makes of the same workbooks as .xlsx: its xl/media bytes (JPEG, PNG, EMF,
// WMF) and the anchors openpyxl reads from its drawings, one LibreOffice
// pass. Where LibreOffice's copy differs by its own doing, the difference
// is listed in drawing-known-differences.tsv ("lo-media-<extension>") and the
// two copies must still agree but for bytes one has at its start or end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "biff/DrawingKnownDifferences.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "gen/workbook/drawingml/XpgDrawing.h"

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

// A corner as openpyxl prints it ("col,colOff,row,rowOff") in cells and
// pixels at 96 dpi.
struct TCorner {
  int64_t Col = 0, ColPx = 0, Row = 0, RowPx = 0;
};

TCorner ParseCorner(const std::string& AText) {
  TCorner c;
  int64_t v[4] = {0, 0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = AText.find(',', at);
    v[i] = std::strtoll(AText.substr(at, comma - at).c_str(), nullptr, 10);
    at = comma == std::string::npos ? AText.size() : comma + 1;
  }
  return {v[0], v[1] * 96 / 914400, v[2], v[3] * 96 / 914400};
}

TCorner OurCorner(const drawingml::TCT_Marker& AMarker) {
  return {AMarker.Col(), int64_t{AMarker.ColOff()} * 96 / 914400, AMarker.Row(), int64_t{AMarker.RowOff()} * 96 / 914400};
}

// The same cells, and row offsets a pixel apart at most. Column offsets
// are not compared in pixels: LibreOffice measures a column with its own
// font metrics (its offsets in EMU are fractions of columns 5 to 35 per
// cent wider than the pixel widths the sheet's column widths give), as
// drawing-known-differences.tsv says ("lo-column-offsets").
bool WithinAPixel(const TCorner& A, const TCorner& B) {
  return A.Col == B.Col && A.Row == B.Row && std::llabs(A.RowPx - B.RowPx) <= 1;
}

TEST(BIFFPicturesCorpus, PicturesAndAnchorsEqualLibreOfficesPackage) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("biff-pictures-corpus");
  std::vector<std::string> paths;
  for (const char* f : kFiles) paths.push_back((CorpusDir() / f).string());
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(paths, "xlsx", dir, 600));
  TKnownDifferences known = DrawingKnownDifferences();
  std::set<std::string> typesSeen;

  for (const char* f : kFiles) {
    const std::filesystem::path source = CorpusDir() / f;
    const std::string name = source.filename().string();
    SCOPED_TRACE(name);
    const std::string stem = source.stem().string();
    const std::filesystem::path converted = dir / (stem + ".xlsx");
    std::set<std::string> theirs;
    for (const std::string& path : ExtractZipMembers(converted, "xl/media/", dir / ("media-" + stem)))
      theirs.insert(ReadFileBytes(path));
    ASSERT_FALSE(theirs.empty());

    TXLSSpreadsheet book;
    book.Manager()->Errors()->SetSaveToList(true);
    book.LoadFromFile(PathToText(source));
    EXPECT_EQ(book.Manager()->Errors()->WarningCount(), 0);
    std::map<std::string, std::string> ours;  // bytes -> extension
    struct TAnchor {
      std::string Sheet;
      TCorner From, To;
    };
    std::vector<TAnchor> ourAnchors;
    for (int32_t s = 0; s < book.Count(); ++s) {
      TXLSDrawingImages& images = book[s]->Drawing().Images();
      for (int32_t i = 0; i < images.Count(); ++i) {
        TMemoryStream bytes;
        images[i]->SaveToStream(bytes);
        const std::string ext = U8(images[i]->ImageTypeStr());
        ours[std::string(bytes.Bytes())] = ext;
        typesSeen.insert(ext);
        ourAnchors.push_back({U8(book[s]->Name()), OurCorner(*images[i]->Anchor()->From()),
                              OurCorner(*images[i]->Anchor()->To_())});
      }
    }
    EXPECT_EQ(ours.size(), theirs.size());

    std::set<std::string> matched;
    for (const auto& [bytes, ext] : ours) {
      SCOPED_TRACE(ext + " of " + std::to_string(bytes.size()) + " bytes");
      if (theirs.count(bytes)) {
        matched.insert(bytes);
        continue;
      }
      const TKnownDifferences::TEntry* listed = known.Find(name + "\tlo-media-" + ext);
      ASSERT_NE(listed, nullptr) << "no picture of LibreOffice's is this one, and no difference is listed";
      bool found = false;
      for (const std::string& t : theirs)
        if (!matched.count(t) && (InsideAtAnEnd(bytes, t) || InsideAtAnEnd(t, bytes))) {
          matched.insert(t);
          found = true;
          break;
        }
      EXPECT_TRUE(found) << "not even as listed: " << listed->Fields.back();
    }
    EXPECT_EQ(matched.size(), theirs.size());

    // The anchors, in sheet and drawing order, within a pixel of openpyxl's
    // reading of LibreOffice's package (cells, and offsets in pixels).
    const TCommandResult r = RunOracle("openpyxl_pictures.py", {converted.string()});
    ASSERT_EQ(r.ExitCode, 0) << r.Output;
    std::vector<std::string> theirAnchors;
    for (const std::string& line : SplitLines(r.Output))
      if (!line.empty() && line.rfind("duplicates:", 0) != 0) theirAnchors.push_back(line);
    ASSERT_EQ(ourAnchors.size(), theirAnchors.size()) << r.Output;
    for (size_t i = 0; i < ourAnchors.size(); ++i) {
      const TAnchor& a = ourAnchors[i];
      const auto b = SplitTabs(theirAnchors[i]);
      ASSERT_GE(b.size(), 3u) << theirAnchors[i];
      EXPECT_EQ(a.Sheet, b[0]);
      for (int corner = 1; corner <= 2; ++corner) {
        const TCorner& ours = corner == 1 ? a.From : a.To;
        const TCorner lo = ParseCorner(b[corner]);
        EXPECT_TRUE(WithinAPixel(ours, lo)) << "picture " << i << " corner " << corner << ": ours " << ours.Col << ","
                                            << ours.ColPx << "," << ours.Row << "," << ours.RowPx << " / "
                                            << theirAnchors[i];
        if (std::llabs(ours.ColPx - lo.ColPx) > 1) known.SetMet("*\tlo-column-offsets");
      }
    }
  }
  EXPECT_EQ(typesSeen, (std::set<std::string>{"emf", "jpeg", "png", "wmf"}));
  known.ExpectAllMet([](const TKnownDifferences::TEntry& AEntry) {
    return AEntry.Fields[1].rfind("lo-media-", 0) == 0 || AEntry.Fields[1] == "lo-column-offsets";
  });
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls::test
