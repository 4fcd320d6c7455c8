// The table of drawing shape properties: a property is found by its id
// whatever flags the file sets on it, and the properties whose value the
// engine reads as a blip id or as the length of data after the table are
// of that kind, so that the reader and the writer treat them alike.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "workbook/biff/escher/EscherRecords.h"

namespace xls {
namespace {

TEST(EscherPropertyTable, LookupAndKinds) {
  std::set<std::string_view> names;
  for (const TEscherPropertyInfo& p : kEscherProperties) {
    EXPECT_FALSE(p.Name.empty()) << p.Id;
    EXPECT_TRUE(names.insert(p.Name).second) << "two properties named " << std::string(p.Name);
    for (uint16_t flags : {uint16_t(0), kOptIsBlip, kOptIsComplex, uint16_t(kOptIsBlip | kOptIsComplex)})
      EXPECT_EQ(FindEscherProperty(static_cast<uint16_t>(p.Id | flags)), &p) << p.Id << " flags " << flags;
    // A set of Boolean properties has the last id of its group of 64.
    if (p.Kind == epkBoolSet) {
      EXPECT_EQ(p.Id & 0x3F, 0x3F) << std::string(p.Name);
    }
  }
  EXPECT_EQ(FindEscherProperty(0x0001), nullptr);
  EXPECT_EQ(FindEscherProperty(kOptIdMask), nullptr);
  const struct {
    uint16_t Id;
    TEscherPropertyKind Kind;
  } kinds[] = {{kOptPib, epkBlip},         {kOptFillBlip, epkBlip},   {kOptPibName, epkComplex},
               {kOptFillBlipName, epkComplex}, {kOptName, epkComplex}, {kOptFillColor, epkValue},
               {kOptProtection, epkBoolSet}};
  for (const auto& k : kinds) {
    ASSERT_NE(FindEscherProperty(k.Id), nullptr) << k.Id;
    EXPECT_EQ(FindEscherProperty(k.Id)->Kind, k.Kind) << std::string(FindEscherProperty(k.Id)->Name);
  }
  EXPECT_EQ(FindEscherProperty(kOptLineColor)->Name, "lineColor");
}

}  // namespace
}  // namespace xls
