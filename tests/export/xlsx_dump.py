#!/usr/bin/python3
"""Prints a workbook as JSON, read with openpyxl: the sheets in order, the active sheet, column
widths and hidden columns, the print set-up and every stored cell with its value, border styles
and fill."""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def side(s):
    return s.style if s is not None and s.style else ""


def main(path):
    with open(path, "rb") as f:
        wb = openpyxl.load_workbook(f)
    out = {"active": wb.active.title, "sheets": []}
    for ws in wb.worksheets:
        widths = {}
        hidden = []
        for dim in ws.column_dimensions.values():
            if dim.min:
                for c in range(dim.min, (dim.max or dim.min) + 1):
                    widths[get_column_letter(c)] = dim.width
                    if dim.hidden:
                        hidden.append(get_column_letter(c))
        setup = ws.page_setup
        fit = ws.sheet_properties.pageSetUpPr
        printing = {
            "orientation": setup.orientation or "",
            "fitToPage": bool(fit and fit.fitToPage),
            # Absent attributes mean one page.
            "fitToWidth": int(setup.fitToWidth if setup.fitToWidth is not None else 1),
            "fitToHeight": int(setup.fitToHeight if setup.fitToHeight is not None else 1),
            "paperSize": int(setup.paperSize or 0),
            "titleRows": ws.print_title_rows or "",
        }
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                if c.value is None and not c.has_style:
                    continue
                fill = c.fill
                color = ""
                if fill is not None and fill.fill_type == "solid":
                    color = fill.fgColor.rgb if isinstance(fill.fgColor.rgb, str) else ""
                cells[c.coordinate] = {
                    "value": c.value,
                    "type": c.data_type,
                    "border": [side(c.border.left), side(c.border.right),
                               side(c.border.top), side(c.border.bottom)],
                    "fill": color,
                    "bold": bool(c.font is not None and c.font.b),
                }
        out["sheets"].append({"name": ws.title, "widths": widths, "hidden": hidden,
                              "print": printing, "cells": cells})
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
