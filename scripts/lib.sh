# Shared by the project's commands: the packages the project needs, and a
# check that installs what is missing (as root) or says exactly what to run.

REDEEM_PACKAGES=(
  cmake make g++ pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev libgl-dev libxcb1-dev
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  googletest libgtest-dev libgmock-dev
  xvfb xauth x11-apps fonts-arphic-uming fonts-liberation2
)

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

redeem_build() {
  local build_dir=$1; shift
  cmake -S "$REDEEM_ROOT" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" -j"$(nproc)"
}
