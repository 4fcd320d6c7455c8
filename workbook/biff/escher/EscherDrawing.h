#pragma once
// The Escher drawing of one sheet (or chart sheet): its shapes as a tree
// under the patriarch group, read from the MSODRAWING records and the OBJ,
// TXO and chart records BIFF8 interleaves with them, and written back in
// the same interleaving with the sheet's NOTE records. New shapes get their
// ids from the workbook's drawing group, which the drawing registers with.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/EscherRecords.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/biff/escher/ShapeObject.h"

namespace xls {

class TXLSStream;
struct TBIFFHeader;
class TInternalNames;
class TXc12Fonts;
class TEscherDrawingReader;
class TShapeOutsideMsoNote;

class TEscherDrawing : public TEscherDrawingLink {
public:
  using TReadShapeEvent = std::function<void(TEscherDrawing&, TMSOShape&)>;

  // Groups nested deeper than this are refused when read.
  static constexpr int32_t kMaxGroupDepth = 64;

  // AParent, AFonts and AInternalNames may be nullptr as long as nothing
  // needs them (a drawing without group can be read and written, but gets
  // no new shapes).
  TEscherDrawing(TEscherGroup* AParent, TXc12Fonts* AFonts, TInternalNames* AInternalNames);
  ~TEscherDrawing() override;
  TEscherDrawing(const TEscherDrawing&) = delete;
  TEscherDrawing& operator=(const TEscherDrawing&) = delete;

  // Frees every shape and unregisters the drawing from the group.
  void Clear();

  // Reads the drawing; the stream stands after AHeader, the header of the
  // sheet's first MSODRAWING record. Any fault raises EEscherError
  // "Error on reading shape #n", ": " and the fault's own message; the
  // shapes read before it stay, and the drawing lets go of the group
  // without removing its clusters (the sheet keeps its drawing records as
  // read).
  void LoadFromStream(TXLSStream& AStream, const TBIFFHeader& AHeader);
  // Writes the MSODRAWING records, the objects' records and the NOTE
  // records of the notes.
  void SaveToStream(TXLSStream& AStream);
  // The data of a NOTE record for the note shape whose object id is AObjId;
  // raises EEscherError "Can not find shape for note #n" when there is none.
  // ARecord, the record's body as read, is written back for as long as the
  // note's data stays the same.
  void SetNoteData(int32_t ACol, int32_t ARow, uint16_t AOptions, uint16_t AObjId, std::u16string_view AAuthor,
                   std::span<const uint8_t> ARecord = {});
  // The NOTE record body this drawing writes for the note (author as UTF-16).
  static std::vector<uint8_t> NoteRecordBody(const TShapeOutsideMsoNote& ANote, uint16_t AObjId);

  // Top-level shapes.
  int32_t ShapeCount() const { return FGroup.Count(); }
  TMSOShape& Shapes(int32_t AIndex) const { return FGroup.Items(AIndex); }
  // Renumbers the blip ids of every shape after a read: a reference p
  // becomes 1 + the position of p - 1 in ABlips (pib 0 stays: no picture).
  void AssignBlipIds(const std::vector<int32_t>& ABlips);
  // Before a write: every picture a picture frame refers to counts at
  // least one reference.
  void SetBlipRefCount();

  // New top-level shapes with their default properties and objects.
  TShapeClientAnchor* AddTextBox();
  TShapeClientAnchor* AddNote();
  TShapeClientAnchor* AddBasic();
  TShapeClientAnchor* AddAutoShape();
  TShapeClientAnchor* AddPicture();
  TShapeClientAnchor* AddChart();
  TShapeClientAnchor* AddListComboBox();
  TShapeClientAnchor* AddListBox();
  TShapeClientAnchor* AddComboBox();
  TShapeClientAnchor* AddComboBoxAutoFilter();
  TShapeClientAnchor* AddButton();
  TShapeClientAnchor* AddCheckBox();
  TShapeClientAnchor* AddRadioButton();
  // Registers the drawing with the group without adding a shape.
  void AddEmpty();

  // Frees the top-level shape with the shape id.
  void DeleteShape(uint32_t ASpId);
  void Copy(int32_t AIndex, int32_t ADestCol, int32_t ADestRow);
  void Copy(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow);
  // Appends the top-level shapes whose position lies in the area to AList.
  void CopyList(std::vector<TMSOShape*>& AList, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Copies of the shapes of AList (of this or another drawing), keeping
  // their anchors.
  void InsertList(const std::vector<TMSOShape*>& AList, int32_t ADestCol, int32_t ADestRow);
  void DeleteList(const std::vector<TMSOShape*>& AList);
  void Move(int32_t AIndex, int32_t ADestCol, int32_t ADestRow);
  void Move(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, int32_t ADestCol, int32_t ADestRow);
  // Shapes stay where they are when their cells are deleted.
  void Delete(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

  // The drawing's part of shape creation: registering, ids.
  void PrepareAdd();
  uint32_t NextSpId();
  uint16_t NextObjId();
  // A text id not used by another shape of the drawing. It follows from the
  // drawing alone (the largest id read or handed out), so that the same
  // edits of the same file save the same bytes.
  int32_t NewTextId();

  // TEscherDrawingLink.
  uint16_t DrawingId() const override { return FDgId; }
  void UsedShapeIds(std::vector<uint32_t>& AIds) const override;

  TShapeGroupClientAnchor& Group() { return FGroup; }
  const TShapeGroupClientAnchor& Group() const { return FGroup; }
  TEscherGroup* EscherGroup() const { return FParent; }
  uint16_t DgId() const { return FDgId; }
  const TMSORecDG& DG() const { return FDG; }
  const std::vector<TMSOFileReGroupItem>& FileReGroupItems() const { return FFileReGroupItems; }
  TMSORecords* SolverContainer() const { return FSolverContainer.get(); }
  TXc12Fonts* Fonts() const { return FFonts; }
  TInternalNames* InternalNames() const { return FInternalNames; }
  TShapeObjectContext ObjectContext() const { return {FInternalNames, FFonts, FParent}; }
  void SetOnReadShape(TReadShapeEvent AValue) { FOnReadShape = std::move(AValue); }
  // The position of a top-level shape for copy and move: a note's cell,
  // else the anchor's first cell. False for a shape without client anchor.
  bool ShapePosition(const TMSOShape& AShape, int32_t& ACol, int32_t& ARow) const;

private:
  friend class TEscherDrawingReader;

  struct TPlacedShape {
    int32_t Index;
    int32_t Col, Row;
  };
  // The top-level shapes whose position lies in the area (bounds included).
  std::vector<TPlacedShape> ShapesInArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  void Unregister() noexcept;
  void Detach() noexcept;
  TShapeClientAnchor* NewShape(int32_t AShapeType, uint32_t ACol1, uint32_t ARow1, uint32_t ACol2, uint32_t ARow2);
  void AddObjCmo(TMSOShape& AShape, uint16_t AObjType, uint16_t AObjId, uint16_t AOptions);
  void MoveShape(TMSOShape& AShape, int32_t ADestCol, int32_t ADestRow);
  TMSOShape* CopyShape(const TMSOShape& ASource);
  // The FDG count of shapes: every shape, the patriarch included.
  uint32_t AllShapeCount() const;

  TEscherGroup* FParent;
  TXc12Fonts* FFonts;
  TInternalNames* FInternalNames;
  TShapeGroupClientAnchor FGroup;
  uint16_t FDgId = 0;
  TMSORecDG FDG;
  // The next shape id to hand out (FDG.CurSpId is the last one, as the
  // file format has it).
  uint32_t FNextSpId = 0;
  std::vector<TMSOFileReGroupItem> FFileReGroupItems;
  std::unique_ptr<TMSORecords> FSolverContainer;
  TReadShapeEvent FOnReadShape;
  int32_t FMaxObjId = 0;
  // The largest text id read or handed out.
  int32_t FMaxTextId = 0;
  // Shapes (patriarch included) when the drawing was read; 0 for a new one.
  uint32_t FReadShapeCount = 0;
  // The notes that got the data of a NOTE record.
  std::set<const TMSOShape*> FNotesSet;
};

}  // namespace xls
