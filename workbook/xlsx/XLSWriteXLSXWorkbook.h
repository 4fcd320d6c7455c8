#pragma once
// The workbook part of an .xlsx save, written after every sheet: it lists
// the sheet parts by the relationship ids they received, names the kept
// pivot caches and creates the external-link parts.

#include <cstdint>
#include <string>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

struct TXLSWriteXLSXContext;

class TXLSWriteXLSXWorkbook {
public:
  explicit TXLSWriteXLSXWorkbook(TXLSWriteXLSXContext& AContext) : FContext(AContext) {}

  void Write();

private:
  void WriteDefinedName(xlsx::TCT_DefinedName& AName, bool& AWriteElement);
  std::u16string WriteExternalLink(int32_t ANumber);
  // The pivot caches of the workbook element, by cache id: those written
  // from the workbook's cache list, and the kept ones (the kept pivot
  // tables name their cache by id and relate to its definition part, the
  // kept definitions hang from the workbook).
  void WritePivotCaches(xlsx::TCT_Workbook& AElement);

  TXLSWriteXLSXContext& FContext;
  int32_t FCurrCount = 0;
  int32_t FCurrIndex = 0;
};

}  // namespace xls
