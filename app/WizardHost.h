#pragma once
// The wizard control: a stack of pages with a title and a description, the
// buttons "Retour", "Suite", "Terminer" and one custom button. A button
// click raises OnButtonClick; Back and Next then raise OnPageChanging, whose
// handler may refuse the change, and after the change OnPageChanged.
// Finish raises only OnButtonClick.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace xls {

enum TWizardButton : uint8_t { wzbBack, wzbNext, wzbFinish };

class TWizardHost : public QWidget {
 public:
  explicit TWizardHost(QWidget* AParent = nullptr);

  // Adds a page; answers its index.
  int AddPage(QWidget* APage, const QString& ATitle, const QString& ADescription);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  int ActivePageIndex() const { return FActive; }
  QWidget* ActivePage() const;
  QWidget* Page(int AIndex) const { return FPages.at(static_cast<size_t>(AIndex)).Widget; }
  const QString& PageTitle(int AIndex) const { return FPages.at(static_cast<size_t>(AIndex)).Title; }

  // Selects the first page, raising OnPageChanging and OnPageChanged.
  void SelectFirstPage();
  // What a click on the button does (the buttons call it).
  void Click(TWizardButton AButton);

  QPushButton* BackButton() const { return FBack; }
  QPushButton* NextButton() const { return FNext; }
  QPushButton* FinishButton() const { return FFinish; }
  QPushButton* CustomButton() const { return FCustom; }

  // While busy every button is disabled.
  void SetBusy(bool AValue);
  bool Busy() const { return FBusy; }

  std::function<void(TWizardButton)> OnButtonClick;
  // (new page, allow)
  std::function<void(QWidget*, bool&)> OnPageChanging;
  std::function<void()> OnPageChanged;

 protected:
  // Return or Enter that no control of the page took clicks "Suite" when
  // it is enabled: it is the default button.
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  struct TPage {
    QWidget* Widget;
    QString Title;
    QString Description;
  };
  void ChangeTo(int AIndex);
  void UpdateButtons();

  std::vector<TPage> FPages;
  int FActive = -1;
  bool FBusy = false;
  QLabel* FTitle;
  QLabel* FDescription;
  QStackedWidget* FStack;
  QPushButton* FBack;
  QPushButton* FNext;
  QPushButton* FFinish;
  QPushButton* FCustom;
};

}  // namespace xls
