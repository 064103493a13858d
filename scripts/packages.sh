# Debian packages, in two lists. Sourced by the scripts: scripts/demo installs the first (what the build
# and the sample run need); scripts/test, bench/run, scripts/screenshots, scripts/fuzz-ci and
# scripts/tsan-ci install both (`install_packages tests`).
RONDELO_PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev libqscintilla2-qt6-dev libmariadb-dev libssh-dev libssl-dev libpcre2-dev zlib1g-dev libisal-dev libjpeg62-turbo-dev
  mariadb-server mariadb-client python3
)
# What only the tests, the benchmark, the screenshots and the fuzz and thread-sanitizer runs need: the test
# frameworks, the servers and tools the tests start, the programs that write the test workbooks, clang.
RONDELO_TEST_PACKAGES=(
  libgtest-dev googletest
  openssh-server openssl
  python3-openpyxl python3-xlwt python3-xlrd libxlsxwriter-dev gnumeric
  cron galera-4 mariadb-backup
  clang libclang-rt-14-dev
  xvfb openbox
)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs what is missing of the first list, and of the second too when called as
# `install_packages tests`; apt-get update runs only when something is missing.
install_packages() {
  local wanted=("${RONDELO_PACKAGES[@]}") missing=()
  if [ "${1:-}" = tests ]; then wanted+=("${RONDELO_TEST_PACKAGES[@]}"); fi
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Creates database $4 and user $2 with password $3, allowed everything, on the server at socket $1;
# drops the anonymous accounts a new data folder holds.
create_test_account() {
  local socket=$1 user=$2 password=$3 database=$4
  mariadb --socket="$socket" -uroot <<SQL
delete from mysql.global_priv where User='';
flush privileges;
create database \`$database\`;
create user '$user'@'%' identified by '$password';
create user '$user'@'localhost' identified by '$password';
grant all privileges on *.* to '$user'@'%' with grant option;
grant all privileges on *.* to '$user'@'localhost' with grant option;
flush privileges;
SQL
}

# Starts a throwaway MariaDB in $1 (a new folder) on 127.0.0.1 and a free port.
# Sets MYSQL_PORT, MYSQL_SOCKET, MYSQL_PID; creates user $2 with password $3 and database $4.
start_mariadb() {
  local dir=$1 user=$2 password=$3 database=$4
  # A server of its own temporary folder: a starting server deletes every "#sql" file in its folder,
  # which in a shared /tmp are the temporary tables of the other servers.
  mkdir -p "$dir/data" "$dir/tmp"
  MYSQL_PORT=$(free_port)
  MYSQL_SOCKET=$dir/sock
  mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --user=root --auth-root-authentication-method=normal \
    >"$dir/install.log" 2>&1 \
    || { cat "$dir/install.log"; return 1; }
  /usr/sbin/mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --socket="$MYSQL_SOCKET" --port="$MYSQL_PORT" \
    --bind-address=127.0.0.1 --user=root --local-infile=1 --pid-file="$dir/mariadbd.pid" \
    --log-error="$dir/error.log" >"$dir/stdout.log" 2>&1 &
  MYSQL_PID=$!
  for _ in $(seq 1 120); do
    mariadb --socket="$MYSQL_SOCKET" -uroot -e 'select 1' >/dev/null 2>&1 && break
    kill -0 "$MYSQL_PID" 2>/dev/null || { cat "$dir/error.log"; return 1; }
    sleep 0.5
  done
  create_test_account "$MYSQL_SOCKET" "$user" "$password" "$database"
}

# Starts a three-node Galera cluster in $1 (a new folder) on 127.0.0.1 and free ports: the first node
# founds the cluster, each next one joins (a full state transfer) once the one before is Synced.
# Sets GALERA_PORTS and GALERA_PIDS (arrays, node order); creates user $2 with password $3 and
# database $4 as start_mariadb does.
start_galera() {
  local dir=$1 user=$2 password=$3 database=$4
  local provider owner n i state
  provider=$(dpkg -L galera-4 | grep -m1 '/libgalera_smm\.so$')
  # The state transfer's rsync daemon would drop root to nobody, who cannot write the data folder:
  # as root the nodes run as mysql instead.
  owner=$(id -un)
  if [ "$(id -u)" = 0 ]; then owner=mysql; fi
  mkdir -p "$dir" && chmod 755 "$dir"
  local gports=() ports=() members=()
  for n in 0 1 2; do
    gports+=("$(free_port)"); ports+=("$(free_port)"); members+=("127.0.0.1:${gports[$n]}")
  done
  local address
  address="gcomm://$(IFS=,; echo "${members[*]}")"
  GALERA_PORTS=() GALERA_PIDS=()
  for n in 1 2 3; do
    local node=$dir/node$n
    i=$((n - 1))
    mkdir -p "$node/data" "$node/tmp"
    chown -R "$owner" "$node"
    mariadb-install-db --no-defaults --datadir="$node/data" --tmpdir="$node/tmp" --user="$owner" --auth-root-authentication-method=normal \
      >"$node/install.log" 2>&1 || { cat "$node/install.log"; return 1; }
    local args=(--no-defaults --datadir="$node/data" --tmpdir="$node/tmp" --socket="$node/sock" --port="${ports[$i]}"
      --bind-address=127.0.0.1 --user="$owner" --pid-file="$node/mariadbd.pid" --log-error="$node/error.log"
      --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2
      --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-name=rondelo_test
      --wsrep-cluster-address="$address" --wsrep-node-name="node$n" --wsrep-node-address="127.0.0.1:${gports[$i]}"
      --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:${gports[$i]};ist.recv_addr=127.0.0.1:$(free_port);evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S;evs.install_timeout=PT6S;gcache.size=64M"
      --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:$(free_port)")
    if [ "$n" = 1 ]; then args+=(--wsrep-new-cluster); fi
    /usr/sbin/mariadbd "${args[@]}" >"$node/stdout.log" 2>&1 &
    GALERA_PIDS+=("$!")
    GALERA_PORTS+=("${ports[$i]}")
    state=""
    for _ in $(seq 1 1200); do
      state=$(mariadb --socket="$node/sock" -uroot -N -e "show status like 'wsrep_local_state_comment'" 2>/dev/null | cut -f2 || true)
      [ "$state" = Synced ] && break
      kill -0 "${GALERA_PIDS[$i]}" 2>/dev/null || { cat "$node/error.log"; return 1; }
      sleep 0.5
    done
    [ "$state" = Synced ] || { echo "Galera node $n was never Synced"; cat "$node/error.log"; return 1; }
    if [ "$n" = 1 ]; then
      create_test_account "$node/sock" "$user" "$password" "$database"
    fi
  done
}

stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 60); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.5; done
  kill -9 "$pid" 2>/dev/null || true
}
