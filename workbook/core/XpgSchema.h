#pragma once
// The descriptor tables of the generated schema object models. The model
// generator (tools/xpggen) turns each model description into element classes
// that hold their values in slots and describe them with the tables below;
// one runtime (XpgBase.h) reads, checks, writes and clears every model by
// walking these tables, so the generated code is tables and one-line
// accessors.
//
// A class describes its attributes and its children in schema order. A
// value (an attribute or a simple-typed child element) lives in a string slot
// or in a 64-bit scalar slot of its element; a child object (an element, an
// element list, a value list, kept raw XML or a group) lives in an object
// slot of its kind. Names are stored as the model writes them, with the
// prefix the reader reports for their namespace, and with their RS hash
// (XmlNameHashB) so that reading dispatches on integers and confirms with one
// byte comparison.

#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

namespace xls {

class TXPGBase;
class TXPGBaseObjectList;
class TXPGChoiceList;
class TXPGDocBase;

// What a value holds. Every scalar is kept in an int64_t slot; doubles and
// date-times as their bit pattern.
enum TXpgValueKind : uint8_t {
  xvkString,
  xvkInt32,     // signed 32-bit
  xvkUInt32,    // unsigned 32-bit
  xvkInt64,     // signed 64-bit
  xvkUInt64,    // unsigned 64-bit (kept as its bit pattern)
  xvkBool,      // 0 or 1
  xvkDouble,    // 64-bit float
  xvkDateTime,  // days since 1899-12-30, W3C text
  xvkEnum,      // ordinal of a TST_ type
  xvkHex,       // 32-bit value written in hexadecimal (colours)
  // A number or the name of a shape guide, kept in a string slot: the
  // number as its decimal text, the name as read (TXpgAdjustValues.h).
  xvkAdjCoordinate,  // a 64-bit coordinate or a guide name
  xvkAdjAngle        // a 32-bit angle or a guide name
};

// Whether a value of the kind lives in a string slot.
constexpr bool XpgInStringSlot(TXpgValueKind AKind) {
  return AKind == xvkString || AKind == xvkAdjCoordinate || AKind == xvkAdjAngle;
}

// What a field of a class is.
enum TXpgNodeKind : uint8_t {
  xnkValue,      // attribute or simple-typed child element
  xnkElement,    // single child element (an object)
  xnkList,       // repeated child element (a TXPGBaseObjectList)
  xnkValueList,  // repeated simple-typed child element (a TBaseXpgList), or a list-typed attribute (a TStringXpgList)
  xnkRaw,        // child element kept as raw XML (extension lists); name "*" takes any unknown element
  xnkGroup,      // schema group: an object without a tag whose children are this class's too
  xnkChoices     // repeated choice of child elements of several kinds, kept in document order (a TXPGChoiceList)
};

// Field flags.
enum : uint8_t {
  xffRequired = 1,  // attribute: written even when it equals its default; element: the schema requires it, so
                    // it is written always (an empty tag when absent) and its parent always holds content
  xffPresence = 2,  // value: counts and is written when read or set, whatever its value; element: written
                    // whenever it is there (an empty tag when it holds nothing)
  xffOnDemand = 4,  // element or list: created when read or asked for, not by the constructor
  xffAlways = 8,    // element: written even when it holds nothing (as an empty tag)
  xffPrimary = 16,  // document element written (empty) when no document element holds data
  xffDefault = 32,  // value: the description gives its default (not the model's creation value)
  // element, list or alternative of a choice: in the namespace of the
  // document that holds it (a shape's parts are xdr: in a sheet drawing and
  // cdr: in a chart's user shapes); Name and WName are the local name, the
  // document gives the prefix (TXPGDocBase::DocumentPrefix).
  xffDocPrefix = 64,
  // element or group that a constructor would make although a new one holds
  // and writes nothing: made only when read or asked for (its accessor makes
  // it), and absent it counts and writes as a new one would, so that a
  // drawing is not mostly empty groups and children. Never with xffOnDemand.
  xffLazy = 128
};

// Class flags.
enum : uint8_t {
  xcfContent = 1,  // the element has simple content (text), in the last string slot
  xcfMarker = 2,   // an element type without data: present means written
  xcfRoot = 4,     // the pseudo-element above the document element
  xcfChoice = 8    // a group of alternatives of which one is held: a copy holds the source's only
};

// How an enumeration text that the type does not know is read.
enum TXpgEnumPolicy : uint8_t {
  xepUnsetWarn,  // the value stays at its default and the collector gets a warning
  xepRaise,      // EXLSException "Can not find enum "<identifier>""
  xepFirstWarn   // the value becomes the type's first one, held as read, and the collector gets a warning
};

// What happens to an mc:AlternateContent block that the class does not model.
enum TXpgAltContentMode : uint8_t {
  xacKeepRaw,    // kept as raw XML at its place and written back unchanged
  xacFallback,   // the content of mc:Fallback is read as if it stood in place of the block
  xacUnknown     // an unknown element like any other
};

// The settings in which the models of the different schema families differ.
struct TXpgModelProfile {
  TXpgEnumPolicy EnumPolicy = xepUnsetWarn;
  bool EnumIgnoreCase = true;  // enumeration texts are matched ignoring ASCII case
  TXpgAltContentMode AltContent = xacKeepRaw;
  // true: a class with a required attribute counts its attributes as set,
  // whatever their values; false: required attributes count like the others
  // (they are written anyway).
  bool RequiredAlwaysCounts = false;
  // true: an element a class does not know is reported and kept as read at
  // its place, and written back there; false: reported and skipped.
  bool KeepUnknown = false;
};

struct TXpgEnumDesc {
  std::string_view Name;     // "TST_TargetMode"
  std::u16string_view Prefix;  // "sttm"
  std::span<const std::u16string_view> Texts;        // schema texts by ordinal ("External")
  std::span<const std::u16string_view> Identifiers;  // value names by ordinal ("sttmExternal")
};

struct TXpgClassDesc;

struct TXpgModelDesc {
  std::string_view Name;
  TXpgModelProfile Profile;
  std::span<const TXpgEnumDesc* const> Enums;  // in registry order
  // The prefix of the model's own elements: a document of the model takes
  // it as its document prefix unless told otherwise.
  std::string_view Prefix;
};

struct TXpgFieldDesc {
  std::string_view Name;      // qualified name as written ("vt:lpstr"), UTF-8
  std::u16string_view WName;  // the same for the writer
  uint32_t Hash;              // XmlNameHashB of Name; "*" for a raw wildcard and xffDocPrefix fields have 0
  TXpgNodeKind Node;
  TXpgValueKind Kind;         // values and the items of value lists
  uint8_t Flags;
  uint16_t Slot;              // string or scalar slot (values), object slot of its kind (others)
  const TXpgEnumDesc* Enum;   // enumerations
  const TXpgClassDesc* Class; // elements, lists, groups
  int64_t Default;            // scalars: the value at creation, not written while unchanged
  std::u16string_view DefaultText;  // strings: the same
  uint8_t HexDigits;          // xvkHex: least number of digits written
  // xnkChoices: the alternatives, each an xnkElement row (its Slot unused);
  // an item's kind is its index here.
  const TXpgFieldDesc* Choices;
  uint16_t ChoiceCount;
};

using TXpgNewElement = TXPGBase* (*)(TXPGDocBase* AOwner);
using TXpgNewList = TXPGBaseObjectList* (*)(TXPGDocBase* AOwner);

struct TXpgClassDesc {
  std::string_view Name;  // "TCT_Relationship"
  const TXpgModelDesc* Model;
  uint8_t Flags;
  std::span<const TXpgFieldDesc> Attributes;  // schema order
  std::span<const TXpgFieldDesc> Children;    // schema order
  uint16_t StringSlots;   // the content slot included
  uint16_t ScalarSlots;
  uint16_t ElementSlots;  // single elements and groups
  uint16_t ListSlots;
  uint16_t ValueListSlots;
  uint16_t RawSlots;
  uint16_t ChoiceSlots;   // lists of choices
  bool HasPresence;       // some value has xffPresence or xffRequired (presence is tracked)
  TXpgNewElement New;     // creates an element of the class
  TXpgNewList NewList;    // creates a list of elements of the class
  // Elements track which of their values were read or set (TXPGBase::
  // FHeld), so that counting and writing visit those only: the fields are
  // bits, attribute i bit i and child i bit Attributes.size() + i. false
  // for a class of more than 64 fields, whose every value is visited.
  bool TracksHeld;
  const uint8_t* HeldBits;  // per value slot (strings, then scalars): its field's bit; 255 for the content
  uint64_t AlwaysVisited;   // the fields visited whatever was set: required values, list attributes
};

// A double's bit pattern for the scalar slots and the default column.
constexpr int64_t XpgFloatBits(double AValue) { return std::bit_cast<int64_t>(AValue); }
constexpr double XpgBitsFloat(int64_t ABits) { return std::bit_cast<double>(ABits); }

// The enumeration registry of a model: the ordinal stored for an identifier
// ("sttmInternal"), matched ignoring ASCII case; ADefault when unknown.
int32_t XpgFindEnumOrdinalDef(const TXpgModelDesc& AModel, std::u16string_view AIdentifier, int32_t ADefault);
// The ordinal of a schema text of one type (case as the profile says), -1
// when the type has no such text.
int32_t XpgFindEnumText(const TXpgEnumDesc& AEnum, std::u16string_view AText, bool AIgnoreCase);
// The schema text of an ordinal; empty outside the type.
std::u16string_view XpgEnumText(const TXpgEnumDesc& AEnum, int64_t AOrdinal);

}  // namespace xls
