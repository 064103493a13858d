"""Prints the cells of a workbook as openpyxl reads them, one line per non-empty cell:
sheet index, TAB, reference, TAB, kind:value (b:1, n:12.5, s:text, e:#N/A); dates as serial numbers
of the workbook's date system. Backslash, TAB, CR and LF in texts are escaped.

usage: dump_openpyxl.py FILE
"""
import datetime
import sys

import openpyxl
from openpyxl.utils.datetime import to_excel


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
out = []
for index, ws in enumerate(wb.worksheets):
    for row in ws.iter_rows():
        for cell in row:
            value = getattr(cell, "value", None)
            if value is None:
                continue
            if isinstance(value, bool):
                text = "b:" + ("1" if value else "0")
            elif isinstance(value, (int, float)):
                text = "n:" + repr(float(value))
            elif isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
                text = "n:" + repr(float(to_excel(value, wb.epoch)))
            elif cell.data_type == "e":
                text = "e:" + value
            else:
                text = "s:" + escape(str(value))
            out.append(f"{index}\t{cell.coordinate}\t{text}")
sys.stdout.write("\n".join(out) + "\n")
