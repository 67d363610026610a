#!/usr/bin/env bash
# Deleting a big folder: the folder screen's delete (off the main thread), the same
# removal on the main thread as it was once done, and `rm -rf`, each on its own copy
# of one tree (40,080 files by default), in one run.
#   bench/delete.sh [BUILD] [FILES]
set -euo pipefail
BUILD=${1:-build}
FILES=${2:-40080}
work=${SONVALE_BENCH_DIR:-/tmp/sonvale-bench-delete}
rm -rf "$work"
mkdir -p "$work"
make_tree() {
    python3 - "$1" "$FILES" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, f"Disc {i // 1000:02d}")
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, f"Track {i:05d}.mp3"), "wb").close()
PY
}
for name in screen at-once rm; do make_tree "$work/$name"; done
sync
echo "screen:  $("$BUILD/bench/sonvale-bench" delete "$work/screen" 2>/dev/null)"
echo "at once: $("$BUILD/bench/sonvale-bench" delete --at-once "$work/at-once" 2>/dev/null)"
start=$(date +%s%N)
rm -rf "$work/rm"
echo "rm -rf:  $(( ($(date +%s%N) - start) / 1000000 )) ms"
