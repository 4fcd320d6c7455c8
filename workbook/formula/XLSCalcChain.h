#pragma once
// The calculation chain of a workbook: every formula cell in the order in
// which it is to be calculated, first the formulas that refer to no other
// formula, then the others so that each follows the formula cells it
// depends on. A circular reference is reported as warning 3002 per loop;
// the formulas on a loop and those depending on them stay out of the chain,
// everything else is in it.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "workbook/formula/XLSPtgs.h"
#include "workbook/formula/XLSTopoSort.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls {

class TXc12Manager;
class TXLSFormulaContext;

class TXLSCalcChain {
public:
  void Add(const TXLS3dCompactRef& ARef) { FItems.push_back(ARef); }
  void Append(const TXLSCalcChain& AChain) { FItems.insert(FItems.end(), AChain.FItems.begin(), AChain.FItems.end()); }
  void Clear() { FItems = {}; }
  void Reserve(int32_t ACount) { FItems.reserve(static_cast<size_t>(std::max(ACount, 0))); }
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Gives back the room not used.
  void Done() { FItems.shrink_to_fit(); }
  const TXLS3dCompactRef& Items(int32_t AIndex) const { return FItems.at(static_cast<size_t>(AIndex)); }

private:
  std::vector<TXLS3dCompactRef> FItems;
};

class TXLSCalcChainBuilder {
public:
  // AContext answers the sheets of the 97 format's 3-D references (may be
  // null: such references then give no precedents).
  TXLSCalcChainBuilder(TXc12Manager& AManager, const TXLSFormulaContext* AContext);

  // Fills AChain; false when a circular reference was found. Never raises
  // for a formula: one whose byte code cannot be read counts as referring
  // to nothing (its evaluation reports it).
  bool Build(TXLSCalcChain& AChain);
  void Clear();
  // The formula cells of AFormula's sheet that stand between the input
  // cells AInputs and the formula at AFormula: those AFormula depends on,
  // directly or through others, that depend on an input cell, each after
  // the cells it depends on (AFormula itself not included). Formulas of
  // other sheets, data tables and a loop's closing relation are not
  // followed: those cells keep their values. False when more than
  // AMaxCells formula cells would have to be looked at. The sheet's formula
  // cells are collected on the first call for a sheet (the input cells
  // joining them): the workbook must not change between calls.
  bool InputChain(const TXLS3dCompactRef& AFormula, const std::vector<TXLS3dCompactRef>& AInputs, int32_t AMaxCells,
                  std::vector<TXLS3dCompactRef>& AChain);
  // The dependency lists of the last build, one a line.
  std::u16string DepListAsText() const { return FDepList.AsText(); }

  // ---- What formulas read through references made as they run (OFFSET,
  // INDIRECT, a range between references, INDEX of the formula's own
  // cell): no chain knows those cells before the formulas run, so the
  // calculation notes them and builds the chain again with them when a
  // formula read a cell calculated only after it.
  // Forgets the reads noted and the loops reported: a calculation starts.
  // Each Build reports a loop once until then.
  void ResetReads();
  // A pass over the chain starts: the first calculates every formula of
  // it, a later one those that Recalculate answers.
  void BeginPass(bool AFirst);
  // In a later pass: whether the formula at ARef is to be calculated again
  // (it read a value not final in the pass before, or one of its
  // precedents was calculated again in this pass), noted as calculated
  // then. The chain must come from a Build after the last pass.
  bool Recalculate(const TXLS3dCompactRef& ARef);
  // The formula at ARef, calculated at position AIndex of the chain, read
  // the cells of AAreas through such references: the formula cells among
  // them are its precedents in the next Build (replacing what it read
  // before).
  void NoteReads(int32_t AIndex, const TXLS3dCompactRef& ARef, const std::vector<TXLS3dCellArea>& AAreas);
  // Ends a pass over AChain: true when a formula read a cell calculated at
  // or after it in the pass; those formulas are calculated again in the
  // next pass.
  bool EndPass(const TXLSCalcChain& AChain);

private:
  // Calls AEach(cell, code, size, filled) for every formula cell that is
  // calculated by itself (the other cells of an array formula or a data
  // table are filled by their first cell), sheet by sheet, row by row;
  // filled is the area an array formula or a data table fills, null for a
  // formula that fills no other cell.
  template <class TEach>
  void ForEachFormula(TEach AEach);
  // Fills FFormulas and FFilled with the formulas of sheet ASheet (-1: of
  // every sheet); with AKeepCode FCodes too.
  void CollectFormulas(int32_t ASheet, bool AKeepCode = false);
  // Notes a cell of FFormulas in the rows each column holds such cells in.
  void NoteFormulaRows(const TXLS3dCompactRef& ARef);
  // False when no cell of FFormulas can stand in the area: most references
  // of most formulas point at columns or rows that hold none, and are
  // settled without a search.
  bool MayHoldFormulas(uint16_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) const;
  // Adds the first cells of the array formulas and data tables that fill a
  // cell of the area, beside their first cell.
  void AddFilledBy(uint16_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // A token of the formula being resolved. Ptgs null: the token yields no
  // precedent.
  struct TCollected {
    const TXLSPtgs* Ptgs;
    uint8_t Flags;
  };
  // The token comes from a defined name's code: its relative coordinates
  // count from the formula's cell.
  static constexpr uint8_t kInName = 1;
  // The token is (part of) the area INDEX picks a part of: the formula's
  // own cell in it is no precedent.
  static constexpr uint8_t kNotSelf = 2;

  // Empties FPtgsList and what the names of the last formula left.
  void BeginFormula();
  // Appends the tokens of a code to FPtgsList; a defined name is replaced
  // by the tokens of its definition (AInName for them), names within names
  // too.
  void CollectPtgs(const TXLSPtgs* APtgs, int32_t APtgsSize, bool AInName);
  // Collects the definition of the name at AIndex in place of its token;
  // false when the token stays (no such name or no code, a loop through
  // names, past the bounds the evaluation has for names).
  bool CollectName(int32_t AIndex);
  // The stand-in cell of a name on a loop through names.
  static TXLS3dCompactRef NameRef(int32_t AIndex) { return {kNameSheet, 0, AIndex}; }
  static constexpr uint16_t kNameSheet = 0xFFFF;
  // Empties the slots of FPtgsList whose cells the formula does not read (a
  // lookup's table, references taken for where they are or their size) and
  // marks the areas INDEX picks from; nothing when the tokens do not make a
  // well-formed formula.
  void IgnoreUnreadArguments();
  // Adds a precedent to the formula's list (FNotSelf: not the formula's
  // own cell).
  void AddPrecedent(const TXLS3dCompactRef& ARef);
  // The precedents of the formula at ARef in the last build's lists.
  std::span<const TXLS3dCompactRef> PrecedentList(const TXLS3dCompactRef& ARef) const;
  void ResolvePrecedents(const TXLS3dCompactRef& AFormula);
  // The cells of a loop for warning 3002, each with its sheet's name.
  std::u16string LoopText(std::span<const TXLS3dCompactRef> ARefs) const;
  // The cells a table token with items (at slot ATable of FPtgsList) refers
  // to, for a formula in row ARow; false when it refers to none.
  bool TableItemsArea(size_t ATable, int32_t ARow, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                      int32_t& ARow2) const;
  // The formula cells (and any other cell FFormulas holds) the formula at
  // ARef refers to, lookups' tables included; empty for a data table.
  std::vector<TXLS3dCompactRef> PrecedentsOf(const TXLS3dCompactRef& ARef);
  void AddCell(int32_t ASheet, int32_t ACol, int32_t ARow);
  void AddArea(int32_t ASheet, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void AddSheets(int32_t AFirst, int32_t ALast, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);

  TXc12Manager& FManager;
  const TXLSFormulaContext* FContext;
  std::vector<TXLS3dCompactRef> FFormulas;  // sorted: filled in sheet, row, column order
  // The code of each formula of FFormulas while a build runs (the store
  // does not change meanwhile), so that the formulas are walked once.
  struct TCode {
    const TXLSPtgs* Ptgs;
    int32_t Size;
  };
  std::vector<TCode> FCodes;
  // Where the formula being resolved stands in FFormulas: its references
  // mostly point near it, and are looked for from there.
  size_t FNear = 0;
  // Per sheet and column, the first and last row of the cells of FFormulas
  // there (first past last: none); per sheet the same over every column.
  struct TRowSpan {
    int32_t First = 1, Last = 0;
  };
  std::vector<std::vector<TRowSpan>> FFormulaCols;
  // Columns from this one on share one entry.
  static constexpr int32_t kColumnsNoted = 1024;
  std::vector<TRowSpan> FFormulaRows;
  // The areas array formulas and data tables fill, by sheet and first row,
  // and per sheet the most rows one of them spans less one: a formula that
  // reads any of their cells comes after their first cell.
  struct TFilledArea {
    TXLS3dCompactRef Anchor;
    int32_t Col1, Row1, Col2, Row2;
  };
  std::vector<TFilledArea> FFilled;
  std::vector<int32_t> FFilledHeight;
  std::vector<TCollected> FPtgsList;        // tokens of the formula being resolved
  std::vector<int32_t> FNamePath;           // the names being collected, outermost first
  int32_t FNamesCollected = 0;              // names collected for the formula being resolved
  // The loops through names the formula being resolved leads into (their
  // first name's stand-in), and the relations between names on loops: each
  // is added to the sort once, after the formula that found it.
  std::vector<TXLS3dCompactRef> FNameLoopRefs;
  std::set<std::pair<int32_t, int32_t>> FNameRelations;
  std::vector<std::pair<int32_t, int32_t>> FNewNameRelations;
  TDepRefsItems FDepList;
  // The formula calls a function that does not read some of its arguments
  // whole.
  bool FHasIgnoreCircularFunc = false;
  bool FNotSelf = false;  // the token being resolved is an area INDEX picks from
  int32_t FChainSheet = -1;  // the sheet whose formula cells FFormulas holds for InputChain
  bool FFormulasHeld = false;  // FFormulas and FFilled hold every formula

  // Reads through references made as formulas ran: per formula the formula
  // cells it read; the formulas noted in this pass with their place; those
  // to calculate again; in a later pass the formulas calculated, in order;
  // and the loops reported since ResetReads.
  struct TPassNote {
    TXLS3dCompactRef Formula;
    int32_t Index;
  };
  std::map<TXLS3dCompactRef, std::vector<TXLS3dCompactRef>> FReads;
  std::vector<TPassNote> FPassNotes;
  std::set<TXLS3dCompactRef> FLate;
  std::map<TXLS3dCompactRef, int32_t> FPassDone;
  bool FFirstPass = true;
  std::set<std::u16string> FReported;
};

}  // namespace xls
