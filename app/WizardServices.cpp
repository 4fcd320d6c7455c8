#include "app/WizardServices.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace xls {

void TQtWizardServices::ShowMessage(QWidget* AParent, const QString& AText) {
  QMessageBox::information(AParent, QStringLiteral("Norvane 2 Kelm"), AText);
}

void TQtWizardServices::ShowError(QWidget* AParent, const QString& AText) {
  QMessageBox::critical(AParent, QStringLiteral("Norvane 2 Kelm"), AText);
}

std::optional<QString> TQtWizardServices::OpenFile(QWidget* AParent, const QString& ATitle, const QString& AFileName) {
  const QString dir = AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absoluteFilePath();
  const QString chosen = QFileDialog::getOpenFileName(AParent, ATitle, dir);
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

QString TQtWizardServices::ProgramFolder() const { return QCoreApplication::applicationDirPath(); }

}  // namespace xls
