// Pivot caches and pivot tables of small packages read into the workbook's
// pivot lists and written from them: each table tied to its cache, the
// caches renumbered 0, 1, 2 ... with every table naming its own cache
// still, a cache no table uses left out unless something else in the
// package refers to it, and the parts that cannot be read (no XML, another
// document element, a cache id without a cache) kept as read, with their
// cache and its other tables, under the ids they had.

#include <gtest/gtest.h>

#include <regex>

#include "WriteXLSXTestSupport.h"
#include "workbook/model/Xc12DefaultTheme.h"
#include "workbook/pivot/PivotCacheDefinitions.h"
#include "workbook/pivot/PivotTableDefinitions.h"

namespace xls::test {
namespace {

const std::string kMcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";
const std::string kXrNs = "http://schemas.microsoft.com/office/spreadsheetml/2014/revision";

std::string CacheXml(const std::string& ARecordsId = "rId1") {
  return kHead + "<pivotCacheDefinition xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"" +
         (ARecordsId.empty() ? "" : " r:id=\"" + ARecordsId + "\"") +
         " recordCount=\"2\"><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:B3\" sheet=\"A\"/>"
         "</cacheSource><cacheFields count=\"2\"><cacheField name=\"K\" numFmtId=\"0\"><sharedItems count=\"2\">"
         "<s v=\"x\"/><s v=\"y\"/></sharedItems></cacheField><cacheField name=\"V\" numFmtId=\"0\"><sharedItems "
         "containsSemiMixedTypes=\"0\" containsString=\"0\" containsNumber=\"1\" minValue=\"1\" maxValue=\"2.5\"/>"
         "</cacheField></cacheFields></pivotCacheDefinition>";
}

// Two records whose values are of mixed kinds: the order of each record's
// values is the order of the cache fields and must stay.
std::string RecordsXml() {
  return kHead + "<pivotCacheRecords xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
         "\" count=\"2\"><r><x v=\"0\"/><n v=\"1\"/></r><r><n v=\"2.5\"/><x v=\"1\"/><m/><s v=\"t\"/></r>"
         "</pivotCacheRecords>";
}

std::string TableXml(const std::string& AName, int32_t ACacheId, const std::string& ARef = "D1:E4",
                     const std::string& ARoot = "pivotTableDefinition") {
  return kHead + "<" + ARoot + " xmlns=\"" + kMainNs + "\" xmlns:mc=\"" + kMcNs + "\" mc:Ignorable=\"xr\" xmlns:xr=\"" +
         kXrNs + "\" name=\"" + AName + "\" cacheId=\"" + std::to_string(ACacheId) +
         "\" dataCaption=\"Values\" xr:uid=\"{00000000-0000-0000-0000-00000000000A}\"><location ref=\"" + ARef +
         "\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"1\"/><pivotFields count=\"2\"><pivotField "
         "axis=\"axisRow\" showAll=\"0\"><items count=\"3\"><item x=\"0\"/><item x=\"1\"/><item t=\"default\"/>"
         "</items></pivotField><pivotField dataField=\"1\" showAll=\"0\"/></pivotFields><rowFields count=\"1\">"
         "<field x=\"0\"/></rowFields><dataFields count=\"1\"><dataField name=\"Sum of V\" fld=\"1\" baseField=\"0\" "
         "baseItem=\"0\"/></dataFields><extLst><ext uri=\"{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}\" "
         "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:pivotTableDefinition "
         "hideValuesRow=\"1\"/></ext></extLst></" + ARoot + ">";
}

// A package with sheets A and B. Caches: id, part number, definition and
// records bytes ("" for no records part). Tables: sheet (0 or 1), the
// sheet's relationship id, the part number, its bytes and the part number
// of the cache its own relationship names (0 for none).
struct TCache {
  int32_t Id;
  int32_t Part;
  std::string Definition = CacheXml();
  std::string Records = RecordsXml();
};
struct TTable {
  int32_t Sheet;
  std::string RId;
  int32_t Part;
  std::string Bytes;
  int32_t CachePart;
};

std::string PivotPackage(const std::vector<TCache>& ACaches, const std::vector<TTable>& ATables,
                         const std::vector<std::vector<std::string>>& AMoreWorkbookRels = {},
                         const TPartList& AMoreParts = {}) {
  TPartList parts = AMoreParts;
  std::string types = OverrideXml("/xl/workbook.xml", "spreadsheetml.sheet.main+xml") +
                      OverrideXml("/xl/worksheets/sheet1.xml", "spreadsheetml.worksheet+xml") +
                      OverrideXml("/xl/worksheets/sheet2.xml", "spreadsheetml.worksheet+xml");
  // With a theme, so that a write keeps the package's own.
  std::vector<std::vector<std::string>> workbookRels = {{"rId1", "worksheet", "worksheets/sheet1.xml"},
                                                        {"rId2", "worksheet", "worksheets/sheet2.xml"},
                                                        {"rId3", "theme", "theme/theme1.xml"}};
  types += OverrideXml("/xl/theme/theme1.xml", "theme+xml");
  parts.push_back({"xl/theme/theme1.xml", std::string(Xc12DefaultThemeText())});
  for (const auto& r : AMoreWorkbookRels) workbookRels.push_back(r);
  std::string entries;
  for (const TCache& c : ACaches) {
    const std::string n = std::to_string(c.Part);
    const std::string name = "pivotCache/pivotCacheDefinition" + n + ".xml";
    workbookRels.push_back({"rId" + std::to_string(10 + c.Part), "pivotCacheDefinition", name});
    entries += "<pivotCache cacheId=\"" + std::to_string(c.Id) + "\" r:id=\"rId" + std::to_string(10 + c.Part) + "\"/>";
    types += OverrideXml("/xl/" + name, "spreadsheetml.pivotCacheDefinition+xml");
    parts.push_back({"xl/" + name, c.Definition});
    if (!c.Records.empty()) {
      types += OverrideXml("/xl/pivotCache/pivotCacheRecords" + n + ".xml", "spreadsheetml.pivotCacheRecords+xml");
      parts.push_back({"xl/pivotCache/pivotCacheRecords" + n + ".xml", c.Records});
      parts.push_back({"xl/pivotCache/_rels/pivotCacheDefinition" + n + ".xml.rels",
                       RelsXml({{"rId1", "pivotCacheRecords", "pivotCacheRecords" + n + ".xml"}})});
    }
  }
  std::vector<std::vector<std::string>> sheetRels[2];
  for (const TTable& t : ATables) {
    const std::string n = std::to_string(t.Part);
    sheetRels[t.Sheet].push_back({t.RId, "pivotTable", "../pivotTables/pivotTable" + n + ".xml"});
    types += OverrideXml("/xl/pivotTables/pivotTable" + n + ".xml", "spreadsheetml.pivotTable+xml");
    parts.push_back({"xl/pivotTables/pivotTable" + n + ".xml", t.Bytes});
    if (t.CachePart > 0)
      parts.push_back({"xl/pivotTables/_rels/pivotTable" + n + ".xml.rels",
                       RelsXml({{"rId1", "pivotCacheDefinition",
                                 "../pivotCache/pivotCacheDefinition" + std::to_string(t.CachePart) + ".xml"}})});
  }
  parts.push_back({"[Content_Types].xml", ContentTypesXml(types)});
  parts.push_back({"_rels/.rels", RelsXml({{"rId1", "officeDocument", "xl/workbook.xml"}})});
  parts.push_back({"xl/workbook.xml", WorkbookXml({"A", "B"}, entries.empty() ? "" : "<pivotCaches>" + entries +
                                                                                         "</pivotCaches>")});
  parts.push_back({"xl/_rels/workbook.xml.rels", RelsXml(workbookRels)});
  for (int s = 0; s < 2; ++s) {
    const std::string n = std::to_string(s + 1);
    parts.push_back({"xl/worksheets/sheet" + n + ".xml",
                     kHead + "<worksheet xmlns=\"" + kMainNs + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>" + n +
                         "</v></c></row></sheetData></worksheet>"});
    if (!sheetRels[s].empty()) parts.push_back({"xl/worksheets/_rels/sheet" + n + ".xml.rels", RelsXml(sheetRels[s])});
  }
  return ZipOf(parts);
}

TCT_PivotCacheDefinitions& Caches(TXlsxWriteBook& ABook) {
  return dynamic_cast<TCT_PivotCacheDefinitions&>(ABook.Manager.Workbook().PivotCaches());
}
TCT_pivotTableDefinitions& Tables(TXlsxWriteBook& ABook, int32_t ASheet) {
  return dynamic_cast<TCT_pivotTableDefinitions&>(ABook.Sheet(ASheet).PivotTables());
}

std::string Warnings(const TXlsxWriteBook& ABook) {
  std::string out;
  for (int32_t i = 0; i < ABook.Messages.Count(); ++i) out += U8(ABook.Messages.Strings(i)) + "\n";
  return out;
}

// The workbook's pivotCache entries written, "id:target" in order, the
// target found through the workbook's relationships.
std::string CacheEntries(const std::string& ABytes) {
  const std::string workbook = ZipMember(ABytes, "xl/workbook.xml");
  const std::string rels = ZipMember(ABytes, "xl/_rels/workbook.xml.rels");
  std::string out;
  const std::regex entry("<pivotCache cacheId=\"([0-9]+)\" r:id=\"([^\"]+)\"");
  for (auto i = std::sregex_iterator(workbook.begin(), workbook.end(), entry); i != std::sregex_iterator(); ++i) {
    std::smatch target;
    const std::string id = (*i)[2].str();
    const std::regex byId("<Relationship [^>]*Id=\"" + id + "\"[^>]*Target=\"([^\"]+)\"|<Relationship [^>]*Target=\"([^\"]+)\"[^>]*Id=\"" + id + "\"");
    std::string t = "?";
    if (std::regex_search(rels, target, byId)) t = target[1].matched ? target[1].str() : target[2].str();
    out += (out.empty() ? "" : " ") + (*i)[1].str() + ":" + t;
  }
  return out;
}

// The cache definition a written table part relates to ("" for none).
std::string TableCacheTarget(const std::string& ABytes, const std::string& ATablePart) {
  const std::string rels = ZipMember(ABytes, "xl/pivotTables/_rels/" + ATablePart + ".rels");
  std::smatch m;
  if (!std::regex_search(rels, m, std::regex("Target=\"\\.\\./([^\"]+)\""))) return "";
  return m[1].str();
}

// The members of two packages that differ ("" when they are the same).
std::string PackageDifferences(const std::string& AFirst, const std::string& ASecond) {
  std::string out;
  const TPartList a = ZipParts(AFirst), b = ZipParts(ASecond);
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // The core properties hold the time of the write.
    if (i < a.size() && i < b.size() && a[i].first == "docProps/core.xml" && b[i].first == a[i].first) continue;
    if (i >= a.size() || i >= b.size() || a[i].first != b[i].first) {
      out += "member " + std::to_string(i) + ": " + (i < a.size() ? a[i].first : "-") + " / " +
             (i < b.size() ? b[i].first : "-") + "\n";
      continue;
    }
    if (a[i].second != b[i].second) out += a[i].first + ":\n" + a[i].second + "\n" + b[i].second + "\n";
  }
  return out;
}

// The XML text without the blanks the writer puts before the end of a tag.
std::string Compact(std::string AText) {
  for (const auto& [blank, end] : {std::pair{"\\s+/>", "/>"}, {"\\s+>", ">"}, {">\\s+<", "><"}})
    AText = std::regex_replace(AText, std::regex(blank), end);
  return AText;
}

std::string CacheIdOf(const std::string& APart) {
  std::smatch m;
  return std::regex_search(APart, m, std::regex(" cacheId=\"([0-9]+)\"")) ? m[1].str() : "";
}

TEST(ReadWriteXLSXPivot, TablesAreTiedToTheirCachesAndWrittenBackWhole) {
  const std::string input = PivotPackage({{7, 1}}, {{1, "rId1", 1, TableXml("P", 7), 1}});
  TXlsxWriteBook book;
  book.Read(input);
  TCT_PivotCacheDefinitions& caches = Caches(book);
  ASSERT_EQ(caches.Count(), 1) << Warnings(book);
  TCT_pivotCacheDefinition* cache = caches.Find(7);
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(cache->Records(), nullptr);
  EXPECT_EQ(cache->Records()->RecordCount(), 2);
  ASSERT_EQ(Tables(book, 1).Count(), 1);
  EXPECT_EQ(Tables(book, 1).Items(0)->Cache(), cache);
  EXPECT_EQ(Tables(book, 1).FindByCache(cache), Tables(book, 1).Items(0));
  EXPECT_EQ(cache->UsageCount(), 1);
  EXPECT_EQ(Tables(book, 0).Count(), 0);

  const std::string bytes = book.SaveBytes();
  EXPECT_EQ(Warnings(book), "");
  EXPECT_EQ(CacheEntries(bytes), "0:pivotCache/pivotCacheDefinition1.xml");
  const std::string table = Compact(ZipMember(bytes, "xl/pivotTables/pivotTable1.xml"));
  EXPECT_EQ(CacheIdOf(table), "0");
  EXPECT_EQ(TableCacheTarget(bytes, "pivotTable1.xml"), "pivotCache/pivotCacheDefinition1.xml");
  // The root's other attributes and the extension list come back as read.
  for (const std::string& kept : {"xmlns:mc=\"" + kMcNs + "\"", std::string("mc:Ignorable=\"xr\""),
                                  std::string("xr:uid=\"{00000000-0000-0000-0000-00000000000A}\""),
                                  std::string("<x14:pivotTableDefinition hideValuesRow=\"1\"/>")})
    EXPECT_NE(table.find(kept), std::string::npos) << kept << "\n" << table;
  // The records keep each record's values in their order.
  const std::string records = Compact(ZipMember(bytes, "xl/pivotCache/pivotCacheRecords1.xml"));
  EXPECT_NE(records.find("<r><x v=\"0\"/><n v=\"1\"/></r><r><n v=\"2.5\"/><x v=\"1\"/><m/><s v=\"t\"/></r>"),
            std::string::npos)
      << records;
  EXPECT_NE(ZipMember(bytes, "xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels").find("pivotCacheRecords1.xml"),
            std::string::npos);

  const std::filesystem::path file = MakeTempDir("pivot_whole") / "pivot.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  // Written once, the package is what the writer writes.
  TXlsxWriteBook again;
  EXPECT_EQ(PackageDifferences(again.ReadAndWrite(bytes), bytes), "");
}

TEST(ReadWriteXLSXPivot, TablesOfASheetFollowTheNumbersOfTheirRelationshipIds) {
  TXlsxWriteBook book;
  book.Read(PivotPackage({{0, 1}}, {{0, "rId10", 1, TableXml("Ten", 0), 1}, {0, "rId2", 2, TableXml("Two", 0), 1}}));
  ASSERT_EQ(Tables(book, 0).Count(), 2) << Warnings(book);
  EXPECT_EQ(Tables(book, 0).Items(0)->Definition()->Name(), u"Two");
  EXPECT_EQ(Tables(book, 0).Items(1)->Definition()->Name(), u"Ten");
  EXPECT_EQ(Caches(book).Items(0)->UsageCount(), 2);
}

// What a package of caches and tables becomes: the warnings of the read
// (their count), the caches the model holds, and what the written package
// holds (the workbook's entries, and each table part's cache id and the
// cache definition it relates to).
struct TPackageCase {
  const char* Name;
  std::vector<TCache> Caches;
  std::vector<TTable> Tables;
  std::vector<std::vector<std::string>> MoreWorkbookRels;
  TPartList MoreParts;
  int32_t Warnings;
  int32_t ModelCaches;
  std::string Entries;
  // table part name -> "cacheId>cache part"
  std::vector<std::pair<std::string, std::string>> WrittenTables;
  // The package checker finds nothing wrong with the input.
  bool Sound = true;
};

TEST(ReadWriteXLSXPivot, CachesAreRenumberedAndTheUnreadablePartsKeptAsRead) {
  const auto dataLess = [] {
    TCache c{5, 2, CacheXml(""), ""};
    return c;
  };
  const std::vector<TPackageCase> cases = {
      // The caches written are numbered without gaps.
      {"an unused cache is left out, the used one is renumbered",
       {{3, 1}, {5, 2}},
       {{0, "rId1", 1, TableXml("P", 5), 2}},
       {},
       {},
       0,
       2,
       "0:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"}}},
      {"a slicer cache of the workbook keeps the unused cache",
       {{3, 1}, {5, 2}},
       {{0, "rId1", 1, TableXml("P", 5), 2}},
       {{"rId30", "slicerCache", "slicerCaches/slicerCache1.xml"}},
       {{"xl/slicerCaches/slicerCache1.xml",
         kHead + "<slicerCacheDefinition xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
                 "name=\"Slicer_K\" sourceName=\"K\"><data><tabular pivotCacheId=\"1\"><items count=\"0\"/>"
                 "</tabular></data></slicerCacheDefinition>"}},
       0,
       2,
       "0:pivotCache/pivotCacheDefinition1.xml 1:pivotCache/pivotCacheDefinition2.xml",
       {{"pivotTable1.xml", "1>pivotCache/pivotCacheDefinition2.xml"}}},
      {"the table's own relationship wins over its cache id",
       {{3, 1}, {5, 2}},
       {{0, "rId1", 1, TableXml("P", 3), 2}},
       {},
       {},
       0,
       2,
       "0:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"}}},
      {"a table without a relationship finds its cache by id; two tables share one cache",
       {{4, 1}},
       {{0, "rId1", 1, TableXml("P", 4), 0}, {1, "rId1", 2, TableXml("Q", 4), 1}},
       {},
       {},
       0,
       1,
       "0:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"},
        {"pivotTable2.xml", "0>pivotCache/pivotCacheDefinition1.xml"}}},
      {"a cache without records is written without records",
       {dataLess()},
       {{0, "rId1", 1, TableXml("P", 5), 2}},
       {},
       {},
       0,
       1,
       "0:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"}}},
      {"a cache id without a cache: the table is kept as read and its id is taken by no cache",
       {{1, 2}},
       {{0, "rId1", 1, TableXml("Lost", 0), 0}, {0, "rId2", 2, TableXml("P", 1), 2}},
       {},
       {},
       1,
       1,
       "1:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "0>"}, {"pivotTable2.xml", "1>pivotCache/pivotCacheDefinition1.xml"}}},
      {"a table part of another root keeps its cache and the cache's other tables as read",
       {{6, 1}, {2, 2}},
       {{0, "rId1", 1, TableXml("Bad", 6, "D1:E4", "pivotCacheDefinition"), 1},
        {1, "rId1", 2, TableXml("Good", 6), 1},
        {1, "rId2", 3, TableXml("Other", 2), 2}},
       {},
       {},
       1,
       1,
       "0:pivotCache/pivotCacheDefinition2.xml 6:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "6>pivotCache/pivotCacheDefinition1.xml"},
        {"pivotTable2.xml", "6>pivotCache/pivotCacheDefinition1.xml"},
        {"pivotTable3.xml", "0>pivotCache/pivotCacheDefinition2.xml"}}},
      {"records that are not XML keep the cache and its table as read",
       {{0, 1, CacheXml(), "\x01\x02 not xml <<"}, {1, 2}},
       {{0, "rId1", 1, TableXml("Kept", 0), 1}, {0, "rId2", 2, TableXml("Read", 1), 2}},
       {},
       {},
       1,
       1,
       "0:pivotCache/pivotCacheDefinition1.xml 1:pivotCache/pivotCacheDefinition2.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"},
        {"pivotTable2.xml", "1>pivotCache/pivotCacheDefinition2.xml"}},
       false},
      {"a cache definition of another root is kept as read with its table",
       {{0, 1, RecordsXml(), ""}, {1, 2}},
       {{0, "rId1", 1, TableXml("Kept", 0), 1}, {0, "rId2", 2, TableXml("Read", 1), 2}},
       {},
       {},
       1,
       1,
       "0:pivotCache/pivotCacheDefinition1.xml 1:pivotCache/pivotCacheDefinition2.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"},
        {"pivotTable2.xml", "1>pivotCache/pivotCacheDefinition2.xml"}}},
      {"a location outside the sheet is warned of and written as read",
       {{0, 1}},
       {{0, "rId1", 1, TableXml("Far", 0, "XFD1048576:XFE1048577"), 1}},
       {},
       {},
       1,
       1,
       "0:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "0>pivotCache/pivotCacheDefinition1.xml"}}},
  };
  for (const TPackageCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string input = PivotPackage(c.Caches, c.Tables, c.MoreWorkbookRels, c.MoreParts);
    TXlsxWriteBook book;
    book.Read(input);
    EXPECT_EQ(book.Messages.Count(), c.Warnings) << Warnings(book);
    EXPECT_EQ(Caches(book).Count(), c.ModelCaches);
    const std::string bytes = book.SaveBytes();
    EXPECT_EQ(CacheEntries(bytes), c.Entries);
    for (const auto& [part, expected] : c.WrittenTables) {
      const std::string table = ZipMember(bytes, "xl/pivotTables/" + part);
      EXPECT_EQ(CacheIdOf(table) + ">" + TableCacheTarget(bytes, part), expected) << part;
    }
    // Every part kept as read is stored once, unchanged.
    for (const TTable& t : c.Tables) {
      if (t.Bytes.find("<pivotCacheDefinition") != std::string::npos)
        EXPECT_EQ(ZipMember(bytes, "xl/pivotTables/pivotTable" + std::to_string(t.Part) + ".xml"), t.Bytes);
    }
    const std::filesystem::path file = MakeTempDir("pivot_cases") / "pivot.xlsx";
    WriteFileBytes(file, bytes);
    if (c.Sound) EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
    TXlsxWriteBook again;
    EXPECT_EQ(PackageDifferences(again.ReadAndWrite(bytes), bytes), "") << "second write";
  }
}

// The values of record I of the million-record part below.
void ExpectMillionRecordValues(const pivot::TCT_PivotCacheRecords& ARecords) {
  ASSERT_EQ(ARecords.RecordCount(), 1000000);
  std::vector<pivot::TPivotRecordValue> values;
  int32_t wrong = 0;
  for (int32_t i = 0; i < ARecords.RecordCount() && wrong < 5; ++i) {
    ARecords.Store()->Values(i, values);
    const bool rare = i % 1000 == 0;
    const bool same =
        values.size() == (rare ? 6u : 2u) && values[0].Kind == pivot::TPivotRecordKind::Number &&
        values[0].Number == i && values[1].Kind == pivot::TPivotRecordKind::Index && values[1].Index == uint32_t(i % 7) &&
        (!rare || (values[2].Text == (i % 2000 ? u"t" : u"u") && values[3].Kind == pivot::TPivotRecordKind::Date &&
                   values[3].Number == 45000.5 && values[4].Boolean && values[5].Kind == pivot::TPivotRecordKind::Missing &&
                   values[2].Element == nullptr));
    if (!same) ADD_FAILURE() << "record " << i << " (" << ++wrong << ")";
  }
}

// A million records (a part of some 38 MB) are read into the model and
// written back byte for byte (the part is in the form the writer gives), and
// the written part reads back value for value; ten thousand cache fields are
// read into the model and written back whole.
TEST(ReadWriteXLSXPivot, HugeCachesReadAndWriteWithinBounds) {
  // The writer's form: each tag followed by a carriage return.
  std::string records = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r<pivotCacheRecords xmlns=\"" +
                        kMainNs + "\"\r\ncount=\"1000000\" >\r";
  for (int32_t i = 0; i < 1000000; ++i) {
    records += "<r>\r<n v=\"" + std::to_string(i) + "\" />\r<x v=\"" + std::to_string(i % 7) + "\" />\r";
    if (i % 1000 == 0)
      records += std::string("<s v=\"") + (i % 2000 ? "t" : "u") +
                 "\" />\r<d v=\"2023-03-15T12:00:00Z\" />\r<b v=\"1\" />\r<m/>\r";
    records += "</r>\r";
  }
  records += "</pivotCacheRecords>\r";
  std::string fields = kHead + "<pivotCacheDefinition xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs +
                       "\" r:id=\"rId1\"><cacheSource type=\"worksheet\"><worksheetSource ref=\"A1:B3\" "
                       "sheet=\"A\"/></cacheSource><cacheFields count=\"10000\">";
  for (int32_t i = 0; i < 10000; ++i) fields += "<cacheField name=\"F" + std::to_string(i) + "\" numFmtId=\"0\"><sharedItems/></cacheField>";
  fields += "</cacheFields></pivotCacheDefinition>";
  ASSERT_LT(records.size(), size_t(TCT_pivotCacheDefinition::kMaxModelledRecordsBytes));
  const std::string input = PivotPackage({{0, 1, fields, records}}, {{0, "rId1", 1, TableXml("P", 0), 1}});
  records.clear();
  TXlsxWriteBook book;
  book.Read(input);
  ASSERT_EQ(Caches(book).Count(), 1) << Warnings(book);
  const TCT_pivotCacheDefinition& cache = *Caches(book).Items(0);
  ASSERT_NE(cache.Records(), nullptr);
  EXPECT_TRUE(cache.RecordsBytes().empty());
  ExpectMillionRecordValues(*cache.Records());
  EXPECT_EQ(cache.Definition()->CacheFields()->CacheFieldXpgList()->Count(), 10000);
  const std::string bytes = book.SaveBytes();
  EXPECT_TRUE(ZipMember(bytes, "xl/pivotCache/pivotCacheRecords1.xml") ==
              ZipMember(input, "xl/pivotCache/pivotCacheRecords1.xml"));
  EXPECT_EQ(CountOf(ZipMember(bytes, "xl/pivotCache/pivotCacheDefinition1.xml"), "<cacheField "), 10000);
  TXlsxWriteBook again;
  again.Read(bytes);
  ASSERT_EQ(Caches(again).Count(), 1) << Warnings(again);
  ASSERT_NE(Caches(again).Items(0)->Records(), nullptr);
  ExpectMillionRecordValues(*Caches(again).Items(0)->Records());
}

// A records part over the modelled size is kept as its bytes, not read,
// and written back unchanged.
TEST(ReadWriteXLSXPivot, RecordsOverTheModelledSizeKeptAsTheirBytes) {
  std::string records = kHead + "<pivotCacheRecords xmlns=\"" + kMainNs + "\">";
  const std::string record = "<r><x v=\"0\"/></r>";
  const size_t count = size_t(TCT_pivotCacheDefinition::kMaxModelledRecordsBytes) / record.size() + 1;
  records.reserve(records.size() + count * record.size() + 32);
  for (size_t i = 0; i < count; ++i) records += record;
  records += "</pivotCacheRecords>";
  ASSERT_GT(records.size(), size_t(TCT_pivotCacheDefinition::kMaxModelledRecordsBytes));
  const std::string input = PivotPackage({{0, 1, CacheXml(), records}}, {{0, "rId1", 1, TableXml("P", 0), 1}});
  const size_t size = records.size();
  records = std::string();
  TXlsxWriteBook book;
  book.Read(input);
  ASSERT_EQ(Caches(book).Count(), 1) << Warnings(book);
  const TCT_pivotCacheDefinition& cache = *Caches(book).Items(0);
  EXPECT_EQ(cache.Records(), nullptr);
  EXPECT_EQ(cache.RecordsBytes().size(), size);
  const std::string bytes = book.SaveBytes();
  EXPECT_TRUE(ZipMember(bytes, "xl/pivotCache/pivotCacheRecords1.xml") ==
              ZipMember(input, "xl/pivotCache/pivotCacheRecords1.xml"));
}

TEST(ReadWriteXLSXPivot, OpenpyxlReadsTheTablesBack) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path file = MakeTempDir("pivot_openpyxl") / "pivot.xlsx";
  WriteFileBytes(file, TXlsxWriteBook().ReadAndWrite(PivotPackage(
                           {{3, 1}, {9, 2}}, {{0, "rId1", 1, TableXml("P", 9), 2}, {1, "rId4", 2, TableXml("Q", 3), 1}})));
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "for ws in wb:\n"
      "  for p in ws._pivots:\n"
      "    print(ws.title, p.name, p.cacheId, p.location.ref, [f.x for f in p.rowFields], len(p.cache.records.r))\n",
      {file.string()});
  EXPECT_EQ(r.Output, "A P 1 D1:E4 [0] 2\nB Q 0 D1:E4 [0] 2\n");
}

}  // namespace
}  // namespace xls::test
