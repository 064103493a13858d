#!/bin/sh
# Writes the gnumeric fixture of the Open XML reader tests (ssconvert.xlsx) from a small CSV.
set -e
tmp=$(mktemp -d)
cat > "$tmp/in.csv" <<'CSV'
Item,Count,Price,Day,Note
Äpfel,3,1.25,2020-02-29,"comma, inside"
Birnen,-12,0.1,1999-12-31,"quote ""here"""
Kirschen,1000000,1e-5,2021-07-04,
Summe,,=B2+B3,,TRUE
CSV
ssconvert --import-type=Gnumeric_stf:stf_csvtab "$tmp/in.csv" ssconvert.xlsx
rm -rf "$tmp"
