/*
 * Backs the package tests with two kinds of help: comparing what the package layer and part models
 * produce with the output of Python scripts, and moving parts in and out of packages. Each script
 * prints tab-separated lines, which are split here into fields or into maps keyed by package path.
 * Mismatches are reported as non-fatal test failures, so one bad part does not hide the rest, and
 * the counts returned let a caller notice that too little was compared.
 */
#include "PackageTestSupport.h"

namespace xls::test {

std::string DecodeBase64(const std::string& AText) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : AText) {
    const size_t v = kAlphabet.find(c);
    // Skips padding and line breaks. "TWE=" gives the values 19, 22 and 4: after two of them 12
    // bits yield "M" and leave 4, after the third 10 bits yield "a", and the last 2 bits are
    // dropped.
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

std::string ZipMember(const std::filesystem::path& APackage, const std::string& AName) {
  TXLSZipArchive zip;
  zip.OpenRead(U16(APackage.string()));
  const int32_t at = zip.Find(U16(AName));
  if (at < 0) throw EXLSException("no member " + AName);
  TMemoryStream out;
  zip[at].SaveToStream(out);
  return std::string(out.Bytes());
}

std::string ResaveModelPart(const std::string& AMember, const std::string& ABytes) {
  std::unique_ptr<TXPGDocument> doc;
  // The exact member name picks the model, and every other name is read as a relationships part.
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

int32_t CheckModelParts(const std::vector<std::string>& APackages) {
  const TCommandResult r = RunOracle("package_parts.py", APackages);
  EXPECT_EQ(r.ExitCode, 0) << "package_parts.py failed";
  int32_t checked = 0;
  for (const std::string& line : SplitLines(r.Output)) {
    const std::vector<std::string> f = SplitTabs(line);
    // The fields are package, member, status and the expected bytes in Base64.
    if (f.size() != 4) {
      ADD_FAILURE() << "oracle: " << line;
      continue;
    }
    if (f[2] != "ok") {  // damaged, or refused by the oracle's parser: ours must not crash
      try {
        ResaveModelPart(f[1], ZipMember(f[0], f[1]));
      } catch (const EXLSException&) {
      }
      // Only EXLSException is accepted as a refusal, and such parts are not counted as checked.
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
    // Saving must be stable: the output, read and saved once more, may not change.
    EXPECT_EQ(ResaveModelPart(f[1], first), first) << f[0] << " " << f[1];
    ++checked;
  }
  return checked;
}

std::vector<std::string> TreeLines(const TOPCItem& ARoot) {
  // Each relationship in document order, followed by its part's subtree.
  std::vector<std::string> lines;
  // A std::function, since the lambda calls itself for each child and a lambda cannot name itself.
  const std::function<void(const TOPCItem*, const std::string&)> walk = [&](const TOPCItem* AItem,
                                                                           const std::string& ASource) {
    for (int32_t i = 0; i < AItem->Count(); ++i) {
      const TOPCItem* child = AItem->GetItems(i);
      const bool external = child->TargetMode() == otmExternal;
      // An external target is no part of the package, so it stands as written instead of being
      // resolved.
      const std::string part = external ? U8(child->Target()) : U8(child->AbsoluteTarget());
      lines.push_back("REL\t" + ASource + "\t" + U8(child->Id()) + "\t" + U8(child->Type_()) + "\t" +
                      (external ? "External" : "Internal") + "\t" + U8(child->Target()) + "\t" + part);
      walk(child, part);
    }
  };
  walk(&ARoot, "");
  return lines;
}

std::map<std::string, std::vector<std::string>> TreeOracle(const std::vector<std::string>& APackages) {
  const TCommandResult r = RunOracle("package_tree.py", APackages);
  EXPECT_EQ(r.ExitCode, 0);
  std::map<std::string, std::vector<std::string>> out;
  std::string current;
  for (const std::string& line : SplitLines(r.Output)) {
    // The 8 characters cut off are "PACKAGE" and its tab. The lines that follow belong to that
    // package until the next such line.
    if (line.starts_with("PACKAGE\t"))
      current = line.substr(8);
    else
      out[current].push_back(line);
  }
  return out;
}

std::vector<std::string> Kind(const std::vector<std::string>& ALines, const std::string& AKind) {
  std::vector<std::string> out;
  for (const auto& l : ALines)
    if (l.starts_with(AKind + "\t")) out.push_back(l);
  return out;
}

int32_t ExpectSameTree(const TOPC_XLSX& APackage, const std::vector<std::string>& ALines) {
  const std::vector<std::string> tree = TreeLines(*APackage.Root());
  // Compares whole vectors, so order, ids and number of relationships count. The content types are
  // checked one way only: entries the oracle does not list go unnoticed.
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
      // The count includes the line itself, so a real repeat gives at least 2.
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

std::map<std::string, std::string> CellValues(const std::vector<std::string>& APaths) {
  const TCommandResult r = RunOracle("cell_values.py", APaths);
  EXPECT_EQ(r.ExitCode, 0) << "cell_values.py failed: " << r.Output;
  std::map<std::string, std::string> values;
  for (const std::string& line : SplitLines(r.Output)) {
    // Splits at the first tab only, so later tabs stay in the value.
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) values[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return values;
}

std::map<std::string, std::string> SofficeCsv(const std::filesystem::path& AWorkDir, const std::string& ATag,
                                              const std::vector<std::string>& APaths) {
  const std::filesystem::path out = AWorkDir / ATag;
  const TConversion converted = ConvertWithLibreOffice(APaths, "csv", out);
  // Returns before the expectation below, so an office that gave up is noted and not counted as a
  // failure.
  if (NoteOfficeGaveUp(converted.GaveUp)) return {};
  EXPECT_TRUE(converted.Ok) << "LibreOffice failed converting to CSV: " << converted.Said;
  std::map<std::string, std::string> csv;
  for (const std::string& p : APaths) {
    // Output files are named by stem in one folder, so the paths of one call need different stems.
    // A workbook without a CSV gets no entry.
    const std::filesystem::path file = out / (std::filesystem::path(p).stem().string() + ".csv");
    if (std::filesystem::exists(file)) csv[p] = ReadFileBytes(file);
  }
  return csv;
}

void CopyPackage(const std::filesystem::path& ASource, const std::filesystem::path& ATarget) {
  TFileStream in(ASource, fmOpenRead);
  TOPC_XLSX src;
  src.OpenRead(in);
  TOPC_XLSX dst;
  TMemoryStream out;
  dst.Clear();
  dst.OpenWrite(out);
  // A part can be the target of several relationships, as a pivot cache is from the workbook and a
  // pivot table. Each relationship is created, but the bytes go in only the first time.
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
      // The name is recorded only when the source archive holds the part, so a dangling
      // relationship is copied without bytes.
      if (src.Zip()->Find(name) >= 0 && written.insert(name).second) {
        std::unique_ptr<TStream> bytes = src.ItemOpenStream(child);
        dst.ItemWrite(made, *bytes);
      }
      if (made->State() != opcsClosed) dst.ItemClose(made);
      copy(child, made);
    }
  };
  copy(src.Root(), dst.Root());
  // Must precede saving, because the closing parts of the archive are written only now.
  dst.Close();
  out.SaveToFile(ATarget);
}

}  // namespace xls::test
