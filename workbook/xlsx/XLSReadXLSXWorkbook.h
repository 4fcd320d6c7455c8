#pragma once
// The reader of the workbook part (names, views, calculation settings, the
// sheet list) and of the external links it names.

#include <string>
#include <utility>
#include <vector>

#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

namespace xlsx {
class TCT_DefinedName;
class TCT_Workbook;
}  // namespace xlsx
class TOPC_XLSX;
class TXc12DataWorkbook;

class TXLSXReadWorkbook : public TXLSXReadPart {
public:
  explicit TXLSXReadWorkbook(TXLSXReadContext& AContext) : TXLSXReadPart(AContext) {}

  void ReadWorkbook();
  // The workbook's pivotCache entries (cache id, relationship id) the last
  // ReadWorkbook met, in document order.
  const std::vector<std::pair<int32_t, std::u16string>>& PivotCacheEntries() const { return FPivotCacheEntries; }

private:
  static void ReadDefinedName(const xlsx::TCT_DefinedName& AName, TXc12DataWorkbook& AWorkbook);
  // The workbook's properties, views, calculation settings, external links
  // and publishing items.
  void ReadSettings(const xlsx::TCT_Workbook& ASource, TXc12DataWorkbook& AWorkbook);
  void ReadSheetEntries(const xlsx::TCT_Workbook& ASource, TOPC_XLSX& AOPC, TXc12DataWorkbook& AWorkbook);
  // After sheets the workbook names but does not have were skipped: the
  // sheet positions that names and views hold, moved to the sheets kept.
  void RenumberSheetPositions(const std::vector<int32_t>& APosition);
  void ReadExternalLink(const std::u16string& AId);

  std::vector<std::pair<int32_t, std::u16string>> FPivotCacheEntries;
};

}  // namespace xls
