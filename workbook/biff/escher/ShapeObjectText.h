#pragma once
// Shape objects that carry a text: text boxes, labels and other text shapes,
// notes, and the button, check box and option button controls.
//
// Their text travels after the OBJ record: an MSODRAWING holding the
// ClientTextbox record, the TXO record, the characters in CONTINUE records
// (each led by a flag byte: 0 one byte per character, 1 UTF-16) and a last
// CONTINUE with the formatting runs. A text read and not changed is written
// back with the records as read; a changed or new text is written as UTF-16.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/ShapeObject.h"

namespace xls {

// The fixed part of a TXO record body; ExSize bytes of ExData follow.
struct TRecTXO {
  uint16_t Options = 0;
  uint16_t Orientation = 0;
  uint8_t Reserved[6] = {};
  uint16_t TextLen = 0;
  uint16_t FormatLen = 0;
  uint16_t Reserved2a = 0;
  uint16_t ExSize = 0;
};
inline constexpr int32_t kTXOFixedSize = 18;

// One formatting run: the font of the characters from CharIndex on.
struct TRecTXORUN {
  uint16_t CharIndex = 0;
  uint16_t FontIndex = 0;
  uint32_t Reserved = 0;
  bool operator==(const TRecTXORUN&) const = default;
};

// Formatting runs one CONTINUE record holds (the closing run included).
inline constexpr size_t kMaxTXORuns = kMaxRecordSize97 / 8;

// Characters of one text CONTINUE record at most, written as UTF-16: the
// body after the option byte, rounded down to whole characters.
inline constexpr int32_t kTXOPieceBytes = (kMaxRecordSize97 - 1) / 2 * 2;

class TShapeOutsideMsoBaseText : public TShapeOutsideMso {
public:
  // A new text object: empty text and a TXO of zeros.
  TShapeOutsideMsoBaseText(uint16_t AObjId, TMSOShapeType AShapeType);

  void Assign(TShapeOutsideMso& ADest) const override;
  // The ClientTextbox MSODRAWING, the TXO and its CONTINUE records.
  void Read(TXLSStream& AStream) override;
  void Write(TXLSStream& AStream) override;
  bool IsText() const override { return true; }

  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string_view AValue);
  const std::vector<TRecTXORUN>& TXORuns() const { return FTXORuns; }
  // Copies CharIndex and FontIndex of each run (Reserved 0). More runs than
  // one record holds raise EEscherError.
  void SetFormatting(const std::vector<TRecTXORUN>& AValue);
  // The fixed TXO fields as they stand (TextLen and FormatLen as last read
  // or written). SetTXO keeps ExSize bytes of ExData (zeros added); more
  // than a record holds raise EEscherError.
  TRecTXO TXO() const;
  void SetTXO(const TRecTXO& AValue);
  // Empty text, grbit 0x0212, the other fields 0, two runs of zeros.
  void SetDefaultTxo();
  // Whether Write regenerates the text records (else they are replayed).
  bool TextChanged() const { return FRawText.empty(); }

protected:
  // Copies what every text object has; the callers add their own fields.
  void AssignText(TShapeOutsideMsoBaseText& ADest) const;
  // Drops the records kept as read: the next Write regenerates them.
  void TextTouched() { FRawText.clear(); }
  // The text records after the OBJ record.
  void WriteText(TXLSStream& AStream);

  std::vector<uint8_t> FpTXO;  // the TXO body: 18 bytes and ExData
  std::u16string FText;
  std::vector<TRecTXORUN> FTXORuns;

private:
  struct TRawRecord {
    uint16_t Id = 0;
    std::vector<uint8_t> Body;
  };
  // The MSODRAWING, TXO and CONTINUE records as read, for writing back an
  // unchanged text; empty for a changed or new one.
  std::vector<TRawRecord> FRawText;
};

class TShapeOutsideMsoNote : public TShapeOutsideMsoBaseText {
public:
  explicit TShapeOutsideMsoNote(uint16_t AObjId) : TShapeOutsideMsoBaseText(AObjId, mstNote) {}

  void Assign(TShapeOutsideMso& ADest) const override;

  int32_t CellCol() const { return FCellCol; }
  void SetCellCol(int32_t AValue) { FCellCol = AValue; }
  int32_t CellRow() const { return FCellRow; }
  void SetCellRow(int32_t AValue) { FCellRow = AValue; }
  // The NOTE record's grbit (0x0002: shown).
  uint16_t Options() const { return FNoteOptions; }
  void SetOptions(uint16_t AValue) { FNoteOptions = AValue; }
  const std::u16string& Author() const { return FAuthor; }
  void SetAuthor(std::u16string_view AValue) { FAuthor = AValue; }
  // The NOTE record body as read, and the body the note's data made then:
  // while the data makes the same body, the record goes back as read.
  void KeepReadRecord(std::vector<uint8_t> ARecord, std::vector<uint8_t> AMade) {
    FReadRecord = std::move(ARecord);
    FReadRecordMade = std::move(AMade);
  }
  const std::vector<uint8_t>& ReadRecord() const { return FReadRecord; }
  const std::vector<uint8_t>& ReadRecordMade() const { return FReadRecordMade; }

private:
  int32_t FCellCol = 0;
  int32_t FCellRow = 0;
  uint16_t FNoteOptions = 0;
  std::u16string FAuthor;
  std::vector<uint8_t> FReadRecord;
  std::vector<uint8_t> FReadRecordMade;
};

// A text control that can run a macro: the ftMacro body refers to a defined
// name by number (index + 1).
class TShapeOutsideMsoBaseTextMacro : public TShapeOutsideMsoBaseText {
public:
  TShapeOutsideMsoBaseTextMacro(uint16_t AObjId, TMSOShapeType AShapeType, TInternalNames* AInternalNames)
      : TShapeOutsideMsoBaseText(AObjId, AShapeType), FInternalNames(AInternalNames) {}

  // The name the macro formula refers to; empty without one.
  std::u16string GetMacro() const;
  // Refers the macro to the defined name AValue through EXTERNSHEET entry
  // AExtSheet: "Can not find Name <name>" when there is none.
  bool SetMacro(std::u16string_view AValue, int32_t AExtSheet = 0);
  // Refers the macro to the defined name of that position (0-based).
  void SetMacroIndex(int32_t ANameIndex, int32_t AExtSheet);
  // Defined names were inserted (ADelta > 0) or deleted before the one the
  // macro refers to.
  void NameIndexChanged(int32_t ADelta);
  const std::vector<uint8_t>& MacroFormula() const { return FMacroFormula; }

protected:
  // Copies text and macro into ADest.
  void AssignMacro(TShapeOutsideMsoBaseTextMacro& ADest) const;

  TInternalNames* FInternalNames = nullptr;
  std::vector<uint8_t> FMacroFormula;
};

class TShapeControlButton : public TShapeOutsideMsoBaseTextMacro {
public:
  TShapeControlButton(uint16_t AObjId, TInternalNames* AInternalNames);

  void Assign(TShapeOutsideMso& ADest) const override;
  void Write(TXLSStream& AStream) override;
  bool ParseOBJ(TBaseRecordStorage& AOBJ) override;
  int32_t ObjType() const override { return kObjButton; }
};

// What check boxes and option buttons share: the check state and the cell
// link (the ftCbls, ftCblsFmla and ftCblsData bodies).
class TShapeControlCheckBase : public TShapeOutsideMsoBaseTextMacro {
public:
  TShapeControlCheckBase(uint16_t AObjId, TMSOShapeType AShapeType, TInternalNames* AInternalNames);

  // Bits 0-1 of the first ftCbls word: 0 unchecked, 1 checked, 2 mixed.
  uint16_t State() const;
  void SetState(uint16_t AValue);
  // The linked cell: "Unknown SBS formula." when the link is no cell reference.
  void GetDestCell(int32_t& ACol, int32_t& ARow) const;
  bool HasDestCell() const { return !FCBLSFMLA.empty(); }
  // The link is kept as read.
  void SetDestCell(int32_t ACol, int32_t ARow) { (void)ACol; (void)ARow; }

protected:
  // Takes the OBJ sub-records: ftMacro and the check data here, ATake the
  // kind's own; AUnknownFormat names any other.
  void ParseCheckOBJ(const TBaseRecordStorage& AOBJ, const char* AUnknownFormat,
                     const std::function<bool(const TRecordData&)>& ATake);
  void AssignCheck(TShapeControlCheckBase& ADest) const;
  // The OBJ record: ftCmo of the kind's object type, then the sub-records
  // in order (the empty ones left out), ftEnd.
  void WriteCheckOBJ(TXLSStream& AStream,
                     std::initializer_list<std::pair<uint16_t, const std::vector<uint8_t>*>> ASubRecs) const;

  std::vector<uint8_t> FCBLS;
  std::vector<uint8_t> FCBLSFMLA;
  std::vector<uint8_t> FCBLSDATA;
};

class TShapeControlCheckBox : public TShapeControlCheckBase {
public:
  TShapeControlCheckBox(uint16_t AObjId, TInternalNames* AInternalNames)
      : TShapeControlCheckBase(AObjId, mstCtrlCheckBox, AInternalNames) {}

  void Assign(TShapeOutsideMso& ADest) const override;
  void Write(TXLSStream& AStream) override;
  bool ParseOBJ(TBaseRecordStorage& AOBJ) override;
  int32_t ObjType() const override { return kObjCheckBox; }
};

class TShapeControlRadioButton : public TShapeControlCheckBase {
public:
  TShapeControlRadioButton(uint16_t AObjId, TInternalNames* AInternalNames)
      : TShapeControlCheckBase(AObjId, mstCtrlRadioButton, AInternalNames) {}

  void Assign(TShapeOutsideMso& ADest) const override;
  void Write(TXLSStream& AStream) override;
  bool ParseOBJ(TBaseRecordStorage& AOBJ) override;
  int32_t ObjType() const override { return kObjOptionButton; }

private:
  std::vector<uint8_t> FRBO;
  std::vector<uint8_t> FRBODATA;
};

}  // namespace xls
