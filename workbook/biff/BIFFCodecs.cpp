#include "workbook/biff/BIFFCodecs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/NumberText.h"

namespace xls {

namespace {

[[noreturn]] void RaiseShort(size_t ANeeded, size_t AAt, size_t ALeft) {
  throw EBIFFDataError("Record data too short: " + std::to_string(ANeeded) + " bytes needed at offset " +
                       std::to_string(AAt) + ", " + std::to_string(ALeft) + " left");
}

// Raises unless ABytes holds ACount bytes.
void RequireBytes(std::span<const uint8_t> ABytes, int64_t ACount) {
  if (ACount < 0) throw EBIFFDataError("Negative character count");
  if (static_cast<uint64_t>(ACount) > ABytes.size()) RaiseShort(static_cast<size_t>(ACount), 0, ABytes.size());
}

std::u16string WidenBytes(const uint8_t* AData, size_t ACount) {
  std::u16string s(ACount, u'\0');
  for (size_t i = 0; i < ACount; ++i) s[i] = AData[i];
  return s;
}

std::u16string FromUTF16LE(const uint8_t* AData, size_t ACount) {
  std::u16string s(ACount, u'\0');
  for (size_t i = 0; i < ACount; ++i) s[i] = static_cast<char16_t>(AData[2 * i] | (AData[2 * i + 1] << 8));
  return s;
}

std::u16string_view TrimBlanks(std::u16string_view AText) {
  while (!AText.empty() && AText.front() <= u' ') AText.remove_prefix(1);
  while (!AText.empty() && AText.back() <= u' ') AText.remove_suffix(1);
  return AText;
}

[[noreturn]] void RaiseIndex() { throw EListError("Index out of range"); }

// Simple upper-case mapping of the Latin, modern Greek and Cyrillic letters and of
// the full-width Latin letters; every other character stays as it is.
char16_t UpperChar(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  if (c == 0x131) return u'I';
  // Latin Extended-A: pairs of upper then lower case, in two phases.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & 1 ? static_cast<char16_t>(c - 1) : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c & 1 ? c : static_cast<char16_t>(c - 1);
  if (c == 0x17F) return u'S';
  // Greek.
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB)) return static_cast<char16_t>(c - 32);
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 37);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 63);
  // Cyrillic.
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return c & 1 ? static_cast<char16_t>(c - 1) : c;
  if (c >= 0x4C1 && c <= 0x4CE) return c & 1 ? c : static_cast<char16_t>(c - 1);
  if (c == 0x4CF) return 0x4C0;
  // Full-width Latin.
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
  return c;
}

}  // namespace

// ---- TBIFFByteReader ---------------------------------------------------------

void TBIFFByteReader::Require(size_t ACount) const {
  if (ACount > Remaining()) RaiseShort(ACount, FPos, Remaining());
}

void TBIFFByteReader::Seek(size_t APosition) {
  if (APosition > FData.size()) RaiseShort(APosition - FPos, FPos, Remaining());
  FPos = APosition;
}

void TBIFFByteReader::Skip(size_t ACount) {
  Require(ACount);
  FPos += ACount;
}

uint8_t TBIFFByteReader::Byte() {
  Require(1);
  return FData[FPos++];
}

uint16_t TBIFFByteReader::Word() {
  Require(2);
  const auto v = static_cast<uint16_t>(FData[FPos] | (FData[FPos + 1] << 8));
  FPos += 2;
  return v;
}

uint32_t TBIFFByteReader::LongWord() {
  Require(4);
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | FData[FPos + static_cast<size_t>(i)];
  FPos += 4;
  return v;
}

double TBIFFByteReader::Double() {
  Require(8);
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | FData[FPos + static_cast<size_t>(i)];
  FPos += 8;
  return std::bit_cast<double>(bits);
}

std::span<const uint8_t> TBIFFByteReader::Take(size_t ACount) {
  Require(ACount);
  const auto s = FData.subspan(FPos, ACount);
  FPos += ACount;
  return s;
}

// ---- Numbers and errors ------------------------------------------------------

double DecodeRK(uint32_t AValue) {
  double d;
  if (AValue & 2)
    d = static_cast<double>(static_cast<int32_t>(AValue) >> 2);
  else
    d = std::bit_cast<double>(static_cast<uint64_t>(AValue & 0xFFFFFFFCu) << 32);
  return AValue & 1 ? d / 100 : d;
}

bool EncodeRK(double AValue, uint32_t& ARK) {
  const uint64_t want = std::bit_cast<uint64_t>(AValue);
  for (uint32_t m = 0; m <= 1; ++m) {
    const double y = m ? AValue * 100 : AValue;
    const uint64_t bits = std::bit_cast<uint64_t>(y);
    const auto high = static_cast<uint32_t>(bits >> 32);
    uint32_t rk = 0;
    bool have = false;
    if (static_cast<uint32_t>(bits) == 0 && (high & 3) == 0) {
      rk = high + m;
      have = true;
    } else if (y == std::floor(y) && y >= -536870912.0 && y <= 536870911.0) {
      rk = (static_cast<uint32_t>(static_cast<int32_t>(y)) << 2) + 2 + m;
      have = true;
    }
    // Only a form that reads back to the very same number is an RK form.
    if (have && std::bit_cast<uint64_t>(DecodeRK(rk)) == want) {
      ARK = rk;
      return true;
    }
  }
  return false;
}

TXc12CellError ErrorCodeToCellError(uint8_t ACode) { return ErrorCode97ToCellError(ACode); }

uint8_t CellErrorToErrorCode(int32_t AError) {
  switch (AError & 0x7F) {
    case errNull: return 0x00;
    case errDiv0: return 0x07;
    case errValue: return 0x0F;
    case errRef: return 0x17;
    case errName: return 0x1D;
    case errNum: return 0x24;
    default: return 0x2A;
  }
}

void ErrorCodeToText(uint8_t ACode, std::u16string& AText) {
  const TXc12CellError e = ErrorCodeToCellError(ACode);
  AText = e == errUnknown ? u"#???" : std::u16string(CellErrorNames[e]);
}

namespace {
// (record bit, model bit) of a data table's options.
constexpr std::pair<uint16_t, uint8_t> kTableBits[] = {{0x04, 0x08}, {0x08, 0x04}, {0x10, 0x01}, {0x20, 0x02}};
}  // namespace

uint8_t TableFlagsToOptions(uint16_t AFlags) {
  uint8_t options = 0;
  for (const auto& [flag, option] : kTableBits)
    if (AFlags & flag) options |= option;
  return options;
}

uint16_t TableOptionsToFlags(uint8_t AOptions) {
  uint16_t flags = 0;
  for (const auto& [flag, option] : kTableBits)
    if (AOptions & option) flags |= flag;
  return flags;
}

// ---- Palette colours -----------------------------------------------------------

int32_t NearestPaletteIndex(const TXc12Palette& APalette, uint32_t AColor) {
  int32_t best = 8;
  int32_t bestDist = 0xFFFFFF;
  for (int32_t i = 8; i <= 63; ++i) {
    const uint32_t c = APalette.PaletteBGR[static_cast<size_t>(i)];
    int32_t dist = 0;
    for (int shift = 0; shift < 24; shift += 8)
      dist += std::abs(static_cast<int32_t>((c >> shift) & 0xFF) - static_cast<int32_t>((AColor >> shift) & 0xFF));
    if (dist < bestDist) {
      bestDist = dist;
      best = i;
    }
  }
  return best;
}

uint32_t PaletteColor(const TXc12Palette& APalette, int32_t AIndex) {
  const auto i = static_cast<size_t>(AIndex & 0x7F);
  return i < APalette.PaletteBGR.size() ? APalette.PaletteBGR[i] : 0;
}

uint16_t CapColorIndex(uint16_t AIndex) { return AIndex > 64 ? 64 : AIndex; }

// ---- Strings -----------------------------------------------------------------------

int32_t DecodeBIFFString(std::span<const uint8_t> ABytes, int32_t ACount, std::u16string& AText) {
  RequireBytes(ABytes, ACount);  // only the sign matters here
  AText.clear();
  if (ACount == 0) return ABytes.empty() ? 0 : 1;
  const bool wide = ABytes[0] == 1;
  const int64_t size = 1 + (wide ? int64_t{ACount} * 2 : ACount);
  RequireBytes(ABytes, size);
  AText = wide ? FromUTF16LE(ABytes.data() + 1, static_cast<size_t>(ACount))
               : WidenBytes(ABytes.data() + 1, static_cast<size_t>(ACount));
  return static_cast<int32_t>(size);
}

int32_t Decode8BitString(std::span<const uint8_t> ABytes, int32_t ACount, std::u16string& AText) {
  RequireBytes(ABytes, ACount);
  AText = WidenBytes(ABytes.data(), static_cast<size_t>(ACount));
  return ACount;
}

int32_t DecodeShortBIFFString(std::span<const uint8_t> ABytes, int32_t ACount, std::u16string& AText,
                              uint16_t ACodePage) {
  RequireBytes(ABytes, ACount);
  AText.clear();
  if (ACount == 0) return ABytes.empty() ? 0 : 1;
  const uint8_t option = ABytes[0];
  const int64_t size = 1 + (option == 1 ? int64_t{ACount} * 2 : ACount);
  RequireBytes(ABytes, size);
  const auto* p = reinterpret_cast<const char*>(ABytes.data());
  if (option == 1)
    AText = FromUTF16LE(ABytes.data() + 1, static_cast<size_t>(ACount));
  else if (option == 0)
    AText = CodePageToUtf16(ACodePage, std::string_view(p + 1, static_cast<size_t>(ACount)));
  else
    AText = CodePageToUtf16(ACodePage, std::string_view(p, static_cast<size_t>(size)));
  return static_cast<int32_t>(size);
}

void DecodeCountedUTF16(std::span<const uint8_t> ABytes, int32_t AByteCount, std::u16string& AText) {
  AText.clear();
  if (AByteCount <= 0) return;
  RequireBytes(ABytes, AByteCount);
  const int32_t most = AByteCount / 2 - 1;
  for (int32_t i = 0; i < most; ++i) {
    const auto c = static_cast<char16_t>(ABytes[2 * static_cast<size_t>(i)] | (ABytes[2 * static_cast<size_t>(i) + 1] << 8));
    if (c == 0) break;
    AText.push_back(c);
  }
}

void EncodeOptionByteUTF16(std::u16string_view AText, std::string& ABytes) {
  ABytes.assign(1, '\x01');
  ABytes.reserve(1 + AText.size() * 2);
  for (char16_t c : AText) {
    ABytes.push_back(static_cast<char>(c & 0xFF));
    ABytes.push_back(static_cast<char>(c >> 8));
  }
}

int32_t MakeOptionByteString(std::span<const uint8_t> ABody, int32_t ACount, std::string& AByteString) {
  RequireBytes(ABody, ACount);
  RequireBytes(ABody, 1);
  const bool wide = ABody[0] != 0;
  const int64_t size = 1 + (wide ? int64_t{ACount} * 2 : ACount);
  RequireBytes(ABody, size);
  AByteString.assign(reinterpret_cast<const char*>(ABody.data()), static_cast<size_t>(size));
  AByteString[0] = wide ? '\x01' : '\x00';
  return static_cast<int32_t>(size);
}

int32_t OptionByteStringSize(std::u16string_view AText) {
  return AText.empty() ? 0 : static_cast<int32_t>(AText.size() * 2 + 1);
}

int32_t OptionByteStringCount(std::string_view AByteString) {
  if (AByteString.empty()) return 0;
  const auto rest = static_cast<int32_t>(AByteString.size() - 1);
  return AByteString[0] == 1 ? rest / 2 : rest;
}

// ---- Cells and areas -------------------------------------------------------------

bool ValidCell(int32_t ACol, int32_t ARow) {
  return ACol >= 0 && ACol <= XLS_MAXCOL97 && ARow >= 0 && ARow <= XLS_MAXROW97;
}

bool ValidArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  return ValidCell(ACol1, ARow1) && ValidCell(ACol2, ARow2);
}

bool ClipArea97(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  if (ACol1 > XLS_MAXCOL97 || ARow1 > XLS_MAXROW97 || ACol2 < 0 || ARow2 < 0) return false;
  ACol1 = std::max(ACol1, 0);
  ARow1 = std::max(ARow1, 0);
  ACol2 = std::min(ACol2, XLS_MAXCOL97);
  ARow2 = std::min(ARow2, XLS_MAXROW97);
  return true;
}

std::u16string UpperText(std::u16string_view AText) {
  std::u16string s(AText);
  for (char16_t& c : s) c = UpperChar(c);
  return s;
}

// ---- TFormulaValue -----------------------------------------------------------------

void TFormulaValue::SetFloat(double AValue) {
  ValType = fvFloat;
  vFloat = AValue;
}

void TFormulaValue::SetBoolean(bool AValue) {
  ValType = fvBoolean;
  vBoolean = AValue ? 1 : 0;
}

void TFormulaValue::SetError(TXc12CellError AValue) {
  ValType = fvError;
  vError = AValue;
}

void TFormulaValue::SetString(std::u16string AValue) {
  ValType = fvString;
  vString = std::move(AValue);
}

// ---- TXLSWideStringList --------------------------------------------------------------

void TXLSWideStringList::Changed() {
  if (!FIsUpdating && FChangeEvent) FChangeEvent();
}

int32_t TXLSWideStringList::AddObject(std::u16string AText, intptr_t AObject) {
  FStrings.push_back({std::move(AText), AObject});
  Changed();
  return Count() - 1;
}

void TXLSWideStringList::Insert(int32_t AIndex, std::u16string AText) {
  if (AIndex < 0 || AIndex > Count()) RaiseIndex();
  FStrings.insert(FStrings.begin() + AIndex, TEntry{std::move(AText), 0});
  Changed();
}

void TXLSWideStringList::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseIndex();
  FStrings.erase(FStrings.begin() + AIndex);
  Changed();
}

void TXLSWideStringList::Clear() {
  FStrings.clear();
  Changed();
}

int32_t TXLSWideStringList::IndexOf(std::u16string_view AText) const {
  for (size_t i = 0; i < FStrings.size(); ++i)
    if (FStrings[i].Text == AText) return static_cast<int32_t>(i);
  return -1;
}

std::u16string TXLSWideStringList::GetStrings(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FStrings[static_cast<size_t>(AIndex)].Text : std::u16string();
}

void TXLSWideStringList::SetStrings(int32_t AIndex, std::u16string AText) {
  if (AIndex == Count()) {
    Add(std::move(AText));
    return;
  }
  if (AIndex < 0 || AIndex > Count()) RaiseIndex();
  FStrings[static_cast<size_t>(AIndex)].Text = std::move(AText);
  Changed();
}

intptr_t TXLSWideStringList::GetObjects(int32_t AIndex) const {
  return AIndex >= 0 && AIndex < Count() ? FStrings[static_cast<size_t>(AIndex)].Object : 0;
}

void TXLSWideStringList::SetObjects(int32_t AIndex, intptr_t AObject) {
  if (AIndex == Count()) {
    AddObject(std::u16string(), AObject);
    return;
  }
  if (AIndex < 0 || AIndex > Count()) RaiseIndex();
  FStrings[static_cast<size_t>(AIndex)].Object = AObject;
  Changed();
}

void TXLSWideStringList::EndUpdate() {
  FIsUpdating = false;
  if (FChangeEvent) FChangeEvent();
}

std::u16string TXLSWideStringList::Text() const {
  std::u16string s;
  for (const auto& e : FStrings) {
    s += e.Text;
    s += u"\r\n";
  }
  return s;
}

void TXLSWideStringList::SetText(std::u16string_view AText) {
  const bool updating = FIsUpdating;
  FIsUpdating = true;
  FStrings.clear();
  auto isBreak = [](char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\u2028' || c == u'\u2029';
  };
  size_t start = 0, i = 0;
  while (i < AText.size()) {
    if (!isBreak(AText[i])) {
      ++i;
      continue;
    }
    Add(std::u16string(AText.substr(start, i - start)));
    ++i;
    if (i < AText.size() && (AText[i] == u'\r' || AText[i] == u'\n')) ++i;
    start = i;
  }
  if (start < AText.size()) Add(std::u16string(AText.substr(start)));
  FIsUpdating = updating;
  Changed();
}

std::u16string TXLSWideStringList::Str() const {
  std::u16string s;
  for (const auto& e : FStrings) s += e.Text;
  return s;
}

void TXLSWideStringList::Sort() {
  // Numbers by value, anything else as text. The mixed order is not
  // transitive, so the sort below keeps every index inside the list
  // whatever the comparison answers.
  auto compare = [](const std::u16string& A, const std::u16string& B) {
    double a, b;
    if (TryTextToFloat(std::u16string_view(A), a) && TryTextToFloat(std::u16string_view(B), b))
      return a < b ? -1 : (a > b ? 1 : 0);
    return A.compare(B) < 0 ? -1 : (A == B ? 0 : 1);
  };
  std::function<void(int64_t, int64_t)> sort = [&](int64_t ALo, int64_t AHi) {
    while (ALo < AHi) {
      const std::u16string pivot = FStrings[static_cast<size_t>(ALo + (AHi - ALo) / 2)].Text;
      int64_t i = ALo, j = AHi;
      while (i <= j) {
        while (i < AHi && compare(FStrings[static_cast<size_t>(i)].Text, pivot) < 0) ++i;
        while (j > ALo && compare(pivot, FStrings[static_cast<size_t>(j)].Text) < 0) --j;
        if (i <= j) {
          std::swap(FStrings[static_cast<size_t>(i)], FStrings[static_cast<size_t>(j)]);
          ++i;
          --j;
        }
      }
      // Recurse into the smaller part, loop over the larger one.
      if (j - ALo < AHi - i) {
        if (ALo < j) sort(ALo, j);
        ALo = i;
      } else {
        if (i < AHi) sort(i, AHi);
        AHi = j;
      }
    }
  };
  if (Count() > 1) sort(0, Count() - 1);
  Changed();
}

// ---- TXLSValueWideStringList --------------------------------------------------------------

void TXLSValueWideStringList::AddSkipFirstWord(std::u16string_view AText) {
  const size_t blank = AText.find(u' ');
  if (blank == std::u16string_view::npos || blank == 0)
    Add(std::u16string(AText));
  else
    Add(std::u16string(TrimBlanks(AText.substr(blank + 1))));
}

std::u16string TXLSValueWideStringList::GetValue(int32_t AIndex) const {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  return sep == std::u16string::npos ? s : std::u16string(TrimBlanks(std::u16string_view(s).substr(sep + 1)));
}

std::u16string TXLSValueWideStringList::GetValueName(int32_t AIndex) const {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  return sep == std::u16string::npos ? s : std::u16string(TrimBlanks(std::u16string_view(s).substr(0, sep)));
}

void TXLSValueWideStringList::SetValue(int32_t AIndex, std::u16string_view AValue) {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  std::u16string t = sep == std::u16string::npos ? s + FSepChar : s.substr(0, sep + 1);
  t += AValue;
  SetStrings(AIndex, std::move(t));
}

void TXLSValueWideStringList::SetValueName(int32_t AIndex, std::u16string_view AName) {
  const std::u16string s = GetStrings(AIndex);
  const size_t sep = s.find(FSepChar);
  std::u16string t(AName);
  if (sep != std::u16string::npos) t += s.substr(sep);
  SetStrings(AIndex, std::move(t));
}

std::u16string TXLSValueWideStringList::PrefixText(std::u16string_view APrefix) const {
  std::u16string s;
  for (int32_t i = 0; i < Count(); ++i) {
    s += APrefix;
    s += u' ';
    s += GetStrings(i);
    s += u"\r\n";
  }
  return s;
}

}  // namespace xls
