/*
 * Checks the number, date, currency, name and paper settings, both the built-in sets and those
 * read from the system locale. The locale is chosen through environment variables, which a guard
 * sets and later restores, since they are shared by the whole process. One group of tests uses
 * locales installed on the machine; another compiles its own into a temporary folder and points
 * LOCPATH there. Settings must be read while the guard is alive, because its destructor brings the
 * former environment back.
 */
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>

#include <locale.h>

#include "platform/Unicode.h"
#include "support/TestSupport.h"

// glibc's newlocale does not free its copy of LOCPATH, which the tests of
// compiled locales set; a sanitizer build would report that as our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\nleak:argz_create_sep\n"; }

namespace xls {
namespace {

// Sets environment variables for one test and restores them afterwards.
class TEnvironmentGuard {
public:
  // An entry without a value stands for a variable that was not set before. It is unset again,
  // which is not the same as setting it to an empty text.
  ~TEnvironmentGuard() {
    for (const auto& [name, value] : FSaved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void Set(const std::string& AName, const char* AValue) {
    // Only the first change of a name records the old value. Setting LANG twice under one guard
    // must still restore what stood there before the guard.
    if (!FSaved.count(AName)) {
      const char* old = std::getenv(AName.c_str());
      // The text is copied, since the pointer from getenv may become invalid once the variable is
      // changed.
      FSaved[AName] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    // A null value removes the variable.
    if (AValue)
      setenv(AName.c_str(), AValue, 1);
    else
      unsetenv(AName.c_str());
  }
  // Only LANG (or only LC_ALL) decides: every other LC_ variable is cleared.
  void SetLocale(const char* ALang, const char* ALcAll = nullptr) {
    // These names must go because an LC_ variable outranks LANG for its category; a leftover
    // LC_NUMERIC would change the decimal separator whatever ALang says.
    for (const char* name : {"LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY", "LC_MESSAGES",
                             "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                             "LC_IDENTIFICATION", "LANGUAGE"})
      Set(name, nullptr);
    // Both are passed on even when null, so a null argument clears the variable instead of leaving
    // the machine's value.
    Set("LANG", ALang);
    Set("LC_ALL", ALcAll);
  }

private:
  std::map<std::string, std::optional<std::string>> FSaved;
};

// Collation is left out on purpose of the comparison's result: locales that share these settings
// may still sort differently, so callers check it themselves. The checks are EXPECTs, so one run
// reports every field that differs.
void ExpectSameSettings(const TFormatSettings& A, const TFormatSettings& B) {
  EXPECT_EQ(A.DecimalSeparator, B.DecimalSeparator);
  EXPECT_EQ(A.ThousandSeparator, B.ThousandSeparator);
  EXPECT_EQ(A.ListSeparator, B.ListSeparator);
  EXPECT_EQ(A.DateSeparator, B.DateSeparator);
  EXPECT_EQ(A.TimeSeparator, B.TimeSeparator);
  EXPECT_EQ(U8(A.ShortDateFormat), U8(B.ShortDateFormat));
  EXPECT_EQ(U8(A.LongDateFormat), U8(B.LongDateFormat));
  EXPECT_EQ(U8(A.ShortTimeFormat), U8(B.ShortTimeFormat));
  EXPECT_EQ(U8(A.LongTimeFormat), U8(B.LongTimeFormat));
  EXPECT_EQ(U8(A.TimeAMString), U8(B.TimeAMString));
  EXPECT_EQ(U8(A.TimePMString), U8(B.TimePMString));
  EXPECT_EQ(U8(A.CurrencyString), U8(B.CurrencyString));
  EXPECT_EQ(A.CurrencyFormat, B.CurrencyFormat);
  EXPECT_EQ(A.NegCurrFormat, B.NegCurrFormat);
  EXPECT_EQ(A.CurrencyDecimals, B.CurrencyDecimals);
  EXPECT_EQ(A.ShortMonthNames, B.ShortMonthNames);
  EXPECT_EQ(A.LongMonthNames, B.LongMonthNames);
  EXPECT_EQ(A.ShortDayNames, B.ShortDayNames);
  EXPECT_EQ(A.LongDayNames, B.LongDayNames);
  EXPECT_EQ(A.PaperSize, B.PaperSize);
  EXPECT_EQ(U8(A.StrTRUE), U8(B.StrTRUE));
  EXPECT_EQ(U8(A.StrFALSE), U8(B.StrFALSE));
}

// newlocale builds a separate locale object and leaves the current locale of the process alone.
// After freelocale the handle is only compared with null, not used.
bool LocaleAvailable(const char* AName) {
  const locale_t loc = newlocale(LC_ALL_MASK, AName, static_cast<locale_t>(nullptr));
  if (loc) freelocale(loc);
  return loc != nullptr;
}

TEST(FormatSettings, InvariantValues) {
  const TFormatSettings s = TFormatSettings::Invariant();
  EXPECT_EQ(s.DecimalSeparator, u'.');
  EXPECT_EQ(s.ThousandSeparator, u',');
  EXPECT_EQ(s.ListSeparator, u',');
  EXPECT_EQ(s.DateSeparator, u'/');
  EXPECT_EQ(s.ShortDateFormat, u"MM/dd/yyyy");
  // The name arrays count from 0: January is month 0 and Sunday is day 0.
  EXPECT_EQ(s.LongMonthNames[0], u"January");
  EXPECT_EQ(s.ShortDayNames[0], u"Sun");
  EXPECT_EQ(s.PaperSize, 9);
  EXPECT_EQ(s.StrTRUE, u"TRUE");
}

TEST(FormatSettings, FrenchValues) {
  const TFormatSettings s = TFormatSettings::French();
  EXPECT_EQ(s.DecimalSeparator, u',');
  // The built-in French set groups with U+00A0. The system's locale may use U+202F instead, so the
  // tests of that locale allow for other characters.
  EXPECT_EQ(s.ThousandSeparator, u'\u00A0');
  EXPECT_EQ(s.ListSeparator, u';');
  EXPECT_EQ(s.DateSeparator, u'/');
  EXPECT_EQ(s.TimeSeparator, u':');
  EXPECT_EQ(s.ShortDateFormat, u"dd/MM/yyyy");
  EXPECT_EQ(s.LongDateFormat, u"dddd d MMMM yyyy");
  EXPECT_EQ(s.ShortTimeFormat, u"HH:mm");
  EXPECT_EQ(s.LongTimeFormat, u"HH:mm:ss");
  EXPECT_EQ(s.CurrencyString, u"\u20AC");
  EXPECT_EQ(s.CurrencyFormat, 3);
  EXPECT_EQ(s.NegCurrFormat, 8);
  EXPECT_EQ(s.CurrencyDecimals, 2);
  EXPECT_EQ(s.LongMonthNames[1], u"f\u00E9vrier");
  EXPECT_EQ(s.LongMonthNames[7], u"ao\u00FBt");
  EXPECT_EQ(s.ShortMonthNames[11], u"d\u00E9c.");
  EXPECT_EQ(s.LongDayNames[0], u"dimanche");
  EXPECT_EQ(s.ShortDayNames[6], u"sam.");
  EXPECT_EQ(s.PaperSize, 9);
}

TEST(FormatSettings, CAndUnknownLocalesGiveTheInvariantSettings) {
  TEnvironmentGuard env;
  // Texts sort by code units under a C collation; a locale that cannot be
  // loaded keeps the linguistic order.
  const struct {
    const char* Lang;
    const char* LcAll;
    TTextCollation Collation;
  } cases[] = {{"C", nullptr, xtcCodeUnits},        {"POSIX", nullptr, xtcCodeUnits},
               {nullptr, "C", xtcCodeUnits},        {"C.UTF-8", nullptr, xtcCodeUnits},
               {nullptr, nullptr, xtcCodeUnits},    {"xx_NOWHERE.UTF-8", nullptr, xtcLinguistic},
               {"fr_FR.UTF-8", "C", xtcCodeUnits}};
  // The last case shows the order of precedence: LC_ALL=C wins over LANG=fr_FR.UTF-8, so both the
  // settings and the collation are those of C. With nothing set, the C locale applies as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LANG=") + (c.Lang ? c.Lang : "(unset)") + " LC_ALL=" + (c.LcAll ? c.LcAll : "(unset)"));
    env.SetLocale(c.Lang, c.LcAll);
    const TFormatSettings s = TFormatSettings::FromSystemLocale();
    ExpectSameSettings(s, TFormatSettings::Invariant());
    // This is what tells a real C locale from one that failed to load; the other settings are the
    // same for both.
    EXPECT_EQ(s.Collation, c.Collation);
  }
}

TEST(FormatSettings, FrenchSystemLocale) {
  XLS_REQUIRE_TOOL(LocaleAvailable("fr_FR.UTF-8"), "no fr_FR.UTF-8 locale on this machine (see locale -a)");
  TEnvironmentGuard env;
  env.SetLocale("fr_FR.UTF-8");
  const TFormatSettings s = TFormatSettings::FromSystemLocale();
  EXPECT_EQ(s.DecimalSeparator, u',');
  EXPECT_EQ(s.ListSeparator, u';');
  // The exact grouping character depends on the installed locale data. It must only differ from
  // the comma, which is already the decimal separator.
  EXPECT_NE(s.ThousandSeparator, u',');
  EXPECT_EQ(s.PaperSize, 9);
  EXPECT_EQ(s.Collation, xtcLinguistic);
}

// Locales compiled for the test with localedef (when the machine has the
// locale sources), found through LOCPATH: the machine's own locale list
// does not decide whether these cases run. Each is compiled when a test
// first needs it.
class FormatSettingsCompiledLocale : public ::testing::Test {
protected:
  // Runs once after the last test of the group. FDir is null if no test got as far as making the
  // folder, and it is reset to null so that a repeated run in the same process makes a new one.
  static void TearDownTestSuite() {
    if (!FDir) return;
    std::error_code ec;
    std::filesystem::remove_all(*FDir, ec);
    delete FDir;
    FDir = nullptr;
  }

  // Reads the settings of a locale compiled from the given source and
  // character set; false when it cannot be compiled here.
  static bool Read(const char* ASource, const char* ACharset, const char* AName, TFormatSettings& ASettings) {
    // The tool check and the folder are shared by the tests of the group. If localedef is missing,
    // FDir stays null and the next test asks again.
    if (!FDir) {
      if (test::RunCommand("command -v localedef >/dev/null && test -d /usr/share/i18n/locales").ExitCode != 0)
        return false;
      FDir = new std::filesystem::path(test::MakeTempDir("locales"));
    }
    // The folder bears the locale's name because glibc looks for a subfolder of that name under
    // LOCPATH. The slash in the path also makes localedef write there and not into the system's
    // locale archive.
    const std::filesystem::path target = *FDir / AName;
    // A locale compiled by an earlier call is used again.
    if (!std::filesystem::is_directory(target))
      test::RunCommand("localedef -i " + test::ShellQuote(ASource) + " -f " + test::ShellQuote(ACharset) + " " +
                       test::ShellQuote(target.string()) + " >/dev/null 2>&1");
    // The presence of the folder decides, not the exit code of localedef. On failure ASettings
    // stays as the caller passed it.
    if (!std::filesystem::is_directory(target)) return false;
    // The guard lives to the end of this function, so the settings are read under the test locale
    // and the environment is restored before the caller checks them.
    TEnvironmentGuard env;
    env.Set("LOCPATH", FDir->c_str());
    env.SetLocale(AName);
    ASettings = TFormatSettings::FromSystemLocale();
    return true;
  }

  // Static, because each test gets a new fixture object while the compiled locales are to outlast
  // it.
  static std::filesystem::path* FDir;
};

std::filesystem::path* FormatSettingsCompiledLocale::FDir = nullptr;

TEST_F(FormatSettingsCompiledLocale, French) {
  TFormatSettings s;
  XLS_REQUIRE_TOOL(Read("fr_FR", "UTF-8", "fr_FR.UTF-8", s), "localedef or the locale sources are missing");
  EXPECT_EQ(s.DecimalSeparator, u',');
  // In the locales checked here, a decimal comma goes with ";" between list items and a decimal
  // point with ",", so a list of numbers stays unambiguous.
  EXPECT_EQ(s.ListSeparator, u';');
  // glibc groups French digits with a (narrow) no-break space.
  EXPECT_TRUE(s.ThousandSeparator == u'\u202F' || s.ThousandSeparator == u'\u00A0') << int(s.ThousandSeparator);
  EXPECT_EQ(s.CurrencyString, u"\u20AC");
  EXPECT_EQ(s.CurrencyFormat, 3);
  EXPECT_EQ(s.NegCurrFormat, 8);
  EXPECT_EQ(s.CurrencyDecimals, 2);
  EXPECT_EQ(s.ShortDateFormat, u"dd/MM/yyyy");
  EXPECT_EQ(s.DateSeparator, u'/');
  EXPECT_EQ(s.LongMonthNames[1], u"f\u00E9vrier");
  EXPECT_EQ(s.LongDayNames[0], u"dimanche");
  EXPECT_EQ(s.PaperSize, 9);
}

TEST_F(FormatSettingsCompiledLocale, AmericanEnglish) {
  TFormatSettings s;
  XLS_REQUIRE_TOOL(Read("en_US", "UTF-8", "en_US.UTF-8", s), "localedef or the locale sources are missing");
  EXPECT_EQ(s.DecimalSeparator, u'.');
  EXPECT_EQ(s.ThousandSeparator, u',');
  EXPECT_EQ(s.ListSeparator, u',');
  EXPECT_EQ(s.CurrencyString, u"$");
  EXPECT_EQ(s.CurrencyFormat, 0);
  EXPECT_EQ(s.NegCurrFormat, 1);  // "-$1"
  EXPECT_EQ(s.ShortDateFormat, u"MM/dd/yyyy");
  EXPECT_EQ(s.LongMonthNames[11], u"December");
  // The paper size must come from the locale: the French and German ones give 9.
  EXPECT_EQ(s.PaperSize, 1);  // Letter
}

TEST_F(FormatSettingsCompiledLocale, GermanInAnEightBitCodeSet) {
  TFormatSettings s;
  // The locale's texts arrive as ISO-8859-15 bytes, so they must be converted by the locale's own
  // character set. Read as ISO-8859-1, byte 0xA4 would become U+00A4, the general currency sign,
  // instead of the euro.
  XLS_REQUIRE_TOOL(Read("de_DE@euro", "ISO-8859-15", "de_DE.ISO-8859-15@euro", s), "localedef or the locale sources are missing");
  EXPECT_EQ(s.DecimalSeparator, u',');
  EXPECT_EQ(s.ThousandSeparator, u'.');
  EXPECT_EQ(s.ListSeparator, u';');
  EXPECT_EQ(s.CurrencyString, u"\u20AC");  // 0xA4 in ISO-8859-15
  EXPECT_EQ(s.CurrencyFormat, 3);
  EXPECT_EQ(s.ShortDateFormat, u"dd.MM.yyyy");
  // The separator has to agree with the one inside the short date pattern, a dot here and a slash
  // in the French locale.
  EXPECT_EQ(s.DateSeparator, u'.');
  EXPECT_EQ(s.LongMonthNames[2], u"M\u00E4rz");
  EXPECT_EQ(s.PaperSize, 9);
}

}  // namespace
}  // namespace xls
