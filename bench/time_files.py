#!/usr/bin/env python3
"""Times `sonvale-bench list` beside `find -printf` on a generated tree, and
`sonvale-bench extract` beside `bsdtar -xf` (and `unzip -q -o` where it can) on
generated archives (3,000 entries of a music collection; one entry 8,000 folders deep;
20,000 and 100,000 small entries), in one run, warm cache, and prints the ratios.

usage: bench/time_files.py BENCH [--before OLD_BENCH] [--work DIR] [--runs N]
                           [--only list,extract,deep,small] [--no-sync]
  BENCH      the built sonvale-bench (e.g. build/bench/sonvale-bench)
  --before   an earlier build of it, timed in the same run for a before/after
             figure (on the deep archive once only: it may take minutes)
The tree and the archives are made in DIR (default /tmp/sonvale-bench-files) the
first time; each timed run starts after a sync, unless --no-sync (a DIR on tmpfs has
nothing to write back, and a sync on a busy machine waits for everyone's disk).
bsdtar and unzip come from the libarchive-tools and unzip packages.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEEP = 8000
SMALL = (20000, 100000)


def timed(cmd, **kw):
    start = time.perf_counter()
    result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {' '.join(cmd)}")
    return elapsed


def remove(path):
    # rm, not shutil: a deep tree is longer than a path and deeper than recursion goes
    subprocess.run(["rm", "-rf", path], check=True)


SYNC = True


def sync():
    if SYNC:
        os.sync()


def fresh(path):
    remove(path)
    os.makedirs(path)
    sync()


def summary(name, times):
    return f"  {name:<28} median {statistics.median(times) * 1000:8.1f} ms   best {min(times) * 1000:8.1f} ms"


def folder_signature(root):
    """Files and bytes below root; for a single chain of folders, its depth and the
    bottom file's bytes, read through descriptors (no path is that long)."""
    files = total = depth = 0
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    try:
        while True:
            entries = list(os.scandir(fd))
            folders = [e.name for e in entries if e.is_dir(follow_symlinks=False)]
            for e in entries:
                if e.is_file(follow_symlinks=False):
                    files += 1
                    total += e.stat(follow_symlinks=False).st_size
            if len(folders) != 1 or len(entries) != 1:
                break
            nxt = os.open(folders[0], os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
            os.close(fd)
            fd = nxt
            depth += 1
    finally:
        os.close(fd)
    if depth < 2:
        files = total = 0
        for folder, _, names in os.walk(root):
            for n in names:
                files += 1
                total += os.path.getsize(os.path.join(folder, n))
    return files, total, depth


def time_extraction(archive, benches, runs, work, with_unzip=True):
    """benches: name -> (command maker, runs); the common tools are timed beside them
    (unzip only where it can: it cannot make a path longer than the system takes)."""
    destination = os.path.splitext(archive)[0]
    out = os.path.join(work, "out")
    tools = dict(benches)
    tools["bsdtar -xf"] = (lambda: ["bsdtar", "-xf", archive, "-C", out], runs)
    if with_unzip:
        tools["unzip -q -o"] = (lambda: ["unzip", "-q", "-o", archive, "-d", out], runs)
    times = {name: [] for name in tools}
    reference = None
    for run in range(runs + 1):  # the first round only warms the cache
        # every other round in the opposite order, so no tool always follows another
        order = list(tools.items())
        for name, (command, wanted) in (order if run % 2 == 0 else order[::-1]):
            if len(times[name]) >= wanted:
                continue
            ours = name not in ("bsdtar -xf", "unzip -q -o")
            if ours:
                remove(destination)
                sync()
            else:
                fresh(out)
            t = timed(command())
            signature = folder_signature(destination if ours else out)
            if reference is None:
                reference = signature
            elif signature != reference:
                sys.exit(f"{name} extracted something else: {signature} against {reference}")
            if run or wanted == 1:
                times[name].append(t)
    for name, v in times.items():
        print(summary(name, v) + (f"   ({len(v)} run)" if len(v) == 1 else ""))
    bsdtar = statistics.median(times["bsdtar -xf"])
    for name in benches:
        ours = statistics.median(times[name])
        line = f"  {name}: ratio to bsdtar {ours / bsdtar:.2f}"
        if with_unzip:
            line += f", to unzip {ours / statistics.median(times['unzip -q -o']):.2f}"
        print(line)
    remove(destination)
    remove(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bench")
    p.add_argument("--before")
    p.add_argument("--work", default="/tmp/sonvale-bench-files")
    p.add_argument("--no-sync", action="store_true")
    p.add_argument("--runs", type=int, default=9)
    p.add_argument("--only", default="list,extract,deep,small", help="comma-separated: list, extract, deep, small")
    a = p.parse_args()
    global SYNC
    SYNC = not a.no_sync
    jobs = set(a.only.split(","))
    bench = os.path.abspath(a.bench)
    before = os.path.abspath(a.before) if a.before else None
    for tool in ("find", "bsdtar", "unzip", "rm"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install libarchive-tools unzip)")
    os.makedirs(a.work, exist_ok=True)
    tree = os.path.join(a.work, "tree")
    archive = os.path.join(a.work, "zip", "Archive.zip")
    deep = os.path.join(a.work, "deep", "Deep.zip")
    if "list" in jobs and not os.path.isdir(tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_tree.py"), tree], check=True)
    if "extract" in jobs and not os.path.exists(archive):
        os.makedirs(os.path.dirname(archive), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_archive.py"), archive], check=True)
    if "deep" in jobs and not os.path.exists(deep):
        os.makedirs(os.path.dirname(deep), exist_ok=True)
        subprocess.run([sys.executable, os.path.join(HERE, "make_archive.py"), deep, "--deep", str(DEEP)], check=True)
    small = {n: os.path.join(a.work, f"small-{n}", "Small.zip") for n in SMALL}
    for n, path in small.items():
        if "small" in jobs and not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            subprocess.run([sys.executable, os.path.join(HERE, "make_archive.py"), path, "--small",
                            "--entries", str(n)], check=True)

    print(f"cores: {os.cpu_count()}, load average: {os.getloadavg()[0]:.2f}")
    if "list" in jobs:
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
        print(f"  ratio to find: {list_ratio:.2f} (target at most 1.3)")

    def benches(path, before_runs):
        out = {"sonvale-bench extract": (lambda: [bench, "extract", path], a.runs)}
        if before:
            out["before: sonvale-bench extract"] = (lambda: [before, "extract", path], before_runs)
        return out

    if "extract" in jobs:
        print(f"extraction: {os.path.getsize(archive) / 1e6:.0f} MB archive, 3,000 entries "
              "(target at most 1.0 of bsdtar, 0.5 of unzip)")
        time_extraction(archive, benches(archive, a.runs), a.runs, a.work)
    if "deep" in jobs:
        print(f"extraction: one entry {DEEP:,} folders deep (target at most 2.0 of bsdtar)")
        time_extraction(deep, benches(deep, 1), a.runs, a.work, with_unzip=False)
    if "small" in jobs:
        for n, path in small.items():
            print(f"extraction: {os.path.getsize(path) / 1e6:.1f} MB archive, {n:,} small entries")
            time_extraction(path, benches(path, a.runs), a.runs, a.work)


if __name__ == "__main__":
    main()
