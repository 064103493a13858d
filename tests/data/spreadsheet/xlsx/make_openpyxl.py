"""Writes workbooks with openpyxl for the Open XML reader tests (run by the tests into a temporary folder).

usage: make_openpyxl.py FOLDER
"""
import datetime
import sys

import openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904

folder = sys.argv[1]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Werte"
ws.append(["Text", "Zahl", "Datum", "Wahr", "Formel"])
for i in range(1, 60):
    ws.append([f"Zeile {i} – ünïcødé & <tag> \"quoted\"", i * 0.1 - 2, datetime.datetime(2019, 1 + i % 12, 1 + i % 27, i % 24, i % 60),
               i % 2 == 0, f"=B{i + 1}*2"])
ws["G3"] = "#N/A"
ws["G4"] = 1234567890123
ws["G5"] = -0.000123
ws["G6"] = "tab\there\nnew line"
ws["G7"] = "   leading and trailing   "
ws["XFD2"] = "last column"
hidden = wb.create_sheet("Versteckt")
hidden.sheet_state = "hidden"
hidden["B2"] = "in a hidden sheet"
hidden["C1048576"] = 42
wb.save(f"{folder}/openpyxl.xlsx")

mac = openpyxl.Workbook()
mac.epoch = CALENDAR_MAC_1904
mac.active["A1"] = datetime.datetime(2000, 1, 1)
mac.active["A2"] = datetime.date(1904, 1, 5)
mac.save(f"{folder}/openpyxl_1904.xlsx")

iso = openpyxl.Workbook()
iso.iso_dates = True
iso.active["A1"] = datetime.datetime(2020, 2, 29, 6, 30)
iso.active["A2"] = datetime.date(1950, 6, 1)
iso.active["A3"] = "plain"
iso.save(f"{folder}/openpyxl_iso_dates.xlsx")

# ISO date cells (t="d") of January and February 1900, which the 1900 date system counts with a
# 29 February.
early = openpyxl.Workbook()
early.iso_dates = True
early_sheet = early.active
early_cells = [(datetime.date(1900, 1, 1), "dd/mm/yyyy"), (datetime.date(1900, 2, 14), "dd/mm/yyyy"),
               (datetime.date(1900, 2, 28), "dd/mm/yyyy"), (datetime.date(1900, 3, 1), "dd/mm/yyyy"),
               (datetime.datetime(1900, 1, 2, 6, 14, 24), "dd/mm/yyyy hh:mm:ss"), (datetime.time(12, 0), "dd/mm/yyyy hh:mm"),
               (datetime.date(2002, 7, 1), "dd/mm/yyyy")]
for row, (value, number_format) in enumerate(early_cells, start=1):
    early_sheet.cell(row=row, column=1, value=value).number_format = number_format
early.save(f"{folder}/openpyxl_iso_1900.xlsx")
