/*
 * Reads and edits the width, format, hiding and outline level of a sheet's columns. An edit copies
 * the column records into plain values, splits, shifts or merges those, and hands them to Write,
 * which settles the format uses and rebuilds the list, so pointers to column records do not
 * survive it. Setters of the single-column accessor go through ChangeColumn, which can also raise
 * the change event; operations on a range write without raising it. The accessor is one shared
 * object that Items repositions. Lookups rely on the records being sorted and not overlapping.
 */
#include "workbook/api/XLSColumns.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/Exception.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFEditor.h"

namespace xls {

namespace {

// The pixel conversions divide by this width, so a font width that is not positive is replaced by
// 7.
int32_t StdWidthOf(TXc12DataStyleSheet* AStyles) {
  const int32_t w = AStyles->StdFontWidth();
  return w > 0 ? w : 7;
}

// Rounded to the nearest integer, halves to the even neighbour.
int32_t RoundEven(double AValue) {
  if (!std::isfinite(AValue)) return 0;
  return static_cast<int32_t>(std::clamp(std::nearbyint(AValue), -2147483648.0, 2147483647.0));
}

}  // namespace

// ---- One column ---------------------------------------------------------------------------------

TXLSColumn::TXLSColumn(TXLSColumns* AOwner) : TXLSFormattedObj(AOwner->FStyles), FOwner(AOwner) {}

TXc12Column* TXLSColumn::Record() const { return FOwner->Find(FColIndex); }

void TXLSColumn::SetXF(TXc12XF* AValue) {
  FXF = AValue;
  StyleChanged();
}

// Gives the column its own record when the accessor's format differs from that of the covering
// record. A record without a format counts as having the default one, index 0, so setting the
// default there changes nothing.
void TXLSColumn::StyleChanged() {
  TXc12XF* xf = XF();
  const bool isDefault = xf->Index() == 0;
  const TXc12Column* rec = Record();
  // A column without a record already shows the default format.
  const bool differs = rec != nullptr ? rec->Style() != xf && !(rec->Style() == nullptr && isDefault) : !isDefault;
  if (!differs) return;
  FOwner->ChangeColumn(
      FColIndex, [xf](const TXLSColumns::TRec& R) { return R.Style != xf; },
      [xf](TXLSColumns::TRec& R) { R.Style = xf; }, !isDefault, false, true);
}

int32_t TXLSColumn::Width() const {
  const TXc12Column* rec = Record();
  return rec != nullptr ? RoundEven(rec->Width() * 256) : FOwner->FDefaultWidth;
}

// Stores the width in characters, 2560 becoming 10.0. The flag xcoCustomWidth follows whether the
// width differs from the default, and an unchanged width still refreshes that flag on the whole
// covering record, because AWholeWhenEqual is true.
void TXLSColumn::SetWidth(int32_t AValue) {
  TXLSColumns::CheckWidth(AValue);
  const int32_t def = FOwner->FDefaultWidth;
  const double chars = AValue / 256.0;
  FOwner->ChangeColumn(
      FColIndex, [chars](const TXLSColumns::TRec& R) { return R.Width != chars; },
      [chars, AValue, def](TXLSColumns::TRec& R) {
        R.Width = chars;
        AValue != def ? R.Options.Include(xcoCustomWidth) : R.Options.Exclude(xcoCustomWidth);
      },
      AValue != def, true, true);
}

double TXLSColumn::CharWidth() const {
  const TXc12Column* rec = Record();
  return rec != nullptr ? rec->Width() : FOwner->FDefaultWidth / 256.0;
}

void TXLSColumn::SetCharWidth(double AValue) {
  // The finite test is needed because comparisons with NaN are false, so NaN would pass both range
  // tests.
  if (!std::isfinite(AValue) || AValue < 0 || AValue * 256 > TXLSColumns::MaxWidth)
    throw EXLSException("Invalid column width");
  const double def = FOwner->FDefaultWidth / 256.0;
  FOwner->ChangeColumn(
      FColIndex, [AValue](const TXLSColumns::TRec& R) { return R.Width != AValue; },
      [AValue, def](TXLSColumns::TRec& R) {
        R.Width = AValue;
        AValue != def ? R.Options.Include(xcoCustomWidth) : R.Options.Exclude(xcoCustomWidth);
      },
      AValue != def, true, false);
}

// At 7 pixels per character the integer division 128 / 7 adds 18, so a width of 2340 gives 2358 /
// 256 * 7 = 64.48, cut to 64.
int32_t TXLSColumn::PixelWidth() const {
  const int32_t sfw = StdWidthOf(FOwner->FStyles);
  return static_cast<int32_t>(std::trunc((Width() + (128 / sfw)) / 256.0 * sfw));
}

// Works in whole characters: at 7 pixels per character, 64 becomes 59 / 7, rounded to 8.43 and
// then to 8, and is stored as 2048. The clamp keeps the result inside the range SetWidth accepts,
// so small or large pixel counts do not throw.
void TXLSColumn::SetPixelWidth(int32_t AValue) {
  const int32_t sfw = StdWidthOf(FOwner->FStyles);
  const double n = RoundEven(std::trunc((AValue - 5) / static_cast<double>(sfw) * 100 + 0.5) / 100);
  SetWidth(static_cast<int32_t>(std::clamp(n, 0.0, 255.0)) * 256);
}

int32_t TXLSColumn::PixelWidth2() const {
  const int32_t sfw = StdWidthOf(FOwner->FStyles);
  return RoundEven((Width() / 256.0 * 100 - 0.5) / 100 * sfw + 5);
}

double TXLSColumn::WidthPt() const {
  int32_t x = 96, y = 96;
  FOwner->FStyles->PixelsPerInchXY(x, y);
  if (x <= 0) x = 96;
  return PixelWidth() / static_cast<double>(x) * 72;
}

void TXLSColumn::SetWidthPt(double AValue) {
  int32_t x = 96, y = 96;
  FOwner->FStyles->PixelsPerInchXY(x, y);
  if (x <= 0) x = 96;
  SetPixelWidth(RoundEven(AValue / 72 * x));
}

bool TXLSColumn::OptionSet(TXc12ColumnOption AOption) const {
  const TXc12Column* rec = Record();
  return rec != nullptr && rec->Options().Contains(AOption);
}

void TXLSColumn::SetOption(TXc12ColumnOption AOption, bool AValue) {
  FOwner->ChangeColumn(
      FColIndex, [=](const TXLSColumns::TRec& R) { return R.Options.Contains(AOption) != AValue; },
      [=](TXLSColumns::TRec& R) { AValue ? R.Options.Include(AOption) : R.Options.Exclude(AOption); }, AValue, false,
      true);
}

bool TXLSColumn::Hidden() const { return OptionSet(xcoHidden); }

void TXLSColumn::SetHidden(bool AValue) { SetOption(xcoHidden, AValue); }

bool TXLSColumn::CollapsedOutline() const { return OptionSet(xcoCollapsed); }

void TXLSColumn::SetCollapsedOutline(bool AValue) { SetOption(xcoCollapsed, AValue); }

int32_t TXLSColumn::OutlineLevel() const {
  const TXc12Column* rec = Record();
  return rec != nullptr ? rec->OutlineLevel() : 0;
}

void TXLSColumn::SetOutlineLevel(int32_t AValue) {
  if (AValue < 0) return;
  const int32_t level = std::min(AValue, 7);
  FOwner->ChangeColumn(
      FColIndex, [level](const TXLSColumns::TRec& R) { return R.Level != level; },
      [level](TXLSColumns::TRec& R) { R.Level = level; }, true, false, true);
}

// ---- The column list ----------------------------------------------------------------------------

TXLSColumns::TXLSColumns(TXc12Columns& AColumns, TXc12DataStyleSheet* AStyles)
    : FCols(AColumns),
      FStyles(AStyles),
      FDefaultWidth(AColumns.DefColWidth() != 0 && std::isfinite(AColumns.DefColWidth())
                        ? RoundEven(std::clamp(AColumns.DefColWidth(), 0.0, 255.0) * 256)
                        : DefaultDefaultWidth),
      FTheColumn(this) {}

// Columns without a record show the new default at once, while records keep the width stored in
// them.
void TXLSColumns::SetDefaultWidth(int32_t AValue) {
  FDefaultWidth = AValue;
  FCols.SetDefColWidth(AValue / 256.0);
}

void TXLSColumns::CheckRange(int32_t ACol1, int32_t ACol2) {
  if (ACol1 < 0 || ACol1 > MaxCol || ACol2 < 0 || ACol2 > MaxCol || ACol2 < ACol1)
    throw EXLSException("Invalid columns");
}

TXLSColumn& TXLSColumns::Items(int32_t ACol) {
  CheckRange(ACol, ACol);
  // Moves the shared accessor, so a reference obtained earlier for another column now speaks for
  // this one.
  FTheColumn.FColIndex = ACol;
  const TXc12Column* rec = Find(ACol);
  FTheColumn.FXF = rec != nullptr ? rec->Style() : nullptr;
  return FTheColumn;
}

// Binary search that needs sorted records. From the middle it walks right to the first filled
// slot, and drops that half when there is none. With slots 0..2, empty, empty, 5..5 and column 1,
// the middle leads to 5..5, which lies too far right, so the search goes on in slot 0 and finds
// 0..2.
TXc12Column* TXLSColumns::Find(int32_t ACol) const {
  // The list is sorted, but a file may leave empty slots: skip them.
  int32_t lo = 0, hi = FCols.Count() - 1;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    int32_t probe = mid;
    while (probe <= hi && FCols.Items(probe) == nullptr) ++probe;
    if (probe > hi) {
      hi = mid - 1;
      continue;
    }
    TXc12Column* c = FCols.Items(probe);
    if (ACol < c->Min())
      hi = mid - 1;
    else if (ACol > c->Max())
      lo = probe + 1;
    else
      return c;
  }
  return nullptr;
}

int32_t TXLSColumns::DefaultPixelWidth() const {
  return RoundEven((FDefaultWidth / 256.0 * 100 - 0.5) / 100 * StdWidthOf(FStyles) + 5);
}

TXLSColumns::TRecs TXLSColumns::Read() const {
  TRecs recs;
  recs.reserve(static_cast<size_t>(FCols.Count()));
  for (int32_t i = 0; i < FCols.Count(); ++i)
    if (const TXc12Column* c = FCols.Items(i))
      recs.push_back({c->Min(), c->Max(), c->Width(), c->Style(), c->OutlineLevel(), c->Options()});
  return recs;
}

void TXLSColumns::Write(const TRecs& ARecs, const TRecs& AHeld) { Write(ARecs, AHeld, {}); }

// Works out for each format the difference between the uses needed and those already counted, and
// applies only that. A format that stays in use is thus not released and taken again. Splitting
// one record in three adds two uses of its format. The present list has to be counted before it is
// cleared.
void TXLSColumns::Write(const TRecs& ARecs, const TRecs& ANewHeld, const TRecs& AOldHeld) {
  std::unordered_map<TXc12XF*, int64_t> delta;
  for (const TRec& r : ARecs) ++delta[r.Style];
  for (const TRec& r : ANewHeld) ++delta[r.Style];
  for (const TRec& r : AOldHeld) --delta[r.Style];
  for (int32_t i = 0; i < FCols.Count(); ++i)
    if (const TXc12Column* c = FCols.Items(i)) --delta[c->Style()];
  TXc12XFEditor& editor = FStyles->XFEditor();
  for (const auto& [xf, d] : delta)
    for (int64_t k = 0; xf != nullptr && k < d; ++k) editor.UseStyle(xf);
  for (const auto& [xf, d] : delta)
    for (int64_t k = 0; xf != nullptr && k < -d; ++k) editor.FreeStyle(xf);
  FCols.Clear();
  AppendRecs(FCols, ARecs);
}

void TXLSColumns::AppendRecs(TXc12Columns& AList, const TRecs& ARecs) {
  for (const TRec& r : ARecs) {
    TXc12Column* c = AList.Add(r.Style);
    c->SetMin(r.Min);
    c->SetMax(r.Max);
    c->SetWidth(r.Width);
    c->SetStyle(r.Style);
    c->SetOutlineLevel(r.Level);
    c->SetOptions(r.Options);
  }
}

TXLSColumns::TRec TXLSColumns::NewRec(int32_t ACol1, int32_t ACol2) const {
  TRec r;
  r.Min = ACol1;
  r.Max = ACol2;
  r.Width = FDefaultWidth / 256.0;
  r.Style = FStyles->XFs().DefaultXF();
  return r;
}

// Each piece keeps the properties of its record. For 0..9 and the range 3..5, the first test emits
// 0..2 and leaves 3..9, the second emits 3..5 and leaves 6..9, which the last push adds.
void TXLSColumns::SplitAt(TRecs& ARecs, int32_t ACol1, int32_t ACol2) {
  TRecs out;
  out.reserve(ARecs.size() + 2);
  for (TRec r : ARecs) {
    if (r.Min < ACol1 && r.Max >= ACol1) {
      TRec left = r;
      left.Max = ACol1 - 1;
      out.push_back(left);
      r.Min = ACol1;
    }
    if (r.Min <= ACol2 && r.Max > ACol2) {
      TRec left = r;
      left.Max = ACol2;
      out.push_back(left);
      r.Min = ACol2 + 1;
    }
    out.push_back(r);
  }
  ARecs.swap(out);
}

void TXLSColumns::Tidy(TRecs& ARecs) {
  std::sort(ARecs.begin(), ARecs.end(), [](const TRec& A, const TRec& B) { return A.Min < B.Min; });
  TRecs out;
  out.reserve(ARecs.size());
  for (const TRec& r : ARecs) {
    if (!out.empty() && out.back().Max + 1 == r.Min && out.back().SameProps(r))
      out.back().Max = r.Max;
    else
      out.push_back(r);
  }
  ARecs.swap(out);
}

TXLSColumns::TRecs TXLSColumns::Cut(TRecs& ARecs, int32_t ACol1, int32_t ACol2) {
  // After the split no record crosses a border of the range, so each falls wholly into one of the
  // two lists. The cut part is sorted because FillGaps walks it in column order.
  SplitAt(ARecs, ACol1, ACol2);
  TRecs cut, rest;
  for (const TRec& r : ARecs) (r.Min >= ACol1 && r.Max <= ACol2 ? cut : rest).push_back(r);
  ARecs.swap(rest);
  std::sort(cut.begin(), cut.end(), [](const TRec& A, const TRec& B) { return A.Min < B.Min; });
  return cut;
}

void TXLSColumns::FillGaps(TRecs& ARecs, int32_t ACol1, int32_t ACol2) const {
  TRecs out;
  int32_t next = ACol1;
  for (const TRec& r : ARecs) {
    if (r.Min > next) out.push_back(NewRec(next, r.Min - 1));
    out.push_back(r);
    next = r.Max + 1;
  }
  if (next <= ACol2) out.push_back(NewRec(next, ACol2));
  ARecs.swap(out);
}

// A record pushed out entirely is dropped and one crossing the edge is clipped: 16380..16383 moved
// by 2 becomes 16382..16383. The 64-bit sums keep a large offset from overflowing.
TXLSColumns::TRecs TXLSColumns::Shift(TRecs ARecs, int64_t AOffset) {
  TRecs out;
  for (TRec r : ARecs) {
    const int64_t lo = r.Min + AOffset, hi = r.Max + AOffset;
    if (hi < 0 || lo > MaxCol) continue;
    r.Min = static_cast<int32_t>(std::max<int64_t>(lo, 0));
    r.Max = static_cast<int32_t>(std::min<int64_t>(hi, MaxCol));
    out.push_back(r);
  }
  return out;
}

// Looks the record up after the write, since Tidy may have merged the column into a longer run,
// whose bounds the event then gets.
void TXLSColumns::Notify(int32_t ACol) {
  if (!FChangeEvent) return;
  if (const TXc12Column* c = Find(ACol))
    FChangeEvent(*this, c->Min(), c->Max());
  else
    FChangeEvent(*this, ACol, ACol);
}

void TXLSColumns::ChangeColumn(int32_t ACol, const std::function<bool(const TRec&)>& ADiffers,
                               const std::function<void(TRec&)>& AChange, bool AMakeWhenNone, bool AWholeWhenEqual,
                               bool ANotify) {
  TRecs recs = Read();
  auto at = std::find_if(recs.begin(), recs.end(), [ACol](const TRec& R) { return R.Min <= ACol && ACol <= R.Max; });
  if (at == recs.end()) {
    if (!AMakeWhenNone) return;
    TRec r = NewRec(ACol, ACol);
    AChange(r);
    recs.push_back(r);
  } else if (!ADiffers(*at)) {
    if (!AWholeWhenEqual) return;
    AChange(*at);
  } else {
    // SplitAt replaces the contents of recs, so the iterator found above is no longer used and the
    // column is found again by its bounds. Hiding column 5 of 3..7 leaves 3..4, 5..5 and 6..7.
    SplitAt(recs, ACol, ACol);
    for (TRec& r : recs)
      if (r.Min == ACol && r.Max == ACol) AChange(r);
  }
  Tidy(recs);
  Write(recs);
  if (ANotify) Notify(ACol);
}

void TXLSColumns::Clear() { Write({}); }

void TXLSColumns::CheckWidth(int32_t AValue) {
  if (AValue < 0 || AValue > MaxWidth) throw EXLSException("Invalid column width");
}

void TXLSColumns::SetColWidth(int32_t ACol1, int32_t ACol2, int32_t AValue) {
  CheckRange(ACol1, ACol2);
  CheckWidth(AValue);
  const double chars = AValue / 256.0;
  const bool custom = AValue != FDefaultWidth;
  TRecs recs = Read();
  int32_t lastMax = -1;
  for (const TRec& r : recs) lastMax = std::max(lastMax, r.Max);
  TRecs cut = recs.empty() || lastMax < ACol1 ? TRecs{} : Cut(recs, ACol1, ACol2);
  // Columns without a record already show the default width, so no records are made for it; those
  // inside the range still get it stored. Returning before Write leaves the list untouched.
  if (cut.empty() && !custom) return;
  if (custom) FillGaps(cut, ACol1, ACol2);
  for (TRec& r : cut) {
    r.Width = chars;
    // A width of its own marks the record, as setting one column does.
    if (custom) r.Options.Include(xcoCustomWidth);
  }
  recs.insert(recs.end(), cut.begin(), cut.end());
  Tidy(recs);
  Write(recs);
}

std::unique_ptr<TXc12Columns> TXLSColumns::BeginSetStyle(int32_t ACol1, int32_t ACol2, TXc12XF* AStyle) {
  CheckRange(ACol1, ACol2);
  TRecs recs = Read();
  int32_t lastMax = -1;
  for (const TRec& r : recs) lastMax = std::max(lastMax, r.Max);
  if (recs.empty() || lastMax < ACol1) {
    TRec r = NewRec(ACol1, ACol2);
    r.Style = AStyle != nullptr ? AStyle : FStyles->XFs().DefaultXF();
    recs.push_back(r);
    Tidy(recs);
    Write(recs);
    return nullptr;
  }
  // From here until EndSetStyle the range has no records in the sheet. The gaps are filled so that
  // the caller can format each column of the range; AStyle is not applied on this path.
  TRecs cut = Cut(recs, ACol1, ACol2);
  FillGaps(cut, ACol1, ACol2);
  // The cut records keep their uses while the caller holds them.
  Write(recs, cut);
  auto list = std::make_unique<TXc12Columns>();
  AppendRecs(*list, cut);
  return list;
}

// Puts the held records back. Passing them as AOldHeld tells Write that the uses of the formats
// they carry now are already counted, so a caller that changed a format must have adjusted the
// uses itself. A null list, as BeginSetStyle may answer, needs nothing.
void TXLSColumns::EndSetStyle(std::unique_ptr<TXc12Columns> AList) {
  if (!AList) return;
  TRecs held;
  for (int32_t i = 0; i < AList->Count(); ++i)
    if (const TXc12Column* c = AList->Items(i))
      held.push_back({c->Min(), c->Max(), c->Width(), c->Style(), c->OutlineLevel(), c->Options()});
  TRecs recs = Read();
  recs.insert(recs.end(), held.begin(), held.end());
  Tidy(recs);
  Write(recs, {}, held);
}

void TXLSColumns::ClearColumns(int32_t ACol1, int32_t ACol2) {
  CheckRange(ACol1, ACol2);
  TRecs recs = Read();
  Cut(recs, ACol1, ACol2);
  Write(recs);
}

void TXLSColumns::DeleteColumns(int32_t ACol1, int32_t ACol2) {
  CheckRange(ACol1, ACol2);
  TRecs recs = Read();
  Cut(recs, ACol1, ACol2);
  const int32_t width = ACol2 - ACol1 + 1;
  for (TRec& r : recs)
    if (r.Min > ACol2) {
      r.Min -= width;
      r.Max -= width;
    }
  std::sort(recs.begin(), recs.end(), [](const TRec& A, const TRec& B) { return A.Min < B.Min; });
  Write(recs);
}

void TXLSColumns::InsertColumns(int32_t ACol, int32_t ACount) {
  CheckRange(ACol, ACol);
  if (ACount <= 0) return;
  TRecs recs = Read();
  // Cut splits a record crossing ACol, and the inserted columns get no record: two columns
  // inserted at 4 turn 2..6 into 2..3 and 6..8.
  TRecs moved = Shift(Cut(recs, ACol, MaxCol), ACount);
  recs.insert(recs.end(), moved.begin(), moved.end());
  std::sort(recs.begin(), recs.end(), [](const TRec& A, const TRec& B) { return A.Min < B.Min; });
  Write(recs);
}

void TXLSColumns::MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
  CheckRange(ACol1, ACol2);
  CheckRange(ADestCol, ADestCol);
  TRecs recs = Read();
  // The source is taken out before the destination is cleared, so overlapping ranges keep their
  // records. Moving 2..4 to 3 fills 3..5 and leaves column 2 without a record.
  TRecs cut = Cut(recs, ACol1, ACol2);
  Cut(recs, ADestCol, std::min(MaxCol, ADestCol + (ACol2 - ACol1)));
  TRecs moved = Shift(cut, int64_t{ADestCol} - ACol1);
  recs.insert(recs.end(), moved.begin(), moved.end());
  Tidy(recs);
  Write(recs);
}

void TXLSColumns::CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol) {
  CheckRange(ACol1, ACol2);
  CheckRange(ADestCol, ADestCol);
  TRecs recs = Read();
  TRecs source = recs;
  TRecs copy = Shift(Cut(source, ACol1, ACol2), int64_t{ADestCol} - ACol1);
  Cut(recs, ADestCol, std::min(MaxCol, ADestCol + (ACol2 - ACol1)));
  recs.insert(recs.end(), copy.begin(), copy.end());
  Tidy(recs);
  Write(recs);
}

void TXLSColumns::InsertColumnsKeepFmt(int32_t ACol, int32_t ACount) {
  InsertColumns(ACol, ACount);
  if (ACol <= 0 || ACount <= 0) return;
  const TXc12Column* before = Find(ACol - 1);
  if (before == nullptr) return;
  const bool formatted = before->Style() != nullptr && before->Style()->Index() != 0;
  if (!formatted && RoundEven(before->Width() * 256) == FDefaultWidth) return;
  TRecs recs = Read();
  TRec r = NewRec(ACol, static_cast<int32_t>(std::min<int64_t>(int64_t{ACol} + ACount - 1, MaxCol)));
  // Format and width are read before Write clears the list that before points into. Level and
  // options are not taken over.
  r.Style = before->Style() != nullptr ? before->Style() : r.Style;
  r.Width = before->Width();
  recs.push_back(r);
  Tidy(recs);
  Write(recs);
}

void TXLSColumns::Assign(const TXc12Columns& AColumns) {
  if (&AColumns == &FCols) return;
  TRecs recs;
  for (int32_t i = 0; i < AColumns.Count(); ++i)
    if (const TXc12Column* c = AColumns.Items(i))
      recs.push_back({c->Min(), c->Max(), c->Width(), c->Style(), c->OutlineLevel(), c->Options()});
  std::sort(recs.begin(), recs.end(), [](const TRec& A, const TRec& B) { return A.Min < B.Min; });
  Write(recs);
}

void TXLSColumns::ToggleGrouped(int32_t ACol) {
  if (ACol <= 0 || ACol > MaxCol) return;
  const auto level = [&](int32_t C) { return Items(C).OutlineLevel(); };
  const int32_t a = level(ACol - 1);
  if (a <= 0) return;
  const bool wasCollapsed = Items(ACol).CollapsedOutline();
  Items(ACol).SetCollapsedOutline(!wasCollapsed);
  int32_t c = ACol - 1;
  // Walks left through the group. With levels 1, 2, 2, 1, 1 in columns 1..5, column 4 collapsed
  // and column 0 outside the group, expanding from column 6 shows 5 and 4, jumps over 3 and 2, and
  // shows 1.
  while (c >= 0 && level(c) >= a) {
    Items(c).SetHidden(!wasCollapsed);
    const int32_t before = c > 0 ? level(c - 1) : -1;
    if (Items(c).CollapsedOutline() && before > level(c)) {
      // A collapsed group inside keeps its columns hidden.
      int32_t s = c - 1;
      while (s >= 0 && level(s) >= before) --s;
      c = s;
      continue;
    }
    --c;
  }
}

void TXLSColumns::ToggleGroupedAll(int32_t ALevel) {
  for (int32_t c = MaxCol; c >= 0; --c) {
    const int32_t lvl = Items(c).OutlineLevel();
    if (lvl <= 0) continue;
    const bool hide = lvl >= ALevel;
    Items(c).SetHidden(hide);
    // A lower level to the right marks the summary column of a group that ends here, and its flag
    // follows whether this column was hidden. A group ending in column 16383 has no such column.
    if (c + 1 <= MaxCol && Items(c + 1).OutlineLevel() < lvl) Items(c + 1).SetCollapsedOutline(hide);
  }
}

}  // namespace xls
