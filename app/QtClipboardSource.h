#pragma once
// The engine's view of the desktop clipboard through Qt: a snapshot of what
// the clipboard offers when it is made. Text is offered twice, as UTF-16
// and as the 8-bit bytes of text/plain; every format whose MIME name
// contains "Biff8" or "Biff12" (in any letter case) is offered with its
// bytes, as spreadsheets on X11 put their binary workbooks there.

#include <QClipboard>
#include <string>
#include <vector>

#include "platform/Clipboard.h"

namespace xls {

class TQtClipboardSource : public TClipboardSource {
public:
  // AMode: the clipboard or the X11 selection.
  explicit TQtClipboardSource(QClipboard* AClipboard, QClipboard::Mode AMode = QClipboard::Clipboard);

  int32_t FormatCount() const override { return static_cast<int32_t>(FItems.size()); }
  std::u16string FormatName(int32_t AIndex) const override { return Item(AIndex).Name; }
  int32_t FormatCode(int32_t AIndex) const override { return Item(AIndex).Code; }
  std::string Data(int32_t AIndex) const override { return Item(AIndex).Bytes; }

private:
  struct TItem {
    std::u16string Name;
    int32_t Code = 0;
    std::string Bytes;
  };
  const TItem& Item(int32_t AIndex) const;
  std::vector<TItem> FItems;
};

}  // namespace xls
