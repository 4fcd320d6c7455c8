#pragma once
// The hand-written parts of the styles part model.

#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

// A fill remembers that it was read with a patternFill element that holds
// nothing, so that it writes that element back rather than an empty fill.
class TXLSXFillBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  bool EmptyPatternRead() const { return FEmptyPatternRead; }
  void SetEmptyPatternRead(bool AValue) { FEmptyPatternRead = AValue; }

private:
  bool FEmptyPatternRead = false;
};

}  // namespace xls::xlsx
