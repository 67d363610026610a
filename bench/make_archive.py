#!/usr/bin/env python3
"""Makes a ZIP archive for timing `sonvale-bench extract`: about 300 MB in 3,000
entries below 30 folders, like a music collection: mostly incompressible audio-like
files of 20 to 210 KB, some compressible text, a few names outside ASCII (written
with the UTF-8 flag, as every archiver does today). Repeatable (fixed seed).

With --deep N it makes instead an archive of one small file N folders deep
("d/d/.../d/leaf.txt"), the case where the cost of reaching a folder shows.

With --small it makes instead an archive of --entries small text files (60 to 200
bytes, 1,000 to a folder), the case where the cost of each entry, and of reporting
progress per entry, shows.

usage: make_archive.py ZIP [--entries N] [--megabytes M] [--deep N] [--small]
"""
import argparse
import random
import zipfile

WORDS = [b"track ", b"album ", b"artist ", b"lyrics ", b"chorus ", b"verse ", b"\n", b"bridge ", b"live "]


def text(rng, size):
    out = bytearray()
    while len(out) < size:
        out += rng.choice(WORDS)
    return bytes(out[:size])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("zip")
    p.add_argument("--entries", type=int, default=3000)
    p.add_argument("--megabytes", type=int, default=300)
    p.add_argument("--deep", type=int, default=0)
    p.add_argument("--small", action="store_true")
    a = p.parse_args()
    if a.deep:
        with zipfile.ZipFile(a.zip, "w", compression=zipfile.ZIP_DEFLATED) as z:
            z.writestr("d/" * a.deep + "leaf.txt", b"leaf\n" * 100)
        print(f"one entry {a.deep} folders deep in {a.zip}")
        return
    rng = random.Random(3)
    if a.small:
        total = 0
        with zipfile.ZipFile(a.zip, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as z:
            for i in range(a.entries):
                data = text(rng, rng.randint(60, 200))
                z.writestr(f"Set {i // 1000:03d}/Note {i:06d}.txt", data)
                total += len(data)
        print(f"{a.entries} small entries, {total / 1e6:.1f} MB in {a.zip}")
        return
    # audio averages the mean, text a third of it: 0.87 of the mean overall
    mean = int(a.megabytes * 1e6 / a.entries / 0.87)
    total = 0
    with zipfile.ZipFile(a.zip, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        for i in range(a.entries):
            folder = f"Disc {i // 100:02d}" if i % 700 else f"\u30c7\u30a3\u30b9\u30af {i // 100:02d}"
            if i % 5 == 4:
                size = rng.randint(mean // 5, mean // 2)
                name, data = f"{folder}/Notes {i:04d}.txt", text(rng, size)
            else:
                size = rng.randint(mean // 5, mean * 9 // 5)
                name, data = f"{folder}/Track {i:04d}.mp3", rng.randbytes(size)
            z.writestr(name, data)
            total += len(data)
    print(f"{a.entries} entries, {total / 1e6:.1f} MB in {a.zip}")


if __name__ == "__main__":
    main()
