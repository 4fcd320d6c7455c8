// The VBA project holder on projects built here: reading modules, their
// kinds and texts; a fresh project and an edited one written and read back;
// the module operations and their errors; damaged projects kept as read.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VBATestSupport.h"
#include "platform/CodePage.h"
#include "platform/CompoundFile.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"
#include "workbook/biff/vba/XLSVBA.h"

namespace xls {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, the order in which the dir stream holds its numbers: 1252 is 0x04E4 and comes
// out as E4 04.
Bytes U16Bytes(uint16_t AValue) { return {static_cast<uint8_t>(AValue), static_cast<uint8_t>(AValue >> 8)}; }
// Low byte first as well: 1033, which is 0x0409, gives 09 04 00 00. The result has four bytes
// whatever the value, so a record built from it gets a length field of 4.
Bytes U32Bytes(uint32_t AValue) {
  return {static_cast<uint8_t>(AValue), static_cast<uint8_t>(AValue >> 8), static_cast<uint8_t>(AValue >> 16),
          static_cast<uint8_t>(AValue >> 24)};
}
// Takes the characters as the bytes they are, without conversion, so the caller passes text that
// is already in the project's code page, such as "Caf\xE9" for code page 1252.
Bytes Ansi(std::string_view AText) { return {AText.begin(), AText.end()}; }
// Writes UTF-16 with the low byte first and neither a terminator nor a length, so u"dir" becomes
// the six bytes 64 00 69 00 72 00. The record's length field then counts bytes, not characters.
Bytes Wide(std::u16string_view AText) {
  Bytes out;
  for (char16_t c : AText) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}
// Stream data is held in a std::string while the compressor fills a byte vector. Building from the
// iterator range keeps zero bytes, which occur throughout dir records and containers.
std::string Chars(const Bytes& ABytes) { return {ABytes.begin(), ABytes.end()}; }
// A view and not a copy: the string has to outlive the span, so callers pass a fixture's text or a
// reference to a stream's data and not a string that ends before the span is used.
std::span<const uint8_t> Span(const std::string& AText) {
  return {reinterpret_cast<const uint8_t*>(AText.data()), AText.size()};
}

// One dir record as written: id, length field (its data's size unless
// given), data.
struct TRec {
  uint16_t Id;
  Bytes Data;
  // A value of zero or more is written as it stands, even when it disagrees with Data; this is how
  // a damaged record claims 0x7FFFFFF0 bytes while holding none. Negative means that DirBytes
  // works the length out.
  int64_t LengthField = -1;
};

Bytes DirBytes(const std::vector<TRec>& ARecords) {
  Bytes out;
  for (const TRec& r : ARecords) {
    const Bytes id = U16Bytes(r.Id);
    // Record 0x09 is the exception among the derived lengths: its field leaves out the last two
    // bytes of its data. The fixture's six bytes are thus announced as 4, and a reader that
    // trusted the field would take the next record's id two bytes too early.
    const int64_t length =
        r.LengthField >= 0 ? r.LengthField : static_cast<int64_t>(r.Data.size()) - (r.Id == 0x09 ? 2 : 0);
    const Bytes len = U32Bytes(static_cast<uint32_t>(length));
    out.insert(out.end(), id.begin(), id.end());
    out.insert(out.end(), len.begin(), len.end());
    out.insert(out.end(), r.Data.begin(), r.Data.end());
  }
  return out;
}

// Name and Text are bytes in the fixture's code page. Name serves for the module's name records,
// its stream name records and the stream itself, so the three agree unless a test damages one of
// them.
struct TFixtureModule {
  std::string Name;
  uint16_t Type;  // 0x21 or 0x22
  std::string Text;
};

// The lines match the default modules below by name. Class1 and UserForm1 have the same dir type,
// 0x22, as the two documents; here the keywords Document, Class and BaseClass tell them apart.
// Module1 is a prefix of Module10, so an edit that matched lines by prefix would hit the wrong
// module.
const char* const kProjectText =
    "ID=\"{11111111-2222-3333-4444-555555555555}\"\r\n"
    "Document=ThisWorkbook/&H00000000\r\n"
    "Document=Sheet1/&H00000001\r\n"
    "Module=Module1\r\n"
    "Module=Module10\r\n"
    "Class=Class1\r\n"
    "BaseClass=UserForm1\r\n"
    "Name=\"VBAProject\"\r\n"
    "HelpContextID=\"0\"\r\n"
    "VersionCompatible32=\"393222000\"\r\n"
    "CMG=\"0A08\"\r\n"
    "DPB=\"0C0E\"\r\n"
    "GC=\"1214\"\r\n"
    "\r\n"
    "[Host Extender Info]\r\n"
    "&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000\r\n"
    "\r\n"
    "[Workspace]\r\n"
    "ThisWorkbook=0, 0, 0, 0, C\r\n"
    "Module1=26, 26, 1000, 500, Z\r\n"
    "Module10=52, 52, 1000, 500, \r\n"
    "UserForm1=0, 0, 0, 0, C, 0, 0, 0, 0, C\r\n";

// Goes after the VB_Name line of a document module. Being two lines, it brings such a module to
// three attributes, the number the reading test expects for Sheet1.
const char* const kDocumentAttributes =
    "Attribute VB_Base = \"0{00020820-0000-0000-C000-000000000046}\"\r\n"
    "Attribute VB_GlobalNameSpace = False\r\n";

// A project as a workbook holds it, written here record by record.
struct TFixture {
  // Goes into record 0x03 and also decodes the module names for their wide records and stream
  // names. A test that changes it has to give names and texts in the new code page too.
  uint16_t CodePage = 1252;
  // Differs on purpose from the 16 that the holder uses for streams it rebuilds, so an offset
  // taken from the wrong place shows up in the tests.
  uint32_t SourceOffset = 20;  // a performance cache of 20 bytes before each source
  // The order is that of the dir records, and tests reach modules by position: index 0 is
  // ThisWorkbook, index 1 Sheet1. The expected kinds are listed in the same order.
  std::vector<TFixtureModule> Modules = {
      {"ThisWorkbook", 0x22, std::string("Attribute VB_Name = \"ThisWorkbook\"\r\n") + kDocumentAttributes},
      {"Sheet1", 0x22,
       std::string("Attribute VB_Name = \"Sheet1\"\r\n") + kDocumentAttributes +
           "Private Sub Worksheet_Activate()\r\nEnd Sub\r\n"},
      {"Module1", 0x21, "Attribute VB_Name = \"Module1\"\r\nSub Caf\xE9()\r\n    MsgBox \"\xE9t\xE9\"\r\nEnd Sub\r\n"},
      {"Module10", 0x21, "Attribute VB_Name = \"Module10\"\nSub Ten()\nEnd Sub"},  // LF alone, no last break
      {"Class1", 0x22, "Attribute VB_Name = \"Class1\"\r\nPublic Value As Long\r\n"},
      {"UserForm1", 0x22, "Attribute VB_Name = \"UserForm1\"\r\nPrivate Sub UserForm_Click()\r\nEnd Sub\r\n"},
  };

  // The order and number of these 18 records matter to the damage test, which replaces them by
  // index: the code page is at 3, the module count at 16, and the first module's records begin at
  // 18. ACount is a parameter, but Records passes the true number.
  std::vector<TRec> ProjectRecords(size_t ACount) const {
    return {{0x01, U32Bytes(1)},        {0x02, U32Bytes(1033)},     {0x14, U32Bytes(1033)},
            {0x03, U16Bytes(CodePage)}, {0x04, Ansi("VBAProject")}, {0x05, {}},
            {0x40, {}},                 {0x06, {}},                 {0x3D, {}},
            {0x07, U32Bytes(0)},        {0x08, U32Bytes(0)},        {0x09, {0xB0, 0x04, 0x9A, 0x41, 0x34, 0x00}},
            {0x0C, {}},                 {0x3C, {}},                 {0x16, Ansi("stdole")},
            {0x3E, Wide(u"stdole")},    {0x0F, U16Bytes(static_cast<uint16_t>(ACount))},
            {0x13, U16Bytes(0xFFFF)}};
  }

  // Twelve records, from the name 0x19 to the end mark 0x2B. Name and stream name both come as a
  // pair, code page bytes and then UTF-16: 0x19 with 0x47, 0x1A with 0x32. The damage test counts
  // on these positions, for example 6 for the source offset 0x31.
  std::vector<TRec> ModuleRecords(const TFixtureModule& AModule) const {
    const std::u16string wide = CodePageToUtf16(CodePage, AModule.Name);
    return {{0x19, Ansi(AModule.Name)},
            {0x47, Wide(wide)},
            {0x1A, Ansi(AModule.Name)},
            {0x32, Wide(wide)},
            {0x1C, {}},
            {0x48, {}},
            {0x31, U32Bytes(SourceOffset)},
            {0x1E, U32Bytes(0)},
            {0x2C, U16Bytes(0xFFFF)},
            {AModule.Type, {}},
            {0x25, {}},  // read-only flag: a record the holder does not model
            {0x2B, {}}};
  }

  std::vector<TRec> Records() const {
    std::vector<TRec> out = ProjectRecords(Modules.size());
    for (const auto& m : Modules) {
      const auto recs = ModuleRecords(m);
      out.insert(out.end(), recs.begin(), recs.end());
    }
    // Closes the dir after the last module. With the default modules that makes 18 + 6 * 12 + 1 =
    // 91 records; without this one the holder reports a missing EOF.
    out.push_back({0x10, {}});
    return out;
  }

  // A workbook's compound file with the project as "_VBA_PROJECT_CUR",
  // its dir from ADir (the records above when empty).
  std::unique_ptr<TCompoundFile> Build(const Bytes& ADir = {}) const {
    auto file = std::make_unique<TCompoundFile>();
    TCompoundEntry& project = *file->Root().CreateStorage(u"_VBA_PROJECT_CUR");
    // The same text whatever Modules holds. A fixture with other modules, like the one in code
    // page 1251, therefore has a PROJECT stream that does not list them.
    project.CreateStream(u"PROJECT")->SetData(kProjectText);
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end. The content names none of the fixture's modules, and the reading test
    // still expects no warning.
    project.CreateStream(u"PROJECTwm")->SetData(std::string("x\0x\0\0\0\0\0", 8));
    // The literal is split because a hex escape takes in the hex digits that follow it: "\x05D"
    // would be one character, D being a hex digit. "\x03VBFrame" below needs no split, since V is
    // none.
    project.CreateStream(u"\x05" u"DigitalSignature")->SetData("signature");
    TCompoundEntry& form = *project.CreateStorage(u"UserForm1");
    form.CreateStream(u"f")->SetData("form bytes");
    form.CreateStream(u"\x03VBFrame")->SetData("frame");
    TCompoundEntry& vba = *project.CreateStorage(u"VBA");
    Bytes dir;
    // An empty ADir stands for the fixture's own records, so a project with an empty dir cannot be
    // asked for through this parameter.
    CompressToBuffer(ADir.empty() ? DirBytes(Records()) : ADir, dir);
    vba.CreateStream(u"dir")->SetData(Chars(dir));
    vba.CreateStream(u"_VBA_PROJECT")->SetData(std::string("\xCC\x61\x5E\x00\x00\x01\x00\xFF", 8));
    // Marks whether a project was copied or rebuilt: a copy still has this stream and the
    // signature above, a rebuilt project has neither.
    vba.CreateStream(u"__SRP_0")->SetData("cache");
    for (const auto& m : Modules) {
      // Round brackets, for SourceOffset bytes of value 1; the compressor then appends the
      // container behind them. The filler has the value of a container's signature byte, so the
      // start of the stream does not show whether the source begins there: the reader has to use
      // the offset record.
      Bytes stream(SourceOffset, 0x01);
      CompressToBuffer(Span(m.Text), stream);
      vba.CreateStream(CodePageToUtf16(CodePage, m.Name))->SetData(Chars(stream));
    }
    return file;
  }
};

// The storage has to exist, as OpenStorage gives null for a missing one and the result is
// dereferenced here. The reference belongs to AFile and ends with it.
TCompoundEntry& ProjectOf(TCompoundFile& AFile) { return *AFile.Root().OpenStorage(u"_VBA_PROJECT_CUR"); }

// The holder's project written into a new workbook file, saved and read
// back.
std::unique_ptr<TCompoundFile> WriteAndReopen(TXLSVBA& AVBA) {
  // The detour through the saved bytes means that the tests see what a file would hold and not
  // entries in memory. The returned file is built from those bytes and does not depend on this
  // local one.
  TCompoundFile written;
  AVBA.Write(*written.Root().CreateStorage(u"_VBA_PROJECT_CUR"));
  return TCompoundFile::FromBytes(written.SaveToBytes());
}

// The lines of a text whose every line ends with CR LF.
std::vector<std::string> CrLfLines(std::string_view AText) {
  std::vector<std::string> lines;
  // "A\r\n\r\nB\r\n" gives "A", "" and "B": empty lines are kept, and the last break adds no
  // further line. An empty text gives no lines.
  for (size_t at = 0; at < AText.size();) {
    const size_t end = AText.find("\r\n", at);
    EXPECT_NE(end, std::string_view::npos) << "a line without CR LF";
    // The expectation above records the failure but does not leave the function. Without this
    // break, npos + 2 would wrap round to 1 and the loop would start over without end.
    if (end == std::string_view::npos) break;
    lines.emplace_back(AText.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> ProjectLines(TCompoundFile& AFile) {
  return CrLfLines(ProjectOf(AFile).OpenStream(u"PROJECT")->Data());
}

std::vector<std::u16string> Names(const TXLSVBA& AVBA) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < AVBA.Count(); ++i) out.push_back(AVBA.Modules(i).Name());
  return out;
}

// Asks for the message of an EVBAError, the type the holder reports refusals with. Tests that need
// a refusal but not its wording check that the result is not empty.
std::string ErrorOf(const std::function<void()>& ACall) { return test::MessageOf<EVBAError>(ACall); }

TEST(XLSVBA, ReadsTheModulesTheirKindsAndTheirTexts) {
  TFixture fixture;
  auto file = fixture.Build();
  TXLSVBA vba;
  ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
  EXPECT_TRUE(vba.Warnings().empty());
  EXPECT_TRUE(vba.HasData());
  EXPECT_FALSE(vba.Modified());
  ASSERT_NE(vba.SavedStorage(), nullptr);
  EXPECT_EQ(vba.CodePage(), 1252);
  EXPECT_EQ(Names(vba), (std::vector<std::u16string>{u"ThisWorkbook", u"Sheet1", u"Module1", u"Module10", u"Class1",
                                                      u"UserForm1"}));
  // In the order of the fixture's modules. The kind is finer than the module type: document, class
  // and form modules are all vmtDocument, and just the standard ones are vmtMacro.
  const TVBAModuleKind kinds[] = {vmkDocument, vmkDocument, vmkStandard, vmkStandard, vmkClass, vmkForm};
  for (int32_t i = 0; i < vba.Count(); ++i) {
    SCOPED_TRACE(U8(vba.Modules(i).Name()));
    EXPECT_EQ(vba.Modules(i).Kind(), kinds[i]);
    EXPECT_EQ(vba.Modules(i).ModuleType(), kinds[i] == vmkStandard ? vmtMacro : vmtDocument);
    // Text is the whole module, attribute lines included, with its line breaks as they were.
    // Attributes and Source, checked further down, are the two parts of it, split into lines.
    EXPECT_EQ(vba.Modules(i).Text(), CodePageToUtf16(1252, fixture.Modules[static_cast<size_t>(i)].Text));
    // The fixture's sources start at 20, yet 16 is expected: after the read the offset describes
    // the stream the holder would write, not the one it came from.
    EXPECT_EQ(vba.Modules(i).FileOffset(), 16u);
    // The offset record says where a rebuilt stream puts the source.
    const TRecordStorageVBA& dir = vba.Modules(i).Dir();
    EXPECT_EQ(dir.Items(dir.IndexOf(0x31)).Data, U32Bytes(16));
    EXPECT_EQ(dir.Items(dir.Count() - 1).RecId, 0x2B);
  }
  // Lookup by name ignores case but wants the whole name, as the checks at the end show: u"sheet1"
  // finds index 1, while u"Sheet" finds nothing and gives -1.
  const TVBAModuleSource& module1 = *vba.ModuleByName(u"MODULE1");
  EXPECT_EQ(module1.Attributes(), std::vector<std::u16string>{u"VB_Name = \"Module1\""});
  EXPECT_EQ(module1.Source(), (std::vector<std::u16string>{u"Sub Caf\u00E9()", u"    MsgBox \"\u00E9t\u00E9\"", u"End Sub"}));
  // LF line breaks, and a last line without one, kept.
  EXPECT_EQ(vba.ModuleByName(u"Module10")->Source(), (std::vector<std::u16string>{u"Sub Ten()", u"End Sub"}));
  EXPECT_EQ(vba.Modules(1).Attributes().size(), 3u);
  EXPECT_EQ(vba.Modules(1).Attributes()[1], u"VB_Base = \"0{00020820-0000-0000-C000-000000000046}\"");
  EXPECT_EQ(vba.ModuleIndexByName(u"sheet1"), 1);
  EXPECT_EQ(vba.ModuleIndexByName(u"Sheet"), -1);
  EXPECT_EQ(vba.ModuleByName(u"Nothing"), nullptr);
}

TEST(XLSVBA, ANewProjectIsWrittenAndReadBack) {
  TXLSVBA vba;
  EXPECT_FALSE(vba.HasData());
  vba.SetEditVBA(true);
  vba.AddModule(u"ThisWorkbook", vmtDocument);
  TVBAModuleSource& macros = vba.AddModule(u"Module1", vmtMacro);
  // The euro sign tells code page 1252 from Latin-1: it has to become byte 0x80, while the
  // accented e is 0xE9 in both. SetSource takes lines without breaks and ends them with CR LF, the
  // last one included.
  macros.SetSource({u"Sub Caf\u00E9()", u"    MsgBox \"\u00E9\u20AC\"", u"End Sub"});
  vba.AddModule(u"Module2", vmtMacro).SetSourceText(u"Sub Last()\r\nEnd Sub");  // no last line break
  ASSERT_TRUE(vba.Modified());
  EXPECT_EQ(vba.Modules(0).Attributes().size(), 8u);
  EXPECT_EQ(vba.Modules(0).Attributes()[0], u"VB_Name = \"ThisWorkbook\"");

  auto file = WriteAndReopen(vba);
  TCompoundEntry& project = ProjectOf(*file);
  EXPECT_EQ(project.OpenStorage(u"VBA")->OpenStream(u"_VBA_PROJECT")->Data(), std::string("\xCC\x61\xFF\xFF\0\0\0", 7));
  EXPECT_EQ(ProjectLines(*file),
            (std::vector<std::string>{"ID=\"{921117CD-5376-4972-9C98-4AA04F3488F7}\"", "Document=ThisWorkbook/&H00000000",
                                      "Module=Module1", "Module=Module2", "Name=\"VBAProject\"", "HelpContextID=\"0\"",
                                      "VersionCompatible32=\"393222000\""}));
  // An entry is the name in the code page, a zero byte, the name in UTF-16 and two zero bytes: 12
  // + 1 + 24 + 2 = 39 for ThisWorkbook, 7 + 1 + 14 + 2 = 24 for Module1. Two more zeros end the
  // list. "\0001" is a zero byte and then the digit 1, since an octal escape takes at most three
  // digits.
  EXPECT_EQ(project.OpenStream(u"PROJECTwm")->Data(),
            std::string("ThisWorkbook\0T\0h\0i\0s\0W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 39) +
                std::string("Module1\0M\0o\0d\0u\0l\0e\0001\0\0\0", 24) +
                std::string("Module2\0M\0o\0d\0u\0l\0e\0002\0\0\0", 24) + std::string(2, '\0'));
  const std::string& stream = project.OpenStorage(u"VBA")->OpenStream(u"Module1")->Data();
  EXPECT_EQ(stream.substr(0, 16), std::string(16, '\0'));
  // Decompression starts at 16, behind the zero bytes that fill the place of the cache. Looking at
  // the bytes themselves catches a wrong encoding that the holder's own reader would undo again.
  EXPECT_EQ(Chars(DecompressBuffer(Span(stream), 16)),
            "Attribute VB_Name = \"Module1\"\r\nSub Caf\xE9()\r\n    MsgBox \"\xE9\x80\"\r\nEnd Sub\r\n");

  TXLSVBA again;
  ASSERT_EQ(again.Read(file->Root()), vbarrOk);
  EXPECT_TRUE(again.Warnings().empty());
  // An assertion and not an expectation, because the loop below uses the same index for both
  // holders.
  ASSERT_EQ(Names(again), Names(vba));
  for (int32_t i = 0; i < vba.Count(); ++i) {
    SCOPED_TRACE(U8(vba.Modules(i).Name()));
    EXPECT_EQ(again.Modules(i).Kind(), vba.Modules(i).Kind());
    EXPECT_EQ(again.Modules(i).Attributes(), vba.Modules(i).Attributes());
    EXPECT_EQ(again.Modules(i).Source(), vba.Modules(i).Source());
    EXPECT_EQ(again.Modules(i).Text(), vba.Modules(i).Text());
  }
  // SetSourceText keeps the text as given, so the missing last break is still missing after the
  // round trip, whereas SetSource would have added it.
  EXPECT_EQ(again.Modules(2).Text(), u"Attribute VB_Name = \"Module2\"\r\nSub Last()\r\nEnd Sub");
}

TEST(XLSVBA, TextInTheProjectsCodePageRoundTrips) {
  TFixture fixture;
  fixture.CodePage = 1251;
  fixture.Modules = {{"\xCC\xEE\xE4\xF3\xEB\xFC", 0x21, "Attribute VB_Name = \"\xCC\xEE\xE4\xF3\xEB\xFC\"\r\n"}};  // Модуль
  auto file = fixture.Build();
  TXLSVBA vba;
  vba.SetEditVBA(true);
  ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
  EXPECT_EQ(vba.CodePage(), 1251);
  ASSERT_EQ(Names(vba), std::vector<std::u16string>{u"\u041C\u043E\u0434\u0443\u043B\u044C"});
  TVBAModuleSource& module = vba.Modules(0);
  module.SetSourceText(u"Sub \u041F\u0440\u0438\u0432\u0435\u0442()\r\nEnd Sub\r\n");
  // A letter outside the code page is refused, not turned into "?".
  EXPECT_NE(ErrorOf([&] { module.SetSourceText(u"' caf\u00E9"); }).find("1251"), std::string::npos);
  auto again = WriteAndReopen(vba);
  TXLSVBA reread;
  ASSERT_EQ(reread.Read(again->Root()), vbarrOk);
  // Also shows that the refused text left the module alone: what is read back is the text set
  // before the refusal.
  EXPECT_EQ(reread.Modules(0).Text(), module.Text());
  EXPECT_EQ(reread.Modules(0).Source()[0], u"Sub \u041F\u0440\u0438\u0432\u0435\u0442()");
  const std::string& stream = ProjectOf(*again).OpenStorage(u"VBA")->OpenStream(module.StreamName())->Data();
  // The expected bytes are the Cyrillic word in code page 1251. Comparing texts alone would pass
  // if writer and reader shared the same wrong conversion.
  EXPECT_NE(Chars(DecompressBuffer(Span(stream), 16)).find("Sub \xCF\xF0\xE8\xE2\xE5\xF2()"), std::string::npos);
}

TEST(XLSVBA, ModuleOperationsRefuseWhatTheyCannotDo) {
  TFixture fixture;
  auto file = fixture.Build();
  TXLSVBA vba;
  ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
  TVBAModuleSource& module1 = *vba.ModuleByName(u"Module1");
  // Taken before the first attempt, so that the loop over the cases can show that a refused change
  // leaves no part of itself behind.
  const std::u16string text = module1.Text();

  // Without EditVBA every change is refused, not lost on save.
  const std::function<void()> edits[] = {
      [&] { vba.AddModule(u"Module2", vmtMacro); },
      [&] { vba.DeleteModule(u"Module1"); },
      [&] { module1.SetName(u"Other"); },
      [&] { module1.SetModuleType(vmtDocument); },
      [&] { module1.SetSource({u"x"}); },
      [&] { module1.SetSourceText(u"x"); },
  };
  for (const auto& edit : edits)
    EXPECT_EQ(ErrorOf(edit), "The macro project is read only: set EditVBA before changing its modules");

  vba.SetEditVBA(true);
  struct TCase {
    const char* What;
    std::function<void()> Call;
    std::string Message;  // a part of it
  };
  // Names are compared without regard to case, also with the reserved "dir" stream and with the
  // storages of forms. A line break has to be refused because the name goes into the lines of
  // "PROJECT", where "A\r\nModule=B" would add a line of its own.
  const TCase cases[] = {
      {"name in use in another case", [&] { vba.AddModule(u"module1", vmtMacro); },
       "There is allready a Module with name module1"},
      {"rename to a name in use", [&] { module1.SetName(u"SHEET1"); }, "There is allready a Module with name SHEET1"},
      {"missing module", [&] { vba.DeleteModule(u"Nope"); }, "Can not find module Nope"},
      {"empty name", [&] { vba.AddModule(u"", vmtMacro); }, "Invalid module name"},
      {"name too long", [&] { vba.AddModule(std::u16string(32, u'a'), vmtMacro); }, "Invalid module name"},
      {"name with a slash", [&] { vba.AddModule(u"a/b", vmtMacro); }, "Invalid module name"},
      {"name with a line break", [&] { module1.SetName(u"A\r\nModule=B"); }, "Invalid module name"},
      {"name of the dir stream", [&] { vba.AddModule(u"DIR", vmtMacro); }, "Invalid module name"},
      {"name of a form's storage", [&] { module1.SetName(u"userform1"); }, "There is allready a Module"},
      {"name of another element", [&] { module1.SetName(u"\x05" u"DigitalSignature"); }, "Invalid module name"},
      {"name outside the code page", [&] { vba.AddModule(u"\u041C\u043E\u0434", vmtMacro); }, "code page 1252"},
      {"rename outside the code page", [&] { module1.SetName(u"\u65E5\u672C"); }, "U+65E5"},
      {"source outside the code page", [&] { module1.SetSource({u"' \u65E5\u672C"}); }, "code page 1252"},
      {"text outside the code page", [&] { module1.SetSourceText(u"' \u65E5\u672C"); }, "code page 1252"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The streamed part is evaluated when the check fails, and then runs the call a second time,
    // so a case has to be one that can be repeated.
    EXPECT_NE(ErrorOf(c.Call).find(c.Message), std::string::npos) << ErrorOf(c.Call);
    EXPECT_EQ(vba.Count(), 6);
    EXPECT_EQ(module1.Name(), u"Module1");
    EXPECT_EQ(module1.Text(), text);
    // A refused change must not count as one: a modified project is rebuilt on writing, which
    // would drop its signature and cache for nothing.
    EXPECT_FALSE(vba.Modified());
  }
}

TEST(XLSVBA, AProjectReadWithoutDamageIsWrittenBackAsItWasUnlessEdited) {
  TFixture fixture;
  auto file = fixture.Build();
  const auto original = test::Streams(ProjectOf(*file));
  for (bool edit : {false, true}) {
    TXLSVBA vba;
    vba.SetEditVBA(edit);
    ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
    // Setting a module's own name and type again changes nothing.
    if (edit) vba.Modules(0).SetName(u"ThisWorkbook");
    EXPECT_FALSE(vba.Modified());
    // Compares the streams by path and content, signature and cache included. The holder has to
    // write the saved storage for this, since a rebuild would leave those out.
    EXPECT_EQ(test::Streams(ProjectOf(*WriteAndReopen(vba))), original);
  }
  // Turned on after the read, editing rebuilds the project: the cache and
  // the signature go.
  TXLSVBA vba;
  // Read while editing is still off: the holder has to keep enough of the project to rebuild it
  // when editing is turned on later.
  ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
  vba.SetEditVBA(true);
  vba.ModuleByName(u"Module1")->SetSourceText(u"Sub Changed()\r\nEnd Sub\r\n");
  ASSERT_TRUE(vba.Modified());
  auto rebuilt = WriteAndReopen(vba);
  TCompoundEntry& project = ProjectOf(*rebuilt);
  EXPECT_EQ(project.OpenStream(u"\x05" u"DigitalSignature"), nullptr);
  EXPECT_EQ(project.OpenStorage(u"VBA")->OpenStream(u"__SRP_0"), nullptr);
  EXPECT_EQ(project.OpenStorage(u"UserForm1")->OpenStream(u"f")->Data(), "form bytes");
  // The lines of "PROJECT" stay as they were.
  EXPECT_EQ(ProjectLines(*rebuilt), CrLfLines(kProjectText));
  TXLSVBA again;
  ASSERT_EQ(again.Read(rebuilt->Root()), vbarrOk);
  ASSERT_EQ(Names(again), Names(vba));
  for (int32_t i = 0; i < vba.Count(); ++i) {
    EXPECT_EQ(again.Modules(i).Text(), vba.Modules(i).Text());
    EXPECT_EQ(again.Modules(i).Kind(), vba.Modules(i).Kind());
    // The records the holder does not model stay with their module.
    EXPECT_GE(again.Modules(i).Dir().IndexOf(0x25), 0);
  }
}

TEST(XLSVBA, EditsReachTheProjectLinesTheRecordsAndTheStreams) {
  TFixture fixture;
  auto file = fixture.Build();
  TXLSVBA vba;
  vba.SetEditVBA(true);
  ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
  vba.DeleteModule(u"module1");  // any case
  // This reference and the one to the form are used again after modules were added and deleted, so
  // the holder must not move its modules in memory when the list changes.
  TVBAModuleSource& sheet = *vba.ModuleByName(u"Sheet1");
  sheet.SetName(u"Feuille1");
  TVBAModuleSource& form = *vba.ModuleByName(u"UserForm1");
  form.SetName(u"Form2");
  // Changes three things that have to agree: the type record goes from 0x21 to 0x22, the kind
  // becomes document, and the "Module=" line becomes a "Document=" line with &H00000000 behind the
  // name.
  vba.ModuleByName(u"Module10")->SetModuleType(vmtDocument);
  vba.AddModule(u"Added", vmtMacro).SetSource({u"Sub Added()", u"End Sub"});
  vba.DeleteModule(u"Class1");

  // The renamed module's records and its VB_Name attribute follow.
  const TRecordStorageVBA& dir = sheet.Dir();
  // The stream name follows the module name, in the code page records here and in the UTF-16 ones
  // on the next line. If one of them kept the old name, a reader would look for a stream that is
  // no longer there.
  for (uint16_t id : {0x19, 0x1A}) EXPECT_EQ(dir.GetAsString(dir.IndexOf(id), 1252), u"Feuille1");
  for (uint16_t id : {0x47, 0x32}) EXPECT_EQ(dir.GetAsWideString(dir.IndexOf(id)), u"Feuille1");
  EXPECT_EQ(sheet.Attributes()[0], u"VB_Name = \"Feuille1\"");
  EXPECT_EQ(sheet.Source()[0], u"Private Sub Worksheet_Activate()");

  auto rebuilt = WriteAndReopen(vba);
  TCompoundEntry& project = ProjectOf(*rebuilt);
  // A deleted module loses both its own line and its [Workspace] line; a renamed one keeps its
  // place and what follows its name, such as /&H00000001. The new module goes behind the last
  // module line and before Name, and gets no [Workspace] line.
  EXPECT_EQ(ProjectLines(*rebuilt),
            (std::vector<std::string>{"ID=\"{11111111-2222-3333-4444-555555555555}\"",
                                      "Document=ThisWorkbook/&H00000000", "Document=Feuille1/&H00000001",
                                      "Document=Module10/&H00000000", "BaseClass=Form2", "Module=Added",
                                      "Name=\"VBAProject\"", "HelpContextID=\"0\"", "VersionCompatible32=\"393222000\"",
                                      "CMG=\"0A08\"", "DPB=\"0C0E\"", "GC=\"1214\"", "", "[Host Extender Info]",
                                      "&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000", "",
                                      "[Workspace]", "ThisWorkbook=0, 0, 0, 0, C", "Module10=52, 52, 1000, 500, ",
                                      "Form2=0, 0, 0, 0, C, 0, 0, 0, 0, C"}));
  // The form's storage moves with its name.
  EXPECT_EQ(project.OpenStorage(u"UserForm1"), nullptr);
  ASSERT_NE(project.OpenStorage(u"Form2"), nullptr);
  EXPECT_EQ(project.OpenStorage(u"Form2")->OpenStream(u"\x03VBFrame")->Data(), "frame");
  const TCompoundEntry& vbaStorage = *project.OpenStorage(u"VBA");
  EXPECT_EQ(vbaStorage.OpenStream(u"Module1"), nullptr);
  EXPECT_EQ(vbaStorage.OpenStream(u"Class1"), nullptr);
  EXPECT_EQ(vbaStorage.Count(), 7);  // five modules, dir, _VBA_PROJECT

  TXLSVBA again;
  ASSERT_EQ(again.Read(rebuilt->Root()), vbarrOk);
  EXPECT_EQ(Names(again), (std::vector<std::u16string>{u"ThisWorkbook", u"Feuille1", u"Module10", u"Form2", u"Added"}));
  const TVBAModuleKind kinds[] = {vmkDocument, vmkDocument, vmkDocument, vmkForm, vmkStandard};
  for (int32_t i = 0; i < again.Count(); ++i) {
    EXPECT_EQ(again.Modules(i).Kind(), kinds[i]) << U8(again.Modules(i).Name());
    EXPECT_EQ(again.Modules(i).Text(), vba.Modules(i).Text());
    EXPECT_EQ(again.Modules(i).StreamName(), again.Modules(i).Name());
  }
  EXPECT_GE(again.Modules(2).Dir().IndexOf(0x22), 0);
  EXPECT_EQ(again.Modules(2).Dir().IndexOf(0x21), -1);
  // The LF breaks and the open last line come through the rebuild: a change of type does not touch
  // the text.
  EXPECT_EQ(again.Modules(2).Text(), u"Attribute VB_Name = \"Module10\"\nSub Ten()\nEnd Sub");
  const std::string wm = project.OpenStream(u"PROJECTwm")->Data();
  EXPECT_EQ(wm.substr(0, 13), std::string("ThisWorkbook\0", 13));
  EXPECT_EQ(wm.substr(wm.size() - 2), std::string(2, '\0'));
}

TEST(XLSVBA, SourceTextsKeepTheirLinesAndAttributes) {
  TXLSVBA vba;
  vba.SetEditVBA(true);
  TVBAModuleSource& m = vba.AddModule(u"Module1", vmtMacro);
  // Without an attribute block the text is the source: the attributes stay.
  m.SetSourceText(u"Sub A()\nEnd Sub");
  // The attribute block ends with CR LF although the text given uses LF alone: the two parts keep
  // their own line breaks.
  EXPECT_EQ(m.Text(), u"Attribute VB_Name = \"Module1\"\r\nSub A()\nEnd Sub");
  EXPECT_EQ(m.Source(), (std::vector<std::u16string>{u"Sub A()", u"End Sub"}));
  // Leading attribute lines in any case replace the attributes; later ones
  // belong to the source.
  m.SetSourceText(u"ATTRIBUTE VB_Name = \"Module1\"\rattribute   VB_Exposed = True  \r\nSub B()\r\nAttribute B.VB_Description = \"d\"\r\n");
  // A single CR ends a line just as CR LF does. The keyword and the blanks around the attribute
  // are dropped, so "attribute   VB_Exposed = True  " is stored as "VB_Exposed = True".
  EXPECT_EQ(m.Attributes(), (std::vector<std::u16string>{u"VB_Name = \"Module1\"", u"VB_Exposed = True"}));
  EXPECT_EQ(m.Source(), (std::vector<std::u16string>{u"Sub B()", u"Attribute B.VB_Description = \"d\""}));
  // A text of one line without a break is kept whole.
  TVBAModuleSource& single = vba.AddModule(u"Module2", vmtMacro);
  single.SetSourceText(u"Attribute VB_Name = \"Module2\"");
  // An empty source leaves the attribute line, which now gets the CR LF it lacked in the text set
  // before. The next source text needs that break, or it would run on in the attribute's line.
  single.SetSource({});
  EXPECT_EQ(single.Text(), u"Attribute VB_Name = \"Module2\"\r\n");
  single.SetSourceText(u"Const X = 1");
  EXPECT_EQ(single.Source(), std::vector<std::u16string>{u"Const X = 1"});

  auto file = WriteAndReopen(vba);
  TXLSVBA again;
  ASSERT_EQ(again.Read(file->Root()), vbarrOk);
  EXPECT_EQ(again.Modules(0).Text(), m.Text());
  EXPECT_EQ(again.Modules(1).Text(), u"Attribute VB_Name = \"Module2\"\r\nConst X = 1");
  EXPECT_EQ(again.Modules(1).Source(), std::vector<std::u16string>{u"Const X = 1"});
}

TEST(XLSVBA, AProjectWithoutModulesStaysAProject) {
  TFixture fixture;
  auto file = fixture.Build();
  TXLSVBA vba;
  vba.SetEditVBA(true);
  ASSERT_EQ(vba.Read(file->Root()), vbarrOk);
  while (vba.Count() > 0) vba.DeleteModule(vba.Modules(0).Name());
  auto rebuilt = WriteAndReopen(vba);
  // Deleting a form's module takes its storage along.
  EXPECT_EQ(ProjectOf(*rebuilt).OpenStorage(u"UserForm1"), nullptr);
  TXLSVBA again;
  EXPECT_EQ(again.Read(rebuilt->Root()), vbarrOk);
  EXPECT_EQ(again.Count(), 0);
  EXPECT_TRUE(again.Warnings().empty());
}

TEST(XLSVBA, NoProjectNoDataAndDisabledProjectsAreKeptWhole) {
  TCompoundFile empty;
  empty.Root().CreateStream(u"Workbook")->SetData("x");
  TXLSVBA vba;
  // Failure means that there is no project to keep, unlike vbarrReadOnly, where the modules are
  // not available but the storage is saved for writing back. A storage without a dir stream, tried
  // next, counts as no project either.
  EXPECT_EQ(vba.Read(empty.Root()), vbarrFailure);
  EXPECT_FALSE(vba.HasData());
  EXPECT_EQ(vba.SavedStorage(), nullptr);
  empty.Root().CreateStorage(u"_VBA_PROJECT_CUR")->CreateStorage(u"VBA");  // no dir
  EXPECT_EQ(vba.Read(empty.Root()), vbarrFailure);
  EXPECT_EQ(vba.ReadXLSM(*empty.Root().OpenStorage(u"_VBA_PROJECT_CUR")), vbarrFailure);
  // A holder without EditVBA takes no new module either.
  EXPECT_FALSE(ErrorOf([&] { vba.AddModule(u"Module1", vmtMacro); }).empty());
  EXPECT_FALSE(vba.HasData());

  TFixture fixture;
  auto file = fixture.Build();
  vba.SetEditVBA(true);
  // Disabling also turns editing off, as the next check shows, so the order of these two calls
  // matters.
  vba.SetDisableVBA(true);
  EXPECT_FALSE(vba.EditVBA());
  EXPECT_EQ(vba.Read(file->Root()), vbarrReadOnly);
  EXPECT_EQ(vba.Count(), 0);
  EXPECT_TRUE(vba.HasData());
  EXPECT_EQ(test::Streams(ProjectOf(*WriteAndReopen(vba))), test::Streams(ProjectOf(*file)));
  // Its modules were not read: editing it would lose them.
  vba.SetEditVBA(true);
  // Turning editing on again after the read is accepted, but the first change is refused: the
  // module list is empty, and a rebuild from it would write a project without the modules of the
  // saved one.
  EXPECT_NE(ErrorOf([&] { vba.AddModule(u"Module2", vmtMacro); }).find("could not be read"), std::string::npos);

  // An .xlsm's project is its root storage.
  TXLSVBA xlsm;
  ASSERT_EQ(xlsm.ReadXLSM(ProjectOf(*file)), vbarrOk);
  EXPECT_EQ(xlsm.Count(), 6);
}

TEST(XLSVBA, TheSignatureHelperRemovesTheThreeSignatureStreams) {
  TCompoundFile file;
  for (const char16_t* name : {u"\x05" u"DigitalSignature", u"\x05" u"DigitalSignatureEx",
                               u"\x05" u"DigitalSignatureExt", u"\x05" u"SummaryInformation"})
    file.Root().CreateStream(name);
  TXLSVBA::RemoveVBASignatures(file.Root());
  // The stream that is left starts with the same character 5 as the signatures, so the removal has
  // to go by the whole name and not by that prefix.
  ASSERT_EQ(file.Root().Count(), 1);
  EXPECT_EQ(file.Root().Items(0)->Name(), u"\x05" u"SummaryInformation");
}

// A damaged project: one warning naming what is wrong, no module, and the
// storage kept and written back as it was read.
TEST(XLSVBA, ADamagedProjectIsKeptAsReadWithAWarning) {
  const TFixture fixture;
  const std::vector<TRec> good = fixture.Records();
  auto without = [&](uint16_t AId, int32_t AOccurrence) {
    std::vector<TRec> recs = good;
    for (auto it = recs.begin(); it != recs.end(); ++it)
      if (it->Id == AId && AOccurrence-- == 0) {
        // AOccurrence counts from 0 and goes down just at records with the id asked for, so (0x2B,
        // 2) removes the end of the third module, Module1. The break is needed because erasing
        // invalidates the iterator.
        recs.erase(it);
        break;
      }
    return DirBytes(recs);
  };
  auto with = [&](size_t AIndex, TRec ARec) {
    std::vector<TRec> recs = good;
    recs[AIndex] = std::move(ARec);
    return DirBytes(recs);
  };
  // Positions in the record list of the fixture: module m has its record r at 18 + 12 * m + r. For
  // Module1, with m = 2, record 4 is at 46, the 0x1C that gets a false length. A record added to
  // the fixture moves these numbers.
  const size_t countAt = 16, codePageAt = 3, firstModule = 18, moduleSize = 12;
  const Bytes goodDir = DirBytes(good);
  // The size of the first 23 records, so the cut falls exactly between two records. What is wrong
  // is then the missing end of the module and not a record that is cut short.
  const ptrdiff_t cutInModule =
      static_cast<ptrdiff_t>(DirBytes(std::vector<TRec>(good.begin(), good.begin() + firstModule + 5)).size());

  struct TCase {
    const char* What;
    std::function<void(TCompoundEntry& AProject)> Damage;
    std::string Warning;  // a part of it
  };
  auto dir = [&](Bytes ADir) {
    // ADir is captured by value because the function returned outlives the call that made it. The
    // damaged records are compressed properly, so the holder gets past the container and meets the
    // fault in the records.
    return [ADir](TCompoundEntry& AProject) {
      Bytes packed;
      CompressToBuffer(ADir, packed);
      AProject.OpenStorage(u"VBA")->OpenStream(u"dir")->SetData(Chars(packed));
    };
  };
  // In Class1's stream the source container starts at 20 with its signature byte and the first
  // chunk's header fills bytes 21 and 22, so setting byte 22 damages that header. The dir's
  // container starts at 0, hence its signature is byte 0.
  const TCase cases[] = {
      {"dir cut after a module's fifth record", dir(Bytes(goodDir.begin(), goodDir.begin() + cutInModule)),
       "\"ThisWorkbook\" has no end record"},
      {"dir cut in a record", dir(Bytes(goodDir.begin(), goodDir.begin() + 400)), "runs past the end"},
      {"dir cut in a record header", dir(Bytes(goodDir.begin(), goodDir.begin() + 3)), "EOF missing in VBA dir stream"},
      {"module count beyond what the dir holds", dir(with(countAt, {0x0F, U16Bytes(60000)})), "exceeds"},
      {"one module more than there are", dir(with(countAt, {0x0F, U16Bytes(7)})), "ends after 6 of its 7 modules"},
      {"one module fewer", dir(with(countAt, {0x0F, U16Bytes(5)})), "EOF missing in VBA dir stream"},
      {"no module count", dir(without(0x0F, 0)), "no module count"},
      {"no dir end", dir(without(0x10, 0)), "EOF missing in VBA dir stream"},
      {"module without its end", dir(without(0x2B, 2)), "\"Module1\" has no end record"},
      {"record length past the end", dir(with(firstModule + 2 * moduleSize + 4, {0x1C, {}, 0x7FFFFFF0})), "runs past"},
      {"module count too short", dir(with(countAt, {0x0F, {1}})), "too short"},
      {"unknown code page", dir(with(codePageAt, {0x03, U16Bytes(1)})), "code page 1"},
      {"source offset past its stream", dir(with(firstModule + 6, {0x31, U32Bytes(100000)})), "lies beyond"},
      {"module named twice", dir(with(firstModule + moduleSize + 1, {0x47, Wide(u"thisworkbook")})), "named twice"},
      {"module on the dir stream", dir(with(firstModule + 3, {0x32, Wide(u"dir")})), "holds something else"},
      {"missing module stream",
       [](TCompoundEntry& AProject) { AProject.OpenStorage(u"VBA")->Remove(u"Module10"); }, "\"Module10\" is missing"},
      {"damaged dir container",
       [](TCompoundEntry& AProject) { AProject.OpenStorage(u"VBA")->OpenStream(u"dir")->Data()[0] = 2; }, "signature"},
      {"damaged module container",
       [](TCompoundEntry& AProject) { AProject.OpenStorage(u"VBA")->OpenStream(u"Class1")->Data()[22] = 0x7F; },
       "VBA module \"Class1\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Built anew because Damage changes the file, and one case must not add to the next.
    auto file = fixture.Build();
    c.Damage(ProjectOf(*file));
    for (bool xlsm : {false, true}) {
      TXLSVBA vba;
      // With editing on, the refusal of AddModule further down can come from the damage alone and
      // not from a read-only holder.
      vba.SetEditVBA(true);
      TVBAReadResult result = vbarrFailure;
      ASSERT_NO_THROW(result = xlsm ? vba.ReadXLSM(ProjectOf(*file)) : vba.Read(file->Root()));
      EXPECT_EQ(result, vbarrReadOnly);
      EXPECT_EQ(vba.Count(), 0);
      // One warning and not a series: the count is asserted before the first entry is used.
      ASSERT_EQ(vba.Warnings().size(), 1u);
      EXPECT_NE(U8(vba.Warnings()[0]).find(c.Warning), std::string::npos) << U8(vba.Warnings()[0]);
      ASSERT_NE(vba.SavedStorage(), nullptr);
      EXPECT_TRUE(vba.HasData());
      EXPECT_FALSE(ErrorOf([&] { vba.AddModule(u"Module2", vmtMacro); }).empty());
      // The comparison is with the damaged file, not with a sound fixture: nothing is repaired or
      // dropped on the way through the holder.
      EXPECT_EQ(test::Streams(ProjectOf(*WriteAndReopen(vba))), test::Streams(ProjectOf(*file)));
    }
  }
}

TEST(XLSVBA, DirRecordsReadAndWriteTheirTexts) {
  TRecordStorageVBA recs;
  recs.AddRec(0x19, Ansi("Caf\xE9"));
  recs.AddRec(0x47, Wide(u"Caf\u00E9"));
  recs.AddRec(0x09, Bytes{1, 2, 3, 4, 5, 6});
  EXPECT_EQ(recs.GetAsString(0, 1252), u"Caf\u00E9");
  EXPECT_EQ(recs.GetAsWideString(1), u"Caf\u00E9");
  // The letter does not exist in code page 1252. The check that follows shows that the record
  // keeps its old text when the new one cannot be encoded.
  EXPECT_EQ(ErrorOf([&] { recs.SetAsString(0, u"\u65E5", 1252); }), "Rename Error");
  EXPECT_EQ(recs.GetAsString(0, 1252), u"Caf\u00E9");
  // Changes the code page record and the UTF-16 record together, so the two spellings of the name
  // stay equal.
  recs.RenameModule(u"Th\u00E9", 1252);
  EXPECT_EQ(recs.Items(0).Data, Ansi("Th\xE9"));
  EXPECT_EQ(recs.GetAsWideString(1), u"Th\u00E9");
  Bytes out;
  recs.Write(out);
  // PROJECTVERSION says 4 while 6 bytes follow.
  EXPECT_EQ(out, DirBytes({{0x19, Ansi("Th\xE9")}, {0x47, Wide(u"Th\u00E9")}, {0x09, {1, 2, 3, 4, 5, 6}}}));
  // Record 0x09 is the last one written and takes 2 + 4 + 6 = 12 bytes. Its data are the last six,
  // so the four before them are the length field.
  EXPECT_EQ(std::vector<uint8_t>(out.end() - 10, out.end() - 6), U32Bytes(4));
  // The records behind the deleted one move up, so an index taken before is no longer good and has
  // to be looked up again by id.
  recs.Delete(0);
  EXPECT_EQ(recs.Count(), 2);
  EXPECT_EQ(recs.IndexOf(0x19), -1);
  EXPECT_THROW(recs.Items(5), EListError);
}

}  // namespace
}  // namespace xls
