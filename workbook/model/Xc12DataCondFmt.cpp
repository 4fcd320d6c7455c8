/*
 * Keeps the rules and settings of a sheet's conditional formats and data validations, and carries
 * them through edits. Data spreads by nested Assign calls: a list copies items, a conditional
 * format copies its areas and rules, and a rule copies its colour scale, data bar and icon set and
 * has its DXF pointer resolved against the DXF lists. Edits arrive at the two FollowEdit methods,
 * which share one template that branches first on whether this sheet was edited and then on the
 * kind of edit. Formula texts depend on the item's anchor, so the old anchor has to be read before
 * the areas change.
 */
#include "workbook/model/Xc12DataCondFmt.h"

#include <vector>

#include "platform/NumberText.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/AreaItemTransfer.h"
#include "workbook/model/XLSObjectFormulas.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12StyleLists.h"

namespace xls {

namespace {

// A null pointer or a size of 0 or less empties the target, so an empty vector is the one form of
// "no compiled formula" that the Ptgs getters have to test for.
void CopyPtgs(TXc12PtgsBytes& ATarget, const TXLSPtgs* APtgs, int32_t ASize) {
  if (!APtgs || ASize <= 0)
    ATarget.clear();
  else
    ATarget.assign(APtgs, APtgs + ASize);
}

TXc12DXF* AddEqualDXF(TXc12DXFs& AList, const TXc12DXF& ASource) {
  TXc12DXF* dxf = AList.Add();
  dxf->Assign(ASource);
  return dxf;
}

}  // namespace

// The lists are found through each DXF's owner, so the result depends on where the two DXFs live
// and not just on their contents.
TXc12DXF* Xc12CopyDXFRef(TXc12DXF* ACopyDXF, TXc12DXF* ASourceDXF) {
  if (!ASourceDXF) return ACopyDXF;
  auto* sourceList = dynamic_cast<TXc12DXFs*>(ASourceDXF->Owner());
  // With no list to add to, the source's DXF itself is shared.
  if (!ACopyDXF) return sourceList ? AddEqualDXF(*sourceList, *ASourceDXF) : ASourceDXF;
  auto* copyList = dynamic_cast<TXc12DXFs*>(ACopyDXF->Owner());
  // This also holds when neither DXF is owned by a DXF list, as both casts then give nullptr. Past
  // this line at least one list exists, which is why target below can't be null.
  if (copyList == sourceList) return ASourceDXF;
  TXc12DXFs* target = copyList ? copyList : sourceList;
  // Looking for an equal DXF first keeps the target list from growing by one entry each time the
  // same format is copied in.
  if (TXc12DXF* found = target->Find(*ASourceDXF)) return found;
  return AddEqualDXF(*target, *ASourceDXF);
}

// ---- Value objects ------------------------------------------------------------

void TXc12Cfvo::Clear() { Clear(x12ctNum, u"", true); }

void TXc12Cfvo::Clear(TXc12CfvoType AType, std::u16string AVal, bool AGte) {
  FType = AType;
  FVal = std::move(AVal);
  FGte = AGte;
}

void TXc12Cfvo::Assign(const TXc12Cfvo& ACfvo) {
  if (&ACfvo == this) return;
  FType = ACfvo.FType;
  FVal = ACfvo.FVal;
  FGte = ACfvo.FGte;
  if (!ACfvo.FPtgs.empty()) FPtgs = ACfvo.FPtgs;
}

void TXc12Cfvo::SetPtgs(const TXLSPtgs* APtgs, int32_t ASize) { CopyPtgs(FPtgs, APtgs, ASize); }

double TXc12Cfvo::AsFloat() const { return XmlStrToFloatDef(FVal, 0); }

// Writes up to 15 significant digits with a fixed point, the form AsFloat reads back whatever the
// user's locale is.
void TXc12Cfvo::SetAsFloat(double AValue) { FVal = FloatToGeneralText(AValue, 15, u'.'); }

// The item joins the list first and is then filled through the three-argument Clear. The list
// keeps ownership; the returned pointer is for further settings.
TXc12Cfvo* TXc12Cfvos::Add(TXc12CfvoType AType, std::u16string AVal, bool AGte) {
  TXc12Cfvo* cfvo = Add();
  cfvo->Clear(AType, std::move(AVal), AGte);
  return cfvo;
}

void TXc12Colors::Add(uint32_t ARGB) { FItems.push_back(RGBToXc12Color(ARGB)); }

TXc12Color TXc12Colors::Items(int32_t AIndex) const {
  // The check comes before the cast to size_t, where -1 would turn into a huge index.
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

// ---- Colour scale, data bar, icon set -------------------------------------------

void TXc12ColorScale::Clear() {
  FCfvos.Clear();
  FColors.Clear();
}

void TXc12ColorScale::Assign(const TXc12ColorScale& ASource) {
  // Without this test a self-assignment would clear the thresholds and colours before copying
  // them.
  if (&ASource == this) return;
  Clear();
  FCfvos.Assign(ASource.FCfvos);
  FColors.Assign(ASource.FColors);
}

void TXc12DataBar::Clear() {
  FMinLength = 10;
  FMaxLength = 90;
  FShowValue = true;
  FColor = TXc12Color();
  // Has to follow the line above, which replaces the whole colour and would overwrite the type.
  FColor.ColorType = exctUnassigned;
  FCfvo1.Clear();
  FCfvo2.Clear();
}

void TXc12DataBar::Assign(const TXc12DataBar& ASource) {
  FMinLength = ASource.FMinLength;
  FMaxLength = ASource.FMaxLength;
  FShowValue = ASource.FShowValue;
  FColor = ASource.FColor;
  FCfvo1.Assign(ASource.FCfvo1);
  FCfvo2.Assign(ASource.FCfvo2);
}

void TXc12IconSet::Clear() {
  FIconSet = x12ist3TrafficLights1;
  FShowValue = true;
  FPercent = true;
  FReverse = false;
}

void TXc12IconSet::Assign(const TXc12IconSet& ASource) {
  FIconSet = ASource.FIconSet;
  FShowValue = ASource.FShowValue;
  FPercent = ASource.FPercent;
  FReverse = ASource.FReverse;
  FCfvos.Assign(ASource.FCfvos);
}

// ---- Rules ---------------------------------------------------------------------

void TXc12CfRule::Clear() {
  // Expression is enumerator 0, so 0 can't stand for "no type". The not-given value lies outside
  // the enumerators, as it does for the operator and the time period below.
  FType_ = static_cast<TXc12CfType>(Xc12NotGiven);
  FDXF = nullptr;
  FPriority = 0;
  FStopIfTrue = false;
  FAboveAverage = true;
  FPercent = false;
  FBottom = false;
  FOperator = static_cast<TXc12ConditionalFormattingOperator>(Xc12NotGiven);
  FText.clear();
  FTimePeriod = static_cast<TXc12TimePeriod>(Xc12NotGiven);
  FRank = 0;
  FStdDev = 0;
  FEqualAverage = false;
  FColorScale.Clear();
  FDataBar.Clear();
  FIconSet.Clear();
  FExtId.clear();
}

// The evaluation results (FValues, FValAverage, FValMin, FValMax) are not copied; the target keeps
// its own.
void TXc12CfRule::Assign(const TXc12CfRule& ARule) {
  if (&ARule == this) return;
  for (int32_t i = 0; i < 3; ++i) {
    FFormula[i] = ARule.FFormula[i];
    if (!ARule.FPtgs[i].empty()) FPtgs[i] = ARule.FPtgs[i];
  }
  FType_ = ARule.FType_;
  // The target's current DXF decides the outcome, so it is passed in rather than overwritten. A
  // freshly made rule has none and gets a new DXF equal to the source's; a rule whose DXF is
  // already in the source's list ends up sharing the source's DXF.
  FDXF = Xc12CopyDXFRef(FDXF, ARule.FDXF);
  FPriority = ARule.FPriority;
  FStopIfTrue = ARule.FStopIfTrue;
  FAboveAverage = ARule.FAboveAverage;
  FPercent = ARule.FPercent;
  FBottom = ARule.FBottom;
  FOperator = ARule.FOperator;
  FText = ARule.FText;
  FTimePeriod = ARule.FTimePeriod;
  FRank = ARule.FRank;
  FStdDev = ARule.FStdDev;
  FEqualAverage = ARule.FEqualAverage;
  FColorScale.Assign(ARule.FColorScale);
  FDataBar.Assign(ARule.FDataBar);
  FIconSet.Assign(ARule.FIconSet);
}

// Guards the fixed arrays of three formulas and three compiled forms. The working values have a
// variable length and are checked against ValuesCount instead.
void TXc12CfRule::CheckIndex(int32_t AIndex) {
  if (AIndex < 0 || AIndex > 2) throw EListError("Index out of range");
}

const std::u16string& TXc12CfRule::Formulas(int32_t AIndex) const {
  CheckIndex(AIndex);
  return FFormula[AIndex];
}

void TXc12CfRule::SetFormulas(int32_t AIndex, std::u16string AValue) {
  CheckIndex(AIndex);
  FFormula[AIndex] = std::move(AValue);
  // The compiled bytes belong to the old text. When both are to be set, SetFormulas must come
  // before SetPtgs, or the new bytes are lost here.
  FPtgs[AIndex].clear();
}

const TXLSPtgs* TXc12CfRule::Ptgs(int32_t AIndex) const {
  CheckIndex(AIndex);
  // An empty vector's data() need not be null, so the empty case is turned into nullptr
  // explicitly.
  return FPtgs[AIndex].empty() ? nullptr : FPtgs[AIndex].data();
}

int32_t TXc12CfRule::PtgsSz(int32_t AIndex) const {
  CheckIndex(AIndex);
  return static_cast<int32_t>(FPtgs[AIndex].size());
}

void TXc12CfRule::SetPtgs(int32_t AIndex, const TXLSPtgs* APtgs, int32_t ASize) {
  CheckIndex(AIndex);
  CopyPtgs(FPtgs[AIndex], APtgs, ASize);
}

double TXc12CfRule::Values(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= ValuesCount()) RaiseListIndexError(AIndex);
  return FValues[static_cast<size_t>(AIndex)];
}

void TXc12CfRule::SetValues(int32_t AIndex, double AValue) {
  if (AIndex < 0 || AIndex >= ValuesCount()) RaiseListIndexError(AIndex);
  FValues[static_cast<size_t>(AIndex)] = AValue;
}

// Values that fit are kept and new ones are 0: {1, 2, 3} set to 2 gives {1, 2}, and then set to 4
// gives {1, 2, 0, 0}.
void TXc12CfRule::SetValuesCount(int32_t AValue) { FValues.resize(static_cast<size_t>(AValue < 0 ? 0 : AValue)); }

// Sorts in place, so an index used with SetValues before the sort may name another value
// afterwards.
void TXc12CfRule::SortValues() { SortDoubleArray(FValues); }

// ---- Conditional formats -------------------------------------------------------

void TXc12ConditionalFormatting::Clear() {
  FSQRef.Clear();
  FCfRules.Clear();
}

void TXc12ConditionalFormatting::Assign(const TXc12ConditionalFormatting& ACondFmt) {
  if (&ACondFmt == this) return;
  FPivot = ACondFmt.FPivot;
  FSQRef.Assign(ACondFmt.FSQRef);
  FCfRules.Assign(ACondFmt.FCfRules);
}

TXc12ConditionalFormatting* TXc12ConditionalFormattings::AddCF() {
  std::unique_ptr<TXc12ConditionalFormatting> item =
      RequireFactoryObject(CreateMember(), xcftConditionalFormat);
  // The raw pointer is taken before the move, which leaves item empty. The list owns the object
  // from then on.
  TXc12ConditionalFormatting* result = item.get();
  AddItem(std::move(item));
  return result;
}

// Being virtual, this is the point where a derived list decides what class its items have; AddCF
// and Assign both go through it.
std::unique_ptr<TXc12ConditionalFormatting> TXc12ConditionalFormattings::CreateMember() {
  return RequireClassFactory(FClassFactory, xcftConditionalFormat).CreateConditionalFormat();
}

void TXc12ConditionalFormattings::Assign(const TXc12ConditionalFormattings& ACondFmts) {
  // Clear would otherwise destroy the very items that are about to be copied.
  if (&ACondFmts == this) return;
  Clear();
  // Items are created by this list's own CreateMember and then filled, so they have the class this
  // list wants, whatever class the source's items have.
  for (int32_t i = 0; i < ACondFmts.Count(); ++i) AddCF()->Assign(*ACondFmts.Items(i));
}

// ---- Validations ---------------------------------------------------------------

void TXc12DataValidation::Clear() {
  FType_ = x12dvtNone;
  FErrorStyle = x12dvesStop;
  FImeMode = x12dvimNoControl;
  FOperator_ = x12dvoBetween;
  FAllowBlank = false;
  FShowDropDown = false;
  FShowInputMessage = false;
  FShowErrorMessage = false;
  FErrorTitle.clear();
  FError.clear();
  FPromptTitle.clear();
  FPrompt.clear();
  FSqref.Clear();
  FFormula1.clear();
  FFormula2.clear();
}

void TXc12DataValidation::Assign(const TXc12DataValidation& AValidation) {
  if (&AValidation == this) return;
  FType_ = AValidation.FType_;
  FErrorStyle = AValidation.FErrorStyle;
  FImeMode = AValidation.FImeMode;
  FOperator_ = AValidation.FOperator_;
  FAllowBlank = AValidation.FAllowBlank;
  FShowDropDown = AValidation.FShowDropDown;
  FShowInputMessage = AValidation.FShowInputMessage;
  FShowErrorMessage = AValidation.FShowErrorMessage;
  FErrorTitle = AValidation.FErrorTitle;
  FError = AValidation.FError;
  FPromptTitle = AValidation.FPromptTitle;
  FPrompt = AValidation.FPrompt;
  FSqref.Assign(AValidation.FSqref);
  FFormula1 = AValidation.FFormula1;
  FFormula2 = AValidation.FFormula2;
}

TXc12DataValidation* TXc12DataValidations::AddDV() {
  std::unique_ptr<TXc12DataValidation> item =
      RequireFactoryObject(CreateMember(), xcftDataValidationsMember);
  // As in AddCF, the pointer is read before ownership passes to the list.
  TXc12DataValidation* result = item.get();
  AddItem(std::move(item));
  return result;
}

std::unique_ptr<TXc12DataValidation> TXc12DataValidations::CreateMember() {
  return RequireClassFactory(FClassFactory, xcftDataValidationsMember).CreateDataValidationsMember();
}

void TXc12DataValidations::Clear() {
  TXLSMoveCopyList::Clear();
  FDisablePrompts = false;
  FXWindow = 0;
  FYWindow = 0;
}

void TXc12DataValidations::Assign(const TXc12DataValidations& AValidations) {
  if (&AValidations == this) return;
  // The base Clear is named on purpose: this class's Clear would also reset the prompt flag and
  // window position, which here keep the target's values.
  TXLSMoveCopyList::Clear();
  for (int32_t i = 0; i < AValidations.Count(); ++i) AddDV()->Assign(*AValidations.Items(i));
}

// ---- Following the sheet's edits -----------------------------------------------

namespace {

// The two item classes spell their area member differently. These overloads give the templates
// below one name for both.
TCellAreas& ItemAreas(TXc12ConditionalFormatting& AItem) { return AItem.SQRef(); }
TCellAreas& ItemAreas(TXc12DataValidation& AItem) { return AItem.Sqref(); }
// The list of the same kind on another sheet.
TXc12ConditionalFormattings& ListOn(TXc12DataWorksheet& ASheet, const TXc12ConditionalFormattings&) {
  // The second parameter is never read; its type alone picks the overload, so that a template can
  // ask for the matching list.
  return ASheet.ConditionalFormatting();
}
TXc12DataValidations& ListOn(TXc12DataWorksheet& ASheet, const TXc12DataValidations&) {
  return ASheet.DataValidations();
}

// Every formula text of an item whose anchor went from (AOldCol, AOldRow)
// to where its areas now start follows the edit; AMoved when the item is a
// part that went with copied or moved cells.
template <class TItem>
void FollowAnchor(TItem& AItem, const TSheetEdit& AEdit, int32_t AOldCol, int32_t AOldRow, bool AMoved) {
  int32_t col, row;
  // Nothing is done without formula code, without a noted old anchor (a negative column), or when
  // the item has no anchor now. The areas must already be in their new place, since col and row
  // are read from them here.
  if (!AEdit.Code || AOldCol < 0 || !ObjectFormulaAnchor(ItemAreas(AItem), col, row)) return;
  TSheetFormulaCode& code = *AEdit.Code;
  EditObjectFormulas(code, AEdit.Here, AOldCol, AOldRow, AItem, [&](uint8_t* ATokens, int32_t ASize) {
    // Both anchors are handed over because a relative reference is an offset from the anchor. If
    // an area starting at column 2, row 5 now starts at row 8, the old anchor is (2, 5) and the
    // new one (2, 8).
    code.EditAnchored(ATokens, ASize, AEdit, AOldCol, AOldRow, col, row, AMoved);
  });
}

// A list of validations or conditional formats as TransferAreaItems and
// DeleteAreaItems walk it; formula texts follow the edit AEdit.
template <class TList, class TItem>
class TAreaItemsOf : public TAreaItemList {
public:
  // Both arguments are held by reference, so the adapter must not outlive the list or the edit. It
  // is created as a local for one transfer or delete.
  TAreaItemsOf(TList& AList, const TSheetEdit& AEdit) : FList(AList), FEdit(AEdit) {}

  int32_t Count() const override { return FList.Count(); }
  std::vector<TXLSCellArea> ItemAreas(int32_t AIndex) const override {
    // The xls:: prefix is needed: inside the class, the plain name finds this member function and
    // hides the overloads above.
    const TCellAreas& areas = xls::ItemAreas(*FList[AIndex]);
    std::vector<TXLSCellArea> list;
    // The areas are returned as values, so a caller may change the item's areas while walking the
    // result.
    for (int32_t i = 0; i < areas.Count(); ++i) list.push_back(areas[i]->AsRecArea());
    return list;
  }
  void RemoveCells(int32_t AIndex, const TXLSCellArea& A) override {
    xls::ItemAreas(*FList[AIndex]).Delete(A.Col1, A.Row1, A.Col2, A.Row2);
  }
  void SetItemAreas(int32_t AIndex, const std::vector<TXLSCellArea>& AAreas) override {
    TCellAreas& areas = xls::ItemAreas(*FList[AIndex]);
    // The given areas replace the old ones rather than adding to them.
    areas.Clear();
    for (const TXLSCellArea& a : AAreas) areas.Add(a.Col1, a.Row1, a.Col2, a.Row2);
  }
  int32_t AddCopy(int32_t AIndex) override {
    TItem& source = *FList[AIndex];
    // The copy is appended, so the indexes of the existing items stay valid and the new item is
    // the last one. The cast is needed because Add returns the base item type, while the full
    // Assign belongs to TItem.
    static_cast<TItem*>(FList.Add())->Assign(source);
    return FList.Count() - 1;
  }
  bool HasFormulas(int32_t AIndex) const override { return ObjectHasFormulas(*FList[AIndex]); }
  void Retext(int32_t AIndex, int32_t AOldCol, int32_t AOldRow, bool AMoved) override {
    FollowAnchor(*FList[AIndex], FEdit, AOldCol, AOldRow, AMoved);
  }
  void Delete(int32_t AIndex) override { FList.Delete(AIndex); }

private:
  TList& FList;
  const TSheetEdit& FEdit;
};

// Lines of the edited sheet: areas move and resize, an item left with none
// goes, and the formula texts follow their anchor (noted before the areas
// move). On another sheet only the texts' references to the edited sheet
// move, compiled at each item's own anchor.
template <class TList, class TItem>
void FollowAreaItems(TList& AList, const TSheetEdit& AEdit, TCopyCellsOption ACopy, TXLSDeleteOption ADelete) {
  if (!AEdit.OnEditedSheet()) {
    // Of the edits made on another sheet, only inserted or deleted lines matter here; block
    // copies, block deletes and sheet copies leave this list alone. A negative Here also ends the
    // work.
    if (!AEdit.As<TLineEdit>() || !AEdit.Code || AEdit.Here < 0) return;
    TSheetFormulaCode& code = *AEdit.Code;
    int32_t col, row;
    // The items' own areas don't move, so one anchor serves for reading and for writing the texts.
    // Items without formulas or without an anchor are passed over.
    for (int32_t i = 0; i < AList.Count(); ++i)
      if (ObjectHasFormulas(*AList[i]) && ObjectFormulaAnchor(ItemAreas(*AList[i]), col, row))
        EditObjectFormulas(code, AEdit.Here, col, row, *AList[i],
                           [&](uint8_t* ATokens, int32_t ASize) { code.EditElsewhere(ATokens, ASize, AEdit); });
    return;
  }
  std::visit(TSheetEditVisitor{
                 [&](const TLineEdit& ALines) {
                   // Runs backwards because items may be deleted on the way. If item 1 of three
                   // goes, item 2 moves down to index 1, but it has already been handled and the
                   // loop goes on with 0.
                   for (int32_t i = AList.Count() - 1; i >= 0; --i) {
                     TItem& item = *AList[i];
                     // An item read with no area applies nowhere and stays as read.
                     if (ItemAreas(item).Count() == 0) continue;
                     // Read before MapAreas, after which the old start can no longer be found. The
                     // -1 start value is one that FollowAnchor takes as "no anchor".
                     int32_t col = -1, row = -1;
                     ObjectFormulaAnchor(ItemAreas(item), col, row);
                     ALines.MapAreas(ItemAreas(item), false);
                     // Tested again after the mapping: an item that had areas and now has none
                     // lost them to this edit. The delete ends this pass for the item, as the item
                     // reference is no longer usable.
                     if (ItemAreas(item).Count() == 0)
                       AList.Delete(i);
                     else if (ObjectHasFormulas(item))
                       FollowAnchor(item, AEdit, col, row, false);
                   }
                 },
                 [&](const TBlockCopyEdit& ACopyEdit) {
                   // The copy's options decide per list: conditional formats and validations each
                   // pass their own flag, so one can travel without the other.
                   if (!ACopyEdit.Options.Contains(ACopy)) return;
                   TAreaItemsOf<TList, TItem> list(AList, AEdit);
                   TransferAreaItems(list, ACopyEdit.Source, ACopyEdit.DeltaCol, ACopyEdit.DeltaRow, kSheetGrid,
                                     ACopyEdit.Move);
                 },
                 [&](const TBlockDeleteEdit& ADeleteEdit) {
                   // A block can be cleared with these items left in place, so without the
                   // matching delete option the list is not touched.
                   if (!ADeleteEdit.Options.Contains(ADelete)) return;
                   TAreaItemsOf<TList, TItem> list(AList, AEdit);
                   DeleteAreaItems(list, ADeleteEdit.Source);
                 },
                 [&](const TSheetCopyEdit& ASheetCopy) { ListOn(*ASheetCopy.Target, AList).Assign(AList); },
             },
             AEdit.Kind);
}

}  // namespace

// The two options passed here tie the shared template to this list: one is asked for on a block
// copy or move, the other on a block delete.
void TXc12ConditionalFormattings::FollowEdit(const TSheetEdit& AEdit) {
  FollowAreaItems<TXc12ConditionalFormattings, TXc12ConditionalFormatting>(*this, AEdit, ccoCopyCondFmt,
                                                                          xdoConditionalFormats);
}

// Same path as the conditional formats, with the validations' own copy and delete options.
void TXc12DataValidations::FollowEdit(const TSheetEdit& AEdit) {
  FollowAreaItems<TXc12DataValidations, TXc12DataValidation>(*this, AEdit, ccoCopyValidations,
                                                            xdoDataValidations);
}

}  // namespace xls
