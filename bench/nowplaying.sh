#!/usr/bin/env bash
# The now-playing screens' costs, in one run on one Xvfb display and one session bus:
# - CPU time (user + system, all threads) while a 5-minute MP3 plays for SECONDS
#   (default 60, PLAY_SECONDS) with the now-playing sheet open, and with only the bar shown, beside
#   gst-play-1.0 playing the same file for the same time: on the scene graph the app chooses
#   for this machine and on the other one (software or OpenGL), with a title that scrolls,
#   and on the chosen one with a title that fits;
# - the time from a tap on the bar to the first frame showing the sheet, with 2,000
#   queued entries and with one.
#   bench/nowplaying.sh [FIXTURE_DIR]      (needs Xvfb, dbus, gst-play-1.0 from
#                                           gstreamer1.0-plugins-base-apps, lame)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${NOWPLAYING_BENCH_INNER:-}" ]; then
    export NOWPLAYING_BENCH_INNER=1
    exec dbus-run-session -- "$0" "$@"
fi
BIN=$(realpath "${SONVALE_NOWPLAYING_BENCH:-build/bench/sonvale-nowplaying-bench}")
FIX=$(realpath -m "${1:-/tmp/sonvale-nowplaying}")
PLAYED=${PLAY_SECONDS:-60}
SECONDS_PLAYED=$PLAYED
for tool in Xvfb gst-play-1.0 lame; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$BIN" ] || { echo "missing: $BIN (build first)" >&2; exit 2; }
[ -f "$FIX/fits.mp3" ] || bench/make_nowplaying_fixtures.sh "$FIX" >/dev/null

export XDG_DATA_HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d) XDG_RUNTIME_DIR=$(mktemp -d)
. bench/xvfb.sh
start_xvfb 430x932x24

hz=$(getconf CLK_TCK)
frames_out=$(mktemp)
trap 'kill $xvfb 2>/dev/null; rm -f "$frames_out"' EXIT
# The last "frames N" the bench binary printed (0 for a command that prints none).
frames_now() { sed -n 's/^frames //p' "$frames_out" | tail -n 1 | grep . || echo 0; }
# measure NAME COMMAND...: sets $NAME to the CPU seconds COMMAND uses over
# SECONDS_PLAYED, after 3 s to start up, and $NAME_fps to the frames it drew a second
# meanwhile.
measure() {
    local name=$1
    shift
    "$@" >"$frames_out" 2>/dev/null &
    local pid=$! a b fa fb
    sleep 3
    a=$(awk '{print $14 + $15}' /proc/$pid/stat)
    fa=$(frames_now)
    sleep "$SECONDS_PLAYED"
    b=$(awk '{print $14 + $15}' /proc/$pid/stat)
    fb=$(frames_now)
    kill $pid; wait $pid 2>/dev/null || true
    printf -v "$name" %s "$(echo "scale=2; ($b - $a) / $hz" | bc)"
    printf -v "${name}_fps" %s "$(echo "scale=1; ($fb - $fa) / $SECONDS_PLAYED" | bc)"
    printf -v "${name}_graph" %s "$(sed -n 's/^scene graph //p' "$frames_out" | head -n 1)"
}
song="$FIX/song.mp3"
fits="$FIX/fits.mp3"
measure gst gst-play-1.0 --no-interactive -q "$song"
measure sheet "$BIN" play --sheet "$song"
measure bar "$BIN" play "$song"
ratio() { echo "scale=2; $1 / $gst" | bc; }
chosen=$bar_graph
echo "CPU over ${SECONDS_PLAYED} s: gst-play-1.0 ${gst} s"
echo "title that scrolls, the scene graph the app chooses here (${chosen}):"
echo "  sheet open ${sheet} s, $(ratio "$sheet")x (at most 3x), ${sheet_fps} frames a second"
echo "  bar only ${bar} s, $(ratio "$bar")x (at most 2x), ${bar_fps} frames a second"
# The other scene graph, as a user would ask for it.
if [ "$chosen" = software ]; then
    other=opengl
    run_other() { QSG_RHI_BACKEND=opengl "$@"; }
else
    other=software
    run_other() { QT_QUICK_BACKEND=software "$@"; }
fi
run_other measure osheet "$BIN" play --sheet "$song"
run_other measure obar "$BIN" play "$song"
echo "title that scrolls, the other scene graph (${obar_graph:-$other}):"
echo "  sheet open ${osheet} s, $(ratio "$osheet")x, ${osheet_fps} frames a second"
echo "  bar only ${obar} s, $(ratio "$obar")x, ${obar_fps} frames a second"
measure fsheet "$BIN" play --sheet "$fits"
measure fbar "$BIN" play "$fits"
echo "title that fits (${fbar_graph}): sheet open ${fsheet} s, $(ratio "$fsheet")x; bar only ${fbar} s," \
    "$(ratio "$fbar")x (at most 1.2x); ${fsheet_fps} and ${fbar_fps} frames a second"
measure bare "$BIN" bare
echo "reference: a bare window scrolling one line ${bare} s, $(ratio "$bare")x, ${bare_fps} frames a second"

one=$("$BIN" open --entries 1 --rounds 15 "$song" 2>/dev/null)
many=$("$BIN" open --entries 2000 --rounds 15 "$song" 2>/dev/null)
echo "sheet, 1 entry:      $one"
echo "sheet, 2000 entries: $many"
m1=$(echo "$one" | sed -E 's/.*median ([0-9.]+) ms.*/\1/')
m2=$(echo "$many" | sed -E 's/.*median ([0-9.]+) ms.*/\1/')
echo "ratio: $(echo "scale=2; $m2 / $m1" | bc)x (at most 1.5x)"
