#pragma once
// The reader of the shared-strings part, and of rich text wherever it
// stands (shared strings, inline strings, comments).

#include <string>

#include "workbook/model/Xc12XFEditor.h"
#include "workbook/xlsx/XLSReadXLSXContext.h"

namespace xls {

class TXc12Font;
class TXLSXReadStyles;

namespace xlsx {
class TCT_RPrElt;
class TCT_Rst;
}  // namespace xlsx

class TXLSXReadStrings : public TXLSXReadPart {
public:
  TXLSXReadStrings(TXLSXReadContext& AContext, const TXLSXReadStyles& AStyles)
      : TXLSXReadPart(AContext), FStyles(AStyles) {}

  void ReadSharedStrings();
  // Text and font runs of rich text; APlainRunAtZero gives a text without
  // runs one run at index 0 with the default font (comments).
  void ReadRichText(const xlsx::TCT_Rst& ARst, std::u16string& AText, TXc12DynFontRunArray& ARuns,
                    bool APlainRunAtZero);
  // The plain text of rich text: t, or the runs' texts joined.
  static std::u16string RichPlainText(const xlsx::TCT_Rst& ARst);

private:
  void ReadStringItem(const xlsx::TCT_Rst& ASi);
  // The font of the style sheet equal to the run's properties, added when
  // there is none (its uses are counted by whoever stores the run).
  TXc12Font* ReadRunFont(const xlsx::TCT_RPrElt& ARPr);

  const TXLSXReadStyles& FStyles;
};

}  // namespace xls
