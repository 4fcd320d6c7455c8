#pragma once
// Reading and writing a fixed record layout from one list of its fields.
// A layout struct names its fields once, in file order:
//
//   template <typename TSelf, typename F>
//   static void Fields(TSelf& ARec, F&& AField) { AField(ARec.X); AField(ARec.Y); }
//
// and ReadLayout/PutLayout walk that list; each field is read and written in
// the width of its type (1, 2 or 4 bytes, little-endian).

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "workbook/biff/BIFFByteReader.h"
#include "workbook/biff/BIFFRecordBuffer.h"

namespace xls {

// The first ARequired fields must be in the record (the bounded reader
// refuses a shorter one); each later field is read only when all its bytes
// are there, and otherwise keeps its default.
template <typename TRec>
void ReadLayout(TRec& ARec, TBIFFByteReader& AReader, size_t ARequired) {
  size_t index = 0;
  TRec::Fields(ARec, [&](auto& AField) {
    using T = std::remove_reference_t<decltype(AField)>;
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    if (index++ >= ARequired && AReader.Remaining() < sizeof(T)) return;
    if constexpr (sizeof(T) == 1)
      AField = static_cast<T>(AReader.Byte());
    else if constexpr (sizeof(T) == 2)
      AField = static_cast<T>(AReader.Word());
    else
      AField = static_cast<T>(AReader.LongWord());
  });
}

template <typename TRec>
void PutLayout(const TRec& ARec, TBIFFRecordBuffer& AOut) {
  TRec::Fields(ARec, [&](const auto& AField) {
    using T = std::remove_cv_t<std::remove_reference_t<decltype(AField)>>;
    if constexpr (sizeof(T) == 1)
      AOut.Put8(static_cast<uint8_t>(AField));
    else if constexpr (sizeof(T) == 2)
      AOut.Put16(static_cast<uint16_t>(AField));
    else
      AOut.Put32(static_cast<uint32_t>(AField));
  });
}

}  // namespace xls
