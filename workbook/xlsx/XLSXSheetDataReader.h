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
  static const char* PlainCellRef(const char* AP, const char* AEnd, int32_t& ACol, int32_t& ARow);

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
  // The cell of the form nearly every writer uses, taken whole at AP in one
  // pass: r, s and t (in any order, each once, one blank before each,
  // double quotes), a plain reference, and an empty element, or one v of
  // plain text closed at once by the cell. False, with nothing taken, for
  // anything else (or bytes that end first): ReadCell's general scan then
  // reads the cell.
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
  // "<v>", "</v></c>" and "</c>" with that prefix, for the common cell.
  std::string FValueStart, FValueEnd, FCellEnd;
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
