// Workbooks written by python3-xlsxwriter and openpyxl, and their LibreOffice
// conversions: the styles, shared-strings, comments, workbook and table
// parts give the same model after read, write and read again, the second
// write equals the first, and a package whose parts are replaced by ours
// reads in openpyxl exactly as the original does.

#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

// A copy of the package ASource in which the entries named in AReplace hold
// the given bytes.
void RewritePackage(const std::filesystem::path& ASource, const std::filesystem::path& ATarget,
                    const std::map<std::string, std::string>& AReplace) {
  TFileStream in(ASource, fmOpenRead);
  TXLSZipArchive source;
  source.OpenRead(in);
  TMemoryStream out;
  TXLSZipArchive target;
  target.OpenWrite(out);
  for (int32_t i = 0; i < source.Count(); ++i) {
    const std::u16string name = source.Items(i).Name();
    const auto replaced = AReplace.find(U8(name));
    TMemoryStream data(replaced != AReplace.end() ? replaced->second : ZipEntryBytes(source, i));
    target.AddStream(name, data);
  }
  target.Close();
  out.SaveToFile(ATarget);
}

std::string Fingerprint(const std::filesystem::path& APath) {
  const TCommandResult r = RunOracle("openpyxl_fingerprint.py", {APath.string()});
  EXPECT_EQ(r.ExitCode, 0) << APath;
  return r.Output;
}

TEST(PartModelsWriters, RoundTripsReadTheSameInOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  OracleAvailable(HavePythonModule("xlsxwriter"), "python3-xlsxwriter is not installed: only openpyxl writes");
  const auto dir = MakeTempDir("part-writers");
  const TCommandResult made = RunOracle("make_part_workbooks.py", {dir.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  std::vector<std::filesystem::path> files;
  for (const std::string& line : SplitLines(made.Output))
    if (!line.empty()) files.emplace_back(line);
  ASSERT_FALSE(files.empty());
  if (OracleAvailable(HaveLibreOffice(), "LibreOffice (soffice) is not installed: its conversions are not checked")) {
    std::vector<std::string> sources;
    for (const auto& f : files) sources.push_back(f.string());
    XLS_ASSERT_CONVERTED(ConvertWithLibreOffice(sources, "xlsx", dir / "lo"));
    for (const auto& f : std::vector<std::filesystem::path>(files)) {
      ASSERT_TRUE(std::filesystem::exists(dir / "lo" / f.filename())) << f;
      files.push_back(dir / "lo" / f.filename());
    }
  }

  std::map<std::string, int> kinds;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    std::map<std::string, std::string> replace;
    for (const TPackagePart& part : PackageParts(file)) {
      SCOPED_TRACE(part.Name);
      const TRoundTrip r = RoundTripPart(part.Kind, part.Bytes);
      EXPECT_EQ(r.Dump1, r.Dump2);
      EXPECT_EQ(r.Write1, r.Write2);
      replace[part.Name] = r.Write1;
      ++kinds[PartKindName(part.Kind)];
    }
    EXPECT_GE(replace.size(), 4u);
    const auto rewritten = file.parent_path() / ("ours-" + file.filename().string());
    RewritePackage(file, rewritten, replace);
    const std::string theirs = Fingerprint(file);
    EXPECT_GT(theirs.size(), 1000u);
    EXPECT_EQ(Fingerprint(rewritten), theirs);
  }
  // Every kind comes from two writers, except that the openpyxl of some
  // systems writes inline strings only: then LibreOffice's conversion is the
  // second source of a shared-strings part.
  for (const char* kind : {"styles", "sharedStrings", "workbook", "comments", "table"})
    EXPECT_GE(kinds[kind], std::string(kind) == "sharedStrings" && !HaveLibreOffice() ? 1 : 2) << kind;
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace xls
