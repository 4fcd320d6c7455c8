// The OPC package on small packages built here: relationship ids, target
// resolution, content types, writing, the parts nobody read, and packages
// that are damaged or hostile.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PackageTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

// Prefix that Rels puts before a type without a colon, so "styles" becomes
// ".../relationships/styles". A type that holds a colon is taken as a full URI and kept as it is.
constexpr const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// The full type that Rels makes from the suffix "officeDocument", spelled out so that the reading
// test compares with a literal.
constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

using TMembers = std::vector<std::pair<std::string, std::string>>;

// A ZIP archive of the members, in order. The folders "QQ/" and "QQELS/"
// become "XL/" and "_RELS/" afterwards, so that an archive can hold two names
// that differ in letter case only, which the archive writer refuses.
std::string MakeZip(const TMembers& AMembers) {
  // The archive is built in memory, and its bytes are copied out only after Close, when the ZIP
  // directory at the end has been written too.
  TMemoryStream out;
  TXLSZipArchive zip;
  zip.OpenWrite(out);
  for (const auto& m : AMembers) {
    TMemoryStream data(m.second);
    zip.AddStream(U16(m.first), data);
  }
  zip.Close();
  std::string bytes(out.Bytes());
  // The replacement is as long as the text it replaces, so the offsets and name lengths stored in
  // the archive stay right. A ZIP keeps each name twice, before the data and in the directory at
  // the end, hence the loop over the whole buffer. Member contents must not hold "QQ/" either, as
  // they may be patched too.
  for (size_t at = bytes.find("QQ/"); at != std::string::npos; at = bytes.find("QQ/", at)) bytes.replace(at, 2, "XL");
  // Five of the six characters change and the slash stays. The first loop has left these names
  // alone, because "QQ/" does not match inside "QQELS/".
  for (size_t at = bytes.find("QQELS/"); at != std::string::npos; at = bytes.find("QQELS/", at))
    bytes.replace(at, 5, "_RELS");
  return bytes;
}

// Content types part with the "xml" default already in it; AEntries goes in after that as raw XML.
// A test that wants another type for "xml" has to write its own Types element.
std::string Types(const std::string& AEntries = "") {
  return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
         AEntries + "</Types>";
}

// A relationships part; each entry is id, type suffix, target and, optionally,
// "External".
std::string Rels(const std::vector<std::vector<std::string>>& AEntries) {
  // Values go into the XML unescaped, so a caller writes an ampersand in a target as "&amp;". Each
  // entry needs at least its first three strings, which are indexed without a check.
  std::string xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& e : AEntries) {
    xml += "<Relationship Id=\"" + e[0] + "\" Type=\"" + (e[1].find(':') == std::string::npos ? kRelType : "") + e[1] +
           "\" Target=\"" + e[2] + "\"" + (e.size() > 3 ? " TargetMode=\"" + e[3] + "\"" : "") + "/>";
  }
  return xml + "</Relationships>";
}

// A package holding the members, opened in APackage.
struct TOpened {
  // Bytes has to stay declared before Stream: members are initialized in the order of declaration,
  // and Stream is built from Bytes. The constructor only prepares the archive; the test passes
  // Stream to OpenRead itself and keeps the struct in scope while the package is read.
  std::string Bytes;
  TMemoryStream Stream;
  explicit TOpened(const TMembers& AMembers) : Bytes(MakeZip(AMembers)), Stream(Bytes) {}
};

// Takes over the stream and reads what is left of it. A null stream gives "(none)", so that it can
// be told from an empty part.
std::string StreamText(std::unique_ptr<TStream> AStream) {
  return AStream ? AStream->ReadRest() : std::string("(none)");
}

// Works on the item tree alone: the container is never opened, so neither an archive nor a stream
// is needed to create and look up items.
TEST(OPCItem, RelationshipIdsAndParts) {
  TOPCContainer package;
  TOPCItem* root = package.Root();
  EXPECT_TRUE(root->IsRoot());
  // The root stands in no parent's list, hence -1; the items below it count from 0.
  EXPECT_EQ(root->Index(), -1);
  TOPCItem* a = package.ItemCreate(root, u"t", u"xl/workbook.xml", u"wb");
  TOPCItem* b = package.ItemCreate(root, u"t", u"docProps/app.xml", u"app");
  EXPECT_EQ(a->Id(), u"rId1");
  EXPECT_EQ(b->Id(), u"rId2");
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(a->State(), opcsWrite);
  // The same target again is the same part: no second item, no second
  // override.
  const int32_t entries = package.ContentTypes()->Count();
  EXPECT_EQ(package.ItemCreate(root, u"t", u"xl/workbook.xml", u"wb"), a);
  EXPECT_EQ(root->Count(), 2);
  EXPECT_EQ(package.ContentTypes()->Count(), entries);
  // A relationship kept under its own id is its own item, also to a part
  // that has one already.
  TOPCItem* again = package.ItemCreate(root, u"t", u"xl/workbook.xml", u"wb", u"rId9");
  EXPECT_NE(again, a);
  EXPECT_EQ(again->Id(), u"rId9");
  // The id is matched ignoring case, so "RID9" finds the item kept as "rId9" and nothing new is
  // made.
  EXPECT_EQ(package.ItemCreate(root, u"t", u"xl/workbook.xml", u"wb", u"RID9"), again);
  // rId2 already belongs to docProps/app.xml. Asking for it with another target is an error, and
  // the refused call adds no item, as the count of four below confirms.
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ItemCreate(root, u"t", u"other.xml", u"", u"rId2"); }),
            "OPC: relationship id rId2 is used twice");
  // Ids are looked up ignoring case; new ids skip the ones taken.
  EXPECT_EQ(root->Find(u"RID1"), a);
  EXPECT_EQ(root->Find(u"rId7"), nullptr);
  // The root holds rId1, rId2 and rId9 at this point. The fourth relationship gets rId4 although
  // rId3 is free, so a gap in the numbers is not filled.
  EXPECT_EQ(root->AddNew(u"t", u"c.xml")->Id(), u"rId4");
  EXPECT_EQ(root->FindTarget(u"rId2"), u"docProps/app.xml");
  EXPECT_TRUE(root->FindTarget(u"rId77").empty());
  EXPECT_EQ(root->FindByTarget(u"docProps/app.xml"), b);
  // The form without a list expects at most one match and throws on several. The form with a list
  // collects the matches and tells by its result whether there were any.
  EXPECT_EQ(MessageOf<EXLSException>([&] { root->FindByType(u"t"); }), "OPC: only one item of type t excpected");
  TOPCItemList list;
  EXPECT_TRUE(root->FindByType(u"t", list, true));
  // The two first parts, the second relationship to the workbook under rId9, and c.xml.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_FALSE(root->FindByType(u"none", list, true));
  // An external target is kept whole.
  TOPCItem* link = package.ItemCreateExternal(a, u"h", u"https://example.org/x/y.html?q=1");
  EXPECT_EQ(link->TargetMode(), otmExternal);
  // The target is not split at its slashes: the whole address is the name and the path stays
  // empty.
  EXPECT_EQ(link->Name(), u"https://example.org/x/y.html?q=1");
  EXPECT_TRUE(link->Path().empty());
  // Unlike parts, external targets are not merged: the same address again makes a second
  // relationship. Its id is rId2 because ids are numbered for each source item, here a, and not
  // for the package.
  EXPECT_EQ(package.ItemCreateExternal(a, u"h", u"https://example.org/x/y.html?q=1")->Id(), u"rId2");
  // Without a source part a create is refused.
  EXPECT_THROW(package.ItemCreate(nullptr, u"t", u"x.xml", u""), EXLSException);
}

// Checks how a target is resolved against the folder of its source part, and how the name of the
// relationships part follows from the result. Only names are computed; there is no archive behind
// the items.
TEST(OPCItem, AbsoluteTargets) {
  struct TCase {
    std::vector<std::u16string> Chain;  // targets from the root down
    std::u16string Absolute;
    // Name of the part's own relationships part: "_rels/" goes between folder and file name, and
    // ".rels" at the end.
    std::u16string Rels;
  };
  // Example: "../media/image1.png" in xl/drawings/drawing1.xml starts from xl/drawings, goes up to
  // xl and gives xl/media/image1.png. A target with a leading slash starts from the package root
  // and loses the slash. In "a/../../../b.xml" below xl, the steps go from xl/a to xl to the root,
  // where the last "../" has no effect, leaving b.xml.
  const TCase cases[] = {
      {{u"xl/workbook.xml"}, u"xl/workbook.xml", u"xl/_rels/workbook.xml.rels"},
      {{u"xl/workbook.xml", u"worksheets/sheet1.xml"}, u"xl/worksheets/sheet1.xml",
       u"xl/worksheets/_rels/sheet1.xml.rels"},
      {{u"xl/workbook.xml", u"worksheets/sheet1.xml", u"../drawings/drawing1.xml"}, u"xl/drawings/drawing1.xml",
       u"xl/drawings/_rels/drawing1.xml.rels"},
      {{u"xl/workbook.xml", u"worksheets/sheet1.xml", u"../drawings/drawing1.xml", u"../media/image1.png"},
       u"xl/media/image1.png", u"xl/media/_rels/image1.png.rels"},
      {{u"xl/workbook.xml", u"/xl/worksheets/sheet1.xml"}, u"xl/worksheets/sheet1.xml",
       u"xl/worksheets/_rels/sheet1.xml.rels"},
      {{u"xl/workbook.xml", u"/xl/worksheets/sheet1.xml", u"../drawings/drawing1.xml"}, u"xl/drawings/drawing1.xml",
       u"xl/drawings/_rels/drawing1.xml.rels"},
      {{u"docProps/app.xml"}, u"docProps/app.xml", u"docProps/_rels/app.xml.rels"},
      {{u"root.xml"}, u"root.xml", u"_rels/root.xml.rels"},
      // Above the package root: a "../" at the start stays; deeper ones stop
      // at the root. Neither names anything outside the archive.
      {{u"../x.xml"}, u"../x.xml", u"../_rels/x.xml.rels"},
      {{u"xl/workbook.xml", u"../../etc/passwd"}, u"etc/passwd", u"etc/_rels/passwd.rels"},
      {{u"xl/workbook.xml", u"a/../../../b.xml"}, u"b.xml", u"_rels/b.xml.rels"},
  };
  for (const TCase& c : cases) {
    TOPCContainer package;
    TOPCItem* item = package.Root();
    // Each target becomes a child of the item before it, so the last item is resolved through the
    // whole chain.
    for (const auto& t : c.Chain) item = item->AddNew(u"t", t);
    EXPECT_EQ(item->AbsoluteTarget(), c.Absolute) << U8(c.Chain.back());
    EXPECT_EQ(item->RelationshipsName(), c.Rels) << U8(c.Chain.back());
  }
  TOPCContainer package;
  // The root has neither folder nor file name, so the rule for the relationships part leaves just
  // "_rels/.rels".
  EXPECT_EQ(package.Root()->RelationshipsName(), u"_rels/.rels");
  EXPECT_TRUE(package.Root()->AbsolutePath().empty());
  TOPCItem* sheet = package.Root()->AddNew(u"t", u"xl/workbook.xml")->AddNew(u"t", u"worksheets/sheet1.xml");
  // The absolute path is the resolved folder without a slash at the end, while Target and Path
  // keep to what the relationship itself says.
  EXPECT_EQ(sheet->AbsolutePath(), u"xl/worksheets");
  EXPECT_EQ(sheet->Target(), u"worksheets/sheet1.xml");
  EXPECT_EQ(sheet->Path(), u"worksheets");
  EXPECT_EQ(sheet->Name(), u"sheet1.xml");
}

// Covers the built-in table and its lookups, which compare exactly. Entries are addressed by
// index, with the defaults before the overrides, so the numbers here depend on how many defaults
// there are.
TEST(OPCContentTypes, DefaultsAndOverrides) {
  TOPC_ContentTypes types;
  EXPECT_FALSE(types.XLSXMode());
  ASSERT_EQ(types.Count(), 8);
  EXPECT_EQ(static_cast<TOPC_ContentTypeDefault*>(types[0])->Extension(), u"rels");
  types.SetXLSXMode(true);
  ASSERT_EQ(types.Count(), 9);
  // XLSX mode adds one default, "bin", and puts it first, which moves the others up by one.
  EXPECT_EQ(static_cast<TOPC_ContentTypeDefault*>(types[0])->Extension(), u"bin");
  types.AddDefault(u"xml", u"text/other");  // exists: unchanged
  EXPECT_EQ(types[types.FindDefault(u"xml")]->ContentType(), u"application/xml");
  types.AddOverride(u"xl/styles.xml", u"st");
  // Nine defaults take the indexes 0 to 8, so the first override gets 9. The name was added
  // without a leading slash but is stored and found with one.
  EXPECT_EQ(types.FindOverride(u"/xl/styles.xml"), 9);
  EXPECT_EQ(static_cast<TOPC_ContentTypeOverride*>(types[9])->PartName(), u"/xl/styles.xml");
  types.AddOverride(u"/xl/styles.xml", u"other");  // exists: unchanged
  types.AddOverride(u"/XL/Styles.xml", u"other");   // another name (exact comparison)
  // Nine defaults and two overrides: the repeated name added nothing, the one in other letter case
  // did.
  EXPECT_EQ(types.Count(), 11);
  EXPECT_EQ(types.FindDefault(u"XML"), -1);
  types.Clear();
  // Clearing drops the overrides but keeps the mode: the nine defaults of XLSX mode are back, not
  // the eight of a new object.
  EXPECT_EQ(types.Count(), 9);
}

// A package with a workbook, a sheet with a hyperlink and a drawing with an
// image, an activeX binary relying on the package's own "bin" default, and
// document properties.
TMembers SamplePackage() {
  // Several tests count on details here: the override for the styles differs from the member name
  // in letter case, the workbook's ids leave out rId2, and the hyperlink holds an escaped
  // ampersand. The binary members are given with their lengths, since the activeX bytes contain a
  // zero that would end a plain C string.
  return {
      {"[Content_Types].xml",
       Types("<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.activeX\"/>"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"wb\"/>"
             "<Override PartName=\"/XL/Styles.xml\" ContentType=\"st\"/>")},
      {"_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"}, {"rId2", "extended-properties", "docProps/app.xml"}})},
      {"docProps/app.xml", "<Properties/>"},
      {"xl/workbook.xml", "<workbook/>"},
      {"xl/_rels/workbook.xml.rels",
       Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId3", "styles", "styles.xml"}})},
      {"xl/styles.xml", "<styleSheet/>"},
      {"xl/worksheets/sheet1.xml", "<worksheet/>"},
      {"xl/worksheets/_rels/sheet1.xml.rels",
       Rels({{"rId1", "drawing", "../drawings/drawing1.xml"},
             {"rId2", "hyperlink", "https://example.org/?a=1&amp;b=2", "External"},
             {"rId3", "control", "../activeX/activeX1.bin"}})},
      {"xl/drawings/drawing1.xml", "<wsDr/>"},
      {"xl/drawings/_rels/drawing1.xml.rels", Rels({{"rId1", "image", "../media/image1.png"}})},
      {"xl/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8)},
      {"xl/activeX/activeX1.bin", std::string("\x01\x02\x00\x03", 4)},
  };
}

TEST(OPCContainer, ReadsTheTreeAndTheContentTypes) {
  TOpened file(SamplePackage());
  TOPCContainer package;
  package.OpenRead(file.Stream);
  EXPECT_EQ(package.State(), opcsRead);
  TOPCItem* root = package.Root();
  ASSERT_EQ(root->Count(), 2);
  // Ids are unique only within one source: rId1 is the workbook below the root, the sheet below
  // the workbook, the drawing below the sheet and the image below the drawing.
  TOPCItem* workbook = root->Find(u"rId1");
  EXPECT_EQ(workbook->Type_(), U16(kOfficeDocument));
  TOPCItem* sheet = workbook->Find(u"rId1");
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->Count(), 3);
  EXPECT_EQ(sheet->Find(u"rId2")->TargetMode(), otmExternal);
  EXPECT_EQ(sheet->Find(u"rId2")->Name(), u"https://example.org/?a=1&b=2");
  EXPECT_EQ(sheet->Find(u"rId1")->Find(u"rId1")->AbsoluteTarget(), u"xl/media/image1.png");
  EXPECT_EQ(StreamText(package.ItemOpenStream(workbook->Find(u"rId3"))), "<styleSheet/>");
  EXPECT_NE(StreamText(package.ReadContentType()).find("activeX"), std::string::npos);
  // Built-in defaults win over the package's; the package's are still known
  // for the parts that relied on them.
  TOPC_ContentTypes& types = *package.ContentTypes();
  // Outside XLSX mode there is no built-in "bin" default, so the package's own one is taken over.
  EXPECT_EQ(types[types.FindDefault(u"bin")]->ContentType(), u"application/vnd.ms-office.activeX");
  // An empty answer means that the part needs no content type of its own, because the default for
  // its extension already gives the right one.
  EXPECT_EQ(types.ReadContentTypeOf(u"xl/activeX/activeX1.bin"), u"");  // what the defaults give anyway
  EXPECT_EQ(types.ReadContentTypeOf(u"/xl/styles.xml"), u"st");  // the override, letter case aside
  EXPECT_EQ(types.ReadContentTypeOf(u"xl/media/image1.png"), u"");  // what the defaults give anyway
  EXPECT_EQ(types.ReadContentTypeOf(u"xl/workbook.xml"), u"wb");
  // A package in XLSX mode keeps its built-in "bin" default.
  TOpened again(SamplePackage());
  TOPC_XLSX xlsx;
  xlsx.OpenRead(again.Stream);
  TOPC_ContentTypes& xtypes = *xlsx.ContentTypes();
  EXPECT_EQ(xtypes[xtypes.FindDefault(u"bin")]->ContentType(),
            u"application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings");
  // In XLSX mode the "bin" default says printer settings, which is wrong for this part. The type
  // from its own package is therefore returned, so that it can be passed on when the part is
  // written elsewhere.
  EXPECT_EQ(xtypes.ReadContentTypeOf(u"xl/activeX/activeX1.bin"), u"application/vnd.ms-office.activeX");
  // "xml" declared as another type keeps the built-in type.
  TOpened other({{"[Content_Types].xml",
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Default Extension=\"xml\" ContentType=\"text/plain\"/></Types>"},
                 {"_rels/.rels", Rels({{"rId1", "officeDocument", "a.xml"}})},
                 {"a.xml", "<a/>"}});
  TOPC_XLSX plain;
  plain.OpenRead(other.Stream);
  EXPECT_EQ((*plain.ContentTypes())[plain.ContentTypes()->FindDefault(u"xml")]->ContentType(), u"application/xml");
  // The same with "xml": the table keeps application/xml, and the part that relied on text/plain
  // still reports that type.
  EXPECT_EQ(plain.ContentTypes()->ReadContentTypeOf(u"a.xml"), u"text/plain");
}

TEST(OPCContainer, NewIdsSkipTheIdsReadFromAPackage) {
  TOpened file({{"[Content_Types].xml", Types()},
                {"_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"}})},
                {"xl/workbook.xml", "<workbook/>"},
                {"xl/_rels/workbook.xml.rels",
                 Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"}, {"rId3", "styles", "styles.xml"}})}});
  // The sheet and the styles are related but not in the archive. Opening needs only the
  // relationships, not the parts they lead to.
  TOPC_XLSX package;
  package.OpenRead(file.Stream);
  // The workbook has two relationships, rId1 and rId3. Numbering by count alone would give the
  // third one rId3 again; that id is taken, so it becomes rId4.
  EXPECT_EQ(package.Workbook()->AddNew(u"t", u"theme/theme1.xml")->Id(), u"rId4");
  EXPECT_EQ(package.Workbook()->AddNew(u"t", u"x.xml")->Id(), u"rId5");
}

TEST(OPCContainer, SaveUncheckedKeepsWhatNobodyRead) {
  TOpened file(SamplePackage());
  TOPC_XLSX package;
  package.OpenRead(file.Stream);
  // Reading the workbook checks it out, which is why it is not in the list expected below, though
  // its children are.
  ASSERT_NE(StreamText(package.ReadWorkbook()), "(none)");
  TOPCItemList unchecked;
  package.SaveUnchecked(unchecked);
  std::vector<std::string> names;
  for (int32_t i = 0; i < unchecked.Count(); ++i) {
    // Each line holds target, size and content type. A "-" for the size means that no bytes were
    // kept, and an empty type means that the default for the extension is enough.
    const TOPCItem* item = unchecked[i];
    std::string data = item->Data() ? item->Data()->ReadRest() : "-";
    names.push_back(U8(item->Target()) + " " + (item->Data() ? std::to_string(data.size()) : "-") + " " +
                    U8(item->Content()));
  }
  // Each item before its children; the worksheet and the external link
  // without bytes; the activeX binary with the type its package gave it.
  EXPECT_EQ(names, (std::vector<std::string>{"worksheets/sheet1.xml - ", "../drawings/drawing1.xml 7 ",
                                             "../media/image1.png 8 ", "https://example.org/?a=1&b=2 - ",
                                             "../activeX/activeX1.bin 4 application/vnd.ms-office.activeX",
                                             "styles.xml 13 st", "docProps/app.xml 13 "}));
}

// The members and relationship parts of a written package, listed by Python.
std::string ListPackage(const std::string& ABytes) {
  // The written package is read with Python's own zipfile and XML modules, so an error that the
  // writer and reader of this library share would still show.
  const auto dir = MakeTempDir("opc-written");
  WriteFileBytes(dir / "p.zip", ABytes);
  // Attributes are sorted by name and tags lose their namespace, so the expected text does not
  // depend on the attribute order in the file. The order of members and elements is kept and does
  // matter.
  const TCommandResult r = RunPython(R"(
import sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
for n in z.namelist():
    print(n)
    if n.endswith(".rels") or n == "[Content_Types].xml":
        for e in ET.fromstring(z.read(n)):
            print("  " + e.tag.split("}")[-1] + " " + " ".join("%s=%s" % kv for kv in sorted(e.attrib.items())))
)",
                                     {(dir / "p.zip").string()});
  std::filesystem::remove_all(dir);
  return r.Output;
}

TEST(OPCContainer, WritesPartsRelationshipsAndContentTypes) {
  TOPCContainer package;
  TMemoryStream out;
  package.OpenWrite(out);
  TOPCItem* root = package.Root();
  // First way to write a part: create the item, copy a whole stream into it, close it.
  TOPCItem* a = package.ItemCreate(root, u"ta", u"a/one.xml", u"type/one");
  TMemoryStream bytes(std::string_view("<one/>"));
  package.ItemWrite(a, bytes);
  package.ItemClose(a);
  // The source part a is closed already. It can still get relationships, because these are written
  // only when the package is closed.
  TOPCItem* b = package.ItemCreate(a, u"tb", u"../b/two.xml", u"");
  // Second way: the container hands out a stream to write to. It has to go back through
  // ItemCloseStream before the item itself is closed.
  TStream* stream = package.ItemCreateStream(b);
  stream->WriteBytes("<two/>");
  package.ItemCloseStream(b, stream);
  package.ItemClose(b);
  TOPCItem* c = package.ItemCreate(root, u"tc", u"three.png", u"");
  TMemoryStream png(std::string_view("png"));
  package.ItemWrite(c, png);
  package.ItemCreateExternal(root, u"th", u"http://x/?a&b");
  package.Close();
  EXPECT_EQ(package.State(), opcsClosed);
  // Parts come first, in the order written, then the content types, then one relationships part
  // for each source that has any. Only a/one.xml was created with a content type, so it has the
  // only override; b/two.xml and three.png rely on their defaults. The container is not in XLSX
  // mode, so "bin" is missing among the eight defaults.
  EXPECT_EQ(ListPackage(std::string(out.Bytes())),
            "a/one.xml\nb/two.xml\nthree.png\n[Content_Types].xml\n"
            "  Default ContentType=application/vnd.openxmlformats-package.relationships+xml Extension=rels\n"
            "  Default ContentType=application/xml Extension=xml\n"
            "  Default ContentType=image/jpeg Extension=jpeg\n"
            "  Default ContentType=image/png Extension=png\n"
            "  Default ContentType=image/gif Extension=gif\n"
            "  Default ContentType=image/bmp Extension=bmp\n"
            "  Default ContentType=image/x-wmf Extension=wmf\n"
            "  Default ContentType=image/x-emf Extension=emf\n"
            "  Override ContentType=type/one PartName=/a/one.xml\n"
            "_rels/.rels\n"
            "  Relationship Id=rId1 Target=a/one.xml Type=ta\n"
            "  Relationship Id=rId2 Target=three.png Type=tc\n"
            "  Relationship Id=rId3 Target=http://x/?a&b TargetMode=External Type=th\n"
            "a/_rels/one.xml.rels\n"
            "  Relationship Id=rId1 Target=../b/two.xml Type=tb\n");
  // Reading it back gives the same tree.
  TMemoryStream in(out.Bytes());
  TOPCContainer back;
  back.OpenRead(in);
  ASSERT_EQ(back.Root()->Count(), 3);
  // "../b/two.xml" is stored as it was given and resolved from the folder of a/one.xml: up from a
  // to the root, then into b.
  EXPECT_EQ(back.Root()->Find(u"rId1")->Find(u"rId1")->AbsoluteTarget(), u"b/two.xml");
  EXPECT_EQ(back.Root()->Find(u"rId3")->TargetMode(), otmExternal);
  EXPECT_EQ(StreamText(back.ItemOpenStream(back.Root()->Find(u"rId1")->Find(u"rId1"))), "<two/>");
}

TEST(OPCContainer, StatesAndMisuse) {
  TOpened file(SamplePackage());
  TOPC_XLSX package;
  package.OpenRead(file.Stream);
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.OpenRead(file.Stream); }), "OPC is allready open");
  TOPCItem* workbook = package.Workbook();
  // An unknown id gives null, whereas a known id with another type throws: rId1 is the worksheet,
  // not the styles.
  EXPECT_EQ(package.ItemOpenRead(workbook, kOPCRelWorksheet, u"rId9"), nullptr);
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ItemOpenRead(workbook, kOPCRelStyles, u"rId1"); }),
            "OPC Item is not of excpected type \"" + U8(kOPCRelStyles) + "\"");
  TOPCItem* sheet = package.ItemOpenRead(workbook, kOPCRelWorksheet, u"RID1");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->State(), opcsRead);
  TMemoryStream data;
  // The sheet was opened for reading, and that state rules out writing to it.
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ItemWrite(sheet, data); }), "OPC Item is not opened for writing.");
  package.ItemClose(sheet);
  // Every open allows one close; the second finds the item no longer open.
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ItemClose(sheet); }), "Close on not open OPC Item.");
  package.Close();
  EXPECT_EQ(package.State(), opcsClosed);
  // Kept bytes can still be taken after reading is over.
  package.SaveItemData(sheet);
  ASSERT_NE(sheet->Data(), nullptr);
  EXPECT_EQ(sheet->Data()->ReadRest(), "<worksheet/>");
  // Clearing empties the tree and the content types.
  package.Clear();
  EXPECT_EQ(package.Root()->Count(), 0);
  EXPECT_EQ(package.Workbook(), nullptr);
  // The overrides read from the package are gone and the nine built-in defaults of XLSX mode
  // remain.
  EXPECT_EQ(package.ContentTypes()->Count(), 9);
}

// --- damaged and hostile packages ----------------------------------------------

TEST(OPCContainer, RelationshipCyclesEnd) {
  // A part related to itself, two parts related to each other, a part
  // related to the package root's relationships, and one related to "/".
  TOpened file({{"[Content_Types].xml", Types()},
                {"_rels/.rels", Rels({{"rId1", "officeDocument", "a.xml"}, {"rId2", "x", "/"}})},
                {"a.xml", "<a/>"},
                {"_rels/a.xml.rels", Rels({{"rId1", "x", "a.xml"}, {"rId2", "x", "b.xml"}, {"rId3", "x", "_rels/.rels"}})},
                {"b.xml", "<b/>"},
                {"_rels/b.xml.rels", Rels({{"rId1", "x", "/A.xml"}})}});
  TOPC_XLSX package;
  package.OpenRead(file.Stream);
  TOPCItem* a = package.Workbook();
  ASSERT_EQ(a->Count(), 3);
  EXPECT_EQ(a->Find(u"rId1")->Count(), 0);  // back to itself: not followed again
  TOPCItem* b = a->Find(u"rId2");
  ASSERT_EQ(b->Count(), 1);
  EXPECT_EQ(b->Find(u"rId1")->Count(), 0);  // back to a, in another letter case
  // Only the relationships behind the repeated part are left out. The item itself still leads to
  // the part and can be read.
  EXPECT_EQ(StreamText(package.ItemOpenStream(b->Find(u"rId1"))), "<a/>");
  TOPCItemList unchecked;
  package.SaveUnchecked(unchecked);
  // Being read is noted for the item and not for the part. Of the six items, "/" and b's link to a
  // drop out, which leaves the workbook, its link to itself, b.xml and _rels/.rels, although a.xml
  // has been read through another item.
  EXPECT_EQ(unchecked.Count(), 4);  // "/" names no part; b's link back to a was read
}

TEST(OPCContainer, BoundsOfTheTree) {
  // A chain deeper than the bound.
  TMembers chain{{"[Content_Types].xml", Types()}, {"_rels/.rels", Rels({{"rId1", "officeDocument", "p0.xml"}})}};
  // The bound is included in the loop, so with 100 it makes p0 to p100, each related to the next,
  // one level more than allowed. The expected message spells out the 100 and has to change along
  // with kMaxDepth.
  for (int i = 0; i <= TOPCContainer::kMaxDepth; ++i) {
    chain.push_back({"p" + std::to_string(i) + ".xml", "<p/>"});
    chain.push_back({"_rels/p" + std::to_string(i) + ".xml.rels",
                     Rels({{"rId1", "x", "p" + std::to_string(i + 1) + ".xml"}})});
  }
  TOpened deep(chain);
  TOPC_XLSX a;
  EXPECT_EQ(MessageOf<EXLSException>([&] { a.OpenRead(deep.Stream); }), "OPC: relationships nested deeper than 100 levels");
  // Every part related twice to the next: the tree doubles at each level.
  TMembers diamond{{"[Content_Types].xml", Types()}, {"_rels/.rels", Rels({{"rId1", "officeDocument", "d0.xml"}})}};
  // There are 2 items for d1, 4 for d2 and so on, and the levels down to d17 add up to 262143,
  // above the bound of 200000. With about 30 levels the depth bound is not reached, and no part
  // leads back to itself, so only the count can stop this.
  for (int i = 0; i < 30; ++i) {
    const std::string next = "d" + std::to_string(i + 1) + ".xml";
    diamond.push_back({"_rels/d" + std::to_string(i) + ".xml.rels", Rels({{"rId1", "x", next}, {"rId2", "x", next}})});
  }
  TOpened wide(diamond);
  TOPC_XLSX b;
  EXPECT_EQ(MessageOf<EXLSException>([&] { b.OpenRead(wide.Stream); }),
            "OPC: more than 200000 relationships in the package");
}

TEST(OPCContainer, DamagedPackages) {
  struct TCase {
    const char* Name;
    TMembers Members;
    // A "*" stands for some error whose wording is not checked, as with malformed XML.
    const char* Error;  // empty: opens
  };
  const std::string rels = Rels({{"rId1", "officeDocument", "xl/workbook.xml"}});
  // The names with "QQ" turn into "XL" and "_RELS" in MakeZip, and the error names the second of
  // the two members. The last case opens: an unknown target mode, an id repeated in other letter
  // case and missing parts are tolerated on reading, although ItemCreate refuses an id that is
  // taken.
  const TCase cases[] = {
      {"no content types", {{"_rels/.rels", rels}, {"xl/workbook.xml", "<w/>"}},
       "Can not find file [Content_Types].xml in ZIP"},
      {"content types that are no XML", {{"[Content_Types].xml", "<Types>"}, {"_rels/.rels", rels}}, "*"},
      {"relationships that are no XML", {{"[Content_Types].xml", Types()}, {"_rels/.rels", "<Relationships><x"}}, "*"},
      {"no relationships", {{"[Content_Types].xml", Types()}}, "Can not find workbook in OPC"},
      {"two workbooks",
       {{"[Content_Types].xml", Types()},
        {"_rels/.rels", Rels({{"rId1", "officeDocument", "a.xml"}, {"rId2", "officeDocument", "b.xml"}})}},
       "More than one workbook in OPC"},
      {"a part twice, in another letter case",
       {{"[Content_Types].xml", Types()}, {"_rels/.rels", rels}, {"xl/workbook.xml", "<a/>"}, {"QQ/Workbook.xml", "<b/>"}},
       "OPC: the package holds the part \"XL/Workbook.xml\" twice"},
      {"a relationship part twice",
       {{"[Content_Types].xml", Types()}, {"_rels/.rels", rels}, {"QQELS/.rels", rels}},
       "OPC: the package holds the part \"_RELS/.rels\" twice"},
      {"duplicate relationship ids, unknown target modes, missing parts",
       {{"[Content_Types].xml", Types()},
        {"_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml", "Sideways"}, {"RID1", "x", "x.xml"}})}},
       ""},
  };
  for (const TCase& c : cases) {
    TOpened file(c.Members);
    TOPC_XLSX package;
    const std::string message = MessageOf<EXLSException>([&] { package.OpenRead(file.Stream); });
    if (std::string(c.Error) == "*")
      EXPECT_FALSE(message.empty()) << c.Name;
    else
      EXPECT_EQ(message, c.Error) << c.Name;
    // A package that failed to open leaves the container closed: the same
    // object opens the next package.
    if (!message.empty()) {
      // The second attempt uses the same object on purpose. If the failed one had left it open,
      // OpenRead would refuse with the message that it is already open.
      TOpened good({{"[Content_Types].xml", Types()}, {"_rels/.rels", rels}, {"xl/workbook.xml", "<w/>"}});
      EXPECT_EQ(MessageOf<EXLSException>([&] { package.OpenRead(good.Stream); }), "") << c.Name;
    }
  }
  // Begins with the signature of a ZIP entry, but no archive structure follows.
  const std::string garbage = "PK\x03\x04 this is no archive";
  TMemoryStream stream(garbage);
  TOPC_XLSX package;
  EXPECT_THROW(package.OpenRead(stream), EXLSException);
}

TEST(OPCContainer, MissingExternalAndEscapingTargets) {
  TOpened file({{"[Content_Types].xml", Types()},
                {"_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"}})},
                {"xl/workbook.xml", "<w/>"},
                {"xl/_rels/workbook.xml.rels",
                 Rels({{"rId1", "x", "missing.xml"},
                       {"rId2", "x", "../../../secret.xml"},
                       {"rId3", "x", "file:///etc/passwd", "External"},
                       {"rId4", "x", "../../x.xml"}})},
                {"secret.xml", "<inside the archive/>"}});
  TOPC_XLSX package;
  package.OpenRead(file.Stream);
  TOPCItem* workbook = package.Workbook();
  // The missing part did not stop the package from opening; the error comes only when its stream
  // is asked for.
  EXPECT_EQ(MessageOf<EXLSException>([&] { package.ItemOpenStream(workbook->Find(u"rId1")); }),
            "Can not find file xl/missing.xml in ZIP");
  // Above the root the path stops at the root: a name inside the archive.
  EXPECT_EQ(workbook->Find(u"rId2")->AbsoluteTarget(), u"secret.xml");
  EXPECT_EQ(StreamText(package.ItemOpenStream(workbook->Find(u"rId2"))), "<inside the archive/>");
  EXPECT_EQ(workbook->Find(u"rId3")->Count(), 0);
  // An external target has no member in the archive, so there is no stream to open and the call
  // throws instead of returning null.
  EXPECT_THROW(package.ItemOpenStream(workbook->Find(u"rId3")), EXLSException);
  TOPCItemList unchecked;
  package.SaveUnchecked(unchecked);
  // Five items, less rId2. Parts that can't be found are listed without bytes here, while
  // ItemOpenStream throws for them.
  ASSERT_EQ(unchecked.Count(), 4);  // the part read above is checked out
  // Workbook() only returns the item and does not read it, so it still counts as unread and its
  // bytes are kept.
  EXPECT_NE(unchecked[0]->Data(), nullptr);  // the workbook
  EXPECT_EQ(unchecked[1]->Data(), nullptr);  // missing
  EXPECT_EQ(unchecked[2]->Data(), nullptr);  // external
  EXPECT_EQ(unchecked[3]->Data(), nullptr);  // not in the archive
}

}  // namespace
}  // namespace xls
