/*
 * These tests cover the workbook manager, from its two-stage construction to clearing,
 * destruction, look-ups, document dates and direct cell reading and writing. The constructor takes
 * just the settings, and CreateMembers then builds the workbook data, which the fixture does
 * before each of its tests. Stub classes replace the sheet cells and pivot tables, and a shared
 * counter of living ranges shows who frees what. In the direct modes one event cell, reused for
 * each cell, carries values between the manager and a handler, so it has to be cleared between
 * cells.
 */
#include "workbook/model/Xc12Manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "StubClassFactory.h"
#include "StubSheetCells.h"
#include "platform/Unicode.h"
#include "workbook/model/Xc12FileData.h"

namespace xls {
namespace {

using test::TStubClassFactory;
using test::TStubPivotTables;
using test::TStubSheet;
using test::TStubSheetCells;

// Goes through the same parser that the date tests check, so an invalid date fails the calling
// test and names the text. The parser itself is tied to a fixed number in DatesInTheirOneForm.
TDateTime MakeDate(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  TDateTime v = 0;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, hh, mm, ss);
  EXPECT_TRUE(TryXmlUTCStrToDateTime(U16(text), v)) << text;
  return v;
}

// Factory and Errors stand before Manager because it is built with their addresses. They are then
// also destroyed after it, so the manager can still use them while it is being torn down.
class ManagerFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // Each range made through the factory gets cells on the one shared Sheet, whose Alive member
    // then tells how many of them still exist.
    Factory.OnCreateVirtualCells = [this] { return std::make_unique<TStubSheetCells>(Sheet); };
    Manager.CreateMembers();
  }
  TStubClassFactory Factory;
  TXLSErrorManager Errors;
  TXc12Manager Manager{&Factory, &Errors};
  std::shared_ptr<TStubSheet> Sheet = std::make_shared<TStubSheet>();
};

// ---- Construction and settings -------------------------------------------------------------------

TEST(Xc12Manager, CreateTakesSeparatorsAndPaperFromTheSettings) {
  TStubClassFactory factory;
  TXLSErrorManager errors;
  // The column separator is a comma unless the decimal separator is one, in which case it is a
  // backslash. The row separator is the list separator, except that a comma turns into a
  // semicolon. So ',' with ';' gives '\' and ';', and '.' with '|' gives ',' and '|'. Paper number
  // 7 has no size of its own here and falls back to A4, while 0 means none.
  struct TCase {
    char16_t Decimal, List;
    int32_t Paper;
    char16_t Col, Row;
    TXc12PaperSize Size;
  };
  // A comma list separator would make array rows look like columns: the
  // rows take the semicolon then.
  const TCase cases[] = {
      {u'.', u',', 1, u',', u';', psLetter}, {u',', u';', 5, u'\\', u';', psLegal},
      {u',', u';', 8, u'\\', u';', psA3},    {u'.', u';', 9, u',', u';', psA4},
      {u'.', u'|', 7, u',', u'|', psA4},     {u'.', u',', 0, u',', u';', psNone},
  };
  for (const TCase& c : cases) {
    TFormatSettings fs;
    fs.DecimalSeparator = c.Decimal;
    fs.ListSeparator = c.List;
    fs.PaperSize = c.Paper;
    // CreateMembers is not called on purpose: the separators, the paper size and the series text
    // must be ready from construction alone.
    TXc12Manager m(&factory, &errors, fs);
    EXPECT_EQ(m.ColSeparator(), c.Col);
    EXPECT_EQ(m.RowSeparator(), c.Row);
    EXPECT_EQ(m.DefaultPaperSz(), c.Size) << c.Paper;
    EXPECT_EQ(m.StrSERIES(), u"Series");
  }
  // A French locale: "\" between columns, ";" between rows, A4.
  TXc12Manager fr(&factory, &errors, TFormatSettings::French());
  EXPECT_EQ(fr.ColSeparator(), u'\\');
  EXPECT_EQ(fr.RowSeparator(), u';');
  EXPECT_EQ(fr.DefaultPaperSz(), psA4);
  // The shell asks the factory for nothing; the members come later.
  EXPECT_TRUE(factory.Requests.empty());
  // The default target is columns 0 to 255 and rows 0 to 65535, the full size of an Excel 97
  // sheet.
  EXPECT_EQ(fr.EventCell().TargetArea(), MakeCellArea(0, 0, 255, 65535));
  // Clear needs the members that CreateMembers builds, and throws when they are not there yet.
  EXPECT_THROW(fr.Clear(), EXLSException);
}

TEST_F(ManagerFixture, CreateMembersMakesAnEmptyWorkbook) {
  // Only the workbook data asks the factory: its names and pivot caches.
  ASSERT_EQ(Factory.Requests.size(), 2u);
  EXPECT_EQ(Factory.Requests[0].Kind, xcftNames);
  EXPECT_EQ(Factory.Requests[1].Kind, xcftPivotCaches);
  EXPECT_EQ(Manager.Worksheets().Count(), 0);
  EXPECT_EQ(Manager.XLinks().Count(), 0);
  EXPECT_EQ(Manager.GrManager().Images().Count(), 0);
  EXPECT_EQ(Manager.Workbook().BookViews().Count(), 1);
  EXPECT_EQ(Manager.SST().TotalCount(), 0);
  // An empty workbook still has one view and some cell formats, so neither list starts at zero.
  EXPECT_GT(Manager.StyleSheet().XFs().Count(), 0);
  // The addresses are compared because the manager and the style sheet must share one palette.
  // With two copies, a colour changed in one would not show in the other.
  EXPECT_EQ(&Manager.StyleSheet().Palette(), &Manager.Palette());
  EXPECT_EQ(Manager.GrManager().Errors(), &Errors);
  // The document properties read the package data's template.
  EXPECT_EQ(Manager.DocProps().DateCreated(), MakeDate(2000, 1, 1, 12));
  EXPECT_EQ(Manager.DocProps().Creator(), u"");
  EXPECT_TRUE(Manager.DocProps().AutoUpdate());
  Manager.SetUseAlternateZip(true);
  EXPECT_TRUE(Manager.FileData().UseAlternateZip());
  // A second call changes nothing.
  TXc12DataWorkbook* wb = &Manager.Workbook();
  Manager.CreateMembers();
  // The same address as before proves that the second call kept the existing workbook object, so
  // references taken earlier stay valid.
  EXPECT_EQ(&Manager.Workbook(), wb);
}

TEST_F(ManagerFixture, VersionFilenameAndProgress) {
  // Excel 97 comes first, so that the next change has to clear the flag in the shared strings and
  // not just leave it at its default. The encrypted version counts as a newer format too.
  Manager.SetVersion(xvExcel97);
  EXPECT_TRUE(Manager.SST().IsExcel97());
  Manager.SetVersion(xvExcel2007);
  EXPECT_FALSE(Manager.SST().IsExcel97());
  Manager.SetVersion(xvOffice2007Encrypted);
  EXPECT_FALSE(Manager.SST().IsExcel97());
  EXPECT_EQ(Manager.Version(), xvOffice2007Encrypted);

  // The brackets go round what follows the last separator, be it a backslash or a slash. A bare
  // name is bracketed whole, and an empty name stays empty instead of becoming "[]".
  struct TCase {
    std::u16string Name, AsXLS;
  };
  for (const TCase& c : {TCase{u"C:\\data\\book.xls", u"C:\\data\\[book.xls]"}, TCase{u"", u""},
                         TCase{u"/home/u/ventes.xlsx", u"/home/u/[ventes.xlsx]"}, TCase{u"book.xls", u"[book.xls]"}}) {
    Manager.SetFilename(c.Name);
    EXPECT_EQ(Manager.FilenameAsXLS(), c.AsXLS);
  }

  std::vector<std::tuple<TXLSProgressType, TXLSProgressState, double>> calls;
  Manager.BeginProgress(xptReadFile, 4);  // no event yet: nothing happens
  Manager.SetOnProgress([&](TXLSProgressType t, TXLSProgressState s, double v) { calls.emplace_back(t, s, v); });
  // The value reported is work done divided by the count: 1 of 4 gives 0.25. The end reports 1.0
  // whatever was reached before.
  Manager.BeginProgress(xptWriteFile, 4);
  Manager.WorkProgress(1);
  Manager.EndProgress();
  // With a count of 0 that division has no meaning, so the work report is left out while the begin
  // and end reports still come.
  Manager.BeginProgress(xptExport, 0);
  Manager.WorkProgress(3);  // a count of 0 reports no work
  Manager.EndProgress();
  const std::vector<std::tuple<TXLSProgressType, TXLSProgressState, double>> want{
      {xptWriteFile, xpsBegin, 0}, {xptWriteFile, xpsWork, 0.25}, {xptWriteFile, xpsEnd, 1.0},
      {xptExport, xpsBegin, 0},    {xptExport, xpsEnd, 1.0}};
  EXPECT_EQ(calls, want);
}

TEST_F(ManagerFixture, ReadBracketsAndAfterReadEvent) {
  void* sender = nullptr;
  Manager.SetOnXSSAfterRead([&](void* ASender) { sender = ASender; });
  // The manager counts as updating from here until AfterRead, which ends that state and passes the
  // manager itself to the event as sender.
  Manager.BeforeRead();
  EXPECT_TRUE(Manager.IsUpdating());
  // Appends a string the way a loader does. It can be looked up by its text once AfterRead has
  // run, as the last check of this test needs.
  Manager.SST().FileAddString(u"read");
  Manager.AfterRead();
  EXPECT_FALSE(Manager.IsUpdating());
  EXPECT_EQ(sender, &Manager);
  // The shared strings are hashed after reading: adding the text again
  // finds it.
  EXPECT_EQ(Manager.SST().AddString(u"read"), 0);
}

// ---- Clear and destruction ------------------------------------------------------------------------

TEST_F(ManagerFixture, ClearEmptiesEveryMemberAndFreesTheRanges) {
  TXc12DataWorksheet* sheet = Manager.Worksheets().Add(-1);
  sheet->SetName(u"Feuil1");
  // A string with font runs: the shared strings point at style-sheet fonts.
  TXc12Font* font = Manager.StyleSheet().Fonts().Add();
  font->SetName(u"Arial");
  TXc12DynFontRunArray runs{{0, font}};
  // Builds a chain of dependencies: the cell uses the string, and the string's runs point at a
  // font of the style sheet. Clear has to take these apart without reaching a font that is already
  // gone.
  const int32_t sst = Manager.SST().AddFormattedString(u"Bold start", runs);
  sheet->Cells().StoreString(0, 0, 0, sst);
  Manager.Workbook().DefinedNames().Add(u"Total", -1);
  Manager.XLinks().AddXBook(u"other.xlsx", {u"S"});
  // The length 24 is given because the literal contains zero bytes. It covers the 8-byte
  // signature, the chunk's length and name, and the width and height.
  TMemoryStream png(std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x01\0\0\0\x01", 24));
  Manager.GrManager().Images().Add(png, x12itPNG);
  Manager.DocProps().SetCreator(u"Someone");
  Manager.FileData().AddSaveSheet(u"rId1");
  // The manager keeps ownership of a range made this way: the pointer is for use, and Clear frees
  // the object, as the fall of Alive from 1 to 0 shows below.
  TXLSRelCells* range = Manager.GrManager().CreateRelativeCells(u"Feuil1!A1:B2");
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->RawRef(), u"Feuil1!A1:B2");
  EXPECT_EQ(Manager.Ranges().Listed().Count(), 1);
  EXPECT_EQ(Sheet->Alive, 1);
  // The address just has to be non-null, since the test looks no further than whether Clear resets
  // the pointer.
  Manager.SetExtNames97(reinterpret_cast<TExternalNames*>(&Manager));
  // Building the workbook may already have cleared the caches, so the check below compares with
  // this count instead of with zero.
  const int cacheClears = Factory.PivotCacheClears;

  Manager.Clear();
  EXPECT_EQ(Manager.Worksheets().Count(), 0);
  EXPECT_EQ(Manager.SST().TotalCount(), 0);
  EXPECT_EQ(Manager.Workbook().DefinedNames().Count(), 0);
  EXPECT_EQ(Factory.PivotCacheClears, cacheClears + 1);
  EXPECT_EQ(Manager.XLinks().Count(), 0);
  EXPECT_EQ(Manager.GrManager().Images().Count(), 0);
  EXPECT_EQ(Manager.DocProps().Creator(), u"");
  // The document properties go back to the template of a new workbook, so the creation date is the
  // template's and not 0.
  EXPECT_EQ(Manager.DocProps().DateCreated(), MakeDate(2000, 1, 1, 12));
  EXPECT_EQ(Manager.FileData().SavedSheetCount(), 0);
  EXPECT_EQ(Manager.Ranges().Listed().Count(), 0);
  EXPECT_EQ(Sheet->Alive, 0);
  EXPECT_EQ(Manager.ExtNames97(), nullptr);
  // The model works again after Clear.
  Manager.Worksheets().Add(-1)->Cells().StoreString(1, 1, 0, Manager.SST().AddString(u"again"));
  // The index is 0 again, so Clear also restarts the numbering of the shared strings. Indexes kept
  // from before it no longer mean anything.
  EXPECT_EQ(Manager.SST().ItemText(0), u"again");
}

TEST(Xc12Manager, DestroyFreesEverythingInOrder) {
  // Run under AddressSanitizer: the shared strings hold fonts of the style
  // sheet and the sheets hold uses of both; every piece must go in an
  // order that never touches a freed one.
  TStubClassFactory factory;
  // Declared outside the inner block so that it outlives the manager and Alive can still be read
  // after the destructor has run.
  auto sheet = std::make_shared<TStubSheet>();
  factory.OnCreateVirtualCells = [&] { return std::make_unique<TStubSheetCells>(sheet); };
  TXLSErrorManager errors;
  {
    TXc12Manager m(&factory, &errors);
    m.CreateMembers();
    TXc12DataWorksheet* ws = m.Worksheets().Add(-1);
    TXc12Font* font = m.StyleSheet().Fonts().Add();
    TXc12DynFontRunArray runs{{1, font}};
    // The run starts at character 1 and points at the font above, which makes the shared strings
    // depend on the style sheet while the manager is destroyed.
    ws->Cells().StoreString(2, 3, 0, m.SST().AddFormattedString(u"runs", runs));
    ws->Cells().StoreFloat(0, 0, 0, 1.5);
    m.GrManager().CreateRelativeCells(u"A1");
    // Two ranges are listed at this point. Deleting this one takes it off the list, so the
    // manager's destructor finds the other alone and does not free this one twice.
    TXLSRelCells* held = m.GrManager().CreateRelativeCells(u"B2");
    // A range freed by its holder leaves the manager's list.
    delete held;
    EXPECT_EQ(m.Ranges().Listed().Count(), 1);
    EXPECT_EQ(sheet->Alive, 1);
  }
  // The block's end destroyed the manager, and with it the range it still owned.
  EXPECT_EQ(sheet->Alive, 0);
  // A manager whose members were never made goes quietly too.
  TXc12Manager shell(&factory, &errors);
}

TEST_F(ManagerFixture, ReferenceRangesBelongToTheirHolders) {
  // The result is a unique_ptr: the caller owns this range, in contrast to one made by
  // CreateRelativeCells, which the manager frees.
  std::unique_ptr<TXLSRelCells> held = Manager.Ranges().CreateReferenceCells(u"Feuil1!A1:B2");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->RawRef(), u"Feuil1!A1:B2");
  // Listed, so that the end of a load finds it; gone from the list with
  // its holder.
  EXPECT_EQ(Manager.Ranges().Listed().IndexOf(held.get()), 0);
  held.reset();
  EXPECT_EQ(Manager.Ranges().Listed().Count(), 0);
  // The manager's clearing lets go of the range without freeing it.
  held = Manager.Ranges().CreateReferenceCells(u"B2");
  // Now one range of each kind is alive, the held one and one owned by the manager, which makes
  // the count 2.
  Manager.GrManager().CreateRelativeCells(u"C3");
  EXPECT_EQ(Sheet->Alive, 2);
  Manager.Clear();
  EXPECT_EQ(Manager.Ranges().Listed().Count(), 0);
  // Clear freed its own range and merely took the held one off the list.
  EXPECT_EQ(Sheet->Alive, 1);
  // The holder destroys its range after the list has let go of it, so this must also work for a
  // range that is no longer listed.
  held.reset();
  EXPECT_EQ(Sheet->Alive, 0);
}

TEST_F(ManagerFixture, RangesNeedAFactoryThatMakesThem) {
  // With no callback the stub has no cells to give. The failed creation must throw and leave
  // nothing behind in the list.
  Factory.OnCreateVirtualCells = nullptr;
  EXPECT_THROW(Manager.GrManager().CreateRelativeCells(u"A1"), EXLSClassFactoryError);
  EXPECT_EQ(Manager.Ranges().Listed().Count(), 0);
}

// ---- Look-ups -------------------------------------------------------------------------------------

TEST_F(ManagerFixture, FindTableAnswersThePositionInItsSheet) {
  TXc12DataWorksheet* s0 = Manager.Worksheets().Add(-1);
  TXc12DataWorksheet* s1 = Manager.Worksheets().Add(-1);
  s0->Tables().Add()->SetName(u"Ventes");
  s1->Tables().Add()->SetName(u"Titres");
  s1->Tables().Add()->SetName(u"Supports");
  // Both out parameters start with values that a successful search would not give, so the miss
  // further down can show that they are left untouched.
  TXc12Tables* tables = nullptr;
  int32_t sheetIndex = -7;
  // The result counts within the sheet that has the table: "Supports" is the third table of the
  // workbook but has position 1 on its sheet. The sheet itself comes back through the other two
  // parameters, and the name matches in any case.
  EXPECT_EQ(Manager.FindTable(u"SUPPORTS", tables, sheetIndex), 1);
  EXPECT_EQ(tables, &s1->Tables());
  EXPECT_EQ(sheetIndex, 1);
  EXPECT_EQ(Manager.FindTable(u"ventes", tables, sheetIndex), 0);
  EXPECT_EQ(sheetIndex, 0);
  tables = nullptr;
  sheetIndex = -7;
  // A miss answers -1 and writes to neither out parameter, so a caller must look at the result
  // before using them.
  EXPECT_EQ(Manager.FindTable(u"Missing", tables, sheetIndex), -1);
  EXPECT_EQ(tables, nullptr);
  EXPECT_EQ(sheetIndex, -7);
}

TEST_F(ManagerFixture, FindPivotTableWalksTheSheets) {
  Manager.Worksheets().Add(-1);
  Manager.Worksheets().Add(-1);
  // Plain integers lend their addresses as identities. The pointers made from them are compared
  // and must not be read through, as no such objects exist behind them.
  int cacheA = 0, cacheB = 0, tableA = 0, tableB = 0, tableC = 0;
  auto* cA = reinterpret_cast<const TCT_pivotCacheDefinition*>(&cacheA);
  auto* cB = reinterpret_cast<const TCT_pivotCacheDefinition*>(&cacheB);
  // The cast to the stub gives access to its Tables list. As a cast to a reference it throws if
  // the factory has made some other class.
  auto& p0 = dynamic_cast<TStubPivotTables&>(Manager.Worksheets().Items(0)->PivotTables());
  auto& p1 = dynamic_cast<TStubPivotTables&>(Manager.Worksheets().Items(1)->PivotTables());
  p0.Tables.push_back({reinterpret_cast<TCT_pivotTableDefinition*>(&tableA), cA});
  p1.Tables.push_back({reinterpret_cast<TCT_pivotTableDefinition*>(&tableB), cB});
  p1.Tables.push_back({reinterpret_cast<TCT_pivotTableDefinition*>(&tableC), cA});
  // Cache A is used by a table on each of the two sheets. The search goes in sheet order and stops
  // at the first, so tableA is found and tableC is not.
  EXPECT_EQ(Manager.FindPivotTable(cA), reinterpret_cast<TCT_pivotTableDefinition*>(&tableA));
  EXPECT_EQ(Manager.FindPivotTable(cB), reinterpret_cast<TCT_pivotTableDefinition*>(&tableB));
  EXPECT_EQ(Manager.FindPivotTable(nullptr), nullptr);
}

// ---- Document properties --------------------------------------------------------------------------

TEST(Xc12DocProps, DatesInTheirOneForm) {
  struct TCase {
    std::u16string Text;
    bool Ok;
  };
  // A fraction of a second is optional but needs digits after the point. The closing "Z" is
  // required, so a missing zone, an offset or a trailing space is refused, and so are fields with
  // too few digits. The calendar is checked as well: 29 February passes for 2016 and fails for
  // 2015, and hour 24 is out of range.
  const TCase cases[] = {
      {u"2015-03-04T10:11:12Z", true},  {u"2000-01-01T12:00:00Z", true}, {u"2015-03-04T10:11:12.345Z", true},
      {u"2015-03-04", false},           {u"2015-03-04T10:11:12", false}, {u"2015-03-04T10:11:12+01:00", false},
      {u"2015-02-29T00:00:00Z", false}, {u"2016-02-29T00:00:00Z", true}, {u"2015-13-01T00:00:00Z", false},
      {u"2015-03-04T24:00:00Z", false}, {u"", false},                    {u"15-3-4T1:2:3Z", false},
      {u"2015-03-04T10:11:12Z ", false}, {u"2015-03-04T10:11:12.Z", false},
  };
  for (const TCase& c : cases) {
    TDateTime v = -1;
    EXPECT_EQ(TryXmlUTCStrToDateTime(c.Text, v), c.Ok) << U8(c.Text);
  }
  TDateTime v = 0;
  // The value counts days from 30 December 1899, with the time as a fraction: 36526 days and half
  // a day for noon. A second is 1/86400 of a day and 1e-10 of a day is about 9 microseconds, so
  // the check just below the next second shows that writing rounds and does not cut off.
  ASSERT_TRUE(TryXmlUTCStrToDateTime(u"2000-01-01T12:00:00Z", v));
  EXPECT_DOUBLE_EQ(v, 36526.5);  // 1 January 2000, 12:00
  EXPECT_EQ(XmlUTCDateTimeToStr(v), u"2000-01-01T12:00:00Z");
  // A time a hair below the next second keeps that second.
  EXPECT_EQ(XmlUTCDateTimeToStr(36526.5 + 1.0 / 86400 - 1e-10), u"2000-01-01T12:00:01Z");
  EXPECT_EQ(XmlUTCDateTimeToStr(0), u"1899-12-30T00:00:00Z");
  // Not a number has no date, so it is written like 0 and still gives text the parser accepts.
  EXPECT_EQ(XmlUTCDateTimeToStr(std::nan("")), u"1899-12-30T00:00:00Z");
  // Text to value and back must change nothing, here at a leap day, at the last and first seconds
  // of a day, and at the end of the four-digit years.
  for (const char16_t* text : {u"1904-02-29T23:59:59Z", u"2024-12-31T00:00:01Z", u"9999-12-31T23:59:59Z"}) {
    ASSERT_TRUE(TryXmlUTCStrToDateTime(text, v));
    EXPECT_EQ(XmlUTCDateTimeToStr(v), text);
  }
}

TEST(Xc12DocProps, MissingNodesReadEmptyAndIgnoreWrites) {
  // The document has a creator and a creation date but no nodes for the last author or the
  // modification date, which separates present nodes from missing ones.
  TXpgSimpleDOM dom;
  dom.LoadFromString(u"<cp:coreProperties><dc:creator>Ann</dc:creator>"
                     u"<dcterms:created>2015-03-04</dcterms:created></cp:coreProperties>");
  TXc12DocProps props(&dom);
  EXPECT_EQ(props.Creator(), u"Ann");
  EXPECT_EQ(props.LastModifiedBy(), u"");
  EXPECT_EQ(props.DateCreated(), 0);  // a date without a time
  EXPECT_EQ(props.DateModified(), 0);
  // A setter does not create a missing node: the value is dropped, and the search further down
  // confirms that no node has appeared.
  props.SetLastModifiedBy(u"Bob");
  props.SetDateModified(40000);
  EXPECT_EQ(props.LastModifiedBy(), u"");
  EXPECT_EQ(dom.Root()->Find(u"cp:coreProperties/cp:lastModifiedBy"), nullptr);
  // The node exists here, so the same kind of call takes effect.
  props.SetCreator(u"Carl");
  EXPECT_EQ(props.Creator(), u"Carl");
  // Without a document the object behaves as if each node were missing, so reading gives empty
  // text and writing has no effect.
  TXc12DocProps none(nullptr);
  EXPECT_EQ(none.Creator(), u"");
  none.SetCreator(u"x");
}

TEST_F(ManagerFixture, BeforeWriteDatesTheDocument) {
  // The dates are stored as text in whole seconds, so one written now can read back slightly
  // earlier than the clock. Starting a second back keeps the comparison from failing by chance.
  const TDateTime before = NowUTC() - 1.0 / 86400;
  struct TCase {
    TDateTime Created;
    bool AutoUpdate;
    bool Replaced;
  };
  // With AutoUpdate on, a creation date before 2001 is taken for the template's or a missing one
  // and is replaced. The boundary is exact: 31 December 2000 at 23:59:59 is replaced, and midnight
  // on 1 January 2001 is kept. With AutoUpdate off neither date changes, however old.
  const TCase cases[] = {
      {MakeDate(2000, 1, 1, 12), true, true},   // the template of a new workbook
      {0, true, true},
      {MakeDate(1999, 6, 1), true, true},
      {MakeDate(2000, 12, 31, 23, 59, 59), true, true},
      {MakeDate(2001, 1, 1), true, false},
      {MakeDate(2015, 3, 4, 10, 11, 12), true, false},
      {MakeDate(1999, 6, 1), false, false},
  };
  for (const TCase& c : cases) {
    Manager.DocProps().SetAutoUpdate(c.AutoUpdate);
    Manager.DocProps().SetDateCreated(c.Created);
    // Set again in each round, because an earlier round may have put in the current time and a
    // missing update would then go unnoticed.
    Manager.DocProps().SetDateModified(MakeDate(2010, 5, 5));
    Manager.BeforeWrite();
    const TDateTime created = Manager.DocProps().DateCreated();
    const TDateTime modified = Manager.DocProps().DateModified();
    if (c.Replaced)
      EXPECT_GE(created, before);
    else
      EXPECT_EQ(created, c.Created);
    if (c.AutoUpdate)
      EXPECT_GE(modified, before);
    else
      EXPECT_EQ(modified, MakeDate(2010, 5, 5));
  }
  // The written form ends in "Z".
  const TXpgDOMNode* node = Manager.FileData().DocPropsCore().Root()->Find(u"cp:coreProperties/dcterms:modified");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Content().back(), u'Z');
  // A creation date read from a file stays.
  Manager.FileData().DocPropsCore().LoadFromString(
      u"<cp:coreProperties><dcterms:created>2015-03-04T10:11:12Z</dcterms:created>"
      u"<dcterms:modified>2015-03-04T10:11:12Z</dcterms:modified></cp:coreProperties>");
  // The last row of the table left this switched off, and without it the modification date would
  // keep its value from the file.
  Manager.DocProps().SetAutoUpdate(true);
  Manager.BeforeWrite();
  // The document was loaded anew after the properties object was made, so the properties must read
  // the present nodes and not ones remembered from before.
  EXPECT_EQ(Manager.DocProps().DateCreated(), MakeDate(2015, 3, 4, 10, 11, 12));
  EXPECT_GE(Manager.DocProps().DateModified(), before);
}

// ---- Direct reading and writing ---------------------------------------------------------------------

TEST(XLSEventCell, ValuesSetTheCellType) {
  TXLSEventCell cell;
  cell.SetAsFloat(1);
  EXPECT_EQ(cell.CellType(), xctFloat);
  // The type is chosen when a value is set, and depends on whether a formula is there by then. The
  // formula therefore has to be set before its value: float 1 stays a plain float, and float 2
  // becomes a formula result.
  cell.SetAsFormula(u"A1+1");
  EXPECT_EQ(cell.CellType(), xctFloat);  // the formula alone changes nothing
  cell.SetAsFloat(2);
  EXPECT_EQ(cell.CellType(), xctFloatFormula);
  cell.SetAsString(u"x");
  EXPECT_EQ(cell.CellType(), xctStringFormula);
  cell.SetAsBoolean(true);
  EXPECT_EQ(cell.CellType(), xctBooleanFormula);
  cell.SetAsError(errDiv0);
  EXPECT_EQ(cell.CellType(), xctErrorFormula);
  // The address is a mark that is compared with null after ClearValues, and nothing is read
  // through it.
  cell.SetXF(reinterpret_cast<TXc12XF*>(&cell));
  cell.ClearValues();
  EXPECT_EQ(cell.CellType(), xctNone);
  EXPECT_FALSE(cell.IsFormula());
  EXPECT_EQ(cell.AsFormula(), u"");
  EXPECT_EQ(cell.XF(), nullptr);
  cell.SetAsString(u"plain");
  EXPECT_EQ(cell.CellType(), xctString);

  // References count from 1 and the cell from 0, so C7 is column 2 and row 6. A reference that
  // cannot be read answers false and leaves the position alone.
  EXPECT_TRUE(cell.SetRef(u"C7"));
  EXPECT_EQ(cell.Col(), 2);
  EXPECT_EQ(cell.Row(), 6);
  EXPECT_FALSE(cell.SetRef(u"7C"));
  EXPECT_EQ(cell.Col(), 2);

  // The arguments are the sheet, then the first column and row, then the last column and row:
  // sheet 3, columns 2 to 4, rows 5 to 9.
  cell.SetTargetArea(3, 2, 5, 4, 9);
  cell.SetSheetName(u"S");
  cell.SetActive(true);
  // Places the cell one column before the area, 2 - 1 = 1, because a step to the next column comes
  // before the first cell is asked for.
  cell.Clear();
  EXPECT_EQ(cell.Col(), 1);  // the column before the first
  EXPECT_EQ(cell.Row(), 5);
  EXPECT_EQ(cell.PrevCol(), -1);
  EXPECT_EQ(cell.PrevRow(), -1);
  EXPECT_EQ(cell.SheetIndex(), 3);
  EXPECT_EQ(cell.SheetName(), u"S");
  EXPECT_TRUE(cell.Active());
  cell.Abort();
  EXPECT_FALSE(cell.Active());
  cell.Clear();
  EXPECT_TRUE(cell.Aborted());  // Clear keeps the flags
}

// What a reader does for every cell it meets with DirectRead set.
void ReadCell(TXc12Manager& AManager, int32_t ASheet, const std::u16string& ARef, const std::u16string* AFormula,
              double AValue) {
  TXLSEventCell& c = AManager.EventCell();
  // The one event cell still holds the previous cell's content. Without this, the formula of B2
  // would turn the plain value in C3 into a formula result.
  c.Clear();
  c.SetSheetIndex(ASheet);
  c.SetSheetName(u"Feuil" + IntToText(ASheet + 1));
  c.SetRef(ARef);
  // Must come before the value, since SetAsFloat picks the cell type by whether a formula is
  // present.
  if (AFormula) c.SetAsFormula(*AFormula);
  c.SetAsFloat(AValue);
  AManager.FireReadCellEvent();
}

TEST_F(ManagerFixture, DirectReadHandsEveryCellToTheEvent) {
  struct TSeen {
    int32_t Sheet, Col, Row;
    TXLSCellType Type;
    double Value;
    std::u16string Formula, SheetName;
    bool operator==(const TSeen&) const = default;
  };
  std::vector<TSeen> seen;
  Manager.SetDirectRead(true);
  ReadCell(Manager, 0, u"A1", nullptr, 1);  // no handler yet: nothing happens
  Manager.SetOnReadCell([&](TXLSEventCell& c) {
    // The values are copied out because the same cell object is filled again for the next cell.
    seen.push_back({c.SheetIndex(), c.Col(), c.Row(), c.CellType(), c.AsFloat(), c.AsFormula(), c.SheetName()});
  });
  const std::u16string formula = u"SUM(A1:A2)";
  ReadCell(Manager, 0, u"A1", nullptr, 1);
  ReadCell(Manager, 0, u"B2", &formula, 3);
  ReadCell(Manager, 1, u"C3", nullptr, 4);
  const std::vector<TSeen> want{{0, 0, 0, xctFloat, 1, u"", u"Feuil1"},
                                {0, 1, 1, xctFloatFormula, 3, formula, u"Feuil1"},
                                {1, 2, 2, xctFloat, 4, u"", u"Feuil2"}};
  EXPECT_EQ(seen, want);
  // Nothing went into the cell store.
  EXPECT_EQ(Manager.Worksheets().Count(), 0);
}

// The writer's walk over one sheet with DirectWrite set: asks for every row
// and cell until the event cell turns inactive; a handler that does not move
// on is error 1005.
std::vector<std::pair<int32_t, int32_t>> WalkDirectWrite(TXc12Manager& AManager, int32_t AMaxRows = 100) {
  std::vector<std::pair<int32_t, int32_t>> written;
  TXLSEventCell& cell = AManager.EventCell();
  // Puts the position before the first column of the target area, so that the first step lands on
  // its first cell.
  cell.Clear();
  // The row limit keeps a cell that never turns inactive from looping here without end.
  for (int32_t r = 0; r < AMaxRows; ++r) {
    // True starts a row and false below asks for the next cell in it. The row call does not reach
    // the handler, as the test of the target area sees one call for each cell.
    AManager.FireWriteCellEvent(true);
    if (!cell.Active()) break;
    // The check compares the position with the previous one, and a walk that has not moved would
    // write the same cell again.
    if (!AManager.CheckDirectWrite()) AManager.Errors()->Error(u"", 1005);
    for (;;) {
      AManager.FireWriteCellEvent(false);
      // Past the last column the cell turns inactive, which ends the row but not the walk. The
      // next row call makes it active again, unless the area is finished or the handler has
      // aborted.
      if (!cell.Active()) break;
      if (!AManager.CheckDirectWrite()) AManager.Errors()->Error(u"", 1005);
      written.emplace_back(cell.Col(), cell.Row());
      // Empties the content but keeps the position, which the next step counts on.
      cell.ClearValues();
    }
  }
  return written;
}

TEST_F(ManagerFixture, DirectWriteWalksTheTargetArea) {
  Manager.SetDirectWrite(true);
  // Columns 0 to 2 and rows 0 to 1 make six cells, walked row by row.
  Manager.EventCell().SetTargetArea(0, 0, 0, 2, 1);
  std::vector<std::pair<int32_t, int32_t>> asked;
  Manager.SetOnWriteCell([&](TXLSEventCell& c) {
    asked.emplace_back(c.Col(), c.Row());
    c.SetAsFloat(c.Col() * 10 + c.Row());
  });
  const auto written = WalkDirectWrite(Manager);
  const std::vector<std::pair<int32_t, int32_t>> want{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
  EXPECT_EQ(asked, want);
  EXPECT_EQ(written, want);
  // Row 2 is past the area: the cell turned inactive there.
  EXPECT_EQ(Manager.EventCell().Row(), 2);
  EXPECT_FALSE(Manager.EventCell().Active());

  // Without a handler nothing is asked and nothing written.
  Manager.SetOnWriteCell(nullptr);
  EXPECT_TRUE(WalkDirectWrite(Manager).empty());
}

TEST_F(ManagerFixture, DirectWriteAbortAndStandingStill) {
  // The area starts at column 1 and row 1, so the third call is for column 3 of that first row.
  // That cell is aborted before it is recorded, and rows 2 to 5 are never asked for.
  Manager.EventCell().SetTargetArea(0, 1, 1, 3, 5);
  int calls = 0;
  Manager.SetOnWriteCell([&](TXLSEventCell& c) {
    if (++calls == 3) c.Abort();
  });
  const auto written = WalkDirectWrite(Manager);
  // The walk ends with the aborted cell.
  EXPECT_EQ(written, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}}));
  EXPECT_EQ(calls, 3);

  // A handler that puts the cell back where it was: error 1005, which
  // raises without an error handler.
  TXc12Manager other(&Factory, &Errors);
  other.CreateMembers();
  other.EventCell().SetTargetArea(0, 0, 0, 3, 3);
  // The first cell is column 0 in any case and passes. For the second the walk has moved to column
  // 1, and putting it back to 0 makes it equal to the previous position.
  other.SetOnWriteCell([](TXLSEventCell& c) { c.SetCol(0); });
  try {
    WalkDirectWrite(other);
    // Makes the test fail if the walk ends normally. The exception is caught by hand because its
    // message is compared, not just its type.
    FAIL() << "no error";
  } catch (const EXLSErrorReport& e) {
    EXPECT_EQ(e.Message(), u"E1005: Direct write: Cell column and row can not be the same as previous");
  }
}

}  // namespace
}  // namespace xls
