#pragma once
// The workbook's external links as the XML format keeps them: for each link
// an external workbook (its sheet names, defined names and the cached values
// of the cells that formulas refer to), a DDE link or an OLE link. The
// formula engine finds a book by number or file name and reads the cached
// values; the .xls format keeps its external references elsewhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FormatSettings.h"
#include "platform/StringList.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12DataList.h"

namespace xls {

enum TXc12XCellType : uint8_t { x12ctNil, x12ctBoolean, x12ctError, x12ctFloat, x12ctString };

// One cached value. Only the field of CT is meaningful; valString points at
// the zero-terminated text owned by the value it was taken from and is
// valid only while that value lives and keeps its text.
struct TXc12XCellData {
  TXc12XCellType CT = x12ctFloat;
  bool valBoolean = false;
  TXc12CellError valError = errUnknown;
  double valFloat = 0;
  const char16_t* valString = nullptr;
};

class TXc12XCellValue {
public:
  // A new value is the number 0.
  TXc12XCellValue() = default;
  TXc12XCellValue(const TXc12XCellValue&) = delete;
  TXc12XCellValue& operator=(const TXc12XCellValue&) = delete;
  virtual ~TXc12XCellValue() = default;

  // Frees a text and makes the value the number 0.
  void Clear();

  TXc12XCellType Type_() const { return FData.CT; }
  const TXc12XCellData& Data() const { return FData; }

  // Reading converts between the kinds. A text reads as true when its upper
  // case equals the settings' TRUE text, and as a number with the settings'
  // decimal separator (0 when it is none); numbers become text in the
  // general form, Booleans the settings' texts, errors their error texts.
  // The forms without settings use the invariant ones.
  bool AsBoolean() const;
  bool AsBoolean(const TFormatSettings& AFS) const;
  TXc12CellError AsError() const;
  double AsFloat() const;
  double AsFloat(const TFormatSettings& AFS) const;
  std::u16string AsString() const;
  std::u16string AsString(const TFormatSettings& AFS) const;
  bool AsNil() const { return FData.CT == x12ctNil; }

  void SetAsBoolean(bool AValue);
  void SetAsError(TXc12CellError AValue);
  void SetAsFloat(double AValue);
  void SetAsString(std::u16string_view AValue);
  // True makes the value nil; false only clears it (the number 0).
  void SetAsNil(bool AValue);

private:
  TXc12XCellData FData;
  std::u16string FText;  // the text of a string value; FData.valString points into it
};

class TXc12XCell : public TXc12XCellValue {
public:
  int32_t Col() const { return FCol; }
  void SetCol(int32_t AValue) { FCol = AValue; }
  int32_t Row() const { return FRow; }
  void SetRow(int32_t AValue) { FRow = AValue; }
  int32_t ValueMetadata() const { return FValueMetadata; }
  void SetValueMetadata(int32_t AValue) { FValueMetadata = AValue; }
  // The relative A1 text of the cell ("C5"); empty for a negative position.
  std::u16string CellRef() const;
  // Takes the column and row of an A1 cell reference; text that is not one
  // changes nothing and answers false.
  bool SetCellRef(std::u16string_view AValue);

private:
  int32_t FCol = 0;
  int32_t FRow = 0;
  int32_t FValueMetadata = 0;
};

class TXc12DdeValue : public TXc12XCellValue {};

class TXc12XRow : public TXc12ObjectList<TXc12XCell> {
public:
  int32_t Row() const { return FRow; }
  void SetRow(int32_t AValue) { FRow = AValue; }
  TXc12XCell* Cells(int32_t AIndex) const { return Items(AIndex); }

private:
  int32_t FRow = 0;
};

class TXc12XSheetData : public TXc12ObjectList<TXc12XRow> {
public:
  int32_t SheetId() const { return FSheetId; }
  void SetSheetId(int32_t AValue) { FSheetId = AValue; }
  bool RefreshError() const { return FRefreshError; }
  void SetRefreshError(bool AValue) { FRefreshError = AValue; }
  TXc12XRow* Rows(int32_t AIndex) const { return Items(AIndex); }

  // The value of the first cell, in row order then cell order, at this
  // column and row; the text of a string value is shared, not copied.
  // False, leaving AValue unchanged, when there is none.
  bool FindCell(int32_t ACol, int32_t ARow, TXc12XCellData& AValue) const;

private:
  int32_t FSheetId = 0;
  bool FRefreshError = false;
};

class TXc12XSheetDataSet : public TXc12ObjectList<TXc12XSheetData> {
public:
  TXc12XSheetData* SheetData(int32_t AIndex) const { return Items(AIndex); }
  // The first sheet data whose SheetId is ASheet, or nullptr.
  TXc12XSheetData* FindSheet(int32_t ASheet) const;
};

class TXc12XDefinedName {
public:
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  const std::u16string& RefersTo() const { return FRefersTo; }
  void SetRefersTo(std::u16string AValue) { FRefersTo = std::move(AValue); }
  int32_t SheetId() const { return FSheetId; }
  void SetSheetId(int32_t AValue) { FSheetId = AValue; }

private:
  std::u16string FName;
  std::u16string FRefersTo;
  int32_t FSheetId = 0;
};

class TXc12XDefinedNames : public TXc12ObjectList<TXc12XDefinedName> {};

class TXc12XExternalBook {
public:
  TStringList& SheetNames() { return FSheetNames; }
  const TStringList& SheetNames() const { return FSheetNames; }
  TXc12XDefinedNames& DefinedNames() { return FDefinedNames; }
  const TXc12XDefinedNames& DefinedNames() const { return FDefinedNames; }
  TXc12XSheetDataSet& SheetDataSet() { return FSheetDataSet; }
  const TXc12XSheetDataSet& SheetDataSet() const { return FSheetDataSet; }
  const std::u16string& Filename() const { return FFilename; }
  void SetFilename(std::u16string AValue) { FFilename = std::move(AValue); }

  // The position of the first sheet name equal to AName ignoring ASCII
  // case, or -1.
  int32_t FindSheetName(std::u16string_view AName) const;

private:
  TStringList FSheetNames;
  TXc12XDefinedNames FDefinedNames;
  TXc12XSheetDataSet FSheetDataSet;
  std::u16string FFilename;
};

class TXc12DdeValues : public TXc12ObjectList<TXc12DdeValue> {
public:
  int32_t Cols() const { return FCols; }
  void SetCols(int32_t AValue) { FCols = AValue; }
  int32_t Rows() const { return FRows; }
  void SetRows(int32_t AValue) { FRows = AValue; }

private:
  int32_t FCols = 0;
  int32_t FRows = 0;
};

class TXc12DdeItem {
public:
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  bool Ole() const { return FOle; }
  void SetOle(bool AValue) { FOle = AValue; }
  bool Advise() const { return FAdvise; }
  void SetAdvise(bool AValue) { FAdvise = AValue; }
  bool PreferPic() const { return FPreferPic; }
  void SetPreferPic(bool AValue) { FPreferPic = AValue; }
  TXc12DdeValues& Values() { return FValues; }
  const TXc12DdeValues& Values() const { return FValues; }

private:
  std::u16string FName;
  bool FOle = false;
  bool FAdvise = false;
  bool FPreferPic = false;
  TXc12DdeValues FValues;
};

class TXc12DdeLink : public TXc12ObjectList<TXc12DdeItem> {
public:
  const std::u16string& DdeService() const { return FDdeService; }
  void SetDdeService(std::u16string AValue) { FDdeService = std::move(AValue); }
  const std::u16string& DdeTopic() const { return FDdeTopic; }
  void SetDdeTopic(std::u16string AValue) { FDdeTopic = std::move(AValue); }

private:
  std::u16string FDdeService;
  std::u16string FDdeTopic;
};

class TXc12OleItem {
public:
  const std::u16string& Name() const { return FName; }
  void SetName(std::u16string AValue) { FName = std::move(AValue); }
  bool Icon() const { return FIcon; }
  void SetIcon(bool AValue) { FIcon = AValue; }
  bool Advice() const { return FAdvice; }
  void SetAdvice(bool AValue) { FAdvice = AValue; }
  bool PreferPic() const { return FPreferPic; }
  void SetPreferPic(bool AValue) { FPreferPic = AValue; }

private:
  std::u16string FName;
  bool FIcon = false;
  bool FAdvice = false;
  bool FPreferPic = false;
};

class TXc12OleLink : public TXc12ObjectList<TXc12OleItem> {
public:
  const std::u16string& Filename() const { return FFilename; }
  void SetFilename(std::u16string AValue) { FFilename = std::move(AValue); }
  const std::u16string& ProgId() const { return FProgId; }
  void SetProgId(std::u16string AValue) { FProgId = std::move(AValue); }

private:
  std::u16string FFilename;
  std::u16string FProgId;
};

// One link; its book, DDE link and OLE link always exist (empty when unused).
class TXc12ExternalLink {
public:
  TXc12XExternalBook& ExternalBook() { return FExternalBook; }
  const TXc12XExternalBook& ExternalBook() const { return FExternalBook; }
  TXc12DdeLink& DdeLink() { return FDdeLink; }
  const TXc12DdeLink& DdeLink() const { return FDdeLink; }
  TXc12OleLink& OleLink() { return FOleLink; }
  const TXc12OleLink& OleLink() const { return FOleLink; }

private:
  TXc12XExternalBook FExternalBook;
  TXc12DdeLink FDdeLink;
  TXc12OleLink FOleLink;
};

class TXc12DataXLinks : public TXc12ObjectList<TXc12ExternalLink> {
public:
  // A new link whose book has this file name and these sheet names in order.
  TXc12ExternalLink* AddXBook(std::u16string_view AFilename, const std::vector<std::u16string>& ASheets);

  // The position of a book. A text that is an integer n names book n as
  // formula text numbers them ("[1]" is the first): n - 1 when 1 <= n <=
  // Count, else -1. Any other text is compared, ignoring ASCII case, with
  // the bare file name (no directory) of each book's file name; the first
  // match, or -1.
  int32_t FindBook(std::u16string_view AName) const;

  // The cached value of a cell of book AXBook, in the sheet data at
  // position AXSheetIndex of its sheet-data set. False when the book or the
  // sheet-data position does not exist or the cell is not cached.
  bool GetValue(int32_t AXBook, int32_t AXSheetIndex, int32_t ACol, int32_t ARow, TXc12XCellData& AValue) const;
};

}  // namespace xls
