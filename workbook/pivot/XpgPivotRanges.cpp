/*
 * Refreshes the stored ref, and for a source the sheet name, from the bound range whenever
 * CheckAssigned runs, so the texts need no update at the moment a range changes.
 */
#include "workbook/pivot/XpgPivotRanges.h"

#include "gen/workbook/pivot/XpgPivotCacheSource.h"
#include "gen/workbook/pivot/XpgPivotTable.h"
#include "workbook/model/XLSRelCells.h"

namespace xls::pivot {

namespace {

// A range of a sheet decides the texts; one bound to no sheet does not.
bool BoundToSheet(const TXLSRelCells* ARange) { return ARange && ARange->SheetIndex() >= 0; }

}  // namespace

TXPGWorksheetSourceBase::TXPGWorksheetSourceBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc)
    : TXPGBase(AOwner, ADesc) {}

TXPGWorksheetSourceBase::~TXPGWorksheetSourceBase() = default;

void TXPGWorksheetSourceBase::SetRCells(std::unique_ptr<TXLSRelCells> ARange) { FRCells = std::move(ARange); }

void TXPGWorksheetSourceBase::TakeRangeTexts(const TXLSRelCells* ARange) {
  if (!BoundToSheet(ARange) || ARange->ReadTextHolds()) return;
  auto& self = static_cast<TCT_WorksheetSource&>(*this);
  const std::u16string ref = ARange->WrittenArea(false);
  // An attribute not yet present is set even when its text already compares equal.
  if (self.Ref() != ref || !self.HasRef()) self.SetRef(ref);
  if (self.Sheet() != ARange->SheetName() || !self.HasSheet()) self.SetSheet(ARange->SheetName());
}

int32_t TXPGWorksheetSourceBase::CheckAssigned() {
  // The texts must be set before the base class checks which attributes are assigned.
  TakeRangeTexts(FRCells.get());
  return TXPGBase::CheckAssigned();
}

void TXPGWorksheetSourceBase::Clear() {
  TXPGBase::Clear();
  FRCells.reset();
}

void TXPGWorksheetSourceBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);
  // The generic copy brings the stored texts, which may lag behind the range, so the range's own
  // texts are laid over them afterwards.
  TakeRangeTexts(static_cast<const TXPGWorksheetSourceBase&>(ASource).FRCells.get());
}

int32_t TXPGLocationBase::CheckAssigned() {
  if (BoundToSheet(FRCells)) {
    auto& self = static_cast<TCT_Location&>(*this);
    if (self.Ref() != FRCells->ShortRef()) self.SetRef(FRCells->ShortRef());
  }
  return TXPGBase::CheckAssigned();
}

void TXPGLocationBase::Clear() {
  TXPGBase::Clear();
  // Only the pointer is dropped; the range belongs to another object.
  FRCells = nullptr;
}

}  // namespace xls::pivot
