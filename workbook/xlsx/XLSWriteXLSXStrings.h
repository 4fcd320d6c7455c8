#pragma once
// The shared-strings part of an .xlsx save, streamed one string at a time,
// and rich text as shared strings and comments write it.

#include <cstdint>
#include <string>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

struct TXLSWriteXLSXContext;
struct TXc12FontRun;

class TXLSWriteXLSXStrings {
public:
  explicit TXLSWriteXLSXStrings(TXLSWriteXLSXContext& AContext) : FContext(AContext) {}

  // Writes nothing when the workbook has no string.
  void Write();

  // A text with font runs as rich text: no runs give the plain text; runs
  // give one r per run (text before the first run is not written; callers
  // put a run at 0 in front).
  static void WriteRichText(const std::u16string& AText, const std::vector<TXc12FontRun>& ARuns,
                            xlsx::TCT_Rst& AElement);

private:
  void WriteStringItem(xlsx::TCT_Rst& AItem, bool& AWriteElement);

  TXLSWriteXLSXContext& FContext;
  int32_t FCurrCount = 0;
  int32_t FCurrIndex = 0;
};

}  // namespace xls
