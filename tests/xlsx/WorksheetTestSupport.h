#pragma once
// Helpers of the sheet-part model tests (worksheets, chart sheets, dialog
// sheets). TSheetStreams stands in for the converter: it keeps a copy of
// every row, cell, column, merged area and hyperlink that a worksheet
// streams out while it is read, and hands them back in order when the
// worksheet is written, so that a read followed by a write is a full round
// trip and two reads compare by their dumps (the tree helpers of
// XLSXPartTestSupport.h). The sheet parts of packages, a copy of a package
// with parts replaced, and the comparison of both packages by openpyxl.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "tests/xlsx/XLSXPartTestSupport.h"
#include "workbook/core/XLSZipArchive.h"

namespace xls::test {

using namespace xls::xlsx;

class TSheetStreams {
public:
  struct TRow {
    std::unique_ptr<TXPGBase> Row;  // its attributes and extension list
    std::vector<std::unique_ptr<TXPGBase>> Cells;
  };

  std::vector<TRow> Rows;
  std::vector<std::vector<std::unique_ptr<TXPGBase>>> Cols;  // per cols element
  std::vector<std::unique_ptr<TXPGBase>> MergeCells;
  std::vector<std::unique_ptr<TXPGBase>> Hyperlinks;
  // Every item in reading order, as DumpTree shows it.
  std::string Dump;

  // Installs the read and write events on the worksheet of ADoc.
  void Attach(TXPGDocXLSX& ADoc) {
    TCT_Worksheet* sheet = ADoc.Worksheet();
    TCT_SheetData* data = sheet->SheetData();
    TCT_Row* row = data->Row();
    row->SetOnReadC([this](TXPGBase* ACell) { FPending.push_back(Keep(*ACell)); });
    data->SetOnReadRow([this](TXPGBase* ARow) {
      Rows.push_back({Keep(*ARow), std::move(FPending)});
      FPending.clear();
    });
    data->SetOnWriteRow([this](TXPGBase* ARow, bool& AWrite) {
      if (FRowAt >= Rows.size()) return;
      Put(*Rows[FRowAt++].Row, *ARow);
      FCellAt = 0;
      AWrite = true;
    });
    row->SetOnWriteC([this](TXPGBase* ACell, bool& AWrite) {
      const TRow& current = Rows[FRowAt - 1];
      if (FCellAt >= current.Cells.size()) return;
      Put(*current.Cells[FCellAt++], *ACell);
      AWrite = true;
    });
    ADoc.SetOnReadWorksheetColsCol([this, sheet](TXPGBase* ACol) {
      const size_t at = ColsIndex(*sheet, ACol);
      if (Cols.size() <= at) Cols.resize(at + 1);
      Cols[at].push_back(Keep(*ACol));
    });
    ADoc.SetOnWriteWorksheetColsCol([this, sheet](TXPGBase* ACol, bool& AWrite) {
      const size_t at = ColsIndex(*sheet, ACol);
      if (FColAt.size() <= at) FColAt.resize(at + 1);
      if (at >= Cols.size() || FColAt[at] >= Cols[at].size()) return;
      Put(*Cols[at][FColAt[at]++], *ACol);
      AWrite = true;
    });
    TCT_MergeCells* merges = sheet->MergeCells();
    merges->SetOnReadMergeCell([this](TXPGBase* A) { MergeCells.push_back(Keep(*A)); });
    merges->SetOnWriteMergeCell([this](TXPGBase* A, bool& AWrite) { Replay(MergeCells, FMergeAt, A, AWrite); });
    TCT_Hyperlinks* links = sheet->Hyperlinks();
    links->SetOnReadHyperlink([this](TXPGBase* A) { Hyperlinks.push_back(Keep(*A)); });
    links->SetOnWriteHyperlink([this](TXPGBase* A, bool& AWrite) { Replay(Hyperlinks, FLinkAt, A, AWrite); });
  }

  // Before each save: hand everything out again from the start.
  void Rewind() {
    FRowAt = FCellAt = FMergeAt = FLinkAt = 0;
    FColAt.clear();
  }

  int64_t CellCount() const {
    int64_t n = 0;
    for (const auto& r : Rows) n += static_cast<int64_t>(r.Cells.size());
    return n;
  }

private:
  std::unique_ptr<TXPGBase> Keep(const TXPGBase& AItem) {
    Dump += DumpTree(AItem) + "\n";
    std::unique_ptr<TXPGBase> copy(AItem.Desc().New(nullptr));
    copy->Assign(AItem);
    return copy;
  }

  static void Put(const TXPGBase& ASource, TXPGBase& ATarget) {
    ATarget.Clear();
    ATarget.Assign(ASource);
  }

  // A sender nullptr asks whether there is any item at all.
  static void Replay(const std::vector<std::unique_ptr<TXPGBase>>& AItems, size_t& AAt, TXPGBase* ATarget,
                     bool& AWrite) {
    if (!ATarget) {
      AWrite = !AItems.empty();
      return;
    }
    if (AAt >= AItems.size()) return;
    Put(*AItems[AAt++], *ATarget);
    AWrite = true;
  }

  static size_t ColsIndex(TCT_Worksheet& ASheet, TXPGBase* ACol) {
    TCT_ColsXpgList* list = ASheet.ColsXpgList();
    for (int32_t i = 0; i < list->Count(); ++i)
      if (list->Items(i)->Col() == ACol) return static_cast<size_t>(i);
    throw EXLSException("column of no cols element");
  }

  std::vector<std::unique_ptr<TXPGBase>> FPending;  // the cells of the row being read
  size_t FRowAt = 0, FCellAt = 0, FMergeAt = 0, FLinkAt = 0;
  std::vector<size_t> FColAt;
};

// The sheet parts of a package: worksheets, chart sheets and dialog sheets
// under xl/ (any folder), by member name.
std::map<std::string, std::string> SheetParts(const std::filesystem::path& APackage);

// The class of the part root that a document read: the one that holds
// something.
inline const TXpgClassDesc* ReadPartClass(TXPGDocXLSX& ADoc) {
  if (ADoc.Worksheet()->Available()) return &TCT_Worksheet::kDesc;
  if (ADoc.Chartsheet()->Available()) return &TCT_Chartsheet::kDesc;
  if (ADoc.Dialogsheet()->Available()) return &TCT_Dialogsheet::kDesc;
  return nullptr;
}

// One sheet part through the model: read (recording its streams), write,
// read the result, write again. The two reads give the same tree and the
// same streamed items, and the two writes are the same bytes.
struct TSheetRoundTrip {
  std::string First;     // the first write
  std::string Warnings;  // of the first read
  int64_t Cells = 0;
  uint32_t LastRow = 0;  // the highest row number of a row or a merged area read
};

// The row number at the end of a reference ("B1:B1048576" gives 1048576).
uint32_t LastRowOf(std::u16string_view ARef);

std::string SheetDump(TXPGDocXLSX& ADoc, const TSheetStreams& AStreams);

TSheetRoundTrip RoundTripSheet(const std::string& AName, const std::string& AXml);

// A copy of a package with some members replaced.
void ReplaceMembers(const std::filesystem::path& ASource, const std::filesystem::path& ATarget,
                    const std::map<std::string, std::string>& AReplacements);

// Every sheet part of each package goes through RoundTripSheet; a copy of
// the package with the parts as written goes into AWorkDir, and openpyxl
// must read the same sheets from the copy as from the original (packages
// it cannot read, or whose sheets reach beyond row 100,000, where it takes
// minutes, are passed over, and so are those named in ASkip). Answers the
// number of packages compared; ASheetParts and AWarnings receive the number
// of sheet parts and what reading them reported.
int32_t CompareSheetsWithOpenpyxl(const std::vector<std::filesystem::path>& APackages,
                                  const std::filesystem::path& AWorkDir,
                                  const std::vector<std::string>& ASkip, int32_t& ASheetParts,
                                  std::string& AWarnings);

}  // namespace xls::test
