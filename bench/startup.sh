#!/usr/bin/env bash
# Time to the first frame of the application's window against a bare Qt Quick window,
# in one run, on one Xvfb display and one session bus, as on a desktop (hyperfine
# from Debian's packages).
set -euo pipefail
BIN=${1:-build/bench/sonvale-startup-bench}
export XDG_DATA_HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
start_xvfb 1024x1024x24
dbus-run-session -- hyperfine --warmup 5 --runs 40 -N "$BIN bare" "$BIN app"
