#!/usr/bin/env python3
"""qmllint over the QML modules' files: fails on any warning that the allowed list
does not hold, so that a type the tools cannot resolve, a misspelt property or an
unqualified name shows in the suite the day it is written.

    qmllint.py ROOT ALLOWED QMLLINT ARGS_FILE...           check
    qmllint.py --update ROOT ALLOWED QMLLINT ARGS_FILE...  rewrite the allowed list

Each ARGS_FILE holds one module's qmllint arguments, one a line (written by
tests/CMakeLists.txt). A warning is named by its file (relative to ROOT), its kind
and its message, not by its line, so that edits elsewhere in a file do not move it;
the allowed list holds each such name once per occurrence.
"""
import collections
import json
import os
import re
import subprocess
import sys

# qmllint 6.4 writes no category of its own; these follow the names of its options.
KINDS = [
    ("unqualified", r"^Unqualified access"),
    ("unresolved-type", r"was not found\. Did you add all import paths|is used but it is not resolved"
                        r"|^Type \".*\" of property \".*\" not found|^No type found for property"
                        r"|has incomplete type|^unknown grouped property scope"),
    ("import", r"^Warnings occurred while importing|^Failed to import|QML types file does not exist"),
    ("missing-property", r"^Property \".*\" not found on type|^Binding assigned to \".*\", but no property"
                         r"|non-existent default property"),
    ("incompatible-type", r"^Cannot assign (binding|literal|object)|multiple objects to a default"),
    ("deferred-property-id", r"^Cannot defer property assignment"),
    ("use-proper-function", r"It may or may not be a method"),
    ("signal", r"no matching signal found"),
    ("alias", r"^Cannot resolve alias"),
    ("required", r"required property"),
]


def kind_of(message):
    for kind, pattern in KINDS:
        if re.search(pattern, message):
            return kind
    return "other"


def lint(root, qmllint, args_file):
    with open(args_file, encoding="utf-8") as f:
        args = [line.rstrip("\n") for line in f if line.strip()]
    run = subprocess.run([qmllint, "--json", "-", *args], cwd=root, capture_output=True, text=True)
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError:
        sys.exit(f"qmllint gave no report (exit {run.returncode}):\n{run.stderr}")
    found = []
    for entry in report["files"]:
        path = os.path.relpath(entry["filename"], root)
        for warning in entry.get("warnings", []):
            if warning.get("type") not in ("warning", "critical"):
                continue
            message = warning["message"].split("\n")[0]
            # The paths in a message are the machine's; the file names it.
            message = message.replace(root + "/", "")
            where = f"{path}:{warning.get('line', 0)}:{warning.get('column', 0)}"
            found.append((f"{path}: [{kind_of(message)}] {message}", where))
    return found


def main(argv):
    update = argv[:1] == ["--update"]
    if update:
        argv = argv[1:]
    if len(argv) < 4:
        sys.exit(__doc__)
    root, allowed_path, qmllint = os.path.realpath(argv[0]), argv[1], argv[2]
    if not os.access(qmllint, os.X_OK):
        sys.exit(f"no qmllint at {qmllint}: Debian's qt6-declarative-dev-tools has it (scripts/dev installs it)")
    found = [w for args_file in argv[3:] for w in lint(root, qmllint, args_file)]
    names = collections.Counter(name for name, _ in found)

    if update:
        with open(allowed_path, "w", encoding="utf-8") as f:
            f.write("# What qmllint may report over the QML modules (tests/layout/qmllint.py).\n"
                    "# Regenerate with: tests/layout/qmllint.py --update ... (the test prints the command).\n")
            for name in sorted(names.elements()):
                f.write(name + "\n")
        print(f"{sum(names.values())} warnings written to {allowed_path}")
        return 0

    with open(allowed_path, encoding="utf-8") as f:
        allowed = collections.Counter(line.rstrip("\n") for line in f if line.strip() and not line.startswith("#"))
    new = names - allowed
    gone = allowed - names
    kinds = collections.Counter(re.search(r"\[([a-z-]+)\]", name).group(1) for name in names.elements())
    print(f"qmllint: {sum(names.values())} warnings, {sum(allowed.values())} allowed: "
          + ", ".join(f"{k} {n}" for k, n in kinds.most_common()))
    if gone:
        print(f"{sum(gone.values())} allowed warnings are no longer reported; the list can lose them:")
        for name in sorted(gone.elements()):
            print("  " + name)
    if new:
        print(f"{sum(new.values())} new warnings:")
        left = collections.Counter(new)
        for name, where in found:
            if left[name] > 0:
                left[name] -= 1
                print(f"  {where}: {name.split(': ', 1)[1]}")
        print("Mend them; a warning that stays for a reason goes into " + allowed_path
              + " (run this script with --update first in its arguments).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
