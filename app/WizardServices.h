#pragma once
// What the wizard asks of its surroundings: modal message boxes, the error
// box, the open-file dialog, the program's folder and the user's documents
// folder. The form only talks to this interface, so tests give it a
// recorder and never block.

#include <QString>
#include <memory>
#include <optional>

class QCoreApplication;
class QFileDialog;
class QTranslator;
class QWidget;

namespace xls {

class TWizardServices {
 public:
  virtual ~TWizardServices() = default;
  // A modal information box.
  virtual void ShowMessage(QWidget* AParent, const QString& AText) = 0;
  // The application's standard error box for a failure no handler caught.
  virtual void ShowError(QWidget* AParent, const QString& AText) = 0;
  // An open-file dialog starting at AFileName; the chosen file or nothing.
  virtual std::optional<QString> OpenFile(QWidget* AParent, const QString& ATitle, const QString& AFileName) = 0;
  // The folder of the executable.
  virtual QString ProgramFolder() const = 0;
  // Whether this process may create files in AFolder (the system's own
  // answer, as for any file the program opens).
  virtual bool CanWriteIn(const QString& AFolder) const;
  // The user's documents folder, where files go that cannot go beside the
  // program; it may not exist yet.
  virtual QString DocumentsFolder() const;
};

// The real boxes and dialog of Qt.
class TQtWizardServices : public TWizardServices {
 public:
  void ShowMessage(QWidget* AParent, const QString& AText) override;
  void ShowError(QWidget* AParent, const QString& AText) override;
  std::optional<QString> OpenFile(QWidget* AParent, const QString& ATitle, const QString& AFileName) override;
  QString ProgramFolder() const override;
};

// The dialog of the "..." buttons, starting at AFileName: workbooks first,
// every file beside.
std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* AParent, const QString& ATitle, const QString& AFileName);

// Installs Qt's own French texts (standard buttons, the file dialog) in the
// application; answers the translator, or nullptr when the system lacks the
// translation file.
QTranslator* InstallQtFrench(QCoreApplication& AApp);

}  // namespace xls
