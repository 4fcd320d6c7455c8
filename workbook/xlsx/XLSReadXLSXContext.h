#pragma once
// What every part reader of an .xlsx load shares: the workbook read into,
// the formula service, the sheet being read, the workbook's date system,
// the counts of the load and the warnings. The part readers derive from
// TXLSXReadPart, which reaches this state.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "workbook/model/XLSWarnings.h"

namespace xls {

class TXc12Manager;
class TXc12DataWorksheet;
class TXLSFormulaHandler;
class TXPGDocBase;

struct TXLSXReadContext {
  TXLSXReadContext(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas) : Manager(AManager), Formulas(AFormulas) {}

  // Errors of the document's XML reading become warnings of the workbook
  // (through Warn).
  void HookErrors(TXPGDocBase& ADoc);
  void Warn(int32_t ACode, const std::u16string& AText);
  // A new load: counts and warning tallies start again.
  void Reset();
  // One warning per kind that was counted beyond those listed.
  void ReportUnlistedWarnings();

  TXc12Manager* Manager;
  TXLSFormulaHandler* Formulas;  // may be nullptr
  TXc12DataWorksheet* CurrSheet = nullptr;
  bool Date1904 = false;
  // Cell and row elements read by the load.
  int64_t TotCells = 0;
  int64_t TotRows = 0;
  // Warnings of one kind per sheet are counted; only the first few are
  // reported one by one, so a damaged sheet cannot flood the error list.
  std::unordered_map<int32_t, int32_t> WarnCounts;
};

// The base of the part readers: the shared state and its warnings.
class TXLSXReadPart {
public:
  TXLSXReadPart(const TXLSXReadPart&) = delete;
  TXLSXReadPart& operator=(const TXLSXReadPart&) = delete;

protected:
  explicit TXLSXReadPart(TXLSXReadContext& AContext) : FContext(AContext), FManager(AContext.Manager) {}
  ~TXLSXReadPart() = default;

  void HookErrors(TXPGDocBase& ADoc) { FContext.HookErrors(ADoc); }
  void Warn(int32_t ACode, const std::u16string& AText) { FContext.Warn(ACode, AText); }

  TXLSXReadContext& FContext;
  TXc12Manager* const FManager;
};

}  // namespace xls
