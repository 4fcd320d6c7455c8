/*
 * Implements a ZIP package as a tree of items, in which a relationship becomes a child of the item
 * that holds it. OpenRead fills the tree by parsing relationships parts depth first from the root;
 * on the writing side ItemCreate grows it, and Close turns it back into relationships parts. An
 * item stores its target as the relationship wrote it, and AbsoluteTarget resolves that against
 * the items above it to get the name looked up or written in the archive. The content type table
 * runs alongside, filled from the package or by ItemCreate and consulted by part name. Archive,
 * tree and table are shared through the container, whose state has to be opcsWrite before an
 * item's bytes can be written.
 */
#include "workbook/core/OPCPackage.h"

#include <unordered_set>

#include "gen/workbook/core/XpgContentTypes.h"
#include "gen/workbook/core/XpgOPCRelationships.h"
#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/StrictNames.h"

namespace xls {

namespace {

constexpr std::u16string_view kContentTypesName = u"[Content_Types].xml";

// One trailing and one leading "/" removed.
std::u16string_view StripSlashes(std::u16string_view S) {
  // Both tests check for empty again, because "/" is already used up by the first one. One slash
  // goes from each end at most: "//a/" gives "/a".
  if (!S.empty() && S.back() == u'/') S.remove_suffix(1);
  if (!S.empty() && S.front() == u'/') S.remove_prefix(1);
  return S;
}

// The extension of a part name: the text after the last "." of its last
// segment, empty when it has none.
std::u16string_view ExtensionOf(std::u16string_view AName) {
  const size_t slash = AName.rfind(u'/');
  const size_t dot = AName.rfind(u'.');
  // A dot in a folder name is no extension: "/a.b/part" has its last dot before its last slash and
  // gives an empty view. A name ending in "." also gives an empty view, from the substr below.
  if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) return {};
  return AName.substr(dot + 1);
}

// The built-in defaults of each mode, in order.
struct TBuiltIn {
  std::u16string_view Extension;
  std::u16string_view ContentType;
};
// Clear passes these to AddDefault in this order, and WriteContentTypes keeps it. Being in the
// list first, they also win over a default that a package declares for the same extension.
constexpr TBuiltIn kXLSXDefaults[] = {
    {u"bin", u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"},
    {u"rels", u"application/vnd.openxmlformats-package.relationships+xml"},
    {u"xml", u"application/xml"},
    {u"vml", u"application/vnd.openxmlformats-officedocument.vmlDrawing"},
    {u"jpeg", u"image/jpeg"},
    {u"png", u"image/png"},
    {u"gif", u"image/gif"},
    {u"wmf", u"image/x-wmf"},
    {u"emf", u"image/x-emf"},
};
constexpr TBuiltIn kPackageDefaults[] = {
    {u"rels", u"application/vnd.openxmlformats-package.relationships+xml"},
    {u"xml", u"application/xml"},
    {u"jpeg", u"image/jpeg"},
    {u"png", u"image/png"},
    {u"gif", u"image/gif"},
    {u"bmp", u"image/bmp"},
    {u"wmf", u"image/x-wmf"},
    {u"emf", u"image/x-emf"},
};

}  // namespace

// ---------------------------------------------------------------------------
// TOPCItem

TOPCItem::TOPCItem(TOPCContainer* AOwner, TOPCItem* AParent)
    : FOwner(AOwner), FParent(AParent), FIndex(AParent ? AParent->Count() : -1) {}

TOPCItem::~TOPCItem() = default;

std::u16string TOPCItem::Target() const {
  return FPath.empty() ? FName : FPath + u"/" + FName;
}

// "worksheets/sheet1.xml" becomes Path "worksheets" and Name "sheet1.xml"; "styles.xml" leaves
// Path empty. The mode is consulted here and not later, so changing it afterwards does not split
// or rejoin a target already set.
void TOPCItem::SetTarget(std::u16string_view AValue) {
  if (FTargetMode == otmExternal) {
    FPath.clear();
    FName.assign(AValue);
    return;
  }
  const size_t at = AValue.rfind(u'/');
  if (at == std::u16string_view::npos) {
    FPath.clear();
    FName.assign(AValue);
  } else {
    FPath.assign(AValue.substr(0, at));
    FName.assign(AValue.substr(at + 1));
  }
}

// The id lives in the parent's child list, not in the item, so the lookup goes through FIndex.
// That index holds because children are appended by Adopt and removed together by Clear; taking
// out or reordering single children would make items answer with their neighbours' ids.
std::u16string TOPCItem::Id() const {
  if (!FParent || FIndex < 0 || FIndex >= FParent->Count()) return {};
  return FParent->FChilds[static_cast<size_t>(FIndex)].first;
}

TOPCItem* TOPCItem::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FChilds[static_cast<size_t>(AIndex)].second.get();
}

// FIds maps to a position in FChilds, so the two must change together. Where ids repeat, or differ
// in ASCII case alone, the child adopted first is the one found.
TOPCItem* TOPCItem::Find(std::u16string_view AId) const {
  const auto it = FIds.find(AsciiLowerCase(AId));
  return it == FIds.end() ? nullptr : FChilds[static_cast<size_t>(it->second)].second.get();
}

std::u16string TOPCItem::FindTarget(std::u16string_view AId) const {
  const TOPCItem* item = Find(AId);
  return item ? item->Target() : std::u16string();
}

bool TOPCItem::FindByType(std::u16string_view ATypeName, TOPCItemList& AList, bool AClearList) const {
  if (AClearList) AList.Clear();
  for (const auto& child : FChilds)
    if (child.second->FType == ATypeName) AList.Add(child.second.get());
  return AList.Count() > 0;
}

// The scan goes on after a match, since a second child of the type has to be noticed and raised
// instead of being passed over.
TOPCItem* TOPCItem::FindByType(std::u16string_view ATypeName) const {
  TOPCItem* found = nullptr;
  for (const auto& child : FChilds) {
    if (child.second->FType != ATypeName) continue;
    if (found) throw EXLSException(u"OPC: only one item of type " + std::u16string(ATypeName) + u" excpected");
    found = child.second.get();
  }
  return found;
}

TOPCItem* TOPCItem::FindByTarget(std::u16string_view ATarget) const {
  for (const auto& child : FChilds)
    if (child.second->Target() == ATarget) return child.second.get();
  return nullptr;
}

// With children rId1 and rId3 the count is 2, so rId3 is tried first, found taken, and rId4 is
// returned. Find ignores case, so an existing "RID3" blocks the number too. The search ends
// because the children are finite in number.
std::u16string TOPCItem::NextId() const {
  // "rId" and the child count plus one, or the next number that is free
  // (ids read from a package need not be numbered that way).
  for (int64_t n = Count() + 1;; ++n) {
    std::u16string id = u"rId" + IntToText(n);
    if (!Find(id)) return id;
  }
}

// Takes ownership of the child and gives it its place. Count() is read before the append, when it
// equals the position the child is about to get. emplace leaves an existing id entry alone, so a
// child with a repeated id is still held and reachable by index, type or target, but not through
// Find.
TOPCItem* TOPCItem::Adopt(std::unique_ptr<TOPCItem> AChild, std::u16string AId) {
  AChild->FIndex = Count();
  FIds.emplace(AsciiLowerCase(AId), Count());
  FChilds.emplace_back(std::move(AId), std::move(AChild));
  return FChilds.back().second.get();
}

TOPCItem* TOPCItem::AddNew(std::u16string_view AType, std::u16string_view ATarget, std::u16string_view AId) {
  // A part is created once per source; a relationship kept under its own id
  // is its own item, though, since the source part refers to it by that id.
  if (AId.empty()) {
    if (TOPCItem* existing = FindByTarget(ATarget)) return existing;
  } else if (TOPCItem* existing = Find(AId)) {
    if (existing->Target() == ATarget && existing->FTargetMode == otmInternal) return existing;
    throw EXLSException(u"OPC: relationship id " + std::u16string(AId) + u" is used twice");
  }
  auto child = std::make_unique<TOPCItem>(FOwner, this);
  child->FType.assign(AType);
  child->SetTarget(ATarget);
  child->FState = opcsWrite;
  // NextId runs while the new child is still outside FChilds, so the first child of an empty item
  // becomes rId1.
  return Adopt(std::move(child), AId.empty() ? NextId() : std::u16string(AId));
}

TOPCItem* TOPCItem::AddNewExternal(std::u16string_view AType, std::u16string_view ATarget,
                                   std::u16string_view AId) {
  if (!AId.empty() && Find(AId))
    throw EXLSException(u"OPC: relationship id " + std::u16string(AId) + u" is used twice");
  auto child = std::make_unique<TOPCItem>(FOwner, this);
  child->FType.assign(AType);
  // Has to come before SetTarget, which reads the mode: still internal, the address would be cut
  // at its last "/" into Path and Name.
  child->FTargetMode = otmExternal;
  child->SetTarget(ATarget);
  child->FState = opcsWrite;
  return Adopt(std::move(child), AId.empty() ? NextId() : std::u16string(AId));
}

// Walks with its own stack instead of recursion, so a deep tree costs heap and not call stack. The
// visiting order does not matter, as setting a flag is the whole work.
void TOPCItem::CheckoutAll() {
  std::vector<TOPCItem*> pending{this};
  while (!pending.empty()) {
    TOPCItem* item = pending.back();
    pending.pop_back();
    item->FCheckedOut = true;
    for (const auto& child : item->FChilds) pending.push_back(child.second.get());
  }
}

// Destroys the whole subtree, so pointers to items below this one, including those in a
// TOPCItemList, are dangling afterwards. The item's own name, type, target and state stay, which
// lets the container reuse its root.
void TOPCItem::Clear() {
  FData.reset();
  FChilds.clear();
  FIds.clear();
}

// Builds the name from the file name outwards, putting the folders of the parents in front. For
// "../drawings/drawing1.xml" below "worksheets/sheet1.xml" below "xl/workbook.xml" the walk gives
// "xl/worksheets/../drawings/drawing1.xml", and the folding loop makes it
// "xl/drawings/drawing1.xml". Nothing is cached, so a changed target or parent shows at the next
// call.
std::u16string TOPCItem::AbsoluteTarget() const {
  std::u16string s;
  if (!FPath.empty() && FPath.front() == u'/') {
    // A target that starts at the package root needs no parents: "/xl/styles.xml" has Path "/xl"
    // and gives "xl/styles.xml".
    s = FPath.substr(1) + u"/" + FName;
  } else {
    s.assign(StripSlashes(FName));
    // The root has no name and so ends the walk.
    for (const TOPCItem* node = this; node && !node->FName.empty(); node = node->FParent) {
      if (!node->FPath.empty()) s = std::u16string(StripSlashes(node->FPath)) + u"/" + s;
      // A parent whose own path starts at the package root already fixes the folder; going further
      // up would put foreign folders in front of it.
      if (!node->FPath.empty() && node->FPath.front() == u'/') break;
    }
  }
  // Each "../" takes away the folder in front of it; one at the very start
  // (above the package root) ends the resolution.
  for (;;) {
    const size_t at = s.find(u"../");
    if (at == std::u16string::npos || at == 0) break;
    // For "xl/worksheets/../drawings/d.xml" at is 14, head is first "xl/worksheets" and then "xl",
    // and the rest from at + 2 starts with the "/" that joins them. A pass shortens the text by at
    // least three characters, so the loop ends.
    std::u16string head = s.substr(0, at - 1);
    const size_t slash = head.rfind(u'/');
    head = slash != std::u16string::npos && slash >= 1 ? head.substr(0, slash) : std::u16string();
    s = head + s.substr(at + 2);
  }
  // When the folder taken away was the first one, the joining "/" is left in front: "xl/../a.xml"
  // becomes "/a.xml" and then "a.xml".
  if (!s.empty() && s.front() == u'/') s.erase(0, 1);
  return s;
}

std::u16string TOPCItem::AbsolutePath() const {
  const std::u16string target = AbsoluteTarget();
  const size_t at = target.rfind(u'/');
  return at == std::u16string::npos ? std::u16string() : target.substr(0, at);
}

std::u16string TOPCItem::RelationshipsName() const {
  // The root has neither path nor name, so this gives "/_rels/.rels", which loses its first "/"
  // below. The fixed middle part keeps the text from being empty, as front() requires.
  std::u16string name = AbsolutePath() + u"/_rels/" + FName + u".rels";
  if (name.front() == u'/') name.erase(0, 1);
  return name;
}

// ---------------------------------------------------------------------------
// TOPCItemList

TOPCItem* TOPCItemList::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

// ---------------------------------------------------------------------------
// TOPC_ContentTypes

TOPC_ContentTypes::TOPC_ContentTypes() {
  Clear();
}

// Drops the overrides and the noted package defaults along with the old built-ins, so the mode has
// to be set before entries are added.
void TOPC_ContentTypes::SetXLSXMode(bool AValue) {
  FXLSXMode = AValue;
  Clear();
}

TOPC_ContentType* TOPC_ContentTypes::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

void TOPC_ContentTypes::AddDefault(std::u16string_view AExtension, std::u16string_view AContentType) {
  if (FindDefault(AExtension) >= 0) return;
  FItems.push_back(
      std::make_unique<TOPC_ContentTypeDefault>(std::u16string(AExtension), std::u16string(AContentType)));
}

// For a part name entered twice the first content type stays and the later one is ignored. Both
// maps store the position the entry is about to get, so they must be filled before the append, and
// name can be moved only in the last step.
void TOPC_ContentTypes::AddOverride(std::u16string_view APartName, std::u16string_view AContentType) {
  std::u16string name(APartName);
  if (name.empty() || name.front() != u'/') name.insert(name.begin(), u'/');
  if (FindOverride(name) >= 0) return;
  FOverrides.emplace(name, Count());
  FOverridesFolded.emplace(AsciiLowerCase(name), Count());
  FItems.push_back(std::make_unique<TOPC_ContentTypeOverride>(std::move(name), std::u16string(AContentType)));
}

int32_t TOPC_ContentTypes::FindDefault(std::u16string_view AExtension) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->IsDefault() && static_cast<TOPC_ContentTypeDefault&>(*FItems[i]).Extension() == AExtension)
      return static_cast<int32_t>(i);
  return -1;
}

// Expects the leading "/" that AddOverride stores; the name is not completed here.
int32_t TOPC_ContentTypes::FindOverride(std::u16string_view APartName) const {
  const auto at = FOverrides.find(std::u16string(APartName));
  return at == FOverrides.end() ? -1 : at->second;
}

// The override maps hold positions in FItems and must be emptied with it. The built-ins go in
// last, because AddDefault would skip an extension still present.
void TOPC_ContentTypes::Clear() {
  FItems.clear();
  FOverrides.clear();
  FOverridesFolded.clear();
  FPackageDefaults.clear();
  if (FXLSXMode)
    for (const auto& d : kXLSXDefaults) AddDefault(d.Extension, d.ContentType);
  else
    for (const auto& d : kPackageDefaults) AddDefault(d.Extension, d.ContentType);
}

void TOPC_ContentTypes::NotePackageDefault(std::u16string_view AExtension, std::u16string_view AContentType) {
  FPackageDefaults.emplace_back(std::u16string(AExtension), std::u16string(AContentType));
}

// An empty answer means that no own content type has to be kept: nothing is known, or the list's
// default says the same. If the package declares "png" as "image/png", the built-in matches and
// the answer is empty; if it declares "bin" differently from the XLSX built-in, the declared type
// is returned.
std::u16string TOPC_ContentTypes::ReadContentTypeOf(std::u16string_view APartName) const {
  std::u16string name(APartName);
  if (name.empty() || name.front() != u'/') name.insert(name.begin(), u'/');
  // The exact name goes first, so when two overrides differ in case alone, a part gets the one
  // written like it; the folded map is the fallback.
  int32_t at = FindOverride(name);
  if (at < 0) {
    const auto folded = FOverridesFolded.find(AsciiLowerCase(name));
    if (folded != FOverridesFolded.end()) at = folded->second;
  }
  if (at >= 0) return GetItems(at)->ContentType();
  const std::u16string_view extension = ExtensionOf(name);
  const std::u16string* declared = nullptr;
  for (const auto& d : FPackageDefaults)
    if (AsciiSameText(d.first, extension)) {
      declared = &d.second;
      break;
    }
  if (!declared) return {};
  for (const auto& item : FItems)
    if (item->IsDefault() && AsciiSameText(static_cast<TOPC_ContentTypeDefault&>(*item).Extension(), extension))
      return item->ContentType() == *declared ? std::u16string() : *declared;
  return *declared;
}

// ReadContentTypeOf is also empty when the package's default equals the one in the list, so the
// second search is what gives such parts their type.
std::u16string TOPC_ContentTypes::ContentTypeOf(std::u16string_view APartName) const {
  std::u16string type = ReadContentTypeOf(APartName);
  if (!type.empty()) return type;
  const std::u16string_view extension = ExtensionOf(APartName);
  for (const auto& item : FItems)
    if (item->IsDefault() && AsciiSameText(static_cast<TOPC_ContentTypeDefault&>(*item).Extension(), extension))
      return item->ContentType();
  return {};
}

// ---------------------------------------------------------------------------
// TOPCContainer

TOPCContainer::TOPCContainer()
    : FRoot(std::make_unique<TOPCItem>(this, nullptr)), FContentTypes(std::make_unique<TOPC_ContentTypes>()) {
  // IsRoot compares against this text. Clear on an item leaves the type alone, so the root remains
  // recognisable from one package to the next.
  FRoot->FType = u"__ROOT__";
}

TOPCContainer::~TOPCContainer() = default;

// Empties the root but keeps the object, so a pointer from Root() stays valid while pointers to
// items below it do not. State and archive are left as they are.
void TOPCContainer::Clear() {
  FRoot->Clear();
  FContentTypes->Clear();
  FLeftOutRelationships.clear();
}

void TOPCContainer::OpenRead(TStream& AStream, bool AUseAlternateZip) {
  // Checked before anything changes, so a refused second call leaves the open package and its tree
  // intact.
  if (FState != opcsClosed) throw EXLSException("OPC is allready open");
  if (AUseAlternateZip)
    FZIP = std::make_unique<TXLSZipArchiveIntfPlatform>();
  else
    FZIP = std::make_unique<TXLSZipArchiveIntfXLS>();
  Clear();
  FState = opcsRead;
  // A package that fails to open leaves the container closed, so that the
  // next one can be read.
  const auto close = OnScopeFailure([this] { FState = opcsClosed; });
  // The order matters: the archive has to be loaded before the three steps that look into it, and
  // duplicate names are refused before a part is read by name. If one of the steps throws, the
  // scope guard resets the state, while the tree may be left partly filled until the next Clear.
  FZIP->LoadFromStream(AStream);
  CheckPartNames();
  LoadContentTypes();
  LoadRelationships();
}

void TOPCContainer::OpenWrite(TStream& AStream, bool AUseAlternateZip) {
  if (AUseAlternateZip)
    FZIP = std::make_unique<TXLSZipArchiveIntfPlatform>();
  else
    FZIP = std::make_unique<TXLSZipArchiveIntfXLS>();
  FState = opcsWrite;
  FZIP->SaveToStream(AStream);
  // The level is handed to the archive here and not in SetDeflateLevel, so a level set while a
  // package is being written waits for the next OpenWrite.
  FZIP->SetDeflateLevel(FDeflateLevel);
}

void TOPCContainer::SetDeflateLevel(int32_t AValue) {
  // Raises before the assignment, so a value out of range leaves the old level in force.
  CheckDeflateLevel(AValue);
  FDeflateLevel = AValue;
}

void TOPCContainer::Close() {
  // Set up before the writing starts, so the state returns to closed even when one of the writes
  // throws.
  const auto close = OnScopeExit([this] { FState = opcsClosed; });
  if (FState == opcsWrite) {
    WriteContentTypes();
    WriteRelationships();
    // Must come last: it finishes the archive, and the parts written just above have to be in it.
    // A container opened for reading skips this block and just changes its state.
    FZIP->Close();
  }
}

void TOPCContainer::CheckPartNames() {
  // Part names are compared ignoring case, so two members whose names differ
  // only in case are one part twice; which of them a reader got would be
  // chance, and one of them would be lost on saving.
  auto* archive = dynamic_cast<TXLSZipArchiveIntfXLS*>(FZIP.get());
  if (!archive) return;
  std::unordered_set<std::u16string> names;
  TXLSZipArchive& zip = archive->Zip();
  for (int32_t i = 0; i < zip.Count(); ++i) {
    const TXLSZipFile& entry = zip[i];
    if (entry.IsFolder()) continue;
    const std::u16string name = entry.Name();
    // insert answers false in second when the lower-cased name is already there; the message shows
    // the later of the two names as the archive spells it.
    if (!names.insert(AsciiLowerCase(name)).second)
      throw EXLSException(u"OPC: the package holds the part \"" + name + u"\" twice");
  }
}

void TOPCContainer::LoadContentTypes() {
  // Raises when the archive has no such member, which makes OpenRead fail before a relationship is
  // read.
  std::unique_ptr<TStream> stream = FZIP->OpenStream(std::u16string(kContentTypesName));
  TXPGDocContentType doc;
  doc.LoadFromStream(*stream);
  contenttypes::TCT_Types* types = doc.Types();
  for (int32_t i = 0; i < types->DefaultXpgList()->Count(); ++i) {
    const contenttypes::TCT_Default* d = types->DefaultXpgList()->Items(i);
    FContentTypes->AddDefault(d->Extension(), d->ContentType());
    FContentTypes->NotePackageDefault(d->Extension(), d->ContentType());
  }
  for (int32_t i = 0; i < types->OverrideXpgList()->Count(); ++i) {
    const contenttypes::TCT_Override* o = types->OverrideXpgList()->Items(i);
    FContentTypes->AddOverride(o->PartName(), o->ContentType());
  }
}

// Walks the package depth first with an explicit stack. relationshipsOf parses a relationships
// part once and remembers it; enter turns the list into children of an item and puts that item on
// the path; the loop then visits its internal children one after another. A part reached twice is
// parsed once but gets its own items under both parents.
void TOPCContainer::LoadRelationships() {
  struct TRelationship {
    std::u16string Id, Type, Target, Text;
    int64_t Mode;
  };
  // A part reached through several relationships has its relationships part
  // read once.
  std::unordered_map<std::u16string, std::vector<TRelationship>> parsed;
  const auto relationshipsOf = [&](const std::u16string& AName) -> const std::vector<TRelationship>* {
    const std::u16string key = AsciiLowerCase(AName);
    if (auto it = parsed.find(key); it != parsed.end()) return &it->second;
    // The entry is made before the archive is asked, so a part without relationships is remembered
    // as an empty list too. References into an unordered_map survive later insertions, which is
    // why a pointer to the list can be returned.
    std::vector<TRelationship>& list = parsed[key];
    if (FZIP->Find(AName) < 0) return &list;
    std::unique_ptr<TStream> stream = FZIP->OpenStream(AName);
    TXPGDocOPC doc;
    doc.LoadFromStream(*stream);
    opcrels::TCT_RelationshipXpgList* items = doc.Relationships()->RelationshipXpgList();
    for (int32_t i = 0; i < items->Count(); ++i) {
      const opcrels::TCT_Relationship* r = items->Items(i);
      // A relationship that no one can name or that leads nowhere is a
      // damaged entry: the others of the part still hold.
      if (r->Id().empty() || r->Target().empty()) {
        // Because the parsed list is remembered, a damaged entry is reported once, however many
        // paths lead to its part.
        FLeftOutRelationships.push_back(AName);
        continue;
      }
      // The readers look for the transitional relationship types only.
      std::u16string type = StrictNameTwin(r->Type_());
      if (type.empty()) type = r->Type_();
      list.push_back({r->Id(), std::move(type), r->Target(), r->Content(), r->TargetMode()});
    }
    return &list;
  };

  // One level of the walk. Next is the child to visit when control comes back to this level, and
  // the frames together form the chain from the root to the current item.
  struct TFrame {
    TOPCItem* Item;
    std::u16string Target;  // its absolute target, lower-cased
    int32_t Next;
  };
  int64_t items = 0;
  std::vector<TFrame> path;
  const auto enter = [&](TOPCItem* AItem, std::u16string ATarget) {
    // The root is entered at size 0, so a path holds up to 100 frames and the next one raises. A
    // part without relationships is entered as well and counts as a level.
    if (static_cast<int32_t>(path.size()) >= kMaxDepth)
      throw EXLSException("OPC: relationships nested deeper than " + std::to_string(kMaxDepth) + " levels");
    for (const TRelationship& r : *relationshipsOf(AItem->RelationshipsName())) {
      // The depth bound alone would not limit the tree, as shared parts are expanded once per
      // path. Twenty levels with two relationships each to the same next part make 2^20 = 1048576
      // items on the last level, far over 200000.
      if (++items > kMaxItems)
        throw EXLSException("OPC: more than " + std::to_string(kMaxItems) + " relationships in the package");
      auto child = std::make_unique<TOPCItem>(this, AItem);
      // A mode that is neither of the two leaves the item's initial otmInternal. The mode has to
      // be settled before SetTarget, which splits by it.
      if (r.Mode == opcrels::sttmExternal)
        child->FTargetMode = otmExternal;
      else if (r.Mode == opcrels::sttmInternal)
        child->FTargetMode = otmInternal;
      child->FType = r.Type;
      child->SetTarget(r.Target);
      child->FText = r.Text;
      AItem->Adopt(std::move(child), r.Id);
    }
    path.push_back({AItem, std::move(ATarget), 0});
  };
  enter(FRoot.get(), std::u16string());
  while (!path.empty()) {
    TFrame& top = path.back();
    if (top.Next >= top.Item->Count()) {
      path.pop_back();
      continue;
    }
    // Next moves on before the descent, so the level resumes with the following sibling once the
    // child's frame is popped.
    TOPCItem* child = top.Item->GetItems(top.Next++);
    // An external target has no part in the archive to follow, and a target ending in "/" names no
    // part.
    if (child->FTargetMode == otmExternal || child->FName.empty()) continue;
    std::u16string target = AsciiLowerCase(child->AbsoluteTarget());
    bool cycle = false;
    // Compares with the ancestors, not with parts seen elsewhere, so sharing is allowed. In sheet,
    // drawing, the same sheet again, the second sheet stays in the tree but gets no children.
    for (const TFrame& f : path)
      if (f.Target == target) cycle = true;
    if (!cycle) enter(child, std::move(target));  // may reallocate path: top is not used again
  }
}

void TOPCContainer::WriteContentTypes() {
  TXPGDocContentType doc;
  doc.Root()->RootAttributes()->AddNameValue(u"xmlns", kOPCContentTypesNamespace);
  contenttypes::TCT_Types* types = doc.Types();
  for (int32_t i = 0; i < FContentTypes->Count(); ++i) {
    const TOPC_ContentType* entry = FContentTypes->GetItems(i);
    // Defaults and overrides may be mixed in the list; they go into two separate lists here, with
    // the order inside each kept. IsDefault is what makes the casts valid.
    if (entry->IsDefault()) {
      contenttypes::TCT_Default* d = types->DefaultXpgList()->Add();
      d->SetExtension(static_cast<const TOPC_ContentTypeDefault*>(entry)->Extension());
      d->SetContentType(entry->ContentType());
    } else {
      contenttypes::TCT_Override* o = types->OverrideXpgList()->Add();
      o->SetPartName(static_cast<const TOPC_ContentTypeOverride*>(entry)->PartName());
      o->SetContentType(entry->ContentType());
    }
  }
  TMemoryStream stream;
  doc.SaveToStream(stream);
  // Rewound so that the archive is handed the document from its first byte.
  stream.SetPosition(0);
  FZIP->Write(std::u16string(kContentTypesName), stream);
}

void TOPCContainer::WriteRelationships() {
  // Each item before its children, so the root's "_rels/.rels" comes first.
  // A part related from several places gets its relationships part once.
  std::unordered_set<std::u16string> written;
  std::vector<TOPCItem*> pending{FRoot.get()};
  while (!pending.empty()) {
    TOPCItem* item = pending.back();
    pending.pop_back();
    if (item->Count() == 0) continue;
    const std::u16string name = item->RelationshipsName();
    // The first item met with a relationships name supplies the content. Names are compared in
    // lower case, so two spellings of one part do not produce two members that CheckPartNames
    // would refuse on reading.
    if (written.insert(AsciiLowerCase(name)).second) {
      TXPGDocOPC doc;
      if (!FXmlns.empty()) doc.Root()->RootAttributes()->AddNameValue(u"xmlns", FXmlns);
      opcrels::TCT_RelationshipXpgList* list = doc.Relationships()->RelationshipXpgList();
      for (int32_t i = 0; i < item->Count(); ++i) {
        const TOPCItem* child = item->GetItems(i);
        opcrels::TCT_Relationship* r = list->Add();
        r->SetId(child->Id());
        r->SetType_(child->FType);
        // The mode is written for external targets alone; in the package format a relationship
        // without a mode is internal.
        if (child->FTargetMode != otmInternal) r->SetTargetMode(opcrels::sttmExternal);
        r->SetTarget(child->Target());
      }
      TMemoryStream stream;
      doc.SaveToStream(stream);
      stream.SetPosition(0);
      FZIP->Write(name, stream);
    }
    // Pushed in reverse, because the stack hands back the last one first. This stands outside the
    // check above, so the items below a part already written are still visited.
    for (int32_t i = item->Count() - 1; i >= 0; --i) pending.push_back(item->GetItems(i));
  }
}

TOPCItem* TOPCContainer::ItemCreate(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                                    std::u16string_view AContentType, std::u16string_view AId) {
  if (!AOwner) throw EXLSException(u"OPC: no source part for \"" + std::u16string(ATarget) + u"\"");
  TOPCItem* item = AOwner->AddNew(AType, ATarget, AId);
  // AddNew may return an item that was there before, closed or opened for reading; without this
  // ItemWrite would refuse it.
  item->FState = opcsWrite;
  // The override needs the resolved name, not the target as written. If the part already has one,
  // AddOverride keeps the old type, so a second ItemCreate cannot change it.
  if (!AContentType.empty()) FContentTypes->AddOverride(u"/" + item->AbsoluteTarget(), AContentType);
  return item;
}

// Takes no content type, since an external target is not a part of the package.
TOPCItem* TOPCContainer::ItemCreateExternal(TOPCItem* AOwner, std::u16string_view AType,
                                            std::u16string_view ATarget, std::u16string_view AId) {
  if (!AOwner) throw EXLSException(u"OPC: no source part for \"" + std::u16string(ATarget) + u"\"");
  TOPCItem* item = AOwner->AddNewExternal(AType, ATarget, AId);
  item->FState = opcsWrite;
  return item;
}

TOPCItem* TOPCContainer::ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view AId) {
  if (!AOwner) return nullptr;
  TOPCItem* item = AOwner->Find(AId);
  if (!item) return nullptr;
  // An unknown id is answered with nullptr, but a known id of another type raises, so a caller can
  // tell an absent part from a wrong reference.
  if (item->FType != AType)
    throw EXLSException(u"OPC Item is not of excpected type \"" + std::u16string(AType) + u"\"");
  item->FState = opcsRead;
  return item;
}

TOPCItem* TOPCContainer::ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType) {
  if (!AOwner) return nullptr;
  // Raises when the owner has several children of the type; use the overload with an id for those.
  TOPCItem* item = AOwner->FindByType(AType);
  if (item) item->FState = opcsRead;
  return item;
}

std::unique_ptr<TStream> TOPCContainer::ItemOpenStream(TOPCItem* AItem) {
  if (!FZIP) throw EXLSException("OPC is not open");
  std::unique_ptr<TStream> stream = FZIP->OpenStream(AItem->AbsoluteTarget());
  // Comes after the opening, so a part that could not be opened stays unchecked and is still
  // gathered by CollectUnchecked.
  if (FAutoCheckout) AItem->FCheckedOut = true;
  return stream;
}

void TOPCContainer::ItemWrite(TOPCItem* AItem, TStream& AStream) {
  // The container's state is tested besides the item's, because Close resets neither the items nor
  // FZIP: an item left in opcsWrite would otherwise pass after the archive is finished.
  if (!AItem || AItem->FState != opcsWrite || !FZIP || FState != opcsWrite)
    throw EXLSException("OPC Item is not opened for writing.");
  FZIP->Write(AItem->AbsoluteTarget(), AStream);
}

TStream* TOPCContainer::ItemCreateStream(TOPCItem* AItem) {
  if (!AItem || AItem->FState != opcsWrite || !FZIP || FState != opcsWrite)
    throw EXLSException("OPC Item is not opened for writing.");
  return FZIP->CreateStream(AItem->AbsoluteTarget());
}

// The item must still be in opcsWrite, so hand the stream back before calling ItemClose.
void TOPCContainer::ItemCloseStream(TOPCItem* AItem, TStream* AStream) {
  if (!AItem || AItem->FState != opcsWrite || !FZIP || FState != opcsWrite)
    throw EXLSException("OPC Item is not opened for writing.");
  FZIP->CloseStream(AStream);
}

// Changes the state and nothing else: no stream is closed and no bytes are written. A second call
// raises, as the item is closed by then.
void TOPCContainer::ItemClose(TOPCItem* AItem) {
  if (!AItem || (AItem->FState != opcsRead && AItem->FState != opcsWrite))
    throw EXLSException("Close on not open OPC Item.");
  AItem->FState = opcsClosed;
}

std::unique_ptr<TStream> TOPCContainer::ReadContentType() {
  if (!FZIP || FZIP->Find(std::u16string(kContentTypesName)) < 0) return nullptr;
  return FZIP->OpenStream(std::u16string(kContentTypesName));
}

void TOPCContainer::CollectUnchecked(TOPCItemList& AList) const {
  std::vector<TOPCItem*> pending{FRoot.get()};
  while (!pending.empty()) {
    TOPCItem* item = pending.back();
    pending.pop_back();
    // A checked-out item is left out by itself, but the walk goes on below it, so an unread part
    // under a read one is found. Items without a name, the root among them, are skipped.
    if (!item->FCheckedOut && !item->FName.empty()) AList.Add(item);
    for (int32_t i = item->Count() - 1; i >= 0; --i) pending.push_back(item->GetItems(i));
  }
}

// The list is appended to, not emptied first, so items it already holds are saved as well.
// Worksheets and external targets stay in the list without getting data here.
void TOPCContainer::SaveUnchecked(TOPCItemList& AList) {
  CollectUnchecked(AList);
  for (int32_t i = 0; i < AList.Count(); ++i) {
    TOPCItem* item = AList[i];
    if (item->FTargetMode == otmInternal && item->FType != kOPCRelWorksheet) SaveItemData(item);
  }
}

std::unique_ptr<TMemoryStream> TOPCContainer::ItemReadData(TOPCItem* AItem) {
  const std::u16string name = AItem->AbsoluteTarget();
  // The temporary stream lives until the end of the full expression, so it outlasts the call that
  // reads from it.
  return PartData(name, *ItemOpenStream(AItem));
}

std::unique_ptr<TMemoryStream> TOPCContainer::PartData(const std::u16string& AName, TStream& ASource) const {
  // The part is read once, straight into the stream kept: a part of tens
  // of megabytes grown write by write was copied several times over.
  auto data = std::make_unique<TMemoryStream>();
  ASource.SetPosition(0);
  // Sized up front so that one read fills the buffer; an empty part skips the read and yields an
  // empty stream.
  data->SetSize(ASource.Size());
  if (data->Size() > 0) ASource.ReadBuffer(data->Memory(), data->Size());
  // An XML part of a strict package goes into a transitional one: its
  // strict names become the twins the XML reader reads them as.
  if (FContentTypes->ContentTypeOf(AName).ends_with(u"xml") && MayHoldStrictNames(data->Bytes())) {
    std::string bytes(data->Bytes());
    // When nothing was mapped, the stream already filled is returned and the string is dropped.
    if (MapStrictNames(bytes)) data = std::make_unique<TMemoryStream>(bytes);
  }
  return data;
}

void TOPCContainer::SaveItemData(TOPCItem* AItem) {
  if (!FZIP) return;
  const std::u16string name = AItem->AbsoluteTarget();
  // A part missing from the archive leaves the item as it was, including data set earlier.
  if (FZIP->Find(name) < 0) return;
  try {
    // Opened directly in the archive and not through ItemOpenStream, which would check the item
    // out when AutoCheckout is on.
    AItem->FData = PartData(name, *FZIP->OpenStream(name));
    // Stays empty when the list's defaults already give the part its type, so empty does not mean
    // that the part has none.
    AItem->FContent = FContentTypes->ReadContentTypeOf(name);
  } catch (const std::exception&) {
    // The exception ends here, so one unreadable part does not keep SaveUnchecked from the rest.
    // It also drops data already read if finding the content type failed.
    AItem->FData.reset();
  }
}

}  // namespace xls
