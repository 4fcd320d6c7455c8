// The sheet-level records of the corpus workbooks: conditional formats,
// data validations and autofilters read and written back, merged cells
// against xlrd, and conditional formats and validations against the .xlsx
// that LibreOffice makes of the same file (read by openpyxl).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SheetStateOracle.h"
#include "SheetStateTestSupport.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {
namespace {

using test::TRecord;
using test::TSheetState;

// Keeps one workbook together with the states read from its sheets. The structs are held by
// unique_ptr, so a plain pointer to one stays good while the list that owns it grows or is moved.
struct TFileStates {
  std::string Path;
  test::TTestBook Book{{}};
  std::vector<std::unique_ptr<TSheetState>> Sheets;
};

// Every readable BIFF8 file of the corpus with its sheet states.
std::vector<std::unique_ptr<TFileStates>> ReadCorpus() {
  std::vector<std::unique_ptr<TFileStates>> out;
  for (const std::string& path : test::CatalogueFiles({"xls-biff8"})) {
    // Allocated before reading, because ReadSheetStates fills Book and Sheets in place. A file
    // that is skipped below is simply dropped with this pointer.
    auto f = std::make_unique<TFileStates>();
    f->Path = path;
    std::string why;
    try {
      // Containers that cannot be opened are the compound-file layer's
      // business, not these records'.
      TXLSStream probe;
      // This open has its own try, so that a container fault skips the file quietly, while a fault
      // in the sheet records further down counts as a test failure.
      probe.OpenStorageRead(test::CorpusDir() / path);
    } catch (const EXLSException&) {
      continue;
    }
    try {
      // Two outcomes are kept apart here: an answer of false leaves the file out without a
      // failure, an exception is reported with the path. Either way the loop goes on, so one bad
      // file does not hide the others.
      if (!test::ReadSheetStates(test::CorpusDir() / path, f->Book, f->Sheets, why)) continue;
    } catch (const EXLSException& e) {
      ADD_FAILURE() << path << ": " << e.what();
      continue;
    }
    out.push_back(std::move(f));
  }
  return out;
}

TEST(SheetStateCorpus, GroupsAreWrittenBackAsRead) {
  XLS_REQUIRE_CORPUS();
  // These counters are checked against floors at the end. Without them the test would pass with
  // nothing compared if the corpus yielded no sheets.
  int cfGroups = 0, dvRules = 0, filters = 0;
  for (const auto& file : ReadCorpus()) {
    for (const auto& sheet : file->Sheets) {
      SCOPED_TRACE(file->Path + " / " + U8(sheet->Name));
      // Conditional formats: the very records that were read.
      cfGroups += sheet->CondFmts.Count();
      // The whole record lists are compared, so a group that is lost, added or moved fails as well
      // as a changed byte.
      EXPECT_EQ(test::WrittenRecords([&](TXLSStream& AStream) { sheet->CondFmts.SaveToStream(AStream); }),
                sheet->CFRecords);
      // Validations: every rule as read (8-bit texts are written as UTF-16).
      const auto dv = test::WrittenRecords([&](TXLSStream& AStream) { sheet->Validations.SaveToStream(AStream); });
      // The sizes must agree before the loops index both lists with one counter. A mismatch ends
      // the whole test, not just this sheet.
      ASSERT_EQ(dv.size(), sheet->DVRecords.size());
      if (!dv.empty()) {
        // Record 0 is the head of the validation list and holds no rule text, so it can be
        // compared as it is.
        EXPECT_EQ(dv[0], sheet->DVRecords[0]);
      }
      // Starts at 1 to pass over the head record. With no validations the size is 0 and the loop
      // does not run.
      for (size_t i = 1; i < dv.size(); ++i) {
        // Both bodies go through the same reader and are then built again, so a text stored with
        // 8-bit characters and its UTF-16 form come out equal, while a real change of the rule
        // still shows.
        TDataValidation read, written;
        read.ReadRecord(sheet->DVRecords[i].Body);
        written.ReadRecord(dv[i].Body);
        EXPECT_EQ(written.RecordBody(), read.RecordBody());
        EXPECT_EQ(written.OptionWord(), read.OptionWord());
        EXPECT_EQ(written.InputMsg(), read.InputMsg());
        ++dvRules;
      }
      // Autofilter: the same records, each filter with the same conditions.
      const auto af = test::WrittenRecords([&](TXLSStream& AStream) { sheet->Filters.SaveToStream(AStream); });
      ASSERT_EQ(af.size(), sheet->AFRecords.size());
      for (size_t i = 0; i < af.size(); ++i) {
        EXPECT_EQ(af[i].Id, sheet->AFRecords[i].Id);
        // Only the filter records themselves (0x009E) are compared by meaning. The other records
        // of the group have to match exactly.
        if (af[i].Id != 0x009E) {
          EXPECT_EQ(af[i], sheet->AFRecords[i]);
          continue;
        }
        TAutoFilter read, written;
        read.LoadFromRecord(sheet->AFRecords[i].Body);
        written.LoadFromRecord(af[i].Body);
        EXPECT_EQ(written.RecordBody(), read.RecordBody());
        ++filters;
      }
    }
  }
  // The corpus holds all three kinds.
  EXPECT_GT(cfGroups, 30);
  EXPECT_GT(dvRules, 100);
  EXPECT_GT(filters, 5);
}

TEST(SheetStateCorpus, MergedCellsEqualXlrds) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("xlrd");
  // Prints one tab-separated line per merged area, or the path and ERROR for a file that xlrd
  // cannot open. xlrd fills merged_cells of an .xls only when formatting_info is on; without it
  // the oracle's set would be empty.
  const char* script = R"(
import sys, xlrd
for path in sys.argv[1:]:
    try:
        bk = xlrd.open_workbook(path, formatting_info=True)
    except Exception as e:
        print(path + '\tERROR')
        continue
    for sh in bk.sheets():
        for rlo, rhi, clo, chi in sh.merged_cells:
            print('%s\t%s\t%d:%d:%d:%d' % (path, sh.name, rlo, rhi, clo, chi))
)";
  std::vector<std::string> args;
  const auto files = ReadCorpus();
  // The full path is handed over in the same string form that is built again below, because it is
  // part of the lines compared and the key into the failed set.
  for (const auto& f : files) args.push_back((test::CorpusDir() / f->Path).string());
  const auto result = test::RunPython(script, args);
  ASSERT_EQ(result.ExitCode, 0);
  std::set<std::string> xlrd, ours, failed;
  for (const std::string& line : test::SplitLines(result.Output)) {
    if (line.ends_with("\tERROR")) {
      // Cuts the 6 characters of the tab and ERROR, which leaves the bare path.
      failed.insert(line.substr(0, line.size() - 6));
    } else if (!line.empty()) {
      xlrd.insert(line);
    }
  }
  int compared = 0;
  for (const auto& f : files) {
    const std::string path = (test::CorpusDir() / f->Path).string();
    // A file that xlrd refused is left out on our side too; otherwise all its areas would be
    // listed as read only by us.
    if (failed.count(path)) continue;
    ++compared;
    for (const auto& sheet : f->Sheets)
      for (int32_t i = 0; i < sheet->Merged.Count(); ++i) {
        const TCellArea97& a = *sheet->Merged[i];
        // xlrd's upper bounds are exclusive and ours are inclusive, hence the + 1. An area over
        // rows 0 to 1 and columns 0 to 2 becomes 0:2:0:3. The order of rows before columns has to
        // follow the script's print.
        ours.insert(path + "\t" + U8(sheet->Name) + "\t" + std::to_string(a.Row1()) + ":" +
                    std::to_string(a.Row2() + 1) + ":" + std::to_string(a.Col1()) + ":" +
                    std::to_string(a.Col2() + 1));
      }
  }
  EXPECT_GT(compared, 50);
  // Counts distinct lines, since the set folds duplicates. Together with the floor on files it
  // keeps two nearly empty sets from passing as equal.
  EXPECT_GT(ours.size(), 700u);
  std::vector<std::string> onlyOurs, onlyXlrd;
  // set_difference needs sorted input, which std::set gives. Taking it both ways tells areas we
  // invent from areas we miss.
  std::set_difference(ours.begin(), ours.end(), xlrd.begin(), xlrd.end(), std::back_inserter(onlyOurs));
  std::set_difference(xlrd.begin(), xlrd.end(), ours.begin(), ours.end(), std::back_inserter(onlyXlrd));
  // The streamed part is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(onlyOurs.empty()) << onlyOurs.size() << " areas only we read, e.g. " << onlyOurs.front();
  EXPECT_TRUE(onlyXlrd.empty()) << onlyXlrd.size() << " areas only xlrd read, e.g. " << onlyXlrd.front();
}


TEST(SheetStateCorpus, ValidationsAndConditionalFormatsEqualLibreOffices) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  XLS_REQUIRE_LIBREOFFICE();
  const auto files = ReadCorpus();
  const std::filesystem::path dir = test::MakeTempDir("sheetstate_lo");
  std::vector<const TFileStates*> picked;
  std::vector<std::string> inputs;
  for (const auto& f : files) {
    bool any = false;
    for (const auto& s : f->Sheets) any = any || s->Validations.Count() > 0 || s->CondFmts.Count() > 0;
    if (!any) continue;
    // The copies are named 0.xls, 1.xls and so on. Corpus files from different folders may share a
    // name and would collide in this one directory, and the number leads from the converted file
    // back to its entry in picked.
    const std::string name = std::to_string(picked.size()) + ".xls";
    std::filesystem::copy_file(test::CorpusDir() / f->Path, dir / name);
    inputs.push_back((dir / name).string());
    // A plain pointer is enough, as files owns the states until the test ends. It must be pushed
    // along with the input, so that position i means the same file in both lists.
    picked.push_back(f.get());
  }
  ASSERT_GE(picked.size(), 8u);
  XLS_ASSERT_CONVERTED(test::ConvertWithLibreOffice(inputs, "xlsx", dir, 600));
  // CompareWithXlsx adds to this count on each call, so it ends as the total over all converted
  // files.
  int compared = 0;
  for (size_t i = 0; i < picked.size(); ++i) {
    SCOPED_TRACE(picked[i]->Path);
    const std::filesystem::path xlsx = dir / (std::to_string(i) + ".xlsx");
    ASSERT_TRUE(std::filesystem::exists(xlsx));
    // The converter loses too much of autofilters to compare them here.
    for (const auto& line :
         test::CompareWithXlsx(xlsx, picked[i]->Sheets, dir / (std::to_string(i) + ".ours.json"), false, compared))
      ADD_FAILURE() << line;
  }
  EXPECT_GT(compared, 100);
}


// The test workbook of another reader's suite whose sheets are named after
// the filter they hold; its records were checked by hand against the names.
TEST(SheetStateCorpus, AutofiltersOfEveryKind) {
  XLS_REQUIRE_CORPUS();
  test::TTestBook book{{}};
  std::vector<std::unique_ptr<TSheetState>> sheets;
  std::string why;
  ASSERT_TRUE(test::ReadSheetStates(test::CorpusDir() / "sheetjs-test_files/AutoFilter.xls", book, sheets, why));
  struct TCond {
    TAutoFilterOperator Op;
    TAutoFilterDataType Type;
    double Float;
    std::u16string Text;
  };
  // One row per sheet: the filtered column counted from 0, how the two conditions are joined, the
  // whole option word and the conditions in use. The lowest bit of Options is set in just the two
  // aftOrFilter rows, so Join and Options must be changed together.
  struct TExpect {
    std::u16string Sheet;
    int32_t Column;
    TAutoFilterType Join;
    uint16_t Options;
    std::vector<TCond> Conds;
  } expect[] = {
      {u"One Cond", 0, aftAndFilter, 0x0004, {{afoEqual, afdtString, 0, u"1"}}},
      {u"Two Cond", 4, aftAndFilter, 0x0004, {{afoEqual, afdtString, 0, u"3"}}},
      // Top 10 items: the threshold value kept with the top-N bits.
      {u"Top10", 0, aftAndFilter, 0x0530, {{afoGreaterEqual, afdtFloat, 2, u""}}},
      {u"Bot10", 0, aftAndFilter, 0x0510, {{afoLessEqual, afdtFloat, 2, u""}}},
      {u"NE", 0, aftAndFilter, 0x0020, {{afoNotEqual, afdtFloat, 3, u""}}},
      {u"GT", 0, aftAndFilter, 0x0020, {{afoGreater, afdtFloat, 2, u""}}},
      {u"AND Bounding", 0, aftAndFilter, 0x0020, {{afoGreaterEqual, afdtFloat, 2, u""}, {afoLessEqual, afdtFloat, 4, u""}}},
      {u"OR Range", 0, aftOrFilter, 0x0021, {{afoGreaterEqual, afdtFloat, 4, u""}, {afoLessEqual, afdtFloat, 1, u""}}},
      // A filter of the later versions: no condition of this record's kinds.
      {u"Average", 0, aftOrFilter, 0x0001, {}},
  };
  for (const TExpect& e : expect) {
    SCOPED_TRACE(U8(e.Sheet));
    const auto it = std::find_if(sheets.begin(), sheets.end(), [&](const auto& s) { return s->Name == e.Sheet; });
    ASSERT_NE(it, sheets.end());
    const TAutoFilters& af = (*it)->Filters;
    EXPECT_EQ(af.DropDownCount(), 5);
    // Guards the index below. The entry itself may still be null, which stands for a column
    // without a filter.
    ASSERT_GT(af.Count(), e.Column);
    const TAutoFilter* f = af[e.Column];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->FilterType(), e.Join);
    EXPECT_EQ(f->Options(), e.Options);
    const TAutoFilterCondition* conds[] = {&f->Condition1(), &f->Condition2()};
    for (size_t k = 0; k < 2; ++k) {
      const TAutoFilterCondData& d = conds[k]->ConditionData();
      // Conditions beyond those listed must be unassigned. "One Cond" lists one, so its second
      // slot is checked here; "Average" lists none, so both are.
      if (k >= e.Conds.size()) {
        EXPECT_EQ(d.CompOperator, afoUnassigned);
        continue;
      }
      EXPECT_EQ(d.CompOperator, e.Conds[k].Op);
      EXPECT_EQ(d.DataType, e.Conds[k].Type);
      EXPECT_EQ(d.vFloat, e.Conds[k].Float);
      EXPECT_EQ(d.vString, e.Conds[k].Text);
    }
  }
  // What they mean: "AND Bounding" passes 2..4, "OR Range" all but 2..3.
  const auto sheet = [&](std::u16string_view AName) {
    return std::find_if(sheets.begin(), sheets.end(), [&](const auto& s) { return s->Name == AName; })->get();
  };
  // The loop above has already asserted that both sheets exist and have a filter in column 0, so
  // the pointers can be followed here.
  const TAutoFilter& bounding = *sheet(u"AND Bounding")->Filters[0];
  const TAutoFilter& range = *sheet(u"OR Range")->Filters[0];
  // Of the values 0 to 6, the first filter passes 2, 3 and 4, the second 0, 1, 4, 5 and 6. The
  // value 4 passes both, which checks that the bounds are inclusive.
  for (double v = 0; v <= 6; v += 1) {
    EXPECT_EQ(bounding.FilterFloatValue(v), v >= 2 && v <= 4) << v;
    EXPECT_EQ(range.FilterFloatValue(v), v >= 4 || v <= 1) << v;
  }
  // A sheet with drop-downs and no filter keeps them.
  EXPECT_EQ(sheet(u"Just Filter")->Filters.DropDownCount(), 5);
  EXPECT_EQ(sheet(u"No Filter")->Filters.DropDownCount(), 0);
}

}  // namespace
}  // namespace xls
