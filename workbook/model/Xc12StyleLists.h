#pragma once
// The concrete lists of a style sheet, each starting with its locked default
// items: number formats (with the 50 built-in formats), fonts, fills,
// borders, cell formats (XFs), differential formats, cell styles, table
// styles, recently used colours and the file's indexed colours.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "workbook/model/XLSStyleObject.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

class TXc12DataStyleSheet;

// The codes of the built-in number formats by position ("" where a position
// has no code of its own; position 0 is the general format).
extern const std::array<std::u16string_view, 50> BuiltInNumberFormats;
// The number formats a 4.0 workbook's format table starts with.
extern const std::array<std::u16string_view, 34> Ex40NumberFormats;

// The palette with the default colours, for lists that belong to no style
// sheet. It is never changed.
const TXc12Palette& Xc12DefaultPalette();

// The list's first item equal to APart, or a copy of APart appended: parts
// are shared by value.
template <typename TList, typename T>
T* FindOrAddPart(TList& AList, const T& APart) {
  if (T* found = AList.Find(APart)) return found;
  T* added = AList.Add();
  added->Assign(APart);
  return added;
}

class TXc12NumberFormats : public TXLSStyleObjectListOf<TXc12NumberFormat> {
public:
  static constexpr int32_t BuiltInCount = 50;
  // The highest position a code may be given at (the file formats number
  // their formats with 16 bits).
  static constexpr int32_t MaxIndex = 0xFFFF;

  using TXLSStyleObjectListOf<TXc12NumberFormat>::Add;
  // Gives the item at AIndex the code: a built-in position is flagged as
  // redefined; a later position is first reached by appending empty items.
  // AIndex outside 0..MaxIndex raises EListError.
  TXc12NumberFormat* Add(std::u16string AValue, int32_t AIndex);
  // The first item with an equal code, or nullptr.
  TXc12NumberFormat* Find(const TXc12NumberFormat& AItem) const;
  TXc12NumberFormat* DefaultNumFmt() const { return Items(0); }
  void SetIsDefault() override;
};

class TXc12Fonts : public TXLSStyleObjectListOf<TXc12Font> {
public:
  // AStyleSheet (may be nullptr) supplies the palette, the resolution and
  // the font measurer.
  explicit TXc12Fonts(TXc12DataStyleSheet* AStyleSheet = nullptr);

  // The first equal font, or nullptr.
  TXc12Font* Find(const TXc12Font& AItem) const;
  // The first font equal to the screen font, or nullptr.
  TXc12Font* Find(const TScreenFont& AFont) const;
  TXc12Font* DefaultFont() const { return Items(0); }
  // A locked font for comments: an equal font of the list when there is
  // one, else a new font appended.
  TXc12Font* MakeCommentFont(const std::u16string& AName, double ASize, bool ABold, bool AItalic);
  TXc12Font* MakeCommentFont(bool ABold);
  // Refreshes the cached RGB value of every indexed font colour.
  void FixupColors(const TXc12Palette& APalette);

  // The widest digit and the logical height of the first font, in pixels.
  int32_t StdFontWidth() const { return FStdFontWidth; }
  int32_t StdFontHeight() const { return FStdFontHeight; }
  // Measures the first font again.
  void MeasureStdFont();
  // The widest digit of a font, measured as this list measures.
  int32_t DigitWidthOf(const TXc12Font& AFont) const;
  TXc12DataStyleSheet* StyleSheet() const { return FStyleSheet; }
  void SetIsDefault() override;

private:
  TXc12DataStyleSheet* FStyleSheet;
  int32_t FStdFontWidth = 7;
  int32_t FStdFontHeight = 15;
};

class TXc12Fills : public TXLSStyleObjectListOf<TXc12Fill> {
public:
  using TXLSStyleObjectListOf<TXc12Fill>::TXLSStyleObjectListOf;
  TXc12Fill* Find(const TXc12Fill& AItem) const;
  TXc12Fill* DefaultFill() const { return Items(0); }
  // Refreshes the cached RGB value of every indexed colour of the fills.
  void FixupColors(const TXc12Palette& APalette);
  void SetIsDefault() override;
};

class TXc12Borders : public TXLSStyleObjectListOf<TXc12Border> {
public:
  using TXLSStyleObjectListOf<TXc12Border>::TXLSStyleObjectListOf;
  TXc12Border* Find(const TXc12Border& AItem) const;
  TXc12Border* DefaultBorder() const { return Items(0); }
  void SetIsDefault() override;
};

// Cell formats or style formats. A slot may be empty: unused cell formats
// are freed in place so that the positions that cells refer to stay.
class TXc12XFs : public TXLSStyleObjectListOf<TXc12XF> {
public:
  explicit TXc12XFs(TXc12DataStyleSheet* AOwner = nullptr) : FOwner(AOwner) {}

  // The first equal format, empty slots skipped; nullptr when none.
  TXc12XF* Find(const TXc12XF& AItem) const;
  TXc12XF* DefaultXF() const { return Items(0); }
  // A slot for a new format: from position 1 the first empty slot or unused
  // unlocked format, else a new format at the end; it gets the default parts.
  TXc12XF* AddOrGetFree();
  // Appends a copy of a format of another style sheet; its parts are found
  // by value in this sheet's lists or added as copies.
  TXc12XF* AddExtern(const TXc12XF& AStyle);
  // An equal format of this sheet, else AddExtern's copy.
  TXc12XF* FindOrAddExtern(const TXc12XF& AStyle);
  // Copies a format of another style sheet into a slot from AddOrGetFree;
  // each part is this sheet's default part when equal to it, else a copy.
  TXc12XF* CopyAndAdd(const TXc12XF& AStyle);
  // Frees the format and leaves its slot empty.
  void FreeAndNil(TXc12XF* AXF);
  TXc12DataStyleSheet* Owner() const { return FOwner; }
  void SetIsDefault() override;

private:
  TXc12DataStyleSheet& Sheet() const;
  TXc12DataStyleSheet* FOwner;
};

class TXc12DXFs : public TXLSStyleObjectListOf<TXc12DXF> {
public:
  explicit TXc12DXFs(TXc12DataStyleSheet* AOwner = nullptr) : FOwner(AOwner) {}
  TXc12DXF* Find(const TXc12DXF& AItem) const;
  TXc12DataStyleSheet* Owner() const { return FOwner; }
  void SetIsDefault() override {}

private:
  TXc12DataStyleSheet* FOwner;
};

class TXc12CellStyles : public TXLSStyleObjectListOf<TXc12CellStyle> {
public:
  using TXLSStyleObjectListOf<TXc12CellStyle>::TXLSStyleObjectListOf;
  // The style of that name, without regard to case; nullptr when none.
  TXc12CellStyle* Find(std::u16string_view AName) const;
  // The style of that name, else a new style with that name.
  TXc12CellStyle* AddOrGet(const std::u16string& AName);
  void SetIsDefault() override;
};

class TXc12TableStyles : public TXLSStyleObjectListOf<TXc12TableStyle> {
public:
  using TXLSStyleObjectListOf<TXc12TableStyle>::TXLSStyleObjectListOf;
  const std::u16string& DefaultTableStyle() const { return FDefaultTableStyle; }
  void SetDefaultTableStyle(std::u16string AValue) { FDefaultTableStyle = std::move(AValue); }
  const std::u16string& DefaultPivotStyle() const { return FDefaultPivotStyle; }
  void SetDefaultPivotStyle(std::u16string AValue) { FDefaultPivotStyle = std::move(AValue); }
  // Empties the list and both default style names.
  void Clear() override;
  void SetIsDefault() override {}

private:
  std::u16string FDefaultTableStyle;
  std::u16string FDefaultPivotStyle;
};

class TXc12ColorObjs : public TXLSStyleObjectListOf<TXc12ColorObj> {
public:
  using TXLSStyleObjectListOf<TXc12ColorObj>::TXLSStyleObjectListOf;
  using TXLSStyleObjectListOf<TXc12ColorObj>::Add;
  TXc12ColorObj* Add(const TXc12Color& AColor);
  // Refreshes the cached RGB value of every indexed colour.
  void FixupColors(const TXc12Palette& APalette);
  void SetIsDefault() override {}
};

class TXc12IndexColorObjs : public TXLSStyleObjectListOf<TXc12IndexColorObj> {
public:
  using TXLSStyleObjectListOf<TXc12IndexColorObj>::TXLSStyleObjectListOf;
  using TXLSStyleObjectListOf<TXc12IndexColorObj>::Add;
  TXc12IndexColorObj* Add(uint32_t ARGB);
  void SetIsDefault() override {}
};

}  // namespace xls
