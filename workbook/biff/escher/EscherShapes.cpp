/*
 * Turns shapes and groups into drawing records and copies them from one drawing to another.
 * WritePlan decides which records a shape gets and in what order; sizes, container headers and
 * output all work from that plan. WriteOwn collects a shape's records in a buffer shared with the
 * caller, writes and empties it, then adds the OBJ record and any text kept raw; a group does this
 * for itself and then lets its children follow through the same buffer. Copying starts with
 * AssignShape for the common part, after which the Assign overrides add anchors and children, the
 * latter with new ids.
 */
#include "workbook/biff/escher/EscherShapes.h"

#include <algorithm>
#include <map>

#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherDrawing.h"

namespace xls {

// ALength counts the bytes after the header, not its own 8. Version 2 with instance 20 is stored
// as 2 | 20 << 4 = 0x0142; an instance above 4095 would lose its top bits.
void AppendMSOHeader(std::vector<uint8_t>& ABuffer, uint16_t AVersion, uint16_t AInstance, uint16_t AFBT,
                     uint32_t ALength) {
  AppendLE16(ABuffer, static_cast<uint16_t>((AVersion & 0x000F) | (AInstance << 4)));
  AppendLE16(ABuffer, AFBT);
  AppendLE32(ABuffer, ALength);
}

namespace {

// Four 32-bit values make the 16-byte body that the headers of the Spgr and ChildAnchor records
// announce.
void AppendRect(std::vector<uint8_t>& ABuffer, int32_t AX1, int32_t AY1, int32_t AX2, int32_t AY2) {
  for (int32_t v : {AX1, AY1, AX2, AY2}) AppendLE32(ABuffer, static_cast<uint32_t>(v));
}

// The OBJ type an object stands for; AObjType when its shape's OBJ tells.
int32_t ObjTypeOf(const TShapeOutsideMso& AObject, int32_t AObjType) {
  if (AObjType >= 0) return AObjType;
  switch (AObject.ShapeType()) {
    case mstCtrlLabel: return kObjLabel;
    case mstCtrlButton: return kObjButton;
    case mstCtrlListBox: return kObjListBox;
    case mstCtrlCheckBox: return kObjCheckBox;
    case mstCtrlComboBox: return kObjDropDown;
    case mstCtrlRadioButton: return kObjOptionButton;
    case mstCtrlGroupBox: return kObjGroupBox;
    case mstCtrlScrollBar: return kObjScrollBar;
    case mstTextBox: return kObjText;
    case mstTextShape: return kObjShape;
    case mstNote: return kObjNote;
    case mstChart: return kObjChart;
    // With -1 AssignShape creates no object and raises its error.
    default: return AObject.IsText() ? kObjText : -1;
  }
}

void RequireBIFF8(const TXLSStream& AStream) {
  if (AStream.FileVersion() != xvExcel97) throw EEscherError("Unhandled excel version");
}

}  // namespace

// ---- TMSOObjCLIENTANCHOR -------------------------------------------------------

void TMSOObjCLIENTANCHOR::Read(TXLSStream& AStream) {
  RequireBIFF8(AStream);
  uint8_t body[kBodySize];
  AStream.Read(body, kBodySize);
  LoadFromBytes(body);
}

void TMSOObjCLIENTANCHOR::LoadFromBytes(std::span<const uint8_t> ABody) {
  if (ABody.size() < static_cast<size_t>(kBodySize)) throw EEscherError("ClientAnchor record is too short");
  // The order of the fields in the file. AppendTo lists the same order, so the two must change
  // together. Values are widened to 32 bits here, and AppendTo keeps just the low 16 when writing.
  uint32_t* fields[] = {&FOptions, &FCol1, &FCol1Offset, &FRow1, &FRow1Offset,
                        &FCol2,    &FCol2Offset, &FRow2, &FRow2Offset};
  for (size_t i = 0; i < 9; ++i) *fields[i] = static_cast<uint32_t>(LoadLE16(&ABody[2 * i]));
}

void TMSOObjCLIENTANCHOR::AppendTo(std::vector<uint8_t>& ABuffer) const {
  AppendMSOHeader(ABuffer, 0, 0, kFbtClientAnchor, kBodySize);
  for (uint32_t v : {FOptions, FCol1, FCol1Offset, FRow1, FRow1Offset, FCol2, FCol2Offset, FRow2, FRow2Offset})
    AppendLE16(ABuffer, static_cast<uint16_t>(v));
}

void TMSOObjCLIENTANCHOR::Write(TXLSStream& AStream) const {
  RequireBIFF8(AStream);
  std::vector<uint8_t> b;
  AppendTo(b);
  AStream.Write(b.data(), static_cast<int32_t>(b.size()));
}

// ---- TMSOShape -----------------------------------------------------------------------

TMSOShape::~TMSOShape() = default;

// The list is made on first use; a null FUnknown means that the shape has no unknown records.
TMSORecords& TMSOShape::AddUnknown() {
  if (!FUnknown) FUnknown = std::make_unique<TMSORecords>();
  return *FUnknown;
}

// Keeps the text box record raw. WriteOwn writes it back only when the shape has no text
// interface.
void TMSOShape::SetClientTextbox(const TMSOHeader& AHeader, std::vector<uint8_t> ABody) {
  FHasClientTextbox = true;
  FClientTextboxHeader = AHeader;
  FClientTextbox = std::move(ABody);
}

// Keeps the object type in the OBJ data in step with the shape type. Without a leading ftCmo entry
// only the shape type changes, and a shape type not listed leaves the object type as it was.
void TMSOShape::SetShapeType(int32_t AValue) {
  FShapeType = AValue;
  if (CmoObjType() < 0) return;
  uint16_t ot = 0;
  switch (AValue) {
    case kSptRectangle: ot = kObjRectangle; break;
    case kSptEllipse: ot = kObjOval; break;
    case kSptRightArrow:
    case kSptLine: ot = kObjLine; break;
    default: return;
  }
  auto& data = FOBJ.Items(0)->Data;
  StoreLE16(&data[0], static_cast<uint16_t>(ot));
}

// Also serves as the test for a usable ftCmo entry: bytes 0-1 are the object type and bytes 2-3
// the object id, so callers may touch all four once the result is not negative.
int32_t TMSOShape::CmoObjType() const {
  if (FOBJ.Count() == 0) return -1;
  const auto* rec = FOBJ.Items(0);
  if (rec->RecId != kFtCmo || rec->Data.size() < 4) return -1;
  return rec->Data[0] | (rec->Data[1] << 8);
}

// The shape's own OBJ data comes first; the interface is asked only when it owns the OBJ data.
int32_t TMSOShape::ObjType() const {
  const int32_t ot = CmoObjType();
  if (ot >= 0 || !FInterface || !FInterface->OwnsObjData()) return ot;
  return FInterface->ObjType();
}

int32_t TMSOShape::ObjId() const {
  if (CmoObjType() >= 0) {
    const auto& data = FOBJ.Items(0)->Data;
    return LoadLE16(&data[2]);
  }
  return FInterface ? FInterface->ObjId() : -1;
}

// Sets the id in both places: ObjId looks at the ftCmo entry first, while an interface that owns
// its OBJ data writes that itself.
void TMSOShape::SetObjId(uint16_t AValue) {
  if (CmoObjType() >= 0) {
    auto& data = FOBJ.Items(0)->Data;
    StoreLE16(&data[2], AValue);
  }
  if (FInterface) FInterface->SetObjId(AValue);
}

void TMSOShape::SetFlipHorizontal(bool AValue) {
  FOptions = AValue ? FOptions | kSpFlipH : FOptions & ~kSpFlipH;
}

void TMSOShape::SetFlipVertical(bool AValue) {
  FOptions = AValue ? FOptions | kSpFlipV : FOptions & ~kSpFlipV;
}

void TMSOShape::MakeMacro() {
  // Updates a property that is there and adds one that is not, so a second call makes no
  // duplicates.
  const auto set = [this](uint16_t AId, int32_t AValue) {
    if (FOPT.Find(AId) >= 0)
      FOPT.UpdateValue(AId, AValue);
    else
      FOPT.AddValue(AId, AValue);
  };
  set(0x01BF, 0x00010001);
  set(0x03BF, 0x00080008);
  // Properties just added are not in the announced count until this call.
  FOPT.SetItemCount();
}

namespace {

// Where a record stands in a shape container written anew.
int32_t Rank(TShapeRecord ARecord) {
  switch (ARecord) {
    case TShapeRecord::Spgr: return 0;
    case TShapeRecord::Sp: return 1;
    case TShapeRecord::OPT: return 2;
    case TShapeRecord::TertiaryOPT: return 3;
    case TShapeRecord::Unknown: return 4;
    // Both anchors share a rank because WritePlan lists at most one of them.
    case TShapeRecord::ClientAnchor:
    case TShapeRecord::ChildAnchor: return 5;
    case TShapeRecord::ClientData: return 6;
    case TShapeRecord::ClientTextbox: return 7;
  }
  return 8;
}

}  // namespace

// Builds the usual order first, then fits it to the order read. The FHas flags keep a record that
// was read even if it is empty, while the counts bring in a table that has gained properties
// since.
std::vector<TShapeRecord> TMSOShape::WritePlan() const {
  std::vector<TShapeRecord> plan;
  if (IsGroup()) plan.push_back(TShapeRecord::Spgr);
  plan.push_back(TShapeRecord::Sp);
  if (FHasOPT || FOPT.Count() > 0) plan.push_back(TShapeRecord::OPT);
  if (FHasTertiaryOPT || FFOPT.Count() > 0) plan.push_back(TShapeRecord::TertiaryOPT);
  // One plan entry for each unknown record, so that each can keep its own place in the order.
  if (FUnknown) plan.insert(plan.end(), static_cast<size_t>(FUnknown->Count()), TShapeRecord::Unknown);
  if (FHasAnchor) {
    if (ClientAnchor())
      plan.push_back(TShapeRecord::ClientAnchor);
    else if (ChildAnchor())
      plan.push_back(TShapeRecord::ChildAnchor);
  }
  if (FHasClientData || FOBJ.Count() > 0 || FInterface) plan.push_back(TShapeRecord::ClientData);
  if (HasTextInterface() || FHasClientTextbox) plan.push_back(TShapeRecord::ClientTextbox);
  // A shape with no order from a file is written in the usual one.
  if (FRecordOrder.empty()) return plan;

  // The order as read, less what is no longer written, with what is new
  // put where it usually stands: a record read again keeps its meaning
  // (an unknown record before the FSP stays there).
  std::map<TShapeRecord, int32_t> wanted;
  for (TShapeRecord r : plan) ++wanted[r];
  std::vector<TShapeRecord> order;
  // Each match uses up one wanted record, so an entry whose record is gone drops out and a kind is
  // not listed more often than it will be written.
  for (TShapeRecord r : FRecordOrder)
    if (wanted[r] > 0) {
      --wanted[r];
      order.push_back(r);
    }
  for (TShapeRecord r : plan) {
    if (wanted[r] == 0) continue;
    --wanted[r];
    // Goes before the first known record of higher rank, or at the end. Unknown records are passed
    // over: with Unknown, Sp, ClientAnchor read and a new OPT, the result is Unknown, Sp, OPT,
    // ClientAnchor. Stopping at the unknown record would put OPT ahead of Sp.
    auto at = std::find_if(order.begin(), order.end(), [r](TShapeRecord e) {
      return Rank(e) > Rank(r) && (e != TShapeRecord::Unknown || r == TShapeRecord::Unknown);
    });
    order.insert(at, r);
  }
  // Only the text box record may follow ClientData: it travels after the
  // OBJ record.
  const auto data = std::find(order.begin(), order.end(), TShapeRecord::ClientData);
  // Sp, ClientData, ClientAnchor becomes Sp, ClientAnchor, ClientData. The ClientData header then
  // ends the drawing record, and the OBJ record can follow it directly.
  if (data != order.end() &&
      std::any_of(data + 1, order.end(), [](TShapeRecord r) { return r != TShapeRecord::ClientTextbox; })) {
    // Must be noted before the erase, which takes out both kinds.
    const bool textbox = std::find(order.begin(), order.end(), TShapeRecord::ClientTextbox) != order.end();
    std::erase_if(order, [](TShapeRecord r) {
      return r == TShapeRecord::ClientData || r == TShapeRecord::ClientTextbox;
    });
    order.push_back(TShapeRecord::ClientData);
    if (textbox) order.push_back(TShapeRecord::ClientTextbox);
  }
  return order;
}

// Sizes include the 8-byte header, such as 8 + 16 = 24 for Spgr. They must agree with what
// WriteRecord appends, or the container lengths go wrong.
int32_t TMSOShape::RecordSize(TShapeRecord ARecord) const {
  switch (ARecord) {
    case TShapeRecord::Spgr: return 24;
    case TShapeRecord::Sp: return 16;
    case TShapeRecord::OPT: return 8 + FOPT.Size();
    case TShapeRecord::TertiaryOPT: return 8 + FFOPT.Size();
    case TShapeRecord::Unknown: return 0;  // counted as a whole in OwnSize
    case TShapeRecord::ClientAnchor: return 8 + TMSOObjCLIENTANCHOR::kBodySize;
    case TShapeRecord::ChildAnchor: return 24;
    // The header alone: the object's data goes into a separate OBJ record and is not part of the
    // Escher length.
    case TShapeRecord::ClientData: return 8;
    case TShapeRecord::ClientTextbox:
      return HasTextInterface() ? 8 : 8 + static_cast<int32_t>(FClientTextbox.size());
  }
  return 0;
}

int32_t TMSOShape::OwnSize() const {
  // Starts with the container headers: one for a shape, two for a group. A shape with Sp,
  // ChildAnchor and ClientData takes 8 + 16 + 24 + 8 = 56 bytes.
  int64_t size = IsGroup() ? 16 : 8;
  for (TShapeRecord r : WritePlan()) size += RecordSize(r);
  if (FUnknown)
    for (int32_t i = 0; i < FUnknown->Count(); ++i) size += 8 + static_cast<int64_t>(FUnknown->Items(i).Body.size());
  if (size > INT32_MAX) throw EEscherError("Shape is too large to be written");
  return static_cast<int32_t>(size);
}

// Enough for a single shape; TShapeGroup adds its children.
int32_t TMSOShape::Size() const { return OwnSize(); }

void TMSOShape::WriteRecord(TShapeRecord ARecord, size_t AUnknownIndex, std::vector<uint8_t>& ABuffer) const {
  switch (ARecord) {
    case TShapeRecord::Spgr: {
      // The plan holds Spgr only when IsGroup is true, so this cast relies on IsGroup being true
      // for TShapeGroup objects alone.
      const auto& spgr = static_cast<const TShapeGroup*>(this)->SPGR();
      AppendMSOHeader(ABuffer, 1, 0, kFbtSpgr, 16);
      AppendRect(ABuffer, spgr.X1, spgr.Y1, spgr.X2, spgr.Y2);
      break;
    }
    case TShapeRecord::Sp:
      // The shape type has no field in the body; it travels as the record's instance.
      AppendMSOHeader(ABuffer, 2, static_cast<uint16_t>(FShapeType), kFbtSp, 8);
      AppendLE32(ABuffer, FSpId);
      AppendLE32(ABuffer, FOptions);
      break;
    case TShapeRecord::OPT:
    case TShapeRecord::TertiaryOPT: {
      const auto opt = (ARecord == TShapeRecord::OPT ? FOPT : FFOPT).WriteToBuffer(true);
      const size_t at = ABuffer.size();
      ABuffer.insert(ABuffer.end(), opt.begin(), opt.end());
      if (ARecord == TShapeRecord::TertiaryOPT) {
        // WriteToBuffer puts the main table's record type into bytes 2-3 of the header; here they
        // are replaced, counted from where this table starts in the buffer.
        StoreLE16(&ABuffer[at + 2], kFbtTertiaryOPT);
      }
      break;
    }
    case TShapeRecord::Unknown: {
      const auto& item = FUnknown->Items(static_cast<int32_t>(AUnknownIndex));
      // Version and instance are copied as one value, but the length comes from the bytes held,
      // not from the header read.
      AppendLE16(ABuffer, item.Header.VerInst);
      AppendLE16(ABuffer, item.Header.FBT);
      AppendLE32(ABuffer, static_cast<uint32_t>(item.Body.size()));
      ABuffer.insert(ABuffer.end(), item.Body.begin(), item.Body.end());
      break;
    }
    case TShapeRecord::ClientAnchor: ClientAnchor()->AppendTo(ABuffer); break;
    case TShapeRecord::ChildAnchor: {
      const auto* a = ChildAnchor();
      AppendMSOHeader(ABuffer, 0, 0, kFbtChildAnchor, 16);
      AppendRect(ABuffer, a->X1, a->Y1, a->X2, a->Y2);
      break;
    }
    case TShapeRecord::ClientData: AppendMSOHeader(ABuffer, 0, 0, kFbtClientData, 0); break;
    case TShapeRecord::ClientTextbox:
      AppendLE16(ABuffer, FClientTextboxHeader.VerInst);
      AppendLE16(ABuffer, FClientTextboxHeader.FBT);
      AppendLE32(ABuffer, static_cast<uint32_t>(FClientTextbox.size()));
      ABuffer.insert(ABuffer.end(), FClientTextbox.begin(), FClientTextbox.end());
      break;
  }
}

// An interface that owns its OBJ data writes everything itself. Otherwise the entries kept in FOBJ
// form the OBJ record, and the interface, if there is one, writes its part after it.
void TMSOShape::WriteObject(TXLSStream& AStream) const {
  if (FInterface && FInterface->OwnsObjData()) {
    FInterface->Write(AStream);
    return;
  }
  // List data runs to the end of the record, its own ftEnd included: the
  // end entry kept after it is not written again.
  int32_t count = FOBJ.Count();
  // With ftCmo, ftLbsData, ftEnd the match at index 1 cuts the count to 2. The last entry needs no
  // look, as a cut behind it would change nothing.
  for (int32_t i = 0; i + 1 < count; ++i)
    if (FOBJ.Items(i)->RecId == kFtLbsData) count = i + 1;
  int64_t size = 0;
  // Each entry has 4 bytes of type and length before its data. The sum is checked before it is
  // narrowed to the 16-bit record length.
  for (int32_t i = 0; i < count; ++i) size += 4 + FOBJ.Items(i)->Length;
  if (size > kMaxRecordSize97) throw EEscherError("OBJ record is too large");
  AStream.WriteHeader(kRecOBJ, static_cast<uint16_t>(size));
  for (int32_t i = 0; i < count; ++i) FOBJ.WriteRec(i, AStream);
  if (FInterface) FInterface->Write(AStream);
}

void TMSOShape::AppendOwnRecords(std::vector<uint8_t>& ARecord) const {
  // The outer length spans the whole group with its children, the inner one just the group's own
  // records; neither counts its own header. For the 56-byte shape above, the container announces
  // 48.
  if (IsGroup()) AppendMSOHeader(ARecord, 0xF, 0, kFbtSpgrContainer, static_cast<uint32_t>(Size() - 8));
  AppendMSOHeader(ARecord, 0xF, 0, kFbtSpContainer, static_cast<uint32_t>(OwnSize() - (IsGroup() ? 16 : 8)));
  size_t unknown = 0;
  for (TShapeRecord r : WritePlan()) {
    // The container length still includes this record, because the container runs on past the OBJ
    // record.
    if (r == TShapeRecord::ClientTextbox) continue;  // after the OBJ record
    WriteRecord(r, unknown, ARecord);
    // Counts the unknown entries passed, so that the n-th one in the plan writes the n-th record
    // of the list.
    if (r == TShapeRecord::Unknown) ++unknown;
  }
}

// The buffer must be empty again on return: the next shape takes a filled one as the sign that it
// comes first in the drawing.
void TMSOShape::WriteOwn(TXLSStream& AStream, std::vector<uint8_t>& ARecord) const {
  const auto plan = WritePlan();
  // The first shape shares the drawing's own MSODRAWING record.
  const bool first = !ARecord.empty();
  AppendOwnRecords(ARecord);
  AStream.WriteCONTINUE(first ? kRecMSODRAWING : FDrawingRecordId, ARecord.data(), static_cast<int32_t>(ARecord.size()));
  ARecord.clear();
  // Has to come straight after the drawing record, whose last header is ClientData.
  if (std::find(plan.begin(), plan.end(), TShapeRecord::ClientData) != plan.end()) WriteObject(AStream);
  if (!HasTextInterface() && std::find(plan.begin(), plan.end(), TShapeRecord::ClientTextbox) != plan.end()) {
    // A text kept raw: its ClientTextbox record, then TXO and CONTINUE as read.
    WriteRecord(TShapeRecord::ClientTextbox, 0, ARecord);
    AStream.WriteCONTINUE(kRecMSODRAWING, ARecord.data(), static_cast<int32_t>(ARecord.size()));
    ARecord.clear();
    FTextRecords.WriteAllRecs(AStream);
  }
}

void TMSOShape::WriteToStream(TXLSStream& AStream, std::vector<uint8_t>& ARecord) const { WriteOwn(AStream, ARecord); }

// Replaces the destination's content with the part common to all shapes. The shape id is set to 0
// and must be given anew by the caller; an object id in the OBJ data comes along unchanged.
void TMSOShape::AssignShape(TMSOShape& ADest) const {
  ADest.FSpId = 0;
  ADest.FShapeType = FShapeType;
  ADest.FOptions = FOptions;
  ADest.FOPT.Clear();
  FOPT.Assign(ADest.FOPT);
  ADest.FFOPT.Clear();
  FFOPT.Assign(ADest.FFOPT);
  ADest.FUnknown.reset();
  if (FUnknown) FUnknown->Assign(ADest.AddUnknown());
  ADest.FOBJ.Clear();
  FOBJ.Assign(ADest.FOBJ);
  ADest.FRecordOrder = FRecordOrder;
  ADest.FHasClientData = FHasClientData;
  ADest.FHasOPT = FHasOPT;
  ADest.FHasTertiaryOPT = FHasTertiaryOPT;
  ADest.FHasAnchor = FHasAnchor;
  ADest.FHasClientTextbox = FHasClientTextbox;
  ADest.FClientTextboxHeader = FClientTextboxHeader;
  ADest.FClientTextbox = FClientTextbox;
  // The copy goes out under the usual record id, whatever id the source shape had.
  ADest.FDrawingRecordId = kRecMSODRAWING;
  ADest.FTextRecords.Clear();
  FTextRecords.Assign(ADest.FTextRecords);
  if (!FInterface) {
    ADest.FInterface.reset();
    return;
  }
  const TShapeObjectContext context = ADest.FDrawing ? ADest.FDrawing->ObjectContext() : TShapeObjectContext{};
  if (FInterface->ShapeType() == mstChart) {
    // A chart object already in the destination is kept and assigned to; a new one is made only
    // when there is none or it is of another kind.
    if (!ADest.FInterface || ADest.FInterface->ShapeType() != mstChart)
      ADest.FInterface = CreateShapeObject(kObjChart, false, 0, context);
  } else {
    // An object of the same kind as the source's (a control stays a
    // control, with its own OBJ data).
    const int32_t ot = ObjTypeOf(*FInterface, ObjType());
    ADest.FInterface = ot < 0 ? nullptr : CreateShapeObject(static_cast<uint16_t>(ot), true, 0, context);
  }
  if (!ADest.FInterface) throw EEscherError("Can not assign this interface");
  FInterface->Assign(*ADest.FInterface);
  // The id copied with the properties is the source's, so the copy takes a new one from its own
  // drawing. A destination without a drawing keeps the copied id.
  if (ADest.FDrawing && ADest.FOPT.Find(kOptTxId) >= 0) ADest.FOPT.UpdateValue(kOptTxId, ADest.FDrawing->NewTextId());
}

void TMSOShape::Assign(TMSOShape& ADest) const { AssignShape(ADest); }

// ---- Anchored shapes ---------------------------------------------------------------------

void TShapeClientAnchor::Assign(TMSOShape& ADest) const {
  AssignShape(ADest);
  // A destination of another anchor kind still gets the common part; the anchor is then left out.
  if (auto* anchor = ADest.ClientAnchor()) FAnchor.Assign(*anchor);
}

void TShapeChildAnchor::Assign(TMSOShape& ADest) const {
  AssignShape(ADest);
  if (auto* anchor = ADest.ChildAnchor()) *anchor = FCHILDANCHOR;
}

// ---- Groups ----------------------------------------------------------------------------

TShapeGroup::~TShapeGroup() = default;

// Nested groups add up through their own Size. The sum is kept in 64 bits so that a total too
// large raises an error and does not wrap into a container length.
int32_t TShapeGroup::Size() const {
  int64_t size = OwnSize();
  for (const auto& child : FList) size += child->Size();
  if (size > INT32_MAX) throw EEscherError("Shape is too large to be written");
  return static_cast<int32_t>(size);
}

void TShapeGroup::WriteToStream(TXLSStream& AStream, std::vector<uint8_t>& ARecord) const {
  // The group's own records come first, as they hold the header that encloses the children. They
  // also leave the buffer empty, so each child starts a record of its own.
  WriteOwn(AStream, ARecord);
  for (const auto& child : FList) child->WriteToStream(AStream, ARecord);
}

// Takes ownership. The pointer returned stays good while the list grows, since each shape has its
// own allocation, and ends with Delete or Clear.
TMSOShape* TShapeGroup::Add(std::unique_ptr<TMSOShape> AShape) {
  FList.push_back(std::move(AShape));
  return FList.back().get();
}

void TShapeGroup::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FList.erase(FList.begin() + AIndex);
}

// Looks at direct children only; shapes inside a nested group are not found.
int32_t TShapeGroup::IndexOfSpId(uint32_t ASpId) const {
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i]->SpId() == ASpId) return static_cast<int32_t>(i);
  return -1;
}

// An id that is not in the list is ignored.
void TShapeGroup::DeleteBySpId(uint32_t ASpId) {
  const int32_t i = IndexOfSpId(ASpId);
  if (i >= 0) Delete(i);
}

void TShapeGroup::Clear() { FList.clear(); }

// A deep copy, nested groups included. An exception part way leaves the destination with the
// children copied so far.
void TShapeGroup::Assign(TMSOShape& ADest) const {
  auto* dest = dynamic_cast<TShapeGroup*>(&ADest);
  if (!dest) throw EEscherError("Dont know how to Copy this shape");
  AssignShape(ADest);
  dest->FSPGR = FSPGR;
  dest->Clear();
  for (const auto& child : FList) {
    // Children take their place from the group, so one anchored to the sheet is refused.
    if (child->ClientAnchor()) throw EEscherError("ClientAnchor in ShapeGroup");
    // The copy must know its drawing before Assign runs, because AssignShape takes the object
    // context and the new text id from it.
    auto copy = NewShapeLike(*child, dest->Drawing());
    if (!copy) throw EEscherError("Dont know how to Copy this shape");
    child->Assign(*copy);
    if (auto* drawing = dest->Drawing()) {
      // Must follow Assign, which resets the shape id to 0.
      copy->SetSpId(drawing->NextSpId());
      // Object ids are unique within a sheet, children included.
      if (copy->ObjId() >= 0) copy->SetObjId(drawing->NextObjId());
    }
    dest->Add(std::move(copy));
  }
}

void TShapeGroupClientAnchor::Assign(TMSOShape& ADest) const {
  TShapeGroup::Assign(ADest);
  if (auto* anchor = ADest.ClientAnchor()) FAnchor.Assign(*anchor);
}

void TShapeGroupChildAnchor::Assign(TMSOShape& ADest) const {
  TShapeGroup::Assign(ADest);
  if (auto* anchor = ADest.ChildAnchor()) *anchor = FCHILDANCHOR;
}

// Makes an empty shape of the same class for Assign to fill. The null returned for a class not
// listed here becomes an error in TShapeGroup::Assign.
std::unique_ptr<TMSOShape> NewShapeLike(const TMSOShape& ASource, TEscherDrawing* ADrawing) {
  if (dynamic_cast<const TShapeGroupClientAnchor*>(&ASource))
    return std::make_unique<TShapeGroupClientAnchor>(ADrawing);
  if (dynamic_cast<const TShapeGroupChildAnchor*>(&ASource)) return std::make_unique<TShapeGroupChildAnchor>(ADrawing);
  if (dynamic_cast<const TShapeClientAnchor*>(&ASource)) return std::make_unique<TShapeClientAnchor>(ADrawing);
  if (dynamic_cast<const TShapeChildAnchor*>(&ASource)) return std::make_unique<TShapeChildAnchor>(ADrawing);
  return nullptr;
}

}  // namespace xls
