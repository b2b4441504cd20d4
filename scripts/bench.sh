#!/usr/bin/env bash
# Installs what is missing, builds with the benchmarks on, starts a private
# Firebird server on 127.0.0.1 for the clerks' race, makes the benchmark data
# in throwaway databases, runs every benchmark and prints one table; stops
# the server whatever happens. Exits non-zero when a goal is missed.
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REDEEM_ROOT/scripts/lib.sh"

redeem_install_missing
build_dir="$REDEEM_ROOT/build-bench"
redeem_build "$build_dir" -DREDEEM_TESTS=OFF -DREDEEM_BENCH=ON

server_dir=$(mktemp -d /tmp/redeem-fbserver.XXXXXX)
stop_server() { "$REDEEM_ROOT/scripts/firebird-test-server.sh" stop "$server_dir" || true; rm -rf "$server_dir"; }
trap stop_server EXIT
"$REDEEM_ROOT/scripts/firebird-test-server.sh" start "$server_dir"
# shellcheck disable=SC1091
source "$server_dir/env"

"$build_dir/bin/redeem_bench"
