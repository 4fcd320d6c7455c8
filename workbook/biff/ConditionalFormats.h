#pragma once
// The conditional formats of the BIFF side of a sheet, read from and written
// to CONDFMT records, each followed by its one to three CF records. A CF
// record holds the condition (compare the cell value, or a formula), the
// formulas as BIFF8 tokens, and the format blocks that apply when it holds:
// the font, border and pattern blocks are modelled; the number-format,
// alignment and protection blocks some writers add are kept as read and
// written back in place.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/biff/AreaBoundItem.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TFormulaHandler;
class TSheet;
class TXLSStream;

enum TConditionOperator : uint8_t {
  coNoComparision,
  coBetween,
  coNotBetween,
  coEqual,
  coNotEqual,
  coGreater,
  coLess,
  coGreateEqual,
  coLessEqual
};

// The 12-byte head of a CF record.
struct TRecCF {
  uint8_t CFType = 1;  // 1: compare the cell value, 2: formula
  uint8_t Operator_ = coEqual;
  uint16_t Formula1Size = 0;
  uint16_t Formula2Size = 0;
  // Bit 26: font block present; 28: border block; 29: pattern block; bits
  // 10-13: left, right, top, bottom border not modified; bits 16-18:
  // pattern, back colour, fore colour not modified. Bits 25, 27 and 30 flag
  // the number-format, alignment and protection blocks.
  uint32_t Flags = 0x3FFFFF;
  uint16_t Reserved = 0;  // bit 0: the number-format block is a format string

  template <typename TSelf, typename F>
  static void Fields(TSelf& ARec, F&& AField) {
    AField(ARec.CFType); AField(ARec.Operator_); AField(ARec.Formula1Size); AField(ARec.Formula2Size);
    AField(ARec.Flags); AField(ARec.Reserved);
  }
};

// The 118-byte font block, field by field (reserved bytes kept as read).
struct TCFFont {
  std::array<uint8_t, 64> Reserved1{};
  int32_t Height = -1;  // twips; -1 unchanged
  uint32_t Options = 0;  // bit 1 italic, bit 7 strike-out
  uint16_t Weight = 400;
  uint16_t Escapement = 0;
  uint8_t Underline = 0;
  std::array<uint8_t, 3> Reserved2{};
  int32_t ColorIndex = -1;  // -1 automatic
  std::array<uint8_t, 4> Reserved3{};
  uint32_t ModifiedFlags = 0x9A;  // bit 1 style not modified, bit 7 strike-out not modified
  uint32_t EscapementModified = 1;  // 0 = modified
  uint32_t UnderlineModified = 1;  // 0 = modified
  std::array<uint8_t, 16> Reserved4{};
  uint16_t Is0001 = 1;
};
constexpr int32_t kCFFontSize = 118;

// The 8-byte border block.
struct TCFBorder {
  uint16_t Linestyle = 0;  // left bits 0-3, right 4-7, top 8-11, bottom 12-15
  uint32_t ColorIndex = 0;  // left bits 0-6, right 7-13, top 16-22, bottom 23-29
  uint16_t Reserved = 0;
};

// The 4-byte pattern block.
struct TCFPattern {
  uint16_t PatternStyle = 0;  // pattern in bits 10-15
  uint16_t ColorIndex = 0;  // back colour bits 0-6, fore colour bits 7-13
};

class TCondFmtFont {
public:
  // A zero block with height -1, weight 400, colour -1, the modified flags
  // 0x9A, escapement and underline unmodified; not assigned.
  TCondFmtFont() = default;

  bool Assigned() const { return FAssigned; }
  void SetAssigned(bool AValue) { FAssigned = AValue; }
  const TCFFont& CFFont() const { return FCFFont; }
  TCFFont& CFFont() { return FCFFont; }

  // -1 reads as xcAutomatic; setting xcAutomatic stores -1, others their
  // low 7 bits.
  TXc12IndexColor Color() const;
  void SetColor(TXc12IndexColor AValue);
  // Bold (weight 700 or more), italic and strike-out.
  TXc12FontStyles FontStyle() const;
  void SetFontStyle(TXc12FontStyles AValue);
  // Height in twips; an unchanged height reads 0, and 0 stores "unchanged".
  int32_t Height20() const;
  void SetHeight20(int32_t AValue);
  uint16_t Escapment() const { return FCFFont.Escapement; }
  void SetEscapment(uint16_t AValue);
  // Stored codes 1, 2, 0x21, 0x22 read as single, double, single and double
  // accounting; other codes as none.
  TXc12Underline Underline() const;
  void SetUnderline(TXc12Underline AValue);

  void Assign(const TCondFmtFont& ASource);

private:
  TCFFont FCFFont;
  bool FAssigned = false;
};

class TCondFmtBorder {
public:
  // All four colours automatic (64), no styles; no edge assigned.
  TCondFmtBorder();

  const TCFBorder& CFBorder() const { return FCFBorder; }
  TCFBorder& CFBorder() { return FCFBorder; }
  bool LeftAssigned() const { return FLeftAssigned; }
  bool TopAssigned() const { return FTopAssigned; }
  bool RightAssigned() const { return FRightAssigned; }
  bool BottomAssigned() const { return FBottomAssigned; }
  void SetAssigned(bool ALeft, bool ATop, bool ARight, bool ABottom);
  bool Assigned() const { return FLeftAssigned || FTopAssigned || FRightAssigned || FBottomAssigned; }

  // A style setter replaces exactly its own bits and assigns its edge when
  // the style is not none; colours read through CapColorIndex.
  TXc12CellBorderStyle LeftStyle() const { return StyleAt(0); }
  void SetLeftStyle(TXc12CellBorderStyle AValue) { SetStyleAt(0, AValue, FLeftAssigned); }
  TXc12CellBorderStyle RightStyle() const { return StyleAt(4); }
  void SetRightStyle(TXc12CellBorderStyle AValue) { SetStyleAt(4, AValue, FRightAssigned); }
  TXc12CellBorderStyle TopStyle() const { return StyleAt(8); }
  void SetTopStyle(TXc12CellBorderStyle AValue) { SetStyleAt(8, AValue, FTopAssigned); }
  TXc12CellBorderStyle BottomStyle() const { return StyleAt(12); }
  void SetBottomStyle(TXc12CellBorderStyle AValue) { SetStyleAt(12, AValue, FBottomAssigned); }
  TXc12IndexColor LeftColor() const { return ColorAt(0); }
  void SetLeftColor(TXc12IndexColor AValue) { SetColorAt(0, AValue); }
  TXc12IndexColor RightColor() const { return ColorAt(7); }
  void SetRightColor(TXc12IndexColor AValue) { SetColorAt(7, AValue); }
  TXc12IndexColor TopColor() const { return ColorAt(16); }
  void SetTopColor(TXc12IndexColor AValue) { SetColorAt(16, AValue); }
  TXc12IndexColor BottomColor() const { return ColorAt(23); }
  void SetBottomColor(TXc12IndexColor AValue) { SetColorAt(23, AValue); }

  void Assign(const TCondFmtBorder& ASource);

private:
  TXc12CellBorderStyle StyleAt(int32_t AShift) const;
  void SetStyleAt(int32_t AShift, TXc12CellBorderStyle AValue, bool& AAssigned);
  TXc12IndexColor ColorAt(int32_t AShift) const;
  void SetColorAt(int32_t AShift, TXc12IndexColor AValue);

  TCFBorder FCFBorder;
  bool FLeftAssigned = false, FTopAssigned = false, FRightAssigned = false, FBottomAssigned = false;
};

class TCondFmtPattern {
public:
  const TCFPattern& CFPattern() const { return FCFPattern; }
  TCFPattern& CFPattern() { return FCFPattern; }
  bool PatternAssigned() const { return FPatternAssigned; }
  bool BackColorAssigned() const { return FBackColorAssigned; }
  bool ForeColorAssigned() const { return FForeColorAssigned; }
  void SetAssigned(bool APattern, bool ABackColor, bool AForeColor);
  bool Assigned() const { return FPatternAssigned || FBackColorAssigned || FForeColorAssigned; }

  // Pattern bits 10-15; assigned when not none.
  TXc12FillPattern FillPattern() const;
  void SetFillPattern(TXc12FillPattern AValue);
  // Colours read xcAutomatic when zero; setting 0 or xcAutomatic clears the
  // colour and its assigned flag, any other colour assigns it.
  TXc12IndexColor BackColor() const { return ColorAt(0); }
  void SetBackColor(TXc12IndexColor AValue) { SetColorAt(0, AValue, FBackColorAssigned); }
  TXc12IndexColor ForeColor() const { return ColorAt(7); }
  void SetForeColor(TXc12IndexColor AValue) { SetColorAt(7, AValue, FForeColorAssigned); }

  void Assign(const TCondFmtPattern& ASource);

private:
  TXc12IndexColor ColorAt(int32_t AShift) const;
  void SetColorAt(int32_t AShift, TXc12IndexColor AValue, bool& AAssigned);

  TCFPattern FCFPattern;
  bool FPatternAssigned = false, FBackColorAssigned = false, FForeColorAssigned = false;
};

// One condition (one CF record).
class TCondFmtData {
public:
  // Compare the cell value, operator equal, flags 0x3FFFFF, no blocks assigned.
  explicit TCondFmtData(TFormulaHandler* AFormulaHandler = nullptr);

  const TRecCF& RecCF() const { return FRecCF; }
  // Any block assigned (the kept blocks count as assigned): the condition
  // carries formatting.
  bool Assigned() const;
  // The condition is part of its format and is written: it was read from a
  // CF record, its type, operator or a formula was set, or it carries
  // formatting. A condition without formatting is valid (it may only stop
  // the evaluation of later rules, or its format was cleared) and is kept.
  bool InUse() const { return FInUse || Assigned(); }
  // CFType 1 (true) or 2 (a formula).
  bool CompareCell() const { return FRecCF.CFType == 1; }
  void SetCompareCell(bool AValue) {
    FRecCF.CFType = AValue ? 1 : 2;
    FInUse = true;
  }
  TConditionOperator CompOperator() const { return static_cast<TConditionOperator>(FRecCF.Operator_); }
  void SetCompOperator(TConditionOperator AValue) {
    FRecCF.Operator_ = AValue;
    FInUse = true;
  }

  // The formulas as text (empty for none). Setting encodes the text into at
  // most 1024 bytes of BIFF8 tokens; an empty text clears the formula.
  // Setting either puts the condition in use.
  std::u16string Formula1() const { return Decode(FFormula1); }
  void SetFormula1(std::u16string_view AValue) { Encode(AValue, FFormula1); }
  std::u16string Formula2() const { return Decode(FFormula2); }
  void SetFormula2(std::u16string_view AValue) { Encode(AValue, FFormula2); }
  // Decoded relative to a cell of a sheet; empty when the formula is.
  std::u16string GetFormulaRel1(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
    return DecodeRel(FFormula1, ASheetIndex, ACol, ARow);
  }
  std::u16string GetFormulaRel2(int32_t ASheetIndex, int32_t ACol, int32_t ARow) const {
    return DecodeRel(FFormula2, ASheetIndex, ACol, ARow);
  }
  // Raise "SetFormulaRel1 not implemented" / "SetFormulaRel2 not implemented".
  void SetFormulaRel1(std::u16string_view AValue, int32_t ASheetIndex, int32_t ACol, int32_t ARow);
  void SetFormulaRel2(std::u16string_view AValue, int32_t ASheetIndex, int32_t ACol, int32_t ARow);
  const TRecPTGS& Tokens1() const { return FFormula1; }
  const TRecPTGS& Tokens2() const { return FFormula2; }
  // The tokens for an edit in place (references following moved cells).
  TRecPTGS& Tokens1() { return FFormula1; }
  TRecPTGS& Tokens2() { return FFormula2; }

  TCondFmtFont& FmtFont() { return FFmtFont; }
  const TCondFmtFont& FmtFont() const { return FFmtFont; }
  TCondFmtBorder& FmtBorder() { return FFmtBorder; }
  const TCondFmtBorder& FmtBorder() const { return FFmtBorder; }
  TCondFmtPattern& FmtPattern() { return FFmtPattern; }
  const TCondFmtPattern& FmtPattern() const { return FFmtPattern; }

  // Everything, the in-use state too: assigning a new condition clears one.
  void Assign(const TCondFmtData& ASource);

  // Reads a CF record body (EBIFFDataError when it is shorter than it
  // announces); the condition is then in use.
  void ReadRecord(std::span<const uint8_t> ABody);
  // The CF record body: the flags say which blocks follow, the head gives
  // the formula sizes.
  std::vector<uint8_t> RecordBody() const;

private:
  std::u16string Decode(const TRecPTGS& AFormula) const;
  std::u16string DecodeRel(const TRecPTGS& AFormula, int32_t ASheetIndex, int32_t ACol, int32_t ARow) const;
  void Encode(std::u16string_view AText, TRecPTGS& AFormula);

  TRecCF FRecCF;
  TRecPTGS FFormula1, FFormula2;
  TCondFmtFont FFmtFont;
  TCondFmtBorder FFmtBorder;
  TCondFmtPattern FFmtPattern;
  // The blocks kept as read: number format, alignment, protection.
  std::vector<uint8_t> FNumFmtBlock, FAlignBlock, FProtBlock;
  TFormulaHandler* FFormulaHandler;
  bool FInUse = false;
};

// One CONDFMT record with its up to three conditions and its areas.
class TConditionalFormat : public TAreaBoundItem {
public:
  explicit TConditionalFormat(TFormulaHandler* AFormulaHandler = nullptr);

  TCondFmtData& Condition1() { return FCond1; }
  TCondFmtData& Condition2() { return FCond2; }
  TCondFmtData& Condition3() { return FCond3; }
  const TCondFmtData& Condition1() const { return FCond1; }
  const TCondFmtData& Condition2() const { return FCond2; }
  const TCondFmtData& Condition3() const { return FCond3; }
  // Condition AIndex (0..2).
  TCondFmtData& Condition(int32_t AIndex);
  const TCondFmtData& Condition(int32_t AIndex) const;
  // The second word of the CONDFMT record as read (1 for a new format): bit
  // 0 asks for recalculation, the rest is the id by which the records of
  // the later versions that extend this format refer to it.
  uint16_t RecordId() const { return FRecordId; }
  void SetRecordId(uint16_t AValue) { FRecordId = AValue; }

  // The conditions, areas and record id (new Ids for the areas).
  void Assign(const TCollectionItemMoveCopy& ASource) override;

private:
  TCondFmtData FCond1, FCond2, FCond3;
  uint16_t FRecordId = 1;
};

class TConditionalFormats : public TCollectionMoveCopy {
public:
  TConditionalFormats(TSheet* AOwner, TFormulaHandler* AFormulaHandler);

  TConditionalFormat* Add() override;
  TConditionalFormat& Items(int32_t AIndex) const;
  TConditionalFormat& operator[](int32_t AIndex) const { return Items(AIndex); }
  // The first format whose areas hold the cell; nullptr when none.
  TConditionalFormat* Find(int32_t ACol, int32_t ARow) const;

  // With the CONDFMT body in ABody (read by the caller): a new format with
  // the record's areas, then the CF records it announces, read from the
  // stream. A count outside 1..3 raises "Bad number of CF records.", a
  // record other than CF where one is due "Excpected record missing: CF".
  void LoadFromStream(TXLSStream& AStream, std::span<const uint8_t> ABody);
  // Every format with a condition in use and an area: CONDFMT (areas
  // normalised, clipped to the grid) and one CF per condition in use, in
  // order; a condition without formatting is written with no blocks.
  void SaveToStream(TXLSStream& AStream) const;

  TSheet* Owner() const { return FOwner; }

private:
  TSheet* FOwner;
  TFormulaHandler* FFormulaHandler;
};

}  // namespace xls
