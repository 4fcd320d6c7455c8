#pragma once
// Helpers of the .xlsx writer's tests: a workbook built in the data model
// or read from a small package and written as the facade writes it, the
// parts of such packages, the members of the package written, and the
// outside checks (the package-consistency checker, xmllint, openpyxl).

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
#include "support/PlainClassFactory.h"
#include "support/TestSupport.h"
#include "workbook/core/XLSZipArchive.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSX.h"
#include "workbook/xlsx/XLSWriteXLSX.h"

namespace xls::test {

// A workbook in memory, written as the facade writes one: the used areas
// worked out and the formats compacted first.
struct TXlsxWriteBook {
  TXLSErrorManager Errors;
  TPlainClassFactory Factory;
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
  // Reads a package in place of what the workbook holds, as the facade
  // reads one.
  void Read(const std::string& APackage) {
    TMemoryStream stream(APackage);
    Manager.Clear();
    Manager.BeforeRead();
    TXLSReadXLSX reader(&Manager, Formulas.get());
    reader.LoadFromStream(stream, true);
    Manager.AfterRead();
  }
  // The package read and written again.
  std::string ReadAndWrite(const std::string& APackage) {
    Read(APackage);
    return SaveBytes();
  }
};

// ---- Small packages to read -------------------------------------------------------------------

inline const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline const std::string kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// What the types of relationships and the content types of parts begin with.
inline const std::string kRelTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline const std::string kTypes = "application/vnd.openxmlformats-officedocument.";

// A relationships part; each item is an id, a type (after kRelTypes), a
// target and, for an external target, its mode ("External").
inline std::string RelsXml(const std::vector<std::vector<std::string>>& AItems) {
  std::string out = kHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& r : AItems)
    out += "<Relationship Id=\"" + r[0] + "\" Type=\"" + kRelTypes + r[1] + "\" Target=\"" + r[2] + "\"" +
           (r.size() > 3 ? " TargetMode=\"" + r[3] + "\"" : "") + "/>";
  return out + "</Relationships>";
}

// The content type of one part; AType follows kTypes.
inline std::string OverrideXml(const std::string& APart, const std::string& AType) {
  return "<Override PartName=\"" + APart + "\" ContentType=\"" + kTypes + AType + "\"/>";
}

// The workbook part: a sheet per name (the i-th named by rIdi), then
// AAfter, the elements that follow the sheets.
inline std::string WorkbookXml(const std::vector<std::string>& ASheets, const std::string& AAfter = "") {
  std::string out = kHead + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
  for (size_t i = 0; i < ASheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += "<sheet name=\"" + ASheets[i] + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
  }
  return out + "</sheets>" + AAfter + "</workbook>";
}

// The content types part: the defaults of relationships and XML parts,
// then AEntries (further <Default> and <Override> elements).
inline std::string ContentTypesXml(const std::string& AEntries) {
  return kHead +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
         AEntries + "</Types>";
}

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

// Every member of a package (name and bytes) in archive order.
inline TPartList ZipParts(const std::string& ABytes) {
  TMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  TPartList parts;
  for (int32_t i = 0; i < zip.Count(); ++i) {
    TMemoryStream out;
    zip.Items(i).SaveToStream(out);
    parts.emplace_back(U8(zip.Items(i).Name()), std::string(out.Bytes()));
  }
  return parts;
}

inline int CountOf(const std::string& AText, const std::string& APart) {
  int n = 0;
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

// The faults the package checker finds (empty for a sound package).
inline std::vector<std::string> PackageFaults(const std::filesystem::path& AFile) {
  const TCommandResult r =
      RunOracle("xlsx_package_check.py", {AFile.string()});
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
