#include <gtest/gtest.h>

#include "FormulaTestContext.h"
#include "platform/Exception.h"
#include "support/TestSupport.h"
#include "workbook/formula/XLSPtgs.h"

namespace xls {
namespace {

using test::BytesOf;

// The tokens the walker meets: offset and size of each.
std::vector<std::pair<int32_t, int32_t>> Walk(const std::vector<uint8_t>& ACode) {
  std::vector<std::pair<int32_t, int32_t>> tokens;
  TXLSIteratePtgs walk(ACode.data(), static_cast<int32_t>(ACode.size()));
  while (walk.Next()) tokens.emplace_back(walk.CurrOffset(), walk.CurrSize());
  return tokens;
}

std::string WalkError(const std::vector<uint8_t>& ACode) {
  return test::MessageOf<EXLSException>([&] { Walk(ACode); });
}

TEST(Ptgs, TokenLengths) {
  struct TCase {
    uint8_t Code;
    int32_t Length;
  };
  for (const TCase& c : {TCase{0x03, 1}, {0x0E, 1}, {0x0F, 2}, {0x10, 1}, {0x16, 1}, {0x1C, 2}, {0x1E, 3},
                         {0x1F, 9}, {0x40, 8}, {0x61, 3}, {0x42, 4}, {0x64, 5}, {0x6D, 9}, {0x5A, 7}, {0x7D, 11},
                         {0x80, 7}, {0x81, 3}, {0x82, 4}, {0x83, 3}, {0x84, 7}, {0x86, 13}, {0x87, 7},
                         {0x88, 13}, {0x89, 5}, {0xA0, 2}, {0xA2, 8}, {0xA3, 9}, {0xA4, 10}, {0xA5, 11},
                         {0xA6, 14}, {0xA7, 15}, {0xA8, 16}, {0xA9, 17}, {0xB0, 8}, {0xB3, 15}, {0xB8, 7},
                         {0xBA, 14}, {0xBC, 19}, {0xBD, 18}, {0xBE, 16}, {0xF1, 1}, {0xFD, 5},
                         // content-dependent or no token
                         {0x8A, -1}, {0xF2, -1}, {0x17, -1}, {0x19, -1}, {0x26, -1}, {0x00, -1}, {0x85, -1},
                         {0xFC, -1}})
    EXPECT_EQ(PtgsTokenLength(c.Code), c.Length) << std::hex << int(c.Code);
}

TEST(Ptgs, WalksOwnCode) {
  // SUM(A1:B2,3)
  const auto code = BytesOf("86 00 00 00 00 01 00 00 00 00 00 01 00 89 03 00 00 00 82 02 04 00");
  EXPECT_EQ(Walk(code), (std::vector<std::pair<int32_t, int32_t>>{{0, 13}, {13, 5}, {18, 4}}));
  // Strings and functions called by name are sized by their counts.
  EXPECT_EQ(Walk(BytesOf("8A 02 00 41 00 42 00 F2 01 03 00 46 00 4F 00 4F 00 0F 02")),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 7}, {7, 10}, {17, 2}}));
  EXPECT_TRUE(Walk({}).empty());
}

TEST(Ptgs, WalkFailures) {
  EXPECT_EQ(WalkError(BytesOf("84 00 00 00 00 00 00 85")), "Unknown ptgs 85");
  EXPECT_EQ(WalkError(BytesOf("00")), "Illegal ptgs");
  EXPECT_EQ(WalkError(BytesOf("84 00 00")), "Truncated ptgs");
  EXPECT_EQ(WalkError(BytesOf("8A 05 00 41 00")), "Truncated ptgs");
  EXPECT_EQ(WalkError(BytesOf("F2 01 FF FF")), "Truncated ptgs");
  // A wrapper only starts a code.
  EXPECT_EQ(WalkError(BytesOf("84 00 00 00 00 00 00 FF")), "Unknown ptgs FF");
}

TEST(Ptgs, WalksWrapped97Formulas) {
  // 0x0F is one byte in the 97 format; class variants fold.
  EXPECT_EQ(Walk(BytesOf("FF 44 00 00 00 00 64 01 00 00 00 0F 1E 01 00")),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 5}, {6, 5}, {11, 1}, {12, 3}}));
  // The constant data after a 0xFE wrapper is not walked.
  EXPECT_EQ(Walk(BytesOf("FE 02 00 1E 01 00 AA BB")),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {3, 3}}));
  EXPECT_EQ(WalkError(BytesOf("FE 09 00 1E 01 00")), "Truncated ptgs");
  // 97 strings (8-bit and UTF-16) and attributes.
  EXPECT_EQ(Walk(BytesOf("FF 17 03 00 61 62 63 17 02 01 61 00 62 00 19 04 02 00 00 00 00 00 00 00 19 01 00 00")),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 6}, {7, 7}, {14, 10}, {24, 4}}));
  // Memory tokens have their own size and the walk goes on into the
  // sub-expression they head.
  EXPECT_EQ(Walk(BytesOf("FF 26 00 00 00 00 05 00 24 00 00 00 00 27 2A 00 00 00 00 00 29 05 00 44 01 00 01 00")),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 7}, {8, 5}, {13, 7}, {20, 3}, {23, 5}}));
  EXPECT_EQ(WalkError(BytesOf("FF 84 00 00 00 00 00 00")), "Unknown ptgs 84");
}

}  // namespace
}  // namespace xls
