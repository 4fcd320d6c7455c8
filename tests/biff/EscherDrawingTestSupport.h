/*
 * Turns saved drawing bytes into forms a test can change or compare. SplitRecords cuts a stream
 * into records, a test alters them, and JoinRecords builds the stream that ReadDrawing loads.
 * ReadDrawing needs the drawing's first MSODRAWING at the front and passes the NOTE records that
 * follow through ApplyNote, once the shapes they refer to exist. Describe walks the loaded tree
 * through DescribeGroup, so two drawings can be compared line by line. The remaining helpers
 * format texts and cell names and collect the workbooks to run over.
 */
#pragma once
// Helpers of the sheet drawing tests: record lists to patch, a drawing read
// from record bytes the way the sheet reader reads it, and a drawing's
// shape tree as text lines to compare.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "BiffFormulaTestSupport.h"
#include "DrawingKnownDifferences.h"
#include "ShapeObjectTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/ShapeObjectText.h"

namespace xls::test {

// Holds no length field, so a test can grow or shrink Body without mending a header.
struct TEscherRecord {
  uint16_t Id = 0;
  std::vector<uint8_t> Body;
};

// Each record is a little-endian id, a little-endian body length and the body. Fewer than four
// bytes left at the end are dropped.
inline std::vector<TEscherRecord> SplitRecords(const std::vector<uint8_t>& ABytes) {
  std::vector<TEscherRecord> r;
  size_t p = 0;
  while (p + 4 <= ABytes.size()) {
    const uint16_t id = static_cast<uint16_t>(ABytes[p] | (ABytes[p + 1] << 8));
    const size_t len = static_cast<size_t>(ABytes[p + 2] | (ABytes[p + 3] << 8));
    // A length that runs past the input is cut to what is there. The end is at least p + 4, so the
    // loop advances even on an empty body.
    const size_t end = std::min(ABytes.size(), p + 4 + len);
    r.push_back({id, {ABytes.begin() + static_cast<ptrdiff_t>(p + 4), ABytes.begin() + static_cast<ptrdiff_t>(end)}});
    p = end;
  }
  return r;
}

inline std::vector<uint8_t> JoinRecords(const std::vector<TEscherRecord>& ARecords) {
  std::vector<uint8_t> b;
  for (const auto& r : ARecords) {
    // The length can come only from the body as it now stands, so patched records still lead to
    // the next one.
    const auto rec = Rec(r.Id, r.Body);
    b.insert(b.end(), rec.begin(), rec.end());
  }
  return b;
}

// The body of a NOTE record handed to the drawing.
inline void ApplyNote(TEscherDrawing& ADrawing, const std::vector<uint8_t>& ABody) {
  // The fixed part is four words, the character count at 8 and the flag byte at 10; the author
  // starts at 11.
  if (ABody.size() < 11) throw EXLSException("NOTE record too short");
  const auto word = [&ABody](size_t AAt) { return static_cast<uint16_t>(ABody[AAt] | (ABody[AAt + 1] << 8)); };
  const uint16_t count = word(8);
  const bool wide = ABody[10] & 1;
  std::u16string author;
  for (size_t i = 0; i < count; ++i) {
    // Wide characters take two bytes: character 2 starts at 11 + 4 = 15 and needs byte 16 as well.
    // A count larger than the body holds just ends the author early.
    const size_t at = 11 + (wide ? 2 * i : i);
    if (at + (wide ? 1 : 0) >= ABody.size()) break;
    author.push_back(wide ? word(at) : ABody[at]);
  }
  // The record stores the row before the column, while SetNoteData takes the column first.
  ADrawing.SetNoteData(word(2), word(0), word(4), word(6), author);
}

// Reads a drawing from ABytes, which start with its first MSODRAWING; the
// NOTE records after it go to SetNoteData. Anything else after the drawing
// fails the test.
inline void ReadDrawing(TEscherDrawing& ADrawing, const std::vector<uint8_t>& ABytes) {
  TXLSStream s;
  OpenRead(s, ABytes);
  TBIFFHeader h;
  // A failed ASSERT returns from this helper only; the calling test runs on with whatever was
  // loaded.
  ASSERT_EQ(s.ReadHeader(h), 4);
  ASSERT_EQ(h.RecID, kRecMSODRAWING);
  s.BeginCONTINUERead();
  // Exceptions from loading are let through, since tests of bad drawings check their message.
  ADrawing.LoadFromStream(s, h);
  ASSERT_TRUE(s.ReadCONTINUEActive());
  s.EndCONTINUERead();
  while (s.ReadHeader(h) == 4) {
    std::vector<uint8_t> body(h.Length);
    s.Read(body.data(), h.Length);
    ASSERT_EQ(h.RecID, kRecNOTE) << "record after the drawing";
    try {
      // A NOTE that finds no shape is reported and the next one is still read.
      ApplyNote(ADrawing, body);
    } catch (const EEscherError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Goes by the dynamic type, so a shape read back as another class shows up even when its
// properties agree.
inline std::string ShapeClass(const TMSOShape& AShape) {
  if (dynamic_cast<const TShapeGroupClientAnchor*>(&AShape)) return "group";
  if (dynamic_cast<const TShapeGroupChildAnchor*>(&AShape)) return "child group";
  if (dynamic_cast<const TShapeClientAnchor*>(&AShape)) return "shape";
  if (dynamic_cast<const TShapeChildAnchor*>(&AShape)) return "child shape";
  return "?";
}

// One line per shape, depth first: everything the drawing keeps of it.
inline void DescribeGroup(const TShapeGroup& AGroup, int ADepth, std::vector<std::string>& ALines) {
  for (int32_t i = 0; i < AGroup.Count(); ++i) {
    const TMSOShape& s = AGroup.Items(i);
    std::string line = std::to_string(ADepth) + " " + ShapeClass(s) + " id " + std::to_string(s.SpId()) + " type " +
                       std::to_string(s.ShapeType()) + " flags " + std::to_string(s.Options());
    line += " opt " + Hex(s.OPT().WriteToBuffer(true)) + " fopt " + Hex(s.TertiaryOPT().WriteToBuffer(false));
    if (s.Unknown())
      for (int32_t k = 0; k < s.Unknown()->Count(); ++k)
        line += " unknown " + std::to_string(s.Unknown()->Items(k).Header.VerInst) + "/" +
                std::to_string(s.Unknown()->Items(k).Header.FBT) + " " + Hex(s.Unknown()->Items(k).Body);
    line += " obj";
    for (int32_t k = 0; k < s.OBJ().Count(); ++k)
      line += " " + std::to_string(s.OBJ().Items(k)->RecId) + ":" + Hex(s.OBJ().Items(k)->Data);
    if (const auto* a = s.ClientAnchor())
      for (uint32_t v : {a->Options(), a->Col1(), a->Col1Offset(), a->Row1(), a->Row1Offset(), a->Col2(),
                         a->Col2Offset(), a->Row2(), a->Row2Offset()})
        line += " " + std::to_string(v);
    if (const auto* c = s.ChildAnchor())
      line += " child " + std::to_string(c->X1) + "," + std::to_string(c->Y1) + "," + std::to_string(c->X2) + "," +
              std::to_string(c->Y2);
    if (s.IsGroup()) {
      const auto& g = static_cast<const TShapeGroup&>(s).SPGR();
      line += " spgr " + std::to_string(g.X1) + "," + std::to_string(g.Y1) + "," + std::to_string(g.X2) + "," +
              std::to_string(g.Y2);
    }
    // A shape without an object adds nothing here, so losing the object in a round trip changes
    // the line.
    if (const auto* obj = s.ShpInterface()) {
      line += " object " + std::to_string(obj->ShapeType()) + " id " + std::to_string(obj->ObjId());
      if (const auto* text = dynamic_cast<const TShapeOutsideMsoBaseText*>(obj)) line += " text " + U8(text->Text());
      if (const auto* note = dynamic_cast<const TShapeOutsideMsoNote*>(obj))
        line += " note " + std::to_string(note->CellCol()) + "," + std::to_string(note->CellRow()) + " " +
                std::to_string(note->Options()) + " " + U8(note->Author());
    }
    if (const auto* client = dynamic_cast<const TShapeClientAnchor*>(&s)) line += client->Visible() ? " shown" : "";
    // The parent's line goes in before its children's, and the leading depth shows where a group
    // ends.
    ALines.push_back(line);
    if (s.IsGroup()) DescribeGroup(static_cast<const TShapeGroup&>(s), ADepth + 1, ALines);
  }
}

inline std::vector<std::string> Describe(const TEscherDrawing& ADrawing) {
  std::vector<std::string> lines;
  // The top group gets no line itself; its direct children have depth 0.
  DescribeGroup(ADrawing.Group(), 0, lines);
  return lines;
}


// A text as the oracles print it: UTF-8 with backslash, tab, line feed and
// carriage return escaped.
inline std::string Escaped(std::u16string_view AText) {
  std::string r;
  // Works on UTF-8 bytes; those of multi-byte characters are all above 0x7F and match no case.
  // Escaping the backslash too keeps a literal backslash and n distinct from a line feed.
  for (char c : U8(AText)) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\t': r += "\\t"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      default: r += c;
    }
  }
  return r;
}

// "B3" for column 1, row 2.
inline std::string CellName(int32_t ACol, int32_t ARow) {
  std::string letters;
  // Letters have no zero digit, hence the c - 1. Column 27 gives c = 28: 27 % 26 = 1 is B, then c
  // = 27 / 26 = 1 is A, so AB.
  for (int32_t c = ACol + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
  return letters + std::to_string(ARow + 1);
}

// The corpus workbooks with drawings, and the drawing fixtures.
inline std::vector<std::string> DrawingCorpusFiles() {
  std::vector<std::string> files;
  for (const auto& e : XlsCatalogue())
    for (const char* feature : {"drawing", "image", "picture", "comments", "form-control", "dropdown-obj", "textbox",
                                "shape"})
      if (e.Features.find(feature) != std::string::npos) {
        files.push_back((CorpusDir() / e.Path).string());
        // One matching feature is enough; without the break a workbook with several would be
        // listed repeatedly.
        break;
      }
  const auto fixtures = SourceDir() / "tests/fixtures/drawings";
  if (std::filesystem::is_directory(fixtures))
    for (const auto& f : std::filesystem::directory_iterator(fixtures))
      if (f.path().extension() == ".xls") files.push_back(f.path().string());
  return files;
}

}  // namespace xls::test
