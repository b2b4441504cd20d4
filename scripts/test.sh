#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, starts a private
# Firebird server on 127.0.0.1 for the tests between processes, runs every
# test through ctest, and stops the server whatever happens.
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REDEEM_ROOT/scripts/lib.sh"

redeem_install_missing
build_dir="$REDEEM_ROOT/build-test"
redeem_build "$build_dir" -DREDEEM_WERROR=ON -DREDEEM_TESTS=ON

server_dir=$(mktemp -d /tmp/redeem-fbserver.XXXXXX)
stop_server() { "$REDEEM_ROOT/scripts/firebird-test-server.sh" stop "$server_dir" || true; rm -rf "$server_dir"; }
trap stop_server EXIT
"$REDEEM_ROOT/scripts/firebird-test-server.sh" start "$server_dir"
# shellcheck disable=SC1091
source "$server_dir/env"
export REDEEM_REQUIRE_SERVER=1
export QT_QPA_PLATFORM=offscreen

cd "$build_dir"
ctest --output-on-failure -j"$(nproc)" --timeout 300
