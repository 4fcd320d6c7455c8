#pragma once
// The formula encoder: the token list of one formula becomes byte code.
// Operands and operators are put in postfix order with an operator stack
// (shunting-yard); functions are found in the function table; defined names,
// sheets, external workbooks and tables through the formula context. Space
// runs travel as space attributes (0xA0) in front of the token whose text
// they precede, so that decoding gives them back in place.

#include <cstdint>
#include <string>
#include <vector>

#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/formula/XLSTokenizer.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

class TXLSFormulaEncoder {
public:
  // The work area in which tokens are built; a formula that needs more
  // raises "Out of memory in Encode Formula".
  static constexpr int32_t WorkAreaSize = 65535;

  // Problems go to AErrors (the workbook's manager, or a private one when
  // the caller wants them as exceptions).
  TXLSFormulaEncoder(TXLSFormulaContext& AContext, TXLSErrorManager& AErrors);

  // Compiles the tokens into APtgs and answers its size. ASheetId is the
  // formula's sheet (its local names and tables come first; -1 for none),
  // ACol and ARow its cell (-1 for none), which table items of the current
  // row need. Answers 0, with APtgs emptied, when a problem was reported
  // and the error manager did not raise. Operands and operators must
  // alternate as the text reads (else 4006 or 4018), ranges, unions and
  // intersections must join what can be references (4018), and fixed-count
  // functions must get their count (4020, 4021). A name the workbook does
  // not define is added to it without a definition, so its text survives.
  int32_t Encode(const TXLSTokenList& ATokens, std::vector<TXLSPtgs>& APtgs, int32_t ASheetId, int32_t ACol,
                 int32_t ARow);

  // True after Create: an unreadable token (xttNone) ends the encoding;
  // false: it raises "Invalid xtt token <kind>".
  bool StopOnError() const { return FStopOnError; }
  void SetStopOnError(bool AValue) { FStopOnError = AValue; }
  bool ErrorReported() const { return FErrorReported; }

private:
  struct TBracket {
    int32_t Offs;       // the bracket token in the work area
    int32_t Count;      // arguments of a function, elements of an array
    int32_t Rows;       // rows of an array
    int32_t RowItems;   // elements in the current row of an array
    int32_t FirstRow;   // elements of the first row (-1 until known)
  };

  void Error(const std::u16string& AText, int32_t ANumber);
  uint8_t* Build(uint8_t ACode, int32_t ALength);
  int32_t Offset(const uint8_t* AToken) const { return static_cast<int32_t>(AToken - FWork.data()); }
  uint8_t CodeAt(int32_t AOffs) const { return FWork[static_cast<size_t>(AOffs)]; }
  void Output(const uint8_t* AToken) { FPostfix.push_back(Offset(AToken)); }
  void HandleOperator(const uint8_t* AToken);
  void MoveTopToOutput();
  void CloseBracket();
  bool IsReferenceOutput(size_t AFromEnd) const;
  bool CountRowItems(TBracket& AArray);
  // 0, or the number of the error the output makes.
  int32_t CheckExpression() const;
  void CheckOrder(TXLSTokenType AType);

  // ---- One token after the other.
  // Clears the state for a new formula.
  void Start(const TXLSTokenList& ATokens, int32_t ASheetId, int32_t ACol, int32_t ARow);
  // Encodes the token at AIndex (spaces aside); answers the index of the
  // last token it used.
  int32_t EncodeToken(int32_t AIndex);
  // The type of the token at AIndex, xttNone past the end.
  TXLSTokenType TypeAt(int32_t AIndex) const;
  // A comma or semicolon: counts an argument or array element.
  void ListSeparator(bool AComma);
  void ArrayBegin(bool AEmpty);
  void WriteString(const std::u16string& AText);
  void WriteNumber(double AValue);
  void WriteError(uint8_t AError);
  void WriteErrorRef();
  // Appends the output's tokens, in postfix order, to APtgs.
  void WritePostfix(std::vector<TXLSPtgs>& APtgs) const;

  // ---- References: an optional workbook and sheet (or sheet range)
  // prefix, then a cell, an area, whole columns or rows, a name or an error.
  struct TRefPrefix {
    std::u16string Book, Sheet1, Sheet2;
    bool HasBook = false, HasSheet = false, HasRange = false;
    bool Any() const { return HasBook || HasSheet; }
  };
  struct TRefSheets {
    int32_t Sheet1 = -1, Sheet2 = -1, XBook = -1;
    bool Resolved = true;  // false: a problem was reported, the reference becomes #REF!
  };
  struct TRefBounds {
    bool Area = false;
    uint32_t Row1 = 0, Row2 = 0;  // the fields, flags included
    uint16_t Col1 = 0, Col2 = 0;
  };
  int32_t Reference(int32_t AIndex);
  // Reads the prefix from AIndex; answers the index after it (and its "!").
  int32_t ReadRefPrefix(int32_t AIndex, TRefPrefix& APrefix) const;
  TRefSheets ResolveRefPrefix(const TRefPrefix& APrefix);
  // ASheet, the index found for the sheet AName; clears AResolved with a
  // problem reported when there is none or it is past the byte code's
  // sheet byte.
  int32_t CheckedSheet(int32_t ASheet, const std::u16string& AName, bool& AResolved);
  // A name after a prefix (Sheet1!Rates).
  void PrefixedName(const TRefPrefix& APrefix, const std::u16string& AName);
  // Reads the cell or area from AIndex; answers the index of its last token.
  int32_t ReadRefBounds(int32_t AIndex, TRefBounds& ABounds) const;
  void WriteReference(const TRefPrefix& APrefix, const TRefSheets& ASheets, const TRefBounds& ABounds);
  void DefinedName(const std::u16string& AName, int32_t APrefix, int32_t ASheet);
  void Function(int32_t AIndex);

  // ---- Tables: a table alone, or its items in brackets.
  struct TTableItem {
    int32_t Token;
    int32_t Special;  // 0 for a column
  };
  int32_t Table(int32_t AIndex);
  void TableAlone(const std::u16string& AName);
  bool FindTable(const std::u16string& AName, int32_t& ASheet, int32_t& ATable, TXLSFormulaTable& AInfo);
  // Collects the items from AFirst; AValid is cleared with a problem
  // reported when one is unknown or the separators between them are wrong.
  // Answers the index of the last item token.
  int32_t ReadTableItems(int32_t AFirst, std::vector<TTableItem>& AItems, bool& AValid);
  // Specials come first, and at most two: data with headers or totals.
  bool CheckTableSpecials(const std::vector<TTableItem>& AItems);
  // The table named, or without a name the one that holds the formula's cell.
  bool FindItemsTable(bool ANamed, const std::u16string& AName, int32_t& ASheet, int32_t& ATable,
                      TXLSFormulaTable& AInfo);
  // The table token, then its items from AFirst to ALast.
  void WriteTableItems(int32_t ASheet, int32_t ATable, const TXLSFormulaTable& AInfo,
                       const std::vector<TTableItem>& AItems, int32_t AFirst, int32_t ALast);
  bool WriteTableColumn(const TXLSToken& AToken, int32_t ASheet, int32_t ATable, const TXLSFormulaTable& AInfo);
  void WriteTableSpecial(int32_t ASpecial, const TXLSFormulaTable& AInfo);
  void WriteTableArea(uint8_t* AField, const TXLSFormulaTable& ATable, int32_t ARow1, int32_t ARow2, int32_t ACol1,
                      int32_t ACol2);

  TXLSFormulaContext& FContext;
  TXLSErrorManager& FErrors;
  const TXLSTokenList* FTokens = nullptr;
  TXLSTokenType FPrevToken = xttNone;
  std::vector<uint8_t> FWork;
  std::vector<int32_t> FStack;
  std::vector<TBracket> FPStack;
  std::vector<int32_t> FPostfix;
  int32_t FPendingSpaces = 0;
  int32_t FSheetId = -1;
  int32_t FCol = -1;
  int32_t FRow = -1;
  bool FExpectOperand = true;
  bool FStopOnError = true;
  bool FDone = false;
  bool FErrorReported = false;
};

// Classifies the byte code of a defined name that is one 3-D reference
// (0xA2 or 0xA6, or a wrapped 97 formula that is one 3-D reference or area
// token alone): its sheet and bounds as stored, flag bits included.
TXc12SimpleNameType PtgsToSimpleName(const TXLSFormulaContext& AContext, const TXLSPtgs* APtgs,
                                     int32_t APtgsSize, TXLS3dCellArea& AArea);

// The areas of a definition that is nothing but 3-D references to areas of
// one sheet of this workbook each, one or several joined by unions (the
// form of print areas and print titles), in own byte code or as a wrapped
// 97 formula; false for any other code. The bounds come without their
// flags, in the order of the code; a 97 area over every row (or column) of
// that format spans every row (or column) of the sheet.
bool PtgsToAreas(const TXLSFormulaContext& AContext, const TXLSPtgs* APtgs, int32_t APtgsSize,
                 std::vector<TXLS3dCellArea>& AAreas);

}  // namespace xls
