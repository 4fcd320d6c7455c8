// The workbook part, written last: it lists the sheet parts by the
// relationship ids they received, and it creates the external-link parts.

#include "workbook/xlsx/XLSWriteXLSXWorkbook.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXWorkbookMaps.h"
#include "gen/workbook/xlsx/XpgXLink.h"
#include "platform/Exception.h"
#include "platform/NumberText.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/formula/XLSFormulaEncoder.h"
#include "workbook/formula/XLSFormulaHandler.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSWriteXLSXContext.h"
#include "workbook/xlsx/XLSWriteXLSXKeptParts.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

namespace {

// A cached value as the package writes it: Booleans as 1 and 0, numbers in
// their shortest exact form.
std::u16string CachedValueText(const TXc12XCellValue& AValue) {
  // Types without a case of their own, x12ctNil among them, give an empty text. WriteExternalLink
  // relies on this for nil DDE values, which it stores with their type and an empty val.
  switch (AValue.Type_()) {
    case x12ctBoolean: return AValue.AsBoolean() ? u"1" : u"0";
    case x12ctError: return CellErrorToErrorText(AValue.AsError());
    case x12ctFloat: return XmlFloatToStr(AValue.AsFloat());
    case x12ctString: return AValue.AsString();
    default: return {};
  }
}

// The definition of a print area or print titles as the package gives it:
// each area behind its quoted sheet name, whole columns as $A:$B and whole
// rows as $1:$3 (the form other readers take titles in), joined by commas;
// empty when the definition is not such a list of areas.
std::u16string PrintNameText(const TXLSFormulaContext& AContext, const TXc12DefinedName& AName) {
  std::vector<TXLS3dCellArea> areas;
  // One token that is no area fails the whole list. The empty result makes WriteDefinedName fall
  // back on the decoder or the stored text.
  if (!PtgsToAreas(AContext, AName.Ptgs(), AName.PtgsSz(), areas)) return {};
  std::u16string text;
  for (const TXLS3dCellArea& a : areas) {
    if (!text.empty()) text += u',';
    text += QuoteSheetName(AContext.SheetName(a.SheetIndex)) + u"!";
    // Bounds count from 0, so rows 0 to 2 over all columns give $1:$3. An area that covers the
    // whole sheet meets this test and the next one; this one comes first, so it is written as a
    // range of rows.
    if (a.Col1 == 0 && a.Col2 == XLS_MAXCOL)
      text += RowRangeToA1Text(a.Row1, a.Row2, true);
    else if (a.Row1 == 0 && a.Row2 == XLS_MAXROW)
      text += ColRangeToA1Text(a.Col1, a.Col2, true);
    else
      text += AreaToA1TextAbs(a.Col1, a.Row1, a.Col2, a.Row2, true, true, true, true);
  }
  return text;
}

}  // namespace

// Fills the workbook element from the model, then streams it into the workbook part. Defined names
// are not added to the element: WriteDefinedName supplies them one at a time while SaveToStream
// runs. FContext must already hold the sheet relationship ids and the pivot cache lists, because
// the element only refers to those parts.
void TXLSWriteXLSXWorkbook::Write() {
  TXc12DataWorkbook& data = FContext.Manager->Workbook();
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  xlsx::TCT_Workbook* element = FContext.XML->Workbook();
  // The element belongs to the document shared through FContext.XML, and the code below appends to
  // its lists. Entries left in it would be written again beside the new ones.
  element->Clear();

  // Sheets: ids are renumbered on every save.
  const TXc12DataWorksheets& sheets = FContext.Manager->Worksheets();
  // SheetIds runs parallel to the worksheets by position. The second bound keeps the index inside
  // it, and a sheet that got no relationship id is not listed.
  for (int32_t i = 0; i < sheets.Count() && i < static_cast<int32_t>(FContext.SheetIds.size()); ++i) {
    const TXc12DataWorksheet* sheet = sheets.Items(i);
    xlsx::TCT_Sheet* item = element->Sheets()->SheetXpgList()->Add();
    item->SetName(sheet->Name());
    item->SetSheetId(i + 1);
    item->SetState(ModelToXLSXSheetState(sheet->State()));
    item->SetR_Id(FContext.SheetIds[static_cast<size_t>(i)]);
  }

  CopyFromModel(data.FileVersion(), *element->FileVersion());
  CopyFromModel(data.FileSharing(), *element->FileSharing());
  CopyFromModel(data.WorkbookPr(), *element->WorkbookPr());
  CopyFromModel(data.WorkbookProtection(), *element->WorkbookProtection());

  // A workbook always has a window.
  if (data.BookViews().Count() == 0) data.BookViews().Clear(true);
  for (int32_t i = 0; i < data.BookViews().Count(); ++i) {
    const TXc12BookView* view = data.BookViews().Items(i);
    xlsx::TCT_BookView* out = element->BookViews()->WorkbookViewXpgList()->Add();
    // The copy comes first because the line below it replaces the active tab. With three sheets,
    // an active tab of 5 or -1 is written as 0, the first sheet.
    CopyFromModel(*view, *out);
    // The active sheet must be one of the sheets.
    out->SetActiveTab(view->ActiveTab() >= 0 && view->ActiveTab() < sheets.Count() ? view->ActiveTab() : 0);
  }

  const TXc12FunctionGroups& groups = data.FunctionGroups();
  element->FunctionGroups()->SetBuiltInGroupCount(groups.BuiltInGroupCount());
  for (int32_t i = 0; i < groups.Count(); ++i)
    element->FunctionGroups()->FunctionGroupXpgList()->Add()->SetName(groups.Items(i));

  // Formulas name an external book by its position in this list, [1] being the first, so the
  // references must keep the model's order. Each link part is written and closed before its id is
  // entered here.
  for (int32_t i = 0; i < FContext.Manager->XLinks().Count(); ++i) {
    const std::u16string id = WriteExternalLink(i + 1);
    element->ExternalReferences()->ExternalReferenceXpgList()->Add()->SetR_Id(id);
  }
  WritePivotCaches(*element);

  const TXc12CalcPr& calc = data.CalcPr();
  xlsx::TCT_CalcPr* cpr = element->CalcPr();
  cpr->SetCalcId(0);
  // A mode past cmAutoExTables, the last one accepted here, is written as automatic.
  cpr->SetCalcMode(ModelToXLSX(calc.CalcMode() <= cmAutoExTables ? calc.CalcMode() : cmAutomatic));
  // The package's default is the single-precision 0.001; the model's
  // double 0.001 is the same setting.
  if (std::fabs(calc.IterateDelta() - 0.001) > 1e-12) cpr->SetIterateDelta(calc.IterateDelta());
  CopyFromModel(calc, *cpr);

  // Defined names stream through the events; without a live name there is
  // no definedNames element.
  TXc12DefinedNames& names = data.DefinedNames();
  // Deleted names stay in the list, so its count alone does not tell whether anything will be
  // written. The search stops at the first live name.
  bool anyName = false;
  for (int32_t i = 0; i < names.Count() && !anyName; ++i) anyName = !names.Items(i)->Deleted();
  // These two fields are the cursor that WriteDefinedName moves through the list. They must be
  // reset before SaveToStream, or a second Write on the same object would start where the first
  // one ended.
  FCurrCount = names.Count();
  FCurrIndex = 0;
  if (anyName) {
    // The index is 0 only until WriteDefinedName takes its first name, so the enclosing element is
    // granted once and refused if asked for after that.
    element->SetOnWriteDefinedNames([this](TXPGBase*, bool& AWrite) { AWrite = FCurrIndex == 0; });
    // The handler fills the element with the next live name on each call and ends the sequence by
    // answering false.
    element->DefinedNames()->SetOnWriteDefinedName([this](TXPGBase* AName, bool& AWrite) {
      WriteDefinedName(*static_cast<xlsx::TCT_DefinedName*>(AName), AWrite);
    });
  }

  // A new workbook's OLE area (all bounds 0) is no area it was given.
  const TXLSCellArea& ole = data.OleSize();
  if (CellAreaAssigned(ole) && !(ole.Col1 == 0 && ole.Row1 == 0 && ole.Col2 == 0 && ole.Row2 == 0))
    element->OleSize()->SetRef(CellAreaToA1Text(ole));

  for (int32_t i = 0; i < data.CustomWorkbookViews().Count(); ++i) {
    const TXc12CustomWorkbookView* view = data.CustomWorkbookViews().Items(i);
    xlsx::TCT_CustomWorkbookView* out = element->CustomWorkbookViews()->CustomWorkbookViewXpgList()->Add();
    CopyFromModel(*view, *out);
  }

  CopyFromModel(data.SmartTagPr(), *element->SmartTagPr());
  for (int32_t i = 0; i < data.SmartTagTypes().Count(); ++i) {
    CopyFromModel(*data.SmartTagTypes().Items(i), *element->SmartTagTypes()->SmartTagTypeXpgList()->Add());
  }
  CopyFromModel(data.WebPublishing(), *element->WebPublishing());
  for (int32_t i = 0; i < data.FileRecoveryPrs().Count(); ++i) {
    CopyFromModel(*data.FileRecoveryPrs().Items(i), *element->FileRecoveryPrXpgList()->Add());
  }
  for (int32_t i = 0; i < data.WebPublishObjects().Count(); ++i) {
    const TXc12WebPublishObject* object = data.WebPublishObjects().Items(i);
    xlsx::TCT_WebPublishObject* out = element->WebPublishObjects()->WebPublishObjectXpgList()->Add();
    out->SetId(object->Id());
    out->SetDivId(object->DivId());
    out->SetSourceObject(object->SourceObject());
    out->SetDestinationFile(object->DestinationFile());
    out->SetTitle(object->Title());
    out->SetAutoRepublish(object->AutoRepublish());
  }
  if (data.WebPublishObjects().Count() > 0) element->WebPublishObjects()->SetCount_(data.WebPublishObjects().Count());

  // The lists of the kept slicer and timeline caches, by the ids those
  // parts were written under (before this part).
  if (const TXPGAnyElement* extensions = data.Extensions())
    if (std::unique_ptr<TXPGAnyElement> kept =
            TXLSWriteXLSXKeptParts(FContext).KeptExtensions(*extensions, *opc.Workbook(), u"the workbook"))
      for (int32_t i = 0; i < kept->Count(); ++i)
        element->ExtLst()->ExtXpgList()->Add(kept->Items(i)->ElementName())->Assign(*kept->Items(i));

  // The namespaces go on the root of the shared document, so they must be there before it is saved
  // and are removed again at the end.
  TXLSWriteXLSXContext::AddRootNamespaces(*FContext.XML->Root()->RootAttributes(), true);
  TMemoryStream stream;
  {
    // The handlers capture this object, while the element lives on in the shared document. If
    // saving throws, they must still be removed, or a later save through that document could call
    // into an object that is gone. The guard acts only when the scope is left by an exception; the
    // normal path removes them after the block.
    const auto onFailure = OnScopeFailure([&] {
      element->SetOnWriteDefinedNames(nullptr);
      element->DefinedNames()->SetOnWriteDefinedName(nullptr);
    });
    // The defined-name handlers run inside this call, so the cursor, the handlers and the rest of
    // the element must be complete by now.
    FContext.XML->SaveToStream(stream, xlsx::TCT_Workbook::kDesc);
  }
  element->SetOnWriteDefinedNames(nullptr);
  element->DefinedNames()->SetOnWriteDefinedName(nullptr);
  opc.ItemWrite(opc.Workbook(), stream);
  opc.ItemClose(opc.Workbook());
  // The part is already in the package, so the shared element and the root attributes are emptied
  // for whatever uses the document next.
  element->Clear();
  FContext.XML->Root()->RootAttributes()->Clear();
}

// Called back during SaveToStream, once for each name wanted. It moves the cursor to the next live
// name, fills AName and answers true, or answers false at the end of the list. With four names of
// which the second is deleted, three calls answer true and the fourth answers false.
void TXLSWriteXLSXWorkbook::WriteDefinedName(xlsx::TCT_DefinedName& AName, bool& AWriteElement) {
  const TXc12DefinedNames& names = FContext.Manager->Workbook().DefinedNames();
  while (FCurrIndex < FCurrCount) {
    // The cursor moves before the test for deletion, so a skipped name is not met again and the
    // loop ends.
    const TXc12DefinedName* name = names.Items(FCurrIndex++);
    if (name->Deleted()) continue;
    // A built-in name goes out under the reserved text for its kind, not under the name the model
    // stores.
    AName.SetName(name->BuiltIn() == bnNone ? name->Name() : BuiltInNameText(name->BuiltIn()));
    AName.SetHidden(name->Hidden());
    AName.SetFunction_(name->Function_());
    AName.SetVbProcedure(name->VbProcedure());
    AName.SetXlm(name->Xlm());
    AName.SetPublishToServer(name->PublishToServer());
    AName.SetWorkbookParameter(name->WorkbookParameter());
    AName.SetComment(name->Comment());
    AName.SetCustomMenu(name->CustomMenu());
    AName.SetDescription(name->Description());
    AName.SetHelp(name->Help());
    AName.SetStatusBar(name->StatusBar());
    // Other values, such as a negative id, leave the attribute unset, which makes the name valid
    // for the whole workbook.
    if (name->LocalSheetId() >= 0 && name->LocalSheetId() <= 65534) AName.SetLocalSheetId(name->LocalSheetId());
    // The definition in its file form: a compiled formula decoded with the
    // package's separators and function prefixes, else the text it holds.
    std::u16string content;
    // The definition comes from the first source that gives a text: the area list for print areas
    // and titles, then the formula decoder, then the stored content. The first two need a compiled
    // formula and a formula handler.
    if (name->Ptgs() && FContext.Formulas && (name->BuiltIn() == bnPrintArea || name->BuiltIn() == bnPrintTitles))
      content = PrintNameText(FContext.Formulas->Context(), *name);
    // Names that are a plain reference or area skip the decoder and take their stored content. A
    // print name gets here only if PrintNameText returned nothing.
    if (content.empty() && name->Ptgs() && FContext.Formulas && name->SimpleName() != xsntRef &&
        name->SimpleName() != xsntArea) {
      // A formula that cannot be decoded must not stop the save. The partial text is dropped, so
      // the stored content is used for this name.
      try {
        content = FContext.Formulas->DecodeFormula(nullptr, name->LocalSheetId(), name->Ptgs(), name->PtgsSz(), true);
      } catch (const EXLSException&) {
        content.clear();
      }
      // The decoder can also return this marker in place of a formula. It counts as no result, so
      // that it does not end up in the file as a definition.
      if (content == u"???") content.clear();
    }
    if (content.empty()) content = name->Content();
    AName.SetContent(std::move(content));
    AWriteElement = true;
    return;
  }
  AWriteElement = false;
}

// Writes one link as a part of its own, using a local document, and returns the relationship id by
// which the workbook element refers to it. ANumber counts from 1, so link 1 is item 0 of the
// model's list.
std::u16string TXLSWriteXLSXWorkbook::WriteExternalLink(int32_t ANumber) {
  TOPC_XLSX& opc = FContext.Manager->FileData().OPC();
  const TXc12ExternalLink& link = *FContext.Manager->XLinks().Items(ANumber - 1);
  // The part has to exist before the content is built, because the OLE and external-book forms
  // attach the relationship for their file path to it.
  TOPCItem* item = opc.CreateXLink(ANumber);
  xlink::TXPGDocXLink doc;
  xlink::TCT_ExternalLink* out = doc.ExternalLink();
  TStringXpgList* attributes = doc.Root()->RootAttributes();

  const TXc12XExternalBook& book = link.ExternalBook();
  const TXc12DdeLink& dde = link.DdeLink();
  const TXc12OleLink& ole = link.OleLink();
  // The kind of link is decided by what it holds: items or a service name make it DDE, items or a
  // file name make it OLE, and anything else is written as an external book, even if it is empty.
  if (dde.Count() > 0 || !dde.DdeService().empty()) {
    // The DDE form sets no relationship id; the two other forms do and pass true here.
    TXLSWriteXLSXContext::AddRootNamespaces(*attributes, false);
    xlink::TCT_DdeLink* d = out->DdeLink();
    d->SetDdeService(dde.DdeService());
    d->SetDdeTopic(dde.DdeTopic());
    for (int32_t i = 0; i < dde.Count(); ++i) {
      const TXc12DdeItem* ddeItem = dde.Items(i);
      xlink::TCT_DdeItem* di = d->DdeItems()->DdeItemXpgList()->Add();
      di->SetName(ddeItem->Name());
      di->SetOle(ddeItem->Ole());
      di->SetAdvise(ddeItem->Advise());
      di->SetPreferPic(ddeItem->PreferPic());
      const TXc12DdeValues& values = ddeItem->Values();
      // An item without cached values keeps its name and flags, but no rows, columns or values are
      // set for it.
      if (values.Count() == 0) continue;
      di->Values()->SetRows(values.Rows());
      di->Values()->SetCols(values.Cols());
      for (int32_t v = 0; v < values.Count(); ++v) {
        const TXc12DdeValue* value = values.Items(v);
        xlink::TCT_DdeValue* dv = di->Values()->ValueXpgList()->Add();
        // A nil value keeps its place in the list, with a type of its own, because the values are
        // matched to the grid of rows and columns by order alone.
        switch (value->Type_()) {
          case x12ctNil: dv->SetT(xlink::stdvtNil); break;
          case x12ctBoolean: dv->SetT(xlink::stdvtB); break;
          case x12ctError: dv->SetT(xlink::stdvtE); break;
          case x12ctString: dv->SetT(xlink::stdvtStr); break;
          default: dv->SetT(xlink::stdvtN); break;
        }
        dv->SetVal(CachedValueText(*value));
      }
    }
  } else if (ole.Count() > 0 || !ole.Filename().empty()) {
    TXLSWriteXLSXContext::AddRootNamespaces(*attributes, true);
    xlink::TCT_OleLink* o = out->OleLink();
    // The file path itself is stored in a relationship of the link part; the element holds only
    // the id of that relationship.
    o->SetR_Id(opc.CreateXLinkPath(item, ole.Filename())->Id());
    o->SetProgId(ole.ProgId());
    for (int32_t i = 0; i < ole.Count(); ++i) {
      const TXc12OleItem* oleItem = ole.Items(i);
      xlink::TCT_OleItem* oi = o->OleItems()->OleItemXpgList()->Add();
      oi->SetName(oleItem->Name());
      oi->SetIcon(oleItem->Icon());
      oi->SetAdvise(oleItem->Advice());
      oi->SetPreferPic(oleItem->PreferPic());
    }
  } else {
    TXLSWriteXLSXContext::AddRootNamespaces(*attributes, true);
    xlink::TCT_ExternalBook* b = out->ExternalBook();
    b->SetR_Id(opc.CreateXLinkPath(item, book.Filename())->Id());
    // The sheet ids of the names and cached cells below are positions in this list, so the order
    // must stay that of the model.
    for (int32_t i = 0; i < book.SheetNames().Count(); ++i)
      b->SheetNames()->SheetNameXpgList()->Add()->SetVal(book.SheetNames().Strings(i));
    for (int32_t i = 0; i < book.DefinedNames().Count(); ++i) {
      const TXc12XDefinedName* name = book.DefinedNames().Items(i);
      xlink::TCT_ExternalDefinedName* dn = b->DefinedNames()->DefinedNameXpgList()->Add();
      dn->SetName(name->Name());
      dn->SetRefersTo(name->RefersTo());
      // A name of the whole book has no sheet id (read as -1).
      if (name->SheetId() >= 0) dn->SetSheetId(name->SheetId());
    }
    for (int32_t s = 0; s < book.SheetDataSet().Count(); ++s) {
      const TXc12XSheetData* sheetData = book.SheetDataSet().SheetData(s);
      xlink::TCT_ExternalSheetData* sd = b->SheetDataSet()->SheetDataXpgList()->Add();
      sd->SetSheetId(sheetData->SheetId());
      sd->SetRefreshError(sheetData->RefreshError());
      for (int32_t r = 0; r < sheetData->Count(); ++r) {
        const TXc12XRow* row = sheetData->Rows(r);
        xlink::TCT_ExternalRow* er = sd->RowXpgList()->Add();
        // Rows count from 0 in the model and from 1 in the package, so row 0 is written as 1.
        er->SetR(row->Row() + 1);
        for (int32_t c = 0; c < row->Count(); ++c) {
          const TXc12XCell* cell = row->Cells(c);
          xlink::TCT_ExternalCell* ec = er->CellXpgList()->Add();
          ec->SetR(cell->CellRef());
          ec->SetVm(cell->ValueMetadata());
          switch (cell->Type_()) {
            // This continues the loop over the cells, not just the switch: an empty cell is
            // written with its reference and value metadata, but without a type or a value.
            case x12ctNil: continue;
            case x12ctBoolean: ec->SetT(xlink::stectB); break;
            case x12ctError: ec->SetT(xlink::stectE); break;
            case x12ctString: ec->SetT(xlink::stectStr); break;
            default: ec->SetT(xlink::stectN); break;
          }
          ec->SetV(CachedValueText(*cell));
        }
      }
    }
  }
  TMemoryStream stream;
  doc.SaveToStream(stream);
  // The content goes in only now, after the path relationships were created, and the part is
  // closed before its id is handed back.
  opc.ItemWrite(item, stream);
  opc.ItemClose(item);
  return item->Id();
}

// Joins two lists: a kept pivot table gives a cache id and a definition name, and the kept caches
// give the relationship id for that name. Tables (3, A), (3, A) and (5, B) with definitions A and
// B give two entries, 3 and 5.
void TXLSWriteXLSXWorkbook::WritePivotCaches(xlsx::TCT_Workbook& AElement) {
  // This is a copy, so adding the kept caches does not change the context's list. As it comes
  // first, a cache already listed there wins over a kept one with the same id.
  std::vector<std::pair<int32_t, std::u16string>> caches = FContext.PivotCaches;
  for (const auto& table : FContext.KeptPivotTables) {
    const int32_t cacheId = table.first;
    const std::u16string& name = table.second;
    const auto definition = std::find_if(FContext.KeptPivotCaches.begin(), FContext.KeptPivotCaches.end(),
                                         [&](const auto& AItem) { return AItem.first == name; });
    // A table whose definition is not among the kept caches adds no entry, since there is no
    // relationship id to point to.
    if (definition == FContext.KeptPivotCaches.end()) continue;
    // One entry per cache, however many pivot tables use it; a cache id
    // names one cache only.
    if (std::none_of(caches.begin(), caches.end(), [&](const auto& AItem) { return AItem.first == cacheId; }))
      caches.emplace_back(cacheId, definition->second);
  }
  // Pairs compare by their first member first, so the entries come out in ascending order of cache
  // id, whichever list they came from.
  std::sort(caches.begin(), caches.end());
  for (const auto& [cacheId, id] : caches) {
    xlsx::TCT_PivotCache* cache = AElement.PivotCaches()->PivotCacheXpgList()->Add();
    cache->SetCacheId(cacheId);
    cache->SetR_Id(id);
  }
}

}  // namespace xls
