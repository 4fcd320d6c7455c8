/*
 * Maps lines, spans and areas through an edit of the grid, and builds the TSheetEdit values that
 * describe one. Areas and lists come down to MapSpan on the changed axis, while anchor corners go
 * through MapLine. The factories at the end fill in Kind only and leave Sheet, Here, Errors and
 * Code at their defaults.
 */
#include "workbook/model/SheetEdit.h"

#include <algorithm>

namespace xls {

TLineEdit TLineEdit::OfSheet(bool ARows, int64_t AAt, int64_t ADelta) {
  return TLineEdit{ARows, AAt, ADelta, ARows ? XLS_MAXROW : XLS_MAXCOL};
}

TLineEdit TLineEdit::OnGrid(int64_t AMax) const { return TLineEdit{Rows, At, Delta, AMax}; }

bool TLineEdit::MapLine(int64_t& ALine) const {
  if (Deletes(ALine)) return false;
  if (ALine >= At) ALine += Delta;
  return ALine >= 0 && ALine <= Max;
}

bool TLineEdit::MapSpan(int64_t& AFirst, int64_t& ALast) const {
  if (Delta == 0) return true;
  if (Delta > 0) {
    if (AFirst == 0 && ALast == Max) return true;
    if (AFirst >= At) {
      AFirst += Delta;
      ALast += Delta;
    } else if (ALast >= At) {
      ALast += Delta;  // lines inserted inside the span widen it
    }
    if (AFirst > Max) return false;
    ALast = std::min(ALast, Max);
    return true;
  }
  const int64_t last = Last();
  if (AFirst >= At && ALast <= last) return false;
  // A single last line is no span "to the end", so it moves up with the deletion.
  const bool toEnd = ALast == Max && AFirst < ALast;
  AFirst = AFirst < At ? AFirst : (AFirst > last ? AFirst + Delta : At);
  if (!toEnd) ALast = ALast < At ? ALast : (ALast > last ? ALast + Delta : At - 1);
  return true;
}

bool TLineEdit::MapArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const {
  // Works on copies, so the area stays unchanged when nothing of it is left.
  int64_t first = Rows ? ARow1 : ACol1, last = Rows ? ARow2 : ACol2;
  if (!MapSpan(first, last)) return false;
  (Rows ? ARow1 : ACol1) = static_cast<int32_t>(first);
  (Rows ? ARow2 : ACol2) = static_cast<int32_t>(last);
  return true;
}

bool TLineEdit::MapArea(TXLSCellArea& AArea) const { return MapArea(AArea.Col1, AArea.Row1, AArea.Col2, AArea.Row2); }

bool TLineEdit::MapCorner(int32_t& ALine) const {
  int64_t line = ALine;
  const bool kept = MapLine(line);
  // After a deletion, the first line that followed it has the index At.
  if (!kept) line = Delta > 0 ? Max : At;
  ALine = static_cast<int32_t>(line);
  return kept;
}

void TLineEdit::MapAreas(TBaseCellAreas& AList, bool ADropSingle) const {
  // Runs backwards so that a removal does not shift the areas still to be visited.
  for (int32_t i = AList.Count() - 1; i >= 0; --i) {
    TCellArea& a = *AList[i];
    int32_t c1 = a.Col1(), r1 = a.Row1(), c2 = a.Col2(), r2 = a.Row2();
    if (!MapArea(c1, r1, c2, r2) || (ADropSingle && c1 == c2 && r1 == r2))
      AList.Delete(i);
    else
      a.SetSize(c1, r1, c2, r2);
  }
}

TSheetEdit TSheetEdit::LinesChanged(bool ARows, int32_t AAt, int32_t ADelta) {
  TSheetEdit e;
  e.Kind = TLineEdit::OfSheet(ARows, AAt, ADelta);
  return e;
}

TSheetEdit TSheetEdit::BlockCopy(const TXLSCellArea& ASource, int32_t ADeltaCol, int32_t ADeltaRow,
                                 TCopyCellsOptions AOptions, bool AMove) {
  TSheetEdit e;
  e.Kind = TBlockCopyEdit{
      .Source = ASource, .DeltaCol = ADeltaCol, .DeltaRow = ADeltaRow, .Move = AMove, .Options = AOptions};
  return e;
}

TSheetEdit TSheetEdit::BlockDelete(const TXLSCellArea& AArea, TXLSDeleteOptions AOptions) {
  TSheetEdit e;
  e.Kind = TBlockDeleteEdit{.Source = AArea, .Options = AOptions};
  return e;
}

TSheetEdit TSheetEdit::SheetCopy(TXc12DataWorksheet& ATarget) {
  TSheetEdit e;
  e.Kind = TSheetCopyEdit{.Target = &ATarget};
  return e;
}

}  // namespace xls
