// Speed and memory of the DrawingML element model on generated parts:
// - a sheet drawing part of 10,000 two-cell anchors, each a picture whose
//   shape properties hold a transform, a preset geometry, a gradient fill
//   of three stops with colour transforms, a dashed line with arrow ends
//   and an effect list (shadow and glow);
// - a text body of 10,000 paragraphs, each with a bullet and two runs with
//   run formats (a solid fill, a font), as a shape's or a chart's text holds;
// - a group of 10,000 text boxes, each with a transform, a gradient or solid
//   fill, a line, style references and two formatted paragraphs (read
//   through the tests' shape snippets, whose document element is a drawn
//   object, as long as the sheet drawing's anchors hold only pictures).
// Read: the part into the model; write: the model back to XML. Both in MB/s
// of the part (read) or of what is written (write). Writing goes to one
// memory stream whose buffer is kept from one run to the next: a package
// save deflates the part in pieces and never grows a buffer of the whole
// part, which would otherwise take most of the time (copies and page faults
// of a 15 MB buffer). A read document is freed after the next read, out of
// the time, as the peers script does with lxml's trees: each read builds
// its tree while the previous one is still held. The parts are written to
// bench-data/ so that bench/dml-peers.py can time python3-lxml on them.
//
// Memory: every allocation of the process goes through the counting
// operator new below; a counter gives the bytes the allocator really hands
// out (malloc_usable_size, its own per-chunk header of 8 bytes added) and
// the number of allocations, per anchor of the drawing part and per
// gradient stop of one fill of 100,000 stops (the model's share only: what
// the document holds once read, the part's text not counted).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/Stream.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"
#include "gen/tests/drawingml/XpgShapesSnippets.h"
#include "gen/tests/drawingml/XpgTextSnippets.h"

namespace {

// Counting is on only while a memory benchmark builds and frees its
// documents, so that the speed figures do not pay for it.
std::atomic<bool> GCounting{false};
std::atomic<int64_t> GBytes{0};
std::atomic<int64_t> GCount{0};

void* CountedNew(size_t ASize) {
  void* p = std::malloc(ASize ? ASize : 1);
  if (!p) throw std::bad_alloc();
  if (!GCounting.load(std::memory_order_relaxed)) return p;
  GBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p) + 8), std::memory_order_relaxed);
  GCount.fetch_add(1, std::memory_order_relaxed);
  return p;
}

void CountedDelete(void* APtr) {
  if (!APtr) return;
  if (!GCounting.load(std::memory_order_relaxed)) {
    std::free(APtr);
    return;
  }
  GBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(APtr) + 8), std::memory_order_relaxed);
  GCount.fetch_sub(1, std::memory_order_relaxed);
  std::free(APtr);
}

}  // namespace

void* operator new(size_t ASize) { return CountedNew(ASize); }
void* operator new[](size_t ASize) { return CountedNew(ASize); }
void operator delete(void* APtr) noexcept { CountedDelete(APtr); }
void operator delete[](void* APtr) noexcept { CountedDelete(APtr); }
void operator delete(void* APtr, size_t) noexcept { CountedDelete(APtr); }
void operator delete[](void* APtr, size_t) noexcept { CountedDelete(APtr); }

namespace {

using xls::drawingml::TXPGDocXLSXDrawing;
using xls::drawingml_text_test::TXPGDocTextSnippets;
using xls::shapessnippets::TXPGDocShapesSnippets;

constexpr int kShapes = 10000;

const char* const kDrawingHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";

std::string Stop(int APos, const std::string& AColor) {
  return "<a:gs pos=\"" + std::to_string(APos) + "\">" + AColor + "</a:gs>";
}

std::string Anchor(int AIndex) {
  const std::string i = std::to_string(AIndex);
  const std::string row = std::to_string(AIndex * 3);
  const std::string row2 = std::to_string(AIndex * 3 + 2);
  return "<xdr:twoCellAnchor editAs=\"oneCell\"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>12700</xdr:colOff><xdr:row>" +
         row + "</xdr:row><xdr:rowOff>6350</xdr:rowOff></xdr:from><xdr:to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
         row2 + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(AIndex + 2) +
         "\" name=\"Picture " + i + "\" descr=\"Sleeve of release " + i +
         "\"/><xdr:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></xdr:cNvPicPr></xdr:nvPicPr>"
         "<xdr:blipFill><a:blip/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>"
         "<xdr:spPr><a:xfrm rot=\"" + std::to_string((AIndex % 360) * 60000) +
         "\" flipH=\"1\"><a:off x=\"" + std::to_string(AIndex * 1000) + "\" y=\"" + std::to_string(AIndex * 2000) +
         "\"/><a:ext cx=\"1905000\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom>"
         "<a:gradFill rotWithShape=\"1\"><a:gsLst>" +
         Stop(0, "<a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr>") +
         Stop(50000, "<a:schemeClr val=\"accent1\"><a:lumMod val=\"75000\"/><a:lumOff val=\"25000\"/></a:schemeClr>") +
         Stop(100000, "<a:srgbClr val=\"0000FF\"/>") +
         "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"
         "<a:ln w=\"12700\" cap=\"rnd\"><a:solidFill><a:srgbClr val=\"1F497D\"/></a:solidFill><a:prstDash val=\"dash\"/>"
         "<a:round/><a:headEnd type=\"triangle\"/><a:tailEnd type=\"arrow\" w=\"med\" len=\"lg\"/></a:ln>"
         "<a:effectLst><a:glow rad=\"63500\"><a:schemeClr val=\"accent2\"><a:alpha val=\"40000\"/></a:schemeClr></a:glow>"
         "<a:outerShdw blurRad=\"40000\" dist=\"23000\" dir=\"5400000\" rotWithShape=\"0\"><a:srgbClr val=\"000000\">"
         "<a:alpha val=\"35000\"/></a:srgbClr></a:outerShdw></a:effectLst></xdr:spPr></xdr:pic><xdr:clientData/>"
         "</xdr:twoCellAnchor>";
}

std::string DrawingPart(int AShapes) {
  std::string xml = kDrawingHead;
  for (int i = 0; i < AShapes; ++i) xml += Anchor(i);
  return xml + "</xdr:wsDr>";
}

// One picture whose gradient has AStops stops.
std::string ManyStopsPart(int AStops) {
  std::string xml = kDrawingHead;
  xml +=
      "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
      "<xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:pic><xdr:spPr><a:gradFill><a:gsLst>";
  for (int i = 0; i < AStops; ++i) xml += Stop(i % 100001, "<a:srgbClr val=\"4F81BD\"/>");
  return xml + "</a:gsLst></a:gradFill></xdr:spPr></xdr:pic><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>";
}

std::string TextPart(int AParagraphs) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<a:txBody xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:bodyPr wrap=\"square\" "
      "rtlCol=\"0\" anchor=\"t\"/><a:lstStyle/>";
  for (int i = 0; i < AParagraphs; ++i) {
    const std::string n = std::to_string(i);
    xml += "<a:p><a:pPr marL=\"171450\" indent=\"-171450\" algn=\"l\"><a:buFont typeface=\"Arial\"/>"
           "<a:buChar char=\"&#8226;\"/></a:pPr><a:r><a:rPr lang=\"fr-FR\" sz=\"1100\" b=\"1\"><a:solidFill>"
           "<a:srgbClr val=\"1F497D\"/></a:solidFill><a:latin typeface=\"Calibri\"/></a:rPr><a:t>Titre " +
           n + " : d\xC3\xA9" "claration annuelle</a:t></a:r><a:r><a:rPr lang=\"fr-FR\" sz=\"1000\" i=\"1\" u=\"sng\"/>"
           "<a:t>ventes du label, exercice " + n + "</a:t></a:r><a:endParaRPr lang=\"fr-FR\" sz=\"1000\"/></a:p>";
  }
  return xml + "</a:txBody>";
}

// A text box: a transform, a fill (a gradient on even shapes, a solid
// colour on odd ones), a line, the style's references and two paragraphs.
std::string TextBox(int AIndex) {
  const std::string i = std::to_string(AIndex);
  const std::string fill =
      AIndex % 2 == 0
          ? "<a:gradFill rotWithShape=\"1\"><a:gsLst>" +
                Stop(0, "<a:schemeClr val=\"accent1\"><a:tint val=\"66000\"/><a:satMod val=\"160000\"/></a:schemeClr>") +
                Stop(100000, "<a:srgbClr val=\"FFC000\"/>") + "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"
          : std::string("<a:solidFill><a:srgbClr val=\"E2EFDA\"><a:alpha val=\"80000\"/></a:srgbClr></a:solidFill>");
  return "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(AIndex + 2) +
         "\" name=\"TextBox " + i + "\"/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr><a:xfrm rot=\"" +
         std::to_string((AIndex % 360) * 60000) + "\"><a:off x=\"" + std::to_string(AIndex * 1000) + "\" y=\"" +
         std::to_string(AIndex * 2000) +
         "\"/><a:ext cx=\"1905000\" cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + fill +
         "<a:ln w=\"9525\" cmpd=\"sng\"><a:solidFill><a:schemeClr val=\"lt1\"><a:shade val=\"50000\"/></a:schemeClr>"
         "</a:solidFill><a:prstDash val=\"sysDash\"/></a:ln></xdr:spPr><xdr:style><a:lnRef idx=\"2\"><a:schemeClr "
         "val=\"accent1\"/></a:lnRef><a:fillRef idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef><a:effectRef "
         "idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/>"
         "</a:fontRef></xdr:style><xdr:txBody><a:bodyPr vertOverflow=\"clip\" wrap=\"square\" rtlCol=\"0\" "
         "anchor=\"t\"/><a:lstStyle/><a:p><a:pPr algn=\"ctr\"/><a:r><a:rPr lang=\"fr-FR\" sz=\"1100\" b=\"1\">"
         "<a:solidFill><a:srgbClr val=\"1F497D\"/></a:solidFill><a:latin typeface=\"Calibri\"/></a:rPr><a:t>Relev\xC3\xA9 " +
         i + "</a:t></a:r></a:p><a:p><a:r><a:rPr lang=\"fr-FR\" sz=\"1000\" i=\"1\"/><a:t>ventes du label, exercice " + i +
         "</a:t></a:r><a:endParaRPr lang=\"fr-FR\" sz=\"1000\"/></a:p></xdr:txBody></xdr:sp>";
}

std::string ShapesPart(int AShapes) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<xdr:grpSp xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" "
      "name=\"Group 1\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
      "cx=\"10000000\" cy=\"20000000\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"10000000\" cy=\"20000000\"/>"
      "</a:xfrm></xdr:grpSpPr>";
  for (int i = 0; i < AShapes; ++i) xml += TextBox(i);
  return xml + "</xdr:grpSp>";
}

const std::string& Shapes() {
  static const std::string part = ShapesPart(kShapes);
  return part;
}

const std::string& Drawing() {
  static const std::string part = DrawingPart(kShapes);
  return part;
}

const std::string& Text() {
  static const std::string part = TextPart(kShapes);
  return part;
}

// The parts for the peers script, written once per run.
struct TPeerFiles {
  TPeerFiles() {
    std::ofstream(xls::bench::DataDir() / "DrawingMLBench-drawing.xml", std::ios::binary) << Drawing();
    std::ofstream(xls::bench::DataDir() / "DrawingMLBench-text.xml", std::ios::binary) << Text();
    std::ofstream(xls::bench::DataDir() / "DrawingMLBench-shapes.xml", std::ios::binary) << Shapes();
  }
};

template <class TDoc>
void Load(TDoc& ADoc, const std::string& APart) {
  xls::TPointerMemoryStream stream(APart);
  ADoc.LoadFromStream(stream);
}

// Reading APart into a new document of TDoc (made by AMake) over and over;
// the document read before is freed after the next read, out of the time.
template <class TDoc, class TMake>
void ReadBench(benchmark::State& AState, const std::string& APart, TMake AMake) {
  static TPeerFiles files;
  std::unique_ptr<TDoc> previous;
  for (auto _ : AState) {
    std::unique_ptr<TDoc> doc = AMake();
    Load(*doc, APart);
    benchmark::DoNotOptimize(doc->RootElement());
    AState.PauseTiming();  // freeing a tree is not reading (above)
    previous = std::move(doc);
    AState.ResumeTiming();
  }
  AState.SetBytesProcessed(static_cast<int64_t>(AState.iterations()) * static_cast<int64_t>(APart.size()));
}

// Writing ADoc, read from APart, over and over into one memory stream.
template <class TDoc>
void WriteBench(benchmark::State& AState, TDoc& ADoc, const std::string& APart) {
  Load(ADoc, APart);
  int64_t bytes = 0;
  xls::TMemoryStream stream;  // its buffer is kept (above)
  for (auto _ : AState) {
    stream.Clear();
    ADoc.SaveToStream(stream);
    bytes += stream.Size();
  }
  AState.SetBytesProcessed(bytes);
}

void BM_DrawingRead(benchmark::State& state) {
  ReadBench<TXPGDocXLSXDrawing>(state, Drawing(), [] { return std::make_unique<TXPGDocXLSXDrawing>(nullptr); });
}

void BM_DrawingWrite(benchmark::State& state) {
  TXPGDocXLSXDrawing doc(nullptr);
  WriteBench(state, doc, Drawing());
}

void BM_TextRead(benchmark::State& state) {
  ReadBench<TXPGDocTextSnippets>(state, Text(), [] { return std::make_unique<TXPGDocTextSnippets>(); });
}

void BM_TextWrite(benchmark::State& state) {
  TXPGDocTextSnippets doc;
  WriteBench(state, doc, Text());
}

void BM_ShapesRead(benchmark::State& state) {
  ReadBench<TXPGDocShapesSnippets>(state, Shapes(), [] { return std::make_unique<TXPGDocShapesSnippets>(); });
}

void BM_ShapesWrite(benchmark::State& state) {
  TXPGDocShapesSnippets doc;
  WriteBench(state, doc, Shapes());
}

// The bytes and allocations a document holds after reading APart, minus an
// empty document's.
template <class TDoc>
void Footprint(const std::string& APart, int64_t& ABytes, int64_t& ACount) {
  GCounting = true;
  const int64_t bytes0 = GBytes.load(), count0 = GCount.load();
  {
    TDoc empty(nullptr);
    ABytes = -(GBytes.load() - bytes0);
    ACount = -(GCount.load() - count0);
  }
  const int64_t bytes1 = GBytes.load(), count1 = GCount.load();
  auto doc = std::make_unique<TDoc>(nullptr);
  Load(*doc, APart);
  ABytes += GBytes.load() - bytes1;
  ACount += GCount.load() - count1;
  doc.reset();
  GCounting = false;
}

void BM_DrawingMemoryPerAnchor(benchmark::State& state) {
  const std::string& part = Drawing();
  int64_t bytes = 0, count = 0;
  for (auto _ : state) Footprint<TXPGDocXLSXDrawing>(part, bytes, count);
  state.counters["bytes/anchor"] = static_cast<double>(bytes) / kShapes;
  state.counters["allocs/anchor"] = static_cast<double>(count) / kShapes;
}

// Per stop: the difference between fills of 100,000 stops and of 1 stop.
void BM_DrawingMemoryPerGradientStop(benchmark::State& state) {
  constexpr int kStops = 100000;
  const std::string many = ManyStopsPart(kStops), one = ManyStopsPart(1);
  int64_t bytes = 0, count = 0, bytesOne = 0, countOne = 0;
  for (auto _ : state) {
    Footprint<TXPGDocXLSXDrawing>(many, bytes, count);
    Footprint<TXPGDocXLSXDrawing>(one, bytesOne, countOne);
  }
  state.counters["bytes/stop"] = static_cast<double>(bytes - bytesOne) / (kStops - 1);
  state.counters["allocs/stop"] = static_cast<double>(count - countOne) / (kStops - 1);
}

// A fill of 1,000,000 stops: the model's bytes once read (MB).
void BM_DrawingMillionStops(benchmark::State& state) {
  const std::string part = ManyStopsPart(1000000);
  int64_t bytes = 0, count = 0;
  for (auto _ : state) Footprint<TXPGDocXLSXDrawing>(part, bytes, count);
  state.counters["model MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["part MB"] = static_cast<double>(part.size()) / 1e6;
}

BENCHMARK(BM_DrawingRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapesRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapesWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingMemoryPerAnchor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DrawingMemoryPerGradientStop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DrawingMillionStops)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
