#pragma once
// The styles part of an .xlsx save, and the converters of the style
// elements that the other parts share (colours, fonts of rich-text runs,
// fills, borders, alignments).

#include <cstdint>
#include <string>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

struct TXLSWriteXLSXContext;
struct TXc12Color;
class TXc12Font;
class TXc12Fill;
class TXc12Border;
class TXc12CellAlignment;
class TXc12XFs;

class TXLSWriteXLSXStyles {
public:
  explicit TXLSWriteXLSXStyles(TXLSWriteXLSXContext& AContext) : FContext(AContext) {}

  void Write();

  // An unassigned colour writes nothing; an automatic one only with
  // AWriteAuto.
  static void WriteColor(const TXc12Color& AColor, xlsx::TCT_Color& AElement, bool AWriteAuto = true);
  static void WriteStyleFont(const TXc12Font& AFont, xlsx::TCT_Font& AElement);
  static void WriteRunFont(const TXc12Font& AFont, xlsx::TCT_RPrElt& AElement);
  static void WriteFill(const TXc12Fill& AFill, xlsx::TCT_Fill& AElement);
  static void WriteBorder(const TXc12Border& ABorder, xlsx::TCT_Border& AElement);
  static void WriteAlignment(const TXc12CellAlignment& AAlignment, xlsx::TCT_CellAlignment& AElement);

private:
  void WriteXFList(const TXc12XFs& AXFs, xlsx::TCT_XfXpgList& AList, bool ACellXfs);
  int32_t DxfNumFmtId(const std::u16string& AFormatCode, int32_t& ANextId) const;

  TXLSWriteXLSXContext& FContext;
};

}  // namespace xls
