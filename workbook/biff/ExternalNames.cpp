/*
 * Parses the BIFF records behind external references into a table of sheet entries and a list of
 * books, answers lookups on them and writes them back as records. Reading depends on order: names
 * and cached cells go to the book added last, and the sheet index returned by SetXCT is what
 * SetCRN expects. Strings stay in raw form, an option byte plus characters, and are decoded when
 * text is asked for. A lookup goes from entry index to book to sheet or name, and ends in cached
 * bytes that are parsed at that moment. Formulas hold entry indexes, so sheet edits change entries
 * in place and new ones are appended.
 */
#include "workbook/biff/ExternalNames.h"


#include "platform/CaseMap.h"
#include "platform/LittleEndian.h"
#include "workbook/biff/BIFFStrings.h"
#include "workbook/biff/XLSStream.h"
#include "workbook/model/BIFFTokens.h"

namespace xls {

namespace {

// A std::string passed here arrives with its length, so zero bytes inside raw UTF-16 text are
// copied too.
void AddBytes(std::vector<uint8_t>& ABytes, std::string_view AData) { ABytes.insert(ABytes.end(), AData.begin(), AData.end()); }

void AddBytes(std::vector<uint8_t>& ABytes, const std::vector<uint8_t>& AData) {
  ABytes.insert(ABytes.end(), AData.begin(), AData.end());
}

// The record length is taken from the body, so the body must be complete when it gets here.
void WriteExternRecord(TXLSStream& AStream, uint16_t AId, const std::vector<uint8_t>& ABody) {
  AStream.WriteCONTINUE(AId, ABody.data(), static_cast<int32_t>(ABody.size()));
}

// A string with option byte and ACount characters: the raw form kept (the
// option byte followed by the characters, 1 or 2 bytes each).
std::string ReadRawString(TBIFFByteReader& AReader, int32_t ACount) {
  const uint8_t option = AReader.Byte();
  // ACount counts characters, not bytes: 5 characters with option 1 take 10 bytes, with option 0
  // they take 5.
  const size_t bytes = static_cast<size_t>(ACount) * ((option & 1) ? 2 : 1);
  const std::span<const uint8_t> chars = AReader.Take(bytes);
  // Just bit 0 of the option is kept, so the first byte of a raw string read here is 0 or 1 and
  // tells the width of what follows.
  std::string raw(1, static_cast<char>(option & 1));
  raw.append(reinterpret_cast<const char*>(chars.data()), chars.size());
  return raw;
}

// The number of characters, found from the size: 11 raw bytes with option 1 give (11 - 1) / 2 = 5.
// An empty raw string, such as the file name of a book that has a code instead, counts 0.
int32_t RawExternCount(const std::string& ARaw) {
  if (ARaw.empty()) return 0;
  return static_cast<int32_t>((ARaw.size() - 1) / ((ARaw[0] & 1) ? 2 : 1));
}

// AIndex must be below RawExternCount, as nothing is checked here. Wide characters are stored low
// byte first: bytes 41 04 give 0x0441. The casts to uint8_t keep bytes of 0x80 and above from
// being sign-extended into the result.
char16_t RawChar(const std::string& ARaw, int32_t AIndex) {
  if (ARaw[0] & 1) {
    const size_t at = 1 + 2 * static_cast<size_t>(AIndex);
    return static_cast<char16_t>(static_cast<uint8_t>(ARaw[at]) | (static_cast<uint8_t>(ARaw[at + 1]) << 8));
  }
  return static_cast<uint8_t>(ARaw[1 + static_cast<size_t>(AIndex)]);
}

std::u16string RawText(const std::string& ARaw) {
  std::u16string text;
  const int32_t n = RawExternCount(ARaw);
  for (int32_t i = 0; i < n; ++i) text += RawChar(ARaw, i);
  return text;
}

std::string RawUTF16(std::u16string_view AText) {
  std::string raw;
  EncodeOptionByteUTF16(AText, raw);
  return raw;
}

// A sheet prefix with the whole text between apostrophes, inner ones doubled.
std::u16string Quoted(std::u16string_view AText) {
  // The doubling keeps an apostrophe in a path or sheet name from ending the quoted part early:
  // a'b becomes 'a''b'!.
  std::u16string s = u"'";
  for (char16_t c : AText) {
    if (c == u'\'') s += u'\'';
    s += c;
  }
  return s + u"'!";
}

// One value of a CRN or an array: type byte and 8 bytes, strings counted.
// Answers the bytes it takes, 0 when they are not all there.
size_t ValueSize(std::span<const uint8_t> AData, size_t APos) {
  if (APos >= AData.size()) return 0;
  // Fixed size of the kinds that are not strings, whatever their type byte. A string takes 4 bytes
  // for type, count and option plus its characters: 3 characters need 7 bytes with option 0 and 10
  // with option 1.
  size_t size = 9;
  if (AData[APos] == 0x02) {
    // Count and option byte must be present before they are read. APos is below the size here, so
    // the subtraction cannot wrap.
    if (AData.size() - APos < 4) return 0;
    const size_t count = LoadLE16(&AData[APos + 1]);
    size = 4 + count * ((AData[APos + 3] & 1) ? 2 : 1);
  }
  return AData.size() - APos >= size ? size : 0;
}

}  // namespace

// ---- TSupBookSheet -------------------------------------------------------------

std::u16string TSupBookSheet::Name() const { return RawText(FName); }

// Values have no index and differ in size, so the wanted one is reached by stepping over those
// before it. With FirstCol 2 and ACol 4, a number (9 bytes) and a 3-character 8-bit string (7
// bytes) are skipped and the value starts at 16. The first record that covers the cell decides,
// even when its value cannot be read.
void TSupBookSheet::GetCachedValue(int32_t ACol, int32_t ARow, TFormulaValue& AResult) const {
  for (int32_t i = 0; i < FCRN.Count(); ++i) {
    const TCRN& crn = FCRN[i];
    if (crn.Row != ARow || ACol < crn.FirstCol || ACol > crn.LastCol) continue;
    const std::span<const uint8_t> data(crn.Values);
    size_t pos = 0;
    for (int32_t c = crn.FirstCol; c < ACol; ++c) {
      const size_t size = ValueSize(data, pos);
      // The position stays on the incomplete value, so the size check after the loop fails as well
      // and the result is the error.
      if (size == 0) break;
      pos += size;
    }
    const size_t size = ValueSize(data, pos);
    if (size == 0) break;
    switch (data[pos]) {
      case 0x01: {
        AResult.SetFloat(LoadLEDouble(&data[pos + 1]));
        return;
      }
      case 0x02: {
        std::u16string text;
        // The text starts at its option byte, 3 bytes into the value, while the character count
        // comes from the 2 bytes before it.
        DecodeBIFFString(data.subspan(pos + 3), LoadLE16(&data[pos + 1]), text);
        AResult.SetString(std::move(text));
        return;
      }
      case 0x04:
        AResult.SetBoolean(data[pos + 1] != 0);
        return;
      case 0x10:
        AResult.SetError(ErrorCodeToCellError(data[pos + 1]));
        return;
      default:
        // Leaves the switch only; the break after it ends the search, so an unknown type gives the
        // error value.
        break;
    }
    break;
  }
  // Reached when no record covers the cell, when its value is cut short, or when its type has no
  // case above.
  AResult.SetError(errValue);
}

// ---- TExtName and its kinds ------------------------------------------------------

std::u16string TExtName::Name() const { return RawText(FName); }

std::vector<uint8_t> TExtName::RecordHead() const {
  std::vector<uint8_t> body;
  AppendLE16(body, FOptions);
  AppendLE32(body, FReserved);
  // The count is in characters and fits one byte because SetEXTERNNAME read it from one. The
  // option byte is not counted; it goes out as the first byte of FName.
  body.push_back(static_cast<uint8_t>(RawExternCount(FName)));
  AddBytes(body, FName);
  return body;
}

void TExtNameName::WriteRecords(TXLSStream& AStream) const {
  std::vector<uint8_t> body = RecordHead();
  // Tells a record with a formula size of 0 from one that ended before the size: the first must
  // get its two zero bytes back, the second must not grow.
  if (FHasDef) {
    AppendLE16(body, static_cast<uint16_t>(FNameDef.size()));
    AddBytes(body, FNameDef);
  }
  AddBytes(body, FTail);
  WriteExternRecord(AStream, kRecEXTERNNAME, body);
}

void TExtNameDDE::WriteRecords(TXLSStream& AStream) const {
  std::vector<uint8_t> body = RecordHead();
  AddBytes(body, FOPER);
  WriteExternRecord(AStream, kRecEXTERNNAME, body);
}

void TExtNameOLE::WriteRecords(TXLSStream& AStream) const {
  std::vector<uint8_t> body = RecordHead();
  AddBytes(body, FTail);
  WriteExternRecord(AStream, kRecEXTERNNAME, body);
}

// ---- TSupBook ---------------------------------------------------------------------

std::u16string TSupBook::PathText(bool ABrackets) const {
  // Turns the encoded path into text one character at a time. The characters 1, 1, C, dir, 3,
  // book.xls give C:\dir\book.xls: the first 1 is skipped, the second announces a drive, and 3 is
  // a separator. The name then starts at 7, so the bracketed form is C:\dir\[book.xls].
  const int32_t n = RawExternCount(FFilename);
  // A book without sheet names is treated as a DDE link; this decides the separator and the ending
  // of the bracketed form.
  const bool dde = FSheets.empty();
  std::u16string text;
  size_t nameStart = 0;  // where the file name begins: after the last separator
  int32_t i = 0;
  // A leading character below 3 marks how the name is encoded and is not part of the path. Paths
  // built by AddRef have no such mark and are read from their first character.
  if (n > 0 && RawChar(FFilename, 0) < 3) i = 1;
  for (; i < n; ++i) {
    const char16_t c = RawChar(FFilename, i);
    switch (c) {
      case 0x01:
        // The character after 1 is consumed here as well: @ starts a network path with two
        // backslashes, anything else is a drive letter. A 1 at the very end adds nothing.
        if (i + 1 < n) {
          const char16_t next = RawChar(FFilename, ++i);
          if (next == u'@') {
            text += u"\\\\";
          } else {
            text += next;
            text += u":\\";
          }
        }
        nameStart = text.size();
        break;
      case 0x02:
      case 0x03:
        text += ABrackets && dde ? u'|' : u'\\';
        nameStart = text.size();
        break;
      case 0x04:
        text += u"..\\";
        nameStart = text.size();
        break;
      case 0x05:
      case 0x06:
      case 0x07:
      case 0x08:
        // These codes add no text and do not move the start of the file name.
        break;
      default:
        text += c;
        break;
    }
  }
  if (!ABrackets) return text;
  if (dde) return text + u"!";
  // Inserted at the front of the file name, after the folders, so the position has to be updated
  // at each separator above.
  text.insert(nameStart, u"[");
  return text + u"]";
}

std::u16string TSupBook::Filename() const { return PathText(true); }

std::u16string TSupBook::CleanFilename() const { return PathText(false); }

// ---- TExternalNames: reading and writing -------------------------------------------

void TExternalNames::SetSUPBOOK(std::span<const uint8_t> ARec) {
  TBIFFByteReader r(ARec);
  auto book = std::make_unique<TSupBook>();
  book->FTabCount = r.Word();
  const uint16_t second = r.Word();
  // The same word is either one of the two codes or the length of the file name, so it must be
  // compared with the codes before a string is read.
  if (second == kSupBookSelf || second == kSupBookAddIn) {
    book->FEncoded = second;
  } else {
    book->FFilename = ReadRawString(r, second);
    // The tab count says how many sheet names follow. With 0 the list stays empty, which makes
    // PathText treat the book as a DDE link.
    for (int32_t i = 0; i < book->FTabCount; ++i) {
      TSupBookSheet sheet;
      const uint16_t count = r.Word();
      sheet.SetRawName(ReadRawString(r, count));
      book->FSheets.push_back(std::move(sheet));
    }
  }
  // The book joins the list after the last read, so an exception on short data leaves the list as
  // it was.
  FSupBooks.push_back(std::move(book));
}

void TExternalNames::SetEXTERNSHEET(std::span<const uint8_t> ARec) {
  TBIFFByteReader r(ARec);
  const uint16_t count = r.Word();
  // Checked for the whole table before the first entry is added, so 3 entries need 18 bytes or
  // none is taken. Entries are appended to those already present.
  r.Require(6 * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TExtSheet e;
    e.SupBook = r.Word();
    e.FirstSheet = r.Word();
    e.LastSheet = r.Word();
    FExtSheets.push_back(e);
  }
}

void TExternalNames::SetEXTERNNAME(std::span<const uint8_t> ARec) {
  if (FSupBooks.empty()) throw EXLSException("No SUPBOOK for EXTERNNAME");
  TBIFFByteReader r(ARec);
  const uint16_t options = r.Word();
  const uint32_t reserved = r.LongWord();
  const uint8_t count = r.Byte();
  std::string name = ReadRawString(r, count);
  std::unique_ptr<TExtName> item;
  // The options choose the kind: 0 and 1 are names, then bit 0x0010 means OLE, and what is left is
  // DDE, for example 0x0002. The unchanged value is stored and written back, so reading the record
  // again selects the same kind.
  if (options <= 1) {
    auto n = std::make_unique<TExtNameName>();
    // With fewer than 2 bytes left there is no formula size, and a single leftover byte is kept in
    // the tail.
    if (r.Remaining() >= 2) {
      const uint16_t size = r.Word();
      const std::span<const uint8_t> def = r.Take(size);
      n->FNameDef.assign(def.begin(), def.end());
      n->FHasDef = true;
    }
    const std::span<const uint8_t> tail = r.Rest();
    n->FTail.assign(tail.begin(), tail.end());
    item = std::move(n);
  } else if (options & 0x0010) {
    auto n = std::make_unique<TExtNameOLE>();
    const std::span<const uint8_t> tail = r.Rest();
    n->FTail.assign(tail.begin(), tail.end());
    item = std::move(n);
  } else {
    auto n = std::make_unique<TExtNameDDE>();
    const std::span<const uint8_t> tail = r.Rest();
    n->FOPER.assign(tail.begin(), tail.end());
    item = std::move(n);
  }
  item->FOptions = options;
  item->FReserved = reserved;
  item->FName = std::move(name);
  // The position in this list is what name indexes in formulas refer to, counted from 1 by
  // GetAsString and GetNameValue, so records must be added in file order.
  FSupBooks.back()->FExtNames.push_back(std::move(item));
}

int32_t TExternalNames::SetXCT(std::span<const uint8_t> ARec) {
  TBIFFByteReader r(ARec);
  // The count is signed: 0xFFFE reads as -2. Just its sign is remembered, because WriteRecords
  // counts the cached rows itself.
  const int16_t count = static_cast<int16_t>(r.Word());
  // A record without a sheet index means sheet 0.
  const int32_t sheet = r.Remaining() >= 2 ? r.Word() : 0;
  // An index outside the book marks nothing here but is still returned; SetCRN then refuses it.
  if (count < 0 && !FSupBooks.empty() && sheet < FSupBooks.back()->Count())
    FSupBooks.back()->Sheets(sheet).SetNegXCT(true);
  return sheet;
}

void TExternalNames::SetCRN(int32_t ASheetIndex, std::span<const uint8_t> ARec) {
  if (FSupBooks.empty()) throw EXLSException("No SUPBOOK for CRN");
  TSupBook& book = *FSupBooks.back();
  if (ASheetIndex < 0 || ASheetIndex >= book.Count()) throw EXLSException("Invalid SUPBOOK Sheet Index");
  TBIFFByteReader r(ARec);
  auto crn = std::make_unique<TCRN>();
  // The last column comes before the first in the record, and WriteRecords keeps that order.
  crn->LastCol = r.Byte();
  crn->FirstCol = r.Byte();
  crn->Row = r.Word();
  const std::span<const uint8_t> values = r.Rest();
  // The values are copied without being parsed; their sizes are checked when GetCachedValue walks
  // over them.
  crn->Values.assign(values.begin(), values.end());
  book.Sheets(ASheetIndex).CRN().Add(std::move(crn));
}

void TExternalNames::WriteRecords(TXLSStream& AStream) const {
  for (const auto& book : FSupBooks) {
    std::vector<uint8_t> body;
    AppendLE16(body, static_cast<uint16_t>(book->FTabCount));
    // A book with a code has neither file name nor sheet names in its record, so the body ends
    // after the code.
    if (book->FEncoded != 0) {
      AppendLE16(body, book->FEncoded);
    } else {
      AppendLE16(body, static_cast<uint16_t>(RawExternCount(book->FFilename)));
      AddBytes(body, book->FFilename);
      for (const TSupBookSheet& sheet : book->FSheets) {
        AppendLE16(body, static_cast<uint16_t>(RawExternCount(sheet.RawName())));
        AddBytes(body, sheet.RawName());
      }
    }
    WriteExternRecord(AStream, kRecSUPBOOK, body);
    for (const auto& name : book->FExtNames) name->WriteRecords(AStream);
    for (int32_t s = 0; s < book->Count(); ++s) {
      const TSupBookSheet& sheet = book->Sheets(s);
      // Without cached rows there is no XCT record, so the sign flag of such a sheet is not
      // written either.
      if (sheet.CRN().Count() == 0) continue;
      std::vector<uint8_t> xct;
      // The count comes from the list and the flag supplies the sign: 3 rows with the flag set are
      // written as -3, the word 0xFFFD.
      const int32_t count = sheet.NegXCT() ? -sheet.CRN().Count() : sheet.CRN().Count();
      AppendLE16(xct, static_cast<uint16_t>(count));
      // SetXCT returns this index on reading, which ties the CRN records that follow to their
      // sheet.
      AppendLE16(xct, static_cast<uint16_t>(s));
      WriteExternRecord(AStream, kRecXCT, xct);
      for (int32_t c = 0; c < sheet.CRN().Count(); ++c) {
        const TCRN& crn = sheet.CRN()[c];
        std::vector<uint8_t> rec{crn.LastCol, crn.FirstCol};
        AppendLE16(rec, crn.Row);
        AddBytes(rec, crn.Values);
        WriteExternRecord(AStream, kRecCRN, rec);
      }
    }
  }
  // The entries are written after the whole book loop because they refer to books by position.
  if (FExtSheets.empty()) return;
  std::vector<uint8_t> body;
  AppendLE16(body, static_cast<uint16_t>(FExtSheets.size()));
  for (const TExtSheet& e : FExtSheets) {
    AppendLE16(body, static_cast<uint16_t>(e.SupBook));
    AppendLE16(body, e.FirstSheet);
    AppendLE16(body, e.LastSheet);
  }
  WriteExternRecord(AStream, kRecEXTERNSHEET, body);
}

// ---- TExternalNames: lookups -------------------------------------------------------

int32_t TExternalNames::AddSelfRange(int32_t AFirst, int32_t ALast, int32_t ATabCount) {
  // Narrowed to the width of the stored sheet numbers, so that the comparisons below are between
  // like values.
  const auto first = static_cast<uint16_t>(AFirst);
  const auto last = static_cast<uint16_t>(ALast);
  int32_t lastSelf = -1;
  // Runs to the end without stopping, so the last internal book is the one a new entry will use.
  for (size_t b = 0; b < FSupBooks.size(); ++b)
    if (FSupBooks[b]->FEncoded == kSupBookSelf) lastSelf = static_cast<int32_t>(b);
  for (size_t i = 0; i < FExtSheets.size(); ++i) {
    const TExtSheet& e = FExtSheets[i];
    if (e.SupBook >= 0 && e.SupBook < SupBookCount() && FSupBooks[e.SupBook]->FEncoded == kSupBookSelf &&
        e.FirstSheet == first && e.LastSheet == last)
      return static_cast<int32_t>(i);
  }
  if (lastSelf < 0) {
    auto book = std::make_unique<TSupBook>();
    book->FTabCount = ATabCount;
    book->FEncoded = kSupBookSelf;
    // Formulas reach SUPBOOKs only through EXTERNSHEET entries, which hold
    // their positions: appending keeps every existing entry valid.
    FSupBooks.push_back(std::move(book));
    lastSelf = SupBookCount() - 1;
  }
  // The new entry goes to the end, so indexes already held by formulas keep their meaning.
  FExtSheets.push_back({lastSelf, first, last});
  return ExtSheetCount() - 1;
}

int32_t TExternalNames::FindIndex(int32_t ASheetIndex) const {
  for (size_t i = 0; i < FExtSheets.size(); ++i) {
    const TExtSheet& e = FExtSheets[i];
    // IsSelf filters out entries of other books, whose sheet numbers count that book's own sheets
    // and could equal ASheetIndex by chance.
    if (IsSelf(static_cast<int32_t>(i)) >= 0 && e.FirstSheet == ASheetIndex && e.LastSheet == ASheetIndex)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t TExternalNames::IsSelf(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= ExtSheetCount()) return -1;
  const TExtSheet& e = FExtSheets[static_cast<size_t>(AIndex)];
  if (e.SupBook < 0 || e.SupBook >= SupBookCount() || FSupBooks[e.SupBook]->FEncoded != kSupBookSelf) return -1;
  // An entry for a deleted sheet answers 65535, not -1, so a result of 0 or more means that the
  // entry belongs to this workbook, not that the sheet exists.
  return e.FirstSheet;
}

bool TExternalNames::Get3dSheets(int32_t AIndex, int32_t& ASheet1, int32_t& ASheet2) const {
  if (AIndex < 0 || AIndex >= ExtSheetCount()) {
    ASheet1 = ASheet2 = -1;
    return false;
  }
  const TExtSheet& e = FExtSheets[static_cast<size_t>(AIndex)];
  // The book is not looked at, so entries of other workbooks are answered too. An entry whose
  // sheets are both deleted gives 65535 twice and true.
  ASheet1 = e.FirstSheet;
  ASheet2 = e.LastSheet;
  return ASheet1 == ASheet2;
}

bool TExternalNames::FileMatches(const TSupBook& ASupBook, std::u16string_view APath,
                                 std::u16string_view AFilename) const {
  // Books with a code have no file name to compare.
  if (ASupBook.FEncoded != 0) return false;
  std::u16string wanted(APath);
  wanted += AFilename;
  return UnicodeUpperCase(ASupBook.CleanFilename()) == UnicodeUpperCase(wanted);
}

bool TExternalNames::NameIndexByName(std::u16string_view APath, std::u16string_view AFilename, int32_t& ANameIndex,
                                     int32_t& AIndex, std::u16string_view AName) const {
  const std::u16string name = UnicodeUpperCase(AName);
  // An entry for the whole book is the one a name should go through; an
  // entry for one of its sheets will do when there is no other.
  for (const bool wholeBook : {true, false}) {
    for (size_t i = 0; i < FExtSheets.size(); ++i) {
      const TExtSheet& e = FExtSheets[i];
      if (e.SupBook < 0 || e.SupBook >= SupBookCount()) continue;
      // The first pass takes entries numbered 0xFFFE or 0xFFFF; the second takes the rest as well,
      // so an entry for a single sheet is used only after the first pass has found nothing.
      if (wholeBook && e.FirstSheet < kExtSheetWorkbook) continue;
      const TSupBook& book = *FSupBooks[static_cast<size_t>(e.SupBook)];
      // With both path and file name empty, the search is for an add-in function, and those live
      // in books marked by their code.
      const bool match = AFilename.empty() && APath.empty() ? book.FEncoded == kSupBookAddIn
                                                            : FileMatches(book, APath, AFilename);
      if (!match) continue;
      for (int32_t n = 0; n < book.ExtNameCount(); ++n) {
        if (UnicodeUpperCase(book.ExtNames(n).Name()) == name) {
          ANameIndex = n;
          AIndex = static_cast<int32_t>(i);
          return true;
        }
      }
    }
  }
  return false;
}

bool TExternalNames::RefIndexByName(std::u16string_view APath, std::u16string_view AFilename, int32_t& ANameIndex,
                                    int32_t& AIndex, std::u16string_view ASheetName) const {
  const std::u16string sheet = UnicodeUpperCase(ASheetName);
  for (size_t i = 0; i < FExtSheets.size(); ++i) {
    const TExtSheet& e = FExtSheets[i];
    if (e.SupBook < 0 || e.SupBook >= SupBookCount()) continue;
    const TSupBook& book = *FSupBooks[static_cast<size_t>(e.SupBook)];
    if (!FileMatches(book, APath, AFilename)) continue;
    // The entry must stand for that very sheet, not another sheet of the book.
    if (e.FirstSheet != e.LastSheet || e.FirstSheet >= book.Count()) continue;
    // The tests above have already turned away ranges and numbers such as 0xFFFE, so this index is
    // inside the sheet list.
    if (UnicodeUpperCase(book.Sheets(e.FirstSheet).Name()) == sheet) {
      ANameIndex = e.FirstSheet;
      AIndex = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

// Reuses a matching book and sheet but adds a new entry on each call, without looking for an equal
// one. RefIndexByName is the lookup that finds an existing entry.
void TExternalNames::AddRef(std::u16string_view APath, std::u16string_view AFilename, int32_t& ANameIndex,
                            int32_t& AIndex, std::u16string_view ASheetName) {
  int32_t b = -1;
  for (size_t i = 0; i < FSupBooks.size() && b < 0; ++i)
    if (FileMatches(*FSupBooks[i], APath, AFilename)) b = static_cast<int32_t>(i);
  if (b < 0) {
    auto book = std::make_unique<TSupBook>();
    std::u16string path(APath);
    if (!path.empty() && path.back() == u'\\') path.pop_back();
    if (!path.empty()) path += u'\x03';
    path += AFilename;
    book->FFilename = RawUTF16(path);
    FSupBooks.push_back(std::move(book));
    b = SupBookCount() - 1;
  }
  TSupBook& book = *FSupBooks[static_cast<size_t>(b)];
  const std::u16string wanted = UnicodeUpperCase(ASheetName);
  int32_t sheet = -1;
  for (int32_t s = 0; s < book.Count() && sheet < 0; ++s)
    if (UnicodeUpperCase(book.Sheets(s).Name()) == wanted) sheet = s;
  if (sheet < 0) {
    TSupBookSheet s;
    s.SetRawName(RawUTF16(ASheetName));
    book.FSheets.push_back(std::move(s));
    // The tab count must equal the number of sheet names in an external book: WriteRecords puts it
    // at the head of the record and SetSUPBOOK reads that many names.
    book.FTabCount = book.Count();
    sheet = book.Count() - 1;
  }
  FExtSheets.push_back({b, static_cast<uint16_t>(sheet), static_cast<uint16_t>(sheet)});
  ANameIndex = b;
  AIndex = ExtSheetCount() - 1;
}

// Checks both the entry and the book it points at, so callers can index FSupBooks with the result
// without a further test. The message is the caller's, for either failure.
const TExtSheet& TExternalNames::Entry(int32_t AIndex, const char* AMessage) const {
  if (AIndex < 0 || AIndex >= ExtSheetCount()) throw EXLSException(AMessage);
  const TExtSheet& e = FExtSheets[static_cast<size_t>(AIndex)];
  if (e.SupBook < 0 || e.SupBook >= SupBookCount()) throw EXLSException(AMessage);
  return e;
}

void TExternalNames::GetAsString(int32_t AIndex, int32_t ANameIndex, std::u16string& AResult) const {
  const TExtSheet& e = Entry(AIndex, "Extrensheet index out of range.");
  const TSupBook& book = *FSupBooks[static_cast<size_t>(e.SupBook)];
  if (ANameIndex < 0) {
    std::u16string text = book.Filename();
    // Numbers that stand for no sheet, such as 0xFFFE, add no name, which leaves the book alone as
    // prefix.
    if (e.FirstSheet < 256 && e.FirstSheet < book.Count()) text += book.Sheets(e.FirstSheet).Name();
    // A range adds its second sheet after a colon: 'C:\dir\[book.xls]Jan:Mar'!.
    if (e.LastSheet != e.FirstSheet && e.LastSheet < 256 && e.LastSheet < book.Count())
      text += u":" + book.Sheets(e.LastSheet).Name();
    AResult = Quoted(text);
    return;
  }
  // Name indexes count from 1, so 0 is refused here and the list is read at ANameIndex - 1.
  if (ANameIndex < 1 || ANameIndex > book.ExtNameCount()) throw EXLSException("Extern name index out of range.");
  const std::u16string name = book.ExtNames(ANameIndex - 1).Name();
  AResult = book.FEncoded == kSupBookAddIn ? name : Quoted(book.Filename()) + name;
}

void TExternalNames::GetNameValue(int32_t AIndex, int32_t ANameIndex, TFormulaValue& AResult) const {
  const TExtSheet& e = Entry(AIndex, "Extrensheet index out of range.");
  // Both sheet numbers must be 256 or more, meaning that the entry stands for no single sheet.
  // Otherwise it refers to cells, which GetValue handles.
  if (e.FirstSheet < 256 || e.LastSheet <= 255) throw EXLSException("Extern name is a reference.");
  const TSupBook& book = *FSupBooks[static_cast<size_t>(e.SupBook)];
  if (ANameIndex < 1 || ANameIndex > book.ExtNameCount()) throw EXLSException("Extern name index out of range.");
  const TExtName& name = book.ExtNames(ANameIndex - 1);
  if (name.NameType() == 1) throw EXLSException("Can not access DDE values.");
  if (name.NameType() == 2) throw EXLSException("Can not access OLE values.");
  // The cast is valid because the two tests above leave only type 0, which is TExtNameName. A
  // further kind of name would need its own test before this line.
  const std::vector<uint8_t>& def = static_cast<const TExtNameName&>(name).NameDef();
  // The token takes 7 bytes: 1 for its code, then 2 each for sheet, row and column. A shorter
  // definition, or one that starts with another token, gives the name itself as text.
  if (def.size() >= 7 && NormalizePtgClass(def[0]) == xptg97Ref3d) {
    const int32_t sheet = LoadLE16(&def[1]);
    const int32_t row = LoadLE16(&def[3]);
    // The upper two bits are not part of the column number: 0xC003 means column 3.
    const int32_t col = LoadLE16(&def[5]) & 0x3FFF;
    // The sheet number comes from the token, not from the entry, so it needs a check against the
    // book here.
    if (sheet >= book.Count()) throw EXLSException("Invalid SUPBOOK Sheet Index");
    book.Sheets(sheet).GetCachedValue(col, row, AResult);
    return;
  }
  AResult.SetString(name.Name());
}

void TExternalNames::GetValue(int32_t AIndex, int32_t ACol, TFormulaValue& AResult, int32_t ARow) const {
  const TExtSheet& e = Entry(AIndex, "Extrensheet index out of range.");
  // The reverse of the test in GetNameValue: both numbers must be real sheet numbers.
  if (e.FirstSheet > 255 || e.LastSheet > 255) throw EXLSException("Extern name is a reference.");
  const TSupBook& book = *FSupBooks[static_cast<size_t>(e.SupBook)];
  if (e.FirstSheet >= book.Count()) throw EXLSException("Invalid SUPBOOK Sheet Index");
  book.Sheets(e.FirstSheet).GetCachedValue(ACol, ARow, AResult);
}

// ---- TExternalNames: sheet edits ----------------------------------------------------

void TExternalNames::InsertSheet(int32_t ASheetIndex) {
  for (size_t i = 0; i < FExtSheets.size(); ++i) {
    TExtSheet& e = FExtSheets[i];
    // Sheet numbers of other workbooks do not change when a sheet is inserted here.
    if (IsSelf(static_cast<int32_t>(i)) < 0) continue;
    // Each bound moves by itself. For the range 1 to 3, inserting at 2 gives 1 to 4, at 1 gives 2
    // to 4, and at 4 changes nothing. Numbers from 0xF000 up are markers and must not be counted
    // up.
    if (e.FirstSheet >= ASheetIndex && e.FirstSheet < 0xF000) ++e.FirstSheet;
    // A sheet inserted inside a range of sheets becomes part of it.
    if (e.LastSheet >= ASheetIndex && e.LastSheet < 0xF000) ++e.LastSheet;
  }
}

// Entries are changed and never removed, since removing one would shift the indexes that formulas
// hold.
void TExternalNames::DeleteSheet(int32_t ASheetIndex) {
  for (size_t i = 0; i < FExtSheets.size(); ++i) {
    TExtSheet& e = FExtSheets[i];
    // An entry already marked as deleted stays so; counting its marker down would turn it into an
    // ordinary number.
    if (IsSelf(static_cast<int32_t>(i)) < 0 || e.FirstSheet >= 0xF000 || e.LastSheet >= 0xF000) continue;
    if (e.FirstSheet == e.LastSheet) {
      if (e.FirstSheet == ASheetIndex)
        e.FirstSheet = e.LastSheet = kExtSheetDeleted;
      else if (e.FirstSheet > ASheetIndex)
        --e.FirstSheet, --e.LastSheet;
      // A single sheet must not reach the range rules below: deleting it there would lower only
      // the last bound and leave the range upside down.
      continue;
    }
    // A range of sheets loses the deleted one: its later bound moves down,
    // its first moves down only when the deleted sheet lies before it.
    if (e.FirstSheet > ASheetIndex) --e.FirstSheet;
    // For the range 1 to 3, deleting 1, 2 or 3 gives 1 to 2, and deleting 0 gives 0 to 2. When the
    // first sheet goes, the next one takes over its number, so the first bound stays.
    if (e.LastSheet >= ASheetIndex) --e.LastSheet;
  }
}

// Books of other files are left out because their count has to match the sheet names stored with
// them.
void TExternalNames::UpdateIntSupbooks(int32_t ATabCount) {
  for (auto& book : FSupBooks)
    if (book->FEncoded == kSupBookSelf) book->FTabCount = ATabCount;
}

// Drops entries and books together, as entries refer to books by position. The file path is kept.
void TExternalNames::Clear() {
  FExtSheets.clear();
  FSupBooks.clear();
}

}  // namespace xls
