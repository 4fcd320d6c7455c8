#include "workbook/biff/BIFFReadRules.h"

#include <array>

namespace xls {

namespace {

// The rows of the record table; those with a rule make the rules.
struct TRuleRow {
  uint16_t Id;
  std::string_view Name;
  bool HasRule;
  TBIFFReadAction Action;
  TBIFFReadScope Scope;
};

constexpr TRuleRow kRows[] = {
#define RULE(Action, Scope) true, Action, Scope
#define NORULE false, braRaw, brsAll
#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) {Id, Name, Read},
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD
#undef NORULE
#undef RULE
};

constexpr size_t RuleCount() {
  size_t n = 0;
  for (const TRuleRow& row : kRows) n += row.HasRule ? 1 : 0;
  return n;
}

constexpr std::array<TBIFFReadRule, RuleCount()> kRules = [] {
  std::array<TBIFFReadRule, RuleCount()> rules{};
  size_t n = 0;
  for (const TRuleRow& row : kRows)
    if (row.HasRule) rules[n++] = {row.Id, row.Name, row.Action, row.Scope};
  return rules;
}();

constexpr bool SortedAndUnique() {
  for (size_t i = 1; i < std::size(kRows); ++i)
    if (kRows[i - 1].Id >= kRows[i].Id) return false;
  return true;
}
static_assert(SortedAndUnique(), "the record table must be sorted by id, each id once");
static_assert(std::size(kRules) < 255, "rule positions are kept in one byte");

}  // namespace

std::span<const TBIFFReadRule> BIFFReadRules() { return kRules; }

// One byte per id: the rule's position + 1, 0 for none. The reader asks
// for every record, so the lookup is a plain index.
namespace {
constexpr std::array<uint8_t, 65536> kRuleSlots = [] {
  std::array<uint8_t, 65536> table{};
  for (size_t i = 0; i < std::size(kRules); ++i) table[kRules[i].Id] = static_cast<uint8_t>(i + 1);
  return table;
}();
}  // namespace

uint8_t BIFFReadRuleSlot(uint16_t AId) { return kRuleSlots[AId]; }

const TBIFFReadRule* FindBIFFReadRule(uint16_t AId) {
  const uint8_t at = kRuleSlots[AId];
  return at ? &kRules[at - 1] : nullptr;
}

TBIFFReadAction BIFFReadAction(uint16_t AId, int32_t ABIFF, bool AInSheet) {
  return BIFFReadAction(FindBIFFReadRule(AId), ABIFF, AInSheet);
}

TBIFFReadAction BIFFReadAction(const TBIFFReadRule* rule, int32_t ABIFF, bool AInSheet) {
  if (!rule) return braRaw;
  switch (rule->Scope) {
    case brsAll:
    case brsBody: return rule->Action;
    case brsBIFF8: return ABIFF >= 8 ? rule->Action : braRaw;
    case brsBIFF8Drop: return ABIFF >= 8 ? rule->Action : braDrop;
    case brsBIFF5: return ABIFF >= 5 ? rule->Action : braModel;
    case brsBIFF5Drop: return ABIFF >= 5 ? rule->Action : braDrop;
    case brsGlobals8: return AInSheet ? braRaw : ABIFF >= 8 ? rule->Action : braDrop;
    case brsSheet5: return ABIFF >= 5 && AInSheet ? rule->Action : braModelKeep;
    case brsSheetKeep: return AInSheet ? braModelKeep : rule->Action;
    case brsSheetRaw5: return ABIFF < 5 ? braModel : AInSheet ? braRaw : rule->Action;
  }
  return braRaw;
}

std::string_view BIFFReadActionName(TBIFFReadAction AAction) {
  switch (AAction) {
    case braRaw: return "raw";
    case braDrop: return "drop";
    case braDefault: return "default";
    case braPlaceholder: return "placeholder";
    case braModel: return "model";
    case braModelKeep: return "model+raw";
  }
  return "?";
}

}  // namespace xls
