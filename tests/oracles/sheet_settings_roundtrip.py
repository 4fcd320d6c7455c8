# The sheet settings of a worksheet part through a read -> write copy.
#
#   build OUT            writes a package whose first sheet carries every
#                        sheet setting below with values other than the
#                        defaults, and the parts they name
#   compare ORIG COPY TAG...
#                        prints for a TAG "workbook:NAME" the line
#                        "workbook\tNAME\t..." for that element of the
#                        workbook part, and for each worksheet (paired in workbook
#                        order) one line per element tag that either holds:
#                        "SHEET\tTAG\tsame", or "SHEET\tTAG\t" and what
#                        differs between the original and the copy
#                        (namespace-aware: tags and attribute names with
#                        their namespace URIs, attributes, text and children
#                        in order); then one line per r:id of the copy's
#                        sheet: "rid\tSHEET\tTAG\tID\tsame" when the id
#                        names the part it named in the original
#
# What the copy is expected to hold differs from the original where the
# writer does so by design (see expected()). The writer makes printer
# settings anew under ids of its own: the r:id of a pageSetup is compared as
# the content type and bytes of the part it names (see parts_named()).

import hashlib
import os
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from package_rels import rels_of, sheet_entries  # noqa: E402

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
RT = REL + "/"
CT = "application/vnd.openxmlformats-officedocument."

SHEET_SETTINGS = """
<sheetCalcPr fullCalcOnLoad="1"/>
<sheetProtection algorithmName="SHA-512"
  hashValue="e2UbJ9yU3/4pTTNZ1yS0I2yWXe1bZlgYv7n0mLtS1QKzHq6nJkEzkOQvJ7ZdF2X8wq0X5tmPzKU0gTlmZ0Vw8A=="
  saltValue="Jl2bQ7yJ0xNQm3J4Zr1Xlw==" spinCount="100000" password="CC1A" sheet="1" objects="1" scenarios="1"
  formatRows="0"/>
<protectedRanges>
 <protectedRange password="CC1A" sqref="A1:B2 D4" name="Range1" securityDescriptor="O:WDG:WDD:(A;;CC;;;WD)"/>
 <protectedRange sqref="C3" name="Range2" algorithmName="SHA-512"
   hashValue="Zm9vYmFyYmF6cXV4Zm9vYmFyYmF6cXV4Zm9vYmFyYmF6cXV4Zm9vYmFyYmF6cXV4Zm9vYmFyYmF6cXV4Zm9vYg=="
   saltValue="c2FsdHNhbHRzYWx0c2FsdA==" spinCount="0"/>
</protectedRanges>
<scenarios current="1" show="1" sqref="A1:A2">
 <scenario name="Best" locked="1" count="2" user="Ann" comment="best case">
  <inputCells r="A1" val="10"/><inputCells r="A2" val="0.5" numFmtId="9"/>
 </scenario>
 <scenario name="Worst" hidden="1" count="1"><inputCells r="A1" deleted="1" undone="1" val="1"/></scenario>
</scenarios>
<autoFilter ref="A1:F20">
 <filterColumn colId="0">
  <filters blank="1" calendarType="japan"><filter val="1"/><dateGroupItem year="2024" month="3" dateTimeGrouping="month"/></filters>
 </filterColumn>
 <filterColumn colId="1"><top10 top="0" percent="1" val="5" filterVal="3"/></filterColumn>
 <filterColumn colId="2">
  <customFilters and="1"><customFilter operator="greaterThan" val="2"/><customFilter operator="lessThan" val="9"/></customFilters>
 </filterColumn>
 <filterColumn colId="3" hiddenButton="1"><dynamicFilter type="aboveAverage" val="4.5"/></filterColumn>
 <filterColumn colId="4"><iconFilter iconSet="3Flags" iconId="2"/></filterColumn>
 <filterColumn colId="5"><customFilters><customFilter val="x*"/></customFilters></filterColumn>
 <sortState caseSensitive="1" ref="A2:F20"><sortCondition descending="1" ref="B2:B20"/></sortState>
</autoFilter>
<sortState columnSort="1" sortMethod="stroke" ref="A1:F20">
 <sortCondition sortBy="icon" ref="C1:C20" iconSet="3Flags" iconId="1"/>
 <sortCondition ref="D1:D20" customList="a,b"/>
</sortState>
<dataConsolidate function="average" leftLabels="1" topLabels="1" link="1">
 <dataRefs count="2"><dataRef ref="A1:B2" sheet="Data"/><dataRef name="Named"/></dataRefs>
</dataConsolidate>
<customSheetViews>
 <customSheetView guid="{7E5B1F43-2C4E-4B7A-9E0C-3B8A1D2F6C11}" scale="85" colorId="12" showPageBreaks="1"
   showFormulas="1" showGridLines="0" showRowCol="0" outlineSymbols="0" zeroValues="0" fitToPage="1" printArea="1"
   filter="1" showAutoFilter="1" hiddenRows="1" hiddenColumns="1" state="hidden" filterUnique="1" view="pageLayout"
   showRuler="0" topLeftCell="B3">
  <pane xSplit="2" ySplit="3" topLeftCell="C4" activePane="bottomRight" state="frozen"/>
  <selection pane="bottomRight" activeCell="D5" sqref="D5:E6"/>
  <rowBreaks count="1" manualBreakCount="1"><brk id="10" max="16383" man="1"/></rowBreaks>
  <colBreaks count="1" manualBreakCount="1"><brk id="3" max="1048575" man="1"/></colBreaks>
  <pageMargins left="0.5" right="0.5" top="1" bottom="1" header="0.4" footer="0.4"/>
  <printOptions horizontalCentered="1" gridLines="1"/>
  <pageSetup paperSize="9" scale="80" orientation="landscape" r:id="rId11"/>
  <headerFooter differentFirst="1"><oddHeader>&amp;CView</oddHeader><firstFooter xml:space="preserve">&amp;R  First  </firstFooter></headerFooter>
  <autoFilter ref="A1:B2"><filterColumn colId="1"><filters><filter val="2"/></filters></filterColumn></autoFilter>
 </customSheetView>
 <customSheetView guid="{0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9}" showGridLines="0">
  <pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>
  <pageSetup orientation="portrait" r:id="rId5"/>
 </customSheetView>
</customSheetViews>
<phoneticPr fontId="1" type="Hiragana" alignment="center"/>
<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>
<pageSetup paperSize="9" orientation="portrait" r:id="rId5"/>
<headerFooter differentOddEven="1"><oddHeader xml:space="preserve">  &amp;LIndented</oddHeader><oddFooter>&amp;CPage &amp;P</oddFooter>
 <evenHeader xml:space="preserve">&amp;RTrailing&#10;</evenHeader><evenFooter xml:space="preserve"> </evenFooter></headerFooter>
<customProperties><customPr name="Prop1" r:id="rId1"/></customProperties>
<cellWatches><cellWatch r="B2"/><cellWatch r="A1"/></cellWatches>
<ignoredErrors>
 <ignoredError sqref="A1:B2 D4" evalError="1" numberStoredAsText="1"/>
 <ignoredError sqref="C3" twoDigitTextYear="1" formula="1" formulaRange="1" unlockedFormula="1"
   emptyCellReference="1" listDataValidation="1" calculatedColumn="1"/>
</ignoredErrors>
<smartTags>
 <cellSmartTags r="A1">
  <cellSmartTag type="0" deleted="1"><cellSmartTagPr key="k1" val="v1"/><cellSmartTagPr key="k2" val="v2"/></cellSmartTag>
  <cellSmartTag type="1" xmlBased="1"/>
 </cellSmartTags>
 <cellSmartTags r="B2"><cellSmartTag type="2"/></cellSmartTags>
</smartTags>
<picture r:id="rId6"/>
<oleObjects>
 <mc:AlternateContent><mc:Choice Requires="x14">
  <oleObject progId="Word.Document.12" dvAspect="DVASPECT_ICON" shapeId="1025" r:id="rId3">
   <objectPr defaultSize="0" r:id="rId8">%(anchor1)s</objectPr>
  </oleObject></mc:Choice>
  <mc:Fallback><oleObject progId="Word.Document.12" dvAspect="DVASPECT_ICON" shapeId="1025" r:id="rId3"/></mc:Fallback>
 </mc:AlternateContent>
 <oleObject progId="Package" link="[1]!'Doc'" oleUpdate="OLEUPDATE_ONCALL" autoLoad="1" shapeId="1027" r:id="rId4"/>
</oleObjects>
<controls>
 <control shapeId="1026" r:id="rId2" name="CommandButton1"/>
 <mc:AlternateContent><mc:Choice Requires="x14">
  <control shapeId="1028" r:id="rId7" name="Button 1">
   <controlPr defaultSize="0" print="0" autoFill="0" autoPict="0" macro="[0]!Button1_Click">%(anchor2)s</controlPr>
  </control></mc:Choice>
 </mc:AlternateContent>
 <mc:AlternateContent><mc:Choice Requires="x14">
  <control shapeId="1029" r:id="rId10" name="Label1">
   <controlPr defaultSize="0" autoLine="0" r:id="rId9">%(anchor3)s</controlPr>
  </control></mc:Choice>
  <mc:Fallback><control shapeId="1029" r:id="rId10" name="Label1"/></mc:Fallback>
 </mc:AlternateContent>
</controls>
<webPublishItems count="2">
 <webPublishItem id="1234" divId="Book_1234" sourceType="range" sourceRef="B2:D9" destinationFile="C:\\pub\\page.htm"
   title="Published" autoRepublish="1"/>
 <webPublishItem id="99" divId="Book_99" sourceType="chart" sourceObject="Chart 1" destinationFile="C:\\pub\\chart.htm"/>
</webPublishItems>
""" % {"anchor%d" % n: '<anchor moveWithCells="1"><from><xdr:col>%d</xdr:col><xdr:colOff>0</xdr:colOff>'
       '<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>%d</xdr:col><xdr:colOff>9525</xdr:colOff>'
       '<xdr:row>4</xdr:row><xdr:rowOff>0</xdr:rowOff></to></anchor>' % (n * 3, n * 3 + 2) for n in (1, 2, 3)}

# Controls and OLE objects in alternate content use prefixes that only the
# document element declares.
ROOT_NAMESPACES = ('xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
                   'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" '
                   'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"')


# Field 0 (the first field) given and fields not given at all; the data
# field, -2, which a reference holds unsigned.
PIVOT_SELECTIONS = """
<pivotSelection pane="bottomRight" showHeader="1" extendable="1" count="2" axis="axisRow" dimension="1" start="1"
  max="7" activeRow="13" activeCol="2" previousRow="12" previousCol="1" click="1">
 <pivotArea field="0" dataOnly="0" labelOnly="1" offset="B2:C3" axis="axisRow" fieldPosition="0">
  <references count="2">
   <reference field="0" count="1"><x v="0"/></reference>
   <reference field="4294967294" count="2" selected="0" byPosition="1" sumSubtotal="1"><x v="1"/><x v="3"/></reference>
  </references>
 </pivotArea>
</pivotSelection>
<pivotSelection label="1" data="1" min="2"><pivotArea type="all" dataOnly="0" outline="0" grandRow="1"/></pivotSelection>
<pivotSelection pane="topRight"><pivotArea field="-2" type="button" dataOnly="0" cacheIndex="1">
 <references count="1"><reference relative="1" varPSubtotal="1"/></references></pivotArea></pivotSelection>
"""


def sheet_xml():
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="%s" xmlns:r="%s" %s><dimension ref="A1:B2"/>'
            '<sheetViews><sheetView tabSelected="1" workbookViewId="0">%s</sheetView></sheetViews>'
            '<sheetFormatPr defaultRowHeight="15"/>'
            '<sheetData><row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c></row>'
            '<row r="2"><c r="A2"><v>3</v></c><c r="B2"><v>4</v></c></row></sheetData>%s</worksheet>'
            % (MAIN, REL, ROOT_NAMESPACES, PIVOT_SELECTIONS, SHEET_SETTINGS))


def build(out):
    sheet_rels = [("rId1", "customProperty", "../customProperty1.bin"),
                  ("rId2", "control", "../activeX/activeX1.xml"),
                  ("rId3", "package", "../embeddings/Document1.docx"),
                  # Not carried through; its id falls to a part the writer makes.
                  ("rId4", "oleObject", "../embeddings/oleObject1.bin"),
                  ("rId5", "printerSettings", "../printerSettings/printerSettings1.bin"),
                  # The background picture, and the previews of an OLE
                  # object and a control, all images of the sheet.
                  ("rId6", "image", "../media/image1.png"),
                  ("rId7", "ctrlProp", "../ctrlProps/ctrlProp1.xml"),
                  ("rId8", "image", "../media/image2.emf"),
                  ("rId9", "image", "../media/image3.emf"),
                  ("rId10", "control", "../activeX/activeX2.xml"),
                  # A custom view's own printer settings.
                  ("rId11", "printerSettings", "../printerSettings/printerSettings2.bin")]
    types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Default Extension="docx" ContentType="' + CT + 'wordprocessingml.document"/>'
             '<Default Extension="bin" ContentType="' + CT + 'oleObject"/>'
             '<Default Extension="png" ContentType="image/png"/>'
             '<Default Extension="emf" ContentType="image/x-emf"/>'
             '<Override PartName="/xl/ctrlProps/ctrlProp1.xml" ContentType="application/vnd.ms-excel.controlproperties+xml"/>'
             '<Override PartName="/xl/activeX/activeX2.xml" ContentType="application/vnd.ms-office.activeX+xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="' + CT + 'spreadsheetml.sheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="' + CT + 'spreadsheetml.worksheet+xml"/>'
             '<Override PartName="/xl/customProperty1.bin" ContentType="' + CT + 'spreadsheetml.customProperty"/>'
             '<Override PartName="/xl/printerSettings/printerSettings1.bin" ContentType="' + CT +
             'spreadsheetml.printerSettings"/>'
             '<Override PartName="/xl/printerSettings/printerSettings2.bin" ContentType="' + CT +
             'spreadsheetml.printerSettings"/>'
             '<Override PartName="/xl/activeX/activeX1.xml" ContentType="application/vnd.ms-office.activeX+xml"/>'
             '</Types>')
    rels = lambda items: ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">%s'
                          '</Relationships>' % (PKG, "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>'
                                                             % (i, RT, t, g) for i, t, g in items)))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", types)
        z.writestr("_rels/.rels", rels([("rId1", "officeDocument", "xl/workbook.xml")]))
        z.writestr("xl/workbook.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" xmlns:r="%s">'
                   '<fileSharing readOnlyRecommended="1" userName="Ann Author" reservationPassword="CC1A" '
                   'algorithmName="SHA-512" hashValue="cmVzZXJ2YXRpb25oYXNodmFsdWVmb3J0aGVjb3B5dGVzdDEyMzQ1Njc4OTA=" '
                   'saltValue="c2hhcmluZ3NhbHQxMjM0NQ==" spinCount="100000"/>'
                   '<workbookProtection workbookAlgorithmName="SHA-512" workbookHashValue="%s" '
                   'workbookSaltValue="d29ya2Jvb2tzYWx0MTIzNA==" workbookSpinCount="100000" '
                   'revisionsAlgorithmName="SHA-256" revisionsHashValue="cmV2aXNpb25zaGFzaHZhbHVlMTIzNDU2Nzg5MDEyMzQ=" '
                   'revisionsSaltValue="cmV2aXNpb25zc2FsdDEyMw==" revisionsSpinCount="50000" lockStructure="1" '
                   'lockRevision="1"/>'
                   '<sheets><sheet name="Settings" sheetId="1" r:id="rId1"/></sheets></workbook>'
                   % (MAIN, REL, "V2JIYXNoVmFsdWVCeXRlc0Zvck9uZUJvb2tQcm90ZWN0aW9uVGVzdE9ubHkxMjM0NTY3ODkwYWJjZGVmZ2g="))
        z.writestr("xl/_rels/workbook.xml.rels", rels([("rId1", "worksheet", "worksheets/sheet1.xml")]))
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml())
        z.writestr("xl/worksheets/_rels/sheet1.xml.rels", rels(sheet_rels))
        z.writestr("xl/customProperty1.bin", b"custom property bytes")
        z.writestr("xl/activeX/activeX1.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n<ax:ocx '
                   'xmlns:ax="http://schemas.microsoft.com/office/2006/activeX" '
                   'ax:classid="{D7053240-CE69-11CD-A777-00DD01143C57}" ax:persistence="persistPropertyBag"/>')
        z.writestr("xl/embeddings/Document1.docx", b"PK\x05\x06" + b"\0" * 18)
        z.writestr("xl/embeddings/oleObject1.bin", b"\xd0\xcf\x11\xe0 ole bytes")
        z.writestr("xl/printerSettings/printerSettings1.bin", b"printer settings bytes")
        z.writestr("xl/printerSettings/printerSettings2.bin", b"\x00view printer settings\xff")
        z.writestr("xl/media/image1.png", b"\x89PNG\r\n\x1a\n background picture")
        z.writestr("xl/media/image2.emf", b"\x01\0\0\0 object preview")
        z.writestr("xl/media/image3.emf", b"\x01\0\0\0 control preview")
        z.writestr("xl/ctrlProps/ctrlProp1.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<formControlPr '
                   'xmlns="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" objectType="Button" '
                   'lockText="1"/>')
        z.writestr("xl/activeX/activeX2.xml",
                   '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n<ax:ocx '
                   'xmlns:ax="http://schemas.microsoft.com/office/2006/activeX" '
                   'ax:classid="{978C9E23-D4B0-11CE-BF2D-00AA003F40D0}" ax:persistence="persistPropertyBag"/>')


def sheets(z):
    """The (name, part) of each worksheet, in workbook order."""
    return [(s.get("name"), part) for _, s, part, kind in sheet_entries(z)
            if part is not None and kind.endswith("/worksheet")]


def sheet_rels(z, name):
    return {rid: (kind.rsplit("/", 1)[-1], target) for rid, (kind, target, _) in rels_of(z, name).items()}


SPACE = "{http://www.w3.org/XML/1998/namespace}space"


def canon(e, copy=False):
    # The text of an element with children is layout. A leaf keeps its text
    # exactly; the copy must mark one that begins or ends with a blank with
    # xml:space "preserve" (an original may mark more than it needs).
    attrib = sorted((k, v) for k, v in e.attrib.items() if k != SPACE)
    text = e.text or ""
    if len(e) or not text.strip():
        text = text.strip()
    elif copy and text != text.strip(" \r\n") and e.get(SPACE) != "preserve":
        attrib.append((SPACE, "missing"))
    return (e.tag, attrib, text, [canon(c, copy) for c in e])


def diff(a, b, path):
    if a is None or b is None:
        return ["%s: %s" % (path, "missing in the copy" if b is None else "not in the original")]
    if a[0] != b[0]:
        return ["%s: tag %s became %s" % (path, a[0], b[0])]
    out = []
    if a[1] != b[1]:
        out.append("%s: attributes %s became %s" % (path, a[1], b[1]))
    if a[2] != b[2]:
        out.append("%s: text %r became %r" % (path, a[2], b[2]))
    for i in range(max(len(a[3]), len(b[3]))):
        out += diff(a[3][i] if i < len(a[3]) else None, b[3][i] if i < len(b[3]) else None,
                    "%s/%s[%d]" % (path, (a[3][i] if i < len(a[3]) else b[3][i])[0].split("}")[-1], i))
    return out


MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"


def expected(e, rels):
    """What the copy should hold of an element of the original: controls and
    OLE objects wrapped in alternate content come back in it whole; OLE
    objects of binary OLE parts are not carried through."""
    rid = "{%s}id" % REL
    if e.tag == "{%s}oleObjects" % MAIN:
        for o in list(e):
            item = next(o.iter("{%s}oleObject" % MAIN), o)
            if posixpath.basename(rels.get(item.get(rid), ("", ""))[1]).startswith("oleObject"):
                e.remove(o)
    return e if len(e) or e.attrib else None


def content_type(z, name):
    types = ET.fromstring(z.read("[Content_Types].xml"))
    CTNS = "{http://schemas.openxmlformats.org/package/2006/content-types}"
    for o in types.iter(CTNS + "Override"):
        if o.get("PartName").lstrip("/").lower() == name.lower():
            return o.get("ContentType")
    for d in types.iter(CTNS + "Default"):
        if name.lower().endswith("." + d.get("Extension").lower()):
            return d.get("ContentType")
    return "no content type"


def parts_named(e, z, rels):
    """The r:id of each pageSetup in e replaced by the content type and the
    bytes (a digest) of the printer settings it names."""
    rid = "{%s}id" % REL
    for setup in e.iter("{%s}pageSetup" % MAIN):
        i = setup.get(rid)
        if i is None:
            continue
        kind, target = rels.get(i, ("", ""))
        if kind != "printerSettings" or target not in z.namelist():
            setup.set(rid, "%s names no printer settings" % i)
        else:
            setup.set(rid, "%s %s" % (content_type(z, target), hashlib.sha1(z.read(target)).hexdigest()[:12]))
    return e


def wrapped_controls(sheet):
    """A controls element held whole in alternate content (a sheet of form
    controls only) as the writer holds it: the controls element, each
    control of the choice in a block of its own, with the fallback's form
    of it where the fallback has one."""
    ac, choice, fallback = "{%s}AlternateContent" % MC, "{%s}Choice" % MC, "{%s}Fallback" % MC
    controls = "{%s}controls" % MAIN
    if sheet.find(controls) is not None:
        return
    for i, block in enumerate(list(sheet)):
        inner = block.find("%s/%s" % (choice, controls)) if block.tag == ac else None
        if inner is None:
            continue
        plain = {c.get("shapeId"): c for c in block.findall("%s/%s/{%s}control" % (fallback, controls, MAIN))}
        out = ET.Element(controls)
        for item in inner:
            if item.tag != ac:
                own = ET.SubElement(out, ac)
                ET.SubElement(own, choice, block.find(choice).attrib).append(item)
                if item.get("shapeId") in plain:
                    ET.SubElement(own, fallback).append(plain[item.get("shapeId")])
            else:
                out.append(item)
        sheet.remove(block)
        sheet.insert(i, out)
        return


def compare(orig, copy, tags):
    zo, zc = zipfile.ZipFile(orig), zipfile.ZipFile(copy)
    rid = "{%s}id" % REL
    # Elements of the workbook part, on a line of the sheet "workbook".
    wo, wc = ET.fromstring(zo.read("xl/workbook.xml")), ET.fromstring(zc.read("xl/workbook.xml"))
    for tag in [t[len("workbook:"):] for t in tags if t.startswith("workbook:")]:
        a, b = wo.find("{%s}%s" % (MAIN, tag)), wc.find("{%s}%s" % (MAIN, tag))
        if a is None and b is None:
            continue
        faults = diff(canon(a) if a is not None else None, canon(b, True) if b is not None else None, tag)
        print("workbook\t%s\t%s" % (tag, "same" if not faults else "; ".join(faults[:4])))
    tags = [t for t in tags if not t.startswith("workbook:")]
    for (name, so), (_, sc) in zip(sheets(zo), sheets(zc)):
        ro, rc = sheet_rels(zo, so), sheet_rels(zc, sc)
        eo, ec = ET.fromstring(zo.read(so)), ET.fromstring(zc.read(sc))
        wrapped_controls(eo)
        for tag in tags:
            a, b = eo.find("{%s}%s" % (MAIN, tag)), ec.find("{%s}%s" % (MAIN, tag))
            if a is not None:
                a = expected(parts_named(a, zo, ro), ro)
            if b is not None:
                b = parts_named(b, zc, rc)
            if a is None and b is None:
                continue
            faults = diff(canon(a) if a is not None else None, canon(b, True) if b is not None else None, tag)
            print("%s\t%s\t%s" % (name, tag, "same" if not faults else "; ".join(faults[:4])))
        for e in ec.iter():
            if e.get(rid) is None:
                continue
            tag, i = e.tag.split("}")[-1], e.get(rid)
            if tag in ("pageSetup", "legacyDrawing", "hyperlink", "tablePart"):
                continue  # parts the writer makes anew
            if not any(True for _ in eo.iter(e.tag)):
                result = "not in the original"
            elif i in rc and ro.get(i) == rc[i]:
                result = "same"
            else:
                result = "names %s, was %s" % (rc.get(i), ro.get(i))
            print("rid\t%s\t%s\t%s\t%s" % (name, tag, i, result))


if __name__ == "__main__":
    if sys.argv[1] == "build":
        build(sys.argv[2])
    else:
        compare(sys.argv[2], sys.argv[3], sys.argv[4:])
