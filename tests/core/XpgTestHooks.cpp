/*
 * Counts ended rows and row children, and can stop the load after a row.
 */
#include "gen/tests/core/XpgSchemaTest.h"

namespace xls::xpgtest {

void TCT_Sheet::EndChild(TXPGReader& AReader) {
  if (!AReader.QNameIs("row")) return;
  ++RowsEnded;
  if (StopAfterRow) AReader.SetStop(true);
}

void TCT_Row::EndChild(TXPGReader& /*AReader*/) {
  ++ChildrenEnded;
}

}  // namespace xls::xpgtest
