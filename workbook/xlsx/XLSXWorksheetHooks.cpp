#include "workbook/xlsx/XLSXWorksheetHooks.h"

#include "gen/workbook/xlsx/XpgXLSXWorksheet.h"
#include "workbook/xlsx/XLSXDocument.h"

namespace xls::xlsx {

namespace {

// The element was handed over: an end of another child must not hand it
// over again.
void DropRead(TXPGBase* AElement) {
  TXpgAssigneds flags = AElement->Assigneds();
  flags.Exclude(xaRead);
  AElement->SetAssigneds(flags);
}

// A child element that the runtime would write: its attributes, then its
// children between tags, or an empty element.
void WriteElement(TXPGBase& AElement, std::u16string_view AName, TXpgWriteXML& AWriter) {
  AElement.WriteAttributes(AWriter);
  if (AElement.Assigneds().Contains(xaElements)) {
    AWriter.BeginTag(AName);
    AElement.Write(AWriter);
    AWriter.EndTag();
  } else {
    AWriter.SimpleTag(AName);
  }
}

// The document whose column events the columns of AElement, a cols
// element, go through; nullptr for one that no SpreadsheetML document holds.
const TXLSXDocumentBase* ColumnsDocument(const TXPGBase& AElement) {
  return dynamic_cast<const TXLSXDocumentBase*>(AElement.Owner());
}

// The cells that the row's event supplies, then the row's extension list.
// The row element (its attributes and start tag) is opened before the first
// of them unless AOpen says it already is; answers whether it is open.
bool WriteRowContent(TCT_Row& ARow, TXpgWriteXML& AWriter, bool AOpen) {
  const auto open = [&] {
    if (AOpen) return;
    ARow.WriteAttributes(AWriter);
    AWriter.BeginTag(u"row");
    AOpen = true;
  };
  TCT_Cell* cell = ARow.C();
  if (const TXpgWriteElementEvent& event = ARow.OnWriteC()) {
    for (;;) {
      bool write = false;
      event(cell, write);
      if (!write) break;
      if (cell->CheckAssigned() > 0) {  // a cell left at its defaults is passed over
        open();
        WriteElement(*cell, u"c", AWriter);
      }
      cell->Clear();
    }
  }
  TCT_ExtensionList* ext = ARow.ExtLst();
  if (ext->CheckAssigned() > 0) {
    open();
    WriteElement(*ext, u"extLst", AWriter);
  }
  return AOpen;
}

}  // namespace

// ---------------------------------------------------------------------------
// sheetData and row

TXPGBase* TCT_SheetData::HandleElement(TXPGReader& AReader) {
  if (AReader.QNameIs("row")) Row()->Clear();
  return HandleChild(AReader);
}

void TCT_SheetData::EndChild(TXPGReader& AReader) {
  TCT_Row* row = Row();
  if (!row->Available()) return;
  if (OnReadRow()) OnReadRow()(row);
  DropRead(row);
  if (TableMode()) AReader.SetStop(true);
}

int32_t TCT_SheetData::CheckAssigned() {
  SetAssigneds({xaElements});
  return 1;
}

void TCT_SheetData::Write(TXpgWriteXML& AWriter) {
  if (OnWriteRows()) {
    OnWriteRows()(AWriter);
    return;
  }
  const TXpgWriteElementEvent& event = OnWriteRow();
  if (!event) return;
  TCT_Row* row = Row();
  for (;;) {
    bool write = false;
    event(row, write);
    if (!write) break;
    // A row without attributes is written only when it has cells (or an
    // extension list): asking for them decides.
    row->CheckAssigned();
    bool open = row->Assigneds().Contains(xaAttributes);
    if (open) {
      row->WriteAttributes(AWriter);
      AWriter.BeginTag(u"row");
    }
    if (WriteRowContent(*row, AWriter, open)) AWriter.EndTag();
  }
}

TXPGBase* TCT_Row::HandleElement(TXPGReader& AReader) {
  if (AReader.QNameIs("c")) {
    if (!FCellCleared) C()->Clear();
    FCellCleared = false;
  }
  return HandleChild(AReader);
}

void TCT_Row::EndChild(TXPGReader& /*AReader*/) {
  TCT_Cell* cell = C();
  if (!cell->Available()) return;
  if (OnReadC()) {
    OnReadC()(cell);
    cell->Clear();
    FCellCleared = true;
  } else {
    DropRead(cell);
  }
}

void TCT_Row::Write(TXpgWriteXML& AWriter) {
  WriteRowContent(*this, AWriter, true);
}

// ---------------------------------------------------------------------------
// cols

TXPGBase* TCT_Cols::HandleElement(TXPGReader& AReader) {
  if (AReader.QNameIs("col")) Col()->Clear();
  return HandleChild(AReader);
}

void TCT_Cols::EndChild(TXPGReader& /*AReader*/) {
  TCT_Col* col = Col();
  if (!col->Available()) return;
  const TXLSXDocumentBase* document = ColumnsDocument(*this);
  if (document && document->OnReadWorksheetColsCol()) document->OnReadWorksheetColsCol()(col);
  DropRead(col);
}

// Columns exist only through the document's write event.
int32_t TCT_Cols::CheckAssigned() {
  const TXLSXDocumentBase* document = ColumnsDocument(*this);
  if (document && document->OnWriteWorksheetColsCol()) {
    SetAssigneds({xaElements});
    return 1;
  }
  SetAssigneds({});
  return 0;
}

void TCT_Cols::Write(TXpgWriteXML& AWriter) {
  const TXLSXDocumentBase* document = ColumnsDocument(*this);
  if (!document || !document->OnWriteWorksheetColsCol()) return;
  const TXpgWriteElementEvent& event = document->OnWriteWorksheetColsCol();
  TCT_Col* col = Col();
  for (;;) {
    bool write = false;
    event(col, write);
    if (!write) break;
    col->WriteAttributes(AWriter);
    AWriter.SimpleTag(u"col");
  }
}

// ---------------------------------------------------------------------------
// mergeCells and hyperlinks

TXPGBase* TCT_MergeCells::HandleElement(TXPGReader& AReader) {
  if (AReader.QNameIs("mergeCell")) MergeCell()->Clear();
  return HandleChild(AReader);
}

void TCT_MergeCells::EndChild(TXPGReader& /*AReader*/) {
  TCT_MergeCell* cell = MergeCell();
  if (!cell->Available()) return;
  if (OnReadMergeCell()) OnReadMergeCell()(cell);
  DropRead(cell);
}

// count as stored; children when the write event, asked with no element,
// says there are merged areas.
int32_t TCT_MergeCells::CheckAssigned() {
  TXpgAssigneds flags;
  int32_t count = 0;
  if (Count_() != 0) {
    flags.Include(xaAttributes);
    ++count;
  }
  if (OnWriteMergeCell()) {
    bool any = false;
    OnWriteMergeCell()(nullptr, any);
    if (any) {
      flags.Include(xaElements);
      ++count;
    }
  }
  SetAssigneds(flags);
  return count;
}

void TCT_MergeCells::Write(TXpgWriteXML& AWriter) {
  const TXpgWriteElementEvent& event = OnWriteMergeCell();
  if (!event) return;
  TCT_MergeCell* cell = MergeCell();
  for (;;) {
    bool write = false;
    event(cell, write);
    if (!write) break;
    cell->WriteAttributes(AWriter);
    AWriter.SimpleTag(u"mergeCell");
    cell->Clear();
  }
}

TXPGBase* TCT_Hyperlinks::HandleElement(TXPGReader& AReader) {
  if (AReader.QNameIs("hyperlink")) Hyperlink()->Clear();
  return HandleChild(AReader);
}

void TCT_Hyperlinks::EndChild(TXPGReader& /*AReader*/) {
  TCT_Hyperlink* link = Hyperlink();
  if (!link->Available()) return;
  if (OnReadHyperlink()) OnReadHyperlink()(link);
  DropRead(link);
}

int32_t TCT_Hyperlinks::CheckAssigned() {
  bool any = false;
  if (OnWriteHyperlink()) OnWriteHyperlink()(nullptr, any);
  SetAssigneds(any ? TXpgAssigneds{xaElements} : TXpgAssigneds{});
  return any ? 1 : 0;
}

void TCT_Hyperlinks::Write(TXpgWriteXML& AWriter) {
  const TXpgWriteElementEvent& event = OnWriteHyperlink();
  if (!event) return;
  TCT_Hyperlink* link = Hyperlink();
  for (;;) {
    link->Clear();
    bool write = false;
    event(link, write);
    if (!write) break;
    link->WriteAttributes(AWriter);
    AWriter.SimpleTag(u"hyperlink");
  }
}

// ---------------------------------------------------------------------------
// Page breaks

// count is the number of breaks at the time of writing, whatever was read.
int32_t TCT_PageBreak::CheckAssigned() {
  SetCount_(static_cast<uint32_t>(BrkXpgList()->Count()));
  return TXPGBase::CheckAssigned();
}

}  // namespace xls::xlsx
