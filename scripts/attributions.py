#!/usr/bin/env python3
"""Writes the attributions screen's records: one per component the program links and
ships, in a fixed order, each with the full licence text of its installed Debian
packages. A record's text is each package's copyright file followed by every common
licence those files refer to instead of quoting it, in full. Nothing is typed by hand:
a missing copyright file or common licence fails the build, naming the component.
"""

import argparse
import json
import os
import re
import sys

# (name shown, Debian packages whose copyright files make up its licence text)
COMPONENTS = [
    # Qt's source packages the program loads: qtbase (Core, Gui, DBus, Network,
    # Concurrent), qtdeclarative (Qml, Quick, Controls), Multimedia, Svg (the symbol
    # images), the image format plugins (the user's pictures), Qt5Compat (the strip's
    # blur) and Pdf (the PDF viewer).
    ("Qt 6", ["libqt6core6", "libqt6qml6", "libqt6multimedia6", "libqt6svg6",
              "qt6-image-formats-plugins", "qml6-module-qt5compat-graphicaleffects", "libqt6pdf6"]),
    ("TagLib", ["libtag1v5"]),
    ("libzip", ["libzip4"]),
    ("zlib", ["zlib1g"]),
    ("nlohmann/json", ["nlohmann-json3-dev"]),
    ("Tesseract", ["libtesseract5"]),
    ("Leptonica", ["liblept5"]),
    ("ZBar", ["libzbar0"]),
    # libheif and the codec libraries it is linked with.
    ("libheif", ["libheif1"]),
    ("libde265", ["libde265-0"]),
    ("dav1d", ["libdav1d6"]),
    ("libaom", ["libaom3"]),
    ("x265", ["libx265-199"]),
]

COMMON_LICENSES = "/usr/share/common-licenses"
# "/usr/share/common-licenses/GPL-2", "`/usr/share/common-licenses/LGPL-2.1'", ...
REFERENCE = re.compile(re.escape(COMMON_LICENSES) + r"/([A-Za-z0-9][A-Za-z0-9.+_-]*)")


class MissingFile(Exception):
    pass


def read_text(path):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        raise MissingFile(path)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        # Old copyright files can be Latin-1; every byte is still shown.
        return data.decode("latin-1")


def references(text):
    names = []
    for match in REFERENCE.finditer(text):
        name = match.group(1).rstrip(".")
        if name and name not in names:
            names.append(name)
    return names


def record(name, packages, doc_root, licenses_root, used):
    parts = []
    licences = []
    for package in packages:
        path = os.path.join(doc_root, package, "copyright")
        try:
            text = read_text(path)
        except MissingFile:
            raise SystemExit(f"attributions: no copyright file for {name}: {path} is missing "
                             f"(install the package {package})")
        used.append(path)
        if text not in parts:  # packages built from one source share one file
            parts.append(text)
        for licence in references(text):
            if licence not in licences:
                licences.append(licence)
    for licence in licences:
        path = os.path.join(licenses_root, licence)
        try:
            text = read_text(path)
        except MissingFile:
            raise SystemExit(f"attributions: the licence text {licence} that {name} refers to "
                             f"is missing: {path}")
        used.append(path)
        # Headed by the path the copyright file names, so the reference can be followed.
        parts.append(f"{COMMON_LICENSES}/{licence}\n\n{text}")
    # Each part verbatim, an empty line between two.
    return {"libraryName": name,
            "text": "\n".join(part if part.endswith("\n") else part + "\n" for part in parts)}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--depfile")
    parser.add_argument("--doc-root", default="/usr/share/doc")
    parser.add_argument("--licenses-root", default=COMMON_LICENSES)
    args = parser.parse_args()

    used = []
    records = [record(name, packages, args.doc_root, args.licenses_root, used)
               for name, packages in COMPONENTS]

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    temporary = args.out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(records, f, ensure_ascii=False, indent=1)
    os.replace(temporary, args.out)
    if args.depfile:
        with open(args.depfile, "w", encoding="utf-8") as f:
            deps = " ".join(p.replace(" ", "\\ ") for p in sorted(set(used)))
            f.write(f"{args.out}: {deps}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
