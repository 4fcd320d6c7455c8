// Reads DrawingML fragments (a picture, shape properties, ... cut out of a
// drawing or chart part with the namespace declarations in scope) into the
// DrawingML model through a test-only root, and writes each back.
//
//   dml_fragment_roundtrip FILE            the written XML on stdout, the
//                                          model's reports on stderr
//   dml_fragment_roundtrip --out-dir DIR FILE...
//                                          for each FILE, DIR/<name> (the
//                                          written XML) and DIR/<name>.reports
//                                          (one report a line)
//   dml_fragment_roundtrip --kinds         the fragment roots the model reads
//
// A fragment that cannot be read is reported ("error: ...") and written as
// far as it was read. The exit code is 0 unless the command line is wrong or
// a file cannot be read or written.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "gen/tests/drawingml/XpgFragmentRoot.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"

namespace {

using namespace xls;

// The canonical prefixes the model writes its elements under. A fragment
// keeps the declarations it came with (its raw-kept content may use them);
// these are added where a fragment binds the prefix to nothing.
constexpr std::pair<std::u16string_view, std::u16string_view> kCanonical[] = {
    {u"xmlns:a", u"http://schemas.openxmlformats.org/drawingml/2006/main"},
    {u"xmlns:r", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {u"xmlns:xdr", u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"},
    {u"xmlns:c", u"http://schemas.openxmlformats.org/drawingml/2006/chart"},
    {u"xmlns:cdr", u"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"},
};

// The root's name (canonical prefix) of the fragment's element, "" when the
// root does not take it. The prefix's namespace is taken from the
// element's own start tag, where the fragment declares what is in scope.
std::string FragmentName(const std::string& AFragment) {
  size_t at = 0;
  while ((at = AFragment.find('<', at)) != std::string::npos && at + 1 < AFragment.size() &&
         (AFragment[at + 1] == '?' || AFragment[at + 1] == '!'))
    ++at;
  if (at == std::string::npos) return {};
  const size_t tagEnd = AFragment.find('>', at);
  const std::string tag = AFragment.substr(at + 1, tagEnd == std::string::npos ? std::string::npos : tagEnd - at - 1);
  const std::string qname = tag.substr(0, tag.find_first_of(" \t\r\n/"));
  const size_t colon = qname.find(':');
  const std::string local = colon == std::string::npos ? qname : qname.substr(colon + 1);
  const std::string declaration = colon == std::string::npos ? "xmlns=" : "xmlns:" + qname.substr(0, colon) + "=";
  const size_t d = tag.find(declaration);
  if (d == std::string::npos || d + declaration.size() >= tag.size()) return {};
  const char quote = tag[d + declaration.size()];
  const size_t uriEnd = tag.find(quote, d + declaration.size() + 1);
  if (uriEnd == std::string::npos) return {};
  const std::u16string uri = Utf8ToUtf16(tag.substr(d + declaration.size() + 1, uriEnd - d - declaration.size() - 1));
  for (const auto& f : drawingmlfragment::T__ROOT__::kDesc.Children) {
    const std::string_view name = f.Name;
    const size_t c = name.find(':');
    if (name.substr(c + 1) != local) continue;
    for (const auto& [canonical, namespaceUri] : kCanonical)
      if (namespaceUri == uri && canonical.substr(6) == Utf8ToUtf16(name.substr(0, c))) return std::string(name);
  }
  return {};
}

struct TRoundTrip {
  std::string Xml;
  std::vector<std::string> Reports;
};

TRoundTrip RoundTrip(const std::string& AFragment) {
  TRoundTrip result;
  drawingmlfragment::TXPGDocDrawingFragment doc;
  // The fragment stands for its document: the parts of a drawn object are
  // read and written in the fragment's own namespace (cdr: for chart user
  // shapes).
  const std::string root = FragmentName(AFragment);
  if (const size_t colon = root.find(':'); colon != std::string::npos) doc.SetDocumentPrefix(root.substr(0, colon));
  doc.Errors()->SetOnError([&result](TXpgPErrors* AErrors) { result.Reports.push_back(U8(AErrors->LastErrorText())); });
  try {
    TMemoryStream in(AFragment);
    doc.LoadFromStream(in);
  } catch (const std::exception& e) {
    result.Reports.push_back(std::string("error: ") + e.what());
  }
  TStringXpgList& attributes = *doc.Root()->RootAttributes();
  for (const auto& [name, uri] : kCanonical) {
    const std::u16string prefix = std::u16string(name) + u"=";
    bool declared = false;
    for (int32_t i = 0; i < attributes.Count() && !declared; ++i) declared = attributes.Items(i).starts_with(prefix);
    if (!declared) attributes.AddNameValue(name, uri);
  }
  try {
    TMemoryStream out;
    doc.SaveToStream(out);
    result.Xml = std::string(out.Bytes());
  } catch (const std::exception& e) {
    result.Reports.push_back(std::string("error: writing: ") + e.what());
  }
  // A fragment with nothing the model holds (an empty c:spPr, or one of
  // only unknown content) is not written by the root, which writes the
  // elements that hold data: it is written empty here, as the model writes
  // such an element inside its parent.
  if (result.Xml.find('<', result.Xml.find("?>")) == std::string::npos) {
    if (!root.empty()) {
      result.Xml += "<" + root;
      for (int32_t i = 0; i < attributes.Count(); ++i) result.Xml += " " + U8(attributes.Items(i));
      result.Xml += "/>";
    }
  }
  return result;
}

bool ReadFile(const std::filesystem::path& APath, std::string& AText) {
  std::ifstream in(APath, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  AText = text.str();
  return true;
}

bool WriteFile(const std::filesystem::path& APath, const std::string& AText) {
  std::ofstream out(APath, std::ios::binary);
  out << AText;
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: dml_fragment_roundtrip FILE | --out-dir DIR FILE... | --kinds\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--kinds") {
    for (const auto& f : drawingmlfragment::T__ROOT__::kDesc.Children) std::cout << f.Name << "\n";
    return 0;
  }
  if (args.size() == 1 && !args[0].starts_with("--")) {
    std::string fragment;
    if (!ReadFile(args[0], fragment)) {
      std::cerr << "dml_fragment_roundtrip: cannot read " << args[0] << "\n";
      return 1;
    }
    const TRoundTrip result = RoundTrip(fragment);
    std::cout << result.Xml;
    for (const std::string& report : result.Reports) std::cerr << report << "\n";
    return 0;
  }
  if (args.size() < 2 || args[0] != "--out-dir") return Usage();
  const std::filesystem::path outDir = args[1];
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  for (size_t i = 2; i < args.size(); ++i) {
    std::string fragment;
    if (!ReadFile(args[i], fragment)) {
      std::cerr << "dml_fragment_roundtrip: cannot read " << args[i] << "\n";
      return 1;
    }
    const TRoundTrip result = RoundTrip(fragment);
    std::string reports;
    for (const std::string& report : result.Reports) reports += report + "\n";
    const std::filesystem::path name = std::filesystem::path(args[i]).filename();
    if (!WriteFile(outDir / name, result.Xml) || !WriteFile(outDir / (name.string() + ".reports"), reports)) {
      std::cerr << "dml_fragment_roundtrip: cannot write into " << outDir << "\n";
      return 1;
    }
  }
  return 0;
}
