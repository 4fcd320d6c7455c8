"""The links between a package's pivot caches and what names them, read
from the package's XML alone (zipfile and ElementTree; nothing of the
engine):

  pivot_links.py FILE

Prints one line per broken link, nothing for a consistent package:
- each pivotCache of the workbook's pivotCaches names, by r:id, a pivot
  cache definition part the package holds; no cache id is listed twice;
- every relationship id in the workbook part and in the sheet parts (their
  extension lists included) is one of that part's relationships, and an
  internal target is a member of the package;
- a pivotCache inside the workbook's extension list (x14 and x15 lists of
  caches) names a cache id of the workbook's list, by the relationship of
  the same part;
- each pivot table names a cache id of the workbook's list, and the cache
  definition its own relationship names is that cache's part;
- each slicer cache and timeline cache part of the workbook names cache ids
  of the workbook's list (every pivotCacheId attribute), and each pivot
  table it lists (tabId, name) is a table of that sheet (by sheetId) on
  one of those caches.
"""
import sys
import zipfile

from package_rels import REL_NSS, _local, _rel_id, main_part, rels_of, sheet_entries, xml_of


def children(element, local):
    return [c for c in element if c.tag.rpartition("}")[2] == local]


def relationship_faults(z, member, root):
    rels = rels_of(z, member)
    names = set(z.namelist())
    out = []
    for element in root.iter():
        for key, value in element.attrib.items():
            if _local(key, REL_NSS) is None:
                continue
            rel = rels.get(value)
            if rel is None:
                out.append("%s: %s names the relationship %s, which the part lacks"
                           % (member, element.tag.rpartition("}")[2], value))
            elif not rel[2] and rel[1] not in names:
                out.append("%s: %s targets %s, which the package lacks" % (member, value, rel[1]))
    return out


def main(path):
    faults = []
    with zipfile.ZipFile(path) as z:
        book = main_part(z)
        root = xml_of(z, book)
        rels = rels_of(z, book)
        faults += relationship_faults(z, book, root)
        caches = {}
        for list_ in children(root, "pivotCaches"):
            for entry in children(list_, "pivotCache"):
                cache_id = entry.get("cacheId")
                rel = rels.get(_rel_id(entry))
                if cache_id in caches:
                    faults.append("cache id %s is listed twice" % cache_id)
                elif not rel or not rel[0].endswith("/pivotCacheDefinition"):
                    faults.append("cache %s names no pivot cache definition" % cache_id)
                else:
                    caches[cache_id] = rel[1]
        for ext in children(root, "extLst"):
            for entry in ext.iter():
                if entry.tag.rpartition("}")[2] != "pivotCache" or entry.get("cacheId") is None:
                    continue
                rel = rels.get(_rel_id(entry))
                cache_id = entry.get("cacheId")
                if cache_id not in caches or not rel or rel[1] != caches[cache_id]:
                    faults.append("the extension list's cache %s is not the workbook's cache %s"
                                  % (cache_id, cache_id))
        tables = {}  # (sheetId, table name) -> cache id
        for _, sheet, part, _ in sheet_entries(z):
            sheet_root = xml_of(z, part) if part else None
            if sheet_root is None:
                continue
            faults += relationship_faults(z, part, sheet_root)
            for rel in rels_of(z, part).values():
                if not rel[0].endswith("/pivotTable") or rel[2]:
                    continue
                table = xml_of(z, rel[1])
                if table is None:
                    continue
                cache_id = table.get("cacheId")
                tables[(sheet.get("sheetId"), table.get("name"))] = cache_id
                if cache_id not in caches:
                    faults.append("%s names the cache id %s, which the workbook lacks" % (rel[1], cache_id))
                    continue
                own = [r[1] for r in rels_of(z, rel[1]).values() if r[0].endswith("/pivotCacheDefinition")]
                if own and own[0] != caches[cache_id]:
                    faults.append("%s relates to %s, not to its cache %s's %s"
                                  % (rel[1], own[0], cache_id, caches[cache_id]))
        for rel in rels.values():
            if rel[2] or not (rel[0].endswith("/slicerCache") or rel[0].endswith("/timelineCache")):
                continue
            part = xml_of(z, rel[1])
            if part is None:
                continue
            named = {e.get("pivotCacheId") for e in part.iter() if e.get("pivotCacheId") is not None}
            for cache_id in sorted(named - set(caches)):
                faults.append("%s names the cache id %s, which the workbook lacks" % (rel[1], cache_id))
            for element in part.iter():
                if element.tag.rpartition("}")[2] != "pivotTable" or element.get("tabId") is None:
                    continue
                key = (element.get("tabId"), element.get("name"))
                if tables.get(key) not in named:
                    faults.append("%s lists the table %s of sheet %s, which is no table on its caches"
                                  % (rel[1], key[1], key[0]))
    for fault in faults:
        print(fault)


if __name__ == "__main__":
    main(sys.argv[1])
