// The values of a cache field's shared items: their texts, equality and
// hashing, the order they sort in, and the unique list that holds each value
// once in hash buckets.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "workbook/model/XLSSharedItemsValues.h"
#include "workbook/pivot/XLSSharedItemsValueLists.h"

namespace xls::shared_items_values_test {
namespace {

using TValuePtr = std::unique_ptr<TXLSSharedItemsValueBase>;

// These builders return the base pointer so that tables and lists below can mix kinds, and each
// call hands its caller sole ownership of a new value.
TValuePtr Str(std::u16string AText) { return std::make_unique<TXLSSharedItemsValueString>(std::move(AText)); }
TValuePtr Num(double AValue) { return std::make_unique<TXLSSharedItemsValueNumeric>(AValue); }
TValuePtr Date(double AValue) { return std::make_unique<TXLSSharedItemsValueDate>(AValue); }
TValuePtr Bool(bool AValue) { return std::make_unique<TXLSSharedItemsValueBoolean>(AValue); }
TValuePtr Blank() { return std::make_unique<TXLSSharedItemsValueBlank>(); }
// Errors go through FromText so that the text decides the error code. For "#SPILL!" the result
// equals a value built from errUnknown and that text, which the list tests below rely on.
TValuePtr Err(std::u16string_view AText) { return TXLSSharedItemsValueError::FromText(AText); }

// The list's values by their identifying texts, in list order.
std::vector<std::u16string> Ids(const TXLSSharedItemsValues& AList) {
  // AsIdString is used because AsText loses detail: 2.5 shows as "2.50" and a date drops its time
  // of day.
  std::vector<std::u16string> ids;
  for (int32_t i = 0; i < AList.Count(); ++i) ids.push_back(AList[i]->AsIdString());
  return ids;
}

TEST(SharedItemsValue, TextsOfEachKind) {
  struct TCase {
    const char* Name;
    TValuePtr Value;
    std::u16string Id, Text;
  };
  TFormatSettings french = TFormatSettings::French();
  // Id keeps the exact value, Text is what is shown. The double nearest to -1.005 lies just above
  // it, at about -1.00499999999999989, so two decimals give "-1.00" and not "-1.01". Date 45000.75
  // is 18:00 on 15 March 2023; the shown text drops the .75.
  TCase cases[] = {
      {"whole number", Num(3), u"3", u"3"},
      {"fraction shown with two decimals", Num(2.5), u"2.5", u"2.50"},
      {"negative fraction rounded", Num(-1.005), u"-1.005", u"-1.00"},
      {"blank", Blank(), u"BLANK", u"(blank)"},
      {"true", Bool(true), u"TRUE", u"TRUE"},
      {"false", Bool(false), u"FALSE", u"FALSE"},
      {"known error", Err(u"#N/A"), u"#N/A", u"#N/A"},
      {"error of a later version keeps its text", Err(u"#SPILL!"), u"#SPILL!", u"#SPILL!"},
      {"text", Str(u"Abc"), u"Abc", u"Abc"},
      {"date shows its day", Date(45000.75), u"45000.75", u"03/15/2023"},
  };
  // The cases are taken by reference because each owns its value through a unique_ptr and cannot
  // be copied.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Value->AsIdString(), c.Id);
    EXPECT_EQ(c.Value->AsText(), c.Text);
  }
  EXPECT_EQ(Num(2.5)->AsText(french), u"2,50") << "the settings' decimal separator";
  EXPECT_EQ(Date(45000)->AsText(french), u"15/03/2023");
}

TEST(SharedItemsValue, OtherKindsRaiseAndChangeNothing) {
  TValuePtr text = Str(u"x");
  // A try block stands here in place of EXPECT_THROW so that the message can be checked as well.
  // FAIL leaves the test if nothing is raised.
  try {
    (void)text->AsNumeric();
    FAIL() << "reading a text as a number";
  } catch (const EXLSException& e) {
    EXPECT_STREQ(e.what(), "Invalid value type");
  }
  EXPECT_THROW(text->SetAsNumeric(1), EXLSException);
  EXPECT_THROW((void)Num(1)->AsDate(), EXLSException) << "a number is no date";
  EXPECT_THROW(Blank()->SetAsBoolean(true), EXLSException);
  // Neither the failed read nor the failed SetAsNumeric(1) above may have altered the text.
  EXPECT_EQ(text->AsString(), u"x");
  TValuePtr number = Num(1);
  number->SetAsNumeric(4);
  EXPECT_EQ(number->AsNumeric(), 4) << "a value takes its own kind";
}

TEST(SharedItemsValue, EqualityByKindAndValue) {
  struct TCase {
    const char* Name;
    TValuePtr A, B;
    bool Equal;
  };
  TCase cases[] = {
      {"same text", Str(u"a"), Str(u"a"), true},
      {"text differing in case", Str(u"a"), Str(u"A"), false},
      {"number and date of one serial", Num(45000), Date(45000), false},
      {"false and blank", Bool(false), Blank(), false},
      {"blanks", Blank(), Blank(), true},
      {"numbers", Num(2.5), Num(2.5), true},
      {"NaN equals nothing", Num(std::numeric_limits<double>::quiet_NaN()),
       Num(std::numeric_limits<double>::quiet_NaN()), false},
      {"known errors", Err(u"#DIV/0!"), Err(u"#DIV/0!"), true},
      {"two unknown errors stay apart", Err(u"#SPILL!"), Err(u"#CALC!"), false},
      {"unknown error and its repeat", Err(u"#SPILL!"), Err(u"#SPILL!"), true},
      {"text that looks like an error", Str(u"#N/A"), Err(u"#N/A"), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Equality is checked from both sides, since a value of one kind must reject the other kind
    // whichever of the two is asked.
    EXPECT_EQ(c.A->Equal(*c.B), c.Equal);
    EXPECT_EQ(c.B->Equal(*c.A), c.Equal);
    if (c.Equal) {
      // The unique list looks for a value through its hash bucket, so equal values with different
      // hashes could be held twice. The reverse is not required: unequal values may share a hash.
      EXPECT_EQ(c.A->HashKey(), c.B->HashKey()) << "equal values hash alike";
    }
  }
  // With no units to mix in, the hash stays at its starting 0.
  EXPECT_EQ(Str(u"")->HashKey(), 0u);
  // h = ((h shl 2) or (h shr 30)) xor unit, from 0.
  EXPECT_EQ(Str(u"ab")->HashKey(), (uint32_t{'a'} << 2) ^ 'b');
  EXPECT_EQ(Bool(true)->HashKey(), 1u);
  EXPECT_EQ(Err(u"#N/A")->HashKey(), uint32_t{errNA});
  TValuePtr unused = Str(u"u");
  unused->SetUnused(true);
  EXPECT_FALSE(unused->Clone()->Unused()) << "a copy is a value, not a place in a file";
  // Equal ignores the unused flag: the original has it set and the copy does not.
  EXPECT_TRUE(unused->Clone()->Equal(*unused));
}

TEST(SharedItemsValueList, SortsKindsThenValues) {
  TXLSSharedItemsValues list;
  list.Add(Str(u"b"));
  list.Add(Num(2));
  list.Add(Bool(true));
  list.Add(Blank());
  list.Add(Num(1));
  list.Add(Err(u"#N/A"));
  list.Add(Date(45000));
  list.Sort();
  // The kind decides first, in the order Boolean, date, error, blank, number, text; the value
  // counts within a kind. So date 45000 stands before number 1.
  EXPECT_EQ(Ids(list), (std::vector<std::u16string>{u"TRUE", u"45000", u"#N/A", u"BLANK", u"1", u"2", u"b"}));

  TXLSSharedItemsValues texts;
  for (const char16_t* t : {u"pear", u"Apple", u"apple", u"Zebra", u"banana", u"_x", u"[y"}) texts.AddString(t);
  texts.Sort();
  // A to Z compare as a to z; '_' and '[' stand between the upper and the
  // lower case letters, so folding the case puts them before the letters.
  const std::vector<std::u16string> sorted = Ids(texts);
  EXPECT_EQ(sorted.front().substr(0, 1) + sorted[1].substr(0, 1), u"[_");
  // Places 0 and 1 hold "[y" and "_x", so the two apples are at 2 and 3. Which of them comes first
  // is left open, and the check below therefore starts at place 4.
  EXPECT_EQ(texts.Compare(2, 3), 0) << "Apple and apple sort together";
  EXPECT_EQ(std::vector<std::u16string>(sorted.begin() + 4, sorted.end()),
            (std::vector<std::u16string>{u"banana", u"pear", u"Zebra"}));

  TXLSSharedItemsValues many;
  // 7919 and 2000 share no factor, so the products modulo 2000 give each of 0 to 1999 once, in
  // scattered order: 0, 1919, 1838 and so on. After sorting, the value at place i must be i.
  for (int32_t i = 0; i < 2000; ++i) many.AddFloat((i * 7919) % 2000);
  many.Sort();
  for (int32_t i = 0; i < 2000; ++i) ASSERT_EQ(many[i]->AsNumeric(), i);
  TXLSSharedItemsValues empty;
  empty.Sort();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(SharedItemsValueList, FindsByKindAndValue) {
  TXLSSharedItemsValues list;
  list.AddString(u"x");
  list.AddFloat(1.0);
  list.AddError(errNA);
  // Built directly from code and text, this value must still be found below by one that FromText
  // made.
  list.Add(std::make_unique<TXLSSharedItemsValueError>(errUnknown, u"#SPILL!"));
  EXPECT_EQ(list.FindValue(*Num(1)), 1);
  EXPECT_EQ(list.FindValue(*Err(u"#SPILL!")), 3);
  EXPECT_EQ(list.FindValue(*Str(u"X")), -1) << "a text differing in case";
  EXPECT_EQ(list.FindValue(*Date(1)), -1) << "a date is no number";
  EXPECT_EQ(list.FindValue(*Err(u"#CALC!")), -1);
  EXPECT_TRUE(list.FindError(errNA));
  EXPECT_FALSE(list.FindBlank());
  list.AddString(u"x");
  EXPECT_EQ(list.Count(), 5) << "the plain list takes repeats";
  // Five values take the indexes 0 to 4, so 5 is the first index out of range.
  EXPECT_THROW((void)list.GetItems(5), EListError);
}

TEST(UniqueSharedItemsValueList, HoldsEachValueOnce) {
  TXLSUniqueSharedItemsValues list;
  EXPECT_TRUE(list.AddString(u"a"));
  EXPECT_FALSE(list.AddString(u"a")) << "the same text again";
  EXPECT_TRUE(list.AddString(u"A")) << "equality heeds case";
  EXPECT_EQ(list.Compare(0, 1), 0) << "while ordering does not";
  EXPECT_TRUE(list.AddBoolean(true));
  EXPECT_TRUE(list.AddBoolean(false));
  EXPECT_TRUE(list.AddBlank()) << "a blank shares bucket 0 with false without being taken for it";
  EXPECT_FALSE(list.AddBoolean(true));
  EXPECT_EQ(list.Count(), 5);
  // These counts also need the starting bucket count to keep "a" (hash 97) and "A" (hash 65) out
  // of buckets 0 and 1; changing that count or the hash can break them.
  EXPECT_EQ(list.Bucket(0)->Count(), 2) << "false and the blank";
  EXPECT_EQ(list.Bucket(1)->Count(), 1) << "true";
  EXPECT_TRUE(list.Add(std::make_unique<TXLSSharedItemsValueError>(errUnknown, u"#SPILL!")));
  EXPECT_TRUE(list.Add(std::make_unique<TXLSSharedItemsValueError>(errUnknown, u"#CALC!")))
      << "distinct unknown errors are distinct values";
  EXPECT_FALSE(list.Add(Err(u"#SPILL!")));
  EXPECT_TRUE(list.AddFloat(45000.0));
  EXPECT_TRUE(list.AddDate(45000.0)) << "a date beside the number of the same serial";
  EXPECT_EQ(list.Count(), 9);
  // The order of adding gives the index: "a", "A", true, false, blank and the two unknown errors
  // take 0 to 6, the number 7 and the date 8.
  EXPECT_EQ(list.FindValue(*Num(45000)), 7);
  EXPECT_EQ(list.FindValue(*Str(u"missing")), -1);

  // A value already held: the object given is freed, nothing is added.
  EXPECT_FALSE(list.Add(Str(u"A")));
  EXPECT_EQ(list.Count(), 9);

  // Kept at its place, a repeat read from a file is appended all the same.
  EXPECT_FALSE(list.AddKeepingPlace(Str(u"a")));
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.FindValue(*Str(u"a")), 0) << "the first of equal values";

  // Resize drops the values along with the old buckets, so the checks below start from an empty
  // list.
  list.Resize(2);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.BucketCount(), 2);
  EXPECT_FALSE(list.FindString(u"a"));
  for (int32_t i = 0; i < 100; ++i) EXPECT_TRUE(list.AddFloat(i));
  // The second pass runs after the buckets have grown; a value lost or misplaced while growing
  // would be accepted here as new.
  for (int32_t i = 0; i < 100; ++i) EXPECT_FALSE(list.AddFloat(i));
  EXPECT_EQ(list.Count(), 100);
  EXPECT_GT(list.BucketCount(), 2) << "a hundred values in two buckets made them grow";
  // 57 was the 58th value added, so its index is still 57: growing the buckets leaves the list
  // order alone.
  EXPECT_EQ(list.FindValue(*Num(57)), 57);
  EXPECT_TRUE(list.FindFloat(99));
  EXPECT_FALSE(list.FindFloat(100));
  const int32_t grown = list.BucketCount();
  list.Clear();
  EXPECT_EQ(list.BucketCount(), grown) << "Clear keeps the bucket count";
}

}  // namespace
}  // namespace xls::shared_items_values_test
