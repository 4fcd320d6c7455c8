"""Loaded by every python the tests start (they put this folder first on
PYTHONPATH).

openpyxl, on loading a sheet, makes a cell object for every position of
each merged range, gives each the protection of the range's first cell and
the edges its borders. Each of those assignments looks the style up in the
workbook's style lists by value, which for a range of whole columns takes
minutes per workbook. The same steps are taken here with each distinct
style looked up once, so the cells end up exactly as openpyxl makes them.

Debian's own sitecustomize, which this one hides, is run first."""
import copy
import importlib.abc
import importlib.util
import os
import sys

_DEBIAN = "/etc/python%d.%d/sitecustomize.py" % sys.version_info[:2]
if os.path.exists(_DEBIAN):
    with open(_DEBIAN) as f:
        exec(compile(f.read(), _DEBIAN, "exec"), {"__name__": "sitecustomize"})


def _patch(module):
    from openpyxl.styles.cell_style import StyleArray
    MergedCell = module.MergedCell
    Border = module.Border

    def format(self):
        ws = self.ws
        cells = ws._cells

        def cell_at(coord):
            cell = cells.get(coord)
            if cell is None:
                cell = MergedCell(ws, row=coord[0], column=coord[1])
                cells[(cell.row, cell.column)] = cell
            if not getattr(cell, "_style", None):
                cell._style = StyleArray()  # as openpyxl's style access does
            return cell

        for name in ("top", "left", "right", "bottom"):
            side = getattr(self.start_cell.border, name)
            if side and side.style is None:
                continue
            border = Border(**{name: side})
            made = {}  # border before -> border after
            for coord in getattr(self, name):
                cell = cell_at(coord)
                before = cell._style.borderId
                if before in made:
                    cell._style.borderId = made[before]
                else:
                    cell.border += border
                    made[before] = cell._style.borderId
        protected = self.start_cell.protection is not None
        if protected:
            protection = copy.copy(self.start_cell.protection)
        protection_id = None
        for coord in self.cells:
            cell = cell_at(coord)
            if not protected:
                continue
            if protection_id is None:
                cell.protection = protection
                protection_id = cell._style.protectionId
            else:
                cell._style.protectionId = protection_id

    module.MergedCellRange.format = format


class _PatchOnImport(importlib.abc.MetaPathFinder):
    def find_spec(self, name, path, target=None):
        if name != "openpyxl.worksheet.merge":
            return None
        sys.meta_path.remove(self)
        spec = importlib.util.find_spec(name)
        if spec is None or spec.loader is None:
            return spec
        run = spec.loader.exec_module

        def exec_module(module):
            run(module)
            _patch(module)

        spec.loader.exec_module = exec_module
        return spec


sys.meta_path.insert(0, _PatchOnImport())
