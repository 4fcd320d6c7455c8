#pragma once
// The formula tokenizer: formula text (without its leading "=") in A1
// notation becomes a list of tokens for the encoder. It reads sheet,
// sheet-range and external-workbook prefixes, defined names, function calls,
// constants of every kind, array constants and structured table references,
// with the separators of the syntax it is given. Problems are numbered
// errors (4001..4014) reported through the error manager it was made with.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/StringList.h"
#include "workbook/formula/XLSFormulaSyntax.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"

namespace xls {

enum TXLSTokenType : uint8_t {
  xttNone,          // a character that starts no token (parse went on after an error)
  xttWhitespace,    // spaces that only separate
  xttComma,         // the list separator between arguments, elements, table items
  xttColon,         // ":" inside a reference, a sheet range or a table item list
  xttSemicolon,     // between the rows of an array constant or table items
  xttSpaceOp,       // never produced
  xttExclamation,   // the "!" that ends a sheet prefix
  xttLPar,          // a "(" that opens no function call
  xttRPar,          // ")"
  xttLSqBracket,    // never produced
  xttRSqBracket,    // the "]" that closes a table reference
  xttAphostrophe,   // never produced
  xttSpace,         // spaces, line feeds and carriage returns inside the formula
  xttConstErrNull,
  xttConstErrDiv0,
  xttConstErrValue,
  xttConstErrRef,
  xttConstErrName,
  xttConstErrNum,
  xttConstErrNA,
  xttConstErrGettingData,
  xttConstLogicalTrue,
  xttConstLogicalFalse,
  xttConstString,
  xttConstArrayBegin,
  xttConstArrayEnd,
  xttConstNumber,
  xttOpHat,
  xttOpMult,
  xttOpDiv,
  xttOpPlus,
  xttOpMinus,
  xttOpUMinus,
  xttOpUPlus,
  xttOpAmp,
  xttOpEqual,
  xttOpNotEqual,
  xttOpLess,
  xttOpLessEqual,
  xttOpGreater,
  xttOpGreaterEqual,
  xttOpPercent,
  xttOpRange,       // ":" between operands that are not one reference
  xttOpISect,       // spaces between two operands: the intersection
  xttRelCol,
  xttAbsCol,
  xttRelRow,
  xttAbsRow,
  xttR1C1RelCol,
  xttR1C1AbsCol,
  xttR1C1RelRow,
  xttR1C1AbsRow,
  xttName,
  xttFuncName,
  xttSheetName,
  xttWorkbookName,
  xttTable,
  xttTableCol,      // as written, escape apostrophes included
  xttTableSpecial,  // the text after "#"
};

enum TXLSTokenValType : uint8_t {
  xtvtNone,
  xtvtInteger,
  xtvtFloat,
  xtvtChar,
  xtvtString,
  xtvtIdetifier,
  xtvtTokenList,
};

// 1-based positions of a token's first and last character (debugging only).
struct TXLSTokenPos {
  uint16_t P1 = 0;
  uint16_t P2 = 0;
};

struct TXLSToken {
  TXLSTokenPos Pos;
  TXLSTokenType TokenType = xttNone;
  TXLSTokenValType ValueType = xtvtNone;
  int32_t vInteger = 0;
  double vFloat = 0;
  char16_t vChar = 0;
  std::u16string vStr;
};

bool IsOperatorToken(TXLSTokenType AType);  // xttOpHat .. xttOpRange

class TXLSTokenList {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXLSToken& Items(int32_t AIndex);
  const TXLSToken& Items(int32_t AIndex) const;
  const TXLSToken& operator[](int32_t AIndex) const { return Items(AIndex); }
  void Clear() { FItems.clear(); }
  // Drops the tokens from position ACount on.
  void Truncate(int32_t ACount);

  TXLSToken& Add(TXLSTokenType AValue, int32_t APos);
  TXLSToken& Add(TXLSTokenType AValue, TXLSTokenPos APos);
  void AddUnknown(char16_t AValue, int32_t APos);
  void AddConstError(TXc12CellError AValue, TXLSTokenPos APos);
  void AddConstLogical(bool AValue, TXLSTokenPos APos);
  void AddConstNumber(double AValue, TXLSTokenPos APos);
  void AddConstString(std::u16string_view AValue, TXLSTokenPos APos);
  void AddName(std::u16string_view AValue, TXLSTokenPos APos);
  void AddTableCol(std::u16string_view AValue, TXLSTokenPos APos);
  void AddTableSpecial(std::u16string_view AValue, TXLSTokenPos APos);
  void AddSheetName(std::u16string_view AValue, TXLSTokenPos APos);
  void AddWorkbookName(std::u16string_view AValue, TXLSTokenPos APos);
  void AddSpace(int32_t ACount, bool AIsWhitespace);
  void AddCol(int32_t AValue, bool AAbsolute, TXLSTokenPos APos);
  void AddRow(int32_t AValue, bool AAbsolute, TXLSTokenPos APos);
  void AddR1C1Col(int32_t AValue, bool AAbsolute);
  void AddR1C1Row(int32_t AValue, bool AAbsolute);
  void AddTableEnd();

  // The last token, nullptr for an empty list.
  TXLSToken* Last();
  // The kind of the last token that is not xttSpace; xttNone when none.
  TXLSTokenType LastTokenType() const;
  // The kind of the first token after AIndex that is no space token
  // (xttSpace or xttWhitespace); xttNone when there is none.
  TXLSTokenType NextTokenType(int32_t AIndex) const;

  int32_t GetAsInteger(int32_t AIndex) const { return Items(AIndex).vInteger; }
  double GetAsFloat(int32_t AIndex) const { return Items(AIndex).vFloat; }
  char16_t GetAsChar(int32_t AIndex) const { return Items(AIndex).vChar; }
  const std::u16string& GetAsString(int32_t AIndex) const { return Items(AIndex).vStr; }

  // One line per token, "[op] +", "[sheet name] Sheet1", ...
  void Dump(TStringList& AList) const;

private:
  TXLSToken& AddValue(TXLSTokenType AType, TXLSTokenValType AValType, TXLSTokenPos APos);

  std::vector<TXLSToken> FItems;
};

class TXLSTokenizer {
public:
  // Formulas nest (parentheses, function calls, signs) at most this deep;
  // deeper text raises EXLSException rather than exhausting the stack.
  static constexpr int32_t MaxDepth = 512;
  // Longer text raises EXLSException: its byte code could not be held.
  static constexpr size_t MaxLength = 65535;

  explicit TXLSTokenizer(TXLSErrorManager& AErrors);

  const std::u16string& Formula() const { return FFormula; }
  // Takes the text and starts reading at its first character.
  void SetFormula(std::u16string AValue);
  // True: the strict separators of files; false: those of LocaleSyntax.
  bool StrictMode() const { return FStrictMode; }
  void SetStrictMode(bool AValue);
  const TXLSFormulaSyntax& LocaleSyntax() const { return FLocaleSyntax; }
  // The locale separators used while StrictMode is false (strict ones until
  // set).
  void SetLocaleSyntax(const TXLSFormulaSyntax& AValue);
  const TXLSFormulaSyntax& Syntax() const { return FSyntax; }
  bool R1C1Mode() const { return FR1C1Mode; }
  void SetR1C1Mode(bool AValue) { FR1C1Mode = AValue; }

  // Reads the text from the read position; nullptr when it is empty or only
  // characters up to the space. Problems go to the error manager, which
  // raises unless a handler takes them; ErrorReported tells afterwards
  // whether one was reported.
  std::unique_ptr<TXLSTokenList> Parse();
  bool ErrorReported() const { return FErrorReported; }

private:
  bool AtEnd() const { return FIndex >= FEnd; }
  char16_t Cur() const { return FIndex < FEnd ? FFormula[FIndex] : char16_t(0); }
  char16_t At(size_t APos) const { return APos < FEnd ? FFormula[APos] : char16_t(0); }
  TXLSTokenPos PosOf(size_t AFirst, size_t ALast) const;
  void Error(const std::u16string& AText, int32_t ANumber);

  void Step();
  bool Item();
  bool ReadErrorConst();
  bool ReadBoolean();
  bool ReadRowRange();
  bool ReadNumber();
  bool ReadString();
  bool ReadArray();
  bool ReadArrayElement();
  bool ReadReferenceOrName();
  bool ReadPrefix();
  bool ReadQuotedPrefix();
  bool ReadA1Reference();
  bool ReadR1C1Reference();
  bool ReadR1C1Part(char16_t ALetter, bool ARow);
  bool ReadName();
  void ReadTableReference();
  bool ReadTableItem();
  bool ReadTableItemList();
  void ReclassifySpaces();
  bool SignAllowed() const;
  bool OperandBefore() const;

  TXLSErrorManager& FErrors;
  bool FR1C1Mode = false;
  std::u16string FFormula;
  size_t FIndex = 0;
  size_t FEnd = 0;
  TXLSTokenList* FTokenList = nullptr;
  bool FStrictMode = true;
  TXLSFormulaSyntax FSyntax;
  TXLSFormulaSyntax FLocaleSyntax;
  int32_t FDepth = 0;
  std::vector<size_t> FNextStop;
  std::vector<size_t> FNextClose;
  bool FErrorReported = false;
};

// A name character of formula text after the first: ASCII letters and
// digits, "_", ".", and everything from U+00C0 up.
bool IsFormulaNameChar(char16_t AChar);
// Text that a function call may use as its name: an ASCII letter followed
// by letters, digits, "." and "_", after any "_xlfn.", "_xlws." and "_xll."
// prefix.
bool IsFormulaFunctionName(std::u16string_view AText);

}  // namespace xls
