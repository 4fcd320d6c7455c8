// Merged cells, hyperlinks, comments and their VML shapes, tables, chart
// sheets, the background picture, and OLE objects and controls kept whole
// in alternate content; the drawing part has its reader (XLSReadXLSXDrawing).

#include "workbook/xlsx/XLSReadXLSXObjects.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gen/workbook/xlsx/XpgXLSXDocument.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/core/OPCXLSX.h"
#include "workbook/core/XpgAnyElement.h"
#include "workbook/core/XpgValues.h"
#include "workbook/model/Xc12FileData.h"
#include "workbook/model/Xc12Manager.h"
#include "workbook/xlsx/XLSReadXLSXSettings.h"
#include "workbook/xlsx/XLSReadXLSXStrings.h"
#include "workbook/xlsx/XLSReadXLSXStyles.h"
#include "workbook/xlsx/XLSWriteXLSX.h"
#include "workbook/xlsx/XLSXConvert.h"
#include "workbook/xlsx/XLSXNamespaceScope.h"

namespace xls {

namespace {

// The kind of a hyperlink's target as its text shows it.
TXLSHyperlinkType HyperlinkTypeOf(std::u16string_view ATarget) {
  if (ATarget.starts_with(u"\\\\")) return xhltUNC;
  if (ATarget.find(u"://") != std::u16string_view::npos || ATarget.starts_with(u"mailto:") ||
      ATarget.starts_with(u"news:"))
    return xhltURL;
  return xhltFile;
}

// The integer content of a child, -1 when absent or not a whole number.
int32_t IntOfChild(const TXpgDOMNode& ANode, std::u16string_view APath) {
  const TXpgDOMNode* child = ANode.Find(APath);
  if (!child) return -1;
  std::u16string text = child->Content();
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t' || text.back() == u'\n' || text.back() == u'\r'))
    text.pop_back();
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t' || text.front() == u'\n'))
    text.erase(0, 1);
  if (text.empty() || text.size() > 9) return -1;
  int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

using TNamespaces = TXLSXNamespaces;

// The prefixed namespace declarations of the part's document element
// (prefix, URI), which the reader keeps as attribute texts; one whose text
// it cannot take apart is left out.
TNamespaces RootNamespaces(const TXPGBase& AElement) {
  TNamespaces out;
  auto* doc = dynamic_cast<TXPGDocument*>(AElement.Owner());
  if (!doc) return out;
  const TStringXpgList& attributes = *doc->RootElement()->RootAttributes();
  for (int32_t i = 0; i < attributes.Count(); ++i) {
    const std::u16string& text = attributes.Items(i);
    const size_t equals = text.find(u"=\"");
    if (!text.starts_with(u"xmlns:") || equals == std::u16string::npos || !text.ends_with(u'"')) continue;
    std::u16string uri;
    bool plain = true;
    for (size_t at = equals + 2; at + 1 < text.size(); ++at) {
      if (text[at] != u'&') {
        uri += text[at];
        continue;
      }
      static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
          {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
      const std::u16string_view rest = std::u16string_view(text).substr(at);
      const auto* entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                        [&](const auto& AEntity) { return rest.starts_with(AEntity.first); });
      if (entity == std::end(kEntities)) {
        plain = false;
        break;
      }
      uri += entity->second;
      at += entity->first.size() - 1;
    }
    if (plain) out.emplace_back(text.substr(6, equals - 6), std::move(uri));
  }
  return out;
}

// A copy of a block of alternate content that stands on its own: the
// prefixes it uses (in names, and in the Requires of its choices) but
// declares nowhere above their use are declared on it from the document
// element, which the writer does not copy. nullptr, with AMissing set to
// the prefix, when the document element does not declare one either. The
// relationship prefix "r" is declared by the writer. Trees of any depth are
// copied without recursion.
std::unique_ptr<TXPGAnyElement> StandAloneCopy(const TXPGAnyElement& ABlock, const TNamespaces& ARoot,
                                               std::u16string& AMissing) {
  std::unique_ptr<TXPGAnyElement> copy;
  std::vector<TXPGAnyElement*> targets;  // the copy of each element on the path, by depth
  TNamespaces declared;
  std::vector<std::u16string> missing;
  auto use = [&](std::u16string_view APrefix) {
    if (APrefix.empty() || APrefix == u"xml" || APrefix == u"xmlns") return;
    if (std::any_of(declared.begin(), declared.end(), [&](const auto& AItem) { return AItem.first == APrefix; })) return;
    if (std::find(missing.begin(), missing.end(), APrefix) == missing.end()) missing.emplace_back(APrefix);
  };
  WalkInScope(ABlock, declared, [&](const TXPGAnyElement& ASource, size_t ADepth) {
    TXPGAnyElement* target;
    if (ADepth == 0) {
      copy = std::make_unique<TXPGAnyElement>(ASource.ElementName(), ASource.Content());
      target = copy.get();
    } else {
      target = targets[ADepth - 1]->Add(ASource.ElementName(), ASource.Content());
    }
    targets.resize(ADepth);
    targets.push_back(target);
    for (int32_t i = 0; i < ASource.AttributeCount(); ++i)
      target->AddAttribute(ASource.AttributeName(i), ASource.AttributeValue(i));
    use(XpgPrefix(ASource.ElementName()));
    for (int32_t i = 0; i < ASource.AttributeCount(); ++i) {
      const std::u16string& name = ASource.AttributeName(i);
      if (name != u"xmlns" && !name.starts_with(u"xmlns:")) use(XpgPrefix(name));
    }
    if (ASource.LocalName() == u"Choice") {
      const std::u16string_view needs = ASource.AttributeByLocalName(u"Requires");
      for (size_t at = 0; at < needs.size();) {
        const size_t end = std::min(needs.find(u' ', at), needs.size());
        use(needs.substr(at, end - at));
        at = end + 1;
      }
    }
    return true;
  });
  for (const std::u16string& prefix : missing) {
    const auto root = std::find_if(ARoot.begin(), ARoot.end(), [&](const auto& AItem) { return AItem.first == prefix; });
    if (root != ARoot.end()) {
      if (prefix != u"r" || root->second != kXLSXRelationshipsNamespace) copy->AddAttribute(u"xmlns:" + prefix, root->second);
    } else if (prefix != u"r") {
      AMissing = prefix;
      return nullptr;
    }
  }
  return copy;
}

// The object of AList with that shape naming that part, nullptr for none: a
// package may carry an object both plainly and wrapped in alternate
// content.
template <class TList>
auto FindShape(TList& AList, int32_t AShapeId, std::u16string_view ARId) -> decltype(AList.Items(0)) {
  for (int32_t i = 0; i < AList.Count(); ++i)
    if (AList.Items(i)->ShapeId() == AShapeId && AList.Items(i)->RId() == ARId) return AList.Items(i);
  return nullptr;
}

// Writers wrap OLE objects and controls in alternate content (a choice that
// adds the object's properties, anchor and preview, and a plain fallback);
// the model keeps such a block raw among the list's children. Calls
// ATake(block, element) for each element named ALocal of a block's
// fallback, else of its choice.
template <class TTake>
void ForEachWrapped(const TXPGBase& AList, std::u16string_view ALocal, const TTake& ATake) {
  for (int32_t i = 0; i < AList.KeptElementCount(); ++i) {
    const TXPGAnyElement& block = *AList.KeptElement(i);
    if (block.LocalName() != u"AlternateContent") continue;
    const TXPGAnyElement* branch = nullptr;
    for (int32_t b = 0; b < block.Count(); ++b) {
      const std::u16string_view name = block.Items(b)->LocalName();
      if (name == u"Fallback" || (name == u"Choice" && !branch)) branch = block.Items(b);
    }
    for (int32_t c = 0; branch && c < branch->Count(); ++c)
      if (branch->Items(c)->LocalName() == ALocal) ATake(block, *branch->Items(c));
  }
}

// Appends to AParent a copy of ASource with everything below it, without
// recursion.
void AppendCopy(TXPGAnyElement& AParent, const TXPGAnyElement& ASource) {
  std::vector<std::pair<const TXPGAnyElement*, TXPGAnyElement*>> stack{{&ASource, &AParent}};
  while (!stack.empty()) {
    const auto [source, parent] = stack.back();
    stack.pop_back();
    TXPGAnyElement* target = parent->Add(source->ElementName(), source->Content());
    for (int32_t i = 0; i < source->AttributeCount(); ++i)
      target->AddAttribute(source->AttributeName(i), source->AttributeValue(i));
    // Children are taken from the stack in reverse, so they go on in order.
    for (int32_t i = source->Count() - 1; i >= 0; --i) stack.emplace_back(source->Items(i), target);
  }
}

// Whether an attribute of the element or below it is of the relationships
// namespace (declared there, above it, or on the document element; an
// undeclared "r" is taken for it), without recursion.
bool NamesRelationships(const TXPGAnyElement& AElement, const TNamespaces& ARoot) {
  TNamespaces scope = ARoot;
  return !WalkInScope(AElement, scope, [&](const TXPGAnyElement& AItem, size_t) {
    for (int32_t i = 0; i < AItem.AttributeCount(); ++i)
      if (IsRelationshipAttribute(AItem.AttributeName(i), scope)) return false;
    return true;
  });
}

}  // namespace

void TXLSXReadObjects::ReadMergedCell(const TXPGBase& AMergeCell) {
  const auto& merge = static_cast<const xlsx::TCT_MergeCell&>(AMergeCell);
  TXLSCellArea area;
  if (!A1TextToCellArea(merge.Ref(), area)) {
    Warn(kWarnPart, u"A merged area \"" + merge.Ref() + u"\" is no cell area; it is left out");
    return;
  }
  FContext.CurrSheet->MergedCells().Add(area);
}

void TXLSXReadObjects::ReadHyperlink(const TXPGBase& AHyperlink) {
  const auto& source = static_cast<const xlsx::TCT_Hyperlink&>(AHyperlink);
  TXLSCellArea area;
  if (!A1TextToCellArea(source.Ref(), area)) {
    Warn(kWarnPart, u"A hyperlink's area \"" + source.Ref() + u"\" is no cell area; the link is left out");
    return;
  }
  TXc12Hyperlink* link = FContext.CurrSheet->Hyperlinks().Add();
  link->SetRef(area);
  const std::u16string target =
      source.R_Id().empty() ? std::u16string()
                            : FManager->FileData().OPC().FindSheetItemTarget(FContext.CurrSheet->RId(), source.R_Id());
  if (!target.empty()) {
    link->SetHyperlinkType(HyperlinkTypeOf(target));
    link->SetRawAddress(target);
    // A package's targets are URIs: blanks and the like come encoded.
    link->SetAddressEncoded(true);
  } else {
    if (!source.R_Id().empty())
      Warn(kWarnPart, u"Hyperlink " + source.Ref() + u" names relationship " + source.R_Id() +
                          u", which the sheet does not have; only its location is kept");
    link->SetHyperlinkType(xhltWorkbook);
    link->SetRawAddress(source.Location());
  }
  link->SetLocation(source.Location());
  link->SetDisplay(source.Display());
  link->SetTooltip(source.Tooltip());
}

// ---------------------------------------------------------------------------
// Comments

void TXLSXReadObjects::ReadComment(const xlsx::TCT_Comment& AComment, TXc12DataWorksheet& ASheet) {
  int32_t col = 0, row = 0;
  if (!A1TextToCell(AComment.Ref(), col, row)) {
    Warn(kWarnPart, u"A comment's cell \"" + AComment.Ref() + u"\" is no cell; the comment is left out");
    return;
  }
  TXc12Comment* comment = ASheet.Comments().Add();
  comment->SetCol(col);
  comment->SetRow(row);
  std::u16string text;
  TXc12DynFontRunArray runs;
  FStrings.ReadRichText(*AComment.Text(), text, runs, true);
  comment->SetText(std::move(text));
  comment->AssignFontRuns(runs);
  comment->SetGUID(AComment.Guid());
  comment->SetTempAuthorId(AComment.AuthorId());
}

void TXLSXReadObjects::ReadComments(TXc12DataWorksheet& ASheet) {
  TXc12Comments& comments = ASheet.Comments();
  if (std::unique_ptr<TStream> stream = FManager->FileData().OPC().ReadComments(ASheet.RId())) {
    auto doc = std::make_unique<TXPGDocXLSX>();
    HookErrors(*doc);
    xlsx::TCT_Comments* part = doc->Comments();
    part->CommentList()->SetOnReadComment(
        [&](TXPGBase* AItem) { ReadComment(*static_cast<const xlsx::TCT_Comment*>(AItem), ASheet); });
    doc->LoadFromStream(*stream);
    const TStringXpgList& names = *part->Authors()->AuthorXpgList();
    const int32_t first = comments.Authors().Count();
    for (int32_t i = 0; i < names.Count(); ++i) comments.Authors().Add(names.Items(i));
    for (int32_t i = 0; i < comments.Count(); ++i) {
      TXc12Comment* comment = comments.Items(i);
      const int32_t id = comment->TempAuthorId();
      if (id < 0) continue;  // read before, by another part
      if (id < names.Count()) {
        comment->SetAuthor(comments.Authors().Items(first + id));
      } else {
        // A note without a known author is still a note: it keeps its text.
        Warn(kWarnPart, u"Comment at " + CellToA1Text(comment->Col(), comment->Row()) + u" names author " +
                            XmlIntToStr(id) + u", which the part does not list; it has no author");
        comment->SetAuthor(nullptr);
      }
    }
  }
  TakeCommentShapes(ASheet);
}

void TXLSXReadObjects::NoteVmlDrawingMade(TXc12DataWorksheet& ASheet) {
  if (ASheet.VmlDrawingBytes().empty()) return;
  ASheet.VmlDrawingMade() = TXLSWriteXLSX::MakeVmlDrawing(ASheet);
}

void TXLSXReadObjects::TakeCommentShapes(TXc12DataWorksheet& ASheet) {
  TXpgSimpleDOM& vml = ASheet.VmlDrawing();
  if (vml.Empty() || ASheet.Comments().Count() == 0) return;
  TXpgDOMNode* xml = vml.Root()->Items(0);
  for (int32_t i = 0; i < xml->Count();) {
    TXpgDOMNode* shape = xml->Items(i);
    if (shape->QName() != u"v:shape") {
      ++i;
      continue;
    }
    const int32_t col = IntOfChild(*shape, u"x:ClientData/x:Column");
    const int32_t row = IntOfChild(*shape, u"x:ClientData/x:Row");
    TXc12Comment* comment = col >= 0 && row >= 0 ? ASheet.Comments().Find(col, row) : nullptr;
    if (!comment || comment->VML()) {
      ++i;
      continue;
    }
    const std::u16string fill = shape->Attributes().FindValue(u"fillcolor");
    // "#rrggbb" is a colour; a named or system colour keeps the default.
    if (!fill.empty()) comment->SetColor(static_cast<uint32_t>(XmlHexStrToIntDef(fill, 0xFFFFE1)));
    // The anchor's eight values; each missing one takes the default place
    // of a new note next to its cell.
    const int32_t defaults[8] = {col + 1, 15, std::max(row - 1, 0), 10, col + 3, 31, row + 3, 9};
    int32_t values[8];
    std::copy(std::begin(defaults), std::end(defaults), values);
    if (const TXpgDOMNode* anchor = shape->Find(u"x:ClientData/x:Anchor")) {
      const std::u16string& text = anchor->Content();
      size_t at = 0;
      for (int32_t n = 0; n < 8 && at <= text.size(); ++n) {
        const size_t comma = text.find(u',', at);
        std::u16string item = text.substr(at, comma == std::u16string::npos ? std::u16string::npos : comma - at);
        std::erase_if(item, [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
        values[n] = XmlStrToIntDef(item, defaults[n]);
        if (comma == std::u16string::npos) break;
        at = comma + 1;
      }
    }
    comment->SetCol1(values[0]);
    comment->SetCol1Offs(values[1]);
    comment->SetRow1(values[2]);
    comment->SetRow1Offs(values[3]);
    comment->SetCol2(values[4]);
    comment->SetCol2Offs(values[5]);
    comment->SetRow2(values[6]);
    comment->SetRow2Offs(values[7]);
    // The shape leaves the sheet's tree for its comment; the next child
    // takes its place.
    comment->SetVML(xml->Detach(i));
  }
}

void TXLSXReadObjects::ReadVmlDrawing(const xlsx::TCT_LegacyDrawing& ALegacy, TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  // A VML drawing is a convenience of the sheet: one that cannot be opened
  // leaves the sheet without it.
  std::string& bytes = ASheet.VmlDrawingBytes();
  try {
    std::unique_ptr<TStream> stream = opc.ReadVmlDrawing(ALegacy.R_Id(), ASheet.VmlDrawingRels());
    TMemoryStream data;
    data.CopyFrom(*stream, 0);
    bytes.assign(data.Bytes());
  } catch (const EXLSException& e) {
    Warn(kWarnPart, u"The VML drawing " + ALegacy.R_Id() + u" cannot be read (" + e.Message() + u"); it is left out");
    ASheet.VmlDrawingRels().Clear();
    bytes.clear();
    return;
  }
  // The text boxes of controls hold HTML-like markup that is often no
  // well-formed XML (a <br> never closed). Such a part is read the lenient
  // way, or not at all; either way its bytes are written back while the
  // sheet's notes stay as they were read.
  TXpgSimpleDOM& tree = ASheet.VmlDrawing();
  try {
    TPointerMemoryStream strict(bytes);
    tree.LoadFromStream(strict);
  } catch (const EXLSException& e) {
    try {
      TPointerMemoryStream lenient(bytes);
      tree.LoadFromStreamHtml(lenient);
      Warn(kWarnPart, u"The VML drawing " + ALegacy.R_Id() + u" is no well-formed XML (" + e.Message() +
                          u"); it is read leniently and written back as read while the sheet's notes do not change");
    } catch (const EXLSException& again) {
      tree.Clear();
      Warn(kWarnPart, u"The VML drawing " + ALegacy.R_Id() + u" cannot be read (" + again.Message() +
                          u"); it is written back as read while the sheet's notes do not change");
    }
  }

  // The pictures of the shapes (the icons of OLE objects, the fills of
  // notes and controls) go with the sheet's VML under the ids the shapes
  // name them by. Reading them checks them out; a part missing from the
  // archive or unreadable leads nowhere and is left out.
  const TOPCItem* vml = opc.CurrSheet() ? opc.CurrSheet()->Find(ALegacy.R_Id()) : nullptr;
  if (!vml) return;
  TXLSSavedFileDataList& parts = ASheet.VmlDrawingParts();
  for (int32_t i = 0; i < vml->Count(); ++i) {
    TOPCItem* rel = vml->Items(i);
    if (rel->TargetMode() != otmInternal) {
      parts.Keep(rel->Type_(), rel->Target(), {}, nullptr, rel->Id(), true);
      continue;
    }
    std::unique_ptr<TMemoryStream> data;
    try {
      data = opc.ItemReadData(rel);
    } catch (const std::exception&) {
      Warn(kWarnPart, u"The VML drawing's part \"" + rel->Target() + u"\" cannot be read; it is left out");
      continue;
    }
    parts.Keep(rel->Type_(), rel->Target(), opc.ContentTypes()->ReadContentTypeOf(rel->AbsoluteTarget()),
               std::move(data), rel->Id());
  }
}

// ---------------------------------------------------------------------------
// Tables

void TXLSXReadObjects::ReadSheetObjects(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  if (AWs.Picture()->Available()) ASheet.SetBackgroundRId(AWs.Picture()->R_Id());

  const auto& objects = *AWs.OleObjects()->OleObjectXpgList();
  for (int32_t i = 0; i < objects.Count(); ++i) {
    const xlsx::TCT_OleObject& o = *objects.Items(i);
    const int32_t shapeId = static_cast<int32_t>(std::min<uint32_t>(o.ShapeId(), INT32_MAX));
    if (FindShape(ASheet.OleObjects(), shapeId, o.R_Id())) continue;
    TXc12OleObject& object = *ASheet.OleObjects().Add();
    object.SetProgId(o.ProgId());
    object.SetDvAspect(XLSXToModel(o.DvAspect()));
    object.SetLink(o.Link());
    object.SetOleUpdate(XLSXToModel(o.OleUpdate()));
    object.SetAutoLoad(o.AutoLoad());
    object.SetShapeId(shapeId);
    object.SetRId(o.R_Id());
  }
  const auto& controls = *AWs.Controls()->ControlXpgList();
  for (int32_t i = 0; i < controls.Count(); ++i) {
    const xlsx::TCT_Control& c = *controls.Items(i);
    const int32_t shapeId = static_cast<int32_t>(std::min<uint32_t>(c.ShapeId(), INT32_MAX));
    if (FindShape(ASheet.Controls(), shapeId, c.R_Id())) continue;
    TXc12Control& control = *ASheet.Controls().Add();
    control.SetShapeId(shapeId);
    control.SetRId(c.R_Id());
    control.SetName(c.Name());
  }

  // A wrapped object is read from its plain form, and the whole block is
  // kept with the first object read from it, so that it is written back
  // with what only the choice holds (a form control's properties and
  // anchor are only there).
  const TNamespaces root = AWs.OleObjects()->KeptElementCount() > 0 || AWs.Controls()->KeptElementCount() > 0
                               ? RootNamespaces(AWs)
                               : TNamespaces();
  const TXPGAnyElement* kept = nullptr;
  auto keep = [&](auto& AObject, const TXPGAnyElement& ABlock, std::u16string_view ALocal) {
    if (&ABlock == kept || AObject.AlternateContent()) return;
    kept = &ABlock;
    std::u16string missing;
    if (std::unique_ptr<TXPGAnyElement> copy = StandAloneCopy(ABlock, root, missing))
      AObject.SetAlternateContent(std::move(copy));
    else
      Warn(kWarnPart, u"The alternate content of " + std::u16string(ALocal) + u" " + AObject.RId() +
                          u" uses the namespace prefix \"" + missing +
                          u"\", which the part does not declare; it is written plainly");
  };
  ForEachWrapped(*AWs.OleObjects(), u"oleObject", [&](const TXPGAnyElement& ABlock, const TXPGAnyElement& AObject) {
    const int32_t shapeId = XLSXShapeIdOfText(AObject.AttributeByLocalName(u"shapeId"));
    const std::u16string& id = AObject.AttributeByLocalName(u"id");
    TXc12OleObject* object = FindShape(ASheet.OleObjects(), shapeId, id);
    if (!object) {
      object = ASheet.OleObjects().Add();
      object->SetProgId(AObject.AttributeByLocalName(u"progId"));
      if (AObject.AttributeByLocalName(u"dvAspect") == u"DVASPECT_ICON") object->SetDvAspect(x12daDVASPECT_ICON);
      object->SetLink(AObject.AttributeByLocalName(u"link"));
      if (AObject.AttributeByLocalName(u"oleUpdate") == u"OLEUPDATE_ONCALL")
        object->SetOleUpdate(x12ouOLEUPDATE_ONCALL);
      const std::u16string& autoLoad = AObject.AttributeByLocalName(u"autoLoad");
      object->SetAutoLoad(autoLoad == u"1" || autoLoad == u"true");
      object->SetShapeId(shapeId);
      object->SetRId(id);
    }
    keep(*object, ABlock, u"oleObject");
  });
  ForEachWrapped(*AWs.Controls(), u"control", [&](const TXPGAnyElement& ABlock, const TXPGAnyElement& AControl) {
    const int32_t shapeId = XLSXShapeIdOfText(AControl.AttributeByLocalName(u"shapeId"));
    const std::u16string& id = AControl.AttributeByLocalName(u"id");
    TXc12Control* control = FindShape(ASheet.Controls(), shapeId, id);
    if (!control) {
      control = ASheet.Controls().Add();
      control->SetShapeId(shapeId);
      control->SetRId(id);
      control->SetName(AControl.AttributeByLocalName(u"name"));
    }
    keep(*control, ABlock, u"control");
  });

  // A sheet whose controls are all form controls may hold its whole
  // controls element in alternate content. Each control of the choice
  // becomes a control of the sheet in a block of its own (the block it
  // stands in, or one made of it and its fallback form), as a sheet that
  // mixes controls holds them.
  for (int32_t i = 0; i < AWs.KeptElementCount(); ++i) {
    const TXPGAnyElement& block = *AWs.KeptElement(i);
    if (block.LocalName() != u"AlternateContent") continue;
    const TXPGAnyElement* choice = block.ChildByLocalName(u"Choice");
    const TXPGAnyElement* list = choice ? choice->ChildByLocalName(u"controls") : nullptr;
    if (!list) continue;
    const TXPGAnyElement* fallback = block.ChildByLocalName(u"Fallback");
    const TXPGAnyElement* plainList = fallback ? fallback->ChildByLocalName(u"controls") : nullptr;
    // What the block and its choice declare holds inside them too.
    TNamespaces scope = RootNamespaces(AWs);
    for (const TXPGAnyElement* e : {&block, choice})
      for (int32_t a = 0; a < e->AttributeCount(); ++a)
        if (e->AttributeName(a).starts_with(u"xmlns:"))
          scope.insert(scope.begin(), {e->AttributeName(a).substr(6), e->AttributeValue(a)});
    for (int32_t c = 0; c < list->Count(); ++c) {
      const TXPGAnyElement& item = *list->Items(c);
      const bool wrapped = item.LocalName() == u"AlternateContent";
      // A wrapped control: the one of its choice, else of its fallback.
      const TXPGAnyElement* control = &item;
      if (wrapped) {
        control = nullptr;
        for (const std::u16string_view branch : {u"Choice", u"Fallback"})
          if (const TXPGAnyElement* b = item.ChildByLocalName(branch); b && !control)
            control = b->ChildByLocalName(u"control");
      }
      if (!control || control->LocalName() != u"control") continue;
      const int32_t shapeId = XLSXShapeIdOfText(control->AttributeByLocalName(u"shapeId"));
      const std::u16string id(control->AttributeByLocalName(u"id"));
      bool known = false;
      for (int32_t n = 0; n < ASheet.Controls().Count(); ++n)
        known = known || (ASheet.Controls().Items(n)->ShapeId() == shapeId && ASheet.Controls().Items(n)->RId() == id);
      if (known) continue;
      TXPGAnyElement own(block.ElementName(), {});
      if (!wrapped) {
        TXPGAnyElement* ownChoice = own.Add(choice->ElementName());
        for (int32_t a = 0; a < choice->AttributeCount(); ++a)
          ownChoice->AddAttribute(choice->AttributeName(a), choice->AttributeValue(a));
        AppendCopy(*ownChoice, item);
        for (int32_t f = 0; plainList && f < plainList->Count(); ++f) {
          const TXPGAnyElement& plain = *plainList->Items(f);
          if (plain.LocalName() != u"control" || XLSXShapeIdOfText(plain.AttributeByLocalName(u"shapeId")) != shapeId)
            continue;
          AppendCopy(*own.Add(fallback->ElementName()), plain);
          break;
        }
      }
      std::u16string missing;
      std::unique_ptr<TXPGAnyElement> copy = StandAloneCopy(wrapped ? item : own, scope, missing);
      if (!copy) {
        Warn(kWarnPart, u"The alternate content of control " + id + u" uses the namespace prefix \"" + missing +
                            u"\", which the part does not declare; it is left out");
        continue;
      }
      TXc12Control& target = *ASheet.Controls().Add();
      target.SetShapeId(shapeId);
      target.SetRId(id);
      target.SetName(control->AttributeByLocalName(u"name"));
      target.SetAlternateContent(std::move(copy));
    }
  }
}

std::unique_ptr<TXPGAnyElement> KeepExtensions(TXLSXReadContext& AContext,
                                               const std::vector<const TXPGAnyElement*>& AExtensions,
                                               const TXPGBase& AElement, std::u16string_view AWhere,
                                               bool AOnlyNamingParts) {
  if (AExtensions.empty()) return nullptr;
  const TNamespaces root = RootNamespaces(AElement);
  std::unique_ptr<TXPGAnyElement> kept;
  for (const TXPGAnyElement* ext : AExtensions) {
    // Slicers and timelines name their parts by relationship id; the writer
    // names them by the ids it gives those parts.
    if (AOnlyNamingParts && !NamesRelationships(*ext, root)) continue;
    std::u16string missing;
    std::unique_ptr<TXPGAnyElement> copy = StandAloneCopy(*ext, root, missing);
    if (!copy) {
      AContext.Warn(kWarnPart, u"The extension " + ext->AttributeByLocalName(u"uri") + u" of " + std::u16string(AWhere) +
                                   u" uses the namespace prefix \"" + missing +
                                   u"\", which the part does not declare; it is left out");
      continue;
    }
    if (!kept) kept = std::make_unique<TXPGAnyElement>(u"extLst", std::u16string());
    kept->Add(copy->ElementName())->Assign(*copy);
  }
  return kept;
}

void TXLSXReadObjects::ReadExtensions(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  const TXPGAnyElements& lists = *AWs.ExtLst();
  std::vector<const TXPGAnyElement*> extensions;
  for (int32_t l = 0; l < lists.Count(); ++l)
    for (int32_t i = 0; i < lists.Items(l)->Count(); ++i) extensions.push_back(lists.Items(l)->Items(i));
  ASheet.SetExtensions(KeepExtensions(FContext, extensions, AWs, u"sheet \"" + ASheet.Name() + u"\"", false));
}

void TXLSXReadObjects::ReadTables(const xlsx::TCT_Worksheet& AWs, TXc12DataWorksheet& ASheet) {
  TOPC_XLSX& opc = FManager->FileData().OPC();
  const auto& parts = *AWs.TableParts()->TablePartXpgList();
  for (int32_t p = 0; p < parts.Count(); ++p) {
    std::unique_ptr<TStream> stream = opc.ReadTable(parts.Items(p)->R_Id());
    auto doc = std::make_unique<TXPGDocXLSX>();
    HookErrors(*doc);
    {
      const auto onFailure = OnScopeFailure([&] { opc.CloseTable(); });
      doc->LoadFromStream(*stream);
      stream.reset();
      const xlsx::TCT_Table& source = *doc->Table();
      TXc12Table& table = *ASheet.Tables().Add();
      table.SetId(source.Id());
      table.SetName(source.Name());
      table.SetDisplayName(source.DisplayName());
      table.SetComment(source.Comment());
      TXLSCellArea ref;
      A1TextToCellArea(source.Ref(), ref);
      table.SetRef(ref);
      table.SetTableType(XLSXToModel(source.TableType()));
      table.SetHeaderRowCount(source.HeaderRowCount());
      table.SetInsertRow(source.InsertRow());
      table.SetInsertRowShift(source.InsertRowShift());
      table.SetTotalsRowCount(source.TotalsRowCount());
      table.SetTotalsRowShown(source.TotalsRowShown());
      table.SetPublished(source.Published_());
      table.SetHeaderRowDxfId(source.HeaderRowDxfId());
      table.SetDataDxfId(source.DataDxfId());
      table.SetTotalsRowDxfId(source.TotalsRowDxfId());
      table.SetHeaderRowBorderDxfId(source.HeaderRowBorderDxfId());
      table.SetTableBorderDxfId(source.TableBorderDxfId());
      table.SetTotalsRowBorderDxfId(source.TotalsRowBorderDxfId());
      table.SetHeaderRowCellStyle(source.HeaderRowCellStyle());
      table.SetDataCellStyle(source.DataCellStyle());
      table.SetTotalsRowCellStyle(source.TotalsRowCellStyle());
      table.SetConnectionId(source.ConnectionId());
      if (source.AutoFilter()->Available()) FSettings.ReadAutoFilter(*source.AutoFilter(), table.AutoFilter());
      if (source.SortState()->Available()) FSettings.ReadSortState(*source.SortState(), table.SortState());
      const auto& columns = *source.TableColumns()->TableColumnXpgList();
      for (int32_t i = 0; i < columns.Count(); ++i) {
        const xlsx::TCT_TableColumn& c = *columns.Items(i);
        TXc12TableColumn& column = *table.TableColumns().Append(std::make_unique<TXc12TableColumn>());
        column.SetId(c.Id());
        column.SetUniqueName(c.UniqueName());
        column.SetName(c.Name());
        column.SetTotalsRowFunction(XLSXToModel(c.TotalsRowFunction()));
        column.SetTotalsRowLabel(c.TotalsRowLabel());
        column.SetQueryTableFieldId(c.QueryTableFieldId());
        column.SetHeaderRowDxfId(c.HeaderRowDxfId());
        column.SetDataDxfId(c.DataDxfId());
        column.SetTotalsRowDxfId(c.TotalsRowDxfId());
        column.SetHeaderRowCellStyle(c.HeaderRowCellStyle());
        column.SetDataCellStyle(c.DataCellStyle());
        column.SetTotalsRowCellStyle(c.TotalsRowCellStyle());
        if (c.CalculatedColumnFormula()->Available()) {
          column.CalculatedColumnFormula().SetArray(c.CalculatedColumnFormula()->Array_());
          column.CalculatedColumnFormula().SetContent(c.CalculatedColumnFormula()->Content());
        }
        if (c.TotalsRowFormula()->Available()) {
          column.TotalsRowFormula().SetArray(c.TotalsRowFormula()->Array_());
          column.TotalsRowFormula().SetContent(c.TotalsRowFormula()->Content());
        }
        if (c.XmlColumnPr()->Available()) {
          column.XmlColumnPr().SetMapId(c.XmlColumnPr()->MapId());
          column.XmlColumnPr().SetXpath(c.XmlColumnPr()->Xpath());
          column.XmlColumnPr().SetDenormalized(c.XmlColumnPr()->Denormalized());
          column.XmlColumnPr().SetXmlDataType(XLSXToModel(c.XmlColumnPr()->XmlDataType()));
        }
      }
      if (source.TableStyleInfo()->Available()) {
        const xlsx::TCT_TableStyleInfo& s = *source.TableStyleInfo();
        TXc12TableStyleInfo& style = table.TableStyleInfo();
        style.SetName(s.Name());
        style.SetShowFirstColumn(s.ShowFirstColumn());
        style.SetShowLastColumn(s.ShowLastColumn());
        style.SetShowRowStripes(s.ShowRowStripes());
        style.SetShowColumnStripes(s.ShowColumnStripes());
      }
      if (std::unique_ptr<TStream> query = opc.ReadQueryTable()) table.QueryTable().LoadFromStream(*query);
    }
    opc.CloseTable();
  }
}

void TXLSXReadObjects::ReadChartsheet(TXc12DataWorksheet& ASheet) {
  // Opening the part checks it out: it is written from the sheet; its
  // drawing is read as a worksheet's is, the chart below it kept.
  TOPC_XLSX& opc = FManager->FileData().OPC();
  std::unique_ptr<TStream> stream = opc.OpenAndReadChartSheet(ASheet.RId());
  {
    const auto onFailure = OnScopeFailure([&] { opc.CloseSheet(); });
    auto doc = std::make_unique<TXPGDocXLSX>();
    HookErrors(*doc);
    doc->LoadFromStream(*stream);
    stream.reset();
    const xlsx::TCT_Chartsheet& cs = *doc->Chartsheet();
    if (cs.SheetPr()->Available()) {
      ASheet.SheetPr().SetCodeName(cs.SheetPr()->CodeName());
      ASheet.SheetPr().SetPublished_(cs.SheetPr()->Published_());
      if (cs.SheetPr()->TabColor()->Available())
        ASheet.SheetPr().SetTabColor(FStyles.ReadColor(*cs.SheetPr()->TabColor()));
    }
    const auto& views = *cs.SheetViews()->SheetViewXpgList();
    if (views.Count() > 0) {
      ASheet.SheetViews().Clear();
      for (int32_t i = 0; i < views.Count(); ++i) {
        const xlsx::TCT_ChartsheetView& v = *views.Items(i);
        TXc12SheetView& view = *ASheet.SheetViews().Add();
        view.SetTabSelected(v.TabSelected());
        view.SetZoomScale(static_cast<int32_t>(std::min<uint32_t>(v.ZoomScale(), 400)));
        view.SetWorkbookViewId(static_cast<int32_t>(std::min<uint32_t>(v.WorkbookViewId(), INT32_MAX)));
        view.SetZoomToFit(v.ZoomToFit());
      }
    }
    if (cs.SheetProtection()->Available()) {
      ASheet.SheetProtection().SetPassword(cs.SheetProtection()->Password());
      ASheet.SheetProtection().SetObjects(cs.SheetProtection()->Objects());
      ASheet.SheetProtection().SetAlgorithmName(cs.SheetProtection()->AlgorithmName());
      ASheet.SheetProtection().SetHashValue(cs.SheetProtection()->HashValue());
      ASheet.SheetProtection().SetSaltValue(cs.SheetProtection()->SaltValue());
      ASheet.SheetProtection().SetSpinCount(cs.SheetProtection()->SpinCount());
    }
    if (cs.PageMargins()->Available()) FSettings.ReadPageMargins(*cs.PageMargins(), ASheet.PageMargins());
    if (cs.Picture()->Available()) ASheet.SetBackgroundRId(cs.Picture()->R_Id());
    if (cs.LegacyDrawing()->Available()) ReadVmlDrawing(*cs.LegacyDrawing(), ASheet);
    if (cs.Drawing()->Available()) ReadDrawing(cs.Drawing()->R_Id(), ASheet);
  }
  opc.CloseSheet();
  NoteVmlDrawingMade(ASheet);
}

}  // namespace xls
