#pragma once
// Text forms of the style items: readable multi-line dumps for diagnostics
// (AsString of fonts, fills, borders, number formats and cell formats) and
// style-sheet text for HTML output (AsCSS, BordersAsCSS, CSSSelector). The
// members themselves are declared with their classes; neither form is read
// back. Every dump line begins with its indent and ends with a carriage
// return; numbers are written with a full stop.

#include <cstdint>
#include <string>

#include "workbook/model/Xc12Color.h"

namespace xls {

// The dump of a colour: its cached value, tint and type.
std::u16string Xc12ColorAsString(const TXc12Color& AColor, int32_t AIndent);

}  // namespace xls
