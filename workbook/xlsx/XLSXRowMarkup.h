#pragma once
// The rows and cells of a worksheet part, formatted straight into the XML
// writer's output: the bulk of a workbook, which would otherwise cost an
// element object filled, counted and written field by field for every cell.
// The markup is what the worksheet model writes for the same values (the
// attributes in schema order, each only when it differs from its default),
// without the blanks and line breaks inside a row: one line per row.

#include <cstdint>
#include <string_view>

#include "workbook/core/XpgWriteXML.h"

namespace xls {

// The attributes of a row element; those at their defaults are not written.
struct TXLSXRowMarkupAttributes {
  uint32_t R = 0;  // the row's number, 1 for the first row
  uint32_t S = 0;  // a row format (written with customFormat) when not 0
  bool HasHt = false;
  double Ht = 0;  // points
  bool Hidden = false;
  bool CustomHeight = false;
  uint8_t OutlineLevel = 0;
  bool Collapsed = false;
  bool ThickTop = false;
  bool ThickBot = false;
  bool Ph = false;
};

// The attributes of a cell formula element.
struct TXLSXFormulaMarkupAttributes {
  std::string_view T;  // "array", "dataTable", or empty for a normal formula
  bool Aca = false;
  std::u16string_view Ref;
  bool Dt2D = false;
  bool Dtr = false;
  bool Del1 = false;
  bool Del2 = false;
  std::u16string_view R1;
  std::u16string_view R2;
  bool Ca = false;
  bool Bx = false;
};

class TXLSXRowMarkup {
public:
  // The text of a number as a cell value: XmlFloatToChars, except that a
  // whole number of up to 17 digits is written with all its digits when that
  // is no longer (readers then take it for the whole number it is). AOut
  // has room for kXmlFloatChars bytes; answers the end. Finite values only.
  static char* NumberChars(double AValue, char* AOut);

  explicit TXLSXRowMarkup(TXpgWriteXML& AWriter) : FWriter(AWriter) {}

  // "<row" and the attributes; the tag is completed by the first cell or by
  // EndRow.
  void BeginRow(const TXLSXRowMarkupAttributes& AAttributes);
  // "/>" for a row without cells, else "</row>".
  void EndRow();
  // "<c" with the reference (ACol, 0-based, in the row begun), s when not 0
  // and t when not empty; completed by the first child or by EndCell.
  void BeginCell(int32_t ACol, uint32_t AStyle, std::string_view AType);
  // The formula child; without text and attributes nothing.
  void Formula(const TXLSXFormulaMarkupAttributes& AAttributes, std::u16string_view AText);
  // The value child: ASCII as it stands, or text escaped; nothing when empty.
  void Value(std::string_view AAscii);
  void ValueText(std::u16string_view AText);
  // "/>" for a cell without children, else "</c>".
  void EndCell();
  // A whole cell with a value that is ASCII as it stands (a number, a
  // shared string's index), the common case in one step.
  void Cell(int32_t ACol, uint32_t AStyle, std::string_view AType, std::string_view AAscii);

private:
  void CloseCellTag();

  TXpgWriteXML& FWriter;
  char FRow[12] = {};  // the row's number as text
  uint8_t FRowSize = 0;
  bool FRowOpen = false;   // the row's start tag is complete
  bool FCellOpen = false;  // the cell's start tag is complete
};

}  // namespace xls
