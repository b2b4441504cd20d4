# shellcheck shell=bash
# Shared by the project's commands: the packages the project needs, and a
# check that installs what is missing (as root) or says exactly what to run.

REDEEM_PACKAGES=(
  cmake make g++ pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev libgl-dev libxcb1-dev
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  googletest libgtest-dev libgmock-dev
  xvfb xauth x11-apps fonts-arphic-uming fonts-liberation2
  ccache
  libfreexl-dev libquazip1-qt6-dev
)

# The one build folder of the demo and the test commands, configured alike:
# each then builds on what the other built instead of undoing it (a folder
# reconfigured with other options, or a second folder, costs a whole build).
# The demo builds only the targets it runs.
# shellcheck disable=SC2034 # used by the scripts that source this file
REDEEM_BUILD_DIR=$REDEEM_ROOT/build
REDEEM_BUILD_OPTIONS=(-DREDEEM_WERROR=ON -DREDEEM_TESTS=ON)

redeem_missing_packages() {
  local p
  for p in "${REDEEM_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

redeem_install_missing() {
  local missing
  missing=$(redeem_missing_packages | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them as root, then run this command again:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends $missing" >&2
    exit 1
  fi
  echo "Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
}

# The compiler goes through ccache where it is installed, so a second clone,
# or a folder built afresh, takes the objects it already compiled.
redeem_compiler_launcher() {
  local launcher
  launcher=$(command -v ccache || true)
  echo "-DCMAKE_C_COMPILER_LAUNCHER=$launcher"
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher"
}

redeem_configure() {
  local build_dir=$1; shift
  local launcher
  mapfile -t launcher < <(redeem_compiler_launcher)
  cmake -S "$REDEEM_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
}

# redeem_build DIR [CMAKE OPTION...]: configures DIR and builds everything.
redeem_build() {
  local build_dir=$1
  redeem_configure "$@"
  cmake --build "$build_dir" -j"$(nproc)"
}

# redeem_build_targets DIR TARGET...: configures the shared build folder as
# the test command does and builds only the targets named.
redeem_build_targets() {
  local build_dir=$1; shift
  redeem_configure "$build_dir" "${REDEEM_BUILD_OPTIONS[@]}"
  cmake --build "$build_dir" -j"$(nproc)" --target "$@"
}
