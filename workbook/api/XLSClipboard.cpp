#include "workbook/api/XLSClipboard.h"

#include <cmath>
#include <functional>

#include "platform/CaseMap.h"
#include "platform/CompoundFile.h"
#include "platform/DateText.h"
#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/BIFF12RecordReader.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

std::u16string_view ClipTrim(std::u16string_view AText) {
  size_t a = 0, b = AText.size();
  while (a < b && AText[a] <= u' ') ++a;
  while (b > a && AText[b - 1] <= u' ') --b;
  return AText.substr(a, b - a);
}

// "1,000" or "-12,345,678": digits grouped by threes with ASeparator.
bool ClipLooksGrouped(std::u16string_view AText, char16_t ASeparator) {
  size_t i = !AText.empty() && (AText[0] == u'-' || AText[0] == u'+') ? 1 : 0;
  size_t lead = 0;
  while (i < AText.size() && AText[i] >= u'0' && AText[i] <= u'9') ++i, ++lead;
  if (lead < 1 || lead > 3 || i == AText.size()) return false;
  while (i < AText.size()) {
    if (AText[i] != ASeparator || i + 4 > AText.size()) return false;
    for (size_t k = 1; k <= 3; ++k)
      if (AText[i + k] < u'0' || AText[i + k] > u'9') return false;
    i += 4;
  }
  return true;
}

// Blanks around a field: what trimming takes off, the separators aside.
bool ClipIsBlank(char16_t AChar) { return AChar <= u' ' && AChar != u'\t' && AChar != u'\r' && AChar != u'\n'; }

bool ClipEndsField(char16_t AChar) { return AChar == u'\t' || AChar == u'\r' || AChar == u'\n'; }

// The quoted fields of tab-separated text, as spreadsheet programs copy a
// cell whose text holds line breaks, tabs or quotes: the field's first
// character other than blanks is a double quote, and it runs to the next
// quote that is not doubled and is followed by nothing but blanks before a
// tab, a line break or the end of the text. A quote never closed so is an
// ordinary character, as LibreOffice reads it: that field ends at the next
// tab or line break like any other, and the text after it keeps its rows.
class TClipQuotes {
public:
  explicit TClipQuotes(std::u16string_view AText) : FText(AText) {}

  // The closing quote of a field whose opening quote is at AOpen; npos when
  // there is none.
  size_t Closing(size_t AOpen) {
    constexpr size_t npos = std::u16string_view::npos;
    const size_t n = FText.size();
    // The scan from an earlier opening quote went to the end unclosed and
    // passed this one: past this quote's own run of quotes the two scans
    // pair the same quotes, so this one can only close within that run.
    // Keeps a text full of unclosed quotes linear.
    const bool runOnly = FUnclosedFrom != npos && AOpen > FUnclosedFrom;
    size_t i = AOpen + 1;
    while (i < n) {
      if (FText[i] != u'"') {
        if (runOnly) return npos;
        i = FText.find(u'"', i);
        if (i == npos) break;
        continue;
      }
      if (i + 1 < n && FText[i + 1] == u'"') {
        i += 2;  // a doubled quote stands for one
        continue;
      }
      size_t j = i + 1;
      while (j < n && ClipIsBlank(FText[j])) ++j;
      if (j == n || ClipEndsField(FText[j])) return i;
      ++i;  // a lone quote inside the text is kept as it is
    }
    if (!runOnly && FUnclosedFrom == npos) FUnclosedFrom = AOpen;
    return npos;
  }

private:
  std::u16string_view FText;
  size_t FUnclosedFrom = std::u16string_view::npos;
};

// The field of AText at APos: answers where it ends (a tab, a line break or
// the end of the text). A quoted field gives the positions of its quotes in
// AOpen and AClose, any other npos in both.
size_t ClipScanField(std::u16string_view AText, size_t APos, TClipQuotes& AQuotes, size_t& AOpen, size_t& AClose) {
  const size_t n = AText.size();
  size_t i = APos;
  while (i < n && ClipIsBlank(AText[i])) ++i;
  AOpen = AClose = std::u16string_view::npos;
  if (i < n && AText[i] == u'"') {
    const size_t close = AQuotes.Closing(i);
    if (close != std::u16string_view::npos) {
      AOpen = i;
      AClose = close;
      i = close + 1;
      while (i < n && ClipIsBlank(AText[i])) ++i;
      return i;
    }
  }
  while (i < n && !ClipEndsField(AText[i])) ++i;
  return i;
}

// The text between a quoted field's quotes: doubled quotes become one, and
// its line breaks (CR LF, CR or LF) the line feed a cell holds.
std::u16string ClipUnquote(std::u16string_view AInside) {
  std::u16string text;
  text.reserve(AInside.size());
  for (size_t i = 0; i < AInside.size(); ++i) {
    const char16_t c = AInside[i];
    if (c == u'"' && i + 1 < AInside.size() && AInside[i + 1] == u'"') {
      ++i;
    } else if (c == u'\r') {
      if (i + 1 < AInside.size() && AInside[i + 1] == u'\n') ++i;
      text += u'\n';
      continue;
    }
    text += c;
  }
  return text;
}

// The built-in number format of a typed date or time: date and time, date,
// time; a time alone of a day or more counts its hours ("25:00").
int32_t ClipDateFormat(double ASerial, bool ADated) {
  if (!ADated) return ASerial >= 1 ? 46 : 20;
  double whole = 0;
  return std::modf(ASerial, &whole) != 0 ? 22 : 14;
}

}  // namespace

// ---- Collected cells ---------------------------------------------------------------------------

TXLSClipboardCells::TXLSClipboardCells(TXc12Manager* AManager, int32_t ASheet)
    : FManager(AManager), FSheet(AManager->Worksheets().Items(ASheet)) {
  if (!FSheet) throw EXLSException("Paste: sheet " + std::to_string(ASheet) + " does not exist");
}

TXLSClipboardCells::TCell& TXLSClipboardCells::Add(int64_t ACol, int64_t ARow, TKind AKind, int32_t AXF) {
  if (ACol < 0 || ARow < 0 || ACol > XLS_MAXCOL || ARow > XLS_MAXROW)
    throw EXLSException("Paste: the pasted cells reach beyond the sheet (column " + std::to_string(ACol + 1) +
                        ", row " + std::to_string(ARow + 1) + "); nothing was pasted");
  if (FCells.size() >= static_cast<size_t>(kClipboardMaxCells))
    throw EXLSException("Paste: the clipboard holds more than " + std::to_string(kClipboardMaxCells) +
                        " cells; nothing was pasted");
  TCell c{};
  c.Col = static_cast<int32_t>(ACol);
  c.Row = static_cast<int32_t>(ARow);
  c.Kind = AKind;
  c.XF = AXF;
  FCells.push_back(c);
  return FCells.back();
}

void TXLSClipboardCells::AddBoolean(int64_t ACol, int64_t ARow, bool AValue, int32_t AXF) {
  Add(ACol, ARow, ckBoolean, AXF).Small = AValue ? 1 : 0;
}

void TXLSClipboardCells::AddError(int64_t ACol, int64_t ARow, TXc12CellError AValue, int32_t AXF) {
  Add(ACol, ARow, ckError, AXF).Small = static_cast<uint8_t>(AValue);
}

void TXLSClipboardCells::AddFloat(int64_t ACol, int64_t ARow, double AValue, int32_t AXF) {
  Add(ACol, ARow, ckFloat, AXF).Number = AValue;
}

void TXLSClipboardCells::AddDate(int64_t ACol, int64_t ARow, double AValue, int32_t ANumFmt) {
  Add(ACol, ARow, ckDate, ANumFmt).Number = AValue;
}

void TXLSClipboardCells::AddString(int64_t ACol, int64_t ARow, std::u16string_view AValue, int32_t AXF) {
  TCell& c = Add(ACol, ARow, ckString, AXF);
  if (FText.size() + AValue.size() > UINT32_MAX) throw EXLSException("Paste: too much text");
  c.TextStart = static_cast<uint32_t>(FText.size());
  c.TextLength = static_cast<uint32_t>(AValue.size());
  FText.append(AValue);
}

void TXLSClipboardCells::AddFormula(int64_t ACol, int64_t ARow, std::vector<uint8_t> APtgs) {
  TCell& c = Add(ACol, ARow, ckFormula, -1);
  c.TextStart = static_cast<uint32_t>(FFormulas.size());
  FFormulas.push_back(std::move(APtgs));
}

void TXLSClipboardCells::MapFormats(const std::function<int32_t(int32_t)>& AMap) {
  for (TCell& c : FCells)
    if (c.Kind != ckDate && c.XF >= 0) c.XF = AMap(c.XF);
}

void TXLSClipboardCells::Commit() {
  TXLSCellMMU& mmu = FSheet->Cells();
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  for (const TCell& c : FCells) {
    TXLSCellItem cell;
    const bool exists = mmu.FindCell(c.Col, c.Row, cell);
    const bool formula = exists && mmu.IsFormula(cell);
    const std::u16string_view text =
        c.Kind == ckString ? std::u16string_view(FText).substr(c.TextStart, c.TextLength) : std::u16string_view();
    if (formula && c.Kind != ckFormula) {
      // A formula stays; the pasted value becomes its cached result.
      switch (c.Kind) {
        case ckBoolean: mmu.AddFormulaVal(cell, c.Col, c.Row, c.Small != 0); break;
        case ckError: mmu.AddFormulaVal(cell, c.Col, c.Row, static_cast<TXc12CellError>(c.Small)); break;
        case ckString: mmu.AddFormulaVal(cell, c.Col, c.Row, std::u16string(text)); break;
        default: mmu.AddFormulaVal(cell, c.Col, c.Row, c.Number); break;
      }
      continue;
    }
    switch (c.Kind) {
      case ckBoolean:
        if (c.XF >= 0) mmu.StoreBoolean(c.Col, c.Row, c.XF, c.Small != 0);
        else mmu.UpdateBoolean(c.Col, c.Row, c.Small != 0, 0);
        break;
      case ckError:
        if (c.XF >= 0) mmu.StoreError(c.Col, c.Row, c.XF, static_cast<TXc12CellError>(c.Small));
        else mmu.UpdateError(c.Col, c.Row, static_cast<TXc12CellError>(c.Small), 0);
        break;
      case ckFloat:
        if (c.XF >= 0) mmu.StoreFloat(c.Col, c.Row, c.XF, c.Number);
        else mmu.UpdateFloat(c.Col, c.Row, c.Number, 0);
        break;
      case ckString:
        if (c.XF >= 0) mmu.StoreString(c.Col, c.Row, c.XF, std::u16string(text));
        else mmu.UpdateString(c.Col, c.Row, std::u16string(text), 0);
        break;
      case ckDate: {
        // The cell's own format (the default one for a new cell) shows the
        // number as a date.
        const int32_t current = exists ? mmu.GetStyle(cell) : 0;
        TXc12XF* xf = current >= 0 && current < styles.XFs().Count() ? styles.XFs().Items(current) : nullptr;
        if (!xf) xf = styles.XFs().DefaultXF();
        const TXc12NumberFormat* format = xf->NumFmt();
        int32_t target = xf->Index();
        if (!format || format->Index() != c.XF || format->StdRedefined()) {
          TXc12XFEditor& editor = styles.XFEditor();
          editor.BeginEdit(xf);
          editor.SetNumberFormat(std::u16string(BuiltInNumberFormats[static_cast<size_t>(c.XF)]));
          target = editor.EndEdit()->Index();
        }
        mmu.StoreFloat(c.Col, c.Row, target, c.Number);
        break;
      }
      case ckFormula: {
        const std::vector<uint8_t>& ptgs = FFormulas[c.TextStart];
        const int32_t style = exists ? mmu.GetStyle(cell) : 0;
        mmu.AddFormula(c.Col, c.Row, style, ptgs.data(), static_cast<int32_t>(ptgs.size()));
        break;
      }
    }
  }
}

// ---- Text ----------------------------------------------------------------------------------------

TXLSTextClipboard::TXLSTextClipboard(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow)
    : FManager(AManager), FSheet(ASheet), FCol(ACol), FRow(ARow),
      FFormulas(std::make_unique<TXLSFormulaHandler>(*AManager)), FSettings(AManager->FormatSettings()) {}

TXLSTextClipboard::~TXLSTextClipboard() = default;

std::vector<std::u16string> TXLSTextClipboard::SplitLines(std::u16string_view AText) {
  std::vector<std::u16string> lines;
  TClipQuotes quotes(AText);
  size_t start = 0, pos = 0, open, close;
  while (pos < AText.size()) {
    pos = ClipScanField(AText, pos, quotes, open, close);
    if (pos == AText.size()) break;
    if (AText[pos] == u'\t') {
      ++pos;
      continue;
    }
    lines.emplace_back(AText.substr(start, pos - start));
    if (AText[pos] == u'\r' && pos + 1 < AText.size() && AText[pos + 1] == u'\n') ++pos;
    start = ++pos;
  }
  if (start < AText.size()) lines.emplace_back(AText.substr(start));
  return lines;
}

void TXLSTextClipboard::Read(const std::vector<std::u16string>& AList) {
  // The separator switches of one paste do not carry over to the next.
  FSettings = FManager->FormatSettings();
  if (static_cast<int64_t>(AList.size()) > int64_t{XLS_MAXROW} + 1)
    throw EXLSException("Paste: the text has more lines than a sheet has rows; nothing was pasted");
  TXLSClipboardCells cells(FManager, FSheet);
  for (size_t r = 0; r < AList.size(); ++r) {
    const std::u16string_view line = AList[r];
    TClipQuotes quotes(line);
    int64_t k = 0;
    size_t pos = 0, open, close;
    while (pos < line.size()) {
      const size_t next = ClipScanField(line, pos, quotes, open, close);
      if (k > XLS_MAXCOL)
        throw EXLSException("Paste: line " + std::to_string(r + 1) +
                            " has more fields than a sheet has columns; nothing was pasted");
      const int64_t col = int64_t{FCol} + k, row = int64_t{FRow} + static_cast<int64_t>(r);
      if (open != std::u16string_view::npos) {
        // Blanks inside the quotes are the cell's.
        const std::u16string field = ClipUnquote(line.substr(open + 1, close - open - 1));
        if (!field.empty()) ReadField(field, col, row, cells);
      } else if (const std::u16string_view field = ClipTrim(line.substr(pos, next - pos)); !field.empty()) {
        ReadField(field, col, row, cells);
      }
      ++k;
      pos = next + 1;
    }
  }
  cells.Commit();
}

void TXLSTextClipboard::ReadField(std::u16string_view AField, int64_t ACol, int64_t ARow,
                                  TXLSClipboardCells& ACells) {
  const std::u16string upper = AsciiUpperCase(AField);
  if (upper == AsciiUpperCase(FSettings.StrTRUE)) return ACells.AddBoolean(ACol, ARow, true);
  if (upper == AsciiUpperCase(FSettings.StrFALSE)) return ACells.AddBoolean(ACol, ARow, false);
  double value = 0;
  if (TryTextToFloat(AField, value, FSettings.DecimalSeparator)) return ACells.AddFloat(ACol, ARow, value);
  // Text copied from a program of another locale: the other separator is
  // tried, and kept for the fields that follow.
  FSettings.DecimalSeparator = FSettings.DecimalSeparator == u'.' ? u',' : u'.';
  // Except a number whose separator groups thousands in these settings:
  // "1,000" in English settings is not 1 (it stays text rather than become
  // a wrong number).
  const bool grouped = FSettings.DecimalSeparator == FManager->FormatSettings().ThousandSeparator &&
                       ClipLooksGrouped(AField, FSettings.DecimalSeparator);
  if (!grouped && TryTextToFloat(AField, value, FSettings.DecimalSeparator)) return ACells.AddFloat(ACol, ARow, value);
  bool dated = false;
  if (TryTextToDateTime(AField, value, FSettings, &dated))
    return ACells.AddDate(ACol, ARow, value, ClipDateFormat(value, dated));
  const TXc12CellError error = ErrorTextToCellError(AField);
  if (error != errUnknown) return ACells.AddError(ACol, ARow, error);
  if (AField.size() > 1 && AField[0] == u'=') {
    std::vector<TXLSPtgs> ptgs;
    // A formula that does not compile is kept as text (warning 4000).
    if (FFormulas->EncodeFormulaOnRead(std::u16string(AField.substr(1)), ptgs, FSheet, FCol, FRow) && !ptgs.empty())
      return ACells.AddFormula(ACol, ARow, std::move(ptgs));
  }
  ACells.AddString(ACol, ARow, AField);
}

// ---- BIFF8 -----------------------------------------------------------------------------------------

TXLSBIFF8Clipboard::TXLSBIFF8Clipboard(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow)
    : FManager(AManager), FSheet(ASheet), FCol(ACol), FRow(ARow) {}

void TXLSBIFF8Clipboard::Read(TStream& AStream) {
  const std::string bytes = AStream.ReadRest();
  if (static_cast<int64_t>(bytes.size()) > kClipboardMaxDataSize)
    throw EXLSException("Paste: the BIFF8 clipboard data is too large; nothing was pasted");
  if (!TCompoundFile::HasSignature(bytes))
    throw EXLSException("Paste: the BIFF8 clipboard data is not a compound file; nothing was pasted");
  // The workbook is read whole into a scratch workbook of its own, so that
  // a block the reader refuses leaves this workbook as it was.
  TXLSSpreadsheet scratch(FManager->FormatSettings());
  try {
    TPointerMemoryStream stream(bytes);
    scratch.LoadFromStream97(stream);
  } catch (const EXLSException& e) {
    throw EXLSException(u"Paste: the BIFF8 clipboard data can not be read (" + e.Message() +
                        u"); nothing was pasted");
  }
  if (scratch.Count() < 1) return;
  TXLSCellMMU& src = scratch.Items(0)->Xc12Sheet()->Cells();
  // The origin is the first used cell as the sheet's dimensions give it.
  const TXLSCellArea dim = src.Dimension();
  int32_t firstCol = dim.Col1, firstRow = dim.Row1;
  TXLSClipboardCells cells(FManager, FSheet);
  std::vector<std::pair<int32_t, int32_t>> found;
  src.BeginIterate(0);
  while (src.IterateNext()) found.emplace_back(src.IterCellCol(), src.IterCellRow());
  if (found.empty()) return;
  if (firstCol < 0 || firstRow < 0) firstCol = firstRow = 0;
  for (const auto& [col, row] : found) {
    const TXLSCellItem cell = src.FindCell(col, row);
    const int64_t c = int64_t{FCol} + col - firstCol, r = int64_t{FRow} + row - firstRow;
    const int32_t xf = src.GetStyle(cell);
    const TXLSCellValue value = src.Value(cell);
    switch (value.Kind()) {
      case xcvBoolean: cells.AddBoolean(c, r, value.Boolean(), xf); break;
      case xcvError: cells.AddError(c, r, value.Error(), xf); break;
      case xcvNumber: cells.AddFloat(c, r, value.Number(), xf); break;
      case xcvText: cells.AddString(c, r, value.Text(), xf); break;
      default: break;  // blanks carry no value
    }
  }
  // Only now, with every cell read and placed, does this workbook change:
  // the formats are found or added in its style sheet.
  TXc12XFs& srcXFs = scratch.Manager()->StyleSheet().XFs();
  TXc12XFs& xfs = FManager->StyleSheet().XFs();
  std::vector<int32_t> map(static_cast<size_t>(srcXFs.Count()), -1);
  cells.MapFormats([&](int32_t AIndex) {
    if (AIndex < 0 || AIndex >= srcXFs.Count() || !srcXFs.Items(AIndex)) return 0;
    int32_t& mapped = map[static_cast<size_t>(AIndex)];
    if (mapped < 0) mapped = xfs.FindOrAddExtern(*srcXFs.Items(AIndex))->Index();
    return mapped;
  });
  cells.Commit();
}

// ---- BIFF12 ----------------------------------------------------------------------------------------

namespace {

constexpr int32_t kBrtRowHdr = 0;
constexpr int32_t kBrtCellRk = 2;
constexpr int32_t kBrtCellError = 3;
constexpr int32_t kBrtCellBool = 4;
constexpr int32_t kBrtCellReal = 5;
constexpr int32_t kBrtCellSt = 6;
constexpr int32_t kBrtCellIsst = 7;
constexpr int32_t kBrtFmlaString = 8;
constexpr int32_t kBrtFmlaNum = 9;
constexpr int32_t kBrtFmlaBool = 10;
constexpr int32_t kBrtFmlaError = 11;
constexpr int32_t kBrtCellRString = 62;
constexpr int32_t kBrtBeginSheet = 129;
constexpr int32_t kBrtBeginSheetData = 145;
constexpr int32_t kBrtWsDim = 148;

[[noreturn]] void ClipBadBIFF12(const std::string& AWhat) {
  throw EXLSException("Paste: the BIFF12 clipboard data is malformed (" + AWhat + "); nothing was pasted");
}

// The next record; one the record reader refuses is malformed data.
bool ClipNextBIFF12(TBIFF12RecordReader& ARecords) {
  try {
    return ARecords.Next();
  } catch (const EBIFFDataError& e) {
    ClipBadBIFF12(e.what());
  }
}

}  // namespace

TXLSBIFF12Clipboard::TXLSBIFF12Clipboard(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow)
    : FManager(AManager), FSheet(ASheet), FCol(ACol), FRow(ARow) {}

void TXLSBIFF12Clipboard::Read(TStream& AStream) {
  TBIFF12RecordReader records(AStream);
  if (!ClipNextBIFF12(records) || records.Id() != kBrtBeginSheet) ClipBadBIFF12("it does not begin a sheet");
  int64_t firstRow = 0, firstCol = 0;
  bool data = false;
  while (ClipNextBIFF12(records)) {
    if (records.Id() == kBrtBeginSheetData) {
      data = true;
      break;
    }
    if (records.Id() == kBrtWsDim && records.Size() >= 16) {
      TBIFFByteReader dim = records.Body();
      firstRow = dim.LongWord();
      dim.Skip(4);  // the last row
      firstCol = dim.LongWord();
    }
  }
  if (!data) ClipBadBIFF12("no sheet data");
  TXLSClipboardCells cells(FManager, FSheet);
  int64_t row = -1, leftOut = 0;
  while (ClipNextBIFF12(records)) {
    const int32_t id = records.Id();
    TBIFFByteReader body = records.Body();
    if (id == kBrtRowHdr) {
      if (body.Size() < 4) ClipBadBIFF12("a row header too short");
      row = body.LongWord();
      continue;
    }
    size_t need = 0;
    switch (id) {
      case kBrtCellRk: case kBrtCellError: case kBrtCellBool: case kBrtFmlaBool: case kBrtFmlaError: need = 9; break;
      case kBrtCellReal: case kBrtFmlaNum: need = 16; break;
      case kBrtCellSt: case kBrtFmlaString: need = 12; break;
      case kBrtCellRString: need = 13; break;
      case kBrtCellIsst: ++leftOut; continue;
      default: continue;
    }
    if (body.Size() < need) ClipBadBIFF12("cell record " + std::to_string(id) + " too short");
    if (row < 0) ClipBadBIFF12("a cell before any row");
    const int64_t c = int64_t{FCol} + body.LongWord() - firstCol, r = int64_t{FRow} + row - firstRow;
    body.Skip(4);  // the cell's format
    switch (id) {
      case kBrtCellRk: cells.AddFloat(c, r, DecodeRK(body.LongWord())); break;
      case kBrtCellError: case kBrtFmlaError: cells.AddError(c, r, ErrorCodeToCellError(body.Byte())); break;
      case kBrtCellBool: case kBrtFmlaBool: cells.AddBoolean(c, r, body.Byte() == 1); break;
      case kBrtCellReal: case kBrtFmlaNum: cells.AddFloat(c, r, body.Double()); break;
      default: {
        if (id == kBrtCellRString) body.Skip(1);  // its flags
        const uint64_t count = body.LongWord();
        if (count * 2 > body.Remaining()) ClipBadBIFF12("a text longer than its record");
        const std::span<const uint8_t> chars = body.Take(static_cast<size_t>(count * 2));
        std::u16string text(static_cast<size_t>(count), u'\0');
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(LoadLE16(&chars[2 * i]));
        cells.AddString(c, r, text);
        break;
      }
    }
  }
  cells.Commit();
  if (leftOut > 0)
    FManager->Errors()->Warning(u"Paste: " + Utf8ToUtf16(std::to_string(leftOut)) +
                                    u" cells of shared strings were not pasted (the clipboard has no "
                                    u"string table)",
                                kWarnClipboardCellsLeftOut);
}

void TXLSBIFF12Clipboard::ReadPackage(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow,
                                      TStream& APackage) {
  TOPC_XLSX package;
  std::unique_ptr<TStream> part;
  try {
    package.OpenRead(APackage);
    TOPCItem* sheet = nullptr;
    for (int32_t i = 0; i < package.Workbook()->Count() && !sheet; ++i) {
      TOPCItem* item = package.Workbook()->Items(i);
      if (item && item->Type_() == kOPCRelWorksheet) sheet = item;
    }
    if (!sheet) throw EXLSException("the package has no sheet");
    part = package.ItemOpenStream(sheet);
  } catch (const EXLSException& e) {
    try {
      package.Close();
    } catch (...) {
      // The read's fault is the one reported, not a fault of closing after it.
    }
    throw EXLSException(u"Paste: the BIFF12 clipboard package can not be read (" + e.Message() +
                        u"); nothing was pasted");
  }
  package.Close();
  TXLSBIFF12Clipboard reader(AManager, ASheet, ACol, ARow);
  reader.Read(*part);
}

// ---- The clipboard ---------------------------------------------------------------------------------

TClipboardKind TXLSClipboard::PasteFromClipboard(int32_t ASheet, int32_t ACol, int32_t ARow) {
  FWinCF = -1;
  if (!FSource) return TClipboardKind::Other;
  for (int32_t i = 0; i < FSource->FormatCount(); ++i) {
    FWinCF = i;
    const TClipboardKind kind = FSource->FormatKind(i);
    switch (kind) {
      case TClipboardKind::Text: {
        const std::u16string text = ClipboardBytesToText(
            FSource->Data(i), ClipboardTextEncodingOf(FSource->FormatName(i), FSource->FormatCode(i)));
        TXLSTextClipboard reader(FManager, ASheet, ACol, ARow);
        reader.Read(TXLSTextClipboard::SplitLines(text));
        return kind;
      }
      case TClipboardKind::BIFF8: {
        const std::string bytes = FSource->Data(i);
        TPointerMemoryStream stream(bytes);
        TXLSBIFF8Clipboard reader(FManager, ASheet, ACol, ARow);
        reader.Read(stream);
        return kind;
      }
      case TClipboardKind::BIFF12: {
        const std::string bytes = FSource->Data(i);
        TPointerMemoryStream stream(bytes);
        TXLSBIFF12Clipboard::ReadPackage(FManager, ASheet, ACol, ARow, stream);
        return kind;
      }
      default: break;
    }
  }
  return TClipboardKind::Other;
}

}  // namespace xls
