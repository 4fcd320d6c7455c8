// The sheet settings TXLSReadII reads: page setup, margins, header and
// footer, page breaks, the window, panes, selections, protection options,
// merged cells, hyperlinks and the records other objects of the sheet read
// (conditional formats, validations, autofilter).
#include "workbook/biff/XLSReadII.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/PageSetupRecords.h"
#include "workbook/biff/RowColumnRecords.h"
#include "workbook/biff/SheetViewRecords.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

// Class ids of the monikers of a hyperlink.
constexpr uint8_t kURLMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                     0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Counted UTF-16 text of a hyperlink: a 32-bit character count (the
// closing zero included), then the characters; the text ends at the first
// zero.
std::u16string CountedText(TBIFFByteReader& R) {
  const uint32_t count = R.LongWord();
  if (count > R.Remaining() / 2) throw EBIFFDataError("Hyperlink text longer than its record");
  std::u16string text;
  const std::span<const uint8_t> bytes = R.Take(2 * size_t{count});
  for (uint32_t i = 0; i < count; ++i) {
    const char16_t c = static_cast<char16_t>(LoadLE16(&bytes[2 * i]));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

// ---- Sheet settings ---------------------------------------------------------------------------

void TXLSReadII::DoSheetValue(uint16_t AId) {
  const std::span<const uint8_t> body = Body();
  const uint16_t word = body.size() >= 2 ? LoadLE16(&body[0]) : 0;
  if (FCurrXc12Sheet && FInSheet) {
    TXc12DataWorksheet& ws = *FCurrXc12Sheet;
    switch (AId) {
      case kRecDEFAULTROWHEIGHT:
        if (FBIFF >= 5 && body.size() >= TRecDEFAULTROWHEIGHT::kSize) {
          TBIFFByteReader R(body);
          TRecDEFAULTROWHEIGHT rec;
          rec.Read(R);
          ws.SheetFormatPr().SetDefaultRowHeight(rec.Height);
        }
        break;
      case kRecDEFCOLWIDTH:
        if (FBIFF >= 5) ws.SheetFormatPr().SetDefaultColWidth(word);
        break;
      case kRecWSBOOL: {
        const uint8_t b0 = word & 0xFF, b1 = word >> 8;
        ws.SheetPr().PageSetupPr().SetAutoPageBreaks(b0 & 0x01);
        ws.SheetPr().PageSetupPr().SetFitToPage(b1 & 0x01);
        ws.SheetPr().OutlinePr().SetApplyStyles((b0 & 0x20) != 0);
        ws.SheetPr().OutlinePr().SetSummaryBelow((b0 & 0x40) != 0);
        ws.SheetPr().OutlinePr().SetSummaryRight((b0 & 0x80) != 0);
        break;
      }
      case kRecPRINTHEADERS: ws.PrintOptions().SetHeadings(word == 1); break;
      case kRecPRINTGRIDLINES: ws.PrintOptions().SetGridLines(word == 1); break;
      case kRecGRIDSET: ws.PrintOptions().SetGridLinesSet(word == 1); break;
      case kRecHCENTER: ws.PrintOptions().SetHorizontalCentered(word == 1); break;
      case kRecVCENTER: ws.PrintOptions().SetVerticalCentered(word == 1); break;
      default: break;
    }
  }
  MergeDefault(AId, body);
}

void TXLSReadII::DoSETUP() {
  MergeDefault(kRecSETUP, Body());
  if (!FCurrXc12Sheet || !FInSheet) return;
  TBIFFByteReader R(Body());
  TRecSETUP rec;
  rec.Read(R);
  TXc12PageSetup& setup = FCurrXc12Sheet->PageSetup();
  if (rec.Has(TRecSETUP::fPaperSize)) setup.SetPaperSize(rec.PaperSize);
  if (rec.Has(TRecSETUP::fScale)) setup.SetScale(rec.Scale);
  if (rec.Has(TRecSETUP::fPageStart)) setup.SetFirstPageNumber(rec.PageStart);
  if (rec.Has(TRecSETUP::fFitWidth)) setup.SetFitToWidth(rec.FitWidth);
  if (rec.Has(TRecSETUP::fFitHeight)) setup.SetFitToHeight(rec.FitHeight);
  const uint16_t options = rec.Options;
  if (rec.Has(TRecSETUP::fResolution)) setup.SetHorizontalDpi(rec.Resolution);
  if (rec.Has(TRecSETUP::fVertResolution)) setup.SetVerticalDpi(rec.VertResolution);
  if (rec.Has(TRecSETUP::fMargins)) {
    FCurrXc12Sheet->PageMargins().SetHeader(rec.HeaderMargin);
    FCurrXc12Sheet->PageMargins().SetFooter(rec.FooterMargin);
  }
  if (rec.Has(TRecSETUP::fCopies)) setup.SetCopies(rec.Copies);
  setup.SetPageOrder(options & 0x0001 ? x12poOverThenDown : x12poDownThenOver);
  setup.SetOrientation(options & 0x0002 ? x12oPortrait : x12oLandscape);
  setup.SetBlackAndWhite((options & 0x0008) != 0);
  setup.SetDraft((options & 0x0010) != 0);
  setup.SetCellComments(!(options & 0x0020) ? x12ccNone : options & 0x0200 ? x12ccAtEnd : x12ccAsDisplayed);
  setup.SetErrors(static_cast<TXc12PrintError>((options >> 10) & 3));
  // Bit 2 says the printer's values are not valid; they are kept as read
  // all the same (the flag stays in the stored record), so that a read and
  // a save give back the paper size and options the file had.
}

void TXLSReadII::DoMargin() {
  Placeholder(kRecINT_MARGINS);
  if (!FCurrXc12Sheet || !FInSheet) return;
  TBIFFByteReader R(Body());
  TRecMARGIN rec;
  rec.Read(R);
  const double margin = rec.Value;
  TXc12PageMargins& margins = FCurrXc12Sheet->PageMargins();
  switch (Header.RecID) {
    case kRecLEFTMARGIN: margins.SetLeft(margin); break;
    case kRecRIGHTMARGIN: margins.SetRight(margin); break;
    case kRecTOPMARGIN: margins.SetTop(margin); break;
    default: margins.SetBottom(margin); break;
  }
}

void TXLSReadII::DoHEADERFOOTER() {
  Placeholder(kRecINT_HEADER);
  if (!FCurrXc12Sheet || !FInSheet || Header.Length == 0) return;
  TBIFFByteReader R(Body());
  const std::u16string text = ReadString(R, FBIFF >= 8 ? 2 : 1);
  // The one header and footer of the format are those of every page: the
  // odd pages' ones when the other formats tell pages apart.
  if (Header.RecID == kRecHEADER)
    FCurrXc12Sheet->HeaderFooter().SetOddHeader(text);
  else
    FCurrXc12Sheet->HeaderFooter().SetOddFooter(text);
}

void TXLSReadII::DoPageBreaks() {
  Placeholder(kRecINT_PAGEBREAKES);
  if (!FCurrXc12Sheet || !FInSheet) return;
  TBIFFByteReader R(Body());
  TXc12PageBreaks& breaks = Header.RecID == kRecHORIZONTALPAGEBREAKS ? FCurrXc12Sheet->RowBreaks() : FCurrXc12Sheet->ColBreaks();
  const uint16_t count = R.Word();
  for (uint32_t i = 0; i < count; ++i) {
    TXc12Break* item = breaks.Add();
    item->SetId(R.Word());
    if (FBIFF >= 8) {
      item->SetMin(R.Word());
      item->SetMax(R.Word());
    } else {
      item->SetMin(0);
      item->SetMax(0xFFFF);
    }
  }
}

// ---- Views ------------------------------------------------------------------------------------

void TXLSReadII::DoWINDOW2() {
  if (!FCurrXc12Sheet || !FInSheet) {
    InsertRecord = FCurrAction == braDefault;
    return;
  }
  if (FWindow2Read) {
    // The sheet's view in another workbook window: this record and the
    // PANE and SELECTION records after it are kept as they are.
    FLaterWindow = true;
    InsertRecord = true;
    return;
  }
  FWindow2Read = true;
  // A BIFF5 WINDOW2 is 10 bytes; it replaces the BIFF8 template as it is.
  const std::span<const uint8_t> body = Body();
  MergeDefault(kRecWINDOW2, body);
  TBIFFByteReader R(body);
  TRecWINDOW2_8 window;
  window.Read(R);
  const uint16_t options = window.Options;
  const uint32_t color = static_cast<uint32_t>(window.HeaderColorIndex);
  TXc12SheetViews& views = FCurrXc12Sheet->SheetViews();
  TXc12SheetView* view = views.Count() > 0 ? views.Items(0) : views.Add();
  view->SetTopLeftCell(CellAreaOfCell(window.LeftCol, window.TopRow));
  view->SetColorId(static_cast<int32_t>(FBIFF >= 8 ? color & 0xFFFF : color));
  view->SetZoomScaleNormal(window.Zoom);
  view->SetZoomScalePageLayoutView(window.ZoomPreview);
  view->SetShowFormulas(options & 0x0001);
  view->SetShowGridLines((options & 0x0002) != 0);
  view->SetShowRowColHeaders((options & 0x0004) != 0);
  view->SetShowZeros((options & 0x0010) != 0);
  view->SetDefaultGridColor((options & 0x0020) != 0);
  view->SetRightToLeft((options & 0x0040) != 0);
  view->SetShowOutlineSymbols((options & 0x0080) != 0);
  view->SetTabSelected((options & 0x0200) != 0);
  if (options & 0x0008) view->Pane().SetState(x12psFrozen);
  if (options & 0x0800) view->SetView(x12svtPageBreakPreview);
}

void TXLSReadII::DoPANE() {
  if (!FCurrXc12Sheet || !FInSheet || FLaterWindow) {
    InsertRecord = true;
    return;
  }
  TBIFFByteReader R(Body());
  TRecPANE rec;
  rec.Read(R);
  TXc12SheetViews& views = FCurrXc12Sheet->SheetViews();
  TXc12Pane& pane = (views.Count() > 0 ? views.Items(0) : views.Add())->Pane();
  pane.SetExcel97(true);
  pane.SetActivePane(rec.ActivePane <= 3 ? static_cast<TXc12PaneEnum>(rec.ActivePane) : x12pTopLeft);
  // Frozen panes count columns and rows, split panes give twips: both as
  // the sheet view holds them (and as the .xlsx pane has them).
  pane.SetXSplit(rec.X);
  pane.SetYSplit(rec.Y);
  pane.SetTopLeftCell(CellAreaOfCell(rec.LeftCol, rec.TopRow));
}

void TXLSReadII::DoSELECTION() {
  if (!FCurrXc12Sheet || !FInSheet || FLaterWindow) {
    InsertRecord = true;
    return;
  }
  TBIFFByteReader R(Body());
  TRecSELECTION head;
  head.Read(R);
  TXc12SheetViews& views = FCurrXc12Sheet->SheetViews();
  TXc12Selection* selection = (views.Count() > 0 ? views.Items(0) : views.Add())->Selection().Add();
  selection->SetPane(head.Pane <= 3 ? static_cast<TXc12PaneEnum>(head.Pane) : x12pTopLeft);
  selection->SetActiveCell(CellAreaOfCell(head.ActiveCol, head.ActiveRow));
  selection->SetActiveCellId(head.ActiveRef);
  for (uint32_t i = 0; i < head.Count; ++i) {
    TRecSELECTIONArea area;
    area.Read(R);
    if (i == 0)
      selection->SQRef().Items(0)->SetSize(area.Col1, area.Row1, area.Col2, area.Row2);
    else
      selection->SQRef().Add(area.Col1, area.Row1, area.Col2, area.Row2);
  }
}

void TXLSReadII::DoSHEETEXT() {
  if (!FCurrXc12Sheet || !FInSheet || Header.Length < 20) return;
  const uint32_t color = LoadLE32(&FBody[16]);
  if (TSheet* sheet = CurrSheet())
    sheet->SetTabColor(static_cast<TXc12IndexColor>(std::min<uint32_t>(FBody[16], xcAutomatic)));
  FCurrXc12Sheet->SheetPr().SetTabColor(IndexToXc12Color(FManager->Palette(), static_cast<int32_t>(color & 0x7F)));
}

void TXLSReadII::DoFEATHEADR() {
  // Only the sheet protection feature is modelled; other features stay raw.
  if (!FCurrXc12Sheet || !FInSheet || Header.Length < 21 || LoadLE16(&FBody[12]) != 2) return;
  InsertRecord = false;
  const uint8_t b0 = FBody[19], b1 = FBody[20];
  TXc12SheetProtection& p = FCurrXc12Sheet->SheetProtection();
  p.SetObjects(b0 & 0x01);
  p.SetScenarios((b0 & 0x02) != 0);
  p.SetFormatCells((b0 & 0x04) != 0);
  p.SetFormatColumns((b0 & 0x08) != 0);
  p.SetFormatRows((b0 & 0x10) != 0);
  p.SetInsertColumns((b0 & 0x20) != 0);
  p.SetInsertRows((b0 & 0x40) != 0);
  p.SetInsertHyperlinks((b0 & 0x80) != 0);
  p.SetDeleteColumns(b1 & 0x01);
  p.SetDeleteRows((b1 & 0x02) != 0);
  p.SetSelectLockedCells((b1 & 0x04) != 0);
  p.SetSort((b1 & 0x08) != 0);
  p.SetAutoFilter((b1 & 0x10) != 0);
  p.SetPivotTables((b1 & 0x20) != 0);
  p.SetSelectUnlockedCells((b1 & 0x40) != 0);
}

void TXLSReadII::DoMERGEDCELLS() {
  if (!FCurrXc12Sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  Placeholder(kRecINT_SUFFIXDATA);
  TBIFFByteReader R(Body());
  const uint16_t count = R.Word();
  TXc12MergedCells& merged = FCurrXc12Sheet->MergedCells();
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t r1 = R.Word(), r2 = R.Word(), c1 = R.Word(), c2 = R.Word();
    const uint64_t key = (uint64_t{static_cast<uint16_t>(r1)} << 48) | (uint64_t{static_cast<uint16_t>(r2)} << 32) |
                         (uint64_t{static_cast<uint16_t>(c1)} << 16) | static_cast<uint16_t>(c2);
    if (FMergedSeen.insert(key).second) merged.Add(MakeCellArea(c1, r1, c2, r2));
  }
}

void TXLSReadII::DoHLINK() {
  if (!FCurrXc12Sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  TBIFFByteReader R(Body());
  const int32_t r1 = R.Word(), r2 = R.Word(), c1 = R.Word(), c2 = R.Word();
  R.Skip(20);  // class id and stream version
  uint32_t options = R.LongWord();
  TXc12Hyperlink* link = FCurrXc12Sheet->Hyperlinks().Add();
  link->SetRef(MakeCellArea(c1, r1, c2, r2));
  TXLSHyperlinkType type = xhltUnknown;
  if ((options & 0x160) == 0 && (options & 3) == 3)
    type = xhltURL;
  else if ((options & 0x160) == 0 && (options & 1))
    type = xhltFile;
  else if ((options & 0x60) == 0 && (options & 0x103) == 0x103)
    type = xhltUNC;
  else if (options & 0x08)
    type = xhltWorkbook;
  link->SetHyperlinkType(type);
  link->SetHyperlinkEnc(type);
  // The tooltip, when one follows.
  auto tooltip = [&] {
    if (NextRecId() != kRecHLINKTOOLTIP) return;
    TBIFFHeader h;
    std::vector<uint8_t> body;
    ReadNextRecord(h, body);
    std::u16string text;
    for (size_t i = 10; i + 1 < body.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(LoadLE16(&body[i]));
      if (c == 0) break;
      text.push_back(c);
    }
    link->SetTooltip(text);
  };
  if (type == xhltUnknown) {
    tooltip();
    return;
  }
  if (R.Remaining() >= 16) {
    const std::span<const uint8_t> id = R.Rest().subspan(0, 16);
    if (std::equal(id.begin(), id.end(), kURLMoniker) || std::equal(id.begin(), id.end(), kFileMoniker))
      options &= ~uint32_t{0x94};
  }
  if (options & 0x10) link->SetDisplay(CountedText(R));
  if (options & 0x80) link->SetTargetFrame(CountedText(R));
  if (type == xhltURL || type == xhltFile) {
    const std::span<const uint8_t> id = R.Take(16);
    if (std::equal(id.begin(), id.end(), kURLMoniker)) {
      link->SetHyperlinkEnc(xhltURL);
      const uint32_t bytes = R.LongWord();
      const std::span<const uint8_t> data = R.Take(bytes);
      std::u16string address;
      for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(LoadLE16(&data[i]));
        if (c == 0) break;
        address.push_back(c);
      }
      link->SetRawAddress(address);
    } else if (std::equal(id.begin(), id.end(), kFileMoniker)) {
      link->SetHyperlinkEnc(xhltFile);
      const uint16_t upLevels = R.Word();
      const uint32_t pathLength = R.LongWord();
      std::span<const uint8_t> path = R.Take(pathLength);
      if (!path.empty() && path.back() == 0) path = path.first(path.size() - 1);
      R.Skip(24);
      const uint32_t size = R.LongWord();
      std::u16string address;
      if (size > 0) {
        TBIFFByteReader U(R.Take(size));
        const uint32_t bytes = U.LongWord();
        U.Skip(2);
        const std::span<const uint8_t> data = U.Take(bytes);
        for (size_t i = 0; i + 1 < data.size(); i += 2) address.push_back(static_cast<char16_t>(LoadLE16(&data[i])));
      } else {
        address = path.empty() ? std::u16string() : Text8(path);
      }
      std::u16string prefix;
      for (uint32_t i = 0; i < upLevels && i < 0x1000; ++i) prefix += u"..\\";
      link->SetRawAddress(prefix + address);
    } else {
      // A moniker of another kind: nothing more can be read.
      tooltip();
      return;
    }
  } else if (type == xhltUNC) {
    link->SetRawAddress(CountedText(R));
  }
  if (options & 0x08) {
    const std::u16string location = CountedText(R);
    link->SetLocation(location);
    link->SetScreenTip(location);
    if (type == xhltWorkbook) link->SetRawAddress(location);
  }
  tooltip();
}

// ---- Objects other parts read -----------------------------------------------------------------

void TXLSReadII::ReadGroupOrKeepRaw(std::u16string_view AWhat, const std::function<void()>& ARead) {
  const int64_t after = FXLSStream->Pos();
  try {
    ARead();
  } catch (const EXLSException& e) {
    // Some writers leave a group short: LibreOffice saves a colour scale or
    // a data bar as a CONDFMT without its CF records. The groups' readers
    // add nothing to the model when they fail, so the group goes back as it
    // came: the current record is kept raw, and the records after it are
    // read again from the stream, each kept raw as a record of its own.
    FXLSStream->Seek(after, 0);
    FXLS->Originals().ForgetRead(FCurrSheet, Header.RecID);
    InsertRecord = true;
    const TSheet* sheet = CurrSheet();
    FManager->Errors()->Warning(u"Sheet \"" + (sheet ? sheet->Name() : std::u16string()) + u"\": the records of " +
                                    std::u16string(AWhat) + u" cannot be read; they are kept as they are (" +
                                    e.Message() + u")",
                                kWarnGroupKeptRaw);
  }
}

void TXLSReadII::DoCONDFMT() {
  TSheet* sheet = CurrSheet();
  if (!sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  std::vector<uint8_t> body(FBody, FBody + Header.Length);
  ReadGroupOrKeepRaw(u"a conditional format",
                     [&] { sheet->ConditionalFormats().LoadFromStream(*FXLSStream, body); });
}

void TXLSReadII::DoDVAL() {
  TSheet* sheet = CurrSheet();
  if (!sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  std::vector<uint8_t> body(FBody, FBody + Header.Length);
  ReadGroupOrKeepRaw(u"the data validations", [&] { sheet->Validations().LoadFromStream(*FXLSStream, body); });
}

void TXLSReadII::DoAutofilter() {
  TSheet* sheet = CurrSheet();
  if (!sheet || !FInSheet) {
    InsertRecord = true;
    return;
  }
  std::vector<uint8_t> body(FBody, FBody + Header.Length);
  sheet->Autofilters().LoadFromStream(*FXLSStream, Header.RecID, body);
}

void TXLSReadII::DoOBJ() {
  // Kept raw; an embedded chart's OBJ (object type 5) right after its
  // MSODRAWING takes the chart's substream along, raw, up to its EOF.
  if (FPrevRecId != kRecMSODRAWING || Header.Length < 6 || LoadLE16(&FBody[4]) != 5 ||
      !IsBOFId(NextRecId()))
    return;
  KeepRaw();
  InsertRecord = false;
  KeepSubstreamRaw(*CurrRecs, false);
}

}  // namespace xls
