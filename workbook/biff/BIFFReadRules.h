#pragma once
// What the record reader does with every record id: the rules of the
// record table (BIFFRecords.def), which decide, for each record of a
// workbook stream, whether it is read into the model, merged into the
// default records of its storage, replaced by a placeholder where the
// writer regenerates it, kept raw in file order, or dropped. The reader consults this table for every record; a record that
// the table does not name is kept raw, so that a read-modify-write never
// loses what the model does not hold yet.
//
// Some rules depend on the file version (BIFF2 to BIFF8) or on the
// substream (workbook globals or a sheet); the scope of a rule says how,
// and BIFFReadAction resolves it.

#include <cstdint>
#include <span>
#include <string_view>

namespace xls {

enum TBIFFReadAction : uint8_t {
  braRaw,          // kept raw, in file order, for the writer to replay
  braDrop,         // dropped: meaningless once read, or made anew by the writer
  braDefault,      // merged into the storage's default records (its value also goes to the model)
  braPlaceholder,  // read into the model; the writer regenerates it at a placeholder
  braModel,        // read into the model (or by the reader itself) and not kept
  braModelKeep,    // read into the model and kept raw as well
};

enum TBIFFReadScope : uint8_t {
  brsAll,        // every version, every substream
  brsBIFF8,      // BIFF8; in older files kept raw
  brsBIFF8Drop,  // BIFF8; in older files dropped
  brsBIFF5,      // from BIFF5 on; in older files read into the model only
  brsBIFF5Drop,  // from BIFF5 on; in older files dropped
  brsGlobals8,   // the globals of a BIFF8 file; in a sheet kept raw; older globals dropped
  brsSheet5,     // a sheet from BIFF5 on; anywhere else read into the model and kept raw
  brsSheetKeep,  // as the action in the globals; in a sheet read into the model and kept raw
  brsSheetRaw5,  // from BIFF5 on as the action in the globals, in a sheet kept raw; in older files read into the model only
  brsBody,       // as the action, but the reader looks at the body and may decide otherwise
};

struct TBIFFReadRule {
  uint16_t Id;
  std::string_view Name;  // the record's name in the format's documentation
  TBIFFReadAction Action;
  TBIFFReadScope Scope;
};

// The rules, sorted by id, each id once.
std::span<const TBIFFReadRule> BIFFReadRules();

// The rule of a record id; nullptr for an id the table does not name.
const TBIFFReadRule* FindBIFFReadRule(uint16_t AId);
// Where the rule of a record id stands in BIFFReadRules(), + 1; 0 for an id
// the table does not name. A reader that resolves every rule once per
// version and substream keeps its answers by this number.
uint8_t BIFFReadRuleSlot(uint16_t AId);

// What to do with a record of that id in a file of version ABIFF (2, 3, 4, 5
// or 8), in a sheet substream (AInSheet) or the globals. Ids without a rule
// are kept raw.
TBIFFReadAction BIFFReadAction(uint16_t AId, int32_t ABIFF, bool AInSheet);
// The same for a rule found before (nullptr: no rule).
TBIFFReadAction BIFFReadAction(const TBIFFReadRule* ARule, int32_t ABIFF, bool AInSheet);

// The text of an action ("raw", "drop", "default", "placeholder", "model",
// "model+raw").
std::string_view BIFFReadActionName(TBIFFReadAction AAction);

}  // namespace xls
