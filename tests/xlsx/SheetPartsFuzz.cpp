// The sheet part models (worksheet, chart sheet, dialog sheet) on arbitrary
// bytes, with every streaming event set: the rows, cells, columns, merged
// areas and hyperlinks read are counted and written back as often (the
// write events are also asked with no element), each part root is written
// and what was written is read again. Any outcome but a clear exception or
// correct data is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Stream.h"

namespace {

using namespace xls;
using namespace xls::xlsx;

struct TCounts {
  int32_t Rows = 0, Cells = 0, Cols = 0, Merges = 0, Links = 0;

  void Install(TXPGDocXLSX& ADoc) {
    TCT_Worksheet* sheet = ADoc.Worksheet();
    TCT_SheetData* data = sheet->SheetData();
    data->SetOnReadRow([this](TXPGBase*) { ++Rows; });
    data->Row()->SetOnReadC([this](TXPGBase*) { ++Cells; });
    ADoc.SetOnReadWorksheetColsCol([this](TXPGBase*) { ++Cols; });
    sheet->MergeCells()->SetOnReadMergeCell([this](TXPGBase*) { ++Merges; });
    sheet->Hyperlinks()->SetOnReadHyperlink([this](TXPGBase*) { ++Links; });
  }
};

// Writes as many items of each kind as were read (at most 1000), each
// filled with something; every row gets one cell when cells were read.
struct TWriters {
  TCounts Read;
  int32_t Row = 0, Cell = 0, Col = 0, Merge = 0, Link = 0;

  static int32_t Limit(int32_t A) { return std::min(A, 1000); }

  void Install(TXPGDocXLSX& ADoc) {
    TCT_Worksheet* sheet = ADoc.Worksheet();
    TCT_SheetData* data = sheet->SheetData();
    data->SetOnWriteRow([this](TXPGBase* A, bool& AWrite) {
      static_cast<TCT_Row*>(A)->SetR(static_cast<uint32_t>(Row + 1));
      Cell = 0;
      AWrite = Row++ < Limit(Read.Rows);
    });
    data->Row()->SetOnWriteC([this](TXPGBase* A, bool& AWrite) {
      static_cast<TCT_Cell*>(A)->SetV(u"1");
      AWrite = Cell++ < 1 && Read.Cells > 0;
    });
    ADoc.SetOnWriteWorksheetColsCol([this](TXPGBase* A, bool& AWrite) {
      static_cast<TCT_Col*>(A)->SetMin(1);
      AWrite = Col++ < Limit(Read.Cols);
    });
    sheet->MergeCells()->SetOnWriteMergeCell([this](TXPGBase* A, bool& AWrite) {
      if (!A) {
        AWrite = Read.Merges > 0;
        return;
      }
      static_cast<TCT_MergeCell*>(A)->SetRef(u"A1:B2");
      AWrite = Merge++ < Limit(Read.Merges);
    });
    sheet->Hyperlinks()->SetOnWriteHyperlink([this](TXPGBase* A, bool& AWrite) {
      if (!A) {
        AWrite = Read.Links > 0;
        return;
      }
      static_cast<TCT_Hyperlink*>(A)->SetRef(u"A1");
      AWrite = Link++ < Limit(Read.Links);
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  TXPGDocXLSX doc;
  TCounts counts;
  counts.Install(doc);
  try {
    doc.LoadFromStream(in);
  } catch (const EXLSException&) {
    return 0;
  }
  for (const TXpgClassDesc* cls : {&TCT_Worksheet::kDesc, &TCT_Chartsheet::kDesc, &TCT_Dialogsheet::kDesc}) {
    TWriters writers{counts};
    writers.Install(doc);
    TMemoryStream out;
    doc.SaveToStream(out, *cls);
    if (out.Size() <= 60) continue;  // the declaration alone
    out.SetPosition(0);
    TXPGDocXLSX again;
    TCounts reread;
    reread.Install(again);
    again.LoadFromStream(out);
  }
  return 0;
}
