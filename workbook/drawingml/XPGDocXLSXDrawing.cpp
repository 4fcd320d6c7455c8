#include "workbook/drawingml/XPGDocXLSXDrawing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "workbook/model/XLSCellRef.h"

namespace xls::drawingml {

namespace {

constexpr std::u16string_view kSpreadsheetDrawingNS =
    u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::u16string_view kDrawingMLNS = u"http://schemas.openxmlformats.org/drawingml/2006/main";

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

bool IsRelationshipAttribute(std::u16string_view AName) { return XpgPrefix(AName) == u"r"; }

// Kept XML rebuilt with the attribute values in AValues (an empty value
// drops its attribute); its children as they are.
void RewriteAttributes(TXPGAnyElement& AElement, const std::vector<std::u16string>& AValues) {
  TXPGAnyElement copy(AElement.ElementName(), AElement.Content());
  for (int32_t i = 0; i < AElement.AttributeCount(); ++i) {
    const std::u16string& value = AValues[static_cast<size_t>(i)];
    if (IsRelationshipAttribute(AElement.AttributeName(i)) && value.empty()) continue;
    copy.AddAttribute(AElement.AttributeName(i), value);
  }
  for (int32_t i = 0; i < AElement.Count(); ++i) copy.Add(std::u16string())->Assign(*AElement[i]);
  AElement.Assign(copy);
}

// Visits the ids of kept XML (the whole tree below AElement, without
// recursion); true when AVisit emptied one.
bool VisitKept(TXPGAnyElement& AElement, const TDrawingRelIdVisitor& AVisit) {
  bool emptied = false;
  std::vector<TXPGAnyElement*> stack{&AElement};
  std::vector<std::u16string> values;
  while (!stack.empty()) {
    TXPGAnyElement& e = *stack.back();
    stack.pop_back();
    bool changed = false;
    values.clear();
    for (int32_t i = 0; i < e.AttributeCount(); ++i) {
      values.push_back(e.AttributeValue(i));
      if (!IsRelationshipAttribute(e.AttributeName(i)) || values.back().empty()) continue;
      AVisit(values.back(), drkKept, e.AttributeName(i));
      if (values.back() != e.AttributeValue(i)) changed = true;
      if (values.back().empty()) emptied = true;
    }
    if (changed) RewriteAttributes(e, values);
    for (int32_t i = e.Count() - 1; i >= 0; --i) stack.push_back(e[i]);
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
  for (int32_t i = 0; i < ABlock.Count(); ++i) any |= dropped[static_cast<size_t>(i)] = VisitKept(*ABlock[i], AVisit);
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

bool IsDrawnObject(const TXPGBase& AElement) {
  return dynamic_cast<const TCT_Shape*>(&AElement) || dynamic_cast<const TCT_GroupShape*>(&AElement) ||
         dynamic_cast<const TCT_GraphicalObjectFrame*>(&AElement) || dynamic_cast<const TCT_Connector*>(&AElement) ||
         dynamic_cast<const TCT_Picture*>(&AElement) || dynamic_cast<const TCT_Rel*>(&AElement);
}

class TRelIdWalk {
public:
  TRelIdWalk(TXPGChoiceList& AAnchors, const TDrawingRelIdVisitor& AVisit) : FAnchors(AAnchors), FVisit(AVisit) {}

  int32_t Run(TCT_Drawing& ADrawing) {
    for (int32_t i = 0; i < ADrawing.KeptElementCount(); ++i)
      VisitKeptBlock(*ADrawing.KeptElement(i), FVisit, FRemoved);
    for (int32_t i = 0; i < FAnchors.Count(); ++i) {
      FAnchor = FAnchors.GetItems(i);
      // The anchor's own parts and kept blocks stand outside any drawn
      // object; its object choice holds the object that goes with it.
      Walk(*FAnchor);
    }
    std::stable_sort(FRemovals.begin(), FRemovals.end(),
                     [](const TRemoval& A, const TRemoval& B) { return A.Depth > B.Depth; });
    for (const TRemoval& r : FRemovals)
      for (int32_t i = r.List->Count() - 1; i >= 0; --i)
        if (r.List->GetItems(i) == r.Item) {
          r.List->Delete(i);
          ++FRemoved;
          break;
        }
    return FRemoved;
  }

private:
  struct TFrame {
    TXPGBase* Element;
    TRemoval Holder;  // the drawn object that goes with a required id; List nullptr outside objects
    bool InObject;
  };

  void Walk(TXPGBase& AAnchor) {
    std::vector<TFrame> stack{{&AAnchor, {0, nullptr, nullptr}, false}};
    while (!stack.empty()) {
      const TFrame f = stack.back();
      stack.pop_back();
      bool emptied = Visit(*f.Element);
      std::vector<TFrame> children;
      const bool group = dynamic_cast<const TCT_GroupShape*>(f.Element) != nullptr;
      const bool choices = dynamic_cast<const TEG_ObjectChoices*>(f.Element) != nullptr;
      f.Element->ForEachChild(
          [&](TXPGBase& AChild) {
            if (dynamic_cast<const TCT_EmbeddedWAVAudioFile*>(&AChild)) return;  // its hyperlink's
            TFrame child{&AChild, f.Holder, f.InObject};
            if (group && IsDrawnObject(AChild))
              child.Holder = {f.Holder.Depth + 1, static_cast<TCT_GroupShape*>(f.Element)->Members(), &AChild};
            else if (choices && !f.InObject) {
              // The anchor's object: the anchor goes with it.
              child.Holder = {1, &FAnchors, FAnchor};
              child.InObject = true;
            }
            children.push_back(child);
          },
          [&](TXPGAnyElement& ARaw) {
            if (f.InObject)
              emptied |= VisitKept(ARaw, FVisit);
            else
              VisitKeptBlock(ARaw, FVisit, FRemoved);
          });
      if (emptied && f.Holder.List) FRemovals.push_back(f.Holder);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  }

  // The ids of one modelled element; true when a required one was emptied.
  bool Visit(TXPGBase& AElement) {
    if (auto* blip = dynamic_cast<TCT_Blip*>(&AElement)) {
      if (!blip->R_Embed().empty()) {
        std::u16string id = blip->R_Embed();
        FVisit(id, drkPictureEmbed, u"r:embed");
        if (id.empty()) blip->SetImage(nullptr);
        blip->SetR_Embed(std::move(id));
      }
      if (!blip->R_Link().empty()) {
        std::u16string id = blip->R_Link();
        FVisit(id, drkPictureLink, u"r:link");
        blip->SetR_Link(std::move(id));
      }
      return false;
    }
    if (auto* link = dynamic_cast<TCT_Hyperlink*>(&AElement)) {
      if (!link->R_Id().empty()) {
        std::u16string id = link->R_Id();
        FVisit(id, drkHyperlink, u"r:id");
        link->SetR_Id(std::move(id));
      }
      if (TCT_EmbeddedWAVAudioFile* sound = link->A_Snd(); sound && !sound->R_Embed().empty()) {
        std::u16string id = sound->R_Embed();
        FVisit(id, drkSound, u"r:embed");
        if (id.empty())
          link->Free_A_Snd();
        else
          sound->SetR_Embed(std::move(id));
      }
      return false;
    }
    const auto required = [&](const std::u16string& AId, TDrawingRelIdKind AKind, auto ASet) {
      if (AId.empty()) return false;
      std::u16string id = AId;
      FVisit(id, AKind, u"r:id");
      const bool emptied = id.empty();
      ASet(std::move(id));
      return emptied;
    };
    if (auto* chart = dynamic_cast<TCT_ChartReference*>(&AElement))
      return required(chart->R_Id(), drkChart, [&](std::u16string AId) { chart->SetR_Id(std::move(AId)); });
    if (auto* part = dynamic_cast<TCT_Rel*>(&AElement))
      return required(part->R_Id(), drkContentPart, [&](std::u16string AId) { part->SetR_Id(std::move(AId)); });
    return false;
  }

  TXPGChoiceList& FAnchors;
  TXPGBase* FAnchor = nullptr;  // the anchor walked
  const TDrawingRelIdVisitor& FVisit;
  std::vector<TRemoval> FRemovals;
  int32_t FRemoved = 0;
};

}  // namespace

// ---- The two-cell anchors ------------------------------------------------------------------------

int32_t TDrawingTwoCellAnchors::Count() const {
  int32_t n = 0;
  for (int32_t i = 0; i < FAnchors->Count(); ++i)
    if (FAnchors->Kind(i) == TCT_Drawing::kAnchors_TwoCellAnchor) ++n;
  return n;
}

int32_t TDrawingTwoCellAnchors::Position(int32_t AIndex) const {
  if (AIndex >= 0)
    for (int32_t i = 0, n = 0; i < FAnchors->Count(); ++i)
      if (FAnchors->Kind(i) == TCT_Drawing::kAnchors_TwoCellAnchor && n++ == AIndex) return i;
  RaiseListIndexError(AIndex);
}

TCT_TwoCellAnchor* TDrawingTwoCellAnchors::Items(int32_t AIndex) const {
  return static_cast<TCT_TwoCellAnchor*>(FAnchors->GetItems(Position(AIndex)));
}

TCT_TwoCellAnchor* TDrawingTwoCellAnchors::Add() { return Add(0, 0, 0, 0); }

TCT_TwoCellAnchor* TDrawingTwoCellAnchors::Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  auto* anchor = static_cast<TCT_TwoCellAnchor*>(FAnchors->AddItem(TCT_Drawing::kAnchors_TwoCellAnchor));
  SetMarker(*anchor->From(), ACol1, ARow1);
  SetMarker(*anchor->To_(), ACol2, ARow2);
  return anchor;
}

void TDrawingTwoCellAnchors::Delete(int32_t AIndex) { FAnchors->Delete(Position(AIndex)); }

void TDrawingTwoCellAnchors::Clear() {
  for (int32_t i = FAnchors->Count() - 1; i >= 0; --i)
    if (FAnchors->Kind(i) == TCT_Drawing::kAnchors_TwoCellAnchor) FAnchors->Delete(i);
}

// ---- The document --------------------------------------------------------------------------------

TXPGDocXLSXDrawing::TXPGDocXLSXDrawing(TXc12GraphicManager* AGrManager)
    : TXPGDocDrawingBase(T__ROOT__::kDesc, AGrManager) {}

TXPGDocXLSXDrawing::~TXPGDocXLSXDrawing() { WsDr()->Clear(); }

TEG_ObjectChoices* TXPGDocXLSXDrawing::AnchorObjects(int32_t AIndex) const {
  TXPGBase* anchor = Anchors().GetItems(AIndex);
  switch (Anchors().Kind(AIndex)) {
    case TCT_Drawing::kAnchors_TwoCellAnchor: return static_cast<TCT_TwoCellAnchor*>(anchor)->Objects();
    case TCT_Drawing::kAnchors_OneCellAnchor: return static_cast<TCT_OneCellAnchor*>(anchor)->Objects();
    default: return static_cast<TCT_AbsoluteAnchor*>(anchor)->Objects();
  }
}

bool TXPGDocXLSXDrawing::HasData() const { return Anchors().Count() > 0; }

void TXPGDocXLSXDrawing::ClearWsDr() { WsDr()->Clear(); }

void TXPGDocXLSXDrawing::FollowEdit(const TSheetEdit& AEdit) {
  if (!AEdit.OnEditedSheet()) return;
  TXPGChoiceList& anchors = Anchors();
  if (AEdit.Kind == sekLines) {
    const TLineEdit& change = AEdit.Lines;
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
  if (AEdit.Kind != sekBlockCopy || !AEdit.Move || !AEdit.CopyOptions.Contains(ccoCopyShapes)) return;
  // Drawing objects whose top-left cell lies in the area move with it.
  const TXLSCellArea& a = AEdit.Source;
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    bool inside = false;
    ForEachCorner(anchors, i, [&](TCT_Marker& AMarker, bool AFrom) {
      if (AFrom)
        inside = AMarker.Col() >= a.Col1 && AMarker.Col() <= a.Col2 && AMarker.Row() >= a.Row1 &&
                 AMarker.Row() <= a.Row2;
      if (!inside) return;
      AMarker.SetCol(std::clamp(AMarker.Col() + AEdit.DeltaCol, 0, XLS_MAXCOL));
      AMarker.SetRow(std::clamp(AMarker.Row() + AEdit.DeltaRow, 0, XLS_MAXROW));
    });
  }
}

int32_t TXPGDocXLSXDrawing::VisitRelationshipIds(const TDrawingRelIdVisitor& AVisit) {
  if (!AVisit) return 0;
  TRelIdWalk walk(Anchors(), AVisit);
  return walk.Run(*WsDr());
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

void TXPGDocXLSXDrawing::SaveToStream(TStream& AStream, bool AUserShapes) {
  // Chart user shapes hold relative-size anchors, which this model does
  // not have yet.
  if (AUserShapes) throw EXLSException("The drawing cannot be written as chart user shapes");
  FNS = u"xdr";
  // A drawing made by the API has no root attributes: it gets the two
  // namespaces its elements are written under.
  TStringXpgList& attributes = *Root()->RootAttributes();
  const auto declare = [&](std::u16string_view AName, std::u16string_view ANamespace) {
    const std::u16string name = std::u16string(AName) + u"=";
    for (int32_t i = 0; i < attributes.Count(); ++i)
      if (attributes.Items(i).starts_with(name)) return;
    attributes.AddNameValue(AName, ANamespace);
  };
  declare(u"xmlns:xdr", kSpreadsheetDrawingNS);
  declare(u"xmlns:a", kDrawingMLNS);
  TXPGDocument::SaveToStream(AStream);
}

}  // namespace xls::drawingml
