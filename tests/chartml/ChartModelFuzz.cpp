// The chart model on arbitrary bytes: the document reads them as a chart
// part and, when that works, writes the tree, reads what it wrote and
// writes it again, which must give the same bytes. Any outcome but a clear
// exception or correct data is a fault.
#include "tests/support/XpgRoundTrip.h"
#include "workbook/chartml/XPGDocXLSXChart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  return xls::test::XpgFuzzRoundTrip<xls::TXPGDocXLSXChart>(AData, ASize);
}
