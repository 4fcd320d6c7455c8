#pragma once
// What every part writer of one .xlsx save shares: the workbook and its
// formulas, the one SpreadsheetML document the parts are streamed through,
// the sheet being written and the tables that one part fills and a later
// one reads (the sheet relationship ids the workbook part lists, the kept
// parts stored, the kept pivot tables and caches).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"

namespace xls {

class TOPCItem;
class TXc12Manager;
class TXc12DataWorksheet;
class TXLSFormulaHandler;

struct TXLSWriteXLSXContext {
  TXLSWriteXLSXContext(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas);

  // Empties the tables of an earlier save.
  void BeginSave();
  // Sets the namespaces of a SpreadsheetML part's root element, the
  // relationship namespace only with ARelationships.
  static void AddRootNamespaces(TStringXpgList& AAttributes, bool ARelationships);

  TXc12Manager* Manager;
  TXLSFormulaHandler* Formulas;
  std::unique_ptr<xlsx::TXPGDocXLSX> XML;
  // The sheet being written and its part.
  TXc12DataWorksheet* CurrSheet = nullptr;
  TOPCItem* OPCSheet = nullptr;
  // The relationship id of each sheet part written, in sheet order.
  std::vector<std::u16string> SheetIds;
  // The read relationship ids whose kept parts were written (once each).
  std::unordered_set<std::u16string> WrittenSheetIds;
  // Kept parts of the current sheet that its element names.
  std::u16string KeptVmlId;
  std::u16string KeptPictureId;
  // Kept pivot tables written: their cache id and the name of the cache
  // definition part they relate to; kept cache definitions below the
  // workbook: part name and relationship id.
  std::vector<std::pair<int32_t, std::u16string>> KeptPivotTables;
  std::vector<std::pair<std::u16string, std::u16string>> KeptPivotCaches;
  // The pivot caches written from the workbook's cache list: cache id and
  // the workbook's relationship id of the definition part.
  std::vector<std::pair<int32_t, std::u16string>> PivotCaches;
  // The cells written so far that refer to a shared string: the count of
  // the shared-strings part, which is written after the sheets.
  int64_t SharedStringRefs = 0;
  // The names of the kept parts stored by this save.
  std::unordered_set<std::u16string> KeptNames;
  // The relationship id each kept part was written under, by the part it
  // belongs to and the id it was read with.
  std::map<std::pair<const TOPCItem*, std::u16string>, std::u16string> KeptIds;
};

}  // namespace xls
