#pragma once
// The event-driven XML tokenizer under every XML part the engine reads. It
// works on the raw UTF-8 bytes in a sliding window over the stream: names
// stay bytes and are identified by numeric hashes (confirmed by comparing
// the bytes where two names could share a hash); texts and attribute values
// are decoded only when asked for.
//
// What a consumer sees:
// - BeginTag for every start tag, with the tag's name, its attributes and
//   its text (the character data up to the next start or end tag, CDATA
//   sections included, comments and processing instructions left out)
//   already available; an empty-element tag gives BeginTag and EndTag.
// - EndTag for every end tag, Comment for every comment, Declaration for
//   the XML declaration and every other processing instruction.
// - Text and attribute values decoded: the five predefined entities,
//   numeric character references (code points above U+FFFF as surrogate
//   pairs; a reference that is no code point gives '_'), line ends of text
//   as line feeds, literal tab, CR and LF in attribute values as blanks (as
//   XML prescribes), then every "_xHHHH_" escape as the code unit HHHH.
//   Other entities are removed; an '&' that does not start a reference
//   stays as it is. A DOCTYPE is skipped and defines nothing.
// - Namespace prefixes: a prefix bound to a known namespace (SpreadsheetML,
//   DrawingML, charts, relationships, package parts, document properties,
//   VML) is reported as that namespace's usual prefix, so that a part
//   written with other prefixes, or with a default namespace, reads the
//   same ("x:row" under a SpreadsheetML prefix "x" reads as "row"). A
//   declaration holds on the element that carries it and inside it, as XML
//   scopes it: an inner element may bind a known namespace, rebind a prefix
//   or undeclare the default namespace. A prefix bound to a namespace the
//   reader does not know is reported as written. Only elements that carry
//   declarations cost anything. MapNamespaces turns this off.
// - Names of the strict conformance class: an attribute value that is a
//   strict namespace URI (a declaration, the kind of a graphic's data)
//   reads as its transitional twin (StrictNames.h), so that a strict part
//   reads as its transitional twin does.
// - Errors: malformed markup, mismatched end tags, the end of the stream
//   inside an element, elements nested deeper than 10,000, an encoding other
//   than UTF-8, a single tag and text longer than 64 MiB, a stream of 3
//   bytes or more without any element; each raises EXLSException and ends
//   the load. Streams of fewer than 3 bytes give no event. Bytes before the
//   first tag are skipped; text after the last tag raises "Syntax error in
//   XML: can not find \"<\"".
//
// - Raw content: a consumer may have one element's content offered to a
//   reader of its own (SetRawContentReader) before the tokenizer looks at
//   it; what that reader takes produces no events.
//
// The current tag, its text and attributes are valid only during the event
// that reports them.

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.h"
#include "platform/StringList.h"

namespace xls {

class TXpgReadXML;

// Bytes that text and attribute decoding copy as they stand: printable
// ASCII but '&', '<' and '_'. A value made only of them needs no decoding.
inline constexpr std::array<bool, 256> kXmlPlainBytes = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[static_cast<size_t>(c)] = true;
  t['&'] = t['<'] = t['_'] = false;
  return t;
}();

// A well-formed XML name (a prefix, if any, and a local part that is a name
// too), as the tokenizer requires of tag and attribute names.
bool XmlIsName(std::string_view AName);

// A reader of one element's content straight from the file's bytes, for
// content so large and regular that the events would cost more than the
// reading (the rows of a worksheet). It takes whole child elements; a child
// it does not take, and everything else, reaches the events as usual.
class TXpgRawContentReader {
public:
  virtual ~TXpgRawContentReader() = default;
  // [ABegin, AEnd): the bytes that follow, inside the element and outside
  // any of its children. Answers how many it took: whole child elements and
  // the blanks between them. ANeedMore: it stopped in a child that does not
  // end before AEnd and would go on with more bytes; otherwise the next
  // token goes to the events (the reader is asked again after it).
  virtual size_t ReadRaw(const char* ABegin, const char* AEnd, bool& ANeedMore) = 0;
};

// The attributes of the current tag. Names and values are decoded on first
// use; the raw bytes stay available.
class TXpgXMLAttributeList {
public:
  TXpgXMLAttributeList() = default;
  TXpgXMLAttributeList(const TXpgXMLAttributeList&) = delete;
  TXpgXMLAttributeList& operator=(const TXpgXMLAttributeList&) = delete;

  int32_t Count() const { return FCount; }
  // The name (prefix as reported, ':' and local name) and the decoded value.
  const std::u16string& Attributes(int32_t AIndex) const;
  const std::u16string& Values(int32_t AIndex) const;
  const std::u16string& GetAttributes(int32_t AIndex) const { return Attributes(AIndex); }
  const std::u16string& GetValues(int32_t AIndex) const { return Values(AIndex); }
  // The name and the value between the quotes as written in the file.
  std::string_view RawName(int32_t AIndex) const;
  std::string_view RawValue(int32_t AIndex) const;
  // The entry was read from the file (not added as text), so RawValue holds
  // its value.
  bool HasRawValue(int32_t AIndex) const { return Entry(AIndex).RawValue != nullptr; }
  // True when entry AIndex's name (as reported) is exactly AName: the
  // confirmation of a hash match.
  bool NameIs(int32_t AIndex, std::string_view AName) const;
  // The four hashes over the name's bytes as reported (see XmlNameHashA..D).
  uint32_t GetHashA(int32_t AIndex) const;
  uint32_t GetHashB(int32_t AIndex) const;
  uint32_t GetHashC(int32_t AIndex) const;
  uint32_t GetHashD(int32_t AIndex) const;
  // 1 when a lookup took the entry while snatching.
  int32_t Flag(int32_t AIndex) const { return Entry(AIndex).Flag; }

  // The first entry named AName: AValue is its value without leading and
  // trailing blanks and control characters.
  bool Find(std::u16string_view AName, std::u16string& AValue);
  // The index of the first entry named AName, -1 when absent.
  int32_t Find(std::u16string_view AName);
  std::u16string AsString(std::u16string_view AName);
  std::u16string AsStringDef(std::u16string_view AName, std::u16string_view ADefault);
  // "unbounded" gives 2147483647.
  int32_t AsIntegerDef(std::u16string_view AName, int32_t ADefault);
  // "true" / "false" in any case; ADefault otherwise.
  bool AsBoolDef(std::u16string_view AName, bool ADefault);
  // The index of the value among AEnums; while snatching an unmatched value
  // is kept as the bad enum value.
  int32_t AsEnumDef(std::u16string_view AName, std::span<const std::u16string_view> AEnums, int32_t ADefault);
  int32_t AsEnumDef(std::u16string_view AName, std::initializer_list<std::u16string_view> AEnums, int32_t ADefault) {
    return AsEnumDef(AName, std::span<const std::u16string_view>(AEnums.begin(), AEnums.size()), ADefault);
  }
  // The bad enum value, emptied.
  std::u16string EnumError();

  // name="value" with the value escaped as in an attribute, so that the text
  // can be written back as it stands.
  std::u16string AsXmlText2(int32_t AIndex) const;
  // All entries in that form, separated by one blank.
  std::u16string AsXmlText() const;

  void BeginSnatch();
  // Stops snatching; ABadAttributes receives the names never taken.
  void EndSnatch(TStringList& ABadAttributes);
  // name=value of every entry whose prefix (the part before the first ':')
  // begins with APrefix; flagged as taken while snatching.
  void CollectPrefixed(std::u16string_view APrefix, TStringList& AList);
  // Drops the prefix from every entry's name.
  void ClearNamespace();

  // Appends a name/value pair given as text.
  void Add(std::u16string_view AName, std::u16string_view AValue);
  // Appends the name/value pairs of another list.
  void Assign(const TXpgXMLAttributeList& ASource);
  void Clear();

private:
  friend class TXpgReadXML;

  struct TEntry {
    // The bytes as written (buffer-backed entries), or empty.
    const char* RawName = nullptr;
    uint32_t RawNameLen = 0;
    const char* RawValue = nullptr;
    uint32_t RawValueLen = 0;
    // The name as reported: prefix (possibly a known namespace's usual
    // prefix) and local part.
    std::string_view Prefix;
    std::string_view Local;
    bool NameDone = false;
    bool ValueDone = false;
    int32_t Flag = 0;
    std::u16string Name;   // decoded name
    std::u16string Value;  // decoded value
    std::string OwnName;   // the name bytes of an entry added as text
  };

  const TEntry& Entry(int32_t AIndex) const;
  TEntry& NewEntry();
  void Take(TEntry& AEntry) {
    if (FSnatching) AEntry.Flag = 1;
  }
  int32_t IndexOf(std::u16string_view AName) const;
  static bool NameEquals(const TEntry& AEntry, std::u16string_view AName);

  mutable std::vector<TEntry> FItems;
  int32_t FCount = 0;
  bool FSnatching = false;
  bool FHtml = false;  // values of the HTML variant keep their white space
  std::u16string FBadEnumValue;
};

class TXpgReadXML {
public:
  TXpgReadXML();
  TXpgReadXML(const TXpgReadXML&) = delete;
  TXpgReadXML& operator=(const TXpgReadXML&) = delete;
  virtual ~TXpgReadXML();

  // Clears the abort flag.
  virtual void Clear();
  // Reads the stream from its position to its end and fires the events;
  // answers the bytes read so far. With ARestore true a load that a stop
  // request ended goes on where it stopped (on the same stream); without a
  // stopped load it starts afresh.
  virtual int64_t LoadFromStream(TStream& AStream, bool ARestore = false);
  // The lenient variant for HTML: attribute values may be unquoted, white
  // space may surround '=', end tags need not match, and (unless
  // HtmlRawMode) line breaks right after a start tag are not part of its
  // text. No stop and resume.
  virtual int64_t LoadFromStreamHtml(TStream& AStream);
  int64_t LoadFromFile(const std::filesystem::path& AFileName);

  // The load returns at the next token; sticky until Clear.
  void Abort() { FAborted = true; }
  bool Aborted() const { return FAborted; }

  // The current tag: local name, prefix (empty when none) and qualified
  // name (the bare local name when there is no prefix or SkipNamespace).
  std::u16string Tag() const;
  std::u16string Namespace() const;
  const std::u16string& QName();
  // The qualified name's bytes equal AName: the confirmation of a hash match.
  bool QNameIs(std::string_view AName) const;
  // The tag's name as written in the file, before any namespace mapping.
  std::string_view RawName() const { return FName; }
  uint32_t QNameHashA() const;
  uint32_t QNameHashB() const;
  uint32_t QNameHashC() const;
  uint32_t QNameHashD() const;
  // The local name's first byte is 'c' / 'v'.
  bool QNameIsC() const { return !FLocal.empty() && FLocal[0] == 'c'; }
  bool QNameIsV() const { return !FLocal.empty() && FLocal[0] == 'v'; }
  // The prefix, ':' and the local name as a zero-terminated byte string.
  const char* QNameP();
  // The local name's first byte as a one-character zero-terminated string.
  const char* QNameT();
  // The sum of NS's UTF-8 bytes and the local name's bytes.
  uint32_t NameHashA(std::u16string_view NS) const;
  // The local name equals S.
  bool CmpTag(std::u16string_view S) const;
  // The raw value (each byte widened) of the first attribute whose name as
  // written equals Attr; empty when none.
  std::u16string FindAttribute(std::u16string_view Attr) const;

  // The decoded text of the current start tag; empty without one. Has no
  // meaning during EndTag.
  const std::u16string& Text();
  bool HasText() const { return FHasText; }
  // The current text as it stands in the file, before any decoding.
  std::string_view RawText() const { return FHasText ? FTextSpan : std::string_view(); }
  // The text of the current comment.
  std::u16string CommentText() const;
  // Line feeds before the current token, from 0.
  int32_t Row() const;
  int32_t Col() const { return 0; }

  TXpgXMLAttributeList& Attributes() { return FAttrList; }

  bool PreserveSpaces() const { return FPreserveSpaces; }
  void SetPreserveSpaces(bool AValue) { FPreserveSpaces = AValue; }
  bool SkipNamespace() const { return FSkipNamespace; }
  void SetSkipNamespace(bool AValue) { FSkipNamespace = AValue; }
  bool HtmlRawMode() const { return FHtmlRawMode; }
  void SetHtmlRawMode(bool AValue) { FHtmlRawMode = AValue; }
  bool MapNamespaces() const { return FMapNamespaces; }
  void SetMapNamespaces(bool AValue) { FMapNamespaces = AValue; }
  // The stop request: set during an event, the load returns right after
  // the next end tag (at once when set during EndTag), keeping its place for
  // LoadFromStream(stream, true).
  bool Stop() const { return F_Stop; }
  void SetStop(bool AValue) { F_Stop = AValue; }

  // Called during the BeginTag event of an element: AReader is offered the
  // element's content until its end tag. Nothing for an empty element.
  void SetRawContentReader(TXpgRawContentReader* AReader);
  // The name, as written, of the element whose content is offered.
  std::string_view RawContentName() const { return FRawName; }
  // The name an attribute written as ARawName is reported under (its prefix
  // mapped as the declarations in scope bind it), decoded.
  std::u16string ReportedAttributeName(std::string_view ARawName) const;
  // The current start tag carries namespace declarations.
  bool TagDeclares() const { return FTagDeclares; }
  // The namespace of the innermost declaration in scope whose prefix is
  // reported as APrefix ("" for the default namespace), when an element
  // below the document element made it: content written elsewhere than
  // below that element needs the declaration with it.
  bool InnerDeclaration(std::u16string_view APrefix, std::u16string& AUri) const;
  // The namespace the innermost declaration in scope binds to the prefix
  // reported as APrefix; false when none does. ADocumentElement: the
  // document element made it under that very prefix (so it is written back
  // with the document element).
  bool NamespaceOf(std::u16string_view APrefix, std::u16string& AUri, bool& ADocumentElement) const;
  // An attribute reported as AName belongs to another namespace than an
  // element whose prefix is reported as AElementPrefix: it is prefixed
  // (XpgMayBeForeign) with a prefix declared in scope and bound to another
  // namespace than the element's.
  bool ForeignAttribute(std::u16string_view AName, std::u16string_view AElementPrefix) const;
  // The usual prefix of a known namespace; false for another namespace.
  static bool KnownNamespacePrefix(std::u16string_view AUri, std::string_view& APrefix);

  // Deepest element nesting accepted.
  static constexpr int32_t kMaxDepth = 10000;
  // Longest single token (a tag with its text) accepted.
  static constexpr size_t kMaxToken = size_t(64) << 20;

protected:
  // The events. The base Declaration refuses an XML declaration whose
  // encoding is not UTF-8.
  virtual void Declaration();
  virtual void BeginTag() {}
  virtual void EndTag() {}
  virtual void Comment() {}

private:
  enum TScan : uint8_t { scDone, scMore, scStop, scEnd };
  struct TPrefixAlias {
    std::string Written;         // the prefix in the file ("" for the default namespace)
    std::string_view Canonical;  // the prefix reported ("" for none)
    std::u16string_view Uri;     // the known namespace; empty for an identity
    bool Identity = false;       // reported as written (hides an outer alias)
  };
  // A namespace declaration in scope.
  struct TBinding {
    std::string Written;
    std::string Reported;
    std::u16string Uri;
    int32_t Depth = 0;
  };
  // The declarations of one element: undone when it ends.
  struct TScope {
    int32_t Depth;
    size_t Aliases;
    size_t Bindings;
  };

  int64_t Run();
  void StartLoad(TStream& AStream, bool AHtml);
  bool Refill();
  TScan ScanToken();
  TScan ScanStartTag(size_t AAt);
  TScan ScanEndTag(size_t AAt);
  TScan ScanMarkup(size_t AAt);
  TScan ScanInstruction(size_t AAt);
  // Scans the attributes from APos up to '>' or "/>"; answers the position
  // after the tag, 0 when more bytes are needed.
  size_t ScanAttributes(size_t APos, size_t AEnd, bool AInstruction, bool& AEmpty);
  void SetName(const uint8_t* AName, size_t ALength);
  void MapPrefix();
  void MapAttributeName(TXpgXMLAttributeList::TEntry& AEntry) const;
  const TPrefixAlias* FindAlias(std::string_view AWritten, size_t ALimit) const;
  void DeclareNamespaces(int32_t ADepth);
  void EndScope();
  const TBinding* FindBinding(std::u16string_view AReported) const;
  void FireEndTag();
  [[noreturn]] void SyntaxError(const std::string& AWhat, size_t AAt) const;
  [[noreturn]] void EndOfFile() const;
  int32_t RowAt(size_t AAt) const;

  // The window over the stream: bytes [0, FLen) of FBuf, tokens from FPos.
  std::unique_ptr<uint8_t[]> FBuf;
  size_t FCap = 0;
  size_t FLen = 0;
  size_t FPos = 0;
  size_t FTokenPos = 0;  // the current token, for Row and messages
  TStream* FStream = nullptr;
  bool FEof = false;
  int64_t FBytesRead = 0;
  int64_t FRowBase = 0;  // line feeds in the bytes already dropped

  bool FAborted = false;
  bool FHtml = false;
  bool FStopped = false;
  bool FJunk = false;  // text outside any tag since the last tag
  bool FRootSeen = false;

  // The current tag.
  std::string_view FName;    // as written
  std::string_view FPrefix;  // as reported (mapped)
  std::string_view FLocal;
  bool FHasPrefix = false;
  std::string_view FTextSpan;
  bool FHasText = false;
  bool FTextDone = false;
  std::u16string FText;
  bool FQNameDone = false;
  std::u16string FQName;
  std::string FQNameP;
  std::string_view FComment;

  TXpgXMLAttributeList FAttrList;

  // The open elements (their names as written), for matching end tags.
  std::string FOpenNames;
  std::vector<uint32_t> FOpenLengths;
  int32_t FDepth = 0;

  std::vector<TPrefixAlias> FAliases;
  std::vector<TBinding> FBindings;
  std::vector<TScope> FScopes;
  bool FTagDeclares = false;  // the current start tag declares namespaces

  bool FTagEmpty = false;  // the current start tag is an empty-element tag
  TXpgRawContentReader* FRawReader = nullptr;
  int32_t FRawDepth = 0;
  std::string FRawName;
  bool FRawDeclined = false;  // the next token goes to the events

  bool FPreserveSpaces = false;
  bool FSkipNamespace = false;
  bool FHtmlRawMode = false;
  bool FMapNamespaces = true;
  bool F_Stop = false;
};

}  // namespace xls
