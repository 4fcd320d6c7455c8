// Every formula of the BIFF8 workbooks of the corpus (FORMULA, ARRAY,
// SHRFMLA and NAME records):
// - encoding the decoded text gives the same tokens back, apart from the
//   normalisations of NormaliseTokens (FormulaCorpusSupport.h);
// - the decoded text of every formula cell equals what LibreOffice writes
//   when it converts the file to .xlsx (read with openpyxl), after
//   normalising letter case, blanks and sheet-name quotes.
// The formulas that differ are sorted by reason; each reason is pinned by a
// small test of its own in the other formula tests, and a difference with no
// known reason fails.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "FormulaCorpusSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/ExcelFunctions.h"

namespace xls {
namespace {

// The position of a path in this list matters to the LibreOffice test: the first file is linked
// there as f0.xls and looked up again as f0.xlsx.
std::vector<std::filesystem::path> Biff8Files() {
  std::vector<std::filesystem::path> files;
  for (const std::string& path : test::CatalogueFiles({"xls-biff8"})) files.push_back(test::CorpusDir() / path);
  return files;
}

// Two lowercase digits a byte and nothing between them, so bytes 0x1E 0x05 give "1e05".
std::string TokenHex(const std::vector<uint8_t>& AData) {
  static const char* kDigits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : AData) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

// Token bytes with the operand class bits cleared.
std::vector<uint8_t> WithoutClasses(const std::vector<uint8_t>& ATokens) {
  std::vector<uint8_t> out = ATokens;
  size_t pos = 0;
  while (pos < out.size()) {
    const int32_t size = BIFFTokenSize(out, pos);
    // An unknown token or one cut short has no usable size. The walk stops there and leaves the
    // remaining bytes as they are; without this the position would not move forward.
    if (size <= 0) break;
    // A token with classes has three codes 0x20 apart, so 0x24, 0x44 and 0x64 all become 0x24.
    // Codes below 0x20 carry no class and stay unchanged.
    if (out[pos] >= 0x20 && out[pos] < 0x80) out[pos] = static_cast<uint8_t>((out[pos] & 0x1F) | 0x20);
    pos += static_cast<size_t>(size);
  }
  return out;
}

void PrintCounts(const char* ATitle, int32_t ATotal, int32_t ASame, const std::map<std::string, int32_t>& AReasons) {
  std::cout << "[ corpus  ] " << ATitle << ": " << ATotal << " formulas, " << ASame << " the same\n";
  for (const auto& [reason, count] : AReasons) std::cout << "[ corpus  ]   " << count << "  " << reason << "\n";
}

// Each formula counted in total ends as the same, under one reason or as a test failure, so in a
// passing run the printed counts add up to the total.
TEST(BiffFormulaCorpus, EncodingTheDecodedTextGivesTheTokensBack) {
  XLS_REQUIRE_CORPUS();
  int32_t total = 0, same = 0, books = 0;
  std::map<std::string, int32_t> reasons;
  for (const std::filesystem::path& file : Biff8Files()) {
    test::TCorpusBook book;
    // A workbook that cannot be read is passed over here; the minimum number of books at the end
    // keeps the test from passing with too few of them.
    if (!test::ReadCorpusBook(file, book)) continue;
    ++books;
    TFormulaHandler& handler = *book.Handler;
    const TExternalNames& ext = handler.ExternalNames();
    // Maps an EXTERNSHEET index to the first entry with the same book and sheet range: if entries
    // 2 and 5 are equal, both give 2. Tokens that reach the same sheets through different entries
    // then compare equal. An index outside the table is returned as it is, since there is no entry
    // to compare.
    const auto canonical = [&](uint16_t AIndex) -> uint16_t {
      if (AIndex >= ext.ExtSheetCount()) return AIndex;
      const TExtSheet& e = ext.ExtSheets(AIndex);
      for (uint16_t j = 0; j < AIndex; ++j) {
        const TExtSheet& o = ext.ExtSheets(j);
        if (o.SupBook == e.SupBook && o.FirstSheet == e.FirstSheet && o.LastSheet == e.LastSheet) return j;
      }
      return AIndex;
    };
    const auto internal = [&](uint16_t AIndex) { return ext.IsSelf(AIndex) >= 0; };
    for (const test::TCorpusFormula& f : book.Formulas) {
      if (f.Kind == "SHARED") continue;  // the SHRFMLA record stands for its cells
      ++total;
      const std::string where = file.filename().string() + " " + f.Kind + " " + TokenHex(f.Tokens);
      // There is nothing to decode or compare, but the formula is already part of total, so it
      // needs a reason of its own.
      if (f.Tokens.empty()) {
        ++reasons["a name without definition decodes to [ERROR]"];
        continue;
      }
      // The comparison below uses this copy. For a SHRFMLA it holds the tokens converted for the
      // cell at f.Row and f.Col, which is the form the encoder's output can be held against.
      test::TCorpusFormula g = f;
      if (f.Kind == "SHRFMLA") ConvertSharedFormula(true, g.Tokens, f.Row, f.Col);
      std::u16string text;
      try {
        handler.DecodeFormulaRel(g.Wrapped(), text, f.Row, f.Col, f.Sheet);
      } catch (const EBIFFFormulaError& e) {
        // Only the message text tells the accepted errors from real failures, so a change to the
        // decoder's wording has to be repeated here.
        const std::string m = e.what();
        if (m.find("Macro command") != std::string::npos)
          ++reasons["macro commands (macro sheet) are not decoded"];
        else if (m.find("EXTERNSHEET index") != std::string::npos)
          ++reasons["EXTERNSHEET index outside the table (malformed file)"];
        else
          ADD_FAILURE() << where << ": " << m;
        continue;
      }
      std::vector<uint8_t> buf(70000);
      // The operand classes in the encoded tokens depend on where the formula stands, so the
      // encoder is told the class wanted for the result: reference for a name, array for an array
      // formula, and 0 for cell formulas and shared ones.
      const uint8_t returnClass = f.Kind == "NAME" ? kPtgClassRef : f.Kind == "ARRAY" ? kPtgClassArray : 0;
      int32_t n = 0;
      try {
        n = handler.EncodeFormula(text, returnClass, static_cast<int32_t>(buf.size()), buf.data());
      } catch (const EEncodeFormulaError& e) {
        const std::string m = e.what();
        // The name of the refused function follows this text, which is 22 characters long, hence
        // the offset in the lookup. Without the text fn stays null and the macro reason cannot
        // apply.
        const size_t at = m.find("Invalid function name ");
        const TExcelFunctions* fn = at == std::string::npos ? nullptr
                                    : ExcelFunctionById(FindExcelFunction(U16(m.substr(at + 22))));
        if (fn && fn->Macro)
          ++reasons["macro-sheet functions in cell formulas are refused"];
        else if (m.find("Invalid 3D name") != std::string::npos && text.rfind(u"'!'", 0) == 0)
          ++reasons["an external SUPBOOK without a path cannot be named"];
        else
          ADD_FAILURE() << where << ": " << U8(text) << ": " << m;
        continue;
      }
      // The encoder returns the length of the tokens alone and puts the data of array constants
      // right behind them, so the buffer is split at n.
      const std::vector<uint8_t> tokens(buf.begin(), buf.begin() + n);
      const std::vector<uint8_t> extra(buf.begin() + n, buf.begin() + n + handler.Encoder().ArrayDataSize());
      std::vector<uint8_t> a1, b1, a2, b2;
      bool v1 = false, v2 = false;
      // Both sides go through the same normalisation with the same two index functions, so a
      // difference left afterwards does not come from how one side was prepared.
      test::NormaliseTokens(g.Tokens, g.Extra, a1, b1, v1, canonical, internal);
      test::NormaliseTokens(tokens, extra, a2, b2, v2, canonical, internal);
      if (a1 == a2 && b1 == b2 && v1 == v2) {
        ++same;
      } else if (b1 == b2 && v1 == v2 && WithoutClasses(a1) == WithoutClasses(a2) && text.find(u"_xlfn.") != std::u16string::npos) {
        // Accepted only when the array data and the volatility agree and the tokens are equal once
        // their classes are cleared; any other difference in a formula with _xlfn. still fails.
        ++reasons["argument classes of functions BIFF8 does not know (_xlfn.)"];
      } else if (a1 == a2 && b1 == b2 && v1 && !v2) {
        // Accepted in one direction only: the file marks the formula volatile and the encoder does
        // not. The opposite case is a failure.
        ++reasons["volatility of add-in functions is not known"];
      } else {
        ADD_FAILURE() << where << ": " << U8(text) << "\n  file    " << TokenHex(a1) << " " << TokenHex(b1) << " " << v1
                      << "\n  encoded " << TokenHex(a2) << " " << TokenHex(b2) << " " << v2;
      }
    }
  }
  PrintCounts("encode(decode(tokens))", total, same, reasons);
  // Lower bounds, so that a run that reads few books, or puts most formulas under a reason, does
  // not pass.
  EXPECT_GT(books, 80);
  EXPECT_GT(same, 16000);
}

// Letter case, blanks, sheet-name quotes, TRUE() for TRUE, three-digit
// exponents and the _xlfn. prefix do not count.
std::string NormaliseText(const std::string& AText) {
  std::string out;
  bool quoted = false;
  for (char c : AText) {
    // A doubled quote inside a string flips the state twice and so leaves it as it was. Text in
    // strings keeps its case, blanks and apostrophes, while 'My Sheet'!a1 outside them becomes
    // MYSHEET!A1.
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\'')) continue;
    out += quoted ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const auto replaceAll = [&](const std::string& AFrom, const std::string& ATo) {
    // The search goes on behind the inserted text, so a replacement is not itself searched again.
    for (size_t p = out.find(AFrom); p != std::string::npos; p = out.find(AFrom, p + ATo.size()))
      out.replace(p, AFrom.size(), ATo);
  };
  // These patterns are in capitals because the text outside strings has been upper-cased by now.
  // An exponent loses one leading zero, so 1E+020 becomes 1E+20.
  replaceAll("TRUE()", "TRUE");
  replaceAll("FALSE()", "FALSE");
  replaceAll("E+0", "E+");
  replaceAll("E-0", "E-");
  replaceAll("_XLFN.", "");
  return out;
}

TEST(BiffFormulaCorpus, DecodedTextMatchesLibreOffice) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = test::MakeTempDir("biff_formula_lo");
  const std::vector<std::filesystem::path> files = Biff8Files();
  std::vector<std::string> links;
  // Numbered links keep files of the same name in different corpus folders from overwriting each
  // other's output, and the number leads back to the file.
  for (size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path link = dir / ("f" + std::to_string(i) + ".xls");
    std::filesystem::create_symlink(files[i], link);
    links.push_back(link.string());
  }
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice(links, "xlsx", dir, 900)) << "soffice failed";
  // Prints one line for each formula cell: file, sheet, row, column and text, separated by tabs.
  // Rows and columns are made zero-based to match the corpus formulas, and the leading equals sign
  // is dropped. Workbooks openpyxl cannot load, and formula values that are not plain strings, are
  // left out.
  const std::string script =
      "import sys, os, openpyxl\n"
      "for fn in sys.argv[1:]:\n"
      "    try:\n"
      "        wb = openpyxl.load_workbook(fn)\n"
      "    except Exception:\n"
      "        continue\n"
      "    for si, ws in enumerate(wb.worksheets):\n"
      "        for row in ws.iter_rows():\n"
      "            for c in row:\n"
      "                if c.data_type == 'f' and isinstance(c.value, str):\n"
      "                    v = c.value[1:] if c.value.startswith('=') else c.value\n"
      "                    print(os.path.basename(fn), si, c.row - 1, c.column - 1, v, sep='\\t')\n";
  std::vector<std::string> xlsx;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path out = dir / ("f" + std::to_string(i) + ".xlsx");
    if (std::filesystem::exists(out)) xlsx.push_back(out.string());
  }
  const test::TCommandResult lo = test::RunPython(script, xlsx);
  ASSERT_EQ(lo.ExitCode, 0);
  std::map<std::string, std::string> loText;  // "fN.xlsx sheet row col" -> formula
  for (const std::string& line : test::SplitLines(lo.Output)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    // Anything with fewer than five fields is not a complete row, such as the rest of a formula
    // that contains a line break.
    if (cols.size() >= 5) loText[cols[0] + " " + cols[1] + " " + cols[2] + " " + cols[3]] = cols[4];
  }
  int32_t total = 0, same = 0;
  std::map<std::string, int32_t> reasons;
  for (size_t i = 0; i < files.size(); ++i) {
    test::TCorpusBook book;
    if (!test::ReadCorpusBook(files[i], book)) continue;
    std::vector<std::string> sheetNames;
    // The names get the same normalisation as the formulas, or they would not be found in them
    // below.
    for (const std::u16string& s : book.Sheets) sheetNames.push_back(NormaliseText(U8(s)));
    for (const test::TCorpusFormula& f : book.Formulas) {
      // Here the cells that share a formula are compared one by one, and the SHRFMLA record is
      // left out; the token test does the reverse.
      if (f.Kind != "FORMULA" && f.Kind != "ARRAY" && f.Kind != "SHARED") continue;
      const auto it = loText.find("f" + std::to_string(i) + ".xlsx " + std::to_string(f.Sheet) + " " +
                                  std::to_string(f.Row) + " " + std::to_string(f.Col));
      // A cell for which LibreOffice gave no formula text is not counted in total.
      if (it == loText.end()) continue;
      ++total;
      std::u16string text;
      try {
        book.Handler->DecodeFormulaRel(f.Wrapped(), text, f.Row, f.Col, f.Sheet);
      } catch (const EBIFFFormulaError& e) {
        if (std::string(e.what()).find("Macro command") != std::string::npos)
          ++reasons["macro commands (macro sheet) are not decoded"];
        else
          ADD_FAILURE() << files[i] << ": " << e.what();
        continue;
      }
      const std::string ours = NormaliseText(U8(text));
      const std::string theirs = NormaliseText(it->second);
      if (ours == theirs) {
        ++same;
        continue;
      }
      // Our text with the sheet qualifiers of defined names removed.
      std::string unqualified = ours;
      // With a sheet named Data, DATA!RATE*2 becomes RATE*2. The search resumes at the place of
      // the removal, because the text behind it has moved there.
      for (const std::string& s : sheetNames)
        for (size_t p = unqualified.find(s + "!"); p != std::string::npos; p = unqualified.find(s + "!", p))
          unqualified.erase(p, s.size() + 1);
      const auto has = [](const std::string& AText, const char* APart) { return AText.find(APart) != std::string::npos; };
      std::string reason;
      // The first test that fits names the reason, so their order decides where a formula with
      // several differences is counted. The 3-D test needs a colon before the first exclamation
      // mark, as in SHEET1:SHEET3!A1; the colon of an ordinary area such as SHEET1!A1:B2 comes
      // after it.
      if (theirs.find('[') != std::string::npos && theirs.find(']') != std::string::npos)
        reason = "external workbooks: LibreOffice writes [n] for the link";
      else if (has(theirs, "#NAME"))
        reason = "names and functions LibreOffice does not resolve (#NAME?)";
      else if (has(ours, "#REF!"))
        reason = "references to deleted cells or sheets: LibreOffice leaves out the sheet";
      else if (has(ours, ":") && has(theirs, ":") && ours.find('!') != std::string::npos &&
               ours.substr(0, ours.find('!')).find(':') != std::string::npos)
        reason = "3-D references over a range of sheets: LibreOffice writes the cell as an area";
      else if (has(ours, "65536"))
        reason = "whole columns: LibreOffice writes A:A";
      else if (has(ours, ",,") || has(ours, ",)") || has(ours, "#VALUE!") || has(ours, "#NAME?"))
        reason = "missing arguments and error constants: LibreOffice writes 0 or nothing";
      else if (has(ours, "DBCS(") || has(ours, "USDOLLAR(") || has(ours, "HYPGEOMDIST("))
        reason = "functions LibreOffice renames (DBCS, USDOLLAR, HYPGEOMDIST)";
      else if (unqualified == theirs)
        reason = "names of one sheet qualified with the sheet where their text is shared";
      if (reason.empty())
        ADD_FAILURE() << files[i].filename() << " sheet " << f.Sheet << " row " << f.Row << " col " << f.Col
                      << "\n  ours        " << U8(text) << "\n  LibreOffice " << it->second;
      else
        ++reasons[reason];
    }
  }
  PrintCounts("decoded text against LibreOffice", total, same, reasons);
  // If the keys of the two sides stopped matching, every formula would be skipped and nothing
  // would fail but this bound.
  EXPECT_GT(total, 30000);
  std::error_code ec;
  // Removes the links, not the corpus files they point to. With the error code a failed removal
  // does not throw and does not fail the test.
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace xls
