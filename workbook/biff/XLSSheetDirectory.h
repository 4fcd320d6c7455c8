#pragma once
// The sheet directory of a save: the worksheets and chart sheets in the
// order of their BOUNDSHEET records, and where each record's position of
// its substream is written once the substream's place is known.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/biff/BIFFRecordBuffer.h"
#include "workbook/biff/Sheets.h"

namespace xls {

enum TBoundsheetType : uint8_t { btSheet, btChart, btVBModule, btExcel4Macro };

// One entry of the sheet directory of a save.
class TBoundsheetData {
public:
  TBoundsheetData(TBoundsheetType AType, int32_t AIndex, std::u16string AName, THiddenState AHidden)
      : FBoundsheetType(AType), FIndex(AIndex), FName(std::move(AName)), FHidden(AHidden) {}

  TBoundsheetType BoundsheetType() const { return FBoundsheetType; }
  // The sheet's index for sheets, the chart sheet's for charts.
  int32_t Index() const { return FIndex; }
  // Where the BOUNDSHEET's position field is in the stream; -1 before it is written.
  int64_t FilePos() const { return FFilePos; }
  void SetFilePos(int64_t AValue) { FFilePos = AValue; }
  const std::u16string& Name() const { return FName; }
  THiddenState Hidden() const { return FHidden; }
  // Writes APos as the 32-bit position of this entry's BOUNDSHEET.
  void WritePos(TBIFFRecordBuffer& AStream, uint32_t APos) const;

private:
  TBoundsheetType FBoundsheetType;
  int32_t FIndex;
  int64_t FFilePos = -1;
  std::u16string FName;
  THiddenState FHidden;
};

// The sheet directory of a save: worksheets and chart sheets in file order.
class TBoundsheetList {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TBoundsheetData& Items(int32_t AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
  TBoundsheetData* AddChart(int32_t AIndex, std::u16string AName, THiddenState AHidden = hsVisible);
  // Sheet types wtSheet, wtVBModule and wtExcel4Macro give btSheet,
  // btVBModule and btExcel4Macro.
  TBoundsheetData* AddSheet(int32_t AIndex, std::u16string AName, TWorksheetType ASheetType, THiddenState AHidden);
  // The first entry of exactly that name, -1 when none.
  int32_t Find(std::u16string_view AName) const;
  TBoundsheetData* GetCharts(int32_t AIndex) const;
  TBoundsheetData* GetSheets(int32_t AIndex) const;
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TBoundsheetData>> FItems;
};

}  // namespace xls
