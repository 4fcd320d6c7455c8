/*
 * Backs the print settings of one worksheet by reading and writing the data sheet's own objects
 * directly, so nearly every value lives there and not in this layer. Page breaks are reached
 * through small view objects that are matched against the sheet's break list before each lookup or
 * add. The print area and the print titles take another path: they are built as absolute A1 text,
 * compiled, and kept as built-in names of the sheet in the workbook's name list. Reading them back
 * goes from the compiled code of the name to plain bounds, compiling first where a name has only
 * its text.
 */
#include "workbook/api/XLSPrintSettings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSNames.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12DataWorksheet.h"

namespace xls {

namespace {

// Both ends are allowed, so AMax is the last valid index and not a count. AWhat opens the message:
// a row of -1 gives "Page break row -1 is outside the sheet".
void PrintSettingsCheckRange(int32_t AValue, int32_t AMax, const char* AWhat) {
  if (AValue < 0 || AValue > AMax)
    throw EXLSException(std::string(AWhat) + " " + std::to_string(AValue) + " is outside the sheet");
}

// One paper size with its width and height in centimetres.
struct TPrintSettingsPaper {
  TXc12PaperSize Size;
  double Width, Height;
};

// Centimetres rounded to one decimal: Letter is 8.5 inches wide, 8.5 * 2.54 = 21.59, held as 21.6.
// The transverse sizes have the same width and height as their plain forms, so a caller sees no
// swap of the sides. A size without a row here is reported as 0 x 0.
constexpr TPrintSettingsPaper kPrintSettingsPapers[] = {
    {psLetter, 21.6, 27.9},         {psLetterSmall, 21.6, 27.9},
    {psTabloid, 27.9, 43.2},        {psLedger, 27.9, 43.2},
    {psLegal, 21.6, 35.6},          {psStatement, 14.0, 21.6},
    {psExecutive, 18.4, 26.7},      {psA3, 29.7, 42.0},
    {psA3Transverse, 29.7, 42.0},   {psA4, 21.0, 29.7},
    {psA4Small, 21.0, 29.7},        {psA4Transverse, 21.0, 29.7},
    {psA5, 14.8, 21.0},             {psA5Transverse, 14.8, 21.0},
    {psB4, 25.0, 35.4},             {psB5, 18.2, 25.7},
    {psB5transverse, 18.2, 25.7},   {psQuarto, 21.5, 27.5},
    {psEnvDL, 11.0, 22.0},          {psEnvC5, 16.2, 22.9},
    {psEnvC3, 32.4, 45.8},          {psEnvC4, 22.9, 32.4},
    {psEnvC6, 11.4, 16.2},          {psEnvC65, 11.4, 22.9},
    {psEnvB4, 25.0, 35.3},          {psISO_B4, 25.0, 35.3},
    {psEnvB5, 17.6, 25.0},          {psEnvB6, 17.6, 12.5},
    {psEnvItaly, 11.0, 23.0},       {psJapanesePostcard, 10.0, 14.8},
    {psEnvInvite, 22.0, 22.0},      {psAPlus, 22.7, 35.6},
    {psBPlus, 30.5, 48.7},          {psA4Plus, 21.0, 33.0},
    {psA3Extra, 32.2, 44.5},        {psA3ExtraTransverse, 32.2, 44.5},
    {psA5Extra, 17.4, 23.5},        {psB5Extra, 20.1, 27.6},
    {psA2, 42.0, 59.4},
};

}  // namespace

TXLSPointF PaperSizeDim(TXc12PaperSize APaperSize) {
  for (const TPrintSettingsPaper& p : kPrintSettingsPapers)
    if (p.Size == APaperSize) return {p.Width, p.Height};
  // The default members of TXLSPointF make this 0 x 0, so callers that divide by a dimension must
  // test for it.
  return {};
}

// ---- Page breaks --------------------------------------------------------------------------------------

void TXLSHorizPagebreak::SetRow(int32_t AValue) {
  // The check comes before the write, here and in the other setters, so a value that raises leaves
  // the break as it was. Moving a break does not move it within the list.
  PrintSettingsCheckRange(AValue, XLS_MAXROW, "Page break row");
  FXc12PageBreak->SetId(AValue);
}

void TXLSHorizPagebreak::SetCol1(int32_t AValue) {
  PrintSettingsCheckRange(AValue, XLS_MAXCOL, "Page break column");
  FXc12PageBreak->SetMin(AValue);
}

void TXLSHorizPagebreak::SetCol2(int32_t AValue) {
  PrintSettingsCheckRange(AValue, XLS_MAXCOL, "Page break column");
  FXc12PageBreak->SetMax(AValue);
}

void TXLSVertPagebreak::SetCol(int32_t AValue) {
  // For a vertical break the roles are swapped: Id is a column and Min and Max are rows, so the
  // limits swap as well.
  PrintSettingsCheckRange(AValue, XLS_MAXCOL, "Page break column");
  FXc12PageBreak->SetId(AValue);
}

void TXLSVertPagebreak::SetRow1(int32_t AValue) {
  PrintSettingsCheckRange(AValue, XLS_MAXROW, "Page break row");
  FXc12PageBreak->SetMin(AValue);
}

void TXLSVertPagebreak::SetRow2(int32_t AValue) {
  PrintSettingsCheckRange(AValue, XLS_MAXROW, "Page break row");
  FXc12PageBreak->SetMax(AValue);
}

template <typename TItem>
TXLSPagebreakList<TItem>::TXLSPagebreakList(TXc12PageBreaks* AXc12PageBreaks) : FXc12PageBreaks(AXc12PageBreaks) {
  // Builds the views for breaks the sheet already has, which also marks those breaks as manual.
  Sync();
}

template <typename TItem>
void TXLSPagebreakList<TItem>::Sync() const {
  // The views are current when there are as many as breaks and each one points at the break of the
  // same index. The test on same stops the loop at once when the counts differ, so FItems is not
  // read past its end.
  const int32_t count = FXc12PageBreaks->Count();
  bool same = static_cast<int32_t>(FItems.size()) == count;
  for (int32_t i = 0; same && i < count; ++i) same = FItems[static_cast<size_t>(i)]->Xc12PageBreak() == FXc12PageBreaks->Items(i);
  if (same) return;
  // A rebuild destroys all the views, so a TItem pointer obtained earlier is invalid after the
  // sheet's list was changed from elsewhere. This can happen in any const access, which is why
  // FItems is mutable.
  FItems.clear();
  FItems.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TXc12Break* brk = FXc12PageBreaks->Items(i);
    // This writes to the sheet's own break, so even a call that only counts or looks up breaks can
    // change the data.
    brk->SetMan(true);
    FItems.push_back(std::make_unique<TItem>(brk));
  }
}

template <typename TItem>
int32_t TXLSPagebreakList<TItem>::Count() const {
  Sync();
  return static_cast<int32_t>(FItems.size());
}

template <typename TItem>
TItem* TXLSPagebreakList<TItem>::Items(int32_t AIndex) const {
  Sync();
  if (AIndex < 0 || AIndex >= static_cast<int32_t>(FItems.size()))
    throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  // The list keeps ownership; the pointer holds until the views are rebuilt or cleared.
  return FItems[static_cast<size_t>(AIndex)].get();
}

template <typename TItem>
int32_t TXLSPagebreakList<TItem>::FindIndex(int32_t AId) const {
  Sync();
  // A linear search in list order, because the list is not sorted by position. With two breaks at
  // the same row the earlier one in the list is found.
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Xc12PageBreak()->Id() == AId) return static_cast<int32_t>(i);
  return -1;
}

template <typename TItem>
TItem* TXLSPagebreakList<TItem>::Find(int32_t AId) const {
  // FindIndex has just synchronised the views, so the index can be used on FItems directly.
  const int32_t index = FindIndex(AId);
  return index >= 0 ? FItems[static_cast<size_t>(index)].get() : nullptr;
}

template <typename TItem>
void TXLSPagebreakList<TItem>::Clear() {
  // The views go first, so that none is left pointing at a break the sheet's list has dropped.
  FItems.clear();
  FXc12PageBreaks->Clear();
}

template <typename TItem>
TItem* TXLSPagebreakList<TItem>::AddBreak(int32_t AId, int32_t AMaxId, int32_t AMin, int32_t AMax) {
  // Checked before anything is added, so a position that raises leaves no half-filled break in the
  // sheet's list.
  PrintSettingsCheckRange(AId, AMaxId, "Page break at");
  // The views must match the list before it grows. With two breaks on the sheet and no views yet,
  // the new view would land at index 0 instead of 2, and the next access would rebuild the views
  // and destroy the one returned here.
  Sync();
  TXc12Break* brk = FXc12PageBreaks->Add();
  brk->SetId(AId);
  brk->SetMin(AMin);
  brk->SetMax(AMax);
  brk->SetMan(true);
  FItems.push_back(std::make_unique<TItem>(brk));
  return FItems.back().get();
}

// The template's members are defined in this source file, so other source files can link only to
// the instantiations made here. A new kind of break needs its own line.
template class TXLSPagebreakList<TXLSHorizPagebreak>;
template class TXLSPagebreakList<TXLSVertPagebreak>;

TXLSHorizPagebreak* TXLSHorizPagebreaks::Add(int32_t ARow) { return AddBreak(ARow, XLS_MAXROW, 0, XLS_MAXCOL); }

TXLSVertPagebreak* TXLSVertPagebreaks::Add(int32_t ACol) { return AddBreak(ACol, XLS_MAXCOL, 0, XLS_MAXROW); }

// ---- Print settings -------------------------------------------------------------------------------------

TXLSPrintSettings::TXLSPrintSettings(TXc12DataWorksheet* AXc12Sheet, TXLSNames* ANames, TXLSFormulaHandler* AFormulas)
    : FXc12Sheet(AXc12Sheet),
      FNames(ANames),
      FFormulas(AFormulas),
      FXLSHeaderFooter(std::make_unique<TXLSHeaderFooter>(&AXc12Sheet->HeaderFooter())),
      FVertPagebreaks(std::make_unique<TXLSVertPagebreaks>(&AXc12Sheet->ColBreaks())),
      FHorizPagebreaks(std::make_unique<TXLSHorizPagebreaks>(&AXc12Sheet->RowBreaks())) {}

TXLSPrintSettings::~TXLSPrintSettings() = default;

// The breaks are cleared through the view lists so that views and breaks go together. The print
// area and titles are names in the workbook's list and not part of the sheet's data, so they need
// their own calls.
void TXLSPrintSettings::Clear() {
  FXc12Sheet->PageSetup().Clear();
  FXc12Sheet->HeaderFooter().Clear();
  FXc12Sheet->PageMargins().Clear();
  FXc12Sheet->PrintOptions().Clear();
  FHorizPagebreaks->Clear();
  FVertPagebreaks->Clear();
  ClearPrintArea();
  ClearPrintTitles();
}

int32_t TXLSPrintSettings::Copies() const { return FXc12Sheet->PageSetup().Copies(); }
void TXLSPrintSettings::SetCopies(int32_t AValue) { FXc12Sheet->PageSetup().SetCopies(AValue); }
int32_t TXLSPrintSettings::FitWidth() const { return FXc12Sheet->PageSetup().FitToWidth(); }
void TXLSPrintSettings::SetFitWidth(int32_t AValue) { FXc12Sheet->PageSetup().SetFitToWidth(AValue); }
int32_t TXLSPrintSettings::FitHeight() const { return FXc12Sheet->PageSetup().FitToHeight(); }
void TXLSPrintSettings::SetFitHeight(int32_t AValue) { FXc12Sheet->PageSetup().SetFitToHeight(AValue); }
int32_t TXLSPrintSettings::ScalingFactor() const { return FXc12Sheet->PageSetup().Scale(); }
void TXLSPrintSettings::SetScalingFactor(int32_t AValue) { FXc12Sheet->PageSetup().SetScale(AValue); }
int32_t TXLSPrintSettings::StartingPage() const { return FXc12Sheet->PageSetup().FirstPageNumber(); }
void TXLSPrintSettings::SetStartingPage(int32_t AValue) { FXc12Sheet->PageSetup().SetFirstPageNumber(AValue); }
// The single resolution of this API is the horizontal one; the vertical value is neither read nor
// set here.
int32_t TXLSPrintSettings::Resolution() const { return FXc12Sheet->PageSetup().HorizontalDpi(); }
void TXLSPrintSettings::SetResolution(int32_t AValue) { FXc12Sheet->PageSetup().SetHorizontalDpi(AValue); }

TXc12PaperSize TXLSPrintSettings::PaperSize() const {
  const int32_t code = FXc12Sheet->PageSetup().PaperSize();
  // The range test comes before the cast, so a code past the last enumerator is never turned into
  // an enumeration value. The stored code itself is left alone and stays in the page setup until a
  // size is set.
  return code >= 0 && code <= psA3ExtraTransverse ? static_cast<TXc12PaperSize>(code) : psNone;
}

// Only the low seven bits are stored, so what reaches the page setup lies within 0..127.
void TXLSPrintSettings::SetPaperSize(TXc12PaperSize AValue) { FXc12Sheet->PageSetup().SetPaperSize(AValue & 0x7F); }

double TXLSPrintSettings::MarginLeft() const { return FXc12Sheet->PageMargins().Left(); }
void TXLSPrintSettings::SetMarginLeft(double AValue) { FXc12Sheet->PageMargins().SetLeft(AValue); }
double TXLSPrintSettings::MarginRight() const { return FXc12Sheet->PageMargins().Right(); }
void TXLSPrintSettings::SetMarginRight(double AValue) { FXc12Sheet->PageMargins().SetRight(AValue); }
double TXLSPrintSettings::MarginTop() const { return FXc12Sheet->PageMargins().Top(); }
void TXLSPrintSettings::SetMarginTop(double AValue) { FXc12Sheet->PageMargins().SetTop(AValue); }
double TXLSPrintSettings::MarginBottom() const { return FXc12Sheet->PageMargins().Bottom(); }
void TXLSPrintSettings::SetMarginBottom(double AValue) { FXc12Sheet->PageMargins().SetBottom(AValue); }
double TXLSPrintSettings::HeaderMargin() const { return FXc12Sheet->PageMargins().Header(); }
void TXLSPrintSettings::SetHeaderMargin(double AValue) { FXc12Sheet->PageMargins().SetHeader(AValue); }
double TXLSPrintSettings::FooterMargin() const { return FXc12Sheet->PageMargins().Footer(); }
void TXLSPrintSettings::SetFooterMargin(double AValue) { FXc12Sheet->PageMargins().SetFooter(AValue); }

// Gathers the set from two objects, the page setup and the print options. Notes count only when
// comments are printed as displayed; another placement is not reported.
TPrintSetupOptions TXLSPrintSettings::Options() const {
  const TXc12PageSetup& setup = FXc12Sheet->PageSetup();
  const TXc12PrintOptions& print = FXc12Sheet->PrintOptions();
  TPrintSetupOptions result;
  if (setup.Upright()) result.Include(psoPortrait);
  if (setup.BlackAndWhite()) result.Include(psoNoColor);
  if (setup.Draft()) result.Include(psoDraftQuality);
  if (setup.CellComments() == x12ccAsDisplayed) result.Include(psoNotes);
  if (print.Headings()) result.Include(psoRowColHeading);
  if (print.GridLines()) result.Include(psoGridlines);
  if (print.HorizontalCentered()) result.Include(psoHorizCenter);
  if (print.VerticalCentered()) result.Include(psoVertCenter);
  return result;
}

// AValue is the complete new state and not a list of changes: an option left out is switched off.
// To change one option, start from the set that Options returns.
void TXLSPrintSettings::SetOptions(TPrintSetupOptions AValue) {
  TXc12PageSetup& setup = FXc12Sheet->PageSetup();
  TXc12PrintOptions& print = FXc12Sheet->PrintOptions();
  // A sheet printed upright without an orientation of its own keeps none:
  // only a change of orientation writes one.
  const bool portrait = AValue.Contains(psoPortrait);
  if (portrait != setup.Upright()) setup.SetOrientation(portrait ? x12oPortrait : x12oLandscape);
  setup.SetBlackAndWhite(AValue.Contains(psoNoColor));
  setup.SetDraft(AValue.Contains(psoDraftQuality));
  setup.SetCellComments(AValue.Contains(psoNotes) ? x12ccAsDisplayed : x12ccNone);
  print.SetHeadings(AValue.Contains(psoRowColHeading));
  print.SetGridLines(AValue.Contains(psoGridlines));
  print.SetHorizontalCentered(AValue.Contains(psoHorizCenter));
  print.SetVerticalCentered(AValue.Contains(psoVertCenter));
}

// ---- Print area and titles ----------------------------------------------------------------------------

std::u16string TXLSPrintSettings::SheetPrefix() const {
  // Quoted only when the name needs it (a name that reads as a reference
  // does), as references are written everywhere.
  return QuoteSheetName(FXc12Sheet->Name()) + u"!";
}

void TXLSPrintSettings::DefineBuiltIn(TXc12BuiltInName AId, const std::u16string& ADefinition) {
  const int32_t sheet = FXc12Sheet->Index();
  std::vector<TXLSPtgs> ptgs;
  // Compiled against this sheet's index, before the name list is touched.
  const int32_t size = FFormulas->EncodeFormula(ADefinition, ptgs, sheet);
  if (size <= 0) throw EXLSException(u"The definition " + ADefinition + u" does not compile");
  // An existing name is reused, so setting the print area twice does not leave two names for the
  // sheet.
  TXc12DefinedName* name = FNames->FindBuiltIn(AId, sheet);
  if (!name) name = FNames->Add(AId, sheet);
  name->SetContent(ADefinition);
  name->SetPtgs(ptgs.data(), size);
  // Must follow SetPtgs, because the simple kind is worked out from the compiled code, and
  // GetBuiltInArea relies on that kind.
  FNames->UpdateSimpleName(*name);
}

// Repeats until no such name is found, so that duplicates in the list go too. The lookup is by
// sheet index, so the names of other sheets stay.
void TXLSPrintSettings::DeleteBuiltIn(TXc12BuiltInName AId) {
  const int32_t sheet = FXc12Sheet->Index();
  while (FNames->FindBuiltIn(AId, sheet)) FNames->Delete(AId, sheet);
}

// The output bounds are written only on success. Although const, the call may store compiled code
// in a name that had only text.
bool TXLSPrintSettings::GetBuiltInArea(TXc12BuiltInName AId, int32_t& ACol1, int32_t& ARow1, int32_t& ACol2,
                                       int32_t& ARow2) const {
  TXc12DefinedName* name = FNames->FindBuiltIn(AId, FXc12Sheet->Index());
  if (!name) return false;
  // The qualified call bypasses the override of Content in TXLSName and reads the text that the
  // base class holds.
  if (!name->Ptgs() && !name->TXc12DefinedName::Content().empty()) {
    // A name read from a file may still be text only: compiled on first
    // use; text that does not compile is reported as a warning, not raised.
    std::vector<TXLSPtgs> ptgs;
    if (FFormulas->EncodeFormulaOnRead(name->TXc12DefinedName::Content(), ptgs, FXc12Sheet->Index(), -1, -1) &&
        !ptgs.empty()) {
      // Stored so that later calls skip the compilation. Text that fails leaves the name without
      // code, and the next call tries it again.
      name->SetPtgs(ptgs.data(), static_cast<int32_t>(ptgs.size()));
      FNames->UpdateSimpleName(*name);
    }
  }
  // Titles with both columns and rows, such as Sheet1!$A:$B,Sheet1!$1:$3, stop here because they
  // are two areas.
  if (name->SimpleName() != xsntArea) return false;
  // The bounds without the flags of either format; a .xls file's area over
  // all of that format's rows or columns spans all of the sheet's.
  std::vector<TXLS3dCellArea> areas;
  if (!PtgsToAreas(FFormulas->Context(), name->Ptgs(), name->PtgsSz(), areas) || areas.size() != 1) return false;
  ACol1 = areas[0].Col1;
  ARow1 = areas[0].Row1;
  ACol2 = areas[0].Col2;
  ARow2 = areas[0].Row2;
  return true;
}

void TXLSPrintSettings::PrintArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Ordering comes before the checks and the text. Columns 5 and 2 with rows 10 and 3 become
  // columns 2..5 and rows 3..10, written as $C$4:$F$11 since indexes start at 0.
  NormalizeArea(ACol1, ARow1, ACol2, ARow2);
  PrintSettingsCheckRange(ACol1, XLS_MAXCOL, "Print area column");
  PrintSettingsCheckRange(ACol2, XLS_MAXCOL, "Print area column");
  PrintSettingsCheckRange(ARow1, XLS_MAXROW, "Print area row");
  PrintSettingsCheckRange(ARow2, XLS_MAXROW, "Print area row");
  DefineBuiltIn(bnPrintArea,
                SheetPrefix() + AreaToA1TextAbs(ACol1, ARow1, ACol2, ARow2, true, true, true, true));
}

bool TXLSPrintSettings::GetPrintArea(int32_t& ACol1, int32_t& ARow1, int32_t& ACol2, int32_t& ARow2) const {
  return GetBuiltInArea(bnPrintArea, ACol1, ARow1, ACol2, ARow2);
}

void TXLSPrintSettings::ClearPrintArea() { DeleteBuiltIn(bnPrintArea); }

// Takes both columns and then both rows, unlike PrintArea. The definition is collected first and
// stored last, so a bound that raises leaves the old titles in place. For a sheet named Sheet1,
// the values 0, 1, 0, 2 give Sheet1!$A:$B,Sheet1!$1:$3.
void TXLSPrintSettings::PrintTitles(int32_t ACol1, int32_t ACol2, int32_t ARow1, int32_t ARow2) {
  const bool colsGiven = ACol1 != -1 && ACol2 != -1;
  const bool rowsGiven = ARow1 != -1 && ARow2 != -1;
  std::u16string definition;
  if (colsGiven && ACol1 >= 0 && ACol2 >= 0) {
    PrintSettingsCheckRange(ACol1, XLS_MAXCOL, "Print title column");
    PrintSettingsCheckRange(ACol2, XLS_MAXCOL, "Print title column");
    definition = SheetPrefix() + ColRangeToA1Text(std::min(ACol1, ACol2), std::max(ACol1, ACol2), true);
  }
  if (rowsGiven && ARow1 >= 0 && ARow2 >= 0) {
    PrintSettingsCheckRange(ARow1, XLS_MAXROW, "Print title row");
    PrintSettingsCheckRange(ARow2, XLS_MAXROW, "Print title row");
    // The comma joins two areas into one definition and is needed only when columns were written
    // first. Each part carries its own sheet prefix.
    if (!definition.empty()) definition += u",";
    definition += SheetPrefix() + RowRangeToA1Text(std::min(ARow1, ARow2), std::max(ARow1, ARow2), true);
  }
  if (definition.empty())
    ClearPrintTitles();
  else
    DefineBuiltIn(bnPrintTitles, definition);
}

bool TXLSPrintSettings::GetPrintTitles(int32_t& ACol1, int32_t& ACol2, int32_t& ARow1, int32_t& ARow2) const {
  // The argument order changes here: GetBuiltInArea takes a corner at a time, while this method
  // pairs the columns and then the rows.
  return GetBuiltInArea(bnPrintTitles, ACol1, ARow1, ACol2, ARow2);
}

bool TXLSPrintSettings::GetPrintTitlesCols(int32_t& ACol1, int32_t& ACol2) const {
  int32_t row1, row2;
  // Row titles span every column, so their last column is XLS_MAXCOL and they are turned down.
  // Titles of columns A to B have ACol2 = 1 and pass.
  return GetPrintTitles(ACol1, ACol2, row1, row2) && ACol2 < XLS_MAXCOL;
}

bool TXLSPrintSettings::GetPrintTitlesRows(int32_t& ARow1, int32_t& ARow2) const {
  int32_t col1, col2;
  // The mirror case: column titles reach XLS_MAXROW and are turned down, while rows 1 to 3 give
  // ARow2 = 2 and pass. The bounds may already have been written when the answer is false, so
  // callers must test it before using them.
  return GetPrintTitles(col1, col2, ARow1, ARow2) && ARow2 < XLS_MAXROW;
}

void TXLSPrintSettings::ClearPrintTitles() { DeleteBuiltIn(bnPrintTitles); }

}  // namespace xls
