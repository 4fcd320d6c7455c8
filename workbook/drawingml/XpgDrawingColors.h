#pragma once
// The hand-written parts of the DrawingML colours: the transforms that
// follow a colour, kept as one ordered list with the colour they give; the
// colour elements that hand their transform children to that list; the
// packed values of scRGB and HSL colours; the RGB colours of solid fills;
// and the relative rectangle's comparison.

#include <cstdint>
#include <string_view>
#include <vector>

#include "workbook/core/XpgBase.h"

namespace xls::drawingml {

class TEG_ColorChoice;
class TEG_ColorTransform;
class TEG_FillProperties;
class TEG_LineFillProperties;
class TCT_SRgbColor;

// The transforms of one colour (a:lumMod, a:alpha, a:gray, ...) in document
// order. The same transform may occur more than once; each is applied in
// its turn. Transforms without a value in the schema (a:comp, a:inv,
// a:gray, a:gamma, a:invGamma) are entries without a value and are written
// without a val attribute, as is a transform read without one.
class TXPGColorTransformBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  // The transform names, without prefix, in the schema's order.
  static constexpr int32_t kTransformCount = 28;
  static std::u16string_view TransformName(int32_t AKind);
  // -1 for a name that is no transform (names are compared exactly).
  static int32_t TransformKind(std::u16string_view AName);
  // The schema gives the transform a val attribute.
  static bool TransformHasValue(int32_t AKind);

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside the list.
  std::u16string_view Names(int32_t AIndex) const;
  bool HasValue(int32_t AIndex) const;
  // 0 for an entry without a value.
  int32_t Values(int32_t AIndex) const;

  // The index of the first entry of that name, -1 when there is none.
  int32_t Find(std::u16string_view AName) const;
  // The value of the first entry of that name: 0 (GetAsInteger) or NaN
  // (GetAsDouble) when there is none or it has no value.
  int32_t GetAsInteger(std::u16string_view AName) const;
  double GetAsDouble(std::u16string_view AName) const;
  // Sets the value of the first entry of that name, or appends one. A
  // name that is no transform with a value raises EXLSException; a double
  // is rounded to the nearest integer, ties to even, and must fit 32 bits.
  void SetAsInteger(std::u16string_view AName, int32_t AValue);
  void SetAsDouble(std::u16string_view AName, double AValue);

  // The entries of ASource in place of these.
  void Assign(const TXPGBase& ASource) override;

  // AARGB (alpha in bits 24-31, red in 16-23, green in 8-15, blue in 0-7)
  // after the hue, saturation and luminance transforms, in list order:
  // hue values in 60000ths of a degree, the hue wrapping round the circle;
  // saturation and luminance in 100000ths, clamped to 0..1 after each step.
  // The other transforms are not applied; alpha is passed through.
  uint32_t Apply(uint32_t AARGB) const;

  // The transform the reader's element is (its index in the schema's
  // order), -1 when it is none: the colour elements hand each such child to
  // AddReadTransform, which appends it (its val comes with AssignAttributes).
  static int32_t ReadTransformKind(const TXPGReader& AReader);
  void AddReadTransform(int32_t AKind);

  TXPGBase* HandleElement(TXPGReader& AReader) override;
  void AssignAttributes(TXpgXMLAttributeList& AAttributes) override;
  int32_t CheckAssigned() override;
  void Clear() override;
  void Write(TXpgWriteXML& AWriter) override;

private:
  struct TEntry {
    uint8_t Kind;
    bool HasValue;
    int32_t Value;
  };

  int32_t CheckedKind(std::u16string_view AName) const;

  std::vector<TEntry> FItems;
};

// A colour element (a:srgbClr, a:schemeClr, ...): its children are its
// transforms.
class TXPGColorBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  TXPGBase* HandleElement(TXPGReader& AReader) override;
};

// a:scrgbClr. RGB: the channels as bytes (red in bits 16-23), each channel
// clamped to 0..100000 before it is scaled; SetRGB sets the three channels
// so that RGB gives the value back.
class TXPGScRgbColorBase : public TXPGColorBase {
public:
  using TXPGColorBase::TXPGColorBase;

  uint32_t RGB() const;
  void SetRGB(uint32_t AValue);
};

// a:hslClr. HSL: the workbook API's packed form, hue * 65536 + sat * 256 +
// lum of the values as they stand (computed modulo 2^32); SetHSL sets hue,
// sat and lum to bits 16-23, 8-15 and 0-7 of the value.
class TXPGHslColorBase : public TXPGColorBase {
public:
  using TXPGColorBase::TXPGColorBase;

  uint32_t HSL() const;
  void SetHSL(uint32_t AValue);
};

// ---- RGB colours ----------------------------------------------------------------------------
// An RGB value holds red in bits 16-23, green in 8-15 and blue in 0-7; a
// value set drops its top byte, which an a:srgbClr cannot hold.

// The colour's value as it stands, its transforms not applied.
uint32_t RGBOf(const TCT_SRgbColor& AColor);
// The colour becomes an RGB colour of that value; one that is an RGB
// colour already keeps its transforms.
TCT_SRgbColor* SetRGB(TEG_ColorChoice& AColor, uint32_t ARGB);
// The RGB colour of a solid fill (a:solidFill/a:srgbClr); nullptr without
// a fill, for another fill and for another kind of colour.
TCT_SRgbColor* SolidRGB(const TEG_FillProperties* AFill);
TCT_SRgbColor* SolidRGB(const TEG_LineFillProperties* AFill);
// The fill becomes a new solid fill of that RGB colour, in place of any
// fill it had (a solid one's transforms too).
TCT_SRgbColor* SetSolidRGB(TEG_FillProperties& AFill, uint32_t ARGB);
TCT_SRgbColor* SetSolidRGB(TEG_LineFillProperties& AFill, uint32_t ARGB);

// a:srcRect, a:fillRect, a:fillToRect, a:tileRect.
class TXPGRelativeRectBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  bool Equal(int32_t ALeft, int32_t ARight, int32_t ATop, int32_t ABottom) const;
  void SetValues(int32_t ALeft, int32_t ARight, int32_t ATop, int32_t ABottom);
};

}  // namespace xls::drawingml
