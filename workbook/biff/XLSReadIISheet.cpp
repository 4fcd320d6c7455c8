// The sheet half of TXLSReadII: the dispatch of sheet records, cell
// records of every version, formulas with their cached results (shared,
// array and data-table formulas), rows, columns and dimensions. The sheet's
// settings and views are in XLSReadIISheetViews.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/CodePage.h"
#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/BIFFContinueReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/RowColumnRecords.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/biff/XLSReadIIShared.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// An error code of a cell; codes the format does not know read as #N/A
// where the model needs a known error.
TXc12CellError KnownError(uint8_t ACode) {
  const TXc12CellError error = ErrorCodeToCellError(ACode);
  return error == errUnknown ? errNA : error;
}

}  // namespace

// ---- Dispatch of sheet records ----------------------------------------------------------------

void TXLSReadII::HandleSheetRecord() {
  switch (Header.RecID) {
    case kRecBLANK2: case kRecINTEGER: case kRecNUMBER2: case kRecLABEL2: case kRecBOOLERR2: DoBIFF2Cell(); break;
    case kRecBLANK: case kRecNUMBER: case kRecLABEL: case kRecBOOLERR: case kRecRK_OLD: case kRecRK: DoCell(); break;
    case kRecLABELSST: DoLABELSST(); break;
    case kRecRSTRING: DoRSTRING(); break;
    case kRecMULRK: DoMULRK(); break;
    case kRecMULBLANK: DoMULBLANK(); break;
    case kRecFORMULA: case kRecFORMULA3: case kRecFORMULA4: DoFORMULA(); break;
    case kRecTABLE2: case kRecTABLE: DoTABLE(); break;
    case kRecROW2: case kRecROW: DoROW(); break;
    case kRecCOLINFO: DoCOLINFO(); break;
    case kRecCOLWIDTH: DoCOLWIDTH(); break;
    case kRecDIMENSIONS2: case kRecDIMENSIONS: DoDIMENSIONS(); break;
    case kRecDEFAULTROWHEIGHT: case kRecDEFCOLWIDTH: case kRecGUTS: case kRecWSBOOL: case kRecPRINTHEADERS:
    case kRecPRINTGRIDLINES: case kRecGRIDSET: case kRecHCENTER: case kRecVCENTER:
      DoSheetValue(Header.RecID);
      break;
    case kRecSETUP: DoSETUP(); break;
    case kRecLEFTMARGIN: case kRecRIGHTMARGIN: case kRecTOPMARGIN: case kRecBOTTOMMARGIN: DoMargin(); break;
    case kRecHEADER: case kRecFOOTER: DoHEADERFOOTER(); break;
    case kRecVERTICALPAGEBREAKS: case kRecHORIZONTALPAGEBREAKS: DoPageBreaks(); break;
    case kRecWINDOW2: DoWINDOW2(); break;
    case kRecPANE: DoPANE(); break;
    case kRecSELECTION: DoSELECTION(); break;
    case kRecSHEETEXT: DoSHEETEXT(); break;
    case kRecFEATHEADR: DoFEATHEADR(); break;
    case kRecMERGEDCELLS: DoMERGEDCELLS(); break;
    case kRecHLINK: DoHLINK(); break;
    case kRecCONDFMT: DoCONDFMT(); break;
    case kRecDVAL: DoDVAL(); break;
    case kRecFILTERMODE: case kRecAUTOFILTERINFO: DoAutofilter(); break;
    case kRecOBJ: DoOBJ(); break;
    default:
      // A rule without a handler (none should be left): keep the record.
      InsertRecord = true;
      break;
  }
}

// ---- Cells ------------------------------------------------------------------------------------

bool TXLSReadII::RequireSheet() {
  if (FInSheet && FCurrXc12Sheet) return true;
  // A cell outside a sheet has nowhere to go: it is kept as it came.
  InsertRecord = true;
  return false;
}

int32_t TXLSReadII::CellXF(uint32_t AXF) const {
  // The model's own default XF comes first; an XF the file does not have
  // falls back to the default.
  const int64_t xf = int64_t{AXF} + 1;
  return xf < FManager->StyleSheet().XFs().Count() ? static_cast<int32_t>(xf) : 0;
}

int32_t TXLSReadII::BIFF2XF(std::span<const uint8_t> AAttr) {
  // BIFF2 cells carry their XF in the first attribute byte when the file
  // has XF records; 63 means the XF of the last IXFE record.
  if (AAttr.size() < 3) return 0;
  if (FFileXFCount == 0) return BIFF2AttrXF(AAttr);
  const uint32_t xf = AAttr[0] & 0x3F;
  return CellXF(xf == 0x3F ? static_cast<uint32_t>(FIXFE) : xf);
}

TXLSEventCell& TXLSReadII::EventCell(int32_t ACol, int32_t ARow) {
  TXLSEventCell& cell = FManager->EventCell();
  cell.Clear();
  cell.SetSheetIndex(FCurrSheet);
  if (const TSheet* sheet = CurrSheet()) cell.SetSheetName(sheet->Name());
  cell.SetCol(ACol);
  cell.SetRow(ARow);
  return cell;
}

void TXLSReadII::CellBlank(int32_t ACol, int32_t ARow, int32_t AXF) {
  FCurrXc12Sheet->Cells().StoreBlank(ACol, ARow, AXF);
}

void TXLSReadII::CellFloat(int32_t ACol, int32_t ARow, int32_t AXF, double AValue) {
  if (FManager->DirectRead()) {
    EventCell(ACol, ARow).SetAsFloat(AValue);
    FManager->FireReadCellEvent();
    return;
  }
  FCurrXc12Sheet->Cells().StoreFloat(ACol, ARow, AXF, AValue);
}

void TXLSReadII::CellRK(int32_t ACol, int32_t ARow, int32_t AXF, uint32_t ARK) {
  // An integer of hundredths, the usual RK of a decimal number, is stored
  // as one without working out its form.
  if ((ARK & 3) == 3 && !FManager->DirectRead()) {
    FCurrXc12Sheet->Cells().StoreCents(ACol, ARow, AXF, static_cast<int32_t>(ARK) >> 2);
    return;
  }
  CellFloat(ACol, ARow, AXF, DecodeRK(ARK));
}

void TXLSReadII::CellString(int32_t ACol, int32_t ARow, int32_t AXF, const std::u16string& AValue) {
  if (FManager->DirectRead()) {
    EventCell(ACol, ARow).SetAsString(AValue);
    FManager->FireReadCellEvent();
    return;
  }
  FCurrXc12Sheet->Cells().StoreString(ACol, ARow, AXF, AValue);
}

void TXLSReadII::CellBoolErr(int32_t ACol, int32_t ARow, int32_t AXF, uint8_t AValue, bool AIsError) {
  if (FManager->DirectRead()) {
    TXLSEventCell& cell = EventCell(ACol, ARow);
    if (AIsError)
      cell.SetAsError(ErrorCodeToCellError(AValue));
    else
      cell.SetAsBoolean(AValue != 0);
    FManager->FireReadCellEvent();
    return;
  }
  if (AIsError)
    FCurrXc12Sheet->Cells().StoreError(ACol, ARow, AXF, ErrorCodeToCellError(AValue));
  else
    FCurrXc12Sheet->Cells().StoreBoolean(ACol, ARow, AXF, AValue != 0);
}

void TXLSReadII::DoBIFF2Cell() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  const int32_t row = R.Word(), col = R.Word();
  const int32_t xf = BIFF2XF(R.Take(3));
  switch (Header.RecID) {
    case kRecBLANK2: CellBlank(col, row, xf); break;
    case kRecINTEGER: CellFloat(col, row, xf, R.Word()); break;
    case kRecNUMBER2: CellFloat(col, row, xf, R.Double()); break;
    case kRecLABEL2: CellString(col, row, xf, ReadString(R, 1)); break;
    case kRecBOOLERR2: {
      const uint8_t value = R.Byte();
      CellBoolErr(col, row, xf, value, R.Byte() != 0);
      break;
    }
    default: break;
  }
}

void TXLSReadII::DoCell() {
  if (!RequireSheet()) return;
  // The cell records are most of a workbook: the fixed layouts are read
  // straight from the body once its length is checked.
  const uint8_t* p = FBody;
  const uint16_t id = Header.RecID;
  const size_t need = id == kRecNUMBER ? 14 : id == kRecBLANK ? 6 : id == kRecBOOLERR || id == kRecLABEL ? 8 : 10;
  if (Header.Length < need) throw EBIFFDataError("Cell record too short");
  const int32_t row = LoadLE16(p), col = LoadLE16(p + 2);
  const int32_t xf = CellXF(LoadLE16(p + 4));
  switch (id) {
    case kRecBLANK: CellBlank(col, row, xf); break;
    case kRecNUMBER: {
      CellFloat(col, row, xf, LoadLEDouble(p + 6));
      break;
    }
    case kRecLABEL: {
      TBIFFByteReader R(Body());
      R.Skip(6);
      CellString(col, row, xf, ReadString(R, 2));
      break;
    }
    case kRecBOOLERR: CellBoolErr(col, row, xf, p[6], p[7] != 0); break;
    default: CellRK(col, row, xf, LoadLE32(p + 6)); break;
  }
}

void TXLSReadII::DoLABELSST() {
  if (!RequireSheet()) return;
  if (Header.Length < 10) throw EBIFFDataError("LABELSST record too short");
  const uint8_t* p = FBody;
  const int32_t row = LoadLE16(p), col = LoadLE16(p + 2);
  const int32_t xf = CellXF(LoadLE16(p + 4));
  const uint32_t index = LoadLE32(p + 6);
  TXc12DataSST& sst = FManager->SST();
  if (index >= static_cast<uint32_t>(sst.TotalCount()) || !sst.Items(static_cast<int32_t>(index)))
    throw EXLSException(FormatText("LABELSST index %u is not in the shared strings (%d)", index, sst.TotalCount()));
  if (FManager->DirectRead()) {
    EventCell(col, row).SetAsString(sst.ItemText(static_cast<int32_t>(index)));
    FManager->FireReadCellEvent();
    return;
  }
  FCurrXc12Sheet->Cells().StoreString(col, row, xf, static_cast<int32_t>(index));
}

void TXLSReadII::DoRSTRING() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  const int32_t row = R.Word(), col = R.Word();
  const int32_t xf = CellXF(R.Word());
  std::u16string text;
  if (FBIFF < 8 && R.Remaining() >= 2) {
    // The runs end the record, so the text's byte length follows from it
    // even where the count is one of characters of a code page that is not
    // known to be a double-byte one.
    const size_t count = R.Word();
    const std::span<const uint8_t> rest = R.Rest();
    size_t bytes = std::min(count, rest.size());
    for (size_t n = count; n < rest.size(); ++n)
      if (n + 1 + 2 * size_t{rest[n]} == rest.size()) {
        bytes = n;
        break;
      }
    text = Text8(R.Take(bytes));
  } else {
    text = ReadString(R, 2);
  }
  const uint32_t count = FBIFF >= 8 ? R.Word() : R.Byte();
  TXc12DynFontRunArray runs;
  for (uint32_t i = 0; i < count; ++i) {
    TXc12FontRun run;
    run.Index = FBIFF >= 8 ? R.Word() : R.Byte();
    run.Font = FileFont(FBIFF >= 8 ? R.Word() : R.Byte());
    runs.push_back(run);
  }
  if (FManager->DirectRead() || runs.empty()) {
    CellString(col, row, xf, text);
    return;
  }
  FCurrXc12Sheet->Cells().StoreString(col, row, xf, FManager->SST().AddFormattedString(text, runs));
}

void TXLSReadII::DoMULRK() {
  if (!RequireSheet()) return;
  if (Header.Length < 4) throw EBIFFDataError("MULRK record too short");
  const uint8_t* p = FBody;
  const int32_t row = LoadLE16(p), col = LoadLE16(p + 2);
  const size_t count = Header.Length >= 6 ? (Header.Length - 6) / 6 : 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* cell = p + 4 + 6 * i;
    CellRK(col + static_cast<int32_t>(i), row, CellXF(LoadLE16(cell)), LoadLE32(cell + 2));
  }
}

void TXLSReadII::DoMULBLANK() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  const int32_t row = R.Word(), col = R.Word();
  const size_t count = Header.Length >= 6 ? (Header.Length - 6) / 2 : 0;
  for (size_t i = 0; i < count; ++i) CellBlank(col + static_cast<int32_t>(i), row, CellXF(R.Word()));
}

// ---- Formulas ---------------------------------------------------------------------------------

bool TXLSReadII::ReadStringResult(std::u16string& AText) {
  const uint16_t next = NextRecId();
  if (next != kRecSTRING && next != kRecSTRING2) return false;
  TBIFFRecordPieces pieces;
  TBIFFHeader h;
  FXLSStream->ReadHeader(h);
  ReadPiece(h.Length, pieces);
  if (FBIFF >= 8) {
    // A long result goes on in CONTINUE records, each after an option byte.
    ReadContinues(pieces);
    TBIFFContinueReader R(pieces.Spans, "STRING record cut short");
    uint32_t left = R.Word();
    bool wide = R.Byte() & 1;
    AText.clear();
    AText.reserve(left);
    while (left > 0) {
      if (R.PieceLeft() == 0 || (wide && R.PieceLeft() == 1)) {
        // The text goes on in the next record, after an option byte.
        if (R.PieceLeft() == 1) R.Byte();
        R.NextPiece();
        wide = R.Byte() & 1;
        continue;
      }
      AText.push_back(wide ? static_cast<char16_t>(R.Word()) : static_cast<char16_t>(R.Byte()));
      --left;
    }
    return true;
  }
  TBIFFByteReader R(pieces.Spans[0]);
  const uint32_t count = h.RecID == kRecSTRING2 ? R.Byte() : R.Word();
  AText = Text8(R.Take(count));
  return true;
}

// A BIFF8 FORMULA record, with what the records after it make of it.
struct TXLSReadII::TFormulaCell {
  int32_t Row = 0, Col = 0, XF = 0;
  std::span<const uint8_t> Result;  // the cached result's 8 bytes
  uint16_t Options = 0;
  std::span<const uint8_t> Tokens;
  std::span<const uint8_t> Extra;  // what follows the tokens
  std::vector<uint8_t> Owned;      // tokens of a shared or array formula
  std::vector<uint8_t> OwnedExtra;
  TXLSCellFormulaType Type = xcftNormal;
  TCellPos Parent{0, 0};  // the first cell of the array or table of a child
  TXLSFormulaArea Target;
  bool HasTarget = false;  // an array formula's first cell
  uint8_t ArrayOptions = 0;
  std::vector<uint8_t> Table;  // the TABLE record that came along
};

// The value a formula record cached.
struct TXLSReadII::TFormulaResult {
  TXLSCellType Type = xctFloatFormula;
  std::u16string Text;
  double Number = 0;
  uint8_t Byte = 0;  // a Boolean or an error code

  // Puts the value on an event cell or a formula helper, whose setters
  // share their names; AError: the error as that target takes it.
  template <class TTarget>
  void PutOn(TTarget& ATarget, TXc12CellError AError) const {
    switch (Type) {
      case xctStringFormula: ATarget.SetAsString(Text); break;
      case xctBooleanFormula: ATarget.SetAsBoolean(Byte != 0); break;
      case xctErrorFormula: ATarget.SetAsError(AError); break;
      default: ATarget.SetAsFloat(Number); break;
    }
  }
};

TXLSReadII::TFormulaResult TXLSReadII::ReadFormulaResult(std::span<const uint8_t> AResult) {
  TFormulaResult result;
  if (!(AResult[6] == 0xFF && AResult[7] == 0xFF && AResult[0] < 4)) {
    result.Number = LoadLEDouble(AResult.data());
    return result;
  }
  switch (AResult[0]) {
    case 0:
      // A text result without its STRING record keeps an empty text.
      result.Type = xctStringFormula;
      ReadStringResult(result.Text);
      break;
    case 1: result.Type = xctBooleanFormula; result.Byte = AResult[2]; break;
    case 2: result.Type = xctErrorFormula; result.Byte = AResult[2]; break;
    default: result.Type = xctStringFormula; break;
  }
  return result;
}

void TXLSReadII::TakeFormulaFollowers(std::vector<uint8_t>& ATable) {
  TBIFFHeader h;
  std::vector<uint8_t> next;
  for (;;) {
    const uint16_t id = NextRecId();
    if (id == kRecSHRFMLA || id == kRecSHRFMLA_OLD) {
      ReadNextRecord(h, next);
      TBIFFByteReader S(next);
      TSharedFormula shared;
      shared.Row1 = S.Word();
      shared.Row2 = S.Word();
      shared.Col1 = S.Byte();
      shared.Col2 = S.Byte();
      S.Skip(2);
      const uint16_t len = S.Word();
      const std::span<const uint8_t> toks = S.Take(len);
      shared.Formula.assign(toks.begin(), toks.end());
      shared.ExtraData.assign(S.Rest().begin(), S.Rest().end());
      FSharedFormulas.push_back(std::move(shared));
    } else if (id == kRecARRAY) {
      ReadNextRecord(h, next);
      if (next.size() >= 14) FArrays[{LoadLE16(&next[0]), next[4]}] = next;  // by its first cell
    } else if (id == kRecTABLE) {
      ReadNextRecord(h, ATable);
    } else {
      return;
    }
  }
}

bool TXLSReadII::ResolveArrayCell(TFormulaCell& ACell, int32_t ABaseRow, int32_t ABaseCol) {
  // The cells of an array formula follow its first cell row by row, mixed
  // with the other cells of those rows: every array of the sheet is kept.
  const auto array = FArrays.find({ABaseRow, ABaseCol});
  if (array == FArrays.end()) return false;
  TBIFFByteReader A(array->second);
  const int32_t r1 = A.Word(), r2 = A.Word(), c1 = A.Byte(), c2 = A.Byte();
  const uint16_t aoptions = A.Word();
  A.Skip(4);
  const uint16_t len = A.Word();
  const int32_t row = ACell.Row, col = ACell.Col;
  if (row < r1 || row > r2 || col < c1 || col > c2) return false;
  if (row == r1 && col == c1) {
    ACell.Type = xcftArray;
    const std::span<const uint8_t> toks = A.Take(len);
    ACell.Owned.assign(toks.begin(), toks.end());
    ACell.OwnedExtra.assign(A.Rest().begin(), A.Rest().end());
    ACell.Target = {static_cast<uint16_t>(c1), r1, static_cast<uint16_t>(c2), r2};
    ACell.HasTarget = true;
    ACell.ArrayOptions = aoptions & 1;
  } else {
    ACell.Type = xcftArrayChild97;
    ACell.Parent = {c1, r1};
  }
  return true;
}

void TXLSReadII::ResolveSharedCell(TFormulaCell& ACell, int32_t ABaseRow, int32_t ABaseCol) {
  for (const TSharedFormula& shared : FSharedFormulas) {
    if (ABaseRow >= shared.Row1 && ABaseRow <= shared.Row2 && ABaseCol >= shared.Col1 && ABaseCol <= shared.Col2) {
      ACell.Owned = shared.Formula;
      ACell.OwnedExtra = shared.ExtraData;
      ConvertSharedFormula(true, ACell.Owned, ACell.Row, ACell.Col);
      return;
    }
  }
  if (ACell.Options & 0x0008)
    throw EXLSException(FormatText("Fixup error in shared formula at C=%d,R=%d (%s)", ACell.Col, ACell.Row,
                                   U8(CellToA1Text(ACell.Col, ACell.Row)).c_str()));
}

void TXLSReadII::ResolveTableCell(TFormulaCell& ACell, int32_t ABaseRow, int32_t ABaseCol) {
  const int32_t row = ACell.Row, col = ACell.Col;
  if (ACell.Table.size() >= 16 && ABaseRow == row && ABaseCol == col) {
    TBIFFByteReader T(ACell.Table);
    const int32_t r1 = T.Word(), r2 = T.Word(), c1 = T.Byte(), c2 = T.Byte();
    if (r1 == row && c1 == col && r2 >= r1 && c2 >= c1) {
      ACell.Type = xcftDataTable;
      FDataTables[{row, col}] = {static_cast<uint16_t>(c1), r1, static_cast<uint16_t>(c2), r2};
    }
  } else if (const auto body = FDataTables.find({ABaseRow, ABaseCol}); body != FDataTables.end()) {
    const TXLSFormulaArea& a = body->second;
    if (row >= a.Row1 && row <= a.Row2 && col >= a.Col1 && col <= a.Col2) {
      ACell.Type = xcftDataTableChild;
      ACell.Parent = {ABaseCol, ABaseRow};
    }
  }
}

void TXLSReadII::SetFormulaTokens(TXLSFormulaHelper& AHelper, std::span<const uint8_t> ATokens,
                                  std::span<const uint8_t> AExtra) {
  // Array constants (and the area lists of memory tokens) follow the tokens.
  int32_t extraSize = 0;
  try {
    extraSize = AExtra.empty() ? 0 : BIFFExtraDataSize(ATokens, AExtra);
  } catch (const EBIFFFormulaError&) {
    extraSize = static_cast<int32_t>(AExtra.size());
  }
  if (extraSize > 0) {
    std::vector<uint8_t> all(ATokens.begin(), ATokens.end());
    all.insert(all.end(), AExtra.begin(), AExtra.begin() + extraSize);
    AHelper.AllocPtgsArrayConsts97(all.data(), static_cast<int32_t>(ATokens.size()), extraSize);
  } else {
    AHelper.AllocPtgs97(ATokens.data(), static_cast<int32_t>(ATokens.size()));
  }
}

void TXLSReadII::SetFormulaTable(TXLSFormulaHelper& AHelper, const TFormulaCell& ACell) {
  // A data table stays with its formula cell.
  TBIFFByteReader T(ACell.Table);
  const int32_t r1 = T.Word(), r2 = T.Word(), c1 = T.Byte(), c2 = T.Byte();
  const uint16_t flags = T.Word();
  const int32_t inRow1 = T.Word(), inCol1 = T.Word(), inRow2 = T.Word(), inCol2 = T.Word();
  AHelper.SetIsTABLE(true);
  AHelper.SetTableOptions(TableFlagsToOptions(flags));
  FXLS->Originals().CaptureTable(FCurrSheet, ACell.Row, ACell.Col, ACell.Table);
  if (ValidCell(inCol1, inRow1)) AHelper.SetR1(inCol1, inRow1);
  // The second input cell's fields mean something only in a table of two
  // inputs.
  if ((flags & 0x08) && ValidCell(inCol2, inRow2)) AHelper.SetR2(inCol2, inRow2);
  if (!ACell.HasTarget) {
    AHelper.SetTargetRef(c1, r1, c2, r2);
    AHelper.SetHasApply(true);
  }
}

void TXLSReadII::StoreFormulaCell(const TFormulaCell& ACell, const TFormulaResult& AResult) {
  const int32_t row = ACell.Row, col = ACell.Col, xf = ACell.XF;
  const bool own = ACell.Owned.empty() && ACell.Type == xcftNormal;
  const std::span<const uint8_t> storeTokens = own ? ACell.Tokens : std::span<const uint8_t>(ACell.Owned);
  const std::span<const uint8_t> storeExtra = own ? ACell.Extra : std::span<const uint8_t>(ACell.OwnedExtra);
  TXLSCellMMU& cells = FCurrXc12Sheet->Cells();
  const bool child = ACell.Type == xcftArrayChild97 || ACell.Type == xcftDataTableChild;
  if (storeTokens.empty() && !child && ACell.Type != xcftDataTable) {
    // A formula without tokens is no formula: its value is kept.
    switch (AResult.Type) {
      case xctStringFormula: cells.StoreString(col, row, xf, AResult.Text); break;
      case xctBooleanFormula: cells.StoreBoolean(col, row, xf, AResult.Byte != 0); break;
      case xctErrorFormula: cells.StoreError(col, row, xf, ErrorCodeToCellError(AResult.Byte)); break;
      default: cells.StoreFloat(col, row, xf, AResult.Number); break;
    }
    return;
  }
  TXLSFormulaHelper& helper = cells.FormulaHelper();
  helper.Clear();
  helper.SetCol(col);
  helper.SetRow(row);
  helper.SetStyle(xf);
  helper.SetFormulaType(ACell.Type);
  if (child) {
    helper.SetParentCol(ACell.Parent.Col);
    helper.SetParentRow(ACell.Parent.Row);
  } else if (ACell.Type != xcftDataTable) {
    SetFormulaTokens(helper, storeTokens, storeExtra);
  }
  if (ACell.HasTarget) {
    helper.SetTargetRef(ACell.Target.Col1, ACell.Target.Row1, ACell.Target.Col2, ACell.Target.Row2);
    helper.SetHasApply(true);
    if (ACell.ArrayOptions) helper.SetOptions(static_cast<uint8_t>(helper.Options() + 1));
  }
  if (ACell.Table.size() >= 16) SetFormulaTable(helper, ACell);
  AResult.PutOn(helper, KnownError(AResult.Byte));
  cells.StoreFormula();
}

void TXLSReadII::DoFORMULA() {
  if (!RequireSheet()) return;
  if (FBIFF < 8) {
    DoFORMULAValue();
    return;
  }
  TBIFFByteReader R(Body());
  TFormulaCell cell;
  cell.Row = R.Word();
  cell.Col = R.Word();
  cell.XF = CellXF(R.Word());
  cell.Result = R.Take(8);
  cell.Options = R.Word();
  R.Skip(4);
  const uint16_t size = R.Word();
  cell.Tokens = R.Take(size);
  cell.Extra = R.Rest();

  // The records a formula brings along come right after it.
  TakeFormulaFollowers(cell.Table);
  if (size >= 5 && cell.Tokens[0] == 0x01) {
    // ptgExp: the formula of a shared or array range, named by its base cell.
    const int32_t baseRow = LoadLE16(&cell.Tokens[1]);
    const int32_t baseCol = LoadLE16(&cell.Tokens[3]);
    if (!ResolveArrayCell(cell, baseRow, baseCol)) ResolveSharedCell(cell, baseRow, baseCol);
  }
  if (size >= 5 && cell.Tokens[0] == 0x02) {
    // ptgTbl: a cell of a data table, named by the table's first cell, which
    // brings the TABLE record along.
    ResolveTableCell(cell, LoadLE16(&cell.Tokens[1]), LoadLE16(&cell.Tokens[3]));
  }

  const TFormulaResult result = ReadFormulaResult(cell.Result);
  if (FManager->DirectRead()) {
    result.PutOn(EventCell(cell.Col, cell.Row), ErrorCodeToCellError(result.Byte));
    FManager->FireReadCellEvent();
    return;
  }
  StoreFormulaCell(cell, result);
}

void TXLSReadII::DoFORMULAValue() {
  // Files before BIFF8: the formula's tokens are not those of BIFF8, so the
  // cell keeps the value the formula cached.
  TBIFFByteReader R(Body());
  const int32_t row = R.Word(), col = R.Word();
  const int32_t xf = Header.RecID == kRecFORMULA && FBIFF < 3 ? BIFF2XF(R.Take(3)) : CellXF(R.Word());
  const std::span<const uint8_t> result = R.Take(8);
  // Records that belong to the formula (shared and array ranges, data tables).
  TBIFFHeader h;
  std::vector<uint8_t> skipped;
  for (uint16_t id = NextRecId(); id == kRecSHRFMLA || id == kRecSHRFMLA_OLD || id == kRecARRAY || id == kRecARRAY2 ||
                                  id == kRecTABLE || id == kRecTABLE2 || id == kRecTABLE2_TWOINPUT;
       id = NextRecId())
    ReadNextRecord(h, skipped);
  const TFormulaResult value = ReadFormulaResult(result);
  switch (value.Type) {
    case xctStringFormula: CellString(col, row, xf, value.Text); break;
    case xctBooleanFormula: CellBoolErr(col, row, xf, value.Byte, false); break;
    case xctErrorFormula: CellBoolErr(col, row, xf, value.Byte, true); break;
    default: CellFloat(col, row, xf, value.Number); break;
  }
}

void TXLSReadII::DoTABLE() {
  // A data table that does not follow its formula cell has no cell to stay
  // with: it is kept as it came.
  InsertRecord = true;
}

// ---- Rows and columns -------------------------------------------------------------------------

void TXLSReadII::DoROW() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  int32_t row = 0;
  uint16_t height = 0;
  int32_t xf = 0;
  uint16_t flags = 0;
  if (Header.RecID == kRecROW2) {
    row = R.Word();
    R.Skip(4);
    height = R.Word();
    // BIFF2: a flag byte at 10 says whether the row has a format.
    R.Skip(2);
    const uint8_t hasXF = R.Byte();
    if (hasXF & 1) {
      if (Header.Length >= 18) {
        R.Seek(16);
        xf = FFileXFCount > 0 ? CellXF(R.Word()) : 0;
      } else if (Header.Length >= 16) {
        R.Seek(13);
        xf = BIFF2XF(R.Take(3));
      }
    }
  } else {
    TRecROW rec;
    rec.Read(R);
    row = rec.Row;
    height = rec.Height;
    flags = rec.Flags;
    if (flags & 0x80) xf = CellXF(rec.XF & 0x0FFF);
  }
  TXLSMMURowHeader* header = FCurrXc12Sheet->Cells().AddRow(row, xf);
  // Bit 15 is a flag in the versions before BIFF8, never part of the height.
  header->SetHeight(height & 0x7FFF);
  header->SetOutlineLevel(flags & 7);
  TXLSRowOptions options;
  if (flags & 0x10) options.Include(xroCollapsed);
  if (flags & 0x20) options.Include(xroHidden);
  if (flags & 0x40) options.Include(xroCustomHeight);
  header->SetRowOptions(options);
}

void TXLSReadII::AddColumns(int32_t ACol1, int32_t ACol2, int32_t AXF, double AWidth, uint16_t AOptions) {
  if (!FCurrXc12Sheet) return;
  ACol2 = std::min(ACol2, 255);
  if (ACol1 > ACol2) return;
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  TXc12XF* style = styles.XFs().Items(AXF);
  styles.XFEditor().UseStyle(style);
  TXc12Column* column = FCurrXc12Sheet->Columns().Add(style);
  column->SetMin(ACol1);
  column->SetMax(ACol2);
  column->SetWidth(AWidth);
  column->SetOutlineLevel((AOptions >> 8) & 7);
  TXc12ColumnOptions options;
  if (AOptions & 0x0001) options.Include(xcoHidden);
  if (AOptions & 0x0002) options.Include(xcoCustomWidth);
  if (AOptions & 0x1000) options.Include(xcoCollapsed);
  column->SetOptions(options);
}

void TXLSReadII::DoCOLINFO() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  TRecCOLINFO rec;
  rec.Read(R);
  // Widths are kept in the unit the writer multiplies by 255 again.
  AddColumns(rec.First, rec.Last, CellXF(rec.XF), rec.Width / 255.0, rec.Options);
}

void TXLSReadII::DoCOLWIDTH() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  const int32_t first = R.Byte(), last = R.Byte();
  AddColumns(first, last, 0, R.Word() / 255.0, 0);
}

void TXLSReadII::DoDIMENSIONS() {
  if (!FCurrXc12Sheet || !FInSheet) return;
  const std::span<const uint8_t> body = Body();
  TBIFFByteReader R(body);
  TRecDIMENSIONS8 rec;
  const bool biff8 = FBIFF >= 8 && body.size() >= TRecDIMENSIONS8::kSize;
  if (biff8)
    rec.Read(R);
  else
    rec.ReadWords(R);
  const uint32_t firstRow = static_cast<uint32_t>(rec.FirstRow), lastRow = static_cast<uint32_t>(rec.LastRow);
  TXLSCellArea area;
  area.Col1 = rec.FirstCol;
  area.Row1 = static_cast<int32_t>(std::min<uint32_t>(firstRow, 0xFFFFF));
  area.Col2 = rec.LastCol > 0 ? rec.LastCol - 1 : -1;
  area.Row2 = lastRow > 0 ? static_cast<int32_t>(std::min<uint32_t>(lastRow, 0x100000)) - 1 : -1;
  FCurrXc12Sheet->SetDimension(area);
  if (biff8) {
    MergeDefault(kRecDIMENSIONS, body);
  } else {
    // Kept in the BIFF8 layout.
    TBIFFRecordBuffer kept;
    rec.Put(kept);
    MergeDefault(kRecDIMENSIONS, kept.Span());
  }
}

}  // namespace xls
