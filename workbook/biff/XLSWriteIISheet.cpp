// The worksheets of TXLSWriteII: the walk over a sheet's records, its
// default records made from the model, and its used range.
#include "workbook/biff/XLSWriteII.h"

#include <algorithm>

#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/ModelRulesToBIFF.h"
#include "workbook/biff/PageSetupRecords.h"
#include "workbook/biff/RowColumnRecords.h"
#include "workbook/biff/SheetViewRecords.h"
#include "workbook/biff/XLSWriteIIShared.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

using namespace biffwrite;

void TXLSWriteII::WriteChartSheet(TSheetChart& AChart, TBIFFRecordBuffer& AOut) {
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  AChart.SaveToStream(stream, TBIFFFontNumbers(*FXLS));
  const std::string_view bytes = stream.Memory();
  AOut.PutBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void TXLSWriteII::WriteSheet(int32_t AIndex, TBIFFRecordBuffer& AOut) {
  TSheetContext ctx;
  ctx.Index = AIndex;
  ctx.Sheet = &FXLS->Sheets().GetSheet(AIndex);
  ctx.Ws = FManager->Worksheets().Items(AIndex);
  ctx.Owner = ctx.Sheet->ID();
  std::vector<std::unique_ptr<TRecordData>> owned;
  const std::vector<TRecRef> recs = SheetRecords(*ctx.Sheet, owned);
  ctx.Recs = &recs;
  bool inView = false;
  for (const TRecRef& r : recs) {
    if (r.Default || InCustomView(r.Rec->RecId, inView)) continue;
    ctx.HasScl |= r.Rec->RecId == kRecSCL;
    ctx.HasScenProtect |= r.Rec->RecId == kRecSCENPROTECT;
    ctx.HasObjProtect |= r.Rec->RecId == kRecOBJPROTECT;
  }
  ctx.DrawingAnew = FXLS->Version() == xvExcel97 && SheetDrawingToWrite(*FXLS, *ctx.Sheet, FGroupAnew, ctx.DrawingBytes);
  const std::vector<TStep> steps = SheetSteps(recs, ctx.Owner, ctx.DrawingAnew);
  for (const TStep& step : steps)
    if (step.Kind == skSheetPassword) ctx.HasPassword = true;
  for (const TStep& step : steps) WriteSheetStep(ctx, step, AOut);
  if (ctx.DimensionsAt == std::string::npos) return;
  // The stored range, widened to hold every cell written.
  uint32_t d[4] = {ctx.Dim[0], ctx.Dim[1], ctx.Dim[2], ctx.Dim[3]};
  const TRecordData* rec = ctx.DimensionsRec;
  TRecDIMENSIONS8 stored;
  bool keepStored = false;
  if (rec && rec->Data.size() >= TRecDIMENSIONS8::kSize) {
    TBIFFByteReader R(rec->Data);
    stored.Read(R);
    const uint32_t s[4] = {static_cast<uint32_t>(stored.FirstRow), static_cast<uint32_t>(stored.LastRow),
                           stored.FirstCol, stored.LastCol};
    const bool storedEmpty = s[1] <= s[0] || s[3] <= s[2];
    const bool cellsEmpty = d[1] <= d[0] || d[3] <= d[2];
    if (!storedEmpty && s[1] <= 65536 && s[3] <= 256) {
      if (cellsEmpty) {
        std::copy(s, s + 4, d);
      } else {
        d[0] = std::min(d[0], s[0]);
        d[1] = std::max(d[1], s[1]);
        d[2] = std::min(d[2], s[2]);
        d[3] = std::max(d[3], s[3]);
      }
    }
    // The stored record stays as it was, reserved word included, while
    // it holds the same range.
    keepStored = std::equal(d, d + 4, s) && rec->Data.size() == TRecDIMENSIONS8::kSize;
  }
  const TRecDIMENSIONS8 dim = keepStored ? stored
                                         : TRecDIMENSIONS8{static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]),
                                                           static_cast<uint16_t>(d[2]), static_cast<uint16_t>(d[3]), 0};
  TBIFFRecordBuffer body;
  dim.Put(body);
  std::memcpy(AOut.Data() + ctx.DimensionsAt + 4, body.Span().data(), TRecDIMENSIONS8::kSize);
}

void TXLSWriteII::WriteSheetStep(TSheetContext& ACtx, const TStep& AStep, TBIFFRecordBuffer& AOut) {
  const std::vector<TRecRef>& recs = *ACtx.Recs;
  const TRecordData* rec = AStep.Index >= 0 && AStep.Index < static_cast<int32_t>(recs.size())
                               ? recs[static_cast<size_t>(AStep.Index)].Rec
                               : nullptr;
  TXc12DataWorksheet& ws = *ACtx.Ws;
  const TXc12SheetProtection& protection = ws.SheetProtection();
  switch (AStep.Kind) {
    case skStored: PutStored(AOut, *rec); break;
    case skDrawing: AOut.PutBytes(ACtx.DrawingBytes.data(), ACtx.DrawingBytes.size()); break;
    case skDefault: {
      const std::optional<TBIFFRecordBuffer> made = MakeSheetDefault(ACtx, *rec);
      if (made)
        EmitDefault(AOut, ACtx.Owner, *rec, *made);
      else if (!NotInFile(ACtx.Owner, *rec))
        PutStored(AOut, *rec);
      break;
    }
    case skDimensions: {
      // Filled in once the cells are written.
      ACtx.DimensionsAt = AOut.Size();
      ACtx.DimensionsRec = rec;
      const size_t at = AOut.Begin(kRecDIMENSIONS);
      AOut.PutZeros(14);
      AOut.End(at);
      break;
    }
    case skProtect:
      if (!protection.Sheet()) {
        // An unprotected sheet whose file said so keeps its record.
        if (FUseOriginals && rec && FOriginals.ReadPlace(ACtx.Owner, kRecPROTECT) && rec->Data.size() >= 2 &&
            rec->Data[0] == 0 && rec->Data[1] == 0)
          PutStored(AOut, *rec);
        break;
      }
      EmitDefault(AOut, ACtx.Owner, *rec, MakeSheetProtect(ws));
      // A sheet protected in memory gets the rest of the protection block.
      if (!ACtx.HasScenProtect) AOut.WordRecord(kRecSCENPROTECT, protection.Scenarios() ? 1 : 0);
      if (!ACtx.HasObjProtect) AOut.WordRecord(kRecOBJPROTECT, protection.Objects() ? 1 : 0);
      if (!ACtx.HasPassword && protection.Password() != 0) AOut.WordRecord(kRecPASSWORD, protection.Password());
      break;
    case skSheetPassword:
      // The record as the file had it while the model's protection agrees.
      if (protection.Sheet() && (!rec || rec->Data.size() != 2 || Word16(*rec, 0) != protection.Password()))
        AOut.WordRecord(kRecPASSWORD, protection.Password());
      else if (rec && (protection.Sheet() || Word16(*rec, 0) == 0))
        PutStored(AOut, *rec);
      break;
    case skPageBreaks: EmitPart(AOut, ACtx.Owner, bopPageBreaks, 0, MakeSheetPart(ACtx, bopPageBreaks)); break;
    case skHeaderFooter: EmitPart(AOut, ACtx.Owner, bopHeaderFooter, 0, MakeSheetPart(ACtx, bopHeaderFooter)); break;
    case skMargins: EmitPart(AOut, ACtx.Owner, bopMargins, 0, MakeSheetPart(ACtx, bopMargins)); break;
    case skColInfo: EmitPart(AOut, ACtx.Owner, bopColInfo, 0, MakeSheetPart(ACtx, bopColInfo)); break;
    case skAutofilter: EmitPart(AOut, ACtx.Owner, bopAutofilter, 0, MakeSheetPart(ACtx, bopAutofilter)); break;
    case skCells: WriteCells(ws, ACtx.Index, AOut, ACtx.Dim); break;
    case skMSORecs: {
      const TBaseRecordStorage& kept = ACtx.Sheet->CachedMSORecs();
      for (int32_t i = 0; i < kept.Count(); ++i) PutStored(AOut, *kept.Items(i));
      break;
    }
    case skScl: {
      if (ACtx.HasScl || ws.SheetViews().Count() == 0) break;
      const int32_t zoom = ws.SheetViews().Items(0)->ZoomScale();
      if (zoom > 0 && zoom != 100 && zoom <= 400) {
        const size_t at = AOut.Begin(kRecSCL);
        TRecSCL{static_cast<uint16_t>(zoom), 100}.Put(AOut);
        AOut.End(at);
      }
      break;
    }
    case skPane: EmitPart(AOut, ACtx.Owner, bopPane, 0, MakeSheetPart(ACtx, bopPane)); break;
    case skSelection: EmitPart(AOut, ACtx.Owner, bopSelection, 0, MakeSheetPart(ACtx, bopSelection)); break;
    case skMerged: EmitPart(AOut, ACtx.Owner, bopMergedCells, 0, MakeSheetPart(ACtx, bopMergedCells)); break;
    case skCondFmt: {
      // Made once per sheet; a step may write some of its blocks only.
      if (!ACtx.CondFmt) {
        ACtx.CondFmt.emplace();
        EmitPart(*ACtx.CondFmt, ACtx.Owner, bopCondFmt, 0, MakeSheetPart(ACtx, bopCondFmt));
        // The model's own formats follow those the BIFF side keeps, which
        // stay as they were.
        ACtx.CondFmt->Append(MakeModelCondFmt(ws, *ACtx.Sheet));
        ACtx.CondFmtStarts = BlockStarts(ACtx.CondFmt->Span(), kRecCONDFMT);
      }
      const std::vector<size_t>& starts = ACtx.CondFmtStarts;
      const size_t blocks = starts.size() - 1;
      const size_t first = std::min<size_t>(static_cast<size_t>(std::max(AStep.First, 0)), blocks);
      const size_t last = std::clamp<size_t>(static_cast<size_t>(std::max(AStep.Last, 0)), first, blocks);
      AOut.PutBytes(ACtx.CondFmt->Span().subspan(starts[first], starts[last] - starts[first]));
      break;
    }
    case skHyperlinks: EmitPart(AOut, ACtx.Owner, bopHyperlinks, 0, MakeSheetPart(ACtx, bopHyperlinks)); break;
    case skValidations: {
      TBIFFRecordBuffer kept;
      EmitPart(kept, ACtx.Owner, bopValidations, 0, MakeSheetPart(ACtx, bopValidations));
      // The model's validations go after the BIFF side's, under one DVAL.
      const std::vector<uint8_t> all = ModelRules().ValidationRecords(ws, kept.Span());
      AOut.PutBytes(all.data(), all.size());
      break;
    }
    case skFeature: EmitPart(AOut, ACtx.Owner, bopProtection, 0, MakeSheetPart(ACtx, bopProtection)); break;
    default: break;
  }
}

TModelRulesToBIFF TXLSWriteII::ModelRules() const {
  return TModelRulesToBIFF(
      FXLS->FormulaHandler(),
      [this](const TXc12Color& AColor, uint16_t AAutomatic) { return ColorIndex(AColor, AAutomatic); },
      FManager->Errors());
}

TBIFFRecordBuffer TXLSWriteII::MakeSheetProtect(const TXc12DataWorksheet& AWs) {
  return AWs.SheetProtection().Sheet() ? WordRecord(kRecPROTECT, 1) : TBIFFRecordBuffer();
}

TBIFFRecordBuffer TXLSWriteII::MakeSheetPart(TSheetContext& ACtx, TBIFFOriginalPart APart) {
  TXc12DataWorksheet& ws = *ACtx.Ws;
  switch (APart) {
    case bopPageBreaks: return MakePageBreaks(ws);
    case bopHeaderFooter: return MakeHeaderFooter(ws);
    case bopMargins: return MakeMargins(ws);
    case bopColInfo: return MakeColInfo(ws);
    case bopAutofilter: return MakeAutofilter(*ACtx.Sheet);
    case bopPane: return MakePane(ws);
    case bopSelection: return MakeSelection(ws);
    case bopMergedCells: return MakeMergedCells(ws);
    case bopCondFmt: return MakeCondFmt(*ACtx.Sheet);
    case bopHyperlinks: return MakeHyperlinks(ws);
    case bopValidations: return MakeValidations(*ACtx.Sheet);
    case bopProtection: return MakeProtectionFeature(ws, false);
    default: return {};
  }
}

std::optional<TBIFFRecordBuffer> TXLSWriteII::MakeSheetDefault(TSheetContext& ACtx, const TRecordData& AStored) {
  const TXc12CalcPr& calc = FManager->Workbook().CalcPr();
  TXc12DataWorksheet& ws = *ACtx.Ws;
  const uint16_t id = AStored.RecId;
  switch (id) {
    case kRecCALCCOUNT: return WordRecord(id, static_cast<uint16_t>(calc.IterateCount()));
    case kRecCALCMODE:
      return WordRecord(id, calc.CalcMode() == cmManual ? 0 : calc.CalcMode() == cmAutomatic ? 1 : 0xFFFF);
    case kRecREFMODE: return WordRecord(id, calc.RefMode() == x12rmA1 ? 1 : 0);
    case kRecDELTA: {
      TBIFFRecordBuffer b;
      const size_t at = b.Begin(id);
      b.PutDouble(calc.IterateDelta());
      b.End(at);
      return b;
    }
    case kRecITERATION: return WordRecord(id, calc.Iterate() ? 1 : 0);
    case kRecSAVERECALC: return WordRecord(id, calc.CalcOnSave() ? 1 : 0);
    case kRecPRINTHEADERS: return WordRecord(id, ws.PrintOptions().Headings() ? 1 : 0);
    case kRecPRINTGRIDLINES: return WordRecord(id, ws.PrintOptions().GridLines() ? 1 : 0);
    case kRecGRIDSET: return WordRecord(id, ws.PrintOptions().GridLinesSet() ? 1 : 0);
    case kRecHCENTER: return WordRecord(id, ws.PrintOptions().HorizontalCentered() ? 1 : 0);
    case kRecVCENTER: return WordRecord(id, ws.PrintOptions().VerticalCentered() ? 1 : 0);
    case kRecDEFCOLWIDTH:
      if (ws.SheetFormatPr().DefaultColWidth() <= 0) return std::nullopt;
      return WordRecord(id, Clamp16(ws.SheetFormatPr().DefaultColWidth()));
    case kRecGUTS: {
      // Outline levels of rows and columns; the gutter sizes stay.
      int32_t rowLevel = 0, colLevel = 0;
      TXLSCellMMU& cells = ws.Cells();
      cells.BeginIterateRow(-1);
      while (cells.IterateNextRow() && cells.IterCellRow() <= 65535)
        rowLevel = std::max<int32_t>(rowLevel, cells.IterRow()->OutlineLevel());
      for (int32_t i = 0; i < ws.Columns().Count(); ++i)
        colLevel = std::max(colLevel, ws.Columns().Items(i)->OutlineLevel());
      rowLevel = std::min(rowLevel, 7);
      colLevel = std::min(colLevel, 7);
      TPatched p(AStored, 8);
      p.Set16(4, static_cast<uint16_t>(rowLevel > 0 ? rowLevel + 1 : 0));
      p.Set16(6, static_cast<uint16_t>(colLevel > 0 ? colLevel + 1 : 0));
      return p.Record(id);
    }
    case kRecWSBOOL: {
      const TXc12SheetPr& pr = ws.SheetPr();
      TPatched p(AStored, 2);
      p.Bits16(0, 0x01E1,
               (pr.PageSetupPr().AutoPageBreaks() ? 0x0001 : 0) | (pr.OutlinePr().ApplyStyles() ? 0x0020 : 0) |
                   (pr.OutlinePr().SummaryBelow() ? 0x0040 : 0) | (pr.OutlinePr().SummaryRight() ? 0x0080 : 0) |
                   (pr.PageSetupPr().FitToPage() ? 0x0100 : 0));
      return p.Record(id);
    }
    case kRecDEFAULTROWHEIGHT: {
      const double height = ws.SheetFormatPr().DefaultRowHeight();
      if (height <= 0) return std::nullopt;
      return PatchedLayout<TRecDEFAULTROWHEIGHT>(AStored, TRecDEFAULTROWHEIGHT::kSize,
                                                 [&](TRecDEFAULTROWHEIGHT& r, size_t) { r.Height = Clamp16(height); });
    }
    case kRecSETUP: {
      const TXc12PageSetup& s = ws.PageSetup();
      uint16_t options = 0;
      if (s.PageOrder() == x12poOverThenDown) options |= 0x0001;
      if (s.Upright()) options |= 0x0002;
      if (s.BlackAndWhite()) options |= 0x0008;
      if (s.Draft()) options |= 0x0010;
      if (s.CellComments() == x12ccAsDisplayed) options |= 0x0020;
      if (s.CellComments() == x12ccAtEnd) options |= 0x0220;
      options |= static_cast<uint16_t>((s.Errors() & 3) << 10);
      return PatchedLayout<TRecSETUP>(AStored, TRecSETUP::kSize, [&](TRecSETUP& r, size_t) {
        // Bit 2 (the printer's values not valid) stays as read while those
        // values are; once the page setup gives others, they are valid.
        const bool printerValuesChanged =
            r.PaperSize != Clamp16(s.PaperSize()) || r.Scale != Clamp16(s.Scale()) ||
            r.FitWidth != Clamp16(s.FitToWidth()) || r.FitHeight != Clamp16(s.FitToHeight()) ||
            ((r.Options ^ options) & 0x0002) != 0 || r.Resolution != Clamp16(s.HorizontalDpi()) ||
            r.VertResolution != Clamp16(s.VerticalDpi()) || r.Copies != Clamp16(s.Copies());
        r.PaperSize = Clamp16(s.PaperSize());
        r.Scale = Clamp16(s.Scale());
        r.PageStart = Clamp16(s.FirstPageNumber());
        r.FitWidth = Clamp16(s.FitToWidth());
        r.FitHeight = Clamp16(s.FitToHeight());
        r.Options = static_cast<uint16_t>((r.Options & ~0x0C3B) | (options & 0x0C3B));
        if (printerValuesChanged) r.Options = static_cast<uint16_t>(r.Options & ~0x0004);
        r.Resolution = Clamp16(s.HorizontalDpi());
        r.VertResolution = Clamp16(s.VerticalDpi());
        r.HeaderMargin = ws.PageMargins().Header();
        r.FooterMargin = ws.PageMargins().Footer();
        r.Copies = Clamp16(s.Copies());
      });
    }
    case kRecWINDOW2: {
      if (ws.SheetViews().Count() == 0) return std::nullopt;
      const TXc12SheetView& v = *ws.SheetViews().Items(0);
      const bool frozen = v.Pane().State() != x12psSplit;
      uint16_t options = (v.ShowFormulas() ? 0x0001 : 0) | (v.ShowGridLines() ? 0x0002 : 0) |
                         (v.ShowRowColHeaders() ? 0x0004 : 0) | (frozen ? 0x0008 : 0) | (v.ShowZeros() ? 0x0010 : 0) |
                         (v.DefaultGridColor() ? 0x0020 : 0) | (v.RightToLeft() ? 0x0040 : 0) |
                         (v.ShowOutlineSymbols() ? 0x0080 : 0) | (v.TabSelected() ? 0x0200 : 0) |
                         (v.View() == x12svtPageBreakPreview ? 0x0800 : 0);
      const size_t minSize = AStored.Data.size() >= TRecWINDOW2_8::kSize ? TRecWINDOW2_8::kSize : TRecWINDOW2_8::kSize5;
      return PatchedLayout<TRecWINDOW2_8>(AStored, minSize, [&](TRecWINDOW2_8& w, size_t ALength) {
        // Frozen without split unless the file said otherwise.
        const uint16_t stored = w.Options;
        if (frozen) options |= (stored & 0x0008) ? (stored & 0x0100) : 0x0100;
        w.Options = static_cast<uint16_t>((stored & ~0x0BFF) | (options & 0x0BFF));
        const TXLSCellArea& topLeft = v.TopLeftCell();
        w.TopRow = topLeft.Row1 >= 0 ? Clamp16(topLeft.Row1) : 0;
        w.LeftCol = topLeft.Col1 >= 0 ? Clamp16(topLeft.Col1) : 0;
        if (ALength >= TRecWINDOW2_8::kSize) {
          // The palette index is the low word; the high word stays.
          w.HeaderColorIndex = static_cast<int32_t>((static_cast<uint32_t>(w.HeaderColorIndex) & 0xFFFF0000u) |
                                                    static_cast<uint16_t>(v.ColorId()));
          w.ZoomPreview = Clamp16(v.ZoomScalePageLayoutView());
          w.Zoom = Clamp16(v.ZoomScaleNormal());
        }
      });
    }
    default: return std::nullopt;
  }
}

}  // namespace xls
