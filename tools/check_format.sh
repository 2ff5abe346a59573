#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says: among other things, a call or a
# table case that does not fit on one line takes one argument a line, so that every case of a table
# reads on a line of its own.
# Usage: tools/check_format.sh        (exit 1 and clang-format's findings when a file differs)
#        tools/check_format.sh --fix  (formats the files in place)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)

find app base cli desktop engine offline refdb tests tools web \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --style=file "${mode[@]}"
[ "${1:-}" = --fix ] || echo "tools/check_format.sh: the sources follow .clang-format"
