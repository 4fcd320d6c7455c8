#pragma once
// The pictures of a workbook's drawing group: one blip store entry (BSE and
// its BLIP record) each, referred to by shapes through a 1-based blip id.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.h"
#include "workbook/biff/escher/BIFFEscher.h"

namespace xls {

class TXLSStream;
class TEscherGroup;

// The metafile header of an EMF, WMF or PICT blip, kept as read so that a
// metafile written again carries its own bounds and size.
struct TMSOMetafileHeader {
  int32_t Left = 0, Top = 0, Right = 100, Bottom = 100;  // rcBounds
  int32_t SizeX = 0, SizeY = 0;                            // ptSize (EMU)
};

class TMSOPicture {
public:
  explicit TMSOPicture(TEscherGroup* AOwner);

  // Reads one BSE and the BLIP inside it. False when the entry holds no
  // picture (no reference, type 0, no BLIP): the caller drops it. Every
  // length inside is bounded by the BSE record: an inconsistent entry
  // raises EEscherError.
  bool ReadBSE(TXLSStream& AStream);
  // The same from a whole BSE record (header and body) in memory.
  bool ReadBSE(std::span<const uint8_t> ARecord);
  // Bytes WriteBSE writes (the BSE record with its BLIP). Compress first.
  int32_t BSESize() const;
  void WriteBSE(TXLSStream& AStream);
  // Deflates a metafile for writing; FreeCompressed drops that copy.
  void Compress();
  void FreeCompressed();
  void CalcHash();

  void LoadFromFile(const std::filesystem::path& AFileName);
  void LoadFromStream(TStream& AStream, std::u16string_view AName, TMSOBlipType APictType);
  // The picture as a standalone file (a DIB gets its bitmap file header).
  void SaveToStream(TStream& AStream) const;
  void SaveToFile(const std::filesystem::path& AFileName) const;

  TMSOBlipType PictType() const { return FPictType; }
  int32_t PictureSize() const { return FPictSize; }
  const std::vector<uint8_t>& PictureBuf() const { return FPicture; }
  int32_t FileBlipId() const { return FFileBlipId; }
  void SetFileBlipId(int32_t AValue) { FFileBlipId = AValue; }
  int32_t RefCount() const { return FRefCount; }
  void SetRefCount(int32_t AValue) { FRefCount = AValue; }
  const std::u16string& Filename() const { return FBlipName; }
  void SetFilename(std::u16string_view AValue);
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  const std::array<uint8_t, 16>& Hash() const { return FHash; }
  // The bounds and size a metafile is written with: as read, or derived
  // from the picture when it was loaded from a file.
  const TMSOMetafileHeader& MetafileHeader() const { return FMetafileHeader; }
  bool IsMetafile() const { return FPictType == msoblipEMF || FPictType == msoblipWMF || FPictType == msoblipPICT; }

private:
  TEscherGroup* FOwner;
  std::vector<uint8_t> FPicture;
  int32_t FPictSize = 0;
  TMSOBlipType FPictType = msoblipERROR;
  int32_t FRefCount = 0;
  std::u16string FBlipName;
  std::vector<uint8_t> FCompressedPicture;
  int32_t FCompressedSize = 0;
  std::array<uint8_t, 16> FHash{};
  int32_t FFileBlipId = 0;
  std::u16string FName;
  TMSOMetafileHeader FMetafileHeader;
  // The BLIP instance read (without its second-UID bit), written back so
  // that a variant such as a CMYK JPEG keeps its signature; 0 for a picture
  // from a file, which gets the usual one of its type.
  uint16_t FBlipInstance = 0;
};

// The owning list of pictures; index + 1 is the blip id.
class TMSOPictures {
public:
  explicit TMSOPictures(TEscherGroup* AOwner) : FOwner(AOwner) {}
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TMSOPicture& Items(int32_t AIndex) { return *FItems.at(static_cast<size_t>(AIndex)); }
  const TMSOPicture& Items(int32_t AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
  // A new picture appended: FileBlipId = count + 1, name "Picture n".
  TMSOPicture& Add();
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }
  // Appends each picture's FileBlipId to AList.
  void GetBlipIds(std::vector<int32_t>& AList) const;
  void ResetBlipRefCount();

private:
  TEscherGroup* FOwner;
  std::vector<std::unique_ptr<TMSOPicture>> FItems;
};

// The picture type of a file name's extension; an unknown one raises
// EEscherError "Unknown picture type " + extension.
TMSOBlipType BlipTypeFromFileName(const std::filesystem::path& AFileName);

}  // namespace xls
