// Speed of the XML tokenizer on a generated 50 MB worksheet part: the bare
// event stream, and the events read as a schema model reads them (name
// hashes, attribute hashes and values, texts).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Stream.h"
#include "workbook/core/XpgReadXML.h"
#include "workbook/core/XpgWriteXML.h"

namespace {

// Rows of ten cells: shared strings, numbers, a formula, styles.
std::string SheetPart(size_t ABytes) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<dimension ref=\"A1:J100000\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
      "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
  static const char* kCols = "ABCDEFGHIJ";
  // The size is tested only between rows, so the part ends a little past ABytes: the last row is
  // always whole, and the closing tags come on top.
  for (int row = 1; xml.size() < ABytes; ++row) {
    const std::string r = std::to_string(row);
    xml += "<row r=\"" + r + "\" spans=\"1:10\">";
    for (int c = 0; c < 10; ++c) {
      const std::string ref = std::string(1, kCols[c]) + r;
      if (c % 3 == 0)
        xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(row * 7 + c) + "</v></c>";
      else if (c == 5)
        xml += "<c r=\"" + ref + "\" s=\"2\"><f>SUM(A" + r + ":E" + r + ")</f><v>" + std::to_string(row * 3.25) +
               "</v></c>";
      else
        xml += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(row * 0.5 + c) + "</v></c>";
    }
    xml += "</row>";
  }
  xml +=
      "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/></worksheet>";
  return xml;
}

// Built on the first call and then shared by both reading benchmarks. They call it ahead of their
// timed loops, so generating the text is not measured.
const std::string& Part() {
  static const std::string part = SheetPart(50u << 20);
  return part;
}

class TCountingReader : public xls::TXpgReadXML {
public:
  int64_t Events = 0;

protected:
  void BeginTag() override { ++Events; }
  void EndTag() override { ++Events; }
};

// Reads every event the way a generated model does.
class TModelLikeReader : public xls::TXpgReadXML {
public:
  // A running total that wraps modulo 2^64. Its value means nothing; it makes each hash, value and
  // text count towards a result.
  uint64_t Sum = 0;

protected:
  void BeginTag() override {
    Sum += QNameHashA();
    xls::TXpgXMLAttributeList& attributes = Attributes();
    for (int32_t i = 0; i < attributes.Count(); ++i) Sum += attributes.GetHashA(i) + attributes.Values(i).size();
    // An element's text is taken at its begin event, together with the attributes, so EndTag has
    // only the name left to hash.
    if (HasText()) Sum += Text().size();
  }
  void EndTag() override { Sum += QNameHashA(); }
};

void BM_XmlTokenizeSheet(benchmark::State& state) {
  const std::string& part = Part();
  TCountingReader reader;
  for (auto _ : state) {
    // A new stream for each pass starts again at the first byte of the part without copying the
    // text into the loop. The reader is kept, so Events grows from pass to pass.
    xls::TPointerMemoryStream stream(part);
    reader.LoadFromStream(stream, false);
    benchmark::DoNotOptimize(reader.Events);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(part.size()));
}
BENCHMARK(BM_XmlTokenizeSheet)->Unit(benchmark::kMillisecond);

void BM_XmlReadSheetLikeModel(benchmark::State& state) {
  const std::string& part = Part();
  TModelLikeReader reader;
  for (auto _ : state) {
    xls::TPointerMemoryStream stream(part);
    reader.LoadFromStream(stream, false);
    benchmark::DoNotOptimize(reader.Sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(part.size()));
}
BENCHMARK(BM_XmlReadSheetLikeModel)->Unit(benchmark::kMillisecond);

// Writes 20,000 rows of ten cells into a fresh memory stream per pass. Row and cell references are
// constants, so no number formatting enters the time.
void BM_XmlWriteSheet(benchmark::State& state) {
  int64_t bytes = 0;
  for (auto _ : state) {
    xls::TMemoryStream stream;
    xls::TXpgWriteXML writer;
    writer.SaveToStream(stream);
    writer.BeginTag(u"sheetData");
    for (int row = 1; row <= 20000; ++row) {
      // Attributes are handed over before the BeginTag of the element they belong to; moved after
      // it, they would no longer precede their own tag.
      writer.AddAttribute(u"r", std::u16string(u"1"));
      writer.BeginTag(u"row");
      for (int c = 0; c < 10; ++c) {
        writer.AddAttribute(u"r", u"A1");
        writer.AddAttribute(u"t", u"s");
        writer.BeginTag(u"c");
        writer.SimpleTextTag(u"v", u"12345");
        writer.EndTag();
      }
      writer.EndTag();
    }
    writer.EndTag();
    // Every pass writes the same content, so the size from the last one can stand for all of them
    // in the rate.
    bytes = stream.Size();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_XmlWriteSheet)->Unit(benchmark::kMillisecond);

}  // namespace
