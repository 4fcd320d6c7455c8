#include "workbook/xlsx/XLSXConvert.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "workbook/core/XpgValues.h"

namespace xls {

namespace {

// An ordinal of one side to the enumeration of the other where both have the
// same order: values beyond ALast give AUnset.
template <typename TTo, typename TFrom>
TTo ConvertOrdinal(TFrom AValue, TTo ALast, TTo AUnset) {
  const auto v = static_cast<uint32_t>(AValue);
  return v <= static_cast<uint32_t>(ALast) ? static_cast<TTo>(v) : AUnset;
}

template <typename TTo, typename TFrom>
TTo ConvertOrdinal(TFrom AValue, TTo ALast) {
  return ConvertOrdinal(AValue, ALast, static_cast<TTo>(255));
}

}  // namespace

// ---- Colours ----------------------------------------------------------------

TXc12Color XLSXToModelColor(const xlsx::TCT_Color& AColor, const TXc12Palette& APalette) {
  TXc12Color c;
  if (AColor.Auto()) {
    AutoXc12Color(c, 0);
    return c;
  }
  if (AColor.Theme() >= 0) {
    // Theme slots beyond the scheme resolve to nothing but keep their index.
    const int32_t theme = AColor.Theme() > 254 ? 254 : AColor.Theme();
    return ThemeToXc12Color(APalette, static_cast<TXc12ClrSchemeColor>(theme), AColor.Tint());
  }
  if (AColor.Indexed() < 0) {
    c = RGBToXc12Color(static_cast<uint32_t>(AColor.Rgb()));
    c.ARGB = Xc12ColorToRGB(APalette, c, 0);
    return c;
  }
  c = IndexToXc12Color(APalette, AColor.Indexed());
  if (std::isfinite(AColor.Tint())) c.Tint = AColor.Tint();
  return c;
}

void ModelToXLSXColor(const TXc12Color& AColor, xlsx::TCT_Color& ATarget) {
  switch (AColor.ColorType) {
    case exctAuto: ATarget.SetAuto(true); break;
    case exctIndexed: ATarget.SetIndexed(AColor.Indexed); break;
    case exctRgb: ATarget.SetRgb(static_cast<int32_t>(AColor.OrigRGB)); break;
    case exctTheme: ATarget.SetTheme(AColor.Theme); break;
    default: break;
  }
  ATarget.SetTint(AColor.Tint);
}

// ---- Cell errors ------------------------------------------------------------

TXc12CellError XLSXErrorTextToCellError(std::u16string_view AText) {
  while (!AText.empty() && (AText.front() == u' ' || AText.front() == u'\t' || AText.front() == u'\r' ||
                            AText.front() == u'\n'))
    AText.remove_prefix(1);
  while (!AText.empty() && (AText.back() == u' ' || AText.back() == u'\t' || AText.back() == u'\r' ||
                            AText.back() == u'\n'))
    AText.remove_suffix(1);
  for (size_t i = 1; i < CellErrorNames.size(); ++i)
    if (CellErrorNames[i] == AText) return static_cast<TXc12CellError>(i);
  return errUnknown;
}

std::u16string_view XLSXCellErrorToErrorText(TXc12CellError AError) {
  if (AError == errUnknown || AError >= CellErrorNames.size()) return CellErrorNames[errValue];
  return CellErrorNames[AError];
}

// ---- Styles -----------------------------------------------------------------

TXc12Underline XLSXToModel(xlsx::TST_UnderlineValues AValue) {
  switch (AValue) {
    case xlsx::stuvSingle: return xulSingle;
    case xlsx::stuvDouble: return xulDouble;
    case xlsx::stuvSingleAccounting: return xulSingleAccount;
    case xlsx::stuvDoubleAccounting: return xulDoubleAccount;
    default: return xulNone;
  }
}

xlsx::TST_UnderlineValues ModelToXLSX(TXc12Underline AValue) {
  switch (AValue) {
    case xulSingle: return xlsx::stuvSingle;
    case xulDouble: return xlsx::stuvDouble;
    case xulSingleAccount: return xlsx::stuvSingleAccounting;
    case xulDoubleAccount: return xlsx::stuvDoubleAccounting;
    default: return xlsx::stuvNone;
  }
}

TXc12SubSuperscript XLSXToModel(xlsx::TST_VerticalAlignRun AValue) { return ConvertOrdinal(AValue, xssSubscript, xssNone); }
xlsx::TST_VerticalAlignRun ModelToXLSX(TXc12SubSuperscript AValue) {
  return ConvertOrdinal(AValue, xlsx::stvarSubscript, xlsx::stvarBaseline);
}
TXc12CellBorderStyle XLSXToModel(xlsx::TST_BorderStyle AValue) { return ConvertOrdinal(AValue, cbsSlantedDashDot, cbsNone); }
xlsx::TST_BorderStyle ModelToXLSX(TXc12CellBorderStyle AValue) {
  return ConvertOrdinal(AValue, xlsx::stbsSlantDashDot, xlsx::stbsNone);
}
TXc12FillPattern XLSXToModel(xlsx::TST_PatternType AValue) { return ConvertOrdinal(AValue, efpGray0625, efpNone); }
xlsx::TST_PatternType ModelToXLSX(TXc12FillPattern AValue) { return ConvertOrdinal(AValue, xlsx::stptGray0625); }
TXc12HorizAlignment XLSXToModel(xlsx::TST_HorizontalAlignment AValue) {
  return ConvertOrdinal(AValue, chaDistributed, chaGeneral);
}
xlsx::TST_HorizontalAlignment ModelToXLSX(TXc12HorizAlignment AValue) {
  return ConvertOrdinal(AValue, xlsx::sthaDistributed);
}
TXc12VertAlignment XLSXToModel(xlsx::TST_VerticalAlignment AValue) { return ConvertOrdinal(AValue, cvaDistributed, cvaBottom); }
xlsx::TST_VerticalAlignment ModelToXLSX(TXc12VertAlignment AValue) { return ConvertOrdinal(AValue, xlsx::stvaDistributed); }
TXc12FontScheme XLSXToModel(xlsx::TST_FontScheme AValue) { return ConvertOrdinal(AValue, efsMinor, efsNone); }
xlsx::TST_FontScheme ModelToXLSX(TXc12FontScheme AValue) { return ConvertOrdinal(AValue, xlsx::stfsMinor); }
TXc12GradientFillType XLSXToModel(xlsx::TST_GradientType AValue) { return ConvertOrdinal(AValue, gftPath, gftLinear); }
xlsx::TST_GradientType ModelToXLSX(TXc12GradientFillType AValue) { return ConvertOrdinal(AValue, xlsx::stgtPath); }
TXc12TableStyleType XLSXToModel(xlsx::TST_TableStyleType AValue) {
  return ConvertOrdinal(AValue, sttstPageFieldValues, sttstNotSet);
}
xlsx::TST_TableStyleType ModelToXLSX(TXc12TableStyleType AValue) {
  return ConvertOrdinal(AValue, xlsx::sttstPageFieldValues);
}
TXc12ReadOrder XLSXToModelReadingOrder(uint32_t AValue) {
  return ConvertOrdinal(AValue, xroRightToLeft, xroContextDependent);
}

// ---- Workbook ---------------------------------------------------------------

TXc12Visibility XLSXToModel(xlsx::TST_Visibility AValue) { return ConvertOrdinal(AValue, x12vVeryHidden, x12vVisible); }
xlsx::TST_Visibility ModelToXLSXVisibility(TXc12Visibility AValue) {
  return ConvertOrdinal(AValue, xlsx::stvVeryHidden, xlsx::stvVisible);
}
TXc12Visibility XLSXToModelSheetVisibility(xlsx::TST_SheetState AValue) {
  return ConvertOrdinal(AValue, x12vVeryHidden, x12vVisible);
}
xlsx::TST_SheetState ModelToXLSXSheetState(TXc12Visibility AValue) {
  return ConvertOrdinal(AValue, xlsx::stssVeryHidden, xlsx::stssVisible);
}
TXc12CalcMode XLSXToModel(xlsx::TST_CalcMode AValue) { return ConvertOrdinal(AValue, cmAutoExTables); }
xlsx::TST_CalcMode ModelToXLSX(TXc12CalcMode AValue) { return ConvertOrdinal(AValue, xlsx::stcmAutoNoTable); }
TXc12RefMode XLSXToModel(xlsx::TST_RefMode AValue) { return ConvertOrdinal(AValue, x12rmR1C1); }
xlsx::TST_RefMode ModelToXLSX(TXc12RefMode AValue) { return ConvertOrdinal(AValue, xlsx::strmR1C1); }
TXc12UpdateLinks XLSXToModel(xlsx::TST_UpdateLinks AValue) { return ConvertOrdinal(AValue, x12ulAlways); }
xlsx::TST_UpdateLinks ModelToXLSX(TXc12UpdateLinks AValue) { return ConvertOrdinal(AValue, xlsx::stulAlways); }
TXc12Comments_ XLSXToModel(xlsx::TST_Comments AValue) { return ConvertOrdinal(AValue, x12cCommIndAndComment); }
xlsx::TST_Comments ModelToXLSX(TXc12Comments_ AValue) { return ConvertOrdinal(AValue, xlsx::stcCommIndAndComment); }
TXc12Objects XLSXToModel(xlsx::TST_Objects AValue) { return ConvertOrdinal(AValue, x12oNone); }
xlsx::TST_Objects ModelToXLSX(TXc12Objects AValue) { return ConvertOrdinal(AValue, xlsx::stoNone); }
TXc12SmartTagShow XLSXToModel(xlsx::TST_SmartTagShow AValue) { return ConvertOrdinal(AValue, x12smtNoIndicator); }
xlsx::TST_SmartTagShow ModelToXLSX(TXc12SmartTagShow AValue) { return ConvertOrdinal(AValue, xlsx::ststsNoIndicator); }
TXc12TargetScreenSize XLSXToModel(xlsx::TST_TargetScreenSize AValue) { return ConvertOrdinal(AValue, x12tss1920x1200); }
xlsx::TST_TargetScreenSize ModelToXLSX(TXc12TargetScreenSize AValue) { return ConvertOrdinal(AValue, xlsx::sttss1920x1200); }

// ---- Sheet views ------------------------------------------------------------

TXc12SheetState XLSXToModel(xlsx::TST_SheetState AValue) { return ConvertOrdinal(AValue, x12ssVeryHidden); }
xlsx::TST_SheetState ModelToXLSX(TXc12SheetState AValue) { return ConvertOrdinal(AValue, xlsx::stssVeryHidden); }
TXc12SheetViewType XLSXToModel(xlsx::TST_SheetViewType AValue) { return ConvertOrdinal(AValue, x12svtPageLayout); }
xlsx::TST_SheetViewType ModelToXLSX(TXc12SheetViewType AValue) { return ConvertOrdinal(AValue, xlsx::stsvtPageLayout); }
TXc12PaneEnum XLSXToModel(xlsx::TST_Pane AValue) { return ConvertOrdinal(AValue, x12pTopLeft); }
xlsx::TST_Pane ModelToXLSX(TXc12PaneEnum AValue) { return ConvertOrdinal(AValue, xlsx::stpTopLeft); }
TXc12PaneState XLSXToModel(xlsx::TST_PaneState AValue) { return ConvertOrdinal(AValue, x12psFrozenSplit); }
xlsx::TST_PaneState ModelToXLSX(TXc12PaneState AValue) { return ConvertOrdinal(AValue, xlsx::stpsFrozenSplit); }
TXc12Axis XLSXToModel(xlsx::TST_Axis AValue) { return ConvertOrdinal(AValue, x12aAxisValues, x12aUnknown); }
xlsx::TST_Axis ModelToXLSX(TXc12Axis AValue) { return ConvertOrdinal(AValue, xlsx::staAxisValues); }
TXc12PivotAreaType XLSXToModel(xlsx::TST_PivotAreaType AValue) { return ConvertOrdinal(AValue, x12patTopRight); }
xlsx::TST_PivotAreaType ModelToXLSX(TXc12PivotAreaType AValue) { return ConvertOrdinal(AValue, xlsx::stpatTopRight); }

// ---- Filters and sorting ----------------------------------------------------

TXc12SortBy XLSXToModel(xlsx::TST_SortBy AValue) { return ConvertOrdinal(AValue, x12sbIcon); }
xlsx::TST_SortBy ModelToXLSX(TXc12SortBy AValue) { return ConvertOrdinal(AValue, xlsx::stsbIcon); }
TXc12SortMethod XLSXToModel(xlsx::TST_SortMethod AValue) { return ConvertOrdinal(AValue, x12smNone); }
xlsx::TST_SortMethod ModelToXLSX(TXc12SortMethod AValue) { return ConvertOrdinal(AValue, xlsx::stsmNone); }
TXc12DynamicFilterType XLSXToModel(xlsx::TST_DynamicFilterType AValue) { return ConvertOrdinal(AValue, x12dftM12); }
xlsx::TST_DynamicFilterType ModelToXLSX(TXc12DynamicFilterType AValue) { return ConvertOrdinal(AValue, xlsx::stdftM12); }
TXc12FilterOperator XLSXToModel(xlsx::TST_FilterOperator AValue) { return ConvertOrdinal(AValue, x12foGreaterThan); }
xlsx::TST_FilterOperator ModelToXLSX(TXc12FilterOperator AValue) { return ConvertOrdinal(AValue, xlsx::stfoGreaterThan); }
TXc12DateTimeGrouping XLSXToModel(xlsx::TST_DateTimeGrouping AValue) { return ConvertOrdinal(AValue, x12dtgSecond); }
xlsx::TST_DateTimeGrouping ModelToXLSX(TXc12DateTimeGrouping AValue) { return ConvertOrdinal(AValue, xlsx::stdtgSecond); }

namespace {

struct TXLSXCalendarPair {
  xlsx::TST_CalendarType Package;
  TXc12CalendarType Model;
};

constexpr std::array<TXLSXCalendarPair, 12> kXLSXCalendars{{
    {xlsx::stctNone, x12ctNone},
    {xlsx::stctGregorian, x12ctGregorian},
    {xlsx::stctGregorianUs, x12ctGregorianUs},
    {xlsx::stctJapan, x12ctJapan},
    {xlsx::stctTaiwan, x12ctTaiwan},
    {xlsx::stctKorea, x12ctKorea},
    {xlsx::stctHijri, x12ctHijri},
    {xlsx::stctThai, x12ctThai},
    {xlsx::stctHebrew, x12ctHebrew},
    {xlsx::stctGregorianMeFrench, x12ctGregorianMeFrench},
    {xlsx::stctGregorianArabic, x12ctGregorianArabic},
    {xlsx::stctGregorianXlitEnglish, x12ctGregorianXlitEnglish},
}};

}  // namespace

TXc12CalendarType XLSXToModel(xlsx::TST_CalendarType AValue) {
  for (const TXLSXCalendarPair& p : kXLSXCalendars)
    if (p.Package == AValue) return p.Model;
  return x12ctNone;
}

xlsx::TST_CalendarType ModelToXLSX(TXc12CalendarType AValue) {
  for (const TXLSXCalendarPair& p : kXLSXCalendars)
    if (p.Model == AValue) return p.Package;
  return static_cast<xlsx::TST_CalendarType>(255);
}

TXc12IconSetType XLSXToModel(xlsx::TST_IconSetType AValue) { return ConvertOrdinal(AValue, x12ist5Quarters); }
xlsx::TST_IconSetType ModelToXLSX(TXc12IconSetType AValue) { return ConvertOrdinal(AValue, xlsx::stist5Quarters); }

// ---- Conditional formats and validations ------------------------------------

TXc12CfType XLSXToModel(xlsx::TST_CfType AValue) { return ConvertOrdinal(AValue, x12ctAboveAverage); }
xlsx::TST_CfType ModelToXLSX(TXc12CfType AValue) { return ConvertOrdinal(AValue, xlsx::stctAboveAverage); }
TXc12ConditionalFormattingOperator XLSXToModel(xlsx::TST_ConditionalFormattingOperator AValue) {
  return ConvertOrdinal(AValue, x12cfoEndsWith);
}
xlsx::TST_ConditionalFormattingOperator ModelToXLSX(TXc12ConditionalFormattingOperator AValue) {
  return ConvertOrdinal(AValue, xlsx::stcfoEndsWith);
}
TXc12TimePeriod XLSXToModel(xlsx::TST_TimePeriod AValue) { return ConvertOrdinal(AValue, x12tpNextWeek); }
xlsx::TST_TimePeriod ModelToXLSX(TXc12TimePeriod AValue) { return ConvertOrdinal(AValue, xlsx::sttpNextWeek); }
TXc12CfvoType XLSXToModel(xlsx::TST_CfvoType AValue) { return ConvertOrdinal(AValue, x12ctPercentile); }
xlsx::TST_CfvoType ModelToXLSX(TXc12CfvoType AValue) { return ConvertOrdinal(AValue, xlsx::stctPercentile); }
TXc12DataValidationType XLSXToModel(xlsx::TST_DataValidationType AValue) { return ConvertOrdinal(AValue, x12dvtCustom); }
xlsx::TST_DataValidationType ModelToXLSX(TXc12DataValidationType AValue) { return ConvertOrdinal(AValue, xlsx::stdvtCustom); }
TXc12DataValidationErrorStyle XLSXToModel(xlsx::TST_DataValidationErrorStyle AValue) {
  return ConvertOrdinal(AValue, x12dvesInformation);
}
xlsx::TST_DataValidationErrorStyle ModelToXLSX(TXc12DataValidationErrorStyle AValue) {
  return ConvertOrdinal(AValue, xlsx::stdvesInformation);
}
TXc12DataValidationImeMode XLSXToModel(xlsx::TST_DataValidationImeMode AValue) {
  return ConvertOrdinal(AValue, x12dvimHalfHangul);
}
xlsx::TST_DataValidationImeMode ModelToXLSX(TXc12DataValidationImeMode AValue) {
  return ConvertOrdinal(AValue, xlsx::stdvimHalfHangul);
}
TXc12DataValidationOperator XLSXToModel(xlsx::TST_DataValidationOperator AValue) {
  return ConvertOrdinal(AValue, x12dvoGreaterThanOrEqual);
}
xlsx::TST_DataValidationOperator ModelToXLSX(TXc12DataValidationOperator AValue) {
  return ConvertOrdinal(AValue, xlsx::stdvoGreaterThanOrEqual);
}

// ---- Printing and other sheet settings --------------------------------------

TXc12PageOrder XLSXToModel(xlsx::TST_PageOrder AValue) { return ConvertOrdinal(AValue, x12poOverThenDown); }
xlsx::TST_PageOrder ModelToXLSX(TXc12PageOrder AValue) { return ConvertOrdinal(AValue, xlsx::stpoOverThenDown); }
TXc12Orientation XLSXToModel(xlsx::TST_Orientation AValue) { return ConvertOrdinal(AValue, x12oLandscape); }
xlsx::TST_Orientation ModelToXLSX(TXc12Orientation AValue) { return ConvertOrdinal(AValue, xlsx::stoLandscape); }
TXc12CellComments XLSXToModel(xlsx::TST_CellComments AValue) { return ConvertOrdinal(AValue, x12ccAtEnd); }
xlsx::TST_CellComments ModelToXLSX(TXc12CellComments AValue) { return ConvertOrdinal(AValue, xlsx::stccAtEnd); }
TXc12PrintError XLSXToModel(xlsx::TST_PrintError AValue) { return ConvertOrdinal(AValue, x12peNA); }
xlsx::TST_PrintError ModelToXLSX(TXc12PrintError AValue) { return ConvertOrdinal(AValue, xlsx::stpeNA); }
TXc12DataConsolidateFunction XLSXToModel(xlsx::TST_DataConsolidateFunction AValue) {
  return ConvertOrdinal(AValue, x12dcfVarp);
}
xlsx::TST_DataConsolidateFunction ModelToXLSX(TXc12DataConsolidateFunction AValue) {
  return ConvertOrdinal(AValue, xlsx::stdcfVarp);
}
TXc12PhoneticType XLSXToModel(xlsx::TST_PhoneticType AValue) { return ConvertOrdinal(AValue, x12ptNoConversion); }
xlsx::TST_PhoneticType ModelToXLSX(TXc12PhoneticType AValue) { return ConvertOrdinal(AValue, xlsx::stptNoConversion); }
TXc12PhoneticAlignment XLSXToModel(xlsx::TST_PhoneticAlignment AValue) { return ConvertOrdinal(AValue, x12paDistributed); }
xlsx::TST_PhoneticAlignment ModelToXLSX(TXc12PhoneticAlignment AValue) { return ConvertOrdinal(AValue, xlsx::stpaDistributed); }
TXc12DvAspect XLSXToModel(xlsx::TST_DvAspect AValue) { return ConvertOrdinal(AValue, x12daDVASPECT_ICON); }
xlsx::TST_DvAspect ModelToXLSX(TXc12DvAspect AValue) { return ConvertOrdinal(AValue, xlsx::stdaDVASPECT_ICON); }
TXc12OleUpdate XLSXToModel(xlsx::TST_OleUpdate AValue) { return ConvertOrdinal(AValue, x12ouOLEUPDATE_ONCALL); }
xlsx::TST_OleUpdate ModelToXLSX(TXc12OleUpdate AValue) { return ConvertOrdinal(AValue, xlsx::stouOLEUPDATE_ONCALL); }
TXc12WebSourceType XLSXToModel(xlsx::TST_WebSourceType AValue) { return ConvertOrdinal(AValue, x12wstLabel); }
xlsx::TST_WebSourceType ModelToXLSX(TXc12WebSourceType AValue) { return ConvertOrdinal(AValue, xlsx::stwstLabel); }

// ---- Tables -----------------------------------------------------------------

TXc12TableType XLSXToModel(xlsx::TST_TableType AValue) { return ConvertOrdinal(AValue, x12ttQueryTable); }
xlsx::TST_TableType ModelToXLSX(TXc12TableType AValue) { return ConvertOrdinal(AValue, xlsx::stttQueryTable); }
TXc12TotalsRowFunction XLSXToModel(xlsx::TST_TotalsRowFunction AValue) { return ConvertOrdinal(AValue, x12trfCustom); }
xlsx::TST_TotalsRowFunction ModelToXLSX(TXc12TotalsRowFunction AValue) { return ConvertOrdinal(AValue, xlsx::sttrfCustom); }
TXc12XmlDataType XLSXToModel(xlsx::TST_XmlDataType AValue) {
  return ConvertOrdinal(AValue, x12xdtAnyType);
}
xlsx::TST_XmlDataType ModelToXLSX(TXc12XmlDataType AValue) {
  return ConvertOrdinal(AValue, xlsx::stxdtAnyType);
}

int32_t XLSXShapeIdOfText(std::u16string_view AText) {
  int64_t value = 0;
  for (const char16_t c : AText) {
    if (c < u'0' || c > u'9') return 0;
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT32_MAX);
  }
  return static_cast<int32_t>(value);
}

}  // namespace xls
