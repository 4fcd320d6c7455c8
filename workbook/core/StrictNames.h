#pragma once
// The names of the strict conformance class of Office Open XML, and their
// transitional twins. A strict package holds the same parts as a
// transitional one, under other namespace URIs and relationship types;
// reading turns every strict name into its twin where it enters (the
// relationship types of the package layer, the namespace declarations and
// namespace-valued attributes the XML reader hands out, the parts kept
// unread), so that every reader behind works on transitional names only and
// what is written is transitional.

#include <string>
#include <string_view>

namespace xls {

// The transitional twin of a strict namespace URI or relationship type;
// empty when AName is no strict name. A relationship type follows the
// namespace of relationships ("<ns>/worksheet" becomes "<twin>/worksheet")
// except those whose name changed (extended and custom properties).
std::u16string StrictNameTwin(std::u16string_view AName);

// The text (or its UTF-8 bytes) begins like a strict name: the only names
// worth looking up.
bool MaybeStrictName(std::u16string_view AName);
bool MaybeStrictName(std::string_view AName);

// The XML text AXml (UTF-8) with every strict name that stands whole as an
// attribute value (between quotes: namespace declarations, the uri of a
// graphic's data) turned into its twin. Answers whether it changed.
bool MapStrictNames(std::string& AXml);
// Whether MapStrictNames may change AXml at all (a quick look, no copy).
bool MayHoldStrictNames(std::string_view AXml);

}  // namespace xls
