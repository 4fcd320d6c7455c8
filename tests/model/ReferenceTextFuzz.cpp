// Reference-text parsers on arbitrary bytes: never a crash, never a read
// outside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "workbook/model/XLSCellRef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  std::u16string text;
  for (size_t i = 0; i + 1 < ASize; i += 2) text.push_back(static_cast<char16_t>(AData[i] | (AData[i + 1] << 8)));
  if (ASize % 2) text.push_back(static_cast<char16_t>(AData[ASize - 1]));
  int32_t c1, r1, c2, r2;
  bool f1, f2, f3, f4;
  xls::A1TextToCell(text, c1, r1);
  xls::A1TextToArea(text, c1, r1, c2, r2);
  xls::A1TextToArea97(text, c1, r1, c2, r2);
  xls::R1C1TextToArea(text, c1, r1, c2, r2, f1, f2, f3, f4);
  std::u16string name;
  xls::UnquoteSheetName(text, name);
  return 0;
}
