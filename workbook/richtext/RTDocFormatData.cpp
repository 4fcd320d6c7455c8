/*
 * Flattens character and paragraph property sets into plain values that can be read without a
 * lookup, and keeps a list of integers that can be written as text and read back. An Apply call
 * overwrites the values for properties that the given set, or a paragraph style, holds and leaves
 * the others as they were, so the last call wins. Callers therefore go from general to specific.
 * Paragraph data follows the style's based-on chain before it takes the set's own properties.
 */
#include "workbook/richtext/RTDocFormatData.h"

#include <charconv>

#include "platform/Exception.h"
#include "workbook/richtext/RTDocDocument.h"

namespace xls {

// ---- Font data ----

void TRTDocFontData::Clear() {
  // These start values differ from what an empty TRTDocCHP reports through its getters, which is
  // Arial at size 10.
  FName = u"Times New Roman";
  FSize = 12;
  FRotation = 0;
  FBold = false;
  FItalic = false;
  FUnderline = axcuNone;
  FULColor = 0;
  FULPos = 0;
  FULSize = 0;
  FCharSet = 0;
  FStrikeOut = false;
  FSubSuperOffs = 0;
  FSuperscript = false;
  FSubSuperscript = axcssNone;
  FColor = 0;
  FFillColor = 0;
  FBorder = nullptr;
}

void TRTDocFontData::Assign(const TRTDocFontData&) {}

void TRTDocFontDataDoc::Apply(const TRTDocStyle*) {}

void TRTDocFontDataDoc::Apply(const TRTDocCHP& ACHP) {
  if (TRTDocStyle* style = ACHP.Style()) Apply(style);
  // Walks only what the set itself holds. Calling the getters for every id instead would pull in
  // their defaults, so a set without a size would reset an inherited 14 to 10.
  for (int32_t i = 0; i < ACHP.Count(); ++i) {
    const TRTDocProp& prop = *ACHP.GetItems(i);
    switch (prop.Id()) {
      case TRTDocCHP::kIdBold: FBold = prop.AsBoolean(); break;
      case TRTDocCHP::kIdItalic: FItalic = prop.AsBoolean(); break;
      case TRTDocCHP::kIdStrikeTrough: FStrikeOut = prop.AsBoolean(); break;
      case TRTDocCHP::kIdColor: FColor = static_cast<uint32_t>(prop.AsInteger()); break;
      case TRTDocCHP::kIdFillColor: FFillColor = static_cast<uint32_t>(prop.AsInteger()); break;
      case TRTDocCHP::kIdUnderline: FUnderline = static_cast<TRTDocChpUnderline>(prop.AsInteger()); break;
      case TRTDocCHP::kIdUnderlineColor: FULColor = static_cast<uint32_t>(prop.AsInteger()); break;
      case TRTDocCHP::kIdSubSuperscript:
        FSubSuperscript = static_cast<TRTDocChpSubSuperscript>(prop.AsInteger());
        break;
      case TRTDocCHP::kIdSize: FSize = prop.AsFloat(); break;
      case TRTDocCHP::kIdFontName: FName = ACHP.FontName(); break;
      default: break;
    }
  }
  // Done after the loop because the size may come later in the set than the sub- or superscript.
  // The offset is taken from the full size before that shrinks: 20 as subscript gives offset 7 and
  // size 13, as superscript offset -7 and size 13.
  if (FSubSuperscript == axcssSubscript) {
    FSubSuperOffs = FSize * 0.35;
    FSize = FSize * 0.65;
  } else if (FSubSuperscript == axcssSuperscript) {
    FSubSuperOffs = -(FSize * 0.35);
    FSize = FSize * 0.65;
  }
}

// ---- Paragraph data ----

TRTDocParaData::TRTDocParaData() : FBorders(std::make_unique<TRTDocDocPropBorders>(false, false)) {}

// The loop tells which ids the set holds, and the getter then finds that same property, never the
// master's or a default. An absent line spacing so keeps its earlier value instead of becoming 1.
void TRTDocParaData::ApplyProps(const TRTDocPAP& APAP) {
  for (int32_t i = 0; i < APAP.Count(); ++i) {
    const TRTDocProp& prop = *APAP.GetItems(i);
    switch (prop.Id()) {
      case TRTDocPAP::kIdAlignment: FAlignment = APAP.Alignment(); break;
      case TRTDocPAP::kIdColor: FColor = APAP.Color(); break;
      case TRTDocPAP::kIdIndentLeft: FIndentLeft = APAP.IndentLeft(); break;
      case TRTDocPAP::kIdIndentRight: FIndentRight = APAP.IndentRight(); break;
      case TRTDocPAP::kIdIndentFirstLine: FIndentFirstLine = APAP.IndentFirstLine(); break;
      case TRTDocPAP::kIdIndentHanging: FIndentHanging = APAP.IndentHanging(); break;
      case TRTDocPAP::kIdLineSpacing: FLineSpacing = APAP.LineSpacing(); break;
      case TRTDocPAP::kIdSpaceBefore: FSpaceBefore = APAP.SpaceBefore(); break;
      case TRTDocPAP::kIdSpaceAfter: FSpaceAfter = APAP.SpaceAfter(); break;
      // The border getters cast the stored object, so a property holding null passes null on to
      // FBorders.
      case TRTDocPAP::kIdBorderLeft: FBorders->SetLeft(APAP.BorderLeft()); break;
      case TRTDocPAP::kIdBorderTop: FBorders->SetTop(APAP.BorderTop()); break;
      case TRTDocPAP::kIdBorderRight: FBorders->SetRight(APAP.BorderRight()); break;
      case TRTDocPAP::kIdBorderBottom: FBorders->SetBottom(APAP.BorderBottom()); break;
      default: break;
    }
  }
}

void TRTDocParaData::Apply(const TRTDocStyle* AStyle) {
  // The based-on chain first, oldest style first. A chain that loops back on
  // itself (a style sheet naming its own descendant) is cut where it repeats.
  std::vector<const TRTDocStyle*> chain;
  // Collects from the given style back to its root: 3 based on 2 based on 1 is stored as 3, 2, 1,
  // and the reverse walk below applies 1, 2, 3. A null style gives an empty chain and changes
  // nothing.
  for (const TRTDocStyle* s = AStyle; s != nullptr; s = s->BasedOn()) {
    bool seen = false;
    for (const TRTDocStyle* c : chain) seen = seen || c == s;
    if (seen) break;
    chain.push_back(s);
  }
  // Styles that are not paragraph styles add nothing themselves, but their ancestors are still
  // applied.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const auto* para = dynamic_cast<const TRTDocParaStyle*>(*it)) ApplyProps(*para->PAPX());
}

void TRTDocParaData::Apply(const TRTDocPAP& APAP) {
  // Style() falls back to the master's style, so a set without its own still gets that one. It
  // goes first so that the set's own properties override it.
  if (TRTDocStyle* style = APAP.Style()) Apply(style);
  ApplyProps(APAP);
  // Runs last so that the marker is replaced whether it came from the style or the set. Applying a
  // style directly leaves the marker in place.
  if (FColor == kRTDocNoColor) FColor = 0xFFFFFF;
}

void TRTDocParaData::Reset(const TRTDocPAP*) {}

bool TRTDocParaData::HasBorders() const { return false; }
double TRTDocParaData::MargHoriz() const { return 0; }
double TRTDocParaData::MargLeft() const { return 0; }
double TRTDocParaData::MargRight() const { return 0; }

// ---- Integer list ----

int32_t TRTDocIntegerList::GetItems(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return FItems[static_cast<size_t>(AIndex)];
}

// Replaces an existing item and never grows the list; SetMinSize or Add must make room first.
void TRTDocIntegerList::SetItems(int32_t AIndex, int32_t AValue) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems[static_cast<size_t>(AIndex)] = AValue;
}

void TRTDocIntegerList::SetMinSize(int32_t ASize, int32_t AValue) {
  while (Count() < ASize) FItems.push_back(AValue);
}

std::u16string TRTDocIntegerList::AsString() const {
  std::u16string text;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) text += u',';
    for (char c : std::to_string(FItems[i])) text += static_cast<char16_t>(c);
  }
  return text;
}

// Replaces the whole list. For example "7,,x,+5" becomes 7, kEmptyItem, 0, 5.
void TRTDocIntegerList::SetAsString(const std::u16string& AValue) {
  FItems.clear();
  // Without this return the loop would turn empty text into one kEmptyItem instead of no items.
  if (AValue.empty()) return;
  size_t start = 0;
  while (true) {
    size_t end = AValue.find(u',', start);
    std::u16string_view item(AValue.data() + start, (end == std::u16string::npos ? AValue.size() : end) - start);
    if (item.empty()) {
      FItems.push_back(kEmptyItem);
    } else {
      // Only plain (optionally signed) decimal numbers that fit count.
      std::string narrow;
      bool ascii = true;
      for (char16_t c : item) {
        // The narrowing below keeps just the low byte, so U+0131 would pass for the digit "1"
        // without this flag.
        if (c > 0x7F) ascii = false;
        narrow += static_cast<char>(c);
      }
      int32_t v = 0;
      const char* first = narrow.data();
      // std::from_chars accepts a minus sign but not a plus, so the plus is stepped over.
      if (!narrow.empty() && narrow[0] == '+') ++first;
      auto [ptr, ec] = std::from_chars(first, narrow.data() + narrow.size(), v);
      // The whole item has to be consumed: "12a" parses as 12 but stops early and is set to 0. A
      // number too big for 32 bits also ends as 0.
      if (!ascii || ec != std::errc() || ptr != narrow.data() + narrow.size()) v = 0;
      FItems.push_back(v);
    }
    // Tested after the item is stored, so the last one is kept and a trailing comma yields one
    // more empty item.
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
}

}  // namespace xls
