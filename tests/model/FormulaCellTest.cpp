/*
 * Pins the bytes the cell store writes for a formula cell and checks what its getters, editing
 * calls and iterator give back. A test stores a formula either with an AddFormula call or by
 * filling the store's one formula record and then calling StoreFormula; it then finds the cell
 * again and compares raw item bytes or decoded values. The record is shared by the whole store and
 * keeps some fields across Clear, so the order is clear, set, store. RetriveFormula runs the other
 * way and fills the same record from a stored item. Cell pointers and byte-code pointers lead into
 * the store's memory, so the tests look the cell up again after a change.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "CellStoreSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSFormulaHelper.h"

namespace xls {
namespace {

using TBytes = std::vector<uint8_t>;

// Keeps the low 16 bits only, lowest byte first: 300 gives 0x2C, 0x01.
TBytes LE16(uint32_t AValue) { return {static_cast<uint8_t>(AValue), static_cast<uint8_t>(AValue >> 8)}; }
TBytes LE32(uint32_t AValue) {
  return {static_cast<uint8_t>(AValue), static_cast<uint8_t>(AValue >> 8), static_cast<uint8_t>(AValue >> 16),
          static_cast<uint8_t>(AValue >> 24)};
}
// Copies the bit pattern, so a stored result is compared bit for bit and not by numeric value.
TBytes LEDouble(double AValue) {
  TBytes b(8);
  std::memcpy(b.data(), &AValue, 8);
  return b;
}
// Joins the fields of an expected item. A braced part such as {0} or {'A', '1'} is a run of single
// bytes, which lets an expectation be written field by field.
TBytes Cat(std::initializer_list<TBytes> AParts) {
  TBytes out;
  for (const TBytes& p : AParts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class FormulaCell : public test::TCellStoreFixture {
protected:
  // The formula item's bytes from its size field on.
  TBytes Item(int32_t ACol, int32_t ARow) {
    // Column first, then row, as in the other cell calls here.
    const TXLSCellItem cell = Cells.FindCell(ACol, ARow);
    EXPECT_NE(cell.Data, nullptr);
    // EXPECT_NE does not stop the test, so this return keeps the reads below from going through a
    // null pointer.
    if (!cell.Data) return {};
    EXPECT_TRUE(cell.XLate & XLS_XLATE_EXTENDED);
    // The first two bytes hold the length of what follows them, low byte first. Adding 2 takes the
    // size field in as well, so a field of 14 gives 16 bytes.
    const size_t size = 2u + (cell.Data[0] | cell.Data[1] << 8);
    return TBytes(cell.Data, cell.Data + size);
  }
  // This is a reference to the store's own record, not a copy: a later Fresh or RetriveFormula
  // changes what an earlier reference shows.
  TXLSFormulaHelper& H() { return Cells.FormulaHelper(); }
  // A record for a new formula at (ACol, ARow).
  TXLSFormulaHelper& Fresh(int32_t ACol, int32_t ARow, int32_t AStyle = 0) {
    // Clear must come first because it resets the position and the style. It leaves the parent
    // column, the table options and the text of the target area alone, so a test that depends on
    // those has to set them itself.
    H().Clear();
    H().SetCol(ACol);
    H().SetRow(ARow);
    H().SetStyle(AStyle);
    return H();
  }
};

// A text formula's item is the size field, the formula type, an XF index only if the style is not
// 0, the cached result, the character count, a width flag and the characters. The flag is 1 for
// one byte per character and 0 for UTF-16.
TEST_F(FormulaCell, ItemLayoutOfTextFormulas) {
  struct TCase {
    const char* Name;
    std::u16string Formula;
    int32_t Style;
    TBytes Expected;
  };
  // The size fields can be added up by hand. For "A1" with a number it is 1 type + 8 double + 2
  // count + 1 flag + 2 characters = 14, and style 2 adds two bytes for 16. In the UTF-16 case the
  // count stays 2, in characters, while the text takes 4 bytes: 1 + 8 + 3 + 4 = 16.
  const TCase cases[] = {
      {"8-bit text", u"A1", 0, Cat({LE16(14), {0}, LEDouble(1.5), LE16(2), {1}, {'A', '1'}})},
      {"with an XF", u"A1", 2, Cat({LE16(16), {0}, LE16(2), LEDouble(1.5), LE16(2), {1}, {'A', '1'}})},
      {"Latin-1 stays 8-bit", u"\u00E9", 0, Cat({LE16(13), {0}, LEDouble(1.5), LE16(1), {1}, {0xE9}})},
      {"one character from 256 on makes UTF-16", u"a\u0100", 0,
       Cat({LE16(16), {0}, LEDouble(1.5), LE16(2), {0}, {'a', 0, 0x00, 0x01}})},
      {"empty text", u"", 0, Cat({LE16(12), {0}, LEDouble(1.5), LE16(0), {1}})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Cells.AddFormula(0, 0, c.Style, c.Formula, 1.5);
    // The XF bit goes with the optional XF field: it is set for style 2 and clear for style 0,
    // which has no such field.
    EXPECT_EQ(Cells.FindCell(0, 0).XLate, 0x80 | xccFloatFormula | (c.Style ? XLS_XLATE_XF : 0));
    EXPECT_EQ(Item(0, 0), c.Expected);
    EXPECT_EQ(Cells.GetFormula(0, 0), c.Formula);
    EXPECT_FALSE(Cells.IsFormulaCompiled(0, 0));
    // Empties the cell so that the next case is stored as a new item and not as a replacement.
    Cells.DeleteCell(0, 0);
  }
  Check();
}

TEST_F(FormulaCell, ResultKindsAndTheirLayout) {
  Cells.AddFormula(0, 0, 0, u"x", std::u16string(u"h\u00E9"));
  // A cached string is stored as UTF-16 even if it is all Latin-1, unlike the formula text. The
  // size is 1 type + 2 count + 4 text + 2 count + 1 flag + 1 character = 11.
  EXPECT_EQ(Item(0, 0), Cat({LE16(11), {0}, LE16(2), {'h', 0, 0xE9, 0}, LE16(1), {1}, {'x'}}));
  Cells.AddFormula(1, 0, 0, u"x", true);
  // Booleans and errors take a single result byte, so the size is 1 + 1 + 2 + 1 + 1 = 6.
  EXPECT_EQ(Item(1, 0), Cat({LE16(6), {0}, {1}, LE16(1), {1}, {'x'}}));
  Cells.AddFormula(2, 0, 0, u"x", errNA);
  EXPECT_EQ(Item(2, 0), Cat({LE16(6), {0}, {errNA}, LE16(1), {1}, {'x'}}));
  EXPECT_EQ(Cells.CellType(Cells.FindCell(0, 0)), xctStringFormula);
  EXPECT_EQ(Cells.CellType(Cells.FindCell(1, 0)), xctBooleanFormula);
  EXPECT_EQ(Cells.CellType(Cells.FindCell(2, 0)), xctErrorFormula);
  EXPECT_EQ(Cells.GetFormulaValString(Cells.FindCell(0, 0)), u"h\u00E9");
  EXPECT_TRUE(Cells.GetFormulaValBoolean(Cells.FindCell(1, 0)));
  EXPECT_EQ(Cells.GetFormulaValError(Cells.FindCell(2, 0)), errNA);
  // Asked for another kind: nothing.
  EXPECT_EQ(Cells.GetFormulaValFloat(Cells.FindCell(0, 0)), 0);
  // For the error getter "nothing" is errUnknown, a value that AddFormulaVal and SetAsError
  // refuse, so it cannot be mistaken for a stored error.
  EXPECT_EQ(Cells.GetFormulaValError(Cells.FindCell(1, 0)), errUnknown);
  double v = -1;
  // This overload's return value does not report the result kind: a boolean formula gives true
  // with v set to 0, and only the position without a cell gives false. Starting v at -1 shows that
  // it was written.
  EXPECT_TRUE(Cells.GetFormulaValFloat(1, 0, v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(Cells.GetFormulaValFloat(9, 0, v));
  Check();
}

TEST_F(FormulaCell, TargetAreaAndTableBlockAfterUTF16Text) {
  TXLSFormulaHelper& h = Fresh(3, 4, 1);
  h.SetFormula(u"\u4E2D+1");
  h.SetAsFloat(2);
  h.SetFormulaType(xcftArray);
  h.SetStrTargetRef(u"B2:D300");
  h.SetStrR1(u"A1");
  h.SetStrR2(u"XFD1048576");
  h.SetTableOptions(0x5A);
  EXPECT_TRUE(h.HasApply());
  EXPECT_TRUE(h.IsTABLE());
  Cells.StoreFormula();
  const TBytes item = Item(3, 4);
  // The terms are the size field, type, XF index, double, text count with flag, three UTF-16
  // characters, target area and table block. The last two always stand at the end in that order,
  // 12 and 13 bytes long.
  EXPECT_EQ(item.size(), 2u + 1 + 2 + 8 + 3 + 6 + 12 + 13);
  // Columns take 2 bytes and rows 4, both counted from 0. B2:D300 becomes columns 1 to 3 and rows
  // 1 to 299, and XFD1048576 becomes 16383 and 1048575. The table block is the options byte
  // followed by R1 and R2.
  EXPECT_EQ(TBytes(item.end() - 25, item.end()),
            Cat({LE16(1), LE32(1), LE16(3), LE32(299), {0x5A}, LE16(0), LE32(0), LE16(16383), LE32(1048575)}));

  const TXLSCellItem cell = Cells.FindCell(3, 4);
  TXLSFormulaArea area;
  ASSERT_TRUE(Cells.GetFormulaTargetArea(cell, area));
  EXPECT_EQ(area, (TXLSFormulaArea{1, 1, 3, 299}));
  // Reading from an item alone gives the record no position, so the column is -1 afterwards,
  // although Fresh had set it to 3. The remaining fields come back as they were stored.
  Cells.RetriveFormula(cell);
  EXPECT_EQ(h.Col(), -1);
  EXPECT_EQ(h.Formula(), u"\u4E2D+1");
  EXPECT_EQ(h.FormulaType(), xcftArray);
  EXPECT_EQ(h.Style(), 1);
  EXPECT_EQ(h.AsFloat(), 2);
  EXPECT_EQ(h.StrTargetRef(), u"B2:D300");
  EXPECT_EQ(h.StrR1(), u"A1");
  EXPECT_EQ(h.StrR2(), u"XFD1048576");
  EXPECT_EQ(h.TableOptions(), 0x5A);
  EXPECT_EQ(Cells.FormulaType(cell), xcftArray);
  Cells.BeginIterate(0);
  ASSERT_TRUE(Cells.IterateNext());
  // The iterator adds flag bits to the formula type, so a caller has to mask them off before
  // comparing with a plain type such as xcftArray.
  EXPECT_EQ(Cells.IterFormulaType(), xcftArray | XLS_FMLA_HASAPPLY | XLS_FMLA_ISTABLE);
  Check();
}

TEST_F(FormulaCell, ByteCodeForms) {
  const uint8_t tokens[] = {0x1E, 0x05, 0x00};  // a BIFF8 integer token
  Cells.AddFormula97(0, 0, tokens, 3, 0);
  // Flag 255 marks byte code in place of text, and the count is then in bytes. A leading 0xFF tags
  // the code as BIFF8, which turns three token bytes into four: 1 + 8 + 2 + 1 + 4 = 16.
  EXPECT_EQ(Item(0, 0), Cat({LE16(16), {0}, LEDouble(0), LE16(4), {255}, {0xFF, 0x1E, 0x05, 0x00}}));
  const TXLSPtgs* p = nullptr;
  EXPECT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(0, 0), p), 4);
  EXPECT_EQ(p[0], xptgBIFF8);
  EXPECT_TRUE(Cells.IsFormulaCompiled(0, 0));
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.GetFormula(0, 0); }), "Formula is compiled");

  // Tokens followed by array constants.
  const uint8_t both[] = {0x20, 1, 2, 3, 4, 5, 6, 7, 0xC1, 0xC2};
  TXLSFormulaHelper& h = Fresh(1, 0);
  h.AllocPtgsArrayConsts97(both, 8, 2);
  h.SetAsFloat(0);
  Cells.StoreFormula();
  EXPECT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(1, 0), p), 13);
  // With array constants the tag is 0xFE, followed by the 16-bit length of the constants, the
  // tokens and then the constants: 1 + 2 + 8 + 2 = 13.
  EXPECT_EQ(TBytes(p, p + 13), TBytes({0xFE, 2, 0, 0x20, 1, 2, 3, 4, 5, 6, 7, 0xC1, 0xC2}));
  // The length of the constants has a 16-bit field, so 0x10000 is one more than it can hold.
  EXPECT_THROW(Fresh(1, 0).AllocPtgsArrayConsts97(both, 8, 0x10000), EXLSException);

  // The engine's own code is referred to, not copied, until stored.
  std::vector<uint8_t> own = {0x40, 0x41, 0x42};
  Cells.AddFormula(2, 0, 0, own.data(), 3, 7.0);
  // Wiping the source after the store call shows that the item now holds its own copy.
  own.assign(3, 0);
  EXPECT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(2, 0), p), 3);
  EXPECT_EQ(TBytes(p, p + 3), TBytes({0x40, 0x41, 0x42}));

  // Byte code taken from this very store survives the store moving its bytes.
  const TXLSPtgs* inside = nullptr;
  const int32_t n = Cells.GetFormulaPtgs(Cells.FindCell(1, 0), inside);
  // The new item needs 29 bytes where the old one at this cell had 18, so the store has to make
  // room while the source still points into it. The code already carries its 0xFE tag and stays 13
  // bytes long.
  Cells.AddFormula(0, 0, 3, inside, n, 1.0);
  EXPECT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(0, 0), p), 13);
  EXPECT_EQ(p[0], xptgBIFF8ArrayConsts);
  EXPECT_EQ(p[12], 0xC2);

  // A text formula has no byte code.
  Cells.AddFormula(3, 0, u"A1", 0.0);
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.GetFormulaPtgs(Cells.FindCell(3, 0), p); }),
            "Formula is not compiled");
  Check();
}

TEST_F(FormulaCell, ChildrenAndDataTables) {
  TXLSFormulaHelper& h = Fresh(5, 6);
  h.SetFormulaType(xcftArrayChild);
  h.SetParentCol(2);
  h.SetParentRow(70000);
  h.SetAsFloat(1);
  h.SetFormula(u"ignored");
  Cells.StoreFormula();
  // A child has no formula of its own, only a 7-byte reference to its parent: the code 0xB8, a
  // 2-byte column and a 4-byte row. The text set above is dropped. Row 70000 would not fit in 16
  // bits, so it also proves the row's width.
  EXPECT_EQ(Item(5, 6), Cat({LE16(19), {xcftArrayChild}, LEDouble(1), LE16(7), {255}, {0xB8}, LE16(2), LE32(70000)}));
  EXPECT_TRUE(Cells.IsFormulaCompiled(5, 6));
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.GetFormula(5, 6); }), "Formula is compiled");
  Cells.RetriveFormula(Cells.FindCell(5, 6));
  EXPECT_EQ(h.FormulaType(), xcftArrayChild);
  EXPECT_EQ(h.ParentCol(), 2);
  EXPECT_EQ(h.ParentRow(), 70000);
  EXPECT_EQ(h.Formula(), u"");

  const std::pair<TXLSCellFormulaType, uint8_t> children[] = {{xcftArrayChild97, 0xB9}, {xcftDataTableChild, 0xBB}};
  for (const auto& [type, code] : children) {
    // Fresh returns the same record that h refers to, so the calls on h below go on filling this
    // formula. The second pass replaces the cell stored by the first.
    Fresh(6, 6).SetFormulaType(type);
    h.SetParentCol(1);
    h.SetParentRow(2);
    h.SetAsBoolean(true);
    Cells.StoreFormula();
    const TXLSPtgs* p = nullptr;
    ASSERT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(6, 6), p), 7);
    EXPECT_EQ(p[0], code);
  }

  Fresh(7, 6).SetFormulaType(xcftDataTable);
  h.SetTableOptions(3);
  h.SetR1(4, 5);
  h.SetR2(6, 7);
  h.SetAsError(errRef);
  Cells.StoreFormula();
  // The byte code is 0xBA, the options byte and two references of 6 bytes each, 14 in all. With
  // the type, a one-byte error result, the count and the flag that makes 19.
  EXPECT_EQ(Item(7, 6), Cat({LE16(19), {xcftDataTable}, {errRef}, LE16(14), {255}, {0xBA, 3}, LE16(4), LE32(5),
                             LE16(6), LE32(7)}));
  Fresh(0, 0);
  Cells.RetriveFormula(Cells.FindCell(7, 6));
  EXPECT_EQ(h.TableOptions(), 3);
  EXPECT_EQ(h.R1(), (TXLSFormulaRef{4, 5}));
  EXPECT_EQ(h.R2(), (TXLSFormulaRef{6, 7}));
  EXPECT_EQ(h.AsError(), errRef);
  Check();
}

// AddFormulaVal changes only the cached result. Generation tells the two paths apart: it stays the
// same if the value is written in place and changes if the item has to be rebuilt.
TEST_F(FormulaCell, CachedResults) {
  Cells.AddFormula(0, 0, 2, u"A2*2", 1.0);
  Cells.StoreFloat(1, 0, 0, 5);  // behind it: a rewrite would move bytes
  const uint32_t gen = Cells.Generation();
  Cells.AddFormulaVal(0, 0, 2.5);  // same kind: 8 bytes in place
  EXPECT_EQ(Cells.Generation(), gen);
  EXPECT_EQ(Cells.GetFloat(0, 0), 2.5);
  Cells.AddFormulaVal(0, 0, std::u16string(u"text"));  // another kind: the item is rewritten
  EXPECT_NE(Cells.Generation(), gen);
  EXPECT_EQ(Cells.GetFormulaValString(Cells.FindCell(0, 0)), u"text");
  // The formula text and the style must come through the rebuild, since only the result was
  // replaced.
  EXPECT_EQ(Cells.GetFormula(0, 0), u"A2*2");
  EXPECT_EQ(Cells.GetStyle(0, 0), 2);
  const uint32_t gen2 = Cells.Generation();
  Cells.AddFormulaVal(0, 0, std::u16string(u"text"));  // the same text: nothing
  EXPECT_EQ(Cells.Generation(), gen2);
  Cells.AddFormulaVal(0, 0, false);
  Cells.AddFormulaVal(0, 0, true);
  EXPECT_TRUE(Cells.GetFormulaValBoolean(Cells.FindCell(0, 0)));
  Cells.AddFormulaVal(0, 0, errNum);
  EXPECT_EQ(Cells.GetFormulaValError(Cells.FindCell(0, 0)), errNum);
  // errUnknown is refused before the item is touched, so the errNum stored above is still there.
  EXPECT_THROW(Cells.AddFormulaVal(0, 0, errUnknown), EXLSException);
  EXPECT_EQ(Cells.GetFormulaValError(Cells.FindCell(0, 0)), errNum);
  Cells.AddFormulaVal(5, 5, 1.0);  // no cell: nothing
  EXPECT_TRUE(Cells.EmptyCell(5, 5));
  // Given a cell item, the call insists on a formula and throws for a plain number as well as for
  // an empty item. The form that takes a position ignores a missing cell instead.
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.AddFormulaVal(Cells.FindCell(1, 0), 1, 0, 1.0); }),
            "Cell is not formula");
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.AddFormulaVal(TXLSCellItem(), 1, 0, true); }),
            "Cell is not formula");
  // Storing again does not leak format uses.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{2, 0, 1, 0, 0}));
  Check();
}

// Clear is a partial reset. The checks fix which fields it empties and which it leaves, because
// StoreFormula works from whatever the record holds.
TEST_F(FormulaCell, HelperRecord) {
  TXLSFormulaHelper& h = H();
  h.SetParentCol(9);
  h.SetTableOptions(4);
  h.SetStrTargetRef(u"A1:B2");
  h.SetR1(3, 3);
  h.SetAsFloat(1);
  h.Clear();
  EXPECT_EQ(h.Col(), -1);
  EXPECT_EQ(h.Row(), -1);
  // The cleared style is not 0, so code that wants a cell without an XF field has to set style 0
  // itself, as Fresh does by default.
  EXPECT_EQ(h.Style(), 64);
  EXPECT_EQ(h.PtgsSize(), -1);
  EXPECT_EQ(h.Ptgs(), nullptr);
  EXPECT_EQ(h.CellType(), xctNone);
  // The target area no longer counts after Clear, although its text can still be read below.
  EXPECT_FALSE(h.HasApply());
  EXPECT_EQ(h.StrR1(), u"");
  EXPECT_EQ(h.R1().Row, 3);  // the row is kept
  EXPECT_EQ(h.ParentCol(), 9);
  EXPECT_EQ(h.TableOptions(), 4);
  EXPECT_EQ(h.StrTargetRef(), u"A1:B2");

  // Text references count from 1 and the fields from 0, so C7 is column 2, row 6.
  h.SetRef(u"C7");
  EXPECT_EQ(h.Col(), 2);
  EXPECT_EQ(h.Row(), 6);
  EXPECT_EQ(h.Ref(), u"C7");
  EXPECT_THROW(h.SetRef(u"7C"), EXLSException);
  EXPECT_THROW(h.SetStrTargetRef(u"A1:"), EXLSException);
  // Empty text is accepted and removes the target area; only malformed text such as "A1:" throws.
  h.SetStrTargetRef(u"");
  EXPECT_FALSE(h.HasApply());
  // R2 alone does not make the formula a TABLE; it becomes one once R1 is set too.
  h.SetStrR2(u"B3");
  EXPECT_FALSE(h.IsTABLE());
  h.SetStrR1(u"B3");
  EXPECT_TRUE(h.IsTABLE());

  h.SetAsBoolean(true);
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { h.SetAsError(errUnknown); }), "Invalid error value");
  EXPECT_EQ(h.CellType(), xctBooleanFormula);  // unchanged
  EXPECT_THROW(h.SetAsErrorStr(u"#WHAT?"), EXLSException);
  h.SetAsErrorStr(u"#N/A");
  EXPECT_EQ(h.AsError(), errNA);
  EXPECT_EQ(h.AsErrorStr(), u"#N/A");
  EXPECT_EQ(h.CellType(), xctErrorFormula);

  // AllocSize is exactly the bytes the store writes after the size field.
  h.Clear();
  // Style 0 keeps the two XF bytes out of the sum below.
  h.SetStyle(0);
  h.SetFormula(u"SUM(A1:A9)");
  h.SetAsString(u"abc");
  // The terms are 1 type byte, 8 for the result "abc" (a 2-byte count and three UTF-16
  // characters), 3 for the count and flag of the formula, and 10 for its 8-bit characters. That is
  // 22, and the stored item has the 2-byte size field on top.
  EXPECT_EQ(h.AllocSize(), 1 + 8 + 3 + 10);
  EXPECT_TRUE(h.FmlaIs8Bit());
  h.SetCol(0);
  h.SetRow(0);
  Cells.StoreFormula();
  EXPECT_EQ(Item(0, 0).size(), 2u + 22);
}

TEST_F(FormulaCell, RefusedAndClippedFormulas) {
  Cells.StoreFloat(0, 0, 0, 1);
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] {
              Fresh(1, 0);
              Cells.StoreFormula();  // no result kind
            }),
            "Invalid formula cell type");
  // Too long for the 16-bit size field: refused before anything is stored.
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] {
              Cells.AddFormula(1, 0, 0, std::u16string(65530, u'\u4E2D'), 1.0);
            }),
            "Formula too large for a cell");
  std::vector<uint8_t> big(70000, 0x40);
  EXPECT_THROW(Cells.AddFormula(1, 0, 0, big.data(), 70000, 1.0), EXLSMMUError);
  // A refused formula leaves no cell behind, does not disturb its neighbour and takes no format
  // use.
  EXPECT_TRUE(Cells.EmptyCell(1, 0));
  EXPECT_EQ(Cells.GetFloat(0, 0), 1);
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{2, 0, 0, 0, 0}));
  // The largest that fits.
  Cells.AddFormula(1, 0, 0, std::u16string(65535 - 12, u'a'), 1.0);
  // The size field can say at most 65535. Type, double, count and flag take 12 of that, which
  // leaves 65523 one-byte characters; with the size field itself the item is 65537 bytes.
  EXPECT_EQ(Item(1, 0).size(), 65537u);
  // A cached text too long is shortened, never splitting a surrogate pair.
  std::u16string text(40000, u'x');
  text[32762] = 0xD83D;  // the pair the cut would split
  text[32763] = 0xDE00;
  Cells.AddFormula(2, 0, 0, u"A1", text);
  const std::u16string got = Cells.GetFormulaValString(Cells.FindCell(2, 0));
  // A plain cut would keep 32763 units and end on the high half of the pair at index 32762. That
  // half is dropped as well, so 32762 units remain.
  EXPECT_EQ(got.size(), 32762u);
  EXPECT_EQ(got, text.substr(0, 32762));
  EXPECT_EQ(Cells.GetFormula(2, 0), u"A1");
  Check();
}

TEST_F(FormulaCell, FormulaOperationsOnCells) {
  Cells.AddFormula(0, 0, 1, u"\"a\"&\"b\"", std::u16string(u"ab"));
  // Turns the formula into a constant of the same value and style. A text result moves into the
  // shared string table, where it must be counted exactly once.
  Cells.ClearFormulaKeepValue(0, 0);
  EXPECT_EQ(Cells.CellType(Cells.FindCell(0, 0)), xctString);
  EXPECT_EQ(Cells.GetString(Cells.FindCell(0, 0)), u"ab");
  EXPECT_EQ(Cells.GetStyle(0, 0), 1);
  EXPECT_EQ(StringCount(Cells.GetStringSST(Cells.FindCell(0, 0))), 1);
  const std::pair<int32_t, TXLSCellType> kept[] = {{1, xctFloat}, {2, xctBoolean}, {3, xctError}};
  Cells.AddFormula(1, 0, 0, u"1/3", 1.0 / 3.0);
  Cells.AddFormula(2, 0, 0, u"TRUE", true);
  Cells.AddFormula(3, 0, 0, u"NA()", errNA);
  for (const auto& [col, type] : kept) {
    Cells.ClearFormulaKeepValue(col, 0);
    EXPECT_EQ(Cells.CellType(Cells.FindCell(col, 0)), type);
  }
  // Compares bits because 1/3 has no exact double: a detour through a rounded or shorter number
  // form would show up here.
  EXPECT_EQ(std::bit_cast<uint64_t>(Cells.GetFloat(1, 0)), std::bit_cast<uint64_t>(1.0 / 3.0));
  Cells.ClearFormulaKeepValue(1, 0);  // no formula: left alone
  EXPECT_EQ(Cells.CellType(Cells.FindCell(1, 0)), xctFloat);

  // Replacing the byte code keeps the result, the format and the extra data.
  TXLSFormulaHelper& h = Fresh(4, 0, 3);
  const uint8_t code1[] = {1, 2, 3};
  h.AllocPtgs(code1, 3);
  h.SetAsFloat(9);
  h.SetStrTargetRef(u"E1:E5");
  Cells.StoreFormula();
  const uint8_t code2[] = {7, 7};
  // The new code is shorter than the old one, so the data behind it, here the target area, has to
  // move up with it.
  Cells.SetFormulaPtgs(4, 0, Cells.FindCell(4, 0), code2, 2);
  const TXLSPtgs* p = nullptr;
  ASSERT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(4, 0), p), 2);
  EXPECT_EQ(TBytes(p, p + 2), TBytes({7, 7}));
  EXPECT_EQ(Cells.GetFloat(4, 0), 9);
  EXPECT_EQ(Cells.GetStyle(4, 0), 3);
  TXLSFormulaArea area;
  EXPECT_TRUE(Cells.GetFormulaTargetArea(Cells.FindCell(4, 0), area));
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.SetFormulaPtgs(1, 0, Cells.FindCell(1, 0), code2, 2); }),
            "Invalid formula");
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.FormulaType(Cells.FindCell(1, 0)); }), "Cell is not formula");
  // Asking for the formula text is lenient, with empty text for a plain cell and for a missing
  // one, whereas FormulaType above throws.
  EXPECT_EQ(Cells.GetFormula(1, 0), u"");
  EXPECT_EQ(Cells.GetFormula(9, 9), u"");
  EXPECT_FALSE(Cells.IsFormula(1, 0));

  // Format changes, moves and copies of formula cells.
  Cells.SetStyle(4, 0, 0);
  EXPECT_EQ(Cells.GetStyle(4, 0), 0);
  EXPECT_EQ(Cells.GetFloat(4, 0), 9);
  // Going from style 0 to 2 puts the two XF bytes back into the item; going from 2 to 4 only
  // changes their value.
  Cells.SetStyle(4, 0, 2);
  Cells.SetStyle(4, 0, 4);
  EXPECT_EQ(Cells.GetStyle(4, 0), 4);
  Cells.MoveCell(4, 0, 10, 300);
  EXPECT_TRUE(Cells.EmptyCell(4, 0));
  ASSERT_TRUE(Cells.IsFormula(10, 300));
  ASSERT_EQ(Cells.GetFormulaPtgs(Cells.FindCell(10, 300), p), 2);
  EXPECT_TRUE(Cells.GetFormulaTargetArea(Cells.FindCell(10, 300), area));
  // Moving the cell does not shift its target area, which is still E1:E5.
  EXPECT_EQ(area, (TXLSFormulaArea{4, 0, 4, 4}));
  EXPECT_EQ(Cells.GetStyle(10, 300), 4);
  // The cell went through styles 3, 0, 2 and 4. Only the last may still count a use, so the
  // entries for 2 and 3 are back at 0.
  EXPECT_EQ(XFUses(), (std::vector<int32_t>{5, 1, 0, 0, 1}));
  Check();
}

class TUpperDecoder : public TXLSFormulaDecoder {
public:
  void DecodeFormulaText(TXLSCellMMU&, int32_t ASheetIndex, std::u16string& AText, int32_t APtgsSize,
                         const TXLSPtgs* APtgs) override {
    AText = u"sheet" + U16(std::to_string(ASheetIndex)) + u":";
    for (int32_t i = 0; i < APtgsSize; ++i) AText += static_cast<char16_t>(APtgs[i]);
  }
};

TEST_F(FormulaCell, DecodingGoesThroughTheRegisteredDecoder) {
  const uint8_t code[] = {'S', 'U', 'M'};
  Cells.AddFormula(0, 0, 0, code, 3, 1.0);
  Cells.AddFormula(1, 0, u"A1+1", 2.0);
  // Byte code cannot be turned into text without a decoder, so this throws. The text formula below
  // is returned as stored and needs none.
  EXPECT_EQ(test::MessageOf<EXLSMMUError>([&] { Cells.DecodeFormulaText(Cells.FindCell(0, 0)); }),
            "No formula decoder");
  EXPECT_EQ(Cells.DecodeFormulaText(Cells.FindCell(1, 0)), u"A1+1");
  TUpperDecoder decoder;
  Cells.SetFormulaDecoder(&decoder);
  EXPECT_EQ(Cells.DecodeFormulaText(Cells.FindCell(0, 0)), u"sheet0:SUM");
  Cells.StoreFloat(2, 0, 0, 1);
  // A registered decoder does not help here, as a plain number is no formula.
  EXPECT_THROW(Cells.DecodeFormulaText(Cells.FindCell(2, 0)), EXLSMMUError);
}

TEST_F(FormulaCell, IterationOverFormulas) {
  Cells.AddFormula(0, 0, 0, u"A1", 1.0);
  const uint8_t code[] = {0xFF, 1};
  // Column 0, row 1, so the iterator reaches it second and names it A2 below.
  Cells.AddFormula(0, 1, 0, code, 2, true);
  Cells.BeginIterate(0);
  ASSERT_TRUE(Cells.IterateNext());
  Cells.IterGetFormula();
  EXPECT_EQ(H().Formula(), u"A1");
  EXPECT_EQ(Cells.IterFormulaType(), 0);
  // The iterator's float getter takes plain numbers only and throws on a formula, even one with a
  // float result. GetFloat by position does read such a result.
  EXPECT_THROW(Cells.IterGetFloat(), EXLSMMUError);
  ASSERT_TRUE(Cells.IterateNext());
  const TXLSPtgs* p = nullptr;
  EXPECT_EQ(Cells.IterGetFormulaPtgs(p), 2);
  EXPECT_EQ(p[1], 1);
  EXPECT_EQ(Cells.IterRefStr(), u"A2");
  EXPECT_FALSE(Cells.IterateNext());
}

}  // namespace
}  // namespace xls
