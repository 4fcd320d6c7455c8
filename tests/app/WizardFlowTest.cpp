// The wizard's flow: start-up, the file page and its dialogs, the veto on
// missing files, the export button, Back and Next, the remembered paths.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "WizardHarness.h"
#include "app/MatchGrids.h"
#include "app/WizardHost.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

class WizardFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    QSettings().clear();
    QSettings(QStringLiteral("Ostrel"), QStringLiteral("Norvane2Kelm")).clear();
  }
};

TEST_F(WizardFlowTest, TheWizardRaisesItsEventsInOrderAndHonoursTheVeto) {
  TWizardHost wiz;
  QWidget pages[3];
  for (QWidget& p : pages) wiz.AddPage(&p, QStringLiteral("t"), QString());
  std::vector<std::string> events;
  bool refuse = false;
  auto name = [&](QWidget* p) { return std::to_string(p - pages); };
  wiz.OnButtonClick = [&](TWizardButton b) { events.push_back("click " + std::to_string(b)); };
  wiz.OnPageChanging = [&](QWidget* p, bool& allow) {
    events.push_back("changing " + name(p) + " from " + (wiz.ActivePage() ? name(wiz.ActivePage()) : "-"));
    allow = !refuse;
  };
  wiz.OnPageChanged = [&] { events.push_back("changed " + name(wiz.ActivePage())); };
  wiz.SelectFirstPage();
  wiz.NextButton()->click();
  refuse = true;
  wiz.NextButton()->click();
  wiz.BackButton()->click();
  refuse = false;
  wiz.BackButton()->click();
  wiz.FinishButton()->setEnabled(true);
  wiz.FinishButton()->click();
  EXPECT_EQ(events, (std::vector<std::string>{"changing 0 from -", "changed 0",             //
                                              "click 1", "changing 1 from 0", "changed 1",  //
                                              "click 1", "changing 2 from 1",               // refused
                                              "click 0", "changing 0 from 1",               // refused
                                              "click 0", "changing 0 from 1", "changed 0",  //
                                              "click 2"}));
  EXPECT_EQ(wiz.ActivePageIndex(), 0);
  EXPECT_FALSE(wiz.BackButton()->isEnabled());
}

TEST_F(WizardFlowTest, StartsOnTheWelcomePageWithItsTexts) {
  TRecordingServices services;
  TFMain form(services);
  TWizardHost& wiz = form.Wizard();
  EXPECT_EQ(Text(form.windowTitle()), "Norvane 2 Kelm - Version 1.06");
  ASSERT_EQ(wiz.PageCount(), 6);
  const char* titles[] = {"Bienvenue",
                          "Sélection des fichiers",
                          "Lecture des fichiers",
                          "Corrélation manuelle des titres",
                          "Corrélation manuelle des supports",
                          "Validation"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(wiz.PageTitle(i)), titles[i]);
  EXPECT_EQ(wiz.ActivePage(), form.dxWizardControlPage1);
  EXPECT_FALSE(form.EnArriere());
  EXPECT_EQ(Text(wiz.BackButton()->text()), "Retour");
  EXPECT_EQ(Text(wiz.NextButton()->text()), "Suite");
  EXPECT_EQ(Text(wiz.FinishButton()->text()), "Terminer");
  EXPECT_EQ(Text(wiz.CustomButton()->text()), "Exporter les erreurs");
  EXPECT_FALSE(wiz.CustomButton()->isVisibleTo(&form));
  EXPECT_TRUE(form.ckFixIsrc->isChecked());
  EXPECT_EQ(Text(form.ckFixIsrc->text()), "Corriger les codes ISRC dans le fichier de la KELM");
  const QList<QLabel*> labels = form.pValidation->findChildren<QLabel*>();
  ASSERT_FALSE(labels.isEmpty());
  EXPECT_EQ(Text(labels.front()->text()),
            "<p>Vous y êtes presque.\r\n\r\n<p>\r\nEn cliquant sur <b>Terminer</b> vous enregistrerez les ventes "
            "dans les fichiers \r\nKELM.\r\n\r\n<p>\r\nSi vous avez laissé des titres ou des supports sans "
            "corrélation avec la base KELM, \r\nces ventes ne seront pas enregistrées.\r\n\r\n<p>Vous pouvez "
            "encore cliquer sur <b>Retour</b> pour vérifier vos saisies.\r\n\r\n\r\n");
  EXPECT_EQ(Text(form.LTitresInvalides->text()), "0");
  EXPECT_TRUE(services.Log.empty());
}

TEST_F(WizardFlowTest, TheDotButtonsOpenTheDialogWithTheirTitles) {
  TRecordingServices services;
  TFMain form(services);
  form.ENorvaneFile->setText(QStringLiteral("/old/export.xlsx"));
  services.NextFile = QStringLiteral("/new/export.xlsx");
  form.ENorvaneFileButton->click();
  EXPECT_EQ(Text(form.ENorvaneFile->text()), "/new/export.xlsx");
  services.NextFile = std::nullopt;  // cancelled: the box keeps its text
  form.EKelmSupports->setText(QStringLiteral("/keep.xls"));
  form.EKelmSupportsButton->click();
  EXPECT_EQ(Text(form.EKelmSupports->text()), "/keep.xls");
  form.EKelmTitresButton->click();
  EXPECT_EQ(services.DialogTitles, (std::vector<std::string>{"Sélection du fichier Norvane : \"Export for KELM\"",
                                                             "Sélection du fichier KELM des supports",
                                                             "Sélection du fichier KELM des titres"}));
  EXPECT_EQ(services.DialogStarts, (std::vector<std::string>{"/old/export.xlsx", "/keep.xls", ""}));
}

TEST_F(WizardFlowTest, NextOnTheFilePageIsRefusedForTheFirstMissingFile) {
  const fs::path dir = MakeTempDir("app_veto");
  for (const char* n : {"e.xls", "s.xls", "t.xls"}) WriteFileBytes(dir / n, "x");
  const std::string e = (dir / "e.xls").string(), s = (dir / "s.xls").string(), t = (dir / "t.xls").string();
  const std::string none = (dir / "none.xls").string();
  struct TCase {
    std::string Export, Supports, Titres, Message;
  };
  const TCase cases[] = {
      {"", s, t, "message: Fichier Norvane introuvable"},
      {none, s, t, "message: Fichier Norvane introuvable"},
      {"", "", "", "message: Fichier Norvane introuvable"},
      {dir.string(), s, t, "message: Fichier Norvane introuvable"},  // a folder is no file
      {e, "", t, "message: Fichier supports KELM introuvable"},
      {e, none, none, "message: Fichier supports KELM introuvable"},
      {e, s, none, "message: Fichier titres KELM introuvable"},
  };
  for (const TCase& c : cases) {
    TRecordingServices services;
    TFMain form(services);
    ClickNext(form);
    ASSERT_EQ(form.Wizard().ActivePage(), form.dxWizardControlPage2);
    form.ENorvaneFile->setText(QString::fromStdString(c.Export));
    form.EKelmSupports->setText(QString::fromStdString(c.Supports));
    form.EKelmTitres->setText(QString::fromStdString(c.Titres));
    ClickNext(form);
    EXPECT_EQ(form.Wizard().ActivePage(), form.dxWizardControlPage2) << c.Message;
    EXPECT_EQ(services.Log, std::vector<std::string>{c.Message});
  }
}

TEST_F(WizardFlowTest, BackAndNextNeverReadAgainAndTheExportButtonFollowsThePage) {
  XLS_REQUIRE_APP_FIXTURES();
  const fs::path dir = CopyFixtures("app_nav", {"export.xls", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  TWizardHost& wiz = form.Wizard();
  auto exportShown = [&] { return wiz.CustomButton()->isVisibleTo(&form); };
  EXPECT_FALSE(exportShown());
  ClickNext(form);
  EXPECT_FALSE(exportShown());
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  ASSERT_EQ(wiz.ActivePage(), form.pTraitement);
  EXPECT_FALSE(exportShown());
  ClickNext(form);
  EXPECT_EQ(wiz.ActivePage(), form.pMatchTitres);
  EXPECT_TRUE(exportShown());
  // Reaching a page with Next clears the reading page's check boxes and memo.
  EXPECT_FALSE(form.ckTitresNorvane->isChecked());
  EXPECT_TRUE(form.m->toPlainText().isEmpty());
  // The grid shows the unmatched titles only, and only on its own page.
  EXPECT_EQ(form.TitresModel()->rowCount(), 4);
  EXPECT_EQ(form.SupportsModel()->rowCount(), 0);
  ClickNext(form);
  EXPECT_EQ(wiz.ActivePage(), form.pMatchSupports);
  EXPECT_TRUE(exportShown());
  EXPECT_EQ(form.TitresModel()->rowCount(), 0);
  EXPECT_EQ(form.SupportsModel()->rowCount(), 2);
  ClickNext(form);
  EXPECT_EQ(wiz.ActivePage(), form.pValidation);
  EXPECT_TRUE(exportShown());
  EXPECT_EQ(Text(form.LTitresInvalides->text()), "4");
  EXPECT_EQ(Text(form.LSupportsInvalides->text()), "2");

  // A hand match made now survives Back to the reading page and Next again:
  // nothing is read twice.
  form.Tables().mdtitres.SetAsInteger(5, sfNumLigneKelm, 7);
  TXLSWorksheet& titres = *form.Work().Titres().Items(0);
  titres.SetAsInteger(0, 20, 12345);  // a mark in the workbook in memory
  ClickBack(form);
  EXPECT_TRUE(form.EnArriere());
  ClickBack(form);
  ClickBack(form);
  ASSERT_EQ(wiz.ActivePage(), form.pTraitement);
  EXPECT_FALSE(exportShown());
  ClickNext(form);
  EXPECT_FALSE(form.EnArriere());
  ClickNext(form);
  ClickNext(form);
  ASSERT_EQ(wiz.ActivePage(), form.pValidation);
  EXPECT_EQ(form.Tables().mdtitres.AsInteger(5, sfNumLigneKelm), 7);
  EXPECT_EQ(form.Work().Titres().Items(0)->AsInteger(0, 20), 12345);
  EXPECT_EQ(Text(form.LTitresInvalides->text()), "3");
  EXPECT_TRUE(services.Log.size() == 1) << ::testing::PrintToString(services.Log);

  // Entering the reading page by Back checks the files again.
  ClickBack(form);
  ClickBack(form);
  fs::remove(dir / "titres.xls");
  services.Log.clear();
  ClickBack(form);
  EXPECT_EQ(wiz.ActivePage(), form.pMatchTitres);
  EXPECT_EQ(services.Log, std::vector<std::string>{"message: Fichier titres KELM introuvable"});
}

TEST_F(WizardFlowTest, WhileReadingTheButtonsAreDisabledAndTheWindowDoesNotClose) {
  XLS_REQUIRE_APP_FIXTURES();
  const fs::path dir = CopyFixtures("app_busy", {"export.xls", "supports.xls", "titres.xls"});
  TRecordingServices services;
  TFMain form(services);
  form.show();
  ClickNext(form);
  form.ENorvaneFile->setText(QString::fromStdString((dir / "export.xls").string()));
  form.EKelmSupports->setText(QString::fromStdString((dir / "supports.xls").string()));
  form.EKelmTitres->setText(QString::fromStdString((dir / "titres.xls").string()));
  // Runs while the reading goes on beside the window.
  bool ran = false, busy = false, anyEnabled = true, closed = true;
  QTimer::singleShot(0, &form, [&] {
    ran = true;
    TWizardHost& wiz = form.Wizard();
    busy = wiz.Busy();
    anyEnabled = wiz.BackButton()->isEnabled() || wiz.NextButton()->isEnabled() || wiz.FinishButton()->isEnabled() ||
                 wiz.CustomButton()->isEnabled();
    wiz.NextButton()->click();  // ignored
    closed = form.close();
  });
  ClickNext(form);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(anyEnabled);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Wizard().ActivePage(), form.pTraitement);
  EXPECT_FALSE(form.Wizard().Busy());
  EXPECT_TRUE(form.Wizard().NextButton()->isEnabled());
  // One progress for the reading and the rows of all three workbooks, full
  // at the end.
  EXPECT_GT(form.pb->maximum(), 0);
  EXPECT_EQ(form.pb->value(), form.pb->maximum());
}

TEST_F(WizardFlowTest, ThePathsComeBackAfterARestart) {
  {
    TRecordingServices services;
    TFMain form(services);
    EXPECT_TRUE(form.ENorvaneFile->text().isEmpty());
    form.ENorvaneFile->setText(QStringLiteral("/data/Export for KELM.xlsx"));
    form.EKelmSupports->setText(QStringLiteral("/data/supports é.xls"));
    form.EKelmTitres->setText(QStringLiteral("/data/titres.xls"));
    form.close();
  }
  {
    QSettings settings(QStringLiteral("Ostrel"), QStringLiteral("Norvane2Kelm"));
    settings.beginGroup(QStringLiteral("FMain"));
    EXPECT_EQ(Text(settings.value(QStringLiteral("ENorvaneFile.Text")).toString()), "/data/Export for KELM.xlsx");
    EXPECT_EQ(Text(settings.value(QStringLiteral("EKelmSupports.Text")).toString()), "/data/supports é.xls");
    EXPECT_EQ(Text(settings.value(QStringLiteral("EKelmTitres.Text")).toString()), "/data/titres.xls");
  }
  TRecordingServices services;
  TFMain form(services);
  EXPECT_EQ(Text(form.ENorvaneFile->text()), "/data/Export for KELM.xlsx");
  EXPECT_EQ(Text(form.EKelmSupports->text()), "/data/supports é.xls");
  EXPECT_EQ(Text(form.EKelmTitres->text()), "/data/titres.xls");
}

}  // namespace
}  // namespace xls::test
