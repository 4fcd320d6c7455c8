#pragma once
// The parts of an .xlsx save that a reader kept unread (drawings, charts,
// pictures, pivot tables and caches, the macro project, sheets of kinds the
// model does not hold, ...), written back below the part they belong to
// with the relationship ids and content types they were read with.

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace xls {

struct TXLSWriteXLSXContext;
class TOPCItem;
class TXPGAnyElement;
class TXc12DataWorksheet;
class TXLSSavedFileData;
class TXLSSavedFileDataList;

class TXLSWriteXLSXKeptParts {
public:
  explicit TXLSWriteXLSXKeptParts(TXLSWriteXLSXContext& AContext) : FContext(AContext) {}

  // A sheet of a kind the model does not hold, its kept part with the parts
  // below it: the relationship id of the part.
  std::u16string WriteKeptSheet(TXc12DataWorksheet& ASheet);
  // The parts kept for a sheet, below the current sheet part; the parts of
  // one read sheet are written once.
  void WriteKeptSheetParts(TXc12DataWorksheet& ASheet);
  // Kept parts below AOwner, with the parts kept below them. A part that
  // several parts relate to (a pivot cache of the workbook and of its pivot
  // tables, an image of two drawings) is stored once; the later sources
  // only get their relationship to it.
  // ARenamed: the kept parts a sheet's drawing relates to, below the
  // drawing part AOwner just created (before its pictures, so that they
  // keep the ids the drawing names them by). Charts and the chart's style,
  // colour and user-shapes parts are named anew from the package's
  // counters; the other parts keep their names unless the write took them.
  void WriteKeptList(TXLSSavedFileDataList& AList, TOPCItem* AOwner, bool ARenamed = false);
  // The kept pivot cache definitions of the workbook (written before the
  // workbook part, which names them), or after it the other kept workbook
  // parts, the default theme unless one is kept, and the kept parts of the
  // package root.
  // The parts the workbook part names by id (its pivot caches, and the
  // slicer and timeline caches its kept extensions list) come first.
  void WriteKeptWorkbookParts(bool APivotCaches);
  // A copy of a part's kept extension list AList (an extLst element) to
  // write below AOwner: each relationship id an extension names becomes the
  // id its kept part was written under; an extension that names an id no
  // kept part of AOwner was written under is left out with a warning (AWhere
  // names the part). nullptr when no extension is left.
  std::unique_ptr<TXPGAnyElement> KeptExtensions(const TXPGAnyElement& AList, const TOPCItem& AOwner,
                                                 std::u16string_view AWhere);
  // The relationship ids the extensions of AList name.
  static std::set<std::u16string> NamedRelationshipIds(const TXPGAnyElement& AList);

private:
  // ARenamed: the part and the parts below it are named as WriteKeptList
  // names a drawing's parts.
  void WriteKeptPart(TXLSSavedFileData& APart, TOPCItem* AOwner, bool ARenamed = false);
  // The kept part's bytes into AItem; a slicer or timeline cache names
  // the sheets of its tables by the ids the writer gives them.
  void WriteKeptData(const TXLSSavedFileData& APart, TOPCItem& AItem);
  // The name a kept part of a drawing is written under.
  std::u16string RenamedTarget(const TXLSSavedFileData& APart, const TOPCItem& AOwner);
  // A kept part whose type came from a default of its extension needs that
  // default in the package written too.
  void AddKeptDefaultType(const std::u16string& AName);

  TXLSWriteXLSXContext& FContext;
};

}  // namespace xls
