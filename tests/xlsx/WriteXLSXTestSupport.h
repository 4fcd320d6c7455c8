#pragma once
// Helpers of the .xlsx writer's tests: a workbook built in the data model
// and written as the facade writes it, the members of the package written,
// and the outside checks (the package-consistency checker, xmllint,
// openpyxl).

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PackageTestSupport.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/core/XLSZipArchive.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSClassFactory.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/XLSRelCells.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

namespace xls::test {

// The corpus packages (.xlsx and .xlsm), by their path below the corpus.
inline std::vector<std::string> CorpusPackages() {
  std::vector<std::string> files;
  std::ifstream in(CorpusDir() / "CATALOGUE.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() >= 6 && (f[4] == "xlsx" || f[4] == "xlsm")) files.push_back(f[2]);
  }
  return files;
}

class TXlsxWriteClassFactory : public TXLSClassFactory {
public:
  class TDrawing : public TXLSSheetDrawingIntf {
  public:
    void ClearWsDr() override {}
  };
  class TPivotTables : public TXLSPivotTablesIntf {
  public:
    void Clear() override {}
    TCT_pivotTableDefinition* FindByCache(const TCT_pivotCacheDefinition*) const override { return nullptr; }
  };
  class TPivotCaches : public TXLSPivotCachesIntf {
  public:
    void Clear() override {}
  };
  std::unique_ptr<TXLSSheetDrawingIntf> CreateDrawing() override { return std::make_unique<TDrawing>(); }
  std::unique_ptr<TXLSRelCells> CreateVirtualCells() override { return nullptr; }
  std::unique_ptr<TXLSPivotTablesIntf> CreatePivotTables() override { return std::make_unique<TPivotTables>(); }
  std::unique_ptr<TXLSPivotCachesIntf> CreatePivotCaches() override { return std::make_unique<TPivotCaches>(); }
};

// A workbook in memory, written as the facade writes one: the used areas
// worked out and the formats compacted first.
struct TXlsxWriteBook {
  TXLSErrorManager Errors;
  TXlsxWriteClassFactory Factory;
  TXc12Manager Manager{&Factory, &Errors};
  std::unique_ptr<TXLSFormulaHandler> Formulas;
  TStringList Messages;

  TXlsxWriteBook() {
    Manager.CreateMembers();
    Manager.SetVersion(xvExcel2007);
    Formulas = std::make_unique<TXLSFormulaHandler>(Manager);
    Errors.SetErrorList(&Messages);
  }
  TXc12DataWorksheet& AddSheet(const std::u16string& AName) {
    TXc12DataWorksheet* sheet = Manager.Worksheets().Add(-1);
    sheet->SetName(AName);
    return *sheet;
  }
  TXc12DataWorksheet& Sheet(int32_t AIndex) { return *Manager.Worksheets().Items(AIndex); }
  TXLSCellMMU& Cells(int32_t AIndex = 0) { return Sheet(AIndex).Cells(); }
  std::string SaveBytes() {
    for (int32_t i = 0; i < Manager.Worksheets().Count(); ++i) Manager.Worksheets().Items(i)->Cells().CalcDimensions();
    Manager.BeforeWrite();
    TMemoryStream stream;
    TXLSWriteXLSX writer(&Manager, Formulas.get());
    writer.SaveToStream(stream);
    return std::string(stream.Bytes());
  }
  std::filesystem::path SaveFile(const std::filesystem::path& APath) {
    WriteFileBytes(APath, SaveBytes());
    return APath;
  }
};

// The member names of a package in archive order.
inline std::vector<std::string> ZipNames(const std::string& ABytes) {
  TMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  std::vector<std::string> names;
  for (int32_t i = 0; i < zip.Count(); ++i) names.push_back(U8(zip.Items(i).Name()));
  return names;
}

// The bytes of one member; "" when there is none.
inline std::string ZipMember(const std::string& ABytes, const std::string& AName) {
  TMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  for (int32_t i = 0; i < zip.Count(); ++i) {
    if (U8(zip.Items(i).Name()) != AName) continue;
    TMemoryStream out;
    zip.Items(i).SaveToStream(out);
    return std::string(out.Bytes());
  }
  return {};
}

inline int CountOf(const std::string& AText, const std::string& APart) {
  int n = 0;
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

// The faults the package checker finds (empty for a sound package).
inline std::vector<std::string> PackageFaults(const std::filesystem::path& AFile) {
  const TCommandResult r =
      RunPython(ReadFileBytes(SourceDir() / "tests/xlsx/oracles/xlsx_package_check.py"), {AFile.string()});
  std::vector<std::string> faults = SplitLines(r.Output);
  if (r.ExitCode != 0) faults.push_back("checker exit code " + std::to_string(r.ExitCode));
  return faults;
}

inline bool HaveXmllint() { return RunCommand("xmllint --version >/dev/null 2>&1").ExitCode == 0; }

// The members xmllint refuses ("name: output"); every member but the
// binary ones is checked.
inline std::vector<std::string> XmllintFaults(const std::string& ABytes, const std::string& ATag) {
  const std::filesystem::path dir = MakeTempDir(ATag);
  std::vector<std::string> faults;
  for (const std::string& name : ZipNames(ABytes)) {
    if (name.ends_with(".bin") || name.ends_with(".png") || name.ends_with(".jpeg")) continue;
    const std::filesystem::path file = dir / "member.xml";
    WriteFileBytes(file, ZipMember(ABytes, name));
    const TCommandResult r = RunCommand("xmllint --noout " + ShellQuote(file.string()) + " 2>&1");
    if (r.ExitCode != 0) faults.push_back(name + ": " + r.Output);
  }
  return faults;
}

}  // namespace xls::test
