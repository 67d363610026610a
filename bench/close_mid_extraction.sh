#!/usr/bin/env bash
# Whether the application exits when its window is closed (WM_DELETE_WINDOW, as a
# window manager's close button does) in the middle of an extraction: RUNS rounds on
# an Xvfb display, each a fresh app that taps the archive row of On My Device, waits
# until files appear in the new folder and the extraction is still running, closes
# the window and counts the time until the process is gone. Exits 1 if any round did
# not exit within LIMIT seconds. Needs the tools of ../shared/tools (SONVALE_TOOLS).
#   bench/close_mid_extraction.sh [BUILD] [RUNS] [LIMIT]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
BUILD=${1:-build}
RUNS=${2:-5}
LIMIT=${3:-5}
TOOLS=${SONVALE_TOOLS:-$root/../shared/tools}
archive=${SONVALE_CLOSE_ARCHIVE:-/tmp/sonvale-close-archive/Archive.zip}
if [ ! -f "$archive" ]; then
    mkdir -p "$(dirname "$archive")"
    python3 "$here/make_archive.py" "$archive" --megabytes 1500 --entries 300
fi
entries=$(python3 -c 'import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' "$archive")
total=$(python3 -c 'import sys, zipfile; print(sum(i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()))' "$archive")

# Runs inside the session: DISPLAY, the bus and HOME are set, the app's pid is in HOME/app.pid.
inner=$(mktemp /tmp/sonvale-close-inner-XXXXXX.sh)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
set -u
tools=$1 entries=$2 limit=$3 total=$4
pid=$(cat "$HOME/app.pid")
dest=$XDG_DATA_HOME/Sonvale/Documents/Archive
printf 'wait "On My Device"\ntap "On My Device"\nwait =Archive\ntap =Archive\n' >"$HOME/steps"
/usr/bin/python3 "$tools/ui.py" script "$HOME/steps" >/dev/null || { echo "could not start the extraction"; exit 3; }
# Files appear as their entries are reached; closed while the extraction still runs
# (its entries are not all written, checked again once the process is gone).
for _ in $(seq 1 2000); do
    n=$(find "$dest" -type f 2>/dev/null | wc -l)
    [ "$n" -gt 0 ] && break
    sleep 0.01
done
start=$(date +%s%N)
for w in $(xdotool search --pid "$pid" 2>/dev/null); do /usr/bin/python3 "$tools/xclose.py" "$w" >/dev/null 2>&1; done
while kill -0 "$pid" 2>/dev/null; do
    ms=$((($(date +%s%N) - start) / 1000000))
    [ $ms -gt $((limit * 1000)) ] && { echo "closed at $n of $entries files: still running after $limit s"; exit 1; }
    sleep 0.01
done
ms=$((($(date +%s%N) - start) / 1000000))
bytes=$(du -sb "$dest" 2>/dev/null | cut -f1)
[ "${bytes:-0}" -lt "$total" ] || { echo "not mid-extraction: all entries were written before the close"; exit 3; }
echo "closed with ${bytes:-0} of $total bytes written: exited in $ms ms"
INNER

failed=0
for ((round = 1; round <= RUNS; round++)); do
    home=$(mktemp -d /tmp/sonvale-close-XXXXXX)
    mkdir -p "$home/data/Sonvale/Documents"
    ln "$archive" "$home/data/Sonvale/Documents/Archive.zip" 2>/dev/null || cp "$archive" "$home/data/Sonvale/Documents/"
    out=$("$TOOLS/uisession.sh" "$root/$BUILD/sonvale" "$home" bash "$inner" "$TOOLS" "$entries" "$LIMIT" "$total")
    status=$?
    echo "round $round: $out"
    [ $status -eq 0 ] || failed=1
    rm -rf "$home"
done
exit $failed
