// Reading and automatic matching, driven through the real form on generated
// exports and declarations.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <map>

#include "WizardHarness.h"
#include "app/WizardHost.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls::test {
namespace {

namespace fs = std::filesystem;

class WizardReadingTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_APP_FIXTURES();
  }
};

struct TSale {
  std::u16string Key;
  int32_t Qte;
  bool Done;
  bool operator==(const TSale&) const = default;
};

void PrintTo(const TSale& ASale, std::ostream* AOut) {
  *AOut << U8(ASale.Key) << "=" << ASale.Qte << (ASale.Done ? " done" : "");
}

std::vector<TSale> Sales(const TMemTable& ATable) {
  std::vector<TSale> result;
  for (int32_t r = 0; r < ATable.RecordCount(); ++r)
    result.push_back({ATable.AsString(r, sfKey), ATable.AsInteger(r, sfQte), ATable.AsBoolean(r, sfDone)});
  return result;
}

TEST_P(WizardReadingTest, ReadsTheExportAndMatchesBothDeclarationsByCode) {
  const std::string exportName = GetParam();
  // A folder name with an accent and a space, as users have them.
  const fs::path dir = CopyFixtures("app_read", {exportName, "supports.xls", "titres.xls"}) / "Déclarations 2026";
  fs::create_directory(dir);
  for (const std::string& name : {exportName, std::string("supports.xls"), std::string("titres.xls")})
    fs::rename(dir.parent_path() / name, dir / name);
  TRecordingServices services;
  TFMain form(services);
  GoToReading(form, dir / exportName, dir / "supports.xls", dir / "titres.xls");
  ASSERT_EQ(form.Wizard().ActivePage(), form.pTraitement) << ::testing::PrintToString(services.Log);

  // Messages in order: the products sheet without a quantity header only.
  EXPECT_EQ(services.Log, (std::vector<std::string>{"message: Onglet Supports 3: colonne quantité introuvable"}));
  EXPECT_TRUE(form.ckTitresNorvane->isChecked());
  EXPECT_TRUE(form.ckSupportsNorvane->isChecked());
  EXPECT_EQ(Text(form.ENbTitresNorvane->text()), "6");
  EXPECT_EQ(Text(form.ENbSupportsNorvane->text()), "4");
  EXPECT_EQ(Text(form.ENbTitresKELM->text()), "7");
  EXPECT_EQ(Text(form.ENbSupportsKELM->text()), "7");
  EXPECT_EQ(Text(form.m->toPlainText()), "Supports : 2 ok, 2 non identifiés\nTitres : 2 ok, 4 non identifiés");
  EXPECT_TRUE(form.Wizard().NextButton()->isEnabled());

  // One row per cleaned code, summed over rows and sheets; lower case is
  // folded to capitals; text counts 0 and 2.5 counts 2.
  const auto& t = form.Tables();
  EXPECT_EQ(Sales(t.mdtitres), (std::vector<TSale>{{u"FRAB12400001", 15, true},
                                                   {u"FRAB12400002", 1, false},
                                                   {u"FRAB12400003", 0, false},
                                                   {u"FRAB12400004", 2, true},
                                                   {u"JPXX02400005", 7, false},
                                                   {u"GBZZZ2400006", 4, false}}));
  EXPECT_EQ(Sales(t.mdSupports), (std::vector<TSale>{{u"123456789012", 4, true},
                                                     {u"3700000000017", 11, true},
                                                     {u"0471100000001", 1, false},
                                                     {u"5000000000009", 8, false}}));
  // Titles cut at 50 characters, accents and CJK kept; no hand match yet.
  const int32_t jp = t.mdtitres.Locate(sfKey, u"JPXX02400005");
  EXPECT_EQ(t.mdtitres.AsString(jp, sfTitre), u"Une chanson dont le titre est bien plus long que c");
  EXPECT_EQ(t.mdtitres.AsString(jp, sfArtiste), u"東京バンド");
  EXPECT_EQ(t.mdtitres.AsString(0, sfArtiste), u"Zoé Lumière");
  for (int32_t r = 0; r < t.mdtitres.RecordCount(); ++r) EXPECT_TRUE(t.mdtitres.IsNull(r, sfNumLigneKelm));

  // Declared lines: every line from the fourth row on, with its row index.
  ASSERT_EQ(t.mdTitKelm.RecordCount(), 7);
  EXPECT_EQ(t.mdTitKelm.AsString(0, tkTitre), u"Première");
  EXPECT_EQ(t.mdTitKelm.AsString(0, tkArtiste), u"Zoé Lumière / Invité");
  EXPECT_EQ(t.mdTitKelm.AsString(1, tkArtiste), u"Zoé Lumière / ");
  EXPECT_EQ(t.mdTitKelm.AsInteger(0, tkNumLigne), 3);
  EXPECT_EQ(t.mdTitKelm.AsInteger(6, tkNumLigne), 9);
  ASSERT_EQ(t.mdSupKelm.RecordCount(), 7);
  // REFER1 appears twice: the rightmost column wins.
  EXPECT_EQ(t.mdSupKelm.AsString(0, skRef), u"REF-A");
  EXPECT_EQ(t.mdSupKelm.AsString(0, skTypeSdrm), u"302");
  EXPECT_EQ(t.LibelleType(0), u"CD LP (CD normal)");
  EXPECT_EQ(t.mdSupKelm.AsInteger(4, skNbTitres), 20);
  EXPECT_EQ(t.mdSupKelm.AsInteger(4, skNumLigne), 7);
  EXPECT_EQ(form.Work().SupportsColumn(scQte), 5);
  EXPECT_EQ(form.Work().SupportsColumn(scRef), 7);

  // The quantities are in the declarations (in memory), both lines of a
  // repeated ISRC included; code "0" lines are never matched.
  TXLSWorksheet& titres = *form.Work().Titres().Items(0);
  EXPECT_EQ(titres.AsInteger(26, 3), 15);
  EXPECT_EQ(titres.AsInteger(26, 4), 15);
  EXPECT_EQ(titres.AsInteger(26, 5), 2);
  EXPECT_EQ(titres.AsInteger(26, 6), 9);
  TXLSWorksheet& supports = *form.Work().Supports().Items(0);
  EXPECT_EQ(supports.AsInteger(5, 3), 11);
  EXPECT_EQ(supports.AsInteger(5, 4), 7);
  EXPECT_EQ(supports.AsInteger(5, 6), 4);
  EXPECT_TRUE(supports.AsEmpty(5, 7));
}

INSTANTIATE_TEST_SUITE_P(Exports, WizardReadingTest,
                         ::testing::Values("export.xls", "export.xlsx", "export-office.xls"), [](const auto& info) {
                           return info.param == "export.xls"    ? "Xls"
                                  : info.param == "export.xlsx" ? "Xlsx"
                                                                : "OfficeXls";
                         });

class WizardReadingMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_APP_FIXTURES();
  }
};

TEST_F(WizardReadingMessagesTest, MissingDeclarationColumnsAreReportedInOrderAndLoadNothing) {
  const fs::path dir = CopyFixtures("app_missing", {"export.xls", "supports_missing.xls", "titres_missing.xls"});
  TRecordingServices services;
  TFMain form(services);
  GoToReading(form, dir / "export.xls", dir / "supports_missing.xls", dir / "titres_missing.xls");
  EXPECT_EQ(services.Log, (std::vector<std::string>{
                              "message: Onglet Supports 3: colonne quantité introuvable",
                              "message: Supports KELM : il manque la colonne ^NBTISU$",
                              "message: Supports KELM : il manque la colonne ^ISUPPO$",
                              "message: Titres KELM : colonne quantité non trouvée",
                          }));
  EXPECT_EQ(form.Tables().mdSupKelm.RecordCount(), 0);
  EXPECT_EQ(form.Tables().mdTitKelm.RecordCount(), 0);
  EXPECT_EQ(Text(form.ENbSupportsKELM->text()), "0");
  EXPECT_EQ(Text(form.m->toPlainText()), "");
  // The export was matched against nothing.
  EXPECT_EQ(TKelmTables::DoneCount(form.Tables().mdtitres), 0);

  // Back to the files, the complete declarations, Next: read again, and the
  // column found now is no longer reported missing.
  services.Log.clear();
  ClickBack(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.dxWizardControlPage2);
  fs::copy_file(FixtureDir() / "supports.xls", dir / "supports.xls");
  fs::copy_file(FixtureDir() / "titres.xls", dir / "titres.xls");
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  EXPECT_EQ(services.Log, (std::vector<std::string>{"message: Onglet Supports 3: colonne quantité introuvable"}));
  EXPECT_EQ(form.Tables().mdSupKelm.RecordCount(), 7);
  // And the other way: a missing column of the second file is reported
  // although the first file had it.
  services.Log.clear();
  ClickBack(form);
  GoToReading(form, dir / "export.xls", dir / "supports_missing.xls", dir / "titres.xls");
  EXPECT_EQ(services.Log[1], "message: Supports KELM : il manque la colonne ^NBTISU$");
}

TEST_F(WizardReadingMessagesTest, AfterAFailedReadingSuiteIsRefusedUntilAReadingSucceeds) {
  const fs::path dir = CopyFixtures("app_broken", {"export.xls", "titres.xls"});
  WriteFileBytes(dir / "supports.xls", "this is not a workbook");
  const std::string titresBefore = ReadFileBytes(dir / "titres.xls");
  TRecordingServices services;
  TFMain form(services);
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  EXPECT_EQ(form.Wizard().ActivePage(), form.pTraitement);
  // The three workbooks are opened before anything is matched: the error
  // box alone, and nothing in the tables.
  ASSERT_EQ(services.Log.size(), 1u) << ::testing::PrintToString(services.Log);
  EXPECT_EQ(services.Log[0].rfind("error: ", 0), 0u) << services.Log[0];
  const std::string failure = Text(QString::fromStdU16String(form.Work().ReadFailure()));
  EXPECT_NE(failure, "");
  EXPECT_NE(services.Log[0].find(failure), std::string::npos) << services.Log[0];
  EXPECT_EQ(form.Tables().mdtitres.RecordCount(), 0);
  EXPECT_FALSE(form.Wizard().Busy());
  // The failure stays shown on the page once the error box is closed, and
  // Suite does not lead on to pages that would look like a success.
  // (The memo shows the engine's line break as a new line.)
  const std::string memo =
      "Lecture interrompue : " + Text(QString::fromStdString(failure).replace(QChar(u'\r'), QChar(u'\n')));
  EXPECT_EQ(Text(form.m->toPlainText()), memo);
  services.Log.clear();
  for (int i = 0; i < 2; ++i) {
    ClickNext(form);
    EXPECT_EQ(form.Wizard().ActivePage(), form.pTraitement);
  }
  EXPECT_EQ(services.Log, (std::vector<std::string>(2, "message: Lecture interrompue : " + failure)));
  EXPECT_EQ(Text(form.m->toPlainText()), memo);
  // Finish refuses, beneath the form, to save declarations the reading did
  // not finish.
  EXPECT_THROW(form.Work().WriteDeclarations(true), EXLSException);
  EXPECT_EQ(ReadFileBytes(dir / "titres.xls"), titresBefore);

  // Back, the file mended, Suite: read again, and on to the titles.
  ClickBack(form);
  ASSERT_EQ(form.Wizard().ActivePage(), form.dxWizardControlPage2);
  fs::remove(dir / "supports.xls");
  fs::copy_file(FixtureDir() / "supports.xls", dir / "supports.xls");
  services.Log.clear();
  GoToReading(form, dir / "export.xls", dir / "supports.xls", dir / "titres.xls");
  EXPECT_EQ(services.Log, (std::vector<std::string>{"message: Onglet Supports 3: colonne quantité introuvable"}));
  EXPECT_EQ(Text(form.m->toPlainText()), "Supports : 2 ok, 2 non identifiés\nTitres : 2 ok, 4 non identifiés");
  ClickNext(form);
  EXPECT_EQ(form.Wizard().ActivePage(), form.pMatchTitres);
}

// The three-sheet export with codes in lower and mixed case.
class WizardLowerCaseExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApplication();
    XLS_REQUIRE_APP_FIXTURES();
    Dir = CopyFixtures("app_lower", {"export-lower.xlsx", "supports.xls", "titres.xls"});
  }
  fs::path Dir;
};

TEST_F(WizardLowerCaseExportTest, CodesInLowerCaseAreMatchedAutomatically) {
  TRecordingServices services;
  TFMain form(services);
  GoToReading(form, Dir / "export-lower.xlsx", Dir / "supports.xls", Dir / "titres.xls");
  ASSERT_EQ(form.Wizard().ActivePage(), form.pTraitement);
  EXPECT_EQ(services.Log, std::vector<std::string>{});
  EXPECT_EQ(Text(form.m->toPlainText()), "Supports : 1 ok, 30 non identifiés\nTitres : 2 ok, 120 non identifiés");
  const TMemTable& titresSales = form.Tables().mdtitres;
  // "fr-ab1-24-00001" and "fRaB12400001" on two sheets are one code.
  const std::pair<std::u16string, TSale> expected[] = {{u"FRAB12400001", {u"FRAB12400001", 7, true}},
                                                       {u"FRAB12400004", {u"FRAB12400004", 2, true}},
                                                       {u"GBZZ92400001", {u"GBZZ92400001", 1, false}}};
  for (const auto& [key, sale] : expected) {
    const int32_t r = titresSales.Locate(sfKey, key);
    ASSERT_GE(r, 0) << U8(key);
    EXPECT_EQ(Sales(titresSales)[static_cast<size_t>(r)], sale);
  }
  TXLSWorksheet& titres = *form.Work().Titres().Items(0);
  EXPECT_EQ(titres.AsInteger(26, 3), 7);
  EXPECT_EQ(titres.AsInteger(26, 4), 7);
  EXPECT_EQ(titres.AsInteger(26, 5), 2);
  EXPECT_EQ(form.Work().Supports().Items(0)->AsInteger(5, 3), 6);
}

TEST_F(WizardLowerCaseExportTest, OneProgressCoversTheRowsOfAllThreeWorkbooksAndNeverGoesBack) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  // The rows of all three workbooks as other readers count them: every
  // export sheet below its header row, the declarations from their fourth
  // row on.
  const TCommandResult counted = RunOracle("declaration_rows_count.py",
                                           {(Dir / "export-lower.xlsx").string(), (Dir / "supports.xls").string(),
                                            (Dir / "titres.xls").string()});
  ASSERT_EQ(counted.ExitCode, 0) << counted.Output;
  const int total = std::stoi(counted.Output);
  ASSERT_GT(total, 150);

  TRecordingServices services;
  TFMain form(services);
  std::vector<std::pair<int, int>> seen;  // (value, maximum) at every change
  QObject::connect(form.pb, &QProgressBar::valueChanged,
                   [&](int AValue) { seen.push_back({AValue, form.pb->maximum()}); });
  GoToReading(form, Dir / "export-lower.xlsx", Dir / "supports.xls", Dir / "titres.xls");
  ASSERT_EQ(form.Wizard().ActivePage(), form.pTraitement);
  ASSERT_GT(seen.size(), 100u);
  std::vector<int> values;
  // The bar keeps its scale from the first step of the reading to the last
  // row matched.
  for (const auto& [value, maximum] : seen) {
    EXPECT_EQ(maximum, form.pb->maximum()) << "at value " << value;
    values.push_back(value);
  }
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << ::testing::PrintToString(values);
  EXPECT_EQ(values.back(), form.pb->maximum());
  EXPECT_EQ(form.pb->value(), form.pb->maximum());
}

// An export of 200,000 lines (100,000 titles, a sheet without a quantity
// header, 100,000 products) and two small declarations, all written by the
// engine: codes repeat, so each distinct code sums several lines.
class WizardLargeExportTest : public ::testing::Test {
 protected:
  static constexpr int32_t KLines = 100000;  // per sheet
  static constexpr int32_t KCodes = 40000;   // distinct codes per sheet

  static int32_t CodeOf(int32_t ARow) { return ARow % KCodes; }
  static int32_t QteOf(int32_t ARow) { return 1 + ARow % 7; }
  static std::string Digits(int32_t ACode) { return std::to_string(100000 + ACode).substr(1); }
  static std::u16string Isrc(int32_t ACode) { return U16("FR-AB1-24-" + Digits(ACode)); }
  static std::u16string Upc(int32_t ACode) { return U16(std::to_string(3700000000000LL + ACode)); }

  void SetUp() override {
    EnsureApplication();
    Dir = Generated();
  }

  // Made once per process.
  static fs::path Generated() {
    static const fs::path dir = [] {
      const fs::path made = MakeTempDir("app_large");
      Generate(made);
      return made;
    }();
    return dir;
  }

  static void Generate(const fs::path& ADir) {
    TXLSSpreadsheet book;
    book.Clear(3);
    const std::pair<const char16_t*, bool> sheets[] = {{u"Titres", true}, {u"Sans quantité", false},
                                                       {u"Supports", false}};
    for (int32_t s = 0; s < 3; ++s) {
      TXLSWorksheet& sheet = *book.Items(s);
      const bool titles = sheets[s].second;
      sheet.SetName(sheets[s].first);
      sheet.SetAsString(2, 0, titles ? u"ISRC" : u"UPC");
      if (s == 1) {
        sheet.SetAsString(2, 1, Upc(1));
        continue;
      }
      sheet.SetAsString(4, 0, u"QUANTITY");
      for (int32_t r = 1; r <= KLines; ++r) {
        sheet.SetAsString(1, r, U16("Titre " + std::to_string(CodeOf(r))));
        sheet.SetAsString(2, r, titles ? Isrc(CodeOf(r)) : Upc(CodeOf(r)));
        sheet.SetAsInteger(4, r, QteOf(r));
      }
    }
    book.SaveToFile((ADir / "export.xlsx").u16string());

    TXLSSpreadsheet supports;
    TXLSWorksheet& s = *supports.Items(0);
    const char16_t* headers[] = {u"REFER1", u"TSUPPO", u"CEAN13", u"ISUPPO", u"NBTISU", u"QTEVN2"};
    for (int32_t c = 0; c < 6; ++c) s.SetAsString(c, 2, headers[c]);
    for (int32_t i = 0; i < 3; ++i) {
      s.SetAsString(1, 3 + i, U16("Album " + std::to_string(i)));
      s.SetAsString(2, 3 + i, Upc(DeclaredCodes[i]));
    }
    supports.SaveToFile((ADir / "supports.xlsx").u16string());
    TXLSSpreadsheet titres;
    TXLSWorksheet& t = *titres.Items(0);
    t.SetAsString(19, 2, u"EXISRC");
    t.SetAsString(26, 2, u"QTAVN2");
    for (int32_t i = 0; i < 3; ++i) {
      t.SetAsString(0, 3 + i, U16("Chanson " + std::to_string(i)));
      t.SetAsString(19, 3 + i, Isrc(DeclaredCodes[i]));
    }
    titres.SaveToFile((ADir / "titres.xlsx").u16string());
  }

  // The codes of the declarations' three lines: the last is never sold.
  static constexpr int32_t DeclaredCodes[3] = {5, KCodes - 1, KCodes + 7};
  fs::path Dir;
};

// The state letter /proc gives the reading's thread (named "Lecture"): 'S'
// while it waits, ' ' once there is none.
char ReadingThreadState() {
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    if (ReadFileBytes(task.path() / "comm") != "Lecture\n") continue;
    const std::string stat = ReadFileBytes(task.path() / "stat");
    const size_t name = stat.rfind(')');
    return name != std::string::npos && name + 2 < stat.size() ? stat[name + 2] : '?';
  }
  return ' ';
}

// Records the boxes' thread and what the window showed while a box was open.
class TThreadWatchingServices : public TRecordingServices {
 public:
  explicit TThreadWatchingServices(TFMain*& AForm) : FForm(AForm) {}
  void ShowMessage(QWidget* AParent, const QString& AText) override {
    TRecordingServices::ShowMessage(AParent, AText);
    OnGuiThread = QThread::currentThread() == qApp->thread();
    BusyDuringBox = FForm->Wizard().Busy();
    // While the box is open the reading waits for it: the window goes on,
    // the bar stays where it was. The window going on is a handshake: calls
    // queued to it from inside the box run before the box closes, each
    // after what the reading had queued before them. The reading waiting
    // is seen in its thread's state: asleep, where a reading that went on
    // would be running or, once done, gone; no value of the bar comes
    // meanwhile.
    ValueAtBox = FForm->pb->value();
    const int before = BarChanges;
    WindowWentOn = true;
    for (int round = 0; round < 3; ++round) {
      bool answered = false;
      QMetaObject::invokeMethod(FForm, [&] { answered = true; }, Qt::QueuedConnection);
      WindowWentOn = QTest::qWaitFor([&] { return answered; }, 60000) && WindowWentOn;
    }
    ReadingHeld = QTest::qWaitFor([] { return ReadingThreadState() == 'S' || ReadingThreadState() == ' '; }, 60000) &&
                  ReadingThreadState() == 'S';
    BarChangesDuringBox += BarChanges - before;
    ValueAfterBox = FForm->pb->value();
  }
  bool OnGuiThread = false;
  bool BusyDuringBox = false;
  bool WindowWentOn = false;
  bool ReadingHeld = false;
  int BarChanges = 0;  // the test counts them, from the bar's signal
  int BarChangesDuringBox = 0;
  int ValueAtBox = -1;
  int ValueAfterBox = -2;

 private:
  TFMain*& FForm;
};

TEST_F(WizardLargeExportTest, ALargeExportIsReadBesideTheWindowWhichStaysResponsive) {
  TFMain* formPtr = nullptr;
  TThreadWatchingServices services(formPtr);
  TFMain form(services);
  formPtr = &form;
  form.show();
  TWizardHost& wiz = form.Wizard();
  ClickNext(form);
  form.ENorvaneFile->setText(QString::fromStdString((Dir / "export.xlsx").string()));
  form.EKelmSupports->setText(QString::fromStdString((Dir / "supports.xlsx").string()));
  form.EKelmTitres->setText(QString::fromStdString((Dir / "titres.xlsx").string()));

  // The window goes on while the reading runs: each value of the bar comes
  // through its event loop. At the first one above 0, with the reading
  // still going, Suite is tried again, by click, key and call.
  std::vector<int> barWhileBusy;
  bool triedAgain = false;
  std::vector<int> values;
  QObject::connect(form.pb, &QProgressBar::valueChanged, [&](int AValue) {
    values.push_back(AValue);
    ++services.BarChanges;
    if (!wiz.Busy()) return;
    barWhileBusy.push_back(AValue);
    if (triedAgain || AValue == 0) return;
    triedAgain = true;
    wiz.NextButton()->click();
    QTest::keyClick(&wiz, Qt::Key_Return);
    wiz.Click(wzbNext);
  });
  wiz.NextButton()->click();
  // The click returns at once: the page is shown with its bar at 0 and the
  // buttons wait.
  EXPECT_EQ(wiz.ActivePage(), form.pTraitement);
  EXPECT_TRUE(wiz.Busy());
  EXPECT_EQ(form.pb->value(), 0);
  EXPECT_FALSE(wiz.NextButton()->isEnabled());
  EXPECT_FALSE(wiz.BackButton()->isEnabled());
  WaitForReading(form);

  EXPECT_TRUE(triedAgain);
  EXPECT_EQ(wiz.ActivePage(), form.pTraitement);
  // The bar rose from 0 while the window went on, and never went back (a
  // second reading would have started again from 0).
  const int total = form.pb->maximum();
  ASSERT_GT(total, 0);
  EXPECT_TRUE(std::any_of(barWhileBusy.begin(), barWhileBusy.end(), [&](int v) { return v > 0 && v < total; }))
      << ::testing::PrintToString(barWhileBusy);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.back(), total);
  // The box of the sheet without a quantity came on the window's thread and
  // held the reading.
  EXPECT_EQ(services.Log, (std::vector<std::string>{"message: Onglet Sans quantité: colonne quantité introuvable"}));
  EXPECT_TRUE(services.OnGuiThread);
  EXPECT_TRUE(services.BusyDuringBox);
  EXPECT_GT(services.ValueAtBox, 0);
  EXPECT_TRUE(services.WindowWentOn);
  EXPECT_TRUE(services.ReadingHeld);
  EXPECT_EQ(services.BarChangesDuringBox, 0);
  EXPECT_EQ(services.ValueAfterBox, services.ValueAtBox);

  // What was read: one row per code with the sum of its lines, in the order
  // the codes first appear; the declared codes matched and written.
  for (const bool titles : {true, false}) {
    SCOPED_TRACE(titles ? "titles" : "products");
    std::vector<TSale> expected;
    std::map<int32_t, size_t> at;
    for (int32_t r = 1; r <= KLines; ++r) {
      const auto [it, added] = at.try_emplace(CodeOf(r), expected.size());
      if (added) expected.push_back({titles ? U16("FRAB124" + Digits(CodeOf(r))) : Upc(CodeOf(r)), 0, false});
      expected[it->second].Qte += QteOf(r);
    }
    for (int32_t i = 0; i < 2; ++i) expected[at.at(DeclaredCodes[i])].Done = true;
    const std::vector<TSale> read = Sales(titles ? form.Tables().mdtitres : form.Tables().mdSupports);
    ASSERT_EQ(read.size(), expected.size());
    EXPECT_TRUE(read == expected);
    TXLSWorksheet& declaration = *(titles ? form.Work().Titres() : form.Work().Supports()).Items(0);
    const int32_t qteCol = titles ? 26 : 5;
    EXPECT_EQ(declaration.AsInteger(qteCol, 3), expected[at.at(DeclaredCodes[0])].Qte);
    EXPECT_EQ(declaration.AsInteger(qteCol, 4), expected[at.at(DeclaredCodes[1])].Qte);
    EXPECT_TRUE(declaration.AsEmpty(qteCol, 5));
  }
  EXPECT_EQ(Text(form.m->toPlainText()), "Supports : 2 ok, 39998 non identifiés\nTitres : 2 ok, 39998 non identifiés");
  EXPECT_EQ(Text(form.ENbTitresNorvane->text()), "40000");
  EXPECT_EQ(Text(form.ENbSupportsNorvane->text()), "40000");
  EXPECT_TRUE(form.ckTitresNorvane->isChecked());
  EXPECT_TRUE(wiz.NextButton()->isEnabled());
  ClickNext(form);
  EXPECT_EQ(wiz.ActivePage(), form.pMatchTitres);
}

TEST_F(WizardLargeExportTest, AFormClosedByItsOwnerInTheMiddleOfAReadingStopsItFirst) {
  TRecordingServices services;
  auto form = std::make_unique<TFMain>(services);
  form->show();
  GoToReading(*form, Dir / "export.xlsx", Dir / "supports.xlsx", Dir / "titres.xlsx");
  ASSERT_EQ(form->Wizard().ActivePage(), form->pTraitement);
  // Read again from the file page, and the form destroyed while the rows go:
  // the reading's thread (named "Lecture") has ended when it is gone.
  auto readers = [] {
    int n = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task"))
      n += ReadFileBytes(task.path() / "comm") == "Lecture\n" ? 1 : 0;
    return n;
  };
  ClickBack(*form);
  EXPECT_EQ(readers(), 0);
  form->Wizard().NextButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->pb->value() > 0 || !form->Wizard().Busy(); }, 300000));
  EXPECT_TRUE(form->Wizard().Busy());
  EXPECT_EQ(readers(), 1);
  form.reset();
  EXPECT_EQ(readers(), 0);
  // What the reading had queued for the form is dropped with it.
  QCoreApplication::processEvents();
  // And the wizard works on: a new form reads the same files to the end.
  TFMain again(services);
  GoToReading(again, Dir / "export.xlsx", Dir / "supports.xlsx", Dir / "titres.xlsx");
  EXPECT_EQ(Text(again.ENbTitresNorvane->text()), "40000");
}

}  // namespace
}  // namespace xls::test
