/*
 * Turns the sub-records of a drawing object's OBJ record into fields and back, and picks the class
 * that stands behind a shape. CreateShapeObject maps the OBJ type to an object; ParseSubRecs then
 * walks the stored sub-records, keeps the common ftCmo part itself and hands the others to the
 * caller's callback. WriteCmo puts the common part back through WriteSubRec. Malformed or unknown
 * data ends in EEscherError.
 */
#include "workbook/biff/escher/ShapeObject.h"

#include <cstdio>

#include "platform/LittleEndian.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/biff/escher/ShapeObjectControls.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls {

uint16_t ObjWord(std::span<const uint8_t> ABytes, size_t AOffset) {
  if (AOffset + 2 > ABytes.size()) throw EEscherError("OBJ data shorter than its fields");
  return LoadLE16(ABytes.data() + AOffset);
}

void SetObjWord(std::vector<uint8_t>& ABytes, size_t AOffset, uint16_t AValue) {
  if (AOffset + 2 > ABytes.size()) throw EEscherError("OBJ data shorter than its fields");
  StoreLE16(ABytes.data() + AOffset, AValue);
}

// An empty body leaves out the header as well, in step with SubRecSize, which counts 0 bytes for
// it.
void WriteSubRec(TXLSStream& AStream, uint16_t AFt, const std::vector<uint8_t>& ABody) {
  if (ABody.empty()) return;
  AStream.WWord(AFt);
  AStream.WWord(static_cast<uint16_t>(ABody.size()));
  AStream.Write(ABody.data(), static_cast<int32_t>(ABody.size()));
}

void RaiseUnknownSubRec(const char* AFormat, uint16_t AFt) {
  char text[64];
  std::snprintf(text, sizeof(text), AFormat, static_cast<unsigned>(AFt));
  throw EEscherError(text);
}

void TShapeOutsideMso::ParseSubRecs(const TBaseRecordStorage& AOBJ, const char* AUnknownFormat,
                                    const std::function<bool(const TRecordData&)>& ATake) {
  // An ftEnd entry is skipped but does not stop the walk, so entries behind it still reach ATake.
  for (int32_t i = 0; i < AOBJ.Count(); ++i) {
    const TRecordData& sub = *AOBJ[i];
    if (sub.RecId == kFtCmo)
      ReadCmo(sub.Data);
    else if (sub.RecId != kFtEnd && !ATake(sub))
      RaiseUnknownSubRec(AUnknownFormat, sub.RecId);
  }
}

void TShapeOutsideMso::ReadCmo(std::span<const uint8_t> ABody) {
  if (ABody.size() < 6) throw EEscherError("ftCmo shorter than 6 bytes");
  // The word at offset 0, the object type, is not kept: WriteCmo gets it from its caller. An
  // 18-byte body leaves 18 - 6 = 12 reserved bytes.
  FObjId = ObjWord(ABody, 2);
  FOptions = ObjWord(ABody, 4);
  FCmoReserved.assign(ABody.begin() + 6, ABody.end());
}

void TShapeOutsideMso::WriteCmo(TXLSStream& AStream, uint16_t AObjType) const {
  // CmoSize must match this layout: 4 header bytes, three words and the reserved bytes, so 10 + 12
  // = 22 by default.
  std::vector<uint8_t> body;
  AppendLE16(body, AObjType);
  AppendLE16(body, FObjId);
  AppendLE16(body, FOptions);
  body.insert(body.end(), FCmoReserved.begin(), FCmoReserved.end());
  WriteSubRec(AStream, kFtCmo, body);
}

std::unique_ptr<TShapeOutsideMso> CreateShapeObject(uint16_t AObjType, bool AHasTxId, uint16_t AObjId,
                                                    const TShapeObjectContext& AContext) {
  switch (AObjType) {
    case kObjChart:
      return std::make_unique<TShapeOutsideMsoChart>(AObjId, AContext.DrawingGroup, AContext.Fonts);
    case kObjText:
      if (!AHasTxId) return nullptr;
      return std::make_unique<TShapeOutsideMsoBaseText>(AObjId, mstTextBox);
    case kObjButton:
      return std::make_unique<TShapeControlButton>(AObjId, AContext.InternalNames);
    case kObjCheckBox:
      return std::make_unique<TShapeControlCheckBox>(AObjId, AContext.InternalNames);
    case kObjOptionButton:
      return std::make_unique<TShapeControlRadioButton>(AObjId, AContext.InternalNames);
    case kObjScrollBar:
      return std::make_unique<TShapeControlScrollBar>(AObjId);
    case kObjListBox:
      return std::make_unique<TShapeControlListBox>(AObjId);
    case kObjDropDown:
      return std::make_unique<TShapeControlComboBox>(AObjId);
    case kObjNote:
      return std::make_unique<TShapeOutsideMsoNote>(AObjId);
    default:
      break;
  }
  // Types without a class of their own become text objects only with a text id: type 14 then gets
  // mstCtrlLabel, type 2 stays mstUnknown.
  if (!AHasTxId) return nullptr;
  TMSOShapeType type = mstUnknown;
  if (AObjType == kObjLabel) type = mstCtrlLabel;
  if (AObjType == kObjGroupBox) type = mstCtrlGroupBox;
  if (AObjType == kObjShape) type = mstTextShape;
  return std::make_unique<TShapeOutsideMsoBaseText>(AObjId, type);
}

}  // namespace xls
