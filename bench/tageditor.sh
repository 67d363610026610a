#!/usr/bin/env bash
# The tag editor on 500 MP3 files in the application's window under Xvfb: tap to the
# loaded form and the save of a changed album, with the longest frame interval of each,
# beside `sonvale-bench tags-read` and `sonvale-bench tags-save --album` on the same
# files in the same run. Every save starts from a fresh copy of the same files; the
# commands take turns round after round, and each ratio is of neighbours in a round.
#
#   bench/tageditor.sh [WORK_DIR]          Environment: RUNS (rounds, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
BENCH=$(realpath build/bench/sonvale-bench)
EDITOR=$(realpath build/bench/sonvale-tageditor-bench)
WORK=$(realpath -m "${1:-$(mktemp -d "${TMPDIR:-/var/tmp}/sonvale-editor.XXXXXX")}")
export RUNS=${RUNS:-5} BENCH EDITOR WORK
mkdir -p "$WORK"
[ -d "$WORK/master" ] || python3 bench/make_tag_fixtures.py "$WORK/master" --count 500 --size-mb 0.05 --cover 300

exec xvfb-run -a -s "-screen 0 430x932x24" python3 - <<'PY'
import glob, os, re, shutil, statistics, subprocess, time

bench, editor, work, runs = os.environ["BENCH"], os.environ["EDITOR"], os.environ["WORK"], int(os.environ["RUNS"])
master, run = os.path.join(work, "master"), os.path.join(work, "run")
env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"))
env.pop("QT_QPA_PLATFORM", None)

def fresh():
    shutil.rmtree(run, ignore_errors=True)
    shutil.copytree(master, run)
    os.sync()
    return sorted(glob.glob(os.path.join(run, "*.mp3")))

def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, env=dict(env, QT_QPA_PLATFORM="offscreen"))
    return (time.perf_counter() - start) * 1000

rows = {k: [] for k in ("read", "load", "load_frame", "cli_save", "save", "save_frame", "load_ratio", "save_ratio")}
for r in range(runs):
    files = fresh()
    read = timed([bench, "tags-read", *files])
    cli_save = timed([bench, "tags-save", "--album", f"CLI {r}", *files])
    files = fresh()
    out = subprocess.run([editor, f"Editor {r}", *files], check=True, capture_output=True, text=True, env=env).stdout
    load, load_frame = map(float, re.search(r"load ([\d.]+) ms, longest frame interval ([\d.]+) ms", out).groups())
    first = float(re.search(r"first frame ([\d.]+) ms", out).group(1))
    rows.setdefault("first", []).append(first)
    save, save_frame = map(float, re.search(r"save ([\d.]+) ms, longest frame interval ([\d.]+) ms", out).groups())
    for k, v in (("read", read), ("load", load), ("load_frame", load_frame), ("cli_save", cli_save), ("save", save),
                 ("save_frame", save_frame), ("load_ratio", load / read), ("save_ratio", save / cli_save)):
        rows[k].append(v)
    print(f"round {r + 1}: tags-read {read:.0f} ms, editor load {load:.0f} ms (first frame {first:.0f} ms, then longest {load_frame:.1f} ms); "
          f"tags-save {cli_save:.0f} ms, editor save {save:.0f} ms (longest frame {save_frame:.1f} ms)", flush=True)

med = {k: statistics.median(v) for k, v in rows.items()}
print(f"median over {runs} rounds, 500 files:")
print(f"  tap to loaded form {med['load']:.0f} ms vs tags-read {med['read']:.0f} ms: {med['load_ratio']:.2f}x "
      f"(screen's first frame after {med['first']:.0f} ms; longest frame while reading {max(rows['load_frame']):.1f} ms, worst round)")
print(f"  save {med['save']:.0f} ms vs tags-save --album {med['cli_save']:.0f} ms: {med['save_ratio']:.2f}x "
      f"(longest frame while saving {max(rows['save_frame']):.1f} ms, worst round)")
PY
