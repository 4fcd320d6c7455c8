#pragma once
// What a workbook read from a BIFF8 file needs so that the parts nobody
// changed are written back byte for byte although the writer makes them
// from the model: the bytes of the records the reader turned into model
// data (fonts, formats, cell formats, names, sheet entries, external
// references, and per sheet the page breaks, header and footer, margins,
// column widths, autofilter, pane, selections, merged cells, conditional
// formats, hyperlinks, validations and protection options), and what the
// writer made of the model right after the read. At a save, a part the
// writer makes exactly as it did then is unchanged: the file's own bytes
// are written, with every detail the model does not hold. A changed part
// is made anew from the model.
//
// Records the reader keeps raw or merges into the default records need
// nothing here: the record storages hold them.

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "workbook/biff/BIFFRecordIds.h"

namespace xls {

// The parts, each a group of records the writer makes from the model.
enum TBIFFOriginalPart : uint8_t {
  bopNone,
  // Globals, one item per record.
  bopFont,
  bopFormat,
  bopXF,
  bopName,
  bopBoundsheet,
  // Globals, one group.
  bopPalette,
  bopExtRefs,
  // Sheets, one group each.
  bopPageBreaks,
  bopHeaderFooter,
  bopMargins,
  bopColInfo,
  bopAutofilter,
  bopPane,
  bopSelection,
  bopMergedCells,
  bopCondFmt,
  bopHyperlinks,
  bopValidations,
  bopProtection,
  // A default record of a storage (the item is the record id); only what
  // the writer made is kept, the bytes are in the storage.
  bopDefault,
};

// The part a record read into the model belongs to; bopNone for records
// the writer does not need the bytes of.
TBIFFOriginalPart BIFFOriginalPartOf(uint16_t AId, bool AInSheet);

class TBIFFOriginals {
public:
  using TBytes = std::vector<uint8_t>;

  void Clear();

  // ---- Capture, while the file is read ----
  // A record read into the model, as it stood in the workbook stream:
  // header, body and the records its reading took along. ASheet is the
  // sheet's position, -1 in the globals. Records of no part are ignored.
  void Capture(int32_t ASheet, uint16_t AId, std::span<const uint8_t> ABytes);
  // Where the first record of id AId of a substream (ASheet: the sheet's
  // position, -1 for the globals) came: AAnchor is how many records its
  // storage held then, before the record was merged or stored. Default
  // records and the records of the model's groups are written back there,
  // in the file's order, even where the storage holds them elsewhere.
  // Of the records a group is written in pieces for (ItemsPlaced), every
  // one's place is kept as well: the pieces go back each where its record
  // was, around the records kept raw between them.
  void NoteRead(int32_t ASheet, uint16_t AId, int32_t AAnchor);
  // The record just noted was kept raw after all (its group could not be
  // read into the model): its place is taken back, so that the groups the
  // model holds go back to their own places and not to that record's.
  void ForgetRead(int32_t ASheet, uint16_t AId);
  // The records whose group goes back in pieces: NAME (a name's comment,
  // kept raw, follows its own name) and CONDFMT (blocks of conditional
  // formats in several places of a sheet).
  static bool ItemsPlaced(uint16_t AId) { return AId == kRecNAME || AId == kRecCONDFMT; }
  // The same for the first cell or row record of a sheet (noted as the
  // placeholder of the cells).
  void NoteCells(int32_t ASheet, int32_t AAnchor) {
    if (ASheet == FCellsNoted) return;
    FCellsNoted = ASheet;
    NoteRead(ASheet, kRecINT_CELLDATA, AAnchor);
  }
  // The body of a data table's TABLE record, which goes with the formula
  // cell at ARow, ACol of the substream at position ASheet. The model holds
  // its areas, input cells and the low flag byte; some writers add bytes
  // the model has no place for, and a rewrite keeps them.
  void CaptureTable(int32_t ASheet, int32_t ARow, int32_t ACol, std::span<const uint8_t> ABody);
  // The records captured of a globals part, one entry per record in file
  // order, and those of a sheet part (all of them, in file order).
  const std::vector<TBytes>& CapturedItems(TBIFFOriginalPart APart) const;
  const TBytes* CapturedGroup(int32_t ASheet, TBIFFOriginalPart APart) const;
  bool HasCaptured() const { return FHasCaptured; }

  // ---- After the read: the parts keyed by what they belong to ----
  // AOwner: -1 for the workbook, else the identity of a sheet (TSheet::ID)
  // or of a chart sheet (its position among the chart sheets + 1,000,000).
  // AItem: the model index of an item (font, cell format, name), the
  // number-format index, 0 for a group, the record id of a default record.
  void SetOriginal(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem, std::span<const uint8_t> ABytes);
  void SetMade(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem, std::span<const uint8_t> ABytes);
  // The places noted of the substream at position ASheet become those of
  // the owner AOwner (the identities of SetOriginal).
  void OwnReadPlaces(int32_t ASheet, int32_t AOwner);
  // Where the first record of that id came, among the records of the
  // storage, and its place in the file among all records noted.
  struct TReadPlace {
    int32_t Anchor;
    int32_t Seq;
  };
  const TReadPlace* ReadPlace(int32_t AOwner, uint16_t AId) const;
  // The places of every record of that id (ItemsPlaced ids only), in file order.
  const std::vector<TReadPlace>* ItemPlaces(int32_t AOwner, uint16_t AId) const;
  // The TABLE body the file had for the cell of the owner (see OwnReadPlaces);
  // nullptr when none.
  const TBytes* OriginalTable(int32_t AOwner, int32_t ARow, int32_t ACol) const;
  // Ends the snapshot: the captured records are no longer needed.
  void DropCaptured();

  // The file's bytes of a part when AMade is what the writer made of it
  // right after the read; nullptr otherwise (or when the part has no bytes
  // of the file).
  const TBytes* Unchanged(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem, std::span<const uint8_t> AMade) const;
  // Whether AMade is what the writer made of the part right after the read
  // (default records, whose bytes are kept in the storages).
  bool SameAsRead(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem, std::span<const uint8_t> AMade) const;
  bool Empty() const { return FParts.empty(); }
  // The number formats of the file in the order it held them.
  const std::vector<int32_t>& FormatOrder() const { return FFormatOrder; }
  // The zeros some writers pad the workbook stream with after its last EOF
  // (to keep it out of the container's small-stream area): written back
  // the same, so that the stream keeps its length.
  int32_t TrailingZeros() const { return FTrailingZeros; }
  void SetTrailingZeros(int32_t AValue) { FTrailingZeros = AValue; }
  void SetFormatOrder(std::vector<int32_t> AValue) { FFormatOrder = std::move(AValue); }

private:
  struct TPart {
    TBytes Original;
    TBytes Made;
    bool HasOriginal = false;
    bool HasMade = false;
  };
  static uint64_t Key(int32_t AOwner, TBIFFOriginalPart APart, int32_t AItem);

  std::map<uint64_t, TPart> FParts;
  std::vector<int32_t> FFormatOrder;
  std::vector<std::vector<TBytes>> FGlobalItems;                 // by part
  std::map<std::pair<int32_t, uint8_t>, TBytes> FSheetGroups;  // (sheet position, part)
  std::map<std::pair<int32_t, uint16_t>, TReadPlace> FNoted;      // (sheet position, id)
  std::map<std::pair<int32_t, uint16_t>, TReadPlace> FReadPlaces;  // (owner, id)
  std::map<std::pair<int32_t, uint16_t>, std::vector<TReadPlace>> FNotedItems;  // (sheet position, id)
  std::map<std::pair<int32_t, uint16_t>, std::vector<TReadPlace>> FItemPlaces;  // (owner, id)
  std::map<std::tuple<int32_t, int32_t, int32_t>, TBytes> FNotedTables;  // (sheet position, row, col)
  std::map<std::tuple<int32_t, int32_t, int32_t>, TBytes> FTables;       // (owner, row, col)
  int32_t FReadSeq = 0;
  int32_t FCellsNoted = -2;
  int32_t FTrailingZeros = 0;
  bool FHasCaptured = false;
};

}  // namespace xls
