// The BIFF workbook object: its state when new, its properties kept in
// records, the palette and TRUE/FALSE texts of its own workbook, the STYLE
// bodies it keeps, and what a read leaves behind.

#include <gtest/gtest.h>

#include <set>

#include "BiffReadTestSupport.h"
#include "platform/CompoundFile.h"
#include "workbook/biff/vba/XLSVBA.h"

namespace xls {
namespace {

using namespace test;

TEST(BIFF5, ANewObject) {
  TReadWorkbook wb;
  TBIFF5& xls = *wb.XLS;
  EXPECT_EQ(xls.Sheets().Count(), 1);
  EXPECT_EQ(xls.Version(), xvExcel97);
  EXPECT_EQ(xls.OrigVersion(), xvNone);
  EXPECT_EQ(xls.MaxBuffSize(), 8224);
  EXPECT_TRUE(xls.PreserveMacros());
  EXPECT_FALSE(xls.ReadMacros());
  EXPECT_EQ(xls.VBA(), nullptr);
  EXPECT_TRUE(xls.WriteDefaultData());
  EXPECT_FALSE(xls.SkipDrawing());  // drawings are parsed unless told otherwise
  EXPECT_EQ(U8(xls.StrTRUE()), "TRUE");
  EXPECT_EQ(U8(xls.StrFALSE()), "FALSE");
  EXPECT_EQ(U8(TBIFF5::ComponentVersion()), "6.01.10");
  EXPECT_EQ(wb.Manager.Names97(), &xls.InternalNames());
  xls.SetVersion(xvExcel50);
  EXPECT_EQ(xls.MaxBuffSize(), 2080);
}

TEST(BIFF5, PaletteAndTextsBelongToTheirWorkbook) {
  TReadWorkbook a;
  EXPECT_EQ(a.XLS->GetPalette(7), a.XLS->GetPalette(15));
  EXPECT_EQ(a.XLS->GetPalette(15), 0xFFFF00u);  // cyan, red in the low byte
  for (int32_t bad : {7, 66, -1})
    EXPECT_EQ(MessageOf<EXLSException>([&] { a.XLS->SetPalette(bad, 0); }), "Palette index out of range") << bad;
  EXPECT_EQ(MessageOf<EXLSException>([&] { a.XLS->GetPalette(66); }), "Palette index out of range");
  a.XLS->SetPalette(8, 0x0000FF);
  a.XLS->SetStrTRUE(u"VRAI");
  EXPECT_EQ(a.Manager.Palette().PaletteRGB[8], 0xFF0000u);
  // Another workbook's object leaves this one alone...
  TReadWorkbook b;
  EXPECT_EQ(a.XLS->GetPalette(8), 0x0000FFu);
  EXPECT_EQ(U8(a.XLS->StrTRUE()), "VRAI");
  EXPECT_EQ(b.XLS->GetPalette(8), 0u);
  // ...a new one on the same workbook starts from the defaults.
  a.XLS = std::make_unique<TBIFF5>(&a.Manager);
  EXPECT_EQ(a.XLS->GetPalette(8), 0u);
  EXPECT_EQ(U8(a.XLS->StrTRUE()), "TRUE");
}

TEST(BIFF5, PropertiesKeptInRecords) {
  TReadWorkbook wb;
  TBIFF5& xls = *wb.XLS;
  xls.SetCodepage(0);
  EXPECT_EQ(xls.Codepage(), 1252);
  xls.SetUserName(u"Ostrel");
  EXPECT_EQ(U8(xls.UserName()), "Ostrel");
  xls.SetBookProtected(true);
  EXPECT_TRUE(xls.BookProtected());
  // FILESHARING: the read-only flag is the first word.
  EXPECT_FALSE(xls.RecomendReadOnly());
  xls.SetRecomendReadOnly(true);
  EXPECT_EQ(xls.FILESHARING().size(), 6u);
  EXPECT_TRUE(xls.RecomendReadOnly());
  xls.SetRecomendReadOnly(false);
  EXPECT_TRUE(xls.FILESHARING().empty());  // nothing but the flag was set
  const uint8_t body[] = {1, 0, 0x34, 0x12};
  xls.SetFILESHARING(body);
  xls.SetRecomendReadOnly(false);
  EXPECT_EQ(xls.FILESHARING(), (std::vector<uint8_t>{0, 0, 0x34, 0x12}));
}

TEST(BIFF5, StyleBodiesKeepWhatTheRecordUses) {
  struct TCase {
    std::vector<uint8_t> Body;
    size_t Kept;
  };
  const TCase cases[] = {
      {{0x00, 0x80, 0x03, 0xFF, 0xAA, 0xBB}, 4},           // built-in: XF word, number, level
      {{0x10, 0x00, 0x00, 0x00, 0x00, 0xEE}, 4},           // no name
      {{0x10, 0x00, 0x02, 0x00, 0x00, 'a', 'b', 0xEE}, 7},  // 8-bit name
      {{0x10, 0x00, 0x01, 0x00, 0x01, 'a', 0, 0xEE}, 7},    // UTF-16 name
      {{0x10, 0x00, 0x03, 0x00, 0x05, 'a', 'b'}, 7},       // another option byte: the count itself, within the body
  };
  TStyles styles;
  for (const TCase& c : cases) styles.Add(c.Body);
  ASSERT_EQ(styles.Count(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(styles.Items(i).size(), cases[i].Kept) << i;
  EXPECT_THROW(styles.Items(5), EListError);
}

TEST(BIFF5, AReadReplacesTheWorkbookAndKeepsTheVersion) {
  TStreamBuilder s;
  s.BOF(0x0005).BoundSheet("Data").BoundSheet("Hidden", 2).EOF_();
  s.BOF(0x0010).Rec(0x0203, TRecordBytes().W16(0).W16(0).W16(0).Double(1)).EOF_();
  s.BOF(0x0010).EOF_();
  TReadWorkbook wb;
  const std::filesystem::path file = MakeTempDir("biff5_read") / "book.xls";
  WriteFileBytes(file, CompoundOf(s.Bytes));
  wb.Manager.Worksheets().Add(-1);  // replaced by the read
  wb.ReadFile(file);
  EXPECT_EQ(wb.XLS->OrigVersion(), xvExcel97);
  EXPECT_FALSE(wb.XLS->WriteDefaultData());
  ASSERT_EQ(wb.Manager.Worksheets().Count(), 2);
  EXPECT_EQ(U8(wb.Sheet(1).Name()), "Hidden");
  EXPECT_EQ(wb.Sheet(1).State(), x12vVeryHidden);
  EXPECT_EQ(wb.XLS->Sheets().GetSheet(1).SheetIndex(), 1);
  EXPECT_TRUE(wb.XLS->Sheets().GetSheet(0).HasDefaultRecords());
  // A workbook of no sheet leaves one new worksheet on the BIFF side.
  TStreamBuilder empty;
  empty.BOF(0x0005).EOF_();
  wb.ReadBytes(CompoundOf(empty.Bytes));
  EXPECT_EQ(wb.XLS->Sheets().Count(), 1);
  EXPECT_EQ(wb.Manager.Worksheets().Count(), 0);
}

// The macro project of a file has one owner on write: the holder when it
// holds the project, else the kept storages; without PreserveMacros nobody.
TEST(BIFF5, TheMacroProjectIsWrittenOnceByItsOwner) {
  TStreamBuilder s;
  s.BOF(0x0005).BoundSheet("Data").EOF_();
  s.BOF(0x0010).EOF_();
  const std::unique_ptr<TCompoundFile> base = TCompoundFile::FromBytes(CompoundOf(s.Bytes));
  // A project of one module, and a storage of that name that holds none.
  TCompoundFile withProject, withJunk;
  base->Root().CopyTo(withProject.Root());
  base->Root().CopyTo(withJunk.Root());
  {
    TXLSVBA vba;
    vba.SetEditVBA(true);
    vba.AddModule(u"Module1", vmtMacro).SetSource({u"Sub A()", u"End Sub"});
    vba.Write(*withProject.Root().CreateStorage(kVBAProjectStorage));
  }
  withJunk.Root().CreateStorage(kVBAProjectStorage)->CreateStream(u"Junk")->SetData("junk");

  struct TCase {
    const char* Tag;
    const TCompoundFile* File;
    bool ReadMacros, Preserve;
    int32_t Modules;  // in the holder after the read
  };
  const TCase cases[] = {{"kept storage", &withProject, false, true, 0},
                         {"holder", &withProject, true, true, 1},
                         {"holder without a project", &withJunk, true, true, 0},
                         {"not preserved", &withProject, true, false, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    TReadWorkbook wb;
    wb.XLS->SetReadMacros(c.ReadMacros);
    wb.XLS->SetPreserveMacros(c.Preserve);
    wb.ReadBytes(c.File->SaveToBytes());
    EXPECT_EQ(wb.XLS->VBA() ? wb.XLS->VBA()->Count() : 0, c.Modules);
    TMemoryStream out;
    wb.XLS->WriteToStream(&out);
    const std::unique_ptr<TCompoundFile> written = TCompoundFile::FromBytes(out.Bytes());
    const TCompoundEntry* project = written->Root().OpenStorage(kVBAProjectStorage);
    if (!c.Preserve) {
      EXPECT_EQ(project, nullptr);
      continue;
    }
    ASSERT_NE(project, nullptr);
    const TCompoundEntry* source = c.File->Root().OpenStorage(kVBAProjectStorage);
    const auto names = [](const TCompoundEntry& AStorage) {
      std::set<std::string> out;
      for (int32_t i = 0; i < AStorage.Count(); ++i) out.insert(U8(AStorage.Items(i)->Name()));
      return out;
    };
    EXPECT_EQ(names(*project), names(*source));
    TXLSVBA again;
    if (c.File == &withProject) {
      again.Read(written->Root());
      ASSERT_EQ(again.Count(), 1);
      EXPECT_EQ(again.Modules(0).Source(), (std::vector<std::u16string>{u"Sub A()", u"End Sub"}));
    }
  }
}

}  // namespace
}  // namespace xls
