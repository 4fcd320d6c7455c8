// A sheet drawing on arbitrary bytes taken as the records from the sheet's
// first MSODRAWING on (OBJ, TXO, CONTINUE, chart substreams and NOTE
// records among them): read, and when it reads, written, read again and
// written again with the same bytes. Nothing may crash, hang or read
// outside the input; bad data raises EXLSException.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherDrawing.h"

namespace {

using namespace xls;

// Reads the drawing and the NOTE records after it; false when the input
// holds no drawing to start with.
bool ReadDrawing(const std::string& ABytes, TEscherDrawing& ADrawing) {
  TXLSStream s;
  s.OpenRawMemStreamRead(ABytes);
  TBIFFHeader h;
  if (s.ReadHeader(h) < 4 || h.RecID != kRecMSODRAWING) return false;
  s.BeginCONTINUERead();
  ADrawing.LoadFromStream(s, h);
  s.EndCONTINUERead();
  while (s.ReadHeader(h) == 4 && h.RecID == kRecNOTE) {
    std::string body(h.Length, '\0');
    s.Read(body.data(), h.Length);
    if (body.size() < 8) continue;
    const auto word = [&body](size_t AAt) {
      return static_cast<uint16_t>(static_cast<uint8_t>(body[AAt]) | (static_cast<uint8_t>(body[AAt + 1]) << 8));
    };
    try {
      ADrawing.SetNoteData(word(2), word(0), word(4), word(6), u"");
    } catch (const EXLSException&) {
      // A NOTE without its shape.
    }
  }
  return true;
}

std::string Saved(TEscherDrawing& ADrawing) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  ADrawing.SaveToStream(w);
  return std::string(w.Memory());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 20)) return 0;
  const std::string input(reinterpret_cast<const char*>(AData), ASize);
  TEscherGroup group;
  TEscherDrawing drawing(&group, nullptr, nullptr);
  try {
    if (!ReadDrawing(input, drawing)) return 0;
  } catch (const EXLSException&) {
    return 0;
  }
  // What reads is written, and the written drawing reads and writes the same.
  std::string first;
  try {
    first = Saved(drawing);
  } catch (const EXLSException&) {
    return 0;  // too large for its records
  }
  TEscherGroup group2;
  TEscherDrawing again(&group2, nullptr, nullptr);
  if (!ReadDrawing(first, again) || Saved(again) != first) std::abort();
  // New shapes on a drawing read (a sheet whose object ids are used up
  // refuses them).
  try {
    drawing.AddBasic();
    drawing.AddNote();
  } catch (const EXLSException&) {
    return 0;
  }
  first = Saved(drawing);
  if (!ReadDrawing(first, again) || Saved(again) != first) std::abort();
  return 0;
}
