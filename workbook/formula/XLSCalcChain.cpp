#include "workbook/formula/XLSCalcChain.h"

#include <algorithm>
#include <map>
#include <span>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "workbook/formula/XLSCircPtgsStack.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaEvaluator.h"
#include "workbook/model/XLSCellAreaWalk.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// Names within names are followed as deep as the evaluation runs them (its
// own run counts as one level), and as many as it runs for one formula.
constexpr int32_t kMaxNameDepth = XLS_EVAL_MAXDEPTH - 1;
constexpr int32_t kMaxNames = XLS_EVAL_MAXNAMES;

// The fields of an own area (12 bytes: rows, then columns), flags removed.
void OwnArea(const TXLSPtgs* AField, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) {
  PtgsResolveArea(AField, false, 0, 0, ACol1, ARow1, ACol2, ARow2);
}

// Functions some argument of which holds references whose cells they do
// not read, or read in part (the stack simulation decides which).
bool ReadsArgumentsInPart(int32_t AFuncId) {
  switch (AFuncId) {
    case kFuncLookup: case kFuncHLookup: case kFuncVLookup:
    case kFuncRow: case kFuncColumn: case kFuncRows: case kFuncColumns: case kFuncAreas: case kFuncIsRef:
    case kFuncOffset: case kFuncIndex:
      return true;
    default:
      return false;
  }
}

}  // namespace

TXLSCalcChainBuilder::TXLSCalcChainBuilder(TXc12Manager& AManager, const TXLSFormulaContext* AContext)
    : FManager(AManager), FContext(AContext) {}

void TXLSCalcChainBuilder::Clear() {
  FFormulas = {};
  FCodes = {};
  FNear = 0;
  FFormulaCols = {};
  FFormulaRows = {};
  FFilled = {};
  FFilledHeight = {};
  FChainSheet = -1;
  FPtgsList = {};
  FDepList.Clear();
  FNameRelations.clear();
  FNewNameRelations.clear();
  FFormulasHeld = false;
  BeginFormula();
}

void TXLSCalcChainBuilder::BeginFormula() {
  FPtgsList.clear();
  FNamePath.clear();
  FNamesCollected = 0;
  FNameLoopRefs.clear();
}

template <class TEach>
void TXLSCalcChainBuilder::ForEachFormula(TEach AEach) {
  TXc12DataWorksheets& sheets = FManager.Worksheets();
  // The last sheet index stands for names.
  const int32_t count = std::min(sheets.Count(), static_cast<int32_t>(kNameSheet));
  for (int32_t s = 0; s < count; ++s) {
    TXLSCellMMU& cells = sheets.Items(s)->Cells();
    // Formulas are extended items: the walk passes over runs of constants
    // whole instead of stepping through every cell of the sheet.
    TXLSCellAreaWalk walk(cells, 0, 0, XLS_MAXCOL, XLS_MAXROW);
    walk.ForEachExtended([&] {
      const TXLSCellItem cell = walk.Item();
      if (!cells.IsFormula(cell)) return true;
      const TXLSCellFormulaType type = cells.FormulaType(cell);
      if (type == xcftArrayChild || type == xcftArrayChild97 || type == xcftDataTableChild) return true;
      const int32_t col = walk.Col(), row = walk.Row();
      if (!CellInSheetLimits(col, row)) return true;
      const TXLSPtgs* ptgs = nullptr;
      int32_t size = 0;
      cells.CompiledFormulaPtgs(cell, ptgs, size);
      TXLSFormulaArea area;
      const bool fills = (type == xcftArray || type == xcftDataTable) && cells.GetFormulaTargetArea(cell, area) &&
                         CellInSheetLimits(area.Col1, area.Row1) && CellInSheetLimits(area.Col2, area.Row2) &&
                         !(area.Col1 == area.Col2 && area.Row1 == area.Row2);
      AEach(TXLS3dCompactRef{static_cast<uint16_t>(s), static_cast<uint16_t>(col), row}, ptgs, size,
            fills ? &area : nullptr);
      return true;
    });
  }
}

void TXLSCalcChainBuilder::CollectFormulas(int32_t ASheet, bool AKeepCode) {
  FFormulas.clear();
  FCodes.clear();
  FFormulaCols.clear();
  FFormulaRows.clear();
  FFilled.clear();
  FFilledHeight.clear();
  ForEachFormula([this, ASheet, AKeepCode](const TXLS3dCompactRef& ARef, const TXLSPtgs* APtgs, int32_t APtgsSize,
                                           const TXLSFormulaArea* AFills) {
    if (ASheet >= 0 && ARef.SheetId != ASheet) return;
    FFormulas.push_back(ARef);
    if (AKeepCode) FCodes.push_back({APtgs, APtgsSize});
    NoteFormulaRows(ARef);
    if (!AFills) return;
    int32_t c1 = AFills->Col1, r1 = AFills->Row1, c2 = AFills->Col2, r2 = AFills->Row2;
    NormalizeArea(c1, r1, c2, r2);
    FFilled.push_back({ARef, c1, r1, c2, r2});
    if (FFilledHeight.size() <= ARef.SheetId) FFilledHeight.resize(ARef.SheetId + 1u, 0);
    FFilledHeight[ARef.SheetId] = std::max(FFilledHeight[ARef.SheetId], r2 - r1);
  });
  FFormulas.shrink_to_fit();
  std::sort(FFilled.begin(), FFilled.end(), [](const TFilledArea& A, const TFilledArea& B) {
    return A.Anchor.SheetId != B.Anchor.SheetId ? A.Anchor.SheetId < B.Anchor.SheetId : A.Row1 < B.Row1;
  });
  FFormulasHeld = true;
}

void TXLSCalcChainBuilder::NoteFormulaRows(const TXLS3dCompactRef& ARef) {
  if (FFormulaRows.size() <= ARef.SheetId) {
    FFormulaRows.resize(ARef.SheetId + 1u);
    FFormulaCols.resize(ARef.SheetId + 1u);
  }
  auto note = [&ARef](TRowSpan& ASpan) {
    if (ASpan.First > ASpan.Last) {
      ASpan.First = ASpan.Last = ARef.Row;
    } else {
      ASpan.First = std::min(ASpan.First, ARef.Row);
      ASpan.Last = std::max(ASpan.Last, ARef.Row);
    }
  };
  note(FFormulaRows[ARef.SheetId]);
  // The columns past the first ones share their last entry, so that a
  // sheet's entries stay few whatever column its formulas stand in.
  std::vector<TRowSpan>& cols = FFormulaCols[ARef.SheetId];
  const size_t col = std::min<size_t>(ARef.Col, kColumnsNoted);
  if (cols.size() <= col) cols.resize(col + 1);
  note(cols[col]);
}

bool TXLSCalcChainBuilder::MayHoldFormulas(uint16_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                           int32_t ARow2) const {
  if (ASheet >= FFormulaRows.size()) return false;
  auto meets = [ARow1, ARow2](const TRowSpan& ASpan) {
    return ASpan.First <= ASpan.Last && ASpan.First <= ARow2 && ASpan.Last >= ARow1;
  };
  if (!meets(FFormulaRows[ASheet])) return false;
  const std::vector<TRowSpan>& cols = FFormulaCols[ASheet];
  ACol1 = std::min(std::max(ACol1, 0), kColumnsNoted);
  ACol2 = std::min(ACol2, static_cast<int32_t>(cols.size()) - 1);
  // Wide areas are left to the search rather than looked at column by
  // column.
  constexpr int32_t kColumnsLookedAt = 64;
  if (ACol2 - ACol1 >= kColumnsLookedAt) return true;
  for (int32_t c = ACol1; c <= ACol2; ++c)
    if (meets(cols[static_cast<size_t>(c)])) return true;
  return false;
}

bool TXLSCalcChainBuilder::Build(TXLSCalcChain& AChain) {
  AChain.Clear();
  Clear();
  CollectFormulas(-1, true);

  for (size_t f = 0; f < FFormulas.size(); ++f) {
    const TXLS3dCompactRef ref = FFormulas[f];
    FNear = f;
    FDepList.Add(ref);
    BeginFormula();
    // The lookups of one formula decide which of its references count.
    FHasIgnoreCircularFunc = false;
    try {
      CollectPtgs(FCodes[f].Ptgs, FCodes[f].Size, false);
    } catch (const EXLSException&) {
      // Unreadable byte code refers to nothing here; its evaluation
      // reports it.
      FPtgsList.clear();
    }
    if (FHasIgnoreCircularFunc) IgnoreUnreadArguments();
    ResolvePrecedents(ref);
    // What the formula read through references made as it ran, the last
    // time it was calculated.
    if (const auto read = FReads.find(ref); read != FReads.end())
      for (const TXLS3dCompactRef& cell : read->second) FDepList.AddRef(cell);
    if (FDepList.Last().size() == 1) {
      FDepList.DeleteLast();
      AChain.Add(ref);
    }
  }
  // Names on a loop depend on one another as their codes say. Their lists
  // come last, as their stand-in cells sort: the lists stay sorted by their
  // first cell.
  for (const auto& [name, used] : FNewNameRelations) {
    FDepList.Add(NameRef(name));
    FDepList.AddRef(NameRef(used));
  }
  FDepList.EndAddRefs();
  BeginFormula();
  FPtgsList = {};
  // The searches are done: the sort needs the room more.
  FFormulas = {};
  FCodes = {};
  FNear = 0;
  FFormulaCols = {};
  FFormulaRows = {};
  FFilled = {};
  FFormulasHeld = false;

  TTopoSort sort;
  const bool acyclic = sort.Sort(FDepList);
  AChain.Reserve(AChain.Count() + sort.OutputCount());
  for (int32_t i = sort.OutputCount() - 1; i >= 0; --i)
    if (sort.Output(i).SheetId != kNameSheet) AChain.Add(sort.Output(i));
  const TDepRefsItems& loops = sort.Circular();
  for (int32_t i = 0; i < loops.Count(); ++i) {
    std::u16string text = LoopText(loops.Items(i));
    const int32_t length = sort.CircularLength(i);
    if (length > static_cast<int32_t>(loops.Items(i).size()))
      for (char c : "->... (" + std::to_string(length) + " cells)") text += static_cast<char16_t>(c);
    // A calculation that builds the chain again reports each loop once.
    if (!FReported.insert(text).second) continue;
    if (TXLSErrorManager* errors = FManager.Errors()) errors->Warning(text, kWarnCircular);
  }
  AChain.Done();
  return acyclic;
}

void TXLSCalcChainBuilder::ResetReads() {
  FReads.clear();
  FReported.clear();
  FPassNotes.clear();
  FLate.clear();
  FPassDone.clear();
}

void TXLSCalcChainBuilder::BeginPass(bool AFirst) {
  FFirstPass = AFirst;
  FPassNotes.clear();
  FPassDone.clear();
}

std::span<const TXLS3dCompactRef> TXLSCalcChainBuilder::PrecedentList(const TXLS3dCompactRef& ARef) const {
  // The lists are in the order of their first cells.
  int32_t lo = 0, hi = FDepList.Count();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (FDepList.Items(mid)[0] < ARef)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < FDepList.Count() && FDepList.Items(lo)[0] == ARef) return FDepList.Items(lo).subspan(1);
  return {};
}

bool TXLSCalcChainBuilder::Recalculate(const TXLS3dCompactRef& ARef) {
  if (FPassDone.contains(ARef)) return false;
  bool again = FLate.contains(ARef);
  if (!again)
    for (const TXLS3dCompactRef& precedent : PrecedentList(ARef))
      if (FPassDone.contains(precedent)) {
        again = true;
        break;
      }
  if (again) FPassDone.emplace(ARef, static_cast<int32_t>(FPassDone.size()));
  return again;
}

void TXLSCalcChainBuilder::NoteReads(int32_t AIndex, const TXLS3dCompactRef& ARef,
                                     const std::vector<TXLS3dCellArea>& AAreas) {
  if (!FFormulasHeld) CollectFormulas(-1);
  // The formula cells of the areas, as the formula's precedents.
  FDepList.Add(ARef);
  FNotSelf = false;
  for (const TXLS3dCellArea& area : AAreas)
    if (CellInSheetLimits(area.Col1, area.Row1) && CellInSheetLimits(area.Col2, area.Row2))
      AddArea(area.SheetIndex, area.Col1, area.Row1, area.Col2, area.Row2);
  const std::span<const TXLS3dCompactRef> list = FDepList.Last();
  std::vector<TXLS3dCompactRef> cells(list.begin() + 1, list.end());
  FDepList.DeleteLast();
  std::sort(cells.begin(), cells.end());
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  if (cells.empty()) {
    FReads.erase(ARef);
    return;
  }
  FReads[ARef] = std::move(cells);
  const auto done = FPassDone.find(ARef);
  FPassNotes.push_back({ARef, FFirstPass ? AIndex : (done != FPassDone.end() ? done->second : -1)});
}

bool TXLSCalcChainBuilder::EndPass(const TXLSCalcChain& AChain) {
  FLate.clear();
  if (FPassNotes.empty()) return false;
  // Where each cell got the value it holds after the pass: in the first
  // pass its first place in the chain (a formula without precedents is
  // there twice) unless it read through references made as it ran, then
  // its last; in a later pass where it was calculated again, if it was.
  struct TPlace {
    TXLS3dCompactRef Ref;
    int32_t First, Last;
  };
  std::vector<TPlace> places;
  if (FFirstPass) {
    places.reserve(static_cast<size_t>(AChain.Count()));
    for (int32_t i = 0; i < AChain.Count(); ++i) places.push_back({AChain.Items(i), i, i});
    std::stable_sort(places.begin(), places.end(), [](const TPlace& A, const TPlace& B) { return A.Ref < B.Ref; });
    size_t kept = 0;
    for (size_t i = 0; i < places.size(); ++i) {
      if (kept > 0 && places[kept - 1].Ref == places[i].Ref)
        places[kept - 1].Last = places[i].Last;
      else
        places[kept++] = places[i];
    }
    places.resize(kept);
  }
  std::set<TXLS3dCompactRef> noted;
  for (const TPassNote& note : FPassNotes) noted.insert(note.Formula);
  auto placeOf = [&](const TXLS3dCompactRef& ARef) -> int32_t {
    if (!FFirstPass) {
      const auto done = FPassDone.find(ARef);
      return done != FPassDone.end() ? done->second : -1;
    }
    const auto at = std::lower_bound(places.begin(), places.end(), ARef,
                                     [](const TPlace& A, const TXLS3dCompactRef& B) { return A.Ref < B; });
    if (at == places.end() || !(at->Ref == ARef)) return -1;
    return noted.contains(ARef) ? at->Last : at->First;
  };
  // A formula that read a cell calculated at or after it (itself, too)
  // read a value that was not final: it is calculated again, after that
  // cell, in the next pass.
  for (const TPassNote& note : FPassNotes) {
    const auto read = FReads.find(note.Formula);
    if (read == FReads.end()) continue;
    for (const TXLS3dCompactRef& cell : read->second)
      if (placeOf(cell) >= note.Index) {
        FLate.insert(note.Formula);
        break;
      }
  }
  FPassNotes.clear();
  return !FLate.empty();
}

std::u16string TXLSCalcChainBuilder::LoopText(std::span<const TXLS3dCompactRef> ARefs) const {
  // The cells as a formula writes them, so that the user finds them.
  std::u16string text;
  const TXc12DefinedNames& names = FManager.Workbook().DefinedNames();
  for (const TXLS3dCompactRef& ref : ARefs) {
    if (!text.empty()) text += u"->";
    if (ref.SheetId == kNameSheet) {
      // A name on a loop through names, as formulas write it.
      if (ref.Row >= 0 && ref.Row < names.Count()) {
        const TXc12DefinedName& name = *names.Items(ref.Row);
        const int32_t local = name.LocalSheetId();
        if (local >= 0 && local < FManager.Worksheets().Count())
          text += QuoteSheetName(FManager.Worksheets().Items(local)->Name()) + u"!";
        text += name.BuiltIn() == bnNone ? name.Name() : BuiltInNameText(name.BuiltIn());
      }
      continue;
    }
    if (ref.SheetId < FManager.Worksheets().Count())
      text += QuoteSheetName(FManager.Worksheets().Items(ref.SheetId)->Name()) + u"!";
    text += CellToA1Text(ref.Col, ref.Row);
  }
  return text;
}

std::vector<TXLS3dCompactRef> TXLSCalcChainBuilder::PrecedentsOf(const TXLS3dCompactRef& ARef) {
  std::vector<TXLS3dCompactRef> found;
  if (ARef.SheetId >= FManager.Worksheets().Count()) return found;
  TXLSCellMMU& cells = FManager.Worksheets().Items(ARef.SheetId)->Cells();
  TXLSCellItem cell;
  if (!cells.FindCell(ARef.Col, ARef.Row, cell) || !cells.IsFormula(cell) || !cells.IsFormulaCompiled(cell))
    return found;
  const TXLSPtgs* ptgs = nullptr;
  const int32_t size = cells.GetFormulaPtgs(cell, ptgs);
  if (!ptgs || size <= 0 || ptgs[0] == xptgDataTable) return found;
  FDepList.Add(ARef);
  BeginFormula();
  try {
    CollectPtgs(ptgs, size, false);
  } catch (const EXLSException&) {
    FPtgsList.clear();
  }
  ResolvePrecedents(ARef);
  const std::span<const TXLS3dCompactRef> list = FDepList.Last();
  found.assign(list.begin() + 1, list.end());
  FDepList.DeleteLast();
  return found;
}

bool TXLSCalcChainBuilder::InputChain(const TXLS3dCompactRef& AFormula, const std::vector<TXLS3dCompactRef>& AInputs,
                                      int32_t AMaxCells, std::vector<TXLS3dCompactRef>& AChain) {
  AChain.clear();
  // The formula cells of the sheet are found once for the margin formulas
  // of one table.
  if (FChainSheet != AFormula.SheetId) {
    Clear();
    CollectFormulas(AFormula.SheetId);
    FChainSheet = AFormula.SheetId;
  }
  // The input cells count as precedents wherever a formula refers to them.
  for (const TXLS3dCompactRef& input : AInputs) {
    const auto at = std::lower_bound(FFormulas.begin(), FFormulas.end(), input);
    if (at == FFormulas.end() || !(*at == input)) FFormulas.insert(at, input);
    NoteFormulaRows(input);
  }
  auto isInput = [&](const TXLS3dCompactRef& ARef) {
    return std::find(AInputs.begin(), AInputs.end(), ARef) != AInputs.end();
  };

  // Depth first from the formula; a cell is done once its precedents are,
  // so the cells that depend on an input come out in calculation order.
  enum : uint8_t { kOpen = 1, kDone = 2, kDependent = 3 };
  std::map<TXLS3dCompactRef, uint8_t> state;
  struct TFrame {
    TXLS3dCompactRef Ref;
    std::vector<TXLS3dCompactRef> Precedents;
    size_t Next = 0;
    bool Depends = false;
  };
  std::vector<TFrame> stack;
  stack.push_back({AFormula, PrecedentsOf(AFormula)});
  state[AFormula] = kOpen;
  bool bounded = true;
  while (!stack.empty() && bounded) {
    TFrame& top = stack.back();
    if (top.Next < top.Precedents.size()) {
      const TXLS3dCompactRef p = top.Precedents[top.Next++];
      if (isInput(p)) {
        top.Depends = true;
        continue;
      }
      const auto seen = state.find(p);
      if (seen != state.end()) {
        if (seen->second == kDependent) top.Depends = true;
        continue;  // done, or open: a loop, whose closing relation is left out
      }
      if (static_cast<int32_t>(state.size()) >= AMaxCells) {
        bounded = false;
        break;
      }
      state[p] = kOpen;
      stack.push_back({p, PrecedentsOf(p)});  // top is not used past this
      continue;
    }
    const TXLS3dCompactRef ref = top.Ref;
    const bool depends = top.Depends;
    stack.pop_back();
    state[ref] = depends ? kDependent : kDone;
    if (!depends) continue;
    if (!stack.empty()) stack.back().Depends = true;
    if (!(ref == AFormula)) AChain.push_back(ref);
  }
  FPtgsList.clear();
  if (!bounded) AChain.clear();
  return bounded;
}

void TXLSCalcChainBuilder::CollectPtgs(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AInName) {
  if (!APtgs || APtgsSize <= 0) return;
  TXLSIteratePtgs walk(APtgs, APtgsSize);
  while (walk.Next()) {
    const TXLSPtgs* t = walk.CurrPtgs();
    const uint8_t code = NormalizePtgClass(t[0]);
    if (walk.CurrOffset() == 0 && (t[0] == xptgBIFF8 || t[0] == xptgBIFF8ArrayConsts)) continue;
    if (code == xptgName) {
      if (LoadLE16(t + 1) != 0xFFFF && CollectName(LoadLE16(t + 1))) continue;
    } else if (code == xptg97Name) {
      if (CollectName(LoadLE16(t + 1) - 1)) continue;
    } else if (code == xptg97NameX) {
      // A name of this workbook reached through the external-sheet list.
      int32_t first = -1, last = -1;
      if (FContext && FContext->Get3dSheets(LoadLE16(t + 1), first, last) && first == 0xFFFE &&
          CollectName(LoadLE16(t + 3) - 1))
        continue;
    } else if (code == xptgFuncVar || code == xptg97FuncVar) {
      if (ReadsArgumentsInPart(LoadLE16(t + 2) & 0x7FFF)) FHasIgnoreCircularFunc = true;
    } else if (code == xptgFunc || code == xptg97Func) {
      if (ReadsArgumentsInPart(LoadLE16(t + 1))) FHasIgnoreCircularFunc = true;
    }
    FPtgsList.push_back({t, AInName ? kInName : uint8_t{0}});
  }
}

bool TXLSCalcChainBuilder::CollectName(int32_t AIndex) {
  const TXc12DefinedNames& names = FManager.Workbook().DefinedNames();
  if (AIndex < 0 || AIndex >= names.Count()) return false;
  const TXc12DefinedName* name = names.Items(AIndex);
  if (!name || name->Deleted() || !name->Ptgs()) return false;
  const auto onPath = std::find(FNamePath.begin(), FNamePath.end(), AIndex);
  if (onPath != FNamePath.end()) {
    // A loop through names: the formula depends on it, and its names on
    // one another, so that the sort reports it. The name's token stays.
    const TXLS3dCompactRef entry = NameRef(AIndex);
    if (std::find(FNameLoopRefs.begin(), FNameLoopRefs.end(), entry) == FNameLoopRefs.end())
      FNameLoopRefs.push_back(entry);
    for (auto it = onPath; it != FNamePath.end(); ++it) {
      const std::pair<int32_t, int32_t> relation{*it, it + 1 != FNamePath.end() ? *(it + 1) : AIndex};
      if (FNameRelations.insert(relation).second) FNewNameRelations.push_back(relation);
    }
    return false;
  }
  // Past these the evaluation gives #REF! without reading the name.
  if (static_cast<int32_t>(FNamePath.size()) >= kMaxNameDepth || FNamesCollected >= kMaxNames) return false;
  ++FNamesCollected;
  const size_t tokens = FPtgsList.size(), depth = FNamePath.size();
  FNamePath.push_back(AIndex);
  try {
    CollectPtgs(name->Ptgs(), name->PtgsSz(), true);
  } catch (const EXLSException&) {
    // A name whose code cannot be read refers to nothing here; the
    // formula's other references still count.
    FPtgsList.resize(tokens);
    FNamePath.resize(depth);
    return false;
  }
  FNamePath.pop_back();
  return true;
}

void TXLSCalcChainBuilder::IgnoreUnreadArguments() {
  std::vector<int32_t> ignored, picked;
  TCircPtgsStack stack;
  stack.SetOnFoundIgnoreCircular([&ignored](const TCircPtgsItem& AItem) {
    for (int32_t i = 0; i < AItem.Count(); ++i) ignored.push_back(AItem.Items(i));
  });
  stack.SetOnFoundPicked([&picked](const TCircPtgsItem& AItem) {
    for (int32_t i = 0; i < AItem.Count(); ++i) picked.push_back(AItem.Items(i));
  });
  try {
    for (int32_t slot = 0; slot < static_cast<int32_t>(FPtgsList.size()); ++slot) {
      const TXLSPtgs* t = FPtgsList[static_cast<size_t>(slot)].Ptgs;
      const uint8_t code = NormalizePtgClass(t[0]);
      switch (code) {
        case xptg97Add: case xptg97Sub: case xptg97Mul: case xptg97Div: case xptg97Power: case xptg97Concat:
        case xptg97LT: case xptg97LE: case xptg97EQ: case xptg97GE: case xptg97GT: case xptg97NE:
          stack.OpIgnore();
          break;
        case xptgIsect: case xptgUnion: case xptgRange:
          stack.Op();
          break;
        // Unary operators, parentheses, spaces and the 97 format's
        // attributes and memory tokens (whose sub-expression follows) leave
        // the stack as it is.
        case xptgUPlus: case xptgUMinus: case xptgPercent: case xptgParen: case xptgAttrSpace:
        case xptg97MemArea: case xptg97MemErr: case xptg97MemNoMem: case xptg97MemFunc:
        case xptg97MemAreaN: case xptg97MemNoMemN:
          break;
        case xptg97Attr:
          // The attribute of a SUM of one operand is that call.
          if (t[1] & 0x10) stack.FuncIgnore(1);
          break;
        case xptg97Ref: case xptg97Area: case xptg97Ref3d: case xptg97Area3d: case xptg97RefN: case xptg97AreaN:
        case xptgRef: case xptgArea: case xptgRefErr: case xptgAreaErr:
        case xptgRef3d: case xptgRef3dRange: case xptgArea3d: case xptgArea3dRange:
        case xptgTableCol: case xptgTableSpecial:
          stack.Push(slot);
          break;
        case xptgTable:
          // A table written with items is one operand with them.
          if (t[5] == 0) {
            stack.Push(slot);
          } else {
            stack.Merge(t[5]);
            stack.Push(slot);
            stack.Op();
          }
          break;
        case xptg97Func: case xptgFunc: {
          const int32_t id = LoadLE16(t + 1);
          const TXc12FuncData* row = id <= XLS_FUNC_MAXID ? XLSExcelFuncNames().Items(id) : nullptr;
          if (!row || row->Min != row->Max) return;  // no count known: every reference counts
          stack.Func(id, row->Max);
          break;
        }
        case xptg97FuncVar:
          stack.Func(LoadLE16(t + 2) & 0x7FFF, t[1] & 0x7F);
          break;
        case xptgFuncVar:
          stack.Func(LoadLE16(t + 2), t[1]);
          break;
        case xptgFuncName:
          stack.FuncIgnore(t[1]);
          break;
        default:
          // Constants, names, arrays and any token not known here: an
          // operand without references.
          stack.PushIgnore();
          break;
      }
    }
  } catch (const EXLSException&) {
    return;  // tokens that make no formula: every reference counts
  }
  for (int32_t slot : ignored) FPtgsList[static_cast<size_t>(slot)].Ptgs = nullptr;
  for (int32_t slot : picked) FPtgsList[static_cast<size_t>(slot)].Flags |= kNotSelf;
}

void TXLSCalcChainBuilder::AddCell(int32_t ASheet, int32_t ACol, int32_t ARow) {
  if (ASheet < 0 || ASheet > 0xFFFF || !CellInSheetLimits(ACol, ARow)) return;
  const TXLS3dCompactRef ref{static_cast<uint16_t>(ASheet), static_cast<uint16_t>(ACol), ARow};
  // MayHoldFormulas of one cell: its column's rows (a column's rows lie
  // within its sheet's).
  if (ref.SheetId < FFormulaCols.size()) {
    const std::vector<TRowSpan>& cols = FFormulaCols[ref.SheetId];
    const size_t col = std::min<size_t>(ref.Col, kColumnsNoted);
    if (col < cols.size() && cols[col].First <= ARow && ARow <= cols[col].Last) {
      const size_t at = FindInSorted(FFormulas, ref, FNear);
      if (at < FFormulas.size() && FFormulas[at] == ref) AddPrecedent(ref);
    }
  }
  if (!FFilled.empty()) AddFilledBy(ref.SheetId, ACol, ARow, ACol, ARow);
}

void TXLSCalcChainBuilder::AddArea(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (ASheet < 0 || ASheet > 0xFFFF) return;
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  const uint16_t sheet = static_cast<uint16_t>(ASheet);
  if (!MayHoldFormulas(sheet, ACol1, ARow1, ACol2, ARow2)) {
    AddFilledBy(sheet, ACol1, ARow1, ACol2, ARow2);
    return;
  }
  auto it = std::lower_bound(FFormulas.begin(), FFormulas.end(), TXLS3dCompactRef{sheet, 0, ARow1});
  for (; it != FFormulas.end() && it->SheetId == sheet && it->Row <= ARow2; ++it)
    if (it->Col >= ACol1 && it->Col <= ACol2) AddPrecedent(*it);
  AddFilledBy(sheet, ACol1, ARow1, ACol2, ARow2);
}

void TXLSCalcChainBuilder::AddFilledBy(uint16_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  if (FFilled.empty() || ASheet >= FFilledHeight.size()) return;
  // An area that meets these rows starts at most the tallest area's height
  // above them.
  const int32_t from = ARow1 - std::min(FFilledHeight[ASheet], ARow1);
  auto it = std::lower_bound(FFilled.begin(), FFilled.end(), std::pair<uint16_t, int32_t>{ASheet, from},
                             [](const TFilledArea& A, const std::pair<uint16_t, int32_t>& B) {
                               return A.Anchor.SheetId != B.first ? A.Anchor.SheetId < B.first : A.Row1 < B.second;
                             });
  for (; it != FFilled.end() && it->Anchor.SheetId == ASheet && it->Row1 <= ARow2; ++it) {
    if (it->Row2 < ARow1 || it->Col2 < ACol1 || it->Col1 > ACol2) continue;
    // A first cell inside the area is among the formulas found there.
    const TXLS3dCompactRef& first = it->Anchor;
    if (first.Row >= ARow1 && first.Row <= ARow2 && first.Col >= ACol1 && first.Col <= ACol2) continue;
    AddPrecedent(first);
  }
}

void TXLSCalcChainBuilder::AddSheets(int32_t AFirst, int32_t ALast, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                     int32_t ARow2) {
  ALast = std::min(ALast, FManager.Worksheets().Count() - 1);
  for (int32_t s = std::max(AFirst, 0); s <= ALast; ++s) AddArea(s, ACol1, ARow1, ACol2, ARow2);
}

void TXLSCalcChainBuilder::AddPrecedent(const TXLS3dCompactRef& ARef) {
  if (!FNotSelf || !(ARef == FDepList.Last()[0])) FDepList.AddRef(ARef);
}

void TXLSCalcChainBuilder::ResolvePrecedents(const TXLS3dCompactRef& AFormula) {
  const int32_t sheet = AFormula.SheetId, col = AFormula.Col, row = AFormula.Row;
  int32_t c1, r1, c2, r2;
  for (size_t i = 0; i < FPtgsList.size(); ++i) {
    const TXLSPtgs* t = FPtgsList[i].Ptgs;
    if (!t) continue;
    // A name's references may count from the formula's cell.
    const bool inName = (FPtgsList[i].Flags & kInName) != 0;
    FNotSelf = (FPtgsList[i].Flags & kNotSelf) != 0;
    const uint8_t code = NormalizePtgClass(t[0]);
    switch (code) {
      case xptgRef:
        AddCell(sheet, PtgsResolveCol(LoadLE16(t + 5), inName, col),
                PtgsResolveRow(LoadLE32(t + 1), inName, row));
        break;
      case xptgRef3d:
      case xptgRef3dRange: {
        c1 = PtgsResolveCol(LoadLE16(t + 5), inName, col);
        r1 = PtgsResolveRow(LoadLE32(t + 1), inName, row);
        AddSheets(t[7], code == xptgRef3d ? t[7] : t[8], c1, r1, c1, r1);
        break;
      }
      case xptgArea:
        PtgsResolveArea(t + 1, inName, col, row, c1, r1, c2, r2);
        AddArea(sheet, c1, r1, c2, r2);
        break;
      case xptgArea3d:
      case xptgArea3dRange:
        PtgsResolveArea(t + 1, inName, col, row, c1, r1, c2, r2);
        AddSheets(t[13], code == xptgArea3d ? t[13] : t[14], c1, r1, c2, r2);
        break;
      case xptg97Ref:
      case xptg97RefN:  // relative to the formula's cell
        PtgsResolve97(LoadLE16(t + 1), LoadLE16(t + 3), inName || code == xptg97RefN, col, row, c1, r1);
        AddCell(sheet, c1, r1);
        break;
      case xptg97Area:
      case xptg97AreaN:
        PtgsResolveArea97(t + 1, inName || code == xptg97AreaN, col, row, c1, r1, c2, r2);
        AddArea(sheet, c1, r1, c2, r2);
        break;
      case xptg97Ref3d:
      case xptg97Area3d: {
        int32_t first = -1, last = -1;
        if (!FContext || !FContext->Get3dSheets(LoadLE16(t + 1), first, last) || last < first) break;
        if (code == xptg97Ref3d) {
          PtgsResolve97(LoadLE16(t + 3), LoadLE16(t + 5), inName, col, row, c1, r1);
          c2 = c1;
          r2 = r1;
        } else {
          PtgsResolveArea97(t + 3, inName, col, row, c1, r1, c2, r2);
        }
        AddSheets(first, last, c1, r1, c2, r2);
        break;
      }
      case xptgTable: {
        const uint16_t field = LoadLE16(t + 3);
        const int32_t tableSheet = field < 0x100 ? static_cast<int32_t>(field) : sheet;
        if (t[5] == 0) {
          // The table named alone: its data.
          if (t[6] != xptgArea) break;
          OwnArea(t + 7, c1, r1, c2, r2);
          AddArea(tableSheet, c1, r1, c2, r2);
        } else if (TableItemsArea(i, AFormula.Row, c1, r1, c2, r2)) {
          AddArea(tableSheet, c1, r1, c2, r2);
        }
        break;
      }
      default:
        break;
    }
  }
  FNotSelf = false;
  for (const TXLS3dCompactRef& loop : FNameLoopRefs) FDepList.AddRef(loop);
}

bool TXLSCalcChainBuilder::TableItemsArea(size_t ATable, int32_t ARow, int32_t& ACol1, int32_t& ARow1,
                                          int32_t& ACol2, int32_t& ARow2) const {
  // The items stand right before their table token: the rows the special
  // items name (this row being the formula's row) crossed with the columns
  // the column items name, as the evaluator combines them. A table
  // column's formula that reads other columns of its own row so depends on
  // those cells alone, not on itself.
  bool haveRows = false, haveCols = false;
  TXLSCellArea rows{}, specCols{}, cols{};
  int32_t c1, r1, c2, r2;
  for (size_t j = ATable; j-- > 0;) {
    const TXLSPtgs* t = FPtgsList[j].Ptgs;
    if (!t) break;
    const uint8_t code = NormalizePtgClass(t[0]);
    if (code == xptgRange) continue;
    if (code == xptgTableCol) {
      if (t[5] != xptgArea) return false;
      OwnArea(t + 6, c1, r1, c2, r2);
      if (haveCols)
        ExtendCellArea(cols, c1, r1, c2, r2);
      else
        cols = MakeCellArea(c1, r1, c2, r2);
      haveCols = true;
    } else if (code == xptgTableSpecial) {
      // Rows the table does not have give #REF!: no cell.
      if (t[3] != xptgArea || t[2] != 0 || t[1] < xtssAll || t[1] > xtssThisRow) return false;
      OwnArea(t + 4, c1, r1, c2, r2);
      if (t[1] == xtssThisRow) r1 = r2 = ARow;
      if (haveRows) {
        ExtendCellArea(rows, c1, r1, c2, r2);
      } else {
        rows = MakeCellArea(c1, r1, c2, r2);
        specCols = rows;
      }
      haveRows = true;
    } else {
      break;
    }
  }
  if (haveRows) {
    ACol1 = haveCols ? cols.Col1 : specCols.Col1;
    ACol2 = haveCols ? cols.Col2 : specCols.Col2;
    ARow1 = rows.Row1;
    ARow2 = rows.Row2;
    return true;
  }
  if (!haveCols) return false;
  ACol1 = cols.Col1;
  ARow1 = cols.Row1;
  ACol2 = cols.Col2;
  ARow2 = cols.Row2;
  return true;
}

}  // namespace xls
