#!/usr/bin/env python3
"""Makes a folder tree for timing `sonvale-bench list`: 40 artist folders with 49
album folders each (2,000 folders) and 20 files per folder (40,000 files), with
known and unknown kinds, hidden files, placeholders and a few non-ASCII names.

usage: make_tree.py DIR [--artists N] [--albums N] [--files N]
"""
import argparse
import os

KINDS = ["mp3", "m4a", "flac", "jpg", "png", "txt", "pdf", "zip", "docx", "wav"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--artists", type=int, default=40)
    p.add_argument("--albums", type=int, default=49)
    p.add_argument("--files", type=int, default=20)
    a = p.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    folders = files = 0
    for i in range(a.artists):
        artist = os.path.join(a.dir, f"Artist {i:02d}" if i % 7 else f"Artiste \u00e9t\u00e9 {i:02d}")
        os.makedirs(artist, exist_ok=True)
        folders += 1
        for k in range(a.files):
            open(os.path.join(artist, f"Cover {k:02d}.jpg" if k else "folder.txt"), "wb").close()
            files += 1
        for j in range(a.albums):
            album = os.path.join(artist, f"Album {j:02d}" if j % 5 else f"\u65e5\u672c Album {j:02d}")
            os.makedirs(album, exist_ok=True)
            folders += 1
            for k in range(a.files):
                ext = KINDS[(k + j) % len(KINDS)]
                if k == 0:
                    name = ".DS_Store"
                elif k == 1:
                    name = f".Track {k:02d}.mp3.icloud"
                else:
                    name = f"Track {k:02d}.{ext.upper() if k % 3 == 0 else ext}"
                open(os.path.join(album, name), "wb").close()
                files += 1
    print(f"{folders} folders, {files} files in {a.dir}")


if __name__ == "__main__":
    main()
