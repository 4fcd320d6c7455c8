#include "workbook/api/XLSBIFFLink.h"

#include <algorithm>
#include <span>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/biff/AutoFilters.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BlankWorkbook.h"
#include "workbook/biff/ChartRecordFields.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/EscherDrawing.h"
#include "workbook/biff/EscherShapes.h"
#include "workbook/biff/KeptDrawings.h"
#include "workbook/biff/ShapeObject.h"
#include "workbook/biff/ShapeObjectText.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/biff/XLSVBA.h"
#include "workbook/model/AreaItemTransfer.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12Manager.h"
#include "platform/CompoundFile.h"

namespace xls {

void TBIFF5Deleter::operator()(TBIFF5* ABIFF) const { delete ABIFF; }

TBIFF5Ptr BIFFCreate(TXc12Manager* AManager) { return TBIFF5Ptr(new TBIFF5(AManager)); }

std::string BIFFBlankWorkbookFile() { return BlankWorkbookFile(); }

void BIFFSetFilename(TBIFF5& ABIFF, const std::u16string& AFilename) { ABIFF.SetFilename(AFilename); }

void BIFFSetSkipDrawing(TBIFF5& ABIFF, bool AValue) { ABIFF.SetSkipDrawing(AValue); }

void BIFFSetReadMacros(TBIFF5& ABIFF, bool AValue) { ABIFF.SetReadMacros(AValue); }

TXLSVBA* BIFFVBA(const TBIFF5& ABIFF) { return ABIFF.VBA(); }

void BIFFSetBoolTexts(TBIFF5& ABIFF, const std::u16string& ATrue, const std::u16string& AFalse) {
  ABIFF.SetStrTRUE(ATrue);
  ABIFF.SetStrFALSE(AFalse);
}

void BIFFRead(TBIFF5& ABIFF) { ABIFF.Read(); }

void BIFFLoadFromStream(TBIFF5& ABIFF, TStream& AStream) { ABIFF.LoadFromStream(&AStream); }

void BIFFSheetNames(TStream& AStream, std::vector<std::u16string>& AList) {
  TXLSReadII reader(nullptr);
  reader.LoadSheetNamesFromStream(&AStream, AList);
}

void BIFFWriteFile(TBIFF5& ABIFF) { ABIFF.Write(); }

void BIFFWriteStream(TBIFF5& ABIFF, TStream& AStream) { ABIFF.WriteToStream(&AStream); }

std::u16string BIFFDecodeFormula(TBIFF5& ABIFF, const uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                 char16_t AListSep) {
  TFormatSettings settings = ABIFF.FormulaHandler().FormatSettings();
  settings.ListSeparator = AListSep;
  std::u16string text;
  DecodeBIFFFormula(std::span<const uint8_t>(APtgs, static_cast<size_t>(std::max(APtgsSize, 0))), ASheetIndex, text,
                    settings, ABIFF.InternalNames().GetNameMethod());
  return text;
}

bool BIFF3dSheets(TBIFF5& ABIFF, int32_t AIndex, int32_t& AFirstSheet, int32_t& ALastSheet) {
  const TExternalNames& names = ABIFF.FormulaHandler().ExternalNames();
  if (names.IsSelf(AIndex) < 0) return false;
  names.Get3dSheets(AIndex, AFirstSheet, ALastSheet);
  return true;
}

bool BIFFExternName(TBIFF5& ABIFF, int32_t AIndex, int32_t ANameIndex, std::u16string& AName) {
  const TExternalNames& names = ABIFF.FormulaHandler().ExternalNames();
  if (AIndex < 0 || AIndex >= names.ExtSheetCount()) return false;
  const int32_t book = names.ExtSheets(AIndex).SupBook;
  if (book < 0 || book >= names.SupBookCount()) return false;
  const TSupBook& supBook = names.SupBooks(book);
  if (ANameIndex < 1 || ANameIndex > supBook.ExtNameCount()) return false;
  AName = supBook.ExtNames(ANameIndex - 1).Name();
  return true;
}

int32_t BIFFEncodeFormula(TBIFF5& ABIFF, const std::u16string& AFormula, uint8_t* ABuffer, int32_t ABufSize,
                          int32_t& AArraySize) {
  TFormulaHandler& handler = ABIFF.FormulaHandler();
  const int32_t size = handler.EncodeFormula(AFormula, 0, ABufSize, ABuffer);
  AArraySize = size > 0 ? handler.Encoder().ArrayDataSize() : 0;
  return size;
}

bool BIFFSaveFormulasAs2007(const TBIFF5& ABIFF) { return ABIFF.SaveFormulasAs2007(); }

void BIFFWarnLeftOutOfXLSX(TBIFF5& ABIFF) {
  WarnDrawingsLeftOutOfXLSX(ABIFF);
  const TXLSVBA* vba = ABIFF.VBA();
  const TCompoundFile* kept = ABIFF.ExtraObjects().SavedStorage();
  if ((vba && vba->HasData()) || (kept && kept->Root().OpenStorage(kVBAProjectStorage)))
    if (TXLSErrorManager* errors = ABIFF.Manager()->Errors())
      errors->Warning(u"The macro project is not written to the .xlsx file", kWarnXLSXMacrosLeftOut);
}

int32_t BIFFSheetCount(const TBIFF5& ABIFF) { return ABIFF.Sheets().Count(); }

void BIFFAddSheet(TBIFF5& ABIFF, const std::u16string& AName) {
  ABIFF.Sheets().Add(wtSheet)->SetName(AName);
  ABIFF.FormulaHandler().InsertSheet(ABIFF.Sheets().Count() - 1);
}

void BIFFInsertSheet(TBIFF5& ABIFF, int32_t AIndex, const std::u16string& AName) {
  ABIFF.Sheets().Insert(AIndex)->SetName(AName);
}

void BIFFDeleteSheet(TBIFF5& ABIFF, int32_t AIndex) {
  if (AIndex >= 0 && AIndex < ABIFF.Sheets().Count()) ABIFF.Sheets().Delete(AIndex, false);
}

void BIFFRenameSheet(TBIFF5& ABIFF, int32_t AIndex, const std::u16string& AName) {
  if (AIndex >= 0 && AIndex < ABIFF.Sheets().Count()) ABIFF.Sheets().GetSheet(AIndex).SetName(AName);
}

void BIFFClearSheet(TBIFF5& ABIFF, int32_t AIndex) {
  if (AIndex >= 0 && AIndex < ABIFF.Sheets().Count()) ABIFF.Sheets().GetSheet(AIndex).ClearData();
}

void BIFFMapAnchors(TBIFF5& ABIFF, int32_t AIndex, const std::function<void(TBIFFAnchor& AAnchor)>& AMap) {
  if (AIndex < 0 || AIndex >= ABIFF.Sheets().Count()) return;
  TSheet& sheet = ABIFF.Sheets().GetSheet(AIndex);
  if (!sheet.DrawingState().Parsed) return;
  TEscherDrawing& drawing = sheet.EscherDrawing();
  const auto bounded = [](int32_t AValue, int32_t AMax) { return static_cast<uint32_t>(std::clamp(AValue, 0, AMax)); };
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i) {
    TMSOShape& shape = drawing.Shapes(i);
    TMSOObjCLIENTANCHOR* a = shape.ClientAnchor();
    if (!a || !shape.HasAnchorRecord()) continue;
    if (a->Col1() > a->Col2() || a->Row1() > a->Row2() || a->Col2() > kBIFFAnchorMaxCol ||
        a->Row2() > kBIFFAnchorMaxRow)
      continue;
    auto* note = dynamic_cast<TShapeOutsideMsoNote*>(shape.ShpInterface());
    TBIFFAnchor anchor{{static_cast<int32_t>(a->Col1()), static_cast<int32_t>(a->Col1Offset()),
                        static_cast<int32_t>(a->Row1()), static_cast<int32_t>(a->Row1Offset())},
                       {static_cast<int32_t>(a->Col2()), static_cast<int32_t>(a->Col2Offset()),
                        static_cast<int32_t>(a->Row2()), static_cast<int32_t>(a->Row2Offset())},
                       note != nullptr,
                       note ? note->CellCol() : 0,
                       note ? note->CellRow() : 0};
    AMap(anchor);
    a->SetCol1(bounded(anchor.From.Col, kBIFFAnchorMaxCol));
    a->SetCol1Offset(static_cast<uint32_t>(anchor.From.ColOffset));
    a->SetRow1(bounded(anchor.From.Row, kBIFFAnchorMaxRow));
    a->SetRow1Offset(static_cast<uint32_t>(anchor.From.RowOffset));
    a->SetCol2(bounded(anchor.To.Col, kBIFFAnchorMaxCol));
    a->SetCol2Offset(static_cast<uint32_t>(anchor.To.ColOffset));
    a->SetRow2(bounded(anchor.To.Row, kBIFFAnchorMaxRow));
    a->SetRow2Offset(static_cast<uint32_t>(anchor.To.RowOffset));
    if (note) {
      note->SetCellCol(static_cast<int32_t>(bounded(anchor.CellCol, kBIFFAnchorMaxCol)));
      note->SetCellRow(static_cast<int32_t>(bounded(anchor.CellRow, kBIFFAnchorMaxRow)));
    }
  }
}

void BIFFEditChartFormulas(TBIFF5& ABIFF, const std::function<void(uint8_t* ATokens, int32_t ASize)>& AEdit) {
  ForEachChartTree(ABIFF, [&](TChartRecord& ARoot, const std::u16string&) {
    ForEachChartAI(ARoot, [&](TChartRecord& AAI) {
      // The link kind and flags, the number format, the formula's size,
      // then the formula.
      constexpr size_t kFormulaAt = 8;
      if (AAI.Length() < kFormulaAt) return;
      const uint16_t size = ChartWord(AAI, 6);
      if (size == 0 || kFormulaAt + size > AAI.Length()) return;
      AEdit(AAI.Data().data() + kFormulaAt, size);
    });
  });
}

namespace {

// The rule formulas of a conditional format or a validation.
std::vector<TRecPTGS*> RuleFormulas(TConditionalFormat& AFormat) {
  std::vector<TRecPTGS*> list;
  for (int32_t c = 0; c < 3; ++c) {
    list.push_back(&AFormat.Condition(c).Tokens1());
    list.push_back(&AFormat.Condition(c).Tokens2());
  }
  return list;
}

std::vector<TRecPTGS*> RuleFormulas(TDataValidation& AValidation) {
  return {&AValidation.Formula1(), &AValidation.Formula2()};
}

// A rule collection as TransferAreaItems walks it; the rules' formulas go
// to the edit whenever a rule's anchor changes.
template <class TList>
class TRuleTransferItems : public TAreaItemList {
public:
  TRuleTransferItems(TList& AList, const TBIFFRuleTransferEdit& AEdit) : FList(AList), FEdit(AEdit) {}

  int32_t Count() const override { return FList.Count(); }
  std::vector<TXLSCellArea> ItemAreas(int32_t AIndex) const override {
    TCellAreas97& areas = FList[AIndex].Areas();
    std::vector<TXLSCellArea> list;
    for (int32_t i = 0; i < areas.Count(); ++i)
      list.push_back(MakeCellArea(areas[i]->Col1(), areas[i]->Row1(), areas[i]->Col2(), areas[i]->Row2()));
    return list;
  }
  void RemoveCells(int32_t AIndex, const TXLSCellArea& A) override {
    FList[AIndex].Areas().Delete(A.Col1, A.Row1, A.Col2, A.Row2);
  }
  void SetItemAreas(int32_t AIndex, const std::vector<TXLSCellArea>& AAreas) override {
    TCellAreas97& areas = FList[AIndex].Areas();
    areas.Clear();
    for (const TXLSCellArea& a : AAreas) areas.Add(a.Col1, a.Row1, a.Col2, a.Row2);
  }
  int32_t AddCopy(int32_t AIndex) override {
    auto* copy = FList.Add();
    copy->Assign(FList[AIndex]);
    return FList.Count() - 1;
  }
  bool HasFormulas(int32_t AIndex) const override {
    for (TRecPTGS* tokens : RuleFormulas(FList[AIndex]))
      if (!tokens->empty()) return true;
    return false;
  }
  void Retext(int32_t AIndex, int32_t AOldCol, int32_t AOldRow, bool AMoved) override {
    TCellAreas97& areas = FList[AIndex].Areas();
    if (areas.Count() == 0) return;
    for (TRecPTGS* tokens : RuleFormulas(FList[AIndex]))
      if (!tokens->empty())
        FEdit(tokens->data(), static_cast<int32_t>(tokens->size()), AOldCol, AOldRow, areas[0]->Col1(),
              areas[0]->Row1(), AMoved);
  }
  void Delete(int32_t AIndex) override { FList.Delete(AIndex); }

private:
  TList& FList;
  const TBIFFRuleTransferEdit& FEdit;
};

}  // namespace

void BIFFEditRules(TBIFF5& ABIFF, int32_t AIndex, const std::function<bool(TBIFFArea& AArea)>& AMapArea,
                   const std::function<void(uint8_t* ATokens, int32_t ASize, int32_t AOldCol, int32_t AOldRow,
                                            int32_t ANewCol, int32_t ANewRow)>& AEdit) {
  if (AIndex < 0 || AIndex >= ABIFF.Sheets().Count()) return;
  TSheet& sheet = ABIFF.Sheets().GetSheet(AIndex);
  // The areas of one rule after AMapArea; false when none is left. The
  // first area's top-left cell before and after goes to the anchors.
  const auto mapAreas = [&](TCellAreas97& AAreas, int32_t& AOldCol, int32_t& AOldRow, int32_t& ANewCol,
                            int32_t& ANewRow) {
    if (AAreas.Count() == 0) return false;
    AOldCol = AAreas[0]->Col1();
    AOldRow = AAreas[0]->Row1();
    if (AMapArea) {
      for (int32_t i = AAreas.Count() - 1; i >= 0; --i) {
        TCellArea97& a = *AAreas[i];
        TBIFFArea area{a.Col1(), a.Row1(), a.Col2(), a.Row2()};
        if (!AMapArea(area)) {
          AAreas.Delete(i);
          continue;
        }
        a.SetSize(area.Col1, area.Row1, area.Col2, area.Row2);
      }
      if (AAreas.Count() == 0) return false;
    }
    ANewCol = AAreas[0]->Col1();
    ANewRow = AAreas[0]->Row1();
    return true;
  };
  // Every rule of a list: its areas mapped, then its formulas edited; a
  // rule left with no area goes.
  const auto editList = [&](auto& AList, const auto& AFormulas) {
    for (int32_t i = AList.Count() - 1; i >= 0; --i) {
      auto& rule = AList[i];
      int32_t oldCol = 0, oldRow = 0, newCol = 0, newRow = 0;
      if (!mapAreas(rule.Areas(), oldCol, oldRow, newCol, newRow)) {
        AList.Delete(i);
        continue;
      }
      for (TRecPTGS* tokens : AFormulas(rule))
        if (!tokens->empty())
          AEdit(tokens->data(), static_cast<int32_t>(tokens->size()), oldCol, oldRow, newCol, newRow);
    }
  };
  editList(sheet.ConditionalFormats(), [](TConditionalFormat& AFormat) { return RuleFormulas(AFormat); });
  editList(sheet.Validations(), [](TDataValidation& AValidation) { return RuleFormulas(AValidation); });
}

void BIFFTransferRules(TBIFF5& ABIFF, int32_t AIndex, const TBIFFArea& ASource, int32_t ADeltaCol, int32_t ADeltaRow,
                       bool AMove, bool AFormats, bool AValidations, const TBIFFRuleTransferEdit& AEdit) {
  if (AIndex < 0 || AIndex >= ABIFF.Sheets().Count()) return;
  TSheet& sheet = ABIFF.Sheets().GetSheet(AIndex);
  constexpr TGridLimits kGrid{kBIFFAnchorMaxCol, kBIFFAnchorMaxRow};
  // A source reaching past the .xls grid holds no more of it than the grid.
  if (ASource.Col1 > kGrid.MaxCol || ASource.Row1 > kGrid.MaxRow) return;
  const TXLSCellArea source = MakeCellArea(ASource.Col1, ASource.Row1, std::min(ASource.Col2, kGrid.MaxCol),
                                           std::min(ASource.Row2, kGrid.MaxRow));
  if (AFormats) {
    TRuleTransferItems<TConditionalFormats> list(sheet.ConditionalFormats(), AEdit);
    TransferAreaItems(list, source, ADeltaCol, ADeltaRow, kGrid, AMove);
  }
  if (AValidations) {
    TRuleTransferItems<TDataValidations> list(sheet.Validations(), AEdit);
    TransferAreaItems(list, source, ADeltaCol, ADeltaRow, kGrid, AMove);
  }
}

namespace {

TAutoFilterOperator LinkFilterOperator(TXc12FilterOperator AOperator) {
  switch (AOperator) {
    case x12foLessThan: return afoLess;
    case x12foLessThanOrEqual: return afoLessEqual;
    case x12foNotEqual: return afoNotEqual;
    case x12foGreaterThanOrEqual: return afoGreaterEqual;
    case x12foGreaterThan: return afoGreater;
    default: return afoEqual;
  }
}

// A condition of a column's filter: a number when the text reads as one,
// else the text.
void LinkFilterCondition(TAutoFilterCondition& ACondition, TAutoFilterOperator AOperator, const std::u16string& AValue) {
  ACondition.SetCompOperator(AOperator);
  double number = 0;
  if (TryTextToFloat(AValue, number))
    ACondition.SetFloatValue(number);
  else
    ACondition.SetStringValue(AValue);
}

}  // namespace

void BIFFSetAutofilter(TBIFF5& ABIFF, int32_t AIndex, const TXc12AutoFilter& AFilter, TXLSErrorManager* AErrors) {
  if (AIndex < 0 || AIndex >= ABIFF.Sheets().Count()) return;
  if (!AFilter.Active()) {
    // A filter whose name the workbook removed goes with its boxes.
    TAutoFilters& filters = ABIFF.Sheets().GetSheet(AIndex).Autofilters();
    if (filters.Col1() < 0 && (filters.Count() > 0 || filters.DropDownCount() > 0)) filters.Clear();
    return;
  }
  TXLSCellArea area = AFilter.Ref();
  NormalizeArea(area.Col1, area.Row1, area.Col2, area.Row2);
  // An area that starts beyond the .xls grid has no place there; one that
  // runs past it is cut at its edge.
  if (area.Col1 > kBIFFAnchorMaxCol || area.Row1 > kBIFFAnchorMaxRow) return;
  area.Col2 = std::min(area.Col2, kBIFFAnchorMaxCol);
  area.Row2 = std::min(area.Row2, kBIFFAnchorMaxRow);
  TAutoFilters& filters = ABIFF.Sheets().GetSheet(AIndex).Autofilters();
  // The same area keeps its drop-down boxes; another one is made anew. (The
  // area is that of the sheet's filter name, which the model's filter
  // defines: a filter without boxes is new.)
  if (filters.Count() == 0 || filters.Col1() != area.Col1 || filters.Row1() != area.Row1 ||
      filters.Col2() != area.Col2 || filters.Row2() != area.Row2)
    filters.Add(area.Col1, area.Row1, area.Col2, area.Row2);
  for (int32_t i = 0; i < filters.Count(); ++i)
    if (TAutoFilter* filter = filters[i]) filter->Clear();
  bool leftOut = false;
  const TXc12FilterColumns& columns = AFilter.FilterColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TXc12FilterColumn& column = *columns.Items(i);
    const int32_t index = column.ColId();
    if (index < 0 || index >= filters.Count()) continue;
    const TXc12CustomFilters& custom = column.CustomFilters();
    const TStringList& values = column.Filters().Filter();
    if (values.Count() > 0 && values.Count() <= 2) {
      // One or two values: equal to either.
      filters.IndexFilterVal(index, afoEqual, values[0]);
      TAutoFilter* filter = filters[index];
      if (values.Count() == 2) {
        LinkFilterCondition(filter->Condition2(), afoEqual, values[1]);
        filter->SetFilterType(aftOrFilter);
      }
    } else if (values.Count() == 0 && !custom.Filter1().Val().empty()) {
      filters.IndexFilterVal(index, LinkFilterOperator(custom.Filter1().Operator()), custom.Filter1().Val());
      TAutoFilter* filter = filters[index];
      if (!custom.Filter2().Val().empty()) {
        LinkFilterCondition(filter->Condition2(), LinkFilterOperator(custom.Filter2().Operator()),
                            custom.Filter2().Val());
        filter->SetFilterType(custom.And_() ? aftAndFilter : aftOrFilter);
      }
    } else if (values.Count() > 2 || column.Top10().Assigned() || int(column.DynamicFilter().Type_()) != 255 ||
               column.ColorFilter().DXF()) {
      leftOut = true;
    }
  }
  if (leftOut && AErrors)
    AErrors->Warning(u"Sheet " + ABIFF.Sheets().GetSheet(AIndex).Name() +
                         u": autofilter criteria other than one or two values or conditions are left out of the .xls",
                     kWarnFilterCriteriaLeftOut);
}

bool BIFFIsMacroSheet(const TBIFF5& ABIFF, int32_t AIndex) {
  return AIndex >= 0 && AIndex < ABIFF.Sheets().Count() &&
         ABIFF.Sheets().GetSheet(AIndex).WorksheetType() == wtExcel4Macro;
}

}  // namespace xls
