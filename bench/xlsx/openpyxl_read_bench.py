"""The same work with openpyxl in read-only mode: every cell's value as text."""
import sys
import time

import openpyxl

start = time.monotonic()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
cells = characters = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        for value in row:
            if value is not None:
                characters += len(str(value))
                cells += 1
print(f"openpyxl: {cells} cells, {characters} characters, total {int((time.monotonic() - start) * 1000)} ms")
