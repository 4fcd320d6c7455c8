#pragma once
// The database functions (DCOUNT, DCOUNTA, DSUM, DAVERAGE, DMIN, DMAX,
// DPRODUCT, DSTDEV, DSTDEVP, DVAR, DVARP, DGET) and the model of their
// criteria.
//
// A database is an area whose first row names the fields and whose other
// rows are the records. The criteria area names fields in its first row;
// each further row is a group of conditions that must all hold, and a
// record is taken when some group holds. An empty criteria cell (or a
// formula's empty text) sets no condition; a criteria row without any is
// passed over, and criteria without any condition take every record. A
// criteria text with a comparison ("<5", ">=b", "<>x", "=abc") compares by
// it; a text without one takes the texts that begin with it (wildcards "*"
// and "?" allowed); a number takes the numbers equal to it and the texts
// that are its text; an error the same error. Names of fields compare
// ignoring case; a header that is an error names no field. A criteria
// column whose header names no field stands for a condition the records
// are computed by: a Boolean below it holds (TRUE) or fails (FALSE) for
// every record, any other value makes the criteria #VALUE!.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/formula/XLSFunctionDispatch.h"

namespace xls {

class TValueStack;

// A column of the database.
class TXLSDbField {
public:
  TXLSDbField(std::u16string AName, int32_t AIndex) : FName(std::move(AName)), FIndex(AIndex) {}
  const std::u16string& Name() const { return FName; }
  // The column's position in the database, from 0.
  int32_t Index() const { return FIndex; }
  // Some condition reads the field.
  bool Used() const { return FUsed; }
  void SetUsed(bool AValue) { FUsed = AValue; }

private:
  std::u16string FName;
  int32_t FIndex = 0;
  bool FUsed = false;
};

// One comparison of a field's value with a criterion.
class TXLSDbCondition {
public:
  TXLSDbCondition(const TXLSDbField* AField, TXLSDbCondOperator AOp, TXLSVarValue AValue)
      : FField(AField), FOp(AOp), FValue(std::move(AValue)) {}
  const TXLSDbField* Field() const { return FField; }
  TXLSDbCondOperator Op() const { return FOp; }
  const TXLSVarValue& Value() const { return FValue; }
  bool DoCondition(const TXLSVarValue& AValue) const;

private:
  const TXLSDbField* FField;
  TXLSDbCondOperator FOp;
  TXLSVarValue FValue;
};

// The conditions of one criteria row: all must hold (an empty row holds).
class TXLSDbConditionAnd {
public:
  TXLSDbCondition& Add(const TXLSDbField* AField, TXLSDbCondOperator AOp, TXLSVarValue AValue);
  const std::vector<std::unique_ptr<TXLSDbCondition>>& Items() const { return FItems; }

private:
  std::vector<std::unique_ptr<TXLSDbCondition>> FItems;
};

// The criteria rows: one must hold (none at all holds nothing).
class TXLSDbConditionOr {
public:
  TXLSDbConditionAnd& Add();
  const std::vector<std::unique_ptr<TXLSDbConditionAnd>>& Items() const { return FItems; }

private:
  std::vector<std::unique_ptr<TXLSDbConditionAnd>> FItems;
};

// One database call: the database and criteria areas compiled into fields
// and conditions, then searched.
class TXLSFmlaDatabase {
public:
  // Both values are single areas (xfrtArea) of a sheet.
  TXLSFmlaDatabase(TValueStack& AStack, const TXLSFormulaValue& ADb, const TXLSFormulaValue& ACriteria);
  TXLSFmlaDatabase(const TXLSFmlaDatabase&) = delete;
  TXLSFmlaDatabase& operator=(const TXLSFmlaDatabase&) = delete;

  // Reads the field names and compiles the criteria.
  void BuildDb();
  // The first field of that name (ignoring case); null when none.
  const TXLSDbField* Find(std::u16string_view AName) const;
  // True when the record's values (by field index) satisfy some group.
  bool ApplyCondition(const std::vector<TXLSVarValue>& AValues) const;
  // The result of function AFuncId over field AField (a number: its column
  // from 1; a text: its name; empty for DCOUNT and DCOUNTA: every record).
  TXLSFormulaValue SearchDb(int32_t AFuncId, const TXLSFormulaValue& AField);

private:
  // Calls AVisit(row) for each record that satisfies the criteria.
  template <class TVisit>
  void ForEachRecord(TVisit&& AVisit);
  // The field's column from 0, or -1.
  int32_t FieldColumn(const TXLSFormulaValue& AField) const;

  TValueStack& FStack;
  TXLSFormulaValue FDb;
  TXLSFormulaValue FCriteria;
  std::vector<std::unique_ptr<TXLSDbField>> FFields;
  TXLSDbConditionOr FConditions;
  std::vector<int32_t> FFieldXLate;  // the used fields' indexes
  bool FInvalid = false;             // criteria no record can be read by
};

// DCOUNT … DGET by the call's id: database, field, criteria. The field is
// a column number from 1 or a name; DCOUNT and DCOUNTA without one, or
// with 0, count the records taken. Arguments that are not single areas give
// #VALUE!, as does a field that names no column.
// DAVERAGE, DSTDEV, DVAR, DSTDEVP and DVARP give #DIV/0! without enough
// numbers; DMIN, DMAX and DPRODUCT give 0 without any; DGET gives the value
// of the one record taken that has one (neither empty nor the empty text),
// #VALUE! when none has, #NUM! when several have.
void DoDatabase(TXLSFuncCall& ACall);

}  // namespace xls
