#include "workbook/biff/BlankWorkbook.h"

#include <cstdint>
#include <vector>

#include "platform/CompoundFile.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"

namespace xls {

namespace {

// An XF record: font, number format, the type and protection word (a style
// format 0xFFF5, a cell format 0x0001: locked, parent 0) and the byte of
// the attributes it does not take from its parent.
void PutXF(TBIFFRecordBuffer& AOut, uint16_t AFont, uint16_t AFormat, uint16_t AType, uint8_t AUsed) {
  const size_t at = AOut.Begin(kRecXF);
  AOut.Put16(AFont);
  AOut.Put16(AFormat);
  AOut.Put16(AType);
  AOut.Put8(0x20);  // aligned at the bottom
  AOut.Put8(0);
  AOut.Put8(0);
  AOut.Put8(AUsed);
  AOut.PutZeros(8);    // no borders
  AOut.Put16(0x20C0);  // pattern colours: system foreground and background
  AOut.End(at);
}

// Four fonts, the cell formats and the styles.
void PutFormatting(TBIFFRecordBuffer& AOut) {
  for (int i = 0; i < 4; ++i) {
    const size_t at = AOut.Begin(kRecFONT);
    AOut.Put16(200);     // 10 pt
    AOut.Put16(0);       // plain
    AOut.Put16(0x7FFF);  // automatic colour
    AOut.Put16(400);     // normal weight
    AOut.Put16(0);       // no escapement
    AOut.PutZeros(4);    // underline, family, character set, reserved
    AOut.Put8(5);
    AOut.PutOptionChars(u"Arial");
    AOut.End(at);
  }
  // The style formats of Normal and of the outline levels (fonts as their
  // styles have them), the default cell format, then those of Comma,
  // Comma [0], Currency, Currency [0] and Percent.
  constexpr uint16_t kStyle = 0xFFF5, kCell = 0x0001;
  PutXF(AOut, 0, 0, kStyle, 0x00);
  for (uint16_t font : {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) PutXF(AOut, font, 0, kStyle, 0xF4);
  PutXF(AOut, 0, 0, kCell, 0x00);
  for (uint16_t format : {43, 41, 44, 42, 9}) PutXF(AOut, 1, format, kStyle, 0xF8);
  // The built-in styles: their format with the built-in bit, style id,
  // no outline level.
  constexpr struct {
    uint16_t XF;
    uint8_t Id;
  } kStyles[] = {{0, 0}, {16, 3}, {17, 6}, {18, 4}, {19, 7}, {20, 5}};
  for (const auto& s : kStyles) {
    const size_t at = AOut.Begin(kRecSTYLE);
    AOut.Put16(static_cast<uint16_t>(0x8000 | s.XF));
    AOut.Put8(s.Id);
    AOut.Put8(0xFF);
    AOut.End(at);
  }
}

}  // namespace

std::string BlankWorkbookStream() {
  // The records a new workbook is written with, in their order; the groups
  // the writer makes from the workbook are made here for the blank one.
  TBIFFRecordBuffer b;
  size_t sheetEntry = 0;
  TRecordStorageGlobals globals;
  globals.SetDefaultData();
  for (int32_t i = 0; i < globals.Default().Count(); ++i) {
    const TRecordData& r = *globals.Default().Items(i);
    switch (r.RecId) {
      case kRecTABID: b.WordRecord(kRecTABID, 1); break;
      case kRecINT_FORMATS: PutFormatting(b); break;
      case kRecINT_BOUNDSHEETS:
        sheetEntry = b.Begin(kRecBOUNDSHEET);
        b.Put32(0);  // the sheet's BOF offset, set below
        b.Put8(0);   // visible
        b.Put8(0);   // worksheet
        b.Put8(6);
        b.PutOptionChars(u"Sheet1");
        b.End(sheetEntry);
        break;
      case kRecINT_SST:
        b.Record(kRecSST, std::vector<uint8_t>(8, 0));
        b.WordRecord(kRecEXTSST, 8);
        break;
      case kRecINT_NAMES:
      case kRecINT_MSODRWGRP: break;
      default: b.Record(r.RecId, r.Data);
    }
  }
  b.Patch32(sheetEntry + 4, static_cast<uint32_t>(b.Size()));
  TRecordStorageSheet sheet;
  sheet.SetDefaultData();
  for (int32_t i = 0; i < sheet.Default().Count(); ++i) {
    const TRecordData& r = *sheet.Default().Items(i);
    switch (r.RecId) {
      case kRecINT_HEADER:
        b.Record(kRecHEADER, {});
        b.Record(kRecFOOTER, {});
        break;
      case kRecWINDOW2: {
        // The one sheet is the selected one.
        std::vector<uint8_t> body = r.Data;
        body[1] |= 0x02;
        b.Record(kRecWINDOW2, body);
        break;
      }
      default:
        if (r.RecId < kRecINT_PAGEBREAKES) b.Record(r.RecId, r.Data);
    }
  }
  return b.Release();
}

std::string BlankWorkbookFile() {
  TCompoundFile file;
  file.Root().CreateStream(u"Workbook")->SetData(BlankWorkbookStream());
  return file.SaveToBytes();
}

}  // namespace xls
