// The sheet half of TXLSReadII: cell records of every version, formulas
// with their cached results (shared, array and data-table formulas), rows,
// columns, dimensions, page setup, views, panes, selections, protection,
// merged cells, hyperlinks and the records other objects of the sheet read
// (conditional formats, validations, autofilter).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFCodecs.h"
#include "workbook/biff/BIFFContinueReader.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// Class ids of the monikers of a hyperlink.
constexpr uint8_t kURLMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::u16string FormatText(const char* AFormat, auto... AArgs) {
  char text[200];
  std::snprintf(text, sizeof text, AFormat, AArgs...);
  return U16(text);
}

// An error code of a cell; codes the format does not know read as #N/A
// where the model needs a known error.
TXc12CellError KnownError(uint8_t ACode) {
  const TXc12CellError error = ErrorCodeToCellError(ACode);
  return error == errUnknown ? errNA : error;
}

// Counted UTF-16 text of a hyperlink: a 32-bit character count (the
// closing zero included), then the characters; the text ends at the first
// zero.
std::u16string CountedText(TBIFFByteReader& R) {
  const uint32_t count = R.LongWord();
  if (count > R.Remaining() / 2) throw EBIFFDataError("Hyperlink text longer than its record");
  std::u16string text;
  const std::span<const uint8_t> bytes = R.Take(2 * size_t{count});
  for (uint32_t i = 0; i < count; ++i) {
    const char16_t c = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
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

namespace {

uint16_t Get16(const uint8_t* AData) { return static_cast<uint16_t>(AData[0] | (AData[1] << 8)); }
uint32_t Get32(const uint8_t* AData) {
  uint32_t v;
  std::memcpy(&v, AData, 4);
  return v;
}

}  // namespace

void TXLSReadII::DoCell() {
  if (!RequireSheet()) return;
  // The cell records are most of a workbook: the fixed layouts are read
  // straight from the body once its length is checked.
  const uint8_t* p = PBuf.data();
  const uint16_t id = Header.RecID;
  const size_t need = id == kRecNUMBER ? 14 : id == kRecBLANK ? 6 : id == kRecBOOLERR || id == kRecLABEL ? 8 : 10;
  if (Header.Length < need) throw EBIFFDataError("Cell record too short");
  const int32_t row = Get16(p), col = Get16(p + 2);
  const int32_t xf = CellXF(Get16(p + 4));
  switch (id) {
    case kRecBLANK: CellBlank(col, row, xf); break;
    case kRecNUMBER: {
      double value;
      std::memcpy(&value, p + 6, 8);
      CellFloat(col, row, xf, value);
      break;
    }
    case kRecLABEL: {
      TBIFFByteReader R(Body());
      R.Skip(6);
      CellString(col, row, xf, ReadString(R, 2));
      break;
    }
    case kRecBOOLERR: CellBoolErr(col, row, xf, p[6], p[7] != 0); break;
    default: CellFloat(col, row, xf, DecodeRK(Get32(p + 6))); break;
  }
}

void TXLSReadII::DoLABELSST() {
  if (!RequireSheet()) return;
  if (Header.Length < 10) throw EBIFFDataError("LABELSST record too short");
  const uint8_t* p = PBuf.data();
  const int32_t row = Get16(p), col = Get16(p + 2);
  const int32_t xf = CellXF(Get16(p + 4));
  const uint32_t index = Get32(p + 6);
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
  const uint8_t* p = PBuf.data();
  const int32_t row = Get16(p), col = Get16(p + 2);
  const size_t count = Header.Length >= 6 ? (Header.Length - 6) / 6 : 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* cell = p + 4 + 6 * i;
    CellFloat(col + static_cast<int32_t>(i), row, CellXF(Get16(cell)), DecodeRK(Get32(cell + 2)));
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
  std::vector<std::vector<uint8_t>> pieces(1);
  TBIFFHeader h;
  ReadNextRecord(h, pieces[0]);
  if (FBIFF >= 8) {
    // A long result goes on in CONTINUE records, each after an option byte.
    ReadContinues(pieces);
    TBIFFContinueReader R(pieces, "STRING record cut short");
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
  TBIFFByteReader R(pieces[0]);
  const uint32_t count = h.RecID == kRecSTRING2 ? R.Byte() : R.Word();
  AText = Text8(R.Take(count));
  return true;
}

void TXLSReadII::DoFORMULA() {
  if (!RequireSheet()) return;
  if (FBIFF < 8) {
    DoFORMULAValue();
    return;
  }
  TBIFFByteReader R(Body());
  const int32_t row = R.Word(), col = R.Word();
  const int32_t xf = CellXF(R.Word());
  const std::span<const uint8_t> result = R.Take(8);
  const uint16_t options = R.Word();
  R.Skip(4);
  const uint16_t size = R.Word();
  std::span<const uint8_t> tokens = R.Take(size);
  std::span<const uint8_t> extra = R.Rest();
  std::vector<uint8_t> owned;  // tokens of a shared or array formula
  std::vector<uint8_t> ownedExtra;
  TXLSCellFormulaType type = xcftNormal;
  TCellPos parent{0, 0};
  TXLSFormulaArea target;
  bool hasTarget = false;
  uint8_t arrayOptions = 0;
  std::vector<uint8_t> table;
  TBIFFHeader h;
  std::vector<uint8_t> next;

  // The records a formula brings along come right after it.
  auto takeFollowing = [&] {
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
        if (next.size() >= 14) FArrays[{next[0] | (next[1] << 8), next[4]}] = next;  // by its first cell
      } else if (id == kRecTABLE) {
        ReadNextRecord(h, table);
      } else {
        return;
      }
    }
  };

  takeFollowing();
  if (size >= 5 && tokens[0] == 0x01) {
    // ptgExp: the formula of a shared or array range, named by its base cell.
    const int32_t baseRow = tokens[1] | (tokens[2] << 8);
    const int32_t baseCol = tokens[3] | (tokens[4] << 8);
    bool done = false;
    // The cells of an array formula follow its first cell row by row, mixed
    // with the other cells of those rows: every array of the sheet is kept.
    const auto array = FArrays.find({baseRow, baseCol});
    if (array != FArrays.end()) {
      TBIFFByteReader A(array->second);
      const int32_t r1 = A.Word(), r2 = A.Word(), c1 = A.Byte(), c2 = A.Byte();
      const uint16_t aoptions = A.Word();
      A.Skip(4);
      const uint16_t len = A.Word();
      if (row >= r1 && row <= r2 && col >= c1 && col <= c2) {
        if (row == r1 && col == c1) {
          type = xcftArray;
          const std::span<const uint8_t> toks = A.Take(len);
          owned.assign(toks.begin(), toks.end());
          ownedExtra.assign(A.Rest().begin(), A.Rest().end());
          target = {static_cast<uint16_t>(c1), r1, static_cast<uint16_t>(c2), r2};
          hasTarget = true;
          arrayOptions = aoptions & 1;
        } else {
          type = xcftArrayChild97;
          parent = {c1, r1};
        }
        done = true;
      }
    }
    if (!done) {
      for (const TSharedFormula& shared : FSharedFormulas) {
        if (baseRow >= shared.Row1 && baseRow <= shared.Row2 && baseCol >= shared.Col1 && baseCol <= shared.Col2) {
          owned = shared.Formula;
          ownedExtra = shared.ExtraData;
          ConvertSharedFormula(true, owned, row, col);
          done = true;
          break;
        }
      }
      if (!done && (options & 0x0008))
        throw EXLSException(FormatText("Fixup error in shared formula at C=%d,R=%d (%s)", col, row,
                                       U8(CellToA1Text(col, row)).c_str()));
    }
  }

  if (size >= 5 && tokens[0] == 0x02) {
    // ptgTbl: a cell of a data table, named by the table's first cell, which
    // brings the TABLE record along.
    const int32_t baseRow = tokens[1] | (tokens[2] << 8);
    const int32_t baseCol = tokens[3] | (tokens[4] << 8);
    if (table.size() >= 16 && baseRow == row && baseCol == col) {
      TBIFFByteReader T(table);
      const int32_t r1 = T.Word(), r2 = T.Word(), c1 = T.Byte(), c2 = T.Byte();
      if (r1 == row && c1 == col && r2 >= r1 && c2 >= c1) {
        type = xcftDataTable;
        FDataTables[{row, col}] = {static_cast<uint16_t>(c1), r1, static_cast<uint16_t>(c2), r2};
      }
    } else if (const auto body = FDataTables.find({baseRow, baseCol}); body != FDataTables.end()) {
      const TXLSFormulaArea& a = body->second;
      if (row >= a.Row1 && row <= a.Row2 && col >= a.Col1 && col <= a.Col2) {
        type = xcftDataTableChild;
        parent = {baseCol, baseRow};
      }
    }
  }

  // The cached result.
  const bool special = result[6] == 0xFF && result[7] == 0xFF && result[0] < 4;
  TXLSCellType cellType = xctFloatFormula;
  std::u16string text;
  double number = 0;
  uint8_t byteValue = 0;
  if (special) {
    switch (result[0]) {
      case 0:
        // A text result without its STRING record keeps an empty text.
        cellType = xctStringFormula;
        ReadStringResult(text);
        break;
      case 1: cellType = xctBooleanFormula; byteValue = result[2]; break;
      case 2: cellType = xctErrorFormula; byteValue = result[2]; break;
      default: cellType = xctStringFormula; break;
    }
  } else {
    std::memcpy(&number, result.data(), 8);
  }

  if (FManager->DirectRead()) {
    TXLSEventCell& cell = EventCell(col, row);
    switch (cellType) {
      case xctStringFormula: cell.SetAsString(text); break;
      case xctBooleanFormula: cell.SetAsBoolean(byteValue != 0); break;
      case xctErrorFormula: cell.SetAsError(ErrorCodeToCellError(byteValue)); break;
      default: cell.SetAsFloat(number); break;
    }
    FManager->FireReadCellEvent();
    return;
  }

  const std::span<const uint8_t> storeTokens = owned.empty() && type == xcftNormal ? tokens : std::span<const uint8_t>(owned);
  const std::span<const uint8_t> storeExtra = owned.empty() && type == xcftNormal ? extra : std::span<const uint8_t>(ownedExtra);
  TXLSCellMMU& cells = FCurrXc12Sheet->Cells();
  const bool child = type == xcftArrayChild97 || type == xcftDataTableChild;
  if (storeTokens.empty() && !child && type != xcftDataTable) {
    // A formula without tokens is no formula: its value is kept.
    switch (cellType) {
      case xctStringFormula: cells.StoreString(col, row, xf, text); break;
      case xctBooleanFormula: cells.StoreBoolean(col, row, xf, byteValue != 0); break;
      case xctErrorFormula: cells.StoreError(col, row, xf, ErrorCodeToCellError(byteValue)); break;
      default: cells.StoreFloat(col, row, xf, number); break;
    }
    return;
  }
  TXLSFormulaHelper& helper = cells.FormulaHelper();
  helper.Clear();
  helper.SetCol(col);
  helper.SetRow(row);
  helper.SetStyle(xf);
  helper.SetFormulaType(type);
  if (child) {
    helper.SetParentCol(parent.Col);
    helper.SetParentRow(parent.Row);
  } else if (type != xcftDataTable) {
    // Array constants (and the area lists of memory tokens) follow the tokens.
    int32_t extraSize = 0;
    try {
      extraSize = storeExtra.empty() ? 0 : BIFFExtraDataSize(storeTokens, storeExtra);
    } catch (const EBIFFFormulaError&) {
      extraSize = static_cast<int32_t>(storeExtra.size());
    }
    if (extraSize > 0) {
      std::vector<uint8_t> all(storeTokens.begin(), storeTokens.end());
      all.insert(all.end(), storeExtra.begin(), storeExtra.begin() + extraSize);
      helper.AllocPtgsArrayConsts97(all.data(), static_cast<int32_t>(storeTokens.size()), extraSize);
    } else {
      helper.AllocPtgs97(storeTokens.data(), static_cast<int32_t>(storeTokens.size()));
    }
  }
  if (hasTarget) {
    helper.SetTargetRef(target.Col1, target.Row1, target.Col2, target.Row2);
    helper.SetHasApply(true);
    if (arrayOptions) helper.SetOptions(static_cast<uint8_t>(helper.Options() + 1));
  }
  if (table.size() >= 16) {
    // A data table stays with its formula cell.
    TBIFFByteReader T(table);
    const int32_t r1 = T.Word(), r2 = T.Word(), c1 = T.Byte(), c2 = T.Byte();
    const uint16_t flags = T.Word();
    const int32_t inRow1 = T.Word(), inCol1 = T.Word(), inRow2 = T.Word(), inCol2 = T.Word();
    helper.SetIsTABLE(true);
    helper.SetTableOptions(TableFlagsToOptions(flags));
    FXLS->Originals().CaptureTable(FCurrSheet, row, col, table);
    if (ValidCell(inCol1, inRow1)) helper.SetR1(inCol1, inRow1);
    // The second input cell's fields mean something only in a table of two
    // inputs.
    if ((flags & 0x08) && ValidCell(inCol2, inRow2)) helper.SetR2(inCol2, inRow2);
    if (!hasTarget) {
      helper.SetTargetRef(c1, r1, c2, r2);
      helper.SetHasApply(true);
    }
  }
  switch (cellType) {
    case xctStringFormula: helper.SetAsString(text); break;
    case xctBooleanFormula: helper.SetAsBoolean(byteValue != 0); break;
    case xctErrorFormula: helper.SetAsError(KnownError(byteValue)); break;
    default: helper.SetAsFloat(number); break;
  }
  cells.StoreFormula();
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
  if (result[6] == 0xFF && result[7] == 0xFF && result[0] < 4) {
    switch (result[0]) {
      case 0: {
        std::u16string text;
        ReadStringResult(text);
        CellString(col, row, xf, text);
        break;
      }
      case 1: CellBoolErr(col, row, xf, result[2], false); break;
      case 2: CellBoolErr(col, row, xf, result[2], true); break;
      default: CellString(col, row, xf, std::u16string()); break;
    }
    return;
  }
  double number;
  std::memcpy(&number, result.data(), 8);
  CellFloat(col, row, xf, number);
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
  const int32_t row = R.Word();
  R.Skip(4);
  const uint16_t height = R.Word();
  int32_t xf = 0;
  uint16_t flags = 0;
  if (Header.RecID == kRecROW2) {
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
    R.Skip(4);
    flags = R.Word();
    const uint16_t xfWord = R.Word();
    if (flags & 0x80) xf = CellXF(xfWord & 0x0FFF);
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
  const int32_t first = R.Word(), last = R.Word();
  const uint16_t width = R.Word();
  const int32_t xf = CellXF(R.Word());
  const uint16_t options = R.Remaining() >= 2 ? R.Word() : 0;
  // Widths are kept in the unit the writer multiplies by 255 again.
  AddColumns(first, last, xf, width / 255.0, options);
}

void TXLSReadII::DoCOLWIDTH() {
  if (!RequireSheet()) return;
  TBIFFByteReader R(Body());
  const int32_t first = R.Byte(), last = R.Byte();
  AddColumns(first, last, 0, R.Word() / 255.0, 0);
}

void TXLSReadII::DoDIMENSIONS() {
  if (!FCurrXc12Sheet || !FInSheet) return;
  std::vector<uint8_t> body(PBuf.begin(), PBuf.begin() + Header.Length);
  TBIFFByteReader R(body);
  uint32_t firstRow, lastRow;
  uint16_t firstCol, lastCol;
  if (FBIFF >= 8 && body.size() >= 14) {
    firstRow = R.LongWord();
    lastRow = R.LongWord();
    firstCol = R.Word();
    lastCol = R.Word();
  } else {
    firstRow = R.Word();
    lastRow = R.Word();
    firstCol = R.Word();
    lastCol = R.Word();
    // Kept in the BIFF8 layout.
    body.assign(14, 0);
    std::memcpy(body.data(), &firstRow, 4);
    std::memcpy(body.data() + 4, &lastRow, 4);
    std::memcpy(body.data() + 8, &firstCol, 2);
    std::memcpy(body.data() + 10, &lastCol, 2);
  }
  TXLSCellArea area;
  area.Col1 = firstCol;
  area.Row1 = static_cast<int32_t>(std::min<uint32_t>(firstRow, 0xFFFFF));
  area.Col2 = lastCol > 0 ? lastCol - 1 : -1;
  area.Row2 = lastRow > 0 ? static_cast<int32_t>(std::min<uint32_t>(lastRow, 0x100000)) - 1 : -1;
  FCurrXc12Sheet->SetDimension(area);
  MergeDefault(kRecDIMENSIONS, body);
}

// ---- Sheet settings ---------------------------------------------------------------------------

void TXLSReadII::DoSheetValue(uint16_t AId) {
  const std::span<const uint8_t> body = Body();
  const uint16_t word = body.size() >= 2 ? static_cast<uint16_t>(body[0] | (body[1] << 8)) : 0;
  if (FCurrXc12Sheet && FInSheet) {
    TXc12DataWorksheet& ws = *FCurrXc12Sheet;
    switch (AId) {
      case kRecDEFAULTROWHEIGHT:
        if (FBIFF >= 5 && body.size() >= 4) ws.SheetFormatPr().SetDefaultRowHeight(body[2] | (body[3] << 8));
        break;
      case kRecDEFCOLWIDTH:
        if (FBIFF >= 5) ws.SheetFormatPr().SetDefaultColWidth(word);
        break;
      case kRecWSBOOL: {
        const uint8_t b0 = word & 0xFF, b1 = word >> 8;
        ws.SheetPr().PageSetupPr().SetAutoPageBreaks(b0 & 0x01);
        ws.SheetPr().PageSetupPr().SetFitToPage(b1 & 0x01);
        ws.SheetPr().OutlinePr().SetApplyStyles((b0 & 0x20) != 0);
        ws.SheetPr().OutlinePr().SetSummaryBelow((b0 & 0x40) != 0);
        ws.SheetPr().OutlinePr().SetSummaryRight((b0 & 0x80) != 0);
        break;
      }
      case kRecPRINTHEADERS: ws.PrintOptions().SetHeadings(word == 1); break;
      case kRecPRINTGRIDLINES: ws.PrintOptions().SetGridLines(word == 1); break;
      case kRecGRIDSET: ws.PrintOptions().SetGridLinesSet(word == 1); break;
      case kRecHCENTER: ws.PrintOptions().SetHorizontalCentered(word == 1); break;
      case kRecVCENTER: ws.PrintOptions().SetVerticalCentered(word == 1); break;
      default: break;
    }
  }
  MergeDefault(AId, body);
}

void TXLSReadII::DoSETUP() {
  MergeDefault(kRecSETUP, Body());
  if (!FCurrXc12Sheet || !FInSheet) return;
  TBIFFByteReader R(Body());
  TXc12PageSetup& setup = FCurrXc12Sheet->PageSetup();
  auto word = [&](auto ASetter) {
    if (R.Remaining() >= 2) ASetter(R.Word());
  };
  word([&](uint16_t v) { setup.SetPaperSize(v); });
  word([&](uint16_t v) { setup.SetScale(v); });
  word([&](uint16_t v) { setup.SetFirstPageNumber(v); });
  word([&](uint16_t v) { setup.SetFitToWidth(v); });
  word([&](uint16_t v) { setup.SetFitToHeight(v); });
  uint16_t options = 0;
  word([&](uint16_t v) { options = v; });
  word([&](uint16_t v) { setup.SetHorizontalDpi(v); });
  word([&](uint16_t v) { setup.SetVerticalDpi(v); });
  if (R.Remaining() >= 16) {
    FCurrXc12Sheet->PageMargins().SetHeader(R.Double());
    FCurrXc12Sheet->PageMargins().SetFooter(R.Double());
  }
  word([&](uint16_t v) { setup.SetCopies(v); });
  setup.SetPageOrder(options & 0x0001 ? x12poOverThenDown : x12poDownThenOver);
  setup.SetOrientation(options & 0x0002 ? x12oPortrait : x12oLandscape);
  setup.SetBlackAndWhite((options & 0x0008) != 0);
  setup.SetDraft((options & 0x0010) != 0);
  setup.SetCellComments(!(options & 0x0020) ? x12ccNone : options & 0x0200 ? x12ccAtEnd : x12ccAsDisplayed);
  setup.SetErrors(static_cast<TXc12PrintError>((options >> 10) & 3));
  if (options & 0x0004) {
    // The printer's values are not given.
    setup.SetPaperSize(9);
    setup.SetScale(100);
    setup.SetHorizontalDpi(600);
    setup.SetVerticalDpi(600);
    setup.SetCopies(1);
    setup.SetOrientation(x12oPortrait);
  }
}

void TXLSReadII::DoMargin() {
  Placeholder(kRecINT_MARGINS);
  if (!FCurrXc12Sheet || !FInSheet) return;
  TBIFFByteReader R(Body());
  const double margin = R.Double();
  TXc12PageMargins& margins = FCurrXc12Sheet->PageMargins();
  switch (Header.RecID) {
    case kRecLEFTMARGIN: margins.SetLeft(margin); break;
    case kRecRIGHTMARGIN: margins.SetRight(margin); break;
    case kRecTOPMARGIN: margins.SetTop(margin); break;
    default: margins.SetBottom(margin); break;
  }
}

void TXLSReadII::DoHEADERFOOTER() {
  Placeholder(kRecINT_HEADER);
  if (!FCurrXc12Sheet || !FInSheet || Header.Length == 0) return;
  TBIFFByteReader R(Body());
  const std::u16string text = ReadString(R, FBIFF >= 8 ? 2 : 1);
  if (Header.RecID == kRecHEADER)
    FCurrXc12Sheet->HeaderFooter().SetFirstHeader(text);
  else
    FCurrXc12Sheet->HeaderFooter().SetFirstFooter(text);
}

void TXLSReadII::DoPageBreaks() {
  Placeholder(kRecINT_PAGEBREAKES);
  if (!FCurrXc12Sheet || !FInSheet) return;
  TBIFFByteReader R(Body());
  TXc12PageBreaks& breaks = Header.RecID == kRecHORIZONTALPAGEBREAKS ? FCurrXc12Sheet->RowBreaks() : FCurrXc12Sheet->ColBreaks();
  const uint16_t count = R.Word();
  for (uint32_t i = 0; i < count; ++i) {
    TXc12Break* item = breaks.Add();
    item->SetId(R.Word());
    if (FBIFF >= 8) {
      item->SetMin(R.Word());
      item->SetMax(R.Word());
    } else {
      item->SetMin(0);
      item->SetMax(0xFFFF);
    }
  }
}

// ---- Views ------------------------------------------------------------------------------------

void TXLSReadII::DoWINDOW2() {
  if (!FCurrXc12Sheet || !FInSheet) {
    InsertRecord = FCurrAction == braDefault;
    return;
  }
  if (FWindow2Read) {
    // The sheet's view in another workbook window: this record and the
    // PANE and SELECTION records after it are kept as they are.
    FLaterWindow = true;
    InsertRecord = true;
    return;
  }
  FWindow2Read = true;
  // A BIFF5 WINDOW2 is 10 bytes; it replaces the BIFF8 template as it is.
  const std::span<const uint8_t> body = Body();
  MergeDefault(kRecWINDOW2, body);
  TBIFFByteReader R(body);
  const uint16_t options = R.Word();
  const int32_t topRow = R.Word(), leftCol = R.Word();
  const uint32_t color = R.Remaining() >= 4 ? R.LongWord() : 64;
  const uint16_t zoomPreview = R.Remaining() >= 2 ? R.Word() : 0;
  const uint16_t zoom = R.Remaining() >= 2 ? R.Word() : 0;
  TXc12SheetViews& views = FCurrXc12Sheet->SheetViews();
  TXc12SheetView* view = views.Count() > 0 ? views.Items(0) : views.Add();
  view->SetTopLeftCell(CellAreaOfCell(leftCol, topRow));
  view->SetColorId(static_cast<int32_t>(FBIFF >= 8 ? color & 0xFFFF : color));
  view->SetZoomScaleNormal(zoom);
  view->SetZoomScalePageLayoutView(zoomPreview);
  view->SetShowFormulas(options & 0x0001);
  view->SetShowGridLines((options & 0x0002) != 0);
  view->SetShowRowColHeaders((options & 0x0004) != 0);
  view->SetShowZeros((options & 0x0010) != 0);
  view->SetDefaultGridColor((options & 0x0020) != 0);
  view->SetRightToLeft((options & 0x0040) != 0);
  view->SetShowOutlineSymbols((options & 0x0080) != 0);
  view->SetTabSelected((options & 0x0200) != 0);
  if (options & 0x0008) view->Pane().SetState(x12psFrozen);
  if (options & 0x0800) view->SetView(x12svtPageBreakPreview);
}

void TXLSReadII::DoPANE() {
  if (!FCurrXc12Sheet || !FInSheet || FLaterWindow) {
    InsertRecord = true;
    return;
  }
  TBIFFByteReader R(Body());
  const uint16_t x = R.Word(), y = R.Word();
  const int32_t topRow = R.Word(), leftCol = R.Word();
  const uint8_t active = R.Remaining() >= 1 ? R.Byte() : 3;
  TXc12SheetViews& views = FCurrXc12Sheet->SheetViews();
  TXc12Pane& pane = (views.Count() > 0 ? views.Items(0) : views.Add())->Pane();
  pane.SetExcel97(true);
  pane.SetActivePane(active <= 3 ? static_cast<TXc12PaneEnum>(active) : x12pTopLeft);
  // Frozen panes count columns and rows, split panes give twips.
  if (pane.State() == x12psFrozen) {
    pane.SetXSplit(x);
    pane.SetYSplit(y);
  } else {
    pane.SetXSplit(x / 20.0);
    pane.SetYSplit(y / 20.0);
  }
  pane.SetTopLeftCell(CellAreaOfCell(leftCol, topRow));
}

void TXLSReadII::DoSELECTION() {
  if (!FCurrXc12Sheet || !FInSheet || FLaterWindow) {
    InsertRecord = true;
    return;
  }
  TBIFFByteReader R(Body());
  const uint8_t pane = R.Byte();
  const int32_t activeRow = R.Word(), activeCol = R.Word();
  const uint16_t activeRef = R.Word();
  const uint16_t count = R.Word();
  TXc12SheetViews& views = FCurrXc12Sheet->SheetViews();
  TXc12Selection* selection = (views.Count() > 0 ? views.Items(0) : views.Add())->Selection().Add();
  selection->SetPane(pane <= 3 ? static_cast<TXc12PaneEnum>(pane) : x12pTopLeft);
  selection->SetActiveCell(CellAreaOfCell(activeCol, activeRow));
  selection->SetActiveCellId(activeRef);
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t r1 = R.Word(), r2 = R.Word(), c1 = R.Byte(), c2 = R.Byte();
    if (i == 0)
      selection->SQRef().Items(0)->SetSize(c1, r1, c2, r2);
    else
      selection->SQRef().Add(c1, r1, c2, r2);
  }
}

void TXLSReadII::DoSHEETEXT() {
  if (!FCurrXc12Sheet || !FInSheet || Header.Length < 20) return;
  const uint32_t color = static_cast<uint32_t>(PBuf[16] | (PBuf[17] << 8) | (PBuf[18] << 16) | (PBuf[19] << 24));
  if (TSheet* sheet = CurrSheet())
    sheet->SetTabColor(static_cast<TXc12IndexColor>(std::min<uint32_t>(PBuf[16], xcAutomatic)));
  FCurrXc12Sheet->SheetPr().SetTabColor(IndexToXc12Color(FManager->Palette(), static_cast<int32_t>(color & 0x7F)));
}

void TXLSReadII::DoFEATHEADR() {
  // Only the sheet protection feature is modelled; other features stay raw.
  if (!FCurrXc12Sheet || !FInSheet || Header.Length < 21 || (PBuf[12] | (PBuf[13] << 8)) != 2) return;
  InsertRecord = false;
  const uint8_t b0 = PBuf[19], b1 = PBuf[20];
  TXc12SheetProtection& p = FCurrXc12Sheet->SheetProtection();
  p.SetObjects(b0 & 0x01);
  p.SetScenarios((b0 & 0x02) != 0);
  p.SetFormatCells((b0 & 0x04) != 0);
  p.SetFormatColumns((b0 & 0x08) != 0);
  p.SetFormatRows((b0 & 0x10) != 0);
  p.SetInsertColumns((b0 & 0x20) != 0);
  p.SetInsertRows((b0 & 0x40) != 0);
  p.SetInsertHyperlinks((b0 & 0x80) != 0);
  p.SetDeleteColumns(b1 & 0x01);
  p.SetDeleteRows((b1 & 0x02) != 0);
  p.SetSelectLockedCells((b1 & 0x04) != 0);
  p.SetSort((b1 & 0x08) != 0);
  p.SetAutoFilter((b1 & 0x10) != 0);
  p.SetPivotTables((b1 & 0x20) != 0);
  p.SetSelectUnlockedCells((b1 & 0x40) != 0);
}

void TXLSReadII::DoMERGEDCELLS() {
  if (!FCurrXc12Sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  Placeholder(kRecINT_SUFFIXDATA);
  TBIFFByteReader R(Body());
  const uint16_t count = R.Word();
  TXc12MergedCells& merged = FCurrXc12Sheet->MergedCells();
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t r1 = R.Word(), r2 = R.Word(), c1 = R.Word(), c2 = R.Word();
    const uint64_t key = (uint64_t{static_cast<uint16_t>(r1)} << 48) | (uint64_t{static_cast<uint16_t>(r2)} << 32) |
                         (uint64_t{static_cast<uint16_t>(c1)} << 16) | static_cast<uint16_t>(c2);
    if (FMergedSeen.insert(key).second) merged.Add(MakeCellArea(c1, r1, c2, r2));
  }
}

void TXLSReadII::DoHLINK() {
  if (!FCurrXc12Sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  TBIFFByteReader R(Body());
  const int32_t r1 = R.Word(), r2 = R.Word(), c1 = R.Word(), c2 = R.Word();
  R.Skip(20);  // class id and stream version
  uint32_t options = R.LongWord();
  TXc12Hyperlink* link = FCurrXc12Sheet->Hyperlinks().Add();
  link->SetRef(MakeCellArea(c1, r1, c2, r2));
  TXLSHyperlinkType type = xhltUnknown;
  if ((options & 0x160) == 0 && (options & 3) == 3)
    type = xhltURL;
  else if ((options & 0x160) == 0 && (options & 1))
    type = xhltFile;
  else if ((options & 0x60) == 0 && (options & 0x103) == 0x103)
    type = xhltUNC;
  else if (options & 0x08)
    type = xhltWorkbook;
  link->SetHyperlinkType(type);
  link->SetHyperlinkEnc(type);
  // The tooltip, when one follows.
  auto tooltip = [&] {
    if (NextRecId() != kRecHLINKTOOLTIP) return;
    TBIFFHeader h;
    std::vector<uint8_t> body;
    ReadNextRecord(h, body);
    std::u16string text;
    for (size_t i = 10; i + 1 < body.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(body[i] | (body[i + 1] << 8));
      if (c == 0) break;
      text.push_back(c);
    }
    link->SetTooltip(text);
  };
  if (type == xhltUnknown) {
    tooltip();
    return;
  }
  if (R.Remaining() >= 16) {
    const std::span<const uint8_t> id = R.Rest().subspan(0, 16);
    if (std::equal(id.begin(), id.end(), kURLMoniker) || std::equal(id.begin(), id.end(), kFileMoniker))
      options &= ~uint32_t{0x94};
  }
  if (options & 0x10) link->SetDisplay(CountedText(R));
  if (options & 0x80) link->SetTargetFrame(CountedText(R));
  if (type == xhltURL || type == xhltFile) {
    const std::span<const uint8_t> id = R.Take(16);
    if (std::equal(id.begin(), id.end(), kURLMoniker)) {
      link->SetHyperlinkEnc(xhltURL);
      const uint32_t bytes = R.LongWord();
      const std::span<const uint8_t> data = R.Take(bytes);
      std::u16string address;
      for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        address.push_back(c);
      }
      link->SetRawAddress(address);
    } else if (std::equal(id.begin(), id.end(), kFileMoniker)) {
      link->SetHyperlinkEnc(xhltFile);
      const uint16_t upLevels = R.Word();
      const uint32_t pathLength = R.LongWord();
      std::span<const uint8_t> path = R.Take(pathLength);
      if (!path.empty() && path.back() == 0) path = path.first(path.size() - 1);
      R.Skip(24);
      const uint32_t size = R.LongWord();
      std::u16string address;
      if (size > 0) {
        TBIFFByteReader U(R.Take(size));
        const uint32_t bytes = U.LongWord();
        U.Skip(2);
        const std::span<const uint8_t> data = U.Take(bytes);
        for (size_t i = 0; i + 1 < data.size(); i += 2) address.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
      } else {
        address = path.empty() ? std::u16string() : Text8(path);
      }
      std::u16string prefix;
      for (uint32_t i = 0; i < upLevels && i < 0x1000; ++i) prefix += u"..\\";
      link->SetRawAddress(prefix + address);
    } else {
      // A moniker of another kind: nothing more can be read.
      tooltip();
      return;
    }
  } else if (type == xhltUNC) {
    link->SetRawAddress(CountedText(R));
  }
  if (options & 0x08) {
    const std::u16string location = CountedText(R);
    link->SetLocation(location);
    link->SetScreenTip(location);
    if (type == xhltWorkbook) link->SetRawAddress(location);
  }
  tooltip();
}

// ---- Objects other parts read -----------------------------------------------------------------

void TXLSReadII::ReadGroupOrKeepRaw(std::u16string_view AWhat, const std::function<void()>& ARead) {
  const int64_t after = FXLSStream->Pos();
  try {
    ARead();
  } catch (const EXLSException& e) {
    // Some writers leave a group short: LibreOffice saves a colour scale or
    // a data bar as a CONDFMT without its CF records. The groups' readers
    // add nothing to the model when they fail, so the group goes back as it
    // came: the current record is kept raw, and the records after it are
    // read again from the stream, each kept raw as a record of its own.
    FXLSStream->Seek(after, 0);
    FXLS->Originals().ForgetRead(FCurrSheet, Header.RecID);
    InsertRecord = true;
    const TSheet* sheet = CurrSheet();
    FManager->Errors()->Warning(u"Sheet \"" + (sheet ? sheet->Name() : std::u16string()) + u"\": the records of " +
                                    std::u16string(AWhat) + u" cannot be read; they are kept as they are (" +
                                    e.Message() + u")",
                                kWarnGroupKeptRaw);
  }
}

void TXLSReadII::DoCONDFMT() {
  TSheet* sheet = CurrSheet();
  if (!sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  std::vector<uint8_t> body(PBuf.begin(), PBuf.begin() + Header.Length);
  ReadGroupOrKeepRaw(u"a conditional format",
                     [&] { sheet->ConditionalFormats().LoadFromStream(*FXLSStream, body); });
}

void TXLSReadII::DoDVAL() {
  TSheet* sheet = CurrSheet();
  if (!sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  std::vector<uint8_t> body(PBuf.begin(), PBuf.begin() + Header.Length);
  ReadGroupOrKeepRaw(u"the data validations", [&] { sheet->Validations().LoadFromStream(*FXLSStream, body); });
}

void TXLSReadII::DoAutofilter() {
  TSheet* sheet = CurrSheet();
  if (!sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  std::vector<uint8_t> body(PBuf.begin(), PBuf.begin() + Header.Length);
  sheet->Autofilters().LoadFromStream(*FXLSStream, Header.RecID, body);
}

void TXLSReadII::DoOBJ() {
  // Kept raw; an embedded chart's OBJ (object type 5) right after its
  // MSODRAWING takes the chart's substream along, raw, up to its EOF.
  if (FPrevRecId != kRecMSODRAWING || Header.Length < 6 || (PBuf[4] | (PBuf[5] << 8)) != 5 ||
      !IsBOFId(NextRecId()))
    return;
  KeepRaw();
  InsertRecord = false;
  KeepSubstreamRaw(*CurrRecs, false);
}

}  // namespace xls
