#pragma once
// Pasting what another program put on the clipboard into a sheet: plain
// text (values inferred from the text under the workbook's format
// settings), a BIFF8 workbook stream in a compound file, and a BIFF12
// package's binary sheet. Every reader first reads and checks the whole
// block and only then writes: a block that fails to read changes no cell.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clipboard.h"
#include "platform/FormatSettings.h"
#include "workbook/model/XLSCellRef.h"

namespace xls {

class TStream;
class TXc12Manager;
class TXc12DataWorksheet;
class TXLSFormulaHandler;

// The most cells one paste writes: they are all held before the first is
// written, so their number is bounded like the clipboard's bytes.
inline constexpr int64_t kClipboardMaxCells = int64_t{1} << 24;

// The cells of one paste, collected before anything is written.
class TXLSClipboardCells {
public:
  enum TKind : uint8_t { ckBoolean, ckError, ckFloat, ckDate, ckString, ckFormula };

  explicit TXLSClipboardCells(TXc12Manager* AManager, int32_t ASheet);
  // AXF: the target workbook's cell format the cell takes, -1 for none (the
  // cell keeps its own).
  void AddBoolean(int64_t ACol, int64_t ARow, bool AValue, int32_t AXF = -1);
  void AddError(int64_t ACol, int64_t ARow, TXc12CellError AValue, int32_t AXF = -1);
  void AddFloat(int64_t ACol, int64_t ARow, double AValue, int32_t AXF = -1);
  // A number shown as a date: built-in format ANumFmt given to the cell's
  // current format.
  void AddDate(int64_t ACol, int64_t ARow, double AValue, int32_t ANumFmt);
  void AddString(int64_t ACol, int64_t ARow, std::u16string_view AValue, int32_t AXF = -1);
  void AddFormula(int64_t ACol, int64_t ARow, std::vector<uint8_t> APtgs);
  int64_t Count() const { return static_cast<int64_t>(FCells.size()); }
  // Replaces every given format by AMap's answer for it (formats of
  // another workbook turned into this one's).
  void MapFormats(const std::function<int32_t(int32_t)>& AMap);
  // Writes every collected cell into the sheet's cell store. A cell that
  // holds a formula keeps it and takes a value as its cached result.
  void Commit();

private:
  struct TCell {
    int32_t Col;
    int32_t Row;
    TKind Kind;
    uint8_t Small;  // Boolean or error
    int32_t XF;     // format (-1 none); the built-in number format of a date
    double Number;
    uint32_t TextStart;  // in FText, or the index of the byte code
    uint32_t TextLength;
  };
  TCell& Add(int64_t ACol, int64_t ARow, TKind AKind, int32_t AXF);

  TXc12Manager* FManager;
  TXc12DataWorksheet* FSheet;
  std::vector<TCell> FCells;
  std::u16string FText;
  std::vector<std::vector<uint8_t>> FFormulas;
};

// Text: tab-separated fields, one line per row. A field in double quotes
// (as spreadsheet programs copy a cell whose text holds line breaks, tabs
// or quotes) is one cell: its line breaks and tabs are its text, its quotes
// go and a doubled quote inside stands for one. A quote that is never
// closed is an ordinary character, as LibreOffice takes it.
class TXLSTextClipboard {
public:
  TXLSTextClipboard(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow);
  ~TXLSTextClipboard();
  // Splits at CR LF, LF and CR outside quoted fields; a final line break
  // makes no empty line.
  static std::vector<std::u16string> SplitLines(std::u16string_view AText);
  // Line r, field k goes to (ACol + k, ARow + r); a field is trimmed of
  // blanks, a quoted one only outside its quotes, and its line breaks
  // become line feeds. A line with more fields than a sheet has columns,
  // or a value beyond the sheet, raises EXLSException and writes nothing.
  void Read(const std::vector<std::u16string>& AList);

private:
  void ReadField(std::u16string_view AField, int64_t ACol, int64_t ARow, TXLSClipboardCells& ACells);

  TXc12Manager* FManager;
  int32_t FSheet;
  int32_t FCol;
  int32_t FRow;
  std::unique_ptr<TXLSFormulaHandler> FFormulas;
  // A copy of the workbook's settings whose decimal separator may switch
  // between "." and "," while a paste runs; the workbook's stay as they are.
  TFormatSettings FSettings;
};

// A BIFF8 workbook in a compound file. Its first sheet's cells are pasted
// relative to the sheet's first used cell, formulas as their cached values,
// each with its cell format carried into this workbook's style sheet.
class TXLSBIFF8Clipboard {
public:
  TXLSBIFF8Clipboard(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow);
  // Data that is no compound file, or a workbook stream the reader refuses,
  // raises EXLSException and writes nothing.
  void Read(TStream& AStream);

private:
  TXc12Manager* FManager;
  int32_t FSheet;
  int32_t FCol;
  int32_t FRow;
};

// The cells of a BIFF12 binary sheet part, read through TBIFF12RecordReader.
class TXLSBIFF12Clipboard {
public:
  TXLSBIFF12Clipboard(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow);
  // Reads the part from the stream's position to its end. A part that does
  // not start with the sheet's begin record or lacks the begin of the
  // sheet data, a record running past the end or a cell record too short
  // for its value raises EXLSException and writes nothing.
  void Read(TStream& AStream);
  // The first binary sheet part of a BIFF12 package.
  static void ReadPackage(TXc12Manager* AManager, int32_t ASheet, int32_t ACol, int32_t ARow, TStream& APackage);

private:
  TXc12Manager* FManager;
  int32_t FSheet;
  int32_t FCol;
  int32_t FRow;
};

// The workbook's paste operation over a clipboard source.
class TXLSClipboard {
public:
  explicit TXLSClipboard(TXc12Manager* AManager) : FManager(AManager) {}
  // The clipboard read from (not owned; nullptr: nothing to paste).
  TClipboardSource* Source() const { return FSource; }
  void SetSource(TClipboardSource* AValue) { FSource = AValue; }
  // Pastes the first format of the source that is text, BIFF8 or BIFF12
  // into sheet ASheet with its first cell at (ACol, ARow); nothing when
  // there is none. Answers the kind pasted (Other for nothing).
  TClipboardKind PasteFromClipboard(int32_t ASheet, int32_t ACol, int32_t ARow);
  // The format looked at last (-1 before any).
  int32_t WinCF() const { return FWinCF; }

private:
  TXc12Manager* FManager;
  TClipboardSource* FSource = nullptr;
  int32_t FWinCF = -1;
};

}  // namespace xls
