// Clearing a whole sheet and making it a copy of another sheet, of this
// workbook or of another one.

#include <algorithm>
#include <vector>

#include "workbook/api/XLSBIFFLink.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSPtgs.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// The DXF of this style sheet equal to ADXF: ADXF itself when it is one of
// this list's, else an equal one found or added here.
TXc12DXF* AssignHomeDXF(TXc12DXFs& AList, TXc12DXF* ADXF) {
  if (!ADXF || ADXF->Owner() == &AList) return ADXF;
  if (TXc12DXF* found = AList.Find(*ADXF)) return found;
  TXc12DXF* added = AList.Add();
  added->Assign(*ADXF);
  return added;
}

// A compiled formula that only points at the first cell of an array
// formula or a data table.
bool AssignIsArrayPart(const TXLSPtgs* APtgs, int32_t ASize) {
  return APtgs && ASize > 0 &&
         (APtgs[0] == xptgArrayChild || APtgs[0] == xptgArrayChild97 || APtgs[0] == xptgDataTableChild);
}

void AssignReleaseColumnStyles(TXc12DataStyleSheet& AStyles, TXc12Columns& AColumns) {
  for (int32_t i = 0; i < AColumns.Count(); ++i)
    if (AColumns[i] && AColumns[i]->Style()) AStyles.XFEditor().FreeStyle(AColumns[i]->Style());
}

}  // namespace

// ---- Clear --------------------------------------------------------------------------------------------

void TXLSWorksheet::Clear() {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  // The cells and rows, the columns and the comments let go of the formats,
  // texts and fonts they hold before the data sheet forgets them.
  FCells->DeleteRows(0, XLS_MAXROW);
  AssignReleaseColumnStyles(styles, FXc12Sheet->Columns());
  FComments->Clear();
  // The drawing view points into the drawing the data sheet empties.
  FDrawing.reset();
  // The names that stand for the print settings and the filter of this sheet.
  TXLSNames& names = FOwner->Names();
  for (const TXc12BuiltInName id : {bnPrintArea, bnPrintTitles, bnFilterDatabase})
    while (names.FindBuiltIn(id, Index())) names.Delete(id, Index());
  FXc12Sheet->Clear();
  if (FOwnedSheetView) FOwnedSheetView = std::make_unique<TXc12SheetView>();
  if (TBIFF5* biff = FOwner->BIFF()) BIFFClearSheet(*biff, Index());
  FCells->SetDimension(MakeCellArea(0, 0, 0, 0));
  FExtentValid = false;
}

// ---- Copies from another workbook ------------------------------------------------------------------------

int32_t TXLSWorksheet::ForeignXF(const TXLSWorksheet& ASource, int32_t AIndex, std::vector<int32_t>& AXFMap) const {
  TXc12XFs& srcXFs = ASource.FManager->StyleSheet().XFs();
  if (AIndex < 0 || AIndex >= srcXFs.Count() || !srcXFs.Items(AIndex)) return 0;
  if (AXFMap.size() < static_cast<size_t>(srcXFs.Count())) AXFMap.resize(static_cast<size_t>(srcXFs.Count()), -1);
  int32_t& mapped = AXFMap[static_cast<size_t>(AIndex)];
  if (mapped < 0) {
    mapped = FManager->StyleSheet().XFs().FindOrAddExtern(*srcXFs.Items(AIndex))->Index();
  }
  return mapped;
}

void TXLSWorksheet::CopyForeignCells(TXLSWorksheet& ASource, int32_t ACol1, int32_t ARow1, int32_t ACol2,
                                     int32_t ARow2, int32_t ADeltaCol, int32_t ADeltaRow,
                                     std::vector<int32_t>& AXFMap) {
  TXLSCellMMU& s = *ASource.FCells;
  TXLSCellMMU& d = *FCells;
  TXLSFormulaHandler& srcFormulas = *ASource.FOwner->Formulas();
  std::vector<std::pair<int32_t, int32_t>> found;
  s.BeginIterate(std::max(ARow1, 0));
  while (s.IterateNext() && s.IterCellRow() <= ARow2)
    if (s.IterCellCol() >= ACol1 && s.IterCellCol() <= ACol2) found.emplace_back(s.IterCellCol(), s.IterCellRow());
  int32_t lastRow = -1;
  bool anyFormula = false;
  for (const auto& [srcCol, srcRow] : found) {
    const int64_t c64 = int64_t{srcCol} + ADeltaCol, r64 = int64_t{srcRow} + ADeltaRow;
    if (c64 < 0 || r64 < 0 || c64 > XLS_MAXCOL || r64 > XLS_MAXROW) continue;
    const int32_t col = static_cast<int32_t>(c64), row = static_cast<int32_t>(r64);
    if (srcRow != lastRow) {
      lastRow = srcRow;
      // The copied cell's row takes the source row's format.
      const TXLSMMURowHeader* header = s.FindRow(srcRow);
      if (header && header->Style() != 0) d.SetRowStyle(row, ForeignXF(ASource, header->Style(), AXFMap));
    }
    TXLSCellItem cell = s.FindCell(srcCol, srcRow);
    const int32_t xf = ForeignXF(ASource, s.GetStyle(cell), AXFMap);
    const TXLSCellType type = s.CellType(cell);
    switch (type) {
      case xctBlank: d.StoreBlank(col, row, xf); continue;
      case xctBoolean: d.StoreBoolean(col, row, xf, s.GetBoolean(cell)); continue;
      case xctError: d.StoreError(col, row, xf, s.GetError(cell)); continue;
      // The text goes into this workbook's shared strings.
      case xctString: d.StoreString(col, row, xf, s.GetString(cell)); continue;
      case xctFloat: d.StoreFloat(col, row, xf, s.GetFloat(cell)); continue;
      case xctFloatFormula: case xctStringFormula: case xctBooleanFormula: case xctErrorFormula: break;
      default: continue;
    }
    // The formula as text in the file form, with references moved by the
    // distance; compiled here once every cell and name is in place.
    std::u16string text;
    TXLSFormulaArea area;
    if (!s.IsFormulaCompiled(cell) && (ADeltaCol != 0 || ADeltaRow != 0)) {
      ASource.CompileFormula(srcCol, srcRow);
      cell = s.FindCell(srcCol, srcRow);
    }
    if (s.IsFormulaCompiled(cell)) {
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = s.GetFormulaPtgs(cell, ptgs);
      if (size > 0 && ptgs && !AssignIsArrayPart(ptgs, size) && !s.GetFormulaTargetArea(cell, area)) {
        std::vector<TXLSPtgs> code(ptgs, ptgs + size);
        if (ADeltaCol != 0 || ADeltaRow != 0) srcFormulas.AdjustCell(code.data(), size, ADeltaCol, ADeltaRow, false);
        try {
          text = srcFormulas.DecodeFormula(&s, ASource.Index(), code.data(), size, true);
        } catch (const EXLSException&) {
          text.clear();
        }
        if (text == u"???") text.clear();
      }
    } else if (!s.GetFormulaTargetArea(cell, area)) {
      text = s.GetFormula(cell);
    }
    if (text.empty()) {
      // An array formula, or one that can not be given as text: its cached
      // value stays.
      switch (type) {
        case xctStringFormula: d.StoreString(col, row, xf, s.GetFormulaValString(cell)); break;
        case xctBooleanFormula: d.StoreBoolean(col, row, xf, s.GetFormulaValBoolean(cell)); break;
        case xctErrorFormula: d.StoreError(col, row, xf, s.GetFormulaValError(cell)); break;
        default: d.StoreFloat(col, row, xf, s.GetFormulaValFloat(cell)); break;
      }
      continue;
    }
    anyFormula = true;
    switch (type) {
      case xctStringFormula: d.AddFormula(col, row, xf, text, s.GetFormulaValString(cell)); break;
      case xctBooleanFormula: d.AddFormula(col, row, xf, text, s.GetFormulaValBoolean(cell)); break;
      case xctErrorFormula: d.AddFormula(col, row, xf, text, s.GetFormulaValError(cell)); break;
      default: d.AddFormula(col, row, xf, text, s.GetFormulaValFloat(cell)); break;
    }
  }
  FExtentValid = false;
  if (anyFormula) CompileFormulas();
}

void TXLSWorksheet::CopyForeignRowHeaders(TXLSWorksheet& ASource, int32_t ALastRow, std::vector<int32_t>& AXFMap) {
  TXLSCellMMU& s = *ASource.FCells;
  const bool foreign = ASource.FOwner != FOwner;
  for (int32_t row = s.NextRowWithVector(0); row >= 0 && row <= ALastRow; row = s.NextRowWithVector(row + 1)) {
    const TXLSMMURowHeader* header = s.FindRow(row);
    if (!header) continue;
    const TXLSMMURowHeader copy = *header;
    const int32_t style = foreign ? ForeignXF(ASource, copy.Style(), AXFMap) : copy.Style();
    TXLSMMURowHeader* target = FCells->FindRow(row);
    if (!target || target->Style() != style) target = FCells->AddRow(row, style);
    target->SetOptions(copy.Options());
    target->SetOutlineLevel(copy.OutlineLevel());
    target->SetHeight(copy.Height());
    if (row == XLS_MAXROW) break;
  }
}

void TXLSWorksheet::CopyForeignColumns(const TXLSWorksheet& ASource, std::vector<int32_t>& AXFMap) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  TXc12Columns& cols = FXc12Sheet->Columns();
  AssignReleaseColumnStyles(styles, cols);
  cols.Clear();
  const bool foreign = ASource.FOwner != FOwner;
  const TXc12Columns& srcCols = ASource.FXc12Sheet->Columns();
  for (int32_t i = 0; i < srcCols.Count(); ++i) {
    const TXc12Column* c = srcCols[i];
    if (!c) continue;
    TXc12XF* xf = c->Style();
    if (xf && foreign) xf = styles.XFs().Items(ForeignXF(ASource, xf->Index(), AXFMap));
    if (xf) styles.XFEditor().UseStyle(xf);
    auto copy = std::make_unique<TXc12Column>();
    copy->Assign(*c);
    copy->SetStyle(xf);
    cols.Append(std::move(copy));
  }
  cols.SetDefColWidth(srcCols.DefColWidth());
}

void TXLSWorksheet::RehomeDXFs() {
  TXc12DXFs& dxfs = FManager->StyleSheet().DXFs();
  TXc12ConditionalFormattings& formats = FXc12Sheet->ConditionalFormatting();
  for (int32_t i = 0; i < formats.Count(); ++i) {
    TXc12CfRules& rules = formats.Items(i)->CfRules();
    for (int32_t r = 0; r < rules.Count(); ++r)
      if (TXc12CfRule* rule = rules[r]) rule->SetDXF(AssignHomeDXF(dxfs, rule->DXF()));
  }
  TXc12FilterColumns& filters = FXc12Sheet->Autofilter().FilterColumns();
  for (int32_t i = 0; i < filters.Count(); ++i)
    if (TXc12FilterColumn* f = filters[i]) f->ColorFilter().SetDXF(AssignHomeDXF(dxfs, f->ColorFilter().DXF()));
}

void TXLSWorksheet::MergeForeignNames(const TXLSWorksheet& ASource) {
  const TXLSNames& srcNames = ASource.FOwner->Names();
  TXLSNames& names = FOwner->Names();
  TXLSFormulaHandler& srcFormulas = *ASource.FOwner->Formulas();
  const TXc12DataWorksheets& srcSheets = ASource.FManager->Worksheets();
  // A sheet of the source workbook named in a definition: this sheet for the
  // source sheet, else the sheet of the same name here (-1: none).
  auto sheetHere = [&](int32_t ASrcIndex) {
    if (ASrcIndex == ASource.Index()) return Index();
    if (ASrcIndex < 0 || ASrcIndex >= srcSheets.Count()) return -1;
    const TXLSWorksheet* same = FOwner->SheetByName(srcSheets.Items(ASrcIndex)->Name());
    return same ? same->Index() : -1;
  };
  std::vector<TXc12DefinedName*> added;
  for (int32_t i = 0; i < srcNames.Count(); ++i) {
    const TXc12DefinedName& src = *srcNames.TXc12DefinedNames::Items(i);
    if (src.Deleted()) continue;
    int32_t local = -1;
    if (src.LocalSheetId() >= 0) {
      local = sheetHere(src.LocalSheetId());
      if (local < 0) continue;  // local to a sheet this workbook does not have
    }
    const bool builtIn = src.BuiltIn() != bnNone;
    if (builtIn ? names.FindBuiltIn(src.BuiltIn(), local) != nullptr
                : (local < 0 ? names.FindId(src.Name(), -1) >= 0 : names.FindIdInSheet(src.Name(), local) >= 0))
      continue;
    // The definition as text in the file form; one cell or area of the
    // source sheet is given on this sheet.
    std::u16string text;
    if (src.SimpleName() == xsntRef || src.SimpleName() == xsntArea) {
      const int32_t sheet = src.SheetIndex();
      const std::u16string sheetName =
          sheet == ASource.Index() ? Name()
                                   : (sheet >= 0 && sheet < srcSheets.Count() ? srcSheets.Items(sheet)->Name() : u"");
      if (!sheetName.empty()) {
        text = QuoteSheetName(sheetName) + u"!" +
               (src.SimpleName() == xsntRef
                    ? CellToA1TextAbs(src.Col1(), src.Row1(), true, true)
                    : AreaToA1TextAbs(src.Col1(), src.Row1(), src.Col2(), src.Row2(), true, true, true, true));
      }
    }
    if (text.empty() && src.Ptgs()) {
      try {
        text = srcFormulas.DecodeFormula(nullptr, src.LocalSheetId(), src.Ptgs(), src.PtgsSz(), true);
      } catch (const EXLSException&) {
        text.clear();
      }
      if (text == u"???") text.clear();
    }
    if (text.empty()) text = src.TXc12DefinedName::Content();
    TXc12DefinedName* name = builtIn ? names.Add(src.BuiltIn(), local) : names.Add(src.Name(), local);
    name->Assign(src);
    name->SetLocalSheetId(local);
    name->ClearPtgs();
    name->SetSimpleName(xsntNone);
    name->SimpleArea() = TXLS3dCellArea{};
    name->SetContent(text);
    added.push_back(name);
  }
  // Compiled once all are in: a definition may use another name.
  TXLSFormulaHandler& formulas = *FOwner->Formulas();
  for (TXc12DefinedName* name : added) {
    if (name->Content().empty()) continue;
    std::vector<TXLSPtgs> ptgs;
    if (!formulas.EncodeFormulaOnRead(name->Content(), ptgs, name->LocalSheetId(), -1, -1)) continue;
    name->SetPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
    names.UpdateSimpleName(*name);
  }
}

// ---- Assign --------------------------------------------------------------------------------------------

void TXLSWorksheet::Assign(TXLSWorksheet& ASource) {
  if (&ASource == this) return;
  Clear();
  ASource.CalcDimensions();
  const bool foreign = ASource.FOwner != FOwner;
  std::vector<int32_t> xfMap;
  if (foreign) {
    MergeForeignNames(ASource);
    CopyForeignCells(ASource, 0, 0, XLS_MAXCOL, XLS_MAXROW, 0, 0, xfMap);
  } else {
    TXLSCellMMU& s = *ASource.FCells;
    std::vector<std::pair<int32_t, int32_t>> found;
    s.BeginIterate(0);
    while (s.IterateNext()) found.emplace_back(s.IterCellCol(), s.IterCellRow());
    for (const auto& [col, row] : found) {
      TXLSCellItem copy = s.CopyCell(col, row);
      FCells->InsertCell(col, row, copy);
      s.FreeCell(copy);
    }
  }
  CopyForeignRowHeaders(ASource, XLS_MAXROW, xfMap);
  CopyForeignColumns(ASource, xfMap);
  TXc12DataWorksheet& s = *ASource.FXc12Sheet;
  TXc12DataWorksheet& d = *FXc12Sheet;
  d.SheetFormatPr().Assign(s.SheetFormatPr());
  for (int32_t i = 0; i < s.MergedCells().Count(); ++i) {
    const TCellArea& m = *s.MergedCells()[i];
    d.MergedCells().Add(MakeCellArea(m.Col1(), m.Row1(), m.Col2(), m.Row2()));
  }
  d.Hyperlinks().Assign(s.Hyperlinks());
  // The notes' fonts are found or added in this style sheet by the copy.
  FComments->Assign(*ASource.FComments);
  d.DataValidations().Assign(s.DataValidations());
  d.ConditionalFormatting().Assign(s.ConditionalFormatting());
  d.Autofilter().Assign(s.Autofilter());
  if (foreign) RehomeDXFs();
  CalcDimensions();
}

}  // namespace xls
