#pragma once
// The engine's rich-edit control over a Qt text edit: what the worksheet
// needs to show a cell's formatted text (CopyToRichEdit) in a QTextEdit.

#include "platform/RichEditControl.h"

class QTextEdit;

namespace xls {

class TQtRichEditControl final : public TRichEditControl {
public:
  // AEdit is the caller's and must outlive the adapter.
  explicit TQtRichEditControl(QTextEdit* AEdit) : FEdit(AEdit) {}

  void Clear() override;
  void SetText(std::u16string_view AText) override;
  int32_t TextLength() const override;
  void InsertText(int32_t APosition, std::u16string_view AText) override;
  void Select(int32_t AStart, int32_t ALength) override;
  void SetSelectionFont(const TScreenFont& AFont) override;
  void ClearSelection() override;

private:
  QTextEdit* FEdit;
};

}  // namespace xls
