// The SpreadsheetML part models and the external-link model on arbitrary
// bytes: each reads them as a part (with every streaming event set), writes
// each part root it may have read, and reads what it wrote. Any outcome but
// a clear exception or correct data is a fault.
#include <cstddef>
#include <cstdint>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "gen/workbook/xlsx/XpgXLink.h"
#include "platform/Stream.h"

namespace {

using namespace xls;
using namespace xls::xlsx;

// Streamed items are counted and written back as often, each as an empty item
// with a text, so that the write loops run.
struct TStreams {
  int32_t Items = 0;
  void Install(TXPGDocXLSX& ADoc) {
    const auto count = [this](TXPGBase*) { ++Items; };
    ADoc.Sst()->SetOnReadSi(count);
    ADoc.Comments()->CommentList()->SetOnReadComment(count);
    ADoc.Workbook()->DefinedNames()->SetOnReadDefinedName(count);
    int32_t si = 0, comment = 0, name = 0, names = 0;
    ADoc.Sst()->SetOnWriteSi([this, si](TXPGBase* A, bool& AWrite) mutable {
      static_cast<TCT_Rst*>(A)->SetT(u"s");
      AWrite = si++ < Items;
    });
    ADoc.Comments()->CommentList()->SetOnWriteComment([this, comment](TXPGBase* A, bool& AWrite) mutable {
      static_cast<TCT_Comment*>(A)->SetRef(u"A1");
      AWrite = comment++ < Items;
    });
    ADoc.Workbook()->SetOnWriteDefinedNames([names](TXPGBase*, bool& AWrite) mutable { AWrite = names++ == 0; });
    ADoc.Workbook()->DefinedNames()->SetOnWriteDefinedName([this, name](TXPGBase* A, bool& AWrite) mutable {
      static_cast<TCT_DefinedName*>(A)->SetName(u"n");
      AWrite = name++ < Items;
    });
  }
};

void RoundTripXLSX(const uint8_t* AData, size_t ASize) {
  TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  TXPGDocXLSX doc;
  TStreams streams;
  streams.Install(doc);
  try {
    doc.LoadFromStream(in);
  } catch (const EXLSException&) {
    return;
  }
  if (streams.Items > 1000) streams.Items = 1000;
  for (const TXpgClassDesc* cls : {&TCT_Stylesheet::kDesc, &TCT_Sst::kDesc, &TCT_Workbook::kDesc,
                                   &TCT_Comments::kDesc, &TCT_Table::kDesc}) {
    TMemoryStream out;
    doc.SaveToStream(out, *cls);
    if (out.Size() <= 60) continue;  // the declaration alone
    out.SetPosition(0);
    TXPGDocXLSX again;
    again.LoadFromStream(out);
  }
}

void RoundTripXLink(const uint8_t* AData, size_t ASize) {
  TPointerMemoryStream in(AData, static_cast<int64_t>(ASize));
  xlink::TXPGDocXLink doc;
  try {
    doc.LoadFromStream(in);
  } catch (const EXLSException&) {
    return;
  }
  TMemoryStream out;
  doc.SaveToStream(out);
  if (out.Size() <= 60) return;
  out.SetPosition(0);
  xlink::TXPGDocXLink again;
  again.LoadFromStream(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  RoundTripXLSX(AData, ASize);
  RoundTripXLink(AData, ASize);
  return 0;
}
