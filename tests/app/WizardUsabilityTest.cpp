// The wizard as a French user meets it: the keyboard in the lookups and on
// every page, the lookups' lines, Qt's own texts in French, engine errors
// naming their file, and the error export of an installed program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTranslator>

#include "WizardHarness.h"
#include "app/MatchGrids.h"
#include "app/WizardHost.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

class WizardUsabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_APP_FIXTURES();
  }
};

int UsabilityRowOf(TSaleTableModel& AModel, const QString& AKey) {
  for (int r = 0; r < AModel.rowCount(); ++r)
    if (AModel.index(r, scolKey).data().toString() == AKey) return r;
  return -1;
}

TKelmLookupEdit* EditorAt(QTableView& AView, const QModelIndex& AIndex) {
  return dynamic_cast<TKelmLookupEdit*>(AView.indexWidget(AIndex));
}

std::string CurrentTitle(const TKelmLookupEdit& AEditor) {
  return AEditor.CurrentIndex() < 0 ? "(none)" : Text(AEditor.ItemTitle(AEditor.CurrentIndex()));
}

// Shows the form, reads the export with the fixture declarations of the
// folder and goes on to the titles' matching page.
void ReadUpToTheTitles(TFMain& AForm, const fs::path& ADir, const std::string& AExport) {
  AForm.show();
  GoToReading(AForm, ADir / AExport, ADir / "supports.xls", ADir / "titres.xls");
  ClickNext(AForm);
  ASSERT_EQ(AForm.Wizard().ActivePage(), AForm.pMatchTitres);
}

TEST_F(WizardUsabilityTest, BothLookupsWorkFromTheKeyboard) {
  const fs::path dir = CopyFixtures("app_keys", {"export.xlsx", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  ASSERT_NO_FATAL_FAILURE(ReadUpToTheTitles(form, dir, "export.xlsx"));

  // Typing on a grid cell opens its list on the first title starting with
  // what was typed; more typing narrows, the arrows move, Return chooses.
  TSaleTableModel& titres = *form.TitresModel();
  const QModelIndex gb = titres.index(UsabilityRowOf(titres, QStringLiteral("GBZZZ2400006")), scolKelm);
  ASSERT_TRUE(gb.isValid());
  form.VTitres->setCurrentIndex(gb);
  QTest::keyClick(form.VTitres, Qt::Key_D);
  TKelmLookupEdit* editor = EditorAt(*form.VTitres, gb);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Popup()->isVisible());
  EXPECT_EQ(CurrentTitle(*editor), "Deux et demi");
  QTest::keyClicks(editor->ListView(), "eux");
  EXPECT_EQ(CurrentTitle(*editor), "Deux et demi");
  QTest::keyClicks(editor->ListView(), "zzz");  // nothing starts so: the list stays
  EXPECT_EQ(CurrentTitle(*editor), "Deux et demi");
  QTest::keyClick(editor->ListView(), Qt::Key_Down);
  EXPECT_EQ(CurrentTitle(*editor), "Première");
  QTest::keyClick(editor->ListView(), Qt::Key_Down);
  QTest::keyClick(editor->ListView(), Qt::Key_Up);
  EXPECT_EQ(CurrentTitle(*editor), "Première");
  QTest::keyClick(editor->ListView(), Qt::Key_Return);
  EXPECT_FALSE(EditorAt(*form.VTitres, gb));
  EXPECT_EQ(Text(gb.data().toString()), "Première");
  EXPECT_EQ(form.Wizard().ActivePage(), form.pMatchTitres);  // Return chose; it did not advance

  // Down opens the list on the line already chosen; Escape closes it and
  // changes nothing; Return on the closed box ends the edit.
  form.VTitres->edit(gb);
  editor = EditorAt(*form.VTitres, gb);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Down);
  ASSERT_TRUE(editor->Popup()->isVisible());
  EXPECT_EQ(CurrentTitle(*editor), "Première");
  QTest::keyClick(editor->ListView(), Qt::Key_Down);
  QTest::keyClick(editor->ListView(), Qt::Key_Escape);
  EXPECT_FALSE(editor->Popup()->isVisible());
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the grid ends the edit once the key is handled
  EXPECT_FALSE(EditorAt(*form.VTitres, gb));
  EXPECT_EQ(Text(gb.data().toString()), "Première");
  EXPECT_EQ(form.Wizard().ActivePage(), form.pMatchTitres);
  // Typing in the closed box opens the list too; the line without a code
  // is found although it is listed last.
  form.VTitres->edit(gb);
  editor = EditorAt(*form.VTitres, gb);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "li");
  EXPECT_EQ(CurrentTitle(*editor), "Ligne zéro");
  QTest::keyClick(editor->ListView(), Qt::Key_Enter);
  EXPECT_EQ(Text(gb.data().toString()), "Ligne zéro");

  // Return that ends the edit of a text cell of the grid stays there too.
  const QModelIndex title = titres.index(gb.row(), scolTitre);
  form.VTitres->setCurrentIndex(title);
  form.VTitres->edit(title);
  auto* box = dynamic_cast<QLineEdit*>(form.VTitres->indexWidget(title));
  ASSERT_NE(box, nullptr);
  box->setText(QStringLiteral("Orpheline (remix)"));
  QTest::keyClick(box, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Text(title.data().toString()), "Orpheline (remix)");
  EXPECT_EQ(form.Wizard().ActivePage(), form.pMatchTitres);

  ClickNext(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.pMatchSupports);
  // The products' list: the same keys, and the arrows also work from its
  // filter box, whose Return chooses the line the arrows reached.
  TSaleTableModel& supports = *form.SupportsModel();
  const QModelIndex sale = supports.index(UsabilityRowOf(supports, QStringLiteral("5000000000009")), scolKelm);
  ASSERT_TRUE(sale.isValid());
  form.VSupports->setCurrentIndex(sale);
  QTest::keyClick(form.VSupports, Qt::Key_F2);
  editor = EditorAt(*form.VSupports, sale);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_F4);
  ASSERT_TRUE(editor->Popup()->isVisible());
  QTest::keyClicks(editor->ListView(), "AUT");
  EXPECT_EQ(CurrentTitle(*editor), "Autre album");
  QTest::keyClick(editor->ListView(), Qt::Key_Escape);
  EXPECT_FALSE(editor->Popup()->isVisible());
  QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(editor->Popup()->isVisible());
  QTest::keyClicks(editor->FilterBox(), "album");
  ASSERT_EQ(editor->Count(), 6);
  editor->ListView()->setCurrentIndex(editor->ListView()->model()->index(0, 0));
  QTest::keyClick(editor->FilterBox(), Qt::Key_Down);
  QTest::keyClick(editor->FilterBox(), Qt::Key_Down);
  ASSERT_EQ(editor->CurrentIndex(), 2);
  const std::string third = CurrentTitle(*editor);
  QTest::keyClick(editor->FilterBox(), Qt::Key_Return);
  EXPECT_FALSE(EditorAt(*form.VSupports, sale));
  EXPECT_EQ(Text(sale.data().toString()), third);
}

TEST_F(WizardUsabilityTest, ReturnClicksSuiteWhereverItIsEnabled) {
  const fs::path dir = CopyFixtures("app_return", {"export.xlsx", "supports.xls", "titres.xls"});
  const std::string titresBefore = ReadFileBytes(dir / "titres.xls");
  TRecordingServices services;
  TFMain form(services);
  form.show();
  TWizardHost& wiz = form.Wizard();
  form.ENorvaneFile->setText(QString::fromStdString((dir / "export.xlsx").string()));
  form.EKelmSupports->setText(QString::fromStdString((dir / "supports.xls").string()));
  form.EKelmTitres->setText(QString::fromStdString((dir / "titres.xls").string()));
  // Return in a control of the page that does not take it itself.
  const std::pair<QWidget*, QWidget*> steps[] = {{form.dxWizardControlPage1, form.dxWizardControlPage2},
                                                 {form.ENorvaneFile, form.pTraitement},
                                                 {form.ENbTitresNorvane, form.pMatchTitres},
                                                 {form.VTitres, form.pMatchSupports},
                                                 {form.VSupports, form.pValidation}};
  for (const auto& [target, next] : steps) {
    EXPECT_TRUE(wiz.NextButton()->isDefault());
    QTest::keyClick(target, Qt::Key_Return);
    WaitForReading(form);
    ASSERT_EQ(wiz.ActivePage(), next) << Text(wiz.PageTitle(wiz.ActivePageIndex()));
  }
  // On the last page "Suite" is disabled: Return neither advances nor
  // finishes.
  EXPECT_FALSE(wiz.NextButton()->isDefault());
  services.Log.clear();
  QTest::keyClick(form.ckFixIsrc, Qt::Key_Return);
  EXPECT_EQ(wiz.ActivePage(), form.pValidation);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(services.Log.empty()) << ::testing::PrintToString(services.Log);
  EXPECT_EQ(ReadFileBytes(dir / "titres.xls"), titresBefore);
  // A focused wizard button takes Return itself.
  QTest::keyClick(wiz.BackButton(), Qt::Key_Return);
  EXPECT_EQ(wiz.ActivePage(), form.pMatchSupports);
}

// Opens the lookup of the sale's "Correspondance KELM" cell and chooses the
// declared line with that title.
void UsabilityPick(QTableView& AView, TSaleTableModel& AModel, const QString& AKey, const QString& ATitle) {
  const QModelIndex index = AModel.index(UsabilityRowOf(AModel, AKey), scolKelm);
  ASSERT_TRUE(index.isValid()) << Text(AKey);
  AView.setCurrentIndex(index);
  AView.edit(index);
  TKelmLookupEdit* editor = EditorAt(AView, index);
  ASSERT_NE(editor, nullptr);
  for (int i = 0; i < editor->Count(); ++i)
    if (editor->ItemTitle(i) == ATitle) return editor->SelectIndex(i);
  ADD_FAILURE() << "no line " << Text(ATitle);
}

TEST_F(WizardUsabilityTest, AHandMatchIsUndoneByTheEmptyChoiceOrByDeleteAndBackspace) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = CopyFixtures("app_undo", {"export.xlsx", "supports.xls", "titres.xls"});
  TRecordingServices services;
  services.Folder = QString::fromStdString(dir.string());
  TFMain form(services);
  ASSERT_NO_FATAL_FAILURE(ReadUpToTheTitles(form, dir, "export.xlsx"));
  TSaleTableModel& titres = *form.TitresModel();
  QTableView& grid = *form.VTitres;
  const std::pair<QString, QString> picks[] = {{QStringLiteral("GBZZZ2400006"), QStringLiteral("Chanson à rattacher")},
                                               {QStringLiteral("FRAB12400002"), QStringLiteral("Seconde chanson")},
                                               {QStringLiteral("FRAB12400003"), QStringLiteral("Deux et demi")},
                                               {QStringLiteral("JPXX02400005"), QStringLiteral("Première")}};
  for (const auto& [key, title] : picks) UsabilityPick(grid, titres, key, title);
  auto kelmOf = [&](const char* AKey) {
    return titres.index(UsabilityRowOf(titres, QString::fromUtf8(AKey)), scolKelm);
  };
  auto matched = [&](const char* AKey) {
    return !form.Tables().mdtitres.IsNull(titres.Record(kelmOf(AKey).row()), sfNumLigneKelm);
  };
  for (const auto& [key, title] : picks) ASSERT_TRUE(matched(key.toUtf8().constData()));
  EXPECT_EQ(Text(form.LTitresRestants->text()), "0 titre reste à identifier");

  // The empty choice heads the list; choosing it undoes the match.
  form.VTitres->edit(kelmOf("GBZZZ2400006"));
  TKelmLookupEdit* editor = EditorAt(grid, kelmOf("GBZZZ2400006"));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Text(editor->ItemTitle(0)), "");
  EXPECT_FALSE(editor->ItemKey(0));
  EXPECT_TRUE(editor->ItemKey(1));
  editor->SelectIndex(0);
  EXPECT_FALSE(EditorAt(grid, kelmOf("GBZZZ2400006")));
  EXPECT_FALSE(matched("GBZZZ2400006"));
  EXPECT_EQ(Text(kelmOf("GBZZZ2400006").data().toString()), "");
  EXPECT_EQ(Text(form.LTitresRestants->text()), "1 titre reste à identifier");
  // From the keyboard: up to the top of the list, Return.
  grid.setCurrentIndex(kelmOf("FRAB12400002"));
  QTest::keyClick(&grid, Qt::Key_F2);
  editor = EditorAt(grid, kelmOf("FRAB12400002"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Down);
  for (int i = 0; i < editor->Count(); ++i) QTest::keyClick(editor->ListView(), Qt::Key_Up);
  QTest::keyClick(editor->ListView(), Qt::Key_Return);
  EXPECT_FALSE(matched("FRAB12400002"));
  // Delete or Backspace on a cell of the column, the lookup closed or open.
  grid.setCurrentIndex(kelmOf("FRAB12400003"));
  QTest::keyClick(&grid, Qt::Key_Delete);
  EXPECT_FALSE(matched("FRAB12400003"));
  EXPECT_FALSE(EditorAt(grid, kelmOf("FRAB12400003")));
  grid.setCurrentIndex(kelmOf("JPXX02400005"));
  QTest::keyClick(&grid, Qt::Key_Backspace);
  EXPECT_FALSE(matched("JPXX02400005"));
  UsabilityPick(grid, titres, QStringLiteral("GBZZZ2400006"), QStringLiteral("Chanson à rattacher"));
  form.VTitres->edit(kelmOf("GBZZZ2400006"));
  editor = EditorAt(grid, kelmOf("GBZZZ2400006"));
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_FALSE(EditorAt(grid, kelmOf("GBZZZ2400006")));
  EXPECT_FALSE(matched("GBZZZ2400006"));
  // Delete elsewhere in the row keeps the match.
  UsabilityPick(grid, titres, QStringLiteral("GBZZZ2400006"), QStringLiteral("Chanson à rattacher"));
  grid.setCurrentIndex(titres.index(kelmOf("GBZZZ2400006").row(), scolQte));
  QTest::keyClick(&grid, Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_TRUE(matched("GBZZZ2400006"));
  EXPECT_EQ(Text(form.LTitresRestants->text()), "3 titres restent à identifier");

  ClickNext(form);
  TSaleTableModel& supports = *form.SupportsModel();
  UsabilityPick(*form.VSupports, supports, QStringLiteral("0471100000001"), QStringLiteral("Album CD"));
  EXPECT_EQ(Text(form.LSupportsRestants->text()), "1 support reste à identifier");
  form.VSupports->setCurrentIndex(supports.index(UsabilityRowOf(supports, QStringLiteral("0471100000001")), scolKelm));
  QTest::keyClick(form.VSupports, Qt::Key_Delete);
  EXPECT_EQ(Text(form.LSupportsRestants->text()), "2 supports restent à identifier");

  // The undone lines count as unmatched again, and are exported as such.
  ClickNext(form);
  EXPECT_EQ(Text(form.LTitresInvalides->text()), "3");
  EXPECT_EQ(Text(form.LSupportsInvalides->text()), "2");
  form.Wizard().CustomButton()->click();
  EXPECT_EQ(RunOracle("error_book_dump.py", {(dir / "Erreurs.xlsx").string()}).Output,
            "Titres 15.62 31.25 31.25\nISRC|Titre|Artiste\nFRAB12400002|petites lettres|Minuscule\n"
            "FRAB12400003|Quantité en texte|Texte\n"
            "JPXX02400005|Une chanson dont le titre est bien plus long que c|東京バンド\n"
            "Supports 15.62 31.25 31.25\nUPC|Titre|Artiste\n0471100000001|Album tirets|Groupe\n"
            "5000000000009|Sans déclaration|Autre\n");
}

TEST_F(WizardUsabilityTest, TheMatchingPagesSayHowManyLinesAreLeftToMatch) {
  const fs::path dir = CopyFixtures("app_left", {"export-lower.xlsx", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  ASSERT_NO_FATAL_FAILURE(ReadUpToTheTitles(form, dir, "export-lower.xlsx"));
  EXPECT_TRUE(form.LTitresRestants->isVisible());
  EXPECT_EQ(Text(form.LTitresRestants->text()), "120 titres restent à identifier");
  TSaleTableModel& titres = *form.TitresModel();
  ASSERT_EQ(titres.rowCount(), 120);
  UsabilityPick(*form.VTitres, titres, titres.index(0, scolKey).data().toString(), QStringLiteral("Première"));
  EXPECT_EQ(Text(form.LTitresRestants->text()), "119 titres restent à identifier");
  // Every line but one matched, then all of them, then one undone.
  const int32_t line = form.Tables().mdTitKelm.AsInteger(0, tkNumLigne);
  for (int r = 1; r < 119; ++r) titres.setData(titres.index(r, scolKelm), line, Qt::EditRole);
  EXPECT_EQ(Text(form.LTitresRestants->text()), "1 titre reste à identifier");
  titres.setData(titres.index(119, scolKelm), line, Qt::EditRole);
  EXPECT_EQ(Text(form.LTitresRestants->text()), "0 titre reste à identifier");
  titres.setData(titres.index(7, scolKelm), QVariant(), Qt::EditRole);
  EXPECT_EQ(Text(form.LTitresRestants->text()), "1 titre reste à identifier");

  ClickNext(form);
  EXPECT_TRUE(form.LSupportsRestants->isVisible());
  EXPECT_EQ(Text(form.LSupportsRestants->text()), "30 supports restent à identifier");
  TSaleTableModel& supports = *form.SupportsModel();
  UsabilityPick(*form.VSupports, supports, supports.index(3, scolKey).data().toString(), QStringLiteral("Album CD"));
  EXPECT_EQ(Text(form.LSupportsRestants->text()), "29 supports restent à identifier");
  // The validation page counts the same lines; going back shows them again.
  ClickNext(form);
  EXPECT_EQ(Text(form.LTitresInvalides->text()), "1");
  EXPECT_EQ(Text(form.LSupportsInvalides->text()), "29");
  ClickBack(form);
  ClickBack(form);
  EXPECT_EQ(Text(form.LTitresRestants->text()), "1 titre reste à identifier");
}

// Texts of labels and check boxes on the page that their widget cuts.
std::vector<std::string> CutTexts(QWidget& APage) {
  std::vector<std::string> cut;
  for (QLabel* label : APage.findChildren<QLabel*>())
    if (label->isVisible() && !label->wordWrap() && label->sizeHint().width() > label->width())
      cut.push_back(Text(label->text()));
  for (QCheckBox* box : APage.findChildren<QCheckBox*>())
    if (box->isVisible() && box->sizeHint().width() > box->width()) cut.push_back(Text(box->text()));
  return cut;
}

// Header texts of the view wider than their sections, the text bold as a
// highlighted section shows it, or that end past the view's right edge.
std::vector<std::string> CutHeaders(QTableView& AView) {
  QHeaderView& header = *AView.horizontalHeader();
  QFont bold = header.font();
  bold.setBold(true);
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  std::vector<std::string> cut;
  for (int c = 0; c < header.count(); ++c) {
    if (header.isSectionHidden(c)) continue;
    const QString text = AView.model()->headerData(c, Qt::Horizontal).toString();
    if (QFontMetrics(bold).horizontalAdvance(text) + 2 * margin > header.sectionSize(c) ||
        header.sectionViewportPosition(c) + header.sectionSize(c) > AView.viewport()->width())
      cut.push_back(Text(text) + " (" + std::to_string(header.sectionSize(c)) + " pixels)");
  }
  return cut;
}

TEST_F(WizardUsabilityTest, NothingIsCutAtTheWindowsDefaultSize) {
  // Many lines: the grids are full and the lists scroll.
  const fs::path dir = CopyFixtures("app_sizes", {"export-lower.xlsx", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  form.show();
  ASSERT_EQ(form.size(), QSize(669, 427));
  EXPECT_EQ(CutTexts(*form.dxWizardControlPage1), std::vector<std::string>{});
  ClickNext(form);
  EXPECT_EQ(CutTexts(*form.dxWizardControlPage2), std::vector<std::string>{});
  GoToReading(form, dir / "export-lower.xlsx", dir / "supports.xls", dir / "titres.xls");
  EXPECT_EQ(CutTexts(*form.pTraitement), std::vector<std::string>{});
  const QRect window = QRect(form.mapToGlobal(QPoint(0, 0)), form.size()) & form.screen()->availableGeometry();

  for (const bool titles : {true, false}) {
    SCOPED_TRACE(titles ? "titles" : "products");
    ClickNext(form);
    QTableView& grid = titles ? *form.VTitres : *form.VSupports;
    TSaleTableModel& model = titles ? *form.TitresModel() : *form.SupportsModel();
    ASSERT_GT(model.rowCount(), 20);
    EXPECT_EQ(CutTexts(titles ? *form.pMatchTitres : *form.pMatchSupports), std::vector<std::string>{});
    // While a cell is edited its column's header is highlighted (bold);
    // the list opens inside the window, from the top line as from the
    // lowest one in sight, and shows its columns' headers whole.
    const int lowest = grid.rowAt(grid.viewport()->height() - 1);
    ASSERT_GT(lowest, 5);
    for (const int row : {0, lowest}) {
      SCOPED_TRACE("row " + std::to_string(row));
      const QModelIndex index = model.index(row, scolKelm);
      grid.setCurrentIndex(index);
      grid.edit(index);
      TKelmLookupEdit* editor = EditorAt(grid, index);
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(CutHeaders(grid), std::vector<std::string>{});
      editor->ShowPopup();
      const QRect list = editor->Popup()->frameGeometry();
      EXPECT_TRUE(window.contains(list)) << "list at " << list.x() << "," << list.y() << " " << list.width() << "x"
                                         << list.height();
      EXPECT_GE(editor->ListView()->viewport()->height(),
                5 * editor->ListView()->verticalHeader()->defaultSectionSize());
      EXPECT_EQ(CutHeaders(*editor->ListView()), std::vector<std::string>{});
      // The products' short columns (type, count, reference) show their
      // texts whole; only the title and the label may be cut.
      if (!titles) {
        for (const int c : {1, 3, 4})
          EXPECT_LE(static_cast<QAbstractItemView*>(editor->ListView())->sizeHintForColumn(c),
                    editor->ListView()->horizontalHeader()->sectionSize(c))
              << c;
      }
      editor->HidePopup();
      emit grid.itemDelegateForColumn(scolKelm)->closeEditor(editor);
    }
  }
  ClickNext(form);
  EXPECT_EQ(CutTexts(*form.pValidation), std::vector<std::string>{});
}

// A declared line for the lookup test: title, code (as cleaned).
struct TDeclaredLine {
  const char16_t* Title;
  const char16_t* Code;
};

std::vector<std::string> OfferedTitles(TKelmTables& ATables, bool ATitles) {
  TKelmLookupEdit lookup(ATables, ATitles);
  std::vector<std::string> titles;
  for (int i = 0; i < lookup.Count(); ++i) titles.push_back(Text(lookup.ItemTitle(i)));
  return titles;
}

TEST_F(WizardUsabilityTest, TheLookupsOfferOnlyRealLinesThoseWithoutACodeLast) {
  const TDeclaredLine lines[] = {
      {u"", u""},                      // a blank row
      {u"Zèbre", u"FRAB12400001"},     //
      {u"  ", u""},                    // spaces only
      {u"TOTAL", u""},                 // the totals row
      {u"Total ", u""},                //
      {u"sans code", u""},             // a real line the distributor's codes cannot reach
      {u"Avec zéro", u"0"},            // "0" is no code either
      {u"", u"FRAB12400009"},          // a coded line without a title is still a line
      {u"TOTAL GÉNÉRAL", u""},         // only a title that is exactly the totals' is left out
      {u"abricot", u"3700000000017"},  //
  };
  for (const bool titles : {true, false}) {
    SCOPED_TRACE(titles ? "titles" : "products");
    TKelmTables tables;
    TMemTable& k = titles ? tables.mdTitKelm : tables.mdSupKelm;
    int32_t row = 3;
    for (const auto& line : lines) {
      const int32_t r = k.Append();
      k.SetAsString(r, titles ? int32_t{tkTitre} : int32_t{skTitre}, line.Title);
      k.SetAsString(r, titles ? int32_t{tkCode} : int32_t{skCode}, line.Code);
      k.SetAsInteger(r, titles ? int32_t{tkNumLigne} : int32_t{skNumLigne}, row++);
    }
    // The empty choice, then the coded line without a title.
    EXPECT_EQ(OfferedTitles(tables, titles),
              (std::vector<std::string>{"", "", "abricot", "Zèbre", "Avec zéro", "sans code", "TOTAL GÉNÉRAL"}));
  }
}

TEST_F(WizardUsabilityTest, TheReadingKeepsTheCodesTheLookupsOrderBy) {
  const fs::path dir = CopyFixtures("app_lines", {"export.xls", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  // The declarations' TOTAL rows (a title, no code) and their lines coded
  // "0" or not at all: the first are gone, the others come last.
  EXPECT_EQ(OfferedTitles(form.Tables(), true),
            (std::vector<std::string>{"", "Chanson à rattacher", "Deux et demi", "Première", "Première (radio)",
                                      "Seconde chanson", "Ligne zéro"}));
  EXPECT_EQ(OfferedTitles(form.Tables(), false),
            (std::vector<std::string>{"", "Album CD", "Album numérique", "Album à rattacher", "Autre album",
                                      "Album sans code", "Album zéro"}));
}

TEST_F(WizardUsabilityTest, TheFileDialogOffersWorkbooksAndSpeaksFrench) {
  const fs::path dir = MakeTempDir("app_dialog");
  WriteFileBytes(dir / "titres.xls", "x");
  const std::unique_ptr<QFileDialog> dialog =
      MakeOpenFileDialog(nullptr, QStringLiteral("Sélection du fichier KELM des titres"),
                         QString::fromStdString((dir / "titres.xls").string()));
  EXPECT_EQ(dialog->nameFilters(),
            (QStringList{QStringLiteral("Classeurs (*.xls *.xlsx)"), QStringLiteral("Tous les fichiers (*)")}));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(Text(dialog->windowTitle()), "Sélection du fichier KELM des titres");
  EXPECT_EQ(Text(dialog->directory().absolutePath()), dir.string());

  const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
  XLS_REQUIRE_TOOL(QFile::exists(qm), "Qt's French translation " << Text(qm) << " is absent (qt6-translations-l10n)");
  QTranslator* french = InstallQtFrench(*qApp);
  ASSERT_NE(french, nullptr);
  auto plain = [](QString AText) { return Text(AText.remove(u'&')); };
  QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No |
                           QDialogButtonBox::Close);
  EXPECT_EQ(plain(buttons.button(QDialogButtonBox::Cancel)->text()), "Annuler");
  EXPECT_EQ(plain(buttons.button(QDialogButtonBox::Yes)->text()), "Oui");
  EXPECT_EQ(plain(buttons.button(QDialogButtonBox::No)->text()), "Non");
  EXPECT_EQ(plain(buttons.button(QDialogButtonBox::Close)->text()), "Fermer");
  // Qt's own file dialog, as the offscreen platform shows it.
  const std::unique_ptr<QFileDialog> french_dialog = MakeOpenFileDialog(nullptr, QStringLiteral("t"), QString());
  french_dialog->setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_EQ(plain(french_dialog->labelText(QFileDialog::Reject)), "Annuler");
  EXPECT_EQ(plain(french_dialog->labelText(QFileDialog::Accept)), "Ouvrir");
  QCoreApplication::removeTranslator(french);
  delete french;
}

// The message of an engine failure while reading: the file's name in French
// before the engine's own text, which is the text the engine gives alone.
TEST_F(WizardUsabilityTest, AnEngineErrorNamesItsFileBeforeTheEnginesText) {
  for (const std::string broken : {"export.xlsx", "supports.xls", "titres.xls"}) {
    SCOPED_TRACE(broken);
    const fs::path dir = CopyFixtures("app_named_" + broken, {"export.xlsx", "supports.xls", "titres.xls"});
    WriteFileBytes(dir / broken, "PK\x03\x04 this is not a workbook");
    std::string engine;
    try {
      TXLSSpreadsheet xls;
      xls.SetFilename(U16((dir / broken).string()));
      xls.Read();
    } catch (const EXLSException& e) {
      engine = U8(e.Message());
    }
    ASSERT_FALSE(engine.empty()) << "the engine read a broken file";
    TRecordingServices services;
    TFMain form(services);
    GoToReading(form, dir / "export.xlsx", dir / "supports.xls", dir / "titres.xls");
    ASSERT_FALSE(services.Log.empty());
    // A package that breaks off at once is a damaged workbook.
    EXPECT_EQ(services.Log.back(), "error: Impossible de lire le fichier « " + broken +
                                       " » : ce classeur est endommagé ou incomplet.\n" + engine);
  }
}

// Services whose program folder is refused as a user's would be: the folder's
// write permission decides, which a test running as root cannot get from
// the system.
class TInstalledServices : public TRecordingServices {
 public:
  bool CanWriteIn(const QString& AFolder) const override {
    std::error_code ec;
    const fs::perms p = fs::status(AFolder.toStdString(), ec).permissions();
    return !ec && (p & fs::perms::owner_write) != fs::perms::none;
  }
  QString DocumentsFolder() const override { return Documents; }
  QString Documents;
};

int32_t FirstUnmatched(const TMemTable& ATable) {
  for (int32_t r = 0; r < ATable.RecordCount(); ++r)
    if (TKelmTables::IsUnmatched(ATable, r)) return r;
  return -1;
}

TEST_F(WizardUsabilityTest, TheErrorExportGoesToTheDocumentsWhenTheProgramFolderIsReadOnly) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const fs::path dir = CopyFixtures("app_installed", {"export.xls", "supports.xls", "titres.xls"});
  const fs::path program = MakeTempDir("app_program");
  const fs::path documents = MakeTempDir("app_home") / "Documents" / "Norvane";  // not there yet
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
  TInstalledServices services;
  services.Folder = QString::fromStdString(program.string());
  services.Documents = QString::fromStdString(documents.string());
  TFMain form(services);
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  ClickNext(form);
  services.Log.clear();
  form.Wizard().CustomButton()->click();
  const fs::path errors = documents / "Erreurs.xlsx";
  EXPECT_EQ(services.Log, std::vector<std::string>{"message: Les erreurs ont été exportées dans : " + errors.string()});
  EXPECT_FALSE(fs::exists(program / "Erreurs.xlsx"));
  EXPECT_EQ(RunPython("import sys, openpyxl\n"
                      "wb = openpyxl.load_workbook(sys.argv[1])\n"
                      "print([(ws.title, ws['A1'].value, ws['B2'].value) for ws in wb.worksheets])\n",
                      {errors.string()})
                .Output,
            "[('Titres', 'ISRC', '" +
                Text(QString::fromStdU16String(
                    form.Tables().mdtitres.AsString(FirstUnmatched(form.Tables().mdtitres), sfTitre))) +
                "'), ('Supports', 'UPC', 'Album tirets')]\n");

  // A documents folder that cannot be made: the error names the file.
  WriteFileBytes(documents.parent_path() / "plain", "x");
  services.Documents = QString::fromStdString((documents.parent_path() / "plain" / "Documents").string());
  services.Log.clear();
  form.Wizard().CustomButton()->click();
  ASSERT_EQ(services.Log.size(), 1u);
  EXPECT_EQ(services.Log[0].rfind("error: Impossible d'enregistrer le fichier « Erreurs.xlsx » : ", 0), 0u)
      << services.Log[0];
  fs::permissions(program, fs::perms::owner_all);
}

TEST_F(WizardUsabilityTest, TheSystemDecidesWhetherAFolderIsWritable) {
  TRecordingServices services;
  const fs::path dir = MakeTempDir("app_writable");
  EXPECT_TRUE(services.CanWriteIn(QString::fromStdString(dir.string())));
  EXPECT_FALSE(services.CanWriteIn(QString::fromStdString((dir / "missing").string())));
  EXPECT_FALSE(services.CanWriteIn(QString()));
  if (::geteuid() != 0) {  // root may write anywhere
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(services.CanWriteIn(QString::fromStdString(dir.string())));
    fs::permissions(dir, fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace xls::test
