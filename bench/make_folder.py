#!/usr/bin/env python3
"""Fills a folder for the folder-screen benchmark: MP3 files (an ID3v2.3 tag with a
JPEG front cover, then MPEG frames) and JPEG photos, each under a name of its own.

  bench/make_folder.py DIR [--mp3 10000] [--jpeg 2000]
Needs ImageMagick's convert for the two pictures it copies into every file.
"""
import argparse
import os
import struct
import subprocess
import tempfile


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def picture(size, spec):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "p.jpg")
        subprocess.run(["convert", "-size", size, spec, "-quality", "85", path], check=True)
        return open(path, "rb").read()


def mp3(cover):
    body = b"\x00image/jpeg\x00\x03\x00" + cover
    apic = b"APIC" + struct.pack(">I", len(body)) + b"\x00\x00" + body
    title = b"\x00Bench\x00"
    tit2 = b"TIT2" + struct.pack(">I", len(title)) + b"\x00\x00" + title
    frames = tit2 + apic
    tag = b"ID3\x03\x00\x00" + synchsafe(len(frames)) + frames
    # MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417-byte frames of silence, about 0.6 s.
    frame = b"\xff\xfb\x90\x64" + bytes(413)
    return tag + frame * 24


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--mp3", type=int, default=10000)
    parser.add_argument("--jpeg", type=int, default=2000)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    song = mp3(picture("300x300", "plasma:fractal"))
    photo = picture("1600x1200", "gradient:navy-orange")
    for i in range(args.mp3):
        with open(os.path.join(args.dir, f"Track {i:05d}.mp3"), "wb") as f:
            f.write(song)
    for i in range(args.jpeg):
        with open(os.path.join(args.dir, f"Photo {i:05d}.jpg"), "wb") as f:
            f.write(photo)


if __name__ == "__main__":
    main()
