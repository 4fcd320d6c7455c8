// Pivot caches and pivot tables of small packages read into the workbook's
// pivot lists and written from them: each table tied to its cache, the
// caches renumbered 0, 1, 2 ... with every table naming its own cache
// still, a cache no table uses left out and the ids kept when something
// else in the package (a slicer cache) refers to the caches by id, and the
// parts that cannot be read (no XML, another
// document element, a cache id without a cache) kept as read, with their
// cache and its other tables, under the ids they had.

#include <gtest/gtest.h>

#include <cctype>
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

// Caches that other parts name keep their ids (the first of two claiming
// one id), the others take the lowest ids left, the written ones first.
TEST(ReadWriteXLSXPivot, EnumeratePassesOverTheIdsOfReferredCaches) {
  TCT_PivotCacheDefinitions caches;
  const std::vector<std::pair<int32_t, bool>> read = {{7, true}, {9, false}, {7, true}, {0, false}, {2, true}};
  for (const auto& [id, referred] : read) {
    TCT_pivotCacheDefinition* cache = caches.Add();
    cache->SetCacheId(id);
    cache->SetReferred(referred);
  }
  caches.KeepId(1);
  caches.Enumerate([&](const TCT_pivotCacheDefinition& ACache) { return &ACache != caches.Items(1); });
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < caches.Count(); ++i) ids.push_back(caches.Items(i)->CacheId());
  EXPECT_EQ(ids, (std::vector<int32_t>{7, 4, 0, 3, 2}));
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
      {"a slicer cache of the workbook keeps the unused cache and the ids",
       {{3, 1}, {5, 2}},
       {{0, "rId1", 1, TableXml("P", 5), 2}},
       {{"rId30", "slicerCache", "slicerCaches/slicerCache1.xml"}},
       {{"xl/slicerCaches/slicerCache1.xml",
         kHead + "<slicerCacheDefinition xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" "
                 "name=\"Slicer_K\" sourceName=\"K\"><data><tabular pivotCacheId=\"1\"><items count=\"0\"/>"
                 "</tabular></data></slicerCacheDefinition>"}},
       0,
       2,
       "3:pivotCache/pivotCacheDefinition1.xml 5:pivotCache/pivotCacheDefinition2.xml",
       {{"pivotTable1.xml", "5>pivotCache/pivotCacheDefinition2.xml"}}},
      {"a timeline cache of the workbook keeps the ids too",
       {{3, 1}, {5, 2}},
       {{0, "rId1", 1, TableXml("P", 3), 1}},
       {{"rId31", "timelineCache", "timelineCaches/timelineCache1.xml"}},
       {{"xl/timelineCaches/timelineCache1.xml",
         kHead + "<timelineCacheDefinition xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2010/11/main\" "
                 "name=\"NativeTimeline_D\" sourceName=\"D\"><state pivotCacheId=\"5\"/></timelineCacheDefinition>"}},
       0,
       2,
       "3:pivotCache/pivotCacheDefinition1.xml 5:pivotCache/pivotCacheDefinition2.xml",
       {{"pivotTable1.xml", "3>pivotCache/pivotCacheDefinition1.xml"}}},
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
      {"a table kept as read on a later sheet keeps its part name from the tables written before it",
       {{6, 1}, {2, 2}},
       {{1, "rId1", 1, TableXml("Bad", 6, "D1:E4", "pivotCacheDefinition"), 1},
        {0, "rId1", 2, TableXml("Good", 2), 2}},
       {},
       {},
       1,
       1,
       "0:pivotCache/pivotCacheDefinition2.xml 6:pivotCache/pivotCacheDefinition1.xml",
       {{"pivotTable1.xml", "6>pivotCache/pivotCacheDefinition1.xml"},
        {"pivotTable2.xml", "0>pivotCache/pivotCacheDefinition2.xml"}}},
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
      if (t.Bytes.find("<pivotCacheDefinition") != std::string::npos) {
        EXPECT_EQ(ZipMember(bytes, "xl/pivotTables/pivotTable" + std::to_string(t.Part) + ".xml"), t.Bytes);
      }
    }
    const std::filesystem::path file = MakeTempDir("pivot_cases") / "pivot.xlsx";
    WriteFileBytes(file, bytes);
    if (c.Sound) {
      EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
    }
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
                        kMainNs + "\" count=\"1000000\">\r";
  for (int32_t i = 0; i < 1000000; ++i) {
    records += "<r>\r<n v=\"" + std::to_string(i) + "\"/>\r<x v=\"" + std::to_string(i % 7) + "\"/>\r";
    if (i % 1000 == 0)
      records += std::string("<s v=\"") + (i % 2000 ? "t" : "u") +
                 "\"/>\r<d v=\"2023-03-15T12:00:00Z\"/>\r<b v=\"1\"/>\r<m/>\r";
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

// Pivot parts that name the spreadsheet namespace under a prefix are read;
// the writer writes elements without one, so each written part must declare
// the namespace as its default, and the cache's relationships namespace
// with it: openpyxl then reads the table and its records.
TEST(ReadWriteXLSXPivot, PartsWithAPrefixedNamespaceAreWrittenInTheirNamespace) {
  const auto prefixed = [](const std::string& AXml) {
    std::string text = std::regex_replace(AXml, std::regex("<(/?)([A-Za-z]+)([ />])"), "<$1x:$2$3");
    return std::regex_replace(text, std::regex(" xmlns=\""), " xmlns:x=\"");
  };
  const std::string input = PivotPackage({{5, 1, prefixed(CacheXml()), prefixed(RecordsXml())}},
                                         {{0, "rId1", 1, prefixed(TableXml("P", 5)), 1}});
  ASSERT_NE(ZipMember(input, "xl/pivotTables/pivotTable1.xml").find("<x:pivotFields "), std::string::npos);
  TXlsxWriteBook book;
  const std::string bytes = book.ReadAndWrite(input);
  ASSERT_EQ(Tables(book, 0).Count(), 1) << Warnings(book);
  for (const char* part : {"xl/pivotTables/pivotTable1.xml", "xl/pivotCache/pivotCacheDefinition1.xml",
                           "xl/pivotCache/pivotCacheRecords1.xml"}) {
    const std::string written = ZipMember(bytes, part);
    EXPECT_NE(written.find("xmlns=\"" + kMainNs + "\""), std::string::npos) << part << "\n" << written;
  }
  EXPECT_NE(ZipMember(bytes, "xl/pivotCache/pivotCacheDefinition1.xml").find("xmlns:r=\"" + kRelNs + "\""),
            std::string::npos);
  const std::filesystem::path file = MakeTempDir("pivot_prefixed") / "pivot.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "print([(p.name, p.location.ref, len(p.cache.records.r)) for ws in wb for p in ws._pivots])\n",
      {file.string()});
  EXPECT_EQ(r.Output, "[('P', 'D1:E4', 2)]\n");
}

// A cache a program makes has read no namespace declarations: its part
// still declares the spreadsheet namespace.
TEST(ReadWriteXLSXPivot, ACacheMadeByAProgramIsWrittenInTheSpreadsheetNamespace) {
  TCT_PivotCacheDefinitions caches;
  caches.Add()->Definition()->SetRefreshOnLoad(true);
  TMemoryStream stream;
  caches.SaveToStream(stream, 0);
  const std::string text(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
  EXPECT_NE(text.find("<pivotCacheDefinition xmlns=\"" + kMainNs + "\""), std::string::npos) << text;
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

// The package's parts with AText put before the first AEnd of the part
// AName (the whole part when AEnd is empty), or the part added.
void Edit(TPartList& AParts, const std::string& AName, const std::string& AText, const std::string& AEnd = "") {
  for (auto& part : AParts)
    if (part.first == AName) {
      if (AEnd.empty())
        part.second = AText;
      else
        part.second.insert(part.second.find(AEnd), AText);
      return;
    }
  AParts.emplace_back(AName, AText);
}

// Caches 3 and 7 over sheet A's data, table P3 on cache 3 and P7 on cache
// 7 (both on sheet B), a slicer and a timeline on cache 7: the slicer
// cache and the timeline cache, related from the workbook and listed in the
// workbook's extension list (the slicer's beside the cache it uses), name
// the cache by id and the table by sheet and name; the slicer and the
// timeline are related from sheet B and listed in its extension list. The
// timeline cache's id is one the writer gives a part of its own; sheet B
// has the sheet id 5, which the caches name it by.
std::string SlicerPackage() {
  const std::string x14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
  const std::string x15 = "http://schemas.microsoft.com/office/spreadsheetml/2010/11/main";
  const std::string msRels = "http://schemas.microsoft.com/office/2007/relationships/";
  const std::string timelineRels = "http://schemas.microsoft.com/office/2011/relationships/";
  TPartList parts = ZipParts(PivotPackage(
      {{3, 1}, {7, 2}}, {{1, "rId1", 1, TableXml("P3", 3), 1}, {1, "rId2", 2, TableXml("P7", 7, "H1:I4"), 2}}));
  Edit(parts, "xl/workbook.xml",
       "<extLst><ext uri=\"{876F7934-8845-4945-9796-88D515C7AA90}\" xmlns:x14=\"" + x14 +
           "\"><x14:pivotCaches><pivotCache cacheId=\"7\" r:id=\"rId12\"/></x14:pivotCaches></ext>"
           "<ext uri=\"{BBE1A952-AA13-448e-AADC-164F8A28A991}\" xmlns:x14=\"" + x14 +
           "\"><x14:slicerCaches><x14:slicerCache r:id=\"rId20\"/></x14:slicerCaches></ext>"
           "<ext uri=\"{D0CA8CA8-9F24-4464-BF8E-62219DCF47F9}\" xmlns:x15=\"" + x15 +
           "\"><x15:timelineCacheRefs><x15:timelineCacheRef r:id=\"rId4\"/></x15:timelineCacheRefs></ext></extLst>",
       "</workbook>");
  for (auto& part : parts)
    if (part.first == "xl/workbook.xml") {
      const size_t at = part.second.find("name=\"B\" sheetId=\"2\"");
      part.second.replace(at + std::string("name=\"B\" sheetId=\"").size(), 1, "5");
    }
  Edit(parts, "xl/_rels/workbook.xml.rels",
       "<Relationship Id=\"rId20\" Type=\"" + msRels + "slicerCache\" Target=\"slicerCaches/slicerCache1.xml\"/>"
       "<Relationship Id=\"rId4\" Type=\"" + timelineRels + "timelineCache\" Target=\"timelineCaches/timelineCache1.xml\"/>",
       "</Relationships>");
  Edit(parts, "[Content_Types].xml",
       "<Override PartName=\"/xl/slicerCaches/slicerCache1.xml\" ContentType=\"application/vnd.ms-excel.slicerCache+xml\"/>"
       "<Override PartName=\"/xl/slicers/slicer1.xml\" ContentType=\"application/vnd.ms-excel.slicer+xml\"/>"
       "<Override PartName=\"/xl/timelineCaches/timelineCache1.xml\" "
       "ContentType=\"application/vnd.ms-excel.timelineCache+xml\"/>"
       "<Override PartName=\"/xl/timelines/timeline1.xml\" ContentType=\"application/vnd.ms-excel.timeline+xml\"/>",
       "</Types>");
  Edit(parts, "xl/timelineCaches/timelineCache1.xml",
       kHead + "<timelineCacheDefinition xmlns=\"" + x15 + "\" name=\"NativeTimeline_D\" sourceName=\"D\">"
               "<pivotTables><pivotTable tabId=\"5\" name=\"P7\"/></pivotTables><state minimalRefreshVersion=\"6\" "
               "lastRefreshVersion=\"6\" pivotCacheId=\"7\" filterType=\"unknown\"><bounds "
               "startDate=\"2020-01-01T00:00:00\" endDate=\"2021-01-01T00:00:00\"/></state></timelineCacheDefinition>");
  Edit(parts, "xl/timelines/timeline1.xml",
       kHead + "<timelines xmlns=\"" + x15 + "\"><timeline name=\"D\" cache=\"NativeTimeline_D\" caption=\"D\" "
               "level=\"2\" selectionLevel=\"2\" scrollPosition=\"2020-01-01T00:00:00\"/></timelines>");
  Edit(parts, "xl/slicerCaches/slicerCache1.xml",
       kHead + "<slicerCacheDefinition xmlns=\"" + x14 + "\" name=\"Slicer_K\" sourceName=\"K\"><pivotTables>"
               "<pivotTable tabId=\"5\" name=\"P7\"/></pivotTables><data><tabular pivotCacheId=\"7\"><items count=\"2\">"
               "<i x=\"0\" s=\"1\"/><i x=\"1\" s=\"1\"/></items></tabular></data></slicerCacheDefinition>");
  Edit(parts, "xl/slicers/slicer1.xml",
       kHead + "<slicers xmlns=\"" + x14 + "\"><slicer name=\"K\" cache=\"Slicer_K\" caption=\"K\" rowHeight=\"241300\"/>"
               "</slicers>");
  Edit(parts, "xl/worksheets/_rels/sheet2.xml.rels",
       "<Relationship Id=\"rId9\" Type=\"" + msRels + "slicer\" Target=\"../slicers/slicer1.xml\"/>"
       "<Relationship Id=\"rId10\" Type=\"" + timelineRels + "timeline\" Target=\"../timelines/timeline1.xml\"/>",
       "</Relationships>");
  const auto cell = [](const std::string& ARef, const std::string& AValue) {
    return std::isdigit(static_cast<unsigned char>(AValue[0]))
               ? "<c r=\"" + ARef + "\"><v>" + AValue + "</v></c>"
               : "<c r=\"" + ARef + "\" t=\"inlineStr\"><is><t>" + AValue + "</t></is></c>";
  };
  Edit(parts, "xl/worksheets/sheet1.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs + "\"><sheetData><row r=\"1\">" + cell("A1", "K") + cell("B1", "V") +
           "</row><row r=\"2\">" + cell("A2", "x") + cell("B2", "1") + "</row><row r=\"3\">" + cell("A3", "y") +
           cell("B3", "2.5") + "</row></sheetData></worksheet>");
  Edit(parts, "xl/worksheets/sheet2.xml",
       kHead + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kRelNs + "\"><sheetData/><extLst>"
               "<ext uri=\"{A8765BA9-456A-4dab-B4F3-ACF838C121DE}\" xmlns:x14=\"" + x14 + "\"><x14:slicerList>"
               "<x14:slicer r:id=\"rId9\"/></x14:slicerList></ext><ext uri=\"{7E03D99C-DC04-49d9-9315-930204A7B6E9}\" "
               "xmlns:x15=\"" + x15 + "\"><x15:timelines><x15:timeline r:id=\"rId10\"/></x15:timelines></ext>"
               "</extLst></worksheet>");
  return ZipOf(parts);
}

// What names caches by id besides the tables (a slicer cache and a
// timeline cache here) keeps its links: the caches keep the ids they were
// read with, and every link of the written package holds (pivot_links.py),
// as read and once more. The lists of the slicer and timeline parts in the
// workbook's and the sheet's extensions come back as read, each id naming
// a relationship of the kind it named (part_lists.py), the timeline
// cache's under a new id; the list of caches in the workbook's extensions
// names a cache written anew, which it is not written with.
TEST(ReadWriteXLSXPivot, CachesNamedBySlicersKeepTheirIds) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("pivot_slicer");
  const std::string input = SlicerPackage();
  WriteFileBytes(dir / "input.xlsx", input);
  ASSERT_EQ(RunOracle("pivot_links.py", {(dir / "input.xlsx").string()}).Output, "");
  TXlsxWriteBook book;
  book.Read(input);
  ASSERT_EQ(Caches(book).Count(), 2) << Warnings(book);
  const std::string bytes = book.SaveBytes();
  EXPECT_EQ(Warnings(book),
            "W2007: The extension {876F7934-8845-4945-9796-88D515C7AA90} of the workbook names the relationship rId12, "
            "which no part written back has; it is left out\n");
  EXPECT_EQ(CacheEntries(bytes), "3:pivotCache/pivotCacheDefinition1.xml 7:pivotCache/pivotCacheDefinition2.xml");
  EXPECT_EQ(CacheIdOf(ZipMember(bytes, "xl/pivotTables/pivotTable2.xml")), "7");
  // The caches name sheet B by the id it is written with.
  const auto renumbered = [&](const std::string& AName) {
    std::string text = ZipMember(input, AName);
    text.replace(text.find("tabId=\"5\""), 9, "tabId=\"2\"");
    return text;
  };
  EXPECT_EQ(ZipMember(bytes, "xl/slicerCaches/slicerCache1.xml"), renumbered("xl/slicerCaches/slicerCache1.xml"));
  EXPECT_EQ(ZipMember(bytes, "xl/timelineCaches/timelineCache1.xml"),
            renumbered("xl/timelineCaches/timelineCache1.xml"));
  const std::filesystem::path file = dir / "written.xlsx";
  WriteFileBytes(file, bytes);
  EXPECT_EQ(RunOracle("pivot_links.py", {file.string()}).Output, "");
  EXPECT_EQ(PackageFaults(file), std::vector<std::string>{});
  const std::string lists = RunOracle("part_lists.py", {(dir / "input.xlsx").string()}).Output;
  EXPECT_EQ(CountOf(lists, "\n"), 5) << lists;
  EXPECT_EQ(CountOf(lists, "->?"), 0) << lists;
  const std::string written = RunOracle("part_lists.py", {file.string()}).Output;
  // The list of caches is the only one left out.
  EXPECT_EQ(written, lists.substr(lists.find('\n') + 1));
  EXPECT_NE(written.find("timelineCacheRef"), std::string::npos);
  const TCommandResult r = RunPython(
      "import sys, openpyxl\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "print(sorted((p.name, p.cacheId) for ws in wb for p in ws._pivots))\n",
      {file.string()});
  EXPECT_EQ(r.Output, "[('P3', 3), ('P7', 7)]\n");
  TXlsxWriteBook again;
  EXPECT_EQ(PackageDifferences(again.ReadAndWrite(bytes), bytes), "") << "second write";
}

// A relationships part that holds a relationship with neither Id nor
// Target besides the cache's records (make_pivot_cache_kinds.py's
// damaged_rels.xlsx): that relationship is left out with a warning, the
// rest of the package is read, the cache with its records and tables too.
TEST(ReadWriteXLSXPivot, ARelationshipWithoutIdOrTargetIsLeftOut) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("pivot_damaged_rels");
  const TCommandResult made = RunOracle("make_pivot_cache_kinds.py", {dir.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXlsxWriteBook book;
  book.Read(ReadFileBytes(dir / "damaged_rels.xlsx"));
  EXPECT_EQ(Warnings(book),
            "W2007: The relationships part \"xl/pivotCache/_rels/pivotCacheDefinition2.xml.rels\" holds a "
            "relationship without Id or Target; it is left out\n");
  ASSERT_EQ(Caches(book).Count(), 2);
  ASSERT_NE(Caches(book).Items(0)->Records(), nullptr);
  EXPECT_EQ(Caches(book).Items(0)->Records()->RecordCount(), 6);
}

// A cache over a range of another workbook (make_pivot_cache_kinds.py's
// other_book.xlsx) names that workbook by an external relationship of its
// part: the cache is read into the model with its tables, and its written
// part relates to the same workbook under the id its source names.
TEST(ReadWriteXLSXPivot, ASourceInAnotherWorkbookKeepsItsRelationship) {
  XLS_REQUIRE_PYTHON_MODULE("openpyxl");
  const std::filesystem::path dir = MakeTempDir("pivot_other_book");
  const TCommandResult made = RunOracle("make_pivot_cache_kinds.py", {dir.string()});
  ASSERT_EQ(made.ExitCode, 0) << made.Output;
  TXlsxWriteBook book;
  book.Read(ReadFileBytes(dir / "other_book.xlsx"));
  ASSERT_EQ(Caches(book).Count(), 2) << Warnings(book);
  EXPECT_EQ(Caches(book).Items(1)->SourceBook(), u"file:///C:/data/sales.xlsx");
  const std::string bytes = book.SaveBytes();
  EXPECT_EQ(Warnings(book), "");
  const std::string rels = ZipMember(bytes, "xl/pivotCache/_rels/pivotCacheDefinition2.xml.rels");
  const size_t target = rels.find("Target=\"file:///C:/data/sales.xlsx\"");
  ASSERT_NE(target, std::string::npos) << rels;
  const size_t start = rels.rfind("<Relationship ", target);
  const size_t end = rels.find("/>", target);
  const std::string relationship = rels.substr(start, end - start);
  EXPECT_NE(relationship.find("TargetMode=\"External\""), std::string::npos) << relationship;
  EXPECT_NE(relationship.find("/externalLinkPath\""), std::string::npos) << relationship;
  const size_t id = relationship.find("Id=\"");
  ASSERT_NE(id, std::string::npos);
  const std::string rid = relationship.substr(id + 4, relationship.find('"', id + 4) - id - 4);
  EXPECT_NE(ZipMember(bytes, "xl/pivotCache/pivotCacheDefinition2.xml").find("r:id=\"" + rid + "\""),
            std::string::npos);
}

// LibreOffice reads the same DataPilot tables from the written package as
// from the one read.
TEST(ReadWriteXLSXPivot, LibreOfficeReadsTheTablesOfASlicedPackageBack) {
  XLS_REQUIRE_LIBREOFFICE();
  const std::filesystem::path dir = MakeTempDir("pivot_slicer_lo");
  const std::string input = SlicerPackage();
  WriteFileBytes(dir / "read.xlsx", input);
  WriteFileBytes(dir / "written.xlsx", TXlsxWriteBook().ReadAndWrite(input));
  XLS_ASSERT_CONVERTED(ConvertWithLibreOffice({(dir / "read.xlsx").string(), (dir / "written.xlsx").string()}, "ods", dir));
  const TCommandResult read = RunOracle("lo_pivot_facts.py", {(dir / "read.ods").string()});
  const TCommandResult written = RunOracle("lo_pivot_facts.py", {(dir / "written.ods").string()});
  EXPECT_EQ(CountOf(read.Output, "\n"), 2) << read.Output;
  EXPECT_EQ(written.Output, read.Output);
}

}  // namespace
}  // namespace xls::test
