#include "workbook/biff/KeptSheetObjects.h"

#include <algorithm>
#include <vector>

#include "workbook/biff/BIFF5.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/chart/ChartRecordFields.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherShapes.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/escher/ShapeObject.h"
#include "workbook/biff/escher/ShapeObjectText.h"
#include "workbook/model/AreaItemTransfer.h"
#include "workbook/model/SheetFormulaCode.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

namespace {

// A corner of a drawing object's cell anchor: the cell and the offset into
// it.
struct TKeptAnchorCorner {
  int32_t Col;
  int32_t ColOffset;
  int32_t Row;
  int32_t RowOffset;
};

// The cell anchor of a drawing object; a note's also names its cell.
struct TKeptAnchor {
  TKeptAnchorCorner From;
  TKeptAnchorCorner To;
  bool Note;
  int32_t CellCol;
  int32_t CellRow;
};

// Hands the anchor of every top-level drawing object of the sheet
// (pictures, charts, text boxes, shapes, groups, controls, notes) to AMap
// and writes back what it changed, kept within the .xls grid. A note whose
// cell changes here keeps its box where AMap put it at the save (its
// comment is expected at that cell). A sheet whose drawing goes back as
// read is left alone, and so is an object whose anchor could not be read or
// lies off the grid.
template <class TMap>
void MapKeptAnchors(TSheet& ASheet, const TMap& AMap) {
  if (!ASheet.DrawingState().Parsed) return;
  TEscherDrawing& drawing = ASheet.EscherDrawing();
  const auto bounded = [](int32_t AValue, int32_t AMax) { return static_cast<uint32_t>(std::clamp(AValue, 0, AMax)); };
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i) {
    TMSOShape& shape = drawing.Shapes(i);
    TMSOObjCLIENTANCHOR* a = shape.ClientAnchor();
    if (!a || !shape.HasAnchorRecord()) continue;
    if (a->Col1() > a->Col2() || a->Row1() > a->Row2() || a->Col2() > XLS_MAXCOL97 || a->Row2() > XLS_MAXROW97)
      continue;
    auto* note = dynamic_cast<TShapeOutsideMsoNote*>(shape.ShpInterface());
    TKeptAnchor anchor{{static_cast<int32_t>(a->Col1()), static_cast<int32_t>(a->Col1Offset()),
                        static_cast<int32_t>(a->Row1()), static_cast<int32_t>(a->Row1Offset())},
                       {static_cast<int32_t>(a->Col2()), static_cast<int32_t>(a->Col2Offset()),
                        static_cast<int32_t>(a->Row2()), static_cast<int32_t>(a->Row2Offset())},
                       note != nullptr,
                       note ? note->CellCol() : 0,
                       note ? note->CellRow() : 0};
    AMap(anchor);
    a->SetCol1(bounded(anchor.From.Col, XLS_MAXCOL97));
    a->SetCol1Offset(static_cast<uint32_t>(anchor.From.ColOffset));
    a->SetRow1(bounded(anchor.From.Row, XLS_MAXROW97));
    a->SetRow1Offset(static_cast<uint32_t>(anchor.From.RowOffset));
    a->SetCol2(bounded(anchor.To.Col, XLS_MAXCOL97));
    a->SetCol2Offset(static_cast<uint32_t>(anchor.To.ColOffset));
    a->SetRow2(bounded(anchor.To.Row, XLS_MAXROW97));
    a->SetRow2Offset(static_cast<uint32_t>(anchor.To.RowOffset));
    if (note) {
      note->SetCellCol(static_cast<int32_t>(bounded(anchor.CellCol, XLS_MAXCOL97)));
      note->SetCellRow(static_cast<int32_t>(bounded(anchor.CellRow, XLS_MAXROW97)));
    }
  }
}

// The rule formulas of a conditional format or a validation.
std::vector<TRecPTGS*> KeptRuleFormulas(TConditionalFormat& AFormat) {
  std::vector<TRecPTGS*> list;
  for (int32_t c = 0; c < 3; ++c) {
    list.push_back(&AFormat.Condition(c).Tokens1());
    list.push_back(&AFormat.Condition(c).Tokens2());
  }
  return list;
}

std::vector<TRecPTGS*> KeptRuleFormulas(TDataValidation& AValidation) {
  return {&AValidation.Formula1(), &AValidation.Formula2()};
}

// The formula of a rule anchored at (AOldCol, AOldRow) before the edit and
// at (ANewCol, ANewRow) after it, as BIFF8 tokens without wrapper: relative
// references count from the anchor. Without a formula engine it stays.
void EditKeptRuleFormula(TRecPTGS& ATokens, const TSheetEdit& AEdit, int32_t AOldCol, int32_t AOldRow,
                         int32_t ANewCol, int32_t ANewRow, bool AMoved) {
  if (ATokens.empty() || !AEdit.Code) return;
  EditBIFF8Tokens(ATokens.data(), static_cast<int32_t>(ATokens.size()), [&](uint8_t* ACode, int32_t ASize) {
    AEdit.Code->EditAnchored(ACode, ASize, AEdit, AOldCol, AOldRow, ANewCol, ANewRow, AMoved);
  });
}

// The rules of one list on the edited sheet after a line edit of the .xls
// grid: every area mapped (an area with nothing left goes, and a rule left
// with no area), then the formulas of the rules left follow the top-left
// cell of their first area. A rule read with no area stays as it was read.
template <class TList>
void FollowKeptRuleLines(TList& AList, const TLineEdit& AChange, const TSheetEdit& AEdit) {
  for (int32_t i = AList.Count() - 1; i >= 0; --i) {
    TCellAreas97& areas = AList[i].Areas();
    if (areas.Count() == 0) continue;
    const int32_t oldCol = areas[0]->Col1(), oldRow = areas[0]->Row1();
    for (int32_t k = areas.Count() - 1; k >= 0; --k) {
      TCellArea97& a = *areas[k];
      int32_t c1 = a.Col1(), r1 = a.Row1(), c2 = a.Col2(), r2 = a.Row2();
      if (!AChange.MapArea(c1, r1, c2, r2)) {
        areas.Delete(k);
        continue;
      }
      a.SetSize(c1, r1, c2, r2);
    }
    if (areas.Count() == 0) {
      AList.Delete(i);
      continue;
    }
    for (TRecPTGS* tokens : KeptRuleFormulas(AList[i]))
      EditKeptRuleFormula(*tokens, AEdit, oldCol, oldRow, areas[0]->Col1(), areas[0]->Row1(), false);
  }
}

// The rules of one list on a sheet other than the edited one: only their
// references to the edited sheet follow.
template <class TList>
void FollowKeptRulesElsewhere(TList& AList, const TSheetEdit& AEdit) {
  if (!AEdit.Code) return;
  for (int32_t i = AList.Count() - 1; i >= 0; --i) {
    for (TRecPTGS* tokens : KeptRuleFormulas(AList[i]))
      if (!tokens->empty())
        EditBIFF8Tokens(tokens->data(), static_cast<int32_t>(tokens->size()),
                        [&](uint8_t* ACode, int32_t ASize) { AEdit.Code->EditElsewhere(ACode, ASize, AEdit); });
  }
}

// A rule collection as TransferAreaItems walks it; the rules' formulas
// follow whenever a rule's anchor changes.
template <class TList>
class TKeptRuleTransferItems : public TAreaItemList {
public:
  TKeptRuleTransferItems(TList& AList, const TSheetEdit& AEdit) : FList(AList), FEdit(AEdit) {}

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
    for (TRecPTGS* tokens : KeptRuleFormulas(FList[AIndex]))
      if (!tokens->empty()) return true;
    return false;
  }
  void Retext(int32_t AIndex, int32_t AOldCol, int32_t AOldRow, bool AMoved) override {
    TCellAreas97& areas = FList[AIndex].Areas();
    if (areas.Count() == 0) return;
    for (TRecPTGS* tokens : KeptRuleFormulas(FList[AIndex]))
      EditKeptRuleFormula(*tokens, FEdit, AOldCol, AOldRow, areas[0]->Col1(), areas[0]->Row1(), AMoved);
  }
  void Delete(int32_t AIndex) override { FList.Delete(AIndex); }

private:
  TList& FList;
  const TSheetEdit& FEdit;
};

}  // namespace

void TKeptSheetObjects::FollowEdit(const TSheetEdit& AEdit) {
  if (const TLineEdit* lines = AEdit.As<TLineEdit>()) {
    if (AEdit.OnEditedSheet()) {
      FollowLines(*lines, AEdit);
    } else {
      FollowKeptRulesElsewhere(FSheet.ConditionalFormats(), AEdit);
      FollowKeptRulesElsewhere(FSheet.Validations(), AEdit);
    }
  } else if (const TBlockCopyEdit* copy = AEdit.As<TBlockCopyEdit>(); copy && AEdit.OnEditedSheet()) {
    FollowBlock(*copy, AEdit);
  }
}

void TKeptSheetObjects::FollowLines(const TLineEdit& ALines, const TSheetEdit& AEdit) {
  // The same edit within the smaller grid of the .xls format.
  const bool rows = ALines.Rows;
  const TLineEdit change = ALines.OnGrid(rows ? XLS_MAXROW97 : XLS_MAXCOL97);
  const auto mapCorner = [&](TKeptAnchorCorner& ACorner) {
    if (!change.MapCorner(rows ? ACorner.Row : ACorner.Col)) (rows ? ACorner.RowOffset : ACorner.ColOffset) = 0;
  };
  MapKeptAnchors(FSheet, [&](TKeptAnchor& AAnchor) {
    mapCorner(AAnchor.From);
    mapCorner(AAnchor.To);
    // A note's cell moves as its comment did (one on a deleted line goes
    // with the comment at the save).
    if (AAnchor.Note) change.MapCorner(rows ? AAnchor.CellRow : AAnchor.CellCol);
  });
  FollowKeptRuleLines(FSheet.ConditionalFormats(), change, AEdit);
  FollowKeptRuleLines(FSheet.Validations(), change, AEdit);
}

void TKeptSheetObjects::FollowBlock(const TBlockCopyEdit& ACopy, const TSheetEdit& AEdit) {
  const TXLSCellArea& s = ACopy.Source;
  const TCopyCellsOptions& options = ACopy.Options;
  const bool formats = options.Contains(ccoCopyCondFmt), validations = options.Contains(ccoCopyValidations);
  constexpr TGridLimits kGrid{XLS_MAXCOL97, XLS_MAXROW97};
  // A source reaching past the .xls grid holds no more of it than the grid.
  if ((formats || validations) && s.Col1 <= kGrid.MaxCol && s.Row1 <= kGrid.MaxRow) {
    const TXLSCellArea source =
        MakeCellArea(s.Col1, s.Row1, std::min(s.Col2, kGrid.MaxCol), std::min(s.Row2, kGrid.MaxRow));
    if (formats) {
      TKeptRuleTransferItems<TConditionalFormats> list(FSheet.ConditionalFormats(), AEdit);
      TransferAreaItems(list, source, ACopy.DeltaCol, ACopy.DeltaRow, kGrid, ACopy.Move);
    }
    if (validations) {
      TKeptRuleTransferItems<TDataValidations> list(FSheet.Validations(), AEdit);
      TransferAreaItems(list, source, ACopy.DeltaCol, ACopy.DeltaRow, kGrid, ACopy.Move);
    }
  }
  if (options.Contains(ccoCopyShapes) && ACopy.Move) {
    // The drawing objects move when they lie wholly in the block; the notes
    // go with their comments.
    MapKeptAnchors(FSheet, [&](TKeptAnchor& AAnchor) {
      TKeptAnchorCorner &from = AAnchor.From, &to = AAnchor.To;
      if (AAnchor.Note || from.Col < s.Col1 || to.Col > s.Col2 || from.Row < s.Row1 || to.Row > s.Row2) return;
      for (TKeptAnchorCorner* c : {&from, &to}) {
        c->Col += ACopy.DeltaCol;
        c->Row += ACopy.DeltaRow;
      }
    });
  }
}

void TKeptChartFormulas::FollowEdit(const TSheetEdit& AEdit) {
  if (!AEdit.As<TLineEdit>() || !AEdit.ToWorkbook() || !AEdit.Code) return;
  ForEachChartTree(FBIFF, [&](TChartRecord& ARoot, const std::u16string&) {
    ForEachChartAI(ARoot, [&](TChartRecord& AAI) {
      // The link kind and flags, the number format, the formula's size,
      // then the formula.
      constexpr size_t kFormulaAt = 8;
      if (AAI.Length() < kFormulaAt) return;
      const uint16_t size = ChartWord(AAI, 6);
      if (size == 0 || kFormulaAt + size > AAI.Length()) return;
      EditBIFF8Tokens(AAI.Data().data() + kFormulaAt, size,
                      [&](uint8_t* ACode, int32_t ACodeSize) { AEdit.Code->EditElsewhere(ACode, ACodeSize, AEdit); });
    });
  });
}

}  // namespace xls
