#pragma once
// The streaming of a worksheet part through its model: the fields and
// events of the classes whose content is never held. sheetData owns one
// reused row, the row one reused cell, mergeCells one reused merge cell and
// hyperlinks one reused hyperlink. On reading, each of them is handed to its
// read event when its element ends; on writing, the write event is asked to
// fill it again and again until it answers that there is no more. The
// columns of every cols element go through the column events of the
// document that holds the sheet (TXLSXDocumentBase, XLSXDocument.h).
//
// The generated classes (XpgXLSXWorksheet.h, XpgXLSXSheetRanges.h) derive
// from these bases; their overrides are in XLSXWorksheetHooks.cpp.

#include <cstdint>
#include <functional>

#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

class TXLSXSheetDataBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  // Called with the reused row when a row element ends (after the row's
  // cells went to the row's OnReadC).
  const TXpgNotifyEvent& OnReadRow() const { return FOnReadRow; }
  void SetOnReadRow(TXpgNotifyEvent AValue) { FOnReadRow = std::move(AValue); }
  // Asked for each row to write.
  const TXpgWriteElementEvent& OnWriteRow() const { return FOnWriteRow; }
  void SetOnWriteRow(TXpgWriteElementEvent AValue) { FOnWriteRow = std::move(AValue); }
  // Writes every row itself, as markup straight to the writer (its RawOut),
  // in place of the row event and the reused row.
  const std::function<void(TXpgWriteXML&)>& OnWriteRows() const { return FOnWriteRows; }
  void SetOnWriteRows(std::function<void(TXpgWriteXML&)> AValue) { FOnWriteRows = std::move(AValue); }
  // The load stops after each row (LoadFromStream with restore goes on).
  bool TableMode() const { return FTableMode; }
  void SetTableMode(bool AValue) { FTableMode = AValue; }

private:
  TXpgNotifyEvent FOnReadRow;
  TXpgWriteElementEvent FOnWriteRow;
  std::function<void(TXpgWriteXML&)> FOnWriteRows;
  bool FTableMode = false;
};

class TXLSXRowBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  // Called with the reused cell when a c element ends; the cell is cleared
  // afterwards.
  const TXpgNotifyEvent& OnReadC() const { return FOnReadC; }
  void SetOnReadC(TXpgNotifyEvent AValue) { FOnReadC = std::move(AValue); }
  // Asked for each cell of the row being written; a cell left at its
  // defaults is not written and the event is asked again.
  const TXpgWriteElementEvent& OnWriteC() const { return FOnWriteC; }
  void SetOnWriteC(TXpgWriteElementEvent AValue) { FOnWriteC = std::move(AValue); }
  bool TableMode() const { return FTableMode; }
  void SetTableMode(bool AValue) { FTableMode = AValue; }

protected:
  // The reused cell was cleared when the last c element ended, so the next
  // one need not clear it again.
  bool FCellCleared = false;

private:
  TXpgNotifyEvent FOnReadC;
  TXpgWriteElementEvent FOnWriteC;
  bool FTableMode = false;
};

class TXLSXMergeCellsBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  const TXpgNotifyEvent& OnReadMergeCell() const { return FOnReadMergeCell; }
  void SetOnReadMergeCell(TXpgNotifyEvent AValue) { FOnReadMergeCell = std::move(AValue); }
  // Asked for each merged area to write; before writing, asked once with no
  // element (Sender nullptr) whether there is any.
  const TXpgWriteElementEvent& OnWriteMergeCell() const { return FOnWriteMergeCell; }
  void SetOnWriteMergeCell(TXpgWriteElementEvent AValue) { FOnWriteMergeCell = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadMergeCell;
  TXpgWriteElementEvent FOnWriteMergeCell;
};

class TXLSXHyperlinksBase : public TXPGBase {
public:
  using TXPGBase::TXPGBase;

  const TXpgNotifyEvent& OnReadHyperlink() const { return FOnReadHyperlink; }
  void SetOnReadHyperlink(TXpgNotifyEvent AValue) { FOnReadHyperlink = std::move(AValue); }
  // Asked for each hyperlink to write; before writing, asked once with no
  // element (Sender nullptr) whether there is any.
  const TXpgWriteElementEvent& OnWriteHyperlink() const { return FOnWriteHyperlink; }
  void SetOnWriteHyperlink(TXpgWriteElementEvent AValue) { FOnWriteHyperlink = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadHyperlink;
  TXpgWriteElementEvent FOnWriteHyperlink;
};

}  // namespace xls::xlsx
