/*
 * Parses XML, and a lenient HTML variant, from a stream and reports it through BeginTag, EndTag,
 * Comment and Declaration. Run repeats ScanToken, which handles one token in the buffer; a token
 * cut off by the buffer's end answers scMore, and after Refill it is scanned again from its '<'.
 * Names, attributes and text are views into that buffer, decoded on request, so they must be
 * fetched before the handler returns. Prefixes of known namespaces are mapped to their usual ones
 * through stacks unwound at the end of the declaring element. A requested stop keeps the state for
 * LoadFromStream to resume.
 */
#include "workbook/core/XpgReadXML.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/core/StrictNames.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgDecodeText.h"
#include "workbook/core/XpgValues.h"
#include "workbook/core/XpgWriteXML.h"

namespace xls {

namespace {

// The namespaces whose usual prefix the reader reports whatever prefix a
// part binds them to ("" = names without prefix).
struct TKnownNamespace {
  std::u16string_view Uri;
  std::string_view Prefix;
};
// Several namespaces share the empty prefix. That is why DeclareNamespaces tests that the usual
// prefix is not bound to another namespace before it makes an alias.
constexpr std::array<TKnownNamespace, 20> kKnownNamespaces{{
    {u"http://schemas.openxmlformats.org/spreadsheetml/2006/main", ""},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", "xdr"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/chart", "c"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "cdr"},
    {u"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {u"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {u"http://schemas.openxmlformats.org/package/2006/relationships", ""},
    {u"http://schemas.openxmlformats.org/package/2006/content-types", ""},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", ""},
    {u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", "vt"},
    {u"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "cp"},
    {u"http://purl.org/dc/elements/1.1/", "dc"},
    {u"http://purl.org/dc/terms/", "dcterms"},
    {u"http://purl.org/dc/dcmitype/", "dcmitype"},
    {u"http://www.w3.org/2001/XMLSchema-instance", "xsi"},
    {u"urn:schemas-microsoft-com:vml", "v"},
    {u"urn:schemas-microsoft-com:office:office", "o"},
    {u"urn:schemas-microsoft-com:office:excel", "x"},
}};
constexpr std::string_view kXmlns = "xmlns";
// FindAlias walks the aliases one by one for each name, so their number has to stay small.
constexpr size_t kMaxAliases = 64;
// Declarations taken from one tag, and in scope at once: the mapping's work
// grows with their product, and real parts make a few dozen at the most.
// Beyond them a prefix is reported as written.
constexpr size_t kMaxTagDeclarations = 32;
constexpr size_t kMaxBindings = 1024;
// The usual buffer size. A long token can make the buffer grow beyond it, and Run gives such a
// buffer back at the end of the load.
constexpr size_t kWindow = size_t(1) << 20;
constexpr size_t kMinWindow = 4096;

inline bool IsWs(uint8_t c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}


// XML names: the bytes a name may begin with, and the bytes it may hold
// (every byte of a multi-byte character is let through).
constexpr std::array<bool, 256> kNameStart = [] {
  std::array<bool, 256> t{};
  // In ASCII a small letter lies 32 above its capital: 'A' is 65 and 'a' is 97.
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<size_t>(c)] = t[static_cast<size_t>(c + 32)] = true;
  t['_'] = t[':'] = true;
  for (int c = 0x80; c < 0x100; ++c) t[static_cast<size_t>(c)] = true;
  return t;
}();
constexpr std::array<bool, 256> kNameChar = [] {
  std::array<bool, 256> t = kNameStart;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = true;
  t['-'] = t['.'] = true;
  return t;
}();


// Answers an offset from ABuf, not from AFrom. The first test also keeps AEnd - AFrom from
// wrapping around when the search would start beyond the data.
size_t FindSeq(const uint8_t* ABuf, size_t AFrom, size_t AEnd, std::string_view ASeq) {
  if (AFrom >= AEnd || AEnd - AFrom < ASeq.size()) return std::string::npos;
  const void* hit = memmem(ABuf + AFrom, AEnd - AFrom, ASeq.data(), ASeq.size());
  return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - ABuf) : std::string::npos;
}

// The bytes at APos start ASeq; APartial is set when they are a true prefix
// of it cut off by the end of the data.
bool StartsWith(const uint8_t* ABuf, size_t APos, size_t AEnd, std::string_view ASeq, bool& APartial) {
  // "<!-" at the end of the data agrees with "<!--" in 3 of 4 bytes: the answer is false with
  // APartial set, and the caller asks for more data. On a mismatch APartial is not written, so
  // callers set it to false beforehand.
  const size_t n = std::min(AEnd - APos, ASeq.size());
  if (std::memcmp(ABuf + APos, ASeq.data(), n) != 0) return false;
  APartial = n < ASeq.size();
  return !APartial;
}

int64_t CountLineFeeds(const uint8_t* ABuf, size_t ALength) {
  int64_t n = 0;
  const uint8_t* e = ABuf + ALength;
  // The loop's ++n runs only after a line feed was found, since the break skips it: "a\nb\nc"
  // gives 2.
  for (const uint8_t* p = ABuf; p < e; ++n) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(e - p)));
    if (!p) break;
    ++p;
  }
  return n;
}

std::string_view View(const uint8_t* ABegin, size_t ALength) {
  return {reinterpret_cast<const char*>(ABegin), ALength};
}

std::u16string DecodeName(std::string_view AName) {
  // ASCII bytes widen one for one; a single higher byte sends the whole name through the UTF-8
  // conversion.
  for (const char c : AName)
    if (static_cast<uint8_t>(c) >= 0x80) return Utf8ToUtf16(AName);
  return std::u16string(AName.begin(), AName.end());
}

void AppendName(std::string_view APrefix, std::string_view ALocal, std::u16string& AOut) {
  AOut.clear();
  if (!APrefix.empty()) {
    AOut = DecodeName(APrefix);
    AOut.push_back(u':');
  }
  AOut += DecodeName(ALocal);
}

// Decoding writes through a pointer into space sized beforehand: no input
// byte gives more than one UTF-16 unit, except a 4-byte UTF-8 sequence or a
// reference of at least 4 bytes, which give two.

void PutCodePoint(uint32_t ACodePoint, char16_t*& w) {
  if (ACodePoint <= 0xFFFF) {
    *w++ = static_cast<char16_t>(ACodePoint);
  } else {
    // A surrogate pair for a code point above 0xFFFF: 0x1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    ACodePoint -= 0x10000;
    *w++ = static_cast<char16_t>(0xD800 + (ACodePoint >> 10));
    *w++ = static_cast<char16_t>(0xDC00 + (ACodePoint & 0x3FF));
  }
}

// The character of the UTF-8 sequence at p (lead byte >= 0x80); answers the
// bytes used. An ill-formed sequence gives U+FFFD for its maximal valid
// prefix (at least one byte).
size_t DecodeUtf8Char(const uint8_t* p, const uint8_t* e, char16_t*& w) {
  const uint8_t b0 = p[0];
  size_t need;
  uint32_t cp;
  // The range allowed for the next continuation byte. The lead bytes E0 and F0 raise its lower end
  // to shut out overlong forms, ED lowers the upper end to shut out surrogates, and F4 to stay
  // within 0x10FFFF. It applies to the first continuation byte alone; the loop then widens it
  // again.
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    *w++ = kReplacementChar;
    // The bytes 80 to C1 and F5 to FF begin no sequence, so one byte is used up and decoding goes
    // on with the next.
    return 1;
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    if (p + i >= e || p[i] < lo || p[i] > hi) {
      *w++ = kReplacementChar;
      // The offending byte is not used up. E2 82 41 gives one U+FFFD for the first two bytes, and
      // the 'A' is read on its own afterwards.
      return i;
    }
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
    // 0x20AC.
    cp = (cp << 6) | (p[i] & 0x3Fu);
    lo = 0x80;
    hi = 0xBF;
  }
  PutCodePoint(cp, w);
  return i;
}

// "&...;" at p: the five entities, numeric references, other entities
// dropped; an '&' that starts no reference stays. Answers the next position.
const uint8_t* DecodeReference(const uint8_t* p, const uint8_t* e, char16_t*& w) {
  // The closing ';' is looked for within 48 bytes only, so that a text full of bare '&' does not
  // search its whole rest for each of them.
  const uint8_t* limit = e - p > 48 ? p + 48 : e;
  const uint8_t* q = p + 1;
  if (q < limit && *q == '#') {
    const uint8_t* semi = static_cast<const uint8_t*>(std::memchr(q, ';', static_cast<size_t>(limit - q)));
    if (!semi) {
      *w++ = u'&';
      return p + 1;
    }
    ++q;
    const bool hex = q < semi && (*q == 'x' || *q == 'X');
    if (hex) ++q;
    uint32_t v = 0;
    // "&#;" and "&#x;" have no digits and count as bad. A bad numeric reference is used up whole
    // and leaves one '_' behind.
    bool ok = q < semi;
    for (; q < semi && ok; ++q) {
      int d = -1;
      if (*q >= '0' && *q <= '9')
        d = *q - '0';
      else if (hex && *q >= 'a' && *q <= 'f')
        d = *q - 'a' + 10;
      else if (hex && *q >= 'A' && *q <= 'F')
        d = *q - 'A' + 10;
      ok = d >= 0;
      v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(ok ? d : 0);
      // Tested after each digit, and a failure ends the loop. So v is at most 0x10FFFF before it
      // is multiplied by 16 and cannot overflow 32 bits. "&#x41;" runs 4, then 4 * 16 + 1 = 65,
      // the letter 'A'.
      if (v > 0x10FFFF) ok = false;
    }
    if (ok)
      PutCodePoint(v, w);  // "&#N;" is at least 4 bytes: room for two units
    else
      *w++ = u'_';
    return semi + 1;
  }
  const auto nameStart = [](uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
  };
  const auto nameChar = [&](uint8_t c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; };
  if (q >= limit || !nameStart(*q)) {
    *w++ = u'&';
    return p + 1;
  }
  const uint8_t* n = q;
  while (q < limit && nameChar(*q)) ++q;
  // No ';' straight after the name: the '&' is kept as text and decoding goes on right behind it,
  // so the name's bytes are copied like others.
  if (q >= limit || *q != ';') {
    *w++ = u'&';
    return p + 1;
  }
  const std::string_view name = View(n, static_cast<size_t>(q - n));
  if (name == "amp")
    *w++ = u'&';
  else if (name == "lt")
    *w++ = u'<';
  else if (name == "gt")
    *w++ = u'>';
  else if (name == "quot")
    *w++ = u'"';
  else if (name == "apos")
    *w++ = u'\'';
  // any other entity is defined nowhere we read: it is removed
  return q + 1;
}

enum TDecodeKind : uint8_t { dkText, dkAttribute, dkRaw };

// Character data of a CDATA section: line ends normalised, nothing else.
void PutCData(const uint8_t* p, const uint8_t* e, char16_t*& w, bool& AUnderscore) {
  while (p < e) {
    const uint8_t c = *p;
    if (c < 0x80) {
      if (c == '\r') {
        *w++ = u'\n';
        // A CR LF pair is one line end, so both bytes are used up for the single line feed
        // written.
        p += (p + 1 < e && p[1] == '\n') ? 2 : 1;
        continue;
      }
      // Tells the caller that the pass over the "_xHHHH_" escapes may have work to do.
      if (c == '_') AUnderscore = true;
      *w++ = c;
      ++p;
    } else {
      p += DecodeUtf8Char(p, e, w);
    }
  }
}

// Replaces every "_xHHHH_" by the code unit HHHH, left to right, in place;
// answers the new length.
size_t DecodeUnderscoreEscapes(char16_t* S, size_t n) {
  const auto hex = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
  };
  // The write index never overtakes the read index, since seven units shrink to one and others are
  // copied one for one. That is what allows working in place.
  size_t w = 0;
  for (size_t r = 0; r < n;) {
    if (S[r] == u'_' && r + 6 < n && S[r + 1] == u'x' && S[r + 6] == u'_') {
      const int d0 = hex(S[r + 2]), d1 = hex(S[r + 3]), d2 = hex(S[r + 4]), d3 = hex(S[r + 5]);
      // A digit that is not hexadecimal is -1, which makes the combined value negative, so one
      // test covers all four. "_x000D_" becomes the single unit 0x000D.
      if ((d0 | d1 | d2 | d3) >= 0) {
        S[w++] = static_cast<char16_t>((d0 << 12) | (d1 << 8) | (d2 << 4) | d3);
        // The closing underscore is used up too and cannot open another escape: "_x0041_x0042_"
        // gives "Ax0042_".
        r += 7;
        continue;
      }
    }
    S[w++] = S[r++];
  }
  return w;
}

// Decodes text (AKind dkText: entities, line ends, CDATA; comments and
// processing instructions left out) or an attribute value (dkAttribute:
// entities, literal white space as blanks; dkRaw: entities only), then the
// "_xHHHH_" escapes. Appends to AOut.
void DecodeXml(std::string_view AIn, TDecodeKind AKind, std::u16string& AOut) {
  const size_t from = AOut.size();
  // Room for the largest possible result, one unit per input byte, so the writes below need no
  // bounds checks. The surplus is cut off at the end.
  AOut.resize(from + AIn.size());
  char16_t* const base = AOut.data() + from;
  char16_t* w = base;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(AIn.data());
  const uint8_t* e = p + AIn.size();
  bool underscore = false;
  while (p < e) {
    while (p < e && kXmlPlainBytes[*p]) *w++ = *p++;
    if (p >= e) break;
    const uint8_t c = *p;
    if (c >= 0x80) {
      p += DecodeUtf8Char(p, e, w);
      continue;
    }
    switch (c) {
      case '&': p = DecodeReference(p, e, w); continue;
      case '_': underscore = true; break;
      case '\r':
        if (AKind != dkRaw) {
          *w++ = AKind == dkText ? u'\n' : u' ';
          p += (p + 1 < e && p[1] == '\n') ? 2 : 1;
          continue;
        }
        break;
      case '\n':
      case '\t':
        if (AKind == dkAttribute) {
          *w++ = u' ';
          ++p;
          continue;
        }
        break;
      case '<':
        // Only in text does '<' open a section, a comment or an instruction. In an attribute value
        // it falls through and is copied as a character.
        if (AKind == dkText) {
          const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<size_t>(e - p));
          if (rest.starts_with("<![CDATA[")) {
            const size_t end = rest.find("]]>", 9);
            // A section without its end runs to the end of the input; the same holds for the
            // comments and instructions below.
            const uint8_t* stop = end == std::string_view::npos ? e : p + end;
            PutCData(p + 9, stop, w, underscore);
            p = end == std::string_view::npos ? e : stop + 3;
            continue;
          }
          if (rest.starts_with("<!--")) {
            const size_t end = rest.find("-->", 4);
            p = end == std::string_view::npos ? e : p + end + 3;
            continue;
          }
          if (rest.starts_with("<?")) {
            const size_t end = rest.find("?>", 2);
            p = end == std::string_view::npos ? e : p + end + 2;
            continue;
          }
        }
        break;
      default: break;
    }
    *w++ = c;
    ++p;
  }
  size_t n = static_cast<size_t>(w - base);
  // The pass covers just the part decoded in this call; what AOut held before stays untouched.
  if (underscore) n = DecodeUnderscoreEscapes(base, n);
  AOut.resize(from + n);
}

bool IsBlankOrControl(char16_t c) {
  return c <= 0x20;
}

std::u16string TrimBlanks(const std::u16string& S) {
  size_t b = 0, e = S.size();
  while (b < e && IsBlankOrControl(S[b])) ++b;
  while (e > b && IsBlankOrControl(S[e - 1])) --e;
  return S.substr(b, e - b);
}

// The name bytes equal the UTF-16 name (ASCII names compared unit by unit).
bool BytesEqualText(std::string_view APrefix, std::string_view ALocal, std::u16string_view AName) {
  const auto decodedEqual = [&] {
    std::u16string full;
    AppendName(APrefix, ALocal, full);
    return full == AName;
  };
  // The length is compared first, without decoding: prefix "r" and local "id" make 1 + 1 + 2 = 4,
  // the length of "r:id". UTF-8 has at least as many bytes as UTF-16 has units, so a name with
  // fewer bytes than AName has units cannot be equal.
  const size_t len = (APrefix.empty() ? 0 : APrefix.size() + 1) + ALocal.size();
  if (len != AName.size()) {
    // Only a name with non-ASCII bytes has fewer UTF-16 units than bytes.
    return len > AName.size() && decodedEqual();
  }
  size_t i = 0;
  const auto same = [&](std::string_view ABytes) {
    for (const char c : ABytes) {
      const uint8_t b = static_cast<uint8_t>(c);
      // The unit-by-unit comparison holds for ASCII only. A higher byte ends it, and the decoded
      // comparison gives the answer.
      if (b >= 0x80) return false;
      if (AName[i++] != b) return false;
    }
    return true;
  };
  if (!APrefix.empty() && (!same(APrefix) || AName[i++] != u':')) return decodedEqual();
  return same(ALocal) || decodedEqual();
}

// A leading ':' starts no prefix: the name stays whole.
void SplitName(std::string_view AName, std::string_view& APrefix, std::string_view& ALocal) {
  // The search begins at the second character, and the first colon found splits the name: "a:b:c"
  // gives the prefix "a" and the local part "b:c".
  const size_t colon = AName.find(':', 1);
  if (colon == std::string_view::npos) {
    APrefix = {};
    ALocal = AName;
  } else {
    APrefix = AName.substr(0, colon);
    ALocal = AName.substr(colon + 1);
  }
}

}  // namespace

// Appends to AOut; a caller that wants this text alone clears the string first, as Text() does.
void XmlDecodeText(std::string_view ARaw, std::u16string& AOut) {
  DecodeXml(ARaw, dkText, AOut);
}

// A well-formed name, whose local part (after a prefix) is a name too.
bool XmlIsName(std::string_view AName) {
  if (AName.empty() || !kNameStart[static_cast<uint8_t>(AName[0])]) return false;
  for (size_t i = 1; i < AName.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(AName[i]);
    if (!kNameChar[c]) return false;
    // The character after a colon must be able to begin a name, so "a:" and "a:1" are refused
    // while "a:b" passes.
    if (c == ':' && (i + 1 == AName.size() || !kNameStart[static_cast<uint8_t>(AName[i + 1])])) return false;
  }
  return true;
}

// ===========================================================================
// TXpgXMLAttributeList

const TXpgXMLAttributeList::TEntry& TXpgXMLAttributeList::Entry(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= FCount) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

// Entries are reused from tag to tag: Clear only resets FCount, so their strings keep their
// memory. When the vector does move, names stored inside the entries move with them, and Prefix
// and Local of entries added as text must be cut again. Entries from a scan point into the read
// buffer and are not affected. A reference returned earlier is dead after such a move.
TXpgXMLAttributeList::TEntry& TXpgXMLAttributeList::NewEntry() {
  if (static_cast<size_t>(FCount) == FItems.size()) {
    const size_t capacity = FItems.capacity();
    FItems.emplace_back();
    if (FItems.capacity() != capacity)  // moved: entries added as text point into their own names again
      for (int32_t i = 0; i < FCount; ++i)
        if (TEntry& e = FItems[static_cast<size_t>(i)]; !e.RawName && !e.OwnName.empty())
          SplitName(e.OwnName, e.Prefix, e.Local);
  }
  TEntry& e = FItems[static_cast<size_t>(FCount++)];
  // A null RawName marks an entry added as text; ScanAttributes sets it for scanned ones.
  e.RawName = e.RawValue = nullptr;
  e.RawNameLen = e.RawValueLen = 0;
  // Each view set on its own: copying one just stored stalls the processor.
  e.Prefix = {};
  e.Local = {};
  // Name and Value still hold the text of the entry's last use. Without the reset Attributes and
  // Values would hand that out again.
  e.NameDone = e.ValueDone = false;
  // EndSnatch lists the entries whose Flag is still 0.
  e.Flag = 0;
  return e;
}

// The name is put together on the first request and kept. It uses the mapped Prefix and Local, so
// it can differ from RawName; code that changes those parts must reset NameDone.
const std::u16string& TXpgXMLAttributeList::Attributes(int32_t AIndex) const {
  const TEntry& c = Entry(AIndex);
  TEntry& e = FItems[static_cast<size_t>(AIndex)];
  if (!c.NameDone) {
    AppendName(e.Prefix, e.Local, e.Name);
    e.NameDone = true;
  }
  return e.Name;
}

// Decodes on the first request and keeps the result. For a scanned entry that first request has to
// come while the tag is being handled, because RawValue points into the read buffer.
const std::u16string& TXpgXMLAttributeList::Values(int32_t AIndex) const {
  const TEntry& c = Entry(AIndex);
  TEntry& e = FItems[static_cast<size_t>(AIndex)];
  if (!c.ValueDone) {
    e.Value.clear();
    DecodeXml(std::string_view(e.RawValue, e.RawValueLen), FHtml ? dkRaw : dkAttribute, e.Value);
    // A namespace of the strict conformance class (declared, or named as
    // a graphic's kind) reads as its transitional twin.
    if (!FHtml && MaybeStrictName(e.Value))
      if (std::u16string twin = StrictNameTwin(e.Value); !twin.empty()) e.Value = std::move(twin);
    e.ValueDone = true;
  }
  return e.Value;
}

// The name as the part wrote it, before any prefix mapping; NameIs and the hashes use the mapped
// parts instead.
std::string_view TXpgXMLAttributeList::RawName(int32_t AIndex) const {
  const TEntry& e = Entry(AIndex);
  return e.RawName ? std::string_view(e.RawName, e.RawNameLen) : std::string_view(e.OwnName);
}

std::string_view TXpgXMLAttributeList::RawValue(int32_t AIndex) const {
  const TEntry& e = Entry(AIndex);
  return std::string_view(e.RawValue, e.RawValueLen);
}

// Compares without joining the parts. The size test comes first because it keeps the index of the
// ':' in range: for "xml:space" it is 3 + 1 + 5 = 9.
bool TXpgXMLAttributeList::NameIs(int32_t AIndex, std::string_view AName) const {
  const TEntry& e = Entry(AIndex);
  if (e.Prefix.empty()) return e.Local == AName;
  return AName.size() == e.Prefix.size() + 1 + e.Local.size() && AName.starts_with(e.Prefix) &&
         AName[e.Prefix.size()] == ':' && AName.ends_with(e.Local);
}

// This hash and the three below work on the mapped prefix, so an attribute whose prefix was mapped
// hashes like one written with the usual prefix.
uint32_t TXpgXMLAttributeList::GetHashA(int32_t AIndex) const {
  const TEntry& e = Entry(AIndex);
  return XmlNameHashA(e.Prefix, e.Local);
}
uint32_t TXpgXMLAttributeList::GetHashB(int32_t AIndex) const {
  const TEntry& e = Entry(AIndex);
  return XmlNameHashB(e.Prefix, e.Local);
}
uint32_t TXpgXMLAttributeList::GetHashC(int32_t AIndex) const {
  const TEntry& e = Entry(AIndex);
  return XmlNameHashC(e.Prefix, e.Local);
}
uint32_t TXpgXMLAttributeList::GetHashD(int32_t AIndex) const {
  const TEntry& e = Entry(AIndex);
  return XmlNameHashD(e.Prefix, e.Local);
}

bool TXpgXMLAttributeList::NameEquals(const TEntry& AEntry, std::u16string_view AName) {
  return BytesEqualText(AEntry.Prefix, AEntry.Local, AName);
}

int32_t TXpgXMLAttributeList::IndexOf(std::u16string_view AName) const {
  for (int32_t i = 0; i < FCount; ++i)
    if (NameEquals(FItems[static_cast<size_t>(i)], AName)) return i;
  return -1;
}

// Unlike IndexOf, a hit is passed to Take. Answers -1 when there is no such attribute.
int32_t TXpgXMLAttributeList::Find(std::u16string_view AName) {
  const int32_t i = IndexOf(AName);
  if (i >= 0) Take(FItems[static_cast<size_t>(i)]);
  return i;
}

// The value comes back without leading and trailing blanks and control characters, whereas Values
// keeps them. AValue is not touched when the attribute is missing, which AsString uses to answer
// an empty string.
bool TXpgXMLAttributeList::Find(std::u16string_view AName, std::u16string& AValue) {
  const int32_t i = Find(AName);
  if (i < 0) return false;
  AValue = TrimBlanks(Values(i));
  return true;
}

std::u16string TXpgXMLAttributeList::AsString(std::u16string_view AName) {
  std::u16string v;
  Find(AName, v);
  return v;
}

std::u16string TXpgXMLAttributeList::AsStringDef(std::u16string_view AName, std::u16string_view ADefault) {
  std::u16string v;
  return Find(AName, v) ? v : std::u16string(ADefault);
}

int32_t TXpgXMLAttributeList::AsIntegerDef(std::u16string_view AName, int32_t ADefault) {
  std::u16string v;
  if (!Find(AName, v)) return ADefault;
  // The schema word for "no upper limit" reads as the largest int32_t.
  if (v == u"unbounded") return 0x7FFFFFFF;
  return XmlStrToIntDef(v, ADefault);
}

bool TXpgXMLAttributeList::AsBoolDef(std::u16string_view AName, bool ADefault) {
  std::u16string v;
  if (!Find(AName, v)) return ADefault;
  // The two words count in any letter case; other text gives ADefault.
  v = AsciiLowerCase(v);
  if (v == u"true") return true;
  if (v == u"false") return false;
  return ADefault;
}

int32_t TXpgXMLAttributeList::AsEnumDef(std::u16string_view AName, std::span<const std::u16string_view> AEnums,
                                        int32_t ADefault) {
  std::u16string v;
  if (!Find(AName, v)) return ADefault;
  for (size_t i = 0; i < AEnums.size(); ++i)
    if (AEnums[i] == v) return static_cast<int32_t>(i);
  // Between BeginSnatch and EndSnatch a value outside the list is remembered for EnumError. A
  // later one replaces it.
  if (FSnatching) FBadEnumValue = v;
  return ADefault;
}

std::u16string TXpgXMLAttributeList::EnumError() {
  std::u16string v = std::move(FBadEnumValue);
  // A moved-from string has unspecified content, so it is cleared explicitly. The same error is
  // thereby reported once only.
  FBadEnumValue.clear();
  return v;
}

std::u16string TXpgXMLAttributeList::AsXmlText2(int32_t AIndex) const {
  return Attributes(AIndex) + u"=\"" + XmlEscapeText(Values(AIndex), true) + u"\"";
}

std::u16string TXpgXMLAttributeList::AsXmlText() const {
  std::u16string text;
  for (int32_t i = 0; i < FCount; ++i) {
    if (i > 0) text.push_back(u' ');
    text += AsXmlText2(i);
  }
  return text;
}

// Opens the span in which AsEnumDef remembers bad values; EndSnatch closes it and names the
// attributes nobody took.
void TXpgXMLAttributeList::BeginSnatch() {
  FSnatching = true;
}

void TXpgXMLAttributeList::EndSnatch(TStringList& ABadAttributes) {
  FSnatching = false;
  for (int32_t i = 0; i < FCount; ++i)
    if (FItems[static_cast<size_t>(i)].Flag == 0) ABadAttributes.Add(Attributes(i));
}

void TXpgXMLAttributeList::CollectPrefixed(std::u16string_view APrefix, TStringList& AList) {
  for (int32_t i = 0; i < FCount; ++i) {
    const std::u16string& name = Attributes(i);
    const size_t colon = name.find(u':');
    // A name without a colon has an empty head, so it is collected only for an empty APrefix.
    // APrefix need only begin the head: "xml" matches both "xml:space" and "xmlns:r".
    const std::u16string_view head =
        colon == std::u16string::npos ? std::u16string_view() : std::u16string_view(name).substr(0, colon);
    if (!head.starts_with(APrefix)) continue;
    AList.Add(name + u"=" + Values(i));
    Take(FItems[static_cast<size_t>(i)]);
  }
}

void TXpgXMLAttributeList::ClearNamespace() {
  for (int32_t i = 0; i < FCount; ++i) {
    TEntry& e = FItems[static_cast<size_t>(i)];
    if (e.Prefix.empty()) continue;
    if (!e.RawName) {
      // An entry added as text loses the prefix in its own string too, or NewEntry would bring it
      // back when it cuts the name again: "r:id" is erased up to and including the colon and
      // leaves "id". The erase shifts the bytes, so Local is set anew.
      e.OwnName.erase(0, e.OwnName.find(':', 1) + 1);
      e.Local = e.OwnName;
    }
    e.Prefix = {};
    e.NameDone = false;
  }
}

void TXpgXMLAttributeList::Add(std::u16string_view AName, std::u16string_view AValue) {
  TEntry& e = NewEntry();
  e.OwnName = Utf16ToUtf8(AName);
  SplitName(e.OwnName, e.Prefix, e.Local);
  e.Name = AName;
  e.Value = AValue;
  // Both are marked as done because there are no raw bytes to decode: RawValue is null here.
  e.NameDone = e.ValueDone = true;
}

// Copies decoded names and values, so the copy does not depend on the source's read buffer. The
// entries go behind those already here.
void TXpgXMLAttributeList::Assign(const TXpgXMLAttributeList& ASource) {
  // Without this the loop would not end: each Add raises the Count() that it runs up to.
  if (&ASource == this) return;
  for (int32_t i = 0; i < ASource.Count(); ++i) Add(ASource.Attributes(i), ASource.Values(i));
}

void TXpgXMLAttributeList::Clear() {
  FCount = 0;
}

// ===========================================================================
// TXpgReadXML

TXpgReadXML::TXpgReadXML() = default;
TXpgReadXML::~TXpgReadXML() = default;

// StartLoad does not reset this flag, so after an abort another load returns at once until Clear
// is called.
void TXpgReadXML::Clear() {
  FAborted = false;
}

int64_t TXpgReadXML::LoadFromFile(const std::filesystem::path& AFileName) {
  TFileStream stream(AFileName, fmOpenRead);
  const int64_t result = LoadFromStream(stream, false);
  if (FStopped) {  // the stream ends here: nothing can resume on it
    FStopped = false;
    FStream = nullptr;
    FBuf.reset();
  }
  return result;
}

// Puts the parser back to its initial state, provides the buffer and reads the first bytes to
// check the byte order mark. With fewer than three bytes in the stream it returns early, and the
// callers treat the input as empty.
void TXpgReadXML::StartLoad(TStream& AStream, bool AHtml) {
  FStream = &AStream;
  FHtml = AHtml;
  FAttrList.FHtml = AHtml;
  FStopped = false;
  F_Stop = false;  // a request left from an earlier load does not carry over
  FEof = false;
  FJunk = false;
  FRootSeen = false;
  FBytesRead = 0;
  FRowBase = 0;
  FLen = FPos = FTokenPos = 0;
  FDepth = 0;
  FOpenNames.clear();
  FOpenLengths.clear();
  FAliases.clear();
  FBindings.clear();
  FScopes.clear();
  FTagDeclares = false;
  FAttrList.Clear();
  FRawReader = nullptr;
  FRawDeclined = false;
  FHasText = false;
  FName = FPrefix = FLocal = {};
  FHasPrefix = false;
  // The stream's size only sizes the window; the window grows as needed.
  size_t cap = kWindow;
  const int64_t rest = AStream.Size() - AStream.Position();
  // A small stream gets a buffer of its own size: 10000 bytes left give 10016, and 100 bytes give
  // the minimum of 4096. An unknown size or a large stream gets the full window.
  if (rest > 0 && static_cast<uint64_t>(rest) < kWindow) cap = std::max(kMinWindow, static_cast<size_t>(rest) + 16);
  // A buffer left from an earlier load is used again if it is large enough and has not grown past
  // the window.
  if (!FBuf || FCap < cap || FCap > kWindow) {
    FBuf.reset(new uint8_t[cap]);
    FCap = cap;
  }
  // A stream may deliver fewer bytes than asked for, so reading goes on until the three bytes of a
  // byte order mark are there.
  while (FLen < 3) {
    const int64_t got = AStream.Read(FBuf.get() + FLen, static_cast<int64_t>(FCap - FLen));
    if (got <= 0) {
      FEof = true;
      break;
    }
    FLen += static_cast<size_t>(got);
    FBytesRead += got;
  }
  if (FLen < 3) return;
  const uint8_t* b = FBuf.get();
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
    FPos = 3;
  else if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))
    throw EXLSException("Unsupported encoding of xml: \"UTF-16\". Must be utf-8");
}

int64_t TXpgReadXML::LoadFromStream(TStream& AStream, bool ARestore) {
  // Resuming keeps buffer, depth and open names. The stream has been read further than the parser
  // got, and the bytes in between exist only in the buffer, hence the demand for the same stream.
  // Without a stopped load, ARestore has no effect and a new load starts.
  if (ARestore && FStopped) {
    if (&AStream != FStream) throw EXLSException("XML reader: a stopped load resumes only on its own stream");
    FStopped = false;
  } else {
    StartLoad(AStream, false);
    if (FLen < 3) {
      FStream = nullptr;
      FBuf.reset();
      return 0;
    }
  }
  return Run();
}

// The lenient variant: end tags are not matched, odd characters in tags are skipped, namespaces
// are not mapped, and a stop request is not acted on. It cannot be resumed.
int64_t TXpgReadXML::LoadFromStreamHtml(TStream& AStream) {
  StartLoad(AStream, true);
  if (FLen < 3) {
    FStream = nullptr;
    FBuf.reset();
    return 0;
  }
  return Run();
}

int64_t TXpgReadXML::Run() {
  // A load that does not stop drops its data (and a grown window).
  auto drop = OnScopeExit([this] {
    // This also runs when an exception leaves the loop. A stopped load keeps everything, since the
    // next call goes on from here.
    if (FStopped) return;
    // The line feeds still in the buffer are added before it is emptied, so Row() keeps a
    // meaningful answer after the load.
    if (FBuf) FRowBase += CountLineFeeds(FBuf.get(), FLen);
    if (FCap > kWindow) {
      FBuf.reset();
      FCap = 0;
    }
    FLen = FPos = FTokenPos = 0;
    FStream = nullptr;
    FHasText = false;
    FTextSpan = {};
    FName = FPrefix = FLocal = {};
    FComment = {};
    FAttrList.Clear();
  });
  for (;;) {
    if (FAborted) return FBytesRead;
    // At the depth of its element the raw reader is offered the bytes from FPos on, ahead of the
    // ordinary scan, and answers how many it used.
    if (FRawReader && FDepth == FRawDepth && !FRawDeclined) {
      bool more = false;
      const uint8_t* b = FBuf.get();
      FPos += FRawReader->ReadRaw(reinterpret_cast<const char*>(b + FPos), reinterpret_cast<const char*>(b + FLen),
                                  more);
      if (more && Refill()) continue;
      // The reader is stuck or the data is at its end, so the ordinary scan takes one token. The
      // flag keeps the reader from being offered the same bytes again; a finished token clears it.
      FRawDeclined = true;
    }
    switch (ScanToken()) {
      case scDone: FRawDeclined = false; break;
      case scStop: FStopped = true; return FBytesRead;
      // The answer of Refill is not needed: when nothing came, FEof is set and the next scan takes
      // its end-of-data paths.
      case scMore: Refill(); break;
      default:  // the end of the data
        // Elements still open are an error for XML, while HTML may end anywhere. The check for
        // junk precedes the one for a missing root, so text without any tag gets the more telling
        // message.
        if (FDepth > 0 && !FHtml) EndOfFile();
        if (FHtml) return FBytesRead;
        if (FJunk) throw EXLSException("Syntax error in XML: can not find \"<\"");
        if (!FRootSeen) EndOfFile();  // no element at all
        return FBytesRead;
    }
  }
}

// Makes room and reads more, keeping the bytes from FPos on. It may move or replace the buffer,
// which invalidates views and pointers into it, so it runs between scans and not within one.
// Answers false when no byte was added.
bool TXpgReadXML::Refill() {
  if (FEof) return false;
  // Drop what is done when the free space runs low.
  if (FPos > 0 && FCap - FLen < FCap / 2) {
    // The line feeds of the bytes about to be dropped go into FRowBase; otherwise later line
    // numbers would come out too small.
    FRowBase += CountLineFeeds(FBuf.get(), FPos);
    std::memmove(FBuf.get(), FBuf.get() + FPos, FLen - FPos);
    FLen -= FPos;
    FPos = 0;
    FTokenPos = 0;
  }
  // A token that fills most of the window makes it grow.
  if (FCap - FLen < FCap / 4) {
    // Less than a quarter free after the move means that one unfinished token fills more than
    // three quarters of the buffer. It doubles then, up to the limit checked here.
    if (FLen - FPos >= kMaxToken)
      throw EXLSException("XML error: a tag with its text is longer than " + std::to_string(kMaxToken) + " bytes");
    const size_t cap = std::max(FCap * 2, kWindow);
    std::unique_ptr<uint8_t[]> grown(new uint8_t[cap]);
    std::memcpy(grown.get(), FBuf.get(), FLen);
    FBuf = std::move(grown);
    FCap = cap;
  }
  const size_t pending = FLen - FPos;
  size_t added = 0;
  do {
    const int64_t got = FStream->Read(FBuf.get() + FLen, static_cast<int64_t>(FCap - FLen));
    if (got <= 0) {
      FEof = true;
      break;
    }
    FLen += static_cast<size_t>(got);
    FBytesRead += got;
    added += static_cast<size_t>(got);
    // A long token that comes in small pieces reads on until the new bytes
    // match the pending ones, so that rescanning it stays linear.
  } while (pending > 4096 && added < pending && FLen < FCap);
  return added > 0;
}

TXpgReadXML::TScan TXpgReadXML::ScanToken() {
  // Fetched anew for each token, as Refill may have replaced the buffer.
  const uint8_t* b = FBuf.get();
  size_t pos = FPos;
  if (pos < FLen && b[pos] != '<') {
    const void* lt = std::memchr(b + pos, '<', FLen - pos);
    const size_t stop = lt ? static_cast<size_t>(static_cast<const uint8_t*>(lt) - b) : FLen;
    // Outside the root, text other than white space is only noted here. The next tag clears the
    // note, and Run raises the error if no tag follows.
    if (FDepth == 0 && !FJunk)
      for (size_t i = pos; i < stop; ++i)
        if (!IsWs(b[i])) {
          FJunk = true;
          break;
        }
    // Skipped text is given up at once, so a long run of it between tags does not make the buffer
    // grow.
    FPos = pos = stop;
  }
  if (pos >= FLen) return FEof ? scEnd : scMore;
  FJunk = false;  // text before a tag is skipped
  FTokenPos = pos;
  // The byte after '<' decides the kind of token, so a '<' at the very end has to wait for more
  // data.
  if (pos + 1 >= FLen) {
    if (FEof) EndOfFile();
    return scMore;
  }
  switch (b[pos + 1]) {
    case '/': return ScanEndTag(pos);
    case '!': return ScanMarkup(pos);
    case '?': return ScanInstruction(pos);
    default: return ScanStartTag(pos);
  }
}

size_t TXpgReadXML::ScanAttributes(size_t APos, size_t AEnd, bool AInstruction, bool& AEmpty) {
  // AInstruction: the pseudo-attributes of a processing instruction, whose
  // end AEnd is known; anything that is no attribute there is skipped.
  const uint8_t* b = FBuf.get();
  const bool lenient = FHtml || AInstruction;
  size_t p = APos;
  // A tag cut off by the buffer's end is scanned anew from its '<'. Without this reset the
  // attributes of the first attempt would appear twice.
  FAttrList.FCount = 0;
  FTagDeclares = false;
  AEmpty = false;
  for (;;) {
    while (p < AEnd && IsWs(b[p])) ++p;
    // 0 means that the data ended inside the tag. It cannot be a real end position, because a '<'
    // and a name come before it.
    if (p >= AEnd) return AInstruction ? AEnd : 0;
    const uint8_t c = b[p];
    if (!AInstruction) {
      if (c == '>') return p + 1;
      if (c == '/') {
        // Whether a '/' closes the tag depends on the next byte, which may not have been read yet.
        if (p + 1 >= AEnd) return 0;
        if (b[p + 1] == '>') {
          AEmpty = true;
          return p + 2;
        }
        if (!FHtml) SyntaxError("invalid character '/' in a tag", p);
        ++p;
        continue;
      }
    }
    const size_t nameStart = p;
    while (p < AEnd && !IsWs(b[p]) && b[p] != '=' && b[p] != '>' && b[p] != '/' && b[p] != '"' && b[p] != '\'' &&
           b[p] != '<')
      ++p;
    if (p >= AEnd) return AInstruction ? AEnd : 0;
    if (p == nameStart) {
      if (!lenient) SyntaxError(std::string("invalid character '") + static_cast<char>(b[p]) + "' in a tag", p);
      // One byte is stepped over, so the lenient modes make progress on a stray quote or '='.
      ++p;
      continue;
    }
    const size_t nameEnd = p;
    if (!lenient && !XmlIsName(View(b + nameStart, nameEnd - nameStart)))
      SyntaxError("invalid attribute name \"" + std::string(View(b + nameStart, nameEnd - nameStart)) + "\"", p);
    while (p < AEnd && IsWs(b[p])) ++p;
    if (p >= AEnd) return AInstruction ? AEnd : 0;
    if (b[p] != '=') {
      if (!lenient)
        SyntaxError("attribute \"" + std::string(View(b + nameStart, nameEnd - nameStart)) + "\" has no value", p);
      continue;  // a name without a value is no attribute
    }
    ++p;
    while (p < AEnd && IsWs(b[p])) ++p;
    if (p >= AEnd) return AInstruction ? AEnd : 0;
    size_t valueStart, valueEnd;
    const uint8_t q = b[p];
    if (q == '"' || q == '\'') {
      // Only the same kind of quote closes the value; a '>' or the other quote inside belongs to
      // it.
      const void* close = std::memchr(b + p + 1, q, AEnd - p - 1);
      if (!close) return AInstruction ? AEnd : 0;
      valueStart = p + 1;
      valueEnd = static_cast<size_t>(static_cast<const uint8_t*>(close) - b);
      p = valueEnd + 1;
    } else {
      if (!lenient) SyntaxError("attribute value without quotes", p);
      // An unquoted value ends at white space or '>', so the '/' in a=b/c is part of it.
      valueStart = p;
      while (p < AEnd && !IsWs(b[p]) && b[p] != '>') ++p;
      if (p >= AEnd && !AInstruction) return 0;
      valueEnd = p;
    }
    TXpgXMLAttributeList::TEntry& e = FAttrList.NewEntry();
    e.RawName = reinterpret_cast<const char*>(b + nameStart);
    e.RawNameLen = static_cast<uint32_t>(nameEnd - nameStart);
    e.RawValue = reinterpret_cast<const char*>(b + valueStart);
    e.RawValueLen = static_cast<uint32_t>(valueEnd - valueStart);
    SplitName(std::string_view(e.RawName, e.RawNameLen), e.Prefix, e.Local);
    // Remembers that the tag declares namespaces, which makes ScanStartTag call DeclareNamespaces.
    // The look at the first byte spares most names the two comparisons.
    if (b[nameStart] == 'x' && (e.Prefix == kXmlns || (e.Prefix.empty() && e.Local == kXmlns))) FTagDeclares = true;
    // Here only the declarations of outer elements are known. If this tag declares some itself,
    // DeclareNamespaces cuts and maps the names again.
    if (!FAliases.empty()) MapAttributeName(e);
  }
}

// Handles a start tag together with the text behind it, so that BeginTag can already read Text().
// Depth, open names and FPos change only after tag and text are complete in the buffer; until then
// scMore leaves the '<' in place for another attempt.
TXpgReadXML::TScan TXpgReadXML::ScanStartTag(size_t AAt) {
  const uint8_t* b = FBuf.get();
  size_t p = AAt + 1;
  while (p < FLen && !IsWs(b[p]) && b[p] != '>' && b[p] != '/') ++p;
  if (p >= FLen) {
    if (FEof) EndOfFile();
    return scMore;
  }
  const size_t nameEnd = p;
  // A well-formed name holds no '<': only a name that is not, or one the
  // HTML variant does not check, needs the search.
  const bool wellFormed = !FHtml && XmlIsName(View(b + AAt + 1, nameEnd - AAt - 1));
  if (nameEnd == AAt + 1 || (!wellFormed && std::memchr(b + AAt + 1, '<', nameEnd - AAt - 1)))
    SyntaxError("invalid tag", AAt);
  if (!FHtml && !wellFormed)
    SyntaxError("invalid name \"" + std::string(View(b + AAt + 1, nameEnd - AAt - 1)) + "\"", AAt);
  bool empty = false;
  const size_t after = ScanAttributes(nameEnd, FLen, false, empty);
  if (after == 0) {
    if (FEof) EndOfFile();
    return scMore;
  }
  // The text: character data up to the next start or end tag; CDATA
  // sections, comments and processing instructions inside it belong to it.
  size_t textStart = after, textEnd = after;
  bool markup = false;
  if (!empty) {
    size_t r = after;
    for (;;) {
      const void* lt = std::memchr(b + r, '<', FLen - r);
      if (!lt) {
        // More data could lengthen the text. At the end of the stream it runs to the last byte,
        // and Run then finds the element still open.
        if (!FEof) return scMore;
        textEnd = FLen;
        break;
      }
      const size_t l = static_cast<size_t>(static_cast<const uint8_t*>(lt) - b);
      if (l + 1 >= FLen) {
        if (!FEof) return scMore;
        textEnd = l;
        break;
      }
      const uint8_t c = b[l + 1];
      if (c == '!') {
        bool partial = false;
        std::string_view close;
        size_t skip = 0;
        if (StartsWith(b, l, FLen, "<![CDATA[", partial)) {
          close = "]]>";
          skip = 9;
        } else if (!partial && StartsWith(b, l, FLen, "<!--", partial)) {
          close = "-->";
          skip = 4;
        }
        // "<![CD" or "<!-" at the buffer's end may still become a section or a comment, so the
        // decision waits for more bytes.
        if (partial && !FEof) return scMore;
        if (close.empty()) {
          textEnd = l;
          break;
        }
        const size_t end = FindSeq(b, l + skip, FLen, close);
        if (end == std::string::npos) {
          if (FEof) EndOfFile();
          return scMore;
        }
        r = end + close.size();
        // Notes that the text holds markup, which decides below where scanning goes on.
        markup = true;
        continue;
      }
      if (c == '?') {
        const size_t end = FindSeq(b, l + 2, FLen, "?>");
        if (end == std::string::npos) {
          if (FEof) EndOfFile();
          return scMore;
        }
        r = end + 2;
        markup = true;
        continue;
      }
      textEnd = l;
      break;
    }
    // HTML text loses the line breaks directly behind the tag, unless the raw mode asks for the
    // text as it stands.
    if (FHtml && !FHtmlRawMode)
      while (textStart < textEnd && (b[textStart] == '\r' || b[textStart] == '\n')) ++textStart;
  }
  if (FDepth >= kMaxDepth) SyntaxError("elements nested deeper than " + std::to_string(kMaxDepth), AAt);
  SetName(b + AAt + 1, nameEnd - AAt - 1);
  FRootSeen = true;
  // FDepth still counts the parent elements, so this element's depth is FDepth + 1. The call comes
  // before BeginTag, because declarations on a tag apply to its own name and attributes.
  if (FTagDeclares && FMapNamespaces && !FHtml) DeclareNamespaces(FDepth + 1);
  if (!empty) {
    ++FDepth;
    if (!FHtml) {
      // The open names lie end to end in one string, with their lengths beside it. They are copied
      // because Refill can move the buffer, and kept as written, so an end tag can be compared
      // byte for byte without prefix mapping.
      FOpenNames.append(FName);
      FOpenLengths.push_back(static_cast<uint32_t>(FName.size()));
    }
  }
  FTextSpan = View(b + textStart, textEnd - textStart);
  FHasText = textEnd > textStart;
  FTextDone = false;
  // With comments or instructions in the text, scanning goes on right behind the tag, so that
  // ScanToken meets and delivers them. Otherwise it jumps to the tag that ended the text.
  FPos = markup ? after : textEnd;
  FTagEmpty = empty;
  BeginTag();
  if (empty) {
    FireEndTag();
    // An empty element did not raise FDepth, so declarations it made lie one deeper and end here,
    // after EndTag has seen them.
    if (!FScopes.empty() && FScopes.back().Depth > FDepth) EndScope();
    // A stop request takes effect after an end tag. FPos is already behind the tag, so a resumed
    // load begins with the next token.
    if (F_Stop && !FHtml) {
      F_Stop = false;
      return scStop;
    }
  }
  return scDone;
}

TXpgReadXML::TScan TXpgReadXML::ScanEndTag(size_t AAt) {
  const uint8_t* b = FBuf.get();
  const void* gt = std::memchr(b + AAt + 2, '>', FLen - AAt - 2);
  if (!gt) {
    if (FEof) EndOfFile();
    return scMore;
  }
  const size_t end = static_cast<size_t>(static_cast<const uint8_t*>(gt) - b);
  // White space before the '>' is allowed: "</row >" closes "row".
  size_t nameEnd = end;
  while (nameEnd > AAt + 2 && IsWs(b[nameEnd - 1])) --nameEnd;
  const std::string_view name = View(b + AAt + 2, nameEnd - AAt - 2);
  if (name.empty()) SyntaxError("invalid end tag", AAt);
  if (!FHtml) {
    if (FDepth == 0) SyntaxError("end tag \"" + std::string(name) + "\" without a start tag", AAt);
    const uint32_t len = FOpenLengths.back();
    // The innermost open name is the tail of the string: for book, row and c it holds "bookrowc"
    // with the lengths 4, 3 and 1, and the last byte is the name to match.
    const std::string_view open = std::string_view(FOpenNames).substr(FOpenNames.size() - len);
    if (open != name)
      SyntaxError("end tag \"" + std::string(name) + "\" does not match start tag \"" + std::string(open) + "\"", AAt);
    FOpenNames.resize(FOpenNames.size() - len);
    FOpenLengths.pop_back();
  }
  // HTML may have more end tags than start tags, so the depth must not fall below 0.
  if (FDepth > 0) --FDepth;
  // The raw reader's element has been closed, so its parent's content goes to the ordinary scan.
  if (FRawReader && FDepth < FRawDepth) FRawReader = nullptr;
  SetName(b + AAt + 2, name.size());
  FAttrList.FCount = 0;
  FPos = end + 1;
  FireEndTag();
  // Ends after the handler, so that EndTag sees the same mapped name as BeginTag did.
  if (!FScopes.empty() && FScopes.back().Depth > FDepth) EndScope();
  if (F_Stop && !FHtml) {
    F_Stop = false;
    return scStop;
  }
  return scDone;
}

// Handles what starts with "<!" between elements: a comment is delivered, while a CDATA section or
// a declaration is skipped.
TXpgReadXML::TScan TXpgReadXML::ScanMarkup(size_t AAt) {
  const uint8_t* b = FBuf.get();
  bool partial = false;
  if (StartsWith(b, AAt, FLen, "<!--", partial)) {
    const size_t end = FindSeq(b, AAt + 4, FLen, "-->");
    if (end == std::string::npos) {
      if (FEof) EndOfFile();
      return scMore;
    }
    // The view lasts for the call of Comment() and is then cleared; CommentText has to be called
    // from there.
    FComment = View(b + AAt + 4, end - AAt - 4);
    FPos = end + 3;
    Comment();
    FComment = {};
    return scDone;
  }
  if (partial && !FEof) return scMore;
  if (StartsWith(b, AAt, FLen, "<![CDATA[", partial)) {
    // Character data between elements: not delivered.
    const size_t end = FindSeq(b, AAt + 9, FLen, "]]>");
    if (end == std::string::npos) {
      if (FEof) EndOfFile();
      return scMore;
    }
    FPos = end + 3;
    return scDone;
  }
  if (partial && !FEof) return scMore;
  // A DOCTYPE (or another declaration): skipped to its own '>', past quoted
  // strings, an internal subset and the comments in it. Nothing it declares
  // is used.
  size_t p = AAt + 2;
  // Inside the square brackets a '>' ends only an inner declaration. In <!DOCTYPE a [<!ENTITY b
  // "c">]> the first '>' is met with one bracket open, the second with none.
  int32_t brackets = 0;
  while (p < FLen) {
    const uint8_t c = b[p];
    if (c == '"' || c == '\'') {
      const void* close = std::memchr(b + p + 1, c, FLen - p - 1);
      // A string without its end in the buffer leads to the end below, and the declaration is
      // scanned again from its start once more data is there.
      if (!close) break;
      p = static_cast<size_t>(static_cast<const uint8_t*>(close) - b) + 1;
      continue;
    }
    if (c == '<' && brackets > 0 && StartsWith(b, p, FLen, "<!--", partial)) {
      const size_t end = FindSeq(b, p + 4, FLen, "-->");
      if (end == std::string::npos) break;
      p = end + 3;
      continue;
    }
    if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      if (brackets > 0) --brackets;
    } else if (c == '>' && brackets == 0) {
      FPos = p + 1;
      return scDone;
    }
    ++p;
  }
  if (FEof) EndOfFile();
  return scMore;
}

TXpgReadXML::TScan TXpgReadXML::ScanInstruction(size_t AAt) {
  const uint8_t* b = FBuf.get();
  const size_t end = FindSeq(b, AAt + 2, FLen, "?>");
  if (end == std::string::npos) {
    if (FEof) EndOfFile();
    return scMore;
  }
  size_t p = AAt + 2;
  while (p < end && !IsWs(b[p])) ++p;
  if (p == AAt + 2) {
    if (!FHtml) SyntaxError("invalid processing instruction", AAt);
    FPos = end + 2;
    return scDone;
  }
  bool empty;
  // The result is not needed, since the instruction ends at the "?>" already found. Its
  // pseudo-attributes, such as encoding="utf-8", are then in FAttrList for Declaration().
  ScanAttributes(p, end, true, empty);
  SetName(b + AAt + 2, p - AAt - 2);
  FHasText = false;
  FTextSpan = {};
  FPos = end + 2;
  Declaration();
  return scDone;
}

// Sets the current name and its parts. FName stays as written, for matching end tags and for a
// second call after new declarations; the mapping changes FPrefix and FHasPrefix only.
void TXpgReadXML::SetName(const uint8_t* AName, size_t ALength) {
  // The parts are cut from the local view, not from FName read back (a
  // read of the view just stored stalls the processor, once per tag).
  const std::string_view name = View(AName, ALength);
  FName = name;
  size_t c = 1;  // a leading ':' starts no prefix
  while (c < ALength && AName[c] != ':') ++c;
  if (c < ALength) {
    FPrefix = name.substr(0, c);
    FLocal = name.substr(c + 1);
    FHasPrefix = true;
  } else {
    FPrefix = {};
    FLocal = name;
    FHasPrefix = false;
  }
  if (!FAliases.empty()) MapPrefix();
  FQNameDone = false;
}

// ALimit restricts the search to the oldest entries: DeclareNamespaces passes its mark to ask what
// held outside the current tag.
const TXpgReadXML::TPrefixAlias* TXpgReadXML::FindAlias(std::string_view AWritten, size_t ALimit) const {
  // The innermost declaration wins.
  for (size_t i = ALimit; i-- > 0;)
    if (FAliases[i].Written == AWritten) return &FAliases[i];
  return nullptr;
}

void TXpgReadXML::MapPrefix() {
  const TPrefixAlias* alias = FindAlias(FPrefix, FAliases.size());
  // An identity alias says that the prefix is reported as written. It is found before an outer
  // alias for the same prefix and so switches that off.
  if (!alias || alias->Identity) return;
  FPrefix = alias->Canonical;
  // With x bound to the spreadsheet namespace "x:row" becomes "row". It works the other way too: a
  // name without prefix is looked up under "", so in a default drawingml namespace "blip" becomes
  // "a:blip".
  FHasPrefix = !alias->Canonical.empty();
}

void TXpgReadXML::MapAttributeName(TXpgXMLAttributeList::TEntry& AEntry) const {
  const auto find = [&](std::string_view AWritten) -> const TPrefixAlias* {
    const TPrefixAlias* alias = FindAlias(AWritten, FAliases.size());
    return alias && !alias->Identity ? alias : nullptr;
  };
  if (AEntry.Prefix == kXmlns) {  // xmlns:p="..." follows the prefix p
    // The declaration is renamed along with the prefix it declares: an xmlns:x whose x is reported
    // without prefix turns into a plain xmlns.
    if (const TPrefixAlias* a = find(AEntry.Local)) {
      if (a->Canonical.empty()) {
        AEntry.Prefix = {};
        AEntry.Local = kXmlns;
      } else {
        AEntry.Local = a->Canonical;
      }
    }
  } else if (AEntry.Prefix.empty()) {
    if (AEntry.Local == kXmlns)  // the default namespace's declaration
      if (const TPrefixAlias* a = find({}); a && !a->Canonical.empty()) {
        AEntry.Prefix = kXmlns;
        AEntry.Local = a->Canonical;
      }
  } else if (const TPrefixAlias* a = find(AEntry.Prefix)) {
    AEntry.Prefix = a->Canonical;
  }
}

namespace {

const TKnownNamespace* FindKnownNamespace(std::u16string_view AUri) {
  for (const auto& known : kKnownNamespaces)
    if (known.Uri == AUri) return &known;
  return nullptr;
}

}  // namespace

// APrefix is set only when the namespace is known, and may then be empty, so the answer and not
// the prefix tells whether it was found.
bool TXpgReadXML::KnownNamespacePrefix(std::u16string_view AUri, std::string_view& APrefix) {
  const TKnownNamespace* known = FindKnownNamespace(AUri);
  if (known) APrefix = known->Prefix;
  return known != nullptr;
}

// Works out how the prefixes declared on this tag are reported. It collects the declarations,
// turns those of known namespaces into aliases, ends outer aliases that would now clash, and maps
// the tag's own names again. The two marks note the stack sizes from before, to which EndScope
// returns.
void TXpgReadXML::DeclareNamespaces(int32_t ADepth) {
  const size_t aliasMark = FAliases.size(), bindMark = FBindings.size();
  for (int32_t i = 0; i < FAttrList.FCount; ++i) {
    const auto& e = FAttrList.FItems[static_cast<size_t>(i)];
    std::string_view prefix, local;
    // Cut from the raw name, because Prefix and Local may already have been changed by outer
    // aliases.
    SplitName(std::string_view(e.RawName, e.RawNameLen), prefix, local);
    if (prefix == kXmlns && !local.empty())
      prefix = local;
    else if (prefix.empty() && local == kXmlns)
      prefix = {};
    else
      continue;
    if (FBindings.size() - bindMark >= kMaxTagDeclarations || FBindings.size() >= kMaxBindings) break;
    // Values gives the decoded namespace, with a strict name already replaced by its transitional
    // twin, so both classes find the same table entry.
    FBindings.push_back({std::string(prefix), std::string(prefix), FAttrList.Values(i), ADepth});
  }
  // The namespace a written prefix stands for in scope (with this element's
  // declarations); nullptr when it is not declared.
  const auto boundTo = [&](std::string_view AWritten) -> const TBinding* {
    // Searched from the newest entry back, so a declaration on this tag hides one of an outer
    // element.
    for (size_t i = FBindings.size(); i-- > 0;)
      if (FBindings[i].Written == AWritten) return &FBindings[i];
    return nullptr;
  };
  // The prefix a written prefix is reported as under the outer declarations.
  const auto reportedOuter = [&](std::string_view AWritten) -> std::string_view {
    const TPrefixAlias* alias = FindAlias(AWritten, aliasMark);
    return alias && !alias->Identity ? alias->Canonical : AWritten;
  };
  for (size_t n = bindMark; n < FBindings.size(); ++n) {
    TBinding& bind = FBindings[n];
    const TKnownNamespace* known = FindKnownNamespace(bind.Uri);
    const std::string_view canonical = known ? known->Prefix : std::string_view();
    // A prefix that already is the usual one needs no alias, such as r for the relationships
    // namespace.
    bool alias = known && canonical != bind.Written;
    if (alias) {
      // The usual prefix must not stand for another namespace here, and a
      // prefix declared twice on one tag is left as it is.
      const TBinding* usual = boundTo(canonical);
      if (usual && usual->Uri != bind.Uri) alias = false;
      for (size_t m = bindMark; m < FBindings.size(); ++m)
        if (m != n && FBindings[m].Written == bind.Written) alias = false;
    }
    const std::string_view target = alias ? canonical : std::string_view(bind.Written);
    bind.Reported.assign(target);
    // An entry is made only where the report changes from what held outside. That includes an
    // identity entry, when an outer alias for the same prefix must stop applying here.
    if (target == reportedOuter(bind.Written) || FAliases.size() >= kMaxAliases) continue;
    if (alias)
      FAliases.push_back({bind.Written, canonical, known->Uri, false});
    else
      FAliases.push_back({bind.Written, {}, {}, true});
  }
  // An outer alias onto a prefix that this tag binds to another namespace
  // would report two namespaces under one prefix: it ends here. The prefix
  // is reported as written from here on, which the outer declaration is
  // not: a binding made here says so, so that what is written from inside
  // declares it again.
  for (size_t a = 0; a < aliasMark; ++a) {
    // A copy, not a reference: the push_back below may move FAliases while outer.Written is still
    // needed.
    const TPrefixAlias outer = FAliases[a];
    // Passes over entries that change nothing and those hidden by a newer alias for the same
    // written prefix.
    if (outer.Identity || FindAlias(outer.Written, FAliases.size()) != &FAliases[a]) continue;
    // For example, p is reported as a outside and this tag binds a to another namespace: from here
    // on p is reported as p.
    const TBinding* usual = boundTo(outer.Canonical);
    if (!usual || usual->Depth != ADepth || usual->Uri == outer.Uri) continue;
    if (FAliases.size() >= kMaxAliases || FBindings.size() >= kMaxBindings) continue;
    FAliases.push_back({outer.Written, {}, {}, true});
    if (const TBinding* declared = boundTo(outer.Written))
      FBindings.push_back({outer.Written, outer.Written, declared->Uri, ADepth});
  }
  // Recorded even when no alias exists, because the bindings must be taken back at the end of the
  // element as well.
  FScopes.push_back({ADepth, aliasMark, bindMark});
  if (FAliases.empty()) return;
  // The element's name and the attributes were mapped before this tag's declarations were known.
  // Both are cut again from the written form, since mapping an already mapped name could look up
  // the wrong prefix.
  SetName(reinterpret_cast<const uint8_t*>(FName.data()), FName.size());
  for (int32_t i = 0; i < FAttrList.FCount; ++i) {
    auto& e = FAttrList.FItems[static_cast<size_t>(i)];
    SplitName(std::string_view(e.RawName, e.RawNameLen), e.Prefix, e.Local);
    MapAttributeName(e);
    e.NameDone = false;
  }
}

// Cuts both stacks back to their size before the element's declarations, which brings the outer
// ones back into force.
void TXpgReadXML::EndScope() {
  FAliases.resize(FScopes.back().Aliases);
  FBindings.resize(FScopes.back().Bindings);
  FScopes.pop_back();
}

// Searches by the prefix as reported, not as written, and from the innermost declaration outward.
const TXpgReadXML::TBinding* TXpgReadXML::FindBinding(std::u16string_view AReported) const {
  for (size_t i = FBindings.size(); i-- > 0;) {
    const TBinding& bind = FBindings[i];
    if (bind.Reported.size() == AReported.size() &&
        std::equal(bind.Reported.begin(), bind.Reported.end(), AReported.begin(),
                   [](char c, char16_t w) { return static_cast<char16_t>(static_cast<uint8_t>(c)) == w; }))
      return &bind;
  }
  return nullptr;
}

bool TXpgReadXML::InnerDeclaration(std::u16string_view APrefix, std::u16string& AUri) const {
  const TBinding* bind = FindBinding(APrefix);
  if (!bind || bind->Depth <= 1) return false;  // the document element's: written back with it
  AUri = bind->Uri;
  return true;
}

// Answers false for a prefix without a binding and leaves both results untouched.
bool TXpgReadXML::NamespaceOf(std::u16string_view APrefix, std::u16string& AUri, bool& ADocumentElement) const {
  const TBinding* bind = FindBinding(APrefix);
  if (!bind) return false;
  AUri = bind->Uri;
  // True only if the document element declares the namespace under the very prefix that is
  // reported. A mapped prefix does not count, as that element's declaration names another one.
  ADocumentElement = bind->Depth <= 1 && bind->Written == bind->Reported;
  return true;
}

bool TXpgReadXML::ForeignAttribute(std::u16string_view AName, std::u16string_view AElementPrefix) const {
  if (!XpgMayBeForeign(AName)) return false;
  const std::u16string_view prefix = XpgPrefix(AName);
  if (prefix == AElementPrefix) return false;
  const TBinding* bind = FindBinding(prefix);
  if (!bind) return false;
  // The element's namespace may be bound to other prefixes too.
  const TBinding* own = FindBinding(AElementPrefix);
  // The namespaces are compared, not the prefixes, since two prefixes can stand for one namespace.
  // An element prefix without a binding counts as a different namespace.
  return !own || own->Uri != bind->Uri;
}

// To be called while the start tag is handled, when FDepth is the depth of the element whose
// content is meant. An empty element has no content to read, so the call does nothing there, nor
// does it in HTML.
void TXpgReadXML::SetRawContentReader(TXpgRawContentReader* AReader) {
  if (FTagEmpty || FHtml) return;
  FRawReader = AReader;
  FRawDepth = FDepth;
  // Copied, because FName points into a buffer that Refill may move while the content is read.
  FRawName.assign(FName);
  FRawDeclined = false;
}

// Applies the same split and mapping as the attribute scan to a name given as raw bytes, using the
// declarations in scope at the time of the call.
std::u16string TXpgReadXML::ReportedAttributeName(std::string_view ARawName) const {
  TXpgXMLAttributeList::TEntry entry;
  SplitName(ARawName, entry.Prefix, entry.Local);
  if (!FAliases.empty()) MapAttributeName(entry);
  std::u16string name;
  AppendName(entry.Prefix, entry.Local, name);
  return name;
}

void TXpgReadXML::FireEndTag() {
  // The text belongs to the start tag. It is dropped before EndTag runs, so Text() answers an
  // empty string there.
  FHasText = false;
  FTextSpan = {};
  FTextDone = false;
  EndTag();
}

void TXpgReadXML::Declaration() {
  // Only the XML declaration is looked at. It may leave the encoding out; if it names one, that
  // must be utf-8 in any letter case.
  if (FHasPrefix || FLocal != "xml") return;
  for (int32_t i = 0; i < FAttrList.Count(); ++i) {
    if (!FAttrList.NameIs(i, "encoding")) continue;
    const std::u16string& value = FAttrList.Values(i);
    if (AsciiLowerCase(value) != u"utf-8") throw EXLSException(u"Unsupported encoding of xml: \"" + value + u"\". Must be utf-8");
  }
}

void TXpgReadXML::SyntaxError(const std::string& AWhat, size_t AAt) const {
  // Rows are counted from 0 and lines from 1, hence the + 1.
  throw EXLSException("Syntax error in XML: " + AWhat + " (line " + std::to_string(RowAt(AAt) + 1) + ")");
}

void TXpgReadXML::EndOfFile() const {
  throw EXLSException("Unexpected end of file in XML");
}

// Lines are counted only when asked for, so scanning does not pay for them: 120 line feeds already
// dropped and 3 in the buffer before AAt give row 123. The result is capped at the int32_t
// maximum.
int32_t TXpgReadXML::RowAt(size_t AAt) const {
  int64_t row = FRowBase;
  if (FBuf) row += CountLineFeeds(FBuf.get(), std::min(AAt, FLen));
  return static_cast<int32_t>(std::min<int64_t>(row, INT32_MAX));
}

// The row of the '<' that began the current token, not of the point reached behind its text.
int32_t TXpgReadXML::Row() const {
  return RowAt(FTokenPos);
}

std::u16string TXpgReadXML::Tag() const {
  return DecodeName(FLocal);
}

// Answers the prefix as reported after mapping, not the namespace's URI.
std::u16string TXpgReadXML::Namespace() const {
  return FHasPrefix ? DecodeName(FPrefix) : std::u16string();
}

// Built on the first request after SetName and then kept, so FSkipNamespace counts as it was at
// that request.
const std::u16string& TXpgReadXML::QName() {
  if (!FQNameDone) {
    AppendName(FHasPrefix && !FSkipNamespace ? FPrefix : std::string_view(), FLocal, FQName);
    FQNameDone = true;
  }
  return FQName;
}

// The same answer as comparing with QName() for ASCII names, but without building a string; the
// size test guards the index of the ':'.
bool TXpgReadXML::QNameIs(std::string_view AName) const {
  if (!FHasPrefix || FSkipNamespace) return FLocal == AName;
  return AName.size() == FPrefix.size() + 1 + FLocal.size() && AName.starts_with(FPrefix) &&
         AName[FPrefix.size()] == ':' && AName.ends_with(FLocal);
}

// This hash and the three below drop the prefix under the same condition as QName, so hash and
// name refer to the same text.
uint32_t TXpgReadXML::QNameHashA() const {
  return XmlNameHashA(FHasPrefix && !FSkipNamespace ? FPrefix : std::string_view(), FLocal);
}
uint32_t TXpgReadXML::QNameHashB() const {
  return XmlNameHashB(FHasPrefix && !FSkipNamespace ? FPrefix : std::string_view(), FLocal);
}
uint32_t TXpgReadXML::QNameHashC() const {
  return XmlNameHashC(FHasPrefix && !FSkipNamespace ? FPrefix : std::string_view(), FLocal);
}
uint32_t TXpgReadXML::QNameHashD() const {
  return XmlNameHashD(FHasPrefix && !FSkipNamespace ? FPrefix : std::string_view(), FLocal);
}

// The pointer refers to a string shared with QNameT, so the next call of either one overwrites or
// invalidates it.
const char* TXpgReadXML::QNameP() {
  FQNameP.clear();
  if (FHasPrefix && !FSkipNamespace) {
    FQNameP = FPrefix;
    FQNameP.push_back(':');
  }
  FQNameP += FLocal;
  return FQNameP.c_str();
}

const char* TXpgReadXML::QNameT() {
  FQNameP.assign(FLocal.substr(0, 1));
  return FQNameP.c_str();
}

// Adds up separate hashes of NS and of the local name. The prefix comes from the caller, so the
// current element's own prefix plays no part.
uint32_t TXpgReadXML::NameHashA(std::u16string_view NS) const {
  return XmlNameHashA({}, Utf16ToUtf8(NS)) + XmlNameHashA({}, FLocal);
}

bool TXpgReadXML::CmpTag(std::u16string_view S) const {
  return BytesEqualText({}, FLocal, S);
}

// Compares with the name as written, before prefix mapping, and widens the value byte by byte
// without decoding references. A missing attribute and an empty value both give an empty string.
std::u16string TXpgReadXML::FindAttribute(std::u16string_view Attr) const {
  for (int32_t i = 0; i < FAttrList.Count(); ++i) {
    const std::string_view raw = FAttrList.RawName(i);
    if (raw.size() == Attr.size() && std::equal(raw.begin(), raw.end(), Attr.begin(),
                                                [](char a, char16_t b) { return static_cast<uint8_t>(a) == b; })) {
      std::u16string value;
      for (const char c : FAttrList.RawValue(i)) value.push_back(static_cast<uint8_t>(c));
      return value;
    }
  }
  return {};
}

// Decodes on the first call and keeps the result until the next tag. That first call must come
// from the handler, while FTextSpan still points into valid buffer data.
const std::u16string& TXpgReadXML::Text() {
  if (!FTextDone) {
    FText.clear();
    if (FHasText) XmlDecodeText(FTextSpan, FText);
    FTextDone = true;
  }
  return FText;
}

std::u16string TXpgReadXML::CommentText() const {
  // One unit per byte is enough room, since no UTF-8 sequence gives more units than it has bytes.
  // The string is cut to the length really written.
  std::u16string text(FComment.size(), u'\0');
  char16_t* w = text.data();
  bool underscore = false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(FComment.data());
  // The underscore flag is not used afterwards, so "_xHHHH_" stays as written in a comment.
  PutCData(p, p + FComment.size(), w, underscore);  // line ends normalised, as everywhere
  text.resize(static_cast<size_t>(w - text.data()));
  return text;
}

}  // namespace xls
