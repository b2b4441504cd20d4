#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, starts a private
# Firebird server on 127.0.0.1 for the tests between processes, runs every
# test through ctest, and stops the server whatever happens.
#
#   scripts/test.sh              the ordinary build, in build (shared with
#                                scripts/demo.sh, configured alike)
#   scripts/test.sh --sanitize   the same suite built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer, in build-sanitize
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REDEEM_ROOT/scripts/lib.sh"

sanitize=0
case ${1:-} in
"") ;;
--sanitize) sanitize=1 ;;
*)
    echo "usage: $0 [--sanitize]" >&2
    exit 2
    ;;
esac

redeem_install_missing
if ((sanitize)); then
    build_dir="$REDEEM_ROOT/build-sanitize"
    redeem_build "$build_dir" -DREDEEM_WERROR=ON -DREDEEM_TESTS=ON -DREDEEM_SANITIZE=ON
    suppressions="$REDEEM_ROOT/tests/sanitizers"
    # Leaks and reports inside the system's own libraries (Firebird's client
    # and engine, Qt, fontconfig) are theirs; the files say which and why.
    # The probe library is preloaded into some hosts ahead of the runtime.
    # Blocks of thread-local storage are found through the threads that hold
    # them: tracking them apart crashes the leak check of this runtime on the
    # database engine's threads.
    export ASAN_OPTIONS="detect_leaks=1:verify_asan_link_order=0:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
    timeout=900
else
    build_dir=$REDEEM_BUILD_DIR
    redeem_build "$build_dir" "${REDEEM_BUILD_OPTIONS[@]}"
    timeout=300
fi

server_dir=$(mktemp -d /tmp/redeem-fbserver.XXXXXX)
stop_server() { "$REDEEM_ROOT/scripts/firebird-test-server.sh" stop "$server_dir" || true; rm -rf "$server_dir"; }
trap stop_server EXIT
"$REDEEM_ROOT/scripts/firebird-test-server.sh" start "$server_dir"
# shellcheck disable=SC1091
source "$server_dir/env"
export REDEEM_REQUIRE_SERVER=1
export QT_QPA_PLATFORM=offscreen

cd "$build_dir"
ctest --output-on-failure -j"$(nproc)" --timeout "$timeout"
