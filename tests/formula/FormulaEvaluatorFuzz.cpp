// The evaluator on arbitrary byte code, as an ordinary formula and as an
// array formula over a small area, and through the service as a stored
// cell: never a crash, a hang or an exception other than EXLSException, and
// a stored cell never raises at all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "EvalTestWorkbook.h"
#include "platform/Exception.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/formula/XLSManagerFormulaContext.h"
#include "workbook/formula/XLSUserFuncData.h"
#include "workbook/model/Xc12DataTables.h"
#include "workbook/model/Xc12DataWorkbook.h"
#include "workbook/model/Xc12DefinedNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace xls;
  if (ASize == 0 || ASize > 60000) return 0;
  test::TEvalTestWorkbook book;
  book.Num(u"A1", 1);
  book.Bool(u"A2", true);
  book.Str(u"A3", u"x");
  book.Err(u"B1", errDiv0);
  book.Num(u"A1", 5, 1);
  TXc12Table* table = book.Manager.Worksheets().Items(0)->Tables().Add();
  table->SetName(u"T");
  table->SetRef(MakeCellArea(0, 0, 1, 3));
  table->TableColumns().Add()->SetName(u"C");
  TXc12DefinedNames& names = book.Manager.Workbook().DefinedNames();
  names.Add(u"Rate", -1)->SetContent(u"Sheet2!$A$1*2");
  names.Add(u"Loop", -1)->SetContent(u"Loop+1");
  names.Add(u"Local", 1)->SetContent(u"A1:B2");
  TXLSFormulaHandler handler(book.Manager);
  handler.ManagerContext()->SetOn3dSheets([](int32_t AIndex, int32_t& AFirst, int32_t& ALast) {
    AFirst = AIndex % 4 == 3 ? 0xFFFE : AIndex % 4;
    ALast = AIndex % 3;
    return AIndex < 8;
  });
  handler.ManagerContext()->SetOnExternName97([](int32_t, int32_t ANameIndex, std::u16string& AName) {
    AName = ANameIndex % 2 ? u"NOT" : u"_xlfn.IFERROR";
    return ANameIndex < 4;
  });
  handler.SetOnUserFunction([](const std::u16string&, TXLSUserFuncData& AData) {
    if (AData.ArgCount() > 0 && AData.GetRefType(0) <= xfrtRef) AData.SetResultAsFloat(AData.GetAsFloat(0));
  });
  const std::vector<TXLSPtgs> code(AData, AData + ASize);
  const int32_t size = static_cast<int32_t>(code.size());
  const TXLSFormulaArea area{2, 3, 3, 5};
  for (const TXLSFormulaArea* target : {static_cast<const TXLSFormulaArea*>(nullptr), &area}) {
    try {
      handler.EvaluateFormula(0, 2, 3, code.data(), size, target);
    } catch (const EXLSException&) {
    }
  }
  book.FormulaPtgs(u"C4", code, 0);
  handler.EvaluateCell(0, 2, 3);
  return 0;
}
