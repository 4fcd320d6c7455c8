"""Elements of an OpenDocument spreadsheet's content as LibreOffice wrote
them:

  ods_elements.py FILE ELEMENT [ATTRIBUTE...]

One line per ELEMENT in document order: its local name, then the values of
the ATTRIBUTEs, separated by spaces ("-" for an attribute it does not
have). ELEMENT and ATTRIBUTE are prefix:name with the prefixes table, draw,
form, svg, text and office; the ATTRIBUTE "table" (no prefix) gives the
name of the table the element lies in.
"""
import sys
import zipfile
import xml.dom.minidom

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "form": "urn:oasis:names:tc:opendocument:xmlns:form:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
}


def qualified(text):
    prefix, name = text.split(":", 1)
    return NS[prefix], name


def table_of(node):
    while node is not None:
        if node.nodeType == node.ELEMENT_NODE and node.namespaceURI == NS["table"] and node.localName == "table":
            return node.getAttributeNS(NS["table"], "name")
        node = node.parentNode
    return "-"


def main():
    path, element, attributes = sys.argv[1], sys.argv[2], sys.argv[3:]
    doc = xml.dom.minidom.parseString(zipfile.ZipFile(path).read("content.xml"))
    for e in doc.getElementsByTagNameNS(*qualified(element)):
        values = [e.localName]
        for a in attributes:
            if a == "table":
                values.append(table_of(e))
                continue
            ns, name = qualified(a)
            values.append(e.getAttributeNS(ns, name) if e.hasAttributeNS(ns, name) else "-")
        print(" ".join(values))


main()
