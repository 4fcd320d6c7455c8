// The declaration wizard "Norvane 2 Kelm".
#include <QApplication>

#include "app/FMain.h"
#include "app/WizardServices.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  xls::TQtWizardServices services;
  xls::TFMain form(services);
  form.show();
  return app.exec();
}
