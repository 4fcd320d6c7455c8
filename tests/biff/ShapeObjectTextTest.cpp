// Text-bearing shape objects: the ClientTextbox, TXO and CONTINUE records
// after an OBJ, notes, and the button, check box and option button
// controls with their OBJ sub-records and macro names.

#include "workbook/biff/escher/ShapeObjectText.h"

#include <gtest/gtest.h>

#include "ShapeObjectTestSupport.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/InternalNames.h"

namespace xls {
namespace {

using test::HexBytes;
using test::Cat;
using test::Hex;
using test::MessageOf;
using test::Rec;
using test::Written;

// An 8-byte body holding just a record header: type F00D with length 0. With its own header the
// whole record takes 12 bytes, an offset that AssignCopiesTextAndNoteData relies on.
const std::vector<uint8_t> kClientTextbox = Rec(kRecMSODRAWING, HexBytes("00 00 0D F0 00 00 00 00"));

// A TXO body with the given text and run lengths (grbit 0x0212).
std::vector<uint8_t> TXOBody(uint16_t ATextLen, uint16_t AFormatLen) {
  // Ten bytes up to the text length, then four words, make the 18 bytes a TXO needs at least. The
  // text length sits at offset 10 and the run length at 12. The last word, at 16, is the formula
  // size, zero here, so nothing follows.
  std::vector<uint8_t> b = HexBytes("12 02 00 00 00 00 00 00 00 00");
  test::AppendWord(b, ATextLen);
  test::AppendWord(b, AFormatLen);
  test::AppendWord(b, 0);
  test::AppendWord(b, 0);
  return b;
}

// Two runs of 8 bytes each, so a TXO that goes with them gives a run length of 16. The first
// starts at character 0 with font 0, the second at character 2 with font 5, which is the end of a
// two-character text such as "Hi".
const std::vector<uint8_t> kTwoRuns = Rec(kRecCONTINUE, HexBytes("00 00 00 00 00 00 00 00 02 00 05 00 00 00 00 00"));

// Reads the text records from ABytes into a text box; the stream must be
// used up.
std::unique_ptr<TShapeOutsideMsoBaseText> ReadText(const std::vector<uint8_t>& ABytes) {
  auto t = std::make_unique<TShapeOutsideMsoBaseText>(1, mstTextBox);
  TXLSStream s;
  test::OpenRead(s, ABytes);
  t->Read(s);
  // A read that stopped early would leave the stream in front of a CONTINUE record, and the caller
  // would take that for the next record of the sheet.
  EXPECT_EQ(s.Pos(), static_cast<int64_t>(ABytes.size()));
  return t;
}

// One note goes through three states: untouched, with a default TXO, and with text. Runs are
// written only once there is text, so the first two states differ just in the TXO body.
TEST(ShapeObjectText, NewTextIsWrittenAsUTF16WithItsRuns) {
  TShapeOutsideMsoNote note(3);
  // An empty note: ClientTextbox and a TXO of zeros, no CONTINUE.
  const auto empty = Written([&](TXLSStream& s) { note.Write(s); });
  EXPECT_EQ(Hex(empty), Hex(Cat({kClientTextbox, Rec(kRecTXO, std::vector<uint8_t>(18, 0))})));
  auto back = ReadText(empty);
  EXPECT_EQ(back->Text(), u"");
  EXPECT_TRUE(back->TXORuns().empty());

  // Default TXO with its two runs: still no run record for an empty text.
  note.SetDefaultTxo();
  EXPECT_EQ(Hex(Written([&](TXLSStream& s) { note.Write(s); })),
            Hex(Cat({kClientTextbox, Rec(kRecTXO, TXOBody(0, 0))})));

  note.SetText(u"Hi");
  // Index 9 lies past the two characters of "Hi" and is written as 2. The 77 in the third field of
  // the first run is not written either: the bytes hold zero there, and it reads back as 0.
  note.SetFormatting({{0, 0, 77}, {9, 5, 0}});  // the last run ends up at the text's end
  const auto hi = Written([&](TXLSStream& s) { note.Write(s); });
  // The TXO announces 2 characters and 16 bytes of runs. The text piece starts with option byte 01
  // for UTF-16, followed by two bytes per character, low byte first.
  EXPECT_EQ(Hex(hi), Hex(Cat({kClientTextbox, Rec(kRecTXO, TXOBody(2, 16)),
                              Rec(kRecCONTINUE, HexBytes("01 48 00 69 00")), kTwoRuns})));
  back = ReadText(hi);
  EXPECT_EQ(back->Text(), u"Hi");
  EXPECT_EQ(back->TXORuns(), (std::vector<TRecTXORUN>{{0, 0, 0}, {2, 5, 0}}));
}

TEST(ShapeObjectText, LongTextTravelsInPiecesAndReadsBackWhole) {
  std::u16string text;
  // Every character is 0x400 or above, so none fits the 8-bit form. The pattern repeats every 300
  // characters, which does not divide the piece size of 4,111, so pieces that were swapped or
  // repeated would show in the comparison.
  for (int i = 0; i < 12334; ++i) text.push_back(static_cast<char16_t>(0x400 + i % 300));
  TShapeOutsideMsoBaseText box(1, mstTextBox);
  // The default runs are set while the text is still empty. Their last index must follow the text
  // set afterwards, which the check for 12334 further down confirms.
  box.SetDefaultTxo();
  box.SetText(text);
  const auto bytes = Written([&](TXLSStream& s) { box.Write(s); });
  // ClientTextbox, TXO, four text pieces of at most 4,111 characters, runs.
  std::vector<std::pair<uint16_t, uint16_t>> records;
  // Steps from header to header: 4 bytes of header plus the body length lead to the next record.
  for (size_t p = 0; p + 4 <= bytes.size();) {
    const uint16_t id = bytes[p] | (bytes[p + 1] << 8), len = bytes[p + 2] | (bytes[p + 3] << 8);
    records.emplace_back(id, len);
    p += 4 + len;
  }
  // A BIFF8 record body holds at most 8,224 bytes. One option byte and 4,111 characters of two
  // bytes make 8,223, and one more character would not fit. 12,334 characters are 3 * 4,111 + 1,
  // so the fourth piece has 1 + 2 = 3 bytes. The final 16 bytes are the two runs.
  EXPECT_EQ(records, (std::vector<std::pair<uint16_t, uint16_t>>{{kRecMSODRAWING, 8},
                                                                 {kRecTXO, 18},
                                                                 {kRecCONTINUE, 8223},
                                                                 {kRecCONTINUE, 8223},
                                                                 {kRecCONTINUE, 8223},
                                                                 {kRecCONTINUE, 3},
                                                                 {kRecCONTINUE, 16}}));
  auto back = ReadText(bytes);
  EXPECT_EQ(back->Text(), text);
  EXPECT_EQ(back->TXO().TextLen, 12334);
  EXPECT_EQ(back->TXORuns().back().CharIndex, 12334);
  // Read and not changed: written back as read.
  EXPECT_EQ(Written([&](TXLSStream& s) { back->Write(s); }), bytes);
}

TEST(ShapeObjectText, PiecesOfBothWidthsJoinIntoOneText) {
  // TextLen counts characters over all pieces, not bytes, and each piece has its own option byte.
  // In the second case "01 41 00 AC 20" gives two characters from four bytes and "00 E9 42" two
  // more from two bytes, which makes 4.
  const struct {
    const char* Name;
    uint16_t TextLen;
    std::vector<std::vector<uint8_t>> Pieces;
    std::u16string Text;
  } cases[] = {
      {"8-bit", 2, {HexBytes("00 E9 41")}, u"\u00E9A"},
      {"UTF-16 then 8-bit", 4, {HexBytes("01 41 00 AC 20"), HexBytes("00 E9 42")}, u"A\u20AC\u00E9B"},
      {"8-bit then UTF-16 is widened", 4, {HexBytes("00 61 E9"), HexBytes("01 AC 20 42 00")}, u"a\u00E9\u20ACB"},
      {"extra bytes after the length are ignored", 1, {HexBytes("00 41 42 43")}, u"A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> bytes = Cat({kClientTextbox, Rec(kRecTXO, TXOBody(c.TextLen, 16))});
    for (const auto& p : c.Pieces) bytes = Cat({bytes, Rec(kRecCONTINUE, p)});
    // The same runs serve all cases, though their last index, 2, matches only the first text.
    // Reading takes the indexes as they are; the length 4 and length 1 cases pass as well.
    bytes = Cat({bytes, kTwoRuns});
    auto t = ReadText(bytes);
    EXPECT_EQ(t->Text(), c.Text);
    ASSERT_EQ(t->TXORuns().size(), 2u);
    EXPECT_EQ(t->TXORuns()[1].FontIndex, 5);
    // Unchanged: the 8-bit pieces stay as they were.
    EXPECT_EQ(Written([&](TXLSStream& s) { t->Write(s); }), bytes);
    // Changed: the whole text is written as UTF-16 and reads back the same.
    t->SetText(t->Text());
    auto again = ReadText(Written([&](TXLSStream& s) { t->Write(s); }));
    EXPECT_EQ(again->Text(), c.Text);
  }
}

TEST(ShapeObjectText, BrokenTextRecordsRaiseNamedErrors) {
  // Both lengths can be set apart from the records that follow, which is how the cases below make
  // a TXO promise more than the stream holds.
  const auto txo = [](uint16_t ATextLen, uint16_t AFormatLen) { return Rec(kRecTXO, TXOBody(ATextLen, AFormatLen)); };
  // A well-formed record of the wrong kind. It shows that the reader checks the record id and does
  // not take whatever comes next as a TXO or as text.
  const std::vector<uint8_t> obj = Rec(kRecOBJ, HexBytes("00 00 00 00"));
  // The cases follow the order of reading: MSODRAWING, TXO, formula, text pieces, runs. A text
  // length of 5 meets a piece with 2 characters. A run length of 12 is refused although 16 bytes
  // are there, and 24 asks for three runs where the record has two.
  const struct {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Error;
  } cases[] = {
      {"TXO first", txo(0, 0), "Excpected record missing: MSODRAWING"},
      {"nothing at all", {}, "Excpected record missing: MSODRAWING"},
      {"no TXO", Cat({kClientTextbox, obj}), "Excpected record missing: TXO"},
      {"TXO missing at the end", kClientTextbox, "Excpected record missing: TXO"},
      {"short TXO", Cat({kClientTextbox, Rec(kRecTXO, HexBytes("12 02 00 00"))}), "TXO record shorter than 18 bytes"},
      {"TXO formula beyond the record",
       Cat({kClientTextbox, Rec(kRecTXO, HexBytes("12 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 01 02"))}),
       "TXO formula runs beyond its record"},
      {"text CONTINUE records run out", Cat({kClientTextbox, txo(5, 16), Rec(kRecCONTINUE, HexBytes("00 41 42"))}),
       "TXO text ends before its length: CONTINUE record missing"},
      {"another record instead of the text", Cat({kClientTextbox, txo(5, 16), obj}),
       "TXO text ends before its length: CONTINUE record missing"},
      {"text piece without option byte", Cat({kClientTextbox, txo(1, 16), Rec(kRecCONTINUE, {})}),
       "TXO text CONTINUE record without option byte"},
      {"run length not a multiple of 8", Cat({kClientTextbox, txo(1, 12), Rec(kRecCONTINUE, HexBytes("00 41")), kTwoRuns}),
       "TXO formatting runs length is not a multiple of 8"},
      {"runs beyond their record", Cat({kClientTextbox, txo(1, 24), Rec(kRecCONTINUE, HexBytes("00 41")), kTwoRuns}),
       "TXO formatting runs beyond their record"},
      {"run record missing", Cat({kClientTextbox, txo(1, 16), Rec(kRecCONTINUE, HexBytes("00 41"))}),
       "TXO formatting runs: CONTINUE record missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TShapeOutsideMsoBaseText t(1, mstTextBox);
    t.SetText(u"kept");
    TXLSStream s;
    test::OpenRead(s, c.Bytes);
    // The messages are compared letter by letter, including the spelling "Excpected", so changing
    // a text in the reader means changing it here too.
    EXPECT_EQ(MessageOf<EEscherError>([&] { t.Read(s); }), c.Error);
    EXPECT_EQ(t.Text(), u"kept");  // a failed read changes nothing
  }
}

// Text records cut anywhere read whole or raise an error of the engine.
TEST(ShapeObjectText, TruncatedTextRecordsNeverCrash) {
  // 69 bytes in all: 12 for the drawing record, 22 for the TXO, 6 and 9 for the text pieces and 20
  // for the runs. The TXO promises text and runs, so even a cut between two records, at 12, 34, 40
  // or 49, leaves the object incomplete.
  const auto bytes = Cat({kClientTextbox, Rec(kRecTXO, TXOBody(3, 16)), Rec(kRecCONTINUE, HexBytes("00 61")),
                          Rec(kRecCONTINUE, HexBytes("01 62 00 63 00")), kTwoRuns});
  for (size_t n = 0; n <= bytes.size(); ++n) {
    SCOPED_TRACE(n);
    TShapeOutsideMsoBaseText t(1, mstTextBox);
    TXLSStream s;
    test::OpenRead(s, {bytes.begin(), bytes.begin() + static_cast<long>(n)});
    const std::string error = MessageOf<EXLSException>([&] { t.Read(s); });
    // An empty message stands for a read without an exception. Only the full length may give one;
    // a shorter stream that reads quietly fails the test.
    EXPECT_EQ(error.empty(), n == bytes.size()) << error;
  }
}

TEST(ShapeObjectText, AssignCopiesTextAndNoteData) {
  TShapeOutsideMsoNote note(4);
  note.SetDefaultTxo();
  note.SetText(u"note");
  note.SetCellCol(3);
  note.SetCellRow(7);
  note.SetOptions(2);
  note.SetAuthor(u"me");
  TShapeOutsideMsoNote copy(9);
  // The direction is from the object to the argument: note is the source and copy is filled. The
  // object id is not carried over, so copy stays 9.
  note.Assign(copy);
  EXPECT_EQ(copy.ObjId(), 9);
  EXPECT_EQ(copy.Text(), u"note");
  EXPECT_EQ(copy.CellCol(), 3);
  EXPECT_EQ(copy.CellRow(), 7);
  EXPECT_EQ(copy.Options(), 2);
  EXPECT_EQ(copy.Author(), u"me");
  // The bytes agree in spite of the different ids because a note writes only its text records
  // here, and no OBJ that would hold the id.
  EXPECT_EQ(Written([&](TXLSStream& s) { copy.Write(s); }), Written([&](TXLSStream& s) { note.Write(s); }));
  TRecTXO txo = copy.TXO();
  txo.Orientation = 1;
  txo.ExSize = 2;
  copy.SetTXO(txo);
  EXPECT_EQ(copy.TXO().Orientation, 1);
  // Hex gives three characters per byte, two digits and a space. The substring skips the 12 bytes
  // of the drawing record and takes 24 bytes without the last space: 4 of header, 18 of TXO and 2
  // for the formula size set above, written as zeros.
  EXPECT_EQ(Hex(Written([&](TXLSStream& s) { copy.Write(s); })).substr(12 * 3, 24 * 3 - 1),
            Hex(Rec(kRecTXO, HexBytes("12 02 01 00 00 00 00 00 00 00 04 00 10 00 00 00 02 00 00 00"))));
  // 18 bytes of TXO and 8,207 of formula make 8,225, one more than a record body can hold. SetTXO
  // refuses this at once, before anything is written.
  txo.ExSize = 8207;
  EXPECT_EQ(MessageOf<EEscherError>([&] { copy.SetTXO(txo); }), "TXO formula longer than a record");
  TShapeOutsideMsoBaseText box(5, mstTextBox);
  note.Assign(box);
  EXPECT_EQ(box.Text(), u"note");
  TShapeControlButton button(1, nullptr);
  EXPECT_EQ(MessageOf<EEscherError>([&] { box.Assign(button); }), "");  // a button is a text object too
  // The other way round is refused: a button does not assign itself to a plain text box, although
  // the note above did.
  EXPECT_EQ(MessageOf<EEscherError>([&] { button.Assign(box); }), "Wrong type of shape in Assign");
}

// ---- Controls with text ------------------------------------------------------------

// A button OBJ as files hold it: ftCmo with reserved bytes that are not
// zero, ftMacro referring to name 1, ftEnd.
const char* const kButtonOBJ =
    "15 00 12 00 07 00 02 00 01 40 34 EC 93 01 D8 27 9A 04 EC 15 0C 04 "
    "04 00 0E 00 07 00 B8 EB 93 01 39 0D 00 01 00 00 00 00 00 00 00 00";

TEST(ShapeObjectText, ButtonMacroNamesRoundTrip) {
  TInternalNames names(nullptr, nullptr, {});
  names.Add()->SetName(u"Macro1");
  TShapeControlButton button(1, &names);
  TBaseRecordStorage obj;
  test::LoadOBJ(HexBytes(kButtonOBJ), obj);
  // Parsing takes the id and options from ftCmo and the macro from ftMacro. The name itself is not
  // in the record, just its number, so GetMacro needs the list given to the constructor.
  ASSERT_TRUE(button.ParseOBJ(obj));
  EXPECT_TRUE(button.OwnsObjData());
  EXPECT_EQ(button.ObjId(), 2);
  EXPECT_EQ(button.ObjOptions(), 0x4001);
  EXPECT_EQ(button.GetMacro(), u"Macro1");
  button.SetText(u"Go");
  const auto bytes = Written([&](TXLSStream& s) { button.Write(s); });
  ASSERT_GE(bytes.size(), 48u);
  // 48 bytes are the record header, 22 of ftCmo, 18 of ftMacro and 4 of ftEnd. The reserved bytes
  // that are not zero must come back unchanged, even after SetText; the text records behind them
  // are not compared.
  EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 48}), Hex(Rec(kRecOBJ, HexBytes(kButtonOBJ))));

  // A new button with a macro set: the name reads back through the OBJ.
  TShapeControlButton fresh(6, &names);
  EXPECT_EQ(MessageOf<EEscherError>([&] { fresh.SetMacro(u"Nope"); }), "Can not find Name Nope");
  // The name is found without regard to case, and GetMacro later returns the spelling of the list,
  // "Macro1".
  EXPECT_TRUE(fresh.SetMacro(u"macro1"));
  // The formula is 7 bytes long, as its first word says, and starts with token 39. The name number
  // in it counts from 1, so the first name of the list is stored as 01 00.
  EXPECT_EQ(Hex(fresh.MacroFormula()), "07 00 00 00 00 00 39 00 00 01 00 00 00 00");
  const auto freshBytes = Written([&](TXLSStream& s) { fresh.Write(s); });
  EXPECT_EQ(Hex({freshBytes.begin(), freshBytes.begin() + 48}),
            Hex(Rec(kRecOBJ, HexBytes("15 00 12 00 07 00 06 00 01 40 00 00 00 00 00 00 00 00 00 00 00 00 "
                                   "04 00 0E 00 07 00 00 00 00 00 39 00 00 01 00 00 00 00 00 00 00 00"))));
  TBaseRecordStorage freshObj;
  // LoadOBJ expects the body alone, so the 4 header bytes are skipped and the text records after
  // byte 48 are left out.
  test::LoadOBJ({freshBytes.begin() + 4, freshBytes.begin() + 48}, freshObj);
  TShapeControlButton reread(0, &names);
  reread.ParseOBJ(freshObj);
  EXPECT_EQ(reread.GetMacro(), u"Macro1");
  EXPECT_EQ(reread.ObjId(), 6);

  // A name inserted before it moves the reference; a number past the list gives no name.
  names.Add()->SetName(u"Other");
  // The argument counts from 0, unlike the number in the formula: 1 is the second name, "Other".
  // With two names in the list, 5 is out of range and gives an empty macro name instead of an
  // exception.
  reread.NameIndexChanged(1);
  EXPECT_EQ(reread.GetMacro(), u"Other");
  reread.NameIndexChanged(5);
  EXPECT_EQ(reread.GetMacro(), u"");
}

TEST(ShapeObjectText, CheckBoxAndOptionButtonKeepTheirSubRecords) {
  // ftCmo, ftCbls (checked), ftCblsFmla (C5), ftCblsData, ftEnd.
  const std::vector<uint8_t> check = HexBytes(
      "15 00 12 00 0B 00 04 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      "0A 00 0C 00 01 00 00 00 00 00 00 00 00 00 00 00 "
      "14 00 0C 00 05 00 00 00 00 00 24 04 00 02 00 00 "
      "12 00 08 00 01 00 00 00 00 00 00 00 00 00 00 00");
  TShapeControlCheckBox box(1, nullptr);
  TBaseRecordStorage obj;
  test::LoadOBJ(check, obj);
  ASSERT_TRUE(box.ParseOBJ(obj));
  EXPECT_EQ(box.State(), 1);
  int32_t col = 0, row = 0;
  // The column comes first in the call, while the formula bytes "24 04 00 02 00" hold the row
  // first. Both count from 0, so column 2 and row 4 are C5.
  box.GetDestCell(col, row);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 4);
  auto bytes = Written([&](TXLSStream& s) { box.Write(s); });
  EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 4 + static_cast<long>(check.size())}), Hex(Rec(kRecOBJ, check)));
  box.SetState(2);
  EXPECT_EQ(box.State(), 2);

  // An option button adds ftRbo before the macro and ftRboData last.
  const std::vector<uint8_t> radio = HexBytes(
      "15 00 12 00 0C 00 05 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      "0A 00 0C 00 00 00 00 00 00 00 00 00 00 00 00 00 "
      "0B 00 06 00 00 00 00 00 00 00 "
      "12 00 08 00 00 00 00 00 00 00 00 00 "
      "11 00 04 00 05 00 01 00 00 00 00 00");
  TShapeControlRadioButton option(1, nullptr);
  // The storage can be used again because LoadOBJ clears it before adding the sub-records.
  test::LoadOBJ(radio, obj);
  ASSERT_TRUE(option.ParseOBJ(obj));
  EXPECT_EQ(option.State(), 0);
  // This record has no ftCblsFmla. GetDestCell raises an error in that case, so callers have to
  // ask HasDestCell first.
  EXPECT_FALSE(option.HasDestCell());
  EXPECT_EQ(MessageOf<EEscherError>([&] { option.GetDestCell(col, row); }), "Unknown SBS formula.");
  bytes = Written([&](TXLSStream& s) { option.Write(s); });
  EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 4 + static_cast<long>(radio.size())}), Hex(Rec(kRecOBJ, radio)));

  // Sub-records that do not belong to the control.
  test::LoadOBJ(HexBytes("15 00 12 00 0B 00 04 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 09 00 02 00 00 00 00 00 00 00"), obj);
  // The three controls get the same sub-records, and each names its own kind in the message. The
  // type in ftCmo is 0B for all of them, yet the error concerns the sub-record 0009.
  EXPECT_EQ(MessageOf<EEscherError>([&] { box.ParseOBJ(obj); }), "Unknown record 0009 in OBJ CBLS");
  EXPECT_EQ(MessageOf<EEscherError>([&] { option.ParseOBJ(obj); }), "Unknown record 0009 in OBJ RBO");
  TShapeControlButton button(1, nullptr);
  EXPECT_EQ(MessageOf<EEscherError>([&] { button.ParseOBJ(obj); }), "Unknown record 0009 in OBJ LBS");
  // This ftCmo holds 4 bytes, the type and the id. The options word is missing, and 6 bytes are
  // the least that parsing accepts.
  test::LoadOBJ(HexBytes("15 00 04 00 0B 00 04 00 00 00 00 00"), obj);
  EXPECT_EQ(MessageOf<EEscherError>([&] { box.ParseOBJ(obj); }), "ftCmo shorter than 6 bytes");
}

// Without a macro or a linked cell, only ftCmo, ftCbls for the two state controls, and ftEnd are
// written. The ids 7, 8 and 9 from the constructors appear in ftCmo.
TEST(ShapeObjectText, NewControlsWriteTheirDefaults) {
  const struct {
    const char* Name;
    std::unique_ptr<TShapeOutsideMso> Object;
    const char* OBJ;
  } cases[] = {
      {"button", std::make_unique<TShapeControlButton>(7, nullptr),
       "15 00 12 00 07 00 07 00 01 40 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"check box", std::make_unique<TShapeControlCheckBox>(8, nullptr),
       "15 00 12 00 0B 00 08 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "0A 00 0C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"option button", std::make_unique<TShapeControlRadioButton>(9, nullptr),
       "15 00 12 00 0C 00 09 00 11 00 00 00 00 00 00 00 00 00 00 00 00 00 "
       "0A 00 0C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(c.Object->OwnsObjData());
    EXPECT_TRUE(c.Object->IsText());
    const auto bytes = Written([&](TXLSStream& s) { c.Object->Write(s); });
    const auto obj = Rec(kRecOBJ, HexBytes(c.OBJ));
    // A control without text still writes the drawing record and a TXO of 18 zeros after its OBJ,
    // the same bytes as an untouched note.
    EXPECT_EQ(Hex(bytes), Hex(Cat({obj, kClientTextbox, Rec(kRecTXO, std::vector<uint8_t>(18, 0))})));
  }
}

}  // namespace
}  // namespace xls
