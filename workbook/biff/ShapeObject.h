#pragma once
// The object behind a drawing shape whose BIFF8 records go beyond Escher:
// the OBJ record's sub-records and, for text-bearing objects, the TXO
// record with its text and formatting runs; for an embedded chart, the
// chart substream. A shape of a sheet drawing holds at most one.

#include <cstdint>
#include <memory>

#include "workbook/biff/BIFFEscher.h"
#include "workbook/biff/EscherRecords.h"

namespace xls {

class TXLSStream;
class TBaseRecordStorage;
class TInternalNames;
class TXc12Fonts;
class TEscherGroup;

// OBJ sub-record ids (ft).
inline constexpr uint16_t kFtEnd = 0x00;
inline constexpr uint16_t kFtMacro = 0x04;
inline constexpr uint16_t kFtCf = 0x07;
inline constexpr uint16_t kFtPioGrbit = 0x08;
inline constexpr uint16_t kFtCbls = 0x0A;
inline constexpr uint16_t kFtRbo = 0x0B;
inline constexpr uint16_t kFtSbs = 0x0C;
inline constexpr uint16_t kFtNts = 0x0D;
inline constexpr uint16_t kFtSbsFmla = 0x0E;
inline constexpr uint16_t kFtRboData = 0x11;
inline constexpr uint16_t kFtCblsData = 0x12;
inline constexpr uint16_t kFtLbsData = 0x13;
inline constexpr uint16_t kFtCblsFmla = 0x14;
inline constexpr uint16_t kFtCmo = 0x15;

// OBJ object types (ftCmo ot) the drawing reader tells apart.
inline constexpr uint16_t kObjLine = 1;
inline constexpr uint16_t kObjRectangle = 2;
inline constexpr uint16_t kObjOval = 3;
inline constexpr uint16_t kObjChart = 5;
inline constexpr uint16_t kObjText = 6;
inline constexpr uint16_t kObjButton = 7;
inline constexpr uint16_t kObjPicture = 8;
inline constexpr uint16_t kObjCheckBox = 11;
inline constexpr uint16_t kObjOptionButton = 12;
inline constexpr uint16_t kObjLabel = 14;
inline constexpr uint16_t kObjScrollBar = 17;
inline constexpr uint16_t kObjListBox = 18;
inline constexpr uint16_t kObjGroupBox = 19;
inline constexpr uint16_t kObjDropDown = 20;
inline constexpr uint16_t kObjNote = 25;
inline constexpr uint16_t kObjShape = 30;

// What the objects of a drawing share: the defined names (control macros),
// the style sheet's fonts (notes, charts) and the drawing group (charts).
struct TShapeObjectContext {
  TInternalNames* InternalNames = nullptr;
  TXc12Fonts* Fonts = nullptr;
  TEscherGroup* DrawingGroup = nullptr;
};

class TShapeOutsideMso {
public:
  TShapeOutsideMso(uint16_t AObjId, TMSOShapeType AShapeType) : FObjId(AObjId), FShapeType(AShapeType) {}
  virtual ~TShapeOutsideMso() = default;
  TShapeOutsideMso(const TShapeOutsideMso&) = delete;
  TShapeOutsideMso& operator=(const TShapeOutsideMso&) = delete;

  virtual void Assign(TShapeOutsideMso& ADest) const = 0;
  // Reads what follows the shape's OBJ record (TXO and text, or a chart
  // substream); the stream stands after the OBJ record.
  virtual void Read(TXLSStream& AStream) = 0;
  // Writes what Read and ParseOBJ consumed: the OBJ record first when the
  // object owns its OBJ data.
  virtual void Write(TXLSStream& AStream) = 0;
  // Takes the object's data from the OBJ sub-records (id = ft, length = cb).
  // True: the object owns the OBJ data from now on and the shape empties its
  // storage.
  virtual bool ParseOBJ(TBaseRecordStorage& AOBJ) { (void)AOBJ; return false; }
  // Text objects carry a ClientTextbox record in their shape container.
  virtual bool IsText() const { return false; }

  bool OwnsObjData() const { return FOwnsObjData; }
  uint16_t ObjId() const { return FObjId; }
  void SetObjId(uint16_t AValue) { FObjId = AValue; }
  uint16_t ObjOptions() const { return FOptions; }
  TMSOShapeType ShapeType() const { return FShapeType; }

protected:
  bool FOwnsObjData = false;
  uint16_t FObjId = 0;
  uint16_t FOptions = 0;  // ftCmo grbit
  TMSOShapeType FShapeType = mstUnknown;
};

// The object a shape read from a file gets for its OBJ type AObjType (and
// whether the shape has a text id); nullptr when the OBJ stays with the
// shape as raw sub-records.
std::unique_ptr<TShapeOutsideMso> CreateShapeObject(uint16_t AObjType, bool AHasTxId, uint16_t AObjId,
                                                    const TShapeObjectContext& AContext);

}  // namespace xls
