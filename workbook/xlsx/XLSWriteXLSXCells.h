#pragma once
// The streaming of one worksheet's rows, cells, columns and comments in an
// .xlsx save; made per sheet by the worksheet writer and owning nothing.

#include <cstdint>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

struct TXLSWriteXLSXContext;
class TOPCItem;
class TXLSXRowMarkup;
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
  // The rows and cells, formatted straight into the writer's output.
  void WriteRows(TXpgWriteXML& AWriter);
  void WriteCell(TXLSXRowMarkup& AMarkup);
  void WriteFormulaCell(TXLSXRowMarkup& AMarkup, int32_t ACol, uint32_t AStyle);
  void WriteFormula(TXLSXRowMarkup& AMarkup);
  void WriteColumn(xlsx::TCT_Col& ACol, bool& AWriteElement);
  void WriteRowsDirect(TXpgWriteXML& AWriter);
  void WriteCellDirect(TXLSXRowMarkup& AMarkup);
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
