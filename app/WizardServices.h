#pragma once
// What the wizard asks of its surroundings: modal message boxes, the error
// box, the open-file dialog and the program's folder. The form only talks
// to this interface, so tests give it a recorder and never block.

#include <QString>
#include <optional>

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
};

// The real boxes and dialog of Qt.
class TQtWizardServices : public TWizardServices {
 public:
  void ShowMessage(QWidget* AParent, const QString& AText) override;
  void ShowError(QWidget* AParent, const QString& AText) override;
  std::optional<QString> OpenFile(QWidget* AParent, const QString& ATitle, const QString& AFileName) override;
  QString ProgramFolder() const override;
};

}  // namespace xls
