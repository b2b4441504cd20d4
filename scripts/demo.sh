#!/usr/bin/env bash
# Builds the module and opens its window on a demo host directory with an
# embedded Firebird database: scripts/demo.sh [DIR] (default: ./demo).
# It builds in the test command's folder with the same configuration, only
# the host program and what it copies into the demo directory, so neither
# command rebuilds what the other built.
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REDEEM_ROOT/scripts/lib.sh"

demo_dir=$(realpath -m "${1:-$REDEEM_ROOT/demo}")
redeem_install_missing
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: set DISPLAY (or run under xvfb-run) to see the window." >&2
  exit 1
fi
# redeem-host depends on the module, redeem-spawn and the stand-ins.
redeem_build_targets "$REDEEM_BUILD_DIR" redeem-host
exec "$REDEEM_BUILD_DIR/bin/redeem-host" --demo "$demo_dir"
