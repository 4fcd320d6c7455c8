#include "workbook/chartml/XpgChartRefs.h"

#include "gen/workbook/chartml/XpgChartCommon.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/drawingml/XpgDrawingBase.h"
#include "workbook/model/WorkbookRanges.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12GraphicManager.h"

namespace xls::chartml {

namespace {

// The ranges of the workbook whose drawing shows the chart; nullptr for a
// chart of no workbook, whose references keep their texts.
TWorkbookRanges* WorkbookRangesOf(const TXPGBase& AElement) {
  TXc12GraphicManager* store = drawingml::XpgGrManager(AElement);
  return store ? store->Ranges() : nullptr;
}

}  // namespace

TXPGChartRefBase::TXPGChartRefBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc) : TXPGBase(AOwner, ADesc) {}

TXPGChartRefBase::~TXPGChartRefBase() = default;

const TXpgFieldDesc& TXPGChartRefBase::FormulaField() const {
  for (const TXpgFieldDesc& field : Desc().Children)
    if (field.Node == xnkValue && field.Name == "c:f") return field;
  throw EXLSException("A chart reference class without c:f");
}

std::u16string TXPGChartRefBase::RefText() const {
  if (!FRCells) return GetStr(FormulaField().Slot);
  return FRCells->WrittenRef(true);
}

void TXPGChartRefBase::SetRCells(std::unique_ptr<TXLSRelCells> ARange) {
  // Listed with the workbook's ranges, the range follows its edits.
  TWorkbookRanges* ranges = WorkbookRangesOf(*this);
  FRCells = ranges ? ranges->ListReferenceCells(std::move(ARange)) : std::move(ARange);
  FCacheFromCells = FRCells != nullptr;
}

void TXPGChartRefBase::CacheCellTexts(const TXLSRelCells& ARange) {
  // Titles and names are a few cells; a larger range is left without a
  // cache rather than copied whole into the part.
  constexpr int64_t kMaxCachedCells = 4096;
  auto* ref = dynamic_cast<TCT_StrRef*>(this);
  if (!ref || ARange.SheetIndex() < 0) return;
  const int64_t cols = int64_t{ARange.Col2()} - ARange.Col1() + 1, rows = int64_t{ARange.Row2()} - ARange.Row1() + 1;
  ref->Free_StrCache();
  if (cols <= 0 || rows <= 0 || cols * rows > kMaxCachedCells) return;
  TCT_StrData* cache = ref->Create_StrCache();
  cache->Create_PtCount()->SetVal(static_cast<uint32_t>(cols * rows));
  uint32_t index = 0;
  for (int32_t r = ARange.Row1(); r <= ARange.Row2(); ++r)
    for (int32_t c = ARange.Col1(); c <= ARange.Col2(); ++c, ++index) {
      std::u16string text = ARange.GetAsFmtString(c, r);
      if (text.empty()) continue;
      TCT_StrVal* point = cache->PtXpgList()->Add();
      point->SetIdx(index);
      point->SetV(std::move(text));
    }
}

TXPGBase* TXPGChartRefBase::HandleElement(TXPGReader& AReader) {
  const TXpgFieldDesc& field = FormulaField();
  const bool formula = AReader.QNameIs(field.Name);
  TXPGBase* result = HandleChild(AReader);
  if (formula) {
    FRCells.reset();
    FCacheFromCells = false;
    const std::u16string& text = GetStr(field.Slot);
    TWorkbookRanges* ranges = WorkbookRangesOf(*this);
    if (ranges && !text.empty()) FRCells = ranges->CreateReferenceCells(text);
  }
  return result;
}

int32_t TXPGChartRefBase::CheckAssigned() {
  // Before the check, so that the cache made counts as content.
  if (FCacheFromCells && FRCells) CacheCellTexts(*FRCells);
  return TXPGBase::CheckAssigned();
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
  const auto restore = OnScopeExit([&] { SetStr(slot, std::move(own)); });
  TXPGBase::Write(AWriter);
}

void TXPGChartRefBase::Clear() {
  FRCells.reset();
  FCacheFromCells = false;
  TXPGBase::Clear();
}

void TXPGChartRefBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);  // raises for an element of another class
  const auto& source = static_cast<const TXPGChartRefBase&>(ASource);
  FRCells.reset();
  FCacheFromCells = false;
  if (!source.FRCells) return;
  const std::u16string text = source.RefText();
  SetStr(FormulaField().Slot, text);
  // A copy in the workbook binds a range of its own to the cells the
  // source names, so that it follows the edits made after the copy as the
  // source does; it writes what the source writes until then.
  TWorkbookRanges* ranges = WorkbookRangesOf(*this);
  if (ranges && source.FRCells->SheetIndex() >= 0) {
    std::unique_ptr<TXLSRelCells> range = ranges->CreateBoundCells(text);
    if (range && range->SheetIndex() >= 0) {
      FRCells = std::move(range);
      FCacheFromCells = source.FCacheFromCells;
      return;
    }
  }
  // The cache the source writes of its cells, made now as the source
  // makes it when it is written.
  if (source.FCacheFromCells) CacheCellTexts(*source.FRCells);
}

}  // namespace xls::chartml
