/*
 * Builds the XML parts of small test packages as plain text, takes packages held in memory apart
 * again, and checks written ones. The builders paste their arguments in unescaped, so a caller
 * passes text that is already valid inside XML. The archive readers each open the bytes afresh and
 * share no state. The checks return lists of faults in which an empty list means that nothing was
 * found, and the double write gathers its failures as text instead of throwing.
 */
#include "WriteXLSXTestSupport.h"

namespace xls::test {

// Each item needs at least its first three strings, as they are read without a check; a fourth
// adds the TargetMode attribute.
std::string RelsXml(const std::vector<std::vector<std::string>>& AItems) {
  std::string out = kHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& r : AItems)
    out += "<Relationship Id=\"" + r[0] + "\" Type=\"" + kRelTypes + r[1] + "\" Target=\"" + r[2] + "\"" +
           (r.size() > 3 ? " TargetMode=\"" + r[3] + "\"" : "") + "/>";
  return out + "</Relationships>";
}

std::string OverrideXml(const std::string& APart, const std::string& AType) {
  return "<Override PartName=\"" + APart + "\" ContentType=\"" + kTypes + AType + "\"/>";
}

std::string WorkbookXml(const std::vector<std::string>& ASheets, const std::string& AAfter) {
  std::string out = kHead + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheets>";
  for (size_t i = 0; i < ASheets.size(); ++i) {
    // Numbers start at 1 and serve both ids: for {"F", "P"}, P gets sheetId 2 and rId2, so the
    // workbook's relationships must use the same ids.
    const std::string n = std::to_string(i + 1);
    out += "<sheet name=\"" + ASheets[i] + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
  }
  return out + "</sheets>" + AAfter + "</workbook>";
}

std::string ContentTypesXml(const std::string& AEntries) {
  return kHead +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
         AEntries + "</Types>";
}

std::vector<std::string> ZipNames(const std::string& ABytes) {
  TMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  std::vector<std::string> names;
  for (int32_t i = 0; i < zip.Count(); ++i) names.push_back(U8(zip.Items(i).Name()));
  return names;
}

std::string ZipMember(const std::string& ABytes, const std::string& AName) {
  TMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  for (int32_t i = 0; i < zip.Count(); ++i) {
    // The match is exact and the first one wins. An empty member gives the same "" as a missing
    // one.
    if (U8(zip.Items(i).Name()) != AName) continue;
    TMemoryStream out;
    zip.Items(i).SaveToStream(out);
    return std::string(out.Bytes());
  }
  return {};
}

TPartList ZipParts(const std::string& ABytes) {
  TMemoryStream stream(ABytes);
  TXLSZipArchive zip;
  zip.OpenRead(stream);
  TPartList parts;
  for (int32_t i = 0; i < zip.Count(); ++i) {
    TMemoryStream out;
    zip.Items(i).SaveToStream(out);
    parts.emplace_back(U8(zip.Items(i).Name()), std::string(out.Bytes()));
  }
  return parts;
}

int CountOf(const std::string& AText, const std::string& APart) {
  int n = 0;
  // The search moves on by one character, so overlapping matches count: "aa" is found twice in
  // "aaa".
  for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1)) ++n;
  return n;
}

TTwoWrites ReadAndWriteTwice(const std::string& AInput, const std::string& AWarned) {
  TTwoWrites out;
  TXlsxWriteBook book(true);
  try {
    book.Read(AInput);
  } catch (const std::exception& e) {
    out.ReadFailed = true;
    out.Problems = std::string("read fails: ") + e.what() + "\n";
    return out;
  }
  // A failure from here on leaves ReadFailed false and keeps what was already gathered: if only
  // the second read fails, First still holds the first write.
  try {
    out.First = book.SaveBytes();
    for (int32_t i = 0; i < book.Messages.Count(); ++i)
      if (const std::string text = U8(book.Messages.Strings(i)); text.find(AWarned) != std::string::npos)
        out.Problems += text + "\n";
    // A fresh book, so the second write depends only on the bytes of the first.
    TXlsxWriteBook again(true);
    out.Second = again.ReadAndWrite(out.First);
  } catch (const std::exception& e) {
    out.Problems += std::string("write or second read fails: ") + e.what() + "\n";
  }
  return out;
}

std::vector<std::string> PackageFaults(const std::filesystem::path& AFile) {
  const TCommandResult r = RunOracle("xlsx_package_check.py", {AFile.string()});
  std::vector<std::string> faults = SplitLines(r.Output);
  // A checker that stops without printing anything still yields a fault.
  if (r.ExitCode != 0) faults.push_back("checker exit code " + std::to_string(r.ExitCode));
  return faults;
}

bool HaveXmllint() { return RunCommand("xmllint --version >/dev/null 2>&1").ExitCode == 0; }

std::vector<std::string> XmllintFaults(const std::string& ABytes, const std::string& ATag) {
  const std::filesystem::path dir = MakeTempDir(ATag);
  std::vector<std::string> faults;
  for (const std::string& name : ZipNames(ABytes)) {
    if (name.ends_with(".bin") || name.ends_with(".png") || name.ends_with(".jpeg")) continue;
    // Every member goes through this one file name, so the fault carries the member's own name.
    const std::filesystem::path file = dir / "member.xml";
    WriteFileBytes(file, ZipMember(ABytes, name));
    const TCommandResult r = RunCommand("xmllint --noout " + ShellQuote(file.string()) + " 2>&1");
    if (r.ExitCode != 0) faults.push_back(name + ": " + r.Output);
  }
  return faults;
}

}  // namespace xls::test
