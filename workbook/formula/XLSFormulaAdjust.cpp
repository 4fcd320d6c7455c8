// Reference adjustment of the formula service: the references inside byte
// code follow copied cells and inserted or deleted rows, columns and sheets.
// The code keeps its size; a reference that cannot be kept becomes the error
// token of the same size (0x84 -> 0x87, 0x86 -> 0x88, 0xA2 -> 0xB0, ...).
// Tokens of wrapped 97 formulas are adjusted within that format's limits.

#include "platform/LittleEndian.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/SheetEdit.h"

namespace xls {

namespace {

bool InRange(int64_t AValue, int64_t AMax) { return AValue >= 0 && AValue <= AMax; }

// The error form of a reference token; a lost sheet or cell reads #REF!.
void MakeError(TXLSPtgs* T) {
  switch (T[0]) {
    case xptgRef: T[0] = xptgRefErr; break;
    case xptgArea: T[0] = xptgAreaErr; break;
    case xptgRef3d: T[0] = xptgRef3dErr; T[7] = errRef; break;
    case xptgRef3dRange: T[0] = xptgRef3dRangeErr; T[7] = T[8] = errRef; break;
    case xptgArea3d: T[0] = xptgArea3dErr; T[13] = errRef; break;
    case xptgArea3dRange: T[0] = xptgArea3dRangeErr; T[13] = T[14] = errRef; break;
    default: break;
  }
}

void Make97Error(TXLSPtgs* T) {
  const uint8_t cls = T[0] & 0x60;
  switch (NormalizePtgClass(T[0])) {
    case xptg97Ref: T[0] = cls | (xptg97RefErr & 0x1F); break;
    case xptg97Area: T[0] = cls | (xptg97AreaErr & 0x1F); break;
    case xptg97Ref3d: T[0] = cls | (xptg97RefErr3d & 0x1F); break;
    case xptg97Area3d: T[0] = cls | (xptg97AreaErr3d & 0x1F); break;
    default: break;
  }
}

// ---- Copying --------------------------------------------------------------------

bool MoveOwnCell(TXLSPtgs* ARow, TXLSPtgs* ACol, int32_t ADeltaCol, int32_t ADeltaRow, bool ALockRow) {
  const uint32_t rf = LoadLE32(ARow);
  const uint16_t cf = LoadLE16(ACol);
  int64_t row = rf & XLS_PTGS_ROWMASK;
  int64_t col = cf & XLS_PTGS_COLMASK;
  if (!(rf & XLS_PTGS_ROWABS) && !ALockRow) {
    row += ADeltaRow;
    if (!InRange(row, XLS_MAXROW)) return false;
  }
  if (!(cf & XLS_PTGS_COLABS)) {
    col += ADeltaCol;
    if (!InRange(col, XLS_MAXCOL)) return false;
  }
  StoreLE32(ARow, static_cast<uint32_t>(row) | (rf & XLS_PTGS_ROWABS));
  StoreLE16(ACol, static_cast<uint16_t>(col | (cf & XLS_PTGS_COLABS)));
  return true;
}

// An own area field (rows at 0 and 4, columns at 8 and 10). Whole columns
// keep their rows and whole rows their columns.
bool MoveOwnArea(TXLSPtgs* AField, int32_t ADeltaCol, int32_t ADeltaRow, bool ALockRow) {
  uint32_t rf[2] = {LoadLE32(AField), LoadLE32(AField + 4)};
  uint16_t cf[2] = {LoadLE16(AField + 8), LoadLE16(AField + 10)};
  int64_t row[2] = {rf[0] & XLS_PTGS_ROWMASK, rf[1] & XLS_PTGS_ROWMASK};
  int64_t col[2] = {cf[0] & XLS_PTGS_COLMASK, cf[1] & XLS_PTGS_COLMASK};
  const bool allRows = row[0] == 0 && row[1] == XLS_MAXROW;
  const bool allCols = col[0] == 0 && col[1] == XLS_MAXCOL;
  for (int i = 0; i < 2; ++i) {
    if (!allRows && !(rf[i] & XLS_PTGS_ROWABS) && !(i == 0 && ALockRow)) {
      row[i] += ADeltaRow;
      if (!InRange(row[i], XLS_MAXROW)) return false;
    }
    if (!allCols && !(cf[i] & XLS_PTGS_COLABS)) {
      col[i] += ADeltaCol;
      if (!InRange(col[i], XLS_MAXCOL)) return false;
    }
  }
  for (int i = 0; i < 2; ++i) {
    StoreLE32(AField + 4 * i, static_cast<uint32_t>(row[i]) | (rf[i] & XLS_PTGS_ROWABS));
    StoreLE16(AField + 8 + 2 * i, static_cast<uint16_t>(col[i] | (cf[i] & XLS_PTGS_COLABS)));
  }
  return true;
}

// A 97 row (16 bits) and its column field (bits 0..13 the column, bit 14
// column relative, bit 15 row relative).
bool Move97Cell(TXLSPtgs* ARow, TXLSPtgs* ACol, int32_t ADeltaCol, int32_t ADeltaRow, bool ALockRow) {
  int64_t row = LoadLE16(ARow);
  const uint16_t cf = LoadLE16(ACol);
  int64_t col = cf & XLS_PTGS97_COLMASK;
  if ((cf & XLS_PTGS97_ROWREL) && !ALockRow) {
    row += ADeltaRow;
    if (!InRange(row, XLS_MAXROW97)) return false;
  }
  if (cf & XLS_PTGS97_COLREL) {
    col += ADeltaCol;
    if (!InRange(col, XLS_MAXCOL97)) return false;
  }
  StoreLE16(ARow, static_cast<uint16_t>(row));
  StoreLE16(ACol, static_cast<uint16_t>(col | (cf & ~XLS_PTGS97_COLMASK)));
  return true;
}

// A 97 area: rows at 0 and 2, column fields at 4 and 6.
bool Move97Area(TXLSPtgs* AField, int32_t ADeltaCol, int32_t ADeltaRow, bool ALockRow) {
  int64_t row[2] = {LoadLE16(AField), LoadLE16(AField + 2)};
  const uint16_t cf[2] = {LoadLE16(AField + 4), LoadLE16(AField + 6)};
  int64_t col[2] = {cf[0] & XLS_PTGS97_COLMASK, cf[1] & XLS_PTGS97_COLMASK};
  const bool allRows = row[0] == 0 && row[1] == XLS_MAXROW97;
  const bool allCols = col[0] == 0 && col[1] == XLS_MAXCOL97;
  for (int i = 0; i < 2; ++i) {
    if (!allRows && (cf[i] & XLS_PTGS97_ROWREL) && !(i == 0 && ALockRow)) {
      row[i] += ADeltaRow;
      if (!InRange(row[i], XLS_MAXROW97)) return false;
    }
    if (!allCols && (cf[i] & XLS_PTGS97_COLREL)) {
      col[i] += ADeltaCol;
      if (!InRange(col[i], XLS_MAXCOL97)) return false;
    }
  }
  for (int i = 0; i < 2; ++i) {
    StoreLE16(AField + 2 * i, static_cast<uint16_t>(row[i]));
    StoreLE16(AField + 4 + 2 * i, static_cast<uint16_t>(col[i] | (cf[i] & ~XLS_PTGS97_COLMASK)));
  }
  return true;
}

// ---- Inserted and deleted rows or columns ---------------------------------------

bool LinesOwnCell(TXLSPtgs* T, const TLineEdit& AChange, bool ARows) {
  if (ARows) {
    const uint32_t rf = LoadLE32(T + 1);
    int64_t v = rf & XLS_PTGS_ROWMASK;
    if (!AChange.MapLine(v)) return false;
    StoreLE32(T + 1, static_cast<uint32_t>(v) | (rf & XLS_PTGS_ROWABS));
  } else {
    const uint16_t cf = LoadLE16(T + 5);
    int64_t v = cf & XLS_PTGS_COLMASK;
    if (!AChange.MapLine(v)) return false;
    StoreLE16(T + 5, static_cast<uint16_t>(v | (cf & XLS_PTGS_COLABS)));
  }
  return true;
}

bool LinesOwnArea(TXLSPtgs* T, const TLineEdit& AChange, bool ARows) {
  if (ARows) {
    const uint32_t f1 = LoadLE32(T + 1);
    const uint32_t f2 = LoadLE32(T + 5);
    int64_t first = f1 & XLS_PTGS_ROWMASK;
    int64_t last = f2 & XLS_PTGS_ROWMASK;
    if (!AChange.MapSpan(first, last)) return false;
    StoreLE32(T + 1, static_cast<uint32_t>(first) | (f1 & XLS_PTGS_ROWABS));
    StoreLE32(T + 5, static_cast<uint32_t>(last) | (f2 & XLS_PTGS_ROWABS));
  } else {
    const uint16_t f1 = LoadLE16(T + 9);
    const uint16_t f2 = LoadLE16(T + 11);
    int64_t first = f1 & XLS_PTGS_COLMASK;
    int64_t last = f2 & XLS_PTGS_COLMASK;
    if (!AChange.MapSpan(first, last)) return false;
    StoreLE16(T + 9, static_cast<uint16_t>(first | (f1 & XLS_PTGS_COLABS)));
    StoreLE16(T + 11, static_cast<uint16_t>(last | (f2 & XLS_PTGS_COLABS)));
  }
  return true;
}

// A 97 cell: row at ARow, column field at ACol.
bool Lines97Cell(TXLSPtgs* ARow, TXLSPtgs* ACol, const TLineEdit& AChange, bool ARows) {
  if (ARows) {
    int64_t v = LoadLE16(ARow);
    if (!AChange.MapLine(v)) return false;
    StoreLE16(ARow, static_cast<uint16_t>(v));
  } else {
    const uint16_t cf = LoadLE16(ACol);
    int64_t v = cf & XLS_PTGS97_COLMASK;
    if (!AChange.MapLine(v)) return false;
    StoreLE16(ACol, static_cast<uint16_t>(v | (cf & ~XLS_PTGS97_COLMASK)));
  }
  return true;
}

// A 97 area field: rows at 0 and 2, column fields at 4 and 6.
bool Lines97Area(TXLSPtgs* AField, const TLineEdit& AChange, bool ARows) {
  if (ARows) {
    int64_t first = LoadLE16(AField);
    int64_t last = LoadLE16(AField + 2);
    if (!AChange.MapSpan(first, last)) return false;
    StoreLE16(AField, static_cast<uint16_t>(first));
    StoreLE16(AField + 2, static_cast<uint16_t>(last));
  } else {
    const uint16_t f1 = LoadLE16(AField + 4);
    const uint16_t f2 = LoadLE16(AField + 6);
    int64_t first = f1 & XLS_PTGS97_COLMASK;
    int64_t last = f2 & XLS_PTGS97_COLMASK;
    if (!AChange.MapSpan(first, last)) return false;
    StoreLE16(AField + 4, static_cast<uint16_t>(first | (f1 & ~XLS_PTGS97_COLMASK)));
    StoreLE16(AField + 6, static_cast<uint16_t>(last | (f2 & ~XLS_PTGS97_COLMASK)));
  }
  return true;
}

}  // namespace

void TXLSFormulaHandler::AdjustCell(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ADeltaCol, int32_t ADeltaRow,
                                    bool ALockStartRow) const {
  TXLSIteratePtgs walk(APtgs, APtgsSize);
  while (walk.Next()) {
    TXLSPtgs* t = APtgs + walk.CurrOffset();
    if (walk.In97()) {
      bool ok = true;
      switch (NormalizePtgClass(t[0])) {
        case xptg97Ref: ok = Move97Cell(t + 1, t + 3, ADeltaCol, ADeltaRow, ALockStartRow); break;
        case xptg97Area: ok = Move97Area(t + 1, ADeltaCol, ADeltaRow, ALockStartRow); break;
        case xptg97Ref3d: ok = Move97Cell(t + 3, t + 5, ADeltaCol, ADeltaRow, ALockStartRow); break;
        case xptg97Area3d: ok = Move97Area(t + 3, ADeltaCol, ADeltaRow, ALockStartRow); break;
        default: break;
      }
      if (!ok) Make97Error(t);
      continue;
    }
    switch (t[0]) {
      case xptgRef:
      case xptgRef3d:
      case xptgRef3dRange:
        if (!MoveOwnCell(t + 1, t + 5, ADeltaCol, ADeltaRow, ALockStartRow)) MakeError(t);
        break;
      case xptgArea:
      case xptgArea3d:
      case xptgArea3dRange:
        if (!MoveOwnArea(t + 1, ADeltaCol, ADeltaRow, ALockStartRow)) MakeError(t);
        break;
      default:
        break;
    }
  }
}

void TXLSFormulaHandler::AdjustLines(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t AAt,
                                     int32_t ADelta, bool ARows, bool AOtherSheet) const {
  if (ADelta == 0) return;
  const TLineEdit own = TLineEdit::OfSheet(ARows, AAt, ADelta);
  const TLineEdit biff = own.OnGrid(ARows ? XLS_MAXROW97 : XLS_MAXCOL97);
  // 97 3-D references name their sheets through the external-sheet list:
  // they follow only when they name exactly the changed sheet.
  auto namesSheet = [&](const TXLSPtgs* T) {
    int32_t first = -1, last = -1;
    return FContext->Get3dSheets(LoadLE16(T + 1), first, last) && first == ASheetIndex && last == ASheetIndex;
  };
  TXLSIteratePtgs walk(APtgs, APtgsSize);
  while (walk.Next()) {
    TXLSPtgs* t = APtgs + walk.CurrOffset();
    if (walk.In97()) {
      bool ok = true;
      switch (NormalizePtgClass(t[0])) {
        case xptg97Ref:
          if (!AOtherSheet) ok = Lines97Cell(t + 1, t + 3, biff, ARows);
          break;
        case xptg97Area:
          if (!AOtherSheet) ok = Lines97Area(t + 1, biff, ARows);
          break;
        case xptg97Ref3d:
          if (namesSheet(t)) ok = Lines97Cell(t + 3, t + 5, biff, ARows);
          break;
        case xptg97Area3d:
          if (namesSheet(t)) ok = Lines97Area(t + 3, biff, ARows);
          break;
        default:
          break;
      }
      if (!ok) Make97Error(t);
      continue;
    }
    bool ok = true;
    switch (t[0]) {
      case xptgRef:
        if (!AOtherSheet) ok = LinesOwnCell(t, own, ARows);
        break;
      case xptgRef3d:
        if (t[7] == ASheetIndex) ok = LinesOwnCell(t, own, ARows);
        break;
      case xptgArea:
        if (!AOtherSheet) ok = LinesOwnArea(t, own, ARows);
        break;
      case xptgArea3d:
        if (t[13] == ASheetIndex) ok = LinesOwnArea(t, own, ARows);
        break;
      default:
        break;
    }
    if (!ok) MakeError(t);
  }
  AdjustTables(APtgs, APtgsSize, ASheetIndex, !AOtherSheet, &own, nullptr);
}

void TXLSFormulaHandler::SetTablePlaces(int32_t ASheet, std::vector<int32_t> APlaces) {
  FTablePlacesSheet = ASheet;
  FTablePlaces = std::move(APlaces);
}

void TXLSFormulaHandler::AdjustTablesMoved(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t AFormulaSheet,
                                           int32_t ASheetIndex, const TBlockCopyEdit& AMove) const {
  if (AMove.Move) AdjustTables(APtgs, APtgsSize, ASheetIndex, AFormulaSheet == ASheetIndex, nullptr, &AMove);
}

void TXLSFormulaHandler::AdjustTables(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, bool AOwnSheet,
                                      const TLineEdit* ALines, const TBlockCopyEdit* AMove) const {
  // A structured reference names its table and its columns: it follows
  // them wherever their cells go, and becomes #REF! only when they go. The
  // areas the tokens carry are where the table stood before the edit; with
  // the table's header and totals rows they give its whole area, which
  // follows the edit as the table itself does.
  std::vector<int32_t> offsets;
  bool any = false;
  TXLSIteratePtgs walk(APtgs, APtgsSize);
  while (walk.Next()) {
    if (walk.In97()) return;  // the 97 format has no table references
    offsets.push_back(walk.CurrOffset());
    any = any || APtgs[walk.CurrOffset()] == xptgTable;
  }
  if (!any) return;
  const std::vector<int32_t> owners = PtgsTableItemOwners(APtgs, offsets);
  struct TPlaced {
    bool Seen = false;
    bool Kept = false;
    TXLSCellArea Old{};
    TXLSFormulaTable Table;  // its area where the edit put it
  };
  std::vector<TPlaced> placed(offsets.size());
  const auto tableArea = [](const TXLSPtgs* AField, TXLSCellArea& AArea) {
    if (AField[0] != xptgArea) return false;
    AArea = MakeCellArea(LoadLE16(AField + 9) & XLS_PTGS_COLMASK, static_cast<int32_t>(LoadLE32(AField + 1) & XLS_PTGS_ROWMASK),
                         LoadLE16(AField + 11) & XLS_PTGS_COLMASK, static_cast<int32_t>(LoadLE32(AField + 5) & XLS_PTGS_ROWMASK));
    return true;
  };
  for (size_t i = 0; i < offsets.size(); ++i) {
    TXLSPtgs* t = APtgs + offsets[i];
    if (t[0] != xptgTable) continue;
    const uint16_t field = LoadLE16(t + 3);
    if (field == 0xFFFF ? !AOwnSheet : field != ASheetIndex) continue;
    TPlaced& p = placed[i];
    // A token names its table by its place in the sheet's list: when lines
    // deleted take tables before it, the place changes (the tables have
    // followed the edit already).
    uint16_t index = LoadLE16(t + 1);
    if (ALines && ASheetIndex == FTablePlacesSheet && index < FTablePlaces.size()) {
      if (FTablePlaces[index] < 0) {
        StoreLE16(t + 1, 0xFFFF);
        t[6] = xptgAreaErr;
        continue;
      }
      index = static_cast<uint16_t>(FTablePlaces[index]);
      StoreLE16(t + 1, index);
    }
    TXLSCellArea data;
    if (!tableArea(t + 6, data) || !FContext->GetTable(ASheetIndex, index, p.Table)) continue;
    // Header and totals rows stay as they are through any edit.
    const int32_t header = p.Table.HeaderRowCount, totals = p.Table.TotalsRowCount;
    p.Old = MakeCellArea(data.Col1, data.Row1 - header, data.Col2, data.Row2 + totals);
    p.Seen = true;
    TXLSCellArea now = p.Old;
    if (ALines) {
      p.Kept = ALines->MapArea(now);
    } else {
      p.Kept = true;
      if (AMove->Carries(now)) now = AMove->Moved(now);
    }
    if (!p.Kept) {
      StoreLE16(t + 1, 0xFFFF);
      t[6] = xptgAreaErr;
      continue;
    }
    p.Table.Ref = now;
    int32_t r1 = 0, r2 = 0;
    p.Table.SpecialRows(xtssData, r1, r2);
    PtgsWriteTableArea(t + 6, now.Col1, r1, now.Col2, r2);
  }
  for (size_t i = 0; i < offsets.size(); ++i) {
    if (owners[i] < 0 || !placed[static_cast<size_t>(owners[i])].Kept) continue;
    const TPlaced& p = placed[static_cast<size_t>(owners[i])];
    const TXLSCellArea& now = p.Table.Ref;
    TXLSPtgs* t = APtgs + offsets[i];
    TXLSCellArea area;
    if (t[0] == xptgTableCol) {
      if (!tableArea(t + 5, area)) continue;
      // A column names its table by the same place as its owner does.
      StoreLE16(t + 1, LoadLE16(APtgs + offsets[static_cast<size_t>(owners[i])] + 1));
      int64_t col = area.Col1;
      bool kept = true;
      if (!ALines)
        col += now.Col1 - p.Old.Col1;
      else if (!ALines->Rows)
        kept = ALines->MapLine(col);
      if (!kept || col < now.Col1 || col > now.Col2) {
        StoreLE16(t + 3, 0xFFFF);
        t[5] = xptgAreaErr;
        continue;
      }
      StoreLE16(t + 3, static_cast<uint16_t>(col - now.Col1));
      int32_t r1 = 0, r2 = 0;
      p.Table.SpecialRows(xtssData, r1, r2);
      PtgsWriteTableArea(t + 5, static_cast<int32_t>(col), r1, static_cast<int32_t>(col), r2);
    } else if (t[0] == xptgTableSpecial) {
      if (!tableArea(t + 3, area)) continue;
      int32_t r1 = 0, r2 = 0;
      if (!p.Table.SpecialRows(t[1], r1, r2)) r1 = r2 = 0;
      PtgsWriteTableArea(t + 3, now.Col1, r1, now.Col2, r2);
    }
  }
}

void TXLSFormulaHandler::AdjustCellColsChanged(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ACol,
                                               int32_t ADeltaCol) const {
  AdjustLines(APtgs, APtgsSize, ASheetIndex, ACol, ADeltaCol, false, false);
}

void TXLSFormulaHandler::AdjustCellColsChanged1d(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                                 int32_t ACol, int32_t ADeltaCol) const {
  AdjustLines(APtgs, APtgsSize, ASheetIndex, ACol, ADeltaCol, false, true);
}

void TXLSFormulaHandler::AdjustCellRowsChanged(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex, int32_t ARow,
                                               int32_t ADeltaRow) const {
  AdjustLines(APtgs, APtgsSize, ASheetIndex, ARow, ADeltaRow, true, false);
}

void TXLSFormulaHandler::AdjustCellRowsChanged1d(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                                 int32_t ARow, int32_t ADeltaRow) const {
  AdjustLines(APtgs, APtgsSize, ASheetIndex, ARow, ADeltaRow, true, true);
}

void TXLSFormulaHandler::AdjustSheetIndex(TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                          int32_t ACount) const {
  if (ACount == 0) return;
  // The new index of sheet S, or -1 when it was deleted.
  auto map = [&](int64_t S) -> int64_t {
    if (ACount > 0) return S >= ASheetIndex ? S + ACount : S;
    if (S < ASheetIndex) return S;
    if (S <= int64_t(ASheetIndex) - ACount - 1) return -1;
    return S + ACount;
  };
  TXLSIteratePtgs walk(APtgs, APtgsSize);
  while (walk.Next()) {
    if (walk.In97()) continue;  // the 97 side adjusts its external-sheet list
    TXLSPtgs* t = APtgs + walk.CurrOffset();
    switch (t[0]) {
      case xptgRef3d:
      case xptgArea3d: {
        uint8_t& sheet = t[t[0] == xptgRef3d ? 7 : 13];
        const int64_t s = map(sheet);
        // A sheet byte holds 0..255; a sheet pushed past it is lost.
        if (s < 0 || s > 0xFF)
          MakeError(t);
        else
          sheet = static_cast<uint8_t>(s);
        break;
      }
      case xptgRef3dRange:
      case xptgArea3dRange: {
        const int32_t at = t[0] == xptgRef3dRange ? 7 : 13;
        int64_t first = map(t[at]);
        int64_t last = map(t[at + 1]);
        if (first < 0 && last < 0) {
          MakeError(t);
          break;
        }
        // One end deleted: the range keeps its surviving sheets.
        if (first < 0) first = ASheetIndex;
        if (last < 0) last = int64_t(ASheetIndex) - 1;
        if (first > 0xFF || last > 0xFF || first > last) {
          MakeError(t);
          break;
        }
        t[at] = static_cast<uint8_t>(first);
        t[at + 1] = static_cast<uint8_t>(last);
        break;
      }
      case xptgTable: {
        // A table on another sheet is named by that sheet's index; 0xFFFE
        // marks a table whose sheet was deleted.
        const uint16_t field = LoadLE16(t + 3);
        if (field >= 0xFFFE) break;
        const int64_t s = map(field);
        StoreLE16(t + 3, static_cast<uint16_t>(s < 0 || s >= 0xFFFE ? 0xFFFE : s));
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace xls
