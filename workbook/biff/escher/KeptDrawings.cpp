/*
 * Turns the drawing records a read left in record storage into shapes, pictures and charts, and
 * decides at save time whether those objects replace the records. Flag functions pick the drawing
 * records out of a list, the flagged ones are joined into one byte string, and the drawing classes
 * load from a stream over it. ParseKeptDrawings does this and keeps a snapshot of the bytes each
 * loaded drawing writes. The write functions build the bytes again and compare them with the
 * snapshot, so they depend on ParseKeptDrawings having set Parsed, Snapshot and BlipsRenumbered.
 * What cannot be loaded stays raw, with a warning.
 */
#include "workbook/biff/escher/KeptDrawings.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>

#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFFontNumbers.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/chart/SheetCharts.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/EscherGroup.h"
#include "workbook/biff/escher/ShapeObject.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

// The flags line up with ARecs by index. The choice depends on the record ids alone, which lets
// chart trees share the same rules through DrawingRecordFlags.
std::vector<bool> SheetDrawingRecords(const std::vector<const TRecordData*>& ARecs) {
  std::vector<uint16_t> ids;
  ids.reserve(ARecs.size());
  for (const TRecordData* r : ARecs) ids.push_back(r->RecId);
  return DrawingRecordFlags(ids);
}

// One pass with two states: seenDrawing stays true from the first MSODRAWING on, while inDrawing
// follows the record just before and decides who owns a CONTINUE. For the ids MSODRAWING, OBJ,
// BOF, EOF, CONTINUE, other, CONTINUE, NOTE the flags are 1 1 1 1 1 0 0 1: the second CONTINUE
// belongs to the foreign record, but the NOTE still counts because a drawing was seen.
std::vector<bool> DrawingRecordFlags(const std::vector<uint16_t>& AIds) {
  std::vector<bool> flags(AIds.size(), false);
  bool inDrawing = false;  // the record before is one of the drawing's
  bool seenDrawing = false;
  for (size_t i = 0; i < AIds.size(); ++i) {
    const uint16_t id = AIds[i];
    switch (id) {
      case kRecMSODRAWING:
        seenDrawing = true;
        flags[i] = inDrawing = true;
        break;
      case kRecOBJ:
      case kRecTXO:
        // An OBJ or TXO ahead of the first MSODRAWING is not flagged, so the first flagged record
        // is always an MSODRAWING, which ReadSheetDrawing requires.
        flags[i] = inDrawing = seenDrawing;
        // An embedded chart's substream follows its OBJ.
        if (id == kRecOBJ && seenDrawing && i + 1 < AIds.size() && IsBOFId(AIds[i + 1])) {
          // The whole substream is flagged whatever its records are. depth counts nested BOF
          // records: BOF BOF EOF EOF goes 1, 2, 1, 0 and ends at the second EOF.
          int32_t depth = 0;
          size_t j = i + 1;
          for (; j < AIds.size(); ++j) {
            flags[j] = true;
            // depth drops only on an EOF, as the id test comes first in the condition; other
            // records leave it as it is.
            if (IsBOFId(AIds[j]))
              ++depth;
            else if (AIds[j] == kRecEOF && --depth == 0)
              break;
          }
          // Resumes at the closing EOF, which the outer loop then steps past. Without a closing
          // EOF, j has reached the end and the outer loop stops too. inDrawing is still true, so a
          // CONTINUE right after the chart belongs to the drawing.
          i = j < AIds.size() ? j : AIds.size() - 1;
        }
        break;
      case kRecNOTE:
        flags[i] = inDrawing = seenDrawing;
        break;
      // Takes the state of the record before and leaves it unchanged, so a chain of CONTINUE
      // records shares one owner.
      case kRecCONTINUE: flags[i] = inDrawing; break;
      default: inDrawing = false;
    }
  }
  return flags;
}

// Flags each MSODRAWINGGROUP and the CONTINUE records directly behind it. Another record ends the
// run, and a later MSODRAWINGGROUP starts a new one.
std::vector<bool> GroupDrawingRecords(const std::vector<const TRecordData*>& ARecs) {
  std::vector<bool> flags(ARecs.size(), false);
  bool inGroup = false;
  for (size_t i = 0; i < ARecs.size(); ++i) {
    const uint16_t id = ARecs[i]->RecId;
    if (id == kRecMSODRAWINGGROUP)
      inGroup = true;
    else if (id != kRecCONTINUE)
      inGroup = false;
    flags[i] = inGroup;
  }
  return flags;
}

// Rebuilds the file form of the flagged records: id and length as little-endian 16-bit values,
// then the body. A record 0x00EC with 3 bytes of data becomes EC 00 03 00 and those 3 bytes, 7 in
// all. The length field holds at most 65535. Records beyond the end of the shorter list are
// ignored.
std::string FlaggedRecordBytes(const std::vector<const TRecordData*>& ARecs, const std::vector<bool>& AFlags) {
  std::string bytes;
  for (size_t i = 0; i < ARecs.size() && i < AFlags.size(); ++i) {
    if (!AFlags[i]) continue;
    const TRecordData& r = *ARecs[i];
    const uint16_t length = static_cast<uint16_t>(r.Data.size());
    AppendLE16(bytes, r.RecId);
    AppendLE16(bytes, length);
    bytes.append(reinterpret_cast<const char*>(r.Data.data()), r.Data.size());
  }
  return bytes;
}

}  // namespace xls

// ---- Parsing what a read kept ----------------------------------------------------------------

namespace xls {

namespace {

// The list borrows the storage's records and owns nothing, so it must not outlive them.
std::vector<const TRecordData*> StorageList(const TBaseRecordStorage& AStorage) {
  std::vector<const TRecordData*> list;
  list.reserve(static_cast<size_t>(AStorage.Count()));
  for (int32_t i = 0; i < AStorage.Count(); ++i) list.push_back(AStorage.Items(i));
  return list;
}

// A NOTE record of BIFF8: row, column, options, object id, author.
void ApplyNote(TEscherDrawing& ADrawing, std::span<const uint8_t> ABody) {
  // The words are read in declaration order, which is the order in the record: row comes first
  // here, while SetNoteData takes the column first.
  TBIFFByteReader r(ABody);
  const uint16_t row = r.Word(), col = r.Word(), options = r.Word(), objId = r.Word();
  std::u16string author;
  // The author needs at least 3 bytes, a 16-bit character count and a flag byte; with less left it
  // stays empty. The size is checked before the characters are read: a count of 5 needs 5 bytes in
  // the narrow form and 10 in the wide one.
  if (r.Remaining() >= 3) {
    const uint16_t count = r.Word();
    const bool wide = (r.Byte() & 0x01) != 0;
    const size_t width = wide ? 2 : 1;
    if (static_cast<size_t>(count) * width > r.Remaining())
      throw EEscherError("NOTE record: the author runs past the record");
    author.reserve(count);
    for (uint16_t i = 0; i < count; ++i) author += wide ? static_cast<char16_t>(r.Word()) : static_cast<char16_t>(r.Byte());
  }
  ADrawing.SetNoteData(col, row, options, objId, author, ABody);
}

// Loads ADrawing from record bytes that must start with an MSODRAWING. It throws on anything
// unexpected and may then leave ADrawing half filled, so the caller has to clear or drop it.
void ReadSheetDrawing(TEscherDrawing& ADrawing, const std::string& ABytes) {
  TXLSStream stream;
  stream.OpenRawMemStreamRead(ABytes);
  TBIFFHeader header;
  if (stream.ReadHeader(header) < 4 || header.RecID != kRecMSODRAWING)
    throw EEscherError("Expected record missing: MSODRAWING");
  // CONTINUE handling is on only while the drawing itself loads; the notes behind it are read as
  // separate records.
  stream.BeginCONTINUERead();
  ADrawing.LoadFromStream(stream, header);
  stream.EndCONTINUERead();
  // What follows the drawing: its notes. Anything else means the records
  // were not what the drawing says they are.
  std::vector<uint8_t> body;
  // A header shorter than 4 bytes means the end of the stream. The body buffer is reused, and an
  // empty body skips the read.
  while (stream.ReadHeader(header) >= 4) {
    body.resize(header.Length);
    if (header.Length) stream.Read(body.data(), header.Length);
    if (header.RecID != kRecNOTE) {
      char text[64];
      std::snprintf(text, sizeof text, "Record %.4X after the last shape of the drawing", header.RecID);
      throw EEscherError(text);
    }
    ApplyNote(ADrawing, body);
  }
}

// The bytes a save would write for the drawing, used both for the snapshot and for the later
// comparison. A drawing without shapes gives an empty string, so deleting the last shape of a
// sheet shows up as a change.
std::string DrawingBytes(TEscherDrawing& ADrawing) {
  if (ADrawing.ShapeCount() == 0) return {};
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  ADrawing.SaveToStream(stream);
  return std::string(stream.Memory());
}

// The counterpart of DrawingBytes for the drawing group; a group without data gives an empty
// string.
std::string GroupBytes(TEscherGroup& AGroup) {
  if (!AGroup.HasData()) return {};
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  AGroup.WriteToStream(stream);
  return std::string(stream.Memory());
}

void WarnKeptRaw(TBIFF5& AXLS, const std::u16string& AWhere, const std::exception& AError,
                 int32_t ACode = kWarnDrawingKeptRaw) {
  // The library's own exceptions carry a UTF-16 message; for other exceptions the what() text is
  // converted.
  const EXLSException* xls = dynamic_cast<const EXLSException*>(&AError);
  AXLS.Manager()->Errors()->Warning(AWhere + u" cannot be read; its records are kept as they are (" +
                                        (xls ? xls->Message() : U16(AError.what())) + u")",
                                    ACode);
}

// The drawing of the shapes drawn on a chart, from the drawing records
// among the chart's top-level records (which keep them); nullptr when it
// has none.
std::unique_ptr<TEscherDrawing> ReadChartDrawing(TBIFF5& AXLS, const TChartRecord& ARoot,
                                                 const std::vector<int32_t>& ABlips) {
  // One id per top-level record, so that a flag's index is also the record's index in ARoot.
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < ARoot.Count(); ++i) ids.push_back(ARoot.GetItems(i).RecId());
  const std::vector<bool> flags = DrawingRecordFlags(ids);
  std::string bytes;
  for (int32_t i = 0; i < ARoot.Count(); ++i) {
    if (!flags[static_cast<size_t>(i)]) continue;
    const TChartRecord& r = ARoot.GetItems(i);
    const uint16_t length = static_cast<uint16_t>(r.Length());
    AppendLE16(bytes, r.RecId());
    AppendLE16(bytes, length);
    bytes.append(reinterpret_cast<const char*>(r.Data().data()), r.Length());
  }
  if (bytes.empty()) return nullptr;
  auto drawing = std::make_unique<TEscherDrawing>(&AXLS.MSOPictures(), &AXLS.Fonts(), &AXLS.InternalNames());
  ReadSheetDrawing(*drawing, bytes);
  // Needs the loaded shapes, so it follows the read. ABlips is the table ParseKeptDrawings took
  // from the drawing group.
  drawing->AssignBlipIds(ABlips);
  return drawing;
}

// Reads a chart's raw records into its tree (AParse) and, when asked, its
// drawing; a chart that cannot be read stays raw with a warning.
template <typename TChart>
void ParseChart(TBIFF5& AXLS, TChart& AChart, const std::function<void()>& AParse, const std::u16string& AWhere,
                bool AWithDrawing, const std::vector<int32_t>& ABlips) {
  // The two steps fail separately. If the tree cannot be parsed, its drawing is not tried, as it
  // is taken from the tree's records; if only the drawing fails, the parsed tree stays.
  try {
    AParse();
  } catch (const std::exception& e) {
    WarnKeptRaw(AXLS, AWhere, e, kWarnChartKeptRaw);
    return;
  }
  if (!AWithDrawing) return;
  try {
    if (auto drawing = ReadChartDrawing(AXLS, *AChart.Record(), ABlips)) AChart.AddDrawing(std::move(drawing));
  } catch (const std::exception& e) {
    WarnKeptRaw(AXLS, u"The drawing of " + AWhere, e);
  }
}

std::u16string EmbeddedChartWhere(const TShapeOutsideMsoChart& AChart, const TSheet& ASheet) {
  return u"Chart " + U16(std::to_string(AChart.ObjId())) + u" of sheet \"" + ASheet.Name() + u"\"";
}

void ParseEmbeddedCharts(TBIFF5& AXLS, TMSOShape& AShape, const std::shared_ptr<const TBIFFFontNumbers>& AFonts,
                         const std::vector<int32_t>& ABlips, const TSheet& ASheet) {
  // Charts inside groups are reached too. ParseChart turns a failure into a warning, so one bad
  // chart does not make the sheet's whole drawing fall back to raw records.
  ForEachEmbeddedChart(AShape, [&](TShapeOutsideMsoChart& AChart) {
    ParseChart(AXLS, AChart, [&] { AChart.ParseRawRecords(AFonts); }, EmbeddedChartWhere(AChart, ASheet), true,
               ABlips);
  });
}

// With AWithDrawings false only the trees are parsed and ABlips is not used, so callers without a
// loaded drawing group pass an empty list.
void ParseChartSheets(TBIFF5& AXLS, const TBIFFFontNumbers& AFonts, bool AWithDrawings,
                      const std::vector<int32_t>& ABlips) {
  TSheetCharts& charts = AXLS.SheetCharts();
  for (int32_t i = 0; i < charts.Count(); ++i) {
    TSheetChart& chart = charts.Items(i);
    ParseChart(AXLS, chart, [&] { chart.ParseRawRecords(AFonts); }, u"Chart sheet \"" + chart.Name() + u"\"",
               AWithDrawings, ABlips);
  }
}

std::u16string SheetWhere(const TSheet& ASheet) { return u"The drawing of sheet \"" + ASheet.Name() + u"\""; }

// The objects a save as .xlsx leaves out, by the OBJ type and the ftCmo
// option word of each.
struct TLeftOut {
  // Add only ever sets these flags, so one TLeftOut can gather a whole sheet and still give a
  // single warning of each kind.
  bool Charts = false, Controls = false, Shapes = false;

  // Pictures, notes and groups set no flag. A drop-down counts as a control unless bit 0x0100
  // marks it as an AutoFilter arrow: options 0x2101 are passed over, 0x2011 are counted. Types not
  // listed count as shapes, and so does the -1 of a shape without an object type.
  void Add(int32_t AObjType, uint16_t ACmoOptions) {
    constexpr uint16_t kAutoFilterArrow = 0x0100;
    switch (AObjType) {
      case kObjPicture:
      case kObjNote:
      case 0:  // a group: its members tell
        break;
      case kObjChart: Charts = true; break;
      case kObjButton:
      case kObjCheckBox:
      case kObjOptionButton:
      case 13:  // edit box
      case kObjLabel:
      case 15:  // dialog box
      case 16:  // spinner
      case kObjScrollBar:
      case kObjListBox:
      case kObjGroupBox: Controls = true; break;
      case kObjDropDown:
        if (!(ACmoOptions & kAutoFilterArrow)) Controls = true;
        break;
      default: Shapes = true; break;
    }
  }

  void AddShape(const TMSOShape& AShape) {
    const TShapeOutsideMso* object = AShape.ShpInterface();
    uint16_t options = object ? object->ObjOptions() : 0;
    const int32_t at = AShape.OBJ().FindRecord(kFtCmo);
    // The option word of a stored ftCmo sub-record wins over the one from the object. Its Data
    // starts behind the sub-record's 4-byte header, so the word is at offset 4 and needs 6 bytes.
    if (at >= 0 && AShape.OBJ().Items(at)->Data.size() >= 6) options = ObjWord(AShape.OBJ().Items(at)->Data, 4);
    Add(AShape.ObjType(), options);
    if (const auto* group = dynamic_cast<const TShapeGroup*>(&AShape))
      for (int32_t i = 0; i < group->Count(); ++i) AddShape(group->Items(i));
  }

  // The OBJ records among a drawing kept raw.
  void AddRecords(const std::vector<const TRecordData*>& ARecs, const std::vector<bool>& AFlags) {
    // AFlags must be at least as long as ARecs, since it is indexed without a check.
    for (size_t i = 0; i < ARecs.size(); ++i) {
      const std::vector<uint8_t>& body = ARecs[i]->Data;
      if (!AFlags[i] || ARecs[i]->RecId != kRecOBJ) continue;
      // The raw body still has the 4-byte sub-record header in front, so type and options are at
      // offsets 4 and 8, not 0 and 4 as in AddShape, and 10 bytes are needed. An OBJ that does not
      // start with ftCmo counts as a shape.
      if (body.size() >= 10 && ObjWord(body, 0) == kFtCmo)
        Add(ObjWord(body, 4), ObjWord(body, 8));
      else
        Shapes = true;
    }
  }
};

}  // namespace

// Depth first: the shape's own chart, then the children of a group in order. A shape without an
// object interface is simply passed over.
void ForEachEmbeddedChart(TMSOShape& AShape, const std::function<void(TShapeOutsideMsoChart&)>& AVisit) {
  if (auto* chart = dynamic_cast<TShapeOutsideMsoChart*>(AShape.ShpInterface())) AVisit(*chart);
  if (auto* group = dynamic_cast<TShapeGroup*>(&AShape))
    for (int32_t i = 0; i < group->Count(); ++i) ForEachEmbeddedChart(group->Items(i), AVisit);
}

// Visits the embedded charts sheet by sheet, then the chart sheets. Sheets whose drawing stayed
// raw are skipped, as are charts without a parsed tree.
void ForEachChartTree(TBIFF5& AXLS, const std::function<void(TChartRecord&, const std::u16string&)>& AVisit) {
  TSheets& sheets = AXLS.Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TSheet& sheet = sheets.GetSheet(i);
    if (!sheet.DrawingState().Parsed) continue;
    TEscherDrawing& drawing = sheet.EscherDrawing();
    for (int32_t k = 0; k < drawing.ShapeCount(); ++k)
      ForEachEmbeddedChart(drawing.Shapes(k), [&](TShapeOutsideMsoChart& AChart) {
        if (AChart.Record()) AVisit(*AChart.Record(), EmbeddedChartWhere(AChart, sheet));
      });
  }
  TSheetCharts& charts = AXLS.SheetCharts();
  for (int32_t i = 0; i < charts.Count(); ++i)
    if (charts.Items(i).Record()) AVisit(*charts.Items(i).Record(), u"chart sheet \"" + charts.Items(i).Name() + u"\"");
}

// The order matters: the drawing group first, since the picture table comes from it, then the
// sheet drawings with their embedded charts, then the chart sheets, and the group's snapshot last.
// With AParse false only the chart sheets' trees are parsed and the drawings stay raw.
void ParseKeptDrawings(TBIFF5& AXLS, bool AParse) {
  TEscherGroup& group = AXLS.MSOPictures();
  TDrawingReadState& groupState = AXLS.DrawingGroupState();
  TSheets& sheets = AXLS.Sheets();
  // Sheet drawings depend on the group, so once the group is raw no sheet may count as parsed
  // either.
  const auto keepAllRaw = [&] {
    groupState.Parsed = false;
    for (int32_t i = 0; i < sheets.Count(); ++i) sheets.GetSheet(i).DrawingState().Parsed = false;
  };
  // Chart trees need a BIFF8 file; the drawings of charts are parsed with
  // the other drawings.
  const bool charts = AXLS.ReadVersion() == xvExcel97;
  const auto fonts = std::make_shared<const TBIFFFontNumbers>(AXLS);
  if (!AParse) {
    keepAllRaw();
    if (charts) ParseChartSheets(AXLS, *fonts, false, {});
    return;
  }
  {
    const std::vector<const TRecordData*> recs = StorageList(AXLS.Records());
    const std::vector<bool> flags = GroupDrawingRecords(recs);
    try {
      // A workbook without group records skips the load but still counts as parsed, so drawings
      // can be added to it later.
      if (std::find(flags.begin(), flags.end(), true) != flags.end()) {
        TXLSStream stream;
        stream.OpenRawMemStreamRead(FlaggedRecordBytes(recs, flags));
        TBIFFHeader header;
        // The header needs no check: GroupDrawingRecords can start a run only at an
        // MSODRAWINGGROUP.
        stream.ReadHeader(header);
        stream.BeginCONTINUERead();
        group.LoadFromStream(stream);
        stream.EndCONTINUERead();
      }
      groupState.Parsed = true;
    } catch (const std::exception& e) {
      // Without the group no sheet drawing can be written anew: all stay raw.
      group.Clear();
      keepAllRaw();
      WarnKeptRaw(AXLS, u"The drawing group", e);
      if (charts) ParseChartSheets(AXLS, *fonts, false, {});
      return;
    }
  }
  std::vector<int32_t> blips;
  group.Pictures().GetBlipIds(blips);
  // The ids are compared with their own positions: 0, 1, 2 changes nothing, while 0, 2, 1 sets the
  // flag. From then on, writing the group anew means that drawings referring to pictures must be
  // written anew too.
  for (size_t i = 0; i < blips.size(); ++i)
    if (blips[i] != static_cast<int32_t>(i)) groupState.BlipsRenumbered = true;
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TSheet& sheet = sheets.GetSheet(i);
    TEscherDrawing& drawing = sheet.EscherDrawing();
    TDrawingReadState& state = sheet.DrawingState();
    const std::vector<const TRecordData*> recs = StorageList(sheet.Records());
    const std::vector<bool> flags = SheetDrawingRecords(recs);
    // Each sheet has its own try block, so a sheet that fails becomes raw without touching the
    // others.
    try {
      if (std::find(flags.begin(), flags.end(), true) != flags.end()) {
        ReadSheetDrawing(drawing, FlaggedRecordBytes(recs, flags));
        drawing.AssignBlipIds(blips);
        if (charts)
          for (int32_t k = 0; k < drawing.ShapeCount(); ++k) ParseEmbeddedCharts(AXLS, drawing.Shapes(k), fonts, blips, sheet);
      }
      // Taken after the picture ids and charts are in place, so that loading itself does not look
      // like an edit later. It also tries out writing: a drawing that loads but cannot be written
      // ends up raw. A sheet without drawing records gets an empty snapshot, and its first added
      // shape then differs from it.
      state.Snapshot = DrawingBytes(drawing);
      state.Parsed = true;
    } catch (const std::exception& e) {
      // Drops what was loaded before the error, so that no partial drawing remains beside the raw
      // records.
      drawing.Clear();
      state.Parsed = false;
      state.Snapshot.clear();
      WarnKeptRaw(AXLS, SheetWhere(sheet), e);
    }
    // The shapes are complete only now, with their objects.
    sheet.FileDrawingShapes();
  }
  if (charts) ParseChartSheets(AXLS, *fonts, true, blips);
  try {
    // Taken after the drawings have loaded, so changes they made to the group do not count as
    // edits. If the group cannot be written, the sheets go back to raw although their shapes are
    // still in memory; SheetDrawingToWrite warns about those.
    groupState.Snapshot = GroupBytes(group);
  } catch (const std::exception& e) {
    keepAllRaw();
    WarnKeptRaw(AXLS, u"The drawing group", e);
  }
}

// True when the group's records are to be replaced by ABytes. ABytes is also filled when the
// result is false because nothing changed, but not when the group stayed raw.
bool DrawingGroupToWrite(TBIFF5& AXLS, std::string& ABytes) {
  const TDrawingReadState& state = AXLS.DrawingGroupState();
  if (!state.Parsed) return false;
  TSheets& sheets = AXLS.Sheets();
  // Runs before GroupBytes so that the reference counts are up to date in the bytes compared and
  // written.
  for (int32_t i = 0; i < sheets.Count(); ++i)
    if (sheets.GetSheet(i).DrawingState().Parsed) sheets.GetSheet(i).EscherDrawing().SetBlipRefCount();
  ABytes = GroupBytes(AXLS.MSOPictures());
  return AXLS.RewriteDrawings() || ABytes != state.Snapshot;
}

// Replaces the chart's drawing records in the tree with newly written ones at the same place. A
// tree without drawing records is left alone.
void WriteChartDrawingAnew(TChartRecord& ARoot, TEscherDrawing& ADrawing) {
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < ARoot.Count(); ++i) ids.push_back(ARoot.GetItems(i).RecId());
  const std::vector<bool> flags = DrawingRecordFlags(ids);
  const auto first = std::find(flags.begin(), flags.end(), true);
  if (first == flags.end()) return;
  // base() of the reverse search points one past the last flagged record. With flags 0 0 1 1 1 0,
  // first is at 2 and last at 5, three records; with 0 0 1 0 1 0 there is a gap, and the call
  // throws before anything has changed.
  const auto last = std::find(flags.rbegin(), flags.rend(), true).base();
  if (std::find(first, last, false) != last) throw EEscherError("The chart's drawing records are not in one run");
  // The new records first, so that a drawing that cannot be written leaves
  // the tree as it was.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> records;
  TXLSStream stream;
  stream.OpenRawMemStreamRead(DrawingBytes(ADrawing));
  TBIFFHeader header;
  while (stream.ReadHeader(header) >= 4) {
    std::vector<uint8_t> body(header.Length);
    if (header.Length) stream.Read(body.data(), header.Length);
    records.emplace_back(header.RecID, std::move(body));
  }
  const auto at = static_cast<int32_t>(first - flags.begin());
  // Deletes at the same index each time, because the records behind move down by one.
  for (auto n = static_cast<int32_t>(last - first); n > 0; --n) ARoot.DeleteRecord(at);
  for (size_t k = 0; k < records.size(); ++k) {
    // The copy below relies on the new record's Data being as long as the length passed here.
    TChartRecord& r = ARoot.InsertRecord(at + static_cast<int32_t>(k), records[k].first,
                                         static_cast<uint16_t>(records[k].second.size()), false);
    std::copy(records[k].second.begin(), records[k].second.end(), r.Data().begin());
  }
}

// Nothing to do unless the group is written anew with renumbered pictures; otherwise the picture
// references in the trees still hold. The trees are changed in place, so this has to run before
// they are saved.
void ChartDrawingsToWrite(TBIFF5& AXLS, bool AGroupWritten) {
  if (!AGroupWritten || !AXLS.DrawingGroupState().BlipsRenumbered) return;
  ForEachChartTree(AXLS, [&AXLS](TChartRecord& ARoot, const std::u16string& AWhere) {
    TEscherDrawing* drawing = ARoot.Owner() ? ARoot.Owner()->ChartDrawing() : nullptr;
    if (!drawing || drawing->ShapeCount() == 0) return;
    // A failure ends in a warning for this chart alone, and the visit goes on to the next one.
    try {
      WriteChartDrawingAnew(ARoot, *drawing);
    } catch (const std::exception& e) {
      const EXLSException* xls = dynamic_cast<const EXLSException*>(&e);
      AXLS.Manager()->Errors()->Warning(
          u"The drawing of " + AWhere + u" is written as it was read: its picture references may name other pictures (" +
              (xls ? xls->Message() : U16(e.what())) + u")",
          kWarnDrawingKeptRaw);
    }
  });
}

// Gives at most one warning of each kind for a sheet, however many objects it has, and one for
// each chart sheet. Sheets kept raw are judged by their OBJ records, parsed ones by their shapes.
void WarnDrawingsLeftOutOfXLSX(TBIFF5& AXLS) {
  TXLSErrorManager* errors = AXLS.Manager()->Errors();
  if (!errors) return;
  TSheets& sheets = AXLS.Sheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TSheet& sheet = sheets.GetSheet(i);
    TLeftOut left;
    if (sheet.DrawingState().Parsed) {
      const TEscherDrawing& drawing = sheet.EscherDrawing();
      for (int32_t k = 0; k < drawing.ShapeCount(); ++k) left.AddShape(drawing.Shapes(k));
    } else {
      const std::vector<const TRecordData*> recs = StorageList(sheet.Records());
      left.AddRecords(recs, SheetDrawingRecords(recs));
    }
    const std::u16string where = u"Sheet \"" + sheet.Name() + u"\": its ";
    const std::u16string what = u" are not written to the .xlsx file";
    if (left.Charts) errors->Warning(where + u"charts" + what, kWarnXLSXChartsLeftOut);
    if (left.Controls) errors->Warning(where + u"form controls" + what, kWarnXLSXControlsLeftOut);
    if (left.Shapes) errors->Warning(where + u"text boxes and shapes" + what, kWarnXLSXShapesLeftOut);
  }
  const TSheetCharts& charts = AXLS.SheetCharts();
  for (int32_t i = 0; i < charts.Count(); ++i)
    errors->Warning(u"Chart sheet \"" + charts.Items(i).Name() + u"\" is not written to the .xlsx file",
                    kWarnXLSXChartsLeftOut);
}

// True when the sheet's drawing records are to be replaced by ABytes. ABytes may then be empty,
// when the shapes read from the file have been deleted.
bool SheetDrawingToWrite(TBIFF5& AXLS, TSheet& ASheet, bool AGroupWritten, std::string& ABytes) {
  const TDrawingReadState& state = ASheet.DrawingState();
  if (!state.Parsed) {
    // The raw records go back unchanged, so the warning is given only where that matters: shapes
    // in memory that will not be saved, or picture references that no longer match a renumbered
    // group.
    if (ASheet.EscherDrawing().ShapeCount() > 0 || (AGroupWritten && AXLS.DrawingGroupState().BlipsRenumbered))
      AXLS.Manager()->Errors()->Warning(SheetWhere(ASheet) + u" could not be read; it is written back as it was read",
                                        kWarnDrawingKeptRaw);
    return false;
  }
  ABytes = DrawingBytes(ASheet.EscherDrawing());
  // Renumbered pictures force a rewrite even when the shapes are unchanged, because the old
  // records refer to pictures by their former numbers.
  return (AGroupWritten && AXLS.DrawingGroupState().BlipsRenumbered) || AXLS.RewriteDrawings() ||
         ABytes != state.Snapshot;
}

}  // namespace xls
