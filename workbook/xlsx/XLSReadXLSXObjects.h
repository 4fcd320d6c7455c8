#pragma once
// The reader of a sheet's objects and the parts below it: merged cells,
// hyperlinks, comments and their VML shapes, tables, chart sheets, the
// background picture, and OLE objects and controls kept whole.

#include "workbook/xlsx/XLSReadXLSXContext.h"
#include "workbook/xlsx/XLSReadXLSXDrawing.h"

namespace xls {

class TXc12DataWorksheet;
class TXPGBase;
class TXLSXReadStyles;
class TXLSXReadStrings;
class TXLSXReadSheetSettings;

namespace xlsx {
class TCT_Worksheet;
class TCT_Comment;
class TCT_LegacyDrawing;
}  // namespace xlsx

class TXLSXReadObjects : public TXLSXReadPart {
public:
  TXLSXReadObjects(TXLSXReadContext& AContext, const TXLSXReadStyles& AStyles, TXLSXReadStrings& AStrings,
                   TXLSXReadSheetSettings& ASettings)
      : TXLSXReadPart(AContext), FStyles(AStyles), FStrings(AStrings), FSettings(ASettings), FDrawing(AContext) {}

  // A new load.
  void Reset() { FDrawing.Reset(); }

  void ReadMergedCell(const TXPGBase& AMergeCell);
  void ReadHyperlink(const TXPGBase& AHyperlink);
  // The background picture's relationship, the OLE objects and the
  // controls, plain and in alternate content.
  void ReadSheetObjects(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadTables(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  // The sheet's extension list, kept to be written back (less what names
  // parts by relationship id, which the writer numbers anew).
  void ReadExtensions(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet);
  void ReadVmlDrawing(const xlsx::TCT_LegacyDrawing& ALegacy, TXc12DataWorksheet& ASheet);
  void ReadComments(TXc12DataWorksheet& ASheet);
  // The VML part the writer makes of the sheet as read, so that it can
  // tell whether anything of it changed.
  void NoteVmlDrawingMade(TXc12DataWorksheet& ASheet);
  void ReadChartsheet(TXc12DataWorksheet& ASheet);
  // The sheet's drawing part, named by ARId from the current sheet part.
  void ReadDrawing(std::u16string_view ARId, TXc12DataWorksheet& ASheet) { FDrawing.ReadDrawing(ARId, ASheet); }

private:
  void ReadComment(const xlsx::TCT_Comment& AComment, TXc12DataWorksheet& ASheet);
  void TakeCommentShapes(TXc12DataWorksheet& ASheet);

  const TXLSXReadStyles& FStyles;
  TXLSXReadStrings& FStrings;
  TXLSXReadSheetSettings& FSettings;
  TXLSXReadDrawing FDrawing;
};

}  // namespace xls
