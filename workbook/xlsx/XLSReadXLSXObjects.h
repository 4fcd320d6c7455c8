#pragma once
// The reader of a sheet's objects and the parts below it: merged cells,
// hyperlinks, comments and their VML shapes, tables, chart sheets, the
// background picture, and OLE objects and controls kept whole.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/xlsx/XLSReadXLSXContext.h"
#include "workbook/xlsx/XLSReadXLSXDrawing.h"

namespace xls {

class TXc12DataWorksheet;
class TXPGAnyElement;
class TXPGBase;
class TXLSXReadStyles;
class TXLSXReadStrings;
class TXLSXReadSheetSettings;

namespace xlsx {
class TCT_Worksheet;
class TCT_Comment;
class TCT_LegacyDrawing;
}  // namespace xlsx

// The extensions (ext elements) of a part's extension lists kept for
// writing back, in an extLst element of their own, nullptr when none is:
// each a copy that declares the namespaces it uses but the relationships',
// which the writer declares; AOnlyNamingParts keeps only those that name
// parts by relationship id. AElement is an element of the part's document;
// AWhere names the part in warnings.
std::unique_ptr<TXPGAnyElement> KeepExtensions(TXLSXReadContext& AContext,
                                               const std::vector<const TXPGAnyElement*>& AExtensions,
                                               const TXPGBase& AElement, std::u16string_view AWhere,
                                               bool AOnlyNamingParts);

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
