#pragma once
// Identifiers of the BIFF records, kRecXXX under their names, and the ids
// of the record storage's placeholders, which are not BIFF records. They
// come from the one table of records, BIFFRecords.def.

#include <cstdint>

namespace xls {

// Largest record body of BIFF8, and of the versions before it: a longer
// body goes on in CONTINUE records. The reader, the writer and everything
// that splits a body take the limit from here.
constexpr int32_t kMaxRecordSize97 = 8224;
constexpr int32_t kMaxRecordSize50 = 2080;

// Where a record stands: in the workbook globals, in a sheet, in both, or
// in a chart.
enum TBIFFRecordScope : uint8_t { bscGlobals = 1, bscSheet = 2, bscBoth = 3, bscChart = 4 };

#define BIFF_RECORD(Const, Id, Name, Read, Scope, GlobalsRank, SheetRank, Step, Part) \
  constexpr uint16_t kRec##Const = Id;
#include "workbook/biff/BIFFRecords.def"
#undef BIFF_RECORD

// Any id whose low byte is that of BOF, as the record storage merges them.
inline constexpr bool IsBOFRecord(uint16_t AId) { return (AId & 0xFF) == (kRecBOF & 0xFF); }

// The BOF records of BIFF2, 3, 4 and 5/8. Some chart records share
// their low byte, so the ids are compared whole.
inline constexpr bool IsBOFId(uint16_t AId) {
  return AId == kRecBOF2 || AId == kRecBOF3 || AId == kRecBOF4 || AId == kRecBOF;
}

}  // namespace xls
