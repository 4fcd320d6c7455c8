/*
 * Reads and writes the text of shapes, and the OBJ record of the buttons, check boxes and option
 * buttons that carry such text. Text is a run of records: a drawing record, TXO, then CONTINUE
 * records for the characters and for the formatting runs. Read decodes them and also keeps them in
 * FRawText; WriteText repeats those while there are any and otherwise builds the run from the
 * fields. The controls write their OBJ record first and let WriteText follow. Macro formulas are
 * kept as whole ftMacro bodies, and the name number in them is read and patched in place.
 */
#include "workbook/biff/escher/ShapeObjectText.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/BIFFTokens.h"

namespace xls {

namespace {

constexpr uint16_t kFBTClientTextbox = 0xF00D;
// Byte offsets in the fixed 18-byte part of TXO. The word at 16 is its last and gives the number
// of formula bytes that follow.
constexpr size_t kTXOTextLenAt = 10;
constexpr size_t kTXOFormatLenAt = 12;
constexpr size_t kTXOExSizeAt = 16;

// Reads the next record whole; false at the end of the stream.
bool ReadRecord(TXLSStream& AStream, TBIFFHeader& AHeader, std::vector<uint8_t>& ABody) {
  if (AStream.ReadHeader(AHeader) < 4) return false;
  // Sized anew for each record, so a caller may pass a vector it has just moved from.
  ABody.resize(AHeader.Length);
  if (AHeader.Length > 0) AStream.Read(ABody.data(), AHeader.Length);
  return true;
}

// The size must fit the 16-bit length of a record; callers split or limit their data beforehand.
void WriteTextRecord(TXLSStream& AStream, uint16_t AId, const std::vector<uint8_t>& ABody) {
  AStream.WriteHeader(AId, static_cast<uint16_t>(ABody.size()));
  if (!ABody.empty()) AStream.Write(ABody.data(), static_cast<int32_t>(ABody.size()));
}

// The ftEnd sub-record that closes an OBJ record.
void WriteObjEnd(TXLSStream& AStream) { AStream.WLWord(0); }

}  // namespace

// ---- Text ----------------------------------------------------------------------

TShapeOutsideMsoBaseText::TShapeOutsideMsoBaseText(uint16_t AObjId, TMSOShapeType AShapeType)
    : TShapeOutsideMso(AObjId, AShapeType), FpTXO(kTXOFixedSize, 0) {}

// Relies on FpTXO holding at least the 18 fixed bytes, which the constructor, Read and the setters
// see to. The two length words are brought up to date by WriteText, so they can lag behind a text
// set since.
TRecTXO TShapeOutsideMsoBaseText::TXO() const {
  TRecTXO r;
  r.Options = ObjWord(FpTXO, 0);
  r.Orientation = ObjWord(FpTXO, 2);
  std::copy(FpTXO.begin() + 4, FpTXO.begin() + 10, r.Reserved);
  r.TextLen = ObjWord(FpTXO, kTXOTextLenAt);
  r.FormatLen = ObjWord(FpTXO, kTXOFormatLenAt);
  r.Reserved2a = ObjWord(FpTXO, 14);
  r.ExSize = ObjWord(FpTXO, kTXOExSizeAt);
  return r;
}

void TShapeOutsideMsoBaseText::SetTXO(const TRecTXO& AValue) {
  if (kTXOFixedSize + AValue.ExSize > kMaxRecordSize97) throw EEscherError("TXO formula longer than a record");
  // An ExSize of 10 gives 28 bytes. Formula bytes already there stay as far as they fit, and new
  // ones are zero.
  FpTXO.resize(kTXOFixedSize + AValue.ExSize, 0);
  SetObjWord(FpTXO, 0, AValue.Options);
  SetObjWord(FpTXO, 2, AValue.Orientation);
  std::copy(std::begin(AValue.Reserved), std::end(AValue.Reserved), FpTXO.begin() + 4);
  SetObjWord(FpTXO, kTXOTextLenAt, AValue.TextLen);
  SetObjWord(FpTXO, kTXOFormatLenAt, AValue.FormatLen);
  SetObjWord(FpTXO, 14, AValue.Reserved2a);
  SetObjWord(FpTXO, kTXOExSizeAt, AValue.ExSize);
  TextTouched();
}

void TShapeOutsideMsoBaseText::SetText(std::u16string_view AValue) {
  // The length word in TXO has 16 bits. It counts UTF-16 units, so a surrogate pair takes two.
  if (AValue.size() > 0xFFFF) throw EEscherError("Text of a shape longer than 65535 characters");
  FText = AValue;
  TextTouched();
}

void TShapeOutsideMsoBaseText::SetFormatting(const std::vector<TRecTXORUN>& AValue) {
  // All runs are written into one CONTINUE record, which bounds their number.
  if (AValue.size() > kMaxTXORuns) throw EEscherError("Too many formatting runs in a shape text");
  FTXORuns.clear();
  // The caller's list must include the closing run, because WriteText overwrites the character
  // index of the last one with the text length.
  for (const TRecTXORUN& r : AValue) FTXORuns.push_back({r.CharIndex, r.FontIndex, 0});
  TextTouched();
}

void TShapeOutsideMsoBaseText::SetDefaultTxo() {
  FText.clear();
  FpTXO.assign(kTXOFixedSize, 0);
  SetObjWord(FpTXO, 0, 0x0212);
  // Two runs are one for the text from character 0 and the closing one, whose index WriteText
  // fills in.
  FTXORuns.assign(2, TRecTXORUN{});
  TextTouched();
}

void TShapeOutsideMsoBaseText::Read(TXLSStream& AStream) {
  // Everything is gathered in locals and moved to the members at the end, so a throw on the way
  // keeps the former text.
  std::vector<TRawRecord> raw;
  TBIFFHeader header;
  std::vector<uint8_t> body;
  // The ClientTextbox record of the shape travels in a record of its own.
  if (!ReadRecord(AStream, header, body) || (header.RecID != kRecMSODRAWING && header.RecID != kRecCONTINUE))
    throw EEscherError("Excpected record missing: MSODRAWING");
  raw.push_back({header.RecID, body});
  if (!ReadRecord(AStream, header, body) || header.RecID != kRecTXO)
    throw EEscherError("Excpected record missing: TXO");
  if (body.size() < kTXOFixedSize) throw EEscherError("TXO record shorter than 18 bytes");
  // Checked here so that WriteText can later rely on the formula size stored in the record.
  if (static_cast<size_t>(kTXOFixedSize + ObjWord(body, kTXOExSizeAt)) > body.size())
    throw EEscherError("TXO formula runs beyond its record");
  // A copy, because the body itself moves into the raw records while the lengths are still needed.
  std::vector<uint8_t> txo = body;
  raw.push_back({header.RecID, std::move(body)});
  // This length is in characters, the formatting length below in bytes.
  const size_t textLen = ObjWord(txo, kTXOTextLenAt);
  const size_t formatLen = ObjWord(txo, kTXOFormatLenAt);

  std::u16string text;
  std::vector<TRecTXORUN> runs;
  // Without text no CONTINUE record is read, whatever formatting length TXO gives. WriteText keeps
  // to the same rule.
  if (textLen > 0) {
    text.reserve(textLen);
    // Pieces of one byte per character and of UTF-16 may follow each other;
    // every character ends up as UTF-16.
    while (text.size() < textLen) {
      // Peeking first leaves a record that is not part of the text unread in the stream.
      if (AStream.PeekHeader() != kRecCONTINUE) throw EEscherError("TXO text ends before its length: CONTINUE record missing");
      ReadRecord(AStream, header, body);
      if (body.empty()) throw EEscherError("TXO text CONTINUE record without option byte");
      const bool wide = (body[0] & 0x01) != 0;
      // The first byte is the option byte: a body of 9 bytes holds 8 narrow characters or 4 wide
      // ones. An odd byte left over in a wide piece is not decoded.
      const size_t avail = wide ? (body.size() - 1) / 2 : body.size() - 1;
      // Characters beyond the announced length are not decoded either, but they stay in the raw
      // record and are written back with it.
      const size_t take = std::min(avail, textLen - text.size());
      for (size_t i = 0; i < take; ++i) {
        text.push_back(wide ? static_cast<char16_t>(LoadLE16(&body[1 + 2 * i]))
                            : static_cast<char16_t>(body[1 + i]));
      }
      raw.push_back({header.RecID, std::move(body)});
    }
    if (formatLen > 0) {
      // A run takes 8 bytes, so a length of 16 means two runs.
      if (formatLen % 8 != 0) throw EEscherError("TXO formatting runs length is not a multiple of 8");
      if (AStream.PeekHeader() != kRecCONTINUE) throw EEscherError("TXO formatting runs: CONTINUE record missing");
      ReadRecord(AStream, header, body);
      if (formatLen > body.size()) throw EEscherError("TXO formatting runs beyond their record");
      for (size_t at = 0; at < formatLen; at += 8) {
        // Character index, font index, then a reserved dword with its low word first.
        runs.push_back({ObjWord(body, at), ObjWord(body, at + 2),
                        static_cast<uint32_t>(ObjWord(body, at + 4) | (ObjWord(body, at + 6) << 16))});
      }
      raw.push_back({header.RecID, std::move(body)});
    }
  }
  FpTXO = std::move(txo);
  FText = std::move(text);
  FTXORuns = std::move(runs);
  FRawText = std::move(raw);
}

void TShapeOutsideMsoBaseText::Write(TXLSStream& AStream) { WriteText(AStream); }

void TShapeOutsideMsoBaseText::WriteText(TXLSStream& AStream) {
  // While the records as read are there they go out untouched, and the fields below are not
  // consulted.
  if (!FRawText.empty()) {
    for (const TRawRecord& r : FRawText) WriteTextRecord(AStream, r.Id, r.Body);
    return;
  }
  const auto textLen = static_cast<uint16_t>(FText.size());
  // The last run marks the end of the text, so its index has to equal the length: 5 for a text of
  // 5 characters.
  if (!FTXORuns.empty()) FTXORuns.back().CharIndex = textLen;
  SetObjWord(FpTXO, kTXOTextLenAt, textLen);
  // Two runs give 16. An empty text gets 0, since no CONTINUE record follows it.
  SetObjWord(FpTXO, kTXOFormatLenAt, FText.empty() ? 0 : static_cast<uint16_t>(8 * FTXORuns.size()));

  // The drawing record contains just the 8-byte header of an empty ClientTextbox.
  AStream.WriteHeader(kRecMSODRAWING, 8);
  AStream.WriteMSOHeader(0, 0, kFBTClientTextbox, 0);
  const size_t txoLen = kTXOFixedSize + ObjWord(FpTXO, kTXOExSizeAt);
  if (FpTXO.size() < txoLen) FpTXO.resize(txoLen, 0);
  AStream.WriteHeader(kRecTXO, static_cast<uint16_t>(txoLen));
  AStream.Write(FpTXO.data(), static_cast<int32_t>(txoLen));
  if (FText.empty()) return;

  // Each character takes two bytes, so a piece ends on a whole UTF-16 unit. One character more
  // than a piece holds gives a second record of 3 bytes.
  constexpr size_t kPieceChars = kTXOPieceBytes / 2;
  for (size_t at = 0; at < FText.size(); at += kPieceChars) {
    const size_t n = std::min(kPieceChars, FText.size() - at);
    std::vector<uint8_t> piece;
    piece.reserve(1 + 2 * n);
    // Option byte: the piece is UTF-16, even where one byte per character would do.
    piece.push_back(0x01);
    for (size_t i = 0; i < n; ++i) AppendLE16(piece, FText[at + i]);
    WriteTextRecord(AStream, kRecCONTINUE, piece);
  }
  if (FTXORuns.empty()) return;
  std::vector<uint8_t> runs;
  for (const TRecTXORUN& r : FTXORuns) {
    AppendLE16(runs, r.CharIndex);
    AppendLE16(runs, r.FontIndex);
    AppendLE16(runs, static_cast<uint16_t>(r.Reserved));
    AppendLE16(runs, static_cast<uint16_t>(r.Reserved >> 16));
  }
  // The runs are not split, as Read looks for them in a single record.
  WriteTextRecord(AStream, kRecCONTINUE, runs);
}

void TShapeOutsideMsoBaseText::AssignText(TShapeOutsideMsoBaseText& ADest) const {
  ADest.FpTXO = FpTXO;
  ADest.FText = FText;
  ADest.FTXORuns = FTXORuns;
  // The raw records go along, so a copy of an unchanged text is also written as read.
  ADest.FRawText = FRawText;
}

void TShapeOutsideMsoBaseText::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeOutsideMsoBaseText*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  AssignText(*dest);
}

void TShapeOutsideMsoNote::Assign(TShapeOutsideMso& ADest) const {
  // The base call checks the type and throws on a mismatch. A destination that has text but is no
  // note receives the text alone.
  TShapeOutsideMsoBaseText::Assign(ADest);
  if (auto* note = dynamic_cast<TShapeOutsideMsoNote*>(&ADest)) {
    note->FCellCol = FCellCol;
    note->FCellRow = FCellRow;
    note->FNoteOptions = FNoteOptions;
    note->FAuthor = FAuthor;
    note->FReadRecord = FReadRecord;
    note->FReadRecordMade = FReadRecordMade;
  }
}

// ---- Macro ---------------------------------------------------------------------

std::u16string TShapeOutsideMsoBaseTextMacro::GetMacro() const {
  // No macro, another kind of formula or no name table gives an empty string rather than an error.
  if (!FInternalNames || FMacroFormula.size() < 11 || FMacroFormula[6] != xptg97NameX) return {};
  const int32_t number = ObjWord(FMacroFormula, 9);
  // Name numbers count from 1 and the table from 0: number 3 is Items(2), and 0 refers to no name.
  if (number < 1 || number > FInternalNames->Count()) return {};
  return FInternalNames->Items(number - 1).FormulaText();
}

bool TShapeOutsideMsoBaseTextMacro::SetMacro(std::u16string_view AValue, int32_t AExtSheet) {
  // A missing name table is treated like a name that is not found.
  const int32_t index = FInternalNames ? FInternalNames->FindName(AValue) : -1;
  if (index < 0) throw EEscherError(u"Can not find Name " + std::u16string(AValue));
  SetMacroIndex(index, AExtSheet);
  return true;
}

// ANameIndex counts from 0 and is stored one higher, so index 2 becomes number 3, which GetMacro
// turns back. The 14 bytes are 2 for the token length, 4 unused, 7 of token and 1 of padding.
void TShapeOutsideMsoBaseTextMacro::SetMacroIndex(int32_t ANameIndex, int32_t AExtSheet) {
  // Token length 7, 4 unused bytes, ptgNameX (EXTERNSHEET index, name
  // number, reserved word) and a pad byte.
  FMacroFormula.assign(14, 0);
  FMacroFormula[0] = 7;
  FMacroFormula[6] = xptg97NameX;
  SetObjWord(FMacroFormula, 7, static_cast<uint16_t>(AExtSheet));
  SetObjWord(FMacroFormula, 9, static_cast<uint16_t>(ANameIndex + 1));
}

void TShapeOutsideMsoBaseTextMacro::NameIndexChanged(int32_t ADelta) {
  // Reaching the name number at 9 takes 11 bytes. Formulas that do not refer to a name have
  // nothing to shift.
  if (FMacroFormula.size() < 11 || FMacroFormula[6] != xptg97NameX) return;
  SetObjWord(FMacroFormula, 9, static_cast<uint16_t>(ObjWord(FMacroFormula, 9) + ADelta));
}

// The name table is not copied, so the copied name number is looked up in the table ADest already
// has.
void TShapeOutsideMsoBaseTextMacro::AssignMacro(TShapeOutsideMsoBaseTextMacro& ADest) const {
  AssignText(ADest);
  ADest.FMacroFormula = FMacroFormula;
  ADest.FOptions = FOptions;
  ADest.FCmoReserved = FCmoReserved;
}

// ---- Button --------------------------------------------------------------------

TShapeControlButton::TShapeControlButton(uint16_t AObjId, TInternalNames* AInternalNames)
    : TShapeOutsideMsoBaseTextMacro(AObjId, mstCtrlButton, AInternalNames) {
  FOptions = 0x4001;
  FOwnsObjData = true;
}

bool TShapeControlButton::ParseOBJ(TBaseRecordStorage& AOBJ) {
  // Cleared first, so a record without ftMacro does not leave an earlier macro behind.
  FMacroFormula.clear();
  ParseSubRecs(AOBJ, "Unknown record %.4X in OBJ LBS", [&](const TRecordData& ASub) {
    if (ASub.RecId != kFtMacro) return false;
    FMacroFormula = ASub.Data;
    return true;
  });
  FOwnsObjData = true;
  return true;
}

void TShapeControlButton::Write(TXLSStream& AStream) {
  // The 4 bytes added are the closing ftEnd.
  AStream.WriteHeader(kRecOBJ, static_cast<uint16_t>(CmoSize() + SubRecSize(FMacroFormula) + 4));
  WriteCmo(AStream, static_cast<uint16_t>(ObjType()));
  WriteSubRec(AStream, kFtMacro, FMacroFormula);
  WriteObjEnd(AStream);
  WriteText(AStream);
}

void TShapeControlButton::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeControlButton*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  AssignMacro(*dest);
}

// ---- Check box and option button --------------------------------------------

TShapeControlCheckBase::TShapeControlCheckBase(uint16_t AObjId, TMSOShapeType AShapeType,
                                               TInternalNames* AInternalNames)
    : TShapeOutsideMsoBaseTextMacro(AObjId, AShapeType, AInternalNames), FCBLS(12, 0) {
  FOptions = 0x0011;
  FOwnsObjData = true;
}

// Only the low two bits hold the state, so the result is 0 to 3. A missing or short ftCbls reads
// as 0.
uint16_t TShapeControlCheckBase::State() const { return FCBLS.size() < 2 ? 0 : ObjWord(FCBLS, 0) & 0x0003; }

void TShapeControlCheckBase::SetState(uint16_t AValue) {
  if (FCBLS.size() < 2) FCBLS.resize(12, 0);
  // The other 14 bits survive: state 2 set on 0x0105 gives 0x0106.
  SetObjWord(FCBLS, 0, static_cast<uint16_t>((ObjWord(FCBLS, 0) & ~0x0003) | (AValue & 0x0003)));
}

void TShapeControlCheckBase::GetDestCell(int32_t& ACol, int32_t& ARow) const {
  // FCBLSFMLA is the whole body, unlike the stripped link of a list box, so the token comes after
  // 6 bytes and the cell words are at 7 and 9.
  if (FCBLSFMLA.size() < 11 || FCBLSFMLA[6] != xptg97Ref) throw EEscherError("Unknown SBS formula.");
  ARow = ObjWord(FCBLSFMLA, 7);
  ACol = ObjWord(FCBLSFMLA, 9);
}

// Fills the four bodies that check boxes and option buttons share and offers the other sub-records
// passed to the callback to ATake, which returns whether it took them.
void TShapeControlCheckBase::ParseCheckOBJ(const TBaseRecordStorage& AOBJ, const char* AUnknownFormat,
                                           const std::function<bool(const TRecordData&)>& ATake) {
  FMacroFormula.clear();
  FCBLS.clear();
  FCBLSFMLA.clear();
  FCBLSDATA.clear();
  ParseSubRecs(AOBJ, AUnknownFormat, [&](const TRecordData& ASub) {
    std::vector<uint8_t>* target = ASub.RecId == kFtMacro      ? &FMacroFormula
                                   : ASub.RecId == kFtCbls     ? &FCBLS
                                   : ASub.RecId == kFtCblsFmla ? &FCBLSFMLA
                                   : ASub.RecId == kFtCblsData ? &FCBLSDATA
                                                               : nullptr;
    if (!target) return ATake(ASub);
    *target = ASub.Data;
    return true;
  });
  FOwnsObjData = true;
}

void TShapeControlCheckBase::AssignCheck(TShapeControlCheckBase& ADest) const {
  AssignMacro(ADest);
  ADest.FCBLS = FCBLS;
  ADest.FCBLSFMLA = FCBLSFMLA;
  ADest.FCBLSDATA = FCBLSDATA;
}

// The bodies go out in the order of the list, which each control chooses. The pointers refer to
// its own fields and are used only during the call.
void TShapeControlCheckBase::WriteCheckOBJ(
    TXLSStream& AStream, std::initializer_list<std::pair<uint16_t, const std::vector<uint8_t>*>> ASubRecs) const {
  int32_t len = CmoSize() + 4;
  for (const auto& [ft, body] : ASubRecs) len += SubRecSize(*body);
  AStream.WriteHeader(kRecOBJ, static_cast<uint16_t>(len));
  WriteCmo(AStream, static_cast<uint16_t>(ObjType()));
  for (const auto& [ft, body] : ASubRecs) WriteSubRec(AStream, ft, *body);
  WriteObjEnd(AStream);
}

bool TShapeControlCheckBox::ParseOBJ(TBaseRecordStorage& AOBJ) {
  // A check box has no sub-records of its own beyond the shared ones, so it refuses the rest.
  ParseCheckOBJ(AOBJ, "Unknown record %.4X in OBJ CBLS", [](const TRecordData&) { return false; });
  return true;
}

void TShapeControlCheckBox::Write(TXLSStream& AStream) {
  WriteCheckOBJ(AStream,
                {{kFtCbls, &FCBLS}, {kFtMacro, &FMacroFormula}, {kFtCblsFmla, &FCBLSFMLA}, {kFtCblsData, &FCBLSDATA}});
  WriteText(AStream);
}

void TShapeControlCheckBox::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeControlCheckBox*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  AssignCheck(*dest);
}

bool TShapeControlRadioButton::ParseOBJ(TBaseRecordStorage& AOBJ) {
  // ParseCheckOBJ clears only the shared bodies, so these two have to be emptied here.
  FRBO.clear();
  FRBODATA.clear();
  ParseCheckOBJ(AOBJ, "Unknown record %.4X in OBJ RBO", [&](const TRecordData& ASub) {
    if (ASub.RecId != kFtRbo && ASub.RecId != kFtRboData) return false;
    (ASub.RecId == kFtRbo ? FRBO : FRBODATA) = ASub.Data;
    return true;
  });
  return true;
}

void TShapeControlRadioButton::Write(TXLSStream& AStream) {
  // ftRbo goes right behind ftCbls and ftRboData to the end, with the shared sub-records in the
  // same order as for a check box.
  WriteCheckOBJ(AStream,
                {{kFtCbls, &FCBLS},
                 {kFtRbo, &FRBO},
                 {kFtMacro, &FMacroFormula},
                 {kFtCblsFmla, &FCBLSFMLA},
                 {kFtCblsData, &FCBLSDATA},
                 {kFtRboData, &FRBODATA}});
  WriteText(AStream);
}

void TShapeControlRadioButton::Assign(TShapeOutsideMso& ADest) const {
  auto* dest = dynamic_cast<TShapeControlRadioButton*>(&ADest);
  if (!dest) throw EEscherError("Wrong type of shape in Assign");
  // Copies the text, macro and shared check data; the two bodies peculiar to option buttons
  // follow.
  AssignCheck(*dest);
  dest->FRBO = FRBO;
  dest->FRBODATA = FRBODATA;
}

}  // namespace xls
