#pragma once
// The reader of the workbook part (names, views, calculation settings, the
// sheet list) and of the external links it names.

#include <string>

#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

class TXLSXReadWorkbook : public TXLSXReadPart {
public:
  explicit TXLSXReadWorkbook(TXLSXReadContext& AContext) : TXLSXReadPart(AContext) {}

  void ReadWorkbook();

private:
  void ReadExternalLink(const std::u16string& AId);
};

}  // namespace xls
