/*
 * Edits chart texts directly in the record tree: a label holds only pointers to its TEXT record
 * and four kinds of child, so a setter changes the records at once. TChartLabels keeps the list of
 * labels. Add builds a TEXT with its children in the tree and then binds a label to it, while
 * AddFromFile gives an unbound label that needs AssignRecord before use. A label does not own its
 * records, so it must be rebound or dropped when they are removed by other means.
 */
#include "workbook/biff/chart/ChartLabels.h"

#include <algorithm>

#include "platform/Exception.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/chart/DrwCharts.h"

namespace xls {

namespace {

constexpr uint16_t kTextAutoText = 0x0010;

// Where a new text goes among AParent's children: after the last record of
// AAfter, else after the last text; appended when there is neither.
int32_t TextPlace(const TChartRecord& AParent, std::initializer_list<uint16_t> AAfter) {
  // Remembers the last match, so with children AXISPARENT, TEXT, TEXT and one other record the
  // result is 3, behind the existing texts.
  int32_t at = -1;
  for (int32_t i = 0; i < AParent.Count(); ++i) {
    const uint16_t id = AParent.GetItems(i).RecId();
    if (id == kRecTEXT || std::find(AAfter.begin(), AAfter.end(), id) != AAfter.end()) at = i;
  }
  return at < 0 ? -1 : at + 1;
}

}  // namespace

// ---- TChartLabel --------------------------------------------------------------------------------

TChartRecord& TChartLabel::Checked(TChartRecord* ARecord) const {
  if (!ARecord) throw EXLSException("Property has no data");
  return *ARecord;
}

void TChartLabel::AssignRecord(TChartRecord* ARecord) {
  FRecord = ARecord;
  // Cleared first so that no pointer from an earlier binding survives where the new TEXT lacks
  // that child. If a kind occurs twice, the last one is used.
  FRecPOS = FRecAI = FRecOBJECTLINK = FRecSERIESTEXT = nullptr;
  if (!ARecord) return;
  for (int32_t i = 0; i < ARecord->Count(); ++i) {
    TChartRecord& r = ARecord->GetItems(i);
    switch (r.RecId()) {
      case kRecPOS: FRecPOS = &r; break;
      case kRecAI: FRecAI = &r; break;
      case kRecOBJECTLINK: FRecOBJECTLINK = &r; break;
      case kRecSERIESTEXT: FRecSERIESTEXT = &r; break;
      default: break;
    }
  }
}

std::u16string TChartLabel::Text() const { return FRecSERIESTEXT ? SeriesText(*FRecSERIESTEXT) : std::u16string(); }

void TChartLabel::SetText(std::u16string_view AValue) {
  TChartRecord& text = Checked(FRecord);
  const uint16_t flags = ChartWord(text, 24);
  if (AValue.empty()) {
    if (FRecSERIESTEXT) {
      // The pointer is cleared along with the record; Text then returns an empty string.
      text.DeleteRecord(text.IndexOf(FRecSERIESTEXT));
      FRecSERIESTEXT = nullptr;
    }
    SetChartWord(text, 24, flags | kTextAutoText);
    return;
  }
  // Counted in UTF-16 units, so a character outside the basic plane takes two.
  if (AValue.size() > 255) throw EXLSException("A chart text holds at most 255 characters");
  if (!FRecAI) throw EXLSException("Can not find insertion point.");
  // The AI byte written at the end is checked here, before a record is inserted or a flag is
  // changed.
  CheckChartField(*FRecAI, 1, 1);
  if (!FRecSERIESTEXT) FRecSERIESTEXT = &text.InsertRecord(text.IndexOf(FRecAI) + 1, kRecSERIESTEXT, 3, false);
  // Clears only the automatic-text bit: flags of 0x0091 become 0x0081, and the empty-text branch
  // above does the reverse.
  SetChartWord(text, 24, flags & ~kTextAutoText);
  SetSeriesText(*FRecSERIESTEXT, AValue);
  SetChartByte(*FRecAI, 1, 1);
}

int32_t TChartLabel::Rotation() const { return static_cast<int16_t>(ChartWord(Checked(FRecord), 30)); }

void TChartLabel::SetRotation(int32_t AValue) {
  if (AValue < -360 || AValue > 360) throw EXLSException("Invalid rotation.");
  // Stored as a 16-bit two's complement word: -45 is kept as 0xFFD3, and the cast to int16_t in
  // Rotation brings -45 back.
  SetChartWord(Checked(FRecord), 30, static_cast<uint16_t>(AValue));
}

// ---- TChartLabels -------------------------------------------------------------------------------

TChartLabel& TChartLabels::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return *FItems[static_cast<size_t>(AIndex)];
}

// Each label has its own allocation, so a reference returned earlier stays valid while the list
// grows, until that label is deleted.
TChartLabel& TChartLabels::AddFromFile() { return *FItems.emplace_back(std::make_unique<TChartLabel>()); }

TChartLabel& TChartLabels::Add(TChartLabelLink ALink) {
  TChartRecord& chart = FOwner->Container();
  TChartRecord* parent = &chart;
  int32_t at = -1;
  if (ALink == cllValueAxisTitle || ALink == cllCategoryAxisTitle || ALink == cllSeriesAxisTitle) {
    const int32_t axes = chart.FindRecord(kRecAXISPARENT);
    if (axes < 0) throw EXLSException("The chart has no axes to give a title");
    parent = &chart.GetItems(axes);
    // Axis titles follow the axes and come before the plot area's frame
    // and the chart groups.
    at = -1;
    // Stops at the first such record, and inserting there puts the new title behind the existing
    // ones. If there is none, at stays -1 and the title is appended.
    for (int32_t i = 0; i < parent->Count() && at < 0; ++i) {
      const uint16_t id = parent->GetItems(i).RecId();
      if (id == kRecPLOTAREA || id == kRecFRAME || id == kRecCHARTFORMAT) at = i;
    }
  } else {
    // The chart's own texts follow its axes and data table.
    at = TextPlace(chart, {kRecAXISPARENT, kRecDAT});
  }
  TChartRecord& text = parent->InsertRecord(at, kRecTEXT, 32, false);
  std::vector<uint8_t>& d = text.Data();
  d[0] = 2;
  d[1] = 2;
  d[2] = 1;
  SetChartWord(text, 24, 0x0081);
  SetChartWord(text, 26, 77);
  SetChartWord(text, 28, 0x3D20);
  TChartRecord& pos = text.InsertRecord(-1, kRecPOS, 20, false);
  SetChartWord(pos, 0, 2);
  SetChartWord(pos, 2, 2);
  // Needed for SetText, which puts the SERIESTEXT straight after the AI and so ahead of the
  // OBJECTLINK added next.
  TChartRecord& ai = text.InsertRecord(-1, kRecAI, 8, false);
  SetChartByte(ai, 1, 1);
  TChartRecord& link = text.InsertRecord(-1, kRecOBJECTLINK, 6, false);
  SetChartWord(link, 0, static_cast<uint16_t>(ALink & 0x7F));
  // The label joins the list only once its records exist, since AssignRecord collects the children
  // present at that moment.
  TChartLabel& label = AddFromFile();
  label.AssignRecord(&text);
  return label;
}

void TChartLabels::Delete(int32_t AIndex) {
  TChartLabel& label = Items(AIndex);
  // An unbound label, or one whose record has no parent, is just taken off the list. The record
  // goes first, as erasing the label destroys the pointer to it.
  if (TChartRecord* r = label.FRecord)
    if (TChartRecord* parent = r->Parent()) {
      const int32_t at = parent->IndexOf(r);
      if (at >= 0) parent->DeleteRecord(at);
    }
  FItems.erase(FItems.begin() + AIndex);
}

}  // namespace xls
