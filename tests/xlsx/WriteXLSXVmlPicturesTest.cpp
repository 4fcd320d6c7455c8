// The pictures a sheet's VML drawing names (the icons of OLE objects, the
// pictures of shapes and controls), read from a small package and written
// again: the VML part written keeps the relationship ids its shapes name
// them by (o:relid), the parts they lead to keep their bytes and content
// types, a picture the sheet shares is stored once, and an external
// picture stays external.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "WriteXLSXTestSupport.h"
#include "workbook/model/Xc12FileData.h"

namespace xls::test {
namespace {

const std::string kPng = std::string("\x89PNG\r\n\x1A\n not really a picture", 29);
const std::string kEmf = std::string("\x01\x00\x00\x00 EMF bytes", 15);

// One sheet with a note on A1 and a VML drawing that also holds two
// picture shapes: one shows xl/media/image1.png (also the sheet's
// background picture) under rId7, one a linked file under rId8; a third
// shape fills with xl/media/image2.emf under rId9 (typed by an override).
std::string VmlPicturesPackage() {
  const std::string vmlNs =
      "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
      "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"";
  const std::string vml =
      "<xml " + vmlNs +
      "><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\"/>"
      "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t202\"><x:ClientData ObjectType=\"Note\"><x:Row>0</x:Row>"
      "<x:Column>0</x:Column></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1026\" type=\"#_x0000_t75\"><v:imagedata o:relid=\"rId7\" o:title=\"\"/>"
      "<x:ClientData ObjectType=\"Pict\"><x:Anchor>2, 0, 2, 0, 4, 0, 6, 0</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1027\" type=\"#_x0000_t75\"><v:imagedata o:relid=\"rId8\" o:title=\"\"/>"
      "<x:ClientData ObjectType=\"Pict\"><x:Anchor>5, 0, 2, 0, 7, 0, 6, 0</x:Anchor></x:ClientData></v:shape>"
      "<v:shape id=\"_x0000_s1028\" type=\"#_x0000_t201\"><v:fill o:relid=\"rId9\" type=\"frame\"/>"
      "<x:ClientData ObjectType=\"Button\"><x:Anchor>8, 0, 2, 0, 9, 0, 3, 0</x:Anchor></x:ClientData></v:shape></xml>";
  return ZipOf({
      {"[Content_Types].xml",
       ContentTypesXml("<Default Extension=\"png\" ContentType=\"image/png\"/>"
                       "<Default Extension=\"vml\" ContentType=\"" + kTypes + "vmlDrawing\"/>" +
                       OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                       OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                       OverrideXml("/xl/comments1.xml", "spreadsheetml.comments+xml") +
                       "<Override PartName=\"/xl/media/image2.emf\" ContentType=\"image/x-emf\"/>")},
      {"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})},
      {"xl/workbook.xml", WorkbookXml({"A"})},
      {"xl/_rels/workbook.xml.rels", RelsXml({{"rId1", "worksheet", "worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
           "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
           "<legacyDrawing r:id=\"rId2\"/><picture r:id=\"rId3\"/></worksheet>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       RelsXml({{"rId1", "comments", "../comments1.xml"},
                {"rId2", "vmlDrawing", "../drawings/vmlDrawing1.vml"},
                {"rId3", "image", "../media/image1.png"}})},
      {"xl/comments1.xml", kHead + "<comments xmlns=\"" + kMainNs +
                               "\"><authors><author>Me</author></authors><commentList><comment ref=\"A1\" "
                               "authorId=\"0\"><text><t>Note</t></text></comment></commentList></comments>"},
      {"xl/drawings/vmlDrawing1.vml", vml},
      {"xl/drawings/_rels/vmlDrawing1.vml.rels",
       RelsXml({{"rId7", "image", "../media/image1.png"},
                {"rId8", "image", "file:///C:/pictures/logo.png", "External"},
                {"rId9", "image", "../media/image2.emf"}})},
      {"xl/media/image1.png", kPng},
      {"xl/media/image2.emf", kEmf},
  });
}

// The attributes of each relationship of a relationships part, by id.
std::map<std::string, std::map<std::string, std::string>> RelsById(const std::string& AXml) {
  std::map<std::string, std::map<std::string, std::string>> out;
  const std::regex rel("<Relationship ([^>]*)/>"), attribute("([A-Za-z]+)=\"([^\"]*)\"");
  for (std::sregex_iterator r(AXml.begin(), AXml.end(), rel), end; r != end; ++r) {
    std::map<std::string, std::string> attributes;
    const std::string text = (*r)[1];
    for (std::sregex_iterator a(text.begin(), text.end(), attribute); a != end; ++a)
      attributes[(*a)[1]] = (*a)[2];
    out[attributes["Id"]] = attributes;
  }
  return out;
}

TEST(WriteXLSXVmlPictures, TheShapesKeepTheirPicturesUnderTheirIds) {
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(VmlPicturesPackage());

  // The sheet holds the VML's relationships with their ids.
  const TXLSSavedFileDataList& parts = book.Sheet(0).VmlDrawingParts();
  ASSERT_EQ(parts.Count(), 3);
  EXPECT_EQ(U8(parts[0]->Id()) + " " + U8(parts[1]->Id()) + " " + U8(parts[2]->Id()), "rId7 rId8 rId9");
  EXPECT_TRUE(parts[1]->External());
  EXPECT_EQ(parts[1]->Data(), nullptr);

  // The VML part the sheet's legacyDrawing names.
  const std::string sheet = ZipMember(bytes, "xl/worksheets/sheet1.xml");
  std::smatch legacy;
  ASSERT_TRUE(std::regex_search(sheet, legacy, std::regex("<legacyDrawing r:id=\"(rId[0-9]+)\"")));
  const auto sheetRels = RelsById(ZipMember(bytes, "xl/worksheets/_rels/sheet1.xml.rels"));
  ASSERT_TRUE(sheetRels.count(legacy[1]));
  const std::string vmlTarget = sheetRels.at(legacy[1]).at("Target");
  ASSERT_TRUE(vmlTarget.starts_with("../drawings/")) << vmlTarget;
  const std::string vmlName = "xl/drawings/" + vmlTarget.substr(12);
  const std::string vml = ZipMember(bytes, vmlName);
  for (const char* id : {"o:relid=\"rId7\"", "o:relid=\"rId8\"", "o:relid=\"rId9\""})
    EXPECT_NE(vml.find(id), std::string::npos) << id << " in " << vml;

  const auto vmlRels = RelsById(ZipMember(bytes, "xl/drawings/_rels/" + vmlName.substr(12) + ".rels"));
  ASSERT_EQ(vmlRels.size(), 3u);
  const auto member = [&](const std::string& AId) {
    const std::string target = vmlRels.at(AId).at("Target");
    return target.starts_with("../") ? "xl/" + target.substr(3) : "xl/drawings/" + target;
  };
  EXPECT_EQ(ZipMember(bytes, member("rId7")), kPng);
  EXPECT_EQ(ZipMember(bytes, member("rId9")), kEmf);
  EXPECT_EQ(vmlRels.at("rId8").at("TargetMode"), "External");
  EXPECT_EQ(vmlRels.at("rId8").at("Target"), "file:///C:/pictures/logo.png");
  EXPECT_TRUE(vmlRels.at("rId7").at("Type").ends_with("/image"));

  // The picture the sheet's background shares is stored once.
  const std::vector<std::string> names = ZipNames(bytes);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [&](const std::string& AName) {
              return ZipMember(bytes, AName) == kPng;
            }),
            1);
  // The EMF keeps the type its override gave it.
  const std::string types = ZipMember(bytes, "[Content_Types].xml");
  EXPECT_TRUE(std::regex_search(types, std::regex("PartName=\"/" + member("rId9") + "\" ContentType=\"image/x-emf\"")) ||
              types.find("Extension=\"emf\" ContentType=\"image/x-emf\"") != std::string::npos)
      << types;

  const std::filesystem::path file = MakeTempDir("write_vml_pictures") / "pictures.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  // An independent reading: every id the VML names leads to the same bytes
  // as in the package read.
  const std::filesystem::path original = file.parent_path() / "original.xlsx";
  WriteFileBytes(original, VmlPicturesPackage());
  const auto pictures = [](const std::filesystem::path& APath) {
    return RunOracle("xlsx_vml_pictures.py", {APath.string()}).Output;
  };
  const std::string before = pictures(original);
  EXPECT_EQ(CountOf(before, "sha1:"), 2) << before;
  EXPECT_EQ(pictures(file), before);

  // Writing leaves the model as it was: a second package keeps them too.
  const std::filesystem::path again = file.parent_path() / "again.xlsx";
  WriteFileBytes(again, book.SaveBytes());
  EXPECT_EQ(pictures(again), before);
}

TEST(WriteXLSXVmlPictures, AMissingPictureIsLeftOutWithAWarning) {
  // The VML names a picture the archive does not hold: the workbook still
  // loads, and the relationship that would lead nowhere is not written.
  TPartList parts = ZipParts(VmlPicturesPackage());
  std::erase_if(parts, [](const auto& APart) { return APart.first == "xl/media/image2.emf"; });
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(ZipOf(parts));
  EXPECT_EQ(book.Sheet(0).VmlDrawingParts().Count(), 2);
  EXPECT_NE(U8(book.Messages.Text()).find("image2.emf"), std::string::npos) << U8(book.Messages.Text());
  const std::filesystem::path file = MakeTempDir("write_vml_missing") / "missing.xlsx";
  WriteFileBytes(file, bytes);
  const std::vector<std::string> faults = PackageFaults(file);
  // rId9 is named by the shape and by no relationship now; nothing else is
  // amiss.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("relid=rId9 names no relationship"), std::string::npos) << faults[0];
}

}  // namespace
}  // namespace xls::test
