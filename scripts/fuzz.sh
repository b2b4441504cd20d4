#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz on a scratch copy of its seed corpus.
#
#   scripts/fuzz.sh TARGET [SECONDS]           builds the targets with clang in
#                                              build-fuzz, then fuzzes (600 s)
#   scripts/fuzz.sh --built DIR TARGET SECONDS fuzzes with targets built in DIR
#
# TARGET is settings_file, saved_record_set or big5. An input that breaks a
# promise of the reader is kept in DIR/findings/TARGET/ and the run fails.
set -euo pipefail
REDEEM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [[ ${1:-} == --built ]]; then
    [[ $# -eq 4 ]] || { echo "usage: $0 --built DIR TARGET SECONDS" >&2; exit 2; }
    build_dir=$2
    shift 2
else
    [[ $# -ge 1 && $# -le 2 ]] || { echo "usage: $0 TARGET [SECONDS]" >&2; exit 2; }
    build_dir="$REDEEM_ROOT/build-fuzz"
    cmake -S "$REDEEM_ROOT/tests/fuzz/targets" -B "$build_dir" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build_dir" -j"$(nproc)"
fi
target=$1
seconds=${2:-600}
seeds="$REDEEM_ROOT/tests/fuzz/corpus/$target"
program="$build_dir/${target}_fuzzer"
[[ -d $seeds && -x $program ]] || { echo "no fuzz target $target (looked for $program)" >&2; exit 2; }

findings="$build_dir/findings/$target"
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# New inputs go to the scratch corpus; the seeds in the tree stay as they are.
"$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$scratch" "$seeds"
