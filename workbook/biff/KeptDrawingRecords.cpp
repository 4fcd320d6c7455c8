/*
 * Marks records by position in one forward pass and joins the marked ones into a byte stream. Both
 * scans return one flag per input record, so the flags fit only the list they were made from. A
 * CONTINUE belongs to whatever run precedes it, so the records must be in storage order.
 */
#include "workbook/biff/KeptDrawingRecords.h"

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"

namespace xls {

std::vector<bool> SheetDrawingRecords(const std::vector<const TRecordData*>& ARecs) {
  std::vector<bool> flags(ARecs.size(), false);
  bool inDrawing = false;  // the record before is one of the drawing's
  bool seenDrawing = false;
  for (size_t i = 0; i < ARecs.size(); ++i) {
    const uint16_t id = ARecs[i]->RecId;
    switch (id) {
      case kRecMSODRAWING:
        seenDrawing = true;
        flags[i] = inDrawing = true;
        break;
      case kRecOBJ:
      case kRecTXO:
        // Before the first MSODRAWING these stay unflagged, and so does a CONTINUE after them.
        flags[i] = inDrawing = seenDrawing;
        // An embedded chart's substream follows its OBJ.
        if (id == kRecOBJ && seenDrawing && i + 1 < ARecs.size() && IsBOFId(ARecs[i + 1]->RecId)) {
          // Substreams can nest, so depth finds the matching end: BOF BOF EOF EOF counts 1, 2, 1,
          // 0 and stops at the last.
          int32_t depth = 0;
          size_t j = i + 1;
          for (; j < ARecs.size(); ++j) {
            flags[j] = true;
            if (IsBOFId(ARecs[j]->RecId))
              ++depth;
            else if (ARecs[j]->RecId == kRecEOF && --depth == 0)
              break;
          }
          // Resumes after the closing EOF; without one, everything to the end is flagged and the
          // scan finishes.
          i = j < ARecs.size() ? j : ARecs.size() - 1;
        }
        break;
      case kRecNOTE:
        flags[i] = inDrawing = seenDrawing;
        break;
      case kRecCONTINUE: flags[i] = inDrawing; break;
      // Ends the run for CONTINUE only; seenDrawing stays set, so a later NOTE still counts.
      default: inDrawing = false;
    }
  }
  return flags;
}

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

std::string FlaggedRecordBytes(const std::vector<const TRecordData*>& ARecs, const std::vector<bool>& AFlags) {
  std::string bytes;
  for (size_t i = 0; i < ARecs.size() && i < AFlags.size(); ++i) {
    if (!AFlags[i]) continue;
    const TRecordData& r = *ARecs[i];
    const uint16_t length = static_cast<uint16_t>(r.Data.size());
    // Id and length go low byte first: 0x1234 becomes 34 12.
    const char head[4] = {static_cast<char>(r.RecId & 0xFF), static_cast<char>(r.RecId >> 8),
                          static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
    bytes.append(head, 4);
    bytes.append(reinterpret_cast<const char*>(r.Data.data()), r.Data.size());
  }
  return bytes;
}

}  // namespace xls
