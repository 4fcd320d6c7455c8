// The records TXLSWriteII makes from the cell store, the style sheet and the
// shared-string table: rows and cells (with RK/MULRK/MULBLANK runs),
// formulas with their array, data-table and string records, fonts, number
// formats, cell formats, styles, the palette, SST and EXTSST.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFPalette.h"
#include "workbook/biff/BIFFValues.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/CellFormatRecords.h"
#include "workbook/biff/EncodeFormula.h"
#include "workbook/biff/ExcelFunctions.h"
#include "workbook/biff/RowColumnRecords.h"
#include "workbook/biff/XLSWriteII.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"
#include "workbook/model/BIFFTokens.h"

namespace xls {

namespace {

// The largest formula token and constant data the FORMULA record takes
// beside its fixed part.
constexpr int32_t kFormulaBufSize = kMaxRecordSize97 - 22;

// A cell record of fixed size: header, row, column, XF, then AExtra bytes.
struct TCellRecord {
  // Four header bytes, six for row, column and XF, and room for the longest tail used here, the
  // 8-byte double of a NUMBER record.
  uint8_t Bytes[4 + 6 + 8];
  // ALength counts the body without the 4-byte header. Bytes from offset 10 on are left unset, so
  // a caller whose ALength is above 6 must fill them before Write.
  TCellRecord(uint16_t AId, uint16_t ALength, int32_t ARow, int32_t ACol, uint16_t AXF) {
    Put(0, AId);
    Put(2, ALength);
    Put(4, static_cast<uint16_t>(ARow));
    Put(6, static_cast<uint16_t>(ACol));
    Put(8, AXF);
  }
  void Put(size_t AAt, uint16_t AValue) { StoreLE16(&Bytes[AAt], AValue); }
  void Put32(size_t AAt, uint32_t AValue) { StoreLE32(&Bytes[AAt], AValue); }
  // The length comes back out of the header just stored: a BLANK with length 6 writes 10 bytes, a
  // NUMBER with length 14 writes all 18.
  void Write(TBIFFRecordBuffer& AOut) const { AOut.PutBytes(Bytes, 4 + LoadLE16(&Bytes[2])); }
};

// The arguments go straight to snprintf, so their types must match the format. Text beyond 199
// characters is cut off.
std::u16string CellsMessage(const char* AFormat, auto... AArgs) {
  char text[200];
  std::snprintf(text, sizeof text, AFormat, AArgs...);
  return U16(text);
}

// A run of numbers in RK form or of blanks in adjacent columns of one row.
struct TCellRun {
  uint8_t Kind = 0;  // 0 none, 1 numbers, 2 blanks
  int32_t First = 0;
  int32_t Count = 0;
  // XF and RK run in parallel. 256 is the number of columns in a BIFF8 row, and Add flushes at
  // that count, so neither array can overrun.
  uint16_t XF[256];
  uint32_t RK[256];

  void Flush(TBIFFRecordBuffer& AOut, int32_t ARow) {
    if (Kind == 0 || Count == 0) {
      Kind = 0;
      Count = 0;
      return;
    }
    // A lone cell takes the plain record. Its length is 6 for a blank and 10 for a number, whose
    // RK value sits at offset 10 behind the header, row, column and XF.
    if (Count == 1) {
      TCellRecord r(Kind == 1 ? kRecRK : kRecBLANK, Kind == 1 ? 10 : 6, ARow, First, XF[0]);
      if (Kind == 1) r.Put32(10, RK[0]);
      r.Write(AOut);
    } else {
      const size_t at = AOut.Begin(Kind == 1 ? kRecMULRK : kRecMULBLANK);
      AOut.Put16(static_cast<uint16_t>(ARow));
      AOut.Put16(static_cast<uint16_t>(First));
      for (int32_t i = 0; i < Count; ++i) {
        AOut.Put16(XF[i]);
        if (Kind == 1) AOut.Put32(RK[i]);
      }
      // The last column closes the record, and a reader derives the number of cells from it. A run
      // with First 3 and Count 4 ends with 6.
      AOut.Put16(static_cast<uint16_t>(First + Count - 1));
      AOut.End(at);
    }
    Kind = 0;
    Count = 0;
  }
  // Adds a cell; a cell of another kind or not next to the run flushes it first.
  void Add(TBIFFRecordBuffer& AOut, int32_t ARow, uint8_t AKind, int32_t ACol, uint16_t AXF, uint32_t ARK) {
    // The run does not remember its row, so ARow must be the row of the cells already held;
    // WriteCells ensures this by flushing at the end of every row. On an empty run the flush
    // writes nothing, and the block below starts a new one.
    if (Kind != AKind || ACol != First + Count || Count == 256) Flush(AOut, ARow);
    if (Count == 0) {
      Kind = AKind;
      First = ACol;
    }
    XF[Count] = AXF;
    // Stored for blanks too, where the value is 0 and Flush leaves it out.
    RK[Count] = ARK;
    ++Count;
  }
};

// Takes the column before the row, while the message prints the row first. An unknown error has no
// code to write, so it stops the save with an exception.
uint8_t ErrorCode(TXc12CellError AError, int32_t ACol, int32_t ARow) {
  if (AError == errUnknown) throw EXLSException(CellsMessage("Invalid error value in cell %d:%d", ARow, ACol));
  return CellErrorToErrorCode(AError);
}

}  // namespace

// ---- Numbering of fonts and cell formats ---------------------------------------------------------

std::vector<int32_t> WrittenFontOrder(const TBIFF5& AXLS) {
  // For a workbook read from a BIFF8 file, model font 0 and the placeholder font are left out of
  // the written list; otherwise the model's fonts are all written in order.
  const bool fileLayout = AXLS.ReadVersion() == xvExcel97;
  const int32_t fonts = AXLS.Fonts().Count();
  std::vector<int32_t> order;
  for (int32_t m = fileLayout ? 1 : 0; m < fonts; ++m)
    if (!fileLayout || m != AXLS.PlaceholderFont()) order.push_back(m);
  // At least one FONT record must exist for the cell formats to refer to, so font 0 is written
  // when nothing else is left.
  if (order.empty()) order.push_back(0);
  return order;
}

// Builds the tables that turn model font and cell format indexes into file numbers. It has to run
// before FileXF, FileFont and WriteFormatting, because FileXF falls back on FXFIndex[0] and the
// fonts are written from FFontOrder.
void TXLSWriteII::MakeStyleMaps() {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const int32_t fonts = styles.Fonts().Count();
  FFontOrder = WrittenFontOrder(*FXLS);
  // Fonts that are not written keep the 0 assigned here, so a reference to one of them ends at the
  // first font of the file.
  FFontIndex.assign(static_cast<size_t>(std::max(fonts, 1)), 0);
  for (size_t j = 0; j < FFontOrder.size(); ++j) FFontIndex[static_cast<size_t>(FFontOrder[j])] = WrittenFontNumber(j);
  const int32_t xfs = std::max(styles.XFs().Count(), 1);
  FXFIndex.assign(static_cast<size_t>(xfs), 0);
  FAppendDefaultXF = false;
  if (FFileLayout) {
    // Model format 0 is the model's own default, and the file's formats follow it. Model 1 is
    // therefore file number 0 and model 16 is 15, matching WriteFormatting, which writes them from
    // 1 upwards.
    for (int32_t k = 1; k < xfs; ++k) FXFIndex[static_cast<size_t>(k)] = static_cast<uint16_t>(std::min(k - 1, 0xFFFF));
    // The default cell format of the format is the 16th; a file with
    // fewer gets the model's default after its own.
    FAppendDefaultXF = xfs - 1 < 16;
    // With xfs 10 the file has nine formats, numbered 0 to 8, and the appended default becomes
    // number 9. With xfs 21 nothing is appended and model format 0 maps to the existing number 15.
    FXFIndex[0] = static_cast<uint16_t>(FAppendDefaultXF ? xfs - 1 : 15);
  } else {
    // MakeStyleXF puts 15 style formats in front, so model format 0 becomes 15 and model format 3
    // becomes 18.
    for (int32_t k = 0; k < xfs; ++k) FXFIndex[static_cast<size_t>(k)] = static_cast<uint16_t>(std::min(15 + k, 0xFFFF));
  }
}

// An index outside the table gets the number of the default format, so a cell with a stale style
// index still refers to a format.
uint16_t TXLSWriteII::FileXF(int32_t AModelXF) const {
  return AModelXF >= 0 && AModelXF < static_cast<int32_t>(FXFIndex.size()) ? FXFIndex[static_cast<size_t>(AModelXF)]
                                                                           : FXFIndex[0];
}

uint16_t TXLSWriteII::FileFont(int32_t AModelFont) const {
  return AModelFont >= 0 && AModelFont < static_cast<int32_t>(FFontIndex.size())
             ? FFontIndex[static_cast<size_t>(AModelFont)]
             : 0;
}

// AAutomatic is the number to use where the colour is automatic or of an unhandled type. It
// differs by place: 0x7FFF for fonts, 64 for borders and the fill foreground, 65 for the fill
// background.
uint16_t TXLSWriteII::ColorIndex(const TXc12Color& AColor, uint16_t AAutomatic) const {
  switch (AColor.ColorType) {
    case exctIndexed: return AColor.Indexed >= xcAutomatic ? AAutomatic : static_cast<uint16_t>(AColor.Indexed);
    case exctRgb:
    case exctTheme: {
      const uint32_t rgb = Xc12ColorToRGB(FManager->Palette(), AColor, 0) & 0xFFFFFF;
      // Swaps red and blue, since the palette holds its entries as BGR: 0xFF8000 becomes 0x0080FF.
      // The file stores an index, so an RGB or theme colour is reduced to the nearest palette
      // entry.
      const uint32_t bgr = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
      return static_cast<uint16_t>(NearestPaletteIndex(FManager->Palette(), bgr));
    }
    default: return AAutomatic;
  }
}

// ---- Fonts, formats, cell formats, styles, palette ----------------------------------------------

TBIFFRecordBuffer TXLSWriteII::MakeFont(int32_t AModelFont) const {
  const TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  // A missing font is replaced by font 0, which must therefore exist in the style sheet.
  const TXc12Font* f = AModelFont >= 0 && AModelFont < fonts.Count() && fonts.Items(AModelFont)
                           ? fonts.Items(AModelFont)
                           : fonts.Items(0);
  const TXc12FontStyles style = f->Style();
  uint16_t options = 0;
  if (style.Contains(xfsItalic)) options |= 0x0002;
  if (style.Contains(xfsStrikeOut)) options |= 0x0008;
  if (style.Contains(xfsOutline)) options |= 0x0010;
  if (style.Contains(xfsShadow)) options |= 0x0020;
  if (style.Contains(xfsCondense)) options |= 0x0040;
  if (style.Contains(xfsExtend)) options |= 0x0080;
  // Indexed by the model's underline value: none, single, double, single accounting, double
  // accounting. Larger values are held to the last entry where the table is read.
  static constexpr uint8_t kUnderline[] = {0x00, 0x01, 0x02, 0x21, 0x22};
  // The length is written as a single byte below, so the name is cut to 255 characters.
  const std::u16string name = f->Name().substr(0, 255);
  TBIFFRecordBuffer b;
  TRecFONT head;
  // FONT stores the height in twentieths of a point: size 10.5 becomes 210. The clamp keeps the
  // value in range for the 16-bit field.
  head.Height = static_cast<uint16_t>(std::clamp(std::round(f->Size() * 20), 0.0, 32767.0));
  head.Options = options;
  head.Color = ColorIndex(f->Color(), 0x7FFF);
  head.Weight = style.Contains(xfsBold) ? 700 : 400;
  head.Escapement = static_cast<uint16_t>(f->SubSuperscript());
  head.Underline = kUnderline[std::min<size_t>(f->Underline(), 4)];
  head.Family = static_cast<uint8_t>(f->Family());
  head.Charset = static_cast<uint8_t>(f->Charset());
  const size_t at = b.Begin(kRecFONT);
  head.Put(b);
  b.Put8(static_cast<uint8_t>(name.size()));
  b.PutOptionChars(name);
  b.End(at);
  return b;
}

// Returns an empty buffer when there is no format at AIndex.
TBIFFRecordBuffer TXLSWriteII::MakeFormat(int32_t AIndex) const {
  const TXc12NumberFormats& formats = FManager->StyleSheet().NumFmts();
  TBIFFRecordBuffer b;
  const TXc12NumberFormat* format = AIndex >= 0 && AIndex < formats.Count() ? formats.Items(AIndex) : nullptr;
  if (!format) return b;
  const std::u16string code = format->Value().substr(0, 0xFFFF);
  const size_t at = b.Begin(kRecFORMAT);
  // The record carries the model's index as its number, so number formats need no renumbering
  // table like the ones for fonts and cell formats.
  TRecFORMAT{static_cast<uint16_t>(AIndex)}.Put(b);
  b.Put16(static_cast<uint16_t>(code.size()));
  b.PutOptionChars(code);
  b.End(at);
  return b;
}

std::vector<int32_t> TXLSWriteII::FormatOrder() const {
  const TXc12NumberFormats& formats = FManager->StyleSheet().NumFmts();
  // A built-in format is known to readers by its number and is written only when redefined. Empty
  // formats are skipped, and so are indexes that do not fit the 16-bit number.
  auto written = [&](int32_t AIndex) {
    const TXc12NumberFormat* f = AIndex >= 0 && AIndex < formats.Count() ? formats.Items(AIndex) : nullptr;
    return f && !f->Value().empty() && AIndex <= 0xFFFF &&
           (AIndex >= TXc12NumberFormats::BuiltInCount || f->StdRedefined());
  };
  std::vector<int32_t> order;
  // Keeps a format found in the file's order from being listed again by the second loop. The test
  // with written comes first in both the range and the order sense: it rejects indexes outside the
  // vector before taken is read.
  std::vector<bool> taken(static_cast<size_t>(formats.Count()), false);
  // The file's formats in the order it held them, then the others.
  if (FUseOriginals)
    for (int32_t index : FOriginals.FormatOrder())
      if (written(index) && !taken[static_cast<size_t>(index)]) {
        order.push_back(index);
        taken[static_cast<size_t>(index)] = true;
      }
  for (int32_t i = 0; i < formats.Count(); ++i)
    if (!taken[static_cast<size_t>(i)] && written(i)) order.push_back(i);
  return order;
}

TBIFFRecordBuffer TXLSWriteII::MakeXF(int32_t AModelXF) const {
  const TXc12XFs& xfs = FManager->StyleSheet().XFs();
  const TXc12XF* xf = AModelXF >= 0 && AModelXF < xfs.Count() ? xfs.Items(AModelXF) : nullptr;
  // Like MakeFont, a missing entry falls back to the model's default at index 0.
  if (!xf) xf = xfs.Items(0);
  const TXc12CellProtections protection = xf->Protection();
  // The type, parent and protection word as read; in a workbook made anew
  // every format is a cell format of the Normal style.
  uint16_t data1 = FFileLayout ? static_cast<uint16_t>(xf->E97XfData1() & ~3u) : 0;
  // The two low bits were cleared above and are set again from the model, so a protection change
  // made since reading takes effect while the other bits stay.
  if (protection.Contains(cpLocked)) data1 |= 0x0001;
  if (protection.Contains(cpHidden)) data1 |= 0x0002;
  // Bit 2 marks a style format. It can be set only through the word read from a file, since a new
  // workbook starts this word at 0.
  const bool styleXF = (data1 & 0x0004) != 0;
  const TXc12CellAlignment& a = xf->Alignment();
  // Horizontal alignment takes bits 0 to 2, vertical bits 4 to 6 and rotation the high byte.
  // Horizontal 2, vertical 1 and rotation 45 give 0x2D12.
  uint16_t data2 = static_cast<uint16_t>((a.HorizAlignment() & 7) | ((a.VertAlignment() & 7) << 4) |
                                         ((std::clamp(a.Rotation(), 0, 255) & 0xFF) << 8));
  if (a.Options().Contains(foWrapText)) data2 |= 0x0008;
  if (a.Options().Contains(foJustifyLastLine)) data2 |= 0x0080;
  // The indent has four bits, hence the limit of 15. The reading order goes to bits 6 and 7,
  // leaving bit 4 for shrink to fit.
  uint16_t data3 = static_cast<uint16_t>(std::clamp(a.Indent(), 0, 15) | ((a.ReadingOrder() & 3) << 6));
  if (a.Options().Contains(foShrinkToFit)) data3 |= 0x0010;
  // Which parts differ from the style: a cell format states all of them,
  // so that readers never take one from the style instead.
  if (!styleXF) data3 |= 0xFC00;
  uint16_t data4 = 0, data5 = 0;
  uint32_t data6 = 0;
  if (const TXc12Border* border = xf->Border()) {
    // One hex digit per side, from left in the lowest to bottom in the highest: style 1 on all
    // four sides gives 0x1111.
    data4 = static_cast<uint16_t>((border->Left().Style() & 0xF) | ((border->Right().Style() & 0xF) << 4) |
                                  ((border->Top().Style() & 0xF) << 8) | ((border->Bottom().Style() & 0xF) << 12));
    // Left and right colours take seven bits each, which leaves the top two bits for the diagonal
    // directions.
    data5 = static_cast<uint16_t>((ColorIndex(border->Left().Color(), 64) & 0x7F) |
                                  ((ColorIndex(border->Right().Color(), 64) & 0x7F) << 7));
    if (border->Options().Contains(ecboDiagonalDown)) data5 |= 0x4000;
    if (border->Options().Contains(ecboDiagonalUp)) data5 |= 0x8000;
    // Top, bottom and diagonal colours take seven bits each from bit 0, and the diagonal style
    // starts at bit 21. Bits 26 to 31 stay clear here for the fill pattern that is added below.
    data6 = (ColorIndex(border->Top().Color(), 64) & 0x7Fu) | ((ColorIndex(border->Bottom().Color(), 64) & 0x7Fu) << 7) |
            ((ColorIndex(border->Diagonal().Color(), 64) & 0x7Fu) << 14) | ((border->Diagonal().Style() & 0xFu) << 21);
  } else {
    // Without a border object the colours are all 64, the automatic colour, and the line styles
    // stay 0.
    data5 = 64 | (64 << 7);
    data6 = 64 | (64 << 7) | (64u << 14);
  }
  // Foreground 64 and background 65 are the automatic pair; together they make 0x20C0, the same
  // value MakeStyleXF writes.
  uint16_t data7 = 64 | (65 << 7);
  if (const TXc12Fill* fill = xf->Fill()) {
    // The pattern shares a word with the border colours, so it is added after both border branches
    // have set that word.
    data6 |= (static_cast<uint32_t>(fill->PatternType()) & 0x3F) << 26;
    data7 = static_cast<uint16_t>((ColorIndex(fill->FgColor(), 64) & 0x7F) | ((ColorIndex(fill->BgColor(), 65) & 0x7F) << 7));
  }
  TRecXF8 rec;
  // The font is the one part that needs translating to a file number; FileFont does this with the
  // table from MakeStyleMaps.
  rec.Font = FileFont(xf->Font() ? xf->Font()->Index() : 0);
  rec.Format = static_cast<uint16_t>(xf->NumFmt() ? std::clamp(xf->NumFmt()->Index(), 0, 0xFFFF) : 0);
  rec.TypeProt = data1;
  rec.Align = data2;
  rec.Indent = data3;
  rec.BorderStyles = data4;
  rec.BorderColors = data5;
  rec.BorderColors2 = data6;
  rec.FillColors = data7;
  TBIFFRecordBuffer b;
  const size_t at = b.Begin(kRecXF);
  rec.Put(b);
  b.End(at);
  return b;
}

void TXLSWriteII::MakeStyleXF(TBIFFRecordBuffer& AOut) const {
  // The 15 style formats a workbook begins with: Normal, then the outline
  // styles, which only state their font.
  TRecXF8 rec;
  // A style format has no parent, which is written as 0xFFF in the upper 12 bits. The low digit 5
  // sets the locked bit and the style bit.
  rec.TypeProt = 0xFFF5;
  // Vertical alignment 2, which is bottom, in the bit positions MakeXF uses.
  rec.Align = 0x0020;
  rec.FillColors = 0x20C0;
  // The count has to agree with the offset of 15 that MakeStyleMaps adds for a new workbook, or
  // every cell would point at the wrong format.
  for (int32_t i = 0; i < 15; ++i) {
    // In a style format a set bit among the top six means that the part is not stated. 0xF400
    // leaves just the font bit, 0x0800, clear.
    rec.Indent = i == 0 ? 0 : 0xF400;
    const size_t at = AOut.Begin(kRecXF);
    rec.Put(AOut);
    AOut.End(at);
  }
}

// A palette equal to the default needs no record. Entries 0 to 7 are fixed in the format, so only
// the 56 from 8 to 63 are compared and written.
bool TXLSWriteII::PaletteWanted() const {
  if (FManager->PaletteChanged()) return true;
  const TXc12Palette& palette = FManager->Palette();
  for (size_t i = 8; i < 64; ++i)
    if ((palette.PaletteBGR[i] & 0xFFFFFF) != DefaultPaletteBGR[i]) return true;
  return false;
}

TBIFFRecordBuffer TXLSWriteII::MakePalette() const {
  TBIFFRecordBuffer b;
  const size_t at = b.Begin(kRecPALETTE);
  b.Put16(56);
  // The top byte of each entry is cleared, as only three bytes hold colour.
  for (size_t i = 8; i < 64; ++i) b.Put32(FManager->Palette().PaletteBGR[i] & 0xFFFFFF);
  b.End(at);
  return b;
}

void TXLSWriteII::WriteFormatting(TBIFFRecordBuffer& AOut, TBIFFOriginalPart APart) {
  switch (APart) {
    case bopFont:
      // Records have no number of their own: a reader counts them. The order of writing must
      // therefore be the order from which MakeStyleMaps derived FFontIndex.
      for (int32_t m : FFontOrder) EmitPart(AOut, -1, bopFont, m, MakeFont(m));
      break;
    case bopFormat:
      for (int32_t index : FormatOrder()) EmitPart(AOut, -1, bopFormat, index, MakeFormat(index));
      break;
    case bopXF: {
      const int32_t count = FManager->StyleSheet().XFs().Count();
      if (FFileLayout) {
        for (int32_t k = 1; k < count; ++k) EmitPart(AOut, -1, bopXF, k, MakeXF(k));
        // Comes last, after the file's own formats, because its number was set to xfs - 1.
        if (FAppendDefaultXF) AOut.Append(MakeXF(0));
      } else {
        // These must come first, so that the model's formats begin at number 15.
        MakeStyleXF(AOut);
        for (int32_t k = 0; k < count; ++k) AOut.Append(MakeXF(k));
      }
      break;
    }
    default:
      // The palette is handed on even when it is not wanted, then as an empty buffer.
      EmitPart(AOut, -1, bopPalette, 0, PaletteWanted() ? MakePalette() : TBIFFRecordBuffer());
      break;
  }
}

void TXLSWriteII::WriteStyles(TBIFFRecordBuffer& AOut) {
  // A BIFF8 file's STYLE records are kept raw where they stand, each with
  // the STYLEEXT that follows it; their cell formats keep their numbers.
  if (FFileLayout) return;
  // Normal, on the first style format.
  static constexpr uint8_t kNormal[] = {0x00, 0x80, 0x00, 0xFF};
  AOut.Record(kRecSTYLE, kNormal);
}

// ---- Shared strings -------------------------------------------------------------------------------

void THelperWriteExtSST::SetStringCount(int32_t ACount) {
  // Keeps EXTSST within one record: at most 1027 entries of 8 bytes after the 2-byte bucket size
  // make 8218 bytes, below the BIFF8 limit of 8224. 10000 strings give a bucket size of 10 and so
  // 1000 entries; small tables use the minimum of 8.
  FBucketSize = std::max(8, std::max(ACount, 0) / 1027 + 1);
}

void THelperWriteExtSST::Write(TBIFFRecordBuffer& AStream) const {
  const size_t at = AStream.Begin(kRecEXTSST);
  AStream.Put16(static_cast<uint16_t>(FBucketSize));
  for (const TEntry& e : FEntries) {
    AStream.Put32(e.StreamPos);
    AStream.Put16(e.RecPos);
    AStream.Put16(0);
  }
  AStream.End(at);
}

// Writes the strings in index order, splitting them over CONTINUE records, and notes a position
// for each bucket on the way. The EXTSST record can follow only once all positions are known.
void THelperWriteSST::Write(TBIFFRecordBuffer& AStream) {
  constexpr size_t kMax = TBIFFRecordBuffer::kMaxBody;
  const int32_t count = FSST.TotalCount();
  FExtSST.Clear();
  FExtSST.SetStringCount(count);
  // Summed in 64 bits and capped when written, so a huge total cannot wrap around.
  uint64_t uses = 0;
  for (int32_t i = 0; i < count; ++i)
    if (const TXLSString* s = FSST.Items(i)) uses += s->RefCount;
  size_t recStart = AStream.Begin(kRecSST);
  size_t left = kMax;
  // Closes the current record and opens a CONTINUE with its full room. Any option byte a split
  // string needs is up to the caller.
  auto nextRecord = [&] {
    AStream.End(recStart);
    recStart = AStream.Begin(kRecCONTINUE);
    left = kMax;
  };
  // Does not check the room: callers must make sure that ACount fits, because left is unsigned and
  // would wrap below zero.
  auto put = [&](const void* AData, size_t ACount) {
    AStream.PutBytes(AData, ACount);
    left -= ACount;
  };
  AStream.Put32(static_cast<uint32_t>(std::min<uint64_t>(uses, 0xFFFFFFFF)));
  AStream.Put32(static_cast<uint32_t>(count));
  // The two totals were written directly and not through put, so their eight bytes are taken off
  // here.
  left -= 8;
  std::vector<uint8_t> chars;
  for (int32_t i = 0; i < count; ++i) {
    // A string's head (count, option byte, run count) never splits.
    if (left <= 15) nextRecord();
    // The position is taken after a possible change of record, so it points into the record where
    // the string really starts. Positions count from the start of AStream.
    if (i % FExtSST.BucketSize() == 0)
      FExtSST.Add(static_cast<uint32_t>(AStream.Size()), static_cast<uint16_t>(AStream.Size() - recStart));
    const TXLSString* entry = FSST.Items(i);
    // An unused slot is written as an empty string, since cells refer to strings by position and
    // leaving it out would shift all later ones.
    if (!entry) {
      const uint8_t empty[3] = {0, 0, 0};
      put(empty, 3);
      continue;
    }
    // Bits 0, 2 and 3 are accepted; any other bit stops the save, as its layout is not handled
    // here.
    const uint8_t form = entry->Options;
    if (form & ~0x0D)
      throw EXLSException(CellsMessage("STT: Unhandled string type in Write (%.2X) # %d", static_cast<unsigned>(form), i));
    const bool wide = (form & kXLSStringUnicode) != 0;
    const std::u16string text = TXc12DataSST::GetText(entry);
    const TXc12DynFontRunArray runs = (form & kXLSStringFormatted) ? TXc12DataSST::GetFontRuns(entry)
                                                                    : TXc12DynFontRunArray();
    // Extension (phonetic) data is not held by the model: it is left out.
    const uint8_t option = static_cast<uint8_t>((wide ? 1 : 0) | (runs.empty() ? 0 : 8));
    uint8_t head[5] = {static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8), option,
                       static_cast<uint8_t>(runs.size()), static_cast<uint8_t>(runs.size() >> 8)};
    put(head, runs.empty() ? 3 : 5);
    chars.clear();
    for (char16_t c : text) {
      chars.push_back(static_cast<uint8_t>(c));
      if (wide) chars.push_back(static_cast<uint8_t>(c >> 8));
    }
    size_t done = 0;
    // Fills the current record, then goes on in the next. An empty text skips the loop, its head
    // being all there is.
    while (done < chars.size()) {
      size_t fit = std::min(left, chars.size() - done);
      // With 7 bytes left, 6 are used. With 1 left, fit becomes 0 and the text goes on in a new
      // record.
      if (wide) fit &= ~size_t{1};  // never half a character
      if (fit == 0) {
        nextRecord();
        // Text continued in a new record begins with an option byte again, telling whether the
        // characters there have one byte or two.
        const uint8_t partOption = wide ? 1 : 0;
        put(&partOption, 1);
        continue;
      }
      put(chars.data() + done, fit);
      done += fit;
    }
    for (const TXc12FontRun& run : runs) {
      // A run of four bytes is kept whole. A record started here continues with run data, so it
      // gets no option byte.
      if (left < 4) nextRecord();
      const int32_t font = run.Font ? run.Font->Index() : 0;
      const uint16_t fileFont =
          font >= 0 && font < static_cast<int32_t>(FFontIndex.size()) ? FFontIndex[static_cast<size_t>(font)] : 0;
      const uint8_t r[4] = {static_cast<uint8_t>(run.Index), static_cast<uint8_t>(run.Index >> 8),
                            static_cast<uint8_t>(fileFont), static_cast<uint8_t>(fileFont >> 8)};
      put(r, 4);
    }
  }
  AStream.End(recStart);
  FExtSST.Write(AStream);
}

// ---- Rows and cells -------------------------------------------------------------------------------

uint16_t TXLSWriteII::RowHeight(TXc12DataWorksheet& AWs) const {
  // The height is in twentieths of a point. Without a usable default it is 255, which is 12.75
  // points.
  const double height = AWs.SheetFormatPr().DefaultRowHeight();
  return height > 0 ? static_cast<uint16_t>(std::min(std::round(height), 8192.0)) : 255;
}

// Writes a sheet's rows and cells to AOut and returns the used area in ADimension as first row,
// last row + 1, first column, last column + 1.
void TXLSWriteII::WriteCells(TXc12DataWorksheet& AWs, int32_t ASheetIndex, TBIFFRecordBuffer& AOut,
                             uint32_t ADimension[4]) {
  TXLSCellMMU& cells = AWs.Cells();
  const uint16_t defaultHeight = RowHeight(AWs);
  // A row the store made for a cell, not from a row record, has the
  // store's own default header.
  const TXLSMMURowHeader storeDefault = TXLSMMURowHeader::Make(0, 0, 0, 300);
  TBIFFRecordBuffer rows, cellRecs;
  TCellRun run;
  int32_t block = -1;
  // firstCol starts above and lastCol below any valid column, so the first row with cells sets
  // both through min and max.
  int64_t firstRow = -1, lastRow = -1, firstCol = 256, lastCol = -1;
  auto flushBlock = [&] {
    AOut.Append(rows);
    AOut.Append(cellRecs);
    rows.Clear();
    cellRecs.Clear();
  };
  cells.BeginIterateRow(-1);
  while (cells.IterateNextRow()) {
    const int32_t row = cells.IterCellRow();
    // BIFF8 has 65536 rows and 256 columns. Cells beyond either limit are not written, and ending
    // the loop here relies on rows coming in ascending order.
    if (row > 65535) break;
    // Rows go in blocks of 32: their ROW records, then their cells.
    if (row >> 5 != block) {
      // Rows 0 to 31 are block 0 and row 32 starts block 1. The first call, with block still -1,
      // finds both buffers empty.
      flushBlock();
      block = row >> 5;
    }
    const TXLSMMURowHeader header = *cells.IterRow();
    int32_t rowFirst = -1, rowLast = -1;
    cells.BeginIterateCol();
    while (cells.IterateNextCol()) {
      const int32_t col = cells.IterCellCol();
      if (col > 255) break;
      if (rowFirst < 0) rowFirst = col;
      rowLast = col;
      const uint16_t xf = FileXF(cells.IterGetStyleIndex());
      switch (cells.IterCellType()) {
        case xctBlank: run.Add(cellRecs, row, 2, col, xf, 0); break;
        case xctFloat: {
          const double value = cells.IterGetFloat();
          uint32_t rk;
          if (EncodeRK(value, rk)) {
            run.Add(cellRecs, row, 1, col, xf, rk);
          } else {
            // The pending run holds cells to the left of this one and has to go out first to keep
            // the records in column order. The other cell types below flush for the same reason.
            run.Flush(cellRecs, row);
            TCellRecord r(kRecNUMBER, 14, row, col, xf);
            StoreLEDouble(r.Bytes + 10, value);
            r.Write(cellRecs);
          }
          break;
        }
        case xctBoolean:
        case xctError: {
          run.Flush(cellRecs, row);
          const bool error = cells.IterCellType() == xctError;
          TCellRecord r(kRecBOOLERR, 8, row, col, xf);
          // The value byte holds an error code or 0 or 1, and the byte after it says which of the
          // two it is.
          r.Bytes[10] = error ? ErrorCode(cells.IterGetError(), col, row) : (cells.IterGetBoolean() ? 1 : 0);
          r.Bytes[11] = error ? 1 : 0;
          r.Write(cellRecs);
          break;
        }
        case xctString: {
          run.Flush(cellRecs, row);
          TCellRecord r(kRecLABELSST, 10, row, col, xf);
          // The number is the string's position in the shared-string table, which is why
          // THelperWriteSST keeps empty slots.
          r.Put32(10, static_cast<uint32_t>(cells.IterGetStringIndex()));
          r.Write(cellRecs);
          break;
        }
        case xctFloatFormula:
        case xctStringFormula:
        case xctBooleanFormula:
        case xctErrorFormula:
          run.Flush(cellRecs, row);
          WriteFormula(cells, ASheetIndex, col, row, xf, cellRecs);
          break;
        // A cell of another type yields no record, yet its column still counts towards the row's
        // extent.
        default: run.Flush(cellRecs, row); break;
      }
    }
    // Needed before the next row begins, since the run would otherwise be written under that row's
    // number.
    run.Flush(cellRecs, row);
    // A row with only a header still gets its ROW record but does not widen the sheet's used area.
    if (rowFirst >= 0) {
      if (firstRow < 0) firstRow = row;
      lastRow = row;
      firstCol = std::min<int64_t>(firstCol, rowFirst);
      lastCol = std::max<int64_t>(lastCol, rowLast);
    }
    const uint16_t rowXF = FileXF(header.Style());
    const TXLSRowOptions options = header.RowOptions();
    // The outline level takes the low three bits; 0x0100 is set in every ROW record.
    uint16_t flags = static_cast<uint16_t>((header.OutlineLevel() & 7) | 0x0100);
    if (options.Contains(xroCollapsed)) flags |= 0x0010;
    if (options.Contains(xroHidden)) flags |= 0x0020;
    if (options.Contains(xroCustomHeight)) flags |= 0x0040;
    if (header.Style() != 0) flags |= 0x0080;
    // The XF shares its word with the three flags below, so it is limited to 12 bits. A row
    // without a format of its own gets 15 and leaves flag 0x0080 clear.
    uint16_t xfWord = static_cast<uint16_t>(std::min<uint16_t>(flags & 0x0080 ? rowXF : 15, 0x0FFF));
    if (options.Contains(xroThickTop)) xfWord |= 0x1000;
    if (options.Contains(xroThickBottom)) xfWord |= 0x2000;
    if (options.Contains(xroPhonetic)) xfWord |= 0x4000;
    TRecROW rec;
    rec.Row = static_cast<uint16_t>(row);
    rec.FirstCol = static_cast<uint16_t>(rowFirst >= 0 ? rowFirst : 0);
    // One past the last used column: cells in columns 2 to 5 give 2 and 6, and an empty row gives
    // 0 and 0.
    rec.LastCol = static_cast<uint16_t>(rowFirst >= 0 ? rowLast + 1 : 0);
    // A header equal to the store's default says nothing about the real height, so the sheet's
    // default is used. Otherwise the row's own height goes out, without the top bit.
    rec.Height = header == storeDefault ? defaultHeight : static_cast<uint16_t>(header.Height() & 0x7FFF);
    rec.Flags = flags;
    rec.XF = xfWord;
    const size_t at = rows.Begin(kRecROW);
    rec.Put(rows);
    rows.End(at);
  }
  flushBlock();
  if (firstRow < 0) {
    ADimension[0] = ADimension[1] = ADimension[2] = ADimension[3] = 0;
  } else {
    ADimension[0] = static_cast<uint32_t>(firstRow);
    // The ends are exclusive: cells from B3 to D10 give rows 2 and 10 and columns 1 and 4.
    ADimension[1] = static_cast<uint32_t>(lastRow + 1);
    ADimension[2] = static_cast<uint32_t>(firstCol);
    ADimension[3] = static_cast<uint32_t>(lastCol + 1);
  }
}

// Returns the tokens followed by the array constants' data, with ATokenSize marking where the
// first part ends. AWhere serves the error messages.
std::vector<uint8_t> TXLSWriteII::EncodeFormulaText(const std::u16string& AText, uint8_t AReturnClass,
                                                    int32_t& ATokenSize, const std::u16string& AWhere) {
  std::vector<uint8_t> buf(static_cast<size_t>(kFormulaBufSize));
  TFormulaHandler& handler = FXLS->FormulaHandler();
  try {
    ATokenSize = handler.EncodeFormula(AText, AReturnClass, kFormulaBufSize, buf.data());
  } catch (const EXLSException& e) {
    throw EXLSException(
        JoinedMessage(u"The formula of " + AWhere + u" can not be written (" + AText + u")", e.Message()));
  }
  // The size belongs to the formula encoded last, so it is read right after EncodeFormula.
  const int32_t extra = handler.Encoder().ArrayDataSize();
  if (ATokenSize <= 0 || ATokenSize + extra > kFormulaBufSize)
    throw EXLSException(u"The formula of " + AWhere + u" can not be written (" + AText + u")");
  buf.resize(static_cast<size_t>(ATokenSize + extra));
  return buf;
}

namespace {

// The body of a regenerated TABLE record: the file's own bytes when they say
// what the model says (its areas, input cells and low flag byte), so that
// the high flag byte and bytes past the record's known fields survive;
// else what the model makes.
std::span<const uint8_t> UnmodelledKept(const std::vector<uint8_t>* AOriginal, std::span<const uint8_t> AMade) {
  // The result refers to one of the two arguments and holds no copy, so both must outlive its use.
  // An original shorter than the made body cannot be compared and is dropped.
  if (!AOriginal || AOriginal->size() < AMade.size()) return AMade;
  for (size_t i = 0; i < AMade.size(); ++i)
    if (i != 7 && (*AOriginal)[i] != AMade[i]) return AMade;
  return *AOriginal;
}

}  // namespace

void TXLSWriteII::WriteFormula(TXLSCellMMU& ACells, int32_t ASheetIndex, int32_t ACol, int32_t ARow, uint16_t AXF,
                               TBIFFRecordBuffer& AOut) {
  const TXLSCellItem cell = ACells.IterCell();
  // The helper is read only after this call, which readies it for the iterator's current cell.
  ACells.IterGetFormula();
  TXLSFormulaHelper& h = ACells.FormulaHelper();
  const TXLSCellType cellType = h.CellType();
  const TXLSCellFormulaType type = h.FormulaType();
  const std::u16string where = [&] {
    return QuoteSheetName(FManager->Worksheets().Items(ASheetIndex)->Name()) + u"!" + CellToA1Text(ACol, ARow);
  }();
  // A result that is not a number is marked by 0xFFFF in the last two bytes, with its kind in the
  // first: 0 text, 1 boolean, 2 error, 3 empty text. For text the value itself follows in a STRING
  // record.
  uint8_t result[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  switch (cellType) {
    case xctStringFormula:
      if (h.AsString().empty()) result[0] = 3;
      break;
    case xctBooleanFormula:
      result[0] = 1;
      result[2] = h.AsBoolean() ? 1 : 0;
      break;
    case xctErrorFormula:
      result[0] = 2;
      result[2] = ErrorCode(h.AsError(), ACol, ARow);
      break;
    default: {
      // The double covers all eight bytes, including the 0xFFFF marker.
      StoreLEDouble(result, h.AsFloat());
    }
  }
  auto putRowCol = [&](TBIFFRecordBuffer& AB, int32_t ARowV, int32_t AColV) {
    AB.Put16(static_cast<uint16_t>(ARowV));
    AB.Put16(static_cast<uint16_t>(AColV));
  };
  // The tokens of the formula itself: BIFF8 tokens kept as read, anything
  // else through its text.
  auto tokensOf = [&](uint8_t AReturnClass, std::vector<uint8_t>& ATokens, std::vector<uint8_t>& AExtra) {
    const TXLSPtgs* ptgs = h.Ptgs();
    const int32_t size = h.PtgsSize();
    // The first byte names the form of the stored tokens and is not itself part of the formula.
    if (ptgs && size > 1 && ptgs[0] == xptgBIFF8) {
      ATokens.assign(ptgs + 1, ptgs + size);
      return;
    }
    if (ptgs && size >= 3 && ptgs[0] == xptgBIFF8ArrayConsts) {
      // Layout: form byte, 2-byte length of the constants, tokens, constants. With size 20 and
      // extra 6, bytes 3 to 13 are tokens and 14 to 19 constants. The check keeps the token range
      // from ending before it starts.
      const int32_t extra = LoadLE16(&ptgs[1]);
      if (extra > size - 3) throw EXLSException(u"The formula of " + where + u" is damaged");
      ATokens.assign(ptgs + 3, ptgs + size - extra);
      AExtra.assign(ptgs + size - extra, ptgs + size);
      return;
    }
    // Compiled formulas in another token form are turned into text first, then encoded anew like
    // those stored as text.
    const std::u16string text = h.IsCompiled() ? ACells.DecodeFormulaText(cell) : h.Formula();
    int32_t tokenSize = 0;
    const std::vector<uint8_t> all = EncodeFormulaText(text, AReturnClass, tokenSize, where);
    ATokens.assign(all.begin(), all.begin() + tokenSize);
    AExtra.assign(all.begin() + tokenSize, all.end());
  };
  std::vector<uint8_t> tokens, extra, arrayTokens, arrayExtra;
  // A 5-byte token holding its code, then row and column, low byte first.
  const auto cellToken = [](uint8_t ACode, int32_t ARowV, int32_t AColV) {
    return std::vector<uint8_t>{ACode, static_cast<uint8_t>(ARowV), static_cast<uint8_t>(ARowV >> 8),
                                static_cast<uint8_t>(AColV), static_cast<uint8_t>(AColV >> 8)};
  };
  if (type == xcftDataTable) {
    // A data table: every cell of a data table names the table's first cell.
    tokens = cellToken(xptg97Tbl, ARow, ACol);
  } else if (type == xcftDataTableChild) {
    tokens = cellToken(xptg97Tbl, h.ParentRow(), h.ParentCol());
  } else if (type == xcftArrayChild || type == xcftArrayChild97) {
    tokens = cellToken(xptg97Exp, h.ParentRow(), h.ParentCol());
  } else if (type == xcftArray) {
    // The cell holds just a reference to itself; the formula proper goes into the ARRAY record
    // written after it.
    tokens = cellToken(xptg97Exp, ARow, ACol);
    // The classes of an array formula: its values are taken as arrays.
    tokensOf(kPtgClassArray, arrayTokens, arrayExtra);
  } else {
    tokensOf(0x00, tokens, extra);
  }
  // Also covers tokens kept as read, which did not pass the size check in EncodeFormulaText. The
  // fixed part is 22 bytes in FORMULA and 14 in ARRAY.
  if (tokens.size() + extra.size() > static_cast<size_t>(kFormulaBufSize) ||
      arrayTokens.size() + arrayExtra.size() > static_cast<size_t>(kMaxRecordSize97 - 14))
    throw EXLSException(u"The formula of " + where + u" is too long");
  // A formula never calculated has no value to show: it is calculated when
  // the file is opened, like every formula of a workbook that asks for it.
  const uint16_t flags = FManager->Workbook().CalcPr().FullCalcOnLoad() || !h.HasResult() ? 0x0002 : 0;
  size_t at = AOut.Begin(kRecFORMULA);
  putRowCol(AOut, ARow, ACol);
  AOut.Put16(AXF);
  AOut.PutBytes(result, 8);
  AOut.Put16(flags);
  AOut.Put32(0);
  // The length counts the tokens alone; the constants follow without a length of their own.
  AOut.Put16(static_cast<uint16_t>(tokens.size()));
  AOut.PutBytes(tokens.data(), tokens.size());
  AOut.PutBytes(extra.data(), extra.size());
  AOut.End(at);
  const TXLSFormulaArea& target = h.TargetRef();
  if (type == xcftArray) {
    // Has to come directly after the FORMULA record of the array's first cell, to which a reader
    // attaches it.
    at = AOut.Begin(kRecARRAY);
    AOut.Put16(static_cast<uint16_t>(std::clamp(target.Row1, 0, 65535)));
    AOut.Put16(static_cast<uint16_t>(std::clamp(target.Row2, 0, 65535)));
    AOut.Put8(static_cast<uint8_t>(std::min<int32_t>(target.Col1, 255)));
    AOut.Put8(static_cast<uint8_t>(std::min<int32_t>(target.Col2, 255)));
    AOut.Put16(h.Options() & 1);
    AOut.Put32(0);
    AOut.Put16(static_cast<uint16_t>(arrayTokens.size()));
    AOut.PutBytes(arrayTokens.data(), arrayTokens.size());
    AOut.PutBytes(arrayExtra.data(), arrayExtra.size());
    AOut.End(at);
  }
  if (h.IsTABLE() && h.HasApply()) {
    // A data table stays with its first formula cell.
    TBIFFRecordBuffer table;
    table.Put16(static_cast<uint16_t>(std::clamp(target.Row1, 0, 65535)));
    table.Put16(static_cast<uint16_t>(std::clamp(target.Row2, 0, 65535)));
    table.Put8(static_cast<uint8_t>(std::min<int32_t>(target.Col1, 255)));
    table.Put8(static_cast<uint8_t>(std::min<int32_t>(target.Col2, 255)));
    // The record's bits the model does not hold come from the file read.
    const std::vector<uint8_t>* original = FOriginals.OriginalTable(FXLS->Sheets().GetSheet(ASheetIndex).ID(), ARow, ACol);
    // The low two bits of the flag byte are taken over from the file, the others come from the
    // table's options.
    const uint16_t unmodelled = original && original->size() >= 8 ? ((*original)[6] & 0x03) : 0;
    table.Put16(static_cast<uint16_t>(TableOptionsToFlags(h.TableOptions()) | unmodelled));
    table.Put16(static_cast<uint16_t>(h.R1().Row));
    table.Put16(h.R1().Col);
    // Flag 0x04 means two input cells. The second cell is at bytes 12 to 15, so the file's bytes
    // are used only if the original has at least 16.
    if ((h.TableOptions() & 0x04) || !original || original->size() < 16) {
      table.Put16(static_cast<uint16_t>(h.R2().Row));
      table.Put16(h.R2().Col);
    } else {
      // A one-input table has no second input cell: the file's bytes there
      // are kept.
      table.PutBytes(original->data() + 12, 4);
    }
    at = AOut.Begin(kRecTABLE);
    AOut.PutBytes(UnmodelledKept(original, table.Span()));
    AOut.End(at);
  }
  // Goes last, after any ARRAY or TABLE record of the same cell. An empty text needs no record, as
  // its result bytes already say so.
  if (cellType == xctStringFormula && !h.AsString().empty()) {
    // 32767 characters is the most a cell can hold.
    const std::u16string text = h.AsString().substr(0, 32767);
    uint8_t head[2];
    StoreLE16(head, static_cast<uint16_t>(text.size()));
    AOut.TextRecord(kRecSTRING, head, text, !TBIFFRecordBuffer::IsCompressible(text));
  }
}

}  // namespace xls
