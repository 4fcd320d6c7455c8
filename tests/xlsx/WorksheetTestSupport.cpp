/*
 * Takes the sheet XML out of packages and checks that the model reads and writes it without loss.
 * Each part is loaded into one document, saved, loaded into a second and saved again, with tree
 * dumps and bytes compared along the way. The saved parts then replace the originals in a copy of
 * the package, and an external openpyxl script dumps both. Mismatches are reported as non-fatal
 * gtest expectations, so one bad sheet does not stop the others.
 */
#include "WorksheetTestSupport.h"

namespace xls::test {

std::map<std::string, std::string> SheetParts(const std::filesystem::path& APackage) {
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

// Scans back over the trailing digits, then reads them forward. A reference that ends in no digit,
// such as "A:C", gives 0.
uint32_t LastRowOf(std::u16string_view ARef) {
  size_t at = ARef.size();
  while (at > 0 && ARef[at - 1] >= u'0' && ARef[at - 1] <= u'9') --at;
  uint32_t row = 0;
  // The bound stops overflow: a digit is added only while row is at most 99,999,999, so the result
  // never exceeds 999,999,999 and fits 32 bits.
  for (size_t i = at; i < ARef.size() && row < 100000000; ++i) row = row * 10 + (ARef[i] - u'0');
  return row;
}

std::string SheetDump(TXPGDocXLSX& ADoc, const TSheetStreams& AStreams) {
  return DumpTree(*ADoc.Worksheet()) + "\n" + DumpTree(*ADoc.Chartsheet()) + "\n" + DumpTree(*ADoc.Dialogsheet()) +
         "\n" + AStreams.Dump;
}

TSheetRoundTrip RoundTripSheet(const std::string& AName, const std::string& AXml) {
  TSheetRoundTrip result;
  TXPGDocXLSX doc1;
  TSheetStreams streams1;
  // The events must be in place before LoadPart, because rows, cells and columns are recorded only
  // while the part is being read.
  streams1.Attach(doc1);
  CollectWarnings(doc1, result.Warnings);
  LoadPart(doc1, AXml);
  const TXpgClassDesc* cls = ReadPartClass(doc1);
  EXPECT_NE(cls, nullptr) << AName << ": no sheet part root";
  if (!cls) return result;
  // Dumped before the save, since writing clears and refills the document's own row and cell
  // objects from the recorded copies.
  const std::string dump1 = SheetDump(doc1, streams1);
  result.First = SavePart(doc1, *cls);
  result.Cells = streams1.CellCount();
  // Merged areas count too: a sheet whose last row is 5 but which merges "B1:B1048576" gets
  // LastRow 1048576.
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
  // Without the rewind the replay positions would still stand at the end of the recorded items,
  // and this write would get no rows.
  EXPECT_EQ(SavePart(doc1, *cls), result.First) << AName << ": writing twice differs";
  return result;
}

// Walks the source's members, so a replacement whose name is not in the source is ignored, not
// added.
void ReplaceMembers(const std::filesystem::path& ASource, const std::filesystem::path& ATarget,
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

int32_t CompareSheetsWithOpenpyxl(const std::vector<std::filesystem::path>& APackages,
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
      // xml refers into the map, so sheets turns into the replacement list that ReplaceMembers
      // takes.
      xml = trip.First;
      huge = huge || trip.LastRow > 100000;
      AWarnings += trip.Warnings;
      // Counted before the skip test below: huge and skipped packages still get the round trip and
      // add to the caller's totals.
      ++ASheetParts;
    }
    const bool skipped = std::any_of(ASkip.begin(), ASkip.end(), [&](const std::string& A) {
      return package.string().ends_with(A);
    });
    if (huge || skipped) continue;
    // Numbered names keep packages of the same file name from different folders apart.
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
  const TCommandResult dump = RunOracle("worksheet_dump.py", args);
  EXPECT_EQ(dump.ExitCode, 0);
  const std::vector<std::string> lines = SplitLines(dump.Output);
  EXPECT_EQ(lines.size(), args.size());
  // The expectation above does not stop the function, and the loop below would index past the end
  // if lines were short.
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
