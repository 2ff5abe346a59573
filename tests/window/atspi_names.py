#!/usr/bin/env python3
"""Reads the window the way a screen reader does: starts Quorrel with its accessibility bridge on,
finds it on the accessibility bus (AT-SPI) and lists every push button, check box, radio button,
text field and table of the window with its name, and the titles of the table's columns. Fails when
any of them has no name, when a kind of control is missing, or when the window never appears.

Usage: atspi_names.py <quorrel executable> <reference database>
Runs inside a D-Bus session of its own (dbus-run-session) on an X server (xvfb-run); needs the
Debian packages at-spi2-core and python3-pyatspi.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

APPEAR_TIMEOUT = 30  # seconds for the window and its controls to show up on the bus
TOTAL_TIMEOUT = 90   # the whole script, whatever hangs

# The kinds of control that must carry a name, and how many of each the window has at least.
NAMED_ROLES = {
    "push button": 4,
    "check box": 2,
    "radio button": 4,
    "text": 1,
    "table": 1,
}
# Controls that must be found by these names (the local data's check box and import button).
EXPECTED_NAMES = {("check box", "ローカルデータで照会"), ("push button", "データ取込…")}
# Further kinds a later control may have; they must be named too.
OTHER_NAMED_ROLES = {"entry", "password text", "toggle button", "combo box", "spin button", "slider"}

LIST_TEXT = "会社名,住所,法人番号\r\n株式会社みどり商事,東京都千代田区丸の内一丁目1番1号,\r\n"


def fail(message):
    print(f"FAIL: {message}", flush=True)
    sys.exit(1)


def on_timeout(signum, frame):
    fail(f"no result within {TOTAL_TIMEOUT} s")


def walk(node, depth=0, found=None):
    """Every object under node, depth first, with its depth; bounded against a broken tree."""
    if found is None:
        found = []
    if node is None or depth > 40 or len(found) > 5000:
        return found
    found.append((depth, node))
    for index in range(node.childCount):
        walk(node.getChildAtIndex(index), depth + 1, found)
    return found


def find_window(pyatspi, pid):
    """The frame of the process pid once its controls and the loaded list are on the bus, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is None:
            continue
        try:
            if app.get_process_id() != pid:
                continue
        except Exception:
            continue
        for frame_index in range(app.childCount):
            frame = app.getChildAtIndex(frame_index)
            if frame is None or frame.name != "Quorrel":
                continue
            objects = [node for _, node in walk(frame)]
            tables = [node for node in objects if node.getRoleName() == "table"]
            buttons = [node for node in objects if node.getRoleName() == "push button"]
            if tables and len(buttons) >= NAMED_ROLES["push button"]:
                table = tables[0].queryTable()
                header = table.getColumnHeader(0) if table.nColumns > 0 else None
                if header is not None and header.name.startswith("【000】"):
                    return frame
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    executable, database = sys.argv[1], sys.argv[2]
    if not os.access(executable, os.X_OK):
        fail(f"no program at {executable}")
    if not os.path.isfile(database):
        fail(f"no reference database at {database}")
    signal.signal(signal.SIGALRM, on_timeout)
    signal.alarm(TOTAL_TIMEOUT)
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("no D-Bus session: run this under dbus-run-session")
    if not os.environ.get("DISPLAY"):
        fail("no X display: run this under xvfb-run")
    try:
        import pyatspi  # starts the accessibility bus of this session
    except ImportError as error:
        fail(f"python3-pyatspi is not installed ({error})")
    pyatspi.setTimeout(2000, 15000)

    work = tempfile.mkdtemp(prefix="quorrel-atspi-")
    app = None
    try:
        data = os.path.join(work, "db")
        os.mkdir(data)
        shutil.copy(database, os.path.join(data, "qrl_data.db"))
        list_file = os.path.join(work, "顧客リスト.csv")
        with open(list_file, "w", encoding="utf-8", newline="") as out:
            out.write(LIST_TEXT)
        environment = dict(os.environ,
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QUORREL_DB_DIR=data,
                           QUORREL_OPEN_LIST=list_file,
                           XDG_RUNTIME_DIR=work,
                           QTWEBENGINE_DISABLE_SANDBOX="1")
        log = open(os.path.join(work, "quorrel.log"), "w+")
        app = subprocess.Popen([executable], env=environment, stdout=log, stderr=subprocess.STDOUT)

        frame = None
        deadline = time.monotonic() + APPEAR_TIMEOUT
        while frame is None and time.monotonic() < deadline:
            if app.poll() is not None:
                log.seek(0)
                fail(f"Quorrel ended with code {app.returncode} before its window was read:\n{log.read()}")
            try:
                frame = find_window(pyatspi, app.pid)
            except Exception as error:  # the tree changes while it is read: try again
                print(f"(retrying: {error})", flush=True)
            if frame is None:
                time.sleep(0.5)
        if frame is None:
            fail(f"the window of Quorrel did not appear on the accessibility bus within {APPEAR_TIMEOUT} s")

        counts = {role: 0 for role in NAMED_ROLES}
        unnamed = []
        named = set()
        print("role\tname\tdescription")
        for depth, node in walk(frame):
            role = node.getRoleName()
            if role not in NAMED_ROLES and role not in OTHER_NAMED_ROLES:
                continue
            counts[role] = counts.get(role, 0) + 1
            name = node.name or ""
            named.add((role, name))
            print(f"{role}\t{name}\t{node.description or ''}")
            if not name.strip():
                unnamed.append(role)
            if role == "table":
                table = node.queryTable()
                for column in range(table.nColumns):
                    header = table.getColumnHeader(column)
                    print(f"  column header {column}\t{header.name if header else ''}")
        print("other objects:", ", ".join(
            f"{node.getRoleName()} '{node.name}'" for _, node in walk(frame)
            if node.getRoleName() in ("label", "filler", "panel", "progress bar")))

        missing = [role for role, least in NAMED_ROLES.items() if counts[role] < least]
        if missing:
            fail("fewer controls than expected of: " + ", ".join(missing))
        if unnamed:
            fail("controls without a name: " + ", ".join(unnamed))
        absent = sorted(f"{role} '{name}'" for role, name in EXPECTED_NAMES - named)
        if absent:
            fail("controls not found: " + ", ".join(absent))
        print("PASS: every control has a name", flush=True)
        return 0
    finally:
        if app is not None and app.poll() is None:
            app.terminate()
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
