/*
 * Stores formatting as a list of properties, each an id with a value of one kind, and puts typed
 * getters and setters for characters, paragraphs and tables on top. Setters replace the property
 * of that id or append a new one. Getters look in the set, then in its master, then fall back to a
 * fixed default; the search goes no further than that one master. Styles are held as plain
 * pointers shared between sets, while a border belongs to the set that holds it, so code that
 * changes a border must go through the Add methods and not the getters.
 */
#include "workbook/richtext/RTDocProps.h"

#include "platform/Exception.h"
#include "workbook/richtext/RTDocBorders.h"
#include "workbook/richtext/RTDocDocument.h"

namespace xls {

namespace {

// Marked noreturn so that the value-returning functions below can consist of this call alone.
[[noreturn]] void RTDocPropsInvalid() { throw EXLSException("Invalid RTDoc Prop"); }

}  // namespace

// Assign clones owned objects, so a class stored with AddOwnedObject has to override this or
// copying its set throws.
std::unique_ptr<TRTDocObject> TRTDocObject::Clone() const { RTDocPropsInvalid(); }

// ---- TRTDocProp: every access of another kind is an error ----

bool TRTDocProp::AsBoolean() const { RTDocPropsInvalid(); }
void TRTDocProp::SetAsBoolean(bool) { RTDocPropsInvalid(); }
int32_t TRTDocProp::AsInteger() const { RTDocPropsInvalid(); }
const std::u16string& TRTDocProp::AsString() const { RTDocPropsInvalid(); }
void TRTDocProp::SetAsInteger(int32_t) { RTDocPropsInvalid(); }
void TRTDocProp::SetAsString(const std::u16string&) { RTDocPropsInvalid(); }
TRTDocObject* TRTDocProp::AsObject() const { RTDocPropsInvalid(); }
void TRTDocProp::SetAsObject(TRTDocObject*) { RTDocPropsInvalid(); }
TRTDocObject* TRTDocProp::AsOwnedObject() const { RTDocPropsInvalid(); }
// The object arrives by value, so it is destroyed when the exception leaves this function.
void TRTDocProp::SetAsOwnedObject(std::unique_ptr<TRTDocObject>) { RTDocPropsInvalid(); }
double TRTDocProp::AsFloat() const { RTDocPropsInvalid(); }
void TRTDocProp::SetAsFloat(double) { RTDocPropsInvalid(); }

// ---- TRTDocProps ----

TRTDocProp* TRTDocProps::GetItems(int32_t AIndex) const {
  // The result is a borrowed pointer. It survives later additions, since only the owning pointers
  // move when the vector grows, but not the removal of that property or an Assign to the set.
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

// Searches this set only, not the master, and returns -1 when the id is absent. The first match is
// enough because AddOrSet never appends an id that is already there.
int32_t TRTDocProps::Find(int32_t AId) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Id() == AId) return static_cast<int32_t>(i);
  return -1;
}

// Common path of the Add methods: ASet updates a property that exists, and AValue builds one that
// does not. An updated property keeps its kind and its place in the list.
template <typename TProp, typename TSet, typename TValue>
TRTDocProp* TRTDocProps::AddOrSet(int32_t AId, TSet ASet, TValue&& AValue) {
  int32_t i = Find(AId);
  if (i >= 0) {
    // A property of a kind that does not accept this setter throws here, and the list stays as it
    // was.
    ASet(*FItems[static_cast<size_t>(i)]);
    return FItems[static_cast<size_t>(i)].get();
  }
  FItems.push_back(std::make_unique<TProp>(AId, std::forward<TValue>(AValue)));
  return FItems.back().get();
}

TRTDocProp* TRTDocProps::AddBoolean(int32_t AId, bool AValue) {
  return AddOrSet<TRTDocPropBoolean>(AId, [&](TRTDocProp& AProp) { AProp.SetAsBoolean(AValue); }, AValue);
}

TRTDocProp* TRTDocProps::AddInteger(int32_t AId, int32_t AValue) {
  return AddOrSet<TRTDocPropInteger>(AId, [&](TRTDocProp& AProp) { AProp.SetAsInteger(AValue); }, AValue);
}

TRTDocProp* TRTDocProps::AddFloat(int32_t AId, double AValue) {
  return AddOrSet<TRTDocPropFloat>(AId, [&](TRTDocProp& AProp) { AProp.SetAsFloat(AValue); }, AValue);
}

TRTDocProp* TRTDocProps::AddString(int32_t AId, const std::u16string& AValue) {
  return AddOrSet<TRTDocPropString>(AId, [&](TRTDocProp& AProp) { AProp.SetAsString(AValue); }, AValue);
}

// Stores the bare pointer without taking ownership, so the object must outlive its use through
// this set.
TRTDocProp* TRTDocProps::AddObject(int32_t AId, TRTDocObject* AValue) {
  return AddOrSet<TRTDocPropObject>(AId, [&](TRTDocProp& AProp) { AProp.SetAsObject(AValue); }, AValue);
}

TRTDocProp* TRTDocProps::AddOwnedObject(int32_t AId, std::unique_ptr<TRTDocObject> AValue) {
  // AValue is named twice but moved once. The lambda holds it by reference and std::move here only
  // binds a reference, so the object is taken either by the setter or by the new property,
  // whichever path AddOrSet follows.
  return AddOrSet<TRTDocPropOwnedObject>(
      AId, [&](TRTDocProp& AProp) { AProp.SetAsOwnedObject(std::move(AValue)); }, std::move(AValue));
}

// The Find methods with an output parameter look in this set alone. When the id is absent they
// return false and leave AValue untouched, which the Def variants build on.
bool TRTDocProps::FindBoolean(int32_t AId, bool& AValue) const {
  int32_t i = Find(AId);
  if (i < 0) return false;
  AValue = FItems[static_cast<size_t>(i)]->AsBoolean();
  return true;
}

bool TRTDocProps::FindInteger(int32_t AId, int32_t& AValue) const {
  int32_t i = Find(AId);
  if (i < 0) return false;
  AValue = FItems[static_cast<size_t>(i)]->AsInteger();
  return true;
}

bool TRTDocProps::FindFloat(int32_t AId, double& AValue) const {
  int32_t i = Find(AId);
  if (i < 0) return false;
  AValue = FItems[static_cast<size_t>(i)]->AsFloat();
  return true;
}

bool TRTDocProps::FindString(int32_t AId, std::u16string& AValue) const {
  int32_t i = Find(AId);
  if (i < 0) return false;
  AValue = FItems[static_cast<size_t>(i)]->AsString();
  return true;
}

// Returns true when the property exists, even if the pointer in it is null, so callers have to
// test both. Ownership stays with the set for owned objects.
bool TRTDocProps::FindObject(int32_t AId, TRTDocObject*& AValue) const {
  int32_t i = Find(AId);
  if (i < 0) return false;
  const TRTDocProp& prop = *FItems[static_cast<size_t>(i)];
  // Shared and owned objects have separate accessors, and the base version of each throws, so the
  // kind has to be checked before reading.
  AValue = prop.Type_() == aptOwnedObject ? prop.AsOwnedObject() : prop.AsObject();
  return true;
}

bool TRTDocProps::FindBooleanDef(int32_t AId, bool ADefault) const {
  bool v = ADefault;
  // The master is asked only when the set has no such property, so an own false wins over a
  // master's true. With no match in either, or no master, v ends as ADefault.
  if (!FindBoolean(AId, v) && FMaster != nullptr && !FMaster->FindBoolean(AId, v)) v = ADefault;
  return v;
}

int32_t TRTDocProps::FindIntegerDef(int32_t AId, int32_t ADefault) const {
  int32_t v = ADefault;
  if (!FindInteger(AId, v) && FMaster != nullptr && !FMaster->FindInteger(AId, v)) v = ADefault;
  return v;
}

double TRTDocProps::FindFloatDef(int32_t AId, double ADefault) const {
  double v = ADefault;
  if (!FindFloat(AId, v) && FMaster != nullptr && !FMaster->FindFloat(AId, v)) v = ADefault;
  return v;
}

std::u16string TRTDocProps::FindStringDef(int32_t AId, const std::u16string& ADefault) const {
  std::u16string v;
  // A stored empty string counts as found and hides both the master's value and the default.
  if (FindString(AId, v)) return v;
  if (FMaster != nullptr && FMaster->FindString(AId, v)) return v;
  return ADefault;
}

TRTDocObject* TRTDocProps::FindObjectDef(int32_t AId, TRTDocObject* ADefault) const {
  TRTDocObject* v = ADefault;
  // A null stored in the set counts as found and is returned, without a look at the master or
  // ADefault.
  if (!FindObject(AId, v) && FMaster != nullptr && !FMaster->FindObject(AId, v)) v = ADefault;
  return v;
}

// Afterwards the getters for this id show the master's value or the default again. An absent id is
// ignored.
void TRTDocProps::Remove(int32_t AId) {
  int32_t i = Find(AId);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}

// Copies the properties in their order but not FMaster, so inherited values of the target still
// come from its own master.
void TRTDocProps::Assign(const TRTDocProps& AProps) {
  if (&AProps == this) return;
  // Built aside first so that a failing copy leaves the target as it was.
  std::vector<std::unique_ptr<TRTDocProp>> items;
  items.reserve(AProps.FItems.size());
  for (const auto& p : AProps.FItems) {
    switch (p->Type_()) {
      case aptBoolean: items.push_back(std::make_unique<TRTDocPropBoolean>(p->Id(), p->AsBoolean())); break;
      case aptInteger: items.push_back(std::make_unique<TRTDocPropInteger>(p->Id(), p->AsInteger())); break;
      case aptFloat: items.push_back(std::make_unique<TRTDocPropFloat>(p->Id(), p->AsFloat())); break;
      case aptString: items.push_back(std::make_unique<TRTDocPropString>(p->Id(), p->AsString())); break;
      // A style is shared by every set that uses it.
      case aptObject: items.push_back(std::make_unique<TRTDocPropObject>(p->Id(), p->AsObject())); break;
      // A border belongs to one set: the copy gets its own.
      case aptOwnedObject: {
        TRTDocObject* obj = p->AsOwnedObject();
        // A null owned object is copied as null instead of being dropped, so the id stays present
        // in the copy.
        items.push_back(std::make_unique<TRTDocPropOwnedObject>(p->Id(), obj ? obj->Clone() : nullptr));
        break;
      }
    }
  }
  // The former properties are destroyed here, so pointers obtained earlier from GetItems or an Add
  // method of this set become invalid.
  FItems = std::move(items);
}

// ---- Typed sets ----

namespace {

// The border of the set or, failing that, of its master.
TRTDocDocPropBorder* RTDocPropsBorderOf(const TRTDocProps& AProps, int32_t AId) {
  // Gives null when there is no border or the object is of another class. The result may belong to
  // the master, and a change made through it would show in the other sets that use that master.
  return dynamic_cast<TRTDocDocPropBorder*>(AProps.FindObjectDef(AId, nullptr));
}

// The border the set itself holds (never the master's, which other sets share).
TRTDocDocPropBorder* RTDocPropsOwnBorderOf(const TRTDocProps& AProps, int32_t AId) {
  TRTDocObject* obj = nullptr;
  // Uses FindObject and not FindObjectDef, since only the former stops at this set.
  if (!AProps.FindObject(AId, obj) || obj == nullptr) return nullptr;
  if (auto* b = dynamic_cast<TRTDocDocPropBorder*>(obj)) return b;
  // Returning null here would make RTDocPropsAddBorder overwrite the unrelated object, so this is
  // an error instead.
  throw EXLSException("Invalid RTDoc Prop");
}

TRTDocStyle* RTDocPropsStyleOf(const TRTDocProps& AProps, int32_t AId) {
  return dynamic_cast<TRTDocStyle*>(AProps.FindObjectDef(AId, nullptr));
}

void RTDocPropsSetStyle(TRTDocProps& AProps, int32_t AId, TRTDocStyle* AStyle) {
  // Null removes the property and is not stored, because a stored null would hide the master's
  // style.
  if (AStyle == nullptr)
    AProps.Remove(AId);
  else
    AProps.AddObject(AId, AStyle);
}

// The border of that id, created with the given style when missing.
TRTDocDocPropBorder* RTDocPropsAddBorder(TRTDocProps& AProps, int32_t AId, TST_Border AStyle) {
  // An own border is returned as it is and AStyle is not applied to it. A border found only in the
  // master does not count, so a new one is created that starts without the master's values.
  if (TRTDocDocPropBorder* b = RTDocPropsOwnBorderOf(AProps, AId)) return b;
  auto border = std::make_unique<TRTDocDocPropBorder>();
  border->SetStyle(AStyle);
  // Taken before the move, which empties border. The object itself stays at the same address, now
  // owned by the set.
  TRTDocDocPropBorder* result = border.get();
  AProps.AddOwnedObject(AId, std::move(border));
  return result;
}

}  // namespace

bool TRTDocCHP::Bold() const { return FindBooleanDef(kIdBold, false); }
void TRTDocCHP::SetBold(bool AValue) { AddBoolean(kIdBold, AValue); }
bool TRTDocCHP::Italic() const { return FindBooleanDef(kIdItalic, false); }
void TRTDocCHP::SetItalic(bool AValue) { AddBoolean(kIdItalic, AValue); }
bool TRTDocCHP::StrikeTrough() const { return FindBooleanDef(kIdStrikeTrough, false); }
void TRTDocCHP::SetStrikeTrough(bool AValue) { AddBoolean(kIdStrikeTrough, AValue); }
uint32_t TRTDocCHP::Color() const { return static_cast<uint32_t>(FindIntegerDef(kIdColor, 0)); }
// Colours are unsigned but share the integer property. The cast keeps the bits, so 0xFFFFFFFF is
// stored as -1 and the getter's cast turns it back.
void TRTDocCHP::SetColor(uint32_t AValue) { AddInteger(kIdColor, static_cast<int32_t>(AValue)); }
// The default is white, while the text colour defaults to 0.
uint32_t TRTDocCHP::FillColor() const { return static_cast<uint32_t>(FindIntegerDef(kIdFillColor, 0xFFFFFF)); }
void TRTDocCHP::SetFillColor(uint32_t AValue) { AddInteger(kIdFillColor, static_cast<int32_t>(AValue)); }
TRTDocChpUnderline TRTDocCHP::Underline() const {
  // The stored integer is cast without a range check, so the caller sees whatever number was put
  // in.
  return static_cast<TRTDocChpUnderline>(FindIntegerDef(kIdUnderline, axcuNone));
}
void TRTDocCHP::SetUnderline(TRTDocChpUnderline AValue) { AddInteger(kIdUnderline, AValue); }
uint32_t TRTDocCHP::UnderlineColor() const { return static_cast<uint32_t>(FindIntegerDef(kIdUnderlineColor, 0)); }
void TRTDocCHP::SetUnderlineColor(uint32_t AValue) { AddInteger(kIdUnderlineColor, static_cast<int32_t>(AValue)); }
TRTDocChpSubSuperscript TRTDocCHP::SubSuperscript() const {
  return static_cast<TRTDocChpSubSuperscript>(FindIntegerDef(kIdSubSuperscript, axcssNone));
}
void TRTDocCHP::SetSubSuperscript(TRTDocChpSubSuperscript AValue) { AddInteger(kIdSubSuperscript, AValue); }
double TRTDocCHP::Size() const { return FindFloatDef(kIdSize, 10); }
void TRTDocCHP::SetSize(double AValue) { AddFloat(kIdSize, AValue); }
TRTDocStyle* TRTDocCHP::Style() const { return RTDocPropsStyleOf(*this, kIdStyle); }
// Passing null drops the set's own style, after which Style() may still return the master's.
void TRTDocCHP::SetStyle(TRTDocStyle* AValue) { RTDocPropsSetStyle(*this, kIdStyle, AValue); }
TRTDocDocPropBorder* TRTDocCHP::Border() const { return RTDocPropsBorderOf(*this, kIdBorder); }
std::u16string TRTDocCHP::FontName() const { return FindStringDef(kIdFontName, u"Arial"); }
void TRTDocCHP::SetFontName(const std::u16string& AValue) { AddString(kIdFontName, AValue); }
// stbSingle is used only for a border created by this call; an existing one keeps its style.
TRTDocDocPropBorder* TRTDocCHP::AddBorder() { return RTDocPropsAddBorder(*this, kIdBorder, stbSingle); }

TRTDocPapTextAlign TRTDocPAP::Alignment() const {
  return static_cast<TRTDocPapTextAlign>(FindIntegerDef(kIdAlignment, axptaLeft));
}
void TRTDocPAP::SetAlignment(TRTDocPapTextAlign AValue) { AddInteger(kIdAlignment, AValue); }
// Returns a stored "no colour" marker as it is. TRTDocParaData::Apply is where it is turned into
// white.
uint32_t TRTDocPAP::Color() const { return static_cast<uint32_t>(FindIntegerDef(kIdColor, 0xFFFFFF)); }
void TRTDocPAP::SetColor(uint32_t AValue) { AddInteger(kIdColor, static_cast<int32_t>(AValue)); }
double TRTDocPAP::IndentLeft() const { return FindFloatDef(kIdIndentLeft, 0); }
void TRTDocPAP::SetIndentLeft(double AValue) { AddFloat(kIdIndentLeft, AValue); }
double TRTDocPAP::IndentRight() const { return FindFloatDef(kIdIndentRight, 0); }
void TRTDocPAP::SetIndentRight(double AValue) { AddFloat(kIdIndentRight, AValue); }
double TRTDocPAP::IndentFirstLine() const { return FindFloatDef(kIdIndentFirstLine, 0); }
void TRTDocPAP::SetIndentFirstLine(double AValue) { AddFloat(kIdIndentFirstLine, AValue); }
double TRTDocPAP::IndentHanging() const { return FindFloatDef(kIdIndentHanging, 0); }
void TRTDocPAP::SetIndentHanging(double AValue) { AddFloat(kIdIndentHanging, AValue); }
// The default 1 is seen only through this getter. TRTDocParaData starts at 0 and takes a line
// spacing only from a set that holds one.
double TRTDocPAP::LineSpacing() const { return FindFloatDef(kIdLineSpacing, 1); }
void TRTDocPAP::SetLineSpacing(double AValue) { AddFloat(kIdLineSpacing, AValue); }
double TRTDocPAP::SpaceBefore() const { return FindFloatDef(kIdSpaceBefore, 0); }
void TRTDocPAP::SetSpaceBefore(double AValue) { AddFloat(kIdSpaceBefore, AValue); }
double TRTDocPAP::SpaceAfter() const { return FindFloatDef(kIdSpaceAfter, 0); }
void TRTDocPAP::SetSpaceAfter(double AValue) { AddFloat(kIdSpaceAfter, AValue); }
TRTDocStyle* TRTDocPAP::Style() const { return RTDocPropsStyleOf(*this, kIdStyle); }
void TRTDocPAP::SetStyle(TRTDocStyle* AValue) { RTDocPropsSetStyle(*this, kIdStyle, AValue); }
// Each side is looked up by its own id, so the left border can come from the set while the top one
// comes from the master.
TRTDocDocPropBorder* TRTDocPAP::BorderLeft() const { return RTDocPropsBorderOf(*this, kIdBorderLeft); }
TRTDocDocPropBorder* TRTDocPAP::BorderTop() const { return RTDocPropsBorderOf(*this, kIdBorderTop); }
TRTDocDocPropBorder* TRTDocPAP::BorderRight() const { return RTDocPropsBorderOf(*this, kIdBorderRight); }
TRTDocDocPropBorder* TRTDocPAP::BorderBottom() const { return RTDocPropsBorderOf(*this, kIdBorderBottom); }
// Adding one side leaves the other three alone, so those still fall back to the master.
TRTDocDocPropBorder* TRTDocPAP::AddBorderLeft() { return RTDocPropsAddBorder(*this, kIdBorderLeft, stbSingle); }
TRTDocDocPropBorder* TRTDocPAP::AddBorderTop() { return RTDocPropsAddBorder(*this, kIdBorderTop, stbSingle); }
TRTDocDocPropBorder* TRTDocPAP::AddBorderRight() { return RTDocPropsAddBorder(*this, kIdBorderRight, stbSingle); }
TRTDocDocPropBorder* TRTDocPAP::AddBorderBottom() { return RTDocPropsAddBorder(*this, kIdBorderBottom, stbSingle); }

// Left and right cell margins default to 5.6, top and bottom to 0. To get no side margin, 0 has to
// be stored explicitly, as removing the property brings back the master's value or 5.6.
double TRTDocTAP::CellMargLeft() const { return FindFloatDef(kIdCellMargLeft, 5.6); }
void TRTDocTAP::SetCellMargLeft(double AValue) { AddFloat(kIdCellMargLeft, AValue); }
double TRTDocTAP::CellMargTop() const { return FindFloatDef(kIdCellMargTop, 0); }
void TRTDocTAP::SetCellMargTop(double AValue) { AddFloat(kIdCellMargTop, AValue); }
double TRTDocTAP::CellMargRight() const { return FindFloatDef(kIdCellMargRight, 5.6); }
void TRTDocTAP::SetCellMargRight(double AValue) { AddFloat(kIdCellMargRight, AValue); }
double TRTDocTAP::CellMargBottom() const { return FindFloatDef(kIdCellMargBottom, 0); }
void TRTDocTAP::SetCellMargBottom(double AValue) { AddFloat(kIdCellMargBottom, AValue); }
TRTDocDocPropBorder* TRTDocTAP::BorderLeft() const { return RTDocPropsBorderOf(*this, kIdBorderLeft); }
TRTDocDocPropBorder* TRTDocTAP::BorderTop() const { return RTDocPropsBorderOf(*this, kIdBorderTop); }
TRTDocDocPropBorder* TRTDocTAP::BorderRight() const { return RTDocPropsBorderOf(*this, kIdBorderRight); }
TRTDocDocPropBorder* TRTDocTAP::BorderBottom() const { return RTDocPropsBorderOf(*this, kIdBorderBottom); }
TRTDocDocPropBorder* TRTDocTAP::BorderInsideVert() const { return RTDocPropsBorderOf(*this, kIdBorderInsideVert); }
TRTDocDocPropBorder* TRTDocTAP::BorderInsideHoriz() const {
  return RTDocPropsBorderOf(*this, kIdBorderInsideHoriz);
}
// A border created for a table starts as stbNil, not as stbSingle like those of paragraphs and
// characters, so the caller has to set the style it wants.
TRTDocDocPropBorder* TRTDocTAP::AddBorderLeft() { return RTDocPropsAddBorder(*this, kIdBorderLeft, stbNil); }
TRTDocDocPropBorder* TRTDocTAP::AddBorderTop() { return RTDocPropsAddBorder(*this, kIdBorderTop, stbNil); }
TRTDocDocPropBorder* TRTDocTAP::AddBorderRight() { return RTDocPropsAddBorder(*this, kIdBorderRight, stbNil); }
TRTDocDocPropBorder* TRTDocTAP::AddBorderBottom() { return RTDocPropsAddBorder(*this, kIdBorderBottom, stbNil); }

void TRTDocTAP::SetDefaultBorders() {
  // The four borders are all fetched or created first, then each is given the same values, so
  // earlier settings of the set's own outer borders are overwritten. The master's borders stay
  // unchanged because the Add methods never return them, and the inside borders are not touched.
  for (TRTDocDocPropBorder* b : {AddBorderLeft(), AddBorderTop(), AddBorderRight(), AddBorderBottom()})
    b->SetVals(0, stbSingle, 0, 0.5);
}

}  // namespace xls
