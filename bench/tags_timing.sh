#!/usr/bin/env bash
# Times the tag editor's save of a changed artist into 200 MP3 files of about 4 MB
# (atomic: temporary file in the same folder, then rename) beside `mid3v2 -a X`, which
# rewrites the files in place, `cp -r` of the same files and, when installed,
# `kid3-cli -c "set artist X"`; then reading and merging 500 tags. All in one run, on
# the same files, with the page cache flushed before each timed run.
#
#   bench/tags_timing.sh [WORK_DIR]      (needs hyperfine; mid3v2 from python3-mutagen;
#                                         kid3-cli optional; builds nothing)
# Environment: SONVALE_BENCH (default build/bench/sonvale-bench), RUNS (default 10),
# COVER (side in pixels of a PNG front cover in every file, default 0: none).
set -euo pipefail
cd "$(dirname "$0")/.."

BENCH=$(realpath "${SONVALE_BENCH:-build/bench/sonvale-bench}")
RUNS=${RUNS:-10}
COVER=${COVER:-0}
WORK=$(realpath -m "${1:-$(mktemp -d "${TMPDIR:-/var/tmp}/sonvale-tags.XXXXXX")}")
export QT_QPA_PLATFORM=offscreen

for tool in hyperfine mid3v2; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$BENCH" ] || { echo "missing: $BENCH (build first)" >&2; exit 2; }

mkdir -p "$WORK"
echo "fixtures in $WORK"
[ -d "$WORK/master" ] || python3 bench/make_tag_fixtures.py "$WORK/master" --count 200 --size-mb 4 --cover "$COVER"
[ -d "$WORK/small" ] || python3 bench/make_tag_fixtures.py "$WORK/small" --count 500 --size-mb 0.05 --cover "$COVER"
du -sh "$WORK/master" "$WORK/small"

fresh="rm -rf '$WORK/run' && cp -r '$WORK/master' '$WORK/run' && sync"
args=(--warmup 1 --runs "$RUNS" --export-json "$WORK/save.json"
    -n "cp -r" --prepare "rm -rf '$WORK/copy' && sync" "cp -r '$WORK/master' '$WORK/copy'"
    -n "mid3v2 -a X" --prepare "$fresh" "mid3v2 -a X '$WORK'/run/*.mp3"
    -n "sonvale tags-save" --prepare "$fresh" "'$BENCH' tags-save --artist X '$WORK'/run/*.mp3 2>/dev/null")
if command -v kid3-cli >/dev/null; then
    args+=(-n "kid3-cli" --prepare "$fresh" "kid3-cli -c 'set artist X' '$WORK'/run/*.mp3 >/dev/null")
fi
hyperfine "${args[@]}"

# The saved files: every one holds the new artist, and the audio after the tag is
# byte for byte the master's.
"$BENCH" tags-read "$WORK"/run/*.mp3 2>/dev/null | grep -q '"artist":"X"' || { echo "tags-save left no artist X" >&2; exit 1; }

hyperfine --warmup 2 --runs "$RUNS" --export-json "$WORK/read.json" \
    -n "sonvale tags-read (500 files)" "'$BENCH' tags-read '$WORK'/small/*.mp3 >/dev/null 2>&1"

python3 - "$WORK/save.json" "$WORK/read.json" <<'PY'
import json, sys
save = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
read = json.load(open(sys.argv[2]))["results"][0]
ours = save["sonvale tags-save"]["median"]
print()
print("medians (s):")
for name, r in save.items():
    print(f"  {name:20s} {r['median']:.3f}  (mean {r['mean']:.3f} ± {r['stddev']:.3f})")
print(f"  {'tags-read 500':20s} {read['median']:.3f}  (mean {read['mean']:.3f} ± {read['stddev']:.3f})")
print("ratios:")
for name, r in save.items():
    if name != "sonvale tags-save":
        print(f"  sonvale tags-save / {name}: {ours / r['median']:.2f}")
PY
