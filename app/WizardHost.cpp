#include "app/WizardHost.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace xls {

TWizardHost::TWizardHost(QWidget* AParent) : QWidget(AParent) {
  auto* layout = new QVBoxLayout(this);
  auto* header = new QFrame(this);
  header->setObjectName(QStringLiteral("wizHeader"));
  header->setStyleSheet(QStringLiteral("#wizHeader { background: white; }"));
  auto* headerLayout = new QVBoxLayout(header);
  FTitle = new QLabel(header);
  QFont bold = FTitle->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  FTitle->setFont(bold);
  FDescription = new QLabel(header);
  FDescription->setWordWrap(true);
  // Room for two lines on every page, so the header keeps its height.
  FDescription->setMinimumHeight(2 * FDescription->fontMetrics().lineSpacing() + 2);
  FDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  headerLayout->addWidget(FTitle);
  headerLayout->addWidget(FDescription);
  layout->addWidget(header);
  FStack = new QStackedWidget(this);
  layout->addWidget(FStack, 1);
  auto* buttons = new QHBoxLayout;
  FCustom = new QPushButton(this);
  FCustom->setFixedWidth(140);
  FBack = new QPushButton(QStringLiteral("Retour"), this);
  FNext = new QPushButton(QStringLiteral("Suite"), this);
  FFinish = new QPushButton(QStringLiteral("Terminer"), this);
  // A focused button takes Return itself; any other Return goes to "Suite".
  for (QPushButton* b : {FCustom, FBack, FNext, FFinish}) b->setAutoDefault(true);
  buttons->addWidget(FCustom);
  buttons->addStretch(1);
  buttons->addWidget(FBack);
  buttons->addWidget(FNext);
  buttons->addWidget(FFinish);
  layout->addLayout(buttons);
  connect(FBack, &QPushButton::clicked, this, [this] { Click(wzbBack); });
  connect(FNext, &QPushButton::clicked, this, [this] { Click(wzbNext); });
  connect(FFinish, &QPushButton::clicked, this, [this] { Click(wzbFinish); });
}

int TWizardHost::AddPage(QWidget* APage, const QString& ATitle, const QString& ADescription) {
  FPages.push_back({APage, ATitle, ADescription});
  FStack->addWidget(APage);
  return PageCount() - 1;
}

QWidget* TWizardHost::ActivePage() const { return FActive < 0 ? nullptr : Page(FActive); }

void TWizardHost::SelectFirstPage() {
  if (FPages.empty()) return;
  bool allow = true;
  if (OnPageChanging) OnPageChanging(Page(0), allow);
  if (allow) ChangeTo(0);
}

void TWizardHost::Click(TWizardButton AButton) {
  if (FBusy) return;
  if (OnButtonClick) OnButtonClick(AButton);
  if (AButton == wzbFinish) return;
  const int target = FActive + (AButton == wzbNext ? 1 : -1);
  if (target < 0 || target >= PageCount()) return;
  bool allow = true;
  if (OnPageChanging) OnPageChanging(Page(target), allow);
  if (allow) ChangeTo(target);
}

void TWizardHost::ChangeTo(int AIndex) {
  FActive = AIndex;
  const TPage& page = FPages[static_cast<size_t>(AIndex)];
  FStack->setCurrentIndex(AIndex);
  FTitle->setText(page.Title);
  FDescription->setText(page.Description);
  UpdateButtons();
  if (OnPageChanged) OnPageChanged();
}

void TWizardHost::SetBusy(bool AValue) {
  FBusy = AValue;
  UpdateButtons();
}

void TWizardHost::UpdateButtons() {
  FBack->setEnabled(!FBusy && FActive > 0);
  FNext->setEnabled(!FBusy && FActive + 1 < PageCount());
  FFinish->setEnabled(!FBusy && FActive == PageCount() - 1);
  FNext->setDefault(FNext->isEnabled());
  FCustom->setEnabled(!FBusy);
}

void TWizardHost::keyPressEvent(QKeyEvent* AEvent) {
  if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) && FNext->isEnabled()) {
    AEvent->accept();
    FNext->click();
    return;
  }
  QWidget::keyPressEvent(AEvent);
}

}  // namespace xls
