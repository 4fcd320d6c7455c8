#pragma once
// The .xlsx writer: one in-memory workbook (a TXc12Manager) written as an
// Office Open XML package. Every SpreadsheetML part goes through one
// SpreadsheetML document that the writer owns for its whole life: the part's
// root is filled from the data model, saved into the part and cleared again.
// What can be large (rows, cells, columns, shared strings, comments, defined
// names, merged cells, hyperlinks) is never built as a tree: the document
// asks the writer for one item at a time while it streams the part.
//
// Numbers are written in the shortest text that reads back to the same
// double and formulas in their file form; nothing changes the separators of
// the process or of the workbook while a package is written. A save changes
// the data model only where a part cannot be written otherwise: comments
// get the author ids of the part, a comment without a note shape gets the
// default one, and the VML tree of a sheet with comments is made from the
// default VML text when the sheet has none.
//
// The parts a reader kept unread (drawings, charts, pictures, pivot tables
// and caches, the macro project, ...) are written back below the part they
// belong to, with the relationship ids and content types they were read
// with; a part that several parts relate to is stored once. So are the
// sheets of kinds the model does not hold, each in its place in the sheet
// list, and a sheet's VML drawing goes back as it was read while the part
// made of the model is the one made right after reading.
//
// The writer is a facade over one writer per package part (styles,
// shared strings, the workbook part, worksheet settings, cells, sheet
// objects, kept parts), which share one context: the workbook, the
// document and the tables one part fills for a later one. The facade writes
// the package itself and runs the parts in their order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Stream.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"

namespace xls {

namespace drawingml {
class TXPGDocXLSXDrawing;
}
class TOPCItem;
class TXc12Manager;
class TXc12DataWorksheet;
class TXLSFormulaHandler;
class TXLSWriteXLSXObjects;

class TXLSWriteXLSX {
public:
  static constexpr size_t kMaxValidationListLength = 255;

  // Neither is owned; AFormulas may be nullptr when the workbook holds no
  // compiled formula (a compiled formula then raises on writing).
  TXLSWriteXLSX(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);
  ~TXLSWriteXLSX();
  TXLSWriteXLSX(const TXLSWriteXLSX&) = delete;
  TXLSWriteXLSX& operator=(const TXLSWriteXLSX&) = delete;

  // Writes the whole package into AStream from its current position.
  // Failures propagate; the stream's content is then undefined, and the
  // workbook can be written again.
  void SaveToStream(TStream& AStream);

  TXc12Manager* Manager() const { return FContext.Manager; }
  TXLSFormulaHandler* Formulas() const { return FContext.Formulas; }
  xlsx::TXPGDocXLSX& XML() const { return *FContext.XML; }

  // The VML drawing part of a sheet as the writer makes it: the sheet's
  // tree with the note shapes of its comments as they stand. Like a save, it
  // gives a sheet without a tree the default one and a comment without a
  // note shape the default shape.
  static std::string MakeVmlDrawing(TXc12DataWorksheet& ASheet);

private:
  void WriteAppProperties();
  void WriteWorksheet(TXc12DataWorksheet& ASheet);
  void WriteChartsheet(TXc12DataWorksheet& ASheet);
  // The kept parts of the sheet, its VML, printer settings: the ids that
  // the sheet element names them with.
  void WriteSheetParts(TXc12DataWorksheet& ASheet, std::u16string& ADrawingId, std::u16string& AVmlId,
                       std::u16string& APrinterSettingsId);
  // The sheet's drawing document as the sheet's drawing part, with its
  // pictures: the relationship id.
  std::u16string WriteDrawing(TXc12DataWorksheet& ASheet);
  // The charts that ADoc's graphic frames hold, each a new chart part
  // below ADrawing with the parts kept with it; the frames' chart
  // references take the new relationship ids.
  void WriteCharts(drawingml::TXPGDocXLSXDrawing& ADoc, TOPCItem& ADrawing);
  // The user shapes of a chart as a new part below AChartItem, with the
  // parts kept with them: the relationship id, which the chart's
  // c:userShapes is to name.
  std::u16string WriteUserShapes(drawingml::TXPGDocXLSXDrawing& AShapes, std::u16string_view AId,
                                 TOPCItem& AChartItem);

  TXLSWriteXLSXContext FContext;
  std::unique_ptr<TXLSWriteXLSXObjects> FObjects;
};

}  // namespace xls
