#!/usr/bin/env python3
"""The pipeline a user might script instead of a report script: openpyxl
fills copies of the template sheet and saves an .xlsx (the office then
exports the .pdf; script-bench times that part).

  openpyxl_pipeline.py extract TEMPLATE.xlsx FINISHED.xlsx CELLS.json
      (not timed) what a finished workbook holds beyond its template: the
      pages in tab order, each with the cells whose value or number format
      differs from the template sheet's.
  openpyxl_pipeline.py fill TEMPLATE.xlsx CELLS.json OUT.xlsx [--as-copied]
      (timed) makes those pages from the template: one copy of the template
      sheet per page, named, with the template's print area, header and
      footer (which openpyxl's copy leaves out; --as-copied leaves them out
      too), the cells written with their formats, the pages in tab order,
      the template sheet hidden when other sheets exist.

Working from the finished workbook keeps the program the same for every
report script; reading the report file and adding up its amounts would cost
the pipeline next to nothing beside loading and saving the workbook.
"""
import copy
import datetime
import json
import sys

import openpyxl


def encode(value):
    if isinstance(value, datetime.datetime):
        return {"d": value.isoformat()}
    if isinstance(value, datetime.date):
        return {"d": datetime.datetime.combine(value, datetime.time()).isoformat()}
    return value


def decode(value):
    if isinstance(value, dict) and "d" in value:
        return datetime.datetime.fromisoformat(value["d"])
    return value


def extract(template_path, finished_path, cells_path):
    template = openpyxl.load_workbook(template_path)["Template"]
    finished = openpyxl.load_workbook(finished_path)
    pages = []
    for sheet in finished.worksheets:
        if sheet.title == "Template":
            continue
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                base = template.cell(row=cell.row, column=cell.column)
                if cell.value != base.value or cell.number_format != base.number_format:
                    cells.append([cell.row, cell.column, encode(cell.value), cell.number_format])
        pages.append({"name": sheet.title, "cells": cells})
    order = [s.title for s in finished.worksheets]
    with open(cells_path, "w") as out:
        json.dump({"order": order, "pages": pages}, out)


def fill(template_path, cells_path, out_path, as_copied=False):
    with open(cells_path) as f:
        layout = json.load(f)
    book = openpyxl.load_workbook(template_path)
    template = book["Template"]
    # The template's print area, without its sheet name (one range or a list).
    area = template.print_area
    areas = area if isinstance(area, list) else [area] if area else []
    print_area = ",".join(a.split("!")[-1] for a in areas) or None
    for page in layout["pages"]:
        sheet = book.copy_worksheet(template)
        sheet.title = page["name"]
        if not as_copied:
            if print_area:
                sheet.print_area = print_area
            sheet.HeaderFooter = copy.copy(template.HeaderFooter)
        for row, column, value, number_format in page["cells"]:
            cell = sheet.cell(row=row, column=column)
            cell.value = decode(value)
            cell.number_format = number_format
    by_name = {s.title: s for s in book.worksheets}
    book._sheets = [by_name[name] for name in layout["order"]]
    # As the scripts do: the template is hidden unless it is the only sheet
    # (a report with no selected expense), which must stay visible.
    if len(book.worksheets) > 1:
        template.sheet_state = "hidden"
    book.active = 0
    book.save(out_path)


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "extract":
        extract(*sys.argv[2:])
    elif len(sys.argv) in (5, 6) and sys.argv[1] == "fill" and sys.argv[5:] in ([], ["--as-copied"]):
        fill(*sys.argv[2:5], as_copied=len(sys.argv) == 6)
    else:
        sys.exit(__doc__)
