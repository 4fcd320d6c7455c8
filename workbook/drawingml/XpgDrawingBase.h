#pragma once
// The hand-written parts of the DrawingML model that its generated classes
// build on: the document base that knows the workbook's picture store, the
// picture reference's binding to a stored picture, and the questions the
// workbook API asks of a drawn object (is it a chart, a picture; which
// stored picture does it show).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/core/XpgBase.h"

namespace xls {
class TXc12GraphicImage;
class TXc12GraphicManager;
}  // namespace xls

namespace xls::drawingml {

// The namespace of relationship ids (r:id, r:embed, ...).
inline constexpr std::u16string_view kRelationshipsNS =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

class TCT_TwoCellAnchor;
class TCT_GraphicalObjectFrame;
class TCT_TextParagraph;

// A DrawingML document over the workbook's picture store (not owned; may be
// nullptr, then no picture can be written). NS is the prefix of the part's
// elements after a load or save ("xdr" for a sheet drawing, "cdr" for
// chart user shapes).
class TXPGDocDrawingBase : public TXPGDocument {
public:
  TXPGDocDrawingBase(const TXpgClassDesc& ARootDesc, TXc12GraphicManager* AGrManager)
      : TXPGDocument(ARootDesc), FGrManager(AGrManager) {}
  // The pictures the document shows give their uses back to the store,
  // which must outlive the document (the workbook frees its sheets before
  // its store).
  ~TXPGDocDrawingBase() override;

  TXc12GraphicManager* GrManager() const { return FGrManager; }
  const std::u16string& NS() const { return FNS; }
  // The pictures of the document are kept with it as read (a chart's, and
  // its user shapes'): a blip not bound to a stored picture is written with
  // the embedding id it was read with, which names a kept part. A sheet
  // drawing's pictures are the store's, which writes their ids.
  virtual bool KeepsPictures() const { return false; }

protected:
  std::u16string FNS;

private:
  TXc12GraphicManager* FGrManager;
};

// The document of a chart that a graphic frame shows. The chart model is
// built on this one, so the drawing holds its charts through this base; the
// chart model's own accessor gives the chart document as itself.
class TXPGChartDocBase : public TXPGDocDrawingBase {
public:
  using TXPGDocDrawingBase::TXPGDocDrawingBase;
  // A chart of its own with the same content and the same parts kept with
  // it, over the same picture store.
  virtual std::unique_ptr<TXPGChartDocBase> CopyChart() const = 0;
  bool KeepsPictures() const override { return true; }
};

// The picture store of an element's document; nullptr when the element
// belongs to no DrawingML document or the document has no store.
TXc12GraphicManager* XpgGrManager(const TXPGBase& AElement);

// a:blip. The picture it shows is a picture of the store (not owned): the
// reference holds one use of it, which it gives back to its document's
// store when it shows another picture or none, or goes with whatever holds
// it, so that the store frees a picture with its last use (without a store
// the use stays).
class TXPGDrawingBlipBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  ~TXPGDrawingBlipBase() override;

  TXc12GraphicImage* Image() const { return FImage; }
  // Shows AValue, whose use whoever binds it has counted already; the use
  // of the picture shown before is given back.
  void SetImage(TXc12GraphicImage* AValue);
  // The generic copy, and the source's picture: a copy that shows a
  // picture it did not show before is one more use of it, and gives the
  // use of the one it showed back. A source without picture leaves the
  // binding here as it is.
  void Assign(const TXPGBase& ASource) override;
  // Shows no picture any more: its use is given back.
  void Clear() override;

private:
  TXc12GraphicImage* FImage = nullptr;
};

// xdr:pic.
class TXPGPictureBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  // The stored picture its blip fill's a:blip shows; nullptr when it has
  // no blip or the blip is bound to no stored picture.
  TXc12GraphicImage* GetImage() const;
};

// xdr:graphicFrame.
class TXPGGraphicFrameBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  // Its graphic data holds a chart reference (c:chart).
  bool IsChart() const;
  // Fills a frame for a new object: the frame's non-visual part with
  // cNvGraphicFramePr and cNvPr (AId, AName), and its transform at offset
  // 0, 0 with size 0, 0 (the anchor places the frame).
  void CreateDefault(uint32_t AId, const std::u16string& AName);
};

// a:graphicData. A graphic frame that shows a chart read into the chart
// model owns that chart: its c:chart reference names the chart part by
// relationship id, and the chart document, with the parts the chart relates
// to, is held here. A chart reference without a document is a chart kept
// as read with the sheet (one the chart model could not hold).
class TXPGGraphicDataBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  ~TXPGGraphicDataBase() override;

  TXPGChartDocBase* ChartDocument() const { return FChart.get(); }
  // Takes AChart (nullptr: no chart document); the one held before is freed.
  void SetChartDocument(std::unique_ptr<TXPGChartDocBase> AChart);
  // The generic copy, and a chart of its own for a copy of a source that
  // holds one.
  void Assign(const TXPGBase& ASource) override;
  // The chart document goes too.
  void Clear() override;

private:
  std::unique_ptr<TXPGChartDocBase> FChart;
};

// cdr:relSizeAnchor of chart user shapes.
class TXPGRelSizeAnchorBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  // Makes the anchor's object a text box and answers a new last paragraph
  // of its text: the object becomes a shape (another object held goes)
  // whose cNvPr has the name "TextBox" (and the id 1 unless the shape had
  // one) and whose cNvSpPr is marked a text box.
  TCT_TextParagraph* AddTextBox();
  // The same, the paragraph holding one run of AText.
  TCT_TextParagraph* AddTextBox(std::u16string_view AText);
};

// The object an anchor holds (the object choice).
class TXPGObjectChoicesBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  // It holds a graphic frame with a chart reference.
  bool IsChart() const;
  // It holds a picture (xdr:pic), with or without a blip fill.
  bool IsPicture() const;
};

// The stored picture that an anchor's picture shows, or nullptr.
TXc12GraphicImage* AnchorImage(const TCT_TwoCellAnchor& AAnchor);

}  // namespace xls::drawingml
