/*
 * Holds the pictures of the drawing group and converts them between BSE records, picture files and
 * plain bytes. ReadBSE takes a record apart and inflates a deflated metafile, while LoadFromStream
 * takes a file and strips the header that the record does without. Both leave the plain bytes in
 * FPicture and call CalcHash, whose result WriteBSE stores as the UID. Metafiles are written
 * deflated, so Compress has to run before BSESize is asked, and WriteBSE frees the deflated copy
 * when done. TMSOPictures owns the pictures and hands out references to them.
 */
#include "workbook/biff/escher/EscherPictures.h"

#include <algorithm>
#include <string>

#include "platform/CaseMap.h"
#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/EscherRecords.h"
#include "workbook/core/XLSZipStreams.h"
#include "workbook/crypto/MD4.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

namespace {

constexpr uint16_t kFBTBSE = 0xF007;
constexpr uint16_t kFBTBlipFirst = 0xF018;
constexpr uint16_t kFBTBlipLast = 0xF117;
constexpr int64_t kBSEBodySize = 36;
constexpr int64_t kUIDSize = 16;
// Sum of the fields WriteBSE puts there: original size 4, bounds 16, size 8, stored size 4,
// compression 1 and filter 1.
constexpr int64_t kMetafileHeaderSize = 34;
constexpr uint8_t kMetafileDeflated = 0x00;
constexpr uint8_t kMetafileFilterNone = 0xFE;
// The bitmap file header a DIB is stored without.
constexpr int64_t kBitmapFileHeaderSize = 14;
// The placeable header a WMF file may start with, recognised by its key.
constexpr int64_t kWMFPlaceableSize = 22;
constexpr uint32_t kWMFPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEMFSignature = 0x464D4520;  // " EMF"
// An inch is 914,400 EMU or 25.4 mm, so a hundredth of a millimetre is 360 EMU.
constexpr int64_t kEMUPerHundredthMM = 360;
// Inflating starts with at most this much room whatever a metafile header
// claims; the buffer grows with the real output.
constexpr int32_t kMaxInflateEstimate = 1 << 24;

int32_t IntAt(std::span<const uint8_t> ABytes, size_t AOffset) {
  return static_cast<int32_t>(LoadLE32(&ABytes[AOffset]));
}
int16_t ShortAt(std::span<const uint8_t> ABytes, size_t AOffset) {
  return static_cast<int16_t>(LoadLE16(&ABytes[AOffset]));
}

// The BLIP instance that announces one UID for a picture type.
uint16_t BlipInstance(uint8_t AType) {
  switch (AType) {
    case msoblipEMF:
      return 0x3D4;
    case msoblipWMF:
      return 0x216;
    case msoblipPICT:
      return 0x542;
    case msoblipJPEG:
      return 0x46A;
    case msoblipPNG:
      return 0x6E0;
    case msoblipDIB:
      return 0x7A8;
    default:
      return 0;
  }
}

bool IsMetafileType(uint8_t AType) { return AType == msoblipEMF || AType == msoblipWMF || AType == msoblipPICT; }

// Bounds and size of a metafile taken from its own header: an EMF's bounds
// and frame, a WMF's placeable header. Anything else keeps the defaults.
TMSOMetafileHeader MetafileHeaderOf(TMSOBlipType AType, std::span<const uint8_t> AData) {
  TMSOMetafileHeader h;
  if (AType == msoblipEMF && AData.size() >= 88 && LoadLE32(&AData[0]) == 1 && LoadLE32(&AData[40]) == kEMFSignature) {
    // The EMF's bounds include their right and bottom edge; the metafile
    // header's do not.
    h.Left = IntAt(AData, 8);
    h.Top = IntAt(AData, 12);
    h.Right = static_cast<int32_t>(std::min<int64_t>(int64_t(IntAt(AData, 16)) + 1, INT32_MAX));
    h.Bottom = static_cast<int32_t>(std::min<int64_t>(int64_t(IntAt(AData, 20)) + 1, INT32_MAX));
    // The frame is in hundredths of a millimetre: a width of 2,540 gives 914,400 EMU, one inch. A
    // reversed frame comes out negative and is clamped to 0 below.
    const int64_t cx = (static_cast<int64_t>(IntAt(AData, 32)) - IntAt(AData, 24)) * kEMUPerHundredthMM;
    const int64_t cy = (static_cast<int64_t>(IntAt(AData, 36)) - IntAt(AData, 28)) * kEMUPerHundredthMM;
    h.SizeX = static_cast<int32_t>(std::clamp<int64_t>(cx, 0, INT32_MAX));
    h.SizeY = static_cast<int32_t>(std::clamp<int64_t>(cy, 0, INT32_MAX));
  } else if (AType == msoblipWMF && AData.size() >= kWMFPlaceableSize && LoadLE32(&AData[0]) == kWMFPlaceableKey) {
    h.Left = ShortAt(AData, 6);
    h.Top = ShortAt(AData, 8);
    h.Right = ShortAt(AData, 10);
    h.Bottom = ShortAt(AData, 12);
    // Metafile units per inch. A value of 0 skips the division and leaves the size at its default.
    const int64_t inch = LoadLE16(&AData[14]);
    if (inch > 0) {
      // Rounded to the nearest EMU.
      const auto emu = [&](int64_t AUnits) {
        // With 1,440 units per inch, 720 units give 457,200 EMU. Adding half the divisor does the
        // rounding, and a reversed box becomes 0.
        return static_cast<int32_t>(std::clamp<int64_t>((AUnits * kEMUPerInch + inch / 2) / inch, 0, INT32_MAX));
      };
      h.SizeX = emu(int64_t(h.Right) - h.Left);
      h.SizeY = emu(int64_t(h.Bottom) - h.Top);
    }
  }
  return h;
}

// Where the pixels of a DIB start in its bitmap file: after the file
// header, the info header, the colour table and, for bit-field bitmaps with
// the short info header, the three or four colour masks.
uint32_t DIBPixelOffset(std::span<const uint8_t> ADIB) {
  constexpr uint32_t kDefault = kBitmapFileHeaderSize + 40;
  if (ADIB.size() < 4) return static_cast<uint32_t>(kBitmapFileHeaderSize + ADIB.size());
  const uint32_t headerSize = LoadLE32(&ADIB[0]);
  uint64_t offset = kBitmapFileHeaderSize + static_cast<uint64_t>(headerSize);
  if (headerSize == 12 && ADIB.size() >= 12) {
    // The old core header: 3-byte palette entries, always a full table.
    const uint16_t bits = LoadLE16(&ADIB[10]);
    // An 8-bit bitmap has 256 entries of 3 bytes, so its pixels start at 14 + 12 + 768 = 794.
    if (bits <= 8) offset += 3 * (uint64_t(1) << bits);
  } else if (headerSize >= 40 && ADIB.size() >= 36) {
    const uint16_t bits = LoadLE16(&ADIB[14]);
    const uint32_t compression = LoadLE32(&ADIB[16]);
    const uint32_t used = LoadLE32(&ADIB[32]);
    // A stated colour count wins; without one, up to 8 bits means a full table and more means
    // none. An 8-bit bitmap with a 40-byte header then starts its pixels at 14 + 40 + 1,024 =
    // 1,078.
    const uint64_t colours = used ? used : (bits <= 8 ? uint64_t(1) << bits : 0);
    offset += 4 * colours;
    // A longer info header holds the masks itself, so only the 40-byte one has them following.
    if (headerSize == 40 && compression == 3) offset += 12;  // BI_BITFIELDS
    if (headerSize == 40 && compression == 6) offset += 16;  // BI_ALPHABITFIELDS
  } else {
    return kDefault;
  }
  // Never past the end of the file.
  return static_cast<uint32_t>(std::min<uint64_t>(offset, kBitmapFileHeaderSize + ADIB.size()));
}

}  // namespace

// ---- TMSOPicture -----------------------------------------------------------------

TMSOPicture::TMSOPicture(TEscherGroup* AOwner) : FOwner(AOwner) {}

// Puts the 8-byte header back in front of the body, so that the span overload does the parsing
// here as it does for the blip store.
bool TMSOPicture::ReadBSE(TXLSStream& AStream) {
  TMSOHeader h;
  ReadMSOHeader(AStream, h);
  if (h.FBT != kFBTBSE) throw EEscherError("Expected record missing: BSE");
  std::vector<uint8_t> rec(8);
  StoreLE16(&rec[0], h.VerInst);
  StoreLE16(&rec[2], h.FBT);
  StoreLE32(&rec[4], h.Length);
  const std::vector<uint8_t> body = ReadMSOBody(AStream, h.Length);
  rec.insert(rec.end(), body.begin(), body.end());
  return ReadBSE(rec);
}

// Returns false for an entry the caller should drop: one without references, an empty slot or an
// error type. Damaged records throw instead. ARecord must hold at least the 8-byte header, as the
// length test subtracts 8 from an unsigned size. Fields may already have changed when it returns
// false or throws.
bool TMSOPicture::ReadBSE(std::span<const uint8_t> ARecord) {
  const TMSOHeader h = MSOHeaderFromBytes(ARecord);
  if (h.FBT != kFBTBSE) throw EEscherError("Expected record missing: BSE");
  if (ARecord.size() - 8 < h.Length) throw EEscherError("BSE record cut short");
  const std::span<const uint8_t> bse = ARecord.subspan(8, h.Length);
  if (static_cast<int64_t>(bse.size()) < kBSEBodySize) throw EEscherError("BSE record cut short");

  const uint8_t btWin32 = bse[0];
  const uint32_t blipSize = LoadLE32(&bse[20]);
  const auto cRef = IntAt(bse, 24);
  const uint8_t cbName = bse[33];
  if (kBSEBodySize + cbName > static_cast<int64_t>(bse.size()))
    throw EEscherError("BSE name length " + std::to_string(cbName) + " beyond its record");
  FBlipName.clear();
  // cbName counts bytes, so a value of 6 gives the units at 36, 38 and 40. An odd last byte is
  // ignored and a zero unit ends the name early.
  for (size_t i = kBSEBodySize; i + 1 < kBSEBodySize + static_cast<size_t>(cbName); i += 2) {
    const auto c = static_cast<char16_t>(LoadLE16(&bse[i]));
    if (c == 0) break;
    FBlipName.push_back(c);
  }
  FPictType = static_cast<TMSOBlipType>(btWin32);
  FRefCount = cRef;
  // Leaves before the BLIP is looked at, so an unreferenced entry may hold a damaged one without
  // failing the load.
  if (cRef <= 0) return false;

  const std::span<const uint8_t> rest = bse.subspan(kBSEBodySize + cbName);
  if (btWin32 == 0 && rest.empty()) return false;
  if (rest.size() < 8) throw EEscherError("Expected record missing: BLIP");
  const TMSOHeader bh = MSOHeaderFromBytes(rest);
  if (bh.FBT < kFBTBlipFirst || bh.FBT > kFBTBlipLast) throw EEscherError("Expected record missing: BLIP");
  // The size in the BSE includes the BLIP's 8-byte header: 1,008 for a body of 1,000. Signed
  // 64-bit arithmetic keeps a size below 8 from wrapping.
  if (static_cast<int64_t>(blipSize) - 8 != static_cast<int64_t>(bh.Length))
    throw EEscherError("Blip size in BSE don't match actually blip");
  if (bh.Length > rest.size() - 8) throw EEscherError("BLIP record beyond its BSE record");
  const std::span<const uint8_t> blip = rest.subspan(8, bh.Length);

  // The BLIP's own type says how its body is laid out; an odd instance
  // announces a second UID after the first.
  const auto type = static_cast<uint8_t>(bh.FBT - kFBTBlipFirst);
  FPictType = static_cast<TMSOBlipType>(type);
  const uint16_t instance = MSOInstance(bh);
  // WriteBSE writes a single UID, so the bit that announces a second one is cleared: 0x6E1 is kept
  // as 0x6E0.
  FBlipInstance = static_cast<uint16_t>(instance & ~1u);
  const size_t uidSize = (instance & 1) ? 2 * kUIDSize : kUIDSize;

  if (IsMetafileType(type)) {
    if (blip.size() < uidSize + kMetafileHeaderSize) throw EEscherError("Metafile BLIP cut short");
    const std::span<const uint8_t> mh = blip.subspan(uidSize, kMetafileHeaderSize);
    const uint32_t cbSize = LoadLE32(&mh[0]);
    FMetafileHeader.Left = IntAt(mh, 4);
    FMetafileHeader.Top = IntAt(mh, 8);
    FMetafileHeader.Right = IntAt(mh, 12);
    FMetafileHeader.Bottom = IntAt(mh, 16);
    FMetafileHeader.SizeX = IntAt(mh, 20);
    FMetafileHeader.SizeY = IntAt(mh, 24);
    const uint32_t cbSave = LoadLE32(&mh[28]);
    const uint8_t compression = mh[32];
    const std::span<const uint8_t> stored = blip.subspan(uidSize + kMetafileHeaderSize);
    // cbSave comes from the file and sets the length of both the inflate input and the raw copy,
    // so it must fit in the bytes present.
    if (cbSave > stored.size())
      throw EEscherError("Metafile size " + std::to_string(cbSave) + " (cbSave) beyond its BLIP");
    if (compression == kMetafileDeflated) {
      std::vector<uint8_t> out;
      int32_t outSize = 0;
      try {
        InflateBuffer(stored.data(), static_cast<int32_t>(cbSave),
                      static_cast<int32_t>(std::min<uint32_t>(cbSize, kMaxInflateEstimate)), out, outSize);
      } catch (const EXLSException& e) {
        throw EEscherError(JoinedMessage(u"Metafile picture can not be inflated", e.Message()));
      }
      // cbSize served only as a first guess; the real output length decides how many bytes are
      // kept.
      out.resize(static_cast<size_t>(outSize));
      FPicture = std::move(out);
    } else {
      FPicture.assign(stored.begin(), stored.begin() + cbSave);
    }
  } else {
    if (blip.size() < uidSize + 1) throw EEscherError("BLIP cut short");
    const std::span<const uint8_t> data = blip.subspan(uidSize + 1);  // after the tag byte
    FPicture.assign(data.begin(), data.end());
  }
  FPictSize = static_cast<int32_t>(FPicture.size());
  // The UIDs in the record were skipped; a fresh hash of the plain bytes takes their place.
  CalcHash();
  return FPictType != msoblipERROR;
}

int32_t TMSOPicture::BSESize() const {
  // BSE header and body, BLIP header and UID, then the metafile header and
  // deflated bytes, or the tag byte and the picture.
  const int64_t fixed = 8 + kBSEBodySize + 8 + kUIDSize;
  // Must match what WriteBSE puts out: a PNG of 1,000 bytes gives 68 + 1 + 1,000 = 1,069. For a
  // metafile the result is right only between Compress and WriteBSE, as the deflated size is 0
  // otherwise.
  return static_cast<int32_t>(IsMetafile() ? fixed + kMetafileHeaderSize + FCompressedSize : fixed + 1 + FPictSize);
}

void TMSOPicture::WriteBSE(TXLSStream& AStream) {
  if (IsMetafile() && FCompressedPicture.empty()) Compress();
  const auto blipLength =
      static_cast<uint32_t>(IsMetafile() ? kUIDSize + kMetafileHeaderSize + FCompressedSize : kUIDSize + 1 + FPictSize);
  AStream.WriteMSOHeader(2, FPictType, kFBTBSE, static_cast<uint32_t>(kBSEBodySize + 8 + blipLength));
  TBIFFRecordBuffer b;
  b.Put8(FPictType);
  b.Put8(FPictType);
  b.PutBytes(FHash.data(), FHash.size());
  b.Put16(0x00FF);          // tag
  b.Put32(blipLength + 8);  // size of the BLIP record
  // ReadBSE drops an entry whose count is 0, so the count has to be set before writing if the
  // picture is to survive a reload.
  b.Put32(static_cast<uint32_t>(FRefCount));
  b.Put32(0);    // foDelay
  b.Put8(0);     // unused1
  // The name is not written, so the BLIP follows the 36-byte body directly.
  b.Put8(0);     // cbName
  b.Put8(0x88);  // unused2
  b.Put8(0x02);  // unused3
  // An instance read from a file is kept; 0 means none was read and the type decides.
  const uint16_t instance = FBlipInstance ? FBlipInstance : BlipInstance(FPictType);
  AStream.Write(b.Span().data(), static_cast<int32_t>(b.Size()));
  AStream.WriteMSOHeader(0, instance, static_cast<uint16_t>(kFBTBlipFirst + FPictType), blipLength);
  AStream.Write(FHash.data(), static_cast<int32_t>(FHash.size()));
  if (IsMetafile()) {
    TBIFFRecordBuffer m;
    m.Put32(static_cast<uint32_t>(FPictSize));
    m.Put32(static_cast<uint32_t>(FMetafileHeader.Left));
    m.Put32(static_cast<uint32_t>(FMetafileHeader.Top));
    m.Put32(static_cast<uint32_t>(FMetafileHeader.Right));
    m.Put32(static_cast<uint32_t>(FMetafileHeader.Bottom));
    m.Put32(static_cast<uint32_t>(FMetafileHeader.SizeX));
    m.Put32(static_cast<uint32_t>(FMetafileHeader.SizeY));
    m.Put32(static_cast<uint32_t>(FCompressedSize));
    m.Put8(kMetafileDeflated);
    m.Put8(kMetafileFilterNone);
    AStream.Write(m.Span().data(), static_cast<int32_t>(m.Size()));
    if (FCompressedSize) AStream.Write(FCompressedPicture.data(), FCompressedSize);
    // BSESize is no longer right for this metafile from here on, until Compress runs again.
    FreeCompressed();
  } else {
    const uint8_t tag = 0xFF;
    AStream.Write(&tag, 1);
    if (FPictSize) AStream.Write(FPicture.data(), FPictSize);
  }
}

void TMSOPicture::Compress() {
  FreeCompressed();
  DeflateBuffer(FPicture.data(), FPictSize, FCompressedPicture, FCompressedSize);
  FCompressedPicture.resize(static_cast<size_t>(FCompressedSize));
}

void TMSOPicture::FreeCompressed() {
  FCompressedPicture.clear();
  FCompressedPicture.shrink_to_fit();
  FCompressedSize = 0;
}

// Has to run after each change to FPicture, because WriteBSE writes FHash without recomputing it.
void TMSOPicture::CalcHash() {
  TMD4Hash md4;
  md4.Init();
  md4.Update(FPicture.data(), static_cast<uint32_t>(FPicture.size()));
  md4.Final(FHash);
}

void TMSOPicture::LoadFromFile(const std::filesystem::path& AFileName) {
  const TMSOBlipType type = BlipTypeFromFileName(AFileName);
  TFileStream file(AFileName, fmOpenRead);
  LoadFromStream(file, AFileName.u16string(), type);
}

void TMSOPicture::LoadFromStream(TStream& AStream, std::u16string_view AName, TMSOBlipType APictType) {
  const std::u16string ext = UnicodeUpperCase(std::filesystem::path(AName).extension().u16string());
  // Counts from the current position, which is where ReadRest starts. The test goes by the
  // extension in AName, not by APictType.
  if (ext == u".BMP" && AStream.Size() - AStream.Position() > 32767)
    throw EEscherError("Bitmap (BMP) pictures can be max 32767 bytes in size");
  const std::string bytes = AStream.ReadRest();
  std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  FBlipName = AName;
  FPictType = APictType;
  FRefCount = 0;
  FBlipInstance = 0;
  // Has to come before the cut below, since a WMF's bounds and size are in the placeable header
  // that gets removed.
  FMetafileHeader = MetafileHeaderOf(APictType, data);
  if (APictType == msoblipWMF && data.size() >= kWMFPlaceableSize && LoadLE32(&data[0]) == kWMFPlaceableKey)
    data = data.subspan(kWMFPlaceableSize);
  else if (APictType == msoblipDIB && data.size() >= kBitmapFileHeaderSize && data[0] == 'B' && data[1] == 'M')
    data = data.subspan(kBitmapFileHeaderSize);
  FPicture.assign(data.begin(), data.end());
  FPictSize = static_cast<int32_t>(FPicture.size());
  FreeCompressed();
  CalcHash();
}

void TMSOPicture::SaveToStream(TStream& AStream) const {
  // Gives a DIB the 14-byte file header it is held without, so the total length is FPictSize + 14.
  // Other types are written as held.
  if (FPictType == msoblipDIB) {
    TBIFFRecordBuffer h;
    h.Put8('B');
    h.Put8('M');
    h.Put32(static_cast<uint32_t>(FPictSize + kBitmapFileHeaderSize));
    h.Put16(0);
    h.Put16(0);
    h.Put32(DIBPixelOffset(FPicture));
    AStream.WriteBuffer(h.Span().data(), static_cast<int64_t>(h.Size()));
  }
  if (FPictSize) AStream.WriteBuffer(FPicture.data(), FPictSize);
}

void TMSOPicture::SaveToFile(const std::filesystem::path& AFileName) const {
  TMemoryStream m;
  SaveToStream(m);
  m.SaveToFile(AFileName);
}

// Refuses a name, compared without case, that a picture of the group already has. The test comes
// before the load, so a refusal leaves this picture as it was.
void TMSOPicture::SetFilename(std::u16string_view AValue) {
  const std::u16string name = UnicodeUpperCase(AValue);
  if (FOwner) {
    const TMSOPictures& pictures = FOwner->Pictures();
    for (int32_t i = 0; i < pictures.Count(); ++i)
      if (UnicodeUpperCase(pictures.Items(i).Filename()) == name)
        throw EEscherError("A picture with this name already exists.");
  } else if (UnicodeUpperCase(FBlipName) == name) {
    throw EEscherError("A picture with this name already exists.");
  }
  LoadFromFile(std::filesystem::path(AValue));
}

// ---- TMSOPictures --------------------------------------------------------------

TMSOPicture& TMSOPictures::Add() {
  auto picture = std::make_unique<TMSOPicture>(FOwner);
  const int32_t n = Count() + 1;
  picture->SetFileBlipId(n);
  std::u16string name = u"Picture ";
  for (char c : std::to_string(n)) name.push_back(static_cast<char16_t>(c));
  picture->SetName(std::move(name));
  // Each picture is allocated on its own, so the reference returned here stays good while the list
  // grows and ends with Delete.
  FItems.push_back(std::move(picture));
  return *FItems.back();
}

// Pictures after the deleted one move down one index but keep their FileBlipId, so the two cannot
// stand in for each other.
void TMSOPictures::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

void TMSOPictures::GetBlipIds(std::vector<int32_t>& AList) const {
  for (const auto& p : FItems) AList.push_back(p->FileBlipId());
}

void TMSOPictures::ResetBlipRefCount() {
  for (auto& p : FItems) p->SetRefCount(0);
}

TMSOBlipType BlipTypeFromFileName(const std::filesystem::path& AFileName) {
  std::u16string ext = AFileName.extension().u16string();
  // The dot is part of what extension() returns, and case does not matter: photo.Jpg gives JPG. A
  // name without an extension ends in the throw.
  if (!ext.empty() && ext[0] == u'.') ext.erase(0, 1);
  ext = UnicodeUpperCase(ext);
  if (ext == u"WMF") return msoblipWMF;
  if (ext == u"EMF") return msoblipEMF;
  if (ext == u"PICT") return msoblipPICT;
  if (ext == u"JPG" || ext == u"JPEG") return msoblipJPEG;
  if (ext == u"PNG") return msoblipPNG;
  if (ext == u"BMP") return msoblipDIB;
  throw EEscherError(u"Unknown picture type " + ext);
}

}  // namespace xls
