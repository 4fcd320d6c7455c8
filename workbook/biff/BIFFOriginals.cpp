#include "workbook/biff/BIFFOriginals.h"

#include <algorithm>

namespace xls {

TBIFFOriginalPart BIFFOriginalPartOf(uint16_t AId, bool AInSheet) {
  TBIFFOriginalPart part = bopNone;
  switch (AId) {
#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) \
  case Id: part = Part; break;
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD
    default: break;
  }
  // The parts up to bopExtRefs are the globals', the others a sheet's.
  if (part == bopNone || (part <= bopExtRefs) == AInSheet) return bopNone;
  return part;
}

void TBIFFOriginals::Clear() {
  FParts.clear();
  FFormatOrder.clear();
  FGlobalItems.clear();
  FSheetGroups.clear();
  FNoted.clear();
  FReadPlaces.clear();
  FNotedItems.clear();
  FItemPlaces.clear();
  FNotedTables.clear();
  FTables.clear();
  FReadSeq = 0;
  FCellsNoted = -2;
  FTrailingZeros = 0;
  FHasCaptured = false;
}

void TBIFFOriginals::Capture(int32_t ASheet, uint16_t AId, std::span<const uint8_t> ABytes) {
  const TBIFFOriginalPart part = BIFFOriginalPartOf(AId, ASheet >= 0);
  if (part == bopNone) return;
  FHasCaptured = true;
  if (ASheet < 0 && part <= bopBoundsheet) {
    if (FGlobalItems.size() <= part) FGlobalItems.resize(part + 1);
    FGlobalItems[part].emplace_back(ABytes.begin(), ABytes.end());
    return;
  }
  TBytes& group = FSheetGroups[{ASheet, static_cast<uint8_t>(part)}];
  group.insert(group.end(), ABytes.begin(), ABytes.end());
}

void TBIFFOriginals::CaptureTable(int32_t ASheet, int32_t ARow, int32_t ACol, std::span<const uint8_t> ABody) {
  FHasCaptured = true;
  FNotedTables[{ASheet, ARow, ACol}].assign(ABody.begin(), ABody.end());
}

const TBIFFOriginals::TBytes* TBIFFOriginals::OriginalTable(int32_t AOwner, int32_t ARow, int32_t ACol) const {
  const auto found = FTables.find({AOwner, ARow, ACol});
  return found == FTables.end() ? nullptr : &found->second;
}

const std::vector<TBIFFOriginals::TBytes>& TBIFFOriginals::CapturedItems(TBIFFOriginalPart APart) const {
  static const std::vector<TBytes> kNone;
  return APart < FGlobalItems.size() ? FGlobalItems[APart] : kNone;
}

const TBIFFOriginals::TBytes* TBIFFOriginals::CapturedGroup(int32_t ASheet, TBIFFOriginalPart APart) const {
  const auto found = FSheetGroups.find({ASheet, static_cast<uint8_t>(APart)});
  return found == FSheetGroups.end() ? nullptr : &found->second;
}

void TBIFFOriginals::NoteRead(int32_t ASheet, uint16_t AId, int32_t AAnchor) {
  if (AAnchor < 0) return;
  const TReadPlace place{AAnchor, FReadSeq};
  bool used = FNoted.try_emplace({ASheet, AId}, place).second;
  if (ItemsPlaced(AId)) {
    FNotedItems[{ASheet, AId}].push_back(place);
    used = true;
  }
  if (used) ++FReadSeq;
}

void TBIFFOriginals::ForgetRead(int32_t ASheet, uint16_t AId) {
  // Only the last note can be taken back: it has the last number given.
  const int32_t last = FReadSeq - 1;
  const auto first = FNoted.find({ASheet, AId});
  if (first != FNoted.end() && first->second.Seq == last) FNoted.erase(first);
  const auto items = FNotedItems.find({ASheet, AId});
  if (items != FNotedItems.end() && !items->second.empty() && items->second.back().Seq == last) {
    items->second.pop_back();
    if (items->second.empty()) FNotedItems.erase(items);
  }
}

void TBIFFOriginals::OwnReadPlaces(int32_t ASheet, int32_t AOwner) {
  for (auto it = FNoted.lower_bound({ASheet, 0}); it != FNoted.end() && it->first.first == ASheet; ++it)
    FReadPlaces[{AOwner, it->first.second}] = it->second;
  for (auto it = FNotedItems.lower_bound({ASheet, 0}); it != FNotedItems.end() && it->first.first == ASheet; ++it)
    FItemPlaces[{AOwner, it->first.second}] = it->second;
  for (auto it = FNotedTables.lower_bound({ASheet, 0, 0});
       it != FNotedTables.end() && std::get<0>(it->first) == ASheet; ++it)
    FTables[{AOwner, std::get<1>(it->first), std::get<2>(it->first)}] = it->second;
}

const std::vector<TBIFFOriginals::TReadPlace>* TBIFFOriginals::ItemPlaces(int32_t AOwner, uint16_t AId) const {
  const auto found = FItemPlaces.find({AOwner, AId});
  return found == FItemPlaces.end() ? nullptr : &found->second;
}

const TBIFFOriginals::TReadPlace* TBIFFOriginals::ReadPlace(int32_t AOwner, uint16_t AId) const {
  const auto found = FReadPlaces.find({AOwner, AId});
  return found == FReadPlaces.end() ? nullptr : &found->second;
}

uint64_t TBIFFOriginals::Key(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem) {
  return (uint64_t{static_cast<uint32_t>(AOwner + 1)} << 32) | (uint64_t{APart} << 24) |
         (static_cast<uint32_t>(AItem) & 0xFFFFFF);
}

void TBIFFOriginals::SetOriginal(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem,
                                 std::span<const uint8_t> ABytes) {
  TPart& part = FParts[Key(AOwner, APart, AItem)];
  part.Original.assign(ABytes.begin(), ABytes.end());
  part.HasOriginal = true;
}

void TBIFFOriginals::SetMade(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem,
                             std::span<const uint8_t> ABytes) {
  TPart& part = FParts[Key(AOwner, APart, AItem)];
  part.Made.assign(ABytes.begin(), ABytes.end());
  part.HasMade = true;
}

void TBIFFOriginals::DropCaptured() {
  FGlobalItems.clear();
  FSheetGroups.clear();
  FNoted.clear();
  FNotedItems.clear();
  FNotedTables.clear();
}

const TBIFFOriginals::TBytes* TBIFFOriginals::Unchanged(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem,
                                                        std::span<const uint8_t> AMade) const {
  const auto found = FParts.find(Key(AOwner, APart, AItem));
  if (found == FParts.end() || !found->second.HasOriginal || !found->second.HasMade) return nullptr;
  const TBytes& made = found->second.Made;
  if (made.size() != AMade.size() || !std::equal(made.begin(), made.end(), AMade.begin())) return nullptr;
  return &found->second.Original;
}

bool TBIFFOriginals::SameAsRead(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem,
                                std::span<const uint8_t> AMade) const {
  const auto found = FParts.find(Key(AOwner, APart, AItem));
  if (found == FParts.end() || !found->second.HasMade) return false;
  const TBytes& made = found->second.Made;
  return made.size() == AMade.size() && std::equal(made.begin(), made.end(), AMade.begin());
}

}  // namespace xls
