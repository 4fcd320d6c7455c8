// The workbook part into the workbook data: properties, views, defined
// names, calculation settings, external links and the list of sheets.
// The pivot caches the workbook lists are noted for the pivot reader.

#include "workbook/xlsx/XLSReadXLSXWorkbook.h"

#include <algorithm>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "gen/workbook/xlsx/XpgXLSXWorkbookMaps.h"
#include "gen/workbook/xlsx/XpgXLink.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSXObjects.h"
#include "workbook/xlsx/XLSXConvert.h"

namespace xls {

void TXLSXReadWorkbook::ReadWorkbook() {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  std::unique_ptr<TStream> stream = opc.ReadWorkbook();
  if (!stream) return;
  TXc12DataWorkbook& wb = FManager->Workbook();
  auto doc = std::make_unique<TXPGDocXLSX>();
  HookErrors(*doc);
  const xlsx::TCT_Workbook& src = *doc->Workbook();
  src.DefinedNames()->SetOnReadDefinedName([&wb](TXPGBase* AItem) {
    ReadDefinedName(*static_cast<const xlsx::TCT_DefinedName*>(AItem), wb);
  });
  doc->LoadFromStream(*stream);
  stream.reset();

  ReadSettings(src, wb);
  ReadSheetEntries(src, opc, wb);
  // The lists of the workbook's slicer and timeline caches, kept as parts,
  // live in its extensions; the other extensions are not written back.
  std::vector<const TXPGAnyElement*> extensions;
  for (int32_t i = 0; i < src.ExtLst()->ExtXpgList()->Count(); ++i)
    extensions.push_back(src.ExtLst()->ExtXpgList()->Items(i));
  wb.SetExtensions(KeepExtensions(FContext, extensions, src, u"the workbook", true));
  FPivotCacheEntries.clear();
  const auto& caches = *src.PivotCaches()->PivotCacheXpgList();
  for (int32_t i = 0; i < caches.Count(); ++i)
    FPivotCacheEntries.emplace_back(caches.Items(i)->CacheId(), caches.Items(i)->R_Id());
}

void TXLSXReadWorkbook::ReadDefinedName(const xlsx::TCT_DefinedName& AName, TXc12DataWorkbook& AWorkbook) {
  if (AName.Name() == u"LOCAL_MYSQL_DATE_FORMAT") return;
  const int32_t local = AName.LocalSheetId();
  TXc12DefinedName& target = *AWorkbook.DefinedNames().Add(AName.Name(), local >= 0 ? local : -1);
  target.SetContent(AName.Content());
  target.SetComment(AName.Comment());
  target.SetCustomMenu(AName.CustomMenu());
  target.SetDescription(AName.Description());
  target.SetHelp(AName.Help());
  target.SetStatusBar(AName.StatusBar());
  target.SetFunctionGroupId(AName.FunctionGroupId());
  target.SetShortcutKey(AName.ShortcutKey());
  target.SetHidden(AName.Hidden());
  target.SetFunction_(AName.Function_());
  target.SetVbProcedure(AName.VbProcedure());
  target.SetXlm(AName.Xlm());
  target.SetPublishToServer(AName.PublishToServer());
  target.SetWorkbookParameter(AName.WorkbookParameter());
}

void TXLSXReadWorkbook::ReadSettings(const xlsx::TCT_Workbook& ASource, TXc12DataWorkbook& AWorkbook) {
  if (ASource.FileVersion()->Available()) {
    CopyToModel(*ASource.FileVersion(), AWorkbook.FileVersion());
  }
  if (ASource.FileSharing()->Available()) {
    CopyToModel(*ASource.FileSharing(), AWorkbook.FileSharing());
  }
  {
    const xlsx::TCT_WorkbookPr& p = *ASource.WorkbookPr();
    CopyToModel(p, AWorkbook.WorkbookPr());
    FContext.Date1904 = p.Date1904();
  }
  if (ASource.WorkbookProtection()->Available()) {
    CopyToModel(*ASource.WorkbookProtection(), AWorkbook.WorkbookProtection());
  }
  {
    const auto& views = *ASource.BookViews()->WorkbookViewXpgList();
    if (views.Count() > 0) AWorkbook.BookViews().Clear(false);
    for (int32_t i = 0; i < views.Count(); ++i) {
      const xlsx::TCT_BookView& v = *views.Items(i);
      TXc12BookView& t = *AWorkbook.BookViews().Add();
      CopyToModel(v, t);
      t.SetActiveTab(v.ActiveTab());
    }
  }
  if (ASource.FunctionGroups()->Available()) {
    AWorkbook.FunctionGroups().SetBuiltInGroupCount(ASource.FunctionGroups()->BuiltInGroupCount());
    const auto& groups = *ASource.FunctionGroups()->FunctionGroupXpgList();
    for (int32_t i = 0; i < groups.Count(); ++i) AWorkbook.FunctionGroups().Add(groups.Items(i)->Name());
  }
  {
    const auto& refs = *ASource.ExternalReferences()->ExternalReferenceXpgList();
    for (int32_t i = 0; i < refs.Count(); ++i) ReadExternalLink(refs.Items(i)->R_Id());
  }
  if (ASource.CalcPr()->Available()) {
    const xlsx::TCT_CalcPr& c = *ASource.CalcPr();
    TXc12CalcPr& t = AWorkbook.CalcPr();
    t.SetCalcId(c.CalcId());
    t.SetCalcMode(XLSXToModel(c.CalcMode()));
    t.SetIterateDelta(c.IterateDelta());
    CopyToModel(c, t);
  }
  {
    TXLSCellArea area;
    A1TextToCellArea(ASource.OleSize()->Ref(), area);
    AWorkbook.OleSize() = area;
  }
  {
    const auto& views = *ASource.CustomWorkbookViews()->CustomWorkbookViewXpgList();
    for (int32_t i = 0; i < views.Count(); ++i) {
      const xlsx::TCT_CustomWorkbookView& v = *views.Items(i);
      TXc12CustomWorkbookView& t = *AWorkbook.CustomWorkbookViews().Add();
      CopyToModel(v, t);
    }
  }
  if (ASource.SmartTagPr()->Available()) {
    CopyToModel(*ASource.SmartTagPr(), AWorkbook.SmartTagPr());
  }
  {
    const auto& types = *ASource.SmartTagTypes()->SmartTagTypeXpgList();
    for (int32_t i = 0; i < types.Count(); ++i) {
      CopyToModel(*types.Items(i), *AWorkbook.SmartTagTypes().Add());
    }
  }
  if (ASource.WebPublishing()->Available()) {
    CopyToModel(*ASource.WebPublishing(), AWorkbook.WebPublishing());
  }
  {
    const auto& recovery = *ASource.FileRecoveryPrXpgList();
    for (int32_t i = 0; i < recovery.Count(); ++i) {
      CopyToModel(*recovery.Items(i), *AWorkbook.FileRecoveryPrs().Add());
    }
  }
  {
    const auto& objects = *ASource.WebPublishObjects()->WebPublishObjectXpgList();
    for (int32_t i = 0; i < objects.Count(); ++i) {
      const xlsx::TCT_WebPublishObject& o = *objects.Items(i);
      TXc12WebPublishObject& t = *AWorkbook.WebPublishObjects().Add();
      t.SetId(o.Id());
      t.SetDivId(o.DivId());
      t.SetSourceObject(o.SourceObject());
      t.SetDestinationFile(o.DestinationFile());
      t.SetTitle(o.Title());
      t.SetAutoRepublish(o.AutoRepublish());
    }
  }
}

// The sheets: an entry without relationship id names no part and gets no
// sheet. The one exception: when the workbook relates sheet parts that
// no entry names (the id was written under a prefix declared on the
// entry itself, which the reader does not see), the entries without id
// take those parts in order.
void TXLSXReadWorkbook::ReadSheetEntries(const xlsx::TCT_Workbook& ASource, TOPC_XLSX& AOPC,
                                          TXc12DataWorkbook& AWorkbook) {
  const auto& sheets = *ASource.Sheets()->SheetXpgList();
  std::vector<std::u16string> unclaimed;
  if (TOPCItem* workbook = AOPC.Workbook()) {
    for (int32_t i = 0; i < workbook->Count(); ++i) {
      const TOPCItem* item = workbook->GetItems(i);
      if (!IsOPCSheetType(item->Type_())) continue;
      bool named = false;
      for (int32_t s = 0; s < sheets.Count() && !named; ++s)
        named = !sheets.Items(s)->R_Id().empty() && workbook->Find(sheets.Items(s)->R_Id()) == item;
      if (!named) unclaimed.push_back(item->Id());
    }
  }
  size_t nextUnclaimed = 0;
  // Where each entry's sheet ends up, -1 for one skipped.
  std::vector<int32_t> position(static_cast<size_t>(sheets.Count()), -1);
  for (int32_t i = 0; i < sheets.Count(); ++i) {
    const xlsx::TCT_Sheet& s = *sheets.Items(i);
    std::u16string id = s.R_Id();
    if (id.empty()) {
      if (nextUnclaimed >= unclaimed.size()) {
        Warn(kWarnPart, u"Sheet \"" + s.Name() + u"\" names no part; it is skipped with the names local to it");
        continue;
      }
      id = unclaimed[nextUnclaimed++];
      Warn(kWarnPart, u"Sheet \"" + s.Name() + u"\" names no part; it takes the unnamed sheet part " + id);
    }
    position[static_cast<size_t>(i)] = AWorkbook.Sheets().Count();
    TXc12Sheet& t = *AWorkbook.Sheets().Add();
    t.SetName(s.Name());
    t.SetSheetId(s.SheetId());
    t.SetState(XLSXToModelSheetVisibility(s.State()));
    t.SetRId(id);
  }
  RenumberSheetPositions(position);
}

void TXLSXReadWorkbook::RenumberSheetPositions(const std::vector<int32_t>& APosition) {
  if (std::find(APosition.begin(), APosition.end(), -1) == APosition.end()) return;
  TXc12DataWorkbook& wb = FManager->Workbook();
  // What pointed at an entry's place points at its sheet's place: a name
  // local to a skipped sheet goes with it, one local to a later sheet (and
  // the views' first and active sheet) follow theirs.
  const auto moved = [&](int32_t AOld) {
    if (AOld < 0 || AOld >= static_cast<int32_t>(APosition.size())) return AOld;
    for (int32_t old = AOld; old < static_cast<int32_t>(APosition.size()); ++old)
      if (APosition[static_cast<size_t>(old)] >= 0) return APosition[static_cast<size_t>(old)];
    return std::max(wb.Sheets().Count() - 1, 0);
  };
  TXc12DefinedNames& names = wb.DefinedNames();
  const auto positionOf = [&](const TXc12DefinedName& AName) {
    const int32_t local = AName.LocalSheetId();
    return local < 0 || local >= static_cast<int32_t>(APosition.size()) ? local
                                                                          : APosition[static_cast<size_t>(local)];
  };
  // The deletions first, while every local sheet is still an entry's place.
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names.Items(i)->LocalSheetId() >= 0 && positionOf(*names.Items(i)) < 0)
      names.Delete(names.Items(i)->Name(), names.Items(i)->LocalSheetId());
  for (int32_t i = 0; i < names.Count(); ++i)
    if (names.Items(i)->LocalSheetId() >= 0) names.Items(i)->SetLocalSheetId(positionOf(*names.Items(i)));
  for (int32_t i = 0; i < wb.BookViews().Count(); ++i) {
    TXc12BookView& view = *wb.BookViews().Items(i);
    view.SetFirstSheet(moved(view.FirstSheet()));
    view.SetActiveTab(moved(view.ActiveTab()));
  }
}

void TXLSXReadWorkbook::ReadExternalLink(const std::u16string& AId) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  std::unique_ptr<TStream> stream = opc.ReadXLink(AId);
  TOPCItem* linkItem = opc.Workbook() ? opc.Workbook()->Find(AId) : nullptr;
  auto doc = std::make_unique<TXPGDocXLink>();
  HookErrors(*doc);
  doc->LoadFromStream(*stream);
  stream.reset();
  TXc12ExternalLink& link = *FManager->XLinks().Add();
  const xlink::TCT_ExternalLink& src = *doc->ExternalLink();

  if (src.ExternalBook()->Available()) {
    const xlink::TCT_ExternalBook& book = *src.ExternalBook();
    TXc12XExternalBook& t = link.ExternalBook();
    if (linkItem && !book.R_Id().empty()) t.SetFilename(linkItem->FindTarget(book.R_Id()));
    const auto& names = *book.SheetNames()->SheetNameXpgList();
    for (int32_t i = 0; i < names.Count(); ++i) t.SheetNames().Add(names.Items(i)->Val());
    const auto& defined = *book.DefinedNames()->DefinedNameXpgList();
    for (int32_t i = 0; i < defined.Count(); ++i) {
      TXc12XDefinedName& n = *t.DefinedNames().Add();
      n.SetName(defined.Items(i)->Name());
      n.SetRefersTo(defined.Items(i)->RefersTo());
      n.SetSheetId(defined.Items(i)->HasSheetId() ? defined.Items(i)->SheetId() : -1);
    }
    const auto& sets = *book.SheetDataSet()->SheetDataXpgList();
    for (int32_t i = 0; i < sets.Count(); ++i) {
      const xlink::TCT_ExternalSheetData& sd = *sets.Items(i);
      TXc12XSheetData& data = *t.SheetDataSet().Add();
      data.SetSheetId(sd.SheetId());
      data.SetRefreshError(sd.RefreshError());
      for (int32_t r = 0; r < sd.RowXpgList()->Count(); ++r) {
        const xlink::TCT_ExternalRow& row = *sd.RowXpgList()->Items(r);
        TXc12XRow& xrow = *data.Add();
        xrow.SetRow(row.R() - 1);
        for (int32_t c = 0; c < row.CellXpgList()->Count(); ++c) {
          const xlink::TCT_ExternalCell& cell = *row.CellXpgList()->Items(c);
          TXc12XCell& xcell = *xrow.Add();
          xcell.SetCellRef(cell.R());
          xcell.SetValueMetadata(cell.Vm());
          // A cached value that does not convert is left without a value
          // (it is only a cache of the other workbook).
          switch (cell.T()) {
            case xlink::stectB: {
              const bool value = XmlStrToBoolDef(cell.V(), false);
              if (value == XmlStrToBoolDef(cell.V(), true)) xcell.SetAsBoolean(value);
              break;
            }
            case xlink::stectE: {
              const TXc12CellError e = XLSXErrorTextToCellError(cell.V());
              xcell.SetAsError(e == errUnknown ? errValue : e);
              break;
            }
            case xlink::stectStr: xcell.SetAsString(cell.V()); break;
            case xlink::stectS:
            case xlink::stectInlineStr: break;
            default: {
              double value = 0;
              if (TryXmlStrToFloat(cell.V(), value)) xcell.SetAsFloat(value);
              break;
            }
          }
        }
      }
    }
  }
  if (src.DdeLink()->Available()) {
    const xlink::TCT_DdeLink& dde = *src.DdeLink();
    TXc12DdeLink& t = link.DdeLink();
    t.SetDdeService(dde.DdeService());
    t.SetDdeTopic(dde.DdeTopic());
    const auto& items = *dde.DdeItems()->DdeItemXpgList();
    for (int32_t i = 0; i < items.Count(); ++i) {
      const xlink::TCT_DdeItem& item = *items.Items(i);
      TXc12DdeItem& ti = *t.Add();
      ti.SetName(item.Name());
      ti.SetOle(item.Ole());
      ti.SetAdvise(item.Advise());
      ti.SetPreferPic(item.PreferPic());
      ti.Values().SetCols(item.Values()->Cols());
      ti.Values().SetRows(item.Values()->Rows());
      for (int32_t v = 0; v < item.Values()->ValueXpgList()->Count(); ++v) {
        const xlink::TCT_DdeValue& value = *item.Values()->ValueXpgList()->Items(v);
        TXc12DdeValue& tv = *ti.Values().Add();
        switch (value.T()) {
          case xlink::stdvtNil: tv.SetAsNil(true); break;
          case xlink::stdvtB: tv.SetAsBoolean(XmlStrToBoolDef(value.Val(), false)); break;
          case xlink::stdvtE: {
            const TXc12CellError e = XLSXErrorTextToCellError(value.Val());
            tv.SetAsError(e == errUnknown ? errValue : e);
            break;
          }
          case xlink::stdvtStr: tv.SetAsString(value.Val()); break;
          default: tv.SetAsFloat(XmlStrToFloatDef(value.Val(), 0)); break;
        }
      }
    }
  }
  if (src.OleLink()->Available()) {
    const xlink::TCT_OleLink& ole = *src.OleLink();
    TXc12OleLink& t = link.OleLink();
    if (linkItem && !ole.R_Id().empty()) t.SetFilename(linkItem->FindTarget(ole.R_Id()));
    t.SetProgId(ole.ProgId());
    const auto& items = *ole.OleItems()->OleItemXpgList();
    for (int32_t i = 0; i < items.Count(); ++i) {
      TXc12OleItem& ti = *t.Add();
      ti.SetName(items.Items(i)->Name());
      ti.SetIcon(items.Items(i)->Icon());
      ti.SetAdvice(items.Items(i)->Advise());
      ti.SetPreferPic(items.Items(i)->PreferPic());
    }
  }
}

}  // namespace xls
