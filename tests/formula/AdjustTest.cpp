#include <gtest/gtest.h>

#include <functional>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaHandler.h"

namespace xls {
namespace {

using test::BytesOf;
using test::HexOf;
using TAdjust = std::function<void(TXLSFormulaHandler&, TXLSPtgs*, int32_t)>;

struct TAdjustFixture : ::testing::Test {
  test::TTestFormulaContext Context{{u"Data", u"My Sheet", u"Sheet3", u"Sheet4"}};
  TXLSFormulaHandler Handler{Context};

  TAdjustFixture() {
    Context.AddTable(1, u"Table2", MakeCellArea(0, 0, 1, 3), {u"Name", u"Qty"});
    Context.AddDefinedName(u"Total");
    Context.AddDefinedName(u"Local", 1);
  }

  // Encodes the strict text on ASheet, adjusts it and decodes it again; the
  // size of the code never changes.
  std::string Adjusted(std::u16string_view AText, const TAdjust& AAdjust, int32_t ASheet = 0) {
    std::vector<TXLSPtgs> code;
    Handler.EncodeFormula(std::u16string(AText), code, ASheet, -1, -1, true);
    const size_t size = code.size();
    AAdjust(Handler, code.data(), static_cast<int32_t>(code.size()));
    EXPECT_EQ(code.size(), size);
    return U8(Handler.DecodeFormula(nullptr, ASheet, code.data(), static_cast<int32_t>(code.size()), true));
  }
  std::string AdjustedBytes(const std::string& AHex, const TAdjust& AAdjust) {
    auto code = BytesOf(AHex);
    AAdjust(Handler, code.data(), static_cast<int32_t>(code.size()));
    return HexOf(code);
  }
  static TAdjust Copy(int32_t ADeltaCol, int32_t ADeltaRow, bool ALock = false) {
    return [=](TXLSFormulaHandler& H, TXLSPtgs* P, int32_t S) { H.AdjustCell(P, S, ADeltaCol, ADeltaRow, ALock); };
  }
  static TAdjust Rows(int32_t ASheet, int32_t ARow, int32_t ADelta, bool AOther = false) {
    return [=](TXLSFormulaHandler& H, TXLSPtgs* P, int32_t S) {
      if (AOther)
        H.AdjustCellRowsChanged1d(P, S, ASheet, ARow, ADelta);
      else
        H.AdjustCellRowsChanged(P, S, ASheet, ARow, ADelta);
    };
  }
  static TAdjust Cols(int32_t ASheet, int32_t ACol, int32_t ADelta, bool AOther = false) {
    return [=](TXLSFormulaHandler& H, TXLSPtgs* P, int32_t S) {
      if (AOther)
        H.AdjustCellColsChanged1d(P, S, ASheet, ACol, ADelta);
      else
        H.AdjustCellColsChanged(P, S, ASheet, ACol, ADelta);
    };
  }
  static TAdjust Sheets(int32_t AIndex, int32_t ACount) {
    return [=](TXLSFormulaHandler& H, TXLSPtgs* P, int32_t S) { H.AdjustSheetIndex(P, S, AIndex, ACount); };
  }
};

TEST_F(TAdjustFixture, CopyingMovesRelativeCoordinates) {
  EXPECT_EQ(Adjusted(u"A1:A1", Copy(0, 1, true)), "A1:A2");
  EXPECT_EQ(Adjusted(u"A1", Copy(0, 1, true)), "A1");
  EXPECT_EQ(Adjusted(u"A1", Copy(-1, 0)), "#REF!");
  EXPECT_EQ(AdjustedBytes("84 00 00 00 00 00 00", Copy(-1, 0)), "87 00 00 00 00 00 00");
  EXPECT_EQ(Adjusted(u"$A1", Copy(-1, 0)), "$A1");
  EXPECT_EQ(Adjusted(u"B2+$C$3+D$4+$E5", Copy(1, 2)), "C4+$C$3+E$4+$E7");
  EXPECT_EQ(Adjusted(u"SUM(B2:$D$9)", Copy(2, 3)), "SUM(D5:$D$9)");
  // Whole columns stay whole when copied down, whole rows when copied across.
  EXPECT_EQ(Adjusted(u"SUM(A:A)", Copy(1, 5)), "SUM(B1:B1048576)");
  EXPECT_EQ(Adjusted(u"SUM(2:2)", Copy(3, 1)), "SUM(A3:XFD3)");
  // References to other sheets and sheet ranges move too.
  EXPECT_EQ(Adjusted(u"'My Sheet'!A1+SUM(Data:Sheet3!B2)", Copy(1, 1)), "'My Sheet'!B2+SUM(Data:Sheet3!C3)");
  EXPECT_EQ(AdjustedBytes("A2 00 00 00 00 00 00 01", Copy(0, -1)), "B0 00 00 00 00 00 00 04");
  EXPECT_EQ(AdjustedBytes("A7 00 00 00 00 00 00 00 00 00 00 00 00 00 02", Copy(0, -1)),
            "B3 00 00 00 00 00 00 00 00 00 00 00 00 04 04");
  EXPECT_EQ(Adjusted(u"XFD1048576", Copy(1, 0)), "#REF!");
  // Names, constants and tables stay as they are.
  EXPECT_EQ(Adjusted(u"Total+Table2[Qty]+1", Copy(3, 3)), "Total+Table2[Qty]+1");
}

TEST_F(TAdjustFixture, CopyingMoves97Tokens) {
  // A1 with both parts relative (bits 14 and 15 of the column field).
  EXPECT_EQ(AdjustedBytes("FF 24 00 00 00 C0", Copy(1, 1)), "FF 24 01 00 01 C0");
  EXPECT_EQ(AdjustedBytes("FF 44 00 00 00 00", Copy(1, 1)), "FF 44 00 00 00 00");
  EXPECT_EQ(AdjustedBytes("FF 44 00 00 00 C0", Copy(-1, 0)), "FF 4A 00 00 00 C0");
  EXPECT_EQ(AdjustedBytes("FF 24 05 00 00 C0", Copy(0, 1, true)), "FF 24 05 00 00 C0");
  EXPECT_EQ(AdjustedBytes("FF 25 00 00 09 00 00 C0 01 C0", Copy(0, 1, true)), "FF 25 00 00 0A 00 00 C0 01 C0");
  EXPECT_EQ(AdjustedBytes("FF 24 FF FF 00 C0", Copy(0, 1)), "FF 2A FF FF 00 C0");
  EXPECT_EQ(AdjustedBytes("FF 3A 00 00 01 00 02 C0", Copy(1, 1)), "FF 3A 00 00 02 00 03 C0");
  EXPECT_EQ(AdjustedBytes("FF 3B 00 00 00 00 03 00 00 C0 01 C0", Copy(0, -1)), "FF 3D 00 00 00 00 03 00 00 C0 01 C0");
  // The constant data of 0xFE is never touched.
  EXPECT_EQ(AdjustedBytes("FE 05 00 24 00 00 00 C0 24 00 00 00 C0", Copy(1, 1)),
            "FE 05 00 24 01 00 01 C0 24 00 00 00 C0");
}

TEST_F(TAdjustFixture, DeletedRowsAndColumns) {
  // Deleting row 5 (index 4): references inside it are lost, later ones move.
  EXPECT_EQ(Adjusted(u"A5", Rows(0, 4, -1)), "#REF!");
  EXPECT_EQ(Adjusted(u"A6+A4", Rows(0, 4, -1)), "A5+A4");
  EXPECT_EQ(Adjusted(u"SUM(A5:A10)", Rows(0, 4, -1)), "SUM(A5:A9)");
  EXPECT_EQ(AdjustedBytes("86 04 00 00 00 04 00 00 00 00 00 00 00", Rows(0, 4, -1)),
            "88 04 00 00 00 04 00 00 00 00 00 00 00");
  EXPECT_EQ(Adjusted(u"A1", Rows(0, 0, -1)), "#REF!");
  // Deleting rows 5..7 (index 4, delta -3).
  EXPECT_EQ(Adjusted(u"SUM(A7:A12)", Rows(0, 4, -3)), "SUM(A5:A9)");
  EXPECT_EQ(Adjusted(u"SUM(A2:A6)", Rows(0, 4, -3)), "SUM(A2:A4)");
  EXPECT_EQ(Adjusted(u"SUM(A5:A7)", Rows(0, 4, -3)), "SUM(#REF!)");
  EXPECT_EQ(Adjusted(u"$B$9", Rows(0, 4, -3)), "$B$6");
  // Whole columns keep their rows.
  EXPECT_EQ(Adjusted(u"SUM(A:A)", Rows(0, 4, -3)), "SUM(A1:A1048576)");
  // Deleting column B (index 1).
  EXPECT_EQ(Adjusted(u"C1+B1", Cols(0, 1, -1)), "B1+#REF!");
  EXPECT_EQ(Adjusted(u"SUM(A1:C1)", Cols(0, 1, -1)), "SUM(A1:B1)");
  EXPECT_EQ(Adjusted(u"SUM(1:1)", Cols(0, 1, -1)), "SUM(A1:XFD1)");
}

TEST_F(TAdjustFixture, InsertedRowsAndColumns) {
  // Two rows before row 5: an area starting there moves down whole, as
  // its cells do (widening it would take in the new empty rows); one that
  // only ends there or later widens.
  EXPECT_EQ(Adjusted(u"SUM(A5:A10)+A5+A4", Rows(0, 4, 2)), "SUM(A7:A12)+A7+A4");
  EXPECT_EQ(Adjusted(u"SUM(A4:A10)", Rows(0, 4, 2)), "SUM(A4:A12)");
  EXPECT_EQ(Adjusted(u"SUM(E1:J1)", Cols(0, 4, 2)), "SUM(G1:L1)");
  // The 97 areas alike, in both routines.
  EXPECT_EQ(AdjustedBytes("FF 25 04 00 09 00 00 C0 00 C0", Rows(0, 4, 2)), "FF 25 06 00 0B 00 00 C0 00 C0");
  EXPECT_EQ(AdjustedBytes("FF 25 00 00 00 00 04 C0 09 C0", Cols(0, 4, 2)), "FF 25 00 00 00 00 06 C0 0B C0");
  // Pushed past the last row: a cell is lost, an area keeps what is left.
  EXPECT_EQ(Adjusted(u"A1048575", Rows(0, 0, 2)), "#REF!");
  EXPECT_EQ(Adjusted(u"SUM(A2:A1048575)", Rows(0, 0, 2)), "SUM(A4:A1048576)");
  EXPECT_EQ(Adjusted(u"SUM(A:A)", Rows(0, 0, 2)), "SUM(A1:A1048576)");
  EXPECT_EQ(Adjusted(u"C1+SUM(A1:D1)", Cols(0, 2, 1)), "D1+SUM(A1:E1)");
  EXPECT_EQ(AdjustedBytes("FF 24 FF FF 00 C0", Rows(0, 0, 1)), "FF 2A FF FF 00 C0");
}

TEST_F(TAdjustFixture, WhichSheetsFollow) {
  // On the changed sheet (Data, index 0): plain references and 3-D ones to
  // it; not those to other sheets, nor sheet ranges.
  EXPECT_EQ(Adjusted(u"A5+Data!A5+'My Sheet'!A5+SUM(Data:Sheet3!A5)", Rows(0, 0, 1)),
            "A6+Data!A6+'My Sheet'!A5+SUM(Data:Sheet3!A5)");
  // From another sheet: only 3-D references to the changed sheet.
  EXPECT_EQ(Adjusted(u"A5+Data!A5+'My Sheet'!A5", Rows(1, 0, 1, true), 0), "A5+Data!A5+'My Sheet'!A6");
  EXPECT_EQ(Adjusted(u"A5+'My Sheet'!A5:B6", Cols(1, 0, 1, true), 0), "A5+'My Sheet'!B5:C6");
  // 97 3-D references follow only when their entry names exactly that sheet.
  Context.Xtis = {{1, 1}, {0, 2}};
  const std::string ref0 = "FF 3A 00 00 04 00 00 C0";
  EXPECT_EQ(AdjustedBytes(ref0, Rows(1, 0, 1, true)), "FF 3A 00 00 05 00 00 C0");
  EXPECT_EQ(AdjustedBytes(ref0, Rows(1, 0, 1)), "FF 3A 00 00 05 00 00 C0");
  EXPECT_EQ(AdjustedBytes(ref0, Rows(0, 0, 1)), ref0);
  EXPECT_EQ(AdjustedBytes("FF 3A 01 00 04 00 00 C0", Rows(1, 0, 1)), "FF 3A 01 00 04 00 00 C0");
  // Plain 97 references follow on their own sheet only.
  EXPECT_EQ(AdjustedBytes("FF 24 04 00 00 C0", Rows(0, 0, 1)), "FF 24 05 00 00 C0");
  EXPECT_EQ(AdjustedBytes("FF 24 04 00 00 C0", Rows(0, 0, 1, true)), "FF 24 04 00 00 C0");
}

TEST_F(TAdjustFixture, InsertedAndDeletedSheets) {
  // Deleting sheet index 1 of four.
  const TAdjust del1 = Sheets(1, -1);
  EXPECT_EQ(AdjustedBytes("A2 00 00 00 00 00 00 02", del1), "A2 00 00 00 00 00 00 01");
  EXPECT_EQ(AdjustedBytes("A2 00 00 00 00 00 00 01", del1), "B0 00 00 00 00 00 00 04");
  EXPECT_EQ(AdjustedBytes("A6 00 00 00 00 00 00 00 00 00 00 00 00 01", del1),
            "B2 00 00 00 00 00 00 00 00 00 00 00 00 04");
  EXPECT_EQ(AdjustedBytes("A3 00 00 00 00 00 00 00 01", del1), "A3 00 00 00 00 00 00 00 00");
  EXPECT_EQ(AdjustedBytes("A3 00 00 00 00 00 00 01 02", del1), "A3 00 00 00 00 00 00 01 01");
  EXPECT_EQ(AdjustedBytes("A3 00 00 00 00 00 00 01 01", del1), "B1 00 00 00 00 00 00 04 04");
  // Deleting sheets 1 and 2: a range from 1 to 3 keeps sheet 3, now 1.
  EXPECT_EQ(AdjustedBytes("A7 00 00 00 00 00 00 00 00 00 00 00 00 01 03", Sheets(1, -2)),
            "A7 00 00 00 00 00 00 00 00 00 00 00 00 01 01");
  // Inserting one sheet at index 0 moves everything.
  EXPECT_EQ(Adjusted(u"Data!A1+SUM(Data:Sheet3!A1)", Sheets(0, 1)), "'My Sheet'!A1+SUM('My Sheet:Sheet4'!A1)");
  EXPECT_EQ(AdjustedBytes("A2 00 00 00 00 00 00 FF", Sheets(0, 1)), "B0 00 00 00 00 00 00 04");
  // A table on another sheet follows its sheet; a deleted one reads #REF!.
  std::vector<TXLSPtgs> code;
  Handler.EncodeFormula(u"SUM(Table2[Qty])", code, 0, -1, -1, true);
  Handler.AdjustSheetIndex(code.data(), static_cast<int32_t>(code.size()), 0, 1);
  Context.Sheets.insert(Context.Sheets.begin(), u"New");
  Context.Tables[0].Sheet = 2;
  EXPECT_EQ(U8(Handler.DecodeFormula(nullptr, 1, code.data(), static_cast<int32_t>(code.size()), true)),
            "SUM(Table2[Qty])");
  Handler.AdjustSheetIndex(code.data(), static_cast<int32_t>(code.size()), 2, -1);
  EXPECT_EQ(U8(Handler.DecodeFormula(nullptr, 1, code.data(), static_cast<int32_t>(code.size()), true)),
            "SUM(#REF!)");
  // Names and plain references are untouched.
  EXPECT_EQ(Adjusted(u"A1+Total", Sheets(0, -1)), "A1+Total");
}

TEST_F(TAdjustFixture, MalformedCodeRaisesAfterAdjustingWhatCameBefore) {
  auto code = BytesOf("84 00 00 00 00 00 00 85");
  EXPECT_EQ(test::MessageOf<EXLSException>([&] { Handler.AdjustCell(code.data(), 8, 1, 1, false); }),
            "Unknown ptgs 85");
  EXPECT_EQ(HexOf(code), "84 01 00 00 00 01 00 85");
}

TEST_F(TAdjustFixture, CollectNames) {
  std::vector<TXLSPtgs> code;
  Handler.EncodeFormula(u"Total+'My Sheet'!Local+Total*2", code, 0, -1, -1, true);
  std::vector<int32_t> names;
  EXPECT_TRUE(Handler.CollectNames(names, code.data(), static_cast<int32_t>(code.size())));
  EXPECT_EQ(names, (std::vector<int32_t>{0, 1, 0}));
  std::vector<int32_t> none;
  Handler.EncodeFormula(u"1+A1", code, 0, -1, -1, true);
  EXPECT_FALSE(Handler.CollectNames(none, code.data(), static_cast<int32_t>(code.size())));
  EXPECT_TRUE(Handler.CollectNames(names, code.data(), static_cast<int32_t>(code.size())));
}

}  // namespace
}  // namespace xls
