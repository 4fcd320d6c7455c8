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

// Takes two hex digits per byte and reads the bytes as UTF-8, so "4131" gives "A1"; an odd last
// digit is dropped. Hex keeps tabs, commas and line breaks inside names and formulas from being
// taken for separators of the script's output.
std::u16string FromHex(const std::string& AHex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < AHex.size(); i += 2) bytes += static_cast<char>(std::stoi(AHex.substr(i, 2), nullptr, 16));
  return U16(bytes);
}

// The loop variable is unsigned so that a byte above 0x7F prints as two digits and not as a
// sign-extended int: "é" gives "c3a9". The buffer holds those two digits and the terminator.
std::string ToHex(const std::u16string& AText) {
  std::string out;
  char part[3];
  for (unsigned char c : U8(AText)) {
    std::snprintf(part, sizeof(part), "%02x", c);
    out += part;
  }
  return out;
}

// std::getline yields nothing after a trailing tab, so the empty last field is added by hand: "a"
// plus a tab gives two fields, the second empty. An empty line gives no fields at all.
std::vector<std::string> Fields(const std::string& ALine) {
  std::vector<std::string> f;
  std::stringstream ss(ALine);
  std::string s;
  while (std::getline(ss, s, '\t')) f.push_back(s);
  if (!ALine.empty() && ALine.back() == '\t') f.emplace_back();
  return f;
}

// Empty text leaves both outputs untouched, so a caller that starts them at -1 keeps -1 for a
// formula that belongs to no cell.
bool CellOf(const std::string& AText, int32_t& ACol, int32_t& ARow) {
  if (AText.empty()) return false;
  return A1TextToCell(U16(AText), ACol, ARow);
}

// Kept until the second run of the script. The position in the vector is the key by which a
// normalised text finds its formula again, so entries must not be reordered or removed in between.
struct TFormula {
  std::string File, Kind, Cell;
  std::u16string Text;
  std::string Expected;  // normalised by openpyxl's side, hex
  std::u16string Decoded;
};

// Runs in three stages: the script extracts the corpus as tagged lines, the loop encodes and
// decodes each formula, and the script then normalises the decoded texts in one batch for
// comparison. Mismatches are counted and reported, not asserted on the spot, so one bad formula
// does not hide the others.
TEST(FormulaCorpus, EveryFormulaEncodesAndDecodesAgain) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const test::TCommandResult extracted = test::RunOracle("formula_cases.py", {"extract", test::CorpusDir().string()});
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

  // The lines depend on their order. An F line starts a workbook and replaces both contexts; its
  // sheets, names, external books and tables must come before the formulas that use them, and a
  // formula line ahead of the first F line would find no handler.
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
      // Cuts the corpus directory and the separator after it, leaving a path relative to the
      // corpus for the reports.
      file = f[1].substr(test::CorpusDir().string().size() + 1);
      context = std::make_unique<test::TTestFormulaContext>();
      handler = std::make_unique<TXLSFormulaHandler>(*context, TFormatSettings::French());
      // This handler was built on the old model, so it goes before that model is replaced.
      modelHandler.reset();
      model = std::make_unique<TXc12Manager>(&factory, &errors, TFormatSettings::French());
      model->CreateMembers();
      modelHandler = std::make_unique<TXLSFormulaHandler>(*model);
    } else if (kind == "S") {
      // Sheets go into both contexts in the same order, so a sheet index on a later line means the
      // same sheet in both.
      context->Sheets.push_back(FromHex(f[1]));
      model->Worksheets().Add(-1)->SetName(FromHex(f[1]));
    } else if (kind == "N") {
      context->AddDefinedName(FromHex(f[2]), std::stoi(f[1]));
      model->Workbook().DefinedNames().Add(FromHex(f[2]), std::stoi(f[1]));
    } else if (kind == "X") {
      // The sheet names are a comma-separated list of hex strings; a missing third field gives a
      // book without sheets.
      test::TTestFormulaContext::TBook book{FromHex(f[1]), {}};
      std::stringstream ss(f.size() > 2 ? f[2] : "");
      std::string s;
      while (std::getline(ss, s, ',')) book.Sheets.push_back(FromHex(s));
      model->XLinks().AddXBook(book.FileName, book.Sheets);
      // Moved from last, because the model has just read the same book.
      context->Books.push_back(std::move(book));
    } else if (kind == "T") {
      // Field 9 lists the columns as id:name pairs with the name in hex, so "3:517479" is the
      // column Qty with id 3. The two vectors stay parallel.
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
      // AddTable is given names but no ids, so the ids from the workbook are put in afterwards.
      // The model's columns get the same ones below, as the two byte codes are compared later.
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
      // A C line holds kind, sheet, cell, text and expected text. An H line holds sheet, master
      // cell, child cell, the master's text and the text expected for the child.
      const bool isShared = kind == "H";
      TFormula formula;
      formula.File = file;
      formula.Kind = isShared ? "shared" : f[1];
      const int32_t sheet = std::stoi(f[isShared ? 1 : 2]);
      formula.Cell = isShared ? f[3] : f[3];
      formula.Text = FromHex(f[isShared ? 4 : 4]);
      formula.Expected = f[5];
      int32_t col = -1, row = -1;
      // For a shared formula this is the master's cell, since the text being encoded is the
      // master's; the child's cell comes in only when the code is moved.
      CellOf(isShared ? f[2] : f[3], col, row);
      const std::string where = file + " " + formula.Kind + " " + formula.Cell + ": " + U8(formula.Text);
      std::vector<TXLSPtgs> first, second;
      try {
        handler->EncodeFormula(formula.Text, first, sheet, col, row, true);
        if (isShared) {
          // The child's code: the master's, moved by the distance.
          int32_t childCol = -1, childRow = -1;
          CellOf(f[3], childCol, childRow);
          // With the master at B2 (1, 1) and the child at D5 (3, 4) the code moves by 2 columns
          // and 3 rows, so a relative A1 becomes C4.
          handler->AdjustCell(first.data(), static_cast<int32_t>(first.size()), childCol - col, childRow - row,
                              false);
          ++shared;
        }
        // Decoded after the move, so for a child this is the child's own text while Text remains
        // the master's.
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
        // Differing code and differing text count as one mismatch; the text is not decoded again
        // when the code already differs.
        if (viaModel != first ||
            modelHandler->DecodeFormula(nullptr, sheet, viaModel.data(), static_cast<int32_t>(viaModel.size()),
                                        true) != formula.Decoded) {
          ++modelMismatches;
          report.push_back("the workbook model differs: " + where);
        }
        // A child is left out here because its Text is the master's and cannot be compared with
        // Decoded. Its check is the expected text after the loop.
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
        // A formula that fails is not stored, so it gets no line in decoded.tsv and is added
        // separately to the total in the summary.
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
    // The enclosing block closes the stream, so the file is complete before the script opens it.
    std::ofstream out(dir / "decoded.tsv");
    for (size_t i = 0; i < formulas.size(); ++i) out << i << '\t' << ToHex(formulas[i].Decoded) << '\n';
  }
  const test::TCommandResult normalised = test::RunOracle("formula_cases.py", {"normalise", (dir / "decoded.tsv").string()});
  ASSERT_EQ(normalised.ExitCode, 0) << normalised.Output;
  int32_t textMismatches = 0;
  for (const std::string& line : test::SplitLines(normalised.Output)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    const TFormula& formula = formulas.at(std::stoul(f[0]));
    // Both sides are hex of normalised text, so they are compared as they stand and turned back
    // into text only for the report.
    if (f[1] != formula.Expected) {
      ++textMismatches;
      report.push_back("text differs: " + formula.File + " " + formula.Kind + " " + formula.Cell + ": " +
                       U8(formula.Text) + " -> " + U8(formula.Decoded) + " (expected " +
                       U8(FromHex(formula.Expected)) + ")");
    }
  }

  // The stored formulas include the children but not the failures: 6000 stored with 2600 children
  // and 2 failures count as 3402 formulas.
  std::cout << "corpus: " << files << " workbooks read (openpyxl could not load " << skipped
            << " packages; of those that open as ZIP only the sheets, names and shared formulas are read), "
            << formulas.size() + failed - shared << " formulas (" << exact << " decoded to their very text) and "
            << shared << " shared-formula children; " << failed << " not encoded, " << byteMismatches
            << " re-encoded differently, " << frenchMismatches << " differently from French text, "
            << textMismatches << " decoded differently, " << modelMismatches << " differently on the model\n";
  for (const std::string& r : report) std::cout << "  " << r << "\n";
  // The lower bounds keep an almost empty extraction from passing, since the mismatch counters
  // would then stay at zero.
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
