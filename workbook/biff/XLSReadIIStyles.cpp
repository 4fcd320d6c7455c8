// The formatting TXLSReadII reads from the globals of every version: fonts,
// number formats, cell formats (XF of BIFF2 to BIFF8), styles and the
// palette.
#include "workbook/biff/XLSReadII.h"

#include <algorithm>

#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFPalette.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/CellFormatRecords.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

void TXLSReadII::AddFontPlaceholder() {
  // Font records are numbered 0, 1, 2, 3, 5, ...: index 4 is never written.
  // The model's own default font comes first, so file font i is model font
  // i + 1 once a placeholder stands where the file's font 4 would be.
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  if (fonts.Count() == 5) fonts.AddLocked();
}

void TXLSReadII::DoFONT() {
  TBIFFByteReader R(Body());
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  const TXc12Palette& palette = FManager->Palette();
  TXc12Font* font = fonts.AddLocked();
  uint16_t height = 0;
  TXc12FontStyles style;
  if (Header.RecID == kRecFONT && FBIFF >= 5) {
    TRecFONT head;
    head.Read(R);
    height = head.Height;
    if (head.Weight >= 700) style.Include(xfsBold);
    if (head.Options & 0x02) style.Include(xfsItalic);
    if (head.Options & 0x08) style.Include(xfsStrikeOut);
    font->SetColor(IndexToXc12Color(palette, head.Color));
    font->SetSubSuperscript(head.Escapement == 1   ? xssSuperscript
                            : head.Escapement == 2 ? xssSubscript
                                                   : xssNone);
    switch (head.Underline) {
      case 0x01: font->SetUnderline(xulSingle); break;
      case 0x02: font->SetUnderline(xulDouble); break;
      case 0x21: font->SetUnderline(xulSingleAccount); break;
      case 0x22: font->SetUnderline(xulDoubleAccount); break;
      default: break;
    }
    font->SetFamily(head.Family);
    font->SetCharset(head.Charset);
  } else {
    height = R.Word();
    const uint16_t options = R.Word();
    // BIFF2 keeps the colour in a following EFONT record; BIFF3 and BIFF4
    // colour indexes from 24 on are the system's colours.
    if (Header.RecID == kRecFONT3) {
      const uint16_t color = R.Word();
      font->SetColor(IndexToXc12Color(palette, color < 24 ? color : 0x7FFF));
    } else {
      font->SetColor(IndexToXc12Color(palette, 0x7FFF));
    }
    const TXc12FontStyle flags[] = {xfsBold, xfsItalic, xfsBold, xfsStrikeOut, xfsOutline, xfsShadow, xfsCondense, xfsExtend};
    for (int32_t bit = 0; bit < 8; ++bit)
      if (bit != 2 && (options & (1 << bit))) style.Include(flags[bit]);
    if (options & 0x04) font->SetUnderline(xulSingle);
  }
  font->SetStyle(style);
  font->SetSize(height / 20.0);
  font->SetScheme(efsNone);
  font->SetName(ReadString(R, 1));
  AddFontPlaceholder();
}

void TXLSReadII::DoEFONT() {
  // BIFF2: the colour of the font just read.
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  if (Header.Length < 2 || fonts.Count() < 2) return;
  TXc12Font* font = fonts.Items(fonts.Count() - 1);
  if (fonts.Count() == 6) font = fonts.Items(4);  // the placeholder was appended after it
  font->SetColor(IndexToXc12Color(FManager->Palette(), LoadLE16(&FBody[0])));
}

void TXLSReadII::DoFORMAT() {
  TBIFFByteReader R(Body());
  if (FBIFF >= 5 && Header.RecID == kRecFORMAT) {
    TRecFORMAT head;
    head.Read(R);
    const std::u16string code = ReadString(R, FBIFF >= 8 ? 2 : 1);
    FManager->StyleSheet().NumFmts().Add(code, head.Index)->SetLocked(true);
    return;
  }
  // Before BIFF5 formats are numbered in file order.
  if (Header.RecID == kRecFORMAT) R.Skip(2);
  const std::u16string code = ReadString(R, 1);
  if (FEx40NumFmts.empty()) FEx40NumFmts.assign(Ex40NumberFormats.begin(), Ex40NumberFormats.end());
  if (FFormatCnt >= static_cast<int32_t>(FEx40NumFmts.size())) FEx40NumFmts.resize(static_cast<size_t>(FFormatCnt) + 1);
  if (FFormatCnt < 0xFFFF) FEx40NumFmts[static_cast<size_t>(FFormatCnt++)] = code;
}

void TXLSReadII::SaveEx40NumFmts() {
  if (FEx40NumFmtsSaved) return;
  FEx40NumFmtsSaved = true;
  TXc12NumberFormats& formats = FManager->StyleSheet().NumFmts();
  FMaxFormat = formats.Count();
  if (FEx40NumFmts.empty()) FEx40NumFmts.assign(Ex40NumberFormats.begin(), Ex40NumberFormats.end());
  for (size_t i = 0; i < FEx40NumFmts.size() && FMaxFormat + static_cast<int32_t>(i) <= TXc12NumberFormats::MaxIndex; ++i)
    formats.Add(FEx40NumFmts[i], FMaxFormat + static_cast<int32_t>(i))->SetLocked(true);
}

namespace {

TXc12Color IndexedColor(const TXc12Palette& APalette, uint32_t AIndex) {
  return IndexToXc12Color(APalette, static_cast<int32_t>(AIndex));
}

// A colour index of the 5-bit fields of BIFF2-4: 24 and above are the
// system's colours.
TXc12Color IndexedColor5(const TXc12Palette& APalette, uint32_t AIndex) {
  return IndexToXc12Color(APalette, AIndex <= 23 ? static_cast<int32_t>(AIndex) : 64);
}

void SetLine(TXc12BorderPr& ALine, uint32_t AStyle, const TXc12Color& AColor) {
  ALine.SetStyle(AStyle <= cbsSlantedDashDot ? static_cast<TXc12CellBorderStyle>(AStyle) : cbsNone);
  ALine.SetColor(AColor);
}

TXc12FillPattern FillPattern(uint32_t APattern) {
  return APattern <= efpGray0625 ? static_cast<TXc12FillPattern>(APattern) : efpNone;
}

// BIFF2-5 text orientation as a rotation: stacked, 90 up, 90 down.
int32_t OrientationRotation(uint32_t AOrientation) {
  static constexpr int32_t kRotation[4] = {0, 255, 90, 180};
  return kRotation[AOrientation & 3];
}

// The locked and hidden bits of an XF's protection field.
TXc12CellProtections ProtectionOf(uint32_t AProtect) {
  TXc12CellProtections protection;
  if (AProtect & 1) protection.Include(cpLocked);
  if (AProtect & 2) protection.Include(cpHidden);
  return protection;
}

// What the BIFF5 and BIFF8 layouts of an XF hold alike in their first four
// fields: font, number format, the type-and-protection word (kept as read
// for the writer) and the horizontal and vertical alignment (a vertical
// value past distributed reads as bottom).
void SetXF58Head(TXc12XF& AXF, TXc12Font* AFont, TXc12NumberFormat* AFormat, uint16_t ATypeProt, uint16_t AAlign) {
  AXF.SetFont(AFont);
  AXF.SetNumFmt(AFormat);
  AXF.SetE97XfData1(ATypeProt);
  AXF.SetProtection(ProtectionOf(ATypeProt));
  AXF.Alignment().SetHorizAlignment(static_cast<TXc12HorizAlignment>(AAlign & 7));
  const uint32_t vert = (AAlign >> 4) & 7;
  AXF.Alignment().SetVertAlignment(vert <= cvaDistributed ? static_cast<TXc12VertAlignment>(vert) : cvaBottom);
}

}  // namespace

void TXLSReadII::DoXF() {
  TBIFFByteReader R(Body());
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  // Every XF of the file keeps its position (cells refer to it by number)
  // and one use, so that no compaction takes it away.
  TXc12XF* xf = styles.XFs().AddLocked();
  styles.SetXFDefaultValues(*xf);
  FCurrXF = xf;
  switch (Header.RecID) {
    case kRecXF:
      if (FBIFF >= 8)
        DoXF8(R);
      else
        DoXF5(R);
      break;
    case kRecXF2: DoXF2(R); break;
    default: DoXF34(R); break;
  }
  styles.XFEditor().UseStyle(xf);
  ++FFileXFCount;
}

TXc12Font* TXLSReadII::FileFont(uint32_t AIndex) const {
  TXc12Fonts& fonts = FManager->StyleSheet().Fonts();
  return AIndex + 1 < static_cast<uint32_t>(fonts.Count()) ? fonts.Items(static_cast<int32_t>(AIndex) + 1)
                                                          : fonts.Items(0);
}

TXc12NumberFormat* TXLSReadII::FileNumFmt(uint32_t AIndex) {
  TXc12NumberFormats& formats = FManager->StyleSheet().NumFmts();
  if (FBIFF < 5) {
    // Before BIFF5 the formats are numbered in file order, after the model's own.
    SaveEx40NumFmts();
    AIndex += static_cast<uint32_t>(FMaxFormat);
  }
  return AIndex < static_cast<uint32_t>(formats.Count()) ? formats.Items(static_cast<int32_t>(AIndex))
                                                         : formats.Items(0);
}

void TXLSReadII::DoXF8(TBIFFByteReader& R) {
  TXc12XF& xf = *FCurrXF;
  TRecXF8 rec;
  rec.Read(R);
  SetXF58Head(xf, FileFont(rec.Font), FileNumFmt(rec.Format), rec.TypeProt, rec.Align);
  TXc12CellAlignment& align = xf.Alignment();
  align.SetRotation(rec.Align >> 8);
  align.SetIndent(rec.Indent & 0x0F);
  TXc12AlignmentOptions options;
  if (rec.Align & 0x08) options.Include(foWrapText);
  if (rec.Indent & 0x10) options.Include(foShrinkToFit);
  align.SetOptions(options);
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  TXc12Fill* fill = styles.Fills().AddLocked();
  fill->SetPatternType(FillPattern(rec.BorderColors2 >> 26));
  fill->SetFgColor(IndexedColor(palette, rec.FillColors & 0x7F));
  fill->SetBgColor(IndexedColor(palette, std::min((rec.FillColors >> 7) & 0x7F, 64)));
  xf.SetFill(fill);
  TXc12Border* border = styles.Borders().AddLocked();
  SetLine(border->Left(), rec.BorderStyles & 0x0F, IndexedColor(palette, rec.BorderColors & 0x7F));
  SetLine(border->Right(), (rec.BorderStyles >> 4) & 0x0F, IndexedColor(palette, (rec.BorderColors >> 7) & 0x7F));
  SetLine(border->Top(), (rec.BorderStyles >> 8) & 0x0F, IndexedColor(palette, rec.BorderColors2 & 0x7F));
  SetLine(border->Bottom(), rec.BorderStyles >> 12, IndexedColor(palette, (rec.BorderColors2 >> 7) & 0x7F));
  SetLine(border->Diagonal(), (rec.BorderColors2 >> 21) & 0x0F, IndexedColor(palette, (rec.BorderColors2 >> 14) & 0x7F));
  const int16_t diag = static_cast<int16_t>(rec.BorderColors);
  TXc12CellBorderOptions borderOptions;
  if (rec.BorderColors > 0xBFFF) {
    borderOptions.Include(ecboDiagonalDown);
    borderOptions.Include(ecboDiagonalUp);
  } else if (diag > 0x3FFF) {
    borderOptions.Include(ecboDiagonalDown);
  } else if (diag < -0x4000) {
    borderOptions.Include(ecboDiagonalUp);
  }
  border->SetOptions(borderOptions);
  xf.SetBorder(border);
}

void TXLSReadII::DoXF5(TBIFFByteReader& R) {
  TXc12XF& xf = *FCurrXF;
  TRecXF5 rec;
  rec.Read(R);
  SetXF58Head(xf, FileFont(rec.Font), FileNumFmt(rec.Format), rec.TypeProt, rec.Align);
  xf.Alignment().SetRotation(OrientationRotation(rec.Align >> 8));
  TXc12AlignmentOptions options;
  if (rec.Align & 0x08) options.Include(foWrapText);
  xf.Alignment().SetOptions(options);
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  TXc12Fill* fill = styles.Fills().AddLocked();
  fill->SetPatternType(FillPattern((rec.Fill >> 16) & 0x3F));
  fill->SetFgColor(IndexedColor(palette, rec.Fill & 0x7F));
  fill->SetBgColor(IndexedColor(palette, std::min((rec.Fill >> 7) & 0x7F, 64u)));
  xf.SetFill(fill);
  TXc12Border* border = styles.Borders().AddLocked();
  SetLine(border->Bottom(), (rec.Fill >> 22) & 7, IndexedColor(palette, rec.Fill >> 25));
  SetLine(border->Top(), rec.Borders & 7, IndexedColor(palette, (rec.Borders >> 9) & 0x7F));
  SetLine(border->Left(), (rec.Borders >> 3) & 7, IndexedColor(palette, (rec.Borders >> 16) & 0x7F));
  SetLine(border->Right(), (rec.Borders >> 6) & 7, IndexedColor(palette, (rec.Borders >> 23) & 0x7F));
  xf.SetBorder(border);
}

void TXLSReadII::DoXF34(TBIFFByteReader& R) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  TXc12XF& xf = *FCurrXF;
  xf.SetFont(FileFont(R.Byte()));
  xf.SetNumFmt(FileNumFmt(R.Byte()));
  const bool biff4 = Header.RecID == kRecXF4;
  uint8_t protect, alignByte;
  if (biff4) {
    protect = static_cast<uint8_t>(R.Word());
    alignByte = R.Byte();
    R.Skip(1);
  } else {
    protect = R.Byte();
    R.Skip(1);
    alignByte = static_cast<uint8_t>(R.Word());
  }
  const uint16_t fillWord = R.Word();
  const std::span<const uint8_t> borderBytes = R.Take(4);
  xf.SetProtection(ProtectionOf(protect));
  xf.Alignment().SetHorizAlignment(static_cast<TXc12HorizAlignment>(alignByte & 7));
  // BIFF3 keeps the parent's number in the bits where BIFF4 has the
  // vertical alignment and orientation.
  xf.Alignment().SetVertAlignment(biff4 ? static_cast<TXc12VertAlignment>((alignByte >> 4) & 3) : cvaBottom);
  if (biff4) xf.Alignment().SetRotation(OrientationRotation(alignByte >> 6));
  TXc12AlignmentOptions options;
  if (alignByte & 0x08) options.Include(foWrapText);
  xf.Alignment().SetOptions(options);
  const uint32_t fore = (fillWord >> 6) & 0x1F, back = fillWord >> 11, pattern = fillWord & 0x3F;
  if (fore > 23 && back > 23) {
    xf.SetFill(styles.Fills().DefaultFill());
  } else {
    TXc12Fill* fill = styles.Fills().AddLocked();
    fill->SetPatternType(FillPattern(pattern));
    fill->SetFgColor(IndexedColor5(palette, fore));
    fill->SetBgColor(IndexedColor5(palette, back));
    xf.SetFill(fill);
  }
  if (borderBytes[0] == 0 && borderBytes[1] == 0 && borderBytes[2] == 0 && borderBytes[3] == 0) {
    xf.SetBorder(styles.Borders().DefaultBorder());
  } else {
    TXc12Border* border = styles.Borders().AddLocked();
    TXc12BorderPr* lines[4] = {&border->Top(), &border->Left(), &border->Bottom(), &border->Right()};
    for (int32_t i = 0; i < 4; ++i)
      if (borderBytes[i] != 0) SetLine(*lines[i], borderBytes[i] & 7, IndexedColor5(palette, borderBytes[i] >> 3));
    xf.SetBorder(border);
  }
}

void TXLSReadII::DoXF2(TBIFFByteReader& R) {
  const uint8_t font = R.Byte();
  R.Skip(1);
  const uint8_t format = R.Byte();
  const uint8_t attr = R.Byte();
  FillBIFF2XF(*FCurrXF, font, format & 0x3F, format >> 6, attr);
}

void TXLSReadII::FillBIFF2XF(TXc12XF& AXF, uint32_t AFont, uint32_t AFormat, uint32_t AProtect, uint8_t AAttr) {
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const TXc12Palette& palette = FManager->Palette();
  AXF.SetFont(FileFont(AFont));
  AXF.SetNumFmt(FileNumFmt(AFormat));
  AXF.SetProtection(ProtectionOf(AProtect));
  AXF.Alignment().SetHorizAlignment(static_cast<TXc12HorizAlignment>(AAttr & 7));
  if (AAttr & 0x78) {
    // BIFF2 borders are thin black lines.
    TXc12Border* border = styles.Borders().AddLocked();
    if (AAttr & 0x08) SetLine(border->Left(), cbsThin, IndexedColor(palette, 8));
    if (AAttr & 0x10) SetLine(border->Right(), cbsThin, IndexedColor(palette, 8));
    if (AAttr & 0x20) SetLine(border->Top(), cbsThin, IndexedColor(palette, 8));
    if (AAttr & 0x40) SetLine(border->Bottom(), cbsThin, IndexedColor(palette, 8));
    AXF.SetBorder(border);
  }
  if (AAttr & 0x80) {
    TXc12Fill* fill = styles.Fills().AddLocked();
    fill->SetPatternType(efpGray125);
    fill->SetFgColor(IndexedColor(palette, 8));
    fill->SetBgColor(IndexedColor(palette, 9));
    AXF.SetFill(fill);
  }
}

int32_t TXLSReadII::BIFF2AttrXF(std::span<const uint8_t> AAttr) {
  // A BIFF2 file without XF records formats each cell by its attribute
  // bytes: cells of equal attributes share one XF made from them.
  const uint32_t key = LoadLE16(&AAttr[0]) | (AAttr[2] << 16);
  const auto found = FBIFF2AttrXFs.find(key);
  if (found != FBIFF2AttrXFs.end()) return found->second;
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  TXc12XF* xf = styles.XFs().AddLocked();
  styles.SetXFDefaultValues(*xf);
  FillBIFF2XF(*xf, AAttr[1] >> 6, AAttr[1] & 0x3F, AAttr[0] >> 6, AAttr[2]);
  styles.XFEditor().UseStyle(xf);
  FBIFF2AttrXFs.emplace(key, xf->Index());
  return xf->Index();
}

void TXLSReadII::DoSTYLE() { FXLS->Styles().Add(Body()); }

void TXLSReadII::DoPALETTE() {
  TBIFFByteReader R(Body());
  const int32_t count = std::min<int32_t>({R.Word(), 56, static_cast<int32_t>(R.Remaining() / 4)});
  TXc12Palette& palette = FManager->Palette();
  TXc12IndexColorObjs& colors = FManager->StyleSheet().InxColors();
  colors.Clear();
  for (int32_t i = 0; i < 8; ++i) colors.Add(palette.PaletteRGB[static_cast<size_t>(i)]);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t bgr = R.LongWord() & 0xFFFFFF;
    const uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    palette.PaletteBGR[static_cast<size_t>(i + 8)] = bgr;
    palette.PaletteRGB[static_cast<size_t>(i + 8)] = rgb;
    colors.Add(rgb);
  }
  FManager->SetPaletteChanged(true);
}

}  // namespace xls
