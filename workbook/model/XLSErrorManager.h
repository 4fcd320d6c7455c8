#pragma once
// The error manager of one workbook: numbered errors, warnings and hints with
// the message texts of the whole engine, and the progress types of the
// facade. One manager exists per workbook and is shared by its data model,
// readers and writers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/EnumSet.h"
#include "platform/Exception.h"
#include "platform/StringList.h"

namespace xls {

enum TXLSErrorLevel : uint8_t { xelMessage, xelHint, xelWarning, xelError, xelFatal, xelDebug };
using TXLSErrorLevels = TEnumSet<TXLSErrorLevel>;

class TXLSErrorManager;
using TXLSErrorEvent =
    std::function<void(TXLSErrorManager* ASender, TXLSErrorLevel ALevel, const std::u16string& AText)>;

enum TXLSProgressType : uint8_t {
  xptReadFile,
  xptWriteFile,
  xptCompileFormulas,
  xptCalculateFormulas,
  xptExport,
  xptSortCells
};
enum TXLSProgressState : uint8_t { xpsBegin, xpsWork, xpsEnd };
using TXLSProgressEvent =
    std::function<void(TXLSProgressType AProgressType, TXLSProgressState AProgressState, double AValue)>;

// Raised by an error report that nobody consumed ("E1004: File is encrypted,
// password is wrong.") and by a fatal report without a handler (the text as
// given).
class EXLSErrorReport : public EXLSException {
public:
  EXLSErrorReport(std::u16string AMessage, int32_t ACode, TXLSErrorLevel ALevel)
      : EXLSException(std::move(AMessage)), FCode(ACode), FLevel(ALevel) {}

  int32_t Code() const noexcept { return FCode; }
  TXLSErrorLevel Level() const noexcept { return FLevel; }

private:
  int32_t FCode;
  TXLSErrorLevel FLevel;
};

class TXLSErrorManager {
public:
  TXLSErrorManager();
  TXLSErrorManager(const TXLSErrorManager&) = delete;
  TXLSErrorManager& operator=(const TXLSErrorManager&) = delete;

  // Numbered reports. AText fills the placeholder of the code's message, or is
  // the whole message for a code without one.
  void Error(const std::u16string& AText, int32_t AErrorNo);
  void Warning(const std::u16string& AText, int32_t AErrorNo);
  void Hint(const std::u16string& AText, int32_t AErrorNo);
  void Fatal(const std::u16string& AText, int32_t AErrorNo);
  // Unnumbered reports.
  void Message(const std::u16string& AText);
  void Debug(const std::u16string& AText);

  // Empties the list and zeroes the counters; LastError is kept.
  void Clear();

  const TXLSErrorEvent& OnError() const { return FErrorEvent; }
  void SetOnError(TXLSErrorEvent AValue) { FErrorEvent = std::move(AValue); }
  // Levels that are not passed to OnError.
  TXLSErrorLevels Filter() const { return FFilter; }
  void SetFilter(TXLSErrorLevels AValue) { FFilter = AValue; }
  bool SaveToList() const { return FSaveToList; }
  void SetSaveToList(bool AValue) { FSaveToList = AValue; }
  // Each numbered report's line carries its code in the object slot.
  TStringList* ErrorList() const { return FErrorList; }
  // A list given here is used but not owned, and SaveToList becomes true;
  // nullptr makes a new owned list and SaveToList becomes false.
  void SetErrorList(TStringList* AValue);
  int32_t LastError() const { return FLastError; }
  bool IgnoreErrors() const { return FIgnoreErrors; }
  void SetIgnoreErrors(bool AValue) { FIgnoreErrors = AValue; }
  // Warnings with code 2001 (XML read errors) are dropped while this is set.
  bool IgnoreXMLWarnings() const { return FIgnoreXMLWarnings; }
  void SetIgnoreXMLWarnings(bool AValue) { FIgnoreXMLWarnings = AValue; }

  // Cumulative: each count includes the more severe levels.
  int32_t FatalCount() const { return FFatalCount; }
  int32_t ErrorCount() const { return FErrorCount + FFatalCount; }
  int32_t WarningCount() const { return FWarningCount + FErrorCount + FFatalCount; }
  int32_t HintCount() const { return FHintCount + FWarningCount + FErrorCount + FFatalCount; }

private:
  // Stores and passes on one report; answers whether OnError was called.
  bool Report(TXLSErrorLevel ALevel, const std::u16string& AText, bool ANumbered, int32_t AErrorNo);

  TXLSErrorEvent FErrorEvent;
  TXLSErrorLevels FFilter{xelDebug};
  bool FSaveToList = false;
  TStringList* FErrorList = nullptr;
  std::unique_ptr<TStringList> FOwnedErrorList;  // set while the list is owned
  int32_t FLastError = 0;
  int32_t FHintCount = 0;
  int32_t FWarningCount = 0;
  int32_t FErrorCount = 0;
  int32_t FFatalCount = 0;
  bool FIgnoreErrors = false;
  bool FIgnoreXMLWarnings = true;
};

}  // namespace xls
