// The API faces of a sheet's merged cells, data validations and autofilter:
// adding items, the edits that carry validations along with cells, the
// filter-database name and the ways to set filter criteria; read back by
// openpyxl (.xlsx), xlrd (.xls) and LibreOffice.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "api/ApiTestSupport.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/AutoFilters.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/Sheets.h"
#include "workbook/biff/escher/ControlObjects.h"

namespace xls::test {
namespace {

std::set<std::string> SheetObjectFacts(const std::filesystem::path& AFile, bool ACountOnly = false) {
  std::vector<std::string> args;
  if (ACountOnly) args.push_back("--count");
  args.push_back(AFile.string());
  const TCommandResult r = RunOracle("sheet_objects.py", args);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  std::set<std::string> facts;
  for (const std::string& l : SplitLines(r.Output))
    if (!l.empty()) facts.insert(l);
  return facts;
}

// ---- Merged cells ---------------------------------------------------------------------------

TEST(SheetMergedCells, AddPaintedAndItems) {
  TXLSSpreadsheet book;
  TXLSMergedCells& merged = book[0]->MergedCells();
  TXLSMergedCell* first = merged.Add();
  EXPECT_EQ(U8(first->AsString()), "A1");
  EXPECT_FALSE(first->Painted());
  // Overlapping areas are taken as they are; reversed bounds too.
  merged.Add(MakeCellArea(0, 0, 2, 2));
  merged.Add(MakeCellArea(3, 4, 1, 1));
  ASSERT_EQ(merged.Count(), 3);
  EXPECT_EQ(merged[1]->Col2(), 2);
  EXPECT_EQ(merged[2]->Col1(), 3);
  EXPECT_EQ(merged[2]->Row2(), 1);
  for (int32_t i = 0; i < merged.Count(); ++i) merged[i]->SetPainted(true);
  merged.ClearPainted();
  for (int32_t i = 0; i < merged.Count(); ++i) EXPECT_FALSE(merged[i]->Painted());
  EXPECT_THROW(merged.Items(3), EListError);
  EXPECT_THROW(merged.Items(-1), EListError);

  // The sheet's own merge makes its area through the list's area edits:
  // those items are merged cells of the API as well.
  merged.Clear();
  ASSERT_TRUE(book[0]->MergeCells(5, 5, 6, 6));
  ASSERT_TRUE(book[0]->MergeCells(6, 6, 7, 8));  // touches F6:G7: one area
  ASSERT_EQ(merged.Count(), 1);
  EXPECT_EQ(U8(merged[0]->AsString()), "F6:H9");
  merged[0]->SetPainted(true);
  EXPECT_TRUE(merged[0]->Painted());
}

// ---- Data validations -----------------------------------------------------------------------

TEST(SheetDataValidations, AddGivesClearedItemsAndItemsRaisesOutside) {
  TXLSSpreadsheet book;
  TXLSDataValidations& list = book[0]->Validations();
  TXLSDataValidation* dv = list.Add();
  EXPECT_EQ(dv->Type_(), x12dvtNone);
  EXPECT_EQ(dv->Areas().Count(), 0);
  EXPECT_TRUE(dv->Formula1().empty());
  EXPECT_EQ(list.Items(0), dv);
  EXPECT_THROW(list.Items(1), EListError);
}

TEST(SheetDataValidations, MoveAndCopyOperationsWorkOnTheAreas) {
  struct TCase {
    const char* What;
    void (*Edit)(TXLSDataValidation&);
    const char* Areas;
  };
  // The validation covers B2:C3 and E5 before every edit.
  const TCase cases[] = {
      {"include changes nothing", [](TXLSDataValidation& V) { V.Include(1, 1, 1, 1); }, "B2:C3 E5"},
      {"move shifts every area", [](TXLSDataValidation& V) { V.Move(1, 0); }, "C2:D3 F5"},
      {"move of a rectangle moves what lies inside",
       [](TXLSDataValidation& V) { V.Move(4, 4, 4, 4, 0, 2); }, "B2:C3 E7"},
      {"copy adds the part inside, moved", [](TXLSDataValidation& V) { V.Copy(1, 1, 2, 1, 0, 10); },
       "B2:C3 E5 B12:C12"},
      {"delete cuts the rectangle out", [](TXLSDataValidation& V) { V.Delete(0, 0, 9, 1); }, "E5 B3:C3"},
  };
  TXLSSpreadsheet book;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TXLSDataValidations& list = book[0]->Validations();
    list.Clear();
    TXLSDataValidation& dv = *list.Add();
    dv.Sqref().SetDelimitedText(u"B2:C3 E5");
    c.Edit(dv);
    EXPECT_EQ(U8(dv.Areas().DelimitedText()), c.Areas);
  }
  // Intersect: whether a rectangle overlaps one of the areas.
  TXLSDataValidation& dv = *book[0]->Validations().Items(0);
  dv.Sqref().SetDelimitedText(u"B2:C3 E5");
  EXPECT_TRUE(dv.Intersect(2, 2, 3, 3));
  EXPECT_TRUE(dv.Intersect(4, 4, 4, 4));
  EXPECT_FALSE(dv.Intersect(3, 0, 3, 3));
  EXPECT_FALSE(dv.Intersect(0, 5, 9, 9));
}

// The list's own block edits hand the items to one another through Assign:
// a copy to another sheet keeps the whole validation, moved.
TEST(SheetDataValidations, InsertListTakesTheSourceOver) {
  TXLSSpreadsheet book;
  book.Add();
  TXLSDataValidation& source = *book[0]->Validations().Add();
  source.SetType_(x12dvtList);
  source.SetFormula1(u"\"a,b\"");
  source.Sqref().SetDelimitedText(u"A1:A3");
  std::vector<TXLSMoveCopyItem*> found;
  book[0]->Validations().CopyList(found, 0, 0, 0, 0);
  ASSERT_EQ(found.size(), 1u);
  book[1]->Validations().InsertList(found, 0, 0, 0, 0, 2, 0);
  ASSERT_EQ(book[1]->Validations().Count(), 1);
  const TXLSDataValidation& copy = *book[1]->Validations().Items(0);
  EXPECT_EQ(copy.Type_(), x12dvtList);
  EXPECT_EQ(U8(copy.Formula1()), "\"a,b\"");
  EXPECT_EQ(U8(copy.Areas().DelimitedText()), "C1:C3");
}

// ---- Autofilter -----------------------------------------------------------------------------

TEST(SheetAutofilter, AddDefinesTheHiddenFilterNameAndClearRemovesIt) {
  TXLSSpreadsheet book;
  book.Add();
  TXLSWorksheet& ws = *book[1];
  ws.SetName(u"Data");
  TXLSAutofilter& filter = ws.Autofilter();
  EXPECT_FALSE(filter.Assigned());
  EXPECT_FALSE(filter.IsFiltered());
  filter.Add(0, 0, 3, 19);
  EXPECT_TRUE(filter.Assigned());
  EXPECT_TRUE(filter.IsFiltered());
  EXPECT_EQ(filter.Col1(), 0);
  EXPECT_EQ(filter.Row1(), 0);
  EXPECT_EQ(filter.Col2(), 3);
  EXPECT_EQ(filter.Row2(), 19);
  const TXc12DefinedName* name = book.Names().FindBuiltIn(bnFilterDatabase, 1);
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->Hidden());
  EXPECT_EQ(U8(name->TXc12DefinedName::Content()), "Data!$A$1:$D$20");
  // The name stands for the area: the writers and sheet moves go by it.
  EXPECT_EQ(name->SimpleName(), xsntArea);
  EXPECT_EQ(U8(name->Content()), "Data!$A$1:$D$20");
  EXPECT_EQ(book.Names().FindBuiltIn(bnFilterDatabase, 0), nullptr);  // the other sheet has none

  // A second Add replaces the filter and reuses the name.
  filter.FilterColumns().Add();
  filter.Add(1, 1, 2, 4);
  EXPECT_EQ(filter.FilterColumns().Count(), 0);
  int32_t filterNames = 0;
  for (int32_t i = 0; i < book.Names().Count(); ++i) {
    const TXc12DefinedName* n = book.Names().Items(i);
    filterNames += !n->Deleted() && n->BuiltIn() == bnFilterDatabase;
  }
  EXPECT_EQ(filterNames, 1);
  EXPECT_EQ(U8(name->TXc12DefinedName::Content()), "Data!$B$2:$C$5");

  filter.Clear();
  EXPECT_FALSE(filter.Assigned());
  EXPECT_FALSE(filter.IsFiltered());
  EXPECT_EQ(book.Names().FindBuiltIn(bnFilterDatabase, 1), nullptr);
  filter.Move(0, 0, 9, 9, 1, 1);  // does nothing
  EXPECT_FALSE(filter.IsFiltered());
}

TEST(SheetAutofilter, BoundsOutsideTheSheetRaiseAndChangeNothing) {
  TXLSSpreadsheet book;
  TXLSAutofilter& filter = book[0]->Autofilter();
  filter.Add(0, 0, 1, 1);
  struct TCase {
    int32_t C1, R1, C2, R2;
  };
  for (const TCase& c : {TCase{-1, 0, 1, 1}, TCase{0, -1, 1, 1}, TCase{0, 0, XLS_MAXCOL + 1, 1},
                         TCase{0, 0, 1, XLS_MAXROW + 1}}) {
    EXPECT_THROW(filter.Add(c.C1, c.R1, c.C2, c.R2), EXLSException);
    EXPECT_EQ(U8(CellAreaToA1Text(filter.Ref())), "A1:B2");
    EXPECT_TRUE(filter.Assigned());
  }
  // Reversed bounds are kept as given.
  filter.Add(3, 19, 0, 0);
  EXPECT_EQ(filter.Col1(), 3);
  EXPECT_EQ(filter.Row2(), 0);
  EXPECT_EQ(U8(book.Names().FindBuiltIn(bnFilterDatabase, 0)->TXc12DefinedName::Content()), "Sheet1!$D$20:$A$1");
}

// ---- Autofilter column criteria -------------------------------------------------------------

TEST(SheetAutofilterColumn, AddSetsTheCustomFiltersWithTheWorkbookDecimalSeparator) {
  TFormatSettings comma = TFormatSettings::Invariant();
  comma.DecimalSeparator = u',';
  TXLSSpreadsheet book(comma);
  TXLSAutofilterColumn& column = AddFilterColumn(*book[0], 0);
  column.CustomFilters().SetAnd_(true);
  column.Add(2.5, x12foGreaterThan);
  EXPECT_EQ(U8(column.CustomFilters().Filter1().Val()), "2,5");
  EXPECT_EQ(column.CustomFilters().Filter1().Operator(), x12foGreaterThan);
  EXPECT_TRUE(column.CustomFilters().Filter2().Val().empty());
  column.Add(0.1 + 0.2, 1e20, x12foGreaterThanOrEqual, x12foLessThan);  // 15 digits, general form
  EXPECT_EQ(U8(column.CustomFilters().Filter1().Val()), "0,3");
  EXPECT_EQ(U8(column.CustomFilters().Filter2().Val()), "1E+20");
  EXPECT_EQ(column.CustomFilters().Filter2().Operator(), x12foLessThan);
  column.Add(std::u16string(u"x"), x12foNotEqual);
  EXPECT_EQ(U8(column.CustomFilters().Filter1().Val()), "x");
  EXPECT_EQ(U8(column.CustomFilters().Filter2().Val()), "1E+20");  // the one-value Add leaves Filter2
  column.Add(u"a", u"m", x12foGreaterThan, x12foLessThanOrEqual);
  EXPECT_EQ(U8(column.CustomFilters().Filter2().Val()), "m");
  EXPECT_TRUE(column.CustomFilters().And_());  // never changed by Add
  // A number criterion written so is read back by the filter test in the
  // same settings.
  column.Add(2.5, x12foEqual);
  EXPECT_TRUE(column.Apply(2.5));
  EXPECT_FALSE(column.Apply(2.5, u'.'));  // "2,5" is no number with a point
  // Without a workbook: the invariant settings.
  TXLSAutofilterColumn plain;
  plain.Add(2.5, x12foEqual);
  EXPECT_EQ(U8(plain.CustomFilters().Filter1().Val()), "2.5");
}

TEST(SheetAutofilterColumn, ApplyEdgeCases) {
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  EXPECT_FALSE(AddFilterColumn(ws, 0).Apply(std::u16string(u"x")));  // no criteria at all
  EXPECT_FALSE(AddFilterColumn(ws, 0).Apply(1.0));
  EXPECT_FALSE(AddFilterColumn(ws, 0).Apply(true));

  // Numbers against > 10 and <= 20, joined by and / or.
  TXLSAutofilterColumn& range = AddFilterColumn(ws, 1);
  range.Add(u"10", u"20", x12foGreaterThan, x12foLessThanOrEqual);
  struct TNumberCase {
    double Value;
    bool And, Or;
  };
  for (const TNumberCase& c : {TNumberCase{15, true, true}, TNumberCase{20, true, true}, TNumberCase{25, false, true},
                               TNumberCase{5, false, true}, TNumberCase{10, false, true}}) {
    SCOPED_TRACE(c.Value);
    range.CustomFilters().SetAnd_(true);
    EXPECT_EQ(range.Apply(c.Value), c.And);
    range.CustomFilters().SetAnd_(false);
    EXPECT_EQ(range.Apply(c.Value), c.Or);
  }

  // Texts against <= m, ordinal and case-sensitive.
  TXLSAutofilterColumn& text = AddFilterColumn(ws, 2);
  text.Add(std::u16string(u"m"), x12foLessThanOrEqual);
  struct TTextCase {
    const char16_t* Value;
    bool Passes;
  };
  for (const TTextCase& c : {TTextCase{u"a", true}, TTextCase{u"m", true}, TTextCase{u"z", false},
                             TTextCase{u"M", true}, TTextCase{u"ma", false}}) {
    SCOPED_TRACE(U8(c.Value));
    EXPECT_EQ(text.Apply(std::u16string(c.Value)), c.Passes);
  }
}

// ---- Read back by openpyxl, xlrd and LibreOffice ----------------------------------------------

// Merged cells, a list validation, a whole-number validation with both
// messages and an autofilter with custom criteria, all through the API.
void SheetObjectsBook(TXLSSpreadsheet& ABook) {
  TXLSWorksheet& ws = *ABook[0];
  ws.SetName(u"Data's");
  ws.SetAsString(0, 0, u"name");
  ws.SetAsString(1, 0, u"amount");
  for (int32_t r = 1; r < 20; ++r) {
    ws.SetAsString(0, r, r % 2 ? u"a" : u"b");
    ws.SetAsFloat(1, r, r * 2);
  }
  ws.MergedCells().Add(MakeCellArea(5, 0, 6, 1));  // F1:G2
  ws.MergeCells(5, 4, 7, 4);                       // F5:H5

  TXLSDataValidation& list = *ws.Validations().Add();
  list.SetType_(x12dvtList);
  list.SetAllowBlank(true);
  list.SetFormula1(u"\"a,b,c\"");
  list.Sqref().Add(MakeCellArea(2, 1, 2, 3));  // C2:C4

  TXLSDataValidation& whole = *ws.Validations().Add();
  whole.SetType_(x12dvtWhole);
  whole.SetOperator_(x12dvoBetween);
  whole.SetFormula1(u"1");
  whole.SetFormula2(u"100");
  whole.SetShowInputMessage(true);
  whole.SetPromptTitle(u"Quantity");
  whole.SetPrompt(u"From 1 to 100");
  whole.SetShowErrorMessage(true);
  whole.SetErrorStyle(x12dvesWarning);
  whole.SetErrorTitle(u"Out of range");
  whole.SetError(u"Only 1 to 100");
  whole.Sqref().SetDelimitedText(u"D2:D10 E2");

  TXLSAutofilter& filter = ws.Autofilter();
  filter.Add(0, 0, 1, 19);
  auto& amounts = dynamic_cast<TXLSAutofilterColumn&>(*filter.FilterColumns().Add());
  amounts.SetColId(1);
  amounts.Add(10, 20, x12foGreaterThanOrEqual, x12foLessThan);
  amounts.CustomFilters().SetAnd_(true);
}

TEST(SheetObjects, ReadBackByOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path out = MakeTempDir("sheet_objects_openpyxl") / "objects.xlsx";
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  SheetObjectsBook(book);
  book.SaveToFile(PathToText(out), xvExcel2007);
  EXPECT_TRUE(TakeRecorded(book).empty());
  const std::set<std::string> want = {
      "merged F1:G2",
      "merged F5:H5",
      "validation-list-length C2:C4 5",
      // openpyxl takes both messages as shown when the file leaves them
      // out (off, by the format); the operator between is left out too.
      "validation list C2:C4 op=None allow_blank=True dropdown=shown f1='\"a,b,c\"' f2=None prompt=True "
      "None/None error=True None None/None",
      "validation whole D2:D10 E2 op=None allow_blank=False dropdown=shown f1='1' f2='100' prompt=True "
      "'Quantity'/'From 1 to 100' error=True warning 'Out of range'/'Only 1 to 100'",
      "autofilter A1:B20",
      "filter-column 1 and=True greaterThanOrEqual:'10' lessThan:'20'",
      "name _xlnm._FilterDatabase sheet=0 hidden=True 'Data''s'!$A$1:$B$20",
  };
  EXPECT_EQ(SheetObjectFacts(out), want);
}

TEST(SheetObjects, MergedCellsOfAnXlsReadByXlrd) {
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path out = MakeTempDir("sheet_objects_xlrd") / "objects.xls";
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  SheetObjectsBook(book);
  book.SaveToFile(PathToText(out), xvExcel97);
  EXPECT_EQ(SheetObjectFacts(out), (std::set<std::string>{"merged F1:G2", "merged F5:H5"}));
}

TEST(SheetObjects, AutofilterOfAnXlsThroughLibreOffice) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("sheet_objects_lo");
  const std::filesystem::path out = dir / "objects.xls";
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  SheetObjectsBook(book);
  book.SaveToFile(PathToText(out), xvExcel97);
  const std::filesystem::path converted = dir / "xlsx";
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({out.string()}, "xlsx", converted));
  const std::set<std::string> facts = SheetObjectFacts(converted / "objects.xlsx");
  EXPECT_TRUE(facts.count("merged F1:G2"));
  EXPECT_TRUE(facts.count("merged F5:H5"));
  // The filter's area. Its conditions on numbers are checked through
  // Gnumeric: this LibreOffice reads number conditions of an .xls filter
  // only when they are written as text, as it writes them itself.
  EXPECT_TRUE(facts.count("autofilter A1:B20")) << ::testing::PrintToString(facts);
  XLS_REQUIRE_GNUMERIC();
  XLS_ASSERT_CONVERTED(ConvertWithGnumeric(out, "Gnumeric_Excel:xlsx2", dir / "gnumeric.xlsx"));
  const std::set<std::string> gnumeric = SheetObjectFacts(dir / "gnumeric.xlsx");
  EXPECT_TRUE(gnumeric.count("filter-column 1 and=True greaterThanOrEqual:'10' lessThan:'20'"))
      << ::testing::PrintToString(gnumeric);
}

// Criteria an .xls filter holds go to its records; others are left out
// with a warning, and the filter's area still reaches the readers.
TEST(SheetObjects, AutofilterCriteriaOfAnXls) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  XLS_REQUIRE_GNUMERIC();
  const std::filesystem::path dir = MakeTempDir("sheet_objects_lo_criteria");
  const std::filesystem::path out = dir / "criteria.xls";
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  book.Errors().SetSaveToList(true);
  TXLSWorksheet& ws = *book[0];
  for (int32_t r = 1; r < 10; ++r) {
    ws.SetAsString(0, r, r % 2 ? u"A" : u"b");
    ws.SetAsFloat(1, r, r);
    ws.SetAsFloat(2, r, r * 2);
  }
  ws.Autofilter().Add(0, 0, 2, 9);
  AddFilterColumn(ws, 0).Filters().Filter().Add(u"A");
  AddFilterColumn(ws, 1).Add(u"5", x12foGreaterThan);
  TXLSAutofilterColumn& many = AddFilterColumn(ws, 2);
  for (const char16_t* v : {u"2", u"4", u"6"}) many.Filters().Filter().Add(v);
  book.SaveToFile(PathToText(out), xvExcel97);
  const std::string warnings = U8(book.Errors().ErrorList()->Text());
  EXPECT_NE(warnings.find("autofilter criteria"), std::string::npos) << warnings;
  // LibreOffice: the area and the text value.
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({out.string()}, "xlsx", dir / "lo"));
  const std::set<std::string> lo = SheetObjectFacts(dir / "lo" / "criteria.xlsx");
  EXPECT_TRUE(lo.count("autofilter A1:C10")) << ::testing::PrintToString(lo);
  EXPECT_TRUE(lo.count("filter-column 0 values='A'")) << ::testing::PrintToString(lo);
  // Gnumeric: the number condition, and nothing on the column left out.
  XLS_ASSERT_CONVERTED(ConvertWithGnumeric(out, "Gnumeric_Excel:xlsx2", dir / "gnumeric.xlsx"));
  const std::set<std::string> gnumeric = SheetObjectFacts(dir / "gnumeric.xlsx");
  EXPECT_TRUE(gnumeric.count("autofilter A1:C10")) << ::testing::PrintToString(gnumeric);
  EXPECT_TRUE(gnumeric.count("filter-column 1 and=False greaterThan:'5'")) << ::testing::PrintToString(gnumeric);
  for (const std::string& f : gnumeric) EXPECT_NE(f.rfind("filter-column 2", 0), 0u) << f;

  // The filter cleared through the workbook leaves the .xls with its boxes.
  ws.Autofilter().Clear();
  book.SaveToFile(PathToText(dir / "cleared.xls"), xvExcel97);
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(dir / "cleared.xls"));
  ASSERT_NE(back.BIFF(), nullptr);
  TSheet& sheet = back.BIFF()->Sheets().GetSheet(0);
  EXPECT_EQ(sheet.Autofilters().Count(), 0);
  EXPECT_EQ(sheet.ControlObjects().ComboBoxes().Count(), 0);
}

// ---- Bad input ------------------------------------------------------------------------------

TEST(SheetObjectsBadInput, SixtyFiveThousandMergedAreas) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  const std::filesystem::path dir = MakeTempDir("sheet_objects_many_merges");
  for (const bool biff : {false, true}) {
    SCOPED_TRACE(biff ? "xls" : "xlsx");
    TXLSSpreadsheet book;
    if (biff) book.SetVersion(xvExcel97);
    TXLSMergedCells& merged = book[0]->MergedCells();
    // 65,536 areas of two cells: 256 columns of pairs over 512 rows.
    for (int32_t i = 0; i < 65536; ++i) merged.Add(MakeCellArea(i % 128 * 2, i / 128, i % 128 * 2 + 1, i / 128));
    ASSERT_EQ(merged.Count(), 65536);
    const std::filesystem::path out = dir / (biff ? "many.xls" : "many.xlsx");
    book.SaveToFile(PathToText(out), biff ? xvExcel97 : xvExcel2007);
    EXPECT_EQ(SheetObjectFacts(out, true), (std::set<std::string>{"merged-count 65536"}));
    TXLSSpreadsheet back;
    back.LoadFromFile(PathToText(out));
    EXPECT_EQ(back[0]->MergedCells().Count(), 65536);
  }
}

TEST(SheetObjectsBadInput, ExplicitListLongerThanTheFormatsAllow) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  // 100,000 characters of items "i00001".."i14286" and so on.
  std::u16string items;
  for (int32_t i = 0; items.size() < 100000; ++i) {
    if (!items.empty()) items += u',';
    items += u"item" + U16(std::to_string(i));
  }
  items.resize(100000);
  TXLSSpreadsheet book;
  book.Errors().SetSaveToList(true);
  TXLSDataValidation& dv = *book[0]->Validations().Add();
  dv.SetType_(x12dvtList);
  dv.SetFormula1(u"\"" + items + u"\"");
  dv.Sqref().Add(MakeCellArea(1, 1, 1, 1));
  // A range as the source is no explicit list: it is written as it is.
  TXLSDataValidation& range = *book[0]->Validations().Add();
  range.SetType_(x12dvtList);
  range.SetFormula1(u"$A$1:$A$500");
  range.Sqref().Add(MakeCellArea(2, 1, 2, 1));
  const std::filesystem::path out = MakeTempDir("sheet_objects_long_list") / "long.xlsx";
  book.SaveToFile(PathToText(out), xvExcel2007);
  const std::vector<std::string> reports = TakeRecorded(book);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("W2011"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("B2"), std::string::npos) << reports[0];
  // The items that fit, cut after a whole item.
  const std::set<std::string> facts = SheetObjectFacts(out);
  std::string length;
  for (const std::string& f : facts)
    if (f.rfind("validation-list-length B2 ", 0) == 0) length = f.substr(26);
  ASSERT_FALSE(length.empty());
  EXPECT_LE(std::stoi(length), 255);
  EXPECT_GE(std::stoi(length), 250);
  TXLSSpreadsheet back;
  back.LoadFromFile(PathToText(out));
  ASSERT_EQ(back[0]->Validations().Count(), 2);
  const std::u16string written = back[0]->Validations().Items(0)->Formula1();
  EXPECT_EQ(written, u"\"" + items.substr(0, written.size() - 2) + u"\"");
  EXPECT_EQ(items[written.size() - 2], u',');
  EXPECT_EQ(U8(back[0]->Validations().Items(1)->Formula1()), "$A$1:$A$500");
  // The model keeps the whole list; only the file is bounded.
  EXPECT_EQ(dv.Formula1().size(), 100002u);
}

}  // namespace
}  // namespace xls::test
