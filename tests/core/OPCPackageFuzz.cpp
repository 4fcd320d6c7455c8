// The workbook package on arbitrary bytes: open them as a package, walk the
// relationship tree, read every part, collect and keep the parts nobody
// read, and write the whole tree into a new package. Any outcome but a clear
// exception or correct data is a fault: no crash, no hang, no unbounded
// allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Stream.h"
#include "workbook/core/OPCXLSX.h"

namespace {

void CopyTree(xls::TOPC_XLSX& ASource, xls::TOPC_XLSX& ATarget, xls::TOPCItem* AFrom, xls::TOPCItem* ATo) {
  for (int32_t i = 0; i < AFrom->Count(); ++i) {
    xls::TOPCItem* child = AFrom->GetItems(i);
    if (child->TargetMode() == xls::otmExternal) {
      ATarget.ItemCreateExternal(ATo, child->Type_(), child->Target(), child->Id());
      continue;
    }
    xls::TOPCItem* made = ATarget.ItemCreate(ATo, child->Type_(), child->Target(),
                                             ASource.ContentTypes()->ReadContentTypeOf(child->AbsoluteTarget()));
    if (xls::TStream* data = child->Data()) {
      data->SetPosition(0);
      try {
        ATarget.ItemWrite(made, *data);
      } catch (const xls::EXLSException&) {  // the same name twice
      }
    }
    CopyTree(ASource, ATarget, child, made);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  xls::TPointerMemoryStream stream(AData, static_cast<int64_t>(ASize));
  xls::TOPC_XLSX package;
  try {
    package.OpenRead(stream);
  } catch (const xls::EXLSException&) {
    return 0;
  }
  try {
    std::unique_ptr<xls::TStream> workbook = package.ReadWorkbook();
    if (workbook) workbook->ReadRest();
    package.ReadStyles();
  } catch (const xls::EXLSException&) {
  }
  xls::TOPCItemList unchecked;
  package.SaveUnchecked(unchecked);
  try {
    xls::TOPC_XLSX copy;
    xls::TMemoryStream out;
    copy.OpenWrite(out);
    CopyTree(package, copy, package.Root(), copy.Root());
    copy.Close();
  } catch (const xls::EXLSException&) {
  }
  return 0;
}
