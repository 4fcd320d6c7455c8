/*
 * Turns formatting changes held on a set of parts, or queued as commands, into cell formats of the
 * style sheet and points cells, rows and columns at them. BeginEdit binds a sheet and resets the
 * parts, so changes to the parts are stated after it and before one of the Apply methods. Those
 * first move queued commands onto the parts, then work cell by cell or through column and row
 * formats. MakeXF merges a target's present format with the parts in scratch objects and adds a
 * format only when the style sheet has no equal one.
 */
#include "workbook/api/XLSCmdFormat.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/CellAreas.h"
#include "workbook/model/IndexObjectList.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"
#include "workbook/model/Xc12XFParts.h"

namespace xls {

namespace {

std::u16string UpperKey(const std::u16string& AName) { return UnicodeUpperCase(AName); }

}  // namespace

// ---- Queued command values ----------------------------------------------------------------------

void TXLSCmdFormatValue::Check(TXLSCmdFormatValueType AType) const {
  // The type comes from the subclass through Type_(), so SetCommand does not alter it. Getters and
  // setters pass here before touching a field: reading an integer from a float value raises
  // instead of yielding the unused FInteger of 0.
  if (Type_() != AType) throw EXLSException("Wrong value type");
}

bool TXLSCmdFormatValue::AsBoolean() const {
  Check(xcfvtBoolean);
  return FBoolean;
}
void TXLSCmdFormatValue::SetAsBoolean(bool AValue) {
  Check(xcfvtBoolean);
  FBoolean = AValue;
}
int32_t TXLSCmdFormatValue::AsInteger() const {
  Check(xcfvtInteger);
  return FInteger;
}
void TXLSCmdFormatValue::SetAsInteger(int32_t AValue) {
  Check(xcfvtInteger);
  FInteger = AValue;
}
double TXLSCmdFormatValue::AsFloat() const {
  Check(xcfvtFloat);
  return FFloat;
}
void TXLSCmdFormatValue::SetAsFloat(double AValue) {
  Check(xcfvtFloat);
  FFloat = AValue;
}
std::u16string TXLSCmdFormatValue::AsString() const {
  Check(xcfvtString);
  return FString;
}
void TXLSCmdFormatValue::SetAsString(const std::u16string& AValue) {
  Check(xcfvtString);
  FString = AValue;
}

TXLSCmdFormatValue* TXLSCmdFormatValues::Items(int32_t AIndex) const {
  // The test runs on the signed index, before the cast to size_t would turn -1 into a huge
  // position.
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[static_cast<size_t>(AIndex)].get();
}

// The list owns the item and hands back a plain pointer. That pointer survives growth of the
// vector, since each item has its own heap block, and ends with Clear.
TXLSCmdFormatValue* TXLSCmdFormatValues::Append(std::unique_ptr<TXLSCmdFormatValue> AItem) {
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand) {
  return Append(std::make_unique<TXLSCmdFormatValueNone>(ACommand));
}
// The overload decides the value's type: the matching subclass is made first so that the setter's
// type check passes.
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, bool AValue) {
  TXLSCmdFormatValue* v = Append(std::make_unique<TXLSCmdFormatValueBoolean>(ACommand));
  v->SetAsBoolean(AValue);
  return v;
}
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, int32_t AValue) {
  TXLSCmdFormatValue* v = Append(std::make_unique<TXLSCmdFormatValueInteger>(ACommand));
  v->SetAsInteger(AValue);
  return v;
}
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, double AValue) {
  TXLSCmdFormatValue* v = Append(std::make_unique<TXLSCmdFormatValueFloat>(ACommand));
  v->SetAsFloat(AValue);
  return v;
}
TXLSCmdFormatValue* TXLSCmdFormatValues::Add(TXLSCmdFormatCommand ACommand, const std::u16string& AValue) {
  TXLSCmdFormatValue* v = Append(std::make_unique<TXLSCmdFormatValueString>(ACommand));
  v->SetAsString(AValue);
  return v;
}

// ---- Default formats ----------------------------------------------------------------------------

void TXLSDefaultFormat::UseByDirectWrite(TXLSEventCell& ACell) const { ACell.SetXF(FXF); }

TXLSDefaultFormat* TXLSDefaultFormats::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return FItems[static_cast<size_t>(AIndex)].get();
}

TXLSDefaultFormat* TXLSDefaultFormats::Find(const std::u16string& AName) const {
  // Names may change after an entry was added: compare the current ones.
  const std::u16string key = UpperKey(AName);
  for (const auto& item : FItems)
    if (UpperKey(item->Name()) == key) return item.get();
  return nullptr;
}

TXLSDefaultFormat* TXLSDefaultFormats::Add(TXc12XF* AXF, const std::u16string& AName) {
  FItems.push_back(std::make_unique<TXLSDefaultFormat>(AXF, AName));
  return FItems.back().get();
}

// Compares addresses and never reads through AItem; nullptr gives false.
bool TXLSDefaultFormats::Contains(const TXLSDefaultFormat* AItem) const {
  return std::ranges::any_of(FItems, [AItem](const auto& AEntry) { return AEntry.get() == AItem; });
}

void TXLSDefaultFormats::Clear() {
  for (const auto& item : FItems)
    if (item->XF() != nullptr) item->XF()->SetLocked(false);
  FItems.clear();
  if (FOnClear) FOnClear();
}

// ---- The command --------------------------------------------------------------------------------

TXLSCmdFormat::TXLSCmdFormat(TXc12Manager* AManager)
    : FManager(AManager),
      FStyles(&AManager->StyleSheet()),
      FAlignment(std::make_unique<TXLSCmdFormatAlignment>(this, FStyles)),
      FNumFmt(std::make_unique<TXLSCmdFormatNumber>(this, FStyles)),
      FFont(std::make_unique<TXLSCmdFormatFont>(this, FStyles)),
      FFill(std::make_unique<TXLSCmdFormatFill>(this, FStyles)),
      FBorder(std::make_unique<TXLSCmdFormatBorder>(this, FStyles)),
      FProtect(std::make_unique<TXLSCmdFormatProtection>(this)),
      FSearchXF(std::make_unique<TXc12XF>()),
      FSearchNumFmt(std::make_unique<TXc12NumberFormat>()),
      FSearchFont(std::make_unique<TXc12Font>()),
      FSearchFill(std::make_unique<TXc12Fill>()),
      FSearchBorder(std::make_unique<TXc12Border>()) {
  Clear();
}

// Defined here and not in the header because the header only forward declares TXLSColumns, and
// destroying FOwnColumns needs the complete type.
TXLSCmdFormat::~TXLSCmdFormat() = default;

void TXLSCmdFormat::Clear() {
  FAlignment->Clear();
  FNumFmt->Clear();
  FFont->Reset();
  FFill->Clear();
  FBorder->Clear();
  FProtect->Clear();
  // MakeXF only replaces FMaxFont with a larger font, so without this reset a big font from an
  // earlier edit would keep setting the row height.
  FMaxFont = nullptr;
}

void TXLSCmdFormat::BeginEdit(TIndexObject* ASheet) {
  TXc12DataWorksheet* sheet = nullptr;
  TXLSColumns* columns = nullptr;
  if (ASheet != nullptr) {
    sheet = dynamic_cast<TXc12DataWorksheet*>(ASheet);
    if (auto* ws = dynamic_cast<TXLSWorksheet*>(ASheet)) {
      sheet = ws->Xc12Sheet();
      columns = &ws->Columns();
    }
    // Last resort for an object that is neither kind of worksheet itself. The static_cast relies
    // on RequestObject returning exactly the type it was asked for.
    if (sheet == nullptr)
      sheet = static_cast<TXc12DataWorksheet*>(ASheet->RequestObject(std::type_index(typeid(TXc12DataWorksheet))));
    if (sheet == nullptr) throw EXLSException("The object supplies no worksheet");
  }
  BeginEdit(sheet, columns);
}

void TXLSCmdFormat::BeginEdit(TXc12DataWorksheet* ASheet, TXLSColumns* AColumns) {
  FAddBlank = true;
  FAlignment->SetMergeCells(false);
  // The binding is rebuilt only for another sheet or another column list. The same sheet without
  // AColumns keeps the list already in use, and a null sheet leaves everything bound as it was.
  if (ASheet != nullptr && (ASheet != FSheet || (AColumns != nullptr && AColumns != FColumns))) {
    // The areas belong to the old sheet's selection; a new column list for the same sheet leaves
    // them in place.
    if (ASheet != FSheet) FAreas = nullptr;
    FSheet = ASheet;
    FCells = &ASheet->Cells();
    if (AColumns != nullptr) {
      FOwnColumns.reset();
      FColumns = AColumns;
    } else {
      // Without a list from the caller, one is built over the sheet's column data and owned here.
      // The assignment frees any earlier own list, so FColumns must be pointed at the new one
      // straight after.
      FOwnColumns = std::make_unique<TXLSColumns>(ASheet->Columns(), FStyles);
      FColumns = FOwnColumns.get();
    }
  }
  Clear();
}

void TXLSCmdFormat::Unbind() {
  FSheet = nullptr;
  FCells = nullptr;
  FColumns = nullptr;
  // This list was built over the sheet's columns, so it has to go together with the pointers into
  // the sheet.
  FOwnColumns.reset();
  FAreas = nullptr;
}

void TXLSCmdFormat::CheckSheet() const {
  if (FSheet == nullptr) throw EXLSException("No worksheet defined fo Apply");
}

// Moves the queue onto the parts, where the changes stay until Clear. The queue is emptied at the
// end, so nested calls, such as Apply() into ApplyCols, find nothing left to repeat. A value of
// the wrong type raises out of the loop: the queue is then still full, while the commands before
// it have already reached the parts.
void TXLSCmdFormat::ExecCommands() {
  for (int32_t i = 0; i < FCommands.Count(); ++i) {
    const TXLSCmdFormatValue& v = *FCommands.Items(i);
    switch (v.Command()) {
      case xcfcCellColor: FFill->BackgroundColor().SetRGB(static_cast<uint32_t>(v.AsInteger())); break;
      case xcfcBorderBottomColor:
        FBorder->SetStyle(cbsMedium);
        FBorder->Color().SetRGB(static_cast<uint32_t>(v.AsInteger()));
        FBorder->SetSide(cbsBottom, true);
        break;
      // AsFloat demands a float value: Add(xcfcFontSize, 12.0) works, while Add(xcfcFontSize, 12)
      // picks the int32_t overload and raises here.
      case xcfcFontSize: FFont->SetSize(v.AsFloat()); break;
      case xcfcFontBold: {
        // Adds to the styles already on the font part, so that bold and italic can be queued
        // together.
        TXc12FontStyles s = FFont->Style();
        s.Include(xfsBold);
        FFont->SetStyle(s);
        break;
      }
      case xcfcFontItalic: {
        TXc12FontStyles s = FFont->Style();
        s.Include(xfsItalic);
        FFont->SetStyle(s);
        break;
      }
      case xcfcIndent: FAlignment->SetIndent(v.AsInteger()); break;
    }
  }
  FCommands.Clear();
}

// An index outside the list or an empty slot yields the default format, so callers need no check
// of their own.
TXc12XF* TXLSCmdFormat::XFAt(int32_t AIndex) const {
  TXc12XF* xf = AIndex >= 0 && AIndex < FStyles->XFs().Count() ? FStyles->XFs().Items(AIndex) : nullptr;
  return xf != nullptr ? xf : FStyles->XFs().DefaultXF();
}

// Builds the wanted format in FSearchXF from the base's properties, changing only the parts
// flagged in FAssigneds, then looks for an equal one. Since no use is counted for the result, a
// caller that wants to keep it must take a use or a lock before the next search can reuse its
// slot.
TXc12XF* TXLSCmdFormat::MakeXF(TXc12XF* ABase, TCmdBorderEdges AEdges) {
  TXc12XF* base = ABase != nullptr ? ABase : FStyles->XFs().DefaultXF();
  TXc12XFParts parts(FStyles, *base);
  // The number format needs both the flag and the part's own Assigned(); the other parts go by
  // their flag alone.
  const bool numAssigned = FAssigneds[xcfpNumber] && FNumFmt->Assigned();
  const bool alignAssigned = FAssigneds[xcfpAlignment];
  const bool protAssigned = FAssigneds[xcfpProtection];
  const bool fillAssigned = FAssigneds[xcfpFill];
  const bool fontAssigned = FAssigneds[xcfpFont];
  const bool borderAssigned = FAssigneds[xcfpBorder];

  TXc12XF& s = *FSearchXF;
  s.AssignProps(*base);
  s.SetXF(base->XF());
  if (alignAssigned) FAlignment->MergeInto(s.Alignment(), base->Alignment());
  if (protAssigned) s.SetProtection(FProtect->Merge(base->Protection()));
  if (numAssigned) {
    FSearchNumFmt->SetValue(parts.BaseNumFmt()->Value());
    FNumFmt->MergeInto(*FSearchNumFmt);
    parts.Change(FSearchNumFmt.get());
  }
  if (fillAssigned) {
    // When no colour is wanted the base's fill is not merged: the style sheet's default fill takes
    // its place.
    if (FFill->NoColor())
      FSearchFill->Assign(*FStyles->Fills().DefaultFill());
    else
      FFill->MergeInto(*FSearchFill, *parts.BaseFill());
    parts.Change(FSearchFill.get());
  }
  if (fontAssigned) {
    FFont->MergeInto(*FSearchFont, *parts.BaseFont());
    parts.Change(FSearchFont.get());
  }
  if (borderAssigned) {
    FBorder->MergeInto(*FSearchBorder, *parts.BaseBorder(), AEdges);
    parts.Change(FSearchBorder.get());
  }
  // The search format is complete only after this call, so Find has to follow it.
  parts.SetWanted(s);

  TXc12XF* result = FStyles->XFs().Find(s);
  if (result == nullptr) {
    // Parent and apply flags are read before AddOrGetFree takes a slot, because a base without
    // uses may lose its own.
    const TXc12XF* parent = base->XF();
    const TXc12ApplyFormats baseApply = base->Apply();
    result = FStyles->XFs().AddOrGetFree();
    result->AssignProps(s);
    result->SetXF(const_cast<TXc12XF*>(parent));
    TXc12ApplyFormats apply = baseApply;
    if (alignAssigned || protAssigned) apply.Include(eafAlignment);
    if (protAssigned) apply.Include(eafProtection);
    parts.Assemble(*result, apply);
    result->SetApply(apply);
  }
  // Runs for reused formats as well as new ones, since a row must fit the font either way. If
  // sizes 11, 20 and 14 are produced in turn, FMaxFont ends on the font of size 20.
  if (fontAssigned && FSetRowHeight && result->Font() != nullptr &&
      (FMaxFont == nullptr || result->Font()->Size() > FMaxFont->Size()))
    FMaxFont = result->Font();
  return result;
}

TXc12XF* TXLSCmdFormat::CachedXF(TXc12XF* ABase, TCmdBorderEdges AEdges) {
  TXc12XF* base = ABase != nullptr ? ABase : FStyles->XFs().DefaultXF();
  // The low eight bits belong to the edges and the base's index sits above them: base 5 with edges
  // 0x03 gives 0x503. Neither the parts nor the mode is in the key, so an entry kept past a change
  // to them would return a format built from the old settings.
  const uint64_t key = (static_cast<uint64_t>(base->Index()) << 8) | AEdges;
  auto it = FCache.find(key);
  if (it != FCache.end()) return it->second;
  TXc12XF* xf = MakeXF(base, AEdges);
  FStyles->XFEditor().UseStyle(xf);
  FCache.emplace(key, xf);
  return xf;
}

// Gives back the one use each entry took in CachedXF. Targets need uses of their own before this
// runs.
void TXLSCmdFormat::ReleaseCache() {
  for (auto& [key, xf] : FCache) FStyles->XFEditor().FreeStyle(xf);
  FCache.clear();
}

// Places a cell within its area. A line between two cells is marked on the upper or left one only.
// With columns 1 to 3 and a single row, column 1 gets top, bottom, left and inside vertical,
// column 2 gets top, bottom and inside vertical, and column 3 gets top, bottom and right. An area
// of one cell has no inside edges.
TCmdBorderEdges TXLSCmdFormat::EdgesOf(int32_t ACol, int32_t ARow, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                       int32_t ARow2, bool ADiagonals) const {
  TCmdBorderEdges e = 0;
  if (ARow == ARow1) e |= CmdEdge(cbsTop);
  if (ARow == ARow2)
    e |= CmdEdge(cbsBottom);
  else
    e |= CmdEdge(cbsInsideHoriz);
  if (ACol == ACol1) e |= CmdEdge(cbsLeft);
  if (ACol == ACol2)
    e |= CmdEdge(cbsRight);
  else
    e |= CmdEdge(cbsInsideVert);
  if (ADiagonals) {
    if (FBorder->Side(cbsDiagLeft)) e |= CmdEdge(cbsDiagLeft);
    if (FBorder->Side(cbsDiagRight)) e |= CmdEdge(cbsDiagRight);
  }
  return e;
}

TXc12XF* TXLSCmdFormat::ColumnXF(int32_t ACol) {
  TXLSColumn& col = FColumns->Items(ACol);
  return col.XF();
}

// Runs carry fonts of their own, which a new cell format would not change. The font changes are
// merged into each run's font separately, so runs keep the differences that the changes do not
// touch. A run without a font is treated as having the default font.
bool TXLSCmdFormat::FormatRuns(int32_t ACol, int32_t ARow, TXc12XF* AXF) {
  TXLSCellItem cell = FCells->FindCell(ACol, ARow);
  if (cell.Data == nullptr || FCells->CellType(cell) != xctString) return false;
  const int32_t index = FCells->GetStringSST(cell);
  TXc12DataSST& sst = *FCells->SST();
  if (index < 0 || index >= sst.TotalCount() || !sst.IsFormatted(index)) return false;
  const PXLSString entry = sst.Items(index);
  TXc12DynFontRunArray runs = TXc12DataSST::GetFontRuns(entry);
  for (TXc12FontRun& run : runs) {
    const TXc12Font* current = run.Font != nullptr ? run.Font : FStyles->Fonts().DefaultFont();
    FFont->MergeInto(*FSearchFont, *current);
    run.Font = FindOrAddPart(FStyles->Fonts(), *FSearchFont);
  }
  // Other cells may share the string: this cell gets a copy of its own.
  const int32_t copy = sst.AddFormattedString(TXc12DataSST::GetText(entry), runs);
  FCells->StoreString(ACol, ARow, AXF->Index(), copy);
  return true;
}

void TXLSCmdFormat::FormatCell(int32_t ACol, int32_t ARow, TCmdBorderEdges AEdges) {
  TXLSCellItem cell = FCells->FindCell(ACol, ARow);
  if (cell.Data != nullptr) {
    // Replace mode ignores the cell's present format and builds on the default one; merge mode
    // builds on what the cell has.
    TXc12XF* xf = FMode == xcfmReplace ? CachedXF(nullptr, AEdges) : CachedXF(XFAt(FCells->GetStyle(cell)), AEdges);
    // FormatRuns stores the string together with the new format index, so SetStyle is not needed
    // after it succeeds.
    if (FAssigneds[xcfpFont] && FormatRuns(ACol, ARow, xf)) return;
    FCells->SetStyle(ACol, ARow, cell, xf->Index());
  } else if (FAddBlank) {
    TXc12XF* base = nullptr;
    if (FMode == xcfmMerge) {
      base = ColumnXF(ACol);
      // A missing cell shows its column's or row's format, so the blank starts from that to keep
      // settings the command does not change. The column is asked first; no format or index 0
      // there sends the search to the row.
      if (base == nullptr || base->Index() == 0) base = XFAt(FCells->GetRowStyle(ARow));
    }
    FCells->StoreBlank(ACol, ARow, CachedXF(base, AEdges)->Index());
  }
}

std::vector<std::pair<int32_t, int32_t>> TXLSCmdFormat::StoredCells(int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                                                     int32_t ARow2) {
  std::vector<std::pair<int32_t, int32_t>> cells;
  // Positions are gathered before any formatting, since FormatCell writes to the same cell store
  // that the iterator walks. The early break relies on rows arriving in ascending order.
  FCells->BeginIterate(ARow1);
  while (FCells->IterateNext()) {
    const int32_t row = FCells->IterCellRow();
    if (row > ARow2) break;
    const int32_t col = FCells->IterCellCol();
    if (row >= ARow1 && col >= ACol1 && col <= ACol2) cells.emplace_back(col, row);
  }
  return cells;
}

void TXLSCmdFormat::ApplyArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  const bool diagonals = FMode == xcfmMerge;
  // Needs 64 bits: a whole sheet has 16384 * 1048576 = 17179869184 cells, beyond int32_t.
  const int64_t size = (int64_t{ACol2} - ACol1 + 1) * (int64_t{ARow2} - ARow1 + 1);
  // Set up before the first cell so that the cached uses are given back even when formatting
  // raises.
  const auto release = OnScopeExit([this] { ReleaseCache(); });
  if (FAddBlank && size <= MaxBlankCells) {
    for (int32_t r = ARow1; r <= ARow2; ++r)
      for (int32_t c = ACol1; c <= ACol2; ++c) FormatCell(c, r, EdgesOf(c, r, ACol1, ARow1, ACol2, ARow2, diagonals));
  } else {
    // Missing cells stay missing here, either because blanks are off or because the area exceeds
    // MaxBlankCells.
    for (const auto& [c, r] : StoredCells(ACol1, ARow1, ACol2, ARow2))
      FormatCell(c, r, EdgesOf(c, r, ACol1, ARow1, ACol2, ARow2, diagonals));
  }
}

void TXLSCmdFormat::GrowRows(int32_t ARow1, int32_t ARow2) {
  if (!FSetRowHeight || FMaxFont == nullptr) return;
  // Size 11 gives (11 + 4) * 20 = 300, and size 409 gives 8260, cut to 8190. The check below
  // protects the cast, since converting NaN or an out-of-range number to uint16_t is undefined.
  const double wanted = (FMaxFont->Size() + 4) * 20;
  if (!std::isfinite(wanted) || wanted <= 0) return;
  const auto height = static_cast<uint16_t>(std::min(wanted, 8190.0));
  // Only rows with a record have a height to grow: walk the stored rows.
  std::vector<int32_t> rows;
  FCells->BeginIterateRow(ARow1 - 1);
  while (FCells->IterateNextRow() && FCells->IterCellRow() <= ARow2) rows.push_back(FCells->IterCellRow());
  for (int32_t r : rows) {
    TXLSMMURowHeader* hdr = FCells->FindRow(r);
    // A custom height is kept, and a row that is already tall enough is never shrunk.
    if (hdr == nullptr || hdr->RowOptions().Contains(xroCustomHeight) || hdr->Height() >= height) continue;
    hdr->SetHeight(height);
  }
}

void TXLSCmdFormat::Apply(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  CheckSheet();
  ExecCommands();
  // Swapping comes before clamping, so columns 5 to -2 become -2 to 5 and then 0 to 5. Each bound
  // is clamped on one side only: columns 20000 to 20005 become 20000 to 16383, which the test
  // below recognises as outside.
  if (ACol1 > ACol2) std::swap(ACol1, ACol2);
  if (ARow1 > ARow2) std::swap(ARow1, ARow2);
  ACol1 = std::max(ACol1, 0);
  ARow1 = std::max(ARow1, 0);
  ACol2 = std::min(ACol2, MaxCol);
  ARow2 = std::min(ARow2, MaxRow);
  // Wholly outside the sheet: nothing to format.
  if (ACol1 > ACol2 || ARow1 > ARow2) return;
  const int64_t size = (int64_t{ACol2} - ACol1 + 1) * (int64_t{ARow2} - ARow1 + 1);
  // Four whole columns hold 4 * 1048576 = 4194304 cells, exactly MaxBlankCells, and are still
  // filled cell by cell; five go to ApplyCols. A larger area spanning neither all rows nor all
  // columns falls through to ApplyArea, which then formats stored cells only.
  if (FAddBlank && size > MaxBlankCells) {
    // Too large to fill with blanks: whole columns and rows take the
    // format as column and row formats, which missing cells show.
    if (ARow1 == 0 && ARow2 == MaxRow) {
      ApplyCols(ACol1, ACol2);
      return;
    }
    if (ACol1 == 0 && ACol2 == MaxCol) {
      ApplyRows(ARow1, ARow2);
      return;
    }
  }
  ApplyArea(ACol1, ARow1, ACol2, ARow2);
  GrowRows(ARow1, ARow2);
}

// Queued commands reach the parts even when there are no areas to format. Unlike the rectangle
// version, this one gives full-height areas column formats whatever their size, and an area
// covering the whole sheet meets that test first.
void TXLSCmdFormat::Apply() {
  ExecCommands();
  if (FAreas == nullptr || FSheet == nullptr) return;
  for (int32_t i = 0; i < FAreas->Count(); ++i) {
    const TCellArea& a = *FAreas->Items(i);
    if (a.Row1() == 0 && a.Row2() == MaxRow)
      ApplyCols(a.Col1(), a.Col2());
    else if (a.Col1() == 0 && a.Col2() == MaxCol)
      ApplyRows(a.Row1(), a.Row2());
    else
      Apply(a.Col1(), a.Row1(), a.Col2(), a.Row2());
  }
}

// Sets the column formats, which missing cells show, and then reformats the stored cells, because
// those carry a format index of their own.
void TXLSCmdFormat::ApplyCols(int32_t ACol1, int32_t ACol2) {
  CheckSheet();
  ExecCommands();
  ACol1 = std::clamp(ACol1, 0, MaxCol);
  ACol2 = std::clamp(ACol2, 0, MaxCol);
  if (ACol1 > ACol2) return;
  const TCmdBorderEdges sides = FBorder->SidesSet();
  TXc12XFEditor& editor = FStyles->XFEditor();
  TXc12XF* xf = MakeXF(nullptr, sides);
  std::unique_ptr<TXc12Columns> list = FColumns->BeginSetStyle(ACol1, ACol2, xf);
  if (list) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      TXc12Column& col = *list->Items(i);
      TXc12XF* newXF = FMode == xcfmReplace ? xf : MakeXF(col.Style(), sides);
      // The new use is taken before the old one is released. When both are the same format, the
      // other order could drop its last use in between.
      editor.UseStyle(newXF);
      if (col.Style() != nullptr) editor.FreeStyle(col.Style());
      col.SetStyle(newXF);
    }
    FColumns->EndSetStyle(std::move(list));
  }
  const bool addBlank = FAddBlank;
  // Blanks are turned off because one full column has 1048576 cells, below MaxBlankCells, and
  // ApplyArea would otherwise fill it with blanks.
  FAddBlank = false;
  const auto restore = OnScopeExit([this, addBlank] { FAddBlank = addBlank; });
  if (FMode == xcfmReplace) {
    ApplyArea(ACol1, 0, ACol2, MaxRow);
  } else {
    // Only stored cells, each placed in an area spanning every row.
    const auto release = OnScopeExit([this] { ReleaseCache(); });
    for (const auto& [c, r] : StoredCells(ACol1, 0, ACol2, MaxRow))
      FormatCell(c, r, EdgesOf(c, r, ACol1, 0, ACol2, MaxRow, true));
  }
}

void TXLSCmdFormat::ApplyRows(int32_t ARow1, int32_t ARow2) {
  CheckSheet();
  ExecCommands();
  ARow1 = std::clamp(ARow1, 0, MaxRow);
  ARow2 = std::clamp(ARow2, 0, MaxRow);
  if (ARow1 > ARow2) return;
  const TCmdBorderEdges sides = FBorder->SidesSet();
  TXc12XFEditor& editor = FStyles->XFEditor();
  for (int32_t r = ARow1; r <= ARow2; ++r) {
    TXLSMMURowHeader* hdr = FCells->FindRow(r);
    // Only a row with a record has a format to merge with; other rows start from the default
    // format and get a record below, even if they hold no cells.
    TXc12XF* xf = FMode == xcfmMerge && hdr != nullptr ? CachedXF(XFAt(hdr->Style()), sides) : CachedXF(nullptr, sides);
    if (hdr == nullptr) {
      FCells->AddRow(r, xf->Index());
    } else if (hdr->Style() != xf->Index()) {
      // Use before release, as for columns. A row whose index stays the same skips this branch,
      // leaving the counts untouched.
      editor.UseStyle(xf);
      const int32_t old = hdr->Style();
      hdr->SetStyle(static_cast<uint16_t>(xf->Index()));
      editor.FreeStyle(old);
    }
  }
  ReleaseCache();
  // Keeps the call below from coming back here: with blanks on, Apply would send a large
  // full-width area to ApplyRows again. With blanks off it reformats the stored cells and grows
  // the rows.
  FAddBlank = false;
  const auto restore = OnScopeExit([this] { FAddBlank = true; });
  Apply(0, ARow1, MaxCol, ARow2);
}

// Workbooks of versions before Excel 2007 have 256 columns, so their last index is 255.
void TXLSCmdFormat::ApplySheet() { ApplyCols(0, FManager->Version() < xvExcel2007 ? 255 : MaxCol); }

// Builds on the default format with all eight edge bits set, as a named format has no position in
// an area. It needs no bound sheet, and it does not run queued commands: only changes already on
// the parts go in.
TXLSDefaultFormat* TXLSCmdFormat::AddAsDefault(const std::u16string& AName) {
  TXc12XF* xf = MakeXF(nullptr, 0xFF);
  TXLSDefaultFormat* entry = FDefaults.Add(xf, AName);
  xf->SetLocked(true);
  if (xf->NumFmt()) xf->NumFmt()->SetLocked(true);
  if (xf->Fill()) xf->Fill()->SetLocked(true);
  if (xf->Border()) xf->Border()->SetLocked(true);
  if (xf->Font()) xf->Font()->SetLocked(true);
  return entry;
}

}  // namespace xls
