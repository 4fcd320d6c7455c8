/*
 * Keeps series and data point objects in step with the SERIES records of a chart's tree.
 * AssignRecord scans the children of a SERIES record and notes the AI records by child position
 * and the DATAFORMAT records by pointer; getters and setters then go through these to the record
 * bytes. Because positions move, an insertion or removal among the children has to be followed by
 * ShiftAIPositions. Formula text passes through the formula handler in both directions, and the
 * value count in the SERIES record is derived from the encoded tokens.
 */
#include "workbook/biff/chart/ChartSeries.h"

#include <algorithm>
#include <array>

#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/DecodeBIFFFormula.h"
#include "workbook/biff/FormulaHandler.h"
#include "workbook/biff/chart/DrwCharts.h"

namespace xls {

namespace {

constexpr uint16_t kDefaultPoint = 0xFFFF;
// The body of a new SERIES record: categories and values numeric, ten of
// each, no bubble sizes.
constexpr std::array<uint8_t, 12> kSeriesTemplate = {0x01, 0x00, 0x01, 0x00, 0x0A, 0x00,
                                                     0x0A, 0x00, 0x01, 0x00, 0x00, 0x00};
// The widest formula an AI record takes.
constexpr int32_t kMaxAIFormula = static_cast<int32_t>(TChartRecord::kMaxBody) - 8;

struct TGeomteryCode {
  TSerieItemGeomtery Value;
  uint16_t Code;
};
// Searched in both directions: by code in Geomtery, by value in SetGeomtery.
constexpr TGeomteryCode kGeomteryCodes[] = {{sigDefault, 0x0000},        {sigCylinder, 0x0001},
                                            {sigPyramid, 0x0100},        {sigChoppedPyramid, 0x0200},
                                            {sigCone, 0x0101},           {sigChoppedCone, 0x0201}};

// The formula tokens of an AI record (length word at byte 6, tokens from
// byte 8), bounded by the body.
std::span<const uint8_t> AITokens(const TChartRecord& AAI) {
  const uint16_t length = ChartWord(AAI, 6);
  CheckChartField(AAI, 8, length);
  return std::span<const uint8_t>(AAI.Data()).subspan(8, length);
}

// The number of cells of a formula that is one area or cell reference, 3-D
// or not; -1 for any other formula. The SERIES count field holds at most
// 0xFFFF.
int32_t CellCount(std::span<const uint8_t> ATokens) {
  // Masking with 0x1F folds the token classes together: 0x3B, 0x5B and 0x7B all give 0x1B. The
  // exact size tests below make sure that the reference is the whole formula and not just its
  // first token.
  if (ATokens.empty() || ATokens[0] < 0x20) return -1;
  const uint8_t base = ATokens[0] & 0x1F;
  const auto word = [&](size_t AAt) { return static_cast<int32_t>(ATokens[AAt] | ATokens[AAt + 1] << 8); };
  size_t at = 0;
  if (base == 0x1B && ATokens.size() == 11)  // 3-D area
    at = 3;
  else if (base == 0x05 && ATokens.size() == 9)  // area
    at = 1;
  else if ((base == 0x1A && ATokens.size() == 7) || (base == 0x04 && ATokens.size() == 5))  // cell
    return 1;
  else
    return -1;
  // The four words are first row, last row, first column and last column; the mask drops the two
  // top bits of a column. Rows 0 to 9 in column 0 give 10 x 1 = 10 cells, while 65536 rows in one
  // column are cut to 0xFFFF. A reversed area gives -1.
  const int32_t rows = word(at + 2) - word(at) + 1;
  const int32_t cols = (word(at + 6) & 0x3FFF) - (word(at + 4) & 0x3FFF) + 1;
  if (rows <= 0 || cols <= 0) return -1;
  return static_cast<int32_t>(std::min<int64_t>(int64_t{rows} * cols, 0xFFFF));
}

}  // namespace

// ---- TDataPoints --------------------------------------------------------------------------------

TDataPoint& TDataPoints::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return *FItems[static_cast<size_t>(AIndex)];
}

TDataPoint& TDataPoints::AddFromFile() {
  TDataPoint& point = *FItems.emplace_back(std::make_unique<TDataPoint>());
  point.SetPalette(FOwner->Palette());
  return point;
}

TDataPoint& TDataPoints::Add() {
  TChartRecord& series = FOwner->CheckedRecord();
  const int32_t first = series.FindRecord(kRecDATAFORMAT);
  if (first < 0) throw EXLSException("Can not find insertion point.");
  const auto index = static_cast<uint16_t>(std::max(FOwner->Index(), 0));
  TChartRecord& r = series.InsertRecord(first + 1, kRecDATAFORMAT, 8, false);
  SetChartWord(r, 2, index);
  SetChartWord(r, 4, index);
  r.ReadDefaultRecords(drdDataformat, FOwner->FCollection->Owner()->Fonts());
  // The new child moved the later ones up by one position; without this the AI positions behind it
  // would name the wrong records.
  FOwner->ShiftAIPositions(first + 1, 1);
  TDataPoint& point = AddFromFile();
  point.AssignRecord(&r);
  return point;
}

void TDataPoints::Delete(int32_t AIndex) {
  TDataPoint& point = Items(AIndex);
  // The record goes first, while the point still knows it. A point without a record, or whose
  // record is not among the series' children, only leaves the list.
  if (TChartRecord* r = point.Rec(); r && FOwner->FRecord) {
    const int32_t at = FOwner->FRecord->IndexOf(r);
    if (at >= 0) {
      FOwner->FRecord->DeleteRecord(at);
      FOwner->ShiftAIPositions(at, -1);
    }
  }
  FItems.erase(FItems.begin() + AIndex);
}

// ---- TXLSChartSerie -----------------------------------------------------------------------------

TXLSChartSerie::TXLSChartSerie(TXLSChartSeries* ACollection, TFormulaHandler* AFormulaHandler)
    : FCollection(ACollection),
      FFormulaHandler(AFormulaHandler),
      FDefDatapoint(std::make_unique<TDataPoint>()),
      FDataPoints(this) {}

TXLSChartSerie::~TXLSChartSerie() = default;

int32_t TXLSChartSerie::Index() const { return FCollection ? FCollection->IndexOf(this) : -1; }

TChartRecord& TXLSChartSerie::CheckedRecord() const {
  if (!FRecord) throw EXLSException("Property has no data");
  return *FRecord;
}

const TXc12Palette* TXLSChartSerie::Palette() const {
  return FCollection && FCollection->Owner() ? FCollection->Owner()->Palette() : nullptr;
}

// Starts by dropping the old binding, so it can be called again for another record, and nullptr
// just unbinds. If two AI records carry the same link, the later one wins.
void TXLSChartSerie::AssignRecord(TChartRecord* ARecord) {
  FRecord = ARecord;
  FiRecAI_Values = FiRecAI_Values2 = FiRecAI_Category = FiRecAI_SerieName = -1;
  PRecGeomtery = nullptr;
  FDefDatapoint->AssignRecord(nullptr);
  FDefDatapoint->SetPalette(Palette());
  FDataPoints.Clear();
  if (!ARecord) return;
  for (int32_t i = 0; i < ARecord->Count(); ++i) {
    TChartRecord& r = ARecord->GetItems(i);
    if (r.RecId() == kRecAI) {
      switch (ChartByte(r, 0)) {
        case cailSeriesName: FiRecAI_SerieName = i; break;
        case cailValues: FiRecAI_Values = i; break;
        case cailCategory: FiRecAI_Category = i; break;
        case cailBubbleSizes: FiRecAI_Values2 = i; break;
        default: break;
      }
    } else if (r.RecId() == kRecDATAFORMAT) {
      if (r.Count() == 0) throw EXLSException("DATAFORMAT has no child records");
      if (ChartWord(r, 0) == kDefaultPoint) {
        FDefDatapoint->AssignRecord(&r);
        // Geomtery and SetGeomtery work on this record, which is recognised only as the first
        // child of the default point's DATAFORMAT.
        if (r.GetItems(0).RecId() == kRec3DDATAFORMAT) PRecGeomtery = &r.GetItems(0);
      } else {
        FDataPoints.AddFromFile().AssignRecord(&r);
      }
    }
  }
}

TChartRecord& TXLSChartSerie::AI(int32_t AIndex) const {
  if (AIndex < 0 || !FRecord) throw EXLSException("Property has no data");
  return FRecord->GetItems(AIndex);
}

std::u16string TXLSChartSerie::Formula(int32_t AIndex) const {
  const std::span<const uint8_t> tokens = AITokens(AI(AIndex));
  std::u16string text;
  if (tokens.empty()) return text;
  if (!FFormulaHandler) throw EXLSException("No formula handler for the chart");
  FFormulaHandler->DecodeFormula(tokens, text);
  return text;
}

// Encodes into a separate buffer first, so a text on which the handler raises leaves the record as
// it was. The 8 bytes before the tokens must exist already, because only the part behind them is
// replaced.
void TXLSChartSerie::SetFormula(int32_t AIndex, std::u16string_view AValue) {
  TChartRecord& ai = AI(AIndex);
  CheckChartField(ai, 0, 8);
  if (!FFormulaHandler) throw EXLSException("No formula handler for the chart");
  std::vector<uint8_t> buf(TChartRecord::kMaxBody);
  const int32_t size = AValue.empty() ? 0 : FFormulaHandler->EncodeFormula(AValue, 0, kMaxAIFormula, buf.data());
  // A series refers to its cells: the reference class of a 3-D area.
  if (size > 0 && buf[0] == 0x5B) buf[0] = 0x3B;
  // The argument is a difference: a 19-byte body (8 + 11) that takes a 7-byte formula gets 8 + 7 -
  // 19 = -4.
  ai.Resize(8 + size - static_cast<int32_t>(ai.Length()));
  std::copy_n(buf.begin(), size, ai.Data().begin() + 8);
  SetChartWord(ai, 6, static_cast<uint16_t>(size));
  SetChartByte(ai, 1, size > 0 ? 2 : 1);
}

void TXLSChartSerie::SetValues(std::u16string_view AValue) {
  SetFormula(FiRecAI_Values, AValue);
  // The count comes from the tokens just stored, not from the text. When they are not a single
  // cell or area reference, as after an empty text, CellCount gives -1 and the old count stays.
  const int32_t cells = CellCount(AITokens(AI(FiRecAI_Values)));
  if (cells >= 0) SetChartWord(CheckedRecord(), 6, static_cast<uint16_t>(cells));
}

std::u16string TXLSChartSerie::SerieName() const {
  TChartRecord& ai = AI(FiRecAI_SerieName);
  if (ChartByte(ai, 1) != 1) return Formula(FiRecAI_SerieName);
  std::u16string text;
  // The text of a literal is looked for only in the child directly after the AI; if something else
  // stands there, the name reads as an empty pair of quotes.
  if (FiRecAI_SerieName + 1 < FRecord->Count()) {
    const TChartRecord& next = FRecord->GetItems(FiRecAI_SerieName + 1);
    if (next.RecId() == kRecSERIESTEXT) text = SeriesText(next);
  }
  return u"\"" + text + u"\"";
}

void TXLSChartSerie::SetSerieName(std::u16string_view AValue) {
  if (AValue.empty() || AValue.front() != u'"') return SetFormula(FiRecAI_SerieName, AValue);
  // "Sales" in quotes becomes Sales. A lone quote character leaves an empty text here, which is
  // why back() is called only after the test for empty.
  AValue.remove_prefix(1);
  if (!AValue.empty() && AValue.back() == u'"') AValue.remove_suffix(1);
  TChartRecord& ai = AI(FiRecAI_SerieName);
  // These checks come before the insertion below, so a short AI record or an overlong name raises
  // with the tree unchanged.
  CheckChartField(ai, 0, 2);
  if (AValue.size() > 255) throw EXLSException("A chart text holds at most 255 characters");
  const int32_t at = FiRecAI_SerieName + 1;
  TChartRecord* text = at < FRecord->Count() && FRecord->GetItems(at).RecId() == kRecSERIESTEXT
                           ? &FRecord->GetItems(at)
                           : nullptr;
  if (!text) {
    text = &FRecord->InsertRecord(at, kRecSERIESTEXT, 3, false);
    // With the name AI at 0, values at 1 and categories at 2, the text goes in at 1: the name
    // stays at 0 and the other two move to 2 and 3.
    ShiftAIPositions(at, 1);
  }
  SetSeriesText(*text, AValue);
  SetChartByte(ai, 1, 1);
}

// An AI the series lacks stays at -1, since the callers pass an AAt of 0 or more.
void TXLSChartSerie::ShiftAIPositions(int32_t AAt, int32_t ADelta) {
  for (int32_t* p : {&FiRecAI_Values, &FiRecAI_Values2, &FiRecAI_Category, &FiRecAI_SerieName})
    if (*p >= AAt) *p += ADelta;
}

bool TXLSChartSerie::HasDefDataPoint() const {
  const TChartRecord* r = FDefDatapoint->Rec();
  return r && r->Count() > 2;
}

void TXLSChartSerie::SetHasDefDataPoint(bool AValue) {
  if (!AValue || HasDefDataPoint()) return;
  TChartRecord* r = FDefDatapoint->Rec();
  if (!r) throw EXLSException("Property has no data");
  // Taken before the defaults are read, to tell the old children (below had) from the added ones.
  // The loop below runs from the end, so deleting a record does not move those still to be
  // checked.
  const int32_t had = r->Count();
  r->ReadDefaultRecords(drdDataformat, FCollection->Owner()->Fonts());
  // A format the point had already stays once: the one it had.
  for (int32_t i = r->Count() - 1; i >= had; --i) {
    const uint16_t id = r->GetItems(i).RecId();
    for (int32_t k = 0; k < had; ++k)
      if (r->GetItems(k).RecId() == id) {
        r->DeleteRecord(i);
        break;
      }
  }
  // Bound anew because the children have changed, and the first one may now be a 3DDATAFORMAT that
  // was not there before.
  FDefDatapoint->AssignRecord(r);
  PRecGeomtery = r->GetItems(0).RecId() == kRec3DDATAFORMAT ? &r->GetItems(0) : nullptr;
}

TSerieItemGeomtery TXLSChartSerie::Geomtery() const {
  // A missing or short record reads as sigDefault, like a code that is not in the table.
  if (!PRecGeomtery || PRecGeomtery->Length() < 2) return sigDefault;
  const uint16_t code = ChartWord(*PRecGeomtery, 0);
  for (const TGeomteryCode& c : kGeomteryCodes)
    if (c.Code == code) return c.Value;
  return sigDefault;
}

void TXLSChartSerie::SetGeomtery(TSerieItemGeomtery AValue) {
  if (!PRecGeomtery) return;
  for (const TGeomteryCode& c : kGeomteryCodes)
    if (c.Value == AValue) SetChartWord(*PRecGeomtery, 0, c.Code);
}

// Does not raise when the AI is missing, unlike Values, so SourceXti can ask a series without
// testing it first. The tokens are copied, so the result does not point into the record.
std::vector<uint8_t> TXLSChartSerie::GetValuesFmla() const {
  if (FiRecAI_Values < 0 || !FRecord) return {};
  const std::span<const uint8_t> tokens = AITokens(AI(FiRecAI_Values));
  return {tokens.begin(), tokens.end()};
}

// Word 2 holds the series' position and word 4 its number; the two need not agree. Removing number
// 1 turns the numbers 0, 2, 3 into 0, 1, 2.
void TXLSChartSerie::Renumber(int32_t AIndex, int32_t ARemoved) {
  if (!FRecord) return;
  for (int32_t i = 0; i < FRecord->Count(); ++i) {
    TChartRecord& r = FRecord->GetItems(i);
    if (r.RecId() != kRecDATAFORMAT || r.Length() < 6) continue;
    SetChartWord(r, 2, static_cast<uint16_t>(AIndex));
    const uint16_t number = ChartWord(r, 4);
    // Numbers above 0xF000 belong to a chart style's default point.
    if (ARemoved >= 0 && number < 0xF000 && number > ARemoved) SetChartWord(r, 4, static_cast<uint16_t>(number - 1));
  }
}

// ---- TXLSChartSeries ----------------------------------------------------------------------------

TXLSChartSerie& TXLSChartSeries::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) throw EListError("List index out of bounds (" + std::to_string(AIndex) + ")");
  return *FItems[static_cast<size_t>(AIndex)];
}

int32_t TXLSChartSeries::IndexOf(const TXLSChartSerie* ASerie) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == ASerie) return static_cast<int32_t>(i);
  return -1;
}

TXLSChartSerie& TXLSChartSeries::AddFromFile() {
  return *FItems.emplace_back(std::make_unique<TXLSChartSerie>(this, FFormulaHandler));
}

TXLSChartSerie& TXLSChartSeries::Add() {
  TChartRecord& chart = FOwner->Container();
  int32_t last = -1;
  for (int32_t i = 0; i < chart.Count(); ++i)
    if (chart.GetItems(i).RecId() == kRecSERIES) last = i;
  if (last < 0) throw EXLSException("Can not find insertion point for serie");
  // Asked for before the insertion, because it can raise and the tree is then still untouched. The
  // index below is the count before the addition, which is the position the new series will have.
  const int32_t xti = FOwner->SourceXti();
  const auto index = static_cast<uint16_t>(Count());
  TChartRecord& r = chart.InsertRecord(last + 1, kRecSERIES, static_cast<uint16_t>(kSeriesTemplate.size()), false);
  std::copy(kSeriesTemplate.begin(), kSeriesTemplate.end(), r.Data().begin());
  // Takes back both the list entry and the record when a later step raises. The entry is
  // recognised by its record because the failure may come before the series was added;
  // AssignRecord stores FRecord first, so a failure inside it is covered too. The series goes
  // before the record it points to.
  auto undo = OnScopeFailure([&] {
    if (!FItems.empty() && FItems.back()->FRecord == &r) FItems.pop_back();
    chart.DeleteRecord(chart.IndexOf(&r));
  });
  r.ReadDefaultRecords(drdSerie, FOwner->Fonts());
  // The table's records are those of the first series on the first
  // sheet: this one gets its own index and number and the chart's sheet.
  for (int32_t i = 0; i < r.Count(); ++i) {
    TChartRecord& child = r.GetItems(i);
    if (child.RecId() == kRecDATAFORMAT) {
      SetChartWord(child, 2, index);
      SetChartWord(child, 4, index);
    }
  }
  TXLSChartSerie& ser = AddFromFile();
  ser.AssignRecord(&r);
  if (ser.FiRecAI_Values >= 0) {
    TChartRecord& values = r.GetItems(ser.FiRecAI_Values);
    SetSheetOfReferences(values, xti);
    const int32_t cells = CellCount(AITokens(values));
    if (cells >= 0) SetChartWord(r, 6, static_cast<uint16_t>(cells));
  }
  return ser;
}

void TXLSChartSeries::Delete(int32_t AIndex) {
  TXLSChartSerie& ser = Items(AIndex);
  // The number must be read before its record is deleted. The first DATAFORMAT of at least 6 bytes
  // supplies it; without one it stays -1 and Renumber only sets the positions.
  int32_t number = -1;
  if (TChartRecord* r = ser.FRecord) {
    for (int32_t i = 0; i < r->Count() && number < 0; ++i)
      if (r->GetItems(i).RecId() == kRecDATAFORMAT && r->GetItems(i).Length() >= 6) number = ChartWord(r->GetItems(i), 4);
    if (TChartRecord* parent = r->Parent()) {
      const int32_t at = parent->IndexOf(r);
      if (at >= 0) parent->DeleteRecord(at);
    }
  }
  FItems.erase(FItems.begin() + AIndex);
  // Series indexes are positions among the SERIES records.
  for (int32_t i = 0; i < Count(); ++i) FItems[static_cast<size_t>(i)]->Renumber(i, number);
}

}  // namespace xls
