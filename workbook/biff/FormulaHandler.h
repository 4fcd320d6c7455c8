#pragma once
// The formula service of one BIFF workbook: turns formula text into BIFF8
// tokens and back, owns the encoder, the defined names and the external
// references, resolves the sheets, names and external workbooks that
// formulas mention, and keeps the defined names in step when rows, columns
// or sheets are inserted or deleted.
//
// What it needs from the workbook it asks through two events: the index of
// a sheet by name (OnSheetName) and the name of a sheet by index
// (OnSheetData). Name lookups for the encoder go to the defined names of
// this handler unless the owner installs its own (_OnName).

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/FormatSettings.h"
#include "workbook/biff/EncodeFormula.h"
#include "workbook/biff/ExternalNames.h"
#include "workbook/biff/InternalNames.h"

namespace xls {

// (Name, SheetIndex, SheetCount): the index of the sheet of that name (-1
// when there is none) and the number of sheets.
using TSheetNameEvent = std::function<void(std::u16string_view AName, int32_t& ASheetIndex, int32_t& ASheetCount)>;
// (Kind, Index, Text, Row, Col): kind 0 asks for the name of sheet Index;
// kind 1 gives an empty text.
using TSheetDataEvent =
    std::function<void(int32_t AKind, int32_t AIndex, std::u16string& AText, int32_t ARow, int32_t ACol)>;

// (Index, Text): the text of defined name Index (0-based) as a formula
// writes it; false when there is no such name.
using TNameTextEvent = std::function<bool(int32_t AIndex, std::u16string& AText)>;

class TFormulaHandler {
public:
  explicit TFormulaHandler(void* AOwner = nullptr);
  ~TFormulaHandler();
  TFormulaHandler(const TFormulaHandler&) = delete;
  TFormulaHandler& operator=(const TFormulaHandler&) = delete;

  // Empties the external references, then the defined names.
  void Clear();

  // Compiles AFormula into at most ABufSz bytes of ABuf (tokens, then any
  // array constant data: Encoder().ArrayDataSize()); answers the token bytes.
  int32_t EncodeFormula(std::u16string_view AFormula, uint8_t AReturnClass, int32_t ABufSz, uint8_t* ABuf);
  // Decodes tokens (plain, or in the 0xFF / 0xFE forms) with no cell.
  void DecodeFormula(std::span<const uint8_t> ABuf, std::u16string& AResult);
  // The same for tokens relative to the cell (ARow, ACol) of sheet ASheetIndex.
  void DecodeFormulaRel(std::span<const uint8_t> ABuf, std::u16string& AResult, int32_t ARow, int32_t ACol,
                        int32_t ASheetIndex);

  // The name texts the decoder asks for (see TBIFFNameCallback).
  void GetName(int32_t ANameType, int32_t ASheetIndex, std::u16string& AResult, int32_t ARow, int32_t ACol,
               int32_t ANameIndex);
  // The cell or area a defined name stands for. Errors: "Can not find name
  // "N"", "Name "N" is an area" (areas not allowed), "Name "N" is not an
  // internal name", "Name "N" is not valid".
  void GetNameRef(std::u16string_view AName, int32_t& ASheetIndex, bool AAllowArea, int32_t& ACol1, int32_t& ARow1,
                  int32_t& ACol2, int32_t& ARow2);

  // Defined names that are one 3-D cell or area on sheet ASheetIndex
  // follow the edit (rows and columns 0-based, the deleted ones inclusive).
  void InsertRows(int32_t ASheetIndex, int32_t ARow, int32_t ACount);
  void InsertColumns(int32_t ASheetIndex, int32_t ACol, int32_t ACount);
  void DeleteRows(int32_t ASheetIndex, int32_t ARow1, int32_t ARow2);
  void DeleteColumns(int32_t ASheetIndex, int32_t ACol1, int32_t ACol2);
  // EXTERNSHEET entries of this workbook follow a sheet insertion or deletion.
  void InsertSheet(int32_t ASheetIndex);
  void DeleteSheet(int32_t ASheetIndex);

  TExternalNames& ExternalNames() { return FExternalNames; }
  TInternalNames& InternalNames() { return FInternalNames; }
  TEncodeFormula& Encoder() { return FFormulaEncoder; }
  void* Owner() const { return FOwner; }

  const TFormatSettings& FormatSettings() const { return FFormulaEncoder.FormatSettings(); }
  void SetFormatSettings(const TFormatSettings& AValue) { FFormulaEncoder.SetFormatSettings(AValue); }
  const TSheetNameEvent& OnSheetName() const { return FSheetNameEvent; }
  void SetOnSheetName(TSheetNameEvent AValue) { FSheetNameEvent = std::move(AValue); }
  const TSheetDataEvent& OnSheetData() const { return FSheetDataEvent; }
  void SetOnSheetData(TSheetDataEvent AValue) { FSheetDataEvent = std::move(AValue); }
  // The encoder's lookup of defined names; by default the names of this handler.
  const TUnknownNameEvent& _OnName() const { return FFormulaEncoder._OnUnknownName(); }
  void Set_OnName(TUnknownNameEvent AValue) { FFormulaEncoder.Set_OnUnknownName(std::move(AValue)); }
  // The texts of name tokens when decoding; by default the names of this
  // handler. A workbook whose names live elsewhere installs both this and
  // _OnName, so that decoding and encoding agree on the numbers.
  const TNameTextEvent& OnNameText() const { return FNameTextEvent; }
  void SetOnNameText(TNameTextEvent AValue) { FNameTextEvent = std::move(AValue); }

private:
  void ExternName(std::u16string_view AFilePath, std::u16string_view AFileName, int32_t& ANameIndex,
                  int32_t& AExtSheetIndex, bool AIsRef, std::u16string_view AName, std::u16string_view ASheetName);
  // The default name lookup: "Name" or "Sheet!Name" (a name of that sheet).
  void FindName(std::u16string_view AName, int32_t& AIndex);
  std::u16string SheetName(int32_t AIndex);
  int32_t SheetIndex(std::u16string_view AName, int32_t& ASheetCount);
  // The text of defined name AIndex (0-based) in a formula.
  std::u16string NameText(int32_t AIndex);
  // The 3-D names on sheet ASheetIndex, for the row and column edits.
  template <class TAdjust>
  void AdjustNames(int32_t ASheetIndex, bool ARows, TAdjust AAdjust);

  void* FOwner;
  TSheetNameEvent FSheetNameEvent;
  TSheetDataEvent FSheetDataEvent;
  TNameTextEvent FNameTextEvent;
  TEncodeFormula FFormulaEncoder;
  TExternalNames FExternalNames;
  TInternalNames FInternalNames;
};

}  // namespace xls
