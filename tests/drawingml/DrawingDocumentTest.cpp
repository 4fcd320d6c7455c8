// The sheet drawing document: anchors placed from cell indexes and written
// in the drawing part's form, the attributes that keep their defaults
// unwritten, and the picture store's use count following the anchors that
// show a picture.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls {
namespace {

using namespace drawingml;

// The part as text, without the writer's line breaks.
std::string Saved(TXPGDocXLSXDrawing& ADoc) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream, false);
  std::string text(stream.Bytes());
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// A picture in the store (a tiny PNG header is enough: it is not decoded).
TXc12GraphicImage* StorePicture(TXc12GraphicManager& AStore) {
  TMemoryStream bytes(std::string_view("\x89PNG\r\n\x1a\n", 8));
  return AStore.Images().Add(bytes, x12itPNG);
}

void ShowPicture(TCT_TwoCellAnchor& AAnchor, TXc12GraphicImage* AImage) {
  AAnchor.Objects()->Create_Pic()->Create_BlipFill()->Create_Blip()->SetImage(AImage);
}

TEST(TDrawingDocument, AnchorsFromCellIndexesAreWrittenWithTheirMarkersAndClientData) {
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TXPGDocXLSXDrawing doc(&store);
  EXPECT_FALSE(doc.HasData());
  EXPECT_EQ(Saved(doc),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\""
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");

  TCT_TwoCellAnchor* first = doc.TwoCellAnchors().Add(2, 3, 9, 17);
  TCT_TwoCellAnchor* second = doc.TwoCellAnchors().Add();
  second->SetEditAs(steaOneCell);
  second->ClientData()->SetFLocksWithSheet(false);
  first->SetEditAs(steaTwoCell);  // the default is not written
  EXPECT_TRUE(doc.HasData());
  const std::string xml = Saved(doc);
  EXPECT_NE(xml.find("<xdr:twoCellAnchor><xdr:from><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff>"
                     "<xdr:row>3</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>"
                     "<xdr:to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>17</xdr:row>"
                     "<xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:clientData/></xdr:twoCellAnchor>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>0</xdr:col>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<xdr:clientData fLocksWithSheet=\"0\"/></xdr:twoCellAnchor></xdr:wsDr>"), std::string::npos)
      << xml;
}

TEST(TDrawingDocument, ClearingTheTwoCellAnchorsKeepsTheOthersInTheirOrder) {
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TXPGDocXLSXDrawing doc(&store);
  TXPGChoiceList& anchors = doc.Anchors();
  std::vector<TXPGBase*> others;
  for (int32_t i = 0; i < 9; ++i) {
    if (i % 3 == 0) {
      doc.TwoCellAnchors().Add(i, i, i + 1, i + 1);
      continue;
    }
    others.push_back(
        anchors.AddItem(i % 3 == 1 ? TCT_Drawing::kAnchors_OneCellAnchor : TCT_Drawing::kAnchors_AbsoluteAnchor));
  }
  doc.TwoCellAnchors().Clear();
  EXPECT_EQ(doc.TwoCellAnchors().Count(), 0);
  ASSERT_EQ(anchors.Count(), static_cast<int32_t>(others.size()));
  for (int32_t i = 0; i < anchors.Count(); ++i) EXPECT_EQ(anchors.GetItems(i), others[static_cast<size_t>(i)]);
}

TEST(TDrawingDocument, APictureIsUsedOnceForEveryAnchorThatShowsIt) {
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TXPGDocXLSXDrawing doc(&store);
  TXc12GraphicImage* image = StorePicture(store);  // the first use: the anchor below
  ShowPicture(*doc.TwoCellAnchors().Add(0, 0, 1, 1), image);
  image->IncRefCount();
  ShowPicture(*doc.TwoCellAnchors().Add(2, 2, 3, 3), image);
  TXc12GraphicImage* other = StorePicture(store);
  ShowPicture(*doc.TwoCellAnchors().Add(4, 4, 5, 5), other);
  doc.TwoCellAnchors().Add(6, 6, 7, 7);  // an anchor without a picture

  EXPECT_EQ(AnchorImage(*doc.TwoCellAnchors()[1]), image);
  doc.TwoCellAnchors().Delete(0);
  EXPECT_EQ(image->RefCount(), 1);
  EXPECT_EQ(store.Images().Count(), 2);
  EXPECT_THROW(doc.TwoCellAnchors().Delete(9), EListError);
  doc.ClearWsDr();
  EXPECT_FALSE(doc.HasData());
  EXPECT_EQ(store.Images().Count(), 0);
}

TEST(TDrawingDocument, ACopiedAnchorShowsTheSamePictureAndCountsAUse) {
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TXPGDocXLSXDrawing doc(&store);
  TXc12GraphicImage* image = StorePicture(store);
  TCT_TwoCellAnchor* first = doc.TwoCellAnchors().Add(1, 2, 3, 4);
  ShowPicture(*first, image);
  TCT_TwoCellAnchor* copy = doc.TwoCellAnchors().Add();
  copy->Assign(*first);
  EXPECT_EQ(AnchorImage(*copy), image);
  EXPECT_EQ(copy->To_()->Row(), 4);
  EXPECT_EQ(image->RefCount(), 2);
  doc.TwoCellAnchors().Delete(0);
  EXPECT_EQ(image->RefCount(), 1);
  EXPECT_THROW(copy->Assign(*copy->From()), EXLSException) << "another class";
}

TCT_Blip* BlipOf(TCT_TwoCellAnchor& AAnchor) { return AAnchor.Objects()->Pic()->BlipFill()->Blip(); }

// A picture reference holds one use of the picture it shows: copied over
// another, set to another picture or cleared, it gives the use of the one
// it showed back, and the store frees a picture with its last use only.
TEST(TDrawingDocument, APictureReferenceGivesItsUseBackWhenItShowsAnotherOrNone) {
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TXPGDocXLSXDrawing doc(&store);
  TXc12GraphicImage* twice = StorePicture(store);
  TXc12GraphicImage* once = StorePicture(store);
  TCT_TwoCellAnchor* first = doc.TwoCellAnchors().Add(0, 0, 1, 1);
  TCT_TwoCellAnchor* second = doc.TwoCellAnchors().Add(2, 2, 3, 3);
  TCT_TwoCellAnchor* third = doc.TwoCellAnchors().Add(4, 4, 5, 5);
  ShowPicture(*first, twice);
  twice->IncRefCount();
  ShowPicture(*second, twice);
  ShowPicture(*third, once);

  // The third shows the first's picture now: its own picture is freed.
  BlipOf(*third)->Assign(*BlipOf(*first));
  EXPECT_EQ(AnchorImage(*third), twice);
  EXPECT_EQ(twice->RefCount(), 3);
  ASSERT_EQ(store.Images().Count(), 1);
  EXPECT_EQ(store.Images()[0], twice);

  // A picture shown by several references stays until the last one goes,
  // whichever way each lets it go.
  TXc12GraphicImage* other = StorePicture(store);
  BlipOf(*first)->SetImage(other);  // the use of the new picture is the store's first
  EXPECT_EQ(twice->RefCount(), 2);
  BlipOf(*second)->Clear();
  EXPECT_EQ(AnchorImage(*second), nullptr);
  EXPECT_EQ(twice->RefCount(), 1);
  EXPECT_EQ(store.Images().Count(), 2);
  BlipOf(*third)->Assign(*BlipOf(*first));
  ASSERT_EQ(store.Images().Count(), 1);
  EXPECT_EQ(store.Images()[0], other);
  EXPECT_EQ(other->RefCount(), 2);

  // A reference that goes with what holds it gives its use back too: the
  // picture cleared drops its blip fill, and with it the reference.
  third->Objects()->Pic()->Clear();
  EXPECT_EQ(AnchorImage(*third), nullptr);
  EXPECT_EQ(other->RefCount(), 1);

  // Deleting the anchors gives the last uses back; the cleared reference
  // holds none to give.
  doc.ClearWsDr();
  EXPECT_EQ(store.Images().Count(), 0);
}

TEST(TDrawingDocument, APictureIsWrittenOnlyIntoAPackage) {
  TXLSErrorManager errors;
  TXc12GraphicManager store(&errors);
  TXPGDocXLSXDrawing doc(&store);
  ShowPicture(*doc.TwoCellAnchors().Add(0, 0, 1, 1), StorePicture(store));
  TMemoryStream stream;
  EXPECT_THROW(doc.SaveToStream(stream, false), EXLSException);
  EXPECT_THROW(doc.SaveToStream(stream, true), EXLSException);

  TXPGDocXLSXDrawing without(nullptr);
  TXc12GraphicImage* image = StorePicture(store);
  ShowPicture(*without.TwoCellAnchors().Add(0, 0, 1, 1), image);
  EXPECT_THROW(without.SaveToStream(stream, false), EXLSException);
  without.ClearWsDr();  // no store to give the use back to: the picture stays
  EXPECT_EQ(image->RefCount(), 1);
}

}  // namespace
}  // namespace xls
