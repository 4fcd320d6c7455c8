/*
 * Turns the postfix token bytes of a BIFF formula into text, and sizes or rewrites such tokens in
 * place. For text, DecodeBIFFFormula runs a decoder over the tokens from left to right: operands
 * are pushed on a stack, operators and functions replace their operands with a combined text, and
 * the top item at the end is the result. Array elements come from constant data behind the tokens,
 * which a marker token must announce before an array uses it. The in-place functions step from
 * token to token by BIFFTokenSize and keep each token's size, so their spans must hold tokens
 * without trailing constant data.
 */
#include "workbook/biff/DecodeBIFFFormula.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/ExcelFunctions.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

// The precision pads to two digits, so 5 gives "05".
std::string Hex2(uint8_t AValue) {
  char buf[8];
  std::snprintf(buf, sizeof(buf), "%.2X", AValue);
  return buf;
}

std::u16string UnknownPtgText(uint8_t AId) { return u"Unknown ptg[" + Utf8ToUtf16(Hex2(AId)) + u"]"; }

// Precedence of the outermost operator of a text, lowest first. Union is
// lowest so that a union always gets parentheses inside anything else (its
// operator is the list separator).
enum TPrec : uint8_t {
  precUnion,
  precCompare,
  precConcat,
  precAdd,
  precMul,
  precPower,
  precPercent,
  // Signs bind tighter than power here: 2, minus, 2, power gives "-2^2", while 2, 2, power, minus
  // gives "-(2^2)".
  precUnary,
  precIsect,
  precRange,
  precAtom
};

// An operand on the decoder's stack. Prec tells a later operator whether the text needs
// parentheses; precAtom ranks above every operator and so gets none.
struct TItem {
  std::u16string Text;
  TPrec Prec = precAtom;
};

// The shortest text that reads back to the same double, in fixed notation
// for magnitudes 1E-5 up to 15 integer digits (as spreadsheets show numbers)
// and with an exponent otherwise ("1E+20").
std::u16string NumberText(double AValue, char16_t ADecimal) {
  // The buffer leaves ample room for the fixed form, which the range test below limits to 15
  // integer digits. Zero is tested on its own because it would fail the lower bound.
  const double magnitude = std::fabs(AValue);
  char buf[400];
  std::to_chars_result r;
  if (std::isfinite(AValue) && (magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15)))
    r = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::fixed);
  else
    r = std::to_chars(buf, buf + sizeof(buf), AValue);
  // Infinities and NaN, which to_chars would write as words, go to the general number formatter.
  if (r.ec != std::errc() || !std::isfinite(AValue)) return FloatToShortestText(AValue, ADecimal);
  std::u16string text;
  // With a comma as decimal separator, "1.5e+20" becomes "1,5E+20".
  for (const char* p = buf; p != r.ptr; ++p) text += *p == '.' ? ADecimal : *p == 'e' ? u'E' : static_cast<char16_t>(*p);
  return text;
}

std::u16string Parenthesised(const TItem& AItem, bool ANeed) {
  return ANeed ? u"(" + AItem.Text + u")" : AItem.Text;
}

// Decodes one formula. Run moves FPos and FEnd and does not reset them, so a decoder serves a
// single run.
class TDecoder {
public:
  // A negative row or column becomes 0, so relative offsets then count from the first row or
  // column. The settings and the callback are held by reference and must outlive the decoder.
  TDecoder(std::span<const uint8_t> ATokens, int32_t ASheetIndex, const TFormatSettings& ASettings,
           const TBIFFNameCallback& ACallback, int32_t ARow, int32_t ACol)
      : FTokens(ATokens),
        FEnd(ATokens.size()),
        FSheetIndex(ASheetIndex),
        FSettings(ASettings),
        FCallback(ACallback),
        FRow(ARow < 0 ? 0 : ARow),
        FCol(ACol < 0 ? 0 : ACol) {}

  std::u16string Run();

private:
  // Raises unless ACount bytes of the token that starts at FPos are there.
  void Need(size_t ACount) const;
  // Reads without a bounds check of its own; the caller must first have called Need for a range
  // that covers both bytes.
  uint16_t Word(size_t AOffset) const { return LoadLE16(&FTokens[FPos + AOffset]); }
  void NeedExtra(size_t ACount) const;

  void Push(std::u16string AText, TPrec APrec = precAtom) { FStack.push_back({std::move(AText), APrec}); }
  void Binary(std::u16string_view AOperator, TPrec APrec);
  void Unary(std::u16string_view APrefix, std::u16string_view ASuffix, TPrec APrec);
  void Function(int32_t AId, int32_t ACount);
  std::u16string SheetPrefix(uint16_t AExtSheet) const;
  std::u16string CellText(uint16_t ARow, uint16_t ACol, bool ARelative) const;
  std::u16string StringText(size_t AOffset, int32_t ACount, bool AWide, size_t& ASize) const;
  std::u16string ArrayText();

  std::span<const uint8_t> FTokens;
  // Stays at the id byte of the current token until its case is done, so offsets inside a case
  // count from that byte.
  size_t FPos = 0;
  // The end of the tokens, not always of the span: it moves down when constant data is split off
  // or a zero byte ends the formula.
  size_t FEnd;
  std::span<const uint8_t> FExtra;
  // Shared by arrays and memory areas. Their data lies in token order, so each must consume
  // exactly its own part or the next one reads from the wrong place.
  size_t FExtraPos = 0;
  // False until the marker token is met, and again after an array element of unknown size.
  bool FHaveExtra = false;
  int32_t FSheetIndex;
  const TFormatSettings& FSettings;
  const TBIFFNameCallback& FCallback;
  // The cell from which the offsets of relative references count; it is also handed to the name
  // callback.
  int32_t FRow;
  int32_t FCol;
  std::vector<TItem> FStack;
};

void TDecoder::Need(size_t ACount) const {
  // Run calls this with FPos below FEnd, so the subtraction cannot wrap.
  if (FEnd - FPos < ACount)
    throw EBIFFFormulaError("Formula token 0x" + Hex2(FTokens[FPos]) + " at offset " + std::to_string(FPos) +
                            " is cut short");
}

void TDecoder::NeedExtra(size_t ACount) const {
  // FExtraPos advances only after a successful check, so it stays within FExtra and the
  // subtraction cannot wrap.
  if (!FHaveExtra || FExtra.size() - FExtraPos < ACount)
    throw EBIFFFormulaError("Formula constant data is missing or cut short");
}

void TDecoder::Binary(std::u16string_view AOperator, TPrec APrec) {
  // Too few operands give a visible placeholder instead of an exception; an operand already there
  // stays below it.
  if (FStack.size() < 2) return Push(u"<Val missing>");
  // The right operand was pushed last and so is on top. The left one is edited in place and
  // becomes the result.
  TItem right = std::move(FStack.back());
  FStack.pop_back();
  TItem& left = FStack.back();
  // Every binary operator of the language is left-associative.
  if (left.Prec < APrec) left.Text = u"(" + left.Text + u")";
  left.Text.append(AOperator);
  // Equal precedence needs parentheses on the right only: 1, 2, 3, minus, minus gives "1-(2-3)",
  // while 1, 2, minus, 3, minus gives "1-2-3".
  left.Text += Parenthesised(right, right.Prec <= APrec);
  left.Prec = APrec;
}

void TDecoder::Unary(std::u16string_view APrefix, std::u16string_view ASuffix, TPrec APrec) {
  if (FStack.empty()) return Push(u"<Val missing>");
  TItem& top = FStack.back();
  // The test is strict, so repeated signs stay bare ("--5"), while a negated sum becomes "-(2+3)".
  if (top.Prec < APrec) {
    top.Text.insert(0, u"(");
    top.Text += u')';
  }
  top.Text.insert(0, APrefix);
  top.Text.append(ASuffix);
  top.Prec = APrec;
}

// Replaces the top ACount items with one call text. An unknown id or too few operands raises,
// unlike the operators, which push a placeholder.
void TDecoder::Function(int32_t AId, int32_t ACount) {
  const TExcelFunctions* f = ExcelFunctionById(AId);
  if (!f) throw EBIFFFormulaError("Unknown function number " + std::to_string(AId) + " in formula");
  std::u16string name(f->Name);
  // A table name that starts with a digit is not a callable name: the real name is then the first
  // argument on the stack, and ACount includes it.
  const bool nameIsArgument = !name.empty() && name[0] >= u'0' && name[0] <= u'9';
  if (ACount < 0 || FStack.size() < static_cast<size_t>(ACount) || (nameIsArgument && ACount < 1))
    throw EBIFFFormulaError("Function arguments missing");
  // The lowest operand of the call. With count 3 and the name as an argument, N, a, b on the stack
  // become N(a,b) when the list separator is a comma.
  const size_t first = FStack.size() - static_cast<size_t>(ACount);
  size_t arg = first;
  if (nameIsArgument) name = FStack[arg++].Text;
  std::u16string text = std::move(name);
  text += u'(';
  for (size_t i = arg; i < FStack.size(); ++i) {
    if (i > arg) text += FSettings.ListSeparator;
    // A union uses the list separator itself; without parentheses its parts would read as separate
    // arguments.
    text += Parenthesised(FStack[i], FStack[i].Prec == precUnion);
  }
  text += u')';
  FStack.resize(first);
  Push(std::move(text));
}

// Asks the callback for the text of an external sheet index, with -1 where a name index would go.
// Without a callback a fixed placeholder stands in.
std::u16string TDecoder::SheetPrefix(uint16_t AExtSheet) const {
  if (!FCallback) return u"[ExternSheet]";
  std::u16string text;
  FCallback(kNameTypeExternal, AExtSheet, text, FRow, FCol, -1);
  return text;
}

std::u16string TDecoder::CellText(uint16_t ARow, uint16_t ACol, bool ARelative) const {
  // The column word carries both flags: bit 14 for a relative column, bit 15 for a relative row. A
  // relative part is written without the dollar sign.
  const bool colRel = (ACol & 0x4000) != 0;
  const bool rowRel = (ACol & 0x8000) != 0;
  int32_t col = ACol & 0x3FFF;
  int32_t row = ARow;
  // The stored values are signed offsets here. From row 0, a row word of 0xFFFF means -1 and wraps
  // to 65535; from column 0, a low byte of 0xFF wraps to 255. Parts without their flag are taken
  // as they stand.
  if (ARelative) {
    // Offsets wrap around the 97 grid, as the format defines.
    if (rowRel) row = (FRow + static_cast<int16_t>(ARow)) & 0xFFFF;
    if (colRel) col = (FCol + static_cast<int8_t>(ACol & 0xFF)) & 0xFF;
  }
  return CellToA1TextAbs(col, row, !colRel, !rowRel);
}

// Quotes the characters and doubles each inner quote, so a"b becomes "a""b". ASize receives the
// bytes of the characters alone, without the token's header. The caller must have checked that
// they are there.
std::u16string TDecoder::StringText(size_t AOffset, int32_t ACount, bool AWide, size_t& ASize) const {
  const size_t bytes = static_cast<size_t>(ACount) * (AWide ? 2 : 1);
  ASize = bytes;
  std::u16string text = u"\"";
  const uint8_t* p = &FTokens[FPos + AOffset];
  for (int32_t i = 0; i < ACount; ++i) {
    const char16_t c = AWide ? static_cast<char16_t>(LoadLE16(p + 2 * i)) : static_cast<char16_t>(p[i]);
    if (c == u'"') text += u'"';
    text += c;
  }
  text += u'"';
  return text;
}

std::u16string TDecoder::ArrayText() {
  NeedExtra(3);
  // Both dimensions are stored less one: the bytes 02 01 00 mean 3 columns and 2 rows. The
  // elements follow row by row.
  const int32_t cols = FExtra[FExtraPos] + 1;
  const int32_t rows = LoadLE16(&FExtra[FExtraPos + 1]) + 1;
  FExtraPos += 3;
  const char16_t rowSep = kArrayRowSeparator;
  const char16_t colSep = ArrayColSeparator(FSettings);
  std::u16string text = u"{";
  for (int32_t r = 0; r < rows; ++r) {
    if (r > 0) text += rowSep;
    for (int32_t c = 0; c < cols; ++c) {
      if (c > 0) text += colSep;
      NeedExtra(1);
      const uint8_t type = FExtra[FExtraPos++];
      switch (type) {
        // An empty element adds no text, so only its separators show, but its 8 bytes must still
        // be stepped over.
        case 0x00:
          NeedExtra(8);
          FExtraPos += 8;
          break;
        case 0x01: {
          NeedExtra(8);
          const double d = LoadLEDouble(&FExtra[FExtraPos]);
          FExtraPos += 8;
          text += NumberText(d, FSettings.DecimalSeparator);
          break;
        }
        // The one element of variable size: a two-byte count, a width flag, then one or two bytes
        // per character. The count is in characters, so the second check must follow the header.
        case 0x02: {
          NeedExtra(3);
          const int32_t count = LoadLE16(&FExtra[FExtraPos]);
          const bool wide = FExtra[FExtraPos + 2] != 0;
          FExtraPos += 3;
          NeedExtra(static_cast<size_t>(count) * (wide ? 2 : 1));
          text += u'"';
          for (int32_t i = 0; i < count; ++i) {
            const char16_t ch = wide ? static_cast<char16_t>(LoadLE16(&FExtra[FExtraPos + 2 * i]))
                                     : static_cast<char16_t>(FExtra[FExtraPos + i]);
            if (ch == u'"') text += u'"';
            text += ch;
          }
          FExtraPos += static_cast<size_t>(count) * (wide ? 2 : 1);
          text += u'"';
          break;
        }
        // The value is in the first byte; all 8 are consumed to reach the next element.
        case 0x04:
          NeedExtra(8);
          text += FExtra[FExtraPos] ? FSettings.StrTRUE : FSettings.StrFALSE;
          FExtraPos += 8;
          break;
        case 0x10: {
          NeedExtra(8);
          std::u16string e;
          ErrorCodeToText(FExtra[FExtraPos], e);
          text += e;
          FExtraPos += 8;
          break;
        }
        default:
          // The size of an unknown element is unknown: nothing after it can be read.
          FHaveExtra = false;
          // The message becomes this operand's text and decoding goes on. With the constant data
          // given up, a later array token raises and a later memory area leaves its list alone.
          return u"Bad element ID#" + IntToText(type) + u" in array";
      }
    }
  }
  return text + u"}";
}

std::u16string TDecoder::Run() {
  while (FPos < FEnd) {
    const uint8_t raw = FTokens[FPos];
    // Reference, value and array variants of a token share one folded id, so one case serves all;
    // the raw byte is kept for error texts.
    const uint8_t id = NormalizePtgClass(raw);
    size_t size = 1;
    switch (id) {
      // Moving the end to the current position makes the loop condition fail, so whatever follows
      // the zero byte is ignored.
      case 0x00:
        FEnd = FPos;
        continue;
      case 0xFF:
        break;
      // The marker that splits constant data off the tail. For 20 bytes with the marker at 0 and a
      // length of 8, the tokens then end at 12 and the constant data is bytes 12 to 19.
      case 0xFE: {
        Need(3);
        const uint16_t extra = Word(1);
        // Checked before FEnd moves, so the constant data cannot overlap the marker or the tokens
        // already read.
        if (extra > FEnd - FPos - 3) throw EBIFFFormulaError("Formula constant data larger than the formula");
        FEnd -= extra;
        FExtra = FTokens.subspan(FEnd, extra);
        FExtraPos = 0;
        FHaveExtra = true;
        size = 3;
        break;
      }
      case xptg97Add: Binary(u"+", precAdd); break;
      case xptg97Sub: Binary(u"-", precAdd); break;
      case xptg97Mul: Binary(u"*", precMul); break;
      case xptg97Div: Binary(u"/", precMul); break;
      case xptg97Power: Binary(u"^", precPower); break;
      case xptg97Concat: Binary(u"&", precConcat); break;
      case xptg97LT: Binary(u"<", precCompare); break;
      case xptg97LE: Binary(u"<=", precCompare); break;
      case xptg97EQ: Binary(u"=", precCompare); break;
      case xptg97GE: Binary(u">=", precCompare); break;
      case xptg97GT: Binary(u">", precCompare); break;
      case xptg97NE: Binary(u"<>", precCompare); break;
      case xptg97Isect: Binary(u" ", precIsect); break;
      case xptg97Union: Binary(std::u16string(1, FSettings.ListSeparator), precUnion); break;
      case xptg97Range: Binary(u":", precRange); break;
      case xptg97UPlus: Unary(u"+", u"", precUnary); break;
      case xptg97UMinus: Unary(u"-", u"", precUnary); break;
      case xptg97Percent: Unary(u"", u"%", precPercent); break;
      // The result counts as an atom, so a following operator adds no second pair: 1, 2, plus,
      // paren, 3, times gives "(1+2)*3".
      case xptg97Paren:
        if (FStack.empty()) {
          Push(u"<Val missing>");
        } else {
          FStack.back().Text = u"(" + FStack.back().Text + u")";
          FStack.back().Prec = precAtom;
        }
        break;
      // The empty text holds the argument's place, so the function still finds its count of
      // operands and writes adjacent separators.
      case xptg97MissArg: Push(u""); break;
      case xptg97Str: {
        Need(3);
        const int32_t count = FTokens[FPos + 1];
        const bool wide = FTokens[FPos + 2] != 0;
        // The full length is known only after the header: 5 wide characters need 3 + 10 = 13
        // bytes.
        Need(3 + static_cast<size_t>(count) * (wide ? 2 : 1));
        size_t bytes = 0;
        Push(StringText(3, count, wide, bytes));
        size = 3 + bytes;
        break;
      }
      case xptg97Extended: {
        Need(2);
        const uint8_t sub = FTokens[FPos + 1];
        // These kinds push nothing and are only stepped over; the check after the switch catches
        // one that runs past the end.
        if (sub == 1 || sub == 2 || sub == 3 || (sub >= 12 && sub <= 16) || sub == 29) {
          size = 6;
        } else if (sub == 6 || sub == 7) {
          size = 6;
          Need(size);
          std::u16string text;
          if (FCallback) FCallback(kNameTypeCell, FSheetIndex, text, Word(2), FTokens[FPos + 4], 0);
          Push(std::move(text));
        } else if (sub == 10 || sub == 11) {
          size = 15;
        } else {
          size = 2;
          Push(u"Unknown eptg[" + Utf8ToUtf16(Hex2(sub)) + u"]");
        }
        break;
      }
      case xptg97Attr: {
        Need(4);
        const uint8_t flags = FTokens[FPos + 1];
        size = 4;
        // This flag adds a table of n + 1 words after the 4 bytes: n = 2 gives 4 + 6 = 10. The
        // table is skipped, not decoded.
        if (flags & 0x04) size += 2 * (static_cast<size_t>(Word(2)) + 1);
        // A sum of one argument has this short form in place of a function token, so it wraps the
        // top operand directly.
        if (flags & 0x10) {
          if (FStack.empty()) {
            Push(u"<Val missing>");
          } else {
            TItem& top = FStack.back();
            top.Text = u"SUM(" + Parenthesised(top, top.Prec == precUnion) + u")";
            top.Prec = precAtom;
          }
        }
        break;
      }
      case xptg97Err: {
        Need(2);
        std::u16string text;
        ErrorCodeToText(FTokens[FPos + 1], text);
        Push(std::move(text));
        size = 2;
        break;
      }
      case xptg97Bool:
        Need(2);
        Push(FTokens[FPos + 1] ? FSettings.StrTRUE : FSettings.StrFALSE);
        size = 2;
        break;
      case xptg97Int:
        Need(3);
        Push(IntToText(Word(1)));
        size = 3;
        break;
      case xptg97Num: {
        Need(9);
        const double d = LoadLEDouble(&FTokens[FPos + 1]);
        // A negative constant begins with a minus sign, so it ranks as a signed operand and gets
        // parentheses as one, for example beside a range operator.
        Push(NumberText(d, FSettings.DecimalSeparator), d < 0 ? precUnary : precAtom);
        size = 9;
        break;
      }
      // The token is only an 8-byte placeholder; the elements are taken from the constant data at
      // FExtraPos.
      case xptg97Array:
        Need(8);
        Push(ArrayText());
        size = 8;
        break;
      // This token stores no argument count, so the count comes from the function table. An
      // unknown number still goes to Function, which raises the error.
      case xptg97Func:
        Need(3);
        if (const TExcelFunctions* f = ExcelFunctionById(Word(1)))
          Function(f->Id, f->Min);
        else
          Function(Word(1), 0);
        size = 3;
        break;
      case xptg97FuncVar:
        Need(4);
        // Bit 15 marks a macro command (a table of its own), not a function.
        if (Word(2) & 0x8000)
          throw EBIFFFormulaError("Macro command " + std::to_string(Word(2) & 0x7FFF) + " in formula");
        // The low 7 bits of the byte are the argument count; the top bit is masked off.
        Function(Word(2), FTokens[FPos + 1] & 0x7F);
        size = 4;
        break;
      case xptg97Name: {
        Need(5);
        std::u16string text = u"[EXTERNNAME]";
        if (FCallback) {
          text.clear();
          FCallback(kNameTypeDefined, FSheetIndex, text, FRow, FCol, Word(1));
        }
        Push(std::move(text));
        size = 5;
        break;
      }
      case xptg97Ref:
      case xptg97RefN:
        Need(5);
        Push(CellText(Word(1), Word(3), id == xptg97RefN));
        size = 5;
        break;
      // Both rows come first (offsets 1 and 3), then both column words (5 and 7). Precedence
      // precRange, not an atom, lets tighter contexts add parentheses.
      case xptg97Area:
      case xptg97AreaN:
        Need(9);
        Push(CellText(Word(1), Word(5), id == xptg97AreaN) + u":" + CellText(Word(3), Word(7), id == xptg97AreaN),
             precRange);
        size = 9;
        break;
      case xptg97MemArea:
      case xptg97MemErr:
      case xptg97MemNoMem:
        // A memory token only caches the area its sub-expression gives; the
        // sub-expression follows and is decoded as usual. A memory area's
        // area list lies in the constant data, before later arrays' data.
        Need(7);
        size = 7;
        // The list is a two-byte count and 8 bytes per area, so 2 areas take 18 bytes. Stepping
        // over it keeps FExtraPos right for the arrays that follow.
        if (id == xptg97MemArea && FHaveExtra) {
          NeedExtra(2);
          const size_t count = LoadLE16(&FExtra[FExtraPos]);
          NeedExtra(2 + 8 * count);
          FExtraPos += 2 + 8 * count;
        }
        break;
      case xptg97MemFunc:
      case xptg97MemAreaN:
      case xptg97MemNoMemN:
        Need(3);
        size = 3;
        break;
      case xptg97RefErr:
        Need(5);
        Push(u"#REF!");
        size = 5;
        break;
      case xptg97AreaErr:
        Need(9);
        Push(u"#REF!");
        size = 9;
        break;
      case xptg97NameX: {
        Need(7);
        std::u16string text = u"[EXTERNNAME X]";
        if (FCallback) {
          text.clear();
          FCallback(kNameTypeExternal, Word(1), text, FRow, FCol, Word(3));
        }
        Push(std::move(text));
        size = 7;
        break;
      }
      case xptg97Ref3d:
        Need(7);
        Push(SheetPrefix(Word(1)) + CellText(Word(3), Word(5), false));
        size = 7;
        break;
      // The sheet prefix stands before the first corner only. The corners are taken as absolute
      // positions, with the flags deciding just the dollar signs.
      case xptg97Area3d:
        Need(11);
        Push(SheetPrefix(Word(1)) + CellText(Word(3), Word(7), false) + u":" + CellText(Word(5), Word(9), false),
             precRange);
        size = 11;
        break;
      case xptg97RefErr3d:
        Need(7);
        Push(SheetPrefix(Word(1)) + u"#REF!");
        size = 7;
        break;
      case xptg97AreaErr3d:
        Need(11);
        Push(SheetPrefix(Word(1)) + u"#REF!");
        size = 11;
        break;
      default:
        // An unknown token has no known size, so decoding stops and this text replaces everything
        // decoded so far.
        return UnknownPtgText(raw);
    }
    FPos += size;
    // Needed for cases that set a size larger than the bytes they checked, such as a jump table or
    // a skipped extended token.
    if (FPos > FEnd) throw EBIFFFormulaError("Formula token runs past the end of the formula");
  }
  return FStack.empty() ? u"[ERROR]" : FStack.back().Text;
}

}  // namespace

// With a decimal comma, a comma between columns would make {1,5} ambiguous, so the backslash takes
// its place.
char16_t ArrayColSeparator(const TFormatSettings& ASettings) {
  return ASettings.DecimalSeparator == u',' ? u'\\' : u',';
}

void DecodeBIFFFormula(std::span<const uint8_t> ATokens, int32_t ASheetIndex, std::u16string& AResult,
                       const TFormatSettings& ASettings, const TBIFFNameCallback& ANameCallback, int32_t ARow,
                       int32_t ACol) {
  TDecoder decoder(ATokens, ASheetIndex, ASettings, ANameCallback, ARow, ACol);
  // Assigned only after the run has returned, so AResult keeps its old text when decoding raises.
  AResult = decoder.Run();
}

// Returns the whole size of the token at APos, 0 when the bytes end before it does (or APos is at
// the end), and -1 when the token has no known size.
int32_t BIFFTokenSize(std::span<const uint8_t> ATokens, size_t APos, bool ABIFF8) {
  if (APos >= ATokens.size()) return 0;
  const size_t left = ATokens.size() - APos;
  const uint8_t* p = &ATokens[APos];
  const TBIFFTokenInfo* token = FindBIFFToken(p[0]);
  if (!token) return -1;
  int32_t size = ABIFF8 ? token->Size8 : token->Size5;
  if (size == 0) {
    // The sizes the table leaves to the token's content.
    switch (token->Code) {
      case xptg97Str:
        if (left < 2) return 0;
        if (!ABIFF8) {
          // A BIFF5 string has one-byte characters and no flags byte: 5 characters make 7 bytes,
          // against 8 or 13 in BIFF8.
          size = 2 + p[1];
        } else {
          if (left < 3) return 0;
          size = 3 + p[1] * (p[2] ? 2 : 1);
        }
        break;
      case xptg97Extended:
        if (left < 2) return 0;
        if (p[1] == 1 || p[1] == 2 || p[1] == 3 || (p[1] >= 12 && p[1] <= 16) || p[1] == 29 || p[1] == 6 ||
            p[1] == 7)
          size = 6;
        else if (p[1] == 10 || p[1] == 11)
          size = 15;
        else
          size = 2;
        break;
      case xptg97Attr:
        if (left < 4) return 0;
        size = 4 + ((p[1] & 0x04) ? 2 * (LoadLE16(p + 2) + 1) : 0);
        break;
      default: size = -1;
    }
  }
  if (size < 0) return -1;
  return static_cast<size_t>(size) <= left ? size : 0;
}

namespace {

// Walks the tokens, calling AVisit(position, folded id, size) for each;
// raises with AContext for a token it cannot size.
template <class TVisit>
void WalkTokens(std::span<const uint8_t> ATokens, bool ABIFF8, const char* AContext, TVisit AVisit) {
  size_t pos = 0;
  while (pos < ATokens.size()) {
    // Taken before the visit, so a visitor may change the id byte in place without disturbing the
    // step to the next token.
    const int32_t size = BIFFTokenSize(ATokens, pos, ABIFF8);
    if (size < 0) throw EBIFFFormulaError("Unknown ptg[" + Hex2(ATokens[pos]) + "] in " + AContext);
    if (size == 0) throw EBIFFFormulaError(std::string("Formula token cut short in ") + AContext);
    AVisit(pos, NormalizePtgClass(ATokens[pos]), size);
    pos += static_cast<size_t>(size);
  }
}

}  // namespace

// Returns how many bytes at the start of AData the tokens use, following the same token order as
// the decoder; AData may be longer. Only memory areas and arrays use constant data.
int32_t BIFFExtraDataSize(std::span<const uint8_t> ATokens, std::span<const uint8_t> AData) {
  size_t used = 0;
  const auto need = [&](size_t ACount) {
    if (AData.size() - used < ACount) throw EBIFFFormulaError("Formula constant data is missing or cut short");
  };
  WalkTokens(ATokens, true, "formula", [&](size_t, uint8_t AId, int32_t) {
    if (AId == xptg97MemArea) {
      need(2);
      const size_t count = LoadLE16(&AData[used]);
      need(2 + 8 * count);
      used += 2 + 8 * count;
    } else if (AId == xptg97Array) {
      need(3);
      // Both dimensions are stored less one: 02 01 00 gives 3 * 2 = 6 elements.
      const size_t elements = (AData[used] + 1) * (static_cast<size_t>(LoadLE16(&AData[used + 1])) + 1);
      used += 3;
      for (size_t i = 0; i < elements; ++i) {
        need(1);
        // One type byte and 8 bytes of value; strings replace this below with 4 header bytes plus
        // their characters.
        size_t size = 9;
        if (AData[used] == 0x02) {
          need(4);
          size = 4 + static_cast<size_t>(LoadLE16(&AData[used + 1])) * ((AData[used + 3] & 1) ? 2 : 1);
        } else if (AData[used] != 0x00 && AData[used] != 0x01 && AData[used] != 0x04 && AData[used] != 0x10) {
          throw EBIFFFormulaError("Bad element ID#" + std::to_string(AData[used]) + " in array");
        }
        need(size);
        used += size;
      }
    }
  });
  return static_cast<int32_t>(used);
}

// Makes a shared formula's relative references concrete for the cell at ARow and ACol, editing
// ATokens in place. Callers that reuse the shared tokens for other cells need a fresh copy each
// time.
void ConvertSharedFormula(bool ABIFF8, std::span<uint8_t> ATokens, int32_t ARow, int32_t ACol) {
  WalkTokens(ATokens, ABIFF8, "Shared Formula", [&](size_t APos, uint8_t AId, int32_t) {
    if (AId != xptg97RefN && AId != xptg97AreaN) return;
    uint8_t* p = &ATokens[APos];
    p[0] = static_cast<uint8_t>(p[0] - 8);  // tRefN -> tRef, tAreaN -> tArea, class kept
    const int32_t corners = AId == xptg97RefN ? 1 : 2;
    for (int32_t i = 0; i < corners; ++i) {
      if (ABIFF8) {
        // Rows at 1 + 2i, column words after all rows.
        uint8_t* row = p + 1 + 2 * i;
        uint8_t* col = p + 1 + 2 * corners + 2 * i;
        const uint16_t colWord = LoadLE16(col);
        // The row word is a signed offset: 0xFFFE at row 10 gives row 8. Only the low byte of the
        // column changes, so the flags above it survive.
        if (colWord & 0x8000) StoreLE16(row, static_cast<uint16_t>(ARow + static_cast<int16_t>(LoadLE16(row))));
        if (colWord & 0x4000)
          col[0] = static_cast<uint8_t>(ACol + static_cast<int8_t>(col[0]));
      } else {
        // BIFF5: flags in bits 14 and 15 of the row word, the column a byte.
        uint8_t* row = p + 1 + 2 * i;
        uint8_t* col = p + 1 + 2 * corners + i;
        const uint16_t rowWord = LoadLE16(row);
        if (rowWord & 0x8000) {
          int32_t offset = rowWord & 0x3FFF;
          // Sign extension of a 14-bit offset: 0x3FFF becomes -1, so row 5 gives row 4. The result
          // is masked to 14 bits again to leave the two flags alone.
          if (offset & 0x2000) offset -= 0x4000;
          StoreLE16(row, static_cast<uint16_t>((rowWord & 0xC000) | ((ARow + offset) & 0x3FFF)));
        }
        if (rowWord & 0x4000) col[0] = static_cast<uint8_t>(ACol + static_cast<int8_t>(col[0]));
      }
    }
  });
}

// The inverse of ConvertSharedFormula for BIFF8: converting the result back at the same cell
// restores the references.
void MakeRelativeFormula(std::span<uint8_t> ATokens, int32_t ARow, int32_t ACol) {
  WalkTokens(ATokens, true, "Relative Formula", [&](size_t APos, uint8_t AId, int32_t) {
    if (AId != xptg97Ref && AId != xptg97Area) return;
    uint8_t* p = &ATokens[APos];
    // The test below joins the column words of both corners: offsets 5 and 7 for an area, and
    // offset 3 twice for a single cell.
    const int32_t corners = AId == xptg97Ref ? 1 : 2;
    // A reference with no relative part means the same cells everywhere.
    if (((LoadLE16(p + 1 + 2 * corners) | LoadLE16(p + 1 + 4 * corners - 2)) & 0xC000) == 0) return;
    p[0] = static_cast<uint8_t>(p[0] + 8);  // tRef -> tRefN, tArea -> tAreaN, class kept
    for (int32_t i = 0; i < corners; ++i) {
      uint8_t* row = p + 1 + 2 * i;
      uint8_t* col = p + 1 + 2 * corners + 2 * i;
      const uint16_t colWord = LoadLE16(col);
      // The difference wraps to 16 bits: row 2 seen from row 5 is stored as 0xFFFD, which reads
      // back as -3.
      if (colWord & 0x8000) StoreLE16(row, static_cast<uint16_t>(LoadLE16(row) - ARow));
      if (colWord & 0x4000) StoreLE16(col, static_cast<uint16_t>((colWord & 0xFF00) | ((col[0] - ACol) & 0xFF)));
    }
  });
}

void SetExtSheetIndex(std::span<uint8_t> ATokens, uint16_t AExtSheetIndex) {
  WalkTokens(ATokens, true, "AdjustCell", [&](size_t APos, uint8_t AId, int32_t) {
    // Relies on the folded ids of the 3D cell, area and error tokens being consecutive; each holds
    // its sheet index in the word after the id.
    if (AId >= xptg97Ref3d && AId <= xptg97AreaErr3d) StoreLE16(&ATokens[APos + 1], AExtSheetIndex);
  });
}

// Repairs name tokens after the name at the zero-based ADeletedIndex was removed, and returns
// whether any token changed.
bool AdjustNameIndexes(std::span<uint8_t> ATokens, int32_t ADeletedIndex) {
  bool changed = false;
  WalkTokens(ATokens, true, "AdjustCell", [&](size_t APos, uint8_t AId, int32_t) {
    if (AId != xptg97Name) return;
    uint8_t* p = &ATokens[APos];
    // The token counts names from 1, ADeletedIndex from 0.
    const int32_t index = LoadLE16(p + 1) - 1;
    if (index == ADeletedIndex) {
      // #NAME? in place of the name, padded to its size with parentheses.
      const uint8_t replacement[5] = {xptg97Err, 0x1D, xptg97Paren, xptg97Paren, xptg97Paren};
      // Two bytes of error token and three one-byte parentheses fill the 5 bytes of the name
      // token, so later tokens and jump distances stay in place.
      std::memcpy(p, replacement, 5);
      changed = true;
    } else if (index > ADeletedIndex) {
      // Storing the zero-based index lowers the one-based value by one: with name 2 deleted, a
      // stored 5 becomes 4.
      StoreLE16(p + 1, static_cast<uint16_t>(index));
      changed = true;
    }
  });
  return changed;
}

}  // namespace xls
