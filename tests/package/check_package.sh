#!/usr/bin/env bash
# Builds the Debian package of a build tree and checks it the way a user's machine sees it: the file
# list, the control fields, the desktop entry and the AppStream metadata, lintian's verdict, and the
# unpacked programs in the installed layout (no db/ beside them, data from ../share/quorrel/,
# per-user folders under a fresh home).
# Usage: check_package.sh CPACK CONFIG VERSION APP_ID GUI(ON|OFF)
set -euo pipefail
cpack=$1 config=$2 version=$3 app_id=$4 gui=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/quorrel-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack could not make the package" >&2
    exit 1
fi
deb=$work/out/quorrel_${version}_amd64.deb
if [ ! -f "$deb" ]; then
    echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$work/out")" >&2
    exit 1
fi

# The control fields, and no maintainer scripts: dpkg's triggers refresh the menus and icon caches.
[ "$(dpkg-deb -f "$deb" Package)" = quorrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
[[ "$(dpkg-deb -f "$deb" Depends)" == *"libc6 (>="* ]] || fail "Depends not computed from the binaries"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Section)" ] || fail "no section"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 2 ] || fail "no long description"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control archive holds: $control"

# The file list, exactly.
expected=(
    usr/bin/quorrel-cli
    usr/share/doc/quorrel/changelog.gz
    usr/share/doc/quorrel/copyright
    usr/share/man/man1/quorrel-cli.1.gz
    usr/share/quorrel/qrl_data.db
)
if [ "$gui" = ON ]; then
    expected+=(
        usr/bin/quorrel
        usr/share/applications/quorrel.desktop
        usr/share/icons/hicolor/128x128/apps/quorrel.png
        usr/share/icons/hicolor/256x256/apps/quorrel.png
        usr/share/icons/hicolor/48x48/apps/quorrel.png
        usr/share/icons/hicolor/scalable/apps/quorrel.svg
        usr/share/man/man1/quorrel.1.gz
        "usr/share/metainfo/$app_id.metainfo.xml"
    )
fi
root=$work/root
dpkg-deb -x "$deb" "$root"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$actual" != "$wanted" ]; then
    fail "file list differs (< expected, > packaged):"
    diff <(echo "$wanted") <(echo "$actual") >&2 || true
fi

if [ "$gui" = ON ]; then
    desktop-file-validate "$root/usr/share/applications/quorrel.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
    for size in 48 128 256; do
        [[ "$(file "$root/usr/share/icons/hicolor/${size}x$size/apps/quorrel.png")" == *"$size x $size"* ]] ||
            fail "icon of ${size}x$size is not $size px"
    done
fi
[[ "$(zcat "$root/usr/share/man/man1/quorrel-cli.1.gz")" == *'\-\-version'* ]] || fail "man page lacks --version"

if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors"
    grep -v 'running with root privileges' "$work/lintian.log" || true
else
    echo "lintian not installed (tools/install-deps.sh test): not run"
fi

# The unpacked programs, in a clean environment with a fresh home: the installed layout.
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
clean_env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)
cli=$root/usr/bin/quorrel-cli
[ "$("${clean_env[@]}" "$cli" --version)" = "quorrel-cli (Quorrel) $version" ] || fail "quorrel-cli --version"
[[ "$("${clean_env[@]}" "$cli" --help)" == "Usage: quorrel-cli "* ]] || fail "quorrel-cli --help"

# A run against a port where nothing listens: the reference database is found in share/quorrel/ of
# the unpacked tree (else exit 3), the scratch file's folder is made below the home's .cache.
printf '"会社名","住所"\r\n"株式会社山田商事","東京都千代田区丸の内1-1"\r\n' >"$work/list.csv"
set +e
"${clean_env[@]}" QUORREL_SITE_URL="https://127.0.0.1:9/" "$cli" --name-col 0 --address-col 1 \
    "$work/list.csv" "$work/out.csv" >"$work/cli.log" 2>&1
status=$?
set -e
if [ "$status" = 3 ] || [ ! -f "$work/out.csv" ]; then
    fail "quorrel-cli in the installed layout (exit $status):"
    cat "$work/cli.log" >&2
fi
[ -d "$home/.cache/quorrel" ] || fail "no $home/.cache/quorrel after a run"
[ -f "$home/.local/share/quorrel/qrl.lock" ] || fail "no lock beside the local index after a run"
[ ! -e "$root/usr/bin/db" ] || fail "a db/ folder appeared beside the installed programs"

# The window starts from the unpacked tree and, closed (QUORREL_BENCH_STARTUP closes it once it is
# shown), writes its settings to ~/.config/quorrel/qrl.ini, making the folder.
if [ "$gui" = ON ]; then
    set +e
    "${clean_env[@]}" QTWEBENGINE_DISABLE_SANDBOX=1 QUORREL_BENCH_STARTUP=1 \
        timeout 120 xvfb-run -a "$root/usr/bin/quorrel" >"$work/window.log" 2>&1
    status=$?
    set -e
    if [ "$status" != 0 ] || [[ "$(cat "$work/window.log")" != *shown_at_ns=* ]] || [ ! -f "$home/.config/quorrel/qrl.ini" ]; then
        fail "the installed window (exit $status):"
        cat "$work/window.log" >&2
    fi
fi

if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $(basename "$deb") checked"
