#include "workbook/api/richtext/XLSDocConverter.h"

#include <algorithm>
#include <cmath>

#include "platform/CaseMap.h"
#include "platform/DateText.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSWorksheet.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/Xc12Color.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleLists.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocProps.h"

namespace xls {

namespace {

constexpr char16_t kDocConvCRLF[] = u"\r\n";
// Widest column a table cell may ask for, in points (the column list
// itself stops at 255 characters).
constexpr double kDocConvMaxColumnPt = 2000;

bool DocConvHasTime(std::u16string_view AText, const TFormatSettings& ASettings) {
  return AText.find(ASettings.TimeSeparator) != std::u16string_view::npos;
}

}  // namespace

// ---- Fonts and character properties ------------------------------------------------------------

void TXLSDocConverter::FontToCHP(const TXc12Manager& AManager, const TXc12Font& AFont, TRTDocCHP& ACHP) {
  ACHP.SetFontName(AFont.Name());
  ACHP.SetSize(AFont.Size());
  ACHP.SetBold(AFont.Style().Contains(xfsBold));
  ACHP.SetItalic(AFont.Style().Contains(xfsItalic));
  TXc12Palette& palette = const_cast<TXc12Manager&>(AManager).Palette();
  ACHP.SetColor(Xc12ColorToRGB(palette, AFont.Color(), 0) & 0xFFFFFF);
  switch (AFont.Underline()) {
    case xulNone: break;
    case xulDouble:
    case xulDoubleAccount: ACHP.SetUnderline(axcuDouble); break;
    default: ACHP.SetUnderline(axcuSingle); break;
  }
}

void TXLSDocConverter::CHPToFont(const TRTDocCHP& ACHP, TXc12Font& AFont) {
  AFont.Clear();
  AFont.SetName(ACHP.FontName());
  const double size = ACHP.Size();
  AFont.SetSize(std::isfinite(size) ? size : 10);
  TXc12FontStyles style;
  if (ACHP.Bold()) style.Include(xfsBold);
  if (ACHP.Italic()) style.Include(xfsItalic);
  AFont.SetStyle(style);
  const TRTDocChpUnderline underline = ACHP.Underline();
  AFont.SetUnderline(underline == axcuNone ? xulNone : underline == axcuDouble ? xulDouble : xulSingle);
  AFont.SetColor(RGBToXc12Color(ACHP.Color() & 0xFFFFFF));
}

TXc12Font* TXLSDocConverter::FindOrAddFont(const TRTDocCHP& ACHP) {
  TXc12Font font;
  CHPToFont(ACHP, font);
  TXc12Font* result = FindOrAddPart(FManager->StyleSheet().Fonts(), font);
  result->IncRefCount();
  return result;
}

// ---- The converter -----------------------------------------------------------------------------

TXLSDocConverter::TXLSDocConverter(TXc12Manager* AManager, TRTDocLogDocEditor* ADoc, TXLSRows* ARows,
                                   TXLSColumns* ACols, TXLSWorksheet* ASheet)
    : FManager(AManager),
      FSheetObj(ASheet),
      FSheet(ASheet != nullptr ? ASheet->Xc12Sheet() : nullptr),
      FCols(ACols),
      FRows(ARows),
      FDoc(ADoc),
      FCmdFormat(std::make_unique<TXLSCmdFormat>(AManager)) {
  FCmdFormat->SetSetRowHeight(true);
}

TXLSDocConverter::~TXLSDocConverter() = default;

void TXLSDocConverter::ToDoc(const std::u16string& AText, const TXc12FontRun* ARuns, int32_t ACount) {
  if (ARuns == nullptr || ACount < 0) ACount = 0;
  TRTDocLogPara* para = FDoc->Paras()->AppendPara();
  const int32_t length = static_cast<int32_t>(AText.size());
  auto at = [&](int32_t AIndex) { return std::clamp(ARuns[AIndex].Index, 0, length); };
  int32_t start = ACount > 0 ? at(0) : length;
  if (start > 0) para->Runs()->Add(AText.substr(0, static_cast<size_t>(start)));
  for (int32_t i = 0; i < ACount; ++i) {
    const int32_t end = i + 1 < ACount ? std::max(at(i + 1), start) : length;
    TRTDocCharRun* run = para->Runs()->Add(AText.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    const TXc12Font* font = ARuns[i].Font != nullptr ? ARuns[i].Font : FManager->StyleSheet().Fonts().DefaultFont();
    if (font != nullptr) FontToCHP(*FManager, *font, *run->AddCHPX());
    start = end;
  }
}

TXLSDocConverter::TPieces TXLSDocConverter::ParaPieces(const TRTDocLogPara& APara) {
  TPieces pieces;
  const TRTDocCharRuns* runs = APara.Runs();
  for (int32_t i = 0; i < runs->Count(); ++i) {
    const TRTDocCharRun* run = runs->GetItems(i);
    switch (run->Type_()) {
      case acrtTab: pieces.push_back({u"\t", run->CHPX(), true}); break;
      case acrtBreak: pieces.push_back({u"\n", run->CHPX(), true}); break;
      default:
        if (!run->Text().empty()) pieces.push_back({run->Text(), run->CHPX()});
        break;
    }
  }
  return pieces;
}

TXc12Font* TXLSDocConverter::CellFont(int32_t AStyle) const {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12XF* xf = AStyle >= 0 && AStyle < styles.XFs().Count() ? styles.XFs().Items(AStyle) : nullptr;
  TXc12Font* font = xf != nullptr ? xf->Font() : nullptr;
  return font != nullptr ? font : styles.Fonts().DefaultFont();
}

void TXLSDocConverter::PiecesFontRuns(const TPieces& APieces, int32_t AStyle, TXc12DynFontRunArray& ARuns) {
  int32_t position = 0;
  const size_t first = ARuns.size();
  for (const TPiece& piece : APieces) {
    TXc12Font* font = nullptr;
    if (piece.CHPX != nullptr) {
      font = FindOrAddFont(*piece.CHPX);
    } else if (!piece.Inherits && ARuns.size() > first) {
      // Text without properties (after \plain, or in a group that sets
      // none) is in the cell's own font, not in that of the run before it.
      font = CellFont(AStyle);
      if (font != nullptr) font->IncRefCount();
    }
    if (font != nullptr) {
      // A run in the font of the one before it adds nothing (RTF readers
      // start a new run at every tab and group).
      if (ARuns.size() > first && ARuns.back().Font == font) font->DecRefCount();
      else ARuns.push_back({position, font});
    }
    position += static_cast<int32_t>(piece.Text.size());
  }
}

void TXLSDocConverter::ToDynFontRuns(TXc12DynFontRunArray& ARuns, int32_t AStyle) {
  ARuns.clear();
  TRTDocLogParas* paras = FDoc->Paras();
  if (paras->Count() == 0) return;
  PiecesFontRuns(ParaPieces(*paras->GetPara(0)), AStyle, ARuns);
}

std::u16string TXLSDocConverter::CellText() const {
  std::u16string text;
  const TRTDocLogParas* paras = FDoc->Paras();
  for (int32_t i = 0; i < paras->Count(); ++i) {
    const TRTDocLogParaItem* item = paras->GetItems(i);
    if (item->Type_() != alptPara) {
      text += item->PlainText();
      continue;
    }
    for (const TPiece& piece : ParaPieces(*static_cast<const TRTDocLogPara*>(item))) text += piece.Text;
  }
  if (!text.empty() && text.back() == u'\r') text.pop_back();
  std::replace(text.begin(), text.end(), u'\r', u'\n');
  return text;
}

// ---- Laying a document into the sheet ----------------------------------------------------------

namespace {

// The pieces of a paragraph cut at its paragraph ends; the end that closes
// the paragraph opens no further line.
template <typename TPieces>
std::vector<TPieces> DocConvSplitLines(const TPieces& APieces) {
  std::vector<TPieces> lines(1);
  for (const auto& piece : APieces) {
    size_t from = 0;
    for (;;) {
      const size_t cr = piece.Text.find(u'\r', from);
      const size_t to = cr == std::u16string::npos ? piece.Text.size() : cr;
      if (to > from) lines.back().push_back({piece.Text.substr(from, to - from), piece.CHPX, piece.Inherits});
      if (cr == std::u16string::npos) break;
      lines.emplace_back();
      from = cr + 1;
    }
  }
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

template <typename TPieces>
std::u16string DocConvLineText(const TPieces& ALine) {
  std::u16string text;
  for (const auto& piece : ALine) text += piece.Text;
  return text;
}

}  // namespace

void TXLSDocConverter::AppendToCell(int32_t ACol, int32_t ARow, const std::u16string& AText) {
  TXLSCellMMU& cells = FSheetObj->Xc12Sheet()->Cells();
  const TXLSCellItem cell = cells.FindCell(ACol, ARow);
  // The cell's value stays in front of the new line as its text, and a
  // formatted string keeps its runs.
  TXc12DynFontRunArray runs;
  if (cell.Data != nullptr && cells.CellType(cell) == xctString) {
    const int32_t index = cells.GetStringSST(cell);
    if (index >= 0 && index < cells.SST()->TotalCount() && cells.SST()->IsFormatted(index))
      runs = TXc12DataSST::GetFontRuns(cells.SST()->Items(index));
  }
  std::u16string text = FSheetObj->AsString(ACol, ARow);
  text += kDocConvCRLF;
  for (const TXc12FontRun& run : runs)
    if (run.Font != nullptr) run.Font->IncRefCount();
  const int32_t style = cell.Data != nullptr ? cells.GetStyle(cell) : 0;
  // The new line, plain text, is in the cell's own font rather than in
  // that of the last run.
  if (TXc12Font* own = CellFont(style); !runs.empty() && own != nullptr && runs.back().Font != own) {
    own->IncRefCount();
    runs.push_back({static_cast<int32_t>(text.size()), own});
  }
  text += AText;
  StoreFormattedTextCell(*FSheetObj, ACol, ARow, style, text, std::move(runs));
  FCmdFormat->BeginEdit(FSheet, FCols);
  FCmdFormat->Alignment().SetWrapText(true);
  FCmdFormat->Apply(ACol, ARow);
}

void TXLSDocConverter::StoreTyped(int32_t ACol, int32_t ARow, int32_t AStyle, const std::u16string& AText) {
  TXLSCellMMU& cells = FSheetObj->Xc12Sheet()->Cells();
  const TFormatSettings& settings =
      FSheetObj->Owner() != nullptr ? FSheetObj->Owner()->FormatSettings() : FManager->FormatSettings();
  const std::u16string upper = AsciiUpperCase(AText);
  double value = 0;
  if (TryTextToFloat(upper, value, settings.DecimalSeparator)) {
    cells.StoreFloat(ACol, ARow, AStyle, value);
  } else if (bool date = false; TryTextToDateTime(upper, value, settings, &date)) {
    cells.StoreFloat(ACol, ARow, AStyle, value);
    const bool time = !date || value != std::floor(value) || DocConvHasTime(upper, settings);
    // A time alone of a day or more counts its hours ("25:00").
    const int32_t format = time && !date ? (value >= 1 ? 46 : 20) : date && !time ? 14 : 22;
    FCmdFormat->BeginEdit(FSheet, FCols);
    FCmdFormat->Number().SetFormat(std::u16string(BuiltInNumberFormats[static_cast<size_t>(format)]));
    FCmdFormat->Apply(ACol, ARow);
  } else if (upper == u"TRUE" || upper == u"FALSE") {
    cells.StoreBoolean(ACol, ARow, AStyle, upper == u"TRUE");
  } else {
    cells.StoreString(ACol, ARow, AStyle, AText);
  }
}

bool TXLSDocConverter::LineToCell(const TPieces& ALine, int32_t ACol, int32_t ARow) {
  TXLSCellMMU& cells = FSheetObj->Xc12Sheet()->Cells();
  const TXLSCellItem cell = cells.FindCell(ACol, ARow);
  // A cell that holds a value takes the paragraph as one more line; a blank
  // cell keeps its format and gets the paragraph as a new value would.
  if (cell.Data != nullptr && cells.CellType(cell) != xctBlank) {
    AppendToCell(ACol, ARow, DocConvLineText(ALine));
    return false;
  }
  const int32_t style = cell.Data != nullptr ? cells.GetStyle(cell) : 0;
  if (ALine.size() == 1) {
    StoreTyped(ACol, ARow, style, ALine[0].Text);
    if (const TRTDocCHP* chpx = ALine[0].CHPX) {
      TXc12Font font;
      CHPToFont(*chpx, font);
      FCmdFormat->BeginEdit(FSheet, FCols);
      FCmdFormat->Font().Assign(font);
      FCmdFormat->Apply(ACol, ARow);
    }
  } else if (ALine.size() > 1) {
    TXc12DynFontRunArray fontRuns;
    PiecesFontRuns(ALine, style, fontRuns);
    StoreFormattedTextCell(*FSheetObj, ACol, ARow, style, DocConvLineText(ALine), std::move(fontRuns));
  }
  return true;
}

void TXLSDocConverter::TableToCells(const TRTDocTable& ATable, int32_t ACol, int32_t& ARow) {
  for (int32_t r = 0; r < ATable.Count() && ARow <= TXLSCmdFormat::MaxRow; ++r) {
    TRTDocTableRow* row = ATable.GetItems(r);
    for (int32_t i = 0; i < row->Count(); ++i) {
      TRTDocTableCell* cell = row->GetCells(i);
      const int32_t col = ACol + i;
      if (col > TXLSCmdFormat::MaxCol) break;
      const double width = std::min(cell->Width(), kDocConvMaxColumnPt);
      if (FCols != nullptr && std::isfinite(width) && width > 0 && FCols->Items(col).WidthPt() < width)
        FCols->Items(col).SetWidthPt(width);
      TRTDocLogParas* paras = cell->Paras();
      bool first = true;
      for (int32_t p = 0; p < paras->Count(); ++p) {
        if (paras->GetItems(p)->Type_() != alptPara) continue;  // nested tables are left out
        for (const TPieces& line : DocConvSplitLines(ParaPieces(*paras->GetPara(p)))) {
          if (first && line.empty()) continue;  // empty lines before the cell's text
          if (first) LineToCell(line, col, ARow);
          else AppendToCell(col, ARow, DocConvLineText(line));
          first = false;
        }
      }
    }
    ++ARow;
  }
}

void TXLSDocConverter::ToWorksheet(int32_t& ACol, int32_t& ARow) {
  TRTDocLogParas* paras = FDoc->Paras();
  for (int32_t i = 0; i < paras->Count() && ARow <= TXLSCmdFormat::MaxRow; ++i) {
    if (paras->GetItems(i)->Type_() == alptTable) {
      TableToCells(*paras->GetTable(i), ACol, ARow);
      continue;
    }
    for (const TPieces& line : DocConvSplitLines(ParaPieces(*paras->GetPara(i)))) {
      if (ARow > TXLSCmdFormat::MaxRow) break;
      if (LineToCell(line, ACol, ARow)) ++ARow;
    }
  }
}

// ---- Unit routines -----------------------------------------------------------------------------

void FontRunsToDoc(TXc12Manager* AManager, TXLSWorksheet* ASheet, TXLSColumns* ACols, TRTDocLogDocEditor* ADoc,
                   int32_t ACount, const TXc12FontRun* ARuns, const std::u16string& AText, TXLSRows* ARows) {
  TXLSDocConverter converter(AManager, ADoc, ARows, ACols, ASheet);
  converter.ToDoc(AText, ARuns, ACount);
}

void DocToFontRuns(TXc12Manager* AManager, TRTDocLogDocEditor* ADoc, TXLSWorksheet* ASheet,
                   TXc12DynFontRunArray& ARuns, TXLSRows* ARows, TXLSColumns* ACols) {
  TXLSDocConverter converter(AManager, ADoc, ARows, ACols, ASheet);
  converter.ToDynFontRuns(ARuns);
}

void DocToWorksheet(TXc12Manager* AManager, TRTDocLogDocEditor* ADoc, TXLSWorksheet* ASheet, int32_t& ARow,
                    int32_t& ACol, TXLSRows* ARows, TXLSColumns* ACols) {
  TXLSDocConverter converter(AManager, ADoc, ARows, ACols, ASheet);
  converter.ToWorksheet(ACol, ARow);
}

void StoreFormattedTextCell(TXLSWorksheet& ASheet, int32_t ACol, int32_t ARow, int32_t AStyle,
                            const std::u16string& AText, TXc12DynFontRunArray ARuns) {
  // The caller's uses go whatever happens below.
  auto release = OnScopeExit([&ARuns] {
    for (const TXc12FontRun& run : ARuns)
      if (run.Font != nullptr) run.Font->DecRefCount();
  });
  TXc12DynFontRunArray runs;
  const int32_t length = static_cast<int32_t>(AText.size());
  for (const TXc12FontRun& run : ARuns) {
    if (run.Font == nullptr || run.Index < 0 || run.Index >= length) continue;
    if (!runs.empty() && runs.back().Index >= run.Index) runs.back() = run;
    else runs.push_back(run);
  }
  ASheet.RichTextCellFormatted(ACol, ARow, AStyle, AText, runs);
}

}  // namespace xls
