// The styles, shared-strings, comments, workbook, table and external-link
// parts of every .xlsx and .xlsm file of the corpus give the same model after
// read, write and read again, and the second write is byte-identical to the
// first; attributes of other namespaces than their elements' come back
// declared.

#include <filesystem>
#include <fstream>

#include "support/TestSupport.h"
#include "tests/xlsx/XLSXPartTestSupport.h"

namespace xls {
namespace {

using namespace xls::test;

TEST(PartModelsCorpus, RoundTripsAreStable) {
  XLS_REQUIRE_CORPUS();
  std::map<std::string, int> counts;
  int packages = 0;
  for (const std::string& path : CorpusPackages()) {
    std::vector<TPackagePart> parts;
    try {
      parts = PackageParts(CorpusDir() / path);
    } catch (const EXLSException&) {
      continue;  // a damaged container: the package tests deal with it
    }
    ++packages;
    for (const TPackagePart& part : parts) {
      SCOPED_TRACE(path + " " + part.Name);
      TRoundTrip r;
      try {
        r = RoundTripPart(part.Kind, part.Bytes);
      } catch (const EXLSException& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      EXPECT_EQ(r.Dump1, r.Dump2);
      EXPECT_EQ(r.Write1, r.Write2);
      ++counts[PartKindName(part.Kind)];
    }
  }
  EXPECT_GT(packages, 50);
  EXPECT_GT(counts["styles"], 50);
  EXPECT_GT(counts["workbook"], 50);
  EXPECT_GT(counts["sharedStrings"], 30);
  for (const auto& [kind, count] : counts) RecordProperty(kind, count);
}

// Extension attributes (x14ac:knownFonts, xr:uid, ...) on the elements of
// the parts: lxml parses every written part (an undeclared prefix fails it)
// and finds each attribute of another namespace than its element's with its
// value on an element of the same name, as often as in the part read. Not
// counted: elements the model does not know (reported and left out), and
// the streamed items (shared strings, comments, defined names), which this
// round trip copies value by value.
TEST(PartModelsCorpus, AttributesOfOtherNamespacesComeBack) {
  XLS_REQUIRE_CORPUS();
  XLS_REQUIRE_PYTHON_MODULE("lxml");
  namespace fs = std::filesystem;
  const fs::path work = MakeTempDir("foreign-attributes");
  int written = 0;
  for (const std::string& path : CorpusPackages()) {
    std::vector<TPackagePart> parts;
    try {
      parts = PackageParts(CorpusDir() / path);
    } catch (const EXLSException&) {
      continue;
    }
    for (const TPackagePart& part : parts) {
      TRoundTrip r;
      try {
        r = RoundTripPart(part.Kind, part.Bytes);
      } catch (const EXLSException&) {
        continue;  // the round trip test above reports it
      }
      const std::string stem = std::to_string(written++);
      std::ofstream(work / (stem + ".read"), std::ios::binary) << part.Bytes;
      std::ofstream(work / (stem + ".written"), std::ios::binary) << r.Write1;
      std::ofstream(work / (stem + ".name"), std::ios::binary) << path << " " << part.Name;
    }
  }
  const TCommandResult oracle = RunPython(R"(
import collections, os, sys
from lxml import etree
work = sys.argv[1]
def foreign(path):
  out = collections.Counter()
  root = etree.parse(path).getroot()
  names = set()
  for el in root.iter():
    if not isinstance(el.tag, str):
      continue
    names.add(etree.QName(el).localname)
    if el is root:
      continue  # the document element's attributes are written back as they were read
    own = etree.QName(el).namespace
    for key, value in el.attrib.items():
      ns = etree.QName(key).namespace
      if ns and ns != own and ns != 'http://www.w3.org/XML/1998/namespace':
        out[(etree.QName(el).localname, key, value)] += 1
  return out, names
stems = sorted({f.split('.')[0] for f in os.listdir(work)}, key=int)
seen = 0
for stem in stems:
  name = open(os.path.join(work, stem + '.name')).read()
  try:
    read, _ = foreign(os.path.join(work, stem + '.read'))
  except etree.XMLSyntaxError:
    continue  # a damaged part of the corpus
  if b'<' not in open(os.path.join(work, stem + '.written'), 'rb').read().split(b'?>', 1)[-1]:
    continue  # a part root that holds nothing is written as the declaration alone
  try:
    written, names = foreign(os.path.join(work, stem + '.written'))
  except etree.XMLSyntaxError as e:
    print(name, 'written part not well-formed:', e)
    continue
  read = collections.Counter({k: n for k, n in read.items() if k[0] in names})
  seen += sum(read.values())
  if read - written:
    print(name, 'lost:', sorted(read - written)[:3])
  if written - read:
    print(name, 'added:', sorted(written - read)[:3])
print('attributes', 'many' if seen > 100 else seen)
)",
                                          {work.string()});
  ASSERT_EQ(oracle.ExitCode, 0) << oracle.Output;
  EXPECT_EQ(oracle.Output, "attributes many\n");
  fs::remove_all(work);
}

}  // namespace
}  // namespace xls
