#pragma once
// Column widths, formats, hiding and outline levels of one sheet. The sheet
// keeps its columns as records, each covering a run of columns with one
// width, format, level and option set; TXLSColumns splits a record when one
// column of its run changes, merges touching records that became equal,
// keeps the list sorted, and moves, copies, inserts and deletes runs.
// Every record holds one use of its format.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "workbook/api/XLSFormattedCells.h"
#include "workbook/model/Xc12DataColumns.h"

namespace xls {

class TXc12DataStyleSheet;
class TXc12XF;
class TXLSColumns;

// The accessor of one column, repositioned by TXLSColumns::Items; use it at
// once and do not keep it across another access. Its format properties
// give the column a record of its own with the changed format.
class TXLSColumn : public TXLSFormattedObj {
public:
  explicit TXLSColumn(TXLSColumns* AOwner);

  int32_t Col() const { return FColIndex; }
  // The record covering the column, nullptr when none.
  TXc12Column* Record() const;
  // Gives the column its own record with the format (uses counted).
  void SetXF(TXc12XF* AValue);

  // In 1/256 of a character; "Invalid column width" outside 0..65280.
  int32_t Width() const;
  void SetWidth(int32_t AValue);
  // In characters.
  double CharWidth() const;
  void SetCharWidth(double AValue);
  int32_t PixelWidth() const;
  void SetPixelWidth(int32_t AValue);
  int32_t PixelWidth2() const;
  void SetPixelWidth2(int32_t AValue) { SetPixelWidth(AValue); }
  double WidthPt() const;
  void SetWidthPt(double AValue);
  bool Hidden() const;
  void SetHidden(bool AValue);
  bool CollapsedOutline() const;
  void SetCollapsedOutline(bool AValue);
  int32_t OutlineLevel() const;
  void SetOutlineLevel(int32_t AValue);

protected:
  void StyleChanged() override;

private:
  friend class TXLSColumns;
  TXLSColumns* FOwner;
  int32_t FColIndex = 0;

  // A flag of the column's record (none: not set) and its change.
  bool OptionSet(TXc12ColumnOption AOption) const;
  void SetOption(TXc12ColumnOption AOption, bool AValue);
};

class TXLSColumns {
public:
  static constexpr int32_t MaxCol = 16383;
  static constexpr int32_t DefaultDefaultWidth = 2340;
  // The widest column, in 1/256 of a character (255 characters).
  static constexpr int32_t MaxWidth = 255 * 256;

  TXLSColumns(TXc12Columns& AColumns, TXc12DataStyleSheet* AStyles);
  TXLSColumns(const TXLSColumns&) = delete;
  TXLSColumns& operator=(const TXLSColumns&) = delete;

  TXc12DataStyleSheet* Styles() const { return FStyles; }
  TXc12Columns& List() const { return FCols; }
  // In 1/256 of a character.
  int32_t DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int32_t AValue);
  // Called with the first and last column of a changed record.
  void SetOnColWidthChange(std::function<void(TXLSColumns&, int32_t, int32_t)> AValue) {
    FChangeEvent = std::move(AValue);
  }

  // "Invalid columns" outside 0..16383.
  TXLSColumn& Items(int32_t ACol);
  TXLSColumn& operator[](int32_t ACol) { return Items(ACol); }

  // Removes every record (their uses released).
  void Clear();
  int32_t GetColWidth(int32_t ACol) { return Items(ACol).Width(); }
  int32_t GetColWidthPixels(int32_t ACol) { return Items(ACol).PixelWidth(); }
  int32_t DefaultPixelWidth() const;

  // Every range operation raises "Invalid columns" for a bound outside
  // 0..16383 or ACol2 below ACol1, changing nothing.
  void SetColWidth(int32_t ACol1, int32_t ACol2, int32_t AValue);
  // The records of the range cut out of the list, gaps filled with new
  // records, for the caller to give formats to and hand to EndSetStyle;
  // nullptr when the range lies after every record: then one record with
  // AStyle (use counted) already covers it.
  std::unique_ptr<TXc12Columns> BeginSetStyle(int32_t ACol1, int32_t ACol2, TXc12XF* AStyle);
  void EndSetStyle(std::unique_ptr<TXc12Columns> AList);
  void ClearColumns(int32_t ACol1, int32_t ACol2);
  // Removes the range and moves the records after it left.
  void DeleteColumns(int32_t ACol1, int32_t ACol2);
  // Moves columns ACol.. right by ACount; what passes 16383 is dropped.
  void InsertColumns(int32_t ACol, int32_t ACount);
  void CopyColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
  void MoveColumns(int32_t ACol1, int32_t ACol2, int32_t ADestCol);
  // InsertColumns, then the inserted columns take the format and width of
  // the column before them when that one has either of its own.
  void InsertColumnsKeepFmt(int32_t ACol, int32_t ACount);
  // Kept for callers that reserve columns: does nothing.
  void AddIfNone(int32_t, int32_t) {}
  // The records of another list, formats shared (uses counted).
  void Assign(const TXc12Columns& AColumns);
  // ACol is a summary column: collapses or expands the group left of it.
  void ToggleGrouped(int32_t ACol);
  // Hides the columns of level ALevel and deeper, shows the others.
  void ToggleGroupedAll(int32_t ALevel);

  // The record covering the column (binary search), nullptr when none.
  TXc12Column* Find(int32_t ACol) const;

private:
  friend class TXLSColumn;
  // A record as a value, for the list operations.
  struct TRec {
    int32_t Min = 0, Max = 0;
    double Width = 0;
    TXc12XF* Style = nullptr;
    int32_t Level = 0;
    TXc12ColumnOptions Options;
    bool SameProps(const TRec& A) const {
      return Width == A.Width && Style == A.Style && Level == A.Level && Options == A.Options;
    }
  };
  using TRecs = std::vector<TRec>;

  static void CheckRange(int32_t ACol1, int32_t ACol2);
  // "Invalid column width" outside 0..MaxWidth.
  static void CheckWidth(int32_t AValue);
  TRecs Read() const;
  // Replaces the list with ARecs; each record holds one use of its format,
  // so uses are counted for the records gained and released for those lost
  // (AHeld: records outside the list that keep their uses).
  void Write(const TRecs& ARecs, const TRecs& AHeld = {});
  // The same when AOldHeld records held uses outside the list until now.
  void Write(const TRecs& ARecs, const TRecs& ANewHeld, const TRecs& AOldHeld);
  TRec NewRec(int32_t ACol1, int32_t ACol2) const;
  // The records appended to AList as column records.
  static void AppendRecs(TXc12Columns& AList, const TRecs& ARecs);
  // Splits the records so that none straddles ACol1 - 1 | ACol1 or
  // ACol2 | ACol2 + 1.
  static void SplitAt(TRecs& ARecs, int32_t ACol1, int32_t ACol2);
  static void Tidy(TRecs& ARecs);
  // Removes the range's part from the records and answers it.
  static TRecs Cut(TRecs& ARecs, int32_t ACol1, int32_t ACol2);
  void FillGaps(TRecs& ARecs, int32_t ACol1, int32_t ACol2) const;
  // Gives column ACol a record of its own (made, or split off) changed by
  // AChange, unless ADiffers says the covering record already has the value
  // (then AChange is applied to the whole record when AWholeWhenEqual).
  void ChangeColumn(int32_t ACol, const std::function<bool(const TRec&)>& ADiffers,
                    const std::function<void(TRec&)>& AChange, bool AMakeWhenNone, bool AWholeWhenEqual,
                    bool ANotify);
  static TRecs Shift(TRecs ARecs, int64_t AOffset);
  void Notify(int32_t ACol);

  TXc12Columns& FCols;
  TXc12DataStyleSheet* FStyles;
  int32_t FDefaultWidth;
  std::function<void(TXLSColumns&, int32_t, int32_t)> FChangeEvent;
  TXLSColumn FTheColumn;
};

}  // namespace xls
