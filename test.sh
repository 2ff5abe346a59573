#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in build/ (g++, with the window),
# once in build-san/ (clang with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets).
# build-release/ builds the Release configuration as a packager would, to show that it compiles
# without a warning. Warnings are errors in all three (QUORREL_WERROR); they are not in a user's build.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh test

# The includes follow the layers of the code (web <- refdb <- offline <- engine <- cli, app).
tools/check_layers.sh
# The sources follow .clang-format (tools/check_format.sh --fix lays them out).
tools/check_format.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DQUORREL_GUI=ON -DQUORREL_TESTS=ON -DQUORREL_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DQUORREL_WERROR=ON \
    -DQUORREL_GUI=OFF -DQUORREL_TESTS=ON -DQUORREL_SANITIZE=ON -DQUORREL_FUZZ=ON
cmake --build build-san -j "$jobs"
ctest --test-dir build-san --output-on-failure -j "$jobs"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORREL_WERROR=ON \
    -DQUORREL_GUI=ON -DQUORREL_TESTS=ON
cmake --build build-release -j "$jobs"
