/*
 * Owns the members of a workbook and ties their lifetimes, reading and writing together.
 * CreateMembers builds them once in the order of their dependencies, and the methods that need
 * them raise an exception until then. BeforeRead and AfterRead enclose a read, and BeforeWrite
 * prepares styles, pictures and document dates for a save. One event cell is shared by the read
 * and write callbacks and carries the position from call to call. The date functions at the top
 * turn the core properties' UTC text into serial dates and back.
 */
#include "workbook/model/Xc12Manager.h"

#include <cmath>
#include <cstdio>

#include "platform/CaseMap.h"
#include "platform/DateText.h"
#include "platform/Unicode.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

// ---- Dates of the core properties ----------------------------------------------------------------

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  return DateToSerial(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d)) - 25569;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  int32_t year = 0, month = 0, day = 0;
  SerialToDate(z + 25569, year, month, day);
  y = year;
  m = month;
  d = day;
}

// The month must be 1 to 12, as it indexes the table directly; the parser below tests it before
// calling.
int64_t DaysInMonth(int64_t y, int64_t m) {
  static constexpr int8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap years only when divisible by 400: 2000 has a February 29, 1900 has not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// Reads ACount digits at APos.
bool ReadDigits(std::u16string_view AText, size_t& APos, size_t ACount, int64_t& AValue) {
  if (APos + ACount > AText.size()) return false;
  int64_t v = 0;
  for (size_t i = 0; i < ACount; ++i) {
    const char16_t c = AText[APos + i];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  // Position and value change only after all digits were read, so a failed call leaves both as
  // they were.
  APos += ACount;
  AValue = v;
  return true;
}

bool Expect(std::u16string_view AText, size_t& APos, char16_t AChar) {
  if (APos >= AText.size() || AText[APos] != AChar) return false;
  ++APos;
  return true;
}

}  // namespace

std::u16string XmlUTCDateTimeToStr(TDateTime AValue) {
  // Outside the years 1..9999 there is no date to write.
  if (!std::isfinite(AValue) || AValue < -693593.0 || AValue >= 2958466.0) AValue = 0;
  // Whole milliseconds first, so that a time stored a hair below a second
  // does not lose that second.
  const double totalMs = std::round(AValue * 86400000.0);
  // Rounding down keeps the time of day positive for dates before day 0: -0.25 is -21600000 ms,
  // which gives day -1 and 64800000 ms, or 18:00.
  int64_t days = static_cast<int64_t>(std::floor(totalMs / 86400000.0));
  int64_t ms = static_cast<int64_t>(totalMs - static_cast<double>(days) * 86400000.0);
  if (ms >= 86400000) {
    ++days;
    ms -= 86400000;
  }
  int64_t y, m, d;
  CivilFromDays(days - 25569, y, m, d);
  // The text has whole seconds only, so the remaining milliseconds are dropped.
  const int64_t secs = ms / 1000;
  char text[128];
  // The year is not padded, which the parser accepts as it takes one to four digits. As an
  // example, 45292.5 is written as 2024-01-01T12:00:00Z.
  std::snprintf(text, sizeof text, "%lld-%.2lld-%.2lldT%.2lld:%.2lld:%.2lldZ", static_cast<long long>(y),
                static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(secs / 3600),
                static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
  return U16(text);
}

bool TryXmlUTCStrToDateTime(std::u16string_view AText, TDateTime& AValue) {
  // Year: one to four digits.
  size_t pos = 0;
  while (pos < AText.size() && pos < 4 && AText[pos] >= u'0' && AText[pos] <= u'9') ++pos;
  if (pos == 0) return false;
  int64_t year = 0, month, day, hour, minute, second;
  size_t at = 0;
  // Cannot fail, since exactly the digits counted above are read; the result is therefore not
  // tested. A fifth digit is caught next, where a "-" has to follow.
  ReadDigits(AText, at, pos, year);
  if (!Expect(AText, at, u'-') || !ReadDigits(AText, at, 2, month) || !Expect(AText, at, u'-') ||
      !ReadDigits(AText, at, 2, day) || !Expect(AText, at, u'T') || !ReadDigits(AText, at, 2, hour) ||
      !Expect(AText, at, u':') || !ReadDigits(AText, at, 2, minute) || !Expect(AText, at, u':') ||
      !ReadDigits(AText, at, 2, second))
    return false;
  double fraction = 0;
  if (at < AText.size() && AText[at] == u'.') {
    // Some writers add a fraction of a second.
    ++at;
    // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 * 0.01. A point
    // without digits is refused.
    double scale = 0.1;
    const size_t first = at;
    for (; at < AText.size() && AText[at] >= u'0' && AText[at] <= u'9'; ++at, scale /= 10)
      fraction += (AText[at] - u'0') * scale;
    if (at == first) return false;
  }
  // The text must end in "Z". An offset such as "+01:00" or anything after the "Z" makes it
  // invalid.
  if (!Expect(AText, at, u'Z') || at != AText.size()) return false;
  // The order of the tests matters: the month is known to be valid before DaysInMonth uses it. A
  // leap second, written as 60, is refused.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  // AValue is touched only here, after every check. The time is added as a part of the day:
  // 18:00:00 is 64800 / 86400 = 0.75.
  AValue = static_cast<double>(DaysFromCivil(year, month, day) + 25569) +
           (static_cast<double>(hour * 3600 + minute * 60 + second) + fraction) / 86400.0;
  return true;
}

// ---- Event cell ------------------------------------------------------------------------------

TXLSEventCell::TXLSEventCell() { SetCellArea(FTargetArea, 0, 0, XLS_MAXCOL97, XLS_MAXROW97); }

void TXLSEventCell::Clear() {
  // One column before the area, because FireWriteCellEvent steps forward before it calls the
  // handler; the first event then falls on Col1.
  FCol = FTargetArea.Col1 - 1;
  FRow = FTargetArea.Row1;
  // With -1 in both fields, even the cell at column 0, row 0 counts as new in CheckDirectWrite.
  FPrevCol = -1;
  FPrevRow = -1;
  ClearValues();
}

void TXLSEventCell::ClearValues() {
  // The stored values themselves stay; the cell type tells which of them is valid. The formula
  // flag has to go, or the next plain value would be typed as a formula result.
  FCellType = xctNone;
  FFormula.clear();
  FIsFormula = false;
  FXF = nullptr;
}

// Only the area is set. The current position moves to its start with the next Clear.
void TXLSEventCell::SetTargetArea(int32_t ASheetIndex, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  FSheetIndex = ASheetIndex;
  SetCellArea(FTargetArea, ACol1, ARow1, ACol2, ARow2);
}

void TXLSEventCell::SetAsBoolean(bool AValue) {
  FValBoolean = AValue;
  FCellType = FIsFormula ? xctBooleanFormula : xctBoolean;
}

void TXLSEventCell::SetAsError(TXc12CellError AValue) {
  FValError = AValue;
  FCellType = FIsFormula ? xctErrorFormula : xctError;
}

void TXLSEventCell::SetAsFloat(double AValue) {
  FValFloat = AValue;
  FCellType = FIsFormula ? xctFloatFormula : xctFloat;
}

void TXLSEventCell::SetAsString(std::u16string AValue) {
  FValString = std::move(AValue);
  FCellType = FIsFormula ? xctStringFormula : xctString;
}

// Must be called before the result is set, since the value setters pick the formula variant of the
// cell type by this flag. The cell type is not changed here, so after ClearValues a formula
// without a result still has xctNone.
void TXLSEventCell::SetAsFormula(std::u16string AValue) {
  FFormula = std::move(AValue);
  FIsFormula = true;
}

// ---- Document properties ---------------------------------------------------------------------

TXpgDOMNode* TXc12DocProps::Node(std::u16string_view APath) const {
  // Gives nullptr when there is no core properties part. The getters then answer an empty text or
  // 0, and the setters do nothing: a missing node is not created.
  return FDocPropsCore ? FDocPropsCore->Root()->Find(APath) : nullptr;
}

std::u16string TXc12DocProps::Creator() const {
  const TXpgDOMNode* node = Node(u"cp:coreProperties/dc:creator");
  return node ? node->Content() : std::u16string();
}

void TXc12DocProps::SetCreator(const std::u16string& AValue) {
  if (TXpgDOMNode* node = Node(u"cp:coreProperties/dc:creator")) node->SetContent(AValue);
}

std::u16string TXc12DocProps::LastModifiedBy() const {
  const TXpgDOMNode* node = Node(u"cp:coreProperties/cp:lastModifiedBy");
  return node ? node->Content() : std::u16string();
}

void TXc12DocProps::SetLastModifiedBy(const std::u16string& AValue) {
  if (TXpgDOMNode* node = Node(u"cp:coreProperties/cp:lastModifiedBy")) node->SetContent(AValue);
}

TDateTime TXc12DocProps::DateCreated() const {
  const TXpgDOMNode* node = Node(u"cp:coreProperties/dcterms:created");
  TDateTime value = 0;
  // A missing node and text that does not parse both give 0, which BeforeWrite treats as no date.
  return node && TryXmlUTCStrToDateTime(node->Content(), value) ? value : 0;
}

void TXc12DocProps::SetDateCreated(TDateTime AValue) {
  if (TXpgDOMNode* node = Node(u"cp:coreProperties/dcterms:created")) node->SetContent(XmlUTCDateTimeToStr(AValue));
}

TDateTime TXc12DocProps::DateModified() const {
  const TXpgDOMNode* node = Node(u"cp:coreProperties/dcterms:modified");
  TDateTime value = 0;
  return node && TryXmlUTCStrToDateTime(node->Content(), value) ? value : 0;
}

void TXc12DocProps::SetDateModified(TDateTime AValue) {
  if (TXpgDOMNode* node = Node(u"cp:coreProperties/dcterms:modified")) node->SetContent(XmlUTCDateTimeToStr(AValue));
}

// ---- Picture store of the workbook -----------------------------------------------------------

TXLSRelCells* TXc12GraphicManagerImpl::CreateRelativeCells(const std::u16string& ARef) {
  return FManager->Ranges().CreateRelativeCells(ARef);
}

TWorkbookRanges* TXc12GraphicManagerImpl::Ranges() const { return &FManager->Ranges(); }

// ---- The manager -----------------------------------------------------------------------------

TXc12Manager::TXc12Manager(TXLSClassFactory* AClassFactory, TXLSErrorManager* AErrors,
                           const TFormatSettings& AFormatSettings)
    : FErrors(AErrors), FFormatSettings(AFormatSettings), FClassFactory(AClassFactory), FRanges(AClassFactory) {
  FObjectList.Register(FRanges, sooAreas);
  // The paper codes of the locale are those of the file formats.
  switch (FFormatSettings.PaperSize) {
    case 1: FDefaultPaperSz = psLetter; break;
    case 5: FDefaultPaperSz = psLegal; break;
    case 8: FDefaultPaperSz = psA3; break;
    // Any other positive code is taken as A4; zero or a negative one means no default paper.
    default: FDefaultPaperSz = FFormatSettings.PaperSize > 0 ? psA4 : psNone;
  }
  // Where the comma is the decimal separator it cannot part columns too, so the backslash does. A
  // decimal comma with list separator ";" gives "\" for columns and ";" for rows.
  FColSeparator = FFormatSettings.DecimalSeparator == u',' ? u'\\' : u',';
  FRowSeparator = FFormatSettings.ListSeparator;
  // Where the list separator is the comma, rows of an array constant
  // cannot be told from its columns: they take the semicolon then.
  if (FRowSeparator == FColSeparator) FRowSeparator = u';';
  FStrSERIES = u"Series";
  FEventCell = std::make_unique<TXLSEventCell>();
}

TXc12Manager::~TXc12Manager() {
  // The shared strings go before the style sheet: their runs point at its
  // fonts.
  FXLinks.reset();
  // The sheets were given pointers to the shared strings and the style sheet, so they go before
  // both.
  FWorksheets.reset();
  FWorkbook.reset();
  FSST.reset();
  FStyleSheet.reset();
  FFileData.reset();
  FEventCell.reset();
  FGrManager.reset();
  FDocProps.reset();
  FRanges.Clear();
}

void TXc12Manager::CreateMembers() {
  // File data is made first and stands for all members in CheckMembers. Returning here also keeps
  // the pointers valid that the members hold to each other.
  if (FFileData) return;  // made once for the life of the manager
  FFileData = std::make_unique<TXc12FileData>(&FPalette);
  FStyleSheet = std::make_unique<TXc12DataStyleSheet>(&FPalette);
  // The constructors take pointers to members made earlier, so the order is fixed: style sheet,
  // shared strings, then worksheets, with the document properties after the file data they read
  // from.
  FSST = std::make_unique<TXc12DataSST>(FStyleSheet.get());
  FWorkbook = std::make_unique<TXc12DataWorkbook>(FClassFactory);
  FWorksheets = std::make_unique<TXc12DataWorksheets>(FClassFactory, FSST.get(), FStyleSheet.get());
  FXLinks = std::make_unique<TXc12DataXLinks>();
  FGrManager = std::make_unique<TXc12GraphicManagerImpl>(this, FErrors);
  FDocProps = std::make_unique<TXc12DocProps>(&FFileData->DocPropsCore());
}

bool TXc12Manager::UseAlternateZip() const { return FFileData ? FFileData->UseAlternateZip() : false; }

int32_t TXc12Manager::DeflateLevel() const {
  return FFileData ? FFileData->DeflateLevel() : kDefaultDeflateLevel;
}

void TXc12Manager::SetDeflateLevel(int32_t AValue) {
  // The level is checked even while there are no members. Until CreateMembers has run, a valid
  // level is not kept and DeflateLevel answers the default.
  CheckDeflateLevel(AValue);
  if (FFileData) FFileData->SetDeflateLevel(AValue);
}

void TXc12Manager::SetUseAlternateZip(bool AValue) {
  if (FFileData) FFileData->SetUseAlternateZip(AValue);
}

void TXc12Manager::CheckMembers() const {
  if (!FFileData) throw EXLSException("The workbook has no members yet");
}

// The members are emptied, not made anew, so pointers to the members themselves remain valid.
void TXc12Manager::Clear() {
  CheckMembers();
  FXLinks->Clear();
  FWorksheets->Clear();  // empties the shared strings and the style sheet as well
  FWorkbook->Clear();
  FSST->Clear();
  FStyleSheet->Clear();
  FFileData->Clear();
  FRanges.Clear();
  FGrManager->Clear();
  FExtNames97 = nullptr;
}

void TXc12Manager::BeforeRead() { FIsUpdating = true; }

void TXc12Manager::AfterRead() {
  CheckMembers();
  FIsUpdating = false;
  // Styles are finished before the shared strings, whose runs point at the style sheet's fonts.
  // The callback comes last and finds both done and the updating flag already down.
  FStyleSheet->AfterRead();
  FSST->AfterRead();
  if (FXSSAfterRead) FXSSAfterRead(this);
}

void TXc12Manager::BeforeWrite() {
  CheckMembers();
  FStyleSheet->BeforeWrite();
  // Resets the written marks of the pictures; with marks left from an earlier save, their bytes
  // would be missing in the new package.
  FGrManager->BeforeWrite();
  if (FDocProps->AutoUpdate()) {
    // The time is taken once, so a workbook that gets both dates here has the same value in each.
    const TDateTime now = NowUTC();
    // A missing or unreadable date arrives as 0. The limit is 2001-01-01, serial 36892, so 36891.5
    // is replaced while 36892 is kept.
    const TDateTime created = FDocProps->DateCreated();
    // A date of year 2000 or earlier is the template's, not a real one.
    if (created == 0 || created < DaysFromCivil(2001, 1, 1) + 25569) FDocProps->SetDateCreated(now);
    FDocProps->SetDateModified(now);
  }
}

void TXc12Manager::SetVersion(TExcelVersion AValue) {
  FVersion = AValue;
  if (FSST) FSST->SetIsExcel97(AValue < xvExcel2007);
}

std::u16string TXc12Manager::FilenameAsXLS() const {
  if (FFilename.empty()) return std::u16string();
  // The brackets enclose the name without its path: "C:\Data\Book1.xlsx" becomes
  // "C:\Data\[Book1.xlsx]". The colon counts as a separator for names like "C:Book1.xlsx".
  const size_t at = FFilename.find_last_of(u"\\/:");
  if (at == std::u16string::npos) return u"[" + FFilename + u"]";
  return FFilename.substr(0, at + 1) + u"[" + FFilename.substr(at + 1) + u"]";
}

void TXc12Manager::BeginProgress(TXLSProgressType AType, int32_t ACount) {
  FProgressType = AType;
  // The count is the divisor of later WorkProgress calls: with 200, a value of 50 reports 0.25. A
  // count of 0 silences those calls, while begin and end are still reported.
  FProgressCount = ACount;
  if (FProgress) FProgress(FProgressType, xpsBegin, 0);
}

void TXc12Manager::WorkProgress(int32_t AValue) {
  if (FProgress && FProgressCount > 0)
    FProgress(FProgressType, xpsWork, static_cast<double>(AValue) / FProgressCount);
}

void TXc12Manager::EndProgress() {
  if (FProgress) FProgress(FProgressType, xpsEnd, 1.0);
}

void TXc12Manager::FireReadCellEvent() {
  if (FCellReadEvent) FCellReadEvent(*FEventCell);
}

// Moves the event cell one step through the target area, row by row. For columns 0 to 1, two calls
// fire for columns 0 and 1, the third only moves to the next row with Active false, and the fourth
// fires for column 0 again. With ARowChanged true the cell neither moves nor fires.
void TXc12Manager::FireWriteCellEvent(bool ARowChanged) {
  if (!FCellWriteEvent) return;
  TXLSEventCell& cell = *FEventCell;
  // Past the last row the cell becomes inactive and stays so on further calls. At the end of a row
  // Active is false as well, so a caller has to look at the row to tell the two apart.
  cell.FActive = cell.FRow <= cell.FTargetArea.Row2;
  if (!cell.Active()) return;
  if (cell.FCol >= cell.FTargetArea.Col2) {
    // The row is done: the next cell is the first of the next row.
    cell.FCol = cell.FTargetArea.Col1 - 1;
    ++cell.FRow;
    cell.FActive = false;
    return;
  }
  if (cell.FRow < 0) cell.FRow = cell.FTargetArea.Row1;
  if (!ARowChanged) {
    ++cell.FCol;
    FCellWriteEvent(cell);
  }
}

bool TXc12Manager::CheckDirectWrite() {
  TXLSEventCell& cell = *FEventCell;
  // The cell must lie beyond the last one accepted, by column or by row. After column 5 of row 2,
  // column 0 of row 3 passes, but column 5 of row 2 again does not, so an unchanged position gives
  // false.
  cell.FActive = cell.FCol > cell.FPrevCol || cell.FRow > cell.FPrevRow;
  if (cell.FActive) {
    // Remembered only for an accepted cell; a refused one leaves the mark for the next comparison
    // in place.
    cell.FPrevCol = cell.FCol;
    cell.FPrevRow = cell.FRow;
  }
  return cell.FActive;
}

int32_t TXc12Manager::FindTable(std::u16string_view AName, TXc12Tables*& ATables, int32_t& ASheetIndex) const {
  CheckMembers();
  // Both sides are put in upper case, so the search ignores case; the name sought is converted
  // once for all sheets.
  const std::u16string name = UnicodeUpperCase(AName);
  for (int32_t s = 0; s < FWorksheets->Count(); ++s) {
    TXc12Tables& tables = FWorksheets->Items(s)->Tables();
    for (int32_t t = 0; t < tables.Count(); ++t)
      if (UnicodeUpperCase(tables[t]->Name()) == name) {
        // The two output arguments are set only on a match and keep their old values when -1 is
        // returned. The result is the table's position within its own sheet, so it is of use only
        // together with them.
        ATables = &tables;
        ASheetIndex = s;
        return t;
      }
  }
  return -1;
}

TCT_pivotTableDefinition* TXc12Manager::FindPivotTable(const TCT_pivotCacheDefinition* ACache) const {
  CheckMembers();
  // Sheets are searched in order, so a cache used by pivot tables on several sheets gives the one
  // on the first of these sheets.
  for (int32_t s = 0; s < FWorksheets->Count(); ++s)
    if (TCT_pivotTableDefinition* table = FWorksheets->Items(s)->PivotTables().FindByCache(ACache)) return table;
  return nullptr;
}

}  // namespace xls
