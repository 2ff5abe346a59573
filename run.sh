#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorrel.
#   ./run.sh          the window, talking to the real site
#   ./run.sh --demo   the window against the local stand-in of the site, with a sample list and a
#                     small made-up local register
set -euo pipefail
cd "$(dirname "$0")"

demo=0
if [ "${1:-}" = "--demo" ]; then
    demo=1
    shift
fi

# Only what the window needs (and for the demo the batch tool, which imports its local register): no
# test packages, no test programs. A build folder made here gets no tests; one that ./test.sh set up
# keeps its settings.
tools/install-deps.sh build
configure=(cmake -S . -B build -G Ninja -DQUORREL_GUI=ON)
[ -f build/CMakeCache.txt ] || configure+=(-DQUORREL_TESTS=OFF)
"${configure[@]}"
targets=(quorrel)
[ "$demo" = 0 ] || targets+=(quorrel-cli)
cmake --build build -j "$(nproc)" --target "${targets[@]}"

if [ ! -x build/bin/quorrel ]; then
    echo "The window is not built yet; the batch tool is build/bin/quorrel-cli." >&2
    exit 1
fi
if [ "$demo" = 0 ]; then
    exec build/bin/quorrel "$@"
fi

# The demo: a throw-away CA, the stand-in of the site on 127.0.0.1, and a db/ folder of its own with a
# small made-up local register, so that nothing of the user's settings or data is touched. When the
# window closes the CA, the stand-in, the register and the db/ folder go; the sample list and whatever
# output was saved beside it stay.
work=$(mktemp -d "${TMPDIR:-/tmp}/quorrel-demo.XXXXXX")
site_pid=
cleanup() {
    if [ -n "$site_pid" ]; then
        kill "$site_pid" 2>/dev/null || true
        wait "$site_pid" 2>/dev/null || true
    fi
    rm -rf "$work/ca" "$work/db" "$work/register" "$work/site.out" "$work/site.log"
    echo "The demo's list and any output saved beside it are in $work"
}
trap cleanup EXIT

tests/site/make_test_ca.sh "$work/ca" >/dev/null
python3 tests/site/standin_site.py --cert "$work/ca/server.pem" --key "$work/ca/server.key" --port 0 \
    >"$work/site.out" 2>"$work/site.log" &
site_pid=$!
for _ in $(seq 100); do
    grep -q '^READY ' "$work/site.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^READY \([0-9]*\)$/\1/p' "$work/site.out")
if [ -z "$port" ]; then
    echo "The stand-in of the site did not start:" >&2
    cat "$work/site.log" >&2
    exit 1
fi

mkdir -p "$work/db"
cp build/bin/db/qrl_data.db "$work/db/"
# The local register: the stand-in's corporations and a few hundred more, imported as a full file is.
register=$(python3 tests/site/demo_register.py "$work/register")
if ! QUORREL_DB_DIR="$work/db" build/bin/quorrel-cli --import "$register" >"$work/register/import.log" 2>&1; then
    echo "The demo's local register could not be imported; the demo runs on the site only:" >&2
    tail -n 5 "$work/register/import.log" >&2
fi
# Lists are cp932, as the users' are.
iconv -f UTF-8 -t CP932 tests/site/demo_list.utf8.csv >"$work/顧客リスト.csv"

echo "Demo: the site is the stand-in at https://127.0.0.1:$port/; the list is $work/顧客リスト.csv"
echo "Click the column titles to assign company name, address and corporate number, then 取得開始."
echo "Tick ローカルデータで照会 to run against the demo's local register instead, with a report beside the output."
export QUORREL_SITE_URL="https://127.0.0.1:$port/"
export QUORREL_CA_BUNDLE="$work/ca/ca.pem"
export QUORREL_DB_DIR="$work/db"
export QUORREL_OPEN_LIST="$work/顧客リスト.csv"
# Qt WebEngine's sandbox cannot run as root.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
root=$(pwd)
cd "$work"
"$root/build/bin/quorrel" "$@"
