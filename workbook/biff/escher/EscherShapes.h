#pragma once
// The shapes of a sheet drawing: one Escher shape container each (FSP, the
// property tables, an anchor, ClientData) with the OBJ sub-records BIFF8
// puts after it and, where the object is modelled, its object interface.
// Groups own their children.
//
// A shape remembers the order in which its records were read, so that a
// shape written back keeps that order; a shape whose records no longer
// match what was read (a property table added, a new shape) is written in
// the usual order FSP, FOPT, tertiary FOPT, other records, anchor,
// ClientData.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/escher/BIFFEscher.h"
#include "workbook/biff/escher/EscherRecords.h"
#include "workbook/biff/escher/ShapeObject.h"

namespace xls {

class TXLSStream;
class TEscherDrawing;

// Escher record types of a sheet drawing.
inline constexpr uint16_t kFbtDgContainer = 0xF002;
inline constexpr uint16_t kFbtSpgrContainer = 0xF003;
inline constexpr uint16_t kFbtSpContainer = 0xF004;
inline constexpr uint16_t kFbtSolverContainer = 0xF005;
inline constexpr uint16_t kFbtDg = 0xF008;
inline constexpr uint16_t kFbtSpgr = 0xF009;
inline constexpr uint16_t kFbtSp = 0xF00A;
inline constexpr uint16_t kFbtOPT = 0xF00B;
inline constexpr uint16_t kFbtClientTextbox = 0xF00D;
inline constexpr uint16_t kFbtChildAnchor = 0xF00F;
inline constexpr uint16_t kFbtClientAnchor = 0xF010;
inline constexpr uint16_t kFbtClientData = 0xF011;
inline constexpr uint16_t kFbtRegroupItems = 0xF118;
inline constexpr uint16_t kFbtTertiaryOPT = 0xF122;

// FSP flags.
inline constexpr uint32_t kSpGroup = 0x0001;
inline constexpr uint32_t kSpChild = 0x0002;
inline constexpr uint32_t kSpPatriarch = 0x0004;
inline constexpr uint32_t kSpFlipH = 0x0040;
inline constexpr uint32_t kSpFlipV = 0x0080;
inline constexpr uint32_t kSpHaveAnchor = 0x0200;
inline constexpr uint32_t kSpHaveSpt = 0x0800;

// Escher shape types (FSP instance) the engine creates or tells apart.
inline constexpr int32_t kSptRectangle = 1;
inline constexpr int32_t kSptEllipse = 3;
inline constexpr int32_t kSptRightArrow = 13;
inline constexpr int32_t kSptLine = 20;
inline constexpr int32_t kSptPictureFrame = 75;
inline constexpr int32_t kSptSun = 183;
inline constexpr int32_t kSptHostControl = 201;
inline constexpr int32_t kSptTextBox = 202;

// The ClientAnchor record: the cell anchor of a shape, nine u16 values.
class TMSOObjCLIENTANCHOR {
public:
  static constexpr int32_t kBodySize = 18;

  // The 18-byte body; the record header was read by the caller.
  void Read(TXLSStream& AStream);
  void LoadFromBytes(std::span<const uint8_t> ABody);
  // Header and body.
  void Write(TXLSStream& AStream) const;
  void AppendTo(std::vector<uint8_t>& ABuffer) const;
  void Assign(TMSOObjCLIENTANCHOR& ADest) const { ADest = *this; }

  uint32_t Options() const { return FOptions; }
  void SetOptions(uint32_t AValue) { FOptions = AValue; }
  uint32_t Col1() const { return FCol1; }
  void SetCol1(uint32_t AValue) { FCol1 = AValue; }
  uint32_t Col1Offset() const { return FCol1Offset; }
  void SetCol1Offset(uint32_t AValue) { FCol1Offset = AValue; }
  uint32_t Row1() const { return FRow1; }
  void SetRow1(uint32_t AValue) { FRow1 = AValue; }
  uint32_t Row1Offset() const { return FRow1Offset; }
  void SetRow1Offset(uint32_t AValue) { FRow1Offset = AValue; }
  uint32_t Col2() const { return FCol2; }
  void SetCol2(uint32_t AValue) { FCol2 = AValue; }
  uint32_t Col2Offset() const { return FCol2Offset; }
  void SetCol2Offset(uint32_t AValue) { FCol2Offset = AValue; }
  uint32_t Row2() const { return FRow2; }
  void SetRow2(uint32_t AValue) { FRow2 = AValue; }
  uint32_t Row2Offset() const { return FRow2Offset; }
  void SetRow2Offset(uint32_t AValue) { FRow2Offset = AValue; }

  bool operator==(const TMSOObjCLIENTANCHOR&) const = default;

private:
  uint32_t FOptions = 0;
  uint32_t FCol1 = 0;
  uint32_t FCol1Offset = 0;
  uint32_t FRow1 = 0;
  uint32_t FRow1Offset = 0;
  uint32_t FCol2 = 0;
  uint32_t FCol2Offset = 0;
  uint32_t FRow2 = 0;
  uint32_t FRow2Offset = 0;
};

// The records of a shape container, in the order they are written.
enum class TShapeRecord : uint8_t {
  Spgr,
  Sp,
  OPT,
  TertiaryOPT,
  Unknown,  // the next record of the shape's unknown list
  ClientAnchor,
  ChildAnchor,
  ClientData,
  ClientTextbox
};

class TMSOShape {
public:
  explicit TMSOShape(TEscherDrawing* ADrawing) : FDrawing(ADrawing) {}
  virtual ~TMSOShape();
  TMSOShape(const TMSOShape&) = delete;
  TMSOShape& operator=(const TMSOShape&) = delete;

  // Bytes of the shape's Escher records (a group: with its children).
  virtual int32_t Size() const;
  // The shape's Escher records go into ARecord, the MSODRAWING body being
  // built (the drawing's own records before the first shape); the record
  // is written when the OBJ record is due, and ARecord left empty.
  virtual void WriteToStream(TXLSStream& AStream, std::vector<uint8_t>& ARecord) const;
  // Copies the shape into ADest (shape id 0; see the drawing's copy
  // operations). ADest must belong to a drawing.
  virtual void Assign(TMSOShape& ADest) const;

  virtual bool IsGroup() const { return false; }
  virtual TMSOObjCLIENTANCHOR* ClientAnchor() { return nullptr; }
  const TMSOObjCLIENTANCHOR* ClientAnchor() const { return const_cast<TMSOShape*>(this)->ClientAnchor(); }
  virtual TMSORecCHILDANCHOR* ChildAnchor() { return nullptr; }
  const TMSORecCHILDANCHOR* ChildAnchor() const { return const_cast<TMSOShape*>(this)->ChildAnchor(); }

  TEscherDrawing* Drawing() const { return FDrawing; }
  uint32_t SpId() const { return FSpId; }
  void SetSpId(uint32_t AValue) { FSpId = AValue; }
  int32_t ShapeType() const { return FShapeType; }
  // The OBJ object type of a line, rectangle or oval follows the shape type.
  void SetShapeType(int32_t AValue);
  uint32_t Options() const { return FOptions; }
  void SetOptions(uint32_t AValue) { FOptions = AValue; }
  TOPT& OPT() { return FOPT; }
  const TOPT& OPT() const { return FOPT; }
  TOPT& TertiaryOPT() { return FFOPT; }
  const TOPT& TertiaryOPT() const { return FFOPT; }
  TBaseRecordStorage& OBJ() { return FOBJ; }
  const TBaseRecordStorage& OBJ() const { return FOBJ; }
  // Records of the shape container the engine does not model; nullptr
  // when there are none.
  TMSORecords* Unknown() const { return FUnknown.get(); }
  TMSORecords& AddUnknown();
  TShapeOutsideMso* ExShape() const { return FInterface.get(); }
  TShapeOutsideMso* ShpInterface() const { return FInterface.get(); }
  void SetInterface(std::unique_ptr<TShapeOutsideMso> AValue) { FInterface = std::move(AValue); }
  bool HasTextInterface() const { return FInterface && FInterface->IsText(); }
  // The OBJ object type and id of the first sub-record (ftCmo), or of the
  // object when it writes the OBJ record itself; -1 when there is none.
  int32_t ObjType() const;
  int32_t ObjId() const;
  // Sets the object id in the ftCmo sub-record and in the interface.
  void SetObjId(uint16_t AValue);

  bool FlipHorizontal() const { return (FOptions & kSpFlipH) != 0; }
  void SetFlipHorizontal(bool AValue);
  bool FlipVertical() const { return (FOptions & kSpFlipV) != 0; }
  void SetFlipVertical(bool AValue);
  void MakeMacro();
  // The shape container's records up to ClientData (for a group, its
  // SpgrContainer header first), appended to ARecord.
  void AppendOwnRecords(std::vector<uint8_t>& ARecord) const;

  // Reading: the shape's records in file order, and the ClientTextbox of a
  // shape whose text is kept raw (no text interface) with the TXO and
  // CONTINUE records that followed it.
  std::vector<TShapeRecord>& RecordOrder() { return FRecordOrder; }
  void SetClientTextbox(const TMSOHeader& AHeader, std::vector<uint8_t> ABody);
  TBaseRecordStorage& TextRecords() { return FTextRecords; }
  bool HasClientData() const { return FHasClientData; }
  void SetHasClientData(bool AValue) { FHasClientData = AValue; }
  bool HasOPTRecord() const { return FHasOPT; }
  void SetHasOPTRecord(bool AValue) { FHasOPT = AValue; }
  bool HasTertiaryOPTRecord() const { return FHasTertiaryOPT; }
  void SetHasTertiaryOPTRecord(bool AValue) { FHasTertiaryOPT = AValue; }
  bool HasAnchorRecord() const { return FHasAnchor; }
  void SetHasAnchorRecord(bool AValue) { FHasAnchor = AValue; }
  bool HasRawText() const { return FHasClientTextbox; }
  // The BIFF record the shape's drawing data starts in: MSODRAWING, or a
  // CONTINUE where the file continued the drawing after an OBJ that way.
  uint16_t DrawingRecordId() const { return FDrawingRecordId; }
  void SetDrawingRecordId(uint16_t AValue) { FDrawingRecordId = AValue; }

protected:
  // The object type of the ftCmo sub-record the shape keeps; -1 without one.
  int32_t CmoObjType() const;
  // The records of the shape container in the order they are written.
  std::vector<TShapeRecord> WritePlan() const;
  int32_t RecordSize(TShapeRecord ARecord) const;
  // Bytes of the shape's own container (group: SpgrContainer header and
  // the group's SpContainer, without the children).
  int32_t OwnSize() const;
  // The shape container's records up to ClientData into ARecord, that
  // record, then the OBJ and what the object writes after it.
  void WriteOwn(TXLSStream& AStream, std::vector<uint8_t>& ARecord) const;
  void WriteRecord(TShapeRecord ARecord, size_t AUnknownIndex, std::vector<uint8_t>& ABuffer) const;
  void WriteObject(TXLSStream& AStream) const;
  // The base part of Assign.
  void AssignShape(TMSOShape& ADest) const;

  TEscherDrawing* FDrawing;
  uint32_t FSpId = 0;
  int32_t FShapeType = 0;
  uint32_t FOptions = 0;
  TOPT FOPT;
  TOPT FFOPT;
  std::unique_ptr<TMSORecords> FUnknown;
  TBaseRecordStorage FOBJ;
  std::unique_ptr<TShapeOutsideMso> FInterface;
  std::vector<TShapeRecord> FRecordOrder;
  bool FHasClientData = true;
  bool FHasOPT = true;
  bool FHasTertiaryOPT = false;
  bool FHasAnchor = true;
  bool FHasClientTextbox = false;
  uint16_t FDrawingRecordId = 0x00EC;
  TMSOHeader FClientTextboxHeader;
  std::vector<uint8_t> FClientTextbox;
  TBaseRecordStorage FTextRecords;
};

class TShapeClientAnchor : public TMSOShape {
public:
  using TMSOShape::TMSOShape;
  TMSOObjCLIENTANCHOR* ClientAnchor() override { return &FAnchor; }
  TMSOObjCLIENTANCHOR& Anchor() { return FAnchor; }
  const TMSOObjCLIENTANCHOR& Anchor() const { return FAnchor; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool AValue) { FVisible = AValue; }
  void Assign(TMSOShape& ADest) const override;

private:
  bool FVisible = true;
  TMSOObjCLIENTANCHOR FAnchor;
};

class TShapeChildAnchor : public TMSOShape {
public:
  using TMSOShape::TMSOShape;
  TMSORecCHILDANCHOR* ChildAnchor() override { return &FCHILDANCHOR; }
  void Assign(TMSOShape& ADest) const override;

private:
  TMSORecCHILDANCHOR FCHILDANCHOR;
};

class TShapeGroup : public TMSOShape {
public:
  using TMSOShape::TMSOShape;
  ~TShapeGroup() override;

  bool IsGroup() const override { return true; }
  int32_t Size() const override;
  // The group's own records (SpgrContainer header, its shape container).
  int32_t PrivateSize() const { return OwnSize(); }
  void WriteToStream(TXLSStream& AStream, std::vector<uint8_t>& ARecord) const override;
  void Assign(TMSOShape& ADest) const override;

  TMSORecSPGR& SPGR() { return FSPGR; }
  const TMSORecSPGR& SPGR() const { return FSPGR; }
  int32_t Count() const { return static_cast<int32_t>(FList.size()); }
  TMSOShape& Items(int32_t AIndex) const { return *FList.at(static_cast<size_t>(AIndex)); }
  TMSOShape* Add(std::unique_ptr<TMSOShape> AShape);
  void Delete(int32_t AIndex);
  // The first child with the shape id; nothing when there is none.
  void DeleteBySpId(uint32_t ASpId);
  int32_t IndexOfSpId(uint32_t ASpId) const;
  void Clear();

private:
  TMSORecSPGR FSPGR;
  std::vector<std::unique_ptr<TMSOShape>> FList;
};

class TShapeGroupClientAnchor : public TShapeGroup {
public:
  using TShapeGroup::TShapeGroup;
  TMSOObjCLIENTANCHOR* ClientAnchor() override { return &FAnchor; }
  TMSOObjCLIENTANCHOR& Anchor() { return FAnchor; }
  void Assign(TMSOShape& ADest) const override;

private:
  TMSOObjCLIENTANCHOR FAnchor;
};

class TShapeGroupChildAnchor : public TShapeGroup {
public:
  using TShapeGroup::TShapeGroup;
  TMSORecCHILDANCHOR* ChildAnchor() override { return &FCHILDANCHOR; }
  void Assign(TMSOShape& ADest) const override;

private:
  TMSORecCHILDANCHOR FCHILDANCHOR;
};

// A new shape of the same class as ASource, for ADrawing; nullptr for a
// class that cannot be copied.
std::unique_ptr<TMSOShape> NewShapeLike(const TMSOShape& ASource, TEscherDrawing* ADrawing);

// Appends an 8-byte Escher header.
void AppendMSOHeader(std::vector<uint8_t>& ABuffer, uint16_t AVersion, uint16_t AInstance, uint16_t AFBT,
                     uint32_t ALength);

}  // namespace xls
