#include "workbook/drawingml/XPGDocXLSXDrawing.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/model/XLSCellRef.h"

namespace xls::drawingml {

namespace {

constexpr std::u16string_view kSpreadsheetDrawingNS =
    u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::u16string_view kChartNS = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::u16string_view kChartDrawingNS = u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing";

void SetMarker(TCT_Marker& AMarker, int32_t ACol, int32_t ARow) {
  AMarker.SetCol(ACol);
  AMarker.SetColOff(0);
  AMarker.SetRow(ARow);
  AMarker.SetRowOff(0);
}

// The cell corners of an anchor: both of a two-cell anchor, the one of a
// one-cell anchor, none of an absolute one.
template <class F>
void ForEachCorner(const TXPGChoiceList& AAnchors, int32_t AIndex, F&& AUse) {
  if (auto* two = static_cast<TCT_TwoCellAnchor*>(AAnchors.ItemOfKind(AIndex, TCT_Drawing::kAnchors_TwoCellAnchor))) {
    AUse(*two->From(), true);
    AUse(*two->To_(), false);
  } else if (auto* one = static_cast<TCT_OneCellAnchor*>(
                 AAnchors.ItemOfKind(AIndex, TCT_Drawing::kAnchors_OneCellAnchor))) {
    AUse(*one->From(), true);
  }
}

// ---- Relationship ids ----------------------------------------------------------------------------

// Kept XML rebuilt with the attribute values in AValues; an attribute
// whose id was emptied goes. Its children as they are.
void RewriteAttributes(TXPGAnyElement& AElement, const std::vector<std::u16string>& AValues) {
  TXPGAnyElement copy(AElement.ElementName(), AElement.Content());
  for (int32_t i = 0; i < AElement.AttributeCount(); ++i) {
    const std::u16string& value = AValues[static_cast<size_t>(i)];
    if (value.empty() && !AElement.AttributeValue(i).empty()) continue;
    copy.AddAttribute(AElement.AttributeName(i), value);
  }
  for (int32_t i = 0; i < AElement.Count(); ++i) copy.Add(std::u16string())->Assign(*AElement[i]);
  AElement.Assign(copy);
}

// The namespace prefixes that the declarations of kept XML bind, as the
// walk of a kept tree enters and leaves its elements: whether each is the
// relationships namespace.
class TKeptPrefixes {
public:
  // Takes the declarations of AElement; answers the mark to Leave to.
  size_t Enter(const TXPGAnyElement& AElement) {
    const size_t mark = FUndo.size();
    for (int32_t i = 0; i < AElement.AttributeCount(); ++i) {
      const std::u16string& name = AElement.AttributeName(i);
      if (XpgPrefix(name) != u"xmlns") continue;
      std::u16string prefix(XpgLocalName(name));
      const bool relationships = AElement.AttributeValue(i) == kRelationshipsNS;
      const auto [at, added] = FBound.try_emplace(std::move(prefix), relationships);
      FUndo.push_back({at->first, added ? std::nullopt : std::optional<bool>(at->second)});
      at->second = relationships;
    }
    return mark;
  }
  // Drops the declarations taken since AMark.
  void Leave(size_t AMark) {
    for (; FUndo.size() > AMark; FUndo.pop_back()) {
      const TUndo& u = FUndo.back();
      if (u.Was)
        FBound[u.Prefix] = *u.Was;
      else
        FBound.erase(u.Prefix);
    }
  }
  // The attribute is a relationship id: its prefix is bound to the
  // relationships namespace; bound by no declaration of the kept XML (the
  // document element's hold it), it is the prefix that namespace has.
  bool IsRelationshipId(std::u16string_view AName) const {
    const std::u16string_view prefix = XpgPrefix(AName);
    if (prefix.empty() || prefix == u"xmlns") return false;
    const auto at = FBound.find(std::u16string(prefix));
    return at != FBound.end() ? at->second : prefix == u"r";
  }

private:
  struct TUndo {
    std::u16string Prefix;
    std::optional<bool> Was;  // none: it was bound by no declaration
  };
  std::unordered_map<std::u16string, bool> FBound;
  std::vector<TUndo> FUndo;
};

// Visits the ids of kept XML (the whole tree below AElement, without
// recursion, inside the declarations of AOuter when given); true when
// AVisit emptied one.
bool VisitKept(TXPGAnyElement& AElement, const TDrawingRelIdVisitor& AVisit, const TXPGAnyElement* AOuter = nullptr) {
  bool emptied = false;
  TKeptPrefixes prefixes;
  if (AOuter) prefixes.Enter(*AOuter);
  // An element to visit, or (Element nullptr) the end of the declarations
  // taken at a mark.
  struct TStep {
    TXPGAnyElement* Element;
    size_t Mark;
  };
  std::vector<TStep> stack{{&AElement, 0}};
  std::vector<std::u16string> values;
  while (!stack.empty()) {
    const TStep step = stack.back();
    stack.pop_back();
    if (!step.Element) {
      prefixes.Leave(step.Mark);
      continue;
    }
    TXPGAnyElement& e = *step.Element;
    stack.push_back({nullptr, prefixes.Enter(e)});
    bool changed = false;
    values.clear();
    for (int32_t i = 0; i < e.AttributeCount(); ++i) {
      values.push_back(e.AttributeValue(i));
      if (values.back().empty() || !prefixes.IsRelationshipId(e.AttributeName(i))) continue;
      AVisit(values.back(), drkKept, e.AttributeName(i));
      if (values.back() != e.AttributeValue(i)) changed = true;
      if (values.back().empty()) emptied = true;
    }
    if (changed) RewriteAttributes(e, values);
    for (int32_t i = e.Count() - 1; i >= 0; --i) stack.push_back({e[i], 0});
  }
  return emptied;
}

// A kept block outside drawn objects whose id was emptied: alternate
// content loses the branches (mc:Choice, mc:Fallback) that hold such ids;
// left without a choice it stands for its fallback when that is one
// element. Any other kept element has lost the attribute already.
void VisitKeptBlock(TXPGAnyElement& ABlock, const TDrawingRelIdVisitor& AVisit, int32_t& ARemoved) {
  if (ABlock.LocalName() != u"AlternateContent") {
    VisitKept(ABlock, AVisit);
    return;
  }
  std::vector<bool> dropped(static_cast<size_t>(ABlock.Count()), false);
  bool any = false;
  for (int32_t i = 0; i < ABlock.Count(); ++i)
    any |= dropped[static_cast<size_t>(i)] = VisitKept(*ABlock[i], AVisit, &ABlock);
  if (!any) return;
  ++ARemoved;
  TXPGAnyElement rest(ABlock.ElementName(), ABlock.Content());
  for (int32_t i = 0; i < ABlock.AttributeCount(); ++i)
    rest.AddAttribute(ABlock.AttributeName(i), ABlock.AttributeValue(i));
  const TXPGAnyElement* fallback = nullptr;
  bool choice = false;
  for (int32_t i = 0; i < ABlock.Count(); ++i) {
    if (dropped[static_cast<size_t>(i)]) continue;
    rest.Add(std::u16string())->Assign(*ABlock[i]);
    if (ABlock[i]->LocalName() == u"Choice") choice = true;
    if (ABlock[i]->LocalName() == u"Fallback") fallback = ABlock[i];
  }
  if (!choice && fallback && fallback->Count() == 1) {
    TXPGAnyElement single;
    single.Assign(*(*fallback)[0]);
    ABlock.Assign(single);
    return;
  }
  ABlock.Assign(rest);
}

// A drawn object to take out of the list that holds it (the drawing's
// anchors, a group's members).
struct TRemoval {
  int32_t Depth;
  TXPGChoiceList* List;
  TXPGBase* Item;
};

// What the walk tells apart among a drawing's elements. An element's class
// descriptor belongs to its class alone (no class of the model derives
// from another), so comparing it tells the class for the cost of a load;
// the drawn objects come last.
enum TWalkKind : uint8_t {
  wkOther,
  wkBlip,
  wkHyperlink,
  wkSound,
  wkChart,
  wkObjectChoices,
  wkShape,
  wkGroup,
  wkFrame,
  wkConnector,
  wkPicture,
  wkContentPart
};

TWalkKind KindOf(const TXPGBase& AElement) {
  const TXpgClassDesc* desc = &AElement.Desc();
  if (desc == &TCT_Blip::kDesc) return wkBlip;
  if (desc == &TCT_Hyperlink::kDesc) return wkHyperlink;
  if (desc == &TEG_ObjectChoices::kDesc) return wkObjectChoices;
  if (desc == &TCT_Shape::kDesc) return wkShape;
  if (desc == &TCT_Picture::kDesc) return wkPicture;
  if (desc == &TCT_GroupShape::kDesc) return wkGroup;
  if (desc == &TCT_GraphicalObjectFrame::kDesc) return wkFrame;
  if (desc == &TCT_ChartReference::kDesc) return wkChart;
  if (desc == &TCT_Connector::kDesc) return wkConnector;
  if (desc == &TCT_Rel::kDesc) return wkContentPart;
  if (desc == &TCT_EmbeddedWAVAudioFile::kDesc) return wkSound;
  return wkOther;
}

bool IsDrawnObject(TWalkKind AKind) { return AKind >= wkShape; }

// Walks every element once, with one stack and the two callbacks of the
// element walk made once: a drawing has many small elements.
class TRelIdWalk {
public:
  TRelIdWalk(TXPGChoiceList& AAnchors, const TDrawingRelIdVisitor& AVisit)
      : FAnchors(AAnchors),
        FVisit(AVisit),
        FOnChild([this](TXPGBase& AChild) { AddChild(AChild); }),
        FOnRaw([this](TXPGAnyElement& ARaw) { VisitRaw(ARaw); }) {}

  // ADrawing: the element that holds the anchors (xdr:wsDr, c:userShapes).
  int32_t Run(TXPGBase& ADrawing) {
    for (int32_t i = 0; i < ADrawing.KeptElementCount(); ++i)
      VisitKeptBlock(*ADrawing.KeptElement(i), FVisit, FRemoved);
    for (int32_t i = 0; i < FAnchors.Count(); ++i) {
      FAnchor = FAnchors.GetItems(i);
      // The anchor's own parts and kept blocks stand outside any drawn
      // object; its object choice holds the object that goes with it.
      Walk(*FAnchor);
    }
    // The deepest lists first (a group's members before the group), each
    // list in one pass: a drawing may lose all of its many anchors.
    std::sort(FRemovals.begin(), FRemovals.end(), [](const TRemoval& A, const TRemoval& B) {
      return A.Depth != B.Depth ? A.Depth > B.Depth : std::less<>()(A.List, B.List);
    });
    std::vector<TXPGBase*> items;
    for (size_t at = 0; at < FRemovals.size();) {
      TXPGChoiceList* list = FRemovals[at].List;
      items.clear();
      for (; at < FRemovals.size() && FRemovals[at].List == list; ++at) items.push_back(FRemovals[at].Item);
      FRemoved += list->DeleteElements(items);
    }
    return FRemoved;
  }

private:
  struct TFrame {
    TXPGBase* Element;
    TWalkKind Kind;
    TRemoval Holder;  // the drawn object that goes with a required id; List nullptr outside objects
    bool InObject;
  };

  void Walk(TXPGBase& AAnchor) {
    FStack.push_back({&AAnchor, KindOf(AAnchor), {0, nullptr, nullptr}, false});
    while (!FStack.empty()) {
      FAt = FStack.back();
      FStack.pop_back();
      FEmptied = Visit(*FAt.Element, FAt.Kind);
      // The children go onto the stack as they come, then are turned
      // round to be walked in document order.
      const size_t first = FStack.size();
      FAt.Element->ForEachChild(FOnChild, FOnRaw);
      if (FEmptied && FAt.Holder.List) FRemovals.push_back(FAt.Holder);
      std::reverse(FStack.begin() + static_cast<std::ptrdiff_t>(first), FStack.end());
    }
  }

  void AddChild(TXPGBase& AChild) {
    const TWalkKind kind = KindOf(AChild);
    if (kind == wkSound) return;  // its hyperlink's
    TFrame child{&AChild, kind, FAt.Holder, FAt.InObject};
    if (FAt.Kind == wkGroup && IsDrawnObject(kind)) {
      child.Holder = {FAt.Holder.Depth + 1, static_cast<TCT_GroupShape*>(FAt.Element)->Members(), &AChild};
    } else if (FAt.Kind == wkObjectChoices && !FAt.InObject) {
      // The anchor's object: the anchor goes with it.
      child.Holder = {1, &FAnchors, FAnchor};
      child.InObject = true;
    }
    FStack.push_back(child);
  }

  void VisitRaw(TXPGAnyElement& ARaw) {
    if (FAt.InObject)
      FEmptied |= VisitKept(ARaw, FVisit);
    else
      VisitKeptBlock(ARaw, FVisit, FRemoved);
  }

  // Hands FVisit a copy of AId unless it is empty, and the id it leaves
  // to ASet; true when it emptied the id.
  template <class F>
  bool VisitId(const std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view AAttribute, F&& ASet) {
    if (AId.empty()) return false;
    std::u16string id = AId;
    FVisit(id, AKind, AAttribute);
    const bool emptied = id.empty();
    ASet(std::move(id));
    return emptied;
  }

  // The ids of one modelled element; true when a required one was emptied.
  bool Visit(TXPGBase& AElement, TWalkKind AKind) {
    switch (AKind) {
      case wkBlip: {
        auto& blip = static_cast<TCT_Blip&>(AElement);
        if (VisitId(blip.R_Embed(), drkPictureEmbed, u"r:embed", [&](std::u16string AId) { blip.SetR_Embed(std::move(AId)); }))
          blip.SetImage(nullptr);
        VisitId(blip.R_Link(), drkPictureLink, u"r:link", [&](std::u16string AId) { blip.SetR_Link(std::move(AId)); });
        return false;
      }
      case wkHyperlink: {
        auto& link = static_cast<TCT_Hyperlink&>(AElement);
        VisitId(link.R_Id(), drkHyperlink, u"r:id", [&](std::u16string AId) { link.SetR_Id(std::move(AId)); });
        if (TCT_EmbeddedWAVAudioFile* sound = link.A_Snd();
            sound && VisitId(sound->R_Embed(), drkSound, u"r:embed",
                             [&](std::u16string AId) { sound->SetR_Embed(std::move(AId)); }))
          link.Free_A_Snd();
        return false;
      }
      case wkChart: {
        auto& chart = static_cast<TCT_ChartReference&>(AElement);
        return VisitId(chart.R_Id(), drkChart, u"r:id", [&](std::u16string AId) { chart.SetR_Id(std::move(AId)); });
      }
      case wkContentPart: {
        auto& part = static_cast<TCT_Rel&>(AElement);
        return VisitId(part.R_Id(), drkContentPart, u"r:id", [&](std::u16string AId) { part.SetR_Id(std::move(AId)); });
      }
      default: return false;
    }
  }

  TXPGChoiceList& FAnchors;
  TXPGBase* FAnchor = nullptr;  // the anchor walked
  const TDrawingRelIdVisitor& FVisit;
  const std::function<void(TXPGBase&)> FOnChild;
  const std::function<void(TXPGAnyElement&)> FOnRaw;
  std::vector<TFrame> FStack;
  TFrame FAt{};           // the element walked
  bool FEmptied = false;  // a required id of FAt was emptied
  std::vector<TRemoval> FRemovals;
  int32_t FRemoved = 0;
};

}  // namespace

// ---- The two-cell anchors ------------------------------------------------------------------------

TCT_TwoCellAnchor* TDrawingTwoCellAnchors::Add() { return Add(0, 0, 0, 0); }

TCT_TwoCellAnchor* TDrawingTwoCellAnchors::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TCT_TwoCellAnchor* anchor = AddItem();
  SetMarker(*anchor->From(), ACol1, ARow1);
  SetMarker(*anchor->To_(), ACol2, ARow2);
  return anchor;
}

void TDrawingTwoCellAnchors::Clear() {
  // In one pass: anchors of other kinds between them would make deleting
  // one at a time move the rest of the list each time.
  std::vector<TXPGBase*> gone;
  for (int32_t i = 0; i < FAnchors->Count(); ++i)
    if (FAnchors->Kind(i) == TCT_Drawing::kAnchors_TwoCellAnchor) gone.push_back(FAnchors->GetItems(i));
  FAnchors->DeleteElements(gone);
}

// ---- The relative-size anchors of user shapes ----------------------------------------------------

namespace {

// The largest drawing-properties id of XML kept as read (alternate content,
// unknown elements): its objects keep their ids in the written part.
uint32_t LargestKeptId(const TXPGAnyElement& AElement) {
  uint32_t largest = 0;
  std::vector<const TXPGAnyElement*> stack{&AElement};
  while (!stack.empty()) {
    const TXPGAnyElement* at = stack.back();
    stack.pop_back();
    if (at->LocalName() == u"cNvPr") {
      int64_t id = 0;
      if (TryTextToInt64(at->AttributeByLocalName(u"id"), id) && id > 0)
        largest = std::max(largest, static_cast<uint32_t>(std::min<int64_t>(id, UINT32_MAX)));
    }
    for (int32_t i = 0; i < at->Count(); ++i) stack.push_back(at->Items(i));
  }
  return largest;
}

// The largest id of the drawn objects under AElement, modelled or kept as
// read (0 for none).
uint32_t LargestShapeId(const TXPGBase& AElement) {
  uint32_t largest = 0;
  std::vector<const TXPGBase*> stack{&AElement};
  const std::function<void(TXPGBase&)> push = [&](TXPGBase& AChild) { stack.push_back(&AChild); };
  const std::function<void(TXPGAnyElement&)> kept = [&](TXPGAnyElement& ARaw) {
    largest = std::max(largest, LargestKeptId(ARaw));
  };
  while (!stack.empty()) {
    const TXPGBase* at = stack.back();
    stack.pop_back();
    if (&at->Desc() == &TCT_NonVisualDrawingProps::kDesc)
      largest = std::max(largest, static_cast<const TCT_NonVisualDrawingProps*>(at)->Id());
    at->ForEachChild(push, kept);
  }
  return largest;
}

}  // namespace

TCT_RelSizeAnchor* TDrawingRelSizeAnchors::Add() {
  // An id no other object of the user shapes has (the schema requires one).
  uint32_t largest = 0;
  for (int32_t i = 0; i < FAnchors->Count(); ++i) largest = std::max(largest, LargestShapeId(*FAnchors->GetItems(i)));
  const uint32_t id = largest < UINT32_MAX ? largest + 1 : largest;
  TCT_RelSizeAnchor* anchor = AddItem();
  anchor->From()->SetX(0.2);
  anchor->From()->SetY(0.2);
  anchor->To_()->SetX(0.8);
  anchor->To_()->SetY(0.4);
  TCT_Shape* shape = anchor->Objects()->Create_Sp();
  TCT_ShapeNonVisual* nv = shape->Create_NvSpPr();
  TCT_NonVisualDrawingProps* props = nv->Create_CNvPr();
  props->SetId(id);
  props->SetName(u"Shape " + IntToText(static_cast<int64_t>(id)));
  nv->Create_CNvSpPr();
  shape->Create_SpPr();
  return anchor;
}

// ---- The document --------------------------------------------------------------------------------

TXPGDocXLSXDrawing::TXPGDocXLSXDrawing(TXc12GraphicManager* AGrManager, bool AUserShapes)
    : TXPGDocDrawingBase(T__ROOT__::kDesc, AGrManager), FUserShapes(AUserShapes) {
  if (!FUserShapes) return;
  // The drawn objects' own parts are read and written in the chart
  // drawing namespace; the document element is there from the start, so
  // that user shapes without anchors are still written as such.
  SetDocumentPrefix("cdr");
  FNS = u"cdr";
  Root()->Create_UserShapes();
}

TXPGChoiceList& TXPGDocXLSXDrawing::UserShapeAnchors() const {
  if (!FUserShapes) throw EXLSException("A sheet drawing holds no chart user shapes");
  return *UserShapes()->Anchors();
}

TEG_ObjectChoices* TXPGDocXLSXDrawing::AnchorObjects(int32_t AIndex) const {
  TXPGBase* anchor = Anchors().GetItems(AIndex);
  switch (Anchors().Kind(AIndex)) {
    case TCT_Drawing::kAnchors_TwoCellAnchor: return static_cast<TCT_TwoCellAnchor*>(anchor)->Objects();
    case TCT_Drawing::kAnchors_OneCellAnchor: return static_cast<TCT_OneCellAnchor*>(anchor)->Objects();
    default: return static_cast<TCT_AbsoluteAnchor*>(anchor)->Objects();
  }
}

// Content kept as read between the anchors counts: a drawing whose objects
// all come in alternate content (as form controls do) holds no anchor of
// the model, and is still a drawing to write.
uint32_t TXPGDocXLSXDrawing::LargestObjectId() const { return LargestShapeId(*WsDr()); }

bool TXPGDocXLSXDrawing::HasData() const { return Anchors().Count() > 0 || WsDr()->KeptElementCount() > 0; }

void TXPGDocXLSXDrawing::ClearWsDr() { WsDr()->Clear(); }

void TXPGDocXLSXDrawing::FollowEdit(const TSheetEdit& AEdit) {
  TXPGChoiceList& anchors = Anchors();
  if (const TLineEdit* lines = AEdit.As<TLineEdit>()) {
    const TLineEdit& change = *lines;
    const auto mapCorner = [&](TCT_Marker& AMarker, bool) {
      int32_t line = change.Rows ? AMarker.Row() : AMarker.Col();
      const bool kept = change.MapCorner(line);
      if (change.Rows) {
        AMarker.SetRow(line);
        if (!kept) AMarker.SetRowOff(0);
      } else {
        AMarker.SetCol(line);
        if (!kept) AMarker.SetColOff(0);
      }
    };
    for (int32_t i = 0; i < anchors.Count(); ++i) ForEachCorner(anchors, i, mapCorner);
    return;
  }
  const TBlockCopyEdit* copy = AEdit.As<TBlockCopyEdit>();
  if (!copy || !copy->Move || !copy->Options.Contains(ccoCopyShapes)) return;
  // Drawing objects whose top-left cell lies in the area move with it.
  const TXLSCellArea& a = copy->Source;
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    bool inside = false;
    ForEachCorner(anchors, i, [&](TCT_Marker& AMarker, bool AFrom) {
      if (AFrom)
        inside = AMarker.Col() >= a.Col1 && AMarker.Col() <= a.Col2 && AMarker.Row() >= a.Row1 &&
                 AMarker.Row() <= a.Row2;
      if (!inside) return;
      AMarker.SetCol(std::clamp(AMarker.Col() + copy->DeltaCol, 0, XLS_MAXCOL));
      AMarker.SetRow(std::clamp(AMarker.Row() + copy->DeltaRow, 0, XLS_MAXROW));
    });
  }
}

int32_t TXPGDocXLSXDrawing::VisitRelationshipIds(const TDrawingRelIdVisitor& AVisit) {
  if (!AVisit) return 0;
  TRelIdWalk walk(Anchors(), AVisit);
  int32_t removed = walk.Run(*WsDr());
  if (TCT_UserShapes* shapes = UserShapes()) {
    TRelIdWalk user(*shapes->Anchors(), AVisit);
    removed += user.Run(*shapes);
  }
  return removed;
}

std::vector<TCT_GraphicalObjectData*> TXPGDocXLSXDrawing::ChartHolders() const {
  std::vector<TCT_GraphicalObjectData*> found;
  // Only the elements on the way to a graphic frame's data are walked: a
  // drawing's shapes and text are most of its elements.
  std::vector<TXPGBase*> stack;
  const auto onTheWay = [&](TXPGBase& AChild) {
    const TXpgClassDesc* desc = &AChild.Desc();
    if (desc == &TEG_ObjectChoices::kDesc || desc == &TCT_GroupShape::kDesc ||
        desc == &TCT_GraphicalObjectFrame::kDesc || desc == &TCT_GraphicalObject::kDesc ||
        desc == &TCT_GraphicalObjectData::kDesc)
      stack.push_back(&AChild);
  };
  const std::function<void(TXPGBase&)> onChild = onTheWay;
  const std::function<void(TXPGAnyElement&)> noRaw;
  TXPGChoiceList& anchors = Anchors();
  for (int32_t i = anchors.Count() - 1; i >= 0; --i) stack.push_back(anchors.GetItems(i));
  while (!stack.empty()) {
    TXPGBase* at = stack.back();
    stack.pop_back();
    if (&at->Desc() == &TCT_GraphicalObjectData::kDesc) {
      auto* data = static_cast<TCT_GraphicalObjectData*>(at);
      if (data->Chart()) found.push_back(data);
      continue;
    }
    const size_t first = stack.size();
    at->ForEachChild(onChild, noRaw);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
  }
  return found;
}

TXPGDocXLSXDrawing::TDropped TXPGDocXLSXDrawing::DropRelationshipIds(
    const std::function<bool(std::u16string_view AId, TDrawingRelIdKind AKind)>& AKeep) {
  TDropped dropped;
  dropped.Objects = VisitRelationshipIds([&](std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view) {
    if (AKeep(AId, AKind)) return;
    AId.clear();
    ++dropped.Ids;
  });
  return dropped;
}

void TXPGDocXLSXDrawing::DeclareNamespaces() {
  // A drawing made by the API has no root attributes: it gets the
  // namespaces its elements are written under. User shapes read often
  // declare the prefixes of their elements on each anchor, which the
  // model writes without their declarations.
  TStringXpgList& attributes = *Root()->RootAttributes();
  const auto declare = [&](std::u16string_view AName, std::u16string_view ANamespace) {
    const std::u16string name = std::u16string(AName) + u"=";
    for (int32_t i = 0; i < attributes.Count(); ++i)
      if (attributes.Items(i).starts_with(name)) return;
    attributes.AddNameValue(AName, ANamespace);
  };
  if (FUserShapes) {
    declare(u"xmlns:c", kChartNS);
    declare(u"xmlns:cdr", kChartDrawingNS);
    declare(u"xmlns:a", kDrawingMLNS);
    declare(u"xmlns:r", kRelationshipsNS);
  } else {
    FNS = u"xdr";
    declare(u"xmlns:xdr", kSpreadsheetDrawingNS);
    declare(u"xmlns:a", kDrawingMLNS);
  }
}

void TXPGDocXLSXDrawing::SaveToStream(TStream& AStream, bool AUserShapes) {
  if (AUserShapes != FUserShapes)
    throw EXLSException(AUserShapes ? "A sheet drawing cannot be written as chart user shapes"
                                    : "Chart user shapes cannot be written as a sheet drawing");
  DeclareNamespaces();
  TXPGDocument::SaveToStream(AStream);
}

void TXPGDocXLSXDrawing::SaveToFile(const std::filesystem::path& AFileName) {
  DeclareNamespaces();
  TXPGDocument::SaveToFile(AFileName);
}

void TXPGDocXLSXDrawing::WriteUserShapes(TStream& AStream) { SaveToStream(AStream, true); }

}  // namespace xls::drawingml
