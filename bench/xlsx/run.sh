#!/bin/bash
# Side-by-side benchmark of the Open XML reader against python3-openpyxl (read-only mode) on a
# 200,000 x 10 workbook of numbers, dates and shared strings. Prints both times and peak memory.
# usage: bench/xlsx/run.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
rows=${1:-200000}
build="$root/build-bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRONDELO_TESTS=OFF >/dev/null
cmake --build "$build" --target rondelo_xlsx >/dev/null
cc -O2 "$here/make_big_xlsx.c" -lxlsxwriter -o "$work/make_big_xlsx"
"$work/make_big_xlsx" "$work/bench.xlsx" "$rows"
g++ -std=c++20 -O2 -fPIC -I"$root/src" $(pkg-config --cflags Qt6Core) "$here/xlsx_read_bench.cpp" -o "$work/xlsx_read_bench" \
    "$build/librondelo_xlsx.a" "$build/librondelo_cells.a" "$build/librondelo_frame_base.a" $(pkg-config --libs Qt6Core) -lz

echo "workbook: $rows rows x 10 columns, $(stat -c %s "$work/bench.xlsx") bytes"
peak() { /usr/bin/time -f "  peak memory %M KB" "$@"; }
peak "$work/xlsx_read_bench" "$work/bench.xlsx"
peak /usr/bin/python3 "$here/openpyxl_read_bench.py" "$work/bench.xlsx"
