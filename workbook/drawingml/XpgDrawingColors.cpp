// The hand-written operations of the DrawingML colours.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "gen/workbook/drawingml/XpgDrawingCommon.h"
#include "gen/workbook/drawingml/XpgDrawingLines.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"

namespace xls::drawingml {

namespace {

// Keeps a colour's transforms as an ordered list, filled while XML is read, applied to an RGB
// value by way of hue, luminance and saturation, and written back in the same order. While
// reading, a colour element recognises a transform's tag, appends an entry without a value to its
// transform list and returns that list, so that the tag's attributes land on the entry just
// appended. The kind of an entry is its index in kTransforms, which the name lookups, the reader's
// keys and the writer share. The rest converts packed RGB and HSL values and reaches the RGB
// colour inside solid fills.
struct TTransformInfo {
  std::u16string_view Name;
  bool HasValue;
};

// In the schema's order.
constexpr std::array<TTransformInfo, TXPGColorTransformBase::kTransformCount> kTransforms{{
    {u"tint", true},     {u"shade", true},    {u"comp", false},     {u"inv", false},      {u"gray", false},
    {u"alpha", true},    {u"alphaOff", true}, {u"alphaMod", true},  {u"hue", true},       {u"hueOff", true},
    {u"hueMod", true},   {u"sat", true},      {u"satOff", true},    {u"satMod", true},    {u"lum", true},
    {u"lumOff", true},   {u"lumMod", true},   {u"red", true},       {u"redOff", true},    {u"redMod", true},
    {u"green", true},    {u"greenOff", true}, {u"greenMod", true},  {u"blue", true},      {u"blueOff", true},
    {u"blueMod", true},  {u"gamma", false},   {u"invGamma", false},
}};

// These are positions in kTransforms, counted from hue at index 8, and Apply switches on them. A
// row inserted or moved in the table up to lumMod needs the same change here.
enum : uint8_t { tkHue = 8, tkHueOff, tkHueMod, tkSat, tkSatOff, tkSatMod, tkLum, tkLumOff, tkLumMod };

constexpr std::u16string_view kMainPrefix = u"a:";
constexpr double kPercent = 100000.0;     // 100 %
constexpr double kFullCircle = 21600000;  // 360 degrees in 60000ths

double Clamp01(double AValue) { return std::clamp(AValue, 0.0, 1.0); }

// Into 0 <= x < 1.
double WrapTurn(double AValue) {
  // floor rounds towards minus infinity, so a negative turn wraps too: -0.25 - (-1) = 0.75.
  double turn = AValue - std::floor(AValue);
  // A tiny negative value plus 1 can round to exactly 1.0, which would break the x < 1 promise.
  return turn >= 1 ? 0 : turn;
}

// A transform's value: an integer, or a percentage text of the strict
// form ("25%", "12.5%"), which the transitional schema also allows.
bool ParseTransformValue(std::u16string_view AText, int32_t& AValue) {
  if (TryXmlStrToInt(AText, AValue)) return true;
  if (AText.empty() || AText.back() != u'%') return false;
  double percent;
  if (!TryXmlStrToFloat(AText.substr(0, AText.size() - 1), percent)) return false;
  // A percentage becomes thousandths of a percent, the unit of the integer form: "12.5%" gives
  // 12500, where 100000 is 100 %.
  const double value = std::nearbyint(percent * 1000);
  // Tested before the cast, because converting a double outside the int32_t range is undefined.
  // The negated form rejects NaN as well.
  if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())) return false;
  AValue = static_cast<int32_t>(value);
  return true;
}

// Hue as a fraction of the circle, luminance and saturation 0..1; the
// channels 0..1.
void RGBToHLS(double AR, double AG, double AB, double& AH, double& AL, double& AS) {
  const double mx = std::max({AR, AG, AB}), mn = std::min({AR, AG, AB});
  AL = (mx + mn) / 2;
  // A grey has no hue, and d would be 0 in the divisions below. Past this point both saturation
  // divisors are above 0 for channels in 0..1.
  if (mx == mn) {
    AH = 0;
    AS = 0;
    return;
  }
  const double d = mx - mn;
  AS = AL <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
  double h;
  // The largest channel picks the third of the circle, and the difference of the other two shifts
  // the hue within it, in sixths. Magenta (1, 0, 1) gives h = -1, and -1/6 wraps to 5/6.
  if (AR == mx)
    h = (AG - AB) / d;
  else if (AG == mx)
    h = 2 + (AB - AR) / d;
  else
    h = 4 + (AR - AG) / d;
  AH = WrapTurn(h / 6);
}

// One channel as a function of hue: it rises from AM1 to AM2 over the first sixth, stays at AM2 up
// to a half, falls back by two thirds and stays at AM1 for the rest. The wrap is needed because
// the callers pass a hue shifted by a third either way.
double HueChannel(double AM1, double AM2, double AHue) {
  AHue = WrapTurn(AHue);
  if (AHue < 1.0 / 6) return AM1 + (AM2 - AM1) * AHue * 6;
  if (AHue < 0.5) return AM2;
  if (AHue < 2.0 / 3) return AM1 + (AM2 - AM1) * (2.0 / 3 - AHue) * 6;
  return AM1;
}

void HLSToRGB(double AH, double AL, double AS, double& AR, double& AG, double& AB) {
  if (AS == 0) {
    AR = AG = AB = AL;
    return;
  }
  // m2 is the largest channel and m1 the smallest, with AL as their mean. Pure red (AL 0.5, AS 1)
  // gives m2 = 1 and m1 = 0.
  const double m2 = AL <= 0.5 ? AL * (1 + AS) : AL + AS - AL * AS;
  const double m1 = 2 * AL - m2;
  AR = HueChannel(m1, m2, AH + 1.0 / 3);
  AG = HueChannel(m1, m2, AH);
  AB = HueChannel(m1, m2, AH - 1.0 / 3);
}

// The clamp keeps the result within 0..255, so callers can shift it into a packed value without
// touching the neighbouring channels.
uint32_t ToByte(double AFraction) {
  return static_cast<uint32_t>(std::lround(Clamp01(AFraction) * 255));
}

uint32_t ScRgbByte(int32_t AValue) {
  return ToByte(AValue / kPercent);
}

// The mask lets callers pass a packed value that is merely shifted. A byte step is about 392
// units, so rounding loses nothing: 128 gives 50196, which ScRgbByte turns back into 128.
int32_t ByteToScRgb(uint32_t AByte) {
  return static_cast<int32_t>(std::lround((AByte & 0xFF) / 255.0 * kPercent));
}

// An element without an owner has nowhere to report to; the callers then drop the message and
// carry on.
TXpgPErrors* ErrorsOf(const TXPGBase& AElement) {
  return AElement.Owner() ? AElement.Owner()->Errors() : nullptr;
}

}  // namespace

// ---- The transform list -----------------------------------------------------------------------------

std::u16string_view TXPGColorTransformBase::TransformName(int32_t AKind) {
  if (AKind < 0 || AKind >= kTransformCount) RaiseListIndexError(AKind);
  return kTransforms[static_cast<size_t>(AKind)].Name;
}

int32_t TXPGColorTransformBase::TransformKind(std::u16string_view AName) {
  for (size_t i = 0; i < kTransforms.size(); ++i)
    if (kTransforms[i].Name == AName) return static_cast<int32_t>(i);
  return -1;
}

bool TXPGColorTransformBase::TransformHasValue(int32_t AKind) {
  if (AKind < 0 || AKind >= kTransformCount) RaiseListIndexError(AKind);
  return kTransforms[static_cast<size_t>(AKind)].HasValue;
}

std::u16string_view TXPGColorTransformBase::Names(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return kTransforms[FItems[static_cast<size_t>(AIndex)].Kind].Name;
}

bool TXPGColorTransformBase::HasValue(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].HasValue;
}

int32_t TXPGColorTransformBase::Values(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].Value;
}

int32_t TXPGColorTransformBase::Find(std::u16string_view AName) const {
  const int32_t kind = TransformKind(AName);
  if (kind < 0) return -1;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Kind == kind) return static_cast<int32_t>(i);
  return -1;
}

int32_t TXPGColorTransformBase::GetAsInteger(std::u16string_view AName) const {
  const int32_t index = Find(AName);
  // An entry read without a value holds 0, so HasValue needs no test here.
  return index >= 0 ? FItems[static_cast<size_t>(index)].Value : 0;
}

double TXPGColorTransformBase::GetAsDouble(std::u16string_view AName) const {
  const int32_t index = Find(AName);
  // NaN tells a missing value from a stored 0, which GetAsInteger cannot do.
  if (index < 0 || !FItems[static_cast<size_t>(index)].HasValue) return std::numeric_limits<double>::quiet_NaN();
  return FItems[static_cast<size_t>(index)].Value;
}

// Refuses unknown names and also known ones without a value, such as gray, so the setters cannot
// give an entry a val that AssignAttributes would reject on reading.
int32_t TXPGColorTransformBase::CheckedKind(std::u16string_view AName) const {
  const int32_t kind = TransformKind(AName);
  if (kind < 0 || !kTransforms[static_cast<size_t>(kind)].HasValue)
    throw EXLSException(u"\"" + std::u16string(AName) + u"\" is no colour transform with a value");
  return kind;
}

void TXPGColorTransformBase::SetAsInteger(std::u16string_view AName, int32_t AValue) {
  const int32_t kind = CheckedKind(AName);
  const int32_t index = Find(AName);
  // The entry keeps its place, and with it its turn in Apply; later entries of the same name are
  // left alone. HasValue is set because the entry may have been read without a val.
  if (index >= 0) {
    FItems[static_cast<size_t>(index)].HasValue = true;
    FItems[static_cast<size_t>(index)].Value = AValue;
    return;
  }
  FItems.push_back({static_cast<uint8_t>(kind), true, AValue});
}

void TXPGColorTransformBase::SetAsDouble(std::u16string_view AName, double AValue) {
  // Called for its exception only, so that a wrong name is reported before a value out of range.
  CheckedKind(AName);
  const double rounded = std::nearbyint(AValue);  // the default rounding mode: ties to even
  // The negated test also catches NaN, so a NaN answered by GetAsDouble raises here instead of
  // being stored.
  if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max()))
    throw EXLSException(u"The value of colour transform \"" + std::u16string(AName) + u"\" is out of range");
  SetAsInteger(AName, static_cast<int32_t>(rounded));
}

void TXPGColorTransformBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);  // raises for another class
  FItems = static_cast<const TXPGColorTransformBase&>(ASource).FItems;
}

// Works on the colour as hue, luminance and saturation and converts back once at the end. Example:
// FFFF0000 with lumMod 50000 starts at l = 0.5 and s = 1; l becomes 0.25, so the red channel is
// 0.5, which rounds to 128, and the result is FF800000.
uint32_t TXPGColorTransformBase::Apply(uint32_t AARGB) const {
  double h, l, s;
  RGBToHLS(((AARGB >> 16) & 0xFF) / 255.0, ((AARGB >> 8) & 0xFF) / 255.0, (AARGB & 0xFF) / 255.0, h, l, s);
  // List order matters: from l = 0.5, lumMod 50000 then lumOff 50000 gives 0.75, while the reverse
  // gives 0.5.
  for (const TEntry& e : FItems) {
    // The stored 0 of such an entry is no real value; a lumMod without val would otherwise turn
    // the colour black.
    if (!e.HasValue) continue;
    const double v = e.Value;
    switch (e.Kind) {
      case tkHue: h = WrapTurn(v / kFullCircle); break;
      case tkHueOff: h = WrapTurn(h + v / kFullCircle); break;
      case tkHueMod: h = WrapTurn(h * v / kPercent); break;
      case tkSat: s = Clamp01(v / kPercent); break;
      case tkSatOff: s = Clamp01(s + v / kPercent); break;
      case tkSatMod: s = Clamp01(s * v / kPercent); break;
      case tkLum: l = Clamp01(v / kPercent); break;
      case tkLumOff: l = Clamp01(l + v / kPercent); break;
      case tkLumMod: l = Clamp01(l * v / kPercent); break;
      default: break;
    }
  }
  double r, g, b;
  HLSToRGB(h, l, s, r, g, b);
  return (AARGB & 0xFF000000u) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}

int32_t TXPGColorTransformBase::ReadTransformKind(const TXPGReader& AReader) {
  // Found by the name's hash and confirmed by its bytes, as the generated
  // classes find their children, so that no name is built while reading.
  struct TKey {
    std::string QName;
    uint32_t Hash;
  };
  // Built once, on the first call, in the order of kTransforms, so that an index found here is the
  // transform's kind.
  static const std::array<TKey, kTransformCount> keys = [] {
    std::array<TKey, kTransformCount> out;
    for (size_t i = 0; i < out.size(); ++i) {
      const std::string local = U8(kTransforms[i].Name);
      out[i] = {"a:" + local, XmlNameHashB("a", local)};
    }
    return out;
  }();
  const uint32_t hash = AReader.QNameHashB();
  // The hash is compared first because it is cheap; the name comparison then rules out a
  // collision.
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].Hash == hash && AReader.QNameIs(keys[i].QName)) return static_cast<int32_t>(i);
  return -1;
}

void TXPGColorTransformBase::AddReadTransform(int32_t AKind) {
  // The entry has to stay the last one until its attributes are read, since AssignAttributes fills
  // the back of the list.
  FItems.push_back({static_cast<uint8_t>(AKind), false, 0});
}

// Reached for an element nested in a transform, as this list is what the colour returned for the
// transform's tag. The nested element is reported and skipped whole.
TXPGBase* TXPGColorTransformBase::HandleElement(TXPGReader& AReader) {
  // A transform has no children.
  if (TXpgPErrors* errors = ErrorsOf(*this)) errors->Error(xemUnknownElement, AReader.QName(), 0);
  AReader.SkipElement();
  return nullptr;
}

void TXPGColorTransformBase::AssignAttributes(TXpgXMLAttributeList& AAttributes) {
  // Without an entry there is no transform to take the attributes, and back() on an empty vector
  // is undefined.
  if (FItems.empty()) return;
  TEntry& entry = FItems.back();  // the transform whose tag this is
  const bool valued = kTransforms[entry.Kind].HasValue;
  for (int32_t i = 0; i < AAttributes.Count(); ++i) {
    const std::u16string& name = AAttributes.Attributes(i);
    if (XpgIsInfrastructureName(name)) continue;
    TXpgPErrors* errors = ErrorsOf(*this);
    // Any attribute on a transform without a value, and any but val on the others, is reported and
    // dropped; the entry itself stays.
    if (!valued || name != u"val") {
      if (errors) errors->Error(xemUnknownAttribute, name, 0);
      continue;
    }
    int32_t value;
    // A val that cannot be parsed leaves the entry without a value: Apply skips it and Write puts
    // out the bare tag.
    if (ParseTransformValue(AAttributes.Values(i), value)) {
      entry.HasValue = true;
      entry.Value = value;
    } else if (errors) {
      errors->Error(xemUnknownAttribute, u"val \"" + AAttributes.Values(i) + u"\"", 0);
    }
  }
}

// Answers the number of transforms and flags elements only when there are some.
int32_t TXPGColorTransformBase::CheckAssigned() {
  SetAssigneds(FItems.empty() ? TXpgAssigneds{} : TXpgAssigneds{xaElements});
  return Count();
}

void TXPGColorTransformBase::Clear() {
  TXPGBase::Clear();
  FItems.clear();
}

void TXPGColorTransformBase::Write(TXpgWriteXML& AWriter) {
  std::u16string name;
  for (const TEntry& e : FItems) {
    // The attribute is handed over before the tag it belongs to. An entry of lumMod 75000 gets
    // val="75000", one of gray no attribute.
    if (e.HasValue) AWriter.AddAttribute(u"val", XmlIntToStr(e.Value));
    name.assign(kMainPrefix);
    name += kTransforms[e.Kind].Name;
    AWriter.SimpleTag(name);
  }
}

// ---- Colours ----------------------------------------------------------------------------------------

TXPGBase* TXPGColorBase::HandleElement(TXPGReader& AReader) {
  const int32_t kind = TXPGColorTransformBase::ReadTransformKind(AReader);
  if (kind < 0) return HandleChild(AReader);
  // The transforms are made with the colour's first one.
  const auto& children = Desc().Children;
  // The group's index differs between colour classes, so it is looked up in the class description.
  // Later transforms of the same colour go to the same list, which keeps document order.
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].Node != xnkGroup || children[i].Class != &TEG_ColorTransform::kDesc) continue;
    auto* transforms = static_cast<TEG_ColorTransform*>(LazyChildElement(static_cast<uint16_t>(i)));
    transforms->AddReadTransform(kind);
    return transforms;
  }
  // A colour class whose description has no transform group leaves the element to the generic
  // handling.
  return HandleChild(AReader);
}

uint32_t TXPGScRgbColorBase::RGB() const {
  const auto& self = static_cast<const TCT_ScRgbColor&>(*this);
  return (ScRgbByte(self.R()) << 16) | (ScRgbByte(self.G()) << 8) | ScRgbByte(self.B());
}

// The shifted values still carry the higher channels; ByteToScRgb masks them off, and the top byte
// of AValue is ignored.
void TXPGScRgbColorBase::SetRGB(uint32_t AValue) {
  auto& self = static_cast<TCT_ScRgbColor&>(*this);
  self.SetR(ByteToScRgb(AValue >> 16));
  self.SetG(ByteToScRgb(AValue >> 8));
  self.SetB(ByteToScRgb(AValue));
}

uint32_t TXPGHslColorBase::HSL() const {
  const auto& self = static_cast<const TCT_HslColor&>(*this);
  // The values are added, not masked: 1, 2, 3 gives 66051, but a sat of 256 or more carries into
  // the hue's bits. Only values within 0..255 come back unchanged through SetHSL.
  return static_cast<uint32_t>(self.Hue()) * 65536u + static_cast<uint32_t>(self.Sat()) * 256u +
         static_cast<uint32_t>(self.Lum());
}

void TXPGHslColorBase::SetHSL(uint32_t AValue) {
  auto& self = static_cast<TCT_HslColor&>(*this);
  self.SetHue(static_cast<int32_t>((AValue >> 16) & 0xFF));
  self.SetSat(static_cast<int32_t>((AValue >> 8) & 0xFF));
  self.SetLum(static_cast<int32_t>(AValue & 0xFF));
}

// ---- RGB colours ------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kRGBMask = 0xFFFFFF;

template <class TFill>
TCT_SRgbColor* SolidRGBOf(const TFill* AFill) {
  const TCT_SolidColorFillProperties* solid = AFill ? AFill->SolidFill() : nullptr;
  return solid ? solid->ColorChoice()->SrgbClr() : nullptr;
}

template <class TFill>
TCT_SRgbColor* SetSolidRGBOf(TFill& AFill, uint32_t ARGB) {
  // Freed first so that the new fill starts empty; SetRGB on an RGB colour that is already there
  // would keep its transforms.
  AFill.Free_SolidFill();
  return SetRGB(*AFill.Create_SolidFill()->ColorChoice(), ARGB);
}

}  // namespace

uint32_t RGBOf(const TCT_SRgbColor& AColor) { return static_cast<uint32_t>(AColor.Val()) & kRGBMask; }

TCT_SRgbColor* SetRGB(TEG_ColorChoice& AColor, uint32_t ARGB) {
  TCT_SRgbColor* color = AColor.Create_SrgbClr();
  // The mask drops the top byte, so an ARGB value can be passed but its alpha is lost.
  color->SetVal(static_cast<int32_t>(ARGB & kRGBMask));
  return color;
}

TCT_SRgbColor* SolidRGB(const TEG_FillProperties* AFill) { return SolidRGBOf(AFill); }
TCT_SRgbColor* SolidRGB(const TEG_LineFillProperties* AFill) { return SolidRGBOf(AFill); }
TCT_SRgbColor* SetSolidRGB(TEG_FillProperties& AFill, uint32_t ARGB) { return SetSolidRGBOf(AFill, ARGB); }
TCT_SRgbColor* SetSolidRGB(TEG_LineFillProperties& AFill, uint32_t ARGB) { return SetSolidRGBOf(AFill, ARGB); }

// ---- The relative rectangle -------------------------------------------------------------------------

bool TXPGRelativeRectBase::Equal(int32_t ALeft, int32_t ARight, int32_t ATop, int32_t ABottom) const {
  // The order is left, right, top, bottom here and in SetValues. All four are plain integers, so a
  // call in another order compiles and mixes up the sides.
  const auto& self = static_cast<const TCT_RelativeRect&>(*this);
  return self.L() == ALeft && self.R() == ARight && self.T() == ATop && self.B() == ABottom;
}

void TXPGRelativeRectBase::SetValues(int32_t ALeft, int32_t ARight, int32_t ATop, int32_t ABottom) {
  auto& self = static_cast<TCT_RelativeRect&>(*this);
  self.SetL(ALeft);
  self.SetR(ARight);
  self.SetT(ATop);
  self.SetB(ABottom);
}

}  // namespace xls::drawingml
