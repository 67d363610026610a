#!/usr/bin/env bash
# What the batch album change costs the disk, a figure the machine's load does not
# move: bytes read from and written to storage (the kernel's per-process counts, its
# reaped children included) by our save, `cp -r` and `kid3-cli -c "set album X"`, each
# on a fresh copy of the same files with the page cache dropped first (as root), and
# followed by `sync`. The fixtures are those of tags_timing.sh (200 files of 4 MB, 500
# small ones), made in WORK_DIR when missing.
#
#   bench/tags_io.sh [WORK_DIR]      (kid3-cli optional; builds nothing)
set -euo pipefail
cd "$(dirname "$0")/.."

BENCH=$(realpath "${SONVALE_BENCH:-build/bench/sonvale-bench}")
WORK=$(realpath -m "${1:-$(mktemp -d "${TMPDIR:-/var/tmp}/sonvale-tags.XXXXXX")}")
export QT_QPA_PLATFORM=offscreen BENCH WORK XDG_DATA_HOME="$WORK/data"
[ -x "$BENCH" ] || { echo "missing: $BENCH (build first)" >&2; exit 2; }
mkdir -p "$WORK"
[ -d "$WORK/master" ] || python3 bench/make_tag_fixtures.py "$WORK/master" --count 200 --size-mb 4
[ -d "$WORK/small" ] || python3 bench/make_tag_fixtures.py "$WORK/small" --count 500 --size-mb 0.05 --rich

exec python3 - <<'PY'
import glob, os, shutil, subprocess, sys

bench, work = os.environ["BENCH"], os.environ["WORK"]
can_drop = os.access("/proc/sys/vm/drop_caches", os.W_OK)

def drop():
    os.sync()
    if can_drop:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3")

def measured(cmd):
    # The shell waits for the command, syncs, and reports its own counts, which hold
    # those of the children it reaped.
    script = '"$@" >/dev/null 2>&1 || exit 1; sync; grep -E "^(read|write)_bytes" /proc/$$/io'
    out = subprocess.run(["bash", "-c", script, "io"] + cmd, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"failed: {cmd[0]}")
    return {line.split(":")[0]: int(line.split(":")[1]) for line in out.stdout.split("\n") if line}

def files(folder):
    return sorted(glob.glob(os.path.join(folder, "*.mp3")))

for label, source in (("200 files of 4 MB", "master"), ("500 small files", "small")):
    master, run, copy = (os.path.join(work, d) for d in (source, "io-run", "io-copy"))
    rows = {}
    def fresh():
        shutil.rmtree(run, ignore_errors=True)
        shutil.copytree(master, run)
        drop()
    shutil.rmtree(copy, ignore_errors=True)
    drop()
    rows["cp -r + sync"] = measured(["cp", "-r", master, copy])
    shutil.rmtree(copy, ignore_errors=True)
    fresh()
    rows["sonvale tags-save"] = measured([bench, "tags-save", "--album", "X"] + files(run))
    if shutil.which("kid3-cli"):
        fresh()
        rows["kid3-cli set album"] = measured(["kid3-cli", "-c", "set album X"] + files(run))
    print(f"{label} ({sum(map(os.path.getsize, files(master))) / 1e6:.0f} MB):")
    for name, io in rows.items():
        print(f"  {name:22s} read {io['read_bytes'] / 1e6:9.2f} MB   written {io['write_bytes'] / 1e6:9.2f} MB")
    shutil.rmtree(run, ignore_errors=True)
PY
