#pragma once
// The sheet-level records we read, compared with what openpyxl reads from
// an .xlsx of the same workbook: our rules are printed as JSON lines, and a
// script prints the rules of the .xlsx in the same form, puts both sides in
// one canonical form and reports the lines that differ.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SheetStateTestSupport.h"
#include "platform/NumberText.h"
#include "support/TestSupport.h"
#include "workbook/model/XLSCellRef.h"

namespace xls::test {

inline std::string JsonBool(bool AValue) { return AValue ? "true" : "false"; }

inline std::string JsonList(const std::vector<std::string>& AItems) {
  std::string s = "[";
  for (size_t i = 0; i < AItems.size(); ++i) {
    if (i) s += ", ";
    s += AItems[i];
  }
  return s + "]";
}

inline std::string JsonName(const char* AName) { return std::string("\"") + AName + "\""; }

inline std::string JsonRefs(const std::vector<TRecCellAreaI>& AAreas) {
  std::vector<std::string> refs;
  for (const TRecCellAreaI& a : AAreas)
    refs.push_back(JsonText(a.Col1 == a.Col2 && a.Row1 == a.Row2 ? CellToA1Text(a.Col1, a.Row1)
                                                                 : AreaToA1Text(a.Col1, a.Row1, a.Col2, a.Row2)));
  return JsonList(refs);
}

inline std::vector<TRecCellAreaI> AreasOf(const TBaseCellAreas97& AAreas) {
  std::vector<TRecCellAreaI> out;
  for (int32_t i = 0; i < AAreas.Count(); ++i) out.push_back(AAreas[i]->AsRecArea());
  return out;
}

inline std::u16string Decoded(const std::function<std::u16string()>& ADecode) {
  try {
    return ADecode();
  } catch (const EXLSException&) {
    return u"#DECODE";
  }
}

// Our side: a line per validation rule and per conditional-format rule;
// with AAll also a line per filtered column, the drop-down count and the
// merged cells of each sheet.
inline std::vector<std::string> OurLines(const TSheetState& ASheet, bool AAll) {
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
    const int type = dv.ValidationType() & 7, op = dv.ValidationOperator() & 7;
    std::u16string f1;
    std::vector<std::u16string> values;
    if (dv.GetList(values)) {
      f1.push_back(u'"');
      for (size_t k = 0; k < values.size(); ++k) {
        if (k) f1.push_back(u',');
        f1.append(values[k]);
      }
      f1.push_back(u'"');
    } else {
      f1 = Decoded([&] { return dv.Expression1(); });
      // A name of the rule's own sheet is written there without the sheet.
      for (const std::u16string& prefix : {u"'" + ASheet.Name + u"'!", ASheet.Name + u"!"})
        if (f1.starts_with(prefix) && f1.find_first_of(u"$:", prefix.size()) == std::u16string::npos)
          f1 = f1.substr(prefix.size());
    }
    const bool two = type != vtAny && type != vtList && type != vtCustom && op <= vopNotBetween;
    const std::u16string f2 = two ? Decoded([&] { return dv.Expression2(); }) : u"";
    const TValidationOptions o = dv.Options();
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
      if (c.CompareCell() && (op == coBetween || op == coNotBetween))
        formulas.push_back(JsonText(Decoded([&] { return c.GetFormulaRel2(0, bound.Col1, bound.Row1); })));
      lines.push_back(JsonList({JsonName("CF"), sheet, JsonRefs(AreasOf(f.Areas())),
                                JsonName(c.CompareCell() ? "cellIs" : "expression"),
                                JsonName(c.CompareCell() ? kCFOps[op] : "none"), JsonList(formulas)}));
    }
  }
  if (!AAll) return lines;
  for (int32_t i = 0; i < ASheet.Filters.Count(); ++i) {
    const TAutoFilter* f = ASheet.Filters[i];
    if (!f) continue;
    std::vector<std::string> conds;
    for (const TAutoFilterCondition* c : {&f->Condition1(), &f->Condition2()}) {
      const TAutoFilterCondData& d = c->ConditionData();
      if (d.CompOperator == afoUnassigned || d.CompOperator > afoGreaterEqual) continue;
      const std::u16string value = d.DataType == afdtFloat ? FloatToShortestText(d.vFloat) : d.vString;
      conds.push_back(JsonList({JsonName(kFilterOps[d.CompOperator]), JsonText(value)}));
    }
    const char* join = conds.size() < 2 ? "-" : f->FilterType() == aftOrFilter ? "or" : "and";
    lines.push_back(JsonList({JsonName("AF"), sheet, std::to_string(i), JsonName(join), JsonList(conds)}));
  }
  if (ASheet.Filters.DropDownCount() > 0)
    lines.push_back(JsonList({JsonName("AFINFO"), sheet, std::to_string(ASheet.Filters.DropDownCount())}));
  if (ASheet.Merged.Count() > 0) lines.push_back(JsonList({JsonName("MC"), sheet, JsonRefs(AreasOf(ASheet.Merged))}));
  return lines;
}

// argv: the .xlsx, our lines, "all" or "rules". Both sides are put in one
// form first: areas as the canonical bands of the cells they cover (writers
// split the same cells differently; rows past 1000 are left out, as the
// converter cuts areas reaching the last row down to its used rows), and
// the row numbers of A1 references taken modulo the 65536 rows of the
// format (the converter's grid is larger, so relative references near the
// end wrap differently).
inline constexpr const char* kRuleCompareScript = R"(
import sys, json, re, openpyxl
from openpyxl.utils import range_boundaries
TWO = ('whole', 'decimal', 'date', 'time', 'textLength')
def col(s):
    n = 0
    for ch in s: n = n * 26 + ord(ch) - 64
    return n
def bands(refs):
    areas = []
    for ref in refs:
        m = re.fullmatch(r'([A-Z]+)(\d+)(?::([A-Z]+)(\d+))?', ref)
        c1, r1 = col(m.group(1)), int(m.group(2))
        c2, r2 = (col(m.group(3)), int(m.group(4))) if m.group(3) else (c1, r1)
        if r1 <= 1000: areas.append((c1, r1, c2, min(r2, 1000)))
    cuts = sorted({a[1] for a in areas} | {a[3] + 1 for a in areas})
    out = []
    for lo, hi in zip(cuts, cuts[1:]):
        spans = sorted((a[0], a[2]) for a in areas if a[1] <= lo and a[3] >= hi - 1)
        merged = []
        for c1, c2 in spans:
            if merged and c1 <= merged[-1][1] + 1: merged[-1][1] = max(merged[-1][1], c2)
            else: merged.append([c1, c2])
        if not merged: continue
        if out and out[-1][2] == merged and out[-1][1] == lo - 1: out[-1][1] = hi - 1
        else: out.append([lo, hi - 1, merged])
    return out
def rows(text):
    return re.sub(r'(\$?[A-Z]{1,3}\$?)(\d+)', lambda m: m.group(1) + str((int(m.group(2)) - 1) % 65536 + 1), text)
def number(text):
    try: return repr(float(text))
    except ValueError: return text
def canon(rule):
    rule = list(rule)
    if rule[0] == 'DV':
        rule[9] = bands(rule[9]); rule[14] = rows(rule[14]); rule[15] = rows(rule[15])
    elif rule[0] == 'CF':
        rule[2] = bands(rule[2]); rule[5] = [rows(f) for f in rule[5]]
    elif rule[0] == 'AF':
        rule[4] = [[op, number(v)] for op, v in rule[4]]
    elif rule[0] == 'MC':
        rule[2] = sorted(rule[2])
    return json.dumps(rule, ensure_ascii=False)
everything = sys.argv[3] == 'all'
theirs = []
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for dv in ws.data_validations.dataValidation:
        t = dv.type or 'none'
        op = dv.operator or 'between'
        f2 = dv.formula2 if t in TWO and op in ('between', 'notBetween') else ''
        # A rule for any value has no formula (the converter writes 0), and
        # the converter drops the prompt flag of a rule without a prompt.
        f1 = '' if t == 'none' else dv.formula1
        prompt = bool(dv.showInputMessage) or not (dv.prompt or dv.promptTitle)
        theirs.append(['DV', ws.title, t, op, dv.errorStyle or 'stop', bool(dv.allow_blank), bool(dv.showDropDown),
                       prompt, bool(dv.showErrorMessage), str(dv.sqref).split(), dv.promptTitle or '',
                       dv.prompt or '', dv.errorTitle or '', dv.error or '', f1 or '', f2 or ''])
    for cf in ws.conditional_formatting:
        for r in cf.rules:
            theirs.append(['CF', ws.title, str(cf.sqref).split(), r.type, r.operator or 'none', list(r.formula)])
    if not everything: continue
    af = ws.auto_filter
    if af.ref:
        c1, r1, c2, r2 = range_boundaries(af.ref)
        theirs.append(['AFINFO', ws.title, c2 - c1 + 1])
    for fc in af.filterColumn:
        conds = [[c.operator or 'equal', c.val] for c in fc.customFilters.customFilter] if fc.customFilters else []
        join = '-' if len(conds) < 2 else ('and' if fc.customFilters._and else 'or')
        theirs.append(['AF', ws.title, fc.colId, join, conds])
    if ws.merged_cells.ranges:
        theirs.append(['MC', ws.title, [str(r) for r in ws.merged_cells.ranges]])
ours = [json.loads(line) for line in open(sys.argv[2], encoding='utf-8') if line.strip()]
a = sorted(canon(r) for r in ours)
b = sorted(canon(r) for r in theirs)
for line in a:
    if line in b: b.remove(line)
    else: print('only ours:   ' + line)
for line in b: print('only theirs: ' + line)
print('compared %d' % len(ours))
)";

// Compares our sheets with the .xlsx; answers the differing lines and adds
// the number of our lines to ACompared.
inline std::vector<std::string> CompareWithXlsx(const std::filesystem::path& AXlsx,
                                                const std::vector<std::unique_ptr<TSheetState>>& ASheets,
                                                const std::filesystem::path& AOursFile, bool AAll, int& ACompared) {
  {
    std::ofstream out(AOursFile, std::ios::binary);
    for (const auto& sheet : ASheets)
      for (const auto& line : OurLines(*sheet, AAll)) out << line << "\n";
  }
  const TCommandResult result =
      RunPython(kRuleCompareScript, {AXlsx.string(), AOursFile.string(), AAll ? "all" : "rules"});
  std::vector<std::string> diffs;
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
