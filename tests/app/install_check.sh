#!/usr/bin/env bash
# `cmake --install` into a temporary prefix gives a program that runs from there: every file lies
# where the program looks for it, the desktop entry names the installed program, the windows'
# module loads, and with the test server a session imports its rows.
# Usage: install_check.sh BUILD_FOLDER SOURCE_FOLDER
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d /tmp/rondelo-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
for file in bin/rondelo lib/rondelo/rondelo_windowed.so lib/rondelo/rondelo_download.so \
            share/rondelo/help/index.html share/rondelo/help/style.css \
            share/applications/rondelo.desktop share/icons/hicolor/scalable/apps/rondelo.svg; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
grep -qx "Exec=$prefix/bin/rondelo" "$prefix/share/applications/rondelo.desktop" || fail "the desktop entry does not name $prefix/bin/rondelo"
grep -qx "Icon=rondelo" "$prefix/share/applications/rondelo.desktop" || fail "the desktop entry names no icon"

# A program of its own: its settings and its update check stay in the work folder and on 127.0.0.1.
export HOME=$work/home XDG_CONFIG_HOME=$work/config RONDELO_SERVICE_URL=http://127.0.0.1:9/
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

# Without its module the windowed start ends at once ("Can not load the windows"); with it, the window
# stays open until the time limit ends it.
status=0
QT_QPA_PLATFORM=offscreen timeout 15 "$prefix/bin/rondelo" >"$work/windowed.log" 2>&1 || status=$?
[ "$status" = 124 ] || { cat "$work/windowed.log"; fail "the installed program's windowed start ended with $status"; }

[ -n "${RONDELO_TEST_MYSQL_SOCKET:-}" ] || { echo "no test server: the session run is left out"; exit 0; }
table=install_check_$$_$RANDOM
sql() { mariadb --socket="$RONDELO_TEST_MYSQL_SOCKET" -u"$RONDELO_TEST_MYSQL_USER" -p"$RONDELO_TEST_MYSQL_PASSWORD" \
          "$RONDELO_TEST_MYSQL_DATABASE" "$@"; }
trap 'sql -e "drop table if exists $table" || true; rm -rf "$work"' EXIT
sql -e "create table $table (order_id int primary key, customer varchar(40) not null, city varchar(40),
  quantity int not null, unit_price decimal(10,2), order_date date, shipped_at datetime, note varchar(100))
  character set utf8mb4"
cp "$source/examples/orders.xlsx" "$work/"
sed -e "s|@SOURCE@|$work/orders.xlsx|" -e "s|@TABLE@|$table|" -e "s|^DestSchema=.*|DestSchema=$RONDELO_TEST_MYSQL_DATABASE|" "$source/examples/orders.xlf" >"$work/orders.xlf"
status=0
"$prefix/bin/rondelo" session="$work/orders.xlf" logfile="$work/run.log" mysql_server="$RONDELO_TEST_MYSQL_HOST" \
  mysql_port="$RONDELO_TEST_MYSQL_PORT" mysql_database="$RONDELO_TEST_MYSQL_DATABASE" \
  mysql_username="$RONDELO_TEST_MYSQL_USER" mysql_password="$RONDELO_TEST_MYSQL_PASSWORD" \
  >"$work/run.out" 2>&1 || status=$?
# The sample holds one deliberate bad row, which a strict server refuses (exit 2); the others are stored.
rows=$(sql -N -e "select count(*) from $table")
{ [ "$status" = 0 ] || [ "$status" = 2 ]; } && [ "$rows" -ge 200 ] || { cat "$work/run.out" "$work/run.log"; fail "the installed program's session run: exit $status, $rows rows"; }
echo "installed into $prefix: windows start, session stored $rows rows"
