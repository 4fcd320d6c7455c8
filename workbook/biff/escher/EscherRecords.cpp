/*
 * Moves Escher data between a workbook stream and memory: bounded reads, 8-byte headers, lists of
 * raw records and property tables. The read helpers all go through ReadMSOBytes, which turns data
 * that ends too early into an EEscherError. A property table is read as one body and then split in
 * memory; its entries stay in file order, and writing puts out all the 6-byte entries first, then
 * their complex data in the same order. The announced count is held apart from the entries, so
 * after adding properties SetItemCount must be called before the table is written.
 */
#include "workbook/biff/escher/EscherRecords.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/XLSStream.h"

namespace xls {

namespace {

constexpr uint16_t kFBTOPT = 0xF00B;
constexpr uint16_t kOPTVersion = 3;
// Bodies are read in pieces of this size, so a buffer only grows with bytes
// that really are there.
constexpr int64_t kReadChunk = 65536;

// UTF-16LE bytes with a closing zero unit that counts in the property's length: "AB" gives 41 00
// 42 00 00 00, so 6 bytes.
std::vector<uint8_t> StringData(std::u16string_view AText) {
  std::vector<uint8_t> data;
  data.reserve(AText.size() * 2 + 2);
  for (char16_t c : AText) {
    AppendLE16(data, static_cast<uint16_t>(c));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

// The complex data lengths of the first ACount properties of an OPT body
// when they account for the body exactly, else nothing. With AArrays, an
// array whose length leaves out its 6-byte header (nElems, nElemsAlloc,
// cbElem; some writers count only the elements) gets the header added.
std::optional<std::vector<size_t>> ComplexLengths(std::span<const uint8_t> ABody, int32_t ACount, bool AArrays) {
  // The product is taken in 64 bits so that a huge count cannot wrap. Once it passes, each 6-byte
  // entry (opid, then value) can be loaded without another bounds test.
  if (ACount < 0 || 6 * static_cast<uint64_t>(ACount) > ABody.size()) return std::nullopt;
  std::vector<size_t> lengths;
  // Complex data starts right behind the array: with 3 properties at offset 18.
  size_t at = 6 * static_cast<size_t>(ACount);
  for (int32_t i = 0; i < ACount; ++i) {
    const uint16_t opid = LoadLE16(&ABody[6 * static_cast<size_t>(i)]);
    const auto value = static_cast<int32_t>(LoadLE32(&ABody[6 * static_cast<size_t>(i) + 2]));
    size_t length = 0;
    if (opid & kOptIsComplex) {
      if (value < 0) return std::nullopt;
      length = static_cast<size_t>(value);
      if (AArrays && at + 6 <= ABody.size()) {
        const uint16_t cbElem = LoadLE16(&ABody[at + 4]);
        // With nElems 5 and cbElem 8 the elements take 40 bytes. A stated length of 40 therefore
        // leaves out the header and becomes 46; a stated 46 does not match and stays. A cbElem of
        // 0xFFF0 counts as 4 bytes per element.
        const uint64_t elements = LoadLE16(&ABody[at]) * static_cast<uint64_t>(cbElem == 0xFFF0 ? 4 : cbElem);
        if (elements == length && length > 0) length += 6;
      }
    }
    // The offset never passes the end of the body, so this subtraction cannot wrap.
    if (length > ABody.size() - at) return std::nullopt;
    lengths.push_back(length);
    at += length;
  }
  // Leftover bytes mean that this reading of the lengths is wrong, and the caller goes on to the
  // next one.
  if (at != ABody.size()) return std::nullopt;
  return lengths;
}

}  // namespace

// ---- Headers and bounded reads ---------------------------------------------

void ReadMSOBytes(TXLSStream& AStream, void* ABuffer, int64_t ACount) {
  if (ACount < 0) throw EEscherError("Negative Escher record length");
  auto* p = static_cast<uint8_t*>(ABuffer);
  while (ACount > 0) {
    // The cap also keeps the count within the int32_t that Read takes.
    const auto n = static_cast<int32_t>(std::min<int64_t>(ACount, kReadChunk));
    int32_t got = 0;
    // Data can run out by an exception or by a short count; both end as EEscherError, so callers
    // have one type to handle.
    try {
      got = AStream.Read(p, n);
    } catch (const EXLSRecordError& e) {
      throw EEscherError(JoinedMessage(u"Escher record cut short", e.Message()));
    }
    if (got != n) throw EEscherError("Escher record cut short by the end of the stream");
    p += n;
    ACount -= n;
  }
}

std::vector<uint8_t> ReadMSOBody(TXLSStream& AStream, int64_t ALength) {
  if (ALength < 0) throw EEscherError("Negative Escher record length");
  std::vector<uint8_t> body;
  while (static_cast<int64_t>(body.size()) < ALength) {
    const size_t at = body.size();
    const auto n = static_cast<size_t>(std::min<int64_t>(ALength - static_cast<int64_t>(at), kReadChunk));
    // Grow by one piece, then fill it: a claimed length of 1 GB over 10 real bytes costs one piece
    // before the read throws.
    body.resize(at + n);
    ReadMSOBytes(AStream, body.data() + at, static_cast<int64_t>(n));
  }
  return body;
}

// Skipping still reads, so missing bytes raise an error here as well, but nothing is allocated.
void SkipMSOBytes(TXLSStream& AStream, int64_t ALength) {
  uint8_t buf[4096];
  if (ALength < 0) throw EEscherError("Negative Escher record length");
  while (ALength > 0) {
    const int64_t n = std::min<int64_t>(ALength, sizeof buf);
    ReadMSOBytes(AStream, buf, n);
    ALength -= n;
  }
}

void ReadMSOHeader(TXLSStream& AStream, TMSOHeader& AHeader) {
  uint8_t b[8];
  ReadMSOBytes(AStream, b, 8);
  AHeader = MSOHeaderFromBytes(b);
}

TMSOHeader MSOHeaderFromBytes(std::span<const uint8_t> ABytes) {
  if (ABytes.size() < 8) throw EEscherError("Escher record header cut short");
  TMSOHeader h;
  // The version is in the low 4 bits and the instance in the upper 12: 0x0033 is version 3,
  // instance 3.
  h.VerInst = LoadLE16(&ABytes[0]);
  h.FBT = LoadLE16(&ABytes[2]);
  h.Length = LoadLE32(&ABytes[4]);
  return h;
}

void WriteMSOHeader(TXLSStream& AStream, const TMSOHeader& AHeader) {
  AStream.WriteMSOHeader(MSOVersion(AHeader), MSOInstance(AHeader), AHeader.FBT, AHeader.Length);
}

// ---- TMSORecords -------------------------------------------------------------

void TMSORecords::Add(const TMSOHeader& AHeader, std::vector<uint8_t> ABody) {
  FItems.push_back({AHeader, std::move(ABody)});
}

int64_t TMSORecords::Size() const {
  int64_t size = 0;
  for (const TItem& item : FItems) size += 8 + static_cast<int64_t>(item.Body.size());
  return size;
}

void TMSORecords::Write(TXLSStream& AStream) const {
  for (const TItem& item : FItems) {
    // The header goes out as kept, its Length included. A container header added alone thus keeps
    // the length of the children that follow as further items.
    WriteMSOHeader(AStream, item.Header);
    if (!item.Body.empty()) AStream.Write(item.Body.data(), static_cast<int32_t>(item.Body.size()));
  }
}

// ---- TOPT ----------------------------------------------------------------------

void TOPT::LoadFromStream(TXLSStream& AStream, int32_t ALength, int32_t AItemCount) {
  if (ALength < 0) throw EEscherError("Error when reading OPT items, Length <> 0");
  const std::vector<uint8_t> body = ReadMSOBody(AStream, ALength);
  LoadFromBuffer(body, AItemCount);
}

// Tries three readings in turn: lengths as stated, lengths with array headers added, then a scan
// that takes no notice of AItemCount. The old content is cleared first, so after an exception the
// table may hold only part of the new entries.
void TOPT::LoadFromBuffer(std::span<const uint8_t> ABody, int32_t AItemCount) {
  Clear();
  FItemCount = AItemCount;
  // The announced properties and their complex data, when they fill the
  // body: as they stand, or with arrays whose length leaves out their
  // header.
  std::optional<std::vector<size_t>> lengths = ComplexLengths(ABody, AItemCount, false);
  // The stated lengths go first because the array test looks at raw bytes, which complex data that
  // is no array could match by chance.
  if (!lengths) lengths = ComplexLengths(ABody, AItemCount, true);
  if (lengths) {
    size_t at = 6 * static_cast<size_t>(AItemCount);
    for (int32_t i = 0; i < AItemCount; ++i) {
      TProperty p;
      p.OpId = LoadLE16(&ABody[6 * static_cast<size_t>(i)]);
      p.Value = static_cast<int32_t>(LoadLE32(&ABody[6 * static_cast<size_t>(i) + 2]));
      p.HasComplex = (p.OpId & kOptIsComplex) != 0;
      const size_t length = (*lengths)[static_cast<size_t>(i)];
      p.Complex.assign(ABody.begin() + static_cast<std::ptrdiff_t>(at),
                       ABody.begin() + static_cast<std::ptrdiff_t>(at + length));
      at += length;
      FItems.push_back(std::move(p));
    }
    return;
  }
  // Otherwise the property array runs as long as the body holds properties
  // and their complex data; every property found is kept, even beyond the
  // announced count, so that the table is written back as read.
  size_t pos = 0;
  // Counts the bytes not yet claimed by an entry or by the complex data announced so far; the
  // array ends where it reaches 0. In a body of 22 bytes, a first entry with 10 complex bytes
  // leaves 22 - 6 - 10 = 6, and a plain second entry leaves 0: the array is 12 bytes long.
  int64_t rest = static_cast<int64_t>(ABody.size());
  while (rest > 0) {
    if (rest < 6) throw EEscherError("Error when reading OPT items, Length <> 0");
    TProperty p;
    p.OpId = LoadLE16(&ABody[pos]);
    p.Value = static_cast<int32_t>(LoadLE32(&ABody[pos + 2]));
    pos += 6;
    rest -= 6;
    if (p.OpId & kOptIsComplex) {
      p.HasComplex = true;
      if (p.Value < 0 || p.Value > rest)
        throw EEscherError("OPT property " + std::to_string(p.OpId & kOptIdMask) + " has a complex length of " +
                           std::to_string(p.Value) + " beyond its record");
      rest -= p.Value;
    }
    FItems.push_back(std::move(p));
  }
  // The position is now just behind the array. The scan has matched the lengths to the body
  // exactly, so these ranges all lie inside it.
  for (TProperty& p : FItems) {
    if (!p.HasComplex || p.Value == 0) continue;
    p.Complex.assign(ABody.begin() + static_cast<std::ptrdiff_t>(pos),
                     ABody.begin() + static_cast<std::ptrdiff_t>(pos + static_cast<size_t>(p.Value)));
    pos += static_cast<size_t>(p.Value);
  }
}

std::vector<uint8_t> TOPT::WriteToBuffer(bool AIncludeHeader) const {
  TBIFFRecordBuffer buf;
  buf.Reserve(static_cast<size_t>(Size()) + 8);
  if (AIncludeHeader) {
    // The instance sits above the 4 version bits: 3 properties give 3 * 16 + 3 = 0x0033. It is the
    // announced count, which may differ from the entries written below.
    buf.Put16(static_cast<uint16_t>(FItemCount * 16 + kOPTVersion));
    buf.Put16(kFBTOPT);
    buf.Put32(static_cast<uint32_t>(Size()));
  }
  for (const TProperty& p : FItems) {
    buf.Put16(p.OpId);
    buf.Put32(static_cast<uint32_t>(p.Value));
  }
  for (const TProperty& p : FItems) buf.PutBytes(p.Complex);
  const auto bytes = buf.Span();
  return {bytes.begin(), bytes.end()};
}

void TOPT::WriteToStream(TXLSStream& AStream) const {
  const std::vector<uint8_t> body = WriteToBuffer(false);
  AStream.WriteMSOHeader(kOPTVersion, static_cast<uint16_t>(FItemCount), kFBTOPT, static_cast<uint32_t>(body.size()));
  if (!body.empty()) AStream.Write(body.data(), static_cast<int32_t>(body.size()));
}

// Counts the bytes held and not Value, which is 6 less for an array whose stated length leaves out
// its header.
int32_t TOPT::Size() const {
  int64_t size = 6 * static_cast<int64_t>(FItems.size());
  for (const TProperty& p : FItems) size += static_cast<int64_t>(p.Complex.size());
  return static_cast<int32_t>(size);
}

void TOPT::Assign(TOPT& ADest) const {
  ADest.FItems = FItems;
  // The copy announces the properties it holds, even where the source kept another count from its
  // file.
  ADest.FItemCount = Count();
}

void TOPT::Clear() {
  FItems.clear();
  FItemCount = 0;
}

void TOPT::AddValue(uint16_t AId, int32_t AValue, bool AIsBlip) {
  TProperty p;
  p.OpId = static_cast<uint16_t>(AId | (AIsBlip ? kOptIsBlip : 0));
  p.Value = AValue;
  // Rotation goes first: readers take the properties in id order.
  if ((AId & kOptIdMask) == kOptRotation)
    FItems.insert(FItems.begin(), std::move(p));
  else
    FItems.push_back(std::move(p));
}

// The data starts as zeros and can be filled through Extra.
void TOPT::AddExtra(uint16_t AId, int32_t ASize, bool AIsBlip) {
  if (ASize < 0) throw EEscherError("Negative OPT complex length");
  TProperty p;
  p.OpId = static_cast<uint16_t>(AId | kOptIsComplex | (AIsBlip ? kOptIsBlip : 0));
  p.Value = ASize;
  p.HasComplex = true;
  p.Complex.assign(static_cast<size_t>(ASize), 0);
  FItems.push_back(std::move(p));
}

void TOPT::AddString(uint16_t AId, std::u16string_view AText) {
  TProperty p;
  p.OpId = static_cast<uint16_t>(AId | kOptIsComplex);
  p.Complex = StringData(AText);
  p.Value = static_cast<int32_t>(p.Complex.size());
  p.HasComplex = true;
  FItems.push_back(std::move(p));
}

// An id that is absent is ignored; one that is complex makes SetValue throw.
void TOPT::UpdateValue(uint16_t AId, int32_t AValue) {
  const int32_t i = Find(AId);
  if (i >= 0) SetValue(i, AValue);
}

void TOPT::UpdateString(uint16_t AId, std::u16string_view AText) {
  const int32_t i = Find(AId);
  if (i < 0) return;
  TProperty& p = FItems[static_cast<size_t>(i)];
  // A plain property turns complex here, so flag, data and length have to change together.
  p.OpId |= kOptIsComplex;
  p.HasComplex = true;
  p.Complex = StringData(AText);
  p.Value = static_cast<int32_t>(p.Complex.size());
}

void TOPT::UpdateExtra(uint16_t AId, int32_t ASize) {
  if (ASize < 0) throw EEscherError("Negative OPT complex length");
  const int32_t i = Find(AId);
  if (i < 0) return;
  TProperty& p = FItems[static_cast<size_t>(i)];
  p.OpId |= kOptIsComplex;
  p.HasComplex = true;
  p.Value = ASize;
  // Bytes already there are kept up to the new size, and growth is filled with zeros.
  p.Complex.resize(static_cast<size_t>(ASize), 0);
}

void TOPT::SetValue(int32_t AIndex, int32_t AValue) {
  TProperty& p = FItems.at(static_cast<size_t>(AIndex));
  // For a complex property Value is a length; changing it alone would put it out of step with the
  // data.
  if (p.HasComplex) throw EEscherError("OPT value is complex");
  p.Value = AValue;
}

// Compares bare ids, so flags on either side make no difference. With duplicates the first entry
// wins.
int32_t TOPT::Find(uint16_t AId) const {
  const uint16_t id = AId & kOptIdMask;
  for (size_t i = 0; i < FItems.size(); ++i)
    if ((FItems[i].OpId & kOptIdMask) == id) return static_cast<int32_t>(i);
  return -1;
}

int32_t TOPT::FindValue(uint16_t AId, int32_t ADefault) const {
  const int32_t i = Find(AId);
  return i >= 0 ? FItems[static_cast<size_t>(i)].Value : ADefault;
}

std::u16string TOPT::FindString(uint16_t AId) const {
  const int32_t i = Find(AId);
  if (i < 0) return {};
  const std::vector<uint8_t>& data = FItems[static_cast<size_t>(i)].Complex;
  std::u16string text;
  // Ends at the first zero unit or the end of the data; an odd last byte is ignored. A plain
  // property has no data and gives an empty string.
  for (size_t k = 0; k + 1 < data.size(); k += 2) {
    const auto c = static_cast<char16_t>(LoadLE16(&data[k]));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

int32_t TOPT::TxId() const { return FindValue(kOptTxId, 0); }

int32_t TOPT::BlipId() const {
  // With the complex flag set, Value is a data length and no blip id, so such entries are passed
  // over.
  for (const TProperty& p : FItems)
    if ((p.OpId & kOptIsBlip) && !(p.OpId & kOptIsComplex)) return p.Value;
  return -1;
}

void TOPT::SetBlipId(int32_t AId) {
  for (TProperty& p : FItems)
    if ((p.OpId & kOptIsBlip) && !(p.OpId & kOptIsComplex)) {
      p.Value = AId;
      return;
    }
  // Unlike UpdateValue, a missing property is an error here.
  throw EEscherError("Shape has no Blip Id");
}

}  // namespace xls
