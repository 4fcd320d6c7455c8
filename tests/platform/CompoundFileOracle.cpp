/*
 * Runs a Python script over compound files, parses its tagged output lines into listings, and
 * checks our own reader's tree against such a listing. Names and CLSIDs are turned into the
 * script's notation first, so that paths and the root line can be matched as plain strings. Stream
 * bytes are not part of the output: a listing only names the extracted files, so the data
 * directory must still exist when CompareWithOracle runs.
 */
#include "CompoundFileOracle.h"

namespace xls::test {

std::vector<TOracleListing> ReadWithOlefile(const std::vector<std::filesystem::path>& AFiles,
                                            const std::filesystem::path& ADataDir, bool AStrict,
                                            bool ACheckTree) {
  std::vector<std::string> args;
  if (AStrict) args.push_back("--strict");
  if (ACheckTree) args.push_back("--tree");
  args.push_back(ADataDir.string());
  for (const auto& f : AFiles) args.push_back(f.string());
  const auto result = RunOracle("ole_listing.py", args);
  std::vector<TOracleListing> listings;
  for (const auto& line : SplitLines(result.Output)) {
    std::istringstream in(line);
    std::string tag;
    in >> tag;
    if (tag == "FILE") {
      // A FILE line opens a listing, and the tagged lines after it fill that one until the next
      // FILE.
      listings.emplace_back();
    } else if (listings.empty()) {
      continue;
    } else if (tag == "ERROR") {
      listings.back().Error = line.substr(6);
    } else if (tag == "WARN") {
      in >> listings.back().Warnings;
    } else if (tag == "ROOT") {
      // Kept whole, tag included, because CompareWithOracle builds the same line from our root.
      listings.back().Root = line;
    } else if (tag == "TREE") {
      listings.back().Tree = line.substr(5);
    } else if (tag == "E") {
      TOracleEntry e;
      int mini = 0;
      in >> e.Type >> mini >> e.Size >> e.Clsid >> e.StateBits >> e.CTime >> e.MTime >> e.DataFile >> e.Path;
      e.Mini = mini != 0;
      listings.back().Entries.push_back(e);
    }
  }
  if (listings.size() != AFiles.size())
    ADD_FAILURE() << "olefile listed " << listings.size() << " of " << AFiles.size() << " files:\n" << result.Output;
  // ADD_FAILURE does not return, so this keeps indexing by input file valid for callers even after
  // a mismatch.
  listings.resize(AFiles.size());
  return listings;
}

// Four hex digits per UTF-16 unit, low byte first: u"A" gives "4100". The result holds no blank or
// slash, so it survives the blank-separated output and can be joined with "/".
std::string HexName(const std::u16string& AName) {
  std::string out;
  char buf[8];
  for (char16_t c : AName) {
    std::snprintf(buf, sizeof buf, "%02x%02x", c & 0xFF, c >> 8);
    out += buf;
  }
  return out;
}

// The first three groups are little-endian numbers, the rest plain bytes: bytes 10, 11, ... 1F
// give 13121110-1514-1716-1819-1A1B1C1D1E1F.
std::string ClsidText(const TClsid& A) {
  bool zero = true;
  for (auto b : A) zero = zero && b == 0;
  if (zero) return "-";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                A[0] | A[1] << 8 | A[2] << 16 | static_cast<unsigned>(A[3]) << 24, A[4] | A[5] << 8, A[6] | A[7] << 8,
                A[8], A[9], A[10], A[11], A[12], A[13], A[14], A[15]);
  return buf;
}

// AStorage itself is not listed. The map borrows its pointers, so the tree must outlive it.
void ListOurs(const TCompoundEntry& AStorage, const std::string& APrefix,
              std::map<std::string, const TCompoundEntry*>& AOut) {
  for (int32_t i = 0; i < AStorage.Count(); ++i) {
    const TCompoundEntry* e = AStorage.Items(i);
    const std::string path = APrefix.empty() ? HexName(e->Name()) : APrefix + "/" + HexName(e->Name());
    AOut[path] = e;
    if (e->IsStorage()) ListOurs(*e, path, AOut);
  }
}

std::string CompareWithOracle(const TCompoundFile& AFile, const TOracleListing& AListing) {
  if (!AListing.Error.empty()) return "olefile refused the file: " + AListing.Error;
  const TCompoundEntry& root = AFile.Root();
  const std::string rootLine = "ROOT " + ClsidText(root.Clsid()) + " " + std::to_string(root.StateBits()) + " " +
                               std::to_string(root.CreationTime()) + " " + std::to_string(root.ModifiedTime()) +
                               " " + HexName(root.Name());
  if (rootLine != AListing.Root) return "root differs: ours " + rootLine + ", olefile " + AListing.Root;
  std::map<std::string, const TCompoundEntry*> ours;
  ListOurs(root, "", ours);
  // With equal counts, finding each of olefile's distinct paths below also rules out extra entries
  // of ours.
  if (ours.size() != AListing.Entries.size())
    return "entry count differs: ours " + std::to_string(ours.size()) + ", olefile " +
           std::to_string(AListing.Entries.size());
  for (const auto& o : AListing.Entries) {
    auto it = ours.find(o.Path);
    if (it == ours.end()) return "olefile's entry " + o.Path + " is missing";
    const TCompoundEntry& e = *it->second;
    const int type = e.IsStream() ? 2 : 1;
    if (type != o.Type) return "type of " + o.Path + " differs";
    if (ClsidText(e.Clsid()) != o.Clsid) return "CLSID of " + o.Path + " differs";
    if (e.StateBits() != o.StateBits || e.CreationTime() != o.CTime || e.ModifiedTime() != o.MTime)
      return "state bits or times of " + o.Path + " differ";
    if (type == 2) {
      const std::string data = ReadFileBytes(o.DataFile);
      // Checked before the bytes so that a length mismatch is reported with both numbers.
      if (e.Data().size() != data.size())
        return "size of " + o.Path + " differs: ours " + std::to_string(e.Data().size()) + ", olefile " +
               std::to_string(data.size());
      if (e.Data() != data) return "bytes of " + o.Path + " differ";
    }
  }
  return "";
}

}  // namespace xls::test
