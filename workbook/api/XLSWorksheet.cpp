/*
 * Gives typed access to one worksheet's cells on top of the model sheet and its cell store. Reads
 * go through Find to a cell item and from there to a typed or formatted value; writes choose a
 * format first and hand value and format to the store. The by-reference variants parse the text
 * and then call the column-and-row methods. Drawing, pivot tables, columns, rows and similar
 * helpers are created on first use and kept. Formulas may sit in the store as text until they are
 * compiled, so renaming and calculating compile them first.
 */
#include "workbook/api/XLSWorksheet.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/LittleEndian.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "platform/Unicode.h"
#include "workbook/api/XLSBIFFLink.h"
#include "workbook/api/XLSCellFormulas.h"
#include "workbook/api/XLSCellText.h"
#include "workbook/api/XLSComments.h"
#include "workbook/api/XLSNames.h"
#include "workbook/api/XLSRelCellsImpl.h"
#include "workbook/api/XLSSheetCollections.h"
#include "workbook/api/XLSWorkbook.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/pivot/XLSPivotTables.h"
#include "workbook/api/drawing/XLSDrawing.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/ExcelMask.h"
#include "workbook/model/XLSUtils.h"
#include "workbook/model/XLSWarnings.h"
#include "workbook/model/Xc12DataSST.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// Thrown by the strict readers (AsBoolean, AsError, AsFormula); the number and text readers return
// a neutral value instead.
constexpr const char* kWrongType = "Cell is missing/is of wrong type";

// Characters a sheet name may not hold.
constexpr std::u16string_view kBadSheetNameChars = u":\\/?*[]";

}  // namespace

std::u16string CellErrorText(TXc12CellError AError) {
  // The comparison keeps the index within the named codes; a value above errGettingData gets the
  // fallback text.
  if (AError <= errGettingData) return std::u16string(CellErrorNames[AError]);
  return u"Undefined";
}

// FCells points into ASheet and the model sheet is kept as a plain pointer, so ASheet has to
// outlive the use of this object.
TXLSWorksheet::TXLSWorksheet(TXLSClassFactory* AClassFactory, TXLSWorkbook* AOwner, TXc12Manager* AManager,
                             TXc12DataWorksheet* ASheet)
    : FClassFactory(AClassFactory), FOwner(AOwner), FManager(AManager), FXc12Sheet(ASheet), FCells(&ASheet->Cells()) {
  FIndex = ASheet->Index();
  if (FOwner->Formulas()) FCells->SetFormulaDecoder(FOwner->Formulas());
  // View() must have something to return: a model sheet without views gets a private one that is
  // not added to the model.
  if (FXc12Sheet->SheetViews().Count() == 0) FOwnedSheetView = std::make_unique<TXc12SheetView>();
  FComments = std::make_unique<TXLSComments>(FManager, &FXc12Sheet->Comments());
  FXc12Sheet->ObjectList().Register(*FComments, sooAnchors, sosOwnSheet);
  FCellFormulas = std::make_unique<TXLSCellFormulas>(*this);
}

TXLSWorksheet::~TXLSWorksheet() {
  // The workbook's ranges bound to the sheet (a chart's data) must not
  // keep pointing at it.
  if (FManager) FManager->Ranges().SheetGone(this);
}

namespace {

// Formats report cells through the workbook's formatting command.
class TSheetPivotFormatter : public TXLSPivotFormatter {
public:
  explicit TSheetPivotFormatter(TXLSWorksheet& ASheet) : FSheet(ASheet) {}
  // Turns one pivot format into a batch of formatting commands for an area. A negative colour, an
  // indent of 0 and a false bold mean "not set" and add no command, so those properties are not
  // touched. The command object belongs to the workbook and is shared, which is why the batch is
  // cleared after it is applied.
  void Apply(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2, const TXLSPivotCellFormat& AFormat) override {
    TXLSCmdFormat& command = FSheet.Owner()->CmdFormat();
    command.BeginEdit(&FSheet);
    if (AFormat.Color >= 0) command.Commands().Add(xcfcCellColor, AFormat.Color);
    if (AFormat.BorderBottomColor >= 0) command.Commands().Add(xcfcBorderBottomColor, AFormat.BorderBottomColor);
    if (AFormat.Indent > 0) command.Commands().Add(xcfcIndent, AFormat.Indent);
    if (AFormat.Bold) command.Commands().Add(xcfcFontBold);
    command.Apply(ACol1, ARow1, ACol2, ARow2);
    command.Clear();
  }

private:
  TXLSWorksheet& FSheet;
};

}  // namespace

TXLSPivotTables& TXLSWorksheet::PivotTables() {
  // Created on first use, with relative cells over the whole sheet for writing and a formatter
  // bound to this sheet. Later calls return the same object.
  if (!FPivotTables)
    FPivotTables = std::make_unique<TXLSPivotTables>(FManager, CreateRelativeCells(),
                                                     std::make_unique<TSheetPivotFormatter>(*this));
  return *FPivotTables;
}

void* TXLSWorksheet::RequestObject(std::type_index AClass) {
  // Hands out the model sheet to a caller that knows it only by type; other types get null, so the
  // result must be tested.
  if (AClass == std::type_index(typeid(TXc12DataWorksheet))) return FXc12Sheet;
  return nullptr;
}

TXLSDrawing& TXLSWorksheet::Drawing() {
  if (!FDrawing) {
    auto* document = dynamic_cast<TXPGDocXLSXDrawing*>(&FXc12Sheet->Drawing());
    // Thrown before FDrawing is set, so a later call repeats the check rather than returning a
    // half-made object.
    if (!document) throw EXLSException("The sheet has no DrawingML drawing");
    FDrawing = std::make_unique<TXLSDrawing>(FManager, document, FManager->Errors());
    // Columns and rows come before AfterRead, so that they are already known to the drawing when
    // it works through what was read.
    FDrawing->SetProps(&Columns(), &Rows());
    FDrawing->AfterRead();
    // A picture inserted through the API reaches the workbook's other file
    // kind too (the .xls drawing of a BIFF-backed book).
    FDrawing->SetOnAddImage97([this](drawingml::TCT_TwoCellAnchor* AAnchor) {
      // The position is looked up when a picture is added, not captured with the callback, because
      // the sheet's place in the workbook may have changed by then.
      for (int32_t i = 0; i < FOwner->Count(); ++i)
        if (FOwner->Items(i) == this) {
          FOwner->AddBIFFPicture(AAnchor, i);
          return;
        }
    });
  }
  return *FDrawing;
}

TXLSMergedCells& TXLSWorksheet::MergedCells() const {
  // The model hands out its base type. This and the following accessors cast to the API class by
  // reference, so an object of another class raises std::bad_cast instead of yielding null.
  return dynamic_cast<TXLSMergedCells&>(FXc12Sheet->MergedCells());
}

TXLSHyperlinks& TXLSWorksheet::Hyperlinks() const { return dynamic_cast<TXLSHyperlinks&>(FXc12Sheet->Hyperlinks()); }

TXLSDataValidations& TXLSWorksheet::Validations() const {
  return dynamic_cast<TXLSDataValidations&>(FXc12Sheet->DataValidations());
}

TXLSConditionalFormats& TXLSWorksheet::ConditionalFormats() const {
  return dynamic_cast<TXLSConditionalFormats&>(FXc12Sheet->ConditionalFormatting());
}

TXLSAutofilter& TXLSWorksheet::Autofilter() const { return dynamic_cast<TXLSAutofilter&>(FXc12Sheet->Autofilter()); }

// ---- Helpers ---------------------------------------------------------------------------------

bool TXLSWorksheet::RefToCell(std::u16string_view ARef, int32_t& ACol, int32_t& ARow, bool AWarn) const {
  // Readers pass AWarn false and answer a neutral value or throw; writers pass true, so that a
  // skipped write leaves a warning. After a false result the position must not be used.
  if (A1TextToCell(ARef, ACol, ARow)) return true;
  if (AWarn) FManager->Errors()->Warning(std::u16string(ARef), kWarnInvalidCellRef);
  return false;
}

// The store answers no cell for a position outside the sheet.
TXLSCellItem TXLSWorksheet::Find(int32_t ACol, int32_t ARow) const { return FCells->FindCell(ACol, ARow); }

// The store holds the iteration state, so one loop runs at a time: CalcDimensionsEx and
// CompileFormulas restart the same iteration and must not be called inside a caller's loop.
void TXLSWorksheet::BeginIterate() { FCells->BeginIterate(0); }

bool TXLSWorksheet::IterateNext() { return FCells->IterateNext(); }

void TXLSWorksheet::IteratePos(int32_t& ACol, int32_t& ARow) const {
  ACol = FCells->IterCellCol();
  ARow = FCells->IterCellRow();
}

std::u16string TXLSWorksheet::NumberText(double AValue) const {
  // Up to 15 significant digits, with the workbook's decimal separator rather than a fixed point.
  return FloatToGeneralText(AValue, 15, FOwner->FormatSettings().DecimalSeparator);
}

std::u16string TXLSWorksheet::FormulaText(const TXLSCellItem& ACell) const {
  std::u16string text;
  // A compiled formula exists as tokens and has to be decoded; one not yet compiled is returned
  // from its stored text.
  if (FCells->IsFormulaCompiled(ACell))
    text = FCells->DecodeFormulaText(ACell);
  else
    text = FCells->GetFormula(ACell);
  // "[n]Sheet!A1": the n-th external workbook, named by its file.
  if (text.size() > 2 && text[0] == u'[') {
    // The number between the brackets counts from 1, the link list from 0. With a second link to
    // Book.xlsx, "[2]Sheet1!A1" gives close = 2 and n = 2, takes Items(1) and becomes
    // "[Book.xlsx]Sheet1!A1"; substr(close) supplies the closing bracket. A prefix that is no
    // number, or a number beyond the list, leaves the text as it is.
    const size_t close = text.find(u']');
    int32_t n = 0;
    if (close != std::u16string::npos && close > 1 && TryTextToInt(std::u16string_view(text).substr(1, close - 1), n) &&
        n >= 1 && n <= FManager->XLinks().Count())
      text = u"[" + FManager->XLinks().Items(n - 1)->ExternalBook().Filename() + text.substr(close);
  }
  return text;
}

// ---- Reading ---------------------------------------------------------------------------------

TXLSCellType TXLSWorksheet::CellType(int32_t ACol, int32_t ARow) const { return FCells->CellType(Find(ACol, ARow)); }

TXLSCellValue TXLSWorksheet::Value(int32_t ACol, int32_t ARow) const { return FCells->Value(Find(ACol, ARow)); }

// Blank means that the cell exists without a value, for instance to carry a format. A position
// with no cell at all is not blank but empty, see AsEmpty.
bool TXLSWorksheet::AsBlank(int32_t ACol, int32_t ARow) const { return CellType(ACol, ARow) == xctBlank; }

bool TXLSWorksheet::AsEmpty(int32_t ACol, int32_t ARow) const { return Find(ACol, ARow).Data == nullptr; }

bool TXLSWorksheet::AsBoolean(int32_t ACol, int32_t ARow) const {
  const TXLSCellValue value = Value(ACol, ARow);
  if (value.Kind() == xcvBoolean) return value.Boolean();
  // Text spelling TRUE or FALSE in any ASCII letter case is accepted too. Numbers are not
  // converted: 1 ends in the exception, as does a missing cell.
  if (value.Kind() == xcvText) {
    const std::u16string text = AsciiUpperCase(value.Text());
    if (text == u"TRUE") return true;
    if (text == u"FALSE") return false;
  }
  throw EXLSException(kWrongType);
}

TXc12CellError TXLSWorksheet::AsError(int32_t ACol, int32_t ARow) const {
  const TXLSCellValue value = Value(ACol, ARow);
  if (value.Kind() != xcvError) throw EXLSException(kWrongType);
  return value.Error();
}

double TXLSWorksheet::AsFloat(int32_t ACol, int32_t ARow) const {
  const TXLSCellItem cell = Find(ACol, ARow);
  double number;
  // A cell holding a bare number is answered here, without building a TXLSCellValue.
  if (FCells->PlainNumber(cell, number)) return number;
  const TXLSCellValue cellValue = FCells->Value(cell);
  if (cellValue.Kind() == xcvNumber) return cellValue.Number();
  // Booleans, errors and missing cells read as 0 instead of throwing, so a caller who must tell
  // them from a real 0 has to ask CellType.
  if (cellValue.Kind() != xcvText) return 0;
  const std::u16string text = cellValue.Text();
  // Blanks around the number are allowed, as the platform's conversion does.
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return 0;
  const size_t last = text.find_last_not_of(u' ');
  double value = 0;
  // The workbook's decimal separator applies: with a comma, " 12,5 " is trimmed and read as 12.5.
  // Text that is no number gives 0.
  if (!TryTextToFloat(std::u16string_view(text).substr(first, last - first + 1), value,
                      FOwner->FormatSettings().DecimalSeparator))
    return 0;
  return value;
}

int32_t TXLSWorksheet::AsInteger(int32_t ACol, int32_t ARow) const {
  // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double value = std::nearbyint(AsFloat(ACol, ARow));
  // Converting NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0
  // and large values stop at the limits: 1e10 gives 2147483647.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::u16string TXLSWorksheet::AsString(int32_t ACol, int32_t ARow) const {
  const TXLSCellItem cell = Find(ACol, ARow);
  // A constant text is never shown as a formula: straight from its entry.
  if (const int32_t slot = FCells->SharedTextSlot(cell); slot >= 0)
    return TXc12DataSST::GetText(FCells->SST()->Items(slot));
  const TXLSCellValue value = FCells->Value(cell);
  // In formula view a formula cell shows its formula, whatever the type of its result.
  if (value.FromFormula() && FOwner->ShowFormulas()) return FormulaText(cell);
  const TFormatSettings& settings = FOwner->FormatSettings();
  switch (value.Kind()) {
    case xcvBoolean: return value.Boolean() ? settings.StrTRUE : settings.StrFALSE;
    case xcvError: return CellErrorText(value.Error());
    case xcvText: return value.Text();
    case xcvNumber: return NumberText(value.Number());
    // A missing or blank cell has no value kind of its own here and gives empty text.
    default: return {};
  }
}

std::u16string TXLSWorksheet::AsFmtString(int32_t ACol, int32_t ARow, uint32_t* AColor) const {
  // The colour is set before the first return, so the caller's variable holds a defined value even
  // when no mask names a colour.
  if (AColor) *AColor = 0xFF000000;
  const TXLSCellItem cell = Find(ACol, ARow);
  const TXLSCellValue cellValue = FCells->Value(cell);
  if (FOwner->ShowFormulas() && cellValue.FromFormula()) return FormulaText(cell);
  const bool isText = cellValue.Kind() == xcvText;
  // Booleans and errors take no number format; they and cells without a value are shown as
  // AsString shows them.
  if (!isText && cellValue.Kind() != xcvNumber) return AsString(ACol, ARow);
  const double value = cellValue.Number();
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  int32_t xfIndex = FCells->GetStyle(cell);
  // A style index outside the table, or one whose slot is empty, falls back to format 0, which
  // must therefore exist.
  if (xfIndex < 0 || xfIndex >= styles.XFs().Count() || !styles.XFs().Items(xfIndex)) xfIndex = 0;
  const TXc12NumberFormat* format = styles.XFs().Items(xfIndex)->NumFmt();
  const TFormatSettings& settings = FOwner->FormatSettings();
  const int32_t id = format ? format->Index() : 0;
  // A cell without a number format counts as built-in with id 0. A file may redefine a built-in
  // id, and then its own code is used instead of the special cases below.
  const bool builtIn = !(format && format->StdRedefined());
  // Format 14 is the short date of the locale, so its text comes from the format settings and not
  // from a code.
  if (!isText && id == 14 && builtIn) return DateValueToText(value, settings);
  // The built-in date and time shows the platform's date and the hours and
  // minutes of its code; the built-in time (20) is its code, "h:mm".
  if (!isText && id == 22 && builtIn) {
    const std::u16string date = DateValueToText(value, settings);
    TExcelMask time(settings);
    time.SetMask(u"h:mm");
    // An empty date means that the value could not be shown as one; the time is then left out too.
    // Otherwise 1.5 gives the date of day 1, a blank and "12:00".
    return date.empty() ? date : date + u" " + time.FormatNumber(value);
  }
  std::u16string code = format ? format->Value() : std::u16string();
  // Built-in currency forms that files leave to the locale.
  if (code.empty() && builtIn) code = BuiltInMaskCode(id, settings);
  const std::u16string upper = AsciiUpperCase(code);
  if (isText) {
    const std::u16string text = AsString(ACol, ARow);
    // Text is shown unchanged under no code, General or "@". Other codes may have a section for
    // text, so they go through the mask.
    if (code.empty() || upper == u"GENERAL" || code == u"@") return text;
    TExcelMask mask(settings);
    mask.SetMask(code);
    std::u16string shown = mask.FormatText(text);
    if (AColor && mask.Color()) *AColor = TColorToRGB(mask.Color());
    return shown;
  }
  if (code.empty() || upper == u"GENERAL" || code == u"@") {
    // A negative FDefDecimals means that no fixed number of decimals is set: General then shows
    // just the digits the number needs.
    if (FDefDecimals < 0) return NumberText(value);
    // Fixed, with thousands separators, at most 15 significant digits.
    const double rounded = RoundToDecimals(value, FDefDecimals);
    // The sign is taken off and a point is used so that the digits can be split safely at a known
    // character; both are put back in the workbook's form. For -1234567.891 and 2 decimals, the
    // rounded value -1234567.89 gives "1234567" and "89", and with comma and point the result is
    // "-1,234,567.89".
    std::u16string digits = FloatToGeneralText(std::fabs(rounded), 15, u'.');
    // Exponent notation has no plain whole part to group, so such numbers are shown as General
    // shows them.
    if (digits.find(u'E') != std::u16string::npos) return NumberText(value);
    const size_t dot = digits.find(u'.');
    std::u16string whole = digits.substr(0, dot), frac = dot == std::u16string::npos ? u"" : digits.substr(dot + 1);
    // Pads with zeros to the fixed length: 0.5 with 2 decimals has the fraction "5", which becomes
    // "50". A whole number starts from an empty fraction and gets "00".
    frac.resize(static_cast<size_t>(FDefDecimals), u'0');
    // Works from the right so that earlier insertions do not shift the places still to come. Seven
    // digits insert at 4 and then at 1: "1234567", "1234,567", "1,234,567". Stopping at 0 keeps a
    // separator from leading the number.
    for (int32_t at = static_cast<int32_t>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<size_t>(at), 1, settings.ThousandSeparator);
    std::u16string text = (rounded < 0 ? u"-" : u"") + whole;
    if (FDefDecimals > 0) text += settings.DecimalSeparator + frac;
    return text;
  }
  TExcelMask mask(settings);
  mask.SetMask(code);
  std::u16string shown = mask.FormatNumber(value);
  if (AColor && mask.Color()) *AColor = TColorToRGB(mask.Color());
  return shown;
}

std::u16string TXLSWorksheet::AsFormula(int32_t ACol, int32_t ARow) const {
  const TXLSCellItem cell = Find(ACol, ARow);
  // Tests for a cell first, because IsFormula is to be asked about an existing one. Unlike
  // AsString, a constant is an error here.
  if (!cell.Data || !FCells->IsFormula(cell)) throw EXLSException(kWrongType);
  return FormulaText(cell);
}

TXLSVariant TXLSWorksheet::AsVariant(int32_t ACol, int32_t ARow) const {
  const TXLSCellValue value = Value(ACol, ARow);
  switch (value.Kind()) {
    case xcvBoolean: return TXLSVariant::Boolean(value.Boolean());
    // Errors are handed over as their text, so they cannot be told from a string cell by the
    // variant's type.
    case xcvError: return TXLSVariant::String(CellErrorText(value.Error()));
    case xcvText: return TXLSVariant::String(value.Text());
    case xcvNumber: return TXLSVariant::Float(value.Number());
    // A missing or blank cell gives the integer 0, not an empty variant.
    default: return TXLSVariant::Integer(0);
  }
}

std::u16string TXLSWorksheet::AsHyperlink(int32_t ACol, int32_t ARow) const {
  const TXc12Hyperlinks& links = FXc12Sheet->Hyperlinks();
  // Searches the areas of the links, so a cell inside a larger linked area finds its link too; a
  // negative index means none.
  const int32_t index = links.CellInAreas(ACol, ARow);
  return index >= 0 ? links[index]->RawAddress() : std::u16string();
}

std::u16string TXLSWorksheet::GetAsArray(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                                         int32_t AMaxLength) const {
  std::u16string text = u"{";
  for (int32_t row = ARow1; row <= ARow2; ++row) {
    for (int32_t col = ACol1; col <= ACol2; ++col) {
      // The length is tested before a cell is added, so the result may pass AMaxLength by one cell
      // and the closing brace. It is closed properly in either case. With comma and semicolon as
      // separators a full 2 by 2 area gives {"a","b";"c","d"}.
      if (static_cast<int64_t>(text.size()) > AMaxLength) return text + u"}";
      if (col > ACol1)
        text += FManager->ColSeparator();
      else if (row > ARow1)
        text += FManager->RowSeparator();
      text += u"\"" + AsString(col, row) + u"\"";
    }
  }
  return text + u"}";
}

TXLSCellFormulaType TXLSWorksheet::GetFormulaType(int32_t ACol, int32_t ARow) const {
  const TXLSCellItem cell = Find(ACol, ARow);
  // No cell at all answers xcftNormal, while an existing cell that holds no formula is an error.
  if (!cell.Data) return xcftNormal;
  if (!FCells->IsFormula(cell)) throw EXLSException("Cell is not formula");
  return FCells->FormulaType(cell);
}

bool TXLSWorksheet::GetIsDateTime(int32_t ACol, int32_t ARow) const {
  const TXLSCellItem cell = Find(ACol, ARow);
  // The answer describes a displayed value, so a cell that carries a date format but no content is
  // not a date.
  if (!cell.Data || FCells->GetBlank(cell)) return false;
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const int32_t xfIndex = FCells->GetStyle(cell);
  if (xfIndex < 0 || xfIndex >= styles.XFs().Count() || !styles.XFs().Items(xfIndex)) return false;
  const TXc12NumberFormat* format = styles.XFs().Items(xfIndex)->NumFmt();
  if (!format) return false;
  // A built-in date format is recognised without parsing. A redefined or custom one is judged by
  // its code, which the mask has to parse.
  if (format->IsDateTime() && !format->StdRedefined()) return true;
  TExcelMask mask(FOwner->FormatSettings());
  mask.SetMask(format->Value());
  return mask.IsDateTime();
}

// ---- Reading by reference ----------------------------------------------------------------------

#define XLS_BY_REF(AExpr, AMissing)                        \
  int32_t col, row;                                        \
  if (!RefToCell(ARef, col, row, false)) return AMissing;  \
  return AExpr;

// A reference that cannot be parsed reads like a missing cell: no type, not blank, empty, 0 or
// empty text, and no warning. The macro expands to the whole method body, including both return
// statements.
TXLSCellType TXLSWorksheet::CellTypeRef(std::u16string_view ARef) const { XLS_BY_REF(CellType(col, row), xctNone) }
bool TXLSWorksheet::AsBlankRef(std::u16string_view ARef) const { XLS_BY_REF(AsBlank(col, row), false) }
bool TXLSWorksheet::AsEmptyRef(std::u16string_view ARef) const { XLS_BY_REF(AsEmpty(col, row), true) }
double TXLSWorksheet::AsFloatRef(std::u16string_view ARef) const { XLS_BY_REF(AsFloat(col, row), 0.0) }
int32_t TXLSWorksheet::AsIntegerRef(std::u16string_view ARef) const { XLS_BY_REF(AsInteger(col, row), 0) }
std::u16string TXLSWorksheet::AsStringRef(std::u16string_view ARef) const {
  XLS_BY_REF(AsString(col, row), std::u16string())
}
std::u16string TXLSWorksheet::AsFmtStringRef(std::u16string_view ARef) const {
  XLS_BY_REF(AsFmtString(col, row), std::u16string())
}
TXLSVariant TXLSWorksheet::AsVariantRef(std::u16string_view ARef) const {
  XLS_BY_REF(AsVariant(col, row), TXLSVariant::Integer(0))
}
std::u16string TXLSWorksheet::AsHyperlinkRef(std::u16string_view ARef) const {
  XLS_BY_REF(AsHyperlink(col, row), std::u16string())
}

#undef XLS_BY_REF

// AsBoolean, AsError and AsFormula throw for a missing cell, so their by-reference forms throw for
// a bad reference as well.
bool TXLSWorksheet::AsBooleanRef(std::u16string_view ARef) const {
  int32_t col, row;
  if (!RefToCell(ARef, col, row, false)) throw EXLSException(kWrongType);
  return AsBoolean(col, row);
}

TXc12CellError TXLSWorksheet::AsErrorRef(std::u16string_view ARef) const {
  int32_t col, row;
  if (!RefToCell(ARef, col, row, false)) throw EXLSException(kWrongType);
  return AsError(col, row);
}

std::u16string TXLSWorksheet::AsFormulaRef(std::u16string_view ARef) const {
  int32_t col, row;
  if (!RefToCell(ARef, col, row, false)) throw EXLSException(kWrongType);
  return AsFormula(col, row);
}

// ---- Formats of written cells ----------------------------------------------------------------------

int32_t TXLSWorksheet::InheritedFormat(int32_t ACol, int32_t ARow) const {
  const TXc12Columns& columns = FXc12Sheet->Columns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TXc12Column* column = columns[i];
    if (column && column->Min() <= ACol && ACol <= column->Max()) {
      // The first column record covering ACol settles the search. If its style is 0 the loop ends
      // without a result and the row is asked next, so a column format wins over a row format.
      if (column->Style() && column->Style()->Index() != 0) return column->Style()->Index();
      break;
    }
  }
  if (const TXLSMMURowHeader* header = FCells->FindRow(ARow)) return header->Style();
  return 0;
}

int32_t TXLSWorksheet::CellFormatIndex(int32_t ACol, int32_t ARow) const {
  const TXLSCellItem cell = Find(ACol, ARow);
  if (cell.Data) {
    const int32_t style = FCells->GetStyle(cell);
    // Style 0 is the default and counts as "no format of its own", so such a cell is treated like
    // a missing one and takes the format of its column or row.
    if (style != 0) return style;
  }
  return InheritedFormat(ACol, ARow);
}

int32_t TXLSWorksheet::NewCellFormat(int32_t ACol, int32_t ARow) const {
  const int32_t style = InheritedFormat(ACol, ARow);
  // A format slot that is gone is not inherited.
  TXc12XFs& xfs = FManager->StyleSheet().XFs();
  // Checks the slot as well as the range, since an index may lie inside the table and still have
  // no format behind it.
  return style > 0 && style < xfs.Count() && xfs.Items(style) ? style : 0;
}

int32_t TXLSWorksheet::WrittenCellFormat(int32_t ACol, int32_t ARow) const {
  // A default format set on the workbook comes before column and row formats. This choice serves
  // the setters below.
  const TXLSDefaultFormat* format = FOwner->DefaultFormat();
  // The entry's format is locked: it keeps its slot while the entry lives.
  return format && format->XF() ? format->XF()->Index() : NewCellFormat(ACol, ARow);
}

// ---- Writing ---------------------------------------------------------------------------------

void TXLSWorksheet::SetAsBlank(int32_t ACol, int32_t ARow) {
  // The simple setters work alike: they offer the store the format for a written cell and make no
  // check of the position themselves. The store raises the error for a position outside the sheet.
  FCells->UpdateBlankOF(ACol, ARow, WrittenCellFormat(ACol, ARow));
}

void TXLSWorksheet::SetAsBoolean(int32_t ACol, int32_t ARow, bool AValue) {
  FCells->UpdateBooleanOF(ACol, ARow, AValue, WrittenCellFormat(ACol, ARow));
}

void TXLSWorksheet::SetAsError(int32_t ACol, int32_t ARow, TXc12CellError AValue) {
  FCells->UpdateErrorOF(ACol, ARow, AValue, WrittenCellFormat(ACol, ARow));
}

void TXLSWorksheet::SetAsFloat(int32_t ACol, int32_t ARow, double AValue) {
  FCells->UpdateFloatOF(ACol, ARow, AValue, WrittenCellFormat(ACol, ARow));
}

void TXLSWorksheet::SetAsString(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  FCells->UpdateStringOF(ACol, ARow, AValue, WrittenCellFormat(ACol, ARow));
}

void TXLSWorksheet::SetAsDateTime(int32_t ACol, int32_t ARow, double AValue) {
  // Checked up front so that a refused position does not first create a date format that nothing
  // uses.
  if (!CellInSheetLimits(ACol, ARow)) {
    FCells->UpdateFloatOF(ACol, ARow, AValue, 0);  // raises the store's error
    return;
  }
  if (FOwner->DefaultFormat()) {
    // The default format wins over a date format: the number is written
    // as any other.
    SetAsFloat(ACol, ARow, AValue);
    return;
  }
  double whole = 0;
  const double frac = std::modf(AValue, &whole);
  // Built-in formats by content: 45000.5 has both parts and takes 22 (date and time), 45000 takes
  // 14 (date), 0.25 takes 20 (time). Zero has neither part and is shown as a time.
  const int32_t wanted = whole != 0 && frac != 0 ? 22 : whole != 0 ? 14 : 20;
  TXc12DataStyleSheet& styles = FManager->StyleSheet();
  const int32_t current = CellFormatIndex(ACol, ARow);
  TXc12XF* xf = current >= 0 && current < styles.XFs().Count() ? styles.XFs().Items(current) : nullptr;
  // Editing needs a format to start from, so a lost slot is replaced by the default format.
  if (!xf) xf = styles.XFs().DefaultXF();
  const TXc12NumberFormat* format = xf->NumFmt();
  // A redefined built-in id may no longer show a date, so it does not count as a match.
  if (format && format->Index() == wanted && !format->StdRedefined()) {
    // The cell's format already shows the value as wanted.
    const TXLSCellItem cell = Find(ACol, ARow);
    FCells->StoreFloat(ACol, ARow, cell.Data ? FCells->GetStyle(cell) : xf->Index(), AValue);
    return;
  }
  TXc12XFEditor& editor = styles.XFEditor();
  // The edit starts from the current format and changes the number format alone, so font, fill and
  // the rest carry over to the dated cell.
  editor.BeginEdit(xf);
  editor.SetNumberFormat(std::u16string(BuiltInNumberFormats[static_cast<size_t>(wanted)]));
  TXc12XF* dated = editor.EndEdit();
  // The store counts the new format's use and releases the old one's.
  FCells->StoreFloat(ACol, ARow, dated->Index(), AValue);
}

void TXLSWorksheet::SetAsFormula(int32_t ACol, int32_t ARow, const std::u16string& AFormula) {
  std::u16string text = AFormula;
  // The store keeps formulas without the leading sign, so "=A1+1" and "A1+1" are the same input.
  // One sign is removed, not several.
  if (!text.empty() && text[0] == u'=') text.erase(0, 1);
  if (!CellInSheetLimits(ACol, ARow)) {
    FCells->UpdateBlankOF(ACol, ARow, 0);  // raises the store's error
    return;
  }
  const TXLSCellItem existing = Find(ACol, ARow);
  const int32_t existingStyle = existing.Data ? FCells->GetStyle(existing) : 0;
  // A format already on the cell is kept, even when a default format is set on the workbook; the
  // default, column and row formats serve a cell with style 0 or none.
  const int32_t style = existingStyle != 0 ? existingStyle : WrittenCellFormat(ACol, ARow);
  TBIFF5* biff = FOwner->BIFF();
  // Two token forms exist: the 2007 form for workbooks without a BIFF book or with one that saves
  // formulas that way, and the older BIFF form below.
  if (!biff || BIFFSaveFormulasAs2007(*biff)) {
    std::vector<TXLSPtgs> ptgs;
    const int32_t size =
        FOwner->Formulas()->EncodeCellFormula(text, ptgs, Index(), ACol, ARow, !FOwner->LocalizedFormulas());
    // Without tokens there is nothing to store, and the cell keeps its former content.
    if (size <= 0) return;
    // Not calculated: a file written holds no result for it.
    FCells->AddFormula(ACol, ARow, style, ptgs.data(), size);
    return;
  }
  // The BIFF form: tokens and the data of their array constants.
  uint8_t buffer[1024];
  int32_t extra = 0;
  // The encoder gets the buffer's size as its limit and reports the data of array constants
  // separately through extra, because they need another allocation below.
  const int32_t size = BIFFEncodeFormula(*biff, text, buffer, sizeof buffer, extra);
  if (size <= 0) return;
  TXLSFormulaHelper& helper = FCells->FormulaHelper();
  // The helper belongs to the store and is reused, so what the previous formula left in it has to
  // go before the new fields are set.
  helper.Clear();
  helper.SetCol(ACol);
  helper.SetRow(ARow);
  helper.SetStyle(style);
  helper.SetFormulaType(xcftNormal);
  if (extra > 0)
    helper.AllocPtgsArrayConsts97(buffer, size, extra);
  else
    helper.AllocPtgs97(buffer, size);
  helper.SetAsFloat(0);
  // The 0 set above is just a placeholder for the value field; this flag marks it as no result.
  helper.SetHasResult(false);
  FCells->StoreFormula();
}

void TXLSWorksheet::SetAsNumFormulaValue(int32_t ACol, int32_t ARow, double AValue) {
  // The three result setters silently skip a position outside the sheet, where the value setters
  // let the store raise an error.
  if (CellInSheetLimits(ACol, ARow)) FCells->AddFormulaVal(ACol, ARow, AValue);
}

void TXLSWorksheet::SetAsStrFormulaValue(int32_t ACol, int32_t ARow, const std::u16string& AValue) {
  if (CellInSheetLimits(ACol, ARow)) FCells->AddFormulaVal(ACol, ARow, AValue);
}

void TXLSWorksheet::SetAsBoolFormulaValue(int32_t ACol, int32_t ARow, bool AValue) {
  if (CellInSheetLimits(ACol, ARow)) FCells->AddFormulaVal(ACol, ARow, AValue);
}

void TXLSWorksheet::SetAsHyperlink(int32_t ACol, int32_t ARow, const std::u16string& AAddress) {
  if (!CellInSheetLimits(ACol, ARow)) throw EXLSException("Cell outside the sheet");
  TXLSHyperlinks& links = Hyperlinks();
  std::u16string address = AAddress;
  // An address starting with "www" in any letter case lacks a scheme, so one is added; shorter
  // texts are passed on unchanged.
  if (address.size() >= 3 && AsciiUpperCase(address.substr(0, 3)) == u"WWW") address = u"http://" + address;
  // An existing link on the cell is changed in place, so a second call does not stack another link
  // over the first.
  TXLSHyperlink* link = links.Find(ACol, ARow);
  if (link) {
    link->SetAddress(address);
  } else {
    // A refused address leaves no empty link behind.
    link = links.Add();
    // Add appends, so the link to take back is the last one. The guard acts only if SetAddress
    // throws.
    auto undo = OnScopeFailure([&] { links.TBaseCellAreas::Delete(links.Count() - 1); });
    link->SetAddress(address);
  }
  // Set last, once the address is accepted. The link then covers this single cell.
  link->SetRef(CellAreaOfCell(ACol, ARow));
}

void TXLSWorksheet::StoreVariant(int32_t ACol, int32_t ARow, const TXLSVariant& AValue) {
  switch (AValue.Type()) {
    // An empty variant leaves the cell as it is; it does not blank it. In an array this lets gaps
    // keep their old content.
    case xvtEmpty: break;
    case xvtSmallInt: case xvtInteger: case xvtSingle: case xvtDouble: case xvtCurrency:
      SetAsFloat(ACol, ARow, AValue.AsFloat());
      break;
    case xvtDate: SetAsDateTime(ACol, ARow, AValue.AsFloat()); break;
    case xvtBoolean: SetAsBoolean(ACol, ARow, AValue.AsBoolean()); break;
    // Unsigned and 64-bit integers keep their whole value (a 32-bit
    // integer cell could not hold every one of them).
    case xvtByte: case xvtWord: case xvtLongWord: case xvtInt64:
      SetAsFloat(ACol, ARow, static_cast<double>(AValue.AsInt64()));
      break;
    case xvtString: SetAsString(ACol, ARow, AValue.AsString()); break;
    // An array nested in an array element has no place in one cell, so it is reported and skipped.
    case xvtArray: FManager->Errors()->Warning(u"", kWarnInvalidCellValue); break;
  }
}

void TXLSWorksheet::SetAsVariant(int32_t ACol, int32_t ARow, const TXLSVariant& AValue) {
  if (!AValue.IsArray()) {
    StoreVariant(ACol, ARow, AValue);
    return;
  }
  if (AValue.DimCount() == 1) {
    const TXLSVariantBound& b = AValue.Bound(0);
    // A list runs down the rows. Bounds need not start at 0: with Low 1 and Count 3, written at
    // row 4, items 1 to 3 go to rows 4 to 6.
    for (int32_t i = 0; i < b.Count; ++i) StoreVariant(ACol, ARow + i, AValue.Item({b.Low + i}));
  } else if (AValue.DimCount() == 2) {
    const TXLSVariantBound& b1 = AValue.Bound(0);
    const TXLSVariantBound& b2 = AValue.Bound(1);
    // The first dimension runs across columns and the second down rows, so item (Low1 + 2, Low2 +
    // 1) lands two columns right and one row down.
    for (int32_t i = 0; i < b1.Count; ++i)
      for (int32_t j = 0; j < b2.Count; ++j) StoreVariant(ACol + i, ARow + j, AValue.Item({b1.Low + i, b2.Low + j}));
  } else {
    FManager->Errors()->Warning(u"", kWarnInvalidCellValue);
  }
}

// ---- Writing by reference ----------------------------------------------------------------------

#define XLS_SET_BY_REF(AExpr)                            \
  int32_t col, row;                                      \
  if (RefToCell(ARef, col, row, true)) AExpr;

// For a reference that cannot be parsed, RefToCell records a warning and nothing is written.
// Callers get no exception and no result to test.
void TXLSWorksheet::SetAsBlankRef(std::u16string_view ARef) { XLS_SET_BY_REF(SetAsBlank(col, row)) }
void TXLSWorksheet::SetAsBooleanRef(std::u16string_view ARef, bool AValue) {
  XLS_SET_BY_REF(SetAsBoolean(col, row, AValue))
}
void TXLSWorksheet::SetAsErrorRef(std::u16string_view ARef, TXc12CellError AValue) {
  XLS_SET_BY_REF(SetAsError(col, row, AValue))
}
void TXLSWorksheet::SetAsFloatRef(std::u16string_view ARef, double AValue) { XLS_SET_BY_REF(SetAsFloat(col, row, AValue)) }
void TXLSWorksheet::SetAsIntegerRef(std::u16string_view ARef, int32_t AValue) {
  XLS_SET_BY_REF(SetAsInteger(col, row, AValue))
}
void TXLSWorksheet::SetAsStringRef(std::u16string_view ARef, const std::u16string& AValue) {
  XLS_SET_BY_REF(SetAsString(col, row, AValue))
}
void TXLSWorksheet::SetAsDateTimeRef(std::u16string_view ARef, double AValue) {
  XLS_SET_BY_REF(SetAsDateTime(col, row, AValue))
}
void TXLSWorksheet::SetAsFormulaRef(std::u16string_view ARef, const std::u16string& AFormula) {
  XLS_SET_BY_REF(SetAsFormula(col, row, AFormula))
}
void TXLSWorksheet::SetAsHyperlinkRef(std::u16string_view ARef, const std::u16string& AAddress) {
  XLS_SET_BY_REF(SetAsHyperlink(col, row, AAddress))
}
void TXLSWorksheet::SetAsVariantRef(std::u16string_view ARef, const TXLSVariant& AValue) {
  XLS_SET_BY_REF(SetAsVariant(col, row, AValue))
}

#undef XLS_SET_BY_REF

// ---- Used area -------------------------------------------------------------------------------------

bool TXLSWorksheet::StoreExtent(TXLSCellArea& AArea) const {
  // Walking the store is costly, so the extent is cached and stays good while the store's
  // generation number is unchanged. Methods here that recompute the dimension themselves drop it
  // through FExtentValid.
  if (!FExtentValid || FExtentGeneration != FCells->Generation()) {
    // The store's own computation overwrites the recorded area, which is
    // put back: reading the used area changes nothing.
    const TXLSCellArea recorded = FCells->Dimension();
    FExtentEmpty = FCells->CalcDimensions();
    FExtent = FCells->Dimension();
    FCells->SetDimension(recorded);
    FExtentGeneration = FCells->Generation();
    FExtentValid = true;
  }
  AArea = FExtent;
  return !FExtentEmpty;
}

TXLSCellArea TXLSWorksheet::UsedArea() const {
  TXLSCellArea area = FCells->Dimension();
  TXLSCellArea extent;
  // With no cells in the store the recorded area is all there is.
  if (!StoreExtent(extent)) return area;
  if (!CellAreaAssigned(area) || area.Col2 < 0 || area.Row2 < 0) return extent;
  // The union of both areas: recorded columns 0 to 2 and stored columns 1 to 5 give 0 to 5. The
  // recorded part may be larger than what the cells cover and is not shrunk here.
  area.Col1 = std::min(area.Col1, extent.Col1);
  area.Row1 = std::min(area.Row1, extent.Row1);
  area.Col2 = std::max(area.Col2, extent.Col2);
  area.Row2 = std::max(area.Row2, extent.Row2);
  return area;
}

// These four build the used area anew on each call; the cached extent keeps that from walking the
// store again. Take UsedArea once when several edges are needed.
int32_t TXLSWorksheet::FirstCol() const { return UsedArea().Col1; }
int32_t TXLSWorksheet::FirstRow() const { return UsedArea().Row1; }
int32_t TXLSWorksheet::LastCol() const { return UsedArea().Col2; }
int32_t TXLSWorksheet::LastRow() const { return UsedArea().Row2; }

void TXLSWorksheet::CalcDimensions() {
  // Unlike StoreExtent, this keeps the store's result as the recorded area.
  FCells->CalcDimensions();
  FExtentValid = false;
}

void TXLSWorksheet::CalcDimensionsEx() {
  TXLSCellArea area;
  bool any = false;
  FCells->BeginIterate(0);
  while (FCells->IterateNext()) {
    // Cells that hold just a format do not stretch the area, which is the difference from
    // CalcDimensions.
    if (FCells->GetBlank(FCells->IterCell())) continue;
    const int32_t col = FCells->IterCellCol(), row = FCells->IterCellRow();
    if (!any) {
      area = MakeCellArea(col, row, col, row);
      any = true;
    } else {
      ExtendCellArea(area, col, row, col, row);
    }
  }
  // A sheet with no filled cells is recorded as the single cell at column 0, row 0, not as an
  // unassigned area.
  FCells->SetDimension(any ? area : TXLSCellArea{0, 0, 0, 0});
  FExtentValid = false;
}

bool TXLSWorksheet::IsEmpty() {
  // Not a pure query: the store's computation replaces the recorded area, so the method is not
  // const and drops the cached extent.
  FExtentValid = false;
  return FCells->CalcDimensions();
}

// ---- Formulas --------------------------------------------------------------------------------

void TXLSWorksheet::CompileFormula(int32_t ACol, int32_t ARow) {
  const TXLSCellItem cell = Find(ACol, ARow);
  // Makes the call harmless for missing cells, constants and formulas already compiled, so callers
  // need not test first.
  if (!cell.Data || !FCells->IsFormula(cell) || FCells->IsFormulaCompiled(cell)) return;
  const std::u16string text = FCells->GetFormula(cell);
  std::vector<TXLSPtgs> ptgs;
  // A formula still held as text came from a file that the reader could
  // not compile either: it stays text with a warning, so that compiling the
  // workbook (before a calculation, a sheet insertion) never stops at it.
  if (!FOwner->Formulas()->EncodeFormulaOnRead(text, ptgs, Index(), ACol, ARow)) return;
  // The cell is looked up again instead of using the item found before the encoder ran.
  FCells->SetFormulaPtgs(ACol, ARow, Find(ACol, ARow), ptgs.data(), static_cast<int32_t>(ptgs.size()));
}

std::u16string TXLSWorksheet::CalculateAsString(int32_t ACol, int32_t ARow) {
  // The formula may refer to cells whose own formulas are still text, so the whole workbook is
  // compiled first.
  if (!FOwner->Compiled()) FOwner->CompileFormulas();
  CompileFormula(ACol, ARow);
  TXLSCellItem cell = Find(ACol, ARow);
  // Still text after the attempt means that the formula could not be compiled; the answer is then
  // empty.
  if (!cell.Data || !FCells->IsFormula(cell) || !FCells->IsFormulaCompiled(cell)) return {};
  const TXLSPtgs* ptgs = nullptr;
  int32_t size = FCells->GetFormulaPtgs(cell, ptgs);
  // The length test comes first: it ensures that the token, the column at offset 1 and the row at
  // offset 3 are really there to read.
  if (size >= XLS_FMLA_CHILD_LEN &&
      (ptgs[0] == xptgArrayChild || ptgs[0] == xptgArrayChild97 || ptgs[0] == xptgDataTableChild)) {
    // A cell of an array formula or a data table: the formula is at its
    // first cell.
    ACol = LoadLE16(ptgs + 1);
    ARow = LoadLEInt32(ptgs + 3);
    cell = CellInSheetLimits(ACol, ARow) ? Find(ACol, ARow) : TXLSCellItem();
    // The position came out of stored data, so the target is checked as strictly as the cell asked
    // for. From here on ACol and ARow name that first cell, and the evaluation runs at its
    // position.
    if (!cell.Data || !FCells->IsFormula(cell) || !FCells->IsFormulaCompiled(cell)) return {};
    size = FCells->GetFormulaPtgs(cell, ptgs);
  }
  // The evaluation may write into the store: the code is copied first.
  const std::vector<TXLSPtgs> code(ptgs, ptgs + std::max(size, 0));
  return FOwner->Formulas()->EvaluateFormulaStr(FCells, Index(), ACol, ARow, code.data(),
                                                static_cast<int32_t>(code.size()));
}

// Despite its place on a sheet, this calculates the whole workbook.
void TXLSWorksheet::CalculateSheet() { FOwner->Calculate(); }

void TXLSWorksheet::CompileFormulas() {
  // The positions first: compiling changes the store under an iteration.
  std::vector<std::pair<int32_t, int32_t>> pending;
  FCells->BeginIterate(0);
  while (FCells->IterateNext()) {
    const TXLSCellItem& cell = FCells->IterCell();
    if (FCells->IsFormula(cell) && !FCells->IsFormulaCompiled(cell))
      pending.emplace_back(FCells->IterCellCol(), FCells->IterCellRow());
  }
  for (const auto& [col, row] : pending) CompileFormula(col, row);
}

// ---- Name and properties -------------------------------------------------------------------------

const std::u16string& TXLSWorksheet::Name() const { return FXc12Sheet->Name(); }

void TXLSWorksheet::SetName(const std::u16string& AValue) {
  // Cut to 31 characters before the checks, so two long names that differ only later count as the
  // same name.
  const std::u16string name = AValue.substr(0, 31);
  // Apostrophes quote sheet names in formulas, so one at either end is refused; inside the name it
  // is allowed. A refused name is reported and the old one stays.
  if (name.empty() || name.find_first_of(kBadSheetNameChars) != std::u16string::npos || name.front() == u'\'' ||
      name.back() == u'\'') {
    FManager->Errors()->Error(name, kErrFmlSheetName);
    return;
  }
  const int32_t other = FManager->Worksheets().Find(name);
  // The sheet's own name in another letter case is no clash.
  if (other >= 0 && other != Index()) {
    FManager->Errors()->Warning(name, kWarnSheetNameTaken);
    return;
  }
  // Formulas still held as text spell the old name, so they are compiled while it can still be
  // found.
  if (!FOwner->Compiled()) FOwner->CompileFormulas();
  FXc12Sheet->SetName(name);
  // A BIFF-backed workbook keeps a second record of the name, which has to change together with
  // the model's.
  if (TBIFF5* biff = FOwner->BIFF()) BIFFRenameSheet(*biff, Index(), name);
}

bool TXLSWorksheet::IsCellLocked(int32_t ACol, int32_t ARow) const {
  const TXc12SheetProtection& protection = FXc12Sheet->SheetProtection();
  // Locking is reported only when the sheet has both a password hash and the sheet flag; a locked
  // format alone does not count.
  if (protection.Password() == 0 || !protection.Sheet()) return false;
  const int32_t style = CellFormatIndex(ACol, ARow);
  TXc12XFs& xfs = FManager->StyleSheet().XFs();
  // An index without a format behind it is judged by the default format, so xf is usable below.
  const TXc12XF* xf = style >= 0 && style < xfs.Count() && xfs.Items(style) ? xfs.Items(style) : xfs.DefaultXF();
  return xf->Protection().Contains(cpLocked);
}

TXc12SheetView* TXLSWorksheet::View() const {
  if (FXc12Sheet->SheetViews().Count() > 0) return FXc12Sheet->SheetViews()[0];
  // The constructor made a private view only if the model had none then. If the model's views have
  // gone since, one is made here, so callers can use the result without a test.
  if (!FOwnedSheetView) const_cast<TXLSWorksheet*>(this)->FOwnedSheetView = std::make_unique<TXc12SheetView>();
  return FOwnedSheetView.get();
}

int32_t TXLSWorksheet::DefaultColWidth() const {
  return static_cast<int32_t>(std::nearbyint(FXc12Sheet->SheetFormatPr().DefaultColWidth()));
}

void TXLSWorksheet::SetDefaultColWidth(int32_t AValue) { FXc12Sheet->SheetFormatPr().SetDefaultColWidth(AValue); }

int32_t TXLSWorksheet::DefaultRowHeight() const {
  const double height = FXc12Sheet->SheetFormatPr().DefaultRowHeight();
  // A height of 0 or less means that none is stated. The fallback is in twips: 300 are 15 points.
  return height > 0 ? static_cast<int32_t>(std::nearbyint(height)) : 300;
}

void TXLSWorksheet::SetDefaultRowHeight(int32_t AValue) { FXc12Sheet->SheetFormatPr().SetDefaultRowHeight(AValue); }

int32_t TXLSWorksheet::LeftCol() const {
  if (FXc12Sheet->SheetViews().Count() == 0) return 0;
  // A negative coordinate means that no top-left cell is set, and reads as the first column.
  return std::max(View()->TopLeftCell().Col1, 0);
}

void TXLSWorksheet::SetLeftCol(int32_t AValue) {
  TXLSCellArea cell = View()->TopLeftCell();
  // The two coordinates are stored as one cell, so setting the column must give an unset row a
  // valid value too. SetTopRow does the same the other way round.
  if (cell.Row1 < 0) cell.Row1 = 0;
  SetCellAreaToCell(cell, AValue, cell.Row1);
  View()->SetTopLeftCell(cell);
}

int32_t TXLSWorksheet::TopRow() const {
  if (FXc12Sheet->SheetViews().Count() == 0) return 0;
  return std::max(View()->TopLeftCell().Row1, 0);
}

void TXLSWorksheet::SetTopRow(int32_t AValue) {
  TXLSCellArea cell = View()->TopLeftCell();
  if (cell.Col1 < 0) cell.Col1 = 0;
  SetCellAreaToCell(cell, cell.Col1, AValue);
  View()->SetTopLeftCell(cell);
}

int32_t TXLSWorksheet::Options() const {
  const TXc12SheetView& v = *View();
  return (v.ShowGridLines() ? xsoGridLines : 0) | (v.ShowRowColHeaders() ? xsoRowColHeaders : 0) |
         (v.ShowFormulas() ? xsoShowFormulas : 0) | (v.ShowZeros() ? xsoShowZeros : 0);
}

void TXLSWorksheet::SetOptions(int32_t AValue) {
  TXc12SheetView& v = *View();
  // The value replaces all four flags: a bit left out switches its flag off. To change one,
  // combine it with Options().
  v.SetShowGridLines(AValue & xsoGridLines);
  v.SetShowRowColHeaders(AValue & xsoRowColHeaders);
  v.SetShowFormulas(AValue & xsoShowFormulas);
  v.SetShowZeros(AValue & xsoShowZeros);
}

int32_t TXLSWorksheet::WorkspaceOptions() const {
  const TXc12SheetPr& pr = FXc12Sheet->SheetPr();
  // The bits are gathered from two records, page setup and outline. SetWorkspaceOptions spreads
  // them back and likewise clears those left out.
  return (pr.PageSetupPr().AutoPageBreaks() ? xwoAutoBreaks : 0) |
         (pr.OutlinePr().ApplyStyles() ? xwoApplyStyles : 0) | (pr.OutlinePr().SummaryBelow() ? xwoRowSumsBelow : 0) |
         (pr.OutlinePr().SummaryRight() ? xwoColSumsRight : 0) | (pr.PageSetupPr().FitToPage() ? xwoFitToPage : 0) |
         (pr.OutlinePr().ShowOutlineSymbols() ? xwoOutlineSymbols : 0);
}

void TXLSWorksheet::SetWorkspaceOptions(int32_t AValue) {
  TXc12SheetPr& pr = FXc12Sheet->SheetPr();
  pr.PageSetupPr().SetAutoPageBreaks(AValue & xwoAutoBreaks);
  pr.OutlinePr().SetApplyStyles(AValue & xwoApplyStyles);
  pr.OutlinePr().SetSummaryBelow(AValue & xwoRowSumsBelow);
  pr.OutlinePr().SetSummaryRight(AValue & xwoColSumsRight);
  pr.PageSetupPr().SetFitToPage(AValue & xwoFitToPage);
  pr.OutlinePr().SetShowOutlineSymbols(AValue & xwoOutlineSymbols);
}

bool TXLSWorksheet::RecalcFormulas() const { return FXc12Sheet->SheetCalcPr().FullCalcOnLoad(); }

void TXLSWorksheet::SetRecalcFormulas(bool AValue) { FXc12Sheet->SheetCalcPr().SetFullCalcOnLoad(AValue); }

uint32_t TXLSWorksheet::TabColor() const {
  const TXc12Color& color = FXc12Sheet->SheetPr().TabColor();
  // 0xFFFFFFFF stands for "no colour" and is also the fallback when the colour cannot be resolved.
  if (color.ColorType == exctAuto || color.ColorType == exctUnassigned) return 0xFFFFFFFF;
  return Xc12ColorToRGB(FManager->Palette(), color, 0xFFFFFFFF);
}

void TXLSWorksheet::SetTabColor(uint32_t AValue) { FXc12Sheet->SheetPr().SetTabColor(RGBToXc12Color(AValue)); }

bool TXLSWorksheet::TabSelected() const { return View()->TabSelected(); }

void TXLSWorksheet::SetTabSelected(bool AValue) { View()->SetTabSelected(AValue); }

TXc12Visibility TXLSWorksheet::Visibility() const { return FXc12Sheet->State(); }

void TXLSWorksheet::SetVisibility(TXc12Visibility AValue) { FXc12Sheet->SetState(AValue); }

int32_t TXLSWorksheet::Zoom() const {
  if (FXc12Sheet->SheetViews().Count() == 0) return 100;
  return View()->ZoomScale();
}

void TXLSWorksheet::SetZoom(int32_t AValue) { View()->SetZoomScale(AValue); }

int32_t TXLSWorksheet::ZoomPreview() const {
  const int32_t zoom = View()->ZoomScalePageLayoutView();
  // A scale of 0 means that none is stored for this view, so 100 percent is reported.
  return zoom > 0 ? zoom : 100;
}

void TXLSWorksheet::SetZoomPreview(int32_t AValue) { View()->SetZoomScalePageLayoutView(AValue); }

void TXLSWorksheet::SetIgnoreErrorNumbersAsText(bool AValue) {
  TXc12IgnoredErrors& errors = FXc12Sheet->IgnoredErrors();
  // Clears the whole list, including entries for other kinds of ignored errors, so repeated calls
  // do not pile up entries. True then adds one entry covering the sheet from its first to its last
  // cell.
  errors.Clear();
  if (!AValue) return;
  TXc12IgnoredError* entry = errors.Add();
  entry->Sqref().Add(0, 0, XLS_MAXCOL, XLS_MAXROW);
  entry->SetNumberStoredAsText(true);
}

// ---- Ranges ------------------------------------------------------------------------------------

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells() const {
  // The const is cast away because the returned object may write to the sheet. It points back to
  // this sheet and must not be used after it; the caller owns it.
  return std::make_unique<TXLSRelCellsImpl>(const_cast<TXLSWorksheet*>(this));
}

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells(int32_t ACol, int32_t ARow) const {
  return std::make_unique<TXLSRelCellsImpl>(const_cast<TXLSWorksheet*>(this), ACol, ARow);
}

std::unique_ptr<TXLSRelCellsImpl> TXLSWorksheet::CreateRelativeCells(std::u16string_view ARef) const {
  std::unique_ptr<TXLSRelCellsImpl> cells = CreateRelativeCells();
  cells->SetRef(ARef);
  return cells;
}

// ---- Columns, rows and cell formats ----------------------------------------------------------------

}  // namespace xls

#include "workbook/api/XLSColumns.h"
#include "workbook/api/XLSFormattedCells.h"
#include "workbook/api/XLSPrintSettings.h"
#include "workbook/api/XLSRange.h"
#include "workbook/api/XLSSelection.h"
#include "workbook/api/XLSWorkbookOptions.h"

namespace xls {

TXLSColumns& TXLSWorksheet::Columns() {
  if (!FColumns) {
    // The deleter is written here, where the full type is known, so that the pointer can be
    // destroyed where the type is only declared. The other helpers below do the same.
    FColumns = {new TXLSColumns(FXc12Sheet->Columns(), &FManager->StyleSheet()), [](TXLSColumns* P) { delete P; }};
    // Comments are anchored to columns, so they are told of a width change. FComments exists since
    // the constructor.
    FColumns->SetOnColWidthChange(
        [this](TXLSColumns&, int32_t ACol1, int32_t ACol2) { FComments->ColWidthChanged(ACol1, ACol2); });
  }
  return *FColumns;
}

TXLSRows& TXLSWorksheet::Rows() {
  if (!FRows) {
    FRows = {new TXLSRows(FCells, &FManager->StyleSheet()), [](TXLSRows* P) { delete P; }};
    // Rows of no height of their own are as high as the sheet says (a
    // BIFF sheet's default row height, often 255 twips), not 300.
    FRows->SetSheetFormat(&FXc12Sheet->SheetFormatPr());
  }
  return *FRows;
}

TXLSCell* TXLSWorksheet::Cell(int32_t ACol, int32_t ARow) {
  // One accessor object serves the whole sheet, and GetItems points it at the requested position.
  if (!FCell) FCell = {new TXLSCell(&FManager->StyleSheet(), FCells), [](TXLSCell* P) { delete P; }};
  return FCell->GetItems(ACol, ARow);
}

TXLSFormattedCell& TXLSWorksheet::CellFormat(int32_t ACol, int32_t ARow) {
  if (!FCellFormat)
    FCellFormat = {new TXLSFormattedCell(&FManager->StyleSheet()), [](TXLSFormattedCell* P) { delete P; }};
  TXLSCellItem cell = FCells->FindCell(ACol, ARow);
  // The same object is returned for every position and is aimed at the cell's format on each call,
  // so a reference kept from an earlier call now shows the later cell. A missing cell sets a null
  // format.
  FCellFormat->SetXF(cell.Data != nullptr ? FManager->StyleSheet().XFs().Items(FCells->GetStyle(cell)) : nullptr);
  return *FCellFormat;
}

TXLSRange& TXLSWorksheet::Range() {
  if (!FRange) FRange = {new TXLSRange(FManager, this), [](TXLSRange* P) { delete P; }};
  return *FRange;
}

TXLSRange& TXLSWorksheet::Range(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  // Works through the sheet's single range object, as the text form below does.
  return Range().GetItems(ACol1, ARow1, ACol2, ARow2);
}

TXLSRange& TXLSWorksheet::Range(std::u16string_view ARef) { return Range().GetItemsRef(ARef); }

TXLSPrintSettings& TXLSWorksheet::PrintSettings() {
  if (!FPrintSettings)
    FPrintSettings = {new TXLSPrintSettings(FXc12Sheet, &FOwner->Names(), FOwner->Formulas()),
                      [](TXLSPrintSettings* P) { delete P; }};
  return *FPrintSettings;
}

// Returned by value, but just a thin wrapper: changes made through it go to the pane of the
// current view, and it must not outlive that view.
TXLSPane TXLSWorksheet::Pane() { return TXLSPane(View()->Pane()); }

TXLSSheetProtection TXLSWorksheet::Protection() { return TXLSSheetProtection(FXc12Sheet->SheetProtection()); }

}  // namespace xls
