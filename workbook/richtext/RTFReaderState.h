#pragma once
// The state the RTF reader saves at every "{" and restores at "}", and the
// stack of open tables with their row definitions.

#include <cstdint>
#include <memory>
#include <vector>

#include "workbook/richtext/RTDocBorders.h"
#include "workbook/richtext/RTDocFormatData.h"
#include "workbook/richtext/RTDocProps.h"
#include "workbook/richtext/RTFKeywords.h"

namespace xls {

class TRtfDestination;
class TRTDocTableCell;

enum TRtfRDS : uint8_t { rdsNorm, rdsSkip };
enum TRtfRIS : uint8_t { risNorm, risBin, risHex };

// The border that the border keywords (style, width, colour, space) modify.
enum TRtfBorderTarget : uint8_t {
  rbtNone, rbtChar, rbtParaTop, rbtParaBottom, rbtParaLeft, rbtParaRight, rbtRowDef
};

// Paragraph properties plus the reader's own paragraph state.
class TRtfPAP : public TRTDocPAP {
public:
  using TRTDocPAP::TRTDocPAP;
  void ClearAll() {
    Clear();
    FInTable = false;
    FTblNesting = 1;
    FBorderTarget = rbtNone;
  }
  void AssignAll(const TRtfPAP& APAP) {
    Assign(APAP);
    FInTable = APAP.FInTable;
    FTblNesting = APAP.FTblNesting;
    FBorderTarget = APAP.FBorderTarget;
  }

  bool FInTable = false;
  int32_t FTblNesting = 1;
  TRtfBorderTarget FBorderTarget = rbtNone;
};

struct TRTFStackItem {
  TRtfRDS FRDS = rdsNorm;
  TRtfRIS FRIS = risNorm;
  int32_t FUnicodeSkip = 1;  // \ucN of the enclosing group
  std::unique_ptr<TRTDocCHP> FCHP;
  std::unique_ptr<TRtfPAP> FPAP;
  // The destination started in this group (null when none) and the one in
  // force here (this group's or the nearest enclosing group's).
  TRtfDestination* FDest = nullptr;
  std::unique_ptr<TRtfDestination> FOwnedDest;
  TRtfDestination* FCurrDest = nullptr;
};

// The group stack: a vector, so that any depth costs no recursion.
class TRTFStack {
public:
  TRTFStack();
  ~TRTFStack();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRTFStackItem& Push();
  std::unique_ptr<TRTFStackItem> Pop();
  TRTFStackItem* Top() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  // The item below the top, or null.
  TRTFStackItem* PeekL2() const { return FItems.size() < 2 ? nullptr : FItems[FItems.size() - 2].get(); }
  TRtfIDEST PeekDestTypeL2() const;
  TRtfDestination* CurrDest() const { return FItems.empty() ? nullptr : FItems.back()->FCurrDest; }
  // Puts a destination on the top item (owned when AOwned is given).
  void SetTOSDest(TRtfDestination* ADest, std::unique_ptr<TRtfDestination> AOwned);
  void Clear();

private:
  std::vector<std::unique_ptr<TRTFStackItem>> FItems;
};

// A row definition (right edges, cell colours, cell borders, height) and,
// for a nested table, the cell of the enclosing table that holds it.
struct TRtfTableStackItem {
  TRTDocTableCell* FCell = nullptr;
  TRTDocIntegerList FCellX;
  TRTDocIntegerList FCellColor;
  TRTDocDocPropBordersList FBorders;
  double FRowHeight = 0;

  void Clear() {
    FCellX.Clear();
    FCellColor.Clear();
    FBorders.Clear();
    FRowHeight = 0;
  }
  void Assign(const TRtfTableStackItem& AItem) {
    FCell = AItem.FCell;
    FCellX.Assign(AItem.FCellX);
    FCellColor.Assign(AItem.FCellColor);
    FBorders.Assign(AItem.FBorders);
    FRowHeight = AItem.FRowHeight;
  }
};

class TRtfTableStack {
public:
  TRtfTableStack() : FCurrItem(std::make_unique<TRtfTableStackItem>()) {}
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TRtfTableStackItem& CurrItem() { return *FCurrItem; }
  // Saves the row definition with the cell (the enclosing table's cell of a
  // nested table, null for a top-level one); a nested table starts an empty
  // definition.
  void Push(TRTDocTableCell* ACell);
  // Restores the row definition of the top item; answers its cell.
  TRTDocTableCell* Pop();
  void ClearRow() { FCurrItem->Clear(); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TRtfTableStackItem>> FItems;
  std::unique_ptr<TRtfTableStackItem> FCurrItem;
};

}  // namespace xls
