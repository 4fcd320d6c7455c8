// Rows, cells and columns of a worksheet part, streamed out of the cell
// store one at a time, and the direct write mode in which the manager's
// event hands out every cell; and the comments part of the sheet.

#include "workbook/xlsx/XLSWriteXLSXCells.h"

#include <charconv>
#include <cmath>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/xlsx/XLSWriteXLSX.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSWriteXLSXStrings.h"
#include "workbook/xlsx/XLSXConvert.h"
#include "workbook/xlsx/XLSXRowMarkup.h"

namespace xls {

namespace {

// An error code that names no error is written as #VALUE!, never as a text
// no reader knows.
std::u16string ErrorText(TXc12CellError ACode) { return std::u16string(XLSXCellErrorToErrorText(ACode)); }

// A cell's value as the row markup takes it: a type (empty for a number)
// and either ASCII (numbers, indexes, booleans) or text to escape.
struct TCellValue {
  std::string_view Type;
  std::string_view Ascii;
  std::u16string Text;
  char Buffer[kXmlFloatChars];

  void Number(double AValue) {
    // A value that is no finite number has no number text a reader
    // accepts: the cell becomes the error #NUM!.
    if (std::isfinite(AValue)) {
      Type = {};
      Ascii = std::string_view(Buffer, static_cast<size_t>(TXLSXRowMarkup::NumberChars(AValue, Buffer) - Buffer));
    } else {
      Type = "e";
      Ascii = "#NUM!";
    }
  }
  void Boolean(bool AValue) {
    Type = "b";
    Ascii = AValue ? "1" : "0";
  }
  void Error(TXc12CellError ACode) {
    Type = "e";
    Text = ErrorText(ACode);
  }
  void String(std::u16string AText) {
    Type = "str";
    Text = std::move(AText);
  }
  void Write(TXLSXRowMarkup& AMarkup) const {
    if (Ascii.empty())
      AMarkup.ValueText(Text);
    else
      AMarkup.Value(Ascii);
  }
};

}  // namespace

TXLSWriteSheetData::TXLSWriteSheetData(TXLSWriteXLSXContext& AContext, xlsx::TCT_Comments* AComments,
                                       xlsx::TCT_SheetData* ASheetData, TXc12DataWorksheet* ASheet)
    : FContext(AContext),
      FManager(AContext.Manager),
      FCurrSheet(ASheet),
      FSheetData(ASheetData),
      FComments(AComments) {}

void TXLSWriteSheetData::Initiate() {
  FCurrCol = 0;
  FCurrIndex = 0;
  TXLSEventCell& eventCell = FManager->EventCell();
  FDirect = FManager->DirectWrite() && eventCell.SheetIndex() == FCurrSheet->Index();
  if (FDirect) {
    eventCell.Clear();
    FSheetData->SetOnWriteRows([this](TXpgWriteXML& AWriter) { WriteRowsDirect(AWriter); });
  } else {
    FCurrSheet->Cells().BeginIterateRow(-1);
    FSheetData->SetOnWriteRows([this](TXpgWriteXML& AWriter) { WriteRows(AWriter); });
  }
  // One cols element holds every column record; a sheet without records
  // has none (an empty cols element is not allowed).
  const TXc12Columns& columns = FCurrSheet->Columns();
  bool any = false;
  for (int32_t i = 0; i < columns.Count() && !any; ++i) any = columns.Items(i) != nullptr;
  if (any) {
    FContext.XML->Worksheet()->ColsXpgList()->Add();
    FContext.XML->SetOnWriteWorksheetColsCol([this](TXPGBase* ACol, bool& AWrite) {
      WriteColumn(*static_cast<xlsx::TCT_Col*>(ACol), AWrite);
    });
  }
}

void TXLSWriteSheetData::Finish() {
  FSheetData->SetOnWriteRows(nullptr);
  FContext.XML->SetOnWriteWorksheetColsCol(nullptr);
}

// ---------------------------------------------------------------------------
// Normal mode: the cell store's rows and cells

void TXLSWriteSheetData::WriteRows(TXpgWriteXML& AWriter) {
  TXLSCellMMU& cells = FCurrSheet->Cells();
  TXLSXRowMarkup markup(AWriter);
  // A row at the sheet's default height reads back as one without a height
  // of its own, which has that height: only other heights, and those set by
  // hand, are written.
  const int32_t defaultHeight = FCurrSheet->SheetFormatPr().RowHeightTwips();
  while (cells.IterateNextRow()) {
    const TXLSMMURowHeader* header = cells.IterRow();
    const TXLSRowOptions options = header->RowOptions();
    TXLSXRowMarkupAttributes row;
    row.R = static_cast<uint32_t>(cells.IterCellRow()) + 1;
    row.S = header->Style();
    row.CustomHeight = options.Contains(xroCustomHeight);
    if (header->Height() != 0xFFFF && (row.CustomHeight || header->Height() != defaultHeight)) {
      row.HasHt = true;
      row.Ht = header->Height() / 20.0;
    }
    row.Hidden = options.Contains(xroHidden);
    row.OutlineLevel = header->OutlineLevel();
    row.Collapsed = options.Contains(xroCollapsed);
    row.ThickTop = options.Contains(xroThickTop);
    row.ThickBot = options.Contains(xroThickBottom);
    row.Ph = options.Contains(xroPhonetic);
    markup.BeginRow(row);
    cells.BeginIterateCol();
    while (cells.IterateNextCol()) WriteCell(markup);
    markup.EndRow();
  }
}

void TXLSWriteSheetData::WriteCell(TXLSXRowMarkup& AMarkup) {
  TXLSCellMMU& cells = FCurrSheet->Cells();
  const TXLSCellItem& item = cells.IterCell();
  const int32_t col = cells.IterCellCol();
  const auto style = static_cast<uint32_t>(cells.GetStyle(item));
  TCellValue value;
  switch (cells.CellType(item)) {
    case xctString: {
      // The bulk of most sheets, in one step.
      char digits[12];
      const auto end = std::to_chars(digits, digits + sizeof(digits), cells.IterGetStringIndex()).ptr;
      ++FContext.SharedStringRefs;
      AMarkup.Cell(col, style, "s", std::string_view(digits, static_cast<size_t>(end - digits)));
      return;
    }
    case xctFloat: value.Number(cells.IterGetFloat()); break;
    case xctBoolean: value.Boolean(cells.IterGetBoolean()); break;
    case xctError: value.Error(cells.IterGetError()); break;
    case xctFloatFormula:
    case xctStringFormula:
    case xctBooleanFormula:
    case xctErrorFormula: WriteFormulaCell(AMarkup, col, style); return;
    default: break;  // a blank: its format only
  }
  AMarkup.BeginCell(col, style, value.Type);
  value.Write(AMarkup);
  AMarkup.EndCell();
}

void TXLSWriteSheetData::WriteFormulaCell(TXLSXRowMarkup& AMarkup, int32_t ACol, uint32_t AStyle) {
  TXLSCellMMU& cells = FCurrSheet->Cells();
  cells.IterGetFormula();
  const TXLSFormulaHelper& formula = cells.FormulaHelper();
  // A formula without a result is written without one (no <v>), for the
  // reading application to calculate.
  TCellValue value;
  switch (formula.HasResult() ? formula.CellType() : xctNone) {
    case xctNone: break;
    case xctStringFormula: value.String(formula.AsString()); break;
    case xctBooleanFormula: value.Boolean(formula.AsBoolean()); break;
    case xctErrorFormula: value.Error(formula.AsError()); break;
    default: value.Number(formula.AsFloat()); break;
  }
  AMarkup.BeginCell(ACol, AStyle, value.Type);
  // The cells inside an array formula or a data table carry only their
  // value; the formula is the first cell's.
  const TXLSCellFormulaType type = formula.FormulaType();
  if (type != xcftArrayChild && type != xcftArrayChild97 && type != xcftDataTableChild) WriteFormula(AMarkup);
  value.Write(AMarkup);
  AMarkup.EndCell();
}

void TXLSWriteSheetData::WriteFormula(TXLSXRowMarkup& AMarkup) {
  TXLSCellMMU& cells = FCurrSheet->Cells();
  const TXLSFormulaHelper& formula = cells.FormulaHelper();
  std::u16string text;
  if (!formula.IsTABLE()) {
    if (formula.IsCompiled()) {
      TXLSFormulaHandler* formulas = FContext.Formulas;
      if (!formulas) throw EXLSException("No formula service to write the formulas with");
      text = formulas->DecodeFormula(&cells, FCurrSheet->Index(), formula.Ptgs(), formula.PtgsSize(), true);
    } else {
      text = formula.Formula();
    }
    // A formula the decoder could not make text of is no formula: the cell
    // keeps its value.
    if (text.empty() || text == u"???") return;
  }
  TXLSXFormulaMarkupAttributes f;
  switch (formula.FormulaType()) {
    case xcftArray: f.T = "array"; break;
    case xcftDataTable: f.T = "dataTable"; break;
    default: break;
  }
  std::u16string ref, r1, r2;
  if (formula.HasApply()) f.Ref = ref = formula.StrTargetRef();
  if (formula.IsTABLE()) {
    f.T = "dataTable";
    f.R1 = r1 = formula.StrR1();
    f.R2 = r2 = formula.StrR2();
    const uint8_t options = formula.TableOptions();
    f.Del1 = (options & 0x01) != 0;
    f.Del2 = (options & 0x02) != 0;
    f.Dt2D = (options & 0x04) != 0;
    f.Dtr = (options & 0x08) != 0;
  }
  const uint8_t options = formula.Options();
  f.Aca = (options & 0x01) != 0;
  f.Bx = (options & 0x02) != 0;
  const TXLSFormulaHandler* formulas = FContext.Formulas;
  f.Ca = (options & 0x04) != 0 || (formulas && formulas->FormulasUncalced());
  AMarkup.Formula(f, text);
}

void TXLSWriteSheetData::WriteColumn(xlsx::TCT_Col& ACol, bool& AWriteElement) {
  const TXc12Columns& columns = FCurrSheet->Columns();
  for (;;) {
    if (FCurrCol >= columns.Count()) {
      AWriteElement = false;
      return;
    }
    const TXc12Column* column = columns.Items(FCurrCol++);
    // Freed slots and records outside the sheet's columns have no place.
    if (!column || column->Min() < 0 || column->Max() < column->Min() || column->Min() > 16383) continue;
    ACol.Clear();
    ACol.SetMin(static_cast<uint32_t>(column->Min()) + 1);
    ACol.SetMax(static_cast<uint32_t>(std::min(column->Max(), 16383)) + 1);
    const TXc12ColumnOptions options = column->Options();
    // A record that only formats its columns has no width of its own; a
    // zero width is one only when it was set (a hidden column has it).
    if (column->Width() > 0 || options.Contains(xcoCustomWidth) || options.Contains(xcoHidden))
      ACol.SetWidth(std::isfinite(column->Width()) && column->Width() > 0 ? column->Width() : 0);
    if (column->Style()) ACol.SetStyle(static_cast<uint32_t>(column->Style()->Index()));
    ACol.SetHidden(options.Contains(xcoHidden));
    ACol.SetBestFit(options.Contains(xcoBestFit));
    ACol.SetCustomWidth(options.Contains(xcoCustomWidth));
    ACol.SetPhonetic(options.Contains(xcoPhonetic));
    ACol.SetCollapsed(options.Contains(xcoCollapsed));
    ACol.SetOutlineLevel(column->OutlineLevel());
    AWriteElement = true;
    return;
  }
}

// ---------------------------------------------------------------------------
// Direct write: the manager's event supplies every cell

void TXLSWriteSheetData::WriteRowsDirect(TXpgWriteXML& AWriter) {
  TXLSEventCell& eventCell = FManager->EventCell();
  TXLSXRowMarkup markup(AWriter);
  for (;;) {
    FManager->FireWriteCellEvent(true);
    if (!eventCell.Active()) return;
    if (!FManager->CheckDirectWrite()) {
      // With a handler that consumes it, the rest is given up.
      FManager->Errors()->Error(u"", kErrDirectWriteOrder);
      return;
    }
    TXLSXRowMarkupAttributes row;
    row.R = static_cast<uint32_t>(eventCell.Row()) + 1;
    markup.BeginRow(row);
    for (;;) {
      FManager->FireWriteCellEvent(false);
      if (!eventCell.Active()) break;
      if (FManager->CheckDirectWrite())
        WriteCellDirect(markup);
      else
        FManager->Errors()->Error(u"", kErrDirectWriteOrder);
      eventCell.ClearValues();
    }
    markup.EndRow();
  }
}

void TXLSWriteSheetData::WriteCellDirect(TXLSXRowMarkup& AMarkup) {
  TXLSEventCell& eventCell = FManager->EventCell();
  TCellValue value;
  switch (eventCell.CellType()) {
    case xctBoolean:
    case xctBooleanFormula: value.Boolean(eventCell.AsBoolean()); break;
    case xctError:
    case xctErrorFormula: value.Error(eventCell.AsError()); break;
    case xctString:
    case xctStringFormula: value.String(eventCell.AsString()); break;
    case xctFloat:
    case xctFloatFormula: value.Number(eventCell.AsFloat()); break;
    default: break;
  }
  AMarkup.BeginCell(eventCell.Col(), eventCell.XF() ? static_cast<uint32_t>(eventCell.XF()->Index()) : 0, value.Type);
  if (eventCell.IsFormula()) AMarkup.Formula({}, eventCell.AsFormula());
  value.Write(AMarkup);
  AMarkup.EndCell();
}

// ---------------------------------------------------------------------------
// Comments

void TXLSWriteSheetData::WriteComments(xlsx::TXPGDocXLSX& AXML, TOPCItem* AOPCSheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  TOPCItem* item = opc.CreateComment(AOPCSheet, FCurrSheet->Index() + 1);
  TStringXpgList* attributes = AXML.Root()->RootAttributes();
  TXLSWriteXLSXContext::AddRootNamespaces(*attributes, false);
  FCurrIndex = 0;
  // The authors of the part; the list stays for the following sheets of the
  // save, so their parts list these authors too.
  TStringXpgList* authors = FComments->Authors()->AuthorXpgList();
  TXc12Comments& comments = FCurrSheet->Comments();
  for (int32_t i = 0; i < comments.Count(); ++i) {
    TXc12Comment* comment = comments.Items(i);
    const std::u16string name = comment->Author() ? comment->Author()->Name() : std::u16string();
    int32_t id = authors->IndexOf(name);
    if (id < 0) id = authors->Add(name);
    comment->SetAuthorId(id);
  }
  xlsx::TCT_CommentList* list = FComments->CommentList();
  list->SetOnWriteComment([this](TXPGBase* AComment, bool& AWrite) {
    WriteComment(*static_cast<xlsx::TCT_Comment*>(AComment), AWrite);
  });
  TMemoryStream stream;
  {
    const auto onFailure = OnScopeFailure([&] { list->SetOnWriteComment(nullptr); });
    AXML.SaveToStream(stream, xlsx::TCT_Comments::kDesc);
  }
  list->SetOnWriteComment(nullptr);
  opc.ItemWrite(item, stream);
  opc.ItemClose(item);
  attributes->Clear();
}

void TXLSWriteSheetData::WriteComment(xlsx::TCT_Comment& AComment, bool& AWriteElement) {
  const TXc12Comments& comments = FCurrSheet->Comments();
  while (FCurrIndex < comments.Count()) {
    const TXc12Comment* comment = comments.Items(FCurrIndex++);
    if (!CellInSheetLimits(comment->Col(), comment->Row())) {
      FManager->Errors()->Warning(u"Sheet \"" + FCurrSheet->Name() + u"\": the comment at column " +
                                      XmlIntToStr(comment->Col()) + u", row " + XmlIntToStr(comment->Row()) +
                                      u" lies outside the sheet and is not written",
                                  kWarnCommentOutside);
      continue;
    }
    AComment.SetRef(CellToA1Text(comment->Col(), comment->Row()));
    AComment.SetAuthorId(comment->AuthorId());
    AComment.SetGuid(comment->GUID());
    // Text before the first run is a run of its own without properties.
    std::vector<TXc12FontRun> runs = comment->FontRuns();
    if (!runs.empty() && runs[0].Index > 0) runs.insert(runs.begin(), TXc12FontRun{0, nullptr});
    TXLSWriteXLSXStrings::WriteRichText(comment->Text(), runs, *AComment.Text());
    AWriteElement = true;
    return;
  }
  AWriteElement = false;
}

}  // namespace xls
