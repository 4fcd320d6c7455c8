#pragma once
// The streaming of shared strings and comments: the sst and the comment list
// hold one reused item each. Reading hands the item to OnReadSi /
// OnReadComment when it has ended (the handler copies what it needs; the
// next item clears it). Writing asks OnWriteSi / OnWriteComment to fill the
// item and set AWriteElement, writes it, and asks again until AWriteElement
// stays false; without a write handler no item is written.

#include <utility>

#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

class TXLSXSstBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  const TXpgNotifyEvent& OnReadSi() const { return FOnReadSi; }
  void SetOnReadSi(TXpgNotifyEvent AValue) { FOnReadSi = std::move(AValue); }
  const TXpgWriteElementEvent& OnWriteSi() const { return FOnWriteSi; }
  void SetOnWriteSi(TXpgWriteElementEvent AValue) { FOnWriteSi = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadSi;
  TXpgWriteElementEvent FOnWriteSi;
};

class TXLSXCommentListBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  const TXpgNotifyEvent& OnReadComment() const { return FOnReadComment; }
  void SetOnReadComment(TXpgNotifyEvent AValue) { FOnReadComment = std::move(AValue); }
  const TXpgWriteElementEvent& OnWriteComment() const { return FOnWriteComment; }
  void SetOnWriteComment(TXpgWriteElementEvent AValue) { FOnWriteComment = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadComment;
  TXpgWriteElementEvent FOnWriteComment;
};

}  // namespace xls::xlsx
