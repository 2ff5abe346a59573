#!/usr/bin/env bash
# Installs the Debian packages Quorrel needs, and only those that are missing.
# Usage: tools/install-deps.sh [build|package|test]
#   build    build and run the window and the batch tool, and ./run.sh --demo (the default)
#   package  also make the installed files and the Debian package (cpack -G DEB)
#   test     also build and run every test (./test.sh)
set -euo pipefail

set_name=${1:-build}
case "$set_name" in
  build | package | test) ;;
  *) echo "Usage: $0 [build|package|test]" >&2; exit 2 ;;
esac

# build: one group a line.
packages=(
  cmake ninja-build g++ make pkg-config
  libcurl4-openssl-dev libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libgl-dev
  fonts-ipafont-gothic
  openssl python3 ca-certificates
  libarchive-dev libicu-dev
)
if [ "$set_name" = package ] || [ "$set_name" = test ]; then
  packages+=(
    help2man
    dpkg-dev file
  )
fi
if [ "$set_name" = test ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth dbus
    lintian desktop-file-utils appstream
    # the accessibility bus and its Python client, for the test that reads the window as a screen reader does
    at-spi2-core python3-pyatspi
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
