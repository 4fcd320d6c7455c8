/*
 * Holds the package of a workbook between reading and writing, and carries over the parts that the
 * rest of the program does not model. LoadFromStream opens the package, AddSaveSheet announces the
 * sheets, and ReadUnusedData then moves the leftover parts with their bytes into lists for the
 * root, the workbook and each sheet, nested where a part hangs below another kept part. A save
 * runs from BeginSaveToStream through WriteUnusedDataSheet for each sheet to CommitSaveToStream,
 * which writes the remaining lists and closes the package. Reading and writing share one package
 * object, so starting a save ends the reading. The lists own their parts, and the pointers they
 * hand out are borrowed.
 */
#include "workbook/model/Xc12FileData.h"

#include <unordered_map>

#include "platform/Exception.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DefaultTheme.h"

namespace xls {

namespace {

constexpr std::u16string_view kExtendedPropertiesNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr std::u16string_view kDocPropsVTypesNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
// Custom XML parts are recognised in ReadUnusedData by these relationship types, not by their file
// names.
constexpr std::u16string_view kRelCustomXml =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
constexpr std::u16string_view kRelCustomXmlProps =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXmlProps";

// The core properties of a new workbook. The creation date of year 2000
// tells the manager to put the real date in at the first save.
constexpr std::u16string_view kCoreTemplate =
    u"<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    u"xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    u"xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    u"\r  <dc:creator></dc:creator>"
    u"\r  <cp:lastModifiedBy></cp:lastModifiedBy>"
    u"\r  <dcterms:created xsi:type=\"dcterms:W3CDTF\">2000-01-01T12:00:00Z</dcterms:created>"
    u"\r  <dcterms:modified xsi:type=\"dcterms:W3CDTF\">2000-01-01T12:00:00Z</dcterms:modified>"
    u"\r</cp:coreProperties>";

// substr cuts the length down to what the text has, so a text shorter than the prefix compares
// unequal instead of raising.
bool StartsWith(std::u16string_view AText, std::u16string_view APrefix) {
  return AText.substr(0, APrefix.size()) == APrefix;
}

// Exactly six hexadecimal digits.
bool ParseRGB(std::u16string_view AText, uint32_t& AValue) {
  // The length test also refuses eight-digit values with an alpha part, and it guarantees that the
  // 24 bits built below fit the result.
  if (AText.size() != 6) return false;
  uint32_t v = 0;
  for (char16_t c : AText) {
    uint32_t d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else
      return false;
    // Each digit moves the earlier ones up by four bits: "FF8000" grows from 0xF over 0xFF and
    // 0xFF8 to 0xFF8000.
    v = (v << 4) | d;
  }
  // Stored after the last digit has passed, so a refused text leaves the caller's value as it was.
  AValue = v;
  return true;
}

}  // namespace

// ---- Kept parts ------------------------------------------------------------------------------

TXLSSavedFileData::TXLSSavedFileData(std::u16string AType, std::u16string ATarget, std::u16string AContent,
                                     std::unique_ptr<TStream> AData, std::u16string AId)
    : FType(std::move(AType)),
      FTarget(std::move(ATarget)),
      FContent(std::move(AContent)),
      FId(std::move(AId)),
      FData(std::move(AData)) {}

// Defined here because the children list is only forward-declared where the class is defined, and
// unique_ptr needs the complete type to delete it.
TXLSSavedFileData::~TXLSSavedFileData() = default;

TXLSSavedFileDataList* TXLSSavedFileData::AddChilds() {
  if (!FChilds) FChilds = std::make_unique<TXLSSavedFileDataList>();
  return FChilds.get();
}

// Compares ids alone, not types. For a part first related as rId3, adding rId3 changes nothing,
// adding rId5 notes one entry, and adding rId5 again changes nothing.
void TXLSSavedFileData::AddRelationship(std::u16string_view AId, std::u16string_view AType) {
  if (AId == FId) return;
  for (const TXLSSavedRelationship& r : FMoreRelationships)
    if (r.Id == AId) return;
  FMoreRelationships.push_back({std::u16string(AId), std::u16string(AType)});
}

// Must follow the creation of AItem, because the relationships point at the target that item was
// given. Unlike the part's first relationship, which WriteSaved may give a new id, these are
// dropped when their id is taken.
void TXLSSavedFileData::WriteMoreRelationships(TOPCContainer& AOPC, TOPCItem* AOwner, const TOPCItem& AItem) const {
  for (const TXLSSavedRelationship& r : FMoreRelationships) {
    if (r.Id.empty() || AOwner->Find(r.Id)) continue;
    if (FExternal)
      AOPC.ItemClose(AOPC.ItemCreateExternal(AOwner, r.Type, AItem.Target(), r.Id));
    else
      AOPC.ItemClose(AOPC.ItemCreate(AOwner, r.Type, AItem.Target(), {}, r.Id));
  }
}

TXLSSavedFileData* TXLSSavedFileDataList::Items(int32_t AIndex) const {
  // The test comes before the cast to size_t, which would turn a negative index into a huge one.
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].get();
}

// Does not look for duplicates; Keep does that before calling it. The returned pointer survives
// later additions, since the vector moves the owning pointers and not the parts.
TXLSSavedFileData* TXLSSavedFileDataList::Add(std::u16string_view AType, std::u16string_view ATarget,
                                              std::u16string_view AContent, std::unique_ptr<TStream> AData,
                                              std::u16string_view AId) {
  FItems.push_back(std::make_unique<TXLSSavedFileData>(std::u16string(AType), std::u16string(ATarget),
                                                       std::u16string(AContent), std::move(AData),
                                                       std::u16string(AId)));
  return FItems.back().get();
}

TXLSSavedFileData* TXLSSavedFileDataList::Keep(std::u16string_view AType, std::u16string_view ATarget,
                                               std::u16string_view AContent, std::unique_ptr<TStream> AData,
                                               std::u16string_view AId, bool AExternal) {
  // The type is not compared: the same target reached under another type is still one part, and
  // the other type is noted with its relationship. The bytes passed in for such a repeat are freed
  // on return.
  for (const auto& item : FItems)
    if (item->Target() == ATarget && item->External() == AExternal) {
      item->AddRelationship(AId, AType);
      return item.get();
    }
  // Tested after the search, so that a repeated relationship arriving without bytes is still noted
  // on the part already held.
  if (!AData && !AExternal) return nullptr;
  TXLSSavedFileData* part = Add(AType, ATarget, AContent, std::move(AData), AId);
  part->SetExternal(AExternal);
  return part;
}

void TXLSSavedFileDataList::Delete(int32_t AIndex) {
  // Called for its range check alone; erasing at a bad position would be undefined behaviour.
  Items(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TXLSSavedFileData* TXLSSavedFileDataList::FindByType(std::u16string_view AType) const {
  for (const auto& item : FItems)
    if (item->Type_() == AType) return item.get();
  return nullptr;
}

TXLSSavedFileData* TXLSSavedFileDataList::FindByTarget(std::u16string_view ATarget) const {
  for (const auto& item : FItems)
    if (item->Target() == ATarget) return item.get();
  return nullptr;
}

// ---- The package data ------------------------------------------------------------------------

TXc12FileData::TXc12FileData(TXc12Palette* APalette) : FPalette(APalette) { SetDefaults(); }

TXc12FileData::~TXc12FileData() = default;

// Shared by the constructor and Clear, so a new object and an emptied one start with the same
// properties.
void TXc12FileData::SetDefaults() {
  FDocPropsApp.Root()->RootAttributes()->AddNameValue(u"xmlns", kExtendedPropertiesNamespace);
  FDocPropsApp.Root()->RootAttributes()->AddNameValue(u"xmlns:vt", kDocPropsVTypesNamespace);
  FDocPropsCore.LoadFromString(kCoreTemplate);
}

void TXc12FileData::Clear() {
  FDocPropsApp.Root()->Clear();
  FDocPropsCore.Clear();
  FSavedRoot.Clear();
  FSavedWorkbook.Clear();
  FSavedSheets.clear();
  FOPC.Clear();
  // Has to come last, because it fills the documents emptied above. Part pointers handed out
  // earlier are dangling from here on.
  SetDefaults();
}

const std::u16string& TXc12FileData::SavedSheetId(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= SavedSheetCount()) RaiseListIndexError(AIndex);
  return FSavedSheets[static_cast<size_t>(AIndex)].Id;
}

// Answers nullptr both for a position out of range and for an announced sheet with nothing kept,
// whereas SavedSheetId raises for a bad position.
TXLSSavedFileDataSheet* TXc12FileData::SavedSheet(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= SavedSheetCount()) return nullptr;
  return FSavedSheets[static_cast<size_t>(AIndex)].Data.get();
}

TXLSSavedFileDataSheet* TXc12FileData::SavedSheet(std::u16string_view ASheetRId) const {
  for (const TSavedSheet& sheet : FSavedSheets)
    if (sheet.Id == ASheetRId) return sheet.Data.get();
  return nullptr;
}

TXLSSavedFileDataSheet& TXc12FileData::MakeSavedSheet(std::u16string_view ASheetRId) {
  for (TSavedSheet& sheet : FSavedSheets)
    if (sheet.Id == ASheetRId) {
      // AddSaveSheet leaves the data empty, so it is made at first use. The reference stays good
      // when more sheets are announced, because the data lives on the heap apart from the vector's
      // entries.
      if (!sheet.Data) sheet.Data = std::make_unique<TXLSSavedFileDataSheet>();
      return *sheet.Data;
    }
  throw EXLSException(u"Unknown OPC sheet id \"" + std::u16string(ASheetRId) + u"\"");
}

void TXc12FileData::LoadFromStream(TStream& AZIPStream) {
  FOPC.OpenRead(AZIPStream, FUseAlternateZip);
  // Each of the three parts is optional: when the package yields no stream for one, that step is
  // skipped and the document or palette keeps what it had.
  if (std::unique_ptr<TStream> types = FOPC.ReadContentType()) FContentType.LoadFromStream(*types);
  if (std::unique_ptr<TStream> core = FOPC.ReadDocPropsCore()) FDocPropsCore.LoadFromStream(*core);
  if (std::unique_ptr<TStream> theme = FOPC.ReadTheme()) ReadThemeColors(*theme);
}

void TXc12FileData::ReadThemeColors(TStream& ATheme) {
  // Without a palette there is nowhere to put the colours, so the theme is not even parsed.
  if (!FPalette) return;
  TXpgSimpleDOM dom;
  dom.LoadFromStream(ATheme);
  // The same index picks the element name and the palette slot, so the name table and the palette
  // must keep the same order.
  for (int32_t i = 0; i < kXc12ThemeColorCount; ++i) {
    const std::u16string path =
        u"a:theme/a:themeElements/a:clrScheme/a:" + std::u16string(ThemeColorNames[static_cast<size_t>(i)]);
    const TXpgDOMNode* node = dom.Root()->Find(path);
    if (!node) continue;
    // Only colours given as RGB are taken; system colours keep the value
    // the table has.
    const TXpgDOMNode* rgb = node->Find(u"a:srgbClr");
    uint32_t value = 0;
    // The palette is written only after a successful parse, so a missing or malformed value leaves
    // that one colour alone and the loop goes on.
    if (rgb && ParseRGB(rgb->Attributes().FindValue(u"val"), value))
      FPalette->ThemeColors[static_cast<size_t>(i)] = value;
  }
}

// Runs after every sheet has been announced, since a part below an unknown sheet raises. It takes
// the bytes out of the package items, so the kept parts no longer depend on the package when a
// save clears it.
void TXc12FileData::ReadUnusedData() {
  // Kept parts by the package item they were read from, so that a part
  // related from a kept part is kept below that very part.
  std::unordered_map<const TOPCItem*, TXLSSavedFileData*> kept;

  // The workbook's theme is read for its colours, but the workbook keeps it
  // whole: its fonts and formats belong to the workbook as much as its
  // colours, and the cells refer to its colours by position.
  if (TOPCItem* workbook = FOPC.Workbook()) {
    TOPCItemList themes;
    // The last condition prevents a second theme when one is kept already, for instance after an
    // earlier call.
    if (workbook->FindByType(kOPCRelTheme, themes, true) && themes[0]->TargetMode() == otmInternal &&
        !FSavedWorkbook.FindByType(kOPCRelTheme)) {
      TOPCItem* theme = themes[0];
      // The bytes may not be in memory yet, and TakeData can only hand over what the item holds.
      if (!theme->Data()) FOPC.SaveItemData(theme);
      // Entering the theme in the map lets parts related from it, such as its pictures, be kept
      // below it in the loop.
      if (std::unique_ptr<TStream> data = theme->TakeData())
        kept[theme] = FSavedWorkbook.Add(theme->Type_(), theme->Target(), theme->Content(), std::move(data),
                                         theme->Id());
    }
  }

  TOPCItemList list;
  FOPC.SaveUnchecked(list);
  for (int32_t i = 0; i < list.Count(); ++i) {
    TOPCItem* item = list[i];
    const std::u16string& name = item->Name();
    // Two names must match in full, while the prefixes cover numbered parts:
    // "printerSettings1.bin" is skipped as well as "printerSettings2.bin".
    if (item->TargetMode() != otmInternal || name == u"calcChain.xml" || name == u"app.xml" ||
        StartsWith(name, u"printerSettings") || StartsWith(name, u"oleObject"))
      continue;

    TOPCItem* parent = item->Parent();
    TXLSSavedFileDataList* target = nullptr;
    std::u16string partTarget = item->Target();
    // Asked first, so a kept parent takes precedence over the parent's type. It finds only parents
    // handled in an earlier turn of the loop, so a parent must come before its children in the
    // list.
    if (const auto at = kept.find(parent); at != kept.end()) {
      target = at->second->AddChilds();
    } else if (parent->Type_() == kOPCRelWorksheet || parent->Type_() == kOPCRelChartsheet) {
      TXLSSavedFileDataSheet& saved = MakeSavedSheet(parent->Id());
      // Tables get a list of their own, which WriteUnusedDataSheet writes after the sheet's other
      // parts.
      target = item->Type_() == kOPCRelTable ? &saved.TableData() : &saved.SheetData();
    } else if (parent == FOPC.Workbook()) {
      target = &FSavedWorkbook;
    } else if (parent->IsRoot()) {
      target = &FSavedRoot;
    } else {
      // The part belongs to a part that a reader consumed and the writer
      // makes anew: it goes below a kept part of that kind when there is
      // one; a picture of such a part is the reader's business.
      TXLSSavedFileData* owner = FSavedRoot.FindByType(parent->Type_());
      if (!owner) owner = FSavedWorkbook.FindByType(parent->Type_());
      if (owner) {
        target = owner->AddChilds();
      } else if (StartsWith(name, u"image")) {
        continue;
      } else {
        // Kept at the package root under its own name in the archive: its
        // relative target would climb out of the package there.
        target = &FSavedRoot;
        // A leading slash makes a target count from the package root: an absolute target of
        // "xl/a/b.xml" is kept as "/xl/a/b.xml".
        partTarget = u"/" + item->AbsoluteTarget();
      }
    }

    std::unique_ptr<TStream> data = item->TakeData();
    // The bytes are already taken here, so those of a custom XML part are freed at the end of this
    // turn. It gets no entry in the map, and its properties part is dropped by its own type.
    if (item->Type_() == kRelCustomXml || item->Type_() == kRelCustomXmlProps) continue;
    // A second relationship to a part kept already is kept with it; so are
    // the relationships of the part reached again, which are the same.
    if (TXLSSavedFileData* part = target->Keep(item->Type_(), partTarget, item->Content(), std::move(data), item->Id()))
      kept[item] = part;
  }
}

// The order of the calls fixes the positions used by the index lookups. If an id is announced
// twice, lookups by id find the first entry.
void TXc12FileData::AddSaveSheet(std::u16string_view AId) { FSavedSheets.push_back({std::u16string(AId), nullptr}); }

void TXc12FileData::BeginSaveToStream(TStream& AZIPStream) {
  // Drops the package that was read, so ReadUnusedData must have run before this if its parts are
  // to be written back.
  FOPC.Clear();
  FOPC.OpenWrite(AZIPStream, FUseAlternateZip);
  TMemoryStream core;
  FDocPropsCore.SaveToStream(core);
  FOPC.AddDocPropsCore(core);
}

// Writes one part and, through WriteList, everything kept below it. When the writer's own part
// wins, the kept part's children and further relationships are left out with it.
void TXc12FileData::WriteSaved(TXLSSavedFileData& APart, TOPCItem* AOwner) {
  // A part the writer made itself under the same name wins.
  if (AOwner->FindByTarget(APart.Target())) return;
  std::u16string id = APart.Id();
  if (!id.empty() && AOwner->Find(id)) id.clear();  // taken: the next free id
  if (APart.External()) {
    TOPCItem* item = FOPC.ItemCreateExternal(AOwner, APart.Type_(), APart.Target(), id);
    FOPC.ItemClose(item);
    APart.WriteMoreRelationships(FOPC, AOwner, *item);
    return;
  }
  TOPCItem* item = FOPC.ItemCreate(AOwner, APart.Type_(), APart.Target(), APart.Content(), id);
  if (APart.Data()) FOPC.ItemWrite(item, *APart.Data());
  FOPC.ItemClose(item);
  APart.WriteMoreRelationships(FOPC, AOwner, *item);
  // The children are related from the item just created, so their relative targets resolve against
  // the same parent as when they were read.
  if (APart.Childs()) WriteList(*APart.Childs(), item);
}

void TXc12FileData::WriteList(TXLSSavedFileDataList& AList, TOPCItem* AOwner) {
  for (int32_t i = 0; i < AList.Count(); ++i) WriteSaved(*AList[i], AOwner);
}

void TXc12FileData::WriteUnusedDataSheet(int32_t AIndex, TOPCItem* AOPCSheet) {
  TXLSSavedFileDataSheet* sheet = SavedSheet(AIndex);
  if (!sheet || !AOPCSheet) return;
  WriteList(sheet->SheetData(), AOPCSheet);
  WriteList(sheet->TableData(), AOPCSheet);
}

void TXc12FileData::WriteUnusedDataSheet(std::u16string_view ASheetRId, TOPCItem* AOPCSheet) {
  // An empty id means the sheet has no read id; without this test it could match an entry
  // announced with an empty id.
  TXLSSavedFileDataSheet* sheet = ASheetRId.empty() ? nullptr : SavedSheet(ASheetRId);
  if (!sheet || !AOPCSheet) return;
  WriteList(sheet->SheetData(), AOPCSheet);
  WriteList(sheet->TableData(), AOPCSheet);
}

void TXc12FileData::WriteUnusedData() {
  for (int32_t i = 0; i < FSavedRoot.Count(); ++i)
    if (!StartsWith(FSavedRoot[i]->Target(), u"../theme/themeOverride")) WriteSaved(*FSavedRoot[i], FOPC.Root());
  if (FSavedWorkbook.Count() > 0) {
    // An open workbook part is demanded only when there is something to hang below it.
    if (!FOPC.Workbook()) throw EXLSException("OPC Workbook is not open.");
    WriteList(FSavedWorkbook, FOPC.Workbook());
  }
}

void TXc12FileData::CommitSaveToStream() {
  // A kept theme is written by WriteUnusedData along with the other workbook parts, so the default
  // is added only in its absence; otherwise the workbook would relate to two themes.
  if (!FSavedWorkbook.FindByType(kOPCRelTheme)) {
    TMemoryStream theme(Xc12DefaultThemeText());
    FOPC.AddTheme(theme, 1);
  }
  WriteUnusedData();
  // Closing comes last, since the parts above still have to go into the open package.
  FOPC.Close();
}

// The stream is the kept one, not a copy: it is valid until the part is deleted, its data is
// replaced or Clear runs.
TStream* TXc12FileData::StreamByName(std::u16string_view AName) const {
  const TXLSSavedFileData* part = FSavedWorkbook.FindByTarget(AName);
  return part ? part->Data() : nullptr;
}

}  // namespace xls
