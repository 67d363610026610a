#!/usr/bin/env python3
"""Writes MP3 files for the tag benchmarks: an ID3v2.3 tag (title, artist, album,
album artist, track, year, genre; optionally a front cover) followed by valid MPEG-1
Layer III frames, to the given size. Plain bytes, no tagging library.

  bench/make_tag_fixtures.py OUT_DIR [--count 200] [--size-mb 4] [--cover PIXELS] [--rich] [--padding BYTES]

--rich adds the frames a real collection holds beside those: a comment, lyrics,
ReplayGain and MusicBrainz TXXX frames, a UFID, a rating, a play count and a private
frame, which a save must keep.
"""
import argparse
import os
import struct
import zlib


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def text_frame(frame_id, text):
    body = b"\x01\xff\xfe" + text.encode("utf-16-le") + b"\x00\x00"
    return frame_id + struct.pack(">I", len(body)) + b"\x00\x00" + body


def latin1_frame(frame_id, text):
    body = b"\x00" + text.encode("latin-1") + b"\x00"
    return frame_id + struct.pack(">I", len(body)) + b"\x00\x00" + body


def png(side):
    """A side x side RGB gradient, a real picture that decodes."""
    rows = b"".join(
        b"\x00" + bytes(v for x in range(side) for v in ((x * 255) // side, (y * 255) // side, 128))
        for y in range(side))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def raw_frame(frame_id, body):
    return frame_id + struct.pack(">I", len(body)) + b"\x00\x00" + body


def rich_frames(index):
    return (
        raw_frame(b"COMM", b"\x01eng\xff\xfe\x00\x00" + b"\xff\xfe" + "A comment".encode("utf-16-le"))
        + raw_frame(b"USLT", b"\x00eng\x00" + b"Line one\nLine two\n" * 20)
        + raw_frame(b"TXXX", b"\x00REPLAYGAIN_TRACK_GAIN\x00-6.50 dB")
        + raw_frame(b"TXXX", b"\x00MusicBrainz Album Id\x00" + f"9e8f-{index:04d}".encode())
        + raw_frame(b"UFID", b"http://musicbrainz.org\x00" + f"5f2a-{index:04d}".encode())
        + raw_frame(b"POPM", b"rater@example.org\x00\xc4\x00\x00\x00\x2a")
        + raw_frame(b"PCNT", b"\x00\x00\x00\x07")
        + raw_frame(b"PRIV", b"com.example.player\x00" + bytes(range(64)))
    )


def cover_frame(picture):
    body = b"\x00image/png\x00\x03\x00" + picture
    return b"APIC" + struct.pack(">I", len(body)) + b"\x00\x00" + body


def tag(index, count, cover, rich, padding):
    frames = (
        text_frame(b"TIT2", f"Track {index + 1:03d}")
        + text_frame(b"TPE1", "Benchmark Artist")
        + text_frame(b"TALB", "Benchmark Album")
        + text_frame(b"TPE2", "Benchmark Album Artist")
        + latin1_frame(b"TRCK", f"{index + 1}/{count}")
        + latin1_frame(b"TYER", "2024")
        + latin1_frame(b"TCON", "(17)Rock")
    )
    if cover:
        frames += cover_frame(cover)
    if rich:
        frames += rich_frames(index)
    return b"ID3\x03\x00\x00" + synchsafe(len(frames) + padding) + frames + b"\x00" * padding


def audio(size, seed):
    # 128 kbit/s, 44.1 kHz, no padding: 417 bytes a frame.
    frame_count = max(1, size // 417)
    body = bytes(((seed + i) * 31) & 0xFF for i in range(413))
    header = b"\xff\xfb\x90\x00"
    return (header + body) * frame_count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--size-mb", type=float, default=4.0)
    parser.add_argument("--cover", type=int, default=0, help="side in pixels of a PNG front cover (0: none)")
    parser.add_argument("--rich", action="store_true", help="add the frames beyond the editor's ten")
    parser.add_argument("--padding", type=int, default=1024, help="zero bytes after the frames, inside the tag")
    parser.add_argument("--prefix", default="", help="put before each file name")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    payload = int(args.size_mb * 1024 * 1024)
    cover = png(args.cover) if args.cover else b""
    for i in range(args.count):
        path = os.path.join(args.out, f"{args.prefix}{i + 1:03d} Track.mp3")
        with open(path, "wb") as f:
            f.write(tag(i, args.count, cover, args.rich, args.padding))
            f.write(audio(payload, i))


if __name__ == "__main__":
    main()
