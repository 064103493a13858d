#!/usr/bin/python3
"""Writes the import benchmark's inputs: bench.xlsx (openpyxl), bench.xls (xlwt) and, for each, a CSV
of the same rows as the table stores them, for LOAD DATA LOCAL INFILE.

Ten columns: a unique integer id, a zero-padded code stored as text, a repeated text, a unique
text, an integer, two decimals, a date, a date-time and a boolean. The rows come from a fixed seed.

usage: make_workbooks.py FOLDER XLSX_ROWS XLS_ROWS
"""
import csv
import datetime
import random
import sys

import openpyxl
import xlwt

HEADER = ["id", "code", "customer", "note", "quantity", "unit_price", "amount", "order_date", "shipped_at", "paid"]
CUSTOMERS = [f"Customer {i:03d}" for i in range(500)]


def rows(count):
    rnd = random.Random(4242)
    start = datetime.date(2020, 1, 1)
    for i in range(1, count + 1):
        order_date = start + datetime.timedelta(days=rnd.randrange(0, 2000))
        shipped_at = datetime.datetime.combine(order_date, datetime.time(rnd.randrange(0, 24), rnd.randrange(0, 60),
                                                                          rnd.randrange(0, 60)))
        quantity = rnd.randrange(1, 500)
        unit_price = rnd.randrange(100, 100000) / 100
        yield [i, f"{rnd.randrange(0, 1000000):06d}", rnd.choice(CUSTOMERS), f"order {i} of batch {rnd.randrange(1 << 30)}",
               quantity, unit_price, round(quantity * unit_price, 2), order_date, shipped_at, rnd.random() < 0.5]


def csv_row(row):
    """The row as the table holds it: dates in ISO form, decimals with two places, booleans as 1/0."""
    out = list(row)
    out[5] = f"{row[5]:.2f}"
    out[6] = f"{row[6]:.2f}"
    out[7] = row[7].isoformat()
    out[8] = row[8].strftime("%Y-%m-%d %H:%M:%S")
    out[9] = "1" if row[9] else "0"
    return out


def write_xlsx(path, csv_path, count):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Data")
    sheet.append(HEADER)
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\n")
        for row in rows(count):
            sheet.append(row)
            out.writerow(csv_row(row))
    book.save(path)


def write_xls(path, csv_path, count):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Data")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    datetime_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    money_style = xlwt.easyxf(num_format_str="0.00")
    for c, name in enumerate(HEADER):
        sheet.write(0, c, name)
    with open(csv_path, "w", newline="", encoding="utf-8") as f:
        out = csv.writer(f, lineterminator="\n")
        for r, row in enumerate(rows(count), start=1):
            for c, value in enumerate(row):
                if c in (5, 6):
                    sheet.write(r, c, value, money_style)
                elif c == 7:
                    sheet.write(r, c, value, date_style)
                elif c == 8:
                    sheet.write(r, c, value, datetime_style)
                else:
                    sheet.write(r, c, value)
            out.writerow(csv_row(row))
    book.save(path)


if __name__ == "__main__":
    folder, xlsx_rows, xls_rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    write_xlsx(f"{folder}/bench.xlsx", f"{folder}/bench_xlsx.csv", xlsx_rows)
    write_xls(f"{folder}/bench.xls", f"{folder}/bench_xls.csv", xls_rows)
