#pragma once
// The text worksheet functions. Each reads its arguments from the value
// stack, last argument first, and leaves exactly one result (see
// XLSFunctionDispatch.h for the call).
//
// Lengths, positions and counts are UTF-16 code units, positions start at
// 1; the byte forms (LENB, LEFTB, MIDB, ...) count the same units, as in a
// single-byte locale. A count or a position is a number truncated toward
// zero: a negative count, or a position below 1, is #VALUE!. A result
// longer than a cell holds (32,767 units) is #VALUE!.

#include <string>
#include <string_view>

#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

// LEN, LENB(text): the number of units.
void DoLen(TXLSFuncCall& ACall);
// LEFT, LEFTB, RIGHT, RIGHTB(text [, count]): the first or last count units
// (1 without a count); a count beyond the text gives the whole text.
void DoLeftRight(TXLSFuncCall& ACall);
// MID, MIDB(text, start, count): count units from start; a start beyond
// the text gives the empty text.
void DoMid(TXLSFuncCall& ACall);
// REPT(text, count): the text count times; #VALUE! when that would be longer
// than a cell holds.
void DoRept(TXLSFuncCall& ACall);
// CHAR(code): the character of code 1..255 in the Windows Western code
// page; another code is #VALUE!. CODE(text): the code of the text's first
// character in that code page (63, "?", for a character the page lacks);
// the empty text is #VALUE!.
void DoChar(TXLSFuncCall& ACall);
void DoCode(TXLSFuncCall& ACall);
// UPPER, LOWER(text): the letters in capitals or small letters (accented
// Latin, Greek and Cyrillic letters included). PROPER(text): every letter
// that does not follow a letter in capitals ("76Budget"), every other
// letter small.
void DoUpper(TXLSFuncCall& ACall);
void DoLower(TXLSFuncCall& ACall);
void DoProper(TXLSFuncCall& ACall);
// EXACT(text1, text2): the texts are equal, case included.
void DoExact(TXLSFuncCall& ACall);
// TRIM(text): spaces removed from both ends and runs of spaces inside
// reduced to one. CLEAN(text): the control characters (0..31, 127..159)
// and the noncharacters (U+FDD0..U+FDEF, U+FFFE, U+FFFF in every plane)
// removed.
void DoTrim(TXLSFuncCall& ACall);
void DoClean(TXLSFuncCall& ACall);
// T(value): a text itself, an error itself, any other value the empty
// text; of an area, its first cell.
void DoT(TXLSFuncCall& ACall);
// CONCATENATE(text, ...): the arguments' texts joined in order; the first
// argument that is an error gives that error.
void DoConcatenate(TXLSFuncCall& ACall);
// REPLACE, REPLACEB(old, start, count, new): count units from start
// replaced by new; a start beyond the end appends new.
void DoReplace(TXLSFuncCall& ACall);
// SUBSTITUTE(text, old, new [, instance]): every occurrence of old (case
// included, without overlapping) replaced by new, or only the instance-th
// one (an instance below 1 is #VALUE!); an empty old changes nothing.
void DoSubstitute(TXLSFuncCall& ACall);
// FIND, FINDB(find, within [, start]): the position of the first
// occurrence of find at or after start, case included. SEARCH,
// SEARCHB: the same ignoring case, with the wildcards "?" (one character),
// "*" (any run) and "~" before either for itself. An empty find gives
// start; a start below 1 or beyond the text (the empty text has no start),
// or no occurrence, is #VALUE!.
void DoFind(TXLSFuncCall& ACall);
// VALUE(text): the number, date or time the text names (as text coerced to
// a number anywhere); #VALUE! when it names none.
void DoValue(TXLSFuncCall& ACall);
// TEXT(value, format): the value formatted by a number format; a text that
// is no number goes through the format's text section. A format the
// formatter refuses (longer than 255 characters) is #VALUE!.
void DoText(TXLSFuncCall& ACall);
// FIXED(number [, decimals [, no_commas]]) and DOLLAR(number [, decimals]):
// the number rounded (halves away from zero) to decimals places (2 without;
// negative decimals round left of the point and show none; above 127 is
// #VALUE!), with the settings' separators, and for DOLLAR in the settings'
// currency form.
void DoFixed(TXLSFuncCall& ACall);
void DoDollar(TXLSFuncCall& ACall);
// PHONETIC(reference): #N/A, as cells hold no phonetic readings.
void DoPhonetic(TXLSFuncCall& ACall);

// ---- Shared with the tests.

// The number with ADecimals decimals (rounded half away from zero from its
// 15 significant digits; negative ADecimals round to tens, hundreds, ...),
// with AThousands between groups of three integer digits when not 0.
std::u16string FixedText(double AValue, int32_t ADecimals, char16_t ADecimal, char16_t AThousands);
// SEARCH's match: the 0-based position of the first match of AFind (with
// wildcards, ignoring case) in AWithin at or after AStart; npos when none.
size_t SearchText(std::u16string_view AFind, std::u16string_view AWithin, size_t AStart);

}  // namespace xls
