#!/bin/sh
# Writes the small .xls fixtures of the binary-workbook reader tests with other programs:
# python3-xlwt (BIFF8) and gnumeric's ssconvert (BIFF8 and BIFF5, formulas with cached results).
# Run from this folder: sh make_fixtures.sh
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$here/xlwt_values.xls" <<'PY'
import sys, datetime, xlwt
book = xlwt.Workbook(encoding="utf-8")
nums = book.add_sheet("Numbers")
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
money_style = xlwt.easyxf(num_format_str="#,##0.00")
values = [0, 1, -1, 7, 123456789, 0.5, -2.75, 1e-10, 1.7976931348623157e308, 0.1, 3.14159265358979]
for r, v in enumerate(values):
    nums.write(r, 0, v)
    nums.write(r, 1, v, money_style)
nums.write(0, 2, datetime.date(2024, 2, 29), date_style)
nums.write(1, 2, datetime.datetime(1999, 12, 31, 23, 59, 59), xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS"))
nums.write(2, 2, True)
nums.write(3, 2, False)
texts = book.add_sheet("Texts ü")
texts.write(0, 0, "plain")
texts.write(1, 0, "Grüße aus Köln")
texts.write(2, 0, "日本語のテキスト")
texts.write(3, 0, "x" * 8300)          # longer than one record: the shared strings continue
texts.write(4, 0, "é" * 4100 + "ж" * 10)  # Latin and Cyrillic across a record border
for r in range(5, 100):
    texts.write(r, 1, "unique text %d" % r)
book.add_sheet("Empty")
book.save(sys.argv[1])
PY

/usr/bin/python3 - "$work/source.xlsx" <<'PY'
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Values"
rows = [["Name", "Amount", "When", "Flag", "Formula", "Text formula"],
        ["Alpha", 1.5, datetime.datetime(2024, 2, 29, 13, 45), True, "=B2*2", '=A2&"-x"'],
        ["Grüße", -42, datetime.datetime(1999, 12, 31), False, "=1/0", "=UPPER(A3)"],
        ["Ñandú", 1e15, datetime.datetime(1900, 3, 1), True, "=B4>0", '=""'],
        ["", 0.1, None, None, "=SUM(B2:B4)", '=IF(B2>1,"big","small")']]
for r in rows:
    ws.append(r)
for c in ws["C"][1:]:
    c.number_format = "yyyy-mm-dd hh:mm"
for r in range(6, 40):
    ws.cell(row=r, column=2, value=r * 1.25)
    ws.cell(row=r, column=3, value="=B%d*2" % r)  # written by gnumeric as shared formulas
second = wb.create_sheet("Second")
second["A1"] = "only"
second["C3"] = 7
wb.save(sys.argv[1])
PY
ssconvert --recalc "$work/source.xlsx" "$here/gnumeric_biff8.xls" 2>/dev/null
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 "$work/source.xlsx" "$here/gnumeric_biff5.xls" 2>/dev/null
