#pragma once
// An Office Open XML package (Open Packaging Conventions) over a ZIP archive:
// a tree of parts linked by relationships, and the table of content types.
//
// Reading builds the whole relationship tree from the package's ".rels"
// parts when the package is opened; readers then open parts by relationship
// type or id and read their bytes. A part reached through several
// relationships appears once under each of them. A relationship that leads
// back to a part on its own path (a cycle) is kept as an item whose own
// relationships are not followed again; the tree is bounded in depth and in
// size, and a package beyond the bounds is refused.
//
// Writing builds the tree as parts are created and written; closing writes
// "[Content_Types].xml", every ".rels" part and the archive directory.
//
// Each item has a check-out flag: readers check out what they consume, and
// the parts nobody checked out can be collected with their bytes so that the
// workbook's package data can write them back.
//
// Relationship ids read from a package are kept; new ids are "rId" and the
// next free number. The relationship types of a strict package read as
// their transitional twins (StrictNames.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Stream.h"
#include "workbook/core/XLSZipArchiveIntf.h"

namespace xls {

enum TOPCTargetMode : uint8_t { otmExternal, otmInternal };
enum TOPCState : uint8_t { opcsClosed, opcsRead, opcsWrite };

// The namespaces of the package parts.
inline constexpr std::u16string_view kOPCRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::u16string_view kOPCContentTypesNamespace =
    u"http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::u16string_view kOPCRelWorksheet =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

class TOPCContainer;
class TOPCItemList;

// One node of the relationship tree: the package root, a part or an external
// target.
class TOPCItem {
public:
  TOPCItem(TOPCContainer* AOwner, TOPCItem* AParent);
  ~TOPCItem();
  TOPCItem(const TOPCItem&) = delete;
  TOPCItem& operator=(const TOPCItem&) = delete;

  TOPCContainer* Owner() const { return FOwner; }
  TOPCItem* Parent() const { return FParent; }
  // The position in the parent's children; -1 for the root.
  int32_t Index() const { return FIndex; }
  TOPCState State() const { return FState; }
  void SetState(TOPCState AValue) { FState = AValue; }
  // The target as written in the relationship, split at its last "/".
  const std::u16string& Path() const { return FPath; }
  const std::u16string& Name() const { return FName; }
  const std::u16string& Type_() const { return FType; }
  void SetType_(std::u16string AValue) { FType = std::move(AValue); }
  // Path + "/" + Name, or Name alone.
  std::u16string Target() const;
  // An internal target is cut at its last "/"; an external one is kept whole
  // in Name (so set the target mode first).
  void SetTarget(std::u16string_view AValue);
  TOPCTargetMode TargetMode() const { return FTargetMode; }
  void SetTargetMode(TOPCTargetMode AValue) { FTargetMode = AValue; }
  // The relationship id under which the parent holds the item.
  std::u16string Id() const;
  const std::u16string& Text() const { return FText; }
  void SetText(std::u16string AValue) { FText = std::move(AValue); }
  bool CheckedOut() const { return FCheckedOut; }
  void SetCheckedOut(bool AValue) { FCheckedOut = AValue; }
  // The bytes of a part kept for writing back, and their content type.
  TStream* Data() const { return FData.get(); }
  void SetData(std::unique_ptr<TStream> AValue) { FData = std::move(AValue); }
  std::unique_ptr<TStream> TakeData() { return std::move(FData); }
  const std::u16string& Content() const { return FContent; }
  void SetContent(std::u16string AValue) { FContent = std::move(AValue); }
  bool IsRoot() const { return FType == u"__ROOT__"; }

  // The relationships of the item.
  int32_t Count() const { return static_cast<int32_t>(FChilds.size()); }
  TOPCItem* GetItems(int32_t AIndex) const;
  TOPCItem* Items(int32_t AIndex) const { return GetItems(AIndex); }
  // The child of an id (letter case ignored), nullptr when none.
  TOPCItem* Find(std::u16string_view AId) const;
  // The child's Target, empty when there is no such child.
  std::u16string FindTarget(std::u16string_view AId) const;
  // Appends every child of exactly that type; answers whether AList holds
  // anything afterwards.
  bool FindByType(std::u16string_view ATypeName, TOPCItemList& AList, bool AClearList) const;
  // The one child of that type, nullptr when none; raises "OPC: only one item
  // of type %s excpected" when there are more.
  TOPCItem* FindByType(std::u16string_view ATypeName) const;
  // The first child whose Target is exactly ATarget.
  TOPCItem* FindByTarget(std::u16string_view ATarget) const;
  // The child with that target (and that id, when AId is given), or a new
  // one (state opcsWrite) under AId or, when AId is empty, the next free
  // "rId" number. An id that is taken raises "OPC: relationship id %s is
  // used twice".
  TOPCItem* AddNew(std::u16string_view AType, std::u16string_view ATarget, std::u16string_view AId = {});
  // Always a new external child.
  TOPCItem* AddNewExternal(std::u16string_view AType, std::u16string_view ATarget, std::u16string_view AId = {});

  void Checkout() { FCheckedOut = true; }
  // The item and everything below it.
  void CheckoutAll();
  void Close() { FState = opcsClosed; }
  // Frees the kept data and every child.
  void Clear();

  // The part's name inside the archive, without a leading "/": the target
  // resolved against the folders of the parts above it.
  std::u16string AbsoluteTarget() const;
  // The absolute target up to its last "/"; empty at the package root.
  std::u16string AbsolutePath() const;
  // The name of the item's relationships part ("xl/_rels/workbook.xml.rels").
  std::u16string RelationshipsName() const;

private:
  friend class TOPCContainer;
  TOPCItem* Adopt(std::unique_ptr<TOPCItem> AChild, std::u16string AId);
  std::u16string NextId() const;

  TOPCContainer* FOwner;
  TOPCItem* FParent;
  int32_t FIndex;
  std::vector<std::pair<std::u16string, std::unique_ptr<TOPCItem>>> FChilds;
  std::unordered_map<std::u16string, int32_t> FIds;  // ASCII-lowered id -> first child
  TOPCState FState = opcsClosed;
  std::u16string FPath;
  std::u16string FName;
  std::u16string FType;
  TOPCTargetMode FTargetMode = otmInternal;
  std::u16string FText;
  bool FCheckedOut = false;
  std::unique_ptr<TStream> FData;
  std::u16string FContent;
};

// Items found by a look-up; the list does not own them.
class TOPCItemList {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TOPCItem* Items(int32_t AIndex) const;
  TOPCItem* operator[](int32_t AIndex) const { return Items(AIndex); }
  void Add(TOPCItem* AItem) { FItems.push_back(AItem); }
  void Clear() { FItems.clear(); }

private:
  std::vector<TOPCItem*> FItems;
};

class TOPC_ContentType {
public:
  explicit TOPC_ContentType(std::u16string AContentType) : FContentType(std::move(AContentType)) {}
  virtual ~TOPC_ContentType() = default;
  const std::u16string& ContentType() const { return FContentType; }
  void SetContentType(std::u16string AValue) { FContentType = std::move(AValue); }
  virtual bool IsDefault() const = 0;

private:
  std::u16string FContentType;
};

class TOPC_ContentTypeDefault : public TOPC_ContentType {
public:
  TOPC_ContentTypeDefault(std::u16string AExtension, std::u16string AContentType)
      : TOPC_ContentType(std::move(AContentType)), FExtension(std::move(AExtension)) {}
  const std::u16string& Extension() const { return FExtension; }
  bool IsDefault() const override { return true; }

private:
  std::u16string FExtension;
};

class TOPC_ContentTypeOverride : public TOPC_ContentType {
public:
  TOPC_ContentTypeOverride(std::u16string APartName, std::u16string AContentType)
      : TOPC_ContentType(std::move(AContentType)), FPartName(std::move(APartName)) {}
  // Always begins with "/".
  const std::u16string& PartName() const { return FPartName; }
  bool IsDefault() const override { return false; }

private:
  std::u16string FPartName;
};

// The content types of a package in insertion order, with the built-in
// defaults of the mode in front.
class TOPC_ContentTypes {
public:
  TOPC_ContentTypes();

  bool XLSXMode() const { return FXLSXMode; }
  // Switching the mode puts the mode's built-in defaults in place.
  void SetXLSXMode(bool AValue);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TOPC_ContentType* GetItems(int32_t AIndex) const;
  TOPC_ContentType* Items(int32_t AIndex) const { return GetItems(AIndex); }
  TOPC_ContentType* operator[](int32_t AIndex) const { return GetItems(AIndex); }
  // Appends unless the extension (exactly) has a default already.
  void AddDefault(std::u16string_view AExtension, std::u16string_view AContentType);
  // Puts "/" in front of a name that lacks it; appends unless the part name
  // (exactly) has an override already.
  void AddOverride(std::u16string_view APartName, std::u16string_view AContentType);
  int32_t FindDefault(std::u16string_view AExtension) const;
  int32_t FindOverride(std::u16string_view APartName) const;
  // Empties the list and puts the built-in defaults back.
  void Clear();
  void SetDefault() { Clear(); }

  // The defaults of the package last read, as it declared them (a built-in
  // default of the same extension wins in the list above, so a part that
  // relied on the package's own default needs it noted).
  void NotePackageDefault(std::u16string_view AExtension, std::u16string_view AContentType);
  // The content type a part of that name had in the package read: its
  // override, else the package's default for its extension when that is not
  // what this list's defaults would give it; empty otherwise. Names and
  // extensions are compared ignoring ASCII case when no exact match exists.
  std::u16string ReadContentTypeOf(std::u16string_view APartName) const;
  // The content type of a part of the package read: as ReadContentTypeOf,
  // else this list's default for its extension; empty when there is none.
  std::u16string ContentTypeOf(std::u16string_view APartName) const;

private:
  bool FXLSXMode = false;
  std::vector<std::unique_ptr<TOPC_ContentType>> FItems;
  // The overrides by part name, exactly and in ASCII lower case (the first
  // of the names that differ in case only): a package of many parts looks
  // every part up.
  std::unordered_map<std::u16string, int32_t> FOverrides, FOverridesFolded;
  std::vector<std::pair<std::u16string, std::u16string>> FPackageDefaults;
};

class TOPCContainer {
public:
  // Bounds of a package's relationship tree: nesting and items in all.
  static constexpr int32_t kMaxDepth = 100;
  static constexpr int32_t kMaxItems = 200000;

  TOPCContainer();
  virtual ~TOPCContainer();
  TOPCContainer(const TOPCContainer&) = delete;
  TOPCContainer& operator=(const TOPCContainer&) = delete;

  TOPCState State() const { return FState; }
  bool AutoCheckout() const { return FAutoCheckout; }
  void SetAutoCheckout(bool AValue) { FAutoCheckout = AValue; }
  TOPCItem* Root() const { return FRoot.get(); }
  // The default namespace written on every ".rels" part when not empty.
  const std::u16string& Xmlns() const { return FXmlns; }
  void SetXmlns(std::u16string AValue) { FXmlns = std::move(AValue); }
  TOPC_ContentTypes* ContentTypes() const { return FContentTypes.get(); }
  TXLSZipArchiveIntf* Zip() const { return FZIP.get(); }

  // Opens the package held in AStream (which must outlive the reading):
  // clears the tree, reads the archive, the content types and the whole
  // relationship tree. Raises "OPC is allready open" unless closed, the
  // archive's "Can not find file [Content_Types].xml in ZIP" without content
  // types, and refuses an archive (of the default back end) that holds two
  // parts whose names differ in letter case only: part names ignore case, so
  // one of them would be read in place of the other and lost on saving.
  virtual void OpenRead(TStream& AStream, bool AUseAlternateZip = false);
  // Starts a new archive in AStream; the tree is not cleared.
  virtual void OpenWrite(TStream& AStream, bool AUseAlternateZip = false);
  // The zlib level the parts written by the next OpenWrite are deflated with
  // (XLSZipArchive.h); EXLSException outside 0..9.
  int32_t DeflateLevel() const { return FDeflateLevel; }
  void SetDeflateLevel(int32_t AValue);
  // When writing: the content types, every relationships part and the
  // archive directory. Closed in every case afterwards.
  virtual void Close();
  // Empties the tree and resets the content types.
  virtual void Clear();
  // The relationships the last OpenRead left out because they have no Id
  // or no Target (one text per relationship: the relationships part that
  // holds it), for the caller to report; the rest of the package is read.
  const std::vector<std::u16string>& LeftOutRelationships() const { return FLeftOutRelationships; }

  // A part below AOwner (found when it has that target already), in state
  // opcsWrite; with a content type, the override for its name.
  TOPCItem* ItemCreate(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                       std::u16string_view AContentType, std::u16string_view AId = {});
  TOPCItem* ItemCreateExternal(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view ATarget,
                               std::u16string_view AId = {});
  // AOwner's child of that id (nullptr when none), which must have the type:
  // else "OPC Item is not of excpected type \"%s\"". State opcsRead.
  TOPCItem* ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType, std::u16string_view AId);
  // AOwner's one child of the type, or nullptr. State opcsRead.
  TOPCItem* ItemOpenRead(TOPCItem* AOwner, std::u16string_view AType);
  // A new stream over the part's bytes; checks the item out when
  // AutoCheckout is on. A part missing from the archive raises the archive's
  // "Can not find file %s in ZIP".
  std::unique_ptr<TStream> ItemOpenStream(TOPCItem* AItem);
  // All the part's bytes in memory, read as ItemOpenStream reads them; the
  // strict names of an XML part (strict conformance class) turned into
  // their transitional twins, as the XML reader reads them, so that the
  // bytes can go into a transitional package.
  std::unique_ptr<TMemoryStream> ItemReadData(TOPCItem* AItem);
  // Writes the part's bytes; "OPC Item is not opened for writing." unless
  // the item is in opcsWrite.
  void ItemWrite(TOPCItem* AItem, TStream& AStream);
  // The stream to write the part's bytes into, kept by the archive and
  // handed back to ItemCloseStream.
  TStream* ItemCreateStream(TOPCItem* AItem);
  void ItemCloseStream(TOPCItem* AItem, TStream* AStream);
  // "Close on not open OPC Item." unless the item is read or written.
  void ItemClose(TOPCItem* AItem);
  // The stream of "[Content_Types].xml", nullptr when there is none.
  std::unique_ptr<TStream> ReadContentType();

  // Every item (the root left out) that nobody checked out, each before its
  // children.
  void CollectUnchecked(TOPCItemList& AList) const;
  // The same, and the bytes of each internal part (worksheets left out) kept
  // in the item with its content type.
  void SaveUnchecked(TOPCItemList& AList);
  // Copies the part's bytes into the item (an XML part's strict names
  // turned as ItemReadData turns them); a part that cannot be read keeps no
  // data.
  void SaveItemData(TOPCItem* AItem);

private:
  std::unique_ptr<TMemoryStream> PartData(const std::u16string& AName, TStream& ASource) const;
  void LoadContentTypes();
  void LoadRelationships();
  void WriteContentTypes();
  void WriteRelationships();
  void CheckPartNames();

  TOPCState FState = opcsClosed;
  std::unique_ptr<TXLSZipArchiveIntf> FZIP;
  int32_t FDeflateLevel = kDefaultDeflateLevel;
  bool FAutoCheckout = false;
  std::unique_ptr<TOPCItem> FRoot;
  std::u16string FXmlns;
  std::unique_ptr<TOPC_ContentTypes> FContentTypes;
  std::vector<std::u16string> FLeftOutRelationships;
};

}  // namespace xls
