#include "workbook/pivot/XLSPivotRCItem.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/CaseMap.h"

namespace xls {

namespace {

// The letter without its accent of U+00C0 to U+017F (0: the character
// stands for itself: signs, and letters of no Latin base).
constexpr char16_t kLatinBase[] =
    u"AAAAAAACEEEEIIII"  // C0
    u"DNOOOOO\0OUUUUY\0S"  // D0
    u"AAAAAAACEEEEIIII"  // E0
    u"DNOOOOO\0OUUUUY\0Y"  // F0
    u"AAAAAACCCCCCCCDD"  // 100
    u"DDEEEEEEEEEEGGGG"  // 110
    u"GGGGHHHHIIIIIIII"  // 120
    u"IIIIJJKKKLLLLLLL"  // 130
    u"LLLNNNNNNNNNOOOO"  // 140
    u"OOOORRRRRRSSSSSS"  // 150
    u"SSTTTTTTUUUUUUUU"  // 160
    u"UUUUWWYYYZZZZZZS";  // 170

// The upper case of a unit; ASCII without a call, as most item texts are.
char16_t UpperUnit(char16_t AChar) {
  if (AChar < 0x80) return AsciiUpperChar(AChar);
  return UnicodeUpperChar(AChar);
}

char16_t BaseLetter(char16_t AChar) {
  if (AChar < 0x80) return AsciiUpperChar(AChar);
  if (AChar >= 0x00C0 && AChar <= 0x017F) {
    const char16_t base = kLatinBase[AChar - 0x00C0];
    if (base != 0) return base;
  }
  return UnicodeUpperChar(AChar);
}

template <typename F>
int32_t CompareBy(std::u16string_view A, std::u16string_view B, F AMap) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t a = AMap(A[i]), b = AMap(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// The text of a value of the text kind.
const std::u16string& TextOf(const TXLSSharedItemsValueBase& AValue) {
  return static_cast<const TXLSSharedItemsValueString&>(AValue).Value();
}

// The accent of U+00C0 to U+017F by its rank, in the order words are
// sorted by: none '0'; acute, grave, breve, circumflex, caron, ring,
// diaeresis, double acute, tilde, dot above, cedilla, ogonek, macron ('1'
// to '='); a stroke or bar ('>').
constexpr char kLatinAccent[] =
    "2149760;21472147"  // C0
    ">9214970>2147100"  // D0
    "2149760;21472147"  // E0
    ">9214970>2147107"  // F0
    "==33<<1144::5555"  // 100
    ">>==33::<<554433"  // 110
    "::;;44>>99==33<<"  // 120
    ":>0044;;011;;550"  // 130
    "0>>11;;55000==33"  // 140
    "880011;;551144;;"  // 150
    "55;;55>>99==3366"  // 160
    "88<<4444711::550";  // 170

// A text's letters one at a time: each without its accent and case, with
// the accent's rank; the ligatures give their two letters (æ as AE, œ as
// OE, ß as SS), so that they sort among the words spelt with both.
class TLatinLetters {
public:
  explicit TLatinLetters(std::u16string_view AText) : FText(AText) {}
  // The next letter and its accent; false past the last.
  bool Next(char16_t& ALetter, char16_t& AAccent) {
    AAccent = u'0';
    if (FPending) {
      ALetter = FPending;
      FPending = 0;
      return true;
    }
    if (FPos == FText.size()) return false;
    const char16_t c = FText[FPos++];
    switch (c) {
      case u'\u00C6':
      case u'\u00E6': ALetter = u'A', FPending = u'E'; return true;
      case u'\u0152':
      case u'\u0153': ALetter = u'O', FPending = u'E'; return true;
      case u'\u00DF': ALetter = u'S', FPending = u'S'; return true;
      default:
        ALetter = BaseLetter(c);
        if (c >= 0x00C0 && c <= 0x017F) AAccent = static_cast<char16_t>(kLatinAccent[c - 0x00C0]);
        return true;
    }
  }

private:
  std::u16string_view FText;
  size_t FPos = 0;
  char16_t FPending = 0;
};

// Compares the letters of two texts (AAccents false) or, for texts of the
// same letters, their accents.
int32_t CompareLetters(std::u16string_view A, std::u16string_view B, bool AAccents) {
  TLatinLetters a(A), b(B);
  char16_t letterA = 0, letterB = 0, accentA = 0, accentB = 0;
  for (;;) {
    const bool moreA = a.Next(letterA, accentA), moreB = b.Next(letterB, accentB);
    if (!moreA || !moreB) return moreA == moreB ? 0 : (moreA ? 1 : -1);
    const char16_t x = AAccents ? accentA : letterA, y = AAccents ? accentB : letterB;
    if (x != y) return x < y ? -1 : 1;
  }
}

// Orders texts by the collation: linguistic, as people sort words (letters
// without their accents and case first, e < é < f, then accents, then
// case), or by code units with letter case aside. Negative, 0 or positive.
int32_t PivotCompareText(std::u16string_view A, std::u16string_view B, TTextCollation ACollation) {
  if (ACollation == xtcCodeUnits) {
    if (int32_t c = CompareBy(A, B, UpperUnit)) return c;
    return CompareBy(A, B, [](char16_t c) { return c; });
  }
  if (int32_t c = CompareLetters(A, B, false)) return c;
  if (int32_t c = CompareLetters(A, B, true)) return c;
  // A ligature after its letters, then lower case before upper case.
  if (int32_t c = CompareBy(A, B, UpperUnit)) return c;
  return CompareBy(A, B, [](char16_t c) { return static_cast<char16_t>(~c); });
}

// The rank of a kind among the items: numbers, dates, texts, Booleans.
int32_t KindRank(TXLSSharedItemsValueType AType) {
  switch (AType) {
    case xsivtNumeric: return 0;
    case xsivtDate: return 1;
    case xsivtString: return 2;
    case xsivtBoolean: return 3;
    case xsivtError: return 4;
    case xsivtBlank: return 5;
  }
  return 6;
}

bool SortsBefore(const TXLSSharedItemsValueBase& A, const TXLSSharedItemsValueBase& B, TTextCollation ACollation) {
  const int32_t ka = KindRank(A.Type_()), kb = KindRank(B.Type_());
  if (ka != kb) return ka < kb;
  switch (A.Type_()) {
    case xsivtNumeric: return A.AsNumeric() < B.AsNumeric();
    case xsivtDate: return A.AsDate() < B.AsDate();
    case xsivtString: return PivotCompareText(TextOf(A), TextOf(B), ACollation) < 0;
    case xsivtBoolean: return !A.AsBoolean() && B.AsBoolean();
    default: return CompareSharedItemsValues(A, B) < 0;
  }
}

// A number's bits, -0 and 0 being one item.
uint64_t NumberBits(double AValue) {
  if (AValue == 0) AValue = 0;
  uint64_t bits = 0;
  std::memcpy(&bits, &AValue, sizeof bits);
  return bits;
}

uint32_t Mixed(uint64_t AHash) {
  AHash ^= AHash >> 33;
  AHash *= 0xFF51AFD7ED558CCDULL;
  AHash ^= AHash >> 33;
  return static_cast<uint32_t>(AHash);
}

}  // namespace

// What identifies an item: its kind and its bits (numbers, dates,
// Booleans), its text without regard to case, or the identifying text of
// another kind's value.
struct TXLSPivotItemValues::TProbe {
  TXLSSharedItemsValueType Type;
  uint64_t Bits = 0;
  double Number = 0;
  std::u16string_view Text;
  uint32_t Hash = 0;

  TProbe(TXLSSharedItemsValueType AType, uint64_t ABits) : Type(AType), Bits(ABits) {
    Hash = Mixed(Bits * 31 + static_cast<uint64_t>(Type));
  }
  TProbe(TXLSSharedItemsValueType AType, std::u16string_view AText) : Type(AType), Text(AText) {
    uint64_t h = 0xCBF29CE484222325ULL ^ static_cast<uint64_t>(Type);
    for (const char16_t c : Text) h = (h ^ UpperUnit(c)) * 0x100000001B3ULL;
    Hash = Mixed(h);
  }
  bool Matches(const TXLSSharedItemsValueBase& AValue) const {
    if (AValue.Type_() != Type) return false;
    switch (Type) {
      case xsivtNumeric: return NumberBits(AValue.AsNumeric()) == Bits;
      case xsivtDate: return NumberBits(AValue.AsDate()) == Bits;
      case xsivtBoolean: return AValue.AsBoolean() == (Bits != 0);
      case xsivtString: {
        const std::u16string& text = TextOf(AValue);
        return text == Text || UnicodeSameText(text, Text);
      }
      default: return AValue.AsIdString() == Text;
    }
  }
};

size_t TXLSPivotItemValues::SlotOf(const TProbe& AProbe) const {
  const size_t mask = FSlots.size() - 1;
  for (size_t i = AProbe.Hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (slot.Item < 0 || (slot.Hash == AProbe.Hash && AProbe.Matches(*FValues[static_cast<size_t>(slot.Item)])))
      return i;
  }
}

int32_t TXLSPivotItemValues::Intern(const TProbe& AProbe,
                                    std::unique_ptr<TXLSSharedItemsValueBase> (*AMake)(const TProbe&),
                                    std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  if ((FValues.size() + 1) * 2 > FSlots.size()) {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 16 : old.size() * 2, TSlot{});
    const size_t mask = FSlots.size() - 1;
    for (const TSlot& slot : old)
      if (slot.Item >= 0) {
        size_t i = slot.Hash & mask;
        while (FSlots[i].Item >= 0) i = (i + 1) & mask;
        FSlots[i] = slot;
      }
  }
  TSlot& slot = FSlots[SlotOf(AProbe)];
  if (slot.Item >= 0) return slot.Item;
  slot = {AProbe.Hash, Count()};
  FValues.push_back(AValue ? std::move(AValue) : AMake(AProbe));
  return slot.Item;
}

int32_t TXLSPivotItemValues::AddText(std::u16string_view AText) {
  return Intern(TProbe(xsivtString, AText), [](const TProbe& AProbe) -> std::unique_ptr<TXLSSharedItemsValueBase> {
    return std::make_unique<TXLSSharedItemsValueString>(std::u16string(AProbe.Text));
  });
}

int32_t TXLSPivotItemValues::AddNumber(double AValue, bool ADate) {
  // A new item keeps the number as met (-0 and 0 share an item's bits).
  TProbe probe(ADate ? xsivtDate : xsivtNumeric, NumberBits(AValue));
  probe.Number = AValue;
  if (ADate)
    return Intern(probe, [](const TProbe& AProbe) -> std::unique_ptr<TXLSSharedItemsValueBase> {
      return std::make_unique<TXLSSharedItemsValueDate>(AProbe.Number);
    });
  return Intern(probe, [](const TProbe& AProbe) -> std::unique_ptr<TXLSSharedItemsValueBase> {
    return std::make_unique<TXLSSharedItemsValueNumeric>(AProbe.Number);
  });
}

int32_t TXLSPivotItemValues::AddBoolean(bool AValue) {
  return Intern(TProbe(xsivtBoolean, AValue ? 1 : 0), [](const TProbe& AProbe) -> std::unique_ptr<TXLSSharedItemsValueBase> {
    return std::make_unique<TXLSSharedItemsValueBoolean>(AProbe.Bits != 0);
  });
}

int32_t TXLSPivotItemValues::Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  switch (AValue->Type_()) {
    case xsivtNumeric: return AddNumber(AValue->AsNumeric(), false);
    case xsivtDate: return AddNumber(AValue->AsDate(), true);
    case xsivtBoolean: return AddBoolean(AValue->AsBoolean());
    case xsivtString: {
      // The probe's text is the value's own, which is kept when new.
      const TProbe probe(xsivtString, std::u16string_view(TextOf(*AValue)));
      return Intern(probe, nullptr, std::move(AValue));
    }
    default: {
      const std::u16string id = AValue->AsIdString();
      const TProbe probe(AValue->Type_(), std::u16string_view(id));
      return Intern(probe, nullptr, std::move(AValue));
    }
  }
}

int32_t TXLSPivotItemValues::Find(const TXLSSharedItemsValueBase& AValue) const {
  if (FSlots.empty()) return -1;
  auto item = [this](const TProbe& AProbe) { return FSlots[SlotOf(AProbe)].Item; };
  switch (AValue.Type_()) {
    case xsivtNumeric: return item(TProbe(xsivtNumeric, NumberBits(AValue.AsNumeric())));
    case xsivtDate: return item(TProbe(xsivtDate, NumberBits(AValue.AsDate())));
    case xsivtBoolean: return item(TProbe(xsivtBoolean, AValue.AsBoolean() ? 1 : 0));
    case xsivtString: return item(TProbe(xsivtString, std::u16string_view(TextOf(AValue))));
    default: {
      const std::u16string id = AValue.AsIdString();
      return item(TProbe(AValue.Type_(), std::u16string_view(id)));
    }
  }
}

std::vector<int32_t> TXLSPivotItemValues::Sort(TTextCollation ACollation) {
  std::vector<int32_t> order(FValues.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [this, ACollation](int32_t a, int32_t b) {
                     return SortsBefore(*FValues[static_cast<size_t>(a)], *FValues[static_cast<size_t>(b)], ACollation);
                   });
  std::vector<int32_t> rank(FValues.size());
  std::vector<std::unique_ptr<TXLSSharedItemsValueBase>> sorted(FValues.size());
  for (size_t i = 0; i < order.size(); ++i) {
    rank[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    sorted[i] = std::move(FValues[static_cast<size_t>(order[i])]);
  }
  FValues = std::move(sorted);
  for (TSlot& slot : FSlots)
    if (slot.Item >= 0) slot.Item = rank[static_cast<size_t>(slot.Item)];
  return rank;
}

void TXLSPivotItemValues::Clear() {
  FValues.clear();
  FSlots.clear();
}

TXLSPivotRCItem::TXLSPivotRCItem(TXLSPivotRCItem* AParent, int32_t AValue, int32_t ACacheX, int32_t AId)
    : FParent(AParent), FValue(AValue), FCacheX(ACacheX), FId(AId) {}

TXLSPivotRCItem::~TXLSPivotRCItem() = default;

TXLSPivotRCItem* TXLSPivotRCItem::Add(int32_t AValue, int32_t ACacheX, int32_t AId) {
  FChilds.push_back(std::make_unique<TXLSPivotRCItem>(this, AValue, ACacheX, AId));
  return FChilds.back().get();
}

void TXLSPivotRCItem::Clear() { FChilds.clear(); }

int64_t TXLSPivotRCItem::TotalCount() const {
  int64_t n = 0;
  for (const auto& c : FChilds) n += 1 + c->TotalCount();
  return n;
}

void TXLSPivotRCItem::Sort() {
  std::sort(FChilds.begin(), FChilds.end(), [](const auto& a, const auto& b) { return a->FValue < b->FValue; });
  for (auto& c : FChilds) c->Sort();
}

}  // namespace xls
