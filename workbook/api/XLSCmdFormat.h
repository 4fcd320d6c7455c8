#pragma once
// The formatting command: the one object through which cell formatting is
// changed in bulk. A caller binds it to a sheet with BeginEdit, states the
// wanted changes on its parts and applies them to cells, areas, rows,
// columns or the whole sheet. Each target's format is merged with the
// changes and an equal cell format of the style sheet is reused, so that
// repeating a command adds no format; every target counts exactly one use
// of its new format and releases one use of its old one.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "workbook/api/XLSCmdFormatParts.h"

namespace xls {

class TIndexObject;
class TXc12Manager;
class TXc12DataStyleSheet;
class TXc12DataWorksheet;
class TXc12DataSST;
class TXLSCellMMU;
class TXLSColumns;
class TXLSEventCell;
class TCellAreas;

enum TXLSCmdFormatMode : uint8_t { xcfmMerge, xcfmReplace };
enum TXLSCmdFormatCommand : uint8_t {
  xcfcCellColor, xcfcBorderBottomColor, xcfcFontSize, xcfcFontBold, xcfcFontItalic, xcfcIndent
};
enum TXLSCmdFormatValueType : uint8_t { xcfvtNone, xcfvtBoolean, xcfvtInteger, xcfvtFloat, xcfvtString };

// A queued command with its value. Reading or writing a value of another
// type raises "Wrong value type".
class TXLSCmdFormatValue {
public:
  explicit TXLSCmdFormatValue(TXLSCmdFormatCommand ACommand) : FCommand(ACommand) {}
  virtual ~TXLSCmdFormatValue() = default;
  virtual TXLSCmdFormatValueType Type_() const = 0;
  TXLSCmdFormatCommand Command() const { return FCommand; }
  void SetCommand(TXLSCmdFormatCommand AValue) { FCommand = AValue; }

  bool AsBoolean() const;
  void SetAsBoolean(bool AValue);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t AValue);
  double AsFloat() const;
  void SetAsFloat(double AValue);
  std::u16string AsString() const;
  void SetAsString(const std::u16string& AValue);

protected:
  void Check(TXLSCmdFormatValueType AType) const;
  TXLSCmdFormatCommand FCommand;
  bool FBoolean = false;
  int32_t FInteger = 0;
  double FFloat = 0;
  std::u16string FString;
};

class TXLSCmdFormatValueNone : public TXLSCmdFormatValue {
public:
  using TXLSCmdFormatValue::TXLSCmdFormatValue;
  TXLSCmdFormatValueType Type_() const override { return xcfvtNone; }
};
class TXLSCmdFormatValueBoolean : public TXLSCmdFormatValue {
public:
  using TXLSCmdFormatValue::TXLSCmdFormatValue;
  TXLSCmdFormatValueType Type_() const override { return xcfvtBoolean; }
};
class TXLSCmdFormatValueInteger : public TXLSCmdFormatValue {
public:
  using TXLSCmdFormatValue::TXLSCmdFormatValue;
  TXLSCmdFormatValueType Type_() const override { return xcfvtInteger; }
};
class TXLSCmdFormatValueFloat : public TXLSCmdFormatValue {
public:
  using TXLSCmdFormatValue::TXLSCmdFormatValue;
  TXLSCmdFormatValueType Type_() const override { return xcfvtFloat; }
};
class TXLSCmdFormatValueString : public TXLSCmdFormatValue {
public:
  using TXLSCmdFormatValue::TXLSCmdFormatValue;
  TXLSCmdFormatValueType Type_() const override { return xcfvtString; }
};

class TXLSCmdFormatValues {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // EListError outside 0..Count - 1.
  TXLSCmdFormatValue* Items(int32_t AIndex) const;
  TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand);
  TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, bool AValue);
  TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, int32_t AValue);
  TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, double AValue);
  TXLSCmdFormatValue* Add(TXLSCmdFormatCommand ACommand, const std::u16string& AValue);
  void Clear() { FItems.clear(); }

private:
  TXLSCmdFormatValue* Append(std::unique_ptr<TXLSCmdFormatValue> AItem);
  std::vector<std::unique_ptr<TXLSCmdFormatValue>> FItems;
};

// A named format made from a command's changes; its format and parts are
// locked so that compaction keeps them.
class TXLSDefaultFormat {
public:
  TXLSDefaultFormat(TXc12XF* AXF, std::u16string AName) : FXF(AXF), FName(std::move(AName)) {}
  TXc12XF* XF() const { return FXF; }
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  // A directly written cell takes this format.
  void UseByDirectWrite(TXLSEventCell& ACell) const;

private:
  TXc12XF* FXF;
  std::u16string FName;
};

class TXLSDefaultFormats {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TXLSDefaultFormat* Items(int32_t AIndex) const;
  // Names compare without regard to case; the first entry of that name.
  TXLSDefaultFormat* Find(const std::u16string& AName) const;
  TXLSDefaultFormat* Add(TXc12XF* AXF, const std::u16string& AName);
  // Whether the entry is one of this list's.
  bool Contains(const TXLSDefaultFormat* AItem) const;
  // Unlocks each entry's format (its parts stay locked) and frees the
  // entries, then calls OnClear.
  void Clear();
  // Called after Clear freed the entries, so that whoever holds one lets
  // it go.
  const std::function<void()>& OnClear() const { return FOnClear; }
  void SetOnClear(std::function<void()> AValue) { FOnClear = std::move(AValue); }

private:
  std::vector<std::unique_ptr<TXLSDefaultFormat>> FItems;
  std::function<void()> FOnClear;
};

class TXLSCmdFormat {
public:
  static constexpr int32_t MaxCol = 16383;
  static constexpr int32_t MaxRow = 1048575;
  // Above this many cells an area is not filled cell by cell with styled
  // blanks (whole rows and columns are formatted as rows and columns).
  static constexpr int64_t MaxBlankCells = int64_t{1} << 22;

  explicit TXLSCmdFormat(TXc12Manager* AManager);
  ~TXLSCmdFormat();
  TXLSCmdFormat(const TXLSCmdFormat&) = delete;
  TXLSCmdFormat& operator=(const TXLSCmdFormat&) = delete;

  TXLSCmdFormatMode Mode() const { return FMode; }
  void SetMode(TXLSCmdFormatMode AValue) { FMode = AValue; }
  // Rows grow to fit the largest applied font.
  bool SetRowHeight() const { return FSetRowHeight; }
  void SetSetRowHeight(bool AValue) { FSetRowHeight = AValue; }
  // Whether missing cells of an applied area become styled blanks (on
  // after BeginEdit).
  bool AddBlank() const { return FAddBlank; }
  void SetAddBlank(bool AValue) { FAddBlank = AValue; }

  TXLSCmdFormatAlignment& Alignment() { return *FAlignment; }
  TXLSCmdFormatNumber& Number() { return *FNumFmt; }
  TXLSCmdFormatFont& Font() { return *FFont; }
  TXLSCmdFormatFill& Fill() { return *FFill; }
  TXLSCmdFormatBorder& Border() { return *FBorder; }
  TXLSCmdFormatProtection& Protection() { return *FProtect; }
  TXLSDefaultFormats& Defaults() { return FDefaults; }
  TXLSCmdFormatValues& Commands() { return FCommands; }

  // Every part back to unassigned; binding, mode, defaults and queued
  // commands stay.
  void Clear();
  // Binds the sheet (nullptr keeps the previous one: any object that
  // supplies its TXc12DataWorksheet), turns AddBlank on, then Clear.
  void BeginEdit(TIndexObject* ASheet);
  void BeginEdit(TXc12DataWorksheet* ASheet, TXLSColumns* AColumns = nullptr);
  // Forgets the bound sheet, whose objects are going away (the workbook's
  // Clear): Apply raises until the next BeginEdit with a sheet.
  void Unbind();
  // A rectangle; bounds in any order, clamped to the sheet.
  void Apply(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void Apply(int32_t ACol, int32_t ARow) { Apply(ACol, ARow, ACol, ARow); }
  // The queued commands, then the bound sheet's selected areas.
  void Apply();
  // The selected areas Apply() works on (not owned; nullptr: none). A
  // BeginEdit with another sheet forgets them.
  void SetAreas(TCellAreas* AValue) { FAreas = AValue; }
  void ApplyCols(int32_t ACol1, int32_t ACol2);
  void ApplyRows(int32_t ARow1, int32_t ARow2);
  void ApplySheet();
  TXLSDefaultFormat* AddAsDefault(const std::u16string& AName);

  // The parts' flags.
  bool Assigned(TXLSCmdFormatPart APart) const { return FAssigneds[APart]; }
  void SetAssigned(TXLSCmdFormatPart APart, bool AValue) { FAssigneds[APart] = AValue; }
  // The largest font the current application produced (row growth).
  TXc12Font* MaxFont() const { return FMaxFont; }

private:
  void ExecCommands();
  void CheckSheet() const;
  // The format a target with format ABase gets; counts no use.
  TXc12XF* MakeXF(TXc12XF* ABase, TCmdBorderEdges AEdges);
  // MakeXF once per base and edge set during one application, each result
  // held with one use until the application ends so that no later search
  // takes its slot.
  TXc12XF* CachedXF(TXc12XF* ABase, TCmdBorderEdges AEdges);
  void ReleaseCache();
  TCmdBorderEdges EdgesOf(int32_t ACol, int32_t ARow, int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2,
                          bool ADiagonals) const;
  void FormatCell(int32_t ACol, int32_t ARow, TCmdBorderEdges AEdges);
  // Gives a stored string cell a copy of its string whose runs carry the
  // font changes; false when the cell holds no string with runs.
  bool FormatRuns(int32_t ACol, int32_t ARow, TXc12XF* AXF);
  // The stored cells of the rectangle, row by row.
  std::vector<std::pair<int32_t, int32_t>> StoredCells(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void ApplyArea(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2);
  void GrowRows(int32_t ARow1, int32_t ARow2);
  TXc12XF* XFAt(int32_t AIndex) const;
  TXc12XF* ColumnXF(int32_t ACol);

  TXc12Manager* FManager;
  TXc12DataStyleSheet* FStyles;
  TXc12DataWorksheet* FSheet = nullptr;
  // The sheet's own column list when it has one, else FOwnColumns.
  TXLSColumns* FColumns = nullptr;
  std::unique_ptr<TXLSColumns> FOwnColumns;
  TCellAreas* FAreas = nullptr;
  TXLSCellMMU* FCells = nullptr;
  TXLSCmdFormatMode FMode = xcfmMerge;
  bool FSetRowHeight = false;
  TXc12Font* FMaxFont = nullptr;
  std::unique_ptr<TXLSCmdFormatAlignment> FAlignment;
  std::unique_ptr<TXLSCmdFormatNumber> FNumFmt;
  std::unique_ptr<TXLSCmdFormatFont> FFont;
  std::unique_ptr<TXLSCmdFormatFill> FFill;
  std::unique_ptr<TXLSCmdFormatBorder> FBorder;
  std::unique_ptr<TXLSCmdFormatProtection> FProtect;
  std::unique_ptr<TXc12XF> FSearchXF;
  std::unique_ptr<TXc12NumberFormat> FSearchNumFmt;
  std::unique_ptr<TXc12Font> FSearchFont;
  std::unique_ptr<TXc12Fill> FSearchFill;
  std::unique_ptr<TXc12Border> FSearchBorder;
  std::array<bool, 6> FAssigneds{};
  TXLSDefaultFormats FDefaults;
  bool FAddBlank = true;
  TXLSCmdFormatValues FCommands;
  std::unordered_map<uint64_t, TXc12XF*> FCache;
};

}  // namespace xls
