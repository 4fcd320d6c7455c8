#include "workbook/model/XLSErrorManager.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace xls {

namespace {

struct TErrorText {
  int32_t Code;
  std::u16string_view Text;  // "%s" is filled with the report's argument
};

// Sorted by code.
constexpr std::array<TErrorText, 58> kErrorTexts{{
    {1002, u"Unknown type of encryption"},
    {1003, u"File is encrypted, password missing. If you think the file is unencrypted, try \"QuorbanPlintsek\""},
    {1004, u"File is encrypted, password is wrong."},
    {1005, u"Direct write: Cell column and row can not be the same as previous"},
    {2001, u"XML read error: \"%s\""},
    {3001, u"Can not find Defined Name \"%s\""},
    {3002, u"Circular formula \"%s\""},
    {3003, u"There is already a sheet with name \"%s\""},
    {3004, u"Invalid cell reference \"%s\""},
    {3005, u"Invalid cell value"},
    {3006, u"Unknown image type \"%s\""},
    {3007, u"Unsupported image type \"%s\" Use JPEG or PNG images"},
    {3008, u"Image error"},
    {3009, u"Can not change part of a merged cell"},
    {3101, u"Can not edit this shape as Text box"},
    {3102, u"Can not edit this shape"},
    {4001, u"Unknown error constant \"%s\""},
    {4002, u"Invalid exponent value"},
    {4003, u"Invalid fractional number"},
    {4004, u"Missing end quote character"},
    {4005, u"Invalid array constant"},
    {4006, u"Error in formula"},
    {4007, u"Missing right parenthesis \"%s\""},
    {4008, u"Invalid use of \"%s\""},
    {4009, u"Missing expression after \"%s\""},
    {4010, u"Invalid cell reference"},
    {4011, u"Invalid sheet name"},
    {4012, u"Invalid workbook name"},
    {4013, u"Missing \"%s\""},
    {4014, u"Invalid R1C1 reference"},
    {4015, u"Missing operand"},
    {4016, u"Unknown sheet name \"%s\""},
    {4017, u"Unknown external sheet \"%s\""},
    {4018, u"Invalid use of operator"},
    {4019, u"Unknown name \"%s\""},
    {4020, u"Missing argument for function \"%s\""},
    {4021, u"To many arguments for function \"%s\""},
    {4022, u"Array constant columns not the same on each row"},
    {4023, u"Error in table \"%s\""},
    {4024, u"Unknown table \"%s\""},
    {4025, u"Unknown table columns \"%s\""},
    {4026, u"Unknown table special \"%s\""},
    {4027, u"Table \"%s\" is missing end bracket\""},
    {4028, u"Invalid use of operator in table"},
    {4029, u"Invalid combination of table specials"},
    {4030, u"Table specials must be first in expression"},
    {4031, u"Name text is empty"},
    {4032, u"Name \"%s\" is already defined"},
    {4033, u"Invalid reference \"%s\" in hyperlink"},
    {4034, u"Invalid name \"%s\""},
    {5001, u"Unknown built in name \"%s\""},
    {5002, u"Can not find built in name \"%s\""},
    {6001, u"Filename is missing in %s"},
    {6002, u"No spreadsheet defined"},
    {6003, u"Workbook not empty. Data will be discarded when changing filetype."},
    {6004, u"%s can not be performed on multiple selected areas"},
    {6005, u"Invalid simple tag \"%s\""},
    {7001, u"Formula result in cell \"%s\" do not match."},
}};
static_assert(std::is_sorted(kErrorTexts.begin(), kErrorTexts.end(),
                             [](const TErrorText& a, const TErrorText& b) { return a.Code < b.Code; }));

// "<letter><code>: <message>"; a code without a text uses the argument as
// its message.
std::u16string NumberedText(char16_t ALetter, int32_t ACode, const std::u16string& AArgument) {
  std::u16string message = AArgument;
  const auto it = std::lower_bound(kErrorTexts.begin(), kErrorTexts.end(), ACode,
                                   [](const TErrorText& e, int32_t code) { return e.Code < code; });
  if (it != kErrorTexts.end() && it->Code == ACode) {
    message = std::u16string(it->Text);
    const size_t at = message.find(u"%s");
    if (at != std::u16string::npos) message.replace(at, 2, AArgument);
  }
  std::u16string text(1, ALetter);
  for (char c : std::to_string(ACode)) text += static_cast<char16_t>(c);
  text += u": ";
  text += message;
  return text;
}

}  // namespace

TXLSErrorManager::TXLSErrorManager()
    : FOwnedErrorList(std::make_unique<TStringList>()) {
  FErrorList = FOwnedErrorList.get();
}

void TXLSErrorManager::SetErrorList(TStringList* AValue) {
  if (AValue != nullptr && AValue == FErrorList) {
    // Handing the manager its own list must not free it under the caller.
    FSaveToList = true;
    return;
  }
  FOwnedErrorList.reset();
  if (AValue != nullptr) {
    FErrorList = AValue;
    FSaveToList = true;
  } else {
    FOwnedErrorList = std::make_unique<TStringList>();
    FErrorList = FOwnedErrorList.get();
    FSaveToList = false;
  }
}

void TXLSErrorManager::Clear() {
  FErrorList->Clear();
  FHintCount = 0;
  FWarningCount = 0;
  FErrorCount = 0;
  FFatalCount = 0;
}

bool TXLSErrorManager::Report(TXLSErrorLevel ALevel, const std::u16string& AText, bool ANumbered,
                              int32_t AErrorNo) {
  if (FSaveToList) FErrorList->AddObject(AText, ANumbered ? AErrorNo : 0);
  // A fatal report reaches the handler whatever the filter says.
  if (FErrorEvent && (ALevel == xelFatal || !FFilter.Contains(ALevel))) {
    FErrorEvent(this, ALevel, AText);
    return true;
  }
  return false;
}

void TXLSErrorManager::Error(const std::u16string& AText, int32_t AErrorNo) {
  if (FIgnoreErrors) return;
  FLastError = AErrorNo;
  ++FErrorCount;
  const std::u16string text = NumberedText(u'E', AErrorNo, AText);
  const bool handled = Report(xelError, text, true, AErrorNo);
  if (!handled && !FSaveToList) throw EXLSErrorReport(text, AErrorNo, xelError);
}

void TXLSErrorManager::Warning(const std::u16string& AText, int32_t AErrorNo) {
  if (FIgnoreXMLWarnings && AErrorNo == 2001) return;
  ++FWarningCount;
  Report(xelWarning, NumberedText(u'W', AErrorNo, AText), true, AErrorNo);
}

void TXLSErrorManager::Hint(const std::u16string& AText, int32_t AErrorNo) {
  ++FHintCount;
  Report(xelHint, NumberedText(u'H', AErrorNo, AText), true, AErrorNo);
}

void TXLSErrorManager::Fatal(const std::u16string& AText, int32_t AErrorNo) {
  ++FFatalCount;
  Report(xelFatal, NumberedText(u'F', AErrorNo, AText), true, AErrorNo);
  if (!FErrorEvent) throw EXLSErrorReport(AText, AErrorNo, xelFatal);
}

void TXLSErrorManager::Message(const std::u16string& AText) { Report(xelMessage, AText, false, 0); }

void TXLSErrorManager::Debug(const std::u16string& AText) { Report(xelDebug, AText, false, 0); }

}  // namespace xls
