// wbtool: the workbook facade driven from the command line, for the
// project's end-to-end tests.
//
//   wbtool cells [--formats] [--password P] FILE
//     Reads FILE through the facade (an encrypted package with the password
//     P, or without one with the default password) and prints every
//     non-empty cell of every worksheet in the form of
//     ../shared/tools/cellsdump:
//       SHEETINDEX<TAB>SHEETNAME<TAB>A1<TAB>TYPE<TAB>VALUE[<TAB>font=...<TAB>numfmt=...]
//     TYPE n, s, b, e (a formula of a BIFF file shows its cached value; one
//     of another file f with "=" and its text, except the cells of an array
//     formula or a data table after the first, which the package holds as
//     values); with --formats blank cells that carry a format are listed
//     too (type "-"). Chart sheets and the macro sheets of a BIFF file are
//     left out; the sheets of a package that are kept unread (dialog and
//     macro sheets) show no cells but count among the worksheets, as
//     openpyxl counts them.
//
//   wbtool calc FILE
//     Reads FILE, calculates every formula of the workbook and prints its
//     cells as "cells" does, a formula cell with its new value (type n, s,
//     b or e). Warnings of the calculation (circular references, formulas
//     that could not be evaluated) go to stderr.
//
//   wbtool copy [--password P] IN OUT [--set SHEET!A1=VALUE]... [--red SHEET!A1]...
//     Reads IN (an encrypted package with the password P, or the default
//     one), sets the cells (an integer with SetAsInteger, anything else
//     with SetAsString), gives the --red cells a red font and writes OUT in
//     the format its extension names: .xls a BIFF8 workbook (only from an
//     .xls workbook), .xlsx or .xlsm a package. Any other extension is
//     refused before IN is read. A package is written encrypted with the
//     password that opened IN, or with P.
//
//   wbtool objects FILE
//     Reads the .xls workbook FILE through the facade and prints one line
//     per drawing object of every sheet (sheets in order, objects in drawing
//     order), tab-separated: the sheet index, the kind, the anchor's
//     top-left cell, then by kind
//       note     AUTHOR TEXT
//       picture  TYPE BYTES MD5 (jpeg, png, emf, wmf, dib or pict; size and
//                MD5 of the picture as a standalone file)
//       textbox  TEXT
//       shape    SHAPETYPE
//       control  KIND LINKEDCELL
//       chart    SERIESCOUNT (a chart sheet: cell "-")
//     Texts are escaped as "cells" escapes them. A sheet whose drawing could
//     not be parsed is named on stderr.
//     Of a package (.xlsx, .xlsm): one line per object that is a child of
//     an anchor of a sheet's drawing, as the drawing model holds it (sheets
//     in the workbook's order, every kind counting; anchors in document
//     order; a group's members follow it at once, with its cell; alternate
//     content stands for its first choice with content, else its fallback):
//       picture    TYPE BYTES MD5 (the part's extension, jpg as jpeg and tif
//                  as tiff; "link 0 -" linked, "none 0 -" without a part)
//       textbox    TEXT (paragraphs and line breaks as line feeds)
//       shape      PRESET (custom, or - for no geometry)
//       connector  PRESET
//       group      MEMBERS
//       chart      SERIESCOUNT (0 without the chart part)
//       frame      KIND (the last segment of the graphic data's uri)
//       other      contentPart
//     The cell is "-" for an absolute anchor.
//
//   wbtool charts FILE
//     Prints the charts of FILE in the order "objects" lists them (a chart
//     sheet's chart at its sheet's position, cell "-"): per chart one line
//       SHEET CELL chart KINDS NSERIES TITLE
//     and one per series, chart groups and their series in document order,
//       SHEET CELL series KIND VALUES CATEGORIES NAME
//     tab-separated (see tests/tools/ChartFacts.h): KINDS the chart groups
//     ("bar", "line", "pie", "doughnut", "ofPie", "scatter", "bubble",
//     "area", "radar", "stock", "surface3D", ...; a column chart is "bar")
//     joined by "+", KIND the series' group, VALUES and CATEGORIES the
//     series' range references, NAME its name's reference or literal text,
//     TITLE the chart title's reference or text; empty when absent. A
//     package's chart is read from its chart part; a BIFF chart from its
//     chart records (tests/tools/BiffChartFacts.h), its references as A1
//     texts with their sheet names. Texts are escaped as "cells" escapes
//     them.
//
//   wbtool pivots FILE
//     Prints one line per pivot table of the package FILE as the workbook
//     holds them: sheets in the workbook's order (every kind counting), a
//     sheet's tables in the order of its pivotTable relationships (sorted by
//     the number in their Id), tab-separated:
//       SHEET LOCATION SOURCE ROWS COLS PAGES DATA RECORDS
//     LOCATION the location's ref; SOURCE of the table's cache: "external"
//     for a worksheet source with a relationship, its name when named,
//     SHEET!REF (the sheet name unquoted) or REF; "external",
//     "consolidation" or "scenario" for those kinds; ROWS, COLS and PAGES
//     the cache field names of the row, column and page fields joined by
//     ",", the data pseudo-field as "\u03a3" and a field the cache lacks as
//     "?"; DATA each data field as NAME:SUBTOTAL joined by "," (its name or
//     its cache field's; "sum" when it has no subtotal); RECORDS the count of
//     the cache's records (their number without one), "-" without records.
//     Texts are escaped as "cells" escapes them. Nothing for a BIFF file.
//
//   wbtool vba FILE
//     Reads the macro project of FILE (.xls or .xlsm) and prints one line
//     per module, in the project's order: NAME<TAB>KIND<TAB>LINES, KIND
//     standard, class, document or form, LINES the number of source lines
//     after the module's attribute lines. Nothing for a workbook without a
//     project; warnings of a damaged project go to stderr.
//
//   wbtool vba --source NAME FILE
//     Prints the source lines of module NAME (found without regard to
//     case), each followed by a line feed.
//
//   wbtool --help, wbtool CMD --help
//     Prints the usage to stdout.
//
// Exit status 0 on success, 1 when the workbook cannot be read or written
// (the reason on stderr), 2 for a wrong command line (the usage, or what is
// wrong, on stderr).

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "BiffChartFacts.h"
#include "ChartFacts.h"
#include "platform/Exception.h"
#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/OracleText.h"
#include "workbook/api/XLSCmdFormat.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/escher/EscherDrawing.h"
#include "workbook/biff/escher/ShapeObjectChart.h"
#include "workbook/biff/escher/ShapeObjectControls.h"
#include "workbook/biff/escher/ShapeObjectText.h"
#include "workbook/biff/vba/XLSVBA.h"
#include "workbook/chartml/XPGDocXLSXChart.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgSimpleDOM.h"
#include "workbook/core/XpgWriteXML.h"
#include "workbook/crypto/MD5.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "workbook/drawingml/XpgDrawingText.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12GraphicManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"

using namespace xls;
using xls::test::ChartFactsOf;
using xls::test::ChartLines;
using xls::test::Esc;
using xls::test::TChartFacts;
using xls::test::PyRepr;

namespace {

constexpr const char* kUsage =
    "usage: wbtool cells [--formats] [--password P] FILE\n"
    "       wbtool calc FILE\n"
    "       wbtool copy [--password P] IN OUT [--set SHEET!A1=VALUE]... [--red SHEET!A1]...\n"
    "       wbtool objects FILE\n"
    "       wbtool charts FILE\n"
    "       wbtool pivots FILE\n"
    "       wbtool vba [--source NAME] FILE\n"
    "       wbtool --help | CMD --help\n";

constexpr const char* kCommands[] = {"cells", "calc", "copy", "objects", "charts", "pivots", "vba"};

// An option the command does not take, where a file name was expected.
bool IsOption(const std::string& AArg) { return AArg.starts_with("--"); }

// Python's "%g".
std::string PyG(double AValue) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", AValue);
  return buf;
}

// The standard codes of the built-in number formats, by id.
std::string BuiltInFormatCode(int32_t AId) {
  static const char* const kCodes[50] = {
      "General", "0", "0.00", "#,##0", "#,##0.00", "$#,##0_);($#,##0)", "$#,##0_);[Red]($#,##0)",
      "$#,##0.00_);($#,##0.00)", "$#,##0.00_);[Red]($#,##0.00)", "0%", "0.00%", "0.00E+00", "# ?/?", "# ?\?/??",
      "m/d/yy", "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yy h:mm",
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr, "#,##0_);(#,##0)", "#,##0_);[Red](#,##0)", "#,##0.00_);(#,##0.00)",
      "#,##0.00_);[Red](#,##0.00)", "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
      "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)", "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
      "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)", "mm:ss", "[h]:mm:ss", "mm:ss.0", "##0.0E+0", "@"};
  if (AId >= 0 && AId < 50 && kCodes[AId]) return kCodes[AId];
  // Ids the format reserves for locale formats have no standard code.
  if ((AId >= 27 && AId <= 36) || (AId >= 50 && AId <= 62) || (AId >= 67 && AId <= 81)) return "None";
  return "?";
}

std::string NumFmtText(const TXc12NumberFormat* AFormat) {
  if (!AFormat) return "General";
  const int32_t id = AFormat->Index();
  if (id < TXc12NumberFormats::BuiltInCount && !AFormat->StdRedefined()) return BuiltInFormatCode(id);
  if (AFormat->Value().empty() && !AFormat->StdRedefined()) return BuiltInFormatCode(id);
  return Esc(AFormat->Value());
}

std::string ColorText(const TXc12Manager& AManager, const TXc12Color& AColor) {
  char buf[16];
  switch (AColor.ColorType) {
    case exctIndexed:
      if (AColor.Indexed >= 64) return "auto";
      std::snprintf(buf, sizeof buf, "#%06X",
                    static_cast<unsigned>(const_cast<TXc12Manager&>(AManager).Palette().PaletteRGB[AColor.Indexed] &
                                          0xFFFFFF));
      return buf;
    case exctRgb:
      std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(AColor.OrigRGB & 0xFFFFFF));
      return buf;
    default: return "auto";
  }
}

std::string FormatText(const TXc12Manager& AManager, int32_t AXF) {
  TXc12XFs& xfs = AManager.StyleSheet().XFs();
  const TXc12XF* xf = AXF >= 0 && AXF < xfs.Count() && xfs.Items(AXF) ? xfs.Items(AXF) : xfs.DefaultXF();
  std::string text = "\tfont=";
  if (const TXc12Font* font = xf->Font()) {
    text += U8(font->Name()) + "," + PyG(font->Size()) + "," + (font->Style().Contains(xfsBold) ? "B" : "") +
            (font->Style().Contains(xfsItalic) ? "I" : "") + "," + ColorText(AManager, font->Color());
  }
  return text + "\tnumfmt=" + NumFmtText(xf->NumFmt());
}

std::string ErrorText(TXc12CellError AError) {
  return AError >= errNull && AError <= errNA ? U8(CellErrorNames[AError]) : "#ERR?";
}

// Prints the cells of a loaded book; AValues shows every formula cell with
// its cached value.
int PrintCells(TXLSSpreadsheet& book, bool AFormats, bool AValues) {
  TBIFF5* biff = book.BIFF();
  int32_t index = 0;
  for (int32_t s = 0; s < book.Count(); ++s) {
    // Macro sheets and chart sheets are no worksheets.
    if (biff && s < biff->Sheets().Count() && biff->Sheets().GetSheet(s).WorksheetType() == wtExcel4Macro) continue;
    TXLSWorksheet& sheet = *book.Items(s);
    if (sheet.Xc12Sheet()->IsChartSheet()) continue;
    struct TCell {
      int32_t Row, Col;
    };
    std::vector<TCell> cells;
    sheet.BeginIterate();
    while (sheet.IterateNext()) {
      TCell c;
      sheet.IteratePos(c.Col, c.Row);
      cells.push_back(c);
    }
    std::sort(cells.begin(), cells.end(),
              [](const TCell& A, const TCell& B) { return A.Row != B.Row ? A.Row < B.Row : A.Col < B.Col; });
    const std::string prefix = std::to_string(index) + "\t" + U8(sheet.Name()) + "\t";
    for (const TCell& c : cells) {
      std::string kind, value;
      switch (sheet.CellType(c.Col, c.Row)) {
        case xctBlank:
          if (!AFormats) continue;
          kind = "-";
          break;
        case xctFloat: kind = "n", value = PyRepr(sheet.AsFloat(c.Col, c.Row)); break;
        case xctString: kind = "s", value = Esc(sheet.AsString(c.Col, c.Row)); break;
        case xctBoolean: kind = "b", value = sheet.AsBoolean(c.Col, c.Row) ? "TRUE" : "FALSE"; break;
        case xctError: kind = "e", value = ErrorText(sheet.AsError(c.Col, c.Row)); break;
        case xctFloatFormula: case xctStringFormula: case xctBooleanFormula: case xctErrorFormula: {
          // A package holds the cells of an array formula or a data table
          // other than the first as plain values.
          const TXLSCellFormulaType type = sheet.GetFormulaType(c.Col, c.Row);
          if (!AValues && !biff && type != xcftArrayChild && type != xcftArrayChild97 && type != xcftDataTableChild) {
            kind = "f", value = Esc(u"=" + sheet.AsFormula(c.Col, c.Row));
            break;
          }
          switch (sheet.CellType(c.Col, c.Row)) {
            case xctFloatFormula: kind = "n", value = PyRepr(sheet.AsFloat(c.Col, c.Row)); break;
            case xctStringFormula: kind = "s", value = Esc(sheet.AsString(c.Col, c.Row)); break;
            case xctBooleanFormula: kind = "b", value = sheet.AsBoolean(c.Col, c.Row) ? "TRUE" : "FALSE"; break;
            default: kind = "e", value = ErrorText(sheet.AsError(c.Col, c.Row)); break;
          }
          break;
        }
        default: continue;
      }
      std::string line = prefix + U8(CellToA1Text(c.Col, c.Row)) + "\t" + kind + "\t" + value;
      if (AFormats) {
        TXLSCellMMU& cells = sheet.Xc12Sheet()->Cells();
        line += FormatText(*book.Manager(), cells.GetStyle(cells.FindCell(c.Col, c.Row)));
      }
      std::cout << line << '\n';
    }
    ++index;
  }
  return 0;
}

int Cells(const std::string& AFile, bool AFormats, const std::string& APassword) {
  TXLSSpreadsheet book;
  book.SetPassword(U16(APassword));
  book.LoadFromFile(PathToText(AFile));
  return PrintCells(book, AFormats, false);
}

int Calc(const std::string& AFile) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AFile));
  book.Errors().SetOnError([](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
    std::cerr << U8(AText) << '\n';
  });
  book.Calculate();
  return PrintCells(book, false, true);
}

// "SHEET!A1" (the sheet name may be quoted): the sheet and the cell.
bool ParseCellRef(TXLSSpreadsheet& ABook, std::u16string_view ARef, TXLSWorksheet*& ASheet, int32_t& ACol,
                  int32_t& ARow) {
  const size_t bang = ARef.rfind(u'!');
  if (bang == std::u16string_view::npos || bang == 0) return false;
  std::u16string name(ARef.substr(0, bang));
  if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'') {
    std::u16string unquoted;
    if (!UnquoteSheetName(name, unquoted)) return false;
    name = unquoted;
  }
  ASheet = ABook.SheetByName(name);
  return ASheet && A1TextToCell(ARef.substr(bang + 1), ACol, ARow);
}

// "SHEET!A1=VALUE": the "=" is the first one after a cell reference.
bool ParseSet(TXLSSpreadsheet& ABook, std::u16string_view AArg, TXLSWorksheet*& ASheet, int32_t& ACol, int32_t& ARow,
              std::u16string& AValue) {
  for (size_t eq = AArg.find(u'='); eq != std::u16string_view::npos; eq = AArg.find(u'=', eq + 1)) {
    if (ParseCellRef(ABook, AArg.substr(0, eq), ASheet, ACol, ARow)) {
      AValue = std::u16string(AArg.substr(eq + 1));
      return true;
    }
  }
  return false;
}

bool IsInteger(const std::string& AText, int32_t& AValue) {
  if (AText.empty()) return false;
  const char* end = AText.data() + AText.size();
  const auto [ptr, ec] = std::from_chars(AText.data(), end, AValue);
  return ec == std::errc() && ptr == end && AText[0] != '+';
}

// A red font for the cell through the formatting command: the cell keeps
// everything else of its format.
void MakeRed(TXLSWorksheet& ASheet, int32_t ACol, int32_t ARow) {
  TXLSCmdFormat cmd(ASheet.Manager());
  cmd.BeginEdit(&ASheet);
  cmd.Font().Color().SetRGB(0xFF0000);
  cmd.Apply(ACol, ARow);
}

// The format a file name's extension names (in any case): false for none
// that a copy is written in.
bool FormatOfName(const std::string& AName, TExcelVersion& AVersion) {
  std::string extension = std::filesystem::path(AName).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".xls")
    AVersion = xvExcel97;
  else if (extension == ".xlsx" || extension == ".xlsm")
    AVersion = xvExcel2007;
  else
    return false;
  return true;
}

int Copy(std::vector<std::string> AArgs) {
  std::string password;
  if (AArgs.size() >= 2 && AArgs[0] == "--password") {
    password = AArgs[1];
    AArgs.erase(AArgs.begin(), AArgs.begin() + 2);
  }
  if (AArgs.size() < 2 || IsOption(AArgs[0]) || IsOption(AArgs[1])) {
    std::cerr << kUsage;
    return 2;
  }
  TExcelVersion format = xvNone;
  if (!FormatOfName(AArgs[1], format)) {
    std::cerr << "wbtool: " << AArgs[1] << ": the copy's extension must name its format: .xls, .xlsx or .xlsm\n";
    return 2;
  }
  TXLSSpreadsheet book;
  book.SetPassword(U16(password));
  book.LoadFromFile(PathToText(AArgs[0]));
  if (format == xvExcel97 && book.Version() != xvExcel97) {
    std::cerr << "wbtool: " << AArgs[0] << " is a package workbook; it is not written as .xls\n";
    return 1;
  }
  for (size_t i = 2; i < AArgs.size(); ++i) {
    const bool set = AArgs[i] == "--set";
    if ((!set && AArgs[i] != "--red") || i + 1 >= AArgs.size()) {
      std::cerr << kUsage;
      return 2;
    }
    const std::u16string arg = U16(AArgs[++i]);
    TXLSWorksheet* sheet = nullptr;
    int32_t col = 0, row = 0;
    if (set) {
      std::u16string value;
      if (!ParseSet(book, arg, sheet, col, row, value)) {
        std::cerr << "wbtool: no such cell in \"" << U8(arg) << "\"\n";
        return 2;
      }
      int32_t number;
      if (IsInteger(U8(value), number))
        sheet->SetAsInteger(col, row, number);
      else
        sheet->SetAsString(col, row, value);
    } else {
      if (!ParseCellRef(book, arg, sheet, col, row)) {
        std::cerr << "wbtool: no such cell \"" << U8(arg) << "\"\n";
        return 2;
      }
      MakeRed(*sheet, col, row);
    }
  }
  // An .xls workbook goes out as the BIFF writer writes it (with the
  // streams of the file it came from); anything else as a package.
  if (format == xvExcel97)
    book.SaveToFile(PathToText(AArgs[1]));
  else
    book.SaveToFile(PathToText(AArgs[1]), xvExcel2007);
  return 0;
}

// ---- objects ----

std::string CellName(int64_t ACol, int64_t ARow) {
  if (ACol < 0 || ARow < 0) return "-";
  std::string letters;
  for (int64_t c = ACol + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(ARow + 1);
}

std::string MD5Hex(const uint8_t* AData, size_t ASize) {
  TMD5 md5;
  TMD5Context ctx;
  md5.Init(ctx);
  md5.Update(ctx, AData, static_cast<int32_t>(ASize));
  // The closing padding: a one bit, zeros up to 56 bytes of a block, the
  // bit length.
  uint8_t pad[72] = {0x80};
  const size_t padLength = (ASize % 64 < 56 ? 56 : 120) - ASize % 64;
  const uint64_t bits = static_cast<uint64_t>(ASize) * 8;
  for (int i = 0; i < 8; ++i) pad[padLength + i] = static_cast<uint8_t>(bits >> (8 * i));
  md5.Update(ctx, pad, static_cast<int32_t>(padLength + 8));
  md5.Store(ctx);
  char hex[33];
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", ctx.Digest[i]);
  return hex;
}

int32_t SeriesCount(const TChartRecord& ARecord) {
  int32_t count = 0;
  for (int32_t i = 0; i < ARecord.Count(); ++i)
    count += (ARecord.GetItems(i).RecId() == kRecSERIES) + SeriesCount(ARecord.GetItems(i));
  return count;
}

// A chart's series: in its record tree, or among its raw records.
int32_t SeriesCount(const TChartRecord* ARecord, const TBaseRecordStorage& ARaw) {
  if (ARecord) return SeriesCount(*ARecord);
  int32_t count = 0;
  for (int32_t i = 0; i < ARaw.Count(); ++i) count += ARaw.Items(i)->RecId == kRecSERIES;
  return count;
}

std::string PictureFields(TBIFF5& ABIFF, const TMSOShape& AShape) {
  const int32_t blip = AShape.OPT().FindValue(kOptPib, 0);
  TMSOPictures& pictures = ABIFF.MSOPictures().Pictures();
  if (blip <= 0 || blip > pictures.Count()) return "none	0	-";
  const TMSOPicture& picture = pictures.Items(blip - 1);
  static const char* const kTypes[] = {"error", "unknown", "emf", "wmf", "pict", "jpeg", "png", "dib"};
  TMemoryStream bytes;
  picture.SaveToStream(bytes);
  const int type = picture.PictType() < 8 ? picture.PictType() : 1;
  return std::string(kTypes[type]) + "\t" + std::to_string(bytes.Size()) + "\t" +
         MD5Hex(bytes.Memory(), static_cast<size_t>(bytes.Size()));
}

std::string ControlFields(const TShapeOutsideMso& AObject) {
  static const char* const kKinds[] = {"unknown",     "label",    "button",      "listbox",    "checkbox",
                                       "dropdown",    "optionbutton", "groupbox", "scrollbar"};
  int32_t col = -1, row = -1;
  if (const auto* list = dynamic_cast<const TShapeControlListBox*>(&AObject); list && list->HasDestCell())
    list->GetDestCell(col, row);
  else if (const auto* check = dynamic_cast<const TShapeControlCheckBase*>(&AObject); check && check->HasDestCell())
    check->GetDestCell(col, row);
  else if (const auto* bar = dynamic_cast<const TShapeControlScrollBar*>(&AObject); bar && bar->HasDestCell())
    bar->GetDestCell(col, row);
  return std::string(kKinds[AObject.ShapeType()]) + "\t" + (col >= 0 ? CellName(col, row) : "");
}

// AShape(shape, its anchor's top-left cell) for each shape of the sheet's
// drawing, in drawing order; a drawing that could not be parsed is named
// on stderr.
template <typename TShapeFn>
void ForEachShape(int32_t AIndex, TSheet& ASheet, TShapeFn AShape) {
  if (!ASheet.DrawingState().Parsed) {
    std::cerr << "wbtool: the drawing of sheet " << AIndex << " could not be parsed\n";
    return;
  }
  TEscherDrawing& drawing = ASheet.EscherDrawing();
  for (int32_t i = 0; i < drawing.ShapeCount(); ++i) {
    const TMSOShape& shape = drawing.Shapes(i);
    const TMSOObjCLIENTANCHOR* anchor = shape.ClientAnchor();
    AShape(shape, anchor ? CellName(anchor->Col1(), anchor->Row1()) : "-");
  }
}

void PrintObjects(TBIFF5& ABIFF, int32_t AIndex, TSheet& ASheet) {
  ForEachShape(AIndex, ASheet, [&](const TMSOShape& shape, std::string cell) {
    const TShapeOutsideMso* object = shape.ShpInterface();
    std::string kind, fields;
    if (const auto* note = dynamic_cast<const TShapeOutsideMsoNote*>(object)) {
      kind = "note";
      cell = CellName(note->CellCol(), note->CellRow());
      fields = Esc(note->Author()) + "\t" + Esc(note->Text());
    } else if (const auto* chart = dynamic_cast<const TShapeOutsideMsoChart*>(object)) {
      kind = "chart";
      fields = std::to_string(SeriesCount(chart->Record(), chart->Records()));
    } else if (object && object->ShapeType() >= mstCtrlLabel && object->ShapeType() <= mstCtrlScrollBar) {
      kind = "control";
      fields = ControlFields(*object);
    } else if (const auto* text = dynamic_cast<const TShapeOutsideMsoBaseText*>(object)) {
      kind = "textbox";
      fields = Esc(text->Text());
    } else if (shape.ShapeType() == 75 || shape.OPT().FindValue(kOptPib, 0) > 0) {
      kind = "picture";
      fields = PictureFields(ABIFF, shape);
    } else {
      kind = "shape";
      fields = std::to_string(shape.ShapeType());
    }
    std::cout << AIndex << '\t' << kind << '\t' << cell << '\t' << fields << '\n';
  });
}


// ---- objects of a package ----
//
// The drawn objects of the sheet drawings as the drawing model holds them.
// Alternate content, which the model keeps as read, stands for its first
// choice that has content, else its fallback: those elements are read into
// a drawing of their own and listed the same way.

namespace dml = xls::drawingml;

struct TPackageObject {
  std::string Kind, Fields;
  std::vector<TPackageObject> Members;
  std::string Cell;  // of the anchor, on the anchor's own objects
  const dml::TCT_GraphicalObjectData* ChartData = nullptr;  // of a chart: its frame's graphic data
};

struct TPackageDrawing {
  const TXLSSavedFileDataList* Kept = nullptr;  // the parts the drawing relates to besides its pictures
  std::u16string Declarations;                  // of the drawing part's document element
};

TPackageObject Object(std::string AKind, std::string AFields) {
  TPackageObject o;
  o.Kind = std::move(AKind);
  o.Fields = std::move(AFields);
  return o;
}

std::string TypeOfPartName(std::u16string_view AName) {
  const size_t dot = AName.rfind(u'.');
  std::string ext = dot == std::u16string_view::npos ? std::string() : U8(std::u16string(AName.substr(dot + 1)));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "jpg") return "jpeg";
  if (ext == "tif") return "tiff";
  return ext;
}

const TXLSSavedFileData* KeptPart(const TPackageDrawing& ADrawing, const std::u16string& AId) {
  for (int32_t i = 0; ADrawing.Kept && !AId.empty() && i < ADrawing.Kept->Count(); ++i)
    if (ADrawing.Kept->Items(i)->Id() == AId) return ADrawing.Kept->Items(i);
  return nullptr;
}

std::string KeptBytes(const TXLSSavedFileData& APart) {
  TStream* data = APart.Data();
  if (!data) return {};
  data->SetPosition(0);
  return data->ReadRest();
}

std::string PictureFields(std::string AType, std::string_view ABytes) {
  return AType + "\t" + std::to_string(ABytes.size()) + "\t" +
         MD5Hex(reinterpret_cast<const uint8_t*>(ABytes.data()), ABytes.size());
}

std::string PackagePicture(const TPackageDrawing& ADrawing, const dml::TCT_Picture& APic) {
  const dml::TCT_BlipFillProperties* fill = APic.BlipFill();
  const dml::TCT_Blip* blip = fill ? fill->Blip() : nullptr;
  if (!blip) return "none\t0\t-";
  if (const TXc12GraphicImage* image = blip->Image())
    return PictureFields(TypeOfPartName(image->FileId().empty() ? u"." + image->TypeExt() : image->FileId()),
                         image->Bytes());
  // A picture of content kept as read is not in the store: the sheet keeps
  // its part under its relationship id.
  if (const TXLSSavedFileData* part = KeptPart(ADrawing, blip->R_Embed())) {
    if (part->External()) return "link\t0\t-";
    if (!part->Data()) return "none\t0\t-";
    return PictureFields(TypeOfPartName(part->Target()), KeptBytes(*part));
  }
  return blip->R_Embed().empty() && !blip->R_Link().empty() ? "link\t0\t-" : "none\t0\t-";
}

std::string Geometry(const dml::TCT_ShapeProperties* AProps) {
  const dml::TEG_Geometry* geometry = AProps ? AProps->Geometry() : nullptr;
  if (!geometry) return "-";
  if (const dml::TCT_PresetGeometry2D* preset = geometry->PrstGeom()) {
    const std::u16string_view text = XpgEnumText(dml::kTST_ShapeType, preset->Prst());
    return text.empty() ? "-" : U8(std::u16string(text));
  }
  return geometry->CustGeom() ? "custom" : "-";
}

// The series of the chart model: every series element (of whichever chart
// kind) below the plot area's chart groups.
int32_t ModelSeries(const TXPGDocXLSXChart& AChart) {
  const chartml::TCT_Chart* chart = AChart.ChartSpace()->Chart();
  const chartml::TCT_PlotArea* plot = chart ? chart->PlotArea() : nullptr;
  if (!plot) return 0;
  int32_t series = 0;
  std::vector<TXPGBase*> stack;
  const std::function<void(TXPGBase&)> push = [&](TXPGBase& AChild) { stack.push_back(&AChild); };
  const std::function<void(TXPGAnyElement&)> noRaw;
  plot->ForEachChild(push, noRaw);
  while (!stack.empty()) {
    TXPGBase* at = stack.back();
    stack.pop_back();
    const std::string_view name = at->Desc().Name;
    if (name.starts_with("TCT_") && name.ends_with("Ser")) {
      ++series;
      continue;
    }
    // Axes hold no series.
    if (!name.ends_with("Ax")) at->ForEachChild(push, noRaw);
  }
  return series;
}

// Every series of the chart: of the chart model the graphic data holds, or
// (a chart kept as read) every c:ser below the plot area of the kept chart
// part; 0 without either.
int32_t ChartSeries(const TPackageDrawing& ADrawing, const dml::TCT_GraphicalObjectData& AData) {
  if (const TXPGDocXLSXChart* chart = chartml::GraphicChart(AData)) return ModelSeries(*chart);
  const TXLSSavedFileData* part = KeptPart(ADrawing, AData.Chart()->R_Id());
  if (!part || !part->Data()) return 0;
  const std::string bytes = KeptBytes(*part);
  TXpgSimpleDOM dom;
  try {
    TPointerMemoryStream stream(bytes);
    dom.LoadFromStream(stream);
  } catch (const std::exception&) {
    return 0;
  }
  int32_t series = 0;
  std::vector<std::pair<const TXpgDOMNode*, bool>> stack{{dom.Root(), false}};
  while (!stack.empty()) {
    const auto [node, inPlot] = stack.back();
    stack.pop_back();
    if (inPlot && XpgLocalName(node->QName()) == u"ser") ++series;
    const bool plot = inPlot || XpgLocalName(node->QName()) == u"plotArea";
    for (int32_t i = 0; i < node->Count(); ++i) stack.emplace_back(node->Items(i), plot);
  }
  return series;
}

std::vector<TPackageObject> KeptObjects(const TPackageDrawing& ADrawing, const TXPGAnyElement& AKept, bool AAnchors);

// The objects of AHolder's choice list AItems (anchors of a drawing or
// members of a group) in document order, with its kept alternate content
// among them where it stood; AAnchor(item) gives the objects of an item.
template <typename TItemObjects>
std::vector<TPackageObject> ListInOrder(const TPackageDrawing& ADrawing, const TXPGBase& AHolder,
                                        const TXPGChoiceList* AItems, bool AAnchors, TItemObjects AItemObjects) {
  std::vector<TPackageObject> out;
  const auto add = [&out](std::vector<TPackageObject> AMore) {
    for (TPackageObject& o : AMore) out.push_back(std::move(o));
  };
  int32_t choicesField = -1;
  const auto& fields = AHolder.Desc().Children;
  for (size_t f = 0; f < fields.size(); ++f)
    if (fields[f].Node == xnkChoices) choicesField = static_cast<int32_t>(f);
  const int32_t count = AItems ? AItems->Count() : 0;
  const auto kept = [&](const std::function<bool(int32_t, int32_t)>& AWhere) {
    for (int32_t k = 0; k < AHolder.KeptElementCount(); ++k) {
      int32_t field = 0, at = 0;
      AHolder.KeptElementPlace(k, field, at);
      if (AWhere(field, at)) add(KeptObjects(ADrawing, *AHolder.KeptElement(k), AAnchors));
    }
  };
  kept([&](int32_t AField, int32_t) { return AField < choicesField; });
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) kept([&](int32_t AField, int32_t AAt) { return AField == choicesField && AAt == i; });
    add(AItemObjects(AItems->Kind(i), *AItems->GetItems(i)));
  }
  kept([&](int32_t AField, int32_t AAt) {
    return AField > choicesField || (AField == choicesField && (AAt == 0 || AAt >= count));
  });
  return out;
}

std::vector<TPackageObject> ObjectOf(const TPackageDrawing& ADrawing, int32_t AKind, const TXPGBase& AObject) {
  switch (AKind) {
    case dml::TCT_GroupShape::kMembers_Sp: {
      const auto& shape = static_cast<const dml::TCT_Shape&>(AObject);
      const dml::TCT_ShapeNonVisual* nv = shape.NvSpPr();
      if (nv && nv->CNvSpPr() && nv->CNvSpPr()->TxBox()) return {Object("textbox", Esc(shape.TxBody() ? dml::PlainText(*shape.TxBody()) : std::u16string()))};
      return {Object("shape", Geometry(shape.SpPr()))};
    }
    case dml::TCT_GroupShape::kMembers_GrpSp: {
      const auto& group = static_cast<const dml::TCT_GroupShape&>(AObject);
      TPackageObject line = Object("group", "");
      line.Members = ListInOrder(ADrawing, group, group.Members(), false,
                                 [&](int32_t AMemberKind, const TXPGBase& AMember) {
                                   return ObjectOf(ADrawing, AMemberKind, AMember);
                                 });
      line.Fields = std::to_string(line.Members.size());
      return {std::move(line)};
    }
    case dml::TCT_GroupShape::kMembers_GraphicFrame: {
      const auto& frame = static_cast<const dml::TCT_GraphicalObjectFrame&>(AObject);
      const dml::TCT_GraphicalObject* graphic = frame.A_Graphic();
      const dml::TCT_GraphicalObjectData* data = graphic ? graphic->A_GraphicData() : nullptr;
      if (data && data->Chart()) {
        TPackageObject chart = Object("chart", std::to_string(ChartSeries(ADrawing, *data)));
        chart.ChartData = data;
        return {std::move(chart)};
      }
      std::u16string uri = data ? data->Uri() : std::u16string();
      while (!uri.empty() && uri.back() == u'/') uri.pop_back();
      const size_t slash = uri.rfind(u'/');
      return {Object("frame", U8(slash == std::u16string::npos ? uri : uri.substr(slash + 1)))};
    }
    case dml::TCT_GroupShape::kMembers_CxnSp:
      return {Object("connector", Geometry(static_cast<const dml::TCT_Connector&>(AObject).SpPr()))};
    case dml::TCT_GroupShape::kMembers_Pic:
      return {Object("picture", PackagePicture(ADrawing, static_cast<const dml::TCT_Picture&>(AObject)))};
    case dml::TCT_GroupShape::kMembers_ContentPart: return {Object("other", "contentPart")};
    default: return {};
  }
}

// The objects of an anchor: its object and what kept content it holds.
std::vector<TPackageObject> AnchorObjects(const TPackageDrawing& ADrawing, const TXPGBase& AAnchor,
                                          const dml::TEG_ObjectChoices& AChoices) {
  std::vector<TPackageObject> out;
  const std::pair<int32_t, const TXPGBase*> kinds[] = {
      {dml::TCT_GroupShape::kMembers_Sp, AChoices.Sp()},
      {dml::TCT_GroupShape::kMembers_GrpSp, AChoices.GrpSp()},
      {dml::TCT_GroupShape::kMembers_GraphicFrame, AChoices.GraphicFrame()},
      {dml::TCT_GroupShape::kMembers_CxnSp, AChoices.CxnSp()},
      {dml::TCT_GroupShape::kMembers_Pic, AChoices.Pic()},
      {dml::TCT_GroupShape::kMembers_ContentPart, AChoices.ContentPart()}};
  for (const auto& [kind, object] : kinds)
    if (object)
      for (TPackageObject& o : ObjectOf(ADrawing, kind, *object)) out.push_back(std::move(o));
  for (int32_t k = 0; k < AAnchor.KeptElementCount(); ++k)
    for (TPackageObject& o : KeptObjects(ADrawing, *AAnchor.KeptElement(k), false)) out.push_back(std::move(o));
  return out;
}

std::string MarkerCell(const dml::TCT_Marker* AFrom) {
  if (!AFrom || !AFrom->HasCol() || !AFrom->HasRow()) return "-";
  return CellName(AFrom->Col(), AFrom->Row());
}

// The objects of the drawing's anchors, in document order, each with its
// anchor's cell.
std::vector<TPackageObject> DrawingObjects(const TPackageDrawing& ADrawing, const dml::TCT_Drawing& AWsDr);

// A group's members follow it at once and carry its cell.
void PrintObjectLines(int32_t ASheet, const std::string& ACell, const std::vector<TPackageObject>& AObjects) {
  for (const TPackageObject& o : AObjects) {
    std::cout << ASheet << '\t' << o.Kind << '\t' << ACell << '\t' << o.Fields << '\n';
    PrintObjectLines(ASheet, ACell, o.Members);
  }
}

// Kept alternate content: the elements of its chosen branch, read into a
// drawing of their own (as anchors, or as the members of a group).
std::vector<TPackageObject> KeptObjects(const TPackageDrawing& ADrawing, const TXPGAnyElement& AKept, bool AAnchors) {
  if (AKept.LocalName() != u"AlternateContent") return {};
  const TXPGAnyElement* branch = nullptr;
  for (int32_t i = 0; i < AKept.Count() && !branch; ++i)
    if (AKept.Items(i)->LocalName() == u"Choice" && AKept.Items(i)->Count() > 0) branch = AKept.Items(i);
  if (!branch) branch = AKept.ChildByLocalName(u"Fallback");
  if (!branch) return {};
  // The declarations the branch's elements may use: those of the part's
  // document element and those made on the way down.
  std::u16string declarations = ADrawing.Declarations;
  for (const TXPGAnyElement* e : {&AKept, branch})
    for (int32_t a = 0; a < e->AttributeCount(); ++a)
      if (e->AttributeName(a).starts_with(u"xmlns:"))
        declarations += u" " + e->AttributeName(a) + u"=\"" + e->AttributeValue(a) + u"\"";
  TMemoryStream xml;
  TXpgWriteXML writer;
  writer.SaveToStream(xml);
  writer.SetAttributes(declarations);
  writer.BeginTag(u"xdr:wsDr");
  if (!AAnchors) {
    // The members of a group, or an anchor's object: inside a group.
    writer.BeginTag(u"xdr:twoCellAnchor");
    writer.BeginTag(u"xdr:grpSp");
  }
  for (int32_t i = 0; i < branch->Count(); ++i) branch->Items(i)->Write(writer);
  if (!AAnchors) {
    writer.EndTag();
    writer.EndTag();
  }
  writer.EndTag();  // the outermost: what the writer holds goes to the stream
  dml::TXPGDocXLSXDrawing doc(nullptr);
  try {
    xml.SetPosition(0);
    doc.LoadFromStream(xml);
  } catch (const std::exception&) {
    return {};
  }
  std::vector<TPackageObject> objects = DrawingObjects(ADrawing, *doc.WsDr());
  if (AAnchors) return objects;
  // The one anchor's group: its members.
  return objects.empty() ? std::vector<TPackageObject>() : std::move(objects.front().Members);
}

std::vector<TPackageObject> DrawingObjects(const TPackageDrawing& ADrawing, const dml::TCT_Drawing& AWsDr) {
  const auto itemObjects = [&](int32_t AKind, const TXPGBase& AItem) {
    std::string cell;
    std::vector<TPackageObject> out;
    switch (AKind) {
      case dml::TCT_Drawing::kAnchors_TwoCellAnchor: {
        const auto& a = static_cast<const dml::TCT_TwoCellAnchor&>(AItem);
        cell = MarkerCell(a.From());
        out = AnchorObjects(ADrawing, a, *a.Objects());
        break;
      }
      case dml::TCT_Drawing::kAnchors_OneCellAnchor: {
        const auto& a = static_cast<const dml::TCT_OneCellAnchor&>(AItem);
        cell = MarkerCell(a.From());
        out = AnchorObjects(ADrawing, a, *a.Objects());
        break;
      }
      case dml::TCT_Drawing::kAnchors_AbsoluteAnchor: {
        const auto& a = static_cast<const dml::TCT_AbsoluteAnchor&>(AItem);
        cell = "-";
        out = AnchorObjects(ADrawing, a, *a.Objects());
        break;
      }
      default: break;
    }
    for (TPackageObject& o : out) o.Cell = cell;
    return out;
  };
  return ListInOrder(ADrawing, AWsDr, AWsDr.Anchors(), true, itemObjects);
}

// AEach(sheet position, drawing, its objects) for each sheet drawing, in
// the workbook's order of sheets.
template <typename TEach>
void ForEachPackageDrawing(TXLSSpreadsheet& ABook, TEach AEach) {
  TXc12Manager& manager = *ABook.Manager();
  TXc12DataWorksheets& sheets = manager.Worksheets();
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TXc12DataWorksheet& sheet = *sheets.Items(i);
    auto* doc = dynamic_cast<dml::TXPGDocXLSXDrawing*>(&sheet.Drawing());
    if (!doc) continue;
    TPackageDrawing drawing;
    if (TXLSSavedFileDataSheet* saved = manager.FileData().SavedSheet(sheet.RId())) drawing.Kept = &saved->DrawingData();
    const TStringXpgList& declarations = *doc->Root()->RootAttributes();
    for (int32_t a = 0; a < declarations.Count(); ++a) drawing.Declarations += u" " + declarations.Items(a);
    AEach(i, drawing, DrawingObjects(drawing, *doc->WsDr()));
  }
}

int PackageObjects(TXLSSpreadsheet& ABook) {
  ForEachPackageDrawing(ABook, [](int32_t ASheet, const TPackageDrawing&, const std::vector<TPackageObject>& AObjects) {
    for (const TPackageObject& object : AObjects) PrintObjectLines(ASheet, object.Cell, {object});
  });
  return 0;
}

// The chart model a chart frame holds, or (a chart kept as read) the kept
// part's bytes read into ADoc. nullptr without the part, or when it is no
// chart part.
const chartml::TCT_ChartSpace* ChartSpaceOf(const TPackageDrawing& ADrawing, const dml::TCT_GraphicalObjectData& AData,
                                            TXPGDocXLSXChart& ADoc) {
  if (const TXPGDocXLSXChart* chart = chartml::GraphicChart(AData)) return chart->ChartSpace();
  const TXLSSavedFileData* part = KeptPart(ADrawing, AData.Chart()->R_Id());
  if (!part || !part->Data()) return nullptr;
  const std::string bytes = KeptBytes(*part);
  try {
    TPointerMemoryStream stream(bytes);
    ADoc.LoadFromStream(stream);
  } catch (const std::exception&) {
    return nullptr;
  }
  return ADoc.ChartSpace();
}

// The charts among the objects and their members (which carry the cell of
// their group).
void PrintPackageCharts(int32_t ASheet, const std::string& ACell, const TPackageDrawing& ADrawing,
                        const std::vector<TPackageObject>& AObjects) {
  for (const TPackageObject& o : AObjects) {
    if (o.Kind == "chart") {
      TXPGDocXLSXChart doc;
      const chartml::TCT_ChartSpace* space = ChartSpaceOf(ADrawing, *o.ChartData, doc);
      std::cout << ChartLines(ASheet, ACell, space ? ChartFactsOf(*space) : TChartFacts());
    }
    PrintPackageCharts(ASheet, ACell, ADrawing, o.Members);
  }
}

// The sheets of a BIFF workbook in order, chart sheets among them, each
// with its position: AChartSheet(position, chart sheet), ASheet(position,
// sheet).
template <typename TChartSheetFn, typename TSheetFn>
void ForEachBiffSheet(TBIFF5& ABIFF, TChartSheetFn AChartSheet, TSheetFn ASheet) {
  TSheets& sheets = ABIFF.Sheets();
  const TSheetCharts& charts = ABIFF.SheetCharts();
  int32_t index = 0;
  int32_t chart = 0;
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    TSheet& sheet = sheets.GetSheet(i);
    for (; chart < charts.Count() && charts.Items(chart).SheetIndex() <= sheet.SheetIndex(); ++chart)
      AChartSheet(index++, charts.Items(chart));
    ASheet(index++, sheet);
  }
  for (; chart < charts.Count(); ++chart) AChartSheet(index++, charts.Items(chart));
}

int Objects(const std::string& AFile) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AFile));
  TBIFF5* biff = book.BIFF();
  if (!biff) return PackageObjects(book);
  ForEachBiffSheet(
      *biff,
      [](int32_t AIndex, const TSheetChart& AChart) {
        std::cout << AIndex << "\tchart\t-\t" << SeriesCount(AChart.Record(), AChart.RawRecords()) << '\n';
      },
      [&](int32_t AIndex, TSheet& ASheet) { PrintObjects(*biff, AIndex, ASheet); });
  return 0;
}

// ---- charts ----

// A BIFF chart's references as formula text. The formulas of the versions
// before BIFF8 are encoded otherwise: their references are left empty.
test::TReferenceText ReferenceText(TBIFF5& ABIFF) {
  if (ABIFF.OrigVersion() < xvExcel97) return [](std::span<const uint8_t>) { return std::u16string(); };
  return [&ABIFF](std::span<const uint8_t> ATokens) {
    std::u16string text;
    try {
      ABIFF.FormulaHandler().DecodeFormula(ATokens, text);
    } catch (const std::exception& e) {
      std::cerr << "wbtool: a chart reference could not be read: " << e.what() << '\n';
      return std::u16string();
    }
    return text;
  };
}

test::TChartFacts BiffFacts(const TChartRecord* ARecord, const TBaseRecordStorage& ARaw,
                            const test::TReferenceText& AReference) {
  return ARecord ? test::BiffChartFacts(*ARecord, AReference) : test::BiffChartFacts(ARaw, AReference);
}

int Charts(const std::string& AFile) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AFile));
  TBIFF5* biff = book.BIFF();
  if (!biff) {
    ForEachPackageDrawing(book, [](int32_t ASheet, const TPackageDrawing& ADrawing,
                                   const std::vector<TPackageObject>& AObjects) {
      for (const TPackageObject& object : AObjects) PrintPackageCharts(ASheet, object.Cell, ADrawing, {object});
    });
    return 0;
  }
  const test::TReferenceText reference = ReferenceText(*biff);
  ForEachBiffSheet(
      *biff,
      [&](int32_t AIndex, const TSheetChart& AChart) {
        std::cout << ChartLines(AIndex, "-", BiffFacts(AChart.Record(), AChart.RawRecords(), reference));
      },
      [&](int32_t AIndex, TSheet& ASheet) {
        ForEachShape(AIndex, ASheet, [&](const TMSOShape& AShape, const std::string& ACell) {
          if (const auto* chart = dynamic_cast<const TShapeOutsideMsoChart*>(AShape.ShpInterface()))
            std::cout << ChartLines(AIndex, ACell, BiffFacts(chart->Record(), chart->Records(), reference));
        });
      });
  return 0;
}

// ---- pivot tables ----

std::u16string PivotSource(const pivot::TCT_PivotCacheDefinition* ACache) {
  const pivot::TCT_CacheSource* source = ACache ? ACache->CacheSource() : nullptr;
  if (!source) return u"-";
  if (source->Type_() != pivot::ststWorksheet) return std::u16string(pivot::kTST_SourceType.Texts[source->Type_()]);
  const pivot::TCT_WorksheetSource* ws = source->WorksheetSource();
  if (!ws) return u"-";
  if (ws->HasR_Id()) return u"external";
  if (ws->HasName()) return ws->Name();
  if (ws->HasSheet()) return ws->Sheet() + u"!" + ws->Ref();
  return ws->Ref();
}

// The name of the cache field AIndex; the data pseudo-field (-2) is a
// sigma, a field the cache lacks (or a table without a cache) "?".
std::u16string PivotFieldName(const pivot::TCT_PivotCacheDefinition* ACache, int64_t AIndex) {
  if (AIndex == -2) return u"\u03a3";
  const pivot::TCT_CacheFields* fields = ACache ? ACache->CacheFields() : nullptr;
  const auto* list = fields ? fields->CacheFieldXpgList() : nullptr;
  if (!list || AIndex < 0 || AIndex >= list->Count()) return u"?";
  return list->Items(static_cast<int32_t>(AIndex))->Name();
}

// The names of the cache fields of the fields of AList, joined by commas;
// AIndex gives a field's cache field.
template <class TList, class TIndex>
std::u16string PivotFieldNames(const pivot::TCT_PivotCacheDefinition* ACache, const TList* AList, TIndex AIndex) {
  std::u16string out;
  for (int32_t i = 0; AList && i < AList->Count(); ++i)
    out += (i ? u"," : u"") + PivotFieldName(ACache, AIndex(*AList->Items(i)));
  return out;
}

std::u16string PivotDataFields(const pivot::TCT_PivotCacheDefinition* ACache, const pivot::TCT_DataFieldXpgList* AList) {
  std::u16string out;
  for (int32_t i = 0; AList && i < AList->Count(); ++i) {
    const pivot::TCT_DataField& field = *AList->Items(i);
    out += (i ? u"," : u"") + (field.HasName() ? field.Name() : PivotFieldName(ACache, field.Fld())) + u":" +
           (field.HasSubtotal() ? std::u16string(pivot::kTST_DataConsolidateFunction.Texts[field.Subtotal()])
                                : u"sum");
  }
  return out;
}

int Pivots(const std::string& AFile) {
  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AFile));
  if (book.BIFF()) return 0;
  TXc12DataWorksheets& sheets = book.Manager()->Worksheets();
  const auto x = [](const pivot::TCT_Field& AField) { return static_cast<int64_t>(AField.X()); };
  const auto fld = [](const pivot::TCT_PageField& AField) { return static_cast<int64_t>(AField.Fld()); };
  for (int32_t s = 0; s < sheets.Count(); ++s) {
    const auto* tables = dynamic_cast<TCT_pivotTableDefinitions*>(&sheets.Items(s)->PivotTables());
    for (int32_t t = 0; tables && t < tables->Count(); ++t) {
      const TCT_pivotTableDefinition& table = *tables->Items(t);
      const pivot::TCT_pivotTableDefinition& def = *table.Definition();
      const pivot::TCT_PivotCacheDefinition* cache = table.Cache() ? table.Cache()->Definition() : nullptr;
      const pivot::TCT_PivotCacheRecords* records = table.Cache() ? table.Cache()->Records() : nullptr;
      std::cout << s << '\t' << Esc(def.Location() ? def.Location()->Ref() : u"") << '\t' << Esc(PivotSource(cache))
                << '\t' << Esc(PivotFieldNames(cache, def.RowFields() ? def.RowFields()->FieldXpgList() : nullptr, x))
                << '\t' << Esc(PivotFieldNames(cache, def.ColFields() ? def.ColFields()->FieldXpgList() : nullptr, x))
                << '\t'
                << Esc(PivotFieldNames(cache, def.PageFields() ? def.PageFields()->PageFieldXpgList() : nullptr, fld))
                << '\t'
                << Esc(PivotDataFields(cache, def.DataFields() ? def.DataFields()->DataFieldXpgList() : nullptr))
                << '\t'
                << (!records ? std::string("-")
                             : std::to_string(records->HasCount_() ? records->Count_()
                                                                   : static_cast<uint32_t>(records->RecordCount())))
                << '\n';
    }
  }
  return 0;
}

const char* KindName(TVBAModuleKind AKind) {
  switch (AKind) {
    case vmkStandard: return "standard";
    case vmkClass: return "class";
    case vmkDocument: return "document";
    case vmkForm: return "form";
  }
  return "?";
}

int Vba(const std::string& AFile, const std::string* AModule) {
  TXLSSpreadsheet book;
  book.SetReadVBA(true);
  book.Errors().SetOnError([](TXLSErrorManager*, TXLSErrorLevel, const std::u16string& AText) {
    std::cerr << U8(AText) << '\n';
  });
  book.LoadFromFile(PathToText(AFile));
  const TXLSVBA* vba = book.VBA();
  if (AModule) {
    const TVBAModuleSource* module = vba ? vba->ModuleByName(U16(*AModule)) : nullptr;
    if (!module) {
      std::cerr << "wbtool: the workbook has no macro module " << *AModule << '\n';
      return 1;
    }
    for (const std::u16string& line : module->Source()) std::cout << U8(line) << '\n';
    return 0;
  }
  for (int32_t i = 0; vba && i < vba->Count(); ++i) {
    const TVBAModuleSource& module = vba->Modules(i);
    std::cout << U8(module.Name()) << '\t' << KindName(module.Kind()) << '\t' << module.Source().size() << '\n';
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool command =
      !args.empty() && std::find(std::begin(kCommands), std::end(kCommands), args[0]) != std::end(kCommands);
  if ((args.size() == 1 && args[0] == "--help") || (args.size() == 2 && command && args[1] == "--help")) {
    std::cout << kUsage;
    return 0;
  }
  try {
    if (!args.empty() && args[0] == "cells") {
      bool formats = false;
      std::string password;
      std::vector<std::string> files;
      for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--formats") {
          formats = true;
        } else if (args[i] == "--password" && i + 1 < args.size()) {
          password = args[++i];
        } else {
          files.push_back(args[i]);
        }
      }
      if (files.size() != 1 || IsOption(files[0])) {
        std::cerr << kUsage;
        return 2;
      }
      return Cells(files[0], formats, password);
    }
    if (!args.empty() && args[0] == "copy") return Copy(std::vector<std::string>(args.begin() + 1, args.end()));
    if (args.size() == 2 && !IsOption(args[1])) {
      if (args[0] == "calc") return Calc(args[1]);
      if (args[0] == "objects") return Objects(args[1]);
      if (args[0] == "charts") return Charts(args[1]);
      if (args[0] == "pivots") return Pivots(args[1]);
      if (args[0] == "vba") return Vba(args[1], nullptr);
    }
    if (args.size() == 4 && args[0] == "vba" && args[1] == "--source" && !IsOption(args[3]))
      return Vba(args[3], &args[2]);
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "wbtool: " << e.what() << '\n';
    return 1;
  }
  std::cerr << kUsage;
  return 2;
}
