#pragma once
// Hand-written bases of the synthetic test models: fields that the hooks of
// the generated classes use.

#include <cstdint>

#include "workbook/core/XpgBase.h"

namespace xls::test {

class TXpgTestSheetBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  // The rows ended so far; with StopAfterRow the load stops after each row.
  int32_t RowsEnded = 0;
  bool StopAfterRow = false;
};

class TXpgTestRowBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;
  int32_t ChildrenEnded = 0;
};

}  // namespace xls::test

namespace xls::xpgtest {
using test::TXpgTestRowBase;
using test::TXpgTestSheetBase;
}  // namespace xls::xpgtest
