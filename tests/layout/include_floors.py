#!/usr/bin/env python3
"""Fails when a source file includes a header from a higher floor of the program.

The floors, lowest first: platform/ (the stand-ins for platform services), model/
(values and their files), tags/ and zip/ (the tag engine and the ZIP engine, which
do not include each other's files), managers/ (the long-lived state),
the screens (browser/, viewers/, nowplaying/, tageditor/, which do not include each
other's files either) and app/. Blocksmith/, the component kit, stands beside model/:
it uses the platform's stand-ins and nothing else of the program.
"""

import os
import re
import sys

FLOORS = {"platform": 0, "model": 1, "Blocksmith": 1, "tags": 2, "zip": 2, "managers": 3,
          "browser": 4, "viewers": 4, "nowplaying": 4, "tageditor": 4, "app": 5}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/')


def main(root):
    problems = []
    for top in sorted(FLOORS):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match or match.group(1) not in FLOORS or match.group(1) == top:
                            continue
                        included = match.group(1)
                        if FLOORS[included] >= FLOORS[top]:
                            problems.append(f"{os.path.relpath(path, root)}:{number}: {line.strip()}")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} includes climb a floor")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")))
