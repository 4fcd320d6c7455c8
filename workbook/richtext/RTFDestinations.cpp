/*
 * Turns the characters, keywords and group boundaries passed to a destination into state of the
 * reader and the document. Destinations gather input in FText or in fields of their own and act
 * when a boundary arrives: the end of a composed value adds a colour or closes a font entry, the
 * end of a group saves a style, and the change to a field's result sets the hyperlink. Colours and
 * fonts are then looked up in their tables, while styles and hyperlinks are handed to the reader.
 * The EndGroup and EndDest overrides call the base class last, so they still see the level and
 * text of what is closing.
 */
#include "workbook/richtext/RTFDestinations.h"

#include "platform/CaseMap.h"
#include "platform/QuotedText.h"
#include "workbook/richtext/RTDocDocument.h"
#include "workbook/richtext/RTDocReadRTF.h"

namespace xls {

namespace {

bool RtfDestIsSpace(char16_t AChar) { return AChar == u' ' || AChar == u'\t' || AChar == u'\r' || AChar == u'\n'; }

// Both loops stop where the indexes meet, so text of nothing but spaces gives an empty string,
// which callers use as the test for a missing name.
std::u16string RtfDestTrim(const std::u16string& AText) {
  size_t b = 0, e = AText.size();
  while (b < e && RtfDestIsSpace(AText[b])) ++b;
  while (e > b && RtfDestIsSpace(AText[e - 1])) --e;
  return AText.substr(b, e - b);
}

// The address of a HYPERLINK field instruction (the text after the word
// HYPERLINK): its first argument that is not a switch; for a link inside
// the document (\l "anchor") alone, the anchor. Arguments are words or
// quoted texts, so an address in quotes may hold spaces.
std::u16string RtfDestHyperlinkAddress(const std::u16string& AArgs) {
  std::vector<std::u16string> args;
  // Runs parallel to args, one flag per argument; both must grow together, because the second loop
  // reads them by the same index.
  std::vector<bool> quoted;
  size_t i = 0;
  while (i < AArgs.size()) {
    while (i < AArgs.size() && RtfDestIsSpace(AArgs[i])) ++i;
    // Trailing spaces end here; without this check AArgs[i] would be read past the last character.
    if (i >= AArgs.size()) break;
    std::u16string arg;
    if (AArgs[i] == u'"') {
      const size_t close = AArgs.find(u'"', i + 1);
      // A missing closing quote makes the argument run to the end of the text, and i then moves
      // there too, which ends the loop.
      const size_t end = close == std::u16string::npos ? AArgs.size() : close;
      arg = AArgs.substr(i + 1, end - i - 1);
      i = close == std::u16string::npos ? AArgs.size() : close + 1;
      quoted.push_back(true);
    } else {
      const size_t start = i;
      while (i < AArgs.size() && !RtfDestIsSpace(AArgs[i])) ++i;
      arg = AArgs.substr(start, i - start);
      UnquoteText(arg);
      quoted.push_back(false);
    }
    args.push_back(std::move(arg));
  }
  std::u16string anchor;
  for (size_t k = 0; k < args.size(); ++k) {
    // Only unquoted words count as switches, so a quoted path that starts with a backslash is
    // still taken as the address.
    if (!quoted[k] && !args[k].empty() && args[k][0] == u'\\') {
      // A switch; \l, \m, \n, \o, \t take an argument.
      const bool takesArg = args[k].size() == 2 && std::u16string_view(u"lmot").find(args[k][1]) != std::u16string_view::npos;
      // The argument is consumed along with its switch, so it is not mistaken for the address.
      // With \o "Tip" page.htm, k steps over Tip and page.htm is returned. A switch at the very
      // end has nothing to consume.
      if (takesArg && k + 1 < args.size()) {
        if (args[k][1] == u'l' && anchor.empty()) anchor = args[k + 1];
        ++k;
      }
      continue;
    }
    return args[k];
  }
  return anchor;
}

}  // namespace

// The parent is told first, while Text() can still be read. An override that clears FText before
// calling this therefore hands its parent an empty text.
void TRtfDestination::EndDest() {
  if (FParentDest) FParentDest->ChildEndDest(this);
  FGroupLevel = 0;
}

// ---- Colour table ----

void TRtfDestColorTable::ApplyKeyword(const TSYM& ASym, int32_t AParam, bool /*AHasParam*/) {
  if (ASym.KWD != kwdProp) return;
  switch (ASym.idx) {
    case ipropRed: FR = static_cast<uint8_t>(AParam & 0xFF); break;
    case ipropGreen: FG = static_cast<uint8_t>(AParam & 0xFF); break;
    case ipropBlue: FB = static_cast<uint8_t>(AParam & 0xFF); break;
    default: break;
  }
}

// Packs the three components with red highest: red 255, green 128 and blue 0 give 0xFF8000. An
// entry without any components still takes a place, which keeps later colour indexes right.
void TRtfDestColorTable::EndComposedValue() {
  FColorTable.push_back((static_cast<uint32_t>(FR) << 16) | (static_cast<uint32_t>(FG) << 8) | FB);
}

uint32_t TRtfDestColorTable::Color(int32_t AIndex, uint32_t ADefault) const {
  if (AIndex < 0 || AIndex >= Count()) return ADefault;
  return FColorTable[static_cast<size_t>(AIndex)];
}

// ---- Font table ----

TRtfDestFontTable::TRtfDestFontTable(TRTDocReadRTF* AReader) : TRtfDestination(AReader, idestFontTbl) {
  FDefaultFont.FName = u"Arial";
}

void TRtfDestFontTable::ParseChar(char16_t AChar) {
  // Entries are groups of their own ({\f0 Arial;}) or follow each other at
  // the table's own level; deeper groups ({\*\panose ...}) are not names.
  if (FCurrFont && FGroupLevel <= 1) FCurrFont->FName += AChar;
}

void TRtfDestFontTable::EndGroup() {
  if (FGroupLevel == 1) FinishCurrent();
  TRtfDestination::EndGroup();
}

// A new id also closes the entry before it, so a name that was not ended by a separator is still
// trimmed.
void TRtfDestFontTable::ApplyKeyword(const TSYM& ASym, int32_t AParam, bool /*AHasParam*/) {
  if (ASym.KWD != kwdProp || ASym.idx != ipropFont) return;
  FinishCurrent();
  const auto it = FById.find(AParam);
  if (it != FById.end()) {
    // A later entry with a known id is never answered: read its name into
    // a scratch entry, so that a table of repeated ids takes no memory.
    FScratch.FName.clear();
    FScratch.FId = AParam;
    FCurrFont = &FScratch;
    return;
  }
  auto font = std::make_unique<TRtfFont>();
  font->FId = AParam;
  FCurrFont = font.get();
  // The map and FCurrFont hold plain pointers to an object FFonts owns. They stay valid when the
  // vector grows, since only the unique_ptrs move, not the fonts.
  FById.emplace(AParam, font.get());
  FFonts.push_back(std::move(font));
}

void TRtfDestFontTable::EndComposedValue() { FinishCurrent(); }

// Clearing the pointer makes ParseChar drop characters until the next font keyword. Calling this
// again without a current entry does nothing, so the overlapping calls from group end, separator
// and next id do no harm.
void TRtfDestFontTable::FinishCurrent() {
  if (FCurrFont) FCurrFont->FName = RtfDestTrim(FCurrFont->FName);
  FCurrFont = nullptr;
}

const TRtfFont& TRtfDestFontTable::GetFont(int32_t AId) const {
  const auto it = FById.find(AId);
  return it == FById.end() ? FDefaultFont : *it->second;
}

// ---- Text parameters and annotations ----

void TRtfDestStringParam::EndDest() {
  // Other parameter types do nothing here; their text is left for the parent to pick up in
  // ChildEndDest.
  if (FType == idestGenerator) FReader->SetGenerator(RtfDestTrim(FText));
  TRtfDestination::EndDest();
}

void TRtfDestComment::ApplyKeyword(const TSYM& ASym, int32_t /*AParam*/, bool /*AHasParam*/) {
  if (ASym.KWD == kwdProp && ASym.idx == ipropPar) FText += u'\r';
}

// Copies the text, so nothing refers to the child once it has ended; with several children the
// last one's text stays.
void TRtfDestComment::ChildEndDest(TRtfDestination* AChild) { FRef = AChild->Text(); }

void TRtfDestComment::EndDest() {
  // Annotations are not kept.
  FText.clear();
  FRef.clear();
  TRtfDestination::EndDest();
}

// ---- Hexadecimal data and pictures ----

void TRtfDestStream::ParseChar(char16_t AChar) {
  // Anything but a hex digit is ignored, so line breaks within the data do not disturb the pairing
  // of digits.
  const bool hex = (AChar >= u'0' && AChar <= u'9') || (AChar >= u'a' && AChar <= u'f') || (AChar >= u'A' && AChar <= u'F');
  if (!hex) return;
  // True means the next digit is the high half of a byte. The count rises on the second digit, so
  // "4A6" counts as one byte and the lone 6 is not counted.
  if (FCurrByteUpper) {
    FCurrByteUpper = false;
  } else {
    FCurrByteUpper = true;
    ++FByteCount;
  }
}

void TRtfDestStream::EndDest() {
  FByteCount = 0;
  FCurrByteUpper = true;
  TRtfDestination::EndDest();
}

void TRtfDestPict::ApplyKeyword(const TSYM& ASym, int32_t AParam, bool /*AHasParam*/) {
  if (ASym.KWD != kwdProp) return;
  switch (ASym.idx) {
    case ipropPictType:
      // The range is checked before the cast, so a parameter outside the known types becomes
      // aptUnknown instead of an invalid enum value.
      FPictType = AParam >= aptBMP && AParam < aptUnknown ? static_cast<TRTDocPictureType>(AParam) : aptUnknown;
      break;
    case ipropPictWidth: FWidth = AParam; break;
    case ipropPictHeight: FHeight = AParam; break;
    // Twentieths of a point become points, so 1440 gives 72.0; the scales below turn percent into
    // a factor, so 50 gives 0.5.
    case ipropPictGoalWidth: FGoalWidth = AParam / 20.0; break;
    case ipropPictGoalHeight: FGoalHeight = AParam / 20.0; break;
    case ipropPictScaleX: FScaleX = AParam / 100.0; break;
    case ipropPictScaleY: FScaleY = AParam / 100.0; break;
    case ipropPictCropTop: FCropTop = AParam / 20.0; break;
    case ipropPictCropBottom: FCropBottom = AParam / 20.0; break;
    case ipropPictCropLeft: FCropLeft = AParam / 20.0; break;
    case ipropPictCropRight: FCropRight = AParam / 20.0; break;
    case ipropBlipTag: FTag = AParam; break;
    default: break;
  }
}

void TRtfDestPict::EndGroup() { TRtfDestStream::EndGroup(); }

void TRtfDestPict::EndDest() {
  // The picture is read and dropped.
  FPictType = aptUnknown;
  TRtfDestStream::EndDest();
}

// ---- Fields ----

void TRtfDestField::ChangeType(TRtfIDEST AType) {
  // The instruction is complete only when the result starts, so it is evaluated at this change. It
  // must happen before the result's text arrives, or that text would not get the link. A field
  // without a result part sets no hyperlink.
  if (FType == idestFieldInstr && AType == idestFieldResult) {
    const std::u16string instr = RtfDestTrim(FText);
    const size_t space = instr.find(u' ');
    const std::u16string word = instr.substr(0, space);
    if (space != std::u16string::npos && AsciiUpperCase(word) == u"HYPERLINK") {
      const std::u16string address = RtfDestHyperlinkAddress(instr.substr(space + 1));
      if (!address.empty()) FReader->SetCurrHyperlink(FReader->Doc()->Hyperlinks()->Add(address));
    }
  }
  TRtfDestination::ChangeType(AType);
}

void TRtfDestField::EndDest() {
  // Ends the link with the field, so that text after it is not linked as well.
  FReader->SetCurrHyperlink(nullptr);
  TRtfDestination::EndDest();
}

void TRtfDestField::ParseChar(char16_t AChar) {
  // Result characters are not collected, which keeps FText down to the instruction that ChangeType
  // parses.
  if (!FInstrDone && (FType == idestField || FType == idestFieldInstr)) FText += AChar;
}

void TRtfDestField::ApplyKeyword(const TSYM& ASym, int32_t /*AParam*/, bool /*AHasParam*/) {
  // Stops the collecting for the rest of this field, so characters of the field data do not end up
  // in the instruction.
  if (ASym.KWD == kwdProp && ASym.idx == ipropDataField) FInstrDone = true;
}

// ---- Style sheet ----

namespace {

class TRtfParaStyle : public TRtfStyle {
public:
  TRtfParaStyle(TRTDocReadRTF* AReader, int32_t AId)
      : TRtfStyle(AReader, AId), FCHPX(std::make_unique<TRTDocCHP>()), FPAPX(std::make_unique<TRTDocPAP>()) {}
  TRTDocStyle* Save(const std::u16string& AName) override {
    TRTDocStyles* styles = FReader->Doc()->Styles();
    // The lookup is limited to paragraph styles, which the cast relies on. An existing style of
    // that name is reused, so two entries with one name share a document style.
    auto* style = static_cast<TRTDocParaStyle*>(styles->FindByName(AName, astPara));
    if (!style) style = styles->AddPara(AName);
    style->PAPX()->Assign(*FPAPX);
    return style;
  }

private:
  std::unique_ptr<TRTDocCHP> FCHPX;
  std::unique_ptr<TRTDocPAP> FPAPX;
};

class TRtfCharStyle : public TRtfStyle {
public:
  TRtfCharStyle(TRTDocReadRTF* AReader, int32_t AId) : TRtfStyle(AReader, AId), FCHPX(std::make_unique<TRTDocCHP>()) {}
  TRTDocStyle* Save(const std::u16string& AName) override {
    TRTDocStyles* styles = FReader->Doc()->Styles();
    auto* style = static_cast<TRTDocCharStyle*>(styles->FindByName(AName, astCharRun));
    if (!style) style = styles->AddChar(AName);
    style->CHPX()->Assign(*FCHPX);
    return style;
  }

private:
  std::unique_ptr<TRTDocCHP> FCHPX;
};

// Table and section styles keep nothing.
class TRtfTableStyle : public TRtfStyle {
public:
  using TRtfStyle::TRtfStyle;
};

class TRtfSectStyle : public TRtfStyle {
public:
  using TRtfStyle::TRtfStyle;
};

}  // namespace

TRtfDestStylesheet::TRtfDestStylesheet(TRTDocReadRTF* AReader) : TRtfDestination(AReader, idestStylesheet) {}
TRtfDestStylesheet::~TRtfDestStylesheet() = default;

void TRtfDestStylesheet::ApplyKeyword(const TSYM& ASym, int32_t AParam, bool AHasParam) {
  if (ASym.KWD != kwdProp) return;
  // A style keyword decides the kind of the entry and replaces one already started; other property
  // keywords go to the current entry and are dropped when there is none.
  switch (ASym.idx) {
    case ipropParaStyle: FCurrStyle = std::make_unique<TRtfParaStyle>(FReader, AParam); break;
    case ipropCharStyle: FCurrStyle = std::make_unique<TRtfCharStyle>(FReader, AParam); break;
    case ipropTableStyle: FCurrStyle = std::make_unique<TRtfTableStyle>(FReader, AParam); break;
    case ipropSectStyle: FCurrStyle = std::make_unique<TRtfSectStyle>(FReader, AParam); break;
    default:
      if (FCurrStyle) FCurrStyle->ApplyKeyword(ASym, AParam, AHasParam);
      break;
  }
}

void TRtfDestStylesheet::BeginGroup() {
  TRtfDestination::BeginGroup();
  // The level has already been raised, so 1 means an entry of the sheet is opening. Deeper groups
  // must not reset the entry they belong to.
  if (FGroupLevel == 1) {
    FCurrStyle.reset();
    FText.clear();
  }
}

void TRtfDestStylesheet::EndGroup() {
  if (FGroupLevel == 1 && FCurrStyle) {
    const std::u16string name = RtfDestTrim(FText);
    if (!name.empty()) {
      // Save answers null for table and section styles, so their ids are not registered with the
      // reader.
      if (TRTDocStyle* style = FCurrStyle->Save(name)) FReader->RegisterStyle(FCurrStyle->Id(), style);
    }
    FCurrStyle.reset();
  }
  // Cleared at the end of nested groups too, so their text does not become part of the name: in
  // {\s1{\x abc}Title} the entry is saved as Title.
  FText.clear();
  TRtfDestination::EndGroup();
}

}  // namespace xls
