/*
 * Turns strict Office Open XML names into their transitional twins, one name at a time or across a
 * whole XML text. One table, keyed by what follows the strict host, serves both ways in.
 * StrictNameTwin looks a name up there, whole or by its longest leading part. MapStrictNames finds
 * quoted values that begin with the host, passes each to StrictNameTwin and splices the answers
 * into a new text. No state is kept between calls, and an empty twin or a false answer means that
 * there was nothing to map.
 */
#include "workbook/core/StrictNames.h"

#include <algorithm>

namespace xls {

namespace {

// The same host in two widths, for UTF-16 names and for UTF-8 XML bytes. The two must stay equal,
// because MapStrictNames finds a name with the narrow one and StrictNameTwin then tests and cuts
// it with the wide one.
constexpr std::u16string_view kStrictHost = u"http://purl.oclc.org/ooxml/";
constexpr std::string_view kStrictHost8 = "http://purl.oclc.org/ooxml/";

// Every strict name (after the host) with its transitional twin. The
// namespace of relationships stands for the relationship types below it as
// well; the types whose name changed are listed on their own.
struct TStrictTwin {
  std::u16string_view Strict;
  std::u16string_view Transitional;
};
// The order of the rows does not matter: an exact match returns at once, and among partial matches
// the longest wins. The strict side is written without the host and without a leading '/'.
constexpr TStrictTwin kStrictTwins[] = {
    {u"spreadsheetml/main", u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
    {u"drawingml/main", u"http://schemas.openxmlformats.org/drawingml/2006/main"},
    {u"drawingml/spreadsheetDrawing", u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"},
    {u"drawingml/chart", u"http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {u"drawingml/chartDrawing", u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"},
    {u"drawingml/picture", u"http://schemas.openxmlformats.org/drawingml/2006/picture"},
    {u"drawingml/diagram", u"http://schemas.openxmlformats.org/drawingml/2006/diagram"},
    {u"drawingml/lockedCanvas", u"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"},
    {u"drawingml/compatibility", u"http://schemas.openxmlformats.org/drawingml/2006/compatibility"},
    {u"drawingml/wordprocessingDrawing", u"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {u"officeDocument/relationships", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {u"officeDocument/relationships/extendedProperties",
     u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"},
    {u"officeDocument/relationships/customProperties",
     u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties"},
    {u"officeDocument/relationships/metadata/thumbnail",
     u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"},
    {u"officeDocument/extendedProperties", u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {u"officeDocument/customProperties", u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    // Also met spelt as in the transitional names.
    {u"officeDocument/extended-properties",
     u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
    {u"officeDocument/custom-properties", u"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties"},
    {u"officeDocument/docPropsVTypes", u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"},
    {u"officeDocument/sharedTypes", u"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes"},
    {u"officeDocument/customXml", u"http://schemas.openxmlformats.org/officeDocument/2006/customXml"},
    {u"officeDocument/customXmlDataProps", u"http://schemas.openxmlformats.org/officeDocument/2006/customXmlDataProps"},
    {u"officeDocument/bibliography", u"http://schemas.openxmlformats.org/officeDocument/2006/bibliography"},
    {u"officeDocument/characteristics", u"http://schemas.openxmlformats.org/officeDocument/2006/characteristics"},
    {u"officeDocument/math", u"http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {u"schemaLibrary/main", u"http://schemas.openxmlformats.org/schemaLibrary/2006/main"},
    {u"wordprocessingml/main", u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {u"presentationml/main", u"http://schemas.openxmlformats.org/presentationml/2006/main"},
};

}  // namespace

bool MaybeStrictName(std::u16string_view AName) { return AName.starts_with(kStrictHost); }

bool MaybeStrictName(std::string_view AName) { return AName.starts_with(kStrictHost8); }

// For example, the rest "officeDocument/relationships/worksheet" equals no row but continues
// "officeDocument/relationships", so the result is that row's twin followed by "/worksheet".
std::u16string StrictNameTwin(std::u16string_view AName) {
  if (!MaybeStrictName(AName)) return {};
  const std::u16string_view rest = AName.substr(kStrictHost.size());
  // The name itself, else the longest name it continues after a '/'.
  const TStrictTwin* best = nullptr;
  for (const TStrictTwin& twin : kStrictTwins) {
    if (rest == twin.Strict) return std::u16string(twin.Transitional);
    // The '/' test keeps a row from matching in the middle of a word: "drawingml/chartex" does not
    // continue "drawingml/chart". At least one character must follow the '/', so a name that
    // merely ends in a slash has no twin.
    if (rest.size() > twin.Strict.size() + 1 && rest.starts_with(twin.Strict) && rest[twin.Strict.size()] == u'/' &&
        (!best || twin.Strict.size() > best->Strict.size()))
      best = &twin;
  }
  if (!best) return {};
  return std::u16string(best->Transitional) + std::u16string(rest.substr(best->Strict.size()));
}

bool MayHoldStrictNames(std::string_view AXml) { return AXml.find(kStrictHost8) != std::string_view::npos; }

// Text is copied only when a name is replaced: copied marks how far AXml has been taken over into
// out. When nothing is replaced, AXml is left untouched.
bool MapStrictNames(std::string& AXml) {
  size_t at = AXml.find(kStrictHost8);
  if (at == std::string::npos) return false;
  std::string out;
  size_t copied = 0;
  for (; at != std::string::npos; at = AXml.find(kStrictHost8, at + 1)) {
    // The quote in front of the name also decides which quote ends it, so values in single and in
    // double quotes both work. A host in element text, or further inside a value, is passed over.
    if (at == 0 || (AXml[at - 1] != '"' && AXml[at - 1] != '\'')) continue;
    const size_t end = AXml.find(AXml[at - 1], at);
    // Without a closing quote the scan ends here. Replacements already made are kept, and the
    // remaining text is appended unchanged below.
    if (end == std::string::npos) break;
    // Names are ASCII; anything else is no strict name.
    const std::string_view value(AXml.data() + at, end - at);
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      continue;
    const std::u16string twin = StrictNameTwin(std::u16string(value.begin(), value.end()));
    if (twin.empty()) continue;
    out.append(AXml, copied, at - copied);
    // Narrowing loses nothing: the table is ASCII, and the tail taken from the value was checked
    // to be ASCII above.
    for (const char16_t c : twin) out.push_back(static_cast<char>(c));
    // The closing quote is not copied yet; it goes out with the next piece of unchanged text.
    copied = end;
  }
  // Zero can only mean that no name was replaced, since a replacement sets copied to the place of
  // a closing quote, which lies behind its opening one.
  if (copied == 0) return false;
  out.append(AXml, copied, std::string::npos);
  AXml = std::move(out);
  return true;
}

}  // namespace xls
