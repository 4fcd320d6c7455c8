#pragma once
// The locale-dependent settings of number, date and currency text, as one
// object that is passed explicitly. Nothing in the engine reads or swaps a
// process-wide locale: a workbook or a conversion is given its settings.

#include <array>
#include <cstdint>
#include <string>

namespace xls {

// How the workbook orders texts where it sorts them (a pivot report's items).
enum TTextCollation : uint8_t {
  // As people sort words: letters without their accents and letter case
  // first (the ligatures as their two letters), then accents, then case.
  xtcLinguistic,
  // By UTF-16 code units, letter case aside: the C/POSIX order.
  xtcCodeUnits,
};

struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t ListSeparator = u',';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  std::u16string ShortDateFormat = u"MM/dd/yyyy";
  std::u16string LongDateFormat = u"dddd, MMMM d, yyyy";
  std::u16string ShortTimeFormat = u"hh:mm";
  std::u16string LongTimeFormat = u"hh:mm:ss";
  std::u16string TimeAMString = u"AM";
  std::u16string TimePMString = u"PM";
  std::u16string CurrencyString = u"\u00A4";
  // Position of the currency string: 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  uint8_t CurrencyFormat = 0;
  // Form of negative amounts, Windows numbering 0..15 ("($1)" is 0).
  uint8_t NegCurrFormat = 0;
  uint8_t CurrencyDecimals = 2;
  std::array<std::u16string, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                  u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  std::array<std::u16string, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                                 u"May",     u"June",     u"July",      u"August",
                                                 u"September", u"October", u"November", u"December"};
  // Sunday first, as the design's tables.
  std::array<std::u16string, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  std::array<std::u16string, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                             u"Thursday", u"Friday", u"Saturday"};
  // Default paper size as the file formats number it (1 Letter, 9 A4).
  int32_t PaperSize = 9;
  // Texts of Boolean values wherever a Boolean becomes text or text a Boolean.
  std::u16string StrTRUE = u"TRUE";
  std::u16string StrFALSE = u"FALSE";
  TTextCollation Collation = xtcLinguistic;

  // The culture-neutral settings: "." decimals, "," lists, English names.
  static TFormatSettings Invariant();
  // French (France): "," decimals, ";" lists, no-break space thousands, euro.
  static TFormatSettings French();
  // Read from the user's locale (LANG/LC_*) without changing the process
  // locale; the invariant settings when the locale is C/POSIX or unknown,
  // but for the collation: the code-unit one under a C/POSIX LC_COLLATE.
  // Each category set to C keeps the invariant values it covers: LC_NUMERIC
  // the separators, LC_MONETARY the currency, LC_TIME the names and the
  // short date format (where its pattern is simple), LC_PAPER the paper size
  // (A4 or Letter). The list separator is ";" with a "," decimal separator,
  // else ",".
  static TFormatSettings FromSystemLocale();
};

}  // namespace xls
