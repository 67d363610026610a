#!/usr/bin/env python3
"""Compares what the tag editor reads from MP3 files with what mutagen, a careful
reader, reads from them: the ten fields the editor shows, file by file. Without
folders it checks generated files written in the ways that tripped readers up
(unknown and zero-size frames, data-length indicators, UTF-16 without a byte-order
mark, extended headers, unsynchronisation, version 2.4 with plain frame sizes,
genres with numbers, frames with several values); with folders it checks every .mp3
in them as well (a corpus of real files). Prints each difference; exits 1 if any.

  bench/tags_vs_mutagen.py BENCH [FOLDER...]     (BENCH: build/bench/sonvale-bench;
                                                  needs python3-mutagen)
"""
import glob
import json
import os
import struct
import subprocess
import sys
import tempfile

try:
    from mutagen.id3 import ID3, ID3NoHeaderError
except ImportError:
    sys.exit("mutagen is missing (apt-get install python3-mutagen; run with /usr/bin/python3)")


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(version, fid, body, flags=0):
    size = synchsafe(len(body)) if version == 4 else struct.pack(">I", len(body))
    return fid + size + struct.pack(">H", flags) + body


def tag(version, frames, flags=0, padding=64):
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(frames) + padding) + frames + b"\0" * padding


def latin1(text):
    return b"\0" + text.encode("latin-1")


def unsynchronised(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0):
            out.append(0)
    return bytes(out)


def every(version, **replace):
    year = "TDRC" if version == 4 else "TYER"
    values = {"TIT2": latin1("One"), "TPE1": latin1("Artist"), "TALB": latin1("Album"), "TPE2": latin1("Band"),
              "TCOM": latin1("Comp"), "TCON": latin1("(17)Rock"), year: latin1("2001"), "TRCK": latin1("3/12"),
              "TPOS": latin1("1/2")}
    values.update(replace)
    return b"".join(frame(version, k.encode(), v) for k, v in values.items() if v is not None)


AUDIO = (b"\xff\xfb\x90\x00" + b"\x01" * 413) * 20
GENERATED = {
    "lower-case identifier": tag(3, frame(3, b"Date", latin1("0101")) + every(3)),
    "zero-size frames": tag(3, frame(3, b"MCDI", b"") + every(3) + frame(3, b"TENC", b"")),
    "size 1 with data-length flag": tag(4, frame(4, b"TXXX", b"\0", 0x0001) + every(4)),
    "UTF-16 without byte-order mark": tag(3, every(3, TIT2=b"\x01" + "One".encode("utf-16-le"),
                                                   TPE1=b"\x01" + "Artist".encode("utf-16-le"))),
    "2.4 extended header": tag(4, b"\0\0\0\x06\x01\0" + every(4, TRCK=latin1("03")), 0x40, 0),
    "2.3 extended header": tag(3, b"\0\0\0\x06\0\0\0\0\0\0" + every(3), 0x40),
    "2.3 unsynchronised": tag(3, unsynchronised(every(3, TIT2=b"\x01\xff\xfe" + "\xffne".encode("utf-16-le"))), 0x80),
    "2.4 unsynchronised frame": tag(4, frame(4, b"TIT2", unsynchronised(b"\x01\xff\xfe" + "\xffne".encode("utf-16-le")), 0x0002)
                                    + every(4, TIT2=None)),
    "2.4 plain frame sizes": tag(4, b"".join(frame(3, k, v) for k, v in [
        (b"TIT2", latin1("One")), (b"TCOM", latin1("C" * 300)), (b"TPE1", latin1("Artist")), (b"TRCK", latin1("7"))])),
    "2.4 several values": tag(4, every(4, TPE1=b"\x03One\0Two", TCON=latin1("17"))),
    "genre number alone": tag(3, every(3, TCON=latin1("(9)"))),
}


def theirs(path):
    try:
        tags = ID3(path)
    except ID3NoHeaderError:
        return None

    def text(fid):
        f = tags.get(fid)
        return " / ".join(str(t) for t in f.text) if f is not None else ""

    def part(fid):
        f = tags.get(fid)
        if f is None or not f.text:
            return None
        head = str(f.text[0]).split("/")[0].strip()
        return head.lstrip("+-").isdigit() and str(int(head)) or None

    year = None
    if tags.get("TDRC") is not None and tags["TDRC"].text:
        stamp = str(tags["TDRC"].text[0])
        year = str(int(stamp[:4])) if stamp[:4].isdigit() else None
    genre = tags.get("TCON")
    pictures = sorted(tags.getall("APIC"), key=lambda p: p.type)
    front = [p for p in pictures if p.type == 3]
    art = (front or pictures or [None])[0]
    return {"title": text("TIT2"), "artist": text("TPE1"), "album": text("TALB"), "albumArtist": text("TPE2"),
            "composer": text("TCOM"), "genre": " / ".join(genre.genres) if genre is not None else "",
            "year": year, "track": part("TRCK"), "discNumber": part("TPOS"),
            "albumArt": len(art.data) if art is not None else None}


def ours(bench, path):
    out = subprocess.run([bench, "tags-read", path], capture_output=True, text=True,
                         env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    return json.loads(out) if out.strip() else None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bench = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        files = []
        for name, data in GENERATED.items():
            path = os.path.join(work, name + ".mp3")
            with open(path, "wb") as f:
                f.write(data + AUDIO)
            files.append(path)
        for folder in sys.argv[2:]:
            files += sorted(glob.glob(os.path.join(folder, "**", "*.mp3"), recursive=True))
        differ = 0
        for path in files:
            a, b = theirs(path), ours(bench, path)
            if a is None:
                continue  # no ID3v2 tag
            if b is None:
                print(f"{path}: refused by the editor, read by mutagen")
                differ += 1
                continue
            wrong = {k: (b.get(k), v) for k, v in a.items() if b.get(k) != v}
            if wrong:
                differ += 1
                print(f"{path}: " + "; ".join(f"{k}: ours {o!r}, mutagen {t!r}" for k, (o, t) in wrong.items()))
        print(f"{len(files)} files, {differ} with differences")
        sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
