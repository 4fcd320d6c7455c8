#pragma once
// Formula text to BIFF8 formula tokens (the ptg byte code of the .xls
// format): a tokenizer and a recursive-descent compiler that writes reverse
// Polish tokens into a caller's buffer.
//
// The text is what the decoder (DecodeBIFFFormula.h) writes, or what a user
// or the formula engine gives: A1 references of the 97 grid (columns A..IV,
// rows 1..65536), areas, sheet references ("Sheet1!A1", "'My sheet'!A1:B2",
// "'Sheet1:Sheet3'!A1"), external ones ("'C:\dir\[book.xls]Sheet1'!A1"),
// defined and external names, the built-in functions, user-defined and
// add-in functions (called by name), numbers with or without exponent,
// strings (quotes doubled inside), TRUE and FALSE, error constants, array
// constants, and the operators of the language including union (the list
// separator between operands) and intersection (a space). The list and
// decimal separators come from the settings object set on the encoder.
//
// Names and sheets are resolved through events that the formula handler
// sets; without them, names and sheet references are errors.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Exception.h"
#include "platform/FormatSettings.h"
#include "workbook/biff/XLSStream.h"

namespace xls {

enum TTokenType : uint8_t {
  ttNone,
  ttAdd,
  ttConcat,
  ttSub,
  ttMul,
  ttDiv,
  ttPercent,
  ttPower,
  ttGT,
  ttGE,
  ttLT,
  ttLE,
  ttEQ,
  ttNE,
  ttParenL,
  ttParenR,
  ttSpace,
  ttListSep,
  ttVectL,
  ttVectR,
  ttFunc,
  ttRef,
  ttArea,
  ttRef3d,
  ttArea3d,
  ttRefX,
  ttAreaX,
  ttNumber,
  ttString,
  ttPath,
  ttFile,
  ttName,
  ttNameX,
  ttSheetName,
  ttSheetNameX,
  ttError
};

enum TFormulaVersion : uint8_t { fvExcel95, fvExcel97 };

// One token: its text (names, sheets and files keep the case of the formula;
// strings are unquoted; a list separator token holds the character that
// separates rows inside an array constant when it is one) and its type.
struct TXLSBIFFToken {
  std::u16string Token;
  TTokenType TokenType = ttNone;
};

// Error codes of the encoder and tokenizer (the message texts are in the
// source, one per code).
enum : int32_t {
  kFmlErrInvalidConstant = 1,
  kFmlErrInvalidSymbol = 2,
  kFmlErrFunctionParenMissing = 3,
  kFmlErrInvalidFunction = 4,
  kFmlErrQuoteMissing = 5,
  kFmlErrStringTooLong = 6,
  kFmlErrUnknownName = 7,
  kFmlErrEnclosingMissing = 8,
  kFmlErrInvalidFilename = 9,
  kFmlErrTooManyUnary = 10,
  kFmlErrParentheses = 11,
  kFmlErrIllegalNumber = 12,
  kFmlErrIllegalCharacter = 13,
  kFmlErrBadFilename = 14,
  kFmlErrInvalid3DName = 15,
  kFmlErrInvalidName = 16,
  kFmlErrArgumentCount = 17,
  kFmlErrEmpty = 18,
  kFmlErrTooDeep = 19,
};

// A formula text the encoder cannot compile.
class EEncodeFormulaError : public EXLSException {
public:
  EEncodeFormulaError(int32_t AErrorCode, std::u16string AMessage)
      : EXLSException(std::move(AMessage)), FErrorCode(AErrorCode) {}
  int32_t ErrorCode() const noexcept { return FErrorCode; }

private:
  int32_t FErrorCode;
};

// (ErrorCode, Text): the offending text of a tokenizer error.
using TTokenErrorEvent = std::function<void(int32_t AErrorCode, const std::u16string& AText)>;

class TXLSBIFFTokenizer {
public:
  // Splits AValue into tokens. Errors go to OnTokenError and set LastError;
  // without an event they raise EEncodeFormulaError.
  void Tokenize(std::u16string_view AValue);
  void Add(std::u16string AToken, TTokenType AType);
  // Removes the tokens and clears LastError.
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FTokens.size()); }
  const TXLSBIFFToken& Items(int32_t AIndex) const { return FTokens.at(static_cast<size_t>(AIndex)); }
  // The type of the first token at or after AIndex that is not a space;
  // ttNone at the end.
  TTokenType NextToken(int32_t AIndex) const;
  // The name of a token type ("ttAdd" ...).
  static std::u16string_view GetName(TTokenType AType);

  const std::u16string& Value() const { return FOrigValue; }
  int32_t LastError() const { return FError; }
  const TTokenErrorEvent& OnTokenError() const { return FTokenErrorEvent; }
  void SetOnTokenError(TTokenErrorEvent AValue) { FTokenErrorEvent = std::move(AValue); }
  TFormulaVersion FormulaVersion() const { return FFormulaVersion; }
  void SetFormulaVersion(TFormulaVersion AValue) { FFormulaVersion = AValue; }
  const TFormatSettings& FormatSettings() const { return FSettings; }
  void SetFormatSettings(const TFormatSettings& AValue) { FSettings = AValue; }

private:
  void Error(int32_t ACode, std::u16string_view AText);
  // The length of an A1 cell reference of the 97 grid at APos (0 when none).
  // AWide also takes the last column and row of the larger sheet (XFD,
  // 1048576), which only the second corner of a whole column or row has.
  size_t ScanCell(size_t APos, bool AWide = false) const;
  bool IsReferenceEnd(size_t APos) const;
  void ScanQuoted(size_t& APos);
  void ScanNumber(size_t& APos);
  void ScanNameOrReference(size_t& APos);
  void AddReference(std::u16string AText, bool AArea);
  TTokenType LastType() const { return FTokens.empty() ? ttNone : FTokens.back().TokenType; }

  std::vector<TXLSBIFFToken> FTokens;
  std::u16string FValue;      // the text, upper-cased outside quotes
  std::u16string FOrigValue;  // the text passed in
  int32_t FError = 0;
  int32_t FArrayDepth = 0;
  TTokenErrorEvent FTokenErrorEvent;
  TFormulaVersion FFormulaVersion = fvExcel97;
  TFormatSettings FSettings;
};

class TEncodeFormula;

// (Name, Index): the 0-based index of the defined name, -1 when none.
using TUnknownNameEvent = std::function<void(std::u16string_view AName, int32_t& AIndex)>;
// (FilePath, FileName, NameIndex, ExtSheetIndex, IsRef, Name, SheetName):
// resolves sheet references (IsRef) and external names. ExtSheetIndex is
// the EXTERNSHEET index, NameIndex the sheet index (references to this
// workbook) or the external name's index; negative: nothing found.
using TUnknownExternNameEvent =
    std::function<void(std::u16string_view AFilePath, std::u16string_view AFileName, int32_t& ANameIndex,
                       int32_t& AExtSheetIndex, bool AIsRef, std::u16string_view AName,
                       std::u16string_view ASheetName)>;
using TFormulaErrorEvent = std::function<void(TEncodeFormula* ASender, int32_t AErrorCode, const std::u16string& AMessage)>;

class TEncodeFormula {
public:
  TEncodeFormula();
  TEncodeFormula(const TEncodeFormula&) = delete;
  TEncodeFormula& operator=(const TEncodeFormula&) = delete;

  // Compiles AFormula (no leading "=") into ABuffer, at most ABufSize bytes:
  // the tokens, followed by the data of any array constants (ArrayDataSize
  // bytes; the FORMULA, ARRAY and NAME records carry it after the tokens).
  // AReturnClass is the operand class of the whole expression (0: value).
  // Answers the number of token bytes. Errors raise EEncodeFormulaError
  // unless OnFormulaError is assigned; the buffer then holds what was
  // written so far.
  int32_t Encode(std::u16string_view AFormula, uint8_t AReturnClass, TFormulaVersion AFormulaVersion,
                 int32_t ABufSize, uint8_t* ABuffer);

  // Bytes of array-constant data written after the tokens by the last Encode.
  int32_t ArrayDataSize() const { return static_cast<int32_t>(FArrayData.size()); }
  // The sheet index of the last sheet reference of the last Encode, -1 when none.
  int32_t LastSheetIndex() const { return FLastSheetIndex; }
  TExcelVersion ExcelVersion() const { return FExcelVersion; }
  void SetExcelVersion(TExcelVersion AValue) { FExcelVersion = AValue; }
  const TFormatSettings& FormatSettings() const { return FTokenizer.FormatSettings(); }
  void SetFormatSettings(const TFormatSettings& AValue);

  const TUnknownNameEvent& OnUnknownFunction() const { return FUnknownFuncEvent; }
  void SetOnUnknownFunction(TUnknownNameEvent AValue) { FUnknownFuncEvent = std::move(AValue); }
  const TUnknownNameEvent& _OnUnknownName() const { return FUnknownNameEvent; }
  void Set_OnUnknownName(TUnknownNameEvent AValue) { FUnknownNameEvent = std::move(AValue); }
  const TUnknownExternNameEvent& OnExternName() const { return FExternNameEvent; }
  void SetOnExternName(TUnknownExternNameEvent AValue) { FExternNameEvent = std::move(AValue); }
  const TFormulaErrorEvent& OnFormulaError() const { return FFormulaErrorEvent; }
  void SetOnFormulaError(TFormulaErrorEvent AValue) { FFormulaErrorEvent = std::move(AValue); }

private:
  struct TFail {};  // unwinds a compile after an error reported to OnFormulaError
  // An operand of an operator or function token: where its own token is and
  // how its class is to be converted.
  struct TOperandInfo {
    int32_t Pos;
    uint8_t Conv;
    bool ValType;
  };

  void DoError(int32_t ACode, std::u16string_view AText);
  [[noreturn]] void Fail(int32_t ACode, std::u16string_view AText);

  // Token stream.
  TTokenType Peek() const;
  const TXLSBIFFToken& Current() const;
  int32_t SkipSpaces();
  bool StartsOperand(TTokenType AType) const;
  // An operator token and the code it is written as.
  struct TOperatorCode {
    TTokenType Token;
    uint8_t Code;
  };
  // After blanks, the code of the current token when it is one of
  // AOperators: the token is taken and ASpaces holds the blanks before it.
  // Otherwise the position stays where it was and the answer is 0.
  uint8_t TakeOperator(std::span<const TOperatorCode> AOperators, int32_t& ASpaces);

  // Output. Operand and operator tokens are written with their own class;
  // RecalcClasses settles the classes once the whole formula is known.
  void Put(const uint8_t* AData, size_t ACount);
  void PutByte(uint8_t AValue) { Put(&AValue, 1); }
  void PutWord(uint16_t AValue);
  void PutSpaces(int32_t ACount, uint8_t AType);
  void PutString(std::u16string_view AText, bool AWideCount);
  void AppendOperand(uint8_t AId, int32_t ASpaces);
  int32_t PopOperand();
  void AppendOperator(uint8_t AId, std::vector<TOperandInfo> AOperands, int32_t ASpaces);
  void AppendUnary(uint8_t AId, int32_t ASpaces);
  void AppendBinary(uint8_t AId, bool AValType, int32_t ASpaces);
  void RecalcClasses();

  // Grammar, loosest binding first.
  void Expression(int32_t ADepth, bool AStopAtSep);
  // The left-associative binary operators of level ALevel and the tighter
  // ones: comparison (0), concatenation, addition, multiplication, power.
  void BinaryLevel(int32_t ADepth, size_t ALevel);
  void Percent(int32_t ADepth);
  void Unary(int32_t ADepth);
  void ListTerm(int32_t ADepth);
  void Intersection(int32_t ADepth);
  void Primary(int32_t ADepth);
  void FunctionCall(int32_t ADepth, int32_t ASpaces);
  void ArrayConstant(int32_t ADepth, int32_t ASpaces);
  void External(int32_t ASpaces);
  void Reference(const std::u16string& AText, bool AArea, int32_t AExtSheet, int32_t ASpaces);

  TXLSBIFFTokenizer FTokenizer;
  TExcelVersion FExcelVersion = xvExcel97;
  TFormulaVersion FFormulaVersion = fvExcel97;
  std::u16string FStrTRUE;
  std::u16string FStrFALSE;
  std::u16string FFormula;
  uint8_t* FBuffer = nullptr;
  int32_t FBufSize = 0;
  int32_t FCurrBufSize = 0;
  int32_t FLastSheetIndex = -1;
  uint8_t FFuncArgClass = 0x40;  // the class of the whole formula
  int32_t FLastPtgPos = 0;
  int32_t FIndex = 0;             // the next token
  uint8_t FClassType = 0;         // cell, array or name formula
  bool FStopAtSep = false;        // inside a function argument: the list separator ends it
  bool FVolatile = false;
  std::vector<uint8_t> FTokens;
  std::vector<uint8_t> FArrayData;
  std::vector<int32_t> FOperandStack;
  std::unordered_map<int32_t, std::vector<TOperandInfo>> FOperands;
  TUnknownNameEvent FUnknownFuncEvent;
  TUnknownNameEvent FUnknownNameEvent;
  TUnknownExternNameEvent FExternNameEvent;
  TFormulaErrorEvent FFormulaErrorEvent;
};

}  // namespace xls
