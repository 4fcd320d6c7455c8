/*
 * Checks the workbook-level data: the settings a new workbook starts with, what Clear resets or
 * keeps, and how the list of defined names adds, finds, deletes and copies entries. The workbook
 * and the list take a class factory, and the stub used here records the requests it gets, so the
 * tests can see when objects are asked for. One helper holds the defaults and runs both before and
 * after a round of changes, which holds the constructor and Clear to the same values. The name
 * tests rely on ids being positions in the list, counted from 0; a deleted entry keeps its
 * position until a new name takes it over.
 */
#include "workbook/model/Xc12DataWorkbook.h"

#include <gtest/gtest.h>

#include "StubClassFactory.h"

namespace xls {
namespace {

using test::TStubClassFactory;

// The count is asserted because Items(0) is read next. A failed ASSERT leaves this helper only, so
// the calling test still goes on with its other checks.
void ExpectDefaultBookView(const TXc12DataWorkbook& AWb) {
  ASSERT_EQ(AWb.BookViews().Count(), 1);
  const TXc12BookView* v = AWb.BookViews().Items(0);
  EXPECT_EQ(v->XWindow(), 240);
  EXPECT_EQ(v->YWindow(), 45);
  EXPECT_EQ(v->WindowWidth(), 25875);
  EXPECT_EQ(v->WindowHeight(), 15915);
  EXPECT_EQ(v->TabRatio(), 600);
  EXPECT_EQ(v->Visibility(), x12vVisible);
  EXPECT_TRUE(v->ShowHorizontalScroll());
  EXPECT_TRUE(v->ShowVerticalScroll());
  EXPECT_TRUE(v->ShowSheetTabs());
  EXPECT_TRUE(v->AutoFilterDateGrouping());
  EXPECT_FALSE(v->Minimized());
  EXPECT_EQ(v->FirstSheet(), 0);
  EXPECT_EQ(v->ActiveTab(), 0);
}

// Every default of a new workbook, checked again after a Clear that follows
// changes to each member.
void ExpectNewWorkbook(const TXc12DataWorkbook& AWb) {
  // This helper runs after Clear as well, so it must not check what Clear keeps: Date1904,
  // ShowObjects and OleSize. A new default belongs here only if Clear restores it.
  ExpectDefaultBookView(AWb);
  const TXc12FileVersion& fv = AWb.FileVersion();
  EXPECT_EQ(fv.AppName(), u"xl");
  EXPECT_EQ(fv.LastEdited(), u"4");
  EXPECT_EQ(fv.LowestEdited(), u"4");
  EXPECT_EQ(fv.RupBuild(), u"6110");
  EXPECT_EQ(fv.CodeName(), u"");
  EXPECT_FALSE(AWb.FileSharing().ReadOnlyReccomended());
  EXPECT_EQ(AWb.FileSharing().Username(), u"");
  EXPECT_EQ(AWb.FileSharing().ReservationPassword(), 0);

  const TXc12WorkbookPr& pr = AWb.WorkbookPr();
  EXPECT_TRUE(pr.ShowBorderUnselectedTables());
  EXPECT_FALSE(pr.FilterPrivacy());
  EXPECT_FALSE(pr.PromptedSolutions());
  EXPECT_TRUE(pr.ShowInkAnnotation());
  EXPECT_FALSE(pr.BackupFile());
  EXPECT_TRUE(pr.SaveExternalLinkValues());
  EXPECT_EQ(pr.UpdateLinks(), x12ulUserSet);
  EXPECT_EQ(pr.CodeName(), u"");
  EXPECT_FALSE(pr.HidePivotFieldList());
  EXPECT_FALSE(pr.ShowPivotChartFilter());
  EXPECT_FALSE(pr.AllowRefreshQuery());
  EXPECT_FALSE(pr.PublishItems());
  EXPECT_FALSE(pr.CheckCompatibility());
  EXPECT_TRUE(pr.AutoCompressPictures());
  EXPECT_FALSE(pr.RefreshAllConnections());
  EXPECT_EQ(pr.DefaultThemeVersion(), 124226);

  const TXc12WorkbookProtection& wp = AWb.WorkbookProtection();
  EXPECT_EQ(wp.WorkbookPassword(), 0);
  EXPECT_EQ(wp.RevisionPassword(), 0);
  EXPECT_FALSE(wp.LockStructure() || wp.LockWindows() || wp.LockRevision());

  EXPECT_EQ(AWb.Sheets().Count(), 0);
  EXPECT_EQ(AWb.FunctionGroups().Count(), 0);
  // The number of built-in groups is stored apart from the list of added groups and has its own
  // setter, so Clear has to reset both.
  EXPECT_EQ(AWb.FunctionGroups().BuiltInGroupCount(), 16);
  EXPECT_EQ(AWb.DefinedNames().Count(), 0);

  const TXc12CalcPr& calc = AWb.CalcPr();
  EXPECT_EQ(calc.CalcId(), 125725);
  EXPECT_EQ(calc.CalcMode(), cmAutomatic);
  EXPECT_FALSE(calc.FullCalcOnLoad());
  EXPECT_EQ(calc.RefMode(), x12rmA1);
  EXPECT_FALSE(calc.Iterate());
  EXPECT_EQ(calc.IterateCount(), 100);
  EXPECT_EQ(calc.IterateDelta(), 0.001);
  EXPECT_TRUE(calc.FullPrecision());
  EXPECT_TRUE(calc.CalcCompleted());
  EXPECT_TRUE(calc.CalcOnSave());
  EXPECT_TRUE(calc.ConcurrentCalc());
  EXPECT_EQ(calc.ConcurrentManualCount(), 0);
  EXPECT_FALSE(calc.ForceFullCalc());

  EXPECT_EQ(AWb.CustomWorkbookViews().Count(), 0);
  EXPECT_FALSE(AWb.SmartTagPr().Embed());
  EXPECT_EQ(AWb.SmartTagPr().Show(), x12smtAll);
  EXPECT_EQ(AWb.SmartTagTypes().Count(), 0);
  const TXc12WebPublishing& web = AWb.WebPublishing();
  EXPECT_TRUE(web.Css());
  EXPECT_TRUE(web.Thicket());
  EXPECT_TRUE(web.LongFileNames());
  EXPECT_FALSE(web.Vml());
  EXPECT_FALSE(web.AllowPng());
  EXPECT_EQ(web.TargetScreenSize(), x12tss800x600);
  EXPECT_EQ(web.Dpi(), 96);
  EXPECT_EQ(web.CodePage(), 0);
  EXPECT_EQ(AWb.FileRecoveryPrs().Count(), 0);
  EXPECT_EQ(AWb.WebPublishObjects().Count(), 0);
  EXPECT_TRUE(AWb.Connections().Empty());
  EXPECT_EQ(AWb.UserName(), u"");
}

TEST(Xc12DataWorkbook, NewAndClearedWorkbookHaveTheDefaults) {
  TStubClassFactory factory;
  TXc12DataWorkbook wb(&factory);
  ExpectNewWorkbook(wb);
  // These three are checked here and not in the helper, because their values survive Clear.
  EXPECT_EQ(wb.OleSize(), MakeCellArea(0, 0, 0, 0));
  EXPECT_FALSE(wb.WorkbookPr().Date1904());
  EXPECT_EQ(wb.WorkbookPr().ShowObjects(), x12oAll);
  // The workbook asks the factory for its names list and its pivot caches.
  ASSERT_EQ(factory.Requests.size(), 2u);
  EXPECT_EQ(factory.Requests[0].Kind, xcftNames);
  EXPECT_EQ(factory.Requests[1].Kind, xcftPivotCaches);

  // Change every member, then clear.
  wb.SetUserName(u"someone");
  wb.FileVersion().SetAppName(u"Calc");
  wb.FileVersion().SetCodeName(u"ThisWorkbook");
  wb.FileSharing().SetReservationPassword(0x1234);
  wb.WorkbookPr().SetDate1904(true);
  wb.WorkbookPr().SetShowObjects(x12oNone);
  wb.WorkbookPr().SetDefaultThemeVersion(1);
  wb.WorkbookPr().SetAutoCompressPictures(false);
  wb.WorkbookProtection().SetLockStructure(true);
  // The list already holds the default window, so this adds a second one and the next line alters
  // the first. Clear then has to drop the extra window and bring back the default values to pass
  // the helper.
  wb.BookViews().Add()->SetActiveTab(3);
  wb.BookViews().Items(0)->SetXWindow(0);
  wb.Sheets().Add()->SetName(u"Sheet1");
  wb.FunctionGroups().Add(u"Financial");
  wb.FunctionGroups().SetBuiltInGroupCount(3);
  wb.DefinedNames().Add(u"Total", -1);
  wb.CalcPr().SetCalcMode(cmManual);
  wb.CalcPr().SetIterateDelta(0.5);
  wb.OleSize() = MakeCellArea(1, 2, 3, 4);
  wb.CustomWorkbookViews().Add()->SetName(u"view");
  wb.SmartTagPr().SetShow(x12smtNone);
  wb.SmartTagTypes().Add();
  wb.WebPublishing().SetDpi(120);
  wb.FileRecoveryPrs().Add();
  wb.WebPublishObjects().Add()->SetId(5);
  wb.Connections().LoadFromString(u"<connections><connection id=\"1\"/></connections>");
  // If the text failed to load, the list would be empty already and the later check on Empty would
  // prove nothing.
  ASSERT_FALSE(wb.Connections().Empty());

  // The counter is compared with its value just before Clear, so clears made earlier, during
  // construction for instance, do not matter.
  const int cachesBefore = factory.PivotCacheClears;
  wb.Clear();
  ExpectNewWorkbook(wb);
  EXPECT_EQ(factory.PivotCacheClears, cachesBefore + 1);
  // Kept by Clear: the date system, the shown objects and the OLE size.
  EXPECT_TRUE(wb.WorkbookPr().Date1904());
  EXPECT_EQ(wb.WorkbookPr().ShowObjects(), x12oNone);
  EXPECT_EQ(wb.OleSize(), MakeCellArea(1, 2, 3, 4));
}

TEST(Xc12DataWorkbook, ItemDefaultsAndFileVersionWriters) {
  TXc12FileVersion fv;
  fv.SetAppName(u"");
  fv.SetRupBuild(u"");
  EXPECT_EQ(fv.AppName(), u"xl");  // an empty text keeps the value
  EXPECT_EQ(fv.RupBuild(), u"6110");
  fv.SetLastEdited(u"7");
  EXPECT_EQ(fv.LastEdited(), u"7");

  TXc12Sheet sheet;
  EXPECT_EQ(sheet.SheetId(), -1);
  EXPECT_EQ(sheet.State(), x12vVisible);

  TXc12CustomWorkbookView cv;
  EXPECT_TRUE(cv.IncludePrintSettings());
  EXPECT_TRUE(cv.IncludeHiddenRowCol());
  EXPECT_TRUE(cv.ShowFormulaBar());
  EXPECT_TRUE(cv.ShowStatusbar());
  EXPECT_EQ(cv.TabRatio(), 600);
  EXPECT_EQ(cv.ShowComments(), x12cCommIndicator);
  EXPECT_EQ(cv.ShowObjects(), x12oAll);
  EXPECT_FALSE(cv.Maximized() || cv.Minimized() || cv.AutoUpdate() || cv.PersonalView());

  TXc12FileRecoveryPr rec;
  EXPECT_TRUE(rec.AutoRecover());
  EXPECT_FALSE(rec.CrashSave() || rec.DataExtractLoad() || rec.RepairLoad());

  TXc12BookViews views;
  EXPECT_EQ(views.Count(), 1);  // a new list has the default window
  // With false the list ends up empty, whereas a new list and a cleared workbook hold one default
  // window. Last gives null on an empty list, so its result needs a test before use.
  views.Clear(false);
  EXPECT_EQ(views.Count(), 0);
  EXPECT_EQ(views.Last(), nullptr);
  TXc12BookView* plain = views.Add();
  // An added view starts with zeros, not with the 240 and 25875 of the default window, so the code
  // that adds one has to set its position and size.
  EXPECT_EQ(plain->XWindow(), 0);
  EXPECT_EQ(plain->WindowWidth(), 0);
  EXPECT_EQ(views.Last(), plain);
}

TEST(Xc12DataWorkbook, FactoryThatGivesNothingIsRefused) {
  // Only the names list is withheld, the rest comes from the stub. A missing list and a missing
  // factory both have to end in the same exception from the constructor, so no half-built workbook
  // gets out.
  class TEmptyFactory : public TStubClassFactory {
  public:
    std::unique_ptr<TXc12DefinedNames> CreateNames() override { return nullptr; }
  };
  TEmptyFactory factory;
  EXPECT_THROW(TXc12DataWorkbook wb(&factory), EXLSClassFactoryError);
  EXPECT_THROW(TXc12DataWorkbook wb(nullptr), EXLSClassFactoryError);
}

// ---- Defined names -----------------------------------------------------------------------------

class DefinedNamesFixture : public ::testing::Test {
protected:
  // Factory has to stay declared before Names: Names receives its address, and members are built
  // in this order and destroyed in reverse, so the factory outlives the list. Each test gets a
  // fresh fixture, so positions start at 0 again.
  TStubClassFactory Factory;
  TXc12DefinedNames Names{&Factory};
};

TEST_F(DefinedNamesFixture, BuiltInTextsAreRecognisedExactly) {
  struct TCase {
    std::u16string Text;
    TXc12BuiltInName Id;
    // The name text the entry should hold afterwards. It is empty for a built-in name, which is
    // kept as an id; BuiltInNameText turns the id back into text.
    std::u16string Kept;
  };
  // A match needs the whole text in the exact case. Another case, an extra character or the bare
  // prefix makes an ordinary name, although searches for ordinary names ignore case.
  const TCase cases[] = {
      {u"_xlnm.Print_Area", bnPrintArea, u""},
      {u"_xlnm.Print_Titles", bnPrintTitles, u""},
      {u"_xlnm.Criteria", bnCriteria, u""},
      {u"_xlnm._FilterDatabase", bnFilterDatabase, u""},
      {u"_xlnm.Extract", bnExtract, u""},
      {u"_xlnm.Consolidate_Area", bnConsolidateArea, u""},
      {u"_xlnm.Database", bnDatabase, u""},
      {u"_xlnm.Sheet_Title", bnSheetTitle, u""},
      // No built-in name: the text stays, so nothing is lost.
      {u"_xlnm.print_area", bnNone, u"_xlnm.print_area"},
      {u"_xlnm.Print_Area2", bnNone, u"_xlnm.Print_Area2"},
      {u"_xlnm.", bnNone, u"_xlnm."},
      {u"_XLNM.Print_Area", bnNone, u"_XLNM.Print_Area"},
      {u"MyRange", bnNone, u"MyRange"},
  };
  for (const TCase& c : cases) {
    TXc12DefinedName* n = Names.Add(c.Text, -1);
    // The char-by-char copy narrows UTF-16 to bytes for the failure message, which works because
    // the texts in the table are ASCII.
    EXPECT_EQ(n->BuiltIn(), c.Id) << std::string(c.Text.begin(), c.Text.end());
    EXPECT_EQ(n->Name(), c.Kept);
  }
  EXPECT_EQ(BuiltInNameText(bnFilterDatabase), u"_xlnm._FilterDatabase");
  EXPECT_EQ(BuiltInNameText(bnNone), u"");
  // A name that was built in and is given a plain text becomes plain.
  TXc12DefinedName* n = Names.Add(bnPrintArea, 0);
  // SetName has to reset the id as well as store the text, or the entry would still count as a
  // print area.
  n->SetName(u"Other");
  EXPECT_EQ(n->BuiltIn(), bnNone);
  EXPECT_EQ(n->Name(), u"Other");
}

TEST_F(DefinedNamesFixture, DeletedEntriesKeepTheirPlaceAndAreReused) {
  // The names take positions 0 to 4, so C is 2 and D is 3.
  for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) Names.Add(name, -1);
  TXc12DefinedName* c = Names.Items(2);
  // The content of the bytes plays no part here; they are set so that the check after Delete can
  // see the entry let go of them.
  const TXLSPtgs code[] = {0xFF, 0x24, 1, 2};
  c->SetPtgs(code, 4);
  Names.Delete(u"c");  // through the index, ignoring case
  // The count stays at 5 and D keeps id 3, so ids held elsewhere still lead to the same names.
  // Code that walks the list therefore has to test Deleted.
  EXPECT_EQ(Names.Count(), 5);
  EXPECT_TRUE(c->Deleted());
  EXPECT_EQ(c->Name(), u"");
  EXPECT_EQ(c->Ptgs(), nullptr);
  EXPECT_EQ(Names.FindId(u"C", -1), -1);
  EXPECT_EQ(Names.FindId(u"D", -1), 3);

  // An unchanged number of requests shows that the factory was not asked for another object when
  // the position was taken again.
  const size_t requests = Factory.Requests.size();
  TXc12DefinedName* reused = Names.Add(u"F", 0);
  EXPECT_EQ(reused, c);  // position 2 again, no new entry
  EXPECT_EQ(Factory.Requests.size(), requests);
  EXPECT_FALSE(reused->Deleted());
  EXPECT_EQ(Names.FindId(u"f", 0), 2);
  EXPECT_EQ(Names.Items(3)->Name(), u"D");

  // A deleted print area added again by its id is a live entry.
  Names.Add(bnPrintArea, 1);
  // FindBuiltIn must pass over the deleted entry. After the second Add it finds the entry for
  // sheet 1, but not when asked for sheet 0.
  Names.Delete(bnPrintArea, 1);
  EXPECT_EQ(Names.FindBuiltIn(bnPrintArea, 1), nullptr);
  TXc12DefinedName* pa = Names.Add(bnPrintArea, 1);
  EXPECT_FALSE(pa->Deleted());
  EXPECT_EQ(Names.FindBuiltIn(bnPrintArea, 1), pa);
  EXPECT_EQ(Names.FindBuiltIn(bnPrintArea, 0), nullptr);

  // Names that are not there delete nothing.
  Names.Delete(u"nothing");
  // A is a workbook-level name. Delete with sheet 3 does not fall back to it the way FindId would,
  // so A is still found at 0 below.
  Names.Delete(u"A", 3);
  Names.Delete(bnCriteria, -1);
  EXPECT_EQ(Names.FindId(u"A", -1), 0);
}

TEST_F(DefinedNamesFixture, ReusedEntryStartsLikeANewOne) {
  TXc12DefinedName* n = Names.Add(u"Old", -1);
  // Each field set here is one that could leak from the deleted name into the next one that takes
  // its place.
  n->SetSimpleName(xsntArea);
  n->SimpleArea() = TXLS3dCellArea{2, 1, 5, 0x8001, 0x8003};
  n->SetUnused97(7);
  n->SetHidden(true);
  n->SetComment(u"note");
  Names.Delete(u"Old", -1);
  TXc12DefinedName* fresh = Names.Add(u"New", -1);
  // Without the same pointer the checks below would look at a newly made entry and say nothing
  // about reuse.
  ASSERT_EQ(fresh, n);
  EXPECT_EQ(fresh->SimpleName(), xsntNone);
  EXPECT_EQ(fresh->SimpleArea(), TXLS3dCellArea());
  EXPECT_EQ(fresh->Unused97(), 0);
  EXPECT_FALSE(fresh->Hidden());
  EXPECT_EQ(fresh->Comment(), u"");
  EXPECT_EQ(fresh->LocalSheetId(), -1);
}

TEST_F(DefinedNamesFixture, SheetLevelNamesHideWorkbookLevelOnes) {
  Names.Add(u"Total", 0);   // 0: local to sheet 0
  Names.Add(u"Total", -1);  // 1: workbook level
  Names.Add(u"total", 2);   // 2: local to sheet 2
  // FindId looks for a name local to the given sheet first and then for the workbook-level one.
  // FindIdInSheet stops after the first step, so for sheet 1 it gives -1 where FindId gives 1.
  EXPECT_EQ(Names.FindId(u"TOTAL", 0), 0);
  EXPECT_EQ(Names.FindId(u"Total", -1), 1);
  EXPECT_EQ(Names.FindId(u"Total", 1), 1);  // no local name: the workbook's
  EXPECT_EQ(Names.FindId(u"Total", 2), 2);
  EXPECT_EQ(Names.FindIdInSheet(u"Total", 1), -1);
  EXPECT_EQ(Names.FindIdInSheet(u"TOTAL", 2), 2);
  // Names compare with the engine's upper case, beyond ASCII too.
  Names.Add(u"\u00E9t\u00E9", -1);
  EXPECT_EQ(Names.FindId(u"\u00C9T\u00C9", -1), 3);
  // Deleting by text and sheet takes the first match only.
  Names.Delete(u"TOTAL", 0);
  EXPECT_EQ(Names.FindId(u"Total", 0), 1);
  // Built-in names have no text: nothing finds them by an empty text.
  Names.Add(bnPrintArea, -1);
  EXPECT_EQ(Names.FindId(u"", -1), -1);
}

TEST_F(DefinedNamesFixture, AssignCopiesLiveEntriesDeeply) {
  TXc12DefinedName* a = Names.Add(u"Alpha", -1);
  a->SetContent(u"Sheet1!$A$1");
  // The top bits are flags stored along with the numbers: 0x80000004 is row 4 and 0x8002 is column
  // 2 once they are masked off. The values follow the order row 1, row 2, column 1, column 2 after
  // the leading 0.
  a->SimpleArea() = TXLS3dCellArea{0, static_cast<int32_t>(0x80000004), 6, 0x8002, 3};
  const TXLSPtgs code[] = {0xFF, 0x3A, 0, 0};
  a->SetPtgs(code, 4);
  Names.Add(u"Gone", -1);
  Names.Delete(u"Gone");
  Names.Add(bnPrintTitles, 1);

  TXc12DefinedNames copy(&Factory);
  copy.Add(u"Existing", -1);
  // Assign appends and does not replace, so Existing stays at 0 and Alpha, which is 0 in the
  // source, becomes 1 here. Ids from the source list are therefore not valid in the copy.
  copy.Assign(Names);
  ASSERT_EQ(copy.Count(), 3);  // the existing one and the two live ones
  const TXc12DefinedName* c = copy.Items(1);
  EXPECT_EQ(c->Name(), u"Alpha");
  EXPECT_EQ(c->Content(), u"Sheet1!$A$1");
  EXPECT_EQ(c->Row1(), 4);  // flag bits cleared by the accessors
  EXPECT_EQ(c->Col1(), 2);
  EXPECT_EQ(c->Row2(), 6);
  ASSERT_EQ(c->PtgsSz(), 4);
  EXPECT_NE(c->Ptgs(), a->Ptgs());  // its own bytes
  EXPECT_EQ(c->Ptgs()[1], 0x3A);
  EXPECT_EQ(copy.Items(2)->BuiltIn(), bnPrintTitles);
  // The copied names must be in the copy's own index too, not just in its list.
  EXPECT_EQ(copy.FindId(u"alpha", -1), 1);
  // Changing the source afterwards leaves the copy alone.
  Names.Clear();
  EXPECT_EQ(c->Ptgs()[1], 0x3A);
  EXPECT_EQ(Names.Count(), 0);
  EXPECT_EQ(Names.FindId(u"Alpha", -1), -1);
}

}  // namespace
}  // namespace xls
