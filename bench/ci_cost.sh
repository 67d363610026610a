#!/usr/bin/env bash
# What a clean CI run costs on two cores: a fresh clone of REV (default HEAD) into a
# temporary folder, no compiler cache, `.ci/run` held to CPUS (default 0,1) with
# taskset. Prints each half's time from .ci/run and the whole run's wall and CPU time.
#   bench/ci_cost.sh [REV] [CPUS]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-HEAD}
cpus=${2:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$repo" "$work/clone"
git -C "$work/clone" checkout -q "$(git -C "$repo" rev-parse "$rev")"
cd "$work/clone"
log=$work/run.log
status=0
{ TIMEFORMAT='wall %R s, user %U s, sys %S s'; time CCACHE_DISABLE=1 taskset -c "$cpus" .ci/run >"$log" 2>&1; } 2>"$work/time" || status=$?
grep '^\.ci/run:' "$log"
echo "$(git rev-parse --short HEAD) on cores $cpus: $(cat "$work/time")"
exit $status
