#pragma once
// XML-in/XML-out tests of the generated schema models: a document read from
// XML text, the part it writes as one line, the reports it gathers, and
// readable names of table-driven cases.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/core/XpgBase.h"

namespace xls::test {

inline void XpgLoad(TXPGDocument& ADoc, std::string_view AXml) {
  TMemoryStream stream(AXml);
  ADoc.LoadFromStream(stream);
}

// The written part after the declaration, without the writer's line breaks.
// ADropAttribute (a ready attribute text such as a namespace declaration)
// is taken off the document element, which writes its own attributes one
// to a line.
inline std::string XpgSavedFlat(TXPGDocument& ADoc, std::string_view ADropAttribute = {}) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  std::string text(stream.Bytes());
  text.erase(0, text.find("?>") + 2);
  for (const std::string_view lead : {" ", "\r\n"}) {
    if (ADropAttribute.empty()) break;
    const std::string drop = std::string(lead) + std::string(ADropAttribute);
    const size_t at = text.find(drop);
    if (at == std::string::npos) continue;
    text.erase(at, drop.size());
    if (text.compare(at, 2, "\r\n") == 0) text.replace(at, 2, " ");  // the next attribute's line break
    break;
  }
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// The reports of a document, one a line.
struct TXpgWarnings {
  std::string Text;
  void Attach(TXPGDocBase& ADoc) {
    ADoc.Errors()->SetOnError([this](TXpgPErrors* AErrors) {
      Text += U8(AErrors->LastErrorText());
      Text += "\n";
    });
  }
};

// A case of a table-driven XML-in/XML-out test: the text read, the part
// written (as XpgSavedFlat gives it), the reports.
struct TXpgCase {
  const char* Name;
  const char* In;
  const char* Out;
  const char* Warnings = "";
};

// Reads ACase.In (made a part by AWrap when given), expects the written part
// and the reports of the case, and that what was written reads back to the
// same.
template <class TDoc>
void XpgExpectRoundTrip(const TXpgCase& ACase, std::string_view ADropAttribute = {},
                        std::string (*AWrap)(std::string_view) = nullptr) {
  const auto part = [&](std::string_view AXml) { return AWrap ? AWrap(AXml) : std::string(AXml); };
  TDoc doc;
  TXpgWarnings warnings;
  warnings.Attach(doc);
  XpgLoad(doc, part(ACase.In));
  const std::string first = XpgSavedFlat(doc, ADropAttribute);
  EXPECT_EQ(first, ACase.Out) << ACase.Name;
  EXPECT_EQ(warnings.Text, ACase.Warnings) << ACase.Name;
  TDoc again;
  XpgLoad(again, part(first));
  EXPECT_EQ(XpgSavedFlat(again, ADropAttribute), first) << ACase.Name;
}

// The test name of a case of a parameterised suite whose parameter has a
// Name text.
struct TXpgCaseName {
  template <class TInfo>
  std::string operator()(const TInfo& AInfo) const {
    std::string name;
    for (const char* p = AInfo.param.Name; *p; ++p)
      name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
  }
};

}  // namespace xls::test
