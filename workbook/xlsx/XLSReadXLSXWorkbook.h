#pragma once
// The reader of the workbook part (names, views, calculation settings, the
// sheet list) and of the external links it names.

#include <string>
#include <vector>

#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

class TXLSXReadWorkbook : public TXLSXReadPart {
public:
  explicit TXLSXReadWorkbook(TXLSXReadContext& AContext) : TXLSXReadPart(AContext) {}

  void ReadWorkbook();

private:
  // After sheets the workbook names but does not have were skipped: the
  // sheet positions that names and views hold, moved to the sheets kept.
  void RenumberSheetPositions(const std::vector<int32_t>& APosition);
  void ReadExternalLink(const std::u16string& AId);
};

}  // namespace xls
