/*
 * Edits cell formats through scratch copies and keeps the style lists small. BeginEdit copies a
 * format and its four parts into scratch objects, the setters alter those copies and raise one
 * change flag per part, and EndEdit turns the flags into a shared or new format through
 * TXc12XFParts. The scratch objects belong to no list, so nothing in the sheet changes while an
 * edit is open. The use counts kept by the Use and Free methods decide, together with locks and
 * references, what CompactStyles and FreeFont may delete.
 */
#include "workbook/model/Xc12XFEditor.h"

#include <cmath>
#include <unordered_set>

#include "platform/CaseMap.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "workbook/model/Xc12DataStyleSheet.h"
#include "workbook/model/Xc12XFParts.h"

namespace xls {

namespace {

using TPartSet = std::unordered_set<const TXLSStyleObject*>;

// The parts that a cell or style format of the sheet refers to.
TPartSet ReferencedParts(TXc12DataStyleSheet& ASheet) {
  TPartSet parts;
  for (const TXc12XFs* list : {&ASheet.XFs(), &ASheet.StyleXFs()})
    for (int32_t i = 0; i < list->Count(); ++i)
      if (const TXc12XF* xf = list->Items(i)) {
        // Use counts alone don't protect these: a locked format with no uses still points to its
        // parts, and deleting one would leave it a dangling pointer. Number formats are not
        // collected because compaction removes none.
        parts.insert(xf->Font());
        parts.insert(xf->Fill());
        parts.insert(xf->Border());
      }
  return parts;
}

// Position of the last locked item, -1 when none. Nothing before it may be
// deleted: that would move a locked item.
int32_t LastLocked(const TXLSStyleObjectList& AList) {
  for (int32_t i = AList.Count() - 1; i >= 0; --i)
    if (AList.Items(i) != nullptr && AList.Items(i)->Locked()) return i;
  return -1;
}

// Deletes the unused items of a part list. The item at the last position is
// never examined.
void CompactParts(TXLSStyleObjectList& AList, const TPartSet& AReferenced) {
  // Computed once: deletions happen only behind this position, so it stays right during the loop.
  // With five items and the last lock at 1, items 0 and 1 stay, 2 and 3 are examined and 4 is left
  // alone.
  const int32_t lastLocked = LastLocked(AList);
  int32_t pos = 0;
  while (pos < AList.Count() - 1) {
    const TXLSStyleObject* item = AList.Items(pos);
    // After a deletion the next item moves into pos, so pos advances only when an item is kept.
    if (pos > lastLocked && !item->Locked() && item->RefCount() <= 0 && AReferenced.count(item) == 0)
      AList.Delete(pos);
    else
      ++pos;
  }
}

}  // namespace

// The FCmp pointers are taken from the scratch objects, which works because the header declares
// the scratch members first and members are initialised in declaration order.
TXc12XFEditor::TXc12XFEditor(TXc12DataStyleSheet* AStyleSheet)
    : FStyles(AStyleSheet),
      FScratchXF(std::make_unique<TXc12XF>()),
      FScratchNumFmt(std::make_unique<TXc12NumberFormat>()),
      FScratchFont(std::make_unique<TXc12Font>()),
      FScratchFill(std::make_unique<TXc12Fill>()),
      FScratchBorder(std::make_unique<TXc12Border>()),
      FCmpXF(FScratchXF.get()),
      FCmpNumFmt(FScratchNumFmt.get()),
      FCmpFont(FScratchFont.get()),
      FCmpFill(FScratchFill.get()),
      FCmpBorder(FScratchBorder.get()) {
  // The scratch format points at the scratch parts, none of which is an item of the style sheet's
  // lists.
  FScratchXF->SetNumFmt(FCmpNumFmt);
  FScratchXF->SetFont(FCmpFont);
  FScratchXF->SetFill(FCmpFill);
  FScratchXF->SetBorder(FCmpBorder);
}

TXc12XFEditor::~TXc12XFEditor() = default;

void TXc12XFEditor::Reset() {
  // The pointer would dangle once the lists are cleared. With it null, EndEdit falls back to the
  // default format.
  FOrigXF = nullptr;
  FProtectChanged = FAlignChanged = FNumFmtChanged = FFontChanged = FFillChanged = FBorderChanged = false;
}

// ---- Edits ------------------------------------------------------------------

void TXc12XFEditor::BeginEdit(TXc12XF* AXF) {
  if (AXF == nullptr) {
    AXF = FStyles->XFs().DefaultXF();
  } else {
    // The edited format must survive the compaction.
    const bool wasLocked = AXF->Locked();
    // The lock keeps AXF, even with no uses, out of both deletion loops of CompactStyles, and its
    // font, fill and border are then kept as referenced parts. The guard puts the earlier lock
    // state back at the end of this block, also when an exception leaves it.
    AXF->SetLocked(true);
    auto unlock = OnScopeExit([&] { AXF->SetLocked(wasLocked); });
    CompactStyles();
  }
  // Set only after the compaction, which may have cleared the pointer left by the previous edit.
  FOrigXF = AXF;
  FCmpXF->AssignProps(*AXF);
  // Supplies the sheet's default for a part that AXF lacks, so the copies below have a source for
  // each of the four parts.
  const TXc12XFParts base(FStyles, *AXF);
  FCmpNumFmt->Assign(*base.BaseNumFmt());
  FCmpFont->Assign(*base.BaseFont());
  FCmpFill->Assign(*base.BaseFill());
  FCmpBorder->Assign(*base.BaseBorder());
  FProtectChanged = FAlignChanged = FNumFmtChanged = FFontChanged = FFillChanged = FBorderChanged = false;
}

// Only flagged parts are replaced. If just the font size went from 10 to 12, the wanted format
// holds the scratch font and the base's own number format, fill and border; when no equal format
// exists, Assemble puts a font of the list in place of the scratch one. The flags and the base
// pointer stay set until the next BeginEdit or Reset.
TXc12XF* TXc12XFEditor::EndEdit() {
  TXc12XF* orig = FOrigXF != nullptr ? FOrigXF : FStyles->XFs().DefaultXF();
  TXc12XFParts parts(FStyles, *orig);
  if (FNumFmtChanged) parts.Change(FCmpNumFmt);
  if (FFontChanged) parts.Change(FCmpFont);
  if (FFillChanged) parts.Change(FCmpFill);
  if (FBorderChanged) parts.Change(FCmpBorder);

  // The format the edit describes: the search must look for exactly what a
  // new format would hold, or a repeated edit would add a duplicate.
  TXc12XF wanted;
  wanted.AssignProps(*FCmpXF);
  parts.SetWanted(wanted);
  if (TXc12XF* found = FStyles->XFs().Find(wanted)) return found;

  // The slot handed out may be that of orig itself, so orig must not be read from here on; its
  // parts are already held in parts.
  TXc12XF* xf = FStyles->XFs().AddOrGetFree();
  xf->AssignProps(*FCmpXF);
  // A copy that starts from the flags taken over with the properties. Changes only add flags to
  // it, and they take effect through SetApply below.
  TXc12ApplyFormats apply = xf->Apply();
  if (FProtectChanged) apply.Include(eafProtection);
  if (FAlignChanged) {
    xf->Alignment().Assign(FCmpXF->Alignment());
    apply.Include(eafAlignment);
  }
  parts.Assemble(*xf, apply);
  xf->SetApply(apply);
  return xf;
}

// ---- Use counts -------------------------------------------------------------

TXc12XF* TXc12XFEditor::CellXF(int32_t AIndex) const {
  // Compaction empties slots in the middle of the list, so a valid position can still hold no
  // format. Throwing here happens before any count has changed.
  TXc12XF* xf = FStyles->XFs().Items(AIndex);
  if (xf == nullptr) throw EListError("Cell format " + std::to_string(AIndex) + " is an empty slot");
  return xf;
}

TXc12XF* TXc12XFEditor::StyleXF(int32_t AIndex) const {
  TXc12XF* xf = FStyles->StyleXFs().Items(AIndex);
  if (xf == nullptr) throw EListError("Style format " + std::to_string(AIndex) + " is an empty slot");
  return xf;
}

void TXc12XFEditor::UseStyle(int32_t AIndex) { CountStyle(CellXF(AIndex), 1); }
void TXc12XFEditor::UseStyleStyle(int32_t AIndex) { CountStyle(StyleXF(AIndex), 1); }

TXc12XF* TXc12XFEditor::UseDefault() {
  // Relies on the default cell format being at position 0.
  TXc12XF* xf = CellXF(0);
  CountStyle(xf, 1);
  return xf;
}

// A count that reaches 0 deletes nothing here. The format stays in its slot, where Find can still
// answer it, until a compaction removes it.
void TXc12XFEditor::FreeStyle(int32_t AIndex) { CountStyle(CellXF(AIndex), -1); }
void TXc12XFEditor::DecStyle(int32_t AIndex) { CountStyle(CellXF(AIndex), -1); }

void TXc12XFEditor::UseFont(TXc12Font* AFont) {
  if (AFont != nullptr) AFont->IncRefCount();
}

void TXc12XFEditor::UseFonts(const TXc12DynFontRunArray& AFonts) {
  for (const TXc12FontRun& run : AFonts) UseFont(run.Font);
}

TXc12Font* TXc12XFEditor::UseRequiredFont(const TXc12Font& AFont) {
  TXc12Font* font = FStyles->Fonts().Find(AFont);
  if (font == nullptr) font = FStyles->Fonts().DefaultFont();
  font->IncRefCount();
  return font;
}

// A format answered by EndEdit refers to its font before UseStyle has counted it, so a font with a
// count of 0 may still be needed. This walks both format lists in full when nothing refers to the
// font.
bool TXc12XFEditor::FontReferenced(const TXc12Font* AFont) const {
  for (const TXc12XFs* list : {&FStyles->XFs(), &FStyles->StyleXFs()})
    for (int32_t i = 0; i < list->Count(); ++i)
      if (const TXc12XF* xf = list->Items(i); xf != nullptr && xf->Font() == AFont) return true;
  return false;
}

void TXc12XFEditor::FreeFont(TXc12Font* AFont) {
  if (AFont == nullptr) return;
  AFont->DecRefCount();
  // A font shared by two runs has a count of 2: freeing the first run leaves 1 and returns here,
  // freeing the second goes on to the deletion.
  if (AFont->Locked() || AFont->RefCount() != 0) return;
  TXc12Fonts& fonts = FStyles->Fonts();
  const int32_t at = AFont->Index();
  // Deletion is by position, so the font must belong to this sheet's list and really stand at the
  // index it reports; otherwise another font would be deleted. A font of another list only loses
  // its use.
  if (AFont->Owner() != &fonts || at < 0 || at >= fonts.Count() || fonts.Items(at) != AFont) return;
  if (FontReferenced(AFont) || LastLocked(fonts) > at) return;
  fonts.Delete(at);
}

void TXc12XFEditor::FreeFonts(const TXc12DynFontRunArray& AFonts) {
  for (const TXc12FontRun& run : AFonts) FreeFont(run.Font);
}

void TXc12XFEditor::FreeFonts(const TXc12FontRun* AFonts, int32_t ACount) {
  if (AFonts == nullptr) return;
  for (int32_t i = 0; i < ACount; ++i) FreeFont(AFonts[i].Font);
}

// ---- Compaction -------------------------------------------------------------

// Unused cell formats go first, so that the parts they held are unused as
// well in the same pass: trailing ones are deleted, the others freed in
// place (cells refer to formats by position). Then fonts, fills and borders
// that are unlocked, unused and referred to by no cell or style format are
// deleted, but never one that a locked item follows.
void TXc12XFEditor::CompactStyles() {
  // With the counter at 0, calls 1 to 24 return here and the 25th compacts and starts again from
  // 0.
  if (++FCompactCount < kCompactInterval) return;
  FCompactCount = 0;

  TXc12XFs& xfs = FStyles->XFs();
  // Works from the end and stops at the first format that is locked or used, or at an empty slot.
  // With uses 3, 0, 2, 0, 0 and no locks, positions 4 and 3 are deleted here and position 1 is
  // emptied below, so position 2 keeps its number.
  while (xfs.Count() > 0) {
    TXc12XF* last = xfs.Items(xfs.Count() - 1);
    if (last == nullptr || last->Locked() || last->RefCount() > 0) break;
    // Drops the base of an edit before it is destroyed, so that EndEdit can't reach it.
    if (last == FOrigXF) FOrigXF = nullptr;
    xfs.Delete(xfs.Count() - 1);
  }
  for (int32_t i = 0; i < xfs.Count(); ++i) {
    TXc12XF* xf = xfs.Items(i);
    if (xf != nullptr && !xf->Locked() && xf->RefCount() <= 0) {
      if (xf == FOrigXF) FOrigXF = nullptr;
      xfs.FreeAndNil(xf);
    }
  }

  // Must be built after the formats are gone, or the parts of removed formats would still count as
  // referenced. Style formats are never removed here, so their parts stay.
  const TPartSet referenced = ReferencedParts(*FStyles);
  CompactParts(FStyles->Fonts(), referenced);
  CompactParts(FStyles->Fills(), referenced);
  CompactParts(FStyles->Borders(), referenced);
}

// Locked parts survive both compaction and FreeFont, and so keep their positions. Parts appended
// later are unlocked and can still be removed.
void TXc12XFEditor::LockAll() {
  for (TXLSStyleObjectList* list : std::initializer_list<TXLSStyleObjectList*>{
           &FStyles->NumFmts(), &FStyles->Fonts(), &FStyles->Fills(), &FStyles->Borders()})
    for (int32_t i = 0; i < list->Count(); ++i) list->Items(i)->SetLocked(true);
}

// ---- Setters ----------------------------------------------------------------

void TXc12XFEditor::SetFontName(const std::u16string& AValue) {
  // A name that differs only in case raises no flag, yet the new spelling is stored and reaches
  // the sheet if another font setter raises it.
  Mark(FFontChanged, !UnicodeSameText(FCmpFont->Name(), AValue));
  FCmpFont->SetName(AValue);
}

void TXc12XFEditor::SetFontCharset(int32_t AValue) {
  Mark(FFontChanged, FCmpFont->Charset() != AValue);
  FCmpFont->SetCharset(AValue);
}

void TXc12XFEditor::SetFontFamily(int32_t AValue) {
  Mark(FFontChanged, FCmpFont->Family() != AValue);
  FCmpFont->SetFamily(AValue);
}

void TXc12XFEditor::SetFontColorRGB(uint32_t AValue) {
  Mark(FFontChanged, !Xc12ColorIsRGBValue(FCmpFont->Color(), AValue));
  FCmpFont->SetColor(RGBToXc12Color(AValue));
}

void TXc12XFEditor::SetFontSize(double AValue) {
  // NaN compares unequal even to itself, so it would count as a change every time. The check comes
  // first, so a refused value leaves the edit as it was.
  if (!std::isfinite(AValue)) throw EXLSException("Invalid font size: not a finite number");
  Mark(FFontChanged, FCmpFont->Size() != AValue);
  FCmpFont->SetSize(AValue);
}

void TXc12XFEditor::SetFontStyle(TXc12FontStyles AValue) {
  Mark(FFontChanged, FCmpFont->Style() != AValue);
  FCmpFont->SetStyle(AValue);
}

void TXc12XFEditor::SetFontSubSuperScript(TXc12SubSuperscript AValue) {
  Mark(FFontChanged, FCmpFont->SubSuperscript() != AValue);
  FCmpFont->SetSubSuperscript(AValue);
}

void TXc12XFEditor::SetFontUnderline(TXc12Underline AValue) {
  Mark(FFontChanged, FCmpFont->Underline() != AValue);
  FCmpFont->SetUnderline(AValue);
}

// A gradient is what the cell shows, so any pattern or colour set on it is a
// change, and the fill becomes a pattern fill.
void TXc12XFEditor::FillChange(bool ADiffers) {
  // Acts once per edit, so a pattern chosen first survives a colour set after it. The setters call
  // this before storing their value, since the solid pattern set here would otherwise overwrite
  // the one given to SetFillPattern.
  if (FFillChanged || !(ADiffers || FCmpFill->IsGradientFill())) return;
  FFillChanged = true;
  FCmpFill->SetIsGradientFill(false);
  FCmpFill->SetPatternType(efpSolid);
}

void TXc12XFEditor::SetFillColor(const TXc12Color& AValue) {
  FillChange(!Xc12ColorsEqual(FCmpFill->FgColor(), AValue));
  FCmpFill->SetFgColor(AValue);
}

void TXc12XFEditor::SetFillBgColor(const TXc12Color& AValue) {
  FillChange(!Xc12ColorsEqual(FCmpFill->BgColor(), AValue));
  FCmpFill->SetBgColor(AValue);
}

void TXc12XFEditor::SetFillColorRGB(uint32_t AValue) {
  // Compares the colour as resolved through the palette, so a palette entry that already shows
  // this RGB value is no change, and EndEdit then keeps the base's fill.
  FillChange(ResolveXc12Color(FStyles->Palette(), FCmpFill->FgColor(), 0) != AValue);
  FCmpFill->SetFgColor(RGBToXc12Color(AValue));
}

void TXc12XFEditor::SetFillBgColorRGB(uint32_t AValue) {
  FillChange(ResolveXc12Color(FStyles->Palette(), FCmpFill->BgColor(), 0) != AValue);
  FCmpFill->SetBgColor(RGBToXc12Color(AValue));
}

void TXc12XFEditor::SetFillPattern(TXc12FillPattern AValue) {
  FillChange(FCmpFill->PatternType() != AValue);
  FCmpFill->SetPatternType(AValue);
}

void TXc12XFEditor::SetNumberFormat(const std::u16string& AValue) {
  // True for an empty string as well. Other codes are compared and stored untrimmed.
  if (AValue.find_first_not_of(u' ') == std::u16string::npos) return;
  Mark(FNumFmtChanged, FCmpNumFmt->Value() != AValue);
  FCmpNumFmt->SetValue(AValue);
}

// ALine must be a line of FCmpBorder. All five lines share one flag, and EndEdit replaces the
// border as a whole; the untouched lines keep the values copied by BeginEdit.
void TXc12XFEditor::SetLineColor(TXc12BorderPr& ALine, const TXc12Color& AValue) {
  Mark(FBorderChanged, !Xc12ColorsEqual(ALine.Color(), AValue));
  ALine.SetColor(AValue);
}

void TXc12XFEditor::SetLineColorRGB(TXc12BorderPr& ALine, uint32_t AValue) {
  Mark(FBorderChanged, ALine.ColorRGB(FStyles->Palette()) != AValue);
  ALine.SetColorRGB(AValue);
}

void TXc12XFEditor::SetLineStyle(TXc12BorderPr& ALine, TXc12CellBorderStyle AValue) {
  Mark(FBorderChanged, ALine.Style() != AValue);
  ALine.SetStyle(AValue);
}

void TXc12XFEditor::SetProtection(TXc12CellProtection AItem, bool AValue) {
  TXc12CellProtections value = FCmpXF->Protection();
  if (AValue)
    value.Include(AItem);
  else
    value.Exclude(AItem);
  // Compares whole sets, so including an item already present, or excluding an absent one, is no
  // change.
  Mark(FProtectChanged, value != FCmpXF->Protection());
  FCmpXF->SetProtection(value);
}

// Alignment is part of the scratch format itself and not a shared part. The alignment setters all
// raise the same flag, on which EndEdit copies the complete alignment.
void TXc12XFEditor::SetAlignHoriz(TXc12HorizAlignment AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().HorizAlignment() != AValue);
  FCmpXF->Alignment().SetHorizAlignment(AValue);
}

void TXc12XFEditor::SetAlignVert(TXc12VertAlignment AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().VertAlignment() != AValue);
  FCmpXF->Alignment().SetVertAlignment(AValue);
}

void TXc12XFEditor::SetAlignRotation(int32_t AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().Rotation() != AValue);
  FCmpXF->Alignment().SetRotation(AValue);
}

void TXc12XFEditor::SetAlignOptions(TXc12AlignmentOptions AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().Options() != AValue);
  FCmpXF->Alignment().SetOptions(AValue);
}

void TXc12XFEditor::SetAlignIndent(int32_t AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().Indent() != AValue);
  FCmpXF->Alignment().SetIndent(AValue);
}

void TXc12XFEditor::SetAlignRelIndent(int32_t AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().RelativeIndent() != AValue);
  FCmpXF->Alignment().SetRelativeIndent(AValue);
}

void TXc12XFEditor::SetAlignReadingOrder(TXc12ReadOrder AValue) {
  Mark(FAlignChanged, FCmpXF->Alignment().ReadingOrder() != AValue);
  FCmpXF->Alignment().SetReadingOrder(AValue);
}

}  // namespace xls
