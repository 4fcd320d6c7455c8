/*
 * Reads a single XML part into its document model, writes it back and renders the model as text,
 * so that two passes over one part can be compared by dump and by bytes. RoundTripPart drives both
 * passes and feeds the bytes of the first write to the second read; PackageParts supplies such
 * parts from a package on disk. Items the reader reports through callbacks are copied during the
 * load and handed back in the same order during the write, so the callbacks have to be attached
 * before the step that fires them. The dumps walk the class descriptors instead of naming fields.
 */
#include "XLSXPartTestSupport.h"

namespace xls::test {

void LoadPart(TXPGDocument& ADoc, std::string_view AXml) {
  TMemoryStream stream(AXml);
  ADoc.LoadFromStream(stream);
}

std::string SavePart(xlsx::TXPGDocXLSX& ADoc, const TXpgClassDesc& AClass) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream, AClass);
  return std::string(stream.Bytes());
}

std::string SavePart(TXPGDocument& ADoc) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  return std::string(stream.Bytes());
}

std::string Body(const std::string& AWritten) {
  return AWritten.starts_with(kXmlDeclaration) ? AWritten.substr(kXmlDeclaration.size()) : AWritten;
}

// The handler keeps a reference to ATarget, so the string has to outlive every use of ADoc that
// can report an error.
void CollectWarnings(TXPGDocBase& ADoc, std::string& ATarget) {
  ADoc.Errors()->SetOnError([&ATarget](TXpgPErrors* AErrors) {
    ATarget += U8(AErrors->LastErrorText());
    ATarget += "\n";
  });
}

std::string XmlOf(const TXPGAnyElement& ANode) {
  TMemoryStream stream;
  TXpgWriteXML writer;
  writer.SaveToStream(stream);
  ANode.Write(writer);
  return Body(std::string(stream.Bytes()));
}

// String and integer slots are numbered apart, so the kind has to be tested before F.Slot means
// anything.
bool FieldPresent(const TXPGBase& E, const TXpgFieldDesc& F) {
  return XpgInStringSlot(F.Kind) ? TXpgPeek::StrSet(E, F.Slot) : TXpgPeek::IntSet(E, F.Slot);
}

void DumpValue(const TXPGBase& E, const TXpgFieldDesc& F, std::string& AOut) {
  AOut += std::string(F.Name);
  if (F.Node == xnkValueList) {  // a list-typed attribute
    AOut += "=[" + U8(TXpgPeek::AttrList(E, F.Slot)->GetDelimitedText()) + "] ";
    return;
  }
  // The "!" tells an attribute that was given from one that merely reads as its default; without
  // it both would dump alike.
  if ((F.Flags & xffPresence) && FieldPresent(E, F)) AOut += "!";
  AOut += "=";
  if (XpgInStringSlot(F.Kind)) {
    AOut += "\"" + U8(TXpgPeek::Str(E, F.Slot)) + "\" ";
  } else if (F.Kind == xvkDouble || F.Kind == xvkDateTime) {
    char text[40];
    // Doubles sit in the integer slots as bits. Seventeen significant digits tell any two
    // different doubles apart: 0.1 prints as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g ", XpgBitsFloat(TXpgPeek::Int(E, F.Slot)));
    AOut += text;
  } else {
    AOut += std::to_string(TXpgPeek::Int(E, F.Slot)) + " ";
  }
}

void DumpTree(const TXPGBase& AElement, std::string& AOut) {
  const TXpgClassDesc& d = AElement.Desc();
  AOut += std::string(d.Name) + "(";
  for (const auto& f : d.Attributes) DumpValue(AElement, f, AOut);
  for (size_t i = 0; i < d.Children.size(); ++i) {
    const TXpgFieldDesc& f = d.Children[i];
    // Child accessors take the position in d.Children, whereas plain values are looked up by
    // F.Slot.
    const auto field = static_cast<uint16_t>(i);
    switch (f.Node) {
      case xnkValue: DumpValue(AElement, f, AOut); break;
      case xnkElement:
      case xnkGroup: {
        const TXPGBase* child = TXpgPeek::Child(AElement, field);
        // A child made only when used that never was stands for a new one,
        // which is what its accessor gives.
        std::unique_ptr<TXPGBase> fresh;
        if (!child && (f.Flags & xffLazy)) {
          fresh.reset(f.Class->New(AElement.Owner()));
          child = fresh.get();
        }
        if (child) {
          AOut += std::string(f.Name) + ":";
          DumpTree(*child, AOut);
        }
        break;
      }
      case xnkList:
        if (const TXPGBaseObjectList* list = TXpgPeek::List(AElement, field)) {
          AOut += std::string(f.Name) + "[" + std::to_string(list->Count()) + "]";
          for (int32_t n = 0; n < list->Count(); ++n) DumpTree(*list->GetItems(n), AOut);
        }
        break;
      case xnkValueList: {
        const TBaseXpgList* values = TXpgPeek::Values(AElement, field);
        AOut += std::string(f.Name) + "[";
        for (int32_t n = 0; n < values->Count(); ++n) AOut += U8(values->GetAsString(n)) + "|";
        AOut += "]";
        break;
      }
      case xnkRaw: {
        const TXPGAnyElements* raw = TXpgPeek::Raw(AElement, field);
        for (int32_t n = 0; n < raw->Count(); ++n) AOut += "raw:" + XmlOf(*raw->Items(n));
        break;
      }
      case xnkChoices: {
        const TXPGChoiceList* choices = TXpgPeek::Choices(AElement, field);
        for (int32_t n = 0; n < choices->Count(); ++n) {
          // The kind name goes before each item because one choice list can mix kinds, and their
          // order is part of what is compared.
          AOut += U8(choices->KindName(choices->Kind(n))) + ":";
          DumpTree(*choices->GetItems(n), AOut);
        }
        break;
      }
    }
  }
  // Text content is kept in the last string slot, hence StringSlots - 1.
  if (d.Flags & xcfContent) AOut += "text=\"" + U8(TXpgPeek::Str(AElement, d.StringSlots - 1)) + "\"";
  for (int32_t n = 0; n < AElement.KeptElementCount(); ++n) AOut += "kept:" + XmlOf(*AElement.KeptElement(n));
  AOut += ")";
}

std::string DumpTree(const TXPGBase& AElement) {
  std::string out;
  DumpTree(AElement, out);
  return out;
}

// Matches on the tail of the type, so workbooks, templates and their macro-enabled forms all give
// pkWorkbook. AKind is left unset when the result is false.
bool PartKindOfContentType(std::u16string_view AType, TPartKind& AKind) {
  const auto ends = [&](std::u16string_view ATail) { return AType.ends_with(ATail); };
  if (ends(u".styles+xml")) AKind = pkStyles;
  else if (ends(u".sharedStrings+xml")) AKind = pkSst;
  else if (ends(u".sheet.main+xml") || ends(u".sheet.macroEnabled.main+xml") || ends(u".template.main+xml") ||
           ends(u".template.macroEnabled.main+xml"))
    AKind = pkWorkbook;
  else if (ends(u".comments+xml")) AKind = pkComments;
  else if (ends(u".spreadsheetml.table+xml")) AKind = pkTable;
  else if (ends(u".externalLink+xml")) AKind = pkExternalLink;
  else return false;
  return true;
}

std::string ZipEntryBytes(TXLSZipArchive& AZip, int32_t AIndex) {
  TMemoryStream data;
  AZip.Items(AIndex).SaveToStream(data);
  return std::string(data.Bytes());
}

std::vector<TPackagePart> PackageParts(const std::filesystem::path& APath) {
  std::vector<TPackagePart> parts;
  TFileStream file(APath, fmOpenRead);
  TXLSZipArchive zip;
  zip.OpenRead(file);
  const int32_t types = zip.Find(u"[Content_Types].xml");
  // A package without a content types part, or with an empty one, gives an empty list instead of
  // an error.
  if (types < 0) return parts;
  TXpgSimpleDOM dom;
  TMemoryStream typesData(ZipEntryBytes(zip, types));
  dom.LoadFromStream(typesData);
  if (dom.Empty()) return parts;
  const TXpgDOMNode* typesNode = dom.Root()->Items(0);
  for (int32_t i = 0; i < typesNode->Count(); ++i) {
    TXpgDOMNode* node = typesNode->Items(i);
    // Only parts typed by an Override are found; one that has its type from a Default extension is
    // passed over.
    if (XmlStripNamespace(node->QName()) != u"Override") continue;
    TPartKind kind;
    if (!PartKindOfContentType(node->Attributes().FindValue(u"ContentType"), kind)) continue;
    std::u16string name = node->Attributes().FindValue(u"PartName");
    // Part names start with a slash and archive entries do not: "/xl/styles.xml" is looked up as
    // "xl/styles.xml".
    if (name.starts_with(u"/")) name.erase(0, 1);
    const int32_t entry = zip.Find(name);
    if (entry < 0) continue;
    parts.push_back({kind, U8(name), ZipEntryBytes(zip, entry)});
  }
  return parts;
}

// Takes a deep dump and an ownerless copy that AItems owns, so nothing here depends on what the
// reader does with ASender afterwards.
void Capture(TStreamedItems& AItems, TXPGBase* ASender) {
  AItems.Dump += DumpTree(*ASender) + "\n";
  std::unique_ptr<TXPGBase> copy(ASender->Desc().New(nullptr));
  copy->Assign(*ASender);
  AItems.Items.push_back(std::move(copy));
}

xlsx::TCT_DefinedName* AsDefinedName(TXPGBase* A) { return static_cast<xlsx::TCT_DefinedName*>(A); }

// One pass: load ABytes, dump the model, write it again. AKind must not be pkExternalLink, which
// has a document class of its own and is handled in RoundTripPart.
void ReadWriteXLSXPart(TPartKind AKind, const std::string& ABytes, std::string& AWritten, std::string& ADump,
                       std::string* AWarnings) {
  xlsx::TXPGDocXLSX doc;
  if (AWarnings) CollectWarnings(doc, *AWarnings);
  TStreamedItems items;
  // Counts the definedNames elements themselves, apart from the names in them, so that the write
  // can produce as many.
  int32_t nameElements = 0;
  const auto capture = [&items](TXPGBase* A) { Capture(items, A); };
  doc.Sst()->SetOnReadSi(capture);
  doc.Comments()->CommentList()->SetOnReadComment(capture);
  doc.Workbook()->DefinedNames()->SetOnReadDefinedName(capture);
  doc.Workbook()->SetOnReadDefinedNames([&nameElements](TXPGBase*) { ++nameElements; });
  // A part root that held nothing was written as the declaration alone: the
  // model read back is the empty one.
  if (ABytes != kXmlDeclaration) LoadPart(doc, ABytes);
  size_t next = 0;
  // Each call fills the writer's object with the next captured item. With two items, calls one and
  // two set AWrite, and the third returns with AWrite untouched, which is how the writer learns
  // that the list is used up.
  const auto replay = [&items, &next](TXPGBase* A, bool& AWrite) {
    if (next >= items.Items.size()) return;
    A->Assign(*items.Items[next++]);
    AWrite = true;
  };
  const TXpgClassDesc* cls = nullptr;
  switch (AKind) {
    case pkStyles:
      cls = &xlsx::TCT_Stylesheet::kDesc;
      // In each case the dump is taken before SavePart, so it shows the model as read and not as
      // the replay leaves it.
      ADump = DumpTree(*doc.StyleSheet());
      break;
    case pkSst:
      cls = &xlsx::TCT_Sst::kDesc;
      // Streamed items are dumped as they arrive, so their text is appended to that of the tree.
      ADump = DumpTree(*doc.Sst()) + "\n" + items.Dump;
      doc.Sst()->SetOnWriteSi(replay);
      break;
    case pkComments:
      cls = &xlsx::TCT_Comments::kDesc;
      ADump = DumpTree(*doc.Comments()) + "\n" + items.Dump;
      doc.Comments()->CommentList()->SetOnWriteComment(replay);
      break;
    case pkWorkbook: {
      cls = &xlsx::TCT_Workbook::kDesc;
      ADump = DumpTree(*doc.Workbook()) + "\n" + items.Dump;
      int32_t elements = 0;
      doc.Workbook()->SetOnWriteDefinedNames([&elements, nameElements](TXPGBase*, bool& AWrite) {
        // With one element read, the first call compares 0 < 1 and writes, the second 1 < 1 and
        // stops; with none read, even the first call declines.
        AWrite = elements++ < nameElements;
      });
      doc.Workbook()->DefinedNames()->SetOnWriteDefinedName(replay);
      break;
    }
    case pkTable:
      cls = &xlsx::TCT_Table::kDesc;
      ADump = DumpTree(*doc.Table());
      break;
    case pkExternalLink: break;
  }
  AWritten = SavePart(doc, *cls);
}

// Dump1 against Dump2 shows whether the model survives a write, Write1 against Write2 whether
// writing is stable. Warnings come from the first read only, since the second reads what was just
// written.
TRoundTrip RoundTripPart(TPartKind AKind, const std::string& ABytes) {
  TRoundTrip r;
  if (AKind == pkExternalLink) {
    xlink::TXPGDocXLink first;
    CollectWarnings(first, r.Warnings);
    LoadPart(first, ABytes);
    r.Dump1 = DumpTree(*first.ExternalLink());
    r.Write1 = SavePart(first);
    xlink::TXPGDocXLink second;
    // A bare declaration has no root element to load, so the second document stays empty, as in
    // ReadWriteXLSXPart.
    if (r.Write1 != kXmlDeclaration) LoadPart(second, r.Write1);
    r.Dump2 = DumpTree(*second.ExternalLink());
    r.Write2 = SavePart(second);
    return r;
  }
  ReadWriteXLSXPart(AKind, ABytes, r.Write1, r.Dump1, &r.Warnings);
  ReadWriteXLSXPart(AKind, r.Write1, r.Write2, r.Dump2, nullptr);
  return r;
}

}  // namespace xls::test
