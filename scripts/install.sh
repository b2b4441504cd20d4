#!/usr/bin/env bash
# Lays the module into a host directory: libRedeem.so, redeem-spawn and
# redeem-admin, and with --with-standins also the stand-ins of the suite's
# programs and the demo host. Builds only those, in the build folder the demo
# and the test command share.
#
#   scripts/install.sh HOSTDIR [--with-standins]
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$REDEEM_ROOT/scripts/lib.sh"

usage() {
  echo "usage: $0 HOSTDIR [--with-standins]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
host_dir=$(realpath -m "$1")
targets=(Redeem redeem-spawn redeem-admin)
components=(site)
case ${2:-} in
"") ;;
--with-standins)
  targets+=(redeem-host vouchpost printdesk Ledgerbook)
  components+=(standins)
  ;;
*) usage ;;
esac

redeem_install_missing
redeem_build_targets "$REDEEM_BUILD_DIR" "${targets[@]}"
for component in "${components[@]}"; do
  cmake --install "$REDEEM_BUILD_DIR" --prefix "$host_dir" --component "$component" --strip
done
