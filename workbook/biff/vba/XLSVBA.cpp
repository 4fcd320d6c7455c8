/*
 * Reads, edits and writes the macro project stored in a workbook's compound file. Reading keeps a
 * full copy of the project storage, parses the "dir" stream into project and module records, then
 * unpacks each module's stream and splits its text into attribute lines and source. Edits pass
 * CheckEditable, validate their input and mark the project as modified. Writing copies the kept
 * storage back while nothing has changed; otherwise Rebuild makes the "VBA" storage, "PROJECT" and
 * "PROJECTwm" anew from the modules. The module records, the code page and the names as read tie
 * these steps together.
 */
#include "workbook/biff/vba/XLSVBA.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/CaseMap.h"
#include "platform/CodePage.h"
#include "platform/CompoundFile.h"
#include "platform/JoinedMessage.h"
#include "platform/LittleEndian.h"
#include "platform/Unicode.h"
#include "workbook/model/Xc12StyleItems.h"

namespace xls {

namespace {

// Dir record ids.
constexpr uint16_t kRecSysKind = 0x01;
constexpr uint16_t kRecLcid = 0x02;
constexpr uint16_t kRecCodePage = 0x03;
constexpr uint16_t kRecProjectName = 0x04;
constexpr uint16_t kRecDocString = 0x05;
constexpr uint16_t kRecHelpFile = 0x06;
constexpr uint16_t kRecHelpContext = 0x07;
constexpr uint16_t kRecLibFlags = 0x08;
constexpr uint16_t kRecVersion = 0x09;
constexpr uint16_t kRecConstants = 0x0C;
constexpr uint16_t kRecReferenceRegistered = 0x0D;
constexpr uint16_t kRecModuleCount = 0x0F;
constexpr uint16_t kRecDirEnd = 0x10;
constexpr uint16_t kRecProjectCookie = 0x13;
constexpr uint16_t kRecLcidInvoke = 0x14;
constexpr uint16_t kRecReferenceName = 0x16;
constexpr uint16_t kRecModuleName = 0x19;
constexpr uint16_t kRecStreamName = 0x1A;
constexpr uint16_t kRecModuleDocString = 0x1C;
constexpr uint16_t kRecModuleHelpContext = 0x1E;
constexpr uint16_t kRecTypeProcedural = 0x21;
constexpr uint16_t kRecTypeDocument = 0x22;
constexpr uint16_t kRecModuleEnd = 0x2B;
constexpr uint16_t kRecModuleCookie = 0x2C;
constexpr uint16_t kRecModuleOffset = 0x31;
constexpr uint16_t kRecStreamNameUnicode = 0x32;
constexpr uint16_t kRecConstantsUnicode = 0x3C;
constexpr uint16_t kRecHelpFile2 = 0x3D;
constexpr uint16_t kRecReferenceNameUnicode = 0x3E;
constexpr uint16_t kRecDocStringUnicode = 0x40;
constexpr uint16_t kRecModuleNameUnicode = 0x47;
constexpr uint16_t kRecModuleDocStringUnicode = 0x48;

// The smallest module in "dir": its name record and its end record.
constexpr size_t kMinModuleBytes = 12;
// Where a rebuilt module stream's compressed source starts.
constexpr uint32_t kModuleSourceOffset = 16;

const char16_t* const kSignatureStreams[] = {u"\x05" u"DigitalSignature", u"\x05" u"DigitalSignatureEx",
                                             u"\x05" u"DigitalSignatureExt"};
// Names a module cannot take: its stream lives next to "dir" and
// "_VBA_PROJECT", and a form's storage next to "VBA", "PROJECT" and
// "PROJECTwm".
const char16_t* const kReservedNames[] = {u"dir", u"_VBA_PROJECT", u"VBA", u"PROJECT", u"PROJECTwm"};

// The attribute lines of a new document module (after its VB_Name line).
const char16_t* const kDocumentAttributes[] = {
    u"VB_Base = \"0{00020819-0000-0000-C000-000000000046}\"",
    u"VB_GlobalNameSpace = False",
    u"VB_Creatable = False",
    u"VB_PredeclaredId = True",
    u"VB_Exposed = True",
    u"VB_TemplateDerived = False",
    u"VB_Customizable = True",
};

std::u16string Num(uint64_t AValue) { return U16(std::to_string(AValue)); }

std::u16string Hex4(uint16_t AValue) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", AValue);
  return U16(text);
}

std::u16string Quoted(std::u16string_view AText) { return u"\"" + std::u16string(AText) + u"\""; }

std::vector<uint8_t> U16Bytes(uint16_t AValue) {
  std::vector<uint8_t> out;
  AppendLE16(out, AValue);
  return out;
}

std::vector<uint8_t> U32Bytes(uint32_t AValue) {
  std::vector<uint8_t> out;
  AppendLE32(out, AValue);
  return out;
}

std::vector<uint8_t> ToBytes(std::string_view AText) { return {AText.begin(), AText.end()}; }

std::vector<uint8_t> WideBytes(std::u16string_view AText) {
  std::vector<uint8_t> out;
  for (char16_t c : AText) AppendLE16(out, c);
  return out;
}

std::string_view AsChars(std::span<const uint8_t> AData) {
  return {reinterpret_cast<const char*>(AData.data()), AData.size()};
}

// The text in the code page; EVBAError when the code page cannot hold it.
std::string Encode(uint16_t ACodePage, std::u16string_view AText) {
  bool lossy = false;
  // The lossy flag alone does not decide: the bytes must also decode to the same text, which
  // catches a substitute character that went unreported.
  std::string bytes = Utf16ToCodePage(ACodePage, AText, &lossy);
  if (!lossy && CodePageToUtf16(ACodePage, bytes) == AText) return bytes;
  // Name the first character that does not come back.
  size_t at = 0;
  while (at < AText.size()) {
    // A surrogate pair is taken whole, as its halves are no characters on their own; the message
    // then shows the code of the first half.
    const size_t size = AText[at] >= 0xD800 && AText[at] < 0xDC00 && at + 1 < AText.size() ? 2 : 1;
    const std::u16string_view one = AText.substr(at, size);
    if (CodePageToUtf16(ACodePage, Utf16ToCodePage(ACodePage, one)) != one) break;
    at += size;
  }
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", at < AText.size() ? static_cast<unsigned>(AText[at]) : 0u);
  throw EVBAError(u"The code page " + Num(ACodePage) + u" of the macro project cannot hold the character " +
                  U16(code) + u" of " + Quoted(AText.substr(0, 40)));
}

// One line of a text: [Start, End) without its line break; Next is where
// the following line starts.
struct TLine {
  size_t Start = 0;
  size_t End = 0;
  size_t Next = 0;
};

// The lines of a text broken at CR LF, CR or LF. A break at the very end
// starts no further line.
template <class TChar>
std::vector<TLine> SplitLines(std::basic_string_view<TChar> AText) {
  std::vector<TLine> lines;
  size_t at = 0;
  while (at < AText.size()) {
    TLine line{at, at, at};
    while (line.End < AText.size() && AText[line.End] != '\r' && AText[line.End] != '\n') ++line.End;
    line.Next = line.End;
    if (line.Next < AText.size() && AText[line.Next] == '\r') ++line.Next;
    // CR LF counts as one break, LF CR as two. For the text a, CR LF, CR LF, b the lines are [0,1)
    // with Next 3, the empty [3,3) with Next 5, and [5,6).
    if (line.Next < AText.size() && AText[line.Next] == '\n' && (line.Next == line.End || AText[line.End] == '\r'))
      ++line.Next;
    lines.push_back(line);
    at = line.Next;
  }
  return lines;
}

// Whether a module text line starts the attribute block: its first nine
// characters are "attribute" in any case.
bool IsAttributeLine(std::u16string_view ALine) {
  static constexpr std::u16string_view kWord = u"attribute";
  return AsciiStartsText(ALine, kWord);
}

std::u16string_view TrimBlanks(std::u16string_view AText) {
  while (!AText.empty() && (AText.front() == u' ' || AText.front() == u'\t')) AText.remove_prefix(1);
  while (!AText.empty() && (AText.back() == u' ' || AText.back() == u'\t')) AText.remove_suffix(1);
  return AText;
}

// An attribute line without its first word.
std::u16string_view AttributeOf(std::u16string_view ALine) {
  // The line Attribute VB_Name = "M" gives VB_Name = "M"; a line without a blank gives an empty
  // text.
  const size_t blank = ALine.find(u' ');
  return blank == std::u16string_view::npos ? std::u16string_view() : TrimBlanks(ALine.substr(blank + 1));
}

bool IsVBNameAttribute(std::u16string_view AAttribute) {
  static constexpr std::u16string_view kName = u"VB_Name";
  if (!AsciiStartsText(AAttribute, kName)) return false;
  const std::u16string_view rest = TrimBlanks(AAttribute.substr(kName.size()));
  // Only blanks and then an equals sign may follow, so an attribute whose name merely begins with
  // VB_Name is not taken for it.
  return rest.empty() || rest.front() == u'=';
}

std::u16string VBNameLine(std::u16string_view AName) { return u"Attribute VB_Name = \"" + std::u16string(AName) + u"\""; }

// ---- The records of "dir" ----------------------------------------------------

// The records of one module, from its name record to its end record.
using TParsedModule = TRecordStorageVBA;

struct TParsedDir {
  TRecordStorageVBA Project;
  std::vector<TParsedModule> Modules;
  uint16_t CodePage = kCodePageWindows1252;
};

// Walks the decompressed "dir" record by record; every length is checked
// against the bytes left.
class TDirReader {
public:
  explicit TDirReader(std::span<const uint8_t> AData) : FData(AData) {}

  size_t Pos() const { return FPos; }
  // The next record's id and data; EVBAError AEndText when the dir ends
  // before it.
  uint16_t Next(std::span<const uint8_t>& ABody, std::u16string_view AEndText) {
    if (FData.size() - FPos < 6) throw EVBAError(std::u16string(AEndText));
    const uint16_t id = LoadLE16(FData.data() + FPos);
    // 64 bits wide, so that adding 2 to a length near 2^32 cannot wrap around and slip past the
    // check against the bytes left.
    uint64_t length = LoadLE32(FData.data() + FPos + 2);
    // PROJECTVERSION says 4 while 6 data bytes follow.
    if (id == kRecVersion) length += 2;
    if (length > FData.size() - FPos - 6)
      throw EVBAError(u"VBA dir record " + Hex4(id) + u" at offset " + Num(FPos) + u" runs past the end of the dir stream");
    // The body is a view into the reader's data. AddRec copies it, so the decompressed dir need
    // not outlive ParseDir.
    ABody = FData.subspan(FPos + 6, static_cast<size_t>(length));
    FPos += 6 + static_cast<size_t>(length);
    return id;
  }

private:
  std::span<const uint8_t> FData;
  size_t FPos = 0;
};

constexpr std::u16string_view kDirEndMissing = u"EOF missing in VBA dir stream";

uint16_t SmallValue(uint16_t AId, std::span<const uint8_t> ABody) {
  if (ABody.size() < 2) throw EVBAError(u"VBA dir record " + Hex4(AId) + u" is too short");
  return LoadLE16(ABody.data());
}

TParsedDir ParseDir(std::span<const uint8_t> AData) {
  TParsedDir dir;
  TDirReader reader(AData);
  // -1 means that no count record came, as distinct from a count of 0: modules without a count are
  // an error, while a dir with neither is an empty project.
  int64_t count = -1;
  std::span<const uint8_t> body;
  size_t moduleStart = 0;
  uint16_t id = 0;
  for (;;) {
    // Taken before each read, so that after the loop it points at the record that ended the
    // project part. The second reader starts there and reads the first module's name record again.
    moduleStart = reader.Pos();
    id = reader.Next(body, kDirEndMissing);
    if (id == kRecModuleName || id == kRecDirEnd) break;
    if (id == kRecModuleCount) count = SmallValue(id, body);
    if (id == kRecCodePage) dir.CodePage = SmallValue(id, body);
    dir.Project.AddRec(id, body);
  }
  // Texts of the project, old and new, go through its code page.
  if (!CodePageSupported(dir.CodePage))
    throw EVBAError(u"VBA project code page " + Num(dir.CodePage) + u" is not supported");
  if (id == kRecDirEnd) {
    if (count > 0) throw EVBAError(u"VBA dir stream ends before its " + Num(static_cast<uint64_t>(count)) + u" modules");
    return dir;
  }
  if (count < 0) throw EVBAError("VBA dir stream has modules but no module count");
  // The count is checked before a module is built. At 12 bytes or more for each module, 120 bytes
  // left allow 10 modules at most.
  if (static_cast<uint64_t>(count) > (AData.size() - moduleStart) / kMinModuleBytes)
    throw EVBAError(u"VBA dir stream: its module count " + Num(static_cast<uint64_t>(count)) +
                    u" exceeds what the stream holds");

  TDirReader modules(AData.subspan(moduleStart));
  for (int64_t i = 0; i < count; ++i) {
    TParsedModule& records = dir.Modules.emplace_back();
    // The second reader counts from its own start; adding moduleStart gives an offset in the whole
    // dir for the message.
    const size_t start = moduleStart + modules.Pos();
    std::u16string noEnd = u"VBA module number " + Num(static_cast<uint64_t>(i + 1)) + u" has no end record";
    for (;;) {
      // Running out of data before a module's first record is reported as a missing dir end, after
      // it as a module without its end record.
      const uint16_t id = modules.Next(body, records.Count() == 0 ? kDirEndMissing : std::u16string_view(noEnd));
      if (records.Count() == 0) {
        if (id == kRecDirEnd)
          throw EVBAError(u"VBA dir stream ends after " + Num(static_cast<uint64_t>(i)) + u" of its " +
                          Num(static_cast<uint64_t>(count)) + u" modules");
        if (id != kRecModuleName)
          throw EVBAError(u"VBA dir record " + Hex4(id) + u" at offset " + Num(start) + u" does not start a module");
        // From here on the message can name the module instead of giving its number.
        noEnd = u"VBA module " + Quoted(CodePageToUtf16(dir.CodePage, AsChars(body))) + u" has no end record";
      } else if (id == kRecModuleName || id == kRecDirEnd) {
        throw EVBAError(noEnd);
      }
      records.AddRec(id, body);
      if (id == kRecModuleEnd) break;
    }
  }
  // The end record must follow the last counted module; one module more than the count says is
  // reported as a missing end.
  if (modules.Next(body, kDirEndMissing) != kRecDirEnd) throw EVBAError(std::u16string(kDirEndMissing));
  return dir;
}

// The project records of a new project's "dir".
void FreshProjectRecords(TRecordStorageVBA& ARecords) {
  static constexpr std::string_view kLibid =
      "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#C:\\Windows\\System32\\stdole2.tlb#OLE Automation";
  ARecords.AddRec(kRecSysKind, U32Bytes(1));
  ARecords.AddRec(kRecLcid, U32Bytes(1033));
  ARecords.AddRec(kRecLcidInvoke, U32Bytes(1033));
  ARecords.AddRec(kRecCodePage, U16Bytes(kCodePageWindows1252));
  ARecords.AddRec(kRecProjectName, ToBytes("VBAProject"));
  ARecords.AddRec(kRecDocString, {});
  ARecords.AddRec(kRecDocStringUnicode, {});
  ARecords.AddRec(kRecHelpFile, {});
  ARecords.AddRec(kRecHelpFile2, {});
  ARecords.AddRec(kRecHelpContext, U32Bytes(0));
  ARecords.AddRec(kRecLibFlags, U32Bytes(0));
  // Six bytes of data, for which WriteRecord states a length of 4.
  std::vector<uint8_t> version;
  AppendLE16(version, 1200);
  AppendLE16(version, 16794);
  AppendLE16(version, 52);
  ARecords.AddRec(kRecVersion, version);
  ARecords.AddRec(kRecConstants, {});
  ARecords.AddRec(kRecConstantsUnicode, {});
  // The one reference of a new project, the OLE automation library, with
  // its registered type library (a name record alone is no reference).
  ARecords.AddRec(kRecReferenceName, ToBytes("stdole"));
  ARecords.AddRec(kRecReferenceNameUnicode, WideBytes(u"stdole"));
  std::vector<uint8_t> registered;
  // This inner length is that of the libid text alone; the six zero bytes after the text are not
  // counted in it.
  AppendLE32(registered, static_cast<uint32_t>(kLibid.size()));
  registered.insert(registered.end(), kLibid.begin(), kLibid.end());
  AppendLE32(registered, 0);
  AppendLE16(registered, 0);
  ARecords.AddRec(kRecReferenceRegistered, registered);
  ARecords.AddRec(kRecModuleCount, U16Bytes(0));
  ARecords.AddRec(kRecProjectCookie, U16Bytes(0x6C1C));
}

void WriteRecord(std::vector<uint8_t>& AOut, uint16_t AId, std::span<const uint8_t> AData) {
  AppendLE16(AOut, AId);
  // The counterpart of TDirReader::Next: the 6 data bytes of the version record are announced as
  // 4. If 6 were written, the reader would take 8 and lose its place in all that follows.
  AppendLE32(AOut, static_cast<uint32_t>(AId == kRecVersion && AData.size() >= 2 ? AData.size() - 2 : AData.size()));
  AOut.insert(AOut.end(), AData.begin(), AData.end());
}

// ---- "PROJECT" -----------------------------------------------------------------

// The keys of the module lines of "PROJECT".
constexpr std::string_view kKeyDocument = "Document";
constexpr std::string_view kKeyModule = "Module";
constexpr std::string_view kKeyClass = "Class";
constexpr std::string_view kKeyBaseClass = "BaseClass";

std::string_view KeyOf(std::string_view ALine) {
  // The key ends at the first equals sign. A line without one, such as [Workspace], has an empty
  // key and is no module line.
  const size_t eq = ALine.find('=');
  return eq == std::string_view::npos ? std::string_view() : ALine.substr(0, eq);
}

bool IsModuleKey(std::string_view AKey) {
  return AKey == kKeyDocument || AKey == kKeyModule || AKey == kKeyClass || AKey == kKeyBaseClass;
}

bool IsSectionLine(std::string_view ALine) { return !ALine.empty() && ALine.front() == '['; }

std::vector<std::string> SplitByteLines(std::string_view AText) {
  std::vector<std::string> lines;
  for (const TLine& line : SplitLines(AText)) lines.emplace_back(AText.substr(line.Start, line.End - line.Start));
  return lines;
}

}  // namespace

// ---- TRecordStorageVBA ---------------------------------------------------------

TVBARecordData& TRecordStorageVBA::AddRec(uint16_t AId, std::span<const uint8_t> AData) {
  // Each record has an allocation of its own, so the returned reference stays valid while more
  // records are added, until that record is deleted.
  auto rec = std::make_unique<TVBARecordData>();
  rec->RecId = AId;
  rec->Data.assign(AData.begin(), AData.end());
  FItems.push_back(std::move(rec));
  return *FItems.back();
}

void TRecordStorageVBA::Delete(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  FItems.erase(FItems.begin() + AIndex);
}

TVBARecordData& TRecordStorageVBA::Items(int32_t AIndex) {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return *FItems[static_cast<size_t>(AIndex)];
}

const TVBARecordData& TRecordStorageVBA::Items(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return *FItems[static_cast<size_t>(AIndex)];
}

int32_t TRecordStorageVBA::IndexOf(uint16_t AId) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->RecId == AId) return static_cast<int32_t>(i);
  return -1;
}

std::u16string TRecordStorageVBA::GetAsString(int32_t AIndex, uint16_t ACodePage) const {
  return CodePageToUtf16(ACodePage, AsChars(Items(AIndex).Data));
}

std::u16string TRecordStorageVBA::GetAsWideString(int32_t AIndex) const {
  const std::vector<uint8_t>& data = Items(AIndex).Data;
  std::u16string text;
  // An odd last byte is dropped, as it makes no whole UTF-16 unit.
  for (size_t i = 0; i + 1 < data.size(); i += 2) text.push_back(static_cast<char16_t>(LoadLE16(data.data() + i)));
  return text;
}

void TRecordStorageVBA::SetAsString(int32_t AIndex, std::u16string_view AValue, uint16_t ACodePage) {
  TVBARecordData& rec = Items(AIndex);
  bool lossy = false;
  const std::string bytes = Utf16ToCodePage(ACodePage, AValue, &lossy);
  // The record changes only once the bytes are known to decode to the same text, so a failed call
  // leaves it as it was.
  if (lossy || CodePageToUtf16(ACodePage, bytes) != AValue) throw EVBAError("Rename Error");
  rec.Data = ToBytes(bytes);
}

void TRecordStorageVBA::SetAsWideString(int32_t AIndex, std::u16string_view AValue) {
  Items(AIndex).Data = WideBytes(AValue);
}

// A module's name sits in up to four records: name and stream name, each in the code page and in
// UTF-16. All that are present get the same text, so the stream name follows the module name;
// missing ones are not added.
void TRecordStorageVBA::RenameModule(std::u16string_view AName, uint16_t ACodePage) {
  for (int32_t i = 0; i < Count(); ++i) switch (Items(i).RecId) {
      case kRecModuleName:
      case kRecStreamName:
        SetAsString(i, AName, ACodePage);
        break;
      case kRecModuleNameUnicode:
      case kRecStreamNameUnicode:
        SetAsWideString(i, AName);
        break;
      default:
        break;
    }
}

void TRecordStorageVBA::Write(std::vector<uint8_t>& AOut) const {
  for (const auto& rec : FItems) WriteRecord(AOut, rec->RecId, rec->Data);
}

// ---- TVBAModule ------------------------------------------------------------------

TVBAModule::TVBAModule(TXLSVBA& AOwner, std::u16string AName, TVbaModuleType AType)
    : FOwner(AOwner),
      FName(std::move(AName)),
      FStreamName(FName),
      FModuleType(AType),
      FKind(AType == vmtMacro ? vmkStandard : vmkDocument) {}

TVBAModule::~TVBAModule() = default;

// What can refuse the name comes first: CheckModuleName tests the name, and RenameInText tests the
// whole new text before storing it. Records and fields follow, so a refused rename leaves the
// module as it was. FReadName and FReadStreamName keep the old names, through which Rebuild finds
// a form's storage and BuildProject its workspace line.
void TVBAModule::SetName(std::u16string_view AName) {
  FOwner.CheckEditable();
  if (AName == FName) return;
  // The comparison above is exact, so a change of case alone arrives here as a rename; passing
  // this module as the exception keeps it from colliding with itself.
  FOwner.CheckModuleName(AName, this);
  RenameInText(AName);
  FDir.RenameModule(AName, FOwner.CodePage());
  FName = AName;
  FStreamName = AName;
  FOwner.MarkModified();
}

// Prefers the bytes of the name record to encoding FName, so that "PROJECT" and "PROJECTwm" name
// the module with the same bytes as "dir", even where decoding and encoding would not give them
// back. Without such a record, Encode raises EVBAError for a name the code page cannot hold.
std::string TVBAModule::AnsiName(uint16_t ACodePage) const {
  const int32_t index = FDir.IndexOf(kRecModuleName);
  if (index < 0) return Encode(ACodePage, FName);
  const std::vector<uint8_t>& data = FDir.Items(index).Data;
  return {data.begin(), data.end()};
}

// The kind follows the type: vmtMacro makes a standard module, another type a document module, in
// place of a class or form kind found on reading. The type record in FDir stays as it is; BuildDir
// writes the one that fits FModuleType.
void TVBAModule::SetModuleType(TVbaModuleType AValue) {
  FOwner.CheckEditable();
  if (AValue == FModuleType) return;
  FModuleType = AValue;
  FKind = AValue == vmtMacro ? vmkStandard : vmkDocument;
  FOwner.MarkModified();
}

// ---- TVBAModuleSource --------------------------------------------------------------

void TVBAModuleSource::Parse() {
  FAttributes.clear();
  FSource.clear();
  const std::u16string_view text = FText;
  const std::vector<TLine> lines = SplitLines(text);
  size_t i = 0;
  // This value stands when no source line follows the attributes. If the text begins with
  // Attribute VB_Name = "M" and CR LF, 23 + 2 characters, and code follows, the source starts at
  // 25.
  FSourceStart = text.size();
  for (; i < lines.size(); ++i) {
    const std::u16string_view line = text.substr(lines[i].Start, lines[i].End - lines[i].Start);
    // The first other line ends the block. Attribute lines further down, such as those inside a
    // procedure, stay part of the source.
    if (!IsAttributeLine(line)) break;
    FAttributes.emplace_back(AttributeOf(line));
  }
  if (i < lines.size()) FSourceStart = lines[i].Start;
  for (; i < lines.size(); ++i) FSource.emplace_back(text.substr(lines[i].Start, lines[i].End - lines[i].Start));
}

void TVBAModuleSource::RenameInText(std::u16string_view AName) {
  // The VB_Name attribute names the module as well: it follows.
  const std::u16string_view text = FText;
  // Only the attribute block is searched. A module without a VB_Name line there keeps its text,
  // and with it the raw bytes.
  for (const TLine& line : SplitLines(text.substr(0, FSourceStart))) {
    if (!IsVBNameAttribute(AttributeOf(text.substr(line.Start, line.End - line.Start)))) continue;
    // The tail begins at End, not Next, so the line keeps its own break. The new text is complete
    // before AssignText replaces FText, which the view refers to; after that the view is dead,
    // hence the return.
    AssignText(std::u16string(text.substr(0, line.Start)) + VBNameLine(AName) + std::u16string(text.substr(line.End)));
    return;
  }
}

// Edited text comes in here. The check runs first, so text the code page cannot hold raises
// EVBAError with the old text intact. Clearing FRawText makes Rebuild encode FText instead of
// writing the bytes as read, and Parse renews the attributes, the source lines and FSourceStart.
void TVBAModuleSource::AssignText(std::u16string AText) {
  FOwner.CheckEncodable(AText);
  FText = std::move(AText);
  FRawText.clear();
  Parse();
}

// Keeps the attribute block and replaces what follows it. Each line gets CR LF, the last one too;
// an empty list leaves just the attributes.
void TVBAModuleSource::SetSource(std::vector<std::u16string> ALines) {
  FOwner.CheckEditable();
  std::u16string text = FText.substr(0, FSourceStart);
  // Without this, an attribute block that ends the text with no line break would run into the
  // first source line.
  if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') text += u"\r\n";
  for (const std::u16string& line : ALines) {
    text += line;
    text += u"\r\n";
  }
  AssignText(std::move(text));
  FOwner.MarkModified();
}

void TVBAModuleSource::SetSourceText(std::u16string_view AText) {
  FOwner.CheckEditable();
  std::u16string text;
  // The test for an empty text must come first: SplitLines gives no lines for it, and front()
  // needs one. A text that begins with an attribute line replaces the whole module text; an empty
  // one clears the source and keeps the attributes.
  if (AText.empty() || !IsAttributeLine(AText.substr(0, SplitLines(AText).front().End))) {
    // Source alone: the attributes stay.
    text = FText.substr(0, FSourceStart);
    if (!text.empty() && text.back() != u'\n' && text.back() != u'\r') text += u"\r\n";
  }
  text += AText;
  AssignText(std::move(text));
  FOwner.MarkModified();
}

// ---- TXLSVBA -------------------------------------------------------------------------

TXLSVBA::TXLSVBA() = default;
TXLSVBA::~TXLSVBA() = default;

// Back to an empty project. FModulesRead becomes true because no modules are waiting unread, so
// CheckEditable lets modules be added once editing is on. FDisableVBA and FEditVBA are not reset
// and hold for the next read as well.
void TXLSVBA::Clear() {
  FModules.clear();
  FDir.Clear();
  FProject.clear();
  FReadNames.clear();
  FSavedStorage.reset();
  FWarnings.clear();
  FCodePage = kCodePageWindows1252;
  FModulesRead = true;
  FModified = false;
}

void TXLSVBA::SetDisableVBA(bool AValue) {
  FDisableVBA = AValue;
  // Editing needs the modules, which ReadProject does not load while VBA is disabled. Passing
  // false later does not turn editing on again.
  if (AValue) FEditVBA = false;
}

bool TXLSVBA::HasData() const { return FSavedStorage != nullptr || !FModules.empty(); }

// Looks for the project storage below the root, whereas ReadXLSM gets a container whose root is
// the project itself. Both clear first, so a failure leaves an empty project and not the former
// one.
TVBAReadResult TXLSVBA::Read(TCompoundEntry& ARoot) {
  Clear();
  TCompoundEntry* project = ARoot.OpenStorage(kVBAProjectStorage);
  return project ? ReadProject(*project) : vbarrFailure;
}

TVBAReadResult TXLSVBA::ReadXLSM(TCompoundEntry& ARoot) {
  Clear();
  return ReadProject(ARoot);
}

// Gives vbarrFailure, with nothing kept, when there is no "dir" stream; vbarrReadOnly when the
// project is kept as a copy only; vbarrOk when its modules were read as well.
TVBAReadResult TXLSVBA::ReadProject(TCompoundEntry& AProject) {
  TCompoundEntry* vba = AProject.OpenStorage(u"VBA");
  TCompoundEntry* dirStream = vba ? vba->OpenStream(u"dir") : nullptr;
  if (!dirStream) return vbarrFailure;

  // The copy is taken before parsing, so that Write can give the project back even when its
  // modules are disabled or cannot be parsed.
  FSavedStorage = std::make_unique<TCompoundFile>();
  AProject.CopyTo(FSavedStorage->Root());
  if (const TCompoundEntry* text = AProject.OpenStream(u"PROJECT")) FProject = SplitByteLines(text->Data());
  if (FDisableVBA) {
    FModulesRead = false;
    return vbarrReadOnly;
  }

  try {
    const std::string& packed = dirStream->Data();
    TParsedDir dir = ParseDir(
        DecompressBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()), 0));
    FCodePage = dir.CodePage;
    FDir = std::move(dir.Project);
    // Streams that no module may take as its own.
    std::unordered_set<const TCompoundEntry*> usedStreams = {dirStream, vba->OpenStream(u"_VBA_PROJECT")};
    std::unordered_set<std::u16string> names;  // upper-cased
    for (TParsedModule& records : dir.Modules) {
      // The name record comes first; its UTF-16 form replaces it.
      std::u16string name = records.GetAsString(0, FCodePage);
      std::u16string streamName;
      TVbaModuleType type = vmtMacro;
      const TVBARecordData* offsetRec = nullptr;
      for (int32_t i = 0; i < records.Count(); ++i) {
        const TVBARecordData& rec = records.Items(i);
        if (rec.RecId == kRecModuleNameUnicode) name = records.GetAsWideString(i);
        // The code page form counts only while no stream name is known, so a UTF-16 form that has
        // text wins in either order of the records.
        if (rec.RecId == kRecStreamName && streamName.empty()) streamName = records.GetAsString(i, FCodePage);
        if (rec.RecId == kRecStreamNameUnicode) streamName = records.GetAsWideString(i);
        if (rec.RecId == kRecTypeDocument) type = vmtDocument;
        if (rec.RecId == kRecModuleOffset) offsetRec = &rec;
      }
      // Without a stream name record, the stream is looked up under the module's name.
      if (streamName.empty()) streamName = name;
      const std::u16string what = u"VBA module " + Quoted(name);
      if (name.empty()) throw EVBAError("VBA dir stream has a module without a name");
      // Names that differ only in case count as the same, since ModuleIndexByName could not tell
      // them apart.
      if (!names.insert(UnicodeUpperCase(name)).second) throw EVBAError(what + u" is named twice in the dir stream");
      if (!offsetRec || offsetRec->Data.size() < 4) throw EVBAError(what + u" has no source offset record");
      // What lies before this offset in the stream is not parsed, and a rebuild puts 16 zero bytes
      // in its place.
      const uint32_t offset = LoadLE32(offsetRec->Data.data());
      const TCompoundEntry* stream = vba->OpenStream(streamName);
      if (!stream) throw EVBAError(what + u": its stream " + Quoted(streamName) + u" is missing");
      // A stream may serve one module only. As the set starts with "dir" and "_VBA_PROJECT", a
      // module that points at either of them is refused too.
      if (!usedStreams.insert(stream).second)
        throw EVBAError(what + u": its stream " + Quoted(streamName) + u" holds something else");
      const std::string_view data = stream->Data();
      if (offset >= data.size())
        throw EVBAError(what + u": its source offset " + Num(offset) + u" lies beyond its stream");
      std::vector<uint8_t> bytes;
      try {
        bytes = DecompressBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()),
                                 offset);
      } catch (const EVBAError& e) {
        // DecompressBuffer does not know whose data it unpacks, so the module is added to its
        // message here.
        throw EVBAError(JoinedMessage(what, e.Message()));
      }
      // A raw last chunk comes padded with zeros, which no source holds.
      while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();

      auto module = std::make_unique<TVBAModuleSource>(*this, name, type);
      module->FStreamName = streamName;
      module->FReadName = name;
      module->FReadStreamName = streamName;
      // In "dir", classes and forms have the document type as well. Class is assumed until
      // ReadModuleKinds finds the module's line in "PROJECT".
      module->FKind = type == vmtMacro ? vmkStandard : vmkClass;
      // The bytes stay beside the decoded text, and Rebuild writes them while the text is
      // unchanged. FText is set directly, as AssignText would drop these bytes and refuse a text
      // that does not survive the code page.
      module->FRawText.assign(bytes.begin(), bytes.end());
      module->FText = CodePageToUtf16(FCodePage, module->FRawText);
      module->Parse();
      for (int32_t i = 0; i < records.Count(); ++i)
        if (records.Items(i).RecId == kRecModuleOffset) records.Items(i).Data = U32Bytes(kModuleSourceOffset);
      // The records now belong to the module and must not be used through the loop variable any
      // more; the names needed below are copies.
      module->FDir = std::move(records);
      // The names as read stay in this set through later renames and deletions. Rebuild and
      // BuildProject use them to recognise a storage or workspace line whose module has gone.
      FReadNames.insert(UnicodeUpperCase(name));
      FReadNames.insert(UnicodeUpperCase(streamName));
      FModules.push_back(std::move(module));
    }
  } catch (const EXLSException& e) {
    // One module that fails gives up all of them, since a rebuild from part of the modules would
    // lose the rest. FSavedStorage stays, and with FModulesRead false CheckEditable refuses edits,
    // so Write copies the project back as it was.
    FWarnings.push_back(e.Message() + u"; the macro project is kept as it was read, without its modules");
    FModules.clear();
    FDir.Clear();
    FReadNames.clear();
    FModulesRead = false;
    return vbarrReadOnly;
  }

  ReadModuleKinds();
  FModulesRead = true;
  return vbarrOk;
}

void TXLSVBA::ReadModuleKinds() {
  // A line names its module by the name's bytes, as a rebuilt "PROJECT"
  // writes them, else by the name.
  std::unordered_map<std::string, TVBAModuleSource*> byBytes;
  std::unordered_map<std::u16string, TVBAModuleSource*> byName;
  for (const auto& module : FModules) {
    byBytes.emplace(module->AnsiName(FCodePage), module.get());
    byName.emplace(UnicodeUpperCase(module->FName), module.get());
  }
  for (const std::string& line : FProject) {
    // Module lines stand before the first section line; below it the same keys would mean
    // something else.
    if (IsSectionLine(line)) break;
    const std::string_view key = KeyOf(line);
    // A line of a standard module adds nothing, as its type in "dir" has already given that kind.
    if (!IsModuleKey(key) || key == kKeyModule) continue;
    std::string_view value = std::string_view(line).substr(key.size() + 1);
    std::string_view suffix;
    if (key == kKeyDocument) {
      const size_t slash = value.find('/');
      if (slash != std::string_view::npos) {
        // Document=Sheet1/&H00000000 gives the value Sheet1 and the suffix /&H00000000. The suffix
        // keeps its slash, so BuildProject can put it straight behind the name.
        suffix = value.substr(slash);
        value = value.substr(0, slash);
      }
    }
    TVBAModuleSource* module = nullptr;
    if (const auto found = byBytes.find(std::string(value)); found != byBytes.end())
      module = found->second;
    else if (const auto named = byName.find(UnicodeUpperCase(CodePageToUtf16(FCodePage, value))); named != byName.end())
      module = named->second;
    // "dir" decides whether a module is a standard one; a line in "PROJECT" that says otherwise is
    // passed over.
    if (!module || module->FModuleType != vmtDocument) continue;
    module->FKind = key == kKeyDocument ? vmkDocument : key == kKeyClass ? vmkClass : vmkForm;
    if (key == kKeyDocument) module->FDocumentSuffix = suffix;
  }
}

// Editing methods call this before they change anything. Editing must be switched on, and the
// modules must have been read: rebuilding a project that is held only as a copy would write it
// without its modules.
void TXLSVBA::CheckEditable() const {
  if (!FEditVBA) throw EVBAError("The macro project is read only: set EditVBA before changing its modules");
  if (!FModulesRead)
    throw EVBAError("The modules of the macro project could not be read: the project is kept as it was read");
}

// AExcept is the module being renamed, or null for a new one. The name is tried out in a throwaway
// storage, so that the container's own rules decide which names are allowed and which are equal.
void TXLSVBA::CheckModuleName(std::u16string_view AName, const TVBAModule* AExcept) const {
  const std::u16string name(AName);
  // The names in use, compared as the container compares them: the other
  // modules' streams, the streams beside them and the elements beside a
  // form's storage that belong to no module.
  TCompoundEntry taken(u"", cetStorage);
  // A line break would break the module's line in "PROJECT".
  bool valid = std::none_of(name.begin(), name.end(), [](char16_t c) { return c < u' '; });
  try {
    // A name the container does not accept raises ECompoundFileError. The trial stream is removed
    // again below, or Find would report the name as taken by itself.
    taken.CreateStream(name);
  } catch (const ECompoundFileError&) {
    valid = false;
  }
  taken.Remove(name);
  for (const char16_t* reserved : kReservedNames) taken.CreateStream(reserved);
  if (FSavedStorage) {
    const TCompoundEntry& saved = FSavedStorage->Root();
    // Elements named like a module as read are left out: a form's storage moves or goes with its
    // module, so the name of a deleted form is free again.
    for (int32_t i = 0; i < saved.Count(); ++i)
      if (!FReadNames.count(UnicodeUpperCase(saved.Items(i)->Name()))) taken.CreateStream(saved.Items(i)->Name());
  }
  if (!valid || taken.Find(name)) throw EVBAError(u"Invalid module name " + Quoted(name));
  for (const auto& module : FModules) {
    if (module.get() == AExcept) continue;
    // A module that was read may have a stream name that differs from its name, so the new name
    // must clash with neither.
    taken.CreateStream(module->FStreamName);
    if (UnicodeSameText(module->FName, name) || taken.Find(name))
      throw EVBAError(u"There is allready a Module with name " + name);
  }
  CheckEncodable(name);
}

// Encode runs for its exception alone; the bytes are dropped.
void TXLSVBA::CheckEncodable(std::u16string_view AText) const { Encode(FCodePage, AText); }

// Checks first, then fills a module that is not yet in the list, so a failure on the way leaves
// the project unchanged. FReadName and FReadStreamName are not set, so Rebuild and BuildProject
// find nothing saved to carry over. The returned reference holds until the module is deleted or
// the project is cleared.
TVBAModuleSource& TXLSVBA::AddModule(std::u16string_view AName, TVbaModuleType AType) {
  CheckEditable();
  CheckModuleName(AName, nullptr);
  auto module = std::make_unique<TVBAModuleSource>(*this, std::u16string(AName), AType);
  std::u16string text = VBNameLine(AName) + u"\r\n";
  if (AType == vmtDocument)
    for (const char16_t* attribute : kDocumentAttributes) text += u"Attribute " + std::u16string(attribute) + u"\r\n";
  module->AssignText(std::move(text));
  // The module's records, as a project's own would be.
  TRecordStorageVBA& dir = module->FDir;
  const std::string ansi = Encode(FCodePage, AName);
  dir.AddRec(kRecModuleName, ToBytes(ansi));
  dir.AddRec(kRecModuleNameUnicode, WideBytes(AName));
  dir.AddRec(kRecStreamName, ToBytes(ansi));
  dir.AddRec(kRecStreamNameUnicode, WideBytes(AName));
  dir.AddRec(kRecModuleDocString, {});
  dir.AddRec(kRecModuleDocStringUnicode, {});
  dir.AddRec(kRecModuleOffset, U32Bytes(kModuleSourceOffset));
  dir.AddRec(kRecModuleHelpContext, U32Bytes(0));
  dir.AddRec(kRecModuleCookie, U16Bytes(0x869D));
  dir.AddRec(AType == vmtMacro ? kRecTypeProcedural : kRecTypeDocument, {});
  // The end record has to be the last: ParseDir ends a module there, and BuildDir puts a missing
  // type record just before it.
  dir.AddRec(kRecModuleEnd, {});
  FModules.push_back(std::move(module));
  MarkModified();
  return *FModules.back();
}

TVBAModuleSource* TXLSVBA::ModuleByName(std::u16string_view AName) const {
  const int32_t index = ModuleIndexByName(AName);
  return index < 0 ? nullptr : FModules[static_cast<size_t>(index)].get();
}

// Names are compared without regard to case, as in CheckModuleName; -1 means that there is no such
// module.
int32_t TXLSVBA::ModuleIndexByName(std::u16string_view AName) const {
  for (size_t i = 0; i < FModules.size(); ++i)
    if (UnicodeSameText(FModules[i]->FName, AName)) return static_cast<int32_t>(i);
  return -1;
}

void TXLSVBA::DeleteModule(std::u16string_view AName) {
  CheckEditable();
  const int32_t index = ModuleIndexByName(AName);
  if (index < 0) throw EVBAError(u"Can not find module " + std::u16string(AName));
  // This destroys the module, so references and pointers to it end here. Its names stay in
  // FReadNames, by which Rebuild drops its form storage and BuildProject its workspace line.
  FModules.erase(FModules.begin() + index);
  MarkModified();
}

TVBAModuleSource& TXLSVBA::Modules(int32_t AIndex) const {
  if (AIndex < 0 || AIndex >= Count()) RaiseListIndexError(AIndex);
  return *FModules[static_cast<size_t>(AIndex)];
}

// Works on the given storage itself, whereas Rebuild leaves the same streams out while copying. A
// signature made over the old content does not match a changed project.
void TXLSVBA::RemoveVBASignatures(TCompoundEntry& AStorage) {
  for (const char16_t* name : kSignatureStreams) AStorage.Remove(name);
}

// Writes nothing when the project is unmodified and no storage was kept. The modified state is not
// cleared here, so writing a changed project a second time rebuilds it again from the same kept
// copy.
void TXLSVBA::Write(TCompoundEntry& AStorage) {
  if (Modified())
    Rebuild(AStorage);
  else if (FSavedStorage)
    FSavedStorage->Root().CopyTo(AStorage);
}

void TXLSVBA::Rebuild(TCompoundEntry& AStorage) {
  // What the kept copy holds besides the rebuilt elements: the storages of
  // form modules follow their module (renamed with it, gone with it), the
  // signature streams go, everything else stays.
  if (FSavedStorage) {
    std::vector<std::u16string> exclude = {u"VBA", u"PROJECT", u"PROJECTwm"};
    for (const char16_t* name : kSignatureStreams) exclude.emplace_back(name);
    const TCompoundEntry& saved = FSavedStorage->Root();
    for (int32_t i = 0; i < saved.Count(); ++i) {
      const TCompoundEntry* child = saved.Items(i);
      // Only storages can belong to a form; a stream at this level stays even if it shares a
      // module's name.
      if (!child->IsStorage()) continue;
      if (FReadNames.count(UnicodeUpperCase(child->Name()))) exclude.push_back(child->Name());
    }
    saved.CopyTo(AStorage, exclude);
    // Looked up under the stream name as read and written under the current one: a form renamed
    // from UserForm1 to Entry takes its storage along. A deleted module is not in FModules, so its
    // storage, excluded above, does not come back.
    for (const auto& module : FModules)
      if (!module->FReadStreamName.empty())
        if (const TCompoundEntry* form = saved.OpenStorage(module->FReadStreamName))
          form->CopyTo(*AStorage.CreateStorage(module->FStreamName));
  }

  const std::string project = BuildProject();
  AStorage.CreateStream(u"PROJECT")->SetData(project);
  AStorage.CreateStream(u"PROJECTwm")->SetData(BuildProjectwm());

  // A "VBA" storage already in the target goes first, so that no old module stream or cache stays
  // beside the new streams.
  AStorage.Remove(u"VBA");
  TCompoundEntry& vba = *AStorage.CreateStorage(u"VBA");
  for (const auto& module : FModules) {
    // CompressToBuffer appends, so the container starts right after these 16 zero bytes, at the
    // offset that BuildDir writes into the module's offset record.
    std::vector<uint8_t> packed(kModuleSourceOffset, 0);
    // An unchanged module goes out with its bytes as read, even those that decoding and encoding
    // would not give back.
    const std::string text = !module->FRawText.empty() ? module->FRawText : Encode(FCodePage, module->FText);
    CompressToBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), packed,
                     FHighCompression);
    vba.CreateStream(module->FStreamName)->SetData(std::string(packed.begin(), packed.end()));
    module->FFileOffset = kModuleSourceOffset;
  }
  const std::vector<uint8_t> dir = BuildDir();
  std::vector<uint8_t> packedDir;
  CompressToBuffer(dir, packedDir, FHighCompression);
  vba.CreateStream(u"dir")->SetData(std::string(packedDir.begin(), packedDir.end()));
  // The header of a project without a performance cache: the reader then
  // compiles the sources.
  vba.CreateStream(u"_VBA_PROJECT")->SetData(std::string("\xCC\x61\xFF\xFF\x00\x00\x00", 7));
}

std::vector<uint8_t> TXLSVBA::BuildDir() const {
  TRecordStorageVBA fresh;
  if (FDir.Count() == 0) FreshProjectRecords(fresh);
  const TRecordStorageVBA& project = FDir.Count() == 0 ? fresh : FDir;
  std::vector<uint8_t> out;
  bool counted = false;
  for (int32_t i = 0; i < project.Count(); ++i) {
    const TVBARecordData& rec = project.Items(i);
    if (rec.RecId == kRecModuleCount) {
      // The number comes from FModules, as the stored record still has the count from reading, or
      // 0 in a new project.
      WriteRecord(out, rec.RecId, U16Bytes(static_cast<uint16_t>(FModules.size())));
      counted = true;
    } else {
      WriteRecord(out, rec.RecId, rec.Data);
    }
  }
  // ParseDir accepts a dir with neither modules nor a count record. It would reject modules
  // without a count, so the record is added here, after the project records and before the first
  // module.
  if (!counted) {
    WriteRecord(out, kRecModuleCount, U16Bytes(static_cast<uint16_t>(FModules.size())));
    WriteRecord(out, kRecProjectCookie, U16Bytes(0xFFFF));
  }
  for (const auto& module : FModules) {
    // Taken from the module's present type, because SetModuleType does not touch the records in
    // FDir.
    const uint16_t type = module->FModuleType == vmtMacro ? kRecTypeProcedural : kRecTypeDocument;
    bool typed = false;
    for (int32_t i = 0; i < module->FDir.Count(); ++i) {
      const TVBARecordData& rec = module->FDir.Items(i);
      switch (rec.RecId) {
        case kRecTypeProcedural:
        case kRecTypeDocument:
          WriteRecord(out, type, {});
          typed = true;
          break;
        case kRecModuleOffset:
          WriteRecord(out, rec.RecId, U32Bytes(kModuleSourceOffset));
          break;
        case kRecModuleEnd:
          // A module whose records have no type gets one here, at the last place before its end.
          if (!typed) WriteRecord(out, type, {});
          WriteRecord(out, rec.RecId, rec.Data);
          break;
        default:
          WriteRecord(out, rec.RecId, rec.Data);
          break;
      }
    }
  }
  WriteRecord(out, kRecDirEnd, {});
  return out;
}

std::string TXLSVBA::BuildProject() const {
  // The module lines of the current modules, in module order.
  std::vector<std::string> moduleLines;
  for (const auto& module : FModules) {
    const std::string name = module->AnsiName(FCodePage);
    switch (module->FKind) {
      case vmkStandard:
        moduleLines.push_back(std::string(kKeyModule) + "=" + name);
        break;
      case vmkClass:
        moduleLines.push_back(std::string(kKeyClass) + "=" + name);
        break;
      case vmkForm:
        moduleLines.push_back(std::string(kKeyBaseClass) + "=" + name);
        break;
      case vmkDocument:
        moduleLines.push_back(std::string(kKeyDocument) + "=" + name + module->FDocumentSuffix);
        break;
    }
  }

  std::vector<std::string> lines;
  // With no lines kept, for a new project or one read without "PROJECT", a minimal text is made.
  // Its Name line agrees with the project name in FreshProjectRecords.
  if (FProject.empty()) {
    lines.push_back("ID=\"{921117CD-5376-4972-9C98-4AA04F3488F7}\"");
    lines.insert(lines.end(), moduleLines.begin(), moduleLines.end());
    lines.push_back("Name=\"VBAProject\"");
    lines.push_back("HelpContextID=\"0\"");
    lines.push_back("VersionCompatible32=\"393222000\"");
  } else {
    // The kept lines with the module lines of the first section put back
    // where the first of them stood (after the ID line when it had none),
    // and the workspace lines of the modules renamed or dropped with them.
    std::unordered_map<std::u16string, const TVBAModuleSource*> byReadName;
    for (const auto& module : FModules)
      if (!module->FReadName.empty()) byReadName.emplace(UnicodeUpperCase(module->FReadName), module.get());
    size_t insertAt = std::string::npos;
    bool inFirstSection = true, inWorkspace = false;
    for (const std::string& line : FProject) {
      if (IsSectionLine(line)) {
        inFirstSection = false;
        inWorkspace = line.rfind("[Workspace]", 0) == 0;
      }
      const std::string_view key = KeyOf(line);
      if (inFirstSection && IsModuleKey(key)) {
        // An index into the new lines, not into FProject, since module lines are left out on the
        // way. With the lines ID, Document, Module, Name the first hit gives 1, so all module
        // lines go between ID and Name.
        if (insertAt == std::string::npos) insertAt = lines.size();
        continue;
      }
      if (inWorkspace && !key.empty()) {
        const std::u16string name = UnicodeUpperCase(CodePageToUtf16(FCodePage, key));
        if (const auto module = byReadName.find(name); module != byReadName.end()) {
          // After a rename from Module1 to Main, the line Module1=26, 26, 800, 600 becomes
          // Main=26, 26, 800, 600: the key changes, and the rest from the equals sign on is kept.
          lines.push_back(module->second->AnsiName(FCodePage) + line.substr(key.size()));
          continue;
        }
        // A name that was read but leads to no present module belongs to a deleted one, and its
        // line goes with it. Keys that never named a module stay.
        if (FReadNames.count(name)) continue;
      }
      lines.push_back(line);
    }
    if (insertAt == std::string::npos) {
      insertAt = 0;
      while (insertAt < lines.size() && !IsSectionLine(lines[insertAt]) && KeyOf(lines[insertAt]) != "ID") ++insertAt;
      // Right behind the ID line when the first section has one, otherwise at the very top. The
      // search stops at the first section line, so the module lines cannot land inside a later
      // section.
      insertAt = insertAt < lines.size() && KeyOf(lines[insertAt]) == "ID" ? insertAt + 1 : 0;
    }
    lines.insert(lines.begin() + static_cast<ptrdiff_t>(insertAt), moduleLines.begin(), moduleLines.end());
  }
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string TXLSVBA::BuildProjectwm() const {
  std::string out;
  for (const auto& module : FModules) {
    // Each name goes in twice, in the code page and in UTF-16, each with its own zero end: M1
    // gives 4D 31 00 and then 4D 00 31 00 00 00. Two more zero bytes close the list, and they are
    // all that is written without modules.
    out += module->AnsiName(FCodePage);
    out.push_back('\0');
    const std::vector<uint8_t> wide = WideBytes(module->FName);
    out.append(wide.begin(), wide.end());
    out.append(2, '\0');
  }
  out.append(2, '\0');
  return out;
}

}  // namespace xls
