// The formula cells of the cell store: storing and loading the staging
// record, cached results, and the formula queries.

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/NumberText.h"
#include "platform/Unicode.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"

namespace xls {

namespace {

uint8_t FormulaCode(TXLSCellType AType) {
  switch (AType) {
    case xctFloatFormula: return xccFloatFormula;
    case xctStringFormula: return xccStringFormula;
    case xctBooleanFormula: return xccBooleanFormula;
    case xctErrorFormula: return xccErrorFormula;
    default: throw EXLSMMUError("Invalid formula cell type");
  }
}

TXLSCellType FormulaCellType(uint8_t ACode) {
  switch (ACode) {
    case xccFloatFormula: return xctFloatFormula;
    case xccStringFormula: return xctStringFormula;
    case xccBooleanFormula: return xctBooleanFormula;
    case xccErrorFormula: return xctErrorFormula;
    default: throw EXLSMMUError("Invalid XLate code");
  }
}

void CheckError(TXc12CellError AValue) {
  if (AValue == errUnknown || AValue > errGettingData) throw EXLSException("Invalid error value");
}

}  // namespace

void TXLSCellMMU::StoreFormula() {
  TXLSFormulaHelper& h = *FFormulaHelper;
  const uint8_t code = FormulaCode(h.CellType());
  CheckCell(h.Col(), h.Row());
  if (h.FormulaType() <= xcftArray && h.PtgsSize() > 0 && !h.Ptgs()) throw EXLSMMUError("Invalid formula");
  // Byte code the record only refers to may lie in this store, which the
  // allocation below can move.
  if (h.IsCompiled() && h.FOwnedPtgs.empty()) h.AllocPtgs(h.Ptgs(), h.PtgsSize());
  int32_t size = h.AllocSize();
  if (size > XLS_MMU_MAXEXSIZE && h.CellType() == xctStringFormula) {
    // The cached text is only a cache: it is shortened (never splitting a
    // surrogate pair) rather than the formula refused.
    std::u16string& text = h.FStrResult;
    const size_t drop = static_cast<size_t>(size - XLS_MMU_MAXEXSIZE + 1) / 2;
    size_t keep = text.size() > drop ? text.size() - drop : 0;
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) --keep;
    text.resize(keep);
    size = h.AllocSize();
  }
  if (size > XLS_MMU_MAXEXSIZE) throw EXLSMMUError("Formula too large for a cell");

  TXLSCellItem item;
  PutItem(h.Col(), h.Row(), code, h.Style(), size, &item);
  const TXLSCellItemView v = View(item);
  TXLSCellItemWriter w(item.Data, static_cast<size_t>(size) + 2);
  w.Skip(2);
  uint8_t flags = static_cast<uint8_t>(h.FormulaType() & XLS_XLATE_CODE);
  if (h.HasApply()) flags |= XLS_FMLA_HASAPPLY;
  if (h.IsTABLE()) flags |= XLS_FMLA_ISTABLE;
  if (!h.HasResult()) flags |= XLS_FMLA_NORESULT;
  w.Put8(flags);
  if (v.HasXF()) w.Skip(2);  // written by PutItem
  switch (h.CellType()) {
    case xctFloatFormula: w.PutBytes(&h.FResult, 8); break;
    case xctStringFormula:
      w.Put16(static_cast<uint16_t>(h.FStrResult.size()));
      w.PutBytes(h.FStrResult.data(), 2 * h.FStrResult.size());
      break;
    default: w.Put8(static_cast<uint8_t>(h.FResult)); break;
  }
  switch (h.FormulaType()) {
    case xcftDataTable:
      w.Put16(XLS_FMLA_DATATABLE_LEN);
      w.Put8(XLS_FMLA_COMPILED);
      w.Put8(xptgDataTable);
      w.Put8(h.TableOptions());
      w.Put16(h.R1().Col);
      w.Put32(static_cast<uint32_t>(h.R1().Row));
      w.Put16(h.R2().Col);
      w.Put32(static_cast<uint32_t>(h.R2().Row));
      break;
    case xcftArrayChild:
    case xcftArrayChild97:
    case xcftDataTableChild:
      w.Put16(XLS_FMLA_CHILD_LEN);
      w.Put8(XLS_FMLA_COMPILED);
      w.Put8(h.FormulaType() == xcftArrayChild     ? xptgArrayChild
             : h.FormulaType() == xcftArrayChild97 ? xptgArrayChild97
                                                   : xptgDataTableChild);
      w.Put16(static_cast<uint16_t>(h.ParentCol()));
      w.Put32(static_cast<uint32_t>(h.ParentRow()));
      break;
    default:
      if (h.IsCompiled()) {
        w.Put16(static_cast<uint16_t>(h.PtgsSize()));
        w.Put8(XLS_FMLA_COMPILED);
        w.PutBytes(h.Ptgs(), static_cast<size_t>(h.PtgsSize()));
      } else if (h.FmlaIs8Bit()) {
        w.Put16(static_cast<uint16_t>(h.Formula().size()));
        w.Put8(XLS_FMLA_8BIT);
        for (char16_t c : h.Formula()) w.Put8(static_cast<uint8_t>(c));
      } else {
        w.Put16(static_cast<uint16_t>(h.Formula().size()));
        w.Put8(XLS_FMLA_UTF16);
        w.PutBytes(h.Formula().data(), 2 * h.Formula().size());
      }
  }
  if (h.HasApply()) {
    const TXLSFormulaArea& a = h.TargetRef();
    w.Put16(a.Col1);
    w.Put32(static_cast<uint32_t>(a.Row1));
    w.Put16(a.Col2);
    w.Put32(static_cast<uint32_t>(a.Row2));
  }
  if (h.IsTABLE()) {
    w.Put8(h.TableOptions());
    w.Put16(h.R1().Col);
    w.Put32(static_cast<uint32_t>(h.R1().Row));
    w.Put16(h.R2().Col);
    w.Put32(static_cast<uint32_t>(h.R2().Row));
  }
  if (!w.AtEnd()) throw EXLSMMUError("Cell item overflow");
  if (FDebug.DebugSave() && h.FormulaType() == xcftNormal) {
    if (!h.IsCompiled())
      FDebug.Journal("Formula", {h.Col(), h.Row(), h.Style()}, {U8(h.Formula())});
    else if (h.CellType() == xctFloatFormula)
      FDebug.Journal("FormulaFloat", {h.Col(), h.Row(), h.Style()},
                     {U8(FloatToShortestText(h.AsFloat())), std::to_string(h.PtgsSize())});
  }
}

void TXLSCellMMU::RetriveFormula(const TXLSCellItem& ACell) {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  TXLSFormulaHelper& h = *FFormulaHelper;
  h.Clear();
  h.SetCellType(FormulaCellType(v.Code()));
  const uint8_t flags = v.FormulaFlags();
  h.SetFormulaType(static_cast<TXLSCellFormulaType>(flags & XLS_XLATE_CODE));
  h.SetStyle(v.Style());
  switch (v.Code()) {
    case xccFloatFormula: h.SetResultBits(std::bit_cast<uint64_t>(v.FormulaFloat())); break;
    case xccStringFormula: h.FStrResult = v.FormulaText(); break;
    case xccBooleanFormula: h.SetResultBits(v.FormulaByte() != 0 ? 1 : 0); break;
    default: h.SetResultBits(v.FormulaByte()); break;
  }
  h.SetHasResult(!(flags & XLS_FMLA_NORESULT));
  const uint8_t form = v.FormulaForm();
  const uint16_t len = v.FormulaLen();
  const uint8_t* data = v.FormulaData();
  switch (h.FormulaType()) {
    case xcftDataTable: {
      uint8_t options = 0;
      TXLSFormulaRef r1, r2;
      if (!v.DataTableRefs(options, r1, r2)) throw EXLSMMUError("Invalid stored formula");
      h.SetTableOptions(options);
      h.FR1 = r1;
      h.FR2 = r2;
      break;
    }
    case xcftArrayChild:
    case xcftArrayChild97:
    case xcftDataTableChild: {
      int32_t col = 0, row = 0;
      if (!v.ChildParent(col, row)) throw EXLSMMUError("Invalid stored formula");
      h.SetParentCol(col);
      h.SetParentRow(row);
      break;
    }
    default:
      if (form == XLS_FMLA_UTF16) {
        std::u16string text(len, u'\0');
        if (len) std::memcpy(text.data(), data, 2 * size_t{len});
        h.SetFormula(std::move(text));
      } else if (form == XLS_FMLA_8BIT) {
        h.SetFormula(std::u16string(data, data + len));
      } else if (form == XLS_FMLA_COMPILED) {
        h.AllocPtgs(data, len);
      } else {
        throw EXLSMMUError("Invalid stored formula");
      }
  }
  TXLSFormulaArea area;
  h.SetHasApply(v.TargetArea(area));
  if (h.HasApply()) h.FTargetRef = area;
  uint8_t options = 0;
  TXLSFormulaRef r1, r2;
  h.SetIsTABLE(v.TableBlock(options, r1, r2));
  if (h.IsTABLE()) {
    h.SetTableOptions(options);
    h.FR1 = r1;
    h.FR2 = r2;
  }
}

void TXLSCellMMU::FormulaAdd(int32_t ACol, int32_t ARow, int32_t AStyle) {
  TXLSFormulaHelper& h = *FFormulaHelper;
  h.Clear();
  h.SetCol(ACol);
  h.SetRow(ARow);
  h.SetStyle(KeepStyle(FindCell(ACol, ARow), AStyle));
}

void TXLSCellMMU::RestoreFormula(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow) {
  RetriveFormula(ACell);
  FFormulaHelper->SetCol(ACol);
  FFormulaHelper->SetRow(ARow);
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, const std::u16string& AFormula, double AValue) {
  AddFormula(ACol, ARow, 0, AFormula, AValue);
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula,
                             double AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetFormula(AFormula);
  FFormulaHelper->SetAsFloat(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula,
                             bool AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetFormula(AFormula);
  FFormulaHelper->SetAsBoolean(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula,
                             const std::u16string& AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetFormula(AFormula);
  FFormulaHelper->SetAsString(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AFormula,
                             TXc12CellError AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetFormula(AFormula);
  FFormulaHelper->SetAsError(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                             double AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetPtgs(APtgs);
  FFormulaHelper->SetPtgsSize(APtgsSize);
  FFormulaHelper->SetAsFloat(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs,
                             int32_t APtgsSize) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetPtgs(APtgs);
  FFormulaHelper->SetPtgsSize(APtgsSize);
  FFormulaHelper->SetAsFloat(0);
  FFormulaHelper->SetHasResult(false);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                             bool AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetPtgs(APtgs);
  FFormulaHelper->SetPtgsSize(APtgsSize);
  FFormulaHelper->SetAsBoolean(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                             const std::u16string& AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetPtgs(APtgs);
  FFormulaHelper->SetPtgsSize(APtgsSize);
  FFormulaHelper->SetAsString(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula(int32_t ACol, int32_t ARow, int32_t AStyle, const TXLSPtgs* APtgs, int32_t APtgsSize,
                             TXc12CellError AValue) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->SetPtgs(APtgs);
  FFormulaHelper->SetPtgsSize(APtgsSize);
  FFormulaHelper->SetAsError(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormula97(int32_t ACol, int32_t ARow, const TXLSPtgs* APtgs, int32_t APtgsSz, int32_t AStyle) {
  FormulaAdd(ACol, ARow, AStyle);
  FFormulaHelper->AllocPtgs97(APtgs, APtgsSz);
  FFormulaHelper->SetAsFloat(0);
  StoreFormula();
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, bool AValue) {
  TXLSCellItemView v = View(ACell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  if (v.Code() == xccBooleanFormula) {
    v.SetFormulaByte(AValue ? 1 : 0);
    return;
  }
  RestoreFormula(ACell, ACol, ARow);
  FFormulaHelper->SetAsBoolean(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, double AValue) {
  TXLSCellItemView v = View(ACell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  if (v.Code() == xccFloatFormula) {
    v.SetFormulaFloat(AValue);
    return;
  }
  RestoreFormula(ACell, ACol, ARow);
  FFormulaHelper->SetAsFloat(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, TXc12CellError AValue) {
  TXLSCellItemView v = View(ACell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  CheckError(AValue);
  if (v.Code() == xccErrorFormula) {
    v.SetFormulaByte(AValue);
    return;
  }
  RestoreFormula(ACell, ACol, ARow);
  FFormulaHelper->SetAsError(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormulaVal(const TXLSCellItem& ACell, int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  if (v.Code() == xccStringFormula && v.HasResult() && v.FormulaText() == AValue) return;
  RestoreFormula(ACell, ACol, ARow);
  FFormulaHelper->SetAsString(AValue);
  StoreFormula();
}

void TXLSCellMMU::AddFormulaVal(int32_t ACol, int32_t ARow, bool AValue) {
  if (const TXLSCellItem cell = FindCell(ACol, ARow); cell.Data) AddFormulaVal(cell, ACol, ARow, AValue);
}

void TXLSCellMMU::AddFormulaVal(int32_t ACol, int32_t ARow, double AValue) {
  if (const TXLSCellItem cell = FindCell(ACol, ARow); cell.Data) AddFormulaVal(cell, ACol, ARow, AValue);
}

void TXLSCellMMU::AddFormulaVal(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
  if (const TXLSCellItem cell = FindCell(ACol, ARow); cell.Data) AddFormulaVal(cell, ACol, ARow, AValue);
}

void TXLSCellMMU::AddFormulaVal(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  if (const TXLSCellItem cell = FindCell(ACol, ARow); cell.Data) AddFormulaVal(cell, ACol, ARow, AValue);
}

void TXLSCellMMU::SetFormulaPtgs(int32_t ACol, int32_t ARow, const TXLSCellItem& ACell, const TXLSPtgs* APtgs,
                                 int32_t APtgsSize) {
  if (!IsFormula(ACell)) throw EXLSMMUError("Invalid formula");
  // The new byte code may lie in the item being replaced.
  const std::vector<TXLSPtgs> copy(APtgs, APtgs + std::max(APtgsSize, 0));
  RestoreFormula(ACell, ACol, ARow);
  FFormulaHelper->AllocPtgs(copy.data(), static_cast<int32_t>(copy.size()));
  StoreFormula();
}

bool TXLSCellMMU::IsFormula(const TXLSCellItem& ACell) const { return View(ACell).Exists() && View(ACell).IsFormula(); }

bool TXLSCellMMU::IsFormula(int32_t ACol, int32_t ARow) { return IsFormula(FindCell(ACol, ARow)); }

TXLSCellFormulaType TXLSCellMMU::FormulaType(const TXLSCellItem& ACell) const {
  const TXLSCellItemView v = View(ACell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  return static_cast<TXLSCellFormulaType>(v.FormulaFlags() & XLS_XLATE_CODE);
}

bool TXLSCellMMU::IsFormulaCompiled(const TXLSCellItem& ACell) const {
  return IsFormula(ACell) && View(ACell).FormulaForm() == XLS_FMLA_COMPILED;
}

bool TXLSCellMMU::IsFormulaCompiled(int32_t ACol, int32_t ARow) { return IsFormulaCompiled(FindCell(ACol, ARow)); }

std::u16string TXLSCellMMU::GetFormula(const TXLSCellItem& ACell) const {
  if (!IsFormula(ACell)) return std::u16string();
  const TXLSCellItemView v = View(ACell);
  const uint8_t* data = v.FormulaData();
  const uint16_t len = v.FormulaLen();
  switch (v.FormulaForm()) {
    case XLS_FMLA_UTF16: {
      std::u16string text(len, u'\0');
      if (len) std::memcpy(text.data(), data, 2 * size_t{len});
      return text;
    }
    case XLS_FMLA_8BIT: return std::u16string(data, data + len);
    case XLS_FMLA_COMPILED: throw EXLSMMUError("Formula is compiled");
    default: throw EXLSMMUError("Invalid formula");
  }
}

std::u16string TXLSCellMMU::GetFormula(int32_t ACol, int32_t ARow) { return GetFormula(FindCell(ACol, ARow)); }

int32_t TXLSCellMMU::GetFormulaPtgs(const TXLSCellItem& ACell, const TXLSPtgs*& APtgs) const {
  if (!IsFormula(ACell)) throw EXLSMMUError("Cell is not formula");
  int32_t size = 0;
  if (!CompiledFormulaPtgs(ACell, APtgs, size)) throw EXLSMMUError("Formula is not compiled");
  return size;
}

bool TXLSCellMMU::CompiledFormulaPtgs(const TXLSCellItem& ACell, const TXLSPtgs*& APtgs, int32_t& ASize) const {
  APtgs = nullptr;
  ASize = 0;
  if (!IsFormula(ACell)) return false;
  uint8_t form = 0;
  uint16_t length = 0;
  const uint8_t* data = View(ACell).FormulaPart(form, length);
  if (form != XLS_FMLA_COMPILED) return false;
  APtgs = data;
  ASize = length;
  return true;
}

bool TXLSCellMMU::GetFormulaTargetArea(const TXLSCellItem& ACell, TXLSFormulaArea& AArea) const {
  return IsFormula(ACell) && View(ACell).TargetArea(AArea);
}

double TXLSCellMMU::GetFormulaValFloat(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctFloatFormula ? View(ACell).FormulaFloat() : 0;
}

std::u16string TXLSCellMMU::GetFormulaValString(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctStringFormula ? View(ACell).FormulaText() : std::u16string();
}

bool TXLSCellMMU::GetFormulaValBoolean(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctBooleanFormula && View(ACell).FormulaByte() == 1;
}

TXc12CellError TXLSCellMMU::GetFormulaValError(const TXLSCellItem& ACell) const {
  return CellType(ACell) == xctErrorFormula ? static_cast<TXc12CellError>(View(ACell).FormulaByte()) : errUnknown;
}

bool TXLSCellMMU::GetFormulaValFloat(int32_t ACol, int32_t ARow, double& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = GetFormulaValFloat(cell);
  return cell.Data != nullptr;
}

bool TXLSCellMMU::GetFormulaValString(int32_t ACol, int32_t ARow, std::u16string& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = GetFormulaValString(cell);
  return cell.Data != nullptr;
}

bool TXLSCellMMU::GetFormulaValBoolean(int32_t ACol, int32_t ARow, bool& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = GetFormulaValBoolean(cell);
  return cell.Data != nullptr;
}

bool TXLSCellMMU::GetFormulaValError(int32_t ACol, int32_t ARow, TXc12CellError& AValue) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  AValue = GetFormulaValError(cell);
  return cell.Data != nullptr;
}

void TXLSCellMMU::ClearFormulaKeepValue(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = FindCell(ACol, ARow);
  if (!IsFormula(cell)) return;
  RetriveFormula(cell);
  const TXLSFormulaHelper& h = *FFormulaHelper;
  switch (h.CellType()) {
    case xctFloatFormula: StoreFloat(ACol, ARow, h.Style(), h.AsFloat()); break;
    case xctStringFormula: StoreString(ACol, ARow, h.Style(), h.AsString()); break;
    case xctBooleanFormula: StoreBoolean(ACol, ARow, h.Style(), h.AsBoolean()); break;
    default: StoreError(ACol, ARow, h.Style(), h.AsError()); break;
  }
}

uint8_t TXLSCellMMU::IterFormulaType() const {
  const TXLSCellItemView v = View(FIterate.Cell);
  if (!v.Exists() || !v.IsExtended()) throw EXLSMMUError("Cell is not formula");
  return v.FormulaFlags();
}

std::u16string TXLSCellMMU::DecodeFormulaText(const TXLSCellItem& ACell) {
  if (!IsFormula(ACell)) throw EXLSMMUError("Cell is not formula");
  const TXLSCellItemView v = View(ACell);
  if (v.FormulaForm() != XLS_FMLA_COMPILED) return GetFormula(ACell);
  if (!FFormulaDecoder) throw EXLSMMUError("No formula decoder");
  // The decoder gets its own copy: it may change the store.
  const std::vector<TXLSPtgs> ptgs(v.FormulaData(), v.FormulaData() + v.FormulaLen());
  std::u16string text;
  FFormulaDecoder->DecodeFormulaText(*this, FSheetIndex, text, static_cast<int32_t>(ptgs.size()), ptgs.data());
  return text;
}

}  // namespace xls
