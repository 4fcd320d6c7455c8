#pragma once
// The number-format engine: a number-format code ("#,##0.00;[Red]-#,##0.00",
// "dd/mm/yyyy hh:mm", "# ?/?", ...) compiled into up to four sections of
// items, and a number or a text formatted with it.
//
// It lives in the data model, below both the workbook API (a cell's
// formatted text) and the formula engine (the TEXT function), which cannot
// depend on the API.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormatSettings.h"

namespace xls {

enum TMaskEntity : uint8_t {
  meNone,            // text placeholder "@"
  meLitteral,        // the character C
  meString,          // the text S
  mePlace,           // digit "#"
  meSpace,           // digit "?"
  meZero,            // digit "0"
  meYear2,
  meYear4,
  meMonthDig1,
  meMonthDig2,
  meMonthShort,
  meMonthName,
  meMonthChar,
  meDayDig1,
  meDayDig2,
  meDayShort,
  meDayName,
  meHourDig1,
  meHourDig2,
  meHourDig1AmPm,
  meHourDig2AmPm,
  meHourElapsed,     // [h], C the count of letters
  meMinuteDig1,
  meMinuteDig2,
  meMinuteElapsed,   // [m]
  meSecondDig1,
  meSecondDig2,
  meSecondElapsed,   // [s]
  meStrAmPmUpp,      // "AM/PM"
  meStrAmPmLow,      // "am/pm"
  meStrap,           // "a/p" or "A/P": C holds the case
  meDecimalPos,      // "." of a number; in a time, the fraction of a second
  mePercentPos,      // "%"
  meFirstDigitPlace, // not produced: kept for the numbering of the entities
  meRightIndent,     // not produced
  meExponent,        // "E+" (C '+') or "E-" (C '-')
  meFractionBar,     // the "/" of a fraction
  meGeneral,         // "General" inside a section
  meThousands,       // a "," between digit placeholders
  meSecondFraction,  // a digit of the fraction of a second ("0" after "ss.")
};

struct TMaskData {
  TMaskEntity Entity = meNone;
  char16_t C = 0;
  std::u16string S;
};

using TMaskDataList = std::vector<TMaskData>;

// The comparison of a section's condition ("[>=100]").
enum TMaskCondition : uint8_t { mcNone, mcLess, mcLessEqual, mcGreater, mcGreaterEqual, mcEqual, mcNotEqual };

class TExcelMask {
public:
  // Format settings for the separators, the names of months and days, the
  // currency and the system date forms; the invariant ones without.
  TExcelMask();
  explicit TExcelMask(const TFormatSettings& ASettings);
  ~TExcelMask();
  TExcelMask(const TExcelMask&) = delete;
  TExcelMask& operator=(const TExcelMask&) = delete;

  const std::u16string& Mask() const { return FMask; }
  // Compiles a format code. A code of 256 characters or more raises
  // "Format string more than 255 characthers" and leaves the mask as it was.
  void SetMask(std::u16string_view AMask);

  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t AValue) { FIndex = AValue; }

  // The value formatted by the section that applies to it; sets Color.
  std::u16string FormatNumber(double AValue);
  // A text formatted by the text section (the fourth, or a lone section
  // that shows "@"); the text as it is when the mask has no text section.
  std::u16string FormatText(std::u16string_view AText);
  // The colour ($BBGGRR, 0 for none) of the section used last.
  uint32_t Color() const { return FColor; }
  // The colour of the section that FormatNumber would use.
  uint32_t ValueColor(double AValue) const;
  // Whether the first section shows a date or a time.
  bool IsDateTime() const;

  struct TSection;

private:
  int SectionFor(double AValue, bool& ANegate) const;
  const TSection* Section(int AIndex) const;

  TFormatSettings FSettings;
  std::u16string FMask;
  int32_t FIndex = 0;
  uint32_t FColor = 0;
  std::vector<std::unique_ptr<TSection>> FSections;  // at most four; null where absent
};

// The code of a built-in number format that files do not spell out (the
// currency and accounting forms 5..8 and 37..44 in the settings' currency):
// empty for other positions.
std::u16string BuiltInMaskCode(int32_t AIndex, const TFormatSettings& ASettings);

}  // namespace xls
