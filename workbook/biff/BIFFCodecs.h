#pragma once
// Small conversions shared by the BIFF readers and writers: RK numbers,
// error codes, palette colours, the BIFF string forms, cell-range checks,
// the value record of the BIFF formula code, the Escher enumerations and
// record heads, and a wide-string list with name=value access.
//
// Every decoder takes the bytes it may read as a span and never reads past
// it: data too short for what it announces raises EBIFFDataError. Record
// bodies are best parsed through TBIFFByteReader, whose every read checks
// the length that remains.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12Color.h"

namespace xls {

// Record data shorter than its fields or counts say.
class EBIFFDataError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// A checked little-endian reader over one record body.
class TBIFFByteReader {
public:
  explicit TBIFFByteReader(std::span<const uint8_t> AData) : FData(AData) {}

  size_t Position() const { return FPos; }
  size_t Size() const { return FData.size(); }
  size_t Remaining() const { return FData.size() - FPos; }
  // Raises EBIFFDataError unless ACount more bytes are there.
  void Require(size_t ACount) const;
  void Seek(size_t APosition);
  void Skip(size_t ACount);

  uint8_t Byte();
  uint16_t Word();
  uint32_t LongWord();
  int32_t Integer() { return static_cast<int32_t>(LongWord()); }
  double Double();
  // The next ACount bytes, without copying.
  std::span<const uint8_t> Take(size_t ACount);
  // The rest of the data.
  std::span<const uint8_t> Rest() const { return FData.subspan(FPos); }

private:
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

// ---- Numbers and errors ------------------------------------------------------

// Bit 1 set: the value shifted right by 2 as a signed 30-bit integer; clear:
// the upper 32 bits of a double (the two low bits cleared). Bit 0 set: the
// result divided by 100.
double DecodeRK(uint32_t AValue);
// The RK form of a number, tried with the multipliers 1 and 100, as the IEEE
// high word or as a 30-bit integer. Only a form that DecodeRK turns back
// into exactly the same bits is accepted; false when there is none.
bool EncodeRK(double AValue, uint32_t& ARK);

// BIFF error codes: 0x00 #NULL!, 0x07 #DIV/0!, 0x0F #VALUE!, 0x17 #REF!,
// 0x1D #NAME?, 0x24 #NUM!, 0x2A #N/A. Any other code gives errUnknown.
TXc12CellError ErrorCodeToCellError(uint8_t ACode);
// Backwards, on the error's low 7 bits; anything but errNull..errNum gives 0x2A.
uint8_t CellErrorToErrorCode(int32_t AError);
// The error's text; any other code gives "#???".
void ErrorCodeToText(uint8_t ACode, std::u16string& AText);

// ---- Data tables -------------------------------------------------------------

// The option bits of a TABLE record (0x04 the input cell is the row input,
// 0x08 two input cells, 0x10 and 0x20 the first and second input cell
// deleted) as the cell store keeps them (0x04 two input cells, 0x08 row
// input, 0x01 and 0x02 the input cells deleted), and back. The record's
// other bits have no place in the model.
uint8_t TableFlagsToOptions(uint16_t AFlags);
uint16_t TableOptionsToFlags(uint8_t AOptions);

// ---- Palette colours -----------------------------------------------------------

// The index among the palette entries 8..63 of the file formats' palette
// (PaletteBGR; AColor in the same byte order) whose colour has the smallest
// sum of absolute differences of the three colour bytes; the lowest index
// wins a tie.
int32_t NearestPaletteIndex(const TXc12Palette& APalette, uint32_t AColor);
// The palette entry of AIndex and 0x7F (PaletteBGR); 0 for an index beyond
// the palette's 66 entries.
uint32_t PaletteColor(const TXc12Palette& APalette, int32_t AIndex);
// The index, or 64 (automatic) when it exceeds 64.
uint16_t CapColorIndex(uint16_t AIndex);

// ---- Strings -----------------------------------------------------------------------
// The BIFF string forms:
// - an option-byte string body: one option byte (1: UTF-16LE characters
//   follow, anything else: 8-bit characters), then the characters; the
//   character count is stored elsewhere;
// - a byte string with option byte: a byte string (std::string of bytes)
//   whose first byte is the option byte and whose rest are the characters;
// - counted UTF-16 text: a byte count, then that many bytes of UTF-16LE
//   ending in a zero character.
// The decoders answer the bytes they consumed.

// An option-byte string body of ACount characters: option 1 UTF-16LE,
// otherwise each byte widened by its value.
int32_t DecodeBIFFString(std::span<const uint8_t> ABytes, int32_t ACount, std::u16string& AText);
// ACount bytes, each widened by its value.
int32_t Decode8BitString(std::span<const uint8_t> ABytes, int32_t ACount, std::u16string& AText);
// An option-byte string body of ACount characters (1 + 2 x ACount bytes for
// option 1, 1 + ACount otherwise): option 0 converts the 8-bit characters
// with ACodePage, option 1 takes UTF-16LE, any other option converts the
// whole body, option byte included, with ACodePage. A count of 0 gives empty
// text (and consumes the option byte when there is one).
int32_t DecodeShortBIFFString(std::span<const uint8_t> ABytes, int32_t ACount, std::u16string& AText,
                              uint16_t ACodePage = kCodePageWindows1252);
// Counted UTF-16 text of AByteCount bytes: the characters before the first
// zero character, at most AByteCount / 2 - 1 of them; a count of 0 or less
// gives empty text.
void DecodeCountedUTF16(std::span<const uint8_t> ABytes, int32_t AByteCount, std::u16string& AText);
// Option byte 1 followed by the UTF-16LE characters.
void EncodeOptionByteUTF16(std::u16string_view AText, std::string& ABytes);
// A byte string with option byte from an option-byte string body of ACount
// characters: a non-zero option gives [1] + 2 x ACount bytes, zero gives
// [0] + ACount bytes.
int32_t MakeOptionByteString(std::span<const uint8_t> ABody, int32_t ACount, std::string& AByteString);
// 0 for empty text, else 2 x length + 1.
int32_t OptionByteStringSize(std::u16string_view AText);
// The character count of a byte string with option byte.
int32_t OptionByteStringCount(std::string_view AByteString);

// ---- Cells and areas of the 97 grid -------------------------------------------------

// Column 0..255 and row 0..65535.
bool ValidCell(int32_t ACol, int32_t ARow);
bool ValidArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
// False when the area lies wholly outside the 97 grid (C1 > 255, R1 > 65535,
// C2 < 0 or R2 < 0); otherwise clamps it to the grid and answers true. (The
// model's ClipArea clamps to the large grid.)
bool ClipArea97(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2);

// The text upper-cased character by character (Latin, Greek and Cyrillic
// letters, and the full-width Latin ones).
std::u16string UpperText(std::u16string_view AText);

// ---- Formula values --------------------------------------------------------------------

enum TFormulaValType : uint8_t { fvFloat, fvBoolean, fvError, fvString, fvRef, fvArea, fvExtRef, fvExtArea, fvNull };

// A value of the BIFF formula code. Only the fields of ValType mean
// something: vFloat, vBoolean, vError, vString, or for the reference forms
// vArea (a single cell in Col1/Row1) and vExtSheet.
struct TFormulaValue {
  std::u16string vString;
  TFormulaValType ValType = fvNull;
  double vFloat = 0;
  uint8_t vBoolean = 0;
  TXc12CellError vError = errUnknown;
  TXLSCellArea vArea;
  int32_t vExtSheet = -1;

  void SetFloat(double AValue);
  void SetBoolean(bool AValue);
  void SetError(TXc12CellError AValue);
  void SetString(std::u16string AValue);
};

// ---- Escher enumerations and record heads ---------------------------------------------

enum TMSOShapeType : uint8_t {
  mstUnknown,
  mstCtrlLabel,
  mstCtrlButton,
  mstCtrlListBox,
  mstCtrlCheckBox,
  mstCtrlComboBox,
  mstCtrlRadioButton,
  mstCtrlGroupBox,
  mstCtrlScrollBar,
  mstTextBox,
  mstTextShape,
  mstNote,
  mstChart
};

enum TMSOBlipType : uint8_t {
  msoblipERROR,
  msoblipUNKNOWN,
  msoblipEMF,
  msoblipWMF,
  msoblipPICT,
  msoblipJPEG,
  msoblipPNG,
  msoblipDIB
};

inline constexpr std::array<std::u16string_view, 8> MSOBlipTypeNames{u"ERROR", u"UNKNOWN", u"EMF", u"WMF",
                                                                     u"PICT",  u"JPEG",    u"PNG", u"BMP"};

// The 8-byte header of an Escher record.
struct TMSOHeader {
  uint16_t VerInst = 0;  // version in bits 0-3, instance in bits 4-15
  uint16_t FBT = 0;      // record type
  uint32_t Length = 0;
};

struct TMSOFileReGroupItem {
  uint16_t fridNew = 0;
  uint16_t fridOld = 0;
};

struct TMSORecCHILDANCHOR {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TMSORecSPGR {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

struct TMSORecDG {
  uint32_t ShapeCount_ = 0;
  uint32_t CurSpId = 0;
};

// ---- Wide-string lists ------------------------------------------------------------------

// A list of strings, each with an object pointer that it does not own.
// Every change fires OnChange unless an update is open. Reading an entry
// that does not exist gives empty text (or 0); any other index outside the
// allowed range raises EListError "Index out of range".
class TXLSWideStringList {
public:
  virtual ~TXLSWideStringList() = default;

  int32_t Add(std::u16string AText) { return AddObject(std::move(AText), 0); }
  int32_t AddObject(std::u16string AText, intptr_t AObject);
  // AIndex 0..Count.
  void Insert(int32_t AIndex, std::u16string AText);
  void Delete(int32_t AIndex);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FStrings.size()); }
  // Exact, case-sensitive; -1 when absent.
  int32_t IndexOf(std::u16string_view AText) const;

  std::u16string GetStrings(int32_t AIndex) const;
  // AIndex Count appends.
  void SetStrings(int32_t AIndex, std::u16string AText);
  intptr_t GetObjects(int32_t AIndex) const;
  void SetObjects(int32_t AIndex, intptr_t AObject);
  std::u16string operator[](int32_t AIndex) const { return GetStrings(AIndex); }

  void BeginUpdate() { FIsUpdating = true; }
  // Ends the update and always fires OnChange.
  void EndUpdate();

  // Every string followed by CR LF.
  std::u16string Text() const;
  // Clears the list and adds one string per line; a line ends at CR, LF, VT,
  // FF, U+2028 or U+2029, and a CR or LF right after that is part of the end.
  void SetText(std::u16string_view AText);
  // All strings joined without separators.
  std::u16string Str() const;
  // Sorts by a comparison that orders two numbers by value and anything
  // else as case-sensitive text; each object moves with its string.
  void Sort();

  const std::function<void()>& OnChange() const { return FChangeEvent; }
  void SetOnChange(std::function<void()> AValue) { FChangeEvent = std::move(AValue); }

protected:
  void Changed();

private:
  struct TEntry {
    std::u16string Text;
    intptr_t Object = 0;
  };
  std::vector<TEntry> FStrings;
  std::function<void()> FChangeEvent;
  bool FIsUpdating = false;
};

// Strings of the form name=value (the separator is '=').
class TXLSValueWideStringList : public TXLSWideStringList {
public:
  char16_t SeparatorChar() const { return FSepChar; }

  // Adds the trimmed text after the first blank, or the whole text when the
  // blank is missing or first.
  void AddSkipFirstWord(std::u16string_view AText);
  // The trimmed text after the separator, or the whole string without one.
  std::u16string GetValue(int32_t AIndex) const;
  // The trimmed text before the separator, or the whole string without one.
  std::u16string GetValueName(int32_t AIndex) const;
  // Keeps the name and separator and replaces the rest; a string without a
  // separator gets the separator and the value appended.
  void SetValue(int32_t AIndex, std::u16string_view AValue);
  // Replaces the part before the separator, or the whole string.
  void SetValueName(int32_t AIndex, std::u16string_view AName);
  // Every string preceded by APrefix and a blank and followed by CR LF.
  std::u16string PrefixText(std::u16string_view APrefix) const;

private:
  char16_t FSepChar = u'=';
};

}  // namespace xls
