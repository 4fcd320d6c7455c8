/*
 * Lets callers read and change options through references into the data model, so a setter takes
 * effect there at once and no copy has to be written back. The exceptions are the right-to-left
 * and save-recalculation flags, which TXLSOptionsDialog holds itself; PrepareWrite has to run
 * before a write for the right-to-left flag to reach the sheet views. Some properties are stored
 * inverted or as one value of an enumeration. The objects own none of the records, which must
 * outlive them.
 */
#pragma once
// Thin property objects over data-model records: the workbook's calculation
// and workbook options, the window data of its first book view, and the
// protection of one worksheet.

#include <cstdint>
#include <string_view>

#include "platform/EnumSet.h"
#include "workbook/model/Xc12DataSheetProps.h"
#include "workbook/model/Xc12DataWorkbook.h"

namespace xls {

class TXc12DataWorksheets;

class TXLSOptionsDialog {
public:
  TXLSOptionsDialog(TXc12CalcPr& ACalcPr, TXc12WorkbookPr& AWorkbookPr) : FCalcPr(ACalcPr), FWorkbookPr(AWorkbookPr) {}
  // The own flags (right to left, save recalculation) back to false.
  void Clear();

  int32_t CalcCount() const { return FCalcPr.IterateCount(); }
  void SetCalcCount(int32_t AValue) { FCalcPr.SetIterateCount(AValue); }
  // An alias of CalcCount: both names read and write the one iterate count.
  int32_t MaxIterations() const { return CalcCount(); }
  void SetMaxIterations(int32_t AValue) { SetCalcCount(AValue); }
  TXc12CalcMode CalcMode() const { return FCalcPr.CalcMode(); }
  void SetCalcMode(TXc12CalcMode AValue) { FCalcPr.SetCalcMode(AValue); }
  double Delta() const { return FCalcPr.IterateDelta(); }
  void SetDelta(double AValue) { FCalcPr.SetIterateDelta(AValue); }
  bool Iteration() const { return FCalcPr.Iterate(); }
  void SetIteration(bool AValue) { FCalcPr.SetIterate(AValue); }
  bool PrecisionAsDisplayed() const { return !FCalcPr.FullPrecision(); }
  // Stored inverted: true here becomes FullPrecision false, and the getter negates it back.
  void SetPrecisionAsDisplayed(bool AValue) { FCalcPr.SetFullPrecision(!AValue); }
  bool R1C1Mode() const { return FCalcPr.RefMode() == x12rmR1C1; }
  // The reference mode is narrowed to two values, so false writes x12rmA1 whatever was there
  // before.
  void SetR1C1Mode(bool AValue) { FCalcPr.SetRefMode(AValue ? x12rmR1C1 : x12rmA1); }
  bool RecalcBeforeSave() const { return FCalcPr.CalcOnSave(); }
  void SetRecalcBeforeSave(bool AValue) { FCalcPr.SetCalcOnSave(AValue); }
  bool Uncalced() const { return !FCalcPr.CalcCompleted(); }
  // Inverted as well: an uncalculated workbook is one whose CalcCompleted is false.
  void SetUncalced(bool AValue) { FCalcPr.SetCalcCompleted(!AValue); }
  bool Date1904() const { return FWorkbookPr.Date1904(); }
  void SetDate1904(bool AValue) { FWorkbookPr.SetDate1904(AValue); }
  bool SaveExtLinkVal() const { return FWorkbookPr.SaveExternalLinkValues(); }
  void SetSaveExtLinkVal(bool AValue) { FWorkbookPr.SetSaveExternalLinkValues(AValue); }
  TXc12Objects ShowObjects() const { return FWorkbookPr.ShowObjects(); }
  void SetShowObjects(TXc12Objects AValue) { FWorkbookPr.SetShowObjects(AValue); }
  // Kept apart from RecalcBeforeSave, which lives in the calculation record; setting one leaves
  // the other unchanged.
  bool SaveRecalc() const { return FSaveRecalc; }
  void SetSaveRecalc(bool AValue) { FSaveRecalc = AValue; }
  bool RightToLeft() const { return FRightToLeft; }
  // Assigning false counts too: the second flag lets PrepareWrite tell an explicit left-to-right,
  // which it writes to the views, from a value nobody set, which leaves the views' own directions
  // alone.
  void SetRightToLeft(bool AValue) {
    FRightToLeft = AValue;
    FRightToLeftAssigned = true;
  }
  bool RightToLeftAssigned() const { return FRightToLeftAssigned; }
  // Before a write: once RightToLeft was written, every sheet view of every
  // sheet takes it.
  void PrepareWrite(TXc12DataWorksheets& ASheets) const;

private:
  TXc12CalcPr& FCalcPr;
  TXc12WorkbookPr& FWorkbookPr;
  bool FRightToLeftAssigned = false;
  bool FRightToLeft = false;
  bool FSaveRecalc = false;
};

enum TWorkbookOption : uint8_t { woHidden, woIconized, woHScroll, woVScroll, woTabs };
using TWorkbookOptions = TEnumSet<TWorkbookOption>;

// The window of the workbook's first book view (a default view is made
// when the list is empty).
class TXLSWorkbookData {
public:
  explicit TXLSWorkbookData(TXc12BookViews& ABookViews) : FBookViews(ABookViews) {}
  // The accessors fetch the view anew on each call, so they keep working if the list's first view
  // is replaced.
  int32_t Left() const { return View().XWindow(); }
  void SetLeft(int32_t AValue) { View().SetXWindow(AValue); }
  int32_t Top() const { return View().YWindow(); }
  void SetTop(int32_t AValue) { View().SetYWindow(AValue); }
  int32_t Width() const { return View().WindowWidth(); }
  void SetWidth(int32_t AValue) { View().SetWindowWidth(AValue); }
  int32_t Height() const { return View().WindowHeight(); }
  void SetHeight(int32_t AValue) { View().SetWindowHeight(AValue); }
  int32_t SelectedTab() const { return View().ActiveTab(); }
  void SetSelectedTab(int32_t AValue) { View().SetActiveTab(AValue); }
  TWorkbookOptions Options() const;
  void SetOptions(TWorkbookOptions AValue);

private:
  // Const although it may add a view: the list is held by reference, and the constness of this
  // object does not extend to it.
  TXc12BookView& View() const;
  TXc12BookViews& FBookViews;
};

class TXLSSheetProtection {
public:
  explicit TXLSSheetProtection(TXc12SheetProtection& AProtection) : FProtection(AProtection) {}
  void Clear() { FProtection.Clear(); }
  // Stores the 16-bit hash; a non-empty password also protects the sheet,
  // its objects and its scenarios.
  void SetPassword(std::u16string_view AValue);
  uint16_t PasswordHash() const { return FProtection.Password(); }

// Expands to a getter and a setter that forward to the record's methods of the same name: Sheet
// gives Sheet() and SetSheet(bool). The argument must therefore match the record's spelling.
#define XLS_PROTECTION_FLAG(AName) \
  bool AName() const { return FProtection.AName(); } \
  void Set##AName(bool AValue) { FProtection.Set##AName(AValue); }
  XLS_PROTECTION_FLAG(Sheet)
  XLS_PROTECTION_FLAG(Objects)
  XLS_PROTECTION_FLAG(Scenarios)
  XLS_PROTECTION_FLAG(FormatCells)
  XLS_PROTECTION_FLAG(FormatColumns)
  XLS_PROTECTION_FLAG(FormatRows)
  XLS_PROTECTION_FLAG(InsertColumns)
  XLS_PROTECTION_FLAG(InsertRows)
  XLS_PROTECTION_FLAG(InsertHyperlinks)
  XLS_PROTECTION_FLAG(DeleteColumns)
  XLS_PROTECTION_FLAG(DeleteRows)
  XLS_PROTECTION_FLAG(SelectLockedCells)
  XLS_PROTECTION_FLAG(Sort)
  XLS_PROTECTION_FLAG(AutoFilter)
  XLS_PROTECTION_FLAG(PivotTables)
  XLS_PROTECTION_FLAG(SelectUnlockedCells)
#undef XLS_PROTECTION_FLAG

private:
  TXc12SheetProtection& FProtection;
};

}  // namespace xls
