// The record reader on streams built record by record: the reading loop
// and its error wrapping, the workbook globals, the cells of every version,
// formulas with their cached results, and the sheet records.

#include <gtest/gtest.h>

#include <map>

#include "BiffReadTestSupport.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFEncryption.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/Xc12DataSheetViews.h"

namespace xls {
namespace {

using namespace test;

// ---- Builders -------------------------------------------------------------------------------------

// Sixteen plain BIFF8 XF records, so that cells may name XF 0..15.
std::string XFs8(int32_t ACount = 16) {
  TStreamBuilder s;
  for (int32_t i = 0; i < ACount; ++i) s.Rec(0x00E0, std::string(20, '\0'));
  return s.Bytes;
}

// A BIFF8 workbook of one sheet "S": globals records, then the sheet's.
std::string Book8(const std::string& AGlobals, const std::string& ASheet) {
  TStreamBuilder s;
  s.BOF(0x0005);
  s.Bytes += AGlobals;
  s.BoundSheet("S").EOF_().BOF(0x0010);
  s.Bytes += ASheet;
  s.EOF_();
  return s.Bytes;
}

// The same in BIFF5: 8-byte BOFs, 8-bit sheet names.
std::string Book5(const std::string& AGlobals, const std::string& ASheet, uint8_t AHidden = 0) {
  TStreamBuilder s;
  s.BOF(0x0005, false);
  s.Bytes += AGlobals;
  TRecordBytes bs;
  bs.W32(0).W8(AHidden).W8(0).W8(1).Raw("S");
  s.Rec(0x0085, bs).EOF_().BOF(0x0010, false);
  s.Bytes += ASheet;
  s.EOF_();
  return s.Bytes;
}

TRecordBytes Cell(uint16_t ARow, uint16_t ACol, uint16_t AXF) {
  TRecordBytes b;
  b.W16(ARow).W16(ACol).W16(AXF);
  return b;
}

// A BIFF8 FORMULA with its cached result bytes and tokens.
std::string Formula8(uint16_t ARow, uint16_t ACol, const std::string& AResult, uint16_t AOptions,
                     const std::string& ATokens) {
  TRecordBytes b = Cell(ARow, ACol, 0);
  b.Raw(AResult).W16(AOptions).W32(0).W16(static_cast<uint32_t>(ATokens.size())).Raw(ATokens);
  TStreamBuilder s;
  s.Rec(0x0006, b);
  return s.Bytes;
}

std::string DoubleBytes(double AValue) { return TRecordBytes().Double(AValue).Bytes; }
// The cached result of a string (0), boolean (1), error (2) or empty text (3).
std::string SpecialResult(uint8_t AType, uint8_t AValue = 0) {
  return std::string{static_cast<char>(AType), 0, static_cast<char>(AValue), 0, 0, 0, '\xFF', '\xFF'};
}

// Formulas in B1:B7 with each kind of cached result: a number; a text result
// with a tab (kept: it is the formula's value); a text result whose STRING
// record is missing (an empty text); a boolean; an error (#N/A); a formula
// without tokens, which keeps its value; and an error code the format does
// not know.
std::string FormulaResultsSheet() {
  const std::string ref = std::string("\x44\x00\x00\x00\x00", 5);  // tRef A1
  TRecordBytes str;
  str.W16(3).W8(0).Raw("a\tb");
  TStreamBuilder sheet;
  sheet.Bytes += Formula8(0, 1, DoubleBytes(4.25), 0, ref);
  sheet.Bytes += Formula8(1, 1, SpecialResult(0), 0, ref);
  sheet.Rec(0x0207, str);
  sheet.Bytes += Formula8(2, 1, SpecialResult(0), 0, ref);
  sheet.Bytes += Formula8(3, 1, SpecialResult(1, 1), 0, ref);
  sheet.Bytes += Formula8(4, 1, SpecialResult(2, 0x2A), 0, ref);
  sheet.Bytes += Formula8(5, 1, DoubleBytes(9), 0, "");
  sheet.Bytes += Formula8(6, 1, SpecialResult(2, 0x63), 0, ref);
  return sheet.Bytes;
}

TReadWorkbook& Read(TReadWorkbook& AWb, const std::string& AStream) {
  AWb.ReadBytes(CompoundOf(AStream));
  return AWb;
}

std::string ReadError(const std::string& AStream, bool ACompound = true) {
  TReadWorkbook wb;
  try {
    wb.ReadBytes(ACompound ? CompoundOf(AStream) : AStream);
  } catch (const EXLSException& e) {
    return e.what();
  }
  return "";
}

// ---- The loop --------------------------------------------------------------------------------------

TEST(XLSReadII, ReadingEndsAtTheLastSheetsEOF) {
  TStreamBuilder tail;
  tail.Rec(0x00FD, Cell(0, 0, 0).W32(12345));  // would fail if it were read
  TReadWorkbook wb;
  Read(wb, Book8("", TStreamBuilder().Rec(0x0203, Cell(0, 1, 0).Double(2.5)).Bytes) + tail.Bytes);
  EXPECT_EQ(wb.Cells().GetFloat(1, 0), 2.5);
}

// A custom view's records are the view's: every record from USERSVIEWBEGIN
// to USERSVIEWEND (its selection, header, printer settings with their
// CONTINUE) is kept raw in order with its bytes and none reaches the sheet.
// A view that never ends ends with its substream, and the next sheet reads
// as usual.
TEST(XLSReadII, CustomViewsAreKeptWholeAndNotRead) {
  auto selection = [](uint32_t ARow, uint32_t ACol) {
    return TRecordBytes().W8(3).W16(ARow).W16(ACol).W16(0).W16(1).W16(ARow).W16(ARow).W8(ACol).W8(ACol);
  };
  TStreamBuilder view;
  view.Rec(0x01AA, std::string(16, '\x5A') + std::string(48, '\0'))
      .Rec(0x001D, selection(4, 2))
      .Rec(0x0014, TRecordBytes().Str16("the view's header"))
      .Rec(0x00E5, TRecordBytes().W16(1).W16(0).W16(1).W16(0).W16(1))
      .Rec(0x004D, std::string(10, '\1'))
      .Rec(0x003C, std::string(5, '\2'))
      .Rec(0x01AB, std::string(2, '\0'))
      // A second view that never ends.
      .Rec(0x01AA, std::string(64, '\3'))
      .Rec(0x001D, selection(7, 3));
  TStreamBuilder s;
  s.BOF(0x0005).BoundSheet("A").BoundSheet("B").EOF_();
  s.BOF(0x0010).Rec(0x001D, selection(1, 1));
  s.Bytes += view.Bytes;
  s.EOF_().BOF(0x0010).Rec(0x001D, selection(2, 4)).EOF_();
  TReadWorkbook wb;
  Read(wb, s.Bytes);
  // The views' records, as they were.
  std::string kept;
  const TRecordStorageSheet& records = wb.XLS->Sheets().GetSheet(0).Records();
  for (int32_t i = 0; i < records.Count(); ++i) {
    const TRecordData& rec = *records.Items(i);
    if (!std::set<uint16_t>{0x01AA, 0x001D, 0x0014, 0x00E5, 0x004D, 0x003C, 0x01AB}.count(rec.RecId)) continue;
    kept += TStreamBuilder().Rec(rec.RecId, std::string(rec.Data.begin(), rec.Data.end())).Bytes;
  }
  EXPECT_TRUE(kept == view.Bytes) << "the custom views are not kept as they were";
  // The sheet has its own selection only, no header and no merged cells.
  ASSERT_EQ(wb.Sheet(0).SheetViews().Count(), 1);
  ASSERT_EQ(wb.Sheet(0).SheetViews().Items(0)->Selection().Count(), 1);
  EXPECT_EQ(wb.Sheet(0).SheetViews().Items(0)->Selection()[0]->ActiveCell().Row1, 1);
  EXPECT_EQ(wb.Sheet(0).HeaderFooter().OddHeader(), u"");
  EXPECT_EQ(wb.Sheet(0).HeaderFooter().OddHeader(), u"");
  EXPECT_EQ(wb.Sheet(0).MergedCells().Count(), 0);
  ASSERT_EQ(wb.Manager.Worksheets().Count(), 2);
  ASSERT_EQ(wb.Sheet(1).SheetViews().Count(), 1);
  ASSERT_EQ(wb.Sheet(1).SheetViews().Items(0)->Selection().Count(), 1);
  EXPECT_EQ(wb.Sheet(1).SheetViews().Items(0)->Selection()[0]->ActiveCell().Col1, 4);
}

TEST(XLSReadII, ErrorsAreWrappedWithTheRecordNumberIdAndOffset) {
  // Records 0-2: BOF, BOUNDSHEET, EOF; 3: the sheet's BOF; then fillers up
  // to record 98, and the 100th record (number 99) fails.
  TStreamBuilder sheet;
  for (int32_t i = 4; i < 99; ++i) sheet.Rec(0x0099, std::string(2, '\0'));
  const std::string head = TStreamBuilder().BOF(0x0005).BoundSheet("S").EOF_().BOF(0x0010).Bytes + sheet.Bytes;
  const std::string stream = head + TStreamBuilder().Rec(0x00FD, Cell(0, 0, 0).W32(7)).Bytes;
  const std::string message = ReadError(stream);
  char expected[80];
  std::snprintf(expected, sizeof expected, "Error on reading record # 99, 00FD Offs: %.8X: ", static_cast<unsigned>(head.size()));
  EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
  EXPECT_NE(message.find("LABELSST index 7 is not in the shared strings"), std::string::npos) << message;
  try {
    TReadWorkbook wb;
    wb.ReadBytes(CompoundOf(stream));
  } catch (const EXLSReadError& e) {
    EXPECT_EQ(e.RecordIndex(), 99);
    EXPECT_EQ(e.RecId(), 0x00FD);
    EXPECT_EQ(e.Offset(), static_cast<int64_t>(head.size()));
  }
}

TEST(XLSReadII, BadStreamsGiveClearErrors) {
  struct TCase {
    const char* Name;
    std::string Stream;
    const char* Message;
  };
  const std::string book = Book8("", "");
  TRecordBytes bof4;
  bof4.W16(0).W16(0x0100);
  const TCase cases[] = {
      {"no BOF first", TStreamBuilder().Rec(0x0293, std::string(4, '\0')).Bytes, "does not start with a BOF record"},
      {"BIFF4 workbook", TStreamBuilder().Rec(0x0409, bof4).Rec(0x000A).Bytes, "BIFF4 Workbook unhandled"},
      {"cut between records", book.substr(0, book.size() - 4), "ends before the EOF record"},
      {"cut inside a record", book.substr(0, book.size() - 6), "Error on reading record # "},
      {"globals BOF too long",
       TStreamBuilder().Rec(0x0809, TRecordBytes().W16(0x600).W16(5).Raw(std::string(260, '\0'))).Bytes,
       "Invalid BOF size"},
      {"VB module sheet", Book8("", "").replace(Book8("", "").find("\x09\x08\x10\x00\x00\x06\x10\x00"), 8,
                                                std::string("\x09\x08\x10\x00\x00\x06\x06\x00", 8)),
       "Invalid sheet type in file"},
  };
  for (const TCase& c : cases) {
    const std::string message = ReadError(c.Stream);
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Name << ": " << message;
    EXPECT_EQ(message.rfind("Error on reading record # ", 0), 0u) << c.Name << ": " << message;
  }
}

// ---- Globals ---------------------------------------------------------------------------------------

TEST(XLSReadII, FontsAreNumberedWithoutIndexFour) {
  // Six FONT records: file indexes 0, 1, 2, 3, 5, 6. An XF naming font 5
  // gets the fifth record.
  TStreamBuilder g;
  for (int32_t i = 0; i < 6; ++i) {
    TRecordBytes f;
    f.W16(200 + 20 * i).W16(0).W16(0x7FFF).W16(400).W16(0).W8(0).W8(0).W8(0).W8(0).Str8("F" + std::to_string(i));
    g.Rec(0x0031, f);
  }
  TRecordBytes xf;
  xf.W16(5).Raw(std::string(18, '\0'));
  g.Rec(0x00E0, xf);
  TReadWorkbook wb;
  Read(wb, Book8(g.Bytes, TStreamBuilder().Rec(0x0201, Cell(0, 0, 0)).Bytes));
  const TXc12Fonts& fonts = wb.Manager.StyleSheet().Fonts();
  ASSERT_EQ(fonts.Count(), 8);
  EXPECT_EQ(U8(fonts.Items(3)->Name()), "F2");  // the third record
  EXPECT_EQ(U8(fonts.Items(6)->Name()), "F4");  // the fifth record
  EXPECT_TRUE(fonts.Items(5)->Locked());        // the placeholder
  EXPECT_EQ(wb.Manager.StyleSheet().XFs().Items(1)->Font(), fonts.Items(6));
  EXPECT_EQ(fonts.Items(6)->Size(), 14);
}

TEST(XLSReadII, SSTStringsContinueAcrossRecords) {
  // "abc" 8-bit in the SST record, "déf" as UTF-16 in the first CONTINUE;
  // then a string whose CONTINUE holds nothing but its option byte; then a
  // rich string whose runs and extension bytes cross into the next record.
  TRecordBytes sst;
  sst.W32(3).W32(3).W16(6).W8(0).Raw("abc");
  TRecordBytes c1;
  c1.W8(1).Wide(u"d\u00E9f").W16(4).W8(1).Wide(u"xy");
  TRecordBytes c2;
  c2.W8(1);
  TRecordBytes c3;
  c3.W8(0).Raw("zw").W16(2).W8(0x0C).W16(2).W32(3).Raw("RT").W16(0).W16(0);
  TRecordBytes c4;
  c4.W16(1).W16(0).Raw("EXT");
  TStreamBuilder g;
  g.Rec(0x00FC, sst).Rec(0x003C, c1).Rec(0x003C, c2).Rec(0x003C, c3).Rec(0x003C, c4);
  TStreamBuilder sheet;
  for (uint16_t i = 0; i < 3; ++i) sheet.Rec(0x00FD, Cell(i, 0, 0).W32(i));
  TReadWorkbook wb;
  Read(wb, Book8(g.Bytes, sheet.Bytes));
  std::u16string text;
  wb.Cells().GetString(0, 0, text);
  EXPECT_EQ(text, u"abcd\u00E9f");
  wb.Cells().GetString(0, 1, text);
  EXPECT_EQ(text, u"xyzw");
  wb.Cells().GetString(0, 2, text);
  EXPECT_EQ(text, u"RT");
  EXPECT_TRUE(wb.Manager.SST().IsFormatted(2));
}

TEST(XLSReadII, SSTErrors) {
  TRecordBytes bad;
  bad.W32(1).W32(1).W16(1).W8(0x02).Raw("a");
  EXPECT_NE(ReadError(Book8(TStreamBuilder().Rec(0x00FC, bad).Bytes, "")).find("STT: Unhandled string type in Read (02)"),
            std::string::npos);
  TRecordBytes cut;
  cut.W32(1).W32(1).W16(5).W8(0).Raw("ab");
  EXPECT_NE(ReadError(Book8(TStreamBuilder().Rec(0x00FC, cut).Bytes, "")).find("CONTINUE record is missing in SST"),
            std::string::npos);
  TRecordBytes split;
  split.W32(1).W32(1).W16(4).W8(0).Raw("ab");
  TRecordBytes piece;
  piece.W8(3).Raw("cdcd");
  EXPECT_NE(ReadError(Book8(TStreamBuilder().Rec(0x00FC, split).Rec(0x003C, piece).Bytes, ""))
                .find("SST split error: unicode part in compressed string."),
            std::string::npos);
}

// ---- The shared-string table split over records at every offset -----------------------------------

// One string of the table as a writer stores it.
struct TSSTEntry {
  std::u16string Text;
  bool Wide = false;                                // characters stored as UTF-16
  std::vector<std::pair<uint16_t, uint16_t>> Runs;  // (first character, font)
  std::string Phonetic;                             // the extension bytes
};

// How a string's characters go on in a CONTINUE.
enum class TSSTSplit {
  Same,    // in the form they started in
  Flip,    // in the other form where the characters allow it
  OddPad,  // like Same, but a UTF-16 character that does not fit whole leaves one byte behind
};

// The bodies of the SST record and its CONTINUEs, each at most ALimit bytes
// (at least 3: an option byte and a UTF-16 character). Counts, headers,
// runs and extensions cross records where they fall; characters go on
// after an option byte of their own.
std::vector<std::string> SSTBodies(const std::vector<TSSTEntry>& AStrings, size_t ALimit, TSSTSplit AMode) {
  std::vector<std::string> out(1);
  const auto put = [&](uint8_t AByte) {
    if (out.back().size() == ALimit) out.emplace_back();
    out.back().push_back(static_cast<char>(AByte));
  };
  const auto put16 = [&](uint32_t AValue) {
    put(AValue & 0xFF);
    put((AValue >> 8) & 0xFF);
  };
  const auto put32 = [&](uint32_t AValue) {
    put16(AValue & 0xFFFF);
    put16(AValue >> 16);
  };
  put32(static_cast<uint32_t>(AStrings.size()));
  put32(static_cast<uint32_t>(AStrings.size()));
  for (const TSSTEntry& s : AStrings) {
    put16(static_cast<uint32_t>(s.Text.size()));
    put((s.Wide ? 1 : 0) | (s.Phonetic.empty() ? 0 : 4) | (s.Runs.empty() ? 0 : 8));
    if (!s.Runs.empty()) put16(static_cast<uint32_t>(s.Runs.size()));
    if (!s.Phonetic.empty()) put32(static_cast<uint32_t>(s.Phonetic.size()));
    bool wide = s.Wide;
    for (size_t i = 0; i < s.Text.size(); ++i) {
      const size_t room = ALimit - out.back().size();
      const size_t width = wide ? 2 : 1;
      if (room < width) {
        if (room == 1 && AMode == TSSTSplit::OddPad) out.back().push_back(static_cast<char>(s.Text[i] & 0xFF));
        bool narrowable = true;
        for (size_t j = i; j < s.Text.size(); ++j) narrowable = narrowable && s.Text[j] <= 0xFF;
        if (AMode == TSSTSplit::Flip && (!wide || narrowable)) wide = !wide;
        out.emplace_back(1, static_cast<char>(wide ? 1 : 0));
      }
      out.back().push_back(static_cast<char>(s.Text[i] & 0xFF));
      if (wide) out.back().push_back(static_cast<char>(s.Text[i] >> 8));
    }
    for (const auto& [at, font] : s.Runs) {
      put16(at);
      put16(font);
    }
    for (char c : s.Phonetic) put(static_cast<uint8_t>(c));
  }
  return out;
}

// Plain and wide, within Latin-1 or beyond it, with runs, with phonetic
// bytes, both, and empty.
std::vector<TSSTEntry> SplitStrings() {
  return {
      {u"abc"},
      {u"d\u00E9f\u0101gh", true},
      {u"The quick brown fox"},
      {u"Latin as wide", true},
      {u"rich text", false, {{0, 0}, {4, 1}}},
      {u"\u65E5\u672C\u8A9E", true, {}, "PHONE"},
      {u"both", false, {{1, 0}}, "xyz"},
      {u""},
      {u"z"},
  };
}

// Book8(AGlobals, "") encrypted with APassword (a FILEPASS after the BOF).
std::string EncryptedBook8(const std::string& AGlobals, std::u16string_view APassword) {
  TXLSStream w;
  w.OpenRawMemStreamWrite();
  TRecFILEPASS fp;
  w.CreatePassword(fp, APassword);
  const auto fpBytes = FilePassToBytes(fp);
  TStreamBuilder filePass;
  filePass.Rec(kRecFILEPASS, std::string(reinterpret_cast<const char*>(fpBytes.data()), fpBytes.size()));
  const std::string plain = Book8(filePass.Bytes + AGlobals, "");
  for (size_t at = 0; at + 4 <= plain.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(plain.data() + at);
    const uint16_t length = LoadLE16(p + 2);
    w.WriteBufHeader(p + 4, LoadLE16(p), length);
    at += 4 + size_t{length};
  }
  w.EncryptFile();
  return std::string(w.Memory());
}

void ExpectSSTAsWritten(TReadWorkbook& AWb, const std::vector<TSSTEntry>& AStrings, const std::string& ACase) {
  TXc12DataSST& sst = AWb.Manager.SST();
  ASSERT_EQ(sst.TotalCount(), static_cast<int32_t>(AStrings.size())) << ACase;
  for (size_t i = 0; i < AStrings.size(); ++i) {
    const int32_t at = static_cast<int32_t>(i);
    EXPECT_EQ(U8(sst.ItemText(at)), U8(AStrings[i].Text)) << ACase << ", string " << i;
    EXPECT_EQ(sst.IsFormatted(at), !AStrings[i].Runs.empty()) << ACase << ", string " << i;
    const TXc12DynFontRunArray runs = TXc12DataSST::GetFontRuns(sst.Items(at));
    ASSERT_EQ(runs.size(), AStrings[i].Runs.size()) << ACase << ", string " << i;
    for (size_t r = 0; r < runs.size(); ++r) EXPECT_EQ(runs[r].Index, AStrings[i].Runs[r].first) << ACase;
  }
}

TEST(XLSReadII, SSTSplitAtEveryOffset) {
  // Every record size from the smallest that holds a character to one past
  // the whole table, so that each string is cut in its header, between its
  // characters (at odd and even bytes of UTF-16 ones), in its runs and in
  // its phonetic bytes; read in clear and encrypted (where the bodies are
  // decrypted into the reader's buffers rather than read in place).
  const std::vector<TSSTEntry> strings = SplitStrings();
  const size_t whole = SSTBodies(strings, 0xFFFF, TSSTSplit::Same)[0].size();
  for (TSSTSplit mode : {TSSTSplit::Same, TSSTSplit::Flip, TSSTSplit::OddPad}) {
    for (size_t limit = 3; limit <= whole + 1; ++limit) {
      const std::vector<std::string> bodies = SSTBodies(strings, limit, mode);
      const std::string label = "mode " + std::to_string(static_cast<int>(mode)) + ", records of " +
                                std::to_string(limit) + " bytes";
      TStreamBuilder g;
      for (size_t i = 0; i < bodies.size(); ++i) g.Rec(i == 0 ? 0x00FC : 0x003C, bodies[i]);
      TReadWorkbook plain;
      Read(plain, Book8(g.Bytes, ""));
      ExpectSSTAsWritten(plain, strings, label);

      TReadWorkbook encrypted;
      encrypted.Manager.SetPassword(u"pw");
      const std::string hidden = EncryptedBook8(g.Bytes, u"pw");
      if (bodies[0].size() >= 16)
        ASSERT_EQ(hidden.find(bodies[0]), std::string::npos) << label << ": the table is not encrypted";
      Read(encrypted, hidden);
      ExpectSSTAsWritten(encrypted, strings, label + ", encrypted");
    }
  }
}

// A table whose data end inside a string (in its header, its characters,
// its runs or its phonetic bytes) raises; one that ends between two strings
// holds the strings before the end.
TEST(XLSReadII, SSTCutShortAnywhere) {
  const std::vector<TSSTEntry> strings = SplitStrings();
  const std::string whole = SSTBodies(strings, 0xFFFF, TSSTSplit::Same)[0];
  std::map<size_t, int32_t> ends;  // where the first n strings end
  for (size_t n = 0; n <= strings.size(); ++n)
    ends[SSTBodies({strings.begin(), strings.begin() + static_cast<std::ptrdiff_t>(n)}, 0xFFFF, TSSTSplit::Same)[0]
             .size()] = static_cast<int32_t>(n);
  for (size_t length = 8; length < whole.size(); ++length) {
    TStreamBuilder g;
    g.Rec(0x00FC, whole.substr(0, length));
    const std::string book = Book8(g.Bytes, "");
    const auto end = ends.find(length);
    if (end == ends.end()) {
      EXPECT_NE(ReadError(book).find("CONTINUE record is missing in SST"), std::string::npos) << length << " bytes";
      continue;
    }
    TReadWorkbook wb;
    Read(wb, book);
    EXPECT_EQ(wb.Manager.SST().TotalCount(), end->second) << length << " bytes";
  }
}

TEST(XLSReadII, BIFF5SheetsTextAndVisibility) {
  // A hidden worksheet of a BIFF5 file (type 0, state 1), a Cyrillic label
  // in the file's code page 1251, and a 10-byte WINDOW2 that replaces the
  // BIFF8 template.
  TStreamBuilder g;
  g.Rec(0x0042, TRecordBytes().W16(1251));
  TRecordBytes label = Cell(0, 0, 0);
  label.W16(3).Raw("\xC4\xE0\xED");
  TRecordBytes shortLabel = Cell(1, 0, 0);
  shortLabel.W16(1).Raw("x");
  TStreamBuilder sheet;
  sheet.Rec(0x0204, label).Rec(0x0204, shortLabel).Rec(0x023E, TRecordBytes().W16(0x06B6).W16(0).W16(0).W32(0));
  TReadWorkbook wb;
  wb.ReadBytes(CompoundOf(Book5(g.Bytes, sheet.Bytes, 1), u"Book"));
  EXPECT_EQ(wb.XLS->Version(), xvExcel50);
  EXPECT_EQ(wb.Sheet(0).State(), x12vHidden);
  EXPECT_EQ(wb.XLS->Sheets().GetSheet(0).Hidden(), hsHidden);
  std::u16string text;
  wb.Cells().GetString(0, 0, text);
  EXPECT_EQ(text, u"\u0414\u0430\u043D");
  wb.Cells().GetString(0, 1, text);
  EXPECT_EQ(text, u"x");
  const TRecordStorageSheet& records = wb.XLS->Sheets().GetSheet(0).Records();
  EXPECT_EQ(records.Items(records.FindRecord(0x023E))->Length, 10);
  EXPECT_EQ(wb.XLS->Codepage(), 1251);
}

TEST(XLSReadII, NamesGoToTheModel) {
  // A user name on sheet 1 (index 1 in the record) and the autofilter's
  // built-in name, which is no print area.
  TRecordBytes user;
  user.W16(0x0001).W8(0).W8(4).W16(3).W16(0).W16(1).W8(0).W8(0).W8(0).W8(0).W8(0).Raw("Rate").W8(0x1E).W16(7);
  TRecordBytes filter;
  filter.W16(0x0021).W8(0).W8(1).W16(0).W16(0).W16(1).W8(0).W8(0).W8(0).W8(0).W8(0).W8(13);
  TReadWorkbook wb;
  Read(wb, Book8(TStreamBuilder().Rec(0x0018, user).Rec(0x0018, filter).Bytes, ""));
  TXc12DefinedNames& names = wb.Manager.Workbook().DefinedNames();
  ASSERT_EQ(names.Count(), 2);
  EXPECT_EQ(U8(names[0]->Name()), "Rate");
  EXPECT_EQ(names[0]->LocalSheetId(), 0);
  EXPECT_TRUE(names[0]->Hidden());
  ASSERT_EQ(names[0]->PtgsSz(), 4);
  EXPECT_EQ(names[0]->Ptgs()[0], 0xFF);
  EXPECT_EQ(names[1]->BuiltIn(), bnFilterDatabase);
}

// ---- Cells -----------------------------------------------------------------------------------------

TEST(XLSReadII, CellRecordsOfEveryVersion) {
  // BIFF8: MULRK of three cells from column 2, each with its XF; BOOLERR
  // error and boolean; MULBLANK.
  TRecordBytes mulrk;
  mulrk.W16(0).W16(2).W16(1).W32(0x3FF00000).W16(2).W32((5 << 2) | 2).W16(3).W32((250 << 2) | 3).W16(4);
  TStreamBuilder sheet;
  sheet.Rec(0x00BD, mulrk).Rec(0x0205, Cell(1, 0, 0).W8(0x07).W8(1)).Rec(0x0205, Cell(1, 1, 0).W8(1).W8(0));
  sheet.Rec(0x00BE, TRecordBytes().W16(2).W16(0).W16(5).W16(6).W16(1));
  TReadWorkbook wb;
  Read(wb, Book8(XFs8(), sheet.Bytes));
  TXLSCellMMU& cells = wb.Cells();
  EXPECT_EQ(cells.GetFloat(2, 0), 1.0);
  EXPECT_EQ(cells.GetFloat(3, 0), 5.0);
  EXPECT_EQ(cells.GetFloat(4, 0), 2.5);
  EXPECT_EQ(cells.GetStyle(2, 0), 2);
  EXPECT_EQ(cells.GetStyle(3, 0), 3);
  EXPECT_EQ(cells.GetStyle(4, 0), 4);
  TXc12CellError error;
  EXPECT_TRUE(cells.GetError(0, 1, error));
  EXPECT_EQ(error, errDiv0);
  bool value = false;
  EXPECT_TRUE(cells.GetBoolean(1, 1, value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(cells.GetBlank(0, 2));
  EXPECT_EQ(cells.GetStyle(1, 2), 7);
}

TEST(XLSReadII, OldVersionCellsKeepTheirFormats) {
  // A BIFF3 NUMBER and BLANK both keep their XF (+1), like every other cell.
  TStreamBuilder s;
  s.Rec(0x0209, TRecordBytes().W16(0).W16(0x10));
  TRecordBytes xf;
  xf.W8(0).W8(0).W8(0).W8(0).W16(0).W16(0).W32(0);
  for (int32_t i = 0; i < 4; ++i) s.Rec(0x0243, xf);
  s.Rec(0x0203, Cell(0, 0, 2).Double(7.5)).Rec(0x0201, Cell(0, 1, 3));
  s.Rec(0x0206, TRecordBytes().W16(1).W16(0).W16(0).Raw(SpecialResult(1, 1)).W16(0).W16(0));
  s.EOF_();
  TReadWorkbook wb;
  wb.ReadBytes(s.Bytes);
  EXPECT_EQ(wb.XLS->Version(), xvExcel30);
  EXPECT_EQ(U8(wb.Sheet(0).Name()), "Sheet1");
  EXPECT_EQ(wb.Cells().GetStyle(0, 0), 3);
  EXPECT_EQ(wb.Cells().GetStyle(1, 0), 4);
  // A formula of a file before BIFF8 keeps its value.
  bool b = false;
  EXPECT_TRUE(wb.Cells().GetBoolean(0, 1, b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(wb.Cells().IsFormula(0, 1));
}

TEST(XLSReadII, BIFF2CellsWithAttributes) {
  // No XF records: cells of equal attribute bytes share one XF made from
  // them (font index in bits 6-7 of the second byte, right alignment, a
  // bottom border). With XF records, the XF is the first byte's low 6
  // bits, and 63 the last IXFE.
  TStreamBuilder s;
  s.Rec(0x0009, TRecordBytes().W16(2).W16(0x10));
  for (const char* name : {"Arial", "Courier"}) s.Rec(0x0031, TRecordBytes().W16(200).W16(0).W8(static_cast<uint32_t>(std::strlen(name))).Raw(name));
  TRecordBytes label;
  label.W16(0).W16(0).W8(0).W8(0x40).W8(0x43).W8(2).Raw("hi");
  TRecordBytes integer;
  integer.W16(0).W16(1).W8(0).W8(0x40).W8(0x43).W16(42);
  s.Rec(0x0004, label).Rec(0x0002, integer).EOF_();
  TReadWorkbook wb;
  wb.ReadBytes(s.Bytes);
  const int32_t xf = wb.Cells().GetStyle(0, 0);
  EXPECT_EQ(xf, wb.Cells().GetStyle(1, 0));
  const TXc12XF& format = *wb.Manager.StyleSheet().XFs().Items(xf);
  EXPECT_EQ(U8(format.Font()->Name()), "Courier");
  EXPECT_EQ(format.Alignment().HorizAlignment(), chaRight);
  EXPECT_EQ(format.Border()->Bottom().Style(), cbsThin);
  EXPECT_EQ(wb.Cells().GetFloat(1, 0), 42);

  TStreamBuilder t;
  t.Rec(0x0009, TRecordBytes().W16(2).W16(0x10));
  for (int32_t i = 0; i < 70; ++i) t.Rec(0x0043, TRecordBytes().W8(0).W8(0).W8(0).W8(i == 66 ? 2 : 0));
  t.Rec(0x0044, TRecordBytes().W16(66));
  TRecordBytes number;
  number.W16(0).W16(0).W8(0x3F).W8(0).W8(0).Double(1.5);
  t.Rec(0x0003, number).EOF_();
  TReadWorkbook wb2;
  wb2.ReadBytes(t.Bytes);
  EXPECT_EQ(wb2.Cells().GetStyle(0, 0), 67);
  EXPECT_EQ(wb2.Manager.StyleSheet().XFs().Items(67)->Alignment().HorizAlignment(), chaCenter);
}

TEST(XLSReadII, RichTextCellsAndLabels) {
  // An RSTRING cell becomes a rich-text cell with its runs.
  TRecordBytes font;
  font.W16(200).W16(0).W16(0x7FFF).W16(700).W16(0).W8(0).W8(0).W8(0).W8(0).Str8("Bold");
  TRecordBytes rstring = Cell(0, 0, 0);
  rstring.Str16("plain bold").W16(1).W16(6).W16(0);
  TReadWorkbook wb;
  Read(wb, Book8(TStreamBuilder().Rec(0x0031, font).Bytes, TStreamBuilder().Rec(0x00D6, rstring).Bytes));
  const TXLSCellItem item = wb.Cells().FindCell(0, 0);
  TXc12DynFontRunArray runs;
  int32_t count = 0;
  EXPECT_EQ(wb.Cells().GetString(item, runs, count), u"plain bold");
  ASSERT_EQ(count, 1);
  EXPECT_EQ(runs[0].Index, 6);
  EXPECT_EQ(U8(runs[0].Font->Name()), "Bold");
}

// ---- Formulas --------------------------------------------------------------------------------------

TEST(XLSReadII, FormulaResults) {
  TReadWorkbook wb;
  Read(wb, Book8("", FormulaResultsSheet()));
  TXLSCellMMU& cells = wb.Cells();
  double number = 0;
  EXPECT_TRUE(cells.GetFormulaValFloat(1, 0, number));
  EXPECT_EQ(number, 4.25);
  std::u16string text;
  EXPECT_TRUE(cells.GetFormulaValString(1, 1, text));
  EXPECT_EQ(text, u"a\tb");
  EXPECT_TRUE(cells.GetFormulaValString(1, 2, text));
  EXPECT_EQ(text, u"");
  EXPECT_TRUE(cells.IsFormula(1, 2));
  bool b = false;
  EXPECT_TRUE(cells.GetFormulaValBoolean(1, 3, b));
  EXPECT_TRUE(b);
  TXc12CellError error;
  EXPECT_TRUE(cells.GetFormulaValError(1, 4, error));
  EXPECT_EQ(error, errNA);
  EXPECT_FALSE(cells.IsFormula(1, 5));
  EXPECT_EQ(cells.GetFloat(1, 5), 9);
  // The model takes an unknown error code as #N/A.
  EXPECT_TRUE(cells.GetFormulaValError(1, 6, error));
  EXPECT_EQ(error, errNA);
  const TXLSPtgs* ptgs = nullptr;
  ASSERT_EQ(cells.GetFormulaPtgs(cells.FindCell(1, 0), ptgs), 6);
  EXPECT_EQ(ptgs[0], 0xFF);
  EXPECT_EQ(ptgs[1], 0x44);
}

TEST(XLSReadII, SharedArrayAndTableFormulas) {
  // B2:B3 share =A2*2 (tRefN row offset 0, column offset -1); C1:C2 is an
  // array formula, and D1 (=5) comes between its two cells, as a row's cells
  // do; D5:D7 is a data table's body, D5 bringing its TABLE (row input A1).
  const std::string exp = std::string("\x01\x01\x00\x01\x00", 5);  // tExp B2
  TRecordBytes shr;
  shr.W16(1).W16(2).W8(1).W8(1).W8(0).W8(2).W16(9).Raw(std::string("\x2C\x00\x00\xFF\xC0\x1E\x02\x00\x05", 9));
  TRecordBytes array;
  array.W16(0).W16(1).W8(2).W8(2).W16(1).W32(0).W16(3).Raw(std::string("\x1E\x07\x00", 3));
  TRecordBytes table;
  table.W16(4).W16(6).W8(3).W8(3).W16(0x04).W16(0).W16(0).W16(0xFFFF).W16(0xFFFF);
  TStreamBuilder sheet;
  sheet.Bytes += Formula8(1, 1, DoubleBytes(2), 0x0008, exp);
  sheet.Rec(0x04BC, shr);
  sheet.Bytes += Formula8(2, 1, DoubleBytes(4), 0x0008, exp);
  sheet.Bytes += Formula8(0, 2, DoubleBytes(7), 0, std::string("\x01\x00\x00\x02\x00", 5));
  sheet.Rec(0x0221, array);
  sheet.Bytes += Formula8(0, 3, DoubleBytes(5), 0, std::string("\x1E\x05\x00", 3));
  sheet.Bytes += Formula8(1, 2, DoubleBytes(7), 0, std::string("\x01\x00\x00\x02\x00", 5));
  sheet.Bytes += Formula8(4, 3, DoubleBytes(1), 0, std::string("\x02\x04\x00\x03\x00", 5));
  sheet.Rec(0x0236, table);
  sheet.Bytes += Formula8(5, 3, DoubleBytes(2), 0, std::string("\x02\x04\x00\x03\x00", 5));
  TReadWorkbook wb;
  Read(wb, Book8("", sheet.Bytes));
  TXLSCellMMU& cells = wb.Cells();
  // The shared tokens made absolute for B3: tRef A3 (row 2, column 0, relative flags).
  const TXLSPtgs* ptgs = nullptr;
  ASSERT_EQ(cells.GetFormulaPtgs(cells.FindCell(1, 2), ptgs), 10);
  EXPECT_EQ(ptgs[1], 0x24);
  EXPECT_EQ(ptgs[2] | (ptgs[3] << 8), 2);
  EXPECT_EQ((ptgs[4] | (ptgs[5] << 8)) & 0x3FFF, 0);
  EXPECT_EQ(cells.FormulaType(cells.FindCell(2, 0)), xcftArray);
  TXLSFormulaArea area;
  EXPECT_TRUE(cells.GetFormulaTargetArea(cells.FindCell(2, 0), area));
  EXPECT_EQ(area, (TXLSFormulaArea{2, 0, 2, 1}));
  EXPECT_EQ(cells.FormulaType(cells.FindCell(3, 0)), xcftNormal);
  EXPECT_EQ(cells.FormulaType(cells.FindCell(2, 1)), xcftArrayChild97);
  EXPECT_EQ(cells.FormulaType(cells.FindCell(3, 4)), xcftDataTable);
  EXPECT_EQ(cells.FormulaType(cells.FindCell(3, 5)), xcftDataTableChild);
  cells.RetriveFormula(cells.FindCell(3, 4));
  EXPECT_TRUE(cells.FormulaHelper().IsTABLE());
  EXPECT_EQ(cells.FormulaHelper().TableOptions(), 0x08);  // the record's "row input" bit as the model keeps it
  EXPECT_TRUE(cells.GetFormulaTargetArea(cells.FindCell(3, 4), area));
  EXPECT_EQ(area, (TXLSFormulaArea{3, 4, 3, 6}));
  EXPECT_EQ(cells.FormulaHelper().R1(), (TXLSFormulaRef{0, 0}));
  // A shared formula whose range is missing.
  const std::string message = ReadError(Book8("", Formula8(5, 4, DoubleBytes(0), 0x0008, exp)));
  EXPECT_NE(message.find("Fixup error in shared formula at C=4,R=5 (E6)"), std::string::npos) << message;
}

// ---- Sheet records ---------------------------------------------------------------------------------

TEST(XLSReadII, ViewsSelectionsAndPanes) {
  TRecordBytes window2;
  window2.W16(0x06BE).W16(3).W16(1).W32(0x40).W16(0).W16(0).W32(0);
  TRecordBytes selection;
  selection.W8(3).W16(4).W16(2).W16(1).W16(2).W16(0).W16(1).W8(0).W8(1).W16(4).W16(6).W8(2).W8(3);
  TStreamBuilder frozen;
  frozen.Rec(0x023E, window2).Rec(0x0041, TRecordBytes().W16(2).W16(3).W16(3).W16(2).W8(0)).Rec(0x001D, selection);
  TReadWorkbook wb;
  Read(wb, Book8("", frozen.Bytes));
  const TXc12SheetView& view = *wb.Sheet(0).SheetViews()[0];
  EXPECT_EQ(view.TopLeftCell(), CellAreaOfCell(1, 3));
  EXPECT_EQ(view.Pane().State(), x12psFrozen);
  EXPECT_EQ(view.Pane().XSplit(), 2);  // frozen panes count columns and rows
  EXPECT_EQ(view.Pane().YSplit(), 3);
  EXPECT_TRUE(view.Pane().Excel97());
  ASSERT_EQ(view.Selection().Count(), 1);
  const TXc12Selection& sel = *view.Selection()[0];
  ASSERT_EQ(sel.SQRef().Count(), 2);
  EXPECT_EQ(sel.SQRef()[0]->AsRecArea(), MakeCellArea(0, 0, 1, 1));
  EXPECT_EQ(sel.SQRef()[1]->AsRecArea(), MakeCellArea(2, 4, 3, 6));
  EXPECT_EQ(sel.ActiveCell(), CellAreaOfCell(2, 4));

  TStreamBuilder split;
  split.Rec(0x0041, TRecordBytes().W16(1200).W16(600).W16(3).W16(2).W8(1));
  TReadWorkbook wb2;
  Read(wb2, Book8("", split.Bytes));
  const TXc12Pane& pane = wb2.Sheet(0).SheetViews()[0]->Pane();
  EXPECT_EQ(pane.XSplit(), 1200);  // split panes in twips, as in .xlsx
  EXPECT_EQ(pane.YSplit(), 600);
  EXPECT_EQ(pane.ActivePane(), x12pTopRight);
}

TEST(XLSReadII, PageBreaksSetupAndHeaders) {
  TStreamBuilder sheet8;
  sheet8.Rec(0x001B, TRecordBytes().W16(1).W16(10).W16(0).W16(255));
  sheet8.Rec(0x0014, TRecordBytes().Str16("&CTitle"));
  sheet8.Rec(0x0026, TRecordBytes().Double(0.25));
  TReadWorkbook wb;
  Read(wb, Book8("", sheet8.Bytes));
  ASSERT_EQ(wb.Sheet(0).RowBreaks().Count(), 1);
  EXPECT_EQ(wb.Sheet(0).RowBreaks()[0]->Id(), 10);
  EXPECT_EQ(wb.Sheet(0).RowBreaks()[0]->Max(), 255);
  EXPECT_EQ(U8(wb.Sheet(0).HeaderFooter().OddHeader()), "&CTitle");
  EXPECT_EQ(wb.Sheet(0).PageMargins().Left(), 0.25);
  const TRecordStorageSheet& records = wb.XLS->Sheets().GetSheet(0).Records();
  EXPECT_GE(records.FindRecord(kRecINT_PAGEBREAKES), 0);
  EXPECT_LT(records.FindRecord(0x001B), 0);

  TStreamBuilder sheet5;
  sheet5.Rec(0x001A, TRecordBytes().W16(2).W16(5).W16(9));
  sheet5.Rec(0x0015, TRecordBytes().W8(2).Raw("\xE9t"));
  TReadWorkbook wb5;
  wb5.ReadBytes(CompoundOf(Book5("", sheet5.Bytes), u"Book"));
  ASSERT_EQ(wb5.Sheet(0).ColBreaks().Count(), 2);
  EXPECT_EQ(wb5.Sheet(0).ColBreaks()[1]->Id(), 9);
  EXPECT_EQ(wb5.Sheet(0).ColBreaks()[1]->Max(), 0xFFFF);
  EXPECT_EQ(wb5.Sheet(0).HeaderFooter().OddFooter(), u"\u00E9t");  // Windows-1252 without a CODEPAGE
}

TEST(XLSReadII, Hyperlinks) {
  // A file link two folders up to a.xls, with a location right after the
  // file moniker, and a URL with a display text and a tooltip.
  const uint8_t fileMoniker[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  const uint8_t urlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
  const std::string head(16, '\x01');
  TRecordBytes file;
  file.W16(0).W16(0).W16(0).W16(0).Raw(head).W32(2).W32(0x09);
  file.Raw(std::string(reinterpret_cast<const char*>(fileMoniker), 16)).W16(2).W32(6).Raw(std::string("a.xls\0", 6));
  file.Raw(std::string(24, '\0')).W32(0).W32(3).Wide(u"B2").W16(0);
  TRecordBytes url;
  url.W16(1).W16(1).W16(0).W16(0).Raw(head).W32(2).W32(0x17).W32(3).Wide(u"go").W16(0);
  url.Raw(std::string(reinterpret_cast<const char*>(urlMoniker), 16)).W32(10).Wide(u"http").W16(0);
  TRecordBytes tip;
  tip.W16(0x0800).W16(1).W16(1).W16(0).W16(0).Wide(u"hint").W16(0);
  TReadWorkbook wb;
  Read(wb, Book8("", TStreamBuilder().Rec(0x01B8, file).Rec(0x01B8, url).Rec(0x0800, tip).Bytes));
  TXc12Hyperlinks& links = wb.Sheet(0).Hyperlinks();
  ASSERT_EQ(links.Count(), 2);
  EXPECT_EQ(links[0]->HyperlinkEnc(), xhltFile);
  EXPECT_EQ(U8(links[0]->RawAddress()), "..\\..\\a.xls");
  EXPECT_EQ(U8(links[0]->Location()), "B2");
  EXPECT_EQ(links[1]->HyperlinkType(), xhltURL);
  EXPECT_EQ(U8(links[1]->RawAddress()), "http");
  EXPECT_EQ(U8(links[1]->Display()), "go");
  EXPECT_EQ(U8(links[1]->Tooltip()), "hint");
  EXPECT_EQ(links[1]->Row1(), 1);
}

TEST(XLSReadII, RowsColumnsMergedCellsAndValidations) {
  TStreamBuilder sheet;
  // Row 2: height 500 with the old flag bit 15, hidden, format XF 3.
  sheet.Rec(0x0208, TRecordBytes().W16(2).W16(0).W16(1).W16(0x8000 | 500).W16(0).W16(0).W16(0xA0).W16(3));
  // Columns B:C, 2560/255 wide, collapsed (bit 12) and hidden.
  sheet.Rec(0x007D, TRecordBytes().W16(1).W16(2).W16(2560).W16(0).W16(0x1001).W16(0));
  // The same merged area twice, and another.
  sheet.Rec(0x00E5, TRecordBytes().W16(3).W16(0).W16(1).W16(0).W16(1).W16(0).W16(1).W16(0).W16(1).W16(4).W16(4).W16(0).W16(2));
  // DVAL with one DV, read although drawings are kept raw.
  TRecordBytes dval;
  dval.W16(0).W32(0).W32(0).W32(0xFFFFFFFF).W32(1);
  TRecordBytes dv;
  dv.W32(0x00000101);
  for (int32_t i = 0; i < 4; ++i) dv.W16(1).W8(0).W8(0);
  dv.W16(0).W16(0).W16(0).W16(0).W16(1).W16(0).W16(0).W16(0).W16(0);
  sheet.Rec(0x01B2, dval).Rec(0x01BE, dv);
  TReadWorkbook wb;
  Read(wb, Book8(XFs8(), sheet.Bytes));
  const TXLSMMURowHeader* row = wb.Cells().FindRow(2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Height(), 500);
  EXPECT_TRUE(row->RowOptions().Contains(xroHidden));
  EXPECT_EQ(row->Style(), 4);
  ASSERT_EQ(wb.Sheet(0).Columns().Count(), 1);
  const TXc12Column& col = *wb.Sheet(0).Columns()[0];
  EXPECT_EQ(col.Min(), 1);
  EXPECT_EQ(col.Max(), 2);
  EXPECT_DOUBLE_EQ(col.Width() * 255, 2560);
  EXPECT_TRUE(col.Options().Contains(xcoCollapsed));
  EXPECT_TRUE(col.Options().Contains(xcoHidden));
  EXPECT_EQ(wb.Sheet(0).MergedCells().Count(), 2);
  EXPECT_EQ(wb.XLS->Sheets().GetSheet(0).Validations().Count(), 1);
}

TEST(XLSReadII, EmbeddedChartSubstreamsStayRawInTheirSheet) {
  // MSODRAWING, OBJ of a chart (type 5), then the chart's own substream
  // (whose records include 0x1009, which shares a BOF's low byte).
  TStreamBuilder chart;
  chart.BOF(0x0020).Rec(0x1009, std::string(4, '\0')).Rec(0x0203, Cell(0, 0, 0).Double(99)).EOF_();
  TStreamBuilder sheet;
  sheet.Rec(0x00EC, std::string(8, '\0')).Rec(0x005D, TRecordBytes().W16(0x15).W16(18).W16(5).Raw(std::string(16, '\0')));
  sheet.Bytes += chart.Bytes;
  sheet.Rec(0x0203, Cell(0, 0, 0).Double(1));
  TReadWorkbook wb;
  Read(wb, Book8("", sheet.Bytes));
  EXPECT_EQ(wb.Cells().GetFloat(0, 0), 1);
  const TRecordStorageSheet& records = wb.XLS->Sheets().GetSheet(0).Records();
  EXPECT_GE(records.FindRecord(0x1009), 0);
  EXPECT_LT(records.FindRecord(0x00EC), records.FindRecord(0x005D));
  EXPECT_LT(records.FindRecord(0x005D), records.FindRecord(0x1009));
}

// ---- Modes -----------------------------------------------------------------------------------------

TEST(XLSReadII, DirectReadReportsValuesAndStoresBlanks) {
  TRecordBytes sst;
  sst.W32(1).W32(1).Str16("text");
  TReadWorkbook wb;
  std::vector<std::string> seen;
  wb.Manager.SetDirectRead(true);
  wb.Manager.SetOnReadCell([&](TXLSEventCell& ACell) {
    seen.push_back(U8(ACell.SheetName()) + "!" + std::to_string(ACell.Col()) + "," + std::to_string(ACell.Row()) + "=" +
                   (ACell.CellType() == xctString ? U8(ACell.AsString()) : std::to_string(ACell.AsFloat())));
  });
  Read(wb, Book8(TStreamBuilder().Rec(0x00FC, sst).Bytes,
                 TStreamBuilder().Rec(0x00FD, Cell(0, 1, 0).W32(0)).Rec(0x0201, Cell(1, 1, 0)).Bytes));
  EXPECT_EQ(seen, (std::vector<std::string>{"S!1,0=text"}));
  EXPECT_FALSE(wb.Cells().FindCell(1, 0).Data);
  EXPECT_TRUE(wb.Cells().GetBlank(1, 1));
}

TEST(XLSReadII, DirectReadReportsFormulaResults) {
  // Each kind of cached result reaches the event as the cell's value; the
  // unknown error code stays unknown there, and the sheet keeps no formula.
  TReadWorkbook wb;
  std::vector<std::string> seen;
  wb.Manager.SetDirectRead(true);
  wb.Manager.SetOnReadCell([&](TXLSEventCell& ACell) {
    std::string value;
    switch (ACell.CellType()) {
      case xctString:
      case xctStringFormula: value = "text " + U8(ACell.AsString()); break;
      case xctBoolean:
      case xctBooleanFormula: value = ACell.AsBoolean() ? "TRUE" : "FALSE"; break;
      case xctError:
      case xctErrorFormula: value = "error " + std::to_string(ACell.AsError()); break;
      case xctFloat:
      case xctFloatFormula: value = std::to_string(ACell.AsFloat()); break;
      default: value = "type " + std::to_string(ACell.CellType()); break;
    }
    seen.push_back(std::to_string(ACell.Col()) + "," + std::to_string(ACell.Row()) + "=" + value);
  });
  Read(wb, Book8("", FormulaResultsSheet()));
  EXPECT_EQ(seen, (std::vector<std::string>{"1,0=4.250000", "1,1=text a\tb", "1,2=text ", "1,3=TRUE",
                                            "1,4=error " + std::to_string(errNA), "1,5=9.000000",
                                            "1,6=error " + std::to_string(errUnknown)}));
  EXPECT_FALSE(wb.Cells().IsFormula(1, 0));
}

TEST(XLSReadII, ProgressRisesToOneHundred) {
  TStreamBuilder sheet;
  for (uint16_t r = 0; r < 500; ++r) sheet.Rec(0x0203, Cell(r, 0, 0).Double(r));
  TReadWorkbook wb;
  std::vector<int32_t> seen;
  wb.XLS->SetOnProgress([&](int32_t APercent) { seen.push_back(APercent); });
  Read(wb, Book8("", sheet.Bytes));
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// The progress shown while reading is lround(100 * offset / size) at the
// first record that reaches a higher percent than the last one shown. Records
// of irregular lengths, some longer than a percent of the stream, make every
// record where a percent is shown count.
TEST(XLSReadII, ProgressIsShownAtTheFirstRecordOfEachHigherPercent) {
  TStreamBuilder sheet;
  uint32_t seed = 7;
  for (int32_t i = 0; i < 150; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (i % 3 == 0)
      sheet.Rec(0x0203, Cell(static_cast<uint16_t>(i), 0, 0).Double(i));
    else
      sheet.Rec(0x0099, std::string((seed >> 16) % 400, '\x11'));  // no record of the table: kept raw
  }
  const std::string stream = Book8("", sheet.Bytes);
  std::vector<int32_t> expected{0};
  int32_t last = -1;
  for (size_t at = 0; at + 4 <= stream.size(); at += 4 + LoadLE16(&stream[at + 2])) {
    const int32_t percent = static_cast<int32_t>(std::lround(100.0 * static_cast<double>(at) / stream.size()));
    if (percent > last) expected.push_back(last = percent);
  }
  expected.push_back(100);
  TReadWorkbook wb;
  std::vector<int32_t> seen;
  wb.XLS->SetOnProgress([&](int32_t APercent) { seen.push_back(APercent); });
  Read(wb, stream);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(wb.Cells().GetFloat(0, 147), 147.0);
}

// What is done with a record depends on the version and on the substream:
// a WINDOW1 is the globals' window in the globals and kept raw in a sheet,
// a PASSWORD of a sheet is read and kept raw, and records of ids nobody
// knows are kept raw where they were, in every sheet after the globals.
TEST(XLSReadII, RecordsAreHandledAsTheirSubstreamAndVersionSay) {
  const std::string window1 = TRecordBytes().W16(120).W16(240).W16(9000).W16(5000).W16(0x38).W16(0).W16(0).W16(1).W16(600).Bytes;
  auto sheetRecords = [&](int32_t ASheet) {
    TStreamBuilder s;
    s.Rec(0x0099, "unknown " + std::to_string(ASheet))
        .Rec(0x0203, Cell(0, 0, 0).Double(ASheet))
        .Rec(0x003D, std::string(18, static_cast<char>('a' + ASheet)))
        .Rec(0x0013, TRecordBytes().W16(0x1234))
        .Rec(0x0208, TRecordBytes().W16(0).W16(0).W16(1).W16(255).W16(0).W16(0).W32(0x000F0100))
        .Rec(0x7FFF, std::string(3, static_cast<char>(ASheet)));
    return s.Bytes;
  };
  for (const bool biff8 : {true, false}) {
    SCOPED_TRACE(biff8 ? "BIFF8" : "BIFF5");
    TStreamBuilder s;
    s.BOF(0x0005, biff8).Rec(0x003D, window1);
    for (const char* name : {"A", "B"}) {
      if (biff8) {
        s.BoundSheet(name);
      } else {
        TRecordBytes bs;
        bs.W32(0).W8(0).W8(0).W8(1).Raw(name);
        s.Rec(0x0085, bs);
      }
    }
    s.EOF_();
    for (int32_t i = 0; i < 2; ++i) {
      s.BOF(0x0010, biff8);
      s.Bytes += sheetRecords(i);
      s.EOF_();
    }
    TReadWorkbook wb;
    Read(wb, s.Bytes);
    for (int32_t i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(wb.Cells(i).GetFloat(0, 0), static_cast<double>(i));
      // The records kept raw in the sheet, in file order.
      std::string kept;
      const TRecordStorageSheet& records = wb.XLS->Sheets().GetSheet(i).Records();
      for (int32_t r = 0; r < records.Count(); ++r) {
        const TRecordData& rec = *records.Items(r);
        if (rec.RecId == 0x0099 || rec.RecId == 0x003D || rec.RecId == 0x0013 || rec.RecId == 0x7FFF)
          kept += TStreamBuilder().Rec(rec.RecId, std::string(rec.Data.begin(), rec.Data.end())).Bytes;
      }
      const std::string all = sheetRecords(i);
      std::string expected;
      for (size_t at = 0; at < all.size(); at += 4 + LoadLE16(&all[at + 2]))
        if (LoadLE16(&all[at]) != 0x0203 && LoadLE16(&all[at]) != 0x0208)
          expected += all.substr(at, 4 + LoadLE16(&all[at + 2]));
      EXPECT_TRUE(kept == expected) << "the sheet's own records are not kept as they were";
    }
  }
}

TEST(XLSReadII, SheetNamesOnly) {
  TStreamBuilder s;
  s.BOF(0x0005).BoundSheet("One").BoundSheet("Two", 1).Rec(0x0042, TRecordBytes().W16(1200)).EOF_();
  // A reader without a workbook object lists the names.
  std::vector<std::u16string> names;
  TMemoryStream stream(CompoundOf(s.Bytes));
  TXLSReadII(nullptr).LoadSheetNamesFromStream(stream, names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"One", u"Two"}));
  names.clear();
  TMemoryStream old(TStreamBuilder().Rec(0x0009, TRecordBytes().W16(2).W16(0x10)).EOF_().Bytes);
  TXLSReadII(nullptr).LoadSheetNamesFromStream(old, names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Sheet1"}));
  // Errors name the record and its offset.
  TMemoryStream bad(CompoundOf(TStreamBuilder().BOF(0x0005).Rec(0x0085, std::string(3, '\0')).Bytes));
  const std::string message = MessageOf<EXLSException>([&] { TXLSReadII(nullptr).LoadSheetNamesFromStream(bad, names); });
  EXPECT_EQ(message.rfind("Error on reading record: 0085 Offs: 00000014: ", 0), 0u) << message;
}

// ---- Encryption ------------------------------------------------------------------------------------

// A BIFF8 workbook encrypted with RC4 for APassword.
std::string Encrypted(std::u16string_view APassword) {
  TRecFILEPASS pass;
  TBIFFRC4 rc4;
  std::array<uint8_t, 16> salt{}, verifier{};
  for (int i = 0; i < 16; ++i) salt[i] = static_cast<uint8_t>(i * 7), verifier[i] = static_cast<uint8_t>(i * 13 + 1);
  rc4.CreateFilePass(pass, APassword, salt, verifier);
  const auto bytes = FilePassToBytes(pass);
  TStreamBuilder s;
  s.BOF(0x0005).Rec(0x002F, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  s.BoundSheet("S").EOF_().BOF(0x0010).Rec(0x0203, Cell(0, 0, 0).Double(3.5)).EOF_();
  std::string stream = s.Bytes;
  rc4.EncryptRecords(reinterpret_cast<uint8_t*>(stream.data()), static_cast<int64_t>(stream.size()));
  return CompoundOf(stream);
}

TEST(XLSReadII, EncryptedWorkbooks) {
  {
    // The default read-only password is tried first and kept for writing.
    TReadWorkbook wb;
    wb.ReadBytes(Encrypted(u"VelvetSweatshop"));
    EXPECT_EQ(wb.Cells().GetFloat(0, 0), 3.5);
    EXPECT_EQ(U8(wb.XLS->Password()), "VelvetSweatshop");
  }
  {
    TReadWorkbook wb;
    wb.Manager.SetOnPassword([&](void*, const std::u16string&) { wb.Manager.SetPassword(u"secret"); });
    wb.ReadBytes(Encrypted(u"secret"));
    EXPECT_EQ(wb.Cells().GetFloat(0, 0), 3.5);
  }
  auto message = [](std::u16string_view APassword, const std::u16string& AGiven) {
    TReadWorkbook wb;
    wb.Manager.SetPassword(AGiven);
    try {
      wb.ReadBytes(Encrypted(APassword));
    } catch (const EXLSException& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // The record's place and the reason, told apart.
  EXPECT_EQ(message(u"secret", u""),
            "Error on reading record # 1, 002F Offs: 00000014: E1003: File is encrypted, password missing. If you "
            "think the file is unencrypted, try \"QuorbanPlintsek\"");
  EXPECT_EQ(message(u"secret", u"other"),
            "Error on reading record # 1, 002F Offs: 00000014: E1004: File is encrypted, password is wrong.");
  // Another encryption type is error 1002.
  TRecordBytes unknown;
  unknown.W16(7).Raw(std::string(52, '\0'));
  EXPECT_NE(ReadError(TStreamBuilder().BOF(0x0005).Rec(0x002F, unknown).Bytes).find("E1002: Unknown type of encryption"),
            std::string::npos);
  // XOR obfuscation is not supported.
  const std::string xorStream = TStreamBuilder().BOF(0x0005).Rec(0x002F, TRecordBytes().W16(0).W16(0x1234).W16(0x5678)).Bytes;
  EXPECT_EQ(ReadError(xorStream), "Error on reading record # 1, 002F Offs: 00000014: The workbook is encrypted with XOR "
                                  "obfuscation, which is not supported");
}

}  // namespace
}  // namespace xls
