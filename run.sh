#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorrel.
#   ./run.sh          the window, talking to the real site
#   ./run.sh --demo   the window against the local stand-in of the site, with a sample list
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh test
cmake -S . -B build -G Ninja -DQUORREL_GUI=ON
cmake --build build -j "$(nproc)"

if [ ! -x build/bin/quorrel ]; then
    echo "The window is not built yet; the batch tool is build/bin/quorrel-cli." >&2
    exit 1
fi
exec build/bin/quorrel "$@"
