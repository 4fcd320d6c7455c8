#pragma once
// The separators of formula text. Files store formulas in the strict form
// ("." in numbers, "," between arguments); the user sees and types them with
// the separators of the locale. The tokenizer, encoder and decoder are given
// one of these, never a process-wide setting.

#include "platform/FormatSettings.h"

namespace xls {

struct TXLSFormulaSyntax {
  char16_t DecimalSep = u'.';
  // Between arguments, table items and union operands.
  char16_t ListSep = u',';
  // Between the elements of an array constant's row, and between its rows.
  char16_t ArrayColSep = u',';
  char16_t ArrayRowSep = u';';

  bool operator==(const TXLSFormulaSyntax&) const = default;

  // The form of workbook files.
  static TXLSFormulaSyntax Strict() { return {}; }
  // The form of a locale: its decimal and list separators; array columns
  // are separated by a backslash where the decimal separator is a comma
  // (the comma then belongs to numbers), else by a comma; rows by ";".
  static TXLSFormulaSyntax Locale(const TFormatSettings& ASettings) {
    TXLSFormulaSyntax s;
    s.DecimalSep = ASettings.DecimalSeparator;
    s.ListSep = ASettings.ListSeparator;
    s.ArrayColSep = ASettings.DecimalSeparator == u',' ? u'\\' : u',';
    s.ArrayRowSep = u';';
    return s;
  }
};

}  // namespace xls
