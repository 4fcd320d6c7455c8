/*
 * Turns the rules held in sheet states into lines of JSON and has a Python script compare them
 * with an .xlsx. CompareWithXlsx writes the lines of all sheets to a file, runs the script on it
 * and sorts the output into a count and a list of differences. OurLines makes each line as an
 * array that starts with the kind of rule and the sheet name, using small helpers that return
 * finished JSON text. The order of the items is the contract with the script, so both have to
 * change together.
 */
#include "SheetStateOracle.h"

namespace xls::test {

std::string JsonBool(bool AValue) { return AValue ? "true" : "false"; }

// Joins items that are already JSON, so that lists can be nested; a plain string must be quoted
// before it comes here. No items give "[]".
std::string JsonList(const std::vector<std::string>& AItems) {
  std::string s = "[";
  for (size_t i = 0; i < AItems.size(); ++i) {
    if (i) s += ", ";
    s += AItems[i];
  }
  return s + "]";
}

// Quotes without escaping, which is enough for the fixed names used here. Text from a workbook
// goes through JsonText.
std::string JsonName(const char* AName) { return std::string("\"") + AName + "\""; }

// An area of one cell is written as "B2", not "B2:B2", so that the same area has one spelling.
std::string JsonRefs(const std::vector<TRecCellAreaI>& AAreas) {
  std::vector<std::string> refs;
  for (const TRecCellAreaI& a : AAreas)
    refs.push_back(JsonText(a.Col1 == a.Col2 && a.Row1 == a.Row2 ? CellToA1Text(a.Col1, a.Row1)
                                                                 : AreaToA1Text(a.Col1, a.Row1, a.Col2, a.Row2)));
  return JsonList(refs);
}

std::vector<TRecCellAreaI> AreasOf(const TBaseCellAreas97& AAreas) {
  std::vector<TRecCellAreaI> out;
  for (int32_t i = 0; i < AAreas.Count(); ++i) out.push_back(AAreas[i]->AsRecArea());
  return out;
}

// A formula that cannot be decoded becomes a marker text, so that the rest of the lines are still
// made. Exceptions of other kinds pass through.
std::u16string Decoded(const std::function<std::u16string()>& ADecode) {
  try {
    return ADecode();
  } catch (const EXLSException&) {
    return u"#DECODE";
  }
}

std::vector<std::string> OurLines(const TSheetState& ASheet, bool AAll) {
  // These tables are indexed by the numeric values of the enums, so their order must follow the
  // enums. Each index is masked, capped or tested before use.
  static const char* kTypes[] = {"none", "whole", "decimal", "list", "date", "time", "textLength", "custom"};
  static const char* kOps[] = {"between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan",
                               "greaterThanOrEqual", "lessThanOrEqual"};
  static const char* kStyles[] = {"stop", "warning", "information"};
  static const char* kCFOps[] = {"none", "between", "notBetween", "equal", "notEqual", "greaterThan", "lessThan",
                                 "greaterThanOrEqual", "lessThanOrEqual"};
  static const char* kFilterOps[] = {"none", "lessThan", "equal", "lessThanOrEqual", "greaterThan", "notEqual",
                                     "greaterThanOrEqual"};
  std::vector<std::string> lines;
  const std::string sheet = JsonText(ASheet.Name);
  for (int32_t i = 0; i < ASheet.Validations.Count(); ++i) {
    const TDataValidation& dv = ASheet.Validations[i];
    // The mask keeps both values in 0 to 7, the range of the eight-entry tables.
    const int type = dv.ValidationType() & 7, op = dv.ValidationOperator() & 7;
    std::u16string f1;
    std::vector<std::u16string> values;
    if (dv.GetList(values)) {
      // Rebuilds a literal list as one quoted text: the values Yes, No and Maybe become
      // "Yes,No,Maybe" with the quotes included.
      f1.push_back(u'"');
      for (size_t k = 0; k < values.size(); ++k) {
        if (k) f1.push_back(u',');
        f1.append(values[k]);
      }
      f1.push_back(u'"');
    } else {
      // Below, only a bare name loses its sheet prefix: Rules!Total becomes Total, while
      // Rules!$A$1 stays whole because of the $.
      f1 = Decoded([&] { return dv.Expression1(); });
      // A name of the rule's own sheet is written there without the sheet.
      for (const std::u16string& prefix : {u"'" + ASheet.Name + u"'!", ASheet.Name + u"!"})
        if (f1.starts_with(prefix) && f1.find_first_of(u"$:", prefix.size()) == std::u16string::npos)
          f1 = f1.substr(prefix.size());
    }
    // A second operand counts only for the two range operators, and not for types that compare
    // nothing. A text length with lessThanOrEqual gets an empty text here, even if the record
    // holds something.
    const bool two = type != vtAny && type != vtList && type != vtCustom && op <= vopNotBetween;
    const std::u16string f2 = two ? Decoded([&] { return dv.Expression2(); }) : u"";
    const TValidationOptions o = dv.Options();
    // With neither a title nor a message there is nothing to show, so the flag is taken as set and
    // its stored value makes no difference.
    const bool prompt = o.Contains(voShowPromptBox) || (dv.InputMsg().empty() && dv.InputTitle().empty());
    lines.push_back(JsonList({JsonName("DV"), sheet, JsonName(kTypes[type]), JsonName(kOps[op]),
                              JsonName(kStyles[std::min<int>(dv.ValidationStyle(), 2)]),
                              JsonBool(o.Contains(voAllowEmptyCells)), JsonBool(o.Contains(voSupressDropDown)),
                              JsonBool(prompt), JsonBool(o.Contains(voShowErrorBox)), JsonRefs(AreasOf(dv.Areas())),
                              JsonText(dv.InputTitle()), JsonText(dv.InputMsg()), JsonText(dv.ErrorTitle()),
                              JsonText(dv.ErrorMsg()), JsonText(f1), JsonText(f2)}));
  }
  for (int32_t i = 0; i < ASheet.CondFmts.Count(); ++i) {
    const TConditionalFormat& f = ASheet.CondFmts[i];
    for (int32_t k = 0; k < 3; ++k) {
      const TCondFmtData& c = f.Condition(k);
      if (!c.InUse()) continue;
      const int op = std::min<int>(c.CompOperator(), 8);
      // Relative references are relative to the top-left cell of the areas.
      const TRecCellAreaI bound = f.Areas().TotExtent();
      std::vector<std::string> formulas{JsonText(Decoded([&] { return c.GetFormulaRel1(0, bound.Col1, bound.Row1); }))};
      // Only the two range operators have a second formula; the others give a list of one.
      if (c.CompareCell() && (op == coBetween || op == coNotBetween))
        formulas.push_back(JsonText(Decoded([&] { return c.GetFormulaRel2(0, bound.Col1, bound.Row1); })));
      lines.push_back(JsonList({JsonName("CF"), sheet, JsonRefs(AreasOf(f.Areas())),
                                JsonName(c.CompareCell() ? "cellIs" : "expression"),
                                JsonName(c.CompareCell() ? kCFOps[op] : "none"), JsonList(formulas)}));
    }
  }
  // Everything from here on is left out when only rules are compared.
  if (!AAll) return lines;
  for (int32_t i = 0; i < ASheet.Filters.Count(); ++i) {
    const TAutoFilter* f = ASheet.Filters[i];
    if (!f) continue;
    std::vector<std::string> conds;
    for (const TAutoFilterCondition* c : {&f->Condition1(), &f->Condition2()}) {
      const TAutoFilterCondData& d = c->ConditionData();
      // Passes over unused conditions and operators beyond the table, which would otherwise index
      // past the end of kFilterOps.
      if (d.CompOperator == afoUnassigned || d.CompOperator > afoGreaterEqual) continue;
      const std::u16string value = d.DataType == afdtFloat ? FloatToShortestText(d.vFloat) : d.vString;
      conds.push_back(JsonList({JsonName(kFilterOps[d.CompOperator]), JsonText(value)}));
    }
    // With fewer than two conditions the join has no effect, so it is written as "-" and cannot
    // cause a difference.
    const char* join = conds.size() < 2 ? "-" : f->FilterType() == aftOrFilter ? "or" : "and";
    lines.push_back(JsonList({JsonName("AF"), sheet, std::to_string(i), JsonName(join), JsonList(conds)}));
  }
  if (ASheet.Filters.DropDownCount() > 0)
    lines.push_back(JsonList({JsonName("AFINFO"), sheet, std::to_string(ASheet.Filters.DropDownCount())}));
  if (ASheet.Merged.Count() > 0) lines.push_back(JsonList({JsonName("MC"), sheet, JsonRefs(AreasOf(ASheet.Merged))}));
  return lines;
}

std::vector<std::string> CompareWithXlsx(const std::filesystem::path& AXlsx,
                                         const std::vector<std::unique_ptr<TSheetState>>& ASheets,
                                         const std::filesystem::path& AOursFile, bool AAll, int& ACompared) {
  {
    // Opened in a block of its own, so that the file is flushed and closed before the script reads
    // it. Binary mode keeps the line ends as they are on every platform.
    std::ofstream out(AOursFile, std::ios::binary);
    for (const auto& sheet : ASheets)
      for (const auto& line : OurLines(*sheet, AAll)) out << line << "\n";
  }
  const TCommandResult result =
      RunOracle("sheet_rules_compare.py", {AXlsx.string(), AOursFile.string(), AAll ? "all" : "rules"});
  std::vector<std::string> diffs;
  // A failed script is reported as a difference; otherwise its missing output would look like full
  // agreement.
  if (result.ExitCode != 0) diffs.push_back("the comparison script failed");
  for (const auto& line : SplitLines(result.Output)) {
    if (line.starts_with("compared "))
      ACompared += std::stoi(line.substr(9));
    else if (!line.empty())
      diffs.push_back(line);
  }
  return diffs;
}

}  // namespace xls::test
