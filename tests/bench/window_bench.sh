#!/usr/bin/env bash
# Times the window: from process start to the window on the screen, and the preview of a 1 KiB and
# a 1 GiB list file (the preview reads only the first lines, so both should take about as long).
# Usage: tests/bench/window_bench.sh [build folder]   (default: build; needs xvfb-run)
set -euo pipefail
# The window needs a display: run the whole script again on a virtual X server.
if [ -z "${QUORREL_BENCH_ON_XVFB:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env QUORREL_BENCH_ON_XVFB=1 "$0" "$@"
fi
build=${1:-build}
program=$build/bin/quorrel
[ -x "$program" ] || { echo "$program is missing; build the target quorrel first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/db" "$work/run"
cp "$build/bin/db/qrl_data.db" "$work/db/" 2>/dev/null || : > "$work/db/qrl_data.db"

line='株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,1234567890123'
small=$work/small.csv
large=$work/large.csv
{ yes "$line" || :; } | head -c 1024 > "$small"
{ yes "$line" || :; } | head -c $((1024 * 1024 * 1024)) > "$large"

# One run of the program: prints the start-to-shown time and, for a list, the preview time.
run() {
    local list=$1 start output shown
    start=$(date +%s%N)
    output=$(QUORREL_DB_DIR=$work/db XDG_RUNTIME_DIR=$work/run QUORREL_BENCH_STARTUP=1 \
        QUORREL_BENCH_LIST=$list QTWEBENGINE_DISABLE_SANDBOX=1 "$program" 2>&1 >/dev/null)
    shown=$(sed -n 's/^shown_at_ns=//p' <<<"$output")
    printf 'start to window shown: %6.1f ms' "$(bc -l <<<"($shown - $start) / 1000000")"
    [ -n "$list" ] && printf '   preview of %-10s %8.3f ms' "$(du -h --apparent-size "$list" | cut -f1)" \
        "$(sed -n 's/^preview_ms=//p' <<<"$output")"
    echo
}

for list in '' "$small" "$large"; do
    for i in 1 2 3; do run "$list"; done
done
