// A formatted text cell shown in a Qt text edit through the engine's
// rich-edit adapter: the cell's text, and each piece's font family, weight,
// slant, underline and colour on its characters.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <string>

#include "app/QtRichEditControl.h"
#include "WizardHarness.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls {
namespace {

// "family b i u #rrggbb" of the character at APosition.
std::string QtRichEditFormatAt(QTextEdit& AEdit, int APosition) {
  QTextCursor cursor(AEdit.document());
  cursor.setPosition(APosition + 1);
  const QTextCharFormat f = cursor.charFormat();
  const QStringList families = f.fontFamilies().toStringList();
  return (families.isEmpty() ? std::string("?") : families.first().toStdString()) + " " +
         (f.fontWeight() >= QFont::Bold ? "b" : "-") + (f.fontItalic() ? "i" : "-") + (f.fontUnderline() ? "u" : "-") +
         " " + f.foreground().color().name().toStdString();
}

TEST(QtRichEditControl, CellPiecesKeepTheirFonts) {
  test::EnsureApplication();
  TXLSSpreadsheet book;
  TXLSWorksheet& ws = *book[0];
  ws.SetAsSimpleTags(0, 0, u"ab<f:Arial><b><c:FF0000>cd</b><i><u><c:0000FF>e\u00e9");
  QTextEdit edit;
  edit.setPlainText("old text");
  TQtRichEditControl control(&edit);
  ws.CopyToRichEdit(0, 0, control);
  EXPECT_EQ(edit.toPlainText().toStdU16String(), u"abcde\u00e9");
  EXPECT_FALSE(edit.textCursor().hasSelection());
  EXPECT_EQ(QtRichEditFormatAt(edit, 0), "Calibri --- #000000");
  EXPECT_EQ(QtRichEditFormatAt(edit, 2), "Arial b-- #ff0000");
  EXPECT_EQ(QtRichEditFormatAt(edit, 3), "Arial b-- #ff0000");
  EXPECT_EQ(QtRichEditFormatAt(edit, 5), "Arial -iu #0000ff");
  // A missing cell empties the control.
  ws.CopyToRichEdit(3, 3, control);
  EXPECT_TRUE(edit.toPlainText().isEmpty());
}

}  // namespace
}  // namespace xls
