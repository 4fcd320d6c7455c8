#include "platform/FormatSettings.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <string_view>

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/Unicode.h"

namespace xls {

TFormatSettings TFormatSettings::Invariant() { return TFormatSettings(); }

TFormatSettings TFormatSettings::French() {
  TFormatSettings s;
  s.DecimalSeparator = u',';
  s.ThousandSeparator = u'\u00A0';
  s.ListSeparator = u';';
  s.DateSeparator = u'/';
  s.TimeSeparator = u':';
  s.ShortDateFormat = u"dd/MM/yyyy";
  s.LongDateFormat = u"dddd d MMMM yyyy";
  s.ShortTimeFormat = u"HH:mm";
  s.LongTimeFormat = u"HH:mm:ss";
  s.CurrencyString = u"\u20AC";
  s.CurrencyFormat = 3;  // "1 €"
  s.NegCurrFormat = 8;   // "-1 €"
  s.CurrencyDecimals = 2;
  s.ShortMonthNames = {u"janv.", u"f\u00E9vr.", u"mars", u"avr.",  u"mai",  u"juin",
                       u"juil.", u"ao\u00FBt",  u"sept.", u"oct.", u"nov.", u"d\u00E9c."};
  s.LongMonthNames = {u"janvier", u"f\u00E9vrier", u"mars",      u"avril",   u"mai",      u"juin",
                      u"juillet", u"ao\u00FBt",    u"septembre", u"octobre", u"novembre", u"d\u00E9cembre"};
  s.ShortDayNames = {u"dim.", u"lun.", u"mar.", u"mer.", u"jeu.", u"ven.", u"sam."};
  s.LongDayNames = {u"dimanche", u"lundi", u"mardi", u"mercredi", u"jeudi", u"vendredi", u"samedi"};
  s.PaperSize = 9;
  return s;
}

namespace {

// Owns a locale object made with newlocale.
class TLocaleHandle {
public:
  explicit TLocaleHandle(locale_t AHandle) : FHandle(AHandle) {}
  ~TLocaleHandle() {
    if (FHandle) freelocale(FHandle);
  }
  TLocaleHandle(const TLocaleHandle&) = delete;
  TLocaleHandle& operator=(const TLocaleHandle&) = delete;
  locale_t Get() const { return FHandle; }

private:
  locale_t FHandle;
};

bool IsCLocaleName(std::string_view AName) {
  return AName.empty() || AName == "C" || AName == "POSIX" || AName.starts_with("C.");
}

// True when the category is set to something other than the C locale.
bool CategoryIsLocal(locale_t ALocale, int ACategory) {
  const char* name = nl_langinfo_l(_NL_LOCALE_NAME(ACategory), ALocale);
  return name && !IsCLocaleName(name);
}

// glibc's wide-character items are UTF-32 whatever the locale's code set.
std::u16string WideItem(locale_t ALocale, nl_item AItem) {
  std::u16string result;
  const auto* text = reinterpret_cast<const wchar_t*>(nl_langinfo_l(AItem, ALocale));
  for (; text && *text; ++text) AppendCodePoint(result, static_cast<uint32_t>(*text));
  return result;
}

// A numeric item whose value glibc returns in place of the string pointer.
uint32_t WordItem(locale_t ALocale, nl_item AItem) {
  union {
    const char* Text;
    uint32_t Word;
  } value{};
  value.Text = nl_langinfo_l(AItem, ALocale);
  return value.Word;
}

// A one-byte numeric item (CHAR_MAX: unspecified).
int ByteItem(locale_t ALocale, nl_item AItem) {
  const char* text = nl_langinfo_l(AItem, ALocale);
  return text ? static_cast<unsigned char>(text[0]) : CHAR_MAX;
}

// A narrow item in the locale's code set, as UTF-16; empty when it cannot be
// converted.
std::u16string NarrowItem(locale_t ALocale, nl_item AItem) {
  const char* text = nl_langinfo_l(AItem, ALocale);
  if (!text || !*text) return {};
  const std::string_view bytes(text);
  const std::string_view codeset = nl_langinfo_l(CODESET, ALocale);
  if (codeset == "UTF-8") return Utf8ToUtf16(bytes);
  const iconv_t cd = iconv_open(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE",
                                std::string(codeset).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char16_t buffer[64];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(buffer);
  size_t outLeft = sizeof(buffer);
  const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return {};
  return std::u16string(buffer, (sizeof(buffer) - outLeft) / sizeof(char16_t));
}

// A strftime date pattern ("%d/%m/%Y") in the "dd/MM/yyyy" style, with the
// date separator it uses. False when the pattern is not that simple (other
// fields, letters as literals, separators other than ASCII punctuation).
bool ConvertDatePattern(std::u16string_view APattern, std::u16string& AFormat, char16_t& ASeparator) {
  std::u16string format;
  char16_t separator = 0;
  for (size_t i = 0; i < APattern.size(); ++i) {
    const char16_t c = APattern[i];
    if (c != u'%') {
      if (c >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
          c < 0x20 || c == u'"' || c == u'\'')
        return false;
      if (!separator && c != u' ') separator = c;
      format.push_back(c);
      continue;
    }
    if (++i < APattern.size() && (APattern[i] == u'E' || APattern[i] == u'O')) ++i;  // alternative forms
    if (i >= APattern.size()) return false;
    switch (APattern[i]) {
      case u'd': format += u"dd"; break;
      case u'e': format += u"d"; break;
      case u'm': format += u"MM"; break;
      case u'Y': format += u"yyyy"; break;
      case u'y': format += u"yy"; break;
      case u'b':
      case u'h': format += u"MMM"; break;
      case u'B': format += u"MMMM"; break;
      case u'a': format += u"ddd"; break;
      case u'A': format += u"dddd"; break;
      case u'F':
        format += u"yyyy-MM-dd";
        if (!separator) separator = u'-';
        break;
      case u'D':
        format += u"MM/dd/yy";
        if (!separator) separator = u'/';
        break;
      default: return false;
    }
  }
  if (format.empty()) return false;
  AFormat = std::move(format);
  if (separator) ASeparator = separator;
  return true;
}

// The Windows number of the negative currency form (0..15) for the POSIX
// description: symbol before or after, a space between symbol and number,
// and where the sign goes (0 parentheses, 1 before all, 2 after all,
// 3 just before the symbol, 4 just after it).
int NegativeCurrencyForm(bool ABefore, bool ASpace, int ASignPosition) {
  static constexpr int8_t kForms[2][2][5] = {
      // after:  ( ) -all all- -sym sym-
      {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},
      // before
      {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},
  };
  if (ASignPosition < 0 || ASignPosition > 4) ASignPosition = 1;
  return kForms[ABefore][ASpace][ASignPosition];
}

}  // namespace

TFormatSettings TFormatSettings::FromSystemLocale() {
  TFormatSettings s = Invariant();
  const TLocaleHandle locale(newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr)));
  const locale_t loc = locale.Get();
  if (!loc) return s;

  if (!CategoryIsLocal(loc, LC_COLLATE)) s.Collation = xtcCodeUnits;

  if (CategoryIsLocal(loc, LC_NUMERIC)) {
    const auto decimal = static_cast<char16_t>(WordItem(loc, _NL_NUMERIC_DECIMAL_POINT_WC));
    const auto thousands = static_cast<char16_t>(WordItem(loc, _NL_NUMERIC_THOUSANDS_SEP_WC));
    if (decimal > 0 && decimal < 0xD800) s.DecimalSeparator = decimal;
    // A locale without digit grouping still needs a grouping character
    // distinct from the decimal one.
    if (thousands > 0 && thousands < 0xD800 && thousands != s.DecimalSeparator)
      s.ThousandSeparator = thousands;
    else
      s.ThousandSeparator = s.DecimalSeparator == u',' ? u'\u00A0' : u',';
  }
  // The list separator must differ from the decimal separator, or
  // "1,5" in a list could not be read.
  s.ListSeparator = s.DecimalSeparator == u',' ? u';' : u',';

  if (CategoryIsLocal(loc, LC_MONETARY)) {
    // CRNCYSTR is the symbol preceded by "-" (before the amount), "+" (after
    // it) or "." (in place of the decimal separator).
    const std::u16string currency = NarrowItem(loc, CRNCYSTR);
    if (currency.size() > 1) {
      s.CurrencyString = currency.substr(1);
      const bool before = currency[0] != u'+';
      const bool space = ByteItem(loc, P_SEP_BY_SPACE) == 1;
      s.CurrencyFormat = static_cast<uint8_t>((before ? 0 : 1) + (space ? 2 : 0));
      const int negBefore = ByteItem(loc, N_CS_PRECEDES);
      s.NegCurrFormat = static_cast<uint8_t>(NegativeCurrencyForm(negBefore == CHAR_MAX ? before : negBefore == 1,
                                                                  ByteItem(loc, N_SEP_BY_SPACE) == 1,
                                                                  ByteItem(loc, N_SIGN_POSN)));
    }
    const int digits = ByteItem(loc, FRAC_DIGITS);
    if (digits >= 0 && digits <= 9) s.CurrencyDecimals = static_cast<uint8_t>(digits);
  }

  if (CategoryIsLocal(loc, LC_TIME)) {
    for (int i = 0; i < 12; ++i) {
      std::u16string name = WideItem(loc, static_cast<nl_item>(_NL_WABMON_1 + i));
      if (!name.empty()) s.ShortMonthNames[i] = std::move(name);
      name = WideItem(loc, static_cast<nl_item>(_NL_WMON_1 + i));
      if (!name.empty()) s.LongMonthNames[i] = std::move(name);
    }
    for (int i = 0; i < 7; ++i) {
      std::u16string name = WideItem(loc, static_cast<nl_item>(_NL_WABDAY_1 + i));
      if (!name.empty()) s.ShortDayNames[i] = std::move(name);
      name = WideItem(loc, static_cast<nl_item>(_NL_WDAY_1 + i));
      if (!name.empty()) s.LongDayNames[i] = std::move(name);
    }
    ConvertDatePattern(WideItem(loc, _NL_WD_FMT), s.ShortDateFormat, s.DateSeparator);
  }

  if (CategoryIsLocal(loc, LC_PAPER)) {
    const uint32_t width = WordItem(loc, _NL_PAPER_WIDTH);
    const uint32_t height = WordItem(loc, _NL_PAPER_HEIGHT);
    if (width == 210 && height == 297)
      s.PaperSize = 9;  // A4
    else if (width == 216 && height == 279)
      s.PaperSize = 1;  // Letter
  }
  return s;
}

}  // namespace xls
