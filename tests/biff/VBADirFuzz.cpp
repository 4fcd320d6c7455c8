// The VBA project holder on arbitrary dir records: the input is the
// decompressed "dir" of a project whose storage holds the module streams
// "ThisWorkbook", "Sheet1", "Module1" and "Class1" (a compressed text from
// offset 0 of each). Reading never throws and never crashes; a project that
// reads is written back unchanged, and once edited, rebuilt into a project
// that reads back with the same modules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/CompoundFile.h"
#include "workbook/biff/vba/XLSVBA.h"

namespace {

using namespace xls;

std::string Packed(std::span<const uint8_t> AData) {
  std::vector<uint8_t> out;
  CompressToBuffer(AData, out);
  return {out.begin(), out.end()};
}

std::span<const uint8_t> Span(std::string_view AText) {
  return {reinterpret_cast<const uint8_t*>(AText.data()), AText.size()};
}

bool SameStreams(const TCompoundEntry& A, const TCompoundEntry& B) {
  if (A.Count() != B.Count()) return false;
  for (int32_t i = 0; i < A.Count(); ++i) {
    const TCompoundEntry* a = A.Items(i);
    const TCompoundEntry* b = B.Find(a->Name());
    if (!b || a->IsStream() != b->IsStream() || a->Data() != b->Data()) return false;
    if (a->IsStorage() && !SameStreams(*a, *b)) return false;
  }
  return true;
}

void Check(bool ACondition) {
  if (!ACondition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  if (ASize > (1u << 16)) return 0;
  TCompoundFile file;
  TCompoundEntry& project = *file.Root().CreateStorage(u"_VBA_PROJECT_CUR");
  project.CreateStream(u"PROJECT")->SetData(
      "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\nDocument=ThisWorkbook/&H00000000\r\n"
      "Document=Sheet1/&H00000000\r\nModule=Module1\r\nClass=Class1\r\nName=\"VBAProject\"\r\n");
  TCompoundEntry& vba = *project.CreateStorage(u"VBA");
  vba.CreateStream(u"dir")->SetData(Packed(std::span<const uint8_t>(AData, ASize)));
  vba.CreateStream(u"_VBA_PROJECT")->SetData(std::string("\xCC\x61\xFF\xFF\0\0\0", 7));
  for (const char16_t* name : {u"ThisWorkbook", u"Sheet1", u"Module1", u"Class1"})
    vba.CreateStream(name)->SetData(Packed(Span("Attribute VB_Name = \"M\"\r\nSub S()\r\nEnd Sub\r\n")));

  TXLSVBA holder;
  holder.SetEditVBA(true);
  TVBAReadResult result = vbarrFailure;
  try {
    result = holder.Read(file.Root());
  } catch (...) {
    std::abort();  // damaged content is a warning, never an exception
  }
  Check(result != vbarrFailure && holder.SavedStorage() != nullptr);
  Check((result == vbarrOk) == holder.Warnings().empty());
  {
    TCompoundFile unchanged;
    holder.Write(*unchanged.Root().CreateStorage(u"_VBA_PROJECT_CUR"));
    Check(SameStreams(*unchanged.Root().OpenStorage(u"_VBA_PROJECT_CUR"), project));
  }
  if (result != vbarrOk) return 0;

  // Edits that may be refused (a name in use, a text the code page lacks).
  try {
    if (holder.Count() > 0) holder.Modules(0).SetSourceText(u"Sub Fuzz()\r\nEnd Sub\r\n");
    if (holder.Count() > 1) holder.Modules(holder.Count() - 1).SetName(u"FuzzRenamed");
  } catch (const EVBAError&) {
  }
  try {
    holder.AddModule(u"FuzzAdded", vmtMacro).SetSource({u"Sub Added()", u"End Sub"});
  } catch (const EVBAError&) {
  }
  if (!holder.Modified()) return 0;
  TCompoundFile rebuilt;
  holder.Write(*rebuilt.Root().CreateStorage(u"_VBA_PROJECT_CUR"));
  TXLSVBA again;
  Check(again.Read(rebuilt.Root()) == vbarrOk);
  Check(again.Count() == holder.Count());
  for (int32_t i = 0; i < holder.Count(); ++i) {
    Check(again.Modules(i).Name() == holder.Modules(i).Name());
    Check(again.Modules(i).Text() == holder.Modules(i).Text());
    Check(again.Modules(i).Kind() == holder.Modules(i).Kind());
  }
  return 0;
}
