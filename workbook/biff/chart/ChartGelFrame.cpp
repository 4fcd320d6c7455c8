/*
 * Reads, edits and rebuilds the fill of a GELFRAME record, held in memory as an OPT property table
 * plus the bytes that follow it. AssignRecord or AssignDefault must come first, since the other
 * methods work on the state they create. The fill methods edit that table through SetProp and
 * LoadPicture, add or remove the PICF child to suit the fill, and finish with Changed, which
 * carries the edit to the record body. The picture getters read the blip bytes kept as extra data
 * in the table and leave the body alone.
 */
#include "workbook/biff/chart/ChartGelFrame.h"

#include <algorithm>
#include <array>

#include "platform/LittleEndian.h"
#include "workbook/biff/escher/EscherPictures.h"
#include "workbook/biff/escher/EscherShapes.h"

namespace xls {

namespace {

// The colour of a fill property taken from the palette.
constexpr uint32_t kSchemeColor = 0x08000000;
// A blip record header, then its 16-byte identifier and tag byte.
constexpr size_t kBlipPrefix = 25;

// Fill types of the property table.
constexpr int32_t kFillTexture = 2;
constexpr int32_t kFillPicture = 3;

}  // namespace

// The check comes before the dereference because FState is empty while nothing is bound. The
// result is mutable even from const methods, as the state lives behind a shared pointer.
TGelFrame::TState& TGelFrame::State() const {
  CheckedRecord();
  return *FState;
}

void TGelFrame::AssignRecord(TChartRecord* ARecord) {
  if (!ARecord) {
    FRecord = nullptr;
    FState.reset();
    return;
  }
  // A fill changed through an earlier binding is in the body from now on,
  // so that a change through this one keeps it.
  if (auto* update = dynamic_cast<TChartRecordUpdate*>(ARecord)) update->Update();
  const std::vector<uint8_t>& body = ARecord->Data();
  // The size test comes first, both for the two bytes read here and so that body.size() - 8 below
  // can not wrap round.
  if (body.size() < 8 || LoadLE16(&body[2]) != kFbtOPT) throw EXLSException("First MSO record in Gelframe is not OPT");
  const TMSOHeader header = MSOHeaderFromBytes(body);
  if (header.Length > body.size() - 8) throw EEscherError("GELFRAME: the property table runs past the body");
  // Parsed into a fresh state that replaces the old one only at the end, so a table that fails to
  // load leaves the earlier binding in place. With a 100-byte body and a header length of 60, the
  // table takes bytes 8 to 67 and Rest the last 32.
  auto state = std::make_shared<TState>();
  state->Opt.LoadFromBuffer(std::span<const uint8_t>(body).subspan(8, header.Length), MSOInstance(header));
  state->Rest.assign(body.begin() + 8 + static_cast<std::ptrdiff_t>(header.Length), body.end());
  FState = std::move(state);
  FRecord = ARecord;
}

// Builds a whole table with ids in ascending order and an empty Rest. The blip entry is added
// although there is no picture yet, because LoadPicture refuses a table without one.
void TGelFrame::AssignDefault(TChartRecord& ARecord) {
  auto state = std::make_shared<TState>();
  TOPT& opt = state->Opt;
  opt.AddValue(0x0180, 7);
  // The palette flag 0x08000000 plus colour index 9; the back colour below is index 22 (0x16) in
  // the same form.
  opt.AddValue(0x0181, 0x08000009);
  opt.AddValue(0x0182, 0x10000);
  opt.AddValue(0x0183, 0x08000016);
  opt.AddValue(0x0184, 0x10000);
  opt.AddValue(0x0185, 0x100000F4);
  opt.AddExtra(kOptFillBlip, 0, true);
  opt.AddExtra(kOptFillBlipName, 0);
  for (uint16_t id = 0x0188; id <= 0x018B; ++id) opt.AddValue(id, 0);
  opt.AddValue(0x018C, 100);
  for (uint16_t id = 0x018D; id <= 0x0196; ++id) opt.AddValue(id, 0);
  opt.AddExtra(0x0197, 0);
  for (uint16_t id = 0x0198; id <= 0x019B; ++id) opt.AddValue(id, 0);
  opt.AddValue(0x019C, 0x40000003);
  opt.AddValue(0x01BF, 0x001F001C);
  opt.SetItemCount();
  FState = std::move(state);
  FRecord = &ARecord;
  Changed();
}

const TOPT& TGelFrame::OPT() const { return State().Opt; }

// Edits the table only, so the caller must call Changed afterwards. A complex property is refused,
// because its value belongs with extra data that a plain number would no longer match.
// SetItemCount is needed only where an entry is added.
void TGelFrame::SetProp(uint16_t AId, int32_t AValue) {
  TOPT& opt = State().Opt;
  const int32_t at = opt.Find(AId);
  if (at >= 0 && !opt.GetComplex(at)) {
    opt.SetValue(at, AValue);
    return;
  }
  if (at >= 0) throw EEscherError("GELFRAME: fill property is complex");
  opt.AddValue(AId, AValue);
  opt.SetItemCount();
}

void TGelFrame::Changed() {
  TChartRecord& r = CheckedRecord();
  // The closure holds the shared state and not this object, so it still works after the object is
  // rebound or destroyed. It reads the table when it runs: for an update record, edits made
  // between this call and the write are included.
  std::shared_ptr<TState> state = FState;
  auto rebuild = [state](TChartRecord& ARecord) {
    std::vector<uint8_t> body = state->Opt.WriteToBuffer(true);
    body.insert(body.end(), state->Rest.begin(), state->Rest.end());
    ARecord.Data() = std::move(body);
  };
  if (auto* update = dynamic_cast<TChartRecordUpdate*>(&r))
    update->SetUpdateEvent([rebuild](TChartRecordUpdate& ARecord) { rebuild(ARecord); });
  else
    rebuild(r);
}

void TGelFrame::RemovePicF() {
  TChartRecord& r = CheckedRecord();
  r.RemoveRecord(kRecPICF);
}

void TGelFrame::MakePicF() {
  TChartRecord& r = CheckedRecord();
  // An existing PICF keeps its settings, and a second picture fill adds no duplicate.
  if (r.FindRecord(kRecPICF) >= 0) return;
  TChartRecord& picf = r.InsertRecord(-1, kRecPICF, 14, false);
  picf.Data()[0] = 1;
  picf.Data()[5] = 14;
}

void TGelFrame::FillEffectGradient(TXc12IndexColor AColor1, TXc12IndexColor AColor2, TGradientFillStyle AStyle) {
  struct TGradient {
    int32_t FillType;
    int32_t Degrees;
  };
  static constexpr std::array<TGradient, 6> kGradients{
      {{7, 0}, {7, -90}, {7, -135}, {7, -45}, {5, -45}, {6, -45}}};
  // Guards the index into kGradients before anything is changed; styles 0 to 5 pass.
  if (AStyle >= kGradients.size()) throw EXLSException("Value out of range");
  State();
  const TGradient g = kGradients[AStyle];
  RemovePicF();
  SetProp(kOptFillColor, static_cast<int32_t>(AColor1 | kSchemeColor));
  SetProp(kOptFillBackColor, static_cast<int32_t>(AColor2 + kSchemeColor));
  SetProp(kOptFillType, g.FillType);
  // The angle is stored as 16.16 fixed point: style 1 has -90 degrees, which becomes -90 * 65536 =
  // -5898240.
  SetProp(kOptFillAngle, g.Degrees * 65536);
  Changed();
}

// Stores the picture as a blip record in the extra data of the fill's blip property. The fill
// type, the PICF and the call to Changed are left to the caller.
void TGelFrame::LoadPicture(TStream& AStream, TMSOBlipType APictType) {
  TOPT& opt = State().Opt;
  const int32_t at = opt.Find(kOptFillBlip);
  if (at < 0) throw EXLSException("There is no picture");
  uint16_t instance = 0, fbt = 0;
  switch (APictType) {
    case msoblipJPEG: instance = 0x46A0; fbt = 0xF01D; break;
    case msoblipPNG: instance = 0x6E00; fbt = 0xF01E; break;
    case msoblipEMF:
    case msoblipWMF:
    case msoblipPICT:
    case msoblipDIB: throw EXLSException("Picture format not implemented yet");
    default: throw EXLSException("Can not load this picture");
  }
  // Counted from the current position, so bytes already consumed from the stream are not part of
  // the picture.
  const int64_t size = AStream.Size() - AStream.Position();
  if (size < 0 || size > kMaxPicture) throw EXLSException("Picture too large for a fill");
  std::vector<uint8_t> data(kBlipPrefix + static_cast<size_t>(size), 0);
  // The record length leaves out the 8-byte header but counts the identifier and tag (16 + 1). A
  // 1000-byte JPEG gives a length of 1017 and a buffer of 1025 bytes.
  const uint32_t length = static_cast<uint32_t>(size + 17);
  StoreLE16(&data[0], instance);
  StoreLE16(&data[2], fbt);
  StoreLE32(&data[4], length);
  // Read into the local buffer before the table is touched, so a failing stream leaves the old
  // picture in place.
  if (size) AStream.ReadBuffer(data.data() + kBlipPrefix, size);
  opt.UpdateExtra(kOptFillBlip, static_cast<int32_t>(data.size()));
  opt.Extra(at) = std::move(data);
  if (opt.Find(kOptFillBlipName) >= 0)
    opt.UpdateExtra(kOptFillBlipName, 0);
  else {
    opt.AddExtra(kOptFillBlipName, 0);
    opt.SetItemCount();
  }
  SetProp(kOptFillBlipFlags, 2);
}

void TGelFrame::FillEffectPicture(TStream& AStream, TMSOBlipType APictType) {
  LoadPicture(AStream, APictType);
  SetProp(kOptFillType, kFillPicture);
  MakePicF();
  Changed();
}

void TGelFrame::FillEffectPicture(const std::filesystem::path& AFileName) {
  const TMSOBlipType type = BlipTypeFromFileName(AFileName);
  TFileStream stream(AFileName, fmOpenRead);
  FillEffectPicture(stream, type);
}

void TGelFrame::FillEffectTexture(TStream& AStream, TMSOBlipType APictType) {
  LoadPicture(AStream, APictType);
  SetProp(kOptFillType, kFillTexture);
  RemovePicF();
  Changed();
}

void TGelFrame::FillEffectTexture(const std::filesystem::path& AFileName) {
  const TMSOBlipType type = BlipTypeFromFileName(AFileName);
  TFileStream stream(AFileName, fmOpenRead);
  FillEffectTexture(stream, type);
}

TMSOBlipType TGelFrame::PictureType() const {
  const TOPT& opt = State().Opt;
  const int32_t at = opt.Find(kOptFillBlip);
  if (at < 0) return msoblipERROR;
  const std::vector<uint8_t>& data = opt.GetExtra(at);
  // A blip property without data, as opposed to a missing one, counts as unknown.
  if (data.size() < 2) return msoblipUNKNOWN;
  // The mask drops the low four bits, so 0x46A2 still reads as JPEG, while 0x46B0 matches no case
  // and is unknown.
  switch (LoadLE16(&data[0]) & 0xFFF0) {
    case 0x3D40: return msoblipEMF;
    case 0x2160: return msoblipWMF;
    case 0x5420: return msoblipPICT;
    case 0x46A0: return msoblipJPEG;
    case 0x6E00: return msoblipPNG;
    case 0x7A80: return msoblipDIB;
    default: return msoblipUNKNOWN;
  }
}

void TGelFrame::SavePictToStream(TStream& AStream) const {
  const TOPT& opt = State().Opt;
  const int32_t at = opt.Find(kOptFillBlip);
  if (at < 0 || opt.GetValue(at) == 0) throw EXLSException("There is no picture");
  switch (PictureType()) {
    case msoblipJPEG:
    case msoblipPNG: break;
    case msoblipEMF:
    case msoblipWMF:
    case msoblipPICT:
    case msoblipDIB: throw EXLSException("Picture format not implemented yet");
    default: throw EXLSException("Can not save this picture");
  }
  const std::vector<uint8_t>& data = opt.GetExtra(at);
  if (data.size() < kBlipPrefix) throw EXLSException("There is no picture");
  const uint32_t length = LoadLE32(&data[4]);
  // Takes the smaller of what the header claims and what is there, and a length below 17 counts as
  // no bytes instead of wrapping. With 1025 bytes stored, a length of 1017 writes 1000 bytes, and
  // so does a length of 5000.
  const size_t count = std::min<size_t>(length < 17 ? 0 : length - 17, data.size() - kBlipPrefix);
  if (count) AStream.WriteBuffer(data.data() + kBlipPrefix, static_cast<int64_t>(count));
}

void TGelFrame::SavePictToFile(const std::filesystem::path& AFileName, bool AAutoExt) const {
  std::filesystem::path name = AFileName;
  if (AAutoExt) {
    // Indexed by the TMSOBlipType value, so the order must follow that enum. The extension is
    // appended, not substituted: "a.x" becomes "a.x.jpg".
    static constexpr const char* kExts[] = {"", "", ".emf", ".wmf", ".pict", ".jpg", ".png", ".bmp"};
    name += kExts[PictureType()];
  }
  // Checked before the file is made.
  const TMSOBlipType type = PictureType();
  // For these types the trial save throws, which happens before fmCreate can replace an existing
  // file.
  if (type != msoblipJPEG && type != msoblipPNG) {
    TMemoryStream probe;
    SavePictToStream(probe);
  }
  TFileStream stream(name, fmCreate);
  SavePictToStream(stream);
}

}  // namespace xls
