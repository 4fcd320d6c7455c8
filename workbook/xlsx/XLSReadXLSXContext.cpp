// The state the part readers of an .xlsx load share, and the plumbing of
// their warnings.

#include "workbook/xlsx/XLSReadXLSXContext.h"

#include "workbook/core/XpgBase.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

void TXLSXReadContext::HookErrors(TXPGDocBase& ADoc) {
  // A part may hold a bad value on each of a million elements, each value
  // reported apart: listed as the other warnings are.
  ADoc.Errors()->SetOnError([this](TXpgPErrors* AErrors) { Warn(kWarnXMLRead, AErrors->LastErrorText()); });
}

void TXLSXReadContext::Warn(int32_t ACode, const std::u16string& AText) {
  // A damaged sheet may repeat one fault a million times: the first ones
  // are reported with their place, the rest only counted.
  constexpr int32_t kReported = 100;
  const int32_t n = ++WarnCounts[ACode];
  if (n <= kReported) Manager->Errors()->Warning(AText, ACode);
}

void TXLSXReadContext::Reset() {
  TotCells = 0;
  TotRows = 0;
  WarnCounts.clear();
}

void TXLSXReadContext::ReportUnlistedWarnings() {
  for (const auto& [code, count] : WarnCounts)
    if (count > 100)
      Manager->Errors()->Warning(u"XLSX read: " + std::u16string(u"further ") + XmlIntToStr(count - 100) +
                                     u" warnings of this kind were not listed",
                                 code);
}

}  // namespace xls
