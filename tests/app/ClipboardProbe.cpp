// A helper program of the clipboard tests, run on a virtual X display:
//   clipboard_probe offer MIME FILE DONE   owns the clipboard with FILE's bytes
//                                          under MIME (and a text), until the
//                                          file DONE exists (60 s at most)
//   clipboard_probe paste COL ROW          pastes what the clipboard holds
//                                          into a new workbook at (COL, ROW)
//                                          and prints its cells: A1, tab, text
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/QtClipboardSource.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSClipboard.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/model/XLSCellRef.h"

namespace {

using namespace xls;

int ProbeOffer(const char* AMime, const char* AFile, const char* ADone) {
  QFile file(QString::fromLocal8Bit(AFile));
  if (!file.open(QIODevice::ReadOnly)) return 3;
  auto* mime = new QMimeData;
  mime->setData(QString::fromUtf8(AMime), file.readAll());
  mime->setText(QStringLiteral("offered"));
  QGuiApplication::clipboard()->setMimeData(mime);
  std::printf("ready\n");
  std::fflush(stdout);
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(QString::fromLocal8Bit(ADone)) && timer.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  return 0;
}

int ProbePaste(int32_t ACol, int32_t ARow) {
  // The owner may need a moment to answer.
  QElapsedTimer timer;
  timer.start();
  const QMimeData* mime = nullptr;
  while (timer.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    mime = QGuiApplication::clipboard()->mimeData();
    if (mime && !mime->formats().isEmpty()) break;
    QThread::msleep(100);
  }
  try {
    TQtClipboardSource source(QGuiApplication::clipboard());
    TXLSSpreadsheet book;
    book.Clipboard().SetSource(&source);
    const TClipboardKind kind = book.Clipboard().PasteFromClipboard(0, ACol, ARow);
    std::printf("kind\t%d\n", static_cast<int>(kind));
    TXLSWorksheet& sheet = *book[0];
    sheet.CalcDimensions();
    for (int32_t r = sheet.FirstRow(); r >= 0 && r <= sheet.LastRow(); ++r)
      for (int32_t c = sheet.FirstCol(); c >= 0 && c <= sheet.LastCol(); ++c)
        if (!sheet.AsEmpty(c, r))
          std::printf("%s\t%s\n", U8(CellToA1Text(c, r)).c_str(), U8(sheet.AsString(c, r)).c_str());
  } catch (const EXLSException& e) {
    std::printf("error\t%s\n", e.what());
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc == 5 && std::strcmp(argv[1], "offer") == 0) return ProbeOffer(argv[2], argv[3], argv[4]);
  if (argc == 4 && std::strcmp(argv[1], "paste") == 0) return ProbePaste(std::atoi(argv[2]), std::atoi(argv[3]));
  std::fprintf(stderr, "usage: clipboard_probe offer MIME FILE DONE | paste COL ROW\n");
  return 1;
}
