#pragma once
// The conditional formats and the data validations of a sheet. Both lists
// follow the sheet's edits by themselves: lines inserted or deleted move and
// resize their areas (an item left with none goes), a copied or moved block
// takes the parts inside it along when the copy asks for them, a cleared
// block loses them when the clear asks for it; their formula texts follow
// their anchors, and on other sheets the references to an edited sheet; a
// copied sheet's items replace the target sheet's. The
// lists get their items from the class factory so that the API's classes
// are what lives in them. A rule's differential format lives in the style
// sheet's DXF list.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "workbook/model/CellAreas.h"
#include "workbook/model/SheetObjectList.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSFormulaHelper.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

class TXc12DXF;
class TXc12DataWorksheet;

enum TXc12CfType : uint8_t {
  x12ctExpression, x12ctCellIs, x12ctColorScale, x12ctDataBar, x12ctIconSet, x12ctTop10,
  x12ctUniqueValues, x12ctDuplicateValues, x12ctContainsText, x12ctNotContainsText, x12ctBeginsWith,
  x12ctEndsWith, x12ctContainsBlanks, x12ctNotContainsBlanks, x12ctContainsErrors, x12ctNotContainsErrors,
  x12ctTimePeriod, x12ctAboveAverage
};
enum TXc12ConditionalFormattingOperator : uint8_t {
  x12cfoLessThan, x12cfoLessThanOrEqual, x12cfoEqual, x12cfoNotEqual, x12cfoGreaterThanOrEqual,
  x12cfoGreaterThan, x12cfoBetween, x12cfoNotBetween, x12cfoContainsText, x12cfoNotContains,
  x12cfoBeginsWith, x12cfoEndsWith
};
enum TXc12TimePeriod : uint8_t {
  x12tpToday, x12tpYesterday, x12tpTomorrow, x12tpLast7Days, x12tpThisMonth, x12tpLastMonth,
  x12tpNextMonth, x12tpThisWeek, x12tpLastWeek, x12tpNextWeek
};
enum TXc12CfvoType : uint8_t { x12ctNum, x12ctPercent, x12ctMax, x12ctMin, x12ctFormula, x12ctPercentile };
enum TXc12IconSetType : uint8_t {
  x12ist3Arrows, x12ist3ArrowsGray, x12ist3Flags, x12ist3TrafficLights1, x12ist3TrafficLights2,
  x12ist3Signs, x12ist3Symbols, x12ist3Symbols2, x12ist4Arrows, x12ist4ArrowsGray, x12ist4RedToBlack,
  x12ist4Rating, x12ist4TrafficLights, x12ist5Arrows, x12ist5ArrowsGray, x12ist5Rating, x12ist5Quarters
};
enum TXc12DataValidationType : uint8_t {
  x12dvtNone, x12dvtWhole, x12dvtDecimal, x12dvtList, x12dvtDate, x12dvtTime, x12dvtTextLength, x12dvtCustom
};
enum TXc12DataValidationErrorStyle : uint8_t { x12dvesStop, x12dvesWarning, x12dvesInformation };
enum TXc12DataValidationImeMode : uint8_t {
  x12dvimNoControl, x12dvimOff, x12dvimOn, x12dvimDisabled, x12dvimHiragana, x12dvimFullKatakana,
  x12dvimHalfKatakana, x12dvimFullAlpha, x12dvimHalfAlpha, x12dvimFullHangul, x12dvimHalfHangul
};
enum TXc12DataValidationOperator : uint8_t {
  x12dvoBetween, x12dvoNotBetween, x12dvoEqual, x12dvoNotEqual, x12dvoLessThan, x12dvoLessThanOrEqual,
  x12dvoGreaterThan, x12dvoGreaterThanOrEqual
};

// The differential format that a copy of a rule (or of a colour filter)
// takes, given the copy's current one and the source's:
// - no source DXF: the copy keeps its own;
// - a copy without a DXF: a new DXF, equal to the source's, added to the
//   source DXF's list;
// - a copy whose DXF is in the source DXF's list: the source's DXF itself;
// - a copy whose DXF is in another list (another workbook): the DXF of the
//   copy's list equal to the source's, or a new one added there, so that
//   the copy never points into another workbook's style sheet.
TXc12DXF* Xc12CopyDXFRef(TXc12DXF* ACopyDXF, TXc12DXF* ASourceDXF);

// Owned compiled-formula bytes; empty means none.
using TXc12PtgsBytes = std::vector<TXLSPtgs>;

// A conditional-format value object (a threshold of a colour scale, data bar
// or icon set).
class TXc12Cfvo {
public:
  TXc12Cfvo() { Clear(); }
  // Type x12ctNum, empty value, Gte true; the compiled formula stays.
  void Clear();
  void Clear(TXc12CfvoType AType, std::u16string AVal, bool AGte);
  // Type, value and Gte; the compiled formula too when the source has one.
  void Assign(const TXc12Cfvo& ACfvo);

  TXc12CfvoType Type_() const { return FType; }
  void SetType_(TXc12CfvoType AValue) { FType = AValue; }
  XC12_PROPERTY_STR(Val)
  XC12_PROPERTY(bool, Gte)
  // nullptr when there is none.
  const TXLSPtgs* Ptgs() const { return FPtgs.empty() ? nullptr : FPtgs.data(); }
  int32_t PtgsSz() const { return static_cast<int32_t>(FPtgs.size()); }
  // Keeps a copy of ASize bytes (nullptr or a size of 0 or less: none).
  void SetPtgs(const TXLSPtgs* APtgs, int32_t ASize);
  // Val read with "." decimals, 0 when it is no number.
  double AsFloat() const;
  // Val := the number in the general form with "." decimals.
  void SetAsFloat(double AValue);
  double AsPercent() const { return AsFloat() / 100; }

private:
  TXc12CfvoType FType = x12ctNum;
  std::u16string FVal;
  bool FGte = true;
  TXc12PtgsBytes FPtgs;
};

class TXc12Cfvos : public TXc12ObjectList<TXc12Cfvo> {
public:
  using TXc12ObjectList<TXc12Cfvo>::Add;
  TXc12Cfvo* Add(TXc12CfvoType AType, std::u16string AVal, bool AGte);
  void Assign(const TXc12Cfvos& ACfvos) { AssignItems(ACfvos); }
};

// Colours kept by value.
class TXc12Colors {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Add(const TXc12Color& AColor) { FItems.push_back(AColor); }
  // An RGB colour of that value.
  void Add(uint32_t ARGB);
  // A copy; EListError outside 0..Count - 1.
  TXc12Color Items(int32_t AIndex) const;
  TXc12Color operator[](int32_t AIndex) const { return Items(AIndex); }
  void Clear() { FItems.clear(); }
  void Assign(const TXc12Colors& AColors) { FItems = AColors.FItems; }

private:
  std::vector<TXc12Color> FItems;
};

class TXc12ColorScale {
public:
  void Clear();
  void Assign(const TXc12ColorScale& ASource);
  XC12_MEMBER(TXc12Cfvos, Cfvos)
  XC12_MEMBER(TXc12Colors, Colors)

private:
  TXc12Cfvos FCfvos;
  TXc12Colors FColors;
};

class TXc12DataBar {
public:
  TXc12DataBar() { Clear(); }
  // Lengths 10 and 90, value shown, colour unassigned, both values cleared.
  void Clear();
  void Assign(const TXc12DataBar& ASource);
  XC12_PROPERTY(int32_t, MinLength)
  XC12_PROPERTY(int32_t, MaxLength)
  XC12_PROPERTY(bool, ShowValue)
  const TXc12Color& Color() const { return FColor; }
  void SetColor(const TXc12Color& AValue) { FColor = AValue; }
  XC12_MEMBER(TXc12Cfvo, Cfvo1)
  XC12_MEMBER(TXc12Cfvo, Cfvo2)

private:
  int32_t FMinLength = 10;
  int32_t FMaxLength = 90;
  bool FShowValue = true;
  TXc12Color FColor;
  TXc12Cfvo FCfvo1;
  TXc12Cfvo FCfvo2;
};

class TXc12IconSet {
public:
  TXc12IconSet() { Clear(); }
  // 3 traffic lights, value shown, percentages, not reversed; the value list
  // is kept.
  void Clear();
  void Assign(const TXc12IconSet& ASource);
  XC12_PROPERTY(TXc12IconSetType, IconSet)
  XC12_PROPERTY(bool, ShowValue)
  XC12_PROPERTY(bool, Percent)
  XC12_PROPERTY(bool, Reverse)
  XC12_MEMBER(TXc12Cfvos, Cfvos)

private:
  TXc12IconSetType FIconSet = x12ist3TrafficLights1;
  bool FShowValue = true;
  bool FPercent = true;
  bool FReverse = false;
  TXc12Cfvos FCfvos;
};

class TXc12CfRule {
public:
  TXc12CfRule() { Clear(); }
  // Type, operator and time period not given (255), no DXF, the flags and
  // numbers to their defaults, the three members cleared. Formulas, their
  // compiled forms and the working values stay.
  void Clear();
  void Assign(const TXc12CfRule& ARule);

  int32_t FormulaMaxCount() const { return 3; }
  // Index 0..2; any other raises EListError "Index out of range".
  const std::u16string& Formulas(int32_t AIndex) const;
  // Stores the text and drops the index's compiled formula, so that the
  // text is compiled again when needed.
  void SetFormulas(int32_t AIndex, std::u16string AValue);
  const TXLSPtgs* Ptgs(int32_t AIndex) const;
  int32_t PtgsSz(int32_t AIndex) const;
  // Keeps a copy of the bytes (nullptr or a size of 0 or less: none).
  void SetPtgs(int32_t AIndex, const TXLSPtgs* APtgs, int32_t ASize);

  // The working values of an evaluation. EListError outside 0..ValuesCount - 1.
  double Values(int32_t AIndex) const;
  void SetValues(int32_t AIndex, double AValue);
  int32_t ValuesCount() const { return static_cast<int32_t>(FValues.size()); }
  // A negative count counts as 0.
  void SetValuesCount(int32_t AValue);
  void SortValues();

  XC12_PROPERTY(TXc12CfType, Type_)
  // The rule's differential format, an item of the style sheet's DXF list
  // (not owned); nullptr when none.
  XC12_PROPERTY(TXc12DXF*, DXF)
  XC12_PROPERTY(int32_t, Priority)
  XC12_PROPERTY(bool, StopIfTrue)
  XC12_PROPERTY(bool, AboveAverage)
  XC12_PROPERTY(bool, Percent)
  XC12_PROPERTY(bool, Bottom)
  XC12_PROPERTY(TXc12ConditionalFormattingOperator, Operator)
  XC12_PROPERTY_STR(Text)
  XC12_PROPERTY(TXc12TimePeriod, TimePeriod)
  XC12_PROPERTY(int32_t, Rank)
  XC12_PROPERTY(int32_t, StdDev)
  XC12_PROPERTY(bool, EqualAverage)
  XC12_MEMBER(TXc12ColorScale, ColorScale)
  XC12_MEMBER(TXc12DataBar, DataBar)
  XC12_MEMBER(TXc12IconSet, IconSet)
  XC12_PROPERTY(double, ValAverage)
  XC12_PROPERTY(double, ValMin)
  XC12_PROPERTY(double, ValMax)
  // The id that ties the rule to its newer form in the sheet's kept
  // extension list (a data bar's further settings), empty for none. A copy
  // is not tied: the newer form covers the original's cells only.
  XC12_PROPERTY_STR(ExtId)

private:
  static void CheckIndex(int32_t AIndex);

  std::u16string FFormula[3];
  TXc12PtgsBytes FPtgs[3];
  TXc12CfType FType_;
  TXc12DXF* FDXF;
  int32_t FPriority;
  bool FStopIfTrue;
  bool FAboveAverage;
  bool FPercent;
  bool FBottom;
  TXc12ConditionalFormattingOperator FOperator;
  std::u16string FText;
  std::u16string FExtId;
  TXc12TimePeriod FTimePeriod;
  int32_t FRank;
  int32_t FStdDev;
  bool FEqualAverage;
  TXc12ColorScale FColorScale;
  TXc12DataBar FDataBar;
  TXc12IconSet FIconSet;
  double FValAverage = 0;
  double FValMin = 0;
  double FValMax = 0;
  std::vector<double> FValues;
};

class TXc12CfRules : public TXc12ObjectList<TXc12CfRule> {
public:
  void Assign(const TXc12CfRules& ARules) { AssignItems(ARules); }
};

// One conditional format: the areas it applies to and its rules. The
// move/copy edits stay with the API's subclass.
class TXc12ConditionalFormatting : public TXLSMoveCopyItem {
public:
  using TXLSMoveCopyItem::Assign;

  // Empties the areas and the rules; Pivot stays.
  void Clear();
  // Pivot, the areas and (copies of) the rules.
  void Assign(const TXc12ConditionalFormatting& ACondFmt);

  XC12_PROPERTY(bool, Pivot)
  XC12_MEMBER(TCellAreas, SQRef)
  XC12_MEMBER(TXc12CfRules, CfRules)

private:
  bool FPivot = false;
  TCellAreas FSQRef;
  TXc12CfRules FCfRules;
};

class TXc12ConditionalFormattings : public TXLSMoveCopyList, public TSheetObject {
public:
  explicit TXc12ConditionalFormattings(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}

  // A new item from CreateMember, appended.
  TXLSMoveCopyItem* Add() override { return AddCF(); }
  TXc12ConditionalFormatting* AddCF();
  // A new item that is not yet in the list. Here it comes from the class
  // factory (xcftConditionalFormat); the API's list also gives it its sheet.
  virtual std::unique_ptr<TXc12ConditionalFormatting> CreateMember();
  // Empties the list, then appends a copy of every item of ACondFmts.
  void Assign(const TXc12ConditionalFormattings& ACondFmts);
  void FollowEdit(const TSheetEdit& AEdit) override;

  TXc12ConditionalFormatting* Items(int32_t AIndex) const {
    return static_cast<TXc12ConditionalFormatting*>(TXLSMoveCopyList::Items(AIndex));
  }
  TXc12ConditionalFormatting* operator[](int32_t AIndex) const { return Items(AIndex); }
  TXc12DataWorksheet* Xc12Sheet() const { return FXc12Sheet; }
  void SetXc12Sheet(TXc12DataWorksheet* AValue) { FXc12Sheet = AValue; }
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
  TXLSClassFactory* FClassFactory;
  TXc12DataWorksheet* FXc12Sheet = nullptr;
};

class TXc12DataValidation : public TXLSMoveCopyItem {
public:
  using TXLSMoveCopyItem::Assign;

  TXc12DataValidation() { Clear(); }
  // The one-byte values 0, the flags false, the texts empty, the areas emptied.
  void Clear();
  // Every field; the areas through the area list's Assign.
  void Assign(const TXc12DataValidation& AValidation);

  XC12_PROPERTY(TXc12DataValidationType, Type_)
  XC12_PROPERTY(TXc12DataValidationErrorStyle, ErrorStyle)
  XC12_PROPERTY(TXc12DataValidationImeMode, ImeMode)
  XC12_PROPERTY(TXc12DataValidationOperator, Operator_)
  XC12_PROPERTY(bool, AllowBlank)
  XC12_PROPERTY(bool, ShowDropDown)
  XC12_PROPERTY(bool, ShowInputMessage)
  XC12_PROPERTY(bool, ShowErrorMessage)
  XC12_PROPERTY_STR(ErrorTitle)
  XC12_PROPERTY_STR(Error)
  XC12_PROPERTY_STR(PromptTitle)
  XC12_PROPERTY_STR(Prompt)
  XC12_MEMBER(TCellAreas, Sqref)
  XC12_PROPERTY_STR(Formula1)
  XC12_PROPERTY_STR(Formula2)

private:
  TXc12DataValidationType FType_;
  TXc12DataValidationErrorStyle FErrorStyle;
  TXc12DataValidationImeMode FImeMode;
  TXc12DataValidationOperator FOperator_;
  bool FAllowBlank;
  bool FShowDropDown;
  bool FShowInputMessage;
  bool FShowErrorMessage;
  std::u16string FErrorTitle;
  std::u16string FError;
  std::u16string FPromptTitle;
  std::u16string FPrompt;
  TCellAreas FSqref;
  std::u16string FFormula1;
  std::u16string FFormula2;
};

class TXc12DataValidations : public TXLSMoveCopyList, public TSheetObject {
public:
  explicit TXc12DataValidations(TXLSClassFactory* AClassFactory) : FClassFactory(AClassFactory) {}

  TXLSMoveCopyItem* Add() override { return AddDV(); }
  TXc12DataValidation* AddDV();
  // A new validation from the class factory (xcftDataValidationsMember),
  // not yet in the list.
  virtual std::unique_ptr<TXc12DataValidation> CreateMember();
  // Frees the items; prompts enabled again and the window position 0, 0.
  void Clear();
  // Empties the list, then appends a copy of every item of AValidations.
  void Assign(const TXc12DataValidations& AValidations);
  void FollowEdit(const TSheetEdit& AEdit) override;

  TXc12DataValidation* Items(int32_t AIndex) const {
    return static_cast<TXc12DataValidation*>(TXLSMoveCopyList::Items(AIndex));
  }
  TXc12DataValidation* operator[](int32_t AIndex) const { return Items(AIndex); }
  XC12_PROPERTY(bool, DisablePrompts)
  XC12_PROPERTY(int32_t, XWindow)
  XC12_PROPERTY(int32_t, YWindow)
  TXLSClassFactory* ClassFactory() const { return FClassFactory; }

private:
  TXLSClassFactory* FClassFactory;
  bool FDisablePrompts = false;
  int32_t FXWindow = 0;
  int32_t FYWindow = 0;
};

}  // namespace xls
