#pragma once
// What the files of the BIFF reader share and no one else needs.

#include <cstdio>
#include <string>

#include "platform/Unicode.h"

namespace xls {

// A message made with printf's formats, for the reader's errors.
inline std::u16string FormatText(const char* AFormat, auto... AArgs) {
  char text[200];
  std::snprintf(text, sizeof text, AFormat, AArgs...);
  return U16(text);
}

}  // namespace xls
