/*
 * Carries pictures between the drawing group of an .xls workbook and the picture store, in both
 * directions. On the way out, ConvertBIFFPictures follows the id of a sheet's picture object to
 * the shared group, has BIFFPictureForStore make a file of the bytes and hands it to the sink; a
 * picture that does not convert gives a warning and the walk goes on. On the way in,
 * AddBIFFPicture raises on bad input first, then reuses or adds the group's picture and places an
 * object referring to it. Ids are 1-based positions in the group, so both directions depend on its
 * order.
 */
#include "workbook/biff/escher/BIFFPictureBridge.h"

#include <algorithm>
#include <limits>

#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/DrawingObjects.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/EscherPictures.h"
#include "workbook/model/PictureInfo.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

namespace {

constexpr uint32_t kWMFPlaceableKey = 0x9AC6CDD7;
// Key 4, handle 2, four bounds 8, units per inch 2, reserved 4 and checksum 2 bytes, as
// WMFPlaceableHeader puts them.
constexpr size_t kWMFPlaceableSize = 22;
// The METAHEADER every WMF starts with: type (1 memory, 2 disk), header
// size in words (9), version, size, object count, largest record, 0.
constexpr size_t kWMFHeaderSize = 18;

// A view into the picture's own buffer, valid only while that buffer is unchanged; the callers
// here copy the bytes out.
std::string_view BytesOf(const TMSOPicture& APicture) {
  const std::vector<uint8_t>& buf = APicture.PictureBuf();
  return {reinterpret_cast<const char*>(buf.data()), buf.size()};
}

void Warn(TXLSErrorManager* AErrors, std::u16string_view AWhere, const std::u16string& AWhy) {
  if (AErrors) AErrors->Warning(std::u16string(AWhere) + u" is not given to the picture store: " + AWhy,
                                kWarnPictureNotConverted);
}

// The WMF the store takes: the metafile with a placeable header in front.
// A metafile that carries one already keeps it.
bool WMFForStore(const TMSOPicture& APicture, std::string& AResult, std::u16string& AWhy) {
  const std::string_view data = BytesOf(APicture);
  if (data.size() >= kWMFPlaceableSize && LoadLE32(data.data()) == kWMFPlaceableKey) {
    AResult.assign(data);
    return true;
  }
  // The size test comes first because the word reads after it need those bytes to be there: a
  // buffer of 17 bytes is refused unread.
  if (data.size() < kWMFHeaderSize || (LoadLE16(&data[0]) != 1 && LoadLE16(&data[0]) != 2) || LoadLE16(&data[2]) != 9) {
    AWhy = u"the metafile's header is cut short or not a metafile header";
    return false;
  }
  std::string header;
  if (!WMFPlaceableHeader(APicture.MetafileHeader(), header)) {
    AWhy = u"the metafile's bounds and size give no placeable header";
    return false;
  }
  AResult = header;
  AResult.append(data);
  return true;
}

TMSOBlipType BlipTypeOf(TXc12ImageType AType, std::u16string_view AName) {
  switch (AType) {
    case x12itJPEG:
      return msoblipJPEG;
    case x12itPNG:
      return msoblipPNG;
    case x12itEMF:
      return msoblipEMF;
    case x12itWMF:
      return msoblipWMF;
    case x12itGIF:
      throw EXLSException(u"GIF pictures can not be saved in .xls files (" + std::u16string(AName) + u")");
    default:
      throw EXLSException(u"Unknown image type of picture " + std::u16string(AName));
  }
}

// An offset in EMU as a fraction of a cell of ACellPixels pixels: whole
// pixels first, as the cell's own size is. A cell without width is 0.
double CellFractionOf(int64_t AEMU, int32_t ACellPixels, int32_t APixelsPerInch) {
  if (ACellPixels <= 0) return 0;
  // Bounded so that the product stays within 64 bits.
  const int64_t emu = std::clamp<int64_t>(AEMU, 0, std::numeric_limits<int32_t>::max());
  // The division drops part pixels: 310000 EMU at 96 pixels per inch is about 32.5, taken as 32,
  // which is 0.5 of a 64-pixel column.
  const int64_t pixels = emu * std::max(APixelsPerInch, 1) / kEMUPerInch;
  return static_cast<double>(pixels) / ACellPixels;
}

void CheckAnchorCell(int32_t ACol, int32_t ARow) {
  if (ACol < 0 || ACol > XLS_MAXCOL97 || ARow < 0 || ARow > XLS_MAXROW97)
    throw EXLSException(u"The picture's anchor cell (column " + IntToText(ACol) + u", row " + IntToText(ARow) +
                        u") is outside the cells of an .xls sheet");
}

}  // namespace

bool WMFPlaceableHeader(const TMSOMetafileHeader& AHeader, std::string& AResult) {
  const auto fits = [](int32_t AValue) {
    return AValue >= std::numeric_limits<int16_t>::min() && AValue <= std::numeric_limits<int16_t>::max();
  };
  // The header holds each bound as a signed 16-bit word, so a larger one would be cut to another
  // value. A bound of -100 passes and is written below as 0xFF9C.
  if (!fits(AHeader.Left) || !fits(AHeader.Top) || !fits(AHeader.Right) || !fits(AHeader.Bottom)) return false;
  const int64_t width = int64_t(AHeader.Right) - AHeader.Left;
  const int64_t height = int64_t(AHeader.Bottom) - AHeader.Top;
  if (width <= 0 || height <= 0) return false;
  // Units per inch: the bounds (in the metafile's units) against the size
  // (in EMU), rounded; the width decides when it has a size.
  int64_t inch = 0;
  // Bounds 2880 units wide with a SizeX of 1828800 EMU (2 inches) give 1440 units per inch. Adding
  // half the divisor rounds to the nearest, and the 64-bit width holds a product that can pass 32
  // bits.
  if (AHeader.SizeX > 0)
    inch = (width * kEMUPerInch + AHeader.SizeX / 2) / AHeader.SizeX;
  else if (AHeader.SizeY > 0)
    inch = (height * kEMUPerInch + AHeader.SizeY / 2) / AHeader.SizeY;
  if (inch < 1 || inch > std::numeric_limits<uint16_t>::max()) return false;

  TBIFFRecordBuffer b;
  b.Put32(kWMFPlaceableKey);
  b.Put16(0);  // no metafile handle
  b.Put16(static_cast<uint16_t>(AHeader.Left));
  b.Put16(static_cast<uint16_t>(AHeader.Top));
  b.Put16(static_cast<uint16_t>(AHeader.Right));
  b.Put16(static_cast<uint16_t>(AHeader.Bottom));
  b.Put16(static_cast<uint16_t>(inch));
  b.Put32(0);  // reserved
  // The checksum: the first ten words XORed.
  const std::span<const uint8_t> words = b.Span();
  uint16_t sum = 0;
  // Covers the 20 bytes put so far, so every field above must be written, in this order, before
  // the sum is taken.
  for (size_t i = 0; i < 20; i += 2) sum ^= LoadLE16(&words[i]);
  b.Put16(sum);
  AResult.assign(reinterpret_cast<const char*>(b.Span().data()), b.Size());
  return true;
}

bool BIFFPictureForStore(const TMSOPicture& APicture, TBIFFStorePicture& AResult, TXLSErrorManager* AErrors,
                         std::u16string_view AWhere) {
  // AResult is set only where a case succeeds; the failing cases leave their reason here and break
  // to the one warning at the end.
  std::u16string why;
  switch (APicture.PictType()) {
    case msoblipEMF:
      AResult = {u"emf", std::string(BytesOf(APicture))};
      return true;
    case msoblipJPEG:
      AResult = {u"jpg", std::string(BytesOf(APicture))};
      return true;
    case msoblipPNG:
      AResult = {u"png", std::string(BytesOf(APicture))};
      return true;
    case msoblipWMF: {
      std::string bytes;
      if (WMFForStore(APicture, bytes, why)) {
        AResult = {u"wmf", std::move(bytes)};
        return true;
      }
      break;
    }
    case msoblipDIB: {
      // The store keeps no bitmaps: the same pixels as a PNG.
      TMemoryStream bmp;
      APicture.SaveToStream(bmp);
      try {
        // BMPToPNG runs before AResult is assigned, so a bitmap it refuses leaves AResult as it
        // was. Only an EXLSException becomes a warning; other exceptions pass to the caller.
        AResult = {u"png", BMPToPNG(bmp.Bytes())};
        return true;
      } catch (const EXLSException& e) {
        why = u"the bitmap does not convert to PNG (" + e.Message() + u")";
      }
      break;
    }
    case msoblipPICT:
      why = u"the store takes no PICT pictures";
      break;
    default:
      why = u"the picture has no type the store takes (" + IntToText(APicture.PictType()) + u")";
      break;
  }
  Warn(AErrors, AWhere, why);
  return false;
}

std::u16string BIFFPictureName(int32_t ASheet, int32_t APicture, std::u16string_view AExt) {
  return u"Pict" + IntToText(ASheet) + u"_" + IntToText(APicture) + u"." + std::u16string(AExt);
}

void ConvertBIFFPictures(TBIFF5& AXLS, const TBIFFPictureSink& ASink) {
  TXLSErrorManager* errors = AXLS.Manager() ? AXLS.Manager()->Errors() : nullptr;
  const TMSOPictures& store = AXLS.MSOPictures().Pictures();
  for (int32_t s = 0; s < AXLS.Sheets().Count(); ++s) {
    TSheet& sheet = AXLS.Sheets().GetSheet(s);
    TDrwPictures& pictures = sheet.DrawingObjects().Pictures();
    for (int32_t p = 0; p < pictures.Count(); ++p) {
      TDrwPicture& picture = pictures[p];
      if (!picture.HasShape()) continue;
      const int32_t id = picture.PictureId();
      if (id <= 0) continue;
      const std::u16string where = u"Picture " + IntToText(p + 1) + u" of sheet \"" + sheet.Name() + u"\"";
      // Ids count from 1: with 3 pictures in the group, id 3 reads Items(2) and id 4 is warned
      // about.
      if (id > store.Count()) {
        Warn(errors, where,
             u"it refers to picture " + IntToText(id) + u" of a drawing group of " + IntToText(store.Count()));
        continue;
      }
      TBIFFStorePicture file;
      if (!BIFFPictureForStore(store.Items(id - 1), file, errors, where)) continue;
      TMemoryStream stream(file.Bytes);
      // The number is the object's position, counting those passed over: when the first object of
      // the first sheet is skipped, the second is still Pict1_2. The stream ends with this round
      // of the loop, so the sink must read what it needs during the call.
      ASink(s, BIFFPictureName(s + 1, p + 1, file.Ext), stream, picture);
    }
  }
}

TDrwPicture* AddBIFFPicture(TBIFF5& AXLS, int32_t ASheetIndex, std::string_view AImage, TXc12ImageType AType,
                            std::u16string_view AName, const TBIFFPictureAnchor& AAnchor,
                            const TBIFFCellPixels& APixels) {
  // Everything is checked before the group or the drawing changes.
  const TMSOBlipType type = BlipTypeOf(AType, AName);
  if (AImage.empty()) throw EXLSException(u"The picture " + std::u16string(AName) + u" has no bytes");
  TSheet& sheet = AXLS.Sheets().GetSheet(ASheetIndex);
  CheckAnchorCell(AAnchor.Col1, AAnchor.Row1);
  CheckAnchorCell(AAnchor.Col2, AAnchor.Row2);
  // Tested here because the functions are first called once the picture object exists; an empty
  // one would raise then, with the sheet already changed.
  if (!APixels.ColumnWidth || !APixels.RowHeight) throw EXLSException("The sheet's cell sizes are not given");

  TMSOPictures& store = AXLS.MSOPictures().Pictures();
  // As the group keeps it: a WMF without its placeable header.
  TMSOPicture probe(nullptr);
  TMemoryStream stream(AImage);
  // Loaded outside the group so that stored forms are compared; for a WMF, AImage itself can
  // differ from what the group keeps. A load that raises here leaves the group as it was.
  probe.LoadFromStream(stream, AName, type);
  int32_t index = -1;
  for (int32_t i = 0; i < store.Count() && index < 0; ++i)
    if (store.Items(i).PictType() == type && store.Items(i).PictureBuf() == probe.PictureBuf()) index = i;
  if (index < 0) {
    // The probe has moved the stream's position, so the second load must start from the beginning
    // again.
    stream.Seek(0, soBeginning);
    store.Add().LoadFromStream(stream, AName, type);
    index = store.Count() - 1;
  }

  TDrwPicture* picture = sheet.DrawingObjects().Pictures().Add();
  // Position 0 in the group becomes id 1, since ConvertBIFFPictures takes an id of 0 as no
  // picture.
  picture->SetPictureId(index + 1);
  picture->SetCol1(AAnchor.Col1);
  picture->SetRow1(AAnchor.Row1);
  picture->SetCol2(AAnchor.Col2);
  picture->SetRow2(AAnchor.Row2);
  const int32_t ppi = APixels.PixelsPerInch;
  picture->SetCol1Offset(CellFractionOf(AAnchor.Col1Offset, APixels.ColumnWidth(AAnchor.Col1), ppi));
  picture->SetRow1Offset(CellFractionOf(AAnchor.Row1Offset, APixels.RowHeight(AAnchor.Row1), ppi));
  picture->SetCol2Offset(CellFractionOf(AAnchor.Col2Offset, APixels.ColumnWidth(AAnchor.Col2), ppi));
  picture->SetRow2Offset(CellFractionOf(AAnchor.Row2Offset, APixels.RowHeight(AAnchor.Row2), ppi));
  return picture;
}

}  // namespace xls
