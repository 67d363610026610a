#!/usr/bin/env python3
"""Writes the attributions screen's records: one per component the program links and
ships, in a fixed order, then one per distinct licence text. A component's record names
its copyright holders and the licences that apply to what the program ships; each
licence's full text stands once, in a record of its own, however many components it
covers. Everything comes from the installed Debian packages' copyright files and the
common licences they refer to; nothing is typed by hand. A missing copyright file or
common licence fails the build, naming the component.

Copyright files in Debian's machine-readable format are read paragraph by paragraph;
paragraphs that cover only the packaging, tests, examples or documentation are left
out, since none of that is shipped. A copyright file in free form is shown whole in
its component's record.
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


def paragraphs(text):
    """The copyright file's paragraphs as {field: [first line, continuation lines...]}."""
    result = []
    fields, key = {}, None
    for line in text.split("\n") + [""]:
        if not line.strip():
            if fields:
                result.append(fields)
            fields, key = {}, None
        elif line[:1] in (" ", "\t"):
            if key:
                fields[key].append(line)
        else:
            match = re.match(r"([A-Za-z][A-Za-z0-9-]*):\s?(.*)$", line)
            key = match.group(1).lower() if match else None
            if key:
                fields[key] = [match.group(2)]
    return result


def machine_readable(text):
    first = paragraphs(text)[:1]
    return bool(first) and "format" in first[0]


def continuation(lines):
    """A field's continuation lines as text: the leading space goes, "." is an empty line."""
    out = []
    for line in lines:
        line = line[1:] if line[:1] in (" ", "\t") else line
        out.append("" if line.strip() == "." else line)
    return "\n".join(out).strip("\n")


NOT_SHIPPED = {"debian", "test", "tests", "testdata", "examples", "example", "doc", "docs",
               "benchmarks", "tutorials"}


def shipped(patterns):
    """False when every pattern of a Files field lies in packaging, tests, examples or docs."""
    def inside(pattern):
        return any(part.lower() in NOT_SHIPPED for part in pattern.split("/")[:-1]) \
            or pattern.lower() in NOT_SHIPPED
    return not patterns or not all(inside(p) for p in patterns)


YEARS = re.compile(r"^(?:copyright\b\s*)?(?:\(c\)\s*|©\s*)*[\d\s,\-–/?]*(?:\bby\b\s*)?", re.I)


def holder(line):
    line = line.strip()
    if line in ("", "."):
        return ""
    return YEARS.sub("", line, count=1).strip(" ,") or line


def licence_terms(expression):
    """The licence names an expression joins: "LGPL-3 or GPL-2", "GPL-3 with Qt-1.0 exception"."""
    terms = re.split(r"\s*,\s*(?:(?:or|and)\s+)?|\s+(?:or|and)\s+|\s*\|\s*", expression.strip())
    return [t.strip("() ") for t in terms if t.strip("() ")]


def normalised(text):
    return " ".join(text.split())


class Licences:
    """The distinct licence texts, in the order first met, each under a unique title."""

    def __init__(self, licenses_root, used):
        self.root = licenses_root
        self.used = used
        self.records = []      # [title, text]
        self.by_text = {}      # normalised text -> title

    def common(self, name, component):
        path = os.path.join(self.root, name)
        try:
            text = read_text(path)
        except MissingFile:
            raise SystemExit(f"attributions: the licence text {name} that {component} refers to "
                             f"is missing: {path}")
        self.used.append(path)
        return text

    def add(self, name, text, component):
        """The title under which this licence text stands, adding it when new. The common
        licences a text points at stand in records of their own, once each, headed by the
        path the text names, so the reference can be followed."""
        for reference in references(text):
            self.add_text(f"{reference} (full text)",
                          f"{COMMON_LICENSES}/{reference}\n\n{self.common(reference, component)}")
        return self.add_text(name, text)

    def add_text(self, name, text):
        key = normalised(text)
        if not key:
            return None
        if key in self.by_text:
            return self.by_text[key]
        titles = {title for title, _ in self.records}
        title, n = name, 2
        while title in titles:
            title, n = f"{name} ({n})", n + 1
        self.records.append([title, text if text.endswith("\n") else text + "\n"])
        self.by_text[key] = title
        return title


def component_record(name, packages, doc_root, licences, used):
    holders, terms, freeform = [], [], []
    for package in packages:
        path = os.path.join(doc_root, package, "copyright")
        try:
            text = read_text(path)
        except MissingFile:
            raise SystemExit(f"attributions: no copyright file for {name}: {path} is missing "
                             f"(install the package {package})")
        used.append(path)
        if not machine_readable(text):
            if text not in freeform:  # packages built from one source share one file
                freeform.append(text)
            for reference in references(text):
                title = licences.add_text(f"{reference} (full text)",
                                          f"{COMMON_LICENSES}/{reference}\n\n{licences.common(reference, name)}")
                if title and title not in terms:
                    terms.append(title)
            continue
        standalone = {}
        shipped_terms = []
        for paragraph in paragraphs(text):
            licence = paragraph.get("license")
            if "files" in paragraph:
                if not shipped(" ".join(paragraph["files"]).split()):
                    continue
                for line in paragraph.get("copyright", []):
                    h = holder(line)
                    if h and h not in holders:
                        holders.append(h)
                if licence:
                    body = continuation(licence[1:])
                    for term in licence_terms(licence[0]) or [licence[0].strip()]:
                        if body:
                            standalone.setdefault(term, body)
                        if term not in shipped_terms:
                            shipped_terms.append(term)
            elif licence and licence[0].strip():
                standalone[licence[0].strip()] = continuation(licence[1:])
        folded = {key.lower(): body for key, body in standalone.items()}
        for term in shipped_terms:
            body = standalone.get(term) or folded.get(term.lower())
            title = licences.add(term, body, name) if body else None
            title = title or term
            if title not in terms:
                terms.append(title)
    parts = []
    if holders:
        parts.append("Copyright:\n" + "\n".join(holders) + "\n")
    parts.extend(part if part.endswith("\n") else part + "\n" for part in freeform)
    if terms:
        parts.append("Licences: " + ", ".join(terms) + " (each text under its name below)\n")
    return {"libraryName": name, "text": "\n".join(parts)}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--depfile")
    parser.add_argument("--doc-root", default="/usr/share/doc")
    parser.add_argument("--licenses-root", default=COMMON_LICENSES)
    args = parser.parse_args()

    used = []
    licences = Licences(args.licenses_root, used)
    records = [component_record(name, packages, args.doc_root, licences, used)
               for name, packages in COMPONENTS]
    records += [{"libraryName": f"Licence: {title}", "text": text} for title, text in licences.records]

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
