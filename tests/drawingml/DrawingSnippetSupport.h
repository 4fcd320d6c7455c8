#pragma once
// Reading and writing DrawingML fragments on their own: a fragment is put
// under a document element that declares the DrawingML namespaces, read
// into a fresh document of a test model whose document element accepts it,
// and written back; the written fragment (without the declaration and the
// document element's tags) and the reports of the read are what a test
// compares.
//
// The written text is normalised for comparison only: line breaks are
// removed, and the blank the writer puts before the end of a tag with
// attributes ("<a:lin ang=\"0\" />") is dropped.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/core/XpgBase.h"

namespace xls::test {

inline constexpr std::string_view kDrawingSnippetNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// TDoc: a generated document class (default-constructible) whose document
// element is ARoot.
template <class TDoc>
class TDrawingSnippet {
public:
  explicit TDrawingSnippet(std::string ARoot = "a:snippet",
                           std::string ANamespaces = std::string(kDrawingSnippetNamespaces))
      : FRoot(std::move(ARoot)), FNamespaces(std::move(ANamespaces)) {
    Reset();
  }

  TDoc& Doc() { return *FDoc; }
  // What the last Read reported ("Row 0: Unknown Element a:foo", ...).
  const std::vector<std::string>& Reports() const { return FReports; }

  // A fresh, empty document.
  void Reset() {
    FDoc = std::make_unique<TDoc>();
    FReports.clear();
    FDoc->Errors()->SetOnError([this](TXpgPErrors* AErrors) { FReports.push_back(U8(AErrors->LastErrorText())); });
  }

  // AContent read into a fresh document.
  void Read(std::string_view AContent) {
    Reset();
    std::string text = "<" + FRoot + " " + FNamespaces + ">";
    text += AContent;
    text += "</" + FRoot + ">";
    TMemoryStream stream(text);
    FDoc->LoadFromStream(stream);
  }

  // The document's fragment as written.
  std::string Write() {
    TMemoryStream stream;
    FDoc->SaveToStream(stream);
    std::string text;
    const std::string_view bytes = stream.Bytes();
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r' || c == '\n') continue;
      const bool endOfTag = i + 1 < bytes.size() && (bytes[i + 1] == '>' || bytes.substr(i + 1, 2) == "/>");
      if (c == ' ' && endOfTag && !text.empty() && text.back() == '"') continue;
      text += c;
    }
    const size_t open = text.find("<" + FRoot);
    if (open == std::string::npos) return "(no document element) " + text;
    const size_t start = text.find('>', open);
    if (text.compare(start - 1, 1, "/") == 0) return std::string();  // an empty document element
    const size_t end = text.rfind("</" + FRoot + ">");
    return text.substr(start + 1, end - start - 1);
  }

  // Read, then Write.
  std::string RoundTrip(std::string_view AContent) {
    Read(AContent);
    return Write();
  }

private:
  std::string FRoot;
  std::string FNamespaces;
  std::unique_ptr<TDoc> FDoc;
  std::vector<std::string> FReports;
};

}  // namespace xls::test
