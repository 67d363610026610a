#!/usr/bin/env python3
"""Times `sonvale-bench list` beside `find -printf` on the tree of make_tree.py
(2,000 folders, 40,000 files), interleaved, warm cache, and prints for each the
medians of wall time, CPU time (user + system, from the kernel's own count of the
child) and minor page faults, and the ratios to find. CPU time is the figure to
quote on a shared machine: waiting for a core is not in it.

usage: bench/list_vs_find.py BENCH [--before OLD_BENCH] [--tree DIR] [--runs N]
  BENCH      the built sonvale-bench (e.g. build/bench/sonvale-bench)
  --before   an earlier build, timed in the same rounds for a before/after figure
  --tree     the tree (default /tmp/sonvale-bench-files/tree, made when missing)
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd):
    """Wall seconds, CPU seconds and minor faults of one run of cmd (spawned without
    a copy of this process, whose faults would count as the child's)."""
    start = time.perf_counter()
    pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed ({status}): {' '.join(cmd)}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_minflt


def main():
    p = argparse.ArgumentParser()
    p.add_argument("bench")
    p.add_argument("--before")
    p.add_argument("--tree", default="/tmp/sonvale-bench-files/tree")
    p.add_argument("--runs", type=int, default=41)
    a = p.parse_args()
    if not os.path.isdir(a.tree):
        subprocess.run([sys.executable, os.path.join(HERE, "make_tree.py"), a.tree], check=True)
    find = subprocess.run(["which", "find"], capture_output=True, text=True, check=True).stdout.strip()
    tools = {"find -printf": [find, a.tree, "-printf", "%y %p\n"],
             "sonvale-bench list": [os.path.abspath(a.bench), "list", a.tree]}
    if a.before:
        tools["before: sonvale-bench list"] = [os.path.abspath(a.before), "list", a.tree]
    figures = {name: [] for name in tools}
    load = [os.getloadavg()[0]]
    for r in range(a.runs + 1):  # the first round only warms the cache
        # Each round in another order, so that no tool always follows the same one.
        order = list(tools.items())
        order = order[r % len(order):] + order[:r % len(order)]
        for name, cmd in order:
            one = run(cmd)
            if r:
                figures[name].append(one)
    load.append(os.getloadavg()[0])
    print(f"cores: {os.cpu_count()}, load average {load[0]:.2f} before, {load[1]:.2f} after; {a.runs} rounds")
    medians = {}
    for name, runs in figures.items():
        wall, cpu, faults = (statistics.median(x) for x in zip(*runs))
        medians[name] = (wall, cpu, faults)
        print(f"  {name:<28} wall {wall * 1000:7.1f} ms   cpu {cpu * 1000:7.1f} ms   faults {faults:7.0f}")
    base = medians["find -printf"]
    for name in tools:
        if name == "find -printf":
            continue
        wall, cpu, _ = medians[name]
        print(f"  {name}: {cpu / base[1]:.2f}x find in cpu time, {wall / base[0]:.2f}x in wall time"
              " (target at most 1.3)")


if __name__ == "__main__":
    main()
