#pragma once
// The order of the records a save writes. A walk over a record storage
// makes one step per record it holds and per group the writer makes from
// the model; each step has its rank in the format's order of the globals
// or of a worksheet (from the record table, BIFFRecords.def), and the
// steps are then sorted by rank and place.

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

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

// Ranks of the record groups made from the model.
constexpr int32_t kRankFilePass = 11, kRankInterface = 14, kRankFileSharing = 21, kRankFonts = 50,
                  kRankFormats = 51, kRankXFs = 52, kRankStyles = 54, kRankPalette = 56, kRankBoundsheets = 60,
                  kRankExtRefs = 75, kRankNames = 76, kRankSST = 90;
constexpr int32_t kRankPageBreaks = 44, kRankHeaderFooter = 50, kRankMargins = 53, kRankColInfo = 71,
                  kRankAutofilter = 81, kRankDimensions = 90, kRankCells = 100, kRankMSORecs = 101, kRankScl = 122,
                  kRankPane = 123, kRankSelection = 124, kRankMerged = 132, kRankCondFmt = 140,
                  kRankHyperlinks = 145, kRankValidations = 150, kRankFeature = 160;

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
