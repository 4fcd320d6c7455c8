#pragma once
// The drawing document of a sheet: the sheet's drawing part (xdr:wsDr) with
// its anchors, in document order, and the objects they hold. The workbook
// data owns one per sheet (made by the class factory, and registered on the
// sheet's object list by it); the workbook API adds anchors to it, and the
// .xlsx writer saves it, with its pictures, when it holds data.
//
// The same document holds the user shapes of a chart (c:userShapes: the
// shapes, text boxes and pictures drawn over the chart), made so for good:
// their anchors place the objects in fractions of the chart's size, and the
// objects' own parts are written under the cdr: prefix. The chart document
// owns it (XPGDocXLSXChart.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gen/workbook/drawingml/XpgDrawing.h"
#include "platform/Exception.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12FileData.h"

namespace xls::drawingml {

// The kinds of relationship id that the elements of a drawing carry.
enum TDrawingRelIdKind : uint8_t {
  drkPictureEmbed,  // r:embed of a:blip: a picture part (on save the picture store writes its own id)
  drkPictureLink,   // r:link of a:blip: a linked (external) picture
  drkHyperlink,     // r:id of a:hlinkClick, a:hlinkHover, a:hlinkMouseOver (shapes and text runs)
  drkSound,         // r:embed of a:snd (the sound of a hyperlink)
  drkChart,         // r:id of c:chart in a graphic frame: the chart part
  drkContentPart,   // r:id of xdr:contentPart
  drkKept           // an r: attribute in XML kept as read: SmartArt's r:dm, r:lo, r:qs, r:cs, and any other
};

// Gets each relationship id by reference, with its kind and the attribute's
// qualified name as the file has it (r:id, r:embed, r:dm, ...).
using TDrawingRelIdVisitor =
    std::function<void(std::u16string& AId, TDrawingRelIdKind AKind, std::u16string_view AAttribute)>;

// The anchors of one kind (AKind of the list's items) among anchors of
// several kinds, in document order: a view over the one list that holds
// them all (it owns nothing). An index counts the anchors of that kind
// only; finding one walks the list, so loops over many anchors walk the
// list itself instead.
template <class TAnchor, int32_t AKind>
class TDrawingAnchorsOfKind {
public:
  explicit TDrawingAnchorsOfKind(TXPGChoiceList& AAnchors) : FAnchors(&AAnchors) {}

  int32_t Count() const {
    int32_t n = 0;
    for (int32_t i = 0; i < FAnchors->Count(); ++i)
      if (FAnchors->Kind(i) == AKind) ++n;
    return n;
  }
  // EListError outside the view.
  TAnchor* Items(int32_t AIndex) const { return static_cast<TAnchor*>(FAnchors->GetItems(Position(AIndex))); }
  TAnchor* operator[](int32_t AIndex) const { return Items(AIndex); }
  // The anchor leaves the list; the pictures it shows give their uses
  // back to the store. EListError outside the view.
  void Delete(int32_t AIndex) { FAnchors->Delete(Position(AIndex)); }

protected:
  // A new last anchor of the kind.
  TAnchor* AddItem() { return static_cast<TAnchor*>(FAnchors->AddItem(AKind)); }

  TXPGChoiceList* FAnchors;

private:
  int32_t Position(int32_t AIndex) const {
    if (AIndex >= 0)
      for (int32_t i = 0, n = 0; i < FAnchors->Count(); ++i)
        if (FAnchors->Kind(i) == AKind && n++ == AIndex) return i;
    RaiseListIndexError(AIndex);
  }
};

// The two-cell anchors among a sheet drawing's anchors.
class TDrawingTwoCellAnchors : public TDrawingAnchorsOfKind<TCT_TwoCellAnchor, TCT_Drawing::kAnchors_TwoCellAnchor> {
public:
  using TDrawingAnchorsOfKind::TDrawingAnchorsOfKind;

  // A new last anchor of the drawing with both corners at column 0, row 0,
  // offsets 0.
  TCT_TwoCellAnchor* Add();
  // A new last anchor from (ACol1, ARow1) to (ACol2, ARow2), offsets 0;
  // the corners are taken as they are (zero-based, not checked).
  TCT_TwoCellAnchor* Add(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // Every two-cell anchor leaves the drawing (the others stay).
  void Clear();
};

// The relative-size anchors among the anchors of chart user shapes.
class TDrawingRelSizeAnchors
    : public TDrawingAnchorsOfKind<TCT_RelSizeAnchor, TCT_UserShapes::kAnchors_RelSizeAnchor> {
public:
  using TDrawingAnchorsOfKind::TDrawingAnchorsOfKind;

  // A new last anchor from 0.2, 0.2 to 0.8, 0.4 of the chart holding a
  // shape without geometry or text (TCT_RelSizeAnchor::AddTextBox gives it
  // text) named "Shape <id>", its id one above the largest of the user
  // shapes' objects.
  TCT_RelSizeAnchor* Add();
};

// The drawing of a sheet is an object on the sheet's grid: its cell anchors
// follow lines inserted or deleted, and a move of cells that takes the
// shapes along carries the anchors whose top-left cell lies in the area.
class TXPGDocXLSXDrawing : public TXPGDocDrawingBase, public TXLSSheetDrawingIntf, public TSheetObject {
public:
  // AGrManager: the workbook's picture store (not owned). AUserShapes: the
  // document holds the user shapes of a chart (it reads and writes a
  // c:userShapes part, not a sheet drawing).
  explicit TXPGDocXLSXDrawing(TXc12GraphicManager* AGrManager, bool AUserShapes = false);

  bool IsUserShapes() const { return FUserShapes; }
  // The pictures of chart user shapes are kept with the chart, as its own
  // are: not bound to the store.
  bool KeepsPictures() const override { return FUserShapes; }

  T__ROOT__* Root() const { return static_cast<T__ROOT__*>(RootElement()); }
  // The drawing element; never nullptr.
  TCT_Drawing* WsDr() const { return Root()->WsDr(); }
  TCT_Drawing* GetWsDr() const { return WsDr(); }
  // The anchors of every kind in document order (their stacking order):
  // items of the kinds TCT_Drawing::kAnchors_TwoCellAnchor, _OneCellAnchor
  // and _AbsoluteAnchor.
  TXPGChoiceList& Anchors() const { return *WsDr()->Anchors(); }
  TDrawingTwoCellAnchors TwoCellAnchors() const { return TDrawingTwoCellAnchors(Anchors()); }
  // The object choice of anchor AIndex of Anchors(), whatever its kind.
  // EListError outside the list.
  TEG_ObjectChoices* AnchorObjects(int32_t AIndex) const;
  // The largest id of the sheet drawing's objects, those of groups and of
  // content kept as read (alternate content) included; 0 without. A new
  // object takes an id above it.
  uint32_t LargestObjectId() const;

  // The user shapes' element (c:userShapes); never nullptr in a document of
  // user shapes, nullptr in a sheet drawing (unless it read such a part).
  TCT_UserShapes* UserShapes() const { return Root()->UserShapes(); }
  // The anchors of user shapes, of both kinds, in document order (their
  // stacking order over the chart): items of the kinds
  // TCT_UserShapes::kAnchors_RelSizeAnchor and _AbsSizeAnchor. A sheet
  // drawing raises EXLSException.
  TXPGChoiceList& UserShapeAnchors() const;
  TDrawingRelSizeAnchors RelSizeAnchors() const { return TDrawingRelSizeAnchors(UserShapeAnchors()); }

  // The sheet drawing holds at least one anchor, or content kept as read
  // among its anchors (alternate content); user shapes do not count.
  bool HasData() const override;
  // Frees every anchor; their pictures' uses go back to the store.
  void ClearWsDr() override;
  // A sheet drawing: the declaration and xdr:wsDr with the namespaces of
  // the drawing and of DrawingML; each picture is put into the package by
  // the store, related from the package's current drawing part. User
  // shapes: the declaration and c:userShapes (also without anchors) with
  // the namespaces of charts, their drawings, DrawingML and relationships;
  // their pictures keep the ids they were read with (WriteUserShapes).
  // AUserShapes other than the document's kind raises EXLSException.
  void SaveToStream(TStream& AStream, bool AUserShapes) override;
  using TXPGDocument::SaveToStream;
  // Saves the user shapes (SaveToStream with AUserShapes true).
  void WriteUserShapes(TStream& AStream);
  // The part of the document's kind into a file, with the same namespaces.
  void SaveToFile(const std::filesystem::path& AFileName);

  void FollowEdit(const TSheetEdit& AEdit) override;

  // Hands AVisit every relationship id that the drawing's elements carry
  // (the user shapes' too), in document order: those of the modelled
  // elements (blips, hyperlinks of
  // shapes and of text runs, sounds, chart references, content parts) and
  // every r: attribute inside XML kept as read (graphic data other than
  // charts, such as SmartArt's dgm:relIds; alternate content; extension
  // lists). AVisit may change the id in place: the element is written with
  // the new one. An empty id is NOT visited.
  //
  // AVisit may also empty the id, to say that its relationship will not be
  // written; then, since no element is written with an id whose
  // relationship was not written:
  // - an optional reference loses it: a hyperlink is kept with an empty
  //   r:id (the form files give a hyperlink that runs an action), a blip
  //   without r:link; a blip emptied of r:embed shows no picture any more
  //   (its use goes back to the store);
  // - a required one takes its holder with it: a sound goes from its
  //   hyperlink; a chart reference, a content part, or any id inside XML
  //   kept as read within a drawn object (graphic data, alternate content,
  //   extension lists), takes the drawn object that holds it (the anchor
  //   goes when that object is the anchor's, the member when it is a
  //   group's);
  // - in alternate content kept outside drawn objects (around an anchor's
  //   object, between anchors) the branch (mc:Choice, mc:Fallback) that
  //   holds it goes; a block left without a choice stands for its
  //   fallback's element when that is one element. In other XML kept
  //   outside drawn objects the attribute goes.
  // Answers the number of drawn objects taken out and blocks of alternate
  // content changed.
  int32_t VisitRelationshipIds(const TDrawingRelIdVisitor& AVisit);

  // The graphic data of every graphic frame that holds a chart reference
  // (c:chart), in document order, members of groups too (not those inside
  // XML kept as read, which are kept with it).
  std::vector<TCT_GraphicalObjectData*> ChartHolders() const;

  // What DropRelationshipIds took out.
  struct TDropped {
    int32_t Ids = 0;      // ids emptied
    int32_t Objects = 0;  // drawn objects taken out and blocks of alternate content changed with them
  };
  // Empties every id (as VisitRelationshipIds hands them) whose
  // relationship AKeep says is not there, with what cannot stand without
  // it: the reader and the writer keep no element whose id leads nowhere.
  TDropped DropRelationshipIds(const std::function<bool(std::u16string_view AId, TDrawingRelIdKind AKind)>& AKeep);

  // The parts the user shapes were read with a relationship to (pictures,
  // hyperlinks, ...), kept as read under the ids the shapes name them by,
  // for the writer to relate them again from the user-shapes part; empty
  // for a sheet drawing (whose kept parts the workbook keeps with the
  // sheet) and for new user shapes.
  TXLSSavedFileDataList& RelatedParts() { return FRelatedParts; }
  const TXLSSavedFileDataList& RelatedParts() const { return FRelatedParts; }

private:
  void DeclareNamespaces();

  const bool FUserShapes;
  TXLSSavedFileDataList FRelatedParts;
};

}  // namespace xls::drawingml

namespace xls {
using drawingml::TXPGDocXLSXDrawing;
}  // namespace xls
