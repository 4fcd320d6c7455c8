#pragma once
// Helpers of the BIFF reader's tests: a workbook (error manager, class
// factory, manager, BIFF object), record and stream builders, and dumpers
// that print what the model holds in the canonical form of the oracle
// scripts (../shared/tools/cellsdump for values, the script below for
// formats, merged cells, rows, columns, hyperlinks and sheets), so that the
// two views can be compared line by line.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/OracleText.h"
#include "support/PlainClassFactory.h"
#include "support/TestSupport.h"
#include "platform/CompoundFile.h"
#include "platform/FileUtils.h"
#include "platform/Stream.h"
#include "platform/Unicode.h"
#include "workbook/biff/BIFF5.h"
#include "workbook/biff/XLSReadII.h"
#include "workbook/model/XLSErrorManager.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls::test {

// ---- A workbook to read into -------------------------------------------------------------------

struct TReadWorkbook {
  TXLSErrorManager Errors;
  TPlainClassFactory Factory;
  TXc12Manager Manager{&Factory, &Errors};
  std::unique_ptr<TBIFF5> XLS;

  TReadWorkbook() {
    Manager.CreateMembers();
    XLS = std::make_unique<TBIFF5>(&Manager);
  }
  void ReadFile(const std::filesystem::path& APath) {
    XLS->SetFilename(PathToText(APath));
    XLS->Read();
  }
  void ReadBytes(const std::string& ABytes) {
    TMemoryStream stream(ABytes);
    XLS->LoadFromStream(stream);
  }
  TXc12DataWorksheet& Sheet(int32_t AIndex) { return *Manager.Worksheets().Items(AIndex); }
  TXLSCellMMU& Cells(int32_t AIndex = 0) { return Sheet(AIndex).Cells(); }
};

// ---- Building records and streams --------------------------------------------------------------

struct TRecordBytes {
  std::string Bytes;
  TRecordBytes& W8(uint32_t AValue) {
    Bytes.push_back(static_cast<char>(AValue & 0xFF));
    return *this;
  }
  TRecordBytes& W16(uint32_t AValue) { return W8(AValue).W8(AValue >> 8); }
  TRecordBytes& W32(uint32_t AValue) { return W16(AValue).W16(AValue >> 16); }
  TRecordBytes& Double(double AValue) {
    uint64_t bits;
    std::memcpy(&bits, &AValue, 8);
    return W32(static_cast<uint32_t>(bits)).W32(static_cast<uint32_t>(bits >> 32));
  }
  TRecordBytes& Raw(std::string_view AText) {
    Bytes += AText;
    return *this;
  }
  // A BIFF8 string: 16-bit count, option byte 0, Latin-1 characters.
  TRecordBytes& Str16(std::string_view AText) { return W16(static_cast<uint32_t>(AText.size())).W8(0).Raw(AText); }
  // A BIFF8 string with an 8-bit count.
  TRecordBytes& Str8(std::string_view AText) { return W8(static_cast<uint32_t>(AText.size())).W8(0).Raw(AText); }
  // UTF-16 characters.
  TRecordBytes& Wide(std::u16string_view AText) {
    for (char16_t c : AText) W16(c);
    return *this;
  }
};

// A record stream built record by record.
struct TStreamBuilder {
  std::string Bytes;
  TStreamBuilder& Rec(uint16_t AId, const std::string& ABody) {
    TRecordBytes h;
    h.W16(AId).W16(static_cast<uint32_t>(ABody.size()));
    Bytes += h.Bytes + ABody;
    return *this;
  }
  TStreamBuilder& Rec(uint16_t AId, const TRecordBytes& ABody) { return Rec(AId, ABody.Bytes); }
  TStreamBuilder& Rec(uint16_t AId) { return Rec(AId, std::string()); }
  // BOF of BIFF8 (version 0x0600) or BIFF5 (0x0500) of a substream type.
  TStreamBuilder& BOF(uint16_t AType, bool ABIFF8 = true) {
    TRecordBytes b;
    b.W16(ABIFF8 ? 0x0600 : 0x0500).W16(AType).W16(0x0DBB).W16(0x07CC);
    if (ABIFF8) b.W32(0).W32(0x0006);
    return Rec(0x0809, b);
  }
  TStreamBuilder& EOF_() { return Rec(0x000A); }
  // A BOUNDSHEET of a worksheet (BIFF8 name).
  TStreamBuilder& BoundSheet(std::string_view AName, uint8_t AHidden = 0, uint8_t AType = 0) {
    TRecordBytes b;
    b.W32(0).W8(AHidden).W8(AType).Str8(AName);
    return Rec(0x0085, b);
  }
};

// A compound file holding a "Workbook" stream with these bytes.
std::string CompoundOf(const std::string& AStream, const char16_t* AName = u"Workbook");

// ---- Canonical text ------------------------------------------------------------------------------

// The sheets that xlrd lists: worksheets, not macro sheets.
std::vector<int32_t> OracleSheets(TReadWorkbook& AWb);

// The colour as the oracle prints it: "#RRGGBB" for a palette index below
// 64, "auto" otherwise.
std::string ColorText(TReadWorkbook& AWb, const TXc12Color& AColor);

struct TDumpCell {
  int32_t Row, Col;
  std::string Kind, Value;
  int32_t XF;
};

// The cells of a sheet in row-major order; blanks only with AWithBlanks.
std::vector<TDumpCell> SheetCells(TXLSCellMMU& ACells, bool AWithBlanks);

// Our model in cellsdump's form (without --formats).
std::vector<std::string> DumpValues(TReadWorkbook& AWb);

}  // namespace xls::test

namespace xls::test {

// The number format as the oracle script prints it: the code of a format
// the file defined, "builtinN" for a built-in one the file left alone.
std::string NumFmtText(const TXc12NumberFormat* AFormat);

std::string FontText(TReadWorkbook& AWb, const TXc12Font& AFont);

std::string LineText(TReadWorkbook& AWb, const TXc12BorderPr& ALine);

// One line per cell, blanks included, in the oracle script's form.
std::vector<std::string> DumpFormats(TReadWorkbook& AWb);

std::string HyperlinkKind(const TXc12Hyperlink& ALink);

// The sheets, merged cells and hyperlinks in the oracle script's form.
std::vector<std::string> DumpSheetLines(TReadWorkbook& AWb);

}  // namespace xls::test

namespace xls::test {

// xlrd leaves the up-level count of a file link out of a UTF-16 path (and
// keeps it for an 8-bit one), so the "..\\" at the front of a file link's
// address is not compared.
std::string UpLevelsLeftOut(std::string ALine);

std::string Joined(const std::vector<std::string>& AFields);

// Lines of A missing from B, at most AMax of them, for a failure message.
std::string Missing(const std::vector<std::string>& A, const std::vector<std::string>& B, size_t AMax = 8);

void ExpectSameLines(std::vector<std::string> AOracle, std::vector<std::string> AOurs, const std::string& AWhat);

// Everything the two oracles say about a file read into AWb: the values
// (cellsdump), and with the formatting script the sheets, date mode, code
// page, merged cells, row heights, column widths, hyperlinks and every
// cell's font, number format, alignment, border and fill.
void CompareWithOracles(const std::filesystem::path& AFile, TReadWorkbook& AWb);

}  // namespace xls::test
