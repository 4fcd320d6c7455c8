/*
 * Reads and writes chart formatting straight in the bodies of the bound records, with byte offsets
 * as the only link between a property and its data. AssignRecord on a container unbinds its
 * sub-objects and then walks the children to bind them again, so it has to run before any property
 * is used. Setters that touch several fields check the later fields first, so that a short record
 * is refused before anything is changed. The frame and legend switches also insert or remove child
 * records, and they keep the sub-object's binding in step with the tree.
 */
#include "workbook/biff/chart/ChartFormats.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/ScopeGuard.h"
#include "workbook/biff/BIFFPalette.h"
#include "workbook/biff/chart/ChartGelFrame.h"
#include "workbook/biff/chart/ChartRecordFields.h"

namespace xls {

namespace {

// Built on first use and shared by all objects without a palette of their own; the static lives
// on, so the returned reference stays valid.
const TXc12Palette& DefaultPalette() {
  static const TXc12Palette palette;
  return palette;
}

}  // namespace

// ---- TRecordObject ---------------------------------------------------------------------------

const TXc12Palette& TRecordObject::Palette() const { return FPalette ? *FPalette : DefaultPalette(); }

TChartRecord& TRecordObject::CheckedRecord() const {
  if (!FRecord) throw EXLSException("Property has no data.");
  return *FRecord;
}

// Throws before any pointer is formed when the object is unbound or the body too short. Several
// setters call it only for that check and ignore the result.
uint8_t* TRecordObject::Field(size_t AAt, size_t AWidth) const {
  TChartRecord& r = CheckedRecord();
  CheckChartField(r, AAt, AWidth);
  return r.Data().data() + AAt;
}

uint8_t TRecordObject::GetByte(size_t AAt) const { return ChartByte(CheckedRecord(), AAt); }
uint16_t TRecordObject::GetWord(size_t AAt) const { return ChartWord(CheckedRecord(), AAt); }
uint32_t TRecordObject::GetLong(size_t AAt) const { return static_cast<uint32_t>(ChartLong(CheckedRecord(), AAt)); }
double TRecordObject::GetDouble(size_t AAt) const { return ChartDouble(CheckedRecord(), AAt); }
void TRecordObject::SetByte(size_t AAt, uint8_t AValue) { SetChartByte(CheckedRecord(), AAt, AValue); }
void TRecordObject::SetWord(size_t AAt, uint16_t AValue) { SetChartWord(CheckedRecord(), AAt, AValue); }
void TRecordObject::SetLong(size_t AAt, uint32_t AValue) {
  SetChartLong(CheckedRecord(), AAt, static_cast<int32_t>(AValue));
}
void TRecordObject::SetDouble(size_t AAt, double AValue) { SetChartDouble(CheckedRecord(), AAt, AValue); }

// Reads the word, changes one bit and writes it back, so the other 15 flags survive. ABit 5 gives
// the mask 0x0020.
void TRecordObject::SetBit(size_t AAt, int ABit, bool AValue) {
  const uint16_t mask = static_cast<uint16_t>(1u << ABit);
  const uint16_t flags = GetWord(AAt);
  SetWord(AAt, static_cast<uint16_t>(AValue ? flags | mask : flags & ~mask));
}

TXc12IndexColor TRecordObject::GetColor(size_t AIndexAt) const {
  return static_cast<TXc12IndexColor>(CapColorIndex(GetWord(AIndexAt)));
}

void TRecordObject::SetColor(size_t AIndexAt, size_t ARGBAt, TXc12IndexColor AValue) {
  // Both fields are checked before either is written.
  Field(AIndexAt, 2);
  // The RGB field takes four bytes, of which the mask below leaves the top one 0.
  Field(ARGBAt, 4);
  SetWord(AIndexAt, AValue);
  SetLong(ARGBAt, PaletteColor(Palette(), AValue) & 0xFFFFFF);
}

// Both bounds are allowed values. The 64-bit parameters let callers pass an int32_t before it is
// narrowed to a word.
void TRecordObject::CheckRange(int64_t AValue, int64_t ALow, int64_t AHigh, const char* AMessage) {
  if (AValue < ALow || AValue > AHigh) throw EXLSException(AMessage);
}

// Listed ids may come in any order and may repeat. With children POS, TEXT, FRAME and the ids POS
// and TEXT the result is 2; if the child at AFrom is not listed, it is AFrom itself.
int32_t PositionAfter(const TChartRecord& ARecord, std::initializer_list<uint16_t> AIds, int32_t AFrom) {
  int32_t at = AFrom;
  while (at < ARecord.Count()) {
    const uint16_t id = ARecord.GetItems(at).RecId();
    bool listed = false;
    for (uint16_t each : AIds) listed |= each == id;
    if (!listed) break;
    ++at;
  }
  return at;
}

// ---- Formats ---------------------------------------------------------------------------------

void TMarkerFormat::SetMarkerStyle(TChartMarkerStyle AValue) {
  // Checks the flag word before the style is written, so a body that ends between the two is not
  // left half changed.
  Field(10, 2);
  SetWord(8, AValue);
  SetWord(10, 0);
}

// The check of bytes 24 to 27 covers the flags and the index, and with them the RGB field at 4.
// The mask clears bits 0 and 5: flags of 0x00B1 become 0x0090. The base class name is needed
// because this method hides the SetColor with three parameters.
void TChartText::SetColor(TXc12IndexColor AValue) {
  Field(24, 4);
  TRecordObject::SetColor(26, 4, AValue);
  SetWord(24, static_cast<uint16_t>(GetWord(24) & ~0x0021));
}

// Searches from the back, so the first match is the last FONTX; a record without children skips
// the loop and gives nullptr.
TXc12Font* TChartText::Font() const {
  TChartRecord& r = CheckedRecord();
  for (int32_t i = r.Count() - 1; i >= 0; --i)
    if (r.GetItems(i).RecId() == kRecFONTX) return r.GetItems(i).Font();
  return nullptr;
}

void TTickFormat::SetLabelColor(TXc12IndexColor AValue) {
  Field(24, 4);
  SetColor(26, 4, AValue);
  SetBit(24, 0, AValue == xcAutomatic);
}

void TTickFormat::SetTextRotation(uint16_t AValue) {
  // Bytes 24 to 29 hold both the flags and the rotation, so one check covers the two writes. A
  // rotation of 0 sets bit 5 again.
  Field(24, 6);
  SetWord(28, AValue);
  SetBit(24, 5, AValue == 0);
}

void TCatSerAxisScaling::SetPositive(size_t AAt, int32_t AValue) {
  CheckedRecord();
  // Tested before the cast, since 65536 would otherwise be stored as 0.
  CheckRange(AValue, 1, 0xFFFF, "Value out of range");
  SetWord(AAt, static_cast<uint16_t>(AValue));
}

void TCatSerAxisScaling::SetOptions(TCatSerAxisScalingOptions AValue) {
  // Only bits 0 to 2 are replaced: flags 0x0009 with csasoReverseCategories give 0x08 | 0x04 =
  // 0x000C.
  SetWord(6, static_cast<uint16_t>((GetWord(6) & ~0x07) | (AValue.Bits() & 0x07)));
}

void TValueAxisScaling::SetValue(int AIndex, double AValue) {
  CheckedRecord();
  if (!std::isfinite(AValue)) throw EXLSException("Value out of range");
  // The flag word lies behind all five doubles, so this check also proves that the value fits.
  // Index 4, for example, writes bytes 32 to 39 and clears bit 4.
  Field(40, 2);
  SetDouble(8 * static_cast<size_t>(AIndex), AValue);
  SetBit(40, AIndex, false);
}

void TValueAxisScaling::SetOptions(TValueAxisScalingOptions AValue) {
  SetWord(40, static_cast<uint16_t>((GetWord(40) & ~0xFF) | (AValue.Bits() & 0xFF)));
}

void TChart3D::SetRotation(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, 0, 360, "Invalid value");
  SetWord(0, static_cast<uint16_t>(AValue));
}

void TChart3D::SetElevation(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, -90, 90, "Invalid value");
  // The inner cast keeps the sign in two's complement: -90 is stored as 0xFFA6, and Elevation
  // casts it back.
  SetWord(2, static_cast<uint16_t>(static_cast<int16_t>(AValue)));
}

void TChart3D::SetDistance(int32_t AValue) {
  CheckedRecord();
  CheckRange(AValue, 0, 100, "Invalid value");
  SetWord(4, static_cast<uint16_t>(AValue));
}

// Options 0..2 are the flag bits 0..2, option 3 (2-D walls) bit 5.
TChart3DOptions TChart3D::Options() const {
  // Shifting right by 2 moves bit 5 to bit 3: flags 0x25 give 0x05 | 0x08 = 0x0D, the options 0, 2
  // and 3.
  const uint16_t flags = GetWord(12);
  return TChart3DOptions::FromBits((flags & 0x07) | ((flags >> 2) & 0x08));
}

void TChart3D::SetOptions(TChart3DOptions AValue) {
  const uint64_t bits = AValue.Bits();
  const uint16_t set = static_cast<uint16_t>((bits & 0x07) | ((bits & 0x08) << 2));
  // The mask 0x27 covers bits 0, 1, 2 and 5, so bits 3 and 4 and the higher ones keep their
  // values.
  SetWord(12, static_cast<uint16_t>((GetWord(12) & ~0x27) | set));
}

// ---- Frames and legends ----------------------------------------------------------------------

TPaintFrame::TPaintFrame() : FFillEffects(std::make_unique<TGelFrame>()) {}

// Defined here because the unique_ptr needs the complete TGelFrame to delete it, and the header
// only declares that class.
TPaintFrame::~TPaintFrame() = default;

// A null record ends the loop at once and leaves everything unbound. A FRAME without children is
// accepted, unlike a DATAFORMAT in TDataPoint.
void TPaintFrame::AssignRecord(TChartRecord* ARecord) {
  FRecord = ARecord;
  FLineFormat.AssignRecord(nullptr);
  FAreaFormat.AssignRecord(nullptr);
  FFillEffects->AssignRecord(nullptr);
  for (int32_t i = 0; ARecord && i < ARecord->Count(); ++i) {
    TChartRecord& child = ARecord->GetItems(i);
    switch (child.RecId()) {
      case kRecLINEFORMAT: BindFirst(FLineFormat, child); break;
      case kRecAREAFORMAT: BindFirst(FAreaFormat, child); break;
      case kRecGELFRAME: BindFirst(*FFillEffects, child); break;
      default: break;
    }
  }
}

void TPaintFrame::SetPalette(const TXc12Palette* APalette) {
  FPalette = APalette;
  FLineFormat.SetPalette(APalette);
  FAreaFormat.SetPalette(APalette);
  FFillEffects->SetPalette(APalette);
}

bool TPaintFrame::HasFillEffects() const { return FFillEffects->Valid(); }

void TPaintFrame::SetHasFillEffects(bool AValue) {
  TChartRecord& r = CheckedRecord();
  if (AValue == HasFillEffects()) return;
  if (AValue) {
    const int32_t at = PositionAfter(r, {kRecLINEFORMAT, kRecAREAFORMAT});
    TChartRecord& gel = r.InsertRecord(at, kRecGELFRAME, 0, true);
    // If AssignDefault throws, the new GELFRAME is taken out again, so HasFillEffects and the tree
    // still agree. The object is unbound first so that it does not keep pointing at a removed
    // record.
    auto undo = OnScopeFailure([&] {
      FFillEffects->AssignRecord(nullptr);
      r.RemoveRecord(kRecGELFRAME);
    });
    FFillEffects->AssignDefault(gel);
  } else {
    // The first GELFRAME is the one bound.
    FFillEffects->AssignRecord(nullptr);
    r.RemoveRecord(kRecGELFRAME);
  }
}

// The arrays are complete bodies, and their sizes set the sizes of the inserted records. The
// colour indexes 77 and 78 in them are above 64, so the colour getters report 64. Bit 0 of the
// flags, 9 in the line and 1 in the area, makes both formats automatic.
TChartRecord& TPaintFrame::AddDefaultFrame(TChartRecord& AOwner, int32_t AIndex) {
  static constexpr uint8_t kFrame[] = {0, 0, 3, 0};
  static constexpr uint8_t kLine[] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 9, 0, 77, 0};
  static constexpr uint8_t kArea[] = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 1, 0, 78, 0, 78, 0};
  TChartRecord& frame = AOwner.InsertRecord(AIndex, kRecFRAME, sizeof kFrame, false);
  std::memcpy(frame.Data().data(), kFrame, sizeof kFrame);
  std::memcpy(frame.InsertRecord(-1, kRecLINEFORMAT, sizeof kLine, false).Data().data(), kLine, sizeof kLine);
  std::memcpy(frame.InsertRecord(-1, kRecAREAFORMAT, sizeof kArea, false).Data().data(), kArea, sizeof kArea);
  return frame;
}

void TChartLegend::AssignRecord(TChartRecord* ARecord) {
  FRecord = ARecord;
  FFrame.AssignRecord(nullptr);
  if (!ARecord) return;
  // A negative position means there is no FRAME; the frame object then stays unbound and HasFrame
  // is false.
  const int32_t at = ARecord->FindRecord(kRecFRAME);
  if (at >= 0) FFrame.AssignRecord(&ARecord->GetItems(at));
}

void TChartLegend::SetPalette(const TXc12Palette* APalette) {
  FPalette = APalette;
  FFrame.SetPalette(APalette);
}

void TChartLegend::SetHasFrame(bool AValue) {
  TChartRecord& r = CheckedRecord();
  if (AValue == HasFrame()) return;
  if (AValue) {
    // A legend holds its position and its text before its frame.
    FFrame.AssignRecord(&TPaintFrame::AddDefaultFrame(r, PositionAfter(r, {kRecPOS, kRecTEXT})));
  } else {
    // Unbound before the removal, so that the frame and its sub-objects hold no pointer into the
    // removed record.
    FFrame.AssignRecord(nullptr);
    r.RemoveRecord(kRecFRAME);
  }
}

// ---- Axes ------------------------------------------------------------------------------------

void TChartAxis::AssignRecord(TChartRecord* ARecord) {
  FRecord = ARecord;
  FTick.AssignRecord(nullptr);
  // The null call reaches the derived class and clears its scaling before the children are
  // scanned. BindFirst is not used here, so among several TICK or scaling children the last one
  // stays bound.
  AssignScaling(nullptr);
  for (int32_t i = 0; ARecord && i < ARecord->Count(); ++i) {
    TChartRecord& child = ARecord->GetItems(i);
    if (child.RecId() == kRecTICK)
      FTick.AssignRecord(&child);
    else
      AssignScaling(&child);
  }
}

void TChartAxis::SetPalette(const TXc12Palette* APalette) {
  FPalette = APalette;
  FTick.SetPalette(APalette);
}

// Receives every child of the axis except TICK, so other ids have to be ignored; passing them on
// would bind the scaling to the wrong record. Null is let through to unbind.
void TCategoryAxis::AssignScaling(TChartRecord* ARecord) {
  if (!ARecord || ARecord->RecId() == kRecCATSERRANGE) FScaling.AssignRecord(ARecord);
}

void TValueAxis::AssignScaling(TChartRecord* ARecord) {
  if (!ARecord || ARecord->RecId() == kRecVALUERANGE) FScaling.AssignRecord(ARecord);
}

}  // namespace xls
