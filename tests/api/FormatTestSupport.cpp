#include "FormatTestSupport.h"

namespace xls::test {

TCellFormats XlrdFormats(const std::filesystem::path& AFile) {
  TCellFormats result;
  const TCommandResult r = RunOracle("xlrd_dump.py", {"cell-formats", AFile.string()});
  EXPECT_EQ(r.ExitCode, 0) << "xlrd failed on " << AFile << "\n" << r.Output;
  for (const std::string& l : SplitLines(r.Output)) {
    if (l.rfind("XFCOUNT ", 0) == 0) {
      result.XFCount = std::stoi(l.substr(8));
      continue;
    }
    if (l.rfind("NEARRED ", 0) == 0) {
      result.NearRed = l.substr(8);
      continue;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t tab; (tab = l.find('\t', start)) != std::string::npos; start = tab + 1)
      parts.push_back(l.substr(start, tab - start));
    parts.push_back(l.substr(start));
    if (parts.size() == 4) result.Cells[parts[0]] = {parts[1], parts[2], parts[3]};
  }
  return result;
}

int32_t CellFormatCount(TXLSSpreadsheet& ABook) {
  int32_t n = 0;
  const TXc12XFs& xfs = ABook.Manager()->StyleSheet().XFs();
  for (int32_t i = 0; i < xfs.Count(); ++i) n += xfs.Items(i) != nullptr;
  return n;
}

void CheckRedRoundTrip(const std::filesystem::path& AXls, const std::filesystem::path& ADir, int32_t ACol1,
                       int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  const auto name = [](int32_t ACol, int32_t ARow) {
    return "0!" + std::string(1, static_cast<char>('A' + ACol)) + std::to_string(ARow + 1);
  };
  const TCellFormats original = XlrdFormats(AXls);
  ASSERT_TRUE(original.Cells.count(name(ACol1, ARow1)) && original.Cells.count(name(ACol2, ARow2)))
      << "the fixture lacks the target cells";
  const auto formatPart = [&](int32_t ACol, int32_t ARow) {
    const std::vector<std::string>& f = original.Cells.at(name(ACol, ARow));
    return f[0] + f[1] + f[2].substr(f[2].find(" fmt="));
  };
  ASSERT_EQ(formatPart(ACol1, ARow1), formatPart(ACol2, ARow2)) << "the fixture's targets differ in format";
  ASSERT_NE(original.Cells.at(name(ACol1, ARow1))[1], "color=#FF0000") << "the target must not be red already";

  TXLSSpreadsheet book;
  book.LoadFromFile(PathToText(AXls));
  TXLSCmdFormat cmd(book.Manager());
  cmd.BeginEdit(book[0]);
  cmd.Font().Color().SetRGB(0xFF0000);
  cmd.Apply(ACol1, ARow1);
  const int32_t formats = CellFormatCount(book);
  const std::filesystem::path once = ADir / "red_once.xls", twice = ADir / "red_twice.xls";
  book.SaveToFile(PathToText(once), xvExcel97);

  const TCellFormats red = XlrdFormats(once);
  ASSERT_EQ(red.Cells.size(), original.Cells.size());
  for (const auto& [cell, fields] : original.Cells) {
    SCOPED_TRACE(cell);
    ASSERT_TRUE(red.Cells.count(cell));
    const std::vector<std::string>& now = red.Cells.at(cell);
    EXPECT_EQ(now[0], fields[0]);
    EXPECT_EQ(now[2], fields[2]) << "value, number format, border, fill, alignment and protection stay";
    EXPECT_EQ(now[1], cell == name(ACol1, ARow1) ? "color=#FF0000" : fields[1]);
  }

  // cellsdump's view agrees: the same lines but for the target's colour.
  const std::vector<std::string> dumpBefore = CellsDumpLines(AXls, true), dumpAfter = CellsDumpLines(once, true);
  ASSERT_EQ(dumpAfter.size(), dumpBefore.size());
  const std::string targetTab = "\t" + name(ACol1, ARow1).substr(2) + "\t";
  for (size_t i = 0; i < dumpBefore.size(); ++i) {
    if (dumpBefore[i].rfind("0\t", 0) == 0 && dumpBefore[i].find(targetTab) != std::string::npos) {
      const size_t at = dumpAfter[i].find("\tnumfmt=");
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(dumpAfter[i].substr(at - 8, 8), ",#FF0000") << dumpAfter[i];
      EXPECT_EQ(dumpAfter[i].substr(at), dumpBefore[i].substr(dumpBefore[i].find("\tnumfmt=")));
    } else {
      EXPECT_EQ(dumpAfter[i], dumpBefore[i]);
    }
  }

  // The same on a cell of the same format reuses the red format.
  cmd.BeginEdit(book[0]);
  cmd.Font().Color().SetRGB(0xFF0000);
  cmd.Apply(ACol2, ARow2);
  EXPECT_EQ(CellFormatCount(book), formats);
  book.SaveToFile(PathToText(twice), xvExcel97);
  const TCellFormats red2 = XlrdFormats(twice);
  EXPECT_EQ(red2.XFCount, red.XFCount);
  ASSERT_TRUE(red2.Cells.count(name(ACol2, ARow2)));
  EXPECT_EQ(red2.Cells.at(name(ACol2, ARow2))[1], "color=#FF0000");
  EXPECT_EQ(red2.Cells.at(name(ACol2, ARow2))[2], original.Cells.at(name(ACol2, ARow2))[2]);
}

}  // namespace xls::test
