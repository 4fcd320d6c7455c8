/*
 * Replaces a worksheet by a map, so that range code can be tested without a workbook. Setters
 * build a fresh cell and pass it to one private helper, which stores it and may widen the range;
 * getters look the position up and treat a missing entry as an empty cell. Commands, width fits
 * and clears do nothing but add a line of text to the sheet's log, so a logged clear leaves the
 * stored cells as they were. Ranges made from one another share the sheet, which also counts how
 * many of them are alive.
 */
#pragma once
// A range class for the tests of the manager and of related cells: the
// cells of one imaginary sheet kept in a map (shared by every range made
// from the same one), and a log of the commands, width fits and clears the
// ranges ask for. Also a plain shared-item value.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/NumberText.h"
#include "workbook/model/XLSRelCells.h"

namespace xls::test {

// Type tells which field holds the value. The setters of TStubSheetCells start from a default
// cell, so the other fields keep their defaults.
struct TStubCell {
  TXLSCellType Type = xctNone;
  bool Bool = false;
  double Float = 0;
  std::u16string Text;
  TXc12CellError Error = errUnknown;
};

struct TStubSheet {
  std::u16string Name = u"Data";
  int32_t Index = 0;
  // Pairs sort by their first part, so walking the map goes down one column before it reaches the
  // next.
  std::map<std::pair<int32_t, int32_t>, TStubCell> Cells;  // (col, row)
  std::vector<std::u16string> Log;
  // Ranges of this sheet that are alive (for the tests of freeing).
  int32_t Alive = 0;

  // Uses find and not the index operator, which would insert an entry and so turn a mere read into
  // a stored cell.
  TStubCell Get(int32_t ACol, int32_t ARow) const {
    const auto at = Cells.find({ACol, ARow});
    return at == Cells.end() ? TStubCell() : at->second;
  }
};

// Each accessor returns its own field without looking at the type, and AsDate and AsNumeric share
// one number. A test must therefore fill the field that belongs to the type it names.
class TStubSharedItem : public TXLSSharedItemsValue {
public:
  TStubSharedItem(TXLSSharedItemsValueType AType, double ANumber = 0, std::u16string AText = {}, bool ABool = false,
                  TXc12CellError AError = errUnknown)
      : FType(AType), FNumber(ANumber), FText(std::move(AText)), FBool(ABool), FError(AError) {}
  TXLSSharedItemsValueType Type_() const override { return FType; }
  bool AsBoolean() const override { return FBool; }
  double AsDate() const override { return FNumber; }
  TXc12CellError AsError() const override { return FError; }
  double AsNumeric() const override { return FNumber; }
  std::u16string AsString() const override { return FText; }

private:
  TXLSSharedItemsValueType FType;
  double FNumber;
  std::u16string FText;
  bool FBool;
  TXc12CellError FError;
};

class TStubSheetCells : public TXLSRelCells {
public:
  explicit TStubSheetCells(std::shared_ptr<TStubSheet> ASheet) : FSheet(std::move(ASheet)) { ++FSheet->Alive; }
  ~TStubSheetCells() override { --FSheet->Alive; }

  // The new range shares the sheet but takes over nothing else from this one, such as its area.
  std::unique_ptr<TXLSRelCells> CreateNew() const override { return std::make_unique<TStubSheetCells>(FSheet); }
  bool GetAsBoolean(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Bool; }
  double GetAsFloat(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Float; }
  std::u16string GetAsString(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Text; }
  TXc12CellError GetAsError(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Error; }
  TXLSCellValue GetValue(int32_t ACol, int32_t ARow) const override {
    const auto at = FSheet->Cells.find({ACol, ARow});
    if (at == FSheet->Cells.end()) return {};
    // A reference into the map, unlike the copy that Get returns: the pointer given to OfUnits
    // below must not point into a local that dies on return.
    const TStubCell& c = at->second;
    // Rests on the order of TXLSCellType: the formula kinds have to stand at or after
    // xctFloatFormula and the plain kinds before it.
    const bool formula = c.Type >= xctFloatFormula;
    switch (c.Type) {
      case xctBlank: return TXLSCellValue::OfBlank();
      case xctFloat:
      case xctFloatFormula: return TXLSCellValue::OfNumber(c.Float, formula);
      case xctString:
      case xctStringFormula:
        return TXLSCellValue::OfUnits(c.Text.data(), static_cast<uint16_t>(c.Text.size()), formula);
      case xctBoolean:
      case xctBooleanFormula: return TXLSCellValue::OfBoolean(c.Bool, formula);
      case xctError:
      case xctErrorFormula: return TXLSCellValue::OfError(c.Error, formula);
      default: return {};
    }
  }
  // Blank and empty exclude each other: blank is a stored cell of type xctBlank, empty is a
  // position with no entry or one of type xctNone.
  bool GetAsBlank(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Type == xctBlank; }
  bool GetAsEmpty(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Type == xctNone; }
  std::u16string GetAsFmtString(int32_t ACol, int32_t ARow) const override {
    const TStubCell c = FSheet->Get(ACol, ARow);
    switch (c.Type) {
      case xctFloat:
      case xctFloatFormula: return FloatToGeneralText(c.Float, 15);
      case xctString:
      case xctStringFormula: return c.Text;
      case xctBoolean:
      case xctBooleanFormula: return c.Bool ? u"TRUE" : u"FALSE";
      case xctError:
      case xctErrorFormula: return CellErrorToErrorText(c.Error);
      default: return u"";
    }
  }
  TXLSCellType GetCellType(int32_t ACol, int32_t ARow) const override { return FSheet->Get(ACol, ARow).Type; }
  bool GetIsDateTime(int32_t, int32_t) const override { return false; }
  void SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) override {
    TStubCell c;
    c.Type = xctBoolean;
    c.Bool = AValue;
    Put(ACol, ARow, c);
  }
  void SetAsFloat(int32_t ACol, int32_t ARow, double AValue) override {
    TStubCell c;
    c.Type = xctFloat;
    c.Float = AValue;
    Put(ACol, ARow, c);
  }
  void SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) override {
    TStubCell c;
    c.Type = xctString;
    c.Text = AValue;
    Put(ACol, ARow, c);
  }
  void SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) override {
    TStubCell c;
    c.Type = xctError;
    c.Error = AValue;
    Put(ACol, ARow, c);
  }
  void SetAsBlank(int32_t ACol, int32_t ARow, bool AValue) override {
    // False is no request to fill the cell: whatever is stored there stays.
    if (!AValue) return;
    TStubCell c;
    c.Type = xctBlank;
    Put(ACol, ARow, c);
  }
  // The number is stored whatever the item's type, so a text item built with the default number
  // arrives as a float cell holding 0.
  void SetAsSharedItem(int32_t ACol, int32_t ARow, const TXLSSharedItemsValue& AValue) override {
    SetAsFloat(ACol, ARow, AValue.AsNumeric());
  }
  void ClearAll(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override {
    Note(u"clear", ACol1, ARow1, ACol2, ARow2);
  }
  void AutoWidthCol(int32_t ACol) override { Note(u"width", ACol); }
  std::u16string SheetName() const override { return FSheet->Name; }
  int32_t SheetIndex() const override { return FSheet->Index; }
  void BeginCommand() override { FSheet->Log.push_back(u"begin"); }
  void ApplyCommand() override { FSheet->Log.push_back(u"apply"); }
  void ApplyCommand(int32_t ACol, int32_t ARow) override { Note(u"apply", ACol, ARow); }
  void ApplyCommand(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) override {
    Note(u"apply", ACol1, ARow1, ACol2, ARow2);
  }

  using TXLSRelCells::ClearAll;
  using TXLSRelCells::ApplyCommand;

private:
  void Put(int32_t ACol, int32_t ARow, const TStubCell& ACell) {
    // Replaces the whole entry, so nothing of an earlier value survives a change of type.
    FSheet->Cells[{ACol, ARow}] = ACell;
    // The cell is stored either way; the setting decides just whether the range grows to take it
    // in.
    if (AutoExtend()) IncludeCell(ACol, ARow);
  }
  // Adds a space and the decimal text for each number, so Note(u"apply", 1, 2) logs "apply 1 2".
  // The number of arguments is what tells the logged forms of ApplyCommand apart.
  template <typename... TArgs>
  void Note(const char16_t* AWhat, TArgs... AArgs) {
    std::u16string line = AWhat;
    ((line += u" " + IntToText(AArgs)), ...);
    FSheet->Log.push_back(line);
  }

  // The destructor body lowers Alive before this member is released, so even the last range can
  // still reach the sheet.
  std::shared_ptr<TStubSheet> FSheet;
};

}  // namespace xls::test
