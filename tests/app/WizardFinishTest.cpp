// Manual matching through the grids' lookup editors, Finish, and the error
// export, checked with independent readers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "WizardHarness.h"
#include "app/MatchGrids.h"
#include "app/WizardHost.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

std::string CompareXls(const fs::path& AOrig, const fs::path& ANew, const std::vector<std::string>& AExpect) {
  std::vector<std::string> args{AOrig.string(), ANew.string()};
  args.insert(args.end(), AExpect.begin(), AExpect.end());
  return RunOracle("xls_cells_compare.py", args).Output;
}

class WizardFinishTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_PYTHON_MODULE("xlrd");
    XLS_REQUIRE_APP_FIXTURES();
  }
};

class WizardFinishHandSumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_PYTHON_MODULE("xlrd");
    XLS_REQUIRE_APP_FIXTURES();
  }
};

int RowOf(TSaleTableModel& AModel, const QString& AKey) {
  for (int r = 0; r < AModel.rowCount(); ++r)
    if (AModel.index(r, scolKey).data().toString() == AKey) return r;
  return -1;
}

// Opens the lookup editor of the sale's "Correspondance KELM" cell, types
// the filter (products), picks the declared line by its title and commits.
void PickInGrid(QTableView& AView, TSaleTableModel& AModel, const QString& AKey, const QString& AFilter,
                const QString& ATitle) {
  const int row = RowOf(AModel, AKey);
  ASSERT_GE(row, 0) << AKey.toStdString();
  const QModelIndex index = AModel.index(row, scolKelm);
  AView.setCurrentIndex(index);
  AView.edit(index);
  auto* editor = dynamic_cast<TKelmLookupEdit*>(AView.indexWidget(index));
  ASSERT_NE(editor, nullptr);
  if (!AFilter.isEmpty()) editor->FilterBox()->setText(AFilter);
  int found = -1;
  for (int i = 0; i < editor->Count(); ++i)
    if (editor->ItemTitle(i) == ATitle) found = i;
  ASSERT_GE(found, 0) << ATitle.toStdString();
  editor->SelectIndex(found);  // stores the choice and ends the edit
  EXPECT_FALSE(AView.indexWidget(index));
  EXPECT_EQ(AModel.index(row, scolKelm).data().toString(), ATitle);
}

TEST_P(WizardFinishTest, HandMatchesAndAutomaticQuantitiesAreWrittenAndEverythingElseIsKept) {
  const bool fixIsrc = GetParam();
  const fs::path dir =
      CopyFixtures(fixIsrc ? "app_finish_fix" : "app_finish", {"export.xlsx", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  form.show();
  GoToReading(form, dir / "export.xlsx", dir / "supports.xls", dir / "titres.xls");
  ASSERT_EQ(services.Log.size(), 1u) << ::testing::PrintToString(services.Log);
  ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pMatchTitres);

  // The titles' drop-down lists the declared titles after the empty choice,
  // sorted by title, those without a code last; the TOTAL row is no line.
  {
    const QModelIndex index = form.TitresModel()->index(0, scolKelm);
    form.VTitres->edit(index);
    auto* editor = dynamic_cast<TKelmLookupEdit*>(form.VTitres->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    std::vector<std::string> titles;
    for (int i = 0; i < editor->Count(); ++i) titles.push_back(Text(editor->ItemTitle(i)));
    EXPECT_EQ(titles, (std::vector<std::string>{"", "Chanson à rattacher", "Deux et demi", "Première",
                                                "Première (radio)", "Seconde chanson", "Ligne zéro"}));
    emit form.VTitres->itemDelegateForColumn(scolKelm)->closeEditor(editor);
  }
  PickInGrid(*form.VTitres, *form.TitresModel(), "GBZZZ2400006", "", "Chanson à rattacher");
  // Two sales on one line: it receives both (the later one's ISRC).
  PickInGrid(*form.VTitres, *form.TitresModel(), "FRAB12400002", "", "Seconde chanson");
  PickInGrid(*form.VTitres, *form.TitresModel(), "JPXX02400005", "", "Seconde chanson");
  // In the titles grid the other columns stay editable.
  EXPECT_TRUE(form.TitresModel()->flags(form.TitresModel()->index(0, scolQte)) & Qt::ItemIsEditable);
  const int gb = RowOf(*form.TitresModel(), "GBZZZ2400006");
  EXPECT_EQ(Text(form.TitresModel()->index(gb, scolKelm).data().toString()), "Chanson à rattacher");

  ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pMatchSupports);
  // The products' drop-down filters case-insensitively, "*" as a wildcard.
  {
    const QModelIndex index = form.SupportsModel()->index(0, scolKelm);
    form.VSupports->edit(index);
    auto* editor = dynamic_cast<TKelmLookupEdit*>(form.VSupports->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Text(editor->FilterBox()->placeholderText()), "Cliquez ici pour rechercher");
    EXPECT_EQ(editor->Count(), 7);  // the empty choice, which a typed filter leaves out
    const std::pair<const char*, int> filters[] = {{"album", 6}, {"*RATTACHER", 1}, {"album*", 5},
                                                   {"a*ro", 1},  {"302", 1},        {"nothing", 0}};
    for (const auto& [text, count] : filters) {
      editor->FilterBox()->setText(QString::fromUtf8(text));
      EXPECT_EQ(editor->Count(), count) << text;
    }
    emit form.VSupports->itemDelegateForColumn(scolKelm)->closeEditor(editor);
  }
  PickInGrid(*form.VSupports, *form.SupportsModel(), "5000000000009", "*rattacher", "Album à rattacher");
  // The products grid is read-only but for its lookup column.
  EXPECT_FALSE(form.SupportsModel()->flags(form.SupportsModel()->index(0, scolQte)) & Qt::ItemIsEditable);
  EXPECT_TRUE(form.SupportsModel()->flags(form.SupportsModel()->index(0, scolKelm)) & Qt::ItemIsEditable);

  ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pValidation);
  EXPECT_EQ(Text(form.LTitresInvalides->text()), "1");
  EXPECT_EQ(Text(form.LSupportsInvalides->text()), "1");
  form.ckFixIsrc->setChecked(fixIsrc);
  services.Log.clear();
  ClickFinish(form);
  EXPECT_EQ(services.Log,
            (std::vector<std::string>{"message: Mise à jour des fichiers KELM terminée. A l'année prochaine !"}));
  EXPECT_FALSE(form.isVisible());

  // The declarations were calculated before they were saved: the TOTAL row
  // under each quantity column (a SUM) stores the new total, as xlrd reads
  // it (15 + 15 + 2 + 9 + 4 + 8 and 11 + 7 + 4 + 8).
  std::vector<std::string> titres{"set:0:3:26:15", "set:0:4:26:15", "set:0:5:26:2",
                                  "set:0:7:26:4",  "set:0:8:26:8",  "set:0:9:26:53"};
  if (fixIsrc)
    titres.insert(titres.end(), {"set:0:7:19:GBZZZ2400006", "set:0:8:19:JPXX02400005", "red:0:7:19", "red:0:8:19"});
  EXPECT_EQ(CompareXls(FixtureDir() / "titres.xls", dir / "titres.xls", titres), "OK\n");
  EXPECT_EQ(CompareXls(FixtureDir() / "supports.xls", dir / "supports.xls",
                       {"set:0:3:5:11", "set:0:6:5:4", "set:0:7:5:8", "set:0:9:5:30"}),
            "OK\n");
}

TEST_F(WizardFinishHandSumTest, HandMatchesAddToWhatThisReadingMatchedButNotToWhatTheFileHeld) {
  const fs::path dir = CopyFixtures("app_finish_sum", {"export.xlsx", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  form.show();
  GoToReading(form, dir / "export.xlsx", dir / "supports.xls", dir / "titres.xls");
  ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pMatchTitres);
  // "Première (radio)" received 15 automatically, "Deux et demi" 2; "Ligne
  // zéro" (code "0", never matched) holds 9 in the file.
  PickInGrid(*form.VTitres, *form.TitresModel(), "GBZZZ2400006", "", "Première (radio)");
  PickInGrid(*form.VTitres, *form.TitresModel(), "JPXX02400005", "", "Deux et demi");
  PickInGrid(*form.VTitres, *form.TitresModel(), "FRAB12400002", "", "Deux et demi");
  PickInGrid(*form.VTitres, *form.TitresModel(), "FRAB12400003", "", "Ligne zéro");
  ClickNext(form);
  // "Album CD" received 11 automatically; "Album zéro" holds 7 in the file.
  PickInGrid(*form.VSupports, *form.SupportsModel(), "0471100000001", "", "Album CD");
  PickInGrid(*form.VSupports, *form.SupportsModel(), "5000000000009", "", "Album zéro");
  ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pValidation);
  form.ckFixIsrc->setChecked(false);
  ClickFinish(form);
  EXPECT_FALSE(form.isVisible()) << ::testing::PrintToString(services.Log);
  EXPECT_EQ(CompareXls(FixtureDir() / "titres.xls", dir / "titres.xls",
                       {"set:0:3:26:15", "set:0:4:26:19", "set:0:5:26:10", "set:0:6:26:0", "set:0:9:26:45"}),
            "OK\n");
  EXPECT_EQ(CompareXls(FixtureDir() / "supports.xls", dir / "supports.xls",
                       {"set:0:3:5:12", "set:0:4:5:8", "set:0:6:5:4", "set:0:9:5:24"}),
            "OK\n");
}

INSTANTIATE_TEST_SUITE_P(FixIsrc, WizardFinishTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Checked" : "Unchecked"; });

class WizardFinishFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_APP_FIXTURES();
  }
};

TEST_F(WizardFinishFailureTest, AReadOnlyDeclarationShowsTheErrorBoxAndIsLeftUntouched) {
  const fs::path dir = CopyFixtures("app_readonly", {"export.xls", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  form.show();
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  for (int i = 0; i < 3; ++i) ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pValidation);
  const std::string titresBefore = ReadFileBytes(dir / "titres.xls");
  const std::string supportsBefore = ReadFileBytes(dir / "supports.xls");
  fs::permissions(dir / "supports.xls", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  services.Log.clear();
  ClickFinish(form);
  ASSERT_EQ(services.Log.size(), 1u);
  EXPECT_EQ(services.Log[0].rfind("error: ", 0), 0u) << services.Log[0];
  EXPECT_NE(services.Log[0].find("supports.xls"), std::string::npos) << services.Log[0];
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Wizard().ActivePage(), form.pValidation);
  EXPECT_EQ(ReadFileBytes(dir / "supports.xls"), supportsBefore);
  // Nothing was written at all: the titles are not left half-declared.
  EXPECT_EQ(ReadFileBytes(dir / "titres.xls"), titresBefore);
  fs::permissions(dir / "supports.xls", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(WizardFinishFailureTest, WithoutTheProductsQuantityColumnFinishWritesNothingAndCloses) {
  const fs::path dir = CopyFixtures("app_noqte", {"export.xls", "titres.xls"});
  // The products declaration without its quantity header.
  const TCommandResult made = RunOracle("make_declaration_without_quantity.py", {(dir / "supports.xls").string()});
  ASSERT_EQ(made.ExitCode, 0);
  const std::string titresBefore = ReadFileBytes(dir / "titres.xls");
  const std::string supportsBefore = ReadFileBytes(dir / "supports.xls");
  TRecordingServices services;
  TFMain form(services);
  form.show();
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  EXPECT_EQ(services.Log[1], "message: Supports KELM : il manque la colonne ^(QTEVN2|QTAVN2)$");
  for (int i = 0; i < 3; ++i) ClickNext(form);
  services.Log.clear();
  ClickFinish(form);
  EXPECT_EQ(services.Log,
            std::vector<std::string>{"message: La colonne QTENV2 n'a pas été trouvée dans le fichier Supports KELM"});
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ReadFileBytes(dir / "titres.xls"), titresBefore);
  EXPECT_EQ(ReadFileBytes(dir / "supports.xls"), supportsBefore);
}

// Reads the fixtures, matches one title by hand (its ISRC goes in red) and
// finishes; answers the folder of the written declarations.
fs::path FinishedDeclarations(const std::string& ATag) {
  const fs::path dir = CopyFixtures(ATag, {"export.xls", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  form.show();
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  for (int i = 0; i < 3; ++i) ClickNext(form);
  form.Tables().mdtitres.SetAsInteger(5, sfNumLigneKelm, 7);
  ClickFinish(form);
  EXPECT_FALSE(form.isVisible()) << ::testing::PrintToString(services.Log);
  return dir;
}

TEST_F(WizardFinishFailureTest, FinishKeepsPicturesNotesValidationsAndFormulas) {
  XLS_REQUIRE_SHARED_TOOLS();
  const fs::path dir = FinishedDeclarations("app_kept");
  // The records of what the user put in the declarations beside the cells
  // (pictures, notes, validations, merged and frozen areas, formulas) are
  // all there, in every sheet.
  for (const char* name : {"titres.xls", "supports.xls"}) {
    auto count = [](const fs::path& AFile) {
      return RunOracle("kept_records_count.py", {(ToolsDir() / "biffdump").string(), AFile.string()})
          .Output;
    };
    const std::string before = count(FixtureDir() / name);
    EXPECT_NE(before.find("FORMULA"), std::string::npos) << name;
    EXPECT_EQ(count(dir / name), before) << name;
    // The notes (the titles declaration made by LibreOffice has one) keep
    // their cells, authors and texts for xlrd.
    const TCommandResult notes = RunOracle("xlrd_notes.py", {(FixtureDir() / name).string()});
    EXPECT_EQ(notes.ExitCode, 0) << notes.Output;
    EXPECT_EQ(RunOracle("xlrd_notes.py", {(dir / name).string()}).Output, notes.Output) << name;
  }
}

TEST_F(WizardFinishFailureTest, FinishKeepsEveryRecordByteForByte) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("olefile");
  const fs::path dir = FinishedDeclarations("app_records");
  // Every record of the original is still there, byte for byte, apart from
  // those a writer rebuilds (cell values, strings, formats, offsets, indexes)
  // and the formulas, whose stored results the calculation before the save
  // renews: of those the cell, the format and the tokens are kept.
  const std::string regen =
      " --regen BOF,RECALCID,BOUNDSHEET,SST,EXTSST,LABELSST,NUMBER,RK,MULRK,BLANK,MULBLANK,XF,FONT,INDEX,DBCELL,DIMENSIONS,"
      "ROW,FORMULA";
  std::string differences;
  for (const char* name : {"titres.xls", "supports.xls"}) {
    const TCommandResult diff =
        RunCommand((ToolsDir() / "biffdiff").string() + " " + ShellQuote((FixtureDir() / name).string()) + " " +
                   ShellQuote((dir / name).string()) + regen);
    if (diff.ExitCode != 0) differences += std::string(name) + "\n" + diff.Output;
    const std::string before = RunOracle("formula_records.py", {(FixtureDir() / name).string()}).Output;
    EXPECT_NE(before, "") << name;
    EXPECT_EQ(RunOracle("formula_records.py", {(dir / name).string()}).Output, before) << name;
  }
  EXPECT_EQ(differences, "") << "records of the declarations were dropped or added";
}

TEST_F(WizardFinishFailureTest, TheErrorExportHoldsOnlyTheUnmatchedLinesEveryTime) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = CopyFixtures("app_errors", {"export.xls", "supports.xls", "titres.xls"});
  TRecordingServices services;
  services.Folder = QString::fromStdString(dir.string());  // no trailing separator
  TFMain form(services);
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  ClickNext(form);
  services.Log.clear();
  form.Wizard().CustomButton()->click();
  const fs::path errors = dir / "Erreurs.xlsx";
  EXPECT_EQ(services.Log, std::vector<std::string>{"message: Les erreurs ont été exportées dans : " + errors.string()});
  const std::string widths = " 15.62 31.25 31.25";
  auto expected = [&](const std::string& ATitres, const std::string& ASupports) {
    return "Titres" + widths + "\nISRC|Titre|Artiste\n" + ATitres + "Supports" + widths + "\nUPC|Titre|Artiste\n" +
           ASupports;
  };
  const std::string allSupports = "0471100000001|Album tirets|Groupe\n5000000000009|Sans déclaration|Autre\n";
  EXPECT_EQ(RunOracle("error_book_dump.py", {errors.string()}).Output,
            expected("FRAB12400002|petites lettres|Minuscule\nFRAB12400003|Quantité en texte|Texte\n"
                     "JPXX02400005|Une chanson dont le titre est bien plus long que c|東京バンド\n"
                     "GBZZZ2400006|Orpheline|Sans Match\n",
                     allSupports));
  // Match two titles by hand and export again: the same two sheets, fewer lines.
  form.Tables().mdtitres.SetAsInteger(1, sfNumLigneKelm, 7);
  form.Tables().mdtitres.SetAsInteger(4, sfNumLigneKelm, 8);
  services.Log.clear();
  form.Wizard().CustomButton()->click();
  EXPECT_EQ(services.Log.size(), 1u);
  EXPECT_EQ(RunOracle("error_book_dump.py", {errors.string()}).Output,
            expected("FRAB12400003|Quantité en texte|Texte\nGBZZZ2400006|Orpheline|Sans Match\n", allSupports));
}

}  // namespace
}  // namespace xls::test
