#pragma once
// The package side of an XML workbook in memory: the package through which
// the workbook is read and written, its content types, extended and core
// properties, and every part no reader consumed, kept with its bytes so that
// writing the workbook puts it back. Kept parts keep the relationship id
// they were read with whenever it is free at the place they are written.
// Parts kept for a sheet are tied to the relationship id the sheet was read
// with; the writer finds them by that id (or, as the reader announced the
// sheets, by position).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/core/XpgContentTypes.h"
#include "gen/workbook/core/XpgDocPropsApp.h"
#include "platform/Stream.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgSimpleDOM.h"

namespace xls {

class TXc12Palette;
class TXLSSavedFileDataList;

// A further relationship by which the source of a kept part names it (a
// drawing that shows one picture twice names it under two ids).
struct TXLSSavedRelationship {
  std::u16string Id;
  std::u16string Type;
};

// One kept part.
class TXLSSavedFileData {
public:
  TXLSSavedFileData(std::u16string AType, std::u16string ATarget, std::u16string AContent,
                    std::unique_ptr<TStream> AData, std::u16string AId = {});
  ~TXLSSavedFileData();
  TXLSSavedFileData(const TXLSSavedFileData&) = delete;
  TXLSSavedFileData& operator=(const TXLSSavedFileData&) = delete;

  // The relationship type and target by which the part was related, its
  // content type and the relationship id it had.
  const std::u16string& Type_() const { return FType; }
  const std::u16string& Target() const { return FTarget; }
  const std::u16string& Content() const { return FContent; }
  const std::u16string& Id() const { return FId; }
  TStream* Data() const { return FData.get(); }
  void SetData(std::unique_ptr<TStream> AData) { FData = std::move(AData); }
  // A relationship to a target outside the package (no bytes).
  bool External() const { return FExternal; }
  void SetExternal(bool AValue) { FExternal = AValue; }
  // The kept parts related from this one; nullptr until AddChilds.
  TXLSSavedFileDataList* Childs() const { return FChilds.get(); }
  // Makes the children list when there is none; answers it.
  TXLSSavedFileDataList* AddChilds();
  // The relationships beyond the first by which the source names the part;
  // the part itself is kept and written once.
  const std::vector<TXLSSavedRelationship>& MoreRelationships() const { return FMoreRelationships; }
  // Notes one unless it is the first relationship or noted already.
  void AddRelationship(std::u16string_view AId, std::u16string_view AType);
  // The further relationships written below AOwner to AItem, the item just
  // written for this part, each under its own id; one whose id AOwner has
  // given to another relationship is left out (the source would name
  // that other one by it).
  void WriteMoreRelationships(TOPCContainer& AOPC, TOPCItem* AOwner, const TOPCItem& AItem) const;

private:
  std::u16string FType;
  std::u16string FTarget;
  std::u16string FContent;
  std::u16string FId;
  std::vector<TXLSSavedRelationship> FMoreRelationships;
  bool FExternal = false;
  std::unique_ptr<TStream> FData;
  std::unique_ptr<TXLSSavedFileDataList> FChilds;
};

class TXLSSavedFileDataList {
public:
  TXLSSavedFileDataList() = default;
  TXLSSavedFileDataList(const TXLSSavedFileDataList&) = delete;
  TXLSSavedFileDataList& operator=(const TXLSSavedFileDataList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Outside 0..Count - 1 raises EListError.
  TXLSSavedFileData* Items(int32_t AIndex) const;
  TXLSSavedFileData* operator[](int32_t AIndex) const { return Items(AIndex); }
  // Appends a kept part that takes over AData.
  TXLSSavedFileData* Add(std::u16string_view AType, std::u16string_view ATarget, std::u16string_view AContent,
                         std::unique_ptr<TStream> AData, std::u16string_view AId = {});
  // Keeps the part of a relationship: a new kept part that takes over AData,
  // or, when the list holds the part of that target (internal or external
  // as this one) already, the relationship noted on that part, whose bytes
  // are kept once. An internal part without bytes is not kept: nullptr.
  // Answers the kept part.
  TXLSSavedFileData* Keep(std::u16string_view AType, std::u16string_view ATarget, std::u16string_view AContent,
                          std::unique_ptr<TStream> AData, std::u16string_view AId, bool AExternal = false);
  // The first kept part of exactly that type / target, or nullptr.
  TXLSSavedFileData* FindByType(std::u16string_view AType) const;
  TXLSSavedFileData* FindByTarget(std::u16string_view ATarget) const;
  // A part with the target "vbaProject.bin" / "vbaProjectSignature.bin".
  bool HasMacros() const { return FindByTarget(u"vbaProject.bin") != nullptr; }
  bool HasSignedVBA() const { return FindByTarget(u"vbaProjectSignature.bin") != nullptr; }
  // Outside 0..Count - 1 raises EListError.
  void Delete(int32_t AIndex);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TXLSSavedFileData>> FItems;
};

// The kept parts of one sheet.
class TXLSSavedFileDataSheet {
public:
  TXLSSavedFileDataList& SheetData() { return FSheetData; }
  TXLSSavedFileDataList& TableData() { return FTableData; }
  // The parts the sheet's drawing part relates to that the drawing model
  // does not hold (charts with their own parts, diagrams, content parts,
  // hyperlinks), by the relationship ids the drawing names them with; the
  // drawing written from the model relates them again.
  TXLSSavedFileDataList& DrawingData() { return FDrawingData; }
  // The id the sheet related its drawing part by, which the drawing written
  // from the model takes again (the sheet's other relationships keep theirs).
  const std::u16string& DrawingRId() const { return FDrawingRId; }
  void SetDrawingRId(std::u16string AValue) { FDrawingRId = std::move(AValue); }

private:
  TXLSSavedFileDataList FSheetData;
  TXLSSavedFileDataList FTableData;
  TXLSSavedFileDataList FDrawingData;
  std::u16string FDrawingRId;
};

class TXc12FileData {
public:
  // APalette receives the theme colours of a package read (not owned; may
  // be nullptr).
  explicit TXc12FileData(TXc12Palette* APalette = nullptr);
  ~TXc12FileData();
  TXc12FileData(const TXc12FileData&) = delete;
  TXc12FileData& operator=(const TXc12FileData&) = delete;

  // Empties the documents, the kept parts and the package, then puts the
  // defaults back (the core-properties template of a new workbook).
  void Clear();

  TOPC_XLSX& OPC() { return FOPC; }
  TXPGDocContentType& ContentType() { return FContentType; }
  TXPGDocDocPropsApp& DocPropsApp() { return FDocPropsApp; }
  TXpgSimpleDOM& DocPropsCore() { return FDocPropsCore; }
  bool UseAlternateZip() const { return FUseAlternateZip; }
  void SetUseAlternateZip(bool AValue) { FUseAlternateZip = AValue; }
  // The zlib level a save deflates the parts with: 0 (stored) to 9
  // (smallest, slowest), 6 unless set; EXLSException outside 0..9. Kept by
  // Clear.
  int32_t DeflateLevel() const { return FOPC.DeflateLevel(); }
  void SetDeflateLevel(int32_t AValue) { FOPC.SetDeflateLevel(AValue); }
  // A kept workbook-level part is the macro project.
  bool HasMacros() const { return FSavedWorkbook.HasMacros(); }

  TXLSSavedFileDataList& SavedRoot() { return FSavedRoot; }
  TXLSSavedFileDataList& SavedWorkbook() { return FSavedWorkbook; }
  // The sheets announced by AddSaveSheet, in order.
  int32_t SavedSheetCount() const { return static_cast<int32_t>(FSavedSheets.size()); }
  const std::u16string& SavedSheetId(int32_t AIndex) const;
  // The kept parts of a sheet; nullptr when none were kept for it.
  TXLSSavedFileDataSheet* SavedSheet(int32_t AIndex) const;
  TXLSSavedFileDataSheet* SavedSheet(std::u16string_view ASheetRId) const;
  // The kept parts of a sheet AddSaveSheet announced, made when none were
  // kept yet; raises "Unknown OPC sheet id "<id>"" for another id.
  TXLSSavedFileDataSheet& MakeSavedSheet(std::u16string_view ASheetRId);

  // Opens the package held in AZIPStream for reading (the stream must
  // outlive the reading) and loads the content types, the core properties
  // and the theme colours.
  void LoadFromStream(TStream& AZIPStream);
  // Keeps every part that no reader consumed, under the package root, the
  // workbook, the sheet or the kept part it belongs to. Not kept: external
  // targets, calcChain.xml, app.xml, printer settings, OLE objects and
  // custom XML parts. A part below a sheet that AddSaveSheet did not
  // announce raises "Unknown OPC sheet id "<id>"". The workbook's theme
  // part is kept too, so that a workbook keeps its own theme. A part that
  // one part relates to under several ids is kept once, with every one of
  // them.
  void ReadUnusedData();
  // Announces the relationship id of the next sheet read (sheet order).
  void AddSaveSheet(std::u16string_view AId);

  // Opens the package for writing to AZIPStream and writes the core
  // properties.
  void BeginSaveToStream(TStream& AZIPStream);
  // Writes the kept parts of a sheet below the sheet part just written,
  // found by the sheet's position in read order or by the relationship id
  // it was read with. Nothing for a sheet without kept parts.
  void WriteUnusedDataSheet(int32_t AIndex, TOPCItem* AOPCSheet);
  void WriteUnusedDataSheet(std::u16string_view ASheetRId, TOPCItem* AOPCSheet);
  // The kept root parts (theme overrides left out) and workbook parts.
  void WriteUnusedData();
  // The default theme unless a theme part is kept, the kept parts, and the
  // package closed.
  void CommitSaveToStream();

  // The bytes of the first kept workbook-level part of exactly that target,
  // or nullptr; the stream stays owned here.
  TStream* StreamByName(std::u16string_view AName) const;

private:
  struct TSavedSheet {
    std::u16string Id;
    std::unique_ptr<TXLSSavedFileDataSheet> Data;
  };

  void SetDefaults();
  void ReadThemeColors(TStream& ATheme);
  void WriteSaved(TXLSSavedFileData& APart, TOPCItem* AOwner);
  void WriteList(TXLSSavedFileDataList& AList, TOPCItem* AOwner);

  bool FUseAlternateZip = false;
  TXc12Palette* FPalette;
  TOPC_XLSX FOPC;
  TXPGDocContentType FContentType;
  TXPGDocDocPropsApp FDocPropsApp;
  TXpgSimpleDOM FDocPropsCore;
  TXLSSavedFileDataList FSavedRoot;
  TXLSSavedFileDataList FSavedWorkbook;
  std::vector<TSavedSheet> FSavedSheets;
};

}  // namespace xls
