#include "workbook/model/Xc12DataColumns.h"

#include "platform/Exception.h"

namespace xls {

void TXc12Column::Clear() {
  FMin = 0;
  FMax = 0;
  FWidth = 0;
  FStyle = nullptr;
  FOutlineLevel = 0;
  FOptions = TXc12ColumnOptions();
}

void TXc12Column::Assign(const TXc12Column& ASource) {
  FMin = ASource.FMin;
  FMax = ASource.FMax;
  FWidth = ASource.FWidth;
  FStyle = ASource.FStyle;
  FOutlineLevel = ASource.FOutlineLevel;
  FOptions = ASource.FOptions;
}

bool TXc12Column::EqualProps(const TXc12Column& ACol) const {
  return FWidth == ACol.FWidth && FStyle == ACol.FStyle && FOutlineLevel == ACol.FOutlineLevel &&
         FOptions == ACol.FOptions;
}

bool TXc12Column::Equal(const TXc12Column& ACol) const {
  return EqualProps(ACol) && FMin == ACol.FMin && FMax == ACol.FMax;
}

TXc12ColumnHit TXc12Column::Hit(int32_t ACol) const {
  if (ACol < FMin) return xchLess;
  if (ACol > FMax) return xchGreater;
  return xchInside;
}

TXc12ColumnHit TXc12Column::Hit(int32_t ACol1, int32_t ACol2) const {
  const bool col1In = ACol1 >= FMin && ACol1 <= FMax;
  const bool col2In = ACol2 >= FMin && ACol2 <= FMax;
  if (ACol1 < FMin && ACol2 < FMin) return xchLess;
  if (ACol1 < FMin && col2In) return xchCol2;
  if (ACol1 == FMin && ACol2 == FMax) return xchMatch;
  if (ACol1 == FMin && col2In) return xchCol1Match;
  if (ACol1 < FMin && ACol2 > FMax) return xchTargetInside;
  if (col1In && ACol2 == FMax) return xchCol2Match;
  if (col1In && col2In) return xchInside;
  if (col1In && ACol2 > FMax) return xchCol1;
  if (ACol1 > FMax && ACol2 > FMax) return xchGreater;
  throw EXLSException("Column hit error");
}

TXc12Column* TXc12Columns::Add(TXc12XF* AStyle) {
  TXc12Column* column = Append(std::make_unique<TXc12Column>());
  column->SetStyle(AStyle);
  return column;
}

TXc12Column* TXc12Columns::Add(std::unique_ptr<TXc12Column> ACol, TXc12XF* AStyle) {
  if (ACol) ACol->SetStyle(AStyle);
  return Append(std::move(ACol));
}

void TXc12Columns::NilAndDelete(int32_t AIndex) {
  Items(AIndex);
  FItems[static_cast<size_t>(AIndex)].reset();
}

void TXc12Columns::Pack() {
  std::erase_if(FItems, [](const std::unique_ptr<TXc12Column>& AItem) { return !AItem; });
}

}  // namespace xls
