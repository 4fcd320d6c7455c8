#include "workbook/model/XLSCellMMU.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/FileUtils.h"
#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"

namespace xls {

namespace {

constexpr int32_t kBlockShift = 8;

// Item sizes by XLate code, XF word included.
constexpr std::pair<uint8_t, int32_t> kItemSizes[] = {
    {1, 0},  {2, 1},  {3, 2},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 8},  {9, 2},  {10, 4},
    {11, 1}, {12, 1}, {65, 2}, {66, 3}, {67, 4}, {68, 6}, {69, 6}, {70, 6}, {71, 6}, {72, 10},
    {73, 4}, {74, 6}, {75, 3}, {76, 3}, {84, 10}, {85, 4}, {86, 3}, {87, 3}};

// Bytes of the value of a number code.
constexpr int32_t NumberBytes(uint8_t ACode) {
  return ACode == xccInt8 ? 1 : ACode == xccInt16 ? 2 : ACode == xccDouble ? 8 : 4;
}

inline bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }

std::string Fields(std::initializer_list<int64_t> AValues) {
  std::string s;
  for (int64_t v : AValues) {
    if (!s.empty()) s += ':';
    s += std::to_string(v);
  }
  return s;
}

TXc12DataStyleSheet* RequireStyles(TXc12DataSST* ASST, TXc12DataStyleSheet* AStyles) {
  if (!ASST || !AStyles) throw EXLSMMUError("A cell store needs a style sheet and a shared-string table");
  return AStyles;
}

}  // namespace

// ---- Item view ----------------------------------------------------------------------

double TXLSCellItemView::Number() const {
  const size_t o = ValueOffset();
  switch (Code()) {
    case xccInt8: return static_cast<int8_t>(FData[o]);
    case xccInt16: return static_cast<int16_t>(Get16(o));
    case xccInt32: return static_cast<int32_t>(Get32(o));
    case xccCent: return static_cast<int32_t>(Get32(o)) / 100.0;
    case xccTenThousandth: return static_cast<int32_t>(Get32(o)) / 10000.0;
    case xccSingle: {
      float f;
      std::memcpy(&f, FData + o, 4);
      return f;
    }
    case xccDouble: {
      double d;
      std::memcpy(&d, FData + o, 8);
      return d;
    }
    default: return 0;
  }
}

void TXLSCellItemView::Need(size_t AEnd) const {
  if (AEnd > static_cast<size_t>(ExSize()) + 2) throw EXLSMMUError("Invalid stored formula");
}

size_t TXLSCellItemView::ResultSize() const {
  switch (Code()) {
    case xccFloatFormula: return 8;
    case xccStringFormula: Need(ResultOffset() + 2); return 2 + 2 * size_t{Get16(ResultOffset())};
    case xccBooleanFormula:
    case xccErrorFormula: return 1;
    default: throw EXLSMMUError("Invalid XLate code");
  }
}

double TXLSCellItemView::FormulaFloat() const {
  Need(ResultOffset() + 8);
  double d;
  std::memcpy(&d, FData + ResultOffset(), 8);
  return d;
}

void TXLSCellItemView::SetFormulaFloat(double AValue) {
  Need(ResultOffset() + 8);
  std::memcpy(FData + ResultOffset(), &AValue, 8);
  FData[2] &= static_cast<uint8_t>(~XLS_FMLA_NORESULT);
}

uint8_t TXLSCellItemView::FormulaByte() const {
  Need(ResultOffset() + 1);
  return FData[ResultOffset()];
}

void TXLSCellItemView::SetFormulaByte(uint8_t AValue) {
  Need(ResultOffset() + 1);
  FData[ResultOffset()] = AValue;
  FData[2] &= static_cast<uint8_t>(~XLS_FMLA_NORESULT);
}

std::u16string TXLSCellItemView::FormulaText() const {
  const size_t size = ResultSize();
  Need(ResultOffset() + size);
  std::u16string text((size - 2) / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), FData + ResultOffset() + 2, size - 2);
  return text;
}

uint16_t TXLSCellItemView::FormulaLen() const {
  Need(FormulaPartOffset() + 3);
  return Get16(FormulaPartOffset());
}

uint8_t TXLSCellItemView::FormulaForm() const {
  Need(FormulaPartOffset() + 3);
  return FData[FormulaPartOffset() + 2];
}

size_t TXLSCellItemView::FormulaDataSize() const {
  const size_t len = FormulaLen();
  const size_t size = FormulaForm() == XLS_FMLA_UTF16 ? 2 * len : len;
  Need(FormulaPartOffset() + 3 + size);
  return size;
}

const uint8_t* TXLSCellItemView::FormulaData() const {
  FormulaDataSize();
  return FData + FormulaPartOffset() + 3;
}

bool TXLSCellItemView::TargetArea(TXLSFormulaArea& AArea) const {
  if (!(FormulaFlags() & XLS_FMLA_HASAPPLY)) return false;
  const size_t o = TailOffset();
  Need(o + XLS_FMLA_AREA_SIZE);
  AArea.Col1 = Get16(o);
  AArea.Row1 = static_cast<int32_t>(Get32(o + 2));
  AArea.Col2 = Get16(o + 6);
  AArea.Row2 = static_cast<int32_t>(Get32(o + 8));
  return true;
}

bool TXLSCellItemView::TableBlock(uint8_t& AOptions, TXLSFormulaRef& AR1, TXLSFormulaRef& AR2) const {
  if (!(FormulaFlags() & XLS_FMLA_ISTABLE)) return false;
  size_t o = TailOffset();
  if (FormulaFlags() & XLS_FMLA_HASAPPLY) o += XLS_FMLA_AREA_SIZE;
  Need(o + XLS_FMLA_TABLE_SIZE);
  AOptions = FData[o];
  AR1 = {Get16(o + 1), static_cast<int32_t>(Get32(o + 3))};
  AR2 = {Get16(o + 7), static_cast<int32_t>(Get32(o + 9))};
  return true;
}

bool TXLSCellItemView::ChildParent(int32_t& ACol, int32_t& ARow) const {
  if (FormulaForm() != XLS_FMLA_COMPILED || FormulaLen() < XLS_FMLA_CHILD_LEN) return false;
  FormulaDataSize();
  const size_t o = FormulaPartOffset() + 3;
  if (FData[o] != xptgArrayChild && FData[o] != xptgArrayChild97 && FData[o] != xptgDataTableChild) return false;
  ACol = Get16(o + 1);
  ARow = static_cast<int32_t>(Get32(o + 3));
  return true;
}

bool TXLSCellItemView::DataTableRefs(uint8_t& AOptions, TXLSFormulaRef& AR1, TXLSFormulaRef& AR2) const {
  if (FormulaForm() != XLS_FMLA_COMPILED || FormulaLen() < XLS_FMLA_DATATABLE_LEN) return false;
  FormulaDataSize();
  const size_t o = FormulaPartOffset() + 3;
  if (FData[o] != xptgDataTable) return false;
  AOptions = FData[o + 1];
  AR1 = {Get16(o + 2), static_cast<int32_t>(Get32(o + 4))};
  AR2 = {Get16(o + 8), static_cast<int32_t>(Get32(o + 10))};
  return true;
}

// ---- Life cycle ----------------------------------------------------------------------------

TXLSCellMMU::TXLSCellMMU(int32_t ASheetIndex, TStringList* ADebugList, TXc12DataSST* ASST,
                         TXc12DataStyleSheet* AStyles)
    : FSST(ASST),
      FStyles(RequireStyles(ASST, AStyles)),
      FXFEditor(&AStyles->XFEditor()),
      FDefaultRowHdr(TXLSMMURowHeader::Make(0, 0, 0, 300)),
      FBlockManager(std::make_unique<TXLSMMUBlockManager>()),
      FFormulaHelper(std::make_unique<TXLSFormulaHelper>()),
      FSheetIndex(ASheetIndex),
      FDebugList(ADebugList) {
  for (const auto& [code, size] : kItemSizes) FBlockManager->SetXLate(code, size);
  uint8_t header[sizeof(TXLSMMURowHeader)];
  std::memcpy(header, &FDefaultRowHdr, sizeof header);
  FBlockManager->SetItemsHeaderSize(sizeof header, header, sizeof header);
  FBlocks.resize(1);
}

TXLSCellMMU::~TXLSCellMMU() { Clear(); }

void TXLSCellMMU::Clear() {
  FBlockManager->SetBlock(nullptr);
  FBlocks.clear();
  FBlocks.resize(1);
  FDimension = TXLSCellArea();
  FIterate = TXLSCellMMUIterate();
}

// ---- Helpers -----------------------------------------------------------------------------

bool TXLSCellMMU::SelectBlock(int32_t ARow) {
  if (ARow < 0) return false;
  const size_t b = static_cast<size_t>(ARow >> kBlockShift);
  if (b >= FBlocks.size() || !FBlocks[b]) return false;
  FBlockManager->SetBlock(FBlocks[b].get());
  return true;
}

void TXLSCellMMU::EnsureBlocks(int32_t ACount) {
  if (FBlocks.size() < static_cast<size_t>(ACount)) FBlocks.resize(static_cast<size_t>(ACount));
}

void TXLSCellMMU::SelectBlockForWrite(int32_t ARow) {
  const int32_t b = ARow >> kBlockShift;
  EnsureBlocks(b + 1);
  std::unique_ptr<TXLSMMUBlock>& block = FBlocks[static_cast<size_t>(b)];
  if (!block) {
    // A new block: a reader that fills the sheet row by row has finished the
    // previous one, so its spare buffer space goes back, and the new one is
    // likely to need about as much.
    int32_t hint = 0;
    if (TXLSMMUBlock* previous = FBlockManager->Block()) {
      FBlockManager->Trim();
      hint = previous->MemSize;
    }
    block = std::make_unique<TXLSMMUBlock>();
    FBlockManager->SetBlock(block.get());
    if (hint > 0) FBlockManager->ReserveMem(hint);
    return;
  }
  FBlockManager->SetBlock(block.get());
}

void TXLSCellMMU::DropEmptyTrailingBlocks() {
  FBlockManager->SetBlock(nullptr);
  for (auto& block : FBlocks)
    if (block && block->MemSize == 0) block.reset();
  while (!FBlocks.empty() && !FBlocks.back()) FBlocks.pop_back();
}

void TXLSCellMMU::CheckCell(int32_t ACol, int32_t ARow) const {
  if (ACol < 0 || ACol > XLS_MAXCOL || ARow < 0 || ARow > XLS_MAXROW)
    throw EXLSMMUError("Cell position outside the sheet");
}

void TXLSCellMMU::CheckStyle(int32_t AStyle) const {
  if (AStyle < 0 || AStyle > 0xFFFF || AStyle >= FStyles->XFs().Count()) RaiseListIndexError(AStyle);
}

void TXLSCellMMU::UseStyle(int32_t AStyle) {
  CheckStyle(AStyle);
  FXFEditor->UseStyle(AStyle);
}

void TXLSCellMMU::FreeStyle(int32_t AStyle) { FXFEditor->FreeStyle(AStyle); }

void TXLSCellMMU::ReleaseItem(const TXLSCellItem& ACell) {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return;
  FreeStyle(v.Style());
  if (!v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32))
    FSST->ReleaseString(static_cast<int32_t>(v.StringIndex()));
}

int32_t TXLSCellMMU::KeepStyle(const TXLSCellItem& ACell, int32_t AStyle) const {
  const int32_t style = GetStyle(ACell);
  return style != 0 ? style : AStyle;
}

uint8_t* TXLSCellMMU::PutItem(int32_t ACol, int32_t ARow, uint8_t ACode, int32_t AStyle, int32_t AExSize,
                              TXLSCellItem* AItem) {
  CheckCell(ACol, ARow);
  const bool hasXF = AStyle != 0 || ACode == xccBlank;
  const uint8_t xl = static_cast<uint8_t>(ACode | (hasXF ? XLS_XLATE_XF : 0));
  UseStyle(AStyle);
  uint8_t* p;
  int32_t oldStyle = -1;
  int32_t oldString = -1;
  try {
    SelectBlockForWrite(ARow);
    const int32_t vec = ARow & 0xFF;
    const bool newRow = FBlockManager->GetItemsHeader(vec) == nullptr;
    if (!newRow) {
      uint8_t oxl = 0;
      if (uint8_t* old = FBlockManager->GetMem(vec, ACol, oxl)) {
        const TXLSCellItemView ov(TXLSCellItem{oxl, old, 0}, 0);
        oldStyle = ov.Style();
        if (!ov.IsExtended() && (ov.Code() == xccSST16 || ov.Code() == xccSST32))
          oldString = static_cast<int32_t>(ov.StringIndex());
      }
    } else {
      UseStyle(0);
    }
    try {
      p = AExSize >= 0 ? FBlockManager->AllocMemEx(vec, ACol, xl, AExSize) : FBlockManager->AllocMem(vec, ACol, xl);
    } catch (...) {
      if (newRow) FreeStyle(0);
      throw;
    }
  } catch (...) {
    FreeStyle(AStyle);
    throw;
  }
  TXLSCellItemView v(TXLSCellItem{AExSize >= 0 ? xl | XLS_XLATE_EXTENDED : xl, p, 0}, 0);
  if (hasXF) v.SetStyle(static_cast<uint16_t>(AStyle));
  if (oldStyle >= 0) FreeStyle(oldStyle);
  if (oldString >= 0) FSST->ReleaseString(oldString);
  if (AItem) *AItem = TXLSCellItem{AExSize >= 0 ? xl | XLS_XLATE_EXTENDED : xl, p, Generation()};
  return p + v.ValueOffset();
}

void TXLSCellMMU::PutString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AIndex) {
  FSST->UsesString(AIndex);
  uint8_t* p;
  try {
    p = PutItem(ACol, ARow, AIndex <= 0xFFFF ? xccSST16 : xccSST32, AStyle);
  } catch (...) {
    FSST->ReleaseString(AIndex);
    throw;
  }
  if (AIndex <= 0xFFFF) {
    const uint16_t v = static_cast<uint16_t>(AIndex);
    std::memcpy(p, &v, 2);
  } else {
    const uint32_t v = static_cast<uint32_t>(AIndex);
    std::memcpy(p, &v, 4);
  }
}

// ---- Number packing ----------------------------------------------------------------------

uint8_t TXLSCellMMU::PackFloat(double AValue, uint8_t* ABytes) {
  const auto put32 = [ABytes](int64_t AInt) {
    const int32_t v = static_cast<int32_t>(AInt);
    std::memcpy(ABytes, &v, 4);
  };
  // Near zero and negative fractions, NaN, infinities and everything beyond
  // the 32-bit range: a full double. A compact code is used only when
  // reading it back gives exactly the same bits.
  if (!(AValue > -1 && AValue < 1e-8) && AValue >= -2147483646.0 && AValue <= 2147483647.0) {
    const int64_t i = static_cast<int64_t>(AValue);  // truncates; in range, so defined
    if (static_cast<double>(i) == AValue) {
      if (i >= -128 && i <= 127) {
        ABytes[0] = static_cast<uint8_t>(static_cast<int8_t>(i));
        return xccInt8;
      }
      if (i >= -32768 && i <= 32767) {
        const int16_t v = static_cast<int16_t>(i);
        std::memcpy(ABytes, &v, 2);
        return xccInt16;
      }
      put32(i);
      return xccInt32;
    }
    const double m = AValue * 10000.0;
    const int64_t k = static_cast<int64_t>(m + (m >= 0 ? 0.5 : -0.5));
    // The double nearest to k / 10000 times 10000 lies within a few units of
    // the last place of k; anything farther has no compact form, and the
    // divisions below are spared.
    if (std::fabs(m - static_cast<double>(k)) > std::fabs(m) * 1e-15) {
      std::memcpy(ABytes, &AValue, 8);
      return xccDouble;
    }
    if (k % 100 == 0 && k / 100 >= -2147483646 && k / 100 <= 2147483647 &&
        SameBits(static_cast<double>(k / 100) / 100.0, AValue)) {
      put32(k / 100);
      return xccCent;
    }
    if (k >= -2147483647 && k <= 2147483647 && SameBits(static_cast<double>(k) / 10000.0, AValue)) {
      put32(k);
      return xccTenThousandth;
    }
  }
  std::memcpy(ABytes, &AValue, 8);
  return xccDouble;
}

// ---- Storing -----------------------------------------------------------------------------

void TXLSCellMMU::StoreBlank(int32_t ACol, int32_t ARow, int32_t AStyle, bool /*AAcceptDefStyle*/) {
  PutItem(ACol, ARow, xccBlank, AStyle);
  if (FDebugSave) Journal("Blank:" + Fields({ACol, ARow, AStyle}));
}

void TXLSCellMMU::StoreBoolean(int32_t ACol, int32_t ARow, int32_t AStyle, bool AValue) {
  *PutItem(ACol, ARow, xccBoolean, AStyle) = AValue ? 1 : 0;
  if (FDebugSave) Journal("Boolean:" + Fields({ACol, ARow, AStyle}) + (AValue ? ":True" : ":False"));
}

void TXLSCellMMU::StoreError(int32_t ACol, int32_t ARow, int32_t AStyle, TXc12CellError AValue) {
  *PutItem(ACol, ARow, xccError, AStyle) = static_cast<uint8_t>(AValue);
  if (FDebugSave) Journal("Error:" + Fields({ACol, ARow, AStyle, AValue}));
}

void TXLSCellMMU::StoreFloat(int32_t ACol, int32_t ARow, int32_t AStyle, double AValue) {
  uint8_t bytes[8];
  const uint8_t code = PackFloat(AValue, bytes);
  if (code < xccInt8 || code > xccDouble) throw EXLSMMUError("Invalid XLate");
  uint8_t* p = PutItem(ACol, ARow, code, AStyle);
  switch (NumberBytes(code)) {
    case 1: *p = bytes[0]; break;
    case 2: std::memcpy(p, bytes, 2); break;
    case 4: std::memcpy(p, bytes, 4); break;
    default: std::memcpy(p, bytes, 8); break;
  }
  if (FDebugSave) Journal("Float:" + Fields({ACol, ARow, AStyle}) + ":" + U8(FloatToShortestText(AValue)));
}

void TXLSCellMMU::StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, int32_t AValue) {
  PutString(ACol, ARow, AStyle, AValue);
  if (FDebugSave) Journal("String:" + Fields({ACol, ARow, AStyle, AValue}));
}

void TXLSCellMMU::StoreString(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AValue) {
  CheckCell(ACol, ARow);
  StoreString(ACol, ARow, AStyle, FSST->AddString(AValue));
}

// ---- Replacing ---------------------------------------------------------------------------

void TXLSCellMMU::UpdateBoolean(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreBoolean(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateError(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreError(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateFloat(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreFloat(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateString(int32_t ACol, int32_t ARow, const std::u16string& AValue, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (IsFormula(cell))
    AddFormulaVal(cell, ACol, ARow, AValue);
  else
    StoreString(ACol, ARow, KeepStyle(cell, AStyle), AValue);
}

void TXLSCellMMU::UpdateBlankOF(int32_t ACol, int32_t ARow, int32_t AStyle) {
  StoreBlank(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle));
}

void TXLSCellMMU::UpdateBooleanOF(int32_t ACol, int32_t ARow, bool AValue, int32_t AStyle) {
  StoreBoolean(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::UpdateErrorOF(int32_t ACol, int32_t ARow, TXc12CellError AValue, int32_t AStyle) {
  StoreError(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::UpdateFloatOF(int32_t ACol, int32_t ARow, double AValue, int32_t AStyle) {
  StoreFloat(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::UpdateStringOF(int32_t ACol, int32_t ARow, const std::u16string& AValue, int32_t AStyle) {
  StoreString(ACol, ARow, KeepStyle(FindCell(ACol, ARow), AStyle), AValue);
}

void TXLSCellMMU::ClearCell(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!cell.Data || GetBlank(cell)) return;
  if (const int32_t style = GetStyle(cell); style != 0)
    StoreBlank(ACol, ARow, style);
  else
    DeleteCell(ACol, ARow);
}

void TXLSCellMMU::SetStyle(int32_t ACol, int32_t ARow, int32_t AStyle) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (cell.Data)
    SetStyle(ACol, ARow, cell, AStyle);
  else if (AStyle != 0)
    StoreBlank(ACol, ARow, AStyle);
}

void TXLSCellMMU::SetStyle(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, int32_t AStyle) {
  TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return;
  const int32_t old = v.Style();
  if (old == AStyle) return;
  if (v.HasXF() && (AStyle != 0 || v.Code() == xccBlank)) {
    UseStyle(AStyle);
    v.SetStyle(static_cast<uint16_t>(AStyle));
    FreeStyle(old);
    return;
  }
  if (v.IsFormula()) {
    RestoreFormula(ACell, ACol, ARow);
    FFormulaHelper->SetStyle(AStyle);
    StoreFormula();
    return;
  }
  const uint8_t code = v.Code();
  if (code == xccSST16 || code == xccSST32) {
    PutString(ACol, ARow, AStyle, static_cast<int32_t>(v.StringIndex()));
    return;
  }
  uint8_t value[8];
  const int32_t size = FBlockManager->XLateSize(v.XLate()) - (v.HasXF() ? 2 : 0);
  if (size < 0 || size > 8) throw EXLSMMUError("Invalid XLate code");
  std::memcpy(value, v.Data() + v.ValueOffset(), static_cast<size_t>(size));
  std::memcpy(PutItem(ACol, ARow, code, AStyle), value, static_cast<size_t>(size));
}

// ---- Reading -----------------------------------------------------------------------------

bool TXLSCellMMU::FindCell(int32_t ACol, int32_t ARow, TXLSCellItem& ACell) {
  ACell = FindCell(ACol, ARow);
  return ACell.Data != nullptr;
}

TXLSCellItem TXLSCellMMU::FindCell(int32_t ACol, int32_t ARow) {
  TXLSCellItem cell;
  if (ACol < 0 || ACol > XLS_MAXCOL || !SelectBlock(ARow)) return cell;
  uint8_t xl = 0;
  cell.Data = FBlockManager->GetMem(ARow & 0xFF, ACol, xl);
  if (cell.Data) {
    cell.XLate = xl;
    cell.Generation = Generation();
  }
  return cell;
}

bool TXLSCellMMU::EmptyCell(int32_t ACol, int32_t ARow) { return FindCell(ACol, ARow).Data == nullptr; }

bool TXLSCellMMU::GetBlank(int32_t ACol, int32_t ARow) { return GetBlank(FindCell(ACol, ARow)); }

bool TXLSCellMMU::GetBlank(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  return v.Exists() && !v.IsExtended() && v.Code() == xccBlank;
}

bool TXLSCellMMU::GetEmpty(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  return !cell.Data || GetBlank(cell);
}

TXLSCellType TXLSCellMMU::CellType(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return xctNone;
  if (v.IsExtended()) {
    switch (v.Code()) {
      case xccFloatFormula: return xctFloatFormula;
      case xccStringFormula: return xctStringFormula;
      case xccBooleanFormula: return xctBooleanFormula;
      case xccErrorFormula: return xctErrorFormula;
      default: break;
    }
  } else {
    switch (v.Code()) {
      case xccBlank: return xctBlank;
      case xccInt8:
      case xccInt16:
      case xccInt32:
      case xccCent:
      case xccTenThousandth:
      case xccSingle:
      case xccDouble: return xctFloat;
      case xccSST16:
      case xccSST32: return xctString;
      case xccBoolean: return xctBoolean;
      case xccError: return xctError;
      default: break;
    }
  }
  throw EXLSMMUError("Invalid XLate code");
}

int32_t TXLSCellMMU::GetStyle(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  return v.Exists() ? v.Style() : 0;
}

int32_t TXLSCellMMU::GetStyle(int32_t ACol, int32_t ARow) { return GetStyle(FindCell(ACol, ARow)); }

bool TXLSCellMMU::GetBoolean(int32_t ACol, int32_t ARow, bool& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = false;
  if (CellType(cell) != xctBoolean) return false;
  AValue = GetBoolean(cell);
  return true;
}

bool TXLSCellMMU::GetBoolean(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctBoolean && View(ACell).ByteValue() == 1;
}

bool TXLSCellMMU::GetError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = errUnknown;
  if (CellType(cell) != xctError) return false;
  AValue = GetError(cell);
  return true;
}

TXc12CellError TXLSCellMMU::GetError(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctError ? static_cast<TXc12CellError>(View(ACell).ByteValue()) : errUnknown;
}

double TXLSCellMMU::GetFloat(int32_t ACol, int32_t ARow) { return GetFloat(FindCell(ACol, ARow)); }

double TXLSCellMMU::GetFloat(const TXLSCellItem& ACell) const {
  switch (CellType(ACell)) {
    case xctFloat: return View(ACell).Number();
    case xctFloatFormula: return View(ACell).FormulaFloat();
    default: return 0;
  }
}

bool TXLSCellMMU::GetString(int32_t ACol, int32_t ARow, std::u16string& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = GetString(cell);
  return cell.Data != nullptr;
}

std::u16string TXLSCellMMU::GetString(const TXLSCellItem& ACell) const {
  const int32_t index = GetStringSST(ACell);
  return index < 0 ? std::u16string() : FSST->ItemText(index);
}

std::u16string TXLSCellMMU::GetString(const TXLSCellItem& ACell, TXc12DynFontRunArray& AFontRuns,
                                      int32_t& AFontRunsCount) const {
  AFontRuns.clear();
  AFontRunsCount = 0;
  const int32_t index = GetStringSST(ACell);
  if (index < 0) return std::u16string();
  if (const TXLSString* entry = FSST->Items(index)) {
    AFontRuns = TXc12DataSST::GetFontRuns(entry);
    AFontRunsCount = static_cast<int32_t>(AFontRuns.size());
  }
  return FSST->ItemText(index);
}

int32_t TXLSCellMMU::GetStringSST(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctString ? static_cast<int32_t>(View(ACell).StringIndex()) : -1;
}

TXc12CellError TXLSCellMMU::AsFloat(int32_t ACol, int32_t ARow, double& AResult, bool& AEmptyCell) {
  AResult = 0;
  AEmptyCell = false;
  const TXLSCellItem cell = FindCell(ACol, ARow);
  switch (CellType(cell)) {
    case xctNone:
    case xctBlank:
    case xctBoolean:
    case xctString:
    case xctBooleanFormula:
    case xctStringFormula: AEmptyCell = true; break;
    case xctFloat:
    case xctFloatFormula: AResult = GetFloat(cell); break;
    case xctError: return GetError(cell);
    case xctErrorFormula: return static_cast<TXc12CellError>(View(cell).FormulaByte());
  }
  return errUnknown;
}

bool TXLSCellMMU::AsString(int32_t ACol, int32_t ARow, std::u16string& AResult, const TFormatSettings& AFormat) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  switch (CellType(cell)) {
    case xctNone:
    case xctBlank: return false;
    case xctBoolean: AResult = GetBoolean(cell) ? AFormat.StrTRUE : AFormat.StrFALSE; break;
    case xctBooleanFormula: AResult = View(cell).FormulaByte() != 0 ? AFormat.StrTRUE : AFormat.StrFALSE; break;
    case xctError: AResult = CellErrorToErrorText(GetError(cell)); break;
    case xctErrorFormula: AResult = CellErrorToErrorText(View(cell).FormulaByte()); break;
    case xctFloat:
    case xctFloatFormula: AResult = FloatToGeneralText(GetFloat(cell), 15, AFormat.DecimalSeparator); break;
    case xctString: AResult = GetString(cell); break;
    case xctStringFormula: AResult = View(cell).FormulaText(); break;
  }
  return true;
}

// ---- Rows ----------------------------------------------------------------------------------

TXLSMMURowHeader* TXLSCellMMU::FindRow(int32_t ARow) {
  if (!SelectBlock(ARow)) return nullptr;
  return reinterpret_cast<TXLSMMURowHeader*>(FBlockManager->GetItemsHeader(ARow & 0xFF));
}

TXLSMMURowHeader* TXLSCellMMU::AddRow(int32_t ARow, int32_t AStyle) {
  CheckCell(0, ARow);
  UseStyle(AStyle);
  uint8_t* p;
  int32_t old = -1;
  try {
    SelectBlockForWrite(ARow);
    p = FBlockManager->GetItemsHeader(ARow & 0xFF);
    if (p)
      old = reinterpret_cast<TXLSMMURowHeader*>(p)->Style();
    else
      p = FBlockManager->NewVector(ARow & 0xFF);
  } catch (...) {
    FreeStyle(AStyle);
    throw;
  }
  auto* hdr = reinterpret_cast<TXLSMMURowHeader*>(p);
  *hdr = FDefaultRowHdr;
  hdr->SetStyle(static_cast<uint16_t>(AStyle));
  if (old >= 0) FreeStyle(old);
  if (FDebugSave) Journal("Row:" + Fields({ARow, AStyle}));
  return hdr;
}

int32_t TXLSCellMMU::GetRowStyle(int32_t ARow) {
  const TXLSMMURowHeader* hdr = FindRow(ARow);
  return hdr ? hdr->Style() : 0;
}

void TXLSCellMMU::ClearRowHeaders(int32_t ARow1, int32_t ARow2) {
  ARow1 = std::max(ARow1, 0);
  ARow2 = std::min<int64_t>(ARow2, static_cast<int64_t>(FBlocks.size()) * XLS_MMU_BLOCKROWS - 1);
  for (int32_t r = ARow1; r <= ARow2; ++r) {
    TXLSMMURowHeader* hdr = FindRow(r);
    if (!hdr) {
      if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) r |= 0xFF;  // the whole block is empty
      continue;
    }
    const int32_t old = hdr->Style();
    if (FBlockManager->GetVector(r & 0xFF) && FBlockManager->_VectorItemsCount() == 0) {
      FBlockManager->FreeVector(r & 0xFF);
    } else {
      UseStyle(0);
      *hdr = FDefaultRowHdr;
    }
    FreeStyle(old);
  }
  DropEmptyTrailingBlocks();
  if (FBlocks.empty()) FBlocks.resize(1);
}

void TXLSCellMMU::CopyRowHeaders(TXLSCellMMU& ASrcMMU, int32_t ARow1, int32_t ARow2, int32_t ADestRow) {
  if (ARow2 < ARow1) return;
  const int64_t delta = int64_t{ADestRow} - ARow1;
  const auto copyOne = [&](int32_t r) {
    const int64_t d = r + delta;
    if (r < 0 || r > XLS_MAXROW || d < 0 || d > XLS_MAXROW) return;
    const int32_t dest = static_cast<int32_t>(d);
    TXLSMMURowHeader src{};
    const TXLSMMURowHeader* s = ASrcMMU.FindRow(r);
    if (s) src = *s;
    TXLSMMURowHeader* dst = FindRow(dest);
    if (s) {
      UseStyle(src.Style());
      if (!dst) {
        try {
          dst = AddRow(dest, 0);
        } catch (...) {
          FreeStyle(src.Style());
          throw;
        }
      }
      const int32_t old = dst->Style();
      *dst = src;
      FreeStyle(old);
    } else if (dst) {
      UseStyle(0);
      const int32_t old = dst->Style();
      *dst = FDefaultRowHdr;
      FreeStyle(old);
    }
  };
  // Overlapping ranges of one store copy from the far end first.
  if (&ASrcMMU == this && delta > 0)
    for (int32_t r = ARow2; r >= ARow1; --r) copyOne(r);
  else
    for (int32_t r = ARow1; r <= ARow2; ++r) copyOne(r);
}

void TXLSCellMMU::CalcRowDimensions(int32_t ARow, int32_t& ACol1, int32_t& ACol2) {
  ACol1 = ACol2 = -1;
  if (!SelectBlock(ARow)) return;
  int32_t minV, maxV, minI, maxI;
  FBlockManager->CalcDimensions(minV, maxV, minI, maxI);
  if (minI != 0x7FFFFFFF) ACol1 = minI;
  if (maxI >= 0) ACol2 = maxI;
}

// ---- Sheet-wide edits --------------------------------------------------------------------

void TXLSCellMMU::DeleteCell(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!cell.Data) return;
  const int32_t vec = ARow & 0xFF;
  const int32_t header = reinterpret_cast<TXLSMMURowHeader*>(FBlockManager->GetItemsHeader(vec))->Style();
  const TXLSCellItemView v = View(cell);
  const int32_t style = v.Style();
  const int32_t string =
      !v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32) ? static_cast<int32_t>(v.StringIndex()) : -1;
  FBlockManager->FreeMem(vec, ACol);
  FreeStyle(style);
  if (string >= 0) FSST->ReleaseString(string);
  if (!FBlockManager->GetItemsHeader(vec)) FreeStyle(header);
  if (FDebugSave) Journal("Delete:" + Fields({ACol, ARow}));
}

void TXLSCellMMU::FreeColumnsOfBlock(int32_t ACol1, int32_t ACol2) {
  struct TUses {
    int32_t Style, String;
  };
  std::vector<TUses> uses;
  for (int32_t vec = 0; vec < XLS_MMU_BLOCKROWS; ++vec) {
    if (!FBlockManager->GetVector(vec)) continue;
    uses.clear();
    const int32_t header = reinterpret_cast<TXLSMMURowHeader*>(FBlockManager->GetItemsHeader(vec))->Style();
    int32_t col = ACol1;
    uint8_t xl = 0;
    while (uint8_t* p = FBlockManager->GetNextItem(col, xl)) {
      if (col > ACol2) break;
      const TXLSCellItemView v(TXLSCellItem{xl, p, 0}, 0);
      const bool str = !v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32);
      uses.push_back({v.Style(), str ? static_cast<int32_t>(v.StringIndex()) : -1});
      ++col;
    }
    if (uses.empty()) continue;
    FBlockManager->GetVector(vec);
    FBlockManager->VectManager().FreeMem(ACol1, ACol2);
    for (const TUses& u : uses) {
      FreeStyle(u.Style);
      if (u.String >= 0) FSST->ReleaseString(u.String);
    }
    if (!FBlockManager->GetItemsHeader(vec)) FreeStyle(header);
  }
}

void TXLSCellMMU::InsertColumns(int32_t ACol, int32_t ACount) {
  if (ACol < 0 || ACol > XLS_MAXCOL || ACount < 1) return;
  const int32_t firstLost = static_cast<int32_t>(std::max<int64_t>(ACol, int64_t{XLS_MAXCOL} + 1 - ACount));
  for (auto& block : FBlocks) {
    if (!block || block->MemSize == 0) continue;
    FBlockManager->SetBlock(block.get());
    FreeColumnsOfBlock(firstLost, XLS_MAXCOL);
    if (firstLost > ACol) FBlockManager->InsertEmptyAll(ACol, ACount);
  }
}

void TXLSCellMMU::DeleteAndShiftColumns(int32_t ACol1, int32_t ACol2) {
  if (ACol1 < 0 || ACol1 > XLS_MAXCOL || ACol2 < 0 || ACol2 > XLS_MAXCOL || ACol2 < ACol1) return;
  for (auto& block : FBlocks) {
    if (!block || block->MemSize == 0) continue;
    FBlockManager->SetBlock(block.get());
    FreeColumnsOfBlock(ACol1, ACol2);
    if (ACol2 < XLS_MAXCOL) FBlockManager->MoveMemAll(ACol2 + 1, ACol1);
  }
}

void TXLSCellMMU::DeleteRowVector(int32_t ARow) {
  if (!SelectBlock(ARow)) return;
  const int32_t vec = ARow & 0xFF;
  uint8_t* hdr = FBlockManager->GetItemsHeader(vec);
  if (!hdr) return;
  std::vector<std::pair<int32_t, int32_t>> uses;
  uses.emplace_back(reinterpret_cast<TXLSMMURowHeader*>(hdr)->Style(), -1);
  FBlockManager->GetVector(vec);
  int32_t col = 0;
  uint8_t xl = 0;
  while (uint8_t* p = FBlockManager->GetNextItem(col, xl)) {
    const TXLSCellItemView v(TXLSCellItem{xl, p, 0}, 0);
    const bool str = !v.IsExtended() && (v.Code() == xccSST16 || v.Code() == xccSST32);
    uses.emplace_back(v.Style(), str ? static_cast<int32_t>(v.StringIndex()) : -1);
    ++col;
  }
  FBlockManager->FreeVector(vec);
  for (const auto& [style, string] : uses) {
    FreeStyle(style);
    if (string >= 0) FSST->ReleaseString(string);
  }
}

void TXLSCellMMU::MoveRowVector(int32_t ASrcRow, int32_t ADestRow) {
  const size_t sb = static_cast<size_t>(ASrcRow >> kBlockShift);
  const size_t db = static_cast<size_t>(ADestRow >> kBlockShift);
  TXLSMMUBlock* src = sb < FBlocks.size() ? FBlocks[sb].get() : nullptr;
  TXLSMMUBlock* dst = db < FBlocks.size() ? FBlocks[db].get() : nullptr;
  const bool srcHas = src && src->VectorsOffs[static_cast<size_t>(ASrcRow & 0xFF)] >= 0;
  const bool dstHas = dst && dst->VectorsOffs[static_cast<size_t>(ADestRow & 0xFF)] >= 0;
  if (!srcHas && !dstHas) return;
  if (sb == db) {
    FBlockManager->SetBlock(src);
    FBlockManager->MoveVector(ASrcRow & 0xFF, ADestRow & 0xFF);
    return;
  }
  if (!srcHas) {
    FBlockManager->SetBlock(dst);
    FBlockManager->FreeVector(ADestRow & 0xFF);
    return;
  }
  FBlockManager->SetBlock(src);
  const std::vector<uint8_t> copy = FBlockManager->CopyVector(ASrcRow & 0xFF);
  SelectBlockForWrite(ADestRow);
  FBlockManager->InsertVector(ADestRow & 0xFF, copy.data());
  FBlockManager->SetBlock(src);
  FBlockManager->FreeVector(ASrcRow & 0xFF);
}

int32_t TXLSCellMMU::NextRowWithVector(int32_t ARow) {
  for (int64_t r = std::max(ARow, 0); r <= XLS_MAXROW;) {
    const size_t b = static_cast<size_t>(r >> kBlockShift);
    if (b >= FBlocks.size()) break;
    const TXLSMMUBlock* block = FBlocks[b].get();
    if (block && block->MemSize > 0)
      for (int32_t v = static_cast<int32_t>(r & 0xFF); v < XLS_MMU_BLOCKROWS; ++v)
        if (block->VectorsOffs[static_cast<size_t>(v)] >= 0) return static_cast<int32_t>(b) * XLS_MMU_BLOCKROWS + v;
    r = static_cast<int64_t>(b + 1) * XLS_MMU_BLOCKROWS;
  }
  return -1;
}

int32_t TXLSCellMMU::NextCellInRow(int32_t ARow, int32_t ACol) {
  if (ACol < 0 || ACol > XLS_MAXCOL || !SelectBlock(ARow) || !FBlockManager->GetVector(ARow & 0xFF)) return -1;
  int32_t col = ACol;
  uint8_t xl = 0;
  if (!FBlockManager->GetNextItem(col, xl)) return -1;
  return col;
}

TXLSCellItem TXLSCellMMU::NextCellItemInRow(int32_t ARow, int32_t& ACol) {
  TXLSCellItem cell;
  if (ACol < 0 || ACol > XLS_MAXCOL || !SelectBlock(ARow) || !FBlockManager->GetVector(ARow & 0xFF)) return cell;
  uint8_t xl = 0;
  cell.Data = FBlockManager->GetNextItem(ACol, xl);
  if (cell.Data) {
    cell.XLate = xl;
    cell.Generation = Generation();
  }
  return cell;
}

int32_t TXLSCellMMU::LastRowWithVector() {
  for (size_t b = FBlocks.size(); b-- > 0;) {
    const TXLSMMUBlock* block = FBlocks[b].get();
    if (!block || block->MemSize == 0) continue;
    for (int32_t v = XLS_MMU_BLOCKROWS - 1; v >= 0; --v)
      if (block->VectorsOffs[static_cast<size_t>(v)] >= 0) return static_cast<int32_t>(b) * XLS_MMU_BLOCKROWS + v;
  }
  return -1;
}

void TXLSCellMMU::InsertRows(int32_t ARow, int32_t ACount) {
  if (ARow < 0 || ARow > XLS_MAXROW || ACount < 1) return;
  const int32_t last = LastRowWithVector();
  if (ARow > last) return;
  // Rows pushed past the last row are deleted with what they hold.
  const int32_t firstLost = static_cast<int32_t>(std::max<int64_t>(ARow, int64_t{XLS_MAXROW} + 1 - ACount));
  for (int32_t r = firstLost; r <= last; ++r) {
    if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) {
      r |= 0xFF;
      continue;
    }
    DeleteRowVector(r);
  }
  const int32_t lastKept = std::min(last, firstLost - 1);
  if (lastKept < ARow) {
    DropEmptyTrailingBlocks();
    if (FBlocks.empty()) FBlocks.resize(1);
    return;
  }
  EnsureBlocks(((lastKept + ACount) >> kBlockShift) + 1);
  for (int32_t r = lastKept; r >= ARow; --r) {
    const TXLSMMUBlock* block = FBlocks[static_cast<size_t>(r >> kBlockShift)].get();
    if (!block)
      r &= ~0xFF;  // on to the last row of the block before
    else if (block->VectorsOffs[static_cast<size_t>(r & 0xFF)] >= 0)
      MoveRowVector(r, r + ACount);
  }
  FBlockManager->SetBlock(nullptr);
  for (auto& block : FBlocks)
    if (block && block->MemSize == 0) block.reset();
}

void TXLSCellMMU::DeleteRows(int32_t ARow1, int32_t ARow2) {
  if (ARow1 < 0 || ARow1 > XLS_MAXROW || ARow2 < 0 || ARow2 > XLS_MAXROW || ARow2 < ARow1 || FBlocks.empty()) return;
  const int32_t last = std::min<int32_t>(ARow2, static_cast<int32_t>(FBlocks.size()) * XLS_MMU_BLOCKROWS - 1);
  for (int32_t r = ARow1; r <= last; ++r) {
    if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) {
      r |= 0xFF;
      continue;
    }
    DeleteRowVector(r);
  }
  DropEmptyTrailingBlocks();
}

void TXLSCellMMU::DeleteAndShiftRows(int32_t ARow1, int32_t ARow2) {
  if (ARow1 < 0 || ARow1 > XLS_MAXROW || ARow2 < 0 || ARow2 > XLS_MAXROW || ARow2 < ARow1 || FBlocks.empty()) return;
  DeleteRows(ARow1, ARow2);
  const int32_t count = ARow2 - ARow1 + 1;
  const int32_t last = static_cast<int32_t>(FBlocks.size()) * XLS_MMU_BLOCKROWS - 1;
  for (int32_t r = ARow2 + 1; r <= last; ++r) {
    if (!FBlocks[static_cast<size_t>(r >> kBlockShift)]) {
      r |= 0xFF;
      continue;
    }
    MoveRowVector(r, r - count);
  }
  DropEmptyTrailingBlocks();
}

bool TXLSCellMMU::CalcDimensions() {
  FDimension = TXLSCellArea();
  if (FBlocks.empty()) return true;
  int64_t col1 = 0x7FFFFFFF, row1 = 0x7FFFFFFF;
  int64_t col2 = static_cast<int32_t>(0x80000002u), row2 = static_cast<int32_t>(0x80000002u);
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    if (!FBlocks[b] || FBlocks[b]->MemSize == 0) continue;
    FBlockManager->SetBlock(FBlocks[b].get());
    int32_t minV, maxV, minI, maxI;
    FBlockManager->CalcDimensions(minV, maxV, minI, maxI);
    const int64_t base = static_cast<int64_t>(b) * XLS_MMU_BLOCKROWS;
    row1 = std::min(row1, base + minV);
    row2 = std::max(row2, base + maxV);
    if (minI >= 0) col1 = std::min<int64_t>(col1, minI);
    col2 = std::max<int64_t>(col2, maxI);
  }
  if (col1 > XLS_MAXCOL + 1 || col2 > XLS_MAXCOL + 1 || row1 > XLS_MAXROW + 1 || row2 > XLS_MAXROW + 1 || col2 < 0) {
    FDimension = {0, 0, 0, 0};
    return true;
  }
  FDimension.Col1 = static_cast<int32_t>(col1);
  FDimension.Row1 = static_cast<int32_t>(row1);
  FDimension.Col2 = static_cast<int32_t>(col2);
  FDimension.Row2 = static_cast<int32_t>(row2);
  return false;
}

// ---- Copying and moving ------------------------------------------------------------------

TXLSCellItem TXLSCellMMU::CopyCell(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!cell.Data) return {};
  const TXLSCellItemView v = View(cell);
  int32_t size;
  if (v.IsExtended()) {
    size = 2 + v.ExSize();
  } else {
    size = FBlockManager->XLateSize(v.XLate());
    if (size == 0) throw EXLSMMUError("Invalid XLate value \"" + std::to_string(v.XLate()) + "\"");
  }
  TXLSCellItem copy{cell.XLate, new uint8_t[static_cast<size_t>(size)], 0};
  std::memcpy(copy.Data, cell.Data, static_cast<size_t>(size));
  if (const int32_t index = GetStringSST(copy); index >= 0) {
    try {
      FSST->UsesString(index);
    } catch (...) {
      delete[] copy.Data;
      throw;
    }
  }
  return copy;
}

void TXLSCellMMU::InsertCell(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell) {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists()) return;
  if (v.IsExtended()) {
    RestoreFormula(ACell, ACol, ARow);
    StoreFormula();
    return;
  }
  const int32_t index = GetStringSST(ACell);
  if (index >= 0) {
    PutString(ACol, ARow, v.Style(), index);
    return;
  }
  CellType(ACell);  // refuses unknown codes
  const int32_t size = FBlockManager->XLateSize(v.XLate()) - (v.HasXF() ? 2 : 0);
  if (size < 0) throw EXLSMMUError("Invalid XLate value \"" + std::to_string(v.XLate()) + "\"");
  uint8_t* p = PutItem(ACol, ARow, v.Code(), v.Style());
  if (size > 0) std::memcpy(p, ACell.Data + v.ValueOffset(), static_cast<size_t>(size));
}

void TXLSCellMMU::FreeCell(TXLSCellItem& ACell) {
  if (!ACell.Data) return;
  if (const int32_t index = GetStringSST(ACell); index >= 0) FSST->ReleaseString(index);
  delete[] ACell.Data;
  ACell.Data = nullptr;
}

void TXLSCellMMU::MoveCell(int32_t ASrcCol, int32_t ASrcRow, int32_t ADestCol, int32_t ADestRow) {
  if (ASrcCol == ADestCol && ASrcRow == ADestRow) return;
  TXLSCellItem copy = CopyCell(ASrcCol, ASrcRow);
  if (!copy.Data) return;
  try {
    InsertCell(ADestCol, ADestRow, copy);
  } catch (...) {
    FreeCell(copy);
    throw;
  }
  FreeCell(copy);
  DeleteCell(ASrcCol, ASrcRow);
}

// ---- Iteration -----------------------------------------------------------------------------

void TXLSCellMMU::BeginIterate(int32_t ARow) {
  BeginIterateRow(ARow - 1);
  if (IterateNextRow()) BeginIterateCol();
}

void TXLSCellMMU::BeginIterateRow(int32_t ARow) {
  FIterate = TXLSCellMMUIterate();
  FIterate.Row = ARow;
  FIterate.LastRow = LastRowWithVector();
}

bool TXLSCellMMU::IterateNextRow() {
  int64_t r = std::max(FIterate.Row, -1) + int64_t{1};
  while (r <= FIterate.LastRow) {
    const size_t b = static_cast<size_t>(r >> kBlockShift);
    if (b >= FBlocks.size()) break;
    if (FBlocks[b] && FBlocks[b]->MemSize > 0) {
      FBlockManager->SetBlock(FBlocks[b].get());
      int32_t vec = static_cast<int32_t>(r & 0xFF);
      if (uint8_t* v = FBlockManager->GetNextVector(vec)) {
        const int64_t row = static_cast<int64_t>(b) * XLS_MMU_BLOCKROWS + vec;
        if (row > FIterate.LastRow) break;
        FIterate.Row = static_cast<int32_t>(row);
        FIterate.RowHeader = reinterpret_cast<TXLSMMURowHeader*>(v + XLS_MMU_VECTHDR);
        FIterate.Col = -1;
        FIterate.Cell = TXLSCellItem();
        return true;
      }
    }
    r = static_cast<int64_t>(b + 1) * XLS_MMU_BLOCKROWS;
  }
  FIterate.Row = -1;
  FIterate.RowHeader = nullptr;
  FIterate.Cell = TXLSCellItem();
  return false;
}

bool TXLSCellMMU::IterateNextCol() {
  if (FIterate.Row < 0 || !SelectBlock(FIterate.Row)) return false;
  uint8_t* v = FBlockManager->GetVector(FIterate.Row & 0xFF);
  if (!v) return false;
  FIterate.RowHeader = reinterpret_cast<TXLSMMURowHeader*>(v + XLS_MMU_VECTHDR);
  int32_t col = FIterate.Col + 1;
  uint8_t xl = 0;
  uint8_t* p = FBlockManager->GetNextItem(col, xl);
  if (!p) return false;
  FIterate.Col = col;
  FIterate.Cell = TXLSCellItem{xl, p, Generation()};
  return true;
}

bool TXLSCellMMU::IterateNext() {
  for (;;) {
    if (IterateNextCol()) return true;
    if (!IterateNextRow()) return false;
  }
}

bool TXLSCellMMU::IterGetBoolean() const { return View(FIterate.Cell).ByteValue() != 0; }

TXc12CellError TXLSCellMMU::IterGetError() const {
  return static_cast<TXc12CellError>(View(FIterate.Cell).ByteValue());
}

double TXLSCellMMU::IterGetFloat() const {
  const TXLSCellItemView v = View(FIterate.Cell);
  if (!v.Exists() || v.IsExtended() || v.Code() < xccInt8 || v.Code() > xccDouble)
    throw EXLSMMUError("Invalid float XLate");
  return v.Number();
}

int32_t TXLSCellMMU::IterGetStringIndex() const {
  const TXLSCellItemView v = View(FIterate.Cell);
  if (!v.Exists() || v.IsExtended() || (v.Code() != xccSST16 && v.Code() != xccSST32))
    throw EXLSMMUError("Invalid string XLate");
  return static_cast<int32_t>(v.StringIndex());
}

// ---- Diagnostics ---------------------------------------------------------------------------

bool TXLSCellMMU::CheckIntegrity(TStringList* AList) {
  bool ok = true;
  for (size_t b = 0; b < FBlocks.size(); ++b) {
    if (!FBlocks[b]) continue;
    FBlockManager->SetBlock(FBlocks[b].get());
    if (!FBlockManager->WalkVectors(AList, static_cast<int32_t>(b) * XLS_MMU_BLOCKROWS)) ok = false;
  }
  return ok;
}

void TXLSCellMMU::DebugTest(const std::u16string& ATest, TStringList* AList) {
  std::u16string upper = ATest;
  for (char16_t& c : upper)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  TStringList* list = AList ? AList : FDebugList;
  if (upper == u"WALKVECTORS")
    CheckIntegrity(list);
  else if (list)
    list->Add(u"Unkown debug test: " + ATest);
}

// ---- Journal -----------------------------------------------------------------------------

void TXLSCellMMU::Journal(const std::string& ALine) { FDebugData.Add(Utf8ToUtf16(ALine)); }

void TXLSCellMMU::SaveDebug(const std::filesystem::path& APath) const {
  std::string text;
  for (int32_t i = 0; i < FDebugData.Count(); ++i) text += U8(FDebugData[i]) + "\n";
  AtomicSaveFile(APath, text);
}

void TXLSCellMMU::LoadDebug(const std::filesystem::path& APath) {
  FDebugSave = false;
  TStringList lines;
  std::string line;
  for (char c : ReadWholeFile(APath, int64_t{1} << 30)) {
    if (c == '\n') {
      lines.Add(Utf8ToUtf16(line));
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.Add(Utf8ToUtf16(line));
  ReplayDebug(lines);
}

void TXLSCellMMU::ReplayDebug(const TStringList& ALines) {
  for (int32_t i = 0; i < ALines.Count(); ++i) {
    std::u16string_view line = ALines[i];
    while (!line.empty() && line.front() <= u' ') line.remove_prefix(1);
    while (!line.empty() && line.back() <= u' ') line.remove_suffix(1);
    if (line.empty() || line.front() == u';') continue;
    // The word, then the fields; a formula's text is the rest of the line.
    std::u16string word(line.substr(0, std::min(line.find(u':'), line.size())));
    for (char16_t& c : word)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    const size_t most = word == u"FORMULA" ? 5 : SIZE_MAX;
    std::vector<std::u16string_view> fields;
    size_t start = 0;
    for (;;) {
      const size_t colon = fields.size() + 1 == most ? std::u16string_view::npos : line.find(u':', start);
      if (colon == std::u16string_view::npos) {
        fields.push_back(line.substr(start));
        break;
      }
      fields.push_back(line.substr(start, colon - start));
      start = colon + 1;
    }
    const auto bad = [&]() { throw EXLSMMUError("Invalid debug data: " + U8(line)); };
    const auto num = [&](size_t AIndex) {
      int32_t v = 0;
      if (AIndex >= fields.size() || !TryTextToInt(fields[AIndex], v)) bad();
      return v;
    };
    const auto real = [&](size_t AIndex) {
      double v = 0;
      if (AIndex >= fields.size() || !TryTextToFloat(fields[AIndex], v)) bad();
      return v;
    };
    const auto count = [&](size_t AWant) {
      if (fields.size() != AWant) bad();
    };
    if (word == u"DELETE") {
      count(3);
      DeleteCell(num(1), num(2));
    } else if (word == u"BLANK") {
      count(4);
      StoreBlank(num(1), num(2), num(3));
    } else if (word == u"MULBLANK") {
      count(5);
      const int32_t col1 = num(1), col2 = num(2), row = num(3), style = num(4);
      if (col1 < 0 || col2 > XLS_MAXCOL) bad();
      for (int32_t c = col1; c <= col2; ++c) StoreBlank(c, row, style);
    } else if (word == u"BOOLEAN") {
      count(5);
      std::u16string value(fields[4]);
      for (char16_t& c : value)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      UpdateBoolean(num(1), num(2), value == u"TRUE", num(3));
    } else if (word == u"ERROR") {
      count(5);
      StoreError(num(1), num(2), num(3), static_cast<TXc12CellError>(num(4) & 0xFF));
    } else if (word == u"FLOAT") {
      count(5);
      UpdateFloat(num(1), num(2), real(4), num(3));
    } else if (word == u"STRING") {
      count(5);
      StoreString(num(1), num(2), num(3), num(4));
    } else if (word == u"FORMULA") {
      count(5);
      AddFormula(num(1), num(2), num(3), std::u16string(fields[4]), 0.0);
    } else if (word == u"FORMULAFLOAT") {
      count(6);
      const int32_t size = num(5);
      if (size < 1 || size > XLS_MMU_MAXEXSIZE) bad();
      const std::vector<TXLSPtgs> filler(static_cast<size_t>(size), 0);
      AddFormula(num(1), num(2), num(3), filler.data(), size, real(4));
    } else if (word == u"ROW") {
      count(3);
      AddRow(num(1), num(2));
    } else {
      throw EXLSMMUError("Invalid debug data: " + U8(word));
    }
  }
}

}  // namespace xls
