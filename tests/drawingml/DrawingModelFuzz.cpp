// The sheet drawing model on arbitrary bytes: the document reads them as a
// drawing part and, when that works, renames every relationship id (and
// drops every third, with what cannot stand without it), writes the tree and
// reads what it wrote. Any outcome but a clear exception or correct data is
// a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "platform/Stream.h"
#include "workbook/drawingml/XPGDocXLSXDrawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  xls::TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  xls::TXPGDocXLSXDrawing doc(nullptr);
  try {
    doc.LoadFromStream(in);
  } catch (const xls::EXLSException&) {
    return 0;
  }
  int n = 0;
  doc.VisitRelationshipIds([&n](std::u16string& AId, xls::drawingml::TDrawingRelIdKind, std::u16string_view) {
    if (++n % 3 == 0)
      AId.clear();
    else
      AId += u"x";
  });
  xls::TMemoryStream out;
  doc.SaveToStream(out, false);
  out.SetPosition(0);
  xls::TXPGDocXLSXDrawing again(nullptr);
  again.LoadFromStream(out);
  return 0;
}
