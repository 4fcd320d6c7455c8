#pragma once
// The streaming of one worksheet's rows, cells, columns and comments in an
// .xlsx save; made per sheet by the worksheet writer and owning nothing.

#include <cstdint>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

struct TXLSWriteXLSXContext;
class TOPCItem;
class TXc12Manager;
class TXc12DataWorksheet;

class TXLSWriteSheetData {
public:
  TXLSWriteSheetData(TXLSWriteXLSXContext& AContext, xlsx::TCT_Comments* AComments, xlsx::TCT_SheetData* ASheetData,
                     TXc12DataWorksheet* ASheet);

  // Hooks the row, cell and column events (and starts the cell store's row
  // walk); the column event only when the sheet has column records.
  void Initiate();
  // Unhooks what Initiate hooked.
  void Finish();
  // Writes the sheet's comments part below AOPCSheet.
  void WriteComments(xlsx::TXPGDocXLSX& AXML, TOPCItem* AOPCSheet);

private:
  void WriteRow(xlsx::TCT_Row& ARow, bool& AWriteElement);
  void WriteCell(xlsx::TCT_Cell& ACell, bool& AWriteElement);
  void WriteCellFormula(xlsx::TCT_Cell& ACell);
  void WriteColumn(xlsx::TCT_Col& ACol, bool& AWriteElement);
  void WriteRowDirect(xlsx::TCT_Row& ARow, bool& AWriteElement);
  void WriteCellDirect(xlsx::TCT_Cell& ACell, bool& AWriteElement);
  void WriteComment(xlsx::TCT_Comment& AComment, bool& AWriteElement);

  TXLSWriteXLSXContext& FContext;
  TXc12Manager* FManager;
  TXc12DataWorksheet* FCurrSheet;
  xlsx::TCT_SheetData* FSheetData;
  xlsx::TCT_Comments* FComments;
  int32_t FCurrCol = 0;
  int32_t FCurrIndex = 0;
  bool FDirect = false;
};

}  // namespace xls
