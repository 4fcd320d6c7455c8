/*
 * Builds and reads the in-memory tree of a rich-text document: paragraph lists hold paragraphs and
 * tables, tables hold rows of cells, and each cell holds a paragraph list again, so text
 * collection and last-paragraph lookups recurse through nested tables. Each container owns its
 * children through unique pointers and hands out plain ones, while children keep plain pointers
 * back up. The root data with the master property sets is passed down that tree, so a run,
 * paragraph, table or style can base its own set on the shared master. Parents must therefore
 * exist before children are created and must outlive them.
 */
#include "workbook/richtext/RTDocDocument.h"

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "workbook/richtext/RTDocFormatData.h"

namespace xls {

namespace {

// Shared bounds check of the list getters. With two items, indexes 0 and 1 are served, while -1
// and 2 go to RaiseListIndexError. The result stays owned by the list and remains valid while the
// list grows, because only the unique pointers move.
template <typename T>
T* RTDocDocumentItem(const std::vector<std::unique_ptr<T>>& AItems, int32_t AIndex) {
  if (AIndex < 0 || static_cast<size_t>(AIndex) >= AItems.size()) RaiseListIndexError(AIndex);
  return AItems[static_cast<size_t>(AIndex)].get();
}

}  // namespace

// ---- Root data and page settings ----

TRTDocRootData::TRTDocRootData()
    : FMasterCHP(std::make_unique<TRTDocCHP>()),
      FMasterPAP(std::make_unique<TRTDocPAP>()),
      FMasterTAP(std::make_unique<TRTDocTAP>()) {}

// The comparison is strict, so a square page, including the initial 0 by 0 one, counts as
// portrait.
bool TRTDocSEP::Landscape() const { return FPageHeight < FPageWidth; }

void TRTDocSEP::SetLandscape(bool AValue) {
  // Swapping only on a mismatch makes repeated calls harmless: 600 by 800 set to true becomes 800
  // by 600, and a second true leaves it so. Margins are not rotated along with the page.
  if (AValue != Landscape()) std::swap(FPageWidth, FPageHeight);
}

// ---- Hyperlinks ----

TRTDocHyperlink* TRTDocHyperlinks::GetItems(int32_t AIndex) const { return RTDocDocumentItem(FItems, AIndex); }

TRTDocHyperlink* TRTDocHyperlinks::Add(const std::u16string& AURL) {
  FItems.push_back(std::make_unique<TRTDocHyperlink>(AURL));
  return FItems.back().get();
}

// ---- Runs ----

TRTDocCHP* TRTDocCharRun::AddCHPX() {
  // The master is reached through the parent run list, so the run needs a non-null parent here.
  // Later calls return the same set, keeping what was already stored in it.
  if (!FCHPX) FCHPX = std::make_unique<TRTDocCHP>(FParent->RootData()->MasterCHP());
  return FCHPX.get();
}

TRTDocCharRun* TRTDocCharRuns::GetItems(int32_t AIndex) const { return RTDocDocumentItem(FItems, AIndex); }

TRTDocCharRun* TRTDocCharRuns::Add(const std::u16string& AText) {
  auto run = std::make_unique<TRTDocCharRun>(this);
  run->SetText(AText);
  FItems.push_back(std::move(run));
  return FItems.back().get();
}

TRTDocCharRunTab* TRTDocCharRuns::AddTab() {
  auto run = std::make_unique<TRTDocCharRunTab>(this);
  // The typed pointer is taken before the move, since the list stores its items as the base run
  // type and the local pointer is empty afterwards.
  TRTDocCharRunTab* result = run.get();
  FItems.push_back(std::move(run));
  return result;
}

TRTDocCharRunBreak* TRTDocCharRuns::AddBreak(TXWCharRunBreakType ABreakType) {
  auto run = std::make_unique<TRTDocCharRunBreak>(this, ABreakType);
  TRTDocCharRunBreak* result = run.get();
  FItems.push_back(std::move(run));
  return result;
}

// Ownership of ACHPX passes to the run; when it is null, a later AddCHPX creates a set based on
// the master. The hyperlink is only referred to, so it must not be destroyed while the run still
// uses it.
TRTDocCharRunHyperlink* TRTDocCharRuns::AddHyperlink(std::unique_ptr<TRTDocCHP> ACHPX, TRTDocHyperlink* AHyperlink) {
  auto run = std::make_unique<TRTDocCharRunHyperlink>(this, AHyperlink);
  run->FCHPX = std::move(ACHPX);
  TRTDocCharRunHyperlink* result = run.get();
  FItems.push_back(std::move(run));
  return result;
}

TRTDocCharRun* TRTDocCharRuns::First() const { return FItems.empty() ? nullptr : FItems.front().get(); }

// ---- Tab stops ----

TRTDocTabStop* TRTDocTabStops::GetItems(int32_t AIndex) const { return RTDocDocumentItem(FItems, AIndex); }

TRTDocTabStop* TRTDocTabStops::Add(TRTDocTabStopAlignment AAlignment, double APosition) {
  auto tab = std::make_unique<TRTDocTabStop>();
  tab->SetAlignment(AAlignment);
  tab->SetPosition(APosition);
  FItems.push_back(std::move(tab));
  return FItems.back().get();
}

TRTDocTabStop* TRTDocTabStops::Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

// ---- Paragraphs ----

TRTDocLogPara::TRTDocLogPara(TRTDocLogParas* AParent)
    : TRTDocLogParaItem(AParent), FRuns(std::make_unique<TRTDocCharRuns>(AParent->RootData())) {}

TRTDocLogPara::~TRTDocLogPara() = default;

TRTDocPAP* TRTDocLogPara::AddPAPX() {
  if (!FPAPX) FPAPX = std::make_unique<TRTDocPAP>(FParent->RootData()->MasterPAP());
  return FPAPX.get();
}

TRTDocTabStops* TRTDocLogPara::AddTabStops() {
  if (!FTabs) FTabs = std::make_unique<TRTDocTabStops>();
  return FTabs.get();
}

// The master set goes in first and the paragraph's own set is applied on top of it, so the order
// of these two steps matters.
void TRTDocLogPara::SetupParaData(TRTDocParaData& AParaData) const {
  AParaData.Reset(FParent->RootData()->MasterPAP());
  if (FPAPX) AParaData.Apply(*FPAPX);
}

// Run texts are joined without a separator: runs "ab" and "cd" give "abcd".
std::u16string TRTDocLogPara::PlainText() const {
  std::u16string text;
  for (int32_t i = 0; i < FRuns->Count(); ++i) text += FRuns->GetItems(i)->Text();
  return text;
}

TRTDocLogParas::TRTDocLogParas(TRTDocRootData* ARootData) : FRootData(ARootData) {}

TRTDocLogParas::~TRTDocLogParas() = default;

TRTDocLogParaItem* TRTDocLogParas::GetItems(int32_t AIndex) const { return RTDocDocumentItem(FItems, AIndex); }

TRTDocLogPara* TRTDocLogParas::_Add() {
  FItems.push_back(std::make_unique<TRTDocLogPara>(this));
  return static_cast<TRTDocLogPara*>(FItems.back().get());
}

TRTDocLogPara* TRTDocLogParas::AppendPara() { return _Add(); }

// The caller owns the result, which does not show up in Count or PlainText. It still points back
// to this list, so the list must outlive it.
std::unique_ptr<TRTDocLogPara> TRTDocLogParas::CreatePara() { return std::make_unique<TRTDocLogPara>(this); }

TRTDocTable* TRTDocLogParas::AddTable() {
  FItems.push_back(std::make_unique<TRTDocTable>(this));
  return static_cast<TRTDocTable*>(FItems.back().get());
}

TRTDocLogPara* TRTDocLogParas::GetPara(int32_t AIndex) const {
  TRTDocLogParaItem* item = GetItems(AIndex);
  // The type check is what makes the static cast below valid. A bad index is already handled in
  // GetItems, before the type is looked at.
  if (item->Type_() != alptPara) throw EXLSException("Item is not para");
  return static_cast<TRTDocLogPara*>(item);
}

TRTDocTable* TRTDocLogParas::GetTable(int32_t AIndex) const {
  TRTDocLogParaItem* item = GetItems(AIndex);
  if (item->Type_() != alptTable) throw EXLSException("Item is not table");
  return static_cast<TRTDocTable*>(item);
}

// Only the last item is examined, with no step back to earlier ones: a paragraph followed by a
// table without rows gives null, although the list holds a paragraph. For nested tables the call
// comes back here through the last row and its last cell.
TRTDocLogPara* TRTDocLogParas::Last() const {
  TRTDocLogParaItem* item = _Last();
  if (item == nullptr) return nullptr;
  if (item->Type_() == alptPara) return static_cast<TRTDocLogPara*>(item);
  return static_cast<TRTDocTable*>(item)->LastPara();
}

TRTDocLogParaItem* TRTDocLogParas::_Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

// Destroys the items with everything below them, so pointers to their runs, rows or cells become
// invalid. The auto numbering setting is kept.
void TRTDocLogParas::Clear() { FItems.clear(); }

// Neither paragraphs nor table cells are separated in the result; a caller that needs line breaks
// has to walk the items itself.
std::u16string TRTDocLogParas::PlainText() const {
  std::u16string text;
  for (const auto& item : FItems) text += item->PlainText();
  return text;
}

// ---- Tables ----

TRTDocTableCell::TRTDocTableCell(TRTDocTableRow* ARow)
    : FRow(ARow), FParas(std::make_unique<TRTDocLogParas>(ARow->Table()->Parent()->RootData())) {}

TRTDocTableCell::~TRTDocTableCell() = default;

TRTDocTableCellProps* TRTDocTableCell::AddProps() {
  // Unlike the character and paragraph sets, cell properties have no master and start from their
  // own defaults.
  if (!FProps) FProps = std::make_unique<TRTDocTableCellProps>();
  return FProps.get();
}

std::u16string TRTDocTableCell::PlainText() const { return FParas->PlainText(); }

// The row's parent is the row container, whose parent is the table. The cell constructor climbs
// this path to reach the root data, so a row must be attached to a table's rows before it gets
// cells.
TRTDocTable* TRTDocTableRow::Table() const { return FParent->Parent(); }

TRTDocTableCell* TRTDocTableRow::GetCells(int32_t AIndex) const { return RTDocDocumentItem(FItems, AIndex); }

TRTDocTableCell* TRTDocTableRow::Add() {
  FItems.push_back(std::make_unique<TRTDocTableCell>(this));
  return FItems.back().get();
}

TRTDocTableCell* TRTDocTableRow::Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

TRTDocLogPara* TRTDocTableRow::LastPara() const {
  TRTDocTableCell* cell = Last();
  // A last cell without paragraphs gives null, even when earlier cells of the row have some.
  return cell ? cell->Paras()->Last() : nullptr;
}

std::u16string TRTDocTableRow::PlainText() const {
  std::u16string text;
  for (const auto& cell : FItems) text += cell->PlainText();
  return text;
}

TRTDocTableRow* TRTDocTableRows::GetItems(int32_t AIndex) const { return RTDocDocumentItem(FItems, AIndex); }

TRTDocTableRow* TRTDocTableRows::Add() {
  FItems.push_back(std::make_unique<TRTDocTableRow>(this));
  return FItems.back().get();
}

TRTDocTableRow* TRTDocTableRows::Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }

TRTDocTable::TRTDocTable(TRTDocLogParas* AParent)
    : TRTDocLogParaItem(AParent),
      FRows(std::make_unique<TRTDocTableRows>(this)),
      FTAPX(std::make_unique<TRTDocTAP>(AParent->RootData()->MasterTAP())) {}

TRTDocTable::~TRTDocTable() = default;

TRTDocTableRow* TRTDocTable::Add() { return FRows->Add(); }

int32_t TRTDocTable::Count() const { return FRows->Count(); }

TRTDocTableRow* TRTDocTable::GetItems(int32_t AIndex) const { return FRows->GetItems(AIndex); }

TRTDocTableCell* TRTDocTable::LastCell() const {
  TRTDocTableRow* row = FRows->Last();
  return row ? row->Last() : nullptr;
}

TRTDocLogPara* TRTDocTable::LastPara() const {
  TRTDocTableRow* row = FRows->Last();
  return row ? row->LastPara() : nullptr;
}

std::u16string TRTDocTable::PlainText() const {
  std::u16string text;
  for (int32_t i = 0; i < FRows->Count(); ++i) text += FRows->GetItems(i)->PlainText();
  return text;
}

// ---- Styles ----

TRTDocCharStyle::TRTDocCharStyle(TRTDocStyles* AStyles)
    : TRTDocStyle(AStyles), FCHPX(std::make_unique<TRTDocCHP>(AStyles->RootData()->MasterCHP())) {}

TRTDocParaStyle::TRTDocParaStyle(TRTDocStyles* AStyles)
    : TRTDocStyle(AStyles), FPAPX(std::make_unique<TRTDocPAP>(AStyles->RootData()->MasterPAP())) {}

TRTDocStyles::~TRTDocStyles() = default;

// The entries are pairs of id and pointer, not unique pointers, so the bounds check is written out
// here instead of using the shared helper.
TRTDocStyle* TRTDocStyles::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].second;
}

const std::u16string& TRTDocStyles::GetIds(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)].first;
}

// The match is exact, including case, whereas FindByName ignores case.
int32_t TRTDocStyles::IndexOfId(const std::u16string& AId) const {
  auto it = FIndex.find(AId);
  return it == FIndex.end() ? -1 : it->second;
}

std::u16string TRTDocStyles::NewId(const std::u16string& AName) const {
  // The counter's text is appended to the id built so far, so a third
  // "Normal" becomes "Normal12".
  std::u16string id = AName;
  int counter = 1;
  while (FIndex.count(id) != 0) {
    // The limit is tested before appending, so counters 1 to 1000 are tried and the exception
    // comes when the id is still taken after that.
    if (counter > 1000) throw EXLSException("Can not create style id");
    for (char c : std::to_string(counter)) id += static_cast<char16_t>(c);
    ++counter;
  }
  return id;
}

// Expects an id that is not in the index yet, as NewId supplies. Count is read before the list
// grows, so it equals the position the style is about to get: 2 for the third style. The id is
// copied into both the index and the list, so it must be set before this call.
void TRTDocStyles::Put(std::unique_ptr<TRTDocStyle> AStyle) {
  FIndex.emplace(AStyle->Id(), Count());
  FItems.emplace_back(AStyle->Id(), AStyle.get());
  FObjects.push_back(std::move(AStyle));
}

TRTDocCharStyle* TRTDocStyles::AddChar(const std::u16string& AName) {
  // Choosing the id first means that a failure leaves the list unchanged. The name is stored as
  // given, so a second "Normal" has the id "Normal1" but still the name "Normal".
  std::u16string id = NewId(AName);
  auto style = std::make_unique<TRTDocCharStyle>(this);
  style->SetId(id);
  style->SetName(AName);
  TRTDocCharStyle* result = style.get();
  Put(std::move(style));
  return result;
}

TRTDocParaStyle* TRTDocStyles::AddPara(const std::u16string& AName) {
  std::u16string id = NewId(AName);
  auto style = std::make_unique<TRTDocParaStyle>(this);
  style->SetId(id);
  style->SetName(AName);
  TRTDocParaStyle* result = style.get();
  Put(std::move(style));
  return result;
}

TRTDocStyle* TRTDocStyles::FindByName(const std::u16string& AName, TRTDocStyleType AType) const {
  // Names may repeat, also between character and paragraph styles, so the type is compared too and
  // the earliest match in list order wins.
  for (const auto& item : FItems)
    if (item.second->Type_() == AType && UnicodeSameText(item.second->Name(), AName)) return item.second;
  return nullptr;
}

void TRTDocStyles::GetAllStyles(std::vector<std::pair<std::u16string, TRTDocStyle*>>& AList) const {
  // Existing entries of AList are kept, and the added pointers still belong to this style list.
  AList.insert(AList.end(), FItems.begin(), FItems.end());
}

void TRTDocStyles::Clear() {
  // The objects stay alive: property sets of the body may still refer to them.
  FItems.clear();
  // The index stores positions in the list, so both must be emptied together. Afterwards every id
  // is free again and a new "Normal" gets the plain id at position 0.
  FIndex.clear();
}

// ---- The document ----

TRTDocLogDocEditor::TRTDocLogDocEditor()
    : FRootData(std::make_unique<TRTDocRootData>()),
      FSEP(std::make_unique<TRTDocSEP>()),
      FStyles(std::make_unique<TRTDocStyles>(FRootData.get())),
      FHyperlinks(std::make_unique<TRTDocHyperlinks>()),
      FParas(std::make_unique<TRTDocLogParas>(FRootData.get())) {}

// Members are destroyed in reverse order of declaration, so the body goes first and the root data
// last; the body and the styles hold plain pointers to that root data.
TRTDocLogDocEditor::~TRTDocLogDocEditor() = default;

std::u16string TRTDocLogDocEditor::PlainText() const { return FParas->PlainText(); }

void TRTDocLogDocEditor::Clear() { FParas->Clear(); }

}  // namespace xls
