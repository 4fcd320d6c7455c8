#pragma once
// What the engine needs of a rich-text edit control of a user interface: a
// text whose characters can be selected and given a font. The engine holds
// no window system; a GUI hands in an adapter over its own control.

#include <cstdint>
#include <string_view>

#include "platform/FontMetrics.h"

namespace xls {

class TRichEditControl {
public:
  virtual ~TRichEditControl() = default;

  // Empties the text.
  virtual void Clear() = 0;
  // Replaces the whole text.
  virtual void SetText(std::u16string_view AText) = 0;
  // The number of UTF-16 units of the text.
  virtual int32_t TextLength() const = 0;
  // Inserts AText before the character at APosition (0-based; the length
  // appends).
  virtual void InsertText(int32_t APosition, std::u16string_view AText) = 0;
  // Selects ALength characters from AStart (0-based).
  virtual void Select(int32_t AStart, int32_t ALength) = 0;
  // Gives the selected characters the font, its colour included.
  virtual void SetSelectionFont(const TScreenFont& AFont) = 0;
  // Nothing selected any more (the text stays).
  virtual void ClearSelection() = 0;
};

}  // namespace xls
