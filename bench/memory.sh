#!/usr/bin/env bash
# Resident memory of the application beside its anchors, in one run on one Xvfb display
# of the phone's size and one session bus:
#   - idle at the Files screen: the application itself (build/sonvale) and the bench's
#     copy of it, beside a bare Qt Quick ListView of 12,000 rows;
#   - a 5-minute MP3 playing with the now-playing sheet open, beside gst-play-1.0
#     playing the same file;
#   - a minute after leaving the image viewer (a photo of a printed page, Live Text run
#     on it) and the PDF viewer (24 pages), beside the same process's idle figure.
# VmRSS and PSS, in MiB, SETTLE seconds (default 10) after each scene is reached.
#   bench/memory.sh [FIXTURE_DIR]    (needs Xvfb, dbus, gst-play-1.0, lame; SMAPS=DIR keeps
#                                     each moment's /proc/PID/smaps in DIR)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${MEMORY_BENCH_INNER:-}" ]; then
    export MEMORY_BENCH_INNER=1
    exec dbus-run-session -- "$0" "$@"
fi
BUILD=${BUILD:-build}
BIN=$(realpath "$BUILD/bench/sonvale-memory-bench")
APP=$(realpath "$BUILD/sonvale")
FIX=$(realpath -m "${1:-/tmp/sonvale-memory}")
SETTLE=${SETTLE:-10}
for tool in Xvfb gst-play-1.0 lame; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$BIN" ] && [ -x "$APP" ] || { echo "missing: $BIN or $APP (build first)" >&2; exit 2; }
mkdir -p "$FIX"
[ -f "$FIX/song.mp3" ] || bench/make_nowplaying_fixtures.sh "$FIX" >/dev/null
[ -f "$FIX/page-3000x2000.jpg" ] || QT_QPA_PLATFORM=offscreen "$BUILD/bench/sonvale-viewer-bench" fixtures "$FIX"
[ -f "$FIX/document.pdf" ] || QT_QPA_PLATFORM=offscreen "$BIN" fixtures "$FIX"
smaps=()
[ -n "${SMAPS:-}" ] && smaps=(--smaps "$(realpath -m "$SMAPS")")

export XDG_DATA_HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d) XDG_CACHE_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
. bench/xvfb.sh
start_xvfb 430x932x24
echo "load before: $(uptime)"

# "rss N KiB, pss N KiB" of a running process.
read_pid() {
    local rss pss
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status")
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup")
    echo "rss $rss KiB, pss $pss KiB"
}
# outside NAME COMMAND...: runs COMMAND for SETTLE seconds and sets $NAME to its figures then.
outside() {
    local name=$1 pid figures
    shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$SETTLE"
    figures=$(read_pid "$pid")
    [ -n "${SMAPS:-}" ] && cp "/proc/$pid/smaps" "$SMAPS/$name.smaps"
    kill "$pid"; wait "$pid" 2>/dev/null || true
    printf -v "$name" %s "$figures"
}
# bench NAME MOMENT ARGS...: runs the bench binary and sets $NAME to the figures it
# printed for MOMENT.
bench() {
    local name=$1 moment=$2 out
    shift 2
    out=$("$BIN" "$@" --settle "$SETTLE" "${smaps[@]}" 2>/dev/null)
    printf -v "$name" %s "$(echo "$out" | sed -n "s/^$moment: \(rss [0-9]* KiB, pss [0-9]* KiB\).*/\1/p")"
    [ -n "${!name}" ] || { echo "no figure for \"$moment\":"; echo "$out"; exit 1; }
    echo "$out" | sed 's/^/    /' >&2
}

outside app_idle "$APP"
bench bench_idle "idle at the Files screen" idle
bench bare "bare list" bare
outside gst gst-play-1.0 --no-interactive -q "$FIX/song.mp3"
bench playing "playing, sheet open" play "$FIX/song.mp3"
echo "the viewers' scene (about $((SETTLE + 90)) s):" >&2
out=$("$BIN" viewers "$FIX/page-3000x2000.jpg" "$FIX/document.pdf" --settle "$SETTLE" "${smaps[@]}" 2>/dev/null)
echo "$out" | sed 's/^/    /' >&2
pick() { echo "$out" | sed -n "s/^$1: \(rss [0-9]* KiB, pss [0-9]* KiB\).*/\1/p"; }
viewers_idle=$(pick "idle at the Files screen")
viewers_after=$(pick "a minute after leaving the viewers")
echo "load after: $(uptime)"

python3 - "$app_idle" "$bench_idle" "$bare" "$playing" "$gst" "$viewers_idle" "$viewers_after" <<'PY'
import re, sys
def mib(text):
    rss, pss = (int(v) / 1024 for v in re.findall(r"(\d+) KiB", text))
    return rss, pss
app, bench, bare, playing, gst, before, after = (mib(t) for t in sys.argv[1:])
def row(what, ours, anchor_name, anchor, goal):
    print(f"{what:<40} rss {ours[0]:6.1f} MiB  pss {ours[1]:6.1f} MiB   {anchor_name:<34} rss {anchor[0]:6.1f} MiB"
          f"  pss {anchor[1]:6.1f} MiB   {goal}")
print()
row("idle at the Files screen (sonvale)", app, "bare ListView, 12,000 rows", bare, f"goal rss <= 120 MiB: {'met' if app[0] <= 120 else 'missed'}")
row("idle at the Files screen (bench copy)", bench, "bare ListView, 12,000 rows", bare, "")
row("playing, sheet open", playing, "gst-play-1.0, same file", gst, f"goal rss <= 160 MiB: {'met' if playing[0] <= 160 else 'missed'}")
row("a minute after the viewers", after, "the same process idle before", before,
    f"+{after[0] - before[0]:.1f} MiB, goal <= +40 MiB: {'met' if after[0] - before[0] <= 40 else 'missed'}")
print(f"ratios: idle {app[0] / bare[0]:.2f}x the bare list; playing {playing[0] / gst[0]:.2f}x gst-play-1.0")
PY
