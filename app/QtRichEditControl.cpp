#include "app/QtRichEditControl.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace xls {

namespace {

QString QtRichEditText(std::u16string_view AText) {
  return QString::fromUtf16(AText.data(), static_cast<qsizetype>(AText.size()));
}

}  // namespace

void TQtRichEditControl::Clear() { FEdit->clear(); }

void TQtRichEditControl::SetText(std::u16string_view AText) { FEdit->setPlainText(QtRichEditText(AText)); }

int32_t TQtRichEditControl::TextLength() const {
  // The document's plain text: a paragraph break counts as one character,
  // as it does in cursor positions.
  return static_cast<int32_t>(FEdit->document()->toPlainText().size());
}

void TQtRichEditControl::InsertText(int32_t APosition, std::u16string_view AText) {
  QTextCursor cursor(FEdit->document());
  cursor.setPosition(std::clamp(APosition, 0, TextLength()));
  cursor.insertText(QtRichEditText(AText));
}

void TQtRichEditControl::Select(int32_t AStart, int32_t ALength) {
  const int32_t length = TextLength();
  const int32_t start = std::clamp(AStart, 0, length);
  QTextCursor cursor(FEdit->document());
  cursor.setPosition(start);
  cursor.setPosition(std::clamp(start + std::max(ALength, 0), start, length), QTextCursor::KeepAnchor);
  FEdit->setTextCursor(cursor);
}

void TQtRichEditControl::SetSelectionFont(const TScreenFont& AFont) {
  QTextCharFormat format;
  format.setFontFamilies({QString::fromStdU16String(AFont.Name)});
  if (AFont.Size > 0) format.setFontPointSize(AFont.Size);
  format.setFontWeight(AFont.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(AFont.Italic);
  format.setFontUnderline(AFont.Underline);
  format.setFontStrikeOut(AFont.StrikeOut);
  // The screen colour is 0x00BBGGRR.
  format.setForeground(QColor(AFont.Color & 0xFF, (AFont.Color >> 8) & 0xFF, (AFont.Color >> 16) & 0xFF));
  FEdit->textCursor().setCharFormat(format);
}

void TQtRichEditControl::ClearSelection() {
  QTextCursor cursor = FEdit->textCursor();
  cursor.clearSelection();
  FEdit->setTextCursor(cursor);
}

}  // namespace xls
