#include "app/FMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <array>

#include "app/CodeRules.h"
#include "app/MatchGrids.h"
#include "app/WizardHost.h"
#include "app/WizardServices.h"
#include "platform/Exception.h"

namespace xls {

namespace {

QString Q(const std::u16string& AText) { return QString::fromStdU16String(AText); }

const QString KValidationText = QStringLiteral(
    "<p>Vous y êtes presque.\r\n\r\n<p>\r\nEn cliquant sur <b>Terminer</b> vous enregistrerez les ventes dans les "
    "fichiers \r\nKELM.\r\n\r\n<p>\r\nSi vous avez laissé des titres ou des supports sans corrélation avec la base "
    "KELM, \r\nces ventes ne seront pas enregistrées.\r\n\r\n<p>Vous pouvez encore cliquer sur <b>Retour</b> pour "
    "vérifier vos saisies.\r\n\r\n\r\n");

QLineEdit* CountBox(QWidget* AParent) {
  auto* box = new QLineEdit(AParent);
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignRight);
  box->setMaximumWidth(90);
  return box;
}

// The settings of the form: Ostrel / Norvane2Kelm, group FMain.
struct TFormStorage {
  QSettings Settings{QStringLiteral("Ostrel"), QStringLiteral("Norvane2Kelm")};
  TFormStorage() { Settings.beginGroup(QStringLiteral("FMain")); }
};

}  // namespace

template <class TCall>
void TFMain::Guarded(TCall ACall) {
  try {
    ACall();
  } catch (const EXLSException& e) {
    FServices.ShowError(this, Q(e.Message()));
  } catch (const std::exception& e) {
    FServices.ShowError(this, QString::fromUtf8(e.what()));
  }
}

TFMain::TFMain(TWizardServices& AServices, QWidget* AParent) : QWidget(AParent), FServices(AServices) {
  setWindowTitle(QStringLiteral("Norvane 2 Kelm - Version 1.06"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  resize(669, 427);
  // The reading runs on a thread of its own: what it shows reaches the
  // widgets through the relay, in order; a message box holds the reading
  // until the user closed it.
  FWork = std::make_unique<TDeclarationWork>(
      FTables,
      TDeclarationEvents{[this](const std::u16string& t) {
                           FRelay.PostAndWait([this, t] { FServices.ShowMessage(this, Q(t)); });
                         },
                         [this](const std::u16string& t) { FRelay.Post([this, t] { m->appendPlainText(Q(t)); }); },
                         [this](int32_t AMax) { FRelay.Post([this, AMax] { pb->setMaximum(std::max(AMax, 0)); }); },
                         [this](int32_t APos) { FRelay.Post([this, APos] { pb->setValue(APos); }); },
                         [this](TCountBox ABox, int32_t ACount) {
                           FRelay.Post([this, ABox, ACount] {
                             QLineEdit* boxes[] = {ENbTitresNorvane, ENbSupportsNorvane, ENbTitresKELM,
                                                   ENbSupportsKELM};
                             boxes[ABox]->setText(QString::number(ACount));
                           });
                         },
                         [this](TReadCheck ACheck) {
                           FRelay.Post([this, ACheck] {
                             (ACheck == rcTitresNorvane ? ckTitresNorvane : ckSupportsNorvane)->setChecked(true);
                           });
                         },
                         [this] { return FRelay.Stopped(); }});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FWiz = new TWizardHost(this);
  layout->addWidget(FWiz);
  FWiz->CustomButton()->setText(QStringLiteral("Exporter les erreurs"));
  BuildPages();
  FWiz->OnButtonClick = [this](TWizardButton b) { wizButtonClick(b); };
  FWiz->OnPageChanging = [this](QWidget* p, bool& allow) { wizPageChanging(p, allow); };
  FWiz->OnPageChanged = [this] { Guarded([this] { wizPageChanged(); }); };
  connect(FWiz->CustomButton(), &QPushButton::clicked, this, [this] { ExportErrorsClick(); });
  // The wizard shows its first page before the form's own start-up runs;
  // the saved paths come back last.
  FWiz->SelectFirstPage();
  FormCreate();
  RestorePaths();
}

TFMain::~TFMain() {
  // A reading still running stops at its next row; it must be over before
  // the workbooks and tables it fills go.
  FRelay.Stop();
  if (FReader) FReader->wait();
  StorePaths();
  // The grids outlive the tables (widgets go after the form's members): they
  // must not show a table's rows while the form closes around them.
  FTitresModel->SetBound(false);
  FSupportsModel->SetBound(false);
}

void TFMain::BuildPages() {
  auto* welcome = new QWidget;
  auto* wl = new QVBoxLayout(welcome);
  auto* text =
      new QLabel(QStringLiteral("Ce logiciel remplit automatiquement vos fichiers de déclaration KELM à partir "
                                "du fichier \"Export for KELM\" généré par Norvane."),
                 welcome);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  wl->addWidget(text);
  dxWizardControlPage1 = welcome;
  FWiz->AddPage(welcome, QStringLiteral("Bienvenue"), QString());

  dxWizardControlPage2 = BuildFilePage();
  FWiz->AddPage(dxWizardControlPage2, QStringLiteral("Sélection des fichiers"),
                QStringLiteral("Sélectionnez soigneusement les fichiers fournis par la KELM et celui téléchargé sur "
                               "le site de Norvane"));
  pTraitement = BuildReadingPage();
  FWiz->AddPage(pTraitement, QStringLiteral("Lecture des fichiers"), QStringLiteral("Vos fichiers sont analysés"));

  pMatchTitres = BuildMatchPage(true);
  FWiz->AddPage(pMatchTitres, QStringLiteral("Corrélation manuelle des titres"),
                QStringLiteral("Les titres ci-dessous n'ont pas pu être corrélés automatiquement aux données KELM "
                               "avec leur code ISRC. Sélectionnez dans la colonne \"Correspondance KELM\" le titre "
                               "auquel rattacher ces ventes. "));
  pMatchSupports = BuildMatchPage(false);
  FWiz->AddPage(pMatchSupports, QStringLiteral("Corrélation manuelle des supports"),
                QStringLiteral("Les supports ci-dessous n'ont pas pu être corrélés automatiquement aux données KELM "
                               "avec leur code UPC. Sélectionnez dans la colonne \"Correspondance KELM\" le support "
                               "auquel rattacher ces ventes. "));
  pValidation = BuildValidationPage();
  FWiz->AddPage(pValidation, QStringLiteral("Validation"), QString());
}

QWidget* TFMain::BuildFilePage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto pathBox = [this](QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& ALabel, QLineEdit*& ABox,
                        QPushButton*& AButton, const QString& ATitle) {
    AGrid->addWidget(new QLabel(ALabel, AParent), ARow, 1, 1, 2);
    ABox = new QLineEdit(AParent);
    AButton = new QPushButton(QStringLiteral("..."), AParent);
    AButton->setFixedWidth(28);
    AButton->setAutoDefault(true);  // Return on the focused button opens its dialog
    AGrid->addWidget(ABox, ARow + 1, 1);
    AGrid->addWidget(AButton, ARow + 1, 2);
    QLineEdit* box = ABox;
    connect(AButton, &QPushButton::clicked, this, [this, box, ATitle] { Browse(box, ATitle); });
  };
  auto group = [page](const QString& ATitle, QStyle::StandardPixmap AIcon) {
    auto* g = new QGroupBox(ATitle, page);
    auto* grid = new QGridLayout(g);
    auto* picture = new QLabel(g);
    picture->setPixmap(page->style()->standardIcon(AIcon).pixmap(40, 40));
    grid->addWidget(picture, 0, 0, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    return std::pair{g, grid};
  };
  auto [kelm, kelmGrid] = group(QStringLiteral("Fichiers KELM à remplir"), QStyle::SP_DirIcon);
  pathBox(kelm, kelmGrid, 0, QStringLiteral("Fichiers de déclaration des SUPPORTS"), EKelmSupports, EKelmSupportsButton,
          QStringLiteral("Sélection du fichier KELM des supports"));
  pathBox(kelm, kelmGrid, 2, QStringLiteral("Fichier de déclaration des TITRES"), EKelmTitres, EKelmTitresButton,
          QStringLiteral("Sélection du fichier KELM des titres"));
  auto [norvane, norvaneGrid] = group(QStringLiteral("Export depuis le backstage Norvane"), QStyle::SP_DriveNetIcon);
  pathBox(norvane, norvaneGrid, 0, QStringLiteral("Fichier d'export des ventes Norvane \"pour la KELM\""), ENorvaneFile,
          ENorvaneFileButton, QStringLiteral("Sélection du fichier Norvane : \"Export for KELM\""));
  layout->addWidget(kelm);
  layout->addWidget(norvane);
  layout->addStretch(1);
  return page;
}

QWidget* TFMain::BuildReadingPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  ckTitresNorvane = new QCheckBox(QStringLiteral("Titres Norvane"), page);
  ckSupportsNorvane = new QCheckBox(QStringLiteral("Supports Norvane"), page);
  for (QCheckBox* ck : {ckTitresNorvane, ckSupportsNorvane}) ck->setAttribute(Qt::WA_TransparentForMouseEvents);
  grid->addWidget(ckTitresNorvane, 0, 0);
  grid->addWidget(ENbTitresNorvane = CountBox(page), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Titres KELM"), page), 0, 3);
  grid->addWidget(ENbTitresKELM = CountBox(page), 0, 4);
  grid->addWidget(ckSupportsNorvane, 1, 0);
  grid->addWidget(ENbSupportsNorvane = CountBox(page), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Supports KELM"), page), 1, 3);
  grid->addWidget(ENbSupportsKELM = CountBox(page), 1, 4);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);
  pb = new QProgressBar(page);
  pb->setTextVisible(false);
  pb->setValue(0);
  layout->addWidget(pb);
  m = new QPlainTextEdit(page);
  m->setReadOnly(true);
  layout->addWidget(m, 1);
  return page;
}

QWidget* TFMain::BuildMatchPage(bool ATitles) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  TSaleTableModel*& model = ATitles ? FTitresModel : FSupportsModel;
  QTableView* grid = BuildGrid(model, ATitles);
  (ATitles ? VTitres : VSupports) = grid;
  auto* left = new QLabel(page);
  (ATitles ? LTitresRestants : LSupportsRestants) = left;
  layout->addWidget(grid, 1);
  layout->addWidget(left);
  // How many lines are left, after every choice: with many lines most of
  // them are out of sight.
  auto count = [model, left, ATitles] {
    if (model->Bound()) left->setText(Q(RemainingText(ATitles, TKelmTables::UnmatchedCount(model->Table()))));
  };
  connect(model, &QAbstractItemModel::modelReset, left, count);
  connect(model, &QAbstractItemModel::dataChanged, left, count);
  return page;
}

QTableView* TFMain::BuildGrid(TSaleTableModel*& AModel, bool ATitles) {
  auto* view = new TSaleGrid;
  AModel = new TSaleTableModel(FTables, ATitles, view);
  view->setModel(AModel);
  view->setItemDelegateForColumn(scolKelm, new TKelmLookupDelegate(FTables, ATitles, view));
  view->setColumnHidden(scolRecord, true);
  view->setColumnHidden(scolDone, true);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  view->horizontalHeader()->setSectionResizeMode(scolQte, QHeaderView::ResizeToContents);
  view->horizontalHeader()->setSectionResizeMode(scolKey, QHeaderView::Interactive);
  view->horizontalHeader()->setSectionResizeMode(scolKelm, QHeaderView::Interactive);  // sized by the grid
  view->setColumnWidth(scolKey, 100);
  view->horizontalHeader()->setMinimumSectionSize(80);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  view->verticalHeader()->setDefaultSectionSize(22);
  return view;
}

QWidget* TFMain::BuildValidationPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* text = new QLabel(KValidationText, page);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Titres non identifiés"), page), 0, 0);
  grid->addWidget(LTitresInvalides = new QLabel(QStringLiteral("0"), page), 0, 1, Qt::AlignRight);
  grid->addWidget(new QLabel(QStringLiteral("Supports non identifiés"), page), 1, 0);
  grid->addWidget(LSupportsInvalides = new QLabel(QStringLiteral("0"), page), 1, 1, Qt::AlignRight);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);
  ckFixIsrc = new QCheckBox(QStringLiteral("Corriger les codes ISRC dans le fichier de la KELM"), page);
  ckFixIsrc->setChecked(true);
  layout->addWidget(ckFixIsrc);
  layout->addStretch(1);
  return page;
}

void TFMain::FormCreate() {
  FEnArriere = false;
  ENorvaneFile->clear();
  EKelmSupports->clear();
  EKelmTitres->clear();
}

void TFMain::RestorePaths() {
  TFormStorage s;
  ENorvaneFile->setText(s.Settings.value(QStringLiteral("ENorvaneFile.Text")).toString());
  EKelmSupports->setText(s.Settings.value(QStringLiteral("EKelmSupports.Text")).toString());
  EKelmTitres->setText(s.Settings.value(QStringLiteral("EKelmTitres.Text")).toString());
}

void TFMain::StorePaths() {
  TFormStorage s;
  s.Settings.setValue(QStringLiteral("ENorvaneFile.Text"), ENorvaneFile->text());
  s.Settings.setValue(QStringLiteral("EKelmSupports.Text"), EKelmSupports->text());
  s.Settings.setValue(QStringLiteral("EKelmTitres.Text"), EKelmTitres->text());
  s.Settings.sync();
}

void TFMain::closeEvent(QCloseEvent* AEvent) {
  if (FWiz->Busy()) {  // not while the workbooks are being read
    AEvent->ignore();
    return;
  }
  StorePaths();
  AEvent->accept();
}

void TFMain::Browse(QLineEdit* ABox, const QString& ATitle) {
  Guarded([&] {
    if (auto chosen = FServices.OpenFile(this, ATitle, ABox->text())) ABox->setText(*chosen);
  });
}

void TFMain::wizButtonClick(int AButton) {
  switch (AButton) {
    case wzbFinish:
      Guarded([this] {
        FWork->WriteDeclarations(ckFixIsrc->isChecked());
        close();
      });
      break;
    case wzbBack:
      FEnArriere = true;
      break;
    case wzbNext:
      FEnArriere = false;
      break;
  }
}

void TFMain::wizPageChanging(QWidget* ANewPage, bool& AAllow) {
  try {
    // After a reading that failed, the matching pages would offer nothing
    // and the validation page would count "0" unmatched as if all went well.
    if (FWiz->ActivePage() == pTraitement && ANewPage == pMatchTitres &&
        !(FWork->SupportsReadComplete() && FWork->TitresReadComplete())) {
      FServices.ShowMessage(this, Q(ReadFailureText()));
      AAllow = false;
      return;
    }
    if (ANewPage == pTraitement) {
      const std::pair<QLineEdit*, const char*> checks[] = {{ENorvaneFile, "Fichier Norvane introuvable"},
                                                           {EKelmSupports, "Fichier supports KELM introuvable"},
                                                           {EKelmTitres, "Fichier titres KELM introuvable"}};
      for (const auto& [box, message] : checks)
        if (box->text().isEmpty() || !QFileInfo(box->text()).isFile()) {
          FServices.ShowMessage(this, QString::fromUtf8(message));
          AAllow = false;
          return;
        }
    }
    if (ANewPage == pValidation) {
      LTitresInvalides->setText(QString::number(TKelmTables::UnmatchedCount(FTables.mdtitres)));
      LSupportsInvalides->setText(QString::number(TKelmTables::UnmatchedCount(FTables.mdSupports)));
    }
    FWiz->CustomButton()->setVisible(ANewPage == pMatchTitres || ANewPage == pMatchSupports || ANewPage == pValidation);
  } catch (const std::exception& e) {
    AAllow = false;
    FServices.ShowError(this, QString::fromUtf8(e.what()));
  }
}

void TFMain::wizPageChanged() {
  QWidget* page = FWiz->ActivePage();
  // The grids see their table, filtered, only while their page is shown.
  for (auto [model, own] : {std::pair{FTitresModel, pMatchTitres}, std::pair{FSupportsModel, pMatchSupports}}) {
    model->Table().SetFiltered(page == own);
    model->SetBound(page == own);
  }
  if (!FEnArriere) {
    ckTitresNorvane->setChecked(false);
    ckSupportsNorvane->setChecked(false);
    m->clear();
    if (page == pTraitement) ReadAndMatch();
  }
}

void TFMain::ReadAndMatch() {
  FWiz->SetBusy(true);
  for (QLineEdit* box : {ENbTitresNorvane, ENbSupportsNorvane, ENbTitresKELM, ENbSupportsKELM}) box->clear();
  pb->setValue(0);
  // The workbooks and the tables belong to the reading thread until it
  // reports its end; the wizard stays busy (no page change, no closing)
  // meanwhile.
  FReader.reset(QThread::create([this, files = std::array{ENorvaneFile->text().toStdU16String(),
                                                          EKelmSupports->text().toStdU16String(),
                                                          EKelmTitres->text().toStdU16String()}] {
    std::exception_ptr failure;
    try {
      FWork->ReadAndMatch(files[0], files[1], files[2]);
    } catch (...) {
      failure = std::current_exception();
    }
    FRelay.Post([this, failure] { ReadingDone(failure); });
  }));
  FReader->setObjectName(QStringLiteral("Lecture"));  // the thread's name in a debugger
  FReader->start();
}

void TFMain::ReadingDone(std::exception_ptr AFailure) {
  FReader->wait();
  FReader.reset();
  FWiz->SetBusy(false);
  if (!AFailure) return;
  // Kept on the page once the error box is closed.
  m->appendPlainText(Q(ReadFailureText()));
  Guarded([&] { std::rethrow_exception(AFailure); });
}

std::u16string TFMain::ReadFailureText() const { return u"Lecture interrompue : " + FWork->ReadFailure(); }

void TFMain::ExportErrorsClick() {
  Guarded([this] {
    QString folder = FServices.ProgramFolder();
    // An installed program sits where the user cannot write (/usr/bin,
    // /opt): the export then goes to the user's documents.
    if (!FServices.CanWriteIn(folder)) {
      folder = FServices.DocumentsFolder();
      QDir().mkpath(folder);  // a failure shows when the file is written
    }
    FWork->ExportErrors(folder.toStdU16String());
  });
}

}  // namespace xls
