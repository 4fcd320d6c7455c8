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

inline std::string StreamBytes(const std::vector<TRecord>& ARecords) {
  std::string s;
  for (const TRecord& r : ARecords) {
    s.push_back(char(r.Id & 0xFF));
    s.push_back(char(r.Id >> 8));
    s.push_back(char(r.Body.size() & 0xFF));
    s.push_back(char(r.Body.size() >> 8));
    s.append(r.Body.begin(), r.Body.end());
  }
  return s;
}

// The records of a raw stream (a record cut short ends the list).
inline std::vector<TRecord> ParseRecords(std::string_view ABytes) {
  std::vector<TRecord> recs;
  size_t p = 0;
  while (p + 4 <= ABytes.size()) {
    TRecord r;
    r.Id = uint16_t(uint8_t(ABytes[p]) | (uint8_t(ABytes[p + 1]) << 8));
    const size_t len = uint8_t(ABytes[p + 2]) | (uint8_t(ABytes[p + 3]) << 8);
    if (p + 4 + len > ABytes.size()) break;
    r.Body.assign(ABytes.begin() + std::ptrdiff_t(p + 4), ABytes.begin() + std::ptrdiff_t(p + 4 + len));
    recs.push_back(std::move(r));
    p += 4 + len;
  }
  return recs;
}

// A memory stream over the records, positioned after the first record,
// whose body is returned in AFirst (as a reader hands it to a handler).
inline void OpenAfterFirst(TXLSStream& AStream, const std::vector<TRecord>& ARecords, TBytes& AFirst) {
  AStream.OpenRawMemStreamRead(StreamBytes(ARecords));
  TBIFFHeader h;
  AStream.ReadHeader(h);
  AFirst.assign(h.Length, 0);
  if (h.Length) AStream.Read(AFirst.data(), h.Length);
}

// The records that AWrite writes into a fresh memory stream.
template <class TWrite>
std::vector<TRecord> Written(TWrite AWrite) {
  TXLSStream s;
  s.OpenRawMemStreamWrite();
  AWrite(s);
  return ParseRecords(s.Memory());
}

inline TBytes RandomBytes(std::mt19937& ARng, size_t AMaxSize) {
  TBytes b(std::uniform_int_distribution<size_t>(0, AMaxSize)(ARng));
  for (auto& x : b) x = uint8_t(ARng());
  return b;
}

// A copy of AData with one to four changes: a byte replaced, the end cut
// off, or random bytes appended.
inline TBytes Mutated(std::mt19937& ARng, TBytes AData) {
  const int changes = 1 + int(ARng() % 4);
  for (int k = 0; k < changes; ++k) {
    switch (ARng() % 4) {
      case 0:
      case 1:
        if (!AData.empty()) AData[ARng() % AData.size()] = uint8_t(ARng());
        break;
      case 2:
        if (!AData.empty()) AData.resize(ARng() % AData.size());
        break;
      case 3:
        for (int n = int(ARng() % 8); n > 0; --n) AData.push_back(uint8_t(ARng()));
        break;
    }
  }
  return AData;
}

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
inline bool ReadSheetStates(const std::filesystem::path& AFile, TTestBook& ABook,
                            std::vector<std::unique_ptr<TSheetState>>& ASheets, std::string& AWhy) {
  TXLSStream s;
  if (s.OpenStorageRead(AFile) != xvExcel97) {
    AWhy = "not BIFF8";
    return false;
  }
  const std::string_view bytes = s.Memory();
  std::vector<std::pair<uint32_t, std::u16string>> bound;  // BOF offset and name of each sheet
  std::vector<TSheetState*> stack;  // the worksheet of each open substream (nullptr for others)
  TBIFFHeader h;
  TBytes body;
  bool inView = false;
  const auto groupSince = [&](int64_t AStart) { return ParseRecords(bytes.substr(size_t(AStart), size_t(s.Pos() - AStart))); };
  while (s.ReadHeader(h) == 4) {
    const int64_t start = s.Pos() - 4;
    body.resize(h.Length);
    if (h.Length && s.Read(body.data(), h.Length) != h.Length) break;
    TBIFFByteReader r(body);
    // Custom views repeat sheet records that belong to the view only.
    if (h.RecID == 0x01AA) {
      inView = true;
      continue;
    }
    if (inView) {
      inView = h.RecID != 0x01AB;
      continue;
    }
    // BOF ids of every version (chart records such as 0x1009 also end in 09).
    if (h.RecID == 0x0809 || h.RecID == 0x0409 || h.RecID == 0x0209 || h.RecID == 0x0009) {
      TSheetState* sheet = nullptr;
      if (body.size() >= 4 && (body[2] | (body[3] << 8)) == 0x10) {
        for (const auto& [offset, name] : bound)
          if (offset == uint32_t(start)) {
            ASheets.push_back(std::make_unique<TSheetState>(&ABook.Handler));
            sheet = ASheets.back().get();
            sheet->Name = name;
          }
      }
      stack.push_back(sheet);
      continue;
    }
    if (h.RecID == 0x000A) {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (h.RecID == 0x002F) {
      AWhy = "encrypted";
      return false;
    }
    TSheetState* sheet = stack.empty() ? nullptr : stack.back();
    if (stack.size() == 1 && !sheet) {
      // Globals: what formulas need.
      try {
        switch (h.RecID) {
          case 0x0085: {
            const uint32_t offset = r.LongWord();
            r.Skip(2);
            const uint8_t count = r.Byte();
            std::u16string name;
            DecodeBIFFString(r.Rest(), count, name);
            bound.emplace_back(offset, name);
            ABook.Sheets.push_back(name);
            break;
          }
          case 0x01AE: ABook.Handler.ExternalNames().SetSUPBOOK(body); break;
          case 0x0017: ABook.Handler.ExternalNames().SetEXTERNSHEET(body); break;
          case 0x0023: ABook.Handler.ExternalNames().SetEXTERNNAME(body); break;
          case 0x0018: ABook.Handler.InternalNames().ReadNAME(body); break;
        }
      } catch (const EXLSException&) {
      }
      continue;
    }
    if (!sheet) continue;
    switch (h.RecID) {
      case 0x00E5: {
        const uint16_t n = r.Word();
        for (uint16_t i = 0; i < n; ++i) sheet->Merged.Add(ReadRecCellArea(r));
        break;
      }
      case 0x01B0:
        sheet->CondFmts.LoadFromStream(s, body);
        for (auto& rec : groupSince(start)) sheet->CFRecords.push_back(rec);
        break;
      case 0x01B2:
        sheet->Validations.LoadFromStream(s, body);
        for (auto& rec : groupSince(start)) sheet->DVRecords.push_back(rec);
        break;
      case 0x009B:
      case 0x009D:
      case 0x009E:
        sheet->Filters.LoadFromStream(s, h.RecID, body);
        for (auto& rec : groupSince(start)) sheet->AFRecords.push_back(rec);
        break;
    }
  }
  return true;
}

// A JSON string literal of a text, as Python's json.dumps(..., ensure_ascii=False) writes it.
inline std::string JsonText(std::u16string_view AText) {
  std::string out = "\"";
  std::u16string plain;
  const auto flush = [&]() {
    for (char16_t c : plain) {
      const char32_t cp = c;
      if (cp < 0x80) {
        out += char(cp);
      } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
      } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
      }
    }
    plain.clear();
  };
  for (char16_t c : AText) {
    const char* esc = nullptr;
    switch (c) {
      case u'"': esc = "\\\""; break;
      case u'\\': esc = "\\\\"; break;
      case u'\n': esc = "\\n"; break;
      case u'\r': esc = "\\r"; break;
      case u'\t': esc = "\\t"; break;
      default: break;
    }
    if (esc || c < 0x20) {
      flush();
      if (esc) {
        out += esc;
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
        out += buf;
      }
    } else {
      plain += c;
    }
  }
  flush();
  return out + "\"";
}

}  // namespace xls::test
