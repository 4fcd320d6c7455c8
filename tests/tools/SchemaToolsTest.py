#!/usr/bin/python3
"""The schema tools of tools/xpggen: the extractor, the schema-order check and
the description drafter, each on small fixtures that show the faults they
exist to catch. Standard library only; run by ctest (xpggen_schema_tools)."""

import contextlib
import io
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "xpggen")
sys.path.insert(0, TOOLS)

import schemacheck  # noqa: E402
import xsd2xpg  # noqa: E402
import xsddata  # noqa: E402
import xsdextract  # noqa: E402

# A schema of two namespaces in miniature. The foreign namespace is bound to
# an odd prefix ("rel"): the data file must name it by its canonical one.
MAIN_XSD = """<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    xmlns="http://schemas.openxmlformats.org/drawingml/2006/main"
    targetNamespace="http://schemas.openxmlformats.org/drawingml/2006/main" elementFormDefault="qualified">
  <xsd:simpleType name="ST_Mode">
    <xsd:annotation><xsd:documentation>dropped</xsd:documentation></xsd:annotation>
    <xsd:restriction base="xsd:token">
      <xsd:enumeration value="one"/>
      <xsd:enumeration value="two words"/>
      <xsd:enumeration value="three"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="ST_ModeAlign">
    <xsd:restriction base="xsd:token">
      <xsd:enumeration value="one"/>
      <xsd:enumeration value="three"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="ST_ModeAnchor">
    <xsd:restriction base="xsd:token">
      <xsd:enumeration value="three"/>
      <xsd:enumeration value="one"/>
      <xsd:enumeration value="four"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="ST_Small">
    <xsd:restriction base="xsd:int"><xsd:minInclusive value="-5"/><xsd:maxExclusive value="5"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="ST_Either">
    <xsd:union memberTypes="ST_Small rel:ST_RelationshipId"/>
  </xsd:simpleType>
  <xsd:attributeGroup name="AG_Ref">
    <xsd:attribute ref="rel:embed" use="optional" default=""/>
  </xsd:attributeGroup>
  <xsd:group name="EG_Pick">
    <xsd:choice>
      <xsd:element name="left" type="CT_Leaf" minOccurs="1" maxOccurs="1"/>
      <xsd:element name="right" type="CT_Leaf" minOccurs="1" maxOccurs="1"/>
    </xsd:choice>
  </xsd:group>
  <xsd:complexType name="CT_Leaf">
    <xsd:attribute name="val" type="ST_Mode" use="required"/>
  </xsd:complexType>
  <xsd:group name="Group_Pair">
    <xsd:sequence>
      <xsd:element name="left" type="CT_Leaf" minOccurs="0" maxOccurs="1"/>
    </xsd:sequence>
  </xsd:group>
  <xsd:complexType name="CT_Pair">
    <xsd:sequence>
      <xsd:group ref="Group_Pair" minOccurs="1" maxOccurs="1"/>
    </xsd:sequence>
  </xsd:complexType>
  <xsd:complexType name="CT_Box">
    <xsd:sequence>
      <xsd:element name="first" type="CT_Leaf" minOccurs="0" maxOccurs="1"/>
      <xsd:group ref="EG_Pick" minOccurs="0" maxOccurs="1"/>
      <xsd:choice minOccurs="0" maxOccurs="unbounded">
        <xsd:element name="x" type="CT_Leaf"/>
        <xsd:element name="y" type="CT_Leaf"/>
      </xsd:choice>
      <xsd:any processContents="lax" minOccurs="0" maxOccurs="unbounded"/>
    </xsd:sequence>
    <xsd:attributeGroup ref="AG_Ref"/>
    <xsd:attribute name="size" type="ST_Small" use="optional" default="50%"/>
    <xsd:attribute name="mode" type="ST_Mode" use="optional"/>
  </xsd:complexType>
  <xsd:element name="box" type="CT_Box"/>
</xsd:schema>
"""

REL_XSD = """<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema"
    xmlns="http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    targetNamespace="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
  <xsd:simpleType name="ST_RelationshipId"><xsd:restriction base="xsd:string"/></xsd:simpleType>
  <xsd:attribute name="embed" type="ST_RelationshipId"/>
</xsd:schema>
"""

HEADER = """model Mini
namespace mini
header gen/mini/XpgMini.h
prefix a
schema mini-main
profile enums=warn
"""


class SchemaToolsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.data = os.path.join(self.dir.name, "schemas")
        for name, text in (("mini-main", MAIN_XSD), ("mini-rel", REL_XSD)):
            path = os.path.join(self.dir.name, name + ".xsd")
            with open(path, "w") as f:
                f.write(text)
            self.assertEqual(xsdextract.main(["--out-dir", self.data, path]), 0)

    def read_data(self, name):
        with open(os.path.join(self.data, name + ".txt")) as f:
            return f.read()

    def check(self, body, known="", header=HEADER):
        """The (subject, code) keys of the mismatches the check reports on a description."""
        path = os.path.join(self.dir.name, "Mini.xpg")
        with open(path, "w") as f:
            f.write(header + textwrap.dedent(body))
        known_path = os.path.join(self.dir.name, "known.tsv")
        with open(known_path, "w") as f:
            f.write(known)
        checker = schemacheck.Checker(xsddata.Schemas(self.data).load_all(), schemacheck.read_known(known_path))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            checker.check_model(path)
        keys = set()
        for line in out.getvalue().splitlines():
            if line.endswith("]") and ": known: " not in line:
                subject, code = line[line.rindex("[") + 1:-1].split(" ", 1)
                keys.add((subject, code))
        unmet = [k for k, v in checker.known.items() if not v[1]]
        return keys, unmet, checker.failures

    def test_extract_keeps_order_nesting_and_canonical_prefixes(self):
        text = self.read_data("mini-main")
        self.assertNotIn("dropped", text)
        self.assertNotIn("rel:", text)
        box = text[text.index("complexType name=CT_Box"):text.index("element name=box")]
        self.assertEqual(box.splitlines(), [
            "complexType name=CT_Box",
            "  sequence",
            "    element name=first type=CT_Leaf min=0 max=1",
            "    group ref=EG_Pick min=0 max=1",
            "    choice min=0 max=unbounded",
            "      element name=x type=CT_Leaf",
            "      element name=y type=CT_Leaf",
            "    any min=0 max=unbounded processContents=lax",
            "  attributeGroup ref=AG_Ref",
            "  attribute name=size type=ST_Small use=optional default=50%",
            "  attribute name=mode type=ST_Mode use=optional",
        ])
        self.assertIn("attribute ref=r:embed use=optional default=''", text)
        self.assertIn("  union members='ST_Small r:ST_RelationshipId'", text)
        self.assertIn("  restriction base=xsd:int\n    minInclusive -5\n    maxExclusive 5\n", text)
        # The data reads back: an enumeration text with a blank survives.
        schema = xsddata.parse_file(os.path.join(self.data, "mini-main.txt"))
        self.assertEqual(xsddata.enum_values(schema.simple_types["ST_Mode"]), ["one", "two words", "three"])
        self.assertEqual(schema.prefix, "a")

    def test_every_name_in_the_committed_data_is_declared(self):
        # A slip in a transcribed or extracted schema (a misspelt type, a
        # missing import) shows as a name nothing declares.
        committed = xsddata.Schemas().load_all()
        self.assertIn("dml-main", committed.by_name)
        self.assertEqual(committed.unresolved(), [])
        fixture = xsddata.Schemas(self.data).load_all()
        self.assertEqual(fixture.unresolved(), [])
        with open(os.path.join(self.data, "mini-main.txt"), "a") as f:
            f.write("complexType name=CT_Slip\n  sequence\n    element name=z type=CT_Lef\n"
                    "  attributeGroup ref=AG_Nowhere\n")
        self.assertEqual([name for _, name in xsddata.Schemas(self.data).load_all().unresolved()],
                         ["CT_Lef", "AG_Nowhere"])

    def test_extract_refuses_a_schema_it_cannot_name(self):
        path = os.path.join(self.dir.name, "odd.xsd")
        with open(path, "w") as f:
            f.write(MAIN_XSD.replace("officeDocument/2006/relationships", "example/unknown"))
        with contextlib.redirect_stderr(io.StringIO()) as err:
            self.assertEqual(xsdextract.main(["--out-dir", self.data, path]), 1)
        self.assertIn("no canonical prefix", err.getvalue())

    def test_a_description_in_schema_order_passes(self):
        keys, unmet, failures = self.check("""
            enum TST_Mode stm
              one
              "two words" id=stmTwoWords
              three

            class TCT_Leaf
              attr val TST_Mode required

            class TEG_Pick group
              child left TCT_Leaf ondemand
              child right TCT_Leaf ondemand

            class TCT_Box
              attr r:embed string
              attr size int
              attr mode TST_Mode
              child first TCT_Leaf ondemand
              group TEG_Pick
              list x TCT_Leaf
              list y TCT_Leaf
              raw *

            class TLocal noschema
              attr anything int

            root
              child box TCT_Box primary
            """)
        self.assertEqual((keys, failures), (set(), 0))

    def test_a_group_not_named_eg_is_the_group_its_class_names(self):
        keys, unmet, failures = self.check("""
            enum TST_Mode stm
              one
              "two words" id=stmTwoWords
              three

            class TCT_Leaf
              attr val TST_Mode required

            class TGroup_Pair group schema=Group_Pair
              child left TCT_Leaf ondemand

            class TCT_Pair
              group TGroup_Pair
            """)
        self.assertEqual((keys, failures), (set(), 0))

    def test_each_kind_of_mismatch_is_reported(self):
        cases = [
            # (what the description gets wrong, the lines, the key reported)
            ("attribute order", "class TCT_Box\n  attr size int\n  attr r:embed string\n",
             ("TCT_Box", "order:r:embed")),
            ("attribute not in the type", "class TCT_Box\n  attr colour int\n", ("TCT_Box", "attr:colour")),
            ("attribute of another enumeration", "class TCT_Box\n  attr mode TST_ModeAlign\n",
             ("TCT_Box", "atype:mode")),
            ("attribute ref without its prefix", "class TCT_Box\n  attr embed string\n", ("TCT_Box", "attr:embed")),
            ("child order", "class TCT_Leaf\n  attr val int\nclass TCT_Box\n  list y TCT_Leaf\n  list x TCT_Leaf\n",
             ("TCT_Box", "order:x")),
            ("child order across a group",
             "class TCT_Leaf\n  attr val int\nclass TEG_Pick group\n  child left TCT_Leaf\n"
             "class TCT_Box\n  group TEG_Pick\n  child first TCT_Leaf\n", ("TCT_Box", "order:first")),
            ("element prefix", "class TCT_Leaf\n  attr val int\nclass TCT_Box\n  child r:first TCT_Leaf\n",
             ("TCT_Box", "prefix:r:first")),
            ("child of the wrong type", "class TCT_Other noschema\nclass TCT_Box\n  child first TCT_Box\n",
             ("TCT_Box", "type:first")),
            ("class with no schema type", "class TCT_Nowhere\n  attr a int\n", ("TCT_Nowhere", "type")),
            ("class with no schema name", "class TPlain\n  attr a int\n", ("TPlain", "type")),
            ("group class not marked group", "class TCT_Leaf\n  attr val int\nclass TEG_Pick\n  child left TCT_Leaf\n",
             ("TEG_Pick", "group")),
            ("enumeration order", "enum TST_Mode stm\n  one\n  three\n  \"two words\" id=stmTwo\n",
             ("TST_Mode", "order")),
            ("enumeration value outside the schema", "enum TST_Mode stm\n  one\n  \"two words\" id=stmTwo\n  four\n",
             ("TST_Mode", "values")),
            ("enumeration missing values", "enum TST_Mode stm\n  one\n  three\n", ("TST_Mode", "values-subset:2")),
            ("enumeration with no simple type", "enum TST_Nowhere stn\n  a\n", ("TST_Nowhere", "type")),
            ("root element of no schema", "class TCT_Leaf\n  attr val int\nroot\n  child leaf TCT_Leaf\n",
             ("root", "element")),
        ]
        for what, body, key in cases:
            with self.subTest(what):
                keys, unmet, failures = self.check(body)
                self.assertIn(key, keys)
                self.assertGreater(failures, 0)

    def test_an_ordered_choice_list_stands_for_a_repeated_choice(self):
        leaf = "class TCT_Leaf\n  attr val TST_Mode\nclass TEG_Pick group\n  child left TCT_Leaf\n"
        keys, unmet, failures = self.check(leaf + "class TCT_Box\n  child first TCT_Leaf\n"
                                           "  choices Items x TCT_Leaf y TCT_Leaf\n  raw *\n")
        self.assertEqual((keys, failures), (set(), 0))
        cases = [
            # (what the list gets wrong, its class, the key reported)
            ("alternatives out of schema order", "class TCT_Box\n  choices Items y TCT_Leaf x TCT_Leaf\n",
             ("TCT_Box", "order:x")),
            ("a choice that does not repeat", "class TCT_Box\n  choices Items left TCT_Leaf right TCT_Leaf\n",
             ("TCT_Box", "choices:Items")),
            ("elements of different compositors", "class TCT_Box\n  choices Items first TCT_Leaf x TCT_Leaf\n",
             ("TCT_Box", "choices:Items")),
            ("an element the type does not have", "class TCT_Box\n  choices Items x TCT_Leaf z TCT_Leaf\n",
             ("TCT_Box", "child:z")),
            ("an alternative of the wrong type", "class TCT_Box\n  choices Items x TCT_Leaf y TCT_Box\n",
             ("TCT_Box", "type:y")),
            ("the list before a field the schema puts first",
             "class TCT_Box\n  choices Items x TCT_Leaf\n  child first TCT_Leaf\n", ("TCT_Box", "order:first")),
        ]
        for what, body, key in cases:
            with self.subTest(what):
                keys, unmet, failures = self.check(leaf + body)
                self.assertIn(key, keys)
                self.assertGreater(failures, 0)

    def test_the_documents_namespace_stands_for_the_types_own(self):
        # "*:x" is x in the namespace of the document that holds the element:
        # the check takes it as the namespace of the schema declaring the type.
        leaf = "class TCT_Leaf\n  attr val TST_Mode\n"
        keys, unmet, failures = self.check(leaf + "class TCT_Box\n  child *:first TCT_Leaf\n"
                                           "  choices Items *:x TCT_Leaf *:y TCT_Leaf\n")
        self.assertEqual((keys, failures), (set(), 0))
        keys, unmet, failures = self.check(leaf + "class TCT_Box\n  choices Items *:y TCT_Leaf *:x TCT_Leaf\n")
        self.assertIn(("TCT_Box", "order:*:x"), keys)

    def test_a_model_without_prefix_writes_in_its_schemas_namespace(self):
        # A model without a prefix of its own writes its elements in the
        # default namespace: a name without a prefix is in the namespace of
        # the first schema the model is checked against.
        body = ("class TCT_Leaf\n  attr val TST_Mode\n"
                "class TCT_Box\n  child first TCT_Leaf\n  choices Items x TCT_Leaf y TCT_Leaf\n"
                "root\n  child box TCT_Box primary\n")
        keys, unmet, failures = self.check(body, header=HEADER.replace("prefix a\n", ""))
        self.assertEqual((keys, failures), (set(), 0))
        # Another schema's element still needs that schema's prefix.
        keys, unmet, failures = self.check("class TCT_Leaf\n  attr val TST_Mode\nclass TCT_Box\n  child first TCT_Leaf\n",
                                           header=HEADER.replace("prefix a\n", "").replace(
                                               "schema mini-main", "schema mini-rel mini-main"))
        self.assertIn(("TCT_Box", "prefix:first"), keys)

    def test_known_differences_waive_only_their_case_and_must_be_met(self):
        subset = "enum TST_Mode stm\n  one\n  three\n"
        waiver = "TST_Mode\tvalues-subset:2\tfixture: two values only\n"
        keys, unmet, failures = self.check(subset, waiver)
        self.assertEqual((keys, unmet, failures), (set(), [], 0))
        # The waiver of a subset covers neither a value outside the schema
        # nor a smaller subset.
        for body, key in (("enum TST_Mode stm\n  one\n  four\n", ("TST_Mode", "values")),
                          ("enum TST_Mode stm\n  one\n", ("TST_Mode", "values-subset:1"))):
            keys, unmet, failures = self.check(body, waiver)
            self.assertEqual(keys, {key})
            self.assertEqual(unmet, [("TST_Mode", "values-subset:2")])

    def draft(self, *args):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            self.assertEqual(xsd2xpg.main(["--schemas", self.data, "--schema", "mini-main", *args]), 0)
        return out.getvalue()

    def test_drafts_follow_the_model_rules_and_pass_the_check(self):
        classes = self.draft("CT_Leaf", "EG_Pick", "CT_Box")
        self.assertEqual(classes.split("\n\n")[2].splitlines(), [
            "class TCT_Box",
            "  attr r:embed string",
            "  attr size int default=50000",          # a percentage in thousandths
            "  attr mode TST_Mode",
            "  child first TCT_Leaf ondemand",        # once: made on demand
            "  group TEG_Pick",
            "  list x TCT_Leaf  # review: one of a repeated choice (an ordered-choice list?)",
            "  list y TCT_Leaf  # review: one of a repeated choice (an ordered-choice list?)",
            "  raw *",
        ])
        self.assertIn("class TEG_Pick group\n", classes)
        self.assertIn("  attr val TST_Mode required\n", classes)
        enums = self.draft("--enums", "ST_Mode", "ST_ModeAlign", "ST_ModeAnchor")
        # The anchor's "three" and "one" collide with the alignment's
        # identifiers under the same prefix (case ignored); "four" does not.
        self.assertEqual(enums, "enum TST_Mode stm\n  one\n  'two words'  # review: identifier stmTwo words\n"
                                "  three\n\nenum TST_ModeAlign stma\n  one\n  three\n\n"
                                "enum TST_ModeAnchor stma\n  three id=stmaThree1\n  one id=stmaOne1\n  four\n")
        self.assertEqual(xsd2xpg.value_prefix("ST_PresetLineDashVal"), "stpldv")
        self.assertEqual(xsd2xpg.value_prefix("ST_DLblPos"), "stdlp")
        body = classes + "\n" + enums.replace("'two words'  # review: identifier stmTwo words",
                                               "'two words' id=stmTwoWords")
        keys, unmet, failures = self.check(body)
        self.assertEqual((keys, failures), (set(), 0))

    def test_the_command_line_fails_with_the_mismatch(self):
        path = os.path.join(self.dir.name, "Cli.xpg")
        with open(path, "w") as f:
            f.write(HEADER + "class TCT_Box\n  attr size int\n  attr r:embed string\n")
        run = subprocess.run([sys.executable, os.path.join(TOOLS, "schemacheck.py"), "--schemas", self.data, path],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("Cli.xpg:9: attribute r:embed stands after size", run.stdout)


if __name__ == "__main__":
    unittest.main()
