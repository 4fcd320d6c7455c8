#pragma once
// The object behind a drawing shape whose BIFF8 records go beyond Escher:
// the OBJ record's sub-records and, for text-bearing objects, the TXO
// record with its text and formatting runs; for an embedded chart, the
// chart substream. A shape of a sheet drawing holds at most one.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "workbook/biff/escher/BIFFEscher.h"
#include "workbook/biff/escher/EscherRecords.h"

namespace xls {

class TXLSStream;
class TBaseRecordStorage;
struct TRecordData;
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
  // The OBJ object type the object writes when it owns the OBJ data; -1
  // for an object that leaves the OBJ sub-records to its shape.
  virtual int32_t ObjType() const { return -1; }
  uint16_t ObjId() const { return FObjId; }
  void SetObjId(uint16_t AValue) { FObjId = AValue; }
  uint16_t ObjOptions() const { return FOptions; }
  TMSOShapeType ShapeType() const { return FShapeType; }

protected:
  // Takes object id, grbit and the reserved bytes from an ftCmo body
  // (EEscherError when it is shorter than 6 bytes).
  void ReadCmo(std::span<const uint8_t> ABody);
  // An ftCmo sub-record of object type AObjType with FObjId, FOptions and
  // the reserved bytes as read (zeros for a new object).
  void WriteCmo(TXLSStream& AStream, uint16_t AObjType) const;
  // Walks OBJ sub-records: ftCmo goes to ReadCmo, ftEnd is passed over,
  // every other one to ATake, which answers whether it knows it; one it
  // does not raises EEscherError with AUnknownFormat ("... %.4X ...", ft).
  void ParseSubRecs(const TBaseRecordStorage& AOBJ, const char* AUnknownFormat,
                    const std::function<bool(const TRecordData&)>& ATake);
  // Bytes WriteCmo writes, header included.
  int32_t CmoSize() const { return 10 + static_cast<int32_t>(FCmoReserved.size()); }

  bool FOwnsObjData = false;
  uint16_t FObjId = 0;
  uint16_t FOptions = 0;  // ftCmo grbit
  TMSOShapeType FShapeType = mstUnknown;
  // The ftCmo bytes after id and grbit as read (12 in files): files carry
  // data there that a rewrite keeps.
  std::vector<uint8_t> FCmoReserved = std::vector<uint8_t>(12, 0);
};

// The cb of an ftLbsData header. The field carries no length (the data runs
// to the end of the OBJ record); files hold this value there.
inline constexpr uint16_t kLbsDataCb = 0x1FEE;

// Bytes a sub-record takes with its header: 0 when ABody is empty.
inline int32_t SubRecSize(const std::vector<uint8_t>& ABody) {
  return ABody.empty() ? 0 : static_cast<int32_t>(ABody.size()) + 4;
}
// Writes header (ft, cb) and body when ABody is not empty.
void WriteSubRec(TXLSStream& AStream, uint16_t AFt, const std::vector<uint8_t>& ABody);

// EEscherError with AFormat ("... %.4X ...") filled with AFt.
[[noreturn]] void RaiseUnknownSubRec(const char* AFormat, uint16_t AFt);

// Little-endian words inside sub-record bodies; reading beyond the bytes
// raises EEscherError.
uint16_t ObjWord(std::span<const uint8_t> ABytes, size_t AOffset);
void SetObjWord(std::vector<uint8_t>& ABytes, size_t AOffset, uint16_t AValue);

// The object a shape read from a file gets for its OBJ type AObjType (and
// whether the shape has a text id); nullptr when the OBJ stays with the
// shape as raw sub-records.
//
// The OBJ storage handed to ParseOBJ holds one entry per sub-record (id ft,
// the body). The ftLbsData entry holds everything after its 4-byte header
// up to the end of the record (its cb is no length); entries after it did
// not come from the file and are ignored.
std::unique_ptr<TShapeOutsideMso> CreateShapeObject(uint16_t AObjType, bool AHasTxId, uint16_t AObjId,
                                                    const TShapeObjectContext& AContext);

}  // namespace xls
