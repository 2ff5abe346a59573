#!/usr/bin/env bash
# Installs the Debian packages Quorrel needs to build, run and test, and only those that are missing.
# Usage: tools/install-deps.sh [build|test]
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  libcurl4-openssl-dev libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libgl-dev
  fonts-ipafont-gothic xvfb xauth dbus
  openssl python3 ca-certificates
)
if [ "${1:-build}" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev)
  # the accessibility bus and its Python client, for the test that reads the window as a screen reader does
  packages+=(at-spi2-core python3-pyatspi)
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
