// The sheet-level record groups on arbitrary bytes taken as a raw record
// stream: CONDFMT/CF, DVAL/DV, FILTERMODE/AUTOFILTERINFO/AUTOFILTER and
// MERGEDCELLS are read by a sheet's lists, single CF, DV and AUTOFILTER
// bodies by their items, and formulas decoded. What was read is written and
// read again, and must then be written the same way. Nothing may crash,
// hang or read outside the input; bad data raises EXLSException.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSStream.h"

namespace {

using namespace xls;

// Reads every group of the stream into the sheet; answers nothing, keeps
// whatever was read before a fault.
void ReadGroups(std::string_view ABytes, TSheet& ASheet) {
  TXLSStream s;
  s.OpenRawMemStreamRead(ABytes);
  TBIFFHeader h;
  std::vector<uint8_t> body;
  try {
    while (s.ReadHeader(h) == 4) {
      body.resize(h.Length);
      if (h.Length && s.Read(body.data(), h.Length) != h.Length) return;
      switch (h.RecID) {
        case 0x01B0: ASheet.ConditionalFormats().LoadFromStream(s, body); break;
        case 0x01B2: ASheet.Validations().LoadFromStream(s, body); break;
        case 0x009B:
        case 0x009D:
        case 0x009E: ASheet.Autofilters().LoadFromStream(s, h.RecID, body); break;
        case 0x00E5: {
          TBIFFByteReader r(body);
          for (uint16_t n = r.Word(); n > 0; --n) ASheet.MergedCells().Add(ReadRecCellArea(r));
          break;
        }
        case 0x01B1: {
          TCondFmtData d;
          d.ReadRecord(body);
          (void)d.RecordBody();
          break;
        }
        case 0x01BE: {
          TDataValidation v;
          v.ReadRecord(body);
          (void)v.RecordBody();
          break;
        }
        default: break;
      }
    }
  } catch (const EXLSException&) {
  }
}

std::string WriteGroups(TSheet& ASheet) {
  TXLSStream s;
  s.OpenRawMemStreamWrite();
  ASheet.ConditionalFormats().SaveToStream(s);
  ASheet.Validations().SaveToStream(s);
  ASheet.Autofilters().SaveToStream(s);
  return std::string(s.Memory());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TFormulaHandler handler;
  TSheets sheets(nullptr, nullptr, &handler);
  TSheet& sheet = *sheets.Add();
  ReadGroups(std::string_view(reinterpret_cast<const char*>(AData), ASize), sheet);
  // Formulas and the other readings of what was read.
  for (int32_t i = 0; i < sheet.Validations().Count(); ++i) {
    const TDataValidation& v = sheet.Validations()[i];
    try {
      (void)v.Expression1();
      (void)v.Expression2();
    } catch (const EXLSException&) {
    }
    std::vector<std::u16string> values;
    v.GetList(values);
  }
  for (int32_t i = 0; i < sheet.ConditionalFormats().Count(); ++i)
    for (int32_t k = 0; k < 3; ++k) {
      const TCondFmtData& c = sheet.ConditionalFormats()[i].Condition(k);
      try {
        (void)c.Formula1();
        (void)c.GetFormulaRel2(0, 1, 1);
      } catch (const EXLSException&) {
      }
    }
  for (int32_t i = 0; i < sheet.Autofilters().Count(); ++i)
    if (const TAutoFilter* f = sheet.Autofilters()[i]) {
      (void)f->FilterFloatValue(1);
      (void)f->FilterStringValue(u"a");
    }
  // Written, read and written again: the same records.
  std::string first;
  try {
    first = WriteGroups(sheet);
  } catch (const EXLSException&) {
    return 0;  // too large for its record
  }
  TSheet& again = *sheets.Add();
  ReadGroups(first, again);
  if (WriteGroups(again) != first) std::abort();
  return 0;
}
