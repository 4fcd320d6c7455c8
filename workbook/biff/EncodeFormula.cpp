/*
 * Turns formula text into BIFF token bytes in three stages. The tokenizer splits the text into a
 * list of typed tokens, and the parser then walks that list by FIndex, one method for each binding
 * strength, writing postfix tokens to FTokens and the values of array constants to FArrayData.
 * Operands are known by their byte position in FTokens: FOperandStack holds those still waiting
 * for an operator, and FOperands records which ones an operator or function took. From that tree
 * RecalcClasses sets the class bits from the root down, so it has to run after parsing, and Encode
 * then copies tokens and constants to the caller's buffer.
 */
#include "workbook/biff/EncodeFormula.h"

#include <cstring>
#include <unordered_map>

#include "platform/CaseMap.h"
#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/ExcelFunctions.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/XLSUtils.h"

namespace xls {

namespace {

// Nesting of parentheses, function calls and array constants beyond which a
// formula is refused (the format's own readers allow 64 levels of functions).
constexpr int32_t kMaxDepth = 255;

// Messages without %s ignore AText, and a code that is not listed gets the general message. One
// placeholder is replaced, so a "%s" that happens to stand in AText itself is left as it is.
std::u16string ErrorText(int32_t ACode, std::u16string_view AText) {
  std::u16string text;
  switch (ACode) {
    case kFmlErrInvalidConstant: text = u"Invalid constant %s"; break;
    case kFmlErrInvalidSymbol: text = u"Invalid symbol %s"; break;
    case kFmlErrFunctionParenMissing: text = u"Closing paranthese missing in function"; break;
    case kFmlErrInvalidFunction: text = u"Invalid function name %s"; break;
    case kFmlErrQuoteMissing: text = u"Missing quote characther in string %s"; break;
    case kFmlErrStringTooLong: text = u"Strings can have max 255 characthers"; break;
    case kFmlErrUnknownName: text = u"Unknown name %s"; break;
    case kFmlErrEnclosingMissing: text = u"Enclosing characther %s missing"; break;
    case kFmlErrInvalidFilename: text = u"Invalid filename %s"; break;
    case kFmlErrTooManyUnary: text = u"To many unary operators"; break;
    case kFmlErrParentheses: text = u"Missmatching parantheses"; break;
    case kFmlErrIllegalNumber: text = u"Illegal number"; break;
    case kFmlErrIllegalCharacter: text = u"Illegal character in string %s"; break;
    case kFmlErrBadFilename: text = u"Bad filename %s"; break;
    case kFmlErrInvalid3DName: text = u"Invalid 3D name %s"; break;
    case kFmlErrInvalidName: text = u"Invalid name %s"; break;
    case kFmlErrArgumentCount: text = u"Wrong number of arguments for function %s"; break;
    case kFmlErrEmpty: text = u"Empty formula"; break;
    case kFmlErrTooDeep: text = u"Formula nested too deeply"; break;
    default: text = u"Error in formula"; break;
  }
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, AText);
  return text;
}

// Upper case is enough because the scanners read FValue, which is upper-cased outside quotes. Text
// taken from inside quotes has to be upper-cased first, as ScanQuoted does for a drive letter.
bool IsLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }

// Characters that end a name (besides blanks, the separators and quotes).
bool EndsName(char16_t c) {
  static constexpr std::u16string_view kEnds = u"!#%&'()*+-/<=>?[\\]^{}\"";
  return kEnds.find(c) != std::u16string_view::npos;
}

// Characters after which a cell reference may end.
bool EndsReference(char16_t c) {
  // Unlike the list for names this one holds "$" and ":", so those two characters may stand inside
  // a name but end a reference.
  static constexpr std::u16string_view kEnds = u"!#$%&'()*+-/:<=>[]^{}\"";
  return kEnds.find(c) != std::u16string_view::npos;
}

constexpr std::u16string_view kErrorTexts[] = {u"#NULL!", u"#DIV/0!", u"#VALUE!", u"#REF!",
                                               u"#NAME?", u"#NUM!",   u"#N/A"};
// Runs parallel to kErrorTexts: the index found there is used here, so that #DIV/0! at index 1
// gives 0x07. An entry added to one array needs its partner at the same place in the other.
constexpr uint8_t kErrorCodes[] = {0x00, 0x07, 0x0F, 0x17, 0x1D, 0x24, 0x2A};

// The text upper-cased outside string literals and quoted names (each kind
// of quote is only closed by its own kind).
std::u16string UpperOutsideQuotes(std::u16string_view AText) {
  // The result is indexed with positions of AText, and the tokenizer later uses offsets of the
  // upper-cased text in the original one. Both need the upper-casing to keep the number of UTF-16
  // units.
  std::u16string upper = UnicodeUpperCase(AText);
  char16_t quote = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (quote) {
      upper[i] = c;
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    }
  }
  return upper;
}

}  // namespace

// ---- TXLSBIFFTokenizer -------------------------------------------------------------

std::u16string_view TXLSBIFFTokenizer::GetName(TTokenType AType) {
  // Indexed by the enum value, so the names must stand in the order of TTokenType with ttError
  // last.
  static constexpr std::u16string_view kNames[] = {
      u"ttNone",     u"ttAdd",      u"ttConcat",  u"ttSub",    u"ttMul",     u"ttDiv",        u"ttPercent",
      u"ttPower",    u"ttGT",       u"ttGE",      u"ttLT",     u"ttLE",      u"ttEQ",         u"ttNE",
      u"ttParenL",   u"ttParenR",   u"ttSpace",   u"ttListSep", u"ttVectL",  u"ttVectR",      u"ttFunc",
      u"ttRef",      u"ttArea",     u"ttRef3d",   u"ttArea3d", u"ttRefX",    u"ttAreaX",      u"ttNumber",
      u"ttString",   u"ttPath",     u"ttFile",    u"ttName",   u"ttNameX",   u"ttSheetName", u"ttSheetNameX",
      u"ttError"};
  return AType <= ttError ? kNames[AType] : u"";
}

void TXLSBIFFTokenizer::Add(std::u16string AToken, TTokenType AType) { FTokens.push_back({std::move(AToken), AType}); }

// Resetting the array depth matters as much as the error: a "{" left open by one formula would
// otherwise make the next one treat array separators as special outside braces.
void TXLSBIFFTokenizer::Clear() {
  FTokens.clear();
  FError = 0;
  FArrayDepth = 0;
}

// The search starts with the token at AIndex itself, not the one after it. A negative index starts
// at the first token, and ttNone means that nothing but blanks is left.
TTokenType TXLSBIFFTokenizer::NextToken(int32_t AIndex) const {
  for (size_t i = AIndex < 0 ? 0 : static_cast<size_t>(AIndex); i < FTokens.size(); ++i)
    if (FTokens[i].TokenType != ttSpace) return FTokens[i].TokenType;
  return ttNone;
}

// The first error code is kept for LastError. With a handler set this returns normally, so callers
// must leave their scan themselves; the nonzero FError then ends the loop in Tokenize.
void TXLSBIFFTokenizer::Error(int32_t ACode, std::u16string_view AText) {
  if (FError == 0) FError = ACode;
  if (FTokenErrorEvent)
    FTokenErrorEvent(ACode, std::u16string(AText));
  else
    throw EEncodeFormulaError(ACode, ErrorText(ACode, AText));
}

// Answers the length of the cell reference at APos, or 0 when there is none; what follows the
// reference is left to IsReferenceEnd. In "$B$12+1" the "$", the B, the second "$" and the two
// digits give 5. AWide is passed for the second corner of an area, and also lets through the
// column XFD and the last row of the larger sheet, which Reference later cuts down.
size_t TXLSBIFFTokenizer::ScanCell(size_t APos, bool AWide) const {
  size_t p = APos;
  const size_t n = FValue.size();
  if (p < n && FValue[p] == u'$') ++p;
  // Counting goes on to a fourth letter so that a longer word such as XFDA is not taken for the
  // column XFD followed by something else.
  size_t letters = 0;
  while (p + letters < n && IsLetter(FValue[p + letters]) && letters < 4) ++letters;
  const bool lastCol = AWide && letters == 3 && FValue.compare(p, 3, u"XFD") == 0;
  if (letters == 0 || (letters > 2 && !lastCol)) return 0;
  // Two letters up to IV: the first A..I, and IV the last.
  if (letters == 2 && (FValue[p] > u'I' || (FValue[p] == u'I' && FValue[p + 1] > u'V'))) return 0;
  p += letters;
  if (p < n && FValue[p] == u'$') ++p;
  // At most eight digits are read, which keeps the row far from overflow. A ninth digit stays
  // unread, and IsReferenceEnd then turns the reference down. The limits are 0-based while the
  // text counts rows from 1, hence the + 1 in the test below.
  const size_t digits = p;
  int64_t row = 0;
  while (p < n && IsDigit(FValue[p]) && p - digits < 8) row = row * 10 + (FValue[p++] - u'0');
  if (p == digits || row < 1 || (row > XLS_MAXROW97 + 1 && !(AWide && row == XLS_MAXROW + 1))) return 0;
  return p - APos;
}

// The end of the text ends a reference too. The array separators count only inside braces, since
// outside them a backslash may belong to a name.
bool TXLSBIFFTokenizer::IsReferenceEnd(size_t APos) const {
  if (APos >= FValue.size()) return true;
  const char16_t c = FValue[APos];
  if (IsBlank(c) || c == FSettings.ListSeparator || EndsReference(c)) return true;
  return FArrayDepth > 0 && (c == kArrayRowSeparator || c == ArrayColSeparator(FSettings));
}

// The sheet prefix has to be the token directly before, already given its sheet type when the "!"
// was read. A sheet of this workbook gives the 3d types, one of another file the X types.
void TXLSBIFFTokenizer::AddReference(std::u16string AText, bool AArea) {
  const TTokenType last = LastType();
  TTokenType type = AArea ? ttArea : ttRef;
  if (last == ttSheetName) type = AArea ? ttArea3d : ttRef3d;
  if (last == ttSheetNameX) type = AArea ? ttAreaX : ttRefX;
  Add(std::move(AText), type);
}

// One quoted text can give up to three tokens. 'C:\dir\[Book.xls]Sheet1'!A1 becomes the path
// C:\dir\, the file Book.xls and the name Sheet1; the "!" then turns the name into ttSheetNameX
// because a file stands before it, and A1 becomes ttRefX.
void TXLSBIFFTokenizer::ScanQuoted(size_t& APos) {
  // A quote directly after a name belongs to it and is left out.
  if (APos > 0 && LastType() == ttName && !IsBlank(FValue[APos - 1]) && FValue[APos - 1] != u'\'') {
    ++APos;
    return;
  }
  std::u16string text;
  size_t p = APos + 1;
  if (!ReadQuotedText(FOrigValue, u'\'', p, text)) {
    APos = FValue.size();
    return Error(kFmlErrEnclosingMissing, u"'");
  }
  APos = p;
  const size_t open = text.find(u'[');
  if (open != std::u16string::npos) {
    // 'path\[file]sheet': an external reference.
    const size_t close = text.find(u']', open);
    // An empty pair of brackets is refused like a missing "]", as there would be no file name to
    // look up.
    if (close == std::u16string::npos || close == open + 1) return Error(kFmlErrBadFilename, text);
    if (open > 0) Add(text.substr(0, open), ttPath);
    Add(text.substr(open + 1, close - open - 1), ttFile);
    if (close + 1 < text.size()) Add(text.substr(close + 1), ttName);
    return;
  }
  // A drive path needs at least seven characters, as in C:\abcd. Anything shorter goes on to the
  // check below, where its backslash makes it an illegal sheet name.
  const bool drive = text.size() > 6 && IsLetter(UnicodeUpperCase(text.substr(0, 1))[0]) && text[1] == u':' && text[2] == u'\\';
  const bool unc = text.size() > 2 && text[0] == u'\\' && text[1] == u'\\';
  if (drive || unc) return Add(std::move(text), ttPath);
  if (text.empty() || text.find_first_of(u"*/?[\\]") != std::u16string::npos)
    return Error(kFmlErrIllegalCharacter, text);
  Add(std::move(text), ttName);
}

// Reads digits, a decimal part and an exponent, without a sign: signs are tokens of their own,
// applied by Unary or by ArrayConstant.
void TXLSBIFFTokenizer::ScanNumber(size_t& APos) {
  const size_t start = APos;
  const size_t n = FValue.size();
  const char16_t dec = FSettings.DecimalSeparator;
  size_t p = APos;
  while (p < n && IsDigit(FValue[p])) ++p;
  if (p < n && FValue[p] == dec) {
    ++p;
    while (p < n && IsDigit(FValue[p])) ++p;
  }
  // The exponent is taken only when a digit follows it, directly or after a sign. In "2E+3" the
  // scan steps over "E+" and then reads the 3; in "1E+" it stops before the E, which is then
  // refused as the end of a number.
  if (p < n && FValue[p] == u'E' && p + 1 < n &&
      (IsDigit(FValue[p + 1]) || ((FValue[p + 1] == u'+' || FValue[p + 1] == u'-') && p + 2 < n && IsDigit(FValue[p + 2])))) {
    p += 2;
    while (p < n && IsDigit(FValue[p])) ++p;
  }
  APos = p;
  const std::u16string text = FValue.substr(start, p - start);
  // A number has to be followed by something that can end it, so that "12AB" is an error and not a
  // number with a name behind it. The signs of an array constant are accepted only while a brace
  // is open.
  if (p < n) {
    const char16_t c = FValue[p];
    const bool ends = IsBlank(c) || c == FSettings.ListSeparator || c == u'%' || c == u')' || c == u'*' || c == u'+' ||
                      c == u'-' || c == u'/' || c == u'<' || c == u'=' || c == u'>' || c == u'^' || c == u'&' ||
                      (FArrayDepth > 0 && (c == u'}' || c == kArrayRowSeparator || c == ArrayColSeparator(FSettings)));
    if (!ends) {
      APos = n;
      return Error(kFmlErrIllegalNumber, text);
    }
  }
  Add(text, ttNumber);
}

// Tries the longest reading first: an area, then a single cell, then a name. "A1B" starts like a
// cell, but B cannot end a reference, so the whole becomes a name. References are taken from the
// upper-cased text, names from the original, which keeps their case.
void TXLSBIFFTokenizer::ScanNameOrReference(size_t& APos) {
  const size_t n = FValue.size();
  const size_t cell = ScanCell(APos);
  if (cell > 0) {
    const size_t after = APos + cell;
    if (after < n && FValue[after] == u':') {
      const size_t cell2 = ScanCell(after + 1, true);
      if (cell2 > 0 && IsReferenceEnd(after + 1 + cell2)) {
        AddReference(FValue.substr(APos, cell + 1 + cell2), true);
        APos = after + 1 + cell2;
        return;
      }
    }
    if (IsReferenceEnd(after)) {
      AddReference(FValue.substr(APos, cell), false);
      APos = after;
      return;
    }
  }
  // A "$" can open a reference but not a name. Text such as "$1", where no column letter follows,
  // therefore ends here.
  if (FValue[APos] == u'$') {
    const size_t start = APos;
    APos = n;
    return Error(kFmlErrInvalidName, FOrigValue.substr(start));
  }
  // The first character is taken without a test, so each call moves on by at least one character
  // and the loop in Tokenize cannot stand still.
  size_t p = APos + 1;
  while (p < n && !IsBlank(FValue[p]) && FValue[p] != FSettings.ListSeparator && !EndsName(FValue[p]) &&
         !(FArrayDepth > 0 && (FValue[p] == kArrayRowSeparator || FValue[p] == ArrayColSeparator(FSettings))))
    ++p;
  // After a path or file the name belongs to another workbook. In [Book.xls]Sheet1!A1 the word
  // Sheet1 is first a ttNameX and becomes ttSheetNameX once the "!" is reached.
  const TTokenType last = LastType();
  Add(FOrigValue.substr(APos, p - APos), last == ttPath || last == ttFile ? ttNameX : ttName);
  APos = p;
}

void TXLSBIFFTokenizer::Tokenize(std::u16string_view AValue) {
  Clear();
  // The two texts run side by side with the same offsets: decisions are made on FValue, while
  // names and messages are cut from FOrigValue.
  FOrigValue.assign(AValue);
  FValue = UpperOutsideQuotes(AValue);
  const size_t n = FValue.size();
  const char16_t listSep = FSettings.ListSeparator;
  const char16_t arrayCol = ArrayColSeparator(FSettings);
  size_t i = 0;
  while (i < n && FError == 0) {
    const char16_t c = FValue[i];
    if (IsBlank(c)) {
      Add(u" ", ttSpace);
      ++i;
    } else if (FArrayDepth > 0 && (c == kArrayRowSeparator || c == arrayCol)) {
      // Inside an array constant: the separators of its elements and rows.
      Add(std::u16string(1, c), ttListSep);
      ++i;
    } else if (c == listSep) {
      // The character is kept as the token text because ArrayConstant tells a new row from a new
      // element by it; the token type is the same for both.
      Add(std::u16string(1, c), ttListSep);
      ++i;
    } else if (c == u'"') {
      std::u16string text;
      size_t p = i + 1;
      if (!ReadQuotedText(std::u16string_view(FOrigValue).substr(0, n), u'"', p, text)) {
        Error(kFmlErrQuoteMissing, FOrigValue);
        break;
      }
      Add(std::move(text), ttString);
      i = p;
    } else if (c == u'\'') {
      ScanQuoted(i);
    } else if (c == u'[') {
      const size_t close = FValue.find(u']', i + 1);
      if (close == std::u16string::npos || close == i + 1) {
        Error(kFmlErrBadFilename, FOrigValue.substr(i));
        break;
      }
      Add(FOrigValue.substr(i + 1, close - i - 1), ttFile);
      i = close + 1;
    } else if (c == u'!') {
      const TTokenType last = LastType();
      if (last == ttRef || last == ttArea || last == ttName || last == ttNameX) {
        // A file directly before the sheet makes it a sheet of another workbook. The type set here
        // decides in AddReference whether the reference that follows becomes a 3d or an X token.
        const bool external = FTokens.size() >= 2 && FTokens[FTokens.size() - 2].TokenType == ttFile;
        FTokens.back().TokenType = external ? ttSheetNameX : ttSheetName;
        // A sheet name spelled like a reference keeps the case it was given.
        if (last != ttName) FTokens.back().Token = FOrigValue.substr(i - FTokens.back().Token.size(), FTokens.back().Token.size());
      } else if (last == ttError && FTokens.back().Token == u"#REF!") {
        FTokens.back().TokenType = ttSheetName;  // a reference to a deleted sheet
      } else if (last != ttPath && last != ttFile) {
        Error(kFmlErrInvalid3DName, FOrigValue.substr(i));
        break;
      }
      // The "!" leaves no token of its own. After a bare file or path it is merely skipped, so
      // [Book.xls]!Total gives a ttFile followed by a ttNameX.
      ++i;
    } else if (c == u'#') {
      bool found = false;
      // None of the error texts is the beginning of another, so the order of the search does not
      // matter. Comparing with the upper-cased text accepts "#n/a" as well.
      for (size_t e = 0; e < std::size(kErrorTexts) && !found; ++e) {
        if (FValue.compare(i, kErrorTexts[e].size(), kErrorTexts[e]) == 0) {
          Add(std::u16string(kErrorTexts[e]), ttError);
          i += kErrorTexts[e].size();
          found = true;
        }
      }
      if (!found) {
        size_t p = i + 1;
        while (p < n && !IsBlank(FValue[p]) && FValue[p] != listSep && FValue[p] != u')') ++p;
        Error(kFmlErrInvalidSymbol, FOrigValue.substr(i, p - i));
        break;
      }
    } else if (IsDigit(c)) {
      ScanNumber(i);
    } else if (c == u'{') {
      ++FArrayDepth;
      Add(u"{", ttVectL);
      ++i;
    } else if (c == u'}') {
      // The depth does not drop below zero on a stray "}". The token is still added, and the
      // parser refuses it because no operand starts with it and nothing may follow a finished
      // expression.
      if (FArrayDepth > 0) --FArrayDepth;
      Add(u"}", ttVectR);
      ++i;
    } else if (c == u'(') {
      // A name directly before "(" becomes the function, and the parenthesis itself gives no
      // token, which is why FunctionCall never looks for one. With a blank between them they stay
      // a name and a parenthesis.
      if (LastType() == ttName && i > 0 && !IsBlank(FValue[i - 1]))
        FTokens.back().TokenType = ttFunc;
      else
        Add(u"(", ttParenL);
      ++i;
    } else if (c == u')') {
      Add(u")", ttParenR);
      ++i;
    } else if (c == u'%' || c == u'&' || c == u'*' || c == u'+' || c == u'-' || c == u'/' || c == u'^' ||
               c == u'=') {
      // The two lists belong together by position: "/" is at index 5 of the characters and so gets
      // ttDiv.
      static constexpr TTokenType kTypes[] = {ttPercent, ttConcat, ttMul, ttAdd, ttSub, ttDiv, ttPower, ttEQ};
      static constexpr std::u16string_view kChars = u"%&*+-/^=";
      Add(std::u16string(1, c), kTypes[kChars.find(c)]);
      ++i;
    } else if (c == u'<' || c == u'>') {
      // The two-character operators are tried first; otherwise "<=" would come out as "<" and "=".
      // At the end of the text the next character counts as 0, which matches neither.
      const char16_t next = i + 1 < n ? FValue[i + 1] : 0;
      if (next == u'=') {
        Add(c == u'<' ? u"<=" : u">=", c == u'<' ? ttLE : ttGE);
        i += 2;
      } else if (c == u'<' && next == u'>') {
        Add(u"<>", ttNE);
        i += 2;
      } else {
        Add(std::u16string(1, c), c == u'<' ? ttLT : ttGT);
        ++i;
      }
    } else if (c == u'$' || c == u'_' || c == u'\\' || IsLetter(c)) {
      ScanNameOrReference(i);
    } else if (c == FSettings.DecimalSeparator) {
      // A number has to start with a digit, so with a point as separator ".5" is refused here
      // while "0.5" is read by ScanNumber. This error is raised directly, without asking the token
      // error handler.
      throw EEncodeFormulaError(kFmlErrIllegalNumber, u"Illegal use of decimal separator");
    } else if (EndsName(c)) {
      throw EEncodeFormulaError(kFmlErrInvalidName, u"Invalid name");
    } else {
      ScanNameOrReference(i);
    }
  }
}

// ---- TEncodeFormula --------------------------------------------------------------

namespace {

constexpr uint8_t kConvRpo = 5;  // an operator's operand: the conversion of the operator's own position

// The kind of formula, which Encode derives from the return class asked for. It steers the class
// conversion in RecalcClasses and whether FunctionCall accepts macro functions.
enum TClassType : uint8_t { ctCell, ctArray, ctName };

// The class sits in bits 5 and 6 of a token id: 0x44 gives 0x40. Ids outside 0x20 to 0x7F, the
// operators and constants among them, have no class and give 0.
uint8_t TokenClass(uint8_t AId) { return AId >= 0x20 && AId < 0x80 ? (AId & 0x60) : 0; }

}  // namespace

TEncodeFormula::TEncodeFormula() {
  // Tokenizer errors take the same way as those of the parser, so they too carry the formula text.
  // The handler holds this pointer and is therefore tied to this object.
  FTokenizer.SetOnTokenError([this](int32_t ACode, const std::u16string& AText) { DoError(ACode, AText); });
  FStrTRUE = UnicodeUpperCase(FormatSettings().StrTRUE);
  FStrFALSE = UnicodeUpperCase(FormatSettings().StrFALSE);
}

// The words for true and false are kept upper-cased beside the settings, because Primary and
// ArrayConstant compare upper-cased names with them. Changing the settings without renewing them
// would leave the old language in force.
void TEncodeFormula::SetFormatSettings(const TFormatSettings& AValue) {
  FTokenizer.SetFormatSettings(AValue);
  FStrTRUE = UnicodeUpperCase(AValue.StrTRUE);
  FStrFALSE = UnicodeUpperCase(AValue.StrFALSE);
}

void TEncodeFormula::DoError(int32_t ACode, std::u16string_view AText) {
  const std::u16string message = JoinedMessage(u"Error in formula " + FFormula, ErrorText(ACode, AText));
  if (FFormulaErrorEvent)
    FFormulaErrorEvent(this, ACode, message);
  else
    throw EEncodeFormulaError(ACode, message);
}

// Does not return: either DoError raises, or the handler has taken the message and TFail carries
// control up to Encode. The parser relies on this and uses indexes and values after a check
// without testing them again.
void TEncodeFormula::Fail(int32_t ACode, std::u16string_view AText) {
  DoError(ACode, AText);
  throw TFail{};
}

// Past the end of the list this answers ttNone, so the grammar methods need no bounds checks of
// their own.
TTokenType TEncodeFormula::Peek() const {
  return FIndex < FTokenizer.Count() ? FTokenizer.Items(FIndex).TokenType : ttNone;
}

const TXLSBIFFToken& TEncodeFormula::Current() const {
  // The static token gives callers something to refer to when the list is used up.
  static const TXLSBIFFToken kNone;
  return FIndex < FTokenizer.Count() ? FTokenizer.Items(FIndex) : kNone;
}

int32_t TEncodeFormula::SkipSpaces() {
  int32_t count = 0;
  while (Peek() == ttSpace) {
    ++count;
    ++FIndex;
  }
  // PutSpaces stores the count in one byte, so it is cut to 255, although FIndex has moved past
  // all the blanks.
  return count > 255 ? 255 : count;
}

// Takes the blanks and the operator together or nothing at all, and answers 0 when none of the
// operators follows. Putting FIndex back is essential: a looser level, the intersection or a
// closing parenthesis still has to see those blanks.
uint8_t TEncodeFormula::TakeOperator(std::span<const TOperatorCode> AOperators, int32_t& ASpaces) {
  const int32_t save = FIndex;
  const int32_t spaces = SkipSpaces();
  const TTokenType type = Peek();
  for (const TOperatorCode& op : AOperators) {
    if (op.Token == type) {
      ++FIndex;
      ASpaces = spaces;
      return op.Code;
    }
  }
  FIndex = save;
  return 0;
}

// The tokens that make a blank before them an intersection. Numbers, strings and array constants
// are no references and are left out, so in "A1 5" the 5 remains unread and Encode reports it.
bool TEncodeFormula::StartsOperand(TTokenType AType) const {
  switch (AType) {
    case ttRef:
    case ttArea:
    case ttRef3d:
    case ttArea3d:
    case ttRefX:
    case ttAreaX:
    case ttName:
    case ttNameX:
    case ttSheetName:
    case ttSheetNameX:
    case ttPath:
    case ttFile:
    case ttParenL:
    case ttFunc:
      return true;
    default:
      return false;
  }
}

// ---- Output ------------------------------------------------------------------------

void TEncodeFormula::Put(const uint8_t* AData, size_t ACount) {
  // Tokens and constant data share the caller's buffer, so the limit holds for their sum. Checking
  // while writing lets Encode copy both at the end without another test.
  if (FTokens.size() + FArrayData.size() + ACount > static_cast<size_t>(FBufSize < 0 ? 0 : FBufSize))
    throw EEncodeFormulaError(0, u"Formula buffer overflow.");
  FTokens.insert(FTokens.end(), AData, AData + ACount);
}

void TEncodeFormula::PutWord(uint16_t AValue) {
  uint8_t b[2];
  StoreLE16(b, AValue);
  Put(b, 2);
}

// Blanks become a four-byte attribute token in front of the token they belong to. AType says where
// they stood: 0 before the next token, 2 before an opening and 4 before a closing parenthesis.
void TEncodeFormula::PutSpaces(int32_t ACount, uint8_t AType) {
  if (ACount <= 0) return;
  const uint8_t b[4] = {xptg97Attr, 0x40, AType, static_cast<uint8_t>(ACount)};
  Put(b, 4);
}

void TEncodeFormula::AppendOperand(uint8_t AId, int32_t ASpaces) {
  PutSpaces(ASpaces, 0);
  // The position is taken after the blanks have been written. Otherwise RecalcClasses would change
  // the id of the attribute token instead of that of the operand.
  FLastPtgPos = static_cast<int32_t>(FTokens.size());
  FOperandStack.push_back(FLastPtgPos);
  PutByte(AId);
}

int32_t TEncodeFormula::PopOperand() {
  if (FOperandStack.empty()) throw EEncodeFormulaError(0, u"Error in formula");
  const int32_t pos = FOperandStack.back();
  FOperandStack.pop_back();
  return pos;
}

// The caller has popped the operands already. The operator takes their place on the stack under
// its own position, since its result is an operand for whatever comes next.
void TEncodeFormula::AppendOperator(uint8_t AId, std::vector<TOperandInfo> AOperands, int32_t ASpaces) {
  PutSpaces(ASpaces, 0);
  FLastPtgPos = static_cast<int32_t>(FTokens.size());
  FOperands[FLastPtgPos] = std::move(AOperands);
  FOperandStack.push_back(FLastPtgPos);
  PutByte(AId);
}

void TEncodeFormula::AppendUnary(uint8_t AId, int32_t ASpaces) {
  AppendOperator(AId, {{PopOperand(), kConvRpo, true}}, ASpaces);
}

void TEncodeFormula::AppendBinary(uint8_t AId, bool AValType, int32_t ASpaces) {
  // The right operand was written last and so comes off first. In "A1+2" the reference takes bytes
  // 0 to 4, the integer 5 to 7, and the operator at 8 records 0 and 5 as its operands.
  const int32_t right = PopOperand();
  const int32_t left = PopOperand();
  AppendOperator(AId, {{left, kConvRpo, AValType}, {right, kConvRpo, AValType}}, ASpaces);
}

// ---- Grammar, loosest binding first --------------------------------------------------

void TEncodeFormula::Expression(int32_t ADepth, bool AStopAtSep) {
  if (ADepth > kMaxDepth) Fail(kFmlErrTooDeep, {});
  // The flag is saved because expressions nest. In SUM((A1,B1),C1) the inner parentheses switch it
  // off, so that their comma forms a union, and the outer comma must separate arguments again
  // afterwards.
  const bool old = FStopAtSep;
  FStopAtSep = AStopAtSep;
  BinaryLevel(ADepth, 0);
  FStopAtSep = old;
}

// Each level first reads an operand made of everything that binds tighter, then loops over its own
// operators. The loop groups from the left: "8-3-2" is written as 8 3 - 2 -, while "1+2*3" gives 1
// 2 3 * +.
void TEncodeFormula::BinaryLevel(int32_t ADepth, size_t ALevel) {
  static constexpr TOperatorCode kComparison[] = {{ttLT, xptg97LT}, {ttLE, xptg97LE}, {ttEQ, xptg97EQ},
                                                  {ttGE, xptg97GE}, {ttGT, xptg97GT}, {ttNE, xptg97NE}};
  static constexpr TOperatorCode kConcatenation[] = {{ttConcat, xptg97Concat}};
  static constexpr TOperatorCode kAdditive[] = {{ttAdd, xptg97Add}, {ttSub, xptg97Sub}};
  static constexpr TOperatorCode kMultiplicative[] = {{ttMul, xptg97Mul}, {ttDiv, xptg97Div}};
  static constexpr TOperatorCode kPower[] = {{ttPower, xptg97Power}};
  // The order of this table is the precedence, loosest first. Moving an entry changes what
  // formulas mean.
  static constexpr std::span<const TOperatorCode> kLevels[] = {kComparison, kConcatenation, kAdditive,
                                                               kMultiplicative, kPower};
  if (ALevel == std::size(kLevels)) return Percent(ADepth);
  BinaryLevel(ADepth, ALevel + 1);
  int32_t spaces = 0;
  while (const uint8_t id = TakeOperator(kLevels[ALevel], spaces)) {
    BinaryLevel(ADepth, ALevel + 1);
    AppendBinary(id, true, spaces);
  }
}

// The percent sign follows its operand and is applied after the signs, so "-5%" is written as 5,
// minus, percent. Several in a row are accepted.
void TEncodeFormula::Percent(int32_t ADepth) {
  static constexpr TOperatorCode kPercent[] = {{ttPercent, xptg97Percent}};
  Unary(ADepth);
  int32_t spaces = 0;
  while (const uint8_t id = TakeOperator(kPercent, spaces)) AppendUnary(id, spaces);
}

void TEncodeFormula::Unary(int32_t ADepth) {
  // Signs bind tighter than every binary operator (-2^2 is 4); the innermost
  // sign is written first.
  static constexpr TOperatorCode kSigns[] = {{ttAdd, xptg97UPlus}, {ttSub, xptg97UMinus}};
  // Signs stand before the operand in the text but after it in the tokens, so they wait here until
  // the operand is written. "-+5" gives 5, plus, minus.
  std::vector<std::pair<uint8_t, int32_t>> signs;
  int32_t spaces = 0;
  while (const uint8_t id = TakeOperator(kSigns, spaces)) signs.push_back({id, spaces});
  ListTerm(ADepth);
  for (auto it = signs.rbegin(); it != signs.rend(); ++it) AppendUnary(it->first, it->second);
}

void TEncodeFormula::ListTerm(int32_t ADepth) {
  // The list separator joins references into a union, except between the
  // arguments of a function.
  static constexpr TOperatorCode kUnion[] = {{ttListSep, xptg97Union}};
  Intersection(ADepth);
  int32_t spaces = 0;
  uint8_t id = 0;
  // Testing the flag first leaves the separator unread for FunctionCall. That is why SUM(A1,B1)
  // has two arguments and SUM((A1,B1)) a single one, a union.
  while (!FStopAtSep && (id = TakeOperator(kUnion, spaces)) != 0) {
    Intersection(ADepth);
    AppendBinary(id, false, spaces);
  }
}

void TEncodeFormula::Intersection(int32_t ADepth) {
  Primary(ADepth);
  for (;;) {
    // A blank is an operator only when a reference or something that can yield one follows. In "A1
    // +B1" the blank is given back here and picked up again by TakeOperator together with the
    // plus.
    const int32_t save = FIndex;
    const int32_t spaces = SkipSpaces();
    if (spaces == 0 || !StartsOperand(Peek())) {
      FIndex = save;
      return;
    }
    Primary(ADepth);
    // The first blank is the operator itself.
    AppendBinary(xptg97Isect, false, spaces - 1);
  }
}

void TEncodeFormula::Primary(int32_t ADepth) {
  const int32_t spaces = SkipSpaces();
  const TXLSBIFFToken& tok = Current();
  switch (tok.TokenType) {
    case ttParenL: {
      ++FIndex;
      Expression(ADepth + 1, false);
      const int32_t closeSpaces = SkipSpaces();
      if (Peek() != ttParenR) Fail(kFmlErrParentheses, {});
      ++FIndex;
      // The parenthesis token follows its contents, and the blanks around both parentheses are
      // written just before it. Nothing is pushed on the operand stack: the expression inside
      // stays the operand, so RecalcClasses looks through the parentheses.
      PutSpaces(spaces, 2);
      PutSpaces(closeSpaces, 4);
      PutByte(xptg97Paren);
      return;
    }
    case ttFunc:
      return FunctionCall(ADepth, spaces);
    case ttNumber: {
      double value = 0;
      if (!TryTextToFloat(tok.Token, value, FormatSettings().DecimalSeparator)) Fail(kFmlErrInvalidConstant, tok.Token);
      ++FIndex;
      // The range is tested before the cast, since converting a double that does not fit into 16
      // bits is undefined. 65535 takes the short form with two bytes, while 65536 and 1.5 are
      // written as an eight-byte double.
      if (value >= 0 && value <= 65535 && value == static_cast<double>(static_cast<uint16_t>(value))) {
        AppendOperand(xptg97Int, spaces);
        PutWord(static_cast<uint16_t>(value));
      } else {
        AppendOperand(xptg97Num, spaces);
        uint8_t b[8];
        StoreLEDouble(b, value);
        Put(b, 8);
      }
      return;
    }
    case ttString: {
      // The length of a string token is a single byte, counted in UTF-16 units.
      if (tok.Token.size() > 255) Fail(kFmlErrStringTooLong, {});
      ++FIndex;
      AppendOperand(xptg97Str, spaces);
      PutString(tok.Token, false);
      return;
    }
    case ttError: {
      for (size_t e = 0; e < std::size(kErrorTexts); ++e) {
        if (tok.Token == kErrorTexts[e]) {
          ++FIndex;
          AppendOperand(xptg97Err, spaces);
          PutByte(kErrorCodes[e]);
          return;
        }
      }
      // Fail does not return, so control cannot run on into the case below.
      Fail(kFmlErrInvalidSymbol, tok.Token);
    }
    case ttVectL:
      return ArrayConstant(ADepth, spaces);
    case ttRef:
    case ttArea:
      ++FIndex;
      return Reference(tok.Token, tok.TokenType == ttArea, -1, spaces);
    case ttSheetName:
    case ttPath:
    case ttFile:
      return External(spaces);
    case ttName: {
      // The words for true and false are tested before the name handler is asked, so a defined
      // name spelled the same cannot take their place.
      const std::u16string upper = UnicodeUpperCase(tok.Token);
      ++FIndex;
      if (upper == FStrTRUE || upper == FStrFALSE) {
        AppendOperand(xptg97Bool, spaces);
        PutByte(upper == FStrTRUE ? 1 : 0);
        return;
      }
      // The handler answers a 0-based index and the token stores it counted from 1. Without a
      // handler, or when it leaves -1, the name is unknown.
      int32_t index = -1;
      if (FUnknownNameEvent) FUnknownNameEvent(tok.Token, index);
      if (index < 0) Fail(kFmlErrUnknownName, tok.Token);
      AppendOperand(xptg97Name, spaces);
      PutWord(static_cast<uint16_t>(index + 1));
      PutWord(0);
      return;
    }
    default:
      Fail(kFmlErrInvalidSymbol, tok.Token);
  }
}

void TEncodeFormula::Reference(const std::u16string& AText, bool AArea, int32_t AExtSheet, int32_t ASpaces) {
  // The column word also carries the relative flags: 0x4000 for the column, 0x8000 for the row.
  // $B3 has column 1 and a relative row and gives 0x8001; B3 gives 0xC001. The row word is 2 in
  // both cases.
  const auto colWord = [](int32_t ACol, bool AColAbs, bool ARowAbs) {
    return static_cast<uint16_t>(ACol | (AColAbs ? 0 : 0x4000) | (ARowAbs ? 0 : 0x8000));
  };
  int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
  bool c1a = false, r1a = false, c2a = false, r2a = false;
  const bool ok = AArea ? A1TextToAreaAbs(UnicodeUpperCase(AText), c1, r1, c2, r2, c1a, r1a, c2a, r2a)
                        : A1TextToCellAbs(UnicodeUpperCase(AText), c1, r1, c1a, r1a);
  // A whole column or row of the larger sheet is the whole column or row
  // here, its spanned rows or columns absolute as a whole line always is;
  // anything else beyond these limits has no reference.
  if (ok && AArea && r1 == 0 && r2 == XLS_MAXROW) {
    r2 = XLS_MAXROW97;
    r1a = r2a = true;
  }
  if (ok && AArea && c1 == 0 && c2 == XLS_MAXCOL) {
    c2 = XLS_MAXCOL97;
    c1a = c2a = true;
  }
  // This has to come after the whole rows and columns were cut down, or they would be refused as
  // well. For a single cell c2 and r2 are still 0 and pass.
  if (!ok || c1 > XLS_MAXCOL97 || r1 > XLS_MAXROW97 || c2 > XLS_MAXCOL97 || r2 > XLS_MAXROW97)
    Fail(kFmlErrInvalidSymbol, AText);
  uint8_t id = AArea ? xptg97Area : xptg97Ref;
  if (AExtSheet >= 0) id = AArea ? xptg97Area3d : xptg97Ref3d;
  AppendOperand(id, ASpaces);  // references are written with the reference class
  if (AExtSheet >= 0) PutWord(static_cast<uint16_t>(AExtSheet));
  PutWord(static_cast<uint16_t>(r1));
  // An area stores both rows first and then both columns, not one corner after the other.
  if (AArea) {
    PutWord(static_cast<uint16_t>(r2));
    PutWord(colWord(c1, c1a, r1a));
    PutWord(colWord(c2, c2a, r2a));
  } else {
    PutWord(colWord(c1, c1a, r1a));
  }
}

// Collects whichever parts of the prefix are present and leaves the others empty. The token behind
// them decides between a reference and a name, and the handler turns the parts into the indexes
// that are stored.
void TEncodeFormula::External(int32_t ASpaces) {
  std::u16string path, file, sheet;
  if (Peek() == ttPath) path = FTokenizer.Items(FIndex++).Token;
  if (Peek() == ttFile) file = FTokenizer.Items(FIndex++).Token;
  if (Peek() == ttSheetName || Peek() == ttSheetNameX) sheet = FTokenizer.Items(FIndex++).Token;
  const TXLSBIFFToken& next = Current();
  int32_t nameIndex = -1;
  int32_t extSheet = -1;
  switch (next.TokenType) {
    case ttRef3d:
    case ttArea3d:
    case ttRefX:
    case ttAreaX:
    case ttError: {
      if (next.TokenType == ttError && next.Token != u"#REF!") Fail(kFmlErrInvalid3DName, sheet);
      if (FExternNameEvent) FExternNameEvent(path, file, nameIndex, extSheet, true, next.Token, sheet);
      // Starting from -1 makes a missing handler and one that finds nothing end in the same error.
      if (extSheet < 0) Fail(kFmlErrInvalid3DName, sheet.empty() ? file : sheet);
      // For a reference the value the handler leaves in nameIndex is kept as the last sheet index;
      // Encode resets it to -1 for each formula.
      FLastSheetIndex = nameIndex;
      ++FIndex;
      if (next.TokenType == ttError) {
        // A reference that no longer exists on an existing sheet.
        AppendOperand(xptg97RefErr3d, ASpaces);
        // The sheet index and two empty words make this token as long as the 3d reference it
        // stands for.
        PutWord(static_cast<uint16_t>(extSheet));
        PutWord(0);
        PutWord(0);
        return;
      }
      const bool area = next.TokenType == ttArea3d || next.TokenType == ttAreaX;
      return Reference(next.Token, area, extSheet, ASpaces);
    }
    case ttName:
    case ttNameX: {
      // Without a path or file the name belongs to this workbook. It is looked up as a defined
      // name under its sheet and written as an ordinary name token, not as an external one.
      if (path.empty() && file.empty()) {
        // A name of one sheet: Sheet1!Name.
        int32_t index = -1;
        const std::u16string qualified = QuoteSheetName(sheet) + u"!" + next.Token;
        if (FUnknownNameEvent) FUnknownNameEvent(qualified, index);
        if (index < 0) Fail(kFmlErrUnknownName, qualified);
        ++FIndex;
        AppendOperand(xptg97Name, ASpaces);
        PutWord(static_cast<uint16_t>(index + 1));
        PutWord(0);
        return;
      }
      if (FExternNameEvent) FExternNameEvent(path, file, nameIndex, extSheet, false, next.Token, sheet);
      if (extSheet < 0 || nameIndex < 0) Fail(kFmlErrUnknownName, next.Token);
      ++FIndex;
      AppendOperand(xptg97NameX, ASpaces);
      PutWord(static_cast<uint16_t>(extSheet));
      PutWord(static_cast<uint16_t>(nameIndex + 1));
      PutWord(0);
      return;
    }
    default:
      Fail(kFmlErrInvalid3DName, sheet.empty() ? path + file : sheet);
  }
}

void TEncodeFormula::PutString(std::u16string_view AText, bool AWideCount) {
  // One character above 0xFF makes the whole string 16 bits wide, as a single flag byte holds for
  // all of it. "AB" is written as 02 00 41 42, and a lone U+03A9 as 01 01 A9 03. The count is in
  // characters, not bytes.
  bool wide = false;
  for (char16_t c : AText) wide = wide || c > 0xFF;
  if (AWideCount)
    PutWord(static_cast<uint16_t>(AText.size()));
  else
    PutByte(static_cast<uint8_t>(AText.size()));
  PutByte(wide ? 1 : 0);
  for (char16_t c : AText) {
    if (wide)
      PutWord(c);
    else
      PutByte(static_cast<uint8_t>(c));
  }
}

void TEncodeFormula::ArrayConstant(int32_t ADepth, int32_t ASpaces) {
  if (ADepth > kMaxDepth) Fail(kFmlErrTooDeep, {});
  ++FIndex;  // "{"
  const char16_t rowSep = kArrayRowSeparator;
  // The elements are gathered here and added to FArrayData once the whole constant has been
  // checked, so a faulty one leaves no partial data behind. They are stored row by row, each
  // starting with a byte for its type.
  std::vector<uint8_t> data;
  // cols stays 0 until the first row ends, and then holds the width that all later rows must
  // match.
  int32_t cols = 0, rows = 1, col = 0;
  const auto addDouble = [&](double AValue) {
    data.push_back(0x01);
    AppendLEDouble(data, AValue);
  };
  for (;;) {
    SkipSpaces();
    const TXLSBIFFToken& tok = Current();
    // One element, with an optional sign before a number.
    double sign = 1;
    if (tok.TokenType == ttSub || tok.TokenType == ttAdd) {
      sign = tok.TokenType == ttSub ? -1 : 1;
      ++FIndex;
      // The number has to follow its sign directly; a blank between them is refused, as is a sign
      // before any other kind of element.
      if (Peek() != ttNumber) Fail(kFmlErrInvalidConstant, Current().Token);
    }
    const TXLSBIFFToken& el = Current();
    switch (el.TokenType) {
      case ttNumber: {
        double value = 0;
        if (!TryTextToFloat(el.Token, value, FormatSettings().DecimalSeparator)) Fail(kFmlErrInvalidConstant, el.Token);
        addDouble(sign * value);
        break;
      }
      case ttString: {
        if (el.Token.size() > 255) Fail(kFmlErrStringTooLong, {});
        bool wide = false;
        for (char16_t c : el.Token) wide = wide || c > 0xFF;
        data.push_back(0x02);
        AppendLE16(data, static_cast<uint16_t>(el.Token.size()));
        data.push_back(wide ? 1 : 0);
        for (char16_t c : el.Token) {
          data.push_back(static_cast<uint8_t>(c));
          if (wide) data.push_back(static_cast<uint8_t>(c >> 8));
        }
        break;
      }
      case ttName: {
        const std::u16string upper = UnicodeUpperCase(el.Token);
        if (upper != FStrTRUE && upper != FStrFALSE) Fail(kFmlErrInvalidConstant, el.Token);
        // The value is padded with seven zero bytes, which makes the element as long as a number:
        // one type byte and eight of data. Error values below are padded the same way.
        data.insert(data.end(), {0x04, static_cast<uint8_t>(upper == FStrTRUE), 0, 0, 0, 0, 0, 0, 0});
        break;
      }
      case ttError: {
        size_t e = 0;
        while (e < std::size(kErrorTexts) && kErrorTexts[e] != el.Token) ++e;
        if (e == std::size(kErrorTexts)) Fail(kFmlErrInvalidConstant, el.Token);
        data.insert(data.end(), {0x10, kErrorCodes[e], 0, 0, 0, 0, 0, 0, 0});
        break;
      }
      default:
        Fail(kFmlErrInvalidConstant, el.Token);
    }
    ++FIndex;
    ++col;
    SkipSpaces();
    const TXLSBIFFToken& sep = Current();
    if (sep.TokenType == ttVectR) {
      ++FIndex;
      break;
    }
    if (sep.TokenType != ttListSep) Fail(kFmlErrEnclosingMissing, u"}");
    ++FIndex;
    // The tokenizer uses one type for the list separator and the array separators, so the
    // character has to be checked here.
    if (sep.Token.size() != 1 || (sep.Token[0] != rowSep && sep.Token[0] != ArrayColSeparator(FormatSettings())))
      Fail(kFmlErrInvalidConstant, sep.Token);
    if (sep.Token[0] == rowSep) {
      if (cols == 0) cols = col;
      if (col != cols) Fail(kFmlErrInvalidConstant, u"{");
      col = 0;
      ++rows;
    }
  }
  if (cols == 0) cols = col;
  // The last row ends with "}" and not with a row separator, so its width is checked here. The
  // size limits are what the header can hold: one byte for the columns less one, two bytes for the
  // rows less one. {1,2;3,4} gives 01 01 00.
  if (col != cols || cols > 256 || rows > 65536) Fail(kFmlErrInvalidConstant, u"{");
  AppendOperand(xptg97Array | xptg97ClassArray, ASpaces);
  const uint8_t unused[7] = {};
  Put(unused, 7);
  // The constant data goes after all tokens, in the order of the array tokens.
  const uint8_t head[3] = {static_cast<uint8_t>(cols - 1), static_cast<uint8_t>(rows - 1),
                           static_cast<uint8_t>((rows - 1) >> 8)};
  // The constant data does not go through Put, so the shared limit has to be tested again before
  // it is added.
  if (FTokens.size() + FArrayData.size() + 3 + data.size() > static_cast<size_t>(FBufSize))
    throw EEncodeFormulaError(0, u"Formula buffer overflow.");
  FArrayData.insert(FArrayData.end(), head, head + 3);
  FArrayData.insert(FArrayData.end(), data.begin(), data.end());
}

void TEncodeFormula::FunctionCall(int32_t ADepth, int32_t ASpaces) {
  if (ADepth > kMaxDepth) Fail(kFmlErrTooDeep, {});
  const std::u16string name = Current().Token;
  ++FIndex;
  const int32_t id = FindExcelFunction(UnicodeUpperCase(name));
  const TExcelFunctions* f = ExcelFunctionById(id);
  // Macro-sheet functions are allowed in defined names only.
  if (f && f->Macro && FClassType != ctName) Fail(kFmlErrInvalidFunction, name);
  // A table entry whose name starts with a digit is treated like an unknown name, so the call is
  // looked up as a user-defined function.
  const bool userDefined = !f || (f->Name[0] >= u'0' && f->Name[0] <= u'9');
  std::vector<TOperandInfo> operands;
  if (userDefined) {
    // A user-defined or add-in function: its name, a defined name or an
    // add-in's external name, is the first argument of kFuncUserDefined.
    int32_t index = -1;
    if (FUnknownNameEvent) FUnknownNameEvent(name, index);
    if (index >= 0) {
      AppendOperand(xptg97Name, 0);
      PutWord(static_cast<uint16_t>(index + 1));
      PutWord(0);
    } else {
      int32_t nameIndex = -1, extSheet = -1;
      if (FExternNameEvent) FExternNameEvent(u"", u"", nameIndex, extSheet, false, name, u"");
      if (nameIndex < 0 || extSheet < 0) Fail(kFmlErrInvalidFunction, name);
      AppendOperand(xptg97NameX, 0);
      PutWord(static_cast<uint16_t>(extSheet));
      PutWord(static_cast<uint16_t>(nameIndex + 1));
      PutWord(0);
    }
    // The name token comes off the stack at once and becomes the first operand of the call. It
    // keeps its class, since it is neither read as a value nor converted.
    operands.push_back({PopOperand(), pcOrg, false});
    f = ExcelFunctionById(kFuncUserDefined);
  }
  int32_t count = 0;
  const int32_t firstSpaces = SkipSpaces();
  if (Peek() == ttParenR) {
    ++FIndex;
  } else {
    FIndex -= firstSpaces;
    for (;;) {
      SkipSpaces();
      const TTokenType t = Peek();
      if (t == ttNone) Fail(kFmlErrFunctionParenMissing, {});
      // A separator or parenthesis where an argument should start means an empty argument: in
      // IF(A1,) the second one is written as a missing argument. A call with nothing between its
      // parentheses was dealt with above and has none.
      if (t == ttListSep || t == ttParenR) {
        AppendOperand(xptg97MissArg, 0);  // an empty argument
      } else {
        Expression(ADepth + 1, true);
      }
      // The function table says how the parameter is read. A reference given where none is wanted
      // counts as a value, and RecalcClasses applies this later, when the class of the call itself
      // is settled.
      const bool valType = userDefined || f->ClassOfArg(count) != kPtgClassRef;
      const uint8_t conv = userDefined ? static_cast<uint8_t>(pcOrg) : static_cast<uint8_t>(f->ConvOfArg(count));
      operands.push_back({PopOperand(), conv, userDefined ? false : valType});
      ++count;
      SkipSpaces();
      const TTokenType after = Peek();
      if (after == ttNone) Fail(kFmlErrFunctionParenMissing, {});
      ++FIndex;
      if (after == ttParenR) break;
      if (after != ttListSep) Fail(kFmlErrInvalidSymbol, FTokenizer.Items(FIndex - 1).Token);
    }
  }
  // For a user-defined function the name written in front counts as an argument as well.
  const int32_t total = count + (userDefined ? 1 : 0);
  // A maximum of 99 in the table switches off the upper limit of the function, but no call may
  // have more than 127 arguments.
  if (f->IsFixed() ? total != f->Min : (total < f->Min || (f->Max != 99 && total > f->Max) || total > 127))
    Fail(kFmlErrArgumentCount, name);
  FVolatile = FVolatile || f->Volatile;
  // A function with a fixed number of arguments is written with its id alone. The variable form
  // puts the count before the id: for SUM with two arguments, whose id is 4, the bytes after the
  // token are 02 04 00.
  if (f->IsFixed() && !userDefined) {
    AppendOperator(static_cast<uint8_t>((xptg97Func & ~xptg97ClassArray) | f->ReturnClass), std::move(operands),
                   ASpaces);
    PutWord(f->Id);
  } else {
    AppendOperator(static_cast<uint8_t>((xptg97FuncVar & ~xptg97ClassArray) | f->ReturnClass), std::move(operands),
                   ASpaces);
    PutByte(static_cast<uint8_t>(total));
    PutWord(f->Id);
  }
}

// ---- Classes --------------------------------------------------------------------------

void TEncodeFormula::RecalcClasses() {
  // The root's operand is the whole formula: cell and array formulas want a
  // value, defined names a reference.
  struct TWork {
    // Info describes the token to settle, and the other fields come from its parent: the
    // conversion in force there, the one that resulted from it, and whether the parent ended with
    // the reference class.
    TOperandInfo Info;
    uint8_t PrevConv;
    uint8_t PrevClassConv;
    bool WasRef;
  };
  // Works from the root to the leaves with a list instead of recursion, because the class of an
  // operand depends on what was decided for its parent. The one position left on the operand stack
  // after parsing is the root.
  const bool name = FClassType == ctName;
  std::vector<TWork> work;
  // In a cell the formula "A1" is read as a value, so its token changes from 0x24 to 0x44; as a
  // defined name it stays 0x24. Array formulas start from the same root as cells.
  work.push_back({{PopOperand(), static_cast<uint8_t>(name ? pcArr : pcVal), !name},
                  static_cast<uint8_t>(name ? pcArr : pcVal), static_cast<uint8_t>(name ? pcArr : pcVal), name});
  while (!work.empty()) {
    const TWork w = work.back();
    work.pop_back();
    // A reference into FTokens, which stays valid because nothing is added to the tokens in this
    // loop.
    uint8_t& id = FTokens[static_cast<size_t>(w.Info.Pos)];
    // Operators have class 0 and match none of the tests below, so their ids stay as they are
    // while the conversion still passes through them to their operands.
    uint8_t cls = TokenClass(id);
    const auto change = [&](uint8_t AClass) {
      id = static_cast<uint8_t>((id & ~0x60) | AClass);
      cls = AClass;
    };
    // A reference read as a value is a value.
    if (w.Info.ValType && cls == kPtgClassRef) change(kPtgClassValue);
    // An operator hands on the conversion of its own position. If an argument converted to arrays
    // is "1+A1", the plus passes pcArr down and the reference goes from 0x24 to 0x44 as a value
    // and then to 0x64 as an array.
    const uint8_t conv = w.Info.Conv == kConvRpo ? w.PrevConv : w.Info.Conv;
    uint8_t classConv = pcOrg;
    switch (conv) {
      case pcOrg:
      case pcVal:
      case pcArr:
        classConv = conv;
        break;
      case pcRpt:
        // What this conversion does depends on the parent. Under another pcRpt its result is
        // repeated; under pcRpx it is repeated only if the parent has the reference class; under
        // any other conversion a reference parent asks for values and the rest hand on their
        // result.
        if (w.PrevConv == pcRpt)
          classConv = w.PrevClassConv;
        else if (w.PrevConv == pcRpx)
          classConv = w.WasRef ? w.PrevClassConv : static_cast<uint8_t>(pcOrg);
        else
          classConv = w.WasRef ? static_cast<uint8_t>(pcVal) : w.PrevClassConv;
        break;
      case pcRpx:
        // Uses the class after the change above, so a reference already turned into a value no
        // longer counts as a reference here.
        classConv = cls == kPtgClassRef || w.PrevClassConv == pcArr ? w.PrevClassConv : static_cast<uint8_t>(pcOrg);
        break;
      default:
        break;
    }
    // The three branches only switch between value and array. A token that still has the reference
    // class at this point keeps it.
    if (classConv == pcOrg) {
      // Cell formulas keep the classes; array formulas and names read values as arrays.
      if (FClassType != ctCell && cls == kPtgClassValue) change(kPtgClassArray);
    } else if (classConv == pcVal) {
      if (cls == kPtgClassArray) change(kPtgClassValue);
    } else if (classConv == pcArr) {
      if (cls == kPtgClassValue) change(kPtgClassArray);
    }
    // Tokens without an entry are leaves. The resolved conversion is handed down, not the marker
    // kConvRpo, so a chain of operators finds a real one at each step.
    const auto it = FOperands.find(w.Info.Pos);
    if (it == FOperands.end()) continue;
    for (const TOperandInfo& op : it->second) work.push_back({op, conv, classConv, cls == kPtgClassRef});
  }
}

// ---- Encode ------------------------------------------------------------------------------

int32_t TEncodeFormula::Encode(std::u16string_view AFormula, uint8_t AReturnClass, TFormulaVersion AFormulaVersion,
                               int32_t ABufSize, uint8_t* ABuffer) {
  FFormula.assign(AFormula);
  FFormulaVersion = AFormulaVersion;
  FTokenizer.SetFormulaVersion(AFormulaVersion);
  FLastSheetIndex = -1;
  FBuffer = ABuffer;
  // A missing buffer counts as one of size 0, so the first token written raises the overflow error
  // and nothing is copied to a null pointer.
  FBufSize = ABuffer ? ABufSize : 0;
  FCurrBufSize = 0;
  FTokens.clear();
  FArrayData.clear();
  FOperandStack.clear();
  FOperands.clear();
  FVolatile = false;
  FStopAtSep = false;
  FIndex = 0;
  // A return class of 0 stands for a value. The class then tells the kind of formula: a reference
  // means a defined name, an array an array formula, and anything else a cell.
  FFuncArgClass = AReturnClass == 0 ? kPtgClassValue : AReturnClass;
  FClassType = FFuncArgClass == kPtgClassRef ? ctName : FFuncArgClass == kPtgClassArray ? ctArray : ctCell;

  size_t b = 0, e = AFormula.size();
  while (b < e && IsBlank(AFormula[b])) ++b;
  while (e > b && IsBlank(AFormula[e - 1])) --e;
  const std::u16string_view text = AFormula.substr(b, e - b);
  {
    // The tokenizer and the operand stacks are emptied on every way out.
    auto finish = OnScopeExit([&] {
      FTokenizer.Clear();
      FOperandStack.clear();
      FOperands.clear();
    });
    try {
      if (text.empty()) Fail(kFmlErrEmpty, {});
      FTokenizer.Tokenize(text);
      // If the error handler has returned, the tokenizer has merely stopped and its list is
      // incomplete. Parsing it could give a shorter formula that looks valid, so this raises
      // instead.
      if (FTokenizer.LastError() != 0)
        throw EEncodeFormulaError(FTokenizer.LastError(), u"Error in formula");
      Expression(0, false);
      SkipSpaces();
      // Nothing may follow the expression: text left over is an error, never
      // silently dropped.
      if (Peek() != ttNone) Fail(kFmlErrInvalidSymbol, Current().Token);
      RecalcClasses();
      // This has to follow RecalcClasses: a token inserted at the front moves all others by four
      // bytes, and the recorded positions would no longer fit. When the stream already starts with
      // blanks, as for "( NOW())", the flag is added to that attribute token and 0x40 becomes
      // 0x41.
      if (FVolatile) {
        if (FTokens.size() >= 4 && FTokens[0] == xptg97Attr && FTokens[1] == 0x40) {
          FTokens[1] |= 0x01;
        } else {
          const uint8_t attr[4] = {xptg97Attr, 0x01, 0x00, 0x00};
          if (FTokens.size() + FArrayData.size() + 4 > static_cast<size_t>(FBufSize))
            throw EEncodeFormulaError(0, u"Formula buffer overflow.");
          FTokens.insert(FTokens.begin(), attr, attr + 4);
        }
      }
    } catch (const TFail&) {
      // Reported to OnFormulaError: the buffer keeps the tokens written so far.
      FArrayData.clear();
    }
  }
  // Nothing reaches the caller's buffer before this point, so an exception that leaves Encode
  // earlier has not touched it.
  if (!FTokens.empty()) std::memcpy(FBuffer, FTokens.data(), FTokens.size());
  if (!FArrayData.empty()) std::memcpy(FBuffer + FTokens.size(), FArrayData.data(), FArrayData.size());
  // The size returned covers the tokens alone. The constant data, if there is any, starts in the
  // buffer at exactly that offset.
  FCurrBufSize = static_cast<int32_t>(FTokens.size());
  return FCurrBufSize;
}

}  // namespace xls
