/*
 * Checks an integer list, an integer stack and an owning list of objects that know their own
 * position. Bad positions and an empty stack must raise EListError. The object list has to
 * renumber its items after each change and free the ones it owns; the tests follow this with a
 * live count kept by the items themselves and, for random edits, with a plain vector that gets the
 * same changes.
 */
#include "workbook/model/IndexObjectList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace xls {
namespace {

TEST(IntegerList, AddItemsAndBounds) {
  TIntegerList list;
  EXPECT_EQ(list.Add(-5), 0);
  // The extreme values show that no integer is reserved as a marker.
  EXPECT_EQ(list.Add(INT32_MAX), 1);
  EXPECT_EQ(list.Add(INT32_MIN), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0), -5);
  EXPECT_EQ(list[1], INT32_MAX);
  EXPECT_EQ(list[2], INT32_MIN);
  // Valid positions end at Count - 1, so Count itself is refused.
  EXPECT_THROW(list.Items(3), EListError);
  EXPECT_THROW(list.Items(-1), EListError);
  // The items behind the deleted one move down by one place.
  list.Delete(0);
  EXPECT_EQ(list[0], INT32_MAX);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(IntegerStack, PushPopPeek) {
  TIntegerStack stack;
  EXPECT_THROW(stack.Pop(), EListError);
  EXPECT_THROW(stack.Peek(), EListError);
  stack.Push(1);
  stack.Push(2);
  stack.Push(3);
  EXPECT_EQ(stack.Peek(), 3);
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Pop(), 3);
  EXPECT_EQ(stack.Pop(), 2);
  // A push between pops lands on top of what is left, so 7 comes out before 1.
  stack.Push(7);
  EXPECT_EQ(stack.Pop(), 7);
  EXPECT_EQ(stack.Pop(), 1);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_THROW(stack.Pop(), EListError);
}

// Counts the live items so that the tests see what the list frees.
class TItem : public TIndexObject {
public:
  // The counter is held by reference and must outlive the item. The tests therefore declare it
  // before the list, whose destructor still writes to it.
  TItem(std::string AName, int& ALive) : FName(std::move(AName)), FLive(ALive) { ++FLive; }
  ~TItem() override { --FLive; }
  const std::string& Name() const { return FName; }

private:
  std::string FName;
  int& FLive;
};

// An item that can supply another object on request.
class TSupplier : public TIndexObject {
public:
  // Answers for one exact type and returns the address of its own member, so the caller casts to
  // that type and must not free it.
  void* RequestObject(std::type_index AClass) override {
    return AClass == std::type_index(typeid(std::string)) ? &FText : nullptr;
  }
  std::string FText = "supplied";
};

// Takes the base list, so it works for a list of any item class.
void ExpectIndexed(const TIndexObjectList& AList) {
  for (int32_t i = 0; i < AList.Count(); ++i) EXPECT_EQ(AList[i]->Index(), i);
}

TEST(IndexObjectList, IndexesFollowEveryChange) {
  int live = 0;
  {
    // The inner block ends the list's life before the last check of the live count.
    TIndexObjectListOf<TItem> list;
    for (const char* n : {"a", "b", "c", "d"}) list.Add(std::make_unique<TItem>(n, live));
    ExpectIndexed(list);
    EXPECT_EQ(list[3]->Name(), "d");

    list.Insert(0, std::make_unique<TItem>("first", live));
    // Positions refer to the list as it is at that moment: after "first" the order is first, a, b,
    // c, d, so position 2 puts "mid" between a and b.
    list.Insert(2, std::make_unique<TItem>("mid", live));
    // Count is a valid place to insert and appends.
    list.Insert(list.Count(), std::make_unique<TItem>("last", live));
    ExpectIndexed(list);
    EXPECT_EQ(list[0]->Name(), "first");
    EXPECT_EQ(list[2]->Name(), "mid");
    EXPECT_EQ(list[6]->Name(), "last");
    EXPECT_EQ(live, 7);

    list.Delete(1);  // "a"
    EXPECT_EQ(live, 6);
    ExpectIndexed(list);
    EXPECT_EQ(list[1]->Name(), "mid");

    // Extract hands the item over without freeing it.
    TItem* c = list[3];
    EXPECT_EQ(c->Name(), "c");
    // Ownership moves to the caller as a base class pointer, which is why the item is cast back
    // before it is added again below.
    std::unique_ptr<TIndexObject> taken = list.Extract(c);
    ASSERT_EQ(taken.get(), c);
    EXPECT_EQ(live, 6);
    EXPECT_EQ(list.Count(), 5);
    ExpectIndexed(list);
    EXPECT_EQ(list.Extract(c), nullptr);  // no longer in the list
    EXPECT_EQ(list.Extract(nullptr), nullptr);

    // A re-added item takes the next position.
    list.Add(std::unique_ptr<TItem>(static_cast<TItem*>(taken.release())));
    EXPECT_EQ(list[5], c);
    EXPECT_EQ(c->Index(), 5);

    EXPECT_THROW(list.Items(6), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    // With six items the last valid place to insert is 6.
    EXPECT_THROW(list.Insert(8, std::make_unique<TItem>("x", live)), EListError);
    EXPECT_THROW(list.Add(nullptr), EListError);
    EXPECT_EQ(live, 6);  // the refused item was freed, not leaked

    // Clear frees the items but leaves the list usable, and numbering starts again at 0.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(live, 0);
    list.Add(std::make_unique<TItem>("again", live));
    EXPECT_EQ(list[0]->Index(), 0);
  }
  EXPECT_EQ(live, 0);  // the list frees what it owns
}

TEST(IndexObjectList, RandomEditsKeepIndexes) {
  int live = 0;
  TIndexObjectListOf<TItem> list;
  std::vector<std::string> model;
  // The fixed seed repeats the same edits on each run, so a failure can be reproduced.
  std::mt19937 rng(99);
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 4);
    const std::string name = std::to_string(step);
    // An empty list always takes this branch; the last two would otherwise compute a remainder by
    // zero.
    if (op == 0 || model.empty()) {
      list.Add(std::make_unique<TItem>(name, live));
      model.push_back(name);
    } else if (op == 1) {
      // The + 1 lets the insertion also fall behind the last item.
      const int32_t at = static_cast<int32_t>(rng() % (model.size() + 1));
      list.Insert(at, std::make_unique<TItem>(name, live));
      model.insert(model.begin() + at, name);
    } else if (op == 2) {
      const int32_t at = static_cast<int32_t>(rng() % model.size());
      list.Delete(at);
      model.erase(model.begin() + at);
    } else {
      const int32_t at = static_cast<int32_t>(rng() % model.size());
      // The extracted item is freed at the end of this branch, so the live count matches the list
      // again at the check below.
      auto item = list.Extract(list[at]);
      ASSERT_NE(item, nullptr);
      model.erase(model.begin() + at);
    }
    ASSERT_EQ(list.Count(), static_cast<int32_t>(model.size()));
    ASSERT_EQ(live, list.Count());
  }
  for (int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list[i]->Index(), i);
    EXPECT_EQ(list[i]->Name(), model[static_cast<size_t>(i)]);
  }
}

TEST(IndexObject, RequestObject) {
  int live = 0;
  TItem plain("p", live);
  EXPECT_EQ(plain.RequestObject(typeid(std::string)), nullptr);
  TSupplier s;
  // The comparison with a std::string compares the characters, not the two addresses.
  EXPECT_EQ(static_cast<std::string*>(s.RequestObject(typeid(std::string)))->c_str(), std::string("supplied"));
  EXPECT_EQ(s.RequestObject(typeid(int)), nullptr);
}

}  // namespace
}  // namespace xls
