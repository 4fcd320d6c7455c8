#pragma once
// How a sheet prints: print options, page margins, page setup, header and
// footer, and the manual row and column page breaks.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Stream.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

enum TXc12PageOrder : uint8_t { x12poDownThenOver, x12poOverThenDown };
enum TXc12Orientation : uint8_t { x12oDefault, x12oPortrait, x12oLandscape };
enum TXc12CellComments : uint8_t { x12ccNone, x12ccAsDisplayed, x12ccAtEnd };
enum TXc12PrintError : uint8_t { x12peDisplayed, x12peBlank, x12peDash, x12peNA };

class TXc12PrintOptions {
public:
  // Nothing centred, no headings nor grid lines; grid lines set.
  void Clear();
  XC12_PROPERTY(bool, HorizontalCentered)
  XC12_PROPERTY(bool, VerticalCentered)
  XC12_PROPERTY(bool, Headings)
  XC12_PROPERTY(bool, GridLines)
  XC12_PROPERTY(bool, GridLinesSet)

private:
  bool FHorizontalCentered = false;
  bool FVerticalCentered = false;
  bool FHeadings = false;
  bool FGridLines = false;
  bool FGridLinesSet = true;
};

// In inches.
class TXc12PageMargins {
public:
  // 0.7, 0.7, 0.75, 0.75, 0.3, 0.3.
  void Clear();
  XC12_PROPERTY(double, Left)
  XC12_PROPERTY(double, Right)
  XC12_PROPERTY(double, Top)
  XC12_PROPERTY(double, Bottom)
  XC12_PROPERTY(double, Header)
  XC12_PROPERTY(double, Footer)

private:
  double FLeft = 0.7;
  double FRight = 0.7;
  double FTop = 0.75;
  double FBottom = 0.75;
  double FHeader = 0.3;
  double FFooter = 0.3;
};

class TXc12PageSetup {
public:
  TXc12PageSetup() { Clear(); }
  TXc12PageSetup(const TXc12PageSetup&) = delete;
  TXc12PageSetup& operator=(const TXc12PageSetup&) = delete;

  // Paper 0, scale 100, first page 1, fit 1 x 1, down then over, portrait,
  // printer defaults, colour, not draft, no comments, no first page number,
  // errors as displayed, 600 x 600 dpi, 1 copy, no printer settings.
  void Clear();

  XC12_PROPERTY(int32_t, PaperSize)
  XC12_PROPERTY(int32_t, Scale)
  XC12_PROPERTY(int32_t, FirstPageNumber)
  XC12_PROPERTY(int32_t, FitToWidth)
  XC12_PROPERTY(int32_t, FitToHeight)
  XC12_PROPERTY(TXc12PageOrder, PageOrder)
  XC12_PROPERTY(TXc12Orientation, Orientation)
  // Printed upright: portrait, or no orientation of its own.
  bool Upright() const { return FOrientation != x12oLandscape; }
  XC12_PROPERTY(bool, UsePrinterDefaults)
  XC12_PROPERTY(bool, BlackAndWhite)
  XC12_PROPERTY(bool, Draft)
  XC12_PROPERTY(TXc12CellComments, CellComments)
  XC12_PROPERTY(bool, UseFirstPageNumber)
  XC12_PROPERTY(TXc12PrintError, Errors)
  XC12_PROPERTY(int32_t, HorizontalDpi)
  XC12_PROPERTY(int32_t, VerticalDpi)
  XC12_PROPERTY(int32_t, Copies)
  // The printer's own settings as kept bytes, or nullptr.
  TMemoryStream* PrinterSettings() const { return FPrinterSettings.get(); }
  // Frees the held settings and keeps a copy of the whole given stream,
  // which the setter takes over and frees; nullptr leaves none.
  void SetPrinterSettings(std::unique_ptr<TStream> AValue);

private:
  int32_t FPaperSize;
  int32_t FScale;
  int32_t FFirstPageNumber;
  int32_t FFitToWidth;
  int32_t FFitToHeight;
  TXc12PageOrder FPageOrder;
  TXc12Orientation FOrientation;
  bool FUsePrinterDefaults;
  bool FBlackAndWhite;
  bool FDraft;
  TXc12CellComments FCellComments;
  bool FUseFirstPageNumber;
  TXc12PrintError FErrors;
  int32_t FHorizontalDpi;
  int32_t FVerticalDpi;
  int32_t FCopies;
  std::unique_ptr<TMemoryStream> FPrinterSettings;
};

class TXc12HeaderFooter {
public:
  // Same odd and even, same first page, scaled with the document, aligned
  // with the margins, the six texts empty.
  void Clear();
  XC12_PROPERTY(bool, DifferentOddEven)
  XC12_PROPERTY(bool, DifferentFirst)
  XC12_PROPERTY(bool, ScaleWithDoc)
  XC12_PROPERTY(bool, AlignWithMargins)
  XC12_PROPERTY_STR(OddHeader)
  XC12_PROPERTY_STR(OddFooter)
  XC12_PROPERTY_STR(EvenHeader)
  XC12_PROPERTY_STR(EvenFooter)
  XC12_PROPERTY_STR(FirstHeader)
  XC12_PROPERTY_STR(FirstFooter)

private:
  bool FDifferentOddEven = false;
  bool FDifferentFirst = false;
  bool FScaleWithDoc = true;
  bool FAlignWithMargins = true;
  std::u16string FOddHeader;
  std::u16string FOddFooter;
  std::u16string FEvenHeader;
  std::u16string FEvenFooter;
  std::u16string FFirstHeader;
  std::u16string FFirstFooter;
};

// A manual page break before row (column) Id, spanning Min..Max.
class TXc12Break {
public:
  void Clear() { *this = TXc12Break(); }
  XC12_PROPERTY(int32_t, Id)
  XC12_PROPERTY(int32_t, Min)
  XC12_PROPERTY(int32_t, Max)
  XC12_PROPERTY(bool, Man)
  XC12_PROPERTY(bool, Pt)

private:
  int32_t FId = 0;
  int32_t FMin = 0;
  int32_t FMax = 0;
  bool FMan = false;
  bool FPt = false;
};

class TXc12PageBreaks : public TXc12ObjectList<TXc12Break> {
public:
  // The position of the break whose Id is AId, or -1.
  int32_t Find(int32_t AId) const;
  // How many breaks span AId (Min <= AId <= Max).
  int32_t Hits(int32_t AId) const;
};

}  // namespace xls
