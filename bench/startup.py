#!/usr/bin/env python3
"""Time from process start to the first frame, for a bare Qt Quick window and for the
application, the processes run alternately (one of each per round, in a shuffled order)
so that a machine's changing load falls on all of them alike. Prints the medians and
each one's ratio to the bare window.

  startup.py [--runs N] [--warmup N] BARE APP [LABEL=APP ...]

BARE is the bare-window program; each APP is a start-up bench binary, run as "APP app"
(and the first one also as "APP bare": the same bare window in the application's
program, with all its libraries loaded). The time is measured from outside, from the
spawn to the line the program prints on its first frame; the program's own figure
(from main) is printed beside it."""
import argparse
import random
import re
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    wall = inner = None
    for line in proc.stdout:
        match = re.search(r"first frame after (\d+) ms", line)
        if match:
            wall = (time.perf_counter() - start) * 1000
            inner = int(match.group(1))
            break
    proc.stdout.close()
    if proc.wait() != 0 or wall is None:
        raise SystemExit(f"{' '.join(argv)} did not show its first frame (exit {proc.returncode})")
    return wall, inner


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=3)
    parser.add_argument("bare")
    parser.add_argument("apps", nargs="+")
    args = parser.parse_args()

    commands = [("bare window", [args.bare])]
    for i, spec in enumerate(args.apps):
        label, _, path = spec.rpartition("=")
        label = label or ("app" if i == 0 else f"app {i + 1}")
        if i == 0:
            commands.append(("bare, app's binary", [path, "bare"]))
        commands.append((label, [path, "app"]))

    results = {label: [] for label, _ in commands}
    order = list(commands)
    for round_ in range(args.warmup + args.runs):
        random.shuffle(order)
        for label, argv in order:
            sample = run_once(argv)
            if round_ >= args.warmup:
                results[label].append(sample)

    base = statistics.median(w for w, _ in results["bare window"])
    width = max(len(label) for label, _ in commands)
    print(f"{args.runs} alternating runs each after {args.warmup} warm-up rounds; "
          f"load {open('/proc/loadavg').read().split()[0]}")
    for label, _ in commands:
        walls = [w for w, _ in results[label]]
        inners = [i for _, i in results[label]]
        print(f"{label:<{width}}  median {statistics.median(walls):6.0f} ms from spawn "
              f"({statistics.median(inners):4.0f} ms from main), "
              f"min {min(walls):4.0f}, max {max(walls):4.0f}   {statistics.median(walls) / base:.2f}x")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
