#!/usr/bin/env bash
# Builds the module and opens its window on a demo host directory with an
# embedded Firebird database: scripts/demo.sh [DIR] (default: ./demo).
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REDEEM_ROOT/scripts/lib.sh"

demo_dir=$(realpath -m "${1:-$REDEEM_ROOT/demo}")
redeem_install_missing
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: set DISPLAY (or run under xvfb-run) to see the window." >&2
  exit 1
fi
redeem_build "$REDEEM_ROOT/build" -DREDEEM_TESTS=OFF
exec "$REDEEM_ROOT/build/bin/redeem-host" --demo "$demo_dir"
