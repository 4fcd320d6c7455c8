// The database functions and their criteria.

#include "workbook/formula/XLSFuncDatabase.h"

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/NumberText.h"
#include "workbook/formula/XLSValueStack.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSFuncIds.h"

namespace xls {

namespace {

// The most comparisons one call makes (records times conditions): criteria
// and databases of whole columns give #NUM! rather than hours of work.
constexpr int64_t kMaxComparisons = int64_t{1} << 28;

// The last row of an area that the sheet stores, or ARow1 - 1 when none.
int32_t LastStoredRow(const TXLSFormulaValue& AArea, int32_t ARow1) {
  TXLSCellMMU* cells = AArea.Cells;
  if (!cells || cells->IsEmpty()) return ARow1 - 1;
  return std::min(AArea.Row2, cells->Dimension().Row2);
}

TXLSVarValue CellVarValue(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow) {
  TXLSFormulaValue value;
  ReadCellValue(ACells, ACol, ARow, value);
  TXLSVarValue result;
  if (value.Empty || value.ValType == xfvtUnknown) {
    result.Empty = true;
    return result;
  }
  FormulaValueToVarValue(value, result);
  return result;
}

}  // namespace

// ---- Conditions ------------------------------------------------------------------------

bool TXLSDbCondition::DoCondition(const TXLSVarValue& AValue) const {
  // "=" alone takes the empty cells.
  if (AValue.ValType == xfvtUnknown && FOp == xdcoEQ && FValue.ValType == xfvtString && FValue.vStr.empty())
    return true;
  return MatchCriterion(AValue, FValue, FOp);
}

TXLSDbCondition& TXLSDbConditionAnd::Add(const TXLSDbField* AField, TXLSDbCondOperator AOp, TXLSVarValue AValue) {
  FItems.push_back(std::make_unique<TXLSDbCondition>(AField, AOp, std::move(AValue)));
  return *FItems.back();
}

TXLSDbConditionAnd& TXLSDbConditionOr::Add() {
  FItems.push_back(std::make_unique<TXLSDbConditionAnd>());
  return *FItems.back();
}

// ---- The database ------------------------------------------------------------------------

TXLSFmlaDatabase::TXLSFmlaDatabase(TValueStack& AStack, const TXLSFormulaValue& ADb,
                                   const TXLSFormulaValue& ACriteria)
    : FStack(AStack), FDb(ADb), FCriteria(ACriteria) {}

const TXLSDbField* TXLSFmlaDatabase::Find(std::u16string_view AName) const {
  for (const auto& field : FFields)
    if (UnicodeCompareText(field->Name(), AName) == 0) return field.get();
  return nullptr;
}

namespace {

// The name a header cell gives: its text (a number its general text), none
// for an error, which names no field.
bool HeaderName(TXLSCellMMU* ACells, int32_t ACol, int32_t ARow, const TFormatSettings& AFormat,
                std::u16string& AName) {
  AName.clear();
  TXLSFormulaValue cell;
  ReadCellValue(ACells, ACol, ARow, cell);
  if (cell.ValType == xfvtError) return false;
  return ACells->AsString(ACol, ARow, AName, AFormat);
}

// The criterion of a criteria cell that holds a value.
void CellCriterion(const TXLSFormulaValue& ACell, const TFormatSettings& AFormat, TXLSDbCondOperator& AOp,
                   TXLSVarValue& AValue) {
  AOp = xdcoEQ;
  if (ACell.ValType != xfvtString) {
    FormulaValueToVarValue(ACell, AValue);
    // A number finds the texts that are its text too.
    if (AValue.ValType == xfvtFloat) AValue.vStr = FloatToGeneralText(AValue.vFloat, 15, AFormat.DecimalSeparator);
    return;
  }
  const std::u16string& text = ACell.vStr;
  const char16_t first = text[0];
  const bool compares = first == u'<' || first == u'>' || first == u'=';
  if (text.size() == 1 && compares) {
    // An operator alone compares with the empty text.
    AOp = first == u'=' ? xdcoEQ : first == u'<' ? xdcoLT : xdcoGT;
    AValue.ValType = xfvtString;
    return;
  }
  ParseCriterion(text, AOp, AValue, AFormat);
  // A written TRUE or FALSE is a text here: it does not find Booleans.
  if (AValue.ValType == xfvtBoolean) {
    AValue.ValType = xfvtString;
    AValue.vStr = AValue.vBool ? AFormat.StrTRUE : AFormat.StrFALSE;
  }
  // A plain text takes the texts that begin with it.
  if (!compares && AValue.ValType == xfvtString) AValue.vStr += u'*';
}

}  // namespace

void TXLSFmlaDatabase::BuildDb() {
  const TFormatSettings& format = FStack.Format();
  for (int32_t col = FDb.Col1; col <= FDb.Col2; ++col) {
    std::u16string name;
    // A blank header names the field with the empty text.
    HeaderName(FDb.Cells, col, FDb.Row1, format, name);
    FFields.push_back(std::make_unique<TXLSDbField>(std::move(name), col - FDb.Col1));
  }
  // The criteria columns that name a field. Another column with a value
  // below its header asks for a condition the records cannot be read by
  // (a formula of the record): a Boolean holds or fails for every record,
  // any other value makes the criteria invalid.
  std::vector<std::pair<int32_t, TXLSDbField*>> columns;
  std::vector<int32_t> unnamed;
  TXLSCellMMU* cells = FCriteria.Cells;
  const int32_t lastCol = cells->IsEmpty() ? FCriteria.Col1 - 1 : std::min(FCriteria.Col2, cells->Dimension().Col2);
  for (int32_t col = FCriteria.Col1; col <= lastCol; ++col) {
    std::u16string name;
    const bool named = HeaderName(cells, col, FCriteria.Row1, format, name) && !name.empty();
    const TXLSDbField* field = named ? Find(name) : nullptr;
    if (field)
      columns.emplace_back(col, FFields[size_t(field->Index())].get());
    else
      unnamed.push_back(col);
  }
  const int32_t lastRow = LastStoredRow(FCriteria, FCriteria.Row1 + 1);
  bool anyCondition = false;
  for (int32_t row = FCriteria.Row1 + 1; row <= lastRow; ++row) {
    bool fails = false, decided = false;
    for (int32_t col : unnamed) {
      TXLSFormulaValue cell;
      ReadCellValue(cells, col, row, cell);
      if (cell.Empty || cell.ValType == xfvtUnknown) continue;
      if (cell.ValType != xfvtBoolean) {
        FInvalid = true;
        return;
      }
      decided = true;
      fails = fails || !cell.vBool;
    }
    std::vector<std::unique_ptr<TXLSDbCondition>> conditions;
    for (const auto& [col, field] : columns) {
      TXLSFormulaValue cell;
      ReadCellValue(cells, col, row, cell);
      // An empty cell, or a formula's empty text, sets no condition.
      if (cell.Empty || cell.ValType == xfvtUnknown || (cell.ValType == xfvtString && cell.vStr.empty())) continue;
      TXLSDbCondOperator op = xdcoEQ;
      TXLSVarValue value;
      CellCriterion(cell, format, op, value);
      conditions.push_back(std::make_unique<TXLSDbCondition>(field, op, std::move(value)));
      field->SetUsed(true);
    }
    // A row without any condition is passed over; one that fails for every
    // record takes none.
    if (conditions.empty() && !decided) continue;
    anyCondition = true;
    if (fails) continue;
    TXLSDbConditionAnd& group = FConditions.Add();
    for (auto& condition : conditions) group.Add(condition->Field(), condition->Op(), condition->Value());
  }
  // Criteria without any condition take every record.
  if (!anyCondition) FConditions.Add();
  for (const auto& field : FFields)
    if (field->Used()) FFieldXLate.push_back(field->Index());
}

bool TXLSFmlaDatabase::ApplyCondition(const std::vector<TXLSVarValue>& AValues) const {
  for (const auto& group : FConditions.Items()) {
    bool all = true;
    for (const auto& condition : group->Items())
      if (!condition->DoCondition(AValues[size_t(condition->Field()->Index())])) {
        all = false;
        break;
      }
    if (all) return true;
  }
  return false;
}

template <class TVisit>
void TXLSFmlaDatabase::ForEachRecord(TVisit&& AVisit) {
  std::vector<TXLSVarValue> values(FFields.size());
  const int32_t lastRow = LastStoredRow(FDb, FDb.Row1 + 1);
  for (int32_t row = FDb.Row1 + 1; row <= lastRow; ++row) {
    for (int32_t index : FFieldXLate) values[size_t(index)] = CellVarValue(FDb.Cells, FDb.Col1 + index, row);
    if (ApplyCondition(values)) AVisit(row);
  }
}

int32_t TXLSFmlaDatabase::FieldColumn(const TXLSFormulaValue& AField) const {
  const int32_t columns = FDb.Col2 - FDb.Col1 + 1;
  if (AField.ValType == xfvtFloat) {
    const double number = std::trunc(AField.vFloat);
    return number >= 1.0 && number <= columns ? static_cast<int32_t>(number) - 1 : -1;
  }
  if (AField.ValType != xfvtString) return -1;
  // A text is a name, also when it reads as a number.
  const TXLSDbField* field = Find(AField.vStr);
  return field ? field->Index() : -1;
}

TXLSFormulaValue TXLSFmlaDatabase::SearchDb(int32_t AFuncId, const TXLSFormulaValue& AField) {
  if (FInvalid) return TXLSFormulaValue::Error(errValue);
  // DCOUNT and DCOUNTA without a field, or with the field 0, count records.
  const bool counting = AFuncId == kFuncDCount || AFuncId == kFuncDCountA;
  const bool wholeRecords = counting && (AField.ValType == xfvtUnknown ||
                                         (AField.ValType == xfvtFloat && std::trunc(AField.vFloat) == 0.0));
  const int32_t column = wholeRecords ? -1 : FieldColumn(AField);
  if (!wholeRecords && column < 0) return TXLSFormulaValue::Error(errValue);
  int64_t conditions = 1;
  for (const auto& group : FConditions.Items()) conditions += int64_t(group->Items().size());
  const int64_t records = std::max(0, LastStoredRow(FDb, FDb.Row1 + 1) - FDb.Row1);
  if (records * conditions > kMaxComparisons) return TXLSFormulaValue::Error(errNum);

  std::vector<double> numbers;
  int64_t taken = 0, values = 0;
  TXLSFormulaValue got;
  ForEachRecord([&](int32_t ARow) {
    ++taken;
    if (wholeRecords) return;
    TXLSFormulaValue cell;
    ReadCellValue(FDb.Cells, FDb.Col1 + column, ARow, cell);
    if (cell.Empty || cell.ValType == xfvtUnknown) return;
    if (cell.ValType == xfvtFloat) numbers.push_back(cell.vFloat);
    // DGET passes over the empty texts as it does empty cells.
    if (AFuncId == kFuncDGet && cell.ValType == xfvtString && cell.vStr.empty()) return;
    ++values;
    if (AFuncId == kFuncDGet) got = cell;
  });
  if (wholeRecords) return TXLSFormulaValue::Float(double(taken));
  const double n = static_cast<double>(numbers.size());
  double sum = 0.0;
  for (double x : numbers) sum += x;
  switch (AFuncId) {
    case kFuncDCount: return TXLSFormulaValue::Float(n);
    case kFuncDCountA: return TXLSFormulaValue::Float(double(values));
    case kFuncDSum: return TXLSFormulaValue::Float(sum);
    case kFuncDAverage: return n == 0 ? TXLSFormulaValue::Error(errDiv0) : TXLSFormulaValue::Float(sum / n);
    case kFuncDMin:
      return TXLSFormulaValue::Float(numbers.empty() ? 0.0 : *std::min_element(numbers.begin(), numbers.end()));
    case kFuncDMax:
      return TXLSFormulaValue::Float(numbers.empty() ? 0.0 : *std::max_element(numbers.begin(), numbers.end()));
    case kFuncDProduct: {
      double product = numbers.empty() ? 0.0 : 1.0;
      for (double x : numbers) product *= x;
      return TXLSFormulaValue::Float(product);
    }
    case kFuncDGet:
      // The one record that has a value in the field.
      if (values == 0) return TXLSFormulaValue::Error(errValue);
      if (values > 1) return TXLSFormulaValue::Error(errNum);
      return got;
    default: break;
  }
  // The variances: the squared deviations from the mean.
  const bool sample = AFuncId == kFuncDStdev || AFuncId == kFuncDVar;
  if (n < (sample ? 2.0 : 1.0)) return TXLSFormulaValue::Error(errDiv0);
  const double mean = sum / n;
  double squares = 0.0;
  for (double x : numbers) squares += (x - mean) * (x - mean);
  const double variance = squares / (sample ? n - 1.0 : n);
  const bool deviation = AFuncId == kFuncDStdev || AFuncId == kFuncDStdevp;
  return TXLSFormulaValue::Float(deviation ? std::sqrt(variance) : variance);
}

// ---- The worksheet functions -----------------------------------------------------------

namespace {

// A single area of a sheet, else false.
bool AsArea(const TXLSFormulaValue& AValue, TXLSFormulaValue& AArea) {
  if (AValue.RefType != xfrtArea || !AValue.Cells) return false;
  AArea = AValue;
  return AArea.Col1 <= AArea.Col2 && AArea.Row1 <= AArea.Row2;
}

}  // namespace

void DoDatabase(TXLSFuncCall& ACall) {
  TValueStack& stack = ACall.Stack;
  const TXLSFormulaValue criteriaArg = stack.PopRes();
  TXLSFormulaValue field = stack.PopRes();
  const TXLSFormulaValue dbArg = stack.PopRes();
  // The field by its value: a cell's content, an error as the result.
  if (field.RefType != xfrtNone) {
    TXc12CellError error = errUnknown;
    TXLSFormulaValue scalar;
    if (field.RefType == xfrtRef) {
      scalar = field;
    } else if (field.RefType == xfrtArea && stack.IntersectArea(field, scalar.Col1, scalar.Row1)) {
      ReadCellValue(field.Cells, scalar.Col1, scalar.Row1, scalar);
    } else {
      error = errValue;
    }
    if (error != errUnknown) {
      stack.Push(error);
      return;
    }
    field = scalar;
    field.RefType = xfrtNone;
    if (field.Empty) field.ValType = xfvtUnknown;
  }
  if (field.ValType == xfvtError) {
    stack.Push(field.vErr);
    return;
  }
  TXLSFormulaValue db, criteria;
  if (!AsArea(dbArg, db) || !AsArea(criteriaArg, criteria)) {
    stack.Push(errValue);
    return;
  }
  TXLSFmlaDatabase database(stack, db, criteria);
  database.BuildDb();
  stack.Push(database.SearchDb(ACall.FuncId, field));
}

void RegisterDatabaseFunctions(TXLSFuncTable& ATable) {
  for (int32_t id : {kFuncDCount, kFuncDSum, kFuncDAverage, kFuncDMin, kFuncDMax, kFuncDStdev, kFuncDVar,
                     kFuncDProduct, kFuncDStdevp, kFuncDVarp, kFuncDCountA, kFuncDGet})
    ATable.Add(id, DoDatabase);
}

}  // namespace xls
