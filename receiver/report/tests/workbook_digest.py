"""What a saved workbook holds, as JSON on standard output: its sheets in tab
order with their visibility and the one it opens on, every cell's value, number format, font, fill,
alignment and borders, merged areas, column widths, row heights and print
set-up; and the number of pages of the PDF beside it. Two runs that made
the same workbook give the same digest.

Usage: workbook_digest.py WORKBOOK.xlsx [PDF]
"""
import json
import subprocess
import sys

import openpyxl


def style(cell):
    f, a, b = cell.font, cell.alignment, cell.border
    return [cell.number_format, f.name, f.sz, f.b, f.i, f.u, str(f.color.rgb) if f.color else None,
            cell.fill.fill_type, str(cell.fill.fgColor.rgb) if cell.fill.fgColor is not None else None,
            a.horizontal, a.vertical, a.wrap_text, a.indent,
            [getattr(b, side).style for side in ("left", "right", "top", "bottom")]]


def digest(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        cells = {c.coordinate: [repr(c.value), style(c)]
                 for row in ws.iter_rows() for c in row if c.value is not None or c.has_style}
        sheets.append({
            "name": ws.title, "state": ws.sheet_state, "cells": cells,
            "merged": sorted(str(r) for r in ws.merged_cells.ranges),
            "widths": {k: d.width for k, d in ws.column_dimensions.items()},
            "heights": {k: d.height for k, d in ws.row_dimensions.items()},
            "print": [str(ws.print_area), ws.page_setup.orientation, ws.page_setup.paperSize,
                      ws.page_setup.scale, ws.page_setup.fitToWidth, ws.page_setup.fitToHeight,
                      str(ws.print_title_rows), ws.oddHeader.center.text, ws.oddFooter.center.text],
        })
    return {"sheets": sheets, "active": book.active.title if book.active else None,
            "names": sorted(str(n) for n in book.defined_names)}


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))


if __name__ == "__main__":
    out = digest(sys.argv[1])
    if len(sys.argv) > 2:
        out["pdf_pages"] = pdf_pages(sys.argv[2])
    json.dump(out, sys.stdout, sort_keys=True, indent=1)
