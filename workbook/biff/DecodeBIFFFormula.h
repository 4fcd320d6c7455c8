#pragma once
// BIFF8 formula tokens (the ptg byte code of the .xls format) back to
// formula text, and two routines that rewrite token streams in place.
//
// A token stream comes in one of three forms:
// - plain tokens;
// - 0xFF followed by the tokens;
// - 0xFE, a 16-bit size N, the tokens, then N bytes of constant data (the
//   data that follows the tokens in FORMULA, ARRAY, SHRFMLA and NAME
//   records: array constants and the area lists of memory tokens).
// Every read is bounded by the stream: a token cut short or constant data
// that is missing raises EBIFFFormulaError, so that a caller can keep the
// formula raw and report it.
//
// The text uses the list and decimal separators of the settings passed in
// (and the array separators that follow from them, ArrayColSeparator).
// Operators are written in infix form; parentheses are those of the
// parenthesis tokens, plus the ones precedence needs when a writer left
// them out, so that the text always means what the tokens mean.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/Exception.h"
#include "platform/FormatSettings.h"

namespace xls {

// A formula token stream that cannot be read or rewritten.
class EBIFFFormulaError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// Kinds of text the decoder asks its name callback for.
constexpr int32_t kNameTypeDefined = 0;   // a defined name, NameIndex 1-based
constexpr int32_t kNameTypeExternal = 2;  // a sheet prefix (NameIndex -1) or an external name
constexpr int32_t kNameTypeCell = 4;      // the text of a cell of an extended token

// (NameType, SheetIndex, Text, Row, Col, NameIndex). For kNameTypeExternal
// SheetIndex is the EXTERNSHEET index, and a sheet prefix ends with "!".
using TBIFFNameCallback = std::function<void(int32_t ANameType, int32_t ASheetIndex, std::u16string& AText,
                                             int32_t ARow, int32_t ACol, int32_t ANameIndex)>;

// Decodes ATokens into AResult (no leading "="). ASheetIndex is handed to
// the callback for cell texts; ARow and ACol are the cell that relative
// tokens (tRefN, tAreaN) are taken from (-1 when there is none). Without a
// callback, names and sheet prefixes decode to "[EXTERNNAME]",
// "[EXTERNNAME X]" and "[ExternSheet]". A token the decoder does not know
// ends decoding with "Unknown ptg[XX]" as the result.
void DecodeBIFFFormula(std::span<const uint8_t> ATokens, int32_t ASheetIndex, std::u16string& AResult,
                       const TFormatSettings& ASettings, const TBIFFNameCallback& ANameCallback = {},
                       int32_t ARow = -1, int32_t ACol = -1);

// The characters between the elements of a row of an array constant and
// between its rows, as the formula engine writes them: rows by ";", elements
// by "," or, where the decimal separator is a comma, by a backslash.
char16_t ArrayColSeparator(const TFormatSettings& ASettings);
constexpr char16_t kArrayRowSeparator = u';';

// The size in bytes of the token at APos of a plain BIFF8 (ABIFF8) or BIFF5
// token stream, bounded by the stream; -1 for an unknown token, 0 when the
// token runs past the end.
int32_t BIFFTokenSize(std::span<const uint8_t> ATokens, size_t APos, bool ABIFF8 = true);

// The bytes of AData that the constant data of the tokens takes (the
// records that carry formulas put it after the tokens, with no size of its
// own): the array constants of array tokens and the area lists of memory
// area tokens, in token order. Raises EBIFFFormulaError when the data is
// cut short or a token is unknown.
int32_t BIFFExtraDataSize(std::span<const uint8_t> ATokens, std::span<const uint8_t> AData);

// Rewrites the tokens of a shared formula into those of the cell at (ARow,
// ACol): relative references and areas become plain ones with the cell's
// position added to their relative parts. Unknown tokens raise "Unknown
// ptg[XX] in Shared Formula".
void ConvertSharedFormula(bool ABIFF8, std::span<uint8_t> ATokens, int32_t ARow, int32_t ACol);

// The reverse for BIFF8 tokens written for the cell at (ARow, ACol), as the
// records of conditional formats and validations want them: references and
// areas on the sheet with a relative part become tRefN and tAreaN, their
// relative parts offsets from that cell. Unknown tokens raise "Unknown ptg[XX] in Relative Formula".
void MakeRelativeFormula(std::span<uint8_t> ATokens, int32_t ARow, int32_t ACol);

// Writes AExtSheetIndex into every 3-D reference and area token (BIFF8).
// Unknown tokens raise "Unknown ptg[XX] in AdjustCell".
void SetExtSheetIndex(std::span<uint8_t> ATokens, uint16_t AExtSheetIndex);

// After the defined name ADeletedIndex (0-based) was removed from the name
// list: every name token of a later name gets its index lowered by one, and
// every name token of the removed name becomes the error #NAME? (written as
// the error token and three parenthesis tokens, so that the stream keeps its
// length and its jump offsets). Answers whether anything changed; unknown
// tokens raise "Unknown ptg[XX] in AdjustCell".
bool AdjustNameIndexes(std::span<uint8_t> ATokens, int32_t ADeletedIndex);

}  // namespace xls
