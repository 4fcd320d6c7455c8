#pragma once
// Helpers of the package tests: the Python oracles of tests/oracles,
// reading members of a package, the part models' round trip, and copying a
// package through the OPC layer.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/core/XpgContentTypes.h"
#include "gen/workbook/core/XpgDocPropsApp.h"
#include "gen/workbook/core/XpgOPCRelationships.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XLSZipArchive.h"

namespace xls::test {

// Removes a folder of test files when the scope ends.
struct TRemoveDir {
  std::filesystem::path Dir;
  ~TRemoveDir() {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

std::string DecodeBase64(const std::string& AText);

// The bytes of one member of a package.
std::string ZipMember(const std::filesystem::path& APackage, const std::string& AName);

// Reads a part into the model its name calls for and writes it back.
std::string ResaveModelPart(const std::string& AMember, const std::string& ABytes);

// Every ".rels", "[Content_Types].xml" and "docProps/app.xml" part of the
// packages re-saves to the bytes the oracle expects, and a second cycle
// gives the same bytes again. Answers the number of parts checked.
int32_t CheckModelParts(const std::vector<std::string>& APackages);

// The relationship tree as the oracle lists it: source, id, type, mode,
// target, part.
std::vector<std::string> TreeLines(const TOPCItem& ARoot);

// The oracle's lines per package.
std::map<std::string, std::vector<std::string>> TreeOracle(const std::vector<std::string>& APackages);

std::vector<std::string> Kind(const std::vector<std::string>& ALines, const std::string& AKind);

// The package's relationship tree is the oracle's; the content types hold
// every override declared and a default for every extension declared.
// Answers the number of relationships.
int32_t ExpectSameTree(const TOPC_XLSX& APackage, const std::vector<std::string>& ALines);

// The cell values of every sheet (openpyxl, cached formula results) per
// workbook, as JSON, or "ERROR ..." when openpyxl cannot read it.
std::map<std::string, std::string> CellValues(const std::vector<std::string>& APaths);

// The first sheet of each workbook as LibreOffice writes it to CSV, for the
// workbooks it converted (in one run, with a profile of its own). None when
// the office gave up (noted: the caller's test skips).
std::map<std::string, std::string> SofficeCsv(const std::filesystem::path& AWorkDir, const std::string& ATag,
                                              const std::vector<std::string>& APaths);

// Copies a package through the OPC layer: every relationship under its id,
// every part's bytes once, with the content type it had.
void CopyPackage(const std::filesystem::path& ASource, const std::filesystem::path& ATarget);

}  // namespace xls::test
