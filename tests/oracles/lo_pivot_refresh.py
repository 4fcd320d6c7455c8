#!/usr/bin/python3
"""The reports of a workbook's pivot tables as LibreOffice computes them on a
refresh, keyed by labels rather than by cells (independent of the engine):

  lo_pivot_refresh.py PROFILE_DIR FILE...

Each FILE is opened in one LibreOffice (python3-uno, private profile
PROFILE_DIR); each DataPilot table of each sheet is refreshed, and each
non-empty cell of its result area gives one tab-separated line (after a
line "FILE  SHEET  TABLE  cells  N  A1" of their number and the top-left
cell of the table's output), in the format of pivot_report_cells.py:

  FILE  SHEET  TABLE  ROWPATH  COLPATH  DATA  VALUE

ROWPATH and COLPATH are JSON lists of the table's row (column) field
members that select the cell, in the order of the fields, without the
data layout field: a member's name folded to lower case (LibreOffice and
other writers group members whose names differ in case only), a number as
its shortest repr, a field the cell totals "*total*" (a subtotal keeps the
members above it, a grand total has "*total*" throughout). DATA is the
index of the data field, VALUE the cell's number (repr) or its text.
Which fields a cell totals comes from the DataPilot API's own position data
(the fields that filter the cell), never from a caption; so does the
member of each label.

A table whose values LibreOffice lays out without their labels gives
"FILE  SHEET  TABLE  no report  A1"; a file it does not open, "FILE  not opened". Ends as lo_uno
does when the office does not answer.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from oracle_text import col_letters  # noqa: E402

TOTAL = '*total*'
# com.sun.star.sheet.DataPilotTablePositionType and DataPilotOutputRangeType
RESULT, ROW_HEADER, COLUMN_HEADER = 1, 2, 3
RESULT_RANGE = 2
# com.sun.star.sheet.MemberResultFlags
HAS_MEMBER, SUBTOTAL, GRAND_TOTAL = 1, 2, 8


def member_text(name):
    """A member's name as a key: numbers by value, texts without case."""
    try:
        number = float(name)
    except ValueError:
        return name.casefold()
    if number != number or number in (float('inf'), float('-inf')):
        return name.casefold()
    return repr(number)


def value_text(cell):
    from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT
    kind = cell.Type
    if kind == EMPTY:
        return None
    if kind == TEXT or (kind == FORMULA and cell.FormulaResultType2 != 1):
        text = cell.getString()
        return text if text != '' else None
    return repr(float(cell.getValue()))


def address(sheet_index, column, row):
    from com.sun.star.table import CellAddress
    a = CellAddress()
    a.Sheet, a.Column, a.Row = sheet_index, column, row
    return a


def data_layout_name(table):
    try:
        field = table.getDataLayoutField()
    except Exception:
        return None
    return field.Name if field is not None else None


def table_lines(sheet_index, sheet, table):
    """The lines (without the file) of one refreshed table."""
    table.refresh()
    area = table.getOutputRange()
    result = table.getOutputRangeByType(RESULT_RANGE)
    layout = data_layout_name(table)
    rows = [f.Name for f in table.RowFields]
    cols = [f.Name for f in table.ColumnFields]
    data_names = [f.Name for f in table.DataFields]

    def position(column, row):
        return table.getPositionData(address(sheet_index, column, row))

    # The label columns left of the results and the label rows above them,
    # each with the field it shows, as the position data tells.
    label_columns = [c for c in range(area.StartColumn, result.StartColumn)
                     if position(c, result.StartRow).PositionType == ROW_HEADER]
    label_rows = [r for r in range(area.StartRow, result.StartRow)
                  if position(result.StartColumn, r).PositionType == COLUMN_HEADER]
    corner = '%s%d' % (col_letters(area.StartColumn), area.StartRow + 1)
    if len(label_columns) != len(rows) or len(label_rows) != len(cols):
        # Without its labels a report's values cannot be keyed; one without
        # values (nothing passes the page fields) is an empty map.
        values = [value_text(sheet.getCellByPosition(c, r)) for r in range(result.StartRow, result.EndRow + 1)
                  for c in range(result.StartColumn, result.EndColumn + 1)]
        if any(v is not None for v in values):
            return ['%s\t%s\tno report\t%s' % (sheet.Name, table.Name, corner)]
        return ['%s\t%s\tcells\t0\t%s' % (sheet.Name, table.Name, corner)]

    # The data layout field's members in the order they first appear stand
    # for the data fields (LibreOffice names them by their source fields).
    data_members = []

    def headers(fields, cells):
        """{field: member} and the data field's member of a row or column."""
        out, data = {}, None
        for name, (c, r) in zip(fields, cells):
            header = position(c, r).PositionData
            if name == layout:
                data = header.MemberName
                if data and data not in data_members:
                    data_members.append(data)
            else:
                out[name] = (header.MemberName, header.Flags)
        return out, data

    def data_index(member, texts):
        if member:
            return data_members.index(member)
        if len(data_names) == 1:
            return 0
        # A total row or column whose data layout label LibreOffice leaves
        # blank: its own caption ends with the data field's name.
        for i, name in enumerate(data_names):
            if any(t.endswith(name) for t in texts):
                return i
        return -1

    # Every label of the data layout field first, values or not, so that
    # each data field has its place whichever of them have values.
    if layout in rows:
        for r in range(result.StartRow, result.EndRow + 1):
            headers(rows, [(c, r) for c in label_columns])
    elif layout in cols:
        for c in range(result.StartColumn, result.EndColumn + 1):
            headers(cols, [(c, lr) for lr in label_rows])

    lines = []
    for r in range(result.StartRow, result.EndRow + 1):
        row_members, row_data = headers(rows, [(c, r) for c in label_columns])
        row_texts = [sheet.getCellByPosition(c, r).getString() for c in label_columns]
        for c in range(result.StartColumn, result.EndColumn + 1):
            cell = sheet.getCellByPosition(c, r)
            value = value_text(cell)
            if value is None:
                continue
            col_members, col_data = headers(cols, [(c, lr) for lr in label_rows])
            col_texts = [sheet.getCellByPosition(c, lr).getString() for lr in label_rows]
            here = position(c, r)
            filtered = {f.FieldName for f in here.PositionData.FieldFilters} if here.PositionType == RESULT else set()

            def path(fields, members):
                # A field that does not filter the cell, or a label without
                # a member, is totalled with every field after it; a
                # subtotal's label keeps its member and totals the fields
                # after it.
                out, rest = [], False
                for f in fields:
                    if f == layout:
                        continue
                    name, flags = members[f]
                    if rest or f not in filtered or flags & GRAND_TOTAL or not flags & HAS_MEMBER:
                        out.append(TOTAL)
                        rest = True
                    else:
                        out.append(member_text(name))
                        rest = bool(flags & SUBTOTAL)
                return out

            member = row_data if layout in rows else col_data if layout in cols else None
            index = data_index(member, row_texts if layout in rows else col_texts)
            lines.append('\t'.join([sheet.Name, table.Name, json.dumps(path(rows, row_members), ensure_ascii=False),
                                    json.dumps(path(cols, col_members), ensure_ascii=False), str(index), value]))
    return ['%s\t%s\tcells\t%d\t%s' % (sheet.Name, table.Name, len(lines), corner)] + lines


def main():
    if len(sys.argv) < 3:
        sys.exit('usage: lo_pivot_refresh.py PROFILE_DIR FILE...')
    import lo_uno
    with lo_uno.Office(sys.argv[1]) as desktop:
        for path in sys.argv[2:]:
            label = os.path.basename(path)
            doc = lo_uno.load(desktop, path)
            if doc is None:
                print('%s\t\tnot opened' % label)
                continue
            try:
                for s in range(doc.Sheets.Count):
                    sheet = doc.Sheets.getByIndex(s)
                    tables = sheet.getDataPilotTables()
                    for name in tables.getElementNames():
                        for line in table_lines(s, sheet, tables.getByName(name)):
                            print('%s\t%s' % (label, line))
            finally:
                doc.close(True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
