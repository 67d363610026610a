#!/usr/bin/env bash
# Writes the audio files the playback benchmarks use into DIR (default /tmp/sonvale-play):
# tone.wav (10 s, 44.1 kHz stereo sine) and tone.mp3 (the same, 192 kbit/s, with an
# ID3v2 title), plus short.mp3 (1 s) for a quick `sonvale-bench play`.
# Needs python3 and lame (apt-get install lame); the test suite needs neither.
set -euo pipefail
dir="${1:-/tmp/sonvale-play}"
mkdir -p "$dir"
python3 - "$dir" <<'PY'
import math, struct, sys, wave
def tone(path, seconds):
    rate = 44100
    with wave.open(path, "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
        frames = bytearray()
        for i in range(int(rate * seconds)):
            v = int(8000 * math.sin(2 * math.pi * 440 * i / rate))
            frames += struct.pack("<hh", v, v)
        w.writeframes(bytes(frames))
tone(sys.argv[1] + "/tone.wav", 10)
tone(sys.argv[1] + "/short.wav", 1)
PY
lame --quiet -b 192 --tt "Bench Tone" --ta "Sonvale" "$dir/tone.wav" "$dir/tone.mp3"
lame --quiet -b 192 --tt "Short Tone" "$dir/short.wav" "$dir/short.mp3"
ls -l "$dir"
