#pragma once
// Drives the real wizard form headless: an offscreen application, settings
// in a temporary folder, services that record every box instead of showing
// it, and the generated fixture workbooks.

#include <QApplication>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FMain.h"
#include "app/WizardServices.h"

namespace xls::test {

// Every message and error box, in order ("message: ..." / "error: ...").
class TRecordingServices : public TWizardServices {
 public:
  void ShowMessage(QWidget*, const QString& AText) override { Log.push_back("message: " + AText.toStdString()); }
  void ShowError(QWidget*, const QString& AText) override { Log.push_back("error: " + AText.toStdString()); }
  std::optional<QString> OpenFile(QWidget*, const QString& ATitle, const QString& AFileName) override {
    DialogTitles.push_back(ATitle.toStdString());
    DialogStarts.push_back(AFileName.toStdString());
    return NextFile;
  }
  QString ProgramFolder() const override { return Folder; }

  std::vector<std::string> Log;
  std::vector<std::string> DialogTitles;
  std::vector<std::string> DialogStarts;
  std::optional<QString> NextFile;
  QString Folder;
};

// The application object and the settings folder, made once per process.
void EnsureApplication();
// The fixture workbooks, generated once per process; empty when the
// generator could not run (the caller skips, XLS_REQUIRE_APP_FIXTURES).
std::filesystem::path FixtureDir();
// The office's message when the generator's office failed on its own on
// every try (it then made no fixtures); "" otherwise.
std::string FixtureOfficeGaveUp();
// A copy of the named fixtures in a fresh folder.
std::filesystem::path CopyFixtures(const std::string& ATag, const std::vector<std::string>& ANames);

// Texts of a wizard form, for short assertions.
std::string Text(const QString& AText);
// Sets the three paths and clicks Next from the welcome page up to the
// reading page, and waits for the reading to end.
void GoToReading(TFMain& AForm, const std::filesystem::path& AExport, const std::filesystem::path& ASupports,
                 const std::filesystem::path& ATitres);
// Lets the window process its events until the reading (on its own
// thread) has ended and the wizard is no longer busy.
void WaitForReading(TFMain& AForm);
// Clicks "Suite"; a reading it starts is waited for.
void ClickNext(TFMain& AForm);
void ClickBack(TFMain& AForm);
void ClickFinish(TFMain& AForm);

}  // namespace xls::test

// The fixture workbooks must be there: the test skips when the office that
// makes some of them failed on its own, and fails in CI (skips elsewhere)
// when the generator could not run.
#define XLS_REQUIRE_APP_FIXTURES()                                                                \
  do {                                                                                            \
    if (const std::string xlsGaveUp_ = ::xls::test::FixtureOfficeGaveUp(); !xlsGaveUp_.empty()) \
      XLS_SKIP_OUTSIDE_FAILURE("LibreOffice", xlsGaveUp_);                                      \
    XLS_REQUIRE_TOOL(!::xls::test::FixtureDir().empty(),                                          \
                     "the fixture generator could not run (python3-xlwt, python3-openpyxl)");    \
  } while (0)
