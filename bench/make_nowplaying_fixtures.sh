#!/usr/bin/env bash
# Writes the audio files the now-playing benchmarks and screen checks use into DIR
# (default /tmp/sonvale-nowplaying):
#   song.mp3    5 minutes, 128 kbit/s stereo, a title too long for the bar (it scrolls),
#               artist, album and a 600 × 600 front cover
#   fits.mp3    as song.mp3 with a title, album and artist that fit (nothing scrolls)
#   short.mp3   20 seconds, a short title, another cover
#   plain.mp3   20 seconds, no tag at all
# Needs python3 and lame (apt-get install lame); the test suite needs neither.
set -euo pipefail
dir="${1:-/tmp/sonvale-nowplaying}"
mkdir -p "$dir"
python3 - "$dir" <<'PY'
import math, struct, sys, zlib
out = sys.argv[1]

def png(side, tint):
    rows = b"".join(b"\x00" + bytes(v for x in range(side)
                                    for v in ((x * 255) // side, (y * 255) // side, tint))
                    for y in range(side))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")

open(out + "/cover-a.png", "wb").write(png(600, 160))
open(out + "/cover-b.png", "wb").write(png(600, 40))

def tone(path, seconds, freq):
    rate = 44100
    with open(path, "wb") as f:
        block = bytearray()
        for i in range(int(rate * seconds)):
            v = int(6000 * math.sin(2 * math.pi * freq * i / rate))
            block += struct.pack("<hh", v, v)
            if len(block) > 1 << 20:
                f.write(block); block = bytearray()
        f.write(block)
tone(out + "/song.raw", 300, 330)
tone(out + "/short.raw", 20, 440)
PY
raw="-r -s 44.1 --bitwidth 16 --signed --little-endian -m s"
lame --quiet $raw -b 128 --id3v2-only \
    --tt "A Title Far Too Long To Fit Beside The Buttons Of The Bar" --ta "The Bench Players" \
    --tl "Songs For Measuring" --ti "$dir/cover-a.png" "$dir/song.raw" "$dir/song.mp3"
lame --quiet $raw -b 128 --id3v2-only --tt "Short Song" --ta "Sonvale" --tl "Bench" \
    --ti "$dir/cover-a.png" "$dir/song.raw" "$dir/fits.mp3"
lame --quiet $raw -b 128 --id3v2-only --tt "Short Song" --ta "Sonvale" --ti "$dir/cover-b.png" \
    "$dir/short.raw" "$dir/short.mp3"
lame --quiet $raw -b 128 -t "$dir/short.raw" "$dir/plain.mp3"
rm -f "$dir"/*.raw
ls -l "$dir"
