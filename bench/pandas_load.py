#!/usr/bin/python3
"""The comparison load: pandas read_excel, then to_sql with method="multi" through SQLAlchemy and
PyMySQL into an existing empty table. Prints the elapsed milliseconds of both steps together.

usage: pandas_load.py WORKBOOK TABLE PORT USER PASSWORD DATABASE
"""
import sys
import time

import pandas
import pandas.compat._optional
import sqlalchemy

# Debian 12 ships xlrd 1.2, which reads .xls as well as 2.x does; pandas only asks for 2.x because
# 2.x dropped .xlsx, which pandas reads with openpyxl anyway.
pandas.compat._optional.VERSIONS["xlrd"] = "1.2.0"

workbook, table, port, user, password, database = sys.argv[1:7]
engine = sqlalchemy.create_engine(f"mysql+pymysql://{user}:{password}@127.0.0.1:{port}/{database}?charset=utf8mb4")
start = time.perf_counter()
# The codes are text with leading zeros: read as numbers they would lose them.
frame = pandas.read_excel(workbook, sheet_name="Data", dtype={"code": str})
# One INSERT per 1,000 rows: a single statement for all rows would pass the server's packet limit.
frame.to_sql(table, engine, if_exists="append", index=False, method="multi", chunksize=1000)
print(int((time.perf_counter() - start) * 1000))
