// Data tables: each cell of the body runs the formulas between the input
// cells and the margin formula again with its input values.

#include "platform/ScopeGuard.h"
#include "workbook/formula/XLSFormulaEvaluator.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/LittleEndian.h"
#include "workbook/formula/XLSCalcChain.h"
#include "workbook/formula/XLSFormulaEvaluatorRun.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using namespace evaluation;

namespace {

// A cell a data table wrote gets its value back: a formula cell as its
// result, any other cell as its content, with its format.
void PutSavedValue(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow, const TXLSFormulaValue& AValue) {
  if (ACells.IsFormula(ACol, ARow)) {
    switch (AValue.ValType) {
      case xfvtBoolean: ACells.AddFormulaVal(ACol, ARow, AValue.vBool); break;
      case xfvtError: ACells.AddFormulaVal(ACol, ARow, AValue.vErr); break;
      case xfvtString: ACells.AddFormulaVal(ACol, ARow, AValue.vStr); break;
      case xfvtFloat: ACells.AddFormulaVal(ACol, ARow, AValue.vFloat); break;
      default: break;
    }
    return;
  }
  switch (AValue.ValType) {
    case xfvtBoolean: ACells.UpdateBooleanOF(ACol, ARow, AValue.vBool, 0); break;
    case xfvtError: ACells.UpdateErrorOF(ACol, ARow, AValue.vErr, 0); break;
    case xfvtString: ACells.UpdateStringOF(ACol, ARow, AValue.vStr, 0); break;
    case xfvtFloat: ACells.UpdateFloatOF(ACol, ARow, AValue.vFloat, 0); break;
    default: ACells.UpdateBlankOF(ACol, ARow, 0); break;
  }
}

}  // namespace

// One formula a cell of the body runs, at its own cell.
struct TXLSFormulaEvaluator::TDataTableStep {
  int32_t Col, Row;
  std::vector<TXLSPtgs> Code;
};

// The layout of a data table: its input cells and where each cell of its
// body finds the formula and the input values it runs with.
struct TXLSFormulaEvaluator::TDataTable {
  std::optional<TXLS3dCompactRef> In1, In2;
  std::vector<TXLS3dCompactRef> Inputs;  // those of In1 and In2 that are set
  bool TwoInputs = false;
  bool RowInput = false;  // one input, its values in the row above the body
  int32_t Col1 = 0, Row1 = 0, Width = 0, Height = 0;
  // The formulas to run for each cell of the body, by margin cell: those
  // between the input cells and the margin formula, then the margin formula
  // itself; none when the margin holds no formula that can run.
  std::map<std::pair<int32_t, int32_t>, std::vector<TDataTableStep>> Runs;

  // The margin cell whose formula the body's cell (ACol, ARow), counted
  // from the body's first cell, runs.
  std::pair<int32_t, int32_t> MarginOf(int32_t ACol, int32_t ARow) const {
    if (TwoInputs) return {Col1 - 1, Row1 - 1};
    if (RowInput) return {Col1 - 1, Row1 + ARow};
    return {Col1 + ACol, Row1 - 1};
  }
};

namespace {

// The body's values as the cells hold them: a table that cannot be
// calculated keeps them.
std::unique_ptr<TXLSArrayItem> StoredDataTableBody(TXLSCellMMU* ACells, int32_t ACol1, int32_t ARow1, int32_t AWidth,
                                                   int32_t AHeight) {
  auto stored = std::make_unique<TXLSArrayItem>(AWidth, AHeight);
  for (int32_t r = 0; r < AHeight; ++r)
    for (int32_t c = 0; c < AWidth; ++c) {
      TXLSFormulaValue v;
      ReadCellValue(ACells, ACol1 + c, ARow1 + r, v);
      stored->Add(c, r, StorableValue(v));
    }
  return stored;
}

// The code of the formula at the cell when a data table can run it: only
// plain formulas run; an array formula or another table keeps its value.
bool DataTableCodeAt(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow, std::vector<TXLSPtgs>& ACode) {
  TXLSCellItem item;
  if (!ACells || !CellInSheetLimits(ACol, ARow) || !ACells->FindCell(ACol, ARow, item) || !ACells->IsFormula(item) ||
      !ACells->IsFormulaCompiled(item) || ACells->FormulaType(item) != xcftNormal)
    return false;
  const TXLSPtgs* ptgs = nullptr;
  const int32_t size = ACells->GetFormulaPtgs(item, ptgs);
  if (!ptgs || size <= 0 || ptgs[0] == xptgDataTable) return false;
  ACode.assign(ptgs, ptgs + size);
  return true;
}

// The cells a data table writes while it runs, with what they held, to be
// given back afterwards.
class TDataTableSavedCells {
public:
  explicit TDataTableSavedCells(TXLSCellMMU* ACells) : FCells(ACells) {}

  void Save(int32_t ACol, int32_t ARow) {
    if (!FSaved.insert({ACol, ARow}).second) return;
    TSaved cell{ACol, ARow, FCells->FindCell(ACol, ARow).Data != nullptr, {}};
    ReadCellValue(FCells, ACol, ARow, cell.Value);
    FEntries.push_back(std::move(cell));
  }

  // Puts the saved values back, the last saved first.
  void Restore() {
    if (!FCells) return;
    try {
      for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it) {
        if (!it->Exists)
          FCells->DeleteCell(it->Col, it->Row);
        else
          PutSavedValue(*FCells, it->Col, it->Row, it->Value);
      }
    } catch (const std::exception&) {
      // The store refused a value it held before: nothing more to do.
    }
  }

private:
  struct TSaved {
    int32_t Col, Row;
    bool Exists;
    TXLSFormulaValue Value;
  };
  TXLSCellMMU* FCells;
  std::set<std::pair<int32_t, int32_t>> FSaved;
  std::vector<TSaved> FEntries;
};

}  // namespace

TXLSFormulaEvaluator::TDataTable TXLSFormulaEvaluator::DataTableLayout(const TXLSPtgs* AToken) const {
  const uint8_t options = AToken[1];
  auto input = [&](int32_t AOffset, bool AUsed) -> std::optional<TXLS3dCompactRef> {
    const uint16_t colField = LoadLE16(AToken + AOffset);
    const uint32_t rowField = LoadLE32(AToken + AOffset + 2);
    const int32_t col = colField & XLS_PTGS_COLMASK, row = static_cast<int32_t>(rowField & XLS_PTGS_ROWMASK);
    if (!AUsed || colField == 0xFFFF || !CellInSheetLimits(col, row)) return std::nullopt;
    return TXLS3dCompactRef{static_cast<uint16_t>(FSheetIndex), static_cast<uint16_t>(col), row};
  };
  TDataTable table;
  table.TwoInputs = (options & 0x04) != 0;
  table.RowInput = (options & 0x08) != 0;
  table.In1 = input(2, !(options & 0x01));
  table.In2 = input(8, table.TwoInputs && !(options & 0x02));
  for (const auto& in : {table.In1, table.In2})
    if (in) table.Inputs.push_back(*in);
  table.Col1 = FTargetArea->Col1;
  table.Row1 = FTargetArea->Row1;
  table.Width = TargetWidth();
  table.Height = TargetHeight();
  return table;
}

bool TXLSFormulaEvaluator::FindDataTableRuns(TDataTable& ATable, TXLSCellMMU* ACells) {
  TXLSCalcChainBuilder chains(FManager, FContext);
  int64_t work = 0;
  for (int32_t r = 0; r < ATable.Height; ++r) {
    for (int32_t c = 0; c < ATable.Width; ++c) {
      const auto margin = ATable.MarginOf(c, r);
      auto found = ATable.Runs.find(margin);
      if (found == ATable.Runs.end()) {
        std::vector<TDataTableStep> steps;
        TDataTableStep last{margin.first, margin.second, {}};
        if (DataTableCodeAt(ACells, margin.first, margin.second, last.Code)) {
          std::vector<TXLS3dCompactRef> chain;
          const TXLS3dCompactRef at{static_cast<uint16_t>(FSheetIndex), static_cast<uint16_t>(margin.first),
                                    margin.second};
          if (!chains.InputChain(at, ATable.Inputs, XLS_DATATABLE_MAXCHAIN, chain)) return false;
          for (const TXLS3dCompactRef& cell : chain) {
            TDataTableStep step{cell.Col, cell.Row, {}};
            if (DataTableCodeAt(ACells, cell.Col, cell.Row, step.Code)) steps.push_back(std::move(step));
          }
          steps.push_back(std::move(last));
        }
        found = ATable.Runs.emplace(margin, std::move(steps)).first;
      }
      work += static_cast<int64_t>(found->second.size());
    }
  }
  return work <= XLS_DATATABLE_MAXWORK;
}

TXLSFormulaValue TXLSFormulaEvaluator::RunDataTableStep(const TDataTableStep& AStep) {
  Step();
  FCol = AStep.Col;
  FRow = AStep.Row;
  FNamesRun = 0;
  FStack->SetCell(AStep.Col, AStep.Row);
  ExecuteNested(AStep.Code.data(), static_cast<int32_t>(AStep.Code.size()), false, false);
  return StorableValue(FStack->Pop());
}

std::unique_ptr<TXLSArrayItem> TXLSFormulaEvaluator::RunDataTableBody(const TDataTable& ATable, TXLSCellMMU& ACells) {
  const int32_t c1 = ATable.Col1, r1 = ATable.Row1;
  auto setInput = [&](const std::optional<TXLS3dCompactRef>& AInput, int32_t AFromCol, int32_t AFromRow) {
    if (!AInput) return;
    TXLSFormulaValue v;
    ReadCellValue(&ACells, AFromCol, AFromRow, v);
    PutSavedValue(ACells, AInput->Col, AInput->Row, StorableValue(v));
  };
  auto result = std::make_unique<TXLSArrayItem>(ATable.Width, ATable.Height);
  for (int32_t r = 0; r < ATable.Height; ++r) {
    for (int32_t c = 0; c < ATable.Width; ++c) {
      const std::vector<TDataTableStep>& steps = ATable.Runs.at(ATable.MarginOf(c, r));
      if (steps.empty()) {
        result->SetAsFloat(c, r, 0.0);
        continue;
      }
      if (ATable.TwoInputs) {
        setInput(ATable.In1, c1 + c, r1 - 1);
        setInput(ATable.In2, c1 - 1, r1 + r);
      } else if (ATable.RowInput) {
        setInput(ATable.In1, c1 + c, r1 - 1);
      } else {
        setInput(ATable.In1, c1 - 1, r1 + r);
      }
      for (size_t i = 0; i + 1 < steps.size(); ++i)
        PutSavedValue(ACells, steps[i].Col, steps[i].Row, RunDataTableStep(steps[i]));
      result->Add(c, r, RunDataTableStep(steps.back()));
    }
  }
  return result;
}

void TXLSFormulaEvaluator::EvaluateDataTable(const TXLSPtgs* AToken) {
  TValueStack& s = *FStack;
  if (!FTargetArea) {
    s.Push(errRef);  // a data table without its body
    return;
  }
  TDataTable table = DataTableLayout(AToken);
  TXLSCellMMU* cells = s.SheetCells(FSheetIndex);
  Step(int64_t{table.Width} * table.Height);  // the result's elements
  auto storedBody = [&] { return StoredDataTableBody(cells, table.Col1, table.Row1, table.Width, table.Height); };

  if (!FindDataTableRuns(table, cells)) {
    if (TXLSErrorManager* errors = FManager.Errors())
      errors->Warning(u"Data table " + CellToA1Text(FCol, FRow) + u" needs too many formula evaluations: its cells keep their values",
                      kWarnDataTableTooLarge);
    FUnimplemented = true;
    s.Push(storedBody());
    return;
  }

  // The cells the table writes while it runs get their values back after.
  TDataTableSavedCells saved(cells);
  auto restore = OnScopeExit([this, &saved, col = FCol, row = FRow] {
    FCol = col;
    FRow = row;
    FStack->SetCell(col, row);
    saved.Restore();
  });
  if (!cells) {
    s.Push(storedBody());
    return;
  }
  for (const TXLS3dCompactRef& in : table.Inputs) saved.Save(in.Col, in.Row);
  for (const auto& [margin, steps] : table.Runs)
    for (size_t i = 0; i + 1 < steps.size(); ++i) saved.Save(steps[i].Col, steps[i].Row);

  std::unique_ptr<TXLSArrayItem> result = RunDataTableBody(table, *cells);
  // A table over a function without implementation keeps its values.
  s.Push(FUnimplemented ? storedBody() : std::move(result));
}

}  // namespace xls
