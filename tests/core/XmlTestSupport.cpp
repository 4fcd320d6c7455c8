/*
 * Turns XML into a line-by-line text of reader events and checks it against recorded pyexpat
 * events. ReadEvents runs the recorder over a stream or string and folds an EXLSException into an
 * "ERROR " text, so a failed load compares like any other result. CompareWithExpat walks
 * index.tsv, whose lines hold a file stem, a tab and a place, and collects mismatches instead of
 * stopping at the first.
 */
#include "XmlTestSupport.h"

namespace xls::test {

void AppendEscaped(std::string& AOut, std::u16string_view AText) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char16_t c : AText) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      AOut.push_back(static_cast<char>(c));
    } else {
      const char esc[6] = {'\\', 'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
      AOut.append(esc, 6);
    }
  }
}

std::string ReadEvents(TStream& AStream, bool AMapNamespaces) {
  TXmlEventRecorder reader;
  reader.SetMapNamespaces(AMapNamespaces);
  try {
    reader.LoadFromStream(AStream, false);
  } catch (const EXLSException& e) {
    return "ERROR " + std::string(e.what());
  }
  return reader.Events;
}

std::string ReadEvents(std::string_view AXml, bool AMapNamespaces) {
  TPointerMemoryStream stream(AXml);
  return ReadEvents(stream, AMapNamespaces);
}

TExpatComparison CompareWithExpat(const std::filesystem::path& ADir) {
  TExpatComparison result;
  for (const std::string& line : SplitLines(ReadFileBytes(ADir / "index.tsv"))) {
    const size_t tab = line.find('\t');
    const std::string n = line.substr(0, tab);
    const std::string where = line.substr(tab + 1);
    const std::string xml = ReadFileBytes(ADir / (n + ".xml"));
    const std::string expected = ReadFileBytes(ADir / (n + ".events"));
    const std::string ours = ReadEvents(xml, false);
    ++result.Parts;
    if (expected.starts_with("ERROR")) {
      if (!ours.starts_with("ERROR"))
        result.Failures.push_back(where + ": pyexpat refuses it (" + expected + "), we read it");
      continue;
    }
    // The file must hold at least three characters here, or substr throws.
    const std::string want = expected.substr(3);  // after "OK\n"
    if (ours == want) continue;
    const auto a = SplitLines(want), b = SplitLines(ours);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    result.Failures.push_back(where + ": event " + std::to_string(i) + " differs: pyexpat \"" +
                              (i < a.size() ? a[i] : "<end>") + "\", ours \"" + (i < b.size() ? b[i] : "<end>") + "\"");
  }
  return result;
}

}  // namespace xls::test
