// External references (SUPBOOK, EXTERNSHEET, EXTERNNAME, XCT, CRN) and the
// defined names of a BIFF workbook: reading, writing back, the entries
// formulas create, sheet insertion and deletion, and the one ordered list of
// names.

#include <gtest/gtest.h>

#include "BiffFormulaTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/XLSStream.h"

namespace xls {
namespace {

using test::HexBytes;
using test::Hex;
using test::MessageOf;
using test::TTestBook;

// The records written, as "id: body" lines.
std::vector<std::string> NameRecords(const std::function<void(TXLSStream&)>& AWrite) {
  TXLSStream stream;
  stream.OpenRawMemStreamWrite();
  AWrite(stream);
  const std::string bytes(stream.Memory());
  std::vector<std::string> out;
  for (size_t p = 0; p + 4 <= bytes.size();) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const size_t id = b(p) | (b(p + 1) << 8), len = b(p + 2) | (b(p + 3) << 8);
    char head[8];
    std::snprintf(head, sizeof(head), "%04zX", id);
    out.push_back(std::string(head) + ": " + Hex(std::vector<uint8_t>(bytes.begin() + p + 4, bytes.begin() + p + 4 + len)));
    p += 4 + len;
  }
  return out;
}

std::string EntryText(const TExternalNames& AExt, int32_t AIndex) {
  const TExtSheet& e = AExt.ExtSheets(AIndex);
  return std::to_string(e.SupBook) + "," + std::to_string(e.FirstSheet) + "," + std::to_string(e.LastSheet);
}

TEST(BiffExternalNames, ReferencesCreateTheInternalSupbookOnDemand) {
  TTestBook book;
  TExternalNames& ext = book.Handler.ExternalNames();
  EXPECT_FALSE(ext.HasSUPBOOK());
  book.Encode(u"Sheet2!A1");
  ASSERT_EQ(ext.SupBookCount(), 1);
  EXPECT_EQ(ext.SupBooks(0).Encoded(), kSupBookSelf);
  EXPECT_EQ(ext.SupBooks(0).TabCount(), 4);  // the sheet count
  ASSERT_EQ(ext.ExtSheetCount(), 1);
  EXPECT_EQ(EntryText(ext, 0), "0,1,1");
  book.Encode(u"Sheet2!B7");
  EXPECT_EQ(ext.ExtSheetCount(), 1);  // reused
  book.Encode(u"Sheet3!A1");
  EXPECT_EQ(EntryText(ext, 1), "0,2,2");
  EXPECT_EQ(ext.FindIndex(2), 1);
  EXPECT_EQ(ext.FindIndex(0), -1);
  EXPECT_EQ(ext.IsSelf(1), 2);
  EXPECT_EQ(ext.IsSelf(7), -1);
  // Sheet 1 deleted: its entry becomes 0xFFFF, the later one moves down;
  // a sheet inserted at 0 moves everything up.
  ext.DeleteSheet(1);
  EXPECT_EQ(EntryText(ext, 0), "0,65535,65535");
  EXPECT_EQ(EntryText(ext, 1), "0,1,1");
  ext.InsertSheet(0);
  EXPECT_EQ(EntryText(ext, 0), "0,65535,65535");
  EXPECT_EQ(EntryText(ext, 1), "0,2,2");
  // A range of sheets grows with a sheet inserted inside it and shrinks with
  // one deleted from it.
  const int32_t range = ext.AddSelfRange(1, 3, 4);
  ext.InsertSheet(2);
  EXPECT_EQ(EntryText(ext, range), "0,1,4");
  ext.DeleteSheet(1);
  EXPECT_EQ(EntryText(ext, range), "0,1,3");
  ext.DeleteSheet(3);
  EXPECT_EQ(EntryText(ext, range), "0,1,2");
  ext.UpdateIntSupbooks(9);
  EXPECT_EQ(ext.SupBooks(0).TabCount(), 9);
}

TEST(BiffExternalNames, EncodedPathsOfOtherWorkbooks) {
  TExternalNames ext;
  // One sheet, an 8-bit path: 0x01 0x01 C dir1 0x03 dir2 0x03 book.xls.
  const std::string path8 = "\x01\x01" "Cdir1\x03" "dir2\x03" "book.xls";
  std::vector<uint8_t> rec = {0x01, 0x00, static_cast<uint8_t>(path8.size()), 0x00, 0x00};
  rec.insert(rec.end(), path8.begin(), path8.end());
  rec.insert(rec.end(), {0x02, 0x00, 0x00, 'S', '1'});
  ext.SetSUPBOOK(rec);
  EXPECT_EQ(ext.SupBooks(0).Filename(), u"C:\\dir1\\dir2\\[book.xls]");
  EXPECT_EQ(ext.SupBooks(0).CleanFilename(), u"C:\\dir1\\dir2\\book.xls");
  EXPECT_EQ(ext.SupBooks(0).Sheets(0).Name(), u"S1");
  // The same path in UTF-16 reads the same.
  std::vector<uint8_t> rec16 = {0x01, 0x00, static_cast<uint8_t>(path8.size()), 0x00, 0x01};
  for (char c : path8) rec16.insert(rec16.end(), {static_cast<uint8_t>(c), 0x00});
  rec16.insert(rec16.end(), {0x02, 0x00, 0x00, 'S', '1'});
  ext.SetSUPBOOK(rec16);
  EXPECT_EQ(ext.SupBooks(1).Filename(), u"C:\\dir1\\dir2\\[book.xls]");
  // 0x01 book.xls with one sheet.
  ext.SetSUPBOOK(HexBytes("01 00 09 00 00 01 62 6F 6F 6B 2E 78 6C 73 01 00 00 41"));
  EXPECT_EQ(ext.SupBooks(2).Filename(), u"[book.xls]");
  // A UNC path, a parent folder, and a DDE link without sheets.
  ext.SetSUPBOOK(HexBytes("01 00 0A 00 00 01 01 40 73 72 76 03 61 2E 78 01 00 00 41"));
  EXPECT_EQ(ext.SupBooks(3).Filename(), u"\\\\srv\\[a.x]");
  ext.SetSUPBOOK(HexBytes("01 00 06 00 00 01 04 61 2E 78 73 01 00 00 41"));
  EXPECT_EQ(ext.SupBooks(4).Filename(), u"..\\[a.xs]");
  ext.SetSUPBOOK(HexBytes("00 00 07 00 00 45 78 63 03 74 6F 70"));
  EXPECT_EQ(ext.SupBooks(5).Filename(), u"Exc|top!");
  // AddRef: C:\dir\ and book.xls are stored as C:\dir, 0x0003, book.xls.
  int32_t book = -1, index = -1;
  ext.AddRef(u"C:\\dir\\", u"book.xls", book, index, u"Data");
  EXPECT_EQ(book, 6);
  std::string raw;
  EncodeOptionByteUTF16(u"C:\\dir\x03" u"book.xls", raw);
  EXPECT_EQ(ext.SupBooks(6).RawFilename(), raw);
  EXPECT_EQ(ext.SupBooks(6).Filename(), u"C:\\dir\\[book.xls]");
  int32_t n2 = -1, i2 = -1;
  std::u16string text;
  EXPECT_TRUE(ext.RefIndexByName(u"c:\\DIR\\", u"BOOK.xls", n2, i2, u"data"));
  EXPECT_EQ(i2, index);
  // Another sheet of the same book joins that SUPBOOK.
  ext.AddRef(u"C:\\dir\\", u"book.xls", n2, i2, u"Other");
  EXPECT_EQ(ext.SupBookCount(), 7);
  EXPECT_EQ(ext.SupBooks(6).Count(), 2);
  ext.GetAsString(i2, -1, text);
  EXPECT_EQ(text, u"'C:\\dir\\[book.xls]Other'!");
  // A SUPBOOK with an empty path names no file: its references have no
  // text that compiles again.
  ext.SetSUPBOOK(HexBytes("00 00 01 00 00 00"));
  ext.SetEXTERNSHEET(HexBytes("01 00 07 00 FE FF FE FF"));
  ext.GetAsString(ext.ExtSheetCount() - 1, -1, text);
  EXPECT_EQ(text, u"'!'!");
  // Malformed records add nothing.
  EXPECT_THROW(ext.SetSUPBOOK(HexBytes("05 00 40 00 00 41")), EBIFFDataError);
  EXPECT_EQ(ext.SupBookCount(), 8);
}

TEST(BiffExternalNames, CachedValuesAndNames) {
  TExternalNames ext;
  EXPECT_EQ(MessageOf<EXLSException>([&] { ext.SetCRN(0, HexBytes("00 00 00 00")); }), "No SUPBOOK for CRN");
  ext.SetSUPBOOK(HexBytes("02 00 03 00 00 61 2E 78 01 00 00 41 01 00 00 42"));
  EXPECT_EQ(MessageOf<EXLSException>([&] { ext.SetCRN(2, HexBytes("00 00 00 00")); }), "Invalid SUPBOOK Sheet Index");
  // Row 3, columns 1..3: 2.5, "ab", TRUE.
  ext.SetCRN(1, HexBytes("03 01 03 00 01 00 00 00 00 00 00 04 40 02 02 00 00 61 62 04 01 00 00 00 00 00 00 00"));
  ext.SetEXTERNNAME(HexBytes("00 00 00 00 00 00 04 00 52 61 74 65 07 00 3A 01 00 03 00 02 00"));
  ext.SetEXTERNNAME(HexBytes("00 00 00 00 00 00 03 00 54 78 74 02 00 1C 17"));
  int32_t sheet = -1, index = -1;
  ext.SetEXTERNSHEET(HexBytes("02 00 00 00 01 00 01 00 00 00 FE FF FE FF"));
  TFormulaValue v;
  ext.GetValue(0, 2, v, 3);
  EXPECT_EQ(v.ValType, fvString);  // the value of column 2, not the first of the record
  EXPECT_EQ(v.vString, u"ab");
  ext.GetValue(0, 3, v, 3);
  EXPECT_EQ(v.ValType, fvBoolean);
  ext.GetValue(0, 1, v, 3);
  EXPECT_EQ(v.vFloat, 2.5);
  ext.GetValue(0, 9, v, 3);
  EXPECT_EQ(v.vError, errValue);
  // External name 1 is B4 (sheet 1, row 3, column 2) of the book.
  ext.GetNameValue(1, 1, v);
  EXPECT_EQ(v.vString, u"ab");
  ext.GetNameValue(1, 2, v);
  EXPECT_EQ(v.vString, u"Txt");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ext.GetNameValue(0, 1, v); }), "Extern name is a reference.");
  EXPECT_EQ(MessageOf<EXLSException>([&] { ext.GetNameValue(9, 1, v); }), "Extrensheet index out of range.");
  EXPECT_TRUE(ext.NameIndexByName(u"", u"a.x", sheet, index, u"RATE"));
  EXPECT_EQ(sheet, 0);
  EXPECT_EQ(index, 1);
  std::u16string text;
  ext.GetAsString(1, 2, text);
  EXPECT_EQ(text, u"'[a.x]'!Txt");
  int32_t first = 0, last = 0;
  EXPECT_TRUE(ext.Get3dSheets(0, first, last));
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(ext.Get3dSheets(5, first, last));
  EXPECT_EQ(first, -1);
}

TEST(BiffExternalNames, WrittenBackAsRead) {
  const std::vector<std::string> bodies = {
      "02 00 03 00 00 61 2E 78 01 00 00 41 01 00 00 42",       // SUPBOOK of a.x with sheets A, B
      "00 00 05 00 00 00 04 00 52 61 74 65 02 00 1C 17 AA",   // EXTERNNAME with a byte after its tokens
      "02 00 00 00 00 00 03 00 44 64 65 01 02 03",            // DDE name with cached values
      "10 00 2A 00 00 00 03 00 4F 6C 65",                     // OLE name
      "03 01 03 00 01 00 00 00 00 00 00 04 40",                // CRN
      "02 00 01 3A",                                          // SUPBOOK of add-ins
      "00 00 00 00 00 00 05 00 45 44 41 54 45 02 00 1C 17",   // add-in name EDATE
      "03 00 00 00 01 00 01 00 01 00 FE FF FE FF 00 00 00 00 00 00",
  };
  TExternalNames ext;
  ext.SetSUPBOOK(HexBytes(bodies[0]));
  ext.SetEXTERNNAME(HexBytes(bodies[1]));
  ext.SetEXTERNNAME(HexBytes(bodies[2]));
  ext.SetEXTERNNAME(HexBytes(bodies[3]));
  EXPECT_EQ(ext.SetXCT(HexBytes("01 00 01 00")), 1);
  ext.SetCRN(1, HexBytes(bodies[4]));
  ext.SetSUPBOOK(HexBytes(bodies[5]));
  ext.SetEXTERNNAME(HexBytes(bodies[6]));
  ext.SetEXTERNSHEET(HexBytes(bodies[7]));
  EXPECT_EQ(ext.SupBooks(0).ExtNames(1).NameType(), 1);
  EXPECT_EQ(ext.SupBooks(0).ExtNames(2).NameType(), 2);
  const std::vector<std::string> expected = {
      "01AE: " + bodies[0], "0023: " + bodies[1], "0023: " + bodies[2], "0023: " + bodies[3],
      "0059: 01 00 01 00",  "005A: " + bodies[4], "01AE: " + bodies[5], "0023: " + bodies[6],
      "0017: " + bodies[7]};
  EXPECT_EQ(NameRecords([&](TXLSStream& s) { ext.WriteRecords(s); }), expected);
  // The add-in name is found without a file name.
  int32_t name = -1, index = -1;
  EXPECT_TRUE(ext.NameIndexByName(u"", u"", name, index, u"edate"));
  EXPECT_EQ(index, 1);
  std::u16string text;
  ext.GetAsString(1, 1, text);
  EXPECT_EQ(text, u"EDATE");
}

TEST(BiffInternalNames, OneOrderedListThatIsNeverResorted) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  names.Add(u"Zeta", u"Sheet1!$A$1");
  names.Add(u"Alpha", u"Zeta*2");
  names.EndUpdate();  // no sorting: name tokens hold positions
  names.Add(u"Beta", u"Alpha+Zeta");
  EXPECT_EQ(names[0].Name(), u"Zeta");
  EXPECT_EQ(names[2].Name(), u"Beta");
  EXPECT_EQ(names[2].Definition(), u"Alpha+Zeta");
  EXPECT_EQ(names.FindName(u"BETA"), 2);
  // Outside an update a second name of the same text is refused.
  EXPECT_EQ(MessageOf<EXLSException>([&] { names.Add(u"Sales", u"1"); names.Add(u"sales", u"2"); }),
            "There is allready an area named sales");
  EXPECT_EQ(names.Count(), 4);  // the refused name was not left half-made
  EXPECT_EQ(MessageOf<EXLSException>([&] { names.Add()->SetName(u""); }), "Name is empty");
  names.Delete(names.Count() - 1);
  EXPECT_EQ(MessageOf<EXLSException>([&] { names.Add()->SetDefinition(u"1"); }),
            "Name must be set before definition.");
  names.Delete(names.Count() - 1);
  // Deleting Zeta renumbers the name tokens of the others and tells the owner.
  int32_t deleted = -1, delta = 0;
  names.SetOnNameDeleted([&](TInternalNames&, int32_t AIndex, int32_t ADelta) {
    deleted = AIndex;
    delta = ADelta;
  });
  names.Delete(0);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(delta, -1);
  EXPECT_EQ(names[0].Definition(), u"(((#NAME?)))*2");
  EXPECT_EQ(names[1].Definition(), u"Alpha+(((#NAME?)))");
  EXPECT_EQ(names.FindName(u"Sales"), 2);
}

TEST(BiffInternalNames, BuiltInNames) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  TInternalName* filter = names.AddBuiltInName(xbnFilterDatabase, true, 0, 0, 3, 9, 1, u"Sheet2", true);
  EXPECT_EQ(filter->BuiltInName(), xbnFilterDatabase);
  EXPECT_EQ(filter->Name(), u"");
  EXPECT_EQ(filter->FormulaText(), u"_xlnm._FilterDatabase");
  EXPECT_EQ(filter->SheetIndex(), 2);
  EXPECT_TRUE(filter->NameOptions().Contains(noHidden));
  EXPECT_TRUE(filter->NameOptions().Contains(noBuiltIn));
  EXPECT_EQ(filter->Definition(), u"Sheet2!$A$1:$D$10");
  EXPECT_EQ(names.FindBuiltInName(xbnFilterDatabase, 1), filter);
  EXPECT_EQ(names.FindBuiltInName(xbnFilterDatabase, 0), nullptr);
  // With AUnique the same name is redefined.
  EXPECT_EQ(names.AddBuiltInName(xbnFilterDatabase, true, 0, 0, 1, 1, 1, u"Sheet2", false), filter);
  EXPECT_EQ(names.Count(), 1);
  // Print_Area must be an area (or two): it becomes the name of its sheet and replaces the old one.
  TInternalName* area = names.Add();
  area->SetName(u"_xlnm.Print_Area");
  EXPECT_EQ(area->BuiltInName(), xbnPrintArea);
  EXPECT_EQ(MessageOf<EXLSException>([&] { area->SetDefinition(u"1+2"); }), "Name definition must be an area");
  area->SetDefinition(u"'My Sheet'!$A$1:$C$3");
  EXPECT_EQ(area->SheetIndex(), 4);
  TInternalName* titles = names.Add();
  titles->SetBuiltInName(xbnPrintTitles);
  titles->SetDefinition(u"'My Sheet'!$A$1:$A$65536,'My Sheet'!$A$1:$IV$2");
  EXPECT_EQ(titles->NameDefLen(), 23);
  TInternalName* area2 = names.Add();
  area2->SetBuiltInName(xbnPrintArea);
  area2->SetDefinition(u"'My Sheet'!$B$2:$C$3");
  EXPECT_EQ(names.Count(), 3);
  EXPECT_EQ(names.FindBuiltInName(xbnPrintArea, 3), area2);
  names.DeleteBuiltInName(xbnPrintTitles, 3);
  EXPECT_EQ(names.Count(), 2);
  // A code 13 name read from a file reports its code and an empty name.
  names.ReadNAME(HexBytes("21 00 00 01 0B 00 00 00 01 00 00 00 00 00 00 0D 3B 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(names[2].BuiltInName(), xbnFilterDatabase);
  EXPECT_EQ(names[2].Name(), u"");
  EXPECT_TRUE(names[2].NameOptions().Contains(noHidden));
}

TEST(BiffInternalNames, CornersAndErrors) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  TInternalName* n = names.Add(u"Block", u"Sheet2!$B$3:$D$9");
  EXPECT_EQ(n->Col1(), 1);
  EXPECT_EQ(n->Row1(), 2);
  EXPECT_EQ(n->Col2(), 3);
  EXPECT_EQ(n->Row2(), 8);
  EXPECT_EQ(n->ExtSheet(), 0);
  n->SetRow2(20);
  n->SetCol1(0);
  EXPECT_EQ(n->Definition(), u"Sheet2!$A$3:$D$21");
  TInternalName* cell = names.Add(u"One", u"Sheet2!$B$3");
  cell->SetCol1(4);
  EXPECT_EQ(cell->Definition(), u"Sheet2!$E$3");
  cell->SetError();
  EXPECT_EQ(cell->Definition(), u"Sheet2!#REF!");
  EXPECT_EQ(cell->ExtSheet(), -1);
  TInternalName* constant = names.Add(u"Const", u"42");
  EXPECT_EQ(constant->ExtSheet(), -1);
  EXPECT_EQ(MessageOf<EXLSException>([&] { (void)constant->Col1(); }), "Name is not of requested type.");
}

TEST(BiffInternalNames, NameRecordsWrittenBackWithTheirConstantData) {
  TTestBook book;
  TInternalNames& names = book.Handler.InternalNames();
  const std::vector<std::string> bodies = {
      // User name "Arr" = {1,2} with a description "d", the array data after the tokens.
      "00 00 00 03 08 00 00 00 00 00 00 01 00 00 00 41 72 72 60 00 00 00 00 00 00 00 01 00 00 "
      "01 00 00 00 00 00 00 F0 3F 01 00 00 00 00 00 00 00 40 00 64",
      // Hidden built-in Print_Area of sheet 1.
      "21 00 00 01 0B 00 00 00 01 00 00 00 00 00 00 06 3B 00 00 00 00 00 00 00 00 00 00",
      // Tokens that cannot be walked: everything after them is kept as it stands.
      "00 00 00 01 01 00 00 00 00 00 00 00 00 00 00 58 FD 01 02 03",
  };
  for (const std::string& b : bodies) names.ReadNAME(HexBytes(b));
  EXPECT_EQ(names[0].Definition(), u"{1,2}");
  EXPECT_EQ(names[0].Description(), u"d");
  EXPECT_EQ(names[0].ArrayData().size(), 21u);
  std::vector<std::string> expected;
  for (const std::string& b : bodies) expected.push_back("0018: " + b);
  EXPECT_EQ(NameRecords([&](TXLSStream& s) { names.WriteRecords(s); }), expected);
  EXPECT_THROW(names.ReadNAME(HexBytes("00 00 00 05 09 00")), EBIFFDataError);
  EXPECT_EQ(names.Count(), 3);
}

}  // namespace
}  // namespace xls
