#!/usr/bin/env bash
# The folder screen's actions in the application, on one Xvfb display:
# - a row's menu on a folder of 5,000 files and 200 sub-folders against the same on an
#   empty folder, in one run (the press to the menu's first frame; target <= 3x and
#   never above 100 ms);
# - the extraction of the files benchmark's 300 MB archive by a tap on its row,
#   against `sonvale-bench extract` on the same archive (target <= 1.1x).
#   bench/folder_actions.sh [BUILD] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-build}
RUNS=${2:-5}
work=${SONVALE_BENCH_DIR:-/tmp/sonvale-bench-actions}
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
docs=$XDG_DATA_HOME/Sonvale/Documents
archive=${SONVALE_BENCH_ARCHIVE:-/tmp/sonvale-bench-files/zip/Archive.zip}
mkdir -p "$docs/Empty"
if [ ! -d "$docs/Big/Folder 199" ]; then
    echo "Making the folder in $docs/Big ..."
    python3 - "$docs/Big" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(root, exist_ok=True)
for i in range(5000):
    open(os.path.join(root, f"Track {i:04d}.mp3"), "wb").close()
for i in range(200):
    sub = os.path.join(root, f"Folder {i:03d}")
    os.makedirs(sub, exist_ok=True)
    for j in range(5):
        open(os.path.join(sub, f"note {j}.txt"), "wb").close()
PY
fi
if [ ! -f "$archive" ]; then
    mkdir -p "$(dirname "$archive")"
    python3 "$here/make_archive.py" "$archive"
fi
ln -f "$archive" "$docs/Archive.zip" 2>/dev/null || cp "$archive" "$docs/Archive.zip"
sync
. "$here/xvfb.sh"
start_xvfb 430x932x24
dbus-run-session -- "$BUILD/bench/sonvale-actions-bench" menu 2>/dev/null | grep menu
python3 - "$BUILD" "$docs" "$RUNS" <<'PY'
import os, re, shutil, statistics, subprocess, sys, time
build, docs, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
archive = os.path.join(docs, "Archive.zip")
out = os.path.join(docs, "Archive")
screen, tool = [], []
for _ in range(runs):
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(["sync"])
    # Through a file: a service the session starts may hold a pipe open after the app ends.
    with open(os.path.join(docs, "..", "extract.out"), "w+") as log:
        subprocess.run(["dbus-run-session", "--", os.path.join(build, "bench/sonvale-actions-bench"), "extract", "Archive"],
                       stdout=log, stderr=subprocess.DEVNULL, timeout=600)
        log.seek(0)
        text = log.read()
    m = re.search(r"through the screen: ([\d.]+) ms \(error: none\)", text)
    if not m:
        sys.exit("the screen's extraction failed: " + text)
    screen.append(float(m.group(1)))
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(["sync"])
    start = time.perf_counter()
    subprocess.run([os.path.join(build, "bench/sonvale-bench"), "extract", archive], check=True, stderr=subprocess.DEVNULL)
    tool.append((time.perf_counter() - start) * 1000)
shutil.rmtree(out, ignore_errors=True)
s, t = statistics.median(screen), statistics.median(tool)
print(f"extraction of the 300 MB archive: through the screen {s:.0f} ms, sonvale-bench extract {t:.0f} ms "
      f"(medians of {runs}) = {s / t:.2f}x (target <= 1.1x)")
PY
