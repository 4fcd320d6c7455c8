#pragma once
// Helpers of the package tests: the Python oracles of tests/core/oracles,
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

inline TCommandResult RunOracle(const std::string& AScript, const std::vector<std::string>& AArgs) {
  return RunPython(ReadFileBytes(SourceDir() / "tests" / "core" / "oracles" / AScript), AArgs);
}

inline std::string DecodeBase64(const std::string& AText) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : AText) {
    const size_t v = kAlphabet.find(c);
    if (v == std::string::npos) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

// The bytes of one member of a package.
inline std::string ZipMember(const std::filesystem::path& APackage, const std::string& AName) {
  TXLSZipArchive zip;
  zip.OpenRead(U16(APackage.string()));
  const int32_t at = zip.Find(U16(AName));
  if (at < 0) throw EXLSException("no member " + AName);
  TMemoryStream out;
  zip[at].SaveToStream(out);
  return std::string(out.Bytes());
}

// Reads a part into the model its name calls for and writes it back.
inline std::string ResaveModelPart(const std::string& AMember, const std::string& ABytes) {
  std::unique_ptr<TXPGDocument> doc;
  if (AMember == "[Content_Types].xml")
    doc = std::make_unique<TXPGDocContentType>();
  else if (AMember == "docProps/app.xml")
    doc = std::make_unique<TXPGDocDocPropsApp>();
  else
    doc = std::make_unique<TXPGDocOPC>();
  TMemoryStream in(ABytes);
  doc->LoadFromStream(in);
  TMemoryStream out;
  doc->SaveToStream(out);
  return std::string(out.Bytes());
}

// Every ".rels", "[Content_Types].xml" and "docProps/app.xml" part of the
// packages re-saves to the bytes the oracle expects, and a second cycle
// gives the same bytes again. Answers the number of parts checked.
inline int32_t CheckModelParts(const std::vector<std::string>& APackages) {
  const TCommandResult r = RunOracle("package_parts.py", APackages);
  EXPECT_EQ(r.ExitCode, 0) << "package_parts.py failed";
  int32_t checked = 0;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 4) {
      ADD_FAILURE() << "oracle: " << line;
      continue;
    }
    if (f[2] != "ok") {  // damaged, or refused by the oracle's parser: ours must not crash
      try {
        ResaveModelPart(f[1], ZipMember(f[0], f[1]));
      } catch (const EXLSException&) {
      }
      continue;
    }
    const std::string bytes = ZipMember(f[0], f[1]);
    std::string first;
    try {
      first = ResaveModelPart(f[1], bytes);
    } catch (const EXLSException& e) {
      ADD_FAILURE() << f[0] << " " << f[1] << ": " << e.what();
      continue;
    }
    EXPECT_EQ(first, DecodeBase64(f[3])) << f[0] << " " << f[1];
    EXPECT_EQ(ResaveModelPart(f[1], first), first) << f[0] << " " << f[1];
    ++checked;
  }
  return checked;
}

// The relationship tree as the oracle lists it: source, id, type, mode,
// target, part.
inline std::vector<std::string> TreeLines(const TOPCItem& ARoot) {
  // Each relationship in document order, followed by its part's subtree.
  std::vector<std::string> lines;
  const std::function<void(const TOPCItem*, const std::string&)> walk = [&](const TOPCItem* AItem,
                                                                           const std::string& ASource) {
    for (int32_t i = 0; i < AItem->Count(); ++i) {
      const TOPCItem* child = AItem->GetItems(i);
      const bool external = child->TargetMode() == otmExternal;
      const std::string part = external ? U8(child->Target()) : U8(child->AbsoluteTarget());
      lines.push_back("REL\t" + ASource + "\t" + U8(child->Id()) + "\t" + U8(child->Type_()) + "\t" +
                      (external ? "External" : "Internal") + "\t" + U8(child->Target()) + "\t" + part);
      walk(child, part);
    }
  };
  walk(&ARoot, "");
  return lines;
}

// The oracle's lines per package.
inline std::map<std::string, std::vector<std::string>> TreeOracle(const std::vector<std::string>& APackages) {
  const TCommandResult r = RunOracle("package_tree.py", APackages);
  EXPECT_EQ(r.ExitCode, 0);
  std::map<std::string, std::vector<std::string>> out;
  std::string current;
  for (const std::string& line : SplitLines(r.Output)) {
    if (line.starts_with("PACKAGE\t"))
      current = line.substr(8);
    else
      out[current].push_back(line);
  }
  return out;
}

inline std::vector<std::string> Kind(const std::vector<std::string>& ALines, const std::string& AKind) {
  std::vector<std::string> out;
  for (const auto& l : ALines)
    if (l.starts_with(AKind + "\t")) out.push_back(l);
  return out;
}

// The package's relationship tree is the oracle's; the content types hold
// every override declared and a default for every extension declared.
// Answers the number of relationships.
inline int32_t ExpectSameTree(const TOPC_XLSX& APackage, const std::vector<std::string>& ALines) {
  const std::vector<std::string> tree = TreeLines(*APackage.Root());
  EXPECT_EQ(tree, Kind(ALines, "REL"));
  EXPECT_NE(APackage.Workbook(), nullptr);
  const TOPC_ContentTypes& types = *APackage.ContentTypes();
  for (const std::string& line : Kind(ALines, "OVERRIDE")) {
    const std::vector<std::string> f = SplitTabs(line);
    const int32_t at = types.FindOverride(U16(f[1]));
    if (at < 0) {
      ADD_FAILURE() << "no override " << line;
      continue;
    }
    if (types.GetItems(at)->ContentType() != U16(f[2])) {
      // Only a repeated part name may hold another type (the first wins).
      int32_t repeats = 0;
      for (const std::string& other : Kind(ALines, "OVERRIDE")) repeats += SplitTabs(other)[1] == f[1];
      EXPECT_GT(repeats, 1) << line;
    }
  }
  for (const std::string& line : Kind(ALines, "DEFAULT")) {
    const std::vector<std::string> f = SplitTabs(line);
    EXPECT_GE(types.FindDefault(U16(f[1])), 0) << line;
  }
  return static_cast<int32_t>(tree.size());
}

// The cell values of every sheet (openpyxl, cached formula results) per
// workbook, as JSON, or "ERROR ..." when openpyxl cannot read it.
inline std::map<std::string, std::string> CellValues(const std::vector<std::string>& APaths) {
  const TCommandResult r = RunOracle("cell_values.py", APaths);
  std::map<std::string, std::string> values;
  for (const std::string& line : SplitLines(r.Output)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

// The first sheet of each workbook as LibreOffice writes it to CSV, for the
// workbooks it converted (in one run, with a profile of its own).
inline std::map<std::string, std::string> SofficeCsv(const std::filesystem::path& AWorkDir, const std::string& ATag,
                                                     const std::vector<std::string>& APaths) {
  const std::filesystem::path out = AWorkDir / ATag;
  ConvertWithLibreOffice(APaths, "csv", out);
  std::map<std::string, std::string> csv;
  for (const std::string& p : APaths) {
    const std::filesystem::path file = out / (std::filesystem::path(p).stem().string() + ".csv");
    if (std::filesystem::exists(file)) csv[p] = ReadFileBytes(file);
  }
  return csv;
}

// Copies a package through the OPC layer: every relationship under its id,
// every part's bytes once, with the content type it had.
inline void CopyPackage(const std::filesystem::path& ASource, const std::filesystem::path& ATarget) {
  TFileStream in(ASource, fmOpenRead);
  TOPC_XLSX src;
  src.OpenRead(in);
  TOPC_XLSX dst;
  TMemoryStream out;
  dst.Clear();
  dst.OpenWrite(out);
  std::set<std::u16string> written;
  const std::function<void(TOPCItem*, TOPCItem*)> copy = [&](TOPCItem* AFrom, TOPCItem* ATo) {
    for (int32_t i = 0; i < AFrom->Count(); ++i) {
      TOPCItem* child = AFrom->GetItems(i);
      if (child->TargetMode() == otmExternal) {
        dst.ItemCreateExternal(ATo, child->Type_(), child->Target(), child->Id());
        continue;
      }
      const std::u16string name = child->AbsoluteTarget();
      TOPCItem* made = dst.ItemCreate(ATo, child->Type_(), child->Target(),
                                      src.ContentTypes()->ReadContentTypeOf(name), child->Id());
      if (src.Zip()->Find(name) >= 0 && written.insert(name).second) {
        std::unique_ptr<TStream> bytes = src.ItemOpenStream(child);
        dst.ItemWrite(made, *bytes);
      }
      if (made->State() != opcsClosed) dst.ItemClose(made);
      copy(child, made);
    }
  };
  copy(src.Root(), dst.Root());
  dst.Close();
  out.SaveToFile(ATarget);
}

}  // namespace xls::test
