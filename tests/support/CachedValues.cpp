#include "support/CachedValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/CaseMap.h"
#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSExcelFuncNames.h"
#include "workbook/formula/XLSFormulaContext.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSFunctionDispatch.h"
#include "workbook/model/XLSCellMMU.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/XLSFuncIds.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DefinedNames.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls::test {

namespace {

// Larger array areas are not compared cell by cell (no workbook of the
// corpus comes near; a hostile one must not make the check run away).
constexpr int64_t kMaxArrayCells = 1 << 20;

// One formula cell as the file stored it.
struct TStoredFormula {
  int32_t Col = 0;
  int32_t Row = 0;
  TXLSCellFormulaType Type = xcftNormal;
  bool HasResult = false;
  bool HasArea = false;
  TXLSFormulaArea Area;
  std::vector<TXLSPtgs> Ptgs;
};

// A cell's value before evaluation, to compare with and to put back.
struct TSavedCell {
  int32_t Col = 0;
  int32_t Row = 0;
  bool Exists = false;
  bool HasResult = true;
  TXLSFormulaValue Value;
};

TXLSFormulaValue CellValue(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
  TXLSFormulaValue value;
  ReadCellValue(&ACells, ACol, ARow, value);
  return value;
}

TSavedCell SaveCell(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
  TSavedCell saved;
  saved.Col = ACol;
  saved.Row = ARow;
  const TXLSCellItem item = ACells.FindCell(ACol, ARow);
  saved.Exists = item.Data != nullptr;
  if (saved.Exists && ACells.IsFormula(item)) {
    ACells.RetriveFormula(item);
    saved.HasResult = ACells.FormulaHelper().HasResult();
  }
  saved.Value = CellValue(ACells, ACol, ARow);
  return saved;
}

// Puts a saved value back: a formula cell gets it as its cached result,
// any other cell is stored again with its format.
void RestoreCell(TXLSCellMMU& ACells, const TSavedCell& ASaved) {
  const TXLSFormulaValue& v = ASaved.Value;
  const int32_t col = ASaved.Col, row = ASaved.Row;
  if (!ASaved.Exists) {
    ACells.DeleteCell(col, row);
    return;
  }
  if (ACells.IsFormula(col, row)) {
    switch (v.ValType) {
      case xfvtBoolean: ACells.AddFormulaVal(col, row, v.vBool); break;
      case xfvtError: ACells.AddFormulaVal(col, row, v.vErr); break;
      case xfvtString: ACells.AddFormulaVal(col, row, v.vStr); break;
      case xfvtFloat: ACells.AddFormulaVal(col, row, v.vFloat); break;
      default: break;
    }
    return;
  }
  switch (v.ValType) {
    case xfvtBoolean: ACells.UpdateBooleanOF(col, row, v.vBool, 0); break;
    case xfvtError: ACells.UpdateErrorOF(col, row, v.vErr, 0); break;
    case xfvtString: ACells.UpdateStringOF(col, row, v.vStr, 0); break;
    case xfvtFloat: ACells.UpdateFloatOF(col, row, v.vFloat, 0); break;
    default: ACells.UpdateBlankOF(col, row, 0); break;
  }
}

// A result as a cell would keep it: a reference stands for its content,
// nothing for 0.
TXLSFormulaValue AsCellResult(const TXLSFormulaValue& AValue) {
  TXLSFormulaValue value = AValue;
  value.RefType = xfrtNone;
  value.Cells = nullptr;
  value.Empty = false;
  if (value.ValType != xfvtFloat && value.ValType != xfvtBoolean && value.ValType != xfvtError &&
      value.ValType != xfvtString)
    value = TXLSFormulaValue::Float(0);
  return value;
}

std::vector<TStoredFormula> FormulasOf(TXLSCellMMU& ACells) {
  std::vector<std::pair<int32_t, int32_t>> positions;
  ACells.BeginIterate(0);
  while (ACells.IterateNext())
    if (ACells.IsFormula(ACells.IterCell())) positions.emplace_back(ACells.IterCellCol(), ACells.IterCellRow());
  std::vector<TStoredFormula> formulas;
  for (const auto& [col, row] : positions) {
    ACells.RetriveFormula(ACells.FindCell(col, row));
    const TXLSFormulaHelper& h = ACells.FormulaHelper();
    TStoredFormula f;
    f.Col = col;
    f.Row = row;
    f.Type = h.FormulaType();
    f.HasResult = h.HasResult();
    f.HasArea = h.HasApply();
    f.Area = h.TargetRef();
    if (h.IsCompiled()) f.Ptgs.assign(h.Ptgs(), h.Ptgs() + h.PtgsSize());
    if (f.Type == xcftDataTable) {
      // A data table's code is its input cells, which the store keeps
      // beside the formula's text.
      const TXLSPtgs* ptgs = nullptr;
      const int32_t size = ACells.GetFormulaPtgs(ACells.FindCell(col, row), ptgs);
      if (ptgs && size > 0) f.Ptgs.assign(ptgs, ptgs + size);
    }
    formulas.push_back(std::move(f));
  }
  return formulas;
}

std::string FormulaText(TXLSFormulaHandler& AHandler, TXLSCellMMU& ACells, int32_t ASheet,
                        const std::vector<TXLSPtgs>& APtgs) {
  try {
    return U8(AHandler.DecodeFormula(&ACells, ASheet, APtgs.data(), static_cast<int32_t>(APtgs.size()), false));
  } catch (const std::exception& e) {
    return std::string("(no text: ") + e.what() + ")";
  }
}

// A text in double quotes, its control characters and non-characters as
// \uXXXX: a message that compares two texts shows where they differ.
std::string Quoted(const std::u16string& AText) {
  std::u16string shown;
  for (const char16_t c : AText) {
    if (c >= 0x20 && c != 0x7F && c != 0xFFFE && c != 0xFFFF) {
      shown.push_back(c);
      continue;
    }
    static const char16_t kHex[] = u"0123456789ABCDEF";
    shown += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) shown.push_back(kHex[(c >> shift) & 0xF]);
  }
  return "\"" + U8(shown) + "\"";
}

// A formula's text as two files of one workbook can be compared: without
// the prefixes of later functions, with TRUE and FALSE as constants (an
// .xls file holds them as calls) and without the blanks and line breaks
// outside quotes (the files keep different ones). Nothing when the text
// cannot be made (the cells have no decoder, the code is malformed).
std::optional<std::u16string> ComparableFormulaText(TXLSCellMMU& ACells, int32_t ACol, int32_t ARow) {
  std::u16string text;
  try {
    text = ACells.DecodeFormulaText(ACells.FindCell(ACol, ARow));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::u16string plain;
  char16_t quote = 0;  // the quote the text is inside of, if any
  for (const char16_t c : text) {
    if (quote ? c == quote : c == u'"' || c == u'\'')
      quote = quote ? 0 : c;  // a doubled quote leaves and enters again
    else if (!quote && (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'))
      continue;
    plain.push_back(c);
  }
  for (const std::u16string_view drop : {u"_xlfn.", u"TRUE()", u"FALSE()"}) {
    const std::u16string keep = drop.back() == u')' ? std::u16string(drop.substr(0, drop.size() - 2)) : u"";
    for (size_t at = plain.find(drop); at != std::u16string::npos; at = plain.find(drop, at + keep.size()))
      plain.replace(at, drop.size(), keep);
  }
  return plain;
}

// A formula cell's place: its sheet's position, its column and row.
using TFormulaPlace = std::tuple<int32_t, int32_t, int32_t>;

// Puts the cached value of every formula cell of the reference into the
// formula cell at the same place of the workbook, and answers the places
// of the formulas the reference holds the same (the cells of an array
// formula's area other than its first are compared with their formula).
std::set<TFormulaPlace> TakeReferenceValues(TXc12Manager& AManager, TXc12Manager& AReference) {
  std::set<TFormulaPlace> same;
  const int32_t sheets = std::min(AManager.Worksheets().Count(), AReference.Worksheets().Count());
  for (int32_t sheet = 0; sheet < sheets; ++sheet) {
    TXLSCellMMU& cells = AManager.Worksheets().Items(sheet)->Cells();
    TXLSCellMMU& reference = AReference.Worksheets().Items(sheet)->Cells();
    for (const TStoredFormula& f : FormulasOf(cells)) {
      const TXLSCellItem item = reference.FindCell(f.Col, f.Row);
      if (!item.Data || !reference.IsFormula(item)) continue;
      reference.RetriveFormula(item);
      if (!reference.FormulaHelper().HasResult()) continue;
      TSavedCell value;
      value.Col = f.Col;
      value.Row = f.Row;
      value.Exists = true;
      value.Value = CellValue(reference, f.Col, f.Row);
      RestoreCell(cells, value);
      if (f.Type == xcftArrayChild || f.Type == xcftArrayChild97) continue;
      const std::optional<std::u16string> text = ComparableFormulaText(cells, f.Col, f.Row);
      if (text && text == ComparableFormulaText(reference, f.Col, f.Row)) same.emplace(sheet, f.Col, f.Row);
    }
  }
  return same;
}

bool CallsOneOf(const std::vector<TXLSPtgs>& APtgs, const std::vector<int32_t>& AIds, const TCallNames& ANames) {
  bool found = false;
  ForEachFunctionCall(
      APtgs.data(), static_cast<int32_t>(APtgs.size()),
      [&](int32_t AId, std::u16string_view) {
        found = std::find(AIds.begin(), AIds.end(), AId) != AIds.end();
        return !found;
      },
      &ANames);
  return found;
}

}  // namespace

std::filesystem::path FormulaCasesDir() { return SharedDir() / "formula-cases"; }

bool HaveFormulaCases() { return HaveShared("formula-cases/CATALOGUE.tsv"); }

std::string TCachedValueDifference::Text() const {
  return Sheet + "!" + Cell + ": " + Formula + " expected " + Expected + ", got " + Got;
}

std::string TCachedValueReport::Text() const {
  std::ostringstream out;
  out << Formulas << " formula cells: " << Compared << " compared, " << Equal << " equal";
  if (BooleanAsNumber) out << " (" << BooleanAsNumber << " as Boolean and number)";
  out << ", " << Differences.size() << " different; not comparable: " << NotComparable
      << " calling functions without implementation";
  for (const auto& [name, count] : MissingFunctions) out << " " << name << "x" << count;
  out << ", " << NotSelected << " not selected, " << NotCompiled << " not compiled, " << NoCachedValue
      << " without cached value";
  if (NotInReference) out << ", " << NotInReference << " held differently by the reference";
  out << "\n";
  for (const TCachedValueDifference& d : Differences) out << "  " << d.Text() << "\n";
  return out.str();
}

std::string CachedValueText(const TXLSFormulaValue& AValue) {
  switch (AValue.ValType) {
    case xfvtFloat: {
      char buf[64];
      const auto r = std::to_chars(buf, buf + sizeof buf, AValue.vFloat);
      return std::string(buf, r.ptr);
    }
    case xfvtString: return Quoted(AValue.vStr);
    case xfvtBoolean: return AValue.vBool ? "TRUE" : "FALSE";
    case xfvtError:
      return AValue.vErr < CellErrorNames.size() ? U8(CellErrorNames[AValue.vErr]) : "(bad error value)";
    default: return "(empty)";
  }
}

bool SameCachedValue(const TXLSFormulaValue& AExpected, const TXLSFormulaValue& AGot,
                     const TCachedValueOptions& AOptions, bool& ABooleanAsNumber) {
  ABooleanAsNumber = false;
  const auto sameNumber = [&AOptions](double A, double B) {
    if (A == B) return true;
    const double diff = std::fabs(A - B);
    return diff <= AOptions.AbsTolerance || diff <= AOptions.RelTolerance * std::max(std::fabs(A), std::fabs(B));
  };
  if (AExpected.ValType != AGot.ValType) {
    if (!AOptions.BooleanAsNumber) return false;
    const TXLSFormulaValue* number = AExpected.ValType == xfvtFloat ? &AExpected : &AGot;
    const TXLSFormulaValue* boolean = AExpected.ValType == xfvtBoolean ? &AExpected : &AGot;
    if (number->ValType != xfvtFloat || boolean->ValType != xfvtBoolean) return false;
    ABooleanAsNumber = number->vFloat == (boolean->vBool ? 1.0 : 0.0);
    return ABooleanAsNumber;
  }
  switch (AExpected.ValType) {
    case xfvtFloat: return sameNumber(AExpected.vFloat, AGot.vFloat);
    case xfvtString: return AExpected.vStr == AGot.vStr;
    case xfvtBoolean: return AExpected.vBool == AGot.vBool;
    case xfvtError: return AExpected.vErr == AGot.vErr;
    default: return true;
  }
}

namespace {

// The text of a defined name of the workbook by its 1-based index; empty
// when there is none.
std::u16string DefinedNameText(TXc12Manager& AManager, int32_t AIndex) {
  const TXc12DefinedNames& names = AManager.Workbook().DefinedNames();
  return AIndex >= 1 && AIndex <= names.Count() ? names.Items(AIndex - 1)->Name() : std::u16string();
}

// The name a 97 name token pushes when it names a function: a defined name
// (0x23) or an external name (0x39), which names a defined name of the
// workbook itself when its reference is to no sheet.
std::u16string NameOfToken97(const TXLSPtgs* AToken, uint8_t ACode, const TCallNames& ANames) {
  if (!ANames.Manager) return u"";
  if (ACode == 0x23) return DefinedNameText(*ANames.Manager, LoadLE16(AToken + 1));
  int32_t first = 0, last = 0;
  const int32_t xti = LoadLE16(AToken + 1), index = LoadLE16(AToken + 3);
  if (!ANames.Context) return u"";
  if (ANames.Context->Get3dSheets(xti, first, last) && first == 0xFFFE) return DefinedNameText(*ANames.Manager, index);
  std::u16string name;
  return ANames.Context->ExternName97(xti, index, name) ? name : u"";
}

// The function table's id of a name a function is called by ("_xlfn."
// marks a function newer than the 97 format); -1 for any other name.
int32_t FunctionIdOfName(std::u16string_view AName) {
  if (AName.size() > XLS_XLFN_PREFIX.size() && UnicodeSameText(AName.substr(0, XLS_XLFN_PREFIX.size()), XLS_XLFN_PREFIX))
    AName.remove_prefix(XLS_XLFN_PREFIX.size());
  return AName.empty() ? -1 : XLSExcelFuncNames().FindId(AName);
}

// How many values a 97 token takes from the evaluation stack and how many
// it leaves there, for finding the name operand of a call by name.
void StackEffect97(const TXLSPtgs* AToken, uint8_t ACode, int32_t& APops, int32_t& APushes) {
  APops = 0;
  APushes = 0;
  if (ACode >= 0x03 && ACode <= 0x11) {  // the binary operators, ranges and unions included
    APops = 2;
    APushes = 1;
  } else if (ACode >= 0x12 && ACode <= 0x15) {  // unary operators, parentheses
    APops = 1;
    APushes = 1;
  } else if (ACode == xptg97Attr) {
    APops = APushes = (AToken[1] & 0x10) ? 1 : 0;  // the sum attribute sums its one operand
  } else if (ACode == 0x21) {
    const int32_t id = LoadLE16(AToken + 1);
    const TXc12FuncData* row = id <= XLS_FUNC_MAXID ? XLSExcelFuncNames().Items(id) : nullptr;
    APops = row ? row->Max : 0;
    APushes = 1;
  } else if (ACode == 0x22) {
    APops = AToken[1] & 0x7F;
    APushes = 1;
  } else if ((ACode >= 0x26 && ACode <= 0x29) || ACode == 0x2E || ACode == 0x2F || ACode == 0x18 ||
             ACode == 0x1A || ACode == 0x1B) {
    // memory tokens: the sub-expression after them gives the value
  } else {
    APushes = 1;  // an operand
  }
}

}  // namespace

void ForEachFunctionCall(const TXLSPtgs* APtgs, int32_t APtgsSize,
                         const std::function<bool(int32_t AId, std::u16string_view AName)>& ACall,
                         const TCallNames* ANames) {
  TXLSIteratePtgs iter(APtgs, APtgsSize);
  // In the 97 format, what stands on the evaluation stack: the name a name
  // token pushed, empty for any other value. A call of function 255 finds
  // its function's name as its first operand.
  std::vector<std::u16string> stack;
  while (iter.Next()) {
    const TXLSPtgs* p = iter.CurrPtgs();
    const int32_t size = iter.CurrSize();
    int32_t id = -2;
    std::u16string name;
    if (iter.In97()) {
      if (iter.CurrOffset() == 0) continue;  // the wrapper
      const uint8_t code = NormalizePtgClass(p[0]);
      switch (code) {
        case 0x21:  // a function with a fixed argument count
          if (size >= 3) id = LoadLE16(p + 1);
          break;
        case 0x22:  // with a variable count; 255 calls a function by name
          if (size >= 4) id = LoadLE16(p + 2) & 0x7FFF;
          if (id == 255) {
            id = -1;
            const size_t count = p[1] & 0x7F;
            if (ANames && count > 0 && count <= stack.size()) {
              name = stack[stack.size() - count];
              id = FunctionIdOfName(name);
            }
          }
          break;
        case xptg97Attr:  // the sum attribute sums its one argument
          if (size >= 2 && (p[1] & 0x10)) id = kFuncSum;
          break;
        default: break;
      }
      if (ANames) {
        int32_t pops = 0, pushes = 0;
        StackEffect97(p, code, pops, pushes);
        stack.resize(stack.size() - std::min<size_t>(stack.size(), static_cast<size_t>(pops)));
        if (pushes) stack.push_back(code == 0x23 || code == 0x39 ? NameOfToken97(p, code, *ANames) : u"");
      }
    } else if (p[0] == xptgFunc && size >= 3) {
      id = LoadLE16(p + 1);
    } else if (p[0] == xptgFuncVar && size >= 4) {
      id = LoadLE16(p + 2);
    } else if (p[0] == xptgFuncName && size >= 4) {
      id = -1;
      const int32_t len = std::min<int32_t>(LoadLE16(p + 2), (size - 4) / 2);
      for (int32_t i = 0; i < len; ++i) name.push_back(static_cast<char16_t>(LoadLE16(p + 4 + 2 * i)));
    }
    if (id != -2 && !ACall(id, name)) return;
  }
}

std::u16string MissingFunction(const TXLSPtgs* APtgs, int32_t APtgsSize, const TCallNames* ANames) {
  const TXLSFuncTable& table = XLSFuncTable();
  const TXLSExcelFuncNames& names = XLSExcelFuncNames();
  std::u16string missing;
  ForEachFunctionCall(
      APtgs, APtgsSize,
      [&](int32_t AId, std::u16string_view AName) {
        if (AId < 0)
          missing = AName.empty() ? std::u16string(u"(function called by name)") : std::u16string(AName);
        else if (AId > XLS_FUNC_MAXID || !names.Items(AId))
          missing = u"(function " + U16(std::to_string(AId)) + u")";
        else if (!table.Find(AId, true) && !table.Find(AId, false))
          missing = names.FindName(AId);
        return missing.empty();
      },
      ANames);
  return missing;
}

TCachedValueReport CompareCachedValues(TXc12Manager& AManager, TXLSFormulaHandler& AHandler,
                                       const TCachedValueOptions& AOptions) {
  TCachedValueReport report;
  const TCallNames callNames{&AManager, &AHandler.Context()};
  const std::set<TFormulaPlace> sameInReference =
      AOptions.Reference ? TakeReferenceValues(AManager, *AOptions.Reference) : std::set<TFormulaPlace>();
  for (int32_t sheet = 0; sheet < AManager.Worksheets().Count(); ++sheet) {
    TXc12DataWorksheet& ws = *AManager.Worksheets().Items(sheet);
    TXLSCellMMU& cells = ws.Cells();
    const std::string sheetName = U8(ws.Name());
    for (const TStoredFormula& f : FormulasOf(cells)) {
      ++report.Formulas;
      // The other cells of an array formula or a data table are compared
      // with their first cell.
      if (f.Type == xcftArrayChild || f.Type == xcftArrayChild97 || f.Type == xcftDataTableChild) continue;
      const bool isArray = (f.Type == xcftArray || f.Type == xcftDataTable) && f.HasArea;
      const int64_t cellCount =
          isArray ? int64_t{f.Area.Col2 - f.Area.Col1 + 1} * (int64_t{f.Area.Row2} - f.Area.Row1 + 1) : 1;
      const auto fail = [&](int32_t ACol, int32_t ARow, const std::string& AExpected, const std::string& AGot) {
        report.Differences.push_back({sheetName, U8(CellToA1Text(ACol, ARow)),
                                      FormulaText(AHandler, cells, sheet, f.Ptgs), AExpected, AGot});
      };
      if (f.Ptgs.empty()) {
        ++report.NotCompiled;
        continue;
      }
      if (!f.HasResult) {
        ++report.NoCachedValue;
        continue;
      }
      if (AOptions.Reference && !sameInReference.count({sheet, f.Col, f.Row})) {
        ++report.NotInReference;
        continue;
      }
      std::u16string missing;
      try {
        if (!AOptions.Functions.empty() && !CallsOneOf(f.Ptgs, AOptions.Functions, callNames)) {
          ++report.NotSelected;
          continue;
        }
        missing = MissingFunction(f.Ptgs.data(), static_cast<int32_t>(f.Ptgs.size()), &callNames);
      } catch (const std::exception& e) {
        fail(f.Col, f.Row, "a formula", std::string("malformed byte code: ") + e.what());
        continue;
      }
      if (!missing.empty() || cellCount > kMaxArrayCells) {
        report.NotComparable += static_cast<int32_t>(std::min<int64_t>(cellCount, kMaxArrayCells));
        ++report.MissingFunctions[missing.empty() ? "(array too large)" : U8(missing)];
        continue;
      }

      // The cached values of the formula's cells, taken before anything is
      // written.
      std::vector<TSavedCell> saved;
      if (isArray) {
        for (int32_t row = f.Area.Row1; row <= f.Area.Row2; ++row)
          for (int32_t col = f.Area.Col1; col <= f.Area.Col2; ++col) saved.push_back(SaveCell(cells, col, row));
      } else {
        saved.push_back(SaveCell(cells, f.Col, f.Row));
      }

      TXLSFormulaValue first;
      std::string error;
      try {
        first = AHandler.EvaluateFormula(sheet, f.Col, f.Row, f.Ptgs.data(), static_cast<int32_t>(f.Ptgs.size()),
                                         isArray ? &f.Area : nullptr);
      } catch (const std::exception& e) {
        error = std::string("exception: ") + e.what();
      }
      // A data table runs other formulas: one of them may call a function
      // without implementation, and the table then keeps its values.
      if (f.Type == xcftDataTable && error.empty() && AHandler.Evaluator().Unimplemented()) {
        report.NotComparable += static_cast<int32_t>(std::min<int64_t>(cellCount, kMaxArrayCells));
        ++report.MissingFunctions["(data table over a function without implementation)"];
        for (const TSavedCell& s : saved) RestoreCell(cells, s);
        continue;
      }
      for (const TSavedCell& s : saved) {
        if (!s.Exists || !s.HasResult) continue;  // nothing cached to compare with
        ++report.Compared;
        if (!error.empty()) {
          fail(s.Col, s.Row, CachedValueText(s.Value), error);
          continue;
        }
        const bool own = s.Col == f.Col && s.Row == f.Row;
        const TXLSFormulaValue got = AsCellResult(own ? first : CellValue(cells, s.Col, s.Row));
        bool asNumber = false;
        if (SameCachedValue(s.Value, got, AOptions, asNumber)) {
          ++report.Equal;
          if (asNumber) ++report.BooleanAsNumber;
        } else {
          fail(s.Col, s.Row, CachedValueText(s.Value), CachedValueText(got));
        }
      }
      if (isArray)
        for (const TSavedCell& s : saved) RestoreCell(cells, s);
    }
  }
  return report;
}

}  // namespace xls::test
