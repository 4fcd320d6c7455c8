#include "WizardHarness.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <functional>

#include "app/WizardHost.h"
#include "support/TestSupport.h"

namespace xls::test {

namespace fs = std::filesystem;

void EnsureApplication() {
  // Made once and never destroyed: tearing Qt down among the other static
  // objects at exit is not safe.
  static QApplication* app = nullptr;
  if (app) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("XDG_CONFIG_HOME", MakeTempDir("app_config").string().c_str());
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  // The form's settings go to a folder of this process, never to the
  // user's own configuration.
  const QString settings = QString::fromStdString(MakeTempDir("app_settings").string());
  for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (auto scope : {QSettings::UserScope, QSettings::SystemScope}) QSettings::setPath(format, scope, settings);
}

namespace {

// The message of the generator's office that gave up, once it ran.
std::string gFixtureOfficeGaveUp;

}  // namespace

fs::path FixtureDir() {
  // Generated once for every test process of this build and this version
  // of the generator (LibreOffice takes seconds); made in a folder of its
  // own and renamed into place, so parallel processes never see half of it.
  static const fs::path dir = [] {
    const fs::path script = fs::path(XLS_APP_FIXTURES) / "make_fixtures.py";
    const std::string text = ReadFileBytes(script);
    const fs::path cache =
        MakeTempDir("app_fixtures").parent_path() / ("app-fixtures-" + std::to_string(std::hash<std::string>{}(text)));
    if (fs::exists(cache / "titres.xls")) return cache;
    const fs::path out = MakeTempDir("app_fixtures");
    const TCommandResult r =
        RunCommand(SystemPython() + " " + ShellQuote(script.string()) + " " + ShellQuote(out.string()));
    gFixtureOfficeGaveUp = OfficeGaveUp(r);
    if (r.ExitCode != 0 || !fs::exists(out / "titres.xls")) return fs::path();
    std::error_code ec;
    fs::rename(out, cache, ec);  // another process may have been first
    return fs::exists(cache / "titres.xls") ? cache : out;
  }();
  return dir;
}

std::string FixtureOfficeGaveUp() {
  FixtureDir();
  return gFixtureOfficeGaveUp;
}

fs::path CopyFixtures(const std::string& ATag, const std::vector<std::string>& ANames) {
  const fs::path dir = MakeTempDir(ATag);
  for (const auto& n : ANames) fs::copy_file(FixtureDir() / n, dir / n);
  return dir;
}

std::string Text(const QString& AText) { return AText.toStdString(); }

void WaitForReading(TFMain& AForm) {
  // Generous: a loaded machine reads slowly, and a reading that never ends
  // fails here rather than hanging the suite.
  if (!QTest::qWaitFor([&] { return !AForm.Wizard().Busy(); }, 300000)) ADD_FAILURE() << "the reading never ended";
}

void ClickNext(TFMain& AForm) {
  AForm.Wizard().NextButton()->click();
  WaitForReading(AForm);
}
void ClickBack(TFMain& AForm) { AForm.Wizard().BackButton()->click(); }
void ClickFinish(TFMain& AForm) { AForm.Wizard().FinishButton()->click(); }

void GoToReading(TFMain& AForm, const fs::path& AExport, const fs::path& ASupports, const fs::path& ATitres) {
  AForm.ENorvaneFile->setText(QString::fromStdString(AExport.string()));
  AForm.EKelmSupports->setText(QString::fromStdString(ASupports.string()));
  AForm.EKelmTitres->setText(QString::fromStdString(ATitres.string()));
  while (AForm.Wizard().ActivePage() != AForm.pTraitement) {
    QWidget* before = AForm.Wizard().ActivePage();
    ClickNext(AForm);
    if (AForm.Wizard().ActivePage() == before) break;  // refused
  }
}

}  // namespace xls::test
