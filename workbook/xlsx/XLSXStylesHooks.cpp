// The hand-written reading and writing of the styles part: the properties of
// a font, and fills whose pattern element holds nothing.

#include "workbook/xlsx/XLSXStylesHooks.h"

#include "gen/workbook/xlsx/XpgXLSXStyles.h"
#include "workbook/xlsx/XLSXSharedHooks.h"

namespace xls::xlsx {

TXPGBase* TCT_Font::HandleElement(TXPGReader& AReader) {
  return XLSXTakeFontProperty(this, HandleChild(AReader));
}

// ---------------------------------------------------------------------------
// TCT_Fill

TXPGBase* TCT_Fill::HandleElement(TXPGReader& AReader) {
  TXPGBase* child = HandleChild(AReader);
  if (child == PatternFill()) SetEmptyPatternRead(true);  // until CheckAssigned finds data in it
  return child;
}

int32_t TCT_Fill::CheckAssigned() {
  int32_t count = TXPGBase::CheckAssigned();
  if (EmptyPatternRead() && PatternFill()->Assigned()) SetEmptyPatternRead(false);
  if (count == 0 && EmptyPatternRead()) {
    SetAssigneds(TXpgAssigneds{xaElements});
    count = 1;
  }
  return count;
}

void TCT_Fill::Write(TXpgWriteXML& AWriter) {
  TXPGBase::Write(AWriter);
  if (EmptyPatternRead() && !PatternFill()->Assigned() && !GradientFill()->Assigned())
    AWriter.SimpleTag(u"patternFill");
}

void TCT_Fill::Clear() {
  TXPGBase::Clear();
  SetEmptyPatternRead(false);
}

}  // namespace xls::xlsx
