#include "workbook/biff/ModelRulesToBIFF.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/Sheets.h"
#include "workbook/model/BIFFTokens.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

constexpr int32_t kRulesFormulaBufSize = 1024;
constexpr size_t kRulesMaxListChars = 255;
// The areas one CONDFMT record holds.
constexpr int32_t kRulesMaxCFAreas = 1024;

// An area as it lies on the format's grid; false when nothing of it does.
bool RulesAreaOnGrid(const TCellArea& AArea, TXLSCellArea& AClipped) {
  AClipped.Col1 = AArea.Col1();
  AClipped.Row1 = AArea.Row1();
  AClipped.Col2 = AArea.Col2();
  AClipped.Row2 = AArea.Row2();
  return AClipped.Col2 >= AClipped.Col1 && AClipped.Row2 >= AClipped.Row1 &&
         ClipArea97(AClipped.Col1, AClipped.Row1, AClipped.Col2, AClipped.Row2);
}

// The anchor of a rule's formulas: the top-left cell of its first area that
// lies on the grid (the writers put that area first); false when none does.
bool RulesAnchor(const TCellAreas& AAreas, int32_t& ACol, int32_t& ARow) {
  TXLSCellArea a;
  for (int32_t i = 0; i < AAreas.Count(); ++i)
    if (RulesAreaOnGrid(*AAreas[i], a)) {
      ACol = a.Col1;
      ARow = a.Row1;
      return true;
    }
  return false;
}

template <class TItem>
void RulesAddAreas(const TCellAreas& AAreas, TItem& AItem) {
  TXLSCellArea a;
  for (int32_t i = 0; i < AAreas.Count(); ++i)
    if (RulesAreaOnGrid(*AAreas[i], a)) AItem.Areas().Add(a.Col1, a.Row1, a.Col2, a.Row2);
}

// The values of an explicit list as the model writes it: one quoted text
// with the values between commas. False when the text is no such list.
bool RulesExplicitList(const std::u16string& AText, std::u16string& AChars) {
  if (AText.size() < 2 || AText.front() != u'"' || AText.back() != u'"') return false;
  AChars.clear();
  for (size_t i = 1; i + 1 < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c == u'"') {
      if (i + 2 < AText.size() && AText[i + 1] == u'"') {
        AChars.push_back(u'"');
        ++i;
        continue;
      }
      return false;  // a quote in the middle: a formula, not one text
    }
    AChars.push_back(c == u',' ? u'\0' : c);
  }
  return true;
}

TValidationOperator RulesDVOperator(TXc12DataValidationOperator AOp) {
  switch (AOp) {
    case x12dvoNotBetween: return vopNotBetween;
    case x12dvoEqual: return vopEqual;
    case x12dvoNotEqual: return vopNotEqual;
    case x12dvoLessThan: return vopLess;
    case x12dvoLessThanOrEqual: return vopLessEqual;
    case x12dvoGreaterThan: return vopGreater;
    case x12dvoGreaterThanOrEqual: return vopGreateEqual;
    default: return vopBetween;
  }
}

// The comparison of a "cell value" rule; false for the text operators.
bool RulesCFOperator(TXc12ConditionalFormattingOperator AOp, TConditionOperator& AResult) {
  switch (AOp) {
    case x12cfoLessThan: AResult = coLess; return true;
    case x12cfoLessThanOrEqual: AResult = coLessEqual; return true;
    case x12cfoEqual: AResult = coEqual; return true;
    case x12cfoNotEqual: AResult = coNotEqual; return true;
    case x12cfoGreaterThanOrEqual: AResult = coGreateEqual; return true;
    case x12cfoGreaterThan: AResult = coGreater; return true;
    case x12cfoBetween: AResult = coBetween; return true;
    case x12cfoNotBetween: AResult = coNotBetween; return true;
    default: return false;
  }
}

}  // namespace

TModelRulesToBIFF::TModelRulesToBIFF(TFormulaHandler& AFormulas, TColorIndex AColorIndex, TXLSErrorManager* AErrors)
    : FFormulas(AFormulas), FColorIndex(std::move(AColorIndex)), FErrors(AErrors) {}

namespace {

// Compiles a rule's formula text for the anchor cell: relative references
// become offsets from it. Raises EXLSException when the text does not
// compile or does not fit a record.
TRecPTGS RulesCompile(TFormulaHandler& AFormulas, const std::u16string& AText, uint8_t AClass, int32_t ACol,
                      int32_t ARow) {
  std::vector<uint8_t> buf(kRulesFormulaBufSize);
  const int32_t size = AFormulas.EncodeFormula(AText, AClass, kRulesFormulaBufSize, buf.data());
  // The records have no room for the data of array constants.
  if (size <= 0 || AFormulas.Encoder().ArrayDataSize() > 0)
    throw EXLSException(u"The formula can not be written: " + AText);
  buf.resize(static_cast<size_t>(size));
  MakeRelativeFormula(buf, ARow, ACol);
  return buf;
}

}  // namespace

std::unique_ptr<TConditionalFormats> TModelRulesToBIFF::CondFormats(const TXc12DataWorksheet& AWs, TSheet& ASheet) {
  const TXc12ConditionalFormattings& formats = AWs.ConditionalFormatting();
  auto made = std::make_unique<TConditionalFormats>(&ASheet, &FFormulas);
  if (formats.Count() == 0) return made;
  // New formats are numbered after those the file had.
  uint16_t nextId = 1;
  for (int32_t i = 0; i < ASheet.ConditionalFormats().Count(); ++i)
    nextId = std::max<uint16_t>(nextId, static_cast<uint16_t>((ASheet.ConditionalFormats()[i].RecordId() >> 1) + 1));
  int32_t leftOut = 0;
  for (int32_t f = 0; f < formats.Count(); ++f) {
    const TXc12ConditionalFormatting& format = *formats[f];
    int32_t col = 0, row = 0;
    if (!RulesAnchor(format.SQRef(), col, row)) continue;  // nothing on the grid to format
    if (format.SQRef().Count() > kRulesMaxCFAreas) {
      leftOut += format.CfRules().Count();
      continue;
    }
    std::vector<const TXc12CfRule*> rules;
    for (int32_t r = 0; r < format.CfRules().Count(); ++r) rules.push_back(format.CfRules()[r]);
    std::stable_sort(rules.begin(), rules.end(),
                     [](const TXc12CfRule* A, const TXc12CfRule* B) { return A->Priority() < B->Priority(); });
    TConditionalFormat* target = nullptr;
    int32_t used = 0;
    for (const TXc12CfRule* rule : rules) {
      TConditionOperator op = coNoComparision;
      const bool cellIs = rule->Type_() == x12ctCellIs;
      if ((!cellIs && rule->Type_() != x12ctExpression) || (cellIs && !RulesCFOperator(rule->Operator(), op)) ||
          rule->Formulas(0).empty()) {
        ++leftOut;
        continue;
      }
      TCondFmtData cond(&FFormulas);
      try {
        cond.Tokens1() = RulesCompile(FFormulas, rule->Formulas(0), 0, col, row);
        if (cellIs && (op == coBetween || op == coNotBetween))
          cond.Tokens2() = RulesCompile(FFormulas, rule->Formulas(1), 0, col, row);
      } catch (const EXLSException&) {
        ++leftOut;
        continue;
      }
      cond.SetCompareCell(cellIs);
      cond.SetCompOperator(op);
      if (const TXc12DXF* dxf = rule->DXF()) ConvertDXF(*dxf, cond);
      if (!target || used == 3) {
        target = made->Add();
        target->SetRecordId(static_cast<uint16_t>((nextId++ << 1) | 1));
        RulesAddAreas(format.SQRef(), *target);
        used = 0;
      }
      target->Condition(used++).Assign(cond);
    }
  }
  if (leftOut > 0 && FErrors)
    FErrors->Warning(u"Sheet \"" + AWs.Name() + u"\": " +
                         std::u16string(leftOut == 1 ? u"a conditional format rule is"
                                                     : u"conditional format rules are") +
                         u" not written: the .xls format holds only cell value and formula rules, with formulas it "
                         u"can compile, over at most 1024 areas",
                     kWarnRulesLeftOut);
  return made;
}

void TModelRulesToBIFF::ConvertDXF(const TXc12DXF& ADXF, TCondFmtData& ACond) const {
  if (const TXc12Font* font = ADXF.Font()) {
    TCondFmtFont& f = ACond.FmtFont();
    f.SetFontStyle(font->Style());
    if (font->Underline() != xulNone) f.SetUnderline(font->Underline());
    if (font->Size() > 0) f.SetHeight20(static_cast<int32_t>(std::lround(std::min(font->Size(), 409.0) * 20)));
    const uint16_t color = FColorIndex(font->Color(), 0x7FFF);
    if (color < 64) f.SetColor(static_cast<TXc12IndexColor>(color));
    f.SetAssigned(true);
  }
  if (const TXc12Border* border = ADXF.Border()) {
    TCondFmtBorder& b = ACond.FmtBorder();
    const auto color = [&](const TXc12BorderPr& AEdge) {
      return static_cast<TXc12IndexColor>(std::min<uint16_t>(FColorIndex(AEdge.Color(), 64), 64));
    };
    using TStyleSetter = void (TCondFmtBorder::*)(TXc12CellBorderStyle);
    using TColorSetter = void (TCondFmtBorder::*)(TXc12IndexColor);
    const struct {
      const TXc12BorderPr& Edge;
      TStyleSetter Style;
      TColorSetter Color;
    } edges[] = {{border->Left(), &TCondFmtBorder::SetLeftStyle, &TCondFmtBorder::SetLeftColor},
                 {border->Right(), &TCondFmtBorder::SetRightStyle, &TCondFmtBorder::SetRightColor},
                 {border->Top(), &TCondFmtBorder::SetTopStyle, &TCondFmtBorder::SetTopColor},
                 {border->Bottom(), &TCondFmtBorder::SetBottomStyle, &TCondFmtBorder::SetBottomColor}};
    for (const auto& e : edges) {
      if (e.Edge.Style() == cbsNone) continue;
      (b.*e.Style)(e.Edge.Style());
      (b.*e.Color)(color(e.Edge));
    }
  }
  if (const TXc12Fill* fill = ADXF.Fill()) {
    TCondFmtPattern& p = ACond.FmtPattern();
    const uint16_t fg = FColorIndex(fill->FgColor(), 64);
    const uint16_t bg = FColorIndex(fill->BgColor(), 64);
    TXc12FillPattern pattern = fill->PatternType();
    // A differential fill without a pattern is the solid colour it names
    // (its background colour, as these formats show a solid fill).
    if (pattern == efpNone && (fg < 64 || bg < 64)) pattern = efpSolid;
    if (pattern == efpSolid) {
      // Both colour fields carry the colour: readers differ in which one
      // they show for a solid conditional fill.
      const uint16_t solid = bg < 64 ? bg : fg;
      p.SetFillPattern(efpSolid);
      p.SetBackColor(static_cast<TXc12IndexColor>(solid));
      p.SetForeColor(static_cast<TXc12IndexColor>(solid));
    } else if (pattern != efpNone) {
      // The pattern colour goes in the low bits, the background above it.
      p.SetFillPattern(pattern);
      if (fg < 64) p.SetBackColor(static_cast<TXc12IndexColor>(fg));
      if (bg < 64) p.SetForeColor(static_cast<TXc12IndexColor>(bg));
    }
  }
}

std::vector<uint8_t> TModelRulesToBIFF::ValidationRecords(const TXc12DataWorksheet& AWs,
                                                          std::span<const uint8_t> AKept) {
  std::vector<uint8_t> out(AKept.begin(), AKept.end());
  const TXc12DataValidations& list = AWs.DataValidations();
  if (list.Count() == 0) return out;
  int32_t leftOut = 0;
  std::vector<std::vector<uint8_t>> bodies;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TXc12DataValidation& dv = *list[i];
    int32_t col = 0, row = 0;
    if (!RulesAnchor(dv.Sqref(), col, row)) continue;  // nothing on the grid to validate
    TDataValidation rule(&FFormulas);
    try {
      std::u16string chars;
      if (dv.Type_() == x12dvtList && RulesExplicitList(dv.Formula1(), chars)) {
        if (chars.size() > kRulesMaxListChars) throw EXLSException(u"The list is too long");
        // One string token, the values apart by zero characters.
        TRecPTGS& f = rule.Formula1();
        f = {xptg97Str, static_cast<uint8_t>(chars.size()), 1};
        for (char16_t c : chars) f.insert(f.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
      } else if (!dv.Formula1().empty()) {
        rule.Formula1() = RulesCompile(FFormulas, dv.Formula1(), 0x20, col, row);
      }
      if (!dv.Formula2().empty() && dv.Type_() != x12dvtList && dv.Type_() != x12dvtCustom)
        rule.Formula2() = RulesCompile(FFormulas, dv.Formula2(), 0x20, col, row);
    } catch (const EXLSException&) {
      ++leftOut;
      continue;
    }
    rule.SetValidationType(static_cast<TValidationType>(std::min<uint8_t>(dv.Type_(), vtCustom)));
    rule.SetValidationStyle(static_cast<TValidationStyle>(std::min<uint8_t>(dv.ErrorStyle(), vsInfo)));
    rule.SetValidationOperator(RulesDVOperator(dv.Operator_()));
    TValidationOptions options;
    if (dv.AllowBlank()) options.Include(voAllowEmptyCells);
    // The model's flag says the in-cell drop-down is not shown.
    if (dv.ShowDropDown()) options.Include(voSupressDropDown);
    if (dv.ShowInputMessage()) options.Include(voShowPromptBox);
    if (dv.ShowErrorMessage()) options.Include(voShowErrorBox);
    rule.SetOptions(options);
    rule.SetInputTitle(dv.PromptTitle());
    rule.SetInputMsg(dv.Prompt());
    rule.SetErrorTitle(dv.ErrorTitle());
    rule.SetErrorMsg(dv.Error());
    RulesAddAreas(dv.Sqref(), rule);
    bodies.push_back(rule.RecordBody());
    if (bodies.back().size() > size_t(kMaxRecordSize97)) {
      bodies.pop_back();
      ++leftOut;
    }
  }
  if (!bodies.empty()) {
    constexpr size_t kDVALCount = 4 + 14;  // the count in the DVAL body, past the record head
    const bool kept = out.size() >= 4 + 18 && LoadLE16(&out[0]) == kRecDVAL;
    if (!kept && !out.empty()) {
      // What the BIFF side wrote is no validation list this can extend.
      leftOut += static_cast<int32_t>(bodies.size());
      bodies.clear();
    } else {
      if (!kept) {
        out.clear();
        AppendLE16(out, kRecDVAL);
        AppendLE16(out, 18);
        const uint16_t options = list.DisablePrompts() ? 1 : 0;
        const uint32_t fields[] = {static_cast<uint32_t>(std::clamp(list.XWindow(), 0, 65535)),
                                   static_cast<uint32_t>(std::clamp(list.YWindow(), 0, 65535)), 0xFFFFFFFFu, 0};
        AppendLE16(out, options);
        for (uint32_t v : fields) AppendLE32(out, v);
      }
      StoreLE32(&out[kDVALCount], LoadLE32(&out[kDVALCount]) + static_cast<uint32_t>(bodies.size()));
      for (const std::vector<uint8_t>& body : bodies) {
        AppendLE16(out, kRecDV);
        AppendLE16(out, static_cast<uint16_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
      }
    }
  }
  if (leftOut > 0 && FErrors)
    FErrors->Warning(u"Sheet \"" + AWs.Name() + u"\": " +
                         std::u16string(leftOut == 1 ? u"a data validation is" : u"data validations are") +
                         u" not written: the .xls format holds no explicit list longer than 255 characters, no formula "
                         u"it can not compile and no validation larger than its record",
                     kWarnValidationsLeftOut);
  return out;
}

}  // namespace xls
