#pragma once
// What a .xls read keeps on the grid beside the model, following the edits
// of the model's sheets by itself: the cell anchors of each BIFF sheet's
// drawing objects, its conditional formats and validations, and the series
// formulas of the workbook's charts. Each BIFF sheet has a TKeptSheetObjects,
// registered on the object list of the model sheet at the same position
// (TSheets keeps them in step); the BIFF workbook has a TKeptChartFormulas on
// the workbook's list. Both leave their lists when the BIFF side goes.

#include <cstdint>

#include "workbook/model/SheetObjectList.h"

namespace xls {

class TBIFF5;
class TSheet;

class TKeptSheetObjects : public TSheetObject {
public:
  explicit TKeptSheetObjects(TSheet& ASheet) : FSheet(ASheet) {}

  // On the edited sheet: the anchors follow the lines (within the smaller
  // .xls grid) and the rules' areas and formulas follow as the model's
  // rules do; a block copy or move takes the rules along (when the options
  // copy them) and a move takes the objects lying wholly inside the block
  // (when it copies shapes; notes go with their comments). On another
  // sheet, only the rules' references to the edited sheet follow.
  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  void FollowLines(const TLineEdit& ALines, const TSheetEdit& AEdit);
  void FollowBlock(const TBlockCopyEdit& ACopy, const TSheetEdit& AEdit);

  TSheet& FSheet;
};

class TKeptChartFormulas : public TSheetObject {
public:
  explicit TKeptChartFormulas(TBIFF5& ABIFF) : FBIFF(ABIFF) {}

  // The series of every chart held as a record tree (embedded on any sheet,
  // or a chart sheet), once per line edit: their references to the edited
  // sheet follow as those of a formula on another sheet do. A chart kept
  // raw goes back as read; a link whose formula does not fit its record,
  // or whose tokens can not be walked, stays.
  void FollowEdit(const TSheetEdit& AEdit) override;

private:
  TBIFF5& FBIFF;
};

}  // namespace xls
