/*
 * Finds where each token of a formula's byte code begins and ends, and turns the coordinate fields
 * of references into cells. A length table built at compile time serves PtgsTokenLength and the
 * walker, which reads the length of strings, named functions and some 97 tokens from the token
 * itself. The walker holds its position and whether it is inside a wrapped 97 formula, so tokens
 * are taken in order from the start. The resolving functions keep no state.
 */
#include "workbook/formula/XLSPtgs.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

// Entries start at -1; a code left so either has its length in its own bytes or is no token. The
// own entries must follow the loop because they overwrite 97 sizes: 0x0F gets 2 here, although the
// walker takes 1 inside a wrapped formula.
constexpr std::array<int8_t, 256> MakeLengths() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  auto set = [&t](std::initializer_list<int> ACodes, int ALength) {
    for (int c : ACodes) t[c] = static_cast<int8_t>(ALength);
  };
  // The tokens of the 97 format of a fixed size, in every class. Control
  // tokens have no place in a wrapped formula, and the walker steps over
  // memory tokens with their own fields.
  for (const TBIFFTokenInfo& token : kBIFFTokens) {
    if (token.Kind == btkControl || token.Kind == btkMemory || token.Size8 <= 0) continue;
    t[token.Code] = token.Size8;
    // A classed token has three codes 0x20 apart, so a base code of 0x24 also fills 0x44 and 0x64.
    if (token.Kind == btkClassed) t[token.Code + 0x20] = t[token.Code + 0x40] = token.Size8;
  }
  // The own intersection carries its count of spaces; an extended token
  // is stepped over by its code and the byte of its kind.
  set({xptgIsect, xptg97Extended}, 2);
  set({0x80, 0x84, 0x87, 0xB8, 0xB9, 0xBB}, 7);
  set({0x81, 0x83}, 3);
  set({0x82}, 4);
  set({0x86, 0x88}, 13);
  set({0x89, 0xFD}, 5);
  set({0xA0}, 2);
  set({0xA2, 0xB0}, 8);
  set({0xA3, 0xB1}, 9);
  set({0xA4}, 10);
  set({0xA5}, 11);
  set({0xA6, 0xB2, 0xBA}, 14);
  set({0xA7, 0xB3}, 15);
  set({0xA8, 0xBE}, 16);
  set({0xA9}, 17);
  set({0xBC}, 19);
  set({0xBD}, 18);
  set({0xF0, 0xF1, 0xFE, 0xFF}, 1);
  return t;
}

constexpr std::array<int8_t, 256> kLengths = MakeLengths();

[[noreturn]] void RaiseUnknown(uint8_t ACode) {
  if (ACode == 0) throw EXLSException("Illegal ptgs");
  RaisePtgsError("Unknown ptgs %.2X", ACode);
}

}  // namespace

void RaisePtgsError(const char* AFormat, unsigned AValue) {
  char text[64];
  std::snprintf(text, sizeof(text), AFormat, AValue);
  throw EXLSException(text);
}

int32_t PtgsTokenLength(uint8_t ACode) { return kLengths[ACode]; }

// Fills 13 bytes: the code, both rows, then both columns, the order PtgsResolveArea reads from
// AField + 1. The masks keep the absolute flags clear.
void PtgsWriteTableArea(TXLSPtgs* AField, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  AField[0] = xptgArea;
  StoreLE32(AField + 1, static_cast<uint32_t>(std::max(ARow1, 0)) & XLS_PTGS_ROWMASK);
  StoreLE32(AField + 5, static_cast<uint32_t>(std::max(ARow2, 0)) & XLS_PTGS_ROWMASK);
  StoreLE16(AField + 9, static_cast<uint16_t>(std::max(ACol1, 0) & XLS_PTGS_COLMASK));
  StoreLE16(AField + 11, static_cast<uint16_t>(std::max(ACol2, 0) & XLS_PTGS_COLMASK));
}

std::vector<int32_t> PtgsTableItemOwners(const TXLSPtgs* APtgs, const std::vector<int32_t>& AOffsets) {
  // Walking back from a table token over the items it counts (a column, a
  // special item, or two items joined by ":") finds the tokens it owns.
  std::vector<int32_t> owners(AOffsets.size(), -1);
  for (size_t t = 0; t < AOffsets.size(); ++t) {
    const TXLSPtgs* token = APtgs + AOffsets[t];
    if (token[0] != xptgTable || token[5] == 0) continue;
    int64_t idx = static_cast<int64_t>(t) - 1;
    for (int32_t item = 0; item < token[5] && idx >= 0; ++item) {
      int32_t need = 1;
      // For two columns joined by ":" the walk back meets the range token first and raises need
      // from 1 to 2; each column then lowers it by one, and at 0 the item is complete.
      while (need > 0 && idx >= 0) {
        const uint8_t code = APtgs[AOffsets[static_cast<size_t>(idx)]];
        if (code == xptgRange) {
          ++need;
        } else if (code == xptgTableCol || code == xptgTableSpecial) {
          --need;
          owners[static_cast<size_t>(idx)] = static_cast<int32_t>(t);
        } else if (code != xptgAttrSpace) {
          // Any other token ends the search with need above 0, which also stops the loop over the
          // items; owners found so far stay set.
          break;
        }
        --idx;
      }
      if (need > 0) break;
    }
  }
  return owners;
}

void PtgsResolveArea(uint32_t ARow1, uint32_t ARow2, uint16_t ACol1, uint16_t ACol2, bool AInName, int32_t ABaseCol,
                     int32_t ABaseRow, int32_t& ACol1Out, int32_t& ARow1Out, int32_t& ACol2Out, int32_t& ARow2Out) {
  ARow1Out = PtgsResolveRow(ARow1, AInName, ABaseRow);
  ARow2Out = PtgsResolveRow(ARow2, AInName, ABaseRow);
  ACol1Out = PtgsResolveCol(ACol1, AInName, ABaseCol);
  ACol2Out = PtgsResolveCol(ACol2, AInName, ABaseCol);
  // Tested on the raw fields, because resolving moves both ends: with a base row of 5, rows 0 to
  // XLS_MAXROW would come out as 5 to 4.
  if ((ARow1 & XLS_PTGS_ROWMASK) == 0 && (ARow2 & XLS_PTGS_ROWMASK) == XLS_MAXROW &&
      !((ARow1 | ARow2) & XLS_PTGS_ROWABS))
    ARow1Out = 0, ARow2Out = XLS_MAXROW;
  if ((ACol1 & XLS_PTGS_COLMASK) == 0 && (ACol2 & XLS_PTGS_COLMASK) == XLS_MAXCOL &&
      !((ACol1 | ACol2) & XLS_PTGS_COLABS))
    ACol1Out = 0, ACol2Out = XLS_MAXCOL;
}

void PtgsResolveArea(const TXLSPtgs* AField, bool AInName, int32_t ABaseCol, int32_t ABaseRow, int32_t& ACol1,
                     int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  PtgsResolveArea(LoadLE32(AField), LoadLE32(AField + 4), LoadLE16(AField + 8), LoadLE16(AField + 10), AInName,
                  ABaseCol, ABaseRow, ACol1, ARow1, ACol2, ARow2);
}

void PtgsResolve97(uint16_t ARowField, uint16_t AColField, bool AOffsets, int32_t ABaseCol, int32_t ABaseRow,
                   int32_t& ACol, int32_t& ARow) {
  ACol = AColField & XLS_PTGS97_COLMASK;
  ARow = ARowField;
  if (!AOffsets) return;
  // The low byte is a signed offset: 0xFF from base column 0 is -1, which the mask wraps to the
  // last column, 255. A mask can do this only because the grid's sizes are powers of two.
  if (AColField & XLS_PTGS97_COLREL) ACol = (ABaseCol + static_cast<int8_t>(AColField & 0xFF)) & XLS_MAXCOL97;
  if (AColField & XLS_PTGS97_ROWREL) ARow = (ABaseRow + static_cast<int16_t>(ARowField)) & XLS_MAXROW97;
}

void PtgsResolveArea97(const TXLSPtgs* AField, bool AOffsets, int32_t ABaseCol, int32_t ABaseRow, int32_t& ACol1,
                       int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  const uint16_t r1 = LoadLE16(AField), r2 = LoadLE16(AField + 2);
  const uint16_t c1 = LoadLE16(AField + 4), c2 = LoadLE16(AField + 6);
  PtgsResolve97(r1, c1, AOffsets, ABaseCol, ABaseRow, ACol1, ARow1);
  PtgsResolve97(r2, c2, AOffsets, ABaseCol, ABaseRow, ACol2, ARow2);
  // Unlike in own code, the relative flags play no part here: bounds that span the grid give the
  // whole grid even where offsets would have moved them.
  if (r1 == 0 && r2 == XLS_MAXROW97) ARow1 = 0, ARow2 = XLS_MAXROW97;
  if ((c1 & XLS_PTGS97_COLMASK) == 0 && (c2 & XLS_PTGS97_COLMASK) == XLS_MAXCOL97) ACol1 = 0, ACol2 = XLS_MAXCOL97;
}

TXLSIteratePtgs::TXLSIteratePtgs(const TXLSPtgs* APtgs, int32_t APtgsSz)
    : FStart(APtgs), FPtgs(APtgs), FPtgsSz(APtgs ? APtgsSz : 0) {}

// The length is settled and checked against the remaining bytes before the position moves, so a
// token that raises never becomes current.
bool TXLSIteratePtgs::Next() {
  if (FPtgsSz <= 0) return false;
  const TXLSPtgs* p = FPtgs;
  const uint8_t code = p[0];
  int32_t len = -1;
  int32_t extra = 0;  // trailing bytes of a 0xFE wrapper, never walked
  if (p == FStart && (code == xptgBIFF8 || code == xptgBIFF8ArrayConsts)) {
    FIn97 = true;
    len = 1;
    if (code == xptgBIFF8ArrayConsts) {
      if (FPtgsSz < 3) throw EXLSException("Truncated ptgs");
      len = 3;
      extra = LoadLE16(p + 1);
      if (extra > FPtgsSz - 3) throw EXLSException("Truncated ptgs");
    }
  } else if (FIn97) {
    if (code >= 0x80) RaiseUnknown(code);
    const uint8_t folded = NormalizePtgClass(code);
    auto need = [&](int32_t ABytes) {
      if (FPtgsSz < ABytes) throw EXLSException("Truncated ptgs");
    };
    switch (folded) {
      case xptg97Isect:
        len = 1;  // the 97 intersection has no count
        break;
      case xptg97Str:
        need(3);
        // The count is in characters and the byte after it tells their width: 3 characters make a
        // token of 9 bytes when it is set, else of 6.
        len = 3 + (p[2] != 0 ? 2 * p[1] : p[1]);
        break;
      case xptg97Attr:
        need(4);
        // Bit 0x04 marks a jump table with one more 2-byte offset than its count: a count of 3
        // gives 4 + 2 * 4 = 12 bytes.
        len = (p[1] & 0x04) ? 6 + 2 * LoadLE16(p + 2) : 4;
        break;
      case xptg97MemArea:
      case xptg97MemErr:
      case xptg97MemNoMem:
        len = 7;  // the sub-expression follows and is walked
        break;
      case xptg97MemFunc:
        len = 3;
        break;
      default:
        len = kLengths[code];
        break;
    }
  } else {
    switch (code) {
      case xptgStr:
        if (FPtgsSz < 3) throw EXLSException("Truncated ptgs");
        len = 3 + 2 * LoadLE16(p + 1);
        break;
      case xptgFuncName:
        if (FPtgsSz < 4) throw EXLSException("Truncated ptgs");
        len = 4 + 2 * LoadLE16(p + 2);
        break;
      case xptgBIFF8:
      case xptgBIFF8ArrayConsts:
        len = -1;  // a wrapper only starts a code
        break;
      default:
        len = kLengths[code];
        break;
    }
  }
  if (len <= 0) RaiseUnknown(code);
  if (len > FPtgsSz) throw EXLSException("Truncated ptgs");
  FCurrPtgs = p;
  FCurrSize = len;
  FPtgs += len;
  // Constant data lies at the end, so it comes off the remaining size without moving the pointer:
  // of 20 bytes with 5 of constants, the wrapper's 3 leave 12 to walk.
  FPtgsSz -= len + extra;
  return true;
}

}  // namespace xls
