#!/usr/bin/env bash
# A private Firebird server on 127.0.0.1 for the tests that need several
# processes on one database. Everything it uses lives in DIR.
#
#   firebird-test-server.sh start DIR   set up and start; writes DIR/env
#   firebird-test-server.sh stop DIR    stop; safe to repeat or after a failed start
#
# DIR/env (mode 0600) exports REDEEM_TEST_SERVER_HOST, _PORT, _DIR (where the
# server can create databases) and _PASSWORD (SYSDBA's, random per start).
# Run as root, the server runs as user firebird with a copy of the system's
# security database. Run as another user, it runs as that user with a
# security database of its own, since the system's is closed to others.
#
# REDEEM_TEST_SERVER_WIRE_CRYPT (Required, Enabled or Disabled), when set,
# becomes the server's WireCrypt: Disabled lets a test read the client's
# packets on the wire. Unset, the server keeps Firebird's default.
set -euo pipefail

readonly SERVER=/usr/sbin/firebird
readonly ISQL=/usr/bin/isql-fb
readonly SYSTEM_SECURITY_DATABASE=/var/lib/firebird/3.0/system/security3.fdb
readonly SYSTEM_LOG=/var/log/firebird/firebird3.0.log
readonly FIRST_PORT=30500
readonly PORT_COUNT=100
readonly START_ATTEMPTS=5

die() {
    echo "firebird-test-server: $*" >&2
    exit 1
}

usage() {
    die "usage: $0 start|stop DIR"
}

package_root() {
    local root
    for root in /usr/lib/*/firebird/3.0; do
        [[ -f $root/plugins/libEngine12.so ]] && { echo "$root"; return; }
    done
    die "Firebird 3.0 is not installed (no /usr/lib/*/firebird/3.0)"
}

# The user the server runs as: firebird when started by root, else the user
# who starts it.
as_server_user() {
    if [[ $EUID -eq 0 ]]; then
        setpriv --reuid=firebird --regid=firebird --init-groups "$@"
    else
        "$@"
    fi
}

port_answers() {
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Alive and not a zombie: without an init system nobody may reap the server.
alive() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    [[ ${stat##*) } != Z* ]]
}

# Waits up to 5 s for the process to end.
wait_gone() {
    local tenths
    for ((tenths = 0; tenths < 50; tenths++)); do
        alive "$1" || return 0
        sleep 0.1
    done
    ! alive "$1"
}

# The pid is our server of this DIR, not a reused number.
our_server() {
    local pid=$1 root=$2
    [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$SERVER" ]] || return 1
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "FIREBIRD=$root"
}

# A private root: the package's files by symlink, but a real copy of intl/
# (through a symlink every national character set is silently missing).
make_root() {
    local root=$1 package
    package=$(package_root)
    rm -rf "$root"
    mkdir -p "$root"
    local item
    for item in plugins lib UDF firebird.msg plugins.conf; do
        ln -s "$package/$item" "$root/$item"
    done
    cp -rL "$package/intl" "$root/intl"
    : >"$root/databases.conf"
}

write_config() {
    local root=$1 data=$2 port=$3
    cat >"$root/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
ServerMode = Super
SecurityDatabase = $data/security3.fdb
CONF
    case ${REDEEM_TEST_SERVER_WIRE_CRYPT:-} in
    '') ;;
    Required | Enabled | Disabled) echo "WireCrypt = $REDEEM_TEST_SERVER_WIRE_CRYPT" >>"$root/firebird.conf" ;;
    *) die "REDEEM_TEST_SERVER_WIRE_CRYPT must be Required, Enabled or Disabled" ;;
    esac
}

# Through the embedded engine while no server runs, and from standard input
# so that the password appears on no command line.
set_sysdba_password() {
    local root=$1 data=$2 lock=$3 password=$4 log=$5 statements
    statements=$(printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password")
    if [[ -f $data/security3.fdb ]]; then
        printf '%s\n' "$statements" |
            FIREBIRD=$root FIREBIRD_LOCK=$lock as_server_user "$ISQL" -quiet -bail -user SYSDBA "$data/security3.fdb" \
                >>"$log" 2>&1 || die "could not set the SYSDBA password (see $log)"
    else
        # A new security database: the Srp plugin adds its user table on the
        # first user it creates.
        printf "create database '%s' user SYSDBA;\n%s\n" "$data/security3.fdb" "$statements" |
            FIREBIRD=$root FIREBIRD_LOCK=$lock as_server_user "$ISQL" -quiet -bail \
                >>"$log" 2>&1 || die "could not create the security database (see $log)"
    fi
}

# A log that a first embedded run as root created keeps the server, running
# as firebird, from logging.
give_log_to_firebird() {
    if [[ -e $SYSTEM_LOG && $(stat -c %U "$SYSTEM_LOG") == root ]]; then
        chown firebird:firebird "$SYSTEM_LOG"
        chmod 0660 "$SYSTEM_LOG"
    fi
}

# Starts the server on `port`; prints its pid once it listens, or fails when
# it ended first (the port was taken meanwhile, or a configuration fault).
start_server() {
    local root=$1 lock=$2 port=$3 log=$4 pid
    # A simple command, so that $! is the server itself (setpriv execs it).
    if [[ $EUID -eq 0 ]]; then
        FIREBIRD=$root FIREBIRD_LOCK=$lock setpriv --reuid=firebird --regid=firebird --init-groups \
            "$SERVER" </dev/null >>"$log" 2>&1 &
    else
        FIREBIRD=$root FIREBIRD_LOCK=$lock "$SERVER" </dev/null >>"$log" 2>&1 &
    fi
    pid=$!
    local tenths
    for ((tenths = 0; tenths < 100; tenths++)); do
        alive "$pid" || return 1
        if port_answers "$port"; then
            our_server "$pid" "$root" || die "pid $pid is not the server started for $root"
            echo "$pid"
            return 0
        fi
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    return 1
}

# SYSDBA logs in through the server: a listening port is not enough, since
# under load a first login was once refused ("Your user name and password
# are not defined") right after the port answered. From standard input, so
# that the password appears on no command line; through 127.0.0.1, so that
# it is the server that checks it.
login_works() {
    local port=$1 data=$2 password=$3
    printf "connect '127.0.0.1/%s:%s' user SYSDBA password '%s';\nquit;\n" \
        "$port" "$data/security3.fdb" "$password" | "$ISQL" -quiet -bail >/dev/null 2>&1
}

# Waits up to 30 s for a login to succeed; the last refusal goes to the log.
wait_for_login() {
    local port=$1 data=$2 password=$3 log=$4 tries
    for ((tries = 0; tries < 150; tries++)); do
        login_works "$port" "$data" "$password" && return 0
        sleep 0.2
    done
    echo "SYSDBA could not log in through 127.0.0.1:$port:" >>"$log"
    printf "connect '127.0.0.1/%s:%s' user SYSDBA password '%s';\n" "$port" "$data/security3.fdb" "$password" |
        "$ISQL" -quiet -bail >>"$log" 2>&1 || true
    return 1
}

start() {
    local dir=$1
    if [[ $EUID -eq 0 ]]; then
        id firebird >/dev/null 2>&1 || die "there is no user firebird (is firebird3.0-server installed?)"
    fi
    mkdir -p "$dir"
    dir=$(realpath "$dir")
    if [[ -f $dir/server.pid ]] && our_server "$(<"$dir/server.pid")" "$dir/root"; then
        die "a server already runs for $dir; stop it first"
    fi
    local root=$dir/root data=$dir/data lock=$dir/lock log=$dir/server.log
    rm -f "$dir/env" "$dir/server.pid"
    : >"$log"

    make_root "$root"
    mkdir -p "$data" "$lock"
    chmod 0770 "$data" "$lock"
    if [[ $EUID -eq 0 ]]; then
        chown firebird:firebird "$data" "$lock"
        chmod go+x "$dir"
        as_server_user test -w "$data" -a -r "$root/intl/libfbintl.so" ||
            die "user firebird cannot reach $dir (a directory above it is closed to others)"
        install -o firebird -g firebird -m 0660 "$SYSTEM_SECURITY_DATABASE" "$data/security3.fdb"
        give_log_to_firebird
    else
        rm -f "$data/security3.fdb"
    fi

    local password
    password=$(head -c 48 /dev/urandom | base64 -w0 | tr -dc 'A-Za-z0-9')
    password=${password:0:24}

    local offset=$((RANDOM % PORT_COUNT)) attempts=0 i port pid=""
    for ((i = 0; i < PORT_COUNT && attempts < START_ATTEMPTS; i++)); do
        port=$((FIRST_PORT + (offset + i) % PORT_COUNT))
        port_answers "$port" && continue
        write_config "$root" "$data" "$port"
        if ((attempts == 0)); then
            set_sysdba_password "$root" "$data" "$lock" "$password" "$log"
        fi
        attempts=$((attempts + 1))
        if pid=$(start_server "$root" "$lock" "$port" "$log"); then
            break
        fi
        pid=""
    done
    [[ -n $pid ]] || die "the server did not start (see $log)"
    echo "$pid" >"$dir/server.pid"
    # Ready means a test can log in; a server that never lets it is stopped.
    if ! wait_for_login "$port" "$data" "$password" "$log"; then
        stop "$dir" >/dev/null
        die "the server runs, but SYSDBA cannot log in (see $log)"
    fi

    (
        umask 077
        {
            printf 'export REDEEM_TEST_SERVER_HOST=%q\n' 127.0.0.1
            printf 'export REDEEM_TEST_SERVER_PORT=%q\n' "$port"
            printf 'export REDEEM_TEST_SERVER_DIR=%q\n' "$data"
            printf 'export REDEEM_TEST_SERVER_PASSWORD=%q\n' "$password"
        } >"$dir/env.new"
        chmod 0600 "$dir/env.new"
        mv "$dir/env.new" "$dir/env"
    )
    echo "firebird-test-server: listening on 127.0.0.1:$port (pid $pid); source $dir/env"
}

stop() {
    local dir=$1
    [[ -d $dir ]] || return 0
    dir=$(realpath "$dir")
    local pidfile=$dir/server.pid pid
    [[ -f $pidfile ]] || return 0
    pid=$(<"$pidfile")
    if [[ $pid =~ ^[0-9]+$ ]] && our_server "$pid" "$dir/root"; then
        kill -TERM "$pid" 2>/dev/null || true
        # It sometimes ignores TERM.
        if ! wait_gone "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
            wait_gone "$pid" || die "the server (pid $pid) does not end"
        fi
    fi
    rm -f "$pidfile"
    echo "firebird-test-server: stopped"
}

[[ $# -eq 2 ]] || usage
case $1 in
start) start "$2" ;;
stop) stop "$2" ;;
*) usage ;;
esac
