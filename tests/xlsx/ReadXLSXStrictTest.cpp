// Packages of the strict conformance class: the same parts as a
// transitional package under other namespaces and relationship types. A
// strict twin of a workbook openpyxl wrote (tests/oracles/
// make_strict_package.py) reads as openpyxl reads the original, and is
// written back as a transitional package; the strict workbook of the corpus
// reads as LibreOffice reads it.

#include <gtest/gtest.h>

#include "tests/xlsx/ReadXLSXTestSupport.h"
#include "tests/xlsx/WriteXLSXTestSupport.h"

namespace xls::test {
namespace {

std::vector<std::string> MessagesOf(const TXlsxBook& ABook) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < ABook.Messages.Count(); ++i) out.push_back(U8(ABook.Messages.Strings(i)));
  return out;
}

// The border edges of a cell as openpyxl reads them ("left right top
// bottom", each a style name or None).
std::string OracleBorder(const std::filesystem::path& AFile, const std::string& ASheet, const std::string& ACell) {
  return RunPython("import sys, openpyxl\n"
                   "b = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]][sys.argv[3]].border\n"
                   "print(*[e.style if e else None for e in (b.left, b.right, b.top, b.bottom)])\n",
                   {AFile.string(), ASheet, ACell})
      .Output;
}

// The same from the model.
std::string ModelBorder(TXlsxBook& ABook, int32_t ASheet, int32_t ACol, int32_t ARow) {
  static const char* const kStyles[] = {"None",   "thin",         "medium",     "dashed",           "dotted",
                                        "thick",  "double",       "hair",       "mediumDashed",     "dashDot",
                                        "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
  const int32_t style = ABook.Cells(ASheet).GetStyle(ACol, ARow);
  if (style < 0 || style >= ABook.Manager.StyleSheet().XFs().Count()) return "no style";
  const TXc12Border* border = ABook.Manager.StyleSheet().XFs().Items(style)->Border();
  if (!border) return "None None None None\n";
  const auto name = [](const TXc12BorderPr& AEdge) { return std::string(kStyles[std::min<int>(AEdge.Style(), 13)]); };
  return name(border->Left()) + " " + name(border->Right()) + " " + name(border->Top()) + " " +
         name(border->Bottom()) + "\n";
}

TEST(ReadXLSXStrict, AStrictTwinReadsAsTheOriginalAndIsWrittenTransitional) {
  XLS_REQUIRE_SHARED_TOOLS();
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("read_strict");
  const std::filesystem::path original = dir / "original.xlsx", strict = dir / "strict.xlsx",
                              written = dir / "written.xlsx";
  ASSERT_EQ(RunOracle("make_strict_package.py", {"original", original.string()}).ExitCode, 0);
  ASSERT_EQ(RunOracle("make_strict_package.py", {"strict", original.string(), strict.string()}).ExitCode, 0);

  TXlsxBook book;
  ASSERT_NO_THROW(book.ReadFile(strict));
  EXPECT_EQ(MessagesOf(book), std::vector<std::string>{});
  const std::vector<std::string> cells = OracleDump(original);
  ASSERT_GT(cells.size(), 90u);
  EXPECT_EQ(DumpBook(book), cells);
  EXPECT_EQ(DumpFacts(book), OracleFacts(original));
  // The border's left and right edges come as start and end.
  const std::string border = OracleBorder(original, "Donn\u00e9es", "B3");
  EXPECT_EQ(border, "thin medium dashed None\n");
  EXPECT_EQ(ModelBorder(book, 0, 1, 2), border);

  // Written back, the package is transitional through and through, the
  // parts kept unread (drawing, chart, theme) included, and reads as the
  // original.
  const std::string bytes = book.WriteBytes();
  for (const std::string& name : ZipNames(bytes))
    EXPECT_EQ(ZipMember(bytes, name).find("purl.oclc.org"), std::string::npos) << name;
  EXPECT_EQ(ZipMember(bytes, "xl/workbook.xml").find("conformance"), std::string::npos);
  for (const char* part : {"xl/drawings/drawing1.xml", "xl/charts/chart1.xml"})
    EXPECT_NE(ZipMember(bytes, part).find("http://schemas.openxmlformats.org/drawingml/2006/"), std::string::npos)
        << part;
  WriteFileBytes(written, bytes);
  EXPECT_EQ(PackageFaults(written), std::vector<std::string>{});
  EXPECT_EQ(OracleDump(written), cells);
  EXPECT_EQ(OracleFacts(written), OracleFacts(original));
  EXPECT_EQ(OracleBorder(written, "Donn\u00e9es", "B3"), border);
}

// The corpus holds one strict workbook, encrypted; decrypted with
// msoffcrypto it reads as LibreOffice reads it (LibreOffice saves it as a
// transitional package that cellsdump reads).
TEST(ReadXLSXStrict, TheStrictWorkbookOfTheCorpus) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("msoffcrypto");
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path source =
      CorpusDir() / "exceldatareader/src/TestData/strict/agile_AES256_SHA512_CBC_pwd_password.xlsx";
  ASSERT_TRUE(std::filesystem::exists(source)) << source;
  const std::filesystem::path dir = MakeTempDir("read_strict_corpus");
  const std::filesystem::path plain = dir / "strict.xlsx";
  const TCommandResult r = RunOracle("decrypt_with_msoffcrypto.py", {source.string(), plain.string(), "password"});
  ASSERT_EQ(r.Output, "OK\n");
  ASSERT_NE(ZipMember(ReadFileBytes(plain), "xl/workbook.xml").find("http://purl.oclc.org/ooxml/spreadsheetml/main"),
            std::string::npos);
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({plain.string()}, "xlsx", dir / "lo"));
  const std::vector<std::string> cells = OracleDump(dir / "lo" / "strict.xlsx");
  ASSERT_FALSE(cells.empty());

  TXlsxBook book;
  ASSERT_NO_THROW(book.ReadFile(plain));
  EXPECT_EQ(MessagesOf(book), std::vector<std::string>{});
  EXPECT_EQ(DumpBook(book), cells);
  const std::string bytes = book.WriteBytes();
  for (const std::string& name : ZipNames(bytes))
    EXPECT_EQ(ZipMember(bytes, name).find("purl.oclc.org"), std::string::npos) << name;
}

}  // namespace
}  // namespace xls::test
