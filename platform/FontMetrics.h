#pragma once
// Font measuring without a display: the width of the widest digit and the
// logical height of a font at a given resolution, which column widths are
// converted with. The default measurer is deterministic (a small table of
// common fonts scaled linearly); a GUI may hand a style sheet its own
// measurer. Also the plain screen-font and logical-font records through
// which fonts are exchanged with a GUI.

#include <cstdint>
#include <string>
#include <string_view>

namespace xls {

class TFontMetrics {
public:
  virtual ~TFontMetrics() = default;

  // Width in pixels of the widest of the digits "0".."9" of the font of
  // ASize points at APixelsPerInch; always at least 1.
  virtual int32_t DigitWidth(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                             int32_t APixelsPerInch) const = 0;
  // Logical height in pixels of the font (its em height, whole points scaled
  // to APixelsPerInch); always at least 1.
  virtual int32_t Height(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                         int32_t APixelsPerInch) const = 0;
};

// The built-in measurer. The height is whole points * ppi / 72, rounded
// (11 points at 96 pixels per inch give 15); the digit width is that height
// times the digit advance of the face, truncated (Calibri 11 and Arial 10 at
// 96 pixels per inch give 7). Unknown faces measure like Arial; names compare
// without regard to ASCII case. Sizes are held to 1..4096 points and a
// resolution of 0 or less counts as 96.
class TDefaultFontMetrics final : public TFontMetrics {
public:
  int32_t DigitWidth(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                     int32_t APixelsPerInch) const override;
  int32_t Height(std::u16string_view AName, double ASize, bool ABold, bool AItalic,
                 int32_t APixelsPerInch) const override;
};

// The one process-wide default measurer; it holds no state.
const TFontMetrics& DefaultFontMetrics();

// A font as a GUI toolkit describes it.
struct TScreenFont {
  std::u16string Name;
  int32_t Charset = 0;
  int32_t Size = 0;  // whole points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint32_t Color = 0;  // screen byte order, 0x00BBGGRR
};

// The fields of a logical font that the model fills.
struct TLogFont {
  static constexpr int32_t kFaceSize = 32;  // face-name slots, terminator included
  int32_t Height = 0;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  std::u16string FaceName;  // at most kFaceSize - 1 characters
};

}  // namespace xls
