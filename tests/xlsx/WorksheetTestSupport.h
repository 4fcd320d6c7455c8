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
    CopyTree(AItem, *copy);
    return copy;
  }

  static void Put(const TXPGBase& ASource, TXPGBase& ATarget) {
    ATarget.Clear();
    CopyTree(ASource, ATarget);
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
inline std::map<std::string, std::string> SheetParts(const std::filesystem::path& APackage) {
  std::map<std::string, std::string> parts;
  TXLSZipArchive zip;
  zip.OpenRead(U16(APackage.string()));
  for (int32_t i = 0; i < zip.Count(); ++i) {
    const std::string name = U8(zip[i].Name());
    if (!name.ends_with(".xml")) continue;
    if (name.find("worksheets/") == std::string::npos && name.find("chartsheets/") == std::string::npos &&
        name.find("dialogsheets/") == std::string::npos)
      continue;
    if (name.find("/_rels/") != std::string::npos) continue;
    TMemoryStream out;
    zip[i].SaveToStream(out);
    parts[name] = std::string(out.Bytes());
  }
  return parts;
}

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
inline uint32_t LastRowOf(std::u16string_view ARef) {
  size_t at = ARef.size();
  while (at > 0 && ARef[at - 1] >= u'0' && ARef[at - 1] <= u'9') --at;
  uint32_t row = 0;
  for (size_t i = at; i < ARef.size() && row < 100000000; ++i) row = row * 10 + (ARef[i] - u'0');
  return row;
}

inline std::string SheetDump(TXPGDocXLSX& ADoc, const TSheetStreams& AStreams) {
  return DumpTree(*ADoc.Worksheet()) + "\n" + DumpTree(*ADoc.Chartsheet()) + "\n" + DumpTree(*ADoc.Dialogsheet()) +
         "\n" + AStreams.Dump;
}

inline TSheetRoundTrip RoundTripSheet(const std::string& AName, const std::string& AXml) {
  TSheetRoundTrip result;
  TXPGDocXLSX doc1;
  TSheetStreams streams1;
  streams1.Attach(doc1);
  CollectWarnings(doc1, result.Warnings);
  LoadPart(doc1, AXml);
  const TXpgClassDesc* cls = ReadPartClass(doc1);
  EXPECT_NE(cls, nullptr) << AName << ": no sheet part root";
  if (!cls) return result;
  const std::string dump1 = SheetDump(doc1, streams1);
  result.First = SavePart(doc1, *cls);
  result.Cells = streams1.CellCount();
  for (const auto& r : streams1.Rows)
    result.LastRow = std::max(result.LastRow, static_cast<const TCT_Row*>(r.Row.get())->R());
  for (const auto& m : streams1.MergeCells)
    result.LastRow = std::max(result.LastRow, LastRowOf(static_cast<const TCT_MergeCell*>(m.get())->Ref()));

  TXPGDocXLSX doc2;
  TSheetStreams streams2;
  streams2.Attach(doc2);
  std::string warnings2;
  CollectWarnings(doc2, warnings2);
  LoadPart(doc2, result.First);
  // What the first read reported may come again (unknown root attributes are
  // kept and written back); nothing new.
  for (const auto& w : SplitLines(warnings2))
    EXPECT_NE(result.Warnings.find(w), std::string::npos) << AName << ": our own output reads with " << w;
  EXPECT_EQ(SheetDump(doc2, streams2), dump1) << AName << ": the model differs after a write and a read";
  EXPECT_EQ(SavePart(doc2, *cls), result.First) << AName << ": the second write differs from the first";
  // The first document, written again, gives the same bytes.
  streams1.Rewind();
  EXPECT_EQ(SavePart(doc1, *cls), result.First) << AName << ": writing twice differs";
  return result;
}

// A copy of a package with some members replaced.
inline void ReplaceMembers(const std::filesystem::path& ASource, const std::filesystem::path& ATarget,
                           const std::map<std::string, std::string>& AReplacements) {
  TXLSZipArchive in;
  in.OpenRead(U16(ASource.string()));
  TXLSZipArchive out;
  out.OpenWrite(U16(ATarget.string()));
  for (int32_t i = 0; i < in.Count(); ++i) {
    if (in[i].IsFolder()) continue;
    const std::u16string name = in[i].Name();
    TMemoryStream bytes;
    const auto found = AReplacements.find(U8(name));
    if (found != AReplacements.end())
      bytes.Write(found->second.data(), static_cast<int64_t>(found->second.size()));
    else
      in[i].SaveToStream(bytes);
    bytes.Seek(0, soBeginning);
    out.AddStream(name, bytes);
  }
  out.Close();
}

// Every sheet part of each package goes through RoundTripSheet; a copy of
// the package with the parts as written goes into AWorkDir, and openpyxl
// must read the same sheets from the copy as from the original (packages
// it cannot read, or whose sheets reach beyond row 100,000, where it takes
// minutes, are passed over, and so are those named in ASkip). Answers the
// number of packages compared; ASheetParts and AWarnings receive the number
// of sheet parts and what reading them reported.
inline int32_t CompareSheetsWithOpenpyxl(const std::vector<std::filesystem::path>& APackages,
                                         const std::filesystem::path& AWorkDir,
                                         const std::vector<std::string>& ASkip, int32_t& ASheetParts,
                                         std::string& AWarnings) {
  std::vector<std::string> originals, copies;
  int32_t n = 0;
  for (const auto& package : APackages) {
    std::map<std::string, std::string> sheets;
    try {
      sheets = SheetParts(package);
    } catch (const EXLSException&) {
      continue;  // a broken container is the package reader's business
    }
    if (sheets.empty()) continue;
    bool huge = false;
    for (auto& [name, xml] : sheets) {
      SCOPED_TRACE(package.string() + " " + name);
      const TSheetRoundTrip trip = RoundTripSheet(name, xml);
      xml = trip.First;
      huge = huge || trip.LastRow > 100000;
      AWarnings += trip.Warnings;
      ++ASheetParts;
    }
    const bool skipped = std::any_of(ASkip.begin(), ASkip.end(), [&](const std::string& A) {
      return package.string().ends_with(A);
    });
    if (huge || skipped) continue;
    const std::filesystem::path copy = AWorkDir / (std::to_string(n++) + package.extension().string());
    try {
      ReplaceMembers(package, copy, sheets);
    } catch (const EXLSException&) {
      continue;
    }
    originals.push_back(package.string());
    copies.push_back(copy.string());
  }
  std::vector<std::string> args = originals;
  args.insert(args.end(), copies.begin(), copies.end());
  const TCommandResult dump =
      RunPython(ReadFileBytes(SourceDir() / "tests" / "xlsx" / "oracles" / "worksheet_dump.py"), args);
  EXPECT_EQ(dump.ExitCode, 0);
  const std::vector<std::string> lines = SplitLines(dump.Output);
  EXPECT_EQ(lines.size(), args.size());
  if (lines.size() != args.size()) return 0;
  int32_t compared = 0;
  for (size_t i = 0; i < originals.size(); ++i) {
    const std::string& before = lines[i];
    if (before.starts_with("ERROR")) continue;  // openpyxl cannot read the original
    ++compared;
    EXPECT_EQ(lines[i + originals.size()], before) << originals[i] << " (copy " << copies[i] << ")";
  }
  return compared;
}

}  // namespace xls::test
