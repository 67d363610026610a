#!/usr/bin/env bash
# The folder screen on a folder of 10,000 MP3 files and 2,000 JPEG photos against a
# bare ListView of 12,000 text rows, in one run, on one Xvfb display: the time from
# the navigation to the first frame with rows, and the frame intervals while the list
# scrolls from top to bottom at a steady speed (both lists in the same time, so as
# many rows go by each second). Prints each figure and the ratios.
#   bench/folder_screen.sh [BENCH] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BIN=${1:-build/bench/sonvale-folder-bench}
SECONDS_PER_SCROLL=${2:-60}
work=${SONVALE_BENCH_DIR:-/tmp/sonvale-bench-folder}
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
docs=$XDG_DATA_HOME/Sonvale/Documents
if [ ! -f "$docs/Photo 01999.jpg" ]; then
    echo "Making the folder in $docs ..."
    python3 "$here/make_folder.py" "$docs"
fi
sync
. "$here/xvfb.sh"
start_xvfb 1024x1024x24
run() { dbus-run-session -- "$BIN" "$@" 2>/dev/null | grep -E "first frame|scroll:"; }
# Warm the file cache and the QML caches once, then measure.
run app --seconds 2 --opens 2 >/dev/null
# The first opening in a fresh process, five processes of each, alternating.
cold=""
for i in 1 2 3 4 5; do
    cold="$cold$(run app --seconds 1 --opens 1 | grep first)"$'\n'
    cold="$cold$(run bare --seconds 1 --opens 1 | grep first)"$'\n'
done
app=$(run app --seconds "$SECONDS_PER_SCROLL")
bare=$(run bare --seconds "$SECONDS_PER_SCROLL")
echo "$app"
echo "$bare"
python3 - "$app" "$bare" "$cold" <<'PY'
import re, statistics, sys
def figures(text):
    first = float(re.search(r"median ([\d.]+) ms", text).group(1))
    p99 = float(re.search(r"p99 ([\d.]+) ms", text).group(1))
    return first, p99
a_first, a_p99 = figures(sys.argv[1])
b_first, b_p99 = figures(sys.argv[2])
cold = {k: [float(m) for m in re.findall(k + r" first frame with rows: median ([\d.]+) ms", sys.argv[3])] for k in ("app", "bare")}
a_cold, b_cold = statistics.median(cold["app"]), statistics.median(cold["bare"])
print(f"first frame with rows, first opening in a process: {a_cold:.1f} ms vs {b_cold:.1f} ms = {a_cold / b_cold:.2f}x (target <= 4x)")
print(f"first frame with rows, opened again: {a_first:.1f} ms vs {b_first:.1f} ms = {a_first / b_first:.2f}x (target <= 2.5x)")
print(f"p99 frame interval while scrolling: {a_p99:.1f} ms vs {b_p99:.1f} ms = {a_p99 / b_p99:.2f}x (target <= 1x, <= 33 ms)")
PY
