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

char16_t BaseLetter(char16_t AChar) {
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
    case xsivtString: return PivotCompareText(A.AsString(), B.AsString(), ACollation) < 0;
    case xsivtBoolean: return !A.AsBoolean() && B.AsBoolean();
    default: return CompareSharedItemsValues(A, B) < 0;
  }
}

std::u16string BitsKey(char16_t AKind, double AValue) {
  if (AValue == 0) AValue = 0;  // -0 and 0 are one item
  uint64_t bits = 0;
  std::memcpy(&bits, &AValue, sizeof bits);
  std::u16string key(5, AKind);
  for (int i = 1; i < 5; ++i, bits >>= 16) key[static_cast<size_t>(i)] = static_cast<char16_t>(bits & 0xFFFF);
  return key;
}

}  // namespace

int32_t PivotCompareText(std::u16string_view A, std::u16string_view B, TTextCollation ACollation) {
  if (ACollation == xtcCodeUnits) {
    if (int32_t c = CompareBy(A, B, UnicodeUpperChar)) return c;
    return CompareBy(A, B, [](char16_t c) { return c; });
  }
  if (int32_t c = CompareLetters(A, B, false)) return c;
  if (int32_t c = CompareLetters(A, B, true)) return c;
  // A ligature after its letters, then lower case before upper case.
  if (int32_t c = CompareBy(A, B, UnicodeUpperChar)) return c;
  return CompareBy(A, B, [](char16_t c) { return static_cast<char16_t>(~c); });
}

std::u16string TXLSPivotItemValues::Key(const TXLSSharedItemsValueBase& AValue) {
  switch (AValue.Type_()) {
    case xsivtNumeric: return BitsKey(u'n', AValue.AsNumeric());
    case xsivtDate: return BitsKey(u'd', AValue.AsDate());
    case xsivtString: return u"s" + UnicodeUpperCase(AValue.AsString());
    case xsivtBoolean: return AValue.AsBoolean() ? u"b1" : u"b0";
    default: return u"x" + AValue.AsIdString();
  }
}

int32_t TXLSPivotItemValues::Add(std::unique_ptr<TXLSSharedItemsValueBase> AValue) {
  const auto [it, added] = FIndex.try_emplace(Key(*AValue), Count());
  if (added) FValues.push_back(std::move(AValue));
  return it->second;
}

int32_t TXLSPivotItemValues::Find(const TXLSSharedItemsValueBase& AValue) const {
  const auto it = FIndex.find(Key(AValue));
  return it == FIndex.end() ? -1 : it->second;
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
  for (auto& entry : FIndex) entry.second = rank[static_cast<size_t>(entry.second)];
  return rank;
}

void TXLSPivotItemValues::Clear() {
  FValues.clear();
  FIndex.clear();
}

TXLSPivotRCItem::TXLSPivotRCItem(TXLSPivotRCItem* AParent, int32_t AValue, int32_t ACacheX, int32_t AId)
    : FParent(AParent), FValue(AValue), FCacheX(ACacheX), FId(AId) {}

TXLSPivotRCItem::~TXLSPivotRCItem() = default;

TXLSPivotRCItem* TXLSPivotRCItem::Find(int32_t AValue) const {
  if (!FFind) return nullptr;
  const auto it = FFind->find(AValue);
  return it == FFind->end() ? nullptr : it->second;
}

TXLSPivotRCItem* TXLSPivotRCItem::Add(int32_t AValue, int32_t ACacheX, int32_t AId) {
  if (!FFind) FFind = std::make_unique<std::unordered_map<int32_t, TXLSPivotRCItem*>>();
  FChilds.push_back(std::make_unique<TXLSPivotRCItem>(this, AValue, ACacheX, AId));
  (*FFind)[AValue] = FChilds.back().get();
  return FChilds.back().get();
}

void TXLSPivotRCItem::Clear() {
  FChilds.clear();
  FFind.reset();
}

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
