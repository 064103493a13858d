#!/usr/bin/python3
# Writes a workbook described as JSON on standard input:
#   {"path": "/tmp/x.xlsx", "sheets": [{"name": "Sheet1", "rows": [["Id", "Name"], [1, "a"]]}]}
# .xlsx and .xlsm through openpyxl, .xls through xlwt. A null cell is left unwritten; a row that
# is null is left empty.
import json
import sys

spec = json.load(sys.stdin)
path = spec["path"]

if path.lower().endswith(".xls"):
    import xlwt
    book = xlwt.Workbook()
    for sheet in spec["sheets"]:
        ws = book.add_sheet(sheet["name"])
        for r, row in enumerate(sheet["rows"]):
            for c, value in enumerate(row or []):
                if value is not None:
                    ws.write(r, c, value)
    book.save(path)
else:
    import openpyxl
    book = openpyxl.Workbook()
    book.remove(book.active)
    for sheet in spec["sheets"]:
        ws = book.create_sheet(sheet["name"])
        for r, row in enumerate(sheet["rows"]):
            for c, value in enumerate(row or []):
                if value is not None:
                    ws.cell(row=r + 1, column=c + 1, value=value)
    book.save(path)
