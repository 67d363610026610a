#!/usr/bin/env bash
# Kills a batch tag save with SIGKILL at random moments and checks every file after
# each kill. Half the files have room in their tag for the new one (written in place,
# behind a journal), half have none (written as a new file and renamed over the old).
# Each round: a fresh copy of the files, `sonvale-bench tags-save` killed at a random
# moment, the rounds taking turns at five: three spans, each measured on an
# uninterrupted save and stretched by a fifth (the whole run; its writing, from the
# first journal or new file on; its putting files in place, from the first file changed
# on), and two chosen steps, where the save kills itself (SONVALE_BENCH_KILL_AT) when a
# random one of its files gets there: half of a tag written in place (a torn file), or
# a new file about to be renamed over its original. Then
#   - the files as the kill left them: "torn" counts those neither old nor new (only a
#     file written in place can be, until it is recovered);
#   - `sonvale-bench tags-recover` (what the program does at start-up): now every file
#     must be byte for byte as it was or as an uninterrupted save makes it, and no new
#     file of ours is left beside them ("restored" counts the torn files it mended);
#   - the next save: every file new, no journal and no temporary file left.
# Prints the tallies; exits non-zero when any file was left neither old nor new
# after the recovery, or anything of ours was left behind.
#
#   bench/tags_kill_loop.sh [WORK_DIR]     (builds nothing)
# Environment: SONVALE_BENCH (default build/bench/sonvale-bench), ROUNDS (default 40),
# COUNT (files of each kind, default 40), SIZE_MB (each file, default 0.5), COVER (side
# in pixels of a PNG front cover in every file, default 0), SEED (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."

BENCH=$(realpath "${SONVALE_BENCH:-build/bench/sonvale-bench}")
WORK=$(realpath -m "${1:-$(mktemp -d "${TMPDIR:-/var/tmp}/sonvale-kill.XXXXXX")}")
export QT_QPA_PLATFORM=offscreen ROUNDS=${ROUNDS:-40} COUNT=${COUNT:-40} SIZE_MB=${SIZE_MB:-0.5} COVER=${COVER:-0} BENCH WORK
[ -x "$BENCH" ] || { echo "missing: $BENCH (build first)" >&2; exit 2; }

mkdir -p "$WORK"
if [ ! -d "$WORK/master" ]; then
    python3 bench/make_tag_fixtures.py "$WORK/master" --count "$COUNT" --size-mb "$SIZE_MB" --prefix "room " --padding 1024 --cover "$COVER"
    python3 bench/make_tag_fixtures.py "$WORK/master" --count "$COUNT" --size-mb "$SIZE_MB" --prefix "tight " --padding 0 --cover "$COVER"
fi

exec python3 - <<'PY'
import glob, os, random, shutil, signal, subprocess, sys, time

bench, work = os.environ["BENCH"], os.environ["WORK"]
rounds = int(os.environ["ROUNDS"])
master, run, reference = (os.path.join(work, d) for d in ("master", "run", "reference"))
env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "data"))  # the journals go there
journals = os.path.join(work, "data", "Sonvale", "tag-journal")
# An album long enough not to fit where there is no padding, short enough to fit 1 KiB.
album = "Killed and recovered " * 12

def files(folder):
    return sorted(glob.glob(os.path.join(folder, "*.mp3")))

def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(master, folder)

def save(folder, kill_at=None):
    return subprocess.Popen([bench, "tags-save", "--album", album] + files(folder),
                            env=dict(env, SONVALE_BENCH_KILL_AT=kill_at) if kill_at else env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def temporaries(folder):
    return [n for n in os.listdir(folder) if n.startswith(".sonvale-tag-")]

def ours_left(folder):
    left = [n for n in os.listdir(folder) if n.startswith(".sonvale-tag-")]
    if os.path.isdir(journals):
        left += os.listdir(journals)
    return left

def contents(folder):
    return {os.path.basename(p): open(p, "rb").read() for p in files(folder)}

def writing(folder):
    return (os.path.isdir(journals) and os.listdir(journals)) or any(n.startswith(".sonvale-tag-") for n in os.listdir(folder))

def stamps(folder):
    out = []
    for p in files(folder):
        st = os.stat(p)
        out.append((st.st_ino, st.st_mtime_ns))
    return out

def changed(folder, before):
    return stamps(folder) != before

def wait_for(child, test):
    while child.poll() is None and not test():
        time.sleep(0.0002)

old = contents(master)
fresh(reference)
before = stamps(reference)
start = time.perf_counter()
child = save(reference)
wait_for(child, lambda: writing(reference))
first_write = time.perf_counter() - start
wait_for(child, lambda: changed(reference, before))
first_change = time.perf_counter() - start
if child.wait() != 0:
    sys.exit("an uninterrupted save failed")
took = time.perf_counter() - start
new = contents(reference)
moved = sum(1 for n in old if len(old[n]) != len(new[n]))
print(f"{len(old)} files ({moved} rewritten whole, {len(old) - moved} in place); an uninterrupted save takes "
      f"{took:.3f} s, writing from {first_write:.3f} s on, changing files from {first_change:.3f} s on; load {os.getloadavg()[0]:.1f}; {rounds} rounds")

tally = dict(killed_mid_save=0, torn_after_kill=0, new_files_after_kill=0, restored=0, new_files_removed=0, old=0,
             new=0, bad_after_recovery=0, left_after_recovery=0, left_after_next_save=0)
in_place = len(old) - moved
random.seed(int(os.environ.get("SEED", "1")))
for r in range(rounds):
    fresh(run)
    before = stamps(run)
    kind = r % 5
    if kind == 3:
        child = save(run, f"halfWritten:{random.randint(1, max(in_place, 1))}")
    elif kind == 4:
        child = save(run, f"replacing:{random.randint(1, max(moved, 1))}")
    else:
        child = save(run)
    if kind == 0:
        time.sleep(random.uniform(0, 1.2 * took))
    elif kind == 1:
        wait_for(child, lambda: writing(run))
        time.sleep(random.uniform(0, 1.2 * (took - first_write)))
    elif kind == 2:
        wait_for(child, lambda: changed(run, before))
        time.sleep(random.uniform(0, 1.2 * (took - first_change)))
    if kind < 3:
        child.send_signal(signal.SIGKILL)
    child.wait()
    tally["new_files_after_kill"] += len(temporaries(run))
    after_kill = contents(run)
    states = ["old" if after_kill[n] == old[n] else "new" if after_kill[n] == new[n] else "torn" for n in old]
    tally["torn_after_kill"] += states.count("torn")
    if "old" in states and "new" in states or "torn" in states:
        tally["killed_mid_save"] += 1
    out = subprocess.run([bench, "tags-recover"], env=env, capture_output=True, text=True).stdout
    tally["restored"] += int(out.split("restored ")[1].split(",")[0]) if "restored " in out else 0
    tally["new_files_removed"] += int(out.split("new files removed ")[1].split()[0]) if "new files removed " in out else 0
    tally["left_after_recovery"] += len(temporaries(run))
    recovered = contents(run)
    for n in old:
        if recovered[n] == old[n]:
            tally["old"] += 1
        elif recovered[n] == new[n]:
            tally["new"] += 1
        else:
            tally["bad_after_recovery"] += 1
            print(f"  round {r + 1}: {n} is neither old nor new after the recovery")
    if save(run).wait() != 0 or contents(run) != new:
        tally["bad_after_recovery"] += 1
        print(f"  round {r + 1}: the next save did not complete every file")
    tally["left_after_next_save"] += len(ours_left(run))

print(", ".join(f"{k.replace('_', ' ')} {v}" for k, v in tally.items()))
sys.exit(1 if tally["bad_after_recovery"] or tally["left_after_recovery"] or tally["left_after_next_save"] else 0)
PY
