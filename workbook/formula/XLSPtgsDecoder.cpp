/*
 * Turns own byte code back into formula text. Decode first sizes and checks all tokens, then goes
 * through them with a stack of texts: operands push their text, while operators and functions
 * replace their operands' texts with one joined text. Sheet, workbook, name and table texts come
 * from the formula context, and a reference that can't be resolved becomes #REF! within the text
 * instead of raising. The settings of a call and the stack are members, so one decoder handles one
 * formula at a time; the formula behind a child token gets a decoder of its own.
 */
#include "workbook/formula/XLSPtgsDecoder.h"


#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/model/XLSCellMMU.h"

namespace xls {

namespace {

// The ranges rely on the numbering of the codes. The wrappers 0xFE and 0xFF and the encoder's own
// 0xA1 and 0xF0 are left out, so Decode raises on them. A code added here also needs a case in
// Decode, whose default raises.
bool DecoderReads(uint8_t ACode) {
  return (ACode >= xptgAdd && ACode <= xptgParen) || ACode == xptgErr || ACode == xptgBool || ACode == xptgNum ||
         (ACode >= xptgArray && ACode <= xptgRef) || (ACode >= xptgArea && ACode <= xptgStr) ||
         ACode == xptgAttrSpace || (ACode >= xptgRef3d && ACode <= xptgAreaXRange) ||
         (ACode >= xptgRef3dErr && ACode <= xptgArea3dRangeErr) || (ACode >= xptgArrayChild && ACode <= xptgTableSpecial) ||
         ACode == xptgMissArg || ACode == xptgFuncName;
}

// Takes the raw fields, flags included: row field 0x80000004 with column field 1 gives B$5, since
// both count from 0.
std::u16string CellText(uint32_t ARow, uint16_t ACol) {
  const int32_t row = static_cast<int32_t>(ARow & XLS_PTGS_ROWMASK);
  const int32_t col = ACol & XLS_PTGS_COLMASK;
  if (!CellInSheetLimits(col, row)) return u"#REF!";
  return CellToA1TextAbs(col, row, (ACol & XLS_PTGS_COLABS) != 0, (ARow & XLS_PTGS_ROWABS) != 0);
}

// AField points behind the token's code, at two 32-bit rows followed by two 16-bit columns. One
// bad corner makes the whole area #REF!, not half of it.
std::u16string AreaText(const uint8_t* AField) {
  const std::u16string first = CellText(LoadLE32(AField), LoadLE16(AField + 8));
  const std::u16string last = CellText(LoadLE32(AField + 4), LoadLE16(AField + 10));
  if (first == u"#REF!" || last == u"#REF!") return u"#REF!";
  return first + u":" + last;
}

// P must have 2 * ACount readable bytes; for tokens the walker has already checked this. Units are
// loaded one by one because the text is little-endian and may start at an odd address.
std::u16string ReadUtf16(const uint8_t* P, int32_t ACount) {
  std::u16string s;
  s.reserve(static_cast<size_t>(ACount));
  for (int32_t i = 0; i < ACount; ++i) s += static_cast<char16_t>(LoadLE16(P + 2 * i));
  return s;
}

// Characters that make a bracketed workbook name need the quoted prefix.
bool BookNeedsQuotes(std::u16string_view ABook) {
  for (char16_t c : ABook)
    switch (c) {
      case u' ': case u'&': case u'*': case u'+': case u',': case u'-': case u'/': case u':': case u'<':
      case u'=': case u'>': case u'^': case u'\'': case u'?': case u'[': case u']': case u'!': case u';':
        return true;
      default:
        break;
    }
  return false;
}

// Doubles each AQuote inside the text and adds no outer quotes: it's becomes it''s with an
// apostrophe as AQuote.
std::u16string DoubleQuotes(std::u16string_view AText, char16_t AQuote) {
  std::u16string s;
  for (char16_t c : AText) {
    if (c == AQuote) s += AQuote;
    s += c;
  }
  return s;
}

}  // namespace

// In a structured reference these four characters have a meaning of their own, so an apostrophe
// goes before each: Qty#1 becomes Qty'#1.
std::u16string EscapeTableColumn(std::u16string_view AName) {
  std::u16string s;
  for (char16_t c : AName) {
    if (c == u'#' || c == u'\'' || c == u'[' || c == u']') s += u'\'';
    s += c;
  }
  return s;
}

// ---- TStringStack ------------------------------------------------------------------

void TStringStack::Need(int64_t ACount) const {
  // The count is 64 bits wide because an array asks for columns times rows, which can exceed 32
  // bits.
  if (ACount > static_cast<int64_t>(FStack.size())) throw EXLSException("Empty decode stack");
}

void TStringStack::Push(std::u16string AValue) {
  if (Count() >= MaxCount) throw EXLSException("Out of decode stack");
  FStack.push_back(std::move(AValue));
}

std::u16string TStringStack::Pop() {
  Need(1);
  std::u16string s = std::move(FStack.back());
  FStack.pop_back();
  return s;
}

const std::u16string& TStringStack::Peek() const {
  Need(1);
  return FStack.back();
}

// The right operand was pushed last, so it comes off first and the left one grows in place: A1 and
// B1 with "+" leave A1+B1. AOperator may carry leading spaces from the formula.
void TStringStack::Op(const std::u16string& AOperator) {
  Need(2);
  std::u16string right = Pop();
  std::u16string& left = FStack.back();
  left += AOperator;
  left += right;
}

void TStringStack::UnaryLeft(const std::u16string& AOperator) {
  Need(1);
  FStack.back().insert(0, AOperator);
}

void TStringStack::UnaryRight(const std::u16string& AOperator) {
  Need(1);
  FStack.back() += AOperator;
}

void TStringStack::Surround(const std::u16string& ALeft, const std::u16string& ARight) {
  Need(1);
  FStack.back().insert(0, ALeft);
  FStack.back() += ARight;
}

// Returns the texts in the order they were pushed, so the first argument comes first. The check
// comes before the iterator arithmetic, which would otherwise reach in front of the stack.
std::vector<std::u16string> TStringStack::PopList(int64_t AArgCount) {
  Need(AArgCount);
  std::vector<std::u16string> items(std::make_move_iterator(FStack.end() - AArgCount),
                                    std::make_move_iterator(FStack.end()));
  FStack.resize(FStack.size() - static_cast<size_t>(AArgCount));
  return items;
}

// With no arguments nothing is popped and the name gets empty brackets. An omitted argument is an
// empty text on the stack, so three arguments with the middle one empty give IF(A1,,2) with a
// comma as separator.
void TStringStack::Func(const std::u16string& AName, int32_t AArgCount) {
  std::u16string s = AName + u"(";
  if (AArgCount > 0) {
    const std::vector<std::u16string> args = PopList(AArgCount);
    for (size_t i = 0; i < args.size(); ++i) {
      if (i > 0) s += FSyntax.ListSep;
      s += args[i];
    }
  }
  s += u')';
  Push(std::move(s));
}

// The elements were pushed row by row: in an array of 2 columns and 2 rows, column 1 of row 1 is
// item 1 * 2 + 1 = 3. The counts come from the token, and PopList raises before it builds a list
// when the stack holds fewer.
void TStringStack::Array_(int64_t ACols, int64_t ARows, const std::u16string& APrefix) {
  std::u16string s = APrefix + u"{";
  if (ACols > 0 && ARows > 0) {
    const std::vector<std::u16string> items = PopList(ACols * ARows);
    for (int64_t r = 0; r < ARows; ++r) {
      if (r > 0) s += FSyntax.ArrayRowSep;
      for (int64_t c = 0; c < ACols; ++c) {
        if (c > 0) s += FSyntax.ArrayColSep;
        s += items[static_cast<size_t>(r * ACols + c)];
      }
    }
  }
  s += u'}';
  Push(std::move(s));
}

// ---- TXLSPtgsDecoder -----------------------------------------------------------

TXLSPtgsDecoder::TXLSPtgsDecoder(TXLSFormulaContext& AContext) : FContext(AContext) {}

// An empty result means that a sheet index is out of range; the caller then writes #REF! for the
// whole reference.
std::u16string TXLSPtgsDecoder::SheetPrefix(int32_t AFirst, int32_t ALast) const {
  const int32_t count = FContext.SheetCount();
  if (AFirst < 0 || AFirst >= count || ALast < 0 || ALast >= count) return {};
  const std::u16string first = FContext.SheetName(AFirst);
  if (AFirst == ALast && ALast >= 0) return QuoteSheetName(first) + u"!";
  const std::u16string last = FContext.SheetName(ALast);
  // A range is quoted as one name when either sheet needs quotes.
  if (QuoteSheetName(first) == first && QuoteSheetName(last) == last) return first + u":" + last + u"!";
  return u"'" + DoubleQuotes(first, u'\'') + u":" + DoubleQuotes(last, u'\'') + u"'!";
}

// Saved formulas name the workbook by its number from 1, as in [1]Sheet1!, displayed ones by its
// file name without the folder. As in SheetPrefix, an empty result stands for an index out of
// range.
std::u16string TXLSPtgsDecoder::XSheetPrefix(int32_t ABook, int32_t AFirst, int32_t ALast) const {
  if (ABook < 0 || ABook >= FContext.XBookCount()) return {};
  const int32_t sheets = FContext.XSheetCount(ABook);
  if (AFirst < 0 || AFirst >= sheets || ALast < 0 || ALast >= sheets) return {};
  std::u16string book;
  if (FSaveToFile) {
    book = IntToText(ABook + 1);
  } else {
    book = FContext.XBookFileName(ABook);
    const size_t slash = book.find_last_of(u"\\/");
    if (slash != std::u16string::npos) book.erase(0, slash + 1);
    // A name that would not find this book again (none, or a twin): its
    // number.
    if (book.empty() || FContext.FindXBook(book) != ABook) book = IntToText(ABook + 1);
  }
  std::u16string sheets_ = FContext.XSheetName(ABook, AFirst);
  bool quote = BookNeedsQuotes(book) || QuoteSheetName(sheets_) != sheets_;
  if (AFirst != ALast) {
    const std::u16string last = FContext.XSheetName(ABook, ALast);
    quote = quote || QuoteSheetName(last) != last;
    sheets_ += u":" + last;
  }
  const std::u16string text = u"[" + book + u"]" + sheets_;
  // One pair of quotes encloses book and sheets together, as in '[My Book.xls]Sheet1'!, so a
  // single part that needs quotes is enough to quote all of it.
  return quote ? u"'" + DoubleQuotes(text, u'\'') + u"'!" : text + u"!";
}

// Index 0xFFFF stands for no name and is caught before the context is asked. A name local to the
// formula's own sheet is written without a prefix.
std::u16string TXLSPtgsDecoder::NameText(int32_t AIndex) const {
  std::u16string name;
  int32_t local = -1;
  if (AIndex == 0xFFFF || !FContext.GetName(AIndex, name, local) || name.empty()) return u"#NAME?";
  // A name local to another sheet is written with that sheet.
  if (local >= 0 && local != FSheetIndex && local < FContext.SheetCount())
    return QuoteSheetName(FContext.SheetName(local)) + u"!" + name;
  return name;
}

// 0.1 + 0.2 shows as 0.3 with 15 digits, but that reads back as another double, so a file gets
// 0.30000000000000004. 17 digits are enough to give back any finite double.
std::u16string TXLSPtgsDecoder::NumberText(double AValue) const {
  std::u16string text = FloatToGeneralText(AValue, 15, FSyntax.DecimalSep);
  if (FSaveToFile) {
    // Files keep the exact value: more digits when 15 do not give it back.
    double back = 0;
    if (!TryTextToFloat(text, back, FSyntax.DecimalSep) || back != AValue)
      text = FloatToGeneralText(AValue, 17, FSyntax.DecimalSep);
  }
  return text;
}

bool TXLSPtgsDecoder::TableName(int32_t ASheet, int32_t ATable, std::u16string& AName) const {
  TXLSFormulaTable table;
  if (!FContext.GetTable(ASheet, ATable, table)) return false;
  AName = table.Name;
  return true;
}

// Decode tells a valid item by its opening bracket, so the #REF! of a lost column turns the whole
// structured reference into #REF!.
std::u16string TXLSPtgsDecoder::TableColumnText(int32_t ASheet, int32_t ATable, int32_t ACol) const {
  int32_t id = 0;
  std::u16string name;
  if (!FContext.GetTableColumn(ASheet, ATable, ACol, id, name)) return u"#REF!";
  return u"[" + EscapeTableColumn(name) + u"]";
}

// The token holds the column and row of the cell that carries the formula, and the text is made
// from that cell's code. A formula that isn't compiled is returned as the cell store gives it.
std::u16string TXLSPtgsDecoder::ChildText(const TXLSPtgs* AToken) {
  if (!FCells) throw EXLSException("Decode formula with ACells = Nil");
  const int32_t col = LoadLE16(AToken + 1);
  const int32_t row = LoadLEInt32(AToken + 3);
  // A child token met while already decoding for another child stops here, so cells that point at
  // each other can't recurse without end.
  if (FNested || !CellInSheetLimits(col, row)) return u"#REF!";
  TXLSCellItem cell;
  if (!FCells->FindCell(col, row, cell) || !FCells->IsFormula(cell)) return u"#REF!";
  if (!FCells->IsFormulaCompiled(cell)) return FCells->GetFormula(cell);
  const TXLSPtgs* ptgs = nullptr;
  const int32_t size = FCells->GetFormulaPtgs(cell, ptgs);
  if (size <= 0 || !ptgs) return u"#REF!";
  if (ptgs[0] >= xptgArrayChild && ptgs[0] <= xptgDataTableChild) return u"#REF!";
  // Decode raises on the wrapper codes, so a wrapped 97 formula goes to the handler, and without
  // one becomes #REF!.
  if (ptgs[0] == xptgBIFF8 || ptgs[0] == xptgBIFF8ArrayConsts) {
    if (!FOnDecodeWrapped) return u"#REF!";
    return FOnDecodeWrapped(ptgs, size, FSheetIndex, FSyntax.ListSep);
  }
  // The pointed cell's code is decoded once; its own children are refused.
  TXLSPtgsDecoder nested(FContext);
  nested.FNested = true;
  return nested.Decode(FCells, FSheetIndex, ptgs, nullptr, size, FSaveToFile, FSyntax);
}

// The list first holds places of table tokens, then each is replaced by that table's sheet; -1
// stays for tokens without an owner. A sheet field of 0xFFFF means the formula's own sheet.
void TXLSPtgsDecoder::ResolveTableOwners(const std::vector<int32_t>& AOffsets) {
  // An item names a column of the table on its table token's sheet.
  FTableSheet = PtgsTableItemOwners(FPtgs, AOffsets);
  for (int32_t& owner : FTableSheet) {
    if (owner < 0) continue;
    const uint16_t field = LoadLE16(FPtgs + AOffsets[static_cast<size_t>(owner)] + 3);
    owner = field == 0xFFFF ? FSheetIndex : field;
  }
}

// AStopPtgs, if given, must point at the start of a token in APtgs: decoding ends after that
// token, and the result is the text of the subexpression it completes. ACells may be null as long
// as the code has no child token.
std::u16string TXLSPtgsDecoder::Decode(TXLSCellMMU* ACells, int32_t ASheetIndex, const TXLSPtgs* APtgs,
                                       const TXLSPtgs* AStopPtgs, int32_t APtgsSize, bool ASaveToFile,
                                       const TXLSFormulaSyntax& ASyntax) {
  FCells = ACells;
  FSheetIndex = ASheetIndex;
  FPtgs = APtgs;
  FSaveToFile = ASaveToFile;
  FSyntax = ASyntax;
  FStack.SetSyntax(ASyntax);
  FStack.Clear();
  if (!APtgs || APtgsSize <= 0) return u"???";

  // Size every token first: malformed code fails before any text is made.
  std::vector<int32_t> offsets;
  bool hasTable = false;
  {
    TXLSIteratePtgs walk(APtgs, APtgsSize);
    const TXLSPtgs* p = APtgs;
    const TXLSPtgs* end = APtgs + APtgsSize;
    while (p < end) {
      // The code is checked before the walker steps, so wrappers are refused here and the walk
      // stays in own code, where p and the walker advance by the same sizes.
      if (p[0] == 0) RaisePtgsError("Illegal ptgs %.2X", 0);
      if (!DecoderReads(p[0])) RaisePtgsError("Unknown Ptg \"%.2X\"", p[0]);
      walk.Next();
      offsets.push_back(walk.CurrOffset());
      hasTable = hasTable || p[0] == xptgTable;
      p += walk.CurrSize();
    }
  }
  if (hasTable)
    ResolveTableOwners(offsets);
  else
    FTableSheet.clear();

  const auto& funcs = XLSExcelFuncNames();
  std::u16string pending;
  // Indexed by code minus xptgAdd, so the order must follow the token numbers: xptgGE is 12, and
  // 12 - 3 = 9 picks ">=".
  static constexpr std::u16string_view kOps[] = {u"+", u"-", u"*", u"/", u"^", u"&", u"<", u"<=", u"=", u">=", u">", u"<>"};
  static constexpr std::u16string_view kSpecials[] = {u"_ERROR_", u"[#All]", u"[#Data]", u"[#Headers]", u"[#Totals]",
                                                      u"[#This Row]"};
  for (size_t index = 0; index < offsets.size(); ++index) {
    const TXLSPtgs* t = APtgs + offsets[index];
    const uint8_t code = t[0];
    // P holds the spaces read just before this token and goes in front of the text it writes. The
    // explicit clear is needed because a moved-from string has no defined content.
    const std::u16string P = std::move(pending);
    pending.clear();
    switch (code) {
      case xptgAdd: case xptgSub: case xptgMul: case xptgDiv: case xptgPower: case xptgConcat:
      case xptgLT: case xptgLE: case xptgEQ: case xptgGE: case xptgGT: case xptgNE:
        FStack.Op(P + std::u16string(kOps[code - xptgAdd]));
        break;
      case xptgIsect:
        // The space is itself the intersection operator, so a count of 0 still writes one; without
        // it the two references would run together.
        FStack.Op(P + std::u16string(t[1] > 0 ? t[1] : 1, u' '));
        break;
      case xptgUnion:
        FStack.Op(P + FSyntax.ListSep);
        break;
      case xptgRange:
        FStack.Op(P + u":");
        break;
      case xptgUPlus:
        FStack.UnaryLeft(P + u"+");
        break;
      case xptgUMinus:
        FStack.UnaryLeft(P + u"-");
        break;
      case xptgPercent:
        FStack.UnaryRight(P + u"%");
        break;
      case xptgParen:
        FStack.Surround(P + u"(", u")");
        break;
      case xptgErr:
        FStack.Push(P + CellErrorToErrorText(t[1]));
        break;
      case xptgBool:
        FStack.Push(P + (t[1] ? u"TRUE" : u"FALSE"));
        break;
      case xptgNum:
        FStack.Push(P + NumberText(LoadLEDouble(t + 1)));
        break;
      case xptgInt:
        FStack.Push(P + IntToText(LoadLEInt32(t + 1)));
        break;
      case xptgStr:
        FStack.Push(P + u"\"" + DoubleQuotes(ReadUtf16(t + 3, LoadLE16(t + 1)), u'"') + u"\"");
        break;
      case xptgMissArg:
        // Even an omitted argument must take a place on the stack, or the function after it would
        // pop a text that belongs to something else.
        FStack.Push(P);
        break;
      case xptgArray:
        FStack.Array_(LoadLE16(t + 1), LoadLE32(t + 3), P);
        break;
      case xptgFunc:
      case xptgFuncVar: {
        // A fixed function has its id right behind the code and its argument count in the function
        // table; a variable one stores the count first and the id after it.
        const int32_t id = LoadLE16(t + (code == xptgFunc ? 1 : 2));
        const int32_t args = code == xptgFunc ? funcs.ArgCount(id) : t[1];
        if (code == xptgFuncVar) funcs.ArgCount(id);  // an unknown id raises
        std::u16string name = funcs.FindName(id);
        if (FSaveToFile && funcs.NeedsFilePrefix(id)) name.insert(0, XLS_XLFN_PREFIX);
        FStack.Func(P + name, args);
        break;
      }
      case xptgFuncName:
        FStack.Func(P + ReadUtf16(t + 4, LoadLE16(t + 2)), t[1]);
        break;
      case xptgName:
        FStack.Push(P + NameText(LoadLE16(t + 1)));
        break;
      case xptgRef:
        FStack.Push(P + CellText(LoadLE32(t + 1), LoadLE16(t + 5)));
        break;
      case xptgArea:
        FStack.Push(P + AreaText(t + 1));
        break;
      case xptgRefErr:
      case xptgAreaErr:
        FStack.Push(P + u"#REF!");
        break;
      case xptgRef3d:
      case xptgRef3dRange:
      case xptgArea3d:
      case xptgArea3dRange: {
        const bool area = code == xptgArea3d || code == xptgArea3dRange;
        // The sheet bytes follow the coordinates: 1 + 6 bytes for a cell, 1 + 12 for an area. Only
        // the range forms have a second sheet byte, so for the others the first sheet is also the
        // last.
        const int32_t at = area ? 13 : 7;
        const int32_t first = t[at];
        const int32_t last = (code == xptgRef3d || code == xptgArea3d) ? first : t[at + 1];
        const std::u16string prefix = SheetPrefix(first, last);
        const std::u16string ref = area ? AreaText(t + 1) : CellText(LoadLE32(t + 1), LoadLE16(t + 5));
        FStack.Push(P + (prefix.empty() || ref == u"#REF!" ? u"#REF!" : prefix + ref));
        break;
      }
      case xptgRefX:
      case xptgRefXRange:
      case xptgAreaX:
      case xptgAreaXRange: {
        const bool area = code == xptgAreaX || code == xptgAreaXRange;
        const int32_t at = area ? 13 : 7;
        // Here a 16-bit workbook index stands before the sheet bytes, which moves them two places
        // on.
        const int32_t book = LoadLE16(t + at);
        const int32_t first = t[at + 2];
        const int32_t last = (code == xptgRefX || code == xptgAreaX) ? first : t[at + 3];
        const std::u16string prefix = XSheetPrefix(book, first, last);
        const std::u16string ref = area ? AreaText(t + 1) : CellText(LoadLE32(t + 1), LoadLE16(t + 5));
        FStack.Push(P + (prefix.empty() || ref == u"#REF!" ? u"#REF!" : prefix + ref));
        break;
      }
      case xptgRef3dErr:
      case xptgRef3dRangeErr:
        FStack.Push(P + CellErrorToErrorText(t[7]));
        break;
      case xptgArea3dErr:
      case xptgArea3dRangeErr:
        FStack.Push(P + CellErrorToErrorText(t[13]));
        break;
      case xptgArrayChild:
      case xptgArrayChild97:
      case xptgDataTableChild:
        FStack.Push(ChildText(t));
        break;
      case xptgDataTable: {
        const uint8_t options = t[1];
        auto input = [&](int32_t AAt, uint8_t ADeleted) {
          if (options & ADeleted) return std::u16string(u"#REF!");
          // An input cell stores its column before its row, the reverse of the reference tokens.
          return CellText(LoadLE32(t + AAt + 2), LoadLE16(t + AAt));
        };
        std::u16string first, second;
        // Bit 0x04 means two inputs, with the second 6 bytes after the first. Otherwise there is
        // one, and bit 0x08 puts it in the first place, as in TABLE(A1,), while without it the
        // text is TABLE(,A1).
        if (options & 0x04) {
          first = input(2, 0x01);
          second = input(8, 0x02);
        } else if (options & 0x08) {
          first = input(2, 0x01);
        } else {
          second = input(2, 0x01);
        }
        FStack.Push(P + u"TABLE(" + first + FSyntax.ListSep + second + u")");
        break;
      }
      case xptgTable: {
        const int32_t table = LoadLE16(t + 1);
        const uint16_t field = LoadLE16(t + 3);
        const int32_t sheet = field == 0xFFFF ? FSheetIndex : field;
        const int32_t count = t[5];
        // The items are popped before the table is looked up, so the stack stays balanced even
        // when the reference ends as #REF!.
        std::vector<std::u16string> items = FStack.PopList(count);
        std::u16string name;
        bool ok = TableName(sheet, table, name);
        for (const std::u16string& item : items) ok = ok && item.size() >= 2 && item.front() == u'[';
        if (!ok) {
          FStack.Push(P + u"#REF!");
        } else if (count == 0) {
          FStack.Push(P + name + u"[]");
        } else {
          // One plain item is written in the table's own brackets, several
          // (or items joined by ":") in a bracketed list.
          size_t before = index;
          while (before > 0 && APtgs[offsets[before - 1]] == xptgAttrSpace) --before;
          const uint8_t last = before > 0 ? APtgs[offsets[before - 1]] : 0;
          // A single column gives Sales[Qty], as its text already has brackets. Two columns joined
          // by ":" also count as one item, but the token before the table is then the range
          // operator, and the text becomes Sales[[Qty]:[Net]].
          if (count == 1 && (last == xptgTableCol || last == xptgTableSpecial)) {
            FStack.Push(P + name + items[0]);
          } else {
            std::u16string s = P + name + u"[";
            for (size_t i = 0; i < items.size(); ++i) {
              if (i > 0) s += FSyntax.ListSep;
              s += items[i];
            }
            FStack.Push(s + u"]");
          }
        }
        break;
      }
      case xptgTableCol: {
        // FTableSheet runs parallel to the token offsets and is empty when the code has no table
        // token; a column without an owner is looked up on the formula's own sheet.
        const int32_t owner = FTableSheet.empty() ? -1 : FTableSheet[index];
        FStack.Push(P + TableColumnText(owner >= 0 ? owner : FSheetIndex, LoadLE16(t + 1), LoadLE16(t + 3)));
        break;
      }
      case xptgTableSpecial:
        // A specifier beyond the list takes entry 0, which has no opening bracket, so the table
        // token that owns it writes #REF!.
        FStack.Push(P + std::u16string(t[1] <= xtssThisRow ? kSpecials[t[1]] : kSpecials[0]));
        break;
      case xptgAttrSpace:
        // Nothing is pushed; the spaces wait for the next token. Successive space tokens add up: 2
        // and then 3 put 5 spaces before it.
        pending = P + std::u16string(t[1], u' ');
        break;
      default:
        RaisePtgsError("Unknown Ptg \"%.2X\"", code);
    }
    if (AStopPtgs && t == AStopPtgs) break;
  }
  if (FStack.Count() == 0) return u"???";
  // Only the top text is returned. After an early stop, texts of operands that come before the
  // subexpression may still lie below it.
  return FStack.Pop();
}

// Decodes for display: numbers get at most 15 digits and other workbooks appear by file name where
// that name finds them again.
std::u16string DecodeFormulaText(TXLSFormulaContext& AContext, TXLSCellMMU* ACells, int32_t ASheetIndex,
                                 const TXLSPtgs* APtgs, int32_t APtgsSize, const TXLSFormulaSyntax& ASyntax) {
  TXLSPtgsDecoder decoder(AContext);
  return decoder.Decode(ACells, ASheetIndex, APtgs, nullptr, APtgsSize, false, ASyntax);
}

}  // namespace xls
