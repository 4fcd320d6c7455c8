#pragma once
// The formula decoder: byte code back to formula text in A1 notation,
// without the leading "=". The postfix tokens are replayed on a stack of
// texts. The text reads back through the tokenizer to the same byte code:
// sheet names are quoted where they must be, array rows and columns use the
// separators of the syntax, table items are written in brackets, and space
// attributes are given back where they stood.
//
// Wrapped 97 formulas (first byte 0xFE or 0xFF) are not read here: the
// formula service hands them to the decoder of the 97 format.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaSyntax.h"
#include "workbook/formula/XLSPtgs.h"

namespace xls {

class TXLSCellMMU;

// The texts waiting for their operator.
class TStringStack {
public:
  // The most pending operands; every entry stands for at least one byte of
  // byte code, so valid code never comes near it.
  static constexpr int32_t MaxCount = 65536;

  void SetSyntax(const TXLSFormulaSyntax& ASyntax) { FSyntax = ASyntax; }
  void Clear() { FStack.clear(); }
  int32_t Count() const { return static_cast<int32_t>(FStack.size()); }
  // More than MaxCount entries raise "Out of decode stack".
  void Push(std::u16string AValue);
  // On an empty stack both raise "Empty decode stack".
  std::u16string Pop();
  const std::u16string& Peek() const;
  // left + AOperator + right in place of the two top entries.
  void Op(const std::u16string& AOperator);
  void UnaryLeft(const std::u16string& AOperator);
  void UnaryRight(const std::u16string& AOperator);
  void Surround(const std::u16string& ALeft, const std::u16string& ARight);
  // AName(arg1,arg2,...) in place of the AArgCount top entries; AName() for
  // none.
  void Func(const std::u16string& AName, int32_t AArgCount);
  // {a,b;c,d} in place of ACols x ARows top entries, with the syntax's
  // array separators; {} for none.
  void Array_(int64_t ACols, int64_t ARows, const std::u16string& APrefix);
  // The AArgCount top entries, in order, removed.
  std::vector<std::u16string> PopList(int64_t AArgCount);

private:
  void Need(int64_t ACount) const;

  std::vector<std::u16string> FStack;
  TXLSFormulaSyntax FSyntax;
};

class TXLSPtgsDecoder {
public:
  // Decodes a wrapped 97 formula (the code of a cell an array child points
  // to) for the sheet index, with the list separator given.
  using TWrappedDecoder =
      std::function<std::u16string(const TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, char16_t AListSep)>;

  explicit TXLSPtgsDecoder(TXLSFormulaContext& AContext);

  // The text of the byte code. ACells is the cell store of the formula's
  // sheet (needed by array and data-table children only), ASheetIndex its
  // position (-1 for none). The walk ends after the token at AStopPtgs when
  // one is given. ASaveToFile writes the file form: workbooks as their
  // 1-based link number, "_xlfn." before the functions that need it, and
  // numbers with every digit they need to read back exactly; otherwise
  // workbooks by file name and numbers with 15 digits. An empty code gives
  // "???". Malformed byte code raises EXLSException.
  std::u16string Decode(TXLSCellMMU* ACells, int32_t ASheetIndex, const TXLSPtgs* APtgs, const TXLSPtgs* AStopPtgs,
                        int32_t APtgsSize, bool ASaveToFile, const TXLSFormulaSyntax& ASyntax);

  void SetOnDecodeWrapped(TWrappedDecoder AValue) { FOnDecodeWrapped = std::move(AValue); }

private:
  std::u16string SheetPrefix(int32_t AFirst, int32_t ALast) const;
  std::u16string XSheetPrefix(int32_t ABook, int32_t AFirst, int32_t ALast) const;
  std::u16string NameText(int32_t AIndex) const;
  std::u16string NumberText(double AValue) const;
  std::u16string ChildText(const TXLSPtgs* AToken);
  std::u16string TableColumnText(int32_t ASheet, int32_t ATable, int32_t ACol) const;
  bool TableName(int32_t ASheet, int32_t ATable, std::u16string& AName) const;
  void ResolveTableOwners(const std::vector<int32_t>& AOffsets);

  TXLSFormulaContext& FContext;
  TStringStack FStack;
  TXLSFormulaSyntax FSyntax;
  TXLSCellMMU* FCells = nullptr;
  const TXLSPtgs* FPtgs = nullptr;
  int32_t FSheetIndex = -1;
  bool FSaveToFile = false;
  bool FNested = false;
  // For each token, the sheet of the table its item belongs to (-1: the
  // formula's sheet).
  std::vector<int32_t> FTableSheet;
  TWrappedDecoder FOnDecodeWrapped;
};

// Decodes with a decoder of its own, no stop token, display form.
std::u16string DecodeFormulaText(TXLSFormulaContext& AContext, TXLSCellMMU* ACells, int32_t ASheetIndex,
                                 const TXLSPtgs* APtgs, int32_t APtgsSize, const TXLSFormulaSyntax& ASyntax);

// The form of a table column name inside brackets: "#", "'", "[" and "]"
// escaped with an apostrophe.
std::u16string EscapeTableColumn(std::u16string_view AName);

}  // namespace xls
