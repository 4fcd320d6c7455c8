/*
 * Holds the state that the part writers share, empties its tables between saves and sets a part's
 * root namespaces.
 */
#include "workbook/xlsx/XLSWriteXLSXContext.h"

#include "platform/Exception.h"

namespace xls {

namespace {

constexpr std::u16string_view kMainNamespace = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::u16string_view kWriterRelationshipsNamespace =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

TXLSWriteXLSXContext::TXLSWriteXLSXContext(TXc12Manager* AManager, TXLSFormulaHandler* AFormulas)
    : Manager(AManager), Formulas(AFormulas), XML(std::make_unique<xlsx::TXPGDocXLSX>()) {
  if (!Manager) throw EXLSException("No workbook to write");
}

void TXLSWriteXLSXContext::BeginSave() {
  SheetIds.clear();
  // An id left here would make WriteKeptSheetParts skip that sheet's kept parts in the next save.
  WrittenSheetIds.clear();
  KeptPivotTables.clear();
  KeptPivotCaches.clear();
  PivotCaches.clear();
  KeptNames.clear();
  // The keys hold part pointers, so a stale entry could match a new part at the same address.
  KeptIds.clear();
  SharedStringRefs = 0;
}

void TXLSWriteXLSXContext::AddRootNamespaces(TStringXpgList& AAttributes, bool ARelationships) {
  // One document serves part after part, so attributes left on its root must go first.
  AAttributes.Clear();
  AAttributes.AddNameValue(u"xmlns", kMainNamespace);
  if (ARelationships) AAttributes.AddNameValue(u"xmlns:r", kWriterRelationshipsNamespace);
}

}  // namespace xls
