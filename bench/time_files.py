#!/usr/bin/env python3
"""Times `sonvale-bench list` beside `find -printf` on a generated tree, and
`sonvale-bench extract` beside `bsdtar -xf` and `unzip -q -o` on a generated
archive, in one run, warm cache, and prints the ratios.

usage: bench/time_files.py BENCH [--work DIR] [--runs N]
  BENCH  the built sonvale-bench (e.g. build/bench/sonvale-bench)
The tree and the archive are made in DIR (default /tmp/sonvale-bench-files) the
first time; bsdtar and unzip come from the libarchive-tools and unzip packages.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(cmd, **kw):
    start = time.perf_counter()
    result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(cmd)}")
    return elapsed


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    os.sync()


def summary(name, times):
    return f"  {name:<28} median {statistics.median(times) * 1000:8.1f} ms   best {min(times) * 1000:8.1f} ms"


def folder_signature(root):
    files = total = 0
    for folder, _, names in os.walk(root):
        for n in names:
            files += 1
            total += os.path.getsize(os.path.join(folder, n))
    return files, total


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bench")
    p.add_argument("--work", default="/tmp/sonvale-bench-files")
    p.add_argument("--runs", type=int, default=9)
    a = p.parse_args()
    bench = os.path.abspath(a.bench)
    for tool in ("find", "bsdtar", "unzip"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install libarchive-tools unzip)")
    os.makedirs(a.work, exist_ok=True)
    tree = os.path.join(a.work, "tree")
    archive = os.path.join(a.work, "zip", "Archive.zip")
    if not os.path.isdir(tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_tree.py"), tree], check=True)
    if not os.path.exists(archive):
        os.makedirs(os.path.dirname(archive), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_archive.py"), archive], check=True)

    print(f"cores: {os.cpu_count()}, load average: {os.getloadavg()[0]:.2f}")
    print("listing: 2,000 folders, 40,000 files")
    listing = {"sonvale-bench list": [], "find -printf": []}
    for run in range(a.runs + 1):  # the first round only warms the cache
        one = {
            "sonvale-bench list": timed([bench, "list", tree]),
            "find -printf": timed(["find", tree, "-printf", "%y %p\n"]),
        }
        if run:
            for k, v in one.items():
                listing[k].append(v)
    for k, v in listing.items():
        print(summary(k, v))
    list_ratio = statistics.median(listing["sonvale-bench list"]) / statistics.median(listing["find -printf"])
    print(f"  ratio to find: {list_ratio:.2f} (target at most 2)")

    size = os.path.getsize(archive)
    print(f"extraction: {size / 1e6:.0f} MB archive, 3,000 entries")
    destination = os.path.splitext(archive)[0]
    out = os.path.join(a.work, "out")
    extraction = {"sonvale-bench extract": [], "bsdtar -xf": [], "unzip -q -o": []}
    for run in range(a.runs + 1):
        fresh(destination)
        shutil.rmtree(destination)
        os.sync()
        t = timed([bench, "extract", archive])
        fresh(out)
        b = timed(["bsdtar", "-xf", archive, "-C", out])
        if run == 0 and folder_signature(destination) != folder_signature(out):
            sys.exit("sonvale-bench extract and bsdtar disagree")
        fresh(out)
        u = timed(["unzip", "-q", "-o", archive, "-d", out])
        if run:
            extraction["sonvale-bench extract"].append(t)
            extraction["bsdtar -xf"].append(b)
            extraction["unzip -q -o"].append(u)
    for k, v in extraction.items():
        print(summary(k, v))
    ours = statistics.median(extraction["sonvale-bench extract"])
    print(f"  ratio to bsdtar: {ours / statistics.median(extraction['bsdtar -xf']):.2f} (target at most 1.0)")
    print(f"  ratio to unzip:  {ours / statistics.median(extraction['unzip -q -o']):.2f} (target at most 0.5)")
    shutil.rmtree(destination, ignore_errors=True)
    shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
