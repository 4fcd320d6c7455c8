// What a read tells its caller besides the cells: its progress as the
// records or rows go by, and the kind of failure when it cannot read the
// file (no workbook, a password, a damaged file).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileUtils.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/api/XLSReadFailures.h"
#include "workbook/api/XLSSpreadsheet.h"
#include "workbook/api/XLSWorksheet.h"

namespace xls {
namespace {

using namespace test;
namespace fs = std::filesystem;

class ReadProgressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Dir = MakeTempDir("api_read_progress");
    // Three sheets of 30,000 rows, texts and numbers, in both formats: each
    // worksheet part of the package is larger than the window the XML
    // reader takes at once, so its rows are seen at several places.
    TXLSSpreadsheet book;
    book.SetVersion(xvExcel97);
    while (book.Count() < 3) book.Add();
    for (int32_t s = 0; s < 3; ++s) {
      TXLSWorksheet& ws = *book[s];
      for (int32_t r = 0; r < KRows; ++r) {
        ws.SetAsString(0, r, U16("Titre " + std::to_string(r % 997)));
        ws.SetAsFloat(1, r, r * 1.5 + s);
        ws.SetAsString(2, r, U16("FRAB1240" + std::to_string(1000000 + r)));
        ws.SetAsFloat(3, r, r % 13);
      }
    }
    book.SaveToFile(PathToText(Dir / "rows.xls"), xvExcel97);
    book.SaveToFile(PathToText(Dir / "rows.xlsx"), xvExcel2007);
  }
  static constexpr int32_t KRows = 30000;
  static inline fs::path Dir;
};

struct TProgressCall {
  TXLSProgressType Type;
  TXLSProgressState State;
  double Value;
};

TEST_F(ReadProgressTest, AReadReportsItsProgressFromBeginToEndNeverGoingBack) {
  // At least this many distinct steps in between: a percent per record
  // stream for .xls, the window-sized pieces of each worksheet part for
  // .xlsx.
  for (const auto& [name, fewest] : {std::pair{"rows.xls", 50}, std::pair{"rows.xlsx", 6}}) {
    SCOPED_TRACE(name);
    TXLSSpreadsheet book;
    std::vector<TProgressCall> calls;
    book.SetOnProgress([&](TXLSProgressType AType, TXLSProgressState AState, double AValue) {
      calls.push_back({AType, AState, AValue});
    });
    book.LoadFromFile(PathToText(Dir / name));
    ASSERT_EQ(book.Count(), 3);
    EXPECT_EQ(book[2]->AsString(2, KRows - 1), U16("FRAB1240" + std::to_string(1000000 + KRows - 1)));
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().State, xpsBegin);
    EXPECT_EQ(calls.front().Value, 0);
    EXPECT_EQ(calls.back().State, xpsEnd);
    EXPECT_EQ(calls.back().Value, 1.0);
    double last = 0;
    int32_t steps = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].Type, xptReadFile) << "call " << i;
      if (i == 0 || i + 1 == calls.size()) continue;
      EXPECT_EQ(calls[i].State, xpsWork) << "call " << i;
      EXPECT_GT(calls[i].Value, last) << "call " << i;
      EXPECT_LE(calls[i].Value, 1.0) << "call " << i;
      last = calls[i].Value;
      ++steps;
    }
    EXPECT_GE(steps, fewest);
  }
}

TEST_F(ReadProgressTest, AReadThatFailsSaysWhatKindOfFileItFound) {
  WriteFileBytes(Dir / "text.xlsx", "Titre;Artiste;ISRC\nUne chanson;Zoé;FRAB12400001\n");
  fs::copy_file(Dir / "text.xlsx", Dir / "text.xls", fs::copy_options::overwrite_existing);
  {
    TXLSSpreadsheet locked;
    locked[0]->SetAsString(0, 0, u"secret");
    locked.SetPassword(u"motdepasse");
    locked.SaveToFile(PathToText(Dir / "locked.xlsx"));
  }
  const std::string whole = ReadFileBytes(Dir / "rows.xlsx");
  WriteFileBytes(Dir / "cut.xlsx", whole.substr(0, whole.size() / 2));
  const std::string xls = ReadFileBytes(Dir / "rows.xls");
  WriteFileBytes(Dir / "cut.xls", xls.substr(0, xls.size() / 2));

  enum TKind { kNotWorkbook, kPassword, kOther };
  struct TCase {
    const char* File;
    TKind Kind;
    const char* Text;  // the text the read raises, whatever its kind
  };
  for (const TCase& c : {TCase{"text.xlsx", kNotWorkbook, "XLSX File read error."},
                         TCase{"text.xls", kNotWorkbook, nullptr},
                         TCase{"locked.xlsx", kPassword, "Missing password"},
                         TCase{"cut.xlsx", kOther, nullptr},
                         TCase{"cut.xls", kOther, nullptr}}) {
    SCOPED_TRACE(c.File);
    TXLSSpreadsheet book;
    TKind kind = kOther;
    std::string text;
    try {
      book.LoadFromFile(PathToText(Dir / c.File));
      ADD_FAILURE() << "read";
    } catch (const EXLSNotWorkbook& e) {
      kind = kNotWorkbook;
      text = e.what();
    } catch (const EXLSPasswordError& e) {
      kind = kPassword;
      text = e.what();
    } catch (const EXLSException& e) {
      text = e.what();
    }
    EXPECT_EQ(kind, c.Kind) << text;
    EXPECT_FALSE(text.empty());
    if (c.Text) {
      EXPECT_EQ(text, c.Text);
    }
  }
  // A wrong password is the same kind.
  TXLSSpreadsheet book;
  book.SetPassword(u"autre");
  EXPECT_EQ(MessageOf<EXLSPasswordError>([&] { book.LoadFromFile(PathToText(Dir / "locked.xlsx")); }),
            "Wrong password");
  // The cut package is damaged for another reader too.
  XLS_REQUIRE_TOOL(RunCommand("command -v unzip").ExitCode == 0, "unzip is not installed");
  EXPECT_NE(RunCommand("unzip -tq '" + (Dir / "cut.xlsx").string() + "'").ExitCode, 0);
}

}  // namespace
}  // namespace xls
