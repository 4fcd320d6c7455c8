#pragma once
// The drawing part of a sheet read into the sheet's drawing document: its
// pictures go into the workbook's picture store (a part shown by several
// anchors or drawings once), each chart a graphic frame shows into the
// chart model (the frame owns it; its user shapes go into a drawing
// document of user shapes, which the chart owns; the other parts the chart
// relates to, its style and colour parts among them, and the parts the
// user shapes relate to, are kept as read with them), and
// the parts its other relationships lead to (diagrams, content parts,
// hyperlinks, charts the chart model cannot hold) are kept as read with the
// sheet, under the ids the drawing names them by, for the writer to relate
// them again. A drawing
// part the model cannot hold wholly (not well-formed, content the model
// does not know, far too large) stays a kept part of the sheet and is
// written back as it was read.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Stream.h"
#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

class TOPCItem;
class TXc12DataWorksheet;
namespace drawingml {
class TCT_GraphicalObjectData;
class TXPGDocXLSXDrawing;
}
namespace chartml {
class TXPGDocXLSXChart;
}
class TXc12GraphicImage;
class TXLSSavedFileDataList;

// The bytes of a part to be kept, or nullptr with a warning when the part
// cannot be read (it is checked out then, so it is not kept either).
std::unique_ptr<TStream> ReadKeptPart(TXLSXReadContext& AContext, TOPCItem& AItem);
// Keeps the parts ASource relates to in AList, each with the parts it
// relates to in turn (external targets as relationships only), and checks
// them out. ASkip, when given, leaves out relationships of ASource itself.
// A part related twice is kept once with both relationships; the package's
// tree is finite and bounded (a cycle is not followed again).
void KeepRelatedParts(TXLSXReadContext& AContext, TOPCItem& ASource, TXLSSavedFileDataList& AList,
                      const std::function<bool(const TOPCItem&)>& ASkip = {});

class TXLSXReadDrawing : public TXLSXReadPart {
public:
  // A drawing part larger than this is kept as read: the model of a part
  // takes several times its size.
  static constexpr int64_t kMaxModelledBytes = int64_t{64} << 20;

  // A chart part larger than this is kept as read (charts are small; one
  // this large is no chart worth a model).
  static constexpr int64_t kMaxChartBytes = int64_t{16} << 20;

  explicit TXLSXReadDrawing(TXLSXReadContext& AContext) : TXLSXReadPart(AContext) {}

  // A new load: no picture of the package is in the store yet.
  void Reset() {
    FPictures.clear();
    FNoPictures.clear();
  }
  // The drawing part that the package's current sheet part relates to
  // under ARId, read into ASheet's drawing document.
  void ReadDrawing(std::u16string_view ARId, TXc12DataWorksheet& ASheet);

private:
  // The stored picture of the drawing part's relationship AId (one more
  // use of it when it is stored already), or nullptr with AWhy saying why
  // there is none.
  TXc12GraphicImage* Picture(TOPCItem& ADrawing, const std::u16string& AId, std::u16string& AWhy);
  void WarnSheet(const TXc12DataWorksheet& ASheet, const std::u16string& AText);
  // While ADoc reads a part, what its model reports is a warning, but the
  // first element the model does not know, which goes to AUnknown (the
  // part is to be kept as read then).
  void WatchUnknown(TXPGDocBase& ADoc, std::u16string& AUnknown);
  // The chart part that AData's chart reference names, read into a chart
  // document that AData then holds, with the parts the chart relates to.
  // False (with a warning when the part is there but is no chart the model
  // holds) leaves the chart to be kept as read with the drawing's other
  // parts.
  bool ReadChart(TOPCItem& ADrawing, drawingml::TCT_GraphicalObjectData& AData, const TXc12DataWorksheet& ASheet);
  // The user-shapes part AItem of the chart part AChart read into a new
  // document of user shapes, or nullptr: the part is kept as read with the
  // chart then, with a hint when it holds what the model does not read
  // (one that cannot be read or is no XML is reported where it is kept).
  std::unique_ptr<drawingml::TXPGDocXLSXDrawing> ReadUserShapes(TOPCItem& AItem, const std::u16string& AChart,
                                                                 const TXc12DataWorksheet& ASheet);
  // What the user shapes name by a relationship id that is not kept with
  // them goes, with a warning: they are never written with an id that
  // leads nowhere.
  void DropUnrelated(drawingml::TXPGDocXLSXDrawing& AShapes, const std::u16string& APart,
                     const TXc12DataWorksheet& ASheet);
  // What of AChart (read from the part APart) names a relationship that is
  // not kept with it goes, with a warning: the chart is never written with
  // an id that leads nowhere. User shapes kept as read that are no XML are
  // left out.
  void DropUnrelated(chartml::TXPGDocXLSXChart& AChart, const std::u16string& APart,
                     const TXc12DataWorksheet& ASheet);

  // The pictures stored during this load, by part name.
  std::unordered_map<std::u16string, TXc12GraphicImage*> FPictures;
  // The parts found to hold no picture during this load, by part name, with
  // why (as Picture answers it).
  std::unordered_map<std::u16string, std::u16string> FNoPictures;
};

}  // namespace xls
