/*
 * Turns record lists into raw stream bytes and back, makes random and damaged bodies, reads a
 * workbook's sheets into test state and writes texts as JSON strings. The workbook reader makes
 * one pass over the stream: the globals fill the formula handler and the list of sheet offsets,
 * and later substreams are matched against that list. Each record group goes to the class under
 * test first; the raw bytes that class consumed are then cut out of the same memory and parsed
 * into records for comparison.
 */
#include "SheetStateTestSupport.h"

namespace xls::test {

// Id and length go out low byte first. The length field has 16 bits, so a body must stay below
// 65536 bytes for ParseRecords to get it back.
std::string StreamBytes(const std::vector<TRecord>& ARecords) {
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

std::vector<TRecord> ParseRecords(std::string_view ABytes) {
  std::vector<TRecord> recs;
  size_t p = 0;
  // One to three bytes left at the end cannot hold a header and are ignored. Length bytes 02 01
  // mean 0x0102, a body of 258 bytes.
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

void OpenAfterFirst(TXLSStream& AStream, const std::vector<TRecord>& ARecords, TBytes& AFirst) {
  AStream.OpenRawMemStreamRead(StreamBytes(ARecords));
  TBIFFHeader h;
  AStream.ReadHeader(h);
  AFirst.assign(h.Length, 0);
  if (h.Length) AStream.Read(AFirst.data(), h.Length);
}

TBytes RandomBytes(std::mt19937& ARng, size_t AMaxSize) {
  TBytes b(std::uniform_int_distribution<size_t>(0, AMaxSize)(ARng));
  for (auto& x : b) x = uint8_t(ARng());
  return b;
}

// Works on its own copy, so the caller's data stays as it was. Replacing a byte has two of the
// four cases and so comes up about half the time.
TBytes Mutated(std::mt19937& ARng, TBytes AData) {
  const int changes = 1 + int(ARng() % 4);
  for (int k = 0; k < changes; ++k) {
    switch (ARng() % 4) {
      case 0:
      case 1:
        if (!AData.empty()) AData[ARng() % AData.size()] = uint8_t(ARng());
        break;
      case 2:
        // The remainder is below the old size, so this cuts at least one byte and may leave none;
        // the check avoids a division by zero.
        if (!AData.empty()) AData.resize(ARng() % AData.size());
        break;
      case 3:
        for (int n = int(ARng() % 8); n > 0; --n) AData.push_back(uint8_t(ARng()));
        break;
    }
  }
  return AData;
}

bool ReadSheetStates(const std::filesystem::path& AFile, TTestBook& ABook,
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
  // Valid only after a LoadFromStream call: the stream then stands behind the last record the
  // class took, so the slice runs from the group's first header to there.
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
      // The closing record is swallowed too; normal handling resumes with the one after it.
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
      // Other substreams push a null entry, so that each end record pops its own level.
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
    // A chart embedded in a worksheet is null at depth two, so it fails this test and its records
    // are dropped below instead of reaching the sheet.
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

std::string JsonText(std::u16string_view AText) {
  std::string out = "\"";
  std::u16string plain;
  // Encodes the collected characters as UTF-8: U+00E9 becomes C3 A9.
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
      // Pending plain text must go out before the escape, or the order of the characters would
      // change.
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
