#pragma once
// Which of the records a storage keeps raw make up a drawing. A read keeps
// a sheet's drawing records as they stood in the file (MSODRAWING, OBJ,
// TXO, the CONTINUE records that carry their text, the substreams of
// embedded charts, NOTE) and the workbook's drawing group (MSODRAWINGGROUP
// with its continuations). The parser reads them from there, and a save
// that writes a changed drawing anew leaves exactly these out.

#include <cstdint>
#include <string>
#include <vector>

namespace xls {

struct TRecordData;

// One flag per record of ARecs (a sheet's records in storage order): true
// for the records of its drawing.
std::vector<bool> SheetDrawingRecords(const std::vector<const TRecordData*>& ARecs);
// The same for the globals: the drawing group's records.
std::vector<bool> GroupDrawingRecords(const std::vector<const TRecordData*>& ARecs);
// The flagged records as a record stream (header and body each), for a
// parser to read.
std::string FlaggedRecordBytes(const std::vector<const TRecordData*>& ARecs, const std::vector<bool>& AFlags);

}  // namespace xls
