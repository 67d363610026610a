#!/usr/bin/env bash
# Times the tag editor's save of a changed album into 200 MP3 files of about 4 MB
# beside `cp -r` of the same files (what a full rewrite of them costs) and
# `kid3-cli -c "set album X"`, which overwrites the tag in place when it fits into the
# old one's room, as our save does behind its journal (kid3-cli keeps no journal: a
# kill can leave its file torn). Every command is followed by `sync`, and the page
# cache is dropped before each timed run (as root; otherwise the runs start warm and
# the script says so). The save is timed with both ways of making a batch of new files
# durable: one syncfs per file system ("fileSystem") and an fdatasync per file
# ("perFile"); a write in place flushes its own file either way. Then reading and
# merging 500 tags, cold and warm, and the batch save of those 500 small files (each
# with the frames of a real collection beside the editor's ten) beside `cp -r` and
# `kid3-cli -c "set album X"`.
#
# The commands take turns, round after round, in a rotating order, and each round's
# save is divided by that round's copy: on a shared machine the load drifts over
# minutes, and a ratio of neighbours is steadier than a ratio of two far-apart series.
#
#   bench/tags_timing.sh [WORK_DIR]      (kid3-cli optional; builds nothing)
# Environment: SONVALE_BENCH (default build/bench/sonvale-bench), RUNS (rounds,
# default 9), COVER (side in pixels of a PNG front cover in every file, default 0).
set -euo pipefail
cd "$(dirname "$0")/.."

BENCH=$(realpath "${SONVALE_BENCH:-build/bench/sonvale-bench}")
WORK=$(realpath -m "${1:-$(mktemp -d "${TMPDIR:-/var/tmp}/sonvale-tags.XXXXXX")}")
export QT_QPA_PLATFORM=offscreen RUNS=${RUNS:-9} COVER=${COVER:-0} BENCH WORK
# Our journals in a folder of the bench's own, looked at after the runs.
export XDG_DATA_HOME="$WORK/data"
[ -x "$BENCH" ] || { echo "missing: $BENCH (build first)" >&2; exit 2; }

mkdir -p "$WORK"
[ -d "$WORK/master" ] || python3 bench/make_tag_fixtures.py "$WORK/master" --count 200 --size-mb 4 --cover "$COVER"
[ -d "$WORK/small" ] || python3 bench/make_tag_fixtures.py "$WORK/small" --count 500 --size-mb 0.05 --cover "$COVER" --rich

exec python3 - <<'PY'
import glob, os, shutil, statistics, subprocess, sys, time

bench, work, runs = os.environ["BENCH"], os.environ["WORK"], int(os.environ["RUNS"])
master, run, copy, small = (os.path.join(work, d) for d in ("master", "run", "copy", "small"))
can_drop = os.access("/proc/sys/vm/drop_caches", os.W_OK)
if not can_drop:
    print("note: cannot drop the page cache (not root); runs start warm")

def drop():
    os.sync()
    if can_drop:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3")

def fresh_run():
    shutil.rmtree(run, ignore_errors=True)
    shutil.copytree(master, run)
    drop()

def fresh_copy():
    shutil.rmtree(copy, ignore_errors=True)
    drop()

def files(folder):
    return sorted(glob.glob(os.path.join(folder, "*.mp3")))

def timed(cmd):
    start = time.perf_counter()
    result = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.sync()
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {cmd[0]} {cmd[1]}")
    return elapsed

save = [bench, "tags-save", "--album", "X", "--durability"]
commands = {
    "cp -r": (fresh_copy, lambda: ["cp", "-r", master, copy]),
    "sonvale tags-save (fileSystem)": (fresh_run, lambda: save + ["fileSystem"] + files(run)),
    "sonvale tags-save (perFile)": (fresh_run, lambda: save + ["perFile"] + files(run)),
}
if shutil.which("kid3-cli"):
    commands["kid3-cli set album"] = (fresh_run, lambda: ["kid3-cli", "-c", "set album X"] + files(run))
else:
    print("note: kid3-cli is not installed; no reference row")

fs = subprocess.run(["df", "-T", work], capture_output=True, text=True).stdout.split("\n")[1].split()[1]
print(f"{len(files(master))} files, {sum(map(os.path.getsize, files(master))) / 1e6:.0f} MB on {fs}; "
      f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}; {runs} rounds")
times = {name: [] for name in commands}
names = list(commands)
for round in range(runs):
    order = names[round % len(names):] + names[:round % len(names)]
    for name in order:
        prepare, cmd = commands[name]
        prepare()
        times[name].append(timed(cmd()))
    print(f"  round {round + 1}: " + ", ".join(f"{n} {times[n][-1]:.2f}" for n in names), flush=True)

# The saved files: every one holds the new album, and no temporary file is left.
out = subprocess.run([bench, "tags-read"] + files(run), capture_output=True, text=True).stdout
if '"album":"X"' not in out:
    sys.exit("the last save left no album X")
journals = os.path.join(work, "data", "Sonvale", "tag-journal")
if any(n.startswith(".sonvale-tag-") for n in os.listdir(run)) or (os.path.isdir(journals) and os.listdir(journals)):
    sys.exit("temporary files or journals left behind")

read = {"tags-read 500, cold": [], "tags-read 500, warm": []}
for _ in range(runs):
    drop()
    read["tags-read 500, cold"].append(timed([bench, "tags-read"] + files(small)))
    read["tags-read 500, warm"].append(timed([bench, "tags-read"] + files(small)))

small_run = os.path.join(work, "small-run")
def fresh_small():
    shutil.rmtree(small_run, ignore_errors=True)
    shutil.copytree(small, small_run)
    drop()

small_copy = os.path.join(work, "small-copy")
def fresh_small_copy():
    shutil.rmtree(small_copy, ignore_errors=True)
    drop()

batch = {"cp -r 500": (fresh_small_copy, lambda: ["cp", "-r", small, small_copy]),
         "sonvale tags-save 500": (fresh_small, lambda: [bench, "tags-save", "--album", "X"] + files(small_run))}
if shutil.which("kid3-cli"):
    batch["kid3-cli set album 500"] = (fresh_small, lambda: ["kid3-cli", "-c", "set album X"] + files(small_run))
batch_times = {name: [] for name in batch}
batch_names = list(batch)
for round in range(runs):
    for name in batch_names[round % len(batch_names):] + batch_names[:round % len(batch_names)]:
        prepare, cmd = batch[name]
        prepare()
        batch_times[name].append(timed(cmd()))

print("medians (s):")
for name, values in list(times.items()) + list(read.items()) + list(batch_times.items()):
    print(f"  {name:32s} {statistics.median(values):6.3f}   best {min(values):6.3f}")
print("ratio to cp -r + sync (median of the rounds' own ratios):")
for name in names[1:]:
    ratios = [a / b for a, b in zip(times[name], times["cp -r"])]
    print(f"  {name:32s} {statistics.median(ratios):.2f}   (of the medians {statistics.median(times[name]) / statistics.median(times['cp -r']):.2f})")
def ratio(times, a, b):
    return statistics.median([x / y for x, y in zip(times[a], times[b])])
if "kid3-cli set album" in times:
    for name in ("sonvale tags-save (fileSystem)", "sonvale tags-save (perFile)"):
        print(f"ratio of {name} to kid3-cli, 200 files (median of the rounds' own ratios): "
              f"{ratio(times, name, 'kid3-cli set album'):.2f}")
print(f"ratio of the 500-file save to cp -r + sync (median of the rounds' own ratios): "
      f"{ratio(batch_times, 'sonvale tags-save 500', 'cp -r 500'):.2f}")
if "kid3-cli set album 500" in batch_times:
    print(f"ratio of the 500-file save to kid3-cli (median of the rounds' own ratios): "
          f"{ratio(batch_times, 'sonvale tags-save 500', 'kid3-cli set album 500'):.2f}")
print(f"load at the end {os.getloadavg()[0]:.1f}")
PY
