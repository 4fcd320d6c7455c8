"""The drawn shapes of an OpenDocument spreadsheet as LibreOffice wrote
them, with their texts:

  ods_shape_texts.py FILE

One line per shape (draw:custom-shape, draw:line, draw:connector, draw:frame
and draw:rect), in document order: "TABLE<TAB>END<TAB>KIND<TAB>TEXT", TABLE
the 0-based place of its table, END the cell its bottom-right corner lies
in (table:end-cell-address without the table, "-" for a shape placed on
the page), KIND the element's local name, TEXT its paragraphs joined by "|"
(each paragraph's text with its line breaks as "/"); an empty TEXT for a
shape without paragraphs.
"""
import sys
import zipfile
import xml.dom.minidom

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
KINDS = ("custom-shape", "line", "connector", "frame", "rect")
MAX_CONTENT = 64 * 1024 * 1024


def paragraph_text(node):
    out = []
    for child in node.childNodes:
        if child.nodeType == child.TEXT_NODE:
            out.append(child.data)
        elif child.nodeType == child.ELEMENT_NODE:
            if child.namespaceURI == TEXT and child.localName == "line-break":
                out.append("/")
            elif child.namespaceURI == TEXT and child.localName == "s":
                out.append(" " * int(child.getAttributeNS(TEXT, "c") or "1"))
            else:
                out.append(paragraph_text(child))
    return "".join(out)


def walk(node, table, out):
    for child in node.childNodes:
        if child.nodeType != child.ELEMENT_NODE:
            continue
        if child.namespaceURI == TABLE and child.localName == "table":
            table[0] += 1
            walk(child, table, out)
        elif child.namespaceURI == DRAW and child.localName in KINDS:
            paras = [paragraph_text(p) for p in child.getElementsByTagNameNS(TEXT, "p")]
            end = child.getAttributeNS(TABLE, "end-cell-address").rpartition(".")[2] or "-"
            out.append("%d\t%s\t%s\t%s" % (table[0], end, child.localName, "|".join(paras)))
        else:
            walk(child, table, out)


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        if z.getinfo("content.xml").file_size > MAX_CONTENT:
            sys.exit("content.xml too large")
        doc = xml.dom.minidom.parseString(z.read("content.xml"))
    out = []
    walk(doc.documentElement, [-1], out)
    for line in out:
        print(line)


if __name__ == "__main__":
    main()
