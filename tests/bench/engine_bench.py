#!/usr/bin/env python3
"""Times quorrel-cli on 40 searched and 10 detail rows against the local stand-in of the site.

Prints the wall time, the pauses the engine must keep (300 ms + 300 ms per searched row, 1000 ms per
detail row), the overhead per row (wall time less the pauses, divided by the rows) and the CPU time
per row of the batch tool.

    tests/bench/engine_bench.py [BUILD_BIN_DIR]     (default: build/bin)
"""

import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SEARCHED_ROWS = 40
DETAIL_ROWS = 10
PAUSES_S = SEARCHED_ROWS * 0.6 + DETAIL_ROWS * 1.0

source = Path(__file__).resolve().parents[2]
bin_dir = Path(sys.argv[1] if len(sys.argv) > 1 else source / "build" / "bin").resolve()
cli = bin_dir / "quorrel-cli"
database = bin_dir / "db" / "qrl_data.db"

with tempfile.TemporaryDirectory(prefix="quorrel-bench-") as work:
    work = Path(work)
    subprocess.run(["sh", str(source / "tests/site/make_test_ca.sh"), str(work)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    site = subprocess.Popen([sys.executable, str(source / "tests/site/standin_site.py"),
                             "--cert", str(work / "server.pem"), "--key", str(work / "server.key")],
                            stdout=subprocess.PIPE, text=True)
    try:
        port = int(site.stdout.readline().split()[1])
        corpus = json.loads((source / "tests/site/corpus.json").read_text(encoding="utf-8"))
        # Detail rows first: the number column must show numbers among the lines a window previews.
        lines = ["会社名,住所,法人番号"]
        for i in range(DETAIL_ROWS):
            lines.append(f",,{corpus[i % len(corpus)]['number']}")
        for i in range(SEARCHED_ROWS):
            corp = corpus[i % len(corpus)]
            lines.append(f"{corp['name']},{corp['address']},")
        (work / "db").mkdir()
        shutil.copy(database, work / "db" / "qrl_data.db")
        (work / "list.csv").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp932"))

        env = dict(os.environ, QUORREL_DB_DIR=str(work / "db"),
                   QUORREL_SITE_URL=f"https://127.0.0.1:{port}/", QUORREL_CA_BUNDLE=str(work / "ca.pem"))
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        run = subprocess.run([str(cli), "--name-col", "0", "--address-col", "1", "--number-col", "2",
                              str(work / "list.csv"), str(work / "out.csv")],
                             env=env, stderr=subprocess.DEVNULL)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        output = work / "out.csv"
        found = output.read_bytes() if output.exists() else b""
        found = found.decode("cp932").count("selHouzinNo=")
    finally:
        site.terminate()
        site.wait()

rows = SEARCHED_ROWS + DETAIL_ROWS
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print(f"rows                 {rows} ({SEARCHED_ROWS} searched, {DETAIL_ROWS} detail), exit {run.returncode}, "
      f"{found} resolved")
print(f"wall time            {wall * 1000:.0f} ms")
print(f"mandated pauses      {PAUSES_S * 1000:.0f} ms")
print(f"overhead per row     {(wall - PAUSES_S) * 1000 / rows:.2f} ms  (aim: under 5 ms on loopback)")
print(f"CPU time per row     {cpu * 1000 / rows:.2f} ms  (quorrel-cli, user + system)")
