/*
 * Walks conditional formats and data validations for the formula texts inside them, either to
 * answer whether there are any or to run an edit over each. Both walks over a format visit the
 * same places: rule formulas, the two data bar thresholds, then the colour scale and icon set
 * thresholds, so a new place for a formula has to be added to both. An edit works on a copy of a
 * text and stores it only when it differs. No state is kept between calls.
 */
#include "workbook/model/XLSObjectFormulas.h"

namespace xls {

namespace {

void ObjectEditCfvo(TSheetFormulaCode& ACode, int32_t ASheetIndex, int32_t ACol, int32_t ARow, TXc12Cfvo& ACfvo,
                    const TSheetTokenEdit& AEdit) {
  if (ACfvo.Type_() != x12ctFormula) return;
  std::u16string text = ACfvo.Val();
  ACode.EditText(text, ASheetIndex, ACol, ARow, AEdit);
  // An unchanged text leaves here, before its compiled code is dropped below.
  if (text == ACfvo.Val()) return;
  ACfvo.SetVal(text);
  ACfvo.SetPtgs(nullptr, 0);  // compiled again from the text when needed
}

bool ObjectCfvosHaveFormulas(const TXc12Cfvos& ACfvos) {
  for (int32_t i = 0; i < ACfvos.Count(); ++i)
    if (ACfvos[i]->Type_() == x12ctFormula && !ACfvos[i]->Val().empty()) return true;
  return false;
}

}  // namespace

// Without an area ACol and ARow keep their old values, so they are usable only after a true
// answer.
bool ObjectFormulaAnchor(const TCellAreas& AAreas, int32_t& ACol, int32_t& ARow) {
  if (AAreas.Count() == 0) return false;
  ACol = AAreas[0]->Col1();
  ARow = AAreas[0]->Row1();
  return true;
}

bool ObjectHasFormulas(const TXc12ConditionalFormatting& AFormat) {
  const TXc12CfRules& rules = AFormat.CfRules();
  for (int32_t r = 0; r < rules.Count(); ++r) {
    const TXc12CfRule& rule = *rules[r];
    // A slot below FormulaMaxCount may be empty, and an empty text does not count as a formula.
    for (int32_t f = 0; f < rule.FormulaMaxCount(); ++f)
      if (!rule.Formulas(f).empty()) return true;
    const TXc12DataBar& bar = rule.DataBar();
    if ((bar.Cfvo1().Type_() == x12ctFormula && !bar.Cfvo1().Val().empty()) ||
        (bar.Cfvo2().Type_() == x12ctFormula && !bar.Cfvo2().Val().empty()))
      return true;
    if (ObjectCfvosHaveFormulas(rule.ColorScale().Cfvos()) || ObjectCfvosHaveFormulas(rule.IconSet().Cfvos()))
      return true;
  }
  return false;
}

bool ObjectHasFormulas(const TXc12DataValidation& AValidation) {
  return !AValidation.Formula1().empty() || !AValidation.Formula2().empty();
}

void EditObjectFormulas(TSheetFormulaCode& ACode, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                        TXc12ConditionalFormatting& AFormat, const TSheetTokenEdit& AEdit) {
  TXc12CfRules& rules = AFormat.CfRules();
  for (int32_t r = 0; r < rules.Count(); ++r) {
    TXc12CfRule& rule = *rules[r];
    for (int32_t f = 0; f < rule.FormulaMaxCount(); ++f) {
      std::u16string text = rule.Formulas(f);
      ACode.EditText(text, ASheetIndex, ACol, ARow, AEdit);
      if (text != rule.Formulas(f)) rule.SetFormulas(f, std::move(text));
    }
    ObjectEditCfvo(ACode, ASheetIndex, ACol, ARow, rule.DataBar().Cfvo1(), AEdit);
    ObjectEditCfvo(ACode, ASheetIndex, ACol, ARow, rule.DataBar().Cfvo2(), AEdit);
    // The pointers lead to the rule's own lists, so the edits land in the rule itself.
    for (TXc12Cfvos* list : {&rule.ColorScale().Cfvos(), &rule.IconSet().Cfvos()})
      for (int32_t i = 0; i < list->Count(); ++i) ObjectEditCfvo(ACode, ASheetIndex, ACol, ARow, *(*list)[i], AEdit);
  }
}

void EditObjectFormulas(TSheetFormulaCode& ACode, int32_t ASheetIndex, int32_t ACol, int32_t ARow,
                        TXc12DataValidation& AValidation, const TSheetTokenEdit& AEdit) {
  std::u16string text = AValidation.Formula1();
  ACode.EditText(text, ASheetIndex, ACol, ARow, AEdit);
  if (text != AValidation.Formula1()) AValidation.SetFormula1(text);
  // Loaded afresh, so that the second formula is compared with its own old text and not with the
  // first.
  text = AValidation.Formula2();
  ACode.EditText(text, ASheetIndex, ACol, ARow, AEdit);
  if (text != AValidation.Formula2()) AValidation.SetFormula2(text);
}

}  // namespace xls
