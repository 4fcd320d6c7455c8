#include "workbook/xlsx/XLSXDocument.h"

namespace xls::xlsx {

namespace {

constexpr std::u16string_view kRelationshipsNs = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";

}  // namespace

// The model writes relationship ids as "r:id". A part read from a file may
// have declared that prefix on the elements that use it (which the model
// does not keep), so a part that declares its namespaces on the document
// element declares this one there too.
void TXLSXRootBase::DeclareRelationshipsPrefix() {
  TStringXpgList* attributes = RootAttributes();
  if (attributes->Count() == 0) return;
  for (int32_t i = 0; i < attributes->Count(); ++i)
    if (attributes->Items(i).starts_with(u"xmlns:r=")) return;
  attributes->Add(u"xmlns:r=\"" + std::u16string(kRelationshipsNs) + u"\"");
}

int32_t TXLSXRootBase::CheckAssigned() {
  if (!FCurrWriteClass) return TXPGRootBase::CheckAssigned();
  // The other part roots keep their flags.
  int32_t sum = 0;
  const auto& children = Desc().Children;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].Class == FCurrWriteClass) sum += ChildElement(static_cast<uint16_t>(i))->CheckAssigned();
  SetAssigneds(sum > 0 ? TXpgAssigneds{xaElements} : TXpgAssigneds{});
  return sum;
}

void TXLSXRootBase::Write(TXpgWriteXML& AWriter) {
  DeclareRelationshipsPrefix();
  if (!FCurrWriteClass) {
    TXPGRootBase::Write(AWriter);
    return;
  }
  const auto& children = Desc().Children;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].Class != FCurrWriteClass) continue;
    TXPGBase* part = ChildElement(static_cast<uint16_t>(i));
    if (!part->Assigned()) return;  // only the declaration
    QueueRootAttributes(AWriter);
    WriteChildElement(AWriter, part, children[i].WName, false);
    return;
  }
}

void TXLSXDocumentBase::SaveToStream(TStream& AStream, const TXpgClassDesc& AClassToWrite) {
  static_cast<TXLSXRootBase*>(RootElement())->SetCurrWriteClass(&AClassToWrite);
  TXPGDocument::SaveToStream(AStream);
}

void TXLSXDocumentBase::SaveToFile(const std::filesystem::path& AFileName, const TXpgClassDesc& AClassToWrite) {
  TMemoryStream stream;
  SaveToStream(stream, AClassToWrite);
  stream.SaveToFile(AFileName);
}

}  // namespace xls::xlsx
