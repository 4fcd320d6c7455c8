/*
 * These tests drive the picture store and the manager around it with small pictures built in
 * memory. Bytes enter through LoadFromStream, LoadFromFile, Add or Xc12_Add, become image objects
 * with a type, a name and a use count, and leave as a decoded bitmap or as a media part of a
 * package. The fixture's error manager collects warnings in a list, so a failed load is checked by
 * its null result together with the last message. The last test saves into a real package, where a
 * sheet and its drawing must be open before a picture is saved, and reads the result back with
 * Python.
 */
#include "workbook/model/Xc12GraphicManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Bitmap.h"
#include "platform/Unicode.h"
#include "support/BitmapOracle.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {
namespace {

// Appends the highest byte first, the order PNG uses for its integers: 300 is 0x0000012C and
// becomes 00 00 01 2C.
void GraphicPutBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Builds just the signature and the header chunk, 33 bytes with no pixel data, so it serves tests
// that measure or store a picture but not those that decode one. The last 9 bytes are the 5
// remaining bytes of the 13-byte header and a zeroed 4-byte checksum. Lengths are passed
// explicitly because the literals contain zero bytes, at which a plain C string would end.
std::string PNGBytes(uint32_t AWidth, uint32_t AHeight) {
  std::string s("\x89PNG\r\n\x1A\n", 8);
  GraphicPutBE32(s, 13);
  s += "IHDR";
  GraphicPutBE32(s, AWidth);
  GraphicPutBE32(s, AHeight);
  s += std::string("\x08\x02\x00\x00\x00\x00\x00\x00\x00", 9);
  return s;
}

std::string GIFBytes() { return std::string("GIF89a\x04\x00\x03\x00\x00\x00\x00", 13); }

// A 2 x 1 bitmap, 24 bits.
std::string BMPBytes() {
  // The sizes in the headers must agree with the bytes appended here: 14 + 16 + 24 + 8 = 62, which
  // is 0x3E, and the pixels start after 14 + 40 = 54 bytes, which is 0x36. Two pixels of 3 bytes
  // take 6 bytes, and a row is padded to a multiple of four, hence 8. Changing the picture's size
  // means changing these fields too.
  std::string s("BM\x3E\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00", 14);
  s += std::string("\x28\x00\x00\x00\x02\x00\x00\x00\x01\x00\x00\x00\x01\x00\x18\x00", 16);
  s += std::string(24, '\0');
  s += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  return s;
}

// Member order matters: Manager takes the address of Errors, and Images refers into Manager, so
// each must be declared after the one it depends on.
class GraphicFixture : public ::testing::Test {
protected:
  // LastMessage reads this list, so saving must be switched on before a test provokes a warning.
  void SetUp() override { Errors.SetSaveToList(true); }
  // Gives an empty string when nothing has been reported, so a comparison with an expected message
  // fails cleanly instead of indexing an empty list.
  std::u16string LastMessage() const {
    return Errors.ErrorList()->Count() ? (*Errors.ErrorList())[Errors.ErrorList()->Count() - 1] : u"";
  }
  TXLSErrorManager Errors;
  TXc12GraphicManager Manager{&Errors};
  TXc12GraphicImages& Images = Manager.Images();
};

TEST_F(GraphicFixture, ExtensionsAndTypes) {
  struct TCase {
    std::u16string Ext;
    TXc12ImageType Type;
  };
  // The argument may be a bare extension or a file name. Case is ignored and the part after the
  // last dot counts, so "a.b.PNG" is a PNG, while "file." leaves nothing to match. A bitmap has no
  // type of its own here, although LoadFromFile accepts one by converting it.
  for (const TCase& c : {TCase{u"jpg", x12itJPEG}, TCase{u"JPEG", x12itJPEG}, TCase{u"photo.Jpg", x12itJPEG},
                         TCase{u"image1.jpe", x12itJPEG}, TCase{u"scan.JFIF", x12itJPEG},
                         TCase{u"png", x12itPNG}, TCase{u"a.b.PNG", x12itPNG}, TCase{u"gif", x12itGIF},
                         TCase{u"x.emf", x12itEMF}, TCase{u"x.WMF", x12itWMF}, TCase{u"bmp", x12itUnknown},
                         TCase{u"notes.txt", x12itUnknown}, TCase{u"", x12itUnknown}, TCase{u"file.", x12itUnknown}})
    EXPECT_EQ(TypeFromExt(c.Ext), c.Type) << U8(c.Ext);
  // Several spellings lead to the JPEG type, but the way back gives a single one. GIF is
  // recognised by TypeFromExt yet has no way back, so ExtFromType throws for it as it does for the
  // unknown type.
  EXPECT_EQ(ExtFromType(x12itJPEG), u"jpeg");
  EXPECT_EQ(ExtFromType(x12itWMF), u"wmf");
  EXPECT_EQ(test::MessageOf<EXLSException>([] { ExtFromType(x12itGIF); }), "Unknown image type");
  EXPECT_THROW(ExtFromType(x12itUnknown), EXLSException);
}

TEST_F(GraphicFixture, LoadFromStreamMeasuresAndReusesByDescription) {
  TMemoryStream png(PNGBytes(300, 200));
  png.SetPosition(5);  // the whole stream is read whatever its position
  TXc12GraphicImage* a = Images.LoadFromStream(png, u"photo.PNG");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(png.Position(), 0);
  EXPECT_EQ(a->Width(), 300);
  EXPECT_EQ(a->Heigh(), 200);
  EXPECT_EQ(a->ImageType(), x12itPNG);
  // The store makes up the file id from a number and the type's extension, while the name passed
  // in is kept unchanged as the description. The unique name pads the number to three digits.
  EXPECT_EQ(a->FileId(), u"Image1.png");
  EXPECT_EQ(a->Descr(), u"photo.PNG");
  EXPECT_EQ(a->RefCount(), 1);
  EXPECT_EQ(a->ImageSize(), static_cast<int32_t>(PNGBytes(300, 200).size()));
  EXPECT_EQ(a->UniqueName(), u"Image001.png");

  // The same name, any case: the same picture, nothing added.
  TMemoryStream other(PNGBytes(1, 1));
  // The second stream holds a 1 x 1 picture. The width staying 300 shows that a match by
  // description leaves the stored bytes and size alone.
  EXPECT_EQ(Images.LoadFromStream(other, u"PHOTO.png"), a);
  EXPECT_EQ(Images.Count(), 1);
  EXPECT_EQ(a->Width(), 300);

  // A picture without a size (read from a package) is measured when loaded
  // again under its description.
  TMemoryStream read(PNGBytes(64, 32));
  // Xc12_Add does not measure, so the width is 0 until a later load finds the picture. Setting the
  // description is what makes it findable by LoadFromStream.
  TXc12GraphicImage* fromPackage = Images.Xc12_Add(read, u"png", u"image7.png", u"rId3", u"rId1");
  fromPackage->SetDescr(u"c:\\pics\\logo.png");
  EXPECT_EQ(fromPackage->Width(), 0);
  TMemoryStream again(PNGBytes(1, 1));
  // The stream passed here is 1 x 1, but the size becomes 64 x 32: the measuring uses the bytes
  // already stored, not the new ones.
  EXPECT_EQ(Images.LoadFromStream(again, u"C:\\PICS\\LOGO.PNG"), fromPackage);
  EXPECT_EQ(fromPackage->Width(), 64);
  EXPECT_EQ(fromPackage->Heigh(), 32);
  EXPECT_EQ(Errors.WarningCount(), 0);
}

TEST_F(GraphicFixture, LoadFailuresReportWarnings) {
  TMemoryStream text(std::string("just text"));
  EXPECT_EQ(Images.LoadFromStream(text, u"notes.txt"), nullptr);
  EXPECT_EQ(LastMessage(), u"W3006: Unknown image type \"notes.txt\"");

  // A GIF is measured but the package cannot take it.
  TMemoryStream gif(GIFBytes());
  // The type is known from the name, so this fails later than "notes.txt" does and with a
  // different message.
  EXPECT_EQ(Images.LoadFromStream(gif, u"anim.gif"), nullptr);
  EXPECT_EQ(LastMessage(), u"W3008: Image error");

  // Bytes that are not what the name says.
  TMemoryStream garbage(std::string(100, 'x'));
  EXPECT_EQ(Images.LoadFromStream(garbage, u"photo.jpg"), nullptr);
  EXPECT_EQ(Images.Count(), 0);
  // One warning for each of the three failed loads, and none of them left a picture in the store.
  EXPECT_EQ(Errors.WarningCount(), 3);
  EXPECT_EQ(garbage.Position(), 0);
}

TEST_F(GraphicFixture, BitmapsOfEachTypeAndOfBytesThatCannotBeOne) {
  test::TMetafileBuilder emf;
  emf.RedRectangle(0, 0, 51, 51);  // the upper left quarter of its frame
  std::string noEnd = emf.Bytes();
  // Cuts off the 20 bytes of the closing record, which leaves the records before it whole.
  noEnd.resize(noEnd.size() - 20);
  const std::string jpeg = test::GreyProgressiveJPEG();
  // Warns separates two reasons for getting no bitmap. A WMF or GIF gives null silently, because
  // there is no drawing for that type, whereas damaged or mismatched data of a drawable type gives
  // null and one warning.
  const struct {
    const char* Name;
    std::u16string Ext;
    std::string Bytes;
    int32_t Width, Height;  // 0: no bitmap
    bool Warns;
  } cases[] = {
      {"a JPEG", u"jpeg", jpeg, 8, 8, false},
      {"a PNG", u"png", test::TwoByTwoPNG(), 2, 2, false},
      {"an EMF, its frame at 96 dpi", u"emf", emf.Bytes(), 96, 96, false},
      {"a WMF", u"wmf", std::string("\xD7\xCD\xC6\x9A", 4) + std::string(40, '\0'), 0, 0, false},
      {"a GIF", u"gif", GIFBytes(), 0, 0, false},
      {"a JPEG cut short", u"jpeg", jpeg.substr(0, jpeg.size() - 3), 0, 0, true},
      {"a PNG claiming 4.9 billion pixels", u"png", test::PNGClaiming(70000, 70000), 0, 0, true},
      {"an EMF without its end record", u"emf", noEnd, 0, 0, true},
      {"an EMF whose frame is empty", u"emf", emf.Bytes().replace(32, 4, std::string(4, '\0')), 0, 0, true},
      {"PNG bytes stored as a JPEG", u"jpeg", test::TwoByTwoPNG(), 0, 0, true},
  };
  // Pictures are added in table order and stay in the store, and the check after the loop picks
  // the EMF by its index 2. A row inserted before it would make that check look at another
  // picture.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The extension decides the type, not the bytes, which is why PNG bytes stored as "jpeg" fail
    // to decode.
    const TXc12GraphicImage* image = Images.Xc12_Add(c.Bytes, c.Ext, u"image1." + c.Ext, u"rId1", u"rId2");
    // Counted after the picture is added, so the difference covers CreateBitmap alone.
    const int32_t warnings = Errors.WarningCount();
    const std::unique_ptr<TRGBABitmap> bitmap = image->CreateBitmap();
    EXPECT_EQ(bitmap ? bitmap->Width() : 0, c.Width);
    EXPECT_EQ(bitmap ? bitmap->Height() : 0, c.Height);
    EXPECT_EQ(Errors.WarningCount() - warnings, c.Warns ? 1 : 0);
    if (c.Warns) {
      EXPECT_EQ(LastMessage(), u"W3008: Image error");
    }
    // A new bitmap each time: the caller owns it.
    if (bitmap) {
      EXPECT_NE(image->CreateBitmap().get(), bitmap.get());
    }
  }
  // The metafile is drawn from the bitmap's corner.
  const std::unique_ptr<TRGBABitmap> drawn = Images[2]->CreateBitmap();
  // The frame is 96 pixels wide and high, so its upper left quarter ends at 48: pixel (24, 24)
  // lies inside the rectangle and (72, 72) in the part never painted, which stays 0.
  EXPECT_EQ(test::PixelAt(*drawn, 24, 24), 0xFF0000FFu);
  EXPECT_EQ(test::PixelAt(*drawn, 72, 72), 0u);
}

TEST_F(GraphicFixture, AddNamesAfterTheFirstFreeNumber) {
  TMemoryStream s1(PNGBytes(1, 1));
  Images.Xc12_Add(s1, u"png", u"Image1.png", u"rId1", u"rId1");
  // Xc12_Add reads from the current position, so without the rewind the second picture would be
  // stored without bytes.
  s1.SetPosition(0);
  Images.Xc12_Add(s1, u"png", u"Image3.png", u"rId1", u"rId2");
  TMemoryStream s2(PNGBytes(2, 2));
  TXc12GraphicImage* added = Images.Add(s2, x12itPNG);
  // Image2.png is free, yet the number given is 4, so gaps are not filled. The result fits a
  // search that starts at the count plus one: with two pictures it tries 3, finds it taken and
  // moves on to 4.
  EXPECT_EQ(added->FileId(), u"Image4.png");
  // Another extension has its own names.
  TXc12GraphicImage* jpeg = Images.Add(s2, x12itJPEG);
  EXPECT_EQ(jpeg->FileId(), u"Image4.jpeg");
  EXPECT_THROW(Images.Add(s2, x12itGIF), EXLSException);
  EXPECT_EQ(Images.Count(), 4);

  // Both ids must match, in the order Xc12_Add takes them: the drawing's id, then the picture's
  // own. The two pictures share the drawing id "rId1" and differ in the second.
  EXPECT_EQ(Images.FindByRId(u"rId1", u"rId2"), Images.Items(1));
  EXPECT_EQ(Images.FindByRId(u"rId2", u"rId2"), nullptr);
  EXPECT_EQ(Images.FindByFileId(u"Image3.png"), Images.Items(1));
  EXPECT_EQ(Images.FindByFileId(u"image3.png"), nullptr);  // exact
}

TEST_F(GraphicFixture, Xc12AddReadsFromTheStreamPosition) {
  TMemoryStream s(std::string("HEADER") + PNGBytes(5, 6));
  // Skips the 6 bytes of "HEADER". Unlike LoadFromStream, this path leaves out what lies before
  // the position, so a caller must place the stream first.
  s.SetPosition(6);
  TXc12GraphicImage* image = Images.Xc12_Add(s, u"jpeg", u"image1.jpeg", u"rId9", u"rId4");
  EXPECT_EQ(image->Bytes(), PNGBytes(5, 6));
  EXPECT_EQ(image->ImageType(), x12itJPEG);  // the type of the extension given
  EXPECT_EQ(image->RefCount(), 1);
  EXPECT_EQ(image->DrawingRId(), u"rId9");
  EXPECT_EQ(image->RId(), u"rId4");
}

TEST_F(GraphicFixture, DeleteCountsUsesAndRenumbers) {
  TMemoryStream s(PNGBytes(1, 1));
  TXc12GraphicImage* a = Images.Add(s, x12itPNG);
  // Adding the same bytes twice gives two separate pictures, since Add does not look for an equal
  // one.
  TXc12GraphicImage* b = Images.Add(s, x12itPNG);
  // With two uses, the first Delete just lowers the count to 1 and the second removes the picture.
  // After that the pointer a must not be used.
  a->IncRefCount();
  Images.Delete(a);
  EXPECT_EQ(Images.Count(), 2);
  EXPECT_EQ(a->RefCount(), 1);
  Images.Delete(a);
  EXPECT_EQ(Images.Count(), 1);
  // The index moves from 1 to 0 when the picture before it goes, and the unique name follows the
  // index plus one. Neither may be kept across a Delete.
  EXPECT_EQ(b->Index(), 0);
  EXPECT_EQ(b->UniqueName(), u"Image001.png");
  // A picture of another store is left alone.
  TXc12GraphicImages elsewhere(nullptr);
  TXc12GraphicImage* foreign = elsewhere.Add(s, x12itPNG);
  Images.Delete(foreign);
  EXPECT_EQ(elsewhere.Count(), 1);
  EXPECT_EQ(Images.Count(), 1);
  Images.Delete(nullptr);

  // A picture marked as written is not stored again during a save, so BeforeWrite must reset the
  // mark or the next save would miss it.
  b->SetWritten(true);
  Manager.BeforeWrite();
  EXPECT_FALSE(b->Written());
  // This manager has no ranges object, as the next check shows, and the request then gives null
  // instead of throwing.
  EXPECT_EQ(Manager.CreateRelativeCells(u"Sheet1!A1"), nullptr);
  EXPECT_EQ(Manager.Ranges(), nullptr);
  Manager.Clear();
  EXPECT_EQ(Images.Count(), 0);
}

TEST_F(GraphicFixture, LoadFromFileConvertsBitmaps) {
  const auto dir = test::MakeTempDir("graphic_files");
  test::WriteFileBytes(dir / "picture.BMP", BMPBytes());
  test::WriteFileBytes(dir / "broken.bmp", "BM not really");
  test::WriteFileBytes(dir / "photo.png", PNGBytes(7, 9));

  const std::u16string bmpName = U16((dir / "picture.BMP").string());
  TXc12GraphicImage* bmp = Images.LoadFromFile(bmpName);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->ImageType(), x12itPNG);
  // The description takes the new extension along with the bytes, so the lookup that recognises a
  // repeated load has to work with "picture.png" and not with the name passed in.
  EXPECT_EQ(bmp->Descr(), U16((dir / "picture.png").string()));
  EXPECT_EQ(bmp->Width(), 2);
  EXPECT_EQ(bmp->Heigh(), 1);
  EXPECT_EQ(DetectPictureFormat(bmp->Bytes()), pfPNG);
  // Loading it again finds the converted picture.
  EXPECT_EQ(Images.LoadFromFile(bmpName), bmp);
  EXPECT_EQ(Images.Count(), 1);

  TXc12GraphicImage* png = Images.LoadFromFile(U16((dir / "photo.png").string()));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->Width(), 7);

  // Content that cannot be converted is reported as a warning with a null result, but a file that
  // cannot be opened throws.
  EXPECT_EQ(Images.LoadFromFile(U16((dir / "broken.bmp").string())), nullptr);
  EXPECT_EQ(LastMessage(), u"W3008: Image error");
  EXPECT_THROW(Images.LoadFromFile(U16((dir / "missing.png").string())), EStreamError);
}

// Two drawings on two sheets show one picture; a third picture has a type
// the store does not know but a plain extension in its name.
TEST_F(GraphicFixture, SaveImageToOPCWritesEachPictureOnce) {
  XLS_REQUIRE_PYTHON_MODULE("zipfile");
  TMemoryStream png(PNGBytes(4, 4));
  TXc12GraphicImage* shared = Images.Add(png, x12itPNG);
  TMemoryStream other(PNGBytes(8, 8));
  TXc12GraphicImage* second = Images.Add(other, x12itJPEG);
  TMemoryStream tiff(std::string("II*\0TIFF"));
  // The name says 9, but the part is written as image3.tiff: part numbers follow the order of
  // saving, and just the extension is taken from the name.
  TXc12GraphicImage* odd = Images.Xc12_Add(tiff, u"tiff", u"image9.tiff", u"rId1", u"rId1");

  EXPECT_THROW(Manager.SaveImageToOPC(shared), EXLSException);  // no package yet
  TOPC_XLSX opc;
  TMemoryStream out;
  opc.OpenWrite(out);
  // The manager needs the open package before a picture can be saved. BeforeWrite then clears the
  // written marks left from an earlier save.
  Manager.SetXLSOPC(&opc);
  Manager.BeforeWrite();
  opc.CreateWorkbook(false);
  TMemoryStream xml(std::string("<x/>"));
  TOPCItem* sheet1 = opc.CreateSheet(1);
  // A saved picture is tied to the drawing that is open at that moment, so the drawing must be
  // created first and closed after its pictures are saved.
  opc.CreateDrawing(sheet1, 1);
  const std::u16string a = Manager.SaveImageToOPC(shared);
  EXPECT_EQ(Manager.SaveImageToOPC(shared), a);  // shown twice in one drawing
  const std::u16string b = Manager.SaveImageToOPC(second);
  EXPECT_NE(a, b);
  opc.ItemWrite(opc.CurrDrawing(), xml);
  opc.CloseDrawing();
  opc.ItemWrite(sheet1, xml);
  opc.CloseSheet();
  TOPCItem* sheet2 = opc.CreateSheet(2);
  opc.CreateDrawing(sheet2, 2);
  EXPECT_EQ(Manager.SaveImageToOPC(shared), a);  // the other drawing refers to the same part
  EXPECT_TRUE(shared->Written());
  Manager.SaveImageToOPC(odd);
  opc.ItemWrite(opc.CurrDrawing(), xml);
  opc.CloseDrawing();
  opc.ItemWrite(sheet2, xml);
  opc.CloseSheet();
  // Finishes the package. The bytes of the stream are read after this, since a zip archive has its
  // directory at the end.
  opc.Close();

  const auto dir = test::MakeTempDir("graphic_opc");
  test::WriteFileBytes(dir / "out.xlsx", std::string(out.Bytes()));
  const auto r = test::RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
print(sorted(n for n in names if n.startswith('xl/media/')))
for d in ('xl/drawings/_rels/drawing1.xml.rels', 'xl/drawings/_rels/drawing2.xml.rels'):
    print([(r.get('Id'), r.get('Target')) for r in ET.fromstring(z.read(d))])
types = ET.fromstring(z.read('[Content_Types].xml'))
print([t.get('ContentType') for t in types if t.get('Extension') == 'tiff'])
)", {(dir / "out.xlsx").string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  // The shared picture was saved three times but appears as one media part, with one relationship
  // in each drawing. Ids start again at rId1 in the second drawing, and the TIFF extension gets
  // its own content type.
  EXPECT_EQ(r.Output,
            "['xl/media/image1.png', 'xl/media/image2.jpeg', 'xl/media/image3.tiff']\n"
            "[('rId1', '../media/image1.png'), ('rId2', '../media/image2.jpeg')]\n"
            "[('rId1', '../media/image1.png'), ('rId2', '../media/image3.tiff')]\n"
            "['image/tiff']\n");

  // A picture of an unknown type whose name gives no plain extension.
  TMemoryStream bad(std::string("??"));
  TXc12GraphicImage* nameless = Images.Xc12_Add(bad, u"x", u"noext", u"", u"");
  EXPECT_THROW(Manager.SaveImageToOPC(nameless), EXLSException);
}

}  // namespace
}  // namespace xls
