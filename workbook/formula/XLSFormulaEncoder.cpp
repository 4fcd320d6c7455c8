#include "workbook/formula/XLSFormulaEncoder.h"

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

bool IsBracket(uint8_t ACode) {
  return ACode == xptgParen || ACode == xptgArray || ACode == xptgFunc || ACode == xptgFuncVar ||
         ACode == xptgFuncName;
}

bool IsFunctionOrArray(uint8_t ACode) {
  return ACode == xptgArray || ACode == xptgFunc || ACode == xptgFuncVar || ACode == xptgFuncName;
}

int32_t Priority(uint8_t ACode) {
  switch (ACode) {
    case xptgIsect: case xptgUnion: case xptgRange: return 38;
    case xptgUPlus: case xptgUMinus: return 37;
    case xptgPercent: return 36;
    case xptgPower: return 35;
    case xptgMul: case xptgDiv: return 34;
    case xptgAdd: case xptgSub: return 33;
    case xptgConcat: return 32;
    case xptgLT: case xptgLE: case xptgGE: case xptgGT: return 31;
    case xptgEQ: case xptgNE: return 30;
    case xptgComma: return 6;
    case xptgTable: return 5;
    case xptgFuncVar: return 4;
    case xptgFunc: case xptgFuncName: return 3;
    case xptgParen: return 2;
    case xptgArray: return 1;
    default: RaisePtgsError("Unknown operator %.2X", ACode);
  }
}

bool IsReferenceCode(uint8_t ACode) {
  return ACode == xptgIsect || ACode == xptgUnion || ACode == xptgRange || ACode == xptgParen ||
         ACode == xptgRef || ACode == xptgArea || ACode == xptgRefErr || ACode == xptgAreaErr ||
         (ACode >= xptgRef3d && ACode <= xptgAreaXRange) || (ACode >= xptgRef3dErr && ACode <= xptgArea3dRangeErr) ||
         ACode == xptgTable;
}

uint8_t OperatorCode(TXLSTokenType AType) {
  switch (AType) {
    case xttOpHat: return xptgPower;
    case xttOpMult: return xptgMul;
    case xttOpDiv: return xptgDiv;
    case xttOpPlus: return xptgAdd;
    case xttOpMinus: return xptgSub;
    case xttOpUMinus: return xptgUMinus;
    case xttOpUPlus: return xptgUPlus;
    case xttOpAmp: return xptgConcat;
    case xttOpEqual: return xptgEQ;
    case xttOpNotEqual: return xptgNE;
    case xttOpLess: return xptgLT;
    case xttOpLessEqual: return xptgLE;
    case xttOpGreater: return xptgGT;
    case xttOpGreaterEqual: return xptgGE;
    case xttOpPercent: return xptgPercent;
    default: return xptgRange;
  }
}

bool IsCol(TXLSTokenType T) { return T == xttRelCol || T == xttAbsCol; }
bool IsRow(TXLSTokenType T) { return T == xttRelRow || T == xttAbsRow; }
bool IsR1C1(TXLSTokenType T) { return T >= xttR1C1RelCol && T <= xttR1C1AbsRow; }
bool IsErrorConst(TXLSTokenType T) { return T >= xttConstErrNull && T <= xttConstErrGettingData; }

// Removes the apostrophe escapes of a table column name: a pair gives one
// apostrophe, a lone one is dropped.
std::u16string UnescapeTableColumn(std::u16string_view AName) {
  std::u16string s;
  for (size_t i = 0; i < AName.size(); ++i) {
    if (AName[i] == u'\'') {
      if (i + 1 < AName.size() && AName[i + 1] == u'\'') {
        s += u'\'';
        ++i;
      }
      continue;
    }
    s += AName[i];
  }
  return s;
}

bool StripPrefix(std::u16string_view& AText, std::u16string_view APrefix) {
  if (!AsciiStartsText(AText, APrefix)) return false;
  AText.remove_prefix(APrefix.size());
  return true;
}

}  // namespace

TXLSFormulaEncoder::TXLSFormulaEncoder(TXLSFormulaContext& AContext, TXLSErrorManager& AErrors)
    : FContext(AContext), FErrors(AErrors) {
  FWork.reserve(WorkAreaSize);
}

void TXLSFormulaEncoder::Error(const std::u16string& AText, int32_t ANumber) {
  FErrorReported = true;
  FErrors.Error(AText, ANumber);
}

uint8_t* TXLSFormulaEncoder::Build(uint8_t ACode, int32_t ALength) {
  // Room is kept for one more header, so a formula never fills the area.
  const size_t used = FWork.size();
  if (ALength < 1 || used + 4 + static_cast<size_t>(ALength) + 4 > static_cast<size_t>(WorkAreaSize))
    throw EXLSException("Out of memory in Encode Formula");
  FWork.resize(used + 4 + static_cast<size_t>(ALength), 0);
  uint8_t* header = FWork.data() + used;
  if (FPendingSpaces > 0) {
    StoreLE16(header, xptgAttrSpace);
    StoreLE16(header + 2, static_cast<uint16_t>(std::min(FPendingSpaces, 255)));
    FPendingSpaces = 0;
  }
  header[4] = ACode;
  return header + 4;
}

bool TXLSFormulaEncoder::IsReferenceOutput(size_t AFromEnd) const {
  return FPostfix.size() >= AFromEnd && IsReferenceCode(CodeAt(FPostfix[FPostfix.size() - AFromEnd]));
}

void TXLSFormulaEncoder::HandleOperator(const uint8_t* AToken) {
  const uint8_t code = AToken[0];
  if (!FStack.empty() && code != xptgUPlus && code != xptgUMinus) {
    const int32_t priority = (IsBracket(code) || code == xptgTable) ? 100 : Priority(code);
    while (!FStack.empty() && Priority(CodeAt(FStack.back())) >= priority) MoveTopToOutput();
  }
  FStack.push_back(Offset(AToken));
  if (IsBracket(code)) FPStack.push_back({Offset(AToken), 0, 0, 0, -1});
}

void TXLSFormulaEncoder::MoveTopToOutput() {
  const int32_t offs = FStack.back();
  FStack.pop_back();
  const uint8_t code = CodeAt(offs);
  if (IsBracket(code) && !FPStack.empty() && FPStack.back().Offs == offs) FPStack.pop_back();
  if (code != xptgComma) {
    FPostfix.push_back(offs);
    return;
  }
  // A list separator between arguments or elements disappears; anywhere
  // else it joins two references into a union.
  if (!FPStack.empty() && IsFunctionOrArray(CodeAt(FPStack.back().Offs))) return;
  if (IsReferenceOutput(1) && IsReferenceOutput(2)) {
    FWork[static_cast<size_t>(offs)] = xptgUnion;
    FPostfix.push_back(offs);
    return;
  }
  Error(u"", kErrFmlOperator);
}

bool TXLSFormulaEncoder::CountRowItems(TBracket& AArray) {
  if (AArray.FirstRow < 0) {
    AArray.FirstRow = AArray.RowItems;
  } else if (AArray.RowItems != AArray.FirstRow) {
    Error(u"", kErrFmlArrayColumns);
    return false;
  }
  AArray.RowItems = 1;
  return true;
}

void TXLSFormulaEncoder::CloseBracket() {
  while (!FStack.empty() && !IsBracket(CodeAt(FStack.back()))) MoveTopToOutput();
  if (FStack.empty() || FPStack.empty()) return;
  const int32_t offs = FStack.back();
  FStack.pop_back();
  TBracket bracket = FPStack.back();
  FPStack.pop_back();
  uint8_t* token = FWork.data() + offs;
  const auto& names = XLSExcelFuncNames();
  switch (token[0]) {
    case xptgFunc: {
      const int32_t id = LoadLE16(token + 1);
      const int32_t wanted = names.ArgCount(id);
      if (bracket.Count < wanted) Error(names.FindName(id), kErrFmlTooFewArguments);
      if (bracket.Count > wanted) Error(names.FindName(id), kErrFmlTooManyArguments);
      break;
    }
    case xptgFuncVar:
      if (bracket.Count > 255) Error(names.FindName(LoadLE16(token + 2)), kErrFmlTooManyArguments);
      token[1] = static_cast<uint8_t>(std::min(bracket.Count, 255));
      break;
    case xptgFuncName:
      if (bracket.Count > 255) {
        std::u16string name;
        for (int32_t k = 0; k < LoadLE16(token + 2); ++k) name += static_cast<char16_t>(LoadLE16(token + 4 + 2 * k));
        Error(name, kErrFmlTooManyArguments);
      }
      token[1] = static_cast<uint8_t>(std::min(bracket.Count, 255));
      break;
    case xptgArray: {
      int32_t cols = 0;
      int32_t rows = 0;
      if (bracket.Count > 0) {
        if (!CountRowItems(bracket)) break;
        rows = bracket.Rows;
        cols = bracket.FirstRow;
        if (cols > 0xFFFF) Error(u"", kErrFmlArrayConstant);
      }
      StoreLE16(token + 1, static_cast<uint16_t>(cols));
      StoreLE32(token + 3, static_cast<uint32_t>(rows));
      break;
    }
    default:
      break;
  }
  FPostfix.push_back(offs);
}

int32_t TXLSFormulaEncoder::CheckExpression() const {
  // Replays the output on a stack of operands: every operator must find its
  // operands, one value must remain (so that two operands side by side,
  // "1A", never pass as a formula), and the reference operators (range,
  // union, intersection) must join operands that can be references.
  std::vector<bool> stack;  // per operand: may it be a reference?
  stack.reserve(FPostfix.size());
  for (const int32_t offs : FPostfix) {
    const uint8_t* t = FWork.data() + offs;
    int64_t pops = 0;
    bool reference = false;
    switch (t[0]) {
      case xptgIsect: case xptgUnion: case xptgRange:
        if (stack.size() < 2) return kErrFmlSyntax;
        if (!stack[stack.size() - 1] || !stack[stack.size() - 2]) return kErrFmlOperator;
        pops = 2;
        reference = true;
        break;
      case xptgAdd: case xptgSub: case xptgMul: case xptgDiv: case xptgPower: case xptgConcat: case xptgLT:
      case xptgLE: case xptgEQ: case xptgGE: case xptgGT: case xptgNE:
        pops = 2;
        break;
      case xptgParen:
        if (stack.empty()) return kErrFmlSyntax;
        pops = 1;
        reference = stack.back();
        break;
      case xptgUPlus: case xptgUMinus: case xptgPercent:
        pops = 1;
        break;
      case xptgFunc:
        pops = XLSExcelFuncNames().ArgCount(LoadLE16(t + 1));
        reference = true;
        break;
      case xptgFuncVar: case xptgFuncName:
        pops = t[1];
        reference = true;
        break;
      case xptgArray:
        pops = int64_t(LoadLE16(t + 1)) * LoadLE32(t + 3);
        break;
      case xptgTable:
        pops = t[5];
        reference = true;
        break;
      case xptgBool: case xptgNum: case xptgInt: case xptgStr: case xptgMissArg:
        break;
      default:
        // References, names, table items and error constants.
        reference = true;
        break;
    }
    if (static_cast<int64_t>(stack.size()) < pops) return kErrFmlSyntax;
    stack.resize(stack.size() - static_cast<size_t>(pops));
    stack.push_back(reference);
  }
  return stack.size() == 1 ? 0 : kErrFmlSyntax;
}

void TXLSFormulaEncoder::CheckOrder(TXLSTokenType AType) {
  // Operands and operators must alternate as formula text reads: an
  // operator needs its left operand, two operands need an operator between
  // them, and a list separator or ")" may follow a separator or a function's
  // "(" only where an argument may be missing.
  const bool inFunction = !FPStack.empty() && CodeAt(FPStack.back().Offs) != xptgParen &&
                          CodeAt(FPStack.back().Offs) != xptgArray;
  switch (AType) {
    case xttWhitespace: case xttSpace: case xttExclamation: case xttLSqBracket: case xttRSqBracket:
    case xttAphostrophe: case xttNone: case xttSpaceOp:
      return;
    case xttComma:
    case xttSemicolon:
      if (FExpectOperand &&
          !(AType == xttComma && inFunction && (FPrevToken == xttComma || FPrevToken == xttFuncName)))
        Error(u"", kErrFmlSyntax);
      FExpectOperand = true;
      return;
    case xttColon: case xttOpRange: case xttOpISect: case xttOpHat: case xttOpMult: case xttOpDiv:
    case xttOpPlus: case xttOpMinus: case xttOpAmp: case xttOpEqual: case xttOpNotEqual: case xttOpLess:
    case xttOpLessEqual: case xttOpGreater: case xttOpGreaterEqual:
      if (FExpectOperand) Error(u"", kErrFmlOperator);
      FExpectOperand = true;
      return;
    case xttOpUMinus:
    case xttOpUPlus:
      if (!FExpectOperand) Error(u"", kErrFmlOperator);
      return;
    case xttOpPercent:
      if (FExpectOperand) Error(u"", kErrFmlOperator);
      return;
    case xttLPar:
    case xttFuncName:
    case xttConstArrayBegin:
      if (!FExpectOperand) Error(u"", kErrFmlSyntax);
      FExpectOperand = true;
      return;
    case xttRPar:
      if (FExpectOperand && !(FPrevToken == xttFuncName || (FPrevToken == xttComma && inFunction)))
        Error(u"", kErrFmlSyntax);
      FExpectOperand = false;
      return;
    case xttConstArrayEnd:
      if (FExpectOperand) Error(u"", kErrFmlSyntax);
      FExpectOperand = false;
      return;
    default:  // an operand: a constant, a reference, a name or a table
      if (!FExpectOperand) Error(u"", kErrFmlSyntax);
      FExpectOperand = false;
      return;
  }
}

void TXLSFormulaEncoder::WriteError(uint8_t AError) {
  uint8_t* t = Build(xptgErr, 2);
  t[1] = AError;
  Output(t);
}

void TXLSFormulaEncoder::WriteErrorRef() { WriteError(errRef); }

void TXLSFormulaEncoder::Start(const TXLSTokenList& ATokens, int32_t ASheetId, int32_t ACol, int32_t ARow) {
  FTokens = &ATokens;
  FSheetId = ASheetId;
  FCol = ACol;
  FRow = ARow;
  FWork.clear();
  FStack.clear();
  FPStack.clear();
  FPostfix.clear();
  FStack.reserve(static_cast<size_t>(ATokens.Count()));
  FPostfix.reserve(static_cast<size_t>(ATokens.Count()) + 1);
  FPendingSpaces = 0;
  FPrevToken = xttNone;
  FDone = false;
  FErrorReported = false;
  FExpectOperand = true;
}

void TXLSFormulaEncoder::ListSeparator(bool AComma) {
  if (!FPStack.empty()) {
    TBracket& top = FPStack.back();
    const uint8_t code = CodeAt(top.Offs);
    if (code == xptgArray) {
      ++top.Count;
      if (AComma) {
        ++top.RowItems;
      } else {
        ++top.Rows;
        CountRowItems(top);
      }
    } else if (AComma && IsFunctionOrArray(code)) {
      ++top.Count;
    }
  }
  // A missing argument (between two separators, or first) takes the
  // spaces before the separator; other spaces there are dropped.
  if ((AComma && (FPrevToken == xttComma || FPrevToken == xttFuncName)) || (!AComma && FPrevToken == xttSemicolon))
    Output(Build(xptgMissArg, 1));
  FPendingSpaces = 0;
  HandleOperator(Build(xptgComma, 1));
}

void TXLSFormulaEncoder::WriteString(const std::u16string& AText) {
  const size_t n = AText.size();
  if (n > 0xFFFF) throw EXLSException("Out of memory in Encode Formula");
  uint8_t* t = Build(xptgStr, 3 + 2 * static_cast<int32_t>(n));
  StoreLE16(t + 1, static_cast<uint16_t>(n));
  for (size_t k = 0; k < n; ++k) StoreLE16(t + 3 + 2 * k, AText[k]);
  Output(t);
}

void TXLSFormulaEncoder::WriteNumber(double AValue) {
  if (std::floor(AValue) == AValue && AValue >= -2147483646.0 && AValue <= 2147483647.0) {
    uint8_t* t = Build(xptgInt, 5);
    StoreLE32(t + 1, static_cast<uint32_t>(static_cast<int32_t>(AValue)));
    Output(t);
  } else {
    uint8_t* t = Build(xptgNum, 9);
    StoreLEDouble(t + 1, AValue);
    Output(t);
  }
}

void TXLSFormulaEncoder::ArrayBegin(bool AEmpty) {
  uint8_t* t = Build(xptgArray, 7);
  StoreLE16(t + 1, AEmpty ? 0 : 1);
  StoreLE32(t + 3, AEmpty ? 0 : 1);
  HandleOperator(t);
  TBracket& b = FPStack.back();
  b.Count = AEmpty ? 0 : 1;
  b.Rows = AEmpty ? 0 : 1;
  b.RowItems = AEmpty ? 0 : 1;
}

int32_t TXLSFormulaEncoder::EncodeToken(int32_t AIndex) {
  const TXLSToken& tok = (*FTokens)[AIndex];
  const TXLSTokenType type = tok.TokenType;
  switch (type) {
    case xttComma:
    case xttSemicolon:
      ListSeparator(type == xttComma);
      break;
    case xttColon:
    case xttOpRange:
      HandleOperator(Build(xptgRange, 1));
      break;
    case xttLPar:
      HandleOperator(Build(xptgParen, 1));
      break;
    case xttRPar:
      if (FPrevToken == xttComma) Output(Build(xptgMissArg, 1));
      FPendingSpaces = 0;
      CloseBracket();
      break;
    case xttConstErrNull: case xttConstErrDiv0: case xttConstErrValue: case xttConstErrRef:
    case xttConstErrName: case xttConstErrNum: case xttConstErrNA: case xttConstErrGettingData:
      WriteError(static_cast<uint8_t>(errNull + (type - xttConstErrNull)));
      break;
    case xttConstLogicalTrue:
    case xttConstLogicalFalse: {
      uint8_t* t = Build(xptgBool, 2);
      t[1] = type == xttConstLogicalTrue ? 1 : 0;
      Output(t);
      break;
    }
    case xttConstString: WriteString(tok.vStr); break;
    case xttConstNumber: WriteNumber(tok.vFloat); break;
    case xttConstArrayBegin: ArrayBegin(FTokens->NextTokenType(AIndex) == xttConstArrayEnd); break;
    case xttConstArrayEnd:
      FPendingSpaces = 0;
      if (!FPStack.empty() && CodeAt(FPStack.back().Offs) == xptgArray) CloseBracket();
      break;
    case xttOpHat: case xttOpMult: case xttOpDiv: case xttOpPlus: case xttOpMinus: case xttOpUMinus:
    case xttOpUPlus: case xttOpAmp: case xttOpEqual: case xttOpNotEqual: case xttOpLess: case xttOpLessEqual:
    case xttOpGreater: case xttOpGreaterEqual:
      HandleOperator(Build(OperatorCode(type), 1));
      break;
    case xttOpPercent: {
      // A postfix operator applies to the operand just read: it goes out
      // at once, after the operators that bind tighter.
      const uint8_t* t = Build(xptgPercent, 1);
      while (!FStack.empty() && Priority(CodeAt(FStack.back())) >= Priority(xptgPercent)) MoveTopToOutput();
      Output(t);
      break;
    }
    case xttOpISect: {
      uint8_t* t = Build(xptgIsect, 2);
      t[1] = static_cast<uint8_t>(std::clamp(tok.vInteger, 1, 255));
      HandleOperator(t);
      break;
    }
    case xttRelCol: case xttAbsCol: case xttRelRow: case xttAbsRow:
    case xttR1C1RelCol: case xttR1C1AbsCol: case xttR1C1RelRow: case xttR1C1AbsRow:
    case xttSheetName: case xttWorkbookName:
      return Reference(AIndex);
    case xttName:
      DefinedName(tok.vStr, 0, -1);
      break;
    case xttFuncName:
      Function(AIndex);
      break;
    case xttTable:
    case xttTableCol:
    case xttTableSpecial:
      return Table(AIndex);
    case xttWhitespace: case xttSpace:  // the caller keeps them for the next token
    case xttExclamation: case xttLSqBracket: case xttRSqBracket: case xttAphostrophe:
      break;
    case xttNone:
    case xttSpaceOp:
      if (!FStopOnError) RaisePtgsError("Invalid xtt token %u", type);
      FDone = true;
      break;
  }
  return AIndex;
}

void TXLSFormulaEncoder::WritePostfix(std::vector<TXLSPtgs>& APtgs) const {
  for (const int32_t offs : FPostfix) {
    const uint8_t* t = FWork.data() + offs;
    if (LoadLE16(t - 4) == xptgAttrSpace && LoadLE16(t - 2) > 0) {
      APtgs.push_back(xptgAttrSpace);
      APtgs.push_back(static_cast<uint8_t>(LoadLE16(t - 2)));
    }
    int32_t len;
    if (t[0] == xptgStr)
      len = 3 + 2 * LoadLE16(t + 1);
    else if (t[0] == xptgFuncName)
      len = 4 + 2 * LoadLE16(t + 2);
    else
      len = PtgsTokenLength(t[0]);
    if (len <= 0 || t[0] == xptgComma || t[0] == xptgRPar) RaisePtgsError("Unknown ptgs \"%.2X\"", t[0]);
    APtgs.insert(APtgs.end(), t, t + len);
  }
}

int32_t TXLSFormulaEncoder::Encode(const TXLSTokenList& ATokens, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId,
                                   int32_t ACol, int32_t ARow) {
  Start(ATokens, ASheetId, ACol, ARow);
  const int32_t count = ATokens.Count();
  for (int32_t i = 0; i < count && !FDone; ++i) {
    const TXLSToken& tok = ATokens[i];
    CheckOrder(tok.TokenType);
    if (tok.TokenType == xttWhitespace || tok.TokenType == xttSpace) {
      // Spaces go in front of the next token built, whose text they
      // precede; before ")", "}" or a list separator they are dropped.
      // They do not count as the previous token.
      FPendingSpaces = std::min(FPendingSpaces + std::max(tok.vInteger, 0), 255);
      continue;
    }
    i = EncodeToken(i);
    FPrevToken = ATokens[i].TokenType;
  }
  if (!FDone) {
    if (FExpectOperand && !FErrorReported) Error(u"", kErrFmlSyntax);
    while (!FStack.empty()) MoveTopToOutput();
  }

  APtgs.clear();
  if (!FErrorReported && !FDone) {
    const int32_t problem = CheckExpression();
    if (problem != 0) Error(u"", problem);
  }
  if (FErrorReported) return 0;
  WritePostfix(APtgs);
  return static_cast<int32_t>(APtgs.size());
}

// ---- References ----------------------------------------------------------------

TXLSTokenType TXLSFormulaEncoder::TypeAt(int32_t AIndex) const {
  return AIndex < FTokens->Count() ? (*FTokens)[AIndex].TokenType : xttNone;
}

int32_t TXLSFormulaEncoder::ReadRefPrefix(int32_t AIndex, TRefPrefix& APrefix) const {
  const TXLSTokenList& tokens = *FTokens;
  int32_t j = AIndex;
  if (TypeAt(j) == xttWorkbookName) {
    APrefix.Book = tokens[j].vStr;
    APrefix.HasBook = true;
    ++j;
  }
  if (TypeAt(j) == xttSheetName) {
    APrefix.Sheet1 = tokens[j].vStr;
    APrefix.HasSheet = true;
    ++j;
    if (TypeAt(j) == xttColon && TypeAt(j + 1) == xttSheetName) {
      APrefix.Sheet2 = tokens[j + 1].vStr;
      APrefix.HasRange = true;
      j += 2;
    }
  }
  if (APrefix.Any() && TypeAt(j) == xttExclamation) ++j;
  return j;
}

int32_t TXLSFormulaEncoder::CheckedSheet(int32_t ASheet, const std::u16string& AName, bool& AResolved) {
  // One not found is an error, and so is one past the first 256 sheets,
  // all the sheet byte of the byte code holds.
  if (ASheet < 0) {
    Error(AName, kErrFmlUnknownSheet);
    AResolved = false;
  } else if (ASheet > 0xFF) {
    Error(u"", kErrFmlSheetName);
    AResolved = false;
  }
  return ASheet;
}

TXLSFormulaEncoder::TRefSheets TXLSFormulaEncoder::ResolveRefPrefix(const TRefPrefix& APrefix) {
  TRefSheets r;
  auto sheetIndex = [&](const std::u16string& AName) {
    return CheckedSheet(FContext.FindSheet(AName), AName, r.Resolved);
  };
  auto xsheetIndex = [&](const std::u16string& AName) {
    return r.Resolved ? CheckedSheet(FContext.FindXSheet(r.XBook, AName), AName, r.Resolved) : -1;
  };
  if (APrefix.HasBook) {
    r.XBook = FContext.FindXBook(APrefix.Book);
    if (r.XBook < 0) {
      Error(APrefix.Book, kErrFmlWorkbookName);
      r.Resolved = false;
    }
    r.Sheet1 = xsheetIndex(APrefix.Sheet1);
    if (APrefix.HasRange) r.Sheet2 = xsheetIndex(APrefix.Sheet2);
  } else if (APrefix.HasSheet) {
    r.Sheet1 = sheetIndex(APrefix.Sheet1);
    if (APrefix.HasRange && r.Resolved) r.Sheet2 = sheetIndex(APrefix.Sheet2);
  }
  return r;
}

void TXLSFormulaEncoder::PrefixedName(const TRefPrefix& APrefix, const std::u16string& AName) {
  if (APrefix.HasRange) throw EXLSException("Unknown name reference");
  if (APrefix.HasBook) {
    // A name of another workbook ([1]!Rates) is none of this workbook's
    // names, and the byte code has no token for it: the formula is
    // refused, so that a file's formula keeps its text rather than
    // naming a new, empty name of this workbook.
    Error(u"[" + APrefix.Book + u"]" + APrefix.Sheet1 + u"!" + AName, kErrFmlUnknownName);
    WriteErrorRef();
    return;
  }
  bool resolved = true;
  const int32_t s = CheckedSheet(FContext.FindSheet(APrefix.Sheet1), APrefix.Sheet1, resolved);
  if (resolved) DefinedName(AName, 1, s);
  else WriteErrorRef();
}

int32_t TXLSFormulaEncoder::ReadRefBounds(int32_t AIndex, TRefBounds& ABounds) const {
  const TXLSTokenList& tokens = *FTokens;
  auto colField = [&](int32_t k) {
    return static_cast<uint16_t>((tokens[k].vInteger & XLS_PTGS_COLMASK) |
                                 (tokens[k].TokenType == xttAbsCol ? XLS_PTGS_COLABS : 0));
  };
  auto rowField = [&](int32_t k) {
    return (static_cast<uint32_t>(tokens[k].vInteger) & XLS_PTGS_ROWMASK) |
           (tokens[k].TokenType == xttAbsRow ? XLS_PTGS_ROWABS : 0);
  };
  const int32_t j = AIndex;
  const TXLSTokenType what = TypeAt(j);
  if (IsCol(what) && TypeAt(j + 1) == xttColon && IsCol(TypeAt(j + 2))) {
    ABounds = {true, 0, XLS_MAXROW, colField(j), colField(j + 2)};  // whole columns
    return j + 2;
  }
  if (IsCol(what) && IsRow(TypeAt(j + 1))) {
    if (TypeAt(j + 2) == xttColon && IsCol(TypeAt(j + 3)) && IsRow(TypeAt(j + 4))) {
      ABounds = {true, rowField(j + 1), rowField(j + 4), colField(j), colField(j + 3)};
      return j + 4;
    }
    ABounds = {false, rowField(j + 1), 0, colField(j), 0};
    return j + 1;
  }
  if (IsRow(what) && TypeAt(j + 1) == xttColon && IsRow(TypeAt(j + 2))) {
    ABounds = {true, rowField(j), rowField(j + 2), 0, XLS_MAXCOL};  // whole rows
    return j + 2;
  }
  RaisePtgsError("Unknown sheet reference type: \"%.2X\"", static_cast<unsigned>(what));
}

void TXLSFormulaEncoder::WriteReference(const TRefPrefix& APrefix, const TRefSheets& ASheets,
                                        const TRefBounds& ABounds) {
  static constexpr uint8_t kCell[] = {xptgRef, xptgRef3d, xptgRef3dRange, xptgRefX, xptgRefXRange};
  static constexpr uint8_t kArea[] = {xptgArea, xptgArea3d, xptgArea3dRange, xptgAreaX, xptgAreaXRange};
  const int kind = APrefix.HasBook ? (APrefix.HasRange ? 4 : 3) : (APrefix.HasSheet ? (APrefix.HasRange ? 2 : 1) : 0);
  const uint8_t code = ABounds.Area ? kArea[kind] : kCell[kind];
  const int32_t head = ABounds.Area ? 13 : 7;
  static constexpr int32_t kExtra[] = {0, 1, 2, 3, 4};
  uint8_t* t = Build(code, head + kExtra[kind]);
  if (ABounds.Area) {
    StoreLE32(t + 1, ABounds.Row1);
    StoreLE32(t + 5, ABounds.Row2);
    StoreLE16(t + 9, ABounds.Col1);
    StoreLE16(t + 11, ABounds.Col2);
  } else {
    StoreLE32(t + 1, ABounds.Row1);
    StoreLE16(t + 5, ABounds.Col1);
  }
  uint8_t* extra = t + head;
  const auto s1 = static_cast<uint8_t>(ASheets.Sheet1), s2 = static_cast<uint8_t>(ASheets.Sheet2);
  switch (kind) {
    case 1:
      extra[0] = s1;
      break;
    case 2:
      extra[0] = s1;
      extra[1] = s2;
      break;
    case 3:
      StoreLE16(extra, static_cast<uint16_t>(ASheets.XBook));
      extra[2] = s1;
      break;
    case 4:
      StoreLE16(extra, static_cast<uint16_t>(ASheets.XBook));
      extra[2] = s1;
      extra[3] = s2;
      break;
    default:
      break;
  }
  Output(t);
}

int32_t TXLSFormulaEncoder::Reference(int32_t AIndex) {
  TRefPrefix prefix;
  int32_t j = ReadRefPrefix(AIndex, prefix);
  const TXLSTokenType what = TypeAt(j);
  if (what == xttName) {
    PrefixedName(prefix, (*FTokens)[j].vStr);
    return j;
  }
  if (IsR1C1(what)) {
    // R1C1 references are read but not compiled.
    while (IsR1C1(TypeAt(j + 1)) || (TypeAt(j + 1) == xttColon && IsR1C1(TypeAt(j + 2)))) ++j;
    return j;
  }
  const TRefSheets sheets = ResolveRefPrefix(prefix);
  if (prefix.Any() && IsErrorConst(what)) {
    // A reference whose cell was lost (Sheet1!#REF!) is that error: the
    // byte code has no place for its sheet, and its text is the error alone.
    WriteError(static_cast<uint8_t>(sheets.Resolved ? errNull + (what - xttConstErrNull) : errRef));
    return j;
  }
  TRefBounds bounds;
  const int32_t last = ReadRefBounds(j, bounds);
  if (!sheets.Resolved)
    WriteErrorRef();
  else
    WriteReference(prefix, sheets, bounds);
  return last;
}

void TXLSFormulaEncoder::DefinedName(const std::u16string& AName, int32_t APrefix, int32_t ASheet) {
  // APrefix: 0 none, 1 a sheet of this workbook (ASheet).
  if (AName == u"TRUE" || AName == u"FALSE") {
    // Text that reads as a Boolean is no name (Sheet1!TRUE).
    Error(AName, kErrFmlUnknownName);
    WriteErrorRef();
    return;
  }
  int32_t index = -1;
  if (APrefix == 0) {
    index = FContext.FindName(AName, FSheetId);
    if (index < 0) {
      // A table named without brackets stands for its data.
      int32_t sheet = -1, table = -1;
      if (FContext.FindTableAnywhere(FSheetId, AName, sheet, table)) {
        TableAlone(AName);
        return;
      }
    }
    // A name the workbook does not define yet is added without a
    // definition, so that the formula keeps its text.
    if (index < 0) index = FContext.AddName(AName, -1);
  } else {
    index = FContext.FindNameInSheet(AName, ASheet);
    if (index < 0) index = FContext.FindName(AName, -1);
    if (index < 0) index = FContext.AddName(AName, ASheet);
  }
  if (index < 0 || index > 0xFFFE) {
    if (APrefix == 0) {
      WriteError(errName);
      return;
    }
    index = 0xFFFF;
  }
  uint8_t* t = Build(xptgName, 3);
  StoreLE16(t + 1, static_cast<uint16_t>(index));
  Output(t);
}

void TXLSFormulaEncoder::Function(int32_t AIndex) {
  const std::u16string& name = (*FTokens)[AIndex].vStr;
  std::u16string_view lookup = name;
  StripPrefix(lookup, XLS_XLFN_PREFIX);
  const auto& names = XLSExcelFuncNames();
  const int32_t id = names.FindId(lookup);
  const int32_t args = FTokens->NextTokenType(AIndex) == xttRPar ? 0 : 1;
  uint8_t* t;
  if (id >= 0 && names.FixedArgs(id)) {
    t = Build(xptgFunc, 3);
    StoreLE16(t + 1, static_cast<uint16_t>(id));
  } else if (id >= 0) {
    t = Build(xptgFuncVar, 4);
    t[1] = static_cast<uint8_t>(args);
    StoreLE16(t + 2, static_cast<uint16_t>(id));
  } else {
    if (name.size() > 0xFFFF) throw EXLSException("Out of memory in Encode Formula");
    t = Build(xptgFuncName, 4 + 2 * static_cast<int32_t>(name.size()));
    t[1] = static_cast<uint8_t>(args);
    StoreLE16(t + 2, static_cast<uint16_t>(name.size()));
    for (size_t k = 0; k < name.size(); ++k) StoreLE16(t + 4 + 2 * k, name[k]);
  }
  HandleOperator(t);
  FPStack.back().Count = args;
}

// ---- Tables ----------------------------------------------------------------------

bool TXLSFormulaEncoder::FindTable(const std::u16string& AName, int32_t& ASheet, int32_t& ATable,
                                   TXLSFormulaTable& AInfo) {
  if (!FContext.FindTableAnywhere(FSheetId, AName, ASheet, ATable) || !FContext.GetTable(ASheet, ATable, AInfo)) {
    Error(AName, kErrFmlUnknownTable);
    return false;
  }
  return true;
}

void TXLSFormulaEncoder::WriteTableArea(uint8_t* AField, const TXLSFormulaTable&, int32_t ARow1, int32_t ARow2,
                                        int32_t ACol1, int32_t ACol2) {
  PtgsWriteTableArea(AField, ACol1, ARow1, ACol2, ARow2);
}

void TXLSFormulaEncoder::TableAlone(const std::u16string& AName) {
  // A table named alone: its data area, an operand.
  int32_t sheet = -1, table = -1;
  TXLSFormulaTable info;
  if (!FindTable(AName, sheet, table, info)) return;
  uint8_t* t = Build(xptgTable, 19);
  StoreLE16(t + 1, static_cast<uint16_t>(table));
  StoreLE16(t + 3, static_cast<uint16_t>(sheet == FSheetId ? 0xFFFF : sheet));
  t[5] = 0;
  WriteTableArea(t + 6, info, info.Ref.Row1 + info.HeaderRowCount, info.Ref.Row2 - info.TotalsRowCount,
                 info.Ref.Col1, info.Ref.Col2);
  Output(t);
}

int32_t TXLSFormulaEncoder::ReadTableItems(int32_t AFirst, std::vector<TTableItem>& AItems, bool& AValid) {
  const TXLSTokenList& tokens = *FTokens;
  const int32_t count = tokens.Count();
  int32_t k = AFirst;
  TXLSTokenType prev = xttNone;
  for (; k < count; ++k) {
    const TXLSTokenType t = tokens[k].TokenType;
    if (t == xttTableCol || t == xttTableSpecial) {
      int32_t special = 0;
      if (t == xttTableSpecial) {
        const std::u16string upper = UnicodeUpperCase(tokens[k].vStr);
        static constexpr std::u16string_view kSpecials[] = {u"ALL", u"DATA", u"HEADERS", u"TOTALS", u"THIS ROW"};
        for (int32_t s = 0; s < 5; ++s)
          if (upper == kSpecials[s]) special = s + 1;
        if (special == 0 && AValid) {
          Error(upper, kErrFmlUnknownTableSpecial);
          AValid = false;
        }
      }
      AItems.push_back({k, special});
    } else if (t == xttComma || t == xttColon || t == xttSemicolon) {
      const bool afterSpecial = prev == xttTableSpecial;
      if (AValid && (t == xttSemicolon || (t == xttColon && afterSpecial) ||
                     (prev != xttTableCol && prev != xttTableSpecial))) {
        Error(u"", kErrFmlTableOperator);
        AValid = false;
      }
    } else {
      break;
    }
    prev = t;
  }
  return k - 1;
}

bool TXLSFormulaEncoder::CheckTableSpecials(const std::vector<TTableItem>& AItems) {
  if (AItems.size() < 2) return true;
  std::vector<TTableItem> specials;
  for (const TTableItem& item : AItems)
    if (item.Special > 0) specials.push_back(item);
  std::sort(specials.begin(), specials.end(),
            [](const TTableItem& a, const TTableItem& b) { return a.Special < b.Special; });
  if (!specials.empty() && AItems.front().Special == 0) {
    Error(u"", kErrFmlTableSpecialsFirst);
    return false;
  }
  if (specials.size() >= 3 ||
      (specials.size() == 2 && !(specials[0].Special == xtssData &&
                                 (specials[1].Special == xtssHeaders || specials[1].Special == xtssTotals)))) {
    Error(UnicodeUpperCase((*FTokens)[specials.back().Token].vStr), kErrFmlUnknownTableSpecial);
    return false;
  }
  return true;
}

bool TXLSFormulaEncoder::FindItemsTable(bool ANamed, const std::u16string& AName, int32_t& ASheet, int32_t& ATable,
                                        TXLSFormulaTable& AInfo) {
  if (ANamed) return FindTable(AName, ASheet, ATable, AInfo);
  ASheet = FSheetId;
  ATable = (FSheetId >= 0 && FCol >= 0 && FRow >= 0) ? FContext.FindTableAt(FSheetId, FCol, FRow) : -1;
  if (ATable < 0 || !FContext.GetTable(ASheet, ATable, AInfo)) {
    std::u16string at = u"at ";
    if (FCol >= 0 && FRow >= 0 && CellInSheetLimits(FCol, FRow)) at += CellToA1Text(FCol, FRow);
    Error(at, kErrFmlUnknownTable);
    return false;
  }
  return true;
}

bool TXLSFormulaEncoder::WriteTableColumn(const TXLSToken& AToken, int32_t ASheet, int32_t ATable,
                                          const TXLSFormulaTable& AInfo) {
  const int32_t col = FContext.FindTableColumn(ASheet, ATable, UnescapeTableColumn(AToken.vStr));
  int32_t id = 0;
  std::u16string colName;
  if (col < 0 || !FContext.GetTableColumn(ASheet, ATable, col, id, colName)) {
    Error(AToken.vStr, kErrFmlUnknownTableColumns);
    return false;
  }
  uint8_t* t = Build(xptgTableCol, 18);
  StoreLE16(t + 1, static_cast<uint16_t>(ATable));
  StoreLE16(t + 3, static_cast<uint16_t>(col));
  // The column's cells are found by its place in the table: the ids a
  // file gives its columns need not follow their order.
  const int32_t c = AInfo.Ref.Col1 + col;
  WriteTableArea(t + 5, AInfo, AInfo.Ref.Row1 + AInfo.HeaderRowCount, AInfo.Ref.Row2 - AInfo.TotalsRowCount, c, c);
  Output(t);
  return true;
}

void TXLSFormulaEncoder::WriteTableSpecial(int32_t ASpecial, const TXLSFormulaTable& AInfo) {
  int32_t r1 = 0, r2 = 0;
  const uint8_t flag = AInfo.SpecialRows(ASpecial, r1, r2) ? 0 : 4;
  uint8_t* t = Build(xptgTableSpecial, 16);
  t[1] = static_cast<uint8_t>(ASpecial);
  t[2] = flag;
  WriteTableArea(t + 3, AInfo, r1, r2, AInfo.Ref.Col1, AInfo.Ref.Col2);
  Output(t);
}

void TXLSFormulaEncoder::WriteTableItems(int32_t ASheet, int32_t ATable, const TXLSFormulaTable& AInfo,
                                         const std::vector<TTableItem>& AItems, int32_t AFirst, int32_t ALast) {
  uint8_t* bc = Build(xptgTable, 19);
  const int32_t bcOffs = Offset(bc);
  StoreLE16(bc + 1, static_cast<uint16_t>(ATable));
  StoreLE16(bc + 3, static_cast<uint16_t>(ASheet == FSheetId ? 0xFFFF : ASheet));
  bc[5] = 1;
  WriteTableArea(bc + 6, AInfo, AInfo.Ref.Row1 + AInfo.HeaderRowCount, AInfo.Ref.Row2 - AInfo.TotalsRowCount,
                 AInfo.Ref.Col1, AInfo.Ref.Col2);
  // The table token waits under its items and goes out right after them.
  FStack.push_back(bcOffs);
  auto flushItems = [&]() {
    while (!FStack.empty() && FStack.back() != bcOffs) MoveTopToOutput();
  };
  for (int32_t i = AFirst; i <= ALast; ++i) {
    const TXLSToken& tok = (*FTokens)[i];
    if (tok.TokenType == xttTableCol) {
      if (!WriteTableColumn(tok, ASheet, ATable, AInfo)) break;
    } else if (tok.TokenType == xttTableSpecial) {
      WriteTableSpecial(std::find_if(AItems.begin(), AItems.end(), [i](const TTableItem& it) {
                          return it.Token == i;
                        })->Special,
                        AInfo);
    } else if (tok.TokenType == xttComma) {
      flushItems();
      uint8_t& n = FWork[static_cast<size_t>(bcOffs) + 5];
      if (n < 255) ++n;
    } else if (tok.TokenType == xttColon) {
      HandleOperator(Build(xptgRange, 1));
    }
  }
  flushItems();
  if (!FStack.empty() && FStack.back() == bcOffs) {
    FStack.pop_back();
    FPostfix.push_back(bcOffs);
  }
}

int32_t TXLSFormulaEncoder::Table(int32_t AIndex) {
  const TXLSTokenList& tokens = *FTokens;
  const bool named = tokens[AIndex].TokenType == xttTable;
  const std::u16string tableName = named ? tokens[AIndex].vStr : std::u16string();
  if (named && TypeAt(AIndex + 1) != xttTableCol && TypeAt(AIndex + 1) != xttTableSpecial) {
    TableAlone(tableName);
    return AIndex;
  }

  std::vector<TTableItem> items;
  const int32_t first = named ? AIndex + 1 : AIndex;
  bool valid = true;
  const int32_t lastItem = ReadTableItems(first, items, valid);
  if (!valid || !CheckTableSpecials(items)) {
    FDone = true;
    return lastItem;
  }

  // The table: named, or the one that holds the formula's cell.
  int32_t sheet = -1, table = -1;
  TXLSFormulaTable info;
  if (!FindItemsTable(named, tableName, sheet, table, info)) return lastItem;
  WriteTableItems(sheet, table, info, items, first, lastItem);
  if (named) {
    if (TypeAt(lastItem + 1) != xttRSqBracket) {
      Error(tableName, kErrFmlTableEndBracket);
      return lastItem;
    }
    return lastItem + 1;
  }
  return lastItem;
}

// ---- Simple names ------------------------------------------------------------------

TXc12SimpleNameType PtgsToSimpleName(const TXLSFormulaContext& AContext, const TXLSPtgs* APtgs,
                                     int32_t APtgsSize, TXLS3dCellArea& AArea) {
  if (!APtgs || APtgsSize <= 0) return xsntNone;
  if (APtgsSize == 14 && APtgs[0] == xptgArea3d) {
    AArea.SheetIndex = APtgs[13];
    AArea.Row1 = LoadLEInt32(APtgs + 1);
    AArea.Row2 = LoadLEInt32(APtgs + 5);
    AArea.Col1 = LoadLE16(APtgs + 9);
    AArea.Col2 = LoadLE16(APtgs + 11);
    return xsntArea;
  }
  if (APtgsSize == 8 && APtgs[0] == xptgRef3d) {
    AArea.SheetIndex = APtgs[7];
    AArea.Row1 = AArea.Row2 = LoadLEInt32(APtgs + 1);
    AArea.Col1 = AArea.Col2 = LoadLE16(APtgs + 5);
    return xsntRef;
  }
  const TXLSPtgs* p = nullptr;
  int32_t size = 0;
  if (APtgs[0] == xptgBIFF8) {
    p = APtgs + 1;
    size = APtgsSize - 1;
  } else if (APtgs[0] == xptgBIFF8ArrayConsts && APtgsSize >= 3) {
    p = APtgs + 3;
    size = APtgsSize - 3 - LoadLE16(APtgs + 1);
  }
  if (!p || size <= 0) return xsntNone;
  // Only a definition that is one reference alone is simple: a formula that
  // merely starts with one (Sheet!$F$1*2) has a value of its own.
  const uint8_t code = NormalizePtgClass(p[0]);
  const bool ref = code == xptg97Ref3d && size == 7;
  const bool area = code == xptg97Area3d && size == 11;
  if (!ref && !area) return xsntNone;
  int32_t first = 0, last = 0;
  if (!AContext.Get3dSheets(LoadLE16(p + 1), first, last) || first != last) return xsntNone;
  AArea.SheetIndex = first;
  if (ref) {
    AArea.Row1 = AArea.Row2 = LoadLE16(p + 3);
    AArea.Col1 = AArea.Col2 = LoadLE16(p + 5);
  } else {
    AArea.Row1 = LoadLE16(p + 3);
    AArea.Row2 = LoadLE16(p + 5);
    AArea.Col1 = LoadLE16(p + 7);
    AArea.Col2 = LoadLE16(p + 9);
  }
  if (first >= 255) return xsntError;
  return ref ? xsntRef : xsntArea;
}

bool PtgsToAreas(const TXLSFormulaContext& AContext, const TXLSPtgs* APtgs, int32_t APtgsSize,
                 std::vector<TXLS3dCellArea>& AAreas) {
  AAreas.clear();
  int32_t operands = 0;
  try {
    TXLSIteratePtgs walk(APtgs, APtgsSize);
    while (walk.Next()) {
      const TXLSPtgs* t = walk.CurrPtgs();
      const bool in97 = walk.In97();
      if (in97 && walk.CurrOffset() == 0) {
        if (t[0] != xptgBIFF8) return false;  // array constants are no reference
        continue;
      }
      const uint8_t code = in97 ? NormalizePtgClass(t[0]) : t[0];
      TXLS3dCellArea area;
      if (in97 && (code == xptg97Ref3d || code == xptg97Area3d)) {
        int32_t last = -1;
        if (!AContext.Get3dSheets(LoadLE16(t + 1), area.SheetIndex, last) || area.SheetIndex != last) return false;
        const bool isArea = code == xptg97Area3d;
        area.Row1 = LoadLE16(t + 3);
        area.Row2 = isArea ? LoadLE16(t + 5) : area.Row1;
        area.Col1 = LoadLE16(t + (isArea ? 7 : 5)) & XLS_PTGS97_COLMASK;
        area.Col2 = isArea ? LoadLE16(t + 9) & XLS_PTGS97_COLMASK : area.Col1;
        // Every row or column of the format is every one of the sheet.
        if (area.Row1 == 0 && area.Row2 == XLS_MAXROW97) area.Row2 = XLS_MAXROW;
        if (area.Col1 == 0 && area.Col2 == XLS_MAXCOL97) area.Col2 = XLS_MAXCOL;
      } else if (!in97 && (code == xptgRef3d || code == xptgArea3d)) {
        const bool isArea = code == xptgArea3d;
        area.SheetIndex = t[isArea ? 13 : 7];
        area.Row1 = static_cast<int32_t>(LoadLE32(t + 1) & XLS_PTGS_ROWMASK);
        area.Row2 = isArea ? static_cast<int32_t>(LoadLE32(t + 5) & XLS_PTGS_ROWMASK) : area.Row1;
        area.Col1 = LoadLE16(t + (isArea ? 9 : 5)) & XLS_PTGS_COLMASK;
        area.Col2 = isArea ? LoadLE16(t + 11) & XLS_PTGS_COLMASK : area.Col1;
      } else if (code == xptgUnion) {
        if (operands < 2) return false;
        --operands;
        continue;
      } else if (code == xptgParen || (!in97 && code == xptgAttrSpace) || (in97 && code == xptg97MemFunc) ||
                 (in97 && code == xptg97Attr && (t[1] & 0x40) != 0)) {
        continue;  // brackets and blanks around the references, a memory token's length
      } else {
        return false;
      }
      if (area.SheetIndex < 0 || area.SheetIndex >= AContext.SheetCount() || area.Row1 > area.Row2 ||
          area.Col1 > area.Col2 || area.Row2 > XLS_MAXROW || area.Col2 > XLS_MAXCOL)
        return false;
      AAreas.push_back(area);
      ++operands;
    }
  } catch (const EXLSException&) {
    return false;  // damaged code is no list of areas
  }
  return operands == 1;
}

}  // namespace xls
