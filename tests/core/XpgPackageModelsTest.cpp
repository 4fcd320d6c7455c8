// The three package models: relationships (".rels"), content types
// ("[Content_Types].xml") and extended properties ("docProps/app.xml").

#include <gtest/gtest.h>

#include <string>

#include "gen/workbook/core/XpgContentTypes.h"
#include "gen/workbook/core/XpgDocPropsApp.h"
#include "gen/workbook/core/XpgOPCRelationships.h"
#include "platform/Unicode.h"
#include "support/TestSupport.h"

namespace xls {
namespace {

// Saved text starts with exactly this, closed by a lone CR and not CR LF. The expectations below
// are built on it, and the later round-trip helper cuts this many characters off the front of its
// result.
constexpr std::string_view kPackageDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";

// Wraps the text in a memory stream and loads it in one go, so an exception from the reader
// reaches the test. A load adds to what a document already holds, so the tests here pass one that
// nothing was loaded into before.
void LoadPackageModel(TXPGDocument& ADoc, std::string_view AXml) {
  TMemoryStream stream(AXml);
  ADoc.LoadFromStream(stream);
}

// Writes to a local stream and returns a copy of its bytes, since the stream is gone once the
// function returns. Saving leaves the document usable: tests below save the same one twice, or
// change it between two saves.
std::string SavePackageModel(TXPGDocument& ADoc) {
  TMemoryStream stream;
  ADoc.SaveToStream(stream);
  return std::string(stream.Bytes());
}

// The document's warnings go to ATarget, one per line.
void CollectWarnings(TXPGDocBase& ADoc, std::string& ATarget) {
  // The handler holds ATarget by reference, so that string must live through each load or save
  // that may report. Attach it before loading, because reports made earlier are not replayed into
  // it.
  ADoc.Errors()->SetOnError([&ATarget](TXpgPErrors* AErrors) {
    ATarget += U8(AErrors->LastErrorText());
    ATarget += "\n";
  });
}

// --- relationships -----------------------------------------------------------

TEST(OPCRelationshipsModel, ReadsAndWritesInDocumentOrder) {
  // The ids run downwards (rId3, rId2, rId1), so a list sorted by id would fail here where one
  // kept in reading order passes.
  TXPGDocOPC doc;
  LoadPackageModel(doc, R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="t3" Target="docProps/app.xml"/>
<Relationship Id="rId2" Type="t2" Target="docProps/core.xml" TargetMode="Internal"/>
<Relationship Id="rId1" Type="t1" Target="book2.xlsx" TargetMode="external"/>
</Relationships>)");
  opcrels::TCT_RelationshipXpgList* list = doc.Relationships()->RelationshipXpgList();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Items(0)->Id(), u"rId3");
  // The first relationship has no TargetMode, which leaves the value unset. Unset is 255, not one
  // of the enumerators, hence the cast to int.
  EXPECT_EQ(static_cast<int>(list->Items(0)->TargetMode()), 255);
  EXPECT_EQ(list->Items(1)->TargetMode(), opcrels::sttmInternal);
  // The input spells this "external": enumeration texts are matched ignoring case, and the save
  // below writes the schema's own spelling, "External".
  EXPECT_EQ(list->Items(2)->TargetMode(), opcrels::sttmExternal);
  EXPECT_EQ(list->Items(2)->Type_(), u"t1");
  // Attributes come out in a fixed order (TargetMode, Target, Type, Id) whatever order they were
  // read in. The unset TargetMode of rId3 is left out, and the line feeds between the input's
  // elements are replaced by a CR after each tag.
  EXPECT_EQ(SavePackageModel(doc), std::string(kPackageDeclaration) +
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\r"
                           "<Relationship Target=\"docProps/app.xml\" Type=\"t3\" Id=\"rId3\"/>\r"
                           "<Relationship TargetMode=\"Internal\" Target=\"docProps/core.xml\" Type=\"t2\" Id=\"rId2\"/>\r"
                           "<Relationship TargetMode=\"External\" Target=\"book2.xlsx\" Type=\"t1\" Id=\"rId1\"/>\r"
                           "</Relationships>\r");
}

TEST(OPCRelationshipsModel, NewDocumentsAndOddInput) {
  // Without root attributes there is no namespace declaration; the package
  // layer adds it.
  TXPGDocOPC doc;
  opcrels::TCT_Relationship* r = doc.Relationships()->RelationshipXpgList()->Add();
  r->SetTargetMode(opcrels::sttmExternal);
  r->SetTarget(u"book2.xlsx");
  r->SetType_(u"t");
  r->SetId(u"rId1");
  EXPECT_EQ(SavePackageModel(doc), std::string(kPackageDeclaration) +
                           "<Relationships>\r<Relationship TargetMode=\"External\" Target=\"book2.xlsx\" Type=\"t\" "
                           "Id=\"rId1\"/>\r</Relationships>\r");
  // Added after the first save, to show that the root attributes are read afresh on each save.
  // Only the opening of the result is compared, as the rest was checked above.
  doc.Root()->RootAttributes()->AddNameValue(u"xmlns", u"urn:r");
  EXPECT_TRUE(SavePackageModel(doc).starts_with(std::string(kPackageDeclaration) + "<Relationships xmlns=\"urn:r\">\r"));

  // An empty part is still a part; an empty relationship keeps its three
  // required attributes; an unknown target mode is reported and left out.
  TXPGDocOPC empty;
  EXPECT_EQ(SavePackageModel(empty), std::string(kPackageDeclaration) + "<Relationships/>\r");
  TXPGDocOPC odd;
  std::string warnings;
  // Must come before the load, as both expected warnings are raised while reading.
  CollectWarnings(odd, warnings);
  LoadPackageModel(odd, R"(<Relationships><Relationship/><Relationship TargetMode="sideways" Id="x">text<y/></Relationship>
    </Relationships>)");
  // In the second relationship the text is kept as content while the child y is dropped.
  // "sideways" matches no enumerator, so TargetMode stays unset and is omitted, just as when the
  // attribute is absent.
  EXPECT_EQ(SavePackageModel(odd), std::string(kPackageDeclaration) +
                           "<Relationships>\r<Relationship Target=\"\" Type=\"\" Id=\"\"/>\r"
                           "<Relationship Target=\"\" Type=\"\" Id=\"x\">text</Relationship>\r</Relationships>\r");
  // Reports follow reading order, the attribute of the start tag first and then the child. A bad
  // enumeration text in an attribute is worded as an unknown attribute with its value quoted.
  EXPECT_EQ(warnings, "Row 0: Unknown Attribute TargetMode \"sideways\"\nRow 0: Unknown Element y\n");
}

TEST(OPCRelationshipsModel, SavesToAndLoadsFromFiles) {
  const auto dir = test::MakeTempDir("rels-file");
  TXPGDocOPC doc;
  doc.Root()->RootAttributes()->AddNameValue(u"xmlns", u"http://schemas.openxmlformats.org/package/2006/relationships");
  opcrels::TCT_Relationship* r = doc.Relationships()->RelationshipXpgList()->Add();
  r->SetId(u"rId1");
  // Letters outside ASCII take two bytes each in UTF-8, so the name survives only if both writing
  // the file and reading it convert the encoding.
  r->SetTarget(u"\u00e9t\u00e9.xml");
  doc.SaveToFile(dir / "a.rels");
  TXPGDocOPC back;
  back.LoadFromFile(dir / "a.rels");
  EXPECT_EQ(back.Relationships()->RelationshipXpgList()->Items(0)->Target(), u"\u00e9t\u00e9.xml");
  // Saving to a file and saving to a stream must give the same bytes, with no line-end translation
  // of the CRs on the way to disk.
  EXPECT_EQ(test::ReadFileBytes(dir / "a.rels"), SavePackageModel(doc));
  EXPECT_THROW(back.LoadFromFile(dir / "missing.rels"), EXLSException);
  std::filesystem::remove_all(dir);
}

// --- content types -----------------------------------------------------------

TEST(ContentTypesModel, DefaultsPrecedeOverrides) {
  TXPGDocContentType doc;
  doc.Root()->RootAttributes()->AddNameValue(u"xmlns", u"http://schemas.openxmlformats.org/package/2006/content-types");
  contenttypes::TCT_Types* types = doc.Types();
  // The override is added before the default on purpose: the output order comes from the schema's
  // order of the two lists, not from the order of the calls. Within one list, items keep the order
  // in which they were added.
  contenttypes::TCT_Override* o = types->OverrideXpgList()->Add();
  o->SetPartName(u"/xl/workbook.xml");
  o->SetContentType(u"wb");
  contenttypes::TCT_Default* d = types->DefaultXpgList()->Add();
  d->SetExtension(u"xml");
  d->SetContentType(u"application/xml");
  o = types->OverrideXpgList()->Add();
  o->SetPartName(u"/XL/Workbook.xml");  // differs in case only: a separate item
  o->SetContentType(u"other");
  EXPECT_EQ(SavePackageModel(doc), std::string(kPackageDeclaration) +
                           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\r"
                           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\r"
                           "<Override ContentType=\"wb\" PartName=\"/xl/workbook.xml\"/>\r"
                           "<Override ContentType=\"other\" PartName=\"/XL/Workbook.xml\"/>\r</Types>\r");
  TXPGDocContentType back;
  // Loading the saved text shows that the two part names differing only in case are not merged on
  // reading either. The count is asserted before Items(1) is used, so a shorter list stops the
  // test there.
  LoadPackageModel(back, SavePackageModel(doc));
  EXPECT_EQ(back.Types()->DefaultXpgList()->Count(), 1);
  ASSERT_EQ(back.Types()->OverrideXpgList()->Count(), 2);
  EXPECT_EQ(back.Types()->OverrideXpgList()->Items(1)->PartName(), u"/XL/Workbook.xml");
}

// --- extended properties ------------------------------------------------------

TEST(DocPropsAppModel, WritesTheVectorsOfAWorkbook) {
  TXPGDocDocPropsApp doc;
  doc.Root()->RootAttributes()->AddNameValue(
      u"xmlns", u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties");
  doc.Root()->RootAttributes()->AddNameValue(u"xmlns:vt",
                                             u"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes");
  docpropsapp::TCT_Properties* p = doc.Properties();
  p->SetApplication(u"Norvane");
  // Zero and false are the defaults of these two properties, so neither appears in the expected
  // output even though both are set here.
  p->SetDocSecurity(0);
  p->SetScaleCrop(false);
  docpropsapp::TCT_Vector* pairs = p->HeadingPairs()->Vt_Vector();
  pairs->SetBaseType(docpropsapp::stvbtVariant);
  // The size is written as given and is not derived from the items, so it has to be kept in step
  // by hand: two variants here, three titles below.
  pairs->SetSize(2);
  // The variant list has to be created before items can be added, unlike the list of lpstr items
  // below, which is used straight away through its getter.
  docpropsapp::TCT_VariantXpgList* variants = pairs->CreateTCT_VariantXpgList();
  variants->Add()->SetVt_Lpstr(u"Worksheets");
  variants->Add()->SetVt_I4(2);
  docpropsapp::TCT_Vector* titles = p->TitlesOfParts()->Vt_Vector();
  titles->SetBaseType(docpropsapp::stvbtLpstr);
  titles->SetSize(3);
  // The model holds plain text; the ampersand is escaped only when written, giving "B &amp; C".
  for (const char16_t* t : {u"A", u"B & C", u"D"}) titles->Vt_LpstrXpgList()->Add(t);
  // Application was set first but is written last, in schema order. Root attributes are separated
  // by CR LF, whereas tags are followed by a lone CR.
  EXPECT_EQ(SavePackageModel(doc),
            std::string(kPackageDeclaration) +
                "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"\r\n"
                "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\r"
                "<HeadingPairs>\r<vt:vector baseType=\"variant\" size=\"2\">\r"
                "<vt:variant>\r<vt:lpstr>Worksheets</vt:lpstr>\r</vt:variant>\r"
                "<vt:variant>\r<vt:i4>2</vt:i4>\r</vt:variant>\r</vt:vector>\r</HeadingPairs>\r"
                "<TitlesOfParts>\r<vt:vector baseType=\"lpstr\" size=\"3\">\r<vt:lpstr>A</vt:lpstr>\r"
                "<vt:lpstr>B &amp; C</vt:lpstr>\r<vt:lpstr>D</vt:lpstr>\r</vt:vector>\r</TitlesOfParts>\r"
                "<Application>Norvane</Application>\r</Properties>\r");
}

// Read, write and read again: the second write equals the first.
std::string RoundTrip(std::string_view AXml, std::string* AWarnings = nullptr) {
  TXPGDocDocPropsApp doc;
  std::string warnings;
  // Only the first document is watched, so the warnings returned are those of reading AXml and of
  // the first save, not those of reading the result back.
  CollectWarnings(doc, warnings);
  LoadPackageModel(doc, AXml);
  const std::string first = SavePackageModel(doc);
  TXPGDocDocPropsApp again;
  LoadPackageModel(again, first);
  // The first save may differ from AXml, since defaults are dropped and spellings normalised. The
  // second must not differ from the first, which shows that nothing more is lost or changed on
  // another pass.
  EXPECT_EQ(SavePackageModel(again), first);
  if (AWarnings) *AWarnings = warnings;
  // Returned without the declaration, so that callers compare the document element alone.
  return first.substr(kPackageDeclaration.size());
}

TEST(DocPropsAppModel, VariantsKeepEveryValueTheyHold) {
  // A variant holds one value, so 0, false, empty and null values are
  // written back; so are negative and 64-bit numbers and base64 blobs.
  const std::string out = RoundTrip(R"(<Properties xmlns:vt="urn:vt"><HLinks><vt:vector size="8" baseType="variant">
    <vt:variant><vt:i4>0</vt:i4></vt:variant>
    <vt:variant><vt:bool>false</vt:bool></vt:variant>
    <vt:variant><vt:lpwstr></vt:lpwstr></vt:variant>
    <vt:variant><vt:empty/></vt:variant>
    <vt:variant><vt:null/></vt:variant>
    <vt:variant><vt:i4>-5</vt:i4></vt:variant>
    <vt:variant><vt:ui8>18446744073709551615</vt:ui8></vt:variant>
    <vt:variant><vt:blob>AAECAw==</vt:blob></vt:variant>
    </vt:vector></HLinks></Properties>)");
  // Values are normalised but not lost: false becomes 0, and an empty lpwstr keeps its start and
  // end tags while the empty and null markers are single tags. The ui8 value is 2^64 - 1, the
  // largest it can hold.
  EXPECT_EQ(out,
            "<Properties xmlns:vt=\"urn:vt\">\r<HLinks>\r<vt:vector baseType=\"variant\" size=\"8\">\r"
            "<vt:variant>\r<vt:i4>0</vt:i4>\r</vt:variant>\r<vt:variant>\r<vt:bool>0</vt:bool>\r</vt:variant>\r"
            "<vt:variant>\r<vt:lpwstr></vt:lpwstr>\r</vt:variant>\r<vt:variant>\r<vt:empty/>\r</vt:variant>\r"
            "<vt:variant>\r<vt:null/>\r</vt:variant>\r<vt:variant>\r<vt:i4>-5</vt:i4>\r</vt:variant>\r"
            "<vt:variant>\r<vt:ui8>18446744073709551615</vt:ui8>\r</vt:variant>\r"
            "<vt:variant>\r<vt:blob>AAECAw==</vt:blob>\r</vt:variant>\r</vt:vector>\r</HLinks>\r</Properties>\r");
}

TEST(DocPropsAppModel, IntegerListsAre64BitAndSkipOtherText) {
  std::string warnings;
  const std::string out = RoundTrip(R"(<Properties xmlns:vt="urn:vt"><HLinks><vt:vector size="3" baseType="i8">
    <vt:i8>9223372036854775807</vt:i8><vt:i8>seven</vt:i8><vt:i8>-9223372036854775808</vt:i8>
    </vt:vector></HLinks></Properties>)",
                                    &warnings);
  // The outer items are the two limits of a signed 64-bit number, so narrower storage would show.
  // "seven" is skipped and two items remain, yet size stays 3, because it is an attribute kept as
  // read and not a count.
  EXPECT_EQ(out, "<Properties xmlns:vt=\"urn:vt\">\r<HLinks>\r<vt:vector baseType=\"i8\" size=\"3\">\r"
                 "<vt:i8>9223372036854775807</vt:i8>\r<vt:i8>-9223372036854775808</vt:i8>\r</vt:vector>\r"
                 "</HLinks>\r</Properties>\r");
  EXPECT_EQ(warnings, "Row 0: Unknown Element vt:i8 \"seven\"\n");
}

TEST(DocPropsAppModel, DefaultsAndUnknownContent) {
  std::string warnings;
  const std::string out = RoundTrip(R"(<Properties xmlns:ext="urn:ext"><DocSecurity>0</DocSecurity>
    <ScaleCrop>false</ScaleCrop><LinksUpToDate>true</LinksUpToDate><TotalTime>4294967295</TotalTime>
    <ext:Foo>1</ext:Foo><Company>ACME &lt;UK&gt;</Company><Pages>x</Pages><DigSig><vt:blob>QUJD</vt:blob></DigSig>
    <Array xmlns:vt="urn:vt"/></Properties>)",
                                    &warnings);
  // DocSecurity and ScaleCrop hold their defaults and vanish, while LinksUpToDate differs from its
  // default and is written as 1. Pages does not convert, reads as 0 and is left out too. TotalTime
  // is 2^32 - 1, which a signed 32-bit value could not hold.
  EXPECT_EQ(out, "<Properties xmlns:ext=\"urn:ext\">\r<Company>ACME &lt;UK&gt;</Company>\r"
                 "<TotalTime>4294967295</TotalTime>\r<LinksUpToDate>1</LinksUpToDate>\r"
                 "<DigSig>\r<vt:blob>QUJD</vt:blob>\r</DigSig>\r</Properties>\r");
  // An element of a foreign namespace is reported and dropped, whereas xmlns:ext on the root is
  // kept. Array is unknown directly under Properties, although vt:array is accepted inside a
  // variant below.
  EXPECT_EQ(warnings, "Row 0: Unknown Element ext:Foo\nRow 0: Bad Value Pages \"x\"\nRow 0: Unknown Element Array\n");

  // An array keeps its bounds, its base type and its typed items.
  const std::string array = RoundTrip(R"(<Properties xmlns:vt="urn:vt"><HLinks><vt:vector size="1" baseType="variant">
    <vt:variant><vt:array lBounds="0" uBounds="1" baseType="r8"><vt:r8>1.5</vt:r8><vt:r8>-2e-7</vt:r8></vt:array>
    </vt:variant></vt:vector></HLinks></Properties>)");
  // Doubles are written in the model's own form, so -2e-7 comes back as -2E-07, the same number.
  // Only the array is searched for, and the whole output is printed if it is not found.
  EXPECT_NE(array.find("<vt:array lBounds=\"0\" uBounds=\"1\" baseType=\"r8\">\r<vt:r8>1.5</vt:r8>\r"
                       "<vt:r8>-2E-07</vt:r8>\r</vt:array>"),
            std::string::npos)
      << array;
}

TEST(DocPropsAppModel, DocumentElementIsMatchedWithItsPrefix) {
  // A part written with a prefix for the default namespace reads the same
  // and is written with the usual form of the declaration.
  const std::string out = RoundTrip(
      R"(<x:Properties xmlns:x="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"
      xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><x:Application>App</x:Application>
      </x:Properties>)");
  // The prefix x is gone from the root and from Application, and its declaration has become the
  // default one. The vt declaration is kept although nothing in this part uses it.
  EXPECT_EQ(out,
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\"\r\n"
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">\r"
            "<Application>App</Application>\r</Properties>\r");
}

}  // namespace
}  // namespace xls
