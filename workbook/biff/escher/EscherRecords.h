#pragma once
// Escher (drawing layer) records as BIFF8 carries them in MSODRAWINGGROUP
// and MSODRAWING bodies: the 8-byte record header, a flat list of raw
// records kept for writing back, and the property table (FOPT) that every
// shape and the drawing group hold.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/escher/BIFFEscher.h"

namespace xls {

class TXLSStream;

// Any inconsistency of an Escher record, a drawing or a shape object.
class EEscherError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

inline constexpr uint16_t kMSOContainerVersion = 0x000F;
inline uint16_t MSOVersion(const TMSOHeader& AHeader) { return AHeader.VerInst & 0x000F; }
inline uint16_t MSOInstance(const TMSOHeader& AHeader) { return AHeader.VerInst >> 4; }
inline bool MSOIsContainer(const TMSOHeader& AHeader) { return MSOVersion(AHeader) == kMSOContainerVersion; }

// Reads one 8-byte Escher header from the current record (joined when the
// stream's CONTINUE reading is on); fewer than 8 bytes raise EEscherError.
void ReadMSOHeader(TXLSStream& AStream, TMSOHeader& AHeader);
// Reads an Escher header from the first 8 bytes of ABytes; fewer than 8
// bytes raise EEscherError.
TMSOHeader MSOHeaderFromBytes(std::span<const uint8_t> ABytes);
// Reads exactly ACount bytes of the current record (joined when CONTINUE
// reading is on); a record or stream that ends first raises EEscherError.
void ReadMSOBytes(TXLSStream& AStream, void* ABuffer, int64_t ACount);
// Reads ALength bytes into a new buffer. The buffer grows with the bytes
// actually read, so a corrupt length fails at the end of the data instead of
// allocating what it claims; a negative length raises EEscherError.
std::vector<uint8_t> ReadMSOBody(TXLSStream& AStream, int64_t ALength);
// Reads and drops ALength bytes.
void SkipMSOBytes(TXLSStream& AStream, int64_t ALength);
void WriteMSOHeader(TXLSStream& AStream, const TMSOHeader& AHeader);

// A list of Escher records kept as read. An item is a header and the bytes
// that follow it in the file: a leaf record's body, a container read whole
// (header and all its children's bytes), or nothing for a container header
// taken alone, whose children follow as further items.
class TMSORecords {
public:
  struct TItem {
    TMSOHeader Header;
    std::vector<uint8_t> Body;
  };

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const TItem& Items(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)); }
  void Add(const TMSOHeader& AHeader, std::vector<uint8_t> ABody);
  // Bytes written: 8 per item plus its kept bytes.
  int64_t Size() const;
  void Write(TXLSStream& AStream) const;
  void Assign(TMSORecords& ADest) const { ADest.FItems = FItems; }
  void Clear() { FItems.clear(); }

private:
  std::vector<TItem> FItems;
};

// What an Escher property holds.
enum TEscherPropertyKind : uint8_t { epkValue, epkBoolSet, epkComplex, epkBlip };

// Escher property ids the engine reads or sets, kOptXXX, from the table of
// them (EscherProperties.def).
#define ESCHER_PROPERTY(Const, Id, Name, Kind) inline constexpr uint16_t kOpt##Const = Id;
#include "workbook/biff/escher/EscherProperties.def"
#undef ESCHER_PROPERTY

struct TEscherPropertyInfo {
  uint16_t Id;
  std::string_view Name;  // the name in the format's documentation
  TEscherPropertyKind Kind;
};

inline constexpr TEscherPropertyInfo kEscherProperties[] = {
#define ESCHER_PROPERTY(Const, Id, Name, Kind) {Id, Name, Kind},
#include "workbook/biff/escher/EscherProperties.def"
#undef ESCHER_PROPERTY
};

// Flags of an opid: the value is a blip id; the value is the length of
// complex data that follows the property array.
inline constexpr uint16_t kOptIsBlip = 0x4000;
inline constexpr uint16_t kOptIsComplex = 0x8000;
inline constexpr uint16_t kOptIdMask = 0x3FFF;

constexpr bool EscherPropertiesSorted() {
  int32_t previous = -1;
  for (const TEscherPropertyInfo& p : kEscherProperties) {
    if (p.Id <= previous || p.Id > kOptIdMask) return false;
    previous = p.Id;
  }
  return true;
}
static_assert(EscherPropertiesSorted(), "the property table must be sorted by id");

// The row of a property id (its blip and complex flags ignored); nullptr
// for one the table does not name.
constexpr const TEscherPropertyInfo* FindEscherProperty(uint16_t AOpId) {
  for (const TEscherPropertyInfo& p : kEscherProperties)
    if (p.Id == (AOpId & kOptIdMask)) return &p;
  return nullptr;
}

// A property table (FOPT record body). The record's instance announces the
// property count; it is kept as read (ItemCount) and written back as the
// instance, so every change that adds properties ends with SetItemCount.
class TOPT {
public:
  // Value is kept as read. For a complex property it is the length of its
  // data, except for an array whose length leaves out its 6-byte header
  // (some writers count only the elements): Complex then holds the header
  // too, 6 bytes more than Value.
  struct TProperty {
    uint16_t OpId = 0;  // id with its blip and complex flags
    int32_t Value = 0;
    bool HasComplex = false;
    std::vector<uint8_t> Complex;
  };

  // Reads ALength body bytes announcing AItemCount properties. Every length
  // is bounded by the body: an inconsistent table raises EEscherError.
  void LoadFromStream(TXLSStream& AStream, int32_t ALength, int32_t AItemCount);
  void LoadFromBuffer(std::span<const uint8_t> ABody, int32_t AItemCount);
  // Header (version 3, instance ItemCount, FBT 0xF00B) and body.
  void WriteToStream(TXLSStream& AStream) const;
  // The body, preceded by its 8-byte header when AIncludeHeader.
  std::vector<uint8_t> WriteToBuffer(bool AIncludeHeader) const;
  // Body size: 6 per property plus the complex data.
  int32_t Size() const;
  void Assign(TOPT& ADest) const;
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  int32_t ItemCount() const { return FItemCount; }
  void SetItemCount() { FItemCount = Count(); }

  void AddValue(uint16_t AId, int32_t AValue, bool AIsBlip = false);
  void AddExtra(uint16_t AId, int32_t ASize, bool AIsBlip = false);
  void AddString(uint16_t AId, std::u16string_view AText);
  void UpdateValue(uint16_t AId, int32_t AValue);
  void UpdateString(uint16_t AId, std::u16string_view AText);
  void UpdateExtra(uint16_t AId, int32_t ASize);
  void SetValue(int32_t AIndex, int32_t AValue);

  int32_t Find(uint16_t AId) const;
  int32_t FindValue(uint16_t AId, int32_t ADefault = -1) const;
  std::u16string FindString(uint16_t AId) const;
  int32_t TxId() const;
  int32_t BlipId() const;
  void SetBlipId(int32_t AId);

  uint16_t GetId(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).OpId; }
  int32_t GetValue(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).Value; }
  bool GetComplex(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).HasComplex; }
  const std::vector<uint8_t>& GetExtra(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).Complex; }
  std::vector<uint8_t>& Extra(int32_t AIndex) { return FItems.at(static_cast<size_t>(AIndex)).Complex; }

private:
  std::vector<TProperty> FItems;
  int32_t FItemCount = 0;
};

}  // namespace xls
