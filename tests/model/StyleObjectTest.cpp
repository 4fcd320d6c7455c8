#include "workbook/model/XLSStyleObject.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "workbook/model/Xc12StyleLists.h"

namespace xls {
namespace {

// A plain list of palette entries: no default items, the base hash lookup.
void AddValues(TXc12IndexColorObjs& AList, const std::vector<uint32_t>& AValues) {
  for (uint32_t v : AValues) AList.Add(v);
}

TEST(StyleObjectList, DeleteReindexesTheRest) {
  TXc12IndexColorObjs list;
  list.Add(10u);
  TXc12IndexColorObj* b = list.Add(20u);
  TXc12IndexColorObj* c = list.Add(30u);
  list.Delete(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0], b);
  EXPECT_EQ(b->Index(), 0);
  EXPECT_EQ(c->Index(), 1);
  EXPECT_EQ(b->Owner(), &list);
  EXPECT_THROW(list.Delete(2), EListError);
  EXPECT_THROW(list.Items(-1), EListError);

  std::unique_ptr<TXLSStyleObject> taken = list.Extract(b);
  ASSERT_EQ(taken.get(), b);
  EXPECT_EQ(b->Owner(), nullptr);
  EXPECT_EQ(c->Index(), 0);
  EXPECT_EQ(list.Extract(b), nullptr);  // no longer in the list
}

TEST(StyleObjectList, DefaultCountCountsLeadingLockedItems) {
  struct TCase {
    std::vector<bool> Locked;
    int32_t Expected;
  };
  const TCase cases[] = {
      {{}, 0},
      {{true, true, false}, 2},
      {{true, true, false, true}, 2},
      {{false, true}, 0},
      {{true, true, true}, 3},
  };
  for (const TCase& c : cases) {
    TXc12IndexColorObjs list;
    for (bool locked : c.Locked) list.Add()->SetLocked(locked);
    EXPECT_EQ(list.DefaultCount(), c.Expected);
  }
}

TEST(StyleObjectList, HashFindAnswersTheLastEqualItem) {
  TXc12IndexColorObjs list;
  AddValues(list, {1, 0xFF0000, 3, 4, 0xFF0000, 6});
  TXc12IndexColorObj key;
  key.SetRGB(0xFF0000);
  EXPECT_EQ(list.Find(key), list[4]);
  key.SetRGB(77);
  EXPECT_EQ(list.Find(key), nullptr);
  // An added item is found by the next lookup without an explicit rebuild.
  TXc12IndexColorObj* added = list.Add(77u);
  EXPECT_EQ(list.Find(key), added);
  // So is an item whose value changed after the hash was built.
  list[0]->SetRGB(1234);
  key.SetRGB(1234);
  EXPECT_EQ(list.Find(key), list[0]);
  key.SetRGB(1);
  EXPECT_EQ(list.Find(key), nullptr);
}

TEST(StyleObjectList, HashFindAgreesWithALinearSearch) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    TXc12IndexColorObjs list;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) list.Add(static_cast<uint32_t>(rng() % 16) * 256u);  // one bucket mod 256
    for (int k = 0; k < 16; ++k) {
      TXc12IndexColorObj key;
      key.SetRGB(static_cast<uint32_t>(k) * 256u);
      TXLSStyleObject* last = nullptr;
      for (int i = 0; i < list.Count(); ++i)
        if (list[i]->Equal(key)) last = list[i];
      EXPECT_EQ(list.Find(key), last);
    }
    if (list.Count() > 0) list.Delete(static_cast<int32_t>(rng() % list.Count()));
  }
}

TEST(StyleObjectHash, RemoveUnlinksTheItemFoundFirst) {
  TXc12IndexColorObj a, b, c;
  a.SetRGB(5);
  b.SetRGB(5);
  c.SetRGB(5 + 256);  // same bucket, other value
  TXLSStyleObjectHash hash(256);
  hash.Add(&a);
  hash.Add(&c);
  hash.Add(&b);
  EXPECT_EQ(hash.Find(a), &b);
  hash.Remove(&a);  // removes the equal item added last
  EXPECT_EQ(hash.Find(a), &a);
  EXPECT_EQ(hash.Find(c), &c);
  hash.Remove(&a);
  EXPECT_EQ(hash.Find(a), nullptr);
  hash.Remove(&a);  // nothing left to remove
  hash.Clear();
  EXPECT_EQ(hash.Find(c), nullptr);
  TXLSStyleObjectHash tiny(0);  // a size of 0 still gives one bucket
  tiny.Add(&c);
  EXPECT_EQ(tiny.Find(c), &c);
}

TEST(StyleObject, CountsHaveNoLowerBound) {
  TXc12IndexColorObj item;
  EXPECT_EQ(item.RefCount(), 0);
  EXPECT_FALSE(item.Locked());
  EXPECT_FALSE(item.HashValid());
  item.DecRefCount();
  EXPECT_EQ(item.RefCount(), -1);
  item.IncRefCount();
  item.IncRefCount();
  EXPECT_EQ(item.RefCount(), 1);
  EXPECT_EQ(item.AsString(3), u"");  // items without a dump of their own
}

TEST(StyleObjectList, BaseListHasNoDefaultsToGive) {
  TXLSStyleObjectList list;
  EXPECT_THROW(list.SetIsDefault(), EAbstractError);
  EXPECT_THROW(list.Clear(), EAbstractError);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_THROW(list.Add(nullptr), EListError);
}

}  // namespace
}  // namespace xls
