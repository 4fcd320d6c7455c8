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

void AppendEscaped(std::string& AOut, std::u16string_view AText);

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
std::string ReadEvents(TStream& AStream, bool AMapNamespaces = true);

std::string ReadEvents(std::string_view AXml, bool AMapNamespaces = true);

struct TExpatComparison {
  int32_t Parts = 0;
  std::vector<std::string> Failures;
};

// Reads every part the script wrote and compares our events with pyexpat's:
// equal events for a part pyexpat reads, an error for one it refuses. Names
// are compared as written (no namespace mapping), as pyexpat reports them.
TExpatComparison CompareWithExpat(const std::filesystem::path& ADir);

}  // namespace xls::test
