// The Qt clipboard adapter: what a desktop spreadsheet puts on the
// clipboard (text and a BIFF8 workbook under its MIME name), seen through
// QClipboard and pasted into a workbook.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "WizardHarness.h"
#include "app/QtClipboardSource.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSClipboard.h"
#include "workbook/api/XLSSpreadsheet.h"

namespace xls {
namespace {

const QString kClipBiff8Mime = QStringLiteral("application/x-openoffice-biff-8;windows_formatname=\"Biff8\"");

// Builds the block a spreadsheet would offer: B2, C2 and B3 filled, A1 left empty, so that a paste
// shows where the used range lands. The returned array has its own copy of the bytes and outlives
// the stream.
QByteArray ClipAdapterBiff8Block() {
  TXLSSpreadsheet book;
  book.SetVersion(xvExcel97);
  TXLSWorksheet& s = *book[0];
  s.SetAsFloat(1, 1, 2.5);
  s.SetAsString(2, 1, u"from biff");
  s.SetAsDateTime(1, 2, 44196);
  TMemoryStream stream;
  book.SaveToStream(stream, xvExcel97);
  return QByteArray(reinterpret_cast<const char*>(stream.Memory()), static_cast<qsizetype>(stream.Size()));
}

class TClipboardAdapter : public ::testing::Test {
protected:
  // QGuiApplication::clipboard() needs an application object, so one must exist before a test or
  // TearDown asks for it.
  void SetUp() override { test::EnsureApplication(); }
  // The clipboard belongs to the whole process, and what one test offered would otherwise still be
  // there for the next.
  void TearDown() override { QGuiApplication::clipboard()->clear(); }
  // The clipboard's content, offered in the order given.
  void Offer(const std::vector<std::pair<QString, QByteArray>>& AFormats) {
    // setMimeData takes ownership of the object, so it is not deleted here.
    auto* mime = new QMimeData;
    for (const auto& [name, bytes] : AFormats) mime->setData(name, bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
  }
};

TEST_F(TClipboardAdapter, TextIsOfferedAsUTF16AndEightBit) {
  Offer({{QStringLiteral("text/plain"), QByteArray("1,5\tcaf\xc3\xa9\n=1+2")}});
  TQtClipboardSource source(QGuiApplication::clipboard());
  // One text entry is listed twice, first as Unicode and then as 8-bit text.
  ASSERT_EQ(source.FormatCount(), 2);
  EXPECT_EQ(source.FormatKind(0), TClipboardKind::Text);
  EXPECT_EQ(source.FormatCode(0), kClipboardCodeUnicodeText);
  EXPECT_EQ(source.FormatCode(1), kClipboardCodeText);
  // French settings read the comma as the decimal sign, so "1,5" arrives as 1.5. The tab moves to
  // B1, the line feed to A2, and the leading "=" makes "1+2" a formula.
  TXLSSpreadsheet book{TFormatSettings::French()};
  book.Clipboard().SetSource(&source);
  EXPECT_EQ(book.Clipboard().PasteFromClipboard(0, 0, 0), TClipboardKind::Text);
  EXPECT_EQ(book[0]->AsFloat(0, 0), 1.5);
  EXPECT_EQ(U8(book[0]->AsString(1, 0)), "caf\u00e9");
  EXPECT_EQ(U8(book[0]->AsFormula(0, 1)), "1+2");
}

TEST_F(TClipboardAdapter, TheFirstOfferedFormatOfAPastedKindWins) {
  const QByteArray biff8 = ClipAdapterBiff8Block();
  Offer({{QStringLiteral("text/html"), QByteArray("<b>x</b>")},
         {kClipBiff8Mime, biff8},
         {QStringLiteral("text/plain"), QByteArray("text")}});
  {
    TQtClipboardSource source(QGuiApplication::clipboard());
    // The HTML offered first isn't listed at all, so it can't win over the BIFF8 block behind it.
    ASSERT_EQ(source.FormatCount(), 3);  // Biff8, then the text twice
    EXPECT_EQ(source.FormatKind(0), TClipboardKind::BIFF8);
    TXLSSpreadsheet book;
    book.Clipboard().SetSource(&source);
    // The block's first used cell goes to the target: B2 lands on E7, a shift of three columns and
    // five rows, which takes C2 to F7 and B3 to E8.
    EXPECT_EQ(book.Clipboard().PasteFromClipboard(0, 4, 6), TClipboardKind::BIFF8);
    EXPECT_EQ(book[0]->AsFloat(4, 6), 2.5);
    EXPECT_EQ(U8(book[0]->AsString(5, 6)), "from biff");
    EXPECT_EQ(book[0]->AsFloat(4, 7), 44196);
    // The date is stored as a plain number, so this holds only if the cell's number format was
    // pasted along with it.
    EXPECT_TRUE(book[0]->GetIsDateTime(4, 7));
  }
  // A broken block under the BIFF8 name: a clear error, no cell written.
  Offer({{kClipBiff8Mime, biff8.left(biff8.size() / 3)}});
  TQtClipboardSource broken(QGuiApplication::clipboard());
  TXLSSpreadsheet book;
  book.Clipboard().SetSource(&broken);
  EXPECT_THROW(book.Clipboard().PasteFromClipboard(0, 0, 0), EXLSException);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) EXPECT_TRUE(book[0]->AsEmpty(c, r)) << c << "," << r;
}

TEST_F(TClipboardAdapter, AnEmptyClipboardPastesNothing) {
  QGuiApplication::clipboard()->clear();
  TQtClipboardSource source(QGuiApplication::clipboard());
  EXPECT_EQ(source.FormatCount(), 0);
  TXLSSpreadsheet book;
  book.Clipboard().SetSource(&source);
  // With nothing to paste, the call reports Other and does not throw.
  EXPECT_EQ(book.Clipboard().PasteFromClipboard(0, 0, 0), TClipboardKind::Other);
}

}  // namespace
}  // namespace xls
