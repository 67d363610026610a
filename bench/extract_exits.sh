#!/usr/bin/env bash
# Whether `sonvale-bench extract` always exits: RUNS runs on each of a few small
# archives (sound, a Shift JIS name that needs the UTF-8 attempt, a damaged entry,
# an empty file, an archive of no entries), each in a fresh process, each given
# LIMIT seconds. Prints, per archive, how many runs exited with the expected status,
# how many with another, how many hung, and the slowest run; exits 1 if any run hung
# or ended with the wrong status.
#   bench/extract_exits.sh [BUILD] [RUNS] [LIMIT]
set -uo pipefail
BUILD=${1:-build}
RUNS=${2:-100}
LIMIT=${3:-5}
bench=$BUILD/bench/sonvale-bench
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 2; }
work=$(mktemp -d /tmp/sonvale-extract-exits-XXXXXX)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache

python3 - "$work" <<'PY'
import os, sys, zipfile
work = sys.argv[1]
def write(name, entries):
    with zipfile.ZipFile(os.path.join(work, name), "w", zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)
write("small.zip", [(f"track {i}.txt", b"la " * 2000 * (i + 1)) for i in range(8)])
# A name in UTF-8 without the UTF-8 flag: the Shift JIS attempt fails, the UTF-8 one succeeds.
with zipfile.ZipFile(os.path.join(work, "utf8.zip"), "w") as z:
    z.writestr(zipfile.ZipInfo("\u3042.txt"), b"a")
raw = bytearray(open(os.path.join(work, "utf8.zip"), "rb").read())
# Clear the UTF-8 flag (bit 11) in the local header and the central directory.
for sig, off in ((b"PK\x03\x04", 6), (b"PK\x01\x02", 8)):
    at = raw.find(sig)
    flags = int.from_bytes(raw[at + off:at + off + 2], "little") & ~0x800
    raw[at + off:at + off + 2] = flags.to_bytes(2, "little")
open(os.path.join(work, "utf8.zip"), "wb").write(bytes(raw))
# A damaged entry: one byte of its compressed data changed.
write("damaged.zip", [("a.txt", b"fine"), ("b.txt", b"some text " * 400)])
raw = bytearray(open(os.path.join(work, "damaged.zip"), "rb").read())
second = raw.find(b"PK\x03\x04", 4)
start = second + 30 + len("b.txt")
raw[start + 10] ^= 0xFF
open(os.path.join(work, "damaged.zip"), "wb").write(bytes(raw))
open(os.path.join(work, "empty.zip"), "wb").close()
write("noentries.zip", [])
PY

# archive expected-status
cases=("small.zip 0" "utf8.zip 0" "damaged.zip 1" "empty.zip 1" "noentries.zip 0")
failed=0
for case in "${cases[@]}"; do
    set -- $case
    archive=$1 expected=$2
    ok=0 wrong=0 hung=0 slowest=0
    for ((i = 0; i < RUNS; i++)); do
        dir=$work/run
        rm -rf "$dir" && mkdir -p "$dir" && cp "$work/$archive" "$dir/"
        start=$(date +%s%N)
        # In a subshell of its own, so that the shell says nothing of a killed run.
        (timeout -s KILL "$LIMIT" "$bench" extract "$dir/$archive" >/dev/null 2>&1; exit $?) 2>/dev/null
        status=$?
        ms=$((($(date +%s%N) - start) / 1000000))
        [ $ms -gt $slowest ] && slowest=$ms
        if [ $status -eq 137 ]; then
            hung=$((hung + 1))
        elif [ $status -eq "$expected" ]; then
            ok=$((ok + 1))
        else
            wrong=$((wrong + 1))
            echo "  $archive: exit status $status, expected $expected" >&2
        fi
    done
    printf '%-14s %4d runs: %4d exited with status %d, %d with another, %d hung (> %d s); slowest %d ms\n' \
        "$archive" "$RUNS" "$ok" "$expected" "$wrong" "$hung" "$LIMIT" "$slowest"
    [ $((wrong + hung)) -eq 0 ] || failed=1
done
exit $failed
