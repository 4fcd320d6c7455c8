// The sheet drawing model on arbitrary bytes: the document reads them as a
// drawing part, and a document of chart user shapes as a user-shapes part;
// when that works, each renames every relationship id (and drops every
// third, with what cannot stand without it), writes the tree and reads what
// it wrote. Any outcome but a clear exception or correct data is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

namespace {

void ReadAndWrite(const uint8_t* AData, size_t ASize, bool AUserShapes) {
  xls::TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  xls::TXPGDocXLSXDrawing doc(nullptr, AUserShapes);
  try {
    doc.LoadFromStream(in);
  } catch (const xls::EXLSException&) {
    return;
  }
  int n = 0;
  doc.VisitRelationshipIds([&n](std::u16string& AId, xls::drawingml::TDrawingRelIdKind, std::u16string_view) {
    if (++n % 3 == 0)
      AId.clear();
    else
      AId += u"x";
  });
  xls::TMemoryStream out;
  doc.SaveToStream(out, AUserShapes);
  out.SetPosition(0);
  xls::TXPGDocXLSXDrawing again(nullptr, AUserShapes);
  again.LoadFromStream(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  ReadAndWrite(AData, ASize, false);
  ReadAndWrite(AData, ASize, true);
  return 0;
}
