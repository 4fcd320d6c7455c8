#pragma once
// The streaming of defined names through the workbook part: the
// definedNames element holds one reused definedName. Reading hands each name
// to OnReadDefinedName when it has ended, and the whole definedNames element
// to the workbook's OnReadDefinedNames after its last name. Writing asks the
// workbook's OnWriteDefinedNames whether to write a definedNames element
// (until it leaves AWriteElement false) and, inside it, OnWriteDefinedName
// to fill one name at a time.

#include <utility>

#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

class TXLSXWorkbookBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  const TXpgNotifyEvent& OnReadDefinedNames() const { return FOnReadDefinedNames; }
  void SetOnReadDefinedNames(TXpgNotifyEvent AValue) { FOnReadDefinedNames = std::move(AValue); }
  const TXpgWriteElementEvent& OnWriteDefinedNames() const { return FOnWriteDefinedNames; }
  void SetOnWriteDefinedNames(TXpgWriteElementEvent AValue) { FOnWriteDefinedNames = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadDefinedNames;
  TXpgWriteElementEvent FOnWriteDefinedNames;
};

class TXLSXDefinedNamesBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  const TXpgNotifyEvent& OnReadDefinedName() const { return FOnReadDefinedName; }
  void SetOnReadDefinedName(TXpgNotifyEvent AValue) { FOnReadDefinedName = std::move(AValue); }
  const TXpgWriteElementEvent& OnWriteDefinedName() const { return FOnWriteDefinedName; }
  void SetOnWriteDefinedName(TXpgWriteElementEvent AValue) { FOnWriteDefinedName = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadDefinedName;
  TXpgWriteElementEvent FOnWriteDefinedName;
};

}  // namespace xls::xlsx
