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
# BEFORE=OTHER_BUILD runs the application's scenes with that build too (an older one
# kept aside, say), in the same run.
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
[ -f "$FIX/song.mp3" ] || bench/make_nowplaying_fixtures.sh "$FIX" >/dev/null 2>&1
[ -f "$FIX/page-3000x2000.jpg" ] || QT_QPA_PLATFORM=offscreen "$BUILD/bench/sonvale-viewer-bench" fixtures "$FIX"
[ -f "$FIX/document.pdf" ] || QT_QPA_PLATFORM=offscreen "$BIN" fixtures "$FIX"
PICTURE=${PICTURE:-$FIX/page-3000x2000.jpg}
smaps=()
if [ -n "${SMAPS:-}" ]; then
    SMAPS=$(realpath -m "$SMAPS")
    mkdir -p "$SMAPS"
    smaps=(--smaps "$SMAPS/anchors")
fi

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

# scenes PREFIX BUILD: the application's scenes with the build in BUILD, into PREFIX_*.
scenes() {
    local prefix=$1 build=$2 out
    BIN=$(realpath "$build/bench/sonvale-memory-bench")
    [ -n "${SMAPS:-}" ] && smaps=(--smaps "$SMAPS/$prefix")
    outside "${prefix}_idle" "$(realpath "$build/sonvale")"
    bench "${prefix}_bench_idle" "idle at the Files screen" idle
    bench "${prefix}_playing" "playing, sheet open" play "$FIX/song.mp3"
    echo "the viewers' scene of $build (about $((SETTLE + 80)) s):" >&2
    # A build whose recognition crawls on a busy machine gives no figure rather than none at all.
    out=$(timeout 900 "$BIN" viewers "$PICTURE" "$FIX/document.pdf" --settle "$SETTLE" "${smaps[@]}" 2>/dev/null || true)
    echo "$out" | sed 's/^/    /' >&2
    pick() { echo "$out" | sed -n "s/^$1: \(rss [0-9]* KiB, pss [0-9]* KiB\).*/\1/p"; }
    printf -v "${prefix}_before_viewers" %s "$(pick "idle at the Files screen")"
    printf -v "${prefix}_after_viewers" %s "$(pick "a minute after leaving the viewers")"
}

bench bare "bare list" bare
outside gst gst-play-1.0 --no-interactive -q "$FIX/song.mp3"
if [ -n "${BEFORE:-}" ]; then
    scenes old "$BEFORE"
else
    old_idle="" old_bench_idle="" old_playing="" old_before_viewers="" old_after_viewers=""
fi
scenes new "$BUILD"
echo "load after: $(uptime)"

python3 - "$bare" "$gst" "$new_idle" "$new_bench_idle" "$new_playing" "$new_before_viewers" "$new_after_viewers" \
    "$old_idle" "$old_bench_idle" "$old_playing" "$old_before_viewers" "$old_after_viewers" <<'PY'
import re, sys
def mib(text):
    values = [int(v) / 1024 for v in re.findall(r"(\d+) KiB", text)]
    return tuple(values) if values else None
bare, gst, idle, bench_idle, playing, before, after, *old = (mib(t) for t in sys.argv[1:])
def fig(v):
    return f"rss {v[0]:6.1f} pss {v[1]:6.1f}" if v else " " * 22
def row(what, new, old, anchor_name, anchor, goal=""):
    print(f"{what:<36} {fig(old)}   {fig(new)}   {anchor_name:<27} {fig(anchor)}   {goal}")
print()
print(f"{'MiB':<36} {'before':<22}   {'now':<22}   anchor")
row("idle at the Files screen", idle, old[0], "bare ListView, 12,000 rows", bare,
    f"goal rss <= 120: {'met' if idle[0] <= 120 else 'missed'}")
row("  the bench's copy, idle", bench_idle, old[1], "", None)
row("playing, sheet open", playing, old[2], "gst-play-1.0, same file", gst,
    f"goal rss <= 160: {'met' if playing[0] <= 160 else 'missed'}")
row("  idle before the viewers", before, old[3], "", None)
def growth(after, before):
    return after[0] - before[0] if after and before else None
grown, grown_before = growth(after, before), growth(old[4], old[3])
row("a minute after the viewers", after, old[4], "", None,
    (f"+{grown:.1f} over its idle, goal <= +40: {'met' if grown <= 40 else 'missed'}" if grown is not None else "no figure")
    + (f" (before: +{grown_before:.1f})" if grown_before is not None else ""))
print(f"ratios now: idle {idle[0] / bare[0]:.2f}x the bare list; playing {playing[0] / gst[0]:.2f}x gst-play-1.0"
      + (f"; before: {old[0][0] / bare[0]:.2f}x and {old[2][0] / gst[0]:.2f}x" if old[0] and old[2] else ""))
PY
