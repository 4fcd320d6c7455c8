#include "workbook/chartml/XpgChartRefs.h"

#include "platform/Exception.h"
#include "workbook/drawingml/XpgDrawingBase.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::chartml {

TXPGChartRefBase::TXPGChartRefBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc) : TXPGBase(AOwner, ADesc) {}

TXPGChartRefBase::~TXPGChartRefBase() = default;

const TXpgFieldDesc& TXPGChartRefBase::FormulaField() const {
  for (const TXpgFieldDesc& field : Desc().Children)
    if (field.Node == xnkValue && field.Name == "c:f") return field;
  throw EXLSException("A chart reference class without c:f");
}

std::u16string TXPGChartRefBase::RefText() const {
  if (!FRCells) return GetStr(FormulaField().Slot);
  // SheetIndex is -1 while the range is bound to no sheet.
  return FRCells->SheetIndex() >= 0 ? FRCells->RefAbs() : FRCells->RawRef();
}

void TXPGChartRefBase::SetRCells(std::unique_ptr<TXLSRelCells> ARange) { FRCells = std::move(ARange); }

TXPGBase* TXPGChartRefBase::HandleElement(TXPGReader& AReader) {
  const TXpgFieldDesc& field = FormulaField();
  const bool formula = AReader.QNameIs(field.Name);
  TXPGBase* result = HandleChild(AReader);
  if (formula) {
    FRCells.reset();
    const std::u16string& text = GetStr(field.Slot);
    TXc12GraphicManager* store = drawingml::XpgGrManager(*this);
    if (store && !text.empty()) FRCells = store->CreateReferenceCells(text);
  }
  return result;
}

void TXPGChartRefBase::Write(TXpgWriteXML& AWriter) {
  if (!FRCells) {
    TXPGBase::Write(AWriter);
    return;
  }
  // The text read stays the reference's own: the range's stands in for it
  // while the element is written.
  const uint16_t slot = FormulaField().Slot;
  std::u16string own = GetStr(slot);
  SetStr(slot, RefText());
  try {
    TXPGBase::Write(AWriter);
  } catch (...) {
    SetStr(slot, std::move(own));
    throw;
  }
  SetStr(slot, std::move(own));
}

void TXPGChartRefBase::Clear() {
  FRCells.reset();
  TXPGBase::Clear();
}

void TXPGChartRefBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);  // raises for an element of another class
  const auto& source = static_cast<const TXPGChartRefBase&>(ASource);
  if (source.FRCells) SetStr(FormulaField().Slot, source.RefText());
}

}  // namespace xls::chartml
