// The objects of a sheet: merged cells, hyperlinks, the VML drawing with
// the note shapes of its comments, table parts and the chart-sheet element.

#include "workbook/xlsx/XLSWriteXLSXObjects.h"

#include <algorithm>

#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/model/XLSCellRef.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSWriteXLSXKeptParts.h"
#include "workbook/xlsx/XLSWriteXLSXSheet.h"
#include "workbook/xlsx/XLSWriteXLSXStyles.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

namespace {

// The VML of a sheet that has notes but no VML of its own: the shape layout
// and the note shape type the note shapes refer to.
constexpr std::u16string_view kDefaultVml =
    u"<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
    u"xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\t"
    u"<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>\t"
    u"<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
    u"<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>\t</xml>";

// Some part of the package (a kept part of another sheet, say) may have the
// name already.
bool PartNameTaken(const TOPCItem* ARoot, std::u16string_view AName) {
  // Walks the tree below ARoot with an explicit stack; ARoot itself is not compared. AName has to
  // be in the form AbsoluteTarget gives, a full path without a leading slash such as
  // "xl/drawings/vmlDrawing1.vml". The comparison is exact, so a difference in case counts as
  // another name.
  std::vector<const TOPCItem*> stack{ARoot};
  while (!stack.empty()) {
    const TOPCItem* item = stack.back();
    stack.pop_back();
    for (int32_t i = 0; i < item->Count(); ++i) {
      const TOPCItem* child = item->Items(i);
      // An external target names something outside the package and cannot occupy a part name, so
      // it is neither compared nor descended into.
      if (child->TargetMode() != otmInternal) continue;
      if (child->AbsoluteTarget() == AName) return true;
      stack.push_back(child);
    }
  }
  return false;
}

// A relative target resolved against the folder of the part it is related
// from ("xl/drawings" and "../media/image1.png" give "xl/media/image1.png").
std::u16string ResolveTarget(std::u16string_view AFolder, std::u16string_view ATarget) {
  // A leading slash counts from the package root: "/xl/media/image1.png" gives
  // "xl/media/image1.png" whatever AFolder is. Such a target is returned at once, without "." or
  // ".." pieces being worked out.
  if (!ATarget.empty() && ATarget.front() == u'/') return std::u16string(ATarget.substr(1));
  std::vector<std::u16string> parts;
  auto split = [&parts](std::u16string_view AText) {
    size_t start = 0;
    // The last piece has no slash after it, so end is clamped to the size and start becomes size +
    // 1, which ends the loop. With "<=" an empty text or a trailing slash yields one more empty
    // piece, which is dropped below.
    while (start <= AText.size()) {
      const size_t end = std::min(AText.find(u'/', start), AText.size());
      const std::u16string_view piece = AText.substr(start, end - start);
      if (piece == u"..") {
        // A ".." with nothing left to take off is ignored, so "xl" with "../../a.xml" gives
        // "a.xml".
        if (!parts.empty()) parts.pop_back();
      } else if (!piece.empty() && piece != u".") {
        parts.emplace_back(piece);
      }
      start = end + 1;
    }
  };
  // Folder and target feed the same list, folder first, so that a ".." of the target takes off
  // folder pieces: [xl, drawings] becomes [xl] at "..", then media and image1.png are added.
  split(AFolder);
  split(ATarget);
  std::u16string out;
  for (const std::u16string& part : parts) {
    if (!out.empty()) out += u'/';
    out += part;
  }
  return out;
}

}  // namespace

TXLSWriteXLSXObjects::TXLSWriteXLSXObjects(TXLSWriteXLSXContext& AContext) : FContext(AContext) {
  // The callbacks capture this object by pointer and stay set on the shared worksheet element, so
  // the object has to live as long as that element may still be written.
  xlsx::TCT_Worksheet* sheet = FContext.XML->Worksheet();
  sheet->MergeCells()->SetOnWriteMergeCell(
      [this](TXPGBase* AElement, bool& AWrite) { WriteMergedCell(AElement, AWrite); });
  sheet->Hyperlinks()->SetOnWriteHyperlink(
      [this](TXPGBase* AElement, bool& AWrite) { WriteHyperlink(AElement, AWrite); });
}

void TXLSWriteXLSXObjects::BeginSheet() {
  // The callbacks keep their place in the sheet's lists in these two cursors. Without the reset
  // the next sheet would start where the last one ended and lose its first merged cells and links.
  FCurrMergeCell = 0;
  FCurrHyperlink = 0;
}

// ---------------------------------------------------------------------------
// Merged cells and hyperlinks (asked once without an element whether there
// are any)

void TXLSWriteXLSXObjects::WriteMergedCell(TXPGBase* AElement, bool& AWriteElement) {
  // Each call with an element hands out one merged area and leaves the cursor behind it; false
  // tells the writer that the list is used up.
  const TXc12MergedCells& merged = FContext.CurrSheet->MergedCells();
  if (!AElement) {
    AWriteElement = merged.Count() > 0;
    return;
  }
  while (FCurrMergeCell < merged.Count()) {
    // The cursor moves on before the area is looked at, so an area without A1 text is passed over
    // and not met again on the next call.
    const TXc12MergedCell* cell = merged.Items(FCurrMergeCell++);
    const std::u16string ref = CellAreaToA1Text(cell->Ref());
    if (ref.empty()) continue;
    static_cast<xlsx::TCT_MergeCell*>(AElement)->SetRef(ref);
    AWriteElement = true;
    return;
  }
  AWriteElement = false;
}

void TXLSWriteXLSXObjects::WriteHyperlink(TXPGBase* AElement, bool& AWriteElement) {
  // Works through the links as WriteMergedCell does through the merged cells, with its own cursor.
  // A link with an outside address also adds a relationship to the current sheet part, so
  // FContext.OPCSheet has to be that part by now.
  const TXc12Hyperlinks& links = FContext.CurrSheet->Hyperlinks();
  if (!AElement) {
    AWriteElement = links.Count() > 0;
    return;
  }
  while (FCurrHyperlink < links.Count()) {
    const TXc12Hyperlink* link = links.Items(FCurrHyperlink++);
    const std::u16string ref = CellAreaToA1Text(link->Ref());
    if (ref.empty()) continue;
    auto* out = static_cast<xlsx::TCT_Hyperlink*>(AElement);
    out->SetRef(ref);
    out->SetTooltip(link->Tooltip());
    out->SetDisplay(link->Display());
    // A link within the workbook carries its target in the address, which goes out as the location
    // and needs no relationship. Other links keep their location, and their address goes into a
    // relationship of which the element holds only the id.
    if (link->HyperlinkType() == xhltWorkbook) {
      out->SetLocation(link->RawAddress());
    } else {
      out->SetLocation(link->Location());
      // A link without an address leads nowhere outside; its location (if
      // any) is all it has.
      if (!link->RawAddress().empty())
        out->SetR_Id(FContext.Manager->FileData().OPC().CreateHyperlink(FContext.OPCSheet, link->RawAddress())->Id());
    }
    AWriteElement = true;
    return;
  }
  AWriteElement = false;
}

// ---------------------------------------------------------------------------
// VML drawing

std::string TXLSWriteXLSXObjects::MakeVmlDrawing(TXc12DataWorksheet& ASheet) {
  TXpgSimpleDOM& vml = ASheet.VmlDrawing();
  TXc12Comments& comments = ASheet.Comments();
  // The default goes into the sheet's own tree here, not just into the copy made below.
  if (vml.Empty()) vml.LoadFromString(kDefaultVml);
  // The sheet's tree stays as it is; the part is a copy with the note
  // shapes of the comments as they stand now. A tree that is not a VML
  // drawing gives way to the default one, never to an empty part.
  TXpgSimpleDOM out;
  const TXpgDOMNode* first = vml.Root()->Count() > 0 ? vml.Root()->Items(0) : nullptr;
  if (first && first->QName() == u"xml") {
    // A clone, so that the note shapes inserted below land in the copy and not in the sheet's
    // tree.
    out.Root()->Insert(first->Clone());
  } else {
    out.LoadFromString(kDefaultVml);
  }
  // Both branches above leave a root element in out, so index 0 exists and is the element that
  // takes the shapes.
  TXpgDOMNode* xml = out.Root()->Items(0);
  for (int32_t i = 0; i < comments.Count(); ++i) {
    TXc12Comment* comment = comments.Items(i);
    // No shape for a comment the comments part leaves out (and warns of).
    if (!CellInSheetLimits(comment->Col(), comment->Row())) continue;
    // The order matters: SetDefault provides a shape where the comment has none, UpdateVML brings
    // it up to date with the comment, and only then is it cloned into the drawing.
    if (!comment->VML()) comment->SetDefault();
    comment->UpdateVML();
    xml->Insert(comment->VML()->Clone());
  }
  TMemoryStream stream;
  out.SaveToStream(stream);
  return std::string(stream.Bytes());
}

std::u16string TXLSWriteXLSXObjects::WriteVmlDrawing(TXc12DataWorksheet& ASheet) {
  // An empty id means that no part was created. Any one of the three is enough for a part: a tree,
  // a comment, or bytes kept from reading.
  const std::string& read = ASheet.VmlDrawingBytes();
  if (ASheet.VmlDrawing().Empty() && ASheet.Comments().Count() == 0 && read.empty()) return {};
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  // Stepping by the number of sheets keeps the sheets out of each other's way: with three sheets,
  // index 0 tries 1, 4, 7 and index 1 tries 2, 5, 8. A step of 1 could take the name a later sheet
  // expects.
  int32_t n = ASheet.Index() + 1;
  // A kept part of another sheet may carry the name.
  while (PartNameTaken(opc.Root(), u"xl/drawings/vmlDrawing" + IntToText(n) + u".vml"))
    n += FContext.Manager->Worksheets().Count();
  TOPCItem* item = opc.CreateVmlDrawing(FContext.OPCSheet, n);
  // The part as read while the model would make the part it made right
  // after reading.
  const std::string made = MakeVmlDrawing(ASheet);
  // The comparison is byte for byte, so it rests on MakeVmlDrawing giving the same text for an
  // unchanged model. Any difference, such as an edited or deleted note, sends out the made text in
  // place of the read one. Both strings outlive the write below, which matters because the stream
  // is given a view.
  TPointerMemoryStream stream(!read.empty() && made == ASheet.VmlDrawingMade() ? std::string_view(read)
                                                                              : std::string_view(made));
  opc.ItemWrite(item, stream);
  opc.ItemClose(item);

  // The relationships of the VML part under the ids its shapes name them
  // by, with the parts they lead to.
  TXLSSavedFileDataList& parts = ASheet.VmlDrawingParts();
  // Kept parts bring their own relationships, so the relationship lines are not looked at when
  // there are any.
  if (parts.Count() > 0) {
    TXLSWriteXLSXKeptParts(FContext).WriteKeptList(parts, item);
    return item->Id();
  }
  // Relationship lines alone (a tree not read from a package) lead to parts
  // kept elsewhere; one whose part is not in the package would lead nowhere
  // and is left out.
  const std::u16string folder = item->AbsolutePath();
  const TStringList& rels = ASheet.VmlDrawingRels();
  for (int32_t i = 0; i < rels.Count(); ++i) {
    const std::u16string& line = rels.Strings(i);
    // A line is split at its first '&': "rId1&../media/image1.png" gives "rId1" and
    // "../media/image1.png". A later '&' stays in the target, and a line without one is skipped.
    const size_t at = line.find(u'&');
    if (at == std::u16string::npos) continue;
    const std::u16string target = line.substr(at + 1);
    // The target is resolved only for this lookup; from folder "xl/drawings" the one above is
    // looked up as "xl/media/image1.png". The relationship itself keeps the relative text.
    if (!PartNameTaken(opc.Root(), ResolveTarget(folder, target))) continue;
    item->AddNew(line.substr(0, at), target)->Close();
  }
  return item->Id();
}

// ---------------------------------------------------------------------------
// Tables

void TXLSWriteXLSXObjects::WriteTable(TXc12Table& ATable, xlsx::TCT_TableParts& AParts) {
  // The part is created first because the sheet's table list needs its relationship id. The model
  // is then copied into the one table element of the context, which is saved to the part and
  // emptied again. AParts belongs to the sheet being written, which therefore has to be saved
  // after its tables.
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  TOPCItem* item = opc.CreateTable(FContext.OPCSheet);
  AParts.TablePartXpgList()->Add()->SetR_Id(item->Id());
  // Set again after each table, so the count is right whichever table turns out to be the last.
  AParts.SetCount_(static_cast<uint32_t>(AParts.TablePartXpgList()->Count()));

  xlsx::TCT_Table* out = FContext.XML->Table();
  // The element is shared by all tables, and several fields below are filled only under a
  // condition. Without clearing, a table without a filter, say, could go out with the filter of
  // the table before it.
  out->Clear();
  TStringXpgList* attributes = FContext.XML->Root()->RootAttributes();
  TXLSWriteXLSXContext::AddRootNamespaces(*attributes, false);
  out->SetId(ATable.Id());
  out->SetName(ATable.Name());
  out->SetDisplayName(ATable.DisplayName());
  out->SetComment(ATable.Comment());
  out->SetRef(CellAreaToA1Text(ATable.Ref()));
  out->SetTableType(ModelToXLSX(ATable.TableType()));
  out->SetHeaderRowCount(ATable.HeaderRowCount());
  out->SetInsertRow(ATable.InsertRow());
  out->SetInsertRowShift(ATable.InsertRowShift());
  out->SetTotalsRowCount(ATable.TotalsRowCount());
  out->SetTotalsRowShown(ATable.TotalsRowShown());
  out->SetPublished_(ATable.Published());
  out->SetHeaderRowDxfId(ATable.HeaderRowDxfId());
  out->SetDataDxfId(ATable.DataDxfId());
  out->SetTotalsRowDxfId(ATable.TotalsRowDxfId());
  out->SetHeaderRowBorderDxfId(ATable.HeaderRowBorderDxfId());
  out->SetTableBorderDxfId(ATable.TableBorderDxfId());
  out->SetTotalsRowBorderDxfId(ATable.TotalsRowBorderDxfId());
  out->SetHeaderRowCellStyle(ATable.HeaderRowCellStyle());
  out->SetDataCellStyle(ATable.DataCellStyle());
  out->SetTotalsRowCellStyle(ATable.TotalsRowCellStyle());
  out->SetConnectionId(ATable.ConnectionId());
  // The filter and the sort state are filled only when the table has them: a filter by its
  // assigned area, a sort by having at least one condition.
  if (CellAreaAssigned(ATable.AutoFilter().Ref()))
    TXLSWriteXLSXSheet::WriteAutoFilter(ATable.AutoFilter(), *out->AutoFilter());
  if (ATable.SortState().SortConditions().Count() > 0)
    TXLSWriteXLSXSheet::WriteSortState(ATable.SortState(), *out->SortState());
  const TXc12TableColumns& columns = ATable.TableColumns();
  // The count can be set ahead of the loop because the loop adds exactly one element per column
  // and skips none.
  out->TableColumns()->SetCount_(columns.Count());
  for (int32_t i = 0; i < columns.Count(); ++i) {
    const TXc12TableColumn* column = columns.Items(i);
    xlsx::TCT_TableColumn* co = out->TableColumns()->TableColumnXpgList()->Add();
    co->SetId(column->Id());
    co->SetUniqueName(column->UniqueName());
    co->SetName(column->Name());
    co->SetTotalsRowFunction(ModelToXLSX(column->TotalsRowFunction()));
    co->SetTotalsRowLabel(column->TotalsRowLabel());
    co->SetQueryTableFieldId(column->QueryTableFieldId());
    co->SetHeaderRowDxfId(column->HeaderRowDxfId());
    co->SetDataDxfId(column->DataDxfId());
    co->SetTotalsRowDxfId(column->TotalsRowDxfId());
    co->SetHeaderRowCellStyle(column->HeaderRowCellStyle());
    co->SetDataCellStyle(column->DataCellStyle());
    co->SetTotalsRowCellStyle(column->TotalsRowCellStyle());
    // Both formulas go by their content; the array flag of an empty formula is not written.
    if (!column->CalculatedColumnFormula().Content().empty()) {
      co->CalculatedColumnFormula()->SetArray_(column->CalculatedColumnFormula().Array());
      co->CalculatedColumnFormula()->SetContent(column->CalculatedColumnFormula().Content());
    }
    if (!column->TotalsRowFormula().Content().empty()) {
      co->TotalsRowFormula()->SetArray_(column->TotalsRowFormula().Array());
      co->TotalsRowFormula()->SetContent(column->TotalsRowFormula().Content());
    }
    const TXc12XmlColumnPr& xmlPr = column->XmlColumnPr();
    // The XPath decides whether the column is mapped to XML; without it the map id and the data
    // type are dropped too.
    if (!xmlPr.Xpath().empty()) {
      co->XmlColumnPr()->SetMapId(xmlPr.MapId());
      co->XmlColumnPr()->SetXpath(xmlPr.Xpath());
      co->XmlColumnPr()->SetDenormalized(xmlPr.Denormalized());
      co->XmlColumnPr()->SetXmlDataType(ModelToXLSX(xmlPr.XmlDataType()));
    }
  }
  const TXc12TableStyleInfo& style = ATable.TableStyleInfo();
  out->TableStyleInfo()->SetName(style.Name());
  out->TableStyleInfo()->SetShowFirstColumn(style.ShowFirstColumn());
  out->TableStyleInfo()->SetShowLastColumn(style.ShowLastColumn());
  out->TableStyleInfo()->SetShowRowStripes(style.ShowRowStripes());
  out->TableStyleInfo()->SetShowColumnStripes(style.ShowColumnStripes());

  TMemoryStream stream;
  FContext.XML->SaveToStream(stream, xlsx::TCT_Table::kDesc);
  opc.ItemWrite(item, stream);
  opc.ItemClose(item);
  // The root attributes are shared with the other parts saved through this XML object, so the
  // namespaces added above are taken off again before the next save.
  out->Clear();
  attributes->Clear();

  // The query table is related from the table part, not from the sheet, and is written from its
  // own tree without passing through the shared XML object.
  if (!ATable.QueryTable().Empty()) {
    TOPCItem* query = opc.CreateQueryTable(item);
    TMemoryStream queryStream;
    ATable.QueryTable().SaveToStream(queryStream);
    opc.ItemWrite(query, queryStream);
    opc.ItemClose(query);
  }
}

// ---------------------------------------------------------------------------
// Chart sheets

void TXLSWriteXLSXObjects::WriteChartsheetElement(TXc12DataWorksheet& ASheet, xlsx::TCT_Chartsheet& AElement) {
  // Fills AElement and leaves saving it to the caller. Besides that it changes only the context's
  // KeptPictureId and whatever BackgroundId does for the sheet.
  const TXc12SheetPr& sheetPr = ASheet.SheetPr();
  AElement.SheetPr()->SetPublished_(sheetPr.Published_());
  AElement.SheetPr()->SetCodeName(sheetPr.CodeName());
  // An unassigned colour leaves the tab colour element untouched.
  if (sheetPr.TabColor().ColorType != exctUnassigned)
    TXLSWriteXLSXStyles::WriteColor(sheetPr.TabColor(), *AElement.SheetPr()->TabColor());
  for (int32_t i = 0; i < ASheet.SheetViews().Count(); ++i) {
    const TXc12SheetView* view = ASheet.SheetViews().Items(i);
    xlsx::TCT_ChartsheetView* out = AElement.SheetViews()->SheetViewXpgList()->Add();
    out->SetZoomScale(static_cast<uint32_t>(view->ZoomScale()));
    // A negative id is raised to 0 first; cast as it is, -1 would become 4294967295.
    out->SetWorkbookViewId(static_cast<uint32_t>(std::max(view->WorkbookViewId(), 0)));
    out->SetZoomToFit(view->ZoomToFit());
  }
  // A chart sheet has at least one view.
  if (ASheet.SheetViews().Count() == 0) AElement.SheetViews()->SheetViewXpgList()->Add()->SetWorkbookViewId(0);
  AElement.SheetProtection()->SetPassword(ASheet.SheetProtection().Password());
  AElement.SheetProtection()->SetObjects(ASheet.SheetProtection().Objects());
  {
    const TXc12SheetProtection& protection = ASheet.SheetProtection();
    AElement.SheetProtection()->SetAlgorithmName(protection.AlgorithmName());
    AElement.SheetProtection()->SetHashValue(protection.HashValue());
    AElement.SheetProtection()->SetSaltValue(protection.SaltValue());
    // The spin count belongs to the hashed form of protection. With an empty hash and a count of 0
    // it stays unset, while a hash with a count of 0 still writes the 0.
    if (!protection.HashValue().empty() || protection.SpinCount() != 0)
      AElement.SheetProtection()->SetSpinCount(protection.SpinCount());
  }
  TXLSWriteXLSXSheet::WritePageMargins(ASheet.PageMargins(), *AElement.PageMargins());
  TXLSWriteXLSXSheet::WriteHeaderFooter(ASheet.HeaderFooter(), *AElement.HeaderFooter());
  // Assigned for every chart sheet, so the id left by the sheet before it is replaced.
  FContext.KeptPictureId = TXLSWriteXLSXSheet(FContext).BackgroundId(ASheet);
  for (int32_t i = 0; i < ASheet.WebPublishItems().Count(); ++i) {
    const TXc12WebPublishItem* item = ASheet.WebPublishItems().Items(i);
    xlsx::TCT_WebPublishItem* out = AElement.WebPublishItems()->WebPublishItemXpgList()->Add();
    // Raised to 0 for the same reason as the view id above.
    out->SetId(static_cast<uint32_t>(std::max(item->Id(), 0)));
    out->SetDivId(item->DivId());
    out->SetSourceType(ModelToXLSX(item->SourceType()));
    out->SetSourceRef(CellAreaToA1Text(item->SourceRef()));
    out->SetSourceObject(item->SourceObject());
    out->SetDestinationFile(item->DestinationFile());
    out->SetTitle(item->Title());
    out->SetAutoRepublish(item->AutoRepublish());
  }
  // Without items the container is not touched at all, not even to set a count of 0.
  if (ASheet.WebPublishItems().Count() > 0)
    AElement.WebPublishItems()->SetCount_(static_cast<uint32_t>(ASheet.WebPublishItems().Count()));
}

}  // namespace xls
