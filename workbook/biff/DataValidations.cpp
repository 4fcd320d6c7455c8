/*
 * Turns the body of a DV record into an editable validation rule and back, and moves a whole group
 * of rules between a stream and the collection, led by its DVAL record. Rules keep their formulas
 * as tokens, so text is decoded or encoded only on request through the formula handler, while
 * explicit lists are built and split here directly. The option word as read stays beside the
 * properties decoded from it, and an assigned flag decides which of the two is written. Loading
 * expects the caller to have read the DVAL body already, with the stream standing at the first DV
 * header.
 */
#include "workbook/biff/DataValidations.h"

#include <algorithm>
#include <memory>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/BIFFRecordLayout.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/BIFFTokens.h"

namespace xls {

namespace {

// The five fields that SaveToStream writes: 2 + 4 + 4 + 4 + 4 bytes.
constexpr int32_t kDVALSize = 18;
// More areas than this make a count taken as none.
constexpr int32_t kMaxDVAreas = 4095;

// The bits of the option word that the rule's properties hold; the others
// (the input-method mode among them) are kept as read.
constexpr uint32_t kOptionBitsModelled = 0x0F | 0x70 | 0x80 | 0x100 | 0x200 | 0x40000 | 0x80000 | 0xF00000;

struct TValidationOptionBit {
  TValidationOption Option;
  uint32_t Bit;
};
// ReadRecord and OptionWord both walk this table, so the two directions agree. A bit added here
// must also join kOptionBitsModelled, or an option that was read and later removed would stay set
// in the written word.
constexpr TValidationOptionBit kValidationOptionBits[] = {
    {voAllowEmptyCells, 0x100}, {voSupressDropDown, 0x200}, {voShowPromptBox, 0x40000}, {voShowErrorBox, 0x80000}};

// A text of the record: character count, flags byte (0: 8-bit characters,
// 1: UTF-16), the characters. Excel writes an empty text as the single
// character 0, which reads as empty.
std::u16string ReadText(TBIFFByteReader& AReader) {
  const uint16_t count = AReader.Word();
  const uint8_t flags = AReader.Byte();
  if (flags > 1) throw EBIFFDataError("Unhandled string in DV");
  std::u16string text;
  // The count is in characters, so UTF-16 text takes twice as many bytes: a count of 5 takes 10.
  const std::span<const uint8_t> chars = AReader.Take(size_t(count) * (flags ? 2 : 1));
  text.reserve(count);
  for (size_t i = 0; i < count; ++i)
    text.push_back(flags ? char16_t(LoadLE16(&chars[2 * i])) : char16_t(chars[i]));
  // The test covers the whole text, so zeros beside other characters are kept, and the placeholder
  // from WriteText comes back as an empty string.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c == 0; })) text.clear();
  return text;
}

void WriteText(std::vector<uint8_t>& ABytes, const std::u16string& AText) {
  if (AText.empty()) {
    // The count 1, 8-bit, the character 0.
    AppendLE16(ABytes, 1);
    ABytes.push_back(0);
    ABytes.push_back(0);
    return;
  }
  // Text goes out as UTF-16 even if it was read as 8-bit characters, so a record can grow when it
  // is loaded and saved unchanged.
  AppendLE16(ABytes, uint32_t(AText.size()));
  ABytes.push_back(1);
  for (char16_t c : AText) AppendLE16(ABytes, c);
}

// A formula is a token size, two bytes that are not kept, then the tokens. WriteFormula puts zero
// in those two bytes.
TRecPTGS ReadFormula(TBIFFByteReader& AReader) {
  const uint16_t size = AReader.Word();
  AReader.Skip(2);
  const std::span<const uint8_t> tokens = AReader.Take(size);
  return TRecPTGS(tokens.begin(), tokens.end());
}

void WriteFormula(std::vector<uint8_t>& ABytes, const TRecPTGS& AFormula) {
  AppendLE16(ABytes, uint32_t(AFormula.size()));
  AppendLE16(ABytes, 0);
  ABytes.insert(ABytes.end(), AFormula.begin(), AFormula.end());
}

// The characters of an explicit list (a formula of one string token); false
// when the tokens are no such string.
bool ListChars(const TRecPTGS& AFormula, std::u16string& AChars) {
  // The token id, the character count and the flags byte must all exist before they are looked at.
  // With a count of 3 and wide characters, the check below then asks for 3 + 6 = 9 bytes.
  if (AFormula.size() <= 2 || AFormula[0] != xptg97Str) return false;
  const size_t count = AFormula[1];
  const bool wide = AFormula[2] & 1;
  if (3 + count * (wide ? 2 : 1) > AFormula.size()) return false;
  AChars.clear();
  for (size_t i = 0; i < count; ++i)
    AChars.push_back(wide ? char16_t(LoadLE16(&AFormula[3 + 2 * i])) : char16_t(AFormula[3 + i]));
  return true;
}

}  // namespace

// ---- TDataValidation -------------------------------------------------------------------

TDataValidation::TDataValidation(TFormulaHandler* AFormulaHandler)
    : FFormulaHandler(AFormulaHandler), FValidationOptions{voAllowEmptyCells, voShowPromptBox, voShowErrorBox} {}

// Like the other property setters, this raises the assigned flag, which makes OptionWord build the
// word from the properties instead of returning the one that was read.
void TDataValidation::SetValidationType(TValidationType AValue) {
  FValidationType = AValue;
  FAssigned = true;
}

void TDataValidation::SetValidationStyle(TValidationStyle AValue) {
  FValidationStyle = AValue;
  FAssigned = true;
}

void TDataValidation::SetValidationOperator(TValidationOperator AValue) {
  FValidationOperator = AValue;
  FAssigned = true;
}

void TDataValidation::SetOptions(TValidationOptions AValue) {
  FValidationOptions = AValue;
  FAssigned = true;
}

// An untouched rule gives back the exact word it was read with. Otherwise the modelled bits are
// cleared and refilled: the three options of a new rule give 0x100 + 0x40000 + 0x80000 = 0xC0100,
// and a style of 2 adds 0x20.
uint32_t TDataValidation::OptionWord() const {
  if (!FAssigned) return FOptions;
  uint32_t w = FOptions & ~kOptionBitsModelled;
  // The explicit-list bit has no property of its own; it follows from the type and the first token
  // of the first formula. It must be set after the mask above has cleared the old one.
  if (FValidationType == vtList && !FFormula1.empty() && FFormula1[0] == xptg97Str) w |= 0x80;
  w |= uint32_t(FValidationType) & 0x0F;
  w |= (uint32_t(FValidationStyle) & 0x07) << 4;
  for (const TValidationOptionBit& b : kValidationOptionBits)
    if (FValidationOptions.Contains(b.Option)) w |= b.Bit;
  w |= (uint32_t(FValidationOperator) & 0x0F) << 20;
  return w;
}

std::u16string TDataValidation::DecodeExpression(const TRecPTGS& AFormula) const {
  std::u16string text;
  // Tested before the handler, so a rule without a handler can still report an empty formula.
  if (AFormula.empty()) return text;
  if (!FFormulaHandler) throw EXLSException("No formula handler for the data validation");
  // Relative references (tRefN, tAreaN) are relative to the first cell of
  // the rule's first area.
  int32_t row = -1, col = -1;
  if (FAreas.Count() > 0) {
    row = FAreas[0]->Row1();
    col = FAreas[0]->Col1();
  }
  FFormulaHandler->DecodeFormulaRel(AFormula, text, row, col, -1);
  return text;
}

void TDataValidation::EncodeExpression(std::u16string_view AText, TRecPTGS& AFormula) {
  if (AText.empty()) {
    AFormula.clear();
    FAssigned = true;
    return;
  }
  if (!FFormulaHandler) throw EXLSException("No formula handler for the data validation");
  uint8_t buf[512];
  const int32_t size = FFormulaHandler->EncodeFormula(AText, 0x20, int32_t(sizeof buf), buf);
  // The record has no room for the data of array constants.
  if (FFormulaHandler->Encoder().ArrayDataSize() > 0)
    throw EXLSException("Array constants can not be used in a data validation");
  // Reached only once the text is encoded and holds no array constants, so an exception above
  // leaves the old tokens in place.
  AFormula.assign(buf, buf + size);
  FAssigned = true;
}

// Stores the values as one wide string token with a zero character between neighbours. "Yes" and
// "No" give 5 characters plus 1 separator, a stored count of 6 and 3 + 12 = 15 bytes. When the
// values hold no characters at all the rule stays as it was.
void TDataValidation::SetList(const std::vector<std::u16string>& AValues) {
  size_t total = 0;
  for (const auto& v : AValues) total += v.size();
  if (total == 0) return;
  const size_t n = AValues.size();
  // The count has to fit the token's single length byte. The test comes before the setters, so a
  // list that is too long changes nothing.
  if (total + n >= 256) throw EXLSException("There can be max 255 characthers in a list");
  SetValidationType(vtList);
  SetValidationOperator(vopBetween);
  const size_t chars = total + n - 1;
  TRecPTGS f{xptg97Str, uint8_t(chars), 1};
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) f.insert(f.end(), {0, 0});
    for (char16_t c : AValues[i]) f.insert(f.end(), {uint8_t(c), uint8_t(c >> 8)});
  }
  FFormula1 = std::move(f);
}

// One more than the number of separators, which matches what GetList returns: an empty string
// token counts as one empty value. A list whose formula is not a string token, such as a cell
// range, gives 0.
int32_t TDataValidation::GetListSize() const {
  std::u16string chars;
  if (FValidationType != vtList || !ListChars(FFormula1, chars)) return 0;
  return int32_t(std::count(chars.begin(), chars.end(), u'\0')) + 1;
}

bool TDataValidation::GetList(std::vector<std::u16string>& AValues) const {
  AValues.clear();
  std::u16string chars;
  if (FValidationType != vtList || !ListChars(FFormula1, chars)) return false;
  size_t start = 0;
  // For "Yes", zero, "No" the first pass finds the separator at 3 and restarts at 4; the second
  // finds none, takes the rest and stops. A separator at the very end therefore yields a final
  // empty value.
  for (;;) {
    const size_t p = chars.find(u'\0', start);
    AValues.push_back(chars.substr(start, p == std::u16string::npos ? std::u16string::npos : p - start));
    if (p == std::u16string::npos) break;
    start = p + 1;
  }
  return true;
}

void TDataValidation::Assign(const TCollectionItemMoveCopy& ASource) {
  const auto* src = dynamic_cast<const TDataValidation*>(&ASource);
  if (!src) throw EXLSException("Object is not TDataValidation");
  if (src == this) return;
  // Copied along with the properties because the bits outside kOptionBitsModelled live only here.
  FOptions = src->FOptions;
  FValidationOptions = src->FValidationOptions;
  FInputTitle = src->FInputTitle;
  FErrorTitle = src->FErrorTitle;
  FInputMsg = src->FInputMsg;
  FErrorMsg = src->FErrorMsg;
  FFormula1 = src->FFormula1;
  FFormula2 = src->FFormula2;
  FValidationType = src->FValidationType;
  FValidationStyle = src->FValidationStyle;
  FValidationOperator = src->FValidationOperator;
  FAreas.Assign(src->FAreas);
  FAssigned = true;
}

void TDataValidation::ReadRecord(std::span<const uint8_t> ABody) {
  TBIFFByteReader r(ABody);
  const uint32_t options = r.LongWord();
  std::u16string texts[4];
  // The order is input title, error title, input message, error message, and RecordBody must write
  // the same one.
  for (auto& t : texts) t = ReadText(r);
  TRecPTGS f1 = ReadFormula(r);
  TRecPTGS f2 = ReadFormula(r);
  int32_t count = r.Word();
  if (count > kMaxDVAreas) count = 0;
  std::vector<TRecCellArea> areas;
  for (int32_t i = 0; i < count; ++i) areas.push_back(ReadRecCellArea(r));
  // The whole record has been read: only now does the rule change.
  FOptions = options;
  FValidationType = static_cast<TValidationType>(options & 0x0F);
  FValidationStyle = static_cast<TValidationStyle>((options >> 4) & 0x07);
  FValidationOperator = static_cast<TValidationOperator>((options >> 20) & 0x0F);
  FValidationOptions = {};
  for (const TValidationOptionBit& b : kValidationOptionBits)
    if (options & b.Bit) FValidationOptions.Include(b.Option);
  FInputTitle = std::move(texts[0]);
  FErrorTitle = std::move(texts[1]);
  FInputMsg = std::move(texts[2]);
  FErrorMsg = std::move(texts[3]);
  FFormula1 = std::move(f1);
  FFormula2 = std::move(f2);
  FAreas.Clear();
  for (const TRecCellArea& a : areas) FAreas.Add(a);
  // Properties and option word now agree, so the word is written back as read until something is
  // set.
  FAssigned = false;
}

std::vector<uint8_t> TDataValidation::RecordBody() const {
  std::vector<uint8_t> b;
  AppendLE32(b, OptionWord());
  for (const std::u16string* t : {&FInputTitle, &FErrorTitle, &FInputMsg, &FErrorMsg}) WriteText(b, *t);
  WriteFormula(b, FFormula1);
  WriteFormula(b, FFormula2);
  // Only what lies on the grid can be written.
  std::vector<TRecCellAreaI> areas;
  for (int32_t i = 0; i < FAreas.Count(); ++i) {
    // Clipping works on this copy, so the rule keeps its full areas.
    TRecCellAreaI a = FAreas[i]->AsRecArea();
    if (a.Col1 <= a.Col2 && a.Row1 <= a.Row2 && ClipArea97(a.Col1, a.Row1, a.Col2, a.Row2)) areas.push_back(a);
  }
  // Counted after filtering, so it matches the areas that follow. A rule with no area left is
  // still written, with a count of 0.
  AppendLE16(b, uint32_t(areas.size()));
  for (const auto& a : areas) AppendRecCellArea(b, a.Col1, a.Row1, a.Col2, a.Row2);
  return b;
}

// ---- TDataValidations ------------------------------------------------------------------

TDataValidations::TDataValidations(TSheet* AOwner, TFormulaHandler* AFormulaHandler)
    : FOwner(AOwner), FFormulaHandler(AFormulaHandler) {}

TDataValidation* TDataValidations::Add() {
  return static_cast<TDataValidation*>(AddItem(std::make_unique<TDataValidation>(FFormulaHandler)));
}

// The unchecked cast relies on the collection holding nothing but TDataValidation items.
TDataValidation& TDataValidations::DataValidation(int32_t AIndex) const {
  return *static_cast<TDataValidation*>(GetItems(AIndex));
}

// The DVAL fields go back to their defaults too, so settings from an earlier load do not reach the
// next save.
void TDataValidations::Clear() {
  TCollectionMoveCopy::Clear();
  FRecDVAL = TRecDVAL();
}

void TDataValidations::LoadFromStream(TXLSStream& AStream, std::span<const uint8_t> ADVAL) {
  TBIFFByteReader r(ADVAL);
  r.Require(kDVALSize);
  TRecDVAL dval;
  ReadLayout(dval, r, 5);
  // Everything is read before anything changes, so that a broken group
  // leaves no half-read rules behind.
  std::vector<std::unique_ptr<TDataValidation>> rules;
  std::vector<uint8_t> body;
  for (uint32_t i = 0; i < dval.DVCount; ++i) {
    TBIFFHeader header;
    // An announced count larger than the real number of rules ends here, at the first record that
    // is not a DV.
    if (AStream.ReadHeader(header) != 4 || header.RecID != kRecDV)
      throw EXLSException("Excpected record missing: DV");
    body.resize(header.Length);
    if (header.Length && AStream.Read(body.data(), header.Length) != header.Length)
      throw EBIFFDataError("DV record is cut short");
    rules.push_back(std::make_unique<TDataValidation>(FFormulaHandler));
    rules.back()->ReadRecord(body);
  }
  FRecDVAL = dval;
  // Loaded rules are appended to those already present, whereas the DVAL fields are replaced.
  for (auto& rule : rules) AddItem(std::move(rule));
}

void TDataValidations::SaveToStream(TXLSStream& AStream) const {
  if (Count() == 0) return;
  // All bodies are built and measured before the first write, so a rule that is too large raises
  // its exception with nothing of the group in the stream.
  std::vector<std::vector<uint8_t>> bodies;
  for (int32_t i = 0; i < Count(); ++i) {
    bodies.push_back(DataValidation(i).RecordBody());
    if (bodies.back().size() > size_t(kMaxRecordSize97))
      throw EXLSException("Data validation is too large for its record");
  }
  std::vector<uint8_t> dval;
  AppendLE16(dval, FRecDVAL.Options);
  AppendLE32(dval, FRecDVAL.X);
  AppendLE32(dval, FRecDVAL.Y);
  AppendLE32(dval, uint32_t(FRecDVAL.DropDownId));
  // Taken from the collection, not from the DVAL record read earlier, since rules may have been
  // added since. LoadFromStream reads exactly this many DV records.
  AppendLE32(dval, uint32_t(Count()));
  AStream.WriteHeader(kRecDVAL, uint16_t(dval.size()));
  AStream.Write(dval.data(), int32_t(dval.size()));
  for (const auto& b : bodies) {
    AStream.WriteHeader(kRecDV, uint16_t(b.size()));
    if (!b.empty()) AStream.Write(b.data(), int32_t(b.size()));
  }
}

}  // namespace xls
