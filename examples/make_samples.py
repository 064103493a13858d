#!/usr/bin/python3
"""Writes the bundled sample workbooks: orders.xlsx (openpyxl) and orders.xls (xlwt).

300 order rows with text, integers, decimals, dates, date-times and empty cells. Row 150 carries a
quantity that is not a number, so a run into the strict demo table puts exactly that row into the
bad-rows file. The data is made from a fixed seed: running this again gives the same rows.
"""
import datetime
import random
import sys

import openpyxl
import xlwt

HEADER = ["order_id", "customer", "city", "quantity", "unit_price", "order_date", "shipped_at", "note"]
CUSTOMERS = ["Ana Souza", "Björn Lund", "Chloé Martin", "Dmitri Orlov", "Eun-ji Park", "Farah Haddad",
             "Giulia Rossi", "Hiro Tanaka", "Ines Duarte", "Jonas Weber"]
CITIES = ["Lisboa", "Malmö", "Lyon", "Kazan", "Busan", "Beirut", "Torino", "Osaka", "Porto", "Köln"]
NOTES = ["", "", "", "gift wrap", "call before delivery", "fragile", ""]
BAD_ROW = 150


def rows():
    rnd = random.Random(20261212)
    start = datetime.date(2026, 1, 1)
    for i in range(1, 301):
        order_date = start + datetime.timedelta(days=rnd.randrange(0, 330))
        shipped = None
        if rnd.random() < 0.8:
            shipped = datetime.datetime.combine(order_date, datetime.time(rnd.randrange(8, 18), rnd.randrange(0, 60)))
            shipped += datetime.timedelta(days=rnd.randrange(1, 6))
        quantity = "twelve" if i == BAD_ROW else rnd.randrange(1, 40)
        price = round(rnd.uniform(1, 250), 2)
        yield [1000 + i, rnd.choice(CUSTOMERS), rnd.choice(CITIES), quantity, price, order_date, shipped,
               rnd.choice(NOTES) or None]


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Orders"
    sheet.append(HEADER)
    for row in rows():
        sheet.append(row)
        r = sheet.max_row
        sheet.cell(r, 5).number_format = "0.00"
        sheet.cell(r, 6).number_format = "yyyy-mm-dd"
        sheet.cell(r, 7).number_format = "yyyy-mm-dd hh:mm"
    book.save(path)


def write_xls(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Orders")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    datetime_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm")
    price_style = xlwt.easyxf(num_format_str="0.00")
    for c, name in enumerate(HEADER):
        sheet.write(0, c, name)
    for r, row in enumerate(rows(), start=1):
        for c, value in enumerate(row):
            if value is None:
                continue
            if c == 4:
                sheet.write(r, c, value, price_style)
            elif isinstance(value, datetime.datetime):
                sheet.write(r, c, value, datetime_style)
            elif isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            else:
                sheet.write(r, c, value)
    book.save(path)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    write_xlsx(f"{folder}/orders.xlsx")
    write_xls(f"{folder}/orders.xls")
