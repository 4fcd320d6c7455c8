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
  // Whether child field AField (its index among the children) is made: the
  // children made only when used are not until read or asked for.
  bool HoldsChild(uint16_t AField) const { return ChildElement(AField) != nullptr; }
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
