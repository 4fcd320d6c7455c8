#pragma once
// The rows of a worksheet part read straight from the part's bytes. A sheet
// of a million cells spends most of its reading time in the generic
// machinery (tokens, element objects, their resets) for elements that are
// all alike; this reader takes the common row whole — row attributes, value
// cells with r, s and t, one v each, or an inline string of one text
// element — and hands it to the cell reader. A row holding anything else
// (formulas, rich or phonetic text, dates, entities in values, comments,
// extensions, cells without r, attributes it does not know how to take) is
// left to the model untouched, so every row reads exactly as the model
// would read it: same cells, same warnings.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/core/XpgReadXML.h"
#include "workbook/xlsx/XLSReadXLSXCells.h"

namespace xls {

class TXpgPErrors;

class TXLSXSheetDataReader final : public TXpgRawContentReader {
public:
  // AXml is the tokenizer reading the part (for the names attributes are
  // reported under); unknown attributes go to AErrors as the model reports
  // them. APartBytes: the part's size as its stream tells it (0: unknown).
  TXLSXSheetDataReader(TXLSXReadCells& AReader, const TXpgReadXML& AXml, TXpgPErrors* AErrors,
                       int64_t APartBytes = 0);

  size_t ReadRaw(const char* ABegin, const char* AEnd, bool& ANeedMore) override;

  // One to nine digits (a number every integer attribute takes as it
  // stands); false for anything else.
  static bool Digits(std::string_view AText, uint32_t& AValue);
  // A cell reference in the form nearly every writer uses at AP: one to
  // three capital letters and a row number without leading zeros, inside
  // the sheet ("B12"), decoded into a 0-based ACol and ARow. Answers where
  // the reference stops (at AEnd or at the first byte that is neither
  // letter nor digit), or nullptr for anything else.
  static const char* PlainCellRef(const char* AP, const char* AEnd, int32_t& ACol, int32_t& ARow) {
    const char* p = AP;
    const char* letters = p + std::min<ptrdiff_t>(3, AEnd - p);
    int32_t col = 0;
    while (p < letters && static_cast<uint8_t>(*p - 'A') < 26) col = col * 26 + (*p++ - 'A' + 1);
    if (p == AP || p == AEnd || *p < '1' || *p > '9') return nullptr;
    // Seven digits at most; an eighth makes it no reference.
    const char* digits = p;
    const char* last = p + std::min<ptrdiff_t>(8, AEnd - p);
    int32_t row = 0;
    while (p < last && static_cast<uint8_t>(*p - '0') < 10) row = row * 10 + (*p++ - '0');
    if (p - digits > 7 || col - 1 > XLS_MAXCOL || row - 1 > XLS_MAXROW) return nullptr;
    ACol = col - 1;
    ARow = row - 1;
    return p;
  }

  // Rows taken here; the rest went through the model.
  int64_t RowsTaken() const { return FRowsTaken; }

  // A row longer than this goes through the model rather than have the
  // reading window grow for it.
  static constexpr size_t kLongestRow = size_t(256) << 10;
  // The inline texts taken before the first estimate of those to come (a
  // sheet of a few texts makes none); each next estimate at four times the
  // count. (The part's size is the file's word: the shared-string table
  // bounds the room it makes for an estimate.)
  static constexpr int64_t kFirstEstimate = 16384;

private:
  enum TStatus { rsOk, rsMore, rsDecline };
  enum TElement { elRow, elCell };

  void Prepare();
  // An optional child ATag at AP: AFound and AP past the tag when it stands
  // there; rsMore when the bytes end inside a match; otherwise AP stays
  // where it was and AFound is false.
  static TStatus MatchOptional(const char*& AP, const char* AEnd, std::string_view ATag, bool& AFound);
  TStatus ReadRow(const char*& AP, const char* AEnd);
  TStatus ReadCell(const char*& AP, const char* AEnd);
  // The rest of a row's start tag (AP past its name) of the form nearly
  // every writer uses, into FRow in one pass: r and spans (each once, one
  // blank before each, double quotes) and '>'. False for anything else:
  // ReadRow's general scan then reads the tag afresh.
  bool ReadCommonRowStart(const char*& AP, const char* AEnd);
  // The cell of the form nearly every writer uses, taken whole at AP in one
  // pass: r, s and t (in any order, each once, one blank before each,
  // double quotes), a plain reference, and an empty element, or one v of
  // plain text closed at once by the cell. False, with nothing taken, for
  // anything else (or bytes that end first): ReadCell's general scan then
  // reads it.
  bool ReadCommonCell(const char*& AP, const char* AEnd);
  // The content of an is element (AP past its name) of one t element, or
  // none, into ACell.
  TStatus ReadInlineText(const char*& AP, const char* AEnd, TXLSXRawCell& ACell);
  // The next attribute of a start tag, its value needing no decoding; or
  // the tag's end ("/>" sets AEmpty).
  TStatus NextAttribute(const char*& AP, const char* AEnd, std::string_view& AName, std::string_view& AValue,
                        bool& AEnd_, bool& AEmpty);
  // An attribute the element has no field for: reported as the model
  // reports it (once), ignored; or declined when its name as reported is
  // one the model reads.
  TStatus OtherAttribute(TElement AElement, std::string_view AName);
  // The row read into FRow and FCells into the cell reader, with the
  // reports of its attributes where the model makes them; false (nothing
  // stored, nothing reported) when the model must read it.
  bool TakeRow();
  // After the row's cells went to the cell reader: when the inline texts
  // taken reach the next mark, tells the cell reader how many more the
  // rest of the part would hold at the rate seen so far.
  void CountInlineTexts();

  TXLSXReadCells& FReader;
  const TXpgReadXML& FXml;
  TXpgPErrors* FErrors;
  bool FPrepared = false;
  // The tags with the prefix the sheetData element was written with.
  std::string FRowOpen, FRowClose, FCellOpen, FCellClose, FValueOpen, FValueClose;
  std::string FInlineOpen, FInlineClose, FTextOpen, FTextClose;
  // A tag of the common cell, compared as one word where it fits in one.
  struct TCommonTag {
    std::string Text;
    uint64_t Word = 0, Mask = 0;  // Text's bytes as read from memory; 0: longer than a word
    void Set(std::string AText);
    bool At(const char* AP, const char* AEnd) const;
  };
  // "<c", "<v>", "</v></c>" and "</c>" with that prefix.
  TCommonTag FCellStart, FValueStart, FValueEnd, FCellEnd;
  // "xml:space" is reported as written (no declaration maps its prefix).
  bool FSpaceAsWritten = false;
  // Attribute names met that the elements do not declare, what was
  // decided for them, and their report (made once).
  struct TOther {
    std::string Name;
    TStatus Status;
    std::u16string Reported;  // the name as the model reports it; empty: no report
    bool Done = false;
  };
  std::vector<TOther> FOthers[2];
  TXLSXRowValues FRow;
  std::vector<TXLSXRawCell> FCells;
  // The reports the row being read owes. The model reports a row's
  // attributes before its cells, and a cell's after the cells before it
  // were stored (with their warnings): each waits for the cell it came
  // with, so that both ways warn in the same order.
  struct TPendingReport {
    size_t BeforeCell;
    TElement Element;
    size_t Other;
  };
  std::vector<TPendingReport> FPending;
  int64_t FRowsTaken = 0;
  // For the estimate of the inline texts to come: the part's size, the
  // bytes of the rows taken, their inline texts, and the count at which
  // the next estimate is made.
  int64_t FPartBytes;
  int64_t FBytesTaken = 0;
  int64_t FInlineTaken = 0;
  int64_t FNextEstimate;

};

}  // namespace xls
