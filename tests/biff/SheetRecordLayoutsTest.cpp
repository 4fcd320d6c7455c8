// The fixed layouts of the sheet records: a full body reads and writes
// back byte for byte; a short body reads the fields that are there and
// keeps the defaults of the rest; a body without its required fields
// raises EBIFFDataError.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/CellFormatRecords.h"
#include "workbook/biff/PageSetupRecords.h"
#include "workbook/biff/RowColumnRecords.h"
#include "workbook/biff/SheetViewRecords.h"

namespace xls {
namespace {

// Bytes 1, 2, 3, ...: every field gets a value of its own, so a field read
// from or written to the wrong place shows.
std::vector<uint8_t> Counting(size_t ASize) {
  std::vector<uint8_t> bytes(ASize);
  for (size_t i = 0; i < ASize; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

template <class TRec>
TRec ReadAll(const std::vector<uint8_t>& ABody) {
  TBIFFByteReader reader(ABody);
  TRec rec;
  rec.Read(reader);
  return rec;
}

template <class TRec>
std::vector<uint8_t> LayoutWritten(const TRec& ARec) {
  TBIFFRecordBuffer out;
  ARec.Put(out);
  const std::span<const uint8_t> bytes = out.Span();
  return {bytes.begin(), bytes.end()};
}

template <class TRec>
void ExpectRoundTrip(size_t ASize) {
  const std::vector<uint8_t> body = Counting(ASize);
  EXPECT_EQ(LayoutWritten(ReadAll<TRec>(body)), body);
}

TEST(SheetRecordLayouts, FullBodiesWriteBackByteForByte) {
  ExpectRoundTrip<TRecWINDOW2_8>(TRecWINDOW2_8::kSize);
  ExpectRoundTrip<TRecSCL>(4);
  ExpectRoundTrip<TRecPANE>(10);
  ExpectRoundTrip<TRecSETUP>(TRecSETUP::kSize);
  ExpectRoundTrip<TRecMARGIN>(8);
  ExpectRoundTrip<TRecROW>(16);
  ExpectRoundTrip<TRecCOLINFO>(12);
  ExpectRoundTrip<TRecDEFAULTROWHEIGHT>(TRecDEFAULTROWHEIGHT::kSize);
  ExpectRoundTrip<TRecDIMENSIONS8>(TRecDIMENSIONS8::kSize);
  ExpectRoundTrip<TRecFONT>(14);
  ExpectRoundTrip<TRecSELECTION>(9);
  ExpectRoundTrip<TRecSELECTIONArea>(6);

  const TRecWINDOW2_8 w = ReadAll<TRecWINDOW2_8>(Counting(TRecWINDOW2_8::kSize));
  EXPECT_EQ(w.LeftCol, 0x0605);
  EXPECT_EQ(w.HeaderColorIndex, 0x0A090807);
  EXPECT_EQ(w.Zoom, 0x0E0D);
  const TRecSETUP s = ReadAll<TRecSETUP>(Counting(TRecSETUP::kSize));
  EXPECT_EQ(s.Present, 0x03FF);
  EXPECT_EQ(s.Copies, 0x2221);
  const TRecROW r = ReadAll<TRecROW>(Counting(16));
  EXPECT_EQ(r.Height, 0x0807);
  EXPECT_EQ(r.XF, 0x100F);
}

TEST(SheetRecordLayouts, ShortBodiesKeepTheDefaultsOfWhatIsMissing) {
  // BIFF5 WINDOW2: the colour is the 4-byte value at 6, no zoom.
  const TRecWINDOW2_8 w5 = ReadAll<TRecWINDOW2_8>(Counting(TRecWINDOW2_8::kSize5));
  EXPECT_EQ(w5.HeaderColorIndex, 0x0A090807);
  EXPECT_EQ(w5.ZoomPreview, 0);
  EXPECT_EQ(w5.Zoom, 0);
  // Without a colour the default palette index 64 stands.
  EXPECT_EQ(ReadAll<TRecWINDOW2_8>(Counting(6)).HeaderColorIndex, 64);

  // 20 bytes of SETUP: the margins need 16 and are missing, the copies
  // are read from the two bytes after the resolutions.
  const TRecSETUP s = ReadAll<TRecSETUP>(Counting(20));
  EXPECT_TRUE(s.Has(TRecSETUP::fVertResolution));
  EXPECT_FALSE(s.Has(TRecSETUP::fMargins));
  EXPECT_EQ(s.HeaderMargin, 0.0);
  EXPECT_TRUE(s.Has(TRecSETUP::fCopies));
  EXPECT_EQ(s.Copies, 0x1211);
  // A lone odd byte after the paper size is not read.
  const std::vector<uint8_t> three = Counting(3);
  TBIFFByteReader odd(three);
  TRecSETUP one;
  one.Read(odd);
  EXPECT_EQ(one.Present, TRecSETUP::fPaperSize);
  EXPECT_EQ(one.Scale, 0);

  EXPECT_EQ(ReadAll<TRecPANE>(Counting(8)).ActivePane, 3);
  EXPECT_EQ(ReadAll<TRecCOLINFO>(Counting(8)).Options, 0);
  EXPECT_EQ(ReadAll<TRecDEFAULTROWHEIGHT>(Counting(2)).Height, 0);
  EXPECT_EQ(ReadAll<TRecDIMENSIONS8>(Counting(12)).Reserved, 0);

  // The layout before BIFF8: four words, kept in the BIFF8 layout.
  const std::vector<uint8_t> ten = Counting(10);
  TBIFFByteReader words(ten);
  TRecDIMENSIONS8 d;
  d.ReadWords(words);
  EXPECT_EQ(LayoutWritten(d), (std::vector<uint8_t>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0}));
}

template <class TRec>
void ExpectDataError(size_t ASize) {
  const std::vector<uint8_t> body = Counting(ASize);
  TBIFFByteReader reader(body);
  TRec rec;
  EXPECT_THROW(rec.Read(reader), EBIFFDataError) << ASize << " bytes";
}

TEST(SheetRecordLayouts, MissingRequiredFieldsRaise) {
  ExpectDataError<TRecWINDOW2_8>(5);
  ExpectDataError<TRecSCL>(3);
  ExpectDataError<TRecPANE>(7);
  ExpectDataError<TRecMARGIN>(7);
  ExpectDataError<TRecROW>(15);
  ExpectDataError<TRecCOLINFO>(7);
  ExpectDataError<TRecDIMENSIONS8>(11);
  ExpectDataError<TRecFONT>(13);
  ExpectDataError<TRecSELECTION>(8);
}

}  // namespace
}  // namespace xls
