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

#include "DrawingClassFactory.h"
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
// worked out and the formats compacted first. With ADrawings its sheets'
// drawing parts are read into drawing documents.
struct TXlsxWriteBook {
  TXLSErrorManager Errors;
  TDrawingClassFactory Factory;
  TXc12Manager Manager{&Factory, &Errors};
  std::unique_ptr<TXLSFormulaHandler> Formulas;
  TStringList Messages;

  explicit TXlsxWriteBook(bool ADrawings = false) {
    Manager.CreateMembers();
    if (ADrawings) Factory.Pictures = &Manager.GrManager();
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
std::string RelsXml(const std::vector<std::vector<std::string>>& AItems);

// The content type of one part; AType follows kTypes.
std::string OverrideXml(const std::string& APart, const std::string& AType);

// The workbook part: a sheet per name (the i-th named by rIdi), then
// AAfter, the elements that follow the sheets.
std::string WorkbookXml(const std::vector<std::string>& ASheets, const std::string& AAfter = "");

// The content types part: the defaults of relationships and XML parts,
// then AEntries (further <Default> and <Override> elements).
std::string ContentTypesXml(const std::string& AEntries);

// The member names of a package in archive order.
std::vector<std::string> ZipNames(const std::string& ABytes);

// The bytes of one member; "" when there is none.
std::string ZipMember(const std::string& ABytes, const std::string& AName);

// Every member of a package (name and bytes) in archive order.
TPartList ZipParts(const std::string& ABytes);

int CountOf(const std::string& AText, const std::string& APart);

// The faults the package checker finds (empty for a sound package).
std::vector<std::string> PackageFaults(const std::filesystem::path& AFile);

// A package read with its drawings and written, and the copy read and
// written again: the two writes (empty where one failed), whether the
// first read failed, and the problems met: a read or write that failed,
// each warning of the first read that holds AWarned.
struct TTwoWrites {
  std::string First, Second, Problems;
  bool ReadFailed = false;
};
TTwoWrites ReadAndWriteTwice(const std::string& AInput, const std::string& AWarned);

bool HaveXmllint();

// The members xmllint refuses ("name: output"); every member but the
// binary ones is checked.
std::vector<std::string> XmllintFaults(const std::string& ABytes, const std::string& ATag);

}  // namespace xls::test
