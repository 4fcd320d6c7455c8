"""The extensions of the workbook part and of the sheet parts that list
parts by relationship id (slicer caches, timeline caches, table slicer
caches; slicers and timelines of a sheet), read from the package's XML alone
(zipfile and ElementTree; nothing of the engine):

  part_lists.py FILE

One line per such extension, the workbook's first, then each sheet's in
workbook order, tab-separated:

  PART  URI  TREE

PART "workbook" or the sheet's position; URI the ext's uri; TREE the
ext's content in a canonical form: each element as {namespace}local with
its attributes sorted, a relationship id shown as "->" and the type of the
relationship it names ("->?" when the part has no such relationship), so
that two packages whose lists name the same kinds of parts print the same,
whatever the ids.
"""
import sys
import zipfile

from package_rels import REL_NSS, _local, main_part, rels_of, sheet_entries, xml_of


def tree_text(element, rels):
    attrs = []
    for key in sorted(element.attrib):
        value = element.attrib[key]
        if _local(key, REL_NSS) is not None:
            rel = rels.get(value)
            value = '->' + (rel[0] if rel else '?')
        attrs.append('%s=%s' % (key, value))
    inner = ''.join(tree_text(c, rels) for c in element)
    return '<%s%s>%s</>' % (element.tag, ''.join(' ' + a for a in attrs), inner)


def names_relationships(element):
    return any(_local(k, REL_NSS) is not None for e in element.iter() for k in e.attrib)


def lists_of(z, member, label):
    root = xml_of(z, member)
    if root is None:
        return []
    rels = rels_of(z, member)
    out = []
    for ext_list in (c for c in root if c.tag.rpartition('}')[2] == 'extLst'):
        for ext in ext_list:
            if names_relationships(ext):
                out.append('%s\t%s\t%s' % (label, ext.get('uri', ''),
                                           ''.join(tree_text(c, rels) for c in ext)))
    return out


def main(path):
    with zipfile.ZipFile(path) as z:
        lines = lists_of(z, main_part(z), 'workbook')
        for position, _sheet, part, _type in sheet_entries(z):
            if part:
                lines += lists_of(z, part, str(position + 1))
    for line in lines:
        print(line)


if __name__ == '__main__':
    main(sys.argv[1])
