#pragma once
// Record storage: the raw records of a workbook globals substream or of one
// worksheet substream, kept in file order so that the writer can replay
// every record the model does not take over.
//
// Two mechanisms ride on the lists:
// - default records: a fixed set of ids (BOF, WINDOW1, CODEPAGE, DIMENSIONS,
//   WINDOW2, EOF, ...) that a substream holds exactly once and in a fixed
//   order. Each storage owns a template list with one record of each such id
//   in that order. The reader merges such a record into the list against
//   the template (UpdateRec) instead of appending it, so that every default
//   record ends up once in the list, in template order, with the file's
//   bytes where the file had it and the template's where it did not;
// - placeholders 0x8001-0x8005 (globals) and 0x8101-0x8106 (worksheet):
//   zero-length template entries that mark where the writer puts the groups
//   of records it generates from the model. They enter the list like default
//   records.
//
// The typed pointers of the storages address the record of their id
// wherever it lives: the template entry first, the list entry once merged.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "workbook/biff/PageSetupRecords.h"
#include "workbook/biff/RowColumnRecords.h"
#include "workbook/biff/SheetViewRecords.h"
#include "workbook/biff/XLSStream.h"

namespace xls {

// One kept record: its id (or a placeholder id) and its body as in the file,
// after CONTINUE joining. Length always equals Data.size().
struct TRecordData {
  uint16_t RecId = 0;
  uint16_t Length = 0;
  std::vector<uint8_t> Data;
};
using PRecordData = TRecordData*;

// A failure of the template merge.
class ERecordStorageError : public EXLSException {
public:
  using EXLSException::EXLSException;
};

// An owning list of records. Entries of a template list may be nullptr; the
// main list of a storage never holds nullptr.
class TBaseRecordStorage {
public:
  TBaseRecordStorage() = default;
  virtual ~TBaseRecordStorage() = default;
  TBaseRecordStorage(const TBaseRecordStorage&) = delete;
  TBaseRecordStorage& operator=(const TBaseRecordStorage&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Appends a new record with AHeader's id and length and that many bytes of
  // AData (zeros when AData is nullptr).
  PRecordData AddRec(const TBIFFHeader& AHeader, const void* AData);
  virtual void Clear();
  // Index of the first record with that id; -1 when none.
  int32_t FindRecord(uint16_t ARecId) const;
  PRecordData Items(int32_t AIndex) const;
  PRecordData operator[](int32_t AIndex) const { return Items(AIndex); }
  // Puts ARecord at AIndex and hands back the record that was there.
  std::unique_ptr<TRecordData> SetItems(int32_t AIndex, std::unique_ptr<TRecordData> ARecord);
  // Header and body, without CONTINUE splitting.
  void WriteRec(int32_t AIndex, TXLSStream& AStream) const;
  virtual void WriteAllRecs(TXLSStream& AStream) const;
  // Sum of Length + 4 over all records.
  int64_t Size() const;
  // Gives the record at AIndex ALen bytes (0..65535) copied from AData.
  PRecordData UpdateRec(int32_t AIndex, int32_t ALen, const void* AData);
  // Appends a copy of each record, in order, to ARecords.
  void Assign(TBaseRecordStorage& ARecords) const;
  // Reads and appends records until a header cannot be read in full or an
  // EOF record has been appended. A body cut short raises EXLSRecordError.
  void ReadUntilEOF(TXLSStream& AStream);

protected:
  std::vector<std::unique_ptr<TRecordData>> FItems;
};

class TRecordStorage : public TBaseRecordStorage {
public:
  // Clears the storage and builds its template list.
  virtual void SetDefaultData() = 0;
  // Called on the globals storage after a file has been read.
  virtual void PostCheck() = 0;
  // Merges a default record read from a file (instead of appending it).
  virtual void UpdateDefault(const TBIFFHeader& AHeader, const void* AData) = 0;
  // Merges a placeholder when the reader meets the first record of a group
  // that the writer regenerates.
  virtual void UpdateInternal(uint16_t AId) = 0;
};

class TRecordStorageDefault : public TRecordStorage {
public:
  using TBaseRecordStorage::UpdateRec;

  void Clear() override;
  // The template merge of one record (id and length from AHeader, the body
  // from AData, nothing copied when AData is nullptr):
  // - already in the list: its body is overwritten when the lengths agree,
  //   else ERecordStorageError "Size missmatch on default record XXXX";
  // - else the first template entry of that id and every template entry
  //   before it move into the list in template order (the entry itself with
  //   the given header and body); no template entry: ERecordStorageError
  //   "Excpected default record XXXX not found.".
  // ARec, the typed pointer of the id, then addresses the merged record.
  void UpdateRec(PRecordData& ARec, const TBIFFHeader& AHeader, const void* AData);
  // For a storage that never received a file's records: the list becomes a
  // copy of the whole template, in template order. The template keeps its
  // records; the typed pointers address the copies in the list.
  void MoveAllDefault();
  // Sets the typed pointer of ARec's id to ANewRec; ids without a pointer
  // are ignored.
  virtual void MoveDefault(const TRecordData& ARec, PRecordData ANewRec) = 0;

  // The template list.
  const TBaseRecordStorage& Default() const { return FDefault; }

protected:
  // Template building: an entry of an id and length (zero body), and a
  // 2-byte entry holding one word.
  PRecordData AddDefault(uint16_t AId, uint16_t ALength);
  PRecordData AddDefaultWord(uint16_t AId, uint16_t AValue);
  // The typed pointer of an id; nullptr when the id has none.
  virtual PRecordData* PointerOf(uint16_t AId) = 0;

  TBaseRecordStorage FDefault;
};

// ---- Record layouts read through the typed pointers (BIFF8, little-endian) ----
// A record shorter than its layout reads as if padded with zeros.

struct TRecBOF8 {
  uint16_t VersionNumber = 0;
  uint16_t SubstreamType = 0;
  uint16_t BuildIdentifier = 0;
  uint16_t BuildYear = 0;
  int32_t FileHistoryFlags = 0;
  int32_t LowBIFF = 0;
};

struct TRecWINDOW1 {
  uint16_t Left = 0, Top = 0, Width = 0, Height = 0, Options = 0;
  uint16_t SelectedTabIndex = 0, FirstDispTabIndex = 0, SelectedTabs = 0, TabRatio = 0;
};

struct TRecCOUNTRY {
  uint16_t DefaultCountryIndex = 0;
  uint16_t WinIniCountry = 0;
};

struct TRecRECALCID {
  uint16_t RecordIdRepeated = 0;
  uint16_t Reserved = 0;
  uint32_t RecalcEngineId = 0;
};

struct TRecGUTS {
  uint16_t SizeRow = 0, SizeCol = 0, LevelRow = 0, LevelCol = 0;
};

// The storage of a workbook globals substream.
class TRecordStorageGlobals : public TRecordStorageDefault {
public:
  TRecordStorageGlobals() = default;

  // Also forgets the typed pointers.
  void Clear() override;
  void SetDefaultData() override;
  void PostCheck() override {}
  // Any id whose low byte is BOF's is merged as it is, so only a BIFF8 BOF
  // finds its template entry.
  void UpdateDefault(const TBIFFHeader& AHeader, const void* AData) override;
  void UpdateInternal(uint16_t AId) override;
  void MoveDefault(const TRecordData& ARec, PRecordData ANewRec) override;

  TRecBOF8 BOF() const;
  uint16_t CODEPAGE() const;
  void SetCODEPAGE(uint16_t AValue);
  // The user name: at most 54 characters are stored, as UTF-16 in a body of
  // 112 bytes filled with blanks. Reading takes the count word (at most 109),
  // 8-bit or UTF-16 characters by the flag byte, within the body, trimmed.
  std::u16string WRITEACCESS() const;
  void SetWRITEACCESS(std::u16string_view AValue);
  bool WINDOWPROTECT() const;
  void SetWINDOWPROTECT(bool AValue);
  bool BACKUP() const;
  void SetBACKUP(bool AValue);
  bool PRECISION() const;
  void SetPRECISION(bool AValue);
  bool REFRESHALL() const;
  void SetREFRESHALL(bool AValue);
  bool BOOKBOOL() const;
  void SetBOOKBOOL(bool AValue);
  uint16_t HIDEOBJ() const;
  void SetHIDEOBJ(uint16_t AValue);
  TRecWINDOW1 WINDOW1() const;
  TRecCOUNTRY COUNTRY() const;
  TRecRECALCID RECALCID() const;
  bool DATE1904() const;
  // The stored 16-bit password hash; 0 without a PASSWORD record.
  uint16_t PASSWORD() const;

  PRecordData P_INT_FORMATS = nullptr;
  PRecordData P_INT_BOUNDSHEETS = nullptr;
  PRecordData P_INT_NAMES = nullptr;
  PRecordData P_INT_MSODRWGRP = nullptr;
  PRecordData P_INT_SST = nullptr;
  PRecordData PBOF = nullptr;
  PRecordData PWRITEACCESS = nullptr;
  PRecordData PCODEPAGE = nullptr;
  PRecordData PDSF = nullptr;
  PRecordData PTABID = nullptr;
  PRecordData PFNGROUPCOUNT = nullptr;
  PRecordData PWINDOWPROTECT = nullptr;
  PRecordData PPROTECT = nullptr;
  PRecordData PPASSWORD = nullptr;
  PRecordData PPROT4REV = nullptr;
  PRecordData PWINDOW1 = nullptr;
  PRecordData PBACKUP = nullptr;
  PRecordData PHIDEOBJ = nullptr;
  PRecordData P1904 = nullptr;
  PRecordData PPRECISION = nullptr;
  PRecordData PREFRESHALL = nullptr;
  PRecordData PBOOKBOOL = nullptr;
  PRecordData PCOUNTRY = nullptr;
  PRecordData PRECALCID = nullptr;
  PRecordData PEOF = nullptr;

protected:
  PRecordData* PointerOf(uint16_t AId) override;
};

// The storage of one worksheet substream.
class TRecordStorageSheet : public TRecordStorageDefault {
public:
  TRecordStorageSheet() = default;

  // Also forgets the typed pointers.
  void Clear() override;
  void SetDefaultData() override;
  void PostCheck() override {}
  // Any id whose low byte is BOF's is merged as a BIFF8 BOF of its own length.
  void UpdateDefault(const TBIFFHeader& AHeader, const void* AData) override;
  void UpdateInternal(uint16_t AId) override;
  void MoveDefault(const TRecordData& ARec, PRecordData ANewRec) override;

  TRecBOF8 BOF() const;
  uint16_t CALCMODE() const;
  void SetCALCMODE(uint16_t AValue);
  uint16_t CALCCOUNT() const;
  void SetCALCCOUNT(uint16_t AValue);
  uint16_t REFMODE() const;
  void SetREFMODE(uint16_t AValue);
  uint16_t GRIDSET() const;
  void SetGRIDSET(uint16_t AValue);
  uint16_t WSBOOL() const;
  void SetWSBOOL(uint16_t AValue);
  uint16_t DEFCOLWIDTH() const;
  void SetDEFCOLWIDTH(uint16_t AValue);
  uint16_t PROTECT() const;
  void SetPROTECT(uint16_t AValue);
  double DELTA() const;
  void SetDELTA(double AValue);
  bool ITERATION() const;
  void SetITERATION(bool AValue);
  bool SAVERECALC() const;
  void SetSAVERECALC(bool AValue);
  bool PRINTHEADERS() const;
  void SetPRINTHEADERS(bool AValue);
  bool PRINTGRIDLINES() const;
  void SetPRINTGRIDLINES(bool AValue);
  bool HCENTER() const;
  void SetHCENTER(bool AValue);
  bool VCENTER() const;
  void SetVCENTER(bool AValue);
  TRecGUTS GUTS() const;
  TRecDEFAULTROWHEIGHT DEFAULTROWHEIGHT() const;
  TRecSETUP SETUP() const;
  TRecDIMENSIONS8 DIMENSIONS() const;
  TRecWINDOW2_8 WINDOW2() const;

  PRecordData P_INT_PAGEBREAKES = nullptr;
  PRecordData P_INT_HEADER = nullptr;
  PRecordData P_INT_MARGINS = nullptr;
  PRecordData P_INT_COLINFO = nullptr;
  PRecordData P_INT_CELLDATA = nullptr;
  PRecordData P_INT_SUFFIXDATA = nullptr;
  PRecordData PBOF = nullptr;
  PRecordData PCALCMODE = nullptr;
  PRecordData PCALCCOUNT = nullptr;
  PRecordData PDELTA = nullptr;
  PRecordData PREFMODE = nullptr;
  PRecordData PITERATION = nullptr;
  PRecordData PSAVERECALC = nullptr;
  PRecordData PPRINTHEADERS = nullptr;
  PRecordData PPRINTGRIDLINES = nullptr;
  PRecordData PGRIDSET = nullptr;
  PRecordData PGUTS = nullptr;
  PRecordData PDEFAULTROWHEIGHT = nullptr;
  PRecordData PWSBOOL = nullptr;
  PRecordData PHCENTER = nullptr;
  PRecordData PVCENTER = nullptr;
  PRecordData PSETUP = nullptr;
  PRecordData PPROTECT = nullptr;
  PRecordData PDEFCOLWIDTH = nullptr;
  PRecordData PDIMENSIONS = nullptr;
  PRecordData PWINDOW2 = nullptr;
  PRecordData PEOF = nullptr;

protected:
  PRecordData* PointerOf(uint16_t AId) override;
};

}  // namespace xls
