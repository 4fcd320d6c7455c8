#pragma once
// The smaller settings and collections of a sheet: sheet, format and
// calculation properties, protection and protected ranges, scenarios, data
// consolidation, phonetic properties, ignored errors, smart tags, OLE
// objects, controls, web publish items and custom properties.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/core/XpgAnyElement.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

enum TXc12DataConsolidateFunction : uint8_t {
  x12dcfAverage, x12dcfCount, x12dcfCountNums, x12dcfMax, x12dcfMin, x12dcfProduct, x12dcfStdDev,
  x12dcfStdDevp, x12dcfSum, x12dcfVar, x12dcfVarp
};
enum TXc12PhoneticType : uint8_t {
  x12ptHalfwidthKatakana, x12ptFullwidthKatakana, x12ptHiragana, x12ptNoConversion
};
enum TXc12PhoneticAlignment : uint8_t { x12paNoControl, x12paLeft, x12paCenter, x12paDistributed };
enum TXc12DvAspect : uint8_t { x12daDVASPECT_CONTENT, x12daDVASPECT_ICON };
enum TXc12OleUpdate : uint8_t { x12ouOLEUPDATE_ALWAYS, x12ouOLEUPDATE_ONCALL };
enum TXc12WebSourceType : uint8_t {
  x12wstSheet, x12wstPrintArea, x12wstAutoFilter, x12wstRange, x12wstChart, x12wstPivotTable, x12wstQuery,
  x12wstLabel
};

// ---- Sheet, format and calculation properties ------------------------------------

class TXc12OutlinePr {
public:
  void Clear() { *this = TXc12OutlinePr(); }
  XC12_PROPERTY(bool, ApplyStyles)
  XC12_PROPERTY(bool, SummaryBelow)
  XC12_PROPERTY(bool, SummaryRight)
  XC12_PROPERTY(bool, ShowOutlineSymbols)

private:
  bool FApplyStyles = false;
  bool FSummaryBelow = true;
  bool FSummaryRight = true;
  bool FShowOutlineSymbols = true;
};

class TXc12PageSetupPr {
public:
  void Clear() { *this = TXc12PageSetupPr(); }
  XC12_PROPERTY(bool, AutoPageBreaks)
  XC12_PROPERTY(bool, FitToPage)

private:
  bool FAutoPageBreaks = true;
  bool FFitToPage = false;
};

class TXc12SheetPr {
public:
  TXc12SheetPr() { Clear(); }
  // Not synchronised (sync area unset), no transitions, published, no code
  // name, no filter mode, conditions calculated, tab colour unassigned,
  // outline and page-setup properties cleared.
  void Clear();
  XC12_PROPERTY(bool, SyncHorizontal)
  XC12_PROPERTY(bool, SyncVertical)
  XC12_PROPERTY(TXLSCellArea, SyncRef)
  XC12_PROPERTY(bool, TransitionEvaluation)
  XC12_PROPERTY(bool, TransitionEntry)
  XC12_PROPERTY(bool, Published_)
  XC12_PROPERTY_STR(CodeName)
  XC12_PROPERTY(bool, FilterMode)
  XC12_PROPERTY(bool, EnableFormatConditionsCalculation)
  const TXc12Color& TabColor() const { return FTabColor; }
  void SetTabColor(const TXc12Color& AValue) { FTabColor = AValue; }
  XC12_MEMBER(TXc12OutlinePr, OutlinePr)
  XC12_MEMBER(TXc12PageSetupPr, PageSetupPr)

private:
  bool FSyncHorizontal, FSyncVertical;
  TXLSCellArea FSyncRef;
  bool FTransitionEvaluation, FTransitionEntry, FPublished_;
  std::u16string FCodeName;
  bool FFilterMode, FEnableFormatConditionsCalculation;
  TXc12Color FTabColor;
  TXc12OutlinePr FOutlinePr;
  TXc12PageSetupPr FPageSetupPr;
};

class TXc12SheetFormatPr {
public:
  // Base column width 8, everything else 0 or false.
  void Clear() { *this = TXc12SheetFormatPr(); }
  // All nine values.
  void Assign(const TXc12SheetFormatPr& ASrc) { *this = ASrc; }
  XC12_PROPERTY(int32_t, BaseColWidth)
  XC12_PROPERTY(double, DefaultColWidth)
  XC12_PROPERTY(double, DefaultRowHeight)
  XC12_PROPERTY(bool, CustomHeight)
  XC12_PROPERTY(bool, ZeroHeight)
  XC12_PROPERTY(bool, ThickTop)
  XC12_PROPERTY(bool, ThickBottom)
  XC12_PROPERTY(int32_t, OutlineLevelRow)
  XC12_PROPERTY(int32_t, OutlineLevelCol)
  // The height of a row without one of its own, in twips: DefaultRowHeight
  // rounded and at most kMaxRowHeight, 300 (15 points) when it holds none.
  static constexpr int32_t kStdRowHeight = 300;
  static constexpr int32_t kMaxRowHeight = 8190;
  int32_t RowHeightTwips() const {
    if (!std::isfinite(FDefaultRowHeight) || FDefaultRowHeight <= 0) return kStdRowHeight;
    return static_cast<int32_t>(std::min<double>(std::nearbyint(FDefaultRowHeight), kMaxRowHeight));
  }

private:
  int32_t FBaseColWidth = 8;
  double FDefaultColWidth = 0;
  double FDefaultRowHeight = 0;
  bool FCustomHeight = false;
  bool FZeroHeight = false;
  bool FThickTop = false;
  bool FThickBottom = false;
  int32_t FOutlineLevelRow = 0;
  int32_t FOutlineLevelCol = 0;
};

class TXc12SheetCalcPr {
public:
  void Clear() { FFullCalcOnLoad = false; }
  XC12_PROPERTY(bool, FullCalcOnLoad)

private:
  bool FFullCalcOnLoad = false;
};

// ---- Protection ------------------------------------------------------------------

class TXc12SheetProtection {
public:
  // No password; sheet, objects and scenarios unprotected; formatting,
  // inserting and deleting, sorting, autofilter and pivot tables flags set;
  // both cell-selection flags clear.
  void Clear() { *this = TXc12SheetProtection(); }
  // The 16-bit password hash.
  XC12_PROPERTY(uint16_t, Password)
  // Stores the hash of the password text (in the 8-bit code page) and drops
  // the hash of a newer scheme, which would otherwise still hold the old
  // password.
  void SetPasswordAsString(std::u16string_view AValue);
  // The hash of a newer password scheme (algorithm name, base64 hash and
  // salt, iterations), kept as read so that the password survives a copy.
  XC12_PROPERTY_STR(AlgorithmName)
  XC12_PROPERTY_STR(HashValue)
  XC12_PROPERTY_STR(SaltValue)
  XC12_PROPERTY(uint32_t, SpinCount)
  XC12_PROPERTY(bool, Sheet)
  XC12_PROPERTY(bool, Objects)
  XC12_PROPERTY(bool, Scenarios)
  XC12_PROPERTY(bool, FormatCells)
  XC12_PROPERTY(bool, FormatColumns)
  XC12_PROPERTY(bool, FormatRows)
  XC12_PROPERTY(bool, InsertColumns)
  XC12_PROPERTY(bool, InsertRows)
  XC12_PROPERTY(bool, InsertHyperlinks)
  XC12_PROPERTY(bool, DeleteColumns)
  XC12_PROPERTY(bool, DeleteRows)
  XC12_PROPERTY(bool, SelectLockedCells)
  XC12_PROPERTY(bool, Sort)
  XC12_PROPERTY(bool, AutoFilter)
  XC12_PROPERTY(bool, PivotTables)
  XC12_PROPERTY(bool, SelectUnlockedCells)

private:
  uint16_t FPassword = 0;
  std::u16string FAlgorithmName, FHashValue, FSaltValue;
  uint32_t FSpinCount = 0;
  bool FSheet = false, FObjects = false, FScenarios = false;
  bool FFormatCells = true, FFormatColumns = true, FFormatRows = true;
  bool FInsertColumns = true, FInsertRows = true, FInsertHyperlinks = true;
  bool FDeleteColumns = true, FDeleteRows = true;
  bool FSelectLockedCells = false;
  bool FSort = true, FAutoFilter = true, FPivotTables = true;
  bool FSelectUnlockedCells = false;
};

class TXc12ProtectedRange {
public:
  void Clear();
  XC12_PROPERTY(int32_t, Password)
  XC12_MEMBER(TCellAreas, Sqref)
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY_STR(SecurityDescriptor)
  // The hash of a newer password scheme, as for the sheet.
  XC12_PROPERTY_STR(AlgorithmName)
  XC12_PROPERTY_STR(HashValue)
  XC12_PROPERTY_STR(SaltValue)
  XC12_PROPERTY(uint32_t, SpinCount)

private:
  int32_t FPassword = 0;
  TCellAreas FSqref;
  std::u16string FName;
  std::u16string FSecurityDescriptor;
  std::u16string FAlgorithmName, FHashValue, FSaltValue;
  uint32_t FSpinCount = 0;
};

class TXc12ProtectedRanges : public TXc12ObjectList<TXc12ProtectedRange> {};

// ---- Scenarios -------------------------------------------------------------------

class TXc12InputCell {
public:
  void Clear() { *this = TXc12InputCell(); }
  XC12_PROPERTY(int32_t, Row)
  XC12_PROPERTY(int32_t, Col)
  XC12_PROPERTY(bool, Deleted)
  XC12_PROPERTY(bool, Undone)
  XC12_PROPERTY_STR(Val)
  XC12_PROPERTY(int32_t, NumFmtId)

private:
  int32_t FRow = 0;
  int32_t FCol = 0;
  bool FDeleted = false;
  bool FUndone = false;
  std::u16string FVal;
  int32_t FNumFmtId = 0;
};

class Tx12InputCells : public TXc12ObjectList<TXc12InputCell> {
public:
  using TXc12ObjectList<TXc12InputCell>::Add;
  // A new input cell at the cell of the A1 reference (column and row stay 0
  // when the text is no cell reference), appended.
  TXc12InputCell* Add(std::u16string_view ACellRef);
};

class TXc12Scenario {
public:
  // Name, user and comment empty, not locked nor hidden, no input cells;
  // Count stays.
  void Clear();
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY(bool, Locked)
  XC12_PROPERTY(bool, Hidden)
  XC12_PROPERTY(int32_t, Count)
  XC12_PROPERTY_STR(User)
  XC12_PROPERTY_STR(Comment)
  XC12_MEMBER(Tx12InputCells, InputCells)

private:
  std::u16string FName;
  bool FLocked = false;
  bool FHidden = false;
  int32_t FCount = 0;
  std::u16string FUser;
  std::u16string FComment;
  Tx12InputCells FInputCells;
};

class TXc12Scenarios : public TXc12ObjectList<TXc12Scenario> {
public:
  // Frees the scenarios; current and show 0. The areas stay.
  void Clear();
  XC12_PROPERTY(int32_t, Current)
  XC12_PROPERTY(int32_t, Show)
  XC12_MEMBER(TCellAreas, Sqref)

private:
  int32_t FCurrent = 0;
  int32_t FShow = 0;
  TCellAreas FSqref;
};

// ---- Data consolidation and phonetic properties ----------------------------------------

class TXc12DataRef {
public:
  void Clear();
  XC12_PROPERTY(TXLSCellArea, Ref)
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY_STR(Sheet)
  XC12_PROPERTY_STR(RId)

private:
  TXLSCellArea FRef;
  std::u16string FName;
  std::u16string FSheet;
  std::u16string FRId;
};

class TXc12DataRefs : public TXc12ObjectList<TXc12DataRef> {};

class TXc12DataConsolidate {
public:
  // Sum, no labels, no link, no data references.
  void Clear();
  XC12_PROPERTY(TXc12DataConsolidateFunction, Function)
  XC12_PROPERTY(bool, LeftLabels)
  XC12_PROPERTY(bool, TopLabels)
  XC12_PROPERTY(bool, Link)
  XC12_MEMBER(TXc12DataRefs, DataRefs)

private:
  TXc12DataConsolidateFunction FFunction = x12dcfSum;
  bool FLeftLabels = false;
  bool FTopLabels = false;
  bool FLink = false;
  TXc12DataRefs FDataRefs;
};

class TXc12PhoneticPr {
public:
  void Clear() { *this = TXc12PhoneticPr(); }
  XC12_PROPERTY(int32_t, FontId)
  XC12_PROPERTY(TXc12PhoneticType, Type)
  XC12_PROPERTY(TXc12PhoneticAlignment, Alignment)

private:
  int32_t FFontId = 0;
  TXc12PhoneticType FType = x12ptFullwidthKatakana;
  TXc12PhoneticAlignment FAlignment = x12paLeft;
};

// ---- Ignored errors and smart tags ---------------------------------------------------

class TXc12IgnoredError {
public:
  // No areas, all nine flags false.
  void Clear();
  XC12_MEMBER(TCellAreas, Sqref)
  XC12_PROPERTY(bool, EvalError)
  XC12_PROPERTY(bool, TwoDigitTextYear)
  XC12_PROPERTY(bool, NumberStoredAsText)
  XC12_PROPERTY(bool, Formula)
  XC12_PROPERTY(bool, FormulaRange)
  XC12_PROPERTY(bool, UnlockedFormula)
  XC12_PROPERTY(bool, EmptyCellReference)
  XC12_PROPERTY(bool, ListDataValidation)
  XC12_PROPERTY(bool, CalculatedColumn)

private:
  TCellAreas FSqref;
  bool FEvalError = false, FTwoDigitTextYear = false, FNumberStoredAsText = false, FFormula = false;
  bool FFormulaRange = false, FUnlockedFormula = false, FEmptyCellReference = false;
  bool FListDataValidation = false, FCalculatedColumn = false;
};

class TXc12IgnoredErrors : public TXc12ObjectList<TXc12IgnoredError> {};

class TXc12CellSmartTagPr {
public:
  void Clear() {
    FKey.clear();
    FVal.clear();
  }
  XC12_PROPERTY_STR(Key)
  XC12_PROPERTY_STR(Val)

private:
  std::u16string FKey;
  std::u16string FVal;
};

// One smart tag of a cell: its properties and flags.
class TXc12CellSmartTag : public TXc12ObjectList<TXc12CellSmartTagPr> {
public:
  void Clear();
  XC12_PROPERTY(int32_t, Type_)
  XC12_PROPERTY(bool, Deleted)
  XC12_PROPERTY(bool, XmlBased)

private:
  int32_t FType_ = 0;
  bool FDeleted = false;
  bool FXmlBased = false;
};

// The smart tags of one cell.
class TXc12CellSmartTags : public TXc12ObjectList<TXc12CellSmartTag> {
public:
  void Clear();
  XC12_MEMBER(TCellRef, Ref)

private:
  TCellRef FRef;
};

class TXc12SmartTags : public TXc12ObjectList<TXc12CellSmartTags> {};

// ---- OLE objects, controls, web publishing, custom properties --------------------------

class TXc12OleObject {
public:
  void Clear() { *this = TXc12OleObject(); }
  XC12_PROPERTY_STR(ProgId)
  XC12_PROPERTY(TXc12DvAspect, DvAspect)
  XC12_PROPERTY_STR(Link)
  XC12_PROPERTY(TXc12OleUpdate, OleUpdate)
  XC12_PROPERTY(bool, AutoLoad)
  XC12_PROPERTY(int32_t, ShapeId)
  XC12_PROPERTY_STR(RId)
  // The object as read in a block of alternate content (a choice that adds
  // the object's properties, anchor and preview picture, and a plain
  // fallback), kept whole so that a copy holds what the original held;
  // nullptr for an object read plainly.
  const TXPGAnyElement* AlternateContent() const { return FAlternateContent.get(); }
  void SetAlternateContent(std::unique_ptr<TXPGAnyElement> AValue) { FAlternateContent = std::move(AValue); }

private:
  std::u16string FProgId;
  TXc12DvAspect FDvAspect = x12daDVASPECT_CONTENT;
  std::u16string FLink;
  TXc12OleUpdate FOleUpdate = x12ouOLEUPDATE_ALWAYS;
  bool FAutoLoad = false;
  int32_t FShapeId = 0;
  std::u16string FRId;
  std::unique_ptr<TXPGAnyElement> FAlternateContent;
};

class TXc12OleObjects : public TXc12ObjectList<TXc12OleObject> {};

class TXc12Control {
public:
  void Clear() { *this = TXc12Control(); }
  XC12_PROPERTY(int32_t, ShapeId)
  XC12_PROPERTY_STR(RId)
  XC12_PROPERTY_STR(Name)
  // The control as read in a block of alternate content (a choice that adds
  // the control's properties and anchor, and a plain fallback), kept whole
  // as for an OLE object; nullptr for a control read plainly.
  const TXPGAnyElement* AlternateContent() const { return FAlternateContent.get(); }
  void SetAlternateContent(std::unique_ptr<TXPGAnyElement> AValue) { FAlternateContent = std::move(AValue); }

private:
  int32_t FShapeId = 0;
  std::u16string FRId;
  std::u16string FName;
  std::unique_ptr<TXPGAnyElement> FAlternateContent;
};

class TXc12Controls : public TXc12ObjectList<TXc12Control> {};

class TXc12WebPublishItem {
public:
  void Clear() { *this = TXc12WebPublishItem(); }
  XC12_PROPERTY(int32_t, Id)
  XC12_PROPERTY_STR(DivId)
  XC12_PROPERTY(TXc12WebSourceType, SourceType)
  // The published range; unset for an item that publishes no range (a
  // chart, a whole sheet).
  XC12_PROPERTY(TXLSCellArea, SourceRef)
  XC12_PROPERTY_STR(SourceObject)
  XC12_PROPERTY_STR(DestinationFile)
  XC12_PROPERTY_STR(Title)
  XC12_PROPERTY(bool, AutoRepublish)

private:
  int32_t FId = 0;
  std::u16string FDivId;
  TXc12WebSourceType FSourceType = x12wstSheet;
  TXLSCellArea FSourceRef;
  std::u16string FSourceObject;
  std::u16string FDestinationFile;
  std::u16string FTitle;
  bool FAutoRepublish = false;
};

class TXc12WebPublishItems : public TXc12ObjectList<TXc12WebPublishItem> {};

class TXc12CustomProperty {
public:
  void Clear() {
    FName.clear();
    FRId.clear();
  }
  XC12_PROPERTY_STR(Name)
  XC12_PROPERTY_STR(RId)

private:
  std::u16string FName;
  std::u16string FRId;
};

class TXc12CustomProperties : public TXc12ObjectList<TXc12CustomProperty> {};

}  // namespace xls
