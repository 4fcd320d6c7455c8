#pragma once
// The API's conditional formats of a sheet: the data model's list and
// items, made through the facade's class factory; each item knows its
// sheet. An item evaluates its rules: for one area of the format a caller
// prepares the rules (BeginExecute), then asks for each cell of that area
// which result applies (Execute) and reads the result's values.
//
// Preparing an area costs the cells the sheet stores inside it, never the
// area's size: a format over a whole sheet holding a few cells is prepared
// by walking those cells. The rules that rank or scale values (colour
// scales, data bars, icon sets, top/bottom, average) count only the
// numbers of the area and leave every other cell unformatted; missing
// cells are blank for the duplicate and unique rules.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/api/XLSAreaMoveCopy.h"
#include "workbook/formula/XLSFormulaValue.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXc12DataWorksheet;
class TXc12Manager;
class TXLSFormulaHandler;
class TXLSCellMMU;

enum TXSSCondFmtResultType : uint8_t {
  xcfrtNone,
  xcfrtDXF,
  xcfrtColor,
  xcfrtDataBar,
  xcfrtDataBarNoText,
  xcfrtIcon,
  xcfrtIconNoText
};

class TXLSConditionalFormat : public TXLSAreaMoveCopy<TXc12ConditionalFormatting> {
public:
  using TXc12ConditionalFormatting::Assign;

  TXLSConditionalFormat(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
      : FManager(AManager), FFormulas(AFormulas) {}
  TXc12Manager* Manager() const { return FManager; }
  TXLSFormulaHandler* Formulas() const { return FFormulas; }
  // The sheet the format belongs to; set by the list that makes it.
  TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
  void SetXc12Sheet(TXc12DataWorksheet* AValue) { FXc12Sheet = AValue; }
  // The covered areas.
  TCellAreas& Areas() { return SQRef(); }

  // Prepares the rules for the area at that index of the areas (EListError
  // outside them): compiles the rules' formulas and thresholds and gathers
  // the values the colour scales, data bars, icon sets, top/bottom, average
  // and duplicate rules compare with.
  void BeginExecute(int32_t ASqRefIndex);
  // The result of the first rule, in list order, that applies to the cell
  // of the prepared area; xcfrtNone when none does (or nothing is
  // prepared). Raises nothing of its own: a formula that cannot be
  // evaluated counts as 0 or as a failed test.
  TXSSCondFmtResultType Execute(int32_t ACol, int32_t ARow);

  // The result values, valid after an Execute that answered their kind.
  uint32_t ResultColor() const { return FResColor; }
  TXc12DXF* ResultDXF() const { return FResDXF; }
  double ResPercent() const { return FResPercent; }
  int32_t ResIconIndex() const { return FResIconIndex; }
  TXc12IconSetType ResIconStyle() const { return FResIconStyle; }

  // A new differential format in the style sheet, with a font of that
  // style when AFontStyle is not empty and a fill of background AFill when
  // AFill is assigned; it becomes the rule's format. ARule must not be null.
  void SetStyle(TXc12CfRule* ARule, TXc12FontStyles AFontStyle, const TXc12Color& AFill);

  // Takes over another conditional format (EXLSException for any other item).
  void Assign(const TXLSMoveCopyItem& ASource) override;

protected:
  // The areas follow copied, moved and deleted cells.
  TCellAreas& ItemAreas() override { return SQRef(); }

private:
  // The thresholds of one rule as values, evaluated once per preparation.
  using TThresholds = std::vector<double>;

  TXLSCellMMU* SheetCells() const;
  int32_t SheetIndex() const;
  // The byte code of a text compiled for the sheet (a leading "=" allowed);
  // empty when the text is empty or cannot be compiled.
  std::vector<TXLSPtgs> Compile(const std::u16string& AText) const;
  // The number a code gives on the sheet at the cell; 0 for any other result.
  double EvaluateNumber(const TXLSPtgs* APtgs, int32_t APtgsSize, int32_t ACol, int32_t ARow) const;
  double CfvoNumber(TXc12Cfvo& ACfvo);
  // The absolute value of a threshold of the prepared area.
  double ThresholdValue(TXc12Cfvo& ACfvo, const TXc12CfRule& ARule);
  // The value at position AIndex of the prepared area's numbers sorted
  // ascending (clamped to the numbers there are).
  double SortedValue(int64_t AIndex) const;
  double Percentile(double AFraction) const;
  void PrepareRule(int32_t AIndex, TXc12CfRule& ARule);
  TXSSCondFmtResultType ExecuteRule(int32_t AIndex, TXc12CfRule& ARule, int32_t ACol, int32_t ARow);
  // Formula AIndex of a rule as it stands for the cell: written for the
  // format's anchor cell, its relative references moved with the cell.
  TXLSFormulaValue EvaluateAt(const TXc12CfRule& ARule, int32_t AIndex, int32_t ACol, int32_t ARow) const;
  bool ExecuteFormula(const TXc12CfRule& ARule, int32_t ACol, int32_t ARow) const;
  bool ExecuteTop10(const TXc12CfRule& ARule, double AValue) const;
  bool HasDuplicate(int32_t ACol, int32_t ARow, bool& ABlank) const;
  void ExecuteColorScale(const TXc12CfRule& ARule, const TThresholds& AThresholds, double AValue);
  int32_t IconIndex(const TXc12CfRule& ARule, const TThresholds& AThresholds, double AValue) const;

  TXc12Manager* FManager;
  TXLSFormulaHandler* FFormulas;
  TXc12DataWorksheet* FXc12Sheet = nullptr;

  bool FPrepared = false;
  TXLSCellArea FCurrArea{};
  // The top-left cell of the first area: rule formulas are written for it.
  int32_t FAnchorCol = 0, FAnchorRow = 0;
  std::vector<double> FValues;     // the numbers of the prepared area, sorted ascending
  // Stored cells of the prepared area by their comparison key (class and
  // value), for the duplicate and unique rules.
  std::unordered_map<std::u16string, int64_t> FKeyCounts;
  std::vector<TThresholds> FThresholds;  // per rule index

  uint32_t FResColor = 0;
  TXc12DXF* FResDXF = nullptr;
  double FResPercent = 0;
  int32_t FResIconIndex = 0;
  TXc12IconSetType FResIconStyle = x12ist3Arrows;
};

class TXLSConditionalFormats : public TXc12ConditionalFormattings {
public:
  using TXc12ConditionalFormattings::TXc12ConditionalFormattings;
  // A new format from the class factory, given the list's sheet; not yet
  // in the list.
  std::unique_ptr<TXc12ConditionalFormatting> CreateMember() override;
  // A new format, given the workbook's manager, formula handler and this
  // list's sheet, appended.
  TXLSConditionalFormat* AddCF();
  // The first format, in list order, one of whose areas holds the cell;
  // nullptr when none.
  TXLSConditionalFormat* Find(int32_t ACol, int32_t ARow) const;
  // For each format in order, the parts of its areas inside the rectangle,
  // clipped to it, appended to AList with Obj := the format.
  void FillHitList(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, TBaseCellAreas& AList) const;
  // EListError outside the list.
  TXLSConditionalFormat* Items(int32_t AIndex) const;
  TXLSConditionalFormat* operator[](int32_t AIndex) const { return Items(AIndex); }
};

}  // namespace xls
