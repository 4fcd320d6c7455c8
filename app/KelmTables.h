#pragma once
// The wizard's five in-memory tables: the distributor's titles and products
// (one row per code), the declared titles and products (one row per
// declaration line) and the stored table of product-type codes.

#include <cstdint>
#include <string>

#include "app/MemTable.h"

namespace xls {

// Fields of mdtitres and mdSupports (same layout; the key is isrc or upc).
enum TSaleField : int32_t { sfKey, sfQte, sfDone, sfTitre, sfArtiste, sfNumLigneKelm };
// Fields of mdTitKelm (code: the line's cleaned ISRC).
enum TTitKelmField : int32_t { tkTitre, tkArtiste, tkNumLigne, tkCode };
// Fields of mdSupKelm (LibelleType is looked up, not stored; code: the
// line's cleaned EAN/UPC).
enum TSupKelmField : int32_t { skTitre, skNumLigne, skRef, skTypeSdrm, skNbTitres, skCode };
// Fields of TTypesSDRM.
enum TTypeSdrmField : int32_t { tyCode, tyLibelle };

class TKelmTables {
 public:
  TKelmTables();

  TMemTable mdtitres;
  TMemTable mdSupports;
  TMemTable mdTitKelm;
  TMemTable mdSupKelm;
  TMemTable TTypesSDRM;

  // The label of the product type of a declared product line ("" when the
  // code is not in TTypesSDRM).
  std::u16string LibelleType(int32_t ASupKelmRecord) const;
  // Rows of a distributor table that are neither matched by code nor by hand.
  static int32_t UnmatchedCount(const TMemTable& ATable);
  static bool IsUnmatched(const TMemTable& ATable, int32_t ARecord);
  static bool IsMatchedByHand(const TMemTable& ATable, int32_t ARecord);
  // Rows matched by code (done) and the others.
  static int32_t DoneCount(const TMemTable& ATable);

  // Closes and opens the four working tables (TTypesSDRM is kept).
  void Reset();
};

}  // namespace xls
