#!/usr/bin/env bash
# The viewers against bare Qt Quick items and the tesseract command, in one run, on one
# Xvfb display and one session bus:
#   - a 24-megapixel JPEG: tap to the first frame showing it (the image viewer against
#     a bare Image of the same file);
#   - a 50 MB UTF-8 text: tap to the first frame showing it (the text viewer, which
#     reads and decodes, against a bare TextArea given the decoded text);
#   - Live Text of a 3,000 × 2,000 page photo against `tesseract IMAGE - -l eng+jpn`,
#     from the second analysis on.
# Fixtures are made in a temporary folder. Medians of RUNS runs (default 7; the text
# TEXT_RUNS, default 1).
# Needs, beside the build's packages: tesseract-ocr (the command) and a Japanese font
# for the page photo (fonts-ipafont-gothic).
set -euo pipefail
# A display of its own, on a free number.
if [ -z "${VIEWERS_BENCH_INNER:-}" ]; then
    export VIEWERS_BENCH_INNER=1
    exec xvfb-run -a -s "-screen 0 1024x1024x24" "$0" "$@"
fi
BIN=${BIN:-build/bench/sonvale-viewer-bench}
RUNS=${RUNS:-7}
work=$(mktemp -d)
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
trap 'rm -rf "$work"' EXIT
"$BIN" fixtures "$work"

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
# The milliseconds of one line "<job> <mode...> <ms> ms, longest ...".
ms() { sed -n 's/.* \([0-9.]*\) ms, longest.*/\1/p'; }

run() { dbus-run-session -- "$BIN" "$@"; }

echo "== 24-megapixel JPEG, tap to first frame"
for i in $(seq "$RUNS"); do
    run image app "$work/photo-24mp.jpg" | tee -a "$work/image-app"
    run image bare "$work/photo-24mp.jpg" | tee -a "$work/image-bare"
    run image bare-sized "$work/photo-24mp.jpg" | tee -a "$work/image-bare-sized"
done
app=$(ms < "$work/image-app" | median); bare=$(ms < "$work/image-bare" | median); sized=$(ms < "$work/image-bare-sized" | median)
echo "image viewer $app ms, bare Image $bare ms, bare Image at the window's size $sized ms"
echo "ratio image viewer / bare Image: $(echo "scale=2; $app / $bare" | bc)"
echo "ratio image viewer / bare Image at the window's size: $(echo "scale=2; $app / $sized" | bc)"

echo "== 50 MB UTF-8 text, tap to first frame"
# The bare TextArea lays out all 50 MB before its first frame (minutes): fewer runs.
for i in $(seq "${TEXT_RUNS:-1}"); do
    run text app "$work/text-50mb.txt" | tee -a "$work/text-app"
    run text bare "$work/text-50mb.txt" | tee -a "$work/text-bare"
done
app=$(ms < "$work/text-app" | median); bare=$(ms < "$work/text-bare" | median)
echo "text viewer $app ms, bare TextArea $bare ms"
echo "ratio text viewer / bare TextArea: $(echo "scale=2; $app / $bare" | bc)"

echo "== Live Text of a 3,000 x 2,000 page photo"
for i in $(seq 3); do
    start=$(date +%s.%N)
    tesseract "$work/page-3000x2000.jpg" - -l eng+jpn >/dev/null 2>&1
    echo "$(echo "($(date +%s.%N) - $start) * 1000" | bc)" >> "$work/cli"
done
cli=$(median < "$work/cli")
run livetext "$work/page-3000x2000.jpg" 4 | tee "$work/live"
# From the second analysis on.
live=$(tail -n +2 "$work/live" | ms | median)
echo "tesseract command $cli ms, Live Text (second analysis on) $live ms"
echo "ratio Live Text / tesseract command: $(echo "scale=2; $live / $cli" | bc)"
