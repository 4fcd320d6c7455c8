#pragma once
// Helpers of the sheet-state tests: record bodies built byte by byte, raw
// record streams in memory for the readers, and the records a writer put
// into a memory stream.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <filesystem>
#include <memory>

#include "BiffFormulaTestSupport.h"
#include "platform/Exception.h"
#include "workbook/biff/AutoFilters.h"
#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/ConditionalFormats.h"
#include "workbook/biff/DataValidations.h"
#include "workbook/biff/InternalNames.h"
#include "workbook/biff/MergedCells.h"
#include "workbook/biff/XLSStream.h"

namespace xls::test {

using TBytes = std::vector<uint8_t>;

// A record body, little-endian, built field by field.
class TBody {
public:
  TBody& Byte(uint32_t AValue) {
    B.push_back(uint8_t(AValue));
    return *this;
  }
  TBody& Word(uint32_t AValue) { return Byte(AValue).Byte(AValue >> 8); }
  TBody& Long(uint32_t AValue) { return Word(AValue & 0xFFFF).Word(AValue >> 16); }
  TBody& Double(double AValue) {
    uint64_t bits;
    std::memcpy(&bits, &AValue, 8);
    return Long(uint32_t(bits)).Long(uint32_t(bits >> 32));
  }
  TBody& Bytes(const TBytes& AValue) {
    B.insert(B.end(), AValue.begin(), AValue.end());
    return *this;
  }
  TBody& Zeros(size_t ACount) {
    B.insert(B.end(), ACount, 0);
    return *this;
  }
  // UTF-16 characters, no count, no flags.
  TBody& Chars16(std::u16string_view AText) {
    for (char16_t c : AText) Word(c);
    return *this;
  }
  // Four words: first row, last row, first column, last column.
  TBody& Area(int ACol1, int ARow1, int ACol2, int ARow2) { return Word(ARow1).Word(ARow2).Word(ACol1).Word(ACol2); }
  operator const TBytes&() const { return B; }
  TBytes B;
};

struct TRecord {
  uint16_t Id = 0;
  TBytes Body;
  bool operator==(const TRecord&) const = default;
};

std::string StreamBytes(const std::vector<TRecord>& ARecords);

// The records of a raw stream (a record cut short ends the list).
std::vector<TRecord> ParseRecords(std::string_view ABytes);

// A memory stream over the records, positioned after the first record,
// whose body is returned in AFirst (as a reader hands it to a handler).
void OpenAfterFirst(TXLSStream& AStream, const std::vector<TRecord>& ARecords, TBytes& AFirst);

// The records that AWrite writes into a fresh memory stream.
template <class TWrite>
std::vector<TRecord> WrittenRecords(TWrite AWrite) {
  TXLSStream s;
  s.OpenRawMemStreamWrite();
  AWrite(s);
  return ParseRecords(s.Memory());
}

TBytes RandomBytes(std::mt19937& ARng, size_t AMaxSize);

// A copy of AData with one to four changes: a byte replaced, the end cut
// off, or random bytes appended.
TBytes Mutated(std::mt19937& ARng, TBytes AData);

// The sheet-level records of one worksheet of a file, read by the classes
// under test, with the original records of each group.
struct TSheetState {
  explicit TSheetState(TFormulaHandler* AHandler)
      : CondFmts(nullptr, AHandler), Validations(nullptr, AHandler), Filters(nullptr, nullptr) {}
  std::u16string Name;
  TMergedCells Merged;
  TConditionalFormats CondFmts;
  TDataValidations Validations;
  TAutoFilters Filters;
  std::vector<TRecord> CFRecords, DVRecords, AFRecords;
};

// Reads every worksheet of a BIFF8 file (the globals give the formula
// handler the names and external references that formulas need). False,
// with the reason, for a file that is no unencrypted BIFF8 workbook.
bool ReadSheetStates(const std::filesystem::path& AFile, TTestBook& ABook,
                     std::vector<std::unique_ptr<TSheetState>>& ASheets, std::string& AWhy);

// A JSON string literal of a text, as Python's json.dumps(..., ensure_ascii=False) writes it.
std::string JsonText(std::u16string_view AText);

}  // namespace xls::test
