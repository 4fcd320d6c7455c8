// The declaration wizard "Norvane 2 Kelm".
#include <QApplication>

#include "app/FMain.h"
#include "app/WizardServices.h"
#include "platform/TextCanvas.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The wizard speaks French, and so do Qt's own dialogs and buttons.
  xls::InstallQtFrench(app);
  // Text is measured with the fonts the screen shows (the deterministic
  // canvas stays where no usable font is found).
  xls::SelectTextCanvasBackend(xls::TTextCanvasBackend::FreeType);
  xls::TQtWizardServices services;
  xls::TFMain form(services);
  form.show();
  return app.exec();
}
