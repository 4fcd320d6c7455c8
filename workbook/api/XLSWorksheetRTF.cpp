// The sheet's rich text as RTF documents: one cell saved as an RTF
// document and loaded from one, and an RTF document laid into a block of
// cells.

#include <memory>
#include <string>

#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/api/richtext/XLSDocConverter.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocReadRTF.h"
#include "workbook/richtext/RTDocWriteRTF.h"

namespace xls {

namespace {

// The most characters a cell's text may have.
constexpr size_t kRTFMaxCellText = 32766;

}  // namespace

void TXLSWorksheet::RichTextSaveToStream(int32_t ACol, int32_t ARow, TStream& AStream) {
  const TXLSCellItem cell = Find(ACol, ARow);
  if (cell.Data == nullptr) return;
  TXc12DynFontRunArray runs;
  if (FCells->CellType(cell) == xctString) {
    const int32_t index = FCells->GetStringSST(cell);
    TXc12DataSST& sst = *FCells->SST();
    if (index >= 0 && index < sst.TotalCount() && sst.IsFormatted(index))
      runs = TXc12DataSST::GetFontRuns(sst.Items(index));
  }
  TRTDocLogDocEditor doc;
  FontRunsToDoc(FManager, this, &Columns(), &doc, static_cast<int32_t>(runs.size()), runs.data(),
                AsString(ACol, ARow), &Rows());
  TRTDocWriteRTF writer(&doc);
  writer.SaveToStream(AStream);
}

void TXLSWorksheet::RichTextSaveToFile(int32_t ACol, int32_t ARow, const std::u16string& AFileName) {
  TFileStream stream(PathFromText(AFileName), fmCreate);
  RichTextSaveToStream(ACol, ARow, stream);
}

void TXLSWorksheet::RichTextLoadFromStream(int32_t ACol, int32_t ARow, TStream& AStream, bool AAllText) {
  (void)AAllText;
  TRTDocLogDocEditor doc;
  TRTDocReadRTF reader(&doc);
  reader.LoadFromStream(AStream);
  TXLSDocConverter converter(FManager, &doc, &Rows(), &Columns(), this);
  const std::u16string text = converter.CellText();
  if (text.size() > kRTFMaxCellText) throw EXLSException("Rich text string to long.");
  const int32_t style = CellFormatIndex(ACol, ARow);
  TXc12DynFontRunArray runs;
  converter.ToDynFontRuns(runs, style);
  StoreFormattedTextCell(*this, ACol, ARow, style, text, std::move(runs));
}

void TXLSWorksheet::RichTextLoadFromFile(int32_t ACol, int32_t ARow, const std::u16string& AFileName,
                                         bool AAllText) {
  TFileStream stream(PathFromText(AFileName), fmOpenRead);
  RichTextLoadFromStream(ACol, ARow, stream, AAllText);
}

void TXLSWorksheet::SetAsRichText(int32_t ACol, int32_t ARow, const std::string& ARTF) {
  TMemoryStream stream;
  if (!ARTF.empty()) stream.Write(ARTF.data(), static_cast<int64_t>(ARTF.size()));
  stream.Seek(0, soBeginning);
  RichTextLoadFromStream(ACol, ARow, stream, true);
}

void TXLSWorksheet::SetAsRichTextRef(std::u16string_view ARef, const std::string& ARTF) {
  int32_t col, row;
  if (RefToCell(ARef, col, row, true)) SetAsRichText(col, row, ARTF);
}

void TXLSWorksheet::ImportRichText(int32_t ACol, int32_t ARow, TStream& AStream) {
  // The value goes; the format, a hyperlink or a merged area stay.
  FCells->ClearCell(ACol, ARow);
  TRTDocLogDocEditor doc;
  TRTDocReadRTF reader(&doc);
  reader.LoadFromStream(AStream);
  DocToWorksheet(FManager, &doc, this, ARow, ACol, &Rows(), &Columns());
}

void TXLSWorksheet::ImportRichText(int32_t ACol, int32_t ARow, const std::u16string& AFileName) {
  TFileStream stream(PathFromText(AFileName), fmOpenRead);
  ImportRichText(ACol, ARow, stream);
}

}  // namespace xls
