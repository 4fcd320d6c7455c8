#pragma once
// Helpers of the XML reader tests: an event recorder whose output has the
// same form as the pyexpat events the Python oracle script writes, and that
// script.
//
// One line per event: "S name", then "A name=value" per attribute and
// "T text" when the start tag has text; "E name"; "C comment". Every UTF-16
// code unit outside printable ASCII (and the backslash) is written \uXXXX.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "support/TestSupport.h"
#include "workbook/core/XpgReadXML.h"

namespace xls::test {

inline void AppendEscaped(std::string& AOut, std::u16string_view AText) {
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

class TXmlEventRecorder : public TXpgReadXML {
public:
  std::string Events;
  // Set to stop the load after every end tag whose name is this.
  std::u16string StopAfter;

protected:
  void BeginTag() override {
    Add("S ", QName());
    TXpgXMLAttributeList& attributes = Attributes();
    for (int32_t i = 0; i < attributes.Count(); ++i) {
      Events += "A ";
      AppendEscaped(Events, attributes.Attributes(i));
      Events += "=";
      AppendEscaped(Events, attributes.Values(i));
      Events += "\n";
    }
    if (!Text().empty()) Add("T ", Text());
  }
  void EndTag() override {
    Add("E ", QName());
    if (!StopAfter.empty() && QName() == StopAfter) SetStop(true);
  }
  void Comment() override { Add("C ", CommentText()); }

private:
  void Add(const char* AKind, std::u16string_view AText) {
    Events += AKind;
    AppendEscaped(Events, AText);
    Events += "\n";
  }
};

// The events of a whole stream, or "ERROR <message>".
inline std::string ReadEvents(TStream& AStream, bool AMapNamespaces = true) {
  TXmlEventRecorder reader;
  reader.SetMapNamespaces(AMapNamespaces);
  try {
    reader.LoadFromStream(AStream, false);
  } catch (const EXLSException& e) {
    return "ERROR " + std::string(e.what());
  }
  return reader.Events;
}

inline std::string ReadEvents(std::string_view AXml, bool AMapNamespaces = true) {
  TPointerMemoryStream stream(AXml);
  return ReadEvents(stream, AMapNamespaces);
}

struct TExpatComparison {
  int32_t Parts = 0;
  std::vector<std::string> Failures;
};

// Reads every part the script wrote and compares our events with pyexpat's:
// equal events for a part pyexpat reads, an error for one it refuses. Names
// are compared as written (no namespace mapping), as pyexpat reports them.
inline TExpatComparison CompareWithExpat(const std::filesystem::path& ADir) {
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
