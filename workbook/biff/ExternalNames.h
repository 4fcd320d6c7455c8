#pragma once
// The external references of a BIFF8 workbook. Formulas never name a sheet
// directly: a 3-D reference or an external name carries an index into the
// EXTERNSHEET table, whose entries point at SUPBOOK records (the workbook
// itself, add-in functions, or another workbook with its sheet names,
// external names and cached cell values).
//
// TExternalNames holds that structure: the reader fills it from SUPBOOK,
// EXTERNSHEET, EXTERNNAME, XCT and CRN records in file order, the formula
// handler adds entries on demand, and the writer writes it back in the same
// order. Everything read is written back: the parts of EXTERNNAME records
// that are not modelled are kept as bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordIds.h"
#include "workbook/biff/BIFFValues.h"

namespace xls {

class TXLSStream;

// Codes of the SUPBOOK records that name no file.
constexpr uint16_t kSupBookSelf = 0x0401;
constexpr uint16_t kSupBookAddIn = 0x3A01;
// Sheet numbers of EXTERNSHEET entries that are no sheet.
constexpr uint16_t kExtSheetDeleted = 0xFFFF;
constexpr uint16_t kExtSheetWorkbook = 0xFFFE;

// One EXTERNSHEET entry.
struct TExtSheet {
  int32_t SupBook = 0;
  uint16_t FirstSheet = 0;
  uint16_t LastSheet = 0;
};

// Cached values of one row range of an external sheet (a CRN record).
struct TCRN {
  uint8_t FirstCol = 0;
  uint8_t LastCol = 0;
  uint16_t Row = 0;
  std::vector<uint8_t> Values;  // the record's value data after its 4-byte head
};

class TCRNList {
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const TCRN& operator[](int32_t AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
  void Add(std::unique_ptr<TCRN> AItem) { FItems.push_back(std::move(AItem)); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TCRN>> FItems;
};

class TSupBookSheet {
public:
  // The raw name: option byte (1 = UTF-16) and characters.
  const std::string& RawName() const { return FName; }
  void SetRawName(std::string AValue) { FName = std::move(AValue); }
  std::u16string Name() const;
  TCRNList& CRN() { return FCRN; }
  const TCRNList& CRN() const { return FCRN; }
  bool NegXCT() const { return FNegXCT; }
  void SetNegXCT(bool AValue) { FNegXCT = AValue; }

  // The cached value of the cell: the value at column ACol of the first CRN
  // of row ARow whose columns hold ACol; #VALUE! when there is none.
  void GetCachedValue(int32_t ACol, int32_t ARow, TFormulaValue& AResult) const;

private:
  std::string FName;
  TCRNList FCRN;
  bool FNegXCT = false;
};

// One EXTERNNAME record.
class TExtName {
public:
  virtual ~TExtName() = default;
  virtual void WriteRecords(TXLSStream& AStream) const = 0;
  // 0 name, 1 DDE link, 2 OLE link.
  virtual int32_t NameType() const = 0;

  uint16_t Options() const { return FOptions; }
  // The raw name: option byte and characters (its count is a byte).
  const std::string& RawName() const { return FName; }
  std::u16string Name() const;

protected:
  friend class TExternalNames;
  // The EXTERNNAME body that every kind starts with: options, the reserved
  // 4 bytes, and the name with its count byte.
  std::vector<uint8_t> RecordHead() const;

  uint16_t FOptions = 0;
  uint32_t FReserved = 0;  // the 4 bytes after the options (OLE: the storage id)
  std::string FName;
};

class TExtNameName : public TExtName {
public:
  void WriteRecords(TXLSStream& AStream) const override;
  int32_t NameType() const override { return 0; }
  // The name's formula tokens.
  const std::vector<uint8_t>& NameDef() const { return FNameDef; }

private:
  friend class TExternalNames;
  std::vector<uint8_t> FNameDef;
  std::vector<uint8_t> FTail;  // whatever follows the tokens
  bool FHasDef = false;        // the record held a formula size
};

class TExtNameDDE : public TExtName {
public:
  void WriteRecords(TXLSStream& AStream) const override;
  int32_t NameType() const override { return 1; }
  // The cached values that follow the name.
  const std::vector<uint8_t>& OPER() const { return FOPER; }

private:
  friend class TExternalNames;
  std::vector<uint8_t> FOPER;
};

class TExtNameOLE : public TExtName {
public:
  void WriteRecords(TXLSStream& AStream) const override;
  int32_t NameType() const override { return 2; }
  uint32_t OLE2Id() const { return FReserved; }

private:
  friend class TExternalNames;
  std::vector<uint8_t> FTail;
};

class TSupBook {
public:
  int32_t TabCount() const { return FTabCount; }
  void SetTabCount(int32_t AValue) { FTabCount = AValue; }
  // kSupBookSelf, kSupBookAddIn, or 0 for another workbook.
  uint16_t Encoded() const { return FEncoded; }
  const std::string& RawFilename() const { return FFilename; }
  // The file name of an external workbook as text: the encoded path with
  // its drive, folder and parent codes spelled out and the file name in
  // square brackets ("C:\dir\[book.xls]"); a DDE link (no sheets) as
  // "app|topic!".
  std::u16string Filename() const;
  // The same without brackets ("C:\dir\book.xls").
  std::u16string CleanFilename() const;
  int32_t Count() const { return static_cast<int32_t>(FSheets.size()); }
  TSupBookSheet& Sheets(int32_t AIndex) { return FSheets.at(static_cast<size_t>(AIndex)); }
  const TSupBookSheet& Sheets(int32_t AIndex) const { return FSheets.at(static_cast<size_t>(AIndex)); }
  int32_t ExtNameCount() const { return static_cast<int32_t>(FExtNames.size()); }
  const TExtName& ExtNames(int32_t AIndex) const { return *FExtNames.at(static_cast<size_t>(AIndex)); }

private:
  friend class TExternalNames;
  std::u16string PathText(bool ABrackets) const;

  int32_t FTabCount = 0;
  uint16_t FEncoded = 0;
  std::string FFilename;
  std::vector<TSupBookSheet> FSheets;
  std::vector<std::unique_ptr<TExtName>> FExtNames;
};

class TExternalNames {
public:
  // ---- Reading, in record order ---------------------------------------------
  // Each takes a record body; data shorter than it announces raises
  // EBIFFDataError and adds nothing.
  void SetSUPBOOK(std::span<const uint8_t> ARec);
  void SetEXTERNSHEET(std::span<const uint8_t> ARec);
  // Adds to the last SUPBOOK; "No SUPBOOK for EXTERNNAME" without one.
  void SetEXTERNNAME(std::span<const uint8_t> ARec);
  // Reads an XCT record: answers the sheet index that the CRN records after
  // it belong to, and notes a negative count (NegXCT) on that sheet.
  int32_t SetXCT(std::span<const uint8_t> ARec);
  // Adds a CRN to sheet ASheetIndex of the last SUPBOOK: "No SUPBOOK for
  // CRN", "Invalid SUPBOOK Sheet Index".
  void SetCRN(int32_t ASheetIndex, std::span<const uint8_t> ARec);

  // Every SUPBOOK with its EXTERNNAME records and, for each sheet with cached
  // values, an XCT and its CRN records; then one EXTERNSHEET record when
  // there are entries.
  void WriteRecords(TXLSStream& AStream) const;

  bool HasSUPBOOK() const { return !FSupBooks.empty(); }
  bool HasEXTERNSHEET() const { return !FExtSheets.empty(); }
  int32_t SupBookCount() const { return static_cast<int32_t>(FSupBooks.size()); }
  const TSupBook& SupBooks(int32_t AIndex) const { return *FSupBooks.at(static_cast<size_t>(AIndex)); }
  int32_t ExtSheetCount() const { return static_cast<int32_t>(FExtSheets.size()); }
  const TExtSheet& ExtSheets(int32_t AIndex) const { return FExtSheets.at(static_cast<size_t>(AIndex)); }

  // The EXTERNSHEET index for sheets AFirst..ALast of this workbook (one
  // sheet when they are equal; kExtSheetDeleted for a deleted sheet): the
  // first matching entry of an internal SUPBOOK, or a new entry pointing at
  // the last internal SUPBOOK, or at a new one with ATabCount sheets.
  int32_t AddSelf(int32_t ASheetIndex, int32_t ATabCount) { return AddSelfRange(ASheetIndex, ASheetIndex, ATabCount); }
  int32_t AddSelfRange(int32_t AFirst, int32_t ALast, int32_t ATabCount);
  // The first internal entry for exactly that sheet, -1 when none.
  int32_t FindIndex(int32_t ASheetIndex) const;
  // The first sheet of entry AIndex when it points at this workbook, -1
  // otherwise (or when there is no such entry).
  int32_t IsSelf(int32_t AIndex) const;
  // First and last sheet of entry AIndex; true when they are the same.
  // False with both -1 for an index outside the table.
  bool Get3dSheets(int32_t AIndex, int32_t& ASheet1, int32_t& ASheet2) const;

  // An entry for the external name AName of the workbook APath + AFilename
  // (compared ignoring case): AIndex the entry, ANameIndex the 0-based
  // position of the name in its SUPBOOK. With an empty file name, the names
  // of add-in SUPBOOKs are searched.
  bool NameIndexByName(std::u16string_view APath, std::u16string_view AFilename, int32_t& ANameIndex,
                       int32_t& AIndex, std::u16string_view AName) const;
  // An entry for exactly the sheet ASheetName of that workbook.
  bool RefIndexByName(std::u16string_view APath, std::u16string_view AFilename, int32_t& ANameIndex,
                      int32_t& AIndex, std::u16string_view ASheetName) const;
  // An entry for the sheet ASheetName of that workbook, adding what is
  // missing: the SUPBOOK (path, the character 3 and the file name, in
  // UTF-16), the sheet name in it, the entry. ANameIndex is the SUPBOOK's
  // index, AIndex the entry's.
  void AddRef(std::u16string_view APath, std::u16string_view AFilename, int32_t& ANameIndex, int32_t& AIndex,
              std::u16string_view ASheetName);

  // Text of an external reference. ANameIndex < 0: the sheet prefix
  // "'path\[file]sheet'!"; otherwise the external name ANameIndex - 1,
  // alone for add-in functions, else after "'path\[file]'!".
  void GetAsString(int32_t AIndex, int32_t ANameIndex, std::u16string& AResult) const;
  // The value of external name ANameIndex - 1 of entry AIndex.
  void GetNameValue(int32_t AIndex, int32_t ANameIndex, TFormulaValue& AResult) const;
  // The cached value of a cell of the external sheet of entry AIndex.
  void GetValue(int32_t AIndex, int32_t ACol, TFormulaValue& AResult, int32_t ARow) const;

  // Entries of this workbook follow a sheet inserted or deleted at ASheetIndex.
  void InsertSheet(int32_t ASheetIndex);
  void DeleteSheet(int32_t ASheetIndex);
  // The tab count of the internal SUPBOOKs (before every write).
  void UpdateIntSupbooks(int32_t ATabCount);
  void Clear();

  const std::u16string& FilePath() const { return FFilePath; }
  void SetFilePath(std::u16string AValue) { FFilePath = std::move(AValue); }

private:
  const TExtSheet& Entry(int32_t AIndex, const char* AMessage) const;
  bool FileMatches(const TSupBook& ASupBook, std::u16string_view APath, std::u16string_view AFilename) const;

  std::vector<TExtSheet> FExtSheets;
  std::vector<std::unique_ptr<TSupBook>> FSupBooks;
  std::u16string FFilePath;
};

}  // namespace xls
