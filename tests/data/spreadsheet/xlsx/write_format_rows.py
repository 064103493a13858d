"""Writes a workbook whose rows cycle through number formats and edge values, for tests that read
every cell's display text two ways. Sheet "Mixed" has ROWS rows of numbers in many formats, dates
before and after 1900-03-01, times, texts, booleans, errors and gaps; sheet "Short" has a few rows;
sheet "Wide" is wider than the others.
usage: write_format_rows.py OUT.xlsx ROWS"""
import sys
from openpyxl import Workbook

FORMATS = ["General", "0", "0.00", "#,##0.00", "0%", "0.00%", "0.00E+00", "# ?/?", "yyyy-mm-dd",
           "d-mmm-yy", "h:mm:ss", "m/d/yyyy h:mm", "[h]:mm", "mm:ss.0", "@", '"$"#,##0.00;[Red]-"$"#,##0.00',
           "0.0;(0.0);\"zero\"", "[>=100]\"big\" 0;\"small\" 0.00", "dddd, mmmm d, yyyy", "0.000000000000000"]
VALUES = [0, -0.0, 1, -1, 0.5, 0.1 + 0.2, 1 / 3, 12345.678, -98765.4321, 1e15 + 1, 123456789012345678,
          1e-300, 1e300, 2.5e-7, 59, 60, 61, 1, 45000.75, 0.999999999, 36526.5, 100, 99.995, -0.004]


def value_cell(row, col):
    value = VALUES[(row * 7 + col * 3) % len(VALUES)]
    return value, FORMATS[(row + col * 5) % len(FORMATS)]


def fill(sheet, rows, cols):
    for row in range(1, rows + 1):
        for col in range(1, cols + 1):
            kind = (row + col) % 11
            cell = sheet.cell(row=row, column=col)
            if kind == 0:
                cell.value = "text %d/%d" % (row, col % 3)
            elif kind == 1:
                cell.value = (row + col) % 2 == 0
            elif kind == 2:
                if row % 5 == 0:
                    cell.value = "#N/A"
                    cell.data_type = "e"
                elif row % 5 == 1:
                    continue  # a gap
                else:
                    cell.value = "shared %d" % (col % 4)
            else:
                cell.value, cell.number_format = value_cell(row, col)


book = Workbook()
fill(book.active, int(sys.argv[2]), 12)
book.active.title = "Mixed"
fill(book.create_sheet("Short"), 5, 12)
fill(book.create_sheet("Wide"), 300, 40)
book.save(sys.argv[1])
