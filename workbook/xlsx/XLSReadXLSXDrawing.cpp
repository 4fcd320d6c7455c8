#include "workbook/xlsx/XLSReadXLSXDrawing.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12GraphicManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// The relationship ids (lower case) by which the source of AList names the
// parts kept in it.
std::unordered_set<std::u16string> RelatedIds(const TXLSSavedFileDataList& AList) {
  std::unordered_set<std::u16string> ids;
  for (int32_t i = 0; i < AList.Count(); ++i) {
    ids.insert(AsciiLowerCase(AList[i]->Id()));
    for (const TXLSSavedRelationship& more : AList[i]->MoreRelationships()) ids.insert(AsciiLowerCase(more.Id));
  }
  return ids;
}

}  // namespace

std::unique_ptr<TStream> ReadKeptPart(TXLSXReadContext& AContext, TOPCItem& AItem) {
  TOPC_XLSX& opc = AContext.Manager->FileData().OPC();
  try {
    return opc.ItemReadData(&AItem);
  } catch (const EXLSException& e) {
    AContext.Warn(kWarnPart, u"The part \"" + AItem.AbsoluteTarget() + u"\" cannot be read (" + e.Message() +
                                 u"); it is left out");
    AItem.Checkout();
    return nullptr;
  }
}

void KeepRelatedParts(TXLSXReadContext& AContext, TOPCItem& ASource, TXLSSavedFileDataList& AList,
                      const std::function<bool(const TOPCItem&)>& ASkip) {
  TOPC_ContentTypes& types = *AContext.Manager->FileData().OPC().ContentTypes();
  struct TPending {
    TOPCItem* Item;
    TXLSSavedFileDataList* List;  // nullptr: made on the kept part's first child
    TXLSSavedFileData* Kept;
  };
  std::vector<TPending> pending{{&ASource, &AList, nullptr}};
  while (!pending.empty()) {
    const TPending at = pending.back();
    pending.pop_back();
    for (int32_t i = 0; i < at.Item->Count(); ++i) {
      TOPCItem* child = at.Item->GetItems(i);
      if (at.Item == &ASource && ASkip && ASkip(*child)) continue;
      child->Checkout();
      TXLSSavedFileDataList& list = at.List ? *at.List : *at.Kept->AddChilds();
      if (child->TargetMode() != otmInternal) {
        list.Keep(child->Type_(), child->Target(), {}, nullptr, child->Id(), true);
        continue;
      }
      std::unique_ptr<TStream> bytes = ReadKeptPart(AContext, *child);
      const std::u16string content = types.ReadContentTypeOf(child->AbsoluteTarget());
      if (TXLSSavedFileData* kept = list.Keep(child->Type_(), child->Target(), content, std::move(bytes), child->Id()))
        pending.push_back({child, nullptr, kept});
    }
  }
}

void TXLSXReadDrawing::WatchUnknown(TXPGDocBase& ADoc, std::u16string& AUnknown) {
  ADoc.Errors()->SetOnError([this, &AUnknown](TXpgPErrors* AErrors) {
    const std::u16string& text = AErrors->LastErrorText();
    if (AErrors->LastErrorKind() == xemUnknownElement) {
      if (AUnknown.empty()) AUnknown = text;
      return;
    }
    Warn(kWarnXMLRead, text);
  });
}

void TXLSXReadDrawing::WarnSheet(const TXc12DataWorksheet& ASheet, const std::u16string& AText) {
  Warn(kWarnPart, u"Sheet \"" + ASheet.Name() + u"\": " + AText);
}

TXc12GraphicImage* TXLSXReadDrawing::Picture(TOPCItem& ADrawing, const std::u16string& AId, std::u16string& AWhy) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  TOPCItem* item = ADrawing.Find(AId);
  if (!item) {
    AWhy = u"has no relationship";
    return nullptr;
  }
  if (item->Type_() != kOPCRelImage || item->TargetMode() != otmInternal) {
    AWhy = u"names no picture part of the package";
    return nullptr;
  }
  const std::u16string name = item->AbsoluteTarget();
  if (const auto found = FPictures.find(name); found != FPictures.end()) {
    found->second->IncRefCount();
    return found->second;
  }
  // A part found to be no picture is not read again for the next anchor
  // that names it: a drawing may name one part a great many times.
  if (const auto found = FNoPictures.find(name); found != FNoPictures.end()) {
    AWhy = found->second;
    return nullptr;
  }
  std::string bytes;
  std::u16string why;
  try {
    bytes = opc.ItemOpenStream(item)->ReadRest();
  } catch (const EXLSException& e) {
    why = u"names the part \"" + name + u"\", which cannot be read (" + e.Message() + u")";
  }
  // A part of a picture type the store knows must begin as a picture of
  // that type; one of another extension (SVG, TIFF) is taken as it is.
  const TPictureFormat format = FormatOfType(TypeFromExt(name));
  if (why.empty() && (bytes.empty() || (format != pfUnknown && DetectPictureFormat(bytes) != format)))
    why = u"names the part \"" + name + u"\", which holds no picture";
  if (!why.empty()) {
    AWhy = FNoPictures.emplace(name, std::move(why)).first->second;
    return nullptr;
  }
  TXc12GraphicImage* image =
      FManager->GrManager().Images().Xc12_Add(std::move(bytes), name, item->Target(), ADrawing.Id(), AId);
  FPictures.emplace(name, image);
  return image;
}

bool TXLSXReadDrawing::ReadChart(TOPCItem& ADrawing, drawingml::TCT_GraphicalObjectData& AData,
                                 const TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  TOPCItem* item = ADrawing.Find(AData.Chart()->R_Id());
  // A relationship of another kind, or to a part the package does not
  // hold, is the drawing's other parts' to keep or report.
  if (!item || item->Type_() != kOPCRelChart || item->TargetMode() != otmInternal || !opc.Zip() ||
      opc.Zip()->Find(item->AbsoluteTarget()) < 0)
    return false;
  const auto keepAsRead = [&](const std::u16string& AWhy) {
    WarnSheet(ASheet, u"the chart part \"" + item->AbsoluteTarget() + u"\" " + AWhy + u"; it is kept as read");
    return false;
  };
  std::unique_ptr<TStream> bytes;
  try {
    // The archive knows the size before the part is inflated: one over the
    // bound is inflated once, to be kept, not also here.
    const std::unique_ptr<TStream> stream = opc.ItemOpenStream(item);
    if (stream && stream->Size() > kMaxChartBytes) return keepAsRead(u"is too large to be read into the chart model");
    bytes = opc.ItemReadData(item);
  } catch (const EXLSException&) {
    return false;  // keeping it says why it cannot be read
  }
  if (!bytes) return false;
  auto chart = std::make_unique<TXPGDocXLSXChart>(&FManager->GrManager());
  // What the chart holds that the model does not know is reported and kept
  // in its place.
  HookErrors(*chart);
  try {
    chart->LoadFromStream(*bytes);
  } catch (const EXLSException& e) {
    return keepAsRead(u"is no well-formed chart (" + e.Message() + u")");
  } catch (const std::exception& e) {
    return keepAsRead(u"is no well-formed chart (" + Utf8ToUtf16(e.what()) + u")");
  }
  chartml::TCT_ChartSpace* space = chart->Root()->ChartSpace();
  if (!space || !space->Available()) return keepAsRead(u"holds no c:chartSpace");
  // Reported while the part is read; the document outlives this read.
  chart->Errors()->SetOnError({});
  bytes.reset();
  // The user shapes the chart names are read into the drawing model, with
  // the parts they relate to kept with them; what the model cannot hold is
  // kept as read with the chart's other parts.
  TOPCItem* shapes = nullptr;
  if (const chartml::TCT_RelId* named = space->UserShapes()) {
    TOPCItem* found = item->Find(named->R_Id());
    if (found && found->Type_() == kOPCRelChartUserShapes && found->TargetMode() == otmInternal &&
        opc.Zip()->Find(found->AbsoluteTarget()) >= 0)
      if (std::unique_ptr<TXPGDocXLSXDrawing> read = ReadUserShapes(*found, item->AbsoluteTarget(), ASheet)) {
        chart->AddDrawing(std::move(read));
        shapes = found;
      }
  }
  KeepRelatedParts(FContext, *item, chart->RelatedParts(), [&](const TOPCItem& AChild) { return &AChild == shapes; });
  if (shapes) {
    KeepRelatedParts(FContext, *shapes, chart->Drawing()->RelatedParts());
    shapes->Checkout();
    DropUnrelated(*chart->Drawing(), shapes->AbsoluteTarget(), ASheet);
  }
  item->Checkout();
  DropUnrelated(*chart, item->AbsoluteTarget(), ASheet);
  AData.SetChartDocument(std::move(chart));
  return true;
}

std::unique_ptr<TXPGDocXLSXDrawing> TXLSXReadDrawing::ReadUserShapes(TOPCItem& AItem, const std::u16string& AChart,
                                                                    const TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  const auto keepAsRead = [&](const std::u16string& AWhy) {
    FManager->Errors()->Hint(u"Sheet \"" + ASheet.Name() + u"\": the user shapes \"" + AItem.AbsoluteTarget() +
                                 u"\" of the chart part \"" + AChart + u"\" " + AWhy + u"; they are kept as read",
                             kWarnPart);
    return nullptr;
  };
  std::unique_ptr<TStream> bytes;
  try {
    const std::unique_ptr<TStream> stream = opc.ItemOpenStream(&AItem);
    if (stream && stream->Size() > kMaxModelledBytes) return keepAsRead(u"are too large to be read into the drawing model");
    bytes = opc.ItemReadData(&AItem);
  } catch (const EXLSException&) {
    return nullptr;  // keeping them says why they cannot be read
  }
  if (!bytes) return nullptr;
  auto doc = std::make_unique<TXPGDocXLSXDrawing>(&FManager->GrManager(), true);
  // Content the model does not know would be lost on writing: such user
  // shapes stay as they were read, whole, as a sheet's drawing does.
  std::u16string unknown;
  WatchUnknown(*doc, unknown);
  try {
    doc->LoadFromStream(*bytes);
  } catch (const std::exception&) {
    return nullptr;  // no well-formed XML: left out where they are kept, with a warning
  }
  doc->Errors()->SetOnError({});
  if (!unknown.empty()) return keepAsRead(u"hold content the drawing model does not read (" + unknown + u")");
  // A sheet drawing's document element (xdr:wsDr) is no user shapes.
  if (!doc->UserShapes()->Available() || doc->WsDr()->Available()) return keepAsRead(u"hold no c:userShapes");
  return doc;
}

void TXLSXReadDrawing::DropUnrelated(TXPGDocXLSXDrawing& AShapes, const std::u16string& APart,
                                     const TXc12DataWorksheet& ASheet) {
  const std::unordered_set<std::u16string> related = RelatedIds(AShapes.RelatedParts());
  const TXPGDocXLSXDrawing::TDropped dropped =
      AShapes.DropRelationshipIds([&](std::u16string_view AId, drawingml::TDrawingRelIdKind) {
        return related.count(AsciiLowerCase(AId)) > 0;
      });
  if (dropped.Ids > 0)
    WarnSheet(ASheet, u"the user shapes \"" + APart + u"\" name " + IntToText(dropped.Ids) +
                          u" relationship ids that lead to nothing the package holds; " + IntToText(dropped.Objects) +
                          u" of their objects are left out with them");
}

void TXLSXReadDrawing::DropUnrelated(TXPGDocXLSXChart& AChart, const std::u16string& APart,
                                     const TXc12DataWorksheet& ASheet) {
  // User shapes that are no XML would make the package written unreadable:
  // they are left out, with the element that names them.
  std::unordered_set<std::u16string> gone;
  TXLSSavedFileDataList& parts = AChart.RelatedParts();
  for (int32_t i = parts.Count() - 1; i >= 0; --i) {
    if (parts[i]->Type_() != kOPCRelChartUserShapes || !parts[i]->Data()) continue;
    try {
      TXpgSimpleDOM dom;
      parts[i]->Data()->SetPosition(0);
      dom.LoadFromStream(*parts[i]->Data());
      parts[i]->Data()->SetPosition(0);
    } catch (const std::exception&) {
      WarnSheet(ASheet, u"the user shapes \"" + parts[i]->Target() + u"\" of the chart part \"" + APart +
                            u"\" are no well-formed XML; they are left out");
      gone.insert(AsciiLowerCase(parts[i]->Id()));
      parts.Delete(i);
    }
  }
  // No element of the chart is written with an id whose relationship is
  // not kept with it (a part the package does not hold was reported as
  // left out when it was kept): the element goes.
  const std::unordered_set<std::u16string> related = RelatedIds(parts);
  const auto leadsNowhere = [&](const std::u16string& AId, std::u16string_view AElement) {
    if (related.count(AsciiLowerCase(AId))) return false;
    if (gone.count(AsciiLowerCase(AId))) return true;  // said above
    WarnSheet(ASheet, u"the chart part \"" + APart + u"\" names the relationship id \"" + AId +
                          u"\", which leads to no part; its " + std::u16string(AElement) + u" is left out");
    return true;
  };
  chartml::TCT_ChartSpace* space = AChart.ChartSpace();
  if (space->UserShapes() && !AChart.Drawing() && leadsNowhere(space->UserShapes()->R_Id(), u"c:userShapes"))
    space->Free_UserShapes();
  if (space->ExternalData() && leadsNowhere(space->ExternalData()->R_Id(), u"c:externalData"))
    space->Free_ExternalData();
  if (chartml::TCT_PrintSettings* print = space->PrintSettings();
      print && print->LegacyDrawingHF() && leadsNowhere(print->LegacyDrawingHF()->R_Id(), u"c:legacyDrawingHF"))
    print->Free_LegacyDrawingHF();
  // The pictures of picture fills: a blip whose part is not kept shows none.
  std::vector<TXPGBase*> stack{space};
  const std::function<void(TXPGBase&)> push = [&](TXPGBase& AChild) { stack.push_back(&AChild); };
  const std::function<void(TXPGAnyElement&)> noRaw;
  while (!stack.empty()) {
    TXPGBase* at = stack.back();
    stack.pop_back();
    if (&at->Desc() == &drawingml::TCT_Blip::kDesc) {
      auto* blip = static_cast<drawingml::TCT_Blip*>(at);
      if (!blip->R_Embed().empty() && leadsNowhere(blip->R_Embed(), u"picture")) blip->SetR_Embed({});
    }
    at->ForEachChild(push, noRaw);
  }
}

void TXLSXReadDrawing::ReadDrawing(std::u16string_view ARId, TXc12DataWorksheet& ASheet) {
  auto* doc = dynamic_cast<TXPGDocXLSXDrawing*>(&ASheet.Drawing());
  TOPC_XLSX& opc = FManager->FileData().OPC();
  TOPCItem* part = opc.CurrSheet() ? opc.CurrSheet()->Find(ARId) : nullptr;
  // Without a drawing model the part stays kept as read; so does a
  // relationship of another kind, which is no drawing to read.
  if (!doc || !part || part->Type_() != kOPCRelDrawing || part->TargetMode() != otmInternal) return;
  const auto keepAsRead = [&](const std::u16string& AWhy, bool AWarn) {
    doc->ClearWsDr();
    doc->Root()->RootAttributes()->Clear();
    part->SetCheckedOut(false);
    const std::u16string text = u"Sheet \"" + ASheet.Name() + u"\": the drawing part \"" + part->AbsoluteTarget() +
                                u"\" " + AWhy + u"; it is kept as read";
    if (AWarn)
      Warn(kWarnPart, text);
    else
      FManager->Errors()->Hint(text, kWarnPart);
  };

  std::unique_ptr<TStream> stream;
  try {
    stream = opc.OpenAndReadDrawing(ARId);
  } catch (const EXLSException& e) {
    opc.CloseDrawing();
    part->SetCheckedOut(false);
    WarnSheet(ASheet, u"the drawing part \"" + part->AbsoluteTarget() + u"\" cannot be read (" + e.Message() + u")");
    return;
  }
  const auto close = OnScopeExit([&] { opc.CloseDrawing(); });
  if (!stream) return;
  if (stream->Size() > kMaxModelledBytes) {
    keepAsRead(u"is too large to be read into the drawing model", true);
    return;
  }

  // Content the model does not know would be lost on writing: such a part
  // stays as it was read, whole.
  std::u16string unknown;
  WatchUnknown(*doc, unknown);
  const auto hook = OnScopeExit([&] { HookErrors(*doc); });
  try {
    doc->LoadFromStream(*stream);
  } catch (const EXLSException& e) {
    keepAsRead(u"is no well-formed drawing (" + e.Message() + u")", true);
    return;
  } catch (const std::exception& e) {
    keepAsRead(u"is no well-formed drawing (" + Utf8ToUtf16(e.what()) + u")", true);
    return;
  }
  stream.reset();
  if (!unknown.empty()) {
    keepAsRead(u"holds content the drawing model does not read (" + unknown + u")", false);
    return;
  }

  // Each picture shows a picture of the store. One whose part is missing
  // or no picture is left out: with its anchor when it is the anchor's
  // object, else (a group's member, a shape's picture fill) it shows none.
  std::unordered_set<std::u16string> shown, failed;  // relationship ids, lower case
  std::vector<TXPGBase*> leftOut;  // anchors
  TXPGChoiceList& anchors = doc->Anchors();
  struct TFrame {
    TXPGBase* Element;
    TXPGBase* Anchor;
    bool Own;  // the anchor's own object, or below it outside groups
  };
  std::vector<TFrame> stack;
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) {
    TXPGBase* anchor = anchors.GetItems(i);
    stack.push_back({anchor, anchor, true});
  }
  // One callback for every element (a drawing has many small ones); its
  // children go onto the stack as they come, then are turned round to be
  // walked in document order. Classes are told by their descriptors, which
  // no other class shares.
  TFrame f{};
  bool own = false;  // f's children are the anchor's own object, or below it outside groups
  const std::function<void(TXPGBase&)> addChild = [&](TXPGBase& AChild) { stack.push_back({&AChild, f.Anchor, own}); };
  const std::function<void(TXPGAnyElement&)> noRaw;
  while (!stack.empty()) {
    f = stack.back();
    stack.pop_back();
    if (auto* blip = &f.Element->Desc() == &drawingml::TCT_Blip::kDesc ? static_cast<drawingml::TCT_Blip*>(f.Element)
                                                                        : nullptr;
        blip && !blip->R_Embed().empty()) {
      std::u16string why;
      if (TXc12GraphicImage* image = Picture(*part, blip->R_Embed(), why)) {
        blip->SetImage(image);
        shown.insert(AsciiLowerCase(blip->R_Embed()));
      } else {
        // Once for each id of the drawing, however many anchors name it.
        if (failed.insert(AsciiLowerCase(blip->R_Embed())).second)
          WarnSheet(ASheet, u"the picture " + blip->R_Embed() + u" of the drawing " + why + u"; it is left out");
        blip->SetR_Embed({});
        if (f.Own && (leftOut.empty() || leftOut.back() != f.Anchor)) leftOut.push_back(f.Anchor);
      }
    }
    own = f.Own && &f.Element->Desc() != &drawingml::TCT_GroupShape::kDesc;
    const size_t first = stack.size();
    f.Element->ForEachChild(addChild, noRaw);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
  anchors.DeleteElements(leftOut);

  // Each chart a graphic frame shows is read into the chart model (the
  // frame owns it, with the parts the chart relates to); a chart the model
  // cannot hold is kept as read with the drawing's other parts.
  std::unordered_set<std::u16string> charts;  // relationship ids of charts read, lower case
  for (drawingml::TCT_GraphicalObjectData* data : doc->ChartHolders())
    if (ReadChart(*part, *data, ASheet)) charts.insert(AsciiLowerCase(data->Chart()->R_Id()));

  // What the drawing relates to besides its pictures is kept with the
  // sheet, and so is a picture that XML kept as read names too (the store
  // writes its pictures under ids of its own). A part that is missing is
  // reported here, with the sheet.
  std::unordered_set<std::u16string> named, missing;
  doc->VisitRelationshipIds([&](std::u16string& AId, drawingml::TDrawingRelIdKind AKind, std::u16string_view) {
    if (AKind != drawingml::drkPictureEmbed) named.insert(AsciiLowerCase(AId));
  });
  TXLSSavedFileDataSheet& saved = FManager->FileData().MakeSavedSheet(ASheet.RId());
  saved.SetDrawingRId(std::u16string(ARId));
  TXLSSavedFileDataList& kept = saved.DrawingData();
  KeepRelatedParts(FContext, *part, kept, [&](const TOPCItem& AChild) {
    const std::u16string id = AsciiLowerCase(AChild.Id());
    if (charts.count(id)) return true;
    if (AChild.Type_() == kOPCRelImage && !named.count(id) && (shown.count(id) || failed.count(id))) return true;
    if (AChild.TargetMode() == otmInternal && opc.Zip() && opc.Zip()->Find(AChild.AbsoluteTarget()) < 0) {
      WarnSheet(ASheet, u"the drawing's relationship " + AChild.Id() + u" leads to the part \"" +
                            AChild.AbsoluteTarget() + u"\", which the package does not hold; it is left out");
      missing.insert(id);
      return true;
    }
    return false;
  });
  part->CheckoutAll();

  // No element is written with an id whose relationship is not written:
  // an id the drawing has no kept relationship for is emptied, and the
  // model leaves out what cannot stand without it.
  std::unordered_set<std::u16string> related = RelatedIds(kept);
  related.insert(charts.begin(), charts.end());
  // The objects of a missing part go with it, said above already.
  const auto keep = [&](std::u16string_view AId, drawingml::TDrawingRelIdKind AKind) {
    const std::u16string id = AsciiLowerCase(AId);
    return AKind == drawingml::drkPictureEmbed ? shown.count(id) > 0 : related.count(id) > 0;
  };
  doc->DropRelationshipIds([&](std::u16string_view AId, drawingml::TDrawingRelIdKind AKind) {
    return keep(AId, AKind) || !missing.count(AsciiLowerCase(AId));
  });
  const TXPGDocXLSXDrawing::TDropped dropped = doc->DropRelationshipIds(keep);
  if (dropped.Ids > 0)
    WarnSheet(ASheet, u"the drawing names " + IntToText(dropped.Ids) +
                          u" relationship ids that lead to nothing the package holds; " + IntToText(dropped.Objects) +
                          u" of its objects are left out with them");
}

}  // namespace xls
