#include "workbook/model/Xc12DataAutofilter.h"

#include <array>

namespace xls {

namespace {

constexpr std::array<std::u16string_view, 6> kOperatorTexts{u"=", u"<", u"<=", u"<>", u">=", u">"};

}  // namespace

void TXc12ColorFilter::Assign(const TXc12ColorFilter& ASource) {
  if (&ASource == this) return;
  FCellColor = ASource.FCellColor;
  FDXF = Xc12CopyDXFRef(FDXF, ASource.FDXF);
}

std::u16string TXc12CustomFilter::OperatorAsString() const {
  return FOperator < kOperatorTexts.size() ? std::u16string(kOperatorTexts[FOperator]) : std::u16string();
}

void TXc12CustomFilter::SetOperatorAsString(std::u16string_view AValue) {
  for (size_t i = 0; i < kOperatorTexts.size(); ++i)
    if (kOperatorTexts[i] == AValue) {
      FOperator = static_cast<TXc12FilterOperator>(i);
      return;
    }
}

void TXc12CustomFilters::Clear() {
  FAssigned = false;
  FFilter1.Clear();
  FFilter2.Clear();
  FAnd = false;
}

void TXc12CustomFilters::Assign(const TXc12CustomFilters& ASource) {
  FAssigned = ASource.FAssigned;
  FFilter1.Assign(ASource.FFilter1);
  FFilter2.Assign(ASource.FFilter2);
  FAnd = ASource.FAnd;
}

void TXc12Filters::Clear() {
  FBlank = false;
  FCalendarType = x12ctNone;
  FFilter.Clear();
  FDateGroupItems.Clear();
}

void TXc12Filters::Assign(const TXc12Filters& ASource) {
  if (&ASource == this) return;
  FBlank = ASource.FBlank;
  FCalendarType = ASource.FCalendarType;
  FFilter = ASource.FFilter;
  FDateGroupItems.Assign(ASource.FDateGroupItems);
}

void TXc12FilterColumn::Clear() {
  FColId = 0;
  FHiddenButton = false;
  FShowButton = true;
  FFilters.Clear();
  FTop10.Clear();
  FCustomFilters.Clear();
  FDynamicFilter.Clear();
  FColorFilter.Clear();
  FIconFilter.Clear();
}

void TXc12FilterColumn::Assign(const TXc12FilterColumn& ASource) {
  if (&ASource == this) return;
  FColId = ASource.FColId;
  FHiddenButton = ASource.FHiddenButton;
  FShowButton = ASource.FShowButton;
  FFilters.Assign(ASource.FFilters);
  FTop10.Assign(ASource.FTop10);
  FCustomFilters.Assign(ASource.FCustomFilters);
  FDynamicFilter.Assign(ASource.FDynamicFilter);
  FColorFilter.Assign(ASource.FColorFilter);
  FIconFilter.Assign(ASource.FIconFilter);
}

TXc12FilterColumn* TXc12FilterColumns::Add() {
  return Append(RequireFactoryObject(
      RequireClassFactory(FClassFactory, xcftAutofilterColumn).CreateAutofilterColumn(), xcftAutofilterColumn));
}

TXc12FilterColumn* TXc12FilterColumns::Find(int32_t ACol) const {
  for (const auto& item : FItems)
    if (item->ColId() == ACol) return item.get();
  return nullptr;
}

bool TXc12FilterColumns::Remove(int32_t ACol) {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->ColId() == ACol) {
      FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

void TXc12FilterColumns::Assign(const TXc12FilterColumns& ASource) {
  if (&ASource == this) return;
  Clear();
  for (const auto& item : ASource.FItems) Add()->Assign(*item);
}

void TXc12SortState::Clear() {
  FColumnSort = false;
  FCaseSensitive = false;
  FSortMethod = x12smNone;
  ClearCellArea(FRef);
  FSortConditions.Clear();
}

void TXc12SortState::Assign(const TXc12SortState& ASource) {
  if (&ASource == this) return;
  FColumnSort = ASource.FColumnSort;
  FCaseSensitive = ASource.FCaseSensitive;
  FSortMethod = ASource.FSortMethod;
  FRef = ASource.FRef;
  FSortConditions.Assign(ASource.FSortConditions);
}

void TXc12SortState::FollowEdit(const TSheetEdit& AEdit) {
  if (FRef.Col1 < 0 || FRef.Row1 < 0) return;
  const auto follow = [&](TXLSCellArea& AArea) {
    if (const TLineEdit* lines = AEdit.As<TLineEdit>()) {
      TXLSCellArea area = AArea;
      if (lines->MapArea(area)) AArea = area;
    } else if (const TBlockCopyEdit* block = AEdit.As<TBlockCopyEdit>()) {
      AArea = block->Moved(AArea);
    }
  };
  // A move takes the conditions along with the area they sort.
  if (const TBlockCopyEdit* block = AEdit.As<TBlockCopyEdit>(); block && !block->Carries(FRef)) return;
  follow(FRef);
  for (int32_t i = 0; i < FSortConditions.Count(); ++i) {
    TXLSCellArea area = FSortConditions[i]->Ref();
    follow(area);
    FSortConditions[i]->SetRef(area);
  }
}

TXc12AutoFilter::TXc12AutoFilter(TXLSClassFactory* AClassFactory)
    : FClassFactory(AClassFactory), FFilterColumns(AClassFactory) {
  Clear();
}

void TXc12AutoFilter::Clear() {
  FFilterColumns.Clear();
  FSortState.Clear();
  ClearCellArea(FRef);
}

void TXc12AutoFilter::FollowEdit(const TSheetEdit& AEdit) {
  if (!Active()) return;
  if (const TBlockCopyEdit* block = AEdit.As<TBlockCopyEdit>()) {
    if (!block->Carries(FRef)) return;
    // Filter columns name their columns by offset: they stay as they are.
    FRef = block->Moved(FRef);
    FSortState.FollowEdit(AEdit);
    return;
  }
  const TLineEdit* lines = AEdit.As<TLineEdit>();
  if (!lines) return;
  TXLSCellArea ref = FRef;
  if (!lines->MapArea(ref)) {
    Clear();
    return;
  }
  // A filter column names its column by its offset in the area: it follows
  // its cells, and goes with them.
  if (!lines->Rows) {
    for (int32_t i = FFilterColumns.Count() - 1; i >= 0; --i) {
      TXc12FilterColumn& column = *FFilterColumns[i];
      if (column.ColId() < 0 || column.ColId() > FRef.Col2 - FRef.Col1) continue;
      int64_t col = int64_t{FRef.Col1} + column.ColId();
      if (!lines->MapLine(col) || col < ref.Col1 || col > ref.Col2)
        FFilterColumns.Delete(i);
      else
        column.SetColId(static_cast<int32_t>(col - ref.Col1));
    }
  }
  FRef = ref;
  FSortState.FollowEdit(AEdit);
}

void TXc12AutoFilter::Assign(const TXc12AutoFilter& AAutoFilter) {
  if (&AAutoFilter == this) return;
  Clear();
  FFilterColumns.Assign(AAutoFilter.FFilterColumns);
  FSortState.Assign(AAutoFilter.FSortState);
  FRef = AAutoFilter.FRef;
}

}  // namespace xls
