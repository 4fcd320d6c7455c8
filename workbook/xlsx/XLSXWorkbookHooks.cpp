#include "workbook/xlsx/XLSXWorkbookHooks.h"

#include "gen/workbook/xlsx/XpgXLSXWorkbook.h"

namespace xls::xlsx {

namespace {

constexpr int32_t kDefaultCalcId = 125725;

}  // namespace

// ---------------------------------------------------------------------------
// TCT_Workbook

TXPGBase* TCT_Workbook::HandleElement(TXPGReader& AReader) {
  if (AReader.QNameIs("definedNames")) DefinedNames()->Clear();
  return HandleChild(AReader);
}

void TCT_Workbook::AssignAttributes(TXpgXMLAttributeList& /*AAttributes*/) {}

// The definedNames element carries flags only while it is open, so the event
// comes once per element, after its last name.
void TCT_Workbook::EndChild(TXPGReader& /*AReader*/) {
  if (!DefinedNames()->Assigned()) return;
  if (OnReadDefinedNames()) OnReadDefinedNames()(DefinedNames());
  DefinedNames()->SetAssigneds({});
}

void TCT_Workbook::Write(TXpgWriteXML& AWriter) {
  const auto& children = Desc().Children;
  WriteKeptAfter(AWriter, -1);
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].Class != &TCT_DefinedNames::kDesc) {
      WriteField(AWriter, static_cast<int32_t>(i));
      continue;
    }
    // Names are written through the events only.
    for (bool write = true; OnWriteDefinedNames() && write;) {
      write = false;
      OnWriteDefinedNames()(DefinedNames(), write);
      if (!write) break;
      DefinedNames()->CheckAssigned();
      WriteChildElement(AWriter, DefinedNames(), u"definedNames", true);
    }
    WriteKeptAfter(AWriter, static_cast<int32_t>(i));
  }
}

// ---------------------------------------------------------------------------
// TCT_DefinedNames

TXPGBase* TCT_DefinedNames::HandleElement(TXPGReader& AReader) {
  if (!AReader.QNameIs("definedName")) return HandleChild(AReader);
  TCT_DefinedName* name = DefinedName();
  name->Clear();
  name->SetAssigneds(TXpgAssigneds{xaRead});
  if (AReader.HasText()) name->SetContent(AReader.Text());
  return name;
}

void TCT_DefinedNames::EndChild(TXPGReader& /*AReader*/) {
  if (!DefinedName()->Assigned()) return;
  if (OnReadDefinedName()) OnReadDefinedName()(DefinedName());
  DefinedName()->SetAssigneds({});
}

// Always one item, so that a definedNames element that the workbook's event
// asks for is written with a start and an end tag.
int32_t TCT_DefinedNames::CheckAssigned() {
  SetAssigneds(TXpgAssigneds{xaElements});
  return 1;
}

void TCT_DefinedNames::Write(TXpgWriteXML& AWriter) {
  if (!OnWriteDefinedName()) return;
  TCT_DefinedName* name = DefinedName();
  for (;;) {
    // Cleared before each call, so that nothing of the previous name (its
    // sheet, its flags) passes to the next one.
    name->Clear();
    bool write = false;
    OnWriteDefinedName()(name, write);
    if (!write) break;
    if (name->CheckAssigned() > 0) WriteChildElement(AWriter, name, u"definedName", false);
  }
  name->Clear();
}

// ---------------------------------------------------------------------------
// TCT_DefinedName

// A name holds text only; elements inside it are skipped without a report.
TXPGBase* TCT_DefinedName::HandleElement(TXPGReader& AReader) {
  AReader.SkipElement();
  return nullptr;
}

// ---------------------------------------------------------------------------
// TCT_CalcPr

// calcId counts as data when it is not 0, although its creation value is
// 125725: a fresh calcPr is written with calcId="125725", and one with
// calcId 0 only when another attribute is set (calcId is then written too).
int32_t TCT_CalcPr::CheckAssigned() {
  int32_t count = TXPGBase::CheckAssigned();
  count += (CalcId() != 0 ? 1 : 0) - (CalcId() != kDefaultCalcId ? 1 : 0);
  TXpgAssigneds flags = Assigneds();
  if (count > 0)
    flags.Include(xaAttributes);
  else
    flags.Exclude(xaAttributes);
  SetAssigneds(flags);
  return count;
}

}  // namespace xls::xlsx
