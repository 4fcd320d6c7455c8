#pragma once
// The drawings of a BIFF8 workbook are parsed for reading and replayed for
// writing. A read keeps a sheet's drawing records as they stood in the
// file (MSODRAWING, OBJ, TXO, the CONTINUE records that carry their text,
// the substreams of embedded charts, NOTE) and the workbook's drawing group
// (MSODRAWINGGROUP with its continuations); the shapes and pictures are
// parsed from those kept records. A save writes the kept records back as
// they are unless the parsed drawing changed since the read: only then is
// it written anew, in place of exactly those records. A drawing that cannot
// be parsed stays raw with a warning, and the workbook reads on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workbook/model/XLSWarnings.h"

namespace xls {

struct TRecordData;
class TBIFF5;
class TChartRecord;
class TEscherDrawing;
class TMSOShape;
class TShapeOutsideMsoChart;
class TSheet;

// What the read made of a drawing (or of the drawing group).
struct TDrawingReadState {
  // Parsed: the objects are the drawing (a new workbook, or a read that
  // parsed it). False: the kept records are the drawing, and they are
  // written back whatever happens to the objects.
  bool Parsed = true;
  // What the parsed drawing wrote right after the read (empty: nothing).
  std::string Snapshot;
  // The group: pictures the file lists but that hold none were left out,
  // so the shapes' picture references were renumbered at the read.
  bool BlipsRenumbered = false;
};

// One flag per record of ARecs (a sheet's records in storage order): true
// for the records of its drawing.
std::vector<bool> SheetDrawingRecords(const std::vector<const TRecordData*>& ARecs);
// The same for a list of record ids (a chart's top-level records among them).
std::vector<bool> DrawingRecordFlags(const std::vector<uint16_t>& AIds);
// The same for the globals: the drawing group's records.
std::vector<bool> GroupDrawingRecords(const std::vector<const TRecordData*>& ARecs);
// The flagged records as a record stream (header and body each), for a
// parser to read.
std::string FlaggedRecordBytes(const std::vector<const TRecordData*>& ARecs, const std::vector<bool>& AFlags);

// After a read: parses the drawing group and every sheet's drawing from the
// kept records, renumbers the picture references, and notes what each
// writes now. Without AParse (drawings skipped, or a file before BIFF8)
// every drawing stays raw.
void ParseKeptDrawings(TBIFF5& AXLS, bool AParse);

// At a save, first the group, then each sheet: true and the bytes to write
// (complete records) when the drawing is written anew; false when its kept
// records go back as they are. A group written anew after its pictures were
// renumbered takes every sheet drawing along, so that the picture
// references agree with it.
bool DrawingGroupToWrite(TBIFF5& AXLS, std::string& ABytes);
bool SheetDrawingToWrite(TBIFF5& AXLS, TSheet& ASheet, bool AGroupWritten, std::string& ABytes);
// The same for the charts' own drawings (shapes drawn on a chart), which
// live among the records of the chart's tree: when the group is written
// anew after its pictures were renumbered, each is written anew into its
// tree; one that cannot be stays as read, with a warning.
void ChartDrawingsToWrite(TBIFF5& AXLS, bool AGroupWritten);
// Replaces the drawing records among ARoot's top-level records (one run of
// them) by the records ADrawing writes. EEscherError when the drawing's
// records do not stand in one run.
void WriteChartDrawingAnew(TChartRecord& ARoot, TEscherDrawing& ADrawing);

// Calls AVisit for the chart object of AShape and of every shape grouped
// under it.
void ForEachEmbeddedChart(TMSOShape& AShape, const std::function<void(TShapeOutsideMsoChart&)>& AVisit);
// Calls AVisit for the tree of every chart of the workbook held as one, with
// the chart's name for messages: the embedded charts of every parsed sheet
// drawing, then the chart sheets. Charts kept as raw records (and the
// charts of drawings kept raw) are left out: they are written back as read.
void ForEachChartTree(TBIFF5& AXLS, const std::function<void(TChartRecord&, const std::u16string&)>& AVisit);

// Before a save as .xlsx: the warnings above for every sheet whose drawing
// (parsed, or kept raw) holds such objects, and for every chart sheet.
void WarnDrawingsLeftOutOfXLSX(TBIFF5& AXLS);

}  // namespace xls
