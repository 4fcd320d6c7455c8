#pragma once
// The drawing part of a sheet read into the sheet's drawing document: its
// pictures go into the workbook's picture store (a part shown by several
// anchors or drawings once), and the parts its other relationships lead to
// (charts with their style, colour and user-shapes parts, diagrams, content
// parts, hyperlinks) are kept as read with the sheet, under the ids the
// drawing names them by, for the writer to relate them again. A drawing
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

  // The pictures stored during this load, by part name.
  std::unordered_map<std::u16string, TXc12GraphicImage*> FPictures;
  // The parts found to hold no picture during this load, by part name, with
  // why (as Picture answers it).
  std::unordered_map<std::u16string, std::u16string> FNoPictures;
};

}  // namespace xls
