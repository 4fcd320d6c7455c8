#pragma once
// The part root and the document of the SpreadsheetML model. A document
// reads any of the eight SpreadsheetML parts into its tree; saving writes the
// one part root whose class the caller names (the tree holds a default root
// of every part, so writing them all would write several document elements),
// and only the XML declaration when that root holds nothing. The external-link
// model's root derives from the same class (it writes relationship ids too).

#include "workbook/core/XpgBase.h"

namespace xls::xlsx {

class TXLSXRootBase : public TXPGRootBase {
public:
  using TXPGRootBase::TXPGRootBase;

  // The class of the part root to check and write; nullptr: every part root
  // that holds something.
  const TXpgClassDesc* CurrWriteClass() const { return FCurrWriteClass; }
  void SetCurrWriteClass(const TXpgClassDesc* AValue) { FCurrWriteClass = AValue; }

  int32_t CheckAssigned() override;
  void Write(TXpgWriteXML& AWriter) override;

private:
  void DeclareRelationshipsPrefix();

  const TXpgClassDesc* FCurrWriteClass = nullptr;
};

class TXLSXDocumentBase : public TXPGDocument {
public:
  using TXPGDocument::TXPGDocument;
  using TXPGDocument::SaveToStream;

  // The declaration, then the part root of class AClassToWrite (for
  // example TCT_Stylesheet::kDesc) when it holds something.
  void SaveToStream(TStream& AStream, const TXpgClassDesc& AClassToWrite);
  void SaveToFile(const std::filesystem::path& AFileName, const TXpgClassDesc& AClassToWrite);

  // The columns of a worksheet part: every cols element of the sheet
  // streams its columns through its one reused column (TCT_Cols,
  // XLSXWorksheetHooks.cpp), so the events belong to the document that
  // reads or writes the sheet, not to one element. The read event gets the
  // column when its element has ended; the write event fills it and is
  // asked again until it leaves AWriteElement false. Without a write event
  // a cols element writes nothing.
  const TXpgNotifyEvent& OnReadWorksheetColsCol() const { return FOnReadWorksheetColsCol; }
  void SetOnReadWorksheetColsCol(TXpgNotifyEvent AValue) { FOnReadWorksheetColsCol = std::move(AValue); }
  const TXpgWriteElementEvent& OnWriteWorksheetColsCol() const { return FOnWriteWorksheetColsCol; }
  void SetOnWriteWorksheetColsCol(TXpgWriteElementEvent AValue) { FOnWriteWorksheetColsCol = std::move(AValue); }

private:
  TXpgNotifyEvent FOnReadWorksheetColsCol;
  TXpgWriteElementEvent FOnWriteWorksheetColsCol;
};

}  // namespace xls::xlsx
