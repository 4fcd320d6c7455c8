#include "workbook/formula/XLSFormulaContext.h"

#include "platform/CaseMap.h"
#include "platform/NumberText.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

bool TXLSFormulaTable::SpecialRows(int32_t ASpecial, int32_t& ARow1, int32_t& ARow2) const {
  ARow1 = Ref.Row1 + HeaderRowCount;
  ARow2 = Ref.Row2 - TotalsRowCount;
  switch (ASpecial) {
    case xtssAll:
      ARow1 = Ref.Row1;
      ARow2 = Ref.Row2;
      return true;
    case xtssHeaders:
      ARow1 = HeaderRowCount > 0 ? Ref.Row1 : 0;
      ARow2 = HeaderRowCount > 0 ? Ref.Row1 + HeaderRowCount - 1 : 0;
      return HeaderRowCount > 0;
    case xtssTotals:
      ARow1 = TotalsRowCount > 0 ? Ref.Row2 - TotalsRowCount + 1 : 0;
      ARow2 = TotalsRowCount > 0 ? Ref.Row2 : 0;
      return TotalsRowCount > 0;
    case xtssThisRow:
      ARow1 = ARow2 = 0;
      return true;
    default:
      return true;
  }
}

int32_t TXLSFormulaContext::FindSheet(std::u16string_view AName) const {
  const int32_t count = SheetCount();
  for (int32_t i = 0; i < count; ++i)
    if (UnicodeSameText(SheetName(i), AName)) return i;
  return -1;
}

int32_t TXLSFormulaContext::FindTable(int32_t ASheet, std::u16string_view AName) const {
  const int32_t count = TableCount(ASheet);
  TXLSFormulaTable table;
  for (int32_t i = 0; i < count; ++i)
    if (GetTable(ASheet, i, table) && UnicodeSameText(table.Name, AName)) return i;
  return -1;
}

bool TXLSFormulaContext::FindTableAnywhere(int32_t ASheet, std::u16string_view AName, int32_t& ATableSheet,
                                           int32_t& ATable) const {
  if (ASheet >= 0 && ASheet < SheetCount()) {
    const int32_t i = FindTable(ASheet, AName);
    if (i >= 0) {
      ATableSheet = ASheet;
      ATable = i;
      return true;
    }
  }
  const int32_t count = SheetCount();
  for (int32_t s = 0; s < count; ++s) {
    if (s == ASheet) continue;
    const int32_t i = FindTable(s, AName);
    if (i >= 0) {
      ATableSheet = s;
      ATable = i;
      return true;
    }
  }
  return false;
}

int32_t TXLSFormulaContext::FindTableAt(int32_t ASheet, int32_t ACol, int32_t ARow) const {
  const int32_t count = TableCount(ASheet);
  TXLSFormulaTable table;
  for (int32_t i = 0; i < count; ++i)
    if (GetTable(ASheet, i, table) && ACol >= table.Ref.Col1 && ACol <= table.Ref.Col2 && ARow >= table.Ref.Row1 &&
        ARow <= table.Ref.Row2)
      return i;
  return -1;
}

int32_t TXLSFormulaContext::FindTableColumn(int32_t ASheet, int32_t ATable, std::u16string_view AName) const {
  TXLSFormulaTable table;
  if (!GetTable(ASheet, ATable, table)) return -1;
  int32_t id = 0;
  std::u16string name;
  for (int32_t c = 0; c < table.ColumnCount; ++c)
    if (GetTableColumn(ASheet, ATable, c, id, name) && UnicodeSameText(name, AName)) return c;
  return -1;
}

int32_t TXLSFormulaContext::FindXBook(std::u16string_view AName) const {
  const int32_t count = XBookCount();
  int32_t n = 0;
  if (TryTextToInt(AName, n)) return (n >= 1 && n <= count) ? n - 1 : -1;
  for (int32_t i = 0; i < count; ++i) {
    std::u16string file = XBookFileName(i);
    const size_t slash = file.find_last_of(u"\\/");
    if (slash != std::u16string::npos) file.erase(0, slash + 1);
    if (UnicodeSameText(file, AName)) return i;
  }
  return -1;
}

int32_t TXLSFormulaContext::FindXSheet(int32_t ABook, std::u16string_view AName) const {
  const int32_t count = XSheetCount(ABook);
  for (int32_t i = 0; i < count; ++i)
    if (UnicodeSameText(XSheetName(ABook, i), AName)) return i;
  return -1;
}

bool TXLSFormulaContext::Get3dSheets(int32_t, int32_t&, int32_t&) const { return false; }

bool TXLSFormulaContext::ExternName97(int32_t, int32_t, std::u16string&) const { return false; }

}  // namespace xls
