#!/bin/bash
# Reads one 60,000-row x 10-column .xls (written by python3-xlwt) into display texts with our
# reader and into values with python3-xlrd, side by side, best of several runs each, and checks
# that ours is at least 5 times faster. Usage: bench/xls_read_bench.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench-xls"
runs=${1:-5}
python=${RONDELO_PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRONDELO_SANITIZE=OFF -DRONDELO_TESTS=ON > /dev/null
cmake --build "$build" --target test_xls > /dev/null

"$python" - "$work/bench.xls" <<'PY'
import sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet("Data")
date = xlwt.easyxf(num_format_str="YYYY-MM-DD")
money = xlwt.easyxf(num_format_str="#,##0.00")
for r in range(60000):
    for c in range(10):
        if c % 4 == 0:
            sheet.write(r, c, "text %d-%d" % (r % 5000, c))
        elif c % 4 == 1:
            sheet.write(r, c, r * 1.5 + c, money)
        elif c % 4 == 2:
            sheet.write(r, c, 40000 + r % 1000, date)
        else:
            sheet.write(r, c, r * 7 + c)
book.save(sys.argv[1])
PY

best() { sort -n | head -1; }

ours=$(for i in $(seq "$runs"); do
    RONDELO_XLS_BENCH_FILE="$work/bench.xls" "$build/tests/test_xls" --gtest_also_run_disabled_tests \
        --gtest_filter=XLSBenchmark.DISABLED_ReadIntoDisplayTexts | sed -n 's/.*rondelo_ms=\([0-9]*\).*/\1/p'
done | best)

theirs=$(for i in $(seq "$runs"); do
    "$python" - "$work/bench.xls" <<'PY'
import sys, time
start = time.perf_counter()
import xlrd
book = xlrd.open_workbook(sys.argv[1])
values = 0
for sheet in book.sheets():
    for r in range(sheet.nrows):
        values += len(sheet.row_values(r))
print(int((time.perf_counter() - start) * 1000))
PY
done | best)

echo "rondelo: ${ours} ms (display texts), xlrd: ${theirs} ms (values), best of $runs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { r = b / (a > 0 ? a : 1); printf "xlrd / rondelo = %.1f\n", r; exit (r >= 5 ? 0 : 1) }'
