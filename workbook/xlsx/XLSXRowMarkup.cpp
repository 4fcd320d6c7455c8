/*
 * Builds worksheet rows and cells as raw bytes in the XML writer's output buffer, in the order the
 * calls arrive. Start tags are left unfinished so that the next call decides their ending: a first
 * child completes them, while an end call without one closes them as empty elements. Two flags
 * carry that state, and the row number saved as text by BeginRow supplies the digits of each cell
 * reference. So the calls must nest: BeginRow, then for each cell either Cell alone or BeginCell,
 * its children and EndCell, then EndRow.
 */
#include "workbook/xlsx/XLSXRowMarkup.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "workbook/core/XpgValues.h"

namespace xls {

namespace {

// The most bytes a cell's start tag takes: <c r="XFD1048576" s="4294967295"
// t="inlineStr"> and more than a little room.
constexpr size_t kCellTagRoom = 64;

// Copies without a bounds check, so the caller must have reserved enough room for everything it
// puts before the commit.
char* Put(char* AOut, std::string_view AText) {
  std::memcpy(AOut, AText.data(), AText.size());
  return AOut + AText.size();
}

// Ten bytes hold the largest 32-bit value, 4294967295, so the conversion cannot run out of room.
char* PutUInt(char* AOut, uint32_t AValue) {
  return std::to_chars(AOut, AOut + 10, AValue).ptr;
}

// A column as its letters: A to XFD (the writer passes columns of the sheet
// only; anything larger still gets letters, never a write out of bounds).
char* PutColumn(char* AOut, int32_t ACol) {
  char letters[8];
  int n = 0;
  // Letters have no zero digit, hence the 1-based number and the decrement before each division.
  // Column 27 becomes 28, gives B from 27 % 26, then A from the remaining 1: AB. The letters
  // arrive last first.
  uint32_t col = static_cast<uint32_t>(ACol < 0 ? 0 : ACol) + 1;
  while (col > 0 && n < 7) {
    --col;
    letters[n++] = static_cast<char>('A' + col % 26);
    col /= 26;
  }
  while (n > 0) *AOut++ = letters[--n];
  return AOut;
}

void PutBool(TXpgByteBuffer& AOut, std::string_view AName, bool AValue) {
  if (!AValue) return;
  char* out = AOut.Reserve(AName.size() + 5);
  *out++ = ' ';
  out = Put(out, AName);
  out = Put(out, "=\"1\"");
  AOut.Commit(out);
}

void PutText(TXpgByteBuffer& AOut, std::string_view AName, std::u16string_view AValue) {
  if (AValue.empty()) return;
  char* out = AOut.Reserve(AName.size() + 3);
  *out++ = ' ';
  out = Put(out, AName);
  out = Put(out, "=\"");
  // Committed before escaping, because XmlEscapeAppend adds to the same buffer itself.
  AOut.Commit(out);
  XmlEscapeAppend(AValue, true, AOut);
  AOut.Append("\"");
}

}  // namespace

char* TXLSXRowMarkup::NumberChars(double AValue, char* AOut) {
  char* end = XmlFloatToChars(AValue, AOut);
  // In this range the digits can be shorter than an exponent form with many decimals. A round
  // value such as 1e15 needs 16 digits and keeps the first form if that is shorter.
  if (AValue == std::trunc(AValue) && std::fabs(AValue) >= 1e15 && std::fabs(AValue) < 1e17) {
    char buffer[kXmlFloatChars];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), AValue, std::chars_format::fixed);
    if (r.ptr - buffer <= end - AOut) return Put(AOut, std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)));
  }
  return end;
}

void TXLSXRowMarkup::BeginRow(const TXLSXRowMarkupAttributes& AAttributes) {
  FRowSize = static_cast<uint8_t>(PutUInt(FRow, AAttributes.R) - FRow);
  FRowOpen = false;
  TXpgByteBuffer& out = FWriter.RawOut();
  // The fixed text and the two numbers take at most 57 bytes; the height has its own allowance.
  char* p = out.Reserve(64 + kXmlFloatChars);
  p = Put(p, "<row");
  if (AAttributes.R != 0) {
    p = Put(p, " r=\"");
    p = Put(p, std::string_view(FRow, FRowSize));
    *p++ = '"';
  }
  if (AAttributes.S != 0) {
    p = Put(p, " s=\"");
    p = PutUInt(p, AAttributes.S);
    p = Put(p, "\" customFormat=\"1\"");
  }
  if (AAttributes.HasHt) {
    p = Put(p, " ht=\"");
    p = XmlFloatToChars(AAttributes.Ht, p);
    *p++ = '"';
  }
  out.Commit(p);
  PutBool(out, "hidden", AAttributes.Hidden);
  PutBool(out, "customHeight", AAttributes.CustomHeight);
  if (AAttributes.OutlineLevel != 0) {
    p = out.Reserve(24);
    p = Put(p, " outlineLevel=\"");
    p = PutUInt(p, AAttributes.OutlineLevel);
    *p++ = '"';
    out.Commit(p);
  }
  PutBool(out, "collapsed", AAttributes.Collapsed);
  PutBool(out, "thickTop", AAttributes.ThickTop);
  PutBool(out, "thickBot", AAttributes.ThickBot);
  PutBool(out, "ph", AAttributes.Ph);
}

void TXLSXRowMarkup::EndRow() {
  // The row's only line break follows its end, so cells share one line.
  FWriter.RawOut().Append(FRowOpen ? std::string_view("</row>\r") : std::string_view("/>\r"));
  FRowOpen = false;
  FWriter.RawDone();
}

void TXLSXRowMarkup::BeginCell(int32_t ACol, uint32_t AStyle, std::string_view AType) {
  TXpgByteBuffer& out = FWriter.RawOut();
  char* p = out.Reserve(kCellTagRoom);
  // The first cell of a row completes the row's start tag; later ones find it complete.
  if (!FRowOpen) {
    *p++ = '>';
    FRowOpen = true;
  }
  p = Put(p, "<c r=\"");
  p = PutColumn(p, ACol);
  p = Put(p, std::string_view(FRow, FRowSize));
  *p++ = '"';
  if (AStyle != 0) {
    p = Put(p, " s=\"");
    p = PutUInt(p, AStyle);
    *p++ = '"';
  }
  if (!AType.empty()) {
    p = Put(p, " t=\"");
    // Nine characters fit the longest type, inlineStr, and keep the whole tag within kCellTagRoom.
    p = Put(p, AType.substr(0, 9));
    *p++ = '"';
  }
  out.Commit(p);
  FCellOpen = false;
}

void TXLSXRowMarkup::CloseCellTag() {
  // A formula followed by a value calls this twice, but the tag must be completed once.
  if (FCellOpen) return;
  FWriter.RawOut().Append(">");
  FCellOpen = true;
}

void TXLSXRowMarkup::Formula(const TXLSXFormulaMarkupAttributes& AAttributes, std::u16string_view AText) {
  const bool attributes = !AAttributes.T.empty() || AAttributes.Aca || !AAttributes.Ref.empty() || AAttributes.Dt2D ||
                          AAttributes.Dtr || AAttributes.Del1 || AAttributes.Del2 || !AAttributes.R1.empty() ||
                          !AAttributes.R2.empty() || AAttributes.Ca || AAttributes.Bx;
  // Leaving before the cell tag is completed lets EndCell still write an empty element.
  if (!attributes && AText.empty()) return;
  CloseCellTag();
  TXpgByteBuffer& out = FWriter.RawOut();
  out.Append("<f");
  if (!AAttributes.T.empty()) {
    out.Append(" t=\"");
    out.Append(AAttributes.T);
    out.Append("\"");
  }
  PutBool(out, "aca", AAttributes.Aca);
  PutText(out, "ref", AAttributes.Ref);
  PutBool(out, "dt2D", AAttributes.Dt2D);
  PutBool(out, "dtr", AAttributes.Dtr);
  PutBool(out, "del1", AAttributes.Del1);
  PutBool(out, "del2", AAttributes.Del2);
  PutText(out, "r1", AAttributes.R1);
  PutText(out, "r2", AAttributes.R2);
  PutBool(out, "ca", AAttributes.Ca);
  PutBool(out, "bx", AAttributes.Bx);
  if (AText.empty()) {
    out.Append("/>");
    return;
  }
  out.Append(">");
  XmlEscapeAppend(AText, false, out);
  out.Append("</f>");
}

void TXLSXRowMarkup::Value(std::string_view AAscii) {
  if (AAscii.empty()) return;
  CloseCellTag();
  TXpgByteBuffer& out = FWriter.RawOut();
  char* p = out.Reserve(AAscii.size() + 7);
  p = Put(p, "<v>");
  p = Put(p, AAscii);
  p = Put(p, "</v>");
  out.Commit(p);
}

void TXLSXRowMarkup::ValueText(std::u16string_view AText) {
  if (AText.empty()) return;
  CloseCellTag();
  TXpgByteBuffer& out = FWriter.RawOut();
  out.Append("<v>");
  XmlEscapeAppend(AText, false, out);
  out.Append("</v>");
}

void TXLSXRowMarkup::EndCell() {
  FWriter.RawOut().Append(FCellOpen ? std::string_view("</c>") : std::string_view("/>"));
  FCellOpen = false;
}

void TXLSXRowMarkup::Cell(int32_t ACol, uint32_t AStyle, std::string_view AType, std::string_view AAscii) {
  BeginCell(ACol, AStyle, AType);
  if (AAscii.empty()) {
    EndCell();
    return;
  }
  TXpgByteBuffer& out = FWriter.RawOut();
  // Twelve bytes cover the four characters before the value and the eight after it. FCellOpen
  // stays false, as the cell is already closed here and must not get an EndCell.
  char* p = out.Reserve(AAscii.size() + 12);
  p = Put(p, "><v>");
  p = Put(p, AAscii);
  p = Put(p, "</v></c>");
  out.Commit(p);
}

}  // namespace xls
