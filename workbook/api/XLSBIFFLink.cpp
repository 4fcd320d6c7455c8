/*
 * Free functions through which code that knows TBIFF5 only as a declared name can create, load,
 * edit and write it. Many forward a single call; the others check indexes, follow the
 * external-name tables or translate model data first. The state lives in the object from
 * BIFFCreate that the caller passes back in, and none is kept here. Sheets are addressed by their
 * position in the BIFF list, so callers must keep that list in step with their own.
 * BIFFSetAutofilter does the most work: it rebuilds one BIFF sheet's filter from the model's
 * filter.
 */
#include "workbook/api/XLSBIFFLink.h"

#include <algorithm>
#include <span>

#include "platform/CompoundFile.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "workbook/biff/AutoFilters.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BlankWorkbook.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/biff/escher/KeptDrawings.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataAutofilter.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {

// Defined here because TBIFF5 is a complete type in this unit. A delete where the class is only
// declared would not run its destructor.
void TBIFF5Deleter::operator()(TBIFF5* ABIFF) const { delete ABIFF; }

TBIFF5Ptr BIFFCreate(TXc12Manager* AManager) { return TBIFF5Ptr(new TBIFF5(AManager)); }

std::string BIFFBlankWorkbookFile() { return BlankWorkbookFile(); }

void BIFFSetFilename(TBIFF5& ABIFF, const std::u16string& AFilename) { ABIFF.SetFilename(AFilename); }

void BIFFSetSkipDrawing(TBIFF5& ABIFF, bool AValue) { ABIFF.SetSkipDrawing(AValue); }

void BIFFSetReadMacros(TBIFF5& ABIFF, bool AValue) { ABIFF.SetReadMacros(AValue); }

void BIFFSetOnProgress(TBIFF5& ABIFF, std::function<void(int32_t APercent)> AEvent) {
  ABIFF.SetOnProgress(std::move(AEvent));
}

TXLSVBA* BIFFVBA(const TBIFF5& ABIFF) { return ABIFF.VBA(); }

void BIFFSetBoolTexts(TBIFF5& ABIFF, const std::u16string& ATrue, const std::u16string& AFalse) {
  ABIFF.SetStrTRUE(ATrue);
  ABIFF.SetStrFALSE(AFalse);
}

void BIFFLoadFromStream(TBIFF5& ABIFF, TStream& AStream) { ABIFF.LoadFromStream(AStream); }

void BIFFLoadFromStorage(TBIFF5& ABIFF, std::unique_ptr<TCompoundFile> AStorage) {
  ABIFF.LoadFromStorage(std::move(AStorage));
}

// A temporary reader collects the names, so the caller needs no TBIFF5 object and none is changed.
void BIFFSheetNames(TStream& AStream, std::vector<std::u16string>& AList) {
  TXLSReadII reader(nullptr);
  reader.LoadSheetNamesFromStream(AStream, AList);
}

void BIFFWriteFile(TBIFF5& ABIFF) { ABIFF.Write(); }

void BIFFWriteStream(TBIFF5& ABIFF, TStream& AStream) { ABIFF.WriteToStream(&AStream); }

std::u16string BIFFDecodeFormula(TBIFF5& ABIFF, const uint8_t* APtgs, int32_t APtgsSize, int32_t ASheetIndex,
                                 char16_t AListSep) {
  // A copy, so the caller's list separator applies to this one decoding and the handler's own
  // settings stay as they are.
  TFormatSettings settings = ABIFF.FormulaHandler().FormatSettings();
  settings.ListSeparator = AListSep;
  std::u16string text;
  // A negative size becomes an empty span; cast directly, -1 would turn into a huge length.
  DecodeBIFFFormula(std::span<const uint8_t>(APtgs, static_cast<size_t>(std::max(APtgsSize, 0))), ASheetIndex, text,
                    settings, ABIFF.InternalNames().GetNameMethod());
  return text;
}

bool BIFF3dSheets(TBIFF5& ABIFF, int32_t AIndex, int32_t& AFirstSheet, int32_t& ALastSheet) {
  const TExternalNames& names = ABIFF.FormulaHandler().ExternalNames();
  // A negative answer means the entry does not point into this workbook. The two outputs are then
  // left untouched, so callers must test the result before using them.
  if (names.IsSelf(AIndex) < 0) return false;
  names.Get3dSheets(AIndex, AFirstSheet, ALastSheet);
  return true;
}

bool BIFFExternName(TBIFF5& ABIFF, int32_t AIndex, int32_t ANameIndex, std::u16string& AName) {
  const TExternalNames& names = ABIFF.FormulaHandler().ExternalNames();
  // Follows the chain from external-sheet entry to book to name, checking each index before it is
  // used for the next lookup. AName is set only on success.
  if (AIndex < 0 || AIndex >= names.ExtSheetCount()) return false;
  const int32_t book = names.ExtSheets(AIndex).SupBook;
  if (book < 0 || book >= names.SupBookCount()) return false;
  const TSupBook& supBook = names.SupBooks(book);
  // Names count from 1 while the table counts from 0: with three names, 1 to 3 are accepted and 3
  // reads entry 2.
  if (ANameIndex < 1 || ANameIndex > supBook.ExtNameCount()) return false;
  AName = supBook.ExtNames(ANameIndex - 1).Name();
  return true;
}

int32_t BIFFEncodeFormula(TBIFF5& ABIFF, const std::u16string& AFormula, uint8_t* ABuffer, int32_t ABufSize,
                          int32_t& AArraySize) {
  TFormulaHandler& handler = ABIFF.FormulaHandler();
  const int32_t size = handler.EncodeFormula(AFormula, 0, ABufSize, ABuffer);
  // The array size is held by the encoder, so it is read right after the encoding it belongs to.
  // When no tokens came out it is set to 0, and the size, zero or negative, is returned as it is.
  AArraySize = size > 0 ? handler.Encoder().ArrayDataSize() : 0;
  return size;
}

bool BIFFSaveFormulasAs2007(const TBIFF5& ABIFF) { return ABIFF.SaveFormulasAs2007(); }

void BIFFWarnLeftOutOfXLSX(TBIFF5& ABIFF) {
  WarnDrawingsLeftOutOfXLSX(ABIFF);
  const TXLSVBA* vba = ABIFF.VBA();
  const TCompoundFile* kept = ABIFF.ExtraObjects().SavedStorage();
  // Macros can be present in two forms: decoded in the holder, or as a project storage inside the
  // kept compound file, which is found even when there is no holder. Either one gives the same
  // single warning.
  if ((vba && vba->HasData()) || (kept && kept->Root().OpenStorage(kVBAProjectStorage)))
    if (TXLSErrorManager* errors = ABIFF.Manager()->Errors())
      errors->Warning(u"The macro project is not written to the .xlsx file", kWarnXLSXMacrosLeftOut);
}

int32_t BIFFSheetCount(const TBIFF5& ABIFF) { return ABIFF.Sheets().Count(); }

void BIFFAddSheet(TBIFF5& ABIFF, const std::u16string& AName) {
  ABIFF.Sheets().Add(wtSheet)->SetName(AName);
  // Must follow the Add above, since the new sheet's index is taken from the grown list: with two
  // sheets before, the handler is told index 2.
  ABIFF.FormulaHandler().InsertSheet(ABIFF.Sheets().Count() - 1);
}

void BIFFInsertSheet(TBIFF5& ABIFF, int32_t AIndex, const std::u16string& AName) {
  ABIFF.Sheets().Insert(AIndex)->SetName(AName);
}

void BIFFDeleteSheet(TBIFF5& ABIFF, int32_t AIndex) {
  // An index outside the list is ignored without an error, as it is when renaming and clearing
  // below.
  if (AIndex >= 0 && AIndex < ABIFF.Sheets().Count()) ABIFF.Sheets().Delete(AIndex, false);
}

void BIFFRenameSheet(TBIFF5& ABIFF, int32_t AIndex, const std::u16string& AName) {
  if (AIndex >= 0 && AIndex < ABIFF.Sheets().Count()) ABIFF.Sheets().GetSheet(AIndex).SetName(AName);
}

void BIFFClearSheet(TBIFF5& ABIFF, int32_t AIndex) {
  if (AIndex >= 0 && AIndex < ABIFF.Sheets().Count()) ABIFF.Sheets().GetSheet(AIndex).ClearData();
}

namespace {

TAutoFilterOperator LinkFilterOperator(TXc12FilterOperator AOperator) {
  switch (AOperator) {
    case x12foLessThan: return afoLess;
    case x12foLessThanOrEqual: return afoLessEqual;
    case x12foNotEqual: return afoNotEqual;
    case x12foGreaterThanOrEqual: return afoGreaterEqual;
    case x12foGreaterThan: return afoGreater;
    // Covers equality and any operator value not listed above.
    default: return afoEqual;
  }
}

// A condition of a column's filter: a number when the text reads as one,
// else the text.
void LinkFilterCondition(TAutoFilterCondition& ACondition, TAutoFilterOperator AOperator, const std::u16string& AValue) {
  ACondition.SetCompOperator(AOperator);
  double number = 0;
  if (TryTextToFloat(AValue, number))
    ACondition.SetFloatValue(number);
  else
    ACondition.SetStringValue(AValue);
}

}  // namespace

void BIFFSetAutofilter(TBIFF5& ABIFF, int32_t AIndex, const TXc12AutoFilter& AFilter, TXLSErrorManager* AErrors) {
  if (AIndex < 0 || AIndex >= ABIFF.Sheets().Count()) return;
  if (!AFilter.Active()) {
    // A filter whose name the workbook removed goes with its boxes.
    TAutoFilters& filters = ABIFF.Sheets().GetSheet(AIndex).Autofilters();
    if (filters.Col1() < 0 && (filters.Count() > 0 || filters.DropDownCount() > 0)) filters.Clear();
    return;
  }
  TXLSCellArea area = AFilter.Ref();
  // The checks below take Col1 and Row1 as the start and Col2 and Row2 as the end, so the corners
  // are put in order first. This works on a copy; the model's area is unchanged.
  NormalizeArea(area.Col1, area.Row1, area.Col2, area.Row2);
  // An area that starts beyond the .xls grid has no place there; one that
  // runs past it is cut at its edge.
  if (area.Col1 > XLS_MAXCOL97 || area.Row1 > XLS_MAXROW97) return;
  // Cut before the comparison below, so that an area wider than the grid is compared in the same
  // form in which it is passed to Add. Otherwise it would look changed on each call and lose its
  // boxes.
  area.Col2 = std::min(area.Col2, XLS_MAXCOL97);
  area.Row2 = std::min(area.Row2, XLS_MAXROW97);
  TAutoFilters& filters = ABIFF.Sheets().GetSheet(AIndex).Autofilters();
  // The same area keeps its drop-down boxes; another one is made anew. (The
  // area is that of the sheet's filter name, which the model's filter
  // defines: a filter without boxes is new.)
  if (filters.Count() == 0 || filters.Col1() != area.Col1 || filters.Row1() != area.Row1 ||
      filters.Col2() != area.Col2 || filters.Row2() != area.Row2)
    filters.Add(area.Col1, area.Row1, area.Col2, area.Row2);
  // Old criteria go first, so a column for which the model has none ends up unfiltered even when
  // the area was kept.
  for (int32_t i = 0; i < filters.Count(); ++i)
    if (TAutoFilter* filter = filters[i]) filter->Clear();
  bool leftOut = false;
  const TXc12FilterColumns& columns = AFilter.FilterColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TXc12FilterColumn& column = *columns.Items(i);
    const int32_t index = column.ColId();
    // The column id serves as the position within the filter area. Columns past the end, such as
    // those cut off at the grid's edge, are skipped and do not cause the warning.
    if (index < 0 || index >= filters.Count()) continue;
    const TXc12CustomFilters& custom = column.CustomFilters();
    const TStringList& values = column.Filters().Filter();
    if (values.Count() > 0 && values.Count() <= 2) {
      // One or two values: equal to either.
      filters.IndexFilterVal(index, afoEqual, values[0]);
      TAutoFilter* filter = filters[index];
      // The values "5" and "abc" give: equal to 5, or equal to the text abc. IndexFilterVal has
      // set the first condition, so only the second is filled in here.
      if (values.Count() == 2) {
        LinkFilterCondition(filter->Condition2(), afoEqual, values[1]);
        filter->SetFilterType(aftOrFilter);
      }
    } else if (values.Count() == 0 && !custom.Filter1().Val().empty()) {
      // For example, at least 10 and less than 20 becomes afoGreaterEqual with "10", then afoLess
      // with the number 20, joined by aftAndFilter when And_ is set. An empty second value leaves
      // a single condition.
      filters.IndexFilterVal(index, LinkFilterOperator(custom.Filter1().Operator()), custom.Filter1().Val());
      TAutoFilter* filter = filters[index];
      if (!custom.Filter2().Val().empty()) {
        LinkFilterCondition(filter->Condition2(), LinkFilterOperator(custom.Filter2().Operator()),
                            custom.Filter2().Val());
        filter->SetFilterType(custom.And_() ? aftAndFilter : aftOrFilter);
      }
    } else if (values.Count() > 2 || column.Top10().Assigned() || int(column.DynamicFilter().Type_()) != 255 ||
               column.ColorFilter().DXF()) {
      // Only noted here, so that several such columns lead to one warning for the sheet after the
      // loop.
      leftOut = true;
    }
  }
  if (leftOut && AErrors)
    AErrors->Warning(u"Sheet " + ABIFF.Sheets().GetSheet(AIndex).Name() +
                         u": autofilter criteria other than one or two values or conditions are left out of the .xls",
                     kWarnFilterCriteriaLeftOut);
}

bool BIFFIsMacroSheet(const TBIFF5& ABIFF, int32_t AIndex) {
  // The range test comes first and stops the evaluation, so GetSheet is not reached with a bad
  // index; the answer is then false.
  return AIndex >= 0 && AIndex < ABIFF.Sheets().Count() &&
         ABIFF.Sheets().GetSheet(AIndex).WorksheetType() == wtExcel4Macro;
}

}  // namespace xls
