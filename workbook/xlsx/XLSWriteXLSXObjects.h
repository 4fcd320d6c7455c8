#pragma once
// The objects of a sheet in an .xlsx save: merged cells and hyperlinks
// (streamed through the worksheet element's events, which the writer hooks
// for its whole life), the VML drawing with the note shapes, table parts
// and the chart-sheet element.

#include <cstdint>
#include <string>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

struct TXLSWriteXLSXContext;
class TXc12DataWorksheet;
class TXc12Table;

class TXLSWriteXLSXObjects {
public:
  // Hooks the merged-cell and hyperlink events of the context's document.
  explicit TXLSWriteXLSXObjects(TXLSWriteXLSXContext& AContext);
  TXLSWriteXLSXObjects(const TXLSWriteXLSXObjects&) = delete;
  TXLSWriteXLSXObjects& operator=(const TXLSWriteXLSXObjects&) = delete;

  // Starts the merged cells and hyperlinks of the next worksheet.
  void BeginSheet();
  // The VML drawing part below the current sheet part: its relationship id,
  // empty when the sheet needs none.
  std::u16string WriteVmlDrawing(TXc12DataWorksheet& ASheet);
  void WriteTable(TXc12Table& ATable, xlsx::TCT_TableParts& AParts);
  void WriteChartsheetElement(TXc12DataWorksheet& ASheet, xlsx::TCT_Chartsheet& AElement);

  // The VML drawing part of a sheet as the writer makes it: the sheet's
  // tree with the note shapes of its comments as they stand. Like a save, it
  // gives a sheet without a tree the default one and a comment without a
  // note shape the default shape.
  static std::string MakeVmlDrawing(TXc12DataWorksheet& ASheet);

private:
  void WriteMergedCell(TXPGBase* AElement, bool& AWriteElement);
  void WriteHyperlink(TXPGBase* AElement, bool& AWriteElement);

  TXLSWriteXLSXContext& FContext;
  int32_t FCurrMergeCell = 0;
  int32_t FCurrHyperlink = 0;
};

}  // namespace xls
