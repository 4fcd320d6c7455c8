#include "app/WizardServices.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>

namespace xls {

void TQtWizardServices::ShowMessage(QWidget* AParent, const QString& AText) {
  QMessageBox::information(AParent, QStringLiteral("Norvane 2 Kelm"), AText);
}

void TQtWizardServices::ShowError(QWidget* AParent, const QString& AText) {
  QMessageBox::critical(AParent, QStringLiteral("Norvane 2 Kelm"), AText);
}

std::unique_ptr<QFileDialog> MakeOpenFileDialog(QWidget* AParent, const QString& ATitle, const QString& AFileName) {
  const QString start = AFileName.isEmpty() ? QString() : QFileInfo(AFileName).absoluteFilePath();
  auto dialog = std::make_unique<QFileDialog>(AParent, ATitle, start);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({QStringLiteral("Classeurs (*.xls *.xlsx)"), QStringLiteral("Tous les fichiers (*)")});
  return dialog;
}

std::optional<QString> TQtWizardServices::OpenFile(QWidget* AParent, const QString& ATitle, const QString& AFileName) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenFileDialog(AParent, ATitle, AFileName);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return dialog->selectedFiles().constFirst();
}

QString TQtWizardServices::ProgramFolder() const { return QCoreApplication::applicationDirPath(); }

bool TWizardServices::CanWriteIn(const QString& AFolder) const {
  return !AFolder.isEmpty() && ::access(QFile::encodeName(AFolder).constData(), W_OK | X_OK) == 0;
}

QString TWizardServices::DocumentsFolder() const {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QTranslator* InstallQtFrench(QCoreApplication& AApp) {
  auto translator = std::make_unique<QTranslator>(&AApp);
  if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  AApp.installTranslator(translator.get());
  return translator.release();  // owned by the application
}

}  // namespace xls
