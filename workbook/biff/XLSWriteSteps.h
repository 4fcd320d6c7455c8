#pragma once
// The order of the records a save writes. A walk over a record storage
// makes one step per record it holds and per group the writer makes from
// the model; each step has its rank in the format's order of the globals
// or of a worksheet (from the record table, BIFFRecords.def), and the
// steps are then sorted by rank and place.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

#include "workbook/biff/BIFFRecordIds.h"

namespace xls {

struct TRecordData;

// What a step of a walk writes.
enum TXLSWriteStepKind : uint8_t {
  skStored,         // the record as stored
  skDefault,        // a default record, made from the model where it holds its content
  // Globals.
  skFilePass,
  skInterface,
  skFileSharing,
  skTabIdStored,
  skTabId,
  skFonts,
  skFormats,
  skXFs,
  skStyles,
  skPalette,
  skBoundsheets,
  skExtRefs,
  skNames,
  skSST,
  skDrawingGroup,   // the drawing group written anew
  // Sheets.
  skProtect,
  skSheetPassword,
  skDimensions,
  skPageBreaks,
  skHeaderFooter,
  skMargins,
  skColInfo,
  skAutofilter,
  skCells,
  skMSORecs,
  skScl,
  skPane,
  skSelection,
  skMerged,
  skCondFmt,
  skHyperlinks,
  skValidations,
  skFeature,
  skDrawing,        // the sheet's drawing written anew
};

// One step of a walk over a record storage: what to write (a stored record
// or a group made from the model) and where it belongs (its rank in the
// format's order, then its place in the storage).
struct TXLSWriteStep {
  int32_t Rank;
  int32_t Pos;
  int32_t Sub;
  uint8_t Kind;
  int32_t Index;
  // The items of a group this step writes, [First, Last): a group the file
  // had in several places (names with a comment after each, conditional
  // formats) is written in pieces, each where the file had it.
  int32_t First = 0;
  int32_t Last = INT32_MAX;
};

constexpr int32_t kRankUnknown = -1;

// Where a record belongs in the globals substream, in the format's order;
// kRankUnknown for a record that stays with the record before it.
int32_t GlobalsRank(uint16_t AId);
// The same in a worksheet substream.
int32_t SheetRank(uint16_t AId);

// The writer's columns of the record table (BIFFRecords.def), sorted by id.
struct TWriteOrderRow {
  uint16_t Id;
  TBIFFRecordScope Scope;
  int32_t GlobalsRank;
  int32_t SheetRank;
  TXLSWriteStepKind Step;
};

inline constexpr TWriteOrderRow kWriteOrder[] = {
#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) \
  {Id, Scope, GlobalsRank, SheetRank, Step},
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD
};

// The rank in a worksheet of the records a group made from the model
// stands for, so that a record the file kept raw and the group stand in
// one place; 0 when the table ranks none of them.
constexpr int32_t SheetRankOfStep(TXLSWriteStepKind AKind) {
  for (const TWriteOrderRow& row : kWriteOrder)
    if (row.Step == AKind && row.SheetRank != 0) return row.SheetRank;
  return 0;
}

// Ranks of the record groups made from the model. The groups of the
// globals, and the sheet groups whose records the table does not rank,
// have their ranks here; the other sheet groups take those of their records.
constexpr int32_t kRankFilePass = 11, kRankInterface = 14, kRankFileSharing = 21, kRankFonts = 50,
                  kRankFormats = 51, kRankXFs = 52, kRankStyles = 54, kRankPalette = 56, kRankBoundsheets = 60,
                  kRankExtRefs = 75, kRankNames = 76, kRankSST = 90;
constexpr int32_t kRankCells = 100, kRankMSORecs = 101, kRankScl = 122;
constexpr int32_t kRankPageBreaks = SheetRankOfStep(skPageBreaks), kRankHeaderFooter = SheetRankOfStep(skHeaderFooter),
                  kRankMargins = SheetRankOfStep(skMargins), kRankColInfo = SheetRankOfStep(skColInfo),
                  kRankAutofilter = SheetRankOfStep(skAutofilter), kRankDimensions = SheetRankOfStep(skDimensions),
                  kRankPane = SheetRankOfStep(skPane), kRankSelection = SheetRankOfStep(skSelection),
                  kRankMerged = SheetRankOfStep(skMerged), kRankCondFmt = SheetRankOfStep(skCondFmt),
                  kRankHyperlinks = SheetRankOfStep(skHyperlinks), kRankValidations = SheetRankOfStep(skValidations),
                  kRankFeature = SheetRankOfStep(skFeature);

// Every record of a sheet group has the group's rank (or none), and every
// group of the list above finds one.
constexpr bool SheetGroupsAgree() {
  for (const TWriteOrderRow& row : kWriteOrder)
    if (row.SheetRank != 0 && row.Step != skStored && row.Step != skDefault &&
        row.SheetRank != SheetRankOfStep(row.Step))
      return false;
  for (int32_t rank : {kRankPageBreaks, kRankHeaderFooter, kRankMargins, kRankColInfo, kRankAutofilter, kRankDimensions,
                       kRankPane, kRankSelection, kRankMerged, kRankCondFmt, kRankHyperlinks, kRankValidations,
                       kRankFeature})
    if (rank == 0) return false;
  return true;
}
static_assert(SheetGroupsAgree(), "the records of a sheet group must share one rank in the record table");

// A walk's steps: a record kept raw keeps its place relative to every other
// raw record (its rank is never below that of one before it); an unknown
// record takes the rank of the entry before it; the records inside an
// embedded substream stay with the record that opens it.
class TStepBuilder {
public:
  explicit TStepBuilder(int32_t (*ARank)(uint16_t)) : FRank(ARank) {}
  std::vector<TXLSWriteStep>* Out = nullptr;
  void Raw(const TRecordData& ARec, int32_t APos, uint8_t AKind);
  void Default(int32_t ARank, int32_t APos, int32_t ASub, uint8_t AKind) {
    if (ASub == 0) FPrevRank = ARank;
    Add(ARank, APos, ASub, AKind, APos);
  }
  // A default record that is not written: what follows it still belongs after it.
  void Skip(int32_t ARank) { FPrevRank = ARank; }
  void Add(int32_t ARank, int32_t APos, int32_t ASub, uint8_t AKind, int32_t AIndex) {
    // What follows a group in the storage follows all of the group.
    if (ASub > 0 && AIndex == APos) FPrevRank = std::max(FPrevRank, ARank);
    Out->push_back({ARank, APos, ASub, AKind, AIndex});
    FKinds.insert(AKind);
  }
  bool Has(uint8_t AKind) const { return FKinds.count(AKind) != 0; }

private:
  int32_t (*FRank)(uint16_t);
  int32_t FRunMax = 0;
  int32_t FPrevRank = 0;
  int32_t FDepth = 0;
  int32_t FNestRank = 0;
  std::set<uint8_t> FKinds;
};

// Sorts steps by rank, then by their place in the storage.
void SortSteps(std::vector<TXLSWriteStep>& ASteps);

// The ids of the records a group made from the model stands for: where a
// file read had them, the group goes back.
std::vector<uint16_t> IdsOfStep(uint8_t AKind);

// Records kept raw that belong to the item of a group before them: a
// name's comment, publishing and function-group records.
bool BelongsToItem(uint16_t AItemId, uint16_t AId);

}  // namespace xls
