/*
 * Keeps two forms of the same values in step: the XML value elements and the typed store.
 * FFilledFromCells decides which of them leads. After reading, the elements lead: EndChild copies
 * new ones into the store, and CheckAssigned passes back just the unused flags. After BeginFill or
 * an Update call the store leads, and CheckAssigned rebuilds elements and attributes from it.
 * FTaken counts the elements the store already knows, so code that changes the element list has to
 * adjust it too.
 */
#include "workbook/pivot/XpgPivotSharedItemsBase.h"

#include <utility>

#include "gen/workbook/pivot/XpgPivotSharedItems.h"

namespace xls::pivot {

namespace {

// The store's value of value element AIndex of the element's list.
std::unique_ptr<TXLSSharedItemsValueBase> ElementValue(const TCT_SharedItems& AItems, int32_t AIndex) {
  // The Values_ lookups serve as the type test: a null answer leads on to the next kind. An item
  // of none of the six kinds leaves the value empty.
  std::unique_ptr<TXLSSharedItemsValueBase> value;
  bool unused = false;
  if (const TCT_Number* n = AItems.Values_N(AIndex)) {
    value = std::make_unique<TXLSSharedItemsValueNumeric>(n->V());
    unused = n->U();
  } else if (const TCT_String* s = AItems.Values_S(AIndex)) {
    value = std::make_unique<TXLSSharedItemsValueString>(s->V());
    unused = s->U();
  } else if (const TCT_DateTime* d = AItems.Values_D(AIndex)) {
    value = std::make_unique<TXLSSharedItemsValueDate>(d->V());
    unused = d->U();
  } else if (const TCT_Boolean* b = AItems.Values_B(AIndex)) {
    value = std::make_unique<TXLSSharedItemsValueBoolean>(b->V());
    unused = b->U();
  } else if (const TCT_Error* e = AItems.Values_E(AIndex)) {
    value = TXLSSharedItemsValueError::FromText(e->V());
    unused = e->U();
  } else if (const TCT_Missing* m = AItems.Values_M(AIndex)) {
    value = std::make_unique<TXLSSharedItemsValueBlank>();
    unused = m->U();
  }
  if (value) value->SetUnused(unused);
  return value;
}

// The element's u, set only where it changes (a new element has none).
template <class T>
void SetElementUnused(T* AElement, bool AUnused) {
  // A null element is let through, so callers can pass on a lookup that did not match.
  if (AElement && AElement->U() != AUnused) AElement->SetU(AUnused);
}

void SyncUnused(TCT_SharedItems& AItems, int32_t AIndex, bool AUnused) {
  // An item has one kind, so at most one of the six lookups yields an element and the other calls
  // do nothing.
  SetElementUnused(AItems.Values_N(AIndex), AUnused);
  SetElementUnused(AItems.Values_S(AIndex), AUnused);
  SetElementUnused(AItems.Values_D(AIndex), AUnused);
  SetElementUnused(AItems.Values_B(AIndex), AUnused);
  SetElementUnused(AItems.Values_E(AIndex), AUnused);
  SetElementUnused(AItems.Values_M(AIndex), AUnused);
}

void AddElement(TCT_SharedItems& AItems, const TXLSSharedItemsValueBase& AValue) {
  const bool unused = AValue.Unused();
  // The lambda is generic because the Add_ methods return different element types, whose SetV
  // takes different value types.
  const auto add = [unused](auto* AElement, auto AText) {
    AElement->SetV(std::move(AText));
    SetElementUnused(AElement, unused);
  };
  switch (AValue.Type_()) {
    case xsivtBoolean: add(AItems.Add_B(), AValue.AsBoolean()); break;
    case xsivtDate: add(AItems.Add_D(), AValue.AsDate()); break;
    case xsivtError: add(AItems.Add_E(), AValue.AsIdString()); break;
    // A blank has no value to set, just its unused flag.
    case xsivtBlank: SetElementUnused(AItems.Add_M(), unused); break;
    case xsivtNumeric: add(AItems.Add_N(), AValue.AsNumeric()); break;
    case xsivtString: add(AItems.Add_S(), AValue.AsString()); break;
  }
}

}  // namespace

TXPGSharedItemsBase::TXPGSharedItemsBase(TXPGDocBase* AOwner, const TXpgClassDesc& ADesc)
    : TXPGBase(AOwner, ADesc), FStore(std::make_unique<TXLSSharedItemsValuesHash>()) {}

TXPGSharedItemsBase::~TXPGSharedItemsBase() = default;

void TXPGSharedItemsBase::MarkFilled() {
  // From here on CheckAssigned rebuilds the elements from the store, until Clear, or Assign from a
  // source that was not filled from cells, resets the flag.
  FFilledFromCells = true;
  FStore->SetUsed(true);
}

void TXPGSharedItemsBase::BeginFill(int32_t ABuckets) {
  FStore->ValueList().Resize(ABuckets);
  FStore->Clear();
  // Marking at once means that a fill that adds no value still replaces the old elements, which
  // stay in place until CheckAssigned.
  MarkFilled();
}

void TXPGSharedItemsBase::UpdateBlank() {
  // The Update calls mark the store themselves, so they also work without BeginFill and then add
  // to the values already there.
  MarkFilled();
  FStore->Add();
}
void TXPGSharedItemsBase::UpdateBoolean(bool AValue) {
  MarkFilled();
  FStore->AddBoolean(AValue);
}
void TXPGSharedItemsBase::UpdateDate(double AValue) {
  MarkFilled();
  FStore->AddDateTime(AValue);
}
void TXPGSharedItemsBase::UpdateNum(double AValue) {
  MarkFilled();
  FStore->AddFloat(AValue);
}
void TXPGSharedItemsBase::UpdateString(std::u16string_view AValue) {
  MarkFilled();
  FStore->AddString(AValue);
}
void TXPGSharedItemsBase::UpdateError(TXc12CellError AValue, std::u16string_view AText) {
  MarkFilled();
  FStore->AddError(AValue, AText);
}

void TXPGSharedItemsBase::EndChild(TXPGReader& AReader) {
  TXPGBase::EndChild(AReader);
  auto& self = static_cast<TCT_SharedItems&>(*this);
  const int32_t count = self.Values()->Count();
  // The loop resumes at FTaken, so elements taken earlier are not added again: with 3 elements and
  // FTaken 2, just index 2 is handled.
  for (; FTaken < count; ++FTaken) {
    std::unique_ptr<TXLSSharedItemsValueBase> value = ElementValue(self, FTaken);
    if (!value) continue;
    // The text is fetched now because the value is moved into the store before the message is
    // built.
    const std::u16string text = value->AsIdString();
    // The element names in the order of the choice's kinds.
    static constexpr std::u16string_view kNames[] = {u"m", u"n", u"b", u"e", u"s", u"d"};
    const int32_t kind = self.Values()->Kind(FTaken);
    const std::u16string name(kind >= 0 && kind < 6 ? kNames[kind] : u"?");
    // AddRead stands first in the condition so that the value is stored even when the reader has
    // no error list. A second string A is reported as s "A".
    if (!FStore->AddRead(std::move(value)) && AReader.Errors())
      AReader.Errors()->Error(xemDuplicateValue, name + u" \"" + text + u"\"", 0);
  }
}

void TXPGSharedItemsBase::WriteStoreToElements() {
  auto& self = static_cast<TCT_SharedItems&>(*this);
  const TXLSSharedItemsValuesHash& store = *FStore;
  // The base's Clear must be used here: this class's own would replace the store that is about to
  // be written.
  TXPGBase::Clear();
  const TXLSUniqueSharedItemsValues& list = store.ValueList();
  for (int32_t i = 0; i < list.Count(); ++i) AddElement(self, *list[i]);
  // The new elements came from the store, so they count as taken; a later EndChild would otherwise
  // add them again.
  FTaken = self.Values()->Count();
  const int32_t count = store.Count();
  // An empty store leaves the element without attributes, count included.
  if (count == 0) return;
  // Texts, Booleans and errors are what a pivot table shows as text.
  const bool text = store.StringCount() + store.BooleanCount() + store.ErrorCount() > 0;
  const bool numbers = store.NumericCount() > 0, dates = store.DateCount() > 0;
  // Each comparison adds 0 or 1. Blanks are not counted: a text and a blank give 1, a text and a
  // Boolean give 2, which is mixed.
  const int32_t kinds = (store.StringCount() > 0) + (store.BooleanCount() > 0) + (store.ErrorCount() > 0) +
                        numbers + dates;
  // Attributes at their defaults are left unset, so that they are not written.
  if (!text && store.BlankCount() == 0) self.SetContainsSemiMixedTypes(false);
  // Holds for dates with or without blanks, and for blanks alone.
  if (!text && !numbers) self.SetContainsNonDate(false);
  if (dates) self.SetContainsDate(true);
  if (!text) self.SetContainsString(false);
  if (store.BlankCount() > 0) self.SetContainsBlank(true);
  if (kinds > 1) self.SetContainsMixedTypes(true);
  // The numbers 1 and 2 alone give containsSemiMixedTypes and containsString false, containsNumber
  // and containsInteger true, minimum 1, maximum 2 and count 2.
  if (numbers) {
    self.SetContainsNumber(true);
    if (store.IntegerCount() == store.NumericCount()) self.SetContainsInteger(true);
    self.SetMinValue(store.MinValue());
    self.SetMaxValue(store.MaxValue());
  }
  if (dates) {
    self.SetMinDate(store.MinDate());
    self.SetMaxDate(store.MaxDate());
  }
  self.SetCount_(static_cast<uint32_t>(list.Count()));
  if (store.LongText()) self.SetLongText(true);
}

int32_t TXPGSharedItemsBase::CheckAssigned() {
  if (FFilledFromCells) {
    // The rebuild has to come before the base call, so that the base sees the new elements and
    // attributes.
    WriteStoreToElements();
  } else {
    auto& self = static_cast<TCT_SharedItems&>(*this);
    const TXLSUniqueSharedItemsValues& list = FStore->ValueList();
    // Store value i belongs to element i, and the second bound stops at the end of a shorter
    // element list. Other changes to the store's values are not carried over.
    for (int32_t i = 0; i < list.Count() && i < self.Values()->Count(); ++i) SyncUnused(self, i, list[i]->Unused());
  }
  return TXPGBase::CheckAssigned();
}

void TXPGSharedItemsBase::Clear() {
  TXPGBase::Clear();
  FStore = std::make_unique<TXLSSharedItemsValuesHash>();
  // The count must restart with the fresh store, or EndChild would skip the first elements of the
  // next reading.
  FTaken = 0;
  FFilledFromCells = false;
}

void TXPGSharedItemsBase::Assign(const TXPGBase& ASource) {
  TXPGBase::Assign(ASource);
  const auto& source = static_cast<const TXPGSharedItemsBase&>(ASource);
  FStore = std::make_unique<TXLSSharedItemsValuesHash>();
  FStore->SetUsed(source.FStore->Used());
  const TXLSUniqueSharedItemsValues& list = source.FStore->ValueList();
  for (int32_t i = 0; i < list.Count(); ++i) {
    std::unique_ptr<TXLSSharedItemsValueBase> copy = list[i]->Clone();
    copy->SetUnused(list[i]->Unused());
    // Going through AddRead in list order keeps repeated values at their index. Its result is not
    // needed, as there is no reader to report to.
    FStore->AddRead(std::move(copy));
  }
  // The copied elements already have their values in the store, so they count as taken.
  FTaken = static_cast<const TCT_SharedItems&>(*this).Values()->Count();
  FFilledFromCells = source.FFilledFromCells;
}

}  // namespace xls::pivot
