#pragma once
// The record reader of .xls workbooks, BIFF2 to BIFF8. It reads the
// workbook stream record by record and puts what it understands into the
// data model of the workbook manager (cells, shared strings, fonts, number
// formats, cell formats, sheets, names, views, page setup, ...) and into the
// BIFF-only state of its TBIFF5 (record storages, sheets, external
// references, styles). What it does with each record id is decided by the
// table of BIFFReadRules.h; every record that no rule consumes is kept raw,
// in file order, in the storage of the globals or of the current sheet, so
// that the writer can replay it.
//
// Files before BIFF8 are read with their own record layouts; their 8-bit
// text is decoded with the file's CODEPAGE (Windows-1252 without one), and
// their formulas are kept as the values they cached (their tokens are not
// those of BIFF8). A BIFF4 workbook (several sheets in one BIFF4 stream) is
// refused with "BIFF4 Workbook unhandled".
//
// Any error raised while a record is handled is raised again as
// EXLSReadError, whose text puts the record's number, id and stream offset
// in front of the first error's text. Not so in the record groups of a
// sheet that the model holds whole (a conditional format with its CF
// records, the validations with their DV records): a group that cannot be
// read is kept raw as the file has it, with a warning, and the sheet reads
// on.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/biff/BIFFReadRules.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/XLSFormulaHelper.h"

namespace xls {

class TBIFF5;
class TCompoundFile;
struct TBIFFRecordPieces;
class TBIFFByteReader;
class TBaseRecordStorage;
class TRecordStorage;
class TSheet;
class TXc12DataWorksheet;
class TXc12Manager;
class TXc12Font;
class TXLSEventCell;
class TXc12NumberFormat;
class TXc12XF;

// A read error wrapped with the record it happened in: "Error on reading
// record # N, IIII Offs: OOOOOOOO", ": " and the first error's text (the
// record number counts from 0, id and offset in hexadecimal). Reading sheet
// names only uses "Error on reading record: IIII Offs: OOOOOOOO" instead.
class EXLSReadError : public EXLSException {
public:
  EXLSReadError(std::u16string AMessage, int32_t ARecordIndex, uint16_t ARecId, int64_t AOffset)
      : EXLSException(std::move(AMessage)), FRecordIndex(ARecordIndex), FRecId(ARecId), FOffset(AOffset) {}
  int32_t RecordIndex() const noexcept { return FRecordIndex; }
  uint16_t RecId() const noexcept { return FRecId; }
  int64_t Offset() const noexcept { return FOffset; }

private:
  int32_t FRecordIndex;
  uint16_t FRecId;
  int64_t FOffset;
};

// One SHRFMLA record of the current sheet.
struct TSharedFormula {
  uint16_t Row1 = 0;
  uint16_t Row2 = 0;
  uint8_t Col1 = 0;
  uint8_t Col2 = 0;
  std::vector<uint8_t> Formula;    // the tokens
  std::vector<uint8_t> ExtraData;  // array constants after the tokens
};

class TXLSReadII {
public:
  // AXLS owns the data read (nullptr: only LoadSheetNamesFromStream may be used).
  explicit TXLSReadII(TBIFF5* AXLS);
  ~TXLSReadII();
  TXLSReadII(const TXLSReadII&) = delete;
  TXLSReadII& operator=(const TXLSReadII&) = delete;

  // Reads the workbook from the file, or from AStream (from its start; a
  // stream held in memory is read where it lies): a compound file when it
  // starts with the compound-file signature, else a plain BIFF record
  // stream. The file is opened once, and each is read whole once.
  void LoadFromFile(const std::filesystem::path& AFileName);
  void LoadFromStream(TStream& AStream);
  // The same from a compound file already read.
  void LoadFromStorage(std::unique_ptr<TCompoundFile> AStorage);
  // The sheet names, without reading the workbook.
  void LoadSheetNamesFromStream(TStream& AStream, std::vector<std::u16string>& AList);

  // The BIFF version read: 2, 3, 4, 5 or 8.
  int32_t BIFFVersion() const { return FBIFF; }

private:
  // ---- The loop ----------------------------------------------------------
  // Reads the workbook from the record stream AOpen opens.
  void Load(const std::function<TExcelVersion()>& AOpen);
  // The layouts of the version the opened file tells.
  void TakeFileVersion(TExcelVersion AVersion);
  // Closes the storage and frees the record buffer; runs on every way out
  // of a read.
  void CloseStream();
  // Sets the BIFF version from a BOF record.
  void TakeBOFVersion(uint16_t ARecId, std::span<const uint8_t> ABody);
  // Reads the current record's body: in place in the stream where it can
  // be, else (decrypted) into PBuf; FBody points at it.
  void ReadBody();
  // Reads a BOF body, never encrypted, into PBuf, where the reader
  // may patch it.
  void ReadBOFBody();
  // Notes the zero padding after the last EOF, for the writer.
  // Warns of a macro project the holder could not read.
  void ReportMacroProject();
  void NoteTrailingZeros();
  std::span<const uint8_t> Body() const { return {FBody, Header.Length}; }
  // Handles one record; false when reading ends after it.
  bool ReadRecord();
  // Handles the plain records that come next (see TRulePlan::Plain), as
  // long as they lie whole in place and no progress is due.
  void ReadPlainRecords();
  // Takes the record PeekRecord answered at AAt, as the current one.
  void TakeInPlace(const uint8_t* AAt, int64_t AOffset);
  void Dispatch(TBIFFReadAction AAction);
  void HandleRecord();
  void HandleSheetRecord();
  void KeepRaw();
  // Merges the current record into the default records of
  // CurrRecs; one whose length differs from the record already
  // there replaces it.
  void MergeDefault(uint16_t AId, std::span<const uint8_t> ABody);
  void Placeholder(uint16_t AId);
  [[noreturn]] void RaiseWrapped(const std::exception& AError, int64_t AOffset);
  // The id of the next record; 0 at the end of the stream.
  uint16_t NextRecId() { return FXLSStream->PeekHeader(); }
  // Reads the next record (header and body) into ABody; false at the end.
  bool ReadNextRecord(TBIFFHeader& AHeader, std::vector<uint8_t>& ABody);
  // Adds the rest of the current record's body (ALength bytes) to
  // APieces, in place where the stream allows it.
  void ReadPiece(int32_t ALength, TBIFFRecordPieces& APieces);
  // Adds the bodies of the CONTINUE records that follow the current record.
  void ReadContinues(TBIFFRecordPieces& APieces);

  // ---- Substreams --------------------------------------------------------
  // False when reading ends after it.
  bool DoBOF();
  // The rest of a substream (up to its EOF) kept raw in AStorage, with the
  // current record (its BOF) first when AWithCurrent.
  void KeepSubstreamRaw(TBaseRecordStorage& AStorage, bool AWithCurrent);
  void NextSheet(uint16_t ASubstreamType);
  bool DoEOF();
  TSheet* CurrSheet() const;

  // ---- Workbook globals --------------------------------------------------
  void DoFILEPASS();
  void DoFONT();
  void DoEFONT();
  void AddFontPlaceholder();
  void DoFORMAT();
  void DoXF();
  void DoXF8(TBIFFByteReader& R);
  void DoXF5(TBIFFByteReader& R);
  void DoXF34(TBIFFByteReader& R);
  void DoXF2(TBIFFByteReader& R);
  void FillBIFF2XF(TXc12XF& AXF, uint32_t AFont, uint32_t AFormat, uint32_t AProtect, uint8_t AAttr);
  int32_t BIFF2AttrXF(std::span<const uint8_t> AAttr);
  TXc12Font* FileFont(uint32_t AIndex) const;
  TXc12NumberFormat* FileNumFmt(uint32_t AIndex);
  void SaveEx40NumFmts();
  void DoSTYLE();
  void DoPALETTE();
  void DoBOUNDSHEET();
  void DoNAME();
  void DoSST();
  void DoXCT();
  void DoWRITEACCESS();
  void DoWINDOW1();
  void DoGlobalsValue(uint16_t AId);

  // ---- Sheets and cells --------------------------------------------------
  bool RequireSheet();
  int32_t CellXF(uint32_t AXF) const;
  int32_t BIFF2XF(std::span<const uint8_t> AAttr);
  void CellBlank(int32_t ACol, int32_t ARow, int32_t AXF);
  void CellFloat(int32_t ACol, int32_t ARow, int32_t AXF, double AValue);
  void CellRK(int32_t ACol, int32_t ARow, int32_t AXF, uint32_t ARK);
  void CellString(int32_t ACol, int32_t ARow, int32_t AXF, const std::u16string& AValue);
  void CellBoolErr(int32_t ACol, int32_t ARow, int32_t AXF, uint8_t AValue, bool AIsError);
  // The manager's event cell, cleared and placed at the cell (direct reading).
  TXLSEventCell& EventCell(int32_t ACol, int32_t ARow);
  void DoBIFF2Cell();
  void DoCell();
  void DoLABELSST();
  void DoRSTRING();
  void DoMULRK();
  void DoMULBLANK();
  // ---- Formulas (XLSReadIISheet.cpp) -------------------------------------
  struct TFormulaCell;
  struct TFormulaResult;
  void DoFORMULA();
  void DoFORMULAValue();
  // Reads the STRING record that follows a string formula; false when there is none.
  bool ReadStringResult(std::u16string& AText);
  // The cached result of a formula record (8 bytes), with its STRING record.
  TFormulaResult ReadFormulaResult(std::span<const uint8_t> AResult);
  // Reads the SHRFMLA and ARRAY records after a formula into the sheet's
  // lists, and the TABLE record into ATable.
  void TakeFormulaFollowers(std::vector<uint8_t>& ATable);
  // A cell whose ptgExp names the base cell: a cell of an array formula
  // (false when no array of the sheet holds it), else of a shared formula.
  bool ResolveArrayCell(TFormulaCell& ACell, int32_t ABaseRow, int32_t ABaseCol);
  void ResolveSharedCell(TFormulaCell& ACell, int32_t ABaseRow, int32_t ABaseCol);
  // A cell whose ptgTbl names the first cell of a data table.
  void ResolveTableCell(TFormulaCell& ACell, int32_t ABaseRow, int32_t ABaseCol);
  void SetFormulaTokens(TXLSFormulaHelper& AHelper, std::span<const uint8_t> ATokens, std::span<const uint8_t> AExtra);
  void SetFormulaTable(TXLSFormulaHelper& AHelper, const TFormulaCell& ACell);
  // Puts the formula (or a formula without tokens as its value) into the sheet.
  void StoreFormulaCell(const TFormulaCell& ACell, const TFormulaResult& AResult);
  void DoTABLE();
  void DoROW();
  void AddColumns(int32_t ACol1, int32_t ACol2, int32_t AXF, double AWidth, uint16_t AOptions);
  void DoCOLINFO();
  void DoCOLWIDTH();
  void DoDIMENSIONS();
  void DoSheetValue(uint16_t AId);
  void DoSETUP();
  void DoMargin();
  void DoHEADERFOOTER();
  void DoPageBreaks();
  void DoWINDOW2();
  void DoPANE();
  void DoSELECTION();
  void DoSHEETEXT();
  void DoFEATHEADR();
  void DoMERGEDCELLS();
  void DoHLINK();
  // Reads the group the current record opens with ARead; a group ARead
  // cannot read is kept raw (see the top of this file). AWhat names the
  // group in the warning.
  void ReadGroupOrKeepRaw(std::u16string_view AWhat, const std::function<void()>& ARead);
  void DoCONDFMT();
  void DoDVAL();
  void DoAutofilter();
  void DoOBJ();

  // ---- Text --------------------------------------------------------------
  // 8-bit text of files before BIFF8, in the file's code page.
  std::u16string Text8(std::span<const uint8_t> ABytes) const;
  // A BIFF8 string or, before BIFF8, an 8-bit string; the length in
  // ALenBytes bytes (1 or 2) comes first.
  std::u16string ReadString(TBIFFByteReader& R, int32_t ALenBytes) const;

  TBIFF5* FXLS;
  TXc12Manager* FManager = nullptr;
  std::unique_ptr<TXLSStream> FXLSStream;
  // The buffer of bodies that are not read in place, at least as long as
  // the largest record of the version.
  std::vector<uint8_t> PBuf;
  // The current record's body: in the stream, or in PBuf. As many
  // bytes as PBuf holds are readable from it, whichever it is.
  const uint8_t* FBody = nullptr;
  TBIFFHeader Header;  // the current record's id and body length
  int64_t FRecOffset = 0;  // stream offset of the current record's header
  int32_t FCurrSheet = -1;
  struct TBoundsheet {
    std::u16string Name;
    uint8_t Hidden = 0;
    uint8_t Type = 0;
  };
  std::vector<TBoundsheet> FBoundsheets;
  int32_t FBoundsheetIndex = -1;
  std::vector<TSharedFormula> FSharedFormulas;
  // The ARRAY records of the sheet by their first cell (row, column).
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> FArrays;
  // The data tables of the sheet: first cell (row, column) -> the body.
  std::map<std::pair<int32_t, int32_t>, TXLSFormulaArea> FDataTables;
  int32_t FMaxFormat = 0;
  int32_t FFormatCnt = 0;
  std::vector<std::u16string> FEx40NumFmts;
  bool FEx40NumFmtsSaved = false;
  // The storage of the substream being read (the globals' or the current
  // sheet's), where the records kept raw go.
  TRecordStorage* CurrRecs = nullptr;
  // The current record goes into CurrRecs once it is handled.
  bool InsertRecord = false;
  const TBIFFReadRule* FCurrRule = nullptr;   // the rule of the current record
  TBIFFReadAction FCurrAction = braRaw;       // what the rule says for this file and substream
  // What is done with a record of a rule in the current version and
  // substream, resolved once for all its records.
  enum TNoteKind : uint8_t { nkNone, nkRead, nkCells };
  struct TRulePlan {
    const TBIFFReadRule* Rule = nullptr;
    TBIFFReadAction Action = braRaw;
    TNoteKind Note = nkNone;   // how its place among the storage's records is noted
    bool Capture = false;      // its bytes are kept when it goes into the model
    // It needs nothing but its dispatch and, for a cell, the note of the
    // cells' place (cells, rows, the index records, records kept raw):
    // ReadPlainRecords reads such records one after the other.
    bool Plain = false;
  };
  // The plan of the record id, the plans made again when the version or
  // the substream changed since they were made.
  const TRulePlan& PlanOf(uint16_t AId);
  void MakePlans();
  std::array<TRulePlan, 256> FPlans;
  int32_t FPlansBIFF = -1;       // the version and substream they are made for
  bool FPlansInSheet = false;
  // Below this offset no higher percent of progress can be due.
  int64_t FProgressAt = 0;
  int32_t FCnt = 0;
  TXc12DataWorksheet* FCurrXc12Sheet = nullptr;

  int32_t FBIFF = 8;             // the version whose layouts are read
  bool FInSheet = false;         // between a sheet's BOF and its EOF
  bool FInGlobals = false;       // between the globals' BOF and their EOF
  bool FStreamEnded = false;     // reading stopped at the end of the stream
  uint16_t FCodePage = 1252;     // of 8-bit text before BIFF8
  int32_t FFileXFCount = 0;      // XF records read
  TXc12XF* FCurrXF = nullptr;    // the XF being read
  int32_t FIXFE = 0;             // BIFF2: the XF of cells whose attribute says 63
  uint16_t FPrevRecId = 0;       // the record before the current one
  bool FInCustomView = false;    // between USERSVIEWBEGIN and USERSVIEWEND
  // A workbook saved with several windows has a WINDOW1 for each, and in
  // every sheet a WINDOW2 with its PANE and SELECTION records for each. The
  // model holds the first window; the others' records are kept raw.
  bool FWindow1Read = false;     // the globals' first WINDOW1 is read
  bool FWindow2Read = false;     // the sheet's first WINDOW2 is read
  bool FLaterWindow = false;     // a later WINDOW2 of the sheet has come
  int32_t FLastProgress = -1;
  struct TCellPos {
    int32_t Col;
    int32_t Row;
  };
  // BIFF2 without XF records: the XF made for each set of cell attributes.
  std::unordered_map<uint32_t, int32_t> FBIFF2AttrXFs;
  // Merged areas of the current sheet already in the model.
  std::unordered_set<uint64_t> FMergedSeen;
};

}  // namespace xls
