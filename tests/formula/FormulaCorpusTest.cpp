// Every formula of the .xlsx workbooks of the corpus, read with openpyxl:
// cell formulas, array formulas, defined names, conditional formats and
// data validations. Each one must encode; text -> byte code -> text gives
// text that openpyxl's own tokenizer reads as the same formula (names and
// references upper-cased, whole columns and rows with both corners, numbers
// by value, spaces before ")" and "," dropped), and encoding that text again
// gives the same byte code. Each shared formula's children, derived from the
// master's byte code by the reference adjustment, equal what openpyxl's
// Translator makes of the master's text. Each workbook is also built as a
// workbook model, whose formula service must give the same byte code and
// text as the plain context.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "platform/Unicode.h"
#include "support/PlainClassFactory.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DataWorksheet.h"
#include "workbook/model/Xc12DataXLinks.h"
#include "workbook/model/Xc12Manager.h"

namespace xls {
namespace {

// extract: one record per line, texts as hex of their UTF-8 bytes.
//   F path | S sheet | N local name | T sheet name ref header totals col,col
//   X file sheet,sheet | C kind sheet cell formula normalised
//   H sheet master child formula translated-normalised
// normalise FILE: "key<TAB>hex" lines in, "key<TAB>hex" normalised out.
constexpr const char* kScript = R"PY(
import os, re, sys, zipfile, warnings, posixpath
import xml.etree.ElementTree as ET
warnings.simplefilter('ignore')
import openpyxl
from openpyxl.formula.tokenizer import Tokenizer, Token
from openpyxl.formula.translate import Translator
from openpyxl.utils.cell import range_boundaries
from openpyxl.worksheet import _reader
# Merged ranges play no part in formulas; formatting them is most of the
# time openpyxl spends on some of these workbooks.
_reader.WorksheetReader.bind_merged_cells = lambda self: None

def hx(s): return s.encode('utf-8').hex()

def looks_like_ref(up):
    if up in ('TRUE', 'FALSE'): return True
    if re.fullmatch(r'[A-Z]{1,3}[0-9]+', up): return True
    return bool(re.fullmatch(r'R[0-9]*|R?[0-9]*C[0-9]*', up)) and up != ''

def quote(name):
    if re.fullmatch(r'[A-Za-z][A-Za-z0-9]*', name) and not looks_like_ref(name.upper()):
        return name
    return "'" + name.replace("'", "''") + "'"

def split_prefix(v):
    # The sheet prefix ends at the last "!" outside quotes and brackets.
    depth, quoted, cut = 0, False, -1
    for i, c in enumerate(v):
        if c == "'": quoted = not quoted
        elif not quoted and c == '[': depth += 1
        elif not quoted and c == ']': depth -= 1
        elif not quoted and depth == 0 and c == '!': cut = i
    if cut < 0: return None, v
    return v[:cut], v[cut + 1:]

def norm_prefix(p):
    book = None
    if p.startswith("'") and p.endswith("'"): p = p[1:-1].replace("''", "'")
    if p.startswith('['):
        book, p = p[1:p.index(']')], p[p.index(']') + 1:]
    sheets = p.split(':')
    if book is None:
        if len(sheets) == 1: return quote(sheets[0])
        if all(quote(s) == s for s in sheets): return ':'.join(sheets)
        return "'" + ':'.join(s.replace("'", "''") for s in sheets) + "'"
    return '[' + book + ']' + ':'.join(sheets)

CELL = r'(\$?)([A-Za-z]{1,3})(\$?)([0-9]+)'
def norm_ref(r):
    m = re.fullmatch(r'(\$?)([A-Za-z]{1,3}):(\$?)([A-Za-z]{1,3})', r)
    if m: return '%s%s1:%s%s1048576' % (m[1], m[2], m[3], m[4])
    m = re.fullmatch(r'(\$?)([0-9]+):(\$?)([0-9]+)', r)
    if m: return 'A%s%s:XFD%s%s' % (m[1], m[2], m[3], m[4])
    r = re.sub(r'\[\s*\[', '[[', r)
    r = re.sub(r'\]\s*([,:;])\s*\[', r']\1[', r)
    r = re.sub(r'\]\s*\]', ']]', r)
    if r.endswith('[]'): r = r[:-2]
    return r

def normalise(f):
    f = f.replace('\r', ' ').replace('\n', ' ')
    try:
        items = Tokenizer('=' + f).items
    except Exception as e:
        return '<untokenizable>'
    out = []
    for i, t in enumerate(items):
        nxt = items[i + 1] if i + 1 < len(items) else None
        v = t.value
        if t.type == Token.WSPACE:
            if nxt is None or nxt.type == Token.SEP or nxt.subtype == Token.CLOSE: continue
            out.append(' ' * min(len(v), 255)); continue
        if t.type == Token.OPERAND and t.subtype == Token.NUMBER:
            out.append(repr(float(v))); continue
        if t.type == Token.OPERAND and t.subtype == Token.TEXT:
            out.append(v); continue
        if t.type == Token.OPERAND and t.subtype == Token.RANGE:
            p, r = split_prefix(v)
            v = (norm_prefix(p) + '!' if p is not None else '') + norm_ref(r)
        if t.type == Token.FUNC and t.subtype == Token.OPEN:
            v = re.sub(r'(?i)^_xlfn\.', '', v)
        out.append(v)
    # Letter case does not matter outside string constants.
    return ''.join(s if s.startswith('"') else s.upper() for s in out)

def sheet_xml_paths(z):
    rels = ET.fromstring(z.read('xl/_rels/workbook.xml.rels'))
    targets = {r.get('Id'): r.get('Target') for r in rels}
    wb = ET.fromstring(z.read('xl/workbook.xml'))
    ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
    rid = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'
    paths = []
    for s in wb.find('m:sheets', ns):
        t = targets.get(s.get(rid), '')
        paths.append(t.lstrip('/') if t.startswith('/') else posixpath.normpath(posixpath.join('xl', t)))
    return paths

def shared(path):
    z = zipfile.ZipFile(path)
    m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    for index, part in enumerate(sheet_xml_paths(z)):
        if part not in z.namelist(): continue
        masters = {}
        for ev, el in ET.iterparse(z.open(part)):
            if el.tag != m + 'c': continue
            f = el.find(m + 'f')
            if f is not None and f.get('t') == 'shared':
                si = f.get('si')
                if f.text and f.get('ref'):
                    masters[si] = (el.get('r'), f.text)
                elif si in masters:
                    cell, text = masters[si]
                    moved = Translator('=' + text, origin=cell).translate_formula(el.get('r'))
                    print('H', index, cell, el.get('r'), hx(text), hx(normalise(moved[1:])), sep='\t')
            el.clear()

def bare(path):
    # A package openpyxl cannot load: its sheets and names from the
    # workbook part, and its shared formulas.
    try:
        z = zipfile.ZipFile(path)
        wb = ET.fromstring(z.read('xl/workbook.xml'))
    except Exception:
        return
    m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
    print('F', path, sep='\t')
    for s in wb.iter(m + 'sheet'): print('S', hx(s.get('name')), sep='\t')
    for n in wb.iter(m + 'definedName'):
        print('N', n.get('localSheetId', '-1'), hx(n.get('name')), sep='\t')
    try:
        shared(path)
    except Exception as e:
        print('E', path, 'shared:' + type(e).__name__, sep='\t')

def extract(root):
    files = []
    for dp, dn, fn in os.walk(root):
        files += [os.path.join(dp, f) for f in fn if f.lower().endswith(('.xlsx', '.xlsm'))]
    for path in sorted(files):
        try:
            wb = openpyxl.load_workbook(path)
        except Exception as e:
            print('E', path, type(e).__name__, sep='\t')
            bare(path)
            continue
        print('F', path, sep='\t')
        names = wb.sheetnames
        for s in names: print('S', hx(s), sep='\t')
        for dn in wb.defined_names.definedName:
            local = -1 if dn.localSheetId is None else int(dn.localSheetId)
            print('N', local, hx(dn.name), sep='\t')
        for link in wb._external_links:
            book = link.externalBook
            sheets = book.sheetNames.sheetName if book is not None and book.sheetNames is not None else []
            target = link.file_link.Target if link.file_link is not None else ''
            print('X', hx(target or ''), ','.join(hx(s) for s in sheets), sep='\t')
        def formula(kind, sheet, cell, text):
            if text is None: return
            text = str(text)
            if text.startswith('='): text = text[1:]
            if text.strip() == '': return
            print('C', kind, sheet, cell, hx(text), hx(normalise(text)), sep='\t')
        for dn in wb.defined_names.definedName:
            local = -1 if dn.localSheetId is None else int(dn.localSheetId)
            formula('name', local, '', dn.attr_text)
        for ws in wb.worksheets:
            for t in ws.tables.values():
                c1, r1, c2, r2 = range_boundaries(t.ref)
                cols = ','.join('%d:%s' % (c.id, hx(c.name or '')) for c in t.tableColumns)
                print('T', names.index(ws.title), hx(t.name), c1 - 1, r1 - 1, c2 - 1, r2 - 1,
                      1 if t.headerRowCount is None else t.headerRowCount, t.totalsRowCount or 0, cols, sep='\t')
        for ws in wb.worksheets:
            index = names.index(ws.title)
            for row in ws.iter_rows():
                for c in row:
                    v = c.value
                    kind = type(v).__name__
                    if kind == 'ArrayFormula': formula('array', index, c.coordinate, v.text)
                    elif isinstance(v, str) and v.startswith('=') and len(v) > 1: formula('cell', index, c.coordinate, v)
            for rng in ws.conditional_formatting:
                first = str(rng.sqref).split()[0].split(':')[0]
                for rule in rng.rules:
                    for f in rule.formula or []: formula('condfmt', index, first, f)
            for dv in ws.data_validations.dataValidation:
                first = str(dv.sqref).split()[0].split(':')[0]
                formula('validation', index, first, dv.formula1)
                formula('validation', index, first, dv.formula2)
        try:
            shared(path)
        except Exception as e:
            print('E', path, 'shared:' + type(e).__name__, sep='\t')

if sys.argv[1] == 'extract':
    extract(sys.argv[2])
else:
    for line in open(sys.argv[2]):
        key, text = line.rstrip('\n').split('\t')
        print(key, hx(normalise(bytes.fromhex(text).decode('utf-8'))), sep='\t')
)PY";

std::u16string FromHex(const std::string& AHex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < AHex.size(); i += 2) bytes += static_cast<char>(std::stoi(AHex.substr(i, 2), nullptr, 16));
  return U16(bytes);
}

std::string ToHex(const std::u16string& AText) {
  std::string out;
  char part[3];
  for (unsigned char c : U8(AText)) {
    std::snprintf(part, sizeof(part), "%02x", c);
    out += part;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& ALine) {
  std::vector<std::string> f;
  std::stringstream ss(ALine);
  std::string s;
  while (std::getline(ss, s, '\t')) f.push_back(s);
  if (!ALine.empty() && ALine.back() == '\t') f.emplace_back();
  return f;
}

bool CellOf(const std::string& AText, int32_t& ACol, int32_t& ARow) {
  if (AText.empty()) return false;
  return A1TextToCell(U16(AText), ACol, ARow);
}

struct TFormula {
  std::string File, Kind, Cell;
  std::u16string Text;
  std::string Expected;  // normalised by openpyxl's side, hex
  std::u16string Decoded;
};

TEST(FormulaCorpus, EveryFormulaEncodesAndDecodesAgain) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const test::TCommandResult extracted = test::RunPython(kScript, {"extract", test::CorpusDir().string()});
  ASSERT_EQ(extracted.ExitCode, 0) << extracted.Output;

  std::vector<TFormula> formulas;  // cells, names, formats, validations, then shared children
  int32_t files = 0, skipped = 0, failed = 0, byteMismatches = 0, frenchMismatches = 0, shared = 0, exact = 0;
  std::map<std::string, int32_t> failures;
  std::unique_ptr<test::TTestFormulaContext> context;
  std::unique_ptr<TXLSFormulaHandler> handler;
  test::TPlainClassFactory factory;
  TXLSErrorManager errors;
  std::unique_ptr<TXc12Manager> model;
  std::unique_ptr<TXLSFormulaHandler> modelHandler;
  int32_t modelMismatches = 0;
  std::string file;
  std::vector<std::string> report;

  for (const std::string& line : test::SplitLines(extracted.Output)) {
    const std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    const std::string& kind = f[0];
    if (kind == "E") {
      ++skipped;
      continue;
    }
    if (kind == "F") {
      ++files;
      file = f[1].substr(test::CorpusDir().string().size() + 1);
      context = std::make_unique<test::TTestFormulaContext>();
      handler = std::make_unique<TXLSFormulaHandler>(*context, TFormatSettings::French());
      modelHandler.reset();
      model = std::make_unique<TXc12Manager>(&factory, &errors, TFormatSettings::French());
      model->CreateMembers();
      modelHandler = std::make_unique<TXLSFormulaHandler>(*model);
    } else if (kind == "S") {
      context->Sheets.push_back(FromHex(f[1]));
      model->Worksheets().Add(-1)->SetName(FromHex(f[1]));
    } else if (kind == "N") {
      context->AddDefinedName(FromHex(f[2]), std::stoi(f[1]));
      model->Workbook().DefinedNames().Add(FromHex(f[2]), std::stoi(f[1]));
    } else if (kind == "X") {
      test::TTestFormulaContext::TBook book{FromHex(f[1]), {}};
      std::stringstream ss(f.size() > 2 ? f[2] : "");
      std::string s;
      while (std::getline(ss, s, ',')) book.Sheets.push_back(FromHex(s));
      model->XLinks().AddXBook(book.FileName, book.Sheets);
      context->Books.push_back(std::move(book));
    } else if (kind == "T") {
      std::vector<std::u16string> cols;
      std::vector<int32_t> ids;
      std::stringstream ss(f[9]);
      std::string s;
      while (std::getline(ss, s, ',')) {
        ids.push_back(std::stoi(s.substr(0, s.find(':'))));
        cols.push_back(FromHex(s.substr(s.find(':') + 1)));
      }
      context->AddTable(std::stoi(f[1]), FromHex(f[2]),
                        MakeCellArea(std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5]), std::stoi(f[6])), cols,
                        std::stoi(f[7]), std::stoi(f[8]));
      for (size_t i = 0; i < ids.size(); ++i) context->Tables.back().Columns[i].Id = ids[i];
      TXc12Table* table = model->Worksheets().Items(std::stoi(f[1]))->Tables().Add();
      table->SetName(FromHex(f[2]));
      table->SetRef(context->Tables.back().Info.Ref);
      table->SetHeaderRowCount(std::stoi(f[7]));
      table->SetTotalsRowCount(std::stoi(f[8]));
      for (size_t i = 0; i < ids.size(); ++i) {
        TXc12TableColumn* column = table->TableColumns().Add();
        column->SetId(ids[i]);
        column->SetName(cols[i]);
      }
    } else if (kind == "C" || kind == "H") {
      const bool isShared = kind == "H";
      TFormula formula;
      formula.File = file;
      formula.Kind = isShared ? "shared" : f[1];
      const int32_t sheet = std::stoi(f[isShared ? 1 : 2]);
      formula.Cell = isShared ? f[3] : f[3];
      formula.Text = FromHex(f[isShared ? 4 : 4]);
      formula.Expected = f[5];
      int32_t col = -1, row = -1;
      CellOf(isShared ? f[2] : f[3], col, row);
      const std::string where = file + " " + formula.Kind + " " + formula.Cell + ": " + U8(formula.Text);
      std::vector<TXLSPtgs> first, second;
      try {
        handler->EncodeFormula(formula.Text, first, sheet, col, row, true);
        if (isShared) {
          // The child's code: the master's, moved by the distance.
          int32_t childCol = -1, childRow = -1;
          CellOf(f[3], childCol, childRow);
          handler->AdjustCell(first.data(), static_cast<int32_t>(first.size()), childCol - col, childRow - row,
                              false);
          ++shared;
        }
        formula.Decoded =
            handler->DecodeFormula(nullptr, sheet, first.data(), static_cast<int32_t>(first.size()), true);
        // The workbook model's service gives the same code and text.
        std::vector<TXLSPtgs> viaModel;
        modelHandler->EncodeFormula(formula.Text, viaModel, sheet, col, row, true);
        if (isShared) {
          int32_t childCol = -1, childRow = -1;
          CellOf(f[3], childCol, childRow);
          modelHandler->AdjustCell(viaModel.data(), static_cast<int32_t>(viaModel.size()), childCol - col,
                                   childRow - row, false);
        }
        if (viaModel != first ||
            modelHandler->DecodeFormula(nullptr, sheet, viaModel.data(), static_cast<int32_t>(viaModel.size()),
                                        true) != formula.Decoded) {
          ++modelMismatches;
          report.push_back("the workbook model differs: " + where);
        }
        if (!isShared) {
          handler->EncodeFormula(formula.Decoded, second, sheet, col, row, true);
          if (first != second) {
            ++byteMismatches;
            report.push_back("bytes differ: " + where + " -> " + U8(formula.Decoded));
          }
          exact += formula.Decoded == formula.Text;
          // The French display form reads back in locale mode to the same
          // code, except where 15 digits do not hold a number exactly.
          const std::u16string french =
              handler->DecodeFormula(nullptr, sheet, first.data(), static_cast<int32_t>(first.size()), false);
          handler->EncodeFormula(french, second, sheet, col, row, false);
          if (first != second) {
            ++frenchMismatches;
            report.push_back("French text reads back differently: " + where + " -> " + U8(french));
          }
        }
      } catch (const EXLSException& e) {
        ++failed;
        ++failures[e.what()];
        report.push_back("not encoded: " + where + " (" + e.what() + ")");
        continue;
      }
      formulas.push_back(std::move(formula));
    }
  }

  // The decoded texts as openpyxl reads them.
  const auto dir = test::MakeTempDir("formula_corpus");
  {
    std::ofstream out(dir / "decoded.tsv");
    for (size_t i = 0; i < formulas.size(); ++i) out << i << '\t' << ToHex(formulas[i].Decoded) << '\n';
  }
  const test::TCommandResult normalised = test::RunPython(kScript, {"normalise", (dir / "decoded.tsv").string()});
  ASSERT_EQ(normalised.ExitCode, 0) << normalised.Output;
  int32_t textMismatches = 0;
  for (const std::string& line : test::SplitLines(normalised.Output)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    const TFormula& formula = formulas.at(std::stoul(f[0]));
    if (f[1] != formula.Expected) {
      ++textMismatches;
      report.push_back("text differs: " + formula.File + " " + formula.Kind + " " + formula.Cell + ": " +
                       U8(formula.Text) + " -> " + U8(formula.Decoded) + " (expected " +
                       U8(FromHex(formula.Expected)) + ")");
    }
  }

  std::cout << "corpus: " << files << " workbooks read (openpyxl could not load " << skipped
            << " packages; of those that open as ZIP only the sheets, names and shared formulas are read), "
            << formulas.size() + failed - shared << " formulas (" << exact << " decoded to their very text) and "
            << shared << " shared-formula children; " << failed << " not encoded, " << byteMismatches
            << " re-encoded differently, " << frenchMismatches << " differently from French text, "
            << textMismatches << " decoded differently, " << modelMismatches << " differently on the model\n";
  for (const std::string& r : report) std::cout << "  " << r << "\n";
  EXPECT_GT(files, 40);
  EXPECT_GT(formulas.size(), 5000u);
  EXPECT_GT(shared, 2500);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(byteMismatches, 0);
  EXPECT_EQ(frenchMismatches, 0);
  EXPECT_EQ(modelMismatches, 0);
  EXPECT_EQ(textMismatches, 0);
}

}  // namespace
}  // namespace xls
