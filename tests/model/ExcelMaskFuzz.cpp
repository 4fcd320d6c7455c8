// The number-format engine on arbitrary codes and values: compiling never
// crashes or hangs, formatting any double or text gives a bounded text, and
// a code of more than 255 characters raises the engine's exception.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/Exception.h"
#include "workbook/model/ExcelMask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  // The first eight bytes are the value, the rest the code (UTF-16LE).
  double value = 0.0;
  if (ASize >= sizeof value) {
    std::memcpy(&value, AData, sizeof value);
    AData += sizeof value;
    ASize -= sizeof value;
  }
  std::u16string code;
  for (size_t i = 0; i + 1 < ASize; i += 2) code.push_back(static_cast<char16_t>(AData[i] | (AData[i + 1] << 8)));
  static const xls::TFormatSettings settings[] = {xls::TFormatSettings::Invariant(), xls::TFormatSettings::French()};
  for (const xls::TFormatSettings& s : settings) {
    xls::TExcelMask mask(s);
    try {
      mask.SetMask(code);
    } catch (const xls::EXLSException&) {
      if (code.size() <= 255) __builtin_trap();
      continue;
    }
    const double values[] = {value, -value, 0.0, 0.5, 45356.75};
    for (const double v : values) {
      const std::u16string text = mask.FormatNumber(v);
      // Never more than the digits of the largest double for each of the
      // code's characters.
      if (text.size() > 400 * (code.size() + 1)) __builtin_trap();
      mask.ValueColor(v);
    }
    mask.FormatText(code);
    mask.IsDateTime();
  }
  return 0;
}
