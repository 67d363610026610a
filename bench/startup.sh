#!/usr/bin/env bash
# Time to the first frame of the application's window against a bare Qt Quick window,
# the processes run alternately, on one Xvfb display and one session bus, as on a
# desktop. Further binaries (an older build kept aside, say) are timed in the same run.
#   bench/startup.sh [--runs N] [BENCH] [LABEL=OTHER_BENCH ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runs=20
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi
BIN=${1:-build/bench/sonvale-startup-bench}
[ $# -gt 0 ] && shift
BARE=$(dirname "$BIN")/sonvale-startup-bare
export XDG_DATA_HOME=$(mktemp -d) XDG_CONFIG_HOME=$(mktemp -d)
. "$here/xvfb.sh"
start_xvfb 1024x1024x24
dbus-run-session -- python3 "$here/startup.py" --runs "$runs" "$BARE" "app=$BIN" "$@"
