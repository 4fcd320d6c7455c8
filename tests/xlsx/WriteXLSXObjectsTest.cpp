// The objects of sheets as the writer puts them into a package, built in the
// data model and read back by openpyxl: merged cells, hyperlinks into the
// workbook and out of it, comments of several sheets and authors, data
// validations and defined names.

#include <gtest/gtest.h>

#include "WriteXLSXTestSupport.h"
#include "workbook/model/Xc12DataComments.h"
#include "workbook/model/Xc12DataCondFmt.h"
#include "workbook/model/Xc12DefinedNames.h"

namespace xls::test {
namespace {

TXLSCellArea Area(int32_t ACol1, int32_t ARow1, int32_t ACol2, int32_t ARow2) {
  TXLSCellArea area;
  area.Col1 = ACol1;
  area.Row1 = ARow1;
  area.Col2 = ACol2;
  area.Row2 = ARow2;
  return area;
}

void AddComment(TXc12DataWorksheet& ASheet, int32_t ACol, int32_t ARow, const std::u16string& AAuthor,
                const std::u16string& AText) {
  TXc12Comments& comments = ASheet.Comments();
  TXc12Author* author = comments.Authors().Find(AAuthor);
  if (!author) author = comments.Authors().Add(AAuthor);
  TXc12Comment* comment = comments.Add();
  comment->SetCol(ACol);
  comment->SetRow(ARow);
  comment->SetAuthor(author);
  comment->SetText(AText);
}

TEST(WriteXLSXObjects, SheetObjectsComeBackThroughOpenpyxl) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  TXlsxWriteBook book;
  TXc12DataWorksheet& first = book.AddSheet(u"Un");
  TXc12DataWorksheet& second = book.AddSheet(u"Deux");
  first.Cells().StoreString(0, 0, 0, u"link out");
  first.Cells().StoreString(0, 1, 0, u"link in");
  first.MergedCells().Add(Area(1, 2, 3, 4));  // B3:D5
  first.MergedCells().Add(Area(5, 0, 5, 1));  // F1:F2

  TXc12Hyperlink* out = first.Hyperlinks().Add();
  out->SetRef(Area(0, 0, 0, 0));
  out->SetRawAddress(u"https://example.com/a?b=1&c=2");
  out->SetTooltip(u"Dehors");
  TXc12Hyperlink* in = first.Hyperlinks().Add();
  in->SetRef(Area(0, 1, 0, 1));
  in->SetRawAddress(u"'Deux'!B2");
  in->SetHyperlinkType(xhltWorkbook);

  // The second sheet's part lists the authors of the first too; each
  // comment still names its own.
  AddComment(first, 2, 0, u"Zoé", u"line one\nline two");
  AddComment(second, 0, 0, u"Marc", u"seul");
  AddComment(second, 1, 1, u"Zoé", u"encore");

  // Areas that are not square and not at A1 show a swap of rows and
  // columns at once.
  TXc12DataValidation* dv = second.DataValidations().AddDV();
  dv->SetType_(x12dvtList);
  dv->SetFormula1(u"\"a,b\"");
  dv->Sqref().Add(Area(2, 1, 2, 1));  // C2
  dv->Sqref().Add(Area(1, 4, 3, 9));  // B5:D10

  TXc12DefinedName* name = book.Manager.Workbook().DefinedNames().Add(u"Taux", -1);
  name->SetContent(u"Un!$A$1:$A$2");
  TXc12DefinedName* local = book.Manager.Workbook().DefinedNames().Add(u"Ici", 1);
  local->SetContent(u"Deux!$B$2");

  const std::filesystem::path file = book.SaveFile(MakeTempDir("write_objects") / "objects.xlsx");
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for dn in wb.defined_names.definedName:\n"
      "    print('name', dn.name, dn.localSheetId, dn.attr_text)\n"
      "for ws in wb.worksheets:\n"
      "    print(ws.title, 'merged', sorted(str(m) for m in ws.merged_cells.ranges))\n"
      "    for dv in ws.data_validations.dataValidation:\n"
      "        print(ws.title, 'validation', dv.type, dv.formula1, str(dv.sqref))\n"
      "    for row in ws.iter_rows():\n"
      "        for c in row:\n"
      "            if c.hyperlink is not None:\n"
      "                h = c.hyperlink\n"
      "                print(ws.title, c.coordinate, 'link', h.target, h.location, h.tooltip)\n"
      "            if c.comment is not None:\n"
      "                print(ws.title, c.coordinate, 'comment', repr(c.comment.text), c.comment.author)\n",
      {file.string()});
  ASSERT_EQ(r.ExitCode, 0) << r.Output;
  EXPECT_EQ(SplitLines(r.Output), (std::vector<std::string>{
                                      "name Taux None Un!$A$1:$A$2",
                                      "name Ici 1 Deux!$B$2",
                                      "Un merged ['B3:D5', 'F1:F2']",
                                      "Un A1 link https://example.com/a?b=1&c=2 None Dehors",
                                      "Un C1 comment 'line one\\nline two' Zoé",
                                      "Un A2 link None 'Deux'!B2 None",
                                      "Deux merged []",
                                      "Deux validation list \"a,b\" C2 B5:D10",
                                      "Deux A1 comment 'seul' Marc",
                                      "Deux B2 comment 'encore' Zoé",
                                  }));
}

}  // namespace
}  // namespace xls::test
