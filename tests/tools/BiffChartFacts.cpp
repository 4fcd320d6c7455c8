#include "BiffChartFacts.h"

#include <vector>

#include "platform/Unicode.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/RecordStorage.h"
#include "workbook/biff/chart/ChartRecord.h"

namespace xls::test {

namespace {

// Chart records the record table does not name.
constexpr uint16_t kRecCHARTLINE = 0x101C;
constexpr uint16_t kRecSERTOCRT = 0x1045;

// A record of the substream with the records nested below it.
struct TNode {
  uint16_t Id = 0;
  std::span<const uint8_t> Body;
  std::vector<TNode> Kids;

  const TNode* Child(uint16_t AId) const {
    for (const TNode& k : Kids)
      if (k.Id == AId) return &k;
    return nullptr;
  }
};

TNode NodeOf(const TChartRecord& ARecord) {
  TNode node{ARecord.RecId(), std::span<const uint8_t>(ARecord.Data()), {}};
  node.Kids.reserve(static_cast<size_t>(ARecord.Count()));
  for (int32_t i = 0; i < ARecord.Count(); ++i) node.Kids.push_back(NodeOf(ARecord.GetItems(i)));
  return node;
}

TNode NodeOf(const TBaseRecordStorage& ARecords) {
  TNode root{TChartRecord::kRootId, {}, {}};
  // The path from the root to the level records are added to; a BEGIN
  // descends into the last record added, an END goes back up.
  std::vector<TNode*> path{&root};
  for (int32_t i = 0; i < ARecords.Count(); ++i) {
    const TRecordData& r = *ARecords.Items(i);
    if (r.RecId == kRecBEGIN) {
      if (path.back()->Kids.empty() || static_cast<int32_t>(path.size()) > TChartRecord::kMaxDepth) continue;
      path.push_back(&path.back()->Kids.back());
    } else if (r.RecId == kRecEND) {
      if (path.size() > 1) path.pop_back();
    } else {
      path.back()->Kids.push_back(TNode{r.RecId, std::span<const uint8_t>(r.Data), {}});
    }
  }
  return root;
}

uint32_t Byte(const TNode& ANode, size_t AAt) { return AAt < ANode.Body.size() ? ANode.Body[AAt] : 0; }
uint32_t Word(const TNode& ANode, size_t AAt) { return Byte(ANode, AAt) | Byte(ANode, AAt + 1) << 8; }

// The text of a SERIESTEXT: id, character count, a flags byte (bit 0: two
// bytes a character), the characters; cut at the end of the body.
std::u16string SeriesText(const TNode& ANode) {
  const size_t count = Byte(ANode, 2);
  const bool wide = Byte(ANode, 3) & 1;
  std::u16string text;
  for (size_t i = 0, at = 4; i < count && at + (wide ? 1 : 0) < ANode.Body.size(); ++i, at += wide ? 2 : 1)
    text.push_back(static_cast<char16_t>(wide ? Word(ANode, at) : Byte(ANode, at)));
  return text;
}

// An AI record's reference (kind 2) as formula text; empty for any other
// kind, or tokens past the body's end.
std::u16string Reference(const TNode& AAI, const TReferenceText& AReference) {
  if (Byte(AAI, 1) != 2) return {};
  const size_t length = Word(AAI, 6);
  if (AAI.Body.size() < 8 || length == 0 || length > AAI.Body.size() - 8) return {};
  return AReference(AAI.Body.subspan(8, length));
}

// The AI record of the link, and the SERIESTEXT that follows it.
const TNode* LinkAI(const TNode& AOwner, uint32_t ALink, const TNode** AText = nullptr) {
  for (size_t i = 0; i < AOwner.Kids.size(); ++i) {
    const TNode& k = AOwner.Kids[i];
    if (k.Id != kRecAI || Byte(k, 0) != ALink) continue;
    if (AText) {
      *AText = k.Child(kRecSERIESTEXT);
      if (!*AText && i + 1 < AOwner.Kids.size() && AOwner.Kids[i + 1].Id == kRecSERIESTEXT) *AText = &AOwner.Kids[i + 1];
    }
    return &k;
  }
  return nullptr;
}

std::string GroupKind(const TNode& AFormat) {
  const bool is3D = AFormat.Child(kRec3D) != nullptr;
  for (const TNode& k : AFormat.Kids) {
    switch (k.Id) {
      case kRecBAR: return is3D ? "bar3D" : "bar";
      case kRecLINE:
        // A line group with high-low lines is a stock chart.
        for (const TNode& line : AFormat.Kids)
          if (line.Id == kRecCHARTLINE && Word(line, 0) == 1) return "stock";
        return is3D ? "line3D" : "line";
      case kRecPIE: return is3D ? "pie3D" : Word(k, 2) > 0 ? "doughnut" : "pie";
      case kRecBOPPOP: return "ofPie";
      case kRecAREA: return is3D ? "area3D" : "area";
      case kRecSCATTER: return Word(k, 4) & 1 ? "bubble" : "scatter";
      case kRecRADAR: case kRecRADARAREA: return "radar";
      case kRecSURFACE: return is3D ? "surface3D" : "surface";
      default: break;
    }
  }
  return "";
}

TChartFacts FactsOf(const TNode& ARoot, const TReferenceText& AReference) {
  TChartFacts facts;
  // The records of the chart: the CHART record's, or the substream's own
  // in a tree without one.
  const TNode* chart = ARoot.Child(kRecCHART);
  if (!chart) chart = &ARoot;
  for (const TNode& text : chart->Kids) {
    const TNode* link = text.Id == kRecTEXT ? text.Child(kRecOBJECTLINK) : nullptr;
    if (!link || Word(*link, 0) != 1) continue;
    const TNode* literal = nullptr;
    const TNode* ai = LinkAI(text, 0, &literal);
    if (!ai) ai = text.Child(kRecAI);
    if (ai && Byte(*ai, 1) == 2)
      facts.Title = Reference(*ai, AReference);
    else if (const TNode* t = literal ? literal : text.Child(kRecSERIESTEXT))
      facts.Title = SeriesText(*t);
    break;
  }
  for (const TNode& parent : chart->Kids) {
    if (parent.Id != kRecAXISPARENT) continue;
    for (const TNode& format : parent.Kids) {
      if (format.Id != kRecCHARTFORMAT) continue;
      facts.Kinds.push_back(GroupKind(format));
      const uint32_t group = Word(format, 18);
      for (const TNode& series : chart->Kids) {
        const TNode* toGroup = series.Id == kRecSERIES ? series.Child(kRecSERTOCRT) : nullptr;
        if (!toGroup || Word(*toGroup, 0) != group) continue;
        TChartSeriesFacts s;
        s.Kind = facts.Kinds.back();
        if (const TNode* ai = LinkAI(series, 1)) s.Values = Reference(*ai, AReference);
        if (const TNode* ai = LinkAI(series, 2)) s.Categories = Reference(*ai, AReference);
        const TNode* literal = nullptr;
        if (const TNode* ai = LinkAI(series, 0, &literal))
          s.Name = Byte(*ai, 1) == 2 ? Reference(*ai, AReference) : literal ? SeriesText(*literal) : std::u16string();
        facts.Series.push_back(std::move(s));
      }
    }
  }
  return facts;
}

}  // namespace

TChartFacts BiffChartFacts(const TChartRecord& ARoot, const TReferenceText& AReference) {
  return FactsOf(NodeOf(ARoot), AReference);
}

TChartFacts BiffChartFacts(const TBaseRecordStorage& ARecords, const TReferenceText& AReference) {
  return FactsOf(NodeOf(ARecords), AReference);
}

}  // namespace xls::test
