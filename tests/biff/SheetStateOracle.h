#pragma once
// The sheet-level records we read, compared with what openpyxl reads from
// an .xlsx of the same workbook: our rules are printed as JSON lines, and a
// script prints the rules of the .xlsx in the same form, puts both sides in
// one canonical form and reports the lines that differ.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SheetStateTestSupport.h"
#include "platform/NumberText.h"
#include "support/TestSupport.h"
#include "workbook/model/XLSCellRef.h"

namespace xls::test {

std::string JsonBool(bool AValue);

std::string JsonList(const std::vector<std::string>& AItems);

std::string JsonName(const char* AName);

std::string JsonRefs(const std::vector<TRecCellAreaI>& AAreas);

std::vector<TRecCellAreaI> AreasOf(const TBaseCellAreas97& AAreas);

std::u16string Decoded(const std::function<std::u16string()>& ADecode);

// Our side: a line per validation rule and per conditional-format rule;
// with AAll also a line per filtered column, the drop-down count and the
// merged cells of each sheet.
std::vector<std::string> OurLines(const TSheetState& ASheet, bool AAll);

// Compares our sheets with the .xlsx; answers the differing lines and adds
// the number of our lines to ACompared.
std::vector<std::string> CompareWithXlsx(const std::filesystem::path& AXlsx,
                                         const std::vector<std::unique_ptr<TSheetState>>& ASheets,
                                         const std::filesystem::path& AOursFile, bool AAll, int& ACompared);

}  // namespace xls::test
