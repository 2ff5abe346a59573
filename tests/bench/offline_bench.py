#!/usr/bin/env python3
"""Offline benchmark: imports a synthetic nationwide register (5.7 million corporations), completes
a 10,000-row list from it, applies a diff of 1.5 million of its lines, and prints what it took.

    tests/bench/offline_bench.py BUILD_DIR CACHE_DIR

BUILD_DIR is a build with the benchmarks (Release, -DQUORREL_BENCH=ON; it holds bin/quorrel-cli and
bin/quorrel_bulk_sample). CACHE_DIR keeps the generated register and list between runs (about 300 MB);
they are made there on the first run (fixed seed, a few minutes), and so is the diff (the register's
first 1.5 million lines, named as the next day's diff).

Prints: import time, peak memory and index size; the lookup's rows per second including start-up and
after it (the first run after the import, and the best of three), and its peak memory; the states of
the report; the diff's import time and peak memory; the time the same list takes online at the site's
pacing (0.6 s per searched row, 1 s per number row). Needs /usr/bin/time (Debian: time).
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile
from collections import Counter
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
REGISTER = "00_zenkoku_all_20261130.zip"
DIFF = "diff_20261201.zip"
DIFF_LINES = 1_500_000
PACING_SEARCH = 0.6  # seconds per searched row: two requests with a 300 ms pause after each
PACING_NUMBER = 1.0  # seconds per number row: one request and a 1000 ms pause


def measured(command, env, log):
    """Runs command under /usr/bin/time; returns (exit code, wall seconds, peak RSS in MiB)."""
    stats = log.with_suffix(".time")
    with open(log, "wb") as out:
        started = time.monotonic()
        code = subprocess.call(["/usr/bin/time", "-v", "-o", str(stats)] + command, env=env,
                               stdout=out, stderr=subprocess.STDOUT)
        wall = time.monotonic() - started
    peak = 0.0
    for line in stats.read_text().splitlines():
        if "Maximum resident set size" in line:
            peak = int(line.split(":")[1]) / 1024.0
    return code, wall, peak


def make_diff(register, diff):
    """The register's first DIFF_LINES lines as the next day's diff (every line current: each of
    them replaces its corporation with itself)."""
    stem = Path(DIFF).stem
    with zipfile.ZipFile(register) as source, \
            zipfile.ZipFile(diff, "w", zipfile.ZIP_DEFLATED) as target:
        csv_name = next(name for name in source.namelist() if name.endswith(".csv"))
        with source.open(csv_name) as lines, target.open(stem + ".csv", "w") as out:
            for count, line in enumerate(lines):
                if count == DIFF_LINES:
                    break
                out.write(line)
        target.writestr(stem + ".asc", "-----BEGIN PGP SIGNATURE-----\n")


def row_kinds(list_file):
    """Searched rows (name and address) and number rows of the list, as a run dispatches them."""
    searched = numbers = 0
    with open(list_file, encoding="cp932", newline="") as f:
        rows = list(csv.reader(f))
    for row in rows[1:]:
        row += [""] * (3 - len(row))
        name, address, number = (cell.strip() for cell in row[:3])
        if name and address:
            searched += 1
        elif number:
            numbers += 1
    return len(rows) - 1, searched, numbers


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    build, cache = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    cli, generator = build / "bin" / "quorrel-cli", build / "bin" / "quorrel_bulk_sample"
    for tool in (cli, generator, Path("/usr/bin/time")):
        if not tool.exists():
            print(f"missing {tool} (build with -DQUORREL_BENCH=ON; apt-get install time)")
            return 2

    cache.mkdir(parents=True, exist_ok=True)
    if not (cache / REGISTER).exists() or not (cache / "list.csv").exists():
        print("generating the synthetic register and list (once) ...", flush=True)
        subprocess.check_call([str(generator), str(SOURCE / "data"), str(cache)])
    if not (cache / DIFF).exists():
        print(f"making the diff of {DIFF_LINES:,} lines (once) ...", flush=True)
        make_diff(cache / REGISTER, cache / DIFF)

    work = Path(tempfile.mkdtemp(prefix="quorrel-offline-bench-"))
    try:
        (work / "db").mkdir()
        shutil.copy(build / "bin" / "db" / "qrl_data.db", work / "db")
        env = dict(os.environ, QUORREL_DB_DIR=str(work / "db"))
        index = work / "db" / "qrl_corp.db"

        code, import_wall, import_peak = measured([str(cli), "--import", str(cache / REGISTER)], env,
                                                  work / "import.log")
        if code != 0:
            print((work / "import.log").read_text())
            return 1
        index_size = index.stat().st_size

        total, searched, numbers = row_kinds(cache / "list.csv")
        run = [str(cli), "--offline", "--name-col", "0", "--address-col", "1", "--number-col", "2"]
        # Three runs: the first right after the import, then with the index's pages in the system's cache.
        runs = [measured(run + ["--report", str(work / "report.csv"), str(cache / "list.csv"),
                                str(work / "out.csv")], env, work / "lookup.log") for _ in range(3)]
        code = max(r[0] for r in runs)
        first_wall = runs[0][1]
        lookup_wall = min(r[1] for r in runs)
        lookup_peak = max(r[2] for r in runs)
        lookup = None
        if code == 0:
            # Start-up alone: the same command on a list of one row.
            with open(cache / "list.csv", "rb") as f:
                head = b"".join(f.readline() for _ in range(2))
            (work / "one.csv").write_bytes(head)
            _, startup_wall, _ = measured(run + [str(work / "one.csv"), str(work / "one_out.csv")], env,
                                          work / "one.log")
            with open(work / "report.csv", encoding="cp932", newline="") as f:
                states = Counter(row[1] for row in list(csv.reader(f))[1:])
            lookup = (startup_wall, states)
        else:
            print("the offline run failed:\n" + (work / "lookup.log").read_text()[-2000:])

        # The diff after the lookups, so that they run on the index of the full file alone.
        code, diff_wall, diff_peak = measured([str(cli), "--import", str(cache / DIFF)], env, work / "diff.log")
        if code != 0:
            print("the diff's import failed:\n" + (work / "diff.log").read_text()[-2000:])
            diff_wall = None

        online = searched * PACING_SEARCH + numbers * PACING_NUMBER
        print()
        print(f"register: {REGISTER}, {(cache / REGISTER).stat().st_size / 2**20:.0f} MiB zipped")
        print(f"import:   {import_wall:7.1f} s            (aim <= 90 s)")
        print(f"          {import_peak:7.0f} MiB peak memory (aim <= 300 MiB)")
        print(f"index:    {index_size / 2**20:7.0f} MiB          (aim <= 1536 MiB)")
        print(f"list:     {total} rows: {searched} searched, {numbers} by number")
        if lookup:
            startup_wall, states = lookup
            after = max(lookup_wall - startup_wall, 1e-6)
            print(f"lookup:   {first_wall:7.2f} s, {total / first_wall:8.0f} rows/s with start-up, first run after the import")
            print(f"          {lookup_wall:7.2f} s, {total / lookup_wall:8.0f} rows/s with start-up, best of 3 (aim >= 5,000)")
            print(f"          start-up {startup_wall:.2f} s; {total / after:8.0f} rows/s after it (aim >= 20,000)")
            print(f"          {lookup_peak:7.0f} MiB peak memory (aim <= 100 MiB)")
            print("states:   " + ", ".join(f"{state} {count}" for state, count in states.most_common()))
        if diff_wall is not None:
            print(f"diff:     {diff_wall:7.1f} s            {DIFF_LINES:,} lines")
            print(f"          {diff_peak:7.0f} MiB peak memory (aim <= 300 MiB, as the full file's import)")
        print(f"online:   {online:7.0f} s ({online / 3600:.1f} h) at the site's pacing "
              f"({PACING_SEARCH} s per searched row, {PACING_NUMBER} s per number row)")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
