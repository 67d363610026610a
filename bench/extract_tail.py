#!/usr/bin/env python3
"""How long an extraction goes on after its last file is written.

    bench/extract_tail.py ARCHIVE BENCH [BENCH...] [--runs N]

Runs `BENCH extract ARCHIVE` N times for each BENCH (rounds interleaved) and prints
the medians of the wall time and of the tail: from the newest modification time
among the extracted files to the moment the process exits. The folder beside the
archive is removed before each run. Timestamps are the file system's (a few
milliseconds coarse on most)."""
import argparse
import os
import shutil
import statistics
import subprocess
import time


def newest_mtime(root):
    newest = 0
    for folder, _, files in os.walk(root):
        for name in files:
            newest = max(newest, os.lstat(os.path.join(folder, name)).st_mtime_ns)
    return newest


def main():
    p = argparse.ArgumentParser()
    p.add_argument("archive")
    p.add_argument("benches", nargs="+")
    p.add_argument("--runs", type=int, default=5)
    a = p.parse_args()
    destination = os.path.splitext(a.archive)[0]
    walls = {b: [] for b in a.benches}
    tails = {b: [] for b in a.benches}
    for run in range(a.runs):
        for bench in a.benches if run % 2 == 0 else a.benches[::-1]:
            shutil.rmtree(destination, ignore_errors=True)
            start = time.time_ns()
            subprocess.run([bench, "extract", a.archive], check=True, stdout=subprocess.DEVNULL)
            end = time.time_ns()
            walls[bench].append((end - start) / 1e9)
            tails[bench].append((end - newest_mtime(destination)) / 1e9)
    shutil.rmtree(destination, ignore_errors=True)
    for bench in a.benches:
        print(f"{bench}: wall median {statistics.median(walls[bench]):.3f} s, "
              f"last file to exit median {statistics.median(tails[bench]):.3f} s "
              f"(max {max(tails[bench]):.3f} s) over {a.runs} runs")


if __name__ == "__main__":
    main()
