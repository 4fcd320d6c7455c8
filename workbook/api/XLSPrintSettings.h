#pragma once
// How a worksheet prints, as the API shows it: a thin layer over the page
// setup, margins, print options, header and footer and the manual page
// breaks that the data sheet keeps for the file formats, plus the print
// area and the print titles, which the formats store as the sheet's
// built-in defined names.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/EnumSet.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataPrint.h"

namespace xls {

class TXc12DataWorksheet;
class TXLSNames;
class TXLSFormulaHandler;

enum TPrintSetupOption : uint8_t {
  psoLeftToRight,
  psoPortrait,
  psoNoColor,
  psoDraftQuality,
  psoNotes,
  psoRowColHeading,
  psoGridlines,
  psoHorizCenter,
  psoVertCenter
};
using TPrintSetupOptions = TEnumSet<TPrintSetupOption>;

// A width and a height (X, Y).
struct TXLSPointF {
  double X = 0;
  double Y = 0;
};

// The width and height of a paper size in centimetres; 0 x 0 for psNone and
// for sizes without a fixed dimension here.
TXLSPointF PaperSizeDim(TXc12PaperSize APaperSize);

class TXLSHeaderFooter {
public:
  explicit TXLSHeaderFooter(TXc12HeaderFooter* AXc12HeaderFooter) : FXc12HeaderFooter(AXc12HeaderFooter) {}

  void Clear() { FXc12HeaderFooter->Clear(); }

  bool DifferentOddEven() const { return FXc12HeaderFooter->DifferentOddEven(); }
  void SetDifferentOddEven(bool AValue) { FXc12HeaderFooter->SetDifferentOddEven(AValue); }
  bool DifferentFirst() const { return FXc12HeaderFooter->DifferentFirst(); }
  void SetDifferentFirst(bool AValue) { FXc12HeaderFooter->SetDifferentFirst(AValue); }
  bool ScaleWithDoc() const { return FXc12HeaderFooter->ScaleWithDoc(); }
  void SetScaleWithDoc(bool AValue) { FXc12HeaderFooter->SetScaleWithDoc(AValue); }
  bool AlignWithMargins() const { return FXc12HeaderFooter->AlignWithMargins(); }
  void SetAlignWithMargins(bool AValue) { FXc12HeaderFooter->SetAlignWithMargins(AValue); }

  // Texts in the file formats' header and footer code syntax (&L, &C, &R,
  // &P, &N, &"Font,Style" ...), kept as given.
  const std::u16string& OddHeader() const { return FXc12HeaderFooter->OddHeader(); }
  void SetOddHeader(std::u16string AValue) { FXc12HeaderFooter->SetOddHeader(std::move(AValue)); }
  const std::u16string& OddFooter() const { return FXc12HeaderFooter->OddFooter(); }
  void SetOddFooter(std::u16string AValue) { FXc12HeaderFooter->SetOddFooter(std::move(AValue)); }
  const std::u16string& EvenHeader() const { return FXc12HeaderFooter->EvenHeader(); }
  void SetEvenHeader(std::u16string AValue) { FXc12HeaderFooter->SetEvenHeader(std::move(AValue)); }
  const std::u16string& EvenFooter() const { return FXc12HeaderFooter->EvenFooter(); }
  void SetEvenFooter(std::u16string AValue) { FXc12HeaderFooter->SetEvenFooter(std::move(AValue)); }
  const std::u16string& FirstHeader() const { return FXc12HeaderFooter->FirstHeader(); }
  void SetFirstHeader(std::u16string AValue) { FXc12HeaderFooter->SetFirstHeader(std::move(AValue)); }
  const std::u16string& FirstFooter() const { return FXc12HeaderFooter->FirstFooter(); }
  void SetFirstFooter(std::u16string AValue) { FXc12HeaderFooter->SetFirstFooter(std::move(AValue)); }

private:
  TXc12HeaderFooter* FXc12HeaderFooter;
};

// A view of one break of the sheet: its position (Id) and the span across
// it (Min..Max).
class TXLSPagebreak {
public:
  explicit TXLSPagebreak(TXc12Break* AXc12PageBreak) : FXc12PageBreak(AXc12PageBreak) {}
  TXc12Break* Xc12PageBreak() const { return FXc12PageBreak; }

protected:
  TXc12Break* FXc12PageBreak;
};

// A break above a row, spanning columns Col1..Col2.
class TXLSHorizPagebreak : public TXLSPagebreak {
public:
  using TXLSPagebreak::TXLSPagebreak;
  int32_t Row() const { return FXc12PageBreak->Id(); }
  void SetRow(int32_t AValue);
  int32_t Col1() const { return FXc12PageBreak->Min(); }
  void SetCol1(int32_t AValue);
  int32_t Col2() const { return FXc12PageBreak->Max(); }
  void SetCol2(int32_t AValue);
};

// A break left of a column, spanning rows Row1..Row2.
class TXLSVertPagebreak : public TXLSPagebreak {
public:
  using TXLSPagebreak::TXLSPagebreak;
  int32_t Col() const { return FXc12PageBreak->Id(); }
  void SetCol(int32_t AValue);
  int32_t Row1() const { return FXc12PageBreak->Min(); }
  void SetRow1(int32_t AValue);
  int32_t Row2() const { return FXc12PageBreak->Max(); }
  void SetRow2(int32_t AValue);
};

// The views of one break list of the sheet, in the list's order. The views
// follow the sheet's list: when something else (a reader, a cleared sheet)
// changed it, they are made again before the next access, so a view never
// points at a freed break. Wrapping a break marks it manual.
template <typename TItem>
class TXLSPagebreakList {
public:
  explicit TXLSPagebreakList(TXc12PageBreaks* AXc12PageBreaks);
  TXLSPagebreakList(const TXLSPagebreakList&) = delete;
  TXLSPagebreakList& operator=(const TXLSPagebreakList&) = delete;

  int32_t Count() const;
  // Outside 0..Count - 1 raises EListError.
  TItem* Items(int32_t AIndex) const;
  TItem* operator[](int32_t AIndex) const { return Items(AIndex); }
  // The first break at that row (column), or nullptr / -1.
  TItem* Find(int32_t AId) const;
  int32_t FindIndex(int32_t AId) const;
  // Empties the sheet's list and the views.
  void Clear();
  TXc12PageBreaks* Xc12PageBreaks() const { return FXc12PageBreaks; }

protected:
  // A new manual break at AId spanning AMin..AMax, appended to the sheet's
  // list, and its view. AId must lie within 0..AMaxId.
  TItem* AddBreak(int32_t AId, int32_t AMaxId, int32_t AMin, int32_t AMax);

private:
  void Sync() const;

  TXc12PageBreaks* FXc12PageBreaks;
  mutable std::vector<std::unique_ptr<TItem>> FItems;
};

// The row breaks; a new one spans every column.
class TXLSHorizPagebreaks : public TXLSPagebreakList<TXLSHorizPagebreak> {
public:
  using TXLSPagebreakList::TXLSPagebreakList;
  // At row 0.
  TXLSHorizPagebreak* Add() { return Add(0); }
  // A row outside the sheet raises EXLSException.
  TXLSHorizPagebreak* Add(int32_t ARow);
};

// The column breaks; a new one spans every row.
class TXLSVertPagebreaks : public TXLSPagebreakList<TXLSVertPagebreak> {
public:
  using TXLSPagebreakList::TXLSPagebreakList;
  TXLSVertPagebreak* Add() { return Add(0); }
  // A column outside the sheet raises EXLSException.
  TXLSVertPagebreak* Add(int32_t ACol);
};

class TXLSPrintSettings {
public:
  // The sheet, the workbook's names and the formula handler that compiles
  // the print-area and print-title definitions (none is owned).
  TXLSPrintSettings(TXc12DataWorksheet* AXc12Sheet, TXLSNames* ANames, TXLSFormulaHandler* AFormulas);
  TXLSPrintSettings(const TXLSPrintSettings&) = delete;
  TXLSPrintSettings& operator=(const TXLSPrintSettings&) = delete;
  ~TXLSPrintSettings();

  // The page setup, header and footer, margins and print options back to
  // their defaults, no page breaks, no print area and no print titles.
  void Clear();

  int32_t Copies() const;
  void SetCopies(int32_t AValue);
  int32_t FitWidth() const;
  void SetFitWidth(int32_t AValue);
  int32_t FitHeight() const;
  void SetFitHeight(int32_t AValue);
  int32_t ScalingFactor() const;
  void SetScalingFactor(int32_t AValue);
  int32_t StartingPage() const;
  void SetStartingPage(int32_t AValue);
  int32_t Resolution() const;
  void SetResolution(int32_t AValue);
  // A code the enumeration does not hold reads as psNone.
  TXc12PaperSize PaperSize() const;
  void SetPaperSize(TXc12PaperSize AValue);
  TXLSPointF PaperSizeDim() const { return xls::PaperSizeDim(PaperSize()); }

  // Margins in inches.
  double MarginLeft() const;
  void SetMarginLeft(double AValue);
  double MarginRight() const;
  void SetMarginRight(double AValue);
  double MarginTop() const;
  void SetMarginTop(double AValue);
  double MarginBottom() const;
  void SetMarginBottom(double AValue);
  double HeaderMargin() const;
  void SetHeaderMargin(double AValue);
  double FooterMargin() const;
  void SetFooterMargin(double AValue);
  // The same in centimetres.
  double MarginLeftCm() const { return MarginLeft() * 2.54; }
  void SetMarginLeftCm(double AValue) { SetMarginLeft(AValue / 2.54); }
  double MarginRightCm() const { return MarginRight() * 2.54; }
  void SetMarginRightCm(double AValue) { SetMarginRight(AValue / 2.54); }
  double MarginTopCm() const { return MarginTop() * 2.54; }
  void SetMarginTopCm(double AValue) { SetMarginTop(AValue / 2.54); }
  double MarginBottomCm() const { return MarginBottom() * 2.54; }
  void SetMarginBottomCm(double AValue) { SetMarginBottom(AValue / 2.54); }
  double HeaderMarginCm() const { return HeaderMargin() * 2.54; }
  void SetHeaderMarginCm(double AValue) { SetHeaderMargin(AValue / 2.54); }
  double FooterMarginCm() const { return FooterMargin() * 2.54; }
  void SetFooterMarginCm(double AValue) { SetFooterMargin(AValue / 2.54); }

  // psoLeftToRight is never reported and is ignored when set; without
  // psoPortrait the page is landscape.
  TPrintSetupOptions Options() const;
  void SetOptions(TPrintSetupOptions AValue);

  TXLSHeaderFooter& HeaderFooter() { return *FXLSHeaderFooter; }
  TXLSHorizPagebreaks& HorizPagebreaks() { return *FHorizPagebreaks; }
  TXLSVertPagebreaks& VertPagebreaks() { return *FVertPagebreaks; }

  // The print area: the sheet's Print_Area name, added when missing, set to
  // the absolute area on this sheet. Bounds in any order; an area outside
  // the sheet raises EXLSException.
  void PrintArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  // False when the sheet has no print area or it is not one simple area.
  bool GetPrintArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const;
  void ClearPrintArea();

  // The print titles: the columns ACol1..ACol2 and the rows ARow1..ARow2
  // repeated on every page. A pair is given when neither of its values is
  // -1 and used when both are 0 or more; with no pair used the titles are
  // removed. A value beyond the sheet raises EXLSException.
  void PrintTitles(int32_t ACol1, int32_t ACol2, int32_t ARow1, int32_t ARow2);
  // False when the titles are missing or are not one simple area (titles
  // with both columns and rows are two areas).
  bool GetPrintTitles(int32_t& ACol1, int32_t& ACol2, int32_t& ARow1, int32_t& ARow2) const;
  // The titles when they are whole columns, or whole rows.
  bool GetPrintTitlesCols(int32_t& ACol1, int32_t& ACol2) const;
  bool GetPrintTitlesRows(int32_t& ARow1, int32_t& ARow2) const;
  void ClearPrintTitles();

private:
  // The sheet name between apostrophes, inner apostrophes doubled, and "!".
  std::u16string SheetPrefix() const;
  // Compiles the definition for the sheet first, then stores it in the
  // sheet's built-in name (added when missing); an invalid text raises and
  // changes nothing.
  void DefineBuiltIn(TXc12BuiltInName AId, const std::u16string& ADefinition);
  void DeleteBuiltIn(TXc12BuiltInName AId);
  bool GetBuiltInArea(TXc12BuiltInName AId, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const;

  TXc12DataWorksheet* FXc12Sheet;
  TXLSNames* FNames;
  TXLSFormulaHandler* FFormulas;
  std::unique_ptr<TXLSHeaderFooter> FXLSHeaderFooter;
  std::unique_ptr<TXLSVertPagebreaks> FVertPagebreaks;
  std::unique_ptr<TXLSHorizPagebreaks> FHorizPagebreaks;
};

}  // namespace xls
